#pragma once
// Walks over an outline in outline order, below a start item.
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "model/object_refs.h"

#include "framework/kernel/iterator.h"
#include "model/outline/tree_item.h"

class CQPTreeItemManager;

class CTreeItemAlgorithm : public IteratorAlgorithmBaseT<CQPTreeItem, IQPTreeItem> {
public:
    // A negative direction yields nothing.
    CTreeItemAlgorithm(CQPTreeItemManager* manager, CQPTreeItem* start, int32_t direction,
                       bool includeProjects);

    using IteratorAlgorithmBaseT::Clone;
    using IteratorAlgorithmBaseT::GetCurrent;
    using IteratorAlgorithmBaseT::IsSamePosition;
    void Clone(std::unique_ptr<IteratorAlgorithmT<CQPTreeItem*>>& out) const override;
    void Next() override;
    void Prev() override {}
    bool IsDone() const override { return current_parent_ == nullptr; }
    CQPTreeItem* GetCurrent(CQPTreeItem*& out) const override;
    bool IsSamePosition(const IteratorAlgorithmT<CQPTreeItem*>& other) const override;

protected:
    CQPTreeItem* Current() const;

private:
    void Step();
    bool Skipped(CQPTreeItem* item) const { return !include_projects_ && item->IsProjectItem(); }

    CQPTreeItem* start_;
    CQPTreeItem* current_parent_ = nullptr;
    int32_t current_index_ = 0;
    int32_t direction_;
    bool include_projects_;
    // Items entered so far: a damaged outline whose children loop ends the walk.
    std::set<CQPTreeItem*> entered_;
    // The index in its parent of each entered item below the start, outermost first: a climb reads
    // it back in place of searching the parent's children.
    std::vector<int32_t> path_;
};

class CTreeItemAlgorithmTaskOnly : public CTreeItemAlgorithm {
public:
    CTreeItemAlgorithmTaskOnly(CQPTreeItemManager* manager, CQPTreeItem* start, int32_t direction,
                               bool includeProjects);
    void Clone(std::unique_ptr<IteratorAlgorithmT<CQPTreeItem*>>& out) const override;
    using CTreeItemAlgorithm::Clone;
};
