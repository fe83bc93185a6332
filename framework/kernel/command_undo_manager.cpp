/*
 * Keeps done commands on an undo stack and undone ones on a redo stack, the newest at the back of
 * each. While a group is open, new commands go into the innermost one and reach the undo stack
 * only when the outermost group closes and passes through AddCommand as a single command. Step
 * moves one command between the stacks. A new step empties the redo stack, and the limit drops the
 * oldest undo steps.
 */
#include "framework/kernel/command_undo_manager.h"

#include <utility>

namespace {

using Stack = std::deque<std::unique_ptr<IZRCommand>>;

// Deletes from the bottom; each command leaves the stack before it is deleted.
void DeleteFromBottom(Stack& stack) {
    while (!stack.empty()) {
        std::unique_ptr<IZRCommand> bottom = std::move(stack.front());
        stack.pop_front();
        bottom.reset();
    }
}

// The stack must not be empty: front() is read without a check.
void DeleteOldest(Stack& stack) {
    std::unique_ptr<IZRCommand> oldest = std::move(stack.front());
    stack.pop_front();
    oldest.reset();
}

}  // namespace

CZRCommandUndoManager::~CZRCommandUndoManager() {
    while (!groups_.empty()) {
        std::unique_ptr<CZRMacroCommand> innermost = std::move(groups_.back());
        groups_.pop_back();
        innermost.reset();
    }
    DeleteFromBottom(undo_);
    DeleteFromBottom(redo_);
}

bool CZRCommandUndoManager::AddCommand(std::unique_ptr<IZRCommand> command) {
    if (!IsEnabled() || !command) {
        return false;
    }
    if (!groups_.empty()) {
        return groups_.back()->Add(std::move(command));
    }
    ClearRedo();
    undo_.push_back(std::move(command));
    // A limit of 0 means no limit. The redo stack has just been cleared, so only the undo stack is
    // measured.
    if (limit_ != 0 && static_cast<int64_t>(undo_.size()) > limit_) {
        DeleteOldest(undo_);
    }
    return true;
}

void CZRCommandUndoManager::ReserveInOpenGroup(size_t count) {
    if (IsEnabled() && !groups_.empty()) {
        groups_.back()->Reserve(count);
    }
}

void CZRCommandUndoManager::ReleaseOpenGroupSpare() {
    if (!groups_.empty()) {
        groups_.back()->ReleaseSpare();
    }
}

IZRCommand* CZRCommandUndoManager::GetLastCommand() const {
    return undo_.empty() ? nullptr : undo_.back().get();
}

bool CZRCommandUndoManager::BeginMacro(const char16_t* /*name*/) {
    if (!IsEnabled()) {
        // Counted so that the matching EndMacro or CancelMacro uses up this refused group and does
        // not close an enclosing open one.
        ++skipped_groups_;
        return false;
    }
    groups_.push_back(std::make_unique<CZRMacroCommand>());
    return true;
}

bool CZRCommandUndoManager::EndMacro() {
    if (skipped_groups_ > 0) {
        --skipped_groups_;
        return false;
    }
    if (groups_.empty()) {
        return false;
    }
    std::unique_ptr<CZRMacroCommand> group = std::move(groups_.back());
    groups_.pop_back();
    if (!group->IsValid()) {
        return false;
    }
    // Into the enclosing group, or as one step; a refused group is deleted by AddCommand.
    return AddCommand(std::move(group));
}

bool CZRCommandUndoManager::CancelMacro() {
    if (skipped_groups_ > 0) {
        --skipped_groups_;
        return false;
    }
    if (groups_.empty()) {
        return false;
    }
    std::unique_ptr<CZRMacroCommand> group = std::move(groups_.back());
    groups_.pop_back();
    // The group's destructor deletes its commands without calling Undo, so what they changed stays
    // changed.
    group.reset();
    return true;
}

bool CZRCommandUndoManager::Step(bool undo) {
    auto& from = undo ? undo_ : redo_;
    auto& to = undo ? redo_ : undo_;
    if (!IsEnabled() || from.empty()) {
        return false;
    }
    int32_t& running = undo ? undoing_ : redoing_;
    ++running;
    // The command leaves the stack while it runs, so nothing it triggers can delete it.
    std::unique_ptr<IZRCommand> command = std::move(from.back());
    from.pop_back();
    const bool result = undo ? command->Undo() : command->Redo();
    // A failed step has put the model back as it was, so the command stays on its stack.
    (result ? to : from).push_back(std::move(command));
    // The base class is called after a failed step too, with the command back on a stack and the
    // running count still raised.
    if (undo) {
        CZRUndoManager::Undo();
    } else {
        CZRUndoManager::Redo();
    }
    --running;
    return result;
}

bool CZRCommandUndoManager::Undo() {
    return Step(true);
}

bool CZRCommandUndoManager::Redo() {
    return Step(false);
}

bool CZRCommandUndoManager::SetLimit(int32_t limit) {
    if (limit != 0) {
        // Redo steps are never dropped to fit: when they alone fill the limit, the change is
        // refused, as is any negative limit. With a limit of 5, 2 redo and 6 undo steps, the 3
        // oldest undo steps go, leaving 3 + 2.
        if (static_cast<int64_t>(redo_.size()) >= limit) {
            return false;
        }
        while (!undo_.empty() && static_cast<int64_t>(undo_.size() + redo_.size()) > limit) {
            DeleteOldest(undo_);
        }
    }
    return CZRUndoManager::SetLimit(limit);
}

const char16_t* CZRCommandUndoManager::GetUndoName() const {
    // Null also when the newest step has no name, as with every macro.
    return undo_.empty() ? nullptr : undo_.back()->GetName();
}

const char16_t* CZRCommandUndoManager::GetRedoName() const {
    return redo_.empty() ? nullptr : redo_.back()->GetName();
}

void CZRCommandUndoManager::ClearAll() {
    ClearUndo();
    ClearRedo();
}

void CZRCommandUndoManager::ClearUndo() {
    DeleteFromBottom(undo_);
}

void CZRCommandUndoManager::ClearRedo() {
    DeleteFromBottom(redo_);
}
