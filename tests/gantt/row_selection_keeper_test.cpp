// The selection keeper follows tasks, not rows: after the rows were rebuilt in another order the
// same tasks are selected and the focus is on the same task in the same column.
#include <gtest/gtest.h>

#include "gantt/gantt_rows.h"
#include "gantt/row_selection_keeper.h"
#include "tests/gantt/task_grid_fixture.h"

namespace {

using hmp::gantt::test::TaskGrid;

class RowSelectionKeeperTest : public ::testing::Test, public TaskGrid {
protected:
    void SetUp() override {
        a = Add(u"A");
        b = Add(u"B");
        c = Add(u"C");
        d = Add(u"D");
    }
    QPRowSelectionKeeper::RowFinder Finder() {
        return [this](IQPTask* task) { return RowOf(task); };
    }
    IQPTask* a = nullptr;
    IQPTask* b = nullptr;
    IQPTask* c = nullptr;
    IQPTask* d = nullptr;
};

TEST_F(RowSelectionKeeperTest, RowsAndTypesAgreeWhileNothingIsHidden) {
    // Header row at 0, then A..D.
    EXPECT_EQ(PositionOf(a), 1);
    EXPECT_EQ(hmp::gantt::TaskOfRow(hmp::gantt::RowAt(*grid, QPShownPosition(4))), d);
    EXPECT_EQ(hmp::gantt::TaskOfRow(hmp::gantt::RowAt(*grid, QPShownPosition(0))), nullptr);
    EXPECT_EQ(hmp::gantt::RowIndexOf(*grid, QPShownPosition(9)), QPRowIndex());
}

TEST_F(RowSelectionKeeperTest, SelectionAndFocusFollowTheTasksToTheirNewRows) {
    grid->SelectRow(2);                        // B
    ASSERT_TRUE(grid->SetFocus(3, 2, false));  // C, third column
    {
        QPRowSelectionKeeper keeper(grid, Finder());
        ASSERT_EQ(keeper.GetTasks().size(), 2u);
        EXPECT_EQ(keeper.GetFocusedTask(), c);
        // C moves to the top: A B C D -> C A B D.
        Bracket([&] { nodes.at(c)->MoveTo(grid->GetRoot(), 0); });
        ASSERT_EQ(PositionOf(c), 1);
    }
    EXPECT_EQ(Selected(), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(grid->GetFocusCell(), std::make_pair(1, 2));
}

TEST_F(RowSelectionKeeperTest, TasksThatLostTheirRowsAreSkipped) {
    grid->SelectRow(1);                        // A
    ASSERT_TRUE(grid->SetFocus(2, 1, false));  // B
    {
        QPRowSelectionKeeper keeper(grid, Finder());
        Bracket([&] { grid->RemoveNode(grid->GetRoot(), 1); });  // B's row goes
    }
    EXPECT_EQ(Selected(), (std::vector<int32_t>{1}));
    EXPECT_EQ(grid->GetFocusCell(), std::make_pair(-1, -1));
}

TEST_F(RowSelectionKeeperTest, RowsUnderACollapsedPhaseAreNotReselected) {
    IQPTask* child = Add(u"D1", d);
    ASSERT_EQ(PositionOf(child), 5);
    grid->SelectRow(5);
    ASSERT_TRUE(grid->SetFocus(4, 1, false));  // D
    {
        QPRowSelectionKeeper keeper(grid, Finder());
        Bracket([&] { grid->SetNodeExpanded(nodes.at(d), false); });
    }
    // D1 has no shown position any more; a stale position would select whatever is at 5.
    EXPECT_EQ(Selected(), (std::vector<int32_t>{4}));
    EXPECT_EQ(grid->GetFocusCell(), std::make_pair(4, 1));
    EXPECT_EQ(hmp::gantt::ShownPositionOf(*grid, QPRowIndex(5)), QPShownPosition());
}

TEST_F(RowSelectionKeeperTest, AnEmptySelectionStaysEmptyAndKeepsNoFocus) {
    QPRowSelectionKeeper keeper(grid, Finder());
    EXPECT_TRUE(keeper.GetTasks().empty());
    EXPECT_EQ(keeper.GetFocusedTask(), nullptr);
    EXPECT_EQ(keeper.GetFocusedColumn(), -1);
}

}  // namespace
