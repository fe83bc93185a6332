/*
 * Loads the application's preferences into the sheet's fields and writes back the changed ones,
 * with helpers for the calendar page. LoadPreferences keeps the preferences pointer that Apply
 * writes to later, so it has to run first. The calendar helpers work apart from that path:
 * ReadTimeRows turns the typed rows into intervals or an error, TimeRowsMessage words the error,
 * and StoreWorkingWeek puts accepted intervals and working days straight into the calendar.
 */
#include "dialogs/settings_dlg_controller.h"

#include "dialogs/time_text.h"
#include "framework/services/keyed_texts.h"
#include "framework/services/string_manager.h"
#include "model/scheduling/default_calendar.h"
#include "reports/format_manager.h"

namespace texts = hmp::services::texts;
using D = CQPSettingsDlgData;

namespace {

// A handle without a text gives an empty string, since a std::u16string must not be built from a
// null pointer.
std::u16string Keyed(int32_t handle) {
    const char16_t* text = GetStringManager()->GetText(handle);
    return text != nullptr ? std::u16string(text) : std::u16string();
}

bool Changed(const CBaseValueState& field) {
    return field.GetState() == hmp::dialogs::kStateChanged;
}

}  // namespace

std::unique_ptr<CQLDlgData> CQPSettingsDlgController::CreateData() {
    auto data = std::make_unique<CQPSettingsDlgData>();
    data->SetListener(this);
    return data;
}

CQPSettingsDlgData* CQPSettingsDlgController::GetSettingsData() const {
    return dynamic_cast<CQPSettingsDlgData*>(GetData());
}

void CQPSettingsDlgController::LoadPreferences(IQPPreferences* preferences) {
    preferences_ = preferences;
    CQPSettingsDlgData* data = GetSettingsData();
    // The pointer is already replaced here, even by null, which makes a later Apply do nothing.
    // Leaving before SetActive(false) also means that no path ends with the listener inactive.
    if (data == nullptr || preferences == nullptr) {
        return;
    }
    SetActive(false);
    IQLFormatManager& formats = preferences->GetFormatManager();
    data->showStartupDialog = preferences->GetShowStartupDialog();
    data->currencySymbol.Load(formats.GetCurrencySymbol());
    data->costFormat.Load(formats.GetCurrencyPosition());
    data->currencyDigits.Load(formats.GetCurrencyDigits());
    data->startView.Load(preferences->GetStartView());
    data->hoursPerDay.Load(preferences->GetHoursPerDay());
    data->hoursPerWeek.Load(preferences->GetHoursPerWeek());
    data->daysPerMonth.Load(preferences->GetDaysPerMonth());
    data->weekStart.Load(preferences->GetWeekStartOn());
    data->autosaveTime.Load(preferences->GetAutosaveTime());
    data->autosaveScope.Load(preferences->GetAutosaveAllProjects());
    data->autosaveNaming.Load(preferences->GetAutosaveRename());
    data->reportFolder.Load(preferences->GetReportPath());
    // The field points at the preferences' own calendar, not at a copy, so what the calendar page
    // stores there does not wait for Apply.
    data->calendar = &preferences->GetDefaultCalendar();
    data->SetValid(true);
    SetActive(true);
}

int32_t CQPSettingsDlgController::DoModalAtPage(int32_t page) {
    // The page has to be stored before DoModal, which runs the sheet and returns only with its
    // result.
    startPage_ = page;
    return DoModal();
}

void CQPSettingsDlgController::Apply() {
    CQPSettingsDlgData* data = GetSettingsData();
    if (data == nullptr || preferences_ == nullptr) {
        return;
    }
    // This flag is a plain bool without a value state, so there is no telling whether it changed
    // and it is written each time.
    preferences_->SetShowStartupDialog(data->showStartupDialog);
    IQLFormatManager& formats = preferences_->GetFormatManager();
    if (Changed(data->currencySymbol)) {
        formats.SetCurrencySymbol(data->currencySymbol.GetValue());
    }
    if (Changed(data->costFormat)) {
        formats.SetCurrencyPosition(data->costFormat.GetValue());
    }
    if (Changed(data->currencyDigits)) {
        formats.SetCurrencyDigits(data->currencyDigits.GetValue());
    }
    if (Changed(data->startView)) {
        preferences_->SetStartView(data->startView.GetValue());
    }
    if (Changed(data->hoursPerDay)) {
        preferences_->SetHoursPerDay(data->hoursPerDay.GetValue());
    }
    if (Changed(data->hoursPerWeek)) {
        preferences_->SetHoursPerWeek(data->hoursPerWeek.GetValue());
    }
    if (Changed(data->daysPerMonth)) {
        preferences_->SetDaysPerMonth(data->daysPerMonth.GetValue());
    }
    if (Changed(data->weekStart)) {
        preferences_->SetWeekStartOn(data->weekStart.GetValue());
    }
    if (Changed(data->autosaveTime)) {
        preferences_->SetAutosaveTime(data->autosaveTime.GetValue());
    }
    if (Changed(data->autosaveScope)) {
        preferences_->SetAutosaveAllProjects(data->autosaveScope.GetValue());
    }
    if (Changed(data->autosaveNaming)) {
        preferences_->SetAutosaveRename(data->autosaveNaming.GetValue());
    }
    if (Changed(data->reportFolder)) {
        preferences_->SetReportPath(data->reportFolder.GetValue());
    }
}

namespace hmp::dialogs {

SQPTimeRowsRead ReadTimeRows(const TimeRowTexts& rows) {
    SQPTimeRowsRead read;
    // Both ends count as inside, so shifts that merely touch are refused: after 8:00-12:00, a row
    // 12:00-17:00 fails because its start equals the earlier end.
    auto within = [&read](double time) {
        for (const SQPWorkingInterval& earlier : read.intervals) {
            if (time >= earlier.start && time <= earlier.end) {
                return true;
            }
        }
        return false;
    };
    // Covers the case that the end checks miss: 7:00-13:00 around an earlier 8:00-12:00 has
    // neither of its ends inside it.
    auto encloses = [&read](double start, double end) {
        for (const SQPWorkingInterval& earlier : read.intervals) {
            if (start <= earlier.start && end >= earlier.end) {
                return true;
            }
        }
        return false;
    };
    for (const auto& [start_text, end_text] : rows) {
        double start = 0.0;
        double end = 0.0;
        const bool start_ok = ParseTimeOfDay(start_text, &start);
        const bool end_ok = ParseTimeOfDay(end_text, &end);
        // The start is checked first, so its text is the one reported when both are unreadable. An
        // error return also carries no intervals, dropping those of the rows above.
        if (!start_text.empty() && !start_ok) {
            return {kTimeRowsBadFormat, start_text, {}};
        }
        if (!end_text.empty() && !end_ok) {
            return {kTimeRowsBadFormat, end_text, {}};
        }
        // Only an empty time gets this far unread. It ends the list without an error, and later
        // rows are not looked at: 8:00-12:00, a blank row and 13:00-17:00 give one interval.
        if (!start_ok || !end_ok) {
            break;
        }
        // Equal times are refused, and so is a shift across midnight: 22:00-6:00 ends before it
        // starts.
        if (end <= start) {
            return {kTimeRowsBadPeriod, {}, {}};
        }
        // An interval around an earlier one would be dropped by the calendar unseen.
        if (within(start) || within(end) || encloses(start, end)) {
            return {kTimeRowsBadStart, {}, {}};
        }
        read.intervals.push_back({start, end});
    }
    return read;
}

std::u16string TimeRowsMessage(const SQPTimeRowsRead& read) {
    switch (read.error) {
        case kTimeRowsBadFormat:
            return Keyed(texts::MessageCalendarInvalidFormat) + u": " + read.text;
        case kTimeRowsBadStart:
            return Keyed(texts::MessageCalendarInvalidStart);
        case kTimeRowsBadPeriod:
            return Keyed(texts::MessageCalendarInvalidPeriod);
        default:
            return {};
    }
}

void StoreWorkingWeek(CQPDefaultCalendar& calendar,
                      const std::vector<SQPWorkingInterval>& intervals,
                      const std::array<bool, 7>& working) {
    // The comparison goes by position. As the calendar keeps its intervals sorted, 13:00-17:00
    // typed above 8:00-12:00 counts as different and is stored again, with the same result.
    bool same = static_cast<size_t>(calendar.GetWorkingIntervalCount()) == intervals.size();
    // Differing counts leave same false from the start, so the loop never asks the calendar for an
    // index it lacks.
    for (size_t i = 0; same && i < intervals.size(); ++i) {
        same = calendar.GetWorkingInterval(static_cast<int32_t>(i)) == intervals[i];
    }
    if (!same) {
        // The old intervals go first, so the new ones are not added among them.
        calendar.GetData().intervals.clear();
        for (const SQPWorkingInterval& interval : intervals) {
            calendar.AddWorkingInterval(interval.start, interval.end);
        }
    }
    // The days are written even when the intervals matched, because the comparison above does not
    // cover them.
    for (int32_t day = 0; day < 7; ++day) {
        calendar.SetWorkingDay(day, working[static_cast<size_t>(day)]);
    }
}

}  // namespace hmp::dialogs
