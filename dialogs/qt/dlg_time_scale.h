#pragma once
// The time scale dialog (dialog 8, "Timescale"): the top tier's unit and alignment, the bottom
// tier's unit, alignment and count. The unit order is kept on every selection and the full
// tier rule on OK, each with the tier-size message.

#include <QDialog>
#include <memory>

#include "dialogs/dialog.h"
#include "dialogs/time_scale_dlg_controller.h"

class QComboBox;
class QPushButton;
class CQLSpinEditNumber;

class CQPDlgTimeScale : public QDialog, public CQLDialog {
    Q_OBJECT

public:
    explicit CQPDlgTimeScale(QWidget* parent = nullptr);
    ~CQPDlgTimeScale() override;

    // Changed combos and count into the data, each told to the listener.
    bool ControlsToData() override;
    void DataToControls(CQLDlgData* data) override;
    void EnableControls(bool) override {}
    int32_t DoModal() override;
    void InitDialog();

    QComboBox* TopUnits() const { return topUnits_; }
    QComboBox* TopAlign() const { return topAlign_; }
    QComboBox* BottomUnits() const { return bottomUnits_; }
    QComboBox* BottomAlign() const { return bottomAlign_; }
    CQLSpinEditNumber* Count() const { return count_.get(); }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

private:
    CQPTimeScaleDlgController* Controller() const;
    void OnTopUnitsChange(int index);
    void OnBottomUnitsChange(int index);
    void OnOk();
    void ShowTierSizeMismatch();

    QComboBox* topUnits_ = nullptr;
    QComboBox* topAlign_ = nullptr;
    QComboBox* bottomUnits_ = nullptr;
    QComboBox* bottomAlign_ = nullptr;
    std::unique_ptr<CQLSpinEditNumber> count_;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    hmp::dialogs::CTierUnitChoice units_;
};
