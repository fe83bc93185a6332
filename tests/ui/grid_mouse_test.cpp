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

#include <algorithm>
#include <cmath>
#include <map>

#include "grid_test_support.h"
#include "tests/support/fake_view_window.h"
#include "tests/support/recording_graphics.h"

using namespace grid_test;
using States = CZRGridControlStateManager;

namespace {

// Bits of the flags argument in mouse events. The tests use the first to extend the selection from
// the focus and the second to add or remove a row. The right-click test expects the second to come
// back unchanged in the announced hit.
constexpr uint32_t kShift = 1;
constexpr uint32_t kCtrl = 2;

using Cell = std::pair<int32_t, int32_t>;
using Names = std::vector<std::u16string>;
// The texts of column 1 in rows 1 to 5 while no sort is on. They are not alphabetical, so the
// ascending, descending and tree orders all differ, and comparing with this list shows that no row
// has moved.
const Names kTreeOrder{u"Delta", u"Alpha", u"Echo", u"Bravo", u"Charlie"};

// Records every grid notification and answers some of them as told.
class Listener : public CZRListener {
public:
    // Copies what the tests need out of the record while the notification is being sent, so the
    // lists can be read afterwards. Messages of other types are ignored. The answer travels back
    // in the message's second parameter, while the return value is false on both paths.
    bool OnNotify(CZRBroadcaster*, CZRNotification* message) override {
        auto* grid = dynamic_cast<CZRGridNotificationMessage*>(message);
        if (!grid) {
            return false;
        }
        const int32_t code = grid->GetCode();
        order.push_back(code);
        // The code alone decides which type the record is cast to, without a runtime check. A code
        // added to one of these branches must carry the same record type.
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
            // A drag notification sent while painting carries a graphics object and one sent for a
            // mouse move carries none, so this counts the paints apart from the moves.
            user_drag_paints += drag->graphics != nullptr ? 1 : 0;
        }
        if (code == hmp::grid::kNotifyRowResized || code == hmp::grid::kNotifyColumnWidthFitted ||
            code == hmp::grid::kNotifyRowHover) {
            params[code].push_back(grid->GetParam1());
        }
        // A code without an entry keeps the second parameter the grid sent, which stands for its
        // default behaviour. Looking it up with find matters because 0 is a real answer: it
        // refuses a drag or a drop target.
        auto answer = answers.find(code);
        if (answer != answers.end()) {
            grid->SetParam2(answer->second);
        }
        return false;
    }
    int Count(int32_t code) const {
        return static_cast<int>(std::count(order.begin(), order.end(), code));
    }
    // Forgets what was heard but keeps the answers, so a test may set its answers before clearing.
    // The count of drag paints is kept too.
    void Clear() {
        order.clear();
        drops.clear();
        hits.clear();
        params.clear();
    }

    // A copy of the drop record's plain values; of the dragged rows just their number is kept.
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

// Calls every pair of rows equal and refuses column 2. The sorting test expects text order with
// it, so a result of 0 has to leave the decision to the cell texts. Its filter is off, so no row
// is hidden.
class NoSortComparator : public CZRRowsComparator {
public:
    int32_t Compare(CZRGridControlRow*, CZRGridControlRow*, int32_t) override { return 0; }
    bool CanSortBy(int32_t column) override { return column != 2; }
    bool IsFilterActive() override { return false; }
    bool PassesFilter(CZRGridControlRow*, int32_t) override { return true; }
};

// Builds the sheet drawn at the top of the file, with a listener on the grid and a fake host
// behind the view. The tests call the grid's mouse handlers directly and then read the grid, the
// mouse state, the host and the heard notifications.
struct Sheet {
    Sheet() : kernel(MakeKernel()) {
        grid = kernel->GetGridControl();
        // The sheet's one link between the grid and the fake host, whose cursor kind and log the
        // tests read.
        window.AddListener(grid);
        CZRGridControlContext* context = kernel->GetContext();
        // The whole build sits in one bracket, so the rows are laid out once, when it ends, with
        // columns, header and texts all in place.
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
        // The nodes stand in the order the tree shows them, top to bottom, so the texts match
        // kTreeOrder and node i is shown as row i + 1 below the header. The loop's bound of 5 must
        // match both arrays.
        CZRGridControlNode* nodes[] = {a, a1, a1a, b, c};
        for (int i = 0; i < 5; ++i) {
            nodes[i]->GetHeldRow()->GetCell(1)->SetText(names[i]);
        }
        context->EndUpdate();
        // Registered after the build has ended, so the notifications of the setup are not
        // recorded.
        grid->AddListener(&heard);
    }
    // Members are destroyed in reverse order: the listener goes before the kernel that owns the
    // grid, and the kernel before the window. Both registrations are therefore undone here, while
    // all of them still exist.
    ~Sheet() {
        grid->SetRowsComparator(nullptr);
        grid->RemoveListener(&heard);
        window.RemoveListener(grid);
    }

    // Sets one byte option, chosen by a member pointer, in a bracket of its own. The state is
    // fetched inside the bracket so that the change belongs to that update; without such a state
    // the option stays as it was.
    void SetOption(uint8_t CZRGridControlCustomProp::*option, uint8_t value) {
        kernel->GetContext()->BeginUpdate();
        if (auto* prop = grid->GetCurrentStateAs<CZRGridControlCustomProp>()) {
            prop->*option = value;
        }
        kernel->GetContext()->EndUpdate();
    }
    // Moves to the point before pressing, as a real pointer would, so the hover state is settled
    // for that place when the press arrives.
    void Click(double x, double y, uint32_t flags = 0) {
        grid->OnMouseMove(x, y, flags);
        grid->OnLButtonDown(x, y, flags);
        grid->OnLButtonUp(x, y, flags);
    }
    // Two moves are needed after the press: the one to the halfway point starts the drag and the
    // one to the end finds the target. The halfway point must therefore lie at least 5 units from
    // the press, or the drag starts with the last move and has no target yet.
    void Drag(double x0, double y0, double x1, double y1, uint32_t flags = 0) {
        grid->OnMouseMove(x0, y0, flags);
        grid->OnLButtonDown(x0, y0, flags);
        grid->OnMouseMove((x0 + x1) / 2, (y0 + y1) / 2, flags);
        grid->OnMouseMove(x1, y1, flags);
        grid->OnLButtonUp(x1, y1, flags);
    }
    int32_t State() const { return grid->GetMouseStates().GetCurrentStateId(); }
    // The texts of column 1 from top to bottom as shown, which makes sorts and moves visible. It
    // starts at 1 because row 0 is the header.
    Names RowNames() const {
        std::vector<std::u16string> names;
        for (int32_t r = 1; r < grid->GetRowCount(); ++r) {
            names.push_back(grid->GetShownRow(r)->GetCell(1)->GetText());
        }
        return names;
    }

    hmp::test::FakeViewHost host;
    // Takes the host's address, so the host must be declared before it.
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

// Guards the coordinates the other tests have written into them: a header and five rows of 20 make
// 120, and the columns make 40 + 100 + 60 + 60 = 260. If this fails, look here before looking at
// any mouse test.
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
    // A fresh sheet for every case, so that the selection of one case cannot leak into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        Sheet t;
        for (const Cell& cell : c.selected) {
            t.grid->SetFocusCell(cell.first, cell.second, false, true);
        }
        // Drops what the preparation caused, so the counts below belong to the click alone.
        t.heard.Clear();
        t.host.log.clear();
        t.Click(170, 50);  // row 2, column 2
        EXPECT_EQ(t.grid->GetFocusCell(), Cell(2, 2));
        ASSERT_EQ(t.grid->GetRanges().size(), 1u);
        EXPECT_TRUE(t.grid->IsCellSelected(2, 2));
        EXPECT_FALSE(t.grid->IsCellSelected(2, 3));
        // At least one, as the focus may be set at the press and again at the release; the
        // selection is what must be announced an exact number of times.
        EXPECT_GE(t.heard.Count(hmp::grid::kNotifyFocusSet), 1);
        EXPECT_EQ(t.heard.Count(hmp::grid::kNotifySelectionChanged), c.announcements);
        ASSERT_FALSE(t.heard.order.empty());
        // The release is announced last, after the selection changes it causes, so a listener that
        // waits for it finds the final selection.
        EXPECT_EQ(t.heard.order.back(), hmp::grid::kNotifyMouseReleased);
        EXPECT_EQ(t.heard.Count(hmp::grid::kNotifyMouseReleased), 1);
        EXPECT_EQ(t.State(), States::kNothing);
        EXPECT_FALSE(t.grid->IsLocked());
        EXPECT_NE(std::find(t.host.log.begin(), t.host.log.end(), "SetFocus"), t.host.log.end());
    }
}

// All points have x 170, which lies in column 2 (140 to 200), and each row is 20 high from y 20,
// so y 30, 50, 70 and 90 are rows 1 to 4.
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

    // Row 2 is already selected, so the modifier that added row 4 now removes a row. The gap falls
    // inside the range made with the shift click, so that range has to be split for rows 1 and 3
    // to stay.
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
    // The x lies within the columns, so it is y 250, 130 below the last row, that makes the press
    // miss. The focus is then (-1, -1), which means no cell.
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
    // Sorting ignores the levels: Alpha and Echo, which lie under Delta in the tree, stand among
    // the root's children. The header stays in row 0, as the names are read from row 1 on.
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
    // Without a sort in force first, the -1 below would prove nothing: the refused click has to
    // remove the sort by Name and not just leave it alone.
    ASSERT_EQ(t.grid->GetSortColumn(), 1);
    t.Click(170, 10);  // B: the comparator refuses
    EXPECT_EQ(t.grid->GetSortColumn(), -1);
}

// --- sizing --------------------------------------------------------------------------------------

struct Band {
    double left, top, right, bottom;
};

// The rectangles filled since the painter was cleared.
std::vector<Band> FilledRects(const hmp::test::CKVRecordingGraphics& g) {
    std::vector<Band> bands;
    // The recorded arguments are left, top, width and height, and the bands hold edges: a call
    // with 70, 78, 330, 4 becomes the band 70, 78, 400, 82.
    for (const auto* call : g.Calls("AddRectangle")) {
        bands.push_back({call->args[0], call->args[1], call->args[0] + call->args[2],
                         call->args[1] + call->args[3]});
    }
    return bands;
}

// True if one band has all four edges within a millionth of the wanted ones, as the edges are
// computed in floating point. Other bands may be present, so it cannot show that nothing else was
// painted.
bool HasBand(const std::vector<Band>& bands, const Band& wanted) {
    return std::any_of(bands.begin(), bands.end(), [&wanted](const Band& b) {
        return std::abs(b.left - wanted.left) < 1e-6 && std::abs(b.top - wanted.top) < 1e-6 &&
               std::abs(b.right - wanted.right) < 1e-6 && std::abs(b.bottom - wanted.bottom) < 1e-6;
    });
}

// The new height is the drop point less the row's top. Row 5 starts at 100, so a drop at 150 gives
// 50. Row 4 starts at 80, so a drop at 90 would give 10; the default height of 20 wins and the
// line stops at 100. Row 3 dropped at its own divider keeps its 20 and announces nothing.
TEST(GridMouseTest, DraggingARowDividerSetsTheHeightNeverBelowTheDefaultRowHeight) {
    struct Case {
        const char* what;
        int32_t row;
        double row_height;  // set before the drag
        double divider_y;   // the row's bottom edge
        double drop_y;
        double line_y;  // where the feedback line stands before the release
        double expected;
        int notifications;
    };
    // Rows are 20 high from y 20; row 4 is made 40 high first where the case says so.
    const Case cases[] = {
        {"the last row, from below it, 30 down", 5, 20, 120, 150, 150, 50, 1},
        {"a row above another, dragged up past its minimum", 4, 40, 120, 90, 100, 20, 1},
        {"released where it started", 3, 20, 80, 80, 80, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sheet t;
        t.SetOption(&CZRGridControlCustomProp::rows_resizable, 1);
        t.grid->BeginUpdate();
        t.grid->GetShownRow(c.row)->SetHeight(c.row_height);
        t.grid->EndUpdate();
        t.heard.Clear();
        // Sizing takes two steps: hovering over the divider enters the divide state and changes
        // the cursor, and a press made in that state starts the sizing.
        t.grid->OnMouseMove(170, c.divider_y, 0);
        EXPECT_EQ(t.State(), States::kRowDivide);
        EXPECT_EQ(t.host.cursorKind, kZRCursorProgram2);
        t.grid->OnLButtonDown(170, c.divider_y, 0);
        EXPECT_EQ(t.State(), States::kRowSizing);
        t.grid->OnMouseMove(170, c.drop_y, 0);
        hmp::test::CKVRecordingGraphics g;
        t.grid->DrawFeedback(&g);
        // The line is 2 high and runs to x 400, past the last column's edge at 260. It stands at
        // the limited height and not at the pointer, so the user sees the height the release will
        // give.
        EXPECT_TRUE(HasBand(FilledRects(g), {0, c.line_y, 400, c.line_y + 2}));
        t.grid->OnLButtonUp(170, c.drop_y, 0);
        EXPECT_DOUBLE_EQ(t.grid->GetShownRow(c.row)->GetHeight(), c.expected);
        EXPECT_EQ(t.heard.params[hmp::grid::kNotifyRowResized].size(),
                  static_cast<size_t>(c.notifications));
        if (c.notifications) {
            EXPECT_EQ(t.heard.params[hmp::grid::kNotifyRowResized][0], c.row);
        }
        // The exact state is left open because the pointer may still be on a divider: in the first
        // case the row's new bottom edge is at 150, just where the button was released.
        EXPECT_NE(t.State(), States::kRowSizing);
        // A bracket left open by the drag would hold back every later layout.
        EXPECT_EQ(t.grid->GetUpdateNesting(), 0);
    }
}

// The width is the drop point less the column's left edge at 140: 230 gives 90. A drop at 120
// would give -20, which the drag raises to 10; with a minimum of 30 set on the column the result
// is 30.
TEST(GridMouseTest, DraggingAColumnDividerSetsTheWidthNeverBelowTen) {
    struct Case {
        const char* what;
        double min_width;  // the column's own limit, 0 for none
        double drop_x;
        double expected;
    };
    // Column 2 spans x 140..200; its divider is at 200.
    const Case cases[] = {
        {"wider", 0, 230, 90},
        {"left of its left + 10", 0, 120, 10},
        {"its own minimum applies after the drag's", 30, 120, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sheet t;
        t.grid->BeginUpdate();
        t.grid->GetColumnHeader(2)->SetResizable(true);
        if (c.min_width > 0) {
            t.grid->GetColumnHeader(2)->SetMinWidth(c.min_width);
        }
        t.grid->EndUpdate();
        t.heard.Clear();
        t.grid->OnMouseMove(200, 50, 0);
        ASSERT_EQ(t.State(), States::kColDivide);
        EXPECT_EQ(t.host.cursorKind, kZRCursorProgram1);
        t.Drag(200, 50, c.drop_x, 50);
        EXPECT_DOUBLE_EQ(t.grid->GetColumnHeader(2)->GetWidth(), c.expected);
        // One entry for the whole drag, although it has two moves: the width is announced once,
        // with the column's index.
        EXPECT_EQ(t.heard.params[hmp::grid::kNotifyColumnWidthFitted], (std::vector<int32_t>{2}));
        EXPECT_EQ(t.grid->GetRanges().size(), 0u);  // sizing selects nothing
    }
}

TEST(GridMouseTest, HoverShowsTheDividerCursorsWhereDividersMayBeDragged) {
    struct Case {
        const char* what;
        // The points (201, 50) and (170, 61) appear with both values, so the option alone explains
        // the different outcome. The header row still offers its column divider when the option is
        // on.
        bool headers_only;
        double x, y;
        int32_t cursor;
        int32_t state;
    };
    const Case cases[] = {
        {"3 below the last row", false, 170, 123, kZRCursorProgram2, States::kRowDivide},
        {"4 below the last row", false, 170, 124, kZRCursorArrow, States::kNothing},
        {"between two data rows", false, 170, 61, kZRCursorProgram2, States::kRowDivide},
        {"inside a cell", false, 170, 50, kZRCursorArrow, States::kNothing},
        {"between data cells, column", false, 201, 50, kZRCursorProgram1, States::kColDivide},
        {"between data cells, headers only", true, 201, 50, kZRCursorArrow, States::kNothing},
        {"between data rows, headers only", true, 170, 61, kZRCursorArrow, States::kNothing},
        {"in the header row, headers only", true, 201, 10, kZRCursorProgram1, States::kColDivide},
        {"a fixed column's right edge, not resizable", false, 40, 50, kZRCursorArrow,
         States::kNothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sheet t;
        t.SetOption(&CZRGridControlCustomProp::rows_resizable, 1);
        t.SetOption(&CZRGridControlCustomProp::dividers_in_headers_only, c.headers_only ? 1 : 0);
        t.grid->BeginUpdate();
        // Columns are not resizable unless told so. Just column 2 is made so here, which is why
        // its edge at 200 reacts and the edge of column 0 at 40 does not.
        t.grid->GetColumnHeader(2)->SetResizable(true);
        t.grid->EndUpdate();
        // Starting from the middle of row 2 gives each case the same state and cursor to leave.
        t.grid->OnMouseMove(170, 50, 0);  // from the middle of a cell
        t.grid->OnMouseMove(c.x, c.y, 0);
        EXPECT_EQ(t.host.cursorKind, c.cursor);
        EXPECT_EQ(t.State(), c.state);
    }
}

// The divider at y 60 belongs to row 2 (40 to 60), and 61 is near enough to it to size the row
// when the option is on. Dropping at 90 would then make the row about 50 high; with the option off
// it keeps 20.
TEST(GridMouseTest, RowsDoNotSizeWithoutTheGridOption) {
    Sheet t;
    t.grid->OnMouseMove(170, 61, 0);
    EXPECT_EQ(t.State(), States::kNothing);
    t.Drag(170, 61, 170, 90);
    EXPECT_DOUBLE_EQ(t.grid->GetShownRow(2)->GetHeight(), 20.0);
    EXPECT_TRUE(t.heard.params[hmp::grid::kNotifyRowResized].empty());
}

// Three moves give two notifications: y 25 and y 30 both lie in row 1, and y 50 is the first point
// in row 2. The parameter is the row's own index, so it is read from the row and not taken from
// the shown position.
TEST(GridMouseTest, HoverAnnouncesEachNewRowOnce) {
    Sheet t;
    t.grid->OnMouseMove(170, 25, 0);
    t.grid->OnMouseMove(180, 30, 0);
    t.grid->OnMouseMove(180, 50, 0);
    const int32_t first = t.grid->GetShownRow(1)->GetRowIndex();
    const int32_t second = t.grid->GetShownRow(2)->GetRowIndex();
    EXPECT_EQ(t.heard.params[hmp::grid::kNotifyRowHover], (std::vector<int32_t>{first, second}));
}

// --- right clicks
// ---------------------------------------------------------------------------------

TEST(GridMouseTest, RightClicksKeepOrReplaceTheSelectionAndAnnounceAtTheRelease) {
    Sheet t;
    t.Click(170, 30);
    t.Click(170, 90, kShift);  // rows 1..4 in column 2, focus (4, 2)
    t.heard.Clear();
    // A press on a selected cell moves the focus there and keeps the selected rows, so a command
    // on the selection can still reach them all.
    t.grid->OnRButtonDown(170, 70, 0);  // row 3, selected
    EXPECT_EQ(t.grid->GetFocusCell(), Cell(3, 2));
    EXPECT_TRUE(t.grid->IsCellSelected(1, 2));
    EXPECT_TRUE(t.grid->IsCellSelected(4, 2));
    EXPECT_EQ(t.heard.Count(hmp::grid::kNotifyRightClick), 0);
    // The press had no modifier and the release has one, so the expected flags show that the hit
    // describes the release.
    t.grid->OnRButtonUp(170, 70, kCtrl);
    ASSERT_EQ(t.heard.hits.size(), 1u);
    EXPECT_EQ(t.heard.hits[0].row, 3);
    EXPECT_EQ(t.heard.hits[0].column, 2);
    EXPECT_EQ(t.heard.hits[0].flags, static_cast<int32_t>(kCtrl));
    EXPECT_DOUBLE_EQ(t.heard.hits[0].x, 170);

    // Cell (5, 3) lies outside the selection, so here the press replaces the selection with that
    // one cell.
    t.grid->OnRButtonDown(230, 110, 0);  // row 5, column 3: not selected
    t.grid->OnRButtonUp(230, 110, 0);
    EXPECT_EQ(t.grid->GetFocusCell(), Cell(5, 3));
    ASSERT_EQ(t.grid->GetRanges().size(), 1u);
    EXPECT_FALSE(t.grid->IsCellSelected(1, 2));

    // A miss clears the selection but is still announced, with -1 for row and column, so a
    // listener can offer something for the empty area.
    t.grid->OnRButtonDown(300, 250, 0);  // outside every cell
    t.grid->OnRButtonUp(300, 250, 0);
    EXPECT_TRUE(t.grid->GetRanges().empty());
    ASSERT_EQ(t.heard.hits.size(), 3u);
    EXPECT_EQ(t.heard.hits[2].row, -1);
    EXPECT_EQ(t.heard.hits[2].column, -1);
    EXPECT_FALSE(t.grid->IsLocked());
}

// The left click first puts the focus at (1, 2). As it is still there at the end, neither right
// click selected anything.
TEST(GridMouseTest, RightClicksOverADividerOrWhileSizingDoNothing) {
    Sheet t;
    t.grid->BeginUpdate();
    t.grid->GetColumnHeader(2)->SetResizable(true);
    t.grid->EndUpdate();
    t.Click(170, 30);
    t.heard.Clear();
    t.grid->OnMouseMove(200, 50, 0);
    ASSERT_EQ(t.State(), States::kColDivide);
    t.grid->OnRButtonDown(200, 50, 0);
    t.grid->OnRButtonUp(200, 50, 0);
    // Starts a real sizing, which the right press and release that follow must not end. The left
    // release at 220 then finishes it as usual: 220 - 140 = 80.
    t.grid->OnLButtonDown(200, 50, 0);
    ASSERT_EQ(t.State(), States::kColSizing);
    t.grid->OnRButtonDown(220, 50, 0);
    t.grid->OnRButtonUp(220, 50, 0);
    EXPECT_EQ(t.heard.Count(hmp::grid::kNotifyRightClick), 0);
    EXPECT_EQ(t.grid->GetFocusCell(), Cell(1, 2));
    EXPECT_EQ(t.State(), States::kColSizing);
    t.grid->OnLButtonUp(220, 50, 0);
    EXPECT_DOUBLE_EQ(t.grid->GetColumnHeader(2)->GetWidth(), 80);
}

// --- double clicks ------------------------------------------------------------------------------

TEST(GridMouseTest, ADoubleClickTogglesACheckBoxOnce) {
    Sheet t;
    t.grid->BeginUpdate();
    t.grid->GetColumnHeader(3)->SetCheckBoxColumn(true);
    t.grid->EndUpdate();
    CZRGridControlCell* cell = t.grid->GetShownRow(2)->GetCell(3);
    ASSERT_FALSE(cell->IsChecked());
    t.heard.Clear();
    // The full event sequence of a double click. Just one of the two presses may toggle the box:
    // if both did, it would end unchecked with two notifications.
    t.grid->OnLButtonDown(230, 50, 0);
    t.grid->OnLButtonUp(230, 50, 0);
    t.grid->OnLButtonDblClk(230, 50, 0);
    t.grid->OnLButtonUp(230, 50, 0);
    EXPECT_TRUE(cell->IsChecked());
    EXPECT_EQ(t.heard.Count(hmp::grid::kNotifyCheckBox), 1);
    // A header cell of the column is no check box.
    t.Click(230, 10);
    EXPECT_EQ(t.heard.Count(hmp::grid::kNotifyCheckBox), 1);
}

TEST(GridMouseTest, ADoubleClickOnATreeButtonTogglesTheNodeTwice) {
    Sheet t;
    ASSERT_TRUE(t.a->IsExpanded());
    t.heard.Clear();
    // Row 1 is level 1: its button spans x 40..55 of the Name column.
    t.grid->OnLButtonDown(47, 30, 0);
    EXPECT_FALSE(t.a->IsExpanded());
    EXPECT_EQ(t.State(), States::kNothing);  // nobody asked for a normal press
    t.grid->OnLButtonUp(47, 30, 0);
    t.grid->OnLButtonDblClk(47, 30, 0);
    t.grid->OnLButtonUp(47, 30, 0);
    EXPECT_TRUE(t.a->IsExpanded());
    std::vector<int32_t> tree;
    // Keeps the three codes that concern the tree button and drops the rest, such as the releases,
    // so that their order can be compared.
    for (int32_t code : t.heard.order) {
        if (code == hmp::grid::kNotifyNodeExpanded || code == hmp::grid::kNotifyTreeButton ||
            code == hmp::grid::kNotifyDoubleClick) {
            tree.push_back(code);
        }
    }
    // Both togglings announce 16 first and then a code that carries a hit record: 9 for the plain
    // press and 10 for the double click. That is why two hits are recorded, the second of them
    // from the double click.
    EXPECT_EQ(tree, (std::vector<int32_t>{16, 9, 16, 10}));
    ASSERT_EQ(t.heard.hits.size(), 2u);
    EXPECT_EQ(t.heard.hits[1].flags, 0);
    EXPECT_EQ(t.heard.hits[1].row, 1);
}

// --- drags -----------------------------------------------------------------------------------

TEST(GridMouseTest, TheAnswerToTheDragNotificationChoosesTheDrag) {
    struct Case {
        const char* what;
        // Goes into the second parameter of the drag start: 0 for no drag, 1 for the grid's
        // default, 2 for a drag run by the listener, 3 for a row move. The default depends on the
        // pressed area: x 20 is the fixed column and y 10 the header row.
        int32_t answer;
        double x, y;  // the press
        int32_t state;
    };
    const Case cases[] = {
        {"application drag", 2, 170, 50, States::kDragUser},
        {"row move on a data row", 3, 170, 50, States::kDragRow},
        {"row move refused on the header row", 3, 170, 10, States::kNothing},
        {"default on a scrollable header", 1, 170, 10, States::kDragColumn},
        {"default on a fixed data cell", 1, 20, 50, States::kDragRow},
        {"default on a scrollable data cell", 1, 170, 50, States::kSelectCell},
        {"default on a fixed header", 1, 20, 10, States::kNothing},
        {"no drag", 0, 170, 50, States::kNothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sheet t;
        t.heard.answers[hmp::grid::kNotifyDragStart] = c.answer;
        t.grid->OnLButtonDown(c.x, c.y, 0);
        // The straight distance counts: 3 and 3 give about 4.2, under the limit of 5, while 4 and
        // 4 give about 5.7 and start the drag.
        t.grid->OnMouseMove(c.x + 3, c.y + 3, 0);  // closer than 5: still pressed
        EXPECT_EQ(t.heard.Count(hmp::grid::kNotifyDragStart), 0);
        t.grid->OnMouseMove(c.x + 4, c.y + 4, 0);
        EXPECT_EQ(t.heard.Count(hmp::grid::kNotifyDragStart), 1);
        EXPECT_EQ(t.State(), c.state);
        // The release must return to the idle state and be announced in every case, including
        // those in which no drag was started.
        t.grid->OnLButtonUp(c.x + 4, c.y + 4, 0);
        EXPECT_EQ(t.State(), States::kNothing);
        EXPECT_EQ(t.heard.order.back(), hmp::grid::kNotifyMouseReleased);
    }
}

TEST(GridMouseTest, AnApplicationDragIsTheListenersWork) {
    Sheet t;
    t.heard.answers[hmp::grid::kNotifyDragStart] = 2;
    t.grid->OnLButtonDown(170, 50, 0);
    // This move is 20 units long and just starts the drag; it sends the drag start and no drag
    // notification of its own.
    t.grid->OnMouseMove(170, 70, 0);
    t.grid->OnMouseMove(170, 90, 0);
    hmp::test::CKVRecordingGraphics g;
    t.grid->DrawFeedback(&g);
    t.grid->OnLButtonUp(170, 90, 0);
    EXPECT_EQ(t.heard.Count(hmp::grid::kNotifyUserDrag), 2);  // the second move and the paint
    EXPECT_EQ(t.heard.user_drag_paints, 1);
    EXPECT_EQ(t.heard.Count(hmp::grid::kNotifyUserDrop), 1);
    EXPECT_EQ(t.RowNames(), kTreeOrder);
}

TEST(GridMouseTest, DraggingTheHeaderRangeSelectsCells) {
    Sheet t;
    // The press falls in cell (1, 2) and the release in cell (3, 3), so rows 1 to 3 of columns 2
    // and 3 are selected. The focus follows the pointer to the last cell.
    t.Drag(170, 30, 230, 70);
    EXPECT_EQ(t.grid->GetFocusCell(), Cell(3, 3));
    for (int32_t row = 1; row <= 3; ++row) {
        EXPECT_TRUE(t.grid->IsCellSelected(row, 2)) << row;
        EXPECT_TRUE(t.grid->IsCellSelected(row, 3)) << row;
    }
    EXPECT_FALSE(t.grid->IsCellSelected(4, 2));
    EXPECT_FALSE(t.grid->IsCellSelected(1, 1));
    EXPECT_EQ(t.State(), States::kNothing);
}

// The divider nearest to the drop point is the target: 255 is near C's edge at 260 and 145 is near
// Name's edge at 140. Moving B right of C and moving C right of Name give the same order. At 135
// the nearest divider is Name's own edge, so nothing changes.
TEST(GridMouseTest, ColumnMovesPutTheColumnRightOfTheTargetDivider) {
    struct Case {
        const char* what;
        double from_x, to_x;
        // The columns' indices from left to right as displayed, so {0, 1, 3, 2} shows C before B.
        std::vector<int32_t> order;
    };
    // Headers: # 0..40 (fixed), Name 40..140, B 140..200, C 200..260.
    const Case cases[] = {
        {"B past C's right edge", 170, 255, {0, 1, 3, 2}},
        {"C back to Name's right edge", 230, 145, {0, 1, 3, 2}},
        {"Name onto its own edges stays", 90, 135, {0, 1, 2, 3}},
        {"the fixed column does not move", 20, 255, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sheet t;
        t.Drag(c.from_x, 10, c.to_x, 10);
        EXPECT_EQ(t.grid->GetDisplayOrder(), c.order);
        EXPECT_EQ(t.State(), States::kNothing);
    }
}

TEST(GridMouseTest, ColumnMoveFeedbackMarksTheTargetAndThePressedColumn) {
    Sheet t;
    t.grid->OnLButtonDown(170, 10, 0);
    t.grid->OnMouseMove(255, 10, 0);  // starts the move
    t.grid->OnMouseMove(255, 10, 0);  // finds the target
    ASSERT_EQ(t.State(), States::kDragColumn);
    hmp::test::CKVRecordingGraphics g;
    t.grid->DrawFeedback(&g);
    const auto bands = FilledRects(g);
    // The mark reaches 3 units to each side of the divider.
    EXPECT_TRUE(HasBand(bands, {257, 0, 263, 300}));  // C's right edge at 260
    EXPECT_TRUE(HasBand(bands, {140, 0, 200, 300}));  // the pressed column B
    // Leaving the grid gives the move up: the target was already found, yet the order stays as it
    // was.
    t.grid->OnMouseLeave(255, 10, 0);
    EXPECT_EQ(t.State(), States::kNothing);
    EXPECT_EQ(t.grid->GetDisplayOrder(), (std::vector<int32_t>{0, 1, 2, 3}));
}

// Presses the fixed cell of `row` and drags it to (x, y): a row move.
void DragRow(Sheet& t, int32_t row, double x, double y, bool release = true) {
    // Read from the current layout, so the helper also works when rows are not 20 high or have
    // been moved.
    const double top = t.grid->GetShownRows()[static_cast<size_t>(row)].top;
    // The fixed column is where a drag moves rows by default. The next move, 10 units down, passes
    // the limit of 5 and starts the drag; the one after it finds the target. With release set to
    // false the drag stays open and the caller has to end it.
    t.grid->OnLButtonDown(20, top + 10, 0);
    t.grid->OnMouseMove(20, top + 20, 0);
    t.grid->OnMouseMove(x, y, 0);
    if (release) {
        t.grid->OnLButtonUp(x, y, 0);
    }
}

TEST(GridMouseTest, RowMovesDropByThePointersIndentation) {
    struct Case {
        const char* what;
        int32_t row;  // dragged
        // The tree starts at x 40 with 15 units a level, and y 78 is by the divider at 80. At 45
        // the pointer is left of 55, so the root is the parent. At 62 it is one full level in, so
        // Delta is. At 130 it is past Echo's indentation, which ends at 40 + 45 = 85, so Echo is.
        // In the last case y 37 is by the divider at 40, under Delta.
        double x, y;  // the drop point
        Names expected;
        // The first three cases give the same names in the same order; just the dragged row's
        // level (1, 2 or 4) tells which parent it got.
        std::vector<int32_t> levels;
    };
    // The pointer just above the divider under row 3 (Echo, level 3), next row Bravo (level
    // 1): left of the tree column's left + 15 the rows go to the root at Bravo's place; right
    // of the indentation they become Echo's first children.
    const Case cases[] = {
        {"far left: children of the root",
         5,
         45,
         78,
         {u"Delta", u"Alpha", u"Echo", u"Charlie", u"Bravo"},
         {1, 2, 3, 1, 1}},
        {"one level in: Delta's last child",
         5,
         62,
         78,
         {u"Delta", u"Alpha", u"Echo", u"Charlie", u"Bravo"},
         {1, 2, 3, 2, 1}},
        {"right of the indentation: Echo's first child",
         5,
         130,
         78,
         {u"Delta", u"Alpha", u"Echo", u"Charlie", u"Bravo"},
         {1, 2, 3, 4, 1}},
        {"upwards, under Delta before Alpha",
         4,
         62,
         37,
         {u"Delta", u"Bravo", u"Alpha", u"Echo", u"Charlie"},
         {1, 2, 2, 3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sheet t;
        DragRow(t, c.row, c.x, c.y);
        EXPECT_EQ(t.RowNames(), c.expected);
        std::vector<int32_t> levels;
        for (int32_t r = 1; r < t.grid->GetRowCount(); ++r) {
            levels.push_back(t.grid->GetNodeAtShownRow(r)->GetLevel());
        }
        EXPECT_EQ(levels, c.levels);
        ASSERT_FALSE(t.heard.drops.empty());
        EXPECT_EQ(t.heard.drops.back().code, hmp::grid::kNotifyRowsDropped);
        EXPECT_EQ(t.State(), States::kNothing);
    }
}

TEST(GridMouseTest, SeveralDraggedRowsMoveOneIndexEach) {
    Sheet t;
    t.Click(170, 90);
    t.Click(170, 110, kShift);  // Bravo and Charlie
    // Row 4 is part of the selection, so pressing its fixed cell keeps both rows and drags them
    // together.
    DragRow(t, 4, 62, 37);      // under Delta, before Alpha
    EXPECT_EQ(t.RowNames(), (Names{u"Delta", u"Bravo", u"Charlie", u"Alpha", u"Echo"}));
    EXPECT_EQ(t.b->GetParentNode(), t.a);
    EXPECT_EQ(t.b->GetIndexInParent(), 0);
    EXPECT_EQ(t.c->GetIndexInParent(), 1);
    // One offer of the target while dragging and one drop at the release. The drop's index is the
    // place of the first row, 0 under Delta; the second row takes 1 and Alpha moves down behind
    // them.
    ASSERT_EQ(t.heard.drops.size(), 2u);
    EXPECT_EQ(t.heard.drops[1].rows, 2u);
    EXPECT_EQ(t.heard.drops[1].target_id, t.a->GetObjectID());
    EXPECT_EQ(t.heard.drops[1].index, 0);
}

TEST(GridMouseTest, RefusedRowTargetsDropNothing) {
    struct Case {
        const char* what;
        int32_t row;
        double x, y;
        int32_t answer;  // to notification 21, -1 for none
        // Tells who refused. At 0 the grid rejects the target without asking: Alpha, under the
        // pointer at y 58, is a child of the dragged Delta, and y 18 lies in the header row. At 1
        // the listener was asked and answered 0.
        int targets;     // notifications 21 heard
    };
    const Case cases[] = {
        {"into the dragged row's own subtree", 1, 130, 58, -1, 0},
        {"a listener refuses the target", 5, 45, 78, 0, 1},
        {"onto the header row", 5, 62, 18, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sheet t;
        if (c.answer >= 0) {
            t.heard.answers[hmp::grid::kNotifyDropTarget] = c.answer;
        }
        // The button stays down so that the feedback can be painted while the refused target is
        // still under the pointer.
        DragRow(t, c.row, c.x, c.y, false);
        hmp::test::CKVRecordingGraphics g;
        t.grid->DrawFeedback(&g);
        // The dragged row's band only: no insertion mark.
        EXPECT_EQ(g.Count("FillPath"), 1u);
        t.grid->OnLButtonUp(c.x, c.y, 0);
        EXPECT_EQ(t.RowNames(), kTreeOrder);
        EXPECT_EQ(t.heard.Count(hmp::grid::kNotifyDropTarget), c.targets);
        EXPECT_EQ(t.heard.Count(hmp::grid::kNotifyRowsDropped), 0);
    }
}

TEST(GridMouseTest, AListenerThatMovesTheRowsItselfKeepsTheGridFromMovingThem) {
    Sheet t;
    // An answer of 1 to the drop says that the listener has dealt with the rows. This one moves
    // nothing, so an unchanged order shows that the grid kept its hands off.
    t.heard.answers[hmp::grid::kNotifyRowsDropped] = 1;
    DragRow(t, 5, 45, 78);
    EXPECT_EQ(t.heard.Count(hmp::grid::kNotifyRowsDropped), 1);
    EXPECT_EQ(t.RowNames(), kTreeOrder);
}

TEST(GridMouseTest, RowMoveFeedbackShowsTheInsertionMarkAtTheTargetDepth) {
    Sheet t;
    // The left edge of the mark tells the user which level the rows will get: new children of
    // Delta have level 2, so it starts two steps of 15 into the tree column.
    DragRow(t, 5, 62, 78, false);  // a child of Delta (level 1): the mark starts at 40 + 30
    hmp::test::CKVRecordingGraphics g;
    t.grid->DrawFeedback(&g);
    const auto bands = FilledRects(g);
    EXPECT_TRUE(HasBand(bands, {0, 100, 400, 120}));  // the pressed row, Charlie
    EXPECT_TRUE(HasBand(bands, {70, 78, 400, 82}));   // centred on row 3's bottom edge (80)
    t.grid->OnMouseLeave(62, 78, 0);                  // leaving ends the drag without a drop
    EXPECT_EQ(t.State(), States::kNothing);
    EXPECT_EQ(t.RowNames(), kTreeOrder);
}

}  // namespace
