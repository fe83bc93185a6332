#pragma once
// The working-time calendar dialog's model side (dialog 7): an edited copy of the project
// calendar and of every work resource's calendar, the effective day of a week day or a date
// through each calendar's base chain, the commit of the day controls to a selection of week
// days and dates, and the write-back of every calendar in one kernel transaction (one undo
// step).
//
// Week days run 0 Sunday .. 6 Saturday; dates are OLE dates keyed by their whole-day number;
// times are fractions of a day, equal within 1e-6.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/dialog.h"
#include "framework/kernel/kernel.h"
#include "model/class_ids.h"
#include "ui/view/calendar_ctrl.h"

class IQPCalendarMS;

// One day's working time as the dialog edits it: at most five shifts.
struct SQPCalendarEditDay {
    static constexpr int32_t kMaxShifts = 5;
    struct Shift {
        double start = 0.0;
        double end = 0.0;
    };
    bool working = false;
    int32_t shiftCount = 0;
    std::array<Shift, kMaxShifts> shifts{};
};

// The edited copy of one calendar.
struct SQPCalendarEdit {
    IQPCalendarMS* calendar = nullptr;  // not owned
    // The record of the calendar's base calendar in the same list; null when none.
    SQPCalendarEdit* base = nullptr;
    std::array<bool, 7> inherit{};  // set: the week day follows the base
    std::array<SQPCalendarEditDay, 7> weekDays{};
    std::map<int32_t, SQPCalendarEditDay> exceptedDays;  // by whole-day number
};

struct SQPCalendarDayView;

// What the dialog's day controls hold, read by the commit. Radio choices: the three day kinds,
// or none when nothing is checked.
class IQPCalendarDayControls {
public:
    enum DayKind : int32_t { kNone = -1, kDefault = 0, kNondefault = 1, kNonworking = 2 };
    virtual ~IQPCalendarDayControls() = default;
    virtual int32_t GetDayKind() const = 0;
    // Set when a radio button was clicked or a time edit reformatted.
    virtual bool IsModified() const = 0;
    // Set when the text of a time edit changed.
    virtual bool IsEdited() const = 0;
    virtual std::u16string GetTimeText(bool start, int32_t row) const = 0;
    // A refused time puts the focus on its edit.
    virtual void FocusTimeEdit(bool start, int32_t row) = 0;
    // Shows the focus day (radios, rows, enabled states) and clears both flags.
    virtual void ShowDay(const SQPCalendarDayView& view) = 0;
};

// What the day controls show for the focus day.
struct SQPCalendarDayView {
    bool hasFocus = false;
    int32_t dayKind = IQPCalendarDayControls::kNone;
    bool shiftsEnabled = false;
    std::array<std::u16string, SQPCalendarEditDay::kMaxShifts> starts;
    std::array<std::u16string, SQPCalendarEditDay::kMaxShifts> ends;
};

class CQPEditCalendarDlgData : public CQLDlgData {
public:
    // Empties the data, then one record per calendar, the base links and the default week.
    void LoadCalendars(const std::vector<IQPCalendarMS*>& calendars);
    void ClearCalendars();
    // No change when no record holds the calendar.
    void SelectCalendar(IQPCalendarMS* calendar);
    SQPCalendarEdit* GetCurrentCalendar() const { return current_; }
    const std::vector<std::unique_ptr<SQPCalendarEdit>>& GetCalendars() const { return calendars_; }
    const std::array<SQPCalendarEditDay, 7>& GetDefaultWeek() const { return defaultWeek_; }

    // The effective day of the current calendar (null without one): differs against the
    // default week's day, inherited when the current calendar does not hold it itself.
    const SQPCalendarEditDay* GetWeekdayRecord(int32_t weekday, bool* differs,
                                               bool* inherited) const;
    const SQPCalendarEditDay* GetDateRecord(double date, bool* differs, bool* inherited) const;
    // Null: the week day follows the base again (the date loses its own day).
    void SetWeekdayRecord(int32_t weekday, const SQPCalendarEditDay* day);
    void SetDateRecord(double date, const SQPCalendarEditDay* day);

    // 2 non-working, 3 working other than the default week, else 1.
    int32_t GetDayStyle(double date) const;
    // The controls' state for a week-day header (weekday >= 0) or a date (date > 0).
    SQPCalendarDayView DescribeDay(int32_t weekday, double date) const;
    // Stores the controls' day into every selected week day and date. False, with a message
    // shown and nothing stored, when a time or a shift is refused.
    bool CommitSelection(IQPCalendarDayControls& controls, const std::vector<int32_t>& weekdays,
                         const std::vector<double>& dates);

    // Every record back into its calendar, in list order; the caller brackets it.
    void ApplyToCalendars();

private:
    const SQPCalendarEditDay& EffectiveWeekday(const SQPCalendarEdit* from, int32_t weekday) const;
    bool Differs(const SQPCalendarEditDay& day, int32_t weekday) const;

    std::array<SQPCalendarEditDay, 7> defaultWeek_{};
    // The application default calendar's intervals, at most five.
    std::vector<SQPCalendarEditDay::Shift> defaultShifts_;
    SQPCalendarEdit* current_ = nullptr;
    std::vector<std::unique_ptr<SQPCalendarEdit>> calendars_;
};

class CQPEditCalendarDlgController : public CQLDialogController, public CValueStateListener {
public:
    std::unique_ptr<CQLDlgData> CreateData() override;
    // BeginApply, the data's write-back, EndApply.
    void Apply() override;
    void BeginApply() override;
    void EndApply() override;

    // Keeps the kernel and reloads: the project calendar, then each work resource's calendar.
    void SetKernel(CZRKernel<ql_ClassID>* kernel);
    std::vector<IQPCalendarMS*> GetCalendars() const { return calendars_; }
    CZRKernel<ql_ClassID>* GetKernel() const { return kernel_; }
    CQPEditCalendarDlgData* GetCalendarData() const;

    // The first day of the week the month view starts with (0 Sunday .. 6 Saturday).
    int32_t GetWeekStart() const { return weekStart_; }
    void SetWeekStart(int32_t day) { weekStart_ = day; }

private:
    CZRKernel<ql_ClassID>* kernel_ = nullptr;  // not owned
    std::vector<IQPCalendarMS*> calendars_;
    int32_t weekStart_ = 0;
};

// The dialog's side of the month view: colours each date by its day style, commits the day
// controls to the old selection before every selection change (a refusal restores it) and shows
// the new focus day.
class CQPEditCalendarViewListener : public IZRCalendarCtrlListener {
public:
    CQPEditCalendarViewListener(CQPEditCalendarDlgController* controller,
                                IQPCalendarDayControls* controls)
        : controller_(controller), controls_(controls) {}

    int32_t GetDayKind(CZRCalendarCtrl* ctrl, double date) override;
    bool CanChangeSelection(CZRCalendarCtrl* ctrl, const std::vector<int32_t>& oldWeekdays,
                            const std::vector<double>& oldDates) override;
    void OnSelectionChanged(CZRCalendarCtrl* ctrl) override { ShowFocusDay(ctrl); }

    // The commit of the view's current selection, before OK, Apply and a calendar change.
    bool CommitCurrent(CZRCalendarCtrl* ctrl);
    void ShowFocusDay(CZRCalendarCtrl* ctrl);

private:
    CQPEditCalendarDlgData* Data() const;

    CQPEditCalendarDlgController* controller_;  // not owned
    IQPCalendarDayControls* controls_;          // not owned
};
