#include "framework/kernel/state_undo_manager.h"

#include "framework/kernel/state_undo_object.h"

void CZRUpdaterBase::BeginUpdate() {
    m_pendingDeletions.clear();
}

void CZRUpdaterBase::CommitStateChanges() {
    m_state = kCommitting;
    // The comparison of current and reference records comes with the undo commands.
    m_state = kIdle;
    DeletePendingObjects();
}

void CZRUpdaterBase::RollBackStateChanges() {
    m_state = kRollingBack;
    m_state = kIdle;
    DeletePendingObjects();
}

void CZRUpdaterBase::EndUpdate() {
    if (m_updating || m_nesting == 0) {
        return;
    }
    if (--m_nesting != 0) {
        return;
    }
    m_updating = true;
    if (m_cancelled) {
        RollBackStateChanges();
    } else {
        CommitStateChanges();
    }
    m_updating = false;
    m_cancelled = false;
}

void CZRUpdaterBase::DeletePendingObjects() {
    std::vector<CZRStateUndoObject*> pending;
    pending.swap(m_pendingDeletions);
    for (CZRStateUndoObject* object : pending) {
        delete object;  // its destructor unregisters it
    }
}

CZRStateUndoManager::~CZRStateUndoManager() {
    m_state = kDestroying;
    while (!m_registered.empty()) {
        CZRStateUndoObject* object = *m_registered.begin();
        UnregisterStateObject(object);
        // Objects still registered when the document goes belong to it alone.
        delete object;
    }
    m_pendingDeletions.clear();
}

void CZRStateUndoManager::RegisterStateObject(CZRStateUndoObject* object) {
    if (!object || !IsGroupOpen() || m_registered.count(object) != 0) {
        return;
    }
    m_registered.insert(object);
    object->m_manager = this;
}

void CZRStateUndoManager::UnregisterStateObject(CZRStateUndoObject* object) {
    if (!object || m_registered.erase(object) == 0) {
        return;
    }
    object->m_manager = nullptr;
}

bool CZRStateUndoManager::IsRegistered(const CZRStateUndoObject* object) const {
    return m_registered.count(const_cast<CZRStateUndoObject*>(object)) != 0;
}

void CZRStateUndoManager::BeginGroup(const char16_t* name) {
    BeginMacro(name);
    if (!m_updating && m_nesting++ == 0) {
        BeginUpdate();
    }
}

void CZRStateUndoManager::EndGroup() {
    EndUpdate();
    EndMacro();
}

void CZRStateUndoManager::CancelGroup() {
    m_cancelled = true;
    if (!m_updating && m_nesting > 0 && --m_nesting == 0) {
        m_updating = true;
        RollBackStateChanges();
        m_updating = false;
        m_cancelled = false;
    }
    CancelMacro();
}
