// Duration and rate filter conditions matched through a project kernel's own calendar manager,
// with its working-time figures as the document sets them.

#include <gtest/gtest.h>

#include <memory>

#include "framework/kernel/kernel_property.h"
#include "framework/kernel/state_undo_manager.h"
#include "framework/services/filter.h"
#include "framework/services/filter_item.h"
#include "framework/services/filter_item_t.h"
#include "model/kernel_factory.h"
#include "model/scheduling/calendar_manager_ms.h"

namespace {

using namespace hmp::services::filter_condition;

// Matches duration and rate filter items against rows whose values are in other units, so the
// answers depend on how many hours a day, week and month have. The fixture writes those figures
// into the kernel's properties and takes the calendar manager from the same kernel. Each test
// passes that manager on in a filter context and runs a table of cases through it.
constexpr int32_t kMinutes = 0, kHours = 1, kDays = 2, kWeeks = 3, kMonths = 4;

// The filter items read a row through pointers to these getters, so a test only has to fill in the
// field.
class Row : public CZRFilterUserData {
public:
    SZRFilterDuration duration;
    SZRFilterRate rate;
    SZRFilterDuration GetDuration() const { return duration; }
    SZRFilterRate GetRate() const { return rate; }
};

// A project kernel with 6 hours a day, 30 a week and 15 days a month.
class FilterCalendarTest : public ::testing::Test {
protected:
    void SetUp() override {
        kernel = CreateProjectKernel(&undo);
        ASSERT_NE(kernel, nullptr);
        auto* properties = dynamic_cast<CZRKernelProperty<ql_ClassID, 2>*>(
            kernel->GetObjectManager()->GetManagerByClassID(2));
        ASSERT_NE(properties, nullptr);
        // The figures differ from an eight-hour day on purpose of the cases below: a match that
        // ignored them would give other answers.
        kernel->BeginTransaction();
        properties->SetInt(kQPPropHoursPerDay, 6);
        properties->SetInt(kQPPropHoursPerWeek, 30);
        properties->SetInt(kQPPropDaysPerMonth, 15);
        kernel->EndTransaction();
        calendars = GetCalendarManagerMS(kernel->GetObjectManager());
        ASSERT_NE(calendars, nullptr);
        // Confirms that the calendar manager answers with the property just set; a fatal failure
        // here keeps the test bodies from running.
        ASSERT_EQ(calendars->GetHoursPerDay(), 6);
    }

    CZRStateUndoManager undo;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel;
    CQPCalendarManagerMS* calendars = nullptr;
};

TEST_F(FilterCalendarTest, DurationsCompareInTheDocumentsWorkingTime) {
    // With these figures a day is 6 hours, a week 30 hours or 5 days, and a month 15 * 6 = 90
    // hours or 3 weeks.
    struct Case {
        int32_t condition;
        SZRFilterDuration item, row;
        bool expected;
    } const cases[] = {
        {kEqual, {1, kDays}, {6, kHours}, true},
        {kEqual, {1, kDays}, {8, kHours}, false},  // the default day no longer holds
        {kEqual, {1, kDays}, {360, kMinutes}, true},
        {kEqual, {1, kWeeks}, {5, kDays}, true},
        {kEqual, {1, kMonths}, {3, kWeeks}, true},
        {kLess, {1, kDays}, {5, kHours}, true},
        {kLess, {1, kDays}, {6, kHours}, false},
        {kGreater, {2, kDays}, {13, kHours}, true},
        {kGreaterOrEqual, {1, kWeeks}, {30, kHours}, true},
        {kLessOrEqual, {1, kWeeks}, {31, kHours}, false},
        {kNotEqual, {1, kMonths}, {90, kHours}, false},
    };
    const CZRFilterContextDuration context(calendars);
    for (const Case& c : cases) {
        CZRFilterItemDurationT<Row> item(&Row::GetDuration);
        item.SetCondition(c.condition);
        item.SetAmount(c.item.amount);
        item.SetUnit(c.item.unit);
        Row row;
        row.duration = c.row;
        // The row stands on the left of the condition: kLess with an item of 1 day accepts a row
        // of 5 hours, since 5 < 6, and refuses one of 6.
        EXPECT_EQ(item.Matches(&row, &context), c.expected)
            << c.condition << ": " << c.item.amount << "/" << c.item.unit << " vs " << c.row.amount
            << "/" << c.row.unit;
    }
}

TEST_F(FilterCalendarTest, RatesCompareInTheDocumentsWorkingTime) {
    // A rate is divided by the hours of its unit: 60 a day is 60 / 6 = 10 an hour, 300 a week is
    // 300 / 30 = 10 and 900 a month is 900 / 90 = 10. 80 a day would equal 10 an hour only with
    // eight-hour days.
    struct Case {
        int32_t condition;
        SZRFilterRate item, row;
        bool expected;
    } const cases[] = {
        {kEqual, {60, kDays}, {10, kHours}, true},  // six-hour days
        {kEqual, {80, kDays}, {10, kHours}, false},    {kEqual, {300, kWeeks}, {60, kDays}, true},
        {kEqual, {900, kMonths}, {300, kWeeks}, true}, {kLess, {60, kDays}, {9, kHours}, true},
        {kGreater, {60, kDays}, {11, kHours}, true},   {kGreater, {60, kDays}, {10, kHours}, false},
    };
    const CZRFilterContextDuration context(calendars);
    for (const Case& c : cases) {
        CZRFilterItemCostT<Row> item(&Row::GetRate);
        item.SetCondition(c.condition);
        item.SetAmount(c.item.amount);
        item.SetUnit(c.item.unit);
        Row row;
        row.rate = c.row;
        EXPECT_EQ(item.Matches(&row, &context), c.expected)
            << c.condition << ": " << c.item.amount << "/" << c.item.unit << " vs " << c.row.amount
            << "/" << c.row.unit;
    }
}

}  // namespace
