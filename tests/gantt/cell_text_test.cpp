/*
 * Checks the text of a number with one decimal against two references: literal strings worked out
 * by hand and what snprintf prints for the same double. Fixed1 returns the text and AppendFixed1
 * adds it to a string that already has content. The numeric locale is state of the whole process
 * that both sides read, so a test that changes it holds a guard that puts it back. The literals
 * with a full stop rely on the "C" locale that a program starts in.
 */
#include "gantt/cell_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace {

using hmp::gantt::AppendFixed1;
using hmp::gantt::Fixed1;

// What "%.1f" prints under the current numeric locale, each byte widened as the grid shows it.
std::u16string Printed(double value) {
    // The longest output, for the lowest double, is a sign, 309 digits, the point and one decimal,
    // so 400 bytes leave room for a point of several bytes.
    char buffer[400];
    const int length = std::snprintf(buffer, sizeof buffer, "%.1f", value);
    return std::u16string(buffer, buffer + length);
}

std::string Narrow(const std::u16string& text) {
    std::string narrow;
    for (char16_t c : text) {
        // Test messages are narrow streams, so a unit outside ASCII becomes a question mark.
        narrow += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return narrow;
}

class NumericLocale {
public:
    // A null name asks for the current locale without changing it. The answer is copied because a
    // later setlocale may overwrite the string it points to.
    NumericLocale() : saved_(std::setlocale(LC_NUMERIC, nullptr)) {}
    ~NumericLocale() { std::setlocale(LC_NUMERIC, saved_.c_str()); }
    NumericLocale(const NumericLocale&) = delete;
    NumericLocale& operator=(const NumericLocale&) = delete;

private:
    std::string saved_;
};

TEST(CellText, Fixed1RoundsAndSignsAsPrintf) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double value;
        const char16_t* expected;
    } cases[] = {
        {0.0, u"0.0"},
        {-0.0, u"-0.0"},
        {0.05, u"0.1"},  // a little above the half as a double
        {0.15, u"0.1"},  // a little below
        {0.25, u"0.2"},  // exact halves go to the even digit
        {0.75, u"0.8"},
        {-0.04, u"-0.0"},
        {-0.05, u"-0.1"},
        {-1.25, u"-1.2"},
        {99.95, u"100.0"},
        {100.0 / 3.0, u"33.3"},
        {1e15 + 0.25, u"1000000000000000.2"},
        {9007199254740993.0, u"9007199254740992.0"},
        {1e21, u"1000000000000000000000.0"},
        {1e-300, u"0.0"},
        {-1e-300, u"-0.0"},
        {inf, u"inf"},
        {-inf, u"-inf"},
        {nan, u"nan"},
        {std::copysign(nan, -1.0), u"-nan"},
    };
    // The literal pins the rounding and the second check ties it to the C library. 1e15 + 0.25 is
    // exact as a double, so its tie goes to the even 2, while 9007199254740993 has already become
    // ...992 before formatting.
    for (const auto& c : cases) {
        EXPECT_EQ(Fixed1(c.value), c.expected) << c.value;
        EXPECT_EQ(Fixed1(c.value), Printed(c.value)) << c.value;
    }
    const double largest = std::numeric_limits<double>::max();
    EXPECT_EQ(Fixed1(largest), Printed(largest));
    EXPECT_EQ(Fixed1(-largest).size(), 312u);
    EXPECT_EQ(Fixed1(-largest), Printed(-largest));
}

// Values near the halves of every size and any bit pattern at all print as printf prints them.
TEST(CellText, Fixed1MatchesPrintfOverManyValues) {
    std::mt19937_64 random(20261217);
    int32_t wrong = 0;
    const auto check = [&](double value) {
        // The count goes up on each mismatch, but just the first five are described, so a broken
        // formatter doesn't flood the log.
        if (Fixed1(value) != Printed(value) && ++wrong <= 5) {
            ADD_FAILURE() << "value " << value << " gives " << Narrow(Fixed1(value))
                          << " instead of " << Narrow(Printed(value));
        }
    };
    for (int64_t k = -20000; k <= 20000; ++k) {
        check(static_cast<double>(k) / 20.0);
        // Multiplying lands on other doubles than dividing: for k = 3, 3 / 20.0 lies just below
        // 0.15 and prints 0.1, while 3 * 0.05 lies just above and prints 0.2.
        check(static_cast<double>(k) * 0.05);
        check(static_cast<double>(k) / 100.0 + 0.05);
    }
    std::uniform_real_distribution<double> exponent(-20.0, 20.0);
    for (int i = 0; i < 20000; ++i) {
        // Raw bits also reach infinities, NaNs and subnormals.
        check(std::bit_cast<double>(random()));
        const double scale = std::pow(10.0, exponent(random));
        check(std::nearbyint(scale) + 0.05);
        // One double nearer zero than a computed half, where rounding twice would show.
        check(std::nextafter(std::round(scale * 10.0) / 10.0 + 0.05, 0.0));
    }
    EXPECT_EQ(wrong, 0);
}

// The decimal point is the numeric locale's, a point of several bytes included, and appending
// keeps the text there was.
TEST(CellText, Fixed1WritesTheDecimalPointOfTheNumericLocale) {
    NumericLocale guard;
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "de_DE.UTF-8 is not installed";
    EXPECT_EQ(Fixed1(-12.25), u"-12,2");
    std::u16string text = u"[";
    AppendFixed1(text, 99.95);
    text += u"%]";
    EXPECT_EQ(text, u"[100,0%]");
    for (double value : {0.0, 0.05, -3.75, 1e21, std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(Fixed1(value), Printed(value)) << value;
    }
    // The same value again after a switch, so a decimal point remembered from the German locale
    // would fail here.
    ASSERT_NE(std::setlocale(LC_NUMERIC, "C"), nullptr);
    EXPECT_EQ(Fixed1(-12.25), u"-12.2");
    if (std::setlocale(LC_NUMERIC, "ps_AF.UTF-8") == nullptr) {
        GTEST_SKIP() << "ps_AF.UTF-8, a locale with a decimal point of two bytes, is not installed";
    }
    for (double value : {0.0, 0.05, -3.75, 1e21}) {
        const std::u16string text = Fixed1(value);
        EXPECT_EQ(text, Printed(value)) << value;
        EXPECT_EQ(text.size(), Printed(value).size()) << value;
    }
    // Two digits and two units for the point: its bytes are widened one by one, not decoded into
    // one character.
    EXPECT_EQ(Fixed1(1.5).size(), 4u);
}

}  // namespace
