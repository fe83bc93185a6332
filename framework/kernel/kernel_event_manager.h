#pragma once

#include <cstdint>
#include <memory>

#include "framework/kernel/event_manager.h"
#include "framework/kernel/kernel_event_base.h"

// The kernel's model-side event manager: it keeps queueing what its listeners post while it
// delivers and delivers in passes until a pass posts nothing. Every posted event is also copied
// into the chained (user-interface side) manager.
class CZRKernelEventManager : public CZREventManagerT<CZREventEnum> {
public:
    CZRKernelEventManager();

    void SetChainedEventManager(CZREventManagerT<CZREventEnum>* chained) { chained_ = chained; }
    CZREventManagerT<CZREventEnum>* GetChainedEventManager() const { return chained_; }

    // Queues a clone in the chained manager first (when it has a listener and takes posts at
    // this moment).
    void PostEvent(std::unique_ptr<Event> event, bool deliver_now = false) override;
    // Posts a CZREventUpdateKernelProp for the property, not delivered now.
    void PostUpdateKernelProp(int32_t property_id);

private:
    CZREventManagerT<CZREventEnum>* chained_ = nullptr;
};
