// The task clipboard of the Gantt view. The payload "CBF_QP_TASK", in order:
//   1  project-kernel object block: the copied items, each followed by its descendants in
//      pre-order (the task manager adds their tasks)
//   2  grid-kernel object block: the copied rows' styles that are not the grid's default
//   3  drawing-kernel object block: the copied bars' styles that are not the chart's default
//   4  link list item id -> row style id
//   5  link list item id -> bar style id
// Ids in 4 and 5 are those written in 1 to 3; a paste maps them through the tables its reads
// gave, and drops a link whose ids were not in the payload.

#include <set>

#include "drawing/context.h"
#include "drawing/style.h"
#include "drawing/style_manager.h"
#include "framework/kernel/state_undo_manager.h"
#include "framework/services/clipboard_controller.h"
#include "gantt/draw_kernel.h"
#include "gantt/gantt_controller.h"
#include "gantt/gantt_controller_view.h"
#include "gantt/gantt_draw_manager.h"
#include "gantt/gantt_task_commands.h"
#include "gantt/task_drawing.h"
#include "model/outline/project_interface.h"
#include "model/outline/tree_item_interface.h"
#include "model/tasks/task_interface.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_control_node.h"
#include "ui/grid/grid_control_row.h"
#include "ui/grid/grid_control_style.h"
#include "ui/grid/grid_control_style_manager.h"
#include "ui/grid/grid_kernel.h"
#include "views/clipboard_payload.h"
#include "views/view_document.h"
#include "views/view_kernels.h"

namespace {

// Appends the item's id and then, depth first, the ids below it, so a parent stands before its
// children in `ids`. An id already in `seen` ends the walk there, and its subtree is not listed a
// second time; a null item adds nothing. An item 5 with children 7 and 9 gives 5, 7, 9.
void AddSubtree(IQPTreeItem* item, std::vector<int32_t>& ids, std::set<int32_t>& seen) {
    if (item == nullptr || !seen.insert(item->GetObjectID()).second) {
        return;
    }
    ids.push_back(item->GetObjectID());
    for (int32_t i = 0; i < item->GetChildCount(); ++i) {
        AddSubtree(item->GetChild(i), ids, seen);
    }
}

}  // namespace

// Gathers the item ids first and the style ids second, then writes the five parts in the order in
// which PasteTasks() reads them; a changed order must be changed in both. The clipboard is touched
// by the last statement only, so an early return leaves its old content in place.
void CQPGanttController::CopySelectedTasks() {
    CZRGridControl* grid = GetGridControl();
    CZRObjectManagerT<ql_ClassID>* objects = Objects();
    if (grid == nullptr || objects == nullptr || m_gridKernel == nullptr ||
        m_drawKernel == nullptr || GetRecord() == nullptr) {
        return;
    }
    std::vector<IQPTreeItem*> items = GetSelectedTasks();
    // The tops of the selection are enough, since AddSubtree() brings the descendants back in
    // pre-order. `seen` still catches an item that is reached twice.
    CQLGanttTaskCommands::KeepTopmostItems(items);
    std::vector<int32_t> item_ids;
    std::set<int32_t> seen;
    for (IQPTreeItem* item : items) {
        AddSubtree(item, item_ids, seen);
    }

    // The default styles are compared by address. A row or bar that uses one gets no link, and
    // PasteTasks() then leaves the pasted row or bar with the style it was created with.
    CZRGridControlStyleManager* grid_styles = grid->GetStyleManager();
    CZRDStyleManager* chart_styles = m_drawKernel->GetStyleManager();
    const IZRStyle* grid_default = grid_styles ? grid_styles->GetDefaultStyle() : nullptr;
    const IZRStyle* chart_default = chart_styles ? chart_styles->GetDefaultStyle() : nullptr;
    std::vector<int32_t> row_styles;
    std::vector<int32_t> bar_styles;
    hmp::views::PayloadLinks row_links;
    hmp::views::PayloadLinks bar_links;
    for (int32_t id : item_ids) {
        const QPGanttTaskEntry* entry =
            FindItemEntry(dynamic_cast<IQPTreeItem*>(objects->FindObjectById(id, false)));
        // An item without an entry in the undo record has no row or bar to take a style from. Its
        // id is in `item_ids` already, so the task itself is still copied.
        if (entry == nullptr) {
            continue;
        }
        CZRGridControlRow* row = entry->row ? entry->row->GetHeldRow() : nullptr;
        CZRGridControlStyle* row_style = row ? row->GetStyle(false) : nullptr;
        if (row_style != nullptr && static_cast<const IZRStyle*>(row_style) != grid_default) {
            row_styles.push_back(row_style->GetObjectID());
            // The link list is keyed by item id, so an item has at most one row style however many
            // rows share that style.
            row_links[id] = row_style->GetObjectID();
        }
        CZRDStyle* bar_style = entry->bar ? entry->bar->GetStyle(false) : nullptr;
        if (bar_style != nullptr && static_cast<const IZRStyle*>(bar_style) != chart_default) {
            bar_styles.push_back(bar_style->GetObjectID());
            bar_links[id] = bar_style->GetObjectID();
        }
    }

    // The link lists go last because they name ids written in the blocks before them; a paste can
    // translate them only with the id tables it got from reading those blocks.
    hmp::views::CQPPayloadWriter writer;
    CZRArch& archive = writer.Archive();
    hmp::views::WriteObjectBlock(archive, *objects, item_ids);
    hmp::views::WriteObjectBlock(archive, *m_gridKernel->GetObjectManager(), row_styles);
    hmp::views::WriteObjectBlock(archive, *m_drawKernel->GetObjectManager(), bar_styles);
    hmp::views::WriteLinkList(archive, row_links);
    hmp::views::WriteLinkList(archive, bar_links);
    hmp::views::PutPayloadOnClipboard(GetClipboardController(), hmp::views::TaskClipboardFormat(),
                                      writer.Bytes());
}

// The copy comes before the delete because it reads the rows, bars and styles that go away with
// the tasks.
void CQPGanttController::CutSelectedTasks() {
    CopySelectedTasks();
    CQLGanttControllerView view(this);
    CQLGanttTaskCommands commands(&view);
    commands.DeleteSelectedTasks();
}

// Reads the payload twice: first to check all its parts, then into the document inside one paste
// group. Returns true only when the second reading and the styling have gone through. While
// printing, or without a project, a kernel or an undo record, it returns false before the
// clipboard is looked at.
bool CQPGanttController::PasteTasks() {
    CZRObjectManagerT<ql_ClassID>* objects = Objects();
    IQPViewDocument* document = GetDocument();
    if (objects == nullptr || document == nullptr || m_project == nullptr ||
        m_gridKernel == nullptr || m_drawKernel == nullptr || GetRecord() == nullptr ||
        document->IsPrinting()) {
        return false;
    }
    std::vector<uint8_t> bytes;
    const hmp::views::PayloadTake take = hmp::views::TakePayloadFromClipboard(
        GetClipboardController(), hmp::views::TaskClipboardFormat(), bytes);
    if (take != hmp::views::PayloadTake::kTaken) {
        // Only kBad is reported to the user; the other outcomes end the paste without a message.
        if (take == hmp::views::PayloadTake::kBad) {
            hmp::views::ReportBadPayload();
        }
        return false;
    }
    CZRArch archive(bytes.data(), bytes.size(), true);

    // Before the focused task under its parent, else after the last child of the root.
    CQLGanttControllerView view(this);
    CQLGanttTaskCommands commands(&view);
    std::map<int32_t, int32_t> place;
    IQPTreeItem* focused = commands.GetFocusedTask();
    if (focused != nullptr && focused->GetParent() != nullptr) {
        // Key 0 holds the id of the parent and key 1 the index below it. A focused task at index 2
        // under item 40 gives 0 -> 40 and 1 -> 2.
        place[0] = focused->GetParent()->GetObjectID();
        place[1] = focused->GetIndexInParent();
    } else {
        // A focused item without a parent comes here as well. The index is the number of children:
        // with 3 children at 0 to 2, the paste goes in at 3.
        IQPTask* root = m_project->GetRootTask();
        IQPTreeItem* root_item = root ? root->GetTreeItemInProject(m_project) : nullptr;
        if (root_item == nullptr) {
            return false;
        }
        place[0] = root_item->GetObjectID();
        place[1] = root_item->GetChildCount();
    }

    CZRGridControl* grid = GetGridControl();
    CQLGanttDrawManager* chart = GetDrawManager();
    std::map<int32_t, int32_t> items;
    std::map<int32_t, int32_t> grid_ids;
    std::map<int32_t, int32_t> chart_ids;
    std::vector<std::pair<int32_t, int32_t>> row_links;
    std::vector<std::pair<int32_t, int32_t>> bar_links;
    // Every part is read into scratch kernels first: a payload that fails, fails before
    // anything of the document, its rows or its bars has changed.
    bool read = hmp::views::CheckProjectBlock(archive, hmp::views::PayloadKind::kTasks) &&
                hmp::views::CheckGridBlock(archive);
    if (read) {
        // The bar styles are read into a throwaway kernel that ends with this block, so the view's
        // own drawing kernel holds nothing of a payload whose later parts turn out bad.
        CQLDrawKernel scratch(nullptr);
        scratch.CreateDefaultStyles();
        read = hmp::views::ReadObjectBlock(archive, *scratch.GetObjectManager(), {}, chart_ids);
    }
    // `read &&` stands in front of each further part: after a failed part the archive's position
    // means nothing, and reading on would take bytes of one part for another.
    read = read && hmp::views::ReadLinkList(archive, row_links) &&
           hmp::views::ReadLinkList(archive, bar_links);
    // A payload longer than its parts say is not one this program wrote.
    read = read && archive.GetRemaining() == 0;
    if (!read) {
        hmp::views::ReportBadPayload();
        return false;
    }
    // The check has moved through the archive to its end, so the second reading starts again at
    // byte 0.
    archive.Seek(0, hmp::persistence::kSeekBegin);
    {
        hmp::views::CQPPasteGroup group(document->GetStateUndoManager());
        // The model's events reach the controller as this load ends: the new items get their
        // rows and bars.
        read = hmp::views::ReadObjectBlock(archive, *objects, place, items);
        // The items are loaded before the styles are tied to them, since the rows and bars that
        // take the styles exist only once the item block is in.
        if (read) {
            hmp::views::GridBracket bracket(grid);
            read = hmp::views::ReadObjectBlock(archive, *m_gridKernel->GetObjectManager(), {},
                                               grid_ids);
        }
        if (read) {
            hmp::drawing::UpdateBracket lock(chart ? chart->GetContext() : nullptr,
                                             chart != nullptr);
            read = hmp::views::ReadObjectBlock(archive, *m_drawKernel->GetObjectManager(), {},
                                               chart_ids);
        }
        read = read && hmp::views::ReadLinkList(archive, row_links) &&
               hmp::views::ReadLinkList(archive, bar_links);
        if (read) {
            // Goes from an item id of the payload to the pasted item's row and bar. The id is
            // translated through `items`, so a saved 7 that became 120 finds item 120. When that
            // item has no entry of its own, the first of its linked items that has one serves
            // instead. Null makes the caller pass over the link.
            const auto entry_of = [&](int32_t saved_item) -> const QPGanttTaskEntry* {
                auto* item = dynamic_cast<IQPTreeItem*>(objects->FindObjectById(
                    hmp::views::TranslatePayloadId(items, saved_item), false));
                if (item == nullptr) {
                    return nullptr;
                }
                if (const QPGanttTaskEntry* entry = FindItemEntry(item)) {
                    return entry;
                }
                for (int32_t i = 0; i < item->GetLinkedItemCount(); ++i) {
                    if (const QPGanttTaskEntry* entry = FindItemEntry(item->GetLinkedItem(i))) {
                        return entry;
                    }
                }
                return nullptr;
            };
            {
                hmp::views::GridBracket bracket(grid);
                for (const auto& link : row_links) {
                    const QPGanttTaskEntry* entry = entry_of(link.first);
                    auto* style = dynamic_cast<CZRGridControlStyle*>(
                        m_gridKernel->GetObjectManager()->FindObjectById(
                            hmp::views::TranslatePayloadId(grid_ids, link.second), false));
                    CZRGridControlRow* row =
                        entry && entry->row ? entry->row->GetHeldRow() : nullptr;
                    // A missing row or style drops this one link; the other links and the paste go
                    // on.
                    if (row != nullptr && style != nullptr) {
                        row->SetStyle(style);
                    }
                }
            }
            hmp::drawing::UpdateBracket lock(chart ? chart->GetContext() : nullptr,
                                             chart != nullptr);
            for (const auto& link : bar_links) {
                const QPGanttTaskEntry* entry = entry_of(link.first);
                auto* style =
                    dynamic_cast<CZRDStyle*>(m_drawKernel->GetObjectManager()->FindObjectById(
                        hmp::views::TranslatePayloadId(chart_ids, link.second), false));
                if (entry != nullptr && entry->bar != nullptr && style != nullptr) {
                    entry->bar->SetStyle(style);
                }
            }
        }
        if (read) {
            // Reached only when the blocks and both link lists were read and the styles set, so a
            // failed reading leaves the group's scope without a commit.
            group.Commit();
        }
    }
    if (!read) {
        // Reported after the group's scope has ended, so no message is shown while the paste group
        // is open.
        hmp::views::ReportBadPayload();
    }
    return read;
}
