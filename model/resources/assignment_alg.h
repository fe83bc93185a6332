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

// Assignments whose task is the task. Non-matching ones are skipped on construction and after every
// step.
class CAssignmentAlgByTask : public CAssignmentAlgFull {
public:
    CAssignmentAlgByTask(CQPAssignmentManager* manager, int32_t direction, CQPTask* task);

    using CAssignmentAlgFull::Clone;
    void Clone(std::unique_ptr<IteratorAlgorithmT<CQPAssignment*>>& out) const override;
    void Next() override;
    void Prev() override;

protected:
    CQPTask* task_;
};

// Assignments whose resource is the resource. Non-matching ones are skipped on construction and
// after every step.
class CAssignmentAlgByResource : public CAssignmentAlgFull {
public:
    CAssignmentAlgByResource(CQPAssignmentManager* manager, int32_t direction,
                             CQPResAssignObject* resource);

    using CAssignmentAlgFull::Clone;
    void Clone(std::unique_ptr<IteratorAlgorithmT<CQPAssignment*>>& out) const override;
    void Next() override;
    void Prev() override;

protected:
    CQPResAssignObject* resource_;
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
