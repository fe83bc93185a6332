/*
 * Steps an index through the project manager's list, forward or backward. The count is asked for
 * again at each step, so a list that shrinks is noticed.
 */
#include "model/outline/project_alg_full.h"

#include "model/outline/project_manager.h"

CProjectAlgFull::CProjectAlgFull(CQPProjectManager* manager, int32_t direction)
    : manager_(manager), index_(0), direction_(direction) {
    // A backward walk starts at the last project: index 2 of 3. For an empty list that is -1,
    // which is already done.
    if (direction_ < 0 && manager_ != nullptr) {
        index_ = manager_->GetProjectCount() - 1;
    }
}

void CProjectAlgFull::Clone(std::unique_ptr<IteratorAlgorithmT<CQPProject*>>& out) const {
    out = std::make_unique<CProjectAlgFull>(*this);
}

// Holds the index at most one step outside the list. With 3 projects, Next from 2 gives 3 and
// stays there, and Prev returns to 2.
static int32_t Bounded(int32_t index, int32_t count) {
    if (index >= count) {
        return count;
    }
    return index < 0 ? -1 : index;
}

void CProjectAlgFull::Next() {
    const int32_t count = manager_ ? manager_->GetProjectCount() : 0;
    index_ = Bounded(index_ + direction_, count);
}

void CProjectAlgFull::Prev() {
    const int32_t count = manager_ ? manager_->GetProjectCount() : 0;
    index_ = Bounded(index_ - direction_, count);
}

bool CProjectAlgFull::IsDone() const {
    return manager_ == nullptr || index_ < 0 || index_ >= manager_->GetProjectCount();
}

CQPProject* CProjectAlgFull::GetCurrent(CQPProject*& out) const {
    out = IsDone() ? nullptr : manager_->GetProjectAt(index_);
    return out;
}

bool CProjectAlgFull::IsSamePosition(const IteratorAlgorithmT<CQPProject*>& other) const {
    const auto* that = dynamic_cast<const CProjectAlgFull*>(&other);
    return that && that->manager_ == manager_ && that->index_ == index_;
}
