#pragma once
// What other code reads and writes of the mind-map objects. Getters read the object's current
// record; setters go to the object's manager, which does nothing for an unchanged value and
// otherwise changes the record inside a kernel transaction and posts the object's event.

#include <cstdint>
#include <string>

#include "framework/kernel/kernel_object.h"
#include "framework/services/geometry.h"

class IQPTask;
class IQPTreeItem;
class IQPProject;
class IQMBranchPos;
class IQMRelationPos;
class IQMAttachedObjectPos;

// Symbol ids of a branch: 81 to 89 the completion symbols (0, 10, 25, 35, 50, 65, 75, 90 and
// 100 percent), 90 to 98 the priorities 1 to 9, 99 priority 0.
inline constexpr int32_t kQMSymbolCompletionFirst = 81;
inline constexpr int32_t kQMSymbolCompletionLast = 89;
// Flag bit of a branch: the task's completion is shown by a completion symbol.
inline constexpr int32_t kQMBranchFlagCompletionSymbol = 16;

class IQMBranch : public virtual IZRObject {
public:
    // Null without a task.
    virtual IQPTask* GetTask() const = 0;
    virtual void SetAttribute(int32_t key, bool on) = 0;
    // The position of the task's tree item in that project's outline; null when none.
    virtual IQMBranchPos* GetPosInPage(IQPProject* project) const = 0;
    virtual bool HasAttribute(int32_t key) const = 0;
    virtual bool IsNumberingOff() const = 0;
    virtual void SetNumberingOff(bool on) = 0;
    virtual void SetSize(double width, double height) = 0;
    virtual CZRSize GetSize() const = 0;
    virtual void SetAuxReal(double value) = 0;
    virtual double GetAuxReal() const = 0;
    virtual void SetAuxInteger2(int32_t value) = 0;
    virtual int32_t GetAuxInteger2() const = 0;
    virtual void SetHorizontalSpacing(double value) = 0;
    virtual double GetHorizontalSpacing() const = 0;
    virtual void SetVerticalSpacing(double value) = 0;
    virtual double GetVerticalSpacing() const = 0;
    // 0 both sides, 1 right, 2 left, 3 and 4 the vertical arrangements.
    virtual void SetDirection(int32_t direction) = 0;
    virtual int32_t GetDirection() const = 0;
    virtual void SetSortKind(int32_t value) = 0;
    virtual int32_t GetSortKind() const = 0;
    // A completion symbol first sets the task's completion; a symbol present is not added
    // twice; inserted before index when 0 <= index < count, else appended.
    virtual void AddSymbol(int32_t symbol, int32_t index) = 0;
    virtual void RemoveSymbol(int32_t symbol) = 0;
    virtual void RemoveSymbolAt(int32_t index) = 0;
    virtual int32_t GetSymbolCount() const = 0;
    // 0 for an index out of range.
    virtual int32_t GetSymbol(int32_t index) const = 0;
    virtual void SetAuxInteger1(int32_t value) = 0;
    virtual int32_t GetAuxInteger1() const = 0;
    virtual void SetAuxPoint(double x, double y) = 0;
    virtual CZRPoint GetAuxPoint() const = 0;
    // The task's outline number ("1.2.3"), computed from the outline when asked.
    virtual std::u16string MakeOutlineNumber() = 0;
    virtual int32_t GetFlags() const = 0;
    // A zero mask removes the completion symbol and clears every flag.
    virtual void SetFlag(int32_t mask, bool on) = 0;
    virtual void RemoveCompletionSymbol() = 0;
    // Shows a completion fraction (0 to 1) by one completion symbol.
    virtual void SetCompletion(double fraction) = 0;
};

class IQMBranchPos : public virtual IZRObject {
public:
    virtual IQMBranch* GetBranch() const = 0;
    // Null at the outline's root.
    virtual IQMBranchPos* GetParentPos() const = 0;
    virtual IQPTreeItem* GetTreeItem() const = 0;
    virtual void MoveUnder(IQMBranchPos* parentPos, int32_t index) = 0;
    virtual IQMBranchPos* GetChildPos(int32_t index) const = 0;
    virtual int32_t GetChildCount() const = 0;
    virtual void MoveTo(double x, double y, bool pushApart, bool placed, bool keepOrder) = 0;
    virtual void SetPosition(double x, double y) = 0;
    virtual CZRPoint GetPosition() const = 0;
    virtual bool IsPlacedByLayout() const = 0;
    virtual bool IsDescendantOf(IQMBranchPos* other) const = 0;
    virtual bool IsVisible() const = 0;
    virtual void SetSubBranchesShown(bool on) = 0;
    virtual bool AreSubBranchesShown() const = 0;
    // The first top-level topic of its page.
    virtual bool IsMainIdea() const = 0;
};

class IQMRelation : public virtual IZRObject {
public:
    virtual void SetFrom(IQMBranch* branch) = 0;
    virtual IQMBranch* GetFrom() const = 0;
    virtual void SetTo(IQMBranch* branch) = 0;
    virtual IQMBranch* GetTo() const = 0;
    virtual IQMRelationPos* GetPosInPage(IQPProject* project) const = 0;
};

class IQMRelationPos : public virtual IZRObject {
public:
    virtual IQMRelation* GetRelation() const = 0;
    virtual void SetFromPoint(double x, double y) = 0;
    virtual CZRPoint GetFromPoint() const = 0;
    virtual void SetToPoint(double x, double y) = 0;
    virtual CZRPoint GetToPoint() const = 0;
    virtual void SetFromVector(double x, double y) = 0;
    virtual CZRPoint GetFromVector() const = 0;
    virtual void SetToVector(double x, double y) = 0;
    virtual CZRPoint GetToVector() const = 0;
    virtual void SetRelationFlag(bool on) = 0;
    virtual bool GetRelationFlag() const = 0;
};

class IQMAttachedObject : public virtual IZRObject {
public:
    virtual IQMBranch* GetBranch() const = 0;
    virtual void SetSize(double width, double height) = 0;
    virtual CZRSize GetSize() const = 0;
    virtual IQMAttachedObjectPos* GetPosInPage(IQPProject* project) const = 0;
};

class IQMAttachedObjectPos : public virtual IZRObject {
public:
    virtual IQMAttachedObject* GetAttachedObject() const = 0;
    virtual IQMBranchPos* GetBranchPos() const = 0;
    virtual void SetPosition(double x, double y) = 0;
    virtual CZRPoint GetPosition() const = 0;
};
