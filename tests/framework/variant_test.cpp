/*
 * Pins down the variant's stored form and its behaviour as a value: comparison, conversion, string
 * reuse, copying and the refusal of damaged input. Write serves both directions, and the archive's
 * flag decides whether it stores or loads, so Store and Load wrap the same call. A stored value is
 * a four-byte little-endian type number followed by its payload; strings and byte blocks put a
 * four-byte count before theirs.
 */
#include "framework/persistence/variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"

using namespace hmp::persistence;
using Bytes = std::vector<uint8_t>;

namespace {

// The parameter is not const because Write can also load into the value. Tell() bounds the copy to
// what was written, and the bytes are copied out before the file is destroyed.
Bytes Store(CZRVariant& value) {
    CZRMemoryFile file(size_t{0}, 32);
    CZRArch arch(&file, false);
    value.Write(arch);
    EXPECT_FALSE(arch.IsFailed());
    return Bytes(file.GetBuffer(), file.GetBuffer() + file.Tell());
}

// Loads a variant from bytes; the archive's failure flag comes back through failed.
CZRVariant Load(Bytes bytes, bool* failed = nullptr, int64_t* remaining = nullptr) {
    CZRArch arch(bytes.data(), bytes.size(), true);
    CZRVariant value;
    // The archive was opened for loading, so this call reads into the value.
    value.Write(arch);
    if (failed != nullptr) {
        *failed = arch.IsFailed();
    }
    if (remaining != nullptr) {
        *remaining = arch.GetRemaining();
    }
    return value;
}

// Makes a byte block by loading its stored form. The count fills only the lowest of its four
// bytes, so content must stay under 256 bytes; {9, 8, 7} becomes 8,0,0,0, 3,0,0,0, 9,8,7.
CZRVariant ByteBlock(const Bytes& content) {
    Bytes stored = {8, 0, 0, 0, static_cast<uint8_t>(content.size()), 0, 0, 0};
    stored.insert(stored.end(), content.begin(), content.end());
    return Load(stored);
}

}  // namespace

// Each kind with its stored bytes; storing gives them, loading them gives an equal value and
// consumes exactly them.
struct VariantCase {
    const char* name;
    std::function<void(CZRVariant&)> set;
    Bytes bytes;
    friend std::ostream& operator<<(std::ostream& out, const VariantCase& c) {
        return out << c.name;
    }
};

class VariantKinds : public ::testing::TestWithParam<VariantCase> {};

TEST_P(VariantKinds, StoreAsGoldenBytesAndRoundTrip) {
    CZRVariant value;
    GetParam().set(value);
    EXPECT_EQ(Store(value), GetParam().bytes);
    // Both start at values the checks below reject, so Load has to set them.
    bool failed = true;
    int64_t remaining = -1;
    CZRVariant loaded = Load(GetParam().bytes, &failed, &remaining);
    EXPECT_FALSE(failed);
    EXPECT_EQ(remaining, 0);
    EXPECT_EQ(loaded.GetType(), value.GetType());
    EXPECT_TRUE(loaded.IsEqual(value));
    // Stricter than IsEqual, which forgives small differences between doubles.
    EXPECT_EQ(Store(loaded), GetParam().bytes);
}

// Case names become test names, so they must be unique and alphanumeric. Int -2 is stored in two's
// complement as FE FF FF FF, and float 1.5 is 0x3FC00000, lowest byte first. A string's count is
// in UTF-16 units, not bytes: "ab" has count 2 and four bytes of text.
INSTANTIATE_TEST_SUITE_P(
    Table, VariantKinds,
    ::testing::Values(
        VariantCase{"Empty", [](CZRVariant&) {}, {0, 0, 0, 0}},
        VariantCase{"Char", [](CZRVariant& v) { v.SetChar('Z'); }, {1, 0, 0, 0, 'Z'}},
        VariantCase{
            "Int", [](CZRVariant& v) { v.SetInt(-2); }, {2, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}},
        VariantCase{
            "Float", [](CZRVariant& v) { v.SetFloat(1.5f); }, {3, 0, 0, 0, 0, 0, 0xC0, 0x3F}},
        VariantCase{"String",
                    [](CZRVariant& v) { v.SetString(u"ab"); },
                    {4, 0, 0, 0, 2, 0, 0, 0, 0x61, 0, 0x62, 0}},
        VariantCase{
            "EmptyString", [](CZRVariant& v) { v.SetString(u""); }, {4, 0, 0, 0, 0, 0, 0, 0}},
        VariantCase{"Long", [](CZRVariant& v) { v.SetLong(0x01020304); }, {5, 0, 0, 0, 4, 3, 2, 1}},
        VariantCase{"Double",
                    [](CZRVariant& v) { v.SetDouble(1.0); },
                    {6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        VariantCase{"Bool", [](CZRVariant& v) { v.SetBool(true); }, {7, 0, 0, 0, 1}},
        VariantCase{"Bytes",
                    [](CZRVariant& v) {
                        v = ByteBlock({9, 8, 7});
                    },
                    {8, 0, 0, 0, 3, 0, 0, 0, 9, 8, 7}},
        VariantCase{"NoBytes", [](CZRVariant& v) { v = ByteBlock({}); }, {8, 0, 0, 0, 0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Variant, ComparesByKindWithATolerantDouble) {
    CZRVariant a;
    CZRVariant b;
    a.SetDouble(0.1);
    // The difference of 0.0000005 is within the tolerance; the next one, 0.0000011, is outside it.
    b.SetDouble(0.1000005);
    EXPECT_TRUE(a.IsEqual(b));
    b.SetDouble(0.1000011);
    EXPECT_FALSE(a.IsEqual(b));

    // Equal numbers of different kinds are unequal, though both convert to 5.0.
    a.SetInt(5);
    b.SetLong(5);
    EXPECT_FALSE(a.IsEqual(b));
    EXPECT_EQ(a.GetAsDouble(), 5.0);
    EXPECT_EQ(b.GetAsDouble(), 5.0);

    a.SetString(u"x");
    b.SetString(u"xy");
    EXPECT_FALSE(a.IsEqual(b));
    b.SetString(u"x");
    EXPECT_TRUE(a.IsEqual(b));

    EXPECT_FALSE(ByteBlock({1, 2}).IsEqual(ByteBlock({1, 3})));
    EXPECT_TRUE(ByteBlock({1, 2}).IsEqual(ByteBlock({1, 2})));
    EXPECT_TRUE(CZRVariant().IsEqual(CZRVariant()));
}

TEST(Variant, ConvertsNumbersOnly) {
    CZRVariant v;
    // Conversion cuts toward zero, so -2.7 gives -2 and not -3.
    v.SetDouble(-2.7);
    EXPECT_EQ(v.GetAsInt64(), -2);
    v.SetDouble(1e20);
    // Too large a double stops at the 32-bit maximum, although the result type has 64 bits.
    EXPECT_EQ(v.GetAsInt64(), INT32_MAX);
    v.SetDouble(std::nan(""));
    EXPECT_EQ(v.ToInt64(), 0);
    v.SetFloat(2.5f);
    EXPECT_EQ(v.ToDouble(), 2.5);
    // A float of 2.5 is not true, while a long of 3 is: a nonzero value alone does not decide it.
    EXPECT_FALSE(v.GetAsBool());
    v.SetLong(3);
    EXPECT_TRUE(v.GetAsBool());
    v.SetBool(true);
    EXPECT_TRUE(v.GetAsBool());
    // A bool does not count as a number here, and neither does the text "12" below, which is not
    // parsed.
    EXPECT_EQ(v.GetAsDouble(), 0);
    v.SetString(u"12");
    EXPECT_EQ(v.GetAsInt64(), 0);
    EXPECT_EQ(v.GetAsDouble(), 0);
    v.SetChar('c');
    EXPECT_EQ(v.GetChar(), 'c');
    EXPECT_EQ(std::u16string(v.GetString()), u"");  // never null
    v.SetInt(1);
    // The earlier 'c' must not show through once the kind is an int.
    EXPECT_EQ(v.GetChar(), 0);
}

TEST(Variant, ReusesAStringBufferThatIsLargeEnough) {
    CZRVariant v;
    v.SetString(u"nineteen characters");
    const char16_t* buffer = v.GetString();
    v.SetString(u"ten chars!");
    EXPECT_EQ(v.GetString(), buffer);
    EXPECT_EQ(std::u16string(v.GetString()), u"ten chars!");
    // Source and destination overlap in the same buffer, so SetString must not free or overwrite
    // the text before it has read it.
    v.SetString(v.GetString() + 4);  // its own text
    EXPECT_EQ(std::u16string(v.GetString()), u"chars!");
    v.SetString(u"a text longer than the buffer it had");
    EXPECT_EQ(std::u16string(v.GetString()), u"a text longer than the buffer it had");
}

TEST(Variant, CopiesOwnTheirData) {
    CZRVariant original = ByteBlock({1, 2, 3});
    CZRVariant copy(original);
    // Changing the original would expose a copy that merely shared its block.
    original.SetInt(0);
    ASSERT_EQ(copy.GetByteCount(), 3);
    EXPECT_EQ(copy.GetBytes()[2], 3);
    CZRVariant text;
    text.SetString(u"t");
    // Assignment also has to replace the byte block that copy held with a value of another kind.
    copy = text;
    text.SetString(u"changed");
    EXPECT_EQ(std::u16string(copy.GetString()), u"t");
}

TEST(Variant, FormatsNumbersAndColours) {
    std::pair<std::u16string, std::u16string> target{u"Pattern", u""};
    FormatIntValue(target, -42);
    EXPECT_EQ(target.second, u"-42");
    // The upper three bytes become six lowercase hex digits and the lowest byte is dropped:
    // 0x12AB34FF gives 12ab34. Leading zeros stay, so 0x00000100 gives 000001.
    FormatColorValue(target, 0x12AB34FFu);
    EXPECT_EQ(target.second, u"12ab34");
    FormatColorValue(target, 0x00000100u);
    EXPECT_EQ(target.second, u"000001");
    EXPECT_EQ(target.first, u"Pattern");
}

struct DamagedVariant {
    const char* name;
    Bytes bytes;
    friend std::ostream& operator<<(std::ostream& out, const DamagedVariant& c) {
        return out << c.name;
    }
};

class DamagedVariants : public ::testing::TestWithParam<DamagedVariant> {};

// The value must end up empty even where a valid type number was read before the data ran out, as
// in TruncatedInt.
TEST_P(DamagedVariants, FailTheArchiveAndLeaveAnEmptyValue) {
    bool failed = false;
    CZRVariant value = Load(GetParam().bytes, &failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(value.GetType(), CZRVariant::kEmpty);
}

// UnknownType is one past the byte block's 8. HugeStringCount asks for 0x3FFFFFFF units, whose
// 0x7FFFFFFE bytes still fit a signed 32-bit size, so an overflow check alone would not refuse it.
// TruncatedString promises three units, six bytes, but holds four.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedVariants,
    ::testing::Values(DamagedVariant{"NoType", {}}, DamagedVariant{"ShortType", {2, 0}},
                      DamagedVariant{"UnknownType", {9, 0, 0, 0}},
                      DamagedVariant{"NegativeType", {0xFF, 0xFF, 0xFF, 0xFF}},
                      DamagedVariant{"TruncatedInt", {2, 0, 0, 0, 1, 0}},
                      DamagedVariant{"TruncatedDouble", {6, 0, 0, 0, 1, 2, 3, 4}},
                      DamagedVariant{"NegativeStringCount", {4, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
                      DamagedVariant{"HugeStringCount",
                                     {4, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x3F, 'a', 0}},
                      DamagedVariant{"TruncatedString", {4, 0, 0, 0, 3, 0, 0, 0, 'a', 0, 'b', 0}},
                      DamagedVariant{"HugeByteCount", {8, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1}},
                      DamagedVariant{"TruncatedBytes", {8, 0, 0, 0, 4, 0, 0, 0, 1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });
