#pragma once
// The user's filters in the preferences, under the key "Filters". An item's kind is not stored:
// the application data knows it from the filter's row kind and the item's column, so loading
// asks a factory for each item.

#include <cstdint>
#include <functional>
#include <memory>

#include "framework/services/filter_item.h"

class CZRFilterManager;
class CZRPreferencesArch;

// A new item of the kind the column needs, or null for a column the application does not know
// (the item is then left out).
using ZRFilterItemFactory =
    std::function<std::unique_ptr<CZRFilterItem>(int32_t filter_type, int32_t column_id)>;

// How strictly LoadFilters treats what it finds.
struct SZRFilterLoadRules {
    // Any defect (a missing key, a missing name, requirement, filter type, item count, column,
    // condition or item value) removes every filter from the manager: the program then starts
    // with no user filters rather than with a partial list. Otherwise a damaged filter alone is
    // left out.
    bool all_or_nothing = false;
    // An item whose column the factory does not know adds no condition and its filter keeps
    // the others; otherwise it spoils its filter.
    bool skip_unknown_columns = false;
};

// Writes every filter of the manager in id order; the archive must be storing.
bool SaveFilters(CZRPreferencesArch& arch, const CZRFilterManager& manager);

// Adds the stored filters to the manager, each with a fresh id; the archive must be loading.
// False when there is no "Filters" key or something was damaged; a damaged filter is never
// half-read. A missing "ActType" reads as 1 (matching rows pass). A deadline item without its
// flag reads as having a deadline.
bool LoadFilters(CZRPreferencesArch& arch, CZRFilterManager& manager,
                 const ZRFilterItemFactory& make_item, const SZRFilterLoadRules& rules = {});
