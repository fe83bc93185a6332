#include "framework/kernel/kernel_event_manager.h"

CZRKernelEventManager::CZRKernelEventManager()
    : CZREventManagerT<CZREventEnum>(/*drop_while_delivering=*/false, /*repeat_passes=*/true) {}

void CZRKernelEventManager::PostEvent(std::unique_ptr<Event> event, bool deliver_now) {
    if (chained_ && event) {
        if (const auto* kernel_event = dynamic_cast<const CZRKernelEventBase*>(event.get())) {
            // The plain posting rule decides whether the chained manager keeps the clone.
            chained_->CZREventManagerT<CZREventEnum>::PostEvent(kernel_event->Clone(), false);
        }
    }
    CZREventManagerT<CZREventEnum>::PostEvent(std::move(event), deliver_now);
}

void CZRKernelEventManager::PostUpdateKernelProp(int32_t property_id) {
    PostEvent(std::make_unique<CZREventUpdateKernelProp>(property_id), false);
}
