#pragma once
// Keeps exactly one row data per task of the document (section 240).
//
// Protocol: kernel events arrive in batches; during a batch the manager only collects flags per
// task (0x10 created, 0x20 deleted), and at the batch end it removes the row data of deleted
// tasks (deletion wins when both are set) and adds row data for created ones. The map lives in
// the undo record, so undo and redo bring row data back with their tasks; a removed row data is
// only marked deleted and stays owned by the undo manager, which frees it once no step can
// bring it back.

#include <cstdint>
#include <map>

#include "framework/kernel/kernel.h"
#include "views/row_data_manager.h"
#include "views/task_data.h"

class CQPEventTaskAdd;
class CQPEventTaskDel;

// Task -> its row data. Equal when both maps hold the same entries.
class CQPTaskDataManagerProp
    : public hmp::views::RowDataRecord<CQPTaskDataManagerProp, IQPTask, CQPTaskData> {};

class CQPTaskDataManager
    : public hmp::views::RowDataManager<CQPTaskDataManager, IQPTask, CQPTaskData,
                                        CQPTaskDataManagerProp, CQPEventTaskAdd, CQPEventTaskDel> {
public:
    static constexpr int32_t kID = 240;
    static constexpr int32_t kCreated = 0x10;
    static constexpr int32_t kDeleted = 0x20;

    // Registers with the kernel's undo owner (an undo group must be open) and listens to the
    // kernel's chained event manager.
    explicit CQPTaskDataManager(CZRKernel<ql_ClassID>* kernel);
    ~CQPTaskDataManager() override;

    CQPTaskData* FindTaskData(IQPTask* task) const { return FindRow(task); }
    // Creates the task's row data unless it has one.
    void AddTaskData(IQPTask* task);
    // Marks the task's row data deleted and forgets it; true when it had one.
    bool RemoveTaskData(IQPTask* task) { return RemoveRow(task); }
    // Gives row data to every live task that has none (documents older than version 10 carry
    // no section 240).
    void AddMissingTaskData();
    size_t GetTaskDataCount() const { return RowCount(); }

    // Section 240: an int32 count, then the int32 object id of each task, in id order. Reading
    // replaces every row data; an id that names no live task is skipped; a bad count fails the
    // archive.
    void Serialize(CZRArch& archive) override;
    int32_t GetID() const override { return kID; }

    using RowDataManager::GetPendingChanges;

private:
    friend RowDataManager;
    void AddRowFor(IQPTask* task) { AddTaskData(task); }
};

extern template class hmp::views::RowDataManager<CQPTaskDataManager, IQPTask, CQPTaskData,
                                                 CQPTaskDataManagerProp, CQPEventTaskAdd,
                                                 CQPEventTaskDel>;
