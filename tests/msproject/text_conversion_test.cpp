/*
 * Checks literal replacement and the conversions between UTF-8 and UTF-16 against exact results. A
 * conversion whose destination is too small must return null and leave an empty string there.
 */
#include "msproject/text_conversion.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ReplaceAllSubstrings, InsertedTextIsNotScannedAgain) {
    struct Case {
        std::u16string text, from, to, expected;
    } cases[] = {
        {u"a\nb\n", u"\n", u"\r\n", u"a\r\nb\r\n"},
        {u"aaa", u"a", u"aa", u"aaaaaa"},
        {u"", u"x", u"y", u""},
        {u"abc", u"", u"y", u"abc"},
        {u"*ROW*x*ROW*", u"*ROW*", u"", u"x"},
    };
    // Each case is copied because the replacement changes its text in place.
    for (auto c : cases) {
        ReplaceAllSubstrings(c.text, c.from, c.to);
        EXPECT_EQ(c.text, c.expected);
    }
}

TEST(Utf16ToUtf8, ConvertsAndTerminatesOrFailsWithEmptyDestination) {
    const std::u16string text = u"\u00e9\U0001F600";
    std::vector<char> buffer(4 * (text.size() + 1), 'x');
    ASSERT_NE(Utf16ToUtf8(buffer.data(), text.data(), int32_t(text.size()), int32_t(buffer.size())),
              nullptr);
    EXPECT_STREQ(buffer.data(), "\xC3\xA9\xF0\x9F\x98\x80");

    char small[4] = {'x', 'x', 'x', 'x'};
    // The result takes 2 + 4 bytes and a terminator, 7 in all, so 4 are too few.
    EXPECT_EQ(Utf16ToUtf8(small, text.data(), int32_t(text.size()), 4), nullptr);
    EXPECT_EQ(small[0], '\0');
    EXPECT_EQ(Utf16ToUtf8(small, text.data(), 0, 4), nullptr);
}

TEST(Utf8ToUtf16, ConvertsSurrogatePairs) {
    const char* utf8 = "a\xF0\x9F\x98\x80";
    char16_t buffer[8];
    ASSERT_NE(Utf8ToUtf16(buffer, utf8, 5, 8), nullptr);
    EXPECT_EQ(std::u16string(buffer), u"a\U0001F600");
    // Three units would hold the a and the surrogate pair but not the terminator, so this fails
    // too.
    EXPECT_EQ(Utf8ToUtf16(buffer, utf8, 5, 3), nullptr);
    EXPECT_EQ(buffer[0], u'\0');
}

}  // namespace
