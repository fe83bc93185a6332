/*
 * Declares two record types and the two kernel objects that carry them. A record holds the values
 * that take part in undo and storage and lists them once in Fields, from which comparing, copying
 * and serializing all work. The object hands out its current record through GetCurrentState or,
 * for reading, State. Either can be null, so the pointer has to be tested first. Both records
 * point at the outline side of the model: one to a task, the other to a tree item.
 */
#pragma once
// A branch: what a mind map adds to a task (size, spacings, direction, symbols, flags), and a
// branch position: where one appearance of the task, one outline tree item, stands on its page.
// Both read their current records; every change goes through the branch manager.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/kernel/kernel_object.h"
#include "framework/kernel/record_fields.h"
#include "framework/services/geometry.h"
#include "mindmap/mind_map_interfaces.h"
#include "mindmap/object_refs.h"

class CQPTask;
class CQPTreeItem;
class CQMBranchManager;

class CQMBranchProp : public CZRStateUndoObjectData {
public:
    hmp::mindmap::Ref<CQPTask> task;
    int32_t flags = 0;
    // Holds the keys that are switched on; a key that is off is simply absent, and there is no
    // value beside it.
    std::set<int32_t> attributes;
    // Measured from the position's x and y: the right edge is x + width and the bottom is y +
    // height.
    double width = 0.0;
    double height = 0.0;
    std::vector<int32_t> symbols;  // in display order
    // The getter also answers -1 without a record, so that case and an unset value look alike.
    int32_t auxInteger1 = -1;
    CZRPoint auxPoint;
    double auxReal = 0.0;
    int32_t auxInteger2 = 0;
    // Gap between this box and the boxes of its sub-branches: a child on the right starts at x +
    // width + 2.0 by default.
    double horizontalSpacing = 2.0;
    // Gap between neighbouring sub-trees, counted between two of them and not after the last.
    double verticalSpacing = 1.4;
    // As the arrangement uses it: 0 puts sub-branches on both sides, 1 on the right, 2 on the
    // left, 3 on both sides downwards from the box's centre line and 4 on both sides upwards from
    // it.
    int32_t direction = 0;
    // 0 to 5 order sub-branches by where they stand, 6 by leading number, 7 by name, 8 by
    // completion and 9 by priority.
    int32_t sortKind = 0;
    bool numberingOff = false;
    std::u16string outlineNumber;  // as stored; numbers are computed when asked

    // Every field, once, in stored order, doubles exactly. The attributes take part too: a new
    // snapshot is a copy of the current one, so leaving them out would lose them at the next
    // change.
    template <class Self>
    static auto Fields(Self& p) {
        using hmp::mindmap::ByRef;
        // Moving or inserting an entry changes how stored data is laid out. The Self parameter
        // lets one list serve const and non-const records.
        return hmp::framework::FieldList(
            p.width, p.height, p.auxPoint.x, p.auxPoint.y, ByRef(p.task), p.flags, p.attributes,
            p.symbols, p.auxInteger1, p.auxReal, p.auxInteger2, p.horizontalSpacing,
            p.verticalSpacing, p.direction, p.sortKind, p.numberingOff, p.outlineNumber);
    }

    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;
};

class CQMBranch : public IQMBranch, public CZRKernelObject<ql_ClassID> {
public:
    explicit CQMBranch(CZRContextT<ql_ClassID>* context);
    static CZRObjectT<ql_ClassID>* Create(CZRContextT<ql_ClassID>* context);

    ql_ClassID GetClassID() const override { return kQMClassBranch; }
    // Matches this one class ID and accepts no base class.
    bool IsKindOfClass(ql_ClassID id) const override { return id == kQMClassBranch; }
    // The interface's version is settled by calling the kernel object's, named with its class
    // because the plain name would call this override again.
    bool IsDeleted() const override { return CZRKernelObject::IsDeleted(); }
    int32_t GetObjectID() const override { return CZRKernelObject::GetObjectID(); }
    // Makes the record type that GetCurrentState and the casts in IsEqual and CopyFrom expect, so
    // these have to stay in step.
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQMBranchProp>();
    }
    void Serialize(CZRArch& archive) override;

    // Null while the branch is deleted.
    CQMBranchProp* GetCurrentState() { return GetCurrentStateAs<CQMBranchProp>(); }
    // The accessor is called on a non-const object, hence the cast. The result is const again,
    // which keeps readers from changing the record.
    const CQMBranchProp* State() const {
        return const_cast<CQMBranch*>(this)->GetCurrentStateAs<CQMBranchProp>();
    }
    CQPTask* GetTaskObject() const;

    // IQMBranch
    IQPTask* GetTask() const override;
    void SetAttribute(int32_t key, bool on) override;
    IQMBranchPos* GetPosInPage(IQPProject* project) const override;
    bool HasAttribute(int32_t key) const override;
    bool IsNumberingOff() const override;
    void SetNumberingOff(bool on) override;
    void SetSize(double width, double height) override;
    CZRSize GetSize() const override;
    void SetAuxReal(double value) override;
    double GetAuxReal() const override;
    void SetAuxInteger2(int32_t value) override;
    int32_t GetAuxInteger2() const override;
    void SetHorizontalSpacing(double value) override;
    double GetHorizontalSpacing() const override;
    void SetVerticalSpacing(double value) override;
    double GetVerticalSpacing() const override;
    void SetDirection(int32_t direction) override;
    int32_t GetDirection() const override;
    void SetSortKind(int32_t value) override;
    int32_t GetSortKind() const override;
    void AddSymbol(int32_t symbol, int32_t index) override;
    void RemoveSymbol(int32_t symbol) override;
    void RemoveSymbolAt(int32_t index) override;
    int32_t GetSymbolCount() const override;
    int32_t GetSymbol(int32_t index) const override;
    void SetAuxInteger1(int32_t value) override;
    int32_t GetAuxInteger1() const override;
    void SetAuxPoint(double x, double y) override;
    CZRPoint GetAuxPoint() const override;
    std::u16string MakeOutlineNumber() override;
    int32_t GetFlags() const override;
    void SetFlag(int32_t mask, bool on) override;
    void RemoveCompletionSymbol() override;
    void SetCompletion(double fraction) override;

private:
    CQMBranchManager* Manager() const;
};

class CQMBranchPosProp : public CZRStateUndoObjectData {
public:
    hmp::mindmap::Ref<CQPTreeItem> treeItem;
    // Upper left corner of the box; y grows downwards.
    double x = 0.0;
    double y = 0.0;
    bool placedByLayout = true;
    // While this is off, the arrangement treats the box and its sub-tree as one block.
    bool subBranchesShown = true;
    bool visible = true;

    // Every field, once, in stored order, doubles exactly.
    template <class Self>
    static auto Fields(Self& p) {
        using hmp::mindmap::ByRef;
        return hmp::framework::FieldList(p.x, p.y, ByRef(p.treeItem), p.placedByLayout,
                                         p.subBranchesShown, p.visible);
    }

    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;
};

class CQMBranchPos : public IQMBranchPos, public CZRKernelObject<ql_ClassID> {
public:
    explicit CQMBranchPos(CZRContextT<ql_ClassID>* context);
    static CZRObjectT<ql_ClassID>* Create(CZRContextT<ql_ClassID>* context);

    ql_ClassID GetClassID() const override { return kQMClassBranchPos; }
    bool IsKindOfClass(ql_ClassID id) const override { return id == kQMClassBranchPos; }
    bool IsDeleted() const override { return CZRKernelObject::IsDeleted(); }
    int32_t GetObjectID() const override { return CZRKernelObject::GetObjectID(); }
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQMBranchPosProp>();
    }
    void Serialize(CZRArch& archive) override;

    // The placed mark: neither undone nor stored; set for positions that have a place.
    bool IsPlaced() const { return placed_; }
    void SetPlaced(bool placed) { placed_ = placed; }

    CQMBranchPosProp* GetCurrentState() { return GetCurrentStateAs<CQMBranchPosProp>(); }
    const CQMBranchPosProp* State() const {
        return const_cast<CQMBranchPos*>(this)->GetCurrentStateAs<CQMBranchPosProp>();
    }
    CQPTreeItem* GetTreeItemObject() const;
    CQMBranch* GetBranchObject() const;
    CQMBranchPos* GetParentPosObject() const;
    CQMBranchPos* GetChildPosObject(int32_t index) const;
    double GetX() const;
    double GetY() const;

    // IQMBranchPos
    IQMBranch* GetBranch() const override;
    IQMBranchPos* GetParentPos() const override;
    IQPTreeItem* GetTreeItem() const override;
    void MoveUnder(IQMBranchPos* parentPos, int32_t index) override;
    IQMBranchPos* GetChildPos(int32_t index) const override;
    int32_t GetChildCount() const override;
    void MoveTo(double x, double y, bool pushApart, bool placed, bool keepOrder) override;
    void SetPosition(double x, double y) override;
    CZRPoint GetPosition() const override;
    bool IsPlacedByLayout() const override;
    bool IsDescendantOf(IQMBranchPos* other) const override;
    bool IsVisible() const override;
    void SetSubBranchesShown(bool on) override;
    bool AreSubBranchesShown() const override;
    // Computed on every call, so it follows outline changes.
    bool IsMainIdea() const override;

private:
    CQMBranchManager* Manager() const;

    // A new position counts as placed until SetPlaced(false); searches for placed children only
    // pass over it after that.
    bool placed_ = true;
};
