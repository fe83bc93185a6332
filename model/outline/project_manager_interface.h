#pragma once
// The document's projects.

#include <cstdint>

#include "framework/kernel/cached_cast.h"
#include "framework/kernel/iterator.h"
#include "framework/kernel/kernel_object.h"
#include "model/class_ids.h"
#include "model/outline/project_interface.h"

class IQPProjectManager : public virtual IZRObject {
public:
    // A new project with its outline and root task.
    virtual IQPProject* AddProject() = 0;
    // Between these, AddProject leaves the new project's events queued for the enclosing
    // transaction, whose end delivers everything in one flush: a copy of many projects is
    // delivered once instead of once per project. They nest.
    virtual void BeginDeferredAdds() = 0;
    virtual void EndDeferredAdds() = 0;
    virtual void DeleteProject(IQPProject* project) = 0;
    virtual void DeleteProjectAt(int32_t index) = 0;
    virtual int32_t GetProjectCount() const = 0;
    virtual IteratorT<IQPProject*> CreateIterator() = 0;
    virtual IteratorT<IQPProject*> CreateReverseIterator() = 0;
};

// The kernel's project manager, or null when the kernel has none.
inline IQPProjectManager* GetProjectManager(CZRObjectManagerT<ql_ClassID>* object_manager) {
    return object_manager ? hmp::framework::CachedCast<IQPProjectManager>(
                                object_manager->GetManagerByClassID(kQPClassProjectManager))
                          : nullptr;
}
