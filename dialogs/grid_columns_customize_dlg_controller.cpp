/*
 * Copies column captions and visibility from a grid into the dialog data and writes the visibility
 * back. SetGrid fills the map and Apply replays it on the same grid, so the dialog data must exist
 * before SetGrid runs, or nothing is listed.
 */
#include "dialogs/grid_columns_customize_dlg_controller.h"

#include "ui/grid/grid_control.h"

std::unique_ptr<CQLDlgData> CQPGridColumnsCustomizeDlgController::CreateData() {
    auto data = std::make_unique<CQPGridColumnsCustomizeDlgData>();
    data->SetListener(this);
    return data;
}

CQPGridColumnsCustomizeDlgData* CQPGridColumnsCustomizeDlgController::GetColumnsData() const {
    return dynamic_cast<CQPGridColumnsCustomizeDlgData*>(GetData());
}

void CQPGridColumnsCustomizeDlgController::SetGrid(CZRGridControl* grid) {
    grid_ = grid;
    CQPGridColumnsCustomizeDlgData* data = GetColumnsData();
    if (data == nullptr) {
        return;
    }
    data->columns.clear();
    if (grid_ == nullptr) {
        return;
    }
    const int32_t count = grid_->GetColumnCount();
    for (int32_t i = kFirstListedColumn; i < count; ++i) {
        SQPGridColumnEntry entry;
        if (CZRGridControlColumnHeader* header = grid_->GetColumnHeader(i)) {
            entry.caption = header->GetCaption();
        }
        entry.visible = grid_->GetDisplayPosition(i) >= 0;
        // Keys count from the first listed column; Apply adds the offset back. If
        // kFirstListedColumn were 1, column 3 would be stored under 2.
        data->columns[i - kFirstListedColumn] = entry;
    }
}

void CQPGridColumnsCustomizeDlgController::Apply() {
    CQPGridColumnsCustomizeDlgData* data = GetColumnsData();
    if (data == nullptr || grid_ == nullptr) {
        return;
    }
    grid_->BeginUpdate();
    const int32_t count = grid_->GetColumnCount();
    // Hide every listed column first: showing the visible ones again one by one at the end of
    // the display order then leaves them in grid order, whatever order they had.
    for (int32_t i = kFirstListedColumn; i < count; ++i) {
        grid_->MoveColumn(i, -1);
    }
    // Puts the unlisted leading columns at the front, each at its own index, before the listed
    // ones follow.
    for (int32_t i = 0; i < kFirstListedColumn && i < count; ++i) {
        grid_->MoveColumn(i, i);
    }
    for (const auto& [position, entry] : data->columns) {
        const int32_t column = position + kFirstListedColumn;
        // The bound skips entries beyond the grid's present column count.
        if (entry.visible && column < count) {
            // The shown count, read afresh each time, is the next free position: with two columns
            // shown, this one goes to 2.
            grid_->MoveColumn(column, grid_->GetShownColumnCount());
        }
    }
    grid_->EndUpdate();
}
