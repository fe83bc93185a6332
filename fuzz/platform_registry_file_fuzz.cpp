// The settings file parser on arbitrary bytes: it must refuse or accept without reading out of
// bounds, and what it accepts must write back to text that parses to the same file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace file = hmp::platform::registry_file;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string problem;
    auto root = file::Read(text, &problem);
    if (root) {
        const std::string written = file::Write(*root);
        auto again = file::Read(written, &problem);
        if (!again || file::Write(*again) != written) {
            __builtin_trap();
        }
    }
    return 0;
}
