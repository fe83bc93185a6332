// Grid columns and the header manager: adding columns, widths and their limits, the display
// order under MoveColumn, fixed columns and the header row settings.

#include <gtest/gtest.h>

#include "grid_test_support.h"

using namespace grid_test;

namespace {

// Records the size messages a column sends and passes over other kinds. The old width is copied by
// value, so it can be checked after the message is gone.
class WidthListener : public CZRListener {
public:
    bool OnNotify(CZRBroadcaster*, CZRNotification* message) override {
        if (auto* size = dynamic_cast<CZRGridSizeMessage*>(message)) {
            codes.push_back(size->GetCode());
            old_widths.push_back(*size->GetOldSize());
        }
        return false;
    }
    std::vector<int32_t> codes;
    std::vector<double> old_widths;
};

TEST(GridColumnsTest, AddedColumnsAreNumberedShownInOrderAndGiveEveryRowACell) {
    auto kernel = MakeKernel();
    CZRGridControl* grid = kernel->GetGridControl();
    // Two rows exist before the columns and one is inserted after them, which covers both ways a
    // row gets its cells: AddColumn has to extend the rows already there, and a new row has to
    // start with a cell for each column.
    CZRGridControlNode* before = grid->GetRoot()->InsertChild(-1);
    CZRGridControlNode* child = before->InsertChild(-1);
    EXPECT_EQ(grid->AddColumn(120, u"Task name"), 0);
    EXPECT_EQ(grid->AddColumn(60, u"Duration"), 1);
    EXPECT_EQ(grid->AddColumn(60, u"Start"), 2);
    CZRGridControlNode* after = grid->GetRoot()->InsertChild(-1);

    ASSERT_EQ(grid->GetColumnCount(), 3);
    EXPECT_EQ(grid->GetDisplayOrder(), (std::vector<int32_t>{0, 1, 2}));
    for (int32_t i = 0; i < 3; ++i) {
        CZRGridControlColumnHeader* column = grid->GetColumnHeader(i);
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(column->GetIndex(), i);
        EXPECT_EQ(column->GetDisplayPosition(), i);
        // Index and display position are equal here because nothing has been moved. GetColumnAt
        // goes from position to index, and the two part as soon as MoveColumn is used.
        EXPECT_EQ(grid->GetColumnAt(i), i);
        EXPECT_EQ(grid->GetColumnHeaderAt(i), column);
        EXPECT_EQ(column->GetParent(), grid);
    }
    // An index or position outside the range is answered with null or -1, so callers can probe
    // without checking the count first.
    EXPECT_EQ(grid->GetColumnHeader(3), nullptr);
    EXPECT_EQ(grid->GetColumnHeader(-1), nullptr);
    EXPECT_EQ(grid->GetColumnAt(3), -1);
    EXPECT_EQ(grid->GetColumnHeaderAt(-1), nullptr);
    EXPECT_EQ(grid->GetColumnHeader(0)->GetCaption(), u"Task name");
    EXPECT_DOUBLE_EQ(grid->GetColumnHeader(1)->GetWidth(), 60.0);
    EXPECT_EQ(grid->GetColumnHeader(1)->GetDisplayKind(), 2);

    for (CZRGridControlNode* node : {before, child, after}) {
        CZRGridControlRow* row = node->GetHeldRow();
        ASSERT_EQ(row->GetCellCount(), 3);
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(row->GetCell(i)->GetColumnIndex(), i);
        }
    }
    // The grid holds a row of its own, which gets cells like the others.
    EXPECT_EQ(grid->GetHeldRow()->GetCellCount(), 3);

    // Undo of the last column takes its cells from every row.
    ASSERT_TRUE(kernel->GetUndoManager()->Undo());  // the row added after
    ASSERT_TRUE(kernel->GetUndoManager()->Undo());  // the third column
    EXPECT_EQ(grid->GetColumnCount(), 2);
    // The undone insertion took the last row out of the grid, so just the two earlier rows are
    // checked.
    EXPECT_EQ(before->GetHeldRow()->GetCellCount(), 2);
    EXPECT_EQ(child->GetHeldRow()->GetCellCount(), 2);
}

TEST(GridColumnsTest, WidthIsClampedAnnouncedOnceAndZeroWhileHidden) {
    auto kernel = MakeKernel();
    CZRGridControl* grid = kernel->GetGridControl();
    grid->AddColumn(50, u"A");
    CZRGridControlColumnHeader* column = grid->GetColumnHeader(0);
    column->SetMinWidth(10.0);
    WidthListener heard;
    column->AddListener(&heard);

    // 3 is below the minimum and becomes 10. That is one change, so one message is heard, carrying
    // the width before it, 50.
    column->SetWidth(3.0);
    EXPECT_DOUBLE_EQ(column->GetWidth(), 10.0);
    ASSERT_EQ(heard.codes.size(), 1u);
    EXPECT_EQ(heard.codes[0], 0);
    EXPECT_DOUBLE_EQ(heard.old_widths[0], 50.0);
    // The width is 10 already, so nothing changes and nothing is announced.
    column->SetWidth(10.0);
    EXPECT_EQ(heard.codes.size(), 1u);
    column->SetMaxWidth(40.0);
    // 90 is above the maximum and becomes 40, which is the second message.
    column->SetWidth(90.0);
    EXPECT_DOUBLE_EQ(column->GetWidth(), 40.0);
    EXPECT_EQ(heard.codes.size(), 2u);

    // A width change marks columns and extent for the layout.
    bool* flags = kernel->GetContext()->GetLayoutFlags();
    // The flags are read inside the update, before EndUpdate lets the layout go ahead.
    kernel->GetContext()->BeginUpdate();
    column->SetWidth(20.0);
    EXPECT_TRUE(flags[CZRGridControlContext::kColumnsChanged]);
    EXPECT_TRUE(flags[CZRGridControlContext::kExtentChanged]);
    kernel->GetContext()->EndUpdate();

    // Hidden: no width, whatever is stored; shown again: the stored width.
    column->MoveTo(-1);
    EXPECT_EQ(column->GetDisplayPosition(), -1);
    EXPECT_DOUBLE_EQ(column->GetWidth(), 0.0);
    EXPECT_DOUBLE_EQ(column->GetStoredWidth(), 20.0);
    column->MoveTo(0);
    EXPECT_DOUBLE_EQ(column->GetWidth(), 20.0);
}

// One move and its result. The target is a display position, with -1 meaning hide, and the fixed
// count covers the columns at the front of the order.
struct MoveCase {
    std::vector<int32_t> order;  // columns shown at the start, in this order
    int32_t fixed;
    int32_t column;
    int32_t to;
    std::vector<int32_t> expected;
};

TEST(GridColumnsTest, MoveColumnShowsMovesAndHides) {
    // A column already shown lands right after the one now at the target: in 0, 1, 2, 3, moving
    // column 3 to 1 gives 0, 1, 3, 2. A hidden column takes the target position itself: in 0, 3,
    // 1, moving column 2 to 0 gives 2, 0, 3, 1. A target past the end puts the column last, so 3
    // and 7 give the same result for three columns.
    const MoveCase cases[] = {
        {{0, 1, 2, 3}, 0, 3, 1, {0, 1, 3, 2}},
        {{0, 1, 3, 2}, 0, 1, 3, {0, 3, 2, 1}},
        {{0, 3, 2, 1}, 0, 2, -1, {0, 3, 1}},
        {{0, 3, 1}, 0, 2, 0, {2, 0, 3, 1}},
        {{0, 1, 2}, 0, 0, 3, {1, 2, 0}},
        {{0, 1, 2}, 0, 0, 7, {1, 2, 0}},
        {{0, 1, 2}, 0, 1, 1, {0, 1, 2}},  // to its own position: unchanged
        {{0, 1, 2}, 1, 0, 2, {0, 1, 2}},  // a fixed column stays
        {{0, 1, 2}, 1, 0, 0, {0, 1, 2}},
        {{0, 1, 2}, 1, 2, 0, {0, 2, 1}},  // lands right after the column at 0
        {{0, 1, 2}, 0, 5, 0, {0, 1, 2}},  // no such column
        {{0, 1, 2}, 0, -1, 0, {0, 1, 2}},
        {{0, 1}, 0, 2, -1, {0, 1}},  // hiding a hidden column
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.order) + " move " + std::to_string(c.column) +
                     " to " + std::to_string(c.to));
        auto kernel = MakeKernel();
        CZRGridControl* grid = kernel->GetGridControl();
        // There are four columns in each case, whatever the order shows, so an order without
        // column 3 means it is hidden, while 5 and -1 name no column.
        for (int32_t i = 0; i < 4; ++i) {
            grid->AddColumn(40, u"");
        }
        for (int32_t i = 3; i >= 0; --i) {
            grid->MoveColumn(i, -1);
        }
        ASSERT_TRUE(grid->GetDisplayOrder().empty());
        // With all columns hidden, showing each one at the next free position builds the starting
        // order from left to right.
        for (size_t p = 0; p < c.order.size(); ++p) {
            grid->MoveColumn(c.order[p], static_cast<int32_t>(p));
        }
        ASSERT_EQ(grid->GetDisplayOrder(), c.order);
        // Set after the order is in place, because a fixed column refuses to move and could block
        // the setup above.
        grid->SetFixedColumnCount(c.fixed);
        grid->MoveColumn(c.column, c.to);
        EXPECT_EQ(grid->GetDisplayOrder(), c.expected);
    }
}

TEST(GridColumnsTest, FixedColumnsAreCappedByTheColumnCount) {
    auto kernel = MakeKernel();
    CZRGridControl* grid = kernel->GetGridControl();
    // Asked for while there are no columns, the count reads as 0, but the request is kept: once
    // five columns exist it reads as 1. The cap therefore follows the current number of columns.
    grid->SetFixedColumnCount(1);
    EXPECT_EQ(grid->GetFixedColumnCount(), 0);
    for (int32_t i = 0; i < 5; ++i) {
        grid->AddColumn(40, u"");
    }
    EXPECT_EQ(grid->GetFixedColumnCount(), 1);
    grid->SetFixedColumnCount(9);
    EXPECT_EQ(grid->GetFixedColumnCount(), 5);
}

TEST(GridColumnsTest, ShowingTheHeaderRowSetsTheFixedRowCountAsOneStep) {
    auto kernel = MakeKernel();
    CZRGridControl* grid = kernel->GetGridControl();
    EXPECT_EQ(grid->IsHeaderRowShown(), 0);
    grid->ShowHeaderRow(true);
    EXPECT_EQ(grid->IsHeaderRowShown(), 1);
    EXPECT_EQ(grid->GetFixedRowCount(), 1);
    // The shown state and the fixed row count change together but make a single undo step. Showing
    // the row again changes nothing and must not add another.
    EXPECT_EQ(kernel->GetUndoManager()->GetUndoCount(), 1);
    grid->ShowHeaderRow(true);
    EXPECT_EQ(kernel->GetUndoManager()->GetUndoCount(), 1);
    ASSERT_TRUE(kernel->GetUndoManager()->Undo());
    EXPECT_EQ(grid->IsHeaderRowShown(), 0);
}

TEST(GridColumnsTest, TheSortStateCyclesAndEditorsReachTheEditHost) {
    auto kernel = MakeKernel();
    CZRGridControl* grid = kernel->GetGridControl();
    // -1 means that no column is sorted.
    EXPECT_EQ(grid->GetSortColumn(), -1);
    EXPECT_EQ(grid->NextSortState(), 1);
    grid->SetSortState(1);
    EXPECT_EQ(grid->NextSortState(), 2);
    grid->SetSortState(2);
    // The cycle is 0, 1, 2 and back to 0. The test stores each answer with SetSortState before it
    // asks for the next.
    EXPECT_EQ(grid->NextSortState(), 0);

    grid->AddColumn(40, u"Name");
    CZRGridControlColumnHeader* column = grid->GetColumnHeader(0);
    EXPECT_FALSE(column->HasEditData());
    // The grid becomes the editor's host.
    struct Editor : CZRCustomInplaceEdit {
        // Empty bodies are enough, since the test attaches the editor but never opens it.
        void OpenAt(const ZRIntRect&, int32_t, int32_t) override {}
        void OpenWithChar(const ZRIntRect&, uint32_t) override {}
        void Detach() override {}
        void LoadValue() override {}
        void StoreValue() override {}
    } editor_object;
    CZRCustomInplaceEdit* editor = &editor_object;
    column->SetEditData(editor);
    // SetEditData does more than keep the pointer: it also makes the grid the host, with no
    // separate attach call.
    EXPECT_EQ(editor->GetHost(), grid);
    EXPECT_EQ(column->GetEditData(), editor);
    column->SetResizable(true);
    EXPECT_TRUE(column->IsResizable());
    column->SetCheckBoxColumn(true);
    EXPECT_TRUE(column->IsCheckBoxColumn());
    // The editor is not stored: a loaded column has none.
    auto loaded = MakeKernel();
    ASSERT_TRUE(Load(*loaded, Store(*kernel)));
    CZRGridControlColumnHeader* twin = loaded->GetGridControl()->GetColumnHeader(0);
    ASSERT_NE(twin, nullptr);
    EXPECT_FALSE(twin->HasEditData());
    // The check box setting is lost along with the editor, while the resizable setting and the
    // caption survive storing and loading.
    EXPECT_FALSE(twin->IsCheckBoxColumn());
    EXPECT_TRUE(twin->IsResizable());
    EXPECT_EQ(twin->GetCaption(), u"Name");
}

}  // namespace
