#pragma once

#include <cstddef>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace hmp::framework {

// dynamic_cast<To*> for the objects of one walk over a kernel. A failed cast through a deep
// hierarchy with virtual bases searches all of it, and a walk meets few types many times: each
// type's answer is kept for the walk, as an offset from the complete object per subobject cast
// from, however many types the walk meets.
template <class To>
class CastMemo {
public:
    template <class From>
    To* operator()(From* from) {
        static_assert(std::is_polymorphic_v<From>);
        static_assert(std::is_const_v<From> <= std::is_const_v<To>, "the cast must not drop const");
        if (from == nullptr) {
            return nullptr;
        }
        const std::type_info* type = &typeid(*from);
        const char* top = static_cast<const char*>(dynamic_cast<const void*>(from));
        const std::ptrdiff_t from_offset = reinterpret_cast<const char*>(from) - top;
        for (const Entry& entry : entries_) {
            if (entry.type == type && entry.from_offset == from_offset) {
                return entry.found ? reinterpret_cast<To*>(const_cast<char*>(top) + entry.to_offset)
                                   : nullptr;
            }
        }
        To* to = dynamic_cast<To*>(from);
        entries_.push_back(Entry{type, from_offset,
                                 to != nullptr ? reinterpret_cast<const char*>(to) - top : 0,
                                 to != nullptr});
        return to;
    }

private:
    struct Entry {
        const std::type_info* type;
        std::ptrdiff_t from_offset;
        std::ptrdiff_t to_offset;
        bool found;
    };
    std::vector<Entry> entries_;
};

}  // namespace hmp::framework
