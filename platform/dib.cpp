/*
 * Converts between 32-bit ARGB pixels and blocks holding a device-independent bitmap. EncodeDib32
 * builds a block with a plain 32-bit header. In the other direction ReadDibLayout checks the
 * header against the block's size and works out where the colour table and the pixels lie;
 * DecodeDib calls it first and then reads by that layout without further size checks. When either
 * of these two fails, it returns false and leaves the output as it was.
 */
#include "platform/dib.h"

#include <bit>
#include <cstring>

#include "platform/bm_context.h"
#include "platform/byte_order.h"

namespace hmp::platform {

namespace {

// The largest picture taken from outside: the most a bitmap context holds.
constexpr uint64_t kMaxPixels = static_cast<uint64_t>(kMaxPicturePixels);

uint16_t U16(const uint8_t* p) {
    return LoadLittleEndian<uint16_t>(p);
}

uint32_t U32(const uint8_t* p) {
    return LoadLittleEndian<uint32_t>(p);
}

void PutU32(uint8_t* p, uint32_t v) {
    StoreLittleEndian(v, p);
}

// Returns false so that a check can give its reason and fail in one statement; with a null problem
// the reason is dropped.
bool Refuse(std::string* problem, const char* why) {
    if (problem != nullptr) {
        *problem = why;
    }
    return false;
}

// Scales a masked field to 0..255.
uint32_t Channel(uint32_t pixel, uint32_t mask) {
    // A field without a mask reads as 0; this also keeps the division below from dividing by zero.
    if (mask == 0) {
        return 0;
    }
    const int shift = std::countr_zero(mask);
    const uint32_t max = mask >> shift;
    const uint32_t value = (pixel & mask) >> shift;
    // Adding max / 2 rounds to the nearest value. With mask 0x7C00 the shift is 10 and max is 31,
    // so a field of 16 gives (4080 + 15) / 31 = 132 and a field of 31 gives 255. The product is
    // taken in 64 bits because a wide mask could overflow 32.
    return static_cast<uint32_t>((static_cast<uint64_t>(value) * 255 + max / 2) / max);
}

}  // namespace

std::vector<uint8_t> EncodeDib32(int32_t width, int32_t height, const uint32_t* argb) {
    // Null pixels are accepted only for an empty picture, which yields a block with a header
    // alone.
    if (width < 0 || height < 0 || (argb == nullptr && width * static_cast<int64_t>(height) > 0)) {
        return {};
    }
    const uint64_t bits =
        uint64_t{4} * static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    // Keeps the whole block, header included, within 0x7FFFFFFF bytes. The product above cannot
    // wrap, as even the two largest int32_t sides times 4 fit in 64 bits.
    if (bits > 0x7FFFFFFFu - kInfoHeaderSize) {
        return {};
    }
    std::vector<uint8_t> block(kInfoHeaderSize + bits, 0);
    uint8_t* h = block.data();
    PutU32(h + 0, kInfoHeaderSize);
    PutU32(h + 4, static_cast<uint32_t>(width));
    PutU32(h + 8, static_cast<uint32_t>(-height));  // negative: rows run top down
    // Planes and bits per pixel are two-byte fields; their high bytes are already zero from the
    // block's creation.
    h[12] = 1;                                      // planes
    h[14] = 32;                                     // bits per pixel
    PutU32(h + 16, kBiRgb);
    PutU32(h + 20, static_cast<uint32_t>(bits));
    for (uint64_t i = 0; i < bits / 4; ++i) {
        // Stored low byte first, a pixel 0xAARRGGBB lies in the block as blue, green, red, alpha.
        PutU32(h + kInfoHeaderSize + 4 * i, argb[i]);
    }
    return block;
}

bool ReadDibLayout(const uint8_t* data, size_t size, DibLayout* out, std::string* problem) {
    DibLayout l;
    if (data == nullptr || size < 4) {
        return Refuse(problem, "the block is too small for a bitmap header");
    }
    l.headerSize = U32(data);
    // The old core header has unsigned 16-bit sides, so its rows can only run bottom up. Its
    // colour table has three-byte entries and is always full length: 16 entries for 4 bits.
    if (l.headerSize == kCoreHeaderSize) {
        if (size < kCoreHeaderSize) {
            return Refuse(problem, "the block is too small for its bitmap header");
        }
        l.width = U16(data + 4);
        l.height = U16(data + 6);
        if (U16(data + 8) != 1) {
            return Refuse(problem, "a bitmap must have one plane");
        }
        l.bitCount = U16(data + 10);
        if (l.bitCount != 1 && l.bitCount != 4 && l.bitCount != 8 && l.bitCount != 24) {
            return Refuse(problem, "unsupported bits per pixel");
        }
        l.colorEntrySize = 3;
        l.colorCount = l.bitCount <= 8 ? (1u << l.bitCount) : 0;
        l.tableOffset = kCoreHeaderSize;
    } else if (l.headerSize >= kInfoHeaderSize && l.headerSize <= 1024) {
        // Must come before the field reads below; the smallest header let in here already covers
        // them.
        if (size < l.headerSize) {
            return Refuse(problem, "the block is too small for its bitmap header");
        }
        l.width = static_cast<int32_t>(U32(data + 4));
        // Read as signed, because a negative height means that rows run top down.
        l.height = static_cast<int32_t>(U32(data + 8));
        if (U16(data + 12) != 1) {
            return Refuse(problem, "a bitmap must have one plane");
        }
        l.bitCount = U16(data + 14);
        l.compression = U32(data + 16);
        const uint32_t clrUsed = U32(data + 32);
        switch (l.bitCount) {
            case 1:
            case 4:
            case 8:
                if (l.compression != kBiRgb) {
                    return Refuse(problem, "unsupported bitmap compression");
                }
                if (clrUsed > (1u << l.bitCount)) {
                    return Refuse(problem, "the colour table is larger than the bit depth allows");
                }
                // A count of zero stands for a full table, so 8 bits per pixel then mean 256
                // entries.
                l.colorCount = clrUsed != 0 ? clrUsed : (1u << l.bitCount);
                break;
            case 16:
            case 24:
            case 32:
                if (l.compression != kBiRgb &&
                    !(l.compression == kBiBitfields && l.bitCount != 24)) {
                    return Refuse(problem, "unsupported bitmap compression");
                }
                // A table that only suggests a palette for these depths is skipped over.
                if (clrUsed > 256) {
                    return Refuse(problem, "the colour table is too large");
                }
                l.colorCount = clrUsed;
                break;
            default:
                return Refuse(problem, "unsupported bits per pixel");
        }
        l.tableOffset = l.headerSize;
        if (l.compression == kBiBitfields) {
            // A 40-byte header is followed by the three masks; headers of 52 bytes and more
            // hold them. Sizes in between have no place for them.
            if (l.headerSize == kInfoHeaderSize) {
                if (size < kInfoHeaderSize + 12) {
                    return Refuse(problem, "the block ends inside the colour masks");
                }
                l.tableOffset += 12;
            } else if (l.headerSize < kInfoHeaderSize + 12) {
                return Refuse(problem, "the bitmap header has no room for its colour masks");
            }
            for (int i = 0; i < 3; ++i) {
                l.masks[i] = U32(data + kInfoHeaderSize + 4 * i);
            }
            // The alpha mask occupies bytes 52 to 55, so only headers of 56 bytes or more have
            // one.
            if (l.headerSize >= 56) {
                l.masks[3] = U32(data + 52);
            }
            if (l.masks[0] == 0 && l.masks[1] == 0 && l.masks[2] == 0) {
                return Refuse(problem, "the colour masks are empty");
            }
        } else if (l.bitCount == 16) {
            // Plain 16-bit pixels have five bits for each colour. Filling in the masks lets
            // DecodeDib treat them like pixels with stored masks.
            l.masks[0] = 0x7C00;
            l.masks[1] = 0x03E0;
            l.masks[2] = 0x001F;
        }
    } else {
        return Refuse(problem, "unknown bitmap header size");
    }

    // INT32_MIN is refused because DecodeDib negates the height in 32 bits, where it has no
    // positive counterpart.
    if (l.width <= 0 || l.height == 0 || l.height == INT32_MIN) {
        return Refuse(problem, "the bitmap has no pixels");
    }
    const uint64_t rows =
        static_cast<uint64_t>(l.height < 0 ? -static_cast<int64_t>(l.height) : l.height);
    if (static_cast<uint64_t>(l.width) * rows > kMaxPixels) {
        return Refuse(problem, "the bitmap is too large");
    }
    // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 is
    // 4 words, so the stride is 16 bytes for 15 used.
    const uint64_t stride = (static_cast<uint64_t>(l.width) * l.bitCount + 31) / 32 * 4;
    const uint64_t bitsOffset =
        static_cast<uint64_t>(l.tableOffset) + uint64_t{l.colorCount} * l.colorEntrySize;
    const uint64_t bitsSize = stride * rows;
    // The first test makes the subtraction in the second one valid; comparing this way also avoids
    // adding two large numbers.
    if (bitsOffset > size || bitsSize > size - bitsOffset) {
        return Refuse(problem, "the pixels reach past the end of the block");
    }
    l.stride = static_cast<size_t>(stride);
    l.bitsOffset = static_cast<size_t>(bitsOffset);
    l.bitsSize = static_cast<size_t>(bitsSize);
    *out = l;
    return true;
}

bool DecodeDib(const uint8_t* data, size_t size, ArgbImage* out, std::string* problem) {
    DibLayout l;
    if (out == nullptr || !ReadDibLayout(data, size, &l, problem)) {
        return false;
    }
    const bool topDown = l.height < 0;
    const int32_t rows = topDown ? -l.height : l.height;
    // Decoded into a local image and moved out only at the end.
    ArgbImage image;
    image.width = l.width;
    image.height = rows;
    image.pixels.resize(static_cast<size_t>(l.width) * static_cast<size_t>(rows));

    std::vector<uint32_t> palette(l.colorCount);
    for (uint32_t i = 0; i < l.colorCount; ++i) {
        const uint8_t* e = data + l.tableOffset + static_cast<size_t>(i) * l.colorEntrySize;
        // Entries hold blue, green and red in that order; further bytes are ignored and the colour
        // is made opaque.
        palette[i] = 0xFF000000u | (static_cast<uint32_t>(e[2]) << 16) |
                     (static_cast<uint32_t>(e[1]) << 8) | e[0];
    }
    bool anyAlpha = false;
    for (int32_t y = 0; y < rows; ++y) {
        // A bottom-up picture stores its last row first: with 3 rows, output row 0 comes from
        // stored row 2.
        const int32_t sourceRow = topDown ? y : rows - 1 - y;
        const uint8_t* row = data + l.bitsOffset + static_cast<size_t>(sourceRow) * l.stride;
        uint32_t* target = image.pixels.data() + static_cast<size_t>(y) * l.width;
        for (int32_t x = 0; x < l.width; ++x) {
            uint32_t argb = 0xFF000000u;
            switch (l.bitCount) {
                case 1:
                case 4:
                case 8: {
                    const size_t bit = static_cast<size_t>(x) * l.bitCount;
                    const uint32_t index =
                        (row[bit / 8] >> (8 - l.bitCount - bit % 8)) & ((1u << l.bitCount) - 1);
                    // Indexes past a short table show black rather than read past it.
                    argb = index < palette.size() ? palette[index] : 0xFF000000u;
                    break;
                }
                case 16:
                case 32: {
                    const uint32_t v =
                        l.bitCount == 16 ? U16(row + 2 * x) : U32(row + 4 * static_cast<size_t>(x));
                    if (l.bitCount == 32 && l.compression == kBiRgb) {
                        // The stored word already has the ARGB order. Whether its top byte means
                        // alpha is known only after all pixels have been seen, so it is kept and
                        // noted.
                        argb = v;
                        anyAlpha = anyAlpha || (v >> 24) != 0;
                    } else {
                        // Without an alpha mask the pixel is opaque.
                        const uint32_t a = l.masks[3] != 0 ? Channel(v, l.masks[3]) : 0xFF;
                        argb = (a << 24) | (Channel(v, l.masks[0]) << 16) |
                               (Channel(v, l.masks[1]) << 8) | Channel(v, l.masks[2]);
                    }
                    break;
                }
                case 24: {
                    const uint8_t* p = row + 3 * static_cast<size_t>(x);
                    argb = 0xFF000000u | (static_cast<uint32_t>(p[2]) << 16) |
                           (static_cast<uint32_t>(p[1]) << 8) | p[0];
                    break;
                }
                default:
                    break;
            }
            target[x] = argb;
        }
    }
    // Most programs leave the fourth byte of 32-bit pixels zero: such a picture is opaque.
    if (l.bitCount == 32 && l.compression == kBiRgb && !anyAlpha) {
        for (uint32_t& p : image.pixels) {
            p |= 0xFF000000u;
        }
    }
    *out = std::move(image);
    return true;
}

}  // namespace hmp::platform
