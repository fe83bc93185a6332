// The month calendar through a fake window bridge and the recording painter: the 42 cells, the
// hit test, the mouse states, selection tracking with an approving or refusing listener,
// navigation and the colours it paints.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "framework/services/date_time.h"
#include "tests/support/fake_view_window.h"
#include "tests/support/recording_graphics.h"
#include "ui/view/calendar_ctrl.h"
#include "ui/view/view_notifications.h"
#include "ui/view/window_view.h"

namespace {

// Gives the date as an OLE day number, a double that grows by one per day. The tests compare these
// values with ==.
double Ole(int32_t year, int32_t month, int32_t day) {
    CZRDateTime d;
    d.year = year;
    d.month = month;
    d.day = day;
    return d.ToOleDate();
}

// Writes down each question and notification in the order it arrives and answers the questions
// from the three allow flags. The tests read the log to check which calls were made, and in what
// order.
class LogListener : public IZRCalendarCtrlListener {
public:
    // The map is keyed by the whole day, so any time of day in the date is dropped. A day that is
    // not listed has kind 1.
    int32_t GetDayKind(CZRCalendarCtrl*, double date) override {
        const auto it = kinds.find(static_cast<int64_t>(date));
        return it != kinds.end() ? it->second : 1;
    }
    bool CanChangeSelection(CZRCalendarCtrl*, const std::vector<int32_t>&,
                            const std::vector<double>&) override {
        log.push_back("can select");
        return allowSelection;
    }
    void OnSelectionChanged(CZRCalendarCtrl*) override { log.push_back("selected"); }
    bool CanChangeMonth(CZRCalendarCtrl*, int32_t from, int32_t to) override {
        log.push_back("month " + std::to_string(from) + "->" + std::to_string(to));
        return allowMonth;
    }
    void OnMonthChanged(CZRCalendarCtrl*) override { log.push_back("month changed"); }
    bool CanChangeYear(CZRCalendarCtrl*, int32_t from, int32_t to) override {
        log.push_back("year " + std::to_string(from) + "->" + std::to_string(to));
        return allowYear;
    }
    void OnYearChanged(CZRCalendarCtrl*) override { log.push_back("year changed"); }

    std::map<int64_t, int32_t> kinds;
    std::vector<std::string> log;
    // Everything is approved until a test turns a flag off.
    bool allowSelection = true;
    bool allowMonth = true;
    bool allowYear = true;
};

// A 210 x 166 window: the day grid is (0, 40, 209, 165), so a cell is 29.86 wide, 20.83 high.
class CalendarTest : public ::testing::Test {
protected:
    // Attaches the calendar to the bridge but not the LogListener to the calendar; tests that need
    // one call SetListener themselves, because having no listener is a case of its own.
    void SetUp() override {
        plane.window.width = 210;
        plane.window.height = 166;
        bridge = plane.GetView();
        bridge->WindowSize(210, 166);
        bridge->AddListener(&cal);
    }
    // cal is declared after plane and so is destroyed before it; it therefore leaves the bridge
    // first.
    void TearDown() override { bridge->RemoveListener(&cal); }

    // Divides the grid, 209 wide and 125 high from y = 40, into 7 columns and 6 rows. Cell (3, 2)
    // has its centre at x = 209 * 3.5 / 7 = 104.5 and y = 40 + 125 * 2.5 / 6, about 92.1.
    static CZRPoint CellCentre(int32_t column, int32_t row) {
        return {209.0 * (column + 0.5) / 7, 40 + 125.0 * (row + 0.5) / 6};
    }
    // A y of 30 is above the day grid, which begins at 40, and hits the weekday headings.
    static CZRPoint WeekdayCentre(int32_t column) { return {209.0 * (column + 0.5) / 7, 30}; }
    // Calls the control directly, without the bridge. Press and release share one point, so no
    // drag takes place.
    void Click(const CZRPoint& p, uint32_t flags = 0) {
        cal.OnLButtonDown(p.x, p.y, flags);
        cal.OnLButtonUp(p.x, p.y, flags);
    }
    std::vector<double> Dates() const {
        std::vector<double> dates;
        cal.GetSelectedDates(dates);
        return dates;
    }
    std::vector<int32_t> Weekdays() const {
        std::vector<int32_t> weekdays;
        cal.GetSelectedWeekdays(weekdays);
        return weekdays;
    }

    hmp::test::FakeViewPlane plane;
    CWZRView* bridge = nullptr;
    CZRCalendarCtrl cal;
    LogListener listener;
};

TEST_F(CalendarTest, LayoutFollowsTheClientSize) {
    EXPECT_TRUE(cal.PartRect(CZRCalendarCtrl::kPartNextYear).IsEqual(CZRRect(192, 2, 207, 17)));
    EXPECT_TRUE(cal.PartRect(CZRCalendarCtrl::kPartNextMonth).IsEqual(CZRRect(176, 2, 191, 17)));
    EXPECT_TRUE(cal.PartRect(CZRCalendarCtrl::kPartDays).IsEqual(CZRRect(0, 40, 209, 165)));
    // Weekday items after the first start one unit further right.
    EXPECT_DOUBLE_EQ(cal.WeekdayRect(0).left, 0);
    EXPECT_DOUBLE_EQ(cal.WeekdayRect(1).left, 209.0 / 7 + 1);
    EXPECT_DOUBLE_EQ(cal.CellRect(1, 1).left, 209.0 / 7);
    // The bottom of row 1 is two row heights below the grid's top, about 81.7.
    EXPECT_DOUBLE_EQ(cal.CellRect(1, 1).bottom, 40 + 125.0 * 2 / 6);
}

// March 2009 starts on a Sunday: with Sunday first the whole first row is February.
//     S  M  T  W  T  F  S
//    22 23 24 25 26 27 28    <- February, other-month colours
//     1  2  3  4  5  6  7
TEST_F(CalendarTest, MonthStartingOnTheFirstDayShowsAWeekOfThePreviousMonthFirst) {
    cal.SetDate(Ole(2009, 3, 10));
    // A reference to the control's own model, so the checks after SetFirstDayOfWeek see the new
    // cells without fetching it again.
    const CZRCalendarCtrlModel& m = cal.Model();
    EXPECT_EQ(m.cells[0].text, u"22");
    EXPECT_EQ(m.cells[0].month, 2);
    EXPECT_EQ(m.cells[6].text, u"28");
    EXPECT_EQ(m.cells[7].text, u"1");
    EXPECT_EQ(m.cells[7].date, Ole(2009, 3, 1));
    // Cell 7 is 1 March, so cell 41 is 34 days later, 4 April.
    EXPECT_EQ(m.cells[41].date, Ole(2009, 4, 4));
    EXPECT_EQ(m.weekdays[0].text, u"S");
    EXPECT_EQ(m.weekdays[1].text, u"M");

    const CZRPoint feb = CellCentre(0, 0);
    const CZRPoint mar = CellCentre(0, 1);
    EXPECT_EQ(cal.HitTest(feb.x, feb.y).part, CZRCalendarCtrl::kPartOtherMonthDay);
    EXPECT_EQ(cal.HitTest(mar.x, mar.y).part, CZRCalendarCtrl::kPartDays);
    EXPECT_EQ(cal.HitTest(mar.x, mar.y).row, 1);
    // The grid's right and bottom edges still count as inside and belong to the last column and
    // row, 6 and 5, not to a column 7 or row 6.
    EXPECT_EQ(cal.HitTest(209, 165).column, 6);
    EXPECT_EQ(cal.HitTest(209, 165).row, 5);
    EXPECT_EQ(cal.HitTest(10, 9).part, CZRCalendarCtrl::kPartPrevYear);
    EXPECT_EQ(cal.HitTest(100, 9).part, CZRCalendarCtrl::kPartHeader);
    // An x of 300 is outside the window, which is 210 wide.
    EXPECT_EQ(cal.HitTest(300, 9).part, CZRCalendarCtrl::kPartNone);

    // Monday first: 1 March is a Sunday, so 23 February opens the first row.
    cal.SetFirstDayOfWeek(1);
    EXPECT_EQ(m.cells[0].date, Ole(2009, 2, 23));
    EXPECT_EQ(m.cells[6].date, Ole(2009, 3, 1));
    EXPECT_EQ(m.weekdays[0].text, u"M");
    cal.SetFirstDayOfWeek(9);
    // A value that is too large is limited to 6 and not wrapped round, which would give 9 - 7 = 2.
    EXPECT_EQ(m.firstDayOfWeek, 6);
}

TEST_F(CalendarTest, DaysArePaintedInTheirKindsColoursAndOtherMonthsPaler) {
    cal.SetListener(&listener);
    cal.SetDate(Ole(2009, 3, 10));
    listener.kinds[static_cast<int64_t>(Ole(2009, 3, 7))] = 2;
    listener.kinds[static_cast<int64_t>(Ole(2009, 2, 28))] = 3;
    // The kinds were changed after SetDate, so Refresh is needed for the model to take them up.
    cal.Refresh();
    hmp::test::CKVRecordingGraphics g;
    cal.Draw(&g, CZRRect(0, 0, 210, 166));
    auto textColour = [&g](const std::u16string& text) -> uint32_t {
        // The first text drawn with these characters (days run row by row).
        const hmp::test::RecordedCall* found = nullptr;
        // Taking the first match matters for numbers shown twice: "28" is 28 February in cell 6
        // and again 28 March in cell 34, and "2" is 2 March before it is 2 April.
        for (const auto* call : g.Calls("DrawTextBox")) {
            if (call->text == text) {
                found = call;
                break;
            }
        }
        // The mask drops alpha. A text that was never drawn gives 0xDEAD, which matches none of
        // the expected colours.
        return found != nullptr ? KVColorToArgb(found->brush->color1) & 0xFFFFFF : 0xDEAD;
    };
    EXPECT_EQ(textColour(u"22"), 0x969696u);  // other month, kind 1: grey
    EXPECT_EQ(textColour(u"28"), 0x969696u);  // other month, kind 3: grey (150)
    EXPECT_EQ(textColour(u"2"), 0x000000u);   // shown month: black
    EXPECT_EQ(textColour(u"3-2009"), 0x000000u);
    // The selected 10 March in the window's selection colours.
    EXPECT_EQ(textColour(u"10"), 0xFFFFFFu);
    std::vector<uint32_t> fills;
    for (const auto* call : g.Calls("FillAndStrokePath")) {
        // Calls without a brush fill nothing and would shift the positions counted below.
        if (call->brush) {
            fills.push_back(KVColorToArgb(call->brush->color1) & 0xFFFFFF);
        }
    }
    // Buttons' arrows (6), then 42 cells: (0,0) other month kind 1 white, (6,0) kind 3 grey 200,
    // (6,1) 7 March kind 2 grey 155, (2,2) 10 March selected: the window's highlight 0xD77800.
    ASSERT_EQ(fills.size(), 6u + 42u);
    // After the 6 arrows a cell's fill is at row * 7 + column: 7 March at (6, 1) is 13 and 10
    // March at (2, 2) is 16.
    EXPECT_EQ(fills[6 + 0], 0xFFFFFFu);
    EXPECT_EQ(fills[6 + 6], 0xC8C8C8u);
    EXPECT_EQ(fills[6 + 13], 0x9B9B9Bu);
    // The window colour 0xD77800 holds red in its low byte, so as ARGB it reads 0x0078D7.
    EXPECT_EQ(fills[6 + 16], 0x0078D7u);
}

TEST_F(CalendarTest, PreviousMonthInJanuaryAsksMonthThenYearAndShowsDecember) {
    cal.SetListener(&listener);
    cal.SetDate(Ole(2009, 1, 15));
    // Drops what SetDate logged, so that the comparison below sees only the calls made by the
    // click.
    listener.log.clear();
    const CZRRect b = cal.PartRect(CZRCalendarCtrl::kPartPrevMonth);
    // The press only arms the button, with state 5 and hot part 7. The month changes on release,
    // after which the state is 0 and the button, still under the mouse, has hot part 3.
    cal.OnLButtonDown(b.left + 7, b.top + 7, 0);
    EXPECT_EQ(cal.GetState(), 5);
    EXPECT_EQ(cal.GetHotPart(), 7);
    cal.OnLButtonUp(b.left + 7, b.top + 7, 0);
    EXPECT_EQ(cal.GetMonth(), 12);
    EXPECT_EQ(cal.GetYear(), 2008);
    // Both questions come before either notification, so a refusal of the year can still stop the
    // month from changing.
    EXPECT_EQ(listener.log, (std::vector<std::string>{"month 1->12", "year 2009->2008",
                                                      "month changed", "year changed"}));
    EXPECT_EQ(cal.GetState(), 0);
    EXPECT_EQ(cal.GetHotPart(), 3);

    // The step from December to January carries the year forward as well.
    cal.NextMonth();
    EXPECT_EQ(cal.GetMonth(), 1);
    EXPECT_EQ(cal.GetYear(), 2009);
    cal.NextYear();
    EXPECT_EQ(cal.GetYear(), 2010);
}

// A refused year leaves the month as it was too, rather than December of the same year.
TEST_F(CalendarTest, RefusedMonthOrYearChangesNothing) {
    cal.SetListener(&listener);
    cal.SetDate(Ole(2009, 1, 15));
    listener.allowYear = false;
    // Going back from January needs a new year too, and the listener refuses that.
    cal.PrevMonth();
    EXPECT_EQ(cal.GetMonth(), 1);
    EXPECT_EQ(cal.GetYear(), 2009);
    cal.PrevYear();
    EXPECT_EQ(cal.GetYear(), 2009);
    listener.allowYear = true;
    listener.allowMonth = false;
    cal.NextMonth();
    EXPECT_EQ(cal.GetMonth(), 1);
    // Checks the cells as well as the month number. Cell 7 is 4 January; had the model moved on to
    // February 2009, which starts on a Sunday, it would be 1 February.
    EXPECT_EQ(cal.Model().cells[7].month, 1);
}

TEST_F(CalendarTest, PressingAButtonLeavingAndReleasingDoesNothing) {
    cal.SetDate(Ole(2009, 3, 10));
    const CZRRect b = cal.PartRect(CZRCalendarCtrl::kPartNextYear);
    cal.OnLButtonDown(b.left + 5, b.top + 5, 0);
    EXPECT_EQ(cal.GetState(), 4);
    // Moving off the pressed button removes its highlight, and the release outside then cancels
    // the press.
    cal.OnMouseMove(100, 100, 0);
    EXPECT_EQ(cal.GetHotPart(), 0);
    cal.OnLButtonUp(100, 100, 0);
    EXPECT_EQ(cal.GetState(), 0);
    EXPECT_EQ(cal.GetYear(), 2009);
    EXPECT_EQ(cal.GetHotPart(), 0);
    // Hovering lights a button.
    cal.OnMouseMove(b.left + 5, b.top + 5, 0);
    EXPECT_EQ(cal.GetHotPart(), 2);
}

TEST_F(CalendarTest, ShiftClickWithoutAnchorSelectsOneDayAndDragSelectsARange) {
    cal.SetListener(&listener);
    cal.SetDate(Ole(2009, 3, 10));
    // With an approving listener SetDate selects its day, so the selection is emptied first. That
    // also leaves no anchor for the Shift click.
    cal.ClearSelection();
    Click(CellCentre(3, 2), kZRShift);
    // Cell (3, 2) is index 2 * 7 + 3 = 17, ten days after 1 March in cell 7.
    EXPECT_EQ(Dates(), std::vector<double>{Ole(2009, 3, 11)});
    // A Shift click does not set an anchor itself; it stays at -1 until a plain press.
    EXPECT_EQ(cal.GetAnchor().x, -1);

    // A press on (1, 1), a drag to (3, 2): cells 8 to 17.
    const CZRPoint from = CellCentre(1, 1);
    const CZRPoint to = CellCentre(3, 2);
    cal.OnLButtonDown(from.x, from.y, 0);
    EXPECT_EQ(cal.GetState(), 1);
    cal.OnMouseMove(to.x, to.y, 0);
    cal.OnLButtonUp(to.x, to.y, 0);
    EXPECT_EQ(cal.GetState(), 0);
    const std::vector<double> dates = Dates();
    ASSERT_EQ(dates.size(), 10u);
    // The range follows the days in reading order and is not a rectangle of cells: cells 8 to 17
    // are the ten days from 2 to 11 March.
    EXPECT_EQ(dates.front(), Ole(2009, 3, 2));
    EXPECT_EQ(dates.back(), Ole(2009, 3, 11));

    // Shift extends from the anchor; Ctrl toggles one day.
    Click(CellCentre(0, 1), kZRShift);
    // The anchor is still cell 8 from the press before the drag, so Shift on cell 7 replaces the
    // ten days with cells 7 and 8.
    EXPECT_EQ(Dates().size(), 2u);
    // Cell 40 is 3 April, so days of a neighbouring month can be selected too. The first Ctrl
    // click adds it and the second takes it away again.
    Click(CellCentre(5, 5), kZRCtrl);
    EXPECT_EQ(Dates().size(), 3u);
    Click(CellCentre(5, 5), kZRCtrl);
    EXPECT_EQ(Dates().size(), 2u);
}

TEST_F(CalendarTest, RefusingListenerRestoresTheSelectionExactlyWithMondayFirst) {
    cal.SetListener(&listener);
    cal.SetFirstDayOfWeek(1);
    cal.SetDate(Ole(2009, 3, 10));
    cal.ClearSelection();
    Click(WeekdayCentre(2));           // Wednesday
    Click(WeekdayCentre(4), kZRCtrl);  // and Friday
    Click(CellCentre(0, 3), kZRCtrl);
    const std::vector<int32_t> weekdays = Weekdays();
    const std::vector<double> dates = Dates();
    // Weekdays are numbered from Sunday as 0 whatever column comes first: with Monday first,
    // columns 2 and 4 are 3 and 5.
    EXPECT_EQ(weekdays, (std::vector<int32_t>{3, 5}));
    ASSERT_EQ(dates.size(), 1u);

    listener.allowSelection = false;
    listener.log.clear();
    Click(CellCentre(4, 4));  // would clear the columns and select one day
    Click(WeekdayCentre(6));  // would select Sunday alone
    const CZRPoint from = CellCentre(1, 1);
    cal.OnLButtonDown(from.x, from.y, 0);
    EXPECT_EQ(cal.GetState(), 0);  // a refusal ends the drag
    EXPECT_EQ(Weekdays(), weekdays);
    EXPECT_EQ(Dates(), dates);
    // One question for each of the three presses: the releases that follow a refusal ask nothing
    // more.
    EXPECT_EQ(listener.log, (std::vector<std::string>{"can select", "can select", "can select"}));
    // ClearSelection needs the listener's approval as well, so here it changes nothing.
    cal.ClearSelection();
    EXPECT_EQ(Weekdays(), weekdays);
}

TEST_F(CalendarTest, WithoutAListenerNoClickChangesTheSelection) {
    cal.SetDate(Ole(2009, 3, 10));
    Click(CellCentre(2, 2));
    Click(WeekdayCentre(3));
    Click(CellCentre(4, 4), kZRCtrl);
    // Having no listener works like a refusal. The empty list also shows that SetDate did not
    // select 10 March.
    EXPECT_TRUE(Dates().empty());
    EXPECT_TRUE(Weekdays().empty());
}

TEST_F(CalendarTest, CurrentItemIsTheLastHitDayOrColumn) {
    // Both start at 9 so that the check for -1 shows that the call resets the weekday even when it
    // returns false.
    int32_t weekday = 9;
    double date = 9;
    EXPECT_FALSE(cal.GetCurrentItem(weekday, date));
    EXPECT_EQ(weekday, -1);
    cal.SetFirstDayOfWeek(1);
    cal.SetDate(Ole(2009, 3, 10));
    // No listener is set in this test: the current item follows the hit even though the selection
    // does not change.
    Click(WeekdayCentre(0));
    EXPECT_TRUE(cal.GetCurrentItem(weekday, date));
    EXPECT_EQ(weekday, 1);
    Click(CellCentre(2, 3));
    EXPECT_TRUE(cal.GetCurrentItem(weekday, date));
    // With Monday first, cell 0 is 23 February, so cell (2, 3), index 23, is 18 March. A day hit
    // also sets the weekday back to -1.
    EXPECT_EQ(date, Ole(2009, 3, 18));
    EXPECT_EQ(weekday, -1);
    // A click beside the calendar hits nothing and clears the current item.
    Click({300, 150});
    EXPECT_FALSE(cal.GetCurrentItem(weekday, date));
}

TEST_F(CalendarTest, WeekdayRangeFromAnAnchorByShiftAndByDragging) {
    cal.SetListener(&listener);
    cal.SetDate(Ole(2009, 3, 10));
    Click(WeekdayCentre(1));
    Click(WeekdayCentre(3), kZRShift);
    EXPECT_EQ(Weekdays(), (std::vector<int32_t>{1, 2, 3}));
    // Choosing weekdays drops the day that SetDate had selected.
    EXPECT_TRUE(Dates().empty());
    const CZRPoint from = WeekdayCentre(5);
    const CZRPoint to = WeekdayCentre(6);
    cal.OnLButtonDown(from.x, from.y, 0);
    cal.OnMouseMove(to.x, to.y, 0);
    cal.OnLButtonUp(to.x, to.y, 0);
    // A plain press starts a new range, so columns 1 to 3 are gone and not added to.
    EXPECT_EQ(Weekdays(), (std::vector<int32_t>{5, 6}));
}

TEST_F(CalendarTest, MouseReachesTheControlThroughTheWindowBridge) {
    cal.SetListener(&listener);
    cal.SetDate(Ole(2009, 3, 10));
    const CZRPoint p = CellCentre(4, 2);
    // Sends the events the way the window would, which works only because SetUp added cal to the
    // bridge. Cell (4, 2) is index 18, that is 12 March.
    bridge->WindowMouseButton(CZRNotificationMouse::kLButtonDown, p.x, p.y, 0);
    bridge->WindowMouseButton(CZRNotificationMouse::kLButtonUp, p.x, p.y, 0);
    EXPECT_EQ(Dates(), std::vector<double>{Ole(2009, 3, 12)});
}

}  // namespace
