/*
 * The tests pin the byte layout of numbers and UTF-16 text, low byte first whatever the machine's
 * own order. Appending is compared with literal bytes, while storing and loading are checked
 * against each other.
 */
#include "platform/byte_order.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using hmp::platform::AppendLittleEndian;
using hmp::platform::AppendUtf16LittleEndian;
using hmp::platform::LoadLittleEndian;
using hmp::platform::StoreLittleEndian;
using hmp::platform::Utf16FromLittleEndian;
using Bytes = std::vector<uint8_t>;

// The type argument fixes the width: 0x1234 as uint16_t gives two bytes, as uint32_t it would give
// four.
template <class T>
Bytes Packed(T value) {
    Bytes bytes;
    AppendLittleEndian(bytes, value);
    return bytes;
}

TEST(ByteOrder, NumbersAreStoredLowByteFirst) {
    EXPECT_EQ(Packed<uint16_t>(0x1234), (Bytes{0x34, 0x12}));
    EXPECT_EQ(Packed<int16_t>(-2), (Bytes{0xFE, 0xFF}));
    EXPECT_EQ(Packed<uint32_t>(0x89ABCDEF), (Bytes{0xEF, 0xCD, 0xAB, 0x89}));
    EXPECT_EQ(Packed<int32_t>(-1), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Packed<uint64_t>(0x0102030405060708), (Bytes{8, 7, 6, 5, 4, 3, 2, 1}));
    // 1.5 is 0x3FF8000000000000; 1.5f is 0x3FC00000.
    EXPECT_EQ(Packed(1.5), (Bytes{0, 0, 0, 0, 0, 0, 0xF8, 0x3F}));
    EXPECT_EQ(Packed(1.5f), (Bytes{0, 0, 0xC0, 0x3F}));
    EXPECT_EQ(Packed(u'\u20AC'), (Bytes{0xAC, 0x20}));
}

TEST(ByteOrder, LoadReadsWhatStoreWrote) {
    uint8_t bytes[8];
    StoreLittleEndian(-123456789, bytes);
    EXPECT_EQ(LoadLittleEndian<int32_t>(bytes), -123456789);
    // 0.1 has no exact binary form, so equality holds only because the bits are carried over
    // unchanged.
    StoreLittleEndian(-0.1, bytes);
    EXPECT_EQ(LoadLittleEndian<double>(bytes), -0.1);
    const uint8_t word[] = {0x01, 0x80};
    EXPECT_EQ(LoadLittleEndian<uint16_t>(word), 0x8001);
    // The same two bytes read as signed give 0x8001 - 0x10000 = -32767.
    EXPECT_EQ(LoadLittleEndian<int16_t>(word), -32767);
}

TEST(ByteOrder, Utf16TextTwoBytesAUnit) {
    // The last character lies beyond U+FFFF and becomes the pair D83D DE00, so four characters
    // make five units and ten bytes.
    const std::u16string text = u"A\u00E9\u20AC\U0001F600";
    std::string bytes;
    AppendUtf16LittleEndian(bytes, text);
    // The explicit length is needed because the bytes contain zeros.
    EXPECT_EQ(bytes, std::string("A\0\xE9\0\xAC\x20\x3D\xD8\x00\xDE", 10));
    const auto* raw = reinterpret_cast<const uint8_t*>(bytes.data());
    EXPECT_EQ(Utf16FromLittleEndian(raw, bytes.size()), text);
    // An odd last byte is no unit.
    EXPECT_EQ(Utf16FromLittleEndian(raw, 3), u"A");
    EXPECT_EQ(Utf16FromLittleEndian(raw, 0), u"");
}

}  // namespace
