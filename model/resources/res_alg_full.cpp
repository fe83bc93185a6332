#include "model/resources/res_alg_full.h"

#include "model/resources/resource_manager.h"

namespace {

int32_t Bounded(int32_t index, int32_t count) {
    if (index >= count) {
        return count;
    }
    return index < 0 ? -1 : index;
}

}  // namespace

CResAlgFull::CResAlgFull(CQPResourceManager* manager, int32_t direction)
    : manager_(manager), direction_(direction), index_(0) {
    if (direction_ < 0 && manager_ != nullptr) {
        index_ = manager_->GetResourceCount() - 1;
    }
}

void CResAlgFull::Clone(std::unique_ptr<IteratorAlgorithmT<CQPResource*>>& out) const {
    out = std::make_unique<CResAlgFull>(*this);
}

void CResAlgFull::Next() {
    const int32_t count = manager_ ? manager_->GetResourceCount() : 0;
    index_ = Bounded(index_ + direction_, count);
}

void CResAlgFull::Prev() {
    const int32_t count = manager_ ? manager_->GetResourceCount() : 0;
    index_ = Bounded(index_ - direction_, count);
}

bool CResAlgFull::IsDone() const {
    return manager_ == nullptr || index_ < 0 || index_ >= manager_->GetResourceCount();
}

CQPResource* CResAlgFull::GetCurrent(CQPResource*& out) const {
    out = IsDone() ? nullptr : manager_->GetResourceAt(index_);
    return out;
}

bool CResAlgFull::IsSamePosition(const IteratorAlgorithmT<CQPResource*>& other) const {
    const auto* that = dynamic_cast<const CResAlgFull*>(&other);
    return that && that->manager_ == manager_ && that->index_ == index_;
}
