// The cost samples of the currency position lists.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "dialogs/currency_samples.h"

namespace {

using hmp::dialogs::CurrencySamples;

// One row of the table: the two arguments of CurrencySamples and its four expected results, in the
// order in which the function returns them.
struct SampleCase {
    const char16_t* symbol;
    int digits;
    const char16_t* before;
    const char16_t* after;
    const char16_t* before_spaced;
    const char16_t* after_spaced;
};

// The rows all format the same amount, 1.23456789, so three digits round it up to 1.235 and eight
// show it in full.
constexpr SampleCase kSampleCases[] = {
    {u"EUR", 2, u"EUR1.23", u"1.23EUR", u"EUR 1.23", u"1.23 EUR"},
    {u"EUR", 0, u"EUR1", u"1EUR", u"EUR 1", u"1 EUR"},
    {u"$", 1, u"$1.2", u"1.2$", u"$ 1.2", u"1.2 $"},
    {u"$", 3, u"$1.235", u"1.235$", u"$ 1.235", u"1.235 $"},  // rounded, not cut
    {u"\u20ac", 8, u"\u20ac1.23456789", u"1.23456789\u20ac", u"\u20ac 1.23456789",
     u"1.23456789 \u20ac"},
    {u"", 2, u"1.23", u"1.23", u" 1.23", u"1.23 "},      // no symbol keeps the separator
    {u"EUR", -3, u"EUR1", u"1EUR", u"EUR 1", u"1 EUR"},  // negative digits read as none
};

class CurrencySamplesTest : public ::testing::TestWithParam<SampleCase> {};

TEST_P(CurrencySamplesTest, WritesTheFourPositionsInOrder) {
    const SampleCase& c = GetParam();
    const auto samples = CurrencySamples(c.symbol, c.digits);
    EXPECT_EQ(samples[0], c.before);
    EXPECT_EQ(samples[1], c.after);
    EXPECT_EQ(samples[2], c.before_spaced);
    EXPECT_EQ(samples[3], c.after_spaced);
}

INSTANTIATE_TEST_SUITE_P(Table, CurrencySamplesTest, ::testing::ValuesIn(kSampleCases));

TEST(CurrencySamples, IgnoresADecimalCommaLocale) {
    // Copied into a string because a later setlocale call may overwrite the buffer it returned.
    const std::string old = std::setlocale(LC_NUMERIC, nullptr);
    // The French locale is tried only if the German one is not installed.
    const bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr ||
                          std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") != nullptr;
    const auto samples = CurrencySamples(u"EUR", 2);
    // The locale is process-wide, so it is restored before the skip or a failed check can end the
    // test.
    std::setlocale(LC_NUMERIC, old.c_str());
    if (!switched) {
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    EXPECT_EQ(samples[0], u"EUR1.23");
}

TEST(CurrencySamples, ClampsVeryLargeDigits) {
    const auto samples = CurrencySamples(u"", 1000);
    // 1000 digits are cut to 16, so the text is "1." plus 16 digits, 18 characters.
    EXPECT_EQ(samples[0].size(), std::u16string(u"1.").size() + 16);
}

}  // namespace
