/*
 * Loads the user's settings into memory when the object is built and stores them again when it is
 * destroyed. Simple values go into members, currency settings into the format manager, and working
 * days and hours into the process's default calendar, so those two must be set before
 * ReadPreferences runs. Values are checked on reading, and a rejected one leaves the current
 * setting in place. Changes to the week start and the auto-save interval also act at once, through
 * a broadcast and the main frame's timer.
 */
#include "app/application_data.h"

#include <array>
#include <bit>
#include <cstring>

#include "framework/kernel/application.h"
#include "framework/persistence/file.h"
#include "framework/persistence/preferences_arch.h"
#include "framework/services/filter_store.h"
#include "framework/services/numeric.h"
#include "platform/byte_order.h"
#include "views/filter_items.h"

namespace {

constexpr char16_t kPreferences[] = u"Preferences";
constexpr char16_t kShowStartupDialog[] = u"ShowStartupDialog";
constexpr char16_t kCurrencySymbol[] = u"CurrencySymbol";
constexpr char16_t kCurrencyDigits[] = u"CurrencyDigits";
constexpr char16_t kCostFormat[] = u"CostFormat";
constexpr char16_t kStartView[] = u"StartView";
constexpr char16_t kHoursPerDay[] = u"HoursPerDay";
constexpr char16_t kHoursPerWeek[] = u"HoursPerWeek";
constexpr char16_t kDaysPerMonth[] = u"DaysPerMonth";
constexpr char16_t kWeekStartOn[] = u"WeekStartOn";
constexpr char16_t kAutosaveTime[] = u"AutosaveTime";
constexpr char16_t kAutosaveAllProjects[] = u"AutosaveAllProjects";
constexpr char16_t kAutosaveRename[] = u"AutosaveRename";
constexpr char16_t kReportPath[] = u"ReportPath";
constexpr char16_t kWorkingWeekdays[] = u"WorkingWeekdays";
constexpr char16_t kWorkingTime[] = u"WorkingTime";

// "WorkingTime": up to five intervals, each a start and an end (little-endian doubles, fractions
// of a day).
constexpr int32_t kIntervalBytes = 16;
constexpr int32_t kMaxIntervals = 5;
constexpr double kTolerance = hmp::framework::kEqualTolerance;

// A4 at 300 dots per inch.
constexpr double kPrinterDpi = 300.0;
constexpr double kA4WidthDots = 2480.0;
constexpr double kA4HeightDots = 3508.0;

// Set only through SetApplicationData, not by the constructor, so GetApplicationData does not
// return an object that is still reading its preferences unless the caller registered it earlier.
CQPApplicationData* g_application_data = nullptr;

// The int value when present and within [low, high].
bool ReadIntIn(CZRPreferencesArch& arch, const char16_t* name, int32_t low, int32_t high,
               int32_t* out) {
    // Read into a local so that *out changes only on success; callers pass members directly and
    // rely on their defaults surviving a bad value.
    int32_t value = 0;
    if (!arch.ReadIntValue(name, &value) || value < low || value > high) {
        return false;
    }
    *out = value;
    return true;
}

// Within [0, 1] (with the tolerance); NaN is not.
bool IsDayFraction(double x) {
    return x >= -kTolerance && x <= 1.0 + kTolerance;
}

}  // namespace

const ClassID* CQPNotificationApplicationMessage::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CQPNotificationApplicationMessage);
}

const ClassID* CQPApplicationData::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CQPApplicationData);
}

// The framework application and its printer info must exist before this runs, because the paper
// defaults are written straight into them.
CQPApplicationData::CQPApplicationData()
    : default_calendar_(&GetApplicationDefaultCalendar()),
      format_manager_(std::make_unique<CQLFormatManager>()) {
    font_source_.SetFaceName(u"Arial");
    font_source_.BuildFontsForSize(8);
    font_source_.BuildSecondFontsForSize(8);
    CZRPrinterInfo* printer = GetZRApplication()->GetPrinterInfo();
    printer->printer_dpi_x = kPrinterDpi;
    printer->printer_dpi_y = kPrinterDpi;
    // 2480 / 300 is about 8.27 inches, and the height, 3508 / 300, about 11.69; inches and pixels
    // must describe the same page.
    printer->printable_width_inches = kA4WidthDots / kPrinterDpi;
    printer->printable_height_inches = kA4HeightDots / kPrinterDpi;
    printer->printable_width_pixels = kA4WidthDots;
    printer->printable_height_pixels = kA4HeightDots;

    ReadPreferences();
    ReadFilters();
}

CQPApplicationData::~CQPApplicationData() {
    WritePreferences();
    // Cleared only if it still points here, so destroying one object does not unregister another
    // that has taken its place.
    if (g_application_data == this) {
        g_application_data = nullptr;
    }
}

void CQPApplicationData::ReadPreferences() {
    CZRPreferencesArch arch(false);
    if (!arch.OpenKey(kPreferences)) {
        // The report path is the one setting whose default is not in its member initializer, so it
        // has to be filled in on this early exit too.
        report_path_ = GetMyDocumentsFolder();
        return;
    }
    int32_t value = 0;
    // Here a negative number means off, while the auto-save flags below treat any nonzero number
    // as on.
    if (arch.ReadIntValue(kShowStartupDialog, &value)) {
        show_startup_dialog_ = value > 0;
    }
    std::u16string text;
    if (arch.ReadStringValue(kCurrencySymbol, &text)) {
        format_manager_->SetCurrencySymbol(text);
    }
    if (ReadIntIn(arch, kCurrencyDigits, 0, 8, &value)) {
        format_manager_->SetCurrencyDigits(value);
    }
    if (ReadIntIn(arch, kCostFormat, 0, 3, &value)) {
        format_manager_->SetCurrencyPosition(value);
    }
    if (arch.ReadIntValue(kStartView, &value)) {
        start_view_ = value != 0 ? kStartViewProjects : kStartViewGantt;
    }
    // A zero would divide the unit conversions of every new document.
    ReadIntIn(arch, kHoursPerDay, 1, 24, &hours_per_day_);
    ReadIntIn(arch, kHoursPerWeek, 1, 168, &hours_per_week_);
    ReadIntIn(arch, kDaysPerMonth, 1, 31, &days_per_month_);
    ReadIntIn(arch, kWeekStartOn, 0, 6, &week_start_on_);
    // During construction no timer is attached yet, so this only stores the interval.
    if (ReadIntIn(arch, kAutosaveTime, 0, 120, &value)) {
        SetAutosaveTime(value);
    }
    if (arch.ReadIntValue(kAutosaveAllProjects, &value)) {
        autosave_all_projects_ = value != 0 ? 1 : 0;
    }
    if (arch.ReadIntValue(kAutosaveRename, &value)) {
        autosave_rename_ = value != 0 ? 1 : 0;
    }
    // Still holds the currency symbol read above, which must not be taken for a path.
    text.clear();
    if (arch.ReadStringValue(kReportPath, &text) && !text.empty()) {
        report_path_ = text;
    } else {
        report_path_ = GetMyDocumentsFolder();
    }
    // One bit per day, bit 0 for day 0: 62 is 32 + 16 + 8 + 4 + 2, which makes days 1 to 5 working
    // and days 0 and 6 free. 127 sets all seven bits, hence the upper limit.
    if (ReadIntIn(arch, kWorkingWeekdays, 0, 127, &value)) {
        for (int32_t day = 0; day < 7; ++day) {
            default_calendar_->SetWorkingDay(day, (value & (1 << day)) != 0);
        }
    }
    // Reads through the same open key, so it must come before CloseKey.
    ReadWorkingTime(arch);
    arch.CloseKey();
}

// Works in two passes: every interval is decoded and checked first, and the calendar is changed
// only when all of them pass. One bad interval therefore keeps the calendar's present hours whole.
void CQPApplicationData::ReadWorkingTime(CZRPreferencesArch& arch) {
    std::array<uint8_t, kIntervalBytes * kMaxIntervals> buffer{};
    // 0 for a missing value, one that is not binary and one longer than five intervals.
    const int32_t size =
        arch.ReadBinaryValue(kWorkingTime, buffer.data(), static_cast<int32_t>(buffer.size()));
    // Rounds down to whole intervals: 32 bytes give two, and 40 bytes also give two, with the last
    // 8 ignored.
    const int32_t count = size / kIntervalBytes;
    // A value too short for one whole interval is damaged: it must not leave the week without
    // working hours.
    if (count == 0) {
        return;
    }
    std::array<SQPWorkingInterval, kMaxIntervals> intervals{};
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* bytes = buffer.data() + i * kIntervalBytes;
        const double start = hmp::platform::LoadLittleEndian<double>(bytes);
        const double end = hmp::platform::LoadLittleEndian<double>(bytes + 8);
        // An interval such as 0.9 to 0.1, running past midnight, is refused; 0.375 to 0.5 (9:00 to
        // 12:00) passes. The tolerance lets through ends that miss 0, 1 or each other by a
        // rounding error.
        if (!IsDayFraction(start) || !IsDayFraction(end) || !(start <= end + kTolerance)) {
            return;
        }
        intervals[static_cast<size_t>(i)] = SQPWorkingInterval{start, end};
    }
    // Emptied first so that the stored intervals replace the present ones instead of joining them.
    default_calendar_->GetData().intervals.clear();
    for (int32_t i = 0; i < count; ++i) {
        const SQPWorkingInterval& interval = intervals[static_cast<size_t>(i)];
        default_calendar_->AddWorkingInterval(interval.start, interval.end);
    }
}

void CQPApplicationData::ReadFilters() {
    CZRPreferencesArch arch(false);
    SZRFilterLoadRules rules;
    rules.all_or_nothing = true;
    rules.skip_unknown_columns = true;
    LoadFilters(arch, filter_manager_, CreateFilterItem, rules);
}

// Saves what ReadPreferences loads except the start-up dialog flag, which SetShowStartupDialog
// stores itself. Ranges are not checked here; a value outside them is written as it is and
// rejected at the next start. When the key cannot be opened, nothing is saved and nobody is told.
void CQPApplicationData::WritePreferences() {
    CZRPreferencesArch arch(true);
    if (!arch.OpenKey(kPreferences)) {
        return;
    }
    arch.WriteStringValue(kCurrencySymbol, format_manager_->GetCurrencySymbol());
    arch.WriteIntValue(kCurrencyDigits, format_manager_->GetCurrencyDigits());
    arch.WriteIntValue(kCostFormat, format_manager_->GetCurrencyPosition());
    arch.WriteIntValue(kStartView, start_view_ != 0 ? 1 : 0);
    arch.WriteIntValue(kHoursPerDay, hours_per_day_);
    arch.WriteIntValue(kHoursPerWeek, hours_per_week_);
    arch.WriteIntValue(kDaysPerMonth, days_per_month_);
    arch.WriteIntValue(kWeekStartOn, week_start_on_);
    arch.WriteIntValue(kAutosaveTime, autosave_time_);
    arch.WriteIntValue(kAutosaveAllProjects, autosave_all_projects_ != 0 ? 1 : 0);
    arch.WriteIntValue(kAutosaveRename, autosave_rename_ != 0 ? 1 : 0);
    arch.WriteStringValue(kReportPath, report_path_);
    // Builds the same mask that ReadPreferences takes apart, so the day-to-bit order must stay
    // equal in both.
    int32_t weekdays = 0;
    for (int32_t day = 0; day < 7; ++day) {
        if (default_calendar_->IsWorkingDay(day)) {
            weekdays |= 1 << day;
        }
    }
    arch.WriteIntValue(kWorkingWeekdays, weekdays);
    std::array<uint8_t, kIntervalBytes * kMaxIntervals> buffer{};
    int32_t count = default_calendar_->GetWorkingIntervalCount();
    // The buffer holds five intervals, and the reader takes a longer value as missing, so
    // intervals after the fifth are not saved.
    if (count > kMaxIntervals) {
        count = kMaxIntervals;
    }
    for (int32_t i = 0; i < count; ++i) {
        const SQPWorkingInterval interval = default_calendar_->GetWorkingInterval(i);
        hmp::platform::StoreLittleEndian(interval.start, buffer.data() + i * kIntervalBytes);
        hmp::platform::StoreLittleEndian(interval.end, buffer.data() + i * kIntervalBytes + 8);
    }
    // Only the used part is written, 32 bytes for two intervals, because the reader derives the
    // count from the size.
    arch.WriteBinaryValue(kWorkingTime, buffer.data(), count * kIntervalBytes);
    arch.CloseKey();
}

void CQPApplicationData::SetShowStartupDialog(bool show) {
    show_startup_dialog_ = show;
    CZRPreferencesArch arch(true);
    if (arch.OpenKey(kPreferences)) {
        arch.WriteIntValue(kShowStartupDialog, show ? 1 : 0);
        arch.CloseKey();
    }
}

// The day is stored before the broadcast, so a listener that asks GetWeekStartOn already gets the
// new one. Setting the same day again broadcasts too. ReadPreferences fills the member directly
// and so sends nothing. The message lives on the stack and is valid only during the call.
void CQPApplicationData::SetWeekStartOn(int32_t day) {
    week_start_on_ = day;
    CQPNotificationApplicationMessage message(CQPNotificationApplicationMessage::kWeekStartChanged,
                                              day);
    BroadcastMessage(&message);
}

// An unchanged interval returns early, so a running timer is not restarted and its current wait is
// not lost.
void CQPApplicationData::SetAutosaveTime(int32_t minutes) {
    if (minutes == autosave_time_) {
        return;
    }
    autosave_time_ = minutes;
    // The interval is kept even without a timer. SetAutosaveTimer only stores its pointer, so
    // attaching a timer later does not start it with this interval.
    if (autosave_timer_ == nullptr) {
        return;
    }
    if (minutes == 0) {
        autosave_timer_->StopAutosaveTimer();
    } else {
        autosave_timer_->StartAutosaveTimer(minutes);
    }
}

CQPApplicationData* GetApplicationData() {
    return g_application_data;
}

// Takes no ownership and does not delete the object registered before; the caller manages both
// lifetimes.
void SetApplicationData(CQPApplicationData* data) {
    g_application_data = data;
}
