// "Project overview" and the parameter dump on the fixture project.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/resources/resource_manager_interface.h"
#include "report_golden.h"
#include "report_project_fixture.h"
#include "reports/report_store_manager.h"

namespace {

using hmp::reports::test::ExpectGolden;
using hmp::reports::test::ReportProject;
using hmp::reports::test::Tables;
using hmp::reports::test::TableTexts;
using hmp::reports::test::TextsOf;
using hmp::reports::test::Utf8;

// Shared setup for the tests on the fixture project. A fatal failure in SetUp makes gtest skip the
// test body, so the tests may use p without checking it again.
class Overview : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(p.alice, nullptr) << p.Missing(); }
    ReportProject p;
};

TEST_F(Overview, OneSheetAndASpacerPerProject) {
    CQPReport* report = p.Report(13);
    // Alice is a resource, so her id is valid in the model but names no project. It joins the
    // projects already in the parameter and must add nothing to the output.
    p.ParamOf<IQPRParamProjects>(report, kParamProjects)->Add(p.alice->GetObjectID());
    const auto tables = Tables(p.BuildOnly(report));
    // Two projects with a sheet and a spacer each make 2 x 2 = 4 tables: Apollo at 0, its spacer
    // at 1, Beacon at 2 and the last spacer at 3.
    ASSERT_EQ(tables.size(), 4u) << "an id that names no project gives no sheet";
    EXPECT_EQ(tables[1]->GetBorder(), 0);
    EXPECT_EQ(TextsOf(tables[1]), (TableTexts{{""}}));
    EXPECT_EQ(TextsOf(tables[2])[0][0], "Beacon");
}

// Beacon is the sparse project and shows the "--" placeholders, while Apollo at index 0 serves for
// the cell geometry.
TEST_F(Overview, GridGapCellsAndDashes) {
    const auto tables = Tables(p.BuildOnly(p.Report(13)));
    const TableTexts beacon = TextsOf(tables.at(2));
    // Beacon: no author or company, no inserted project, one work resource, no material.
    const TableTexts head(beacon.begin(), beacon.begin() + 4);
    EXPECT_EQ(head, (TableTexts{{"Beacon"}, {""}, {"Author", "", "Company"}, {"--", "", "--"}}));
    // With no inserted project the section still takes a heading row and one row with a dash.
    EXPECT_EQ(beacon[8], std::vector<std::string>{"Inserted projects"});
    EXPECT_EQ(beacon[9], std::vector<std::string>{"--"});
    EXPECT_EQ(beacon.back(), (std::vector<std::string>{"Bob", "", "--"}));
    // Counted from the end, because Beacon's single worker gives exactly one name row below this
    // heading.
    EXPECT_EQ(beacon[beacon.size() - 2],
              (std::vector<std::string>{"Resources (workers)", "", "Resources (materials)"}));

    // The grid: label 33, value 15, gap 2, label 33, value 15; a cell over the gap covers it.
    IQLRTable* sheet = tables[0];
    IQLRTableRow* title = sheet->GetRow(0);
    ASSERT_EQ(title->GetCellCount(), 1);
    EXPECT_EQ(title->GetCell(0)->GetColSpan(), 5);
    // The full width is 33 + 15 + 2 + 33 + 15 = 98.
    EXPECT_EQ(title->GetCell(0)->GetWidth(), 98);
    IQLRTableRow* dates = sheet->GetRow(5);
    ASSERT_EQ(dates->GetCellCount(), 5);
    const int32_t widths[] = {33, 15, 2, 33, 15};
    for (int32_t c = 0; c < 5; ++c)
        EXPECT_EQ(dates->GetCell(c)->GetWidth(), widths[c]) << c;
    // Cast to the concrete cell, through which the test reads widthInPercent and FindTextObject.
    auto* gap = dynamic_cast<CQLRTableCell*>(dates->GetCell(2));
    // The gap is a fixed width and holds no text object at all, which differs from a cell with an
    // empty text.
    EXPECT_FALSE(gap->widthInPercent);
    EXPECT_EQ(gap->FindTextObject(), nullptr);
    EXPECT_EQ(dates->GetCell(0)->GetBackColor(), 0xEFEFEF);
    EXPECT_EQ(dates->GetCell(1)->GetAlign(), 0);
    // A row of two halves: span 2, gap, span 2.
    IQLRTableRow* names = sheet->GetRow(2);
    ASSERT_EQ(names->GetCellCount(), 3);
    EXPECT_EQ(names->GetCell(0)->GetColSpan(), 2);
    // Each half is 33 + 15 = 48, and with the gap 48 + 2 + 48 gives the 98 of the title row again.
    EXPECT_EQ(names->GetCell(0)->GetWidth(), 48);
    EXPECT_EQ(names->GetCell(2)->GetWidth(), 48);
}

TEST_F(Overview, ResourcesAndTheirCounts) {
    const TableTexts apollo = TextsOf(Tables(p.BuildOnly(p.Report(13))).at(0));
    const size_t n = apollo.size();
    // Two work resources and one material: two name rows, the right column empty in the second.
    EXPECT_EQ(apollo[n - 2], (std::vector<std::string>{"Alice", "", "Concrete"}));
    EXPECT_EQ(apollo[n - 1], (std::vector<std::string>{"Bob", "", ""}));
    // Returns the first row whose leftmost cell is the label, or an empty row if there is none.
    // Callers use at(), so a missing label throws and fails the test instead of reading past the
    // end.
    auto row = [&](const std::string& label) {
        for (const auto& r : apollo) {
            if (!r.empty() && r[0] == label)
                return r;
        }
        return std::vector<std::string>();
    };
    // A count row is label, number, gap, label, number. Cells 0 and 1 belong to tasks, 3 and 4 to
    // resources, so the same "Total" appears in both halves.
    EXPECT_EQ(row("Total").at(3), "Total");
    // Alice, Bob and Concrete make 3, which the next two rows split into 2 and 1.
    EXPECT_EQ(row("Total").at(4), "3");
    EXPECT_EQ(row("Not yet started").at(3), "Worker");
    EXPECT_EQ(row("Not yet started").at(4), "2");
    EXPECT_EQ(row("In progress").at(4), "1");
    EXPECT_EQ(row("First level").at(1), "4");
    // The resource half has run out of figures here, so one cell spans its two columns and the row
    // has four cells instead of five.
    EXPECT_EQ(row("Completed").size(), 4u) << "label, number, gap, an empty half";
}

// Figures from the model's schedule, completion and milestones.
class OverviewFromTheModel : public Overview {};

TEST_F(OverviewFromTheModel, TaskCountsFollowCompletion) {
    // Stops early and names what the model lacks, so that wrong counts below point at the report
    // itself.
    ASSERT_EQ(p.Missing(ReportProject::kCompletion | ReportProject::kMilestones), "");
    const TableTexts apollo = TextsOf(Tables(p.BuildOnly(p.Report(13))).at(0));
    std::vector<std::string> counts;
    for (const auto& r : apollo) {
        // The size check guards r[1], as title and heading rows may have a single cell. Matches
        // are kept in sheet order, so the comparison also catches a moved or repeated row.
        if (r.size() >= 2 &&
            (r[0] == "Total" || r[0] == "Not yet started" || r[0] == "In progress" ||
             r[0] == "Completed" || r[0] == "First level"))
            counts.push_back(r[0] + "=" + r[1]);
    }
    // The milestone is first level but no task; Frame at 0.9999995 is completed.
    EXPECT_EQ(counts, (std::vector<std::string>{"Total=5", "Not yet started=1", "In progress=2",
                                                "Completed=2", "First level=4"}));
}

TEST_F(OverviewFromTheModel, GoldenDump) {
    // The dump covers the whole report, so it needs every part of the model the fixture can ask
    // for.
    ASSERT_EQ(p.Missing(ReportProject::kAll), "");
    ExpectGolden(p.Dump(p.Report(13)), "project_overview");
}

class ParameterDump : public Overview {
protected:
    // Builds the report and returns one string per child of the root, with the closing newline
    // checked and cut off.
    std::vector<std::string> Lines(CQPReport* report) {
        std::vector<std::string> lines;
        IQLRRoot* root = p.BuildOnly(report).GetRoot();
        for (int32_t i = 0; i < root->GetChildCount(); ++i) {
            auto* text = dynamic_cast<IQLRText*>(root->GetChild(i));
            // Another kind of child becomes a marker that does not end in a newline, so the check
            // below reports it too.
            std::string line = text != nullptr ? Utf8(text->GetText()) : "<not a text>";
            EXPECT_EQ(line.back(), '\n');
            line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
};

TEST_F(ParameterDump, Lines) {
    CQPReport* report = p.Report(1);
    auto* columns = p.ParamOf<IQPRParamColums>(report, kParamColumns);
    // Columns count from 0, so index 1 is "Column2" and sort index 2 is "Column3" in the expected
    // lines.
    columns->GetColumn(1)->SetShown(false);
    columns->SetSortColumn(2);
    columns->SetDescending(true);
    // An id that names no project keeps its place and prints the "pPrj == NULL!!!" line after
    // Apollo and Beacon.
    p.ParamOf<IQPRParamProjects>(report, kParamProjects)->Add(p.alice->GetObjectID());
    // Bob's id stays in the report's list after the deletion, so his line turns into "pRes ==
    // NULL!!!" between Alice and Concrete.
    GetResourceManager(&p.Objects())->DeleteResource(p.bob);
    // The parentheses matter: with braces, 66 and '-' would be taken as a list of two characters,
    // "B-".
    const std::string separator(66, '-');
    EXPECT_EQ(Lines(report), (std::vector<std::string>{separator,
                                                       "------ Column parameters:",
                                                       "X Column1",
                                                       "- Column2",
                                                       "X Column3",
                                                       "X Column4",
                                                       "Sorted by: Column3",
                                                       "Descent: X",
                                                       "",
                                                       separator,
                                                       "------ Projects:",
                                                       "Apollo",
                                                       "Beacon",
                                                       "pPrj == NULL!!!",
                                                       "",
                                                       separator,
                                                       "------ Resources:",
                                                       "Alice",
                                                       "pRes == NULL!!!",
                                                       "Concrete",
                                                       "",
                                                       separator,
                                                       "------ DatePeriod:",
                                                       "March 2, 2026",
                                                       "March 15, 2026"}));
}

TEST_F(ParameterDump, NoProjectLeavesTheHeadingAlone) {
    CQPReport* report = p.Report(1);
    p.ParamOf<IQPRParamProjects>(report, kParamProjects)->RemoveAll();
    const auto lines = Lines(report);
    // Index 10 follows from two heading lines (0 and 1), four columns (2 to 5), the sort line (6),
    // the order line (7), a blank (8) and a separator (9). The blank at 11 then comes straight
    // after the heading.
    EXPECT_EQ(lines.at(10), "------ Projects:");
    EXPECT_EQ(lines.at(11), "");
    EXPECT_EQ(lines.at(8), "") << "unsorted and not descending";
    EXPECT_EQ(lines.at(6), "Unsorted");
    EXPECT_EQ(lines.at(7), "Descent: -");
    // The header lists Projects, Resources and Date period, never the columns.
    const std::string dump = p.Dump(report);
    EXPECT_EQ(dump.find("Columns"), std::string::npos);
    // The quotes are part of the dump's notation, so this finds the header label and not the
    // "------ Resources:" line.
    EXPECT_NE(dump.find("\"Resources: \""), std::string::npos);
}

}  // namespace
