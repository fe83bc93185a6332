#pragma once
// The command undo history: undo and redo stacks of owned commands, and a stack of open groups
// whose commands become one step when the outermost group ends.

#include <cstdint>
#include <deque>
#include <memory>

#include "framework/kernel/command.h"
#include "framework/kernel/undo_manager.h"

class IZRCommandUndoManager : public virtual IZRUndoManager {
public:
    // Takes the command into the innermost open group, or files it as one undo step. A refused
    // command (history disabled, or null) is deleted and false returned.
    virtual bool AddCommand(std::unique_ptr<IZRCommand> command) = 0;
    // The top undo command, or null when undo is not possible.
    virtual IZRCommand* GetLastCommand() const = 0;
};

class CZRCommandUndoManager : public virtual IZRCommandUndoManager, public CZRUndoManager {
public:
    CZRCommandUndoManager() = default;
    ~CZRCommandUndoManager() override;

    virtual int32_t GetOpenGroupCount() const { return static_cast<int32_t>(groups_.size()); }

    bool Undo() override;
    bool Redo() override;
    bool SetLimit(int32_t limit) override;
    int32_t GetRedoCount() const override { return static_cast<int32_t>(redo_.size()); }
    void BeginGroup(const char16_t* name = nullptr) override { BeginMacro(name); }
    void EndGroup() override { EndMacro(); }
    void CancelGroup() override { CancelMacro(); }
    bool IsGroupOpen() const override { return !groups_.empty(); }
    bool CanUndo() const override { return !undo_.empty(); }
    bool CanRedo() const override { return !redo_.empty(); }
    const char16_t* GetUndoName() const override;
    const char16_t* GetRedoName() const override;
    void ClearAll() override;
    void ClearUndo() override;
    void ClearRedo() override;

    bool AddCommand(std::unique_ptr<IZRCommand> command) override;
    IZRCommand* GetLastCommand() const override;

    // The group operations behind BeginGroup, EndGroup and CancelGroup; the name is not kept.
    // A group begun while the history is disabled is not opened; its end or cancel is then
    // matched to it and leaves the open groups alone.
    bool BeginMacro(const char16_t* name = nullptr);
    bool EndMacro();
    bool CancelMacro();

    int32_t GetUndoCount() const { return static_cast<int32_t>(undo_.size()); }

protected:
    // Room in the innermost open group for up to count more commands, and the release of what
    // such room left unused; nothing while no group takes commands.
    void ReserveInOpenGroup(size_t count);
    void ReleaseOpenGroupSpare();

private:
    // Moves the top command of one stack through its undo or redo onto the other.
    bool Step(bool undo);

    // Bottom at the front, top at the back.
    std::deque<std::unique_ptr<IZRCommand>> undo_;
    std::deque<std::unique_ptr<IZRCommand>> redo_;
    std::deque<std::unique_ptr<CZRMacroCommand>> groups_;
    int32_t skipped_groups_ = 0;  // groups begun while disabled and not yet ended
};
