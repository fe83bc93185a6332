#pragma once
// Base of the mind-map managers that follow the kernel's events: each listens from its
// registration on, changes its record in transactions and posts through the mind-map event
// manager.

#include "framework/kernel/event_manager.h"
#include "framework/kernel/kernel_event_base.h"
#include "framework/kernel/kernel_object.h"

class CQMEventManager;

class CQMKernelManager : public CZRKernelManager<ql_ClassID>,
                         public CZREventListenerT<CZREventEnum> {
public:
    explicit CQMKernelManager(CZRContextT<ql_ClassID>* context)
        : CZRKernelManager<ql_ClassID>(context) {}

    void OnRegistered() override;

protected:
    void Begin();
    void End();
    CQMEventManager* Events() const;
};
