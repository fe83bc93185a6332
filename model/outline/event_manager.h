/*
 * Turns a change to a model object into a queued kernel event. Each public posting operation names
 * an event class and its arguments; the private Post template finds the kernel's queue, builds the
 * event, hands it over and returns a plain pointer to it. The queue pointer is the one piece of
 * state, looked up on demand and then kept. With no kernel event manager a posting operation
 * yields null, so a caller has to check the result before using it.
 */
#pragma once
// The kernel manager through which the model's managers post their change events.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "framework/kernel/kernel_object.h"
#include "model/class_ids.h"
#include "model/outline/project_events.h"

// A declaration is enough: only pointers to it are handled here, and the calls on it are made in
// the .cpp.
class CZRKernelEventManager;

// Empty, because the manager has no state to undo; it gives CreateStateData an object to return.
class CQPEventManagerProp : public CZRStateUndoObjectData {};

// Other managers get at the instance through GetEventManager, which looks it up by
// kQPClassEventManager.
class CQPEventManager : public CZRKernelManager<ql_ClassID> {
public:
    explicit CQPEventManager(CZRContextT<ql_ClassID>* context);

    // Allocates with new and keeps no pointer, so ownership passes to whoever calls it.
    static CZRObjectT<ql_ClassID>* Create(CZRContextT<ql_ClassID>* context);

    ql_ClassID GetClassID() const override { return kQPClassEventManager; }
    // True for its own class id alone; asking with the id of a base class gives false.
    bool IsKindOfClass(ql_ClassID id) const override { return id == kQPClassEventManager; }
    // Holds no data: nothing is stored.
    void Serialize(CZRArch& archive) override {}
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQPEventManagerProp>();
    }

    // One posting operation per posted event class. Each queues the event on the kernel event
    // manager (delivered when the outermost transaction ends) and returns it; the event belongs
    // to the kernel event manager.
    CQPEventResourceAdd* PostEventResourceAdd(CQPResource* resource) {
        return Post<CQPEventResourceAdd>(resource);
    }
    // Copies no further fields, unlike the deletion of an assignment or link: a listener that
    // wants more must get it from the resource.
    CQPEventResourceDel* PostEventResourceDel(CQPResource* resource) {
        return Post<CQPEventResourceDel>(resource);
    }
    // The general change. The three narrower resource events that follow derive from this event's
    // class, so a listener testing for CQPEventResourceUpdate by type takes them in too.
    CQPEventResourceUpdate* PostEventResourceUpdate(CQPResource* resource) {
        return Post<CQPEventResourceUpdate>(resource);
    }
    CQPEventResourceUpdateStdCost* PostEventResourceUpdateStdCost(CQPResource* resource) {
        return Post<CQPEventResourceUpdateStdCost>(resource);
    }
    CQPEventResourceUpdateType* PostEventResourceUpdateType(CQPResource* resource) {
        return Post<CQPEventResourceUpdateType>(resource);
    }
    CQPEventResourceUpdateCostAccrual* PostEventResourceUpdateCostAccrual(CQPResource* resource) {
        return Post<CQPEventResourceUpdateCostAccrual>(resource);
    }
    CQPEventAssignmentAdd* PostEventAssignmentAdd(CQPAssignment* assignment) {
        return Post<CQPEventAssignmentAdd>(assignment);
    }
    // Reads the further fields from the object; defined with the object's class.
    CQPEventAssignmentDel* PostEventAssignmentDel(CQPAssignment* assignment);
    // Assignment changes take the new value first, link changes the old one. Both tasks have the
    // same type, so a swapped call compiles and reports the change backwards.
    CQPEventAssignmentUpdateTask* PostEventAssignmentUpdateTask(CQPAssignment* assignment,
                                                                CQPTask* new_task,
                                                                CQPTask* old_task) {
        return Post<CQPEventAssignmentUpdateTask>(assignment, new_task, old_task);
    }
    // New resource first again: going from resource A to resource B is posted as (assignment, B,
    // A).
    CQPEventAssignmentUpdateResource* PostEventAssignmentUpdateResource(CQPAssignment* assignment,
                                                                        CQPResource* new_resource,
                                                                        CQPResource* old_resource) {
        return Post<CQPEventAssignmentUpdateResource>(assignment, new_resource, old_resource);
    }
    // New units first: a change from 0.5 to 1.0 is posted as (assignment, 1.0, 0.5). Two doubles
    // in the wrong order give no compiler error.
    CQPEventAssignmentUpdateUse* PostEventAssignmentUpdateUse(CQPAssignment* assignment,
                                                              double new_units, double old_units) {
        return Post<CQPEventAssignmentUpdateUse>(assignment, new_units, old_units);
    }
    // Just the old work travels. The new figure is read from the assignment at delivery, by which
    // time a later change in the same transaction may already show in it.
    CQPEventAssignmentUpdateManHour* PostEventAssignmentUpdateManHour(CQPAssignment* assignment,
                                                                      double old_work) {
        return Post<CQPEventAssignmentUpdateManHour>(assignment, old_work);
    }
    // Carries neither the old nor the new periods; a listener reads the current ones from the
    // assignment.
    CQPEventAssignmentUpdateManHourPeriods* PostEventAssignmentUpdateManHourPeriods(
        CQPAssignment* assignment) {
        return Post<CQPEventAssignmentUpdateManHourPeriods>(assignment);
    }
    CQPEventLinkAdd* PostEventLinkAdd(CQPLink* link) { return Post<CQPEventLinkAdd>(link); }
    // The two end tasks come from the caller. Nothing is read from the link here, so they have to
    // be collected while the link still has them.
    CQPEventLinkDel* PostEventLinkDel(CQPLink* link, CQPTask* from, CQPTask* to) {
        return Post<CQPEventLinkDel>(link, from, to);
    }
    // Old task first, the reverse of the assignment operations: a link whose start goes from task
    // A to task B is posted as (link, A, B).
    CQPEventLinkUpdateFrom* PostEventLinkUpdateFrom(CQPLink* link, CQPTask* old_value,
                                                    CQPTask* new_value) {
        return Post<CQPEventLinkUpdateFrom>(link, old_value, new_value);
    }
    // The same order as for the other end: old task, then new task.
    CQPEventLinkUpdateTo* PostEventLinkUpdateTo(CQPLink* link, CQPTask* old_value,
                                                CQPTask* new_value) {
        return Post<CQPEventLinkUpdateTo>(link, old_value, new_value);
    }
    // A lag going from 0.0 to 2.0 is posted as (link, 0.0, 2.0).
    CQPEventLinkUpdateLag* PostEventLinkUpdateLag(CQPLink* link, double old_value,
                                                  double new_value) {
        return Post<CQPEventLinkUpdateLag>(link, old_value, new_value);
    }
    // The type travels as a plain integer and is passed on without a range check.
    CQPEventLinkUpdateType* PostEventLinkUpdateType(CQPLink* link, int32_t old_value,
                                                    int32_t new_value) {
        return Post<CQPEventLinkUpdateType>(link, old_value, new_value);
    }
    CQPEventTaskAdd* PostEventTaskAdd(CQPTask* task) { return Post<CQPEventTaskAdd>(task); }
    // Hands over the task pointer and nothing else; PostEventTreeItemDel is the operation that
    // also names a parent.
    CQPEventTaskDel* PostEventTaskDel(CQPTask* task) { return Post<CQPEventTaskDel>(task); }
    // The general task change. The narrower task updates below post classes derived from this one,
    // so a listener can take them together by type or one by one by id.
    CQPEventTaskUpdate* PostEventTaskUpdate(CQPTask* task) {
        return Post<CQPEventTaskUpdate>(task);
    }
    CQPEventTaskUpdateName* PostEventTaskUpdateName(CQPTask* task) {
        return Post<CQPEventTaskUpdateName>(task);
    }
    CQPEventTaskUpdateNote* PostEventTaskUpdateNote(CQPTask* task) {
        return Post<CQPEventTaskUpdateNote>(task);
    }
    // Start, finish and duration have an event each. Post does not merge them, so a caller that
    // changes all three and posts for each queues three events.
    CQPEventTaskUpdateStartDate* PostEventTaskUpdateStartDate(CQPTask* task) {
        return Post<CQPEventTaskUpdateStartDate>(task);
    }
    CQPEventTaskUpdateFinishDate* PostEventTaskUpdateFinishDate(CQPTask* task) {
        return Post<CQPEventTaskUpdateFinishDate>(task);
    }
    CQPEventTaskUpdateDuration* PostEventTaskUpdateDuration(CQPTask* task) {
        return Post<CQPEventTaskUpdateDuration>(task);
    }
    // The Design events are classes of their own, not derived from the plain date and duration
    // events: a listener for CQPEventTaskUpdateStartDate does not get this one.
    CQPEventTaskUpdateDesignStartDate* PostEventTaskUpdateDesignStartDate(CQPTask* task) {
        return Post<CQPEventTaskUpdateDesignStartDate>(task);
    }
    CQPEventTaskUpdateDesignFinishDate* PostEventTaskUpdateDesignFinishDate(CQPTask* task) {
        return Post<CQPEventTaskUpdateDesignFinishDate>(task);
    }
    CQPEventTaskUpdateDesignDuration* PostEventTaskUpdateDesignDuration(CQPTask* task) {
        return Post<CQPEventTaskUpdateDesignDuration>(task);
    }
    CQPEventTaskUpdateComplete* PostEventTaskUpdateComplete(CQPTask* task) {
        return Post<CQPEventTaskUpdateComplete>(task);
    }
    CQPEventTaskUpdateCost* PostEventTaskUpdateCost(CQPTask* task) {
        return Post<CQPEventTaskUpdateCost>(task);
    }
    CQPEventTaskUpdateBaseCost* PostEventTaskUpdateBaseCost(CQPTask* task) {
        return Post<CQPEventTaskUpdateBaseCost>(task);
    }
    // Setting and resetting are two event classes instead of one with a flag; the caller picks the
    // one that fits the change.
    CQPEventTaskUpdateSetMiletone* PostEventTaskUpdateSetMiletone(CQPTask* task) {
        return Post<CQPEventTaskUpdateSetMiletone>(task);
    }
    CQPEventTaskUpdateResetMiletone* PostEventTaskUpdateResetMiletone(CQPTask* task) {
        return Post<CQPEventTaskUpdateResetMiletone>(task);
    }
    CQPEventTaskUpdateDeadline* PostEventTaskUpdateDeadline(CQPTask* task) {
        return Post<CQPEventTaskUpdateDeadline>(task);
    }
    CQPEventTaskUpdateHyperlink* PostEventTaskUpdateHyperlink(CQPTask* task) {
        return Post<CQPEventTaskUpdateHyperlink>(task);
    }
    CQPEventTaskUpdateDesignEarlyStart* PostEventTaskUpdateDesignEarlyStart(CQPTask* task) {
        return Post<CQPEventTaskUpdateDesignEarlyStart>(task);
    }
    CQPEventTaskUpdateDesignEarlyFinish* PostEventTaskUpdateDesignEarlyFinish(CQPTask* task) {
        return Post<CQPEventTaskUpdateDesignEarlyFinish>(task);
    }
    CQPEventTaskUpdateDesignLateStart* PostEventTaskUpdateDesignLateStart(CQPTask* task) {
        return Post<CQPEventTaskUpdateDesignLateStart>(task);
    }
    CQPEventTaskUpdateDesignLateFinish* PostEventTaskUpdateDesignLateFinish(CQPTask* task) {
        return Post<CQPEventTaskUpdateDesignLateFinish>(task);
    }
    CQPEventTaskUpdateDesignESEFSlack* PostEventTaskUpdateDesignESEFSlack(CQPTask* task) {
        return Post<CQPEventTaskUpdateDesignESEFSlack>(task);
    }
    CQPEventTaskUpdateDesignLSLFSlack* PostEventTaskUpdateDesignLSLFSlack(CQPTask* task) {
        return Post<CQPEventTaskUpdateDesignLSLFSlack>(task);
    }
    // The flag is copied into the event. If the task changes again before delivery, this event
    // still shows the value passed here.
    CQPEventTaskUpdateDesignIsCriticalPath* PostEventTaskUpdateDesignIsCriticalPath(CQPTask* task,
                                                                                    bool critical) {
        return Post<CQPEventTaskUpdateDesignIsCriticalPath>(task, critical);
    }
    CQPEventCalendarMSAdd* PostEventCalendarMSAdd(CQPCalendarMS* calendar) {
        return Post<CQPEventCalendarMSAdd>(calendar);
    }
    CQPEventCalendarMSDel* PostEventCalendarMSDel(CQPCalendarMS* calendar) {
        return Post<CQPEventCalendarMSDel>(calendar);
    }
    CQPEventCalendarMSUpdate* PostEventCalendarMSUpdate(CQPCalendarMS* calendar) {
        return Post<CQPEventCalendarMSUpdate>(calendar);
    }
    CQPEventProjectAdd* PostEventProjectAdd(CQPProject* project) {
        return Post<CQPEventProjectAdd>(project);
    }
    // Reads the further fields from the object; defined with the object's class.
    CQPEventProjectDel* PostEventProjectDel(CQPProject* project);
    // The project updates share the base CQPEventProjectUpdate, which has no posting operation
    // here: a project change is always posted as one of the specific kinds.
    CQPEventProjectUpdateStartDate* PostEventProjectUpdateStartDate(CQPProject* project) {
        return Post<CQPEventProjectUpdateStartDate>(project);
    }
    CQPEventProjectUpdateFinishDate* PostEventProjectUpdateFinishDate(CQPProject* project) {
        return Post<CQPEventProjectUpdateFinishDate>(project);
    }
    CQPEventProjectUpdateName* PostEventProjectUpdateName(CQPProject* project) {
        return Post<CQPEventProjectUpdateName>(project);
    }
    CQPEventProjectUpdateAutor* PostEventProjectUpdateAutor(CQPProject* project) {
        return Post<CQPEventProjectUpdateAutor>(project);
    }
    CQPEventProjectUpdateCompany* PostEventProjectUpdateCompany(CQPProject* project) {
        return Post<CQPEventProjectUpdateCompany>(project);
    }
    CQPEventTreeItemAdd* PostEventTreeItemAdd(CQPTreeItem* item) {
        return Post<CQPEventTreeItemAdd>(item);
    }
    // Task and parent are supplied by the caller and not looked up from the item, so they must be
    // read before the item is taken out of the tree.
    CQPEventTreeItemDel* PostEventTreeItemDel(CQPTreeItem* item, CQPTask* task,
                                              CQPTreeItem* parent) {
        return Post<CQPEventTreeItemDel>(item, task, parent);
    }
    // Old parent first, as with links: moving an item from under P to under Q is posted as (item,
    // P, Q).
    CQPEventTreeItemChangeParent* PostEventTreeItemChangeParent(CQPTreeItem* item,
                                                                CQPTreeItem* old_parent,
                                                                CQPTreeItem* new_parent) {
        return Post<CQPEventTreeItemChangeParent>(item, old_parent, new_parent);
    }
    // The two moves and the two shifts carry the item alone; a listener finds its new place by
    // reading the tree.
    CQPEventTreeItemMoveUp* PostEventTreeItemMoveUp(CQPTreeItem* item) {
        return Post<CQPEventTreeItemMoveUp>(item);
    }
    CQPEventTreeItemMoveDown* PostEventTreeItemMoveDown(CQPTreeItem* item) {
        return Post<CQPEventTreeItemMoveDown>(item);
    }
    CQPEventTreeItemShiftLeft* PostEventTreeItemShiftLeft(CQPTreeItem* item) {
        return Post<CQPEventTreeItemShiftLeft>(item);
    }
    CQPEventTreeItemShiftRight* PostEventTreeItemShiftRight(CQPTreeItem* item) {
        return Post<CQPEventTreeItemShiftRight>(item);
    }
    // Only the old position goes in. For an item going from position 4 to position 1 the argument
    // is 4, and the 1 is read from the item.
    CQPEventTreeItemChangeTreePos* PostEventTreeItemChangeTreePos(CQPTreeItem* item,
                                                                  int32_t old_position) {
        return Post<CQPEventTreeItemChangeTreePos>(item, old_position);
    }
    // The list is taken by value and moved into the event, so a caller that passes std::move(ids)
    // copies no elements. The event has no tree item: its object is null.
    CQPEventTreeItemLinksForDelTreeItems* PostEventTreeItemLinksForDelTreeItems(
        std::vector<int32_t> link_ids) {
        return Post<CQPEventTreeItemLinksForDelTreeItems>(std::move(link_ids));
    }
    // Same form as the deletion list, with an event class of its own so that listeners can tell
    // the two apart.
    CQPEventTreeItemLinksForAddTreeItems* PostEventTreeItemLinksForAddTreeItems(
        std::vector<int32_t> link_ids) {
        return Post<CQPEventTreeItemLinksForAddTreeItems>(std::move(link_ids));
    }

private:
    // Every event class answers its own kId, so the queue is told the id instead of asking.
    template <class Event, class... Args>
    Event* Post(Args&&... args) {
        // The queue is looked up before the event is built, which spares the construction and any
        // copied arguments when there is none.
        CZRKernelEventManager* events = KernelEvents();
        // Without a kernel the event has nowhere to go: it is not made.
        if (events == nullptr) {
            return nullptr;
        }
        // Held by a unique_ptr until Queue takes it, so the event is freed if something throws in
        // between.
        auto event = std::make_unique<Event>(std::forward<Args>(args)...);
        // Taken before the move, because the move leaves the unique_ptr null.
        Event* posted = event.get();
        Queue(events, std::move(event), Event::kId);
        // Borrowed: usable while the kernel event manager keeps the event, and not to be deleted
        // by the caller.
        return posted;
    }
    // The kernel's event manager, looked up once: the kernel keeps it until after its objects.
    CZRKernelEventManager* KernelEvents() {
        // Null counts as "not found yet", so the search is repeated on each call until a kernel
        // event manager turns up.
        return kernel_events_ != nullptr ? kernel_events_ : FindKernelEvents();
    }
    // Defined in the .cpp, so that the search is not compiled into each instance of Post.
    CZRKernelEventManager* FindKernelEvents();
    // Takes the event through its base class, so one function serves the whole set of event types.
    // The id must equal what the event's GetEventID answers.
    static void Queue(CZRKernelEventManager* events, std::unique_ptr<CZRKernelEventBase> event,
                      CZREventEnum id);

    // Not owned. A kernel event manager that is replaced after the first successful lookup would
    // not be noticed here.
    CZRKernelEventManager* kernel_events_ = nullptr;
};

// The kernel's event manager, or null when the kernel has none.
CQPEventManager* GetEventManager(CZRObjectManagerT<ql_ClassID>* object_manager);
