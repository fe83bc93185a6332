/*
 * The tests encode and decode device-independent bitmaps, the Windows picture block without a file
 * header. One encodes 32-bit pixels and decodes them again; the other builds small blocks by hand
 * for each colour depth and header form. Decoded pixels are ARGB with the top row first, whatever
 * the row order in the block.
 */
#include "platform/dib.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using hmp::platform::ArgbImage;
using hmp::platform::DecodeDib;
using hmp::platform::EncodeDib32;

// Overwrites four bytes in place, low byte first; the vector must already reach to at + 4.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

// A 40-byte info header followed by `extra` zero bytes.
std::vector<uint8_t> InfoDib(int32_t w, int32_t h, uint16_t bits, uint32_t compression,
                             uint32_t clrUsed, size_t extra) {
    std::vector<uint8_t> b(40 + extra, 0);
    Put32(b, 0, 40);
    Put32(b, 4, static_cast<uint32_t>(w));
    Put32(b, 8, static_cast<uint32_t>(h));
    b[12] = 1;
    // Only the low byte of the depth is written, which is enough for depths up to 32.
    b[14] = static_cast<uint8_t>(bits);
    Put32(b, 16, compression);
    Put32(b, 32, clrUsed);
    return b;
}

TEST(Dib, EncodedPictureHasTopDownHeaderAndDecodesBack) {
    const uint32_t pixels[6] = {0xFF112233, 0x80445566, 0x00000000,
                                0xFFFFFFFF, 0x01020304, 0xFF000000};
    const std::vector<uint8_t> block = EncodeDib32(2, 3, pixels);
    ASSERT_EQ(block.size(), 64u) << "40-byte header and 2 x 3 pixels";
    int32_t height = 0;
    std::memcpy(&height, block.data() + 8, 4);
    // A negative height marks rows stored from the top down.
    EXPECT_EQ(height, -3);
    EXPECT_EQ(block[14], 32);

    ArgbImage image;
    std::string problem;
    ASSERT_TRUE(DecodeDib(block.data(), block.size(), &image, &problem)) << problem;
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 3);
    // The third pixel keeps alpha 0 next to pixels with other alpha values, unlike the blocks
    // below in which all alpha bytes are zero.
    EXPECT_EQ(image.pixels, std::vector<uint32_t>(pixels, pixels + 6));
}

TEST(Dib, ReadsTheCommonForms) {
    ArgbImage image;
    std::string problem;

    // 24 bits, bottom-up, rows padded to four bytes.
    auto rgb = InfoDib(1, 2, 24, 0, 0, 8);
    rgb[40] = 0x01, rgb[41] = 0x02, rgb[42] = 0x03;  // bottom row (blue, green, red)
    rgb[44] = 0x0a, rgb[45] = 0x0b, rgb[46] = 0x0c;  // top row
    ASSERT_TRUE(DecodeDib(rgb.data(), rgb.size(), &image, &problem)) << problem;
    // The row stored last is the top one, so it comes out first. Its bytes 0a 0b 0c are blue,
    // green, red and give 0xFF0c0b0a.
    EXPECT_EQ(image.pixels, (std::vector<uint32_t>{0xFF0c0b0a, 0xFF030201}));

    // 8 bits with a two-entry table.
    auto pal = InfoDib(2, 1, 8, 0, 2, 8 + 4);
    // With two colours declared, the table takes bytes 40 to 47 and the pixel indices start at 48.
    // Indices 1 and 0 pick the second colour, then the first.
    Put32(pal, 40, 0x00112233);
    Put32(pal, 44, 0x00445566);
    pal[48] = 1, pal[49] = 0;
    ASSERT_TRUE(DecodeDib(pal.data(), pal.size(), &image, &problem)) << problem;
    EXPECT_EQ(image.pixels, (std::vector<uint32_t>{0xFF445566, 0xFF112233}));

    // 1 bit, table of two.
    auto mono = InfoDib(3, 1, 1, 0, 0, 8 + 4);
    // A colour count of 0 means the full table for the depth, here two entries. The first stays
    // black, and the leftmost pixel is the highest bit.
    Put32(mono, 44, 0x00FFFFFF);
    mono[48] = 0xA0;  // 1 0 1
    ASSERT_TRUE(DecodeDib(mono.data(), mono.size(), &image, &problem)) << problem;
    EXPECT_EQ(image.pixels, (std::vector<uint32_t>{0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}));

    // 16 bits, 5-5-5.
    auto hi = InfoDib(1, 1, 16, 0, 0, 4);
    hi[40] = 0x1F;  // pure blue
    ASSERT_TRUE(DecodeDib(hi.data(), hi.size(), &image, &problem)) << problem;
    // The five blue bits are all set, so 31 must widen to 255 rather than stay at 248.
    EXPECT_EQ(image.pixels, (std::vector<uint32_t>{0xFF0000FF}));

    // 32 bits with masks after a 40-byte header; zero fourth bytes mean opaque elsewhere.
    auto bf = InfoDib(1, 1, 32, 3, 0, 12 + 4);
    // The red, green and blue masks take 12 bytes between header and pixels, which moves the pixel
    // to offset 52.
    Put32(bf, 40, 0x00FF0000);
    Put32(bf, 44, 0x0000FF00);
    Put32(bf, 48, 0x000000FF);
    Put32(bf, 52, 0x00123456);
    ASSERT_TRUE(DecodeDib(bf.data(), bf.size(), &image, &problem)) << problem;
    EXPECT_EQ(image.pixels, (std::vector<uint32_t>{0xFF123456}));

    auto opaque = InfoDib(1, 1, 32, 0, 0, 4);
    Put32(opaque, 40, 0x00ABCDEF);
    ASSERT_TRUE(DecodeDib(opaque.data(), opaque.size(), &image, &problem)) << problem;
    EXPECT_EQ(image.pixels, (std::vector<uint32_t>{0xFFABCDEF}));

    // 12-byte core header, 24 bits.
    std::vector<uint8_t> core = {12, 0, 0, 0, 1, 0, 1, 0, 1, 0, 24, 0, 0x10, 0x20, 0x30, 0};
    // The core header stores width and height in two bytes each. The pixel follows at offset 12,
    // with one byte of row padding.
    ASSERT_TRUE(DecodeDib(core.data(), core.size(), &image, &problem)) << problem;
    EXPECT_EQ(image.pixels, (std::vector<uint32_t>{0xFF302010}));
}

}  // namespace
