/*
 * Defines the messages that tell listeners what changed in the mind map. Classes run from a group,
 * through its plain added, deleted and updated events, to particular updates with change numbers
 * from 4 up. The group level takes the changed object, and the particular classes add old values
 * or flags on top. These extras are set in the constructor and have getters but no setters, so
 * listeners share one unchanging message. The mirroring event takes number 7 in its group but
 * derives from the group directly.
 */
#pragma once
// Change events of the mind-map layer. An id is 0x20000 + 0x100 x group + change: groups 1 branch,
// 2 branch position, 3 relation, 4 relation position, 5 attached object, 6 attached-object
// position; changes 0 the group, 1 added, 2 deleted, 3 updated, higher a particular update.
// Each event holds the changed object as its mind-map interface; some carry old values.

#include <cstdint>
#include <memory>

#include "framework/kernel/kernel_event_class.h"

// Forward declarations are enough, since the events only pass pointers to these interfaces; a
// listener that calls into the object has to include the interface's own header.
class IQMBranch;
class IQMBranchPos;
class IQMRelation;
class IQMRelationPos;
class IQMAttachedObject;
class IQMAttachedObjectPos;

// Each value appears again as the template argument of its group class below, and the two must
// stay equal, or the constant would no longer name that class's group.
inline constexpr CZREventEnum kQMEventGroupBranch{0x20100};
inline constexpr CZREventEnum kQMEventGroupBranchPos{0x20200};
inline constexpr CZREventEnum kQMEventGroupRelation{0x20300};
inline constexpr CZREventEnum kQMEventGroupRelationPos{0x20400};
inline constexpr CZREventEnum kQMEventGroupAttachedObject{0x20500};
inline constexpr CZREventEnum kQMEventGroupAttachedObjectPos{0x20600};

// Groups: never posted themselves, so they have no copy operation.
class CQMEventBranch : public CZREventGroupT<IQMBranch, 0x20100> {
    using CZREventGroupT::CZREventGroupT;
};
class CQMEventBranchPos : public CZREventGroupT<IQMBranchPos, 0x20200> {
    using CZREventGroupT::CZREventGroupT;
};
class CQMEventRelation : public CZREventGroupT<IQMRelation, 0x20300> {
    using CZREventGroupT::CZREventGroupT;
};
class CQMEventRelationPos : public CZREventGroupT<IQMRelationPos, 0x20400> {
    using CZREventGroupT::CZREventGroupT;
};
class CQMEventAttachedObject : public CZREventGroupT<IQMAttachedObject, 0x20500> {
    using CZREventGroupT::CZREventGroupT;
};
// This group has only the added and deleted events at the end of the file; no update class derives
// from it.
class CQMEventAttachedObjectPos : public CZREventGroupT<IQMAttachedObjectPos, 0x20600> {
    using CZREventGroupT::CZREventGroupT;
};

// Branches.
HMP_EVENT(CQMEventBranchAdd, CQMEventBranch, 0x20101)
HMP_EVENT(CQMEventBranchDel, CQMEventBranch, 0x20102)
HMP_EVENT(CQMEventBranchUpdate, CQMEventBranch, 0x20103)
class CQMEventBranchUpdateSize : public CQMEventBranchUpdate {
    // Change 4 of group 1: 0x20000 + 0x100 x 1 + 4 = 0x20104. As it derives from
    // CQMEventBranchUpdate, code that holds it as a plain branch update still gets the branch, but
    // must cast to this class to reach the old size.
    HMP_EVENT_CLASS_BODY(CQMEventBranchUpdateSize, CQMEventBranchUpdate, 0x20104)
    CQMEventBranchUpdateSize(IQMBranch* branch, double old_width, double old_height)
        : CQMEventBranchUpdate(branch), old_width_(old_width), old_height_(old_height) {}
    double GetOldWidth() const { return old_width_; }
    double GetOldHeight() const { return old_height_; }

private:
    // The size before this one change. If a branch goes from height 50 to 80 to 90 within one
    // transaction, with an event posted for each step, the events hold 50 and 80, while the branch
    // itself shows 90 at delivery. Old height against current height then gives 40 for the first
    // event, not its own step of 30.
    double old_width_;
    double old_height_;
};

// Branch positions.
HMP_EVENT(CQMEventBranchPosAdd, CQMEventBranchPos, 0x20201)
HMP_EVENT(CQMEventBranchPosDel, CQMEventBranchPos, 0x20202)
HMP_EVENT(CQMEventBranchPosUpdate, CQMEventBranchPos, 0x20203)
class CQMEventBranchPosUpdatePos : public CQMEventBranchPosUpdate {
    HMP_EVENT_CLASS_BODY(CQMEventBranchPosUpdatePos, CQMEventBranchPosUpdate, 0x20204)
    CQMEventBranchPosUpdatePos(IQMBranchPos* pos, double old_x, double old_y)
        : CQMEventBranchPosUpdate(pos), old_x_(old_x), old_y_(old_y) {}
    double GetOldX() const { return old_x_; }
    double GetOldY() const { return old_y_; }

private:
    // Coordinates before the change; the new ones are not stored here and have to be read from the
    // position.
    double old_x_;
    double old_y_;
};
class CQMEventBranchPosUpdateVisible : public CQMEventBranchPosUpdate {
    HMP_EVENT_CLASS_BODY(CQMEventBranchPosUpdateVisible, CQMEventBranchPosUpdate, 0x20205)
    CQMEventBranchPosUpdateVisible(IQMBranchPos* pos, int32_t visible)
        : CQMEventBranchPosUpdate(pos), visible_(visible) {}
    // The state is an int32_t rather than a bool; a bool passed to the constructor arrives as 0 or
    // 1.
    int32_t GetVisible() const { return visible_; }

private:
    int32_t visible_;
};
class CQMEventBranchPosUpdateVisibleSubBranches : public CQMEventBranchPosUpdate {
    HMP_EVENT_CLASS_BODY(CQMEventBranchPosUpdateVisibleSubBranches, CQMEventBranchPosUpdate,
                         0x20206)
    CQMEventBranchPosUpdateVisibleSubBranches(IQMBranchPos* pos, int32_t shown)
        : CQMEventBranchPosUpdate(pos), shown_(shown) {}
    // Concerns the sub-branches below the position, whereas CQMEventBranchPosUpdateVisible
    // concerns the position itself.
    int32_t GetShown() const { return shown_; }

private:
    int32_t shown_;
};
// Not an update: the attached shapes of the position are to be mirrored.
class CQMEventBranchPosMirrorAttachedShapes : public CQMEventBranchPos {
    // Deriving from the group and not from CQMEventBranchPosUpdate keeps it from being cast to an
    // update, so code that handles position updates by that class does not take it for one.
    HMP_EVENT_CLASS_BODY(CQMEventBranchPosMirrorAttachedShapes, CQMEventBranchPos, 0x20207)
    // kind 0 when the manager's mirroring posts it, 1 when its layout pass does.
    CQMEventBranchPosMirrorAttachedShapes(IQMBranchPos* pos, double x, double y, int32_t kind)
        : CQMEventBranchPos(pos), x_(x), y_(y), kind_(kind) {}
    double GetX() const { return x_; }
    double GetY() const { return y_; }
    int32_t GetKind() const { return kind_; }

private:
    // Unlike the old coordinates in CQMEventBranchPosUpdatePos, this point is part of the request
    // itself.
    double x_;
    double y_;
    int32_t kind_;
};

// Relations.
HMP_EVENT(CQMEventRelationAdd, CQMEventRelation, 0x20301)
HMP_EVENT(CQMEventRelationDel, CQMEventRelation, 0x20302)
HMP_EVENT(CQMEventRelationUpdate, CQMEventRelation, 0x20303)
class CQMEventRelationUpdateBranch : public CQMEventRelationUpdate {
    HMP_EVENT_CLASS_BODY(CQMEventRelationUpdateBranch, CQMEventRelationUpdate, 0x20304)
    CQMEventRelationUpdateBranch(IQMRelation* relation, IQMBranch* previous, int32_t value)
        : CQMEventRelationUpdate(relation), previous_(previous), value_(value) {}
    IQMBranch* GetPreviousBranch() const { return previous_; }
    int32_t GetValue() const { return value_; }

private:
    // A plain pointer that the event neither owns nor releases; it is handed out exactly as given
    // to the constructor.
    IQMBranch* previous_;
    int32_t value_;
};

// Relation positions. The end is 1 at the relation's from branch, 0 at its to branch.
HMP_EVENT(CQMEventRelationPosAdd, CQMEventRelationPos, 0x20401)
HMP_EVENT(CQMEventRelationPosDel, CQMEventRelationPos, 0x20402)
HMP_EVENT_ABSTRACT(CQMEventRelationPosUpdate, CQMEventRelationPos, 0x20403)
template <int32_t Id>
class CQMEventRelationPosEndT : public CQMEventRelationPosUpdate {
    // The id comes from the template parameter, so each instantiation is a separate class with its
    // own id. The aliases below make two of them, 0x20404 and 0x20405, with identical fields but
    // no inheritance between them: a cast from one to the other fails, and code serving both
    // should use CQMEventRelationPosUpdate.
    HMP_EVENT_CLASS_BODY(CQMEventRelationPosEndT, CQMEventRelationPosUpdate, Id)
    CQMEventRelationPosEndT(IQMRelationPos* pos, double old_x, double old_y, int32_t end)
        : CQMEventRelationPosUpdate(pos), old_x_(old_x), old_y_(old_y), end_(end) {}
    double GetOldX() const { return old_x_; }
    double GetOldY() const { return old_y_; }
    int32_t GetEnd() const { return end_; }

private:
    double old_x_;
    double old_y_;
    // Tells which end the old values belong to, so a change at both ends takes two events.
    int32_t end_;
};
using CQMEventRelationPosUpdatePos = CQMEventRelationPosEndT<0x20404>;
using CQMEventRelationPosUpdateVector = CQMEventRelationPosEndT<0x20405>;

// Attached objects.
HMP_EVENT(CQMEventAttachedObjectAdd, CQMEventAttachedObject, 0x20501)
HMP_EVENT(CQMEventAttachedObjectDel, CQMEventAttachedObject, 0x20502)
HMP_EVENT_ABSTRACT(CQMEventAttachedObjectUpdate, CQMEventAttachedObject, 0x20503)
class CQMEventAttachedObjectUpdateSize : public CQMEventAttachedObjectUpdate {
    HMP_EVENT_CLASS_BODY(CQMEventAttachedObjectUpdateSize, CQMEventAttachedObjectUpdate, 0x20504)
    CQMEventAttachedObjectUpdateSize(IQMAttachedObject* object, double old_width, double old_height)
        : CQMEventAttachedObjectUpdate(object), old_width_(old_width), old_height_(old_height) {}
    double GetOldWidth() const { return old_width_; }
    double GetOldHeight() const { return old_height_; }

private:
    // Size before the change, to be compared with what the attached object reports at delivery, as
    // for branches.
    double old_width_;
    double old_height_;
};

// Attached-object positions.
HMP_EVENT(CQMEventAttachedObjectPosAdd, CQMEventAttachedObjectPos, 0x20601)
HMP_EVENT(CQMEventAttachedObjectPosDel, CQMEventAttachedObjectPos, 0x20602)
