#pragma once
// The kernel's task manager: creates and deletes tasks in the outline and carries the task
// setters that post the task events.
#include <cstdint>
#include <memory>
#include <string>

#include "model/object_refs.h"

#include "model/tasks/task.h"
#include "model/tasks/task_manager_interface.h"
#include "model/tasks/task_manager_prop.h"

class CQPTaskManager : public IQPTaskManager, public CZRKernelManager<ql_ClassID> {
public:
    explicit CQPTaskManager(CZRContextT<ql_ClassID>* context);
    static CZRObjectT<ql_ClassID>* Create(CZRContextT<ql_ClassID>* context);

    ql_ClassID GetClassID() const override { return kQPClassTaskManager; }
    bool IsKindOfClass(ql_ClassID id) const override { return id == kQPClassTaskManager; }
    bool IsDeleted() const override { return CZRKernelManager::IsDeleted(); }
    int32_t GetObjectID() const override { return CZRKernelManager::GetObjectID(); }
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQPTaskManagerProp>();
    }
    void Serialize(CZRArch& archive) override {}
    void GetClassCreators(CreatorMap& creators) override;

    // IQPTaskManager
    IteratorT<IQPTask*> CreateTaskIterator(bool tasksOnly) override;
    IteratorT<IQPTask*> CreateReverseTaskIterator(bool tasksOnly) override;

    // A new task standing for the item.
    CQPTask* CreateTask(CQPTreeItem* treeItem);
    CQPTask* AddChildTask(CQPTask* parent, int32_t index);
    // The task, every task below it and its outline items.
    void DeleteTask(CQPTask* task);
    void DeleteChildTask(CQPTask* parent, int32_t index);
    int32_t GetTaskCount() const;

    void SetTaskName(CQPTask* task, const std::u16string& name);
    void SetTaskStartDate(CQPTask* task, double date);

private:
    void Begin();
    void End();
    void RemoveFromList(CQPTask* task);
};

// The kernel's task manager as its class, or null.
CQPTaskManager* GetTaskManagerObject(CZRObjectManagerT<ql_ClassID>* object_manager);
