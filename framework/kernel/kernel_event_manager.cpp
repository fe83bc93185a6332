#include "framework/kernel/kernel_event_manager.h"

CZRKernelEventManager::CZRKernelEventManager()
    : CZREventManagerT<CZREventEnum>(/*dropWhileDelivering=*/false, /*repeatPasses=*/true) {}

void CZRKernelEventManager::PostEvent(std::unique_ptr<Event> event, bool deliverNow) {
    if (m_chained && event) {
        if (const auto* kernelEvent = dynamic_cast<const CZRKernelEventBase*>(event.get())) {
            // The plain posting rule decides whether the chained manager keeps the clone.
            m_chained->CZREventManagerT<CZREventEnum>::PostEvent(kernelEvent->Clone(), false);
        }
    }
    CZREventManagerT<CZREventEnum>::PostEvent(std::move(event), deliverNow);
}

void CZRKernelEventManager::PostUpdateKernelProp(int32_t propertyId) {
    PostEvent(std::make_unique<CZREventUpdateKernelProp>(propertyId), false);
}
