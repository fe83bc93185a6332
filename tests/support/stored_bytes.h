#pragma once
// The bytes an object stores, and little-endian byte strings to compare them with.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "framework/kernel/object_manager.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"

namespace hmp_test {

// The bytes an object's Serialize writes.
inline std::vector<uint8_t> StoredBytes(CZRObjectT<ql_ClassID>& object) {
    CZRMemoryFile file(size_t{0}, 256);
    CZRArch archive(&file, false);
    object.Serialize(archive);
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.Tell());
}

// Little-endian bytes of the values, for golden records.
class Bytes {
public:
    Bytes& I32(int32_t v) {
        for (int i = 0; i < 4; ++i) {
            data.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        }
        return *this;
    }
    Bytes& F64(double v) {
        uint64_t bits = 0;
        static_assert(sizeof bits == sizeof v);
        std::memcpy(&bits, &v, sizeof v);
        for (int i = 0; i < 8; ++i) {
            data.push_back(static_cast<uint8_t>(bits >> (8 * i)));
        }
        return *this;
    }
    Bytes& Bool(bool v) {
        data.push_back(v ? 1 : 0);
        return *this;
    }
    // The archive's string form: the byte count, then the UTF-16 units.
    Bytes& Str(const std::u16string& text) {
        I32(static_cast<int32_t>(text.size() * 2));
        for (char16_t c : text) {
            data.push_back(static_cast<uint8_t>(c & 0xFF));
            data.push_back(static_cast<uint8_t>(c >> 8));
        }
        return *this;
    }
    Bytes& Raw(const std::vector<uint8_t>& more) {
        data.insert(data.end(), more.begin(), more.end());
        return *this;
    }
    std::vector<uint8_t> data;
};

}  // namespace hmp_test
