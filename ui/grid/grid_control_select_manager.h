#pragma once
// The grid's selection: cell or row ranges in the order they were added, an all-selected
// state and one focus cell. The grid view fills in the hooks: the grid's extent, whether a
// focus may go to a cell, repainting a range, and the announcements.
//
// A change is announced at once unless the manager is locked; then it waits for
// FlushNotification, so the several changes one mouse press makes are announced once.

#include <cstdint>
#include <utility>
#include <vector>

// Shown rows and display columns; a row range covers every column of its rows.
struct CZRGridSelectionRange {
    int32_t first_row = -1;
    int32_t first_column = -1;
    int32_t last_row = -1;
    int32_t last_column = -1;
    bool cell_range = true;

    // First row <= last row; for a cell range first column <= last column as well.
    void Normalize();
    bool Contains(int32_t row, int32_t column) const;
    bool SameAs(const CZRGridSelectionRange& other) const;
};

class CZRGridControlSelectManager {
public:
    virtual ~CZRGridControlSelectManager() = default;

    virtual int32_t GetFirstDataRow() const = 0;
    virtual bool IsCellInGrid(int32_t row, int32_t column) const = 0;
    // May change the requested cell; false refuses the focus.
    virtual bool ValidateFocus(int32_t old_row, int32_t old_column, int32_t& row, int32_t& column,
                               bool no_redraw) {
        return true;
    }
    virtual void RedrawRange(const CZRGridSelectionRange& range) {}
    // The previous last range, or an empty one when nothing changed.
    virtual CZRGridSelectionRange ReplaceLastRange(CZRGridSelectionRange& range);

    // The focus cell when it lies in the grid, else (-1, -1).
    std::pair<int32_t, int32_t> GetFocusCell() const;
    int32_t GetFocusRow() const { return GetFocusCell().first; }
    virtual bool SetFocus(int32_t row, int32_t column, bool clear);
    bool SetSingleFocus(int32_t row, int32_t column) { return SetFocus(row, column, true); }
    virtual void SelectAll();
    virtual void ClearSelection();
    int32_t SelectCell(int32_t row, int32_t column);
    int32_t SelectRow(int32_t row);
    int32_t AddRange(CZRGridSelectionRange& range);
    // Ascending shown rows below the fixed rows; with all selected, every data row.
    virtual bool GetSelectedRows(std::vector<int32_t>& rows) const;
    // Ascending display columns; with all selected true with an empty list.
    bool GetSelectedColumns(std::vector<int32_t>& columns) const;
    virtual void SetRowMode(bool row_mode);
    bool IsRowMode() const { return row_mode_; }
    virtual void OnSelectionChanged() {}
    virtual void OnRangeRedrawn() {}

    virtual bool IsCellSelected(int32_t row, int32_t column) const;
    bool IsRowSelected(int32_t row) const;
    bool IsAllSelected() const { return all_selected_; }
    const std::vector<CZRGridSelectionRange>& GetRanges() const { return ranges_; }

    void Lock() { locked_ = true; }
    void Unlock() { locked_ = false; }
    bool IsLocked() const { return locked_; }
    // Announces a change that waited for the lock.
    void FlushNotification();

protected:
    // Marks a change and announces it unless locked.
    void MarkChanged();
    // The shown row count the grid reports for SelectAll's rows.
    virtual int32_t GetShownRowTotal() const = 0;

private:
    std::vector<CZRGridSelectionRange> ranges_;
    int32_t focus_row_ = -1;
    int32_t focus_column_ = -1;
    bool changed_ = false;
    bool locked_ = false;
    bool all_selected_ = false;
    bool row_mode_ = false;
};
