/*
 * Holds a filter's conditions and decides whether a row passes, asking them in the order they were
 * added, stopping at the first that settles the result and then applying the positive or negative
 * sense.
 */
#include "framework/services/filter.h"

CZRFilterUserData::~CZRFilterUserData() = default;

CZRFilterContext::~CZRFilterContext() = default;

CZRFilter::CZRFilter() = default;

CZRFilter::~CZRFilter() = default;

void CZRFilter::AddItem(std::unique_ptr<CZRFilterItem> item) {
    if (item != nullptr) {
        items_.push_back(std::move(item));
    }
}

void CZRFilter::DeleteItems() {
    items_.clear();
}

CZRFilterItem* CZRFilter::GetItem(size_t index) const {
    return index < items_.size() ? items_[index].get() : nullptr;
}

bool CZRFilter::Matches(const CZRFilterUserData* data, const CZRFilterContext* context) const {
    // Without items, match-any yields false and match-all yields true; a negative filter then
    // turns that around.
    bool met;
    if (match_any_ != 0) {
        met = false;
        for (const auto& item : items_) {
            if (item->Matches(data, context)) {
                met = true;
                break;
            }
        }
    } else {
        met = true;
        for (const auto& item : items_) {
            if (!item->Matches(data, context)) {
                met = false;
                break;
            }
        }
    }
    return positive_ != 0 ? met : !met;
}
