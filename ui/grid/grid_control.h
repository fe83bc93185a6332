#pragma once
// The grid view's model side as far as the kernel needs it: the grid control is the manager
// the kernel registers, and it holds the grid's update bracket.
//
// Update bracket: Begin raises the nesting; the outermost Begin clears the layout flags and
// opens a group on the kernel's undo manager. End lowers it; the outermost End either commits
// (lays out through the layout hook, then closes the undo group: one undo step) or, when the
// bracket was cancelled, cancels the undo group so the bracket's changes are rolled back. While
// the outermost End runs, Begin and End do nothing. The cancelled flag only lives for the
// bracket that was cancelled.

#include <cstdint>

#include "ui/grid/grid_control_object.h"

class CZRGridControlCustom : public CZRGridControlManager {
public:
    explicit CZRGridControlCustom(CZRGridContext* context) : CZRGridControlManager(context) {}

    const ClassID* GetTypeDescriptor() const override;

    void BeginUpdate();
    void EndUpdate();
    // The open bracket ends by cancelling (set through the grid context).
    void MarkCancelled() { cancelled_ = true; }

    int32_t GetUpdateNesting() const { return nesting_; }
    bool IsEndingUpdate() const { return ending_; }
    bool IsUpdateCancelled() const { return cancelled_; }
    // Set by row changes; cleared when an outermost bracket opens.
    bool AreRowsDirty() const { return rows_dirty_; }
    void SetRowsDirty() { rows_dirty_ = true; }

protected:
    // The outermost Begin: layout flags and rows-dirty cleared, undo group opened.
    virtual void OnBeginUpdate();
    // The outermost End of a bracket that was not cancelled: the layout hook, then the undo
    // group closed.
    virtual void CommitUpdate();
    // The outermost End of a cancelled bracket: the undo group cancelled, nothing laid out.
    virtual void CancelUpdate();
    // Rebuilds row and column positions and the extent as the layout flags ask, and repaints;
    // the grid view fills it in.
    virtual void LayoutAfterUpdate() {}

private:
    int32_t nesting_ = 0;
    bool ending_ = false;
    bool cancelled_ = false;
    bool rows_dirty_ = false;
};

// The tree grid: every grid of the system is one.
class CZRGridControl : public CZRGridControlCustom {
public:
    explicit CZRGridControl(CZRGridContext* context) : CZRGridControlCustom(context) {}
    static CZRObjectT<GridClassID>* Create(CZRGridContext* context);

    const ClassID* GetTypeDescriptor() const override;
};
