#pragma once
// What the task commands and the notification handling need of a Gantt view: its document,
// project, grid, chart and time scale, and the tie of an outline item to its grid row.
// The Gantt controller fills it in (gantt_controller_view.h); tests may fill it in from a
// hand-built grid.

#include <cstdint>
#include <vector>

class CQLGanttDrawManager;
class CQPTimeScale;
class CZRDDrawing;
class CZRGridControl;
class CZRGridControlNode;
class IQPProject;
class IQPTreeItem;
class IQPViewDocument;

class IQLGanttCommandView {
public:
    virtual ~IQLGanttCommandView() = default;

    // Each may be null.
    virtual IQPViewDocument* GetDocument() const = 0;
    virtual IQPProject* GetProject() const = 0;
    virtual CZRGridControl* GetGridControl() const = 0;
    virtual CQLGanttDrawManager* GetDrawManager() const = 0;
    virtual CQPTimeScale* GetTimeScale() const = 0;
    // The grid node holding the item's row; null when the item has none.
    virtual CZRGridControlNode* FindRowNode(IQPTreeItem* item) const = 0;
    // Every item that has a row, in the same order on every run.
    virtual std::vector<IQPTreeItem*> GetRowItems() const = 0;
    // The item whose bar the drawing is, or null.
    virtual IQPTreeItem* FindItemOfDrawing(const CZRDDrawing* drawing) const = 0;
    // Lays every bar out again after the time scale changed.
    virtual void RelayoutTaskBars() = 0;
    virtual int32_t GetFontSizeIndex() const = 0;
    virtual bool IsShowingCriticalPath() const = 0;
    virtual void ToggleCriticalPath() = 0;
    virtual int32_t GetActiveFilter() const = 0;
    virtual void SetActiveFilter(int32_t index) = 0;
    virtual void OnRowResized(int32_t row) = 0;
    virtual void SyncChartScrollToGrid() = 0;
};
