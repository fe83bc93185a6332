#pragma once
// The owner of every filter of the application. Views keep a filter's id and look it up each
// time they filter; listeners learn of deletions through a notification.

#include <cstdint>
#include <map>
#include <memory>

#include "framework/kernel/broadcaster.h"
#include "framework/kernel/notification.h"
#include "framework/services/filter.h"

// Sent by the filter manager; code 1: the filter whose id is the first parameter was deleted.
class CZRFilterNotificationMessage : public CZRNotificationMessage {
public:
    static constexpr int32_t kFilterDeleted = 1;

    using CZRNotificationMessage::CZRNotificationMessage;
    const ClassID* GetTypeDescriptor() const override;
};

class CZRFilterManager : public CZRBroadcaster {
public:
    CZRFilterManager() = default;
    ~CZRFilterManager() override;

    // A new empty filter with the next id; announces nothing.
    CZRFilter* CreateFilter();
    // Deletes the filter and tells every listener; an unknown id is ignored.
    void DeleteFilter(int32_t id);
    // Null for an unknown id.
    CZRFilter* FindFilter(int32_t id) const;
    // The filter with the lowest id; null when there is none.
    CZRFilter* GetFirstFilter() const;
    // The filter with the next higher id; null at the end or when the filter is not registered.
    CZRFilter* GetNextFilter(const CZRFilter* filter) const;
    // Deletes every filter without notification and starts the ids again at 0.
    void RemoveAllFilters();

private:
    std::map<int32_t, std::unique_ptr<CZRFilter>> filters_;
    int32_t next_id_ = 0;
};
