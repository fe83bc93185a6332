#include "framework/kernel/state_undo_object.h"

#include "framework/kernel/state_undo_manager.h"

CZRStateUndoObject::CZRStateUndoObject(CZRStateUndoManager* manager) {
    if (manager) {
        manager->RegisterStateObject(this);
    }
}

CZRStateUndoObject::~CZRStateUndoObject() {
    if (m_manager) {
        m_manager->UnregisterStateObject(this);
    }
    m_initial = m_reference = m_current = nullptr;
    m_records.clear();
}

void CZRStateUndoObject::MarkDeleted() {
    OnDelete();
    m_deleted = true;
}

CZRStateUndoObjectData* CZRStateUndoObject::NewState() {
    std::unique_ptr<CZRStateUndoObjectData> record = CreateStateData();
    if (!record) {
        return nullptr;
    }
    const int32_t id = m_records.empty() ? 1 : m_records.rbegin()->first + 1;
    record->m_snapshotId = id;
    CZRStateUndoObjectData* kept = record.get();
    m_records.emplace(id, std::move(record));
    return kept;
}

CZRStateUndoObjectData* CZRStateUndoObject::GetCurrentState() {
    if (!m_current) {
        if (m_deleted) {
            return nullptr;
        }
        if (!m_initial) {
            m_initial = NewState();
        }
        m_current = m_initial;
    }
    return m_deleted ? nullptr : m_current;
}

void CZRStateUndoObject::DropRedoSnapshots() {
    if (!m_current) {
        return;
    }
    auto it = m_records.find(m_current->m_snapshotId);
    while (it != m_records.end() &&
           (it->second.get() == m_current || it->second.get() == m_reference)) {
        ++it;
    }
    m_records.erase(it, m_records.end());
}

CZRStateUndoObjectData* CZRStateUndoObject::FindState(int32_t snapshotId) const {
    if (snapshotId < 1) {
        return nullptr;
    }
    const auto found = m_records.find(snapshotId);
    return found == m_records.end() ? nullptr : found->second.get();
}
