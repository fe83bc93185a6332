// The grid as the host of in-place editors: which cell may be edited, where its editor opens,
// and the bracket and announcements around the store.

#include <cmath>

#include "ui/grid/grid_control.h"
#include "ui/grid/grid_kernel.h"

namespace {

constexpr int32_t kNotifyStoring = 1;
constexpr int32_t kNotifyStored = 2;

// Each edge is rounded by itself, halves away from zero (10.5 becomes 11), so rectangles that
// share an edge still share it afterwards.
ZRIntRect ToIntRect(const CZRRect& rect) {
    return {static_cast<int32_t>(std::lround(rect.left)),
            static_cast<int32_t>(std::lround(rect.top)),
            static_cast<int32_t>(std::lround(rect.right)),
            static_cast<int32_t>(std::lround(rect.bottom))};
}

}  // namespace

// `column` is a display position, which GetColumnAt turns into the stored index used for cells and
// headers. On refusal `cell` is null and `rect` keeps what the caller passed in.
bool CZRGridControlCustom::CanEditCell(int32_t row, int32_t column, CZRRect& rect,
                                       CZRGridControlCell*& cell) {
    cell = nullptr;
    CZRRect bounds;
    if (!IsCellInGrid(row, column) || !GetCellRect(row, column, bounds, true)) {
        return false;
    }
    ViewRectToWindow(bounds);
    const CZRRect client = CZRView::GetClientRect();
    if (bounds.right < client.left || bounds.left > client.right || bounds.bottom < client.top ||
        bounds.top > client.bottom) {
        return false;
    }
    CZRGridControlRow* shown = GetShownRow(row);
    if (!shown || shown->GetContainer() == this || !shown->GetUserData()) {
        return false;
    }
    const int32_t index = GetColumnAt(column);
    CZRGridControlCell* found = shown->GetCell(index);
    const CZRGridControlColumnHeader* header = GetColumnHeader(index);
    // An editor on either the cell or its column is enough, but a read-only cell is refused in
    // both cases.
    if (!found || found->IsReadOnly() ||
        !(found->GetEditData() || (header && header->HasEditData()))) {
        return false;
    }
    if (!AdjustEditRect(row, column, bounds)) {
        return false;
    }
    rect = bounds;
    cell = found;
    return true;
}

void CZRGridControlCustom::BeginEdit(int32_t row, int32_t column, uint32_t character, double x,
                                     double y) {
    if (GetEditor()) {
        return;
    }
    CZRRect rect;
    CZRGridControlCell* cell = nullptr;
    if (!CanEditCell(row, column, rect, cell)) {
        return;
    }
    // The cell's own editor wins over the one its column offers.
    CZRCustomInplaceEdit* editor = cell->GetEditData();
    if (!editor) {
        const CZRGridControlColumnHeader* header = GetColumnHeader(GetColumnAt(column));
        editor = header ? header->GetEditData() : nullptr;
    }
    if (!editor) {
        return;
    }
    AttachEditor(editor);
    // Set before the editor starts, because the store callbacks and the repaint after a cancel
    // find the cell through these two.
    edited_row_ = row;
    edited_column_ = column;
    auto* data = static_cast<CZRInplaceEditBaseData*>(GetShownRow(row)->GetUserData());
    // A -1 in either coordinate means there is no click point, and the editor starts from the
    // character. Otherwise the point is made relative to the cell: window x 130 in a cell starting
    // at 100 gives 30.
    if (x == -1 || y == -1) {
        BeginEditWithChar(editor, data, ToIntRect(rect), character);
    } else {
        CZRPoint point(x, y);
        ViewToWindow(point);
        BeginEditAt(editor, data, ToIntRect(rect), static_cast<int32_t>(point.x - rect.left),
                    static_cast<int32_t>(point.y - rect.top));
    }
    // Starting may have left this editor inactive, so the font is set only if it is still the
    // current one.
    if (GetEditor() == editor) {
        editor->SetEditFont(GetFont());
    }
}

// Opens the update bracket that OnAfterStore closes, so the two must run as a pair.
void CZRGridControlCustom::OnBeforeStore() {
    BeginUpdate();
}

void CZRGridControlCustom::OnStoring(CZRCustomInplaceEdit* /*editor*/) {
    Notify(kNotifyStoring, edited_row_, edited_column_);
}

void CZRGridControlCustom::OnStored(CZRCustomInplaceEdit* /*editor*/) {
    Notify(kNotifyStored, edited_row_, edited_column_);
}

void CZRGridControlCustom::OnAfterStore() {
    // Repaint comes before the reset, since the coordinates are lost once they become -1.
    InvalidateCell(edited_row_, edited_column_, true);
    edited_row_ = -1;
    edited_column_ = -1;
    EndUpdate();
}

void CZRGridControlCustom::OnEditEnded() {
    CZRView::SetFocus();
}

void CZRGridControlCustom::CancelEdit() {
    if (!GetEditor()) {
        return;
    }
    CZRSubstrateInplaceEdit::CancelEdit();
    InvalidateCell(edited_row_, edited_column_, true);
    edited_row_ = -1;
    edited_column_ = -1;
}
