/*
 * Ties the Gantt view's grid, chart, draw manager, undo manager and filter manager together: one
 * listener joins them and turns what one reports into work on the others. Attach joins them,
 * Detach leaves them, and OnNotify sorts each message by its class and passes it to a handler.
 * Vertical scrolling of one pane is carried to the other. The content bounds last reported are
 * kept unwidened in bounds_, and the chart's scroll area and the time scale's range are worked out
 * from them on each content or size change. Row drops become moves in the project's outline inside
 * one transaction.
 */
#include "gantt/gantt_notify.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "drawing/draw_kernel_event.h"
#include "drawing/draw_manager_view.h"
#include "framework/kernel/state_undo_manager.h"
#include "framework/services/filter_manager.h"
#include "gantt/gantt_command_view.h"
#include "gantt/gantt_draw_manager.h"
#include "gantt/gantt_task_commands.h"
#include "gantt/row_selection_keeper.h"
#include "gantt/task_drawing.h"
#include "gantt/time_scale.h"
#include "model/outline/project_interface.h"
#include "model/outline/tree_item_interface.h"
#include "model/outline/tree_item_manager_interface.h"
#include "model/tasks/task_interface.h"
#include "platform/message_box.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_control_row.h"
#include "ui/view/tool_tip_controller.h"
#include "ui/view/view_notifications.h"
#include "views/dialog_registry.h"
#include "views/popup_menu.h"
#include "views/view_document.h"

namespace hmp::gantt {

// Leaves one visible width free on the left and two on the right, measured from the content or the
// scroll position, whichever lies further out. Content from 100 to 500 with a width of 300 and a
// scroll position of 50 becomes -250 to 1100. The top is pulled up to 0 when the content starts
// lower.
CZRRect WidenChartBounds(CZRRect bounds, double visible_width, double scroll_x) {
    if (bounds.top > 0.0) {
        bounds.top = 0.0;
    }
    bounds.left = std::min(bounds.left, std::min(scroll_x, bounds.left) - visible_width);
    bounds.right = std::max(bounds.right, std::max(scroll_x, bounds.right) + 2.0 * visible_width);
    return bounds;
}

// Only ever grows the bounds, and says whether it did, so that the caller can leave the scroll
// area alone otherwise. With bounds 0 to 1000, x 500 and width 300, the left edge stays because
// 200 lies inside, and the right edge moves to 1100. Position 0 changes nothing.
bool ExtendChartBoundsForScroll(CZRRect& bounds, double x, double visible_width) {
    if (x == 0.0) {
        return false;
    }
    bool changed = false;
    if (x - visible_width < bounds.left) {
        bounds.left = x - visible_width;
        changed = true;
    }
    if (x + 2.0 * visible_width > bounds.right) {
        bounds.right = x + 2.0 * visible_width;
        changed = true;
    }
    return changed;
}

}  // namespace hmp::gantt

namespace {

constexpr int32_t kEnter = 13;

// The grid's drop record in the terms of the Gantt's row moves.
SQLGanttRowDrop DropOf(const CZRGridControl& grid, const CZRGridRowDropInfo& info) {
    SQLGanttRowDrop drop;
    // Null rows are skipped, so drop.rows can be shorter than info.rows.
    for (const CZRGridControlRow* row : info.rows) {
        if (row) {
            drop.rows.push_back(QPRowIndex(row->GetRowIndex()));
        }
    }
    drop.position = info.index;
    CZRObjectManagerT<GridClassID>* objects = grid.GetObjectManager();
    // The target is null when the id finds no object or one that is not a grid node;
    // MoveDroppedRows then moves nothing.
    drop.target =
        objects ? dynamic_cast<CZRGridControlNode*>(objects->FindObjectById(info.target_id, false))
                : nullptr;
    return drop;
}

// Null when there is no controller or no draw manager yet, so callers test the result before using
// it.
CZRView* ChartView(IQLGanttCommandView* controller) {
    CQLGanttDrawManager* chart = controller ? controller->GetDrawManager() : nullptr;
    return chart ? &chart->GetView() : nullptr;
}

// OLE dates count days from 1899-12-30, hence the 25569 days up to 1970. A date of 25570.0 is one
// day or 86400 seconds later and gives "1/2/1970", month first. Reading it as UTC keeps the local
// time zone from shifting the day.
std::u16string ShortDate(double date) {
    // Day, month and year of an OLE date, as the short date format shows them.
    const double days = date - 25569.0;  // 1970-01-01
    const auto seconds = static_cast<std::time_t>(days * 86400.0);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d/%04d", parts.tm_mon + 1, parts.tm_mday,
                  parts.tm_year + 1900);
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

// The project whose outline holds the task itself; an inserted project's tasks show in another
// project's outline but belong to their own.
IQPProject* HomeProject(IQPTreeItem* item) {
    IQPTask* task = item ? item->GetObject() : nullptr;
    IQPTreeItem* master = task ? task->GetTreeItem() : nullptr;
    IQPTreeItemManager* outline = master ? master->GetTreeItemManager() : nullptr;
    return outline ? outline->GetProject() : nullptr;
}

}  // namespace

// Joins nothing yet: messages arrive only after Attach.
CQLGanttNotifications::CQLGanttNotifications(IQLGanttCommandView* view,
                                             CQLGanttTaskCommands* commands)
    : controller_(view), commands_(commands) {}

// Leaves the broadcasters that still live, so none keeps a pointer to a destroyed listener.
CQLGanttNotifications::~CQLGanttNotifications() {
    Detach();
}

// Leaves the earlier broadcasters first, so a second call does not join any of them twice. It
// takes the grid, chart and undo manager the controller has at this moment; when the controller
// gets others, Attach has to run again to hear them.
void CQLGanttNotifications::Attach(CZRBroadcaster* filter_manager) {
    Detach();
    // Null broadcasters are passed over, and joined_ records exactly those this object added
    // itself to, which is what Detach goes by.
    auto join = [this](CZRBroadcaster* broadcaster) {
        if (broadcaster) {
            broadcaster->AddListener(this);
            joined_.push_back(broadcaster);
        }
    };
    if (!controller_) {
        return;
    }
    join(controller_->GetGridControl());
    join(controller_->GetDrawManager());
    join(ChartView(controller_));
    if (IQPViewDocument* document = controller_->GetDocument()) {
        join(document->GetStateUndoManager());
    }
    join(filter_manager);
}

void CQLGanttNotifications::Detach() {
    // A broadcaster that went first has already let go of this listener.
    const auto& live = GetBroadcasters();
    // An entry of joined_ is compared only as an address until it is found among the live ones, so
    // a broadcaster that is already gone is never dereferenced.
    for (CZRBroadcaster* broadcaster : joined_) {
        if (std::find(live.begin(), live.end(), broadcaster) != live.end()) {
            broadcaster->RemoveListener(this);
        }
    }
    joined_.clear();
}

// The first message class that matches decides. Key messages and filter codes 1 and 2 return true
// even when nothing was done, while scroll, chart, view delegate and undo messages return false
// even after they were acted on.
bool CQLGanttNotifications::OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) {
    if (!controller_) {
        return false;
    }
    if (dynamic_cast<CZRGridNotificationMessage*>(message)) {
        return OnGridNotification(message);
    }
    if (auto* filter = dynamic_cast<CZRFilterNotificationMessage*>(message)) {
        const int32_t id = filter->GetParam1();
        // Code 1 for the active filter sets the active filter to -1, and code 2 for it rebuilds
        // the grid. Messages about other filters change nothing.
        if (filter->GetCode() == 1) {
            if (id == controller_->GetActiveFilter()) {
                controller_->SetActiveFilter(-1);
            }
            return true;
        }
        if (filter->GetCode() == 2) {
            CZRGridControl* grid = controller_->GetGridControl();
            if (id == controller_->GetActiveFilter() && grid) {
                grid->Rebuild();
            }
            return true;
        }
        return false;
    }
    if (auto* scroll = dynamic_cast<CZRNotificationScroll*>(message)) {
        CZRView* chart = ChartView(controller_);
        CZRGridControl* grid = controller_->GetGridControl();
        // This has to be handled before the chart moves: RepaintHeaderBands takes the distance
        // between the chart's present origin and the new position, which would be 0 afterwards.
        if (scroll->kind == CZRNotificationScroll::kValidateV) {
            RepaintHeaderBands(scroll->position);
        } else if (scroll->kind == CZRNotificationScroll::kMovedV) {
            // The broadcaster tells which pane moved, and the other one follows. The grid keeps
            // its own horizontal position, since only the rows have to line up.
            if (broadcaster == grid) {
                controller_->SyncChartScrollToGrid();
            } else if (broadcaster == chart && grid) {
                grid->ScrollTo(grid->GetScrollOrigin().x, chart->GetScrollOrigin().y);
            }
        } else if (scroll->kind == CZRNotificationScroll::kMovedH && broadcaster == chart) {
            // Scrolling sideways towards an edge adds room there, so the user can go on past the
            // content. bounds_ is left as it is, because it stands for the content and not for the
            // scroll area.
            CZRRect bounds = chart->GetScrollArea();
            const CZRRect visible = chart->GetClientRect();
            if (hmp::gantt::ExtendChartBoundsForScroll(bounds, scroll->position,
                                                       visible.right - visible.left)) {
                chart->SetScrollArea(bounds);
            }
        }
        return false;
    }
    if (auto* chart_message = dynamic_cast<CZRDrawKernelNotificationMessage*>(message)) {
        // The subject is the sender's own rectangle, and OnContentRect writes the widened area
        // back through it.
        if (chart_message->GetCode() == CZRDrawKernelNotificationMessage::kContentRect &&
            chart_message->GetSubject()) {
            OnContentRect(*static_cast<CZRRect*>(chart_message->GetSubject()));
        } else if (chart_message->GetCode() == CZRDrawKernelNotificationMessage::kPointerEntered) {
            OnPointerEntered(chart_message->GetSubject());
        }
        return false;
    }
    if (auto* delegate = dynamic_cast<CZRNotificationViewDelegate*>(message)) {
        // Resizes of the grid are ignored, as only the chart's width enters the scroll area.
        if (delegate->kind == CZRNotificationViewDelegate::kResize &&
            broadcaster == ChartView(controller_)) {
            OnChartResized(delegate->width);
        }
        return false;
    }
    if (auto* undo = dynamic_cast<CZRStateUndoNotification*>(message)) {
        if ((undo->GetCode() == 0 || undo->GetCode() == 1) && dialogs_) {
            dialogs_->RefreshAll();
        }
        return false;
    }
    if (auto* key = dynamic_cast<CZRNotificationKey*>(message)) {
        CZRGridControl* grid = controller_->GetGridControl();
        if (!grid || broadcaster != grid) {
            return true;
        }
        if (key->kind == CZRNotificationKey::kChar && key->key == kEnter && commands_) {
            // The new row keeps the column the focus was in.
            const int32_t column = grid->GetFocusColumn();
            commands_->AddTaskToEnd();
            const int32_t row = grid->GetFocusCell().first;
            // The focus is set again only when there was a focus column, there is a focus row now,
            // and adding the task changed the column.
            if (row >= 0 && column >= 0 && column != grid->GetFocusColumn()) {
                grid->SetFocusCell(row, column, true, true);
            }
            // Stays true until the grid reports a key message of a kind other than kChar.
            enter_appended_ = true;
        } else if (key->kind != CZRNotificationKey::kChar) {
            // The grid has acted on the key itself by now.
            enter_appended_ = false;
        }
        return true;
    }
    return false;
}

// The static_cast is sound only because OnNotify has already checked the message's class; call it
// from nowhere without that check.
bool CQLGanttNotifications::OnGridNotification(CZRNotification* message) {
    auto* grid_message = static_cast<CZRGridNotificationMessage*>(message);
    CZRGridControl* grid = controller_->GetGridControl();
    switch (grid_message->GetCode()) {
        case hmp::gantt::kNotifyRowResized:
            controller_->OnRowResized(grid_message->GetParam1());
            return true;
        case hmp::gantt::kNotifyRowsDropped:
            if (const auto* info = static_cast<CZRGridRowDropInfo*>(grid_message->GetRecord());
                info && grid) {
                MoveDroppedRows(DropOf(*grid, *info));
            }
            // Set to 1 whatever came of the drop; the result of MoveDroppedRows is not used here.
            grid_message->SetParam2(1);
            return true;
        case hmp::gantt::kNotifyRightClick: {
            const auto* hit = static_cast<CZRGridCellHitInfo*>(grid_message->GetRecord());
            IZRPopupMenuController* menus = GetPopupMenuController();
            if (!hit || !grid || !menus) {
                return true;
            }
            // The header rows: the grid's own header row and any fixed rows above the data.
            const bool header =
                dynamic_cast<CZRGridControlHeaderRow*>(grid->GetShownRow(hit->row)) != nullptr ||
                (hit->row >= 0 && hit->row < grid->GetFirstDataRow());
            // When the first data row is 2, a click on row 0 or 1 opens the column header menu and
            // one on row 2 the task menu. The hit position is cut to whole units.
            menus->TrackPopupMenu(
                header ? IZRPopupMenuController::kColumnHeader : IZRPopupMenuController::kTaskGrid,
                grid, static_cast<int32_t>(hit->x), static_cast<int32_t>(hit->y));
            return true;
        }
        case hmp::gantt::kNotifyCellTip:
            ShowRowNoteTip(QPRowIndex(grid_message->GetParam1()));
            return true;
        default:
            return false;
    }
}

void CQLGanttNotifications::RepaintHeaderBands(double position) {
    // The header rows of both panes stay at the top while the rows under them move: a move
    // up by d uncovers d more below them, so that much is painted again with them. A move down
    // takes as much: the window system moves what is pending repaint along with the pixels,
    // which would leave the band's lowest d pixels as they were copied.
    CZRView* chart = ChartView(controller_);
    CZRGridControl* grid = controller_->GetGridControl();
    const CZRGridControlRow* header = grid ? grid->GetRow(0) : nullptr;
    if (!chart || !header) {
        return;
    }
    // With the chart at 100, a new position of 130 and a header 40 high, d is 30 and the top 70
    // units of both panes are repainted. fabs makes both directions count alike.
    const double d = std::fabs(chart->GetScrollOrigin().y - position);
    const double bottom = header->GetHeight() + d;
    // The cast gives both entries the same pointer type, which the braced list needs.
    for (CZRView* view : {static_cast<CZRView*>(grid), chart}) {
        CZRRect band = view->GetClientRect();
        band.bottom = band.top + bottom;
        view->InvalidateRect(band);
    }
}

// Both edges are turned into dates before SetRange runs, so a change of range cannot affect the
// second conversion.
void CQLGanttNotifications::SetTimeScaleRange(const CZRRect& bounds) {
    CQPTimeScale* scale = controller_->GetTimeScale();
    if (scale) {
        scale->SetRange(scale->XToDate(bounds.left), scale->XToDate(bounds.right));
    }
}

void CQLGanttNotifications::OnContentRect(CZRRect& bounds) {
    // Stored before widening. If the widened area were kept instead, every later pass would widen
    // it further.
    bounds_ = bounds;
    CZRView* chart = ChartView(controller_);
    if (!chart) {
        return;
    }
    const CZRRect visible = chart->GetClientRect();
    bounds = ChartScrollArea(visible.right - visible.left);
    // The time scale gets the same left and right edges as the scroll area, so it covers all that
    // can be scrolled to.
    SetTimeScaleRange(bounds);
}

// Starts from bounds_ each time and changes nothing, so calls do not add up. Content from 0 to
// 1000, a width of 400 and a scroll position of 0 give -400 to 1800. Without a chart the scroll
// position counts as 0.
CZRRect CQLGanttNotifications::ChartScrollArea(double visible_width) const {
    CZRView* chart = ChartView(controller_);
    CZRRect area = hmp::gantt::WidenChartBounds(bounds_, visible_width,
                                                chart ? chart->GetScrollOrigin().x : 0.0);
    // The chart scrolls as far down as the grid: its rows end where the grid's do.
    if (const CZRGridControl* grid = controller_->GetGridControl()) {
        area.bottom = grid->GetTotalHeight();
    }
    return area;
}

// Takes the width from the message rather than from the client rectangle. Content from 0 to 1000
// at scroll position 0 gives -500 to 2000 for a width of 500, whatever the width was before.
void CQLGanttNotifications::OnChartResized(double width) {
    CZRView* chart = ChartView(controller_);
    if (!chart) {
        return;
    }
    const CZRRect widened = ChartScrollArea(width);
    SetTimeScaleRange(widened);
    chart->SetScrollArea(widened);
}

// The subject arrives as an untyped pointer and must be a CZRDDrawing. The text is the task's
// name, then its design start and finish dates and its completion, each on its own line.
void CQLGanttNotifications::OnPointerEntered(void* subject) {
    auto* drawing = static_cast<CZRDDrawing*>(subject);
    IQPTreeItem* item = controller_->FindItemOfDrawing(drawing);
    IQPTask* task = item ? item->GetObject() : nullptr;
    IZRToolTipController* tips = GetToolTipController();
    // A drawing can lead to a task without being a CQLDTaskDrawing; such a drawing sets no tip.
    if (!task || !tips || !dynamic_cast<CQLDTaskDrawing*>(drawing)) {
        return;
    }
    char percent[32];
    // Completion is a fraction of 1, so 0.5 is shown as " 50.0%"; the leading space parts it from
    // the word before.
    std::snprintf(percent, sizeof percent, " %3.1f%%", task->GetComplete() * 100.0);
    std::u16string text = task->GetName();
    text += u"\nStart Date: " + ShortDate(task->GetDesignStartDate());
    text += u"\nFinish Date: " + ShortDate(task->GetDesignFinishDate());
    text += u"\nComplete";
    text.append(percent, percent + std::char_traits<char>::length(percent));
    tips->SetToolTip(text, ChartView(controller_));
}

// A row that holds no task sets no tip at all.
void CQLGanttNotifications::ShowRowNoteTip(QPRowIndex row) {
    CZRGridControl* grid = controller_ ? controller_->GetGridControl() : nullptr;
    IZRToolTipController* tips = GetToolTipController();
    IQPTask* task = grid ? hmp::gantt::TaskOfRow(hmp::gantt::RowAt(*grid, row)) : nullptr;
    if (task && tips) {
        tips->SetToolTip(task->GetNote(), grid);
    }
}

// Finds the target item, collects the dragged items, and only then moves them, because the row
// indexes in the drop hold only while the grid is unchanged. Returns true when at least one item
// was given to ChangeParent.
bool CQLGanttNotifications::MoveDroppedRows(const SQLGanttRowDrop& drop) {
    CZRGridControl* grid = controller_ ? controller_->GetGridControl() : nullptr;
    IQPProject* project = controller_ ? controller_->GetProject() : nullptr;
    IQPViewDocument* document = controller_ ? controller_->GetDocument() : nullptr;
    if (!grid || !project || !drop.target) {
        return false;
    }
    // Lives to the end of the function, so it is destroyed after the moves and the message. The
    // lambda lets it look up a row by task, since row indexes can change with the move.
    QPRowSelectionKeeper keeper(
        grid, [this](IQPTask* task) { return commands_ ? commands_->RowOfTask(task) : nullptr; });
    IQPTreeItem* target = nullptr;
    // The grid's root stands for the top level, so a drop on it goes to the root item of the
    // project's outline.
    if (drop.target == grid->GetRoot()) {
        IQPTreeItemManager* outline = project->GetTreeItemManager();
        target = outline ? outline->GetRootItem() : nullptr;
    } else {
        IQPTask* task = hmp::gantt::TaskOfRow(drop.target->GetHeldRow());
        target = task ? task->GetTreeItemInProject(project) : nullptr;
    }
    if (!target) {
        return false;
    }
    std::vector<IQPTreeItem*> items;
    for (QPRowIndex row : drop.rows) {
        IQPTask* task = hmp::gantt::TaskOfRow(hmp::gantt::RowAt(*grid, row));
        // The task's own item is the fallback; its item in the shown project's outline is used
        // when there is one.
        IQPTreeItem* item = task ? task->GetTreeItem() : nullptr;
        if (IQPTreeItem* here = task ? task->GetTreeItemInProject(project) : nullptr) {
            item = here;
        }
        // Two dropped rows can lead to the same item, which must be moved only once.
        if (item && std::find(items.begin(), items.end(), item) == items.end()) {
            items.push_back(item);
        }
    }
    CQLGanttTaskCommands::KeepTopmostItems(items);
    // The drop place is remembered as the child now standing there, not as a number, because each
    // move can shift the numbers. A position below 0 or past the last child gives no reference,
    // and the items are then moved with position -1.
    IQPTreeItem* reference = drop.position >= 0 && drop.position < target->GetChildCount()
                                 ? target->GetChild(drop.position)
                                 : nullptr;
    bool refused = false;
    bool moved = false;
    CZRKernel<ql_ClassID>* kernel = document ? document->GetKernel() : nullptr;
    if (kernel) {
        kernel->BeginTransaction();
    }
    for (IQPTreeItem* item : items) {
        // An item from another project is left where it is while the rest still move; the user is
        // told once, after the loop.
        if (HomeProject(item) != HomeProject(target)) {
            refused = true;
            continue;
        }
        // Moving an item under itself or under one of its descendants would close a loop in the
        // tree, so it is passed over without a message.
        if (item == target || target->HasAncestor(item)) {
            continue;
        }
        int32_t position = -1;
        if (reference) {
            // The index is read again for each item, and is one less when the item leaves a place
            // before the reference under the same parent. With children A, B, C, D and A and B
            // dropped before D, A goes to 3 - 1 = 2, giving B, C, A, D; then B goes to 2 as well,
            // giving C, A, B, D.
            const int32_t index = reference->GetIndexInParent();
            position =
                item->GetParent() == target && item->GetIndexInParent() < index ? index - 1 : index;
        }
        item->ChangeParent(target, position);
        moved = true;
    }
    if (kernel) {
        kernel->EndTransaction();
    }
    // Shown only after the transaction has ended, so it does not stay open while the message waits
    // for the user.
    if (refused) {
        ShowMessageBox(
            u"One or more tasks were not moved because the source project was not the same as "
            u"the destination project",
            u"Warning", 0x300);
    }
    return moved;
}
