#include <gtest/gtest.h>

#include "tests/support/pinned_locale.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/services/date_time.h"

namespace {

struct Split {
    double date;
    int32_t year, month, day, hour, minute, second, dayOfWeek;
};

const Split kSplits[] = {
    {0.0, 1899, 12, 30, 0, 0, 0, 6},
    {2.0, 1900, 1, 1, 0, 0, 0, 1},
    {-1.25, 1899, 12, 29, 6, 0, 0, 5},
    {-0.5, 1899, 12, 30, 12, 0, 0, 6},                // the fraction counts away from zero
    {38353.0 + 0.99999999, 2005, 1, 1, 24, 0, 0, 6},  // seconds carry into hour 24
    {38362.5, 2005, 1, 10, 12, 0, 0, 1},
    {39156.0 + 8.0 / 24.0, 2007, 3, 15, 8, 0, 0, 4},
    {60.0, 1900, 2, 28, 0, 0, 0, 3},
    {61.0, 1900, 3, 1, 0, 0, 0, 4},  // 1900 is no leap year here
    {36585.0, 2000, 2, 29, 0, 0, 0, 2},
    {-693593.0, 1, 1, 1, 0, 0, 0, 1},  // proleptic Gregorian
    {2958465.0, 9999, 12, 31, 0, 0, 0, 5},
};

TEST(DateTime, FromOleDateSplitsIntoCalendarFields) {
    for (const Split& c : kSplits) {
        SCOPED_TRACE(c.date);
        CZRDateTime t;
        t.FromOleDate(c.date);
        EXPECT_EQ(t.year, c.year);
        EXPECT_EQ(t.month, c.month);
        EXPECT_EQ(t.day, c.day);
        EXPECT_EQ(t.hour, c.hour);
        EXPECT_EQ(t.minute, c.minute);
        EXPECT_EQ(t.second, c.second);
        EXPECT_EQ(t.dayOfWeek, c.dayOfWeek);
    }
}

TEST(DateTime, ToOleDateKeepsTheStoredTimeFactor) {
    CZRDateTime t;
    t.FromOleDate(-1.25);
    EXPECT_DOUBLE_EQ(t.ToOleDate(), -1.249999999999912);
    EXPECT_NE(t.ToOleDate(), -1.25);

    // Hour 24 of 1 January builds the next day.
    t.FromOleDate(38353.0 + 0.99999999);
    EXPECT_NEAR(t.ToOleDate(), 38354.0, 1e-9);

    // Months -10..0 count back from January.
    t = CZRDateTime{2005, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(t.ToOleDate(), 38322.0);  // 1 December 2004
    t = CZRDateTime{2005, -10, 1, 0, 0, 0, 0};
    EXPECT_EQ(t.ToOleDate(), 38018.0);  // 1 February 2004
}

TEST(DateTime, RoundTripOfWholeDaysAndMinutes) {
    for (double date : {-700000.0, -36522.0, -1.0, 0.0, 1.0, 45000.0, 2958465.0}) {
        for (int minutes : {0, 1, 59, 600, 1439}) {
            const double value = date < 0 ? date - minutes / 1440.0 : date + minutes / 1440.0;
            CZRDateTime t;
            t.FromOleDate(value);
            EXPECT_NEAR(t.ToOleDate(), value, 1e-9) << value;
        }
    }
}

TEST(DateTime, DamagedValuesDoNotOverflow) {
    CZRDateTime t;
    t.FromOleDate(1e300);
    t.FromOleDate(-1e300);
    t.FromOleDate(std::nan(""));
    EXPECT_EQ(t.year, 1899);
}

TEST(DateTime, TodayIsTheLocalDate) {
    // Pin a zone far from UTC so that the local and the UTC date differ for part of each day.
    const char* oldZone = std::getenv("TZ");
    const std::optional<std::string> saved =
        oldZone ? std::optional<std::string>(oldZone) : std::nullopt;
    for (const char* zone : {"Pacific/Kiritimati", "Pacific/Pago_Pago"}) {
        setenv("TZ", zone, 1);
        tzset();
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        CZRDateTime t;
        t.SetToToday();
        EXPECT_EQ(t.year, local.tm_year + 1900) << zone;
        EXPECT_EQ(t.month, local.tm_mon + 1) << zone;
        EXPECT_EQ(t.day, local.tm_mday) << zone;
        EXPECT_EQ(t.dayOfWeek, local.tm_wday) << zone;
        EXPECT_EQ(t.hour + t.minute + t.second, 0);
    }
    if (saved)
        setenv("TZ", saved->c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

double Ole(int32_t y, int32_t m, int32_t d, int32_t h = 0, int32_t mi = 0) {
    return CZRDateTime{y, m, d, h, mi, 0, 0}.ToOleDate();
}

struct Step {
    const char* what;
    int32_t kind, count, weekStart;
    double from, expected;
};

TEST(DateTime, StepDateMovesToPeriodStarts) {
    const Step steps[] = {
        {"year", 0, 1, 0, Ole(2005, 6, 15, 10, 30), Ole(2006, 1, 1)},
        {"year back", 0, -2, 0, Ole(2005, 6, 15), Ole(2003, 1, 1)},
        {"half-year", 1, 1, 0, Ole(2005, 3, 15), Ole(2005, 7, 1)},
        {"half-year back", 1, -1, 0, Ole(2005, 3, 15), Ole(2004, 7, 1)},
        {"quarter current", 2, 0, 0, Ole(2005, 8, 20), Ole(2005, 7, 1)},
        {"quarter back", 2, -1, 0, Ole(2005, 2, 20), Ole(2004, 10, 1)},
        {"quarter over year end", 2, 1, 0, Ole(2005, 11, 2), Ole(2006, 1, 1)},
        {"month", 3, 1, 0, Ole(2005, 1, 31, 10, 30), Ole(2005, 2, 1)},
        {"month back", 3, -1, 0, Ole(2005, 1, 31), Ole(2004, 12, 1)},
        {"month back a year", 3, -13, 0, Ole(2005, 1, 31), Ole(2003, 12, 1)},
        {"ten days end of month", 4, 1, 0, Ole(2005, 3, 30), Ole(2005, 4, 1)},
        {"ten days back over year", 4, -1, 0, Ole(2005, 1, 5), Ole(2004, 12, 21)},
        {"ten days current", 4, 0, 0, Ole(2005, 5, 15), Ole(2005, 5, 11)},
        {"ten days on 31st", 4, 0, 0, Ole(2005, 5, 31), Ole(2005, 5, 21)},
        {"ten days forward twice", 4, 2, 0, Ole(2005, 12, 25), Ole(2006, 1, 11)},
        {"week current", 5, 0, 1, Ole(2005, 1, 9), Ole(2005, 1, 3)},
        {"week next", 5, 1, 1, Ole(2005, 1, 9), Ole(2005, 1, 10)},
        {"week sunday start", 5, 0, 0, Ole(2005, 1, 9, 13), Ole(2005, 1, 9)},
        {"week back", 5, -1, 1, Ole(2005, 1, 10), Ole(2005, 1, 3)},
        {"day", 6, 1, 0, Ole(2005, 1, 9, 13, 20), Ole(2005, 1, 10)},
        {"day before 1899", 6, 0, 0, -1.25, -1.0},
        {"hour", 7, 2, 0, Ole(2005, 1, 9, 13, 20), Ole(2005, 1, 9, 13) + 2 * 0.041666666666666664},
        {"minute", 8, 1, 0, Ole(2005, 1, 9, 13, 20) + 30.0 / 86400.0,
         Ole(2005, 1, 9, 13, 20) + 0.0006944444444444445},
        {"unknown kind", 9, 1, 0, 38353.25, 38353.25},
    };
    for (const Step& s : steps) {
        double date = s.from;
        StepDate(s.kind, s.count, date, s.weekStart);
        EXPECT_NEAR(date, s.expected, 1e-9) << s.what;
    }
}

using hmp::test::PinnedLocale;

TEST(DateTime, FormatOleDateUsesTheUsersLocale) {
    struct Case {
        const char* locale;
        int32_t form;
        double date;
        const char16_t* expected;
    };
    const Case cases[] = {
        {"en_US.UTF-8", kDateFormLong, Ole(2005, 1, 15, 23, 59), u"January 15, 2005"},
        {"en_US.UTF-8", kDateFormShort, Ole(2005, 1, 15), u"1/15/05"},
        {"de_DE.UTF-8", kDateFormLong, Ole(2005, 1, 15), u"15. Januar 2005"},
        {"de_DE.UTF-8", kDateFormShort, Ole(2005, 1, 15), u"15.01.05"},
        {"en_GB", kDateFormShort, Ole(2005, 1, 15), u"15/01/2005"},
        {"en_US.UTF-8", kDateFormLong, -1.25, u"December 29, 1899"},
        {"en_US.UTF-8", kDateFormLong, Ole(1500, 3, 1), u"March 1, 1500"},
    };
    for (const Case& c : cases) {
        PinnedLocale pinned(c.locale);
        std::u16string text = u"old";
        FormatOleDate(text, c.form, c.date);
        EXPECT_EQ(text, c.expected) << c.locale << " form " << c.form;
    }
}

// The texts an en_US formatter gives for a day: "1/15/05" and "January 15, 2005".
std::pair<std::u16string, std::u16string> UsTexts(double date) {
    static const char* const months[] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
    CZRDateTime fields;
    fields.FromOleDate(date);
    const std::string short_text = std::to_string(fields.month) + "/" + std::to_string(fields.day) +
                                   "/" + (fields.year % 100 < 10 ? "0" : "") +
                                   std::to_string(fields.year % 100);
    const std::string long_text = std::string(months[fields.month - 1]) + " " +
                                  std::to_string(fields.day) + ", " + std::to_string(fields.year);
    return {std::u16string(short_text.begin(), short_text.end()),
            std::u16string(long_text.begin(), long_text.end())};
}

// Days formatted again, in any order and at any time of day, after many other days and the
// other form, each get their own text.
TEST(DateTime, FormatOleDateGivesEachDayItsOwnTextWhenFormattedAgain) {
    PinnedLocale pinned("en_US.UTF-8");
    constexpr int kDays = 1200;
    const double first = Ole(2004, 6, 1);
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < kDays; ++i) {
            const int day = pass == 0 ? i : kDays - 1 - i;
            const auto [short_text, long_text] = UsTexts(first + day);
            std::u16string text = u"old";
            FormatOleDate(text, kDateFormShort, first + day + 0.25 * pass);
            EXPECT_EQ(text, short_text) << "pass " << pass << " day " << day;
            FormatOleDate(text, kDateFormLong, first + day + 0.75);
            EXPECT_EQ(text, long_text) << "pass " << pass << " day " << day;
        }
    }
    // A locale change renews the texts of days already formatted.
    PinnedLocale german("de_DE.UTF-8");
    std::u16string text;
    FormatOleDate(text, kDateFormShort, Ole(2005, 1, 15));
    EXPECT_EQ(text, u"15.01.05");
}

// A locale scope reads the locale at its first call: every text in it is the one the call
// gives outside a scope, also when the locale changed between scopes, in the same days.
TEST(DateTime, FormatOleDateInLocaleScopesGivesTheTextsOfEachScopesLocale) {
    const double day = Ole(2005, 1, 15);
    const double other = Ole(2010, 12, 3);
    struct Expected {
        const char* locale;
        std::u16string texts[4];  // short and long of `day`, then of `other`
    };
    std::vector<Expected> expected;
    for (const char* locale : {"en_US.UTF-8", "de_DE.UTF-8", "en_GB", "C"}) {
        PinnedLocale pinned(locale);
        Expected e{locale, {}};
        FormatOleDate(e.texts[0], kDateFormShort, day);
        FormatOleDate(e.texts[1], kDateFormLong, day);
        FormatOleDate(e.texts[2], kDateFormShort, other);
        FormatOleDate(e.texts[3], kDateFormLong, other);
        expected.push_back(e);
    }
    ASSERT_NE(expected[0].texts[0], expected[1].texts[0]);
    // Each scope after the previous one's locale, and back again.
    for (int round = 0; round < 2; ++round) {
        for (const Expected& e : expected) {
            PinnedLocale pinned(e.locale);
            hmp::framework::DateLocaleScope scope;
            std::u16string text;
            for (int pass = 0; pass < 2; ++pass) {
                hmp::framework::DateLocaleScope nested;
                FormatOleDate(text, kDateFormShort, day + 0.5);
                EXPECT_EQ(text, e.texts[0]) << e.locale << " round " << round;
                FormatOleDate(text, kDateFormLong, day);
                EXPECT_EQ(text, e.texts[1]) << e.locale << " round " << round;
                FormatOleDate(text, kDateFormShort, other);
                EXPECT_EQ(text, e.texts[2]) << e.locale << " round " << round;
                FormatOleDate(text, kDateFormLong, other + 0.25);
                EXPECT_EQ(text, e.texts[3]) << e.locale << " round " << round;
            }
        }
    }
    // A scope holds the locale it read, and the first call after it reads the locale again.
    std::u16string text;
    {
        PinnedLocale us("en_US.UTF-8");
        hmp::framework::DateLocaleScope scope;
        FormatOleDate(text, kDateFormShort, day);
        EXPECT_EQ(text, expected[0].texts[0]);
        PinnedLocale german("de_DE.UTF-8");
        FormatOleDate(text, kDateFormShort, day);
        EXPECT_EQ(text, expected[0].texts[0]);
    }
    {
        PinnedLocale german("de_DE.UTF-8");
        FormatOleDate(text, kDateFormShort, day);
        EXPECT_EQ(text, expected[1].texts[0]);
    }
    // A scope that formats nothing reads nothing: the change before the first call counts.
    {
        hmp::framework::DateLocaleScope scope;
        PinnedLocale british("en_GB");
        FormatOleDate(text, kDateFormShort, day);
        EXPECT_EQ(text, expected[2].texts[0]);
    }
}

// FormatOleDate takes the day of most dates from the whole part alone; that holds while every
// whole day from year -4700 up to the limit of damaged values comes back from its fields.
TEST(DateTime, WholeDaysComeBackFromTheirFieldsFromYearMinus4700) {
    const auto round_trip = [](double day) {
        CZRDateTime t;
        t.FromOleDate(day);
        return t.ToOleDate();
    };
    int32_t wrong = 0;
    const auto check = [&](double day) {
        if (round_trip(day) != day && ++wrong <= 5) {
            ADD_FAILURE() << "day " << day << " comes back as " << round_trip(day);
        }
    };
    // Every day near the first one, around 1900 and 2000, every 13th elsewhere.
    for (double day = -2400000.0; day < -2390000.0; ++day) {
        check(day);
    }
    for (double day = -50000.0; day < 50000.0; ++day) {
        check(day);
    }
    for (double day = -2400000.0; day <= 1.0e7; day += 13.0) {
        check(day);
    }
    check(1.0e7);
    EXPECT_EQ(wrong, 0);
}

// Dates before 1899 count their fraction away from zero, damaged dates are held to the limit
// and a NaN is day 0: the whole part, the clamp and the fields all give the same texts.
TEST(DateTime, FormatOleDateShowsTheDayOfFractionalNegativeAndDamagedDates) {
    PinnedLocale pinned("en_US.UTF-8");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double date;
        const char16_t* expected;
    } cases[] = {
        {0.0, u"12/30/99"},      {-0.5, u"12/30/99"},        {-0.0, u"12/30/99"},
        {nan, u"12/30/99"},      {-1.0, u"12/29/99"},        {-1.99, u"12/29/99"},
        {-2.0, u"12/28/99"},     {0.99999999, u"12/30/99"},  {1.0, u"12/31/99"},
        {-693593.25, u"1/1/01"}, {2958465.999, u"12/31/99"},
    };
    for (const auto& c : cases) {
        std::u16string text = u"old";
        FormatOleDate(text, kDateFormShort, c.date);
        EXPECT_EQ(text, c.expected) << c.date;
    }
    // Beyond the limits every date shows the day at the limit; between the first day the whole
    // part serves and the limit's mirror, days follow one another.
    const struct {
        double date;
        double same_as;
    } held[] = {
        {1.0e300, 1.0e7},         {inf, 1.0e7},
        {1.0e7 + 0.5, 1.0e7},     {-1.0e300, -1.0e7},
        {-inf, -1.0e7},           {-1.0e7 - 0.5, -1.0e7},
        {-2400000.5, -2400000.0}, {-2400001.5, -2400001.0},
    };
    for (const auto& h : held) {
        std::u16string text;
        std::u16string expected;
        FormatOleDate(text, kDateFormLong, h.date);
        FormatOleDate(expected, kDateFormLong, h.same_as);
        EXPECT_FALSE(text.empty()) << h.date;
        EXPECT_EQ(text, expected) << h.date;
    }
    std::u16string before;
    std::u16string first;
    FormatOleDate(before, kDateFormLong, -2400001.0);
    FormatOleDate(first, kDateFormLong, -2400000.0);
    EXPECT_NE(before, first);
}

TEST(DateTime, FormatOleDateKnowsOnlyTwoForms) {
    std::u16string text = u"old";
    FormatOleDate(text, 2, 38353.0);
    EXPECT_TRUE(text.empty());
}

}  // namespace
