#include "framework/kernel/kernel_event_manager.h"

CZRKernelEventManager::CZRKernelEventManager()
    : CZREventManagerT<CZREventEnum>(/*drop_while_delivering=*/false, /*repeat_passes=*/true) {}

void CZRKernelEventManager::PostEvent(std::unique_ptr<Event> event, bool deliver_now) {
    if (ChainedWants(event.get())) {
        if (const auto* kernel_event = dynamic_cast<const CZRKernelEventBase*>(event.get())) {
            CopyToChained(*kernel_event);
        }
    }
    CZREventManagerT<CZREventEnum>::PostEvent(std::move(event), deliver_now);
}

void CZRKernelEventManager::PostKernelEvent(std::unique_ptr<CZRKernelEventBase> event,
                                            bool deliver_now) {
    if (ChainedWants(event.get())) {
        CopyToChained(*event);
    }
    CZREventManagerT<CZREventEnum>::PostEvent(std::move(event), deliver_now);
}

bool CZRKernelEventManager::ChainedWants(const Event* event) const {
    // Most posts go to a kernel whose chained manager has no listener: the event's id is not
    // asked then.
    return event != nullptr && chained_ != nullptr && chained_->HasListeners() &&
           ChainedTakes(event->GetEventID());
}

void CZRKernelEventManager::CopyToChained(const CZRKernelEventBase& event) {
    // The plain posting rule decides whether the chained manager keeps the clone.
    chained_->CZREventManagerT<CZREventEnum>::PostEvent(event.Clone(), false);
}

bool CZRKernelEventManager::ChainedTakes(CZREventEnum id) const {
    // A chained manager nobody listens to gets no clone, nor one that none of its listeners
    // would look at: a batch of edits posts an event per changed value, and the copies would
    // cost as much as the originals. The first event of a batch is always copied, so the chained
    // batch is empty exactly when nothing was posted (its listeners and their missed-events
    // flags go by that). While the chained manager delivers, it drops the clone and marks its
    // listeners as having missed events. The caller has seen to a chained manager with
    // listeners.
    return chained_->IsDelivering() || chained_->GetFirstBatch().empty() ||
           chained_->HasListenerFor(id);
}

void CZRKernelEventManager::PostUpdateKernelProp(int32_t property_id) {
    PostEvent(std::make_unique<CZREventUpdateKernelProp>(property_id), false);
}
