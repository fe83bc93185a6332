#include "app/gantt_frame_view_data.h"

#include "app/application_data.h"
#include "app/command_ids.h"
#include "app/controller_command_view.h"
#include "drawing/draw_manager.h"
#include "drawing/draw_manager_view.h"
#include "framework/services/clipboard_controller.h"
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
#include "views/clipboard_payload.h"
#include "views/font_data_manager.h"
#include "views/view_document.h"

namespace {

// Gives the application's new week start to the controller's time scale.
class WeekStartListener : public CZRListener {
public:
    explicit WeekStartListener(CQPGanttController* controller) : controller_(controller) {}
    bool OnNotify(CZRBroadcaster*, CZRNotification* message) override {
        auto* changed = dynamic_cast<CQPNotificationApplicationMessage*>(message);
        if (changed != nullptr &&
            changed->GetCode() == CQPNotificationApplicationMessage::kWeekStartChanged) {
            controller_->SetWeekStart(changed->GetParam1());
        }
        return false;
    }

private:
    CQPGanttController* controller_;  // not owned; its view data drops these commands first
};

}  // namespace

CQPGanttControllerCommands::CQPGanttControllerCommands(CQPGanttController* controller,
                                                       IQLDialogRegistry* dialogs,
                                                       CZRBroadcaster* filter_manager,
                                                       CZRBroadcaster* application)
    : controller_(controller),
      view_(std::make_unique<CQLGanttControllerView>(controller)),
      commands_(std::make_unique<CQLGanttTaskCommands>(view_.get())),
      notifications_(std::make_unique<CQLGanttNotifications>(view_.get(), commands_.get())) {
    *alive_ = this;
    notifications_->SetDialogRegistry(dialogs);
    notifications_->Attach(filter_manager);
    if (application != nullptr) {
        week_start_ = std::make_unique<WeekStartListener>(controller_);
        application->AddListener(week_start_.get());
    }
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
    controller_->SetDialogRegistry(dialogs);
    // The font sizes and the task clipboard are the controller's own.
    commands_->SetClipboardProbe([] {
        return GetClipboardController().IsFormatAvailable(hmp::views::TaskClipboardFormat());
    });
    commands_->SetExternalRunner([this](int32_t id) {
        if (id == kCmdIncreaseFontSize) {
            controller_->IncreaseFontSize();
        } else if (id == kCmdDecreaseFontSize) {
            controller_->DecreaseFontSize();
        } else if (id == kCmdEditCopy) {
            controller_->CopySelectedTasks();
        } else if (id == kCmdEditCut) {
            controller_->CutSelectedTasks();
        } else if (id == kCmdEditPaste) {
            controller_->PasteTasks();
        }
    });
}

CQPGanttControllerCommands::~CQPGanttControllerCommands() = default;

void CQPGanttControllerCommands::RunGanttCommand(int32_t id) {
    commands_->Execute(id);
}

SQPCommandState CQPGanttControllerCommands::UpdateGanttCommand(int32_t id) {
    SQPCommandState state;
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
      commands_(std::move(commands)) {
    CQPControllerCommandView::Parts parts;
    parts.controller = [this]() -> CQPViewController* { return controller_; };
    parts.grid = [this] {
        return controller_ != nullptr ? controller_->GetGridControl() : nullptr;
    };
    parts.font = [this]() -> const CZRFontDataSrc* {
        IQPViewDocument* document = controller_ != nullptr ? controller_->GetDocument() : nullptr;
        CQPFontDataManager* fonts = document != nullptr ? document->GetFontDataManager() : nullptr;
        return fonts != nullptr ? fonts->GetGanttFont() : nullptr;
    };
    parts.set_font = [this](const std::u16string& face, double size, int32_t style) {
        if (controller_ != nullptr) {
            controller_->SetGridFont(face, size, style);
        }
    };
    command_view_ = std::make_unique<CQPControllerCommandView>(std::move(parts));
}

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

IQPCommandView* CQPGanttFrameViewData::GetCommandView() {
    return controller_ != nullptr ? command_view_.get() : nullptr;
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
