#pragma once

#include <cstddef>
#include <type_traits>
#include <typeinfo>

namespace hmp::framework {

// dynamic_cast<To*>(from), answered from a small per-thread cache on hot paths. The cast of one
// base subobject depends only on the object's dynamic type and where that subobject lies in it,
// so the answer is kept as an offset from the complete object, per type and subobject.
template <class To, class From>
To* CachedCast(From* from) {
    static_assert(std::is_polymorphic_v<From>);
    static_assert(std::is_const_v<From> <= std::is_const_v<To>, "the cast must not drop const");
    if (from == nullptr) {
        return nullptr;
    }
    struct Entry {
        const std::type_info* type = nullptr;
        std::ptrdiff_t fromOffset = 0;
        std::ptrdiff_t toOffset = 0;
        bool found = false;
    };
    constexpr int kEntries = 4;
    thread_local Entry entries[kEntries];
    thread_local int next = 0;

    const std::type_info* type = &typeid(*from);
    const char* top = static_cast<const char*>(dynamic_cast<const void*>(from));
    const std::ptrdiff_t fromOffset = reinterpret_cast<const char*>(from) - top;
    for (const Entry& entry : entries) {
        if (entry.type == type && entry.fromOffset == fromOffset) {
            if (!entry.found) {
                return nullptr;
            }
            return reinterpret_cast<To*>(const_cast<char*>(top) + entry.toOffset);
        }
    }
    To* to = dynamic_cast<To*>(from);
    Entry& entry = entries[next];
    next = (next + 1) % kEntries;
    entry.type = type;
    entry.fromOffset = fromOffset;
    entry.found = to != nullptr;
    entry.toOffset = to != nullptr ? reinterpret_cast<const char*>(to) - top : 0;
    return to;
}

}  // namespace hmp::framework
