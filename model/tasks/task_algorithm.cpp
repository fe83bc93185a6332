/*
 * Steps an index through the task manager's list, asking for the count anew at each step, so a
 * list that changes length during the walk moves the end with it.
 */
#include "model/tasks/task_algorithm.h"

#include "model/tasks/task_manager.h"

CTaskAlgorithm::CTaskAlgorithm(CQPTaskManager* manager, int32_t index, int32_t direction)
    : manager_(manager), index_(index), direction_(direction) {}

void CTaskAlgorithm::Clone(std::unique_ptr<IteratorAlgorithmT<CQPTask*>>& out) const {
    out = std::make_unique<CTaskAlgorithm>(*this);
}

// Without this override a copy would come out as a plain CTaskAlgorithm.
void CTaskAlgorithmTaskOnly::Clone(std::unique_ptr<IteratorAlgorithmT<CQPTask*>>& out) const {
    out = std::make_unique<CTaskAlgorithmTaskOnly>(*this);
}

namespace {

// An index at or beyond the length becomes the length; a negative one -1.
int32_t Bounded(int32_t index, int32_t length) {
    // With 5 tasks, Next from 4 gives 5 and then stays there, so one Prev returns to 4.
    if (index >= length) {
        return length;
    }
    return index < 0 ? -1 : index;
}

}  // namespace

void CTaskAlgorithm::Next() {
    index_ = Bounded(index_ + direction_, manager_ ? manager_->GetTaskCount() : 0);
}

void CTaskAlgorithm::Prev() {
    index_ = Bounded(index_ - direction_, manager_ ? manager_->GetTaskCount() : 0);
}

bool CTaskAlgorithm::IsDone() const {
    return manager_ == nullptr || index_ < 0 || index_ >= manager_->GetTaskCount();
}

CQPTask* CTaskAlgorithm::GetCurrent(CQPTask*& out) const {
    out = IsDone() ? nullptr : manager_->GetTaskAt(index_);
    return out;
}

// Direction is not compared, and a tasks-only walk can match a plain one.
bool CTaskAlgorithm::IsSamePosition(const IteratorAlgorithmT<CQPTask*>& other) const {
    const auto* that = dynamic_cast<const CTaskAlgorithm*>(&other);
    return that != nullptr && that->manager_ == manager_ && that->index_ == index_;
}
