#include "framework/kernel/state_undo_manager.h"

#include "framework/kernel/state_undo_object.h"

void CZRUpdaterBase::BeginUpdate() {
    pending_deletions_.clear();
}

void CZRUpdaterBase::CommitStateChanges() {
    state_ = kCommitting;
    // The comparison of current and reference records comes with the undo commands.
    state_ = kIdle;
    DeletePendingObjects();
}

void CZRUpdaterBase::RollBackStateChanges() {
    state_ = kRollingBack;
    state_ = kIdle;
    DeletePendingObjects();
}

void CZRUpdaterBase::EndUpdate() {
    if (updating_ || nesting_ == 0) {
        return;
    }
    if (--nesting_ != 0) {
        return;
    }
    updating_ = true;
    if (cancelled_) {
        RollBackStateChanges();
    } else {
        CommitStateChanges();
    }
    updating_ = false;
    cancelled_ = false;
}

void CZRUpdaterBase::DeletePendingObjects() {
    std::vector<CZRStateUndoObject*> pending;
    pending.swap(pending_deletions_);
    for (CZRStateUndoObject* object : pending) {
        delete object;  // its destructor unregisters it
    }
}

CZRStateUndoManager::~CZRStateUndoManager() {
    state_ = kDestroying;
    while (!registered_.empty()) {
        CZRStateUndoObject* object = *registered_.begin();
        UnregisterStateObject(object);
        // Objects still registered when the document goes belong to it alone.
        delete object;
    }
    pending_deletions_.clear();
}

void CZRStateUndoManager::RegisterStateObject(CZRStateUndoObject* object) {
    if (!object || !IsGroupOpen() || registered_.count(object) != 0) {
        return;
    }
    registered_.insert(object);
    object->manager_ = this;
}

void CZRStateUndoManager::UnregisterStateObject(CZRStateUndoObject* object) {
    if (!object || registered_.erase(object) == 0) {
        return;
    }
    object->manager_ = nullptr;
}

bool CZRStateUndoManager::IsRegistered(const CZRStateUndoObject* object) const {
    return registered_.count(const_cast<CZRStateUndoObject*>(object)) != 0;
}

void CZRStateUndoManager::BeginGroup(const char16_t* name) {
    BeginMacro(name);
    if (!updating_ && nesting_++ == 0) {
        BeginUpdate();
    }
}

void CZRStateUndoManager::EndGroup() {
    EndUpdate();
    EndMacro();
}

void CZRStateUndoManager::CancelGroup() {
    cancelled_ = true;
    if (!updating_ && nesting_ > 0 && --nesting_ == 0) {
        updating_ = true;
        RollBackStateChanges();
        updating_ = false;
        cancelled_ = false;
    }
    CancelMacro();
}
