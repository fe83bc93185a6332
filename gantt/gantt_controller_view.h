/*
 * Adapts the Gantt controller to the command view interface, so that code written against the
 * interface reaches the controller through virtual calls, and a forward declaration of the
 * controller is enough here.
 */
#pragma once
// The Gantt controller as the view the task commands and notifications work on.

#include "gantt/gantt_command_view.h"

class CQPGanttController;

class CQLGanttControllerView : public IQLGanttCommandView {
public:
    explicit CQLGanttControllerView(CQPGanttController* controller) : controller_(controller) {}

    IQPViewDocument* GetDocument() const override;
    IQPProject* GetProject() const override;
    CZRGridControl* GetGridControl() const override;
    CQLGanttDrawManager* GetDrawManager() const override;
    CQPTimeScale* GetTimeScale() const override;
    CZRGridControlNode* FindRowNode(IQPTreeItem* item) const override;
    std::vector<IQPTreeItem*> GetRowItems() const override;
    IQPTreeItem* FindItemOfDrawing(const CZRDDrawing* drawing) const override;
    void RelayoutTaskBars() override;
    int32_t GetFontSizeIndex() const override;
    bool IsShowingCriticalPath() const override;
    void ToggleCriticalPath() override;
    int32_t GetActiveFilter() const override;
    void SetActiveFilter(int32_t index) override;
    void OnRowResized(int32_t row) override;
    void SyncChartScrollToGrid() override;

private:
    // Set by the constructor, possibly to null. The controller must outlive this object, because
    // the null tests in the methods cannot tell that it has been destroyed.
    CQPGanttController* controller_;  // not owned
};
