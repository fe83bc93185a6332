#pragma once
// The document's undo manager: the undo history with a state side that keeps the state-undo
// objects registered with it and turns the differences between their current and reference
// records into undo steps when the outermost group ends.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "framework/kernel/block_pool.h"
#include "framework/kernel/command_undo_manager.h"
#include "framework/kernel/notification.h"

class CZRStateUndoObject;
class CZRStateUndoManager;

// The update side: counts the groups it sees and runs one commit or rollback when the outermost
// one ends.
class CZRUpdaterBase {
public:
    // Values of the state field.
    static constexpr int32_t kIdle = 0;
    static constexpr int32_t kDestroying = 1;
    static constexpr int32_t kCommitting = 2;
    static constexpr int32_t kRollingBack = 3;
    static constexpr int32_t kClearingRedo = 4;

    CZRUpdaterBase() = default;
    CZRUpdaterBase(const CZRUpdaterBase&) = delete;
    CZRUpdaterBase& operator=(const CZRUpdaterBase&) = delete;
    virtual ~CZRUpdaterBase() = default;

    // Empties the pending deletions list (the objects in it are not deleted).
    virtual void BeginUpdate();
    virtual void CommitStateChanges();
    virtual void RollBackStateChanges();
    // Ends one nesting level; at the outermost, commits or (after a cancel) rolls back.
    void EndUpdate();

    int32_t GetNesting() const { return nesting_; }
    bool IsUpdating() const { return updating_; }
    bool IsCancelled() const { return cancelled_; }
    int32_t GetState() const { return state_; }
    // Entries of objects that left are null.
    size_t GetPendingDeletionCount() const { return pending_deletions_.size(); }

protected:
    // Deletes the objects queued for deletion and empties the list. An object whose destructor
    // deletes another queued object takes that one off the list, so nothing goes twice.
    void DeletePendingObjects();
    // Queues an object once.
    void QueueForDeletion(CZRStateUndoObject* object);
    // Empties the list without deleting.
    void ClearPendingDeletions();
    // The object leaves the list (its entry becomes null).
    void ForgetPendingDeletion(CZRStateUndoObject* object);

    int32_t nesting_ = 0;
    bool updating_ = false;
    bool cancelled_ = false;
    int32_t state_ = kIdle;
    // Each object knows its position (swapped into the gap when one leaves).
    std::vector<CZRStateUndoObject*> registered_;
    std::vector<CZRStateUndoObject*> pending_deletions_;
};

// One object's part of an undo step: the ids of the record pairs before and after it. -1 stands
// for no record (the object did not exist, or no longer did).
class CZRStateUndoCommand : public IZRCommand {
public:
    CZRStateUndoCommand(CZRStateUndoObject* object, CZRStateUndoManager* manager,
                        int32_t undo_reference_id, int32_t undo_current_id,
                        int32_t redo_reference_id, int32_t redo_current_id);
    // While the redo history is cleared, an object this command created is queued for
    // deletion: it was taken back by an undo and can no longer be redone.
    ~CZRStateUndoCommand() override;
    CZRStateUndoCommand(const CZRStateUndoCommand&) = delete;
    CZRStateUndoCommand& operator=(const CZRStateUndoCommand&) = delete;

    // Made from the command pool (the virtual destructor hands the dynamic type's size back).
    static void* operator new(std::size_t size) {
        return hmp::framework::BlockPool::Commands().Allocate(size);
    }
    static void operator delete(void* block, std::size_t size) {
        hmp::framework::BlockPool::Commands().Free(block, size);
    }

    const char16_t* GetName() const override { return u""; }
    bool Redo() override;
    bool Undo() override;
    bool IsValid() const override { return true; }

    // Null once the object has been destroyed.
    CZRStateUndoObject* GetObject() const { return object_; }
    int32_t GetUndoReferenceID() const { return undo_reference_id_; }
    int32_t GetUndoCurrentID() const { return undo_current_id_; }
    int32_t GetRedoReferenceID() const { return redo_reference_id_; }
    int32_t GetRedoCurrentID() const { return redo_current_id_; }

private:
    friend class CZRStateUndoObject;

    // Switches the object to the pair of ids, sets or clears its deleted flag and reports the
    // change in the manager's touched list and to the object.
    bool Apply(int32_t reference_id, int32_t current_id, bool undoing);
    // Leaves the object's list of commands and forgets the object.
    void DetachObject();

    CZRStateUndoObject* object_;
    CZRStateUndoManager* manager_;
    int32_t undo_reference_id_;
    int32_t undo_current_id_;
    int32_t redo_reference_id_;
    int32_t redo_current_id_;
    CZRStateUndoCommand* previous_in_object_ = nullptr;
    CZRStateUndoCommand* next_in_object_ = nullptr;
};

class CZRStateUndoManager : public CZRCommandUndoManager, public CZRUpdaterBase {
public:
    // Change code and object, in the order the commands ran.
    using TouchedList = std::vector<std::pair<int32_t, CZRStateUndoObject*>>;

    CZRStateUndoManager() = default;
    // Deletes every object still registered with it; the history then deletes its commands.
    ~CZRStateUndoManager() override;

    // Accepted only while a group is open and the object is not registered yet.
    void RegisterStateObject(CZRStateUndoObject* object);
    void UnregisterStateObject(CZRStateUndoObject* object);
    // Makes room for count more objects in the registered set and the commit's queue, so a
    // batch that registers many grows each list once instead of copying it at every doubling.
    void ReserveRegistrations(size_t count);
    // Compares addresses only, so it answers for an object already destroyed too.
    bool IsRegistered(const CZRStateUndoObject* object) const;
    // Takes the object's current record as its committed state, as if it had always been so:
    // no undo step creates or changes it for what happened before. An object built inside
    // somebody else's open group thus joins the history without entering that group's step.
    // A deleted object is left to the next commit.
    void SettleStateObject(CZRStateUndoObject* object);
    // Settles every object the open group has changed so far: what follows a step (a view
    // laid out again after an undo) then files no step of its own and keeps the redo.
    void SettleChangedObjects();
    // In no particular order.
    const std::vector<CZRStateUndoObject*>& GetRegisteredObjects() const { return registered_; }

    // Empties the touched list, undoes the last step and, when objects were switched, tells the
    // listeners with a CZRStateUndoNotification (code 0).
    bool Undo() override;
    // The same for redo (code 1).
    bool Redo() override;
    void BeginGroup(const char16_t* name = nullptr) override;
    void EndGroup() override;
    // Marks the whole outermost group cancelled: it is rolled back when it ends.
    void CancelGroup() override;
    // Deletes the redo steps, then drops the records only they used. Objects that only a
    // deleted step could have brought back are deleted.
    void ClearRedo() override;

    // The commit compares each registered object whose record was handed out (or which was
    // registered or marked deleted) since the last commit or rollback; no other object can
    // differ from its reference record.
    void CommitStateChanges() override;
    // Restores the changed objects and deletes the ones created since the last commit.
    void RollBackStateChanges() override;

    // Filled by the commands of the last undo or redo; an object destroyed since then has a
    // null entry.
    const TouchedList& GetTouchedList() const { return touched_; }
    // Moves on with every undo and redo: a reader that keeps what it read of the objects tells
    // by it (with the event generation) whether the objects may have changed since.
    uint64_t GetUndoRedoCount() const { return switches_; }
    // Number of objects the next commit will compare.
    size_t GetCompareQueueSize() const { return compare_queue_.size(); }

private:
    friend class CZRStateUndoObject;
    friend class CZRStateUndoCommand;

    // The same for a live object, from its own position.
    bool Holds(const CZRStateUndoObject* object) const;
    void QueueForCompare(CZRStateUndoObject* object);
    void NoteSwitched(CZRStateUndoObject* object);
    void AddTouched(int32_t code, CZRStateUndoObject* object);
    void ClearTouched();
    // Empties one of the object lists, clearing the objects' positions; leaves out the null
    // entries of objects that left.
    static std::vector<CZRStateUndoObject*> TakeList(std::vector<CZRStateUndoObject*>& list,
                                                     int32_t CZRStateUndoObject::*index);
    // Takes the compare queue in the registered set's order.
    std::vector<CZRStateUndoObject*> TakeCompareQueue();
    void CommitObject(CZRStateUndoObject* object);
    void RollBackObject(CZRStateUndoObject* object);
    // Deletes the queued objects that no command can bring back; the others stay queued.
    void DeleteUnreachablePending();

    TouchedList touched_;
    uint64_t switches_ = 0;
    std::vector<int32_t> touched_previous_;  // per entry: the same object's earlier entry, or -1
    std::vector<CZRStateUndoObject*> compare_queue_;
    std::vector<CZRStateUndoObject*> switched_;
};

// Sent to the undo manager's listeners after an undo (code 0) or a redo (code 1) that switched
// objects; the touched list says which (1 came back, 2 changed, 3 went away).
class CZRStateUndoNotification : public CZRNotificationMessage {
public:
    CZRStateUndoNotification(int32_t code, const CZRStateUndoManager::TouchedList* touched)
        : CZRNotificationMessage(code, 0, 0), touched_(touched) {}

    const ClassID* GetTypeDescriptor() const override;

    const CZRStateUndoManager::TouchedList* GetTouchedList() const { return touched_; }

private:
    const CZRStateUndoManager::TouchedList* touched_;
};
