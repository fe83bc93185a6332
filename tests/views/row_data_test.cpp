#include <gtest/gtest.h>

#include "framework/services/filter_item_t.h"
#include "views/project_data.h"
#include "views/resource_data.h"
#include "views/task_data.h"

namespace {

// Filter conditions reach a row's values through the filter base, and only rows of the class
// they are bound to answer.
TEST(RowData, FilterItemsReadTheirOwnRowClassOnly) {
    CQPTaskData task_row(nullptr, nullptr);
    CQPResourceData resource_row(nullptr, nullptr);
    CQPProjectData project_row(nullptr, nullptr, nullptr);
    CZRFilterItemIntegerT<CQPTaskData> item(
        [](const CQPTaskData& row) { return row.GetTask() == nullptr ? 7 : 0; });
    EXPECT_EQ(item.GetValue(&task_row), 7);
    EXPECT_EQ(item.GetValue(&resource_row), 0);
    EXPECT_EQ(item.GetValue(&project_row), 0);
    EXPECT_EQ(item.GetValue(nullptr), 0);
}

}  // namespace
