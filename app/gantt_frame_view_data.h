#pragma once
// A project's Gantt controller with its two kernels, as a Gantt frame shows them: the grid
// control's view for the left pane, the draw manager's view for the right, and the controller
// behind both. Nothing here is owned but the command sink.
//
// The commands go to a sink made for the controller: CQPGanttControllerCommands runs them through
// the Gantt task commands, with the font sizes, column widths and printing of the controller
// itself, and Copy, Cut and Paste of the controller's task clipboard.

#include <functional>
#include <memory>

#include "app/gantt_frame_view.h"
#include "framework/kernel/broadcaster.h"

class CQLDrawKernel;
class CQPControllerCommandView;
class CQLGanttControllerView;
class CQLGanttNotifications;
class CQLGanttTaskCommands;
class CQPGanttController;
class CZRGridKernel;
class IQLDialogRegistry;

class CQPGanttControllerCommands : public IQPGanttCommandSink {
public:
    // `dialogs` may be null: the dialog commands then do nothing. The view's notifications
    // (scroll coupling, the chart's bounds, menus, tips, Enter) join the controller's grid and
    // chart here, and the filter manager when given.
    // The application's week start follows into the chart when `application` is given.
    CQPGanttControllerCommands(CQPGanttController* controller, IQLDialogRegistry* dialogs,
                               CZRBroadcaster* filter_manager = nullptr,
                               CZRBroadcaster* application = nullptr);
    ~CQPGanttControllerCommands() override;

    void RunGanttCommand(int32_t id) override;
    SQPCommandState UpdateGanttCommand(int32_t id) override;
    bool CanPrint() override;
    void FitAllColumns() override;
    // Scrolls the chart to the project's root.
    void ScrollChartToRoot();

private:
    CQPGanttController* controller_;  // not owned
    std::unique_ptr<CQLGanttControllerView> view_;
    std::unique_ptr<CQLGanttTaskCommands> commands_;
    std::unique_ptr<CQLGanttNotifications> notifications_;
    std::unique_ptr<CZRListener> week_start_;
    std::shared_ptr<CQPGanttControllerCommands*> alive_ =
        std::make_shared<CQPGanttControllerCommands*>();
};

class CQPGanttFrameViewData : public IQPGanttFrameView {
public:
    CQPGanttFrameViewData(CQPGanttController* controller, CZRGridKernel* grid_kernel,
                          CQLDrawKernel* draw_kernel,
                          std::unique_ptr<IQPGanttCommandSink> commands);
    ~CQPGanttFrameViewData() override;

    // The controller and kernels are going away: the frame is told, then nothing is reached.
    void ViewGone();

    CQPGanttController* GetController() const { return controller_; }

    // IQPGanttCommandSink
    void RunGanttCommand(int32_t id) override;
    SQPCommandState UpdateGanttCommand(int32_t id) override;
    bool CanPrint() override;
    void FitAllColumns() override;

    // IQPGanttFrameView
    CZRView* GetGridView() override;
    CZRView* GetChartView() override;
    CZRBroadcaster* GetChartBroadcaster() override;
    IQPViewDocument* GetViewDocument() override;
    CQPProject* GetShownProject() override;
    bool GetProjectName(std::u16string* name) override;
    void SetFrameListener(IQPGanttFrameViewListener* listener) override;
    void Activate(bool active) override;
    bool IsActiveController() override;
    bool IsEditing() override;
    bool CanCopySelection() override;
    bool CanPaste() override;
    void ScrollChartToRoot() override;
    IQPCommandView* GetCommandView() override;

private:
    CQPGanttController* controller_;  // not owned; null once gone
    CZRGridKernel* grid_kernel_;      // not owned
    CQLDrawKernel* draw_kernel_;      // not owned
    std::unique_ptr<IQPGanttCommandSink> commands_;
    IQPGanttFrameViewListener* frame_ = nullptr;
    std::unique_ptr<CQPControllerCommandView> command_view_;
};
