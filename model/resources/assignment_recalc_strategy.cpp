/*
 * Recalculates an assignment's span, work periods and total work from its task's dates, its units
 * and a calendar. The factory hands out a reusable strategy by resource type and task kind; the
 * caller then sets its decorators through SetMode, SetDates and SetLinkLimits, and runs Recalc
 * last. ComputeDates passes one state through the enabled decorators to fix the span, Place cuts
 * that span into periods along the calendar's working intervals, and Recalc writes the result into
 * the assignment's record and posts events. A memo common to the factory's strategies lets Recalc
 * skip a run whose inputs have not changed, or reuse periods already placed for equal inputs.
 */
#include "model/resources/assignment_recalc_strategy.h"

#include <bit>
#include <cmath>

#include "framework/kernel/cached_cast.h"
#include "framework/services/numeric.h"
#include "model/kept_manager.h"
#include "model/outline/event_manager.h"
#include "model/resources/assignment.h"
#include "model/resources/assignment_manager.h"
#include "model/resources/resource.h"
#include "model/scheduling/calendar_manager_ms.h"
#include "model/scheduling/calendar_ms.h"
#include "model/scheduling/working_time.h"
#include "model/tasks/task.h"

namespace hmp::model {

// Tells which end of the task its last two edits hold fixed: 1 the finish, 2 the start, 3 both, 0
// when there is no task record or the last edit is none of the three. A start edited after a
// finish gives 3, while a duration edited after a finish gives 1, because the finish then stays
// and the start follows.
int32_t TaskSchedulingType(const CQPTask* task) {
    const CQPTaskProp* prop = task ? task->State() : nullptr;
    if (prop == nullptr) {
        return 0;
    }
    const int32_t last = prop->lastEditedItem;
    const int32_t previous = prop->previouslyEditedItem;
    switch (last) {
        case kQPEditedStart:
            return previous == kQPEditedFinish ? 3 : 2;
        case kQPEditedFinish:
            return previous == kQPEditedStart ? 3 : 1;
        case kQPEditedDuration:
            return previous == kQPEditedFinish ? 1 : 2;
        default:
            return 0;
    }
}

// Gives the date edited most recently, looking past a newer edit of something else: a duration
// edited after a finish still answers finish. Start is the answer when neither of the two
// remembered edits was a date.
int32_t TaskLastEditedDate(const CQPTask* task) {
    const CQPTaskProp* prop = task ? task->State() : nullptr;
    if (prop == nullptr) {
        return kQPEditedStart;
    }
    if (prop->lastEditedItem == kQPEditedStart || prop->lastEditedItem == kQPEditedFinish) {
        return prop->lastEditedItem;
    }
    if (prop->previouslyEditedItem == kQPEditedStart ||
        prop->previouslyEditedItem == kQPEditedFinish) {
        return prop->previouslyEditedItem;
    }
    return kQPEditedStart;
}

namespace {

// Null when the assignment is null or its object manager has no calendar manager, so callers must
// cope with having no calendar.
IQPCalendarMS* DefaultCalendar(const CQPAssignment* assignment) {
    const IQPCalendarManagerMS* calendars =
        assignment ? GetCalendarManager(assignment->GetObjectManager()) : nullptr;
    return calendars ? calendars->GetDefaultCalendar() : nullptr;
}

}  // namespace

// Only a work resource can bring its own calendar. Material resources, assignments without a
// resource and work resources lacking a calendar all use the default one, which may itself be
// null.
IQPCalendarMS* GetAssignmentCalendar(const CQPAssignment* assignment) {
    CQPResource* resource = assignment ? assignment->GetResourceAsResource() : nullptr;
    if (resource != nullptr && resource->GetType() == kQPResourceWork) {
        // A work resource normally has a calendar of its own; without one it works standard
        // hours.
        if (CQPCalendarMS* own = resource->GetCalendarMS()) {
            return own;
        }
    }
    return DefaultCalendar(assignment);
}

}  // namespace hmp::model

namespace {

using hmp::model::GetAssignmentCalendar;

constexpr double kEpsilon = hmp::framework::kEqualTolerance;

// Calendar arithmetic that leaves the date where it is without a calendar.
double Next(const IQPCalendarMS* calendar, double date) {
    return calendar ? calendar->GetNextWorkingMoment(date) : date;
}
double Prev(const IQPCalendarMS* calendar, double date) {
    return calendar ? calendar->GetPreviousWorkingMoment(date) : date;
}
double Add(const IQPCalendarMS* calendar, double start, double work) {
    double finish = start;
    if (calendar != nullptr) {
        calendar->AddWorkingTime(start, work, finish, nullptr);
    }
    return finish;
}
double Sub(const IQPCalendarMS* calendar, double finish, double work) {
    double start = finish;
    if (calendar != nullptr) {
        calendar->SubtractWorkingTime(finish, work, start, nullptr);
    }
    return start;
}
// A failed calendar call counts as no working time, whatever it may have written to the result.
double Between(const IQPCalendarMS* calendar, double start, double finish) {
    double work = 0.0;
    if (calendar != nullptr && !calendar->GetWorkingTimeBetween(start, finish, work, nullptr)) {
        work = 0.0;
    }
    return work;
}

// Null counts as not a work assignment, so a decorator that has seen state.work set may use the
// assignment without another null check.
bool IsWorkAssignment(const CQPAssignment* assignment) {
    return assignment != nullptr && assignment->GetResourceType() == kQPResourceWork;
}

// The working time a work of value needs at the assignment's units; none without units.
double WorkingTimeFor(const CQPAssignment* assignment, double value) {
    const double units = assignment ? assignment->GetUnits() : 0.0;
    // Written as a negated comparison so that NaN units also end here, along with zero and
    // negative ones.
    if (!(units > 0.0)) {
        return 0.0;
    }
    // Units are a percentage: work of 2 at 50 units needs 2 * 100 / 50 = 4 of working time. A
    // result that overflows or is NaN becomes 0, so it cannot carry the span off to infinity.
    const double time = value * 100.0 / units;
    return std::isfinite(time) ? time : 0.0;
}

double WorkingTime(const CQPAssignment* assignment) {
    return WorkingTimeFor(assignment, assignment ? assignment->GetWorkValue() : 0.0);
}

}  // namespace

// Decorators.

bool CQPAssignRecalcDecorGeneral::Apply(SQPAssignDecorState& state) {
    CQPAssignment* assignment = state.assignment;
    CQPTask* task = assignment ? assignment->GetTaskObject() : nullptr;
    if (task == nullptr) {
        return false;
    }
    state.startSet = state.finishSet = true;
    // The units travel as the value here, since for a resource that does not work they are a
    // quantity and not a percentage.
    if (!state.work) {
        state.start = task->GetDesignStartDate();
        state.finish = task->GetDesignFinishDate();
        state.valueSet = true;
        state.value = assignment->GetUnits();
        return true;
    }
    state.start = task->GetStartDate();
    state.finish = task->GetFinishDate();
    const IQPCalendarMS* calendar = state.calendar;
    const double w = WorkingTime(assignment);
    int32_t by = 0;  // 1 from the start, 2 from the finish
    if (useSchedulingType) {
        by = state.mode == 1 ? 2 : state.mode == 2 ? 1 : 0;
    } else {
        by = hmp::model::TaskLastEditedDate(task) == kQPEditedFinish ? 2 : 1;
    }
    if (by == 1) {
        // The anchored end is first brought to a working moment, so the span does not begin in
        // idle time; the other end is then counted from there.
        state.start = Next(calendar, state.start);
        state.finish = Add(calendar, state.start, w);
    } else if (by == 2) {
        state.finish = Prev(calendar, state.finish);
        state.start = Sub(calendar, state.finish, w);
    }
    return true;
}

// The stored dates themselves stay behind, so start and finish mean something only while their
// flags are set.
void CQPAssignRecalcDecorSetSFD::Reset() {
    hasStart = hasFinish = false;
    enabled = false;
}

// Replaces the general span with the dates given by SetDates. One date keeps the work and derives
// the other end; two dates fix the span, and the work has to follow.
bool CQPAssignRecalcDecorSetSFD::Apply(SQPAssignDecorState& state) {
    CQPAssignment* assignment = state.assignment;
    if (!state.work) {
        return false;
    }
    const IQPCalendarMS* calendar = state.calendar;
    const double a = WorkingTime(assignment);
    if (hasStart && hasFinish) {
        state.startSet = state.finishSet = state.valueSet = true;
        state.start = start;
        state.finish = finish;
        // The reverse of WorkingTimeFor: 4 of working time at 50 units is 4 * 50 * 0.01 = 2 of
        // work. The link check reads this value in place of the assignment's old work.
        state.value = Between(calendar, start, finish) * assignment->GetUnits() * 0.01;
    } else if (hasStart) {
        state.startSet = state.finishSet = true;
        state.start = start;
        state.finish = Add(calendar, start, a);
    } else if (hasFinish) {
        state.startSet = state.finishSet = true;
        state.finish = finish;
        state.start = Sub(calendar, finish, a);
    }
    return true;
}

// Clearing resolved as well makes the next run ask the manager again; otherwise limits found for
// one assignment would be applied to the next one using this strategy.
void CQPAssignRecalcDecorCheckLink::Reset() {
    hasES = hasEF = false;
    resolved = false;
    enabled = false;
}

// Fetches the task's limits from the assignment manager at most once between resets. Limits set
// through SetLinkLimits take precedence, and an answer of no limits is remembered too. ReadInputs
// and Apply both call this, so they work from the same limits.
void CQPAssignRecalcDecorCheckLink::Resolve(CQPAssignment* assignment) {
    if (resolved || hasES || hasEF) {
        return;
    }
    resolved = true;
    ES = EF = -1.0;
    CQPAssignmentManager* manager = GetAssignmentManagerObject(assignment->GetObjectManager());
    SQPLinkDateLimits limits;
    if (manager != nullptr && manager->GetLinkLimits(assignment->GetTaskObject(), limits)) {
        hasES = limits.hasES;
        hasEF = limits.hasEF;
        if (hasES) {
            ES = limits.ES;
        }
        if (hasEF) {
            EF = limits.EF;
        }
    }
}

// Keeps the span from starting before ES or finishing before EF, moving it as a whole so that it
// still holds the same work. It must come after the other decorators, because it tests the dates
// they have put in the state.
bool CQPAssignRecalcDecorCheckLink::Apply(SQPAssignDecorState& state) {
    CQPAssignment* assignment = state.assignment;
    if (!state.work) {
        return false;
    }
    if (!hasES && !hasEF) {
        Resolve(assignment);
        if (!hasES && !hasEF) {
            return true;
        }
    }
    double start = state.start;
    double finish = state.finish;
    bool has_start = state.startSet;
    bool has_finish = state.finishSet;
    // An end no earlier decorator has set is taken from the assignment's own current dates.
    if (!has_start) {
        has_start = assignment->GetStart(start);
    }
    if (!has_finish) {
        has_finish = assignment->GetFinish(finish);
    }
    // When two given dates have changed the work, the length must come from that new value; the
    // assignment's record still holds the old work at this point.
    const double a =
        state.valueSet ? WorkingTimeFor(assignment, state.value) : WorkingTime(assignment);
    const IQPCalendarMS* calendar = state.calendar;
    bool moved = false;
    // ES is tested first and its new finish is what EF is tested against. With 3 of working time,
    // no idle time between, a start of 5, ES 6 and EF 10, the span goes from 5-8 to 6-9 and then
    // to 7-10.
    if (hasES && has_start && start < ES) {
        start = ES;
        finish = Add(calendar, start, a);
        has_finish = true;
        moved = true;
    }
    if (hasEF && has_finish && finish < EF) {
        finish = EF;
        start = Sub(calendar, EF, a);
        moved = true;
    }
    if (!moved) {
        return false;
    }
    state.startSet = state.finishSet = true;
    state.start = start;
    state.finish = finish;
    return true;
}

// Strategies.

CQPAssignmentRecalcStrategy::CQPAssignmentRecalcStrategy(CZRContextT<ql_ClassID>* context)
    : context(context) {}

CQPAssignmentRecalcStrategy::~CQPAssignmentRecalcStrategy() = default;

// The key and the type must always be paired in the same way, since the cast is unchecked: 0 is
// the general rule, 1 the given dates, 2 the link check. The object is made on first use and kept
// for later runs.
template <class Decor>
Decor& CQPAssignmentRecalcStrategy::Decorator(int32_t key) {
    std::unique_ptr<CQPAssignRecalcDecorBase>& slot = decorators.at(static_cast<size_t>(key));
    if (!slot) {
        slot = std::make_unique<Decor>(context);
    }
    return static_cast<Decor&>(*slot);
}

// Switches off whatever an earlier use of this strategy left enabled, and its notifications too.
// The decorator objects stay allocated.
void CQPAssignmentRecalcStrategy::ResetDecorators() {
    notify = 0;
    for (const auto& decorator : decorators) {
        if (decorator) {
            decorator->Reset();
        }
    }
}

void CQPAssignmentRecalcStrategy::SetMode(bool useSchedulingType) {
    auto& general = Decorator<CQPAssignRecalcDecorGeneral>(0);
    general.useSchedulingType = useSchedulingType;
    general.Enable(true);
}

// Limits are only added here, never cleared; ResetDecorators does that. With both flags false on a
// freshly reset strategy the check is enabled without limits, and Resolve then looks them up.
bool CQPAssignmentRecalcStrategy::SetLinkLimits(bool hasES, bool hasEF, double ES, double EF) {
    auto& check = Decorator<CQPAssignRecalcDecorCheckLink>(2);
    check.Enable(true);
    if (hasES) {
        check.hasES = true;
        check.ES = ES;
    }
    if (hasEF) {
        check.hasEF = true;
        check.EF = EF;
    }
    return true;
}

// Both flags are overwritten, so a second call replaces the first entirely, and a date whose flag
// is false is ignored.
void CQPAssignmentRecalcStrategy::SetDates(bool hasStart, bool hasFinish, double start,
                                           double finish) {
    auto& dates = Decorator<CQPAssignRecalcDecorSetSFD>(1);
    dates.Enable(true);
    dates.hasStart = hasStart;
    dates.hasFinish = hasFinish;
    if (hasStart) {
        dates.start = start;
    }
    if (hasFinish) {
        dates.finish = finish;
    }
}

void CQPAssignmentRecalcStrategy::ComputeDates() {
    ComputeDates(GetAssignmentCalendar(assignment));
}

void CQPAssignmentRecalcStrategy::ComputeDates(const IQPCalendarMS* calendar) {
    SQPAssignDecorState state;
    state.mode = hmp::model::TaskSchedulingType(assignment ? assignment->GetTaskObject() : nullptr);
    state.assignment = assignment;
    state.work = IsWorkAssignment(assignment);
    state.calendar = calendar;
    // Slots are visited in key order, which gives the precedence: general rule, then given dates,
    // then link limits. Each one sees what those before it left in the state.
    for (const auto& decorator : decorators) {
        if (decorator && decorator->IsEnabled()) {
            decorator->Apply(state);
        }
    }
    // Two ends are used directly; one end needs a value to derive the other. In any other case
    // start and finish keep what they held before the call, which is why Recalc first loads them
    // with the assignment's present span.
    if (state.startSet) {
        if (state.finishSet) {
            start = state.start;
            finish = state.finish;
        } else if (state.valueSet) {
            start = state.start;
            finish = Add(calendar, start, WorkingTimeFor(assignment, state.value));
        }
    } else if (state.finishSet && state.valueSet) {
        finish = state.finish;
        start = Sub(calendar, finish, WorkingTimeFor(assignment, state.value));
    }
}

namespace {

// Two period lists differ when their counts differ or, in order, a start or finish moved by more
// than the tolerance; the work values are not compared.
bool PeriodsDiffer(const CQPAssignmentProp::PeriodMap& a, const CQPAssignmentProp::PeriodMap& b) {
    if (a.size() != b.size()) {
        return true;
    }
    for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y) {
        if (std::fabs(x->first - y->first) > kEpsilon ||
            std::fabs(x->second.first - y->second.first) > kEpsilon) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Doubles are compared by their bits and not within a tolerance, so a match means the calculation
// would read identical numbers. It also lets a NaN match itself, which == would not.
bool SQPAssignRecalcInputs::SameAs(const SQPAssignRecalcInputs& other) const {
    const auto same = [](double a, double b) {
        return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
    };
    return strategy == other.strategy && task == other.task && calendar == other.calendar &&
           calendarChanges == other.calendarChanges && lastEdited == other.lastEdited &&
           previouslyEdited == other.previouslyEdited && flags == other.flags &&
           same(taskStart, other.taskStart) && same(taskFinish, other.taskFinish) &&
           same(units, other.units) && same(work, other.work) && same(start, other.start) &&
           same(finish, other.finish) && same(ES, other.ES) && same(EF, other.EF);
}

namespace {

// Drops the task from the key so that assignments of different tasks can use one placement when
// their dates, units, work, calendar and limits agree.
SQPAssignRecalcInputs WithoutTask(SQPAssignRecalcInputs inputs) {
    inputs.task = nullptr;
    return inputs;
}

// The task is not hashed, in line with WithoutTask. A collision does no harm, since FindPlaced
// compares the full inputs before accepting an entry.
uint64_t HashOf(const SQPAssignRecalcInputs& inputs) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    const auto mix = [&hash](uint64_t value) {
        hash ^= value;
        hash *= 0x100000001b3ULL;
        hash ^= hash >> 29;
    };
    mix(reinterpret_cast<uintptr_t>(inputs.strategy));
    mix(reinterpret_cast<uintptr_t>(inputs.calendar));
    mix(inputs.calendarChanges);
    // The inner casts to 32 bits keep a negative edit code from spreading its sign over the other
    // half of the word.
    mix(static_cast<uint64_t>(static_cast<uint32_t>(inputs.lastEdited)) << 32 |
        static_cast<uint32_t>(inputs.previouslyEdited));
    mix(inputs.flags);
    for (const double value : {inputs.taskStart, inputs.taskFinish, inputs.units, inputs.work,
                               inputs.start, inputs.finish, inputs.ES, inputs.EF}) {
        mix(std::bit_cast<uint64_t>(value));
    }
    return hash;
}

// Placements kept at most: past it they start afresh, so a file of unlike tasks holds no
// growing copy of its periods.
constexpr size_t kMaxPlaced = 4096;

}  // namespace

// The result points into the memo's own table, so it must not be used after AddPlaced, which may
// empty that table.
const SQPAssignRecalcMemo::Placed* SQPAssignRecalcMemo::FindPlaced(
    const SQPAssignRecalcInputs& inputs) const {
    const SQPAssignRecalcInputs key = WithoutTask(inputs);
    const auto [first, last] = placed.equal_range(HashOf(key));
    for (auto it = first; it != last; ++it) {
        if (it->second.inputs.SameAs(key)) {
            return &it->second;
        }
    }
    return nullptr;
}

void SQPAssignRecalcMemo::AddPlaced(const SQPAssignRecalcInputs& inputs,
                                    const CQPAssignmentProp::PeriodMap& periods, double total,
                                    double start, double finish) {
    // The whole table is dropped at the limit, with no record of which entries were used last.
    // Losing them costs only a new placement.
    if (placed.size() >= kMaxPlaced) {
        placed.clear();
    }
    const SQPAssignRecalcInputs key = WithoutTask(inputs);
    placed.emplace(HashOf(key), Placed{key, periods, total, start, finish});
}

// Collects everything the result depends on, so that equal inputs may stand for equal results.
// False means this run cannot be compared and must be done in full. Anything new that affects the
// span or the periods has to be added here and in SameAs, or stale periods would be reused.
bool CQPAssignmentRecalcStrategy::ReadInputs(SQPAssignRecalcInputs& inputs,
                                             const IQPCalendarMS* calendar) {
    CQPTask* task = assignment ? assignment->GetTaskObject() : nullptr;
    const CQPTaskProp* task_prop = task ? task->State() : nullptr;
    const CQPAssignmentProp* prop = assignment ? assignment->State() : nullptr;
    // Asked on every run: the answer is kept while the object manager's managers stay.
    const CQPCalendarManagerMS* calendars =
        assignment ? KeptManager<CQPCalendarManagerMS, kQPClassCalendarManagerMS>(
                         assignment->GetObjectManager())
                   : nullptr;
    if (task_prop == nullptr || prop == nullptr || calendars == nullptr) {
        return false;
    }
    inputs.strategy = this;
    inputs.task = task;
    inputs.calendar = calendar;
    // The calendar's pointer stays the same when its hours are edited; the change count is what
    // makes older entries stop matching.
    inputs.calendarChanges = calendars->GetChangeCount();
    inputs.lastEdited = task_prop->lastEditedItem;
    inputs.previouslyEdited = task_prop->previouslyEditedItem;
    // What GetStartDate and GetFinishDate answer, from the record already at hand.
    inputs.taskStart = task_prop->start;
    inputs.taskFinish = task_prop->finish;
    inputs.units = prop->units;
    inputs.work = prop->work;
    // Nothing since the factory handed this strategy out has changed the task's kind.
    uint32_t flags = taskKind == kQPTaskKindTask ? 1u : 0u;
    for (size_t key = 0; key < kDecoratorCount; ++key) {
        const auto& decorator = decorators[key];
        if (!decorator || !decorator->IsEnabled()) {
            continue;
        }
        // Each key holds the decorator Decorator<> made for it.
        if (key == 0) {
            const auto& general = static_cast<const CQPAssignRecalcDecorGeneral&>(*decorator);
            flags |= 2u | (general.useSchedulingType ? 4u : 0u);
        } else if (key == 1) {
            const auto& dates = static_cast<const CQPAssignRecalcDecorSetSFD&>(*decorator);
            flags |= 8u | (dates.hasStart ? 16u : 0u) | (dates.hasFinish ? 32u : 0u);
            // Unset dates and limits are stored as 0, because the decorator may still hold values
            // from an earlier run and those would make equal inputs look different.
            inputs.start = dates.hasStart ? dates.start : 0.0;
            inputs.finish = dates.hasFinish ? dates.finish : 0.0;
        } else if (key == 2) {
            auto& link = static_cast<CQPAssignRecalcDecorCheckLink&>(*decorator);
            link.Resolve(assignment);
            // Without a limit the check moves nothing: the same as no check.
            if (link.hasES || link.hasEF) {
                flags |= 64u | (link.hasES ? 128u : 0u) | (link.hasEF ? 256u : 0u);
            }
            inputs.ES = link.hasES ? link.ES : 0.0;
            inputs.EF = link.hasEF ? link.EF : 0.0;
        } else {
            return false;
        }
    }
    // Without the general rule the span would start from the assignment's own dates, which the
    // inputs do not hold; with it, a work assignment's span comes from the task's dates alone.
    if ((flags & 2u) == 0) {
        return false;
    }
    inputs.flags = flags;
    return true;
}

double CQPAssignmentRecalcStrategyBase::Place(double rate, IQPCalendarMS* calendar) {
    // Nothing below changes a calendar: the assignment's is read once for the whole run.
    const IQPCalendarMSGetData* days = hmp::framework::CachedCast<CQPCalendarMS>(calendar);
    const hmp::model::WeekPin week(days);
    ComputeDates(calendar);
    double total = 0.0;
    scratch_.clear();
    // Without a calendar or with an infinite or NaN date there are no periods and the total is 0;
    // an infinite finish would otherwise keep the loop from ending.
    if (calendar != nullptr && std::isfinite(start) && std::isfinite(finish)) {
        for (double day = std::floor(start); day < finish; day += 1.0) {
            // A calendar that is not a CQPCalendarMS has no day records to read, so the same
            // questions go through its interface instead.
            const SQPCalendarDay* record =
                days != nullptr ? &hmp::model::GetDayFor(*days, day) : nullptr;
            const bool working =
                record != nullptr ? record->isWorking : calendar->IsWorkingDate(day);
            if (!working) {
                continue;
            }
            const int32_t count = record != nullptr ? static_cast<int32_t>(record->intervals.size())
                                                    : calendar->GetDateIntervalCount(day);
            for (int32_t i = 0; i < count; ++i) {
                const SQPWorkingInterval interval = record != nullptr
                                                        ? record->intervals[static_cast<size_t>(i)]
                                                        : calendar->GetDateInterval(day, i);
                const double begin = day + interval.start;
                const double end = day + interval.end;
                if (end <= start) {
                    continue;
                }
                if (begin > finish) {
                    // Leaving the loop here relies on a day's intervals being in ascending order.
                    break;
                }
                const double from = std::max(begin, start);
                const double to = std::min(end, finish);
                // An interval that only touches the span gives no period.
                if (!(to > from)) {
                    continue;
                }
                const double value = rate * (to - from);
                // Days and intervals are walked in ascending order, so each new start goes to the
                // end of the map without a search.
                scratch_[from] = {to, value};
                total += value;
            }
        }
    }
    return total;
}

void CQPAssignmentRecalcStrategyBase::Recalc() {
    // Nothing in a run changes a calendar or whose the assignment follows: found once.
    IQPCalendarMS* calendar = GetAssignmentCalendar(assignment);
    SQPAssignRecalcInputs inputs;
    // The memo serves in two ways: remember skips an assignment whose own last run had these
    // inputs, while shared borrows periods placed for any assignment with equal inputs.
    const bool remember = memo != nullptr && memo->active && assignment != nullptr;
    const bool comparable = remember && Memoizable() && ReadInputs(inputs, calendar);
    const bool shared = memo != nullptr && memo->Shared() && assignment != nullptr &&
                        Memoizable() && ReadInputs(inputs, calendar);
    if (remember) {
        const auto found = memo->last.find(assignment);
        if (found != memo->last.end()) {
            if (comparable && found->second.SameAs(inputs)) {
                ++memo->skipped;
                return;
            }
            // An outdated entry is removed before the work begins, so the early returns below
            // cannot leave one behind that would wrongly skip a later run.
            memo->last.erase(found);
        }
    }
    CQPAssignmentProp* prop = assignment ? assignment->GetCurrentState() : nullptr;
    if (prop == nullptr) {
        return;
    }
    // Where the assignment stands now: the span when no decorator sets one.
    assignment->GetSpan(start, finish);
    // The old periods move aside, kept for the comparison when notifying.
    CQPAssignmentProp::PeriodMap previous;
    previous.swap(prop->periods);
    const double rate = GetRate();
    // With no usable rate the run ends here: the periods have already been emptied, the work value
    // stays as it was and no event is posted.
    if (rate == 0.0 || !std::isfinite(rate)) {
        return;
    }
    double total = 0.0;
    const CQPAssignmentProp::PeriodMap* placedPeriods = &scratch_;
    if (const SQPAssignRecalcMemo::Placed* placed = shared ? memo->FindPlaced(inputs) : nullptr) {
        // The span is restored together with the periods, so start and finish end up as they would
        // after a call to Place.
        start = placed->start;
        finish = placed->finish;
        placedPeriods = &placed->periods;
        total = placed->total;
    } else {
        total = Place(rate, calendar);
        if (shared) {
            memo->AddPlaced(inputs, scratch_, total, start, finish);
        }
    }
    // This comparison has to precede the next assignment, which overwrites the old periods.
    const bool periodsMoved = notify != 0 && PeriodsDiffer(previous, *placedPeriods);
    // The new periods go into the old ones' array, which is mostly large enough already.
    previous = *placedPeriods;
    prop->periods.swap(previous);
    if (notify != 0) {
        if (CQPEventManager* events = GetEventManager(assignment->GetObjectManager())) {
            if (std::fabs(prop->work - total) > kEpsilon) {
                // The event is given the old work, so it must be posted before the new total is
                // stored below.
                events->PostEventAssignmentUpdateManHour(assignment, prop->work);
            }
            if (periodsMoved) {
                events->PostEventAssignmentUpdateManHourPeriods(assignment);
            }
        }
    }
    prop->work = total;
    // Work that comes out as it went in: the same inputs would give all of this again. Work
    // that comes out otherwise (its sum rounds differently from the work asked for) is what the
    // next run reads: where that work spans the same dates, the next run places the same
    // periods, sums the same work and posts nothing.
    if (comparable && (std::bit_cast<uint64_t>(total) == std::bit_cast<uint64_t>(inputs.work) ||
                       SpansAgain(inputs, calendar))) {
        memo->last.emplace(assignment, inputs);
    }
}

// Repeats only the date calculation, now with the new work in the record, so it must be called
// after Recalc has stored that work. On success it changes inputs.work to the stored value; start
// and finish are put back in either case.
bool CQPAssignmentRecalcStrategyBase::SpansAgain(SQPAssignRecalcInputs& inputs,
                                                 const IQPCalendarMS* calendar) {
    const double placedStart = start;
    const double placedFinish = finish;
    // As a run begins: from where the assignment stands now.
    assignment->GetSpan(start, finish);
    ComputeDates(calendar);
    const bool same = std::bit_cast<uint64_t>(start) == std::bit_cast<uint64_t>(placedStart) &&
                      std::bit_cast<uint64_t>(finish) == std::bit_cast<uint64_t>(placedFinish);
    start = placedStart;
    finish = placedFinish;
    if (same) {
        inputs.work = assignment->State()->work;
    }
    return same;
}

// The counterpart of WorkingTimeFor: 50 units give 0.5 of work per unit of working time, so 4 of
// working time yields 2.
double CQPAssignmentRecalcStrategyWT::GetRate() const {
    const double units = assignment ? assignment->GetUnits() : 0.0;
    // No units, or fewer than none, do no work.
    return units > 0.0 ? units * 0.01 : 0.0;
}

// Spreads a quantity evenly over the task's working time: 10 units over 4 of working time give a
// rate of 2.5. The rate must be set before the base Recalc, which asks for it.
void CQPAssignmentRecalcStrategyMT::Recalc() {
    CQPTask* task = assignment ? assignment->GetTaskObject() : nullptr;
    const IQPCalendarManagerMS* calendars =
        assignment ? GetCalendarManager(assignment->GetObjectManager()) : nullptr;
    const IQPCalendarMS* standard = calendars ? calendars->GetDefaultCalendar() : nullptr;
    // The same object serves many assignments, so the rate is cleared first; an assignment without
    // a task would otherwise run with the previous one's.
    rate = 0.0;
    if (task != nullptr) {
        const double time =
            Between(standard, task->GetDesignStartDate(), task->GetDesignFinishDate());
        // A task without working time has nothing to spread the quantity over.
        if (std::fabs(time) > kEpsilon) {
            rate = assignment->GetUnits() / time;
        }
    }
    CQPAssignmentRecalcStrategyBase::Recalc();
}

// Factory.

CQPAssignmentRecalcStrategyFactory::~CQPAssignmentRecalcStrategyFactory() = default;

// Returns an object the factory owns and reuses: a later call for the same resource type and task
// kind points it at another assignment, so finish one run before asking again. Decorators keep
// their last settings until ResetDecorators is called. Null only for a null assignment.
CQPAssignmentRecalcStrategy* CQPAssignmentRecalcStrategyFactory::GetStrategy(
    CQPAssignment* assignment) {
    if (assignment == nullptr) {
        return nullptr;
    }
    CQPTask* task = assignment->GetTaskObject();
    const int32_t found = task ? task->GetKind() : kQPTaskKindTask;
    int32_t kind = found;
    // An unknown kind is calculated like an ordinary task.
    if (kind < 0 || kind > 2) {
        kind = kQPTaskKindTask;
    }
    // Work resources use slots 0 to 2 and all others 3 to 5, so a material assignment on a task of
    // kind 1 gets slot 4.
    const int32_t index = (assignment->GetResourceType() == kQPResourceWork ? 0 : 3) + kind;
    std::unique_ptr<CQPAssignmentRecalcStrategy>& slot = strategies_[static_cast<size_t>(index)];
    if (!slot) {
        switch (index) {
            case 0:
                slot = std::make_unique<CQPAssignmentRecalcStrategyWT>(context_);
                break;
            case 1:
                slot = std::make_unique<CQPAssignmentRecalcStrategyWP>(context_);
                break;
            case 2:
                slot = std::make_unique<CQPAssignmentRecalcStrategyWM>(context_);
                break;
            case 3:
                slot = std::make_unique<CQPAssignmentRecalcStrategyMT>(context_);
                break;
            case 4:
                slot = std::make_unique<CQPAssignmentRecalcStrategyMP>(context_);
                break;
            default:
                slot = std::make_unique<CQPAssignmentRecalcStrategyMM>(context_);
                break;
        }
    }
    slot->assignment = assignment;
    // The kind as found is kept, not the replaced one, so ReadInputs still tells an unknown kind
    // from an ordinary task although both use the same strategy.
    slot->taskKind = found;
    slot->memo = &memo_;
    return slot.get();
}
