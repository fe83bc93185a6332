// What the import leaves in the assignments, and what an edit of them, its undo and its redo
// leave, recorded from a known good build: every assignment's units, work, periods and cost,
// every task's dates and cost, the assignment events delivered and the saved bytes, exactly. A
// faster assignment path must reproduce them bit for bit.
//
// HMP_RECORD_ASSIGNMENT_RESULTS=1 writes the expectations again (only from a build known good).

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "framework/kernel/kernel_event_manager.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"
#include "import_fixture.h"
#include "model/outline/project_events.h"
#include "model/resources/assignment.h"
#include "model/resources/resource.h"
#include "model/tasks/task.h"

namespace import_test {
namespace {

using hmp::platform::ToUtf8;

// Both the place the comparison reads from and the place a recording run overwrites, so the
// expectations are rewritten in the test data folder itself and not in the build folder.
const fs::path kExpected = fs::path(HMP_TEST_DATA_DIR) / "msproject" / "assignment_results.txt";

// The %a conversion writes the bits of the double in hexadecimal, so no rounding hides a
// difference: 0.5 gives 0x1p-1, and a result that is off in its last bit gives another text. A
// decimal format with few digits would let such results pass as equal.
std::string Hex(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%a", value);
    return buffer;
}

// Takes the text byte by byte, so the order of the lines counts, and wraps modulo 2^64. Reading
// through unsigned char keeps bytes of 0x80 and above from being sign-extended before the xor.
// Empty text yields the start value itself, which is what a step without assignment events
// records. Changing either constant invalidates every recorded line.
uint64_t Fnv(const std::string& text) {
    uint64_t hash = 1469598103934665603ULL;
    for (unsigned char c : text) {
        hash = (hash ^ c) * 1099511628211ULL;
    }
    return hash;
}

// A project with phases, links of every type, work resources on calendars of their own (one
// with a holiday), a material resource, tasks with two assignments, part-time and overtime
// units, work that differs from the duration and an assigned milestone.
std::string GeneratedProject() {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Project xmlns=\"http://schemas.microsoft.com/project\">\n"
        "<StartDate>2025-03-03T08:00:00</StartDate><CalendarUID>1</CalendarUID>\n"
        "<MinutesPerDay>480</MinutesPerDay>\n<Calendars>\n"
        "<Calendar><UID>1</UID><Name>Standard</Name><IsBaseCalendar>1</IsBaseCalendar><WeekDays>";
    // Day types run from 1 for Sunday to 7 for Saturday, so days 2 to 6 work from 8 to 12 and from
    // 13 to 17. These eight hours match the 480 minutes per day given above.
    for (int day = 1; day <= 7; ++day) {
        out += "<WeekDay><DayType>" + std::to_string(day) + "</DayType><DayWorking>" +
               (day == 1 || day == 7 ? "0" : "1") + "</DayWorking>";
        if (day != 1 && day != 7)
            out +=
                "<WorkingTimes><WorkingTime><FromTime>08:00:00</FromTime><ToTime>12:00:00</ToTime>"
                "</WorkingTime><WorkingTime><FromTime>13:00:00</FromTime><ToTime>17:00:00</ToTime>"
                "</WorkingTime></WorkingTimes>";
        out += "</WeekDay>";
    }
    // The second calendar builds on the first and departs from it twice: day type 0 is an
    // exception that makes 12 and 13 March 2025 free, and Friday works only from 7 to 11. Work
    // that the Fitter does across these days therefore spreads differently from the same work on
    // the standard calendar.
    out +=
        "</WeekDays></Calendar>\n"
        "<Calendar><UID>2</UID><Name>Fitter</Name><IsBaseCalendar>0</IsBaseCalendar>"
        "<BaseCalendarUID>1</BaseCalendarUID><WeekDays><WeekDay><DayType>0</DayType>"
        "<DayWorking>0</DayWorking><TimePeriod><FromDate>2025-03-12T00:00:00</FromDate>"
        "<ToDate>2025-03-13T23:59:00</ToDate></TimePeriod></WeekDay>"
        "<WeekDay><DayType>6</DayType><DayWorking>1</DayWorking><WorkingTimes><WorkingTime>"
        "<FromTime>07:00:00</FromTime><ToTime>11:00:00</ToTime></WorkingTime></WorkingTimes>"
        "</WeekDay></WeekDays></Calendar>\n"
        "</Calendars>\n<Tasks>\n<Task><UID>0</UID><Name>Generated</Name>"
        "<OutlineLevel>0</OutlineLevel></Task>\n";
    // Phases and tasks draw from one counter: phase 1 is UID 1 with tasks 2 to 10, phase 2 is UID
    // 11 with tasks 12 to 20. Only the UIDs of the tasks go into the list, as links and
    // assignments skip the phases.
    int uid = 0;
    std::vector<int> tasks;
    for (int phase = 1; phase <= 4; ++phase) {
        ++uid;
        out += "<Task><UID>" + std::to_string(uid) + "</UID><Name>Phase " + std::to_string(phase) +
               "</Name><OutlineLevel>1</OutlineLevel><Summary>1</Summary>" + "</Task>\n";
        for (int i = 1; i <= 9; ++i) {
            ++uid;
            const bool milestone = i == 9;
            // Spreads the durations without random numbers, so each run writes the same file. UID
            // 2 gives 8 * (1 + 4) + 4 = 44 hours, UID 3 gives 8 * (1 + 1) + 0 = 16 hours, and the
            // ninth task of a phase is a milestone of 0 hours.
            const int hours = milestone ? 0 : 8 * (1 + (uid * 7) % 5) + (uid % 3) * 2;
            out += "<Task><UID>" + std::to_string(uid) + "</UID><Name>Task " +
                   std::to_string(phase) + "." + std::to_string(i) +
                   "</Name><OutlineLevel>2</OutlineLevel><Start>2025-03-03T08:00:00</Start>"
                   "<Duration>PT" +
                   std::to_string(hours) + "H0M0S</Duration><DurationFormat>7</DurationFormat>" +
                   "<Milestone>" + (milestone ? "1" : "0") + "</Milestone>";
            if (!tasks.empty()) {
                // A remainder of 0 is written as type 1, so the links carry the types 1, 2 and 3.
                const int type = uid % 4;
                // Within a phase each task follows the one before it; the first task of a later
                // phase hangs on the middle of the tasks so far. For UID 12 the list holds 2 to
                // 10, and index 9 / 2 = 4 picks UID 6. Predecessors come from earlier entries
                // only, so the links cannot form a cycle.
                const int predecessor = i == 1 ? tasks[tasks.size() / 2] : tasks.back();
                // The lag counts tenths of a minute: 4800 are 480 minutes, one working day, given
                // to every UID divisible by 5.
                out += "<PredecessorLink><PredecessorUID>" + std::to_string(predecessor) +
                       "</PredecessorUID><Type>" + std::to_string(type == 0 ? 1 : type) +
                       "</Type><LinkLag>" + std::to_string(uid % 5 == 0 ? 4800 : 0) +
                       "</LinkLag><LagFormat>7</LagFormat></PredecessorLink>";
            }
            out += "</Task>\n";
            tasks.push_back(uid);
        }
    }
    out +=
        "</Tasks>\n<Resources>\n"
        "<Resource><UID>1</UID><Name>Planner</Name><Type>1</Type><StandardRate>40</StandardRate>"
        "<StandardRateFormat>2</StandardRateFormat></Resource>\n"
        "<Resource><UID>2</UID><Name>Fitter</Name><Type>1</Type><StandardRate>300</StandardRate>"
        "<StandardRateFormat>3</StandardRateFormat><CalendarUID>2</CalendarUID></Resource>\n"
        "<Resource><UID>3</UID><Name>Inspector</Name><Type>1</Type><StandardRate>55.5"
        "</StandardRate><StandardRateFormat>2</StandardRateFormat><CalendarUID>1</CalendarUID>"
        "</Resource>\n"
        "<Resource><UID>4</UID><Name>Concrete</Name><Type>0</Type><StandardRate>12.25"
        "</StandardRate></Resource>\n"
        "</Resources>\n<Assignments>\n";
    int assignment = 0;
    // Numbers the assignments in the order of the calls, so moving or adding a call shifts the
    // UIDs of all that follow and with them the recorded results.
    auto assign = [&](int task, int resource, const char* units, const std::string& work) {
        out += "<Assignment><UID>" + std::to_string(++assignment) + "</UID><TaskUID>" +
               std::to_string(task) + "</TaskUID><ResourceUID>" + std::to_string(resource) +
               "</ResourceUID><Units>" + units + "</Units>" + work + "</Assignment>\n";
    };
    const char* units[] = {"1", "0.5", "2", "0.75"};
    for (size_t i = 0; i < tasks.size(); ++i) {
        const int task = tasks[i];
        if (i % 6 == 5)
            continue;  // some tasks stay unassigned
        // Every third task leaves the work out. The others get a figure of their own, unrelated to
        // the duration: index 1 gives 4 + 6 * 1 = 10 hours 30 minutes, index 4 gives 4 hours 30
        // minutes.
        const std::string work =
            i % 3 == 0 ? "" : "<Work>PT" + std::to_string(4 + 6 * (i % 4)) + "H30M0S</Work>";
        assign(task, 1 + static_cast<int>(i % 3), units[i % 4], work);
        // The second resource is the next one in the cycle of three, so it differs from the first:
        // index 1 has resource 2 from the line above and resource 3 here.
        if (i % 4 == 1)
            assign(task, 1 + static_cast<int>((i + 1) % 3), "1", "<Work>PT16H0M0S</Work>");
        if (i % 5 == 2)
            assign(task, 4, "3.5", "");
    }
    out += "</Assignments>\n</Project>\n";
    return out;
}

// Records the assignment events the deliveries hand the listeners, with the assignment each is
// about; as a sorted list, so that it does not depend on how the deliveries are split in passes.
class DeliveryLog : public CZREventListenerT<CZREventEnum> {
public:
    // Events of other kinds fail the cast and are dropped. An event without an object is logged as
    // a-1 instead of being followed through a null pointer.
    int32_t OnEvent(const Event& event) override {
        if (const auto* a = dynamic_cast<const CQPEventAssignment*>(&event)) {
            lines.push_back("event " + std::to_string(static_cast<int64_t>(event.GetEventID())) +
                            " a" +
                            std::to_string(a->GetObject() ? a->GetObject()->GetObjectID() : -1));
        }
        return 0;
    }
    // Empties the log as it reads it, so each step reports only what arrived since the previous
    // call. Sorting keeps duplicates, so an event delivered twice still changes the hash.
    std::string Take() {
        std::sort(lines.begin(), lines.end());
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        lines.clear();
        return text;
    }

    std::vector<std::string> lines;
};

class AssignmentResults : public ImportFixture {
protected:
    // Writes the model as text, assignments in manager order and tasks in outline order, which
    // makes the order itself part of the result. The wording is hashed too: changing a label or a
    // separator means recording the expectations again.
    std::string Fingerprint() {
        std::ostringstream out;
        CQPAssignmentManager* assignments = GetAssignmentManagerObject(&Objects());
        for (int32_t i = 0; i < assignments->GetAssignmentCount(); ++i) {
            CQPAssignment* a = assignments->GetAssignmentAt(i);
            const CQPAssignmentProp* prop = a->State();
            double start = 0.0;
            double finish = 0.0;
            a->GetStart(start);
            a->GetFinish(finish);
            // Work appears twice, as the stored figure and as GetWork converts it, so a change in
            // the conversion shows up apart from a change in the state. The cost is asked for
            // between -1e9 and 1e9, a range far wider than any date in these projects.
            out << "assignment " << a->GetObjectID() << " task "
                << ToUtf8(a->GetTaskObject()->GetName()) << " resource "
                << ToUtf8(a->GetResource()->GetName()) << " units " << Hex(prop->units) << " work "
                << Hex(prop->work) << " hours " << Hex(a->GetWork(1)) << " start " << Hex(start)
                << " finish " << Hex(finish) << " cost "
                << Hex(assignments->GetAssignmentCost(a, -1e9, 1e9)) << "\n";
            for (const auto& [from, rest] : prop->periods) {
                out << "  " << Hex(from) << " " << Hex(rest.first) << " " << Hex(rest.second)
                    << "\n";
            }
        }
        for (const TaskLine& line : Outline()) {
            IQPTask* t = line.task;
            out << "task " << ToUtf8(line.name) << " " << Hex(t->GetDesignStartDate()) << " "
                << Hex(t->GetDesignFinishDate()) << " " << Hex(t->GetDesignDuration()) << " "
                << Hex(t->GetCost()) << "\n";
        }
        return out.str();
    }
    // Serializes all objects into memory and hashes the bytes up to the position where writing
    // ended. The explicit length matters, since the bytes may contain zeros that would cut short a
    // plain C string.
    uint64_t SavedHash() {
        CZRMemoryFile file(size_t{0}, 4096);
        CZRArch archive(&file, false);
        Objects().Serialize(archive);
        return Fnv(std::string(reinterpret_cast<const char*>(file.GetBuffer()), file.Tell()));
    }
    // One line: the step, the hash of the model's figures, of the delivered events and of the
    // saved bytes; the figures themselves land in the build folder to compare by eye.
    std::string Step(const std::string& name, const std::string& step) {
        const std::string figures = Fingerprint();
        // Taking the events here clears the log for the next step, so Step must be called exactly
        // once after each change.
        const std::string events = log.Take();
        fs::create_directories(Figures());
        // The file name is the same text that KeyOf cuts from the returned line, which is how a
        // failing comparison can name the file to look at.
        std::ofstream(Figures() / (name + " " + step), std::ios::binary) << figures << events;
        char buffer[160];
        // The three hashes and the four spaces take 52 characters, which leaves 107 for the name
        // and the step before snprintf would cut the line.
        std::snprintf(buffer, sizeof buffer, "%s %s %016" PRIx64 " %016" PRIx64 " %016" PRIx64,
                      name.c_str(), step.c_str(), Fnv(figures), Fnv(events), SavedHash());
        return buffer;
    }
    // Imports the file and runs an edit of the assignments in one step, its undo and redo.
    std::vector<std::string> Run(const std::string& name, const fs::path& file) {
        std::vector<std::string> lines;
        // The listener goes in before the import so that the first step holds the import's events.
        kernel->GetKernelEventManager()->AddListener(&log);
        const int32_t steps = undo.GetUndoCount();
        EXPECT_TRUE(Import(file)) << name;
        // The whole import has to be a single undo step.
        EXPECT_EQ(undo.GetUndoCount(), steps + 1) << name;
        // Kept as full text, not just as a hash, so that a failed comparison after the undo prints
        // both versions.
        const std::string imported = Fingerprint();
        const uint64_t importedBytes = SavedHash();
        lines.push_back(Step(name, "import"));

        CQPAssignmentManager* assignments = GetAssignmentManagerObject(&Objects());
        CQPResourceManager* resources = GetResourceManagerObject(&Objects());
        if (assignments == nullptr || resources == nullptr) {
            ADD_FAILURE() << "the assignment or resource manager is missing";
            return lines;
        }
        // The transaction bundles all the edits below, so the single Undo further down is expected
        // to take back every one of them.
        kernel->BeginTransaction();
        const int32_t count = assignments->GetAssignmentCount();
        // Covers the combinations on the first six assignments: 0 and 4 change units and then
        // work, 2 only units, 1 and 3 only work, and 5 stays as it is. Assignment 4 also lengthens
        // its task after its own changes. The order of the setters is part of the recorded result.
        for (int32_t i = 0; i < count && i < 6; ++i) {
            CQPAssignment* a = assignments->GetAssignmentAt(i);
            if (i % 2 == 0)
                a->SetUnits(a->GetUnits() * 1.5);
            if (i % 3 != 2)
                a->SetWork(a->GetWork(1) + 3.25, 1);
            if (i == 4)
                a->GetTaskObject()->SetDuration(a->GetTaskObject()->GetDuration() + 1.5, 2);
        }
        // Settles on the first work resource in the manager's order and passes over material ones.
        IQPResource* work = nullptr;
        for (int32_t i = 0; i < resources->GetResourceCount(); ++i) {
            IQPResource* r = resources->GetResourceAt(i);
            if (work == nullptr && r->GetType() == kQPResourceWork)
                work = r;
        }
        int added = 0;
        // Assigns that resource to the first three tasks that do not have it yet, with 50, 75 and
        // 100 units. Pairs that exist already are skipped.
        for (const TaskLine& line : Outline()) {
            if (work == nullptr || added == 3 || !line.task->IsTask() ||
                assignments->FindAssignment(work, line.task) != nullptr)
                continue;
            IQPAssignment* a = assignments->AddAssignment(work, line.task, 50.0 + 25.0 * added);
            // The counter moves only when the assignment was created, and the comparison sees its
            // old value, so it is the second new assignment that gets a work of 12.5.
            if (a != nullptr && added++ == 1)
                a->SetWork(12.5, 1);
        }
        kernel->EndTransaction();
        const std::string edited = Fingerprint();
        const uint64_t editedBytes = SavedHash();
        lines.push_back(Step(name, "edit"));

        // Undo and redo are checked against the state seen in this very run as well as against the
        // recorded lines, so a broken undo shows up even while recording.
        EXPECT_TRUE(undo.Undo()) << name;
        EXPECT_EQ(Fingerprint(), imported) << name;
        EXPECT_EQ(SavedHash(), importedBytes) << name;
        lines.push_back(Step(name, "undo"));
        EXPECT_TRUE(undo.Redo()) << name;
        EXPECT_EQ(Fingerprint(), edited) << name;
        EXPECT_EQ(SavedHash(), editedBytes) << name;
        lines.push_back(Step(name, "redo"));
        // The log is a member of the fixture, so the kernel must let go of it before the fixture
        // is torn down.
        kernel->GetKernelEventManager()->RemoveListener(&log);
        return lines;
    }

    // Beside the test program, where a person can compare them with an earlier run.
    fs::path Figures() const { return previous / "assignment-results"; }

    DeliveryLog log;
};

struct ResultCase {
    const char* name;
    // A file of the shared samples, of the examples, or empty for the generated project.
    std::string path;
};

// GoogleTest finds this overload by the argument's type and prints the short name in its messages
// in place of the raw bytes.
void PrintTo(const ResultCase& c, std::ostream* out) {
    *out << c.name;
}

// Must stay above kCases, which uses it: objects at namespace scope in one source file are
// initialized in the order of their definitions.
const fs::path kSamples = fs::path(HMP_SHARED_TESTDATA) / "mspdi";

const ResultCase kCases[] = {
    {"generated", ""},
    {"warehouse", fs::path(HMP_TEST_DATA_DIR) / "../../examples/data/warehouse-fit-out.xml"},
    {"assignments", kSamples / "assignment-assignments-project2019-mspdi.xml"},
    {"legacy", kSamples / "legacy-sample.xml"},
};

// Cuts the line before its second space, so "generated import" followed by hashes gives "generated
// import". Case names and steps must not contain spaces themselves. A line with fewer than two
// spaces is its own key.
std::string KeyOf(const std::string& line) {
    return line.substr(0, line.find(' ', line.find(' ') + 1));
}

// A file that cannot be opened gives an empty map: a recording run then starts from nothing, and a
// normal run fails on its first key. When a key occurs twice, the later line wins.
std::map<std::string, std::string> ReadExpected() {
    std::map<std::string, std::string> expected;
    std::ifstream in(kExpected);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty())
            expected[KeyOf(line)] = line;
    }
    return expected;
}

class AssignmentResultsCase : public AssignmentResults,
                              public ::testing::WithParamInterface<ResultCase> {};

TEST_P(AssignmentResultsCase, ImportEditUndoAndRedoGiveTheRecordedFiguresEventsAndBytes) {
    const ResultCase& c = GetParam();
    const fs::path file =
        c.path.empty() ? Write("generated.xml", GeneratedProject()) : fs::path(c.path);
    ASSERT_TRUE(fs::exists(file)) << file;
    // Read in full even when recording, so that rewriting the file for one case keeps the lines of
    // the others.
    std::map<std::string, std::string> expected = ReadExpected();
    const std::vector<std::string> lines = Run(c.name, file);
    if (std::getenv("HMP_RECORD_ASSIGNMENT_RESULTS") != nullptr) {
        for (const std::string& line : lines)
            expected[KeyOf(line)] = line;
        // Each case rewrites the whole file, sorted by key, so recording needs the cases to run
        // one after another and not in parallel processes.
        std::ofstream out(kExpected, std::ios::binary);
        for (const auto& [key, line] : expected)
            out << line << "\n";
        return;
    }
    // Run returns early with one line when a manager is missing, so the count is checked before
    // the lines are.
    ASSERT_EQ(lines.size(), 4u);
    for (const std::string& line : lines) {
        const auto found = expected.find(KeyOf(line));
        ASSERT_NE(found, expected.end()) << KeyOf(line) << " is not in " << kExpected;
        EXPECT_EQ(line, found->second) << "figures in " << (Figures() / KeyOf(line));
    }
}

// The names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores and requires them to be unique.
INSTANTIATE_TEST_SUITE_P(Files, AssignmentResultsCase, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace import_test
