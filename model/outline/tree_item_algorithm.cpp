/*
 * Walks the items below a start item in preorder: an item, then its children, then its next
 * sibling; the start itself is not visited. The place is a parent plus an index into its children,
 * and a null parent means that the walk is over. Step moves the place over the live outline, with
 * a stack of indices for climbing back and a set of entered items that ends a walk over a loop.
 */
#include "model/outline/tree_item_algorithm.h"

#include "model/outline/tree_item_manager.h"
#include "model/tasks/task.h"

CTreeItemAlgorithm::CTreeItemAlgorithm(CQPTreeItemManager* manager, CQPTreeItem* start,
                                       int32_t direction, bool includeProjects)
    : start_(start), direction_(direction), include_projects_(includeProjects) {
    // Returning here leaves the current parent null, so IsDone is true from the start.
    if (direction_ < 0 || start_ == nullptr || start_->GetChildCount() == 0) {
        return;
    }
    // The start gets no index in path_, because Step ends the walk there and does not climb past
    // it.
    entered_.insert(start_);
    current_parent_ = start_;
    current_index_ = 0;
    if (Skipped(Current())) {
        Step();
    }
}

void CTreeItemAlgorithm::Clone(std::unique_ptr<IteratorAlgorithmT<CQPTreeItem*>>& out) const {
    out = std::make_unique<CTreeItemAlgorithm>(*this);
}

CQPTreeItem* CTreeItemAlgorithm::Current() const {
    return current_parent_ ? current_parent_->GetChildItem(current_index_) : nullptr;
}

CQPTreeItem* CTreeItemAlgorithm::GetCurrent(CQPTreeItem*& out) const {
    out = Current();
    return out;
}

bool CTreeItemAlgorithm::IsSamePosition(const IteratorAlgorithmT<CQPTreeItem*>& other) const {
    const auto* that = dynamic_cast<const CTreeItemAlgorithm*>(&other);
    return that && that->current_parent_ == current_parent_ &&
           that->current_index_ == current_index_;
}

void CTreeItemAlgorithm::Next() {
    if (direction_ >= 0 && !IsDone()) {
        Step();
    }
}

// If the start holds A and B, and A holds A1 and A2, the places run (start,0), (A,0), (A,1),
// (start,1). Leaving A2 makes the index 2, so the climb pops 0 and goes on at 1.
void CTreeItemAlgorithm::Step() {
    do {
        CQPTreeItem* item = Current();
        if (item == nullptr) {
            current_parent_ = nullptr;
            return;
        }
        // The insert is tested last, so that an item is recorded just when it is entered; one met
        // again is passed like a leaf.
        const bool enter = item->GetChildCount() > 0 &&
                           (include_projects_ || !item->IsProjectItem()) &&
                           entered_.insert(item).second;
        if (enter) {
            path_.push_back(current_index_);
            current_parent_ = item;
            current_index_ = 0;
        } else {
            ++current_index_;
            // Climb while the parent has no further child, stopping at the start item; a
            // damaged parent chain cannot climb more often than items were entered.
            size_t climbs = 0;
            while (current_parent_ != nullptr &&
                   current_index_ >= current_parent_->GetChildCount()) {
                if (current_parent_ == start_) {
                    current_parent_ = nullptr;
                    return;
                }
                CQPTreeItem* up = current_parent_->GetParentItem();
                int32_t index = -1;
                if (!path_.empty()) {
                    index = path_.back();
                    path_.pop_back();
                }
                if (up == nullptr || up->GetChildItem(index) != current_parent_) {
                    index = current_parent_->GetIndexInParent();  // the outline changed
                }
                // A parent that this walk has not entered means the item was moved, and going on
                // from there could leave the start's subtree.
                if (up == nullptr || index < 0 || entered_.count(up) == 0 ||
                    ++climbs > entered_.size()) {
                    current_parent_ = nullptr;
                    return;
                }
                current_parent_ = up;
                current_index_ = index + 1;
            }
        }
    } while (current_parent_ != nullptr && Skipped(Current()));
}

CTreeItemAlgorithmTaskOnly::CTreeItemAlgorithmTaskOnly(CQPTreeItemManager* manager,
                                                       CQPTreeItem* start, int32_t direction,
                                                       bool includeProjects)
    : CTreeItemAlgorithm(manager, start, direction, includeProjects) {
    CQPTreeItem* first = Current();
    CQPTask* task = first ? first->GetTaskRef() : nullptr;
    if (task != nullptr && task->IsPhase()) {
        Next();
    }
}

void CTreeItemAlgorithmTaskOnly::Clone(
    std::unique_ptr<IteratorAlgorithmT<CQPTreeItem*>>& out) const {
    out = std::make_unique<CTreeItemAlgorithmTaskOnly>(*this);
}
