/*
 * Keeps an object's state as a chain of numbered records, newest first, into which the current and
 * reference pointers point. Writers go through HandOutState, which copies the current record when
 * it is also the reference and queues the object for the next commit. Records are freed by
 * DropRedoSnapshots or together with the object.
 */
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
        // DetachObject takes the command off this list, so first_command_ moves on with each pass
        // and the loop ends.
        first_command_->DetachObject();
    }
    initial_ = reference_ = current_ = nullptr;
    DeleteRecords();
}

void CZRStateUndoObject::DeleteRecords() {
    while (newest_) {
        CZRStateUndoObjectData* record = newest_;
        newest_ = record->older_;
        delete record;
    }
}

size_t CZRStateUndoObject::GetStateCount() const {
    size_t count = 0;
    for (const CZRStateUndoObjectData* record = newest_; record; record = record->older_) {
        ++count;
    }
    return count;
}

void CZRStateUndoObject::MarkDeleted() {
    // Runs while the flag is still clear, so an override can still reach the record; afterwards
    // GetCurrentState returns null.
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
    // Numbers freed at the top by DropRedoSnapshots are given out again: with 3 left as the
    // newest, the next record is 4 even if a 4 existed before.
    record->snapshot_id_ = newest_ ? newest_->snapshot_id_ + 1 : 1;
    record->older_ = newest_;
    newest_ = record.release();
    return newest_;
}

CZRStateUndoObjectData* CZRStateUndoObject::HandOutState() {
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
    if (current_ == reference_) {
        // Shared with the committed state: the writer gets its own copy.
        CZRStateUndoObjectData* copy = NewState();
        if (!copy) {
            return nullptr;
        }
        copy->CopyFrom(*reference_);
        current_ = copy;
    }
    // A record handed out may be written: the next commit compares this object.
    if (manager_ && compare_index_ < 0) {
        manager_->QueueForCompare(this);
    }
    return current_;
}

const CZRStateUndoObjectData* CZRStateUndoObject::ReadFirstState() const {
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
    // Newer than the current record and not the reference: only redo steps used them.
    const int32_t current_id = current_->snapshot_id_;
    CZRStateUndoObjectData** link = &newest_;
    // With ids 5, 4, 3, current 3 and reference 4, this frees 5, steps over 4 and stops at 3.
    while (*link && (*link)->snapshot_id_ > current_id) {
        CZRStateUndoObjectData* record = *link;
        if (record == reference_) {
            link = &record->older_;
            continue;
        }
        *link = record->older_;
        delete record;
    }
}

CZRStateUndoObjectData* CZRStateUndoObject::FindState(int32_t snapshot_id) const {
    if (snapshot_id < 1) {
        return nullptr;
    }
    for (CZRStateUndoObjectData* record = newest_; record; record = record->older_) {
        // Ids fall along the chain, so a smaller one ends the search: looking for 4 in 5, 3, 1
        // stops at 3 with null.
        if (record->snapshot_id_ <= snapshot_id) {
            return record->snapshot_id_ == snapshot_id ? record : nullptr;
        }
    }
    return nullptr;
}
