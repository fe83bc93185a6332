/*
 * Lets callers walk the projects through the framework's iterator interface, in either direction.
 * The position is an index and not a pointer, so adding or removing projects during a walk can
 * shift which one is current.
 */
#pragma once
// Iteration over the document's projects.

#include <cstdint>
#include <memory>

#include "framework/kernel/iterator.h"
#include "model/outline/project_interface.h"

class CQPProject;
class CQPProjectManager;

// Walks the project manager's list by index.
class CProjectAlgFull : public IteratorAlgorithmBaseT<CQPProject, IQPProject> {
public:
    CProjectAlgFull(CQPProjectManager* manager, int32_t direction);

    using IteratorAlgorithmBaseT<CQPProject, IQPProject>::Clone;
    using IteratorAlgorithmBaseT<CQPProject, IQPProject>::GetCurrent;
    using IteratorAlgorithmBaseT<CQPProject, IQPProject>::IsSamePosition;

    void Clone(std::unique_ptr<IteratorAlgorithmT<CQPProject*>>& out) const override;
    void Next() override;
    void Prev() override;
    bool IsDone() const override;
    CQPProject* GetCurrent(CQPProject*& out) const override;
    bool IsSamePosition(const IteratorAlgorithmT<CQPProject*>& other) const override;

protected:
    // Not owned. Null is allowed and makes the walk done from the start.
    CQPProjectManager* manager_;
    // Runs from -1, before the first project, to the project count, past the last.
    int32_t index_;
    int32_t direction_;  // 1 forward, -1 backward
};
