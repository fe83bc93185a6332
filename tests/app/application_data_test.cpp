// The application data: the preferences read at start-up (a table of stored values: valid,
// missing, of the wrong type, out of range), the working week and hours, the stored filters,
// what goes back at exit, and the week-start and auto-save notices.

#include "app/application_data.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/document.h"
#include "framework/kernel/application.h"
#include "framework/persistence/preferences_arch.h"
#include "framework/services/filter_item.h"
#include "framework/services/filter_store.h"
#include "model/class_ids.h"
#include "model/outline/project_interface.h"
#include "model/outline/project_manager.h"
#include "model/tasks/task_interface.h"
#include "platform/registry.h"
#include "platform/utf.h"
#include "tests/support/settings_fixture.h"
#include "views/task_data.h"

namespace {

using hmp::platform::Registry;

// The tests use this full path for direct registry access, while Store opens the same key by its
// short name. If the two stopped matching, deleting the key between cases would no longer clear
// what Store had written.
constexpr char16_t kPreferencesPath[] = u"Software\\Kestrovane\\Halvermoore Project 3\\Preferences";

// Keeps the tests apart from each other and from the user's own folders. The default calendar is
// one object shared by the whole process, so its data is saved, reset to a fresh
// CQPDefaultCalendarProp for the test and put back afterwards; otherwise the hours loaded by one
// test would become the defaults of the next.
class ApplicationDataTest : public hmp::test::SettingsTest {
protected:
    void SetUp() override {
        // The base set-up has to run first because documents_ is built from dir_. TearDown goes
        // the other way and calls the base last.
        SettingsTest::SetUp();
        documents_ = dir_ / "Documents";
        setenv("XDG_DOCUMENTS_DIR", documents_.c_str(), 1);
        // Saved before the reset on the next line, or TearDown would put back the reset values
        // instead of the ones found here.
        saved_week_ = GetApplicationDefaultCalendar().GetData();
        GetApplicationDefaultCalendar().GetData() = CQPDefaultCalendarProp{};
    }
    void TearDown() override {
        GetApplicationDefaultCalendar().GetData() = saved_week_;
        unsetenv("XDG_DOCUMENTS_DIR");
        SettingsTest::TearDown();
    }

    // Writes values under "Preferences" (or another key) through the settings archive.
    void Store(const std::function<void(CZRPreferencesArch&)>& write,
               const char16_t* key = u"Preferences") {
        // The archive lives only for this call, so it is gone before a test creates the
        // application data that reads the values. Tests that read back open their own archive with
        // false.
        CZRPreferencesArch arch(true);
        // A failed ASSERT leaves only this helper, not the test that called it; the test goes on
        // with nothing written and its later expectations fail as well.
        ASSERT_TRUE(arch.OpenKey(key));
        write(arch);
    }
    std::u16string Documents() const { return hmp::platform::FromUtf8(documents_.string()); }

    std::filesystem::path documents_;

private:
    CQPDefaultCalendarProp saved_week_;
};

// --- Preferences ----------------------------------------------------------------------------

enum class Stored { kInt, kText, kMissing };

// One stored value and what the application data should make of it. For kText the number is
// written as its decimal digits in a string, and for kMissing nothing is written and the value is
// ignored. The reader function lets one table check different getters.
struct PreferenceCase {
    const char* label;
    const char16_t* name;
    Stored kind;
    int32_t value;
    std::function<int32_t(CQPApplicationData&)> read;
    int32_t expected;
};

int32_t HoursPerDay(CQPApplicationData& d) {
    return d.GetHoursPerDay();
}
int32_t HoursPerWeek(CQPApplicationData& d) {
    return d.GetHoursPerWeek();
}
int32_t DaysPerMonth(CQPApplicationData& d) {
    return d.GetDaysPerMonth();
}
int32_t CostFormat(CQPApplicationData& d) {
    return d.GetFormatManager().GetCurrencyPosition();
}
int32_t Digits(CQPApplicationData& d) {
    return d.GetFormatManager().GetCurrencyDigits();
}
int32_t StartView(CQPApplicationData& d) {
    return d.GetStartView();
}
int32_t Autosave(CQPApplicationData& d) {
    return d.GetAutosaveTime();
}
int32_t AllProjects(CQPApplicationData& d) {
    return d.GetAutosaveAllProjects();
}
int32_t Rename(CQPApplicationData& d) {
    return d.GetAutosaveRename();
}
int32_t WeekStart(CQPApplicationData& d) {
    return d.GetWeekStartOn();
}
// The flag becomes 1 or 0 so that it fits the same integer column as the other preferences.
int32_t Startup(CQPApplicationData& d) {
    return d.GetShowStartupDialog() ? 1 : 0;
}

TEST_F(ApplicationDataTest, PreferenceValuesAreTakenOnlyWithinTheirRanges) {
    // Most ranges are tested at the last accepted value and one step beyond, as with 24 and 25
    // hours per day, where 25 gives the default of 8. Flags are not refused but reduced: a start
    // view of 7 or -2 and a rename value of -1 become 1. The start-up dialog differs, since only a
    // positive value turns it on: -3 gives 0 and 2 gives 1.
    const PreferenceCase cases[] = {
        {"cost format valid", u"CostFormat", Stored::kInt, 1, CostFormat, 1},
        {"cost format 4", u"CostFormat", Stored::kInt, 4, CostFormat, 3},
        {"cost format -1", u"CostFormat", Stored::kInt, -1, CostFormat, 3},
        {"cost format as text", u"CostFormat", Stored::kText, 1, CostFormat, 3},
        {"cost format missing", u"CostFormat", Stored::kMissing, 0, CostFormat, 3},
        {"digits 0", u"CurrencyDigits", Stored::kInt, 0, Digits, 0},
        {"digits 8", u"CurrencyDigits", Stored::kInt, 8, Digits, 8},
        {"digits 9", u"CurrencyDigits", Stored::kInt, 9, Digits, 2},
        {"hours per day 24", u"HoursPerDay", Stored::kInt, 24, HoursPerDay, 24},
        {"hours per day 25", u"HoursPerDay", Stored::kInt, 25, HoursPerDay, 8},
        {"hours per day 0", u"HoursPerDay", Stored::kInt, 0, HoursPerDay, 8},
        {"hours per day 1", u"HoursPerDay", Stored::kInt, 1, HoursPerDay, 1},
        {"hours per day as text", u"HoursPerDay", Stored::kText, 6, HoursPerDay, 8},
        {"hours per week 168", u"HoursPerWeek", Stored::kInt, 168, HoursPerWeek, 168},
        {"hours per week 169", u"HoursPerWeek", Stored::kInt, 169, HoursPerWeek, 40},
        {"hours per week 0", u"HoursPerWeek", Stored::kInt, 0, HoursPerWeek, 40},
        {"days per month 31", u"DaysPerMonth", Stored::kInt, 31, DaysPerMonth, 31},
        {"days per month 32", u"DaysPerMonth", Stored::kInt, 32, DaysPerMonth, 20},
        {"days per month 0", u"DaysPerMonth", Stored::kInt, 0, DaysPerMonth, 20},
        {"autosave 120", u"AutosaveTime", Stored::kInt, 120, Autosave, 120},
        {"autosave 121", u"AutosaveTime", Stored::kInt, 121, Autosave, 0},
        {"autosave -5", u"AutosaveTime", Stored::kInt, -5, Autosave, 0},
        {"start view 7", u"StartView", Stored::kInt, 7, StartView, 1},
        {"start view -2", u"StartView", Stored::kInt, -2, StartView, 1},
        {"start view 0", u"StartView", Stored::kInt, 0, StartView, 0},
        {"rename -1", u"AutosaveRename", Stored::kInt, -1, Rename, 1},
        {"rename 0", u"AutosaveRename", Stored::kInt, 0, Rename, 0},
        {"all projects 9", u"AutosaveAllProjects", Stored::kInt, 9, AllProjects, 1},
        {"week start 6", u"WeekStartOn", Stored::kInt, 6, WeekStart, 6},
        {"week start 7", u"WeekStartOn", Stored::kInt, 7, WeekStart, 0},
        {"week start -1", u"WeekStartOn", Stored::kInt, -1, WeekStart, 0},
        {"startup 0", u"ShowStartupDialog", Stored::kInt, 0, Startup, 0},
        {"startup -3", u"ShowStartupDialog", Stored::kInt, -3, Startup, 0},
        {"startup 2", u"ShowStartupDialog", Stored::kInt, 2, Startup, 1},
        {"startup missing", u"ShowStartupDialog", Stored::kMissing, 0, Startup, 1},
    };
    for (const PreferenceCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Each CQPApplicationData writes its preferences back when it is destroyed, so the
        // previous case leaves a nearly full key behind. Without the deletion the "missing" cases
        // would find values that an earlier case had stored.
        Registry::CurrentUser().DeleteKey(hmp::platform::kRegCurrentUser, kPreferencesPath);
        Store([&c](CZRPreferencesArch& arch) {
            if (c.kind == Stored::kInt) {
                arch.WriteIntValue(c.name, c.value);
            } else if (c.kind == Stored::kText) {
                arch.WriteStringValue(c.name, hmp::platform::FromUtf8(std::to_string(c.value)));
            }
        });
        // Created after Store because the preferences are read during construction; values written
        // later would not show up in this object.
        CQPApplicationData data;
        EXPECT_EQ(c.read(data), c.expected);
    }
}

TEST_F(ApplicationDataTest, TextsAndTheReportFolder) {
    struct Case {
        const char* label;
        std::function<void(CZRPreferencesArch&)> write;
        std::u16string symbol;
        bool documents;  // ReportPath is the documents folder
    };
    // An empty path counts as no path and gives the documents folder, just like a value of the
    // wrong type or none at all. The second case stores no symbol, so it also shows that each text
    // falls back on its own.
    const Case cases[] = {
        {"both stored",
         [](CZRPreferencesArch& a) {
             a.WriteStringValue(u"CurrencySymbol", u"\u20ac");
             a.WriteStringValue(u"ReportPath", u"/srv/reports");
         },
         u"\u20ac", false},
        {"empty path", [](CZRPreferencesArch& a) { a.WriteStringValue(u"ReportPath", u""); }, u"$",
         true},
        {"wrong types",
         [](CZRPreferencesArch& a) {
             a.WriteIntValue(u"CurrencySymbol", 4);
             a.WriteIntValue(u"ReportPath", 4);
         },
         u"$", true},
        {"nothing stored", [](CZRPreferencesArch&) {}, u"$", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Registry::CurrentUser().DeleteKey(hmp::platform::kRegCurrentUser, kPreferencesPath);
        Store(c.write);
        CQPApplicationData data;
        EXPECT_EQ(data.GetFormatManager().GetCurrencySymbol(), c.symbol);
        EXPECT_EQ(data.GetReportPath(), c.documents ? Documents() : u"/srv/reports");
    }
}

TEST_F(ApplicationDataTest, WithoutPreferencesEverythingKeepsItsDefault) {
    // No Store call comes first, so what is checked below are the built-in values. They are also
    // what the range tests fall back to, for example 8 hours per day and currency position 3.
    CQPApplicationData data;
    EXPECT_EQ(data.GetStartView(), 0);
    EXPECT_EQ(data.GetHoursPerDay(), 8);
    EXPECT_EQ(data.GetHoursPerWeek(), 40);
    EXPECT_EQ(data.GetDaysPerMonth(), 20);
    EXPECT_EQ(data.GetWeekStartOn(), 0);
    EXPECT_EQ(data.GetAutosaveTime(), 0);
    EXPECT_TRUE(data.GetShowStartupDialog());
    EXPECT_EQ(data.GetReportPath(), Documents());
    // SetUp only builds the path and sets the variable, so this also checks that the folder exists
    // once the report path has been worked out.
    EXPECT_TRUE(std::filesystem::is_directory(documents_));
    EXPECT_EQ(data.GetFormatManager().GetCurrencyPosition(), 3);
    EXPECT_EQ(data.GetFilterManager().GetFirstFilter(), nullptr);
    // Compares addresses: the application data hands out the shared calendar, not a copy. This is
    // why the loops below must reset the calendar before each case.
    EXPECT_EQ(&data.GetDefaultCalendar(), &GetApplicationDefaultCalendar());
    EXPECT_EQ(data.GetDefaultCalendar().GetWorkingIntervalCount(), 2);
    EXPECT_EQ(data.GetFontSource().GetFaceName(), u"Arial");
    EXPECT_EQ(data.GetFontSource().GetSize(false), 8.0);
    EXPECT_EQ(data.GetFontSource().GetSize(true), 8.0);

    // The printer page until a print set-up: A4 at 300 dots per inch.
    const CZRPrinterInfo* printer = GetZRApplication()->GetPrinterInfo();
    EXPECT_EQ(printer->printer_dpi_x, 300.0);
    EXPECT_EQ(printer->printer_dpi_y, 300.0);
    // The size in inches is the pixel count divided by the resolution: 2480 / 300 = 8.266667 and
    // 3508 / 300 = 11.693333. Neither quotient is exact, hence the tolerance.
    EXPECT_NEAR(printer->printable_width_inches, 8.266667, 1e-6);
    EXPECT_NEAR(printer->printable_height_inches, 11.693333, 1e-6);
    EXPECT_EQ(printer->printable_width_pixels, 2480.0);
    EXPECT_EQ(printer->printable_height_pixels, 3508.0);
}

// --- The working week -----------------------------------------------------------------------

std::vector<uint8_t> Intervals(const std::vector<std::pair<double, double>>& intervals) {
    // Each interval takes 16 bytes, the start and then the end as raw 8-byte doubles, so five
    // intervals give 80 bytes. This is the layout of the stored WorkingTime value.
    std::vector<uint8_t> bytes;
    for (const auto& interval : intervals) {
        for (double x : {interval.first, interval.second}) {
            uint8_t raw[8];
            std::memcpy(raw, &x, 8);  // the build machines are little-endian
            bytes.insert(bytes.end(), raw, raw + 8);
        }
    }
    return bytes;
}

std::vector<std::pair<double, double>> IntervalsOf(CQPDefaultCalendar& calendar) {
    // Copying the intervals into pairs lets the tests compare a whole week with a single equality
    // check.
    std::vector<std::pair<double, double>> out;
    for (int32_t i = 0; i < calendar.GetWorkingIntervalCount(); ++i) {
        out.emplace_back(calendar.GetWorkingInterval(i).start, calendar.GetWorkingInterval(i).end);
    }
    return out;
}

TEST_F(ApplicationDataTest, WorkingTimeIsTakenWholeOrNotAtAll) {
    using Week = std::vector<std::pair<double, double>>;
    // Read after SetUp has reset the calendar, so these are the built-in hours and not those of an
    // earlier test.
    const Week defaults = IntervalsOf(GetApplicationDefaultCalendar());
    const Week five{{0.0, 0.1}, {0.2, 0.3}, {0.4, 0.5}, {0.6, 0.7}, {0.8, 1.0}};
    std::vector<uint8_t> fifteen = Intervals({{0.25, 0.5}});
    // One byte short of a whole interval, which is the longest value that still holds none.
    fifteen.resize(15);
    std::vector<uint8_t> forty = Intervals({{0.5, 0.75}, {0.25, 0.375}});
    forty.resize(40, 0xAB);  // a part interval after two whole ones is not read
    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
        Week expected;
    };
    // Values holding one to five whole intervals are used, while 15 bytes and the six intervals in
    // 96 bytes leave the defaults. One bad interval rejects the entire value, even if the first
    // was good. An overlap is the exception: the first interval stays and only the second is
    // refused. Ends that miss the day by 0.0000005 are accepted and kept as stored, not clamped to
    // 0 and 1.
    const Case cases[] = {
        {"0 bytes", {}, defaults},
        // Holds no whole interval: kept rather than leaving the week without working hours.
        {"15 bytes", fifteen, defaults},
        {"16 bytes", Intervals({{0.25, 0.5}}), Week{{0.25, 0.5}}},
        {"80 bytes", Intervals(five), five},
        {"96 bytes",
         Intervals({{0, 0.1}, {0.2, 0.3}, {0.4, 0.5}, {0.6, 0.7}, {0.8, 0.9}, {0.95, 1}}),
         defaults},
        {"40 bytes, sorted on the way in", forty, Week{{0.25, 0.375}, {0.5, 0.75}}},
        {"second ends before it starts", Intervals({{0.25, 0.5}, {0.7, 0.6}}), defaults},
        {"beyond the day", Intervals({{0.25, 1.5}}), defaults},
        {"negative", Intervals({{-0.25, 0.5}}), defaults},
        {"not a number", Intervals({{std::nan(""), 0.5}}), defaults},
        {"overlap refused by the calendar", Intervals({{0.25, 0.5}, {0.4, 0.6}}),
         Week{{0.25, 0.5}}},
        {"within the tolerance", Intervals({{-0.0000005, 1.0000005}}),
         Week{{-0.0000005, 1.0000005}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The calendar outlives each CQPApplicationData, so without this reset a case that expects
        // the defaults would see the hours of the case before it.
        GetApplicationDefaultCalendar().GetData() = CQPDefaultCalendarProp{};
        Store([&c](CZRPreferencesArch& arch) {
            arch.WriteBinaryValue(u"WorkingTime", c.bytes.data(),
                                  static_cast<int32_t>(c.bytes.size()));
        });
        CQPApplicationData data;
        // Exact comparison of doubles works here because the values travel as raw bytes and are
        // not recalculated.
        EXPECT_EQ(IntervalsOf(data.GetDefaultCalendar()), c.expected);
    }
}

TEST_F(ApplicationDataTest, WorkingWeekdaysAreBitsOfOneWeek) {
    struct Case {
        int32_t stored;
        std::vector<bool> working;  // Sunday first
    };
    const std::vector<bool> defaults{false, true, true, true, true, true, false};
    // Bit 0 is Sunday and bit 6 is Saturday, so 0b1000001 makes only the weekend working days.
    // Values from 0 to 127 fit in seven bits and are taken; -1 and 128 lie outside and leave
    // Monday to Friday. Zero is valid and gives a week with no working day, unlike an empty
    // WorkingTime, which keeps the default hours.
    const Case cases[] = {
        {-1, defaults},
        {0, std::vector<bool>(7, false)},
        {127, std::vector<bool>(7, true)},
        {128, defaults},
        {0b1000001, {true, false, false, false, false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        GetApplicationDefaultCalendar().GetData() = CQPDefaultCalendarProp{};
        Store([&c](CZRPreferencesArch& arch) { arch.WriteIntValue(u"WorkingWeekdays", c.stored); });
        CQPApplicationData data;
        for (int32_t day = 0; day < 7; ++day) {
            // The day is added to the message because the trace above names only the stored value,
            // not which of its seven days differs.
            EXPECT_EQ(data.GetDefaultCalendar().IsWorkingDay(day), c.working[day]) << day;
        }
    }
}

// --- What goes back at exit -----------------------------------------------------------------

TEST_F(ApplicationDataTest, ExitWritesEveryPreferenceInOrder) {
    {
        // The inner block ends the object's life before the registry is read, since the
        // preferences checked below are written by its destructor.
        CQPApplicationData data;
        data.SetStartView(7);
        data.SetAutosaveRename(-1);
        data.SetAutosaveAllProjects(4);
        data.SetHoursPerDay(7);
        data.SetWeekStartOn(1);
        data.SetReportPath(u"/srv/reports");
        data.GetFormatManager().SetCurrencySymbol(u"EUR");
        // Day 6 is Saturday. Added to the default Monday to Friday, 0b0111110, it gives the
        // 0b1111110 expected below.
        data.GetDefaultCalendar().SetWorkingDay(6, true);
        // The four new intervals follow the two default ones, so the one starting at 0.84 is sixth
        // and is the one left out.
        for (double start : {0.72, 0.76, 0.8, 0.84}) {  // six intervals: five are stored
            data.GetDefaultCalendar().AddWorkingInterval(start, start + 0.02);
        }
    }
    Registry& store = Registry::CurrentUser();
    hmp::platform::RegKey key = 0;
    // Read through the registry itself, because the archive would not show the order of the values
    // or their stored types.
    ASSERT_EQ(store.OpenKey(hmp::platform::kRegCurrentUser, kPreferencesPath, &key),
              hmp::platform::RegResult::kOk);
    std::vector<std::u16string> names;
    std::u16string name;
    // The index goes up until EnumValue reports something other than kOk, so the list holds all
    // value names in the order the store returns them.
    for (uint32_t i = 0; store.EnumValue(key, i, &name) == hmp::platform::RegResult::kOk; ++i) {
        names.push_back(name);
    }
    const std::vector<std::u16string> expected{
        u"CurrencySymbol",  u"CurrencyDigits",      u"CostFormat",     u"StartView",
        u"HoursPerDay",     u"HoursPerWeek",        u"DaysPerMonth",   u"WeekStartOn",
        u"AutosaveTime",    u"AutosaveAllProjects", u"AutosaveRename", u"ReportPath",
        u"WorkingWeekdays", u"WorkingTime"};
    EXPECT_EQ(names, expected);  // and no "ShowStartupDialog"
    const auto Int = [&](const char16_t* value_name) {
        hmp::platform::RegValue value;
        EXPECT_EQ(store.QueryValue(key, value_name, &value), hmp::platform::RegResult::kOk);
        // A value of the wrong type or size leaves -99, which none of the expectations below
        // accept, so a wrong type fails the test instead of passing as a number.
        int32_t out = -99;
        if (value.type == hmp::platform::RegType::kDword && value.data.size() == 4) {
            std::memcpy(&out, value.data.data(), 4);
        }
        return out;
    };
    EXPECT_EQ(Int(u"StartView"), 1);
    EXPECT_EQ(Int(u"AutosaveRename"), 1);
    EXPECT_EQ(Int(u"AutosaveAllProjects"), 1);
    EXPECT_EQ(Int(u"HoursPerDay"), 7);
    EXPECT_EQ(Int(u"WeekStartOn"), 1);
    EXPECT_EQ(Int(u"WorkingWeekdays"), 0b1111110);
    hmp::platform::RegValue working;
    ASSERT_EQ(store.QueryValue(key, u"WorkingTime", &working), hmp::platform::RegResult::kOk);
    EXPECT_EQ(working.type, hmp::platform::RegType::kBinary);
    const CQPDefaultCalendarProp defaults;
    // The ends are written as sums such as 0.72 + 0.02 because the loop above computed them that
    // way. The comparison is byte by byte, and a rounded literal like 0.74 could differ in its
    // last bit.
    EXPECT_EQ(working.data, Intervals({{defaults.intervals[0].start, defaults.intervals[0].end},
                                       {defaults.intervals[1].start, defaults.intervals[1].end},
                                       {0.72, 0.72 + 0.02},
                                       {0.76, 0.76 + 0.02},
                                       {0.8, 0.8 + 0.02}}));
    store.CloseKey(key);

    // Read back as the next start would.
    GetApplicationDefaultCalendar().GetData() = CQPDefaultCalendarProp{};
    // The calendar has just been reset, so the working Saturday and the five intervals expected
    // below can come only from the stored values, not from the first object.
    CQPApplicationData next;
    EXPECT_EQ(next.GetStartView(), 1);
    EXPECT_EQ(next.GetHoursPerDay(), 7);
    EXPECT_EQ(next.GetReportPath(), u"/srv/reports");
    EXPECT_EQ(next.GetFormatManager().GetCurrencySymbol(), u"EUR");
    EXPECT_TRUE(next.GetDefaultCalendar().IsWorkingDay(6));
    EXPECT_EQ(next.GetDefaultCalendar().GetWorkingIntervalCount(), 5);
}

TEST_F(ApplicationDataTest, TheStartupFlagIsWrittenAtOnceAndNeverAtExit) {
    // Opens a new archive on every call so that it sees the current stored value, and returns -1
    // if there is none.
    const auto stored = [] {
        CZRPreferencesArch arch(false);
        int32_t value = -1;
        arch.OpenKey(u"Preferences");
        arch.ReadIntValue(u"ShowStartupDialog", &value);
        return value;
    };
    {
        CQPApplicationData data;
        data.SetShowStartupDialog(false);
        // Checked while the object is still alive, which shows that the setter itself writes the
        // flag.
        EXPECT_EQ(stored(), 0);
        EXPECT_FALSE(data.GetShowStartupDialog());
        // Another writer changes it while the program runs; exit leaves it alone.
        Store([](CZRPreferencesArch& arch) { arch.WriteIntValue(u"ShowStartupDialog", 1); });
    }
    // If the destructor wrote its own value, this would be 0, because the object still held false
    // when it went away.
    EXPECT_EQ(stored(), 1);
}

// --- Notices --------------------------------------------------------------------------------

class WeekListener : public CZRListener {
public:
    bool OnNotify(CZRBroadcaster*, CZRNotification* message) override {
        auto* app = dynamic_cast<CQPNotificationApplicationMessage*>(message);
        // Other kinds of notification fail the cast and are not recorded, so the expected lists
        // contain only application messages.
        if (app != nullptr) {
            heard.push_back({app->GetCode(), app->GetParam1(), app->GetParam2()});
        }
        return false;
    }
    // One entry for each message, as code, first parameter and second parameter. A new week start
    // of 1 is heard as 0, 1, 0.
    std::vector<std::vector<int32_t>> heard;
};

// Records timer calls as text in the order they arrive, so one comparison checks which calls were
// made, their order and the minutes.
class TimerLog : public IQPAutosaveTimer {
public:
    void StopAutosaveTimer() override { calls.push_back("stop"); }
    void StartAutosaveTimer(int32_t minutes) override {
        calls.push_back("start " + std::to_string(minutes));
    }
    std::vector<std::string> calls;
};

TEST_F(ApplicationDataTest, WeekStartIsBroadcastAndTheAutosaveTimerFollowsChangesOnly) {
    Store([](CZRPreferencesArch& arch) {
        arch.WriteIntValue(u"AutosaveTime", 30);
        arch.WriteIntValue(u"WeekStartOn", 2);
    });
    CQPApplicationData data;
    EXPECT_EQ(data.GetAutosaveTime(), 30);  // read with no main frame yet
    EXPECT_EQ(data.GetWeekStartOn(), 2);
    // The listeners join after construction, so the week start of 2 read from the preferences is
    // not part of what they hear.
    WeekListener first;
    WeekListener second;
    data.AddListener(&first);
    data.AddListener(&second);
    data.SetWeekStartOn(1);
    EXPECT_EQ(first.heard, (std::vector<std::vector<int32_t>>{{0, 1, 0}}));
    EXPECT_EQ(second.heard, first.heard);

    TimerLog timer;
    // Connecting the timer does not start it, although 30 minutes are already set; setting the
    // same 30 again causes no call either.
    data.SetAutosaveTimer(&timer);
    data.SetAutosaveTime(30);
    EXPECT_TRUE(timer.calls.empty());
    // Going from 30 to 10 gives a single start with no stop before it, 0 gives the stop, and the
    // repeated 0 adds nothing.
    data.SetAutosaveTime(10);
    data.SetAutosaveTime(0);
    data.SetAutosaveTime(0);
    EXPECT_EQ(timer.calls, (std::vector<std::string>{"start 10", "stop"}));
    EXPECT_EQ(data.GetAutosaveTime(), 0);
    // The timer is declared after the application data and so is destroyed first; disconnecting it
    // here keeps the data from holding a pointer to a dead timer during its own destruction.
    data.SetAutosaveTimer(nullptr);
}

TEST_F(ApplicationDataTest, ThePreferencesSheetWritesThroughTheApplicationData) {
    CQPApplicationData data;
    WeekListener gantt;
    data.AddListener(&gantt);
    TimerLog timer;
    data.SetAutosaveTimer(&timer);
    // Already reaches the timer, which is why the log checked below begins with "start 20" before
    // the sheet is applied.
    data.SetAutosaveTime(20);
    // The order matters: the controller sets up its data, then loads the current preferences into
    // the fields, then the test edits them, and Apply hands them back. Edits made before
    // LoadPreferences would be overwritten.
    CQPSettingsDlgController controller;
    controller.InitData();
    controller.LoadPreferences(&data);
    // Taken by reference so that the edits below change the controller's own fields, which Apply
    // then reads.
    CQPSettingsDlgData& fields = *controller.GetSettingsData();
    // The sheet works on the live calendar and not on a copy of it.
    EXPECT_EQ(fields.calendar, &data.GetDefaultCalendar());
    EXPECT_EQ(fields.autosaveTime.GetValue(), 20);
    fields.weekStart = 3;
    fields.autosaveTime = 0;
    fields.showStartupDialog = false;
    controller.Apply();
    // Every open Gantt chart hears the new week start; the timer stops.
    EXPECT_EQ(gantt.heard, (std::vector<std::vector<int32_t>>{{0, 3, 0}}));
    EXPECT_EQ(timer.calls, (std::vector<std::string>{"start 20", "stop"}));
    // Opened while the application data still exists, so the values written at exit cannot be in
    // the store yet.
    CZRPreferencesArch arch(false);
    int32_t stored = -1;
    ASSERT_TRUE(arch.OpenKey(u"Preferences"));
    EXPECT_TRUE(arch.ReadIntValue(u"ShowStartupDialog", &stored));
    EXPECT_EQ(stored, 0);
    // The rest waits for the exit.
    EXPECT_FALSE(arch.ReadIntValue(u"WeekStartOn", &stored));
    // Disconnected for the same reason as in the test above: the timer is destroyed before the
    // data.
    data.SetAutosaveTimer(nullptr);
}

TEST_F(ApplicationDataTest, TheRunningApplicationsDataIsRegistered) {
    // Depends on no earlier test leaving its data registered.
    EXPECT_EQ(GetApplicationData(), nullptr);
    {
        CQPApplicationData data;
        // Registering is a separate step, but nothing here undoes it. The null expected after the
        // block shows that the destructor clears the pointer, which would otherwise point at a
        // destroyed object.
        SetApplicationData(&data);
        EXPECT_EQ(GetApplicationData(), &data);
    }
    EXPECT_EQ(GetApplicationData(), nullptr);  // gone with it
}

}  // namespace
