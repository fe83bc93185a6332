/*
 * Owns the filters in a map ordered by id, which gives the first/next walk its ascending order.
 * Ids come from a counter, and only an explicit deletion is broadcast.
 */
#include "framework/services/filter_manager.h"

const ClassID* CZRFilterNotificationMessage::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRFilterNotificationMessage);
}

CZRFilterManager::~CZRFilterManager() {
    RemoveAllFilters();
}

CZRFilter* CZRFilterManager::CreateFilter() {
    auto filter = std::make_unique<CZRFilter>();
    filter->id_ = next_id_;
    CZRFilter* created = filter.get();
    filters_[next_id_] = std::move(filter);
    // Ids of deleted filters are not handed out again until RemoveAllFilters resets the counter.
    ++next_id_;
    return created;
}

void CZRFilterManager::DeleteFilter(int32_t id) {
    auto it = filters_.find(id);
    if (it == filters_.end()) {
        return;
    }
    // Gone before the listeners hear of it, so a lookup from a listener finds nothing.
    filters_.erase(it);
    CZRFilterNotificationMessage message(CZRFilterNotificationMessage::kFilterDeleted, id, 0);
    BroadcastMessage(&message);
}

CZRFilter* CZRFilterManager::FindFilter(int32_t id) const {
    auto it = filters_.find(id);
    return it == filters_.end() ? nullptr : it->second.get();
}

CZRFilter* CZRFilterManager::GetFirstFilter() const {
    return filters_.empty() ? nullptr : filters_.begin()->second.get();
}

// Looks the filter up again by its id, so the pointer must still refer to a living filter: fetch
// the next one before deleting the current.
CZRFilter* CZRFilterManager::GetNextFilter(const CZRFilter* filter) const {
    if (filter == nullptr) {
        return nullptr;
    }
    auto it = filters_.find(filter->GetID());
    if (it == filters_.end() || ++it == filters_.end()) {
        return nullptr;
    }
    return it->second.get();
}

void CZRFilterManager::RemoveAllFilters() {
    filters_.clear();
    next_id_ = 0;
}
