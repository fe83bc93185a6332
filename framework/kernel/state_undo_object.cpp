#include "framework/kernel/state_undo_object.h"

#include "framework/kernel/state_undo_manager.h"

CZRStateUndoObject::CZRStateUndoObject(CZRStateUndoManager* manager) {
    if (manager) {
        manager->RegisterStateObject(this);
    }
}

CZRStateUndoObject::~CZRStateUndoObject() {
    if (manager_) {
        manager_->UnregisterStateObject(this);
    }
    // Commands that outlive the object (its kernel went first) must not reach it.
    while (first_command_) {
        first_command_->DetachObject();
    }
    initial_ = reference_ = current_ = nullptr;
    records_.clear();
}

void CZRStateUndoObject::MarkDeleted() {
    OnDelete();
    deleted_ = true;
    if (manager_) {
        manager_->QueueForCompare(this);
    }
}

CZRStateUndoObjectData* CZRStateUndoObject::NewState() {
    std::unique_ptr<CZRStateUndoObjectData> record = CreateStateData();
    if (!record) {
        return nullptr;
    }
    const int32_t id = records_.empty() ? 1 : records_.rbegin()->first + 1;
    record->snapshot_id_ = id;
    CZRStateUndoObjectData* kept = record.get();
    records_.emplace(id, std::move(record));
    return kept;
}

CZRStateUndoObjectData* CZRStateUndoObject::GetCurrentState() {
    if (!current_) {
        if (deleted_) {
            return nullptr;
        }
        if (!initial_) {
            initial_ = NewState();
        }
        current_ = initial_;
    }
    if (deleted_) {
        return nullptr;
    }
    // A record handed out may be written: the next commit compares this object.
    if (manager_ && compare_index_ < 0) {
        manager_->QueueForCompare(this);
    }
    return current_;
}

const CZRStateUndoObjectData* CZRStateUndoObject::ReadState() const {
    if (deleted_) {
        return nullptr;
    }
    if (current_) {
        return current_;
    }
    return const_cast<CZRStateUndoObject*>(this)->GetCurrentState();
}

void CZRStateUndoObject::DropRedoSnapshots() {
    if (!current_) {
        return;
    }
    auto it = records_.find(current_->snapshot_id_);
    while (it != records_.end() &&
           (it->second.get() == current_ || it->second.get() == reference_)) {
        ++it;
    }
    records_.erase(it, records_.end());
}

CZRStateUndoObjectData* CZRStateUndoObject::FindState(int32_t snapshot_id) const {
    if (snapshot_id < 1) {
        return nullptr;
    }
    const auto found = records_.find(snapshot_id);
    return found == records_.end() ? nullptr : found->second.get();
}
