/*
 * Walks links in two ways. The full walk keeps just an index and asks the manager for the count
 * and the link at each step, so it follows a list that changes under it. The task walk filters its
 * links into a vector once and leaves the stepping to its snapshot base.
 */
#include "model/scheduling/link_alg_full.h"

#include "model/scheduling/link_manager.h"

CLinkAlgFull::CLinkAlgFull(CQPLinkManager* manager, int32_t direction)
    : manager_(manager),
      direction_(direction < 0 ? -1 : 1),
      index_(direction < 0 && manager ? manager->GetLinkCount() - 1 : 0) {}

void CLinkAlgFull::Clone(std::unique_ptr<IteratorAlgorithmT<CQPLink*>>& out) const {
    out = std::make_unique<CLinkAlgFull>(*this);
}

namespace {
// Both ends stop one place off the list, so a walk can turn back: with 3 links, Next from 2 gives
// 3 and stays at 3, and Prev then returns to 2.
int32_t Clamp(int32_t index, int32_t count) {
    if (index >= count) {
        return count;
    }
    return index < 0 ? -1 : index;
}
}  // namespace

void CLinkAlgFull::Next() {
    index_ = Clamp(index_ + direction_, manager_ ? manager_->GetLinkCount() : 0);
}

void CLinkAlgFull::Prev() {
    index_ = Clamp(index_ - direction_, manager_ ? manager_->GetLinkCount() : 0);
}

bool CLinkAlgFull::IsDone() const {
    return manager_ == nullptr || index_ < 0 || index_ >= manager_->GetLinkCount();
}

CQPLink* CLinkAlgFull::GetCurrent(CQPLink*& out) const {
    out = IsDone() ? nullptr : manager_->GetLinkAt(index_);
    return out;
}

// Direction is not compared: a forward and a backward walk at the same index are equal.
bool CLinkAlgFull::IsSamePosition(const IteratorAlgorithmT<CQPLink*>& other) const {
    const auto* that = dynamic_cast<const CLinkAlgFull*>(&other);
    return that != nullptr && that->manager_ == manager_ && that->index_ == index_;
}

namespace {

// Mode 2 keeps both ends, 0 tests the from task, and other values test the to task.
std::vector<CQPLink*> TaskLinks(const CQPLinkManager* manager, const CQPTask* task, int32_t mode) {
    std::vector<CQPLink*> links = manager ? manager->GetTaskLinks(task) : std::vector<CQPLink*>{};
    if (mode != 2) {
        std::erase_if(links, [task, mode](const CQPLink* link) {
            return (mode == 0 ? link->GetFrom() : link->GetTo()) != task;
        });
    }
    return links;
}

}  // namespace

CLinkAlgByMasterSlaveTask::CLinkAlgByMasterSlaveTask(CQPLinkManager* manager, int32_t direction,
                                                     CQPTask* task, int32_t mode)
    : CSnapshotAlgT(TaskLinks(manager, task, mode), direction) {}
