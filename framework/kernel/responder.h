#pragma once
// A responder is broadcaster and listener at once; it dispatches the messages it hears through
// a static table of code ranges and handlers, falling back to its base class's table.

#include <cstdint>

#include "framework/kernel/broadcaster.h"

class CZRResponder;

namespace hmp::kernel {

// Entry kinds of a notification map. Kinds 1 and 3 call their handler; 2 and 4 only claim the
// codes of their range as handled; kind 5 ends a table.
enum NotificationEntryKind : int32_t {
    kNotifyCall = 1,
    kNotifyClaim = 2,
    kNotifyCallRange = 3,
    kNotifyClaimRange = 4,
    kNotifyEnd = 5,
};

// Calls a handler of the class T on a responder; the cast adjusts the object, virtual bases
// included.
template <class T, void (T::*Handler)()>
void CallNotificationHandler(CZRResponder& responder) {
    if (T* object = dynamic_cast<T*>(&responder)) {
        (object->*Handler)();
    }
}

}  // namespace hmp::kernel

struct ZRNotificationMapEntry {
    int32_t kind;
    int32_t first_code;
    int32_t last_code;
    void (*handler)(CZRResponder&);
};

struct ZRNotificationMap {
    const ZRNotificationMap* base;          // the base class's map; null for the root
    const ZRNotificationMapEntry* entries;  // ends with an entry of kind 5
};

class CZRResponder : public virtual CZRBroadcaster, public virtual CZRListener {
public:
    const ClassID* GetTypeDescriptor() const override;

    // The class's notification map.
    virtual const ZRNotificationMap* GetNotificationMap() const;
    static const ZRNotificationMap& NotificationMap();

    // Dispatches a notification message by its code; false for null, for other notifications
    // and for codes no map claims.
    bool OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) override;

    void Broadcast(CZRNotification* message) { BroadcastMessage(message); }
    bool BroadcastUntilHandled(CZRNotification* message) { return SendMessage(message); }
};

// In the class: ZR_DECLARE_NOTIFICATION_MAP(). In its .cpp:
//   ZR_BEGIN_NOTIFICATION_MAP(CMyView, CZRResponder)
//     ZR_ON_NOTIFICATION(42, OnRefresh)
//     ZR_ON_NOTIFICATION_RANGE(100, 199, OnSelection)
//     ZR_CLAIM_NOTIFICATION(7)
//   ZR_END_NOTIFICATION_MAP()
#define ZR_DECLARE_NOTIFICATION_MAP()                             \
public:                                                           \
    const ZRNotificationMap* GetNotificationMap() const override; \
    static const ZRNotificationMap& NotificationMap();

#define ZR_BEGIN_NOTIFICATION_MAP(Class, Base)                   \
    const ZRNotificationMap* Class::GetNotificationMap() const { \
        return &Class::NotificationMap();                        \
    }                                                            \
    const ZRNotificationMap& Class::NotificationMap() {          \
        using ThisClass = Class;                                 \
        using BaseClass = Base;                                  \
        static const ZRNotificationMapEntry entries[] = {
#define ZR_ON_NOTIFICATION(code, handler)        \
    {::hmp::kernel::kNotifyCall, (code), (code), \
     &::hmp::kernel::CallNotificationHandler<ThisClass, &ThisClass::handler>},
#define ZR_ON_NOTIFICATION_RANGE(first, last, handler) \
    {::hmp::kernel::kNotifyCallRange, (first), (last), \
     &::hmp::kernel::CallNotificationHandler<ThisClass, &ThisClass::handler>},
#define ZR_CLAIM_NOTIFICATION(code) {::hmp::kernel::kNotifyClaim, (code), (code), nullptr},
#define ZR_CLAIM_NOTIFICATION_RANGE(first, last) \
    {::hmp::kernel::kNotifyClaimRange, (first), (last), nullptr},
#define ZR_END_NOTIFICATION_MAP()                                               \
    { ::hmp::kernel::kNotifyEnd, 0, 0, nullptr }                                \
    }                                                                           \
    ;                                                                           \
    static const ZRNotificationMap map{&BaseClass::NotificationMap(), entries}; \
    return map;                                                                 \
    }
