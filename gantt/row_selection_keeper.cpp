/*
 * Notes the selected and focused tasks in the constructor and replays them through find_row_ in
 * the destructor, so the grid must outlive the keeper.
 */
#include "gantt/row_selection_keeper.h"

#include "gantt/gantt_rows.h"
#include "ui/grid/grid_control.h"

using hmp::gantt::RowAt;
using hmp::gantt::TaskOfRow;

QPRowSelectionKeeper::QPRowSelectionKeeper(CZRGridControlCustom* grid, RowFinder find_row)
    : grid_(grid), find_row_(std::move(find_row)) {
    if (!grid_ || !find_row_) {
        // A null grid_ is the one sign the destructor checks for a keeper that has nothing to do.
        grid_ = nullptr;
        return;
    }
    std::vector<int32_t> positions;
    grid_->GetSelectedRows(positions);
    for (int32_t position : positions) {
        if (IQPTask* task = TaskOfRow(RowAt(*grid_, QPShownPosition(position)))) {
            tasks_.push_back(task);
        }
    }
    // With no task selected the focus is not noted either: the destructor then clears the
    // selection and leaves the focus alone.
    if (tasks_.empty()) {
        return;
    }
    const auto focus = grid_->GetFocusCell();
    focused_column_ = focus.second;
    focused_task_ = TaskOfRow(RowAt(*grid_, QPShownPosition(focus.first)));
}

QPRowSelectionKeeper::~QPRowSelectionKeeper() {
    if (!grid_) {
        return;
    }
    auto shown_position = [this](IQPTask* task) {
        const CZRGridControlRow* row = find_row_(task);
        return row ? hmp::gantt::ShownPositionOf(*grid_, QPRowIndex(row->GetRowIndex()))
                   : QPShownPosition();
    };
    grid_->ClearSelection();
    for (IQPTask* task : tasks_) {
        const QPShownPosition position = shown_position(task);
        if (position.IsValid()) {
            grid_->SelectRow(position.value);
        }
    }
    if (!focused_task_) {
        return;
    }
    const QPShownPosition focus = shown_position(focused_task_);
    if (!focus.IsValid()) {
        return;
    }
    if (focused_column_ >= 0) {
        grid_->SetFocus(focus.value, focused_column_, false);
    } else {
        // A focus noted without a column, such as -1, goes back as column 0 with the last argument
        // true.
        grid_->SetFocus(focus.value, 0, true);
    }
}
