#pragma once
// A filter: a named list of conditions on one kind of row, met when any (or every) condition
// holds, keeping the rows that meet it (positive) or those that do not (negative).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/services/filter_item.h"

// The conversion side of the document's calendar manager: durations between the display units
// (0 minutes, 1 hours, 2 days, 3 weeks, 4 months) and model days of 24 hours. The model's
// calendar manager interface derives from it, so the framework needs nothing more of the model.
class IZRDurationConverter {
public:
    virtual ~IZRDurationConverter() = default;
    virtual double ConvertToDays(double value, int32_t unit) const = 0;
    virtual double ConvertFromDays(double value, int32_t unit) const = 0;
};

// Base of the row-data classes the conditions read.
class CZRFilterUserData {
public:
    virtual ~CZRFilterUserData();
};

// What one filtering pass hands to every condition.
class CZRFilterContext {
public:
    virtual ~CZRFilterContext();
};

// The context that lets duration and cost conditions convert units; made on the stack for one
// pass over the rows.
class CZRFilterContextDuration : public CZRFilterContext {
public:
    explicit CZRFilterContextDuration(const IZRDurationConverter* calendar_manager)
        : calendar_manager_(calendar_manager) {}

    // May be null; duration and cost conditions then do not match.
    const IZRDurationConverter* GetCalendarManager() const { return calendar_manager_; }

private:
    const IZRDurationConverter* calendar_manager_;  // not owned
};

class CZRFilter {
public:
    // Kind of row a filter applies to.
    static constexpr int32_t kProjectFilter = 0;
    static constexpr int32_t kTaskFilter = 1;
    static constexpr int32_t kResourceFilter = 2;

    CZRFilter();
    virtual ~CZRFilter();
    CZRFilter(const CZRFilter&) = delete;
    CZRFilter& operator=(const CZRFilter&) = delete;

    int32_t GetID() const { return id_; }

    int32_t GetFilterType() const { return filter_type_; }
    void SetFilterType(int32_t type) { filter_type_ = type; }
    const std::u16string& GetName() const { return name_; }
    void SetName(const std::u16string& name) { name_ = name; }
    // Non-zero: a row meets the filter when any condition holds; zero: when all do.
    int32_t GetMatchAny() const { return match_any_; }
    void SetMatchAny(int32_t match_any) { match_any_ = match_any; }
    // Non-zero: rows that meet the conditions pass; zero: the others pass.
    int32_t GetPositive() const { return positive_; }
    void SetPositive(int32_t positive) { positive_ = positive; }

    // Appends the item; the filter owns it. Null is ignored.
    void AddItem(std::unique_ptr<CZRFilterItem> item);
    // Deletes every item.
    void DeleteItems();
    size_t GetItemCount() const { return items_.size(); }
    // Null when the index is out of range.
    CZRFilterItem* GetItem(size_t index) const;

    // Whether the row passes the filter.
    bool Matches(const CZRFilterUserData* data, const CZRFilterContext* context) const;

private:
    friend class CZRFilterManager;

    std::vector<std::unique_ptr<CZRFilterItem>> items_;
    int32_t id_ = 0;
    int32_t filter_type_ = 0;
    std::u16string name_;
    int32_t match_any_ = 0;
    int32_t positive_ = 0;
};
