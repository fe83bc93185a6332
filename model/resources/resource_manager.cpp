/*
 * Keeps the model's list of resources, changes them, and works out their cost, work and load. A
 * field change runs through Modify, which compares first, then opens a transaction, writes the
 * state, posts an event and closes the transaction. Creating, loading and pasting lead to
 * SetResourceCalendar, which gives a resource its calendar and passes the resource's name on to
 * it. Cost and work are sums over the assignment manager's assignments, with a member pointer
 * choosing the figure. Over-allocation comes from Sweep, which turns assignment periods into rate
 * changes in time order and adds them up.
 */
#include "model/resources/resource_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/kernel/cached_cast.h"
#include "framework/persistence/arch.h"
#include "framework/services/numeric.h"
#include "model/manager_list.h"
#include "model/outline/event_manager.h"
#include "model/outline/project.h"
#include "model/outline/project_manager_interface.h"
#include "model/resources/assignment_manager.h"
#include "model/resources/res_alg_full.h"
#include "model/scheduling/calendar_manager_ms.h"
#include "model/tasks/task.h"

namespace {

using ResourceRef = CZRObjectPtrT<CQPResource, ql_ClassID>;

// Loads within this of each other count as equal; a load above 1 by more is an over-allocation.
constexpr double kLoadTolerance = hmp::framework::kEqualTolerance;

}  // namespace

CQPResourceManager::CQPResourceManager(CZRContextT<ql_ClassID>* context)
    : CZRKernelManager<ql_ClassID>(context) {}

CZRObjectT<ql_ClassID>* CQPResourceManager::Create(CZRContextT<ql_ClassID>* context) {
    return new CQPResourceManager(context);
}

// A null object manager gives null, so callers need only test the result.
CQPResourceManager* GetResourceManagerObject(CZRObjectManagerT<ql_ClassID>* object_manager) {
    return object_manager ? hmp::framework::CachedCast<CQPResourceManager>(
                                object_manager->GetManagerByClassID(kQPClassResourceManager))
                          : nullptr;
}

void CQPResourceManager::Serialize(CZRArch& archive) {
    SerializeManagerRecord(archive, GetObjectManager(),
                           GetCurrentStateAs<CQPResourceManagerProp>());
}

// CreateResource asks the object manager for an object of this same class id.
void CQPResourceManager::GetClassCreators(CreatorMap& creators) {
    creators[kQPClassResource] = &CQPResource::Create;
}

// Each Begin needs its End on the way out. Pairs nest: CreateResource holds one open while
// SetResourceCalendar opens another through Modify. Without a context both do nothing.
void CQPResourceManager::Begin() {
    if (CZRContextT<ql_ClassID>* context = GetContext()) {
        context->BeginTransaction();
    }
}

void CQPResourceManager::End() {
    if (CZRContextT<ql_ClassID>* context = GetContext()) {
        context->EndTransaction();
    }
}

// Assigning through SetResourceCalendar, not by writing the field, also names the new calendar
// after its resource and posts an update event. A resource that already has a calendar is left as
// it is.
void CQPResourceManager::OnEndLoad() {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    CQPCalendarManagerMS* calendars = GetCalendarManagerMS(objects);
    // A failed load has put everything back already.
    if (calendars == nullptr || objects->GetLoadError() != hmp::kernel::LoadError::kNone) {
        return;
    }
    for (int32_t i = 0; i < GetResourceCount(); ++i) {
        CQPResource* resource = GetResourceAt(i);
        if (resource != nullptr && resource->GetCalendarMS() == nullptr) {
            SetResourceCalendar(resource,
                                dynamic_cast<CQPCalendarMS*>(calendars->CreateCalendar()));
        }
    }
}

// Extends the caller's id list in place. The ids of resources are kept and the ids of their own
// calendars are added at the end.
void CQPResourceManager::OnSaveObjects(std::vector<int32_t>& object_ids) {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    if (objects == nullptr) {
        return;
    }
    CQPCalendarManagerMS* calendars = GetCalendarManagerMS(objects);
    const IQPCalendarMS* standard = calendars ? calendars->GetDefaultCalendar() : nullptr;
    const auto& translation = objects->GetIDTranslation();
    // The count is fixed before the loop, so calendar ids appended below are not visited
    // themselves.
    const size_t count = object_ids.size();
    for (size_t i = 0; i < count; ++i) {
        int32_t id = object_ids[i];
        // An id may have an entry in the translation map; the object is then looked up under the
        // mapped id. The entry in object_ids itself stays unchanged.
        if (const auto found = translation.find(id); found != translation.end()) {
            id = found->second;
        }
        auto* resource = dynamic_cast<CQPResource*>(objects->FindObjectById(id, false));
        // An id that belongs to no resource leaves this null and is passed over below.
        CQPCalendarMS* calendar = resource ? resource->GetCalendarMS() : nullptr;
        // A paste would read the standard calendar into the target document's own standard
        // calendar and overwrite it; the pasted resource gets a calendar of its own instead.
        if (calendar == nullptr || calendar == standard ||
            calendar->IsKindOfClass(kQPClassWPCalendarMS)) {
            continue;
        }
        const int32_t calendar_id = calendar->GetObjectID();
        // Two resources may share one calendar, or the calendar may already be in the list; this
        // check keeps its id from being added twice.
        if (std::find(object_ids.begin(), object_ids.end(), calendar_id) == object_ids.end()) {
            object_ids.push_back(calendar_id);
        }
    }
}

// For each loaded resource that is still listed, the add event is posted before a calendar is
// assigned, so the update event from SetResourceCalendar comes after the add, as it does in
// CreateResource.
void CQPResourceManager::OnObjectsLoaded(std::vector<int32_t> object_ids,
                                         std::map<int32_t, int32_t> /*parameters*/) {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    if (objects == nullptr) {
        return;
    }
    CQPEventManager* events = GetEventManager(objects);
    CQPCalendarManagerMS* calendars = GetCalendarManagerMS(objects);
    const auto& translation = objects->GetIDTranslation();
    for (int32_t id : object_ids) {
        // The ids are mapped as in OnSaveObjects; an id without an entry is used as it stands.
        if (const auto found = translation.find(id); found != translation.end()) {
            id = found->second;
        }
        CZRObjectT<ql_ClassID>* object = objects->FindObjectById(id, false);
        auto* resource = object && object->IsKindOfClass(kQPClassResource)
                             ? dynamic_cast<CQPResource*>(object)
                             : nullptr;
        // A pasted resource equal to one already here has gone again (the task manager binds
        // its assignments to that one): it gets neither a row nor a new calendar.
        if (resource == nullptr || GetResourceIndex(resource) < 0) {
            continue;
        }
        if (events != nullptr) {
            events->PostEventResourceAdd(resource);
        }
        if (resource->GetCalendarMS() == nullptr && calendars != nullptr) {
            SetResourceCalendar(resource,
                                dynamic_cast<CQPCalendarMS*>(calendars->CreateCalendar()));
        }
    }
}

// The list.

int32_t CQPResourceManager::GetResourceCount() const {
    // Without a state the count is 0, so loops over the list simply do not run.
    const CQPResourceManagerProp* prop = State();
    return prop ? static_cast<int32_t>(prop->resources.size()) : 0;
}

CQPResource* CQPResourceManager::GetResourceAt(int32_t index) const {
    const CQPResourceManagerProp* prop = State();
    return prop ? ObjectAt(prop->resources, index) : nullptr;
}

int32_t CQPResourceManager::GetResourceIndex(const CQPResource* resource) const {
    const CQPResourceManagerProp* prop = State();
    return prop ? IndexOfObject(prop->resources, resource) : -1;
}

// Adding a resource that is already listed does nothing, so it holds one place in the list and
// GetResourceIndex has a single answer. New entries go to the end.
void CQPResourceManager::AddToList(CQPResource* resource) {
    auto* prop = GetCurrentStateAs<CQPResourceManagerProp>();
    if (prop == nullptr || resource == nullptr || GetResourceIndex(resource) >= 0) {
        return;
    }
    prop->resources.emplace_back(resource);
}

void CQPResourceManager::RemoveFromList(CQPResource* resource) {
    auto* prop = GetCurrentStateAs<CQPResourceManagerProp>();
    const int32_t index = GetResourceIndex(resource);
    if (prop == nullptr || index < 0) {
        return;
    }
    // Later resources move down one place: with A, B, C listed, removing B gives C index 1. An
    // index held from before must be looked up again.
    prop->resources.erase(prop->resources.begin() + index);
    resource->MarkDeleted();
}

IteratorT<IQPResource*> CQPResourceManager::CreateIterator() {
    return IteratorT<IQPResource*>(std::make_unique<CResAlgFull>(this, 1));
}

// Differs from CreateIterator only in the -1 passed in place of 1.
IteratorT<IQPResource*> CQPResourceManager::CreateReverseIterator() {
    return IteratorT<IQPResource*>(std::make_unique<CResAlgFull>(this, -1));
}

// Returns null when there is no object manager or the object cannot be created; in the second case
// the transaction is still closed. Creation, type and calendar share one outer transaction.
IQPResource* CQPResourceManager::CreateResource(int32_t type, bool withCalendar) {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    if (objects == nullptr) {
        return nullptr;
    }
    Begin();
    auto* resource = dynamic_cast<CQPResource*>(objects->CreateObject(kQPClassResource));
    if (resource != nullptr) {
        // The type is written straight into the state, not through SetResourceType, so no separate
        // type event is posted and the add event below already finds the right type.
        if (CQPResourceProp* prop = resource->GetCurrentState()) {
            prop->type = type;
        }
        if (CQPEventManager* events = GetEventManager(objects)) {
            events->PostEventResourceAdd(resource);
        }
        CQPCalendarManagerMS* calendars = GetCalendarManagerMS(objects);
        // Without withCalendar the resource stays without a calendar here; OnEndLoad would give it
        // one after a load.
        if (withCalendar && calendars != nullptr) {
            SetResourceCalendar(resource,
                                dynamic_cast<CQPCalendarMS*>(calendars->CreateCalendar()));
        }
    }
    End();
    return resource;
}

// An object that is not in the list is ignored, so deleting the same resource twice has no second
// effect and posts no second event.
void CQPResourceManager::DeleteResource(IQPResource* object) {
    auto* resource = dynamic_cast<CQPResource*>(object);
    if (resource == nullptr || GetResourceIndex(resource) < 0) {
        return;
    }
    Begin();
    // Marking it deleted lets its calendar go; its assignments follow when the event arrives.
    RemoveFromList(resource);
    // Posted after the removal but inside the same transaction, so the resource is already off the
    // list and marked deleted when the event goes out.
    if (CQPEventManager* events = GetEventManager(GetObjectManager())) {
        events->PostEventResourceDel(resource);
    }
    End();
}

// Setters.

template <class Same, class Change, class PostFn>
bool CQPResourceManager::Modify(CQPResource* resource, Same same, Change change, PostFn post) {
    // The comparison reads the state before a transaction is opened, so setting an equal value
    // leaves neither a transaction nor an event behind. False also comes back for a null resource
    // or one without state.
    const CQPResourceProp* current = resource ? resource->State() : nullptr;
    if (current == nullptr || same(*current)) {
        return false;
    }
    Begin();
    // The write goes to the record from GetCurrentState, not to the one read above. The change
    // runs before the post, so the event goes out with the new value in place, and both happen
    // before the transaction ends.
    if (CQPResourceProp* prop = resource->GetCurrentState()) {
        change(*prop);
        if (CQPEventManager* events = GetEventManager(GetObjectManager())) {
            post(*events);
        }
    }
    End();
    return true;
}

// Null takes the calendar away. Setting the calendar the resource already has does nothing, not
// even a renaming. The lambdas capture by reference, which holds because Modify runs them before
// it returns.
void CQPResourceManager::SetResourceCalendar(CQPResource* resource, CQPCalendarMS* calendar) {
    Modify(
        resource, [&](const CQPResourceProp& p) { return p.calendar.Get() == calendar; },
        [&](CQPResourceProp& p) {
            p.calendar = calendar;
            if (calendar != nullptr) {
                // Renaming inside the change step puts the calendar's new name in the same
                // transaction as the assignment.
                if (CQPCalendarManagerMS* calendars = GetCalendarManagerMS(GetObjectManager())) {
                    calendars->SetName(calendar, p.name);
                }
            }
        },
        [&](CQPEventManager& events) { events.PostEventResourceUpdate(resource); });
}

// The result is also 0 when the resource is null or has no state, since Modify then reports no
// change.
int32_t CQPResourceManager::SetResourceName(CQPResource* resource, const std::u16string& name) {
    const bool changed = Modify(
        resource, [&](const CQPResourceProp& p) { return p.name == name; },
        [&](CQPResourceProp& p) {
            p.name = name;
            // The calendar is renamed in the same step, so its name keeps up with the resource's.
            // A resource without a calendar just takes the name.
            CQPCalendarManagerMS* calendars = GetCalendarManagerMS(GetObjectManager());
            if (CQPCalendarMS* calendar = p.calendar.Get(); calendar && calendars) {
                calendars->SetName(calendar, name);
            }
        },
        [&](CQPEventManager& events) { events.PostEventResourceUpdate(resource); });
    return changed ? 1 : 0;
}

void CQPResourceManager::SetResourceNote(CQPResource* resource, const std::u16string& note) {
    Modify(
        resource, [&](const CQPResourceProp& p) { return p.note == note; },
        [&](CQPResourceProp& p) { p.note = note; },
        [&](CQPEventManager& events) { events.PostEventResourceUpdate(resource); });
}

void CQPResourceManager::SetResourceHyperlink(CQPResource* resource,
                                              const std::u16string& hyperlink) {
    Modify(
        resource, [&](const CQPResourceProp& p) { return p.hyperlink == hyperlink; },
        [&](CQPResourceProp& p) { p.hyperlink = hyperlink; },
        [&](CQPEventManager& events) { events.PostEventResourceUpdate(resource); });
}

void CQPResourceManager::SetResourceEmail(CQPResource* resource, const std::u16string& email) {
    Modify(
        resource, [&](const CQPResourceProp& p) { return p.email == email; },
        [&](CQPResourceProp& p) { p.email = email; },
        [&](CQPEventManager& events) { events.PostEventResourceUpdate(resource); });
}

// The type has an event of its own, so listeners can tell it from a plain update. It matters to
// the figures here: the over-allocation queries answer only for kQPResourceWork.
void CQPResourceManager::SetResourceType(CQPResource* resource, int32_t type) {
    Modify(
        resource, [&](const CQPResourceProp& p) { return p.type == type; },
        [&](CQPResourceProp& p) { p.type = type; },
        [&](CQPEventManager& events) { events.PostEventResourceUpdateType(resource); });
}

void CQPResourceManager::SetResourceStandardRate(CQPResource* resource, double rate) {
    // A rate that is no number would make every cost of the resource none.
    if (!std::isfinite(rate)) {
        return;
    }
    // The plain == is enough because NaN was turned away above. NaN equals nothing, itself
    // included, so it would count as a change on each call.
    Modify(
        resource, [&](const CQPResourceProp& p) { return p.standardRate == rate; },
        [&](CQPResourceProp& p) { p.standardRate = rate; },
        [&](CQPEventManager& events) { events.PostEventResourceUpdateStdCost(resource); });
}

// Posts the same event as a new standard rate, so a listener to that event hears of both the
// amount and its unit.
void CQPResourceManager::SetResourceRateUnit(CQPResource* resource, int32_t unit) {
    Modify(
        resource, [&](const CQPResourceProp& p) { return p.rateUnit == unit; },
        [&](CQPResourceProp& p) { p.rateUnit = unit; },
        [&](CQPEventManager& events) { events.PostEventResourceUpdateStdCost(resource); });
}

void CQPResourceManager::SetResourceCostAccrual(CQPResource* resource, int32_t value) {
    Modify(
        resource, [&](const CQPResourceProp& p) { return p.costAccrual == value; },
        [&](CQPResourceProp& p) { p.costAccrual = value; },
        [&](CQPEventManager& events) { events.PostEventResourceUpdateCostAccrual(resource); });
}

// Figures.

namespace {

// One figure of an assignment over [from, to]: its work or its cost.
using AssignmentFigure = double (CQPAssignmentManager::*)(const CQPAssignment*, double,
                                                          double) const;

double SumOver(IteratorT<CQPAssignment*> it, const CQPResource* resource,
               const CQPAssignmentManager& assignments, AssignmentFigure figure, double from,
               double to) {
    double sum = 0.0;
    for (; !it.IsDone(); it.Next()) {
        CQPAssignment* assignment = it.GetCurrent();
        if (assignment != nullptr && assignment->GetResourceObject() == resource) {
            sum += (assignments.*figure)(assignment, from, to);
        }
    }
    return sum;
}

// The project limits which assignments are visited, and includeMirrors is handed to that iterator.
// A null project, or one that is not a CQPProject, gives 0.
double FigureInProject(CQPAssignmentManager* assignments, const CQPResource* resource,
                       AssignmentFigure figure, double from, double to, IQPProject* project,
                       bool includeMirrors) {
    auto* model_project = dynamic_cast<CQPProject*>(project);
    if (assignments == nullptr || model_project == nullptr) {
        return 0.0;
    }
    return SumOver(assignments->CreateAssignmentIteratorByProject(model_project, includeMirrors),
                   resource, *assignments, figure, from, to);
}

// Takes the one assignment that FindAssignment returns for the pair, so no sum is needed. A
// resource not assigned to the task gives 0.
double FigureOnTask(CQPAssignmentManager* assignments, const CQPResource* resource,
                    AssignmentFigure figure, double from, double to, IQPTask* task) {
    auto* model_task = dynamic_cast<CQPTask*>(task);
    CQPAssignment* assignment =
        assignments && model_task ? assignments->FindAssignment(resource, model_task) : nullptr;
    return assignment ? (assignments->*figure)(assignment, from, to) : 0.0;
}

// Goes through the assignment manager's general iterator with no project or task to narrow it, so
// its cost grows with the number of assignments in the model, not with those of the resource.
double FigureOverall(CQPAssignmentManager* assignments, const CQPResource* resource,
                     AssignmentFigure figure, double from, double to) {
    if (assignments == nullptr || resource == nullptr) {
        return 0.0;
    }
    return SumOver(assignments->CreateAssignmentIterator(), resource, *assignments, figure, from,
                   to);
}

}  // namespace

// The six figures from here on differ in two choices only: the member pointer picks cost or work,
// and the helper picks project, task or overall. A change to how assignments are chosen belongs in
// the helpers, so that cost and work stay in step.
double CQPResourceManager::GetResourceCostInProject(const CQPResource* resource, double from,
                                                    double to, IQPProject* project,
                                                    bool includeMirrors) const {
    return FigureInProject(GetAssignmentManagerObject(GetObjectManager()), resource,
                           &CQPAssignmentManager::GetAssignmentCost, from, to, project,
                           includeMirrors);
}

double CQPResourceManager::GetResourceCostOnTask(const CQPResource* resource, double from,
                                                 double to, IQPTask* task) const {
    return FigureOnTask(GetAssignmentManagerObject(GetObjectManager()), resource,
                        &CQPAssignmentManager::GetAssignmentCost, from, to, task);
}

double CQPResourceManager::GetResourceCost(const CQPResource* resource, double from,
                                           double to) const {
    return FigureOverall(GetAssignmentManagerObject(GetObjectManager()), resource,
                         &CQPAssignmentManager::GetAssignmentCost, from, to);
}

double CQPResourceManager::GetResourceWorkInProject(const CQPResource* resource, double from,
                                                    double to, IQPProject* project,
                                                    bool includeMirrors) const {
    return FigureInProject(GetAssignmentManagerObject(GetObjectManager()), resource,
                           &CQPAssignmentManager::GetAssignmentWork, from, to, project,
                           includeMirrors);
}

double CQPResourceManager::GetResourceWorkOnTask(const CQPResource* resource, double from,
                                                 double to, IQPTask* task) const {
    return FigureOnTask(GetAssignmentManagerObject(GetObjectManager()), resource,
                        &CQPAssignmentManager::GetAssignmentWork, from, to, task);
}

double CQPResourceManager::GetResourceWork(const CQPResource* resource, double from,
                                           double to) const {
    return FigureOverall(GetAssignmentManagerObject(GetObjectManager()), resource,
                         &CQPAssignmentManager::GetAssignmentWork, from, to);
}

// Over-allocation.

bool CQPResourceManager::Sweep(const CQPResource* resource, double from, double to,
                               std::map<double, SQPOverallocationPeriod>* recorded) const {
    // Each period becomes a rise and a fall in load, and walking them in time order gives the load
    // between them. Say task A runs from 0 to 10 with work 5 and task B from 5 to 8 with work 3.
    // Their rates are 0.5 and 1.0, so the load is 0.5 from 0, 1.5 from 5, 0.5 from 8 and 0 from
    // 10. The resource is over-allocated from 5 to 8.
    CQPAssignmentManager* assignments = GetAssignmentManagerObject(GetObjectManager());
    if (assignments == nullptr || resource == nullptr) {
        return false;
    }
    // A start carries the period's rate and a finish the same rate negated, so adding the events
    // in order gives the running load.
    struct LoadEvent {
        double time;
        double rate;
        IQPTask* task;
    };
    std::vector<LoadEvent> events;
    for (IteratorT<CQPAssignment*> it = assignments->CreateAssignmentIterator(); !it.IsDone();
         it.Next()) {
        CQPAssignment* assignment = it.GetCurrent();
        CQPTask* task = assignment ? assignment->GetTaskObject() : nullptr;
        const CQPAssignmentProp* prop = assignment ? assignment->State() : nullptr;
        // Assignments on phases add no load, nor do those without a task or state.
        if (prop == nullptr || assignment->GetResourceObject() != resource || task == nullptr ||
            task->IsPhase()) {
            continue;
        }
        for (const auto& [start, rest] : prop->periods) {
            const auto& [finish, work] = rest;
            const double clipped_start = std::max(from, start);
            const double clipped_finish = std::min(to, finish);
            // The tests below are written as negations so that a NaN bound fails them as well.
            // They also drop a period that lies outside [from, to] or runs backwards.
            const double length = finish - start;
            // A period of no length carries no rate.
            if (!(clipped_start < clipped_finish) || !(length > 0.0)) {
                continue;
            }
            // Divides by the full length, not the clipped one, so clipping does not change the
            // rate. Work 5 over 0 to 10, clipped to 3 to 6, still gives 0.5.
            const double rate = work / length;
            events.push_back({clipped_start, rate, task});
            events.push_back({clipped_finish, -rate, task});
        }
    }
    // The grouping below takes neighbouring events only, so it depends on this order.
    std::stable_sort(events.begin(), events.end(),
                     [](const LoadEvent& a, const LoadEvent& b) { return a.time < b.time; });

    bool overallocated = false;
    double load = 0.0;
    std::map<IQPTask*, double> running;
    for (size_t i = 0; i < events.size();) {
        const double t = events[i].time;
        // All events at one moment are added before the load is judged. If one task at rate 1.0
        // ends at 5 and another starts there, the load goes 1 - 1 + 1 = 1; judged midway it could
        // look like 2. Times are compared with the first of the group, not the previous one, so a
        // chain of close events cannot stretch a group beyond the tolerance.
        size_t end = i;
        while (end < events.size() && std::fabs(events[end].time - t) <= kLoadTolerance) {
            load += events[end].rate;
            ++end;
        }
        // A task that ends and starts again here (periods meeting end to start) stays running:
        // its ends leave first, then the starts enter.
        for (size_t k = i; k < end; ++k) {
            if (events[k].rate < 0.0) {
                running.erase(events[k].task);
            }
        }
        for (size_t k = i; k < end; ++k) {
            if (events[k].rate >= 0.0) {
                running[events[k].task] = events[k].rate;
            }
        }
        // The loop header has no step, so the index must move on before the continue below.
        i = end;
        // A load of exactly 1.0 is full, not over. The tolerance keeps rounding in the sum from
        // being reported. Once set, the flag stays set for the rest of the sweep.
        if (load > 1.0 + kLoadTolerance) {
            overallocated = true;
        }
        if (recorded == nullptr) {
            if (overallocated) {
                return true;
            }
            continue;
        }
        // Each change of load is recorded, including those at or below 1.0. The finish is left for
        // GetResourceOverallocations to fill in, since the next change is not known yet.
        SQPOverallocationPeriod& period = (*recorded)[t];
        period.start = t;
        period.load = load;
        period.entries = running;
    }
    return overallocated;
}

// Passing no record lets Sweep stop at the first over-allocation, which makes this the cheaper
// question when the periods are not needed.
bool CQPResourceManager::IsResourceOverallocated(const CQPResource* resource, double from,
                                                 double to) const {
    if (resource == nullptr || resource->GetType() != kQPResourceWork) {
        return false;
    }
    return Sweep(resource, from, to, nullptr);
}

bool CQPResourceManager::GetResourceOverallocations(
    const CQPResource* resource, std::vector<SQPOverallocationPeriod>& periods) const {
    // Cleared before the type test, so a material resource leaves an empty list and not the
    // caller's old entries.
    periods.clear();
    if (resource == nullptr || resource->GetType() != kQPResourceWork) {
        return false;
    }
    // The limits start inverted so that the first root task replaces both. If no project has a
    // root task they stay inverted, no period passes the clipping in Sweep, and the result is
    // false with an empty list.
    double from = std::numeric_limits<double>::infinity();
    double to = -std::numeric_limits<double>::infinity();
    if (IQPProjectManager* projects = GetProjectManager(GetObjectManager())) {
        for (IteratorT<IQPProject*> it = projects->CreateIterator(); !it.IsDone(); it.Next()) {
            IQPTask* root = it.GetCurrent() ? it.GetCurrent()->GetRootTask() : nullptr;
            if (root != nullptr) {
                from = std::min(from, root->GetDesignStartDate());
                to = std::max(to, root->GetDesignFinishDate());
            }
        }
    }
    std::map<double, SQPOverallocationPeriod> recorded;
    const bool found = Sweep(resource, from, to, &recorded);
    // The map is ordered by start, so each stretch ends where the next begins and the last one
    // ends at the span's end. In the example at Sweep, with projects running from 0 to 12, the
    // stretches are 0 to 5, 5 to 8, 8 to 10 and 10 to 12, the last with load 0. Callers must read
    // each load to find the overloaded ones.
    for (auto it = recorded.begin(); it != recorded.end(); ++it) {
        SQPOverallocationPeriod period = it->second;
        const auto next = std::next(it);
        period.finish = next == recorded.end() ? to : next->first;
        periods.push_back(std::move(period));
    }
    return found;
}
