#pragma once
// Iteration over the document's assignments and over one assignment's periods.

#include <cstdint>
#include <memory>

#include "framework/kernel/iterator.h"
#include "model/manager_list.h"
#include "model/resources/assignment_interface.h"

class CQPAssignment;
class CQPAssignmentManager;
class CQPTask;
class CQPResAssignObject;
class CQPProject;

// Walks the assignment manager's current list by index, as the link walk does. Two walks stand at
// the same position only when they also go the same way.
class CAssignmentAlgFull : public CManagerListAlgT<CAssignmentAlgFull, CQPAssignmentManager,
                                                   CQPAssignment, IQPAssignment> {
public:
    using CManagerListAlgT::CManagerListAlgT;
    using CManagerListAlgT::IsSamePosition;

    bool IsSamePosition(const IteratorAlgorithmT<CQPAssignment*>& other) const override;

    static int32_t Count(const CQPAssignmentManager& manager);
    static CQPAssignment* At(const CQPAssignmentManager& manager, int32_t index);
};

// The task's assignments (by-task walk) or the resource's (by-resource walk), in list order, as
// they stood when the walk began.
class CAssignmentAlgByTask : public CSnapshotAlgT<CQPAssignment, IQPAssignment> {
public:
    CAssignmentAlgByTask(CQPAssignmentManager* manager, int32_t direction, CQPTask* task);
};

class CAssignmentAlgByResource : public CSnapshotAlgT<CQPAssignment, IQPAssignment> {
public:
    CAssignmentAlgByResource(CQPAssignmentManager* manager, int32_t direction,
                             CQPResAssignObject* resource);
};

// Assignments whose task has a master item (any item with includeMirrors) in the project's outline.
// Non-matching ones are skipped on construction and after every step.
class CAssignmentAlgByProject : public CAssignmentAlgFull {
public:
    CAssignmentAlgByProject(CQPAssignmentManager* manager, int32_t direction, CQPProject* project,
                            bool includeMirrors);

    using CAssignmentAlgFull::Clone;
    void Clone(std::unique_ptr<IteratorAlgorithmT<CQPAssignment*>>& out) const override;
    void Next() override;
    void Prev() override;

protected:
    CQPProject* project_;
    bool include_mirrors_;
};

// Walks an assignment's man-hour periods in its current record; the current element is a copy.
class CIteratorAlgManHourPeriods : public IteratorAlgorithmT<IQPAssignment::SQPManHourPeriod> {
public:
    using Period = IQPAssignment::SQPManHourPeriod;

    CIteratorAlgManHourPeriods(CQPAssignment* assignment, int32_t direction);

    void Clone(std::unique_ptr<IteratorAlgorithmT<Period>>& out) const override;
    void Next() override;
    void Prev() override;
    bool IsDone() const override;
    Period GetCurrent(Period& out) const override;
    bool IsSamePosition(const IteratorAlgorithmT<Period>& other) const override;

protected:
    CQPAssignment* assignment_;
    int32_t direction_;
    int32_t position_;
};
