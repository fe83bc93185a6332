/*
 * Checks the import of MS Project XML by writing small documents as strings, importing them
 * through the fixture, and comparing the resulting outline, tasks, calendars, links, resources,
 * undo steps and log files with expected values. Small builder functions wrap one another:
 * Project() encloses Tasks(), which encloses Task(), which takes extra elements such as Level() or
 * a link. The tests read the model back through fixture helpers such as Outline(), FindTask() and
 * Calendars(). Table-driven tests mostly swap a fresh kernel into the fixture for each row, so
 * that one row's tasks cannot be mistaken for another's. The last test calls two conversion
 * functions directly, without a fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/services/date_time.h"
#include "import_fixture.h"
#include "msproject/xml_archive.h"

namespace import_test {
namespace {

using hmp::platform::ToUtf8;

// Gives the expected dates as OLE dates, which count days and hold the time of day as a fraction:
// Date(2024, 1, 8, 8) ends in 8/24. Hour and minute default to midnight, the form the excepted
// days are compared in.
double Date(int y, int m, int d, int h = 0, int min = 0) {
    return CZRDateTime{y, m, d, h, min, 0, 0}.ToOleDate();
}

std::string Project(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<Project xmlns=\"http://schemas.microsoft.com/project\">\n" +
           body + "</Project>\n";
}

std::string Tasks(const std::string& tasks) {
    return "<Tasks>" + tasks + "</Tasks>\n";
}

// A task of the form MS Project writes, with the extra elements given.
std::string Task(int uid, const std::string& name, const std::string& extra = "") {
    // Name and extra go in without escaping, so callers can pass entities, character references or
    // CDATA, and must write & as &amp; themselves. The Name element is always written, so a test
    // for a missing name has to build its Task element by hand.
    return "<Task><UID>" + std::to_string(uid) + "</UID><Name>" + name + "</Name>" + extra +
           "</Task>\n";
}

std::string Level(int level) {
    return "<OutlineLevel>" + std::to_string(level) + "</OutlineLevel>";
}

using ImportTest = ImportFixture;

// ---- outline ----

TEST_F(ImportTest, OutlineLevelsNestTasksUnderTheLastTaskOfTheLevelAbove) {
    // Levels are relative to what came before: Walls at level 2 goes under Build, the latest level
    // 1 task, and not under Design. Deep at level 7 has no level 6 above it, so it becomes a child
    // of Review.
    ASSERT_TRUE(ImportText(Project(Tasks(
        // The project summary task (UID 0) and a blank row (IsNull 1) create no task.
        Task(0, "Whole project", Level(0)) + Task(1, "Design", Level(1)) +
        Task(2, "Sketch", Level(2)) + "<Task><UID>9</UID><IsNull>1</IsNull></Task>" +
        Task(3, "Review", Level(2)) + Task(4, "Build", Level(1)) +
        // Deeper than any level so far: under the last entry of the list (Review).
        Task(5, "Deep", Level(7)) + Task(6, "Walls", Level(2)) +
        // No outline data: appended to the root.
        Task(7, "Loose") +
        // Level 0 and below fall back to the root too.
        Task(8, "Zero", Level(0))))));
    // Text() shows each level of nesting as two more spaces, so one comparison covers names, order
    // and parents together.
    EXPECT_EQ(Text(Outline()),
              "Design\n"
              "  Sketch\n"
              "  Review\n"
              "    Deep\n"
              "Build\n"
              "  Walls\n"
              "Loose\n"
              "Zero\n");
    // The whole file makes one project, however many tasks fall back to its root.
    EXPECT_EQ(Projects()->GetProjectCount(), 1);
}

TEST_F(ImportTest, OutlineNumbersChooseParentAndPosition) {
    // The number is a C string that goes into the XML as it stands, so a row may hold character
    // references as well as digits.
    struct Case {
        const char* number;
        const char* outline;  // after "A", "B" (with child "B1") and the new task "N"
    };
    // Numbers count from 1 and positions from 0: in "2.1" the 2 picks B, the second top-level
    // task, and the final 1 puts N at position 0, ahead of B1. "2.2" gives position 1, after B1,
    // and "2.1.1" goes down through B and B1 before placing N. The literal with \xA9 in front of
    // "2.1" is split in two, since a hex escape would otherwise take the digit 2 as part of
    // itself.
    const Case cases[] = {
        // Under the second top-level task at position 0.
        {"2.1", "A\nB\n  N\n  B1\n"},
        {"2.2", "A\nB\n  B1\n  N\n"},
        // Position 1 of the root.
        {"2", "A\nN\nB\n  B1\n"},
        // A last number of 0 appends.
        {"2.0", "A\nB\n  B1\n  N\n"},
        // The root has fewer than 5 children: the task goes under the deepest existing item,
        // at the position of that number (appended when beyond the end).
        {"5.1", "A\nB\n  B1\nN\n"},
        {"2.1.1", "A\nB\n  B1\n    N\n"},
        // A negative last number gives position 0.
        {"2.-3", "A\nB\n  N\n  B1\n"},
        // Numbers read as C's strtoll reads them: leading blanks, signs and zeros, runs of
        // digits beyond a long long's range, and the first text that is no number.
        {" 2.1", "A\nB\n  N\n  B1\n"},
        {"+2.+1", "A\nB\n  N\n  B1\n"},
        {"02.01", "A\nB\n  N\n  B1\n"},
        {"000000000000000000002.1", "A\nB\n  N\n  B1\n"},
        {"2.1x", "A\nB\n  N\n  B1\n"},
        {"2.123456789012345678", "A\nB\n  B1\n  N\n"},
        {"2.1234567890123456789", "A\nB\n  B1\n  N\n"},
        {"99999999999999999999", "A\nB\n  B1\nN\n"},
        // A number missing between dots, or at the start, creates no task.
        {"2..1", "A\nB\n  B1\n"},
        {".2", "A\nB\n  B1\n"},
        {"2.\xC3\xA9", "A\nB\n  B1\n"},
        // Text beyond plain ASCII after the numbers, numbers from character references, and
        // text longer than the usual short piece read as the same plain text does.
        {"2.1\xC3\xA9", "A\nB\n  N\n  B1\n"},
        {"\xC3\xA9"
         "2.1",
         "A\nB\n  B1\n"},
        {"2&#46;1", "A\nB\n  N\n  B1\n"},
        {"&#x32;.&#x32;", "A\nB\n  B1\n  N\n"},
        {"                                                                  2.1",
         "A\nB\n  N\n  B1\n"},
        {"                                                                  2.1\xC3\xA9",
         "A\nB\n  N\n  B1\n"},
        // An empty number is none: the task goes to the end of the root.
        {"", "A\nB\n  B1\nN\n"},
    };
    for (const Case& c : cases) {
        ProjectKernel fresh;
        // The fixture's helpers work on base.kernel, so the swap gives this row an empty document,
        // while fresh keeps the fixture's own kernel until the second swap.
        std::swap(base.kernel, fresh.kernel);
        // A, B and B1 carry outline numbers of their own, so the tree around N is the same in each
        // row and only the number of N varies.
        const std::string text = Project(
            Tasks(Task(1, "A", "<OutlineNumber>1</OutlineNumber>") +
                  Task(2, "B", "<OutlineNumber>2</OutlineNumber>") +
                  Task(3, "B1", "<OutlineNumber>2.1</OutlineNumber>") +
                  Task(4, "N", std::string("<OutlineNumber>") + c.number + "</OutlineNumber>")));
        // An EXPECT lets the row go on to the swap at its end after a failure, and the later rows
        // still run. A number that creates no task is no failure either: the import returns true
        // in those rows too.
        EXPECT_TRUE(ImportText(text)) << c.number;
        EXPECT_EQ(Text(Outline()), c.outline) << c.number;
        // Puts the fixture's kernel back before fresh goes out of scope, so what is destroyed here
        // is the kernel this row used.
        std::swap(base.kernel, fresh.kernel);
    }
}

TEST_F(ImportTest, AnOutlineNumberThatIsNoNumberCreatesNoTask) {
    // Unlike an empty number, which sends the task to the end of the root, text that does not
    // start with a number drops the task. The import still succeeds and keeps A.
    ASSERT_TRUE(ImportText(
        Project(Tasks(Task(1, "A") + Task(2, "Bad", "<OutlineNumber>x.1</OutlineNumber>")))));
    EXPECT_EQ(Text(Outline()), "A\n");
}

// ---- fields of a task ----

TEST_F(ImportTest, TaskNamesReadAsTheFileHasThem) {
    // A name of 100 characters must arrive whole, even if the parser hands its text over in
    // several pieces.
    const std::string longName(100, 'n');
    // The name field holds the complete element and not just its text, so that rows can leave the
    // element out or write it as an empty tag.
    struct Case {
        std::string name;  // the Name element
        std::string outline;
    };
    // The reference &#x42; is the letter B, so "a&amp;b&#x42;" reads as "a&bB". U+E000 is a
    // private use character and is dropped, which leaves "xy". An empty element, an empty tag and
    // no element at all give the same default name.
    const Case cases[] = {
        {"<Name>Pour</Name>", "Pour\n"},
        {"<Name>B\xC3\xA9ton</Name>", "B\xC3\xA9ton\n"},
        {"<Name>a&amp;b&#x42;</Name>", "a&bB\n"},
        {"<Name>" + longName + "</Name>", longName + "\n"},
        {"<Name>x&#xE000;y</Name>", "xy\n"},
        // No text: the default name.
        {"<Name></Name>", "Task\n"},
        {"<Name/>", "Task\n"},
        {"", "Task\n"},
    };
    for (const Case& c : cases) {
        ProjectKernel fresh;
        std::swap(base.kernel, fresh.kernel);
        // The task is written out here because Task() would add a Name element of its own.
        EXPECT_TRUE(ImportText(Project(Tasks("<Task><UID>1</UID>" + c.name + "</Task>"))))
            << c.name;
        EXPECT_EQ(Text(Outline()), c.outline) << c.name;
        std::swap(base.kernel, fresh.kernel);
    }
}

TEST_F(ImportTest, FieldsLeftOutNeverComeFromThePreviousTask) {
    // Fields have to be cleared between tasks. If the second task kept the values of the first, it
    // would be called "Named" as well.
    ASSERT_TRUE(ImportText(Project(
        Tasks(Task(1, "Named", "<OutlineLevel>1</OutlineLevel>") +
              // No Name: the default, not "Named"; no OutlineLevel: the root, not level 1's parent.
              "<Task><UID>2</UID></Task>"))));
    EXPECT_EQ(Text(Outline()), "Named\nTask\n");
}

TEST_F(ImportTest, WhatSitsInsideUnknownElementsBelongsToThem) {
    // The nested elements reuse the names of fields their parents have and come after them. A
    // reader that matched element names without regard to depth would end with the calendar called
    // "Summer", the start in 2030 and the duration format 5.
    ASSERT_TRUE(ImportText(Project(
        "<Calendars><Calendar><UID>1</UID><Name>Shifts</Name><IsBaseCalendar>1</IsBaseCalendar>"
        "<Exceptions><Exception><Name>Holiday</Name></Exception></Exceptions>"
        "<WorkWeeks><WorkWeek><Name>Summer</Name></WorkWeek></WorkWeeks>"
        "</Calendar></Calendars>" +
        Tasks(Task(1, "Weeks",
                   "<Start>2024-01-08T08:00:00</Start>"
                   "<Duration>PT80H0M0S</Duration><DurationFormat>9</DurationFormat>"
                   "<ExtendedAttribute><FieldID>1</FieldID><Name>Other</Name>"
                   "<Start>2030-01-01T08:00:00</Start>"
                   "<DurationFormat>5</DurationFormat></ExtendedAttribute>")))));
    // The file names no project calendar, so its one base calendar takes the place of the default
    // calendar, and its name can be read there.
    EXPECT_EQ(Calendars()->GetDefaultCalendar()->GetName(), u"Shifts");
    IQPTask* task = FindTask(u"Weeks");
    ASSERT_NE(task, nullptr) << Text(Outline());
    EXPECT_DOUBLE_EQ(task->GetStartDate(), Date(2024, 1, 8, 8));
    HMP_REQUIRE(TaskSettersWork(), "The task duration setter");
    // Format 9 maps to unit 3, while the nested 5 would have given unit 1, so the two sources can
    // be told apart.
    EXPECT_EQ(task->GetDurationUnit(), 3);  // weeks, from the task's own DurationFormat
}

TEST_F(ImportTest, AnUnknownWrapperAroundTheProjectIsTransparent) {
    // An XML declaration may stand only at the very start of a document, so it has to go before
    // the wrapper is put around the project. It is 38 characters and a line feed, and substr(39)
    // therefore starts at the Project tag.
    ASSERT_TRUE(ImportText("<Envelope><Body>" + Project(Tasks(Task(1, "Inside"))).substr(39) +
                           "</Body></Envelope>"));
    EXPECT_EQ(Text(Outline()), "Inside\n");
}

TEST_F(ImportTest, StartFollowsTheConstraint) {
    struct Case {
        const char* extra;
        double start;   // expected entered start, 0 when the finish is set instead
        double finish;  // expected entered finish, 0 when not checked
    };
    // This is the date written as StartDate for each row below. It differs from the Start elements
    // and constraint dates in the rows, so a result of 1 March can only mean the project's start
    // was used.
    const double projectStart = Date(2024, 3, 1, 8);
    // Type 2 ignores the Start element: with Start on 5 March and no constraint date the result is
    // 1 March. For type 4 with a constraint on 7 March, an actual start on 11 March wins and one
    // on 4 March loses. The 1970 constraint date under type 0 would show at once if it were used.
    const Case cases[] = {
        // No constraint type: the Start element.
        {"<Start>2024-03-05T08:00:00</Start>", Date(2024, 3, 5, 8), 0},
        // Without any Start: OLE date 0.
        {"", 0.0, 0},
        // As soon or as late as possible: the Start element; the constraint date means nothing.
        {"<Start>2024-03-05T08:00:00</Start><ConstraintType>0</ConstraintType>"
         "<ConstraintDate>1970-01-01T00:00:00</ConstraintDate>",
         Date(2024, 3, 5, 8), 0},
        {"<Start>2024-03-05T08:00:00</Start><ConstraintType>1</ConstraintType>",
         Date(2024, 3, 5, 8), 0},
        // Must start on: the constraint date, or the project's start without one.
        {"<Start>2024-03-05T08:00:00</Start><ConstraintType>2</ConstraintType>", projectStart, 0},
        {"<ConstraintType>2</ConstraintType><ConstraintDate>2024-03-07T08:00:00</ConstraintDate>",
         Date(2024, 3, 7, 8), 0},
        // Start no earlier than: the later of actual start and constraint.
        {"<ConstraintType>4</ConstraintType><ConstraintDate>2024-03-07T08:00:00</ConstraintDate>"
         "<ActualStart>2024-03-11T08:00:00</ActualStart>",
         Date(2024, 3, 11, 8), 0},
        {"<ConstraintType>4</ConstraintType><ConstraintDate>2024-03-07T08:00:00</ConstraintDate>"
         "<ActualStart>2024-03-04T08:00:00</ActualStart>",
         Date(2024, 3, 7, 8), 0},
        // A time-phased block makes the Start element count whatever the constraint.
        {"<Start>2024-03-05T08:00:00</Start><ConstraintType>2</ConstraintType>"
         "<ConstraintDate>2024-03-07T08:00:00</ConstraintDate><TimephasedData><Type>1</Type>"
         "</TimephasedData>",
         Date(2024, 3, 5, 8), 0},
    };
    for (const Case& c : cases) {
        ProjectKernel fresh;
        std::swap(base.kernel, fresh.kernel);
        // The project start is in the file for each row, yet the row without Start or constraint
        // still expects 0, so the project's start is no general fallback.
        EXPECT_TRUE(ImportText(
            Project("<StartDate>2024-03-01T08:00:00</StartDate>" + Tasks(Task(1, "T", c.extra)))))
            << c.extra;
        IQPTask* task = FindTask(u"T");
        ASSERT_NE(task, nullptr);
        EXPECT_DOUBLE_EQ(task->GetStartDate(), c.start) << c.extra;
        std::swap(base.kernel, fresh.kernel);
    }
}

TEST_F(ImportTest, FinishConstraintsSetTheFinish) {
    HMP_REQUIRE(TaskSettersWork(), "The task finish setter");
    // These three types share one rule: the constraint date goes to the task's finish, not to its
    // start.
    for (const char* type : {"3", "6", "7"}) {
        ProjectKernel fresh;
        std::swap(base.kernel, fresh.kernel);
        // The task has no Start, Finish or Duration element, so the finish read back below has the
        // constraint date as its source.
        EXPECT_TRUE(ImportText(Project(Tasks(
            Task(1, "T",
                 std::string("<ConstraintType>") + type +
                     "</ConstraintType><ConstraintDate>2024-03-07T17:00:00</ConstraintDate>")))));
        IQPTask* task = FindTask(u"T");
        ASSERT_NE(task, nullptr);
        EXPECT_DOUBLE_EQ(task->GetFinishDate(), Date(2024, 3, 7, 17)) << type;
        std::swap(base.kernel, fresh.kernel);
    }
}

TEST_F(ImportTest, NotesDurationsMilestonesCompletionAndDeadlines) {
    HMP_REQUIRE(TaskSettersWork(), "The task setters");
    // The baseline numbered 1 comes first and the one numbered 0 second, so neither taking the
    // first baseline nor ignoring the number would be noticed by accident: the expected cost is
    // that of number 0. One note is CDATA and the other is escaped text, to cover both ways of
    // writing it.
    ASSERT_TRUE(ImportText(Project(
        Tasks(Task(1, "Cdata",
                   "<Notes><![CDATA[first line\nsecond line]]></Notes><Duration>PT8H0M0S</Duration>"
                   "<DurationFormat>5</DurationFormat><PercentComplete>40</PercentComplete>"
                   "<Deadline>2024-04-01T17:00:00</Deadline>"
                   "<Baseline><Number>1</Number><Cost>50</Cost></Baseline>"
                   "<Baseline><Number>0</Number><Cost>1250.5</Cost></Baseline>") +
              Task(2, "Plain",
                   "<Notes>plain &amp; simple\nnote</Notes><Milestone>1</Milestone>"
                   "<Duration>PT0H0M0S</Duration>") +
              // Beyond the limit: logged, and the task gets no duration.
              Task(3, "Huge", "<Duration>PT99999999H0M0S</Duration>")))));
    IQPTask* cdata = FindTask(u"Cdata");
    IQPTask* plain = FindTask(u"Plain");
    IQPTask* huge = FindTask(u"Huge");
    ASSERT_TRUE(cdata && plain && huge);
    // The file separates the lines with a line feed alone, and the model's notes hold a carriage
    // return and a line feed.
    EXPECT_EQ(cdata->GetNote(), u"first line\r\nsecond line");
    EXPECT_EQ(plain->GetNote(), u"plain & simple\r\nnote");
    // Model durations are fractions of a 24-hour day, so PT8H0M0S is 8/24, or 1/3, whatever the
    // length of a working day.
    EXPECT_NEAR(cdata->GetDuration(), 1.0 / 3.0, 1e-9);
    // DurationFormat 5 maps to unit 1. The unit is kept apart from the duration and does not scale
    // it.
    EXPECT_EQ(cdata->GetDurationUnit(), 1);
    // The file gives percent and the model holds a fraction, so 40 becomes 0.4.
    EXPECT_NEAR(cdata->GetComplete(), 0.4, 1e-9);
    EXPECT_TRUE(cdata->HasDeadline());
    EXPECT_DOUBLE_EQ(cdata->GetDeadline(), Date(2024, 4, 1, 17));
    EXPECT_DOUBLE_EQ(cdata->GetBaseCost(), 1250.5);
    EXPECT_TRUE(plain->IsMilestone());
    EXPECT_FALSE(plain->HasDeadline());
    // The task itself is still made, as the check on the pointer above requires. Just its duration
    // stays at 0.
    EXPECT_EQ(huge->GetDuration(), 0.0);
}

TEST_F(ImportTest, HugeDurationsAreLoggedAndSkipped) {
    // Going past the limit is a warning and no failure, so the import returns true and the task
    // exists.
    EXPECT_TRUE(
        ImportText(Project(Tasks(Task(1, "Huge", "<Duration>PT99999999H0M0S</Duration>")))));
    EXPECT_NE(FindTask(u"Huge"), nullptr);
    // The import went on; the log beside the file says what was skipped.
    ASSERT_EQ(Files(), (std::vector<std::string>{"plan.xlog", "plan.xml"}));
    // The line is 3 because Project() uses the first two lines for the declaration and the opening
    // tag, and the first task follows on the third.
    EXPECT_EQ(ReadFile(dir / "plan.xlog"),
              "Warning [Line 3]: A task duration beyond the limit is ignored.\n");
}

// Numbers that are not finite read as 0, as unreadable text does. Before, a NaN completion or
// baseline cost under a phase never settled: each roll-up posted a change that asked for another.
TEST_F(ImportTest, NumbersThatAreNotFiniteReadAsZero) {
    HMP_REQUIRE(TaskSettersWork(), "The task setters");
    // "1e400" is written like an ordinary number but is too large for a double, so it has to be
    // caught by its converted value and not by its spelling.
    const char* const texts[] = {"nan", "-nan", "NaN", "inf", "-inf", "infinity", "1e400"};
    for (const char* text : texts) {
        ProjectKernel fresh;
        std::swap(base.kernel, fresh.kernel);
        const std::string value(text);
        ASSERT_TRUE(ImportText(
            Project(Tasks(Task(1, "Phase", Level(1)) +
                          Task(2, "Odd",
                               Level(2) + "<Duration>PT8H0M0S</Duration><PercentComplete>" + value +
                                   "</PercentComplete><Baseline><Number>0</Number><Cost>" + value +
                                   "</Cost></Baseline>") +
                          Task(3, "Even", Level(2) + "<Duration>PT8H0M0S</Duration>")))))
            << text;
        IQPTask* phase = FindTask(u"Phase");
        IQPTask* odd = FindTask(u"Odd");
        ASSERT_TRUE(phase && odd) << text;
        EXPECT_EQ(odd->GetComplete(), 0.0) << text;
        EXPECT_EQ(odd->GetBaseCost(), 0.0) << text;
        // The phase is checked as well as the task, because its values are computed from its
        // children and one non-finite child would spread upwards.
        EXPECT_EQ(phase->GetComplete(), 0.0) << text;
        EXPECT_EQ(phase->GetBaseCost(), 0.0) << text;
        std::swap(base.kernel, fresh.kernel);
    }
}

// ---- project fields ----

TEST_F(ImportTest, ProjectFieldsAndCurrency) {
    // The project's name comes from Title. The Name element stands first in the file and must not
    // win over it.
    ASSERT_TRUE(ImportText(Project(
        "<Name>file name, not read</Name><Title>Plant move</Title><Company>Kestrovane</Company>"
        "<Author>R. Okafor</Author><StartDate>2024-05-06T08:00:00</StartDate>"
        "<FinishDate>2024-07-01T17:00:00</FinishDate><CurrencyDigits>3</CurrencyDigits>"
        "<CurrencySymbol>\xE2\x82\xAC</CurrencySymbol>"
        "<CurrencySymbolPosition>7</CurrencySymbolPosition>"
        "<MinutesPerDay>450</MinutesPerDay>")));
    IQPProject* project = LastProject();
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->GetName(), u"Plant move");
    EXPECT_EQ(project->GetCompany(), u"Kestrovane");
    EXPECT_EQ(project->GetAuthor(), u"R. Okafor");
    EXPECT_DOUBLE_EQ(project->GetStartDate(), Date(2024, 5, 6, 8));
    EXPECT_EQ(currency.digits, 3);
    EXPECT_EQ(currency.symbol, u"\u20AC");
    // The file's position 7 is no valid choice, so it is replaced by 0 and not passed on.
    EXPECT_EQ(currency.position, 0);  // outside 0-3
    // Digits, symbol and position arrive within a single begin and end, and not in a pair for each
    // value.
    EXPECT_EQ(currency.begins, 1);
    EXPECT_EQ(currency.ends, 1);
}

TEST_F(ImportTest, AProjectIsCreatedOnlyWhenAFieldOrATaskNeedsIt) {
    // A successful import may leave the document without a project: SaveVersion is no field that
    // the model keeps, and an empty Tasks element holds no task.
    ASSERT_TRUE(ImportText(Project("<SaveVersion>14</SaveVersion><Tasks/>")));
    EXPECT_EQ(Projects()->GetProjectCount(), 0);
    // The second import runs on the same document, so the count of 1 below is the project made for
    // the Title.
    ASSERT_TRUE(ImportText(Project("<Title>T</Title>")));
    EXPECT_EQ(Projects()->GetProjectCount(), 1);
}

TEST_F(ImportTest, CurrencyIsLeftAloneWhenTheDocumentHasOtherProjects) {
    ASSERT_TRUE(ImportText(Project("<Title>First</Title>")));
    // Clears what the first import recorded, so the check below sees just the second one.
    currency = CurrencyLog();
    ASSERT_TRUE(ImportText(Project("<Title>Second</Title><CurrencyDigits>0</CurrencyDigits>")));
    // The file asks for 0 digits, and -1 shows that this value was not handed over. The first
    // project already in the document is what holds it back.
    EXPECT_EQ(currency.digits, -1);
    EXPECT_EQ(Projects()->GetProjectCount(), 2);
}

// ---- calendars ----

std::string WeekDay(int type, int working, const std::string& times = "") {
    // DayType counts from Sunday as 1 to Saturday as 7, whereas the model counts weekdays from 0,
    // so type 2 here is weekday 1 in the checks. Type 0 marks an exception period, whose dates go
    // in as a TimePeriod through the last argument.
    return "<WeekDay><DayType>" + std::to_string(type) + "</DayType><DayWorking>" +
           std::to_string(working) + "</DayWorking>" + times + "</WeekDay>";
}

std::string Times(const char* from, const char* to) {
    // Makes a single interval, so a day built with it has an interval count of 1.
    return std::string("<WorkingTimes><WorkingTime><FromTime>") + from + "</FromTime><ToTime>" +
           to + "</ToTime></WorkingTime></WorkingTimes>";
}

TEST_F(ImportTest, TheProjectCalendarChangesTheDefaultCalendarAndOthersFollowTheirBase) {
    std::string standard;
    // Types 2 to 6 are Monday to Friday, with mornings only. Sunday and Saturday, types 1 and 7,
    // are then written as not working.
    for (int day = 2; day <= 6; ++day)
        standard += WeekDay(day, 1, Times("08:00:00", "12:00:00"));
    standard += WeekDay(1, 0) + WeekDay(7, 0);
    // The second calendar defines Monday alone and refers to the first by its UID. DayType 9 is
    // outside 1 to 7, and the import has to succeed in spite of it.
    ASSERT_TRUE(ImportText(
        Project("<CalendarUID>3</CalendarUID><Calendars>"
                "<Calendar><UID>3</UID><Name>Mornings</Name><IsBaseCalendar>1</IsBaseCalendar>"
                "<WeekDays>" +
                standard +
                WeekDay(0, 0,
                        "<TimePeriod><FromDate>2007-12-24T00:00:00</FromDate>"
                        "<ToDate>2007-12-26T23:59:00</ToDate></TimePeriod>") +
                "</WeekDays></Calendar>"
                "<Calendar><UID>4</UID><Name>No Mondays</Name><IsBaseCalendar>0</IsBaseCalendar>"
                "<BaseCalendarUID>3</BaseCalendarUID>"
                "<WeekDays>" +
                WeekDay(2, 0) + WeekDay(9, 1) + "</WeekDays></Calendar></Calendars>")));
    IQPCalendarManagerMS* calendars = Calendars();
    IQPCalendarMS* standardCalendar = calendars->GetDefaultCalendar();
    EXPECT_EQ(standardCalendar->GetName(), u"Mornings");
    int count = 0;
    IQPCalendarMS* noMondays = nullptr;
    for (auto it = calendars->CreateCalendarIterator(); !it.IsDone(); it.Next()) {
        ++count;
        if (it.GetCurrent()->GetName() == u"No Mondays")
            noMondays = it.GetCurrent();
    }
    // The file has two calendars and the document ends with two, because the project calendar was
    // written into the default one. Adding it beside the default would make three.
    EXPECT_EQ(count, 2);
    ASSERT_NE(noMondays, nullptr);
    // The UID 3 in the file has to lead to the default calendar object itself, since that is where
    // calendar 3 was stored.
    EXPECT_EQ(noMondays->GetBaseCalendar(), standardCalendar);

    EXPECT_TRUE(standardCalendar->IsWeekDayWorking(1));
    EXPECT_FALSE(standardCalendar->IsWeekDayWorking(0));
    // Weekday 3 is Wednesday, type 4 in the file. Interval bounds are fractions of a day, so 08:00
    // is 8/24 and 12:00 is 12/24.
    ASSERT_EQ(standardCalendar->GetWeekDayIntervalCount(3), 1);
    EXPECT_NEAR(standardCalendar->GetWeekDayInterval(3, 0).start, 8.0 / 24, 1e-9);
    EXPECT_NEAR(standardCalendar->GetWeekDayInterval(3, 0).end, 12.0 / 24, 1e-9);
    // Three excepted days, not working.
    std::vector<double> excepted;
    for (auto it = standardCalendar->CreateExceptedDayIterator(); !it.IsDone(); it.Next())
        excepted.push_back(it.GetCurrent());
    // Both ends of the period count: from 24 December 00:00 to 26 December 23:59 gives three
    // entries, each stored as midnight of its day.
    EXPECT_EQ(excepted,
              (std::vector<double>{Date(2007, 12, 24), Date(2007, 12, 25), Date(2007, 12, 26)}));
    // 25 December 2007 is a Tuesday, and 9:00 lies within the normal 8 to 12 interval, so the
    // false result is due to the exception and not to the weekly pattern.
    EXPECT_FALSE(standardCalendar->IsWorkingDate(Date(2007, 12, 25, 9)));

    // Monday is the calendar's own; the other days follow the base.
    EXPECT_FALSE(noMondays->IsWeekDayDefault(1));
    EXPECT_FALSE(noMondays->IsWeekDayWorking(1));
    EXPECT_TRUE(noMondays->IsWeekDayDefault(2));
    EXPECT_TRUE(noMondays->IsWeekDayWorking(2));
    // Sunday is not set in this calendar. It is off because the base calendar has it off.
    EXPECT_FALSE(noMondays->IsWeekDayWorking(0));
}

TEST_F(ImportTest, ABaseCalendarBecomesTheProjectCalendarWhenTheFileNamesNone) {
    // The derived calendar comes first in the file, so taking simply the first calendar would give
    // "Derived". The IsBaseCalendar flag decides.
    ASSERT_TRUE(ImportText(Project(
        "<Calendars><Calendar><UID>5</UID><Name>Derived</Name><IsBaseCalendar>0</IsBaseCalendar>"
        "</Calendar><Calendar><UID>6</UID><Name>Base</Name><IsBaseCalendar>1</IsBaseCalendar>"
        "</Calendar></Calendars>")));
    EXPECT_EQ(Calendars()->GetDefaultCalendar()->GetName(), u"Base");
}

TEST_F(ImportTest, ExceptionPeriodsBeyondTheLimitAreLoggedAndSkipped) {
    // The first period spans almost ten thousand years and would mean millions of excepted days.
    // The second covers one day and comes after it, which shows that skipping a period does not
    // end the reading of the others.
    ASSERT_TRUE(ImportText(
        Project("<CalendarUID>1</CalendarUID><Calendars><Calendar><UID>1</UID><Name>Std</Name>"
                "<WeekDays>" +
                WeekDay(0, 0,
                        "<TimePeriod><FromDate>0001-01-01T00:00:00</FromDate>"
                        "<ToDate>9999-12-31T23:59:00</ToDate></TimePeriod>") +
                WeekDay(0, 1,
                        "<TimePeriod><FromDate>2024-01-06T00:00:00</FromDate>"
                        "<ToDate>2024-01-06T23:59:00</ToDate></TimePeriod>" +
                            Times("09:00:00", "13:00:00")) +
                "</WeekDays></Calendar></Calendars>")));
    IQPCalendarMS* calendar = Calendars()->GetDefaultCalendar();
    std::vector<double> excepted;
    for (auto it = calendar->CreateExceptedDayIterator(); !it.IsDone(); it.Next())
        excepted.push_back(it.GetCurrent());
    EXPECT_EQ(excepted, std::vector<double>{Date(2024, 1, 6)});
    // 6 January 2024 is a Saturday. The exception makes it a working day, with the one interval
    // from 09:00 to 13:00.
    EXPECT_TRUE(calendar->IsExceptedDayWorking(Date(2024, 1, 6)));
    EXPECT_EQ(calendar->GetExceptedDayIntervalCount(Date(2024, 1, 6)), 1);
    const std::string log = ReadFile(dir / "plan.xlog");
    EXPECT_NE(log.find("Warning [Line"), std::string::npos) << log;
    EXPECT_NE(log.find("A calendar exception period beyond the limit is ignored."),
              std::string::npos);
}

// ---- links ----

TEST_F(ImportTest, LinksAreMadeAtTheEndWithTypesAndLags) {
    HMP_REQUIRE(HasLinks(), "The link manager");
    HMP_REQUIRE(TaskSettersWork(), "The task setters");
    // Builds one link as MS Project writes it. The lag is in tenths of a minute unless the format
    // makes it a percentage: 4800 is 480 minutes, or 8 hours, and becomes 1/3 of a day, while
    // -2400 becomes -1/6.
    auto link = [](int predecessor, int type, int lag, int format) {
        return "<PredecessorLink><PredecessorUID>" + std::to_string(predecessor) +
               "</PredecessorUID><Type>" + std::to_string(type) + "</Type><LinkLag>" +
               std::to_string(lag) + "</LinkLag><LagFormat>" + std::to_string(format) +
               "</LagFormat></PredecessorLink>";
    };
    // A names E, the last task in the file, as its predecessor. Its UID cannot be resolved while A
    // is being read, which is why links have to wait until all tasks exist.
    ASSERT_TRUE(ImportText(Project(Tasks(
        Task(1, "A",
             "<Duration>PT16H0M0S</Duration><DurationFormat>53</DurationFormat>" +
                 // A predecessor later in the file is still linked; an unknown one is dropped.
                 link(5, 1, 0, 7) + link(77, 1, 0, 7)) +
        Task(2, "B", link(1, 1, 4800, 7)) + Task(3, "C", link(1, 1, 4800, 5)) +
        Task(4, "D", link(1, 3, 50, 19) + link(2, 0, 0, 7) + link(3, 2, -2400, 7)) +
        Task(5, "E", "<Duration>PT8H0M0S</Duration>")))));
    IQPLinkManager* links = GetLinkManager(&Objects());
    // From is the predecessor and to the successor, in the order FindLink takes them. The lag is
    // in days of 24 hours, and the unit only says how it is shown.
    struct Expected {
        const char16_t* from;
        const char16_t* to;
        int32_t type;
        double lag;
        int32_t unit;
    };
    // The same 4800 appears with formats 7 and 5 to show that the format changes the unit, 2 or 1,
    // and leaves the lag at 1/3. Format 19 is different: its 50 is read as a percentage of the
    // predecessor's duration.
    const Expected expected[] = {
        {u"E", u"A", kQPLinkFinishToStart, 0.0, 2},
        {u"A", u"B", kQPLinkFinishToStart, 1.0 / 3.0, 2},
        {u"A", u"C", kQPLinkFinishToStart, 1.0 / 3.0, 1},
        // 50% of A's scheduled duration, shown in days: 1/3 model day once A is scheduled at
        // its 2/3 model day; until the model's scheduling sets it, whatever the model gives.
        {u"A", u"D", kQPLinkStartToStart, 0.5 * FindTask(u"A")->GetDesignDuration(), 2},
        {u"B", u"D", kQPLinkFinishToFinish, 0.0, 2},
        {u"C", u"D", kQPLinkStartToFinish, -1.0 / 6.0, 2},
    };
    int count = 0;
    for (auto it = links->CreateIterator(); !it.IsDone(); it.Next())
        ++count;
    // Seven links are written and the one to UID 77 is dropped. The count also catches links that
    // the lookups below would not ask for.
    EXPECT_EQ(count, 6);
    for (const Expected& e : expected) {
        IQPLink* found = links->FindLink(FindTask(e.from), FindTask(e.to), e.type);
        ASSERT_NE(found, nullptr) << ToUtf8(e.from) << "->" << ToUtf8(e.to);
        EXPECT_EQ(found->GetType(), e.type);
        EXPECT_NEAR(found->GetLag(), e.lag, 1e-9) << ToUtf8(e.from) << "->" << ToUtf8(e.to);
        EXPECT_EQ(found->GetLagUnit(), e.unit);
    }
}

// Links and assignments find their tasks by UID whatever its size or sign; a UID given twice
// names the later task.
TEST_F(ImportTest, TaskUidsOfAnySizeFindTheirTasks) {
    HMP_REQUIRE(HasLinks(), "The link manager");
    HMP_REQUIRE(HasResources(), "The resource and assignment managers");
    // No Type is written, so these links also rely on finish-to-start as the default type.
    auto after = [](long long predecessor) {
        return "<PredecessorLink><PredecessorUID>" + std::to_string(predecessor) +
               "</PredecessorUID></PredecessorLink>";
    };
    auto assign = [](long long task) {
        return "<Assignment><TaskUID>" + std::to_string(task) +
               "</TaskUID><ResourceUID>1</ResourceUID></Assignment>";
    };
    // 1048575 and 1048576 lie on either side of 2 to the power of 20, and 2147483647 is the
    // largest 32-bit signed value. Each task follows the one before it, so a UID that is not found
    // breaks a link. UID 3 is given again by the last task, after the link to it was written, and
    // the link must still go to that last task.
    ASSERT_TRUE(ImportText(
        Project(Tasks(Task(3, "First") + Task(1048575, "LastDense", after(3)) +
                      Task(1048576, "FirstSparse", after(1048575)) +
                      Task(2147483647, "Max", after(1048576)) +
                      Task(-5, "Negative", after(2147483647)) + Task(3, "Dup")) +
                "<Resources><Resource><UID>1</UID><Name>Fitter</Name><Type>1</Type></Resource>"
                "</Resources><Assignments>" +
                assign(1048575) + assign(1048576) + assign(2147483647) + assign(3) + assign(7) +
                "</Assignments>")));
    // LastDense asked for UID 3 when First was its only holder, yet the link is expected from Dup,
    // because links are resolved after the reading of tasks.
    ExpectOnlyFinishToStartLinks({
        {u"Dup", u"LastDense"},
        {u"LastDense", u"FirstSparse"},
        {u"FirstSparse", u"Max"},
        {u"Max", u"Negative"},
    });
    EXPECT_EQ(GetLinkManager(&Objects())
                  ->FindLink(FindTask(u"First"), FindTask(u"LastDense"), kQPLinkFinishToStart),
              nullptr);

    IQPAssignmentManager* assignments = GetAssignmentManager(&Objects());
    IQPResource* fitter = nullptr;
    // The file has a single resource, so the loop ends with that one.
    for (auto it = GetResourceManager(&Objects())->CreateIterator(); !it.IsDone(); it.Next())
        fitter = it.GetCurrent();
    ASSERT_NE(fitter, nullptr);
    for (const char16_t* name : {u"LastDense", u"FirstSparse", u"Max", u"Dup"})
        EXPECT_NE(assignments->FindAssignment(fitter, FindTask(name)), nullptr) << ToUtf8(name);
    EXPECT_EQ(assignments->FindAssignment(fitter, FindTask(u"First")), nullptr);
    int assigned = 0;
    for (auto it = assignments->CreateIterator(); !it.IsDone(); it.Next())
        ++assigned;
    // Five assignments are written. The one for UID 7 has no task and is dropped, which leaves
    // four.
    EXPECT_EQ(assigned, 4);
}

// A UID given again after many others, far from them at first and among them by then, still
// names the later task; UIDs in any order find their own tasks.
TEST_F(ImportTest, AUidGivenAgainAmongManyOthersNamesTheLaterTask) {
    HMP_REQUIRE(HasLinks(), "The link manager");
    auto after = [](int predecessor) {
        return "<PredecessorLink><PredecessorUID>" + std::to_string(predecessor) +
               "</PredecessorUID></PredecessorLink>";
    };
    std::string tasks = Task(1500, "Early") + Task(900, "Nine hundred");
    // The fillers take UIDs 1 to 300, so 2 and 7 to 10 are also given twice once the tasks below
    // are added. They share one name, and the links are checked through tasks whose names are
    // unique.
    for (int uid = 1; uid <= 300; ++uid)
        tasks += Task(uid, "Filler");
    // The new holder of 1500 comes after the fillers and after 1200 and 1499, and 5000 then leaves
    // a wide gap. UID 900 was given before the fillers and not again, so its first task must still
    // be found.
    tasks += Task(1200, "Twelve hundred") + Task(1499, "Fourteen ninety-nine") +
             Task(1500, "Late") + Task(5000, "Far") + Task(2, "Two") +
             Task(7, "To late", after(1500)) + Task(8, "To far", after(5000)) +
             Task(9, "To two", after(2)) + Task(10, "To nine hundred", after(900));
    ASSERT_TRUE(ImportText(Project(Tasks(tasks))));
    ExpectOnlyFinishToStartLinks({
        {u"Late", u"To late"},
        {u"Far", u"To far"},
        {u"Two", u"To two"},
        {u"Nine hundred", u"To nine hundred"},
    });
}

// ---- resources and assignments ----

// Resources share field names with tasks: what a task before them held never comes to them.
TEST_F(ImportTest, ATasksFieldsNeverComeToTheResourcesAfterIt) {
    HMP_REQUIRE(HasResources(), "The resource and assignment managers");
    // Each row leaves something that a resource would also read: Type 0 would make it a material,
    // and IsNull 1 would keep it from being created. In the last row the Type belongs to a link
    // inside the task. The task's name "Pour" is there in each row.
    const char* const extras[] = {"", "<Type>0</Type>", "<IsNull>1</IsNull>",
                                  "<PredecessorLink><Type>0</Type></PredecessorLink>"};
    for (const char* extra : extras) {
        ProjectKernel fresh;
        std::swap(base.kernel, fresh.kernel);
        // The first resource has neither Name nor Type, so it shows any value left over from the
        // task. The second has a name but no Type.
        ASSERT_TRUE(ImportText(Project(Tasks(Task(7, "Pour", extra)) +
                                       "<Resources><Resource><UID>1</UID></Resource>"
                                       "<Resource><UID>2</UID><Name>Mason</Name></Resource>"
                                       "</Resources>")))
            << extra;
        IQPResourceManager* resources = GetResourceManager(&Objects());
        std::vector<std::u16string> names;
        for (auto it = resources->CreateIterator(); !it.IsDone(); it.Next()) {
            names.push_back(it.GetCurrent()->GetName());
            EXPECT_EQ(it.GetCurrent()->GetType(), kQPResourceWork) << extra;
        }
        // The unnamed resource gets the default name "Resource", not "Pour".
        EXPECT_EQ(names, (std::vector<std::u16string>{u"Resource", u"Mason"})) << extra;
        std::swap(base.kernel, fresh.kernel);
    }
}

TEST_F(ImportTest, ResourcesRatesAndAssignments) {
    HMP_REQUIRE(HasResources(), "The resource and assignment managers");
    // Five days from 8 to 16 make a working day of 8 hours, the figure the daily rate below is
    // worked out with.
    std::string week;
    for (int day = 2; day <= 6; ++day)
        week += WeekDay(day, 1, Times("08:00:00", "16:00:00"));
    // Nested elements repeat outer names on purpose: the rate of 999 inside Rates and the Type,
    // UID and Start inside TimephasedData must not replace the outer values. Calendar 2 defines no
    // days, so Mason works the week of calendar 1. The last assignment refers to resource 42,
    // which is not in the file.
    ASSERT_TRUE(ImportText(Project(
        "<Calendars><Calendar><UID>1</UID><Name>Std</Name><IsBaseCalendar>1</IsBaseCalendar>"
        "<WeekDays>" +
        week +
        "</WeekDays></Calendar><Calendar><UID>2</UID><Name>Night</Name>"
        "<BaseCalendarUID>1</BaseCalendarUID></Calendar></Calendars>" +
        Tasks(Task(0, "Summary") +
              Task(1, "Pour", "<Start>2030-01-07T08:00:00</Start><Duration>PT16H0M0S</Duration>")) +
        "<Resources>"
        "<Resource><UID>0</UID><Name>Unassigned</Name></Resource>"
        "<Resource><UID>1</UID><Name>Mason</Name><Type>1</Type>"
        "<EmailAddress>mason@example.org</EmailAddress><StandardRate>10</StandardRate>"
        "<StandardRateFormat>3</StandardRateFormat><CalendarUID>2</CalendarUID>"
        "<Rates><Rate><StandardRate>999</StandardRate></Rate></Rates></Resource>"
        "<Resource><UID>2</UID><Name>Concrete</Name><Type>0</Type></Resource>"
        "<Resource><UID>3</UID><IsNull>1</IsNull></Resource>"
        "</Resources><Assignments>"
        "<Assignment><UID>1</UID><TaskUID>1</TaskUID><ResourceUID>1</ResourceUID>"
        "<Units>1</Units><Work>PT12H0M0S</Work>"
        "<TimephasedData><Type>1</Type><UID>1</UID><Start>2030-01-01T08:00:00</Start>"
        "</TimephasedData></Assignment>"
        "<Assignment><UID>2</UID><TaskUID>1</TaskUID><ResourceUID>2</ResourceUID>"
        "<Units>1</Units></Assignment>"
        "<Assignment><UID>3</UID><TaskUID>1</TaskUID><ResourceUID>42</ResourceUID></Assignment>"
        "</Assignments>")));
    IQPResourceManager* resources = GetResourceManager(&Objects());
    std::vector<IQPResource*> list;
    for (auto it = resources->CreateIterator(); !it.IsDone(); it.Next())
        list.push_back(it.GetCurrent());
    // Four resources are written. The one with UID 0 and the one with IsNull 1 create nothing, so
    // Mason and Concrete remain, in file order.
    ASSERT_EQ(list.size(), 2u);
    IQPResource* mason = list[0];
    IQPResource* concrete = list[1];
    EXPECT_EQ(mason->GetName(), u"Mason");
    EXPECT_EQ(mason->GetType(), kQPResourceWork);
    EXPECT_EQ(mason->GetEmail(), u"mason@example.org");
    EXPECT_DOUBLE_EQ(mason->GetStandardRate(), 80.0);  // 10 an hour, 8 hours a day
    EXPECT_EQ(mason->GetRateUnit(), 2);
    // The imported calendar "Night", which the model renames after its resource; no further
    // calendar was made for the resource.
    ASSERT_NE(mason->GetCalendar(), nullptr);
    EXPECT_NE(mason->GetCalendar(), Calendars()->GetDefaultCalendar());
    EXPECT_EQ(mason->GetCalendar()->GetName(), u"Mason");
    int calendars = 0;
    for (auto it = Calendars()->CreateCalendarIterator(); !it.IsDone(); it.Next())
        ++calendars;
    // One is the default calendar, which took over "Std", and the other is the one that now
    // carries Mason's name.
    EXPECT_EQ(calendars, 2);
    EXPECT_EQ(concrete->GetType(), kQPResourceMaterial);

    IQPAssignmentManager* assignments = GetAssignmentManager(&Objects());
    IQPTask* pour = FindTask(u"Pour");
    IQPAssignment* masonOnPour = assignments->FindAssignment(mason, pour);
    IQPAssignment* concreteOnPour = assignments->FindAssignment(concrete, pour);
    ASSERT_TRUE(masonOnPour && concreteOnPour);
    // Units depend on the kind of resource: the file's 1 becomes 100 percent for a work resource
    // and stays a plain quantity of 1 for a material.
    EXPECT_DOUBLE_EQ(masonOnPour->GetUnits(), 100.0);
    EXPECT_DOUBLE_EQ(concreteOnPour->GetUnits(), 1.0);
    // The file's work comes through the assignment recalculation whole, over the resource's
    // working week.
    EXPECT_NEAR(masonOnPour->GetWork(1), 12.0, 1e-9);
    int count = 0;
    for (auto it = assignments->CreateIterator(); !it.IsDone(); it.Next())
        ++count;
    // Three assignments are written, and the one for the unknown resource 42 is left out.
    EXPECT_EQ(count, 2);
}

// ---- the whole import ----

TEST_F(ImportTest, OneUndoRemovesTheWholeImport) {
    // The import changes the default calendar, adds a second one and creates a project with nested
    // tasks, so the single undo has several kinds of change to take back.
    ASSERT_TRUE(ImportText(Project(
        "<Title>Undo me</Title><CalendarUID>1</CalendarUID><Calendars><Calendar><UID>1</UID>"
        "<Name>Imported</Name></Calendar><Calendar><UID>2</UID><Name>Extra</Name></Calendar>"
        "</Calendars>" +
        Tasks(Task(1, "A", Level(1)) + Task(2, "B", Level(2))))));
    EXPECT_EQ(Projects()->GetProjectCount(), 1);
    EXPECT_EQ(Calendars()->GetDefaultCalendar()->GetName(), u"Imported");
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(Projects()->GetProjectCount(), 0);
    // The default calendar is changed by the import and not created by it, so undo has to restore
    // its former contents and not remove it.
    EXPECT_NE(Calendars()->GetDefaultCalendar()->GetName(), u"Imported");
    int calendars = 0;
    for (auto it = Calendars()->CreateCalendarIterator(); !it.IsDone(); it.Next())
        ++calendars;
    EXPECT_EQ(calendars, 1);
    // Nothing may be left to undo, which shows that the import was recorded as one step.
    EXPECT_FALSE(undo.Undo());
    ASSERT_TRUE(undo.Redo());
    // Redo has to bring back the nesting as well as the tasks.
    EXPECT_EQ(Text(Outline()), "A\n  B\n");
}

TEST_F(ImportTest, AFileThatCannotBeOpenedLeavesATimeStampedLog) {
    // The path is passed straight to Import(), since ImportText() supplies a document to read.
    EXPECT_FALSE(Import(dir / "missing.xml"));
    const std::vector<std::string> files = Files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(files[0].ends_with(".xlog")) << files[0];
    // With no file read, the log is not called after it as plan.xlog is. The test looks for a part
    // of the time stamp, because the full name changes from run to run.
    EXPECT_NE(files[0].find("_h"), std::string::npos) << files[0];
    EXPECT_EQ(ReadFile(dir / files[0]), "Error: Can't open file.\n");
    EXPECT_EQ(Projects()->GetProjectCount(), 0);
}

TEST_F(ImportTest, ACleanImportLeavesNoLogAndAFailedOneLeavesOneBesideTheFile) {
    ASSERT_TRUE(ImportText(Project(Tasks(Task(1, "A")))));
    EXPECT_EQ(Files(), std::vector<std::string>{"plan.xml"});
    // The second Task element is never closed, so the end tag of Tasks does not match and the
    // parser stops.
    EXPECT_FALSE(ImportText(Project(Tasks(Task(1, "B") + "<Task><UID>2</UID>"))));
    // The first import left no log, so the plan.xlog listed here belongs to the failed one.
    EXPECT_EQ(Files(), (std::vector<std::string>{"plan.xlog", "plan.xml"}));
    EXPECT_NE(ReadFile(dir / "plan.xlog").find("Parsing error occures."), std::string::npos);
}

TEST_F(ImportTest, DamagedFilesFailCleanlyAndLeaveTheDocumentsProjectsAlone) {
    ASSERT_TRUE(ImportText(Project("<Title>Kept</Title>" + Tasks(Task(1, "Kept task")))));
    IQPProject* kept = LastProject();
    // A well-formed document from which two of the rows are cut.
    const std::string valid = Project(Tasks(Task(1, "A", Level(1)) + Task(2, "B", Level(2))));
    // The imported field is the expected return value. It is true wherever the parser reaches the
    // end, even if nothing useful was read.
    struct Case {
        std::string name;
        std::string text;
        bool imported;
    };
    // The binary text has its length of 12 given because it starts with a zero byte, which would
    // otherwise end the string at once. Cutting 12 characters from the valid text removes the
    // closing Project tag with its line feed, and the line feed before it. Unreadable numbers and
    // dates do not fail the import; broken markup does.
    const std::vector<Case> cases = {
        {"empty file", "", true},
        {"binary", std::string("\x00\xff\xfe\x01\x02garbage", 12), false},
        {"truncated", valid.substr(0, valid.size() / 2), false},
        {"not closed", valid.substr(0, valid.size() - 12), false},
        {"mismatched end tag", Project("<Tasks><Task><UID>1</Tasks></Task>"), false},
        {"outermost element not Project", "<Tasks>" + Task(1, "Hidden") + "</Tasks>", true},
        {"bad numbers and dates",
         Project(Tasks(Task(-5, "X",
                            "<Start>yesterday</Start><Duration>P1D</Duration>"
                            "<OutlineLevel>-2147483648</OutlineLevel>"
                            "<PercentComplete>1e400</PercentComplete>"
                            "<DurationFormat>99999999999</DurationFormat>"))),
         true},
        {"external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE Project [<!ENTITY x SYSTEM \"/etc/passwd\">]>"
         "<Project><Title>&x;</Title></Project>",
         true},
    };
    // The rows share one document on purpose, without a fresh kernel, so the kept project has to
    // outlast them one after another.
    for (const Case& c : cases) {
        EXPECT_EQ(ImportText(c.text), c.imported) << c.name;
        EXPECT_EQ(kept->GetName(), u"Kept") << c.name;
        // The project is passed to Outline() because rows that import may add later projects to
        // the same document.
        EXPECT_EQ(Text(Outline(kept)), "Kept task\n") << c.name;
    }
    // Whatever the damaged files created came as projects of their own.
    for (auto it = Projects()->CreateIterator(); !it.IsDone(); it.Next())
        EXPECT_EQ(it.GetCurrent()->GetName().find(u"passwd"), std::u16string::npos);
}

// Needs no fixture, since both functions map plain numbers.
TEST(ImportTables, DurationFormatsAndLinkTypes) {
    // Formats that differ by 32, such as 3 and 35 or 11 and 43, share a unit. The values -1 and 0
    // stand for no known format and fall back to unit 2.
    const std::pair<int32_t, int32_t> formats[] = {{3, 0},  {35, 0}, {5, 1},  {37, 1}, {7, 2},
                                                   {39, 2}, {19, 2}, {53, 2}, {9, 3},  {41, 3},
                                                   {11, 4}, {43, 4}, {-1, 2}, {0, 2}};
    for (const auto& [format, unit] : formats)
        EXPECT_EQ(hmp::msproject::UnitOfDurationFormat(format), unit) << format;
    // Types outside 0 to 3, here 4 and -1, give finish-to-start, the same as type 1.
    const std::pair<int32_t, int32_t> types[] = {
        {0, kQPLinkFinishToFinish}, {1, kQPLinkFinishToStart}, {2, kQPLinkStartToFinish},
        {3, kQPLinkStartToStart},   {4, kQPLinkFinishToStart}, {-1, kQPLinkFinishToStart}};
    for (const auto& [type, model] : types)
        EXPECT_EQ(hmp::msproject::LinkTypeOfMSProjectType(type), model) << type;
}

}  // namespace
}  // namespace import_test
