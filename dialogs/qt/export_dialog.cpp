/*
 * Runs an export dialog by enabling its controls and filling them from the controller's data, and
 * on either way out reads the controls back before it sets the answer and lets QDialog close.
 */
#include "dialogs/qt/export_dialog.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "dialogs/qt/dialog_buttons.h"
#include "dialogs/qt/modal.h"

namespace hmp::dialogs {

void ExportDialog::AddSubprojectsAndButtons(QVBoxLayout* fields) {
    subprojects_ = new QCheckBox(QStringLiteral("Include subprojects"), this);
    subprojects_->setObjectName(QStringLiteral("includeSubprojects"));
    MakeOkCancel(this, ok_, cancel_);

    fields->addWidget(subprojects_);
    LayOutBesideOkCancel(this, fields, 1, ok_, cancel_);
}

int32_t ExportDialog::DoModal() {
    EnableControls(true);
    // Without a controller of the dialog's own kind the controls open unfilled.
    if (CQLDialogController* controller = OwnController()) {
        DataToControls(controller->GetData());
    }
    return RunModal(*this);
}

void ExportDialog::accept() {
    ControlsToData();
    SetAnswer(true);
    QDialog::accept();
}

void ExportDialog::reject() {
    ControlsToData();
    SetAnswer(false);
    QDialog::reject();
}

}  // namespace hmp::dialogs
