#pragma once
// The Gantt view's task commands: one operation and one update test per command, over the
// controller of the project the view shows.
//
// Every operation works on three things only: the task grid's focus and selection, the
// project's outline and links through the model interfaces, and the project's time scale. No
// operation touches rows or bars: the model posts events and the controller's batch end adds,
// removes and refreshes them. Commands that change several objects run one kernel transaction
// around the whole change, so each command is one undo step and the views refresh once.
//
// Focus and selection speak in shown positions; a row index is an outline line number. The
// two are different types here (gantt_rows.h).

#include <cstdint>
#include <functional>
#include <vector>

#include "gantt/gantt_commands.h"
#include "gantt/gantt_rows.h"

class IQLGanttCommandView;
class CZRGridControl;
class CZRGridControlRow;
class IQLDialogRegistry;
class IQPProject;
class IQPTask;
class IQPTreeItem;

class CQLGanttTaskCommands {
public:
    explicit CQLGanttTaskCommands(IQLGanttCommandView* view);

    // Dialog commands open through the registry; none: they do nothing.
    void SetDialogRegistry(IQLDialogRegistry* registry) { dialogs_ = registry; }
    // Whether the clipboard offers the task format; none: it does not.
    void SetClipboardProbe(std::function<bool()> probe) { clipboard_probe_ = std::move(probe); }
    // Copy, cut, paste and the font sizes belong to other parts of the view; they are run here
    // through these when set.
    void SetExternalRunner(std::function<void(int32_t id)> runner) {
        external_ = std::move(runner);
    }

    // --- the command table -------------------------------------------------------------------
    SQLGanttCommandFacts GatherFacts() const;
    SQLGanttCommandState Update(int32_t id) const;
    // Runs the command when its update test allows it; false when it did not run.
    bool Execute(int32_t id);

    // --- shared operations -------------------------------------------------------------------
    CZRGridControl* GetGridControl() const;
    IQPProject* GetProject() const;
    // The outline item of the focused row's task; none on the header row or without focus.
    IQPTreeItem* GetFocusedTask() const;
    // The items of the selected rows in row order (header rows and tasks without an item in
    // the project skipped); false when there are none.
    bool GetSelectedTasks(std::vector<IQPTreeItem*>& items) const;
    // Focus on the item's row in the Name column; a row without a shown position sends the
    // focus to the last shown row instead.
    void FocusTaskRow(IQPTreeItem* item, bool exclusive);
    // Clears the selection, focuses the position (when valid) in column 0 and selects the Name
    // cell of every listed position.
    void SelectRows(const std::vector<QPShownPosition>& positions, QPShownPosition focus);
    // The row the task has now in this view, or null.
    CZRGridControlRow* RowOfTask(IQPTask* task) const;
    static std::vector<QPRowIndex> CollectObjectIds(const std::vector<IQPTreeItem*>& items);
    // Drops every item that has an ancestor among the items; the rest keep their order.
    static void KeepTopmostItems(std::vector<IQPTreeItem*>& items);

    // --- operations --------------------------------------------------------------------------
    void InsertNewTask();
    void AddNewSubtask();
    void AddTaskToEnd();
    void DeleteSelectedTasks();
    void MoveTasksUp();
    void MoveTasksDown();
    void IndentTasks();
    void OutdentTasks();
    // Links consecutive selected tasks with the model link type; one undo step.
    void LinkSelectedTasks(int32_t type);
    void UnlinkSelectedTasks();
    void ToggleMilestone();
    void ToggleDeadline();
    void ShowSubtasks();
    void HideSubtasks();
    void ExpandAllSummaryRows();
    void CollapseAllSummaryRows();
    void ScrollChartToTask(IQPTreeItem* item);
    void GoToSelectedTask();
    void ZoomIn();
    void ZoomOut();
    void EditTimescale();
    void ShowTaskInfoPage(int32_t page);
    void CustomizeColumns();
    bool CanInsertProjectIntoProject() const;
    void InsertProjectIntoProject();
    void SelectAllRows();

private:
    bool IsPrinting() const;
    bool IsEditing() const;
    void Zoom(bool in);
    // The item zoom and the time-scale dialog scroll to without a focused task: the first
    // task row shown, else the project's root.
    IQPTreeItem* FirstShownItem() const;
    std::vector<IQPProject*> InsertableProjects() const;
    void SetExpanded(bool expanded, bool selected_only);
    void LayOutSortedGrid();
    template <class Change>
    void InTransaction(Change change);

    IQLGanttCommandView* controller_;  // not owned
    IQLDialogRegistry* dialogs_ = nullptr;
    std::function<bool()> clipboard_probe_;
    std::function<void(int32_t)> external_;
};
