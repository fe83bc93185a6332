// Bitmap blocks as they arrive from the clipboard or a drop: decoding must never read past the
// block, whatever its header claims.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/dib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input's size, so any read past it is caught.
    const std::vector<uint8_t> block(data, data + size);
    hmp::platform::ArgbImage image;
    hmp::platform::DecodeDib(block.data(), block.size(), &image, nullptr);
    return 0;
}
