/*
 * Works out a task's scheduled start, finish, duration and cost, with one strategy for each kind
 * of task: ordinary, phase and milestone. Recalc gathers the assignments of the task the strategy
 * points at, takes the dates from them if the gathering reports work and otherwise from the task's
 * own data, and then sets the cost. An ordinary task may be moved later by its links, while a
 * phase sums up its children, whose scheduled values must therefore be current first. Results are
 * written through the task's manager or its own setter. The factory keeps one strategy per kind
 * and hands the same object out again, so Recalc uses a separate assignment list when it is
 * entered a second time.
 */
#include "model/tasks/task_recalc_strategy.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <list>
#include <utility>
#include <vector>

#include "framework/kernel/cached_cast.h"
#include "framework/services/numeric.h"
#include "model/resources/assignment.h"
#include "model/resources/assignment_manager.h"
#include "model/resources/resource_interface.h"
#include "model/scheduling/calendar_manager_ms_interface.h"
#include "model/scheduling/calendar_ms_interface.h"
#include "model/scheduling/link_manager.h"
#include "model/tasks/task.h"
#include "model/tasks/task_assignments_p.h"
#include "model/tasks/task_manager.h"

namespace {

// Rates, fractions of a day and summed durations carry rounding errors, so they are compared
// within this margin instead of exactly.
constexpr double kTolerance = hmp::framework::kEqualTolerance;

CZRObjectManagerT<ql_ClassID>* ObjectsOf(CZRContextT<ql_ClassID>* context) {
    return context ? context->GetObjectManager() : nullptr;
}

// Working-time arithmetic on the document's default calendar, the same for every task. Without
// a calendar the amounts are plain time.
class DefaultTime {
public:
    // The calendar is looked up once here and only borrowed, so an instance is meant to live no
    // longer than one calculation.
    explicit DefaultTime(CZRContextT<ql_ClassID>* context) {
        IQPCalendarManagerMS* calendars = GetCalendarManager(ObjectsOf(context));
        calendar_ = calendars ? calendars->GetDefaultCalendar() : nullptr;
    }

    double Next(double date) const {
        return calendar_ ? calendar_->GetNextWorkingMoment(date) : date;
    }
    double Prev(double date) const {
        return calendar_ ? calendar_->GetPreviousWorkingMoment(date) : date;
    }
    double Add(double start, double work) const {
        double finish = start + work;
        if (calendar_ != nullptr) {
            // The call hands its result back through the last date argument and its return value
            // is not looked at; preset to the start, the finish is still a usable date if nothing
            // is written. Sub does the same with the finish, and Between with zero.
            finish = start;
            calendar_->AddWorkingTime(start, work, finish, nullptr);
        }
        return finish;
    }
    double Sub(double finish, double work) const {
        double start = finish - work;
        if (calendar_ != nullptr) {
            start = finish;
            calendar_->SubtractWorkingTime(finish, work, start, nullptr);
        }
        return start;
    }
    double Between(double from, double to) const {
        double work = to - from;
        if (calendar_ != nullptr) {
            work = 0.0;
            calendar_->GetWorkingTimeBetween(from, to, work, nullptr);
        }
        return work;
    }
    double StartMoment(double date) const {
        return calendar_ ? hmp::model::GetScheduledStartMoment(*calendar_, date) : date;
    }
    double FinishMoment(double date) const {
        return calendar_ ? hmp::model::GetScheduledFinishMoment(*calendar_, date) : date;
    }
    // A task's scheduled start moves off the end of a working interval, without passing its
    // finish; the working time between them stays the same.
    void PlaceStart(double& start, double finish) const {
        // A zero-length task is the case the test protects: with start and finish both at the end
        // of a working day, the moved start would fall on the next working interval, past the
        // finish, so it stays where it was.
        const double moved = StartMoment(start);
        if (moved <= finish) {
            start = moved;
        }
    }
    // Fraction of the day at which the day's working time ends; 0 on a day without any.
    double DayFinish(double date) const { return calendar_ ? calendar_->GetDayFinish(date) : 0.0; }

private:
    IQPCalendarMS* calendar_ = nullptr;
};

// The earliest start and finish the task's incoming links allow; none without a link manager.
hmp::model::LinkDateLimits LinkLimits(CZRContextT<ql_ClassID>* context, CQPTask* task) {
    // Callers test the two flags before they use the dates.
    hmp::model::LinkDateLimits limits;
    if (CQPLinkManager* links = GetLinkManagerObject(ObjectsOf(context))) {
        links->GetLinkDateLimits(task, limits);
    }
    return limits;
}

CQPAssignmentManager* AssignmentsOf(CZRContextT<ql_ClassID>* context) {
    return GetAssignmentManagerObject(ObjectsOf(context));
}

// The task's cost from its assignments: units times rate for material, the cost of the span
// for a placed work assignment.
double AssignmentCost(CZRContextT<ql_ClassID>* context,
                      std::span<CQPAssignment* const> assignments) {
    CQPAssignmentManager* manager = AssignmentsOf(context);
    double cost = 0.0;
    for (CQPAssignment* assignment : assignments) {
        // An assignment without a resource has no rate to go by and adds nothing; the resource
        // type is asked for only after this test.
        if (assignment == nullptr || assignment->GetResource() == nullptr) {
            continue;
        }
        double value = 0.0;
        if (assignment->GetResourceType() == kQPResourceWork) {
            double start = 0.0;
            double finish = 0.0;
            // A work assignment that lacks either date, or has no manager to price it, counts as 0
            // and the sum goes on.
            if (manager != nullptr && assignment->GetStart(start) &&
                assignment->GetFinish(finish)) {
                value = manager->GetAssignmentCost(assignment, start, finish);
            }
        } else {
            value = assignment->GetCostByUnits();
        }
        cost += value;
    }
    return cost;
}

// A run's several writes go to the task's manager, looked up once, as the task's own setters
// would hand them on.
CQPTaskManager* ManagerOf(const CQPTask* task) {
    // The lookup goes through the task's own object manager, which need not be the one the context
    // gives.
    return GetTaskManagerObject(task->GetObjectManager());
}

// The scheduled start, finish and duration, in that order.
void WriteScheduled(CQPTask* task, double start, double finish, double duration) {
    if (CQPTaskManager* manager = ManagerOf(task)) {
        manager->SetTaskDesignStartDate(task, start);
        manager->SetTaskDesignFinishDate(task, finish);
        manager->SetTaskDesignDuration(task, duration);
    }
}

void ClearPeriods(CQPAssignment* assignment) {
    // The periods are emptied directly in the current state record, not through the assignment
    // manager. A null assignment or one without a state is passed over.
    if (CQPAssignmentProp* prop = assignment ? assignment->GetCurrentState() : nullptr) {
        prop->periods.clear();
    }
}

}  // namespace

// Appends to the list without clearing it, so the caller must pass it empty. The result decides
// whether Recalc takes the dates from the assignments or from the task itself.
bool hmp::model::CollectRecalcAssignments(const CQPTask& task, std::vector<CQPAssignment*>& out) {
    if (const CQPAssignmentManager* manager = GetAssignmentManagerObject(task.GetObjectManager())) {
        return manager->CollectTaskAssignments(&task, out);
    }
    std::list<IQPAssignment*> collected;
    const bool work = task.CollectAssignments(collected);
    for (IQPAssignment* assignment : collected) {
        // The strategies work on the concrete class, so other implementations of the interface are
        // left out of the list; the result still speaks for all that was collected.
        if (auto* concrete = hmp::framework::CachedCast<CQPAssignment>(assignment)) {
            out.push_back(concrete);
        }
    }
    return work;
}

// Each profile entry is a change of the work rate at a moment, and the running sum is the rate up
// to the next entry. Changes of +1 at 2, +1 at 4, -1 at 5 and -1 at 9 give the rates 1, 2 and 1
// and the length 2 + 1 + 4 = 7, not the 3 + 5 = 8 of the two stretches added up.
double hmp::model::BusyLength(const std::map<double, double>& profile) {
    double length = 0.0;
    double rate = 0.0;
    for (auto at = profile.begin(); at != profile.end(); ++at) {
        rate += at->second;
        const auto next = std::next(at);
        if (next == profile.end()) {
            break;
        }
        // Rates that cancel out may leave a tiny remainder, which must not turn a gap into busy
        // time.
        if (rate > kTolerance) {
            length += next->first - at->first;
        }
    }
    return length;
}

// ---------------------------------------------------------------------------------------------
// Common part

void CQPTaskRecalcStrategyTM::Recalc() {
    // This return comes before the transaction is opened, so each begin below has its end.
    if (task == nullptr || !IsApplicable()) {
        return;
    }
    if (context != nullptr) {
        context->BeginTransaction();
    }
    std::vector<CQPAssignment*> own;
    // A nested run on this same strategy would clear the shared list while the outer run still
    // reads it through a span and needs it again for the cost. It therefore fills a local list,
    // and only the outer run resets the flag. The shared list keeps its capacity from one run to
    // the next.
    const bool outer = !running_;
    std::vector<CQPAssignment*>& assignments = outer ? assignments_ : own;
    running_ = true;
    assignments.clear();
    const bool work = hmp::model::CollectRecalcAssignments(*task, assignments);
    if (work) {
        RecalcFromAssignments(assignments);
    } else {
        RecalcDates();
    }
    // The cost comes after the dates, because a work assignment is priced over the start and
    // finish that the step above may have moved.
    RecalcCost(assignments);
    if (outer) {
        running_ = false;
    }
    if (context != nullptr) {
        context->EndTransaction();
    }
}

// ---------------------------------------------------------------------------------------------
// Ordinary task

bool CQPTaskRecalcStrategyTask::IsApplicable() const {
    return task != nullptr && task->IsTask();
}

void CQPTaskRecalcStrategyTask::RecalcDates() {
    const DefaultTime time(context);
    double start = task->GetStartDate();
    double finish = task->GetFinishDate();
    double duration = task->GetDuration();
    const hmp::model::LinkDateLimits limits = LinkLimits(context, task);
    const bool hasES = limits.hasEarliestStart;
    const bool hasEF = limits.hasEarliestFinish;
    const double ES = limits.earliestStart;
    const double EF = limits.earliestFinish;

    // A limit only ever moves a date later; ES lands on a working moment, EF is taken as it is.
    switch (task->GetSchedulingType()) {
        // Scheduled backwards from the finish. Without a calendar, finish 10, duration 3, EF 12
        // and ES 10 give finish 12 and start 9; the start then moves to 10 and the finish to 13.
        // The start limit comes second, and pushing the finish later cannot break EF.
        case 1:
            // An entered finish never sits at the start of a working interval; one that a link
            // sets stays where the link puts it.
            finish = time.FinishMoment(finish);
            if (hasEF && finish < EF) {
                finish = EF;
            }
            start = time.Sub(finish, duration);
            if (hasES && start < ES) {
                start = time.Next(ES);
                finish = time.Add(start, duration);
            }
            break;
        // Scheduled forwards from the start. Without a calendar, start 5, duration 3 and EF 10
        // give finish 8, which is raised to 10, and the start follows to 7.
        case 2:
            start = time.Next(start);
            if (hasES && start < ES) {
                start = time.Next(ES);
            }
            finish = time.Add(start, duration);
            if (hasEF && finish < EF) {
                finish = EF;
                start = time.Sub(EF, duration);
            }
            break;
        // Both dates are entered and the duration follows from them; the entered duration is not
        // used. Without a calendar, start 5, finish 9 and ES 7 give duration 4, then start 7 and
        // finish 11.
        case 3: {
            start = time.Next(start);
            finish = time.FinishMoment(finish);
            if (finish < start) {
                finish = start;
            }
            // With a limit the working time between the entered dates is kept while they move.
            if (hasES || hasEF) {
                // Must be measured before either date moves, since both shifts below rebuild the
                // other date from it.
                duration = time.Between(start, finish);
            }
            bool applied = false;
            if (hasES && start < ES) {
                start = time.Next(ES);
                finish = time.Add(start, duration);
                applied = true;
            }
            if (hasEF && finish < EF) {
                finish = EF;
                start = time.Sub(EF, duration);
                applied = true;
            }
            if (!applied) {
                duration = time.Between(start, finish);
            }
            break;
        }
        // Any other scheduling type passes the entered dates and duration on, and links do not
        // move them.
        default:
            break;
    }
    // Placed last, because the final finish is the bound the start may not pass. The duration
    // needs no new measurement.
    time.PlaceStart(start, finish);
    WriteScheduled(task, start, finish, duration);
}

void CQPTaskRecalcStrategyTask::RecalcFromAssignments(std::span<CQPAssignment* const> assignments) {
    // The scheduled dates become the envelope of the work assignments: spans of 2 to 5 and 4 to 9
    // give 2 to 9.
    const hmp::model::LinkDateLimits limits = LinkLimits(context, task);
    CQPAssignmentManager* manager = AssignmentsOf(context);
    bool found = false;
    double first = std::numeric_limits<double>::infinity();
    double last = -std::numeric_limits<double>::infinity();
    for (CQPAssignment* assignment : assignments) {
        if (assignment->GetResourceType() != kQPResourceWork) {
            continue;
        }
        // Assignments are rescheduled within the link limits before their dates are read below.
        // With assignmentsFixed set they stay as they are and are only read.
        if (assignmentsFixed == 0 && manager != nullptr) {
            manager->RecalcAssignmentWithLimits(assignment, 0, limits.earliestStart,
                                                limits.hasEarliestStart, limits.earliestFinish,
                                                limits.hasEarliestFinish);
        }
        double start = 0.0;
        double finish = 0.0;
        if (assignment->GetStart(start) && assignment->GetFinish(finish)) {
            first = std::min(first, start);
            last = std::max(last, finish);
            found = true;
        }
    }
    // No placed work assignment: the scheduled values stay as they were.
    if (!found) {
        // This also leaves the infinities in first and last unwritten, and skips the material
        // assignments.
        return;
    }
    DefaultTime(context).PlaceStart(first, last);
    CQPTaskManager* writer = ManagerOf(task);
    if (writer != nullptr) {
        writer->SetTaskDesignStartDate(task, first);
        writer->SetTaskDesignFinishDate(task, last);
    }
    // The time in which anybody works on the task, overlaps counted once.
    double busy = 0.0;
    CZRObjectManagerT<ql_ClassID>* objects = ObjectsOf(context);
    // The manager found for writing is reused when the context and the task share one object
    // manager, which saves a second lookup. Without a task manager the busy time stays 0.
    if (CQPTaskManager* tasks =
            objects == task->GetObjectManager() ? writer : GetTaskManagerObject(objects)) {
        if (manager != nullptr) {
            busy = manager->GetTaskBusyLength(task);
        } else {
            CQPTaskManager::WorkProfile profile;
            tasks->BuildWorkProfile(task, profile);
            busy = hmp::model::BusyLength(profile);
        }
    }
    if (writer != nullptr) {
        writer->SetTaskDesignDuration(task, busy);
    }
    // Material assignments follow once the task's new dates and duration have been written.
    if (manager != nullptr) {
        manager->RecalcMaterialAssignments(assignments);
    }
}

void CQPTaskRecalcStrategyTask::RecalcCost(std::span<CQPAssignment* const> assignments) {
    task->SetCost(AssignmentCost(context, assignments));
}

// ---------------------------------------------------------------------------------------------
// Phase

bool CQPTaskRecalcStrategyPhase::IsApplicable() const {
    return task != nullptr && task->IsPhase();
}

void CQPTaskRecalcStrategyPhase::RecalcDates() {
    // The flag lets the first child seed the dates; compared with the initial 0.0, the earliest
    // start would come out as 0 for any later dates.
    bool any = false;
    double start = 0.0;
    double finish = 0.0;
    double duration = 0.0;
    const int32_t count = task->GetChildCount();
    for (int32_t i = 0; i < count; ++i) {
        const IQPTask* child = task->GetChildTask(i);
        if (child == nullptr) {
            continue;
        }
        if (!any) {
            start = child->GetDesignStartDate();
            finish = child->GetDesignFinishDate();
            any = true;
        } else {
            start = std::min(start, child->GetDesignStartDate());
            finish = std::max(finish, child->GetDesignFinishDate());
        }
        // An ordinary child counts with the duration entered for it.
        duration += child->IsTask() ? child->GetDuration() : child->GetDesignDuration();
    }
    // A phase without children keeps its scheduled values.
    if (!any) {
        return;
    }
    WriteScheduled(task, start, finish, duration);
}

void CQPTaskRecalcStrategyPhase::RecalcFromAssignments(
    std::span<CQPAssignment* const> assignments) {
    // A phase takes its dates from its children even when it has work assignments itself, so their
    // periods are dropped.
    for (CQPAssignment* assignment : assignments) {
        ClearPeriods(assignment);
    }
    RecalcDates();
}

// The phase's own assignments add nothing; cost and base cost are the sums over its direct
// children.
void CQPTaskRecalcStrategyPhase::RecalcCost(std::span<CQPAssignment* const> /*assignments*/) {
    double cost = 0.0;
    double baseCost = 0.0;
    double duration = 0.0;
    double done = 0.0;
    const int32_t count = task->GetChildCount();
    for (int32_t i = 0; i < count; ++i) {
        const IQPTask* child = task->GetChildTask(i);
        if (child == nullptr) {
            continue;
        }
        cost += child->GetCost();
        baseCost += child->GetBaseCost();
        duration += child->GetDesignDuration();
        // Completion is weighted by scheduled duration: children of 2 and 6 days at 1.0 and 0.5
        // give (2 + 3) / 8 = 0.625.
        done += child->GetDesignDuration() * child->GetComplete();
    }
    if (CQPTaskManager* manager = ManagerOf(task)) {
        manager->SetTaskCost(task, cost);
        manager->SetTaskBaseCost(task, baseCost);
        // With no children, or only children of zero length such as milestones, the total is 0 and
        // must not be divided by; the phase then counts as 0 complete.
        manager->SetTaskComplete(task, std::fabs(duration) <= kTolerance ? 0.0 : done / duration);
    }
}

// ---------------------------------------------------------------------------------------------
// Milestone

bool CQPTaskRecalcStrategyMilstone::IsApplicable() const {
    return task != nullptr && task->IsMilestone();
}

void CQPTaskRecalcStrategyMilstone::RecalcDates() {
    const DefaultTime time(context);
    double date = task->GetStartDate();
    const hmp::model::LinkDateLimits limits = LinkLimits(context, task);
    // Both limits are applied in turn, so the latest of the three dates holds: 3 with limits 5 and
    // 4 gives 5.
    if (limits.hasEarliestStart && date < limits.earliestStart) {
        date = limits.earliestStart;
    }
    if (limits.hasEarliestFinish && date < limits.earliestFinish) {
        date = limits.earliestFinish;
    }
    // A milestone may sit at the very end of a day's working time; anywhere else it goes to the
    // next working moment.
    const double f = date - std::trunc(date);
    // A day that ends at 18:00 has its finish at 0.75, so a date of 100.75 stays there instead of
    // moving to the next working interval.
    const bool atDayEnd = f >= 0.0 && f <= 1.0 && std::fabs(time.DayFinish(date) - f) <= kTolerance;
    if (!atDayEnd) {
        date = time.Next(date);
    }
    WriteScheduled(task, date, date, 0.0);
}

void CQPTaskRecalcStrategyMilstone::RecalcFromAssignments(
    std::span<CQPAssignment* const> assignments) {
    // A milestone has no length, so its assignments lose their periods and work, and its date
    // comes from RecalcDates as if it had none.
    for (CQPAssignment* assignment : assignments) {
        ClearPeriods(assignment);
        assignment->SetWork(0.0, 2);
    }
    RecalcDates();
}

void CQPTaskRecalcStrategyMilstone::RecalcCost(std::span<CQPAssignment* const> assignments) {
    task->SetCost(AssignmentCost(context, assignments));
}

// ---------------------------------------------------------------------------------------------
// Factory

CQPTaskRecalcStrategy* CQPTaskRecalcStrategyFactory::GetStrategy(const CQPTask* task) {
    if (task == nullptr) {
        return nullptr;
    }
    const int32_t kind = task->GetKind();
    // The kind is also the index into the array of strategies, so it must be checked before the
    // cast, which would turn a negative value into a huge index.
    if (kind < kQPTaskKindTask || kind > kQPTaskKindMilestone) {
        return nullptr;
    }
    // Made on first request and owned by the factory. Callers get a plain pointer that is shared
    // by all tasks of the kind and ends when SetStrategy replaces the entry.
    std::unique_ptr<CQPTaskRecalcStrategy>& held = strategies_[static_cast<size_t>(kind)];
    if (held != nullptr) {
        return held.get();
    }
    std::unique_ptr<CQPTaskRecalcStrategy> made;
    switch (kind) {
        case kQPTaskKindTask:
            made = std::make_unique<CQPTaskRecalcStrategyTask>(context_);
            break;
        case kQPTaskKindPhase:
            made = std::make_unique<CQPTaskRecalcStrategyPhase>(context_);
            break;
        default:
            made = std::make_unique<CQPTaskRecalcStrategyMilstone>(context_);
            break;
    }
    held = std::move(made);
    return held.get();
}

void CQPTaskRecalcStrategyFactory::SetStrategy(int32_t kind,
                                               std::unique_ptr<CQPTaskRecalcStrategy> strategy) {
    // The factory takes ownership and destroys the strategy held before, so pointers to it must no
    // longer be in use. A null strategy empties the entry, and the next GetStrategy builds the
    // standard one again. For a kind out of range nothing changes and the passed strategy is
    // destroyed.
    if (kind >= kQPTaskKindTask && kind <= kQPTaskKindMilestone) {
        strategies_[static_cast<size_t>(kind)] = std::move(strategy);
    }
}
