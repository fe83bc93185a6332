/*
 * Implements a task as a thin object over its record. Most getters copy one value out of the
 * current record through Read, while setters pass the change to the task manager and do nothing
 * without one. The outline reference tree_item_ is a member of the task, not of its record;
 * whether the task is a phase or stands for a project is worked out from it on each call. The
 * record is touched directly in two places: OnCreated fills in a new task's name and dates, and
 * Serialize hands its fields to the archive.
 */
#include "model/tasks/task.h"

#include <utility>

#include "framework/kernel/cached_cast.h"
#include "framework/kernel/kernel_property.h"
#include "framework/kernel/record_storage.h"
#include "framework/persistence/arch.h"
#include "model/outline/project.h"
#include "model/outline/tree_item_manager.h"
#include "model/resources/assignment_manager_interface.h"
#include "model/resources/resource_interface.h"
#include "model/scheduling/calendar_manager_ms_interface.h"
#include "model/tasks/task_manager.h"

namespace {
constexpr int32_t kTaskNameProperty = 0x110;
constexpr int32_t kTaskCounterProperty = 0x111;
constexpr int32_t kDefaultDateProperty = 0x116;
}  // namespace

CQPTask::CQPTask(CZRContextT<ql_ClassID>* context) : CQPTreeItemObject(context) {}

// The constructor sets neither name nor dates; those come in OnCreated.
CZRObjectT<ql_ClassID>* CQPTask::Create(CZRContextT<ql_ClassID>* context) {
    return new CQPTask(context);
}

void CQPTask::OnCreated() {
    CQPTaskProp* prop = GetCurrentState();
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    // Null when there is no object manager. The test below relies on this: it reaches
    // objects->IsLoading() only once properties is known to be non-null.
    auto* properties =
        objects ? hmp::framework::CachedCast<CZRKernelProperty<ql_ClassID, kZRClassKernelProperty>>(
                      objects->GetManagerByClassID(kZRClassKernelProperty))
                : nullptr;
    // A loaded or pasted task reads its own name; numbering it would move the counter on.
    if (prop == nullptr || properties == nullptr || objects->IsLoading()) {
        // Leaving here skips the default dates as well, so a loading task's start and finish are
        // not overwritten.
        return;
    }
    CQPTaskManager* manager = GetTaskManagerObject(objects);
    // Without a task manager there is no given name, and the task is numbered like any other.
    if (std::u16string* given = manager ? manager->TakeCreationName() : nullptr) {
        // The caller names the task: the counter moves on all the same.
        manager->SetCreationNameNumbered(
            properties->TakeNumberFor(kTaskNameProperty, kTaskCounterProperty, *given));
        // The move has to come last: TakeNumberFor still reads the string, and its content is
        // unspecified afterwards.
        prop->name = std::move(*given);
    } else {
        prop->name = properties->MakeNumberedName(kTaskNameProperty, kTaskCounterProperty);
    }
    if (CZRVariant* date = properties->GetProperty(kDefaultDateProperty)) {
        const double d = date->GetAsDouble();
        // All four dates get one value, so the scheduled and the design span both begin empty. The
        // durations stay as the record was made with them.
        prop->start = prop->designStart = prop->finish = prop->designFinish = d;
    }
}

// The outline reference goes first and the record's fields second, in both directions; changing
// the order on one side alone would make the fields be read from the wrong place.
void CQPTask::Serialize(CZRArch& archive) {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    CQPTaskProp* p = GetCurrentState();
    if (objects == nullptr || p == nullptr) {
        return;
    }
    if (archive.IsStoring()) {
        objects->WriteObjectRef(archive, tree_item_);
    } else {
        // Fills tree_item_ itself rather than through SetTreeItem, so SetObjectEverywhere is not
        // called from here.
        objects->ReadObjectRef(archive, tree_item_);
    }
    hmp::framework::SerializeFields(archive, *objects, CQPTaskProp::Fields(*p));
}

// Looked up anew on each call and possibly null, so the callers test it.
CQPTaskManager* CQPTask::Manager() const {
    return GetTaskManagerObject(GetObjectManager());
}

// The reference is stored before the item is told, so anything that asks for GetTreeItem during
// SetObjectEverywhere already sees the new item. Null only drops the reference; the previous item
// is not touched.
void CQPTask::SetTreeItem(CQPTreeItem* item) {
    tree_item_ = item;
    if (item != nullptr) {
        item->SetObjectEverywhere(this);
    }
}

bool CQPTask::StandsForProject() const {
    CQPTreeItem* item = GetTreeItem();
    return item != nullptr && item->IsRoot() && item->GetProject() != nullptr;
}

// Null for a task below the root, even when its item belongs to a project. To learn such a task's
// project, ask its item, as GetTreeItemInProject does.
CQPProject* CQPTask::GetProject() const {
    CQPTreeItem* item = GetTreeItem();
    return item != nullptr && item->IsRoot() ? item->GetProject() : nullptr;
}

std::u16string CQPTask::GetName() const {
    return Read([](const CQPTaskProp& p) { return p.name; });
}
// The name is not checked or stored here; without a manager the call has no effect.
void CQPTask::SetName(const std::u16string& name) {
    if (CQPTaskManager* manager = Manager()) {
        manager->SetTaskName(this, name);
    }
}
std::u16string CQPTask::GetNote() const {
    return Read([](const CQPTaskProp& p) { return p.note.Str(); });
}
std::u16string CQPTask::GetHyperlink() const {
    return Read([](const CQPTaskProp& p) { return p.hyperlink.Str(); });
}
int32_t CQPTask::GetHyperlinkValue() const {
    return Read([](const CQPTaskProp& p) { return p.hyperlinkValue; });
}
void CQPTask::SetStartDate(double date) {
    if (CQPTaskManager* manager = Manager()) {
        manager->SetTaskStartDate(this, date);
    }
}
// A zero can also mean that the record is gone: Read then answers with the default of the value's
// type, here and in the other getters built on it.
double CQPTask::GetStartDate() const {
    return Read([](const CQPTaskProp& p) { return p.start; });
}
double CQPTask::GetFinishDate() const {
    return Read([](const CQPTaskProp& p) { return p.finish; });
}
double CQPTask::GetDuration() const {
    return Read([](const CQPTaskProp& p) { return p.duration; });
}
int32_t CQPTask::GetDurationUnit() const {
    return Read([](const CQPTaskProp& p) { return p.durationUnit; });
}
double CQPTask::GetDesignStartDate() const {
    return Read([](const CQPTaskProp& p) { return p.designStart; });
}
double CQPTask::GetDesignFinishDate() const {
    return Read([](const CQPTaskProp& p) { return p.designFinish; });
}
double CQPTask::GetDesignDuration() const {
    return Read([](const CQPTaskProp& p) { return p.designDuration; });
}
double CQPTask::GetBaseCost() const {
    return Read([](const CQPTaskProp& p) { return p.baseCost; });
}
double CQPTask::GetCost() const {
    return Read([](const CQPTaskProp& p) { return p.cost; });
}
double CQPTask::GetComplete() const {
    return Read([](const CQPTaskProp& p) { return p.complete; });
}
bool CQPTask::HasDeadline() const {
    return Read([](const CQPTaskProp& p) { return p.hasDeadline; });
}
// Returned whether or not the deadline is switched on, so ask HasDeadline first.
double CQPTask::GetDeadline() const {
    return Read([](const CQPTaskProp& p) { return p.deadline; });
}
double CQPTask::GetDesignEarlyStart() const {
    return Read([](const CQPTaskProp& p) { return p.earlyStart; });
}
double CQPTask::GetDesignEarlyFinish() const {
    return Read([](const CQPTaskProp& p) { return p.earlyFinish; });
}
double CQPTask::GetDesignLateStart() const {
    return Read([](const CQPTaskProp& p) { return p.lateStart; });
}
double CQPTask::GetDesignLateFinish() const {
    return Read([](const CQPTaskProp& p) { return p.lateFinish; });
}
double CQPTask::GetDesignESEFSlack() const {
    return Read([](const CQPTaskProp& p) { return p.esefSlack; });
}
double CQPTask::GetDesignLSLFSlack() const {
    return Read([](const CQPTaskProp& p) { return p.lslfSlack; });
}
bool CQPTask::IsCriticalPath() const {
    return Read([](const CQPTaskProp& p) { return p.criticalPath; });
}

// Children outrank the milestone flag, and the flag is not changed here: a flagged task reports 2,
// then 1 while it has a child, then 2 again once the child is gone. With neither children nor a
// record the answer is 0.
int32_t CQPTask::GetKind() const {
    const CQPTreeItem* item = GetTreeItem();
    if (item != nullptr && item->HasChildren()) {
        return kQPTaskKindPhase;
    }
    return Read([](const CQPTaskProp& p) { return p.milestone; }) ? kQPTaskKindMilestone
                                                                  : kQPTaskKindTask;
}

int32_t CQPTask::GetChildCount() const {
    CQPTreeItem* item = GetTreeItem();
    return item ? item->GetChildCount() : 0;
}

// The index is passed on unchecked; the null promised for one out of range has to come from
// GetChildItem.
IQPTask* CQPTask::GetChildTask(int32_t i) const {
    CQPTreeItem* item = GetTreeItem();
    CQPTreeItem* child = item ? item->GetChildItem(i) : nullptr;
    return child ? child->GetTaskRef() : nullptr;
}

IQPTask* CQPTask::AddChildTask(int32_t index) {
    CQPTaskManager* manager = Manager();
    return manager ? manager->AddChildTask(this, index) : nullptr;
}

void CQPTask::DeleteChildTask(int32_t index) {
    if (CQPTaskManager* manager = Manager()) {
        manager->DeleteChildTask(this, index);
    }
}

IQPTreeItem* CQPTask::GetTreeItemInProject(IQPProject* project) const {
    CQPTreeItem* item = GetTreeItem();
    if (project == nullptr || item == nullptr) {
        return nullptr;
    }
    // The task's own item is preferred; the linked ones are searched only when it lies in another
    // project.
    if (static_cast<IQPProject*>(item->GetProject()) == project) {
        return item;
    }
    // The first linked item found in the project wins.
    for (int32_t i = 0; i < item->GetLinkedItemCount(); ++i) {
        CQPTreeItem* linked = item->GetLinkedTreeItem(i);
        if (linked != nullptr && static_cast<IQPProject*>(linked->GetProject()) == project) {
            return linked;
        }
    }
    return nullptr;
}

namespace {

// The calendar manager's conversion from days into the unit; the days as they are without one.
double FromDays(const CQPTask& task, double days, int32_t unit) {
    IQPCalendarManagerMS* calendars = GetCalendarManager(task.GetObjectManager());
    return calendars ? calendars->ConvertFromDays(days, unit) : days;
}

}  // namespace

int32_t CQPTask::GetSchedulingType() const {
    const CQPTaskProp* p = State();
    if (p == nullptr) {
        return 0;
    }
    // The last two edits decide together. Start and finish, in either order, give 3. Finish
    // followed by duration gives 1, so the finish is kept; start followed by duration gives 2.
    switch (p->lastEditedItem) {
        case kQPEditedStart:
            return p->previouslyEditedItem == kQPEditedFinish ? 3 : 2;
        case kQPEditedFinish:
            return p->previouslyEditedItem == kQPEditedStart ? 3 : 1;
        case kQPEditedDuration:
            // Only an earlier finish edit keeps the finish. Any other earlier item, including the
            // duration itself, lets the start drive.
            return p->previouslyEditedItem == kQPEditedFinish ? 1 : 2;
        default:
            return 0;
    }
}

int32_t CQPTask::GetLastEditedDate() const {
    const CQPTaskProp* p = State();
    if (p == nullptr) {
        return kQPEditedStart;
    }
    if (p->lastEditedItem == kQPEditedStart || p->lastEditedItem == kQPEditedFinish) {
        return p->lastEditedItem;
    }
    // Reached when the last edit was not a date. After finish and then duration this gives the
    // finish, which agrees with scheduling type 1.
    if (p->previouslyEditedItem == kQPEditedStart || p->previouslyEditedItem == kQPEditedFinish) {
        return p->previouslyEditedItem;
    }
    // Neither edit was a date: the start counts as fixed, the same answer as for a task without a
    // record.
    return kQPEditedStart;
}

void CQPTask::Recalculate(bool keepAssignments) {
    if (CQPTaskManager* manager = Manager(); manager != nullptr && !IsDeleted()) {
        manager->RecalculateTask(this, keepAssignments);
    }
}

// The list is added to, not cleared. Work assignments are pushed to the front, which reverses
// them: from W1, M1, W2, M2, with W for work, the list becomes W2, W1, M1, M2.
// CollectRecalcAssignments promises the same order, so the two must change together.
bool CQPTask::CollectAssignments(std::list<IQPAssignment*>& assignments) const {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    auto* manager = objects ? hmp::framework::CachedCast<IQPAssignmentManager>(
                                  objects->GetManagerByClassID(kQPClassAssignmentManager))
                            : nullptr;
    // The same answer as for a task without work assignments; the caller cannot tell them apart.
    if (manager == nullptr) {
        return false;
    }
    bool work = false;
    for (auto it = manager->CreateIteratorByTask(const_cast<CQPTask*>(this)); !it.IsDone();
         it.Next()) {
        IQPAssignment* assignment = it.GetCurrent();
        if (assignment == nullptr) {
            continue;
        }
        IQPResource* resource = assignment->GetResource();
        // An assignment without a resource is kept, among the others at the back.
        if (resource != nullptr && resource->GetType() == kQPResourceWork) {
            assignments.push_front(assignment);
            work = true;
        } else {
            assignments.push_back(assignment);
        }
    }
    return work;
}

void CQPTask::SetNote(const std::u16string& note) {
    if (CQPTaskManager* manager = Manager()) {
        manager->SetTaskNote(this, note);
    }
}
void CQPTask::SetHyperlink(const std::u16string& hyperlink, int32_t value) {
    if (CQPTaskManager* manager = Manager()) {
        manager->SetTaskHyperlink(this, hyperlink, value);
    }
}
void CQPTask::SetFinishDate(double date) {
    if (CQPTaskManager* manager = Manager()) {
        manager->SetTaskFinishDate(this, date);
    }
}
// The length is in days whatever the unit; SetDurationInUnit takes one counted in the unit.
void CQPTask::SetDuration(double days, int32_t unit) {
    if (CQPTaskManager* manager = Manager()) {
        manager->SetTaskDuration(this, days, unit);
    }
}
void CQPTask::SetDurationInUnit(double value, int32_t unit) {
    if (CQPTaskManager* manager = Manager()) {
        manager->SetTaskDurationInUnit(this, value, unit);
    }
}
double CQPTask::GetDurationInUnit() const {
    return FromDays(*this, GetDuration(), GetDurationUnit());
}
void CQPTask::SetStartAndDuration(double start, double days, int32_t unit) {
    if (CQPTaskManager* manager = Manager()) {
        manager->SetTaskStartAndDuration(this, start, days, unit);
    }
}
void CQPTask::SetStartAndFinish(double start, double finish) {
    if (CQPTaskManager* manager = Manager()) {
        manager->SetTaskStartAndFinish(this, start, finish);
    }
}
void CQPTask::ShiftBy(double days) {
    if (CQPTaskManager* manager = Manager()) {
        manager->ShiftTask(this, days);
    }
}
// For a phase the stored design duration is only a fallback: the working time between its design
// dates, by the default calendar, replaces it. GetDesignDuration still returns the stored value,
// so the two can differ for a phase.
double CQPTask::GetDesignDurationInUnit() const {
    double days = GetDesignDuration();
    if (IsPhase()) {
        IQPCalendarManagerMS* calendars = GetCalendarManager(GetObjectManager());
        IQPCalendarMS* calendar = calendars ? calendars->GetDefaultCalendar() : nullptr;
        // Kept apart from days, so that a failed calendar call leaves the stored duration in
        // place.
        double work = 0.0;
        if (calendar != nullptr &&
            calendar->GetWorkingTimeBetween(GetDesignStartDate(), GetDesignFinishDate(), work,
                                            nullptr)) {
            days = work;
        }
    }
    return FromDays(*this, days, GetDurationUnit());
}
IQPTask* CQPTask::InsertIntoProject(int32_t position, IQPTreeItem* treeItem) {
    CQPTaskManager* manager = Manager();
    return manager ? manager->InsertTaskIntoProject(this, position, treeItem) : nullptr;
}
bool CQPTask::SetMilestone(bool milestone) {
    CQPTaskManager* manager = Manager();
    return manager ? manager->SetTaskMilestone(this, milestone) : false;
}
void CQPTask::SetBaseCost(double value) {
    if (CQPTaskManager* manager = Manager()) {
        manager->SetTaskBaseCost(this, value);
    }
}
// The last argument chooses the figure: false for the cost, true for the base cost.
double CQPTask::GetCostInRange(double from, double to) const {
    CQPTaskManager* manager = Manager();
    return manager ? manager->GetTaskCostInRange(const_cast<CQPTask*>(this), from, to, false) : 0.0;
}
double CQPTask::GetBaseCostInRange(double from, double to) const {
    CQPTaskManager* manager = Manager();
    return manager ? manager->GetTaskCostInRange(const_cast<CQPTask*>(this), from, to, true) : 0.0;
}
void CQPTask::SetComplete(double fraction) {
    if (CQPTaskManager* manager = Manager()) {
        manager->SetTaskComplete(this, fraction);
    }
}
void CQPTask::SetCompleteByDate(double date) {
    if (CQPTaskManager* manager = Manager()) {
        manager->SetTaskCompleteByDate(this, date);
    }
}
double CQPTask::GetCompleteDate() const {
    CQPTaskManager* manager = Manager();
    return manager ? manager->GetTaskCompleteDate(const_cast<CQPTask*>(this)) : 0.0;
}
void CQPTask::SetHasDeadline(bool hasDeadline) {
    if (CQPTaskManager* manager = Manager()) {
        manager->SetTaskHasDeadline(this, hasDeadline);
    }
}
void CQPTask::SetDeadline(double date) {
    if (CQPTaskManager* manager = Manager()) {
        manager->SetTaskDeadline(this, date);
    }
}
// Here the caller names the unit; the task's own duration unit plays no part.
double CQPTask::GetDesignESEFSlackInUnit(int32_t unit) const {
    return FromDays(*this, GetDesignESEFSlack(), unit);
}
double CQPTask::GetDesignLSLFSlackInUnit(int32_t unit) const {
    return FromDays(*this, GetDesignLSLFSlack(), unit);
}
// Results of the recalculation also pass through the manager, not straight into the record.
void CQPTask::SetDesignStartDate(double date) {
    if (CQPTaskManager* manager = Manager()) {
        manager->SetTaskDesignStartDate(this, date);
    }
}
void CQPTask::SetDesignFinishDate(double date) {
    if (CQPTaskManager* manager = Manager()) {
        manager->SetTaskDesignFinishDate(this, date);
    }
}
void CQPTask::SetDesignDuration(double days) {
    if (CQPTaskManager* manager = Manager()) {
        manager->SetTaskDesignDuration(this, days);
    }
}
void CQPTask::SetCost(double value) {
    if (CQPTaskManager* manager = Manager()) {
        manager->SetTaskCost(this, value);
    }
}
