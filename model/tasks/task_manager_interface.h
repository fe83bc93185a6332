#pragma once
// What views and dialogs use of the kernel's task manager: walks over all tasks.

#include "framework/kernel/cached_cast.h"
#include "framework/kernel/iterator.h"
#include "framework/kernel/kernel_object.h"
#include "model/class_ids.h"
#include "model/tasks/task_interface.h"

class IQPTaskManager : public virtual IZRObject {
public:
    // From the first task to the last; with tasksOnly the walk's algorithm is the task-only one.
    virtual IteratorT<IQPTask*> CreateTaskIterator(bool tasksOnly) = 0;
    // From the last task to the first.
    virtual IteratorT<IQPTask*> CreateReverseTaskIterator(bool tasksOnly) = 0;
};

// The kernel's task manager, or null when the kernel has none.
inline IQPTaskManager* GetTaskManager(CZRObjectManagerT<ql_ClassID>* object_manager) {
    return object_manager ? hmp::framework::CachedCast<IQPTaskManager>(
                                object_manager->GetManagerByClassID(kQPClassTaskManager))
                          : nullptr;
}
