#pragma once
// What the export dialogs share: their own fields above "Include subprojects", and OK (the
// default) and Cancel in a column on the right. OK and Cancel (also the window's close box)
// both read the controls; the controller hears which one closed the dialog.

#include <QDialog>

#include "dialogs/dialog.h"

class QCheckBox;
class QPushButton;
class QVBoxLayout;

namespace hmp::dialogs {

class ExportDialog : public QDialog, public CQLDialog {
    Q_OBJECT

public:
    // Enables the controls and fills them from the controller's data, then runs.
    int32_t DoModal() override;

    QCheckBox* IncludeSubprojects() const { return subprojects_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

public slots:
    void accept() override;
    void reject() override;

protected:
    explicit ExportDialog(QWidget* parent) : QDialog(parent) {}

    // Call once the dialog's own fields are made and in `fields`, so that Tab visits them
    // first: adds "Include subprojects" under them and the buttons beside them.
    void AddSubprojectsAndButtons(QVBoxLayout* fields);
    // The controller when it is the dialog's own kind, else null.
    virtual CQLDialogController* OwnController() const = 0;
    // Tells the controller whether OK closed the dialog.
    virtual void SetAnswer(bool ok) = 0;

private:
    QCheckBox* subprojects_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace hmp::dialogs
