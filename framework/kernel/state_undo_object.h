#pragma once
// Undoable objects keep their data in numbered records ("Prop" classes). The object reads and
// writes its current record in place; the undo manager compares it with the reference record
// (the state at the last commit) when an undo step ends. A new object's committed pair is one
// record serving as both; the first write hands out a copy, so the reference stays as committed.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "framework/kernel/block_pool.h"
#include "framework/services/numeric.h"

class CZRStateUndoManager;
class CZRStateUndoCommand;

class IZRStateUndoObjectData {
public:
    virtual ~IZRStateUndoObjectData() = default;
};

// Base of every record class. Each class compares and copies its own fields.
class CZRStateUndoObjectData : public virtual IZRStateUndoObjectData {
public:
    // Field by field against a record of the same class.
    virtual bool IsEqual(const CZRStateUndoObjectData& other) const { return true; }
    // Every field except the snapshot id; a record copied onto itself stays as it is.
    virtual void CopyFrom(const CZRStateUndoObjectData& other) {}
    // CopyFrom for a caller that overwrites other next: a class with large fields may move them
    // out of other instead of copying them.
    virtual void TakeFrom(CZRStateUndoObjectData& other) { CopyFrom(other); }

    // -1 until NewState numbers the record.
    int32_t GetSnapshotID() const { return snapshot_id_; }

    // Records are made from the object pool (the virtual destructor hands the dynamic type's
    // size back to it).
    static void* operator new(std::size_t size) {
        return hmp::framework::BlockPool::Objects().Allocate(size);
    }
    static void operator delete(void* block, std::size_t size) {
        hmp::framework::BlockPool::Objects().Free(block, size);
    }

private:
    friend class CZRStateUndoObject;
    int32_t snapshot_id_ = -1;
    // The object's next older record; the object owns the chain.
    CZRStateUndoObjectData* older_ = nullptr;
};

namespace hmp::framework {

// The comparison of record classes whose doubles are equal within the model's tolerance.
inline bool EqualWithinBand(double a, double b) {
    return NearlyEqual(a, b);
}

}  // namespace hmp::framework

class CZRStateUndoObject {
public:
    // Change codes passed to OnUndoRedo.
    static constexpr int32_t kCameBack = 1;
    static constexpr int32_t kChanged = 2;
    static constexpr int32_t kWentAway = 3;

    CZRStateUndoObject() = default;
    // Registers with the manager at once (it accepts only while an undo group is open).
    explicit CZRStateUndoObject(CZRStateUndoManager* manager);
    CZRStateUndoObject(const CZRStateUndoObject&) = delete;
    CZRStateUndoObject& operator=(const CZRStateUndoObject&) = delete;
    // Leaves its undo manager and deletes every record.
    virtual ~CZRStateUndoObject();

    // Calls OnDelete, then sets the flag; the object stays so that undo can bring it back.
    virtual void MarkDeleted();
    virtual bool IsDeleted() const { return deleted_; }
    virtual void OnDelete() {}
    // After an undo or redo switched the records: kCameBack, kChanged or kWentAway.
    virtual void OnUndoRedo(int32_t change_code) {}
    // A new, empty record of the class's own record type.
    virtual std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const = 0;
    virtual IZRStateUndoObjectData* GetStateData() { return GetCurrentState(); }

    // Numbers a new record (1, then the highest id plus 1) and keeps it; no pointer moves.
    CZRStateUndoObjectData* NewState();
    // The record every reader and writer uses; null once the object is deleted. The first call
    // on a fresh object creates the initial record; a record shared with the reference is first
    // copied, so writes never reach the committed state.
    CZRStateUndoObjectData* GetCurrentState() {
        // Handed out before, not shared with the reference and already queued for the next
        // commit: nothing to do but hand it out again.
        if (current_ != nullptr && current_ != reference_ && !deleted_ &&
            (compare_index_ >= 0 || manager_ == nullptr)) {
            return current_;
        }
        return HandOutState();
    }
    // Each class's typed accessor: its Prop class.
    template <class Prop>
    Prop* GetCurrentStateAs() {
        return static_cast<Prop*>(GetCurrentState());
    }
    // The current record for reading only: unlike GetCurrentState it does not hand the record
    // out for writing, so the next commit need not compare the object for it. A fresh object's
    // first record is made as GetCurrentState makes it.
    const CZRStateUndoObjectData* ReadState() const {
        return current_ && !deleted_ ? current_ : ReadFirstState();
    }
    template <class Prop>
    const Prop* ReadStateAs() const {
        return static_cast<const Prop*>(ReadState());
    }
    IZRStateUndoObjectData* GetCurrentStateData() { return GetStateData(); }
    // Deletes the records after the current pair (their redo history is gone).
    void DropRedoSnapshots();

    // The record numbered id; null for an id below 1 or one no longer kept.
    CZRStateUndoObjectData* FindState(int32_t snapshot_id) const;
    // Walks the records.
    size_t GetStateCount() const;
    CZRStateUndoObjectData* GetInitialState() const { return initial_; }
    CZRStateUndoObjectData* GetReferenceState() const { return reference_; }
    CZRStateUndoManager* GetUndoManager() const { return manager_; }
    // True while an undo command still refers to the object.
    bool HasUndoCommands() const { return first_command_ != nullptr; }

private:
    // GetCurrentState in full: makes the first record, copies one shared with the reference
    // and queues the object for the next commit.
    CZRStateUndoObjectData* HandOutState();
    // ReadState without a current record, or of a deleted object.
    const CZRStateUndoObjectData* ReadFirstState() const;
    // Deletes every record.
    void DeleteRecords();
    friend class CZRUpdaterBase;
    friend class CZRStateUndoManager;
    friend class CZRStateUndoCommand;

    CZRStateUndoManager* manager_ = nullptr;
    CZRStateUndoObjectData* initial_ = nullptr;
    CZRStateUndoObjectData* reference_ = nullptr;
    // The records, newest (highest id) first, linked through their older_ pointers.
    CZRStateUndoObjectData* newest_ = nullptr;
    // The commands that refer to the object, linked through the commands; the object's
    // destruction clears their object pointers.
    CZRStateUndoCommand* first_command_ = nullptr;

    // Bookkeeping of the manager, so that a commit compares only the objects whose records were
    // handed out since the last one, and clearing the redo history visits only the objects that
    // undo or redo switched.
    // Positions in the manager's lists (-1 when not in them), so leaving them costs nothing.
    int32_t registered_index_ = -1;
    int32_t compare_index_ = -1;
    int32_t switched_index_ = -1;
    int32_t pending_index_ = -1;
    int32_t touched_index_ = -1;  // the object's entry in the manager's touched list
    // What every read passes through, side by side at the end: a sweep over many objects reads
    // one cache line of each, which also holds the first members of a class that follows.
    bool deleted_ = false;
    CZRStateUndoObjectData* current_ = nullptr;
};
