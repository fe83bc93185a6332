#pragma once
// The update bracket of a drawing kernel, a component of its draw manager. The outermost begin
// opens an unnamed undo group; the outermost end lets the draw manager finish its view work and
// closes the group (one undo step), or cancels it when any level was cancelled. Begin, end and
// cancel called while that runs (by a listener reacting to the commit) change nothing, and so
// do an end or a cancel with no bracket open.

#include <cstdint>

#include "framework/kernel/state_undo_manager.h"

class CZRDDrawManager;

namespace hmp::drawing {

class DrawUpdater : public CZRUpdaterBase {
public:
    explicit DrawUpdater(CZRDDrawManager& owner) : owner_(owner) {}

    void Begin();
    void End() { EndUpdate(); }
    void Cancel();

    bool IsBusy() const { return updating_; }

protected:
    void BeginUpdate() override;
    void CommitStateChanges() override;
    void RollBackStateChanges() override;

private:
    CZRStateUndoManager* UndoManager() const;

    CZRDDrawManager& owner_;
};

}  // namespace hmp::drawing
