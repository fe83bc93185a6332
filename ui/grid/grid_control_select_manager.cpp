/*
 * Keeps a grid's selection as a list of ranges, an all-selected flag and a focus cell, and reports
 * changes through virtual hooks. SelectCell, SelectRow and SetFocus go through AddRange, which
 * orders the range's ends, widens it to whole rows in row mode, stores it and asks for a repaint.
 * AddRange and ClearSelection end in MarkChanged, which announces at once or, while locked_ is
 * set, leaves changed_ for FlushNotification. The row, column and cell queries test all_selected_
 * first, because SelectAll empties ranges_ and sets only that flag.
 */
#include "ui/grid/grid_control_select_manager.h"

#include <algorithm>
#include <set>

void CZRGridSelectionRange::Normalize() {
    if (first_row > last_row) {
        std::swap(first_row, last_row);
    }
    if (cell_range && first_column > last_column) {
        std::swap(first_column, last_column);
    }
}

bool CZRGridSelectionRange::Contains(int32_t row, int32_t column) const {
    if (row < first_row || row > last_row) {
        return false;
    }
    return !cell_range || (column >= first_column && column <= last_column);
}

// Columns count for cell ranges only: two row ranges over rows 3 to 5 are the same whatever
// columns they carry.
bool CZRGridSelectionRange::SameAs(const CZRGridSelectionRange& other) const {
    if (first_row != other.first_row || last_row != other.last_row ||
        cell_range != other.cell_range) {
        return false;
    }
    return !cell_range || (first_column == other.first_column && last_column == other.last_column);
}

void CZRGridControlSelectManager::MarkChanged() {
    changed_ = true;
    if (!locked_) {
        // Reset before the hook runs, so a FlushNotification made from inside OnSelectionChanged
        // finds nothing pending and does not announce twice.
        changed_ = false;
        OnSelectionChanged();
    }
}

void CZRGridControlSelectManager::FlushNotification() {
    if (changed_) {
        changed_ = false;
        OnSelectionChanged();
    }
}

std::pair<int32_t, int32_t> CZRGridControlSelectManager::GetFocusCell() const {
    if (IsCellInGrid(focus_row_, focus_column_)) {
        return {focus_row_, focus_column_};
    }
    return {-1, -1};
}

int32_t CZRGridControlSelectManager::AddRange(CZRGridSelectionRange& range) {
    range.Normalize();
    if (row_mode_) {
        range.cell_range = false;
    }
    ranges_.push_back(range);
    RedrawRange(range);
    MarkChanged();
    return static_cast<int32_t>(ranges_.size()) - 1;
}

CZRGridSelectionRange CZRGridControlSelectManager::ReplaceLastRange(CZRGridSelectionRange& range) {
    const CZRGridSelectionRange previous =
        ranges_.empty() ? CZRGridSelectionRange{} : ranges_.back();
    // The caller's range takes its stored form before the comparison, so one given as rows 7 to 4
    // equals a stored 4 to 7 and causes neither repaint nor announcement.
    range.Normalize();
    if (row_mode_) {
        range.cell_range = false;
    }
    if (!ranges_.empty() && previous.SameAs(range)) {
        return CZRGridSelectionRange{};
    }
    if (ranges_.empty()) {
        AddRange(range);
        return previous;
    }
    RedrawRange(previous);
    RedrawRange(range);
    ranges_.back() = range;
    MarkChanged();
    return previous;
}

int32_t CZRGridControlSelectManager::SelectCell(int32_t row, int32_t column) {
    if (!IsCellInGrid(row, column)) {
        return -1;
    }
    CZRGridSelectionRange range{row, column, row, column, true};
    return AddRange(range);
}

int32_t CZRGridControlSelectManager::SelectRow(int32_t row) {
    if (!IsCellInGrid(row, 0)) {
        return -1;
    }
    CZRGridSelectionRange range{row, 0, row, 0, false};
    return AddRange(range);
}

void CZRGridControlSelectManager::ClearSelection() {
    focus_row_ = -1;
    focus_column_ = -1;
    ranges_.clear();
    all_selected_ = false;
    MarkChanged();
}

void CZRGridControlSelectManager::SelectAll() {
    // The lock holds back the announcement ClearSelection would make, so the selection is never
    // reported as empty on the way. The flag is set after the clearing, which resets it, and the
    // old lock state returns before MarkChanged so that a caller's own lock still defers the news.
    const bool was_locked = locked_;
    locked_ = true;
    ClearSelection();
    all_selected_ = true;
    locked_ = was_locked;
    MarkChanged();
}

bool CZRGridControlSelectManager::SetFocus(int32_t row, int32_t column, bool clear) {
    const auto current = GetFocusCell();
    if (!ValidateFocus(current.first, current.second, row, column, clear)) {
        // ValidateFocus may have rewritten row and column. A refused request for no cell at all
        // still drops the selection if there was a focus.
        if (row < 0 && column < 0 && current.first >= 0 && current.second >= 0) {
            ClearSelection();
        }
        return false;
    }
    if (clear) {
        ClearSelection();
    }
    // The focus is stored after ClearSelection, which resets it, and only if SelectCell accepted
    // the cell; otherwise there is no focus.
    const bool selected = SelectCell(row, column) >= 0;
    focus_row_ = selected ? row : -1;
    focus_column_ = selected ? column : -1;
    MarkChanged();
    return selected;
}

bool CZRGridControlSelectManager::GetSelectedRows(std::vector<int32_t>& rows) const {
    rows.clear();
    if (all_selected_) {
        for (int32_t row = GetFirstDataRow(); row < GetShownRowTotal(); ++row) {
            rows.push_back(row);
        }
        return true;
    }
    // The set sorts the rows and merges overlaps: ranges 5 to 7 and 6 to 8 give 5, 6, 7, 8.
    std::set<int32_t> found;
    for (const CZRGridSelectionRange& range : ranges_) {
        for (int32_t row = range.first_row; row <= range.last_row; ++row) {
            found.insert(row);
        }
    }
    for (int32_t row : found) {
        if (row >= GetFirstDataRow() && IsCellInGrid(row, 0)) {
            rows.push_back(row);
        }
    }
    return !rows.empty();
}

bool CZRGridControlSelectManager::GetSelectedColumns(std::vector<int32_t>& columns) const {
    columns.clear();
    if (all_selected_) {
        return true;
    }
    std::set<int32_t> found;
    for (const CZRGridSelectionRange& range : ranges_) {
        for (int32_t column = range.first_column; column <= range.last_column; ++column) {
            found.insert(column);
        }
    }
    columns.assign(found.begin(), found.end());
    return !columns.empty();
}

void CZRGridControlSelectManager::SetRowMode(bool row_mode) {
    if (row_mode == row_mode_) {
        return;
    }
    row_mode_ = row_mode;
    for (CZRGridSelectionRange& range : ranges_) {
        range.cell_range = !row_mode;
        // A row range may hold its columns in reverse order, so they are put in order once it
        // becomes a cell range.
        range.Normalize();
    }
}

bool CZRGridControlSelectManager::IsCellSelected(int32_t row, int32_t column) const {
    if (all_selected_) {
        return true;
    }
    return std::any_of(
        ranges_.begin(), ranges_.end(),
        [row, column](const CZRGridSelectionRange& r) { return r.Contains(row, column); });
}

bool CZRGridControlSelectManager::IsRowSelected(int32_t row) const {
    if (all_selected_) {
        return true;
    }
    if (!IsCellInGrid(row, 0)) {
        return false;
    }
    // A cell range counts too: one selected cell is enough to make its row selected.
    return std::any_of(ranges_.begin(), ranges_.end(), [row](const CZRGridSelectionRange& r) {
        return row >= r.first_row && row <= r.last_row;
    });
}
