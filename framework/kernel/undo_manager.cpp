/*
 * Sends the listeners a null message for each undo or redo while enabled, with the matching
 * counter raised around the send.
 */
#include "framework/kernel/undo_manager.h"

bool CZRUndoManager::Undo() {
    if (!enabled_) {
        return false;
    }
    ++undoing_;
    SendMessage(nullptr);
    --undoing_;
    return true;
}

bool CZRUndoManager::Redo() {
    if (!enabled_) {
        return false;
    }
    ++redoing_;
    SendMessage(nullptr);
    --redoing_;
    return true;
}

bool CZRUndoManager::SetLimit(int32_t limit) {
    limit_ = limit;
    return true;
}
