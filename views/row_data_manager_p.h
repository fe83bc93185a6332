#pragma once
// What the three row-data managers share: the stored order of their sections and the lookup of
// the objects a section names.

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "framework/kernel/kernel.h"
#include "framework/persistence/arch.h"

namespace hmp::views {

// The entries of a map keyed by model object, in object-id order: pointer order differs from
// run to run, and one document must always save to the same bytes.
template <class Key, class Value>
std::vector<std::pair<Key, Value>> InObjectIdOrder(const std::map<Key, Value>& map) {
    std::vector<std::pair<Key, Value>> entries(map.begin(), map.end());
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.first->GetObjectID() < b.first->GetObjectID();
    });
    return entries;
}

// The live object of class I that a stored id names (through the load's id table), or null.
template <class I>
I* FindStoredObject(CZRKernel<ql_ClassID>* kernel, int32_t stored_id) {
    CZRObjectManagerT<ql_ClassID>* objects = kernel ? kernel->GetObjectManager() : nullptr;
    CZRObjectT<ql_ClassID>* object = objects ? objects->FindObjectById(stored_id, true) : nullptr;
    if (object == nullptr || !object->IsValid()) {
        return nullptr;
    }
    return dynamic_cast<I*>(object);
}

// A section's entry count; fails the archive when it is negative or claims more entries of at
// least `entry_size` bytes than remain.
inline bool ReadEntryCount(CZRArch& archive, int32_t& count, int64_t entry_size) {
    count = 0;
    archive >> count;
    if (archive.IsFailed()) {
        return false;
    }
    if (count < 0) {
        archive.SetFailed();
        return false;
    }
    return count == 0 || archive.CheckCount(count, entry_size);
}

}  // namespace hmp::views
