/*
 * Carries out the Gantt view's commands on tasks, links, outline rows, time scale and dialogs.
 * Execute judges a command from facts gathered at that moment and, if it is enabled, calls the
 * matching method. The methods that edit the selected tasks turn the grid's shown positions into
 * outline items of the shown project, then change the model inside one kernel transaction. Those
 * that move or delete rows note selection or focus beforehand and restore it afterwards, since
 * shown positions shift. Grid, project and document are fetched through the controller at each
 * use, not stored.
 */
#include "gantt/gantt_task_commands.h"

#include <algorithm>
#include <set>

#include "drawing/draw_manager_view.h"
#include "framework/kernel/state_undo_manager.h"
#include "gantt/gantt_command_view.h"
#include "gantt/gantt_dialogs.h"
#include "gantt/gantt_draw_manager.h"
#include "gantt/row_selection_keeper.h"
#include "gantt/time_scale.h"
#include "model/outline/project_interface.h"
#include "model/outline/project_manager_interface.h"
#include "model/outline/tree_item_interface.h"
#include "model/outline/tree_item_manager_interface.h"
#include "model/resources/resource_manager_interface.h"
#include "model/scheduling/link_manager_interface.h"
#include "model/tasks/task_interface.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_control_node.h"
#include "views/dialog_registry.h"
#include "views/view_document.h"

using hmp::gantt::RowAt;
using hmp::gantt::TaskOfRow;

namespace {

// The Name column: where a focused row puts its focus.
constexpr int32_t kNameColumn = 1;

// Finds a dialog by number and casts it to the interface the command needs. The registry's own
// pointer comes back through base, because DoModal is called on that one. Callers test only the
// result: if it is set, base is set too, while base alone may be set when the dialog lacks the
// interface.
template <class Dialog>
Dialog* DialogOf(IQLDialogRegistry* registry, int32_t number, IQLDialogControllerBase*& base) {
    base = registry ? registry->GetDialogController(number) : nullptr;
    return dynamic_cast<Dialog*>(base);
}

}  // namespace

CQLGanttTaskCommands::CQLGanttTaskCommands(IQLGanttCommandView* view) : controller_(view) {}

CZRGridControl* CQLGanttTaskCommands::GetGridControl() const {
    return controller_ ? controller_->GetGridControl() : nullptr;
}

IQPProject* CQLGanttTaskCommands::GetProject() const {
    return controller_ ? controller_->GetProject() : nullptr;
}

bool CQLGanttTaskCommands::IsPrinting() const {
    const IQPViewDocument* document = controller_ ? controller_->GetDocument() : nullptr;
    return document && document->IsPrinting();
}

bool CQLGanttTaskCommands::IsEditing() const {
    const CZRGridControl* grid = GetGridControl();
    return grid && grid->GetEditedCell().first >= 0;
}

// Without a kernel the change still runs, just outside a transaction. A return inside the passed
// lambda leaves only the lambda, so EndTransaction still follows; DeleteSelectedTasks relies on
// that when no task is selected.
template <class Change>
void CQLGanttTaskCommands::InTransaction(Change change) {
    IQPViewDocument* document = controller_ ? controller_->GetDocument() : nullptr;
    CZRKernel<ql_ClassID>* kernel = document ? document->GetKernel() : nullptr;
    if (kernel) {
        kernel->BeginTransaction();
    }
    change();
    if (kernel) {
        kernel->EndTransaction();
    }
}

// --- shared operations ---------------------------------------------------------------------

IQPTreeItem* CQLGanttTaskCommands::GetFocusedTask() const {
    const CZRGridControl* grid = GetGridControl();
    IQPProject* project = GetProject();
    if (!grid || !project) {
        return nullptr;
    }
    const QPShownPosition focus(grid->GetFocusRow());
    // Turns away negative positions and 0, the column-header row, before the row is looked up.
    if (focus.value <= 0) {
        return nullptr;
    }
    IQPTask* task = TaskOfRow(RowAt(*grid, focus));
    return task ? task->GetTreeItemInProject(project) : nullptr;
}

// Fills items in the order the rows are shown and answers whether there are any. Earlier content
// is dropped even when the grid or project is missing. Rows without a task in this project are
// passed over, so items can be shorter than the selection.
bool CQLGanttTaskCommands::GetSelectedTasks(std::vector<IQPTreeItem*>& items) const {
    items.clear();
    const CZRGridControl* grid = GetGridControl();
    IQPProject* project = GetProject();
    if (!grid || !project) {
        return false;
    }
    std::vector<int32_t> positions;
    grid->GetSelectedRows(positions);
    // Positions 7, 3, 5 become 3, 5, 7. Linking pairs neighbours of this list and the move
    // commands walk it from one end, so both depend on the sorting.
    std::sort(positions.begin(), positions.end());
    for (int32_t position : positions) {
        IQPTask* task = TaskOfRow(RowAt(*grid, QPShownPosition(position)));
        if (IQPTreeItem* item = task ? task->GetTreeItemInProject(project) : nullptr) {
            items.push_back(item);
        }
    }
    return !items.empty();
}

// The item's line number is a row index and must become a shown position first, as collapsed or
// filtered rows set the two apart. When the item is not shown, or the grid refuses the focus, the
// last shown row is tried instead.
void CQLGanttTaskCommands::FocusTaskRow(IQPTreeItem* item, bool exclusive) {
    CZRGridControl* grid = GetGridControl();
    if (!item || !grid) {
        return;
    }
    const QPShownPosition position =
        hmp::gantt::ShownPositionOf(*grid, QPRowIndex(item->GetPosition()));
    const int32_t column = grid->GetDisplayPosition(kNameColumn);
    if (position.IsValid() && grid->SetFocus(position.value, column >= 0 ? column : 1, exclusive)) {
        return;
    }
    grid->SetFocus(grid->GetRowCount() - 1, column >= 0 ? column : 1, exclusive);
}

// Clears the old selection, sets the focus without the exclusive flag and then adds the rows one
// by one. Invalid positions, such as those of rows collapsed away, are skipped.
void CQLGanttTaskCommands::SelectRows(const std::vector<QPShownPosition>& positions,
                                      QPShownPosition focus) {
    CZRGridControl* grid = GetGridControl();
    if (!grid) {
        return;
    }
    grid->ClearSelection();
    if (focus.IsValid()) {
        grid->SetFocus(focus.value, 0, false);
    }
    for (QPShownPosition position : positions) {
        if (position.IsValid()) {
            grid->SelectCell(position.value, 1);
        }
    }
}

// A project is reached only through the controller, so controller_ cannot be null once an item was
// found. The result is null for a task without an item in the project or without a valid node.
CZRGridControlRow* CQLGanttTaskCommands::RowOfTask(IQPTask* task) const {
    IQPProject* project = GetProject();
    IQPTreeItem* item = task && project ? task->GetTreeItemInProject(project) : nullptr;
    CZRGridControlNode* node = item ? controller_->FindRowNode(item) : nullptr;
    return node && node->IsValid() ? node->GetHeldRow() : nullptr;
}

// Gives outline line numbers, not object ids. They go stale when lines are added, removed or
// reordered, so they suit only a change that keeps each item on its line, as in OutdentTasks.
std::vector<QPRowIndex> CQLGanttTaskCommands::CollectObjectIds(
    const std::vector<IQPTreeItem*>& items) {
    std::vector<QPRowIndex> lines;
    for (IQPTreeItem* item : items) {
        lines.emplace_back(item->GetPosition());
    }
    return lines;
}

// Drops each item that has an ancestor in the same list and keeps the order of the rest: of a
// phase selected with two of its subtasks, only the phase stays. The subtree goes along with its
// phase, so a subtask left in the list would be moved twice, or be gone before its turn in a
// deletion.
void CQLGanttTaskCommands::KeepTopmostItems(std::vector<IQPTreeItem*>& items) {
    std::vector<IQPTreeItem*> kept;
    for (IQPTreeItem* item : items) {
        const bool nested = std::any_of(items.begin(), items.end(), [item](IQPTreeItem* other) {
            return other != item && other && item->HasAncestor(other);
        });
        if (!nested) {
            kept.push_back(item);
        }
    }
    items.swap(kept);
}

// --- creating and deleting -----------------------------------------------------------------

void CQLGanttTaskCommands::LayOutSortedGrid() {
    CZRGridControl* grid = GetGridControl();
    if (grid && grid->GetSortColumn() >= 0) {
        grid->Rebuild();
    }
}

// The new task takes the focused task's index under the same parent, so a focus at index 2 creates
// the task at 2, before the focused one. Without a focus, or when the parent has no object, the
// root task creates it with index -1.
void CQLGanttTaskCommands::InsertNewTask() {
    IQPProject* project = GetProject();
    if (IsPrinting() || !project || !project->GetRootTask()) {
        return;
    }
    IQPTreeItem* focused = GetFocusedTask();
    IQPTreeItem* parent = focused ? focused->GetParent() : nullptr;
    IQPTask* created = nullptr;
    if (parent && parent->GetObject()) {
        created = parent->GetObject()->AddChildTask(focused->GetIndexInParent());
    } else {
        created = project->GetRootTask()->AddChildTask(-1);
    }
    // Focus moves only if a task had it before; when no new item came about, it returns to that
    // task.
    if (focused) {
        IQPTreeItem* item = created ? created->GetTreeItemInProject(project) : nullptr;
        FocusTaskRow(item ? item : focused, true);
    }
    LayOutSortedGrid();
}

// The focus goes to the parent, not to the new task, so a second call adds a sibling instead of
// nesting one level deeper.
void CQLGanttTaskCommands::AddNewSubtask() {
    IQPTreeItem* focused = GetFocusedTask();
    if (IsPrinting() || !focused || !focused->GetObject()) {
        return;
    }
    focused->GetObject()->AddChildTask(-1);
    FocusTaskRow(focused, true);
}

// A single selected row decides the parent: a phase takes the new task itself, a plain task leaves
// it to its own parent. With no row, several rows or no usable parent, the root task takes it.
void CQLGanttTaskCommands::AddTaskToEnd() {
    IQPProject* project = GetProject();
    CZRGridControl* grid = GetGridControl();
    if (IsPrinting() || !project || !project->GetRootTask()) {
        return;
    }
    IQPTask* created = nullptr;
    std::vector<int32_t> positions;
    if (grid && grid->GetSelectedRows(positions) && positions.size() == 1) {
        IQPTask* task = TaskOfRow(RowAt(*grid, QPShownPosition(positions.front())));
        IQPTreeItem* item = task ? task->GetTreeItemInProject(project) : nullptr;
        IQPTreeItem* parent = item && task->IsPhase() ? item : item ? item->GetParent() : nullptr;
        if (parent && parent->GetObject()) {
            created = parent->GetObject()->AddChildTask(-1);
        }
    }
    if (!created) {
        created = project->GetRootTask()->AddChildTask(-1);
    }
    if (created) {
        FocusTaskRow(created->GetTreeItemInProject(project), true);
    }
    LayOutSortedGrid();
}

void CQLGanttTaskCommands::DeleteSelectedTasks() {
    CZRGridControl* grid = GetGridControl();
    if (IsPrinting() || !grid) {
        return;
    }
    // Position and focus column are read before the deletion, because the grid's rows are
    // different afterwards.
    std::vector<int32_t> positions;
    const bool had_rows = grid->GetSelectedRows(positions);
    const QPShownPosition last(had_rows ? positions.back() : -1);
    const int32_t column = grid->GetFocusColumn();
    InTransaction([&] {
        std::vector<IQPTreeItem*> items;
        if (!GetSelectedTasks(items)) {
            return;
        }
        KeepTopmostItems(items);
        // The index is asked for at each deletion, so it already allows for what earlier ones
        // removed. Nested items must be out of the list by now, as they go with their ancestor.
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            IQPTreeItem* parent = (*it)->GetParent();
            if (parent && parent->GetObject()) {
                parent->GetObject()->DeleteChildTask((*it)->GetIndexInParent());
            }
        }
    });
    if (!had_rows) {
        return;
    }
    // The same place, held inside what remains: the last row when fewer rows remain, and no
    // focus at all when only the header row is left.
    const int32_t last_row = grid->GetRowCount() - 1;
    // This also protects std::clamp below, which is undefined when its lower bound exceeds the
    // upper: with one header row and no tasks, last_row is 0 but the first data row is 1.
    if (last_row < grid->GetFirstDataRow()) {
        grid->ClearSelection();
        return;
    }
    // With the old place at 9 and 7 rows left, header included, the focus goes to row 6; with 12
    // left it stays at 9.
    const int32_t row = std::clamp(last.value, grid->GetFirstDataRow(), last_row);
    const int32_t columns = grid->GetShownColumnCount();
    // Column 7 of what are now 5 columns becomes 4. A negative column gives way to the Name
    // column, and the max below lifts a result that is still negative to 0.
    const int32_t focus_column =
        column >= 0 ? std::min(column, columns - 1) : grid->GetDisplayPosition(kNameColumn);
    grid->SetFocus(row, std::max(focus_column, 0), true);
}

// --- moving and indenting ------------------------------------------------------------------

void CQLGanttTaskCommands::MoveTasksUp() {
    std::vector<IQPTreeItem*> items;
    if (IsPrinting() || !GetSelectedTasks(items)) {
        return;
    }
    KeepTopmostItems(items);
    // Declared before the transaction and alive until the method returns, so it is destroyed only
    // after the transaction has ended. It gets RowOfTask to find rows by task, since the old shown
    // positions no longer fit after the move.
    QPRowSelectionKeeper keeper(GetGridControl(),
                                [this](IQPTask* task) { return RowOfTask(task); });
    InTransaction([&] {
        // From the top down, so a block keeps its order: siblings at 2 and 3 go to 1 and 2. With
        // the lower one first, the two would change places and then change back. An item at index
        // 0 has no sibling above it and stays.
        for (IQPTreeItem* item : items) {
            if (item->GetIndexInParent() > 0) {
                item->MoveUp();
            }
        }
    });
}

void CQLGanttTaskCommands::MoveTasksDown() {
    std::vector<IQPTreeItem*> items;
    if (IsPrinting() || !GetSelectedTasks(items)) {
        return;
    }
    KeepTopmostItems(items);
    QPRowSelectionKeeper keeper(GetGridControl(),
                                [this](IQPTask* task) { return RowOfTask(task); });
    InTransaction([&] {
        // From the bottom up, the reverse of MoveTasksUp: of four siblings, those at 2 and 1 go to
        // 3 and 2. The last child stays, as index 3 is not below 4 - 1.
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            IQPTreeItem* parent = (*it)->GetParent();
            if (parent && (*it)->GetIndexInParent() < parent->GetChildCount() - 1) {
                (*it)->MoveDown();
            }
        }
    });
}

void CQLGanttTaskCommands::IndentTasks() {
    std::vector<IQPTreeItem*> items;
    if (IsPrinting() || !GetSelectedTasks(items)) {
        return;
    }
    KeepTopmostItems(items);
    QPRowSelectionKeeper keeper(GetGridControl(),
                                [this](IQPTask* task) { return RowOfTask(task); });
    InTransaction([&] {
        // An item goes under the sibling before it, so the one at index 0 stays. Top down, a block
        // goes in together: of siblings at 1 and 2, the first goes under the one at 0, and the
        // second, now at 1, finds that same sibling before it.
        for (IQPTreeItem* item : items) {
            if (item->GetIndexInParent() > 0) {
                item->ShiftRight();
            }
        }
    });
}

void CQLGanttTaskCommands::OutdentTasks() {
    std::vector<IQPTreeItem*> items;
    if (IsPrinting() || !GetSelectedTasks(items)) {
        return;
    }
    KeepTopmostItems(items);
    IQPTreeItem* focused = GetFocusedTask();
    // Without a focused task the line is -1, which stays invalid through the lookup below, so
    // SelectRows sets no focus.
    const QPRowIndex focus_line(focused ? focused->GetPosition() : -1);
    const std::vector<QPRowIndex> lines = CollectObjectIds(items);
    bool shifted = false;
    InTransaction([&] {
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            IQPTreeItem* parent = (*it)->GetParent();
            // An item needs a grandparent to move to, so those directly under the outline's root
            // stay. If none qualifies, shifted stays false and the selection is left untouched.
            if (parent && parent->GetParent()) {
                (*it)->ShiftLeft();
                shifted = true;
            }
        }
    });
    CZRGridControl* grid = GetGridControl();
    if (!shifted || !grid) {
        return;
    }
    // An outdent leaves every item on its line, so the lines find the rows again.
    std::vector<QPShownPosition> positions;
    for (QPRowIndex line : lines) {
        positions.push_back(hmp::gantt::ShownPositionOf(*grid, line));
    }
    SelectRows(positions, hmp::gantt::ShownPositionOf(*grid, focus_line));
}

// --- links ---------------------------------------------------------------------------------

void CQLGanttTaskCommands::LinkSelectedTasks(int32_t type) {
    std::vector<IQPTreeItem*> items;
    IQPViewDocument* document = controller_ ? controller_->GetDocument() : nullptr;
    IQPLinkManager* links = document && document->GetKernel()
                                ? GetLinkManager(document->GetKernel()->GetObjectManager())
                                : nullptr;
    if (!links || !GetSelectedTasks(items)) {
        return;
    }
    InTransaction([&] {
        // Links each task to the next in shown order, whatever the order of selecting: rows 3, 5
        // and 8 give 3 to 5 and 5 to 8. One task alone gives no pair.
        for (size_t i = 0; i + 1 < items.size(); ++i) {
            IQPTask* from = items[i]->GetObject();
            IQPTask* to = items[i + 1]->GetObject();
            if (!from || !to) {
                continue;
            }
            if (IQPLink* existing = links->FindLink(from, to, type)) {
                existing->SetType(type);
            } else {
                // A refused pair (a cycle, tasks of two projects) is skipped without a word.
                links->AddLink(from, to, type, 0.0, 2, true);
            }
        }
    });
}

// Removes only links with both ends selected. In a chain A to B to C with A and B selected, A to B
// goes and B to C stays.
void CQLGanttTaskCommands::UnlinkSelectedTasks() {
    std::vector<IQPTreeItem*> items;
    IQPViewDocument* document = controller_ ? controller_->GetDocument() : nullptr;
    IQPLinkManager* links = document && document->GetKernel()
                                ? GetLinkManager(document->GetKernel()->GetObjectManager())
                                : nullptr;
    if (!links || !GetSelectedTasks(items)) {
        return;
    }
    std::set<IQPTask*> tasks;
    for (IQPTreeItem* item : items) {
        tasks.insert(item->GetObject());
    }
    // Keeps a link's ends and type by value. Links are collected first and deleted afterwards, so
    // the manager's list does not change under the iterator and no link pointer is used after its
    // deletion.
    struct Doomed {
        IQPTask* from;
        IQPTask* to;
        int32_t type;
    };
    std::vector<Doomed> doomed;
    for (auto it = links->CreateIterator(); !it.IsDone(); it.Next()) {
        IQPLink* link = it.GetCurrent();
        if (link && tasks.count(link->GetFromTask()) && tasks.count(link->GetToTask())) {
            doomed.push_back({link->GetFromTask(), link->GetToTask(), link->GetType()});
        }
    }
    InTransaction([&] {
        for (const Doomed& d : doomed) {
            links->DeleteLink(d.from, d.to, d.type);
        }
    });
}

// --- task flags and expansion --------------------------------------------------------------

void CQLGanttTaskCommands::ToggleMilestone() {
    std::vector<IQPTreeItem*> items;
    if (IsPrinting() || !GetSelectedTasks(items)) {
        return;
    }
    // One step for the whole selection.
    InTransaction([&] {
        // Each task flips by its own state, so a mixed selection stays mixed: a milestone and a
        // plain task come out as a plain task and a milestone.
        for (IQPTreeItem* item : items) {
            if (IQPTask* task = item->GetObject()) {
                task->SetMilestone(!task->IsMilestone());
            }
        }
    });
}

void CQLGanttTaskCommands::ToggleDeadline() {
    std::vector<IQPTreeItem*> items;
    if (IsPrinting() || !GetSelectedTasks(items)) {
        return;
    }
    // The flag and the date in one step: undoing it never leaves a deadline at a stale date.
    InTransaction([&] {
        for (IQPTreeItem* item : items) {
            IQPTask* task = item->GetObject();
            if (!task) {
                continue;
            }
            task->SetHasDeadline(!task->HasDeadline());
            // Asked again after the flip, so only a deadline just switched on gets a date, the
            // task's design finish.
            if (task->HasDeadline()) {
                task->SetDeadline(task->GetDesignFinishDate());
            }
        }
    });
}

// Opens or closes phase rows, either the selected ones or those of the whole grid. Nodes are
// collected first and changed afterwards, so no lookup runs while rows appear and disappear. Nodes
// already in the wanted state are skipped.
void CQLGanttTaskCommands::SetExpanded(bool expanded, bool selected_only) {
    CZRGridControl* grid = GetGridControl();
    if (IsPrinting() || !grid || !controller_) {
        return;
    }
    std::vector<CZRGridControlNode*> nodes;
    if (selected_only) {
        std::vector<IQPTreeItem*> items;
        GetSelectedTasks(items);
        for (IQPTreeItem* item : items) {
            CZRGridControlNode* node = controller_->FindRowNode(item);
            if (node && item->GetObject() && item->GetObject()->IsPhase()) {
                nodes.push_back(node);
            }
        }
    } else {
        // In row order, so the steps come out the same on every run.
        for (IQPTreeItem* item : controller_->GetRowItems()) {
            CZRGridControlNode* node = controller_->FindRowNode(item);
            if (node && item->GetObject() && item->GetObject()->IsPhase()) {
                nodes.push_back(node);
            }
        }
    }
    for (CZRGridControlNode* node : nodes) {
        if (node->IsExpanded() != expanded) {
            grid->SetNodeExpanded(node, expanded);
        }
    }
}

void CQLGanttTaskCommands::ShowSubtasks() {
    SetExpanded(true, true);
}

void CQLGanttTaskCommands::HideSubtasks() {
    SetExpanded(false, true);
}

void CQLGanttTaskCommands::ExpandAllSummaryRows() {
    SetExpanded(true, false);
}

// Puts the whole collapse into one undo group, so it can be undone as a unit. The printing check
// comes before BeginGroup, so that return cannot leave a group open.
void CQLGanttTaskCommands::CollapseAllSummaryRows() {
    IQPViewDocument* document = controller_ ? controller_->GetDocument() : nullptr;
    CZRStateUndoManager* undo = document ? document->GetStateUndoManager() : nullptr;
    if (IsPrinting()) {
        return;
    }
    if (undo) {
        undo->BeginGroup();
    }
    SetExpanded(false, false);
    if (undo) {
        undo->EndGroup();
    }
}

// --- scrolling, zoom and the time scale ----------------------------------------------------

void CQLGanttTaskCommands::ScrollChartToTask(IQPTreeItem* item) {
    CQLGanttDrawManager* chart = controller_ ? controller_->GetDrawManager() : nullptr;
    CQPTimeScale* scale = controller_ ? controller_->GetTimeScale() : nullptr;
    IQPTask* task = item ? item->GetObject() : nullptr;
    if (!chart || !scale || !task) {
        return;
    }
    const CZRPoint origin = chart->GetView().GetScrollOrigin();
    double date = task->GetDesignStartDate();
    // StepDate changes date in place. One bottom-tier interval back leaves some chart visible
    // before the bar: with a tier of 2 days, a task starting on the 10th puts the 8th at the left
    // edge.
    CQPTimeScale::StepDate(scale->GetBottomTierUnits(), -scale->GetBottomTierCount(), date,
                           scale->GetWeekStart());
    chart->GetView().ScrollTo(scale->DateToX(date), origin.y);
    chart->GetView().InvalidateAll();
}

void CQLGanttTaskCommands::GoToSelectedTask() {
    ScrollChartToTask(GetFocusedTask());
}

// Gives the scroll target when no task is focused. It walks the rows as shown, so sorting and
// filtering count, and falls back to the outline's root item. Null is possible, and
// ScrollChartToTask then does nothing.
IQPTreeItem* CQLGanttTaskCommands::FirstShownItem() const {
    const CZRGridControl* grid = GetGridControl();
    IQPProject* project = GetProject();
    if (!project) {
        return nullptr;
    }
    if (grid) {
        for (int32_t position = grid->GetFirstDataRow(); position < grid->GetRowCount();
             ++position) {
            IQPTask* task = TaskOfRow(RowAt(*grid, QPShownPosition(position)));
            if (IQPTreeItem* item = task ? task->GetTreeItemInProject(project) : nullptr) {
                return item;
            }
        }
    }
    IQPTreeItemManager* outline = project->GetTreeItemManager();
    return outline ? outline->GetRootItem() : nullptr;
}

// The order matters: the scale changes first, then the bars are laid out for it, then the chart is
// fitted to the drawings. The scroll comes last, because it turns a date into an x on the new
// scale and has to stand after the fitting.
void CQLGanttTaskCommands::Zoom(bool in) {
    CQPTimeScale* scale = controller_ ? controller_->GetTimeScale() : nullptr;
    if (!scale) {
        return;
    }
    if (in) {
        scale->ZoomIn();
    } else {
        scale->ZoomOut();
    }
    IQPTreeItem* focused = GetFocusedTask();
    controller_->RelayoutTaskBars();
    if (CQLGanttDrawManager* chart = controller_->GetDrawManager()) {
        chart->ZoomToDrawings();
    }
    ScrollChartToTask(focused ? focused : FirstShownItem());
}

void CQLGanttTaskCommands::ZoomIn() {
    Zoom(true);
}

void CQLGanttTaskCommands::ZoomOut() {
    Zoom(false);
}

void CQLGanttTaskCommands::EditTimescale() {
    CQPTimeScale* scale = controller_ ? controller_->GetTimeScale() : nullptr;
    IQLDialogControllerBase* base = nullptr;
    auto* dialog = DialogOf<IQLTimeScaleDialog>(dialogs_, hmp::gantt::dialogs::kTimeScale, base);
    if (!scale || !dialog) {
        return;
    }
    dialog->SetTimeScale(scale);
    // On 0 the chart is left alone. Nothing is read back from the dialog on other results, as it
    // was handed the scale itself; only the chart has to follow.
    if (base->DoModal() == 0) {
        return;
    }
    IQPTreeItem* focused = GetFocusedTask();
    ScrollChartToTask(focused ? focused : FirstShownItem());
    controller_->RelayoutTaskBars();
}

// --- dialogs -------------------------------------------------------------------------------

void CQLGanttTaskCommands::ShowTaskInfoPage(int32_t page) {
    IQPViewDocument* document = controller_ ? controller_->GetDocument() : nullptr;
    CZRKernel<ql_ClassID>* kernel = document ? document->GetKernel() : nullptr;
    IQLDialogControllerBase* base = nullptr;
    auto* dialog =
        DialogOf<IQLTaskInfoDialog>(dialogs_, hmp::gantt::dialogs::kTaskInformation, base);
    if (!dialog || !kernel) {
        return;
    }
    std::vector<IQPTreeItem*> items;
    GetSelectedTasks(items);
    dialog->SetTasks(items, kernel);
    dialog->SetPage(page);
    // The listener leaves the kernel however the dialog ends, a throw included.
    struct Registration {
        CZREventManagerT<CZREventEnum>* events;
        CZREventListenerT<CZREventEnum>* listener;
        ~Registration() {
            if (events && listener) {
                events->RemoveListener(listener);
            }
        }
    } registration{kernel->GetChainedEventManager(), dialog->GetKernelListener()};
    // The guard object exists before the listener is added, so there is no moment at which a throw
    // could leave it registered. If either pointer is null, it is neither added nor removed.
    if (registration.events && registration.listener) {
        registration.events->AddListener(registration.listener);
    }
    base->DoModal();
}

void CQLGanttTaskCommands::CustomizeColumns() {
    IQLDialogControllerBase* base = nullptr;
    auto* dialog =
        DialogOf<IQLColumnsDialog>(dialogs_, hmp::gantt::dialogs::kColumnCustomization, base);
    if (!dialog || !GetGridControl()) {
        return;
    }
    dialog->SetGrid(GetGridControl());
    base->DoModal();
}

// Lists the projects that may go into the shown one. Both directions are tested because, if A
// already lies in B, putting B into A would make each contain itself.
std::vector<IQPProject*> CQLGanttTaskCommands::InsertableProjects() const {
    std::vector<IQPProject*> candidates;
    IQPProject* shown = GetProject();
    IQPViewDocument* document = controller_ ? controller_->GetDocument() : nullptr;
    IQPProjectManager* projects = document && document->GetKernel()
                                      ? GetProjectManager(document->GetKernel()->GetObjectManager())
                                      : nullptr;
    if (!shown || !projects || !shown->GetRootTask()) {
        return candidates;
    }
    for (auto it = projects->CreateIterator(); !it.IsDone(); it.Next()) {
        IQPProject* candidate = it.GetCurrent();
        if (!candidate || candidate == shown || !candidate->GetRootTask()) {
            continue;
        }
        // Neither may already be inserted in the other.
        if (!candidate->GetRootTask()->GetTreeItemInProject(shown) &&
            !shown->GetRootTask()->GetTreeItemInProject(candidate)) {
            candidates.push_back(candidate);
        }
    }
    return candidates;
}

bool CQLGanttTaskCommands::CanInsertProjectIntoProject() const {
    return !InsertableProjects().empty();
}

void CQLGanttTaskCommands::InsertProjectIntoProject() {
    IQPProject* shown = GetProject();
    IQLDialogControllerBase* base = nullptr;
    auto* dialog =
        DialogOf<IQLSelectProjectDialog>(dialogs_, hmp::gantt::dialogs::kSelectProject, base);
    if (!shown || !dialog) {
        return;
    }
    IQPTreeItem* focused = GetFocusedTask();
    // The dialog learns whether a task is focused before it opens, since the choice to insert
    // under that task counts only then. With no candidates it does not open at all.
    dialog->SetTaskFocused(focused != nullptr);
    const std::vector<IQPProject*> candidates = InsertableProjects();
    if (candidates.empty()) {
        return;
    }
    dialog->SetProjects(candidates);
    IQPProject* chosen = base->DoModal() == 1 ? dialog->GetChosenProject() : nullptr;
    if (!chosen || std::find(candidates.begin(), candidates.end(), chosen) == candidates.end() ||
        !chosen->GetRootTask()) {
        return;
    }
    IQPTreeItemManager* outline = shown->GetTreeItemManager();
    // Without a focused task the project goes to the end of the root item's children. Under the
    // focused task it goes to the end of that task's children, otherwise to the focused task's own
    // index. For a focus at index 2 with 4 children, that is position 4 under it or position 2 in
    // its parent.
    IQPTreeItem* parent = outline ? outline->GetRootItem() : nullptr;
    int32_t position = -1;
    if (focused && dialog->InsertUnderFocusedTask()) {
        parent = focused;
    } else if (focused && focused->GetParent()) {
        parent = focused->GetParent();
        position = focused->GetIndexInParent();
    }
    if (parent) {
        // The model reads a negative position as the first place, not the last.
        chosen->GetRootTask()->InsertIntoProject(position >= 0 ? position : parent->GetChildCount(),
                                                 parent);
    }
}

void CQLGanttTaskCommands::SelectAllRows() {
    if (CZRGridControl* grid = GetGridControl()) {
        grid->SelectAll();
        grid->InvalidateAll();
    }
}

// --- the command table ---------------------------------------------------------------------

SQLGanttCommandFacts CQLGanttTaskCommands::GatherFacts() const {
    // Collects what the command table looks at, so EvaluateGanttCommand can decide from the id and
    // this struct alone. Facts whose source is missing keep the struct's defaults.
    SQLGanttCommandFacts facts;
    const CZRGridControl* grid = GetGridControl();
    IQPProject* project = GetProject();
    IQPViewDocument* document = controller_ ? controller_->GetDocument() : nullptr;
    facts.printing = IsPrinting();
    facts.project = project != nullptr;
    facts.grid = grid != nullptr;
    facts.editing = IsEditing();
    if (CQPTimeScale* scale = controller_ ? controller_->GetTimeScale() : nullptr) {
        int32_t level = 0;
        facts.can_zoom_in = scale->CanZoomIn(level);
        facts.can_zoom_out = scale->CanZoomOut(level);
    }
    facts.other_project_qualifies = CanInsertProjectIntoProject();
    if (grid) {
        std::vector<int32_t> rows;
        grid->GetSelectedRows(rows);
        facts.selected_rows = static_cast<int32_t>(rows.size());
        // The shown rows include the header, and the first data row's index serves as the header
        // count: one header and 6 tasks give 7 and 1.
        facts.shown_rows = grid->GetRowCount();
        facts.header_rows = grid->GetFirstDataRow();
        facts.outline_expandable = grid->IsTreeActive();
    }
    std::vector<IQPTreeItem*> items;
    GetSelectedTasks(items);
    facts.selected_tasks = static_cast<int32_t>(items.size());
    if (document && document->GetKernel()) {
        if (IQPResourceManager* resources =
                GetResourceManager(document->GetKernel()->GetObjectManager())) {
            // Tells only whether a resource exists: 1 stands for one or more, so the iterator need
            // not be walked.
            facts.resource_count = resources->CreateIterator().IsDone() ? 0 : 1;
        }
    }
    if (controller_) {
        facts.font_size_index = controller_->GetFontSizeIndex();
        facts.critical_path_shown = controller_->IsShowingCriticalPath();
    }
    facts.clipboard_has_tasks = clipboard_probe_ && clipboard_probe_();
    // Without a focused task these facts keep their defaults. With one, controller_ is known to be
    // set, as GetFocusedTask reaches the grid through it.
    if (IQPTreeItem* focused = GetFocusedTask()) {
        SQLGanttFocusFacts& focus = facts.focus;
        IQPTreeItem* parent = focused->GetParent();
        IQPTask* task = focused->GetObject();
        focus.focused = true;
        focus.has_parent = parent != nullptr;
        focus.parent_has_parent = parent && parent->GetParent();
        focus.index_in_parent = focused->GetIndexInParent();
        focus.parent_child_count = parent ? parent->GetChildCount() : 0;
        focus.phase = task && task->IsPhase();
        focus.milestone = task && task->IsMilestone();
        focus.deadline = task && task->HasDeadline();
        const CZRGridControlNode* node = controller_->FindRowNode(focused);
        focus.row_expanded = node && node->IsExpanded();
    }
    return facts;
}

// Gathers all facts afresh for each id, the walk through the projects included. The answer fits
// the present state, but even the simplest command costs the full round.
SQLGanttCommandState CQLGanttTaskCommands::Update(int32_t id) const {
    return EvaluateGanttCommand(id, GatherFacts());
}

// Checks the state itself, so a disabled command does nothing even if the caller never asked
// Update. True means the command was dispatched, not that something changed: a cancelled dialog
// gives true as well.
bool CQLGanttTaskCommands::Execute(int32_t id) {
    if (!Update(id).enabled) {
        return false;
    }
    // Link commands differ only in their type and are done before the switch; a negative type
    // marks an id that is no link command.
    const int32_t link_type = LinkTypeOfCommand(id);
    if (link_type >= 0) {
        LinkSelectedTasks(link_type);
        return true;
    }
    switch (id) {
        case kGanttCmdZoomIn:
            ZoomIn();
            break;
        case kGanttCmdZoomOut:
            ZoomOut();
            break;
        case kGanttCmdTimescale:
            EditTimescale();
            break;
        case kGanttCmdColumnCustomization:
            CustomizeColumns();
            break;
        case kGanttCmdUnlinkTasks:
            UnlinkSelectedTasks();
            break;
        case kGanttCmdInsertProjectIntoProject:
            InsertProjectIntoProject();
            break;
        case kGanttCmdInsertTask:
            InsertNewTask();
            break;
        case kGanttCmdAddTaskToEnd:
            AddTaskToEnd();
            break;
        case kGanttCmdAddSubtask:
            AddNewSubtask();
            break;
        case kGanttCmdDeleteTasks:
            DeleteSelectedTasks();
            break;
        case kGanttCmdMoveUp:
            MoveTasksUp();
            break;
        case kGanttCmdMoveDown:
            MoveTasksDown();
            break;
        case kGanttCmdIndent:
            IndentTasks();
            break;
        case kGanttCmdOutdent:
            OutdentTasks();
            break;
        case kGanttCmdShowSubtasks:
            ShowSubtasks();
            break;
        case kGanttCmdHideSubtasks:
            HideSubtasks();
            break;
        case kGanttCmdShowAllSubtasks:
            ExpandAllSummaryRows();
            break;
        case kGanttCmdHideAllSubtasks:
            CollapseAllSummaryRows();
            break;
        case kGanttCmdGoToSelectedTask:
            GoToSelectedTask();
            break;
        case kGanttCmdMilestone:
            ToggleMilestone();
            break;
        case kGanttCmdDeadline:
            ToggleDeadline();
            break;
        case kGanttCmdTaskInformation:
            // This and the next three cases open the same dialog, each on its own page from 0 to
            // 3.
            ShowTaskInfoPage(0);
            break;
        case kGanttCmdAssignResources:
            ShowTaskInfoPage(1);
            break;
        case kGanttCmdPredecessors:
            ShowTaskInfoPage(2);
            break;
        case kGanttCmdTaskNotes:
            ShowTaskInfoPage(3);
            break;
        case kGanttCmdShowCriticalPath:
            controller_->ToggleCriticalPath();
            break;
        case kGanttCmdSelectAll:
            SelectAllRows();
            break;
        default:
            // Copy, cut, paste and the font sizes.
            if (!external_) {
                return false;
            }
            external_(id);
            break;
    }
    return true;
}
