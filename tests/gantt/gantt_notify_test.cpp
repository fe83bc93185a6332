// What the Gantt view does with notifications beside its controller: the right-click menus of
// the grid, Enter, filter deletion, the header bands repainted before a vertical scroll, the
// chart's endless time axis and rows dropped in the grid.
#include <gtest/gtest.h>

#include <memory>

#include "framework/services/filter_manager.h"
#include "gantt/gantt_notify.h"
#include "platform/message_box.h"
#include "tests/gantt/gantt_command_fixture.h"
#include "ui/grid/grid_control_row.h"
#include "ui/view/view.h"
#include "ui/view/view_notifications.h"
#include "views/popup_menu.h"

namespace {

using hmp::gantt::test::GanttCommandFixture;

// Stands in for the popup menu controller. It keeps the kind of each requested menu in call order
// and answers 0, so a test can check which menus were asked for without one opening.
class RecordingMenus : public IZRPopupMenuController {
public:
    int32_t TrackPopupMenu(int32_t kind, void*, int32_t, int32_t) override {
        kinds.push_back(kind);
        return 0;
    }
    std::vector<int32_t> kinds;
};

class GanttNotifyTest : public ::testing::Test, public GanttCommandFixture {
protected:
    // The menu controller and the message box are set through free functions, not on the objects
    // under test, so they must be in place before a test acts. The box is moved into the service,
    // which leaves messages as a borrowed pointer. Attach ties the notifications to the filter
    // manager, which is how a filter's deletion reaches them.
    void SetUp() override {
        SetPopupMenuController(&menus);
        auto box = std::make_unique<hmp::platform::RecordingMessageBox>();
        messages = box.get();
        hmp::platform::SetMessageBoxService(std::move(box));
        notifications.Attach(&filters);
    }
    // Undoes SetUp while the members still exist. The registered menu controller is a member of
    // this fixture, so the global pointer to it has to be cleared before the fixture goes away.
    void TearDown() override {
        notifications.Detach();
        SetPopupMenuController(nullptr);
        hmp::platform::SetMessageBoxService(nullptr);
    }
    // Goes in through the grid's own record notification, so the grid's route to the menus is
    // tested as well. Rows are shown positions: 0 is the header row, tasks start at 1, and -1
    // means that no row was hit.
    int32_t RightClick(int32_t shown_row) {
        CZRGridCellHitInfo hit;
        hit.row = shown_row;
        hit.column = 1;
        return Grid().NotifyRecord(hmp::gantt::kNotifyRightClick, &hit, 0);
    }

    RecordingMenus menus;
    hmp::platform::RecordingMessageBox* messages = nullptr;
    CZRFilterManager filters;
    // Declared after filters, so it is destroyed before them. The view and commands it points to
    // belong to the fixture base, which is built earlier and outlives it.
    CQLGanttNotifications notifications{&view, &commands};
};

TEST_F(GanttNotifyTest, ARightClickOnTheHeaderRowOpensTheColumnMenuElseTheTaskMenu) {
    Add(u"A");
    RightClick(0);
    RightClick(1);
    RightClick(-1);  // below the last row
    // Kind 3 comes from the header row. The task row and the empty space below it both give kind
    // 0.
    EXPECT_EQ(menus.kinds, (std::vector<int32_t>{3, 0, 0}));
}

TEST_F(GanttNotifyTest, EnterOnTheGridAppendsATask) {
    IQPTask* a = Add(u"A");
    Add(u"A1", a);
    // 13 is the carriage return character, which the Enter key sends.
    CZRNotificationKey enter(CZRNotificationKey::kChar, 13, 0);
    EXPECT_TRUE(notifications.OnNotify(&Grid(), &enter));
    // Nothing selected: the end of the top level, and the new row has the focus.
    EXPECT_EQ(Root()->GetChildCount(), 2);
    EXPECT_EQ(commands.GetFocusedTask(), Root()->GetChild(1));
    CZRNotificationKey other(CZRNotificationKey::kChar, 'x', 0);
    notifications.OnNotify(&Grid(), &other);
    // Still two children, A and the task that Enter appended. A1 does not count because it lies
    // under A.
    EXPECT_EQ(Root()->GetChildCount(), 2);
}

TEST_F(GanttNotifyTest, DeletingTheActiveFilterClearsItAndOtherFiltersLeaveItAlone) {
    CZRFilter* mine = filters.CreateFilter();
    CZRFilter* other = filters.CreateFilter();
    // The id is copied while the filter exists, because it is needed again after the deletion.
    const int32_t mine_id = mine->GetID();
    view.SetActiveFilter(mine_id);
    filters.DeleteFilter(other->GetID());
    EXPECT_EQ(view.GetActiveFilter(), mine_id);
    filters.DeleteFilter(mine_id);
    // -1 stands for no active filter.
    EXPECT_EQ(view.GetActiveFilter(), -1);
}

TEST_F(GanttNotifyTest, ScrollingNearTheRightBoundMovesItOnce) {
    // With a page width of 400, the scroll wants one width free on the left and two on the right.
    // At x = 600 that is 200 to 1400, inside 0 to 2000, so nothing moves.
    struct Case {
        double x;
        double left, right;  // expected bounds after the scroll
        bool changed;
    } cases[] = {
        {1500.0, 0.0, 2300.0, true},    // 1500 + 2 * 400 lies right of 2000
        {100.0, -300.0, 2000.0, true},  // 100 - 400 lies left of 0
        {600.0, 0.0, 2000.0, false},    // both inside
        {0.0, 0.0, 2000.0, false},      // x of 0 is ignored
    };
    for (const Case& c : cases) {
        // Built anew for each case, because the function changes the rectangle it is given.
        CZRRect bounds(0.0, 0.0, 2000.0, 500.0);
        EXPECT_EQ(hmp::gantt::ExtendChartBoundsForScroll(bounds, c.x, 400.0), c.changed) << c.x;
        EXPECT_EQ(bounds.left, c.left) << c.x;
        EXPECT_EQ(bounds.right, c.right) << c.x;
    }
    // Through the chart's view: the same notification twice changes the bounds once.
    auto& host = view.host_;
    // Narrow enough that the scroll to 500 has to extend it: 500 + 2 * 400 = 1300 lies right of
    // 1000, while 500 - 400 = 100 is still inside on the left.
    host.scrollArea = CZRRect(0.0, 0.0, 1000.0, 500.0);
    CZRView& chart = view.GetDrawManager()->GetView();
    CZRNotificationScroll moved(CZRNotificationScroll::kMovedH, 0, 500.0);
    notifications.OnNotify(&chart, &moved);
    EXPECT_EQ(host.scrollArea.right, 500.0 + 2 * 400.0);
    // Counting the writes shows more than comparing the bounds would, since setting the same area
    // again would leave the value equal. The second scroll needs 1300, which is already there.
    const int32_t sets = host.scrollAreaSets;
    notifications.OnNotify(&chart, &moved);
    EXPECT_EQ(host.scrollAreaSets, sets);
}

TEST_F(GanttNotifyTest, AVerticalScrollRepaintsBothHeaderBandsAndAsMuchBelowAsTheMove) {
    hmp::test::FakeViewHost grid_host;
    grid_host.client = CZRRect(0.0, 0.0, 300.0, 200.0);
    CZRView grid_window{&grid_host};
    // Gives the grid a window of its own, so that its repaints are recorded apart from the
    // chart's.
    grid_window.AddListener(&Grid());
    auto& chart_host = view.host_;
    CZRView& chart = view.GetDrawManager()->GetView();
    // Row 0 is the header, whose height is part of each expected band.
    const double header = Grid().GetRow(0)->GetHeight();
    ASSERT_GT(header, 0.0);
    struct Case {
        const char* what;
        int32_t kind;
        double from, to;
        double bottom;  // of both bands; 0: nothing repainted
    } cases[] = {
        {"up by 40", CZRNotificationScroll::kValidateV, 100.0, 60.0, header + 40.0},
        {"down by 60", CZRNotificationScroll::kValidateV, 100.0, 160.0, header + 60.0},
        {"to the top", CZRNotificationScroll::kValidateV, 30.0, 0.0, header + 30.0},
        {"a horizontal scroll", CZRNotificationScroll::kValidateH, 100.0, 60.0, 0.0},
    };
    for (const Case& c : cases) {
        // The origin is the position before the scroll and the notification carries the new one.
        // The band's extra height is the distance between them, whatever the direction: 100 to 60
        // gives 40, 100 to 160 gives 60.
        chart_host.origin = CZRPoint(0.0, c.from);
        chart_host.invalidated.clear();
        grid_host.invalidated.clear();
        CZRNotificationScroll validate(c.kind, CZRNotificationScroll::kLine, c.to);
        EXPECT_FALSE(notifications.OnNotify(&chart, &validate)) << c.what;
        EXPECT_EQ(validate.result, c.to) << c.what << ": the position is left as it is";
        // Nothing may be recorded for a horizontal scroll, so the loop moves on before the first
        // entries are read.
        if (c.bottom == 0.0) {
            EXPECT_TRUE(chart_host.invalidated.empty()) << c.what;
            EXPECT_TRUE(grid_host.invalidated.empty()) << c.what;
            continue;
        }
        // Exactly one repaint per window. The assertions also protect the [0] accesses below.
        ASSERT_EQ(chart_host.invalidated.size(), 1u) << c.what;
        ASSERT_EQ(grid_host.invalidated.size(), 1u) << c.what;
        const CZRRect& band = chart_host.invalidated[0];
        EXPECT_EQ(band.left, 0.0) << c.what;
        EXPECT_EQ(band.right, 400.0) << c.what;
        EXPECT_EQ(band.top, 0.0) << c.what;
        EXPECT_EQ(band.bottom, c.bottom) << c.what;
        const CZRRect& grid_band = grid_host.invalidated[0];
        // Each band spans its own window: 300 for the grid, 400 for the chart.
        EXPECT_EQ(grid_band.right, 300.0) << c.what;
        EXPECT_EQ(grid_band.top, 0.0) << c.what;
        EXPECT_EQ(grid_band.bottom, c.bottom) << c.what;
    }
    // The window is local to this test while the grid belongs to the fixture, so the two are
    // separated before the window goes.
    grid_window.RemoveListener(&Grid());
}

TEST_F(GanttNotifyTest, TheContentBoundsReachAWidthBeforeAndTwoWidthsPastTheScroll) {
    // The left bound is counted from the scroll position, 50 - 400 = -350. The right one is
    // counted from the incoming bound, 900 + 2 * 400 = 1700, and the top of 20 is pulled up to 0.
    const CZRRect widened = hmp::gantt::WidenChartBounds(CZRRect(100, 20, 900, 300), 400, 50);
    EXPECT_EQ(widened.top, 0.0);
    EXPECT_EQ(widened.left, 50.0 - 400.0);
    EXPECT_EQ(widened.right, 900.0 + 800.0);
}

TEST_F(GanttNotifyTest, DroppedRowsOfTwoLevelsMoveOnlyTheAncestor) {
    IQPTask* a = Add(u"A");
    IQPTask* p = Add(u"P");
    IQPTask* p1 = Add(u"P1", p);
    Add(u"C");
    Select({p});
    Focus(p, 1, false);
    SQLGanttRowDrop drop;
    // Both the phase and its subtask are dropped. P1 travels inside P, so moving it separately
    // would flatten the outline to A(P P1).
    drop.rows = {QPRowIndex(commands.RowOfTask(p)->GetRowIndex()),
                 QPRowIndex(commands.RowOfTask(p1)->GetRowIndex())};
    drop.target = view.FindRowNode(Item(a));
    // With A's row as the target, -1 makes the dropped task a child of A.
    drop.position = -1;
    const int32_t steps = Steps();
    EXPECT_TRUE(notifications.MoveDroppedRows(drop));
    EXPECT_EQ(Outline(), "A(P(P1)) C");
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_TRUE(messages->Calls().empty());
    // The keeper brought the selection and focus after the task.
    EXPECT_EQ(Selected(), std::vector<int32_t>{PositionOf(p)});
    EXPECT_EQ(commands.GetFocusedTask(), Item(p));
}

TEST_F(GanttNotifyTest, ADropBeforeAChildOfTheTargetLandsInFrontOfIt) {
    IQPTask* a = Add(u"A");
    IQPTask* b = Add(u"B");
    Add(u"C");
    // A dropped at position 2 of the top level (before C): A was before C, so it ends up
    // just in front of it.
    SQLGanttRowDrop drop;
    // Positions count the children before the move: A 0, B 1, C 2. Taking A out shifts C to 1, so
    // position 2 has to be corrected to 1 to land before C and not after it.
    drop.rows = {QPRowIndex(commands.RowOfTask(a)->GetRowIndex())};
    drop.target = Grid().GetRoot();
    drop.position = 2;
    EXPECT_TRUE(notifications.MoveDroppedRows(drop));
    EXPECT_EQ(Outline(), "B A C");
    drop.rows = {QPRowIndex(commands.RowOfTask(b)->GetRowIndex())};
    // B is already the first child, so dropping it at position 0 changes nothing.
    drop.position = 0;
    notifications.MoveDroppedRows(drop);
    EXPECT_EQ(Outline(), "B A C");
}

TEST_F(GanttNotifyTest, ARowOfAnotherProjectStaysAndTheWarningShowsOnce) {
    Add(u"A");
    Kernel()->BeginTransaction();
    IQPProject* other = GetProjectManager(Kernel()->GetObjectManager())->AddProject();
    IQPTask* x = other->GetRootTask()->AddChildTask(-1);
    x->SetName(u"X");
    IQPTask* y = other->GetRootTask()->AddChildTask(-1);
    y->SetName(u"Y");
    other->GetRootTask()->SetName(u"O");
    other->GetRootTask()->InsertIntoProject(-1, Root());
    Kernel()->EndTransaction();
    // The model puts an inserted project first.
    ASSERT_EQ(Rows(), "O X Y A");
    // X and Y belong to the other project although their rows are shown here. Both are refused for
    // the same reason, yet they must share one message.
    SQLGanttRowDrop drop;
    drop.rows = {QPRowIndex(commands.RowOfTask(x)->GetRowIndex()),
                 QPRowIndex(commands.RowOfTask(y)->GetRowIndex())};
    drop.target = Grid().GetRoot();
    EXPECT_FALSE(notifications.MoveDroppedRows(drop));
    EXPECT_EQ(Rows(), "O X Y A");
    ASSERT_EQ(messages->Calls().size(), 1u);
    EXPECT_EQ(messages->Calls()[0].text,
              u"One or more tasks were not moved because the source project was not the same as "
              u"the destination project");
    EXPECT_EQ(messages->Calls()[0].caption, u"Warning");
}

TEST_F(GanttNotifyTest, OnlyGridKeyAndFilterCodesCountAsHandled) {
    // An undo notification from the grid is not reported as handled, and neither is filter code 7
    // below. Code 2 is, even though no filter was created here with the id 99.
    CZRStateUndoNotification undone(0, nullptr);
    EXPECT_FALSE(notifications.OnNotify(&Grid(), &undone));
    CZRFilterNotificationMessage changed(2, 99, 0);
    EXPECT_TRUE(notifications.OnNotify(&filters, &changed));
    CZRFilterNotificationMessage unknown(7, 99, 0);
    EXPECT_FALSE(notifications.OnNotify(&filters, &unknown));
}

}  // namespace
