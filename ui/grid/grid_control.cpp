#include "ui/grid/grid_control.h"

#include "framework/kernel/state_undo_manager.h"
#include "ui/grid/grid_kernel.h"

const ClassID* CZRGridControlCustom::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRGridControlCustom);
}

void CZRGridControlCustom::BeginUpdate() {
    if (ending_) {
        return;
    }
    if (nesting_++ == 0) {
        OnBeginUpdate();
    }
}

void CZRGridControlCustom::EndUpdate() {
    if (ending_ || nesting_ == 0) {
        return;
    }
    if (--nesting_ != 0) {
        return;
    }
    ending_ = true;
    if (cancelled_) {
        CancelUpdate();
        // Only the bracket that was cancelled is rolled back; the next one commits.
        cancelled_ = false;
    } else {
        CommitUpdate();
    }
    ending_ = false;
}

void CZRGridControlCustom::OnBeginUpdate() {
    if (bool* flags = GetLayoutFlags()) {
        flags[0] = flags[1] = flags[2] = false;
    }
    rows_dirty_ = false;
    if (CZRGridControlContext* context = GetGridContext()) {
        if (CZRStateUndoManager* undo = context->GetUndoManager()) {
            undo->BeginGroup();
        }
    }
}

void CZRGridControlCustom::CommitUpdate() {
    LayoutAfterUpdate();
    if (CZRGridControlContext* context = GetGridContext()) {
        if (CZRStateUndoManager* undo = context->GetUndoManager()) {
            undo->EndGroup();
        }
    }
}

void CZRGridControlCustom::CancelUpdate() {
    if (CZRGridControlContext* context = GetGridContext()) {
        if (CZRStateUndoManager* undo = context->GetUndoManager()) {
            undo->CancelGroup();
        }
    }
}

const ClassID* CZRGridControl::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRGridControl);
}

CZRObjectT<GridClassID>* CZRGridControl::Create(CZRGridContext* context) {
    return new CZRGridControl(context);
}
