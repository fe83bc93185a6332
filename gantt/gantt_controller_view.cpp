/*
 * Passes calls made through the command view interface on to the controller given at construction,
 * and keeps no state beyond that pointer. A null controller is accepted: lookups then answer null,
 * an empty list, false, 0 or -1, and the actions do nothing. The two row lookups read the
 * controller's task entries and take the row part; the other calls go straight through.
 */
#include "gantt/gantt_controller_view.h"

#include "gantt/gantt_controller.h"

IQPViewDocument* CQLGanttControllerView::GetDocument() const {
    return controller_ ? controller_->GetDocument() : nullptr;
}

IQPProject* CQLGanttControllerView::GetProject() const {
    return controller_ ? controller_->GetProject() : nullptr;
}

CZRGridControl* CQLGanttControllerView::GetGridControl() const {
    return controller_ ? controller_->GetGridControl() : nullptr;
}

CQLGanttDrawManager* CQLGanttControllerView::GetDrawManager() const {
    return controller_ ? controller_->GetDrawManager() : nullptr;
}

CQPTimeScale* CQLGanttControllerView::GetTimeScale() const {
    return controller_ ? controller_->GetTimeScale() : nullptr;
}

// Null has three causes the caller cannot tell apart: no controller, no entry for the item, or an
// entry whose row is null.
CZRGridControlNode* CQLGanttControllerView::FindRowNode(IQPTreeItem* item) const {
    const QPGanttTaskEntry* entry = controller_ ? controller_->FindItemEntry(item) : nullptr;
    return entry ? entry->row : nullptr;
}

// Three entries, one of them with a null row, give two items. They come in the order of the
// record's map, which need not be the order of the rows in the grid.
std::vector<IQPTreeItem*> CQLGanttControllerView::GetRowItems() const {
    std::vector<IQPTreeItem*> items;
    const CQPGanttControllerProp* record = controller_ ? controller_->GetRecord() : nullptr;
    if (record) {
        for (const auto& entry : record->tasks) {
            if (entry.second.row) {
                items.push_back(entry.first);
            }
        }
    }
    return items;
}

IQPTreeItem* CQLGanttControllerView::FindItemOfDrawing(const CZRDDrawing* drawing) const {
    return controller_ ? controller_->FindItemOfDrawing(drawing) : nullptr;
}

void CQLGanttControllerView::RelayoutTaskBars() {
    if (controller_) {
        controller_->RelayoutTaskBars();
    }
}

int32_t CQLGanttControllerView::GetFontSizeIndex() const {
    return controller_ ? controller_->GetFontSizeIndex() : 0;
}

bool CQLGanttControllerView::IsShowingCriticalPath() const {
    return controller_ && controller_->IsShowingCriticalPath();
}

void CQLGanttControllerView::ToggleCriticalPath() {
    if (controller_) {
        controller_->ToggleCriticalPath();
    }
}

// Without a controller the answer is -1, so check for it before using the result as an index.
int32_t CQLGanttControllerView::GetActiveFilter() const {
    return controller_ ? controller_->GetActiveFilter() : -1;
}

void CQLGanttControllerView::SetActiveFilter(int32_t index) {
    if (controller_) {
        controller_->SetActiveFilter(index);
    }
}

void CQLGanttControllerView::OnRowResized(int32_t row) {
    if (controller_) {
        controller_->OnRowResized(row);
    }
}

void CQLGanttControllerView::SyncChartScrollToGrid() {
    if (controller_) {
        controller_->SyncChartScrollToGrid();
    }
}
