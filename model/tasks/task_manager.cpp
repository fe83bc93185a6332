#include "model/tasks/task_manager.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "model/outline/event_manager.h"
#include "model/outline/project.h"
#include "model/outline/tree_item_manager.h"

CQPTaskManager::CQPTaskManager(CZRContextT<ql_ClassID>* context)
    : CZRKernelManager<ql_ClassID>(context) {}

CZRObjectT<ql_ClassID>* CQPTaskManager::Create(CZRContextT<ql_ClassID>* context) {
    return new CQPTaskManager(context);
}

void CQPTaskManager::GetClassCreators(CreatorMap& creators) {
    creators[kQPClassTask] = &CQPTask::Create;
}

IteratorT<IQPTask*> CQPTaskManager::CreateTaskIterator(bool) {
    return IteratorT<IQPTask*>();
}

IteratorT<IQPTask*> CQPTaskManager::CreateReverseTaskIterator(bool) {
    return IteratorT<IQPTask*>();
}

void CQPTaskManager::Begin() {
    if (IZRKernel<ql_ClassID>* kernel = GetKernel()) {
        kernel->BeginTransaction();
    }
}

void CQPTaskManager::End() {
    if (IZRKernel<ql_ClassID>* kernel = GetKernel()) {
        kernel->EndTransaction();
    }
}

int32_t CQPTaskManager::GetTaskCount() const {
    const auto* prop = const_cast<CQPTaskManager*>(this)->GetCurrentStateAs<CQPTaskManagerProp>();
    return prop ? static_cast<int32_t>(prop->tasks.size()) : 0;
}

CQPTask* CQPTaskManager::CreateTask(CQPTreeItem* treeItem) {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    auto* task = objects ? dynamic_cast<CQPTask*>(objects->CreateObject(kQPClassTask)) : nullptr;
    if (task == nullptr) {
        return nullptr;
    }
    if (auto* prop = GetCurrentStateAs<CQPTaskManagerProp>()) {
        CZRObjectPtrT<CQPTask, ql_ClassID> ref;
        ref = task;
        prop->tasks.push_back(ref);
    }
    if (CQPEventManager* events = GetEventManager(objects)) {
        events->PostEventTaskAdd(task);
    }
    task->SetTreeItem(treeItem);
    return task;
}

CQPTask* CQPTaskManager::AddChildTask(CQPTask* parent, int32_t index) {
    CQPTreeItem* parentItem = parent ? parent->GetTreeItem() : nullptr;
    if (parentItem == nullptr) {
        return nullptr;
    }
    if (index < 0 || index > parentItem->GetChildCount()) {
        index = parentItem->GetChildCount();
    }
    Begin();
    CQPTreeItem* item = parentItem->InsertChild(index);
    CQPTask* task = item ? CreateTask(item) : nullptr;
    if (task != nullptr) {
        if (item->GetLevel() != 0) {
            task->SetStartDate(parent->GetDesignStartDate());
        } else if (CQPProject* project = item->GetProject()) {
            task->SetStartDate(project->GetStartDate());
        }
    }
    End();
    return task;
}

void CQPTaskManager::RemoveFromList(CQPTask* task) {
    auto* prop = GetCurrentStateAs<CQPTaskManagerProp>();
    if (prop == nullptr) {
        return;
    }
    const int32_t id = task->GetObjectID();
    auto it = std::find_if(prop->tasks.begin(), prop->tasks.end(),
                           [id](const auto& ref) { return ref.GetObjectID() == id; });
    if (it != prop->tasks.end()) {
        prop->tasks.erase(it);
    }
}

void CQPTaskManager::DeleteTask(CQPTask* task) {
    if (task == nullptr || task->IsDeleted()) {
        return;
    }
    CQPTreeItem* item = task->GetTreeItem();
    CQPTreeItemManager* outline = item ? item->GetManager() : nullptr;
    CQPEventManager* events = GetEventManager(GetObjectManager());
    // Subprojects shown below stay whole: their items are not walked.
    std::set<CQPTreeItemObject*> below;
    if (outline != nullptr) {
        for (auto it = outline->CreateItemIterator(item, false); !it.IsDone(); it.Next()) {
            if (CQPTreeItemObject* object = it.GetCurrent()->GetObjectRef()) {
                below.insert(object);
            }
        }
    }
    for (CQPTreeItemObject* object : below) {
        CQPTask* child = object->GetTask();
        if (child == nullptr || child == task || child->IsDeleted()) {
            continue;
        }
        RemoveFromList(child);
        child->MarkDeleted();
        if (events != nullptr) {
            events->PostEventTaskDel(child);
        }
    }
    task->MarkDeleted();
    RemoveFromList(task);
    if (events != nullptr) {
        events->PostEventTaskDel(task);
    }
    if (outline != nullptr) {
        outline->DeleteEverywhere(item);
    }
}

void CQPTaskManager::DeleteChildTask(CQPTask* parent, int32_t index) {
    if (parent == nullptr || index < 0 || index >= parent->GetChildCount()) {
        return;
    }
    Begin();
    auto* child = dynamic_cast<CQPTask*>(parent->GetChildTask(index));
    CQPTreeItem* childItem = child ? child->GetTreeItem() : nullptr;
    if (childItem != nullptr && childItem->IsRoot()) {
        // A subproject shown here: only its item goes.
        if (CQPTreeItem* parentItem = parent->GetTreeItem()) {
            parentItem->DeleteChildAt(index);
        }
    } else {
        DeleteTask(child);
    }
    End();
}

void CQPTaskManager::SetTaskName(CQPTask* task, const std::u16string& name) {
    CQPTaskProp* prop = task ? task->GetCurrentState() : nullptr;
    if (prop == nullptr || prop->name == name) {
        return;
    }
    Begin();
    prop->name = name;
    if (CQPEventManager* events = GetEventManager(GetObjectManager())) {
        events->PostEventTaskUpdateName(task);
        if (task->StandsForProject()) {
            events->PostEventProjectUpdateName(task->GetProject());
        }
    }
    End();
}

void CQPTaskManager::SetTaskStartDate(CQPTask* task, double date) {
    CQPTaskProp* prop = task ? task->GetCurrentState() : nullptr;
    if (prop == nullptr || std::fabs(prop->start - date) <= 1e-6) {
        return;
    }
    Begin();
    prop->start = date;
    if (CQPEventManager* events = GetEventManager(GetObjectManager())) {
        events->PostEventTaskUpdateStartDate(task);
    }
    End();
}

CQPTaskManager* GetTaskManagerObject(CZRObjectManagerT<ql_ClassID>* object_manager) {
    return object_manager ? dynamic_cast<CQPTaskManager*>(
                                object_manager->GetManagerByClassID(kQPClassTaskManager))
                          : nullptr;
}
