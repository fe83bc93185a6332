/*
 * Keeps the outline of the tree grid as nodes linked both ways: a node's record holds its parent
 * and its ordered children, while the expanded state sits in the node outside that record. Queries
 * read the record directly. Inserting, removing, moving and expanding are handed to the tree grid
 * found through the context. SetParentNode, InsertChildRef and RemoveChildRef each edit one side
 * of a link, so whoever calls them has to keep both sides in step. Walks through the links are
 * bounded or remember the nodes they have seen, because loaded data may contain rings.
 */
#include "ui/grid/grid_control_node.h"

#include <algorithm>
#include <set>

#include "ui/grid/grid_control.h"
#include "ui/grid/grid_kernel.h"

namespace {

using NodeRef = CZRGridRef<CZRGridControlNode>;

// GetChildren returns a reference, so the empty list has to outlive the call.
const std::vector<NodeRef>& NoChildren() {
    static const std::vector<NodeRef> empty;
    return empty;
}

// Compares object IDs in order, so the same children in another order count as a change, and no
// reference has to be resolved.
bool SameNodes(const std::vector<NodeRef>& a, const std::vector<NodeRef>& b) {
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(),
        [](const NodeRef& x, const NodeRef& y) { return x.GetObjectID() == y.GetObjectID(); });
}

// Walks of parent references stop after this many steps, whatever a damaged tree holds.
size_t WalkBound(const CZRGridControlObject& object) {
    // An intact chain of parents cannot be longer than the number of objects, so the bound cuts
    // short only a chain that runs in a ring. Without a manager a fixed limit stands in.
    CZRObjectManagerT<GridClassID>* objects = object.GetObjectManager();
    return objects ? objects->GetObjects().size() + 1 : 4096;
}

}  // namespace

// The cast is unchecked: the other record has to be a node record as well.
bool CZRGridControlNodeProp::IsEqual(const CZRStateUndoObjectData& other) const {
    const auto& o = static_cast<const CZRGridControlNodeProp&>(other);
    return CZRGridControlObjectProp::IsEqual(other) &&
           parent_node.GetObjectID() == o.parent_node.GetObjectID() &&
           SameNodes(children, o.children);
}

void CZRGridControlNodeProp::CopyFrom(const CZRStateUndoObjectData& other) {
    CZRGridControlObjectProp::CopyFrom(other);
    const auto& o = static_cast<const CZRGridControlNodeProp&>(other);
    parent_node = o.parent_node;
    children = o.children;
}

CZRObjectT<GridClassID>* CZRGridControlNode::Create(CZRGridContext* context) {
    return new CZRGridControlNode(context);
}

const ClassID* CZRGridControlNode::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRGridControlNode);
}

CZRObjectT<GridClassID>* CZRGridControlRoot::Create(CZRGridContext* context) {
    // A valid root that already exists is handed out again, so a manager does not get a second one
    // this way. The caller may therefore receive an object that already has children and state.
    if (CZRObjectManagerT<GridClassID>* objects = context ? context->GetObjectManager() : nullptr) {
        for (const auto& entry : objects->GetObjects()) {
            if (entry.second->IsValid() &&
                objects->IsSameClass(entry.second->GetClassID(), ZR_CLASS_ID(CZRGridControlRoot))) {
                return entry.second;
            }
        }
    }
    return new CZRGridControlRoot(context);
}

const ClassID* CZRGridControlRoot::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRGridControlRoot);
}

CZRGridControl* CZRGridControlNode::TreeGrid() const {
    CZRGridControlContext* context = GetGridContext();
    // Null when there is no context or the grid is not a tree grid. The methods that change the
    // tree through it then do nothing.
    return context ? dynamic_cast<CZRGridControl*>(context->GetGridControlCustom()) : nullptr;
}

void CZRGridControlNode::Serialize(CZRArch& archive) {
    CZRGridControlObject::Serialize(archive);
    auto* record = RecordToSerialize<CZRGridControlNodeProp>(archive);
    CZRObjectManagerT<GridClassID>* objects = GetObjectManager();
    if (!record || !objects) {
        return;
    }
    // The stored order is row, expanded byte, parent, children. Loading below reads in the same
    // order, and a change to one side needs the same change to the other.
    SerializeRowRef(archive, objects);
    if (archive.IsStoring()) {
        archive << static_cast<uint8_t>(expanded_ ? 1 : 0);
        objects->WriteObjectRef(archive, record->parent_node);
        objects->WriteObjectRefList(archive, record->children);
        return;
    }
    uint8_t expanded = 1;
    archive >> expanded;
    expanded_ = expanded != 0;
    objects->ReadObjectRef(archive, record->parent_node);
    objects->ReadObjectRefList(archive, record->children);
}

void CZRGridControlNode::OnDelete() {
    DeleteRow();
    const auto* record = ReadProp<CZRGridControlNodeProp>();
    if (!record || deleting_) {
        return;
    }
    // If deleting the children leads back to this node through a damaged tree, the second call
    // returns above instead of recursing without end.
    deleting_ = true;
    // A copy, so that the loop stays valid if deleting a child alters the record's list.
    const std::vector<NodeRef> children = record->children;
    for (const NodeRef& child : children) {
        if (child && child->IsAlive()) {
            child->MarkDeleted();
        }
    }
    deleting_ = false;
}

CZRGridControlNode* CZRGridControlNode::GetParentNode() const {
    const auto* record = ReadProp<CZRGridControlNodeProp>();
    return record ? record->parent_node.Get() : nullptr;
}

const std::vector<CZRGridRef<CZRGridControlNode>>& CZRGridControlNode::GetChildren() const {
    const auto* record = ReadProp<CZRGridControlNodeProp>();
    return record ? record->children : NoChildren();
}

int32_t CZRGridControlNode::GetChildCount() const {
    // Counts every reference, including those that no longer lead to a node, so GetChild can
    // answer null for an index below this count.
    return static_cast<int32_t>(GetChildren().size());
}

CZRGridControlNode* CZRGridControlNode::GetChild(int32_t index) const {
    const auto& children = GetChildren();
    if (index < 0 || index >= static_cast<int32_t>(children.size())) {
        return nullptr;
    }
    return children[static_cast<size_t>(index)].Get();
}

int32_t CZRGridControlNode::GetIndexInParent() const {
    const CZRGridControlNode* parent = GetParentNode();
    if (!parent) {
        // -1 stands both for a node without a parent and, below, for a parent that does not list
        // this node.
        return -1;
    }
    const auto& siblings = parent->GetChildren();
    const auto found = std::find_if(siblings.begin(), siblings.end(),
                                    [this](const NodeRef& node) { return node.Get() == this; });
    return found == siblings.end() ? -1 : static_cast<int32_t>(found - siblings.begin());
}

// Counts the parents above: a node without a parent is level 0, its children 1, their children 2.
// The tree button is placed by this number.
int32_t CZRGridControlNode::GetLevel() const {
    const size_t bound = WalkBound(*this);
    int32_t level = 0;
    for (const CZRGridControlNode* node = GetParentNode();
         node && static_cast<size_t>(level) < bound; node = node->GetParentNode()) {
        ++level;
    }
    return level;
}

bool CZRGridControlNode::IsDescendantOf(const CZRGridControlNode* other) const {
    // A node is not its own descendant.
    if (!other || other == this) {
        return false;
    }
    const size_t bound = WalkBound(*this);
    size_t steps = 0;
    for (const CZRGridControlNode* node = GetParentNode(); node && steps < bound;
         node = node->GetParentNode(), ++steps) {
        if (node == other) {
            return true;
        }
    }
    return false;
}

void CZRGridControlNode::SetParentNode(CZRGridControlNode* node) {
    Modify<CZRGridControlNodeProp>(
        [node](const auto& p) {
            // Both pointer and ID are compared. A reference that no longer resolves also gives a
            // null pointer but may keep its old ID, and setting null must then still clear it. -1
            // is the ID of an empty reference.
            return p.parent_node.Get() == node &&
                   p.parent_node.GetObjectID() == (node ? node->GetObjectID() : -1);
        },
        [node](auto& p) { p.parent_node.Assign(node); });
}

CZRGridControlNode* CZRGridControlNode::InsertChild(int32_t index) {
    CZRGridControl* grid = TreeGrid();
    return grid ? grid->InsertNode(this, index) : nullptr;
}

void CZRGridControlNode::RemoveChild(int32_t index) {
    if (CZRGridControl* grid = TreeGrid()) {
        grid->RemoveNode(this, index);
    }
}

void CZRGridControlNode::MoveTo(CZRGridControlNode* new_parent, int32_t index) {
    if (CZRGridControl* grid = TreeGrid()) {
        grid->MoveNode(this, new_parent, index);
    }
}

void CZRGridControlNode::SetExpanded(bool expanded) {
    if (CZRGridControl* grid = TreeGrid()) {
        grid->SetNodeExpanded(this, expanded);
    }
}

void CZRGridControlNode::RemoveAllChildren() {
    // One bracket encloses all the removals. The loop is left by break, not by return, so that
    // EndChange still runs.
    BeginChange();
    for (int32_t count = GetChildCount(); count > 0;) {
        // Taken from the end, so the indexes of the remaining children do not shift.
        RemoveChild(count - 1);
        const int32_t left = GetChildCount();
        if (left >= count) {
            break;  // nothing removed: no grid to do it
        }
        count = left;
    }
    EndChange();
}

void CZRGridControlNode::AttachAll() {
    // Depth first, each node once, so a damaged tree cannot make the walk go round.
    std::vector<CZRGridControlNode*> pending{this};
    std::set<CZRGridControlNode*> seen;
    while (!pending.empty()) {
        CZRGridControlNode* node = pending.back();
        pending.pop_back();
        if (!seen.insert(node).second) {
            continue;
        }
        // The parent's row is attached before those of its children, and the reversed push below
        // keeps the children in their order.
        node->AttachRow();
        const auto& children = node->GetChildren();
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            if (CZRGridControlNode* next = child->Get()) {
                pending.push_back(next);
            }
        }
    }
}

void CZRGridControlNode::InsertChildRef(int32_t index, CZRGridControlNode* child) {
    // Writes straight into the current record, without the comparison SetParentNode makes, and
    // leaves the child's own parent reference alone.
    auto* record = GetCurrentStateAs<CZRGridControlNodeProp>();
    if (!record || !child) {
        return;
    }
    const auto count = static_cast<int32_t>(record->children.size());
    // Any index outside the list appends. With three children, 1 inserts before the second, while
    // -1 and 3 both add at the end.
    if (index >= 0 && index < count) {
        record->children.insert(record->children.begin() + index, NodeRef(child));
    } else {
        record->children.emplace_back(child);
    }
}

void CZRGridControlNode::RemoveChildRef(int32_t index) {
    auto* record = GetCurrentStateAs<CZRGridControlNodeProp>();
    // An index out of range is ignored. The removed child still names this node as its parent
    // until SetParentNode changes that.
    if (record && index >= 0 && index < static_cast<int32_t>(record->children.size())) {
        record->children.erase(record->children.begin() + index);
    }
}

void CZRGridControlNode::DropEmptyChildRefs() {
    const auto& children = GetChildren();
    // Checked on the read-only list first, so the record is fetched for writing only when there is
    // something to drop.
    if (std::none_of(children.begin(), children.end(),
                     [](const NodeRef& child) { return child.IsNull(); })) {
        return;
    }
    if (auto* record = GetCurrentStateAs<CZRGridControlNodeProp>()) {
        record->children.erase(std::remove_if(record->children.begin(), record->children.end(),
                                              [](const NodeRef& child) { return child.IsNull(); }),
                               record->children.end());
    }
}
