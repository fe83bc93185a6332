#include "app/gantt_frame_view_data.h"

#include "app/command_ids.h"
#include "drawing/draw_manager.h"
#include "drawing/draw_manager_view.h"
#include "gantt/draw_kernel.h"
#include "gantt/gantt_commands.h"
#include "gantt/gantt_controller.h"
#include "gantt/gantt_controller_view.h"
#include "gantt/gantt_notify.h"
#include "gantt/gantt_task_commands.h"
#include "model/outline/project.h"
#include "model/tasks/task_interface.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_kernel.h"
#include "views/view_document.h"

CQPGanttControllerCommands::CQPGanttControllerCommands(CQPGanttController* controller,
                                                       IQLDialogRegistry* dialogs,
                                                       CZRBroadcaster* filter_manager)
    : controller_(controller),
      view_(std::make_unique<CQLGanttControllerView>(controller)),
      commands_(std::make_unique<CQLGanttTaskCommands>(view_.get())),
      notifications_(std::make_unique<CQLGanttNotifications>(view_.get(), commands_.get())) {
    *alive_ = this;
    notifications_->SetDialogRegistry(dialogs);
    notifications_->Attach(filter_manager);
    // Enter past the last row appends a task through the grid's data hub. The controller may
    // outlive these commands: the handler then finds its token gone and does nothing.
    std::weak_ptr<CQPGanttControllerCommands*> token = alive_;
    controller_->SetAppendTaskHandler([token] {
        const std::shared_ptr<CQPGanttControllerCommands*> alive = token.lock();
        // An Enter character has appended the task for this key already.
        if (alive && !(*alive)->notifications_->AppendedForCurrentKey()) {
            (*alive)->commands_->AddTaskToEnd();
        }
    });
    commands_->SetDialogRegistry(dialogs);
    // The font sizes are the controller's own; the clipboard operations are not there yet.
    commands_->SetExternalRunner([this](int32_t id) {
        if (id == kCmdIncreaseFontSize) {
            controller_->IncreaseFontSize();
        } else if (id == kCmdDecreaseFontSize) {
            controller_->DecreaseFontSize();
        }
    });
}

CQPGanttControllerCommands::~CQPGanttControllerCommands() = default;

void CQPGanttControllerCommands::RunGanttCommand(int32_t id) {
    if (id == kCmdEditCopy || id == kCmdEditCut || id == kCmdEditPaste) {
        return;
    }
    commands_->Execute(id);
}

SQPCommandState CQPGanttControllerCommands::UpdateGanttCommand(int32_t id) {
    SQPCommandState state;
    if (id == kCmdEditCopy || id == kCmdEditCut || id == kCmdEditPaste) {
        return state;
    }
    const SQLGanttCommandState answer = commands_->Update(id);
    state.enabled = answer.enabled;
    state.checked = answer.checked;
    return state;
}

bool CQPGanttControllerCommands::CanPrint() {
    return controller_->CanPrint();
}

void CQPGanttControllerCommands::FitAllColumns() {
    if (CZRGridControl* grid = controller_->GetGridControl()) {
        grid->FitColumnWidths();
    }
}

void CQPGanttControllerCommands::ScrollChartToRoot() {
    IQPProject* project = controller_->GetProject();
    IQPTask* root = project != nullptr ? project->GetRootTask() : nullptr;
    IQPTreeItem* item = root != nullptr ? root->GetTreeItemInProject(project) : nullptr;
    if (item != nullptr) {
        commands_->ScrollChartToTask(item);
    }
}

CQPGanttFrameViewData::CQPGanttFrameViewData(CQPGanttController* controller,
                                             CZRGridKernel* grid_kernel, CQLDrawKernel* draw_kernel,
                                             std::unique_ptr<IQPGanttCommandSink> commands)
    : controller_(controller),
      grid_kernel_(grid_kernel),
      draw_kernel_(draw_kernel),
      commands_(std::move(commands)) {}

CQPGanttFrameViewData::~CQPGanttFrameViewData() = default;

void CQPGanttFrameViewData::ViewGone() {
    // The frame detaches both views while they still exist.
    IQPGanttFrameViewListener* frame = frame_;
    frame_ = nullptr;
    if (frame != nullptr) {
        frame->OnGanttViewGone();
    }
    controller_ = nullptr;
    grid_kernel_ = nullptr;
    draw_kernel_ = nullptr;
    commands_.reset();
}

void CQPGanttFrameViewData::RunGanttCommand(int32_t id) {
    if (controller_ != nullptr && commands_ != nullptr) {
        commands_->RunGanttCommand(id);
    }
}

SQPCommandState CQPGanttFrameViewData::UpdateGanttCommand(int32_t id) {
    if (controller_ == nullptr || commands_ == nullptr) {
        return SQPCommandState{};
    }
    return commands_->UpdateGanttCommand(id);
}

bool CQPGanttFrameViewData::CanPrint() {
    return controller_ != nullptr && commands_ != nullptr && commands_->CanPrint();
}

void CQPGanttFrameViewData::FitAllColumns() {
    if (controller_ != nullptr && commands_ != nullptr) {
        commands_->FitAllColumns();
    }
}

CZRView* CQPGanttFrameViewData::GetGridView() {
    return grid_kernel_ != nullptr ? grid_kernel_->GetGridControl() : nullptr;
}

CZRView* CQPGanttFrameViewData::GetChartView() {
    CZRDDrawManager* manager = draw_kernel_ != nullptr ? draw_kernel_->GetDrawManager() : nullptr;
    return manager != nullptr ? &manager->GetView() : nullptr;
}

CZRBroadcaster* CQPGanttFrameViewData::GetChartBroadcaster() {
    return draw_kernel_ != nullptr ? draw_kernel_->GetDrawManager() : nullptr;
}

IQPViewDocument* CQPGanttFrameViewData::GetViewDocument() {
    return controller_ != nullptr ? controller_->GetDocument() : nullptr;
}

CQPProject* CQPGanttFrameViewData::GetShownProject() {
    return controller_ != nullptr ? dynamic_cast<CQPProject*>(controller_->GetProject()) : nullptr;
}

bool CQPGanttFrameViewData::GetProjectName(std::u16string* name) {
    IQPProject* project = controller_ != nullptr ? controller_->GetProject() : nullptr;
    if (project == nullptr || project->IsDeleted()) {
        return false;
    }
    *name = project->GetName();
    return true;
}

void CQPGanttFrameViewData::SetFrameListener(IQPGanttFrameViewListener* listener) {
    frame_ = listener;
}

void CQPGanttFrameViewData::Activate(bool active) {
    if (controller_ != nullptr) {
        CQPViewController::ActivateController(controller_, active);
    }
}

bool CQPGanttFrameViewData::IsActiveController() {
    return controller_ != nullptr && CQPViewController::GetActiveController() == controller_;
}

bool CQPGanttFrameViewData::IsEditing() {
    CZRGridControl* grid = grid_kernel_ != nullptr ? grid_kernel_->GetGridControl() : nullptr;
    if (grid != nullptr && grid->GetEditedCell().first >= 0) {
        return true;
    }
    CZRDDrawManager* chart = draw_kernel_ != nullptr ? draw_kernel_->GetDrawManager() : nullptr;
    return chart != nullptr && chart->GetEditedZone() != nullptr;
}

bool CQPGanttFrameViewData::CanCopySelection() {
    return UpdateGanttCommand(kCmdEditCopy).enabled;
}

bool CQPGanttFrameViewData::CanPaste() {
    return UpdateGanttCommand(kCmdEditPaste).enabled;
}

void CQPGanttFrameViewData::ScrollChartToRoot() {
    auto* commands = dynamic_cast<CQPGanttControllerCommands*>(commands_.get());
    if (controller_ != nullptr && commands != nullptr) {
        commands->ScrollChartToRoot();
    }
}
