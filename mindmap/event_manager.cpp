/*
 * Passes mind-map events to the kernel's event manager and finds the mind-map event manager among
 * the kernel's managers by its class id.
 */
#include "mindmap/event_manager.h"

#include "framework/kernel/kernel_event_manager.h"

CQMEventManager::CQMEventManager(CZRContextT<ql_ClassID>* context)
    : CZRKernelManager<ql_ClassID>(context) {}

CZRObjectT<ql_ClassID>* CQMEventManager::Create(CZRContextT<ql_ClassID>* context) {
    return new CQMEventManager(context);
}

CZRKernelEventBase* CQMEventManager::Queue(std::unique_ptr<CZRKernelEventBase> event) {
    IZRKernel<ql_ClassID>* kernel = GetKernel();
    CZRKernelEventManager* events = kernel ? kernel->GetKernelEventManager() : nullptr;
    if (events == nullptr) {
        return nullptr;
    }
    // Taken before the move, which leaves event empty; the caller gets only this borrowed pointer,
    // as ownership goes to the kernel's event manager.
    CZRKernelEventBase* posted = event.get();
    events->PostEvent(std::move(event), false);
    return posted;
}

CQMEventManager* GetMindMapEventManager(CZRObjectManagerT<ql_ClassID>* objects) {
    return objects
               ? dynamic_cast<CQMEventManager*>(objects->GetManagerByClassID(kQMClassEventManager))
               : nullptr;
}
