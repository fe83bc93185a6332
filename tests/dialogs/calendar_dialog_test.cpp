// The working-time calendar dialog's model side on a real document: a project calendar, two
// work resources whose calendars form a base chain (B on A on the project calendar) and a
// material resource. The day controls are a fake; the month view runs on the fake view host.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "dialogs/dialog_factory.h"
#include "dialogs/edit_calendar_dlg_controller.h"
#include "framework/services/date_time.h"
#include "model/scheduling/calendar_manager_ms_interface.h"
#include "model/scheduling/calendar_ms_interface.h"
#include "tests/gantt/gantt_controller_fixture.h"
#include "tests/support/fake_view_window.h"
#include "ui/view/window_view.h"

namespace {

using hmp::gantt::test::kMonday;
using Kind = IQPCalendarDayControls;

// Dates and times of day share one unit, the day, so an hour is 1/24 and 10:00 is 10 * kHour.
constexpr double kHour = 1.0 / 24;
constexpr int32_t kMondayIndex = 1;
constexpr int32_t kSaturday = 6;
// 8 January 2023, a Sunday; 9 January, a Monday.
constexpr double kSunday = kMonday + 6;
constexpr double kNextMonday = kMonday + 7;

// Stands in for the dialog's controls and keeps the two flags a commit depends on: typing rows
// sets both edited and modified, choosing a kind sets modified alone. A commit that finds neither
// flag set stores nothing.
class FakeDayControls : public IQPCalendarDayControls {
public:
    int32_t GetDayKind() const override { return kind; }
    bool IsModified() const override { return modified; }
    bool IsEdited() const override { return edited; }
    std::u16string GetTimeText(bool start, int32_t row) const override {
        return start ? starts[row] : ends[row];
    }
    void FocusTimeEdit(bool start, int32_t row) override { focus = {start ? 1 : 0, row}; }
    // Takes over the shown day and clears both flags, so a day that was merely displayed is not
    // stored as the user's own on the next commit.
    void ShowDay(const SQPCalendarDayView& view) override {
        shown = view;
        kind = view.dayKind;
        starts = view.starts;
        ends = view.ends;
        modified = edited = false;
    }
    // What typing the rows does: the edited flag, then "Nondefault times" on focus out.
    void Type(std::vector<std::pair<std::u16string, std::u16string>> rows) {
        // Emptying the five rows first keeps an earlier, longer entry from leaving times behind:
        // without it, typing one row after two would still commit the old second row. At most five
        // rows fit.
        starts = {};
        ends = {};
        for (size_t i = 0; i < rows.size(); ++i) {
            starts[i] = rows[i].first;
            ends[i] = rows[i].second;
        }
        edited = modified = true;
        kind = kNondefault;
    }
    void Choose(int32_t day_kind) {
        // The edited flag and the texts stay as they were; a test that typed before has to clear
        // edited itself to get a plain choice of kind.
        kind = day_kind;
        modified = true;
    }

    int32_t kind = kNone;
    bool modified = false;
    bool edited = false;
    std::array<std::u16string, 5> starts;
    std::array<std::u16string, 5> ends;
    // First 1 for the start column or 0 for the end column, then the row; -1, -1 means no field
    // was asked to take the focus.
    std::array<int32_t, 2> focus{-1, -1};
    SQPCalendarDayView shown;
};

// Changes gather in the dialog's own records: Commit() fills them for the calendar chosen with
// Select(), and controller.Apply() writes them to the model's calendars. A test therefore selects
// first, commits next and applies last.
class CalendarDialogTest : public hmp::gantt::test::GanttFixture {
protected:
    CalendarDialogTest() {
        standard = GetCalendarManager(doc.GetKernel()->GetObjectManager())->GetDefaultCalendar();
        Edit([&] {
            resource_a = Resources()->CreateResource(kQPResourceWork, true);
            Resources()->CreateResource(kQPResourceMaterial, true);
            resource_b = Resources()->CreateResource(kQPResourceWork, true);
            resource_a->GetCalendar()->SetBaseCalendar(standard);
            resource_b->GetCalendar()->SetBaseCalendar(resource_a->GetCalendar());
            // Marks the seven week days as inherited, so a day counts as A's or B's own once a
            // test stores it and not before.
            for (int32_t w = 0; w < 7; ++w) {
                resource_a->GetCalendar()->SetWeekDayDefault(w, true);
                resource_b->GetCalendar()->SetWeekDayDefault(w, true);
            }
        });
        calendar_a = resource_a->GetCalendar();
        calendar_b = resource_b->GetCalendar();
        // Drops the setup's steps so that the undo checks in the tests cover just what Apply
        // records.
        doc.Undo().ClearAll();
        // The kernel is handed over after the resources and their base chain exist, since the
        // dialog's records are built from the document at that point.
        controller.InitData();
        controller.SetKernel(doc.GetKernel());
    }

    CQPEditCalendarDlgData& Data() { return *controller.GetCalendarData(); }
    void Select(IQPCalendarMS* calendar) { Data().SelectCalendar(calendar); }
    bool Commit(std::vector<int32_t> weekdays, std::vector<double> dates) {
        return Data().CommitSelection(controls, weekdays, dates);
    }
    // A null day gives an empty list, the same as a day without shifts, so a caller that needs to
    // tell these apart must check the day itself.
    static std::vector<std::pair<double, double>> Shifts(const SQPCalendarEditDay* day) {
        std::vector<std::pair<double, double>> shifts;
        for (int32_t j = 0; day != nullptr && j < day->shiftCount; ++j) {
            shifts.emplace_back(day->shifts[j].start, day->shifts[j].end);
        }
        return shifts;
    }
    static void ExpectShifts(const SQPCalendarEditDay* day,
                             const std::vector<std::pair<double, double>>& expected) {
        const auto shifts = Shifts(day);
        ASSERT_EQ(shifts.size(), expected.size());
        for (size_t i = 0; i < shifts.size(); ++i) {
            EXPECT_NEAR(shifts[i].first, expected[i].first, 1e-9);
            EXPECT_NEAR(shifts[i].second, expected[i].second, 1e-9);
        }
    }
    std::u16string LastMessage() const {
        return messages->Calls().empty() ? u"" : messages->Calls().back().text;
    }

    IQPCalendarMS* standard = nullptr;
    IQPResource* resource_a = nullptr;
    IQPResource* resource_b = nullptr;
    IQPCalendarMS* calendar_a = nullptr;
    IQPCalendarMS* calendar_b = nullptr;
    CQPEditCalendarDlgController controller;
    FakeDayControls controls;
};

TEST_F(CalendarDialogTest, ListsTheProjectCalendarThenEachWorkResourcesWithTheirBases) {
    EXPECT_EQ(controller.GetCalendars(),
              (std::vector<IQPCalendarMS*>{standard, calendar_a, calendar_b}));
    const auto& records = Data().GetCalendars();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0]->base, nullptr);
    // Bases link record to record, not to the model's calendars, so a change made to A's record is
    // seen through B before anything is applied.
    EXPECT_EQ(records[1]->base, records[0].get());
    EXPECT_EQ(records[2]->base, records[1].get());
    EXPECT_EQ(Data().GetCurrentCalendar(), nullptr);
    // Without a current calendar nothing is found, stored or styled.
    EXPECT_EQ(Data().GetWeekdayRecord(kMondayIndex, nullptr, nullptr), nullptr);
    // This Sunday would be style 2 with the project calendar selected; without a calendar the
    // answer falls back to 1, an ordinary day.
    EXPECT_EQ(Data().GetDayStyle(kSunday), 1);
    EXPECT_FALSE(Data().DescribeDay(kMondayIndex, 0).hasFocus);

    // A document without work resources offers the project calendar alone.
    hmp::gantt::test::GanttDocument bare;
    CQPEditCalendarDlgController alone;
    alone.InitData();
    alone.SetKernel(bare.GetKernel());
    ASSERT_EQ(alone.GetCalendars().size(), 1u);
    EXPECT_EQ(alone.GetCalendars()[0],
              GetCalendarManager(bare.GetKernel()->GetObjectManager())->GetDefaultCalendar());
}

TEST_F(CalendarDialogTest, EffectiveDaysFollowTheBaseChain) {
    // A keeps its own Monday (10:00-15:00) and an excepted Sunday; B inherits both from A.
    Select(calendar_a);
    controls.Type({{u"10:00", u"15:00"}});
    ASSERT_TRUE(Commit({kMondayIndex}, {}));
    controls.Type({{u"09:00", u"11:00"}});
    ASSERT_TRUE(Commit({}, {kSunday}));

    Select(calendar_b);
    bool differs = false;
    bool inherited = false;
    // The first flag tells that the day is not the default week's, the second that it came from a
    // base. Both are set here: B stores no Monday, and A's 10:00-15:00 is not the default one.
    const SQPCalendarEditDay* monday = Data().GetWeekdayRecord(kMondayIndex, &differs, &inherited);
    EXPECT_TRUE(inherited);
    EXPECT_TRUE(differs);
    ExpectShifts(monday, {{10 * kHour, 15 * kHour}});
    const SQPCalendarEditDay* sunday = Data().GetDateRecord(kSunday, &differs, &inherited);
    EXPECT_TRUE(inherited);
    ExpectShifts(sunday, {{9 * kHour, 11 * kHour}});
    // Styles: an ordinary Tuesday 1, the other Sunday 2, the excepted Sunday and Mondays 3.
    EXPECT_EQ(Data().GetDayStyle(kMonday + 1), 1);
    EXPECT_EQ(Data().GetDayStyle(kSunday + 7), 2);
    EXPECT_EQ(Data().GetDayStyle(kSunday), 3);
    EXPECT_EQ(Data().GetDayStyle(kNextMonday), 3);
    // The project calendar still has the default week.
    Select(standard);
    EXPECT_EQ(Data().GetDayStyle(kNextMonday), 1);
    // With -1 for the week day, the date is what gets described; a week day is passed as its index
    // with 0 for the date.
    EXPECT_EQ(Data().DescribeDay(-1, kNextMonday).starts[0], u"08:00");
}

struct CommitCase {
    // Becomes the end of the test's name, so GoogleTest needs it to be unique and made of letters,
    // digits or underscores.
    const char* name;
    std::vector<std::pair<std::u16string, std::u16string>> rows;
    const char16_t* message;  // null when the commit is stored
    std::array<int32_t, 2> focus;
    std::vector<std::pair<double, double>> stored;
};

class CalendarCommitTest : public CalendarDialogTest,
                           public ::testing::WithParamInterface<CommitCase> {};

TEST_P(CalendarCommitTest, TypedRowsAreStoredOrRefused) {
    const CommitCase& c = GetParam();
    Select(calendar_a);
    constexpr int32_t kWednesday = 3;
    // Copied as values before the commit, because the record behind the pointer may be changed or
    // replaced by it.
    const std::vector<std::pair<double, double>> before =
        Shifts(Data().GetWeekdayRecord(kWednesday, nullptr, nullptr));
    controls.Type(c.rows);
    const bool stored = Commit({kWednesday}, {});
    bool inherited = false;
    const auto after = Shifts(Data().GetWeekdayRecord(kWednesday, nullptr, &inherited));
    if (c.message == nullptr) {
        EXPECT_TRUE(stored);
        EXPECT_TRUE(messages->Calls().empty());
        EXPECT_FALSE(inherited);
        ExpectShifts(Data().GetWeekdayRecord(kWednesday, nullptr, nullptr), c.stored);
    } else {
        // A refusal leaves the day as it was, still inherited and with the same shifts, so nothing
        // is half stored when a later row is the bad one.
        EXPECT_FALSE(stored);
        EXPECT_EQ(LastMessage(), c.message);
        EXPECT_EQ(messages->Calls().back().caption, u"Halvermoore Project 3");
        EXPECT_EQ(controls.focus, c.focus);
        EXPECT_TRUE(inherited);
        EXPECT_EQ(after, before);
    }
}

constexpr const char16_t* kBadFormat = u"Incorrect time format";
constexpr const char16_t* kBadPeriod = u"The end of a shift must be later than the start";
constexpr const char16_t* kBadStart =
    u"The start of a shift must be later than the end of a previous shift";
// 9:05 as minutes of the day over the minutes in a day: 545 / 1440, about 0.3785.
const double k905 = (9 * 60 + 5) / 1440.0;

// Format errors put the focus on the bad field: a bad end in the second row gives {0, 1}. Errors
// in the order of times leave it at {-1, -1}. A start must be strictly later than the previous
// end, so 12:00 after 12:00 is refused, and an empty row ends the list, which drops the 13:00 row
// after it.
INSTANTIATE_TEST_SUITE_P(
    Rows, CalendarCommitTest,
    ::testing::Values(
        CommitCase{"Short", {{u"9:5", u"10:00"}}, nullptr, {-1, -1}, {{k905, 10 * kHour}}},
        CommitCase{"Padded", {{u"09:05", u"10:00"}}, nullptr, {-1, -1}, {{k905, 10 * kHour}}},
        CommitCase{"Dot", {{u"9.05", u"10:00"}}, nullptr, {-1, -1}, {{k905, 10 * kHour}}},
        CommitCase{"Blanks", {{u" 09 . 05 ", u"10:00"}}, nullptr, {-1, -1}, {{k905, 10 * kHour}}},
        CommitCase{"Midnight", {{u"24:00", u"10:00"}}, kBadFormat, {1, 0}, {}},
        CommitCase{"Minutes", {{u"9:60", u"10:00"}}, kBadFormat, {1, 0}, {}},
        CommitCase{"HourOnly", {{u"9", u"10:00"}}, kBadFormat, {1, 0}, {}},
        CommitCase{"NoMinutes", {{u"9:", u"10:00"}}, kBadFormat, {1, 0}, {}},
        CommitCase{"Letter", {{u"a9:00", u"10:00"}}, kBadFormat, {1, 0}, {}},
        CommitCase{"SecondRowEnd", {{u"8:00", u"9:00"}, {u"10:00", u"x"}}, kBadFormat, {0, 1}, {}},
        CommitCase{"StopsAtEmptyRow",
                   {{u"08:00", u"12:00"}, {u"", u""}, {u"13:00", u"17:00"}},
                   nullptr,
                   {-1, -1},
                   {{8 * kHour, 12 * kHour}}},
        CommitCase{
            "Touching", {{u"08:00", u"12:00"}, {u"12:00", u"16:00"}}, kBadStart, {-1, -1}, {}},
        CommitCase{"Empty", {{u"12:00", u"12:00"}}, kBadPeriod, {-1, -1}, {}},
        CommitCase{"Backwards", {{u"13:00", u"12:00"}}, kBadPeriod, {-1, -1}, {}}),
    [](const ::testing::TestParamInfo<CommitCase>& info) { return info.param.name; });

TEST_F(CalendarDialogTest, NothingIsStoredWithoutAModifiedOrEditedFlag) {
    Select(calendar_a);
    // Set directly, not through Choose(), so modified stays false as well. Having nothing to store
    // counts as success: the commit returns true although no record changes.
    controls.kind = Kind::kNonworking;
    EXPECT_TRUE(Commit({kMondayIndex}, {kSunday}));
    bool inherited = false;
    EXPECT_TRUE(Data().GetWeekdayRecord(kMondayIndex, nullptr, &inherited)->working);
    EXPECT_TRUE(inherited);
    EXPECT_EQ(Data().GetCurrentCalendar()->exceptedDays.size(), 0u);
}

TEST_F(CalendarDialogTest, TheDefaultTimesTypedOnAWorkingDayFollowTheBaseAgain) {
    Select(calendar_a);
    controls.Type({{u"07:00", u"15:00"}});
    ASSERT_TRUE(Commit({kMondayIndex, kSaturday}, {}));
    bool inherited = true;
    Data().GetWeekdayRecord(kMondayIndex, nullptr, &inherited);
    ASSERT_FALSE(inherited);

    // The application default's own times: Monday follows its base again; Saturday, not a
    // working day by default, keeps the times as its own.
    controls.Type({{u"08:00", u"12:00"}, {u"13:00", u"17:00"}});
    // Typed times are compared with the default week for each day separately. Monday's default is
    // exactly 8-12 and 13-17, so its own day is dropped; Saturday's is nonworking, so the same two
    // shifts are a real difference and stay.
    ASSERT_TRUE(Commit({kMondayIndex, kSaturday}, {}));
    Data().GetWeekdayRecord(kMondayIndex, nullptr, &inherited);
    EXPECT_TRUE(inherited);
    bool differs = false;
    const SQPCalendarEditDay* saturday = Data().GetWeekdayRecord(kSaturday, &differs, &inherited);
    EXPECT_FALSE(inherited);
    EXPECT_TRUE(differs);
    EXPECT_EQ(saturday->shiftCount, 2);

    // "Default" chosen on a date drops its own day.
    controls.Type({{u"06:00", u"07:00"}});
    ASSERT_TRUE(Commit({}, {kNextMonday}));
    EXPECT_EQ(Data().GetDayStyle(kNextMonday), 3);
    // Type() left edited set; clearing it leaves a plain choice of kind, as if the day had been
    // shown afresh.
    controls.edited = false;
    controls.Choose(Kind::kDefault);
    ASSERT_TRUE(Commit({}, {kNextMonday}));
    EXPECT_EQ(Data().GetCurrentCalendar()->exceptedDays.size(), 0u);
    EXPECT_EQ(Data().GetDayStyle(kNextMonday), 1);
}

TEST_F(CalendarDialogTest, DefaultOnANonworkingDateStoresAWorkingDayWithoutShifts) {
    Select(standard);
    ASSERT_EQ(Data().GetDayStyle(kSunday), 2);
    controls.Choose(Kind::kDefault);
    // On a date that works by default this choice drops the exception. This Sunday is nonworking
    // by default, so the choice adds an exception instead: a working day with zero shifts, shown
    // as nondefault with five empty but enabled rows.
    ASSERT_TRUE(Commit({}, {kSunday}));
    const SQPCalendarEditDay* sunday = Data().GetDateRecord(kSunday, nullptr, nullptr);
    EXPECT_TRUE(sunday->working);
    EXPECT_EQ(sunday->shiftCount, 0);
    EXPECT_EQ(Data().GetDayStyle(kSunday), 3);
    const SQPCalendarDayView view = Data().DescribeDay(-1, kSunday);
    EXPECT_TRUE(view.hasFocus);
    EXPECT_EQ(view.dayKind, Kind::kNondefault);
    EXPECT_TRUE(view.shiftsEnabled);
    EXPECT_EQ(view.starts, (std::array<std::u16string, 5>{}));
    // A non-working choice on a week day shows "Nonworking day" with the rows disabled.
    controls.Choose(Kind::kNonworking);
    ASSERT_TRUE(Commit({kMondayIndex}, {}));
    const SQPCalendarDayView monday = Data().DescribeDay(kMondayIndex, 0);
    EXPECT_EQ(monday.dayKind, Kind::kNonworking);
    EXPECT_FALSE(monday.shiftsEnabled);
}

TEST_F(CalendarDialogTest, ApplyWritesEveryCalendarInOneUndoStep) {
    // The project calendar: Mondays off, an excepted working Sunday. A: Tuesday its own times.
    // B: Wednesday marked inheriting while already inheriting (written as inheriting).
    Select(standard);
    controls.Choose(Kind::kNonworking);
    ASSERT_TRUE(Commit({kMondayIndex}, {}));
    controls.Type({{u"09:00", u"13:00"}});
    ASSERT_TRUE(Commit({}, {kSunday}));
    Select(calendar_a);
    controls.Type({{u"07:00", u"11:00"}});
    ASSERT_TRUE(Commit({2}, {}));
    // The commits on both calendars are still waiting in the records here; this one call writes
    // them together, which is why a single undo below takes back the project calendar's changes
    // and A's.
    controller.Apply();

    EXPECT_FALSE(standard->IsWeekDayWorking(kMondayIndex));
    EXPECT_FALSE(standard->IsWeekDayDefault(kMondayIndex));
    EXPECT_TRUE(standard->IsExceptedDay(kSunday));
    EXPECT_TRUE(standard->IsExceptedDayWorking(kSunday));
    ASSERT_EQ(standard->GetExceptedDayIntervalCount(kSunday), 1);
    EXPECT_NEAR(standard->GetExceptedDayInterval(kSunday, 0).end, 13 * kHour, 1e-9);
    EXPECT_FALSE(calendar_a->IsWeekDayDefault(2));
    EXPECT_NEAR(calendar_a->GetWeekDayInterval(2, 0).start, 7 * kHour, 1e-9);
    EXPECT_TRUE(calendar_a->IsWeekDayDefault(3));
    EXPECT_TRUE(calendar_b->IsWeekDayDefault(kMondayIndex));
    // Neither B nor A stores a Monday, so 9 January is resolved through both, up to the project
    // calendar's free Monday.
    EXPECT_FALSE(calendar_b->IsWorkingDate(kNextMonday));

    ASSERT_TRUE(doc.Undo().CanUndo());
    doc.Undo().Undo();
    // The history was emptied in the constructor, so having nothing left to undo after one step
    // proves that Apply recorded exactly one.
    EXPECT_FALSE(doc.Undo().CanUndo());
    EXPECT_TRUE(standard->IsWeekDayWorking(kMondayIndex));
    EXPECT_FALSE(standard->IsExceptedDay(kSunday));
    EXPECT_TRUE(calendar_a->IsWeekDayDefault(2));
}

TEST_F(CalendarDialogTest, AnInheritingWeekDayIsWrittenAsInheritingOnlyWithABase) {
    // The project calendar has no base: "Default" on its Saturday is written as the default
    // week's day, its own copy. A's Saturday, typed and then set back, inherits again.
    Select(standard);
    controls.Type({{u"09:00", u"12:00"}});
    ASSERT_TRUE(Commit({kSaturday}, {}));
    // A null record removes the calendar's own day, so the 9:00-12:00 just typed is forgotten.
    Data().SetWeekdayRecord(kSaturday, nullptr);
    Select(calendar_a);
    controls.Type({{u"09:00", u"12:00"}});
    ASSERT_TRUE(Commit({kSaturday}, {}));
    Data().SetWeekdayRecord(kSaturday, nullptr);
    controller.Apply();

    // The day is not marked default and yet is nonworking: with no base to refer to, the default
    // week's Saturday is written out as the calendar's own day.
    EXPECT_FALSE(standard->IsWeekDayDefault(kSaturday));
    EXPECT_FALSE(standard->IsWeekDayWorking(kSaturday));
    EXPECT_TRUE(calendar_a->IsWeekDayDefault(kSaturday));
    EXPECT_FALSE(calendar_a->IsWeekDayWorking(kSaturday));
}

TEST_F(CalendarDialogTest, TheMonthViewCommitsBeforeEachSelectionChange) {
    hmp::test::FakeViewPlane plane;
    plane.window.width = 210;
    plane.window.height = 166;
    plane.GetView()->WindowSize(210, 166);
    CZRCalendarCtrl view;
    // A click in the view goes through this listener, which commits the controls for the old
    // selection first and then shows the new day in them. A failed commit keeps the old selection.
    CQPEditCalendarViewListener listener(&controller, &controls);
    view.SetListener(&listener);
    plane.GetView()->AddListener(&view);
    view.SetDate(kMonday);
    view.ClearSelection();
    Select(calendar_a);
    auto click = [&](int32_t column, int32_t row) {
        const CZRRect cell = view.CellRect(column, row);
        view.OnLButtonDown(cell.left + 3, cell.top + 3, 0);
        view.OnLButtonUp(cell.left + 3, cell.top + 3, 0);
    };
    auto selected = [&] {
        std::vector<double> dates;
        view.GetSelectedDates(dates);
        return dates;
    };
    // January 2023 starts on a Sunday, shown in row 1 under a row of December: row 2 holds
    // 8-14 January.
    click(1, 2);  // Monday 9 January
    ASSERT_EQ(selected(), std::vector<double>{kNextMonday});
    EXPECT_EQ(controls.shown.dayKind, Kind::kDefault);
    EXPECT_EQ(controls.shown.starts[1], u"13:00");

    // A bad time refuses the next click: the message, and 9 January stays selected.
    controls.Type({{u"7:70", u"9:00"}});
    click(2, 2);
    EXPECT_EQ(LastMessage(), kBadFormat);
    EXPECT_EQ(selected(), std::vector<double>{kNextMonday});

    // Mended, the click stores 9 January and shows 10 January.
    controls.Type({{u"7:00", u"9:00"}});
    click(2, 2);
    EXPECT_EQ(selected(), std::vector<double>{kNextMonday + 1});
    EXPECT_EQ(listener.GetDayKind(&view, kNextMonday), 3);
    EXPECT_EQ(listener.GetDayKind(&view, kSunday), 2);
    EXPECT_EQ(listener.GetDayKind(&view, kNextMonday + 1), 1);
    // Showing 10 January reset the flags, so the next selection change does not store 9 January's
    // times on it.
    EXPECT_FALSE(controls.edited);

    // A week-day header is a focus too.
    const CZRRect header = view.WeekdayRect(6);
    view.OnLButtonDown(header.left + 3, header.top + 3, 0);
    view.OnLButtonUp(header.left + 3, header.top + 3, 0);
    EXPECT_TRUE(controls.shown.hasFocus);
    EXPECT_EQ(controls.shown.dayKind, Kind::kDefault);
    EXPECT_FALSE(controls.shown.shiftsEnabled);
    // The view was declared after the plane and is destroyed before it, so it must be taken off
    // the plane's listeners while it still exists.
    plane.GetView()->RemoveListener(&view);
}

}  // namespace

TEST_F(CalendarDialogTest, ApplyMovesTheTasksOnTheEditedCalendarsAndUndoMovesThemBack) {
    // Two working days from Monday 8:00: one task on the project calendar, one staffed by A.
    IQPTask* on_project = AddTask(u"Plain", kMonday + 8 * kHour, 16 * kHour);
    IQPTask* on_a = AddTask(u"Staffed", kMonday + 8 * kHour, 16 * kHour);
    Edit([&] { Assignments()->AddAssignment(resource_a, on_a, 100.0); });
    doc.Undo().ClearAll();
    // The constructor loaded the controller before these tasks and the assignment existed, so the
    // document is handed over again.
    controller.SetKernel(doc.GetKernel());
    struct Span {
        double start, finish;
    };
    auto expect = [](IQPTask* task, Span span) {
        EXPECT_NEAR(task->GetDesignStartDate(), span.start, 1e-6) << "start";
        EXPECT_NEAR(task->GetDesignFinishDate(), span.finish, 1e-6) << "finish";
    };
    const Span monday_tuesday{kMonday + 8 * kHour, kMonday + 1 + 17 * kHour};
    expect(on_project, monday_tuesday);
    expect(on_a, monday_tuesday);

    // Monday off on the project calendar moves both (A derives from it) to Tuesday-Wednesday.
    Select(standard);
    controls.Choose(Kind::kNonworking);
    ASSERT_TRUE(Commit({kMondayIndex}, {}));
    controller.Apply();
    const Span tuesday_wednesday{kMonday + 1 + 8 * kHour, kMonday + 2 + 17 * kHour};
    expect(on_project, tuesday_wednesday);
    expect(on_a, tuesday_wednesday);

    // Wednesday off on A's calendar moves only the staffed task, to Thursday.
    Select(calendar_a);
    controls.Choose(Kind::kNonworking);
    ASSERT_TRUE(Commit({3}, {}));
    controller.Apply();
    expect(on_project, tuesday_wednesday);
    // Tuesday stays the first day, and with Wednesday off the second 8 hours fall on Thursday: the
    // start is unchanged and the finish is one day later, at kMonday + 3 + 17 * kHour.
    expect(on_a, {kMonday + 1 + 8 * kHour, kMonday + 3 + 17 * kHour});

    ASSERT_EQ(doc.Undo().GetUndoCount(), 2);
    // Each Apply is one step, and undo goes backwards: the first returns the staffed task to
    // Tuesday-Wednesday, the second returns both tasks to Monday-Tuesday. The task dates thus
    // belong to the same step as the calendar change that moved them.
    ASSERT_TRUE(doc.Undo().Undo());
    expect(on_project, tuesday_wednesday);
    expect(on_a, tuesday_wednesday);
    ASSERT_TRUE(doc.Undo().Undo());
    expect(on_project, monday_tuesday);
    expect(on_a, monday_tuesday);
}
