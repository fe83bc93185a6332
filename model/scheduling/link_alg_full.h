#pragma once
// Iteration over the document's links.

#include <cstdint>
#include <memory>

#include "framework/kernel/iterator.h"
#include "model/manager_list.h"
#include "model/scheduling/link_interface.h"

class CQPLink;
class CQPLinkManager;
class CQPTask;

// Walks the link manager's current list by index: forward from 0, backward from count - 1.
class CLinkAlgFull : public IteratorAlgorithmBaseT<CQPLink, IQPLink> {
public:
    CLinkAlgFull(CQPLinkManager* manager, int32_t direction);

    using IteratorAlgorithmBaseT<CQPLink, IQPLink>::Clone;
    using IteratorAlgorithmBaseT<CQPLink, IQPLink>::GetCurrent;
    using IteratorAlgorithmBaseT<CQPLink, IQPLink>::IsSamePosition;

    void Clone(std::unique_ptr<IteratorAlgorithmT<CQPLink*>>& out) const override;
    void Next() override;
    void Prev() override;
    bool IsDone() const override;
    CQPLink* GetCurrent(CQPLink*& out) const override;
    bool IsSamePosition(const IteratorAlgorithmT<CQPLink*>& other) const override;

protected:
    CQPLinkManager* manager_;
    int32_t direction_;
    int32_t index_;
};

// Only the links with the task as from task (mode 0), as to task (mode 1) or at either end (2),
// in list order, as they stood when the walk began.
class CLinkAlgByMasterSlaveTask : public CSnapshotAlgT<CQPLink, IQPLink> {
public:
    CLinkAlgByMasterSlaveTask(CQPLinkManager* manager, int32_t direction, CQPTask* task,
                              int32_t mode);
};
