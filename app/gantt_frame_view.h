#pragma once
// What a Gantt frame shows: one project's Gantt view, with its task grid's view for the left
// pane and its chart's view for the right, and the controller behind both. The frame owns none
// of it; the view tells the frame when it goes away.

#include <cstdint>
#include <string>

#include "app/gantt_frame_commands.h"

class CQPProject;
class IQPCommandView;
class CZRBroadcaster;
class CZRView;
class IQPViewDocument;

class IQPGanttFrameViewListener {
public:
    virtual ~IQPGanttFrameViewListener() = default;
    // The view is going away (its project was deleted, its document closes).
    virtual void OnGanttViewGone() = 0;
};

class IQPGanttFrameView : public IQPGanttCommandSink {
public:
    // The grid control's view and the draw manager's view; null when missing.
    virtual CZRView* GetGridView() = 0;
    virtual CZRView* GetChartView() = 0;
    // The draw manager, whose content-rectangle notifications the splitter follows.
    virtual CZRBroadcaster* GetChartBroadcaster() = 0;
    virtual IQPViewDocument* GetViewDocument() = 0;
    // The shown project; null without one.
    virtual CQPProject* GetShownProject() = 0;
    // The shown project's name; false without a project or for a deleted one.
    virtual bool GetProjectName(std::u16string* name) = 0;
    // The frame that shows the view, told when the view goes; null clears it.
    virtual void SetFrameListener(IQPGanttFrameViewListener* listener) = 0;
    // Makes the controller the active view controller, or not.
    virtual void Activate(bool active) = 0;
    virtual bool IsActiveController() = 0;
    // A grid cell or a chart text is being edited.
    virtual bool IsEditing() = 0;
    virtual bool CanCopySelection() = 0;
    virtual bool CanPaste() = 0;
    // Scrolls the chart to the project's root.
    virtual void ScrollChartToRoot() = 0;
    // The view as the workspace commands (filters, fonts) reach it; null without one.
    virtual IQPCommandView* GetCommandView() { return nullptr; }
};
