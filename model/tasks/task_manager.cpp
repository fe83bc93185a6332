/*
 * Keeps a project's list of tasks and carries out every edit of them: creation, placement,
 * deletion, paste, field changes, scheduling, and questions about completion and cost. An edit
 * opens a kernel transaction, writes the task's record, posts events, lets the assignments follow,
 * and ends in a recalculation by a strategy chosen for the task; the strategy's results come back
 * through the design setters here. Between BeginTaskSetup and EndTaskSetup the recalculation of
 * newly made tasks can be put off, so that several entered fields cost one scheduling. While a
 * memo is open, a plain task without assignments can reuse the result computed for another task
 * with the same inputs. Transactions and setups nest, so each opening call needs its closing call
 * on every return path.
 */
#include "model/tasks/task_manager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <set>
#include <typeinfo>
#include <utility>
#include <vector>

#include "framework/kernel/cached_cast.h"
#include "framework/kernel/record_storage.h"
#include "framework/persistence/arch.h"
#include "framework/services/numeric.h"
#include "model/outline/event_manager.h"
#include "model/outline/project.h"
#include "model/outline/tree_item_manager.h"
#include "model/resources/assignment_manager.h"
#include "model/resources/assignment_manager_interface.h"
#include "model/resources/resource_manager_interface.h"
#include "model/scheduling/calendar_manager_ms.h"
#include "model/scheduling/calendar_manager_ms_interface.h"
#include "model/scheduling/link_manager.h"
#include "model/scheduling/link_manager_interface.h"
#include "model/scheduling/working_time.h"
#include "model/tasks/project_recalc_scratch.h"
#include "model/tasks/task_algorithm.h"

namespace {

// Equality within a tolerance band, used for dates, durations, costs and fractions. A setter that
// compares with it drops a change smaller than the band: the old value stays and no event goes
// out.
bool Same(double a, double b) {
    return hmp::framework::EqualWithinBand(a, b);
}

// The parent's outline item, with index made a place among its children (out of range: the
// end); null for a missing or deleted parent.
CQPTreeItem* ChildPlace(CQPTask* parent, int32_t& index) {
    // A null parent and a parent without an outline item both end up as a null item here. The
    // index is left untouched when null is returned.
    CQPTreeItem* parentItem = parent ? parent->GetTreeItem() : nullptr;
    if (parentItem == nullptr || parent->IsDeleted()) {
        return nullptr;
    }
    // An index equal to the child count is valid and means the end. With three children, 3 stays
    // 3, while -1 and 7 both become 3.
    if (index < 0 || index > parentItem->GetChildCount()) {
        index = parentItem->GetChildCount();
    }
    return parentItem;
}

}  // namespace

CQPTaskManager::CQPTaskManager(CZRContextT<ql_ClassID>* context)
    : CZRKernelManager<ql_ClassID>(context) {}

CQPTaskManager::~CQPTaskManager() = default;

CZRObjectT<ql_ClassID>* CQPTaskManager::Create(CZRContextT<ql_ClassID>* context) {
    return new CQPTaskManager(context);
}

void CQPTaskManager::RegisterCreators(CreatorMap& creators) {
    // CreateTask asks the object manager for kQPClassTask, and this entry is what ties that class
    // id to CQPTask::Create.
    creators[kQPClassTask] = &CQPTask::Create;
}

void CQPTaskManager::Serialize(CZRArch& archive) {
    // Without an object manager or a current state nothing is read or written, and the archive
    // position does not move.
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    auto* prop = GetCurrentStateAs<CQPTaskManagerProp>();
    if (objects == nullptr || prop == nullptr) {
        return;
    }
    hmp::framework::SerializeFields(archive, *objects, CQPTaskManagerProp::Fields(*prop));
}

// ---------------------------------------------------------------------------------------------
// Iteration

IteratorT<IQPTask*> CQPTaskManager::CreateTaskIterator(bool tasksOnly) {
    // The last two arguments are the first index and the step, so a forward walk starts at 0 and
    // moves by 1.
    if (tasksOnly) {
        return IteratorT<IQPTask*>(std::make_unique<CTaskAlgorithmTaskOnly>(this, 0, 1));
    }
    return IteratorT<IQPTask*>(std::make_unique<CTaskAlgorithm>(this, 0, 1));
}

IteratorT<IQPTask*> CQPTaskManager::CreateReverseTaskIterator(bool tasksOnly) {
    // An empty list makes this -1, an index for which GetTaskAt returns null.
    const int32_t last = GetTaskCount() - 1;
    if (tasksOnly) {
        return IteratorT<IQPTask*>(std::make_unique<CTaskAlgorithmTaskOnly>(this, last, -1));
    }
    return IteratorT<IQPTask*>(std::make_unique<CTaskAlgorithm>(this, last, -1));
}

IteratorT<CQPTask*> CQPTaskManager::CreateConcreteTaskIterator(bool tasksOnly) {
    if (tasksOnly) {
        return IteratorT<CQPTask*>(std::make_unique<CTaskAlgorithmTaskOnly>(this, 0, 1));
    }
    return IteratorT<CQPTask*>(std::make_unique<CTaskAlgorithm>(this, 0, 1));
}

int32_t CQPTaskManager::GetTaskCount() const {
    // The const_cast is needed because the state accessor is not const; the record is only read
    // here. A manager without state counts as having no tasks.
    const auto* prop = const_cast<CQPTaskManager*>(this)->GetCurrentStateAs<CQPTaskManagerProp>();
    return prop ? static_cast<int32_t>(prop->tasks.size()) : 0;
}

CQPTask* CQPTaskManager::GetTaskAt(int32_t i) const {
    const auto* prop = const_cast<CQPTaskManager*>(this)->GetCurrentStateAs<CQPTaskManagerProp>();
    // The index is checked while still signed, so a negative one is refused before the cast to
    // size_t could turn it into a huge position.
    if (prop == nullptr || i < 0 || i >= static_cast<int32_t>(prop->tasks.size())) {
        return nullptr;
    }
    return prop->tasks[static_cast<size_t>(i)].Get();
}

// ---------------------------------------------------------------------------------------------
// Helpers

void CQPTaskManager::Begin() {
    // Without a kernel both Begin and End do nothing, so edits still run, just without a
    // transaction around them. Calls nest: a setter opens its own transaction inside that of its
    // caller.
    if (IZRKernel<ql_ClassID>* kernel = GetKernel()) {
        kernel->BeginTransaction();
    }
}

void CQPTaskManager::End() {
    if (IZRKernel<ql_ClassID>* kernel = GetKernel()) {
        kernel->EndTransaction();
    }
}

CQPEventManager* CQPTaskManager::Events() const {
    return GetEventManager(GetObjectManager());
}

IQPAssignmentManager* CQPTaskManager::Assignments() const {
    return GetAssignmentManager(GetObjectManager());
}

IQPCalendarMS* CQPTaskManager::DefaultCalendar() const {
    // A pinned calendar takes precedence and saves the manager lookup. A null result is a valid
    // answer: AddWork and WorkBetween then count plain time.
    if (pinnedCalendar_ != nullptr) {
        return pinnedCalendar_;
    }
    IQPCalendarManagerMS* calendars = GetCalendarManager(GetObjectManager());
    return calendars ? calendars->GetDefaultCalendar() : nullptr;
}

double CQPTaskManager::AddWork(double start, double work) const {
    // Without a calendar, work is added as plain time: start 10 and work 3 give 13.
    double finish = start + work;
    if (IQPCalendarMS* calendar = DefaultCalendar()) {
        if (!calendar->AddWorkingTime(start, work, finish, nullptr)) {
            // The calendar was given finish to write to, so after a failed call the plain sum is
            // set again instead of relying on what was left there.
            finish = start + work;
        }
    }
    return finish;
}

bool CQPTaskManager::WorkBetween(double from, double to, double& work) const {
    // With a calendar its success flag is passed on, and callers must not use work after false.
    // Without one the plain difference is the answer and the call succeeds.
    if (IQPCalendarMS* calendar = DefaultCalendar()) {
        return calendar->GetWorkingTimeBetween(from, to, work, nullptr);
    }
    work = to - from;
    return true;
}

double CQPTaskManager::ToDays(double value, int32_t unit) const {
    IQPCalendarManagerMS* calendars = GetCalendarManager(GetObjectManager());
    // With no calendar manager there is nothing to convert by, and the value is taken as days
    // already.
    return calendars ? calendars->ConvertToDays(value, unit) : value;
}

void CQPTaskManager::AppendToList(CQPTask* task) {
    // Appends without looking for an existing entry, so a caller must add a task once. List order
    // is the order of creation or paste, not the order in the outline.
    if (auto* prop = GetCurrentStateAs<CQPTaskManagerProp>()) {
        CZRObjectPtrT<CQPTask, ql_ClassID> ref;
        ref = task;
        prop->tasks.push_back(ref);
    }
}

void CQPTaskManager::RemoveFromList(CQPTask* task) {
    auto* prop = GetCurrentStateAs<CQPTaskManagerProp>();
    if (prop == nullptr) {
        return;
    }
    // Entries are matched by object id, which does not need the reference to be resolved to a
    // task. The first match is removed, and a task that is not listed is no error.
    const int32_t id = task->GetObjectID();
    auto it = std::find_if(prop->tasks.begin(), prop->tasks.end(),
                           [id](const auto& ref) { return ref.GetObjectID() == id; });
    if (it != prop->tasks.end()) {
        prop->tasks.erase(it);
    }
}

// ---------------------------------------------------------------------------------------------
// Creation, deletion, placement

CQPTask* CQPTaskManager::CreateTask(CQPTreeItem* treeItem) {
    return CreateTask(treeItem, nullptr);
}

CQPTask* CQPTaskManager::CreateTask(CQPTreeItem* treeItem, std::u16string* name) {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    // The name is handed over through a member for the length of CreateObject and reset right
    // after, so that a later creation cannot pick up a pointer to a string that is gone.
    // creationNameNumbered_ is left standing on purpose: AddChildTask reads it after this call.
    creationName_ = name;
    creationNameNumbered_ = false;
    auto* task = objects ? hmp::framework::CachedCast<CQPTask>(objects->CreateObject(kQPClassTask))
                         : nullptr;
    creationName_ = nullptr;
    if (task == nullptr) {
        return nullptr;
    }
    // The task is listed and announced before it gets its outline item, so code reached from here
    // must cope with a task that has no item yet.
    AppendToList(task);
    if (CQPEventManager* events = Events()) {
        events->PostEventTaskAdd(task);
    }
    task->SetTreeItem(treeItem);
    // Registering the task in setup_ is what makes RecalculateEdited put its scheduling off.
    // Outside a setup, or with deferral switched off, the task is not registered and each edit
    // schedules it at once.
    if (!setupStarts_.empty() && setupDeferred_) {
        setup_.push_back({task});
    }
    return task;
}

CQPTask* CQPTaskManager::AddChildTask(CQPTask* parent, int32_t index) {
    CQPTreeItem* parentItem = ChildPlace(parent, index);
    if (parentItem == nullptr) {
        return nullptr;
    }
    Begin();
    // A task still being entered is scheduled as a task before it turns into a phase.
    SettleSetupTask(parent);
    // A parent that already has children is a phase, and the call leaves it alone. The reset
    // matters for a parent about to get its first child: once that child exists, SetTaskMilestone
    // refuses to change the flag.
    SetTaskMilestone(parent, false);
    CQPTreeItem* item = parentItem->InsertChild(index);
    CQPTask* task = item ? CreateTask(item) : nullptr;
    if (task != nullptr) {
        task->SetDurationInUnit(1.0, 2);
        // A nested task starts where its parent is scheduled to start, while a top-level one takes
        // the project's start date. A top-level item without a project sets no start here.
        if (!item->IsTopLevel()) {
            task->SetStartDate(parent->GetDesignStartDate());
        } else if (CQPProject* project = item->GetProject()) {
            task->SetStartDate(project->GetStartDate());
        }
    }
    End();
    return task;
}

CQPTask* CQPTaskManager::AddChildTask(CQPTask* parent, int32_t index, const CQPTaskEntry& entry) {
    if (!setupDeferred_) {
        // Each setter schedules the task at once.
        BeginTaskSetup();
        // The setup opened here registers no task because deferral is off; it supplies one outer
        // transaction around the creation and the two setters.
        CQPTask* task = AddChildTask(parent, index);
        if (task != nullptr) {
            if (entry.finishDriven) {
                SetTaskFinishDate(task, entry.date);
            } else {
                SetTaskStartDate(task, entry.date);
            }
            SetTaskDuration(task, entry.days, entry.unit);
        }
        EndTaskSetup();
        // The name is set after the setup has closed, outside its transaction, which matches where
        // the deferred path below posts the name event.
        if (task != nullptr && entry.name != nullptr) {
            SetTaskName(task, *entry.name);
        }
        return task;
    }
    // The setup must be open before CreateTask runs, since that is when the new task is registered
    // for its put-off scheduling. The early return below therefore has to close it again.
    BeginTaskSetup();
    CQPTreeItem* parentItem = ChildPlace(parent, index);
    if (parentItem == nullptr) {
        EndTaskSetup();
        return nullptr;
    }
    Begin();
    SettleSetupTask(parent);
    SetTaskMilestone(parent, false);
    CQPTreeItem* item = parentItem->InsertChild(index);
    CQPTask* task = item ? CreateTask(item, entry.name) : nullptr;
    // Read before anything else can create a task and reset the flag. When creationNameNumbered_
    // was set during creation, no name event is posted here.
    const bool postName = task != nullptr && entry.name != nullptr && !creationNameNumbered_;
    if (task != nullptr) {
        // AddChildTask's day of duration and default start, then the entry's date and duration:
        // the edit marks and values those steps leave, each field's event once. A new task has
        // no assignments to move along, and its one scheduling waits for the setup's end.
        MarkLastEdited(task, kQPEditedDuration);
        CQPTaskProp* prop = task->GetCurrentState();
        bool postStart = false;
        if (!item->IsTopLevel()) {
            // The order of the marks decides which two fields count as edited last. A start-driven
            // entry ends with duration last and start before it; a finish-driven one ends with
            // duration last and finish before it.
            MarkLastEdited(task, kQPEditedStart);
            prop->start = parent->GetDesignStartDate();
            postStart = true;
        } else if (CQPProject* project = item->GetProject()) {
            MarkLastEdited(task, kQPEditedStart);
            prop->start = project->GetStartDate();
            postStart = true;
        }
        if (entry.finishDriven) {
            MarkLastEdited(task, kQPEditedFinish);
            prop->finish = entry.date;
        } else if (MarkLastEdited(task, kQPEditedStart) || !Same(prop->start, entry.date)) {
            prop->start = entry.date;
            postStart = true;
        }
        MarkLastEdited(task, kQPEditedDuration);
        // A negative duration becomes zero, the same rule as in SetTaskDuration.
        prop->duration = std::max(entry.days, 0.0);
        prop->durationUnit = entry.unit;
        if (CQPEventManager* events = Events()) {
            events->PostEventTaskUpdateDuration(task);
            if (postStart) {
                events->PostEventTaskUpdateStartDate(task);
            }
            if (entry.finishDriven) {
                events->PostEventTaskUpdateFinishDate(task);
            }
        }
        // The task is registered in setup_, so this merely records the request. The recalculation
        // runs in EndTaskSetup below, when all entered values are in place.
        RecalculateEdited(task, true);
    }
    // The setup's transaction is still open after this End, so the recalculation in EndTaskSetup
    // belongs to the same outer transaction as the creation.
    End();
    EndTaskSetup();
    if (postName) {
        if (CQPEventManager* events = Events()) {
            events->PostEventTaskUpdateName(task);
        }
    }
    return task;
}

void CQPTaskManager::DeleteTask(CQPTask* task) {
    // A second deletion is a no-op, so a task is taken off the list and announced once. No
    // transaction is opened around the whole deletion; DeleteChildTask shows how a caller wraps it
    // in one.
    if (task == nullptr || task->IsDeleted()) {
        return;
    }
    CQPTreeItem* item = task->GetTreeItem();
    CQPTreeItemManager* outline = item ? item->GetManager() : nullptr;
    CQPEventManager* events = Events();
    // Subprojects shown below stay whole: their items are not walked.
    std::set<CQPTreeItemObject*> below;
    if (outline != nullptr) {
        // The objects are gathered before anything is deleted, so the walk does not run over an
        // outline that is changing. The set also folds several items showing one object into a
        // single deletion. It is ordered by address, so the deletion events below do not follow
        // outline order.
        for (auto it = outline->CreateItemIterator(item, false); !it.IsDone(); it.Next()) {
            if (CQPTreeItemObject* object = it.GetCurrent()->GetObjectRef()) {
                below.insert(object);
            }
        }
    }
    for (CQPTreeItemObject* object : below) {
        CQPTask* child = object->GetTask();
        if (child == nullptr || child == task || child->IsDeleted()) {
            continue;
        }
        // A put-off scheduling is done while the task still exists; after MarkDeleted,
        // EndTaskSetup would skip it.
        SettleSetupTask(child);
        RemoveFromList(child);
        child->MarkDeleted();
        if (events != nullptr) {
            events->PostEventTaskDel(child);
        }
    }
    SettleSetupTask(task);
    task->MarkDeleted();
    RemoveFromList(task);
    if (events != nullptr) {
        events->PostEventTaskDel(task);
    }
    // The outline items go last, since the steps above still work with the tasks that hang on
    // them.
    if (outline != nullptr) {
        outline->DeleteEverywhere(item);
    }
}

void CQPTaskManager::DeleteChildTask(CQPTask* parent, int32_t index) {
    // Checks the index against the current child count, so the GetChildTask call below gets a
    // valid place or the method has already returned.
    if (parent == nullptr || index < 0 || index >= parent->GetChildCount()) {
        return;
    }
    Begin();
    auto* child = dynamic_cast<CQPTask*>(parent->GetChildTask(index));
    CQPTreeItem* childItem = child ? child->GetTreeItem() : nullptr;
    // The item is looked at before deleting: a root item belongs to a project of its own, and
    // DeleteTask would delete that project's task instead of just its appearance under this
    // parent.
    if (childItem != nullptr && childItem->IsRoot()) {
        // A subproject shown here: only its item goes.
        if (CQPTreeItem* parentItem = parent->GetTreeItem()) {
            parentItem->DeleteChildAt(index);
        }
    } else {
        DeleteTask(child);
    }
    End();
}

CQPTask* CQPTaskManager::InsertTaskIntoProject(CQPTask* task, int32_t position,
                                               IQPTreeItem* target) {
    auto* targetItem = dynamic_cast<CQPTreeItem*>(target);
    CQPTreeItem* own = task ? task->GetTreeItem() : nullptr;
    if (targetItem == nullptr || own == nullptr) {
        return nullptr;
    }
    // The position is bounded by the number of listed tasks, so with five tasks 9 becomes 5 and -1
    // becomes 0.
    position = std::clamp(position, 0, GetTaskCount());
    // The link manager is asked before the transaction begins, so a refused placement, any nonzero
    // answer, leaves nothing changed. Without a link manager this check is skipped.
    if (IQPLinkManager* links = GetLinkManager(GetObjectManager())) {
        if (links->CheckTaskPlacement(target, task, position) != 0) {
            return nullptr;
        }
    }
    CQPTreeItemManager* outline = targetItem->GetManager();
    CQPTreeItem* targetRoot = outline ? outline->GetRoot() : nullptr;
    Begin();
    // The project goes under the root of the target's outline, and target itself serves to find
    // that outline. The master item is passed, so inserting from an item that is itself a linked
    // appearance still refers to the original.
    CQPTreeItem* placed =
        targetRoot ? targetRoot->InsertProjectItem(position, own->GetMasterOrSelf()) : nullptr;
    task->Recalculate(false);
    // After the insertion the other tasks in the target outline are recalculated as well, with
    // their assignments not fixed, and within the same transaction as the insertion.
    if (outline != nullptr) {
        for (auto it = outline->CreateItemIterator(nullptr, true); !it.IsDone(); it.Next()) {
            if (CQPTask* shown = it.GetCurrent()->GetTaskRef()) {
                shown->Recalculate(false);
            }
        }
    }
    // Null when the outline refused the insertion or there was no root, although the
    // recalculations above have run by then.
    CQPTask* result = placed ? placed->GetTaskRef() : nullptr;
    End();
    return result;
}

bool CQPTaskManager::CollectTaskProjects(CQPTreeItemObject* object,
                                         std::vector<CQPProject*>& projects) const {
    CQPTreeItem* item = object ? object->GetTreeItem() : nullptr;
    // The object's own project comes first, then one for each linked item. Entries are appended
    // without a check for repeats, and the result speaks for the whole vector, including what the
    // caller had in it.
    if (item != nullptr) {
        projects.push_back(item->GetProject());
        for (int32_t i = 0; i < item->GetLinkedItemCount(); ++i) {
            if (CQPTreeItem* linked = item->GetLinkedTreeItem(i)) {
                projects.push_back(linked->GetProject());
            }
        }
    }
    return !projects.empty();
}

bool CQPTaskManager::CollectCommonProjects(CQPTreeItemObject* a, CQPTreeItemObject* b,
                                           std::vector<CQPProject*>& projects) const {
    // Unlike CollectTaskProjects this clears the output first. The result follows the order found
    // for b, and a project listed twice for b appears twice.
    projects.clear();
    std::vector<CQPProject*> ofA;
    CollectTaskProjects(a, ofA);
    const std::set<CQPProject*> set(ofA.begin(), ofA.end());
    std::vector<CQPProject*> ofB;
    CollectTaskProjects(b, ofB);
    for (CQPProject* project : ofB) {
        if (set.count(project) != 0) {
            projects.push_back(project);
        }
    }
    return !projects.empty();
}

// ---------------------------------------------------------------------------------------------
// Copy and paste

bool CQPTaskManager::AddKnownObjectId(std::vector<int32_t>& ids,
                                      CZRObjectManagerT<ql_ClassID>* objects,
                                      const CZRObjectT<ql_ClassID>* object) {
    // The object must be the very one the object manager finds under its id. This keeps out null
    // as well as an object belonging to another manager whose id happens to match one here.
    if (objects == nullptr || object == nullptr ||
        objects->FindObjectById(object->GetObjectID(), false) != object) {
        return false;
    }
    ids.push_back(object->GetObjectID());
    return true;
}

namespace {

const CZRObjectT<ql_ClassID>* AsObject(const IZRObject* object) {
    return dynamic_cast<const CZRObjectT<ql_ClassID>*>(object);
}

}  // namespace

void CQPTaskManager::AddRelatedObjects(std::vector<int32_t>& ids) {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    if (objects == nullptr) {
        return;
    }
    std::vector<int32_t> related;
    // An object listed twice would be stored, and pasted, twice.
    const auto known = [&ids, &related](const CZRObjectT<ql_ClassID>* object) {
        return object != nullptr &&
               (std::find(ids.begin(), ids.end(), object->GetObjectID()) != ids.end() ||
                std::find(related.begin(), related.end(), object->GetObjectID()) != related.end());
    };
    for (int32_t id : std::vector<int32_t>(ids)) {
        auto* item = dynamic_cast<CQPTreeItem*>(objects->FindObjectById(id, true));
        CQPTask* task = item ? item->GetTaskRef() : nullptr;
        // The order of these tests matters: AddKnownObjectId adds the task as a side effect, so it
        // runs only for a task not listed yet. A task shown by two selected items is thus gathered
        // once.
        if (task == nullptr || known(task) || !AddKnownObjectId(related, objects, task)) {
            continue;
        }
        std::list<IQPAssignment*> assignments;
        task->CollectAssignments(assignments);
        for (IQPAssignment* assignment : assignments) {
            if (!known(AsObject(assignment))) {
                AddKnownObjectId(related, objects, AsObject(assignment));
            }
            const CZRObjectT<ql_ClassID>* resource =
                assignment ? AsObject(assignment->GetResource()) : nullptr;
            // Two assignments often share a resource, and this test keeps it from being listed a
            // second time.
            if (resource != nullptr && !known(resource)) {
                AddKnownObjectId(related, objects, resource);
            }
        }
    }
    // The tasks must be in ids before the links are looked at, because a link is judged by whether
    // both of its ends are listed.
    ids.insert(ids.end(), related.begin(), related.end());

    IQPLinkManager* links = GetLinkManager(objects);
    if (links == nullptr) {
        return;
    }
    const auto listed = [&ids](const IZRObject* listedObject) {
        const CZRObjectT<ql_ClassID>* object = AsObject(listedObject);
        return object != nullptr &&
               std::find(ids.begin(), ids.end(), object->GetObjectID()) != ids.end();
    };
    std::vector<int32_t> linkIds;
    for (auto it = links->CreateIterator(); !it.IsDone(); it.Next()) {
        IQPLink* link = it.GetCurrent();
        // A link goes along only if both its tasks do. With A and B copied, a link from A to B is
        // added while one from B to C is left behind, as it would have no far end after the paste.
        if (link != nullptr && listed(link->GetFromTask()) && listed(link->GetToTask()) &&
            !listed(link)) {
            AddKnownObjectId(linkIds, objects, AsObject(link));
        }
    }
    ids.insert(ids.end(), linkIds.begin(), linkIds.end());
}

namespace {

bool SameResource(IQPResource* a, IQPResource* b) {
    // All of these fields must match exactly, the rate included, for a pasted resource to count as
    // one already there. Neither argument may be null.
    return a->GetName() == b->GetName() && a->GetHyperlink() == b->GetHyperlink() &&
           a->GetEmail() == b->GetEmail() && a->GetStandardRate() == b->GetStandardRate() &&
           a->GetType() == b->GetType() && a->GetCostAccrual() == b->GetCostAccrual() &&
           a->GetRateUnit() == b->GetRateUnit();
}

}  // namespace

void CQPTaskManager::OnObjectsInserted(const std::vector<int32_t>& ids,
                                       const std::map<int32_t, int32_t>& parameters) {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    if (objects == nullptr) {
        return;
    }
    IQPResourceManager* resources = GetResourceManager(objects);
    std::set<IQPResource*> duplicates;
    for (int32_t id : ids) {
        auto* task = dynamic_cast<CQPTask*>(objects->FindObjectById(id, true));
        if (task == nullptr || task->IsDeleted()) {
            continue;
        }
        // Assignments that came with the paste are pointed at an equal resource already in the
        // project, so pasting within the same project does not multiply its resources.
        std::list<IQPAssignment*> assignments;
        task->CollectAssignments(assignments);
        for (IQPAssignment* assignment : assignments) {
            IQPResource* pasted = assignment ? assignment->GetResource() : nullptr;
            if (pasted == nullptr || resources == nullptr) {
                continue;
            }
            for (auto it = resources->CreateIterator(); !it.IsDone(); it.Next()) {
                IQPResource* existing = it.GetCurrent();
                if (existing != nullptr && existing != pasted && SameResource(existing, pasted)) {
                    assignment->SetResource(existing);
                    duplicates.insert(pasted);
                }
            }
        }
        AppendToList(task);
        if (CQPEventManager* events = Events()) {
            events->PostEventTaskAdd(task);
        }
    }
    // Duplicates are deleted after the loop, because further pasted tasks may still use them and
    // the resource iterator must not lose entries while it runs. The set holds each one once, and
    // it can be filled only when there is a resource manager, so resources is not null here.
    for (IQPResource* duplicate : duplicates) {
        resources->DeleteResource(duplicate);
    }
    // The value under key 0 is the object id of an outline item. Its master's outline gets the
    // ids, after the tasks are listed and the resources merged; without a live item this last step
    // is skipped.
    const auto target = parameters.find(0);
    auto* item = target == parameters.end()
                     ? nullptr
                     : dynamic_cast<CQPTreeItem*>(objects->FindObjectById(target->second, true));
    if (item != nullptr && !item->IsDeleted()) {
        CQPTreeItem* master = item->GetMasterOrSelf();
        if (CQPTreeItemManager* outline = master->GetManager()) {
            outline->OnObjectsLoaded(ids, parameters);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Field changes

template <class Value, class Equal, class Post>
void CQPTaskManager::SetPlain(CQPTask* task, Value CQPTaskProp::*field, const Value& value,
                              bool own, Equal equal, Post post) {
    // The shared path of the single-field setters. It reads through State() and asks for the
    // writable record only once the value is known to differ, so an unchanged value costs no
    // transaction, write or event. With own false the caller supplies the transaction, as
    // RecalculateTask and the memo replay do for the scheduled values.
    const CQPTaskProp* current = task ? task->State() : nullptr;
    if (current == nullptr || equal(current->*field, value)) {
        return;
    }
    if (own) {
        Begin();
    }
    if (CQPTaskProp* prop = task->GetCurrentState()) {
        prop->*field = value;
    }
    if (CQPEventManager* events = Events()) {
        post(*events);
    }
    if (own) {
        End();
    }
}

namespace {

auto Exact = [](const auto& a, const auto& b) { return a == b; };
auto Band = [](double a, double b) { return Same(a, b); };

}  // namespace

void CQPTaskManager::SetTaskName(CQPTask* task, const std::u16string& name) {
    // Both events are posted inside the transaction that SetPlain opened. The project's name event
    // follows only for a task that yields a project.
    SetPlain(task, &CQPTaskProp::name, name, true, Exact, [task](CQPEventManager& events) {
        events.PostEventTaskUpdateName(task);
        if (CQPProject* project = task->GetProject()) {
            events.PostEventProjectUpdateName(project);
        }
    });
}

// Every change of the note is one undoable step with its event, so views refresh and the
// document is marked modified.
void CQPTaskManager::SetTaskNote(CQPTask* task, const std::u16string& note) {
    SetPlain(task, &CQPTaskProp::note, hmp::framework::SparseText(note), true, Exact,
             [task](CQPEventManager& events) { events.PostEventTaskUpdateNote(task); });
}

void CQPTaskManager::SetTaskHyperlink(CQPTask* task, const std::u16string& hyperlink,
                                      int32_t value) {
    const CQPTaskProp* current = task ? task->State() : nullptr;
    // The text and its number form one change: a difference in either writes both and posts one
    // event.
    if (current == nullptr ||
        (current->hyperlink == hyperlink && current->hyperlinkValue == value)) {
        return;
    }
    Begin();
    if (CQPTaskProp* prop = task->GetCurrentState()) {
        prop->hyperlink = hyperlink;
        prop->hyperlinkValue = value;
    }
    if (CQPEventManager* events = Events()) {
        events->PostEventTaskUpdateHyperlink(task);
    }
    End();
}

bool CQPTaskManager::MarkLastEdited(CQPTask* task, int32_t item) {
    // Keeps the last two different fields the user edited. With start last and duration before it,
    // marking finish gives finish last and start before it. Marking the field that is already last
    // changes nothing and returns false, so repeated edits of one field do not push out the other.
    const CQPTaskProp* current = task ? task->State() : nullptr;
    if (current == nullptr || current->lastEditedItem == item) {
        return false;
    }
    CQPTaskProp* prop = task->GetCurrentState();
    prop->previouslyEditedItem = prop->lastEditedItem;
    prop->lastEditedItem = item;
    return true;
}

void CQPTaskManager::SetTaskStartDate(CQPTask* task, double date) {
    if (task == nullptr || task->State() == nullptr) {
        return;
    }
    Begin();
    const bool changed = MarkLastEdited(task, kQPEditedStart);
    // An equal date still counts as an edit when another field was edited last, because the marks
    // have just changed and scheduling must run again. Only a repeat of both date and mark ends
    // here.
    if (!changed && Same(task->State()->start, date)) {
        End();
        return;
    }
    task->GetCurrentState()->start = date;
    if (CQPEventManager* events = Events()) {
        events->PostEventTaskUpdateStartDate(task);
    }
    // The assignments follow the new date before the task is recalculated, so the strategy sees
    // them in their new place.
    if (IQPAssignmentManager* assignments = Assignments()) {
        assignments->OnTaskStartChanged(task, date);
    }
    RecalculateEdited(task, true);
    End();
}

void CQPTaskManager::SetTaskFinishDate(CQPTask* task, double date) {
    if (task == nullptr || task->State() == nullptr) {
        return;
    }
    // Same sequence as for the start date: mark, write, event, assignments, recalculation. The
    // transaction opens before the mark, since the mark already writes to the record.
    Begin();
    const bool changed = MarkLastEdited(task, kQPEditedFinish);
    if (!changed && Same(task->State()->finish, date)) {
        End();
        return;
    }
    task->GetCurrentState()->finish = date;
    if (CQPEventManager* events = Events()) {
        events->PostEventTaskUpdateFinishDate(task);
    }
    if (IQPAssignmentManager* assignments = Assignments()) {
        assignments->OnTaskFinishChanged(task, date);
    }
    RecalculateEdited(task, true);
    End();
}

void CQPTaskManager::SetTaskDuration(CQPTask* task, double days, int32_t unit) {
    if (task == nullptr || task->State() == nullptr) {
        return;
    }
    // Negative durations are cut to zero before the comparison, so -2 on a task of zero length
    // counts as no change of value.
    days = std::max(days, 0.0);
    Begin();
    const bool marked = MarkLastEdited(task, kQPEditedDuration);
    const CQPTaskProp* current = task->State();
    if (marked || std::fabs(current->duration - days) > hmp::framework::kEqualTolerance ||
        current->durationUnit != unit) {
        CQPTaskProp* prop = task->GetCurrentState();
        prop->duration = days;
        prop->durationUnit = unit;
        if (CQPEventManager* events = Events()) {
            events->PostEventTaskUpdateDuration(task);
        }
        if (IQPAssignmentManager* assignments = Assignments()) {
            assignments->OnTaskDurationChanged(task, days);
        }
        RecalculateEdited(task, true);
    }
    End();
}

void CQPTaskManager::SetTaskDurationInUnit(CQPTask* task, double value, int32_t unit) {
    if (task != nullptr) {
        // The value is converted to days for storage, while the unit is kept beside it, so
        // duration itself is in days whatever unit was entered.
        SetTaskDuration(task, ToDays(value, unit), unit);
    }
}

void CQPTaskManager::SetTaskStartAndDuration(CQPTask* task, double start, double days,
                                             int32_t unit) {
    if (task == nullptr || task->State() == nullptr) {
        return;
    }
    days = std::max(days, 0.0);
    Begin();
    // Both marks are recorded so the start and the duration are kept; a repeated call leaves
    // the same pair and is no change.
    const std::pair<int32_t, int32_t> edited{task->State()->lastEditedItem,
                                             task->State()->previouslyEditedItem};
    // The two return values cannot tell a repeat from a change. With duration last and start
    // before it, marking start swaps the pair and marking duration swaps it back; both calls
    // return true though the pair ends as it began. Hence the comparison with the saved pair.
    MarkLastEdited(task, kQPEditedStart);
    MarkLastEdited(task, kQPEditedDuration);
    bool changed = edited != std::pair<int32_t, int32_t>{task->State()->lastEditedItem,
                                                         task->State()->previouslyEditedItem};
    if (!changed) {
        const CQPTaskProp* current = task->State();
        changed = !Same(current->start, start) || !Same(current->duration, days) ||
                  current->durationUnit != unit;
    }
    if (changed) {
        CQPTaskProp* prop = task->GetCurrentState();
        prop->start = start;
        prop->duration = days;
        prop->durationUnit = unit;
        if (CQPEventManager* events = Events()) {
            events->PostEventTaskUpdateStartDate(task);
            events->PostEventTaskUpdateDuration(task);
        }
        if (IQPAssignmentManager* assignments = Assignments()) {
            assignments->OnTaskStartAndDurationChanged(task, start, days);
        }
        RecalculateEdited(task, true);
    }
    End();
}

void CQPTaskManager::SetTaskStartAndFinish(CQPTask* task, double start, double finish) {
    if (task == nullptr || task->State() == nullptr) {
        return;
    }
    // A finish before the start is moved to the start, giving an empty span instead of a negative
    // one.
    finish = std::max(finish, start);
    Begin();
    const std::pair<int32_t, int32_t> edited{task->State()->lastEditedItem,
                                             task->State()->previouslyEditedItem};
    // Finish is marked first and start second, so the pair ends as start last and finish before
    // it, whatever it was before.
    MarkLastEdited(task, kQPEditedFinish);
    MarkLastEdited(task, kQPEditedStart);
    bool changed = edited != std::pair<int32_t, int32_t>{task->State()->lastEditedItem,
                                                         task->State()->previouslyEditedItem};
    if (!changed) {
        const CQPTaskProp* current = task->State();
        changed = !Same(start, current->start) || !Same(finish, current->finish);
    }
    if (changed) {
        CQPTaskProp* prop = task->GetCurrentState();
        prop->start = start;
        prop->finish = finish;
        if (CQPEventManager* events = Events()) {
            events->PostEventTaskUpdateStartDate(task);
            events->PostEventTaskUpdateFinishDate(task);
        }
        if (IQPAssignmentManager* assignments = Assignments()) {
            assignments->OnTaskStartAndFinishChanged(task, start, finish);
        }
        RecalculateEdited(task, true);
    }
    End();
}

void CQPTaskManager::ShiftTask(CQPTask* task, double days) {
    if (task == nullptr || task->State() == nullptr || days == 0.0) {
        return;
    }
    Begin();
    // The shift starts from the scheduled values: a task still being entered is settled first.
    SettleSetupTask(task);
    const double s = task->State()->designStart + days;
    IQPAssignmentManager* assignments = Assignments();
    // When the assignment manager reports that it moved the assignments, the task's own fields are
    // brought in line below. Otherwise the shift goes through the ordinary setters.
    if (assignments != nullptr && assignments->UpdateTaskAssignments(task, true, s, false, 0.0)) {
        MarkLastEdited(task, kQPEditedDuration);
        MarkLastEdited(task, kQPEditedStart);
        if (!Same(task->State()->start, s)) {
            task->GetCurrentState()->start = s;
            if (CQPEventManager* events = Events()) {
                events->PostEventTaskUpdateStartDate(task);
            }
        }
        // Recalculated directly, not through RecalculateEdited, because the next step copies the
        // scheduled duration into the entered one and needs it computed by then.
        RecalculateTask(task, true);
        if (CQPTaskProp* prop = task->GetCurrentState()) {
            prop->duration = prop->designDuration;
        }
    } else {
        // Read before the start is set, since that may reschedule the task and change
        // designDuration. The shift is meant to move the task and keep its length.
        const double d = task->State()->designDuration;
        task->SetStartDate(s);
        task->SetDuration(d, task->GetDurationUnit());
    }
    End();
}

bool CQPTaskManager::SetTaskMilestone(CQPTask* task, bool milestone) {
    // A phase cannot have its milestone flag changed, and the result is false. A task that already
    // has the wanted flag returns true without an event.
    if (task == nullptr || task->State() == nullptr || task->IsPhase()) {
        return false;
    }
    if (task->State()->milestone == milestone) {
        return true;
    }
    Begin();
    task->GetCurrentState()->milestone = milestone;
    if (CQPEventManager* events = Events()) {
        if (milestone) {
            events->PostEventTaskUpdateSetMiletone(task);
        } else {
            events->PostEventTaskUpdateResetMiletone(task);
        }
    }
    // Assignments are not held fixed here, in contrast to the recalculations that follow edits of
    // dates and duration.
    RecalculateEdited(task, false);
    End();
    return true;
}

void CQPTaskManager::SetTaskComplete(CQPTask* task, double fraction) {
    SetPlain(task, &CQPTaskProp::complete, fraction, true, Band,
             [this, task](CQPEventManager& events) {
                 events.PostEventTaskUpdateComplete(task);
                 NoteRunPost(task);
             });
}

void CQPTaskManager::SetTaskBaseCost(CQPTask* task, double value) {
    SetPlain(task, &CQPTaskProp::baseCost, value, true, Band,
             [this, task](CQPEventManager& events) {
                 events.PostEventTaskUpdateBaseCost(task);
                 NoteRunPost(task);
             });
}

void CQPTaskManager::SetTaskCost(CQPTask* task, double value) {
    // The value is captured before SetPlain, which may drop it as equal within the band. The memo
    // needs what the strategy passed in, not what this particular task ended up storing.
    CaptureScheduled(task, 3, value);
    SetPlain(task, &CQPTaskProp::cost, value, true, Band, [this, task](CQPEventManager& events) {
        events.PostEventTaskUpdateCost(task);
        NoteRunPost(task);
    });
}

void CQPTaskManager::SetTaskHasDeadline(CQPTask* task, bool hasDeadline) {
    SetPlain(task, &CQPTaskProp::hasDeadline, hasDeadline, true, Exact,
             [task](CQPEventManager& events) { events.PostEventTaskUpdateDeadline(task); });
}

void CQPTaskManager::SetTaskDeadline(CQPTask* task, double date) {
    SetPlain(task, &CQPTaskProp::deadline, date, true, Band,
             [task](CQPEventManager& events) { events.PostEventTaskUpdateDeadline(task); });
}

void CQPTaskManager::SetTaskDesignStartDate(CQPTask* task, double date) {
    // The capture slots are 0 for design start, 1 for design finish, 2 for design duration and 3
    // for cost. RecalculateFromMemo reads them back by the same numbers, so both places must
    // change together.
    CaptureScheduled(task, 0, date);
    SetPlain(task, &CQPTaskProp::designStart, date, false, Band,
             [this, task](CQPEventManager& events) {
                 events.PostEventTaskUpdateDesignStartDate(task);
                 NoteRunPost(task);
             });
}

void CQPTaskManager::SetTaskDesignFinishDate(CQPTask* task, double date) {
    CaptureScheduled(task, 1, date);
    SetPlain(task, &CQPTaskProp::designFinish, date, false, Band,
             [this, task](CQPEventManager& events) {
                 events.PostEventTaskUpdateDesignFinishDate(task);
                 NoteRunPost(task);
             });
}

void CQPTaskManager::SetTaskDesignDuration(CQPTask* task, double days) {
    CaptureScheduled(task, 2, days);
    SetPlain(task, &CQPTaskProp::designDuration, days, false, Band,
             [this, task](CQPEventManager& events) {
                 events.PostEventTaskUpdateDesignDuration(task);
                 NoteRunPost(task);
             });
}

void CQPTaskManager::SetTaskDesignEarlyStart(CQPTask* task, double date) {
    SetPlain(task, &CQPTaskProp::earlyStart, date, false, Band,
             [task](CQPEventManager& events) { events.PostEventTaskUpdateDesignEarlyStart(task); });
}

void CQPTaskManager::SetTaskDesignEarlyFinish(CQPTask* task, double date) {
    SetPlain(task, &CQPTaskProp::earlyFinish, date, false, Band, [task](CQPEventManager& events) {
        events.PostEventTaskUpdateDesignEarlyFinish(task);
    });
}

void CQPTaskManager::SetTaskDesignLateStart(CQPTask* task, double date) {
    SetPlain(task, &CQPTaskProp::lateStart, date, false, Band,
             [task](CQPEventManager& events) { events.PostEventTaskUpdateDesignLateStart(task); });
}

void CQPTaskManager::SetTaskDesignLateFinish(CQPTask* task, double date) {
    SetPlain(task, &CQPTaskProp::lateFinish, date, false, Band,
             [task](CQPEventManager& events) { events.PostEventTaskUpdateDesignLateFinish(task); });
}

void CQPTaskManager::SetTaskDesignESEFSlack(CQPTask* task, double days) {
    SetPlain(task, &CQPTaskProp::esefSlack, days, false, Band,
             [task](CQPEventManager& events) { events.PostEventTaskUpdateDesignESEFSlack(task); });
}

void CQPTaskManager::SetTaskDesignLSLFSlack(CQPTask* task, double days) {
    SetPlain(task, &CQPTaskProp::lslfSlack, days, false, Band,
             [task](CQPEventManager& events) { events.PostEventTaskUpdateDesignLSLFSlack(task); });
}

void CQPTaskManager::SetTaskCriticalPath(CQPTask* task, bool critical) {
    // The overload below takes the event manager as an argument, so a caller going through many
    // tasks can look it up once. Passing null sets the flag without an event.
    SetTaskCriticalPath(task, critical, Events());
}

void CQPTaskManager::SetTaskCriticalPath(CQPTask* task, bool critical, CQPEventManager* events) {
    const CQPTaskProp* state = task ? task->State() : nullptr;
    if (state == nullptr) {
        return;
    }
    // Always posted; the record is only handed out for writing when the flag changes.
    if (state->criticalPath != critical) {
        task->GetCurrentState()->criticalPath = critical;
    }
    if (events != nullptr) {
        events->PostEventTaskUpdateDesignIsCriticalPath(task, critical);
    }
}

// ---------------------------------------------------------------------------------------------
// Recalculation

CQPTaskRecalcStrategyFactory* CQPTaskManager::GetRecalcStrategyFactory() {
    // Made on first use and then kept, so the strategies it hands out live as long as this manager
    // holds the factory.
    if (strategies_ == nullptr) {
        strategies_ = std::make_unique<CQPTaskRecalcStrategyFactory>(GetContext());
    }
    return strategies_.get();
}

void CQPTaskManager::RecalculateTask(CQPTask* task, bool keep) {
    if (task == nullptr) {
        return;
    }
    // A recalculation being recorded for the memo computes.
    if (memoDepth_ > 0 && capture_ == nullptr && RecalculateFromMemo(task, keep)) {
        return;
    }
    Begin();
    if (CQPTaskRecalcStrategy* strategy = GetRecalcStrategyFactory()->GetStrategy(task)) {
        // No calendar changes while one task is recalculated: the default calendar's week is
        // read once for its many date steps. Released before End() delivers anything.
        const hmp::model::WeekPin week(
            hmp::framework::CachedCast<const IQPCalendarMSGetData>(DefaultCalendar()));
        // The strategy gets its input through these members and not through arguments. The task is
        // cleared afterwards, so the strategy keeps no pointer to a task that may later be
        // deleted.
        strategy->task = task;
        strategy->assignmentsFixed = keep ? 1 : 0;
        strategy->Recalc();
        strategy->task = nullptr;
    }
    End();
}

void CQPTaskManager::RecalculateEdited(CQPTask* task, bool keep) {
    // Searched from the back: the task being entered is the last one made.
    for (auto it = setup_.rbegin(); it != setup_.rend(); ++it) {
        if (it->task == task) {
            // Repeated requests collapse into one, and the last keep value wins. An unregistered
            // task falls through and is recalculated at once.
            it->requested = true;
            it->keep = keep;
            return;
        }
    }
    RecalculateTask(task, keep);
}

bool CQPTaskManager::RecalculateFromMemo(CQPTask* task, bool keep) {
    // What the plain task's recalculation reads besides the default calendar: no assignment,
    // the entered values and the limits of the incoming links.
    if (task->State() == nullptr || task->GetKind() != kQPTaskKindTask) {
        return false;
    }
    // Without any assignment in the kernel no task has one.
    const CQPAssignmentManager* all = GetAssignmentManagerObject(GetObjectManager());
    if (all != nullptr && all->GetAssignmentCount() > 0) {
        std::list<IQPAssignment*> assignments;
        // Either sign of an assignment, the return value or a filled list, rules out the memo.
        if (task->CollectAssignments(assignments) || !assignments.empty()) {
            return false;
        }
    }
    hmp::model::LinkDateLimits limits;
    if (CQPLinkManager* links = GetLinkManagerObject(GetObjectManager())) {
        links->GetLinkDateLimits(task, limits);
    }
    const CQPTaskProp* entered = task->State();
    // Numbers enter the key by their bits, so a match means identical inputs and not merely inputs
    // within the band. Each limit carries its flag, which keeps an absent limit apart from a
    // present one with the same number. keep is left out; this point is reached only by tasks
    // without assignments.
    const RecalcMemoKey key{std::bit_cast<uint64_t>(entered->start),
                            std::bit_cast<uint64_t>(entered->finish),
                            std::bit_cast<uint64_t>(entered->duration),
                            static_cast<uint64_t>(task->GetSchedulingType()),
                            limits.hasEarliestStart ? 1u : 0u,
                            std::bit_cast<uint64_t>(limits.earliestStart),
                            limits.hasEarliestFinish ? 1u : 0u,
                            std::bit_cast<uint64_t>(limits.earliestFinish)};
    // The answers hold for the calendars they were computed on.
    const CQPCalendarManagerMS* calendars = GetCalendarManagerMS(GetObjectManager());
    const uint64_t calendarChanges = calendars != nullptr ? calendars->GetChangeCount() : 0;
    // The change count is not part of the key; a different count empties the memo, so answers for
    // an earlier calendar state cannot be found again.
    if (calendarChanges != memoCalendarChanges_) {
        memo_.clear();
        memoCalendarChanges_ = calendarChanges;
    }
    const auto found = memo_.find(key);
    if (found == memo_.end()) {
        // The values the recalculation hands its setters, which may keep a value within the
        // tolerance of the one they hold: those setters with those values give the same writes.
        MemoCapture capture{task, {}, {}};
        // While capture_ is set, RecalculateTask skips the memo. This call therefore computes and
        // does not come back here, and recalculations it sets off for other tasks compute as well.
        MemoCapture* outer = std::exchange(capture_, &capture);
        RecalculateTask(task, keep);
        capture_ = outer;
        // Stored only if each of the four setters ran exactly once. A setter that did not run
        // would leave a default zero in its slot, and one that ran twice would have lost its first
        // write on replay.
        if (capture.count == std::array<int32_t, 4>{1, 1, 1, 1}) {
            memo_.emplace(key, capture.values);
        }
        // True even when nothing was stored: the task has been recalculated, and the caller must
        // not do it again.
        return true;
    }
    // The recalculation's own writes, in its order.
    const RecalcMemoValue& scheduled = found->second;
    // The replay uses the same setters, so this task gets its own comparisons and events, just as
    // a computed run would. They open no transaction for the design values, hence the one here.
    Begin();
    SetTaskDesignStartDate(task, scheduled[0]);
    SetTaskDesignFinishDate(task, scheduled[1]);
    SetTaskDesignDuration(task, scheduled[2]);
    SetTaskCost(task, scheduled[3]);
    End();
    return true;
}

void CQPTaskManager::CaptureScheduled(CQPTask* task, size_t field, double value) {
    // Ignores calls for other tasks, since a recalculation may also set values elsewhere. Counting
    // the calls lets the caller tell a complete recording from a partial or repeated one.
    if (capture_ != nullptr && capture_->task == task) {
        capture_->values[field] = value;
        ++capture_->count[field];
    }
}

void CQPTaskManager::EndRecalcMemo() {
    // Memo scopes nest and share one cache. From depth 2 the first call leaves 1 and keeps the
    // answers, the second reaches 0 and drops them. A call at depth 0 does nothing.
    if (memoDepth_ > 0 && --memoDepth_ == 0) {
        memo_.clear();
    }
}

void CQPTaskManager::SettleSetupTask(CQPTask* task) {
    for (SetupTask& entry : setup_) {
        // The request is cleared but the entry stays registered, so a later edit within the same
        // setup can ask again and is put off again. A task with no open request is not
        // recalculated.
        if (entry.task == task && entry.requested) {
            entry.requested = false;
            RecalculateTask(task, entry.keep);
        }
    }
}

void CQPTaskManager::BeginTaskSetup() {
    // The setup's own transaction keeps every delivery after its recalculations.
    Begin();
    // Remembers where this setup's tasks begin in the shared list. If two tasks are registered
    // already, 2 is pushed, and the matching end takes the entries from index 2 on.
    setupStarts_.push_back(setup_.size());
}

void CQPTaskManager::EndTaskSetup() {
    // A close without an open setup returns before End(), so it cannot end a transaction that
    // belongs to someone else.
    if (setupStarts_.empty()) {
        return;
    }
    const size_t first = setupStarts_.back();
    setupStarts_.pop_back();
    // The buffer of the last closed setup is reused: a setup mostly holds one task.
    std::vector<SetupTask> made = std::move(settling_);
    made.assign(setup_.begin() + static_cast<std::ptrdiff_t>(first), setup_.end());
    // The tasks leave the list before they are recalculated, so an edit reaching them from now on
    // is scheduled at once instead of being noted in an entry nobody reads again. Tasks of an
    // enclosing setup keep their place.
    setup_.resize(first);
    CQPEventManager* events = Events();
    for (const SetupTask& entry : made) {
        // Tasks nobody asked to schedule, those settled earlier and those deleted meanwhile are
        // passed over.
        if (!entry.requested || entry.task->IsDeleted()) {
            continue;
        }
        // The setters' own recalculations announced the scheduled values of the new task, each
        // time: once is enough. A value this recalculation changed was announced by its setter.
        const auto bits = [](double value) { return std::bit_cast<uint64_t>(value); };
        const CQPTaskProp* before = entry.task->State();
        // The values before the recalculation are kept by their bits, because the question below
        // is whether the setter stored something, and a setter leaves the bits alone when it drops
        // a value.
        const std::array<uint64_t, 3> was =
            before != nullptr
                ? std::array<uint64_t, 3>{bits(before->designStart), bits(before->designFinish),
                                          bits(before->designDuration)}
                : std::array<uint64_t, 3>{};
        RecalculateTask(entry.task, entry.keep);
        const CQPTaskProp* after = entry.task->State();
        if (events != nullptr) {
            // Unchanged bits mean the setter posted nothing, so the event is posted here; changed
            // bits mean it is already out. Either way the new task announces each of its three
            // scheduled values.
            if (after == nullptr || bits(after->designStart) == was[0]) {
                events->PostEventTaskUpdateDesignStartDate(entry.task);
            }
            if (after == nullptr || bits(after->designFinish) == was[1]) {
                events->PostEventTaskUpdateDesignFinishDate(entry.task);
            }
            if (after == nullptr || bits(after->designDuration) == was[2]) {
                events->PostEventTaskUpdateDesignDuration(entry.task);
            }
        }
    }
    // Clearing keeps the memory for the next setup. During the loop settling_ was in a moved-from
    // state, so a setup closed within it works on a buffer of its own.
    made.clear();
    settling_ = std::move(made);
    End();
}

// ---------------------------------------------------------------------------------------------
// Completion and cost

void CQPTaskManager::AddToWorkProfile(WorkProfile& profile, double date, double delta) {
    // A date not in the profile yet starts from zero. Changes on the same date add up, so one
    // period ending where another begins leaves a single entry with the net change.
    profile[date] += delta;
}

double CQPTaskManager::BuildWorkProfile(CQPTask* task, WorkProfile& profile) {
    // The profile holds changes of the work rate by date, not the rate itself. A period from 0 to
    // 4 with work 2 and one from 2 to 4 with work 1 give +0.5 at 0, +0.5 at 2 and -1 at 4, with a
    // total of 3. Adding up the entries in date order yields the rate of each segment.
    profile.clear();
    double total = 0.0;
    // Without any assignment in the kernel no task has one.
    const CQPAssignmentManager* all = GetAssignmentManagerObject(GetObjectManager());
    if (all != nullptr && all->GetAssignmentCount() == 0) {
        return total;
    }
    std::list<IQPAssignment*> assignments;
    if (task == nullptr || !task->CollectAssignments(assignments)) {
        return total;
    }
    for (IQPAssignment* assignment : assignments) {
        IQPResource* resource = assignment ? assignment->GetResource() : nullptr;
        // Material is consumed, not worked, so it counts neither in the total nor in the profile.
        if (resource == nullptr || resource->GetType() == kQPResourceMaterial) {
            continue;
        }
        for (auto it = assignment->CreatePeriodIterator(); !it.IsDone(); it.Next()) {
            const IQPAssignment::SQPManHourPeriod period = it.GetCurrent();
            const double length = period.finish - period.start;
            // A period without length holds no working time to spread its work over.
            if (!(length > 0.0) || !std::isfinite(period.work)) {
                continue;
            }
            total += period.work;
            const double rate = period.work / length;
            AddToWorkProfile(profile, period.start, rate);
            AddToWorkProfile(profile, period.finish, -rate);
        }
    }
    return total;
}

void CQPTaskManager::SetTaskCompleteByDate(CQPTask* task, double date) {
    const CQPTaskProp* current = task ? task->State() : nullptr;
    if (current == nullptr) {
        return;
    }
    WorkProfile profile;
    const double total = BuildWorkProfile(task, profile);
    double fraction = 0.0;
    if (!profile.empty() && total > 0.0) {
        double rate = 0.0;
        double done = 0.0;
        // Sums rate times length for each segment up to the date. With the profile of 0: +0.5, 2:
        // +0.5, 4: -1 and date 3, the segments give 2 * 0.5 and 1 * 1.0, so 2 of 3 is done. The
        // last entry closes the final segment and opens none.
        for (auto a = profile.begin(); a != profile.end(); ++a) {
            rate += a->second;
            const auto b = std::next(a);
            if (b == profile.end()) {
                break;
            }
            // The segment holding the date is cut there. The next one begins at or after the date,
            // so the test below ends the loop.
            const double end = std::min(b->first, date);
            if (!(a->first < end)) {
                break;
            }
            done += (end - a->first) * rate;
        }
        fraction = done / total;
    } else if (current->designStart < date) {
        // Without work to measure, the scheduled span is the measure; a task of no duration is
        // done once its date has passed.
        double work = 0.0;
        // Three days of working time passed out of a duration of four give 0.75. The clamp holds
        // the result at 1 once the date lies beyond the finish. If the calendar cannot answer, the
        // fraction stays 0.
        if (current->designDuration > 0.0 && WorkBetween(current->designStart, date, work)) {
            fraction = std::clamp(work / current->designDuration, 0.0, 1.0);
        } else if (!(current->designDuration > 0.0)) {
            fraction = 1.0;
        }
    }
    SetTaskComplete(task, fraction);
}

double CQPTaskManager::GetTaskCompleteDate(CQPTask* task) {
    const CQPTaskProp* current = task ? task->State() : nullptr;
    if (current == nullptr) {
        return 0.0;
    }
    const double c = current->complete;
    // The two ends are answered from the schedule itself, so rounding in the profile cannot move
    // them off the scheduled start and finish.
    if (Same(c, 0.0)) {
        return current->designStart;
    }
    if (Same(c, 1.0)) {
        return current->designFinish;
    }
    if (task->IsPhase()) {
        // A phase is measured in plain time between its scheduled dates, with no calendar
        // involved: from 10 to 20 with 0.25 complete gives 12.5.
        return current->designStart + (current->designFinish - current->designStart) * c;
    }
    WorkProfile profile;
    const double total = BuildWorkProfile(task, profile);
    if (profile.empty() || !(total > 0.0)) {
        // Without assigned work the completed share of the duration is laid out as working time
        // from the scheduled start.
        return AddWork(current->designStart, c * current->designDuration);
    }
    double target = c * total;
    double result = current->designStart;
    // A negative fraction leaves nothing to walk through, and the check also ensures that target
    // is above zero in the loop.
    if (target <= 0.0) {
        return result;
    }
    double rate = 0.0;
    // The inverse of the walk in SetTaskCompleteByDate. For 0: +0.5, 2: +0.5, 4: -1 with total 3
    // and half complete, target is 1.5. The first segment takes 1, and the remaining 0.5 of the
    // second segment's 2 gives 2 + 2 * 0.5 / 2 = 2.5.
    for (auto a = profile.begin(); a != profile.end(); ++a) {
        rate += a->second;
        const auto b = std::next(a);
        if (b == profile.end()) {
            break;
        }
        const double segment = (b->first - a->first) * rate;
        // A gap without work has a segment of 0 and is stepped over. In the other branch segment
        // is no smaller than a positive target, so the division there has no zero divisor.
        if (segment < target) {
            target -= segment;
            result = b->first;
            if (target <= 0.0) {
                break;
            }
        } else {
            result = a->first + (b->first - a->first) * target / segment;
            break;
        }
    }
    return result;
}

double CQPTaskManager::GetTaskCostInRange(CQPTask* task, double from, double to,
                                          bool proratedBaseCost) {
    const CQPTaskProp* current = task ? task->State() : nullptr;
    if (current == nullptr) {
        return 0.0;
    }
    if (task->IsPhase()) {
        double sum = 0.0;
        CQPTreeItem* item = task->GetTreeItem();
        CQPTreeItemManager* outline = item ? item->GetManager() : nullptr;
        for (auto it = outline ? outline->CreateItemIterator(item, true)
                               : IteratorT<CQPTreeItem*>();
             !it.IsDone(); it.Next()) {
            CQPTask* below = it.GetCurrent()->GetTaskRef();
            // Phases met on the walk are skipped, because the tasks below them are counted on
            // their own; adding a phase's sum too would count those costs twice.
            if (below != nullptr && !below->IsPhase()) {
                sum += GetTaskCostInRange(below, from, to, proratedBaseCost);
            }
        }
        return sum;
    }
    if (proratedBaseCost) {
        // The range is first cut to the scheduled span, so a range wholly outside it leaves to at
        // or before from and costs nothing.
        from = std::max(from, current->designStart);
        to = std::min(to, current->designFinish);
        double work = 0.0;
        if (to > from && current->designDuration > 0.0 && WorkBetween(from, to, work)) {
            // The base cost is spread evenly over working time: with a base cost of 100 and a
            // duration of 4 days, a range holding 1 working day costs 25.
            return current->baseCost * work / current->designDuration;
        }
        return 0.0;
    }
    // Without proration the cost comes from the assignments alone and baseCost is not added.
    IQPAssignmentManager* manager = Assignments();
    if (manager == nullptr) {
        return 0.0;
    }
    double sum = 0.0;
    std::list<IQPAssignment*> assignments;
    task->CollectAssignments(assignments);
    for (IQPAssignment* assignment : assignments) {
        const double cost = manager->GetAssignmentCostInRange(assignment, from, to);
        // One assignment without a finite cost is left out, so that it does not turn the whole sum
        // into infinity or a non-number.
        if (std::isfinite(cost)) {
            sum += cost;
        }
    }
    return sum;
}

CQPTaskManager* GetTaskManagerObject(CZRObjectManagerT<ql_ClassID>* object_manager) {
    CZRManagerT<ql_ClassID>* manager =
        object_manager ? object_manager->GetManagerByClassID(kQPClassTaskManager) : nullptr;
    // Asked for at every task setter: the kernel's own class is told by its type alone, any
    // other manager under the id goes through the general cast.
    if (manager != nullptr && typeid(*manager) == typeid(CQPTaskManager)) {
        return static_cast<CQPTaskManager*>(manager);
    }
    return hmp::framework::CachedCast<CQPTaskManager>(manager);
}
