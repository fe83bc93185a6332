#pragma once
// Two ways of naming a task row of the Gantt grid, kept apart by type.
//
// A row index is the row's place in the grid's list of all rows: the column-header row is 0 and
// a task row's index is its outline item's line number. A shown position is the row's place
// among the rows the grid shows now (rows under a collapsed phase have none); focus and
// selection speak in shown positions. The two agree only while nothing is collapsed, filtered
// or sorted, which is exactly when mixing them up goes unnoticed.

#include <compare>
#include <cstdint>

class CZRGridControlCustom;
class CZRGridControlRow;
class IQPTask;

struct QPRowIndex {
    int32_t value = -1;

    constexpr QPRowIndex() = default;
    constexpr explicit QPRowIndex(int32_t v) : value(v) {}
    constexpr bool IsValid() const { return value >= 0; }
    auto operator<=>(const QPRowIndex&) const = default;
};

struct QPShownPosition {
    int32_t value = -1;

    constexpr QPShownPosition() = default;
    constexpr explicit QPShownPosition(int32_t v) : value(v) {}
    constexpr bool IsValid() const { return value >= 0; }
    auto operator<=>(const QPShownPosition&) const = default;
};

namespace hmp::gantt {

// Null outside the grid's lists.
CZRGridControlRow* RowAt(const CZRGridControlCustom& grid, QPRowIndex index);
CZRGridControlRow* RowAt(const CZRGridControlCustom& grid, QPShownPosition position);
// Invalid when the row is not shown (collapsed away, filtered) or does not exist.
QPShownPosition ShownPositionOf(const CZRGridControlCustom& grid, QPRowIndex index);
// Invalid outside the shown list.
QPRowIndex RowIndexOf(const CZRGridControlCustom& grid, QPShownPosition position);
// The task of a task row: its user data is the task's row data. Null for the header row, for a
// row without user data and for a null row.
IQPTask* TaskOfRow(const CZRGridControlRow* row);

}  // namespace hmp::gantt
