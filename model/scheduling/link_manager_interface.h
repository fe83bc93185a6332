#pragma once
// The document's links.

#include <cstdint>

#include "framework/kernel/cached_cast.h"
#include "framework/kernel/iterator.h"
#include "framework/kernel/kernel_object.h"
#include "model/class_ids.h"
#include "model/scheduling/link_interface.h"

class IQPTreeItem;

class IQPLinkManager : public virtual IZRObject {
public:
    // 0 on success, 4 when a task is missing, else the admission code. With lagInUnit the lag is
    // given in lagUnit and converted to model days.
    virtual int32_t AddLink(IQPTask* from, IQPTask* to, int32_t type, double lag, int32_t lagUnit,
                            bool lagInUnit) = 0;
    virtual void DeleteLink(IQPTask* from, IQPTask* to, int32_t type) = 0;
    // The first link from -> to whatever its type; null when none.
    virtual IQPLink* FindLink(IQPTask* from, IQPTask* to, int32_t type) const = 0;
    virtual IteratorT<IQPLink*> CreateIterator() = 0;
    virtual IteratorT<IQPLink*> CreateReverseIterator() = 0;
    // Links whose from task is the task.
    virtual IteratorT<IQPLink*> CreateIteratorByMaster(IQPTask* task) = 0;
    virtual IteratorT<IQPLink*> CreateReverseIteratorByMaster(IQPTask* task) = 0;
    // Links whose to task is the task.
    virtual IteratorT<IQPLink*> CreateIteratorBySlave(IQPTask* task) = 0;
    virtual IteratorT<IQPLink*> CreateReverseIteratorBySlave(IQPTask* task) = 0;
    // Links with the task at either end.
    virtual IteratorT<IQPLink*> CreateIteratorByTask(IQPTask* task) = 0;
    virtual IteratorT<IQPLink*> CreateReverseIteratorByTask(IQPTask* task) = 0;
    // 0 when the task may be shown at the position under the target item's outline; else the
    // cycle checker's code. The task manager asks before it places a task in another project.
    virtual int32_t CheckTaskPlacement(IQPTreeItem* target, IQPTask* task, int32_t position) = 0;
};

// The kernel's link manager, or null when the kernel has none.
inline IQPLinkManager* GetLinkManager(CZRObjectManagerT<ql_ClassID>* object_manager) {
    return object_manager ? hmp::framework::CachedCast<IQPLinkManager>(
                                object_manager->GetManagerByClassID(kQPClassLinkManager))
                          : nullptr;
}
