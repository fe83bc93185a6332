#pragma once
// The undo interfaces of a document and the switches every undo manager shares.

#include <cstdint>

#include "framework/kernel/broadcaster.h"

class IZRUndoDelegate {
public:
    virtual ~IZRUndoDelegate() = default;
    virtual bool Undo() = 0;
    virtual bool Redo() = 0;
};

// What the document, the menu commands and the kernel call. Undo managers are broadcasters:
// after each undo and redo their listeners get a null message, telling them that the history
// changed.
class IZRUndoManager : public IZRUndoDelegate, public virtual CZRBroadcaster {
public:
    ~IZRUndoManager() override = default;
    bool Undo() override = 0;
    bool Redo() override = 0;
    virtual void Enable() = 0;
    virtual void Disable() = 0;
    virtual bool IsEnabled() const = 0;
    // Depth limit, 0 for none.
    virtual bool SetLimit(int32_t limit) = 0;
    virtual int32_t GetLimit() const = 0;
    virtual int32_t GetRedoCount() const = 0;
    // Groups collect everything recorded between begin and end into one undo step; they nest.
    virtual void BeginGroup(const char16_t* name = nullptr) = 0;
    virtual void EndGroup() = 0;
    virtual void CancelGroup() = 0;
    virtual bool IsGroupOpen() const = 0;
    virtual bool CanUndo() const = 0;
    virtual bool CanRedo() const = 0;
    virtual bool DoUndo() = 0;
    virtual bool DoRedo() = 0;
    virtual bool IsUndoing() const = 0;
    virtual bool IsRedoing() const = 0;
    // Names of the top commands; null when there is none or it has no name.
    virtual const char16_t* GetUndoName() const = 0;
    virtual const char16_t* GetRedoName() const = 0;
    virtual void ClearAll() = 0;
    virtual void ClearUndo() = 0;
    virtual void ClearRedo() = 0;
};

// The switches: enabled, depth limit, and counters telling listeners and commands that they run
// inside an undo or a redo.
class CZRUndoManager : public virtual IZRUndoManager {
public:
    ~CZRUndoManager() override = default;

    // Only tell the listeners that the history changed; the command history runs its command
    // first and then calls these.
    bool Undo() override;
    bool Redo() override;
    void Enable() override { enabled_ = true; }
    void Disable() override { enabled_ = false; }
    bool IsEnabled() const override { return enabled_; }
    bool SetLimit(int32_t limit) override;
    int32_t GetLimit() const override { return limit_; }
    bool DoUndo() override { return Undo(); }
    bool DoRedo() override { return Redo(); }
    bool IsUndoing() const override { return undoing_ > 0; }
    bool IsRedoing() const override { return redoing_ > 0; }

protected:
    bool enabled_ = true;
    int32_t limit_ = 0;
    int32_t undoing_ = 0;
    int32_t redoing_ = 0;
};
