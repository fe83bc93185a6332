/*
 * Carries out structural edits on a project's outline and keeps its items' positions in step. An
 * item can have mirrors in other outlines, linked to it as their master: commands go to the master
 * and are repeated on its mirrors by child index, which relies on both having their children in
 * the same order. SetParent, CreateTreeItem and DeleteTreeItem change one outline and post events,
 * and the commands build on them. Link batches gather the tasks involved and report the links
 * between them. Delivered events mark the outline as changed, and the end of the flush renumbers
 * it.
 */
#include "model/outline/tree_item_manager.h"

#include <algorithm>
#include <vector>

#include "framework/kernel/cached_cast.h"
#include "framework/kernel/kernel.h"
#include "framework/kernel/kernel_event_manager.h"
#include "framework/kernel/record_storage.h"
#include "framework/persistence/arch.h"
#include "model/outline/event_manager.h"
#include "model/outline/project.h"
#include "model/outline/tree_item_algorithm.h"
#include "model/scheduling/link_manager.h"
#include "model/tasks/task.h"

CQPTreeItemManager::CQPTreeItemManager(CZRContextT<ql_ClassID>* context)
    : CZRKernelManager<ql_ClassID>(context) {}

CZRObjectT<ql_ClassID>* CQPTreeItemManager::Create(CZRContextT<ql_ClassID>* context) {
    return new CQPTreeItemManager(context);
}

void CQPTreeItemManager::Serialize(CZRArch& archive) {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    auto* prop = GetCurrentStateAs<CQPTreeItemManagerProp>();
    if (objects == nullptr || prop == nullptr) {
        return;
    }
    // The project reference comes before the state fields in both directions; reading must follow
    // the order of writing.
    if (archive.IsStoring()) {
        objects->WriteObjectRef(archive, project_);
    } else {
        objects->ReadObjectRef(archive, project_);
    }
    hmp::framework::SerializeFields(archive, *objects, CQPTreeItemManagerProp::Fields(*prop));
}

void CQPTreeItemManager::OnCreated() {
    // Renumbering depends on this registration, since OnEvent, OnFlushBegin and OnFlushEnd do
    // their work as listener calls.
    if (IZRKernel<ql_ClassID>* kernel = GetKernel()) {
        kernel->GetKernelEventManager()->AddListener(this);
    }
}

IQPProject* CQPTreeItemManager::GetProject() const {
    return project_.Get();
}

CQPProject* CQPTreeItemManager::GetOwnerProject() const {
    return project_.Get();
}

void CQPTreeItemManager::SetProject(CQPProject* project) {
    project_ = project;
}

CQPTreeItem* CQPTreeItemManager::GetRoot() const {
    auto* prop = const_cast<CQPTreeItemManager*>(this)->GetCurrentStateAs<CQPTreeItemManagerProp>();
    return prop ? prop->rootItem.Get() : nullptr;
}

// A null start means the whole outline below the root. If there is no root either, the walk gets a
// null start and is done at once.
IteratorT<CQPTreeItem*> CQPTreeItemManager::CreateItemIterator(CQPTreeItem* startItem,
                                                               bool includeProjects) {
    return IteratorT<CQPTreeItem*>(std::make_unique<CTreeItemAlgorithm>(
        this, startItem ? startItem : GetRoot(), 1, includeProjects));
}

IteratorT<IQPTreeItem*> CQPTreeItemManager::CreateIterator(IQPTreeItem* startItem,
                                                           bool includeProjects) {
    // A null start and one that is not a CQPTreeItem both end up as null here, and so walk from
    // the root.
    auto* start = dynamic_cast<CQPTreeItem*>(startItem);
    return IteratorT<IQPTreeItem*>(
        std::make_unique<CTreeItemAlgorithm>(this, start ? start : GetRoot(), 1, includeProjects));
}

IteratorT<IQPTreeItem*> CQPTreeItemManager::CreateReverseIterator(IQPTreeItem* startItem,
                                                                  bool includeProjects) {
    auto* start = dynamic_cast<CQPTreeItem*>(startItem);
    return IteratorT<IQPTreeItem*>(
        std::make_unique<CTreeItemAlgorithm>(this, start ? start : GetRoot(), -1, includeProjects));
}

IteratorT<IQPTreeItem*> CQPTreeItemManager::CreateTaskOnlyIterator(IQPTreeItem* startItem,
                                                                   bool includeProjects) {
    auto* start = dynamic_cast<CQPTreeItem*>(startItem);
    return IteratorT<IQPTreeItem*>(std::make_unique<CTreeItemAlgorithmTaskOnly>(
        this, start ? start : GetRoot(), 1, includeProjects));
}

IteratorT<IQPTreeItem*> CQPTreeItemManager::CreateReverseTaskOnlyIterator(IQPTreeItem* startItem,
                                                                          bool includeProjects) {
    auto* start = dynamic_cast<CQPTreeItem*>(startItem);
    return IteratorT<IQPTreeItem*>(std::make_unique<CTreeItemAlgorithmTaskOnly>(
        this, start ? start : GetRoot(), -1, includeProjects));
}

CQPEventManager* CQPTreeItemManager::Events() const {
    return GetEventManager(GetObjectManager());
}

// Transactions nest: ShiftLeft opens one and ChangeParent opens more inside it. Each Begin
// therefore needs its End on the same path, which is why the commands make their checks before
// calling it.
void CQPTreeItemManager::Begin() {
    if (IZRKernel<ql_ClassID>* kernel = GetKernel()) {
        kernel->BeginTransaction();
    }
}

void CQPTreeItemManager::End() {
    if (IZRKernel<ql_ClassID>* kernel = GetKernel()) {
        kernel->EndTransaction();
    }
}

// The root is made directly because CreateTreeItem needs a parent. It has position 0, and
// RenumberPositions, whose walk leaves out the start item, counts from 1.
void CQPTreeItemManager::CreateRootItem() {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    auto* prop = GetCurrentStateAs<CQPTreeItemManagerProp>();
    auto* root =
        objects ? dynamic_cast<CQPTreeItem*>(objects->CreateObject(kQPClassTreeItem)) : nullptr;
    if (root == nullptr || prop == nullptr) {
        return;
    }
    prop->rootItem = root;
    root->SetTreeItemManager(this);
    root->SetPosition(0);
    if (CQPEventManager* events = Events()) {
        events->PostEventTreeItemAdd(root);
    }
}

void CQPTreeItemManager::SetParent(CQPTreeItem* item, CQPTreeItem* newParent, int32_t position) {
    SetParent(item, newParent, position, Events());
}

// Moves an item within one outline, without touching its mirrors. A null event manager makes the
// move silent, and a null new parent detaches the item.
void CQPTreeItemManager::SetParent(CQPTreeItem* item, CQPTreeItem* newParent, int32_t position,
                                   CQPEventManager* events) {
    // This stops an item from becoming its own parent; deeper loops are refused earlier, by the
    // ancestor check in ChangeParent.
    if (item == nullptr || item == newParent) {
        return;
    }
    CQPTreeItem* oldParent = item->GetParentItem();
    // A move to the place the item already has posts no event. Position -1 does not count as the
    // same place, so it still sends the item to the end of its own parent.
    if (newParent == oldParent && (oldParent == nullptr || position == item->GetIndexInParent())) {
        return;
    }
    // The item leaves its old list first, so under the same parent the position counts without it:
    // moving A in A, B, C to position 2 gives B, C, A.
    if (oldParent != nullptr) {
        oldParent->RemoveChildRef(item);
    }
    if (newParent != nullptr) {
        if (position == -1) {
            newParent->AppendChildRef(item);
        } else {
            newParent->InsertChildRef(position, item);
        }
        item->SetParentRef(newParent);
    }
    if (events != nullptr) {
        events->PostEventTreeItemChangeParent(item, oldParent, newParent);
    }
}

// Adds one item to this outline. With a master the new item becomes its mirror; with null it is a
// master itself. Mirrors under other parents are left to the caller.
CQPTreeItem* CQPTreeItemManager::CreateTreeItem(CQPTreeItem* parent, int32_t index,
                                                CQPTreeItem* master) {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    if (parent == nullptr || objects == nullptr) {
        return nullptr;
    }
    // With three children, index 9 becomes 3 and -1 becomes 0.
    index = std::clamp(index, 0, parent->GetChildCount());
    auto* item = hmp::framework::CachedCast<CQPTreeItem>(objects->CreateObject(kQPClassTreeItem));
    if (item == nullptr) {
        return nullptr;
    }
    // OnEvent finds the outline an event belongs to through the item's manager, so the manager is
    // set before the event is posted.
    item->SetTreeItemManager(this);
    CQPEventManager* events = GetEventManager(objects);
    if (events != nullptr) {
        events->PostEventTreeItemAdd(item);
    }
    SetParent(item, parent, index, events);
    item->SetMaster(master);
    // The task has gained an item, which EndLinkBatch needs to know when it picks the links to
    // report.
    if (master != nullptr) {
        if (CQPTask* task = master->GetTaskRef()) {
            added_tasks_.insert(task);
        }
    }
    return item;
}

// Deletes an item and its subtree in this outline, deepest items first. Mirrors in other outlines
// are not followed; DeleteChildAt and DeleteEverywhere see to them.
void CQPTreeItemManager::DeleteTreeItem(CQPTreeItem* item) {
    if (item == nullptr || item->IsDeleted()) {
        return;
    }
    // Children first; a damaged list naming a deleted child is passed over.
    while (CQPTreeItem* child = item->GetChildItem(0)) {
        // Taking the child off the list is what lets the loop advance, because it looks at index 0
        // each time.
        if (child->IsDeleted()) {
            item->RemoveChildRef(child);
            continue;
        }
        DeleteTreeItem(child);
    }
    // The event carries the task and the parent, so it is posted while the item is still attached.
    if (CQPEventManager* events = Events()) {
        events->PostEventTreeItemDel(item, item->GetTaskRef(), item->GetParentItem());
    }
    SetParent(item, nullptr, -1);
    // DeleteEverywhere takes the first linked item until none is left, and so relies on a deleted
    // mirror being released from its master here.
    item->SetMaster(nullptr);
    if (CQPTask* task = item->GetTaskRef()) {
        removed_tasks_.insert(task);
    }
    item->MarkDeleted();
}

// Mirrors the children of source below newItem, level by level, with each source child as the
// master of its copy. The caller creates newItem itself.
void CQPTreeItemManager::CopySubtree(CQPTreeItem* newItem, CQPTreeItem* source) {
    for (int32_t i = 0; i < source->GetChildCount(); ++i) {
        CQPTreeItem* child = source->GetChildItem(i);
        if (child == nullptr) {
            continue;
        }
        CQPTreeItem* copy = CreateTreeItem(newItem, i, child);
        if (copy == nullptr) {
            continue;
        }
        // The copy is given the child's own object, so both items stand for the same task.
        copy->SetObject(child->GetObjectRef());
        if (child->GetChildCount() > 0) {
            CopySubtree(copy, child);
        }
    }
}

// Swaps the item with the sibling above it, in this outline alone; MoveUp repeats the step on the
// mirrors. A first child (index 0) and an item without a parent (index -1) stay put.
void CQPTreeItemManager::MoveItemUp(CQPTreeItem* item) {
    CQPTreeItem* parent = item ? item->GetParentItem() : nullptr;
    const int32_t index = item ? item->GetIndexInParent() : -1;
    if (parent == nullptr || index <= 0) {
        return;
    }
    Begin();
    CQPTreeItem* neighbour = parent->GetChildItem(index - 1);
    parent->SwapChildren(index, index - 1);
    if (CQPEventManager* events = Events()) {
        // The swap moves two items, so the neighbour gets the opposite event.
        events->PostEventTreeItemMoveUp(item);
        events->PostEventTreeItemMoveDown(neighbour);
    }
    End();
}

// The counterpart of MoveItemUp, run inside the transaction that MoveDown opens. Of three
// children, the one at index 2 stays, since 2 + 1 is not below 3.
void CQPTreeItemManager::MoveItemDown(CQPTreeItem* item) {
    CQPTreeItem* parent = item ? item->GetParentItem() : nullptr;
    const int32_t index = item ? item->GetIndexInParent() : -1;
    if (parent == nullptr || index < 0 || index + 1 >= parent->GetChildCount()) {
        return;
    }
    CQPTreeItem* neighbour = parent->GetChildItem(index + 1);
    parent->SwapChildren(index, index + 1);
    if (CQPEventManager* events = Events()) {
        events->PostEventTreeItemMoveDown(item);
        events->PostEventTreeItemMoveUp(neighbour);
    }
}

// Batches nest: the outermost one empties the task sets, and inner ones go on adding to them.
void CQPTreeItemManager::BeginLinkBatch() {
    if (link_batch_depth_++ == 0) {
        removed_tasks_.clear();
        added_tasks_.clear();
    }
}

void CQPTreeItemManager::EndLinkBatch() {
    if (link_batch_depth_ > 0) {
        --link_batch_depth_;
    }
    // An inner batch reports nothing, so that a link whose two tasks were touched in different
    // inner batches is still seen.
    if (link_batch_depth_ != 0) {
        return;
    }
    // Most batches insert or delete items of masters without mirrors: no task is listed.
    if (removed_tasks_.empty() && added_tasks_.empty()) {
        return;
    }
    CQPLinkManager* links = GetLinkManagerObject(GetObjectManager());
    CQPEventManager* events = Events();
    if (links != nullptr && events != nullptr) {
        // The links whose two tasks both lost, or both gained, items; in the links' order.
        std::vector<int32_t> removed;
        std::vector<int32_t> added;
        for (auto it = links->CreateLinkIterator(); !it.IsDone(); it.Next()) {
            CQPLink* link = it.GetCurrent();
            if (link == nullptr) {
                continue;
            }
            // Both ends must be listed. With tasks 4 and 5 in the set, a link from 4 to 5 is
            // reported, but one from 5 to 9 is not.
            if (removed_tasks_.count(link->GetFrom()) != 0 &&
                removed_tasks_.count(link->GetTo()) != 0) {
                removed.push_back(link->GetObjectID());
            }
            if (added_tasks_.count(link->GetFrom()) != 0 &&
                added_tasks_.count(link->GetTo()) != 0) {
                added.push_back(link->GetObjectID());
            }
        }
        if (!removed.empty()) {
            events->PostEventTreeItemLinksForDelTreeItems(std::move(removed));
        }
        if (!added.empty()) {
            events->PostEventTreeItemLinksForAddTreeItems(std::move(added));
        }
    }
    // The sets are emptied even when there was no link or event manager to report through, so
    // nothing carries over into the next batch.
    removed_tasks_.clear();
    added_tasks_.clear();
}

// Inserts a new item under a parent and a mirror of it under each of the parent's mirrors. The
// result is the new child of the parent that was passed in, whether that is a master or a mirror.
CQPTreeItem* CQPTreeItemManager::InsertChild(CQPTreeItem* parent, int32_t index) {
    if (parent == nullptr) {
        return nullptr;
    }
    // A mirror passes the insertion to its master, whose own pass then creates the child below
    // this mirror as well.
    if (!parent->IsMaster()) {
        CQPTreeItem* master = parent->GetMaster();
        if (CQPTreeItemManager* manager = master->GetManager()) {
            manager->InsertChild(master, index);
        }
        // The new child is already in the list, hence the limit of count - 1. With three children
        // before and index 9, the master inserts at 3, and 9 is cut to 3 here too.
        return parent->GetChildItem(std::clamp(index, 0, parent->GetChildCount() - 1));
    }
    BeginLinkBatch();
    // The index is limited once, before the loop, so that the mirrors use the same place as the
    // master.
    index = std::clamp(index, 0, parent->GetChildCount());
    CQPTreeItem* item = CreateTreeItem(parent, index, nullptr);
    for (int32_t i = 0; item != nullptr && i < parent->GetLinkedItemCount(); ++i) {
        CQPTreeItem* linked = parent->GetLinkedTreeItem(i);
        if (linked != nullptr && linked->GetManager() != nullptr) {
            linked->GetManager()->CreateTreeItem(linked, index, item);
        }
    }
    EndLinkBatch();
    return item;
}

// Under a master parent, the child at this index goes from the mirrors as well; under a mirror
// parent, it goes from this outline alone.
void CQPTreeItemManager::DeleteChildAt(CQPTreeItem* parent, int32_t index) {
    if (parent == nullptr) {
        return;
    }
    BeginLinkBatch();
    // The mirrors go first, while the master child they are linked to still exists.
    if (parent->IsMaster()) {
        for (int32_t i = 0; i < parent->GetLinkedItemCount(); ++i) {
            CQPTreeItem* linked = parent->GetLinkedTreeItem(i);
            CQPTreeItem* child = linked ? linked->GetChildItem(index) : nullptr;
            if (child != nullptr && linked->GetManager() != nullptr) {
                linked->GetManager()->DeleteTreeItem(child);
            }
        }
    }
    if (CQPTreeItem* child = parent->GetChildItem(index)) {
        DeleteTreeItem(child);
    }
    EndLinkBatch();
}

// Works from the item's own list of mirrors and so needs no index. A mirror passed in is deleted
// alone, and its master stays.
void CQPTreeItemManager::DeleteEverywhere(CQPTreeItem* item) {
    if (item == nullptr) {
        return;
    }
    BeginLinkBatch();
    if (item->IsMaster()) {
        while (CQPTreeItem* linked = item->GetLinkedTreeItem(0)) {
            CQPTreeItemManager* manager = linked->GetManager();
            // Such an entry cannot be deleted through a manager; it must still leave the list, or
            // the loop would meet it again without end.
            if (manager == nullptr || linked->IsDeleted()) {
                item->RemoveLinkedItem(linked);
                continue;
            }
            manager->DeleteTreeItem(linked);
        }
    }
    DeleteTreeItem(item);
    EndLinkBatch();
}

// Shows another project's outline below parent, as a mirror of that project's root item and of the
// subtree under it. The root item passed must be a master, not a mirror of one. The result is the
// last mirror created, which may lie in another outline than parent.
CQPTreeItem* CQPTreeItemManager::InsertProjectItem(CQPTreeItem* parent, int32_t index,
                                                   CQPTreeItem* projectRootItem) {
    if (parent == nullptr || projectRootItem == nullptr || !projectRootItem->IsMaster()) {
        return nullptr;
    }
    // Starting from the master lets the loop below reach the parent's mirrors, including the one
    // that may have been passed in.
    parent = parent->GetMasterOrSelf();
    // A project shown inside its own outline would mirror itself without end.
    if (parent->GetProject() == projectRootItem->GetProject()) {
        return nullptr;
    }
    CQPTreeItemManager* manager = parent->GetManager();
    if (manager == nullptr) {
        return nullptr;
    }
    BeginLinkBatch();
    CQPTreeItem* last = manager->CreateTreeItem(parent, index, projectRootItem);
    if (last != nullptr) {
        manager->CopySubtree(last, projectRootItem);
    }
    for (int32_t i = 0; i < parent->GetLinkedItemCount(); ++i) {
        CQPTreeItem* linked = parent->GetLinkedTreeItem(i);
        CQPTreeItemManager* linkedManager = linked ? linked->GetManager() : nullptr;
        if (linkedManager == nullptr) {
            continue;
        }
        // Each of these has the project's root item as its master, not the item created under
        // parent, unlike the mirrors made by InsertChild.
        if (CQPTreeItem* item = linkedManager->CreateTreeItem(linked, index, projectRootItem)) {
            linkedManager->CopySubtree(item, projectRootItem);
            last = item;
        }
    }
    EndLinkBatch();
    return last;
}

// The project an item really belongs to: for a mirror shown in another outline, that is its
// master's project. Null gives null, so in ChangeParent an item without a parent does not match a
// new parent that has a project.
static CQPProject* ProjectOfMaster(CQPTreeItem* item) {
    return item ? item->GetMasterOrSelf()->GetProject() : nullptr;
}

// Moves an item within the project it belongs to and returns null when the move is refused. An
// ordinary item is moved at its master and then in the outlines that mirror the new parent.
CQPTreeItem* CQPTreeItemManager::ChangeParent(CQPTreeItem* item, CQPTreeItem* newParent,
                                              int32_t position) {
    if (item == nullptr || newParent == nullptr ||
        ProjectOfMaster(item->GetParentItem()) != ProjectOfMaster(newParent)) {
        return nullptr;
    }
    // Moving an item below itself would cut it off from the outline.
    if (newParent == item || newParent->HasAncestor(item)) {
        return nullptr;
    }
    Begin();
    CQPTreeItem* result = item;
    if (item->IsProjectItem()) {
        CQPTreeItem* parent = item->GetParentItem();
        if (parent != nullptr && parent->IsMaster()) {
            DeleteChildAt(parent, item->GetIndexInParent());
        }
        result = InsertProjectItem(newParent, position, item->GetMaster());
    } else if (item->IsMaster()) {
        Begin();
        // The master moves first; then, for each mirror of the new parent, the item's mirror in
        // the same project is moved below it, at the same position.
        SetParent(item, newParent, position);
        for (int32_t i = 0; i < newParent->GetLinkedItemCount(); ++i) {
            CQPTreeItem* linked = newParent->GetLinkedTreeItem(i);
            CQPTreeItem* copy =
                linked ? FindLinkedItemInProject(item, linked->GetProject()) : nullptr;
            if (copy != nullptr && copy->GetManager() != nullptr) {
                copy->GetManager()->SetParent(copy, linked, position);
            }
        }
        End();
    } else {
        CQPTreeItem* master = item->GetMaster();
        // The master's manager makes the move and reaches this mirror in its pass over the new
        // parent's mirrors. The result is still the item passed in.
        if (CQPTreeItemManager* manager = master->GetManager()) {
            manager->ChangeParent(master, newParent->GetMasterOrSelf(), position);
        }
    }
    End();
    return result;
}

// Makes the item the next sibling of its parent and turns the siblings that followed it into its
// last children. If P holds a, X, b, c and X holds x1, then P keeps a, and X comes after P with
// x1, b, c.
void CQPTreeItemManager::ShiftLeft(CQPTreeItem* item) {
    CQPTreeItem* parent = item ? item->GetParentItem() : nullptr;
    if (parent == nullptr) {
        return;
    }
    CQPTreeItem* parentMaster = parent->GetMasterOrSelf();
    CQPTreeItem* grandparent = parent->GetParentItem();
    // A level below 0 means that the parent is a root or mirrors one, so the item is already at
    // the top of its project.
    if (parentMaster->GetLevel() < 0 || grandparent == nullptr ||
        ProjectOfMaster(grandparent) != ProjectOfMaster(parent)) {
        return;
    }
    Begin();
    // These are read before the move, which changes the parent's list. The child count marks where
    // the former siblings will go.
    const int32_t target = parent->GetIndexInParent() + 1;
    const int32_t index = item->GetIndexInParent();
    const int32_t childCount = item->GetChildCount();
    if (item->IsProjectItem()) {
        // The project's root is fetched before the deletion, because DeleteTreeItem clears the
        // item's master.
        CQPTreeItem* projectRoot = item->GetMaster();
        DeleteChildOfMaster(parent, index);
        if (CQPTreeItemManager* manager = grandparent->GetMasterOrSelf()->GetManager()) {
            manager->InsertProjectItem(grandparent->GetMasterOrSelf(), target, projectRoot);
        }
    } else if (ChangeParent(item, grandparent, target) != nullptr) {
        // Once the item has left, its old index is that of the next sibling. Going from the last
        // one back and inserting each at childCount keeps their order: with childCount 1, c goes
        // to 1, then b goes to 1 and pushes c to 2.
        for (int32_t i = parent->GetChildCount() - 1; i >= index; --i) {
            if (CQPTreeItem* sibling = parent->GetChildItem(i)) {
                ChangeParent(sibling, item, childCount);
            }
        }
        if (CQPEventManager* events = Events()) {
            for (int32_t i = 0; i < item->GetLinkedItemCount(); ++i) {
                events->PostEventTreeItemShiftLeft(item->GetLinkedTreeItem(i));
            }
            events->PostEventTreeItemShiftLeft(item);
        }
    }
    End();
}

// Makes the item the last child of the sibling above it. A first child has no such sibling and
// stays.
void CQPTreeItemManager::ShiftRight(CQPTreeItem* item) {
    CQPTreeItem* parent = item ? item->GetParentItem() : nullptr;
    const int32_t index = item ? item->GetIndexInParent() : -1;
    if (parent == nullptr || index < 1) {
        return;
    }
    CQPTreeItem* upper = parent->GetChildItem(index - 1);
    // When the sibling above shows another project, its master belongs to that project, and the
    // item must not move into it.
    if (upper == nullptr || ProjectOfMaster(upper) != ProjectOfMaster(parent)) {
        return;
    }
    Begin();
    // Inserting at the child count puts the item last. Deleting it from parent does not alter this
    // number, since that is another list.
    const int32_t target = upper->GetChildCount();
    if (item->IsProjectItem()) {
        CQPTreeItem* projectRoot = item->GetMaster();
        DeleteChildOfMaster(parent, index);
        if (CQPTreeItemManager* manager = upper->GetMasterOrSelf()->GetManager()) {
            manager->InsertProjectItem(upper->GetMasterOrSelf(), target, projectRoot);
        }
    } else if (ChangeParent(item, upper, target) != nullptr) {
        if (CQPEventManager* events = Events()) {
            for (int32_t i = 0; i < item->GetLinkedItemCount(); ++i) {
                events->PostEventTreeItemShiftRight(item->GetLinkedTreeItem(i));
            }
            events->PostEventTreeItemShiftRight(item);
        }
    }
    End();
}

// Takes a parent and an index rather than an item, so that the same step can be repeated on each
// mirror of the parent. An index past the end finds no child, which MoveItemUp ignores.
void CQPTreeItemManager::MoveUp(CQPTreeItem* parent, int32_t index) {
    if (parent == nullptr || index <= 0) {
        return;
    }
    CQPTreeItem* master = parent->GetMasterOrSelf();
    Begin();
    MoveItemUp(master->GetChildItem(index));
    for (int32_t i = 0; i < master->GetLinkedItemCount(); ++i) {
        CQPTreeItem* linked = master->GetLinkedTreeItem(i);
        if (linked != nullptr && linked->GetManager() != nullptr) {
            linked->GetManager()->MoveItemUp(linked->GetChildItem(index));
        }
    }
    End();
}

// The last child passes this check and is then left in place by MoveItemDown.
void CQPTreeItemManager::MoveDown(CQPTreeItem* parent, int32_t index) {
    if (parent == nullptr || index < 0 || index >= parent->GetChildCount()) {
        return;
    }
    CQPTreeItem* master = parent->GetMasterOrSelf();
    Begin();
    MoveItemDown(master->GetChildItem(index));
    for (int32_t i = 0; i < master->GetLinkedItemCount(); ++i) {
        CQPTreeItem* linked = master->GetLinkedTreeItem(i);
        if (linked != nullptr && linked->GetManager() != nullptr) {
            linked->GetManager()->MoveItemDown(linked->GetChildItem(index));
        }
    }
    End();
}

// Returns the first mirror of master that lies in the given project's outline, or null when there
// is none.
CQPTreeItem* CQPTreeItemManager::FindLinkedItemInProject(CQPTreeItem* master, CQPProject* project) {
    for (int32_t i = 0; master != nullptr && i < master->GetLinkedItemCount(); ++i) {
        CQPTreeItem* linked = master->GetLinkedTreeItem(i);
        if (linked != nullptr && linked->GetProject() == project) {
            return linked;
        }
    }
    return nullptr;
}

// Leaves a mirror parent as it is, so that a deletion starts from the master alone.
void CQPTreeItemManager::DeleteChildOfMaster(CQPTreeItem* item, int32_t index) {
    if (item != nullptr && item->IsMaster()) {
        DeleteChildAt(item, index);
    }
}

// Numbers the items in outline order from 1, counting shown projects and their items too. If the
// items at 1, 2, 3 lose the middle one, the last has old position 3 and count 2, and it alone gets
// an event.
void CQPTreeItemManager::RenumberPositions() {
    CQPEventManager* events = Events();
    int32_t count = 1;
    for (auto it = CreateItemIterator(GetRoot(), true); !it.IsDone(); it.Next(), ++count) {
        CQPTreeItem* item = it.GetCurrent();
        const int32_t old = item->GetPosition();
        if (old != count) {
            if (events != nullptr) {
                events->PostEventTreeItemChangeTreePos(item, old);
            }
            item->SetPosition(count);
        }
    }
}

// Fits freshly loaded items into the outline. Parameter 0 holds the ID of the parent item and
// parameter 1 the position; without a position the items are appended, and without a usable parent
// nothing happens.
void CQPTreeItemManager::OnObjectsLoaded(std::vector<int32_t> object_ids,
                                         std::map<int32_t, int32_t> parameters) {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    const auto parent = parameters.find(0);
    auto* target = objects && parent != parameters.end()
                       ? dynamic_cast<CQPTreeItem*>(objects->FindObjectById(parent->second, true))
                       : nullptr;
    if (target == nullptr || target->IsDeleted()) {
        return;
    }
    // The items are placed under the master; its mirrors are served by the last loop.
    target = target->GetMasterOrSelf();
    CQPTreeItemManager* manager = target->GetManager();
    if (manager == nullptr) {
        return;
    }
    const auto at = parameters.find(1);
    int32_t position = at == parameters.end() ? -1 : at->second;
    const std::set<int32_t> pasted(object_ids.begin(), object_ids.end());
    std::vector<CQPTreeItem*> items;
    std::vector<CQPTreeItem*> tops;
    for (int32_t id : object_ids) {
        auto* item = dynamic_cast<CQPTreeItem*>(objects->FindObjectById(id, true));
        if (item != nullptr && !item->IsDeleted()) {
            items.push_back(item);
        }
    }
    for (CQPTreeItem* item : items) {
        item->SetTreeItemManager(manager);
        CQPTreeItemProp* prop = item->GetCurrentState();
        // References to mirrors and a master that came with the loaded state are dropped, so each
        // pasted item starts as a master of its own.
        prop->linkedItems.clear();
        prop->master = nullptr;
        // Children that were not copied came back as empty references.
        std::erase_if(prop->children, [](const auto& child) { return child.IsNull(); });
        if (CQPTreeItemObject* object = item->GetObjectRef()) {
            if (auto* task = dynamic_cast<CQPTask*>(object)) {
                task->SetTreeItem(item);
            }
        }
        CQPTreeItem* oldParent = item->GetParentItem();
        // An item whose parent was pasted too keeps its place below it. The others are the tops,
        // which go under the target.
        if (oldParent == nullptr || pasted.count(oldParent->GetObjectID()) == 0) {
            tops.push_back(item);
            // Raising the position after each insert keeps the tops in the order of their IDs in
            // the list: two tops pasted at 2 land at 2 and 3.
            if (position < 0 || position > target->GetChildCount()) {
                target->AppendChildRef(item);
            } else {
                target->InsertChildRef(position++, item);
            }
            item->SetParentRef(target);
        }
        if (CQPEventManager* events = manager->Events()) {
            events->PostEventTreeItemAdd(item);
        }
    }
    // Each mirror of a top pasted item gets the whole pasted subtree, so that later changes,
    // repeated on the mirrors index by index, find the same children there.
    manager->BeginLinkBatch();
    // This waits until the first loop has finished, because CopySubtree needs the children lists
    // of the whole pasted subtree cleaned up.
    for (CQPTreeItem* item : tops) {
        CQPTreeItem* itemParent = item->GetParentItem();
        const int32_t index = item->GetIndexInParent();
        for (int32_t i = 0; itemParent != nullptr && i < itemParent->GetLinkedItemCount(); ++i) {
            CQPTreeItem* linked = itemParent->GetLinkedTreeItem(i);
            CQPTreeItemManager* linkedManager = linked ? linked->GetManager() : nullptr;
            if (linkedManager == nullptr) {
                continue;
            }
            if (CQPTreeItem* mirror = linkedManager->CreateTreeItem(linked, index, item)) {
                linkedManager->CopySubtree(mirror, item);
            }
        }
    }
    manager->EndLinkBatch();
}

// The position events posted by RenumberPositions are not listed, so renumbering does not call for
// another renumbering.
bool CQPTreeItemManager::IsStructuralEvent(CZREventEnum id) {
    return id == CQPEventTreeItemAdd::kId || id == CQPEventTreeItemDel::kId ||
           id == CQPEventTreeItemMoveUp::kId || id == CQPEventTreeItemMoveDown::kId ||
           id == CQPEventTreeItemChangeParent::kId;
}

// Notes that this outline has changed and leaves the work to OnFlushEnd, so a flush with many
// events renumbers once.
int32_t CQPTreeItemManager::OnEvent(const Event& event) {
    // Once the delivery has changed this outline, no later event changes the answer; a large
    // batch then costs the other projects' outlines little.
    if (outline_changed_ || !IsStructuralEvent(event.GetEventID()) ||
        !event.IsKindOf(kQPEventGroupTreeItem)) {
        return 0;
    }
    const auto* treeEvent = hmp::framework::CachedCast<const CQPEventTreeItem>(&event);
    if (treeEvent != nullptr && treeEvent->GetObject() != nullptr &&
        treeEvent->GetObject()->GetManager() == this) {
        outline_changed_ = true;
    }
    return 0;
}

// Resets the mark for this flush alone; a renumbering put off earlier stays pending in
// renumber_deferred_.
int32_t CQPTreeItemManager::OnFlushBegin() {
    outline_changed_ = false;
    return 0;
}

int32_t CQPTreeItemManager::OnFlushEnd() {
    const bool needed = outline_changed_ || renumber_deferred_;
    // The mark is cleared before the early returns; what must outlast this flush is kept in
    // renumber_deferred_.
    outline_changed_ = false;
    if (!needed || IsDeleted()) {
        return 0;
    }
    // A delivery forced inside an open transaction (the outline placement check flushes) would
    // renumber the whole outline each time and make a batch of edits quadratic.
    const auto* kernel = dynamic_cast<const CZRKernel<ql_ClassID>*>(GetKernel());
    // The deferred flag makes the first flush that ends outside a transaction renumber, even if
    // that flush brings no structural event for this outline.
    if (kernel != nullptr && kernel->GetTransactionDepth() > 0) {
        renumber_deferred_ = true;
        return 0;
    }
    renumber_deferred_ = false;
    RenumberPositions();
    return 0;
}
