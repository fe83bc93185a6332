#pragma once
// The project selection dialog (dialog 9, "Select Project"): the candidate projects by name and
// "Insert As SubTask", offered only when the caller allows it. OK stores the choice in the
// controller; Cancel stores none.

#include <QDialog>

#include "dialogs/dialog.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class CQPSelectProjectDlgController;

class CQPDlgSelectProject : public QDialog, public CQLDialog {
    Q_OBJECT

public:
    explicit CQPDlgSelectProject(QWidget* parent = nullptr);

    bool ControlsToData() override { return true; }
    void DataToControls(CQLDlgData*) override {}
    // The combo follows the flag; the check box only with the subtask permission. Disabling
    // empties the combo.
    void EnableControls(bool enable) override;
    int32_t DoModal() override;
    void InitDialog();

    QComboBox* Projects() const { return projects_; }
    QCheckBox* SubTask() const { return subtask_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

public slots:
    void accept() override;
    void reject() override;

private:
    CQPSelectProjectDlgController* Controller() const;

    QComboBox* projects_ = nullptr;
    QCheckBox* subtask_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
