/*
 * Turns grid places into rows and back, and rows into tasks. Both RowAt overloads stop an invalid
 * place before it reaches the grid, and the conversions between row index and shown position build
 * on them.
 */
#include "gantt/gantt_rows.h"

#include "ui/grid/grid_control.h"
#include "views/task_data.h"

namespace hmp::gantt {

CZRGridControlRow* RowAt(const CZRGridControlCustom& grid, QPRowIndex index) {
    return index.IsValid() ? grid.GetRow(index.value) : nullptr;
}

CZRGridControlRow* RowAt(const CZRGridControlCustom& grid, QPShownPosition position) {
    return position.IsValid() ? grid.GetShownRow(position.value) : nullptr;
}

QPShownPosition ShownPositionOf(const CZRGridControlCustom& grid, QPRowIndex index) {
    const CZRGridControlRow* row = RowAt(grid, index);
    if (!row) {
        return QPShownPosition();
    }
    const QPShownPosition position(row->GetShownPosition());
    // A row keeps its last position after it left the shown list; only a match counts.
    return RowAt(grid, position) == row ? position : QPShownPosition();
}

QPRowIndex RowIndexOf(const CZRGridControlCustom& grid, QPShownPosition position) {
    const CZRGridControlRow* row = RowAt(grid, position);
    return row ? QPRowIndex(row->GetRowIndex()) : QPRowIndex();
}

IQPTask* TaskOfRow(const CZRGridControlRow* row) {
    if (!row || (row->GetContainer() && row->GetContainer()->IsHeader())) {
        return nullptr;
    }
    // The static cast relies on user data being stored as CZRInplaceEditBaseData; only then can
    // the dynamic cast tell task data from other kinds, which give null.
    auto* data = static_cast<CZRInplaceEditBaseData*>(row->GetUserData());
    auto* task_data = dynamic_cast<CQPTaskData*>(data);
    return task_data ? task_data->GetTask() : nullptr;
}

}  // namespace hmp::gantt
