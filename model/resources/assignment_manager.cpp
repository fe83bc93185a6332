/*
 * Keeps the document's list of assignments, the lookups by task and by resource built from it, and
 * the work and cost figures read from them. A change runs in one transaction: post the event,
 * write the record, bring the lookups in step, then recalculate through the strategy the factory
 * picks. The lookups count as current only while indexStamp_ equals the stamp in the manager's
 * record, so code that alters the list, or an assignment's task or resource, must restamp. Event
 * handlers delete at once what lost its task or resource, but gather other effects and recalculate
 * when the batch ends.
 */
#include "model/resources/assignment_manager.h"
#include "model/scheduling/link_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "framework/kernel/cached_cast.h"
#include "framework/kernel/kernel_event_manager.h"
#include "framework/persistence/arch.h"
#include "framework/services/numeric.h"
#include "model/kept_manager.h"
#include "model/manager_list.h"
#include "model/outline/event_manager.h"
#include "model/outline/project.h"
#include "model/resources/assignment_alg.h"
#include "model/resources/assignment_recalc_strategy.h"
#include "model/resources/resource.h"
#include "model/resources/resource_manager.h"
#include "model/scheduling/calendar_manager_ms.h"
#include "model/scheduling/calendar_ms.h"
#include "model/scheduling/working_time.h"
#include "model/tasks/task.h"

CQPAssignmentManager::CQPAssignmentManager(CZRContextT<ql_ClassID>* context)
    : CZRKernelManager<ql_ClassID>(context) {}

CQPAssignmentManager::~CQPAssignmentManager() = default;

CZRObjectT<ql_ClassID>* CQPAssignmentManager::Create(CZRContextT<ql_ClassID>* context) {
    return new CQPAssignmentManager(context);
}

CQPAssignmentManager* GetAssignmentManagerObject(CZRObjectManagerT<ql_ClassID>* object_manager) {
    return KeptManager<CQPAssignmentManager, kQPClassAssignmentManager>(object_manager);
}

void CQPAssignmentManager::Serialize(CZRArch& archive) {
    SerializeManagerRecord(archive, GetObjectManager(),
                           GetCurrentStateAs<CQPAssignmentManagerProp>());
}

void CQPAssignmentManager::GetClassCreators(CreatorMap& creators) {
    creators[kQPClassAssignment] = &CQPAssignment::Create;
}

// Without this registration OnEvent and the batch methods would hear nothing. A missing kernel or
// event manager is passed over.
void CQPAssignmentManager::OnCreated() {
    if (IZRKernel<ql_ClassID>* kernel = GetKernel()) {
        if (CZRKernelEventManager* events = kernel->GetKernelEventManager()) {
            events->AddListener(this);
        }
    }
}

// Notes the assignments present before the load, which OnEndLoad must leave alone. A set left by
// an earlier load is dropped first.
void CQPAssignmentManager::OnBeginLoad() {
    before_load_.clear();
    for (int32_t i = 0; i < GetAssignmentCount(); ++i) {
        before_load_.insert(GetAssignmentAt(i));
    }
}

bool CQPAssignmentManager::OnCheckLoad() {
    // Marks the lookups as out of date, so that the next EnsureIndex compares stamps and builds
    // them again from the loaded record.
    indexStamp_ = -1;
    return true;
}

// Fills in and recalculates the work of assignments read from a format version below 5. From 5 on
// the work stays as read.
void CQPAssignmentManager::OnEndLoad() {
    // The loaded assignments' tasks and resources are bound only now.
    indexStamp_ = -1;
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    std::set<CQPAssignment*> before;
    // Empties the member before the early return below, so no pointers stay behind whichever way
    // the method ends.
    before.swap(before_load_);
    // A failed load has put everything back already.
    if (objects == nullptr || objects->GetLoadError() != hmp::kernel::LoadError::kNone ||
        objects->GetLoadedFormatVersion() >= 5) {
        return;
    }
    // Only what this load read: the assignments already here keep their work.
    for (int32_t i = 0; i < GetAssignmentCount(); ++i) {
        CQPAssignment* assignment = GetAssignmentAt(i);
        if (assignment != nullptr && before.count(assignment) == 0) {
            // The work must be set before the recalculation, which starts from it.
            InitAssignmentWork(assignment);
            RecalcAssignment(assignment, 0, false);
        }
    }
}

// Each Begin needs its End on the same path. Without a context both do nothing and the change goes
// on without a transaction.
void CQPAssignmentManager::Begin() {
    if (CZRContextT<ql_ClassID>* context = GetContext()) {
        context->BeginTransaction();
    }
}

void CQPAssignmentManager::End() {
    if (CZRContextT<ql_ClassID>* context = GetContext()) {
        context->EndTransaction();
    }
}

// Made on first use and kept, because its memo has to last from one recalculation to the next.
CQPAssignmentRecalcStrategyFactory& CQPAssignmentManager::Factory() {
    if (!factory_) {
        factory_ = std::make_unique<CQPAssignmentRecalcStrategyFactory>(GetContext());
    }
    return *factory_;
}

// The list.

int32_t CQPAssignmentManager::GetAssignmentCount() const {
    const CQPAssignmentManagerProp* prop = State();
    return prop ? static_cast<int32_t>(prop->assignments.size()) : 0;
}

CQPAssignment* CQPAssignmentManager::GetAssignmentAt(int32_t index) const {
    const CQPAssignmentManagerProp* prop = State();
    return prop ? ObjectAt(prop->assignments, index) : nullptr;
}

namespace {

int32_t IndexOf(const CQPAssignmentManagerProp* prop, const CQPAssignment* assignment) {
    return prop ? IndexOfObject(prop->assignments, assignment) : -1;
}

}  // namespace

// Adds an assignment once, told apart by object ID, and keeps the lookups in step instead of
// leaving them to be rebuilt. A repeated call changes neither the list nor the stamp.
void CQPAssignmentManager::AddToList(CQPAssignment* assignment) {
    auto* prop = GetCurrentStateAs<CQPAssignmentManagerProp>();
    if (prop == nullptr || assignment == nullptr) {
        return;
    }
    // The lookups must match the record before the duplicate test, as listed_ may still describe
    // another state of the list.
    EnsureIndex();
    if (!listed_.insert(assignment->GetObjectID()).second) {
        return;
    }
    prop->assignments.emplace_back(assignment);
    // The order number has to exist before Index, which asks order_ for it.
    order_.Append(assignment);
    if (fileLater_) {
        // AddAssignment is still creating this one and has not written its task and resource. It
        // files it under the right keys afterwards.
        unfiled_ = assignment;
    } else {
        Index(assignment);
    }
    Restamp(prop, true);
}

// Rebuilds all the lookups when the record in force carries another stamp than they were built
// for. If they were built for stamp 7 and a record with stamp 6 comes back into force, the test
// fails and they are built again. Each lookup calls this first.
void CQPAssignmentManager::EnsureIndex() const {
    const CQPAssignmentManagerProp* prop = State();
    if (prop == nullptr || prop->stamp == indexStamp_) {
        return;
    }
    order_.Clear();
    byTask_.Clear();
    byResource_.Clear();
    listed_.clear();
    for (const auto& ref : prop->assignments) {
        // The ID is noted even when the reference yields no object, so listed_ covers the whole
        // list while the other lookups hold only live pointers.
        listed_.insert(ref.GetObjectID());
        if (CQPAssignment* assignment = ref.Get()) {
            order_.Append(assignment);
            const_cast<CQPAssignmentManager*>(this)->Index(assignment);
        }
    }
    // Set last, once everything has been filled from this record.
    indexStamp_ = prop->stamp;
}

// Files the assignment under the task and resource its record holds now. The order number lets it
// take its place in list order, even when it moves to a task whose other assignments were listed
// later.
void CQPAssignmentManager::Index(CQPAssignment* assignment) {
    CQPTask* task = assignment->GetTaskObject();
    CQPResAssignObject* resource = assignment->GetResourceObject();
    const uint64_t number = order_.Of(assignment);
    byTask_.Add(task, assignment, number, order_);
    byResource_.Add(resource, assignment, number, order_);
}

// The caller names the old task and resource, because the record may already hold the new ones.
void CQPAssignmentManager::Unindex(CQPAssignment* assignment, const CQPTask* task,
                                   const CQPResAssignObject* resource) {
    byTask_.Remove(task, assignment);
    byResource_.Remove(resource, assignment);
}

// Files a new assignment after its task and resource are written. Lookups that are out of date are
// left alone, as the next EnsureIndex builds them from the list anyway.
void CQPAssignmentManager::File(CQPAssignment* assignment) {
    auto* prop = GetCurrentStateAs<CQPAssignmentManagerProp>();
    if (prop == nullptr) {
        return;
    }
    // Must be read before Restamp, which changes the stamp.
    const bool current = prop->stamp == indexStamp_;
    if (current) {
        Index(assignment);
    }
    Restamp(prop, current);
}

// Call this after the new task or resource is in the record, passing the old pair: Unindex works
// from the arguments, Index from the record.
void CQPAssignmentManager::Reindex(CQPAssignment* assignment, const CQPTask* oldTask,
                                   const CQPResAssignObject* oldResource) {
    auto* prop = GetCurrentStateAs<CQPAssignmentManagerProp>();
    if (prop == nullptr) {
        return;
    }
    const bool current = prop->stamp == indexStamp_;
    if (current) {
        Unindex(assignment, oldTask, oldResource);
        Index(assignment);
    }
    Restamp(prop, current);
}

// Gives the changed record a number not used before. With record and index both at 7, a change
// that kept the index in step moves both to 8. If the index stood at 5, only the record moves on,
// and the difference makes EnsureIndex rebuild.
void CQPAssignmentManager::Restamp(CQPAssignmentManagerProp* prop, bool indexWasCurrent) {
    prop->stamp = ++lastStamp_;
    if (indexWasCurrent) {
        indexStamp_ = prop->stamp;
    }
}

IteratorT<CQPAssignment*> CQPAssignmentManager::CreateAssignmentIterator(int32_t direction) {
    return IteratorT<CQPAssignment*>(std::make_unique<CAssignmentAlgFull>(this, direction));
}

// Walks a copy taken here, so the caller may delete or reassign while walking. The same holds for
// the by-resource walk.
IteratorT<CQPAssignment*> CQPAssignmentManager::CreateAssignmentIteratorByTask(CQPTask* task,
                                                                               int32_t direction) {
    return IteratorT<CQPAssignment*>(std::make_unique<CAssignmentAlgByTask>(this, direction, task));
}

IteratorT<CQPAssignment*> CQPAssignmentManager::CreateAssignmentIteratorByResource(
    CQPResAssignObject* resource, int32_t direction) {
    return IteratorT<CQPAssignment*>(
        std::make_unique<CAssignmentAlgByResource>(this, direction, resource));
}

// Filters the live list by index, so adding or deleting during the walk shifts what it stands on.
// Collect first if the list is to change.
IteratorT<CQPAssignment*> CQPAssignmentManager::CreateAssignmentIteratorByProject(
    CQPProject* project, bool includeMirrors, int32_t direction) {
    return IteratorT<CQPAssignment*>(
        std::make_unique<CAssignmentAlgByProject>(this, direction, project, includeMirrors));
}

IteratorT<IQPAssignment*> CQPAssignmentManager::CreateIterator() {
    return IteratorT<IQPAssignment*>(std::make_unique<CAssignmentAlgFull>(this, 1));
}

IteratorT<IQPAssignment*> CQPAssignmentManager::CreateReverseIterator() {
    return IteratorT<IQPAssignment*>(std::make_unique<CAssignmentAlgFull>(this, -1));
}

IteratorT<IQPAssignment*> CQPAssignmentManager::CreateIteratorByTask(IQPTask* task) {
    return IteratorT<IQPAssignment*>(
        std::make_unique<CAssignmentAlgByTask>(this, 1, hmp::framework::CachedCast<CQPTask>(task)));
}

IteratorT<IQPAssignment*> CQPAssignmentManager::CreateReverseIteratorByTask(IQPTask* task) {
    return IteratorT<IQPAssignment*>(std::make_unique<CAssignmentAlgByTask>(
        this, -1, hmp::framework::CachedCast<CQPTask>(task)));
}

IteratorT<IQPAssignment*> CQPAssignmentManager::CreateIteratorByResource(IQPResource* resource) {
    return IteratorT<IQPAssignment*>(std::make_unique<CAssignmentAlgByResource>(
        this, 1, hmp::framework::CachedCast<CQPResAssignObject>(resource)));
}

IteratorT<IQPAssignment*> CQPAssignmentManager::CreateReverseIteratorByResource(
    IQPResource* resource) {
    return IteratorT<IQPAssignment*>(std::make_unique<CAssignmentAlgByResource>(
        this, -1, hmp::framework::CachedCast<CQPResAssignObject>(resource)));
}

IteratorT<IQPAssignment*> CQPAssignmentManager::CreateIteratorByProject(IQPProject* project,
                                                                        bool includeMirrors) {
    return IteratorT<IQPAssignment*>(std::make_unique<CAssignmentAlgByProject>(
        this, 1, hmp::framework::CachedCast<CQPProject>(project), includeMirrors));
}

IteratorT<IQPAssignment*> CQPAssignmentManager::CreateReverseIteratorByProject(
    IQPProject* project, bool includeMirrors) {
    return IteratorT<IQPAssignment*>(std::make_unique<CAssignmentAlgByProject>(
        this, -1, hmp::framework::CachedCast<CQPProject>(project), includeMirrors));
}

// Puts work-resource assignments in front, last listed first, and the others behind in list order.
// W1, M1, W2, M2 gives W2, W1, M1, M2. What out already holds stays in it, between the two groups.
// Returns whether there was a work resource.
bool CQPAssignmentManager::CollectTaskAssignments(const CQPTask* task,
                                                  std::list<CQPAssignment*>& out) const {
    bool any_work = false;
    if (task == nullptr) {
        return false;
    }
    EnsureIndex();
    for (CQPAssignment* assignment : byTask_.Find(task)) {
        if (assignment->GetResourceType() == kQPResourceWork) {
            out.push_front(assignment);
            any_work = true;
        } else {
            out.push_back(assignment);
        }
    }
    return any_work;
}

// Gives the same order as the list version, but adds everything behind what out already holds.
bool CQPAssignmentManager::CollectTaskAssignments(const CQPTask* task,
                                                  std::vector<CQPAssignment*>& out) const {
    if (task == nullptr) {
        return false;
    }
    EnsureIndex();
    const std::span<CQPAssignment* const> listed = byTask_.Find(task);
    if (listed.empty()) {
        return false;
    }
    // The old size marks where this call's part begins, both for the result and for the count
    // below.
    const size_t first = out.size();
    out.reserve(first + listed.size());
    // The work-resource ones from the last listed back, then the others in list order.
    for (auto it = listed.rbegin(); it != listed.rend(); ++it) {
        if ((*it)->GetResourceType() == kQPResourceWork) {
            out.push_back(*it);
        }
    }
    const bool any_work = out.size() != first;
    // Equal counts mean that all were work resources, and the second pass is not needed.
    if (out.size() - first != listed.size()) {
        for (CQPAssignment* assignment : listed) {
            if (assignment->GetResourceType() != kQPResourceWork) {
                out.push_back(assignment);
            }
        }
    }
    return any_work;
}

// Returns a copy, which stays good while assignments are added, moved or deleted.
std::vector<CQPAssignment*> CQPAssignmentManager::GetTaskAssignments(const CQPTask* task) const {
    EnsureIndex();
    const std::span<CQPAssignment* const> assignments = byTask_.Find(task);
    return {assignments.begin(), assignments.end()};
}

// Returns a view into the lookup without copying. Don't hold it over a change to the assignments
// or another rebuild of the lookups: use GetTaskAssignments for that.
std::span<CQPAssignment* const> CQPAssignmentManager::TaskAssignments(const CQPTask* task) const {
    EnsureIndex();
    return byTask_.Find(task);
}

std::vector<CQPAssignment*> CQPAssignmentManager::GetResourceAssignments(
    const CQPResAssignObject* resource) const {
    EnsureIndex();
    const std::span<CQPAssignment* const> assignments = byResource_.Find(resource);
    return {assignments.begin(), assignments.end()};
}

// Adds up the time in which the task's assignments have work going on, counting overlaps once.
// Each period becomes a rise in the rate at its start and a fall at its finish, and the sorted
// steps are swept once. Periods 1 to 3 and 2 to 5, each at rate 1, give rates 1, 2 and 1 over
// lengths 1, 1 and 2, so 4 in all. The result is 0 without a work resource.
double CQPAssignmentManager::GetTaskBusyLength(const CQPTask* task) const {
    if (task == nullptr) {
        return 0.0;
    }
    EnsureIndex();
    const std::span<CQPAssignment* const> listed = byTask_.Find(task);
    // The member buffer keeps its capacity from call to call. Because it is shared, two calls must
    // not run at the same time.
    std::vector<ProfileStep>& steps = profile_steps_;
    steps.clear();
    const auto add = [&steps](const CQPAssignment* assignment) {
        IQPResource* resource = assignment->GetResource();
        const CQPAssignmentProp* prop = assignment->State();
        // Material has a quantity, not working time, so it must not add to the rate.
        if (resource == nullptr || resource->GetType() == kQPResourceMaterial || prop == nullptr) {
            return;
        }
        for (const auto& [start, rest] : prop->periods) {
            const auto& [finish, work] = rest;
            const double length = finish - start;
            // Written as a negation so that a length that is no number is skipped too. Such a step
            // would spoil the ordering and the running sum.
            if (!(length > 0.0) || !std::isfinite(work)) {
                continue;
            }
            const double rate = work / length;
            // The size before the push serves as a running number, which keeps steps of the same
            // date in the order they were added.
            steps.push_back({start, rate, steps.size()});
            steps.push_back({finish, -rate, steps.size()});
        }
    };
    const auto isWork = [](const CQPAssignment* assignment) {
        const IQPResource* resource = assignment->GetResource();
        return resource != nullptr && resource->GetType() == kQPResourceWork;
    };
    // The order in which the task collects them: the work-resource ones from the last listed
    // back, then the others in list order.
    bool anyWork = false;
    // The order matters because floating-point sums depend on it: another order could give a
    // slightly different rate near the tolerance.
    for (auto it = listed.rbegin(); it != listed.rend(); ++it) {
        if (*it != nullptr && isWork(*it)) {
            anyWork = true;
            add(*it);
        }
    }
    if (!anyWork) {
        return 0.0;
    }
    for (const CQPAssignment* assignment : listed) {
        if (assignment != nullptr && !isWork(assignment)) {
            add(assignment);
        }
    }
    // Equal dates are one entry of the profile, their changes summed in the order they came.
    // The order is total, so steps that came in order (one assignment's periods) stay as they
    // are.
    const auto before = [](const ProfileStep& a, const ProfileStep& b) {
        return a.date < b.date || (!(b.date < a.date) && a.order < b.order);
    };
    // The steps of a single assignment usually come sorted, and the check is cheaper than a sort.
    if (!std::is_sorted(steps.begin(), steps.end(), before)) {
        std::sort(steps.begin(), steps.end(), before);
    }
    double length = 0.0;
    double rate = 0.0;
    for (size_t i = 0; i < steps.size();) {
        const double at = steps[i].date;
        double change = 0.0;
        size_t next = i;
        // Takes in all steps of one date before the rate is judged. Where one period ends as the
        // next begins, the fall and the rise are applied together.
        for (; next < steps.size() && !(at < steps[next].date); ++next) {
            change += steps[next].delta;
        }
        rate += change;
        // After the last date no stretch follows, and steps[next] would be past the end.
        if (next == steps.size()) {
            break;
        }
        // Rises and falls may leave a remainder instead of zero: 0.1 + 0.2 - 0.3 gives about
        // 5.6e-17. A plain test against zero would count such a gap as busy.
        if (rate > hmp::framework::kEqualTolerance) {
            length += steps[next].date - at;
        }
        i = next;
    }
    return length;
}

// Creation and deletion.

CQPAssignment* CQPAssignmentManager::FindAssignment(const CQPResAssignObject* resource,
                                                    const CQPTask* task) const {
    // Null never matches, although an assignment may itself have no task or resource.
    if (resource == nullptr || task == nullptr) {
        return nullptr;
    }
    EnsureIndex();
    // Both lists keep list order: the first match in either is the first in the list. A task
    // mostly has few assignments; a resource may have thousands.
    std::span<CQPAssignment* const> listed = byTask_.Find(task);
    constexpr size_t kShortList = 8;
    // Only a longer task list makes a second lookup worthwhile. With 20 on the task and 3 on the
    // resource, the 3 are searched. With 5 on the task, the resource's list is not even fetched.
    if (listed.size() > kShortList) {
        const std::span<CQPAssignment* const> byResource = byResource_.Find(resource);
        if (byResource.size() < listed.size()) {
            for (CQPAssignment* assignment : byResource) {
                if (assignment->GetTaskObject() == task) {
                    return assignment;
                }
            }
            // The resource's list holds all its assignments, so a miss here is final and the
            // task's list need not be searched.
            return nullptr;
        }
    }
    for (CQPAssignment* assignment : listed) {
        if (assignment->GetResourceObject() == resource) {
            return assignment;
        }
    }
    return nullptr;
}

IQPAssignment* CQPAssignmentManager::FindAssignment(IQPResource* resource, IQPTask* task) const {
    return FindAssignment(static_cast<const CQPResAssignObject*>(
                              hmp::framework::CachedCast<CQPResAssignObject>(resource)),
                          static_cast<const CQPTask*>(hmp::framework::CachedCast<CQPTask>(task)));
}

IQPAssignment* CQPAssignmentManager::AddAssignment(IQPResource* resource, IQPTask* task,
                                                   double units) {
    return AddAssignment(hmp::framework::CachedCast<CQPResAssignObject>(resource),
                         hmp::framework::CachedCast<CQPTask>(task), units);
}

// Makes the assignment of this resource to this task, or returns the one that exists, whose units
// then stay as they are. Null, deleted or non-finite arguments give null. Creation, filing and
// recalculation share one transaction.
CQPAssignment* CQPAssignmentManager::AddAssignment(CQPResAssignObject* resource, CQPTask* task,
                                                   double units) {
    if (resource == nullptr || task == nullptr || resource->IsDeleted() || task->IsDeleted() ||
        !std::isfinite(units)) {
        return nullptr;
    }
    if (CQPAssignment* existing = FindAssignment(resource, task)) {
        return existing;
    }
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    if (objects == nullptr) {
        return nullptr;
    }
    Begin();
    unfiled_ = nullptr;
    // Creating the object makes it join the list through OnCreated, before it has a task or
    // resource. The flag makes AddToList put off the filing and note the object in unfiled_. It
    // must be lowered right after, or later additions would not be filed.
    fileLater_ = true;
    auto* assignment =
        hmp::framework::CachedCast<CQPAssignment>(objects->CreateObject(kQPClassAssignment));
    fileLater_ = false;
    CQPAssignmentProp* prop = assignment ? assignment->GetCurrentState() : nullptr;
    if (prop != nullptr) {
        if (CQPEventManager* events = GetEventManager(objects)) {
            events->PostEventAssignmentAdd(assignment);
        }
        // Read before the writes below: if the object was filed already, Reindex needs the keys it
        // stands under.
        const CQPTask* oldTask = prop->task.Get();
        const CQPResAssignObject* oldResource = prop->resource.Get();
        prop->resource = resource;
        prop->task = task;
        prop->units = units;
        if (unfiled_ == assignment && oldTask == nullptr && oldResource == nullptr) {
            // Filed for the first time: nothing to take out from under what it had.
            File(assignment);
        } else {
            Reindex(assignment, oldTask, oldResource);
        }
        unfiled_ = nullptr;
        // A new object may sit where a deleted one was kept.
        Factory().Memo().last.erase(assignment);
        // Task, resource and units must be in the record by now, as the work is worked out from
        // them.
        InitAssignmentWork(assignment);
        RecalcAssignment(assignment, 0, false);
    }
    // Also reached when the creation failed, so the transaction opened above is always closed.
    End();
    return prop ? assignment : nullptr;
}

// Removes an assignment from list and lookups, then marks it deleted. One that is not in the list
// is left alone, so a second call has no effect.
void CQPAssignmentManager::DeleteAssignment(CQPAssignment* assignment) {
    auto* prop = GetCurrentStateAs<CQPAssignmentManagerProp>();
    const int32_t index = IndexOf(prop, assignment);
    if (index < 0) {
        return;
    }
    Begin();
    if (CQPEventManager* events = GetEventManager(GetObjectManager())) {
        // Posted while the assignment is still listed and has its task and resource.
        events->PostEventAssignmentDel(assignment);
    }
    // Fetched again now that the transaction is open, since the pointer from above may no longer
    // be the record to write to.
    prop = GetCurrentStateAs<CQPAssignmentManagerProp>();
    const bool current = prop->stamp == indexStamp_;
    prop->assignments.erase(prop->assignments.begin() + index);
    if (current) {
        listed_.erase(assignment->GetObjectID());
        // Reads the keys from the assignment's own record, so this has to come before MarkDeleted.
        Unindex(assignment, assignment->GetTaskObject(), assignment->GetResourceObject());
        order_.Forget(assignment);
    }
    Restamp(prop, current);
    assignment->MarkDeleted();
    End();
}

void CQPAssignmentManager::DeleteAssignmentOf(CQPResAssignObject* resource, CQPTask* task) {
    DeleteAssignment(FindAssignment(resource, task));
}

void CQPAssignmentManager::DeleteAssignmentOf(IQPResource* resource, IQPTask* task) {
    DeleteAssignmentOf(hmp::framework::CachedCast<CQPResAssignObject>(resource),
                       hmp::framework::CachedCast<CQPTask>(task));
}

// Takes the vector by value, because each deletion changes the lookups that such a list is drawn
// from.
void CQPAssignmentManager::DeleteAll(std::vector<CQPAssignment*> assignments) {
    for (CQPAssignment* assignment : assignments) {
        DeleteAssignment(assignment);
    }
}

// Setters.

void CQPAssignmentManager::SetAssignmentUnits(CQPAssignment* assignment, double units) {
    // Looks at the record before opening a transaction. Setting the units it already has posts no
    // event and recalculates nothing.
    const CQPAssignmentProp* current = assignment ? assignment->State() : nullptr;
    // Units that are no number would leave every figure of the assignment none.
    if (current == nullptr || !std::isfinite(units) || current->units == units) {
        return;
    }
    Begin();
    CQPAssignmentProp* prop = assignment->GetCurrentState();
    if (CQPEventManager* events = GetEventManager(GetObjectManager())) {
        // The event carries both the new and the old units, so it goes out before the old ones are
        // overwritten.
        events->PostEventAssignmentUpdateUse(assignment, units, prop->units);
    }
    prop->units = units;
    RecalcAssignment(assignment, 1, true);
    End();
}

// A null resource is accepted: the assignment is filed anew without one, and RecalcAssignment then
// returns without doing anything.
void CQPAssignmentManager::SetAssignmentResource(CQPAssignment* assignment,
                                                 CQPResAssignObject* resource) {
    const CQPAssignmentProp* current = assignment ? assignment->State() : nullptr;
    if (current == nullptr || current->resource.Get() == resource) {
        return;
    }
    Begin();
    CQPAssignmentProp* prop = assignment->GetCurrentState();
    if (CQPEventManager* events = GetEventManager(GetObjectManager())) {
        // The event speaks of CQPResource objects, so both resources are passed as that class. The
        // old one is read from the record, which must not be changed yet.
        events->PostEventAssignmentUpdateResource(assignment,
                                                  hmp::framework::CachedCast<CQPResource>(resource),
                                                  assignment->GetResourceAsResource());
    }
    // Kept before the write, because Reindex has to take the assignment out from under its old
    // resource.
    const CQPResAssignObject* oldResource = prop->resource.Get();
    prop->resource = resource;
    Reindex(assignment, assignment->GetTaskObject(), oldResource);
    RecalcAssignment(assignment, 1, false);
    End();
}

// Works like SetAssignmentResource with the task as the key that changes. A null task is filed too
// but not recalculated.
void CQPAssignmentManager::SetAssignmentTask(CQPAssignment* assignment, CQPTask* task) {
    const CQPAssignmentProp* current = assignment ? assignment->State() : nullptr;
    if (current == nullptr || current->task.Get() == task) {
        return;
    }
    Begin();
    CQPAssignmentProp* prop = assignment->GetCurrentState();
    if (CQPEventManager* events = GetEventManager(GetObjectManager())) {
        events->PostEventAssignmentUpdateTask(assignment, task, prop->task.Get());
    }
    const CQPTask* oldTask = prop->task.Get();
    prop->task = task;
    Reindex(assignment, oldTask, assignment->GetResourceObject());
    RecalcAssignment(assignment, 1, false);
    End();
}

void CQPAssignmentManager::SetAssignmentWork(CQPAssignment* assignment, double value,
                                             int32_t unit) {
    const CQPAssignmentProp* current = assignment ? assignment->State() : nullptr;
    if (current == nullptr) {
        return;
    }
    // Work of a work resource is stored in days, so it is converted before it is compared. For
    // other resources the value is a quantity and the unit is ignored.
    if (assignment->GetResourceType() == kQPResourceWork) {
        if (const IQPCalendarManagerMS* calendars = GetCalendarManager(GetObjectManager())) {
            value = calendars->ConvertToDays(value, unit);
        }
    }
    // Tested after the conversion, so a result that is no number is refused as well.
    if (!std::isfinite(value) || current->work == value) {
        return;
    }
    Begin();
    CQPAssignmentProp* prop = assignment->GetCurrentState();
    if (CQPEventManager* events = GetEventManager(GetObjectManager())) {
        events->PostEventAssignmentUpdateManHour(assignment, prop->work);
    }
    prop->work = value;
    RecalcAssignment(assignment, 1, true);
    End();
}

// Figures.

double CQPAssignmentManager::GetAssignmentWork(const CQPAssignment* assignment, double from,
                                               double to) const {
    // Sums the work that falls between from and to, taking work as spread evenly over each period.
    // A phase gives 0 whatever periods it has.
    const CQPAssignmentProp* prop = assignment ? assignment->State() : nullptr;
    CQPTask* task = assignment ? assignment->GetTaskObject() : nullptr;
    if (prop == nullptr || prop->periods.empty() || (task != nullptr && task->IsPhase())) {
        return 0.0;
    }
    // From the last period that begins before from (or the first).
    auto it = prop->periods.lower_bound(from);
    // lower_bound finds the first period starting at or after from. The one before it may still
    // reach into the range and has to be looked at.
    if (it != prop->periods.begin()) {
        --it;
    }
    double work = 0.0;
    for (; it != prop->periods.end() && it->first < to; ++it) {
        const double start = it->first;
        const auto& [finish, period_work] = it->second;
        const double length = finish - start;
        // Negative when the period ended before from, as the one stepped back to may have done.
        // The test below drops it.
        const double overlap = std::min(to, finish) - std::max(from, start);
        // A period of no length holds no work to share out.
        if (overlap > 0.0 && length > 0.0) {
            // A period from 10 to 14 with work 4, asked for 12 to 20, overlaps by 2 and gives 4 ×
            // 2 / 4 = 2.
            work += period_work * overlap / length;
        }
    }
    return work;
}

// Prices the part of the assignment that falls in the range. A work resource is paid for its time,
// any other type for its share of the quantity. A resource that is not a CQPResource costs
// nothing.
double CQPAssignmentManager::GetAssignmentCost(const CQPAssignment* assignment, double from,
                                               double to) const {
    CQPResource* resource = assignment ? assignment->GetResourceAsResource() : nullptr;
    if (resource == nullptr) {
        return 0.0;
    }
    const double work = GetAssignmentWork(assignment, from, to);
    if (resource->GetType() == kQPResourceWork) {
        const IQPCalendarManagerMS* calendars = GetCalendarManager(GetObjectManager());
        // The rate is per rate unit and the work is in days, so the work is converted first.
        // Without a calendar manager the days are priced as they are.
        const double in_unit =
            calendars ? calendars->ConvertFromDays(work, resource->GetRateUnit()) : work;
        return resource->GetStandardRate() * in_unit;
    }
    const double total = assignment->GetWorkValue();
    // Without work there is nothing to share the units over: no cost.
    if (total == 0.0 || !std::isfinite(total)) {
        return 0.0;
    }
    // The share of the quantity that falls in the range, priced like the whole quantity
    // (units times the standard rate), so the range costs add up to the task's cost.
    return assignment->GetUnits() * resource->GetStandardRate() * work / total;
}

// Recalculation.

void CQPAssignmentManager::RecalcAssignment(CQPAssignment* assignment, int32_t notify,
                                            bool useSchedulingType) {
    // An assignment lacking its task or resource cannot be placed and keeps its figures. The
    // setters rely on this when they are given null.
    if (assignment == nullptr || assignment->IsDeleted() ||
        assignment->GetTaskObject() == nullptr || assignment->GetResourceObject() == nullptr) {
        return;
    }
    CQPAssignmentRecalcStrategy* strategy = Factory().GetStrategy(assignment);
    if (strategy == nullptr) {
        return;
    }
    // Decorators, mode, limits and notify are all set before Recalc, so that nothing from an
    // earlier call carries over.
    strategy->ResetDecorators();
    strategy->SetMode(useSchedulingType);
    // Both flags are false, so the two zeros are not dates.
    strategy->SetLinkLimits(false, false, 0.0, 0.0);
    strategy->notify = notify;
    strategy->Recalc();
}

// Recalculates a work-resource assignment within the given earliest start and finish. Returns
// false when nothing was recalculated, as for material or a missing task.
bool CQPAssignmentManager::RecalcAssignmentWithLimits(CQPAssignment* assignment, int32_t notify,
                                                      double ES, bool hasES, double EF,
                                                      bool hasEF) {
    if (assignment == nullptr || assignment->IsDeleted() ||
        assignment->GetResourceType() != kQPResourceWork ||
        assignment->GetTaskObject() == nullptr) {
        return false;
    }
    CQPAssignmentRecalcStrategy* strategy = Factory().GetStrategy(assignment);
    if (strategy == nullptr) {
        return false;
    }
    strategy->ResetDecorators();
    strategy->SetMode(true);
    // With neither limit, SetLinkLimits is not called at all, unlike in RecalcAssignment, which
    // states that there are none.
    if (hasES || hasEF) {
        strategy->SetLinkLimits(hasES, hasEF, ES, EF);
    }
    strategy->notify = notify;
    strategy->Recalc();
    return true;
}

// Recalculates with the start, the finish or both imposed. A date counts only when its flag is
// set.
void CQPAssignmentManager::SetAssignmentDates(CQPAssignment* assignment, bool hasStart,
                                              double start, bool hasFinish, double finish) {
    if (assignment == nullptr || assignment->IsDeleted() ||
        assignment->GetTaskObject() == nullptr || assignment->GetResourceObject() == nullptr) {
        return;
    }
    CQPAssignmentRecalcStrategy* strategy = Factory().GetStrategy(assignment);
    if (strategy == nullptr) {
        return;
    }
    strategy->ResetDecorators();
    strategy->SetDates(hasStart, hasFinish, start, finish);
    // The dates for a work resource are given by the caller, so no link limits are passed along
    // with them.
    if (assignment->GetResourceType() == kQPResourceWork) {
        strategy->SetLinkLimits(false, false, 0.0, 0.0);
    }
    strategy->notify = 1;
    strategy->Recalc();
}

// Expects the material assignments at the end, where CollectTaskAssignments puts them. It goes
// from the back and stops at the first entry that is null or not material, so a material one
// further forward is not reached.
void CQPAssignmentManager::RecalcMaterialAssignments(std::span<CQPAssignment* const> assignments) {
    for (auto it = assignments.rbegin(); it != assignments.rend(); ++it) {
        CQPAssignment* assignment = *it;
        if (assignment == nullptr || assignment->GetResourceType() != kQPResourceMaterial) {
            break;
        }
        if (assignment->GetTaskObject() == nullptr || assignment->IsDeleted()) {
            continue;
        }
        if (CQPAssignmentRecalcStrategy* strategy = Factory().GetStrategy(assignment)) {
            strategy->ResetDecorators();
            strategy->SetMode(false);
            strategy->notify = 1;
            strategy->Recalc();
        }
    }
}

// Sets the starting work: for a work resource the task's duration times the units as a percentage,
// otherwise the units themselves. A duration of 5 days at 50 units gives 5 × 50 × 0.01 = 2.5 days.
// The caller recalculates afterwards.
void CQPAssignmentManager::InitAssignmentWork(CQPAssignment* assignment) {
    CQPAssignmentProp* prop = assignment ? assignment->GetCurrentState() : nullptr;
    if (prop == nullptr) {
        return;
    }
    CQPResource* resource = assignment->GetResourceAsResource();
    if (resource != nullptr && resource->GetType() == kQPResourceWork) {
        // A work resource needs a calendar to be placed by, so one without gets a new one here.
        if (resource->GetCalendarMS() == nullptr) {
            CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
            CQPCalendarManagerMS* calendars = GetCalendarManagerMS(objects);
            CQPResourceManager* resources = GetResourceManagerObject(objects);
            if (calendars != nullptr && resources != nullptr) {
                resources->SetResourceCalendar(resource, hmp::framework::CachedCast<CQPCalendarMS>(
                                                             calendars->CreateCalendar()));
            }
            // Setting the calendar may have changed the records, so the pointer is fetched again.
            prop = assignment->GetCurrentState();
        }
        CQPTask* task = prop->task.Get();
        const double duration = task ? task->GetDesignDuration() : 0.0;
        const double work = duration * prop->units * 0.01;
        // A product that is no finite number is stored as 0, as it would spoil every figure built
        // on the work.
        prop->work = std::isfinite(work) ? work : 0.0;
    } else {
        prop->work = prop->units;
    }
}

// Imposes the dates on the task's work-resource assignments and returns whether there were any.
// They are collected into a separate list first, so the recalculations cannot disturb the loop.
bool CQPAssignmentManager::UpdateTaskAssignments(CQPTask* task, bool hasStart, double start,
                                                 bool hasFinish, double finish) {
    std::list<CQPAssignment*> assignments;
    CollectTaskAssignments(task, assignments);
    bool any = false;
    for (CQPAssignment* assignment : assignments) {
        if (assignment->GetResourceType() != kQPResourceWork) {
            continue;
        }
        SetAssignmentDates(assignment, hasStart, start, hasFinish, finish);
        any = true;
    }
    return any;
}

bool CQPAssignmentManager::UpdateTaskAssignments(IQPTask* task, bool hasStart, double start,
                                                 bool hasFinish, double finish) {
    return UpdateTaskAssignments(hmp::framework::CachedCast<CQPTask>(task), hasStart, start,
                                 hasFinish, finish);
}

double CQPAssignmentManager::GetAssignmentCostInRange(IQPAssignment* assignment, double from,
                                                      double to) const {
    return GetAssignmentCost(hmp::framework::CachedCast<CQPAssignment>(assignment), from, to);
}

// Gives the earliest start and finish that links set for the task. False means no limit was found.
bool CQPAssignmentManager::GetLinkLimits(CQPTask* task, SQPLinkDateLimits& limits) const {
    limits = SQPLinkDateLimits{};
    if (task == nullptr) {
        return false;
    }
    // A function stored in link_limits_ takes the place of the link manager, and its answer is
    // final.
    if (link_limits_) {
        return link_limits_(task, limits);
    }
    CQPLinkManager* links = GetLinkManagerObject(GetObjectManager());
    hmp::model::LinkDateLimits found;
    if (links == nullptr || !links->GetLinkDateLimits(task, found)) {
        return false;
    }
    limits.hasES = found.hasEarliestStart;
    limits.ES = found.earliestStart;
    limits.hasEF = found.hasEarliestFinish;
    limits.EF = found.earliestFinish;
    // An answer with neither date set counts as no limits.
    return limits.hasES || limits.hasEF;
}

// Task-change entry points.

void CQPAssignmentManager::OnTaskStartChanged(IQPTask* task, double start) {
    // The flags say which date was given. The finish passed as 0.0 is only a filler.
    UpdateTaskAssignments(hmp::framework::CachedCast<CQPTask>(task), true, start, false, 0.0);
}

void CQPAssignmentManager::OnTaskFinishChanged(IQPTask* task, double finish) {
    UpdateTaskAssignments(hmp::framework::CachedCast<CQPTask>(task), false, 0.0, true, finish);
}

void CQPAssignmentManager::OnTaskStartAndFinishChanged(IQPTask* task, double start, double finish) {
    UpdateTaskAssignments(hmp::framework::CachedCast<CQPTask>(task), true, start, true, finish);
}

void CQPAssignmentManager::OnTaskDurationChanged(IQPTask* task, double duration) {
    if (task != nullptr) {
        // A new duration is measured from the task's design start.
        OnTaskStartAndDurationChanged(task, task->GetDesignStartDate(), duration);
    }
}

// Works out, for each work resource, when the duration would be up on its own calendar, and
// imposes the earliest of these finishes on all. If one calendar reaches it on day 5 and another
// on day 7, both get day 5. Without a work resource nothing changes.
void CQPAssignmentManager::OnTaskStartAndDurationChanged(IQPTask* task, double start,
                                                         double duration) {
    auto* model_task = hmp::framework::CachedCast<CQPTask>(task);
    std::list<CQPAssignment*> assignments;
    CollectTaskAssignments(model_task, assignments);
    bool found = false;
    // Infinity lets the first finish win the comparison.
    double earliest = std::numeric_limits<double>::infinity();
    for (CQPAssignment* assignment : assignments) {
        if (assignment->GetResourceType() != kQPResourceWork) {
            continue;
        }
        IQPCalendarMS* calendar = hmp::model::GetAssignmentCalendar(assignment);
        // Stays at the start when there is no calendar to count with.
        double finish = start;
        if (calendar != nullptr) {
            calendar->AddWorkingTime(start, duration, finish, nullptr);
        }
        earliest = std::min(earliest, finish);
        found = true;
    }
    if (found) {
        UpdateTaskAssignments(model_task, true, start, true, earliest);
    }
}

// Events.

int32_t CQPAssignmentManager::OnFlushBegin() {
    // The memo is on only for the length of a flush. OnFlushEnd switches it off again.
    Factory().Memo().Switch(true);
    return 0;
}

int32_t CQPAssignmentManager::OnFlushEnd() {
    Factory().Memo().Switch(false);
    return 0;
}

// Calls may nest. Placements are kept until the outermost EndSharedPlacement.
void CQPAssignmentManager::BeginSharedPlacement() {
    ++Factory().Memo().sharedDepth;
}

void CQPAssignmentManager::EndSharedPlacement() {
    SQPAssignRecalcMemo& memo = Factory().Memo();
    // The depth is tested before it is lowered, so an extra call does not take it below 0. From
    // depth 2 the first call only counts down and the second clears.
    if (memo.sharedDepth > 0 && --memo.sharedDepth == 0) {
        memo.placed.clear();
    }
}

uint64_t CQPAssignmentManager::GetSkippedRecalculations() const {
    // Answers 0 without creating the factory just to read a counter.
    return factory_ ? factory_->Memo().skipped : 0;
}

int32_t CQPAssignmentManager::OnBatchBegin(const Batch& /*batch*/) {
    // Each batch starts with nothing gathered from the one before.
    changed_calendars_.clear();
    marked_.clear();
    return 0;
}

// Has to name the same events as OnEvent: a new branch there needs its ID here.
bool CQPAssignmentManager::TakesEvent(CZREventEnum id) const {
    return id == CQPEventResourceDel::kId || id == CQPEventTaskDel::kId ||
           id == CQPEventResourceUpdateType::kId || id == CQPEventCalendarMSUpdate::kId;
}

int32_t CQPAssignmentManager::OnEvent(const Event& event) {
    const CZREventEnum id = event.GetEventID();
    if (id == CQPEventResourceDel::kId) {
        const auto* resource_event = hmp::framework::CachedCast<const CQPEventResource>(&event);
        CQPResource* resource = resource_event ? resource_event->GetObject() : nullptr;
        std::vector<CQPAssignment*> doomed;
        // The iterator is built even for a null resource, and the test in the condition then ends
        // the loop at once.
        for (auto it = CreateAssignmentIteratorByResource(resource); resource && !it.IsDone();
             it.Next()) {
            doomed.push_back(it.GetCurrent());
        }
        // Deleted only after the walk has collected them all.
        DeleteAll(std::move(doomed));
    } else if (id == CQPEventTaskDel::kId) {
        const auto* task_event = hmp::framework::CachedCast<const CQPEventTask>(&event);
        CQPTask* task = task_event ? task_event->GetObject() : nullptr;
        std::vector<CQPAssignment*> doomed;
        for (auto it = CreateAssignmentIteratorByTask(task); task && !it.IsDone(); it.Next()) {
            doomed.push_back(it.GetCurrent());
        }
        DeleteAll(std::move(doomed));
    } else if (id == CQPEventResourceUpdateType::kId) {
        const auto* resource_event = hmp::framework::CachedCast<const CQPEventResource>(&event);
        CQPResource* resource = resource_event ? resource_event->GetObject() : nullptr;
        if (resource == nullptr || resource->IsDeleted()) {
            return 0;
        }
        std::vector<CQPAssignment*> affected;
        for (auto it = CreateAssignmentIteratorByResource(resource); !it.IsDone(); it.Next()) {
            affected.push_back(it.GetCurrent());
        }
        // Units change their meaning with the type, so the old number cannot stay: 100 percent for
        // a work resource, a quantity of 1 otherwise.
        const double units = resource->GetType() == kQPResourceWork ? 100.0 : 1.0;
        for (CQPAssignment* assignment : affected) {
            SetAssignmentUnits(assignment, units);
            // Needed even if the units did not change, because SetAssignmentUnits then returns
            // early. A material assignment of 100 units on a task of 5 days keeps 100 when its
            // resource turns into a work resource, but its work must go from 100 to 5.
            InitAssignmentWork(assignment);
            marked_.push_back(assignment);
        }
    } else if (id == CQPEventCalendarMSUpdate::kId) {
        const auto* calendar_event = hmp::framework::CachedCast<const CQPEventCalendarMS>(&event);
        if (CQPCalendarMS* calendar = calendar_event ? calendar_event->GetObject() : nullptr) {
            // Only noted: several changes to one calendar in a batch lead to a single pass in
            // OnBatchEnd.
            changed_calendars_.insert(calendar);
        }
    }
    return 0;
}

// Recalculates once, in list order, what the batch's events marked and what the changed calendars
// affect.
int32_t CQPAssignmentManager::OnBatchEnd(const Batch& /*batch*/) {
    // What the events marked, in any order; the calendar walk below appends in list order.
    const bool marked_by_events = !marked_.empty();
    // Placing assignments changes no calendar: each calendar's week is read once for them all.
    hmp::model::WeekPins pins;
    if (!changed_calendars_.empty()) {
        const IQPCalendarManagerMS* calendars = GetCalendarManager(GetObjectManager());
        auto* standard =
            calendars ? hmp::framework::CachedCast<CQPCalendarMS>(calendars->GetDefaultCalendar())
                      : nullptr;
        // A change to the default calendar also affects calendars based on it, although they are
        // not in the set themselves.
        const bool standard_changed = standard != nullptr && changed_calendars_.count(standard);
        const CQPAssignmentManagerProp* prop = State();
        for (size_t i = 0, count = prop ? prop->assignments.size() : 0; i < count; ++i) {
            CQPAssignment* assignment = prop->assignments[i].Get();
            CQPResource* resource = assignment ? assignment->GetResourceAsResource() : nullptr;
            // Only work resources are placed by their own calendar, so a calendar change does not
            // mark the others.
            CQPCalendarMS* calendar = resource && resource->GetType() == kQPResourceWork
                                          ? resource->GetCalendarMS()
                                          : nullptr;
            if (calendar == nullptr) {
                continue;
            }
            const bool on_standard = standard_changed && calendar->GetBaseCalendar() == standard;
            if (on_standard || changed_calendars_.count(calendar) != 0) {
                marked_.push_back(assignment);
                // The calendar its periods follow: a work resource's own.
                pins.Add(calendar);
            }
        }
    }
    std::vector<CQPAssignment*> marked;
    // Both members are emptied before the recalculation below, so it runs over a local list that
    // nothing else adds to.
    marked.swap(marked_);
    changed_calendars_.clear();
    if (marked.empty()) {
        return 0;
    }
    std::vector<CQPAssignment*> listed;
    if (!marked_by_events) {
        // Only the walk of the list marked them: they are in list order already.
        listed.swap(marked);
    } else {
        // Sorted by address, just to drop repeats and allow the binary search. The order of
        // recalculation comes from the list.
        std::sort(marked.begin(), marked.end());
        marked.erase(std::unique(marked.begin(), marked.end()), marked.end());
        // In list order; deleted assignments have left the list.
        listed.reserve(marked.size());
        for (int32_t i = 0; i < GetAssignmentCount(); ++i) {
            // Compares pointers without following them, so a marked assignment that was deleted
            // later in the batch is never touched.
            if (CQPAssignment* assignment = GetAssignmentAt(i);
                std::binary_search(marked.begin(), marked.end(), assignment)) {
                listed.push_back(assignment);
            }
        }
    }
    if (marked_by_events) {
        // The walk pinned the calendars of those it marked.
        for (CQPAssignment* assignment : listed) {
            pins.Add(hmp::framework::CachedCast<CQPCalendarMS>(
                hmp::model::GetAssignmentCalendar(assignment)));
        }
    }
    for (CQPAssignment* assignment : listed) {
        RecalcAssignment(assignment, 1, true);
    }
    return 0;
}
