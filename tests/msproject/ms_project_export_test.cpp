// The MS Project XML export: golden bytes of a small document, the element rules, the mended
// faults, and files that xmllint accepts.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "export_fixture.h"

namespace export_test {
namespace {

using hmp::platform::FromUtf8;
using hmp::platform::ToUtf8;

class ExportTest : public ExportFixture {};

// The Task, Assignment or other blocks whose text holds the given element.
std::vector<std::string> BlocksWith(const std::string& text, const std::string& tag,
                                    const std::string& element) {
    // Matches plain text, so callers pass the element with both tags: <TaskUID>4</TaskUID> does
    // not match a UID of 40. Blocks keep their order in the file.
    std::vector<std::string> found;
    for (const std::string& block : Elements(text, tag)) {
        if (block.find(element) != std::string::npos)
            found.push_back(block);
    }
    return found;
}

TEST_F(ExportTest, SmallDocumentGolden) {
    Document document;
    SmallDocument small(document);
    const std::string text = ExportText(document, "warehouse.xml");
    const fs::path golden = fs::path(HMP_TEST_DATA_DIR) / "msproject" / "export-small.xml";
    // With the variable set, the golden file is rewritten before it is read below, so that run
    // compares the export with itself.
    if (std::getenv("HMP_UPDATE_GOLDEN") != nullptr)
        std::ofstream(golden, std::ios::binary) << text;
    const std::string expected = ReadFile(golden);
    // Compares with == inside EXPECT_TRUE so that a failure prints the differing lines instead of
    // both whole texts.
    EXPECT_TRUE(text == expected) << "differs from " << golden
                                  << " (HMP_UPDATE_GOLDEN=1 writes it anew):\n"
                                  << LineDifferences(expected, text);
    // Same document, same clock and counter: the same bytes.
    counter = -1;
    // The reset above is needed because the first export moved the counter on; without it the
    // assignments without resource would get other UIDs and the bytes would differ.
    EXPECT_EQ(ExportText(document, "warehouse.xml"), text);
}

TEST_F(ExportTest, ElementRulesOnTheSmallDocument) {
    Document document;
    SmallDocument small(document);
    const std::string text = ExportText(document);

    // One project: its root task is not written, outline numbers start at 1.
    const std::vector<std::string> tasks = Elements(text, "Task");
    // Asserted rather than expected, because the checks below index the list up to tasks[4].
    ASSERT_EQ(tasks.size(), 5u);
    EXPECT_EQ(First(tasks[0], "Name"), "Shell");
    EXPECT_EQ(First(tasks[0], "OutlineNumber"), "1");
    EXPECT_EQ(First(tasks[0], "Type"), "1");
    EXPECT_EQ(First(tasks[0], "ConstraintType"), "0");
    // First answers "(none)" for an element that is absent, so this checks that no date is written
    // at all, in contrast to the next task, which has one.
    EXPECT_EQ(First(tasks[0], "ConstraintDate"), "(none)");
    EXPECT_EQ(First(tasks[1], "OutlineNumber"), "1.1");
    EXPECT_EQ(First(tasks[1], "OutlineLevel"), "2");
    EXPECT_EQ(First(tasks[1], "ConstraintDate"), "2026-01-05T08:00:00");

    // A milestone: no duration, finish at its start, no assignment.
    const std::string& milestone = tasks[3];
    EXPECT_EQ(First(milestone, "Milestone"), "1");
    EXPECT_EQ(First(milestone, "Duration"), "PT0H0M0S");
    EXPECT_EQ(First(milestone, "Finish"), First(milestone, "Start"));
    // UIDs count from 1 in file order, so tasks[3] has UID 4 and tasks[4], looked up next, has UID
    // 5.
    EXPECT_TRUE(BlocksWith(text, "Assignment", "<TaskUID>4</TaskUID>").empty());

    // A task without assignment gets one without resource, full units, its duration as work.
    const std::vector<std::string> handover =
        BlocksWith(text, "Assignment", "<TaskUID>5</TaskUID>");
    ASSERT_EQ(handover.size(), 1u);
    EXPECT_EQ(First(handover[0], "ResourceUID"), "-65535");
    EXPECT_EQ(First(handover[0], "Units"), "1.000000");
    // Full units make work and duration equal, so the two elements are compared with each other
    // instead of with a fixed text.
    EXPECT_EQ(First(handover[0], "Work"), First(tasks[4], "Duration"));
    EXPECT_EQ(First(tasks[4], "Deadline"), "2026-01-30T00:00:00");
    EXPECT_EQ(First(tasks[4], "Cost"), "1200.000000");

    // A calendar of seven default days without exceptions has no WeekDays.
    const std::vector<std::string> mason = BlocksWith(text, "Calendar", "<Name>Mason</Name>");
    ASSERT_EQ(mason.size(), 1u);
    // Searching for the bare name covers the opening as well as the closing tag.
    EXPECT_EQ(mason[0].find("WeekDays"), std::string::npos);
    // The holiday is one whole day.
    EXPECT_NE(text.find("<FromDate>2026-01-19T00:00:00</FromDate>"), std::string::npos);
    EXPECT_NE(text.find("<ToDate>2026-01-19T23:59:00</ToDate>"), std::string::npos);

    // No file name was passed, so this is the default one of ExportText.
    EXPECT_EQ(First(text, "Name"), "out.xml");
    EXPECT_EQ(First(text, "CurrentDate"), "2026-01-01T00:00:00");
    EXPECT_EQ(First(text, "MinutesPerDay"), "480.000000");
    // The UID is the calendar's object id, which is asked of the model instead of being written
    // down here.
    EXPECT_EQ(First(text, "CalendarUID"),
              std::to_string(document.Calendars()->GetDefaultCalendar()->GetObjectID()));
}

// Durations of every display unit, fractional ones among them, are written to the second and
// read back as entered.
TEST_F(ExportTest, DurationTableExportsExactly) {
    // One duration as entered, with the text and format number expected in the file.
    struct Row {
        double value;
        int32_t unit;
        const char* text;
        const char* format;
    };
    // The texts follow a day of 8 working hours, a week of 40 and a month of 160: 2.75 days are 22
    // hours, 0.25 months are 40. Units run from 0 for minutes to 4 for months, and in this table
    // the format is 3 plus twice the unit. The thirds and 0.1 have no exact double, so they show
    // whether rounding hits the whole minute.
    const Row rows[] = {
        {45.0, 0, "PT0H45M0S", "3"},  {90.5, 0, "PT1H30M30S", "3"},
        {1.5, 1, "PT1H30M0S", "5"},   {1.0 / 3.0, 1, "PT0H20M0S", "5"},
        {7.0, 2, "PT56H0M0S", "7"},   {2.75, 2, "PT22H0M0S", "7"},
        {0.1, 2, "PT0H48M0S", "7"},   {1.0, 3, "PT40H0M0S", "9"},
        {1.5, 3, "PT60H0M0S", "9"},   {1.0, 4, "PT160H0M0S", "11"},
        {0.25, 4, "PT40H0M0S", "11"}, {1.0 / 3.0, 2, "PT2H40M0S", "7"},
    };
    Document document;
    IQPProject* project = document.Projects()->AddProject();
    IQPCalendarManagerMS* calendars = document.Calendars();
    for (const Row& row : rows) {
        IQPTask* task = project->GetRootTask()->AddChildTask(-1);
        task->SetStartDate(kMonday + kEight);
        // The setter takes days whatever the unit; the unit passed beside it is the one the task
        // is shown in, and it is read back at the end of the test.
        task->SetDuration(calendars->ConvertToDays(row.value, row.unit), row.unit);
    }
    const std::string text = ExportText(document);
    const std::vector<std::string> tasks = Elements(text, "Task");
    ASSERT_EQ(tasks.size(), std::size(rows));

    Document second;
    // Reads back the file that ExportText has just left under its default name.
    ASSERT_TRUE(Import(second, Path("out.xml")));
    IQPTask* root = second.ProjectList().front()->GetRootTask();
    ASSERT_EQ(root->GetChildCount(), static_cast<int32_t>(std::size(rows)));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(std::to_string(row.value) + " in unit " + std::to_string(row.unit));
        EXPECT_EQ(First(tasks[i], "Duration"), row.text);
        // The tasks have no assignment, so their work equals their duration.
        EXPECT_EQ(First(tasks[i], "Work"), row.text);
        EXPECT_EQ(First(tasks[i], "DurationFormat"), row.format);
        IQPTask* task = root->GetChildTask(static_cast<int32_t>(i));
        EXPECT_EQ(task->GetDurationUnit(), row.unit);
        // Leaves room for floating-point error only. In the largest unit, a month of 160 hours,
        // one second is about 1.7e-6, so being a single second off would already fail.
        EXPECT_NEAR(task->GetDurationInUnit(), row.value, 1e-9);
    }
}

// Needs no document or folder, as the formatters work on plain numbers of days, where 1.0 is 24
// hours.
TEST(ExportFormatTest, ValuesAreRoundedToTheSecond) {
    using hmp::msproject::FormatDate;
    using hmp::msproject::FormatDuration;
    using hmp::msproject::FormatTimeOfDay;
    const double second = 1.0 / 86400.0;
    EXPECT_EQ(FormatDuration(0.0), "PT0H0M0S");
    EXPECT_EQ(FormatDuration(1.0), "PT24H0M0S");
    EXPECT_EQ(FormatDuration(7.0 * 8.0 / 24.0), "PT56H0M0S");
    // 0.4 seconds short of 56 hours must round up through minutes and hours, not end in 55 hours
    // with 59 or 60 seconds.
    EXPECT_EQ(FormatDuration(56.0 / 24.0 - 0.4 * second), "PT56H0M0S");
    EXPECT_EQ(FormatDuration(59.4 * second), "PT0H0M59S");
    // Half a day below zero is minus 12 hours, with the sign inside the text, after PT.
    EXPECT_EQ(FormatDuration(-0.5), "PT-12H0M0S");
    EXPECT_EQ(FormatDuration(std::nan("")), "PT0H0M0S");
    // The hours stop at the largest 32-bit integer instead of overflowing.
    EXPECT_EQ(FormatDuration(1e300), "PT2147483647H0M0S");
    // The double nearest to a third of a day lies just below 8 hours; cutting off instead of
    // rounding could give 07:59:59.
    EXPECT_EQ(FormatTimeOfDay(0.3333333333333333), "08:00:00");
    EXPECT_EQ(FormatTimeOfDay(13.0 / 24.0 - 0.3 * second), "13:00:00");
    // A whole day stays 24:00:00 and does not wrap to 00:00:00, which lets it mark the end of a
    // day.
    EXPECT_EQ(FormatTimeOfDay(1.0), "24:00:00");
    EXPECT_EQ(FormatDate(kMonday + kEight), "2026-01-05T08:00:00");
    // Unlike a time of day, a date carries over: 0.3 seconds before midnight becomes midnight of
    // the next day.
    EXPECT_EQ(FormatDate(kMonday + 1.0 - 0.3 * second), "2026-01-06T00:00:00");
    // Day zero of the date numbers is 30 December 1899.
    EXPECT_EQ(FormatDate(0.0), "1899-12-30T00:00:00");
}

TEST_F(ExportTest, LinkTypesAndLags) {
    struct Row {
        int32_t type;
        double lag;
        int32_t unit;
        const char* msType;
        const char* linkLag;
        const char* lagFormat;
    };
    // Lags are entered in days of 24 hours and written in tenths of a minute: 1/24 of a day is 60
    // minutes, hence 600, and half a day is 720 minutes, hence 7200. The unit changes only
    // LagFormat, never the amount. A negative lag keeps its sign.
    const Row rows[] = {
        {kQPLinkStartToStart, 0.0, 0, "3", "0", "3"},
        {kQPLinkStartToFinish, 1.0 / 24.0, 1, "2", "600", "5"},
        {kQPLinkFinishToStart, 0.5, 2, "1", "7200", "7"},
        {kQPLinkFinishToFinish, 1.0 / 3.0, 3, "0", "4800", "9"},
        {kQPLinkFinishToStart, -1.0 / 3.0, 4, "1", "-4800", "11"},
    };
    Document document;
    IQPProject* project = document.Projects()->AddProject();
    std::vector<IQPTask*> tasks;
    // Runs one past the rows on purpose: five links in a chain need six tasks.
    for (size_t i = 0; i <= std::size(rows); ++i) {
        tasks.push_back(project->GetRootTask()->AddChildTask(-1));
        tasks.back()->SetStartDate(kMonday + kEight);
        tasks.back()->SetDuration(1.0 / 3.0, 2);
    }
    for (size_t i = 0; i < std::size(rows); ++i) {
        // AddLink answers 0 when the link was made. Link i runs from task i to task i + 1, so each
        // task has at most one predecessor.
        ASSERT_EQ(document.Links()->AddLink(tasks[i], tasks[i + 1], rows[i].type, rows[i].lag,
                                            rows[i].unit, false),
                  0);
    }
    const std::string text = ExportText(document);
    // Links are written inside their successor, so in this chain the elements come in the order of
    // the rows.
    const std::vector<std::string> written = Elements(text, "PredecessorLink");
    ASSERT_EQ(written.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        // The predecessor of link i is task i counted from 0, whose UID is i + 1, since the root
        // task of a single project is not written.
        EXPECT_EQ(First(written[i], "PredecessorUID"), std::to_string(i + 1));
        EXPECT_EQ(First(written[i], "Type"), rows[i].msType);
        EXPECT_EQ(First(written[i], "LinkLag"), rows[i].linkLag);
        EXPECT_EQ(First(written[i], "LagFormat"), rows[i].lagFormat);
    }
}

TEST_F(ExportTest, RatesArePerHour) {
    struct Row {
        double rate;
        int32_t unit;
        const char* perHour;
        const char* format;
    };
    // Every rate is converted with the working hours of its unit: 1 per minute is 60 per hour, 80
    // per day is divided by 8, 400 per week by 40 and 1600 per month by 160. The format number is
    // the unit plus 1.
    const Row rows[] = {
        {1.0, 0, "60.000000", "1"},   {12.5, 1, "12.500000", "2"},   {80.0, 2, "10.000000", "3"},
        {400.0, 3, "10.000000", "4"}, {1600.0, 4, "10.000000", "5"},
    };
    Document document;
    document.Projects()->AddProject();
    for (const Row& row : rows) {
        IQPResource* resource = document.Resources()->CreateResource(kQPResourceWork, false);
        resource->SetStandardRate(row.rate);
        resource->SetRateUnit(row.unit);
    }
    const std::vector<std::string> resources = Elements(ExportText(document), "Resource");
    ASSERT_EQ(resources.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        // Resource IDs count from 1 in the order of creation.
        EXPECT_EQ(First(resources[i], "ID"), std::to_string(i + 1));
        EXPECT_EQ(First(resources[i], "StandardRate"), rows[i].perHour);
        EXPECT_EQ(First(resources[i], "StandardRateFormat"), rows[i].format);
    }
}

TEST_F(ExportTest, SeveralProjectsAreWrittenWithTheirRootTasks) {
    Document document;
    IQPProject* first = document.Projects()->AddProject();
    first->SetName(u"Alpha");
    IQPTask* alphaPhase = first->GetRootTask()->AddChildTask(-1);
    alphaPhase->SetName(u"A1");
    alphaPhase->AddChildTask(-1)->SetName(u"A1a");
    IQPProject* second = document.Projects()->AddProject();
    second->SetName(u"Beta");
    second->GetRootTask()->AddChildTask(-1)->SetName(u"B1");

    const std::string all = ExportText(document, "all.xml");
    // With several projects in one file the title is the name of the first.
    EXPECT_EQ(First(all, "Title"), "Alpha");
    const std::vector<std::string> tasks = Elements(all, "Task");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Alpha", "1"}, {"A1", "1.1"}, {"A1a", "1.1.1"}, {"Beta", "2"}, {"B1", "2.1"}};
    // A project's root task has level 0 but already an outline number, so the number has one part
    // more than the level: A1a is 1.1.1 at level 2.
    const std::vector<std::string> levels = {"0", "1", "2", "0", "1"};
    ASSERT_EQ(tasks.size(), expected.size());
    for (size_t i = 0; i < tasks.size(); ++i) {
        EXPECT_EQ(First(tasks[i], "Name"), expected[i].first);
        EXPECT_EQ(First(tasks[i], "OutlineNumber"), expected[i].second);
        EXPECT_EQ(First(tasks[i], "OutlineLevel"), levels[i]);
        // UIDs run on across projects: Beta, the fourth task written, gets 4 and does not start
        // again at 1.
        EXPECT_EQ(First(tasks[i], "UID"), std::to_string(i + 1));
    }

    // One chosen project: only its outline, without its root task.
    const std::string beta = ExportText(document, "beta.xml", second);
    EXPECT_EQ(First(beta, "Title"), "Beta");
    const std::vector<std::string> betaTasks = Elements(beta, "Task");
    ASSERT_EQ(betaTasks.size(), 1u);
    EXPECT_EQ(First(betaTasks[0], "Name"), "B1");
    EXPECT_EQ(First(betaTasks[0], "OutlineNumber"), "1");

    // The file of several projects reads back as one project holding both outlines.
    Document read;
    ASSERT_TRUE(Import(read, Path("all.xml")));
    IQPTask* root = read.ProjectList().front()->GetRootTask();
    // The two root tasks have become ordinary tasks at the top of the one imported project, with
    // their own tasks still below them.
    ASSERT_EQ(root->GetChildCount(), 2);
    EXPECT_EQ(root->GetChildTask(0)->GetName(), u"Alpha");
    ASSERT_EQ(root->GetChildTask(0)->GetChildCount(), 1);
    EXPECT_EQ(root->GetChildTask(0)->GetChildTask(0)->GetChildCount(), 1);
    EXPECT_EQ(root->GetChildTask(1)->GetChildTask(0)->GetName(), u"B1");
}

// A project shown inside another project's outline: with the outline option its tasks are
// written once per place, each place names its predecessors, and every Assignment element has a
// UID of its own.
TEST_F(ExportTest, TaskInTwoProjectsGetsAUidPerPlaceAndEveryAssignmentItsOwn) {
    Document document;
    IQPProject* alpha = document.Projects()->AddProject();
    IQPProject* beta = document.Projects()->AddProject();
    alpha->GetRootTask()->AddChildTask(-1)->SetName(u"Before");
    IQPTask* shared = beta->GetRootTask()->AddChildTask(-1);
    shared->SetName(u"Shared");
    IQPTask* other = beta->GetRootTask()->AddChildTask(-1);
    other->SetName(u"Other");
    ASSERT_EQ(document.Links()->AddLink(shared, other, kQPLinkFinishToStart, 0.0, 2, false), 0);
    // Puts Beta's root at index 1 under Alpha's root, behind Before, which is why it is expected
    // as 1.2 below.
    ASSERT_NE(beta->GetRootTask()->InsertIntoProject(1, alpha->GetRootTask()->GetTreeItem()),
              nullptr);
    IQPResource* mason = document.Resources()->CreateResource(kQPResourceWork, true);
    ASSERT_NE(document.Assignments()->AddAssignment(mason, shared, 100.0), nullptr);

    // The null project means all projects, and the last argument turns the outline option on.
    ASSERT_TRUE(Export(document, Path("places.xml"), nullptr, 1));
    EXPECT_EQ(XmllintErrors(Path("places.xml")), "");
    const std::string text = ReadFile(Path("places.xml"));
    const std::vector<std::string> tasks = Elements(text, "Task");
    std::vector<std::string> outline;
    for (const std::string& task : tasks)
        outline.push_back(First(task, "OutlineNumber") + " " + First(task, "Name"));
    // Neither project was named here, so the expected texts take the names the model gave them.
    const std::string betaName = ToUtf8(beta->GetName());
    EXPECT_EQ(outline, (std::vector<std::string>{"1 " + ToUtf8(alpha->GetName()), "1.1 Before",
                                                 "1.2 " + betaName, "1.2.1 Shared", "1.2.2 Other",
                                                 "2 " + betaName, "2.1 Shared", "2.2 Other"}));
    const std::vector<std::string> places = BlocksWith(text, "Task", "<Name>Shared</Name>");
    ASSERT_EQ(places.size(), 2u);
    // Counting down the outline above, Alpha is 1, Before 2, Beta 3 and the first Shared 4; the
    // second Beta is 6, so the second Shared is 7.
    EXPECT_EQ(First(places[0], "UID"), "4");
    EXPECT_EQ(First(places[1], "UID"), "7");
    // Each place of the successor names every place of its predecessor.
    for (const std::string& successor : BlocksWith(text, "Task", "<Name>Other</Name>"))
        EXPECT_EQ(Elements(successor, "PredecessorUID"), (std::vector<std::string>{"4", "7"}));

    std::set<std::string> uids;
    std::vector<std::string> masonTaskUids;
    // There are eight, as many as tasks written: Shared has Mason at both its places, and the
    // others, root tasks included, have one without resource.
    const std::vector<std::string> assignments = Elements(text, "Assignment");
    for (const std::string& assignment : assignments) {
        // The insertion reports false for a UID already in the set.
        EXPECT_TRUE(uids.insert(First(assignment, "UID")).second)
            << "UID " << First(assignment, "UID") << " twice";
        // The time periods inside an assignment repeat its UID, so they must follow it when a task
        // is written at several places.
        for (const std::string& period : Elements(assignment, "TimephasedData"))
            EXPECT_EQ(First(period, "UID"), First(assignment, "UID"));
        if (First(assignment, "ResourceUID") == std::to_string(mason->GetObjectID()))
            masonTaskUids.push_back(First(assignment, "TaskUID"));
    }
    EXPECT_EQ(masonTaskUids,
              (std::vector<std::string>{First(places[0], "UID"), First(places[1], "UID")}));
    // One assignment for every place of every task.
    EXPECT_EQ(assignments.size(), tasks.size());

    // Without the option the project shown inside the other is not walked into.
    ASSERT_TRUE(Export(document, Path("own.xml")));
    // Only the place in Beta's own outline remains.
    EXPECT_EQ(BlocksWith(ReadFile(Path("own.xml")), "Task", "<Name>Shared</Name>").size(), 1u);
}

TEST_F(ExportTest, NullAssignmentsAreNumberedOnFromOneExportToTheNext) {
    Document document;
    IQPProject* project = document.Projects()->AddProject();
    project->GetRootTask()->AddChildTask(-1);
    project->GetRootTask()->AddChildTask(-1);
    const std::vector<std::string> first = Elements(ExportText(document, "a.xml"), "Assignment");
    const std::vector<std::string> second = Elements(ExportText(document, "b.xml"), "Assignment");
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    // The first number is read from the file, and the later ones are checked relative to it.
    const int firstUid = std::atoi(First(first[0], "UID").c_str());
    EXPECT_EQ(First(first[1], "UID"), std::to_string(firstUid + 1));
    EXPECT_EQ(First(second[0], "UID"), std::to_string(firstUid + 2));
    EXPECT_EQ(First(second[1], "UID"), std::to_string(firstUid + 3));
    // The counter holds the last number given out, not the next free one.
    EXPECT_EQ(counter, firstUid + 3);

    // Without a counter of its own the export numbers on the process-wide one.
    const auto exportShared = [&](const std::string& name) {
        // Calls the export directly to leave the counter out. This has to be EXPECT, because
        // ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(ExportMSProjectXml(FromUtf8(Path(name).string()).c_str(), document.kernel.get(),
                                       nullptr, &document.currency));
        return Elements(ReadFile(Path(name)), "Assignment");
    };
    const std::vector<std::string> one = exportShared("c.xml");
    const std::vector<std::string> two = exportShared("d.xml");
    ASSERT_EQ(one.size(), 2u);
    ASSERT_EQ(two.size(), 2u);
    // Only the step from one export to the next is checked, since the starting number depends on
    // what the process exported before.
    EXPECT_EQ(std::atoi(First(two[0], "UID").c_str()), std::atoi(First(one[1], "UID").c_str()) + 1);
}

TEST_F(ExportTest, NameIsTheFileNameWithoutFolders) {
    Document document;
    document.Projects()->AddProject();
    fs::create_directories(Path("Jane's plans/2026"));
    // The space and the apostrophe in the folder must not disturb the export, and the second dot
    // shows that the name keeps everything after the last slash.
    const fs::path path = Path("Jane's plans/2026/plan.v2.xml");
    ASSERT_TRUE(Export(document, path));
    EXPECT_EQ(First(ReadFile(path), "Name"), "plan.v2.xml");
    EXPECT_EQ(XmllintErrors(path), "");
}

TEST_F(ExportTest, FailuresAreFalseAndKeepTheOldFile) {
    Document document;
    SmallDocument small(document);
    EXPECT_FALSE(ExportMSProjectXml(nullptr, document.kernel.get(), nullptr, &document.currency));
    EXPECT_FALSE(ExportMSProjectXml(FromUtf8(Path("x.xml").string()).c_str(), nullptr, nullptr,
                                    &document.currency));
    // A folder that does not exist: nothing is written, no log is left.
    EXPECT_FALSE(Export(document, Path("missing/out.xml")));

    // The disk fills up half-way: the export fails and the previous file stays.
    std::ofstream(Path("out.xml"), std::ios::binary) << "previous";
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends the process when a file grows past the limit. Ignored, it lets
    // the write fail with an error that the export can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small_limit = old;
    // Lowers only the soft limit. The hard one stays as it was, so the old value can be set again
    // afterwards. The exported document must be larger than these 2000 bytes, or the export would
    // succeed.
    small_limit.rlim_cur = 2000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small_limit), 0);
    // The result is kept and checked only after the limit and the handler are back, so a failing
    // check can't leave them changed for later tests.
    const bool exported = Export(document, Path("out.xml"));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(exported);
    EXPECT_EQ(ReadFile(Path("out.xml")), "previous");
    // The log takes the name of the target with another extension. The limit counts for each file
    // by itself, so this short one still fits.
    EXPECT_NE(ReadFile(Path("out.xlog")).find("Can't write the file."), std::string::npos);
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    // The exact list also shows that no half-written file stays behind and that the earlier
    // failures left nothing in the folder.
    EXPECT_EQ(files, (std::vector<std::string>{"out.xlog", "out.xml"}));
}

TEST_F(ExportTest, DocumentWithoutProjectsGivesAFileWithoutTasks) {
    Document document;
    document.Resources()->CreateResource(kQPResourceWork, false)->SetName(u"Mason");
    const std::string text = ExportText(document);
    EXPECT_EQ(First(text, "Title"), "(none)");
    EXPECT_TRUE(Elements(text, "Task").empty());
    // The one calendar is there without any project.
    EXPECT_EQ(Elements(text, "Calendar").size(), 1u);
    // The Resource block is cut out first, because the document has a Name of its own, which would
    // be found before it.
    EXPECT_EQ(First(First(text, "Resource"), "Name"), "Mason");
    EXPECT_EQ(Elements(text, "Assignment").size(), 0u);
}

TEST_F(ExportTest, XmllintAcceptsAwkwardTexts) {
    if (!HaveXmllint())
        GTEST_SKIP() << "xmllint is not installed (Debian package libxml2-utils)";
    Document document;
    SmallDocument small(document);
    small.project->SetName(u"Fish & \"Chips\" <Ltd> it's");
    // Covers UTF-8 sequences of two, three and four bytes; the last character is also a surrogate
    // pair in UTF-16.
    small.walls->SetName(u"Mauer \u00fc\u00df \u2603 \U0001F3D7");
    // An XML parser turns a literal CR LF into a single LF, yet the last check wants both
    // characters back. The tags in the note must return as text, not as elements.
    small.walls->SetNote(u"<b>bold</b> & more\r\nand \"quotes\"");
    // XML does not allow this sequence unescaped in character data, so xmllint would reject the
    // file.
    small.roof->SetNote(u"ends ]]> here");
    small.mason->SetEmail(u"o'brien@example.org");
    const fs::path path = Path("awkward.xml");
    ASSERT_TRUE(Export(document, path));
    // Being well-formed is not enough: the import below shows that the texts also come back
    // unchanged.
    EXPECT_EQ(XmllintErrors(path), "");
    Document read;
    ASSERT_TRUE(Import(read, path));
    IQPProject* project = read.ProjectList().front();
    EXPECT_EQ(project->GetName(), u"Fish & \"Chips\" <Ltd> it's");
    // The walls are the first task below the first top-level task.
    IQPTask* walls = project->GetRootTask()->GetChildTask(0)->GetChildTask(0);
    EXPECT_EQ(walls->GetName(), u"Mauer \u00fc\u00df \u2603 \U0001F3D7");
    EXPECT_EQ(walls->GetNote(), u"<b>bold</b> & more\r\nand \"quotes\"");
}

}  // namespace
}  // namespace export_test
