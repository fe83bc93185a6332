#pragma once
// The document's undo manager: the undo history with a state side that keeps the state-undo
// objects registered with it and turns the differences between their current and reference
// records into undo steps when the outermost group ends.

#include <cstdint>
#include <set>
#include <vector>

#include "framework/kernel/command_undo_manager.h"

class CZRStateUndoObject;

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

protected:
    // Deletes the objects queued for deletion and empties the list.
    void DeletePendingObjects();

    int32_t nesting_ = 0;
    bool updating_ = false;
    bool cancelled_ = false;
    int32_t state_ = kIdle;
    std::set<CZRStateUndoObject*> registered_;
    std::vector<CZRStateUndoObject*> pending_deletions_;
};

class CZRStateUndoManager : public CZRCommandUndoManager, public CZRUpdaterBase {
public:
    CZRStateUndoManager() = default;
    // Deletes every object still registered with it; the history then deletes its commands.
    ~CZRStateUndoManager() override;

    // Accepted only while a group is open and the object is not registered yet.
    void RegisterStateObject(CZRStateUndoObject* object);
    void UnregisterStateObject(CZRStateUndoObject* object);
    bool IsRegistered(const CZRStateUndoObject* object) const;
    const std::set<CZRStateUndoObject*>& GetRegisteredObjects() const { return registered_; }

    void BeginGroup(const char16_t* name = nullptr) override;
    void EndGroup() override;
    // Marks the whole outermost group cancelled: it is rolled back when it ends.
    void CancelGroup() override;
};
