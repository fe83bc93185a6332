#pragma once
// Device-independent bitmaps: the picture form of the clipboard and of drops. Blocks come
// from other programs, so reading checks every header field against the block before any
// pixel is touched and refuses what it cannot read whole.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hmp::platform {

inline constexpr uint32_t kBiRgb = 0;
inline constexpr uint32_t kBiBitfields = 3;
inline constexpr uint32_t kInfoHeaderSize = 40;
inline constexpr uint32_t kCoreHeaderSize = 12;

// A picture as 32-bit ARGB values (0xAARRGGBB), rows top to bottom.
struct ArgbImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
};

// A 32-bit top-down bitmap: a 40-byte info header (height negative) and then the pixels,
// each stored little-endian (bytes B, G, R, A). Empty when the size does not fit a block.
std::vector<uint8_t> EncodeDib32(int32_t width, int32_t height, const uint32_t* argb);

// Where the pixel bits of a bitmap block start and how many bytes they take; fails when the
// header, its colour table or its bits do not lie wholly inside the block.
struct DibLayout {
    uint32_t headerSize = 0;
    int32_t width = 0;
    int32_t height = 0;  // negative for rows top to bottom
    uint16_t bitCount = 0;
    uint32_t compression = kBiRgb;
    uint32_t colorCount = 0;  // colour-table entries
    uint32_t colorEntrySize = 4;
    size_t tableOffset = 0;  // colour table (after the header, and the masks)
    size_t bitsOffset = 0;
    size_t stride = 0;
    size_t bitsSize = 0;
    uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha for bit-field bitmaps
};
bool ReadDibLayout(const uint8_t* data, size_t size, DibLayout* out, std::string* problem);

// Reads a bitmap block into ARGB pixels; false with a reason for a block it refuses.
bool DecodeDib(const uint8_t* data, size_t size, ArgbImage* out, std::string* problem);

}  // namespace hmp::platform
