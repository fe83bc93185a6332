#pragma once
// The update bracket of a drawing kernel, a component of its draw manager. The outermost begin
// opens an unnamed undo group; the outermost end lets the draw manager finish its view work and
// closes the group (one undo step), or cancels it when any level was cancelled. Begin, end and
// cancel called while that runs (by a listener reacting to the commit) change nothing, and so
// do an end or a cancel with no bracket open.

#include <cstdint>
#include <vector>

#include "framework/services/geometry.h"

#include "framework/kernel/state_undo_manager.h"

class CZRDDrawManager;

namespace hmp::drawing {

class DrawUpdater final : public CZRUpdaterBase {
public:
    explicit DrawUpdater(CZRDDrawManager& owner) : owner_(owner) {}

    void Begin() {
        if (updating_) {
            return;
        }
        if (nesting_++ == 0) {
            BeginUpdate();
        }
    }
    // An inner level only counts down.
    void End() {
        if (!updating_ && nesting_ > 1) {
            --nesting_;
            return;
        }
        EndUpdate();
    }
    void Cancel();

    bool IsBusy() const { return updating_; }

    // Rectangles to repaint, collected while a bracket is open; the outermost end hands them
    // on (until the view exists, into the last-committed list).
    // A repeat of the last one collected is left out: it adds nothing to the area.
    void AddInvalidRect(const CZRRect& rect);
    const std::vector<CZRRect>& GetPendingInvalidRects() const { return pending_invalid_; }
    // What the last outermost end handed on.
    const std::vector<CZRRect>& GetCommittedInvalidRects() const { return committed_invalid_; }

protected:
    void BeginUpdate() override;
    void CommitStateChanges() override;
    void RollBackStateChanges() override;

private:
    CZRStateUndoManager* UndoManager() const;

    CZRDDrawManager& owner_;
    std::vector<CZRRect> pending_invalid_;
    std::vector<CZRRect> committed_invalid_;
};

}  // namespace hmp::drawing
