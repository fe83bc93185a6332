// The grid's side of the selection and the keyboard: which cells may take the focus, how
// ranges are repainted, focus moves from the arrow keys and Enter, and the selection kept
// across a rebuild of the rows.

#include <algorithm>

#include "ui/grid/grid_control.h"
#include "ui/grid/grid_kernel.h"

namespace {

// Bits of the flags word that comes with key events and moves: Shift extends the selection in
// MoveFocusTo, and Ctrl makes OnKeyDown and OnChar do nothing with the key.
constexpr uint32_t kShift = 1;
constexpr uint32_t kCtrl = 2;
constexpr int32_t kKeyEnter = 13;
constexpr int32_t kKeySpace = 32;
constexpr int32_t kKeyF2 = 113;

// The anchor of Shift extensions, one for every grid of the process.
std::pair<int32_t, int32_t> g_anchor{-1, -1};

// Letters and digits by their Unicode category (L* and Nd); below 256 that is this table,
// and every character from 256 on opens the editor.
bool OpensEditor(uint32_t c) {
    if (c >= 256) {
        return true;
    }
    // 0xD7 and 0xF7 sit among the accented letters but are the multiplication and division signs.
    // Space and the control characters fail every test, so they are left to OnKeyDown.
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
           c == 0xAA || c == 0xB5 || c == 0xBA || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

}  // namespace

// Returns the shared pair itself, so a caller's write moves the anchor; {-1, -1} stands for none.
std::pair<int32_t, int32_t>& CZRGridControlCustom::AnchorCell() {
    return g_anchor;
}

int32_t CZRGridControlCustom::GetFirstDataRow() const {
    return std::max(GetFixedRowCount(), 0);
}

// Takes shown positions, not row or column indexes.
bool CZRGridControlCustom::IsCellInGrid(int32_t row, int32_t column) const {
    return row >= 0 && row < static_cast<int32_t>(GetShownRows().size()) && column >= 0 &&
           column < GetShownColumnCount();
}

// Decides whether the focus may land on a cell. The fixed focus column is put in first, so the
// position it gives must pass the same checks, and column may come back changed even when the
// answer is false.
bool CZRGridControlCustom::ValidateFocus(int32_t old_row, int32_t old_column, int32_t& row,
                                         int32_t& column, bool no_redraw) {
    const CZRGridControlCustomProp* options = GetOptions();
    if (options && options->fixed_focus_column >= 0) {
        column = GetDisplayPosition(options->fixed_focus_column);
    }
    // With the header shown, the fixed rows cannot take the focus; without it, any shown row from
    // 0 on can.
    const int32_t first = IsHeaderRowShown() ? GetFirstDataRow() : 0;
    if (!IsCellInGrid(row, column) || row < first || !GetShownRow(row) || column < 0) {
        return false;
    }
    // An accepted cell is scrolled into view even with no_redraw, which holds back only the
    // highlight repaint below.
    EnsureCellVisible(row, column, true);
    if (!no_redraw && options) {
        // Both rows are repainted: the old one loses its highlight and the new one gains it.
        if (options->row_highlight && row != old_row) {
            InvalidateRow(old_row, true);
            InvalidateRow(row, true);
        }
        if (options->column_highlight && column != old_column) {
            InvalidateColumn(old_column, true);
            InvalidateColumn(column, true);
        }
    }
    return true;
}

void CZRGridControlCustom::RedrawRange(const CZRGridSelectionRange& range) {
    InvalidateRange(range, nullptr);
}

void CZRGridControlCustom::OnSelectionChanged() {
    Notify(hmp::grid::kNotifySelectionChanged);
}

void CZRGridControlCustom::OnRangeRedrawn() {
    Notify(hmp::grid::kNotifyRangeRedrawn);
}

// The corners may come in either order. On failure rect is left as it was.
bool CZRGridControlCustom::GetRangeRect(const CZRGridSelectionRange& range, CZRRect& rect,
                                        bool raw) const {
    int32_t first_column = range.first_column;
    int32_t last_column = range.last_column;
    // A range of whole rows ignores its stored columns: with 5 shown columns it spans 0 to 4.
    if (!range.cell_range) {
        first_column = 0;
        last_column = GetShownColumnCount() - 1;
    } else if (first_column > last_column) {
        std::swap(first_column, last_column);
    }
    const int32_t top_row = std::min(range.first_row, range.last_row);
    const int32_t bottom_row = std::max(range.first_row, range.last_row);
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    if (!GetCellOrigin(top_row, first_column, left, top, raw) ||
        !GetCellOrigin(bottom_row, last_column, right, bottom, raw)) {
        return false;
    }
    // The second origin is only the left top corner of the last cell, so its size is added: an
    // origin of 120 with a width of 40 gives a right edge of 160.
    right += GetColumnLayout()[static_cast<size_t>(last_column)].width;
    bottom += GetShownRows()[static_cast<size_t>(bottom_row)].height;
    rect = CZRRect(left, top, right, bottom);
    return true;
}

// The notification goes out even when the range has no rectangle and nothing was repainted; its
// result is the answer.
int32_t CZRGridControlCustom::InvalidateRange(const CZRGridSelectionRange& range,
                                              const CZRRect* clip) {
    CZRRect rect;
    if (GetRangeRect(range, rect, false)) {
        CZRRect bounds;
        // The clip does not cut the range down. It only supplies the edges to which a row or
        // column highlight stretches the rectangle.
        if (clip) {
            bounds = *clip;
        } else {
            bounds = GetVisibleViewRect();
            bounds.right = std::max(bounds.right, GetTotalWidth());
            bounds.bottom = std::max(bounds.bottom, GetTotalHeight());
        }
        const CZRGridControlCustomProp* options = GetOptions();
        if (options && options->row_highlight) {
            rect.left = bounds.left;
            rect.right = bounds.right;
        }
        if (options && options->column_highlight) {
            rect.top = bounds.top;
            rect.bottom = bounds.bottom;
        }
        InvalidateViewRect(rect.InflateBy(1, 1, 1, 1));
    }
    return Notify(hmp::grid::kNotifyRangeRedrawn);
}

// The repaint has to come before the base call, because it reads the ranges which that call is
// there to drop.
void CZRGridControlCustom::ClearSelection() {
    const CZRGridControlCustomProp* options = GetOptions();
    const bool rows = options && options->row_highlight;
    const bool columns = options && options->column_highlight;
    // With both highlights on, each range would stretch to the full bounds anyway, so a single
    // repaint replaces the loop.
    if (IsAllSelected() || (rows && columns)) {
        InvalidateAll();
    } else if (rows || columns) {
        CZRRect clip = GetVisibleViewRect();
        clip.left += GetFixedColumnsWidth();
        clip.top += GetFixedRowsHeight();
        clip.InflateBy(1, 1, 1, 1);
        for (const CZRGridSelectionRange& range : GetRanges()) {
            InvalidateRange(range, &clip);
        }
    } else {
        for (const CZRGridSelectionRange& range : GetRanges()) {
            InvalidateRange(range, nullptr);
        }
    }
    CZRGridControlSelectManager::ClearSelection();
}

void CZRGridControlCustom::SelectAll() {
    CZRGridControlSelectManager::SelectAll();
    // Passing false for clear keeps the selection that was just made.
    SetFocus(GetFirstDataRow(), GetFixedColumnCount(), false);
    NotifyKeyNavigation();
    InvalidateAll();
}

void CZRGridControlCustom::SetRowMode(bool row_mode) {
    // Must be read before the base call, after which the old mode can no longer be compared.
    const bool changes = row_mode != IsRowMode();
    CZRGridControlSelectManager::SetRowMode(row_mode);
    if (changes) {
        InvalidateAll();
    }
}

bool CZRGridControlCustom::SetFocus(int32_t row, int32_t column, bool clear) {
    return SetFocusCell(row, column, clear, true);
}

// With positions false, row and column are indexes and are translated to shown positions first; a
// row that does not exist becomes -1. Listeners hear only of a focus that was accepted.
bool CZRGridControlCustom::SetFocusCell(int32_t row, int32_t column, bool clear, bool positions) {
    if (!positions) {
        const CZRGridControlRow* by_index = GetRow(row);
        row = by_index ? by_index->GetShownPosition() : -1;
        column = GetDisplayPosition(column);
    }
    // The base class must be named here: the grid's own SetFocus calls this method, so an
    // unqualified call would never end.
    if (!CZRGridControlSelectManager::SetFocus(row, column, clear)) {
        return false;
    }
    Notify(hmp::grid::kNotifyFocusSet);
    return true;
}

void CZRGridControlCustom::NotifyKeyNavigation() {
    Notify(hmp::grid::kNotifyKeyNavigation);
}

void CZRGridControlCustom::NotifyMouseReleased() {
    Notify(hmp::grid::kNotifyMouseReleased);
}

// A target out of range is refused before the anchor or the selection is touched.
bool CZRGridControlCustom::MoveFocusTo(int32_t row, int32_t column, uint32_t flags) {
    if (column < 0 || column >= GetShownColumnCount() || row < 0 ||
        row >= static_cast<int32_t>(GetAllRows().size())) {
        return false;
    }
    const bool shift = (flags & kShift) != 0;
    std::pair<int32_t, int32_t>& anchor = AnchorCell();
    // The first Shift move takes the focus cell as anchor and later ones keep it. From (2,1),
    // Shift and Down selects (2,1) to (3,1), and once more (2,1) to (4,1). A move without Shift
    // drops the anchor. This must run before SetFocusCell, which moves the focus.
    const bool anchor_inside = IsCellInGrid(anchor.first, anchor.second);
    if (!anchor_inside && shift) {
        anchor = GetFocusCell();
    } else if (anchor_inside && !shift) {
        anchor = {-1, -1};
    }
    ClearSelection();
    if (shift && anchor.first >= 0 && anchor.second >= 0) {
        CZRGridSelectionRange range{anchor.first, anchor.second, row, column, true};
        ReplaceLastRange(range);
    }
    // With Shift the focus must not clear, or the range set just above would be lost.
    const bool moved = SetFocusCell(row, column, !shift, true);
    InvalidateAll();
    return moved;
}

void CZRGridControlCustom::MoveByKey(int32_t row, int32_t column, uint32_t flags) {
    // The arrow handlers pass -1 for "no further this way": nothing moves and no notification is
    // sent.
    if (row < 0 || column < 0) {
        return;
    }
    MoveFocusTo(row, column, flags);
    NotifyKeyNavigation();
}

void CZRGridControlCustom::OnMoveLeft(uint32_t flags) {
    const auto focus = GetFocusCell();
    if (focus.first >= 0) {
        // With one fixed column, the focus goes from 2 to 1 and then stops, as the fixed columns
        // are not entered.
        MoveByKey(focus.first, focus.second <= GetFixedColumnCount() ? -1 : focus.second - 1,
                  flags);
    } else {
        MoveByKey(GetFirstDataRow(), GetShownColumnCount() - 1, flags);
    }
}

void CZRGridControlCustom::OnMoveRight(uint32_t flags) {
    const auto focus = GetFocusCell();
    if (focus.first >= 0) {
        MoveByKey(focus.first, focus.second < GetShownColumnCount() - 1 ? focus.second + 1 : -1,
                  flags);
    } else {
        MoveByKey(GetFirstDataRow(), GetFixedColumnCount(), flags);
    }
}

void CZRGridControlCustom::OnMoveUp(uint32_t flags) {
    const auto focus = GetFocusCell();
    if (focus.first >= 0) {
        // At the top the row is clamped instead of refused, so the move still runs: without Shift
        // it reduces a selection to the focus cell.
        MoveByKey(std::max(focus.first - 1, GetFirstDataRow()), focus.second, flags);
    } else {
        // No focus: one past the last row, which the move refuses.
        MoveFocusTo(static_cast<int32_t>(GetAllRows().size()), GetFixedColumnCount(), flags);
        NotifyKeyNavigation();
    }
}

void CZRGridControlCustom::OnMoveDown(uint32_t flags) {
    const auto focus = GetFocusCell();
    if (focus.first >= 0) {
        const int32_t last = GetRowCount() - 1;
        MoveByKey(focus.first > 0 && focus.first < last ? focus.first + 1 : -1, focus.second,
                  flags);
    } else {
        MoveByKey(GetFirstDataRow(), GetFixedColumnCount(), flags);
    }
}

int32_t CZRGridControlCustom::OnKeyDown(int32_t key, uint32_t flags) {
    // This key's character came first; when it acted, the key-down is done.
    if (suppress_key_) {
        suppress_key_ = false;
        return 0;
    }
    if ((flags & kCtrl) != 0) {
        return 0;
    }
    const auto focus = GetFocusCell();
    if (IsCellValid(focus.first, focus.second)) {
        // Enter gets past this block only when enter_moves_down_ is set. Space and F2 open the
        // editor with character 0, so no typed character is handed over.
        if (!enter_moves_down_ || key != kKeyEnter) {
            if (key == kKeySpace || key == kKeyF2) {
                BeginEdit(focus.first, focus.second, 0, -1, -1);
            }
            return 0;
        }
        // With 10 rows, Enter moves from 8 to 9; on 9 there is no next row and the data hub gets
        // the append request instead.
        if (focus.first < GetRowCount() - 1) {
            SetFocusCell(focus.first + 1, focus.second, true, true);
        } else if (CZRGridExtendedDataHub* hub = GetExtendedDataHub()) {
            hub->OnAppendRequest(0);
        }
    } else {
        // Without a valid focus cell, Enter goes to the hub whatever enter_moves_down_ says.
        if (key != kKeyEnter) {
            return 0;
        }
        if (CZRGridExtendedDataHub* hub = GetExtendedDataHub()) {
            hub->OnAppendRequest(0);
        }
    }
    NotifyKeyNavigation();
    return 0;
}

int32_t CZRGridControlCustom::OnChar(int32_t character, uint32_t flags) {
    if (suppress_key_) {
        // The flag works once: whichever of OnKeyDown and OnChar runs next clears it and does
        // nothing else.
        suppress_key_ = false;
        return 0;
    }
    if ((flags & kCtrl) != 0) {
        return 0;
    }
    const auto focus = GetFocusCell();
    // The sign is tested before the cast, since a negative value would become a huge unsigned one
    // that OpensEditor accepts.
    if (IsCellValid(focus.first, focus.second) && character > 0 &&
        OpensEditor(static_cast<uint32_t>(character))) {
        // The key-down of this key follows and must not act again.
        suppress_key_ = true;
        BeginEdit(focus.first, focus.second, static_cast<uint32_t>(character), -1, -1);
    }
    return 0;
}

// Rows are kept by object id because their shown positions may differ after the rebuild. The focus
// column is kept as a plain shown position.
void CZRGridControlCustom::SaveSelection() {
    kept_rows_.clear();
    std::vector<int32_t> rows;
    if (GetSelectedRows(rows)) {
        for (int32_t position : rows) {
            if (const CZRGridControlRow* row = GetShownRow(position)) {
                kept_rows_.push_back(row->GetObjectID());
            }
        }
    }
    const auto focus = GetFocusCell();
    const CZRGridControlRow* focus_row = GetShownRow(focus.first);
    kept_focus_row_ = focus_row ? focus_row->GetObjectID() : -1;
    kept_focus_column_ = focus.second;
}

int32_t CZRGridControlCustom::ShownPositionOfObject(int32_t object_id) const {
    CZRObjectManagerT<GridClassID>* objects = GetObjectManager();
    auto* row = objects
                    ? dynamic_cast<CZRGridControlRow*>(objects->FindObjectById(object_id, false))
                    : nullptr;
    // Removed rows stay in existence, marked deleted, so finding the object is not enough.
    if (!row || !row->IsAlive()) {
        return -1;
    }
    const int32_t position = row->GetShownPosition();
    // The position a row remembers counts only if that very row is shown there now.
    return GetShownRow(position) == row ? position : -1;
}

// Works once per SaveSelection, as the kept rows and focus row are dropped. Rows no longer shown
// are skipped. The answer concerns the focus alone: false can come back although rows were
// selected again.
bool CZRGridControlCustom::RestoreSelection() {
    for (int32_t id : kept_rows_) {
        const int32_t position = ShownPositionOfObject(id);
        if (position >= 0) {
            SelectRow(position);
        }
    }
    kept_rows_.clear();
    const int32_t position = kept_focus_row_ >= 0 ? ShownPositionOfObject(kept_focus_row_) : -1;
    kept_focus_row_ = -1;
    if (position < 0) {
        return false;
    }
    // Not clearing here preserves the rows selected above.
    return SetFocus(position, kept_focus_column_, false);
}

// Stores a column index, which ValidateFocus turns into a display position; a negative value
// leaves the focus column free. The first function tells Modify that the value is already set, the
// second writes it.
void CZRGridControlCustom::SetFixedFocusColumn(int32_t column_index) {
    Modify<CZRGridControlCustomProp>(
        [column_index](const auto& p) { return p.fixed_focus_column == column_index; },
        [column_index](auto& p) { p.fixed_focus_column = column_index; });
}
