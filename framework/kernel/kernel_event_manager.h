#pragma once

#include <cstdint>
#include <memory>

#include "framework/kernel/event_manager.h"
#include "framework/kernel/kernel_event_base.h"

// The kernel's model-side event manager: it keeps queueing what its listeners post while it
// delivers and delivers in passes until a pass posts nothing. The posted events that listeners
// of the chained (user-interface side) manager take or read are also copied into it.
class CZRKernelEventManager : public CZREventManagerT<CZREventEnum> {
public:
    CZRKernelEventManager();

    void SetChainedEventManager(CZREventManagerT<CZREventEnum>* chained) { chained_ = chained; }
    CZREventManagerT<CZREventEnum>* GetChainedEventManager() const { return chained_; }

    // Queues a clone in the chained manager first, when ChainedTakes says so and the chained
    // manager takes posts at this moment. A listener that joins the chained manager between
    // deliveries may therefore lack earlier events of the batch; joining raises its
    // missed-events flag.
    void PostEvent(std::unique_ptr<Event> event, bool deliver_now = false) override;
    // The same for an event known to be a kernel event, without asking its type.
    void PostKernelEvent(std::unique_ptr<CZRKernelEventBase> event, bool deliver_now = false);
    // The same for a non-null event of the given id (as the event answers it), not delivered
    // now: the posting path of the model's events.
    void PostKernelEvent(std::unique_ptr<CZRKernelEventBase> event, CZREventEnum id) {
        if (chained_ != nullptr && chained_->HasListeners() && ChainedTakes(id)) {
            CopyToChained(*event);
        }
        QueueEvent(std::move(event), id);
    }
    // Posts a CZREventUpdateKernelProp for the property, not delivered now.
    void PostUpdateKernelProp(int32_t property_id);

private:
    // Whether an event of this id is copied into the chained manager now: when one of its
    // listeners takes the id or reads whole batches, or its batch is still empty. Asked only
    // while a chained manager with listeners is set.
    bool ChainedTakes(CZREventEnum id) const;
    // Whether a clone of the event goes to the chained manager.
    bool ChainedWants(const Event* event) const;
    void CopyToChained(const CZRKernelEventBase& event);

    CZREventManagerT<CZREventEnum>* chained_ = nullptr;
};
