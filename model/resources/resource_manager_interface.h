#pragma once
// The document's resources.

#include <cstdint>

#include "framework/kernel/cached_cast.h"
#include "framework/kernel/iterator.h"
#include "framework/kernel/kernel_object.h"
#include "model/class_ids.h"
#include "model/resources/resource_interface.h"

class IQPResourceManager : public virtual IZRObject {
public:
    virtual IQPResource* CreateResource(int32_t type, bool withCalendar) = 0;
    // Nothing when the object is not a listed resource.
    virtual void DeleteResource(IQPResource* resource) = 0;
    virtual IteratorT<IQPResource*> CreateIterator() = 0;
    virtual IteratorT<IQPResource*> CreateReverseIterator() = 0;
};

// The kernel's resource manager, or null when the kernel has none.
inline IQPResourceManager* GetResourceManager(CZRObjectManagerT<ql_ClassID>* object_manager) {
    return object_manager ? hmp::framework::CachedCast<IQPResourceManager>(
                                object_manager->GetManagerByClassID(kQPClassResourceManager))
                          : nullptr;
}
