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
#include <memory>

#include "framework/kernel/event_manager.h"
#include "framework/kernel/kernel.h"
#include "framework/kernel/kernel_event_base.h"
#include "framework/kernel/state_undo_object.h"
#include "framework/persistence/serialization_manager.h"
#include "views/task_data.h"

class CQPEventTaskAdd;
class CQPEventTaskDel;

// Task -> its row data. Equal when both maps hold the same entries.
class CQPTaskDataManagerProp : public CZRStateUndoObjectData {
public:
    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;

    std::map<IQPTask*, CQPTaskData*> rows;
};

class CQPTaskDataManager : public CZRStateUndoObject,
                           public CZREventListenerT<CZREventEnum>,
                           public IZRSerializationItem {
public:
    static constexpr int32_t kID = 240;
    static constexpr int32_t kCreated = 0x10;
    static constexpr int32_t kDeleted = 0x20;

    // Registers with the kernel's undo owner (an undo group must be open) and listens to the
    // kernel's chained event manager.
    explicit CQPTaskDataManager(CZRKernel<ql_ClassID>* kernel);
    ~CQPTaskDataManager() override;

    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQPTaskDataManagerProp>();
    }

    CQPTaskData* FindTaskData(IQPTask* task) const;
    // Creates the task's row data unless it has one.
    void AddTaskData(IQPTask* task);
    // Marks the task's row data deleted and forgets it; true when it had one.
    bool RemoveTaskData(IQPTask* task);
    // Gives row data to every live task that has none (documents older than version 10 carry
    // no section 240).
    void AddMissingTaskData();
    size_t GetTaskDataCount() const;

    // Kernel events.
    int32_t OnBatchBegin(const Batch& batch) override;
    int32_t OnEvent(const Event& event) override;
    int32_t OnBatchEnd(const Batch& batch) override;

    // Section 240: an int32 count, then the int32 object id of each task, in id order. Reading
    // replaces every row data; an id that names no live task is skipped; a bad count fails the
    // archive.
    void Serialize(CZRArch& archive) override;
    // Before a load: the objects the rows point at are about to be replaced, so every row
    // data goes (a file without this section leaves none behind).
    void BeforeSerialize(CZRArch& archive) override;
    int32_t GetID() const override { return kID; }

    const std::map<IQPTask*, int32_t>& GetPendingChanges() const { return m_pending; }

private:
    int32_t OnTaskCreated(const CQPEventTaskAdd& event);
    int32_t OnTaskDeleted(const CQPEventTaskDel& event);
    const CQPTaskDataManagerProp* Rows() const;
    void RemoveAll();

    CZRKernel<ql_ClassID>* m_kernel;  // not owned
    std::map<IQPTask*, int32_t> m_pending;
    CZREventHandlerTableT<CZREventEnum, CQPTaskDataManager> m_events;
};
