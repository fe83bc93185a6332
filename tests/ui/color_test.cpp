/*
 * Checks how a colour value converts to 32-bit ARGB, is built from Windows colour values, compares
 * and is stored. Make sets the kind and the colour bytes directly, so expected values do not rest
 * on the conversions under test. Store writes a colour to an archive in memory and returns the
 * bytes; Load runs bytes back through the same Serialize, which gives the round trips.
 */
#include "ui/graphics/color.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"

namespace {

KV_COLOR Make(uint8_t kind, uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
    KV_COLOR c;
    c.kindWord[0] = kind;
    c.value[0] = a;
    c.value[1] = r;
    c.value[2] = g;
    c.value[3] = b;
    return c;
}

TEST(Color, ConvertsToArgbByKind) {
    struct Case {
        KV_COLOR color;
        uint32_t argb;
    } cases[] = {
        {KV_COLOR(), 0xFF000000u},                       // the default is opaque black
        {Make(1, 0, 255, 0, 0), 0xFFFF0000u},            // byte 0 ignored outside kind 2
        {Make(1, 0x37, 255, 0, 0), 0xFFFF0000u},         //
        {Make(0, 0x00, 0x12, 0x34, 0x56), 0xFF123456u},  //
        {Make(3, 0x10, 1, 2, 3), 0xFF010203u},           //
        {Make(2, 0x00, 10, 20, 30), 0x000A141Eu},        // kind 2 keeps its alpha: transparent
        {Make(2, 0x80, 10, 20, 30), 0x800A141Eu},        //
        {Make(9, 0x00, 10, 20, 30), 0xFF0A141Eu},        // unknown kinds paint opaque
    };
    for (const Case& c : cases) {
        uint32_t out = 0;
        EXPECT_EQ(KVColorToArgb(c.color, &out), c.argb);
        EXPECT_EQ(out, c.argb);
    }
}

TEST(Color, BuildsFromWindowsColourValues) {
    // 0xAABBGGRR: red in the low byte.
    const KV_COLOR fromValue(0xFF0000FFu);
    EXPECT_EQ(fromValue.Kind(), 1);
    EXPECT_EQ(KVColorToArgb(fromValue), 0xFFFF0000u);

    KV_COLOR c;
    KV_COLOR::FromRGB(c, 0xFF0000FFu);
    EXPECT_EQ(c.Kind(), 2);
    EXPECT_EQ(std::vector<uint8_t>(c.value, c.value + 4), (std::vector<uint8_t>{255, 255, 0, 0}));
    // The third argument becomes the alpha byte, here in place of the 0xFF at the top of the
    // value. In the last case 70 is 0x46 and the low byte 0x11 is red, giving 0x46112233.
    KV_COLOR::FromRGB(c, 0xFF0000FFu, 70);
    EXPECT_EQ(c.value[0], 70);
    KV_COLOR::FromRGB(c, 0x00332211u, 70);
    EXPECT_EQ(KVColorToArgb(c), 0x46112233u);
}

TEST(Color, ComparesKindAndValue) {
    EXPECT_TRUE(Make(1, 1, 2, 3, 4).IsEqual(Make(1, 1, 2, 3, 4)));
    EXPECT_FALSE(Make(1, 1, 2, 3, 4).IsEqual(Make(2, 1, 2, 3, 4)));
    // Byte 0 counts for equality even though the conversion to ARGB ignores it for kind 1.
    EXPECT_FALSE(Make(1, 1, 2, 3, 4).IsEqual(Make(1, 0, 2, 3, 4)));
    EXPECT_TRUE(Make(0, 1, 2, 3, 4).IsEqual(Make(0, 1, 2, 3, 4)));
    EXPECT_TRUE(Make(3, 1, 2, 3, 4).IsEqual(Make(3, 1, 2, 3, 4)));
    // An unknown kind does not even equal a colour with the same bytes.
    EXPECT_FALSE(Make(7, 1, 2, 3, 4).IsEqual(Make(7, 1, 2, 3, 4)));
    KV_COLOR copy;
    copy.Assign(Make(2, 9, 8, 7, 6));
    EXPECT_TRUE(copy.IsEqual(Make(2, 9, 8, 7, 6)));
}

// The archive's last argument picks the direction of Serialize: false stores, true loads. Tell()
// marks the end of the written bytes, so spare room in the buffer is left out.
std::vector<uint8_t> Store(KV_COLOR color) {
    CZRMemoryFile file(size_t{0}, 64);
    CZRArch archive(&file, false);
    color.Serialize(archive);
    EXPECT_FALSE(archive.IsFailed());
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.Tell());
}

// The colour starts with 0xEE in its four colour bytes, so that a byte the load leaves alone shows
// up in a comparison.
KV_COLOR Load(std::vector<uint8_t> bytes, bool* failed = nullptr) {
    CZRArch archive(bytes.data(), bytes.size(), true);
    KV_COLOR color = Make(1, 0xEE, 0xEE, 0xEE, 0xEE);
    color.Serialize(archive);
    if (failed != nullptr) {
        *failed = archive.IsFailed();
    }
    return color;
}

std::vector<uint8_t> Doubles(std::initializer_list<double> values) {
    // Sized once: growing by insert trips a false overflow alarm in optimised builds.
    std::vector<uint8_t> bytes(values.size() * 8);
    size_t offset = 0;
    for (double v : values) {
        std::memcpy(bytes.data() + offset, &v, 8);
        offset += 8;
    }
    return bytes;
}

TEST(Color, StoresEachKindInItsOwnForm) {
    struct Case {
        KV_COLOR color;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {Make(0, 0x11, 0x22, 0x33, 0x44), {0, 0, 0, 0, 0x11, 0x22, 0x33, 0x44}},
        {Make(1, 0x11, 0x22, 0x33, 0x44), {1, 0, 0, 0, 0x11, 0x22, 0x33, 0x44}},
        {Make(2, 0x11, 0x22, 0x33, 0x44), {2, 0, 0, 0, 0x11, 0x22, 0x33, 0x44}},
        {Make(5, 0x11, 0x22, 0x33, 0x44), {5, 0, 0, 0}},  // unknown kind: the kind word alone
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Store(c.color), c.bytes) << "kind " << int{c.color.Kind()};
        // Kind 5 skips the round trip: its colour bytes are not stored, and an unknown kind does
        // not compare equal.
        if (c.color.Kind() <= 3) {
            EXPECT_TRUE(Load(c.bytes).IsEqual(c.color)) << "kind " << int{c.color.Kind()};
        }
    }
    // The bytes 1-3 of the kind word travel with it.
    KV_COLOR marked = Make(1, 1, 2, 3, 4);
    marked.kindWord[2] = 0x5A;
    EXPECT_EQ(Load(Store(marked)).kindWord[2], 0x5A);
}

TEST(Color, StoresKindThreeAsPercentages) {
    std::vector<uint8_t> expected = {3, 0, 0, 0};
    // Each byte is stored as value * 100 / 255 in a double: 255 gives 100, 128 gives 50.196 and 51
    // gives 20.
    const std::vector<uint8_t> doubles = Doubles({100.0, 50.19607843137255, 0.0, 20.0});
    expected.insert(expected.end(), doubles.begin(), doubles.end());
    EXPECT_EQ(Store(Make(3, 255, 128, 0, 51)), expected);
    EXPECT_TRUE(Load(expected).IsEqual(Make(3, 255, 128, 0, 51)));
}

// A percentage turned back into a byte can land just beside a whole number, so each byte value is
// tried for an exact return.
TEST(Color, KindThreeRoundTripsEveryByteValue) {
    for (int v = 0; v < 256; ++v) {
        const auto b = static_cast<uint8_t>(v);
        const KV_COLOR color = Make(3, b, b, static_cast<uint8_t>(255 - v), b);
        EXPECT_TRUE(Load(Store(color)).IsEqual(color)) << v;
    }
}

TEST(Color, DamagedPercentagesClampToAByteAndShortDataFails) {
    std::vector<uint8_t> bytes = {3, 0, 0, 0};
    const std::vector<uint8_t> doubles =
        Doubles({1e300, -5.0, std::numeric_limits<double>::quiet_NaN(), 100.0});
    bytes.insert(bytes.end(), doubles.begin(), doubles.end());
    // 1e300 is held at 255, -5 and NaN become 0, and 100 percent is a full 255.
    EXPECT_TRUE(Load(bytes).IsEqual(Make(3, 255, 0, 0, 255)));

    bool failed = false;
    // Kind 1 needs four colour bytes after its kind word, but just one follows here.
    Load({1, 0, 0, 0, 7}, &failed);
    EXPECT_TRUE(failed);
}

}  // namespace
