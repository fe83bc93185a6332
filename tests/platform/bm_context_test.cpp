#include "platform/bm_context.h"

#include <gtest/gtest.h>

using namespace hmp::platform;

namespace {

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
    const std::vector<uint32_t> pixels = Gradient(5, 3);
    std::vector<uint8_t> png;
    ASSERT_TRUE(EncodePng(5, 3, pixels.data(), png));
    ASSERT_GT(png.size(), 8u);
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
    EXPECT_FALSE(DecodePng(png.data(), png.size(), 4, 5, decoded));
    EXPECT_FALSE(DecodePng(png.data(), png.size(), 3, 4, decoded));
    EXPECT_FALSE(DecodePng(png.data(), png.size() / 2, 4, 4, decoded));
    std::vector<uint8_t> garbage(64, 0xAB);
    EXPECT_FALSE(DecodePng(garbage.data(), garbage.size(), 4, 4, decoded));
    EXPECT_FALSE(DecodePng(png.data(), png.size(), 100000, 100000, decoded));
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
    pixels[0] = 0;
    EXPECT_EQ(context.GetWidth(), 2);
    EXPECT_EQ(context.GetHeight(), 2);
    EXPECT_EQ(context.GetPixels()[0], Gradient(2, 2)[0]);
    context.CreateFromPixels(-1, 2, pixels.data());
    EXPECT_EQ(context.GetPixels(), nullptr);
}
