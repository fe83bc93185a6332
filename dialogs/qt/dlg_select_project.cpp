/*
 * Runs a modal dialog that offers the controller's candidate projects and hands the user's pick
 * back to it. DoModal refills the controls before each run, so nothing carries over from the last
 * one. Both ways out, accept and reject, report through SetChoice before the base class closes the
 * dialog. The controller is looked up at each use; without one the list stays empty and no choice
 * is stored.
 */
#include "dialogs/qt/dlg_select_project.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include "dialogs/qt/dialog_buttons.h"
#include "dialogs/qt/modal.h"
#include "dialogs/select_project_dlg_controller.h"
#include "model/outline/project_interface.h"

CQPDlgSelectProject::CQPDlgSelectProject(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Select Project"));
    projects_ = new QComboBox(this);
    projects_->setObjectName(QStringLiteral("projects"));
    projects_->setMinimumWidth(220);
    subtask_ = new QCheckBox(QStringLiteral("Insert As SubTask"), this);
    subtask_->setObjectName(QStringLiteral("subtask"));
    hmp::dialogs::MakeOkCancel(this, ok_, cancel_);

    auto* fields = new QVBoxLayout;
    fields->addWidget(new QLabel(QStringLiteral("Select project for insert:"), this));
    fields->addWidget(projects_);
    fields->addWidget(subtask_);
    hmp::dialogs::LayOutBesideOkCancel(this, fields, 0, ok_, cancel_);
}

CQPSelectProjectDlgController* CQPDlgSelectProject::Controller() const {
    return dynamic_cast<CQPSelectProjectDlgController*>(GetController());
}

void CQPDlgSelectProject::EnableControls(bool enable) {
    CQPSelectProjectDlgController* controller = Controller();
    projects_->setEnabled(enable);
    subtask_->setEnabled(enable && controller != nullptr && controller->IsSubtaskAllowed());
    if (!enable) {
        projects_->clear();
        projects_->setCurrentText(QString());
    }
}

void CQPDlgSelectProject::InitDialog() {
    projects_->clear();
    CQPSelectProjectDlgController* controller = Controller();
    if (controller != nullptr) {
        for (IQPProject* project : controller->GetSortedCandidates()) {
            // The item carries the project pointer itself, so two projects with the same name stay
            // distinct. The pointer must remain valid until accept casts it back to the same type.
            projects_->addItem(QString::fromStdU16String(project->GetName()),
                               QVariant::fromValue(static_cast<void*>(project)));
        }
    }
    // The first candidate is preselected. An empty list gives -1, which accept turns into a null
    // project.
    projects_->setCurrentIndex(projects_->count() > 0 ? 0 : -1);
    subtask_->setEnabled(controller != nullptr && controller->IsSubtaskAllowed());
    subtask_->setChecked(false);
}

int32_t CQPDlgSelectProject::DoModal() {
    InitDialog();
    return hmp::dialogs::RunModal(*this);
}

void CQPDlgSelectProject::accept() {
    if (CQPSelectProjectDlgController* controller = Controller()) {
        const int index = projects_->currentIndex();
        auto* project = index >= 0
                            ? static_cast<IQPProject*>(projects_->itemData(index).value<void*>())
                            : nullptr;
        // The last argument tells OK from Cancel even when the project is null. A disabled check
        // box counts as unchecked.
        controller->SetChoice(project, subtask_->isEnabled() && subtask_->isChecked(), true);
    }
    QDialog::accept();
}

void CQPDlgSelectProject::reject() {
    if (CQPSelectProjectDlgController* controller = Controller()) {
        controller->SetChoice(nullptr, false, false);
    }
    QDialog::reject();
}
