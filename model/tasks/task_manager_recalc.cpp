// The task manager's change tracking (marks per event batch, recalculation at the batch end) and
// the project recalculation (critical path).

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "framework/kernel/kernel.h"
#include "framework/kernel/kernel_event_base.h"
#include "framework/kernel/kernel_event_manager.h"
#include "framework/services/numeric.h"
#include "model/outline/project_manager_interface.h"
#include "model/outline/tree_item.h"
#include "model/outline/tree_item_manager.h"
#include "model/outline/tree_item_prop.h"
#include "model/resources/assignment.h"
#include "model/resources/assignment_manager.h"
#include "model/resources/assignment_manager_interface.h"
#include "model/resources/resource.h"
#include "model/resources/resource_interface.h"
#include "model/scheduling/calendar_manager_ms.h"
#include "model/scheduling/calendar_manager_ms_interface.h"
#include "model/scheduling/calendar_ms.h"
#include "model/scheduling/dependency_manager.h"
#include "model/scheduling/link.h"
#include "model/scheduling/link_prop.h"
#include "model/scheduling/working_time.h"
#include "model/tasks/project_recalc_scratch.h"
#include "model/tasks/task_manager.h"
#include "model/tasks/task_prop.h"

bool CQPTaskIdLess::operator()(const CQPTask* a, const CQPTask* b) const {
    const int32_t ida = a ? a->GetObjectID() : INT32_MIN;
    const int32_t idb = b ? b->GetObjectID() : INT32_MIN;
    if (ida != idb) {
        return ida < idb;
    }
    return std::less<const CQPTask*>()(a, b);
}

namespace {

CQPTask* AsTask(IQPTask* task) {
    return dynamic_cast<CQPTask*>(task);
}

bool Alive(const CQPTask* task) {
    return task != nullptr && !task->IsDeleted();
}

// The sweeps over every task of a large project wait mostly on memory: the task objects and
// their records lie all over the heap. What every read passes through (an object's deleted flag
// and record pointer) lies in the last bytes of its undo part: a few entries before a record is
// asked for through its object, those bytes are asked for.
const char* UndoPartTail(const CZRStateUndoObject* object) {
    return reinterpret_cast<const char*>(object) + sizeof(CZRStateUndoObject) - 16;
}

void PrefetchUndoPart(const CZRStateUndoObject* object) {
    const char* tail = UndoPartTail(object);
    __builtin_prefetch(tail);
    __builtin_prefetch(tail + 15);
}

// The listing sweep reads a task's undo part and its outline item, which follows it; the calls
// are direct, so the object's first bytes are not read.
void PrefetchUndoPartToEnd(const CQPTask* task) {
    const char* from = UndoPartTail(task);
    const auto* end = reinterpret_cast<const char*>(task) + sizeof(CQPTask);
    for (const char* at = from; at < end; at += 64) {
        __builtin_prefetch(at);
    }
    __builtin_prefetch(end - 1);
}

// A record is asked for at the fields a sweep reads: they lie a line or two past its start,
// which nothing reads.
void PrefetchDuration(const CQPTask* task) {
    if (const CQPTaskProp* state = task->State()) {
        __builtin_prefetch(&state->designDuration);
    }
}

void PrefetchScheduleFields(const CQPTask* task) {
    if (const CQPTaskProp* state = task->State()) {
        __builtin_prefetch(&state->earlyStart);
        __builtin_prefetch(&state->criticalPath);
    }
}

// A task is a phase while its outline item has children. Read from the item's record directly,
// as the item would count them: the task's kind would also read its milestone flag, a line
// further into its record, and the calls would go through the item's first line.
bool HasChildren(const CQPTask* task) {
    const CQPTreeItem* item = task->GetTreeItem();
    const CQPTreeItemProp* state = item != nullptr ? item->State() : nullptr;
    return state != nullptr && !state->children.empty();
}

// Asks for the object a few tasks ahead and for the record of one that was asked for before.
template <class List, class TaskOf>
void PrefetchTasks(const List& list, size_t i, TaskOf taskOf) {
    constexpr size_t kAhead = 8;
    if (i + 2 * kAhead < list.size()) {
        PrefetchUndoPartToEnd(taskOf(list[i + 2 * kAhead]));
    }
    if (i + kAhead < list.size()) {
        PrefetchDuration(taskOf(list[i + kAhead]));
    }
}

// The listing sweep reads a task, its record, its outline item's undo part and the item's
// record: each is asked for a few tasks before it is read.
template <class List>
void PrefetchListed(const List& list, size_t i) {
    constexpr size_t kAhead = 6;
    if (i + 3 * kAhead < list.size()) {
        if (const CQPTask* task = list[i + 3 * kAhead].Get()) {
            PrefetchUndoPartToEnd(task);
        }
    }
    if (i + 2 * kAhead < list.size()) {
        const CQPTask* task = list[i + 2 * kAhead].Get();
        if (Alive(task)) {
            PrefetchDuration(task);
            if (const CQPTreeItem* item = task->GetTreeItem()) {
                PrefetchUndoPart(item);
            }
        }
    }
    if (i + kAhead < list.size()) {
        const CQPTask* task = list[i + kAhead].Get();
        const CQPTreeItem* item = Alive(task) ? task->GetTreeItem() : nullptr;
        if (const CQPTreeItemProp* state = item != nullptr ? item->State() : nullptr) {
            __builtin_prefetch(&state->children);
        }
    }
}

// The passes read the nodes an edge names out of topological order, all over a large project's
// arrays: the spans of a node a few steps ahead are asked for before its turn comes.
void PrefetchSpans(const std::vector<CQPProjectRecalcScratch::Span>& spans,
                   std::span<const CQPProjectRecalcScratch::Edge> edges) {
    for (const CQPProjectRecalcScratch::Edge& edge : edges) {
        __builtin_prefetch(&spans[static_cast<size_t>(edge.node)]);
    }
}

// The events a task's recalculation posts (its scheduled dates and duration, its completion and
// costs), and the calendars' notices, which change nothing themselves.
bool IsRunOutput(int32_t id) {
    return (id >= CQPEventTaskUpdateDesignStartDate::kId &&
            id <= CQPEventTaskUpdateBaseCost::kId) ||
           id == CQPEventCalendarMSUpdate::kId;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Listener

void CQPTaskManager::OnCreated() {
    if (IZRKernel<ql_ClassID>* kernel = GetKernel()) {
        kernel->GetKernelEventManager()->AddListener(this);
    }
}

bool CQPTaskManager::TakesEvent(CZREventEnum id) const {
    // On the value: the model's ids are no enumerators of the type.
    switch (static_cast<int32_t>(id)) {
        case CQPEventTaskAdd::kId:
        case CQPEventTaskDel::kId:
        case CQPEventTreeItemChangeParent::kId:
        case CQPEventTaskUpdateName::kId:
        case CQPEventTaskUpdateStartDate::kId:
        case CQPEventTaskUpdateFinishDate::kId:
        case CQPEventTaskUpdateDuration::kId:
        case CQPEventTaskUpdateDesignStartDate::kId:
        case CQPEventTaskUpdateDesignFinishDate::kId:
        case CQPEventTaskUpdateDesignDuration::kId:
        case CQPEventTaskUpdateComplete::kId:
        case CQPEventTaskUpdateCost::kId:
        case CQPEventTaskUpdateBaseCost::kId:
        case CQPEventAssignmentAdd::kId:
        case CQPEventAssignmentDel::kId:
        case CQPEventAssignmentUpdateTask::kId:
        case CQPEventAssignmentUpdateResource::kId:
        case CQPEventAssignmentUpdateUse::kId:
        case CQPEventAssignmentUpdateManHour::kId:
        case CQPEventAssignmentUpdateManHourPeriods::kId:
        case CQPEventResourceUpdateStdCost::kId:
        case CQPEventResourceUpdateCostAccrual::kId:
        case CQPEventLinkAdd::kId:
        case CQPEventLinkDel::kId:
        case CQPEventLinkUpdateFrom::kId:
        case CQPEventLinkUpdateLag::kId:
        case CQPEventLinkUpdateType::kId:
        case CQPEventLinkUpdateTo::kId:
        case CQPEventCalendarMSUpdate::kId:
        case ZR_EVENT_UPDATE_KERNEL_PROP:
            return true;
        default:
            return false;
    }
}

template <class Exact, class Specific>
int32_t CQPTaskManager::Route(const Event& event,
                              int32_t (CQPTaskManager::*handler)(const Specific&)) {
    static_assert(std::is_base_of_v<Specific, Exact>);
    // Nearly every event is of its id's own class: the type test settles it without the
    // general cast, whose small cache the many task update classes keep missing.
    if (typeid(event) == typeid(Exact)) {
        return (this->*handler)(static_cast<const Exact&>(event));
    }
    const auto* specific = hmp::framework::CachedCast<const Specific>(&event);
    return specific ? (this->*handler)(*specific) : -1;
}

int32_t CQPTaskManager::OnBatchBegin(const Batch& batch) {
    marked_.Clear();
    ForgetMarkedSuccessors();
    workingCalendarChanged_ = false;
    // The last batch end's runs can hold in the pass that follows it at once, and only while the
    // pass holds nothing but what such runs post and the calendars' notices.
    if (!settled_.IsEmpty()) {
        IZRKernel<ql_ClassID>* kernel = GetKernel();
        const CZRKernelEventManager* events = kernel ? kernel->GetKernelEventManager() : nullptr;
        bool holds = events != nullptr && events->GetBatchGeneration() == settledGeneration_ + 1;
        batch.ForEachSlot([&holds, &batch](uint8_t slot) {
            holds = holds && slot != Batch::kOtherIds &&
                    IsRunOutput(static_cast<int32_t>(batch.SlotId(slot)));
        });
        if (!holds) {
            settled_.Clear();
        }
    }
    return 0;
}

int32_t CQPTaskManager::OnBatchEnd(const Batch& /*batch*/) {
    IZRKernel<ql_ClassID>* kernel = GetKernel();
    const CZRKernelEventManager* events = kernel ? kernel->GetKernelEventManager() : nullptr;
    const CQPCalendarManagerMS* calendars = GetCalendarManagerMS(GetObjectManager());
    const uint64_t calendarChanges = calendars != nullptr ? calendars->GetChangeCount() : 0;
    // The last batch end's runs hold only with every event they posted delivered, nothing else
    // said about their tasks and the calendars as they were.
    if (!settled_.IsEmpty() && (!settled_.AllSeen() || calendarChanges != settledCalendars_)) {
        settled_.Clear();
    }
    // This batch end's runs are recorded when nothing was posted before them in this pass.
    recording_.Clear();
    const CQPAssignmentManager* listed = GetAssignmentManagerObject(GetObjectManager());
    runAssignments_ = listed != nullptr && listed == Assignments() ? listed : nullptr;
    recordingValid_ = rerunSkipping_ && recordRuns_ && events != nullptr && !events->HasNextPass();
    runsAsked_ = 0;
    runsHeld_ = 0;
    MarkTasksWithoutWorkAssignments();
    // The recalculations post events into the next batch, never into this map.
    for (const auto& [id, entry] : deferredPhases_) {
        marked_.Insert(id, entry.first, entry.second);
    }
    deferredPhases_.clear();
    const auto marked = marked_.Take();
    ForgetMarkedSuccessors();
    // A task's Recalculate hands it to its kernel's task manager: for this one's own tasks that is
    // this manager, asked directly. Recalculations register no managers.
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    const bool registered = GetTaskManagerObject(objects) == this;
    const auto recalculate = [this, objects, registered](CQPTask* task, bool keep) {
        if (!registered || task->GetObjectManager() != objects) {
            recordingValid_ = false;
            task->Recalculate(keep);
        } else if (!task->IsDeleted()) {
            RecalculateMarked(task, keep);
        }
    };
    std::vector<std::pair<CQPTask*, bool>> phases;
    for (const auto& entry : marked) {
        if (Alive(entry.object) && entry.object->IsPhase()) {
            phases.emplace_back(entry.object, entry.flag);
            continue;
        }
        recalculate(entry.object, entry.flag);
    }
    // A phase rolls up what its children settle on. While their changes go on spreading (the
    // recalculations above posted events, so another pass follows), it waits for them: a change
    // running down a long chain then rolls the phase up once, not once per pass.
    const bool nextPass = events != nullptr && events->HasNextPass();
    for (const auto& [task, keep] : phases) {
        if (nextPass) {
            deferredPhases_.emplace(task->GetObjectID(), std::make_pair(task, keep));
        } else {
            recalculate(task, keep);
        }
    }
    settled_.Clear();
    // Where most runs asked for again did not hold, recording costs more than it spares: the
    // rest of the delivery goes without.
    if (runsAsked_ > 2 * runsHeld_) {
        recordRuns_ = false;
    }
    if (recordingValid_ && !recording_.IsEmpty()) {
        settled_.Swap(recording_);
        settledGeneration_ = events->GetBatchGeneration();
        settledCalendars_ = calendarChanges;
    }
    recording_.Clear();
    runAssignments_ = nullptr;
    return 0;
}

void CQPTaskManager::RecalculateMarked(CQPTask* task, bool keep) {
    const int32_t id = task->GetObjectID();
    const CQPSettledRuns::Run* run = settled_.Find(id);
    runsAsked_ += run != nullptr ? 1 : 0;
    if (run != nullptr && RunStillHolds(task, keep, *run)) {
        ++runsHeld_;
        // Left as the run left it, which is what running it again leaves. Nothing is recorded:
        // it posts nothing, and should the next pass ask for it again, it runs.
        return;
    }
    if (!recordingValid_) {
        RecalculateTask(task, keep);
        return;
    }
    runBefore_.clear();
    const bool known = CopyAssignmentState(task, runBefore_, false);
    runTask_ = task;
    runPosts_ = 0;
    RecalculateTask(task, keep);
    runTask_ = nullptr;
    // Only a run that posted is recorded: one that did not is not marked again by its events.
    if (runPosts_ == 0 || !recordingValid_) {
        return;
    }
    CQPSettledRuns::Run* made = recording_.Add(id, task, task->GetKind(), keep);
    if (made == nullptr) {
        recordingValid_ = false;
        return;
    }
    made->posted = runPosts_;
    // The run read its assignments' units and work and wrote their work: a run that wrote them
    // as it found them read nothing it wrote, and the same inputs give it all again.
    std::vector<uint64_t>& words = recording_.Words();
    const size_t from = words.size();
    bool settled = known && CopyAssignmentState(task, words, true);
    // Each assignment's first three words (address, units, work) against those it was found with.
    size_t at = from;
    for (size_t i = 0; settled && i < runBefore_.size(); i += 3) {
        settled = at + 4 <= words.size() &&
                  std::equal(runBefore_.begin() + static_cast<std::ptrdiff_t>(i),
                             runBefore_.begin() + static_cast<std::ptrdiff_t>(i + 3),
                             words.begin() + static_cast<std::ptrdiff_t>(at));
        if (settled) {
            at += 4 + 3 * words[at + 3];
        }
    }
    settled = settled && at == words.size();
    if (!settled) {
        words.resize(from);
    }
    made->stateFrom = from;
    made->stateTo = words.size();
    made->settled = settled;
}

bool CQPTaskManager::RunStillHolds(const CQPTask* task, bool keep, const CQPSettledRuns::Run& run) {
    if (run.task != task || run.keep != keep || !run.settled || run.stale ||
        run.kind != task->GetKind()) {
        return false;
    }
    // Nothing posted in this pass so far: no change since it began, by a listener before this
    // one or by a recalculation before this one.
    IZRKernel<ql_ClassID>* kernel = GetKernel();
    const CZRKernelEventManager* events = kernel ? kernel->GetKernelEventManager() : nullptr;
    if (events == nullptr || events->HasNextPass()) {
        return false;
    }
    // A listener may have placed the assignments again without a word where nothing moved
    // beyond the tolerance: they must stand bit for bit as the run left them.
    const CQPAssignmentManager* listed = GetAssignmentManagerObject(GetObjectManager());
    if (listed == nullptr || listed != Assignments()) {
        return false;
    }
    const std::vector<uint64_t>& words = settled_.Words();
    size_t at = run.stateFrom;
    for (const CQPAssignment* assignment : listed->TaskAssignments(task)) {
        const CQPAssignmentProp* prop = assignment != nullptr ? assignment->State() : nullptr;
        if (prop == nullptr || at + 4 > run.stateTo ||
            words[at] != reinterpret_cast<uintptr_t>(assignment) ||
            words[at + 1] != std::bit_cast<uint64_t>(prop->units) ||
            words[at + 2] != std::bit_cast<uint64_t>(prop->work) ||
            words[at + 3] != prop->periods.size()) {
            return false;
        }
        const size_t count = prop->periods.size();
        at += 4;
        if (count != 0 &&
            (at + 3 * count > run.stateTo ||
             std::memcmp(&words[at], &*prop->periods.begin(),
                         count * sizeof(CQPAssignmentProp::PeriodMap::value_type)) != 0)) {
            return false;
        }
        at += 3 * count;
    }
    return at == run.stateTo;
}

bool CQPTaskManager::CopyAssignmentState(const CQPTask* task, std::vector<uint64_t>& words,
                                         bool periods) const {
    const CQPAssignmentManager* listed = runAssignments_;
    if (listed == nullptr) {
        return false;
    }
    using Period = CQPAssignmentProp::PeriodMap::value_type;
    static_assert(sizeof(Period) == 3 * sizeof(uint64_t));
    for (const CQPAssignment* assignment : listed->TaskAssignments(task)) {
        const CQPAssignmentProp* prop = assignment != nullptr ? assignment->State() : nullptr;
        if (prop == nullptr) {
            return false;
        }
        words.push_back(reinterpret_cast<uintptr_t>(assignment));
        words.push_back(std::bit_cast<uint64_t>(prop->units));
        words.push_back(std::bit_cast<uint64_t>(prop->work));
        if (!periods) {
            continue;
        }
        // The periods lie in one array: copied at once.
        const size_t count = prop->periods.size();
        words.push_back(count);
        const size_t at = words.size();
        words.resize(at + 3 * count);
        if (count != 0) {
            std::memcpy(&words[at], &*prop->periods.begin(), count * sizeof(Period));
        }
    }
    return true;
}

int32_t CQPTaskManager::OnEvent(const Event& event) {
    // Ids match exactly, as TakesEvent lists them.
    switch (static_cast<int32_t>(event.GetEventID())) {
        case CQPEventTaskAdd::kId:
            return Route<CQPEventTaskAdd>(event, &CQPTaskManager::OnTaskAddedOrDeleted);
        case CQPEventTaskDel::kId:
            return Route<CQPEventTaskDel>(event, &CQPTaskManager::OnTaskAddedOrDeleted);
        case CQPEventTreeItemChangeParent::kId:
            return Route<CQPEventTreeItemChangeParent>(event,
                                                       &CQPTaskManager::OnTreeItemParentChanged);
        case CQPEventTaskUpdateName::kId:
            return Route<CQPEventTaskUpdateName>(event, &CQPTaskManager::OnTaskNameUpdated);
        case CQPEventTaskUpdateStartDate::kId:
            return Route<CQPEventTaskUpdateStartDate>(event, &CQPTaskManager::OnTaskFieldUpdated);
        case CQPEventTaskUpdateFinishDate::kId:
            return Route<CQPEventTaskUpdateFinishDate>(event, &CQPTaskManager::OnTaskFieldUpdated);
        case CQPEventTaskUpdateDuration::kId:
            return Route<CQPEventTaskUpdateDuration>(event, &CQPTaskManager::OnTaskFieldUpdated);
        case CQPEventTaskUpdateDesignStartDate::kId:
            return Route<CQPEventTaskUpdateDesignStartDate>(event,
                                                            &CQPTaskManager::OnTaskFieldUpdated);
        case CQPEventTaskUpdateDesignFinishDate::kId:
            return Route<CQPEventTaskUpdateDesignFinishDate>(event,
                                                             &CQPTaskManager::OnTaskFieldUpdated);
        case CQPEventTaskUpdateDesignDuration::kId:
            return Route<CQPEventTaskUpdateDesignDuration>(event,
                                                           &CQPTaskManager::OnTaskFieldUpdated);
        case CQPEventTaskUpdateComplete::kId:
            return Route<CQPEventTaskUpdateComplete>(event, &CQPTaskManager::OnTaskFieldUpdated);
        case CQPEventTaskUpdateCost::kId:
            return Route<CQPEventTaskUpdateCost>(event, &CQPTaskManager::OnTaskFieldUpdated);
        case CQPEventTaskUpdateBaseCost::kId:
            return Route<CQPEventTaskUpdateBaseCost>(event, &CQPTaskManager::OnTaskFieldUpdated);
        case CQPEventAssignmentAdd::kId:
            return Route<CQPEventAssignmentAdd>(event, &CQPTaskManager::OnAssignmentAdded);
        case CQPEventAssignmentDel::kId:
            return Route<CQPEventAssignmentDel>(event, &CQPTaskManager::OnAssignmentDeleted);
        case CQPEventAssignmentUpdateTask::kId:
            return Route<CQPEventAssignmentUpdateTask>(event,
                                                       &CQPTaskManager::OnAssignmentTaskChanged);
        case CQPEventAssignmentUpdateResource::kId:
            return Route<CQPEventAssignmentUpdateResource>(event,
                                                           &CQPTaskManager::OnAssignmentUpdated);
        case CQPEventAssignmentUpdateUse::kId:
            return Route<CQPEventAssignmentUpdateUse>(event, &CQPTaskManager::OnAssignmentUpdated);
        case CQPEventAssignmentUpdateManHour::kId:
            return Route<CQPEventAssignmentUpdateManHour>(event,
                                                          &CQPTaskManager::OnAssignmentUpdated);
        case CQPEventAssignmentUpdateManHourPeriods::kId:
            return Route<CQPEventAssignmentUpdateManHourPeriods>(
                event, &CQPTaskManager::OnAssignmentUpdated);
        case CQPEventResourceUpdateStdCost::kId:
            return Route<CQPEventResourceUpdateStdCost>(event,
                                                        &CQPTaskManager::OnResourceCostUpdated);
        case CQPEventResourceUpdateCostAccrual::kId:
            return Route<CQPEventResourceUpdateCostAccrual>(event,
                                                            &CQPTaskManager::OnResourceCostUpdated);
        case CQPEventLinkAdd::kId:
            return Route<CQPEventLinkAdd>(event, &CQPTaskManager::OnLinkAdded);
        case CQPEventLinkDel::kId:
            return Route<CQPEventLinkDel>(event, &CQPTaskManager::OnLinkDeleted);
        case CQPEventLinkUpdateFrom::kId:
            return Route<CQPEventLinkUpdateFrom>(event, &CQPTaskManager::OnLinkChanged);
        case CQPEventLinkUpdateLag::kId:
            return Route<CQPEventLinkUpdateLag>(event, &CQPTaskManager::OnLinkChanged);
        case CQPEventLinkUpdateType::kId:
            return Route<CQPEventLinkUpdateType>(event, &CQPTaskManager::OnLinkChanged);
        case CQPEventLinkUpdateTo::kId:
            return Route<CQPEventLinkUpdateTo>(event, &CQPTaskManager::OnLinkTargetChanged);
        case CQPEventCalendarMSUpdate::kId:
            return Route<CQPEventCalendarMSUpdate>(event,
                                                   &CQPTaskManager::OnWorkingCalendarUpdated);
        case ZR_EVENT_UPDATE_KERNEL_PROP:
            return Route<CZREventUpdateKernelProp>(event, &CQPTaskManager::OnKernelPropertyUpdated);
        default:
            return -1;
    }
}

int32_t CQPTaskManager::OnFlushBegin() {
    recalculationNeeded_ = false;
    settled_.Clear();
    recordRuns_ = true;
    return 0;
}

int32_t CQPTaskManager::OnFlushEnd() {
    const bool needed = recalculationNeeded_ || recalculationDeferred_;
    recalculationNeeded_ = false;
    if (!needed || IsDeleted()) {
        return 0;
    }
    // Some checks deliver the queued events before the transaction ends (the link check does,
    // for each link); a whole-project pass on each of those would make a batch of edits
    // quadratic.
    const auto* kernel = dynamic_cast<const CZRKernel<ql_ClassID>*>(GetKernel());
    if (kernel != nullptr && kernel->GetTransactionDepth() > 0) {
        recalculationDeferred_ = true;
        return 0;
    }
    recalculationDeferred_ = false;
    RecalculateProject();
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Marks

void CQPTaskManager::InsertMark(CQPTask* task, bool keep) {
    if (task != nullptr) {
        marked_.Insert(task->GetObjectID(), task, keep);
    }
}

void CQPTaskManager::MarkTask(CQPTask* task, bool keep) {
    if (Alive(task)) {
        InsertMark(task, keep);
    }
}

void CQPTaskManager::ForgetMarkedSuccessors() {
    successorsMarked_.Clear();
    linkSuccessorsMarked_.Clear();
}

void CQPTaskManager::MarkSuccessors(CQPTask* task, bool linksOnly) {
    CQPDependencyManager* dependencies = GetDependencyManagerObject(GetObjectManager());
    if (dependencies == nullptr || task == nullptr) {
        return;
    }
    const CQPDependencyGraph& graph = dependencies->GetGraph();
    // Marking adds to the set and nothing in between takes from it, so a walk over the same
    // edges again marks nothing new. One along every edge also covers the link edges.
    if (graph.GetVersion() != successorsGraphVersion_) {
        ForgetMarkedSuccessors();
        successorsGraphVersion_ = graph.GetVersion();
    }
    const int32_t id = task->GetObjectID();
    const bool known =
        linksOnly ? successorsMarked_.Contains(id) || !linkSuccessorsMarked_.Insert(id, task, true)
                  : !successorsMarked_.Insert(id, task, false);
    if (known) {
        return;
    }
    // The successors lie all over the heap: their ids come with the edges, so only their
    // deleted flags are read from them.
    graph.ForEachEdgeFromWithTargetId(
        task, [this, linksOnly, id](const CQPGraphItem& edge, int32_t toId) {
            if ((!linksOnly || edge.link != nullptr) && Alive(edge.to)) {
                marked_.Insert(toId, edge.to, false);
                // The task changed after the runs before its own had read it.
                if (!settled_.IsEmpty()) {
                    settled_.NoteChangedBefore(id, toId);
                }
            }
        });
}

void CQPTaskManager::MarkTasksWithoutWorkAssignments() {
    if (!workingCalendarChanged_) {
        return;
    }
    IQPAssignmentManager* assignments = Assignments();
    // The model's own manager hands out a task's assignments without an iterator to build.
    const CQPAssignmentManager* listed = GetAssignmentManagerObject(GetObjectManager());
    const auto isWork = [](const IQPAssignment* assignment) {
        IQPResource* resource = assignment ? assignment->GetResource() : nullptr;
        return resource != nullptr && resource->GetType() == kQPResourceWork;
    };
    for (auto it = CreateConcreteTaskIterator(false); !it.IsDone(); it.Next()) {
        CQPTask* task = it.GetCurrent();
        if (!Alive(task)) {
            continue;
        }
        bool work = false;
        if (listed != nullptr && listed == assignments) {
            const std::span<CQPAssignment* const> own = listed->TaskAssignments(task);
            work = std::any_of(own.begin(), own.end(), isWork);
        } else if (assignments != nullptr) {
            for (auto a = assignments->CreateIteratorByTask(task); !a.IsDone() && !work; a.Next()) {
                work = isWork(a.GetCurrent());
            }
        }
        if (!work) {
            InsertMark(task, false);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Handlers

int32_t CQPTaskManager::OnTaskAddedOrDeleted(const CQPEventTask& /*event*/) {
    recalculationNeeded_ = true;
    return 0;
}

int32_t CQPTaskManager::OnTaskNameUpdated(const CQPEventTask& /*event*/) {
    return 0;
}

int32_t CQPTaskManager::OnTaskFieldUpdated(const CQPEventTask& event) {
    CQPTask* task = event.GetObject();
    recalculationNeeded_ = true;
    // Counted against what the last batch end's runs posted: an event about a task without a
    // run there is not one of theirs.
    if (!settled_.IsEmpty()) {
        CQPSettledRuns::Run* run = task != nullptr ? settled_.Find(task->GetObjectID()) : nullptr;
        if (run != nullptr && run->task == task) {
            ++run->seen;
        } else {
            settled_.Clear();
        }
    }
    // Only this handler walks a task's successors along every edge, after marking the task. The
    // handlers change nothing in the model, so within a batch the graph stays as it was and a
    // task's later field events (a setter posts several) would mark nothing new.
    if (task != nullptr && successorsMarked_.Contains(task->GetObjectID())) {
        return 0;
    }
    MarkTask(task, false);
    MarkSuccessors(task, false);
    return 0;
}

int32_t CQPTaskManager::OnTreeItemParentChanged(const CQPEventTreeItemChangeParent& event) {
    if (CQPTreeItem* old = event.GetOldParent()) {
        CQPTask* task = old->GetTaskRef();
        MarkTask(task, task != nullptr && !task->IsPhase());
    }
    if (CQPTreeItem* parent = event.GetNewParent()) {
        MarkTask(parent->GetTaskRef(), false);
    }
    CQPTreeItem* item = event.GetObject();
    if (item != nullptr && !item->IsDeleted()) {
        CQPTask* task = item->GetTaskRef();
        MarkTask(task, task != nullptr && !task->IsPhase());
    }
    recalculationNeeded_ = true;
    return 0;
}

int32_t CQPTaskManager::OnAssignmentAdded(const CQPEventAssignmentAdd& event) {
    if (CQPAssignment* assignment = event.GetObject()) {
        MarkTask(assignment->GetTaskObject(), true);
    }
    return 0;
}

int32_t CQPTaskManager::OnAssignmentDeleted(const CQPEventAssignmentDel& event) {
    MarkTask(event.GetTask(), false);
    return 0;
}

int32_t CQPTaskManager::OnAssignmentTaskChanged(const CQPEventAssignmentUpdateTask& event) {
    MarkTask(event.GetNewTask(), true);
    MarkTask(event.GetOldTask(), false);
    return 0;
}

int32_t CQPTaskManager::OnAssignmentUpdated(const CQPEventAssignment& event) {
    if (CQPAssignment* assignment = event.GetObject()) {
        MarkTask(assignment->GetTaskObject(), true);
    }
    return 0;
}

int32_t CQPTaskManager::OnResourceCostUpdated(const CQPEventResource& event) {
    IQPAssignmentManager* assignments = Assignments();
    auto* resource = dynamic_cast<IQPResource*>(event.GetObject());
    if (assignments == nullptr || resource == nullptr) {
        return 0;
    }
    const auto mark = [this](CQPTask* task) {
        if (Alive(task)) {
            InsertMark(task, true);
        }
    };
    // The model's own manager lists the resource's assignments without an iterator to build.
    if (const CQPAssignmentManager* listed = GetAssignmentManagerObject(GetObjectManager());
        listed != nullptr && listed == assignments) {
        for (const CQPAssignment* assignment : listed->GetResourceAssignments(event.GetObject())) {
            mark(assignment != nullptr ? assignment->GetTaskObject() : nullptr);
        }
        return 0;
    }
    for (auto it = assignments->CreateIteratorByResource(resource); !it.IsDone(); it.Next()) {
        mark(it.GetCurrent() ? AsTask(it.GetCurrent()->GetTask()) : nullptr);
    }
    return 0;
}

int32_t CQPTaskManager::OnLinkAdded(const CQPEventLinkAdd& event) {
    CQPLink* link = event.GetObject();
    if (link != nullptr) {
        CQPTask* to = AsTask(link->GetToTask());
        if (to != nullptr && !to->IsPhase()) {
            MarkTask(to, false);
        } else {
            MarkSuccessors(AsTask(link->GetFromTask()), true);
        }
    }
    recalculationNeeded_ = true;
    return 0;
}

int32_t CQPTaskManager::OnLinkDeleted(const CQPEventLinkDel& event) {
    CQPTask* to = event.GetTo();
    if (Alive(to)) {
        CQPTreeItem* item = to->GetTreeItem();
        CQPTreeItemManager* outline = item ? item->GetManager() : nullptr;
        if (to->IsPhase() && outline != nullptr) {
            for (auto it = outline->CreateItemIterator(item, false); !it.IsDone(); it.Next()) {
                CQPTask* below = it.GetCurrent() != item ? it.GetCurrent()->GetTaskRef() : nullptr;
                if (below != nullptr && !below->IsPhase()) {
                    MarkTask(below, false);
                }
            }
        }
        if (Alive(to)) {
            InsertMark(to, false);
        }
    }
    recalculationNeeded_ = true;
    return 0;
}

int32_t CQPTaskManager::OnLinkChanged(const CQPEventLink& event) {
    if (CQPLink* link = event.GetObject()) {
        MarkTask(AsTask(link->GetToTask()), false);
    }
    recalculationNeeded_ = true;
    return 0;
}

int32_t CQPTaskManager::OnLinkTargetChanged(const CQPEventLinkUpdateTo& event) {
    MarkTask(event.GetOldValue(), false);
    MarkTask(event.GetNewValue(), false);
    recalculationNeeded_ = true;
    return 0;
}

int32_t CQPTaskManager::OnWorkingCalendarUpdated(const CQPEventCalendarMS& event) {
    const CQPCalendarMS* calendar = event.GetObject();
    if (calendar != nullptr && calendar->GetClassID() == kQPClassWPCalendarMS) {
        workingCalendarChanged_ = true;
    }
    recalculationNeeded_ = true;
    return 0;
}

int32_t CQPTaskManager::OnKernelPropertyUpdated(const CZREventUpdateKernelProp& event) {
    const int32_t id = event.GetPropertyID();
    if (id != kQPPropHoursPerDay && id != kQPPropHoursPerWeek && id != kQPPropDaysPerMonth) {
        return 0;
    }
    for (auto it = CreateConcreteTaskIterator(false); !it.IsDone(); it.Next()) {
        if (Alive(it.GetCurrent())) {
            InsertMark(it.GetCurrent(), true);
        }
    }
    recalculationNeeded_ = true;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Project recalculation

double CQPTaskManager::SubtractWork(double finish, double work) const {
    double start = finish - work;
    if (IQPCalendarMS* calendar = DefaultCalendar()) {
        if (!calendar->SubtractWorkingTime(finish, work, start, nullptr)) {
            start = finish - work;
        }
    }
    return start;
}

double CQPTaskManager::SignedWorkBetween(double from, double to) const {
    double work = 0.0;
    if (from <= to) {
        WorkBetween(from, to, work);
        return work;
    }
    WorkBetween(to, from, work);
    return -work;
}

CQPProjectRecalcScratch& CQPTaskManager::Scratch() {
    if (scratch_ == nullptr) {
        scratch_ = std::make_unique<CQPProjectRecalcScratch>();
    }
    return *scratch_;
}

namespace {

// Starts move off the ends of working intervals, as the scheduled starts do. An early finish
// stays where a link puts it, as the scheduled finish does; a late finish moves back off the start
// of an interval. A span without working time (a milestone) stays where it lands.
void PlaceSpan(const IQPCalendarMS* calendar, double duration, double& start, double& finish,
               bool late) {
    if (calendar == nullptr || !(duration > 0.0)) {
        return;
    }
    const double movedStart = hmp::model::GetScheduledStartMoment(*calendar, start);
    if (movedStart <= finish) {
        start = movedStart;
    }
    if (late) {
        const double movedFinish = hmp::model::GetScheduledFinishMoment(*calendar, finish);
        if (movedFinish >= start) {
            finish = movedFinish;
        }
    }
}

}  // namespace

// Each task's early dates follow from those of its predecessors only, and its late dates from
// those of its successors only. Visiting the tasks once in a topological order of the graph (and
// once in the reverse order) gives every task the dates the propagation from the start and end
// tasks settles on, without recursion and without revisiting a task each time one of its
// predecessors improves.
void CQPTaskManager::RecalculateProject() {
    CQPDependencyManager* dependencies = GetDependencyManagerObject(GetObjectManager());
    // The record is only read: it is handed out for writing when the start or end tasks change,
    // so a run that changes neither leaves nothing for the commit to compare.
    const auto* prop = ReadStateAs<CQPTaskManagerProp>();
    if (dependencies == nullptr || prop == nullptr) {
        return;
    }
    const CQPDependencyGraph& graph = dependencies->GetGraph();
    Begin();
    pinnedCalendar_ = nullptr;
    pinnedCalendar_ = DefaultCalendar();
    {
        // No calendar changes before End(): its week is read once for the whole run.
        const hmp::model::WeekPin week(dynamic_cast<const IQPCalendarMSGetData*>(pinnedCalendar_));
        prop = ReadStateAs<CQPTaskManagerProp>();
        BuildRecalcGraph(graph, *prop);
        const double projectFinish = ForwardPass(ProjectStartDate());
        BackwardPass(projectFinish);
        WriteSlacksAndCriticalFlags();
    }
    pinnedCalendar_ = nullptr;
    End();
}

namespace {

// A link's type as the passes know it, and its lag: what GetType and GetLag give, read from
// the record without the two calls through the object's first line.
std::pair<int32_t, double> TypeAndLag(const CQPLink* link) {
    const CQPLinkProp* state = link->State();
    return {CQPProjectRecalcScratch::EdgeType(state ? state->type : -1), state ? state->lag : 0.0};
}

// The types and lags of the last build's links read again. The links are visited by address, so
// the reads run through memory in one direction, and only the edges of a changed link are
// written; the leaving copies are gathered from all over the entering ones only then.
void RefreshRecalcEdges(CQPProjectRecalcScratch& w) {
    std::vector<CQPProjectRecalcScratch::LinkCopy>& copies = w.linkCopies;
    bool changed = false;
    for (size_t i = 0; i < copies.size(); ++i) {
        if (i + 16 < copies.size()) {
            PrefetchUndoPart(copies[i + 16].link);
        }
        if (i + 8 < copies.size()) {
            if (const CQPLinkProp* state = copies[i + 8].link->State()) {
                __builtin_prefetch(&state->lag);
            }
        }
        CQPProjectRecalcScratch::LinkCopy& copy = copies[i];
        const auto [type, lag] = TypeAndLag(copy.link);
        // Bit for bit, as the copy would be.
        if (copy.type == type &&
            std::bit_cast<uint64_t>(copy.lag) == std::bit_cast<uint64_t>(lag)) {
            continue;
        }
        copy.type = type;
        copy.lag = lag;
        CQPProjectRecalcScratch::Edge& edge = w.edges[static_cast<size_t>(copy.edge)];
        edge.type = type;
        edge.lag = lag;
        changed = true;
    }
    if (!changed) {
        return;
    }
    for (size_t k = 0; k < w.outEdges.size(); ++k) {
        const CQPProjectRecalcScratch::Edge& edge = w.edges[static_cast<size_t>(w.outEdges[k])];
        w.outgoing[k].type = edge.type;
        w.outgoing[k].lag = edge.lag;
    }
}

// The listed tasks by address, for the walk over the graph's edges: open addressing over node
// numbers, each slot checked against the node's task, four bytes a slot.
class TaskIndex {
public:
    TaskIndex(size_t tasks, const std::vector<CQPTask*>& nodeTasks) : tasks_(nodeTasks) {
        size_t capacity = 16;
        int shift = 60;
        while (capacity < tasks * 2) {
            capacity *= 2;
            --shift;
        }
        shift_ = shift;
        slots_.assign(capacity, -1);
    }
    // The slot of the task: the one naming its node, or the free one where it would go.
    size_t SlotOf(const CQPTask* task) const {
        const size_t mask = slots_.size() - 1;
        size_t slot = static_cast<size_t>(
            ((reinterpret_cast<uintptr_t>(task) >> 4) * 0x9e3779b97f4a7c15ULL) >> shift_);
        while (slots_[slot] >= 0 && tasks_[static_cast<size_t>(slots_[slot])] != task) {
            slot = (slot + 1) & mask;
        }
        return slot;
    }
    bool Holds(size_t slot) const { return slots_[slot] >= 0; }
    void Put(size_t slot, int32_t node) { slots_[slot] = node; }
    // The node of a listed task, or -1.
    int32_t NodeOf(const CQPTask* task) const {
        return task != nullptr ? slots_[SlotOf(task)] : -1;
    }

private:
    const std::vector<CQPTask*>& tasks_;
    std::vector<int32_t> slots_;
    int shift_ = 60;
};

// The nodes, edges, start and end tasks and topological order of the listed tasks, which depend
// only on the graph and the task list. The tasks are numbered in list order first; the order
// (Kahn's, depth first) then numbers them anew, and only the arrays the passes keep
// are written in that numbering. The build's own arrays are small and freed when it ends.
void BuildRecalcTopology(CQPProjectRecalcScratch& w, const CQPDependencyGraph& graph) {
    using Edge = CQPProjectRecalcScratch::Edge;
    const std::vector<CQPTask*>& listed = w.listed;
    std::vector<CQPTask*> tasks;  // by list number
    tasks.reserve(listed.size());
    std::vector<double> durations;
    durations.reserve(listed.size());
    // Per list number: whether the task is a phase, and whether an edge enters or leaves it (to
    // or from any task, listed or not).
    enum : char { kPhase = 1, kHasIn = 2, kHasOut = 4 };
    std::vector<char> flags;
    flags.reserve(listed.size());
    TaskIndex index(listed.size(), tasks);
    for (size_t i = 0; i < listed.size(); ++i) {
        PrefetchTasks(listed, i, [](CQPTask* task) { return task; });
        CQPTask* task = listed[i];
        const size_t slot = index.SlotOf(task);
        if (index.Holds(slot)) {
            continue;
        }
        index.Put(slot, static_cast<int32_t>(tasks.size()));
        tasks.push_back(task);
        durations.push_back(task->GetDesignDuration());
        flags.push_back(HasChildren(task) ? kPhase : 0);
    }
    const auto n = static_cast<int32_t>(tasks.size());
    const auto count = static_cast<size_t>(n);

    // The ends of each of the graph's edges (in its order, which is creation order) by list
    // number; -1 for an edge with an end that is not listed.
    const CQPDependencyGraph::EdgeView graphEdges = graph.GetEdges();
    std::vector<std::pair<int32_t, int32_t>> ends;
    ends.reserve(graphEdges.size());
    std::vector<int32_t> pending(count, 0);       // edges entering, not yet visited
    std::vector<int32_t> outFirst(count + 1, 0);  // the edges leaving, grouped by list number
    size_t kept = 0;
    for (const auto& [id, item] : graphEdges) {
        const int32_t from = index.NodeOf(item.from);
        const int32_t to = index.NodeOf(item.to);
        if (from >= 0) {
            flags[static_cast<size_t>(from)] |= kHasOut;
        }
        if (to >= 0) {
            flags[static_cast<size_t>(to)] |= kHasIn;
        }
        if (from < 0 || to < 0) {
            ends.emplace_back(-1, -1);
            continue;
        }
        ends.emplace_back(from, to);
        ++pending[static_cast<size_t>(to)];
        ++outFirst[static_cast<size_t>(from) + 1];
        ++kept;
    }
    for (size_t i = 0; i < count; ++i) {
        outFirst[i + 1] += outFirst[i];
    }
    // The edges leaving a task in the order of the task they enter; at most one edge joins two
    // tasks, so that order is strict.
    std::vector<int32_t> outList(kept);  // graph edge positions
    {
        std::vector<int32_t> fill(outFirst.begin(), outFirst.end() - 1);
        for (size_t e = 0; e < ends.size(); ++e) {
            if (ends[e].first >= 0) {
                outList[static_cast<size_t>(fill[static_cast<size_t>(ends[e].first)]++)] =
                    static_cast<int32_t>(e);
            }
        }
    }
    for (size_t i = 0; i < count; ++i) {
        const auto first = outList.begin() + outFirst[i];
        const auto last = outList.begin() + outFirst[i + 1];
        if (last - first > 1) {
            std::sort(first, last, [&ends](int32_t a, int32_t b) {
                return ends[static_cast<size_t>(a)].second < ends[static_cast<size_t>(b)].second;
            });
        }
    }

    auto& starts = w.starts;
    starts.clear();
    auto& endTasks = w.ends;
    endTasks.clear();
    for (size_t i = 0; i < count; ++i) {
        CQPTask* task = tasks[i];
        if ((flags[i] & kHasIn) == 0) {
            starts.emplace_back(task->GetObjectID(), task);
        }
        if ((flags[i] & kHasOut) == 0) {
            endTasks.emplace_back(task->GetObjectID(), task);
        }
    }
    // Sorted by id first (the list mostly is), so the sets are filled at their end.
    for (auto* list : {&starts, &endTasks}) {
        if (!std::is_sorted(list->begin(), list->end())) {
            std::sort(list->begin(), list->end());
        }
    }

    // Topological order (Kahn's, depth first): the task an edge makes ready is taken next, so a
    // chain's tasks and the phase over them get numbers side by side, and the passes find the
    // nodes an edge names near the ones just read. Of the tasks ready together, the first listed
    // is taken first. Any topological order gives the passes the same dates. A task on a cycle,
    // which the link check never admits, is visited after the others, in list order, with what
    // its visited neighbours give.
    std::vector<int32_t> order;
    order.reserve(count);
    std::vector<int32_t> ready;
    for (size_t i = count; i-- > 0;) {
        if (pending[i] == 0) {
            ready.push_back(static_cast<int32_t>(i));
        }
    }
    while (!ready.empty()) {
        const auto u = static_cast<size_t>(ready.back());
        ready.pop_back();
        order.push_back(static_cast<int32_t>(u));
        for (auto k = outFirst[u + 1]; k-- > outFirst[u];) {
            const int32_t to = ends[static_cast<size_t>(outList[static_cast<size_t>(k)])].second;
            if (--pending[static_cast<size_t>(to)] == 0) {
                ready.push_back(to);
            }
        }
    }
    if (order.size() < count) {
        for (size_t i = 0; i < count; ++i) {
            if (pending[i] > 0) {
                order.push_back(static_cast<int32_t>(i));
            }
        }
    }
    std::vector<int32_t>& rank = pending;  // list number -> topological number, from here on
    for (size_t pos = 0; pos < count; ++pos) {
        rank[static_cast<size_t>(order[pos])] = static_cast<int32_t>(pos);
    }

    // The arrays the passes read, in topological numbering.
    w.durations.resize(count);
    w.marks.resize(count);
    w.early.assign(count, CQPProjectRecalcScratch::Span());
    w.late.assign(count, CQPProjectRecalcScratch::Span());
    for (size_t pos = 0; pos < count; ++pos) {
        const auto i = static_cast<size_t>(order[pos]);
        w.durations[pos] = durations[i];
        w.marks[pos] = (flags[i] & kPhase) != 0 ? CQPProjectRecalcScratch::kPhase : 0;
    }
    // Entering edges grouped by node, each node's in creation order; the links are read in the
    // graph's order, their records asked for a few edges ahead.
    std::vector<int32_t>& inBegin = w.inBegin;
    inBegin.assign(count + 1, 0);
    for (const auto& [from, to] : ends) {
        if (from >= 0) {
            ++inBegin[static_cast<size_t>(rank[static_cast<size_t>(to)]) + 1];
        }
    }
    for (size_t i = 0; i < count; ++i) {
        inBegin[i + 1] += inBegin[i];
    }
    w.edges.resize(kept);
    std::vector<CQPProjectRecalcScratch::LinkCopy>& copies = w.linkCopies;
    copies.clear();
    std::vector<int32_t> placed(ends.size(), -1);  // graph edge position -> its place in edges
    {
        std::vector<int32_t> fill(inBegin.begin(), inBegin.end() - 1);
        auto ahead = graphEdges.begin();
        for (int32_t k = 0; k < 8 && ahead != graphEdges.end(); ++k) {
            ++ahead;
        }
        size_t e = 0;
        for (const auto& [id, item] : graphEdges) {
            if (ahead != graphEdges.end()) {
                if (const CQPLink* link = (*ahead).second.link) {
                    if (const CQPLinkProp* state = link->State()) {
                        __builtin_prefetch(&state->lag);
                    }
                }
                ++ahead;
            }
            const auto [from, to] = ends[e];
            if (from >= 0) {
                const auto at =
                    static_cast<size_t>(fill[static_cast<size_t>(rank[static_cast<size_t>(to)])]++);
                Edge& edge = w.edges[at];
                edge = Edge();
                edge.node = rank[static_cast<size_t>(from)];
                if (item.link != nullptr) {
                    std::tie(edge.type, edge.lag) = TypeAndLag(item.link);
                }
                if (item.link != nullptr) {
                    copies.push_back({item.link, static_cast<int32_t>(at), edge.type, edge.lag});
                }
                placed[e] = static_cast<int32_t>(at);
            }
            ++e;
        }
    }
    // Links made one after another mostly lie in the order of their edges already.
    const auto byAddress = [](const auto& a, const auto& b) {
        return std::less<const CQPLink*>()(a.link, b.link) || (a.link == b.link && a.edge < b.edge);
    };
    if (!std::is_sorted(copies.begin(), copies.end(), byAddress)) {
        std::sort(copies.begin(), copies.end(), byAddress);
    }
    // Leaving edges, each node's in the order of the node they enter by list number.
    std::vector<int32_t>& outBegin = w.outBegin;
    outBegin.assign(count + 1, 0);
    for (size_t pos = 0; pos < count; ++pos) {
        const auto u = static_cast<size_t>(order[pos]);
        outBegin[pos + 1] = outBegin[pos] + (outFirst[u + 1] - outFirst[u]);
    }
    w.outEdges.resize(kept);
    w.outgoing.resize(kept);
    size_t k = 0;
    for (size_t pos = 0; pos < count; ++pos) {
        const auto u = static_cast<size_t>(order[pos]);
        for (auto j = outFirst[u]; j < outFirst[u + 1]; ++j, ++k) {
            const auto e = static_cast<size_t>(outList[static_cast<size_t>(j)]);
            const int32_t at = placed[e];
            w.outEdges[k] = at;
            Edge& edge = w.outgoing[k];
            edge = w.edges[static_cast<size_t>(at)];
            edge.node = rank[static_cast<size_t>(ends[e].second)];
        }
    }
    // Each entry of the list by its node; a task listed again has none there.
    w.byList.assign(listed.size(), -1);
    size_t next = 0;
    for (size_t i = 0; i < listed.size() && next < count; ++i) {
        if (listed[i] == tasks[next]) {
            w.byList[i] = rank[next++];
        }
    }
}

}  // namespace

void CQPTaskManager::BuildRecalcGraph(const CQPDependencyGraph& graph,
                                      const CQPTaskManagerProp& prop) {
    CQPProjectRecalcScratch& w = Scratch();

    // The listed tasks, each once, in list order (a task listed twice keeps its first place).
    // While the graph is the one of the last build, the list is held against that build's as it
    // is walked, and the same sweep reads each task's duration and kind into its node. The list
    // of this run is only written out from the first entry that differs: while the list stays
    // the same, it is the build's.
    std::vector<CQPTask*>& listing = w.listing;
    listing.clear();
    const auto& all = prop.tasks;
    bool same = w.graphVersion != 0 && w.graphVersion == graph.GetVersion();
    size_t k = 0;
    const auto differs = [&] {
        same = false;
        listing.assign(w.listed.begin(), w.listed.begin() + static_cast<std::ptrdiff_t>(k));
    };
    for (size_t i = 0; i < all.size(); ++i) {
        PrefetchListed(all, i);
        CQPTask* task = all[i].Get();
        if (!Alive(task)) {
            continue;
        }
        if (same) {
            if (k < w.listed.size() && w.listed[k] == task) {
                if (k + 16 < w.byList.size() && w.byList[k + 16] >= 0) {
                    __builtin_prefetch(&w.durations[static_cast<size_t>(w.byList[k + 16])]);
                }
                if (const int32_t node = w.byList[k++]; node >= 0) {
                    const auto at = static_cast<size_t>(node);
                    w.marks[at] = HasChildren(task) ? CQPProjectRecalcScratch::kPhase : 0;
                    w.durations[at] = task->GetDesignDuration();
                }
                continue;
            }
            differs();
        }
        listing.push_back(task);
    }
    if (same && k < w.listed.size()) {
        differs();  // the list ended early
    }
    if (same) {
        RefreshRecalcEdges(w);
    } else {
        w.listed.swap(listing);
        w.graphVersion = 0;
        BuildRecalcTopology(w, graph);
        w.graphVersion = graph.GetVersion();
    }
    // Sets that hold these tasks already are kept: filling them anew frees and allocates a node
    // per task on every run.
    using Listed = std::vector<std::pair<int32_t, CQPTask*>>;
    const auto holds = [](const CQPTaskIdSet& set, const Listed& tasks) {
        return set.size() == tasks.size() &&
               std::equal(set.begin(), set.end(), tasks.begin(),
                          [](const CQPTask* task, const std::pair<int32_t, CQPTask*>& entry) {
                              return task == entry.second;
                          });
    };
    const bool startsHeld = holds(prop.startTasks, w.starts);
    const bool endsHeld = holds(prop.endTasks, w.ends);
    if (startsHeld && endsHeld) {
        return;
    }
    CQPTaskManagerProp* record = GetCurrentStateAs<CQPTaskManagerProp>();
    if (record == nullptr) {
        return;
    }
    const auto fill = [](CQPTaskIdSet& set, const Listed& tasks) {
        set.clear();
        for (const auto& entry : tasks) {
            set.insert(set.end(), entry.second);
        }
    };
    if (!startsHeld) {
        fill(record->startTasks, w.starts);
    }
    if (!endsHeld) {
        fill(record->endTasks, w.ends);
    }
}

double CQPTaskManager::ProjectStartDate() const {
    double projectStart = 0.0;
    bool anyProject = false;
    if (IQPProjectManager* projects = GetProjectManager(GetObjectManager())) {
        for (auto it = projects->CreateIterator(); !it.IsDone(); it.Next()) {
            IQPTask* root = it.GetCurrent() ? it.GetCurrent()->GetRootTask() : nullptr;
            if (root == nullptr) {
                continue;
            }
            const double start = root->GetDesignStartDate();
            projectStart = anyProject ? std::min(projectStart, start) : start;
            anyProject = true;
        }
    }
    return projectStart;
}

double CQPTaskManager::ForwardPass(double projectStart) {
    CQPProjectRecalcScratch& w = Scratch();
    using Edge = CQPProjectRecalcScratch::Edge;
    using Span = CQPProjectRecalcScratch::Span;
    constexpr uint8_t kDone = CQPProjectRecalcScratch::kEarlyDone;
    double projectFinish = 0.0;
    const auto n = static_cast<int32_t>(w.NodeCount());
    for (int32_t i = 0; i < n; ++i) {
        if (i + 4 < n) {
            PrefetchSpans(w.early, w.Entering(i + 4));
        }
        const auto at = static_cast<size_t>(i);
        const double duration = w.durations[at];
        uint8_t& mark = w.marks[at];
        Span& s = w.early[at];
        s = Span();
        const auto enteringEdges = w.Entering(i);
        if (enteringEdges.empty()) {
            s.start = projectStart;
            s.finish = AddWork(projectStart, duration);
            PlaceSpan(pinnedCalendar_, duration, s.start, s.finish, false);
            mark |= kDone;
        }
        for (const Edge& edge : enteringEdges) {
            const auto from = static_cast<size_t>(edge.node);
            if ((w.marks[from] & kDone) == 0) {
                continue;
            }
            const Span& t = w.early[from];
            if (edge.type == CQPProjectRecalcScratch::kOutline) {
                if ((mark & kDone) == 0) {
                    s.start = t.start;
                    s.finish = t.finish;
                    mark |= kDone;
                } else {
                    s.start = std::min(s.start, t.start);
                    s.finish = std::max(s.finish, t.finish);
                }
                continue;
            }
            double es = 0.0;
            double ef = 0.0;
            switch (edge.type) {
                case 0:
                    es = AddWork(t.start, edge.lag);
                    ef = AddWork(es, duration);
                    break;
                case 1:
                    ef = AddWork(t.start, edge.lag);
                    es = SubtractWork(ef, duration);
                    break;
                case 2:
                    es = AddWork(t.finish, edge.lag);
                    ef = AddWork(es, duration);
                    break;
                case 3:
                    ef = AddWork(t.finish, edge.lag);
                    es = SubtractWork(ef, duration);
                    break;
                default:
                    continue;
            }
            PlaceSpan(pinnedCalendar_, duration, es, ef, false);
            const bool byStart = edge.type == 0 || edge.type == 2;
            if ((mark & kDone) != 0 && !((byStart ? s.start : s.finish) < (byStart ? es : ef))) {
                continue;
            }
            s.start = es;
            s.finish = ef;
            mark |= kDone;
        }
        if (w.Leaving(i).empty() && (mark & kDone) != 0) {
            projectFinish = std::max(projectFinish, s.finish);
        }
    }
    return projectFinish;
}

void CQPTaskManager::BackwardPass(double projectFinish) {
    CQPProjectRecalcScratch& w = Scratch();
    using Edge = CQPProjectRecalcScratch::Edge;
    using Span = CQPProjectRecalcScratch::Span;
    constexpr uint8_t kDone = CQPProjectRecalcScratch::kLateDone;
    // The work a predecessor spans in the backward pass: a phase its early span, kept in place
    // of its duration.
    const auto lateWork = [this, &w](size_t at) {
        uint8_t& mark = w.marks[at];
        if ((mark & CQPProjectRecalcScratch::kPhase) != 0 &&
            (mark & CQPProjectRecalcScratch::kLateWorkDone) == 0) {
            w.durations[at] = SignedWorkBetween(w.early[at].start, w.early[at].finish);
            mark |= CQPProjectRecalcScratch::kLateWorkDone;
        }
        return w.durations[at];
    };

    const auto n = static_cast<int32_t>(w.NodeCount());
    for (int32_t i = n - 1; i >= 0; --i) {
        if (i >= 4) {
            PrefetchSpans(w.late, w.LeavingEdges(i - 4));
        }
        const auto at = static_cast<size_t>(i);
        uint8_t& mark = w.marks[at];
        Span& p = w.late[at];
        p = Span();
        const auto leavingEdges = w.LeavingEdges(i);
        if (leavingEdges.empty()) {
            p.finish = projectFinish;
            p.start = SubtractWork(p.finish, lateWork(at));
            PlaceSpan(pinnedCalendar_, lateWork(at), p.start, p.finish, true);
            mark |= kDone;
        }
        for (const Edge& edge : leavingEdges) {
            const auto to = static_cast<size_t>(edge.node);
            if ((w.marks[to] & kDone) == 0) {
                continue;
            }
            const Span& t = w.late[to];
            if (edge.type == CQPProjectRecalcScratch::kOutline) {
                if ((mark & kDone) != 0 && !(p.finish > t.finish)) {
                    continue;
                }
                p.finish = t.finish;
                p.start = SubtractWork(p.finish, lateWork(at));
                PlaceSpan(pinnedCalendar_, lateWork(at), p.start, p.finish, true);
                mark |= kDone;
                continue;
            }
            double ls = 0.0;
            double lf = 0.0;
            switch (edge.type) {
                case 0:
                    ls = SubtractWork(t.start, edge.lag);
                    lf = AddWork(ls, lateWork(at));
                    break;
                case 1:
                    ls = SubtractWork(t.finish, edge.lag);
                    lf = AddWork(ls, lateWork(at));
                    break;
                case 2:
                    lf = SubtractWork(t.start, edge.lag);
                    ls = SubtractWork(lf, lateWork(at));
                    break;
                case 3:
                    lf = SubtractWork(t.finish, edge.lag);
                    ls = SubtractWork(lf, lateWork(at));
                    break;
                default:
                    continue;
            }
            PlaceSpan(pinnedCalendar_, lateWork(at), ls, lf, true);
            const bool byStart = edge.type == 0 || edge.type == 1;
            if ((mark & kDone) != 0 && !((byStart ? p.start : p.finish) > (byStart ? ls : lf))) {
                continue;
            }
            p.finish = lf;
            p.start = ls;
            mark |= kDone;
        }
    }

    // A phase spans what lies below it: its late start is the earliest and its late finish the
    // latest of its children's, whose own late dates already answer to the phase's links. The
    // topological order puts every child, a sub-phase included, before its phase.
    for (int32_t i = 0; i < n; ++i) {
        if (i + 8 < n && (w.marks[static_cast<size_t>(i) + 8] & CQPProjectRecalcScratch::kPhase)) {
            PrefetchSpans(w.late, w.Entering(i + 8));
        }
        const auto at = static_cast<size_t>(i);
        if ((w.marks[at] & CQPProjectRecalcScratch::kPhase) == 0) {
            continue;
        }
        bool any = false;
        double lateStart = 0.0;
        double lateFinish = 0.0;
        for (const Edge& edge : w.Entering(i)) {
            const auto from = static_cast<size_t>(edge.node);
            if (edge.type != CQPProjectRecalcScratch::kOutline || (w.marks[from] & kDone) == 0) {
                continue;
            }
            const Span& child = w.late[from];
            lateStart = any ? std::min(lateStart, child.start) : child.start;
            lateFinish = any ? std::max(lateFinish, child.finish) : child.finish;
            any = true;
        }
        if (any) {
            w.late[at] = Span{lateStart, lateFinish};
            w.marks[at] |= kDone;
        }
    }
}

void CQPTaskManager::WriteSlacksAndCriticalFlags() {
    // In list order, as the tasks post their events.
    const CQPProjectRecalcScratch& w = Scratch();
    CQPEventManager* const events = Events();
    // The task of entry k is listed[k] itself: read in order, not through the node numbering.
    const std::vector<int32_t>& byList = w.byList;
    const std::vector<CQPTask*>& listed = w.listed;
    for (size_t k = 0; k < byList.size(); ++k) {
        if (k + 16 < byList.size() && byList[k + 16] >= 0) {
            const auto ahead = static_cast<size_t>(byList[k + 16]);
            __builtin_prefetch(&w.early[ahead]);
            __builtin_prefetch(&w.late[ahead]);
            PrefetchUndoPart(listed[k + 16]);
        }
        if (k + 8 < byList.size() && byList[k + 8] >= 0) {
            PrefetchScheduleFields(listed[k + 8]);
        }
        if (byList[k] < 0) {
            continue;
        }
        const auto at = static_cast<size_t>(byList[k]);
        const uint8_t mark = w.marks[at];
        const CQPProjectRecalcScratch::Span& early = w.early[at];
        const CQPProjectRecalcScratch::Span& late = w.late[at];
        CQPTask* task = listed[k];
        // A setter is called only for a value that differs; it decides whether it changed.
        const CQPTaskProp* state = task->State();
        if ((mark & CQPProjectRecalcScratch::kEarlyDone) != 0) {
            if (state->earlyStart != early.start) {
                SetTaskDesignEarlyStart(task, early.start);
            }
            if (state->earlyFinish != early.finish) {
                SetTaskDesignEarlyFinish(task, early.finish);
            }
        }
        if ((mark & CQPProjectRecalcScratch::kLateDone) != 0) {
            if (state->lateStart != late.start) {
                SetTaskDesignLateStart(task, late.start);
            }
            if (state->lateFinish != late.finish) {
                SetTaskDesignLateFinish(task, late.finish);
            }
        }
        state = task->State();
        const double startSlack = SignedWorkBetween(state->earlyStart, state->lateStart);
        const double finishSlack = SignedWorkBetween(state->earlyFinish, state->lateFinish);
        if (state->esefSlack != startSlack) {
            SetTaskDesignESEFSlack(task, startSlack);
        }
        if (state->lslfSlack != finishSlack) {
            SetTaskDesignLSLFSlack(task, finishSlack);
        }
        SetTaskCriticalPath(
            task, hmp::framework::NearlyZero(startSlack) || hmp::framework::NearlyZero(finishSlack),
            events);
    }
}
