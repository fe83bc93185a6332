// The grid's mouse-state machine driven through the grid's mouse delegate behind a fake host:
// clicks, header sorting, right clicks, check boxes, tree buttons, divider hover and sizing,
// column and row moves, drags handed to listeners, and the feedback painted while dragging.
//
// The sheet (view units, no scrolling):
//
//        x: 0    40          140     200     260
//   y  0    +----+-----------+-------+-------+
//           | #  | Name      | B     | C     |   header row (fixed), 20 high
//     20    +----+-----------+-------+-------+
//           |    | Delta     |       |       |   row 1   a      (level 1)
//     40    |    |  Alpha    |       |       |   row 2    a1    (level 2)
//     60    |    |   Echo    |       |       |   row 3     a1a  (level 3)
//     80    |    | Bravo     |       |       |   row 4   b      (level 1)
//    100    |    | Charlie   |       |       |   row 5   c      (level 1)
//    120    +----+-----------+-------+-------+
//
// Column 0 is fixed; the tree is drawn in column 1 (Name), 15 units a level.

#include <gtest/gtest.h>

#include <map>

#include "grid_test_support.h"
#include "tests/support/fake_view_window.h"
#include "tests/support/recording_graphics.h"

using namespace grid_test;
using States = CZRGridControlStateManager;

namespace {

constexpr uint32_t kShift = 1;
constexpr uint32_t kCtrl = 2;

using Cell = std::pair<int32_t, int32_t>;
using Names = std::vector<std::u16string>;
const Names kTreeOrder{u"Delta", u"Alpha", u"Echo", u"Bravo", u"Charlie"};

// Records every grid notification and answers some of them as told.
class Listener : public CZRListener {
public:
    bool OnNotify(CZRBroadcaster*, CZRNotification* message) override {
        auto* grid = dynamic_cast<CZRGridNotificationMessage*>(message);
        if (!grid) {
            return false;
        }
        const int32_t code = grid->GetCode();
        order.push_back(code);
        if (code == hmp::grid::kNotifyDropTarget || code == hmp::grid::kNotifyRowsDropped) {
            const auto* drop = static_cast<CZRGridRowDropInfo*>(grid->GetRecord());
            drops.push_back({code, drop->index, drop->target_id, drop->rows.size()});
        }
        if (code == hmp::grid::kNotifyRightClick || code == hmp::grid::kNotifyTreeButton ||
            code == hmp::grid::kNotifyDoubleClick) {
            hits.push_back(*static_cast<CZRGridCellHitInfo*>(grid->GetRecord()));
        }
        if (code == hmp::grid::kNotifyUserDrag) {
            const auto* drag = static_cast<CZRGridUserDragInfo*>(grid->GetRecord());
            user_drag_paints += drag->graphics != nullptr ? 1 : 0;
        }
        if (code == hmp::grid::kNotifyRowResized || code == hmp::grid::kNotifyColumnWidthFitted ||
            code == hmp::grid::kNotifyRowHover) {
            params[code].push_back(grid->GetParam1());
        }
        auto answer = answers.find(code);
        if (answer != answers.end()) {
            grid->SetParam2(answer->second);
        }
        return false;
    }
    int Count(int32_t code) const {
        return static_cast<int>(std::count(order.begin(), order.end(), code));
    }
    void Clear() {
        order.clear();
        drops.clear();
        hits.clear();
        params.clear();
    }

    struct Drop {
        int32_t code;
        int32_t index;
        int32_t target_id;
        size_t rows;
    };
    std::vector<int32_t> order;
    std::vector<Drop> drops;
    std::vector<CZRGridCellHitInfo> hits;
    std::map<int32_t, std::vector<int32_t>> params;
    std::map<int32_t, int32_t> answers;
    int user_drag_paints = 0;
};

class NoSortComparator : public CZRRowsComparator {
public:
    int32_t Compare(CZRGridControlRow*, CZRGridControlRow*, int32_t) override { return 0; }
    bool CanSortBy(int32_t column) override { return column != 2; }
    bool IsFilterActive() override { return false; }
    bool PassesFilter(CZRGridControlRow*, int32_t) override { return true; }
};

struct Sheet {
    Sheet() : kernel(MakeKernel()) {
        grid = kernel->GetGridControl();
        window.AddListener(grid);
        CZRGridControlContext* context = kernel->GetContext();
        context->BeginUpdate();
        grid->AddColumn(40, u"#");
        grid->AddColumn(100, u"Name");
        grid->AddColumn(60, u"B");
        grid->AddColumn(60, u"C");
        grid->ShowHeaderRow(true);
        grid->SetFixedColumnCount(1);
        grid->SetTreeColumn(1);
        CZRGridControlNode* root = grid->GetRoot();
        a = root->InsertChild(-1);
        a1 = a->InsertChild(-1);
        a1a = a1->InsertChild(-1);
        b = root->InsertChild(-1);
        c = root->InsertChild(-1);
        const std::u16string names[] = {u"Delta", u"Alpha", u"Echo", u"Bravo", u"Charlie"};
        CZRGridControlNode* nodes[] = {a, a1, a1a, b, c};
        for (int i = 0; i < 5; ++i) {
            nodes[i]->GetHeldRow()->GetCell(1)->SetText(names[i]);
        }
        context->EndUpdate();
        grid->AddListener(&heard);
    }
    ~Sheet() {
        grid->SetRowsComparator(nullptr);
        grid->RemoveListener(&heard);
        window.RemoveListener(grid);
    }

    void SetOption(uint8_t CZRGridControlCustomProp::*option, uint8_t value) {
        kernel->GetContext()->BeginUpdate();
        if (auto* prop = grid->GetCurrentStateAs<CZRGridControlCustomProp>()) {
            prop->*option = value;
        }
        kernel->GetContext()->EndUpdate();
    }
    void Click(double x, double y, uint32_t flags = 0) {
        grid->OnMouseMove(x, y, flags);
        grid->OnLButtonDown(x, y, flags);
        grid->OnLButtonUp(x, y, flags);
    }
    void Drag(double x0, double y0, double x1, double y1, uint32_t flags = 0) {
        grid->OnMouseMove(x0, y0, flags);
        grid->OnLButtonDown(x0, y0, flags);
        grid->OnMouseMove((x0 + x1) / 2, (y0 + y1) / 2, flags);
        grid->OnMouseMove(x1, y1, flags);
        grid->OnLButtonUp(x1, y1, flags);
    }
    int32_t State() const { return grid->GetMouseStates().GetCurrentStateId(); }
    Names RowNames() const {
        std::vector<std::u16string> names;
        for (int32_t r = 1; r < grid->GetRowCount(); ++r) {
            names.push_back(grid->GetShownRow(r)->GetCell(1)->GetText());
        }
        return names;
    }

    hmp::test::FakeViewHost host;
    CZRView window{&host};
    std::unique_ptr<CZRGridKernel> kernel;
    CZRGridControl* grid = nullptr;
    CZRGridControlNode* a = nullptr;
    CZRGridControlNode* a1 = nullptr;
    CZRGridControlNode* a1a = nullptr;
    CZRGridControlNode* b = nullptr;
    CZRGridControlNode* c = nullptr;
    Listener heard;
};

TEST(GridMouseTest, TheSheetHasTheLayoutTheTestsAssume) {
    Sheet t;
    ASSERT_EQ(t.grid->GetRowCount(), 6);
    EXPECT_DOUBLE_EQ(t.grid->GetShownRows()[1].top, 20.0);
    EXPECT_DOUBLE_EQ(t.grid->GetShownRows()[5].top, 100.0);
    EXPECT_DOUBLE_EQ(t.grid->GetTotalHeight(), 120.0);
    EXPECT_DOUBLE_EQ(t.grid->GetTotalWidth(), 260.0);
    EXPECT_EQ(t.RowNames(), kTreeOrder);
}

TEST(GridMouseTest, AClickSelectsTheCellAloneFocusesItAndAnnouncesOnce) {
    struct Case {
        const char* before;
        std::vector<Cell> selected;  // selected first, the last one focused
        int announcements;
    };
    // A press inside a selection keeps it (it may start a row move) and the release narrows
    // it: two changes, two announcements.
    const Case cases[] = {
        {"nothing selected", {}, 1},
        {"another cell selected", {{4, 3}}, 1},
        {"several rows including the clicked one", {{2, 2}, {3, 2}, {4, 2}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        Sheet t;
        for (const Cell& cell : c.selected) {
            t.grid->SetFocusCell(cell.first, cell.second, false, true);
        }
        t.heard.Clear();
        t.host.log.clear();
        t.Click(170, 50);  // row 2, column 2
        EXPECT_EQ(t.grid->GetFocusCell(), Cell(2, 2));
        ASSERT_EQ(t.grid->GetRanges().size(), 1u);
        EXPECT_TRUE(t.grid->IsCellSelected(2, 2));
        EXPECT_FALSE(t.grid->IsCellSelected(2, 3));
        EXPECT_GE(t.heard.Count(hmp::grid::kNotifyFocusSet), 1);
        EXPECT_EQ(t.heard.Count(hmp::grid::kNotifySelectionChanged), c.announcements);
        ASSERT_FALSE(t.heard.order.empty());
        EXPECT_EQ(t.heard.order.back(), hmp::grid::kNotifyMouseReleased);
        EXPECT_EQ(t.heard.Count(hmp::grid::kNotifyMouseReleased), 1);
        EXPECT_EQ(t.State(), States::kNothing);
        EXPECT_FALSE(t.grid->IsLocked());
        EXPECT_NE(std::find(t.host.log.begin(), t.host.log.end(), "SetFocus"), t.host.log.end());
    }
}

TEST(GridMouseTest, ModifierClicksExtendOrTrimTheSelection) {
    Sheet t;
    t.Click(170, 30);          // row 1
    t.Click(170, 70, kShift);  // row 3: range from the focus
    EXPECT_TRUE(t.grid->IsCellSelected(1, 2));
    EXPECT_TRUE(t.grid->IsCellSelected(2, 2));
    EXPECT_TRUE(t.grid->IsCellSelected(3, 2));
    EXPECT_EQ(t.grid->GetFocusCell(), Cell(3, 2));

    t.Click(170, 90, kCtrl);  // row 4 joins
    EXPECT_TRUE(t.grid->IsRowSelected(4));
    EXPECT_TRUE(t.grid->IsRowSelected(1));

    t.grid->OnLButtonDown(170, 50, kCtrl);  // row 2 leaves, the others stay
    t.grid->OnLButtonUp(170, 50, kCtrl);
    EXPECT_FALSE(t.grid->IsRowSelected(2));
    EXPECT_TRUE(t.grid->IsRowSelected(1));
    EXPECT_TRUE(t.grid->IsRowSelected(3));
}

TEST(GridMouseTest, APressOutsideEveryCellClearsTheSelection) {
    Sheet t;
    t.Click(170, 50);
    ASSERT_EQ(t.grid->GetRanges().size(), 1u);
    t.Click(200, 250);  // below the last row, far from its divider
    EXPECT_TRUE(t.grid->GetRanges().empty());
    EXPECT_EQ(t.grid->GetFocusCell(), Cell(-1, -1));
    EXPECT_EQ(t.State(), States::kNothing);
}

TEST(GridMouseTest, HeaderClicksSortAscendingDescendingThenTreeOrder) {
    Sheet t;
    NoSortComparator comparator;  // the cell texts decide
    t.grid->SetRowsComparator(&comparator);
    t.Click(90, 10);  // the Name header
    EXPECT_EQ(t.grid->GetSortColumn(), 1);
    EXPECT_EQ(t.RowNames(), (Names{u"Alpha", u"Bravo", u"Charlie", u"Delta", u"Echo"}));
    t.Click(90, 10);
    EXPECT_EQ(t.grid->GetSortColumn(), 1);
    EXPECT_EQ(t.RowNames(), (Names{u"Echo", u"Delta", u"Charlie", u"Bravo", u"Alpha"}));
    t.Click(90, 10);
    EXPECT_EQ(t.grid->GetSortColumn(), -1);
    EXPECT_EQ(t.RowNames(), kTreeOrder);
    EXPECT_EQ(t.State(), States::kNothing);
}

TEST(GridMouseTest, AHeaderClickOnAColumnTheComparatorCannotSortByClearsTheSort) {
    Sheet t;
    NoSortComparator comparator;
    t.grid->SetRowsComparator(&comparator);
    t.Click(90, 10);  // Name: sortable
    ASSERT_EQ(t.grid->GetSortColumn(), 1);
    t.Click(170, 10);  // B: the comparator refuses
    EXPECT_EQ(t.grid->GetSortColumn(), -1);
}

}  // namespace
