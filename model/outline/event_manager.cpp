/*
 * Does the untyped half of event posting: finds the kernel's event queue and hands it a finished
 * event. The Post template in the header builds the typed event and passes it here as a base
 * pointer, so nothing below depends on a particular event class.
 */
#include "model/outline/event_manager.h"

#include <cassert>

#include "framework/kernel/kernel_event_manager.h"
#include "model/kept_manager.h"

CQPEventManager::CQPEventManager(CZRContextT<ql_ClassID>* context)
    : CZRKernelManager<ql_ClassID>(context) {}

CZRObjectT<ql_ClassID>* CQPEventManager::Create(CZRContextT<ql_ClassID>* context) {
    return new CQPEventManager(context);
}

CZRKernelEventManager* CQPEventManager::FindKernelEvents() {
    IZRKernel<ql_ClassID>* kernel = GetKernel();
    // A null is stored as well, which makes the next posting search again.
    kernel_events_ = kernel ? kernel->GetKernelEventManager() : nullptr;
    return kernel_events_;
}

void CQPEventManager::Queue(CZRKernelEventManager* events,
                            std::unique_ptr<CZRKernelEventBase> event, CZREventEnum id) {
    // The id passed along must be the event's own. The check disappears in builds that define
    // NDEBUG.
    assert(event->GetEventID() == id);
    events->PostKernelEvent(std::move(event), id);
}

CQPEventManager* GetEventManager(CZRObjectManagerT<ql_ClassID>* object_manager) {
    return KeptManager<CQPEventManager, kQPClassEventManager>(object_manager);
}
