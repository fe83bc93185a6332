#pragma once
// The preferences sheet's model side (dialog 15). A run loads the application's preferences
// into fields that remember their loaded values; Apply writes "ShowStartupDialog" at once and
// then only the fields the user changed, so several Applies in one run and a Cancel after an
// Apply keep what was written. The calendar page writes the working days and times into the
// default calendar itself, before Apply.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/dialog.h"
#include "dialogs/report_wizard_dlg_controller.h"
#include "model/scheduling/calendar_types.h"

class CQPDefaultCalendar;
class IQLFormatManager;

// What the sheet reads and writes of the application's preferences.
class IQPPreferences : public IQPReportPathPreference {
public:
    virtual bool GetShowStartupDialog() const = 0;
    // Stores the flag and writes it to the settings at once.
    virtual void SetShowStartupDialog(bool show) = 0;
    virtual IQLFormatManager& GetFormatManager() = 0;
    virtual CQPDefaultCalendar& GetDefaultCalendar() = 0;
    virtual int32_t GetStartView() const = 0;
    virtual void SetStartView(int32_t view) = 0;
    virtual int32_t GetHoursPerDay() const = 0;
    virtual void SetHoursPerDay(int32_t hours) = 0;
    virtual int32_t GetHoursPerWeek() const = 0;
    virtual void SetHoursPerWeek(int32_t hours) = 0;
    virtual int32_t GetDaysPerMonth() const = 0;
    virtual void SetDaysPerMonth(int32_t days) = 0;
    // Tells the listeners (every Gantt chart moves its weeks).
    virtual int32_t GetWeekStartOn() const = 0;
    virtual void SetWeekStartOn(int32_t day) = 0;
    // Restarts or stops the auto-save timer.
    virtual int32_t GetAutosaveTime() const = 0;
    virtual void SetAutosaveTime(int32_t minutes) = 0;
    virtual int32_t GetAutosaveAllProjects() const = 0;
    virtual void SetAutosaveAllProjects(int32_t all) = 0;
    virtual int32_t GetAutosaveRename() const = 0;
    virtual void SetAutosaveRename(int32_t rename) = 0;
};

class CQPSettingsDlgData : public CQLDlgData {
public:
    static constexpr int32_t kCurrencySymbol = 0;
    static constexpr int32_t kCostFormat = 1;
    static constexpr int32_t kCurrencyDigits = 2;
    static constexpr int32_t kStartView = 3;
    static constexpr int32_t kHoursPerDay = 4;
    static constexpr int32_t kHoursPerWeek = 5;
    static constexpr int32_t kDaysPerMonth = 6;
    static constexpr int32_t kWeekStart = 7;
    static constexpr int32_t kAutosaveTime = 8;
    static constexpr int32_t kAutosaveScope = 9;
    static constexpr int32_t kAutosaveNaming = 10;
    static constexpr int32_t kReportFolder = 11;
    static constexpr int32_t kFieldCount = 12;

    bool showStartupDialog = false;
    CValueStateT<std::u16string, kCurrencySymbol> currencySymbol{this};
    CValueStateT<int32_t, kCostFormat> costFormat{this, 0};
    CValueStateT<int32_t, kCurrencyDigits> currencyDigits{this, 2};
    CValueStateT<int32_t, kStartView> startView{this, 0};
    CValueStateT<int32_t, kHoursPerDay> hoursPerDay{this, 8};
    CValueStateT<int32_t, kHoursPerWeek> hoursPerWeek{this, 40};
    CValueStateT<int32_t, kDaysPerMonth> daysPerMonth{this, 20};
    CValueStateT<int32_t, kWeekStart> weekStart{this, 0};
    CValueStateT<int32_t, kAutosaveTime> autosaveTime{this, 0};
    CValueStateT<int32_t, kAutosaveScope> autosaveScope{this, 0};
    CValueStateT<int32_t, kAutosaveNaming> autosaveNaming{this, 0};
    CValueStateT<std::u16string, kReportFolder> reportFolder{this};
    CQPDefaultCalendar* calendar = nullptr;  // the application's, not owned
};

class CQPSettingsDlgController : public CQLDialogController, public CValueStateListener {
public:
    std::unique_ptr<CQLDlgData> CreateData() override;
    // Keeps the preferences (not owned) and loads every field unchanged.
    void LoadPreferences(IQPPreferences* preferences);
    // Runs the sheet on the page of the index.
    int32_t DoModalAtPage(int32_t page);
    // "ShowStartupDialog" always, then each changed field. Nothing without data or
    // preferences.
    void Apply() override;

    CQPSettingsDlgData* GetSettingsData() const;
    IQPPreferences* GetPreferences() const { return preferences_; }
    int32_t GetStartPage() const { return startPage_; }

private:
    IQPPreferences* preferences_ = nullptr;
    int32_t startPage_ = 0;
};

namespace hmp::dialogs {

inline constexpr int32_t kTimeRowCount = 5;

// The calendar page's time rows as typed: (start, end) texts.
using TimeRowTexts = std::array<std::pair<std::u16string, std::u16string>, kTimeRowCount>;

inline constexpr int32_t kTimeRowsOk = 0;
inline constexpr int32_t kTimeRowsBadFormat = 1;  // "Incorrect time format: <text>"
inline constexpr int32_t kTimeRowsBadStart = 2;   // starts within an earlier shift
inline constexpr int32_t kTimeRowsBadPeriod = 3;  // ends at or before its start

struct SQPTimeRowsRead {
    int32_t error = kTimeRowsOk;
    std::u16string text;  // the offending text of a format error
    std::vector<SQPWorkingInterval> intervals;
};

// Reads the rows in order: a row with an empty or unreadable time ends the reading (after an
// unreadable non-empty text is reported); an interval must end after it starts and must not
// touch or enclose an earlier one.
SQPTimeRowsRead ReadTimeRows(const TimeRowTexts& rows);
// The message of a read's error; empty without one.
std::u16string TimeRowsMessage(const SQPTimeRowsRead& read);

// Replaces the calendar's intervals when they differ from `intervals` (the calendar sorts
// them) and sets the seven working days, Sunday first.
void StoreWorkingWeek(CQPDefaultCalendar& calendar,
                      const std::vector<SQPWorkingInterval>& intervals,
                      const std::array<bool, 7>& working);

}  // namespace hmp::dialogs
