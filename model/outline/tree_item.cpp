/*
 * Represents one node of an outline as a record of references: parent, children, the object it
 * stands for, and the master or linked items that show the same object elsewhere. Queries read the
 * record, while structural edits are handed to the item's manager. The small methods ending in Ref
 * change one side of a parent and child link, so a caller has to update both items. The master
 * links are kept on both sides by AddLinkedItem and RemoveLinkedItem, with SetMaster as the step
 * that moves an item between masters. Walks up the parents are written to end even if the chain
 * loops.
 */
#include "model/outline/tree_item.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <set>

#include "framework/kernel/record_storage.h"
#include "framework/persistence/arch.h"
#include "model/outline/project.h"
#include "model/outline/tree_item_manager.h"
#include "model/tasks/task.h"

CQPTreeItem::CQPTreeItem(CZRContextT<ql_ClassID>* context) : CZRKernelObject(context) {}

CZRObjectT<ql_ClassID>* CQPTreeItem::Create(CZRContextT<ql_ClassID>* context) {
    return new CQPTreeItem(context);
}

void CQPTreeItem::Serialize(CZRArch& archive) {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    CQPTreeItemProp* prop = GetCurrentState();
    if (objects == nullptr || prop == nullptr) {
        return;
    }
    if (archive.IsStoring()) {
        // The manager reference is a member of the item and not a field of the record, so it is
        // stored by hand ahead of the fields. Loading has to read the two in the same order.
        objects->WriteObjectRef(archive, manager_);
        hmp::framework::StoreFields(archive, *objects, CQPTreeItemProp::Fields(*prop));
    } else {
        objects->ReadObjectRef(archive, manager_);
        hmp::framework::LoadFields(archive, *objects, CQPTreeItemProp::Fields(*prop));
        // A live item never lists a missing child or mirror: such an entry is damage.
        const auto missing = [](const auto& ref) { return ref.GetObjectID() == -1; };
        if (std::any_of(prop->children.begin(), prop->children.end(), missing) ||
            std::any_of(prop->linkedItems.begin(), prop->linkedItems.end(), missing)) {
            archive.SetFailed();
        }
    }
}

CQPTreeItemManager* CQPTreeItem::GetManager() const {
    return manager_.Get();
}

void CQPTreeItem::SetTreeItemManager(CQPTreeItemManager* manager) {
    manager_ = manager;
}

CQPTreeItemObject* CQPTreeItem::GetObjectRef() const {
    const CQPTreeItemProp* prop = State();
    return prop ? prop->object.Get() : nullptr;
}

CQPTask* CQPTreeItem::GetTaskRef() const {
    CQPTreeItemObject* object = GetObjectRef();
    return object ? object->GetTask() : nullptr;
}

bool CQPTreeItem::IsOutlineObject() const {
    CQPTreeItemObject* object = GetObjectRef();
    return object && object->IsOutlineObject();
}

bool CQPTreeItem::IsProjectItem() const {
    CQPTreeItemObject* object = GetObjectRef();
    return object && object->StandsForProject();
}

// A deleted item answers null here, whereas GetObjectRef and GetTaskRef go on returning what the
// record holds.
IQPTask* CQPTreeItem::GetObject() const {
    if (IsDeleted()) {
        return nullptr;
    }
    return GetTaskRef();
}

// Gives the project this item stands for, unlike GetProject, which gives the project owning the
// outline the item lies in. IsProjectItem has already established that the object is not null.
IQPProject* CQPTreeItem::GetObjectProject() const {
    if (IsDeleted() || !IsProjectItem()) {
        return nullptr;
    }
    return GetObjectRef()->GetProject();
}

// Searches the parent's list by object id. The result is -1 for an item without a parent and also
// when the parent does not list it. It is independent of the stored number that GetPosition
// returns.
int32_t CQPTreeItem::GetIndexInParent() const {
    const CQPTreeItem* parent = GetParentItem();
    const CQPTreeItemProp* prop = parent ? parent->State() : nullptr;
    if (prop == nullptr) {
        return -1;
    }
    for (size_t i = 0; i < prop->children.size(); ++i) {
        if (prop->children[i].GetObjectID() == GetObjectID()) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// Counts the ancestors and subtracts one: a root has level -1, its child 0 and a grandchild 1.
int32_t CQPTreeItem::GetLevel() const {
    // A damaged parent chain that loops must not hang: each item is passed once. Outlines are
    // shallow, so the first items passed are searched in place; only a deep chain takes a set.
    constexpr size_t kInPlace = 32;
    // The item itself is entered first, so a loop leading back to the start ends the walk too. An
    // item that is its own parent gets level -1.
    std::array<const CQPTreeItem*, kInPlace> near{this};
    size_t nearCount = 1;
    std::set<const CQPTreeItem*> far;
    int32_t level = -1;
    for (const CQPTreeItem* p = GetParentItem(); p != nullptr; p = p->GetParentItem()) {
        const auto nearEnd = near.begin() + static_cast<std::ptrdiff_t>(nearCount);
        if (std::find(near.begin(), nearEnd, p) != nearEnd) {
            break;
        }
        // With the item in the first slot, the array has room for 31 ancestors; from the 32nd on
        // they go to the set. A loop back into the array is caught by the search above, and one
        // back into the set by the failed insert.
        if (nearCount < kInPlace) {
            near[nearCount++] = p;
        } else if (!far.insert(p).second) {
            break;
        }
        ++level;
    }
    return level;
}

// Gives the same answer as GetLevel() == 0 without the full walk, so a change to where GetLevel
// stops must be repeated here.
bool CQPTreeItem::IsTopLevel() const {
    // The walk of GetLevel stops at an item it has passed: level 0 is one parent, then none or
    // one passed already.
    const CQPTreeItem* parent = GetParentItem();
    if (parent == nullptr || parent == this) {
        return false;
    }
    const CQPTreeItem* grandparent = parent->GetParentItem();
    // If the parent's parent is this item, GetLevel counts the parent, meets this item again and
    // stops at 0, so the item is top level. The same holds for a parent that is its own parent.
    return grandparent == nullptr || grandparent == this || grandparent == parent;
}

int32_t CQPTreeItem::GetPosition() const {
    const CQPTreeItemProp* prop = State();
    return prop ? prop->position : -1;
}

void CQPTreeItem::ShiftLeft() {
    if (CQPTreeItemManager* manager = GetManager()) {
        manager->ShiftLeft(this);
    }
}

void CQPTreeItem::ShiftRight() {
    if (CQPTreeItemManager* manager = GetManager()) {
        manager->ShiftRight(this);
    }
}

// The manager is taken from the parent's master, or from the parent if it has none, while the
// parent itself is passed on as it stands. ShiftLeft and ShiftRight use the item's own manager
// instead.
void CQPTreeItem::MoveUp() {
    CQPTreeItem* parent = GetParentItem();
    if (parent == nullptr) {
        return;
    }
    CQPTreeItem* master = parent->GetMasterOrSelf();
    if (CQPTreeItemManager* manager = master->GetManager()) {
        manager->MoveUp(parent, GetIndexInParent());
    }
}

void CQPTreeItem::MoveDown() {
    CQPTreeItem* parent = GetParentItem();
    if (parent == nullptr) {
        return;
    }
    CQPTreeItem* master = parent->GetMasterOrSelf();
    if (CQPTreeItemManager* manager = master->GetManager()) {
        manager->MoveDown(parent, GetIndexInParent());
    }
}

// The search starts at the parent, so an item is not its own ancestor unless the chain loops. A
// null argument gives true, as though null sat above each root.
bool CQPTreeItem::HasAncestor(IQPTreeItem* item) const {
    // A damaged parent chain may loop: the leading walk compares every item it steps on and
    // stops once it meets the trailing one, by which time it has passed every item of the loop.
    const CQPTreeItem* trailing = this;
    const CQPTreeItem* leading = this;
    for (;;) {
        // The leading walk takes two steps for each one of the trailing walk. For this item and B
        // as each other's parents, the first round ends with leading on this item and trailing on
        // B. In the second round both stand on this item and the search stops, having compared
        // both.
        for (int step = 0; step < 2; ++step) {
            leading = leading->GetParentItem();
            if (leading == nullptr) {
                return item == nullptr;
            }
            if (static_cast<const IQPTreeItem*>(leading) == item) {
                return true;
            }
        }
        trailing = trailing->GetParentItem();
        if (trailing == leading) {
            return item == nullptr;
        }
    }
}

void CQPTreeItem::ChangeParent(IQPTreeItem* newParent, int32_t position) {
    auto* parent = dynamic_cast<CQPTreeItem*>(newParent);
    CQPTreeItemManager* manager = GetManager();
    if (parent == nullptr || manager == nullptr) {
        return;
    }
    manager->ChangeParent(this, parent, position);
}

int32_t CQPTreeItem::GetLinkedItemCount() const {
    const CQPTreeItemProp* prop = State();
    return prop ? static_cast<int32_t>(prop->linkedItems.size()) : 0;
}

IQPTreeItemManager* CQPTreeItem::GetTreeItemManager() const {
    return GetManager();
}

CQPTreeItem* CQPTreeItem::GetParentItem() const {
    const CQPTreeItemProp* prop = State();
    return prop ? prop->parent.Get() : nullptr;
}

CQPTreeItem* CQPTreeItem::GetChildItem(int32_t i) const {
    const CQPTreeItemProp* prop = State();
    if (prop == nullptr || i < 0 || i >= static_cast<int32_t>(prop->children.size())) {
        return nullptr;
    }
    return prop->children[i].Get();
}

CQPTreeItem* CQPTreeItem::GetLinkedTreeItem(int32_t i) const {
    const CQPTreeItemProp* prop = State();
    if (prop == nullptr || i < 0 || i >= static_cast<int32_t>(prop->linkedItems.size())) {
        return nullptr;
    }
    return prop->linkedItems[i].Get();
}

CQPProject* CQPTreeItem::GetProject() const {
    CQPTreeItemManager* manager = GetManager();
    return manager ? manager->GetOwnerProject() : nullptr;
}

CQPTreeItem* CQPTreeItem::GetMaster() const {
    const CQPTreeItemProp* prop = State();
    return prop ? prop->master.Get() : nullptr;
}

void CQPTreeItem::SetObject(CQPTreeItemObject* object) {
    if (CQPTreeItemProp* prop = GetCurrentState()) {
        prop->object = object;
    }
}

// May be called on the master or on a linked item. For a master M with linked items L1 and L2, a
// call on L2 resolves to M and then sets M, L1 and L2. One level is enough because linked items
// have none of their own.
void CQPTreeItem::SetObjectEverywhere(CQPTreeItemObject* object) {
    CQPTreeItem* master = GetMasterOrSelf();
    master->SetObject(object);
    for (int32_t i = 0; i < master->GetLinkedItemCount(); ++i) {
        if (CQPTreeItem* linked = master->GetLinkedTreeItem(i)) {
            linked->SetObject(object);
        }
    }
}

// Changes the stored number alone; the order of the parent's children stays as it is.
void CQPTreeItem::SetPosition(int32_t position) {
    if (CQPTreeItemProp* prop = GetCurrentState()) {
        prop->position = position;
    }
}

CQPTreeItem* CQPTreeItem::InsertChild(int32_t index) {
    CQPTreeItemManager* manager = GetManager();
    return manager ? manager->InsertChild(this, index) : nullptr;
}

void CQPTreeItem::DeleteChildAt(int32_t index) {
    if (CQPTreeItemManager* manager = GetManager()) {
        manager->DeleteChildAt(this, index);
    }
}

void CQPTreeItem::DeleteEverywhere() {
    if (CQPTreeItemManager* manager = GetManager()) {
        manager->DeleteEverywhere(this);
    }
}

// Accepts just an item that is both the root of its outline and a master; others give null. The
// insertion goes to this item's master through the master's manager, even when the call is made on
// a linked item.
CQPTreeItem* CQPTreeItem::InsertProjectItem(int32_t index, CQPTreeItem* projectRootItem) {
    if (projectRootItem == nullptr || !projectRootItem->IsRoot() || !projectRootItem->IsMaster()) {
        return nullptr;
    }
    CQPTreeItem* target = GetMasterOrSelf();
    CQPTreeItemManager* manager = target->GetManager();
    return manager ? manager->InsertProjectItem(target, index, projectRootItem) : nullptr;
}

// Changes this item's list only. The caller must also call SetParentRef on the child, since
// OnCheckLoad refuses an item that lists a child naming another parent.
void CQPTreeItem::InsertChildRef(int32_t index, CQPTreeItem* child) {
    CQPTreeItemProp* prop = GetCurrentState();
    if (prop == nullptr) {
        return;
    }
    // An index out of range is pulled to the nearest end: with three children, 9 becomes 3 and
    // appends, and -1 becomes 0.
    index = std::clamp<int32_t>(index, 0, static_cast<int32_t>(prop->children.size()));
    CZRObjectPtrT<CQPTreeItem, ql_ClassID> ref;
    ref = child;
    prop->children.insert(prop->children.begin() + index, ref);
}

void CQPTreeItem::AppendChildRef(CQPTreeItem* child) {
    InsertChildRef(GetChildCount(), child);
}

// Matches by object id and removes the first entry found. The child's own parent reference stays
// until SetParentRef changes it.
void CQPTreeItem::RemoveChildRef(CQPTreeItem* child) {
    CQPTreeItemProp* prop = GetCurrentState();
    if (prop == nullptr || child == nullptr) {
        return;
    }
    const int32_t id = child->GetObjectID();
    auto it = std::find_if(prop->children.begin(), prop->children.end(),
                           [id](const auto& ref) { return ref.GetObjectID() == id; });
    if (it != prop->children.end()) {
        prop->children.erase(it);
    }
}

void CQPTreeItem::SwapChildren(int32_t a, int32_t b) {
    CQPTreeItemProp* prop = GetCurrentState();
    // A missing record counts as zero children, so the range test below also keeps prop from being
    // dereferenced when null.
    const auto count = prop ? static_cast<int32_t>(prop->children.size()) : 0;
    if (a < 0 || b < 0 || a >= count || b >= count) {
        return;
    }
    std::swap(prop->children[a], prop->children[b]);
}

// Sets both directions of the link. An item already listed is not added twice, but its master is
// still written. A former master's list is not cleaned here, which is why SetMaster detaches
// first.
void CQPTreeItem::AddLinkedItem(CQPTreeItem* item) {
    CQPTreeItemProp* prop = GetCurrentState();
    if (prop == nullptr || item == nullptr) {
        return;
    }
    const int32_t id = item->GetObjectID();
    const bool listed = std::any_of(prop->linkedItems.begin(), prop->linkedItems.end(),
                                    [id](const auto& ref) { return ref.GetObjectID() == id; });
    if (!listed) {
        CZRObjectPtrT<CQPTreeItem, ql_ClassID> ref;
        ref = item;
        prop->linkedItems.push_back(ref);
    }
    if (CQPTreeItemProp* itemProp = item->GetCurrentState()) {
        itemProp->master = this;
    }
}

void CQPTreeItem::RemoveLinkedItem(CQPTreeItem* item) {
    CQPTreeItemProp* prop = GetCurrentState();
    if (prop == nullptr || item == nullptr) {
        return;
    }
    const int32_t id = item->GetObjectID();
    std::erase_if(prop->linkedItems, [id](const auto& ref) { return ref.GetObjectID() == id; });
    // The item's master is cleared even if this item did not list it, so call this on the item's
    // actual master.
    if (CQPTreeItemProp* itemProp = item->GetCurrentState()) {
        itemProp->master = nullptr;
    }
}

void CQPTreeItem::SetMaster(CQPTreeItem* master) {
    // The old link goes first. Otherwise the old master would still list this item while its
    // record named the new one, and OnCheckLoad refuses that state.
    if (CQPTreeItem* old = GetMaster()) {
        old->RemoveLinkedItem(this);
    }
    // Null means detach only: the item keeps its object and becomes independent.
    if (master == nullptr) {
        return;
    }
    // Resolving first keeps the links one level deep. If M is the master of L, calling
    // SetMaster(L) on another item links that item to M.
    master = master->GetMasterOrSelf();
    master->AddLinkedItem(this);
    // A linked item stands for the same object as its master, so the object is taken over with the
    // link.
    SetObject(master->GetObjectRef());
}

// The child's half of the link; the parent's list is changed separately by InsertChildRef or
// RemoveChildRef.
void CQPTreeItem::SetParentRef(CQPTreeItem* parent) {
    if (CQPTreeItemProp* prop = GetCurrentState()) {
        prop->parent = parent;
    }
}
