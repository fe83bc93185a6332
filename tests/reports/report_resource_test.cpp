// "Who Does What" and "Overallocated resources" on the fixture project.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/resources/resource_manager_interface.h"
#include "report_golden.h"
#include "report_project_fixture.h"
#include "reports/report_res_overload.h"
#include "reports/report_who_does_work.h"

namespace {

using hmp::reports::test::ExpectGolden;
using hmp::reports::test::ReportProject;
using hmp::reports::test::Tables;
using hmp::reports::test::TableTexts;
using hmp::reports::test::TextsOf;

// The first cell of each row.
std::vector<std::string> FirstCells(const TableTexts& rows) {
    std::vector<std::string> cells;
    for (const auto& row : rows)
        cells.push_back(row.empty() ? std::string() : row[0]);
    return cells;
}

// SetUp asks only that the resources exist; a subclass below asks for the computed values too.
class WhoDoesWhat : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(p.alice, nullptr) << p.Missing(); }
    ReportProject p;
};

TEST_F(WhoDoesWhat, ProjectResourceAndAssignmentRows) {
    CQPReport* report = p.Report(11);
    const auto tables = Tables(p.BuildOnly(report));
    ASSERT_EQ(tables.size(), 1u);
    const TableTexts rows = TextsOf(tables[0]);
    // A material resource gets its row and headings but no assignment rows; a resource without
    // assignments in a project still gets its row and headings.
    EXPECT_EQ(FirstCells(rows),
              (std::vector<std::string>{"Apollo", "   Alice", "#", "1", "2", "   Bob", "#", "1",
                                        "   Concrete", "#", "Beacon", "   Alice", "#", "   Bob",
                                        "#", "1", "   Concrete", "#"}));
    // Each project repeats all three resources, and the numbering restarts at 1 under each. Row 15
    // is therefore Survey, the only assignment in Beacon.
    EXPECT_EQ(rows[3][1], "Sketch");
    EXPECT_EQ(rows[4][1], "Review");
    EXPECT_EQ(rows[7][1], "Frame");
    EXPECT_EQ(rows[15][1], "Survey");
    EXPECT_EQ(rows[15][2], "50.0 %");
    EXPECT_EQ(rows[2][2], "##SPACE####SPACE####SPACE##Units##SPACE####SPACE####SPACE##");
    EXPECT_EQ(tables[0]->GetRow(0)->GetCell(0)->GetColSpan(), 8);
}

TEST_F(WhoDoesWhat, HiddenUnitsColumnKeepsHeadingsAndCellsAligned) {
    CQPReport* report = p.Report(11);
    auto* columns = p.ParamOf<IQPRParamColums>(report, kParamColumns);
    // Columns count from 0 with the number column first, so 2 is Units and 1 the task name. Hiding
    // one has to drop both its heading and its cells, which leaves 7 of 8.
    columns->GetColumn(2)->SetShown(false);
    columns->SetSortColumn(1);
    columns->SetDescending(true);
    const TableTexts rows = TextsOf(Tables(p.BuildOnly(report)).at(0));
    EXPECT_EQ(rows[2], (std::vector<std::string>{"#", "Task Name", "Work", "Actual", "Remaining",
                                                 "Start", "Finish"}));
    ASSERT_EQ(rows[3].size(), 7u);
    // Sorted by name descending: Sketch before Review, numbered in that order.
    EXPECT_EQ(rows[3][0], "1");
    EXPECT_EQ(rows[3][1], "Sketch");
    EXPECT_EQ(rows[4][1], "Review");
    // The store still holds the tree of the last BuildOnly, so formatting can be read without
    // building again.
    EXPECT_TRUE(
        Tables(*p.manager.GetStore())[0]->GetRow(2)->GetCell(1)->GetTextObject()->GetBold());
}

TEST_F(WhoDoesWhat, TheDatePeriodIsInclusive) {
    CQPReport* report = p.Report(11);
    auto* period = p.ParamOf<IQPRParamDatePeriod>(report, kParamDatePeriod);
    // Every task starts on the project's start at midnight or later that day.
    period->SetStart(ReportProject::kStart - 10);
    // The finish equals Sketch's start exactly, the edge that still counts. Row 3 follows the
    // project, Alice and her headings, so it reads "1" when an assignment is listed.
    period->SetFinish(p.sketch->GetDesignStartDate());
    EXPECT_EQ(FirstCells(TextsOf(Tables(p.BuildOnly(report)).at(0)))[3], "1");
    period->SetFinish(p.sketch->GetDesignStartDate() - 0.5);
    // Nothing left in the period: Bob's row follows Alice's headings.
    EXPECT_EQ(FirstCells(TextsOf(Tables(p.BuildOnly(report)).at(0)))[3], "   Bob");
}

TEST_F(WhoDoesWhat, DeletedResourcesAndProjectsAreSkipped) {
    CQPReport* report = p.Report(11);
    // The report was created first, so its resource parameter was given Concrete's id before the
    // deletion.
    GetResourceManager(&p.Objects())->DeleteResource(p.concrete);
    // Alice's id is added as a project id that belongs to no project.
    p.ParamOf<IQPRParamProjects>(report, kParamProjects)->Add(p.alice->GetObjectID());
    const TableTexts rows = TextsOf(Tables(p.BuildOnly(report)).at(0));
    for (const auto& row : rows)
        EXPECT_NE(row.at(0), "   Concrete");
}

// Over-allocation built by hand, through the report's own step, on the fixture's tasks.
class OverloadRows : public ::testing::Test {
protected:
    // No Build runs here: the table is added to the store directly and filled by AddResourceRows,
    // so it has no heading row and row 0 is the resource's name. Calling BuildOnly or Dump in
    // these tests would clear the store that holds the table.
    void SetUp() override {
        ASSERT_NE(p.alice, nullptr) << p.Missing();
        report = dynamic_cast<CQPReportResOverload*>(p.Report(16));
        period = p.ParamOf<IQPRParamDatePeriod>(report, kParamDatePeriod);
        period->SetStart(kDay);
        period->SetFinish(kDay + 6);
        table = p.manager.GetStore()->GetRoot()->AddTable(-1);
    }
    static SQPOverallocationPeriod Interval(double start, double finish, double load,
                                            std::map<IQPTask*, double> entries) {
        SQPOverallocationPeriod interval;
        interval.start = start;
        interval.finish = finish;
        interval.load = load;
        interval.entries = std::move(entries);
        return interval;
    }
    // Rows are appended to the one table, so a second call in a test also returns the earlier rows
    // unless they are deleted first.
    TableTexts Rows(const std::vector<SQPOverallocationPeriod>& intervals) {
        report->AddResourceRows(table, p.alice, intervals);
        return TextsOf(table);
    }

    // One week after the fixture's start, when Sketch and Review are over: the rows come from the
    // intervals, not from the tasks' own dates.
    static constexpr double kDay = ReportProject::kStart + 7;
    ReportProject p;
    CQPReportResOverload* report = nullptr;
    IQPRParamDatePeriod* period = nullptr;
    IQLRTable* table = nullptr;
};

// 0.5 + 0.5 fills Alice exactly, and only a load above 1 counts. With nothing to list, not even
// the name row is written.
TEST_F(OverloadRows, ALoadOfExactlyOneIsNoOverload) {
    EXPECT_TRUE(Rows({Interval(kDay, kDay + 1, 1.0, {{p.sketch, 0.5}, {p.review, 0.5}})}).empty());
}

TEST_F(OverloadRows, BothEndsOfTheDatePeriodCount) {
    struct Case {
        double start, finish;
        bool listed;
    };
    const Case cases[] = {
        {kDay - 3, kDay, true},           // ends on the period's first day
        {kDay + 6, kDay + 9, true},       // starts on its last day
        {kDay - 3, kDay - 0.001, false},  // ends just before
        {kDay + 6.001, kDay + 9, false},  // starts just after
    };
    for (const Case& c : cases) {
        // Without emptying the table, the rows of the first case would make the later ones look
        // listed.
        while (table->GetRowCount() > 0)
            table->DeleteRow(0);
        const TableTexts rows = Rows({Interval(c.start, c.finish, 2.0, {{p.sketch, 1.0}})});
        EXPECT_EQ(!rows.empty(), c.listed) << c.start - kDay;
    }
}

TEST_F(OverloadRows, ASharedTaskIsListedOnceWithItsFirstLoad) {
    // Review occurs in both intervals, with 0.5 and then 1.0. It keeps its first place and value,
    // hence "50.0 %" and four rows: the name and three tasks.
    const TableTexts rows =
        Rows({Interval(kDay, kDay + 1, 1.5, {{p.sketch, 1.0}, {p.review, 0.5}}),
              Interval(kDay + 2, kDay + 3, 2.0, {{p.review, 1.0}, {p.admin, 1.0}})});
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], std::vector<std::string>{"Alice"});
    EXPECT_EQ(rows[1][0], "Sketch");
    EXPECT_EQ(rows[2][0], "Review");
    EXPECT_EQ(rows[2][3], "50.0 %");
    EXPECT_EQ(rows[3][0], "Admin");
    EXPECT_EQ(rows[3][4], "Apollo");
    IQLRTableCell* name = table->GetRow(0)->GetCell(0);
    EXPECT_EQ(name->GetTextObject()->GetColor(), 255);
    EXPECT_EQ(name->GetColSpan(), 5);
    EXPECT_EQ(table->GetRow(1)->GetCell(0)->GetTextObject()->GetColor(), -1);
}

TEST_F(OverloadRows, SortedByUnitsDescendingPutsTheHeaviestFirst) {
    auto* columns = p.ParamOf<IQPRParamColums>(report, kParamColumns);
    // Column 3 is units and column 4 the project. Sketch and Admin tie at 0.5, so only Review's
    // place is checked. Hiding column 4 also narrows the name's span from 5 to 4.
    columns->SetSortColumn(3);
    columns->SetDescending(true);
    columns->GetColumn(4)->SetShown(false);
    const TableTexts rows =
        Rows({Interval(kDay, kDay + 1, 2.0, {{p.sketch, 0.5}, {p.review, 1.0}, {p.admin, 0.5}})});
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1][0], "Review");
    EXPECT_EQ(rows[1].size(), 4u) << "no cell for the hidden column";
    EXPECT_EQ(table->GetRow(0)->GetCell(0)->GetColSpan(), 4);
}

class ResourceReportsFromTheModel : public WhoDoesWhat {
protected:
    // Missing() without an argument checks all needs, including schedule, work and
    // over-allocation.
    void SetUp() override { ASSERT_EQ(p.Missing(), ""); }
};

// Bob is over only across projects: 100% on Frame in Apollo plus 50% on Survey in Beacon. Build
// writes a heading row, unlike the hand-filled table above, so the resources start at row 1.
TEST_F(ResourceReportsFromTheModel, OverallocatedResources) {
    const TableTexts rows = TextsOf(Tables(p.BuildOnly(p.Report(16))).at(0));
    const auto first = FirstCells(rows);
    ASSERT_EQ(first, (std::vector<std::string>{"Name", "Alice", "Sketch", "Review", "Bob", "Frame",
                                               "Survey"}));
    EXPECT_EQ(rows[6][4], "Beacon");
}

TEST_F(ResourceReportsFromTheModel, GoldenDumps) {
    ExpectGolden(p.Dump(p.Report(11)), "who_does_what");
    CQPReport* sorted = p.Report(16);
    p.ParamOf<IQPRParamColums>(sorted, kParamColumns)->SetSortColumn(3);
    p.ParamOf<IQPRParamColums>(sorted, kParamColumns)->SetDescending(true);
    ExpectGolden(p.Dump(sorted), "overallocated_resources_by_units");
}

}  // namespace
