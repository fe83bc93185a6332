/*
 * Finds who runs a command and what state its menu item shows. CQPCommandMap searches its entries
 * in the order they were added, and CQPCommandRouter asks one target after another, so in both the
 * earlier one wins. Handlers and update rules are looked up separately, which lets different
 * entries, or even different targets, supply them for one id.
 */
#include "app/command_router.h"

#include <utility>

void CQPCommandMap::Add(int32_t id, Handler handler, Updater updater) {
    AddRange(id, id, std::move(handler), std::move(updater));
}

void CQPCommandMap::AddRange(int32_t first, int32_t last, Handler handler, Updater updater) {
    entries_.push_back(Entry{first, last, std::move(handler), std::move(updater)});
}

const CQPCommandMap::Entry* CQPCommandMap::FindHandler(int32_t id) const {
    for (const Entry& entry : entries_) {
        // Entries without a handler are passed over, so an entry with only an update rule does not
        // hide a handler added later for the same id.
        if (id >= entry.first && id <= entry.last && entry.handler) {
            return &entry;
        }
    }
    return nullptr;
}

const CQPCommandMap::Entry* CQPCommandMap::FindUpdater(int32_t id) const {
    for (const Entry& entry : entries_) {
        if (id >= entry.first && id <= entry.last && entry.updater) {
            return &entry;
        }
    }
    return nullptr;
}

bool CQPCommandMap::HandlesCommand(int32_t id) const {
    return FindHandler(id) != nullptr;
}

void CQPCommandMap::RunCommand(int32_t id) {
    if (const Entry* entry = FindHandler(id)) {
        // A copy: the handler may change the table (a frame closing, a menu rebuilt).
        Handler handler = entry->handler;
        handler(id);
    }
}

bool CQPCommandMap::UpdateCommand(int32_t id, SQPCommandState& state) {
    const Entry* entry = FindUpdater(id);
    if (entry == nullptr) {
        return false;
    }
    // Called in place, not through a copy as in RunCommand, so an update rule must not add entries
    // to this map.
    entry->updater(id, state);
    return true;
}

CQPCommandMap::Updater CQPCommandMap::Always() {
    return [](int32_t, SQPCommandState& state) { state.enabled = true; };
}

CQPCommandMap::Updater CQPCommandMap::EnabledWhen(std::function<bool()> condition) {
    // The condition is evaluated at each update, so whatever it captures must live as long as the
    // map entry.
    return [condition = std::move(condition)](int32_t, SQPCommandState& state) {
        state.enabled = condition();
    };
}

bool CQPCommandRouter::Execute(int32_t id) {
    for (IQPCommandTarget* target : source_()) {
        if (target != nullptr && target->HandlesCommand(id)) {
            // Returns right after the run without using the target again, since the command may
            // have closed the frame it belongs to.
            target->RunCommand(id);
            return true;
        }
    }
    return false;
}

SQPCommandState CQPCommandRouter::Update(int32_t id) {
    // Fetched once so that both passes see the same targets in the same order.
    const std::vector<IQPCommandTarget*> targets = source_();
    SQPCommandState state;
    for (IQPCommandTarget* target : targets) {
        if (target != nullptr && target->UpdateCommand(id, state)) {
            return state;
        }
    }
    // Reached only when no target has a rule, so a rule in a later target outranks a plain handler
    // in an earlier one.
    for (IQPCommandTarget* target : targets) {
        if (target != nullptr && target->HandlesCommand(id)) {
            state.enabled = true;
            return state;
        }
    }
    return state;
}
