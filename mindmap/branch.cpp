/*
 * Getters read the object's current record and fall back to a default when there is none. Setters
 * find the branch manager through the object manager and hand the change over, so without a
 * manager nothing happens. A position has no link of its own to its branch, parent or children: it
 * goes through its outline tree item and asks the manager for the object that belongs to the
 * result. MoveUnder stands apart from the other edits, since it changes the outline item directly.
 */
#include "mindmap/branch.h"

#include <algorithm>

#include "framework/kernel/record_storage.h"
#include "mindmap/branch_manager.h"
#include "model/outline/tree_item.h"
#include "model/tasks/task.h"

using hmp::mindmap::SameRef;

// Compares through the shared Fields list, so a field added there takes part here as well. The
// cast is unchecked: other has to be a CQMBranchProp, as CreateStateData makes.
bool CQMBranchProp::IsEqual(const CZRStateUndoObjectData& other) const {
    return hmp::framework::FieldsEqual(Fields(*this),
                                       Fields(static_cast<const CQMBranchProp&>(other)));
}

void CQMBranchProp::CopyFrom(const CZRStateUndoObjectData& other) {
    const auto& o = static_cast<const CQMBranchProp&>(other);
    if (&o != this) {
        hmp::framework::CopyFields(Fields(*this), Fields(o));
    }
}

CQMBranch::CQMBranch(CZRContextT<ql_ClassID>* context) : CZRKernelObject<ql_ClassID>(context) {}

CZRObjectT<ql_ClassID>* CQMBranch::Create(CZRContextT<ql_ClassID>* context) {
    return new CQMBranch(context);
}

void CQMBranch::Serialize(CZRArch& archive) {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    CQMBranchProp* p = GetCurrentState();
    // Without a record or an object manager no field can be exchanged. The archive is marked
    // failed before anything goes through, so the caller can tell this from an object with default
    // values.
    if (objects == nullptr || p == nullptr) {
        archive.SetFailed();
        return;
    }
    hmp::framework::SerializeFields(archive, *objects, CQMBranchProp::Fields(*p));
}

// Looked up on each call and not kept in the branch. The result can be null, which is why the
// callers in this class test it first.
CQMBranchManager* CQMBranch::Manager() const {
    return GetBranchManager(GetObjectManager());
}

CQPTask* CQMBranch::GetTaskObject() const {
    const CQMBranchProp* p = State();
    return p ? p->task.Get() : nullptr;
}

IQPTask* CQMBranch::GetTask() const {
    return GetTaskObject();
}

void CQMBranch::SetAttribute(int32_t key, bool on) {
    if (CQMBranchManager* manager = Manager()) {
        manager->SetAttribute(this, key, on);
    }
}

// The branch itself knows no page. The task is asked for its tree item in the given project and
// the manager maps that item to a position, so the same branch can give different positions for
// different projects.
IQMBranchPos* CQMBranch::GetPosInPage(IQPProject* project) const {
    CQPTask* task = GetTaskObject();
    CQMBranchManager* manager = Manager();
    if (task == nullptr || manager == nullptr) {
        return nullptr;
    }
    return manager->GetPosOfTreeItem(task->GetTreeItemInProject(project));
}

bool CQMBranch::HasAttribute(int32_t key) const {
    const CQMBranchProp* p = State();
    return p != nullptr && p->attributes.count(key) != 0;
}

bool CQMBranch::IsNumberingOff() const {
    const CQMBranchProp* p = State();
    return p != nullptr && p->numberingOff;
}

void CQMBranch::SetNumberingOff(bool on) {
    if (CQMBranchManager* manager = Manager()) {
        manager->SetNumberingOff(this, on);
    }
}

void CQMBranch::SetSize(double width, double height) {
    if (CQMBranchManager* manager = Manager()) {
        manager->SetSize(this, width, height);
    }
}

CZRSize CQMBranch::GetSize() const {
    const CQMBranchProp* p = State();
    return p ? CZRSize(p->width, p->height) : CZRSize();
}

void CQMBranch::SetAuxReal(double value) {
    if (CQMBranchManager* manager = Manager()) {
        manager->SetAuxReal(this, value);
    }
}

double CQMBranch::GetAuxReal() const {
    const CQMBranchProp* p = State();
    return p ? p->auxReal : 0.0;
}

void CQMBranch::SetAuxInteger2(int32_t value) {
    if (CQMBranchManager* manager = Manager()) {
        manager->SetAuxInteger2(this, value);
    }
}

int32_t CQMBranch::GetAuxInteger2() const {
    const CQMBranchProp* p = State();
    return p ? p->auxInteger2 : 0;
}

void CQMBranch::SetHorizontalSpacing(double value) {
    if (CQMBranchManager* manager = Manager()) {
        manager->SetHorizontalSpacing(this, value);
    }
}

double CQMBranch::GetHorizontalSpacing() const {
    const CQMBranchProp* p = State();
    // The 0.0 for a missing record differs from the 2.0 a fresh record starts with.
    return p ? p->horizontalSpacing : 0.0;
}

void CQMBranch::SetVerticalSpacing(double value) {
    if (CQMBranchManager* manager = Manager()) {
        manager->SetVerticalSpacing(this, value);
    }
}

double CQMBranch::GetVerticalSpacing() const {
    const CQMBranchProp* p = State();
    return p ? p->verticalSpacing : 0.0;
}

void CQMBranch::SetDirection(int32_t direction) {
    if (CQMBranchManager* manager = Manager()) {
        manager->SetDirection(this, direction);
    }
}

int32_t CQMBranch::GetDirection() const {
    const CQMBranchProp* p = State();
    return p ? p->direction : 0;
}

void CQMBranch::SetSortKind(int32_t value) {
    if (CQMBranchManager* manager = Manager()) {
        manager->SetSortKind(this, value);
    }
}

int32_t CQMBranch::GetSortKind() const {
    const CQMBranchProp* p = State();
    return p ? p->sortKind : 0;
}

void CQMBranch::AddSymbol(int32_t symbol, int32_t index) {
    if (CQMBranchManager* manager = Manager()) {
        manager->SetCompletionBySymbol(this, symbol);
        manager->AddSymbol(this, symbol, index);
    }
}

void CQMBranch::RemoveSymbol(int32_t symbol) {
    if (CQMBranchManager* manager = Manager()) {
        manager->RemoveSymbol(this, symbol);
    }
}

void CQMBranch::RemoveSymbolAt(int32_t index) {
    if (CQMBranchManager* manager = Manager()) {
        manager->RemoveSymbolAt(this, index);
    }
}

int32_t CQMBranch::GetSymbolCount() const {
    const CQMBranchProp* p = State();
    return p ? static_cast<int32_t>(p->symbols.size()) : 0;
}

int32_t CQMBranch::GetSymbol(int32_t index) const {
    const CQMBranchProp* p = State();
    // The index is tested at both ends before the cast to size_t, where -1 would become a huge
    // value. With three symbols 0 to 2 are valid, and 3 gives 0, the same result as a missing
    // record.
    if (p == nullptr || index < 0 || index >= static_cast<int32_t>(p->symbols.size())) {
        return 0;
    }
    return p->symbols[static_cast<size_t>(index)];
}

void CQMBranch::SetAuxInteger1(int32_t value) {
    if (CQMBranchManager* manager = Manager()) {
        manager->SetAuxInteger1(this, value);
    }
}

int32_t CQMBranch::GetAuxInteger1() const {
    const CQMBranchProp* p = State();
    return p ? p->auxInteger1 : -1;
}

void CQMBranch::SetAuxPoint(double x, double y) {
    if (CQMBranchManager* manager = Manager()) {
        manager->SetAuxPoint(this, x, y);
    }
}

CZRPoint CQMBranch::GetAuxPoint() const {
    const CQMBranchProp* p = State();
    return p ? p->auxPoint : CZRPoint();
}

std::u16string CQMBranch::MakeOutlineNumber() {
    CQMBranchManager* manager = Manager();
    // The number is worked out by the manager and not read from the record's outlineNumber.
    // Without a manager the text is empty.
    return manager ? manager->MakeOutlineNumber(this) : std::u16string();
}

int32_t CQMBranch::GetFlags() const {
    const CQMBranchProp* p = State();
    return p ? p->flags : 0;
}

void CQMBranch::SetFlag(int32_t mask, bool on) {
    if (CQMBranchManager* manager = Manager()) {
        manager->SetFlag(this, mask, on);
    }
}

void CQMBranch::RemoveCompletionSymbol() {
    if (CQMBranchManager* manager = Manager()) {
        manager->RemoveCompletionSymbol(this);
    }
}

void CQMBranch::SetCompletion(double fraction) {
    if (CQMBranchManager* manager = Manager()) {
        manager->SetCompletion(this, fraction);
    }
}

// ---------------------------------------------------------------------------------------------

bool CQMBranchPosProp::IsEqual(const CZRStateUndoObjectData& other) const {
    return hmp::framework::FieldsEqual(Fields(*this),
                                       Fields(static_cast<const CQMBranchPosProp&>(other)));
}

void CQMBranchPosProp::CopyFrom(const CZRStateUndoObjectData& other) {
    const auto& o = static_cast<const CQMBranchPosProp&>(other);
    if (&o != this) {
        hmp::framework::CopyFields(Fields(*this), Fields(o));
    }
}

CQMBranchPos::CQMBranchPos(CZRContextT<ql_ClassID>* context)
    : CZRKernelObject<ql_ClassID>(context) {}

CZRObjectT<ql_ClassID>* CQMBranchPos::Create(CZRContextT<ql_ClassID>* context) {
    return new CQMBranchPos(context);
}

void CQMBranchPos::Serialize(CZRArch& archive) {
    // placed_ belongs to the object and not to the record, so it is absent from what is exchanged
    // here.
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    CQMBranchPosProp* p = GetCurrentState();
    if (objects == nullptr || p == nullptr) {
        archive.SetFailed();
        return;
    }
    hmp::framework::SerializeFields(archive, *objects, CQMBranchPosProp::Fields(*p));
}

CQMBranchManager* CQMBranchPos::Manager() const {
    return GetBranchManager(GetObjectManager());
}

// The tree item is the position's only link to the outline; parent, children and task are all
// reached through it.
CQPTreeItem* CQMBranchPos::GetTreeItemObject() const {
    const CQMBranchPosProp* p = State();
    return p ? p->treeItem.Get() : nullptr;
}

CQMBranch* CQMBranchPos::GetBranchObject() const {
    CQPTreeItem* item = GetTreeItemObject();
    CQMBranchManager* manager = Manager();
    if (item == nullptr || manager == nullptr) {
        return nullptr;
    }
    // Goes from the item to its task and from the task to the branch. Size, symbols and spacings
    // therefore belong to the task and not to the single position.
    return manager->GetBranch(item->GetTaskRef());
}

CQMBranchPos* CQMBranchPos::GetParentPosObject() const {
    CQPTreeItem* item = GetTreeItemObject();
    CQMBranchManager* manager = Manager();
    if (item == nullptr || manager == nullptr) {
        return nullptr;
    }
    // IsMainIdea relies on this coming back null above the topmost position.
    return manager->GetPos(item->GetParentItem());
}

CQMBranchPos* CQMBranchPos::GetChildPosObject(int32_t index) const {
    CQPTreeItem* item = GetTreeItemObject();
    CQMBranchManager* manager = Manager();
    if (item == nullptr || manager == nullptr) {
        return nullptr;
    }
    return manager->GetPos(item->GetChildItem(index));
}

double CQMBranchPos::GetX() const {
    const CQMBranchPosProp* p = State();
    return p ? p->x : 0.0;
}

double CQMBranchPos::GetY() const {
    const CQMBranchPosProp* p = State();
    return p ? p->y : 0.0;
}

IQMBranch* CQMBranchPos::GetBranch() const {
    return GetBranchObject();
}

IQMBranchPos* CQMBranchPos::GetParentPos() const {
    return GetParentPosObject();
}

IQPTreeItem* CQMBranchPos::GetTreeItem() const {
    return GetTreeItemObject();
}

// Changes the outline and writes no coordinates itself. The new parent is named by its tree item,
// so a parentPos that is null or has no item makes the call do nothing.
void CQMBranchPos::MoveUnder(IQMBranchPos* parentPos, int32_t index) {
    IQPTreeItem* item = GetTreeItem();
    IQPTreeItem* parentItem = parentPos ? parentPos->GetTreeItem() : nullptr;
    if (item != nullptr && parentItem != nullptr) {
        item->ChangeParent(parentItem, index);
    }
}

IQMBranchPos* CQMBranchPos::GetChildPos(int32_t index) const {
    return GetChildPosObject(index);
}

int32_t CQMBranchPos::GetChildCount() const {
    CQPTreeItem* item = GetTreeItemObject();
    // Counts outline children, whether or not they have a position, so callers of
    // GetChildPosObject have to expect null even for an index below this count.
    return item ? item->GetChildCount() : 0;
}

void CQMBranchPos::MoveTo(double x, double y, bool pushApart, bool placed, bool keepOrder) {
    if (CQMBranchManager* manager = Manager()) {
        manager->MoveTo(this, x, y, pushApart, placed, keepOrder);
    }
}

void CQMBranchPos::SetPosition(double x, double y) {
    if (CQMBranchManager* manager = Manager()) {
        // Shorthand for MoveTo with pushApart on, placed off and keepOrder on.
        manager->MoveTo(this, x, y, true, false, true);
    }
}

CZRPoint CQMBranchPos::GetPosition() const {
    const CQMBranchPosProp* p = State();
    return p ? CZRPoint(p->x, p->y) : CZRPoint();
}

bool CQMBranchPos::IsPlacedByLayout() const {
    const CQMBranchPosProp* p = State();
    return p != nullptr && p->placedByLayout;
}

bool CQMBranchPos::IsDescendantOf(IQMBranchPos* other) const {
    CQPTreeItem* item = GetTreeItemObject();
    IQPTreeItem* otherItem = other ? other->GetTreeItem() : nullptr;
    // The outline decides and not the coordinates: a topic drawn far away is still a descendant if
    // its item has the other's item among its ancestors.
    return item != nullptr && otherItem != nullptr && item->HasAncestor(otherItem);
}

bool CQMBranchPos::IsVisible() const {
    const CQMBranchPosProp* p = State();
    return p != nullptr && p->visible;
}

void CQMBranchPos::SetSubBranchesShown(bool on) {
    CQMBranchManager* manager = Manager();
    if (manager == nullptr) {
        return;
    }
    // Showing and pushing apart are one step.
    IZRKernel<ql_ClassID>* kernel = GetKernel();
    if (kernel) {
        kernel->BeginTransaction();
    }
    manager->SetSubBranchesShown(this, on);
    // Room is needed only when sub-branches appear, as hiding them frees space. The flag is set
    // before this loop, so overlaps are resolved for branches that already count as shown. With
    // layout suppressed the flag changes and this step is left out.
    if (on && !manager->IsLayoutSuppressed()) {
        for (int32_t i = 0; i < GetChildCount(); ++i) {
            if (CQMBranchPos* child = GetChildPosObject(i)) {
                manager->ResolveOverlaps(child, false, nullptr);
            }
        }
    }
    if (kernel) {
        // Pairs with the begin above. The return for a missing manager comes before that begin, so
        // no path leaves the transaction open.
        kernel->EndTransaction();
    }
}

bool CQMBranchPos::AreSubBranchesShown() const {
    const CQMBranchPosProp* p = State();
    return p != nullptr && p->subBranchesShown;
}

bool CQMBranchPos::IsMainIdea() const {
    CQPTreeItem* item = GetTreeItemObject();
    CQMBranchPos* parent = GetParentPosObject();
    // The position needs a parent, that parent has to be topmost, and the item has to be its first
    // child. With a root R holding A and B, A is the main idea, while B (index 1), R (no parent)
    // and a child of A (its parent has a parent) are not.
    return item != nullptr && parent != nullptr && parent->GetParentPosObject() == nullptr &&
           item->GetIndexInParent() == 0;
}
