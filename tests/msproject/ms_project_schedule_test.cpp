// Files as MS Project saves them come out with the dates MS Project showed: each case is a small
// file with the scheduled dates it must give beside it. The standard calendar works Monday to
// Friday, 8:00-12:00 and 13:00-17:00; 4 March 2024 is a Monday.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/services/date_time.h"
#include "import_fixture.h"

namespace import_test {
namespace {

// Gives days as a double, the form the tasks' dates are compared in. Hour and minute default to
// midnight, so a case that expects the start of a working day has to pass 8 itself.
double Date(int y, int m, int d, int h = 0, int min = 0) {
    return CZRDateTime{y, m, d, h, min, 0, 0}.ToOleDate();
}

// The three fragments go into the XML as they are, without escaping, so callers must pass
// well-formed markup. The fields follow the fixed StartDate and come before Tasks; the rest
// follows Tasks, which is where the resource case puts its Resources element.
std::string Project(const std::string& fields, const std::string& tasks,
                    const std::string& rest = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<Project xmlns=\"http://schemas.microsoft.com/project\">"
           "<StartDate>2024-03-04T08:00:00</StartDate>" +
           fields + "<Tasks>" + tasks + "</Tasks>" + rest + "</Project>\n";
}

// A task at an outline level, with the fields given.
std::string Task(int uid, const std::string& name, int level, const std::string& fields) {
    // Nesting comes from the order of the tasks and their level alone: a task at level 2 written
    // after one at level 1 lies inside it. No summary flag is written.
    return "<Task><UID>" + std::to_string(uid) + "</UID><Name>" + name + "</Name><OutlineLevel>" +
           std::to_string(level) + "</OutlineLevel>" + fields + "</Task>";
}

// Constraint type 0 is as soon as possible, so the start given here does not pin a task that has a
// predecessor. "Next" below saves 4 March and must still come out on 11 March.
std::string Start(const char* date) {
    return std::string("<Start>") + date + "</Start><ConstraintType>0</ConstraintType>";
}

// The duration is written in hours whatever the unit, and the format tells how to take it. Format
// 7, the default, is working days; the cases below also use 8 for elapsed days and 10 for elapsed
// weeks.
std::string Duration(const char* duration, int format = 7) {
    return std::string("<Duration>") + duration + "</Duration><DurationFormat>" +
           std::to_string(format) + "</DurationFormat>";
}

// Link type 1 is finish to start. No lag is written, so the successor may begin at the first
// working moment after the predecessor's finish.
std::string After(int predecessor) {
    return "<PredecessorLink><PredecessorUID>" + std::to_string(predecessor) +
           "</PredecessorUID><Type>1</Type></PredecessorLink>";
}

// A time-phased period of the kind MS Project writes at the end of a task.
std::string Phased(const char* start, const char* finish) {
    // Repeats the tags Type, UID, Start and Finish that also occur directly in a task. An import
    // that took them by name alone would overwrite the task's own values with these, and UID 9
    // would break links to the task.
    return std::string("<TimephasedData><Type>1</Type><UID>9</UID><Start>") + start +
           "</Start><Finish>" + finish +
           "</Finish><Unit>2</Unit><Value>PT8H0M0S</Value>"
           "</TimephasedData>";
}

// One task to look up by name after the import, with its dates as OLE day numbers.
struct Expected {
    const char* name;
    double start;
    double finish;
};

// The description is printed with each failure. The task list may leave out tasks of the file: the
// start-finish case checks "Prepare" and not "Audit", which is there only to drive the link.
struct Case {
    const char* what;
    std::string file;
    std::vector<Expected> tasks;
};

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ScheduleAsSaved : public ImportFixture {};

TEST_F(ScheduleAsSaved, ScheduledDatesMatchTheFile) {
    // Most dates follow from eight working hours a day: 40 hours from Monday the 4th end on Friday
    // the 8th at 17:00. An elapsed day counts as 40 / 7 hours, about 5 h 42.9 min: four hours run
    // to 12:00, the break is skipped, and the remaining 1 h 42.9 min from 13:00 end at about
    // 14:43. An elapsed week of 168 hours becomes the whole 40 working hours by the same ratio.
    const Case cases[] = {
        {"a successor of a task that finishes on Friday at 17:00 starts on Monday at 8:00",
         Project("", Task(1, "Week", 1, Start("2024-03-04T08:00:00") + Duration("PT40H0M0S")) +
                         Task(2, "Next", 1,
                              Start("2024-03-04T08:00:00") + Duration("PT8H0M0S") + After(1))),
         {{"Week", Date(2024, 3, 4, 8), Date(2024, 3, 8, 17)},
          {"Next", Date(2024, 3, 11, 8), Date(2024, 3, 11, 17)}}},
        {"an entered finish at 8:00 moves back to the end of the day before",
         Project("", Task(1, "Hand-over", 1,
                          "<ConstraintType>3</ConstraintType>"
                          "<ConstraintDate>2024-03-07T08:00:00</ConstraintDate>" +
                              Duration("PT8H0M0S"))),
         {{"Hand-over", Date(2024, 3, 6, 8), Date(2024, 3, 6, 17)}}},
        {"a finish a start-finish link sets stays where the link puts it, as MS Project keeps it",
         Project("",
                 Task(1, "Audit", 1, Start("2024-03-07T08:00:00") + Duration("PT8H0M0S")) +
                     Task(2, "Prepare", 1,
                          Start("2024-03-04T08:00:00") + Duration("PT8H0M0S") +
                              "<PredecessorLink><PredecessorUID>1</PredecessorUID><Type>2</Type>"
                              "</PredecessorLink>")),
         {{"Prepare", Date(2024, 3, 6, 8), Date(2024, 3, 7, 8)}}},
        {"as soon as possible ignores the 1970 constraint date other planners write",
         Project("", Task(1, "Soon", 1,
                          "<Start>2024-03-05T08:00:00</Start><ConstraintType>0</ConstraintType>"
                          "<ConstraintDate>1970-01-01T00:00:00</ConstraintDate>" +
                              Duration("PT8H0M0S"))),
         {{"Soon", Date(2024, 3, 5, 8), Date(2024, 3, 5, 17)}}},
        {"as late as possible ignores it as well",
         Project("", Task(1, "Late", 1,
                          "<Start>2024-03-05T08:00:00</Start><ConstraintType>1</ConstraintType>"
                          "<ConstraintDate>1970-01-01T00:00:00</ConstraintDate>" +
                              Duration("PT8H0M0S"))),
         {{"Late", Date(2024, 3, 5, 8), Date(2024, 3, 5, 17)}}},
        {"a manually scheduled task keeps the dates the file saved, whatever its duration says",
         Project("", Task(1, "Hand", 1,
                          "<Manual>1</Manual><Start>2024-03-05T08:00:00</Start>"
                          "<Finish>2024-03-15T17:00:00</Finish>" +
                              Duration("PT8H0M0S"))),
         {{"Hand", Date(2024, 3, 5, 8), Date(2024, 3, 15, 17)}}},
        {"a manually scheduled task keeps its own dates, not those of its time-phased periods",
         Project("", Task(1, "Tracked", 1,
                          "<Manual>1</Manual><Start>2024-03-05T08:00:00</Start>"
                          "<Finish>2024-03-15T17:00:00</Finish>" +
                              Duration("PT72H0M0S") +
                              Phased("2024-03-05T08:00:00", "2024-03-06T08:00:00") +
                              Phased("2024-03-06T08:00:00", "2024-03-07T08:00:00"))),
         {{"Tracked", Date(2024, 3, 5, 8), Date(2024, 3, 15, 17)}}},
        {"so does a scheduled one, and its links still find it by its own UID",
         Project("", Task(1, "Pour", 1,
                          Start("2024-03-05T08:00:00") + Duration("PT16H0M0S") +
                              Phased("2024-03-11T08:00:00", "2024-03-12T08:00:00")) +
                         Task(2, "Cure", 1,
                              Start("2024-03-04T08:00:00") + Duration("PT8H0M0S") + After(1))),
         {{"Pour", Date(2024, 3, 5, 8), Date(2024, 3, 6, 17)},
          {"Cure", Date(2024, 3, 7, 8), Date(2024, 3, 7, 17)}}},
        {"one elapsed week is one working week",
         Project("", Task(1, "Cure", 1, Start("2024-03-04T08:00:00") + Duration("PT168H0M0S", 10))),
         {{"Cure", Date(2024, 3, 4, 8), Date(2024, 3, 8, 17)}}},
        {"one elapsed day is a seventh of a working week",
         Project("", Task(1, "Dry", 1, Start("2024-03-04T08:00:00") + Duration("PT24H0M0S", 8))),
         {{"Dry", Date(2024, 3, 4, 8), Date(2024, 3, 4, 14, 43)}}},
    };
    // Dates are compared in days, and a day has 1440 minutes, so the tolerance of 0.5 / 1440 is
    // half a minute. The elapsed day needs it: its finish falls about 0.14 minutes before 14:43.
    for (const Case& c : cases) {
        ProjectKernel fresh;
        // Each case imports into an empty kernel, so tasks of an earlier case cannot be found by
        // name or linked by UID. "Cure" occurs in two cases with different dates.
        std::swap(base.kernel, fresh.kernel);
        ASSERT_TRUE(ImportText(c.file)) << c.what;
        for (const Expected& e : c.tasks) {
            IQPTask* task = FindTask(hmp::platform::FromUtf8(e.name));
            // Fatal, because the pointer is used right below.
            ASSERT_NE(task, nullptr) << c.what << ": " << e.name;
            // To the minute, as MS Project saves its dates.
            EXPECT_NEAR(task->GetDesignStartDate(), e.start, 0.5 / 1440)
                << c.what << ": " << e.name;
            EXPECT_NEAR(task->GetDesignFinishDate(), e.finish, 0.5 / 1440)
                << c.what << ": " << e.name;
        }
        // Puts the fixture's own kernel back before the local one goes out of scope, so what is
        // destroyed at the end of the round is the kernel this case filled.
        std::swap(base.kernel, fresh.kernel);
    }
}

// Survey takes Monday and Tuesday, Drawings Wednesday to Friday, and Build the Monday after. The
// chain has no gap, so a delay in one task moves the end of the project. The phase has no dates or
// duration in the file; its figures have to come from the tasks inside it and from the link to
// Build.
TEST_F(ScheduleAsSaved, APhaseThatHoldsACriticalTaskIsCritical) {
    // Plan (phase): Survey 2d, then Drawings 3d; Build 1d follows the phase. Survey and Drawings
    // are critical, and so is the phase around them.
    ASSERT_TRUE(ImportText(Project(
        "",
        Task(1, "Plan", 1, "") +
            Task(2, "Survey", 2, Start("2024-03-04T08:00:00") + Duration("PT16H0M0S")) +
            Task(3, "Drawings", 2,
                 Start("2024-03-04T08:00:00") + Duration("PT24H0M0S") + After(2)) +
            Task(4, "Build", 1, Start("2024-03-04T08:00:00") + Duration("PT8H0M0S") + After(1)))));
    for (const char* name : {"Survey", "Drawings", "Plan", "Build"}) {
        IQPTask* task = FindTask(hmp::platform::FromUtf8(name));
        ASSERT_NE(task, nullptr) << name;
        EXPECT_TRUE(task->IsCriticalPath()) << name;
        // Both slacks are checked, the one between the early and late starts or finishes on either
        // side. A critical flag alone could be right while one of the figures is still left over
        // for the phase.
        EXPECT_NEAR(task->GetDesignESEFSlack(), 0.0, 1e-6) << name;
        EXPECT_NEAR(task->GetDesignLSLFSlack(), 0.0, 1e-6) << name;
    }
    IQPTask* plan = FindTask(u"Plan");
    // With no slack the late dates equal the scheduled ones: counted back from Build, the phase
    // must finish by Friday at 17:00 and its five days must start on Monday at 8:00.
    EXPECT_NEAR(plan->GetDesignLateStart(), Date(2024, 3, 4, 8), 0.5 / 1440);
    EXPECT_NEAR(plan->GetDesignLateFinish(), Date(2024, 3, 8, 17), 0.5 / 1440);
}

// The figures come in minutes in the file and are kept in hours: 450 / 60 is 7.5 hours a day and
// 2250 / 60 is 37.5 hours a week. The same 37.5-hour task is then 37.5 / 7.5 = 5 days long, but
// 37.5 / 8 = 4.6875 days where the default day applies.
TEST_F(ScheduleAsSaved, WorkingTimeFiguresOfTheFileBecomeTheDocumentsUnits) {
    struct Row {
        // Project-level elements, also printed to tell the rows apart when a check fails; the row
        // without elements stands for the defaults.
        const char* fields;
        double hoursPerDay, hoursPerWeek, daysPerMonth;
        double durationInDays;  // "PT37H30M0S" in the task's unit, days
    };
    const Row rows[] = {
        {"<MinutesPerDay>450</MinutesPerDay><MinutesPerWeek>2250</MinutesPerWeek>"
         "<DaysPerMonth>21</DaysPerMonth>",
         7.5, 37.5, 21, 5.0},
        {"", 8, 40, 20, 37.5 / 8},
        // Out of range: logged and left as they were.
        {"<MinutesPerDay>0</MinutesPerDay><MinutesPerWeek>99999</MinutesPerWeek>"
         "<DaysPerMonth>40</DaysPerMonth>",
         8, 40, 20, 37.5 / 8},
    };
    for (const Row& row : rows) {
        ProjectKernel fresh;
        std::swap(base.kernel, fresh.kernel);
        // The import has to succeed for the row with impossible figures too: they are skipped, not
        // treated as an error of the file.
        EXPECT_TRUE(ImportText(
            Project(row.fields,
                    Task(1, "T", 1, Start("2024-03-04T08:00:00") + Duration("PT37H30M0S", 7)))));
        // Looked up again in each round, since each round runs on a kernel of its own and a
        // manager from the round before is gone with it.
        auto* calendars = GetCalendarManagerMS(&Objects());
        ASSERT_NE(calendars, nullptr);
        EXPECT_DOUBLE_EQ(calendars->GetHoursPerDay(), row.hoursPerDay) << row.fields;
        EXPECT_DOUBLE_EQ(calendars->GetHoursPerWeek(), row.hoursPerWeek) << row.fields;
        EXPECT_DOUBLE_EQ(calendars->GetDaysPerMonth(), row.daysPerMonth) << row.fields;
        IQPTask* task = FindTask(u"T");
        ASSERT_NE(task, nullptr);
        // Checks that the new day length reaches the task, not just the calendar manager: the unit
        // conversion divides by the hours per day asserted above.
        EXPECT_NEAR(task->GetDurationInUnit(), row.durationInDays, 1e-9) << row.fields;
        std::swap(base.kernel, fresh.kernel);
    }
}

// Ann names the project's standard calendar, while Bob and Cy both name calendar 2. Each must
// still end up with a calendar of their own, so that changing one person's working time does not
// change the project's or another person's.
TEST_F(ScheduleAsSaved, AResourceNeverTakesOverTheStandardCalendarOrAnothersCalendar) {
    ASSERT_TRUE(ImportText(Project(
        "<CalendarUID>1</CalendarUID><Calendars>"
        "<Calendar><UID>1</UID><Name>Standard</Name><IsBaseCalendar>1</IsBaseCalendar></Calendar>"
        "<Calendar><UID>2</UID><Name>Crew</Name><BaseCalendarUID>1</BaseCalendarUID></Calendar>"
        "</Calendars>",
        Task(1, "T", 1, Start("2024-03-04T08:00:00") + Duration("PT8H0M0S")),
        "<Resources>"
        "<Resource><UID>1</UID><Name>Ann</Name><Type>1</Type><CalendarUID>1</CalendarUID>"
        "</Resource>"
        "<Resource><UID>2</UID><Name>Bob</Name><Type>1</Type><CalendarUID>2</CalendarUID>"
        "</Resource>"
        "<Resource><UID>3</UID><Name>Cy</Name><Type>1</Type><CalendarUID>2</CalendarUID>"
        "</Resource>"
        "</Resources>")));
    IQPCalendarMS* standard = Calendars()->GetDefaultCalendar();
    ASSERT_NE(standard, nullptr);
    // The standard calendar must keep its name; had Ann taken it over, it would be called "Ann"
    // here.
    EXPECT_EQ(standard->GetName(), u"Standard");
    std::vector<IQPResource*> list;
    for (auto it = GetResourceManager(&Objects())->CreateIterator(); !it.IsDone(); it.Next())
        list.push_back(it.GetCurrent());
    // Guards the indexes below, which count on the manager listing the resources in the order of
    // the file.
    ASSERT_EQ(list.size(), 3u);
    IQPCalendarMS* ann = list[0]->GetCalendar();
    IQPCalendarMS* bob = list[1]->GetCalendar();
    IQPCalendarMS* cy = list[2]->GetCalendar();
    ASSERT_TRUE(ann && bob && cy);
    EXPECT_NE(ann, standard);
    // Ann's calendar is a separate one derived from the standard calendar, so she still follows
    // its working times.
    EXPECT_EQ(ann->GetBaseCalendar(), standard);
    EXPECT_EQ(ann->GetName(), u"Ann");
    EXPECT_NE(bob, cy);
    EXPECT_EQ(bob->GetName(), u"Bob");
    EXPECT_EQ(cy->GetName(), u"Cy");
    // Bob comes first and his calendar stands for calendar 2, now under his name. Cy asks for the
    // same one and gets a calendar based on Bob's.
    EXPECT_EQ(cy->GetBaseCalendar(), bob);
}

}  // namespace
}  // namespace import_test
