// The preferences controller against recorded preferences (which setters ran, in order), and
// the calendar page's reader of its five time rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialogs/settings_dlg_controller.h"
#include "model/scheduling/default_calendar.h"
#include "reports/format_manager.h"
#include "settings_fixture.h"

namespace {

using namespace hmp::dialogs;
using settings_test::RecordedPreferences;

// Every test starts from a controller that has just loaded the recorded preferences. The
// preferences are declared before the controller and so outlive it, since the controller is handed
// their address.
class SettingsController : public ::testing::Test {
protected:
    void SetUp() override {
        controller.InitData();
        // The currency format is set before loading, so that these values are the ones later
        // changes are compared with.
        preferences.formats.SetCurrencySymbol(u"$");
        preferences.formats.SetCurrencyDigits(2);
        preferences.formats.SetCurrencyPosition(0);
        controller.LoadPreferences(&preferences);
    }
    CQPSettingsDlgData& Data() { return *controller.GetSettingsData(); }

    RecordedPreferences preferences;
    CQPSettingsDlgController controller;
};

TEST_F(SettingsController, LoadsEveryPreferenceUnchanged) {
    const CQPSettingsDlgData& d = Data();
    EXPECT_TRUE(d.showStartupDialog);
    EXPECT_EQ(d.currencySymbol.GetValue(), u"$");
    EXPECT_EQ(d.currencyDigits.GetValue(), 2);
    EXPECT_EQ(d.autosaveTime.GetValue(), 15);
    EXPECT_EQ(d.autosaveNaming.GetValue(), 1);
    EXPECT_EQ(d.reportFolder.GetValue(), u"/home/user/Reports/");
    // The data points at the preferences' own calendar and not at a copy.
    EXPECT_EQ(d.calendar, &preferences.calendar);
    for (int32_t i = 0; i < CQPSettingsDlgData::kFieldCount; ++i) {
        EXPECT_EQ(d.GetFieldState(i), kStateUnchanged) << i;
    }
    EXPECT_TRUE(controller.IsActive());
    // Loading only reads; a setter called here would show up in the log.
    EXPECT_TRUE(preferences.log.empty());
}

// The startup flag is a plain bool without a change state and is written on every Apply. The other
// fields are written only when they differ from the loaded value.
TEST_F(SettingsController, OnlyTheFolderChangedWritesOnlyTheFolderAndTheStartupFlag) {
    Data().reportFolder = std::u16string(u"/tmp/");
    Data().hoursPerDay = 8;  // the loaded value: not a change
    controller.Apply();
    EXPECT_EQ(preferences.log, (std::vector<std::string>{"ShowStartupDialog", "ReportPath"}));
    EXPECT_EQ(preferences.folder, u"/tmp/");
}

// Thirteen fields change but only ten names are logged: the symbol, position and digits go to the
// format manager, which records nothing, so they are checked through its getters. The log follows
// the order of the fields, which is also the order of the assignments here.
TEST_F(SettingsController, EveryChangedFieldIsWrittenInFieldOrder) {
    CQPSettingsDlgData& d = Data();
    d.showStartupDialog = false;
    d.currencySymbol = std::u16string(u"EUR");
    d.costFormat = 3;
    d.currencyDigits = 1;
    d.startView = 1;
    d.hoursPerDay = 7;
    d.hoursPerWeek = 35;
    d.daysPerMonth = 21;
    d.weekStart = 1;
    d.autosaveTime = 0;
    d.autosaveScope = 1;
    d.autosaveNaming = 0;
    d.reportFolder = std::u16string(u"/r/");
    controller.Apply();
    EXPECT_EQ(preferences.log, (std::vector<std::string>{
                                   "ShowStartupDialog", "StartView", "HoursPerDay", "HoursPerWeek",
                                   "DaysPerMonth", "WeekStartOn", "AutosaveTime",
                                   "AutosaveAllProjects", "AutosaveRename", "ReportPath"}));
    EXPECT_FALSE(preferences.show);
    EXPECT_EQ(preferences.formats.GetCurrencySymbol(), u"EUR");
    EXPECT_EQ(preferences.formats.GetCurrencyPosition(), 3);
    EXPECT_EQ(preferences.formats.GetCurrencyDigits(), 1);
    EXPECT_EQ(preferences.autosave, 0);
    EXPECT_EQ(preferences.weekStart, 1);
    EXPECT_EQ(preferences.rename, 0);
}

// A change is judged by value, not by whether the field was assigned: 0 to 3 and back to 0 leaves
// nothing to write.
TEST_F(SettingsController, AFieldSetBackToItsLoadedValueIsNotWritten) {
    Data().weekStart = 3;
    Data().weekStart = 0;
    controller.Apply();
    EXPECT_EQ(preferences.log, (std::vector<std::string>{"ShowStartupDialog"}));
}

// Apply does not take the written values as a new baseline. The field holds 6 against the loaded 8
// both times, so the setter runs twice.
TEST_F(SettingsController, ApplyTwiceComparesWithTheRunsStart) {
    Data().hoursPerDay = 6;
    controller.Apply();
    controller.Apply();
    EXPECT_EQ(preferences.hoursPerDay, 6);
    EXPECT_EQ(std::count(preferences.log.begin(), preferences.log.end(), "HoursPerDay"), 2);
}

// Loading null detaches the earlier preferences, after which fields can still be edited and Apply
// does nothing.
TEST_F(SettingsController, NothingWithoutPreferences) {
    controller.LoadPreferences(nullptr);
    Data().hoursPerDay = 3;
    controller.Apply();
    EXPECT_TRUE(preferences.log.empty());
}

TEST_F(SettingsController, DoModalAtPageRemembersThePage) {
    // The page is stored even when no dialog can run.
    EXPECT_EQ(controller.DoModalAtPage(2), 0);  // no sheet attached
    EXPECT_EQ(controller.GetStartPage(), 2);
}

// Times of day are fractions of a day: 13:00 is 780 / 1440.0, about 0.5417. The floating divisor
// matters, as an integer one would give 0.
constexpr double H(int hours, int minutes = 0) {
    return (hours * 60 + minutes) / 1440.0;
}

// Rows are read from the top until one lacks a start or an end; later rows are not even parsed, so
// the "x" after a gap is no error. Each shift must end after it starts, and it may not touch,
// overlap or enclose an earlier one, though it may lie wholly before it. Rows left out of a case
// are empty texts.
TEST(SettingsTimeRows, ReadAsTheCalendarPageReadsThem) {
    struct Case {
        const char* name;
        TimeRowTexts rows;
        int32_t error;
        std::vector<SQPWorkingInterval> intervals;
        std::u16string message;
    } cases[] = {
        {"two shifts",
         {{{u"8:00", u"12:00"}, {u"13:00", u"17:00"}}},
         kTimeRowsOk,
         {{H(8), H(12)}, {H(13), H(17)}},
         u""},
        {"a gap ends the reading",
         {{{u"8:00", u"12:00"}, {u"", u""}, {u"13:00", u"17:00"}}},
         kTimeRowsOk,
         {{H(8), H(12)}},
         u""},
        {"a half-filled row ends it too",
         {{{u"8:00", u"12:00"}, {u"13:00", u""}, {u"14:00", u"15:00"}}},
         kTimeRowsOk,
         {{H(8), H(12)}},
         u""},
        {"all empty", {}, kTimeRowsOk, {}, u""},
        {"five rows",
         {{{u"1:00", u"2:00"},
           {u"3:00", u"4:00"},
           {u"5:00", u"6:00"},
           {u"7:00", u"8:00"},
           {u"9:00", u"10:00"}}},
         kTimeRowsOk,
         {{H(1), H(2)}, {H(3), H(4)}, {H(5), H(6)}, {H(7), H(8)}, {H(9), H(10)}},
         u""},
        {"out of order is kept for the calendar to sort",
         {{{u"13:00", u"17:00"}, {u"8:00", u"12:00"}}},
         kTimeRowsOk,
         {{H(13), H(17)}, {H(8), H(12)}},
         u""},
        {"empty shift",
         {{{u"12:00", u"12:00"}}},
         kTimeRowsBadPeriod,
         {},
         u"The end of a shift must be later than the start"},
        {"overlap",
         {{{u"8:00", u"12:00"}, {u"11:00", u"14:00"}}},
         kTimeRowsBadStart,
         {},
         u"The start of a shift must be later than the end of a previous shift"},
        {"touching counts as inside",
         {{{u"8:00", u"12:00"}, {u"12:00", u"14:00"}}},
         kTimeRowsBadStart,
         {},
         u"The start of a shift must be later than the end of a previous shift"},
        {"enclosing an earlier shift",
         {{{u"9:00", u"10:00"}, {u"8:00", u"17:00"}}},
         kTimeRowsBadStart,
         {},
         u"The start of a shift must be later than the end of a previous shift"},
        {"bad start",
         {{{u"8-30", u"12:00"}}},
         kTimeRowsBadFormat,
         {},
         u"Incorrect time format: 8-30"},
        {"bad end",
         {{{u"8:30", u"25:00"}}},
         kTimeRowsBadFormat,
         {},
         u"Incorrect time format: 25:00"},
        {"text after a gap is not read",
         {{{u"8:00", u"9:00"}, {u"", u""}, {u"x", u""}}},
         kTimeRowsOk,
         {{H(8), H(9)}},
         u""},
    };
    for (const Case& c : cases) {
        const SQPTimeRowsRead read = ReadTimeRows(c.rows);
        EXPECT_EQ(read.error, c.error) << c.name;
        // Intervals are compared only for a successful read; the empty lists in the error cases
        // are placeholders and claim nothing about what was read.
        if (c.error == kTimeRowsOk) {
            EXPECT_EQ(read.intervals, c.intervals) << c.name;
        }
        // The message is checked in every case: it is empty on success, and a format error quotes
        // the text at fault, the start "8-30" or the end "25:00".
        EXPECT_EQ(TimeRowsMessage(read), c.message) << c.name;
    }
}

// The afternoon shift is passed first and must come back second, because the reader keeps the
// typed order and leaves the sorting to this step. The flags map by index to the calendar's days,
// here the first and the last.
TEST(SettingsTimeRows, StoreWorkingWeekSortsAndSetsTheDays) {
    CQPDefaultCalendar calendar;
    StoreWorkingWeek(calendar, {{H(13), H(17)}, {H(8), H(12)}},
                     {true, false, false, false, false, false, true});
    // Stop here if the count is wrong, since the next lines index both intervals.
    ASSERT_EQ(calendar.GetWorkingIntervalCount(), 2);
    EXPECT_EQ(calendar.GetWorkingInterval(0), (SQPWorkingInterval{H(8), H(12)}));
    EXPECT_EQ(calendar.GetWorkingInterval(1), (SQPWorkingInterval{H(13), H(17)}));
    EXPECT_TRUE(calendar.IsWorkingDay(0));
    EXPECT_FALSE(calendar.IsWorkingDay(1));
    EXPECT_TRUE(calendar.IsWorkingDay(6));
    // Storing replaces the earlier intervals, so an empty list clears them.
    StoreWorkingWeek(calendar, {}, {});
    EXPECT_EQ(calendar.GetWorkingIntervalCount(), 0);
}

}  // namespace
