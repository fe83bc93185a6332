// RTF from stored notes and cells: reading must never crash or grow without bound, and what was
// read must survive being written and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/rich_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace hmp::platform;
    const RichText text = ReadRtfBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    const RichText again = ReadRtf(WriteRtf(text));
    if (PlainText(again) != PlainText(text) || again.paragraphs.size() != text.paragraphs.size()) {
        abort();
    }
    for (size_t i = 0; i < text.paragraphs.size(); ++i) {
        if (again.paragraphs[i].align != text.paragraphs[i].align) {
            abort();
        }
    }
    return 0;
}
