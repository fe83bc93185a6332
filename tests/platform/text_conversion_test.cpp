/*
 * Checks substring replacement in UTF-16 and the conversions between UTF-16, UTF-8 and the current
 * locale's encoding. The converters fill a buffer of the caller, whose size is given in elements
 * and includes the terminator. Success is a non-null result; the failures tested give null, mostly
 * with a check that the destination is an empty string.
 */
#include "platform/text_conversion.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(ReplaceAllSubstrings, InsertedTextIsNotScannedAgain) {
    // If inserted text were scanned again, replacing a by aa would never end. An empty search
    // string leaves the text as it is.
    struct Case {
        std::u16string text, from, to, expected;
    } cases[] = {
        {u"a\nb\n", u"\n", u"\r\n", u"a\r\nb\r\n"},
        {u"aaa", u"a", u"aa", u"aaaaaa"},
        {u"", u"x", u"y", u""},
        {u"abc", u"", u"y", u"abc"},
        {u"*ROW*x*ROW*", u"*ROW*", u"", u"x"},
    };
    // Taken by value because the replacement changes the text in place.
    for (auto c : cases) {
        ReplaceAllSubstrings(c.text, c.from, c.to);
        EXPECT_EQ(c.text, c.expected);
    }
}

TEST(Utf16ToUtf8, ConvertsAndTerminatesOrFailsWithEmptyDestination) {
    const std::u16string text = u"\u00e9\U0001F600";
    // Four bytes per unit always suffice: a single unit needs at most three, and a surrogate pair
    // four for its two. The x filling would expose a missing terminator.
    std::vector<char> buffer(4 * (text.size() + 1), 'x');
    ASSERT_NE(Utf16ToUtf8(buffer.data(), text.data(), int32_t(text.size()), int32_t(buffer.size())),
              nullptr);
    EXPECT_STREQ(buffer.data(), "\xC3\xA9\xF0\x9F\x98\x80");

    char small[4] = {'x', 'x', 'x', 'x'};
    // The text needs six bytes and a terminator, so four are too few.
    EXPECT_EQ(Utf16ToUtf8(small, text.data(), int32_t(text.size()), 4), nullptr);
    EXPECT_EQ(small[0], '\0');
    // An empty source also gives null.
    EXPECT_EQ(Utf16ToUtf8(small, text.data(), 0, 4), nullptr);
}

TEST(Utf8ToUtf16, ConvertsSurrogatePairs) {
    const char* utf8 = "a\xF0\x9F\x98\x80";
    char16_t buffer[8];
    ASSERT_NE(Utf8ToUtf16(buffer, utf8, 5, 8), nullptr);
    EXPECT_EQ(std::u16string(buffer), u"a\U0001F600");
    // The letter, the surrogate pair and the terminator need four units.
    EXPECT_EQ(Utf8ToUtf16(buffer, utf8, 5, 3), nullptr);
    EXPECT_EQ(buffer[0], u'\0');
}

}  // namespace

namespace {

TEST(Utf8ToUtf16, InvalidSequencesBecomeReplacementCharacters) {
    // A truncated but so far valid sequence gives one replacement character. Bytes that cannot
    // form a valid start give one each.
    struct Case {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"a\xFF"
         "b",
         u"a\uFFFDb"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},            // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
        {"\xF0\x9F\x98", u"\uFFFD"},              // truncated
    };
    for (const auto& c : cases) {
        // No input byte yields more than one unit, so this size is enough.
        std::vector<char16_t> buffer(c.utf8.size() + 1);
        ASSERT_NE(Utf8ToUtf16(buffer.data(), c.utf8.data(), int32_t(c.utf8.size()),
                              int32_t(buffer.size())),
                  nullptr);
        EXPECT_EQ(std::u16string(buffer.data()), c.utf16);
    }
}

TEST(Utf16ToUtf8, RoundTripOfSurrogatePairsAndLoneSurrogates) {
    // Holds the first and the last code point that need a surrogate pair.
    const std::u16string text = u"x\U00010000\U0010FFFF\u20AC";
    std::vector<char> utf8(4 * (text.size() + 1));
    ASSERT_NE(Utf16ToUtf8(utf8.data(), text.data(), int32_t(text.size()), int32_t(utf8.size())),
              nullptr);
    std::vector<char16_t> back(text.size() + 1);
    ASSERT_NE(Utf8ToUtf16(back.data(), utf8.data(), int32_t(std::strlen(utf8.data())),
                          int32_t(back.size())),
              nullptr);
    EXPECT_EQ(std::u16string(back.data()), text);

    const char16_t lone[] = {u'a', 0xD800, u'b'};
    ASSERT_NE(Utf16ToUtf8(utf8.data(), lone, 3, int32_t(utf8.size())), nullptr);
    EXPECT_STREQ(utf8.data(),
                 "a\xEF\xBF\xBD"
                 "b");
}

TEST(AnsiToUtf8, ConvertsTheCurrentLocalesText) {
    // The tests run in the C locale: ASCII passes, other bytes are not characters there.
    char out[32];
    ASSERT_NE(AnsiToUtf8(out, "Plain text", 10, sizeof out), nullptr);
    EXPECT_STREQ(out, "Plain text");
    // Conversion stops at the null byte although the length counts five.
    ASSERT_NE(AnsiToUtf8(out, "ab\0cd", 5, sizeof out), nullptr);
    EXPECT_STREQ(out, "ab");

    EXPECT_EQ(AnsiToUtf8(out, "", 0, sizeof out), nullptr);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(AnsiToUtf8(out, "toolong", 7, 4), nullptr);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(AnsiToUtf8(out, nullptr, 3, sizeof out), nullptr);
}

TEST(AnsiToUtf8, UsesAUtf8LocaleWhenSet) {
    // Copied, since a later setlocale call may overwrite the returned string.
    const std::string old = std::setlocale(LC_CTYPE, nullptr);
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr)
        GTEST_SKIP() << "no C.UTF-8 locale on this system";
    char out[32];
    EXPECT_NE(AnsiToUtf8(out, "\xC3\xA9t\xC3\xA9", 5, sizeof out), nullptr);
    EXPECT_STREQ(out, "\xC3\xA9t\xC3\xA9");
    // The locale belongs to the whole process, and the test above expects the C locale.
    std::setlocale(LC_CTYPE, old.c_str());
}

}  // namespace
