// Real files saved by MS Project: every one imports, and the model holds what the file says.
// The expectations are read from each file's own text.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "import_fixture.h"
#include "msproject/prop.h"

namespace import_test {
namespace {

using hmp::platform::FromUtf8;
using hmp::platform::ToUtf8;

// The folder may be absent on a given machine, so the tests that use it check first and skip.
const fs::path kSamples = fs::path(HMP_SHARED_TESTDATA) / "mspdi";

// ---- a plain reader of the sample files' text ----

std::string Decode(std::string text) {
    // The ampersand entity comes last, so that text is decoded once: "&amp;lt;" becomes "&lt;" and
    // not "<". Searching on from at + 1 serves the same end, since a fresh "&" is not combined
    // with what follows it. Numeric character references are left as they stand.
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, character] : entities) {
        for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, std::strlen(entity), character);
    }
    return text;
}

// The contents of every <tag>...</tag> in the text, in order (the tags are not nested in
// themselves in these files).
std::vector<std::string> Blocks(const std::string& text, const std::string& tag) {
    // The tag is matched with its closing bracket, so "Task" finds neither <Tasks> nor <TaskUID>.
    // An element with attributes or in the short form <Name/> is not found either. An opening tag
    // without a closing one ends the search, and the blocks found so far are returned.
    std::vector<std::string> blocks;
    const std::string open = "<" + tag + ">";
    const std::string close = "</" + tag + ">";
    for (size_t at = text.find(open); at != std::string::npos;) {
        const size_t end = text.find(close, at);
        if (end == std::string::npos)
            break;
        blocks.push_back(text.substr(at + open.size(), end - at - open.size()));
        at = text.find(open, end);
    }
    return blocks;
}

// The first <tag> in the text; `missing` when there is none.
std::string First(const std::string& text, const std::string& tag,
                  const std::string& missing = "") {
    // Takes the first match at any depth, so callers cut the text with Before when a nested
    // element may hold a tag of the same name. An element that is present but empty gives an empty
    // string, not `missing`.
    const std::vector<std::string> blocks = Blocks(text, tag);
    return blocks.empty() ? missing : Decode(blocks.front());
}

// The part of a block before its first nested element of these names.
std::string Before(const std::string& text, std::initializer_list<const char*> tags) {
    // A tag that does not occur gives npos, the largest size_t, so min keeps the earlier end. With
    // none of the tags present the whole text is returned.
    size_t end = text.size();
    for (const char* tag : tags)
        end = std::min(end, text.find(std::string("<") + tag + ">"));
    return text.substr(0, end);
}

// The fallback applies to empty text, which is what First gives for an absent element. Text that
// does not start with a number gives 0.
int Int(const std::string& text, int missing = 0) {
    return text.empty() ? missing : std::atoi(text.c_str());
}

// Holds what the file says about one task, before any conversion: the level counts from 1 and the
// dates stay as text. Read stores -1 as the constraint type when the file has none, which keeps it
// apart from type 0.
struct FileTask {
    int uid = 0;
    std::string name;
    int level = 0;
    int constraintType = 0;
    std::string constraintDate;
    std::string start;
    bool timephased = false;
};

// Both ends are task UIDs, and type and lag format keep the file's numbering. The lag is in tenths
// of a minute, so 4800 is eight hours.
struct FileLink {
    int predecessor;
    int successor;
    int type;
    double lagTenths;
    int lagFormat;
};

// The day runs from 0 to 6, one less than the file's DayType, to match the model's numbering.
// Times are fractions of a day, as in the model's intervals.
struct FileWeekDay {
    int day;
    bool working;
    std::vector<std::pair<double, double>> times;
};

struct FileCalendar {
    int uid;
    std::string name;
    bool isBase;
    std::vector<FileWeekDay> weekDays;
};

// What the test expects of the model, filled by Read from the text alone. Tasks and resources keep
// file order, because the test pairs them with the model by position; the UIDs then tie links and
// assignments to those pairs.
struct Sample {
    std::string startDate;
    int projectCalendar = -1;
    std::vector<FileTask> tasks;  // the ones that become tasks, in file order
    std::vector<FileLink> links;
    std::vector<std::tuple<int, std::string, int>> resources;  // UID, name, type
    std::vector<std::pair<int, int>> assignments;              // task UID, resource UID
    std::vector<FileCalendar> calendars;
};

// Uses the program's own CPropTime, so the result can be compared directly with interval bounds:
// noon is 0.5. Midnight comes out as 0, also where it closes an interval, and the test allows for
// that.
double Time(const std::string& text) {
    CPropTime time;
    time.SetFromText(FromUtf8(text).c_str());
    return time.GetValue();
}

Sample Read(const std::string& text) {
    Sample sample;
    // The project's own fields stand before these lists. Without the cut, a project that names no
    // calendar would pick up the first CalendarUID found further down, for example a task's.
    const std::string head = Before(text, {"Calendars", "Tasks", "Resources"});
    sample.startDate = First(head, "StartDate");
    sample.projectCalendar = Int(First(head, "CalendarUID"), -1);
    for (const std::string& calendar : Blocks(text, "Calendar")) {
        FileCalendar entry{Int(First(calendar, "UID")),
                           First(calendar, "Name"),
                           Int(First(calendar, "IsBaseCalendar")) != 0,
                           {}};
        // The calendar's own WeekDays, not those of its work weeks or exceptions.
        const std::string own = Before(calendar, {"WorkWeeks", "Exceptions"});
        for (const std::string& day : Blocks(own, "WeekDay")) {
            // Types 1 to 7 become days 0 to 6. Any other type, or a missing one, which reads as 0,
            // is no day of the week and is passed over.
            const int type = Int(First(day, "DayType"));
            if (type < 1 || type > 7)
                continue;
            FileWeekDay weekDay{type - 1, Int(First(day, "DayWorking")) != 0, {}};
            for (const std::string& time : Blocks(day, "WorkingTime"))
                weekDay.times.emplace_back(Time(First(time, "FromTime")),
                                           Time(First(time, "ToTime")));
            entry.weekDays.push_back(weekDay);
        }
        sample.calendars.push_back(entry);
    }
    for (const std::string& task : Blocks(text, "Task")) {
        // The nested elements can carry tags such as Start too, and First would return theirs when
        // the task lacks its own. Links and the timephased check read the full block instead,
        // since the cut removes them.
        const std::string own =
            Before(task, {"ExtendedAttribute", "Baseline", "TimephasedData", "PredecessorLink"});
        const int uid = Int(First(own, "UID"));
        // The project summary task (UID 0) and blank rows (IsNull 1) are no tasks.
        if (uid == 0 || Int(First(own, "IsNull")) != 0)
            continue;
        FileTask entry;
        entry.uid = uid;
        // The expected name of a task without a Name element is "Task"; resources below use
        // "Resource" in the same way.
        entry.name = First(own, "Name", "Task");
        entry.level = Int(First(own, "OutlineLevel"));
        // With -1 a task without a constraint type matches neither 0 nor 1 in the test, so its
        // start is not checked.
        entry.constraintType = Int(First(own, "ConstraintType"), -1);
        entry.constraintDate = First(own, "ConstraintDate");
        entry.start = First(own, "Start");
        entry.timephased = task.find("<TimephasedData>") != std::string::npos;
        sample.tasks.push_back(entry);
        // Elements missing from a link take type 1, lag 0 and lag format 7. The successor is the
        // task that contains the link, so links of skipped tasks are not recorded.
        for (const std::string& link : Blocks(task, "PredecessorLink"))
            sample.links.push_back(
                {Int(First(link, "PredecessorUID")), uid, Int(First(link, "Type"), 1),
                 std::atof(First(link, "LinkLag", "0").c_str()), Int(First(link, "LagFormat"), 7)});
    }
    for (const std::string& resource : Blocks(text, "Resource")) {
        const std::string own = Before(resource, {"ExtendedAttribute", "Baseline", "Rates",
                                                  "AvailabilityPeriods", "TimephasedData"});
        const int uid = Int(First(own, "UID"));
        if (uid == 0 || Int(First(own, "IsNull")) != 0)
            continue;
        // A resource without a type counts as type 1, which the test expects to be a work
        // resource.
        sample.resources.emplace_back(uid, First(own, "Name", "Resource"),
                                      Int(First(own, "Type"), 1));
    }
    // Kept unfiltered. Some refer to UIDs that were skipped above, and the test drops those once
    // it knows which UIDs have a task and a resource in the model.
    for (const std::string& assignment : Blocks(text, "Assignment"))
        sample.assignments.emplace_back(Int(First(assignment, "TaskUID")),
                                        Int(First(assignment, "ResourceUID")));
    return sample;
}

// ---- the test ----

class SampleImport : public ImportFixture, public ::testing::WithParamInterface<std::string> {};

// Reads the file twice, once as plain text and once through the importer, and compares the two.
// The steps build on each other: the task loop fills the UID map that the link and assignment
// checks look up.
TEST_P(SampleImport, ModelHoldsWhatTheFileSays) {
    const fs::path path = kSamples / GetParam();
    if (!fs::exists(path))
        GTEST_SKIP() << "shared sample files not found at " << kSamples;
    const Sample sample = Read(ReadFile(path));

    ASSERT_TRUE(Import(path)) << "a log may say why: "
                              << ReadFile(fs::path(path).replace_extension(".xlog"));
    IQPProject* project = LastProject();
    ASSERT_NE(project, nullptr);

    // Tasks: names and outline levels in outline order, which is the file's order.
    const std::vector<TaskLine> outline = Outline(project);
    // Must stop the test on a mismatch, because the loop below indexes the expected tasks by
    // outline position.
    ASSERT_EQ(outline.size(), sample.tasks.size()) << Text(outline);
    std::map<int, IQPTask*> byUID;
    for (size_t i = 0; i < outline.size(); ++i) {
        const FileTask& expected = sample.tasks[i];
        EXPECT_EQ(ToUtf8(outline[i].name), expected.name) << GetParam() << " task " << i;
        // The file counts levels from 1 and the model from 0, so level 3 is expected as 2. A level
        // of 0, which also stands for a missing element, is not checked.
        if (expected.level >= 1) {
            EXPECT_EQ(outline[i].level, expected.level - 1) << expected.name;
        }
        byUID[expected.uid] = outline[i].task;
        // Entered start: as soon or as late as possible, the file's own Start (the constraint
        // date means nothing there); the model's recalculation moves it where links put it.
        if ((expected.constraintType == 0 || expected.constraintType == 1) &&
            !expected.timephased && !expected.start.empty()) {
            CPropDate date;
            date.SetFromText(FromUtf8(expected.start).c_str());
            EXPECT_DOUBLE_EQ(outline[i].task->GetStartDate(), date.GetValue()) << expected.name;
        }
    }

    // Calendars: the project's changes the document's default calendar; each calendar's own
    // week days have the file's working flag and times.
    IQPCalendarManagerMS* calendars = Calendars();
    int projectCalendar = sample.projectCalendar;
    // Without one named, the first base calendar is the project's.
    for (const FileCalendar& calendar : sample.calendars) {
        // Any value below 1 counts as no calendar named, which covers both the -1 from Read and an
        // explicit 0 or -1. Once a base calendar with a positive UID is taken, later ones no
        // longer replace it.
        if (projectCalendar < 1 && calendar.isBase)
            projectCalendar = calendar.uid;
    }
    // A multimap, because two calendars may share a name and the size check below must count both.
    std::multimap<std::u16string, IQPCalendarMS*> calendarsByName;
    for (auto it = calendars->CreateCalendarIterator(); !it.IsDone(); it.Next())
        calendarsByName.emplace(it.GetCurrent()->GetName(), it.GetCurrent());
    // The model is expected to hold one calendar even when the file lists none.
    EXPECT_EQ(calendarsByName.size(), std::max<size_t>(sample.calendars.size(), 1)) << GetParam();
    for (const FileCalendar& expected : sample.calendars) {
        // The project's calendar is fetched as the document's default and not by name, so the name
        // check below also proves that the default calendar took over the file's name.
        IQPCalendarMS* calendar =
            expected.uid == projectCalendar ? calendars->GetDefaultCalendar() : nullptr;
        if (calendar == nullptr) {
            const auto found = calendarsByName.find(FromUtf8(expected.name));
            ASSERT_NE(found, calendarsByName.end()) << expected.name;
            calendar = found->second;
        }
        EXPECT_EQ(ToUtf8(calendar->GetName()), expected.name);
        // Covers the days the file states. For a calendar that leaves some out, nothing is claimed
        // about the remaining days.
        for (const FileWeekDay& day : expected.weekDays) {
            EXPECT_FALSE(calendar->IsWeekDayDefault(day.day)) << expected.name << " " << day.day;
            EXPECT_EQ(calendar->IsWeekDayWorking(day.day), day.working)
                << expected.name << " " << day.day;
            if (!day.working)
                continue;
            // Guards the loop below, which asks the model for as many intervals as the file has.
            ASSERT_EQ(calendar->GetWeekDayIntervalCount(day.day),
                      static_cast<int32_t>(day.times.size()))
                << expected.name << " " << day.day;
            for (size_t i = 0; i < day.times.size(); ++i) {
                const SQPWorkingInterval interval =
                    calendar->GetWeekDayInterval(day.day, static_cast<int32_t>(i));
                EXPECT_NEAR(interval.start, day.times[i].first, 1e-9) << expected.name;
                // A working time to 00:00:00 runs to midnight, the end of the day.
                const double end = day.times[i].second == 0.0 ? 1.0 : day.times[i].second;
                EXPECT_NEAR(interval.end, end, 1e-9) << expected.name;
            }
        }
    }

    // Links: every pair with its type and lag.
    if (IQPLinkManager* links = GetLinkManager(&Objects())) {
        // The set holds one entry per pair and type, so repeated links in the model do not raise
        // the count. Matching sizes, together with the search for each link of the file, show that
        // the model has no additional links.
        std::set<std::tuple<IQPTask*, IQPTask*, int32_t>> made;
        for (auto it = links->CreateIterator(); !it.IsDone(); it.Next())
            made.emplace(it.GetCurrent()->GetFromTask(), it.GetCurrent()->GetToTask(),
                         it.GetCurrent()->GetType());
        EXPECT_EQ(made.size(), sample.links.size()) << GetParam();
        for (const FileLink& link : sample.links) {
            IQPTask* from = byUID[link.predecessor];
            IQPTask* to = byUID[link.successor];
            // The file numbers link types differently from the model, so the type is translated
            // before the search. FindLink needs the translated value as part of its key.
            const int32_t type = hmp::msproject::LinkTypeOfMSProjectType(link.type);
            IQPLink* found = links->FindLink(from, to, type);
            ASSERT_NE(found, nullptr) << link.predecessor << "->" << link.successor;
            EXPECT_EQ(found->GetType(), type);
            // For lag format 19 the amount is not compared, just the unit. For the others tenths
            // of a minute become days: 4800 / 14400 is a third of a day, or eight hours.
            if (link.lagFormat != 19) {
                EXPECT_NEAR(found->GetLag(), link.lagTenths / 14400.0, 1e-9);
            }
            EXPECT_EQ(found->GetLagUnit(), hmp::msproject::UnitOfDurationFormat(link.lagFormat));
        }
    }

    // Resources and assignments. A cost resource (type 2) is no material resource, so it
    // comes in as a work resource.
    IQPResourceManager* resources = GetResourceManager(&Objects());
    IQPAssignmentManager* assignments = GetAssignmentManager(&Objects());
    if (resources != nullptr && assignments != nullptr) {
        std::vector<IQPResource*> made;
        for (auto it = resources->CreateIterator(); !it.IsDone(); it.Next())
            made.push_back(it.GetCurrent());
        // Resources are paired by position, so the counts must agree before the loop indexes the
        // sample.
        ASSERT_EQ(made.size(), sample.resources.size()) << GetParam();
        std::map<int, IQPResource*> resourceByUID;
        for (size_t i = 0; i < made.size(); ++i) {
            const auto& [uid, name, type] = sample.resources[i];
            EXPECT_EQ(ToUtf8(made[i]->GetName()), name);
            // Type 0 in the file is expected as material; 1, 2 and a missing type are expected as
            // work.
            EXPECT_EQ(made[i]->GetType(), type == 0 ? kQPResourceMaterial : kQPResourceWork);
            resourceByUID[uid] = made[i];
        }
        // Counts the assignments whose task and resource both exist in the model. Each of them is
        // looked up, and the total is compared afterwards, so an assignment too many fails as well
        // as one too few.
        size_t expectedAssignments = 0;
        for (const auto& [taskUID, resourceUID] : sample.assignments) {
            if (!byUID.count(taskUID) || !resourceByUID.count(resourceUID))
                continue;  // the summary task or the unassigned resource
            ++expectedAssignments;
            EXPECT_NE(assignments->FindAssignment(resourceByUID[resourceUID], byUID[taskUID]),
                      nullptr)
                << taskUID << "/" << resourceUID;
        }
        size_t count = 0;
        for (auto it = assignments->CreateIterator(); !it.IsDone(); it.Next())
            ++count;
        EXPECT_EQ(count, expectedAssignments);
    }
}

INSTANTIATE_TEST_SUITE_P(SharedSamples, SampleImport,
                         ::testing::Values("assignment-assignments-project2019-mspdi.xml",
                                           "calendar-calendars-project2019-mspdi.xml",
                                           "calendar-recurring-exceptions-project2016-mspdi.xml",
                                           "legacy-sample.xml", "mspdinulltasks.xml",
                                           "mspdirelations.xml",
                                           "resource-type-project2016-mspdi.xml",
                                           "task-links-project2019-mspdi.xml"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // Test names in GoogleTest may hold letters, digits and underscores.
                             // The last four characters, ".xml", are cut and other signs replaced:
                             // "legacy-sample.xml" becomes "legacy_sample". Two files whose names
                             // differ just in such signs would clash.
                             std::string name;
                             for (char c : info.param.substr(0, info.param.size() - 4))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// Guards the list above, which is written by hand. It compares the number of XML files and not
// their names, so a new sample needs both an entry in the list and a higher count here.
TEST(SampleFiles, EveryFileInTheFolderIsCovered) {
    if (!fs::exists(kSamples))
        GTEST_SKIP() << "shared sample files not found at " << kSamples;
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(kSamples))
        count += entry.path().extension() == ".xml" ? 1 : 0;
    EXPECT_EQ(count, 8u);
}

}  // namespace
}  // namespace import_test

namespace import_test {
namespace {

using ExampleImport = ImportFixture;

// The example project that scripts/run shows: it imports whole, with what its own text says.
TEST_F(ExampleImport, TheExampleProjectImportsWithItsPhasesAndLinks) {
    const fs::path path = fs::path(HMP_TEST_DATA_DIR) / "../../examples/data/warehouse-fit-out.xml";
    // Uses the same plain reader as the sample tests, so the expected task and link counts follow
    // the example when it is edited.
    const Sample sample = Read(ReadFile(path));
    ASSERT_TRUE(Import(path));
    const std::vector<TaskLine> outline = Outline();
    ASSERT_EQ(outline.size(), sample.tasks.size());
    // These bounds and the six phases below are fixed numbers, not read from the file. A change to
    // the example's size or phases has to be made here as well.
    EXPECT_GE(outline.size(), 30u);
    EXPECT_LE(outline.size(), 60u);
    int phases = 0;
    for (const TaskLine& line : outline)
        phases += line.task->IsPhase() ? 1 : 0;
    EXPECT_EQ(phases, 6);
    int links = 0;
    for (auto it = GetLinkManager(&Objects())->CreateIterator(); !it.IsDone(); it.Next())
        ++links;
    // Compares the number of links; their ends, types and lags are not looked at in this test.
    EXPECT_EQ(links, static_cast<int>(sample.links.size()));
    std::set<int> types;
    for (const FileLink& link : sample.links)
        types.insert(link.type);
    // The example has to use four different link types. They are counted in the file's own
    // numbering, where a link without a Type element counts as type 1.
    EXPECT_EQ(types.size(), 4u);
    // A clean import leaves no log beside the file.
    EXPECT_FALSE(fs::exists(fs::path(path).replace_extension(".xlog")));
}

}  // namespace
}  // namespace import_test
