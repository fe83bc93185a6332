/*
 * Matches a heard message's code against static tables, from the object's own class up through its
 * bases, and lets the first matching entry settle the outcome.
 */
#include "framework/kernel/responder.h"

const ClassID* CZRResponder::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRResponder);
}

const ZRNotificationMap& CZRResponder::NotificationMap() {
    static const ZRNotificationMapEntry entries[] = {{hmp::kernel::kNotifyEnd, 0, 0, nullptr}};
    // The null base ends the walk in OnNotify. The map keeps only a pointer to the entries, so
    // they must be static too.
    static const ZRNotificationMap map{nullptr, entries};
    return map;
}

const ZRNotificationMap* CZRResponder::GetNotificationMap() const {
    return &NotificationMap();
}

bool CZRResponder::OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) {
    if (message == nullptr || !message->IsKindOf(ZR_CLASS_ID(CZRNotificationMessage))) {
        return false;
    }
    // The record says it is a message; the cast makes sure the object really is one.
    const auto* notification = dynamic_cast<const CZRNotificationMessage*>(message);
    if (notification == nullptr) {
        return false;
    }
    const int32_t code = notification->GetCode();
    for (const ZRNotificationMap* map = GetNotificationMap(); map != nullptr; map = map->base) {
        for (const ZRNotificationMapEntry* entry = map->entries;
             entry != nullptr && entry->kind != hmp::kernel::kNotifyEnd; ++entry) {
            // Both ends count, and order matters: with 100 to 199 listed before 150, code 150
            // reaches only the range's entry.
            if (entry->first_code <= code && code <= entry->last_code) {
                const bool calls = entry->kind == hmp::kernel::kNotifyCall ||
                                   entry->kind == hmp::kernel::kNotifyCallRange;
                if (calls && entry->handler != nullptr) {
                    entry->handler(*this);
                }
                // Claimed even if no handler ran, so a claim entry in a derived class keeps base
                // handlers from seeing the code.
                return true;
            }
        }
    }
    return false;
}
