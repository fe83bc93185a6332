#pragma once
// Notifications passed through broadcasters to their listeners.

#include <cstdint>

#include "framework/services/class_id.h"

// Base of every framework notification.
class CZRNotification : public virtual RTTIObject {
public:
    const ClassID* GetTypeDescriptor() const override;
};

// A notification with a kind code and two parameters whose meaning the sender defines. The
// messages of views, grids, drawings and documents derive from it.
class CZRNotificationMessage : public CZRNotification {
public:
    explicit CZRNotificationMessage(int32_t code = 0, int32_t param1 = 0, int32_t param2 = 0)
        : code_(code), param1_(param1), param2_(param2) {}

    const ClassID* GetTypeDescriptor() const override;

    int32_t GetCode() const { return code_; }
    int32_t GetParam1() const { return param1_; }
    int32_t GetParam2() const { return param2_; }
    void SetCode(int32_t code) { code_ = code; }
    void SetParam1(int32_t value) { param1_ = value; }
    void SetParam2(int32_t value) { param2_ = value; }

private:
    int32_t code_;
    int32_t param1_;
    int32_t param2_;
};
