#include "framework/kernel/kernel_event_manager.h"

CZRKernelEventManager::CZRKernelEventManager()
    : CZREventManagerT<CZREventEnum>(/*drop_while_delivering=*/false, /*repeat_passes=*/true) {}

void CZRKernelEventManager::PostEvent(std::unique_ptr<Event> event, bool deliver_now) {
    // A chained manager nobody listens to gets no clone: a batch of edits posts an event per
    // changed value, and the copies would cost as much as the originals.
    if (chained_ && chained_->HasListeners() && event) {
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
