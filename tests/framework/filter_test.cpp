/*
 * Checks how a single condition judges a row and how a filter combines several conditions. An item
 * is bound to a getter of the row, given a condition code and a reference value, and asked through
 * Matches; the row's value stands on the left, so kLess holds when the row is below the item.
 * Tables of cases drive most of this, with one table shared by numbers and deadlines. Durations
 * and rates are brought to a common scale by TestConverter, which reaches them through a context.
 * The last tests cover row bindings, any/all combination with early exit, and truncation.
 */
#include "framework/services/filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "framework/services/filter_item.h"
#include "framework/services/filter_item_t.h"

namespace {

// The calendar manager's conversions with 8 hours a day, 40 a week and 20 days a month; the
// model unit is a day of 24 hours.
class TestConverter : public IZRDurationConverter {
public:
    // Brings a duration to model days. One working day is 8 / 24, about 0.3333 model days, and a
    // week is 40 / 24, about 1.6667. A unit outside 0 to 4 returns the amount unchanged, which the
    // rate cases use to state a value directly on the common scale.
    double ConvertToDays(double x, int32_t unit) const override {
        switch (unit) {
            case 0:
                return x * (1.0 / 1440.0);
            case 1:
                return x * (1.0 / 24.0);
            case 2:
                return x * kHoursPerDay * (1.0 / 24.0);
            case 3:
                return x * kHoursPerWeek * (1.0 / 24.0);
            case 4:
                return x * (kHoursPerDay * kDaysPerMonth) * (1.0 / 24.0);
            default:
                return x;
        }
    }
    // The inverse of ConvertToDays. It is also the direction that suits rates, because an amount
    // per unit scales the opposite way to an amount of units: 80 a day becomes 80 * 24 / 8 = 240,
    // and 10 an hour becomes 10 * 24 = 240.
    double ConvertFromDays(double x, int32_t unit) const override {
        switch (unit) {
            case 0:
                return x * 1440.0;
            case 1:
                return x * 24.0;
            case 2:
                return (x * 24.0) / kHoursPerDay;
            case 3:
                return (x * 24.0) / kHoursPerWeek;
            case 4:
                return ((x * 24.0) / kDaysPerMonth) / kHoursPerDay;
            default:
                return x;
        }
    }

private:
    // The five-day week in the cases is not stated anywhere; it follows from 40 hours divided by
    // 8.
    static constexpr double kHoursPerDay = 8.0;
    static constexpr double kHoursPerWeek = 40.0;
    static constexpr double kDaysPerMonth = 20.0;
};

// A row of the kind the views filter, with one value per condition type.
class TestRow : public CZRFilterUserData {
public:
    std::u16string name;
    int32_t count = 0;
    double value = 0.0;
    SZRFilterDuration duration;
    SZRFilterRate rate;
    double deadline = 0.0;
    // Tells whether deadline counts. When it is false the date is ignored, whatever it holds.
    bool has_deadline = false;

    const std::u16string& GetName() const { return name; }
    int32_t GetCount() const { return count; }
    double GetNumber() const { return value; }
    SZRFilterDuration GetDuration() const { return duration; }
    SZRFilterRate GetRate() const { return rate; }
    double GetDeadline() const { return deadline; }
    bool HasDeadline() const { return has_deadline; }
};

// Shares only the base class with TestRow, so it stands for a row that the TestRow getters cannot
// read.
class OtherRow : public CZRFilterUserData {};

// The contexts are given its address, so it is kept at namespace scope, where it outlives them.
const TestConverter kConverter;

// The codes run from 0 to 8; the tables use 9 and -1 for codes outside that range. A new item has
// code 0, so it compares as kLess until SetCondition is called.
constexpr int32_t kLess = 0, kGreater = 1, kEqual = 2, kNotEqual = 3, kLessOrEqual = 4,
                  kGreaterOrEqual = 5, kBeginsWith = 6, kEndsWith = 7, kContains = 8;

// ---- Text conditions

struct StringCase {
    int32_t condition;
    // The text held by the condition, which is looked for in the row's text and not the other way
    // round.
    std::u16string item;
    std::u16string row;
    bool expected;
};

class FilterStringItem : public testing::TestWithParam<StringCase> {};

TEST_P(FilterStringItem, Matches) {
    const StringCase& c = GetParam();
    CZRFilterItemStringT<TestRow> item(&TestRow::GetName);
    item.SetCondition(c.condition);
    item.SetValue(c.item);
    TestRow row;
    row.name = c.row;
    // Texts need no context, so null is passed; of the conditions in these tests, durations and
    // rates are the ones that depend on it.
    EXPECT_EQ(item.Matches(&row, nullptr), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FilterStringItem,
    testing::Values(
        StringCase{kContains, u"ab", u"XABY", true}, StringCase{kContains, u"ab", u"xaby", true},
        StringCase{kContains, u"AB", u"xaby", true}, StringCase{kContains, u"ab", u"a-b", false},
        StringCase{kContains, u"abc", u"ab", false}, StringCase{kContains, u"", u"", true},
        StringCase{kContains, u"", u"anything", true},
        // Row shorter than the item text fails even where a prefix agrees.
        StringCase{kBeginsWith, u"task", u"Ta", false},
        StringCase{kBeginsWith, u"ta", u"Task", true},
        StringCase{kBeginsWith, u"ask", u"Task", false},
        StringCase{kEndsWith, u"SK", u"task", true}, StringCase{kEndsWith, u"ta", u"task", false},
        StringCase{kEndsWith, u"task", u"task", true},
        // Only a to z change case; other letters compare as they are.
        StringCase{kContains, u"\u00e9", u"\u00c9t\u00e9", true},
        StringCase{kBeginsWith, u"\u00e9", u"\u00c9t\u00e9", false},
        StringCase{kContains, u"\u0434", u"\u0414", false},
        // Units above 0xFF are left alone rather than folded into a to z.
        StringCase{kContains, u"a", u"\u0141", false},
        // The ordering and equality conditions never hold for texts.
        StringCase{kLess, u"b", u"a", false}, StringCase{kGreater, u"a", u"b", false},
        StringCase{kEqual, u"abc", u"abc", false}, StringCase{kNotEqual, u"abc", u"xyz", false},
        StringCase{kLessOrEqual, u"abc", u"abc", false},
        StringCase{kGreaterOrEqual, u"abc", u"abc", false}, StringCase{9, u"abc", u"abc", false},
        StringCase{-1, u"abc", u"abc", false}));

TEST(FilterStringItem, ValueAccessorsCopyTheText) {
    CZRFilterItemStringT<TestRow> item(&TestRow::GetName);
    EXPECT_EQ(item.GetValue(), u"");
    std::u16string text = u"abc";
    item.SetValue(text);
    // Changing the source afterwards shows that the item keeps its own copy.
    text[0] = u'x';
    EXPECT_EQ(item.GetValue(), u"abc");
}

// ---- Whole numbers

struct IntegerCase {
    int32_t condition;
    int32_t row;
    bool expected;
};

// The reference value is 5 in all cases, so the rows 4, 5 and 6 cover below, equal and above.
class FilterIntegerItem : public testing::TestWithParam<IntegerCase> {};

TEST_P(FilterIntegerItem, MatchesAgainstFive) {
    const IntegerCase& c = GetParam();
    CZRFilterItemIntegerT<TestRow> item(&TestRow::GetCount);
    item.SetCondition(c.condition);
    item.SetValue(5);
    TestRow row;
    row.count = c.row;
    EXPECT_EQ(item.Matches(&row, nullptr), c.expected);
}

// The smallest int32_t guards against comparing by subtraction: taking 5 from it overflows, and a
// wrapped result would be positive and make the row look greater than 5. The text conditions fail
// even for the equal value 5, so they are not treated as a form of equality.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterIntegerItem,
    testing::Values(IntegerCase{kLess, 4, true}, IntegerCase{kLess, 5, false},
                    IntegerCase{kGreater, 6, true}, IntegerCase{kGreater, 5, false},
                    IntegerCase{kEqual, 5, true}, IntegerCase{kEqual, 6, false},
                    IntegerCase{kNotEqual, 4, true}, IntegerCase{kNotEqual, 5, false},
                    IntegerCase{kLessOrEqual, 5, true}, IntegerCase{kLessOrEqual, 4, true},
                    IntegerCase{kLessOrEqual, 6, false}, IntegerCase{kGreaterOrEqual, 5, true},
                    IntegerCase{kGreaterOrEqual, 6, true}, IntegerCase{kGreaterOrEqual, 4, false},
                    IntegerCase{kBeginsWith, 5, false}, IntegerCase{kEndsWith, 5, false},
                    IntegerCase{kContains, 5, false}, IntegerCase{9, 5, false},
                    IntegerCase{kEqual, std::numeric_limits<int32_t>::min(), false},
                    IntegerCase{kLess, std::numeric_limits<int32_t>::min(), true}));

// ---- Numbers and deadlines: equality within 0.01, order on truncated values

struct NumberCase {
    int32_t condition;
    // How many decimals the order comparisons keep: a positive count truncates to that many, 0
    // means no truncation and -1 means not set, which works as nine places.
    int32_t places;
    double item;
    double row;
    bool expected;
};

// Greater and less compare truncated values, while the equality part of the other conditions uses
// the 0.01 tolerance. In binary 10.01 - 10.0 comes out slightly below 0.01, so only the cases
// against 0.0 hit the bound exactly and need it to be inclusive. For the large values, 2e12 at
// nine places scales to 2e21, far beyond the 64-bit limit of about 9.2e18. At two places 5e16
// scales to 5e18 and still fits while 1e17 does not, so the two sides of one comparison differ in
// that respect.
const NumberCase kNumberCases[] = {
    {kEqual, -1, 10.0, 10.01, true},
    {kEqual, -1, 10.0, 9.99, true},
    {kEqual, -1, 10.0, 10.011, false},
    {kEqual, -1, 0.0, 0.01, true},  // a difference of exactly 0.01 is equal
    {kEqual, -1, 0.0, -0.01, true},
    {kEqual, 0, 10.0, 10.02, false},
    {kNotEqual, -1, 10.0, 10.011, true},
    {kNotEqual, -1, 10.0, 10.01, false},
    {kLess, 1, 2.05, 2.04, false},  // both truncate to 2.0
    {kLess, 1, 2.05, 1.99, true},
    {kGreater, 1, 2.05, 2.09, false},
    {kGreater, 1, 2.05, 2.1, true},
    {kLess, 2, 1.239, 1.231, false},  // both 1.23
    {kLess, 2, 1.239, 1.229, true},
    {kGreater, 0, 2.0, 2.5, true},  // no places: no truncation at all
    {kLess, 0, 2.0, 1.9999, true},
    {kGreater, -1, 1.0, 1.0000000001, false},  // nine places when not set
    {kGreater, -1, 1.0, 1.000000002, true},
    {kLess, -1, -1.0, -1.0000000001, false},  // truncation is toward zero
    {kLess, -1, -1.0, -1.000000002, true},
    {kLessOrEqual, -1, 10.0, 10.005, true},  // within 0.01 above still counts
    {kLessOrEqual, -1, 10.0, 10.02, false},
    {kLessOrEqual, -1, 10.0, 5.0, true},
    {kGreaterOrEqual, -1, 10.0, 9.995, true},
    {kGreaterOrEqual, -1, 10.0, 9.98, false},
    {kGreaterOrEqual, -1, 10.0, 11.0, true},
    // Values whose scaled form is beyond a 64-bit integer still order correctly.
    {kLess, -1, 2e12, 1e12, true},
    {kGreater, 2, 5e16, 1e17, true},
    {kLess, 2, -5e16, -1e17, true},
    {kBeginsWith, -1, 1.0, 1.0, false},
    {kEndsWith, -1, 1.0, 1.0, false},
    {kContains, -1, 1.0, 1.0, false},
    {9, -1, 1.0, 1.0, false},
};

class FilterDoubleItem : public testing::TestWithParam<NumberCase> {};

TEST_P(FilterDoubleItem, Matches) {
    const NumberCase& c = GetParam();
    CZRFilterItemDoubleT<TestRow> item(&TestRow::GetNumber);
    item.SetCondition(c.condition);
    // Passing -1 equals leaving the places unset, since that is what a new item holds.
    item.SetDecimalPlaces(c.places);
    item.SetValue(c.item);
    TestRow row;
    row.value = c.row;
    EXPECT_EQ(item.Matches(&row, nullptr), c.expected);
}

// The table also feeds the deadline suite below, so a case added to it has to hold for both types.
INSTANTIATE_TEST_SUITE_P(Cases, FilterDoubleItem, testing::ValuesIn(kNumberCases));

// Deadlines compare like numbers when the row has one.
class FilterDeadlineItem : public testing::TestWithParam<NumberCase> {};

TEST_P(FilterDeadlineItem, MatchesPresentDeadline) {
    const NumberCase& c = GetParam();
    CZRFilterItemDeadlineT<TestRow> item(&TestRow::GetDeadline, &TestRow::HasDeadline);
    item.SetCondition(c.condition);
    item.SetDecimalPlaces(c.places);
    item.SetDate(c.item);
    TestRow row;
    row.deadline = c.row;
    // Without this no condition would hold. The cases that expect false would pass anyway, so it
    // is the ones expecting true that show the date being read.
    row.has_deadline = true;
    EXPECT_EQ(item.Matches(&row, nullptr), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FilterDeadlineItem, testing::ValuesIn(kNumberCases));

TEST(FilterDeadlineItem, RowWithoutDeadlineMeetsNoCondition) {
    CZRFilterItemDeadlineT<TestRow> item(&TestRow::GetDeadline, &TestRow::HasDeadline);
    item.SetDate(45000.0);
    TestRow row;
    row.deadline = 44000.0;  // ignored: not present
    // Runs through the codes 0 to 8 and one beyond each end. With the date read, kLess would hold,
    // since 44000 is below 45000.
    for (int32_t condition = -1; condition <= 9; ++condition) {
        item.SetCondition(condition);
        EXPECT_FALSE(item.Matches(&row, nullptr)) << "condition " << condition;
    }
    // Same row and same date, now marked as present: that not-equal holds shows the flag alone
    // caused the failures above.
    row.has_deadline = true;
    item.SetCondition(kNotEqual);
    EXPECT_TRUE(item.Matches(&row, nullptr));
}

// ---- Durations and rates, converted by the calendar manager

struct DurationCase {
    // Both sides carry their own unit, so the comparison has to convert the two before it can
    // order them.
    int32_t condition;
    SZRFilterDuration item;
    SZRFilterDuration row;
    bool expected;
};

class FilterDurationItem : public testing::TestWithParam<DurationCase> {};

TEST_P(FilterDurationItem, Matches) {
    const DurationCase& c = GetParam();
    CZRFilterItemDurationT<TestRow> item(&TestRow::GetDuration);
    item.SetCondition(c.condition);
    item.SetAmount(c.item.amount);
    item.SetUnit(c.item.unit);
    TestRow row;
    row.duration = c.row;
    // Carries the converter to the item. Without it the item could not compare days with hours and
    // would meet no condition.
    CZRFilterContextDuration context(&kConverter);
    EXPECT_EQ(item.Matches(&row, &context), c.expected);
}

// These numbers must agree with the switch in TestConverter, which gives them their meaning.
constexpr int32_t kMinutes = 0, kHours = 1, kDays = 2, kWeeks = 3, kMonths = 4;

INSTANTIATE_TEST_SUITE_P(Cases, FilterDurationItem,
                         testing::Values(
                             // One working day is eight hours, a week five days, a month 20 days.
                             DurationCase{kEqual, {1, kDays}, {8, kHours}, true},
                             DurationCase{kEqual, {1, kDays}, {480, kMinutes}, true},
                             DurationCase{kEqual, {1, kWeeks}, {5, kDays}, true},
                             DurationCase{kEqual, {1, kMonths}, {4, kWeeks}, true},
                             DurationCase{kEqual, {1, kDays}, {9, kHours}, false},
                             // Equality within 1e-6 model days (0.00144 minutes).
                             DurationCase{kEqual, {1, kDays}, {480.001, kMinutes}, true},
                             DurationCase{kEqual, {1, kDays}, {480.002, kMinutes}, false},
                             DurationCase{kNotEqual, {1, kDays}, {480.002, kMinutes}, true},
                             DurationCase{kNotEqual, {1, kDays}, {8, kHours}, false},
                             DurationCase{kLess, {1, kDays}, {7, kHours}, true},
                             DurationCase{kLess, {1, kDays}, {8, kHours}, false},
                             DurationCase{kGreater, {1, kDays}, {9, kHours}, true},
                             DurationCase{kGreater, {1, kDays}, {8, kHours}, false},
                             // The inclusive orders allow 0.01 model days (0.24 hours).
                             DurationCase{kLessOrEqual, {1, kDays}, {8.2, kHours}, true},
                             DurationCase{kLessOrEqual, {1, kDays}, {8.3, kHours}, false},
                             DurationCase{kLessOrEqual, {1, kDays}, {1, kHours}, true},
                             DurationCase{kGreaterOrEqual, {1, kDays}, {7.8, kHours}, true},
                             DurationCase{kGreaterOrEqual, {1, kDays}, {7.7, kHours}, false},
                             DurationCase{kGreaterOrEqual, {1, kDays}, {2, kWeeks}, true},
                             DurationCase{kBeginsWith, {1, kDays}, {8, kHours}, false},
                             DurationCase{kEndsWith, {1, kDays}, {8, kHours}, false},
                             DurationCase{kContains, {1, kDays}, {8, kHours}, false},
                             DurationCase{9, {1, kDays}, {8, kHours}, false}));

struct CostCase {
    int32_t condition;
    SZRFilterRate item;
    SZRFilterRate row;
    bool expected;
};

// Rates take the same route as durations but are converted as an amount per unit, so a longer unit
// makes the converted value smaller instead of larger.
class FilterCostItem : public testing::TestWithParam<CostCase> {};

TEST_P(FilterCostItem, Matches) {
    const CostCase& c = GetParam();
    CZRFilterItemCostT<TestRow> item(&TestRow::GetRate);
    item.SetCondition(c.condition);
    item.SetAmount(c.item.amount);
    item.SetUnit(c.item.unit);
    TestRow row;
    row.rate = c.row;
    CZRFilterContextDuration context(&kConverter);
    EXPECT_EQ(item.Matches(&row, &context), c.expected);
}

// Unit 9 is no display unit: the conversion leaves the amount as it is.
constexpr int32_t kAsIs = 9;

// On the common scale 10 an hour, 80 a day and 400 a week all come to 240, while 9 and 11 an hour
// come to 216 and 264. The kAsIs rows skip the conversion and can therefore be placed just inside
// or outside a tolerance: 240.005 is too far for equality at 1e-6 but near enough for the
// inclusive orders at 0.01.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterCostItem,
    testing::Values(
        // 80 a day and 10 an hour are the same rate with eight-hour days.
        CostCase{kEqual, {80, kDays}, {10, kHours}, true},
        CostCase{kEqual, {400, kWeeks}, {80, kDays}, true},
        CostCase{kEqual, {80, kDays}, {11, kHours}, false},
        CostCase{kLess, {80, kDays}, {9, kHours}, true},
        CostCase{kGreater, {80, kDays}, {11, kHours}, true},
        CostCase{kNotEqual, {80, kDays}, {10, kHours}, false},
        // 80 a day is 240 on the common scale: equality is 1e-6, the inclusive orders 0.01.
        CostCase{kEqual, {80, kDays}, {240.005, kAsIs}, false},
        CostCase{kLessOrEqual, {80, kDays}, {240.005, kAsIs}, true},
        CostCase{kLessOrEqual, {80, kDays}, {240.02, kAsIs}, false},
        CostCase{kGreaterOrEqual, {80, kDays}, {239.995, kAsIs}, true},
        CostCase{kGreaterOrEqual, {80, kDays}, {239.98, kAsIs}, false},
        CostCase{kContains, {80, kDays}, {10, kHours}, false}));

TEST(FilterDurationItem, NeedsADurationContextWithACalendarManager) {
    CZRFilterItemDurationT<TestRow> duration(&TestRow::GetDuration);
    CZRFilterItemCostT<TestRow> cost(&TestRow::GetRate);
    // Not equal would hold with any usable context.
    duration.SetCondition(kNotEqual);
    // Makes the item differ from the row's amount, so that not-equal fails for want of a context
    // and not because the values agree. The two checks at the end confirm it.
    duration.SetAmount(1);
    cost.SetCondition(kNotEqual);
    cost.SetAmount(1);
    TestRow row;

    // A plain context is an object of the base class and carries no converter at all;
    // without_calendar has the right class but a null converter. Either must be refused just like
    // a null context.
    CZRFilterContext plain;
    CZRFilterContextDuration without_calendar(nullptr);
    CZRFilterContextDuration usable(&kConverter);
    // The vector's element type is spelled out because a braced list of nullptr and pointers to
    // different classes has no common type to deduce.
    for (const CZRFilterContext* context :
         std::vector<const CZRFilterContext*>{nullptr, &plain, &without_calendar}) {
        EXPECT_FALSE(duration.Matches(&row, context));
        EXPECT_FALSE(cost.Matches(&row, context));
    }
    EXPECT_TRUE(duration.Matches(&row, &usable));
    EXPECT_TRUE(cost.Matches(&row, &usable));
}

// ---- Row bindings

TEST(FilterItemBinding, ConstructionDefaults) {
    CZRFilterItemDoubleT<TestRow> number(&TestRow::GetNumber);
    // Stands for not set, which the order conditions treat as nine places.
    EXPECT_EQ(number.GetDecimalPlaces(), -1);
    EXPECT_EQ(number.GetValue(), 0.0);
    CZRFilterItemDurationT<TestRow> duration(&TestRow::GetDuration);
    // A duration starts in days while a rate starts in unit 0, minutes. A caller that sets just
    // the amount depends on this: an amount of 1 means one working day for a duration but a price
    // per minute for a rate.
    EXPECT_EQ(duration.GetUnit(), 2);
    EXPECT_EQ(duration.GetAmount(), 0.0);
    EXPECT_EQ(duration.GetExtra(), 0);
    CZRFilterItemCostT<TestRow> cost(&TestRow::GetRate);
    EXPECT_EQ(cost.GetAmount(), 0.0);
    EXPECT_EQ(cost.GetUnit(), 0);
    EXPECT_FALSE(cost.GetFlag());
    CZRFilterItemDeadlineT<TestRow> deadline(&TestRow::GetDeadline, &TestRow::HasDeadline);
    EXPECT_EQ(deadline.GetDecimalPlaces(), -1);
    EXPECT_FALSE(deadline.GetFlag());
    EXPECT_EQ(number.GetColumnID(), 0);
    EXPECT_EQ(number.GetCondition(), 0);
}

TEST(FilterItemBinding, ReadsTheRowThroughItsGetter) {
    TestRow row;
    row.name = u"Design";
    row.count = 7;
    row.value = 2.5;
    row.duration = {3, kWeeks};
    row.rate = {12, kHours};
    row.deadline = 45000.5;
    row.has_deadline = true;
    // Passing a row selects the GetValue overload that reads the row through the getter; GetValue
    // without arguments gives the reference value of the condition instead. The base-class pointer
    // matches how a filter hands rows over, so the item has to find the row's real class itself.
    const CZRFilterUserData* data = &row;

    EXPECT_EQ(CZRFilterItemStringT<TestRow>(&TestRow::GetName).GetValue(data), u"Design");
    EXPECT_EQ(CZRFilterItemIntegerT<TestRow>(&TestRow::GetCount).GetValue(data), 7);
    EXPECT_EQ(CZRFilterItemDoubleT<TestRow>(&TestRow::GetNumber).GetValue(data), 2.5);
    const SZRFilterDuration duration =
        CZRFilterItemDurationT<TestRow>(&TestRow::GetDuration).GetValue(data);
    EXPECT_EQ(duration.amount, 3);
    EXPECT_EQ(duration.unit, kWeeks);
    const SZRFilterRate rate = CZRFilterItemCostT<TestRow>(&TestRow::GetRate).GetValue(data);
    EXPECT_EQ(rate.amount, 12);
    EXPECT_EQ(rate.unit, kHours);
    const SZRFilterDeadline deadline =
        CZRFilterItemDeadlineT<TestRow>(&TestRow::GetDeadline, &TestRow::HasDeadline)
            .GetValue(data);
    // Filled from the second getter, HasDeadline, and the date from the first.
    EXPECT_TRUE(deadline.present);
    EXPECT_EQ(deadline.date, 45000.5);

    // Any callable on the row serves as a getter.
    CZRFilterItemIntegerT<TestRow> doubled([](const TestRow& r) { return r.count * 2; });
    // The row's count is 7, so the lambda yields 14, which shows that the callable itself is used
    // and not a field behind it.
    EXPECT_EQ(doubled.GetValue(data), 14);
}

TEST(FilterItemBinding, NoRowOrAnotherKindOfRow) {
    CZRFilterItemIntegerT<TestRow> item(&TestRow::GetCount);
    // Chosen so that a missing row cannot pass unnoticed: read as 0 it would differ from 5 and the
    // condition would hold.
    item.SetCondition(kNotEqual);
    item.SetValue(5);
    // No row meets no condition.
    EXPECT_FALSE(item.Matches(nullptr, nullptr));
    CZRFilterItemStringT<TestRow> text(&TestRow::GetName);
    // With the reference text left empty, contains holds for any text, so false can only come from
    // the missing row. The duration below follows the same idea, with a usable context to rule out
    // that cause.
    text.SetCondition(kContains);
    EXPECT_FALSE(text.Matches(nullptr, nullptr));
    CZRFilterItemDurationT<TestRow> duration(&TestRow::GetDuration);
    duration.SetCondition(kNotEqual);
    duration.SetAmount(1);
    CZRFilterContextDuration context(&kConverter);
    EXPECT_FALSE(duration.Matches(nullptr, &context));

    // A row of another class reads as the empty value instead of being misread.
    OtherRow other;
    EXPECT_EQ(item.GetValue(&other), 0);
    EXPECT_EQ(text.GetValue(&other), u"");
    CZRFilterItemDeadlineT<TestRow> deadline(&TestRow::GetDeadline, &TestRow::HasDeadline);
    deadline.SetCondition(kNotEqual);
    // For a row of another class the deadline counts as not present, so even not-equal fails.
    EXPECT_FALSE(deadline.Matches(&other, nullptr));
}

// ---- Filters: any or all, positive or negative

class FixedItem : public CZRFilterItem {
public:
    // Gives a set answer and counts how often it is asked. The counter is shared by the items of
    // one filter, so its total shows how far the filter got.
    FixedItem(bool result, int* calls) : result_(result), calls_(calls) {}
    bool Matches(const CZRFilterUserData*, const CZRFilterContext*) const override {
        ++*calls_;
        return result_;
    }

private:
    bool result_;
    int* calls_;
};

struct FilterCase {
    // An integer flag rather than a bool: zero means all items must hold, and any other value
    // means one is enough.
    int32_t match_any;
    int32_t positive;
    std::vector<bool> items;
    bool expected;
    int calls;  // items asked before the answer was known
};

class FilterMatches : public testing::TestWithParam<FilterCase> {};

TEST_P(FilterMatches, CombinesItemsInOrder) {
    const FilterCase& c = GetParam();
    CZRFilter filter;
    filter.SetMatchAny(c.match_any);
    filter.SetPositive(c.positive);
    int calls = 0;
    // The order matters, since the expected number of calls depends on which item decides first.
    for (bool result : c.items) {
        filter.AddItem(std::make_unique<FixedItem>(result, &calls));
    }
    TestRow row;
    EXPECT_EQ(filter.Matches(&row, nullptr), c.expected);
    // The result alone would not reveal a filter that goes on asking after the answer is known.
    EXPECT_EQ(calls, c.calls);
}

// The negative flag inverts the combined result, not the single items, and does not change when
// the asking stops. With {0, 0, {true, false, true}} the second item fails the all-filter after
// two calls, and the false is then turned into true. In the last case, comparing the flag -3 with
// 1 would take the filter for an all-filter, which would stop at the first item after one call.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterMatches,
    testing::Values(
        // Without items every row meets an all-filter and none an any-filter.
        FilterCase{0, 1, {}, true, 0}, FilterCase{0, 0, {}, false, 0},
        FilterCase{1, 1, {}, false, 0}, FilterCase{1, 0, {}, true, 0},
        // Any: the first holding item decides.
        FilterCase{1, 1, {false, true, false}, true, 2}, FilterCase{1, 1, {false, false}, false, 2},
        FilterCase{1, 0, {true, false}, false, 1}, FilterCase{1, 0, {false, false}, true, 2},
        // All: the first failing item decides.
        FilterCase{0, 1, {true, true}, true, 2}, FilterCase{0, 1, {true, false, true}, false, 2},
        FilterCase{0, 0, {true, false, true}, true, 2}, FilterCase{0, 0, {true, true}, false, 2},
        // Any non-zero flag counts as set.
        FilterCase{-3, 7, {false, true}, true, 2}));

TEST(Filter, TypedConditionsTogether) {
    // Tasks whose name contains "design" and that last more than a day, or the reverse.
    CZRFilter filter;
    filter.SetFilterType(CZRFilter::kTaskFilter);
    // SetMatchAny is not called here, so the first three checks rely on a new filter requiring all
    // of its items.
    filter.SetPositive(1);
    auto name = std::make_unique<CZRFilterItemStringT<TestRow>>(&TestRow::GetName);
    name->SetCondition(kContains);
    name->SetValue(u"design");
    filter.AddItem(std::move(name));
    auto length = std::make_unique<CZRFilterItemDurationT<TestRow>>(&TestRow::GetDuration);
    length->SetCondition(kGreater);
    // The unit is left at its default of days, so the limit is one working day of eight hours: 12
    // hours lie above it and 4 hours below.
    length->SetAmount(1);
    filter.AddItem(std::move(length));
    // A null item is ignored, as the count of 2 below shows, so Matches does not have to deal with
    // one.
    filter.AddItem(nullptr);
    ASSERT_EQ(filter.GetItemCount(), 2u);
    // An index past the end gives null and not undefined behaviour.
    EXPECT_EQ(filter.GetItem(2), nullptr);

    CZRFilterContextDuration context(&kConverter);
    TestRow long_design;
    long_design.name = u"Web Design";
    long_design.duration = {12, kHours};
    TestRow short_design = long_design;
    short_design.duration = {4, kHours};
    TestRow long_build = long_design;
    long_build.name = u"Build";

    EXPECT_TRUE(filter.Matches(&long_design, &context));
    EXPECT_FALSE(filter.Matches(&short_design, &context));
    EXPECT_FALSE(filter.Matches(&long_build, &context));

    filter.SetMatchAny(1);
    // Now one item is enough: the short row meets the name condition and the build row the length
    // condition.
    EXPECT_TRUE(filter.Matches(&short_design, &context));
    EXPECT_TRUE(filter.Matches(&long_build, &context));

    filter.SetPositive(0);
    EXPECT_FALSE(filter.Matches(&short_design, &context));
    // Its name lacks the text and its duration is left at the default, so neither item holds and
    // the negative filter accepts it.
    TestRow neither;
    neither.name = u"Test";
    EXPECT_TRUE(filter.Matches(&neither, &context));

    // Removes the items but keeps the flags: match-any is still 1 and positive still 0, which is
    // what makes the last check true.
    filter.DeleteItems();
    EXPECT_EQ(filter.GetItemCount(), 0u);
    EXPECT_TRUE(filter.Matches(&long_design, &context));  // negative any-filter, no items
}

TEST(Filter, ConstructionDefaults) {
    CZRFilter filter;
    EXPECT_EQ(filter.GetName(), u"");
    EXPECT_EQ(filter.GetItemCount(), 0u);
    filter.SetName(u"Critical");
    EXPECT_EQ(filter.GetName(), u"Critical");
}

TEST(FilterTruncation, PlacesAsTheConditionsUseThem) {
    using hmp::services::TruncateToPlaces;
    // 2.05 scaled by 10 is 20.5, which is cut to 20 and scaled back to 2.0. The negative value
    // goes to -2.0 in the same way, where rounding down would give -2.1.
    EXPECT_EQ(TruncateToPlaces(2.05, 1), 2.0);
    EXPECT_EQ(TruncateToPlaces(-2.05, 1), -2.0);
    EXPECT_EQ(TruncateToPlaces(2.5, 0), 2.5);
    // Compared within a few units in the last place, because scaling by 1e9 and back need not land
    // on the exact double of the literal.
    EXPECT_DOUBLE_EQ(TruncateToPlaces(1.0000000019, -1), 1.000000001);
    // Scaled by 100 this is far beyond a 64-bit integer, so the value has to come back unchanged.
    EXPECT_EQ(TruncateToPlaces(1e300, 2), 1e300);
    // NaN is unequal to itself, so an equality check could not confirm it.
    EXPECT_TRUE(std::isnan(TruncateToPlaces(std::numeric_limits<double>::quiet_NaN(), 2)));
}

}  // namespace
