#pragma once
// The time axis of one project's Gantt chart: two tiers (a top tier and a bottom tier with a
// count), the scale in bottom-tier cells per day, the start date at the chart's left edge and
// the date range the chart must reach. It maps dates to chart x and back, rounds and steps
// dates on the grid of its units, cuts x ranges into labelled ticks, moves bar ends out of
// non-working time and keeps a scroll model of its own (frame and scroll position, x in the
// same units as the chart, origin at the rounded range start).
//
// Protocol: the start date is always a rounded date; SetStartDate re-rounds, lays the scroll
// model out and tells the listeners only when the rounded start moved. Tier settings change no
// undo step: the undo record is empty, so Undo never touches a time scale.
//
// Every walk over the grid is bounded: the cell around a date is found in closed form and a
// tier holds at most one tick more than its x range holds cells.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "framework/kernel/state_undo_object.h"
#include "framework/services/geometry.h"
#include "views/time_scale_factory.h"

class CZRArch;
class IQPCalendarMS;
class CQPTimeScaleEventManager;

enum QPTimeScaleUnits : int32_t {
    kQPUnitYears = 0,
    kQPUnitHalfYears = 1,
    kQPUnitQuarters = 2,
    kQPUnitMonths = 3,
    kQPUnitThirdsOfMonths = 4,
    kQPUnitWeeks = 5,
    kQPUnitDays = 6,
    kQPUnitHours = 7,
    kQPUnitMinutes = 8,
};

enum QPTimeScaleAlign : int32_t {
    kQPAlignLeft = 0,
    kQPAlignCenter = 1,
    kQPAlignRight = 2,
};

// One tick of a tier: the start of its cell, that date's chart x and its label.
struct QPTimeScaleTick {
    double date = 0.0;
    double x = 0.0;
    std::u16string label;
};

// Hears a time scale's scale and start changes. Either side's destruction detaches the other.
class CQPTimeScaleEventListener {
public:
    CQPTimeScaleEventListener() = default;
    // Leaves its time scale.
    virtual ~CQPTimeScaleEventListener();
    CQPTimeScaleEventListener(const CQPTimeScaleEventListener&) = delete;
    CQPTimeScaleEventListener& operator=(const CQPTimeScaleEventListener&) = delete;

    virtual void OnScaleChanged() {}
    virtual void OnStartChanged(double oldStart) {}

    // Forwarders to the time scale; detached, they answer the date itself, 0, false and the
    // date itself.
    double DateToViewX(double date) const;
    double GetStartDate() const;
    bool GetCellAround(double date, double& cellStart, double& cellEnd) const;
    double SnapStart(double date) const;
    double SnapEnd(double date) const;

    CQPTimeScaleEventManager* GetTimeScale() const { return timeScale_; }
    // A disabled listener hears nothing.
    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

private:
    friend class CQPTimeScaleEventManager;
    CQPTimeScaleEventManager* timeScale_ = nullptr;
    bool enabled_ = true;
};

// The time scale's interface and its ordered list of listeners (not owned).
class CQPTimeScaleEventManager {
public:
    CQPTimeScaleEventManager() = default;
    // Detaches every listener still registered.
    virtual ~CQPTimeScaleEventManager();
    CQPTimeScaleEventManager(const CQPTimeScaleEventManager&) = delete;
    CQPTimeScaleEventManager& operator=(const CQPTimeScaleEventManager&) = delete;

    virtual double DateToViewX(double date) const = 0;
    virtual double ViewXToDate(double x) const = 0;
    virtual double GetStartDate() const = 0;
    virtual double GetRoundedRangeStart() const = 0;
    virtual void SetStartDate(double date) = 0;
    virtual int32_t GetBottomTierUnits() const = 0;
    virtual bool GetCellAround(double date, double& cellStart, double& cellEnd) const = 0;
    virtual void SetRange(double start, double end) = 0;
    virtual void GetRoundedRange(double& first, double& last) const = 0;
    virtual double SnapStartToWorkingTime(double date) const = 0;
    virtual double SnapEndToWorkingTime(double date) const = 0;

    // Appends the listener (moving it from any other time scale); a listener already here
    // stays where it is.
    void AddListener(CQPTimeScaleEventListener* listener);
    void RemoveListener(CQPTimeScaleEventListener* listener);
    const std::vector<CQPTimeScaleEventListener*>& GetListeners() const { return listeners_; }

protected:
    // Each enabled listener in list order; one that leaves meanwhile is not called.
    void NotifyScaleChanged();
    void NotifyStartChanged(double oldStart);

private:
    template <class Call>
    void Notify(Call call);

    std::vector<CQPTimeScaleEventListener*> listeners_;
};

// Its undo record: no fields, so copies copy nothing and any two are equal.
class CQPTimeScaleProp : public CZRStateUndoObjectData {};

class CQPTimeScale : public CQPTimeScaleEventManager,
                     public CZRStateUndoObject,
                     public IQPProjectTimeScale {
public:
    static constexpr int32_t kUnitCount = 9;
    static constexpr int32_t kZoomLevelCount = 9;
    // Bytes of the stored record.
    static constexpr int32_t kRecordSize = 56;

    // Weeks over Days, count 1, scale 1, starting today (UTC) with a range of 28 days.
    // The time scale is not registered with an undo manager: its record is empty, and a
    // registered object may be deleted by the manager (a rolled-back group, the manager's end)
    // while its owner still holds it.
    CQPTimeScale();
    ~CQPTimeScale() override;

    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQPTimeScaleProp>();
    }

    // The 56-byte record. A load takes valid fields as stored, bit for bit, and gives a field
    // that is out of range (a unit outside 0..8, an alignment outside 0..2, a count below 1, a
    // week start outside 0..6, a scale not finite and positive, a date not finite) its
    // default; it neither lays out nor notifies. A cut record fails the archive.
    void Serialize(CZRArch& archive) override;

    // --- the interface -------------------------------------------------------------------
    double DateToViewX(double date) const override;
    double ViewXToDate(double x) const override;
    double GetStartDate() const override { return startDate_; }
    double GetRoundedRangeStart() const override;
    // Rounds the date to the bottom tier; when that moves the start: stores it, lays out and
    // tells the listeners the old start.
    void SetStartDate(double date) override;
    int32_t GetBottomTierUnits() const override { return bottomUnit_; }
    // The bottom-tier cell holding the date. Past the start date a date on a boundary opens the
    // cell starting there; at or before the start it closes the cell ending there. Always true.
    bool GetCellAround(double date, double& cellStart, double& cellEnd) const override;
    void SetRange(double start, double end) override;
    void GetRoundedRange(double& first, double& last) const override;
    // With a calendar and a Days or Hours bottom tier, bar ends move out of non-working time
    // on the tier's grid; otherwise the date comes back unchanged.
    double SnapStartToWorkingTime(double date) const override;
    double SnapEndToWorkingTime(double date) const override;
    // Refreshes the scroll model from the range, the start date and the scale.
    virtual void UpdateLayout();

    // --- settings ------------------------------------------------------------------------
    double GetScale() const { return scale_; }
    double GetRangeStart() const { return rangeStart_; }
    double GetRangeEnd() const { return rangeEnd_; }
    int32_t GetTopTierUnits() const { return topUnit_; }
    int32_t GetBottomTierCount() const { return bottomCount_; }
    int32_t GetTopTierAlign() const { return topAlign_; }
    int32_t GetBottomTierAlign() const { return bottomAlign_; }
    int32_t GetWeekStart() const { return weekStart_; }
    IQPCalendarMS* GetCalendar() const { return calendar_; }

    // Store the unit only; the caller re-rounds with ResetScale and SetStartDate.
    void SetTopTierUnits(int32_t unit) { topUnit_ = unit; }
    void SetBottomTierUnits(int32_t unit) { bottomUnit_ = unit; }
    // A new count re-rounds the start date.
    void SetBottomTierCount(int32_t count);
    void SetTopTierAlign(int32_t align) { topAlign_ = align; }
    void SetBottomTierAlign(int32_t align) { bottomAlign_ = align; }
    void SetWeekStart(int32_t weekStart) { weekStart_ = weekStart; }
    // Not owned; null turns snapping off.
    void SetCalendar(IQPCalendarMS* calendar) { calendar_ = calendar; }
    // Stored unrounded; each lays out.
    void SetRangeStart(double date);
    void SetRangeEnd(double date);
    // Scale = units per day of the bottom unit / count; tells the listeners.
    void ResetScale();

    // --- zoom ----------------------------------------------------------------------------
    // A level outside 0..8 changes nothing.
    void SetZoomLevel(int32_t level);
    // The nearest level, a tie going to the finer one.
    static int32_t FindZoomLevel(double scale);
    void ZoomIn();
    void ZoomOut();
    bool CanZoomIn(int32_t& next) const;
    bool CanZoomOut(int32_t& previous) const;

    // --- the grid ------------------------------------------------------------------------
    // Nominal units per day (a year 1/372, a month 1/31, ...); 1 for a value outside 0..8.
    static double UnitsPerDay(int32_t unit);
    // Rounds to the nearest boundary of a grid of count units (see the table of units); Hours
    // and Minutes counts that do not divide 24 or 60 leave the date alone. Weeks round on a grid
    // anchored at OLE day 1 + week start, so they fall on the week-start day.
    static void RoundDate(int32_t unit, int32_t count, double& date, int32_t weekStart);
    // Moves the date to the start of the unit holding it plus n units (clears the seconds); a
    // value outside 0..8 steps by days.
    static void StepDate(int32_t unit, int32_t n, double& date, int32_t weekStart);
    // The x length of one bottom-tier cell per unit of scale, before the 0.4 factor.
    double GetCellWidth() const;
    double DateToX(double date) const;
    double XToDate(double x) const;
    // The start date by one top-tier unit (topTier) or one bottom-tier step; the range widens
    // to keep the start inside it.
    void StepForward(bool topTier);
    void StepBack(bool topTier);

    // --- ticks and labels ----------------------------------------------------------------
    void BuildTicks(std::vector<QPTimeScaleTick>& top, std::vector<QPTimeScaleTick>& bottom,
                    double leftX, double rightX) const;
    // count -1 marks the top tier (a step of 1 and top-tier labels). The list starts at or
    // before leftX and ends with the first tick at or past rightX.
    void BuildTierTicks(std::vector<QPTimeScaleTick>& ticks, int32_t unit, int32_t count,
                        double leftX, double rightX) const;
    static void FormatTickLabel(std::u16string& text, double date, int32_t unit, bool topTier);

    // True when a calendar is set and finds no working time from one date to the other.
    bool IsNonWorkingSpan(double from, double to) const;

    // --- scroll model --------------------------------------------------------------------
    const CZRRect& GetViewFrame() const { return frame_; }
    const CZRPoint& GetScrollPosition() const { return scroll_; }
    // Horizontal scroll validation: kind 0 (thumb, home, end) sets the start date from x;
    // kind 1 (line) steps one bottom-tier step, kind 2 (page) one top-tier unit, back when x
    // lies before the current scroll x. Returns x.
    double OnScroll(int32_t kind, double x);

private:
    // 0.4 x cell width x scale: x per day.
    double XPerDay() const;
    bool HasNoWork(double from, double to) const;

    double scale_ = 1.0;
    double startDate_ = 0.0;
    double rangeStart_ = 0.0;
    double rangeEnd_ = 0.0;
    int32_t topUnit_ = kQPUnitWeeks;
    int32_t bottomUnit_ = kQPUnitDays;
    int32_t topAlign_ = kQPAlignLeft;
    int32_t bottomAlign_ = kQPAlignCenter;
    int32_t bottomCount_ = 1;
    int32_t weekStart_ = 0;
    IQPCalendarMS* calendar_ = nullptr;

    CZRRect frame_;
    CZRPoint scroll_;
};

// Makes the document's project time scales.
class CQPTimeScaleFactory : public IQPTimeScaleFactory {
public:
    std::unique_ptr<IQPProjectTimeScale> CreateTimeScale() override;
};

namespace hmp::gantt {

// Seconds since 1970 (UTC); tests pin the clock, null restores the system clock.
using Clock = std::time_t (*)();
void SetClock(Clock clock);
// Today's date in UTC at 00:00, as an OLE date.
double TodayUtc();

}  // namespace hmp::gantt
