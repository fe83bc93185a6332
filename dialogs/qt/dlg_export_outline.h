#pragma once
// The outline export dialog (dialog 16, "Export to Outline"): the "Indent" group with
// "Tabulation" and "Space", and "Include subprojects". OK and Cancel (also the window's close
// box) both read the controls; only OK confirms.

#include <QDialog>

#include "dialogs/dialog.h"

class QCheckBox;
class QPushButton;
class QRadioButton;
class CQPExportOutlineDlgController;

class CQPDlgExportOutline : public QDialog, public CQLDialog {
    Q_OBJECT

public:
    explicit CQPDlgExportOutline(QWidget* parent = nullptr);

    bool ControlsToData() override;
    void DataToControls(CQLDlgData* data) override;
    void EnableControls(bool enable) override;
    int32_t DoModal() override;

    QRadioButton* Tabulation() const { return tabs_; }
    QRadioButton* Space() const { return spaces_; }
    QCheckBox* IncludeSubprojects() const { return subprojects_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

public slots:
    void accept() override;
    void reject() override;

private:
    CQPExportOutlineDlgController* Controller() const;

    QRadioButton* tabs_ = nullptr;
    QRadioButton* spaces_ = nullptr;
    QCheckBox* subprojects_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
