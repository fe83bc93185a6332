/*
 * The tests cover a PNG codec for 32-bit ARGB pixels and a bitmap context that owns a copy of its
 * pixels. A generated gradient serves as input to both, and results are compared pixel by pixel.
 * For the context, they also check that a refused size or source removes the previous picture
 * instead of leaving it in place.
 */
#include "platform/bm_context.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using namespace hmp::platform;

namespace {

// Builds rows from the top, each pixel as alpha, red, green, blue from the high byte down. Pixel
// (1, 1) has alpha 37 + 11 = 48, red 40 and green 50, giving 0x3028325A. Red fits its byte up to x
// = 6 and green up to y = 5, so larger pictures would spill into the neighbouring channel.
std::vector<uint32_t> Gradient(int32_t width, int32_t height) {
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const auto alpha = static_cast<uint32_t>((x * 37 + y * 11) % 256);
            pixels.push_back(alpha << 24 | static_cast<uint32_t>(x * 40) << 16 |
                             static_cast<uint32_t>(y * 50) << 8 | 0x5Au);
        }
    }
    return pixels;
}

}  // namespace

TEST(PngCodec, RoundTripsArgbExactly) {
    // The sides differ so that swapping width and height would show. Pixel (0, 0) has alpha 0 but
    // blue 0x5A, so a codec that premultiplied colours would fail the comparison.
    const std::vector<uint32_t> pixels = Gradient(5, 3);
    std::vector<uint8_t> png;
    ASSERT_TRUE(EncodePng(5, 3, pixels.data(), png));
    ASSERT_GT(png.size(), 8u);
    // The eight-byte PNG signature has the letter P as its second byte.
    EXPECT_EQ(png[1], 'P');
    std::vector<uint32_t> decoded;
    ASSERT_TRUE(DecodePng(png.data(), png.size(), 5, 3, decoded));
    EXPECT_EQ(decoded, pixels);
}

TEST(PngCodec, RefusesDamagedDataAndWrongSizes) {
    const std::vector<uint32_t> pixels = Gradient(4, 4);
    std::vector<uint8_t> png;
    ASSERT_TRUE(EncodePng(4, 4, pixels.data(), png));
    std::vector<uint32_t> decoded;
    // The caller states the size it expects, and a picture of any other size is refused even when
    // the data is intact.
    EXPECT_FALSE(DecodePng(png.data(), png.size(), 4, 5, decoded));
    EXPECT_FALSE(DecodePng(png.data(), png.size(), 3, 4, decoded));
    EXPECT_FALSE(DecodePng(png.data(), png.size() / 2, 4, 4, decoded));
    std::vector<uint8_t> garbage(64, 0xAB);
    EXPECT_FALSE(DecodePng(garbage.data(), garbage.size(), 4, 4, decoded));
    // Ten thousand million pixels would need 40 GB, so the size must be refused without trying to
    // hold them.
    EXPECT_FALSE(DecodePng(png.data(), png.size(), 100000, 100000, decoded));
    // None of the failed decodes above may leave partial pixels behind.
    EXPECT_TRUE(decoded.empty());
    EXPECT_FALSE(EncodePng(0, 4, pixels.data(), png));
    EXPECT_FALSE(EncodePng(4, 4, nullptr, png));
}

TEST(BitmapContext, CopiesPixelsAndStartsEmpty) {
    KVBMContext context;
    EXPECT_EQ(context.GetWidth(), 0);
    EXPECT_EQ(context.GetPixels(), nullptr);
    std::vector<uint32_t> pixels = Gradient(2, 2);
    context.CreateFromPixels(2, 2, pixels.data());
    // The first gradient pixel is 0x0000005A, so zeroing the source would be noticed if the
    // context shared the caller's memory.
    pixels[0] = 0;
    EXPECT_EQ(context.GetWidth(), 2);
    EXPECT_EQ(context.GetHeight(), 2);
    EXPECT_EQ(context.GetPixels()[0], Gradient(2, 2)[0]);
    context.CreateFromPixels(-1, 2, pixels.data());
    EXPECT_EQ(context.GetPixels(), nullptr);
}

TEST(BitmapContext, CreateMakesTransparentPixelsOrNothing) {
    KVBMContext context;
    context.Create(3, 2);
    ASSERT_NE(context.GetPixels(), nullptr);
    EXPECT_EQ(context.GetWidth(), 3);
    EXPECT_EQ(context.GetHeight(), 2);
    EXPECT_EQ(std::vector<uint32_t>(context.GetPixels(), context.GetPixels() + 6),
              std::vector<uint32_t>(6, 0u));

    const struct {
        int32_t width;
        int32_t height;
    } refused[] = {{0, 4}, {4, 0}, {-3, 2}, {2, -3}, {100000, 100000}, {INT32_MAX, 1}};
    for (const auto& size : refused) {
        // A good picture is made first in each round, so the null pointer afterwards proves that
        // the refusal dropped it. The INT32_MAX case has only one row, but that row needs about 8
        // GB, more than a 32-bit byte count can hold.
        context.Create(3, 2);
        context.Create(size.width, size.height);
        EXPECT_EQ(context.GetPixels(), nullptr) << size.width << " x " << size.height;
        EXPECT_EQ(context.GetWidth(), 0);
        EXPECT_EQ(context.GetHeight(), 0);
    }
}

TEST(BitmapContext, CreateFromScan0CopiesRowsAtTheirStride) {
    // Three rows of two pixels, each row padded with one word that must not be copied.
    const uint32_t memory[9] = {0xFF000001, 0xFF000002, 0xDEADBEEF,  //
                                0x80000003, 0x80000004, 0xDEADBEEF,  //
                                0x00000005, 0x00000006, 0xDEADBEEF};
    const std::vector<uint32_t> topDown = {0xFF000001, 0xFF000002, 0x80000003,
                                           0x80000004, 0x00000005, 0x00000006};
    KVBMContext context;
    // The stride is in bytes: 12 covers two pixels of four bytes and one padding word.
    context.CreateFromScan0(2, 3, 12, memory);
    ASSERT_NE(context.GetPixels(), nullptr);
    EXPECT_EQ(std::vector<uint32_t>(context.GetPixels(), context.GetPixels() + 6), topDown);

    // A negative stride starts at the last row in memory and walks up: the picture is the
    // memory upside down.
    context.CreateFromScan0(2, 3, -12, memory + 6);
    ASSERT_NE(context.GetPixels(), nullptr);
    const std::vector<uint32_t> bottomUp = {0x00000005, 0x00000006, 0x80000003,
                                            0x80000004, 0xFF000001, 0xFF000002};
    EXPECT_EQ(std::vector<uint32_t>(context.GetPixels(), context.GetPixels() + 6), bottomUp);

    // The copy is independent of the caller's memory.
    uint32_t scratch[2] = {1, 2};
    context.CreateFromScan0(2, 1, 8, scratch);
    scratch[0] = 99;
    EXPECT_EQ(context.GetPixels()[0], 1u);

    // A stride shorter than a row, or no memory, leaves no picture.
    context.CreateFromScan0(2, 3, 4, memory);
    EXPECT_EQ(context.GetPixels(), nullptr);
    // The length of the stride counts, not its sign: 4 bytes cannot hold a row of 8.
    context.CreateFromScan0(2, 3, -4, memory + 6);
    EXPECT_EQ(context.GetPixels(), nullptr);
    context.CreateFromScan0(2, 3, 12, nullptr);
    EXPECT_EQ(context.GetPixels(), nullptr);
    EXPECT_EQ(context.GetWidth(), 0);
}
