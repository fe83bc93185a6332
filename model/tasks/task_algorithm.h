#pragma once
// Iteration over the kernel's tasks.

#include <cstdint>
#include <memory>

#include "framework/kernel/iterator.h"
#include "model/tasks/task_interface.h"

class CQPTask;
class CQPTaskManager;

// Walks the task manager's task list by index; the list is read from its current record at each
// step.
class CTaskAlgorithm : public IteratorAlgorithmBaseT<CQPTask, IQPTask> {
public:
    CTaskAlgorithm(CQPTaskManager* manager, int32_t index, int32_t direction);

    using IteratorAlgorithmBaseT<CQPTask, IQPTask>::Clone;
    using IteratorAlgorithmBaseT<CQPTask, IQPTask>::GetCurrent;
    using IteratorAlgorithmBaseT<CQPTask, IQPTask>::IsSamePosition;

    void Clone(std::unique_ptr<IteratorAlgorithmT<CQPTask*>>& out) const override;
    void Next() override;
    void Prev() override;
    bool IsDone() const override;
    CQPTask* GetCurrent(CQPTask*& out) const override;
    bool IsSamePosition(const IteratorAlgorithmT<CQPTask*>& other) const override;

protected:
    CQPTaskManager* manager_;
    int32_t index_;      // -1 before the start
    int32_t direction_;  // +1 forward, -1 backward
};

// The same walk chosen by the tasks-only flag; it clones into its own class.
class CTaskAlgorithmTaskOnly : public CTaskAlgorithm {
public:
    using CTaskAlgorithm::CTaskAlgorithm;

    using CTaskAlgorithm::Clone;
    void Clone(std::unique_ptr<IteratorAlgorithmT<CQPTask*>>& out) const override;
};
