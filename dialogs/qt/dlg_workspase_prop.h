#pragma once
// The workspace properties dialog (dialog 12, "Workspace properties"): currency symbol,
// currency position as four samples, decimal digits, and the hours per day, hours per week and
// days per month. The samples are written anew from what is typed (not from the stored values)
// whenever the symbol or the digits edit loses the focus, keeping the selected position.

#include <QDialog>
#include <memory>

#include "dialogs/dialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class CQLSpinEditNumber;
class CQPWorkspasePropDlgController;

class CQPDlgWorkspaseProp : public QDialog, public CQLDialog {
    Q_OBJECT

public:
    explicit CQPDlgWorkspaseProp(QWidget* parent = nullptr);
    ~CQPDlgWorkspaseProp() override;

    // False without a controller, true without a data object; numbers are validated and cut to
    // integers.
    bool ControlsToData() override;
    void DataToControls(CQLDlgData* data) override;
    void EnableControls(bool) override {}
    int32_t DoModal() override;

    // The four samples from the typed symbol and digits, the selection kept (0 when none).
    void RebuildPositionList();

    QLineEdit* Symbol() const { return symbol_; }
    QComboBox* Position() const { return position_; }
    CQLSpinEditNumber* Digits() const { return digits_.get(); }
    CQLSpinEditNumber* HoursPerDay() const { return hoursPerDay_.get(); }
    CQLSpinEditNumber* HoursPerWeek() const { return hoursPerWeek_.get(); }
    CQLSpinEditNumber* DaysPerMonth() const { return daysPerMonth_.get(); }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

public slots:
    void accept() override;

private:
    CQPWorkspasePropDlgController* Controller() const;

    QLineEdit* symbol_ = nullptr;
    QComboBox* position_ = nullptr;
    std::unique_ptr<CQLSpinEditNumber> digits_;
    std::unique_ptr<CQLSpinEditNumber> hoursPerDay_;
    std::unique_ptr<CQLSpinEditNumber> hoursPerWeek_;
    std::unique_ptr<CQLSpinEditNumber> daysPerMonth_;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
