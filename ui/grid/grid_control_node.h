#pragma once
// Tree nodes of a tree grid: each node holds one row (through its row container), an expanded
// flag (stored, not undone), its parent node and its ordered children (both in its record, so
// undo restores the structure). The structural changes go through the tree grid, which keeps
// its shown rows in step; the node methods forward to it.
//
// Level and ancestry walk the parent references and always end: a load refuses a tree whose
// parents loop, and the walks are bounded besides.

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/grid/grid_control_object.h"
#include "ui/grid/grid_control_row.h"

class CZRGridControl;
class CZRGridControlNode;

class CZRGridControlNodeProp : public CZRGridControlObjectProp {
public:
    CZRGridRef<CZRGridControlNode> parent_node;
    std::vector<CZRGridRef<CZRGridControlNode>> children;  // in display order

    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;
};

class CZRGridControlNode : public CZRGridControlObject, public CZRGridControlRowContainer {
public:
    explicit CZRGridControlNode(CZRGridContext* context) : CZRGridControlObject(context) {}
    static CZRObjectT<GridClassID>* Create(CZRGridContext* context);

    const ClassID* GetTypeDescriptor() const override;
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CZRGridControlNodeProp>();
    }
    // Row, expanded, parent node, children.
    void Serialize(CZRArch& archive) override;
    // The row goes with the node, and so does the subtree below it (nothing could reach it
    // any more); undo brings all of them back.
    void OnDelete() override;

    CZRGridControlNode* GetParentNode() const;
    int32_t GetChildCount() const;
    // Null out of range.
    CZRGridControlNode* GetChild(int32_t index) const;
    const std::vector<CZRGridRef<CZRGridControlNode>>& GetChildren() const;
    // -1 without a parent, or when the parent does not list this node.
    int32_t GetIndexInParent() const;
    // The number of ancestors: 0 for the root.
    int32_t GetLevel() const;
    // True when other is a proper ancestor.
    bool IsDescendantOf(const CZRGridControlNode* other) const;

    // Stored as it is; the tree grid keeps the parent's children list itself.
    void SetParentNode(CZRGridControlNode* node);
    bool IsExpanded() const { return expanded_; }
    // Written by the tree grid's expand operation.
    void StoreExpanded(bool expanded) { expanded_ = expanded; }

    // Forwarded to the tree grid.
    CZRGridControlNode* InsertChild(int32_t index);
    void RemoveChild(int32_t index);
    void MoveTo(CZRGridControlNode* new_parent, int32_t index);
    void SetExpanded(bool expanded);
    // Last child first, in one bracket.
    void RemoveAllChildren();
    // After a load: the row attached again, then every child.
    void AttachAll();

    // The tree grid's writes to the children list.
    void InsertChildRef(int32_t index, CZRGridControlNode* child);
    void RemoveChildRef(int32_t index);
    // Drops children entries that name nothing (a damaged load).
    void DropEmptyChildRefs();
    // Reference of the row, kept across a failed load by the grid.
    CZRGridRef<CZRGridControlRow>& HeldRowRef() { return RowRef(); }

protected:
    CZRGridControl* TreeGrid() const;

private:
    bool expanded_ = true;
    bool deleting_ = false;  // guards the subtree walk of OnDelete
};

// The single root of a tree grid.
class CZRGridControlRoot : public CZRGridControlNode {
public:
    using CZRGridControlNode::CZRGridControlNode;
    // Hands back the live root when there is one.
    static CZRObjectT<GridClassID>* Create(CZRGridContext* context);
    const ClassID* GetTypeDescriptor() const override;
};
