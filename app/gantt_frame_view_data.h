#pragma once
// A project's Gantt controller with its two kernels, as a Gantt frame shows them: the grid
// control's view for the left pane, the draw manager's view for the right, and the controller
// behind both. Nothing here is owned but the command sink.
//
// The commands go to a sink made for the controller. CQPGanttControllerCommands is the sink of
// the commands the controller carries itself (critical path, font sizes, column widths,
// printing); the others stay disabled with it.

#include <functional>
#include <memory>

#include "app/gantt_frame_view.h"

class CQLDrawKernel;
class CQPGanttController;
class CZRGridKernel;

class CQPGanttControllerCommands : public IQPGanttCommandSink {
public:
    explicit CQPGanttControllerCommands(CQPGanttController* controller);

    void RunGanttCommand(int32_t id) override;
    SQPCommandState UpdateGanttCommand(int32_t id) override;
    bool CanPrint() override;
    void FitAllColumns() override;

private:
    bool IsPrinting() const;

    CQPGanttController* controller_;  // not owned
};

class CQPGanttFrameViewData : public IQPGanttFrameView {
public:
    CQPGanttFrameViewData(CQPGanttController* controller, CZRGridKernel* grid_kernel,
                          CQLDrawKernel* draw_kernel,
                          std::unique_ptr<IQPGanttCommandSink> commands);
    ~CQPGanttFrameViewData() override;

    // Scrolls the chart to an item of the shown project; the project's root is asked for.
    void SetScrollToRoot(std::function<void()> scroll) { scroll_to_root_ = std::move(scroll); }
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

private:
    CQPGanttController* controller_;  // not owned; null once gone
    CZRGridKernel* grid_kernel_;      // not owned
    CQLDrawKernel* draw_kernel_;      // not owned
    std::unique_ptr<IQPGanttCommandSink> commands_;
    std::function<void()> scroll_to_root_;
    IQPGanttFrameViewListener* frame_ = nullptr;
};
