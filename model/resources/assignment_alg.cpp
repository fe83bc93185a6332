/*
 * Gives the walks over assignments and periods their stepping rules. The full walk reads the
 * manager's list by index, and the by-project walk adds a filter by stepping on until an
 * assignment fits or the list ends. The by-task and by-resource walks take their whole result from
 * the manager's lookups when built. The period walk reads the assignment's current record at each
 * call, so its end moves if the periods change meanwhile.
 */
#include "model/resources/assignment_alg.h"

#include <iterator>

#include "model/outline/project.h"
#include "model/outline/tree_item.h"
#include "model/resources/assignment_manager.h"
#include "model/tasks/task.h"

int32_t CAssignmentAlgFull::Count(const CQPAssignmentManager& manager) {
    return manager.GetAssignmentCount();
}

CQPAssignment* CAssignmentAlgFull::At(const CQPAssignmentManager& manager, int32_t index) {
    return manager.GetAssignmentAt(index);
}

// The cast fails for a walk of another kind, which is then never at the same position. The base
// compares the place, this adds the direction.
bool CAssignmentAlgFull::IsSamePosition(const IteratorAlgorithmT<CQPAssignment*>& other) const {
    const auto* that = dynamic_cast<const CAssignmentAlgFull*>(&other);
    return that && CManagerListAlgT::IsSamePosition(other) && that->direction_ == direction_;
}

// Filtered walks: after each move, keep moving the same way past what does not match.
namespace {

template <class Alg, class Match>
void SkipForward(Alg& alg, Match match) {
    while (!alg.IsDone()) {
        CQPAssignment* current = nullptr;
        alg.GetCurrent(current);
        if (current != nullptr && match(current)) {
            return;
        }
        // The qualified call takes one plain step. An unqualified one would reach the filtered
        // Next, which calls this function again.
        alg.CAssignmentAlgFull::Next();
    }
}

template <class Alg, class Match>
void SkipBackward(Alg& alg, Match match) {
    while (!alg.IsDone()) {
        CQPAssignment* current = nullptr;
        alg.GetCurrent(current);
        if (current != nullptr && match(current)) {
            return;
        }
        // Qualified for the same reason as in SkipForward: the filtered Prev would come back here.
        alg.CAssignmentAlgFull::Prev();
    }
}

}  // namespace

CAssignmentAlgByTask::CAssignmentAlgByTask(CQPAssignmentManager* manager, int32_t direction,
                                           CQPTask* task)
    : CSnapshotAlgT(manager ? manager->GetTaskAssignments(task) : std::vector<CQPAssignment*>{},
                    direction) {}

CAssignmentAlgByResource::CAssignmentAlgByResource(CQPAssignmentManager* manager, int32_t direction,
                                                   CQPResAssignObject* resource)
    : CSnapshotAlgT(
          manager ? manager->GetResourceAssignments(resource) : std::vector<CQPAssignment*>{},
          direction) {}

namespace {

// False without a task or project, or when the task has no item there. A mirror item counts only
// with includeMirrors.
bool InProject(const CQPAssignment* assignment, CQPProject* project, bool includeMirrors) {
    CQPTask* task = assignment->GetTaskObject();
    if (task == nullptr || project == nullptr) {
        return false;
    }
    auto* item = dynamic_cast<CQPTreeItem*>(task->GetTreeItemInProject(project));
    return item != nullptr && (includeMirrors || item->IsMaster());
}

}  // namespace

CAssignmentAlgByProject::CAssignmentAlgByProject(CQPAssignmentManager* manager, int32_t direction,
                                                 CQPProject* project, bool includeMirrors)
    : CAssignmentAlgFull(manager, direction), project_(project), include_mirrors_(includeMirrors) {
    // Settles on the first match at once, so GetCurrent is right before any Next. Forward means
    // the walk's own direction: with direction -1 it runs down the list.
    SkipForward(*this,
                [this](CQPAssignment* a) { return InProject(a, project_, include_mirrors_); });
}
void CAssignmentAlgByProject::Clone(
    std::unique_ptr<IteratorAlgorithmT<CQPAssignment*>>& out) const {
    out = std::make_unique<CAssignmentAlgByProject>(*this);
}
void CAssignmentAlgByProject::Next() {
    CAssignmentAlgFull::Next();
    SkipForward(*this,
                [this](CQPAssignment* a) { return InProject(a, project_, include_mirrors_); });
}
void CAssignmentAlgByProject::Prev() {
    CAssignmentAlgFull::Prev();
    SkipBackward(*this,
                 [this](CQPAssignment* a) { return InProject(a, project_, include_mirrors_); });
}

// Periods.

namespace {

int32_t PeriodCount(const CQPAssignment* assignment) {
    const CQPAssignmentProp* prop = assignment ? assignment->State() : nullptr;
    return prop ? static_cast<int32_t>(prop->periods.size()) : 0;
}

}  // namespace

// Going backward, the position is one more than the index it reads. With 3 periods it starts at 3,
// reads index 2, and is done at 0.
CIteratorAlgManHourPeriods::CIteratorAlgManHourPeriods(CQPAssignment* assignment, int32_t direction)
    : assignment_(assignment),
      direction_(direction < 0 ? -1 : 1),
      position_(direction < 0 ? PeriodCount(assignment) : 0) {}

void CIteratorAlgManHourPeriods::Clone(std::unique_ptr<IteratorAlgorithmT<Period>>& out) const {
    out = std::make_unique<CIteratorAlgManHourPeriods>(*this);
}

void CIteratorAlgManHourPeriods::Next() {
    position_ += direction_;
}

void CIteratorAlgManHourPeriods::Prev() {
    position_ -= direction_;
}

// Counts anew at each call, so a record that is gone or has fewer periods ends the walk.
bool CIteratorAlgManHourPeriods::IsDone() const {
    const int32_t count = PeriodCount(assignment_);
    if (direction_ > 0) {
        return position_ < 0 || position_ >= count;
    }
    return position_ <= 0 || position_ > count;
}

// Past the end it gives a zeroed period. The IsDone test also covers a null assignment or record,
// so the reads below need no check.
IQPAssignment::SQPManHourPeriod CIteratorAlgManHourPeriods::GetCurrent(Period& out) const {
    out = Period{};
    if (IsDone()) {
        return out;
    }
    const CQPAssignmentProp* prop = assignment_->State();
    const int32_t index = direction_ > 0 ? position_ : position_ - 1;
    auto it = std::next(prop->periods.begin(), index);
    out.start = it->first;
    out.finish = it->second.first;
    out.work = it->second.second;
    return out;
}

bool CIteratorAlgManHourPeriods::IsSamePosition(const IteratorAlgorithmT<Period>& other) const {
    const auto* that = dynamic_cast<const CIteratorAlgManHourPeriods*>(&other);
    return that && that->assignment_ == assignment_ && that->direction_ == direction_ &&
           that->position_ == position_;
}
