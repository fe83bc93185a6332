#pragma once
// The document's assignments; at most one per resource and task.

#include "framework/kernel/cached_cast.h"
#include "framework/kernel/iterator.h"
#include "framework/kernel/kernel_object.h"
#include "model/class_ids.h"
#include "model/resources/assignment_interface.h"

class IQPProject;

class IQPAssignmentManager : public virtual IZRObject {
public:
    // Null when an argument is null or not one of the model's resources or tasks.
    virtual IQPAssignment* AddAssignment(IQPResource* resource, IQPTask* task, double units) = 0;
    virtual void DeleteAssignmentOf(IQPResource* resource, IQPTask* task) = 0;
    virtual IQPAssignment* FindAssignment(IQPResource* resource, IQPTask* task) const = 0;
    // Places the task's work-resource assignments at the given dates, each date only when its
    // flag is set; false when the task has no work-resource assignment. The task manager's shift
    // calls it inside its transaction.
    virtual bool UpdateTaskAssignments(IQPTask* task, bool hasStart, double start, bool hasFinish,
                                       double finish) = 0;
    // The assignment's cost between the two dates; 0 for null.
    virtual double GetAssignmentCostInRange(IQPAssignment* assignment, double from,
                                            double to) const = 0;

    virtual IteratorT<IQPAssignment*> CreateIterator() = 0;
    virtual IteratorT<IQPAssignment*> CreateReverseIterator() = 0;
    virtual IteratorT<IQPAssignment*> CreateIteratorByTask(IQPTask* task) = 0;
    virtual IteratorT<IQPAssignment*> CreateReverseIteratorByTask(IQPTask* task) = 0;
    virtual IteratorT<IQPAssignment*> CreateIteratorByResource(IQPResource* resource) = 0;
    virtual IteratorT<IQPAssignment*> CreateReverseIteratorByResource(IQPResource* resource) = 0;
    // Assignments whose task has a master item in the project's outline, or any item there
    // with includeMirrors.
    virtual IteratorT<IQPAssignment*> CreateIteratorByProject(IQPProject* project,
                                                              bool includeMirrors) = 0;
    virtual IteratorT<IQPAssignment*> CreateReverseIteratorByProject(IQPProject* project,
                                                                     bool includeMirrors) = 0;

    // What the task manager calls from its setters, inside its own transaction: the task's
    // work-resource assignments are placed again from the new dates (material ones are left to
    // the task's recalculation).
    virtual void OnTaskStartChanged(IQPTask* task, double start) = 0;
    virtual void OnTaskFinishChanged(IQPTask* task, double finish) = 0;
    virtual void OnTaskStartAndFinishChanged(IQPTask* task, double start, double finish) = 0;
    // duration in model days.
    virtual void OnTaskDurationChanged(IQPTask* task, double duration) = 0;
    virtual void OnTaskStartAndDurationChanged(IQPTask* task, double start, double duration) = 0;
};

// The kernel's assignment manager, or null when the kernel has none.
inline IQPAssignmentManager* GetAssignmentManager(CZRObjectManagerT<ql_ClassID>* object_manager) {
    return object_manager ? hmp::framework::CachedCast<IQPAssignmentManager>(
                                object_manager->GetManagerByClassID(kQPClassAssignmentManager))
                          : nullptr;
}
