#include "framework/kernel/state_undo_manager.h"

#include <algorithm>
#include <utility>

#include "framework/kernel/address_sort.h"
#include "framework/kernel/state_undo_object.h"

namespace {

int32_t IdOf(const CZRStateUndoObjectData* record) {
    return record ? record->GetSnapshotID() : -1;
}

}  // namespace

// --- CZRUpdaterBase ---------------------------------------------------------------------------

void CZRUpdaterBase::BeginUpdate() {
    ClearPendingDeletions();
}

void CZRUpdaterBase::CommitStateChanges() {
    state_ = kCommitting;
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
    // Taken from the back, so the positions of the others stay valid while destructors run.
    while (!pending_deletions_.empty()) {
        CZRStateUndoObject* object = pending_deletions_.back();
        pending_deletions_.pop_back();
        if (object) {  // null where an object left
            object->pending_index_ = -1;
            delete object;  // its destructor unregisters it
        }
    }
}

void CZRUpdaterBase::QueueForDeletion(CZRStateUndoObject* object) {
    if (object->pending_index_ < 0) {
        object->pending_index_ = static_cast<int32_t>(pending_deletions_.size());
        pending_deletions_.push_back(object);
    }
}

void CZRUpdaterBase::ClearPendingDeletions() {
    for (CZRStateUndoObject* object : pending_deletions_) {
        if (object) {
            object->pending_index_ = -1;
        }
    }
    pending_deletions_.clear();
}

void CZRUpdaterBase::ForgetPendingDeletion(CZRStateUndoObject* object) {
    if (object->pending_index_ >= 0) {
        pending_deletions_[static_cast<size_t>(object->pending_index_)] = nullptr;
        object->pending_index_ = -1;
    }
}

// --- CZRStateUndoCommand ----------------------------------------------------------------------

CZRStateUndoCommand::CZRStateUndoCommand(CZRStateUndoObject* object, CZRStateUndoManager* manager,
                                         int32_t undo_reference_id, int32_t undo_current_id,
                                         int32_t redo_reference_id, int32_t redo_current_id)
    : object_(object),
      manager_(manager),
      undo_reference_id_(undo_reference_id),
      undo_current_id_(undo_current_id),
      redo_reference_id_(redo_reference_id),
      redo_current_id_(redo_current_id) {
    if (object_) {
        next_in_object_ = object_->first_command_;
        if (next_in_object_) {
            next_in_object_->previous_in_object_ = this;
        }
        object_->first_command_ = this;
    }
}

CZRStateUndoCommand::~CZRStateUndoCommand() {
    CZRStateUndoObject* object = object_;
    DetachObject();
    // The manager's state is read only for an object still registered with it, which is never
    // the case once the manager is being torn down.
    if (object && manager_ && object->manager_ == manager_ &&
        manager_->GetState() == CZRUpdaterBase::kClearingRedo && undo_current_id_ < 0 &&
        redo_current_id_ > 0) {
        manager_->QueueForDeletion(object);
    }
}

void CZRStateUndoCommand::DetachObject() {
    if (!object_) {
        return;
    }
    if (previous_in_object_) {
        previous_in_object_->next_in_object_ = next_in_object_;
    } else {
        object_->first_command_ = next_in_object_;
    }
    if (next_in_object_) {
        next_in_object_->previous_in_object_ = previous_in_object_;
    }
    previous_in_object_ = next_in_object_ = nullptr;
    object_ = nullptr;
}

bool CZRStateUndoCommand::Apply(int32_t reference_id, int32_t current_id, bool undoing) {
    if (!object_ || !object_->manager_) {
        return true;
    }
    object_->reference_ = object_->FindState(reference_id);
    object_->current_ = object_->FindState(current_id);

    // The step goes from its undo side to its redo side; undo runs it backwards.
    const int32_t before = undoing ? redo_current_id_ : undo_current_id_;
    const int32_t after = undoing ? undo_current_id_ : redo_current_id_;
    int32_t code;
    if (before > 0 && after < 0) {
        object_->deleted_ = true;
        code = CZRStateUndoObject::kWentAway;
    } else if (before < 0 && after > 0) {
        object_->deleted_ = false;
        code = CZRStateUndoObject::kCameBack;
    } else if (before >= 1 && after >= 1) {
        code = CZRStateUndoObject::kChanged;
    } else {
        return true;
    }
    if (manager_) {
        manager_->AddTouched(code, object_);
        manager_->NoteSwitched(object_);
    }
    object_->OnUndoRedo(code);
    return true;
}

bool CZRStateUndoCommand::Undo() {
    return Apply(undo_reference_id_, undo_current_id_, true);
}

bool CZRStateUndoCommand::Redo() {
    return Apply(redo_reference_id_, redo_current_id_, false);
}

// --- CZRStateUndoManager ----------------------------------------------------------------------

CZRStateUndoManager::~CZRStateUndoManager() {
    state_ = kDestroying;
    TakeList(compare_queue_, &CZRStateUndoObject::compare_index_);
    TakeList(switched_, &CZRStateUndoObject::switched_index_);
    ClearTouched();
    ClearPendingDeletions();
    // In address order; an object deleted by another's destructor leaves a null entry.
    hmp::framework::SortByAddress(registered_);
    for (size_t i = 0; i < registered_.size(); ++i) {
        registered_[i]->registered_index_ = static_cast<int32_t>(i);
    }
    for (size_t i = 0; i < registered_.size(); ++i) {
        CZRStateUndoObject* object = registered_[i];
        if (object) {
            UnregisterStateObject(object);
            // Objects still registered when the document goes belong to it alone.
            delete object;
        }
    }
    registered_.clear();
    // The commands go while the whole manager is still there.
    CZRCommandUndoManager::ClearUndo();
    CZRCommandUndoManager::ClearRedo();
}

void CZRStateUndoManager::RegisterStateObject(CZRStateUndoObject* object) {
    if (!object || !IsGroupOpen() || Holds(object)) {
        return;
    }
    if (object->manager_) {
        object->manager_->UnregisterStateObject(object);
    }
    object->registered_index_ = static_cast<int32_t>(registered_.size());
    registered_.push_back(object);
    object->manager_ = this;
    // New in this group: the commit records its creation, a rollback removes it.
    QueueForCompare(object);
}

void CZRStateUndoManager::ReserveRegistrations(size_t count) {
    // Never less than doubling: batches that reserve a little at a time stay linear.
    auto reserve = [count](std::vector<CZRStateUndoObject*>& list) {
        const size_t wanted = list.size() + count;
        if (wanted > list.capacity()) {
            list.reserve(std::max(wanted, list.capacity() * 2));
        }
    };
    reserve(registered_);
    reserve(compare_queue_);
}

void CZRStateUndoManager::SettleStateObject(CZRStateUndoObject* object) {
    if (!object || !Holds(object) || object->deleted_) {
        return;
    }
    CZRStateUndoObjectData*& reference = object->reference_;
    CZRStateUndoObjectData*& current = object->current_;
    if (!current) {
        current = object->initial_ ? object->initial_ : object->NewState();
        if (!current) {
            return;
        }
    }
    if (!reference) {
        // New: its first pair, as a commit makes it, but without the creating command.
        object->initial_ = nullptr;
        reference = current;
    } else if (!reference->IsEqual(*current)) {
        reference->CopyFrom(*current);
    }
    if (object->compare_index_ >= 0) {
        compare_queue_[static_cast<size_t>(object->compare_index_)] = nullptr;
        object->compare_index_ = -1;
    }
}

void CZRStateUndoManager::SettleChangedObjects() {
    // Settling takes an object off the queue by nulling its entry; the walk goes by index and
    // leaves out objects queued while it runs.
    // The queue holds objects in the order they changed, scattered over memory: each is asked
    // for a few entries ahead of its turn.
    constexpr size_t kAhead = 16;
    const size_t queued = compare_queue_.size();
    for (size_t i = 0; i < queued && i < compare_queue_.size(); ++i) {
        if (i + kAhead < compare_queue_.size()) {
            if (const CZRStateUndoObject* ahead = compare_queue_[i + kAhead]) {
                __builtin_prefetch(ahead);
                __builtin_prefetch(reinterpret_cast<const char*>(ahead) + sizeof(*ahead) - 1);
            }
        }
        if (CZRStateUndoObject* object = compare_queue_[i]) {
            SettleStateObject(object);
        }
    }
}

void CZRStateUndoManager::UnregisterStateObject(CZRStateUndoObject* object) {
    if (!object || !Holds(object)) {
        return;
    }
    const auto index = static_cast<size_t>(object->registered_index_);
    if (state_ == kDestroying) {
        registered_[index] = nullptr;  // the teardown walks the list in order
    } else {
        CZRStateUndoObject* last = registered_.back();
        registered_[index] = last;
        last->registered_index_ = static_cast<int32_t>(index);
        registered_.pop_back();
    }
    object->registered_index_ = -1;
    object->manager_ = nullptr;
    if (object->compare_index_ >= 0) {
        compare_queue_[static_cast<size_t>(object->compare_index_)] = nullptr;
        object->compare_index_ = -1;
    }
    if (object->switched_index_ >= 0) {
        switched_[static_cast<size_t>(object->switched_index_)] = nullptr;
        object->switched_index_ = -1;
    }
    ForgetPendingDeletion(object);
    // Readers of the touched list meet a null object rather than a destroyed one.
    for (int32_t i = object->touched_index_; i >= 0;
         i = touched_previous_[static_cast<size_t>(i)]) {
        touched_[static_cast<size_t>(i)].second = nullptr;
    }
    object->touched_index_ = -1;
}

bool CZRStateUndoManager::IsRegistered(const CZRStateUndoObject* object) const {
    return object && std::find(registered_.begin(), registered_.end(), object) != registered_.end();
}

bool CZRStateUndoManager::Holds(const CZRStateUndoObject* object) const {
    return object->manager_ == this && object->registered_index_ >= 0;
}

void CZRStateUndoManager::QueueForCompare(CZRStateUndoObject* object) {
    if (object->compare_index_ < 0) {
        object->compare_index_ = static_cast<int32_t>(compare_queue_.size());
        compare_queue_.push_back(object);
    }
}

void CZRStateUndoManager::NoteSwitched(CZRStateUndoObject* object) {
    if (object->switched_index_ < 0 && object->manager_ == this) {
        object->switched_index_ = static_cast<int32_t>(switched_.size());
        switched_.push_back(object);
    }
}

void CZRStateUndoManager::AddTouched(int32_t code, CZRStateUndoObject* object) {
    // An object met twice (a failed group puts back what it undid) chains its entries.
    touched_previous_.push_back(object->touched_index_);
    object->touched_index_ = static_cast<int32_t>(touched_.size());
    touched_.emplace_back(code, object);
}

void CZRStateUndoManager::ClearTouched() {
    for (const auto& [code, object] : touched_) {
        if (object) {
            object->touched_index_ = -1;
        }
    }
    touched_.clear();
    touched_previous_.clear();
}

bool CZRStateUndoManager::Undo() {
    ClearTouched();
    const bool result = CZRCommandUndoManager::Undo();
    ++switches_;
    if (!touched_.empty()) {
        CZRStateUndoNotification message(0, &touched_);
        BroadcastMessage(&message);
    }
    return result;
}

bool CZRStateUndoManager::Redo() {
    ClearTouched();
    const bool result = CZRCommandUndoManager::Redo();
    ++switches_;
    if (!touched_.empty()) {
        CZRStateUndoNotification message(1, &touched_);
        BroadcastMessage(&message);
    }
    return result;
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

void CZRStateUndoManager::ClearRedo() {
    const int32_t previous = state_;
    state_ = kClearingRedo;
    CZRCommandUndoManager::ClearRedo();
    // Only objects that undo or redo switched can hold records past their current pair.
    for (CZRStateUndoObject* object : TakeList(switched_, &CZRStateUndoObject::switched_index_)) {
        object->DropRedoSnapshots();
    }
    state_ = previous;
    // A running commit or rollback deletes its queue when it ends.
    if (!updating_ && state_ == kIdle) {
        DeleteUnreachablePending();
    }
}

void CZRStateUndoManager::DeleteUnreachablePending() {
    std::vector<CZRStateUndoObject*> doomed;
    std::vector<CZRStateUndoObject*> kept;
    for (CZRStateUndoObject* object : pending_deletions_) {
        if (object) {
            const bool unreachable =
                object->deleted_ && !object->current_ && !object->HasUndoCommands();
            (unreachable ? doomed : kept).push_back(object);
        }
    }
    ClearPendingDeletions();
    for (CZRStateUndoObject* object : kept) {
        QueueForDeletion(object);
    }
    for (CZRStateUndoObject* object : doomed) {
        QueueForDeletion(object);
    }
    // Deletes from the back: the unreachable ones, leaving the others queued.
    while (pending_deletions_.size() > kept.size()) {
        CZRStateUndoObject* object = pending_deletions_.back();
        pending_deletions_.pop_back();
        if (object) {
            object->pending_index_ = -1;
            delete object;
        }
    }
}

std::vector<CZRStateUndoObject*> CZRStateUndoManager::TakeList(
    std::vector<CZRStateUndoObject*>& list, int32_t CZRStateUndoObject::*index) {
    std::vector<CZRStateUndoObject*> taken;
    taken.reserve(list.size());
    for (CZRStateUndoObject* object : list) {
        if (object) {  // null where an object left
            object->*index = -1;
            taken.push_back(object);
        }
    }
    list.clear();
    return taken;
}

std::vector<CZRStateUndoObject*> CZRStateUndoManager::TakeCompareQueue() {
    std::vector<CZRStateUndoObject*> queue =
        TakeList(compare_queue_, &CZRStateUndoObject::compare_index_);
    // The registered set's order, as a walk over the whole set would meet them.
    hmp::framework::SortByAddress(queue);
    return queue;
}

void CZRStateUndoManager::CommitStateChanges() {
    state_ = kCommitting;
    // The queue is taken as TakeCompareQueue takes it, but each object's position is cleared on
    // its turn, where the commit reads the object anyway: a pass of its own would visit every
    // queued object once more, and a large commit's objects do not stay in the cache from one
    // pass to the next. Nothing hands out records, queues or unregisters objects while the
    // commit runs.
    // The queue's own buffer is taken and compacted in place, and given back for the next
    // group once the commit is done: no copy, and no fresh buffer to fault in each time.
    std::vector<CZRStateUndoObject*> queue;
    queue.swap(compare_queue_);
    queue.erase(std::remove(queue.begin(), queue.end(), nullptr), queue.end());
    hmp::framework::SortByAddress(queue);
    // Neighbours in address order, but of many classes and sizes: each object is asked for a
    // few entries ahead of its turn, and its record when its turn is nearer.
    constexpr size_t kAhead = 16;
    constexpr size_t kRecordAhead = 8;
    // At most a command per queued object.
    ReserveInOpenGroup(queue.size());
    for (size_t i = 0; i < queue.size(); ++i) {
        if (i + kAhead < queue.size()) {
            const CZRStateUndoObject* ahead = queue[i + kAhead];
            __builtin_prefetch(ahead);
            __builtin_prefetch(reinterpret_cast<const char*>(ahead) + sizeof(*ahead) - 1);
        }
        if (i + kRecordAhead < queue.size()) {
            if (const CZRStateUndoObjectData* record = queue[i + kRecordAhead]->current_) {
                __builtin_prefetch(record);
            }
        }
        CZRStateUndoObject* object = queue[i];
        object->compare_index_ = -1;
        CommitObject(object);
    }
    ReleaseOpenGroupSpare();
    if (compare_queue_.empty() && compare_queue_.capacity() < queue.capacity()) {
        queue.clear();
        compare_queue_.swap(queue);
    }
    state_ = kIdle;
    DeletePendingObjects();
}

void CZRStateUndoManager::CommitObject(CZRStateUndoObject* object) {
    CZRStateUndoObjectData*& reference = object->reference_;
    CZRStateUndoObjectData*& current = object->current_;
    if (!object->deleted_ && reference && current) {
        if (reference->IsEqual(*current)) {
            return;
        }
        CZRStateUndoObjectData* c = object->NewState();
        CZRStateUndoObjectData* d = object->NewState();
        if (!c || !d) {
            return;
        }
        // current holds the step's before state again at once: c takes its fields.
        d->CopyFrom(*current);
        c->TakeFrom(*current);
        current->CopyFrom(*reference);
        AddCommand(std::make_unique<CZRStateUndoCommand>(object, this, reference->GetSnapshotID(),
                                                         current->GetSnapshotID(),
                                                         c->GetSnapshotID(), d->GetSnapshotID()));
        reference = c;
        current = d;
        return;
    }
    if (!object->deleted_ && object->initial_ == current) {
        // New since the last commit: its first pair, one record until it is written.
        object->initial_ = nullptr;
        if (!current) {
            current = object->NewState();
            if (!current) {
                return;
            }
        }
        reference = current;
        AddCommand(std::make_unique<CZRStateUndoCommand>(
            object, this, -1, -1, reference->GetSnapshotID(), current->GetSnapshotID()));
        return;
    }
    if (!object->deleted_) {
        return;
    }
    if (!reference && !object->HasUndoCommands() && (object->initial_ || !current)) {
        // Created and deleted in this group: there is nothing to undo, and nothing can ever
        // bring it back.
        object->initial_ = nullptr;
        current = nullptr;
        QueueForDeletion(object);
        return;
    }
    if (current) {
        if (reference && reference != current) {
            current->CopyFrom(*reference);
        }
        AddCommand(std::make_unique<CZRStateUndoCommand>(object, this, IdOf(reference),
                                                         current->GetSnapshotID(), -1, -1));
        current = nullptr;
    }
}

void CZRStateUndoManager::RollBackStateChanges() {
    state_ = kRollingBack;
    for (CZRStateUndoObject* object : TakeCompareQueue()) {
        RollBackObject(object);
    }
    state_ = kIdle;
    DeletePendingObjects();
}

void CZRStateUndoManager::RollBackObject(CZRStateUndoObject* object) {
    CZRStateUndoObjectData* reference = object->reference_;
    CZRStateUndoObjectData* current = object->current_;
    if (!reference && !object->HasUndoCommands() && (object->initial_ || !current)) {
        // Created since the last commit, read or not, deleted or not.
        QueueForDeletion(object);
        return;
    }
    if (object->deleted_) {
        if (current) {
            object->deleted_ = false;
            if (reference && reference != current) {
                current->CopyFrom(*reference);
            }
        }
        return;
    }
    if (reference && current && reference != current && !reference->IsEqual(*current)) {
        current->CopyFrom(*reference);
    }
}

// --- CZRStateUndoNotification -----------------------------------------------------------------

const ClassID* CZRStateUndoNotification::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRStateUndoNotification);
}
