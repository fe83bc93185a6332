// The task list reports on the fixture project: which tasks each report lists, the order of a
// sorted list, and the cells of the rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "report_golden.h"
#include "report_project_fixture.h"

namespace {

using hmp::reports::test::ExpectGolden;
using hmp::reports::test::ReportProject;
using hmp::reports::test::Tables;
using hmp::reports::test::TableTexts;
using hmp::reports::test::TextsOf;

// One step of indent as it stands in a name cell; deeper tasks repeat it.
constexpr char kIndent[] = "##SPACE## ##SPACE##";

// The task names of a task table, without their indent, in row order.
std::vector<std::string> Names(const TableTexts& rows) {
    // Row 0 holds the project name and row 1 the headings, so tasks start at row 2. The name is
    // taken from cell 1, so this works only while the columns before Name are unchanged; at()
    // throws if a row has no such cell.
    std::vector<std::string> names;
    for (size_t r = 2; r < rows.size(); ++r) {
        std::string name = rows[r].at(1);
        size_t at = 0;
        while ((at = name.find(kIndent)) != std::string::npos)
            name.erase(at, sizeof kIndent - 1);
        // A name cell has one space on each side, which is cut here. " Sketch " becomes "Sketch"
        // once the indent is gone.
        names.push_back(name.substr(1, name.size() - 2));
    }
    return names;
}

class TaskReports : public ::testing::Test {
protected:
    // Gives one table of texts per table built, in tree order. Both sort settings are written on
    // each call, so a second call in a test does not inherit the first one's; -1 leaves the
    // outline order. The texts are copies and stay usable after a later build.
    std::vector<TableTexts> Run(int32_t id, int32_t sortColumn = -1, bool descending = false) {
        CQPReport* report = p.Report(id);
        auto* columns = p.ParamOf<IQPRParamColums>(report, kParamColumns);
        columns->SetSortColumn(sortColumn);
        columns->SetDescending(descending);
        std::vector<TableTexts> tables;
        for (IQLRTable* table : Tables(p.BuildOnly(report)))
            tables.push_back(TextsOf(table));
        return tables;
    }

    ReportProject p;
};

TEST_F(TaskReports, NameDescendingKeepsPhasesAboveTheirSubtasks) {
    const auto tables = Run(2, 1, true);
    ASSERT_EQ(tables.size(), 2u);
    // Sorting works among siblings. Launch, Design, Build and Admin are ordered first, then the
    // subtasks below their own phase; a flat sort would have put Wire on top.
    EXPECT_EQ(Names(tables[0]), (std::vector<std::string>{"Launch", "Design", "Sketch", "Review",
                                                          "Build", "Wire", "Frame", "Admin"}));
    // The numbers follow the sorted order.
    EXPECT_EQ(tables[0][2][0], "1");
    // Row 9 is the eighth task, after the two leading rows.
    EXPECT_EQ(tables[0][9][0], "8");
}

TEST_F(TaskReports, EqualKeysPutTheLaterSiblingFirst) {
    // No task is linked: every start is the project's start.
    const auto tables = Run(2, 3, false);
    // With equal keys each group of siblings is turned round: Design, Build, Launch, Admin becomes
    // Admin, Launch, Build, Design, and Frame, Wire becomes Wire, Frame.
    EXPECT_EQ(Names(tables[0]), (std::vector<std::string>{"Admin", "Launch", "Build", "Wire",
                                                          "Frame", "Design", "Review", "Sketch"}));
    const auto descending = Run(2, 3, true);
    // Descending does not turn the equal keys round again; the direction counts only where keys
    // differ.
    EXPECT_EQ(Names(descending[0]), Names(tables[0]));
}

TEST_F(TaskReports, UnsortedListFollowsTheOutline) {
    const auto tables = Run(2);
    EXPECT_EQ(Names(tables[0]), (std::vector<std::string>{"Design", "Sketch", "Review", "Build",
                                                          "Frame", "Wire", "Launch", "Admin"}));
    EXPECT_EQ(tables[0][0], std::vector<std::string>{"Apollo"});
    EXPECT_EQ(tables[0][1],
              (std::vector<std::string>{"#", "Name", "Duration", "Start", "Finish", "Complete",
                                        "Deadline", "Cost##SPACE####SPACE####SPACE##",
                                        "Base Cost##SPACE####SPACE####SPACE##", "Resource Name"}));
    // Indent by level, the resources joined, "--" without a deadline.
    EXPECT_EQ(tables[0][3][1], std::string(" ") + kIndent + kIndent + "Sketch ");
    // Row 6 is Frame, the fifth task, and cell 9 its resources. Row 7 below is Wire, with its
    // deadline in cell 6.
    EXPECT_EQ(tables[0][6][9], " Bob; Concrete ");
    EXPECT_EQ(tables[0][7][6], "--");
    EXPECT_EQ(Names(tables[1]), std::vector<std::string>{"Survey"});
}

TEST_F(TaskReports, TopLevelTasksOnly) {
    EXPECT_EQ(Names(Run(10)[0]), (std::vector<std::string>{"Design", "Build", "Launch", "Admin"}));
}

TEST_F(TaskReports, RowsAndHiddenColumns) {
    CQPReport* report = p.Report(2);
    auto* columns = p.ParamOf<IQPRParamColums>(report, kParamColumns);
    // Duration and Resource Name are hidden, which leaves 10 - 2 = 8 columns. Later cells move up,
    // so Start is now cell 2 instead of 3.
    columns->GetColumn(2)->SetShown(false);
    columns->GetColumn(9)->SetShown(false);
    IQLRTable* table = Tables(p.BuildOnly(report)).at(0);
    EXPECT_EQ(table->GetRow(0)->GetCell(0)->GetColSpan(), 8);
    EXPECT_EQ(table->GetRow(1)->GetCellCount(), 8);
    EXPECT_EQ(table->GetRow(1)->GetCell(0)->GetBackColor(), 0xDFDFDF);
    for (int32_t r = 2; r < table->GetRowCount(); ++r) {
        IQLRTableRow* row = table->GetRow(r);
        ASSERT_EQ(row->GetCellCount(), 8);
        // Rows 1, 3, 5... are grey; phases are bold.
        EXPECT_EQ(row->GetCell(0)->GetBackColor(), (r - 2) % 2 == 0 ? 0xEFEFEF : -1) << r;
        EXPECT_EQ(row->GetCell(2)->GetText(), u"3/2/26") << "the Start column follows Name";
    }
    EXPECT_TRUE(table->GetRow(2)->GetCell(1)->GetTextObject()->GetBold());   // Design
    EXPECT_FALSE(table->GetRow(3)->GetCell(1)->GetTextObject()->GetBold());  // Sketch
}

TEST_F(TaskReports, NoShownColumnGivesEmptyRows) {
    CQPReport* report = p.Report(2);
    auto* columns = p.ParamOf<IQPRParamColums>(report, kParamColumns);
    for (int32_t i = 0; i < columns->GetColumnCount(); ++i)
        columns->GetColumn(i)->SetShown(false);
    IQLRTable* table = Tables(p.BuildOnly(report)).at(0);
    // The rows are still built, only without cells, so GetCell(0) on a task row gives null here.
    EXPECT_EQ(table->GetRow(0)->GetCell(0)->GetColSpan(), 0);
    EXPECT_EQ(table->GetRow(2)->GetCellCount(), 0);
}

TEST_F(TaskReports, NoProjectOrAnUnknownOneGivesNoTable) {
    CQPReport* report = p.Report(2);
    auto* projects = p.ParamOf<IQPRParamProjects>(report, kParamProjects);
    projects->RemoveAll();
    EXPECT_TRUE(Tables(p.BuildOnly(report)).empty());
    // Whichever id is added first yields no table, and the report must go on to Beacon after it:
    // one table, not none.
    projects->Add(p.alice != nullptr ? p.alice->GetObjectID() : 99999);
    projects->Add(p.beacon->GetObjectID());
    EXPECT_EQ(Tables(p.BuildOnly(report)).size(), 1u);
}

// The filters need completion and durations from the model.
class TaskReportFilters : public TaskReports {
protected:
    static bool Lists(const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    }
};

TEST_F(TaskReportFilters, CompletionStates) {
    // Stops here if the fixture lacks what the filter needs, as the lists below would then prove
    // nothing.
    ASSERT_EQ(p.Missing(ReportProject::kCompletion), "");
    const auto unstarted = Names(Run(4)[0]);
    const auto completed = Names(Run(6)[0]);
    const auto inProgress = Names(Run(8)[0]);
    struct Case {
        const char* task;
        bool unstarted, completed, inProgress;
    };
    // Each task belongs to exactly one of the three lists. Frame shows that completion has a
    // tolerance: compared strictly with 1 it would still be in progress.
    const Case cases[] = {
        {"Sketch", false, true, false},  // 1
        {"Review", false, false, true},  // 0.5
        {"Frame", false, true, false},   // 0.9999995 counts as completed
        {"Wire", true, false, false},    // 0
        {"Admin", false, false, true},   // 0.25
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Lists(unstarted, c.task), c.unstarted) << c.task;
        EXPECT_EQ(Lists(completed, c.task), c.completed) << c.task;
        EXPECT_EQ(Lists(inProgress, c.task), c.inProgress) << c.task;
    }
    // A phase comes with a subtask it holds, before it.
    EXPECT_EQ(completed.front(), "Design");
    EXPECT_TRUE(Lists(inProgress, "Design"));
}

TEST_F(TaskReportFilters, PeriodReportsKeepTheTasksInThePeriod) {
    ASSERT_EQ(p.Missing(ReportProject::kSchedule), "");
    // From the second Monday on only Admin (ten days) still runs.
    CQPReport* report = p.Report(3);
    auto* period = p.ParamOf<IQPRParamDatePeriod>(report, kParamDatePeriod);
    // The period opens seven days after the project's start. Admin began before it, so a task need
    // only overlap the period, not lie inside it.
    period->SetStart(ReportProject::kStart + 7);
    period->SetFinish(ReportProject::kStart + 20);
    const auto tables = Tables(p.BuildOnly(report));
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(Names(TextsOf(tables[0])), std::vector<std::string>{"Admin"});
    // A project whose tasks are all filtered out keeps its table, unlike an unknown project, which
    // gets none.
    EXPECT_EQ(TextsOf(tables[1]).size(), 2u) << "Beacon keeps its project and heading rows";
}

TEST_F(TaskReportFilters, GoldenDumps) {
    ASSERT_EQ(p.Missing(ReportProject::kAll), "");
    struct Case {
        int32_t id;
        int32_t sortColumn;
        bool descending;
        const char* golden;
    };
    // Sort columns count from 0 in heading order: 1 is Name, 5 Complete, 6 Deadline.
    const Case cases[] = {
        {2, 1, true, "all_tasks_name_descending"},
        {6, -1, false, "completed_tasks"},
        {8, 5, false, "process_tasks_by_complete"},
        {3, 6, false, "period_tasks_by_deadline"},
    };
    for (const Case& c : cases) {
        CQPReport* report = p.Report(c.id);
        auto* columns = p.ParamOf<IQPRParamColums>(report, kParamColumns);
        columns->SetSortColumn(c.sortColumn);
        columns->SetDescending(c.descending);
        ExpectGolden(p.Dump(report), c.golden);
    }
}

}  // namespace
