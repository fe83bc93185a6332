// The period reports on the fixture project: "Who Does What When" and "Cash flow on resources"
// (a table per resource and six periods) and "Cash flow on tasks" (five periods a table).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/services/date_time.h"
#include "report_golden.h"
#include "report_project_fixture.h"
#include "report_test_support.h"
#include "reports/report_base_res_task.h"

namespace {

using hmp::reports::test::ExpectGolden;
using hmp::reports::test::Ole;
using hmp::reports::test::ReportProject;
using hmp::reports::test::Tables;
using hmp::reports::test::TableTexts;
using hmp::reports::test::TextsOf;

// Googletest makes a new fixture object per test, so parameters changed in one test do not reach
// the next. Tests set parameters through Report, fill the store with BuildOnly and compare table
// texts.
class PeriodReports : public ::testing::Test {
protected:
    // These tests only need the resources to exist; BuildResources leaves alice null when the
    // resource or assignment manager is null. A failed ASSERT here keeps the test body from
    // running.
    void SetUp() override { ASSERT_NE(p.alice, nullptr) << p.Missing(); }
    // The report with the fixture's projects over [start, finish] in the interval's unit.
    CQPReport* Report(int32_t id, double start, double finish, int32_t interval) {
        // p.Report fills in default projects, resources and dates; the dates are then replaced.
        // Both ends count, so start + 13 gives 14 one-day periods.
        CQPReport* report = p.Report(id);
        auto* period = p.ParamOf<IQPRParamDatePeriod>(report, kParamDatePeriod);
        period->SetStart(start);
        period->SetFinish(finish);
        p.ParamOf<IQPRParamTimeInterval>(report, kParamTimeInterval)->SetInterval(interval);
        return report;
    }
    // The first cells of the tables' rows, one line per table, "|" between rows.
    static std::vector<std::string> Outline(const std::vector<IQLRTable*>& tables) {
        std::vector<std::string> lines;
        for (IQLRTable* table : tables) {
            std::string line;
            // "Alice/7" is a row of seven cells that starts with Alice. Even an empty row would
            // add "/0", so an empty line means a table without rows.
            for (const auto& row : TextsOf(table))
                line += (line.empty() ? "" : "|") + (row.empty() ? std::string() : row[0]) + "/" +
                        std::to_string(row.size());
            lines.push_back(line);
        }
        return lines;
    }

    ReportProject p;
};

// The name column and six periods make 7 cells; the last table has the name, two days and "All
// period", so 4. Combining puts Bob's Frame from Apollo and Survey from Beacon into one table.
TEST_F(PeriodReports, FourteenDaysGiveThreeTablesPerResource) {
    CQPReport* report = Report(15, ReportProject::kStart, ReportProject::kStart + 13, 0);
    p.ParamOf<IQPRParamProjects>(report, kParamProjects)->SetCombine(true);
    const auto tables = Tables(p.BuildOnly(report));
    // Every resource gets 6 + 6 + 2 periods, "All period" in the last.
    EXPECT_EQ(Outline(tables),
              (std::vector<std::string>{
                  " /7|Alice/7|##SPACE## ##SPACE##Sketch/7|##SPACE## ##SPACE##Review/7|Total/7",
                  " /7|Alice/7|##SPACE## ##SPACE##Sketch/7|##SPACE## ##SPACE##Review/7|Total/7",
                  " /4|Alice/4|##SPACE## ##SPACE##Sketch/4|##SPACE## ##SPACE##Review/4|Total/4",
                  " /7|Bob/7|##SPACE## ##SPACE##Frame/7|##SPACE## ##SPACE##Survey/7|Total/7",
                  " /7|Bob/7|##SPACE## ##SPACE##Frame/7|##SPACE## ##SPACE##Survey/7|Total/7",
                  " /4|Bob/4|##SPACE## ##SPACE##Frame/4|##SPACE## ##SPACE##Survey/4|Total/4",
                  " /7|Concrete/7|##SPACE## ##SPACE##Frame/7|Total/7",
                  " /7|Concrete/7|##SPACE## ##SPACE##Frame/7|Total/7",
                  " /4|Concrete/4|##SPACE## ##SPACE##Frame/4|Total/4",
              }));
    const TableTexts last = TextsOf(tables[2]);
    EXPECT_EQ(last[0], (std::vector<std::string>{" ", "3/14/26", "3/15/26", "All period"}));
    EXPECT_EQ(TextsOf(tables[1])[0][1], "3/8/26");
}

// Five days fit one table, so each project gives four: its caption and one per chosen resource. A
// resource without assignments there keeps its place as a table without rows, so 2 × 4 = 8.
TEST_F(PeriodReports, ProjectsGetCaptionsUnlessCombined) {
    CQPReport* report = Report(15, ReportProject::kStart, ReportProject::kStart + 4, 0);
    const auto tables = Tables(p.BuildOnly(report));
    // Apollo: its caption, Alice, Bob, Concrete; Beacon: its caption, Alice skipped (an empty
    // table), Bob, Concrete skipped.
    const auto lines = Outline(tables);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], " Apollo/1");
    EXPECT_EQ(lines[1],
              " /7|Alice/7|##SPACE## ##SPACE##Sketch/7|##SPACE## ##SPACE##Review/7|Total/7");
    EXPECT_EQ(lines[2], " /7|Bob/7|##SPACE## ##SPACE##Frame/7|Total/7");
    EXPECT_EQ(lines[3], " /7|Concrete/7|##SPACE## ##SPACE##Frame/7|Total/7");
    EXPECT_EQ(lines[4], " Beacon/1");
    EXPECT_EQ(lines[5], "");
    EXPECT_EQ(lines[6], " /7|Bob/7|##SPACE## ##SPACE##Survey/7|Total/7");
    EXPECT_EQ(lines[7], "");
    // A caption is as wide as the first table of the project's last resource: 20 + 5 × 11,
    // and 11 more from the total row; 0 when that resource was skipped.
    EXPECT_EQ(tables[0]->GetWidth(), 86);
    EXPECT_EQ(tables[4]->GetWidth(), 0);

    // BuildOnly clears the store before it builds again, so anything read through the pointers in
    // tables has to come before this.
    p.ParamOf<IQPRParamProjects>(report, kParamProjects)->SetCombine(true);
    const auto combined = Outline(Tables(p.BuildOnly(report)));
    ASSERT_EQ(combined.size(), 3u) << "one table each for Alice, Bob and Concrete";
    EXPECT_EQ(combined[1],
              " /7|Bob/7|##SPACE## ##SPACE##Frame/7|##SPACE## ##SPACE##Survey/7|Total/7");
}

TEST_F(PeriodReports, AnEmptyPeriodListWritesTheHeaderOnly) {
    for (int32_t id : {12, 14, 15}) {
        // The finish lies five days before the start, which leaves no periods.
        CQPReport* report = Report(id, ReportProject::kStart + 5, ReportProject::kStart, 0);
        // Dump, unlike BuildOnly, also writes the header, and the tree stays in the store to be
        // inspected.
        p.Dump(report);
        IQLRRoot* root = p.manager.GetStore()->GetRoot();
        ASSERT_EQ(root->GetChildCount(), 4) << id << ": title, blank, parameters, blank";
        EXPECT_EQ(Tables(*p.manager.GetStore()).size(), 1u) << id;
    }
}

TEST_F(PeriodReports, CashFlowCutsTwelveMonthsIntoFiveFiveAndTwo) {
    CQPReport* report = Report(12, Ole(2026, 1, 1), Ole(2026, 12, 31), 2);
    const auto tables = Tables(p.BuildOnly(report));
    ASSERT_EQ(tables.size(), 3u);
    const size_t periods[] = {5, 5, 2};
    for (size_t t = 0; t < 3; ++t) {
        const TableTexts rows = TextsOf(tables[t]);
        const bool last = t == 2;
        ASSERT_EQ(rows.size(), 5u) << "two heading rows, Apollo, Beacon, Total";
        // The first heading row has the name cell and one cell per period. The second has two
        // cells per period but none for the name, because the name cell spans both rows. With "All
        // period" the last table has 1 + 2 + 1 = 4 and 2 × 3 = 6 cells, and its total row 1 + 6 =
        // 7.
        EXPECT_EQ(rows[0].size(), 1 + periods[t] + (last ? 1 : 0)) << t;
        EXPECT_EQ(rows[1].size(), 2 * (periods[t] + (last ? 1 : 0))) << t;
        EXPECT_EQ(rows[4][0], "Total");
        EXPECT_EQ(rows[4].size(), 1 + rows[1].size()) << t;
        EXPECT_EQ(rows[0].back(), last ? "All period" : rows[0].back());
    }
    EXPECT_EQ(TextsOf(tables[0])[0][1], "1/1/26 - 1/31/26");
    EXPECT_EQ(TextsOf(tables[0])[1][0], "Cost");
    EXPECT_EQ(TextsOf(tables[0])[1][1], "Base Cost");
    EXPECT_EQ(tables[0]->GetRow(0)->GetCell(0)->GetRowSpan(), 2);
    EXPECT_EQ(tables[0]->GetRow(0)->GetCell(1)->GetColSpan(), 2);
    // Projects only: plain project names; zero amounts blank, zero totals shown.
    EXPECT_EQ(TextsOf(tables[0])[2][0], "Apollo");
    EXPECT_FALSE(tables[0]->GetRow(2)->GetCell(0)->GetTextObject()->GetBold());
    // The third table starts with November, long after Apollo's tasks in March, so the cost cell
    // is blank and not "$0.00".
    EXPECT_EQ(TextsOf(tables[2])[2][1], " ");
}

TEST_F(PeriodReports, CashFlowLevelsOfTasks) {
    CQPReport* report = Report(12, ReportProject::kStart, ReportProject::kStart + 6, 1);
    auto* level = p.ParamOf<IQPRParamLevelTasks>(report, kParamLevelTasks);
    // Level 1 shows each project with its direct children, so Sketch and Wire stay out. The loop
    // below starts at 2 to pass the heading rows.
    level->SetLevel(1);
    TableTexts rows = TextsOf(Tables(p.BuildOnly(report)).at(0));
    std::vector<std::string> names;
    for (size_t r = 2; r < rows.size(); ++r)
        names.push_back(rows[r][0]);
    const std::string one = "##SPACE## ##SPACE##";
    EXPECT_EQ(names,
              (std::vector<std::string>{"Apollo", one + "Design", one + "Build", one + "Launch",
                                        one + "Admin", "Beacon", one + "Survey", "Total"}));
    level->SetLevel(4);
    rows = TextsOf(Tables(p.BuildOnly(report)).at(0));
    EXPECT_EQ(rows[4][0], one + one + "Sketch");
    // Two heading rows, Apollo, its 8 phases and tasks, Beacon, Survey and Total make 14.
    EXPECT_EQ(rows.size(), 2u + 1 + 8 + 1 + 1 + 1);
}

// Three days and "All period" give four pairs of cost and base cost, so eight amounts follow
// "Total". The total row is written even with no project to sum.
TEST_F(PeriodReports, CashFlowWithoutProjects) {
    CQPReport* report = Report(12, ReportProject::kStart, ReportProject::kStart + 2, 0);
    p.ParamOf<IQPRParamProjects>(report, kParamProjects)->RemoveAll();
    const TableTexts rows = TextsOf(Tables(p.BuildOnly(report)).at(0));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2], (std::vector<std::string>{"Total", "$0.00", "$0.00", "$0.00", "$0.00",
                                                 "$0.00", "$0.00", "$0.00", "$0.00"}));
}

// Cash flow on resources with a fixed cost per resource and period: Alice 10, Bob 20, Concrete
// 40, so each total row shows whose periods it summed.
class FixedCostReport : public CQPReportResCostPeriod {
public:
    explicit FixedCostReport(ReportProject& project) : m_project(project) {}
    // Replaces the base class's step, so it has to do both halves: put the amount in the cell and
    // add it to the period's totals under the project's key. If a total survived from one resource
    // to the next, Bob's would read 10 + 20 = 30 instead of 20.
    void SetResourceCell(hmp::reports::ReportPeriod& period, IQLRTableCell* cell,
                         IQPProject* project, IQPResource* resource) override {
        const double cost = resource == m_project.alice ? 10.0
                            : resource == m_project.bob ? 20.0
                                                        : 40.0;
        period.totals[KeyOf(project)] += cost;
        cell->GetTextObject()->GetValue()->SetCurrency(cost);
    }

private:
    ReportProject& m_project;
};

TEST_F(PeriodReports, EachTotalRowSumsOnlyItsOwnResource) {
    // Made by hand instead of through CreateReport, so the manager, dates and projects must be set
    // here. No resources are added, yet the totals expected below cover all three.
    FixedCostReport report(p);
    report.SetManager(&p.manager);
    auto* period = p.ParamOf<IQPRParamDatePeriod>(&report, kParamDatePeriod);
    period->SetStart(ReportProject::kStart);
    period->SetFinish(ReportProject::kStart + 6);
    auto* projects = p.ParamOf<IQPRParamProjects>(&report, kParamProjects);
    // All three resources have an assignment in Apollo, so with this one project the combined and
    // the separate run must yield the same totals.
    projects->Add(p.apollo->GetObjectID());
    for (bool combine : {true, false}) {
        projects->SetCombine(combine);
        std::vector<std::vector<std::string>> totals;
        for (IQLRTable* table : Tables(p.BuildOnly(&report))) {
            const TableTexts rows = TextsOf(table);
            // Drops the one-row caption table that the uncombined run adds.
            if (rows.size() > 2)
                totals.push_back(rows.back());
        }
        // Seven one-day periods, then the last table's period and "All period".
        EXPECT_EQ(totals, (std::vector<std::vector<std::string>>{
                              {"Total", "$10.00", "$10.00", "$10.00", "$10.00", "$10.00", "$10.00"},
                              {"Total", "$10.00", "$10.00"},
                              {"Total", "$20.00", "$20.00", "$20.00", "$20.00", "$20.00", "$20.00"},
                              {"Total", "$20.00", "$20.00"},
                              {"Total", "$40.00", "$40.00", "$40.00", "$40.00", "$40.00", "$40.00"},
                              {"Total", "$40.00", "$40.00"},
                          }))
            << "combine " << combine;
    }
}

// Values need work, costs and over-allocation from the model.
class PeriodReportValues : public PeriodReports {
protected:
    // Replaces the base check with one for all needs, so a model without schedule, work or costs
    // stops the test here with a message naming the gap.
    void SetUp() override { ASSERT_EQ(p.Missing(), ""); }
};

// The expected colour comes from the model's own answer for the same day. Row 1 is Alice, row 2
// her first task, and column 0 holds the names, hence day + 1.
TEST_F(PeriodReportValues, RedOnlyWhereTheResourceIsOverallocated) {
    CQPReport* report = Report(14, ReportProject::kStart, ReportProject::kStart + 5, 0);
    p.ParamOf<IQPRParamProjects>(report, kParamProjects)->SetCombine(true);
    IQLRTable* alice = Tables(p.BuildOnly(report)).at(0);
    int32_t red = 0;
    for (int32_t day = 0; day < 6; ++day) {
        const double from = ReportProject::kStart + day;
        const bool over = p.alice->IsOverallocated(from, from + 1);
        red += over ? 1 : 0;
        EXPECT_EQ(alice->GetRow(1)->GetCell(day + 1)->GetTextObject()->GetColor(), over ? 255 : -1)
            << day;
        EXPECT_EQ(alice->GetRow(2)->GetCell(day + 1)->GetTextObject()->GetColor(), -1);
    }
    // Both bounds make sure the loop met red and plain days; otherwise a report that coloured
    // every day or none could pass.
    EXPECT_GT(red, 0);
    EXPECT_LT(red, 6);
}

// Row 1 carries the resource's own amounts, so without the name cells it must equal the total row
// text for text. A sum carried over from the resource before would show up in Bob's table.
TEST_F(PeriodReportValues, EachTotalRowSumsItsOwnResource) {
    for (int32_t id : {14, 15}) {
        CQPReport* report = Report(id, ReportProject::kStart, ReportProject::kStart + 5, 0);
        p.ParamOf<IQPRParamProjects>(report, kParamProjects)->SetCombine(true);
        for (IQLRTable* table : Tables(p.BuildOnly(report))) {
            const TableTexts rows = TextsOf(table);
            if (rows.empty())
                continue;
            std::vector<std::string> resource = rows[1];
            std::vector<std::string> total = rows.back();
            resource.erase(resource.begin());
            total.erase(total.begin());
            EXPECT_EQ(total, resource) << id << " " << rows[1][0];
        }
    }
}

TEST_F(PeriodReportValues, CashFlowAllPeriodHoldsTheSumsOfAllTwelveMonths) {
    CQPReport* report = Report(12, Ole(2026, 1, 1), Ole(2026, 12, 31), 2);
    const auto tables = Tables(p.BuildOnly(report));
    const TableTexts last = TextsOf(tables.at(2));
    CQLRValue expected(&p.formats);
    expected.SetCurrency(p.apollo->GetRootTask()->GetCostInRange(Ole(2026, 1, 1), Ole(2027, 1, 1)));
    // Column 5 follows the name and two cells each for November and December, so it is the cost of
    // "All period". Formatting through the same format manager makes the texts comparable.
    EXPECT_EQ(hmp::reports::test::Utf8(expected.GetText()), last[2][5]);
}

// Each dump is a string taken before the next one clears the store, so the three reports can share
// it. They cover day, week and month periods.
TEST_F(PeriodReportValues, GoldenDumps) {
    CQPReport* work = Report(14, ReportProject::kStart, ReportProject::kStart + 13, 0);
    ExpectGolden(p.Dump(work), "who_does_what_when_days");
    CQPReport* cost = Report(15, ReportProject::kStart, ReportProject::kStart + 13, 1);
    p.ParamOf<IQPRParamProjects>(cost, kParamProjects)->SetCombine(true);
    ExpectGolden(p.Dump(cost), "cash_flow_res_weeks_combined");
    CQPReport* tasks = Report(12, Ole(2026, 1, 1), Ole(2026, 12, 31), 2);
    p.ParamOf<IQPRParamLevelTasks>(tasks, kParamLevelTasks)->SetLevel(4);
    ExpectGolden(p.Dump(tasks), "cash_flow_task_months");
}

}  // namespace
