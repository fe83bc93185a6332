/*
 * Owns an ordered list of commands and runs it as one step. Redo and Undo walk the list in
 * opposite directions; a failure sends the walk back over the commands already run, and
 * partly_applied_ keeps whether that worked. Commands enter and leave as unique_ptr, so each
 * belongs to the list until it is removed or deleted.
 */
#include "framework/kernel/command.h"

#include <algorithm>
#include <utility>

CZRMacroCommand::~CZRMacroCommand() {
    DeleteAll();
}

bool CZRMacroCommand::Redo() {
    for (size_t i = 0; i < commands_.size(); ++i) {
        if (!commands_[i]->Redo()) {
            // Take back the commands already redone, newest first.
            bool restored = true;
            // A failure at index 2 undoes commands 1 and 0; the failed one must have restored
            // itself. The call stands before && so that one failed Undo does not stop the rest.
            for (size_t j = i; j-- > 0;) {
                restored = commands_[j]->Undo() && restored;
            }
            partly_applied_ = !restored;
            return false;
        }
    }
    partly_applied_ = false;
    return true;
}

bool CZRMacroCommand::Undo() {
    for (size_t i = commands_.size(); i-- > 0;) {
        if (!commands_[i]->Undo()) {
            // Redo the commands already undone, oldest first.
            bool restored = true;
            for (size_t j = i + 1; j < commands_.size(); ++j) {
                restored = commands_[j]->Redo() && restored;
            }
            partly_applied_ = !restored;
            return false;
        }
    }
    partly_applied_ = false;
    return true;
}

bool CZRMacroCommand::Add(std::unique_ptr<IZRCommand> command) {
    if (!command) {
        return false;
    }
    commands_.push_back(std::move(command));
    return true;
}

void CZRMacroCommand::Reserve(size_t more) {
    // With 100 commands in a full buffer, asking for 10 more reserves 200, not 110.
    const size_t wanted = commands_.size() + more;
    if (wanted > commands_.capacity()) {
        commands_.reserve(std::max(wanted, commands_.capacity() * 2));
    }
}

void CZRMacroCommand::ReleaseSpare() {
    if (commands_.capacity() - commands_.size() > commands_.size()) {
        commands_.shrink_to_fit();
    }
}

std::unique_ptr<IZRCommand> CZRMacroCommand::Remove(const IZRCommand* command) {
    for (auto it = commands_.begin(); it != commands_.end(); ++it) {
        if (it->get() == command) {
            std::unique_ptr<IZRCommand> removed = std::move(*it);
            commands_.erase(it);
            return removed;
        }
    }
    return nullptr;
}

std::vector<std::unique_ptr<IZRCommand>> CZRMacroCommand::RemoveAll() {
    return std::exchange(commands_, {});
}

bool CZRMacroCommand::DeleteAll() {
    // The list is emptied first, so a destructor that reaches this macro finds no half-deleted
    // entries.
    std::vector<std::unique_ptr<IZRCommand>> doomed = std::exchange(commands_, {});
    for (std::unique_ptr<IZRCommand>& command : doomed) {
        command.reset();
    }
    return true;
}
