/*
 * Stands in for the application's preferences with values held in memory. Each setter stores its
 * value and then appends its name to a shared log, so a test can check both the result and the
 * order of the calls. Currency settings are changed on the format manager itself and leave no
 * trace in the log.
 */
#pragma once
// Preferences for the preferences sheet's tests: plain values, a real format manager and
// default calendar, and the names of the setters called, in order.

#include <string>
#include <vector>

#include "dialogs/settings_dlg_controller.h"
#include "model/scheduling/default_calendar.h"
#include "reports/format_manager.h"

namespace settings_test {

class RecordedPreferences : public IQPPreferences {
public:
    bool GetShowStartupDialog() const override { return show; }
    void SetShowStartupDialog(bool value) override {
        show = value;
        log.push_back("ShowStartupDialog");
    }
    IQLFormatManager& GetFormatManager() override { return formats; }
    CQPDefaultCalendar& GetDefaultCalendar() override { return calendar; }
// Defines a getter and a logging setter over one integer member. The log gets the preference's
// name and not the member's, so SetWeekStartOn records "WeekStartOn" while changing weekStart.
#define HMP_PREFERENCE(Name, member)         \
    int32_t Get##Name() const override {     \
        return member;                       \
    }                                        \
    void Set##Name(int32_t value) override { \
        member = value;                      \
        log.push_back(#Name);                \
    }
    HMP_PREFERENCE(StartView, startView)
    HMP_PREFERENCE(HoursPerDay, hoursPerDay)
    HMP_PREFERENCE(HoursPerWeek, hoursPerWeek)
    HMP_PREFERENCE(DaysPerMonth, daysPerMonth)
    HMP_PREFERENCE(WeekStartOn, weekStart)
    HMP_PREFERENCE(AutosaveTime, autosave)
    HMP_PREFERENCE(AutosaveAllProjects, scope)
    HMP_PREFERENCE(AutosaveRename, rename)
#undef HMP_PREFERENCE
    std::u16string GetReportPath() const override {
        return folder;
    }
    void SetReportPath(const std::u16string& path) override {
        folder = path;
        log.push_back("ReportPath");
    }

    bool show = true;
    CQLFormatManager formats;
    CQPDefaultCalendar calendar;
    // The tests rely on these starting values: a field set to 8 hours per day is no change, for
    // example.
    int32_t startView = 0, hoursPerDay = 8, hoursPerWeek = 40, daysPerMonth = 20, weekStart = 0,
            autosave = 15, scope = 0, rename = 1;
    std::u16string folder = u"/home/user/Reports/";
    // Grows with every setter call, even one that stores the same value, and is not cleared here.
    std::vector<std::string> log;
};

}  // namespace settings_test
