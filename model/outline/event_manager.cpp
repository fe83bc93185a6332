#include "model/outline/event_manager.h"

#include <cassert>

#include "framework/kernel/cached_cast.h"
#include "framework/kernel/kernel_event_manager.h"

CQPEventManager::CQPEventManager(CZRContextT<ql_ClassID>* context)
    : CZRKernelManager<ql_ClassID>(context) {}

CZRObjectT<ql_ClassID>* CQPEventManager::Create(CZRContextT<ql_ClassID>* context) {
    return new CQPEventManager(context);
}

CZRKernelEventManager* CQPEventManager::FindKernelEvents() {
    IZRKernel<ql_ClassID>* kernel = GetKernel();
    kernel_events_ = kernel ? kernel->GetKernelEventManager() : nullptr;
    return kernel_events_;
}

void CQPEventManager::Queue(CZRKernelEventManager* events,
                            std::unique_ptr<CZRKernelEventBase> event, CZREventEnum id) {
    assert(event->GetEventID() == id);
    events->PostKernelEvent(std::move(event), id);
}

CQPEventManager* GetEventManager(CZRObjectManagerT<ql_ClassID>* object_manager) {
    if (object_manager == nullptr)
        return nullptr;
    // Asked for every posted event: the last answer is kept while the object manager's managers
    // stay as they were (the stamp is never reused, not even by another object manager).
    thread_local uint64_t known_stamp = 0;
    thread_local CQPEventManager* known = nullptr;
    const uint64_t stamp = object_manager->GetManagersStamp();
    if (stamp != known_stamp) {
        known = hmp::framework::CachedCast<CQPEventManager>(
            object_manager->GetManagerByClassID(kQPClassEventManager));
        known_stamp = stamp;
    }
    return known;
}
