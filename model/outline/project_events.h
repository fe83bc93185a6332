/*
 * Defines the messages that tell listeners what changed in the model. Classes are layered: a group
 * per kind of object, a general update below most groups, and the specific changes below that, so
 * a listener can choose how wide a net to cast by type or by id. Events whose subject may be gone
 * or overwritten at delivery carry the values a listener would miss. The event manager's posting
 * operations build them, and the kernel event manager owns them from then on.
 */
#pragma once
// Change events of the project model. An id is a group value plus a low byte: 0x00 the group,
// 0x01 added, 0x02 deleted, then the updates, counted with the hex digits read as decimal.
// Each event holds the changed object; some carry the values they replace.

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/kernel/kernel_event_class.h"

// Declarations suffice because the events store and return pointers without looking inside the
// objects.
class CQPTask;
class CQPTreeItem;
class CQPProject;
class CQPResource;
class CQPAssignment;
class CQPLink;
class CQPCalendarMS;

// Clearing the low byte of an event id gives its group: 0x10409 belongs to 0x10400. The group
// classes below repeat these values as literals, so a changed group value has to be changed in
// both places.
inline constexpr CZREventEnum kQPEventGroupResource{0x10100};
inline constexpr CZREventEnum kQPEventGroupAssignment{0x10200};
inline constexpr CZREventEnum kQPEventGroupLink{0x10300};
inline constexpr CZREventEnum kQPEventGroupTask{0x10400};
inline constexpr CZREventEnum kQPEventGroupCalendarMS{0x10500};
inline constexpr CZREventEnum kQPEventGroupProject{0x10600};
inline constexpr CZREventEnum kQPEventGroupTreeItem{0x10700};

// Groups. The resource, assignment and link groups are abstract (no copy operation).
class CQPEventResource : public CZREventGroupT<CQPResource, 0x10100> {
    using CZREventGroupT::CZREventGroupT;
};
// The inheriting using-declaration stands in the private part, but inherited constructors keep the
// access they have in the base class, so derived events can still call them.
class CQPEventAssignment : public CZREventGroupT<CQPAssignment, 0x10200> {
    using CZREventGroupT::CZREventGroupT;
};
class CQPEventLink : public CZREventGroupT<CQPLink, 0x10300> {
    using CZREventGroupT::CZREventGroupT;
};
// Adds the copy operation for groups that can exist as plain events. Clone copies as exactly the
// named class, so a derived event has to override it or its own fields would be cut off in the
// copy.
#define HMP_QP_EVENT_GROUP(Name, Object, Id)                         \
    class Name : public CZREventGroupT<Object, Id> {                 \
    public:                                                          \
        using CZREventGroupT::CZREventGroupT;                        \
        std::unique_ptr<CZRKernelEventBase> Clone() const override { \
            return std::make_unique<Name>(*this);                    \
        }                                                            \
    };
// Group events of these four kinds can be created directly, for a change that names the object and
// no particular kind of update.
HMP_QP_EVENT_GROUP(CQPEventTask, CQPTask, 0x10400)
HMP_QP_EVENT_GROUP(CQPEventCalendarMS, CQPCalendarMS, 0x10500)
HMP_QP_EVENT_GROUP(CQPEventProject, CQPProject, 0x10600)
HMP_QP_EVENT_GROUP(CQPEventTreeItem, CQPTreeItem, 0x10700)
#undef HMP_QP_EVENT_GROUP

// Resources.
HMP_EVENT(CQPEventResourceAdd, CQPEventResource, 0x10101)
HMP_EVENT(CQPEventResourceDel, CQPEventResource, 0x10102)
HMP_EVENT(CQPEventResourceUpdate, CQPEventResource, 0x10103)
HMP_EVENT(CQPEventResourceUpdateStdCost, CQPEventResourceUpdate, 0x10104)
HMP_EVENT(CQPEventResourceUpdateType, CQPEventResourceUpdate, 0x10105)
HMP_EVENT(CQPEventResourceUpdateCostAccrual, CQPEventResourceUpdate, 0x10106)

// Assignments. Their update events carry the new value first.
HMP_EVENT(CQPEventAssignmentAdd, CQPEventAssignment, 0x10201)
class CQPEventAssignmentDel : public CQPEventAssignment {
    // Keeps the task, resource and units the assignment had, so a listener can update totals for
    // both sides without reading the deleted assignment.
    HMP_EVENT_CLASS_BODY(CQPEventAssignmentDel, CQPEventAssignment, 0x10202)
    CQPEventAssignmentDel(CQPAssignment* assignment, CQPTask* task, CQPResource* resource,
                          double units)
        : CQPEventAssignment(assignment), task_(task), resource_(resource), units_(units) {}
    CQPTask* GetTask() const { return task_; }
    CQPResource* GetResource() const { return resource_; }
    double GetUnits() const { return units_; }

private:
    // Plain pointers: the event neither owns the task and resource nor keeps them alive.
    CQPTask* task_;
    CQPResource* resource_;
    double units_;
};
// The base of the five narrower assignment updates that follow. The manager has no posting
// operation for this general form.
HMP_EVENT(CQPEventAssignmentUpdate, CQPEventAssignment, 0x10203)
class CQPEventAssignmentUpdateTask : public CQPEventAssignmentUpdate {
    // Carries both tasks because the assignment itself shows only one of them after the change,
    // and listeners may have to refresh both.
    HMP_EVENT_CLASS_BODY(CQPEventAssignmentUpdateTask, CQPEventAssignmentUpdate, 0x10204)
    CQPEventAssignmentUpdateTask(CQPAssignment* assignment, CQPTask* new_task, CQPTask* old_task)
        : CQPEventAssignmentUpdate(assignment), new_task_(new_task), old_task_(old_task) {}
    CQPTask* GetNewTask() const { return new_task_; }
    CQPTask* GetOldTask() const { return old_task_; }

private:
    // Declared in the order of the constructor's arguments, new before old.
    CQPTask* new_task_;
    CQPTask* old_task_;
};
class CQPEventAssignmentUpdateResource : public CQPEventAssignmentUpdate {
    // Names the resource that gained the assignment and the one that lost it, since the load of
    // both changes.
    HMP_EVENT_CLASS_BODY(CQPEventAssignmentUpdateResource, CQPEventAssignmentUpdate, 0x10205)
    CQPEventAssignmentUpdateResource(CQPAssignment* assignment, CQPResource* new_resource,
                                     CQPResource* old_resource)
        : CQPEventAssignmentUpdate(assignment),
          new_resource_(new_resource),
          old_resource_(old_resource) {}
    CQPResource* GetNewResource() const { return new_resource_; }
    CQPResource* GetOldResource() const { return old_resource_; }

private:
    CQPResource* new_resource_;
    CQPResource* old_resource_;
};
class CQPEventAssignmentUpdateUse : public CQPEventAssignmentUpdate {
    // With both values at hand a listener can work out the difference alone: new 1.0 and old 0.5
    // means 0.5 more.
    HMP_EVENT_CLASS_BODY(CQPEventAssignmentUpdateUse, CQPEventAssignmentUpdate, 0x10206)
    CQPEventAssignmentUpdateUse(CQPAssignment* assignment, double new_units, double old_units)
        : CQPEventAssignmentUpdate(assignment), new_units_(new_units), old_units_(old_units) {}
    double GetNewUnits() const { return new_units_; }
    double GetOldUnits() const { return old_units_; }

private:
    double new_units_;
    double old_units_;
};
class CQPEventAssignmentUpdateManHour : public CQPEventAssignmentUpdate {
    // Has the old work and no new one, so the difference needs a look at the assignment.
    HMP_EVENT_CLASS_BODY(CQPEventAssignmentUpdateManHour, CQPEventAssignmentUpdate, 0x10207)
    CQPEventAssignmentUpdateManHour(CQPAssignment* assignment, double old_work)
        : CQPEventAssignmentUpdate(assignment), old_work_(old_work) {}
    double GetOldWork() const { return old_work_; }

private:
    // The work before the change, copied when the event is built.
    double old_work_;
};
// No values of its own: the periods are to be read again from the assignment.
HMP_EVENT(CQPEventAssignmentUpdateManHourPeriods, CQPEventAssignmentUpdate, 0x10208)

// Links. Their update events carry the old value first.
HMP_EVENT(CQPEventLinkAdd, CQPEventLink, 0x10301)
class CQPEventLinkDel : public CQPEventLink {
    // Keeps both end tasks, which a listener needs to refresh the two sides of a link that no
    // longer exists.
    HMP_EVENT_CLASS_BODY(CQPEventLinkDel, CQPEventLink, 0x10302)
    CQPEventLinkDel(CQPLink* link, CQPTask* from, CQPTask* to)
        : CQPEventLink(link), from_(from), to_(to) {}
    CQPTask* GetFrom() const { return from_; }
    CQPTask* GetTo() const { return to_; }

private:
    // Not owned, and not checked for null here.
    CQPTask* from_;
    CQPTask* to_;
};
// The general link update, and the base of the value-carrying template below.
HMP_EVENT(CQPEventLinkUpdate, CQPEventLink, 0x10303)

// A link update that carries an old and a new value of one field.
template <class Value>
class CQPEventLinkChangeT : public CQPEventLinkUpdate {
public:
    // Copies both values. The template sets no event id of its own; the four classes built on it
    // each bring theirs.
    CQPEventLinkChangeT(CQPLink* link, Value old_value, Value new_value)
        : CQPEventLinkUpdate(link), old_(old_value), new_(new_value) {}
    // The value before the change. For a task-valued change this is a borrowed pointer.
    Value GetOldValue() const { return old_; }
    Value GetNewValue() const { return new_; }

private:
    // Old before new, matching the constructor; the assignment events store their pairs the other
    // way round.
    Value old_;
    Value new_;
};
using CQPEventLinkTaskChange = CQPEventLinkChangeT<CQPTask*>;
using CQPEventLinkLagChange = CQPEventLinkChangeT<double>;
using CQPEventLinkTypeChange = CQPEventLinkChangeT<int32_t>;
// The two task changes share one base class, so it takes the event's own class or its id, 0x10304
// or 0x10305, to tell which end of the link moved.
HMP_EVENT(CQPEventLinkUpdateFrom, CQPEventLinkTaskChange, 0x10304)
HMP_EVENT(CQPEventLinkUpdateTo, CQPEventLinkTaskChange, 0x10305)
HMP_EVENT(CQPEventLinkUpdateLag, CQPEventLinkLagChange, 0x10306)
HMP_EVENT(CQPEventLinkUpdateType, CQPEventLinkTypeChange, 0x10307)

// Tasks. The general update is 0x10408 in this group.
HMP_EVENT(CQPEventTaskAdd, CQPEventTask, 0x10401)
HMP_EVENT(CQPEventTaskDel, CQPEventTask, 0x10402)
HMP_EVENT(CQPEventTaskUpdate, CQPEventTask, 0x10408)
HMP_EVENT(CQPEventTaskUpdateName, CQPEventTaskUpdate, 0x10409)
HMP_EVENT(CQPEventTaskUpdateNote, CQPEventTaskUpdate, 0x10410)
HMP_EVENT(CQPEventTaskUpdateStartDate, CQPEventTaskUpdate, 0x10411)
HMP_EVENT(CQPEventTaskUpdateFinishDate, CQPEventTaskUpdate, 0x10412)
HMP_EVENT(CQPEventTaskUpdateDuration, CQPEventTaskUpdate, 0x10413)
HMP_EVENT(CQPEventTaskUpdateDesignStartDate, CQPEventTaskUpdate, 0x10414)
HMP_EVENT(CQPEventTaskUpdateDesignFinishDate, CQPEventTaskUpdate, 0x10415)
HMP_EVENT(CQPEventTaskUpdateDesignDuration, CQPEventTaskUpdate, 0x10416)
HMP_EVENT(CQPEventTaskUpdateComplete, CQPEventTaskUpdate, 0x10417)
HMP_EVENT(CQPEventTaskUpdateCost, CQPEventTaskUpdate, 0x10418)
HMP_EVENT(CQPEventTaskUpdateBaseCost, CQPEventTaskUpdate, 0x10419)
HMP_EVENT(CQPEventTaskUpdateSetMiletone, CQPEventTaskUpdate, 0x10420)
HMP_EVENT(CQPEventTaskUpdateResetMiletone, CQPEventTaskUpdate, 0x10421)
HMP_EVENT(CQPEventTaskUpdateDeadline, CQPEventTaskUpdate, 0x10422)
HMP_EVENT(CQPEventTaskUpdateHyperlink, CQPEventTaskUpdate, 0x10423)
HMP_EVENT(CQPEventTaskUpdateDesignEarlyStart, CQPEventTaskUpdate, 0x10424)
HMP_EVENT(CQPEventTaskUpdateDesignEarlyFinish, CQPEventTaskUpdate, 0x10425)
HMP_EVENT(CQPEventTaskUpdateDesignLateStart, CQPEventTaskUpdate, 0x10426)
HMP_EVENT(CQPEventTaskUpdateDesignLateFinish, CQPEventTaskUpdate, 0x10427)
HMP_EVENT(CQPEventTaskUpdateDesignESEFSlack, CQPEventTaskUpdate, 0x10428)
HMP_EVENT(CQPEventTaskUpdateDesignLSLFSlack, CQPEventTaskUpdate, 0x10429)
// Carries the flag as the setter left it, so a listener can compare it with what it shows
// without reading the task.
class CQPEventTaskUpdateDesignIsCriticalPath : public CQPEventTaskUpdate {
    // The low byte steps from 0x29 to 0x32 here: 0x30 and 0x31 are not used by the task events
    // above, so the numbering must not be assumed to be gapless.
    HMP_EVENT_CLASS_BODY(CQPEventTaskUpdateDesignIsCriticalPath, CQPEventTaskUpdate, 0x10432)
    CQPEventTaskUpdateDesignIsCriticalPath(CQPTask* task, bool critical)
        : CQPEventTaskUpdate(task), critical_(critical) {}
    bool IsCritical() const { return critical_; }

private:
    // A copy made when the event is built; it does not follow later changes of the task.
    bool critical_;
};

// Calendars.
HMP_EVENT(CQPEventCalendarMSAdd, CQPEventCalendarMS, 0x10501)
HMP_EVENT(CQPEventCalendarMSDel, CQPEventCalendarMS, 0x10502)
HMP_EVENT(CQPEventCalendarMSUpdate, CQPEventCalendarMS, 0x10503)

// Projects.
HMP_EVENT(CQPEventProjectAdd, CQPEventProject, 0x10601)
class CQPEventProjectDel : public CQPEventProject {
    // Carries the id besides the pointer, so listeners that keep projects by id can drop their
    // entry without touching the object.
    HMP_EVENT_CLASS_BODY(CQPEventProjectDel, CQPEventProject, 0x10602)
    CQPEventProjectDel(CQPProject* project, int32_t project_id)
        : CQPEventProject(project), project_id_(project_id) {}
    int32_t GetProjectID() const { return project_id_; }

private:
    // Set to -1 when the deletion is posted for a null project.
    int32_t project_id_;
};
// The base of the five project updates that follow. They hold no old values, so a listener sees
// just the project's current ones.
HMP_EVENT(CQPEventProjectUpdate, CQPEventProject, 0x10603)
HMP_EVENT(CQPEventProjectUpdateStartDate, CQPEventProjectUpdate, 0x10604)
HMP_EVENT(CQPEventProjectUpdateFinishDate, CQPEventProjectUpdate, 0x10605)
HMP_EVENT(CQPEventProjectUpdateName, CQPEventProjectUpdate, 0x10606)
HMP_EVENT(CQPEventProjectUpdateAutor, CQPEventProjectUpdate, 0x10607)
HMP_EVENT(CQPEventProjectUpdateCompany, CQPEventProjectUpdate, 0x10608)

// Outline tree items.
HMP_EVENT(CQPEventTreeItemAdd, CQPEventTreeItem, 0x10701)
class CQPEventTreeItemDel : public CQPEventTreeItem {
    // Keeps the item's former task and parent, because a deleted item can no longer be relied on
    // to lead to them.
    HMP_EVENT_CLASS_BODY(CQPEventTreeItemDel, CQPEventTreeItem, 0x10702)
    CQPEventTreeItemDel(CQPTreeItem* item, CQPTask* task, CQPTreeItem* parent)
        : CQPEventTreeItem(item), task_(task), parent_(parent) {}
    // The task the item stood for (a root item: the project's root task).
    CQPTask* GetTask() const { return task_; }
    // The item's parent as the caller passed it in; may be null, as nothing here checks it.
    CQPTreeItem* GetParent() const { return parent_; }

private:
    CQPTask* task_;
    CQPTreeItem* parent_;
};
class CQPEventTreeItemChangeParent : public CQPEventTreeItem {
    // Both parents are carried so that a listener can refresh the branch the item left as well as
    // the one it joined.
    HMP_EVENT_CLASS_BODY(CQPEventTreeItemChangeParent, CQPEventTreeItem, 0x10703)
    CQPEventTreeItemChangeParent(CQPTreeItem* item, CQPTreeItem* old_parent,
                                 CQPTreeItem* new_parent)
        : CQPEventTreeItem(item), old_parent_(old_parent), new_parent_(new_parent) {}
    CQPTreeItem* GetOldParent() const { return old_parent_; }
    // Null when the item was detached.
    CQPTreeItem* GetNewParent() const { return new_parent_; }

private:
    // Not owned; old before new, as in the constructor.
    CQPTreeItem* old_parent_;
    CQPTreeItem* new_parent_;
};
// The moves and shifts differ in class and id alone. They hold the item and no former position,
// which ChangeTreePos does record.
HMP_EVENT(CQPEventTreeItemMoveUp, CQPEventTreeItem, 0x10704)
HMP_EVENT(CQPEventTreeItemMoveDown, CQPEventTreeItem, 0x10705)
HMP_EVENT(CQPEventTreeItemShiftLeft, CQPEventTreeItem, 0x10706)
HMP_EVENT(CQPEventTreeItemShiftRight, CQPEventTreeItem, 0x10707)
class CQPEventTreeItemChangeTreePos : public CQPEventTreeItem {
    // For listeners that must undo or redraw the old place: the item itself shows only the new
    // position.
    HMP_EVENT_CLASS_BODY(CQPEventTreeItemChangeTreePos, CQPEventTreeItem, 0x10708)
    CQPEventTreeItemChangeTreePos(CQPTreeItem* item, int32_t old_position)
        : CQPEventTreeItem(item), old_position_(old_position) {}
    int32_t GetOldPosition() const { return old_position_; }

private:
    // The position before the change, in whatever numbering the poster uses; it is stored as
    // given.
    int32_t old_position_;
};

// The links between tasks whose items were deleted or added; no object.
class CQPEventTreeItemLinkList : public CQPEventTreeItem {
public:
    // The base gets a null item, so code that handles tree item events in general must test the
    // object before using it. The list is moved in, not copied.
    explicit CQPEventTreeItemLinkList(std::vector<int32_t> link_ids)
        : CQPEventTreeItem(nullptr), link_ids_(std::move(link_ids)) {}
    // Returned by reference, valid as long as the event lives; copy the list to keep it after
    // delivery.
    const std::vector<int32_t>& GetLinkIDs() const { return link_ids_; }

private:
    // Ids instead of pointers, so the list stays readable even when the links themselves are gone.
    std::vector<int32_t> link_ids_;
};
// Shows the counting of ids: after 0x10709 comes 0x10710, not 0x1070A. A further tree item event
// would follow as 0x10711.
HMP_EVENT(CQPEventTreeItemLinksForDelTreeItems, CQPEventTreeItemLinkList, 0x10709)
HMP_EVENT(CQPEventTreeItemLinksForAddTreeItems, CQPEventTreeItemLinkList, 0x10710)
