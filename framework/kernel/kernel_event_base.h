#pragma once
// Events of the object kernel and the project model.

#include <cstdint>
#include <memory>

#include "framework/kernel/event_manager.h"

// Event ids of the kernel family. The model's ids (a group value plus a low byte) are values of
// this type too; each layer declares its own as constants, e.g.
//   inline constexpr CZREventEnum kSomeEvent{0x10401};
enum CZREventEnum : int32_t {
    ZR_EVENT_UPDATE_KERNEL_PROP = 1,
};

// Base of every event posted to a kernel: one value besides its type, and a copy operation so
// the chained event manager can be given its own copy.
class CZRKernelEventBase : public CZREventT<CZREventEnum> {
public:
    virtual std::unique_ptr<CZRKernelEventBase> Clone() const = 0;
};

// A kernel property changed.
class CZREventUpdateKernelProp : public CZRKernelEventBase {
public:
    explicit CZREventUpdateKernelProp(int32_t property_id) : property_id_(property_id) {}

    CZREventEnum GetEventID() const override { return ZR_EVENT_UPDATE_KERNEL_PROP; }
    bool IsKindOf(CZREventEnum id) const override { return id == ZR_EVENT_UPDATE_KERNEL_PROP; }
    std::unique_ptr<CZRKernelEventBase> Clone() const override {
        return std::make_unique<CZREventUpdateKernelProp>(property_id_);
    }

    int32_t GetPropertyID() const { return property_id_; }

private:
    int32_t property_id_;
};
