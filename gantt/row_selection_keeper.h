#pragma once
// Keeps the Gantt grid's selection across a change that rebuilds the rows.
//
// Rows are not stable across an outline change (a move or indent renumbers them), tasks are: the
// keeper notes the task of every selected row and of the focused row when it is made, and when
// it goes out of scope selects the rows those tasks have then and puts the focus back on the
// focused task's row in the same column. A task that lost its row (deleted, collapsed away) is
// skipped. Make it before the kernel transaction, so it restores after the batch end rebuilt
// the rows.

#include <cstdint>
#include <functional>
#include <vector>

class CZRGridControlCustom;
class CZRGridControlRow;
class IQPTask;

class QPRowSelectionKeeper {
public:
    // Finds the row a task has now, or null.
    using RowFinder = std::function<CZRGridControlRow*(IQPTask*)>;

    QPRowSelectionKeeper(CZRGridControlCustom* grid, RowFinder find_row);
    ~QPRowSelectionKeeper();
    QPRowSelectionKeeper(const QPRowSelectionKeeper&) = delete;
    QPRowSelectionKeeper& operator=(const QPRowSelectionKeeper&) = delete;

    const std::vector<IQPTask*>& GetTasks() const { return tasks_; }
    IQPTask* GetFocusedTask() const { return focused_task_; }
    int32_t GetFocusedColumn() const { return focused_column_; }

private:
    CZRGridControlCustom* grid_;  // not owned
    RowFinder find_row_;
    std::vector<IQPTask*> tasks_;
    IQPTask* focused_task_ = nullptr;
    int32_t focused_column_ = -1;
};
