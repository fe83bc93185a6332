#pragma once
// Managers asked for on every event or object: the last answer is kept per thread while the
// object manager's managers stay as they were (the stamp is never reused, not even by another
// object manager).

#include <cstdint>

#include "framework/kernel/cached_cast.h"
#include "framework/kernel/object_manager.h"
#include "model/class_ids.h"

template <class Manager, ql_ClassID kClass>
Manager* KeptManager(CZRObjectManagerT<ql_ClassID>* object_manager) {
    if (object_manager == nullptr) {
        return nullptr;
    }
    thread_local uint64_t known_stamp = 0;
    thread_local Manager* known = nullptr;
    const uint64_t stamp = object_manager->GetManagersStamp();
    if (stamp != known_stamp) {
        known = hmp::framework::CachedCast<Manager>(object_manager->GetManagerByClassID(kClass));
        known_stamp = stamp;
    }
    return known;
}
