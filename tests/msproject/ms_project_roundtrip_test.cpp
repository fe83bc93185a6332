// Export, then import again: the second model holds what the file carries of the first one.
// For a task that is its name and place, its entered start, its scheduled duration (entered
// again) with the unit, completion, deadline, baseline cost and note; then the links with their
// types and lags, the resources with types and rates, the assignments with units and work, the
// calendars and the project's own fields. Files: the example project and the shared MS Project
// samples.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "export_fixture.h"

namespace export_test {
namespace {

using hmp::msproject::FormatDate;
using hmp::msproject::FormatDuration;
using hmp::msproject::FormatTimeOfDay;
using hmp::platform::FromUtf8;
using hmp::platform::ToUtf8;

// The default format keeps six decimals, so two values that differ further down give the same
// text: 0.1 + 0.2 prints as 0.300000, like 0.3. That makes rates and costs comparable as strings
// after a trip through the file.
std::string Number(double value, const char* format = "%.6f") {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A note can span several lines, while Describe needs one entry per task. Carriage return and line
// feed are written out separately, so a note that comes back with "\n" in place of "\r\n" still
// shows as a difference.
std::string Escaped(const std::u16string& text) {
    std::string out;
    for (char c : ToUtf8(text)) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// Gives the tree items in the order of the tree iterator. Describe uses the position in this list
// as a task's number, so items without a task are dropped here, before any numbering. A null
// project or tree gives an empty list.
std::vector<IQPTreeItem*> OutlineOf(IQPProject* project) {
    std::vector<IQPTreeItem*> items;
    IQPTreeItemManager* tree = project != nullptr ? project->GetTreeItemManager() : nullptr;
    if (tree == nullptr)
        return items;
    for (auto it = tree->CreateIterator(nullptr, false); !it.IsDone(); it.Next()) {
        if (it.GetCurrent() != nullptr && it.GetCurrent()->GetObject() != nullptr)
            items.push_back(it.GetCurrent());
    }
    return items;
}

// The model of one project as lines of text. `exported`: the document the file was written
// from, whose scheduled duration the file carries as the duration to enter.
std::vector<std::string> Describe(Document& document, IQPProject* project, bool exported) {
    // The lines are compared by position, so the order of the sections below and the order inside
    // each one are part of what is tested. Text that may be ordered differently in the two models
    // has to be sorted first, as the assignments are.
    std::vector<std::string> lines;
    lines.push_back("project " + ToUtf8(project->GetName()) + " | " +
                    ToUtf8(project->GetCompany()) + " | " + ToUtf8(project->GetAuthor()));
    lines.push_back("currency " + std::to_string(document.currency.digits) + " " +
                    ToUtf8(document.currency.symbol) + " " +
                    std::to_string(document.currency.position));

    const std::vector<IQPTreeItem*> items = OutlineOf(project);
    // Task pointers differ between the two documents, so links and assignments name a task by its
    // outline position. The same task gets the same number in both descriptions as long as the
    // outlines match.
    std::map<IQPTask*, size_t> index;
    for (size_t i = 0; i < items.size(); ++i) {
        IQPTask* task = items[i]->GetObject();
        index.emplace(task, i);
        std::string line = "task " + std::to_string(i) + " level " +
                           std::to_string(items[i]->GetLevel()) + " " + ToUtf8(task->GetName());
        if (task->IsMilestone())
            line += " milestone";
        // A phase is described without start and duration, and a milestone with its start alone. A
        // difference in a phase's dates is therefore not reported on the phase itself; it shows
        // through the tasks below it.
        if (!task->IsPhase()) {
            line += " start " + FormatDate(task->GetStartDate());
            if (!task->IsMilestone()) {
                const double days = exported ? task->GetDesignDuration() : task->GetDuration();
                line += " duration " + FormatDuration(days) + " unit " +
                        std::to_string(task->GetDurationUnit());
            }
        }
        // Completion is held as a fraction and compared as a whole percentage: 0.333 and 0.33 both
        // give 33.
        line += " complete " + std::to_string(std::lround(task->GetComplete() * 100.0));
        if (task->HasDeadline())
            line += " deadline " + FormatDate(task->GetDeadline());
        // A baseline cost of zero adds nothing to the line, so it reads the same as no baseline at
        // all. Deadline and note are likewise left out when the task has none.
        if (task->GetBaseCost() > 0.0)
            line += " baseline " + Number(task->GetBaseCost());
        if (!task->GetNote().empty())
            line += " note " + Escaped(task->GetNote());
        lines.push_back(line);
    }

    if (IQPLinkManager* links = document.Links()) {
        for (IQPTreeItem* item : items) {
            IQPTask* to = item->GetObject();
            // Links are collected per successor, in outline order. Several links into the same
            // task stay in the order of the link manager, so that order has to survive the round
            // trip too.
            for (auto it = links->CreateIteratorBySlave(to); !it.IsDone(); it.Next()) {
                IQPLink* link = it.GetCurrent();
                const auto from = index.find(link->GetFromTask());
                // A predecessor outside the outline has no number to print, so its link is left
                // out. The successor needs no such check, because it was taken from the same items
                // that filled the index.
                if (from == index.end())
                    continue;
                // A unit outside 0 to 4 is described as 2. A link with such a unit therefore
                // matches one that came back with unit 2.
                const int32_t unit =
                    link->GetLagUnit() >= 0 && link->GetLagUnit() <= 4 ? link->GetLagUnit() : 2;
                // The lag is in days of 24 hours and is printed in tenths of a minute: 24 * 60 *
                // 10 = 14400, so a lag of 0.5 prints as 7200. Rounding to a whole number hides the
                // small error of dividing and multiplying by 14400.
                lines.push_back("link " + std::to_string(from->second) + " -> " +
                                std::to_string(index[to]) + " type " +
                                std::to_string(link->GetType()) + " lag " +
                                std::to_string(std::llround(link->GetLag() * 14400.0)) + " unit " +
                                std::to_string(unit));
            }
        }
    }

    const double hoursPerDay = kQPDefaultHoursPerDay;
    if (IQPResourceManager* resources = document.Resources()) {
        for (auto it = resources->CreateIterator(); !it.IsDone(); it.Next()) {
            IQPResource* resource = it.GetCurrent();
            // Rates are brought to an hourly amount before printing: 2 with unit 0 becomes 120,
            // and with a day of eight hours 400 with unit 2 becomes 50. Other units are taken as
            // hourly already. The unit itself is printed as well, so a rate that is converted
            // correctly but changes its unit still counts as a difference.
            double perHour = resource->GetStandardRate();
            switch (resource->GetRateUnit()) {
                case 0:
                    perHour *= 60.0;
                    break;
                case 2:
                    perHour /= hoursPerDay;
                    break;
                case 3:
                    perHour /= kQPDefaultHoursPerWeek;
                    break;
                case 4:
                    perHour /= kQPDefaultDaysPerMonth * hoursPerDay;
                    break;
                default:
                    break;
            }
            IQPCalendarMS* calendar = resource->GetCalendar();
            lines.push_back("resource " + ToUtf8(resource->GetName()) + " type " +
                            std::to_string(resource->GetType()) + " rate " + Number(perHour) +
                            " per " + std::to_string(resource->GetRateUnit()) + " email " +
                            ToUtf8(resource->GetEmail()) + " calendar " +
                            (calendar != nullptr ? ToUtf8(calendar->GetName()) : "-"));
        }
    }
    if (IQPAssignmentManager* assignments = document.Assignments()) {
        // Gathered apart and sorted as text, so the order in which the assignment manager lists
        // them does not matter. Resources and calendars get no such sorting and must come back in
        // the same order.
        std::vector<std::string> assigned;
        for (auto it = assignments->CreateIterator(); !it.IsDone(); it.Next()) {
            IQPAssignment* assignment = it.GetCurrent();
            const auto task = index.find(assignment->GetTask());
            IQPResource* resource = assignment->GetResource();
            // The search result is tested first, because the milestone check reads through it.
            // Assignments to milestones are left out of both descriptions.
            if (task == index.end() || resource == nullptr || task->first->IsMilestone())
                continue;
            std::string line = "assignment task " + std::to_string(task->second) + " " +
                               ToUtf8(resource->GetName()) + " units " +
                               Number(assignment->GetUnits(), "%.4f");
            // For other resource types the units alone are compared.
            if (resource->GetType() == kQPResourceWork)
                line += " work " + FormatDuration(assignment->GetWork(2));
            assigned.push_back(line);
        }
        std::sort(assigned.begin(), assigned.end());
        lines.insert(lines.end(), assigned.begin(), assigned.end());
    }

    for (auto it = document.Calendars()->CreateCalendarIterator(); !it.IsDone(); it.Next()) {
        IQPCalendarMS* calendar = it.GetCurrent();
        IQPCalendarMS* base = calendar->GetBaseCalendar();
        lines.push_back("calendar " + ToUtf8(calendar->GetName()) + " base " +
                        (base != nullptr ? ToUtf8(base->GetName()) : "-"));
        for (int32_t day = 0; day < 7; ++day) {
            std::string line = "  day " + std::to_string(day);
            // A day left at its default is described by that word alone. A day that states the
            // same hours explicitly gives a different line, so the comparison tells the two apart.
            if (calendar->IsWeekDayDefault(day)) {
                lines.push_back(line + " default");
                continue;
            }
            line += calendar->IsWeekDayWorking(day) ? " working" : " off";
            for (int32_t i = 0;
                 calendar->IsWeekDayWorking(day) && i < calendar->GetWeekDayIntervalCount(day);
                 ++i) {
                const SQPWorkingInterval interval = calendar->GetWeekDayInterval(day, i);
                line += " " + FormatTimeOfDay(interval.start) + "-" + FormatTimeOfDay(interval.end);
            }
            lines.push_back(line);
        }
        // Each excepted date has its own line, in the iterator's order. Hours follow only for a
        // working date; one that is off ends after the flag.
        for (auto days = calendar->CreateExceptedDayIterator(); !days.IsDone(); days.Next()) {
            const double date = days.GetCurrent();
            const bool working = calendar->IsExceptedDayWorking(date);
            std::string line = "  except " + FormatDate(date) + (working ? " working" : " off");
            for (int32_t i = 0; working && i < calendar->GetExceptedDayIntervalCount(date); ++i) {
                const SQPWorkingInterval interval = calendar->GetExceptedDayInterval(date, i);
                line += " " + FormatTimeOfDay(interval.start) + "-" + FormatTimeOfDay(interval.end);
            }
            lines.push_back(line);
        }
    }
    return lines;
}

// The lines that differ, at most a few, as a message.
std::string Differences(const std::vector<std::string>& expected,
                        const std::vector<std::string>& actual) {
    // Lines are paired by index, so one missing line shifts the rest: a, b, c against a, c reports
    // b against c and then c against (nothing). The first difference shown is usually the one to
    // look at. Equal lists give an empty message.
    std::string message;
    int shown = 0;
    const size_t n = std::max(expected.size(), actual.size());
    for (size_t i = 0; i < n && shown < 8; ++i) {
        const std::string a = i < expected.size() ? expected[i] : "(nothing)";
        const std::string b = i < actual.size() ? actual[i] : "(nothing)";
        if (a != b) {
            message +=
                "  line " + std::to_string(i) + "\n    first:  " + a + "\n    second: " + b + "\n";
            ++shown;
        }
    }
    return message;
}

// Compares two documents through their descriptions. RoundTrip obtains the first document from a
// file, while a test that builds its own calls Check directly. A failed ASSERT in either helper
// leaves that helper alone, not the calling test.
class RoundTripTest : public ExportFixture {
protected:
    // Imports the file, exports it, imports the export and compares the two models.
    void RoundTrip(const fs::path& source) {
        // Adds the file name to failures reported below, which is needed when one test runs
        // through many files.
        SCOPED_TRACE(source.filename().string());
        Document first;
        ASSERT_TRUE(Import(first, source)) << "the first import failed";
        ASSERT_EQ(first.ProjectList().size(), 1u);
        Check(first, first.ProjectList().front(), source.stem().string() + "-export.xml");
    }

    // Exports the project's document, imports the file into a new document and compares.
    void Check(Document& first, IQPProject* project, const std::string& name) {
        const fs::path exported = Path(name);
        ASSERT_TRUE(Export(first, exported)) << "the export failed";
        // An EXPECT, so a file with schema errors is still imported and compared, and both results
        // appear in one run.
        EXPECT_EQ(XmllintErrors(exported), "");
        Document second;
        ASSERT_TRUE(Import(second, exported)) << "the second import failed";
        ASSERT_EQ(second.ProjectList().size(), 1u);
        const std::vector<std::string> expected = Describe(first, project, true);
        const std::vector<std::string> actual =
            Describe(second, second.ProjectList().front(), false);
        // Differences stops after eight lines, so the two sizes are reported on their own.
        EXPECT_EQ(expected.size(), actual.size());
        EXPECT_TRUE(expected == actual) << Differences(expected, actual);
    }
};

// A document built in the model: notes, a deadline, a baseline cost, a milestone, completion,
// a material resource, a second calendar and a holiday.
TEST_F(RoundTripTest, SmallDocument) {
    Document document;
    SmallDocument small(document);
    // Set after the small document is built and before Check exports it. The euro sign lies
    // outside ASCII, so its encoding in the file is tested along with the currency fields.
    document.currency.symbol = std::u16string(1, u'\u20ac');
    document.currency.position = 3;
    Check(document, small.project, "small.xml");
}

TEST_F(RoundTripTest, ExampleProject) {
    const fs::path example = fs::path(HMP_TEST_DATA_DIR).parent_path().parent_path() / "examples" /
                             "data" / "warehouse-fit-out.xml";
    // The example is part of the source tree, so its absence fails the test, unlike the shared
    // samples, which may be skipped.
    ASSERT_TRUE(fs::exists(example)) << example;
    RoundTrip(example);
}

TEST_F(RoundTripTest, SharedSampleFiles) {
    const fs::path samples = fs::path(HMP_SHARED_TESTDATA) / "mspdi";
    if (!fs::is_directory(samples))
        GTEST_SKIP() << "no shared MS Project samples at " << samples
                     << " (configure with -DHMP_SHARED_TESTDATA=<shared>/testdata)";
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(samples)) {
        if (entry.path().extension() == ".xml")
            files.push_back(entry.path());
    }
    // Directory iteration has no defined order; sorting makes the runs repeatable.
    std::sort(files.begin(), files.end());
    // Without this, a folder with no XML files would pass with nothing tested.
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files)
        RoundTrip(file);
}

}  // namespace
}  // namespace export_test
