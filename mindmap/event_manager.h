/*
 * Gives each kind of mind-map change a typed posting method. The caller passes the changed object
 * and, for some updates, its old values; the method picks the event class, Post builds the event,
 * and Queue hands it to the kernel's event manager. The pointer comes back as the concrete event
 * class. The manager keeps no list of events and opens no transaction, so the caller must have one
 * open around the change and its post.
 */
#pragma once
// The kernel manager through which the mind-map managers post their change events.

#include <cstdint>
#include <memory>
#include <utility>

#include "framework/kernel/kernel_object.h"
#include "mindmap/class_ids.h"
#include "mindmap/events.h"

// Holds nothing besides the record base.
class CQMEventManagerProp : public CZRStateUndoObjectData {};

class CQMEventManager : public CZRKernelManager<ql_ClassID> {
public:
    explicit CQMEventManager(CZRContextT<ql_ClassID>* context);
    // Allocates with new and returns the raw pointer, so its lifetime is in the hands of whoever
    // calls this.
    static CZRObjectT<ql_ClassID>* Create(CZRContextT<ql_ClassID>* context);

    ql_ClassID GetClassID() const override { return kQMClassEventManager; }
    // Matches this class's own id alone; the base class is not asked.
    bool IsKindOfClass(ql_ClassID id) const override { return id == kQMClassEventManager; }
    // Nothing is stored.
    void Serialize(CZRArch& archive) override {}
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQMEventManagerProp>();
    }

    // Each queues its event on the kernel's event manager (delivered when the outermost
    // transaction ends; the mind-map managers post only inside transactions) and returns it; the
    // event belongs to the kernel. Null when the kernel has no event manager.
    CQMEventBranchAdd* PostBranchAdd(IQMBranch* branch) { return Post<CQMEventBranchAdd>(branch); }
    CQMEventBranchDel* PostBranchDel(IQMBranch* branch) { return Post<CQMEventBranchDel>(branch); }
    CQMEventBranchUpdate* PostBranchUpdate(IQMBranch* branch) {
        return Post<CQMEventBranchUpdate>(branch);
    }
    // The old size has to come from the caller: by the time a queued event is delivered, the
    // branch already holds its new one. For a branch going from 50 x 50 to 120 x 50, pass 120
    // nowhere and 50, 50 as the old values; listeners read the new width from the branch itself.
    CQMEventBranchUpdateSize* PostBranchUpdateSize(IQMBranch* branch, double oldWidth,
                                                   double oldHeight) {
        return Post<CQMEventBranchUpdateSize>(branch, oldWidth, oldHeight);
    }
    CQMEventBranchPosAdd* PostBranchPosAdd(IQMBranchPos* pos) {
        return Post<CQMEventBranchPosAdd>(pos);
    }
    CQMEventBranchPosDel* PostBranchPosDel(IQMBranchPos* pos) {
        return Post<CQMEventBranchPosDel>(pos);
    }
    // As with sizes, oldX and oldY must be read before the position is overwritten.
    CQMEventBranchPosUpdatePos* PostBranchPosUpdatePos(IQMBranchPos* pos, double oldX,
                                                       double oldY) {
        return Post<CQMEventBranchPosUpdatePos>(pos, oldX, oldY);
    }
    CQMEventBranchPosUpdateVisible* PostBranchPosUpdateVisible(IQMBranchPos* pos, int32_t visible) {
        return Post<CQMEventBranchPosUpdateVisible>(pos, visible);
    }
    CQMEventBranchPosUpdateVisibleSubBranches* PostBranchPosUpdateVisibleSubBranches(
        IQMBranchPos* pos, int32_t shown) {
        return Post<CQMEventBranchPosUpdateVisibleSubBranches>(pos, shown);
    }
    CQMEventBranchPosMirrorAttachedShapes* PostBranchPosMirrorAttachedShapes(IQMBranchPos* pos,
                                                                             double x, double y,
                                                                             int32_t kind) {
        return Post<CQMEventBranchPosMirrorAttachedShapes>(pos, x, y, kind);
    }
    CQMEventRelationAdd* PostRelationAdd(IQMRelation* relation) {
        return Post<CQMEventRelationAdd>(relation);
    }
    CQMEventRelationDel* PostRelationDel(IQMRelation* relation) {
        return Post<CQMEventRelationDel>(relation);
    }
    // Carries the branch the relation was tied to before; the one it has now is read from the
    // relation.
    CQMEventRelationUpdateBranch* PostRelationUpdateBranch(IQMRelation* relation,
                                                           IQMBranch* previousBranch,
                                                           int32_t value) {
        return Post<CQMEventRelationUpdateBranch>(relation, previousBranch, value);
    }
    CQMEventRelationPosAdd* PostRelationPosAdd(IQMRelationPos* pos) {
        return Post<CQMEventRelationPosAdd>(pos);
    }
    CQMEventRelationPosDel* PostRelationPosDel(IQMRelationPos* pos) {
        return Post<CQMEventRelationPosDel>(pos);
    }
    CQMEventRelationPosUpdatePos* PostRelationPosUpdatePos(IQMRelationPos* pos, double oldX,
                                                           double oldY, int32_t end) {
        return Post<CQMEventRelationPosUpdatePos>(pos, oldX, oldY, end);
    }
    // Same arguments as PostRelationPosUpdatePos, but a different event id (0x20405 instead of
    // 0x20404), so the compiler will not notice if the two calls are swapped.
    CQMEventRelationPosUpdateVector* PostRelationPosUpdateVector(IQMRelationPos* pos, double oldX,
                                                                 double oldY, int32_t end) {
        return Post<CQMEventRelationPosUpdateVector>(pos, oldX, oldY, end);
    }
    CQMEventAttachedObjectAdd* PostAttachedObjectAdd(IQMAttachedObject* object) {
        return Post<CQMEventAttachedObjectAdd>(object);
    }
    CQMEventAttachedObjectDel* PostAttachedObjectDel(IQMAttachedObject* object) {
        return Post<CQMEventAttachedObjectDel>(object);
    }
    CQMEventAttachedObjectUpdateSize* PostAttachedObjectUpdateSize(IQMAttachedObject* object,
                                                                   double oldWidth,
                                                                   double oldHeight) {
        return Post<CQMEventAttachedObjectUpdateSize>(object, oldWidth, oldHeight);
    }
    CQMEventAttachedObjectPosAdd* PostAttachedObjectPosAdd(IQMAttachedObjectPos* pos) {
        return Post<CQMEventAttachedObjectPosAdd>(pos);
    }
    CQMEventAttachedObjectPosDel* PostAttachedObjectPosDel(IQMAttachedObjectPos* pos) {
        return Post<CQMEventAttachedObjectPosDel>(pos);
    }

private:
    // Event is named by the caller and Args are deduced, so the arguments must fit that event's
    // constructor in number and order.
    template <class Event, class... Args>
    Event* Post(Args&&... args) {
        // The downcast needs no runtime check because Queue returns either the very object built
        // here or null, and a null pointer stays null through static_cast. In the null case the
        // event has already been destroyed, so callers must test the result before using it.
        return static_cast<Event*>(Queue(std::make_unique<Event>(std::forward<Args>(args)...)));
    }
    CZRKernelEventBase* Queue(std::unique_ptr<CZRKernelEventBase> event);
};

// The kernel's mind-map event manager, or null.
CQMEventManager* GetMindMapEventManager(CZRObjectManagerT<ql_ClassID>* objects);
