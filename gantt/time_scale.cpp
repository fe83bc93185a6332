/*
 * Maps dates, held as day counts in doubles, to horizontal positions on a two-tier time axis and
 * back, and tells registered listeners when the mapping changes. The width of a day comes from the
 * two tier units, the bottom-tier count and a scale factor, which a zoom level sets together. The
 * start date, put on the bottom tier's grid by its setter, is the origin of one pair of
 * conversions; the other pair counts from date 0. Listeners and the time scale point at each
 * other, and the destructor of either side unhooks the other.
 */
#include "gantt/time_scale.h"

#include <algorithm>
#include <cmath>

#include "framework/persistence/arch.h"
#include "framework/services/date_time.h"
#include "gantt/time_scale_grid_p.h"

using hmp::gantt::grid::FloorDiv;
using hmp::gantt::grid::FloorMod;
using hmp::gantt::grid::UnitIndex;

namespace {

// One bottom-tier cell's base width per bottom unit, and a top-tier cell's minimum width per
// top unit.
constexpr double kBaseWidth[CQPTimeScale::kUnitCount] = {70, 80, 110, 100, 70, 120, 70, 70, 70};
// Also serves as the cell width itself when both tiers use the same unit.
constexpr double kMinTopWidth[CQPTimeScale::kUnitCount] = {120, 180, 250, 220, 260,
                                                           220, 230, 120, 120};

struct ZoomLevel {
    int32_t top;
    int32_t bottom;
    int32_t count;
};

// Ordered from coarse to fine, so the scale rises from row to row; FindZoomLevel relies on this,
// and zooming moves by one row.
constexpr ZoomLevel kZoomLevels[CQPTimeScale::kZoomLevelCount] = {
    {kQPUnitYears, kQPUnitHalfYears, 1}, {kQPUnitYears, kQPUnitQuarters, 1},
    {kQPUnitQuarters, kQPUnitMonths, 1}, {kQPUnitMonths, kQPUnitWeeks, 1},
    {kQPUnitMonths, kQPUnitDays, 3},     {kQPUnitWeeks, kQPUnitDays, 1},
    {kQPUnitDays, kQPUnitHours, 6},      {kQPUnitDays, kQPUnitHours, 2},
    {kQPUnitHours, kQPUnitMinutes, 15},
};

// Bottom cells per day at a level: hours in steps of 6 give 24 / 6 = 4. SetZoomLevel computes its
// scale the same way, so FindZoomLevel finds a level just set again.
double LevelScale(int32_t level) {
    const ZoomLevel& row = kZoomLevels[level];
    return CQPTimeScale::UnitsPerDay(row.bottom) / row.count;
}

constexpr int32_t kDefaultRangeDays = 28;

hmp::gantt::Clock g_clock = nullptr;

}  // namespace

// --- today -------------------------------------------------------------------------------

namespace hmp::gantt {

// Null goes back to the system time.
void SetClock(Clock clock) {
    g_clock = clock;
}

// Whole days only: the time of day is dropped by rounding down, also before 1970. 172800 seconds
// give day 2, so 25571; -1 second gives day -1, so 25568.
double TodayUtc() {
    const std::time_t now = g_clock != nullptr ? g_clock() : std::time(nullptr);
    // 25569 is 1 January 1970 as an OLE date.
    return 25569.0 + static_cast<double>(FloorDiv(static_cast<int64_t>(now), 86400));
}

}  // namespace hmp::gantt

// --- listeners ---------------------------------------------------------------------------

CQPTimeScaleEventListener::~CQPTimeScaleEventListener() {
    if (timeScale_ != nullptr) {
        timeScale_->RemoveListener(this);
    }
}

// Without a time scale the date comes back unchanged, as do both snaps below.
double CQPTimeScaleEventListener::DateToViewX(double date) const {
    return timeScale_ != nullptr ? timeScale_->DateToViewX(date) : date;
}

double CQPTimeScaleEventListener::GetStartDate() const {
    return timeScale_ != nullptr ? timeScale_->GetStartDate() : 0.0;
}

// Returns false without a time scale and then leaves both outputs untouched.
bool CQPTimeScaleEventListener::GetCellAround(double date, double& cellStart,
                                              double& cellEnd) const {
    return timeScale_ != nullptr && timeScale_->GetCellAround(date, cellStart, cellEnd);
}

double CQPTimeScaleEventListener::SnapStart(double date) const {
    return timeScale_ != nullptr ? timeScale_->SnapStartToWorkingTime(date) : date;
}

double CQPTimeScaleEventListener::SnapEnd(double date) const {
    return timeScale_ != nullptr ? timeScale_->SnapEndToWorkingTime(date) : date;
}

// Listeners may outlive the manager; clearing their pointers keeps their destructors and queries
// from reaching it afterwards.
CQPTimeScaleEventManager::~CQPTimeScaleEventManager() {
    for (CQPTimeScaleEventListener* listener : listeners_) {
        listener->timeScale_ = nullptr;
    }
}

void CQPTimeScaleEventManager::AddListener(CQPTimeScaleEventListener* listener) {
    if (listener == nullptr ||
        std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) {
        return;
    }
    // A listener belongs to one manager at a time, so it leaves the old one before its pointer is
    // overwritten.
    if (listener->timeScale_ != nullptr) {
        listener->timeScale_->RemoveListener(listener);
    }
    listeners_.push_back(listener);
    listener->timeScale_ = this;
}

void CQPTimeScaleEventManager::RemoveListener(CQPTimeScaleEventListener* listener) {
    const auto found = std::find(listeners_.begin(), listeners_.end(), listener);
    if (found == listeners_.end()) {
        return;
    }
    listener->timeScale_ = nullptr;
    listeners_.erase(found);
}

template <class Call>
void CQPTimeScaleEventManager::Notify(Call call) {
    // A listener may leave, or destroy another, while it is told.
    const std::vector<CQPTimeScaleEventListener*> listeners = listeners_;
    for (CQPTimeScaleEventListener* listener : listeners) {
        // The membership test must come before IsEnabled, because a listener that has left may
        // already be destroyed and must not be dereferenced. One added during the round is not in
        // the copy and waits for the next round.
        if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end() &&
            listener->IsEnabled()) {
            call(*listener);
        }
    }
}

void CQPTimeScaleEventManager::NotifyScaleChanged() {
    Notify([](CQPTimeScaleEventListener& listener) { listener.OnScaleChanged(); });
}

void CQPTimeScaleEventManager::NotifyStartChanged(double oldStart) {
    Notify([oldStart](CQPTimeScaleEventListener& listener) { listener.OnStartChanged(oldStart); });
}

// --- the time scale ----------------------------------------------------------------------

CQPTimeScale::CQPTimeScale() {
    const double today = hmp::gantt::TodayUtc();
    startDate_ = today;
    rangeStart_ = today;
    rangeEnd_ = today + kDefaultRangeDays;
    NotifyScaleChanged();
}

CQPTimeScale::~CQPTimeScale() = default;

void CQPTimeScale::Serialize(CZRArch& archive) {
    if (archive.IsStoring()) {
        archive << scale_ << startDate_ << rangeStart_ << rangeEnd_ << topUnit_ << bottomUnit_
                << topAlign_ << bottomAlign_ << bottomCount_ << weekStart_;
        return;
    }
    // Everything is read into locals first, so a failed archive leaves the object as it was. The
    // reading order must match the storing order above.
    double scale = 0.0;
    double start = 0.0;
    double rangeStart = 0.0;
    double rangeEnd = 0.0;
    int32_t topUnit = 0;
    int32_t bottomUnit = 0;
    int32_t topAlign = 0;
    int32_t bottomAlign = 0;
    int32_t count = 0;
    int32_t weekStart = 0;
    archive >> scale >> start >> rangeStart >> rangeEnd >> topUnit >> bottomUnit >> topAlign >>
        bottomAlign >> count >> weekStart;
    if (archive.IsFailed()) {
        return;
    }
    const double today = hmp::gantt::TodayUtc();
    const auto unit = [](int32_t value, int32_t fallback) {
        return value >= 0 && value < kUnitCount ? value : fallback;
    };
    const auto align = [](int32_t value, int32_t fallback) {
        return value >= kQPAlignLeft && value <= kQPAlignRight ? value : fallback;
    };
    const auto date = [](double value, double fallback) {
        return std::isfinite(value) ? value : fallback;
    };
    // A zero scale would make XPerDay 0 and the conversions from x to a date would divide by it.
    scale_ = std::isfinite(scale) && scale > 0.0 ? scale : 1.0;
    startDate_ = date(start, today);
    rangeStart_ = date(rangeStart, today);
    rangeEnd_ = date(rangeEnd, today + kDefaultRangeDays);
    topUnit_ = unit(topUnit, kQPUnitWeeks);
    bottomUnit_ = unit(bottomUnit, kQPUnitDays);
    topAlign_ = align(topAlign, kQPAlignLeft);
    bottomAlign_ = align(bottomAlign, kQPAlignCenter);
    bottomCount_ = count >= 1 ? count : 1;
    weekStart_ = weekStart >= 0 && weekStart <= 6 ? weekStart : 0;
}

// With the scale of a zoom level, one bottom cell comes out 0.4 * GetCellWidth() wide whatever its
// unit. For 6-hour cells the scale is 4, so a cell width of 70 gives 0.4 * 70 * 4 = 112 per day,
// or 28 for each quarter of a day.
double CQPTimeScale::XPerDay() const {
    return 0.4 * GetCellWidth() * scale_;
}

// Counted from date 0, so moving the start date does not change the result; DateToX differs from
// it by the start date's own offset.
double CQPTimeScale::DateToViewX(double date) const {
    return XPerDay() * date;
}

double CQPTimeScale::ViewXToDate(double x) const {
    return x / XPerDay();
}

double CQPTimeScale::DateToX(double date) const {
    return XPerDay() * (date - startDate_);
}

double CQPTimeScale::XToDate(double x) const {
    return startDate_ + x / XPerDay();
}

double CQPTimeScale::GetCellWidth() const {
    const int32_t top = UnitIndex(topUnit_);
    const int32_t bottom = UnitIndex(bottomUnit_);
    double width = top == bottom ? kMinTopWidth[top] : kBaseWidth[bottom];
    // Bottom cells in one top cell, from the exact ratio of the nominal lengths: in plain
    // doubles a quarter over months comes out as 2.9999999999999996.
    int64_t cells = hmp::gantt::grid::NominalRatio(top, bottom) / std::max(bottomCount_, 1);
    // The integer division gives 0 when the count spans more than a whole top cell; at least one
    // cell is needed for the division below.
    if (cells < 1) {
        cells = 1;
    }
    const double minimum = kMinTopWidth[top];
    // Widens the bottom cells until together they fill the top cell's minimum: two cells of 80
    // make 160, so under a minimum of 180 each becomes 90.
    if (static_cast<double>(cells) * width < minimum) {
        width = minimum / static_cast<double>(cells);
    }
    return width;
}

double CQPTimeScale::UnitsPerDay(int32_t unit) {
    return hmp::gantt::grid::UnitsPerDay(unit);
}

void CQPTimeScale::SetStartDate(double date) {
    if (!std::isfinite(date)) {
        return;
    }
    // Rounding comes before the comparison, so a date that lands on the current start causes
    // neither a layout nor a notification.
    RoundDate(bottomUnit_, bottomCount_, date, weekStart_);
    if (date == startDate_) {
        return;
    }
    const double old = startDate_;
    // Stored before the layout and the notification, so listeners read the new start and get the
    // old one as the argument.
    startDate_ = date;
    UpdateLayout();
    NotifyStartChanged(old);
}

void CQPTimeScale::SetBottomTierCount(int32_t count) {
    // A count below 1 would divide by zero on the grid.
    count = std::max(count, 1);
    if (count == bottomCount_) {
        return;
    }
    bottomCount_ = count;
    // The old start may lie off the new grid, so it is rounded again; listeners hear of it only if
    // it moves.
    SetStartDate(startDate_);
}

void CQPTimeScale::SetRangeStart(double date) {
    rangeStart_ = date;
    UpdateLayout();
}

void CQPTimeScale::SetRangeEnd(double date) {
    rangeEnd_ = date;
    UpdateLayout();
}

// The layout is updated twice, the first time with the new start and the old end.
void CQPTimeScale::SetRange(double start, double end) {
    SetRangeStart(start);
    SetRangeEnd(end);
}

double CQPTimeScale::GetRoundedRangeStart() const {
    double first = rangeStart_;
    RoundDate(bottomUnit_, bottomCount_, first, weekStart_);
    return first;
}

void CQPTimeScale::GetRoundedRange(double& first, double& last) const {
    first = GetRoundedRangeStart();
    last = rangeEnd_;
    RoundDate(bottomUnit_, bottomCount_, last, weekStart_);
}

void CQPTimeScale::ResetScale() {
    scale_ = UnitsPerDay(bottomUnit_) / std::max(bottomCount_, 1);
    NotifyScaleChanged();
}

// --- zoom --------------------------------------------------------------------------------

void CQPTimeScale::SetZoomLevel(int32_t level) {
    if (level < 0 || level >= kZoomLevelCount) {
        return;
    }
    const ZoomLevel& row = kZoomLevels[level];
    topUnit_ = row.top;
    bottomUnit_ = row.bottom;
    if (row.count != bottomCount_) {
        bottomCount_ = row.count;
        SetStartDate(startDate_);
    }
    // The units and count must be in place first, as the scale derives from them.
    scale_ = UnitsPerDay(bottomUnit_) / bottomCount_;
    NotifyScaleChanged();
    // Covers a change of unit with an unchanged count, as between the first two levels, where the
    // branch above is skipped but the grid still differs.
    SetStartDate(startDate_);
}

// Finds the level nearest to any scale by comparing neighbours. As the scales rise, the distance
// falls up to the nearest level and grows after it, so the last row no farther than its
// predecessor wins. A tie goes to the finer level.
int32_t CQPTimeScale::FindZoomLevel(double scale) {
    int32_t found = 0;
    for (int32_t i = 1; i < kZoomLevelCount; ++i) {
        if (std::fabs(LevelScale(i) - scale) <= std::fabs(LevelScale(i - 1) - scale)) {
            found = i;
        }
    }
    return found;
}

void CQPTimeScale::ZoomIn() {
    int32_t next = 0;
    if (CanZoomIn(next)) {
        SetZoomLevel(next);
    }
}

void CQPTimeScale::ZoomOut() {
    int32_t previous = 0;
    if (CanZoomOut(previous)) {
        SetZoomLevel(previous);
    }
}

// The output is written even when the result is false, and is then one past the last level;
// CanZoomOut likewise leaves -1.
bool CQPTimeScale::CanZoomIn(int32_t& next) const {
    next = FindZoomLevel(scale_) + 1;
    return next < kZoomLevelCount;
}

bool CQPTimeScale::CanZoomOut(int32_t& previous) const {
    previous = FindZoomLevel(scale_) - 1;
    return previous >= 0;
}

// --- stepping the start ------------------------------------------------------------------

void CQPTimeScale::StepForward(bool topTier) {
    double date = startDate_;
    // A top-tier step moves by one top unit, a bottom-tier step by one whole cell of bottomCount_
    // units. SetStartDate then rounds the result to the bottom grid.
    StepDate(topTier ? topUnit_ : bottomUnit_, topTier ? 1 : bottomCount_, date, weekStart_);
    SetStartDate(date);
    double first = 0.0;
    double last = 0.0;
    GetRoundedRange(first, last);
    // Stepping past the range pulls its end along to the new start; the range never shrinks here.
    // The comparison uses the rounded end, since the start lies on the grid too.
    if (startDate_ > last) {
        rangeEnd_ = startDate_;
        UpdateLayout();
    }
}

void CQPTimeScale::StepBack(bool topTier) {
    double date = startDate_;
    StepDate(topTier ? topUnit_ : bottomUnit_, topTier ? -1 : -bottomCount_, date, weekStart_);
    SetStartDate(date);
    // The mirror of StepForward: the range start is moved back only when the new start lies before
    // its rounded value.
    if (GetRoundedRangeStart() > startDate_) {
        rangeStart_ = startDate_;
        UpdateLayout();
    }
}

// --- factory -----------------------------------------------------------------------------

std::unique_ptr<IQPProjectTimeScale> CQPTimeScaleFactory::CreateTimeScale() {
    return std::make_unique<CQPTimeScale>();
}
