#pragma once
// The one process-wide object that holds the user's preferences and what every document and
// dialog shares: the dialog controllers by number, the user-defined filters, the default
// working calendar, the dialog font source and the cost format manager.
//
// Made at start-up, it reads "Preferences" and then "Filters" from the settings store; when it
// goes at exit it writes "Preferences" back ("Filters" is written by the filter dialog;
// "ShowStartupDialog" at once, by whoever changes it). Registry problems never stop the start:
// a missing or out-of-range value keeps its default, and any defect in "Filters" leaves no
// filters at all rather than a partial list.
//
// It is also a broadcaster: listeners hear a CQPNotificationApplicationMessage of kind 0 (with
// the new day) when the week start changes.

#include <cstdint>
#include <memory>
#include <string>

#include "dialogs/dialog_factory.h"
#include "dialogs/report_wizard_dlg_controller.h"
#include "dialogs/settings_dlg_controller.h"
#include "framework/kernel/broadcaster.h"
#include "framework/kernel/notification.h"
#include "framework/services/filter_manager.h"
#include "model/scheduling/default_calendar.h"
#include "reports/format_manager.h"
#include "ui/graphics/font_data_src.h"

class CQPNotificationApplicationMessage : public CZRNotificationMessage {
public:
    static constexpr int32_t kWeekStartChanged = 0;

    CQPNotificationApplicationMessage(int32_t kind, int32_t param)
        : CZRNotificationMessage(kind, param, 0) {}
    const ClassID* GetTypeDescriptor() const override;
};

// The main frame's auto-save timer, as the application data drives it.
class IQPAutosaveTimer {
public:
    virtual ~IQPAutosaveTimer() = default;
    virtual void StopAutosaveTimer() = 0;
    virtual void StartAutosaveTimer(int32_t minutes) = 0;
};

class CQPApplicationData : public CZRBroadcaster, public IQPPreferences {
public:
    // Views a new document opens in.
    static constexpr int32_t kStartViewGantt = 0;
    static constexpr int32_t kStartViewProjects = 1;

    // Reads the preferences and the filters.
    CQPApplicationData();
    // Writes the preferences.
    ~CQPApplicationData() override;

    const ClassID* GetTypeDescriptor() const override;

    CQLDialogFactory& GetDialogFactory() { return dialog_factory_; }
    CZRFilterManager& GetFilterManager() { return filter_manager_; }
    // The process's default calendar itself (GetApplicationDefaultCalendar), not a copy.
    CQPDefaultCalendar& GetDefaultCalendar() override { return *default_calendar_; }
    CQLFormatManager& GetFormatManager() override { return *format_manager_; }
    // The face and size of the fonts the dialog grids use: "Arial", both sets at 8 points.
    CZRFontDataSrc& GetFontSource() { return font_source_; }

    int32_t GetStartView() const override { return start_view_; }
    void SetStartView(int32_t view) override { start_view_ = view; }
    int32_t GetHoursPerDay() const override { return hours_per_day_; }
    void SetHoursPerDay(int32_t hours) override { hours_per_day_ = hours; }
    int32_t GetHoursPerWeek() const override { return hours_per_week_; }
    void SetHoursPerWeek(int32_t hours) override { hours_per_week_ = hours; }
    int32_t GetDaysPerMonth() const override { return days_per_month_; }
    void SetDaysPerMonth(int32_t days) override { days_per_month_ = days; }
    // 0 the active document only, 1 every open document.
    int32_t GetAutosaveAllProjects() const override { return autosave_all_projects_; }
    void SetAutosaveAllProjects(int32_t all) override { autosave_all_projects_ = all; }
    // 0 overwrite the document's file, 1 write a copy named "C_" + the file name.
    int32_t GetAutosaveRename() const override { return autosave_rename_; }
    void SetAutosaveRename(int32_t rename) override { autosave_rename_ = rename; }
    // The folder report files go to, with its trailing separator.
    std::u16string GetReportPath() const override { return report_path_; }
    void SetReportPath(const std::u16string& path) override { report_path_ = path; }
    bool GetShowStartupDialog() const override { return show_startup_dialog_; }
    // Stores the flag and writes it to the settings at once.
    void SetShowStartupDialog(bool show) override;

    int32_t GetWeekStartOn() const override { return week_start_on_; }
    // Stores the day (0 Sunday .. 6 Saturday) and tells every listener (kind 0).
    void SetWeekStartOn(int32_t day) override;

    int32_t GetAutosaveTime() const override { return autosave_time_; }
    // On a change only: stores the interval, then stops the auto-save timer for 0 or restarts
    // it with the new interval.
    void SetAutosaveTime(int32_t minutes) override;
    // The main frame's timer; null (the default) while there is no main frame.
    void SetAutosaveTimer(IQPAutosaveTimer* timer) { autosave_timer_ = timer; }

private:
    void ReadPreferences();
    void ReadWorkingTime(class CZRPreferencesArch& arch);
    void ReadFilters();
    void WritePreferences();

    CQLDialogFactory dialog_factory_;
    CZRFilterManager filter_manager_;
    CQPDefaultCalendar* default_calendar_;  // the process's, not owned
    std::unique_ptr<CQLFormatManager> format_manager_;
    int32_t start_view_ = kStartViewGantt;
    int32_t hours_per_day_ = 8;
    int32_t hours_per_week_ = 40;
    int32_t days_per_month_ = 20;
    int32_t autosave_all_projects_ = 0;
    int32_t autosave_rename_ = 0;
    std::u16string report_path_;
    int32_t week_start_on_ = 0;
    int32_t autosave_time_ = 0;
    CZRFontDataSrc font_source_;
    bool show_startup_dialog_ = true;
    IQPAutosaveTimer* autosave_timer_ = nullptr;  // not owned
};

// The running application's data; null before the application made it and after it is gone.
CQPApplicationData* GetApplicationData();
// Called by the application object when it has made its data, and with null before deleting it.
void SetApplicationData(CQPApplicationData* data);
