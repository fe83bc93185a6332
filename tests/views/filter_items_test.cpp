// The condition made for each (row kind, column) pair, and the pairs that have none.

#include "views/filter_items.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/services/filter_item.h"
#include "model/scheduling/calendar_manager_ms_interface.h"
#include "tests/views/row_data_fixture.h"
#include "views/project_data.h"
#include "views/resource_data.h"
#include "views/task_data.h"

namespace {

// The kind of condition and, for numbers, the decimal places its less and greater tests keep.
std::string KindOf(const CZRFilterItem* item) {
    // An empty result from CreateFilterItem gets its own word, so the table below can list pairs
    // without a condition beside the real kinds.
    if (item == nullptr) {
        return "none";
    }
    // dynamic_cast also accepts a derived class, so the first test that matches names the kind. If
    // one condition class derives from another, the derived one has to be tested first.
    if (dynamic_cast<const CZRFilterItemString*>(item) != nullptr) {
        return "text";
    }
    // The decimals are part of the label, so a condition of the right class with the wrong
    // precision fails too: one decimal place gives "number p1".
    if (auto* n = dynamic_cast<const CZRFilterItemDouble*>(item)) {
        return "number p" + std::to_string(n->GetDecimalPlaces());
    }
    if (dynamic_cast<const CZRFilterItemDuration*>(item) != nullptr) {
        return "duration";
    }
    // A deadline with one decimal place and its flag on reads "deadline p1 set"; with the flag off
    // the last word is missing.
    if (auto* d = dynamic_cast<const CZRFilterItemDeadline*>(item)) {
        return std::string("deadline p") + std::to_string(d->GetDecimalPlaces()) +
               (d->GetFlag() ? " set" : "");
    }
    if (dynamic_cast<const CZRFilterItemInteger*>(item) != nullptr) {
        return "integer";
    }
    if (dynamic_cast<const CZRFilterItemCost*>(item) != nullptr) {
        return "rate";
    }
    // No expected entry uses this text, so a condition class not tested for above makes its case
    // fail.
    return "?";
}

TEST(FilterItems, OneConditionPerKnownColumn) {
    struct Case {
        int32_t type, column;
        const char* kind;
    };
    // For kinds 0, 1 and 2 the list goes one column past the last known one (5, 9 and 7) to pin
    // where the columns end. Kinds 3 and -1 check that an unknown row kind gives no condition even
    // for column 1.
    const Case cases[] = {
        {0, 0, "none"},      {0, 1, "text"},      {0, 2, "number p1"}, {0, 3, "text"},
        {0, 4, "text"},      {0, 5, "none"},      {1, 1, "text"},      {1, 2, "number p1"},
        {1, 3, "number p1"}, {1, 4, "duration"},  {1, 5, "number p0"}, {1, 6, "deadline p1 set"},
        {1, 7, "number p2"}, {1, 8, "number p2"}, {1, 9, "none"},      {2, 1, "text"},
        {2, 2, "integer"},   {2, 3, "rate"},      {2, 4, "text"},      {2, 5, "text"},
        {2, 6, "text"},      {2, 7, "none"},      {3, 1, "none"},      {-1, 1, "none"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KindOf(CreateFilterItem(c.type, c.column).get()), c.kind)
            << "type " << c.type << " column " << c.column;
    }
}

TEST(FilterItems, RowsWithoutAModelObjectReadEmptyValues) {
    // Both row objects are built without a model object behind them, so the reads below have
    // nothing to fetch and must fall back to an empty value.
    CQPTaskData task(nullptr, nullptr);
    CQPResourceData resource(nullptr, nullptr);
    auto name = CreateFilterItem(1, 1);
    auto* text = dynamic_cast<CZRFilterItemString*>(name.get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetValue(&task), u"");
    EXPECT_EQ(text->GetValue(&resource), u"");  // a row of another kind
    // Pair (2, 3) is the rate condition of the table above; its value is a struct, and the amount
    // in it must be zero.
    auto rate = CreateFilterItem(2, 3);
    EXPECT_EQ(dynamic_cast<CZRFilterItemCost*>(rate.get())->GetValue(&resource).amount, 0.0);
}

}  // namespace

namespace {

class FilterItemsOnModel : public ::testing::Test, public row_data_test::RowDataFixture {
protected:
    IQPTask* AddTask() {
        Begin();
        IQPProject* project = Projects()->AddProject();
        IQPTask* task = project->GetRootTask()->AddChildTask(-1);
        End();
        return task;
    }
};

// The duration condition reads the row's duration through the row data and converts both sides
// with the calendar manager of the filtering pass: without one it never matches.
TEST_F(FilterItemsOnModel, DurationMatchesOnlyWithTheDurationContext) {
    IQPTask* task = AddTask();
    Begin();
    task->SetDurationInUnit(2, 3);  // two weeks
    End();
    CQPTaskData* row = tasks->FindTaskData(task);
    ASSERT_NE(row, nullptr);

    auto item = CreateFilterItem(1, 4);
    auto* duration = dynamic_cast<CZRFilterItemDuration*>(item.get());
    ASSERT_NE(duration, nullptr);
    duration->SetCondition(hmp::services::filter_condition::kEqual);
    duration->SetAmount(10);  // ten working days
    duration->SetUnit(2);

    // The context borrows the calendar manager from the row's own duration, the same one that
    // belongs to the value being compared.
    const CZRFilterContextDuration with(row->GetDuration().calendar_manager);
    const CZRFilterContextDuration without(nullptr);
    EXPECT_TRUE(item->Matches(row, &with));
    EXPECT_FALSE(item->Matches(row, &without));
    // Passing no context at all has to behave like a context without a calendar manager.
    EXPECT_FALSE(item->Matches(row, nullptr));
    // The row still holds ten working days, so against nine "equal" fails, "less" fails (10 < 9)
    // and "greater" holds (10 > 9). This pins the row's value as the left side of the comparison.
    duration->SetAmount(9);
    EXPECT_FALSE(item->Matches(row, &with));
    duration->SetCondition(hmp::services::filter_condition::kLess);
    EXPECT_FALSE(item->Matches(row, &with));
    duration->SetCondition(hmp::services::filter_condition::kGreater);
    EXPECT_TRUE(item->Matches(row, &with));
}

}  // namespace
