#pragma once
// Building project files by hand for the document's tests: one section's bytes on its own, and
// files put together from a header and chosen sections in any version.

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"
#include "framework/persistence/serialization_manager.h"

namespace hmp::test {

using Bytes = std::vector<uint8_t>;

inline void AppendInt(Bytes& bytes, int32_t value) {
    const auto* data = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), data, data + 4);
}

inline void AppendDouble(Bytes& bytes, double value) {
    const auto* data = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), data, data + 8);
}

inline void AppendBool(Bytes& bytes, bool value) {
    bytes.push_back(value ? 1 : 0);
}

// A byte count, then UTF-16LE code units.
inline void AppendString(Bytes& bytes, const std::u16string& text) {
    AppendInt(bytes, static_cast<int32_t>(text.size() * 2));
    for (char16_t c : text) {
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
}

inline int32_t IntAt(const Bytes& bytes, size_t offset) {
    int32_t value = 0;
    std::memcpy(&value, &bytes[offset], 4);
    return value;
}

inline void PutInt(Bytes& bytes, size_t offset, int32_t value) {
    std::memcpy(&bytes[offset], &value, 4);
}

// What the section writes when stored on its own.
inline Bytes SectionBytes(IZRSerializationItem& section) {
    CZRMemoryFile file(size_t{0}, 4096);
    CZRArch archive(&file, false);
    section.BeforeSerialize(archive);
    section.Serialize(archive);
    section.AfterSerialize(archive);
    return archive.IsFailed() ? Bytes{} : Bytes(file.GetBuffer(), file.GetBuffer() + file.Tell());
}

// Reads the section on its own, as a whole file's load would; true when it read every byte.
inline bool LoadSection(IZRSerializationItem& section, Bytes bytes) {
    // An archive over no data at all counts as failed; an empty section is zero bytes of some.
    uint8_t none = 0;
    CZRArch archive(bytes.empty() ? &none : bytes.data(), bytes.size(), true);
    section.BeforeSerialize(archive);
    section.Serialize(archive);
    if (archive.IsFailed()) {
        return false;
    }
    section.AfterSerialize(archive);
    return archive.Tell() == static_cast<int64_t>(bytes.size());
}

// Signature, version, section count, then each section's id and bytes in the order given.
inline Bytes ComposeFile(uint32_t signature, int32_t version,
                         const std::vector<std::pair<int32_t, Bytes>>& sections) {
    Bytes bytes;
    AppendInt(bytes, static_cast<int32_t>(signature));
    AppendInt(bytes, version);
    AppendInt(bytes, static_cast<int32_t>(sections.size()));
    for (const auto& [id, data] : sections) {
        AppendInt(bytes, id);
        bytes.insert(bytes.end(), data.begin(), data.end());
    }
    return bytes;
}

}  // namespace hmp::test
