#include "model/outline/event_manager.h"

#include "framework/kernel/cached_cast.h"
#include "framework/kernel/kernel_event_manager.h"

CQPEventManager::CQPEventManager(CZRContextT<ql_ClassID>* context)
    : CZRKernelManager<ql_ClassID>(context) {}

CZRObjectT<ql_ClassID>* CQPEventManager::Create(CZRContextT<ql_ClassID>* context) {
    return new CQPEventManager(context);
}

CZRKernelEventBase* CQPEventManager::Queue(std::unique_ptr<CZRKernelEventBase> event) {
    CZRKernelEventBase* posted = event.get();
    IZRKernel<ql_ClassID>* kernel = GetKernel();
    CZRKernelEventManager* events = kernel ? kernel->GetKernelEventManager() : nullptr;
    // Without a kernel the event has nowhere to go; it is dropped.
    if (events == nullptr)
        return nullptr;
    events->PostKernelEvent(std::move(event), false);
    return posted;
}

CQPEventManager* GetEventManager(CZRObjectManagerT<ql_ClassID>* object_manager) {
    if (object_manager == nullptr)
        return nullptr;
    return hmp::framework::CachedCast<CQPEventManager>(
        object_manager->GetManagerByClassID(kQPClassEventManager));
}
