/*
 * Pins the UTF-8 and UTF-16 conversions: well-formed text survives the trip both ways, while
 * malformed input on either side turns into U+FFFD instead of making the call fail.
 */
#include "platform/utf.h"

#include <gtest/gtest.h>

namespace {

using hmp::platform::FromUtf8;
using hmp::platform::IsValidUtf8;
using hmp::platform::ToUtf8;

TEST(Utf, RoundTripsEveryPlane) {
    const std::u16string text = u"a\u00e9\u4e2d\U0001F600z";
    const std::string utf8 = ToUtf8(text);
    EXPECT_EQ(utf8, "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80z");
    EXPECT_EQ(FromUtf8(utf8), text);
}

struct BadUtf8 {
    const char* bytes;
    std::u16string expected;
};

TEST(Utf, IllFormedSequencesBecomeReplacementCharacters) {
    // Replacements count rejected pieces, not characters. E4 B8 is a valid start cut short, so it
    // yields one U+FFFD. A0 cannot follow ED, so the three bytes of that case yield one each.
    const BadUtf8 cases[] = {
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong slash
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
        {"a\xE4\xB8", u"a\uFFFD"},                          // truncated at the end
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
        {"\xFFx", u"\uFFFDx"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FromUtf8(c.bytes), c.expected) << c.bytes;
        EXPECT_FALSE(IsValidUtf8(c.bytes)) << c.bytes;
    }
    EXPECT_TRUE(IsValidUtf8("plain \xC3\xA9"));
}

TEST(Utf, UnpairedSurrogatesAreReplacedOnOutput) {
    EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
}

}  // namespace
