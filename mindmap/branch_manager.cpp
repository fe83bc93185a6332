/*
 * Ties one branch object to each task and one position object to each tree item, in two maps that
 * the add and delete handlers keep in step with the project. The editing operations change those
 * objects between Begin and End, mostly posting a mind-map event for the change. Events arrive
 * through OnEvent, whose handlers note the affected positions for the current batch and ask the
 * registered responders for sizes. Layout runs from PlaceNew into MoveTo, which shifts the
 * sub-tree, corrects its side and pushes siblings apart. Begin and End calls nest and must stay
 * balanced on every path.
 */
#include "mindmap/branch_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "framework/kernel/kernel_event_manager.h"
#include "framework/kernel/record_storage.h"
#include "framework/services/keyed_texts.h"
#include "framework/services/string_manager.h"
#include "mindmap/branch_geometry_p.h"
#include "mindmap/event_manager.h"
#include "model/outline/event_manager.h"
#include "model/outline/project.h"
#include "model/outline/tree_item.h"
#include "model/outline/tree_item_manager.h"
#include "model/tasks/task.h"

namespace {

using hmp::mindmap::CentreX;
using hmp::mindmap::LevelOf;
using hmp::mindmap::SizeOf;

constexpr int32_t kSizeQueryProperty = 0x130;

// Completion shown by each completion symbol, 81 to 89.
constexpr double kSymbolCompletion[] = {0.0, 0.1, 0.25, 0.35, 0.5, 0.65, 0.75, 0.9, 1.0};

// Both ends belong to the range. SetCompletionBySymbol depends on this check before it subtracts
// the first symbol and indexes the nine entries of kSymbolCompletion.
bool IsCompletionSymbol(int32_t symbol) {
    return symbol >= kQMSymbolCompletionFirst && symbol <= kQMSymbolCompletionLast;
}

// Gives an empty string when there is no string manager or no text, since building a
// std::u16string from a null pointer is undefined.
std::u16string KeyedText(int32_t handle) {
    CZRStringManager* strings = GetStringManager();
    const char16_t* text = strings ? strings->GetText(handle) : nullptr;
    return text ? std::u16string(text) : std::u16string();
}

}  // namespace

// Ties each event id to its member handler. OnEvent only dispatches through this table, so a new
// handler has no effect until it is added here.
CQMBranchManager::CQMBranchManager(CZRContextT<ql_ClassID>* context) : CQMKernelManager(context) {
    handlers_.Add(CQPEventTaskAdd::kId, &CQMBranchManager::OnTaskAdd);
    handlers_.Add(CQPEventTaskDel::kId, &CQMBranchManager::OnTaskDel);
    handlers_.Add(CQPEventTreeItemAdd::kId, &CQMBranchManager::OnTreeItemAdd);
    handlers_.Add(CQPEventTreeItemDel::kId, &CQMBranchManager::OnTreeItemDel);
    handlers_.Add(CQPEventTreeItemChangeParent::kId, &CQMBranchManager::OnTreeItemChangeParent);
    handlers_.Add(CQPEventTaskUpdateName::kId, &CQMBranchManager::OnTaskUpdateName);
    handlers_.Add(CQMEventBranchUpdate::kId, &CQMBranchManager::OnBranchUpdate);
    handlers_.Add(CQMEventBranchUpdateSize::kId, &CQMBranchManager::OnBranchUpdateSize);
    handlers_.Add(CQMEventBranchPosAdd::kId, &CQMBranchManager::OnBranchPosAdd);
    handlers_.Add(ZR_EVENT_UPDATE_KERNEL_PROP, &CQMBranchManager::OnKernelPropUpdate);
}

CZRObjectT<ql_ClassID>* CQMBranchManager::Create(CZRContextT<ql_ClassID>* context) {
    return new CQMBranchManager(context);
}

CQMBranchManager* GetBranchManager(CZRObjectManagerT<ql_ClassID>* objects) {
    return objects ? dynamic_cast<CQMBranchManager*>(
                         objects->GetManagerByClassID(kQMClassBranchManager))
                   : nullptr;
}

void CQMBranchManager::GetClassCreators(CreatorMap& creators) {
    creators[kQMClassBranch] = &CQMBranch::Create;
    creators[kQMClassBranchPos] = &CQMBranchPos::Create;
}

// ---------------------------------------------------------------------------------------------
// Stored form

void CQMBranchManager::Serialize(CZRArch& archive) {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    auto* prop = GetCurrentStateAs<CQMBranchManagerProp>();
    // Without an object manager or a state there is nothing to read into or write from, so the
    // archive is marked as failed.
    if (objects == nullptr || prop == nullptr) {
        archive.SetFailed();
        return;
    }
    hmp::framework::SerializeFields(archive, *objects, CQMBranchManagerProp::Fields(*prop),
                                    stored_);
}

// Hands the two live maps to stored_, the helper that Serialize passes along with the fields. This
// has to happen before OnEndLoad clears that helper.
bool CQMBranchManager::OnCheckLoad() {
    if (auto* prop = GetCurrentStateAs<CQMBranchManagerProp>()) {
        stored_.Bind(prop->tasks, prop->treeItems);
    }
    return true;
}

void CQMBranchManager::OnEndLoad() {
    stored_.Clear();
}

// ---------------------------------------------------------------------------------------------
// Lookups

CQMBranch* CQMBranchManager::GetBranch(const CQPTask* task) const {
    const CQMBranchManagerProp* prop = State();
    if (prop == nullptr || task == nullptr) {
        return nullptr;
    }
    // The map key refers to a non-const task, so const is cast away just to build a key for the
    // lookup. A task without an entry gives null.
    const auto found = prop->tasks.find(hmp::mindmap::MakeRef(const_cast<CQPTask*>(task)));
    return found == prop->tasks.end() ? nullptr : found->second.Get();
}

CQMBranchPos* CQMBranchManager::GetPos(const CQPTreeItem* item) const {
    const CQMBranchManagerProp* prop = State();
    if (prop == nullptr || item == nullptr) {
        return nullptr;
    }
    const auto found = prop->treeItems.find(hmp::mindmap::MakeRef(const_cast<CQPTreeItem*>(item)));
    return found == prop->treeItems.end() ? nullptr : found->second.Get();
}

CQMBranchPos* CQMBranchManager::PosOfTask(const CQPTask* task) const {
    return task ? GetPos(task->GetTreeItem()) : nullptr;
}

IQMBranch* CQMBranchManager::GetBranchOfTask(IQPTask* task) const {
    return GetBranch(dynamic_cast<CQPTask*>(task));
}

IQMBranchPos* CQMBranchManager::GetPosOfTreeItem(IQPTreeItem* item) const {
    return GetPos(dynamic_cast<CQPTreeItem*>(item));
}

// Walks the outline from its root and returns the first position that reports itself as the main
// idea. Tree items without a position are passed over. The cost grows with the outline, and MoveTo
// runs this search when it chooses a side by the main idea.
IQMBranchPos* CQMBranchManager::FindMainIdea(IQPProject* page) const {
    IQPTreeItemManager* outline = page ? page->GetTreeItemManager() : nullptr;
    IQPTreeItem* root = outline ? outline->GetRootItem() : nullptr;
    if (root == nullptr) {
        return nullptr;
    }
    for (auto it = outline->CreateIterator(root, false); !it.IsDone(); it.Next()) {
        IQMBranchPos* pos = GetPosOfTreeItem(it.GetCurrent());
        if (pos != nullptr && pos->IsMainIdea()) {
            return pos;
        }
    }
    return nullptr;
}

// Horizontal is 1 when the topic has a larger x than its parent and 0 otherwise; vertical is 3
// when it has a larger y and 2 otherwise. A parent at (100, 50) and a topic at (40, 90) give 0 and
// 3. Without a parent the answer is 1 and 2. Either output pointer may be null.
void CQMBranchManager::GetSides(IQMBranchPos* pos, int32_t* horizontal, int32_t* vertical) const {
    int32_t h = 1;
    int32_t v = 2;
    IQMBranchPos* parent = pos ? pos->GetParentPos() : nullptr;
    if (parent != nullptr) {
        const CZRPoint own = pos->GetPosition();
        const CZRPoint of = parent->GetPosition();
        h = of.x < own.x ? 1 : 0;
        v = of.y < own.y ? 3 : 2;
    }
    if (horizontal) {
        *horizontal = h;
    }
    if (vertical) {
        *vertical = v;
    }
}

// ---------------------------------------------------------------------------------------------
// Following the project model

template <class Tied, class Key, class Init, class Post>
Tied* CQMBranchManager::CreateTied(ql_ClassID classId, hmp::mindmap::RefMap<Key, Tied>& map,
                                   Key* key, Init init, Post post) {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    if (objects == nullptr) {
        return nullptr;
    }
    // The order matters: init fills the new state, the map gets its entry, and the event is posted
    // last, so a listener finds a complete object that the lookups already return. If the object
    // cannot be made or has no state, there is no entry and no event, and the caller gets null.
    Begin();
    auto* tied = dynamic_cast<Tied*>(objects->CreateObject(classId));
    auto* tiedProp = tied ? tied->GetCurrentState() : nullptr;
    if (tiedProp != nullptr) {
        init(*tiedProp);
        map.emplace(hmp::mindmap::MakeRef(key), hmp::mindmap::MakeRef(tied));
        if (CQMEventManager* events = Events()) {
            (events->*post)(tied);
        }
    }
    End();
    return tiedProp ? tied : nullptr;
}

// Drops the map entry, marks the tied object deleted and then posts its event, so lookups by the
// key no longer find the object when listeners hear of it. A key without an entry is ignored.
template <class Key, class Tied, class Post>
void CQMBranchManager::RemoveTied(hmp::mindmap::RefMap<Key, Tied>& map, Key* key, Post post) {
    const auto found = map.find(hmp::mindmap::MakeRef(key));
    if (found == map.end()) {
        return;
    }
    Tied* tied = found->second.Get();
    Begin();
    map.erase(found);
    if (tied != nullptr) {
        tied->MarkDeleted();
        if (CQMEventManager* events = Events()) {
            (events->*post)(tied);
        }
    }
    End();
}

// Looks for an entry before creating one, so a repeated add event returns the existing branch and
// the map keeps one branch per task. Null means no task, no state or no new object.
CQMBranch* CQMBranchManager::EnsureBranch(CQPTask* task) {
    if (task == nullptr) {
        return nullptr;
    }
    if (CQMBranch* existing = GetBranch(task)) {
        return existing;
    }
    auto* prop = GetCurrentStateAs<CQMBranchManagerProp>();
    if (prop == nullptr) {
        return nullptr;
    }
    return CreateTied(
        kQMClassBranch, prop->tasks, task,
        [task](CQMBranchProp& branchProp) { branchProp.task.Assign(task); },
        &CQMEventManager::PostBranchAdd);
}

void CQMBranchManager::RemoveBranch(CQPTask* task) {
    auto* prop = GetCurrentStateAs<CQMBranchManagerProp>();
    if (prop != nullptr && task != nullptr) {
        RemoveTied(prop->tasks, task, &CQMEventManager::PostBranchDel);
    }
}

// Works like EnsureBranch, for tree items. A new position starts at (0, 0) and gets its real place
// later, through PlaceNew or MoveTo.
CQMBranchPos* CQMBranchManager::EnsurePos(CQPTreeItem* item) {
    if (item == nullptr) {
        return nullptr;
    }
    if (CQMBranchPos* existing = GetPos(item)) {
        return existing;
    }
    auto* prop = GetCurrentStateAs<CQMBranchManagerProp>();
    if (prop == nullptr) {
        return nullptr;
    }
    return CreateTied(
        kQMClassBranchPos, prop->treeItems, item,
        [item](CQMBranchPosProp& posProp) {
            posProp.treeItem.Assign(item);
            posProp.x = 0.0;
            posProp.y = 0.0;
        },
        &CQMEventManager::PostBranchPosAdd);
}

void CQMBranchManager::RemovePos(CQPTreeItem* item) {
    auto* prop = GetCurrentStateAs<CQMBranchManagerProp>();
    if (prop != nullptr && item != nullptr) {
        RemoveTied(prop->treeItems, item, &CQMEventManager::PostBranchPosDel);
    }
}

// ---------------------------------------------------------------------------------------------
// Events

int32_t CQMBranchManager::OnBatchBegin(const Batch&) {
    // Both sets describe a single batch, so entries from an earlier one must not survive into this
    // one.
    changed_.clear();
    name_changed_.clear();
    return 0;
}

int32_t CQMBranchManager::OnEvent(const Event& event) {
    return handlers_.Dispatch(*this, event);
}

int32_t CQMBranchManager::OnTaskAdd(const CQPEventTaskAdd& event) {
    EnsureBranch(event.GetObject());
    return 0;
}

int32_t CQMBranchManager::OnTaskDel(const CQPEventTaskDel& event) {
    RemoveBranch(event.GetObject());
    return 0;
}

int32_t CQMBranchManager::OnTreeItemAdd(const CQPEventTreeItemAdd& event) {
    EnsurePos(event.GetObject());
    return 0;
}

int32_t CQMBranchManager::OnTreeItemDel(const CQPEventTreeItemDel& event) {
    RemovePos(event.GetObject());
    return 0;
}

int32_t CQMBranchManager::OnTreeItemChangeParent(const CQPEventTreeItemChangeParent&) {
    return 0;
}

// The position is noted as renamed only if a responder answered the size query. OnBranchUpdate
// differs: it notes the position in changed_ whatever the answer.
int32_t CQMBranchManager::OnTaskUpdateName(const CQPEventTaskUpdateName& event) {
    CQMBranchPos* pos = PosOfTask(event.GetObject());
    CQMBranchSizeQuery query;
    query.pos = pos;
    query.newBranch = 1;
    if (QuerySize(query) && pos != nullptr) {
        name_changed_.insert(pos);
    }
    return 0;
}

// A branch deleted before its event is handled counts as having no position, so nothing is
// recorded for it.
int32_t CQMBranchManager::OnBranchUpdate(const CQMEventBranchUpdate& event) {
    auto* branch = dynamic_cast<CQMBranch*>(event.GetObject());
    CQMBranchPos* pos =
        branch && !branch->IsDeleted() ? PosOfTask(branch->GetTaskObject()) : nullptr;
    CQMBranchSizeQuery query;
    query.pos = pos;
    QuerySize(query);
    if (pos != nullptr) {
        changed_.insert(pos);
    }
    return 0;
}

int32_t CQMBranchManager::OnBranchUpdateSize(const CQMEventBranchUpdateSize& event) {
    auto* branch = dynamic_cast<CQMBranch*>(event.GetObject());
    if (CQMBranchPos* pos =
            branch && !branch->IsDeleted() ? PosOfTask(branch->GetTaskObject()) : nullptr) {
        changed_.insert(pos);
    }
    return 0;
}

int32_t CQMBranchManager::OnBranchPosAdd(const CQMEventBranchPosAdd& event) {
    if (auto* pos = dynamic_cast<CQMBranchPos*>(event.GetObject())) {
        changed_.insert(pos);
    }
    return 0;
}

int32_t CQMBranchManager::OnKernelPropUpdate(const CZREventUpdateKernelProp& event) {
    if (event.GetPropertyID() != kSizeQueryProperty) {
        return 0;
    }
    const CQMBranchManagerProp* prop = State();
    if (prop == nullptr) {
        return 0;
    }
    // Copied first, because a responder that added or removed topics while answering would
    // invalidate an iterator into the map.
    std::vector<CQMBranchPos*> positions;
    for (const auto& [item, pos] : prop->treeItems) {
        positions.push_back(pos.Get());
    }
    for (CQMBranchPos* pos : positions) {
        CQMBranchSizeQuery query;
        query.pos = pos;
        QuerySize(query);
    }
    return 0;
}

// A responder added twice is kept once, so it is asked once per query. The list holds plain
// pointers and owns nothing, so a responder must be taken out with RemoveSizeResponder before it
// is destroyed.
void CQMBranchManager::AddSizeResponder(IQMBranchSizeResponder* responder) {
    if (responder != nullptr &&
        std::find(responders_.begin(), responders_.end(), responder) == responders_.end()) {
        responders_.push_back(responder);
    }
}

void CQMBranchManager::RemoveSizeResponder(IQMBranchSizeResponder* responder) {
    responders_.erase(std::remove(responders_.begin(), responders_.end(), responder),
                      responders_.end());
}

// Asks the responders in the order they were added and stops at the first that returns true; the
// caller then reads width and height from the query. False means that nobody answered, and
// AddBranchNamed falls back to 50 by 50.
bool CQMBranchManager::QuerySize(CQMBranchSizeQuery& query) const {
    // The loop runs over a copy, so a responder may add or remove responders during its call
    // without disturbing it.
    const std::vector<IQMBranchSizeResponder*> responders = responders_;
    for (IQMBranchSizeResponder* responder : responders) {
        if (responder->OnBranchSizeQuery(query)) {
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Topics

void CQMBranchManager::NameNewTask(CQPTask* task, CQMBranchPos* pos) {
    const CQPTreeItem* item = task ? task->GetTreeItem() : nullptr;
    if (item == nullptr) {
        return;
    }
    namespace texts = hmp::services::texts;
    // The level picks the default name, and callout naming takes precedence below the top. A level
    // 1 topic is named as a callout while callout_naming_ is set and as a main topic otherwise. At
    // level 0 the flag is ignored and the position decides between main idea and floating topic.
    const int32_t level = item->GetLevel();
    int32_t key = texts::QM_SUBTOPIC_DEFAULT_TEXT;
    if (level == 0) {
        key = pos != nullptr && pos->IsMainIdea() ? texts::QM_MAIN_IDEA_DEFAULT_TEXT
                                                  : texts::QM_FLOATING_TOPIC_DEFAULT_TEXT;
    } else if (callout_naming_) {
        key = texts::QM_CALLOUT_DEFAULT_TEXT;
    } else if (level == 1) {
        key = texts::QM_MAIN_TOPIC_DEFAULT_TEXT;
    }
    task->SetName(KeyedText(key));
}

IQMBranch* CQMBranchManager::InsertSubBranch(IQMBranch* parent, int32_t index) {
    auto* parentBranch = dynamic_cast<CQMBranch*>(parent);
    CQPTask* parentTask = parentBranch ? parentBranch->GetTaskObject() : nullptr;
    if (parentTask == nullptr) {
        return nullptr;
    }
    Begin();
    auto* task = dynamic_cast<CQPTask*>(parentTask->AddChildTask(index));
    CQMBranch* branch = nullptr;
    if (task != nullptr) {
        // The new task's branch and position are made by the handlers of its events.
        if (IZRKernel<ql_ClassID>* kernel = GetKernel()) {
            // The lookups below read the maps that those handlers fill, so the queued events have
            // to be delivered first. Without the flush the new task could still be without a
            // branch and a position.
            kernel->GetKernelEventManager()->Flush();
        }
        branch = GetBranch(task);
        NameNewTask(task, PosOfTask(task));
    }
    End();
    return branch;
}

IQMBranch* CQMBranchManager::AppendSubBranch(IQMBranch* parent) {
    return InsertSubBranch(parent, -1);
}

// True says that the branch had the expected type, not that a child existed at the index. The
// child's own branch leaves the map when OnTaskDel receives the deletion.
bool CQMBranchManager::DeleteSubBranch(IQMBranch* branch, int32_t index) {
    auto* own = dynamic_cast<CQMBranch*>(branch);
    if (own == nullptr) {
        return false;
    }
    Begin();
    if (CQPTask* task = own->GetTaskObject()) {
        task->DeleteChildTask(index);
    }
    End();
    return true;
}

// A topic is deleted through its parent's task, so the loop searches that task's children for the
// index DeleteSubBranch needs. A topic without a parent position is refused with false.
bool CQMBranchManager::DeleteBranch(IQMBranchPos* pos) {
    auto* own = dynamic_cast<CQMBranchPos*>(pos);
    CQMBranchPos* parent = own ? own->GetParentPosObject() : nullptr;
    CQMBranch* parentBranch = parent ? parent->GetBranchObject() : nullptr;
    CQPTask* parentTask = parentBranch ? parentBranch->GetTaskObject() : nullptr;
    const CQPTreeItem* item = own ? own->GetTreeItemObject() : nullptr;
    const CQPTask* task = item ? item->GetTaskRef() : nullptr;
    if (parentTask == nullptr || task == nullptr) {
        return false;
    }
    for (int32_t i = 0; i < parentTask->GetChildCount(); ++i) {
        if (dynamic_cast<const CQPTask*>(parentTask->GetChildTask(i)) == task) {
            return DeleteSubBranch(parentBranch, i);
        }
    }
    return false;
}

IQMBranchPos* CQMBranchManager::AddBranch(IQMBranchPos* parent, double x, double y,
                                          bool afterSibling, IQMBranchPos* sibling) {
    return AddBranchNamed(parent, x, y, afterSibling, sibling, false);
}

IQMBranchPos* CQMBranchManager::AddCallout(IQMBranchPos* parent, double x, double y,
                                           bool afterSibling, IQMBranchPos* sibling) {
    return AddBranchNamed(parent, x, y, afterSibling, sibling, true);
}

// Common path of AddBranch and AddCallout. The task is inserted, sized, placed, and given its
// direction, in that order: placing works from the size, and the direction is read off the final
// position. The given x and y count only when afterSibling is false or the new topic is a main
// idea.
IQMBranchPos* CQMBranchManager::AddBranchNamed(IQMBranchPos* parent, double x, double y,
                                               bool afterSibling, IQMBranchPos* sibling,
                                               bool callout) {
    auto* parentPos = dynamic_cast<CQMBranchPos*>(parent);
    CQMBranch* parentBranch = parentPos ? parentPos->GetBranchObject() : nullptr;
    CQPTreeItem* parentItem = parentPos ? parentPos->GetTreeItemObject() : nullptr;
    if (parentBranch == nullptr || parentItem == nullptr) {
        return nullptr;
    }
    auto* siblingPos = dynamic_cast<CQMBranchPos*>(sibling);
    Begin();
    int32_t index = -1;
    if (const CQPTreeItem* siblingItem = siblingPos ? siblingPos->GetTreeItemObject() : nullptr) {
        // The new topic goes directly behind its sibling. A place past the last child becomes -1,
        // which appends: with three children and a sibling at index 2, the sum 3 turns into -1.
        index = siblingItem->GetIndexInParent() + 1;
        if (index >= parentItem->GetChildCount()) {
            index = -1;
        }
    }
    // NameNewTask reads this flag while InsertSubBranch runs. It is reset right afterwards, or
    // later topics would be named as callouts too.
    callout_naming_ = callout;
    auto* branch = dynamic_cast<CQMBranch*>(InsertSubBranch(parentBranch, index));
    callout_naming_ = false;
    auto* pos = branch ? dynamic_cast<CQMBranchPos*>(branch->GetPosInPage(parentItem->GetProject()))
                       : nullptr;
    if (branch != nullptr) {
        CQMBranchSizeQuery query;
        query.pos = pos;
        query.newBranch = 1;
        if (QuerySize(query)) {
            SetSize(branch, query.width, query.height);
        } else {
            SetSize(branch, 50.0, 50.0);
        }
    }
    if (pos != nullptr && !pos->IsMainIdea()) {
        SetHorizontalSpacing(branch, 20.0);
        SetVerticalSpacing(branch, 10.0);
        if (afterSibling) {
            // The new topic is already counted here. With four children an appended one sits at
            // index 3, so its predecessor is at count - 2 = 2. An only child has no neighbour, and
            // PlaceNew puts it beside the parent.
            const int32_t count = parentItem->GetChildCount();
            CQMBranchPos* placeBy = nullptr;
            if (count != 1) {
                placeBy = siblingPos ? siblingPos
                                     : (index == -1 ? GetPos(parentItem->GetChildItem(count - 2))
                                                    : nullptr);
            }
            PlaceNew(pos, placeBy, nullptr, nullptr, 1, 0);
        } else {
            // The caller chose this spot, so the move pushes nothing and does not mark the topic
            // as placed by the layout. The neighbours give way in a separate step.
            MoveTo(pos, x, y, false, false, false);
            if (!layout_suppressed_) {
                ResolveOverlaps(pos, true, nullptr);
            }
        }
        if (LevelOf(pos) == 0) {
            SetDirection(branch, 1);
        } else {
            // Direction 1 is for a topic that reaches further right than its parent, 2 for the
            // rest. With the parent ending at x = 180, a topic ending at 250 gets 1 and one ending
            // at exactly 180 gets 2.
            const double parentRight = parentPos->GetX() + SizeOf(parentPos).cx;
            const double newRight = pos->GetX() + SizeOf(pos).cx;
            SetDirection(branch, parentRight < newRight ? 1 : 2);
        }
    } else if (pos != nullptr) {
        // A main idea gets direction 0 and wider spacing, 50 and 20 instead of 20 and 10. Its
        // coordinates go straight into the state, so no siblings are pushed.
        SetDirection(branch, 0);
        SetHorizontalSpacing(branch, 50.0);
        SetVerticalSpacing(branch, 20.0);
        SetSortKind(branch, 0);
        if (CQMBranchPosProp* p = pos->GetCurrentState()) {
            p->x = x;
            p->y = y;
        }
    }
    End();
    return pos;
}

// ---------------------------------------------------------------------------------------------
// Branch data

template <class Change>
void CQMBranchManager::UpdateBranch(CQMBranch* branch, Change change) {
    CQMBranchProp* prop = branch ? branch->GetCurrentState() : nullptr;
    if (prop == nullptr) {
        return;
    }
    Begin();
    // The event is posted while the state still holds the old value, and the change follows inside
    // the same Begin and End pair. This function posts on each call, so the setters have to filter
    // out unchanged values themselves.
    if (CQMEventManager* events = Events()) {
        events->PostBranchUpdate(branch);
    }
    change(*prop);
    End();
}

// The event carries the old width and height, so it is posted before the new ones are stored. An
// equal size returns early without an event; the comparison is exact, so even a tiny difference
// counts as a change.
void CQMBranchManager::SetSize(CQMBranch* branch, double width, double height) {
    CQMBranchProp* prop = branch ? branch->GetCurrentState() : nullptr;
    if (prop == nullptr || (prop->width == width && prop->height == height)) {
        return;
    }
    Begin();
    if (CQMEventManager* events = Events()) {
        events->PostBranchUpdateSize(branch, prop->width, prop->height);
    }
    prop->width = width;
    prop->height = height;
    End();
}

void CQMBranchManager::SetBranchSize(IQMBranch* branch, const CZRSize& size) {
    SetSize(dynamic_cast<CQMBranch*>(branch), size.cx, size.cy);
}

// An attribute is on when its key is in the set. If the key's presence already matches, no event
// is posted.
void CQMBranchManager::SetAttribute(CQMBranch* branch, int32_t key, bool on) {
    const CQMBranchProp* prop = branch ? branch->State() : nullptr;
    if (prop == nullptr || (prop->attributes.count(key) != 0) == on) {
        return;
    }
    UpdateBranch(branch, [key, on](CQMBranchProp& p) {
        if (on) {
            p.attributes.insert(key);
        } else {
            p.attributes.erase(key);
        }
    });
}

// The setters of one plain field: nothing when unchanged.
#define HMP_QM_BRANCH_SETTER(Name, Type, field)                               \
    void CQMBranchManager::Name(CQMBranch* branch, Type value) {              \
        const CQMBranchProp* prop = branch ? branch->State() : nullptr;       \
        if (prop == nullptr || prop->field == value) {                        \
            return;                                                           \
        }                                                                     \
        UpdateBranch(branch, [value](CQMBranchProp& p) { p.field = value; }); \
    }
// Each line defines one whole setter from its name, value type and state field. Real values are
// compared exactly. A setter that tests or stores more than one plain field has to be written out,
// as SetAuxPoint is.
HMP_QM_BRANCH_SETTER(SetNumberingOff, bool, numberingOff)
HMP_QM_BRANCH_SETTER(SetAuxReal, double, auxReal)
HMP_QM_BRANCH_SETTER(SetAuxInteger2, int32_t, auxInteger2)
HMP_QM_BRANCH_SETTER(SetHorizontalSpacing, double, horizontalSpacing)
HMP_QM_BRANCH_SETTER(SetVerticalSpacing, double, verticalSpacing)
HMP_QM_BRANCH_SETTER(SetDirection, int32_t, direction)
HMP_QM_BRANCH_SETTER(SetSortKind, int32_t, sortKind)
HMP_QM_BRANCH_SETTER(SetAuxInteger1, int32_t, auxInteger1)
#undef HMP_QM_BRANCH_SETTER

void CQMBranchManager::SetBranchAuxInteger1(IQMBranch* branch, int32_t value) {
    SetAuxInteger1(dynamic_cast<CQMBranch*>(branch), value);
}

void CQMBranchManager::SetAuxPoint(CQMBranch* branch, double x, double y) {
    const CQMBranchProp* prop = branch ? branch->State() : nullptr;
    if (prop == nullptr || (prop->auxPoint.x == x && prop->auxPoint.y == y)) {
        return;
    }
    UpdateBranch(branch, [x, y](CQMBranchProp& p) { p.auxPoint = CZRPoint(x, y); });
}

// Adding a symbol that is already present changes nothing, not even its place. An index inside the
// list inserts before that entry and others append: with three symbols, 1 makes the new one
// second, while 3 or -1 puts it last.
void CQMBranchManager::AddSymbol(CQMBranch* branch, int32_t symbol, int32_t index) {
    const CQMBranchProp* prop = branch ? branch->State() : nullptr;
    if (prop == nullptr ||
        std::find(prop->symbols.begin(), prop->symbols.end(), symbol) != prop->symbols.end()) {
        return;
    }
    UpdateBranch(branch, [symbol, index](CQMBranchProp& p) {
        if (index >= 0 && index < static_cast<int32_t>(p.symbols.size())) {
            p.symbols.insert(p.symbols.begin() + index, symbol);
        } else {
            p.symbols.push_back(symbol);
        }
    });
}

void CQMBranchManager::RemoveSymbol(CQMBranch* branch, int32_t symbol) {
    const CQMBranchProp* prop = branch ? branch->State() : nullptr;
    if (prop == nullptr ||
        std::find(prop->symbols.begin(), prop->symbols.end(), symbol) == prop->symbols.end()) {
        return;
    }
    // The check above has found the symbol, so this search cannot yield end(), which erase does
    // not accept.
    UpdateBranch(branch, [symbol](CQMBranchProp& p) {
        p.symbols.erase(std::find(p.symbols.begin(), p.symbols.end(), symbol));
    });
}

void CQMBranchManager::RemoveSymbolAt(CQMBranch* branch, int32_t index) {
    const CQMBranchProp* prop = branch ? branch->State() : nullptr;
    if (prop == nullptr || index < 0 || index >= static_cast<int32_t>(prop->symbols.size())) {
        return;
    }
    UpdateBranch(branch, [index](CQMBranchProp& p) { p.symbols.erase(p.symbols.begin() + index); });
}

// Sets or clears the bits in mask. A mask of 0 clears everything whatever on says, and takes off
// the completion symbol first. The task update event is posted even if the flags end up unchanged.
void CQMBranchManager::SetFlag(CQMBranch* branch, int32_t mask, bool on) {
    if (branch == nullptr || branch->State() == nullptr) {
        return;
    }
    Begin();
    if (mask == 0) {
        RemoveCompletionSymbol(branch);
    }
    if (CQMBranchProp* prop = branch->GetCurrentState()) {
        if (mask == 0) {
            prop->flags = 0;
        } else if (on) {
            prop->flags |= mask;
        } else {
            prop->flags &= ~mask;
        }
    }
    if (CQPTask* task = branch->GetTaskObject()) {
        if (CQPEventManager* events = GetEventManager(GetObjectManager())) {
            events->PostEventTaskUpdate(task);
        }
    }
    End();
}

// Removes the first completion symbol found and clears the matching flag in the same step. Without
// such a symbol the flag is left alone too.
void CQMBranchManager::RemoveCompletionSymbol(CQMBranch* branch) {
    const CQMBranchProp* prop = branch ? branch->State() : nullptr;
    if (prop == nullptr) {
        return;
    }
    const auto found = std::find_if(prop->symbols.begin(), prop->symbols.end(),
                                    [](int32_t symbol) { return symbol > 80 && symbol < 90; });
    if (found == prop->symbols.end()) {
        return;
    }
    const int32_t symbol = *found;
    Begin();
    RemoveSymbol(branch, symbol);
    SetFlag(branch, kQMBranchFlagCompletionSymbol, false);
    End();
}

void CQMBranchManager::SetCompletion(IQMBranch* branch, double fraction) {
    auto* own = dynamic_cast<CQMBranch*>(branch);
    // The range test is negated as a whole so that NaN is refused as well.
    if (own == nullptr || !(fraction >= 0.0 && fraction <= 1.0)) {
        return;
    }
    int32_t picked = 89;
    constexpr double kBounds[] = {0.1, 0.25, 0.35, 0.5, 0.65, 0.75, 0.9, 1.0};
    for (int32_t i = 0; i < 8; ++i) {
        if (fraction < kBounds[i]) {
            picked = kQMSymbolCompletionFirst + i;
            break;
        }
    }
    Begin();
    for (int32_t symbol = kQMSymbolCompletionFirst; symbol <= kQMSymbolCompletionLast; ++symbol) {
        if (symbol == picked) {
            AddSymbol(own, symbol, -1);
        } else {
            RemoveSymbol(own, symbol);
        }
    }
    End();
}

// Goes the other way from SetCompletion: symbol 85 has offset 4 and sets the task to 0.5. The
// offset is returned even when nothing was done, so for a symbol outside the range it is negative
// or above 8 and no valid index.
int32_t CQMBranchManager::SetCompletionBySymbol(IQMBranch* branch, int32_t symbol) {
    auto* own = dynamic_cast<CQMBranch*>(branch);
    if (!IsCompletionSymbol(symbol) || own == nullptr) {
        return symbol - kQMSymbolCompletionFirst;
    }
    Begin();
    SetFlag(own, kQMBranchFlagCompletionSymbol, true);
    if (CQPTask* task = own->GetTaskObject()) {
        task->SetComplete(kSymbolCompletion[symbol - kQMSymbolCompletionFirst]);
    }
    End();
    return symbol - kQMSymbolCompletionFirst;
}

// Climbs from the topic towards the root collecting one-based indexes, then writes them in
// reverse. The first child of the third level 1 topic collects 1 and 3 and becomes "3.1". The
// climb stops before level 0, so an item at that level gets an empty text.
std::u16string CQMBranchManager::MakeOutlineNumber(const CQMBranch* branch) const {
    const CQPTask* task = branch ? branch->GetTaskObject() : nullptr;
    std::vector<int32_t> numbers;
    for (const CQPTreeItem* item = task ? task->GetTreeItem() : nullptr;
         item != nullptr && item->GetLevel() >= 1; item = item->GetParentItem()) {
        numbers.push_back(item->GetIndexInParent() + 1);
    }
    std::u16string text;
    for (auto it = numbers.rbegin(); it != numbers.rend(); ++it) {
        if (!text.empty()) {
            text.push_back(u'.');
        }
        char digits[16];
        std::snprintf(digits, sizeof digits, "%i", *it);
        for (const char* c = digits; *c != '\0'; ++c) {
            text.push_back(static_cast<char16_t>(*c));
        }
    }
    return text;
}

std::u16string CQMBranchManager::GetOutlineNumber(IQMBranchPos* pos) const {
    auto* own = dynamic_cast<CQMBranchPos*>(pos);
    const CQMBranch* branch = own ? own->GetBranchObject() : nullptr;
    if (branch == nullptr || branch->IsNumberingOff()) {
        return std::u16string();
    }
    return MakeOutlineNumber(branch);
}

// ---------------------------------------------------------------------------------------------
// Positions

void CQMBranchManager::StorePosition(CQMBranchPos* pos, double x, double y) {
    // Changes this one topic alone: unlike with MoveBy and MoveTo, the children stay where they
    // are.
    CQMBranchPosProp* prop = pos ? pos->GetCurrentState() : nullptr;
    if (prop == nullptr || (prop->x == x && prop->y == y)) {
        return;
    }
    Begin();
    if (CQMEventManager* events = Events()) {
        events->PostBranchPosUpdatePos(pos, prop->x, prop->y);
    }
    prop->x = x;
    prop->y = y;
    End();
}

// Shifts a topic and its whole sub-tree by the same amount, so distances inside it are kept. The
// event carries the position from before the shift and is therefore posted first. The quiet flag
// suppresses the event of the top topic only, since the recursion passes false.
void CQMBranchManager::MoveBy(CQMBranchPos* pos, double dx, double dy, bool quiet) {
    CQMBranchPosProp* prop = pos ? pos->GetCurrentState() : nullptr;
    if (prop == nullptr) {
        return;
    }
    Begin();
    if (!quiet) {
        if (CQMEventManager* events = Events()) {
            events->PostBranchPosUpdatePos(pos, prop->x, prop->y);
        }
    }
    prop->x += dx;
    prop->y += dy;
    for (int32_t i = 0; i < pos->GetChildCount(); ++i) {
        MoveBy(pos->GetChildPosObject(i), dx, dy, false);
    }
    End();
}

// A child becomes visible only if this branch is visible and also unfolded, so showing a branch
// does not reveal what is folded away deeper down. An unchanged value returns at once and leaves
// the sub-tree unvisited.
void CQMBranchManager::SetVisible(CQMBranchPos* pos, bool visible) {
    CQMBranchPosProp* prop = pos ? pos->GetCurrentState() : nullptr;
    if (prop == nullptr || prop->visible == visible) {
        return;
    }
    Begin();
    prop->visible = visible;
    for (int32_t i = 0; i < pos->GetChildCount(); ++i) {
        SetVisible(pos->GetChildPosObject(i), visible && prop->subBranchesShown);
    }
    if (CQMEventManager* events = Events()) {
        events->PostBranchPosUpdateVisible(pos, visible ? 1 : 0);
    }
    End();
}

// Folding and visibility are kept apart: unfolding a hidden branch only stores the new folding
// state, and its children appear when SetVisible later shows the branch.
void CQMBranchManager::SetSubBranchesShown(CQMBranchPos* pos, bool shown) {
    CQMBranchPosProp* prop = pos ? pos->GetCurrentState() : nullptr;
    if (prop == nullptr || prop->subBranchesShown == shown) {
        return;
    }
    Begin();
    for (int32_t i = 0; i < pos->GetChildCount(); ++i) {
        SetVisible(pos->GetChildPosObject(i), shown && prop->visible);
    }
    prop->subBranchesShown = shown;
    if (CQMEventManager* events = Events()) {
        events->PostBranchPosUpdateVisibleSubBranches(pos, shown ? 1 : 0);
    }
    End();
}

// Moves a topic with its sub-tree, changes its side if needed, pushes neighbours apart if
// pushApart is set, and re-sorts the siblings unless keepOrder is set. The placed flag is stored
// as placedByLayout. A move to the present spot returns at once and does none of this. A missing
// parent is replaced by the topic's own, and a missing reference by the parent.
void CQMBranchManager::MoveTo(CQMBranchPos* pos, double x, double y, bool pushApart, bool placed,
                              bool keepOrder, CQMBranchPos* reference, CQMBranchPos* parent,
                              bool sideByMainIdea) {
    CQMBranchPosProp* prop = pos ? pos->GetCurrentState() : nullptr;
    if (prop == nullptr || (prop->x == x && prop->y == y)) {
        return;
    }
    if (quiet_moves_ && LevelOf(pos) < 1 && !pushApart && !placed && !keepOrder &&
        !pos->IsMainIdea()) {
        // Only stored, but still inside a step of its own so undo sees it.
        Begin();
        prop->x = x;
        prop->y = y;
        prop->placedByLayout = false;
        End();
        return;
    }
    Begin();
    // Taken before MoveBy, because the crossing test below needs the centre from before the move.
    const double oldCentre = CentreX(pos);
    MoveBy(pos, x - prop->x, y - prop->y, false);
    if (parent == nullptr) {
        parent = pos->GetParentPosObject();
    }
    if (reference == nullptr) {
        reference = parent;
    }
    CQMBranch* branch = pos->GetBranchObject();
    const int32_t direction = branch ? branch->GetDirection() : 0;
    bool flipped = false;
    // Here the side follows from where the parent lies, not from the movement: a parent right of
    // the main idea calls for direction 1, one level with it or left of it for 2. Without a main
    // idea its centre counts as 0.
    if (parent != nullptr && sideByMainIdea) {
        const CQPTreeItem* item = pos->GetTreeItemObject();
        const auto* main =
            dynamic_cast<const CQMBranchPos*>(FindMainIdea(item ? item->GetProject() : nullptr));
        const double m = main ? CentreX(main) : 0.0;
        const double parentCentre = CentreX(parent);
        if ((parentCentre > m && direction == 2) || (parentCentre <= m && direction == 1)) {
            FlipSide(pos);
            flipped = true;
        }
    } else if (parent != nullptr && reference != nullptr) {
        const double newCentre = CentreX(pos);
        const double referenceCentre = CentreX(reference);
        const double parentCentre = CentreX(parent);
        // A crossing means that the centre was on one side of the reference and is now on the
        // other side of the parent. With both centred at 200, going from 150 to 260 is toRight,
        // and FlipSide runs only if the direction is still 2. The children are mirrored after a
        // crossing even if the direction already fits.
        const bool toRight = oldCentre <= referenceCentre && newCentre >= parentCentre;
        const bool toLeft = oldCentre >= referenceCentre && newCentre <= parentCentre;
        flipped = toRight || toLeft;
        if ((toRight && direction == 2) || (!toRight && toLeft && direction == 1)) {
            FlipSide(pos);
        }
    }
    // MoveBy kept the children's offsets, so after a change of side they lie on the wrong side of
    // the topic. Mirroring them across it keeps their distance from it.
    if (parent != nullptr && flipped) {
        for (int32_t i = 0; i < pos->GetChildCount(); ++i) {
            MirrorAcross(pos->GetChildPosObject(i), nullptr);
        }
    }
    if (CQMBranchPosProp* now = pos->GetCurrentState()) {
        now->placedByLayout = placed;
    }
    if (pushApart && !layout_suppressed_) {
        ResolveOverlaps(pos, keepOrder, parent);
    }
    if (!keepOrder) {
        ResortAfterMove(pos, parent);
    }
    End();
}

// Turns the direction over through the whole sub-tree: 3 - direction swaps 1 and 2, and other
// directions are left alone. Coordinates do not change here; that is the work of MirrorAcross, so
// a change of side takes both.
void CQMBranchManager::FlipSide(CQMBranchPos* pos) {
    if (pos == nullptr || pos->GetCurrentState() == nullptr) {
        return;
    }
    Begin();
    if (CQMBranch* branch = pos->GetBranchObject()) {
        const int32_t direction = branch->GetDirection();
        if (direction == 1 || direction == 2) {
            SetDirection(branch, 3 - direction);
        }
    }
    if (CQMEventManager* events = Events()) {
        events->PostBranchPosMirrorAttachedShapes(pos, pos->GetX(), pos->GetY(), 0);
    }
    for (int32_t i = 0; i < pos->GetChildCount(); ++i) {
        FlipSide(pos->GetChildPosObject(i));
    }
    End();
}

// Reflects a sub-tree about the vertical middle line of centre. With centre at x = 100 and 80
// wide, a child at 200 and 50 wide goes to 200 + 80 - 200 - 50 = 30, so its gap of 20 on the right
// becomes 20 on the left. The recursion hands the same centre down; with null, each level would
// turn about its own parent.
void CQMBranchManager::MirrorAcross(CQMBranchPos* pos, CQMBranchPos* centre) {
    CQMBranchPosProp* prop = pos ? pos->GetCurrentState() : nullptr;
    if (centre == nullptr && pos != nullptr) {
        centre = pos->GetParentPosObject();
    }
    if (prop == nullptr || centre == nullptr) {
        return;
    }
    Begin();
    if (CQMEventManager* events = Events()) {
        events->PostBranchPosUpdatePos(pos, prop->x, prop->y);
    }
    prop->x = 2.0 * centre->GetX() + SizeOf(centre).cx - prop->x - SizeOf(pos).cx;
    for (int32_t i = 0; i < pos->GetChildCount(); ++i) {
        MirrorAcross(pos->GetChildPosObject(i), centre);
    }
    End();
}

// Widens top and bottom to cover the topic and those descendants that take up room: nothing below
// a folded branch counts, nor does an unplaced child with its sub-tree. The values are only
// widened, so the caller starts from an inverted range such as 1e15 and -1e15.
void CQMBranchManager::SubtreeExtent(const CQMBranchPos* pos, double& top, double& bottom) const {
    if (pos == nullptr) {
        return;
    }
    top = std::min(top, pos->GetY());
    bottom = std::max(bottom, pos->GetY() + SizeOf(pos).cy);
    if (!pos->AreSubBranchesShown()) {
        return;
    }
    for (int32_t i = 0; i < pos->GetChildCount(); ++i) {
        const CQMBranchPos* child = pos->GetChildPosObject(i);
        if (child != nullptr && child->IsPlaced()) {
            SubtreeExtent(child, top, bottom);
        }
    }
}

// This overload respects layout_suppressed_. The one below does not test it, so its other callers
// check the flag first.
void CQMBranchManager::ResolveOverlaps(IQMBranchPos* pos, bool keepOrder) {
    if (!layout_suppressed_) {
        ResolveOverlaps(dynamic_cast<CQMBranchPos*>(pos), keepOrder, nullptr);
    }
}

// Pushes the siblings out of the way of pos, which itself stays, then repeats this for the parent,
// since a sub-tree that has grown may now collide with its own neighbours. The climb ends at level
// 0. A given parent replaces the real one in the first pass only.
void CQMBranchManager::ResolveOverlaps(CQMBranchPos* pos, bool keepOrder, CQMBranchPos* parent) {
    struct Extent {
        CQMBranchPos* pos;
        double top;
        double bottom;
        double Centre() const { return (top + bottom) / 2.0; }
    };
    Begin();
    bool first = true;
    // Each pass pushes the siblings of one level apart, then goes up to the parent.
    for (CQMBranchPos* p = pos; p != nullptr && LevelOf(p) >= 1;) {
        CQMBranchPos* of = first && parent != nullptr ? parent : p->GetParentPosObject();
        first = false;
        if (of == nullptr) {
            break;
        }
        int32_t side = 1;
        const bool byMainIdea = of->IsMainIdea();
        // Topics around the main idea lie on two sides, so only siblings on the same side as p are
        // considered. Under another parent the children are treated as one column.
        if (byMainIdea) {
            GetSides(p, &side, nullptr);
        }
        std::vector<Extent> siblings;
        for (int32_t i = 0; i < of->GetChildCount(); ++i) {
            CQMBranchPos* sibling = of->GetChildPosObject(i);
            if (sibling == nullptr || sibling == p || !sibling->IsPlaced()) {
                continue;
            }
            if (byMainIdea) {
                int32_t siblingSide = 1;
                GetSides(sibling, &siblingSide, nullptr);
                if (siblingSide != side) {
                    continue;
                }
            }
            Extent extent{sibling, 1e15, -1e15};
            SubtreeExtent(sibling, extent.top, extent.bottom);
            siblings.push_back(extent);
        }
        const size_t n = siblings.size();
        // Sorts by centre from top to bottom. The strict comparison keeps siblings with equal
        // centres in their existing order.
        for (size_t pass = 1; pass < n; ++pass) {
            for (size_t j = 0; j + 1 < n; ++j) {
                if (siblings[j].Centre() > siblings[j + 1].Centre()) {
                    std::swap(siblings[j], siblings[j + 1]);
                }
            }
        }
        Extent own{p, 1e15, -1e15};
        SubtreeExtent(p, own.top, own.bottom);
        // Siblings before k have their centre above that of p and are pushed up; the rest,
        // including one at the same height, are pushed down.
        size_t k = 0;
        while (k < n && siblings[k].Centre() < own.Centre()) {
            ++k;
        }
        const CQMBranch* ofBranch = of->GetBranchObject();
        const double gap = ofBranch ? ofBranch->GetVerticalSpacing() : 0.0;
        // Starts at the sibling nearest to p and goes outwards, so each one is measured against a
        // neighbour that has already reached its final place.
        for (size_t j = k; j-- > 0;) {
            const double limit = j + 1 == k ? own.top : siblings[j + 1].top;
            if (siblings[j].bottom > limit - gap) {
                const double dy = limit - gap - siblings[j].bottom;
                MoveBy(siblings[j].pos, 0.0, dy, false);
                siblings[j].top += dy;
                siblings[j].bottom += dy;
            }
        }
        // With a gap of 10, p covering 100 to 140 and a sibling covering 130 to 160, the sibling
        // has to start at 150 and moves by 20. Its stored extent moves along, because the next
        // sibling is measured against it.
        for (size_t j = k; j < n; ++j) {
            const double limit = j == k ? own.bottom : siblings[j - 1].bottom;
            if (siblings[j].top < limit + gap) {
                const double dy = limit + gap - siblings[j].top;
                MoveBy(siblings[j].pos, 0.0, dy, false);
                siblings[j].top += dy;
                siblings[j].bottom += dy;
            }
        }
        p = of;
    }
    (void)keepOrder;  // sibling order is never re-sorted here
    End();
}

// Puts pos before or after a sibling and lets MoveTo push the others away. With overlap the offset
// is counted from the sibling's top and depends on the parent's direction; without it the sub-tree
// extents decide. Without a sibling the topic goes to (0, 0).
void CQMBranchManager::PlaceRelative(CQMBranchPos* pos, CQMBranchPos* sibling, bool after,
                                     bool overlap, bool placed) {
    if (pos == nullptr) {
        return;
    }
    if (sibling == nullptr) {
        MoveTo(pos, 0.0, 0.0, true, placed, true);
        return;
    }
    const CQMBranchPos* parent = pos->GetParentPosObject();
    const CQMBranch* parentBranch = parent ? parent->GetBranchObject() : nullptr;
    const int32_t d = parentBranch ? parentBranch->GetDirection() : 0;
    const double vs = parentBranch ? parentBranch->GetVerticalSpacing() : 0.0;
    const double h = SizeOf(pos).cy;
    double x = sibling->GetX();
    // Left of the parent, topics line up by their right edges. A sibling at x = 100 and 60 wide
    // with a topic 40 wide gives x = 120, so both end at 160.
    if (const CQMBranchPos* siblingParent = sibling->GetParentPosObject();
        siblingParent != nullptr && CentreX(sibling) < CentreX(siblingParent)) {
        x = sibling->GetX() + SizeOf(sibling).cx - SizeOf(pos).cx;
    }
    double y = 0.0;
    if (after && overlap) {
        y = d == 4 ? sibling->GetY() + vs + h + 1.0
                   : (d == 3 ? sibling->GetY() + 1.0 : sibling->GetY() + (vs + h) / 2.0 - 1.0);
    } else if (after) {
        double top = 10000.0;
        double bottom = -10000.0;
        SubtreeExtent(sibling, top, bottom);
        y = bottom + vs;
    } else if (overlap) {
        y = d == 4 ? sibling->GetY() - (vs + h) + 1.0
                   : (d == 3 ? sibling->GetY() - 1.0 : sibling->GetY() - (vs + h) / 2.0 + 1.0);
    } else {
        double top = 10000.0;
        double bottom = -10000.0;
        // Measures how far the topic's sub-tree reaches below its top, so that the lowest
        // descendant clears the sibling too. With the sibling at y = 200, spacing 10 and a reach
        // of 50, y becomes 140 and the sub-tree ends at 190.
        SubtreeExtent(pos, top, bottom);
        y = sibling->GetY() - vs - (bottom - pos->GetY());
    }
    MoveTo(pos, x, y, true, placed, true);
}

// A suppressed layout is reported as success although nothing is placed. Mind the arguments:
// PlaceNew takes the parent before the reference, the other way round from here.
bool CQMBranchManager::PlaceBranch(IQMBranchPos* pos, IQMBranchPos* reference,
                                   IQMBranchPos* parent) {
    if (layout_suppressed_) {
        return true;
    }
    return PlaceNew(dynamic_cast<CQMBranchPos*>(pos), nullptr, dynamic_cast<CQMBranchPos*>(parent),
                    dynamic_cast<CQMBranchPos*>(reference), 1, 0);
}

// Finds a spot for a new topic and lets MoveTo take it there. The arguments count and index
// describe a batch of new children, which must stand at the end of the parent's child list. False
// means that the parent has no branch or that no neighbour could be found to place the topic by.
bool CQMBranchManager::PlaceNew(CQMBranchPos* pos, CQMBranchPos* sibling, CQMBranchPos* parent,
                                CQMBranchPos* reference, int32_t count, int32_t index) {
    if (pos == nullptr) {
        return false;
    }
    if (parent == nullptr) {
        parent = pos->GetParentPosObject();
    }
    const CQMBranch* parentBranch = parent ? parent->GetBranchObject() : nullptr;
    if (parentBranch == nullptr) {
        return false;
    }
    const int32_t d = parentBranch->GetDirection();
    const int32_t kind = parentBranch->GetSortKind();
    const double vs = parentBranch->GetVerticalSpacing();
    const double hs = parentBranch->GetHorizontalSpacing();
    const CZRSize parentSize = parentBranch->GetSize();
    const double px = parent->GetX();
    const double py = parent->GetY();
    const CZRSize size = SizeOf(pos);
    const int32_t childCount = parent->GetChildCount();

    if (!parent->IsMainIdea()) {
        if (LevelOf(parent) < 1 && sibling != nullptr) {
            const CQMBranch* siblingBranch = sibling->GetBranchObject();
            const double x = sibling->GetX();
            const double y = sibling->GetY() + size.cy +
                             (siblingBranch ? siblingBranch->GetHorizontalSpacing() : 0.0);
            MoveTo(pos, x, y, true, true, true);
            return true;
        }
        // Index of the child just before the new one. With five children, the last two of them
        // new, index 0 gives 5 - 2 - 1 + 0 = 2, the last old child, and index 1 gives 3, the new
        // topic placed just before. A negative value means there is none.
        const int32_t j = childCount - count - 1 + index;
        double x = 0.0;
        double y = py;
        if (j < 0) {
            // A first child goes on the side facing away from the grandparent, so the tree grows
            // outwards; without a grandparent it goes right.
            const CQMBranchPos* grand = parent->GetParentPosObject();
            if (grand != nullptr && px <= grand->GetX()) {
                x = px - size.cx - hs;
            } else {
                x = px + parentSize.cx + hs;
            }
        } else {
            CQMBranchPos* t = sibling != nullptr && sibling->GetParentPosObject() == parent
                                  ? sibling
                                  : parent->GetChildPosObject(j);
            if (t == nullptr) {
                return false;
            }
            x = t->GetX();
            if (const CQMBranchPos* tParent = t->GetParentPosObject();
                tParent != nullptr && CentreX(t) < CentreX(tParent)) {
                x = t->GetX() + SizeOf(t).cx - size.cx;
            }
            // The topic lands partly over t, and the overlap pass in MoveTo spreads the column
            // both ways around it. With t at 100 and 40 high and a spacing of 10, y is 125; t must
            // then end at 115 and moves up by 25.
            y = t->GetY() + (SizeOf(t).cy + vs) / 2.0;
        }
        MoveTo(pos, x, y, true, true, true, reference, parent, true);
        return true;
    }

    // Around the main idea.
    CQMBranchPos* t = sibling;
    // In a batch the child just before the new one is used, if there is one, even when a sibling
    // was given.
    if (count > 1 || sibling == nullptr) {
        const int32_t at = childCount - count - 1 + index;
        if (at >= 0) {
            t = parent->GetChildPosObject(at);
        }
    }
    const std::vector<CQMBranchPos*> left = CollectChildrenBySide(parent, 0, pos, true);
    const std::vector<CQMBranchPos*> right = CollectChildrenBySide(parent, 1, pos, true);
    const size_t nL = left.size();
    const size_t nR = right.size();
    const auto firstPlace = [&](bool toLeft) {
        const double x = toLeft ? px - hs - size.cx : px + hs + parentSize.cx;
        const double y = d == 4 ? py - vs - parentSize.cy : py + vs;
        MoveTo(pos, x, y, true, true, true);
        return true;
    };
    if (t == nullptr && kind <= 5) {
        // Side for a topic without a neighbour, true meaning left. The row is the parent's sort
        // kind, with negative kinds using row 0, and the column comes from its direction. Sort
        // kind 2 with direction 1 reads false, so the topic goes right.
        static constexpr bool kLeft[6][4] = {
            // D 0 or 3, D 1, D 2, D 4
            {false, false, true, false},  // 0
            {false, false, true, true},   // 1
            {true, false, true, true},    // 2
            {true, false, true, false},   // 3
            {false, false, true, false},  // 4
            {true, false, true, true},    // 5
        };
        const int32_t column = d == 1 ? 1 : (d == 2 ? 2 : (d == 4 ? 3 : 0));
        return firstPlace(kLeft[kind < 0 ? 0 : kind][column]);
    }
    // An empty side takes the topic before the sibling rule is tried: the left one when the right
    // has topics, unless the direction is 1, and the right one unless the direction is 2. With
    // direction 2 and both sides empty the topic goes left.
    if (nL == 0 && nR != 0 && d != 1) {
        return firstPlace(true);
    }
    if (nR == 0) {
        if (d != 2) {
            return firstPlace(false);
        }
        if (nL == 0) {
            return firstPlace(true);
        }
    }
    // The general rule places the topic next to its sibling t; without one there is nothing to
    // place it by.
    if (t == nullptr) {
        return false;
    }
    Begin();
    PlaceByMainIdeaSibling(pos, t, parent, left, right);
    End();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Copy and paste

void CQMBranchManager::OnSaveObjects(std::vector<int32_t>& object_ids) {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    if (objects == nullptr) {
        return;
    }
    const auto& translation = objects->GetIDTranslation();
    // Fixed before the loop, because the loop appends to the same list and the added ids must not
    // be examined in turn.
    const size_t given = object_ids.size();
    const auto addIfOurs = [&](CZRObjectT<ql_ClassID>* object) {
        if (object != nullptr && objects->FindObjectById(object->GetObjectID(), false) == object) {
            object_ids.push_back(object->GetObjectID());
        }
    };
    for (size_t i = 0; i < given; ++i) {
        int32_t id = object_ids[i];
        if (const auto mapped = translation.find(id); mapped != translation.end()) {
            id = mapped->second;
        }
        auto* item = dynamic_cast<CQPTreeItem*>(objects->FindObjectById(id, false));
        if (item == nullptr || item->GetClassID() != kQPClassTreeItem) {
            continue;
        }
        CQMBranchPos* pos = GetPos(item);
        if (pos == nullptr) {
            continue;
        }
        // Branch and position are objects of their own, so their ids have to join the list for
        // them to be saved with the tree item.
        addIfOurs(pos->GetBranchObject());
        addIfOurs(pos);
    }
}

// Enters the loaded branches and positions into the maps, then places the pasted sub-trees.
// Parameter 0 carries the id of the tree item to paste under; without it PlaceNew falls back to
// each topic's own parent. A task or tree item that already has an entry keeps it.
void CQMBranchManager::OnObjectsLoaded(std::vector<int32_t> object_ids,
                                       std::map<int32_t, int32_t> parameters) {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    auto* prop = GetCurrentStateAs<CQMBranchManagerProp>();
    if (objects == nullptr || prop == nullptr) {
        return;
    }
    CQMBranchPos* target = nullptr;
    if (const auto key = parameters.find(0); key != parameters.end()) {
        target = GetPos(dynamic_cast<CQPTreeItem*>(objects->FindObjectById(key->second, false)));
    }
    CQMEventManager* events = Events();
    std::vector<CQMBranchPos*> pasted;
    for (int32_t id : object_ids) {
        CZRObjectT<ql_ClassID>* object = objects->FindObjectById(id, false);
        if (auto* branch = dynamic_cast<CQMBranch*>(object)) {
            CQPTask* task = branch->GetTaskObject();
            if (task != nullptr && GetBranch(task) == nullptr) {
                prop->tasks.emplace(hmp::mindmap::MakeRef(task), hmp::mindmap::MakeRef(branch));
                if (events) {
                    events->PostBranchAdd(branch);
                }
            }
        } else if (auto* pos = dynamic_cast<CQMBranchPos*>(object)) {
            CQPTreeItem* item = pos->GetTreeItemObject();
            if (item != nullptr && GetPos(item) == nullptr) {
                prop->treeItems.emplace(hmp::mindmap::MakeRef(item), hmp::mindmap::MakeRef(pos));
                if (events) {
                    events->PostBranchPosAdd(pos);
                }
                pasted.push_back(pos);
            }
        }
    }
    // Only the tops of the pasted sub-trees are placed; the rest move with them.
    std::vector<CQMBranchPos*> tops;
    for (CQMBranchPos* pos : pasted) {
        const CQMBranchPos* parent = pos->GetParentPosObject();
        if (parent == nullptr || std::find(object_ids.begin(), object_ids.end(),
                                           parent->GetObjectID()) == object_ids.end()) {
            tops.push_back(pos);
        }
    }
    // All tops are marked unplaced before the first one is placed, because ResolveOverlaps and
    // SubtreeExtent skip unplaced topics. Tops still waiting for their turn thus neither push nor
    // get pushed from their old coordinates.
    for (CQMBranchPos* pos : tops) {
        pos->SetPlaced(false);
    }
    const int32_t n = static_cast<int32_t>(tops.size());
    // PlaceNew derives the preceding child from n and i, so it relies on the tops being the
    // parent's last n children, in this order.
    for (int32_t i = 0; i < n; ++i) {
        PlaceNew(tops[static_cast<size_t>(i)], nullptr, target, nullptr, n, i);
        tops[static_cast<size_t>(i)]->SetPlaced(true);
    }
}
