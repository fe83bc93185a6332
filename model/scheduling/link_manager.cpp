/*
 * Keeps the model's list of task links, admits or refuses changes to them, and answers which links
 * and date limits apply to a task. A new link or a changed end must pass ValidateLink; the record
 * is then written inside a transaction and an event is posted for listeners. Beside the undoable
 * list record stands an index by task and by task pair; a stamp on the record tells whether the
 * two still match. After undo or redo the index is patched from the touched objects or marked for
 * rebuilding. Task and outline events arrive in batches and lead to deletion of links that the
 * change has made untenable.
 */
#include "model/scheduling/link_manager.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <type_traits>
#include <typeinfo>

#include "framework/kernel/cached_cast.h"
#include "framework/kernel/kernel_event_manager.h"
#include "framework/persistence/arch.h"
#include "model/kept_manager.h"
#include "model/manager_list.h"
#include "model/outline/event_manager.h"
#include "model/outline/project.h"
#include "model/outline/tree_item_manager.h"
#include "model/scheduling/calendar_manager_ms_interface.h"
#include "model/scheduling/dependency_manager.h"
#include "model/scheduling/link_alg_full.h"
#include "model/tasks/task.h"

namespace {

// Whether the link's successor is the task, as the link reads it now.
bool GoesInto(const CQPLink* link, const CQPTask* task) {
    // A link without a state record goes into no task. The record is read at call time, whereas
    // ends_ holds the tasks the link was last filed under.
    const CQPLinkProp* p = link->State();
    return p != nullptr && p->toTask.Get() == task;
}

}  // namespace

CQPLinkManager::CQPLinkManager(CZRContextT<ql_ClassID>* context)
    : CZRKernelManager<ql_ClassID>(context) {}

CZRObjectT<ql_ClassID>* CQPLinkManager::Create(CZRContextT<ql_ClassID>* context) {
    return new CQPLinkManager(context);
}

void CQPLinkManager::Serialize(CZRArch& archive) {
    SerializeManagerRecord(archive, GetObjectManager(), GetCurrentStateAs<CQPLinkManagerProp>());
}

void CQPLinkManager::GetClassCreators(CreatorMap& creators) {
    // Both classes are made here through CreateObject: links in AddLink, the checker in
    // OnRegistered.
    creators[kQPClassLink] = &CQPLink::Create;
    creators[kQPClassLinkCycleCheckerEx] = &CQPLinkCycleCheckerEx::Create;
}

void CQPLinkManager::OnRegistered() {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    if (objects == nullptr) {
        return;
    }
    // Made first, then single-instance: a load hands its record to this one.
    CZRObjectT<ql_ClassID>* object = objects->CreateObject(kQPClassLinkCycleCheckerEx);
    objects->AddSingleInstanceClass(kQPClassLinkCycleCheckerEx);
    if (object == nullptr) {
        object = objects->CreateObject(kQPClassLinkCycleCheckerEx);
    }
    // A cross-cast: the checker has IQPLinkCycleChecker and the kernel object as separate bases,
    // so a static_cast would not do. If both creations failed the result is null, and the users of
    // checker_ then go on without its checks.
    checker_ = dynamic_cast<IQPLinkCycleChecker*>(object);
}

void CQPLinkManager::OnCreated() {
    if (IZRKernel<ql_ClassID>* kernel = GetKernel()) {
        kernel->GetKernelEventManager()->AddListener(this);
    }
}

void CQPLinkManager::OnObjectsLoaded(std::vector<int32_t> object_ids,
                                     std::map<int32_t, int32_t> /*parameters*/) {
    // The loaded links' tasks are bound only now.
    indexStamp_ = -1;
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    CQPEventManager* events = GetEventManager(objects);
    if (objects == nullptr || events == nullptr) {
        return;
    }
    // Loaded links are announced with the same add event that AddLink posts. Ids of other classes,
    // and ids that find no object, are passed over.
    for (int32_t id : object_ids) {
        CZRObjectT<ql_ClassID>* object = objects->FindObjectById(id, true);
        if (object != nullptr && object->IsKindOfClass(kQPClassLink)) {
            events->PostEventLinkAdd(static_cast<CQPLink*>(object));
        }
    }
}

// Opens the transaction that a change of links runs in. It must be paired with End on each path
// out, including the failing one in AddLink.
void CQPLinkManager::Begin() {
    if (IZRKernel<ql_ClassID>* kernel = GetKernel()) {
        kernel->BeginTransaction();
    }
}

void CQPLinkManager::End() {
    if (IZRKernel<ql_ClassID>* kernel = GetKernel()) {
        kernel->EndTransaction();
    }
}

int32_t CQPLinkManager::GetLinkCount() const {
    const CQPLinkManagerProp* prop = State();
    return prop ? static_cast<int32_t>(prop->links.size()) : 0;
}

CQPLink* CQPLinkManager::GetLinkAt(int32_t index) const {
    const CQPLinkManagerProp* prop = State();
    // An index outside 0 to count - 1 gives null rather than an error. The reference itself may
    // also bind to no link, so callers have to allow for null inside the range too.
    if (prop == nullptr || index < 0 || index >= static_cast<int32_t>(prop->links.size())) {
        return nullptr;
    }
    return prop->links[static_cast<size_t>(index)].Get();
}

// Enters a link in the list; an id already listed is ignored, so a second call changes nothing.
// While AddLink creates its link, fileLater_ is set: the link gets its list entry and order number
// here, but filing it under tasks waits until AddLink has written them.
void CQPLinkManager::AddToList(CQPLink* link) {
    auto* prop = GetCurrentStateAs<CQPLinkManagerProp>();
    if (prop == nullptr || link == nullptr) {
        return;
    }
    EnsureIndex();
    if (!listed_.insert(link->GetObjectID()).second) {
        return;
    }
    prop->links.emplace_back(link);
    order_.Append(link);
    if (fileLater_) {
        unfiled_ = link;
    } else {
        Index(link);
    }
    // EnsureIndex ran above and the index took the same change as the list, so the index stamp may
    // move along with the record's.
    Restamp(prop, true);
}

// Builds the lookup tables from empty, walking the list in order so that order numbers follow list
// position. Ids of references that bind to no link still go into listed_, because PatchIndex
// compares its size with the list's.
void CQPLinkManager::BuildIndex(const CQPLinkManagerProp& list) const {
    const CQPLinkManagerProp* prop = &list;
    order_.Clear();
    byTasks_.Clear();
    byTask_.Clear();
    listed_.clear();
    ends_.clear();
    indexOpen_ = false;
    for (const auto& ref : prop->links) {
        listed_.insert(ref.GetObjectID());
        if (CQPLink* link = ref.Get()) {
            order_.Append(link);
            // Filing touches the lookup tables and not the list record, which is why a const
            // method may cast here.
            const_cast<CQPLinkManager*>(this)->Index(link);
        }
    }
    indexStamp_ = prop->stamp;
}

// Files the link under its ordered pair of tasks and under each end. ends_ remembers those tasks,
// because undo can switch the link's own record before the index hears of it, and the link must
// then be taken out from under the old ones.
void CQPLinkManager::Index(CQPLink* link) {
    CQPTask* from = link->GetFrom();
    CQPTask* to = link->GetTo();
    ends_[link] = {from, to};
    const uint64_t number = order_.Of(link);
    byTasks_.Add({from, to}, link, number, order_);
    byTask_.Add(from, link, number, order_);
    // A link with the same task at both ends would otherwise be filed twice under that task.
    if (to != from) {
        byTask_.Add(to, link, number, order_);
    }
}

// The caller passes the tasks the link was filed under, since its record may already hold others.
// The order number is left in place: PatchIndex relies on it to put a restored link back where it
// stood.
void CQPLinkManager::Unindex(CQPLink* link, const CQPTask* from, const CQPTask* to) {
    ends_.erase(link);
    byTasks_.Remove({from, to}, link);
    byTask_.Remove(from, link);
    byTask_.Remove(to, link);
}

// Completes for AddLink the filing that AddToList put off. If the index does not match the list it
// is left alone, and the fresh stamp keeps the two apart, so a later rebuild picks the link up.
void CQPLinkManager::File(CQPLink* link) {
    auto* prop = GetCurrentStateAs<CQPLinkManagerProp>();
    if (prop == nullptr) {
        return;
    }
    const bool current = prop->stamp == indexStamp_;
    if (current) {
        Index(link);
    }
    Restamp(prop, current);
}

// Moves a link to its new tasks after its record was written. oldFrom and oldTo must be the tasks
// it was filed under, or an entry stays behind under a task the link has left.
void CQPLinkManager::Reindex(CQPLink* link, const CQPTask* oldFrom, const CQPTask* oldTo) {
    auto* prop = GetCurrentStateAs<CQPLinkManagerProp>();
    if (prop == nullptr) {
        return;
    }
    // Compared before Restamp, which changes the record's stamp and would make the answer
    // meaningless.
    const bool current = prop->stamp == indexStamp_;
    if (current) {
        Unindex(link, oldFrom, oldTo);
        Index(link);
    }
    Restamp(prop, current);
}

// Returns a copy, so the caller may change links while going through it; the span from byTask_
// would not survive changes to the index.
std::vector<CQPLink*> CQPLinkManager::GetTaskLinks(const CQPTask* task) const {
    EnsureIndex();
    const std::span<CQPLink* const> links = byTask_.Find(task);
    return {links.begin(), links.end()};
}

std::vector<CQPLink*> CQPLinkManager::GetLinksInto(const std::vector<CQPTask*>& successors) const {
    std::pmr::vector<CQPLink*> links;
    GetLinksInto(successors, links);
    return {links.begin(), links.end()};
}

bool CQPLinkManager::HasLinkInto(const CQPTask* task) const {
    EnsureIndex();
    const std::span<CQPLink* const> links = byTask_.Find(task);
    // byTask_ holds a task's incoming and outgoing links together, so the outgoing ones are
    // filtered out here.
    return std::any_of(links.begin(), links.end(),
                       [task](const CQPLink* link) { return GoesInto(link, task); });
}

// Fills links with the links whose successor is one of the given tasks, in list order and without
// repeats. Whatever the buffer held before is dropped; its capacity can be reused.
void CQPLinkManager::GetLinksInto(std::span<CQPTask* const> successors,
                                  std::pmr::vector<CQPLink*>& links) const {
    EnsureIndex();
    links.clear();
    for (const CQPTask* successor : successors) {
        for (CQPLink* link : byTask_.Find(successor)) {
            if (GoesInto(link, successor)) {
                links.push_back(link);
            }
        }
    }
    // One task's links are filed in list order, each once.
    if (successors.size() == 1) {
        return;
    }
    // Links were gathered successor by successor, so list order has to be restored. With A->C
    // listed first and A->B second, successors {B, C} gather A->B, A->C, and the sort turns them
    // round. It also brings repeats together, which a task named twice among the successors causes
    // and which unique can drop only when adjacent.
    std::sort(links.begin(), links.end(),
              [this](const CQPLink* a, const CQPLink* b) { return order_.Of(a) < order_.Of(b); });
    links.erase(std::unique(links.begin(), links.end()), links.end());
}

// Gives the list record a new stamp after a change. lastStamp_ just counts up, so a record that
// undo brings back carries its earlier stamp and is seen to differ from the index. The index takes
// the new stamp only if it matched before and received the same change; otherwise it stays out of
// date.
void CQPLinkManager::Restamp(CQPLinkManagerProp* prop, bool indexWasCurrent) {
    prop->stamp = ++lastStamp_;
    if (indexWasCurrent) {
        indexStamp_ = prop->stamp;
        indexOpen_ = true;
    }
}

// Brings the index along after an undo or redo step without a full rebuild where possible. Nothing
// is done when the stamps agree or no index exists. While indexOpen_ is set, the index holds
// changes of a transaction that has not yet ended, so the list of touched objects is not applied
// to it; the differing stamp remains.
void CQPLinkManager::FollowUndoRedo(const CZRStateUndoManager::TouchedList* touched) {
    const CQPLinkManagerProp* prop = State();
    if (prop == nullptr || prop->stamp == indexStamp_ || indexStamp_ < 0 || touched == nullptr ||
        indexOpen_) {
        return;
    }
    if (PatchIndex(*touched, *prop)) {
        indexStamp_ = prop->stamp;
    } else {
        indexStamp_ = -1;  // built again when next read
    }
}

// The index was that of the list before the step when the step switched the list's record away
// from the index's stamp; only the links the step switched moved in or out or changed tasks.
bool CQPLinkManager::PatchIndex(const CZRStateUndoManager::TouchedList& touched,
                                const CQPLinkManagerProp& list) {
    // The conversion to the undo base yields the same pointer type as the touched entries, so the
    // comparison below can recognise the manager itself. On any false return the tables may be
    // half patched; FollowUndoRedo then gives the index up.
    const auto* self = static_cast<const CZRStateUndoObject*>(this);
    bool switched = false;
    std::vector<CQPLink*> links;
    for (const auto& [code, object] : touched) {
        if (object == nullptr) {
            return false;  // destroyed since: what it was is not known
        }
        if (object == self) {
            switched = true;
        } else if (auto* link = dynamic_cast<CQPLink*>(object)) {
            links.push_back(link);
        }
    }
    // The list record was not among the switched objects, so the touched links do not explain why
    // its stamp differs from the index's.
    if (!switched) {
        return false;
    }
    for (CQPLink* link : links) {
        const int32_t id = link->GetObjectID();
        // First take the link out as it was filed, then file it as it reads now. This one path
        // covers a link that left the list, one that came back and one that changed tasks. The old
        // ends come from ends_, since the link's record has already been switched.
        if (listed_.erase(id) != 0) {
            const auto filed = ends_.find(link);
            if (filed == ends_.end()) {
                return false;
            }
            const TaskPair was = filed->second;
            Unindex(link, was.first, was.second);
        }
        if (!link->IsDeleted()) {
            // Numbered when it joined the list, unless the index was built since without it.
            if (order_.Of(link) == std::numeric_limits<uint64_t>::max()) {
                return false;
            }
            listed_.insert(id);
            Index(link);
        }
    }
    // A last check on the patch: the number of ids must equal the list's length. If a list of 2
    // becomes 3 and one touched link is filed again, 3 equals 3 and the patch stands; had that
    // link not been touched, 2 against 3 forces a rebuild.
    return listed_.size() == list.links.size();
}

void CQPLinkManager::OnEndLoad() {
    // -1 marks the index as unusable, so FollowUndoRedo does not try to patch tables that predate
    // the load.
    indexStamp_ = -1;
}

// Looks a link up by its ordered pair of tasks, so A->B and B->A are different questions. The type
// plays no part: the link returned may have another type than the one asked for. Null when either
// task is null or no link is filed under the pair.
IQPLink* CQPLinkManager::FindLink(IQPTask* from, IQPTask* to, int32_t /*type*/) const {
    auto* predecessor = hmp::framework::CachedCast<CQPTask>(from);
    auto* successor = hmp::framework::CachedCast<CQPTask>(to);
    if (predecessor == nullptr || successor == nullptr) {
        return nullptr;
    }
    EnsureIndex();
    const std::span<CQPLink* const> found = byTasks_.Find({predecessor, successor});
    return found.empty() ? nullptr : found.front();
}

// The admission test shared by creation and by changes of ends or type; it changes no link itself.
// The cheap lookups come first and the cycle check last. For a link being changed, pass that link;
// for a new one, pass null, so any link between the pair counts as a duplicate.
int32_t CQPLinkManager::ValidateLink(CQPTask* from, CQPTask* to, int32_t type, CQPLink* link) {
    if (from == nullptr || to == nullptr) {
        return kQPLinkMissingTask;
    }
    // Another link between the same two tasks, whatever its type; the link itself does not
    // count, so changing a link's type is not refused as its own duplicate.
    EnsureIndex();
    for (CQPLink* listed : byTasks_.Find({from, to})) {
        if (listed != link) {
            return kQPLinkDuplicate;
        }
    }
    // A task can have items in several projects, linked to one another. If from sits in projects A
    // and B and to only in B, the test on A fails and the linked item in B makes shared true. A
    // from without an outline item shares no project.
    bool shared = false;
    if (CQPTreeItem* own = from->GetTreeItem()) {
        shared = to->GetTreeItemInProject(own->GetProject()) != nullptr;
        for (int32_t i = 0; !shared && i < own->GetLinkedItemCount(); ++i) {
            CQPTreeItem* linked = own->GetLinkedTreeItem(i);
            shared = linked != nullptr && to->GetTreeItemInProject(linked->GetProject()) != nullptr;
        }
    }
    if (!shared) {
        return kQPLinkNoSharedProject;
    }
    // Without a checker the link is admitted on the tests above alone.
    return checker_ ? checker_->CheckLinkCycle(from, to, type, link) : kQPLinkDone;
}

// Creates a link once ValidateLink admits it; a refusal returns its code before any transaction is
// opened. lag is taken as days unless lagInUnit is set, in which case it is a value in lagUnit.
int32_t CQPLinkManager::AddLink(IQPTask* from_task, IQPTask* to_task, int32_t type, double lag,
                                int32_t lagUnit, bool lagInUnit) {
    auto* from = hmp::framework::CachedCast<CQPTask>(from_task);
    auto* to = hmp::framework::CachedCast<CQPTask>(to_task);
    if (from == nullptr || to == nullptr) {
        return kQPLinkMissingTask;
    }
    const int32_t code = ValidateLink(from, to, type, nullptr);
    if (code != kQPLinkDone) {
        return code;
    }
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    Begin();
    unfiled_ = nullptr;
    // Holds back the filing in AddToList during creation, because the tasks are written only
    // afterwards. Filing at once would put the link under null tasks and then have to move it.
    fileLater_ = true;
    auto* link = hmp::framework::CachedCast<CQPLink>(objects->CreateObject(kQPClassLink));
    fileLater_ = false;
    CQPLinkProp* prop = link ? link->GetCurrentState() : nullptr;
    if (prop == nullptr) {
        End();
        return kQPLinkMissingTask;
    }
    // Read before the overwrite: if the link already had tasks, or did not come through the
    // delayed path, Reindex needs them to remove its old entries.
    const CQPTask* oldFrom = prop->fromTask.Get();
    const CQPTask* oldTo = prop->toTask.Get();
    prop->fromTask = from;
    prop->toTask = to;
    prop->type = type;
    if (unfiled_ == link && oldFrom == nullptr && oldTo == nullptr) {
        // Filed for the first time: nothing to take out from under the tasks it had.
        File(link);
    } else {
        Reindex(link, oldFrom, oldTo);
    }
    unfiled_ = nullptr;
    if (lagInUnit) {
        // With no calendar manager the number is stored as given, without conversion. The display
        // unit is kept either way.
        if (IQPCalendarManagerMS* calendars = GetCalendarManager(objects)) {
            lag = calendars->ConvertToDays(lag, lagUnit);
        }
    }
    prop->lag = lag;
    prop->lagUnit = lagUnit;
    // Posted once tasks, type and lag are in place, and still inside the transaction.
    if (CQPEventManager* events = GetEventManager(objects)) {
        events->PostEventLinkAdd(link);
    }
    End();
    return kQPLinkDone;
}

// Removes the link with exactly this pair and type. A pair linked by another type, a null task or
// a link missing from the list record leaves everything unchanged and opens no transaction.
void CQPLinkManager::DeleteLink(IQPTask* from, IQPTask* to, int32_t type) {
    if (from == nullptr || to == nullptr) {
        return;
    }
    EnsureIndex();
    CQPLink* link = nullptr;
    for (CQPLink* listed : byTasks_.Find({hmp::framework::CachedCast<CQPTask>(from),
                                          hmp::framework::CachedCast<CQPTask>(to)})) {
        if (listed->GetType() == type) {
            link = listed;
            break;
        }
    }
    const CQPLinkManagerProp* list = State();
    const int32_t index =
        link != nullptr && list != nullptr ? IndexOfObject(list->links, link) : -1;
    if (index < 0) {
        return;
    }
    // Both ends are taken before the link is marked deleted: the index removal and the delete
    // event need them.
    CQPTask* predecessor = link->GetFrom();
    CQPTask* successor = link->GetTo();
    Begin();
    auto* prop = GetCurrentStateAs<CQPLinkManagerProp>();
    // Whether the index may be edited along with the list must be settled before Restamp. When it
    // is out of date it is left untouched, since a rebuild from the shortened list omits the link
    // anyway.
    const bool current = prop->stamp == indexStamp_;
    prop->links.erase(prop->links.begin() + index);
    if (current) {
        listed_.erase(link->GetObjectID());
        Unindex(link, predecessor, successor);
    }
    Restamp(prop, current);
    link->MarkDeleted();
    if (CQPEventManager* events = GetEventManager(GetObjectManager())) {
        events->PostEventLinkDel(link, predecessor, successor);
    }
    End();
}

// Moves the link's predecessor end. The current task again is accepted without a transaction or an
// event. The link passes itself to ValidateLink so that it is not taken for its own duplicate, and
// a link without a successor is refused as missing a task.
int32_t CQPLinkManager::SetLinkFromTask(CQPLink* link, CQPTask* task) {
    CQPLinkProp* prop = link ? link->GetCurrentState() : nullptr;
    if (prop == nullptr || task == nullptr) {
        return kQPLinkMissingTask;
    }
    CQPTask* old = prop->fromTask.Get();
    if (old == task) {
        return kQPLinkDone;
    }
    const int32_t code = ValidateLink(task, prop->toTask.Get(), prop->type, link);
    if (code != kQPLinkDone) {
        return code;
    }
    Begin();
    if (CQPEventManager* events = GetEventManager(GetObjectManager())) {
        events->PostEventLinkUpdateFrom(link, old, task);
    }
    link->GetCurrentState()->fromTask = task;
    // The record now holds the new predecessor, so the old one is handed over separately; the
    // successor is unchanged and can be read from the link.
    Reindex(link, old, link->GetTo());
    End();
    return kQPLinkDone;
}

// Mirrors SetLinkFromTask for the successor end: validation runs on the future pair before
// anything is written, so a refused change leaves record and index as they were.
int32_t CQPLinkManager::SetLinkToTask(CQPLink* link, CQPTask* task) {
    CQPLinkProp* prop = link ? link->GetCurrentState() : nullptr;
    if (prop == nullptr || task == nullptr) {
        return kQPLinkMissingTask;
    }
    CQPTask* old = prop->toTask.Get();
    if (old == task) {
        return kQPLinkDone;
    }
    const int32_t code = ValidateLink(prop->fromTask.Get(), task, prop->type, link);
    if (code != kQPLinkDone) {
        return code;
    }
    Begin();
    if (CQPEventManager* events = GetEventManager(GetObjectManager())) {
        events->PostEventLinkUpdateTo(link, old, task);
    }
    link->GetCurrentState()->toTask = task;
    Reindex(link, link->GetFrom(), old);
    End();
    return kQPLinkDone;
}

// Changes the type and returns the admission code. kQPLinkDuplicate can come back although the
// change was made, so a caller must not read every nonzero code as a refusal.
int32_t CQPLinkManager::SetLinkType(CQPLink* link, int32_t type) {
    CQPLinkProp* prop = link ? link->GetCurrentState() : nullptr;
    if (prop == nullptr) {
        return kQPLinkMissingTask;
    }
    const int32_t old = prop->type;
    if (old == type) {
        return kQPLinkDone;
    }
    // A duplicate (another link between the same tasks) does not stop the change; it is
    // reported.
    const int32_t code = ValidateLink(prop->fromTask.Get(), prop->toTask.Get(), type, link);
    if (code != kQPLinkDone && code != kQPLinkDuplicate) {
        return code;
    }
    Begin();
    if (CQPEventManager* events = GetEventManager(GetObjectManager())) {
        events->PostEventLinkUpdateType(link, old, type);
    }
    // No Reindex is needed, because the index is keyed by tasks and not by type.
    link->GetCurrentState()->type = type;
    End();
    return code;
}

// Stores a lag in days with its display unit. A change of unit alone still counts as a change and
// posts the lag event, with equal old and new values.
void CQPLinkManager::SetLinkLag(CQPLink* link, double lag, int32_t unit) {
    CQPLinkProp* prop = link ? link->GetCurrentState() : nullptr;
    if (prop == nullptr || (prop->lag == lag && prop->lagUnit == unit)) {
        return;
    }
    const double old = prop->lag;
    Begin();
    if (CQPEventManager* events = GetEventManager(GetObjectManager())) {
        events->PostEventLinkUpdateLag(link, old, lag);
    }
    // Fetched again inside the transaction, so that the write does not go through the pointer
    // obtained before Begin.
    prop = link->GetCurrentState();
    prop->lag = lag;
    prop->lagUnit = unit;
    End();
}

void CQPLinkManager::SetLinkLagInUnit(CQPLink* link, double value, int32_t unit) {
    IQPCalendarManagerMS* calendars = GetCalendarManager(GetObjectManager());
    // Without a calendar manager the value is taken as days unchanged.
    SetLinkLag(link, calendars ? calendars->ConvertToDays(value, unit) : value, unit);
}

// The entry for a single link: it tests the arguments before looking up the default calendar, and
// leaves limit and boundsFinish untouched when it returns false.
bool CQPLinkManager::GetLinkDateLimit(CQPTask* predecessor, int32_t type, double lag, double& limit,
                                      bool& boundsFinish) {
    if (predecessor == nullptr || type < kQPLinkStartToStart || type > kQPLinkFinishToFinish) {
        return false;
    }
    return LinkDateLimit(predecessor, type, lag, DefaultCalendar(), limit, boundsFinish);
}

IQPCalendarMS* CQPLinkManager::DefaultCalendar() const {
    IQPCalendarManagerMS* calendars = GetCalendarManager(GetObjectManager());
    return calendars ? calendars->GetDefaultCalendar() : nullptr;
}

// Computes the date one link imposes on its successor. The type picks the predecessor's date to
// start from and, separately, which successor date is bound. Finish-to-start (2) with lag 2 takes
// the predecessor's finish, moves it by 2 of working time and leaves boundsFinish false;
// start-to-finish (1) starts from the predecessor's start and sets it true.
bool CQPLinkManager::LinkDateLimit(CQPTask* predecessor, int32_t type, double lag,
                                   IQPCalendarMS* calendar, double& limit, bool& boundsFinish) {
    if (predecessor == nullptr || type < kQPLinkStartToStart || type > kQPLinkFinishToFinish) {
        return false;
    }
    const bool fromStart = type == kQPLinkStartToStart || type == kQPLinkStartToFinish;
    const double reference =
        fromStart ? predecessor->GetDesignStartDate() : predecessor->GetDesignFinishDate();
    boundsFinish = type == kQPLinkStartToFinish || type == kQPLinkFinishToFinish;
    // Set before the calendar is asked, so without a calendar the result is the plain reference
    // date and the lag has no effect.
    limit = reference;
    if (calendar != nullptr) {
        // A calendar without working time leaves the reference date.
        calendar->AddWorkingTime(reference, lag, limit, nullptr);
    }
    return true;
}

// Combines the limits of the links that bear on a task into one earliest start and one earliest
// finish. Returns whether at least one was found; the matching flag in limits must be checked
// before a date is used, as the two are independent.
bool CQPLinkManager::GetLinkDateLimits(CQPTask* task, hmp::model::LinkDateLimits& limits) {
    limits = hmp::model::LinkDateLimits{};
    // Without a link no task has a limit: the walk over the task's enclosing phases is spared.
    if (task == nullptr || GetLinkCount() == 0) {
        return false;
    }
    auto* dependencies = GetDependencyManagerObject(GetObjectManager());
    if (dependencies == nullptr) {
        return false;
    }
    // The kept buffer, taken for the call so that a nested call would start from an empty one.
    std::pmr::vector<CQPLink*> links(std::move(limitLinks_));
    dependencies->CollectTaskLinks(task, links);
    // Looked up once, at the first link that needs it: no link changes the calendars.
    IQPCalendarMS* calendar = nullptr;
    bool calendarRead = false;
    for (CQPLink* link : links) {
        const CQPLinkProp* p = link->State();
        CQPTask* from = p ? p->fromTask.Get() : nullptr;
        const int32_t type = p ? p->type : -1;
        // Links without a predecessor or with a type outside 0 to 3 are skipped, not treated as an
        // error.
        if (from == nullptr || type < kQPLinkStartToStart || type > kQPLinkFinishToFinish) {
            continue;
        }
        if (!calendarRead) {
            calendar = DefaultCalendar();
            calendarRead = true;
        }
        double limit = 0.0;
        bool boundsFinish = false;
        LinkDateLimit(from, type, p->lag, calendar, limit, boundsFinish);
        double& kept = boundsFinish ? limits.earliestFinish : limits.earliestStart;
        bool& has = boundsFinish ? limits.hasEarliestFinish : limits.hasEarliestStart;
        // The strictest, meaning latest, limit wins for each date. Two finish-to-start links
        // giving 10 and 12 leave an earliest start of 12, while a finish-to-finish link giving 15
        // sets the earliest finish alone. The flag lets the first limit in whatever its value.
        if (!has || limit > kept) {
            kept = limit;
            has = true;
        }
    }
    // Emptied but handed back with its storage, so the next call need not allocate. The early
    // returns above come before the buffer is taken, so they cannot lose it.
    links.clear();
    limitLinks_ = std::move(links);
    return limits.hasEarliestStart || limits.hasEarliestFinish;
}

// Tests the task's own item and then its linked items, each against the item of other in the same
// project; one hit is enough. A task without an outline item, or a null other, gives false.
bool CQPLinkManager::IsInSubtree(CQPTask* task, CQPTask* other) {
    CQPTreeItem* own = task ? task->GetTreeItem() : nullptr;
    if (own == nullptr || other == nullptr) {
        return false;
    }
    // HasAncestor(null) holds: no item of other in that project counts as above.
    const auto below = [other](CQPTreeItem* item) {
        return item->HasAncestor(other->GetTreeItemInProject(item->GetProject()));
    };
    if (below(own)) {
        return true;
    }
    for (int32_t i = 0; i < own->GetLinkedItemCount(); ++i) {
        CQPTreeItem* linked = own->GetLinkedTreeItem(i);
        if (linked != nullptr && below(linked)) {
            return true;
        }
    }
    return false;
}

int32_t CQPLinkManager::CheckTaskPlacement(IQPTreeItem* target, IQPTask* task, int32_t position) {
    // With no checker a placement is accepted.
    return checker_ ? checker_->CheckOutlinePlacement(target, task, position) : kQPLinkDone;
}

IteratorT<CQPLink*> CQPLinkManager::CreateLinkIterator() {
    return IteratorT<CQPLink*>(std::make_unique<CLinkAlgFull>(this, 1));
}

IteratorT<CQPLink*> CQPLinkManager::CreateTaskLinkIterator(CQPTask* task) {
    return IteratorT<CQPLink*>(std::make_unique<CLinkAlgByMasterSlaveTask>(this, 1, task, 2));
}

namespace {
// Direction 1 walks the links forwards and -1 in reverse.
IteratorT<IQPLink*> Walk(CQPLinkManager* manager, int32_t direction) {
    return IteratorT<IQPLink*>(std::make_unique<CLinkAlgFull>(manager, direction));
}
// Mode 0 selects by master, 1 by slave and 2 by either end; direction is as in Walk.
IteratorT<IQPLink*> WalkTask(CQPLinkManager* manager, int32_t direction, IQPTask* task,
                             int32_t mode) {
    return IteratorT<IQPLink*>(std::make_unique<CLinkAlgByMasterSlaveTask>(
        manager, direction, hmp::framework::CachedCast<CQPTask>(task), mode));
}
}  // namespace

IteratorT<IQPLink*> CQPLinkManager::CreateIterator() {
    return Walk(this, 1);
}
IteratorT<IQPLink*> CQPLinkManager::CreateReverseIterator() {
    return Walk(this, -1);
}
IteratorT<IQPLink*> CQPLinkManager::CreateIteratorByMaster(IQPTask* task) {
    return WalkTask(this, 1, task, 0);
}
IteratorT<IQPLink*> CQPLinkManager::CreateReverseIteratorByMaster(IQPTask* task) {
    return WalkTask(this, -1, task, 0);
}
IteratorT<IQPLink*> CQPLinkManager::CreateIteratorBySlave(IQPTask* task) {
    return WalkTask(this, 1, task, 1);
}
IteratorT<IQPLink*> CQPLinkManager::CreateReverseIteratorBySlave(IQPTask* task) {
    return WalkTask(this, -1, task, 1);
}
IteratorT<IQPLink*> CQPLinkManager::CreateIteratorByTask(IQPTask* task) {
    return WalkTask(this, 1, task, 2);
}
IteratorT<IQPLink*> CQPLinkManager::CreateReverseIteratorByTask(IQPTask* task) {
    return WalkTask(this, -1, task, 2);
}

// --- Reactions to task and outline changes --------------------------------------------------

int32_t CQPLinkManager::OnBatchBegin(const Batch& batch) {
    indexOpen_ = false;  // the transaction ended: its changes stay
    // State left from the batch before must not leak in: a stale moved item could make an
    // unrelated link look crossing.
    shifted_.clear();
    belowShifted_.clear();
    reparented_.clear();
    belowReparented_.clear();
    pendingShifted_.clear();
    pendingReparented_.clear();
    addedInBatch_.clear();
    addsHandled_ = 0;
    // The ids kept beside the events: the others are never read.
    for (size_t i = 0; i < batch.size(); ++i) {
        // Notes each link to be added with its place among the add events, to be compared later
        // with addsHandled_. The place counts add events only, so it advances in step with
        // OnLinkAdded.
        if (batch.IdAt(i) == CQPEventLinkAdd::kId) {
            if (const auto* added =
                    hmp::framework::CachedCast<const CQPEventLinkAdd>(batch[i].get())) {
                addedInBatch_.emplace_back(added->GetObject(),
                                           static_cast<uint32_t>(addedInBatch_.size()));
            }
        }
    }
    // Sorted by link for the binary search in IsAddedAhead, and by place within a link so that the
    // search meets its first add event. std::less is used because plain < does not guarantee an
    // order between unrelated pointers.
    std::sort(addedInBatch_.begin(), addedInBatch_.end(), [](const auto& a, const auto& b) {
        return std::less<const CQPLink*>()(a.first, b.first) ||
               (a.first == b.first && a.second < b.second);
    });
    return 0;
}

// Whether the link's add event in this batch is still to be handled. With adds of A, B and C at
// places 0, 1 and 2 and two of them handled, C is ahead (2 >= 2) and B is not (1 < 2). A link
// without an add event in the batch is not ahead.
bool CQPLinkManager::IsAddedAhead(const CQPLink* link) const {
    const auto first = std::lower_bound(addedInBatch_.begin(), addedInBatch_.end(), link,
                                        [](const auto& entry, const CQPLink* key) {
                                            return std::less<const CQPLink*>()(entry.first, key);
                                        });
    return first != addedInBatch_.end() && first->first == link && first->second >= addsHandled_;
}

// Keep these ids the same as the cases in OnEvent: an id accepted here but not handled there would
// end in its -1.
bool CQPLinkManager::TakesEvent(CZREventEnum id) const {
    // On the value: the model's ids are no enumerators of the type.
    switch (static_cast<int32_t>(id)) {
        case CQPEventTaskDel::kId:
        case CQPEventTreeItemDel::kId:
        case CQPEventTreeItemShiftLeft::kId:
        case CQPEventTreeItemShiftRight::kId:
        case CQPEventTreeItemChangeParent::kId:
        case CQPEventLinkAdd::kId:
            return true;
        default:
            return false;
    }
}

namespace {

// The handler given the event as its class (Exact, or another class under the id that is a
// Specific), or -1.
template <class Exact, class Specific>
int32_t Route(CQPLinkManager& manager, const CZREventT<CZREventEnum>& event,
              int32_t (CQPLinkManager::*handler)(const Specific&)) {
    // The handler may take a base of the event's class, as OnShifted does for both shift events.
    // The assertion guarantees that an Exact event can be passed as that base.
    static_assert(std::is_base_of_v<Specific, Exact>);
    // Nearly every event is of its id's own class: the type test settles it without the cast.
    if (typeid(event) == typeid(Exact)) {
        return (manager.*handler)(static_cast<const Exact&>(event));
    }
    const auto* specific = hmp::framework::CachedCast<const Specific>(&event);
    return specific ? (manager.*handler)(*specific) : -1;
}

}  // namespace

int32_t CQPLinkManager::OnEvent(const Event& event) {
    // Ids match exactly, as TakesEvent lists them.
    switch (static_cast<int32_t>(event.GetEventID())) {
        case CQPEventTaskDel::kId:
            return Route<CQPEventTaskDel>(*this, event, &CQPLinkManager::OnTaskDeleted);
        case CQPEventTreeItemDel::kId:
            return Route<CQPEventTreeItemDel>(*this, event, &CQPLinkManager::OnTreeItemDeleted);
        case CQPEventTreeItemShiftLeft::kId:
            return Route<CQPEventTreeItemShiftLeft>(*this, event, &CQPLinkManager::OnShifted);
        case CQPEventTreeItemShiftRight::kId:
            return Route<CQPEventTreeItemShiftRight>(*this, event, &CQPLinkManager::OnShifted);
        case CQPEventTreeItemChangeParent::kId:
            return Route<CQPEventTreeItemChangeParent>(*this, event,
                                                       &CQPLinkManager::OnParentChanged);
        case CQPEventLinkAdd::kId:
            return Route<CQPEventLinkAdd>(*this, event, &CQPLinkManager::OnLinkAdded);
        default:
            return -1;
    }
}

int32_t CQPLinkManager::OnTaskDeleted(const CQPEventTaskDel& event) {
    CQPTask* task = event.GetObject();
    // One link at a time: each deletion changes the list.
    for (auto it = CreateTaskLinkIterator(task); !it.IsDone(); it = CreateTaskLinkIterator(task)) {
        CQPLink* link = it.GetCurrent();
        DeleteLink(link->GetFrom(), link->GetTo(), link->GetType());
    }
    return 0;
}

// When one of a task's outline items goes, its links remain only if the two tasks still share a
// project somewhere. Does nothing without a checker, as there is then no way to tell.
int32_t CQPLinkManager::OnTreeItemDeleted(const CQPEventTreeItemDel& event) {
    CQPTask* task = event.GetTask();
    if (task == nullptr || checker_ == nullptr) {
        return 0;
    }
    std::set<CQPLink*> kept;
    // A deletion changes the list being walked, so the walk breaks off and starts again. kept
    // holds the links already found good, which spares asking about them on each restart. Every
    // restart follows a deletion, and a pass without one ends the loop.
    for (bool again = true; again;) {
        again = false;
        for (auto it = CreateTaskLinkIterator(task); !it.IsDone(); it.Next()) {
            CQPLink* link = it.GetCurrent();
            if (kept.count(link) != 0) {
                continue;
            }
            if (checker_->CheckLinkProjects(link) != nullptr) {
                kept.insert(link);
                continue;
            }
            DeleteLink(link->GetFrom(), link->GetTo(), link->GetType());
            again = true;
            break;
        }
    }
    return 0;
}

// Adds the item's task to moved and the tasks beneath it to below, keeping the two sets apart: a
// task that moved itself does not count as merely carried along. If phase P with children A and B
// moves and A moves too, the result is moved {P, A} and below {B}, whichever of the two is
// collected first.
void CQPLinkManager::Collect(CQPTreeItem* item, std::set<CQPTask*>& moved,
                             std::set<CQPTask*>& below) {
    CQPTask* task = item ? item->GetTaskRef() : nullptr;
    if (task == nullptr) {
        return;
    }
    moved.insert(task);
    below.erase(task);
    CQPTreeItemManager* outline = item->GetManager();
    if (outline == nullptr) {
        return;
    }
    for (auto it = outline->CreateItemIterator(item, true); !it.IsDone(); it.Next()) {
        CQPTask* under = it.GetCurrent()->GetTaskRef();
        if (under != nullptr && moved.count(under) == 0) {
            below.insert(under);
        }
    }
}

int32_t CQPLinkManager::OnShifted(const CQPEventTreeItem& event) {
    // Only queued here; the outline beneath the item is walked when DeleteCrossingLinks runs, so a
    // batch of moves without links may skip that walk altogether.
    pendingShifted_.push_back(event.GetObject());
    return 0;
}

int32_t CQPLinkManager::OnParentChanged(const CQPEventTreeItemChangeParent& event) {
    CQPTreeItem* item = event.GetObject();
    // Items already deleted are left out, as they have no place in the outline to compare.
    if (item != nullptr && !item->IsDeleted()) {
        pendingReparented_.push_back(item);
    }
    return 0;
}

// Moves queued before this event are settled first, while the link still counts as ahead, so they
// cannot delete it. Raising the count afterwards exposes it to moves that come later in the batch.
// Swapping the two steps would judge a new link by moves made before it.
int32_t CQPLinkManager::OnLinkAdded(const CQPEventLinkAdd& /*event*/) {
    DeleteCrossingLinks();
    ++addsHandled_;
    return 0;
}

int32_t CQPLinkManager::OnBatchEnd(const Batch& /*batch*/) {
    // Settles the moves that followed the last add event, or the whole batch when it had none.
    DeleteCrossingLinks();
    // A large batch's lists are not kept for the small ones after it.
    std::vector<std::pair<const CQPLink*, uint32_t>>().swap(addedInBatch_);
    addsHandled_ = 0;
    return 0;
}

// Deletes links that a move has split: those with exactly one end in a group of moved tasks or of
// tasks carried along. Called before each added link is counted and at the end of the batch, it
// consumes the moves queued so far.
void CQPLinkManager::DeleteCrossingLinks() {
    if (pendingShifted_.empty() && pendingReparented_.empty()) {
        return;
    }
    // Only a listed link whose add event was handled can cross. Where there are at least as many
    // moves to collect as links, looking at every link first costs no more than collecting: a
    // batch that builds an outline and then links it has none to look at.
    EnsureIndex();
    const CQPLinkManagerProp* prop = State();
    // With 40 moves queued and 30 links that are all still ahead, 30 lookups replace 40 outline
    // walks and the moves are dropped. An empty list passes this test as well.
    if (prop != nullptr &&
        prop->links.size() <= pendingShifted_.size() + pendingReparented_.size() &&
        std::all_of(prop->links.begin(), prop->links.end(), [this](const auto& ref) {
            const CQPLink* link = ref.Get();
            return link == nullptr || IsAddedAhead(link);
        })) {
        std::vector<CQPTreeItem*>().swap(pendingShifted_);
        std::vector<CQPTreeItem*>().swap(pendingReparented_);
        return;
    }
    for (CQPTreeItem* item : pendingShifted_) {
        Collect(item, shifted_, belowShifted_);
    }
    for (CQPTreeItem* item : pendingReparented_) {
        Collect(item, reparented_, belowReparented_);
    }
    std::vector<CQPTreeItem*>().swap(pendingShifted_);
    std::vector<CQPTreeItem*>().swap(pendingReparented_);
    if (shifted_.empty() && reparented_.empty()) {
        return;
    }
    // True when one end is in the group and the other is not. If P and Q shift together, P->Q has
    // both ends in shifted_ and survives that test; if only P shifts, the link is cut.
    const auto crosses = [](const std::set<CQPTask*>& group, CQPLink* link) {
        return (group.count(link->GetFrom()) != 0) != (group.count(link->GetTo()) != 0);
    };
    // Only a link with a moved task at one end can cross: those of the moved tasks, in list order.
    std::vector<CQPTask*> moved;
    for (const std::set<CQPTask*>* group :
         {&shifted_, &belowShifted_, &reparented_, &belowReparented_}) {
        moved.insert(moved.end(), group->begin(), group->end());
    }
    EnsureIndex();
    // Gathered first and deleted later, because DeleteLink edits the very index entries being
    // walked here.
    std::vector<CQPLink*> crossing;
    for (CQPTask* task : moved) {
        for (CQPLink* link : byTask_.Find(task)) {
            if (IsAddedAhead(link)) {
                continue;
            }
            if (crosses(shifted_, link) || crosses(belowShifted_, link) ||
                crosses(reparented_, link) || crosses(belowReparented_, link)) {
                crossing.push_back(link);
            }
        }
    }
    // The sets are ordered by pointer value, so list order is restored to make the deletion order
    // independent of addresses. A link with both ends among the moved tasks is met twice, and
    // unique removes the repeat.
    std::sort(crossing.begin(), crossing.end(),
              [this](const CQPLink* a, const CQPLink* b) { return order_.Of(a) < order_.Of(b); });
    crossing.erase(std::unique(crossing.begin(), crossing.end()), crossing.end());
    // Emptied once the crossing links are known, so the next call in the same batch judges links
    // by newly queued moves alone.
    shifted_.clear();
    belowShifted_.clear();
    reparented_.clear();
    belowReparented_.clear();
    for (CQPLink* link : crossing) {
        DeleteLink(link->GetFrom(), link->GetTo(), link->GetType());
    }
}

CQPLinkManager* GetLinkManagerObject(CZRObjectManagerT<ql_ClassID>* object_manager) {
    return KeptManager<CQPLinkManager, kQPClassLinkManager>(object_manager);
}
