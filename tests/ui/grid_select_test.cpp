// The grid's selection and keyboard behind a fake host: ranges, focus, row mode, select all,
// the fixed focus column, announcements under the lock, Enter and the arrow keys, and the
// selection carried across a rebuild.

#include <gtest/gtest.h>

#include <map>

#include "grid_test_support.h"
#include "tests/support/fake_view_window.h"

using namespace grid_test;

namespace {

// Builds a small grid in a real kernel, shows it in a view window over a fake host, and checks
// selection ranges, the focus cell, notifications and repaint rectangles. Each test makes its own
// Sheet, calls the key handlers or selection methods directly, and reads the outcome back from the
// grid, from Heard, from Hub or from the host's list of invalidated rectangles. Cells are written
// as row, column. The header is row 0 and the fixed column is column 0, so data starts at cell (1,
// 1).
constexpr uint32_t kShift = 1;

// Keeps both a count per code and the order of arrival, because a count alone cannot show that the
// navigation came after the focus announcement.
class Heard : public CZRListener {
public:
    bool OnNotify(CZRBroadcaster*, CZRNotification* message) override {
        // Messages of another type are ignored, so the counts cover grid notifications only.
        if (auto* grid = dynamic_cast<CZRGridNotificationMessage*>(message)) {
            ++codes[grid->GetCode()];
            order.push_back(grid->GetCode());
        }
        return false;
    }
    void Clear() {
        codes.clear();
        order.clear();
    }
    // Reading a missing code with operator[] inserts a zero, so a test can expect 0 for a
    // notification that never came.
    std::map<int32_t, int> codes;
    std::vector<int32_t> order;
};

class Hub : public CZRGridExtendedDataHub {
public:
    // Records the status of each request and hands it back unchanged without adding a row, so the
    // grid stays as it was.
    int32_t OnAppendRequest(int32_t status) override {
        statuses.push_back(status);
        return status;
    }
    std::vector<int32_t> statuses;
};

// A header row, a fixed column and four more; `rows` rows under the root, with a child under
// row 2 when asked.
struct Sheet {
    explicit Sheet(int rows = 10) : kernel(MakeKernel()) {
        grid = kernel->GetGridControl();
        window.AddListener(grid);
        CZRGridControlContext* context = kernel->GetContext();
        context->BeginUpdate();
        for (int c = 0; c < 5; ++c) {
            // The widths add up to 40 + 4 * 60 = 280, the right edge that the rectangle test
            // expects.
            grid->AddColumn(c == 0 ? 40 : 60, u"C");
        }
        grid->ShowHeaderRow(true);
        grid->SetFixedColumnCount(1);
        for (int r = 0; r < rows; ++r) {
            // Each node goes in after the ones before it, so nodes[r] is first shown at row r + 1,
            // below the header.
            nodes.push_back(grid->GetRoot()->InsertChild(-1));
        }
        context->EndUpdate();
        // Attached after the layout update, so notifications sent while the sheet is built are not
        // counted.
        grid->AddListener(&heard);
    }
    // The body runs before the members are destroyed, so grid and listener both still exist when
    // they are parted. As the last member, heard is destroyed first and must not stay registered
    // with the grid.
    ~Sheet() {
        grid->SetExtendedDataHub(nullptr);
        grid->RemoveListener(&heard);
        window.RemoveListener(grid);
    }
    std::vector<int32_t> SelectedRows() const {
        std::vector<int32_t> rows;
        grid->GetSelectedRows(rows);
        return rows;
    }

    // Declaration order matters here: window takes the address of host, and since destruction runs
    // backwards the kernel with its grid goes before the window and the host.
    hmp::test::FakeViewHost host;
    CZRView window{&host};
    std::unique_ptr<CZRGridKernel> kernel;
    CZRGridControl* grid = nullptr;
    std::vector<CZRGridControlNode*> nodes;
    Heard heard;
};

using Cell = std::pair<int32_t, int32_t>;
using Rows = std::vector<int32_t>;

TEST(GridSelectTest, ShiftDownExtendsFromTheAnchorAndAPlainMoveStartsAgain) {
    Sheet t;
    ASSERT_TRUE(t.grid->SetFocusCell(3, 2, true, true));
    t.grid->OnMoveDown(kShift);
    t.grid->OnMoveDown(kShift);
    EXPECT_EQ(t.grid->GetFocusCell(), Cell(5, 2));
    // The anchor stays at row 3 while the focus goes from 3 to 4 to 5. A row is listed as soon as
    // a cell range touches it, even though column 3 stays unselected.
    EXPECT_EQ(t.SelectedRows(), (Rows{3, 4, 5}));
    for (int32_t row = 3; row <= 5; ++row) {
        EXPECT_TRUE(t.grid->IsCellSelected(row, 2)) << row;
        EXPECT_FALSE(t.grid->IsCellSelected(row, 3)) << row;
    }
    // Without Shift the move still starts at the focus, row 5, but the new cell replaces the whole
    // range.
    t.grid->OnMoveDown(0);
    EXPECT_EQ(t.grid->GetFocusCell(), Cell(6, 2));
    EXPECT_EQ(t.SelectedRows(), (Rows{6}));
    EXPECT_FALSE(t.grid->IsCellSelected(5, 2));
}

TEST(GridSelectTest, ArrowKeysStopAtTheEdgesAndStartWithoutAFocus) {
    Sheet t(3);
    struct Step {
        const char* key;
        Cell expected;
        int navigations;
    };
    // Without a focus: Right starts in the first data row at the first scrollable column.
    t.grid->OnMoveRight(0);
    EXPECT_EQ(t.grid->GetFocusCell(), Cell(1, 1));
    t.grid->OnMoveLeft(0);  // the fixed column is not entered
    EXPECT_EQ(t.grid->GetFocusCell(), Cell(1, 1));
    t.grid->OnMoveUp(0);  // the first data row moves onto itself
    EXPECT_EQ(t.grid->GetFocusCell(), Cell(1, 1));
    t.heard.Clear();
    t.grid->OnMoveDown(0);
    t.grid->OnMoveDown(0);
    EXPECT_EQ(t.grid->GetFocusCell(), Cell(3, 1));
    t.grid->OnMoveDown(0);  // the last row: no target, nothing sent
    EXPECT_EQ(t.grid->GetFocusCell(), Cell(3, 1));
    // The moves from 1 to 2 and from 2 to 3 each count once; the third press has no target and
    // adds nothing.
    EXPECT_EQ(t.heard.codes[hmp::grid::kNotifyKeyNavigation], 2);
    // Only three steps are possible from column 1 to column 4, so the last two presses run into
    // the right edge.
    for (int i = 0; i < 5; ++i) {
        t.grid->OnMoveRight(0);
    }
    EXPECT_EQ(t.grid->GetFocusCell(), Cell(3, 4));
    // This drops the focus as well as the ranges, which is why the next Left starts afresh.
    t.grid->ClearSelection();
    t.grid->OnMoveLeft(0);  // without a focus: the last column of the first data row
    EXPECT_EQ(t.grid->GetFocusCell(), Cell(1, 4));
}

TEST(GridSelectTest, RowModeTurnsRangesIntoRowRangesAndBack) {
    Sheet t;
    t.grid->SelectCell(2, 3);
    t.grid->SetRowMode(true);
    ASSERT_EQ(t.grid->GetRanges().size(), 1u);
    EXPECT_FALSE(t.grid->GetRanges()[0].cell_range);
    // Column 1 was never picked, but a row range covers every column.
    EXPECT_TRUE(t.grid->IsCellSelected(2, 1));
    t.grid->SelectCell(4, 2);  // added as a row range
    EXPECT_FALSE(t.grid->GetRanges()[1].cell_range);
    t.grid->SetRowMode(false);
    EXPECT_TRUE(t.grid->GetRanges()[0].cell_range);
    EXPECT_TRUE(t.grid->GetRanges()[1].cell_range);
    // Column 3 survives the switch to row mode and back, so the conversion must keep the columns
    // of a range.
    EXPECT_TRUE(t.grid->IsCellSelected(2, 3));
    EXPECT_FALSE(t.grid->IsCellSelected(2, 1));
}

TEST(GridSelectTest, SelectAllAnswersEveryDataRowAndNoColumnList) {
    Sheet t(4);
    t.grid->SelectAll();
    EXPECT_EQ(t.SelectedRows(), (Rows{1, 2, 3, 4}));
    // Filled in advance so that an empty result proves the call cleared the list.
    std::vector<int32_t> columns{7};
    EXPECT_TRUE(t.grid->GetSelectedColumns(columns));
    EXPECT_TRUE(columns.empty());
    EXPECT_EQ(t.grid->GetFocusCell(), Cell(1, 1));
    EXPECT_EQ(t.heard.codes[hmp::grid::kNotifyKeyNavigation], 1);
}

TEST(GridSelectTest, AFixedFocusColumnTakesEveryFocusMove) {
    Sheet t;
    t.kernel->GetContext()->BeginUpdate();
    t.grid->SetFixedFocusColumn(1);
    t.kernel->GetContext()->EndUpdate();
    ASSERT_TRUE(t.grid->SetFocusCell(2, 4, true, true));
    // Column 4 was asked for; the request succeeds but the focus lands in the fixed focus column.
    EXPECT_EQ(t.grid->GetFocusCell(), Cell(2, 1));
    t.grid->OnMoveDown(0);
    EXPECT_EQ(t.grid->GetFocusCell(), Cell(3, 1));
}

TEST(GridSelectTest, ALockedManagerAnnouncesOnceAtTheFlush) {
    Sheet t;
    t.heard.Clear();
    t.grid->Lock();
    t.grid->ClearSelection();
    t.grid->SetFocusCell(2, 2, true, true);
    t.grid->SelectCell(4, 4);
    // Selection changes are held back under the lock, while the focus announcement goes out at
    // once.
    EXPECT_EQ(t.heard.codes[hmp::grid::kNotifySelectionChanged], 0);
    EXPECT_EQ(t.heard.codes[hmp::grid::kNotifyFocusSet], 1);
    t.grid->Unlock();
    t.grid->FlushNotification();
    // The clearing, the focus move and the extra cell are merged into one announcement; a second
    // flush then has nothing left to send.
    EXPECT_EQ(t.heard.codes[hmp::grid::kNotifySelectionChanged], 1);
    t.grid->FlushNotification();
    EXPECT_EQ(t.heard.codes[hmp::grid::kNotifySelectionChanged], 1);
    // Unlocked, each change is announced at once.
    t.grid->SelectCell(5, 2);
    EXPECT_EQ(t.heard.codes[hmp::grid::kNotifySelectionChanged], 2);
}

TEST(GridSelectTest, RefusedFocusRequestsLeaveTheSelection) {
    Sheet t(3);
    ASSERT_TRUE(t.grid->SetFocusCell(2, 2, true, true));
    t.heard.Clear();
    struct Case {
        int32_t row;
        int32_t column;
    };
    // With three data rows these are the header row, the row just past the last, the column just
    // past the last, and a negative column beside a valid row.
    const Case refused[] = {{0, 2}, {4, 2}, {2, 5}, {2, -1}};
    for (const Case& c : refused) {
        EXPECT_FALSE(t.grid->SetFocusCell(c.row, c.column, true, true)) << c.row << "," << c.column;
        EXPECT_EQ(t.grid->GetFocusCell(), Cell(2, 2));
    }
    EXPECT_EQ(t.heard.codes[hmp::grid::kNotifyFocusSet], 0);
    // (-1, -1) clears.
    EXPECT_FALSE(t.grid->SetFocusCell(-1, -1, true, true));
    // The false returned above is no refusal: the request took effect, and both focus and ranges
    // are gone.
    EXPECT_EQ(t.grid->GetFocusCell(), Cell(-1, -1));
    EXPECT_TRUE(t.grid->GetRanges().empty());
}

TEST(GridSelectTest, EnterMovesDownOrAsksTheHubForARow) {
    Sheet t(3);
    Hub hub;
    t.grid->SetExtendedDataHub(&hub);
    ASSERT_TRUE(t.grid->SetFocusCell(2, 3, true, true));
    t.heard.Clear();
    t.grid->OnKeyDown(13, 0);
    EXPECT_EQ(t.grid->GetFocusCell(), Cell(3, 3));
    EXPECT_EQ(t.SelectedRows(), (Rows{3}));
    // The focus announcement, then the navigation, last.
    ASSERT_GE(t.heard.order.size(), 2u);
    // Other notifications may come earlier, so only the last two places are compared.
    EXPECT_EQ(t.heard.order[t.heard.order.size() - 2], hmp::grid::kNotifyFocusSet);
    EXPECT_EQ(t.heard.order.back(), hmp::grid::kNotifyKeyNavigation);
    EXPECT_EQ(t.heard.codes[hmp::grid::kNotifyFocusSet], 1);
    EXPECT_TRUE(hub.statuses.empty());
    t.grid->OnKeyDown(13, 0);  // the last shown row
    EXPECT_EQ(hub.statuses, (std::vector<int32_t>{0}));
    EXPECT_EQ(t.grid->GetFocusCell(), Cell(3, 3));
    // Without a focus cell Enter asks too.
    t.grid->ClearSelection();
    t.grid->OnKeyDown(13, 0);
    EXPECT_EQ(hub.statuses, (std::vector<int32_t>{0, 0}));
    // With Ctrl nothing happens.
    t.grid->OnKeyDown(13, 2);
    EXPECT_EQ(hub.statuses.size(), 2u);
}

TEST(GridSelectTest, HidingTheFocusRowLeavesNoFocus) {
    Sheet t(3);
    CZRGridControlNode* child = t.nodes[2]->InsertChild(-1);
    const int32_t shown = child->GetHeldRow()->GetShownPosition();
    // The header is row 0 and the three top rows are 1 to 3, so the child of the last one is shown
    // at 4.
    ASSERT_EQ(shown, 4);
    ASSERT_TRUE(t.grid->SetFocusCell(shown, 2, true, true));
    t.nodes[2]->SetExpanded(false);
    EXPECT_EQ(t.grid->GetFocusCell(), Cell(-1, -1));
}

TEST(GridSelectTest, UndoOfARowInsertionKeepsTheOtherSelectedRowsSelected) {
    Sheet t(5);
    CZRGridControlContext* context = t.kernel->GetContext();
    context->BeginUpdate();
    t.grid->GetRoot()->InsertChild(1);  // a new row at shown position 2
    context->EndUpdate();
    ASSERT_TRUE(t.grid->SetFocusCell(1, 2, true, true));
    // The insertion moved nodes[1] to row 3 and nodes[3] to row 5. Together with row 1 and the new
    // row 2, four rows are now selected.
    t.grid->SelectRow(3);
    t.grid->SelectRow(5);
    t.grid->SelectRow(2);
    // The row objects are fetched before the undo, so the test can follow them to their new
    // positions.
    CZRGridControlRow* first = t.nodes[0]->GetHeldRow();
    CZRGridControlRow* second = t.nodes[1]->GetHeldRow();
    CZRGridControlRow* fourth = t.nodes[3]->GetHeldRow();
    ASSERT_TRUE(t.kernel->GetUndoManager()->Undo());
    // The rows keep their selection where they now are; the removed one is gone.
    EXPECT_EQ(t.SelectedRows(), (Rows{first->GetShownPosition(), second->GetShownPosition(),
                                      fourth->GetShownPosition()}));
    // Removing row 2 moves 3 to 2 and 5 to 4; keeping the old numbers would select other rows.
    EXPECT_EQ(t.SelectedRows(), (Rows{1, 2, 4}));
    EXPECT_EQ(t.grid->GetFocusCell(), Cell(1, 2));
}

// Columns 40 | 60 | 60 | 60 | 60 from x 0, rows of 20 from y 0 (the header row first).
TEST(GridSelectTest, RangeRectanglesAndTheirRepaints) {
    Sheet t;
    struct Case {
        CZRGridSelectionRange range;
        CZRRect expected;
    };
    // A range is given as row, column, row, column and whether it is a cell range. In the first
    // case columns 1 to 2 span x 40 to 40 + 60 + 60 = 160, and rows 2 to 4 span y 2 * 20 = 40 to 5
    // * 20 = 100.
    const Case cases[] = {
        {{2, 1, 4, 2, true}, CZRRect(40, 40, 160, 100)},
        {{4, 2, 2, 1, true}, CZRRect(40, 40, 160, 100)},  // given backwards
        {{3, 0, 3, 0, false}, CZRRect(0, 60, 280, 80)},   // a row range: every column
        {{1, 4, 1, 4, true}, CZRRect(220, 20, 280, 40)},
    };
    for (const Case& c : cases) {
        CZRRect rect;
        ASSERT_TRUE(t.grid->GetRangeRect(c.range, rect, true));
        EXPECT_EQ(rect.left, c.expected.left);
        EXPECT_EQ(rect.top, c.expected.top);
        EXPECT_EQ(rect.right, c.expected.right);
        EXPECT_EQ(rect.bottom, c.expected.bottom);
    }
    CZRRect rect;
    // Row 40 does not exist in a sheet of ten rows, and the range is refused rather than cut to
    // fit.
    EXPECT_FALSE(t.grid->GetRangeRect(CZRGridSelectionRange{2, 1, 40, 1, true}, rect, true));

    // The repaint is the rectangle grown by 1, followed by notification 6.
    t.host.invalidated.clear();
    t.heard.Clear();
    t.grid->InvalidateRange(CZRGridSelectionRange{2, 1, 2, 1, true}, nullptr);
    ASSERT_EQ(t.host.invalidated.size(), 1u);
    // Cell (2, 1) covers 40, 40 to 100, 60, and one unit more on each side gives 39, 39 to 101,
    // 61.
    EXPECT_EQ(t.host.invalidated[0].left, 39);
    EXPECT_EQ(t.host.invalidated[0].top, 39);
    EXPECT_EQ(t.host.invalidated[0].right, 101);
    EXPECT_EQ(t.host.invalidated[0].bottom, 61);
    EXPECT_EQ(t.heard.codes[hmp::grid::kNotifyRangeRedrawn], 1);
}

}  // namespace
