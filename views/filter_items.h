#pragma once
// The conditions a stored or edited filter is built from: one condition class per (row kind,
// column), bound to the row data that the views filter. The start-up reader of the stored
// filters and the filter dialog's Save both build through here, so a filter selects the same
// rows before and after a restart: task Start and Finish compare as whole days, and each number
// column compares at its own precision.

#include <cstdint>
#include <memory>

#include "framework/services/filter_item.h"

// A new condition for the column of the row kind (0 project rows, 1 task rows, 2 resource
// rows), its value not yet set; null for a pair that has no condition (task column 9 "Have
// deadline?", project column 5 and anything unknown).
std::unique_ptr<CZRFilterItem> CreateFilterItem(int32_t filter_type, int32_t column_id);
