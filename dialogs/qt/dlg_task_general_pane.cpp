/*
 * Lays one task form over the whole pane and moves values between it and the controller's task
 * data. The pane is the event filter of the form's commit widgets, while the two check boxes
 * commit straight from a click. DataToControls fills the form first and then enables its fields by
 * the kind of task.
 */
#include "dialogs/qt/dlg_task_general_pane.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QResizeEvent>

#include "dialogs/qt/task_general_form.h"
#include "dialogs/task_info_dlg_controller.h"
#include "ui/qt/spin_edit.h"

CQPDlgTaskGeneralPane::CQPDlgTaskGeneralPane(QWidget* parent) : CQPFieldPane(parent) {
    form_ = new CQPTaskGeneralForm(this);
    setMinimumHeight(CQPTaskGeneralForm::RequiredHeight());
    for (QWidget* widget : form_->CommitWidgets()) {
        widget->installEventFilter(this);
    }
    // Qt emits clicked for a user's action but not for setChecked, so setting a box from code does
    // not start a commit.
    connect(form_->milestone, &QAbstractButton::clicked, this, [this] { ControlsToData(); });
    connect(form_->deadlineCheck, &QAbstractButton::clicked, this, [this] {
        form_->deadline->setEnabled(form_->deadlineCheck->isChecked());
        ControlsToData();
    });
}

CQPDlgTaskGeneralPane::~CQPDlgTaskGeneralPane() = default;

CQPTaskInfoDlgController* CQPDlgTaskGeneralPane::TaskController() const {
    return dynamic_cast<CQPTaskInfoDlgController*>(GetController());
}

void CQPDlgTaskGeneralPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The form is placed without a layout. In a pane lower than the required height it keeps that
    // height and its lower part is cut off.
    form_->setGeometry(0, 0, event->size().width(),
                       std::max(event->size().height(), CQPTaskGeneralForm::RequiredHeight()));
}

bool CQPDlgTaskGeneralPane::ControlsToData() {
    CQPTaskInfoDlgController* controller = TaskController();
    CQPTaskInfoDlgData* data = controller != nullptr ? controller->GetTaskData() : nullptr;
    if (data == nullptr || !data->IsValid()) {
        return false;
    }
    form_->CopyToData(*data, controller, true);
    return true;
}

void CQPDlgTaskGeneralPane::EnableControls(bool enable) {
    form_->EnableAll(enable);
    if (!enable) {
        form_->ClearControls();
    }
}

void CQPDlgTaskGeneralPane::DataToControls(CQLDlgData* data) {
    auto* task = dynamic_cast<CQPTaskInfoDlgData*>(data);
    if (task == nullptr) {
        return;
    }
    CQPTaskInfoDlgController* controller = TaskController();
    IQLFormatManager* formats = controller != nullptr ? controller->GetFormatManager() : nullptr;
    form_->ShowData(*task, formats);
    const eStateTask kind = task->kind.GetValue();
    // A phase loses all of the fields below except the deadline. A milestone is neither phase nor
    // task, so it keeps the milestone box, start and base cost but loses finish, duration and
    // percent.
    const bool notPhase = kind != hmp::dialogs::kKindPhase;
    const bool isTask = kind == hmp::dialogs::kKindTask;
    form_->milestone->setEnabled(notPhase);
    form_->start->setEnabled(notPhase);
    form_->finish->setEnabled(isTask);
    form_->deadline->setEnabled(form_->deadlineCheck->isChecked());
    form_->duration->Enable(isTask);
    form_->percent->Enable(isTask);
    form_->baseCost->Enable(notPhase);
}
