/*
 * Edits working time on copies: LoadCalendars reads the calendars into records, the day lookups
 * and CommitSelection work on the record chosen by SelectCalendar, and ApplyToCalendars writes the
 * records back. Loading drops the selection, so SelectCalendar must follow before a day can be
 * shown or stored. A lookup goes from the calendar's own day through its base records to the
 * default week. The controller gathers the calendars and brackets the write-back. The view
 * listener ties the month view and the day controls to the data, committing the old selection
 * before the new focus day is shown.
 */
#include "dialogs/edit_calendar_dlg_controller.h"

#include <algorithm>
#include <cmath>

#include "dialogs/time_text.h"
#include "framework/services/keyed_texts.h"
#include "framework/services/numeric.h"
#include "framework/services/string_manager.h"
#include "model/resources/resource_interface.h"
#include "model/resources/resource_manager_interface.h"
#include "model/scheduling/calendar_manager_ms_interface.h"
#include "model/scheduling/calendar_ms_interface.h"
#include "model/scheduling/calendar_types.h"
#include "model/scheduling/default_calendar.h"
#include "platform/message_box.h"

namespace texts = hmp::services::texts;

namespace {

bool SameTime(double a, double b) {
    return hmp::framework::NearlyEqual(a, b);
}

// The fraction is cut off, so 45000.75 and 45000.0 both give 45000 and share one key in
// exceptedDays.
int32_t DayNumber(double date) {
    return static_cast<int32_t>(date);
}

int32_t WeekdayOf(double date) {
    return hmp::model::WeekDayIndex(date);
}

// A null text becomes an empty string, because building a u16string from a null pointer is
// undefined.
std::u16string Keyed(int32_t handle) {
    const char16_t* text = GetStringManager()->GetText(handle);
    return text != nullptr ? std::u16string(text) : std::u16string();
}

void Refuse(int32_t message) {
    ShowMessageBox(Keyed(message), Keyed(texts::ApplicationName), 0);
}

// Takes the count and the intervals as callables, so that week days and excepted days, which are
// read through different calendar methods, share one copy routine.
template <class Count, class Interval>
SQPCalendarEditDay ReadDay(bool working, Count count, Interval interval) {
    SQPCalendarEditDay day;
    day.working = working;
    // The clamp keeps j inside the fixed array: a count of 7 gives 5 shifts, a negative count
    // gives none.
    day.shiftCount = std::clamp<int32_t>(count(), 0, SQPCalendarEditDay::kMaxShifts);
    for (int32_t j = 0; j < day.shiftCount; ++j) {
        const SQPWorkingInterval shift = interval(j);
        day.shifts[j] = {shift.start, shift.end};
    }
    return day;
}

}  // namespace

// --- Data -------------------------------------------------------------------------------------

void CQPEditCalendarDlgData::ClearCalendars() {
    // current_ points into a record owned by calendars_, so it is reset together with the list and
    // cannot dangle.
    current_ = nullptr;
    calendars_.clear();
}

void CQPEditCalendarDlgData::LoadCalendars(const std::vector<IQPCalendarMS*>& calendars) {
    ClearCalendars();
    for (IQPCalendarMS* calendar : calendars) {
        if (calendar == nullptr) {
            continue;
        }
        auto record = std::make_unique<SQPCalendarEdit>();
        record->calendar = calendar;
        for (int32_t w = 0; w < 7; ++w) {
            record->inherit[w] = calendar->IsWeekDayDefault(w);
            record->weekDays[w] = ReadDay(
                calendar->IsWeekDayWorking(w), [&] { return calendar->GetWeekDayIntervalCount(w); },
                [&](int32_t j) { return calendar->GetWeekDayInterval(w, j); });
        }
        for (auto it = calendar->CreateExceptedDayIterator(); !it.IsDone(); it.Next()) {
            const double date = it.GetCurrent();
            record->exceptedDays[DayNumber(date)] = ReadDay(
                calendar->IsExceptedDayWorking(date),
                [&] { return calendar->GetExceptedDayIntervalCount(date); },
                [&](int32_t j) { return calendar->GetExceptedDayInterval(date, j); });
        }
        calendars_.push_back(std::move(record));
    }
    // The base links need a second pass, since a base may stand later in the list than the
    // calendar that uses it. The records sit behind unique_ptr, so the addresses stored here do
    // not depend on where the vector keeps its elements. A base outside the list leaves the link
    // null, and lookups then end at the default week.
    for (auto& record : calendars_) {
        IQPCalendarMS* base = record->calendar->GetBaseCalendar();
        for (auto& other : calendars_) {
            if (base != nullptr && other->calendar == base) {
                record->base = other.get();
                break;
            }
        }
    }
    CQPDefaultCalendar& defaults = GetApplicationDefaultCalendar();
    defaultShifts_.clear();
    const int32_t count =
        std::min<int32_t>(defaults.GetWorkingIntervalCount(), SQPCalendarEditDay::kMaxShifts);
    for (int32_t j = 0; j < count; ++j) {
        const SQPWorkingInterval shift = defaults.GetWorkingInterval(j);
        defaultShifts_.push_back({shift.start, shift.end});
    }
    // The days off get the standard shifts as well, so the shifts alone do not tell whether a
    // default day is worked.
    for (int32_t w = 0; w < 7; ++w) {
        SQPCalendarEditDay& day = defaultWeek_[w];
        day = SQPCalendarEditDay{};
        day.working = defaults.IsWorkingDay(w);
        day.shiftCount = static_cast<int32_t>(defaultShifts_.size());
        std::copy(defaultShifts_.begin(), defaultShifts_.end(), day.shifts.begin());
    }
}

void CQPEditCalendarDlgData::SelectCalendar(IQPCalendarMS* calendar) {
    for (auto& record : calendars_) {
        if (record->calendar == calendar) {
            current_ = record.get();
            return;
        }
    }
}

const SQPCalendarEditDay& CQPEditCalendarDlgData::EffectiveWeekday(const SQPCalendarEdit* from,
                                                                   int32_t weekday) const {
    // A base chain never holds more records than the list; the bound keeps a looped chain finite.
    size_t steps = 0;
    while (from != nullptr && from->inherit[weekday] && steps++ <= calendars_.size()) {
        from = from->base;
    }
    // The walk ends at a record with its own day, past the end of the chain, or at the bound with
    // a record that still inherits. The last two cases give the default week's day.
    return from != nullptr && !from->inherit[weekday] ? from->weekDays[weekday]
                                                      : defaultWeek_[weekday];
}

bool CQPEditCalendarDlgData::Differs(const SQPCalendarEditDay& day, int32_t weekday) const {
    const SQPCalendarEditDay& standard = defaultWeek_[weekday];
    // Without this test, a day off in the default week that was made working with exactly the
    // standard shifts would compare as equal, because defaultWeek_ holds shifts for days off too.
    if (!standard.working && day.working) {
        return true;
    }
    if (day.shiftCount != standard.shiftCount) {
        return true;
    }
    for (int32_t j = 0; j < day.shiftCount; ++j) {
        if (!SameTime(day.shifts[j].start, standard.shifts[j].start) ||
            !SameTime(day.shifts[j].end, standard.shifts[j].end)) {
            return true;
        }
    }
    return false;
}

// The result points into a record or into the default week and is not a copy, so it must not be
// kept across a reload, and a later commit can change what it shows.
const SQPCalendarEditDay* CQPEditCalendarDlgData::GetWeekdayRecord(int32_t weekday, bool* differs,
                                                                   bool* inherited) const {
    if (current_ == nullptr || weekday < 0 || weekday > 6) {
        return nullptr;
    }
    const SQPCalendarEditDay& day = EffectiveWeekday(current_, weekday);
    if (inherited != nullptr) {
        *inherited = current_->inherit[weekday];
    }
    if (differs != nullptr) {
        *differs = Differs(day, weekday);
    }
    return &day;
}

const SQPCalendarEditDay* CQPEditCalendarDlgData::GetDateRecord(double date, bool* differs,
                                                                bool* inherited) const {
    const int32_t weekday = WeekdayOf(date);
    if (current_ == nullptr || weekday < 0) {
        return nullptr;
    }
    const int32_t number = DayNumber(date);
    const SQPCalendarEditDay* day = nullptr;
    bool from_base = false;
    // The calendar's own excepted day comes first, then its own week day, and only then the base
    // chain. An excepted Wednesday therefore counts as the calendar's own, with inherited false,
    // even when its Wednesdays follow the base.
    if (auto own = current_->exceptedDays.find(number); own != current_->exceptedDays.end()) {
        day = &own->second;
    } else if (!current_->inherit[weekday]) {
        day = &current_->weekDays[weekday];
    } else {
        from_base = true;
        const SQPCalendarEdit* record = current_;
        size_t steps = 0;
        // The first pass looks at current_ again, finds nothing and moves to its base. At each
        // level an excepted day comes before the week day, so a holiday in the base calendar
        // reaches a calendar that inherits that week day. If the chain ends or the bound is hit,
        // the default week supplies the day, still reported as inherited.
        while (record != nullptr && day == nullptr && steps++ <= calendars_.size()) {
            if (auto found = record->exceptedDays.find(number);
                found != record->exceptedDays.end()) {
                day = &found->second;
            } else if (!record->inherit[weekday]) {
                day = &record->weekDays[weekday];
            } else {
                record = record->base;
            }
        }
        if (day == nullptr) {
            day = &defaultWeek_[weekday];
        }
    }
    if (inherited != nullptr) {
        *inherited = from_base;
    }
    if (differs != nullptr) {
        *differs = Differs(*day, weekday);
    }
    return day;
}

void CQPEditCalendarDlgData::SetWeekdayRecord(int32_t weekday, const SQPCalendarEditDay* day) {
    if (current_ == nullptr || weekday < 0 || weekday > 6) {
        return;
    }
    if (day != nullptr) {
        current_->inherit[weekday] = false;
        current_->weekDays[weekday] = *day;
        return;
    }
    if (current_->inherit[weekday]) {
        return;
    }
    // The flag is set before the lookup, otherwise EffectiveWeekday would stop at this record and
    // return the very day being given up. The copied day matters for a calendar without a base,
    // because ApplyToCalendars writes weekDays for it even when inherit is set.
    current_->inherit[weekday] = true;
    current_->weekDays[weekday] = EffectiveWeekday(current_, weekday);
}

void CQPEditCalendarDlgData::SetDateRecord(double date, const SQPCalendarEditDay* day) {
    if (current_ == nullptr || WeekdayOf(date) < 0) {
        return;
    }
    if (day != nullptr) {
        current_->exceptedDays[DayNumber(date)] = *day;
    } else {
        // Without its own entry the date falls back to its week day, own or inherited.
        current_->exceptedDays.erase(DayNumber(date));
    }
}

int32_t CQPEditCalendarDlgData::GetDayStyle(double date) const {
    bool differs = false;
    const SQPCalendarEditDay* day = GetDateRecord(date, &differs, nullptr);
    if (day == nullptr) {
        return 1;
    }
    // Tested before the difference, so a Monday off gives 2 and not 3 although the default week
    // works on Mondays.
    if (!day->working) {
        return 2;
    }
    return differs ? 3 : 1;
}

SQPCalendarDayView CQPEditCalendarDlgData::DescribeDay(int32_t weekday, double date) const {
    SQPCalendarDayView view;
    bool differs = false;
    bool inherited = false;
    const SQPCalendarEditDay* day = nullptr;
    // A week-day header wins, and the date is looked at only when weekday is negative. When
    // neither gives a day, the view keeps its defaults: no focus, no kind and the shifts disabled.
    if (weekday >= 0) {
        day = GetWeekdayRecord(weekday, &differs, &inherited);
    } else if (date > 0) {
        day = GetDateRecord(date, &differs, &inherited);
    }
    if (day == nullptr) {
        return view;
    }
    view.hasFocus = true;
    // An inherited day shows as default whatever it contains. A day off taken from the base
    // calendar thus gets kDefault rather than kNonworking, and only shiftsEnabled tells that it is
    // not worked.
    if (inherited) {
        view.dayKind = IQPCalendarDayControls::kDefault;
    } else if (!day->working) {
        view.dayKind = IQPCalendarDayControls::kNonworking;
    } else {
        view.dayKind =
            differs ? IQPCalendarDayControls::kNondefault : IQPCalendarDayControls::kDefault;
    }
    view.shiftsEnabled = day->working;
    for (int32_t j = 0; j < day->shiftCount; ++j) {
        view.starts[j] = hmp::dialogs::FormatTimeOfDay(day->shifts[j].start);
        view.ends[j] = hmp::dialogs::FormatTimeOfDay(day->shifts[j].end);
    }
    return view;
}

bool CQPEditCalendarDlgData::CommitSelection(IQPCalendarDayControls& controls,
                                             const std::vector<int32_t>& weekdays,
                                             const std::vector<double>& dates) {
    const bool edited = controls.IsEdited();
    // Untouched controls let the selection go without storing anything. Otherwise merely leaving a
    // multiple selection could write the focus day's shifts into all the selected days.
    if (!controls.IsModified() && !edited) {
        return true;
    }
    constexpr int32_t kRows = SQPCalendarEditDay::kMaxShifts;
    std::array<std::array<double, 2>, kRows> times{};
    std::array<std::array<bool, 2>, kRows> filled{};
    for (int32_t row = 0; row < kRows; ++row) {
        for (int32_t side = 0; side < 2; ++side) {
            const bool start = side == 0;
            const std::u16string text = controls.GetTimeText(start, row);
            filled[row][side] = !text.empty();
            // Every row is parsed before anything is stored and before the day kind is read, so a
            // malformed time is refused even for a non-working day. An empty text is no error and
            // only marks that side as not filled.
            if (filled[row][side] && !hmp::dialogs::ParseTimeOfDay(text, &times[row][side])) {
                Refuse(texts::MessageCalendarInvalidFormat);
                controls.FocusTimeEdit(start, row);
                return false;
            }
        }
    }
    const int32_t kind = controls.GetDayKind();
    SQPCalendarEditDay day;
    if (kind != IQPCalendarDayControls::kNonworking) {
        day.working = true;
        // Changed times count even under the default choice, since edited also keeps use_default
        // false for that choice below.
        if (kind == IQPCalendarDayControls::kNondefault || edited) {
            // Reading stops at the first row that lacks a start or an end: with rows 0 and 2
            // filled and row 1 empty, only row 0 becomes a shift.
            for (int32_t row = 0; row < kRows && filled[row][0] && filled[row][1]; ++row) {
                const double start = times[row][0];
                const double end = times[row][1];
                if (!(start < end)) {
                    Refuse(texts::MessageCalendarInvalidPeriod);
                    return false;
                }
                // Shifts must ascend with a gap between them. After 08:00 to 12:00 (0.3333 to
                // 0.5), a next start at 12:00 is refused, because 0.5 is not greater than 0.5.
                if (row > 0 && !(start > times[row - 1][1])) {
                    Refuse(texts::MessageCalendarInvalidStart);
                    return false;
                }
                day.shifts[row] = {start, end};
                day.shiftCount = row + 1;
            }
        }
    }
    // Two routes lead to following the default: the default choice left unedited, or the
    // non-default choice with shifts equal to the standard ones. The counts must match first,
    // because std::equal looks at only as many shifts as the default has and would miss an extra
    // one.
    bool use_default = kind == IQPCalendarDayControls::kDefault && !edited;
    if (kind == IQPCalendarDayControls::kNondefault &&
        day.shiftCount == static_cast<int32_t>(defaultShifts_.size())) {
        use_default =
            std::equal(defaultShifts_.begin(), defaultShifts_.end(), day.shifts.begin(),
                       [](const SQPCalendarEditDay::Shift& a, const SQPCalendarEditDay::Shift& b) {
                           return SameTime(a.start, b.start) && SameTime(a.end, b.end);
                       });
    }
    for (int32_t weekday : weekdays) {
        if (weekday < 0 || weekday > 6) {
            continue;
        }
        // Decided separately for each week day. Take Monday worked and Saturday off in the default
        // week, both selected, with the standard shifts entered under the non-default choice:
        // Monday drops its own day and follows, while Saturday stores the shifts, as following
        // would not make it a working day by default.
        const bool follow = use_default && defaultWeek_[weekday].working;
        SetWeekdayRecord(weekday, follow ? nullptr : &day);
    }
    for (double date : dates) {
        const int32_t weekday = WeekdayOf(date);
        if (weekday < 0) {
            continue;
        }
        const bool follow = use_default && defaultWeek_[weekday].working;
        SetDateRecord(date, follow ? nullptr : &day);
    }
    return true;
}

void CQPEditCalendarDlgData::ApplyToCalendars() {
    for (const auto& record : calendars_) {
        IQPCalendarMS* calendar = record->calendar;
        // A calendar without a base has nothing to follow, so its seven week days are written out
        // from weekDays whatever their inherit flags say.
        const bool has_base = calendar->GetBaseCalendar() != nullptr;
        for (int32_t w = 0; w < 7; ++w) {
            const bool inherit = has_base && record->inherit[w];
            calendar->SetWeekDayDefault(w, inherit);
            if (inherit) {
                continue;
            }
            const SQPCalendarEditDay& day = record->weekDays[w];
            calendar->SetWeekDayWorking(w, day.working);
            calendar->ClearWeekDayIntervals(w);
            for (int32_t j = 0; j < day.shiftCount; ++j) {
                calendar->AddWeekDayInterval(w, day.shifts[j].start, day.shifts[j].end);
            }
        }
        // The excepted days are rebuilt from the map, so a date whose entry was erased by
        // SetDateRecord does not survive in the calendar.
        calendar->ClearExceptedDays();
        for (const auto& [number, day] : record->exceptedDays) {
            const double date = number;
            calendar->SetExceptedDay(date, true);
            calendar->SetExceptedDayWorking(date, day.working);
            calendar->ClearExceptedDayIntervals(date);
            for (int32_t j = 0; j < day.shiftCount; ++j) {
                calendar->AddExceptedDayInterval(date, day.shifts[j].start, day.shifts[j].end);
            }
        }
    }
}

// --- Controller -------------------------------------------------------------------------------

std::unique_ptr<CQLDlgData> CQPEditCalendarDlgController::CreateData() {
    auto data = std::make_unique<CQPEditCalendarDlgData>();
    data->SetListener(this);
    return data;
}

CQPEditCalendarDlgData* CQPEditCalendarDlgController::GetCalendarData() const {
    // Gives null both when there is no data object and when it is of another class, so callers
    // need one check.
    return dynamic_cast<CQPEditCalendarDlgData*>(GetData());
}

void CQPEditCalendarDlgController::SetKernel(CZRKernel<ql_ClassID>* kernel) {
    kernel_ = kernel;
    calendars_.clear();
    CZRObjectManagerT<ql_ClassID>* objects = kernel_ ? kernel_->GetObjectManager() : nullptr;
    if (IQPCalendarManagerMS* manager = GetCalendarManager(objects)) {
        // The project calendar goes in first. The records keep this order, so it is also written
        // back before the resource calendars.
        if (IQPCalendarMS* standard = manager->GetDefaultCalendar()) {
            calendars_.push_back(standard);
        }
    }
    if (IQPResourceManager* resources = GetResourceManager(objects)) {
        for (auto it = resources->CreateIterator(); !it.IsDone(); it.Next()) {
            IQPResource* resource = it.GetCurrent();
            if (resource != nullptr && resource->GetType() == kQPResourceWork &&
                resource->GetCalendar() != nullptr) {
                calendars_.push_back(resource->GetCalendar());
            }
        }
    }
    // Covers a controller that was not given its data object by RegisterController.
    if (GetData() == nullptr) {
        InitData();
    }
    if (CQPEditCalendarDlgData* data = GetCalendarData()) {
        // Loading replaces all records, so edits not yet applied are dropped and no calendar is
        // selected afterwards.
        data->LoadCalendars(calendars_);
    }
}

void CQPEditCalendarDlgController::Apply() {
    CQPEditCalendarDlgData* data = GetCalendarData();
    if (data == nullptr || kernel_ == nullptr) {
        return;
    }
    // The checks above return before the bracket opens, so BeginTransaction and EndTransaction
    // stay paired.
    BeginApply();
    data->ApplyToCalendars();
    EndApply();
}

void CQPEditCalendarDlgController::BeginApply() {
    if (kernel_ != nullptr) {
        kernel_->BeginTransaction();
    }
}

void CQPEditCalendarDlgController::EndApply() {
    if (kernel_ != nullptr) {
        kernel_->EndTransaction();
    }
}

// --- Month view -------------------------------------------------------------------------------

CQPEditCalendarDlgData* CQPEditCalendarViewListener::Data() const {
    return controller_ != nullptr ? controller_->GetCalendarData() : nullptr;
}

int32_t CQPEditCalendarViewListener::GetDayKind(CZRCalendarCtrl*, double date) {
    CQPEditCalendarDlgData* data = Data();
    // Without data the answer is 1, the same style GetDayStyle gives a working day that matches
    // the default week.
    return data != nullptr ? data->GetDayStyle(date) : 1;
}

bool CQPEditCalendarViewListener::CanChangeSelection(CZRCalendarCtrl*,
                                                     const std::vector<int32_t>& oldWeekdays,
                                                     const std::vector<double>& oldDates) {
    CQPEditCalendarDlgData* data = Data();
    // The controls still hold the input for the old selection, so that selection is what gets
    // committed. Without data there is nothing to store and the change is allowed.
    return data == nullptr || data->CommitSelection(*controls_, oldWeekdays, oldDates);
}

bool CQPEditCalendarViewListener::CommitCurrent(CZRCalendarCtrl* ctrl) {
    std::vector<int32_t> weekdays;
    std::vector<double> dates;
    ctrl->GetSelectedWeekdays(weekdays);
    ctrl->GetSelectedDates(dates);
    // The selection has not moved here, so the current items take the place of the old ones and
    // pass the same checks. On false nothing was stored, and the caller should stay on the current
    // day.
    return CanChangeSelection(ctrl, weekdays, dates);
}

void CQPEditCalendarViewListener::ShowFocusDay(CZRCalendarCtrl* ctrl) {
    int32_t weekday = -1;
    double date = 0.0;
    SQPCalendarDayView view;
    CQPEditCalendarDlgData* data = Data();
    if (data != nullptr && ctrl->GetCurrentItem(weekday, date)) {
        view = data->DescribeDay(weekday, date);
    }
    // Called even when there is no focus day: the default view then empties the controls. ShowDay
    // also clears the modified and edited flags, without which the next commit would write this
    // day's input into another selection.
    controls_->ShowDay(view);
}
