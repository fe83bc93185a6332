// The window bridge against the fake window: scrolling, painting, keys, mouse, the service
// glyphs, printing and drag start.

#include "ui/view/window_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/kernel/application.h"
#include "framework/services/clp_brd_format_manager.h"
#include "platform/dib.h"
#include "tests/support/fake_view_window.h"
#include "tests/support/recording_graphics.h"
#include "tests/ui/logging_probe_view.h"
#include "ui/view/check_box_strip.h"
#include "ui/view/tool_tip_controller.h"

using hmp::test::CKVRecordingGraphics;
using hmp::test::FakeViewPlane;
using hmp::view::kHorizontalBar;
using hmp::view::kVerticalBar;

namespace {

using hmp::test::Num;

// A view behind the bridge that logs what reaches it; it can veto or bend scroll positions.
class ProbeView : public hmp::test::LoggingProbeView {
public:
    // While set, the validators answer with the current position, which is how a view refuses a
    // scroll: the bridge sees a target equal to where it already is.
    bool vetoScroll = false;
    int32_t pages = 1;
    // Empty means that GetDragText refuses; a test sets it to make the view offer text.
    std::u16string dragText;
    KVBMContext* dragImage = nullptr;
    // GetDragBlock hands out a pointer into this vector, so it must not be changed while a drag is
    // reading it.
    std::vector<uint8_t> dragBlock;

    void Draw(IKVGraphics* g, CZRRect r) override {
        log.push_back("Draw(" + Num(r.left) + "," + Num(r.top) + "," + Num(r.right) + "," +
                      Num(r.bottom) + ")");
        g->BeginPath();
        // Puts a unit square at the rectangle's top left corner. Its recorded device position then
        // tells where that corner lands in the window, which checks scroll origin and transform
        // together.
        g->AddRectangle(r.left, r.top, 1, 1);
    }
    double ValidateHScroll(int32_t step, double p) override {
        log.push_back("ValidateH(" + Num(step) + "," + Num(p) + ")");
        // The answer is in area coordinates, the same as the proposed position, so the scroll
        // origin can be returned as it is.
        return vetoScroll ? GetScrollOrigin().x : p;
    }
    double ValidateVScroll(int32_t step, double p) override {
        log.push_back("ValidateV(" + Num(step) + "," + Num(p) + ")");
        return vetoScroll ? GetScrollOrigin().y : p;
    }
    void OnMoveDown(uint32_t) override { log.push_back("MoveDown"); }
    int32_t OnMouseLeave(double x, double y, uint32_t) override {
        log.push_back("Leave(" + Num(x) + "," + Num(y) + ")");
        return 1;
    }
    int32_t OnLButtonDown(double x, double y, uint32_t) override {
        log.push_back("LDown(" + Num(x) + "," + Num(y) + ")");
        return 1;
    }
    void OnResize(double w, double h) override {
        log.push_back("OnResize(" + Num(w) + "," + Num(h) + ")");
    }
    void GetPageCount(int32_t& n) override { n = pages; }
    void OnBeginPrinting() override {
        IKVGraphics* g = GetGraphics();
        // Tells three states apart: no painter at all, a painter whose output flag is on, and one
        // lent just for measuring with the flag off.
        log.push_back(!g ? "Begin" : g->GetOutputFlag() ? "Begin(printing)" : "Begin(measuring)");
    }
    void OnEndPrinting() override { log.push_back("End"); }
    void PrintPage(int32_t page, IKVGraphics* g) override {
        // "current" is logged when the painter passed in is also the one GetGraphics returns, so a
        // page that measures text through the view uses the same device it prints on.
        log.push_back("PrintPage(" + Num(page) + "," + (g == GetGraphics() ? "current" : "?") +
                      ")");
    }
    bool GetDragText(std::u16string& t) override {
        t = dragText;
        return !dragText.empty();
    }
    KVBMContext* GetDragImage() override { return dragImage; }
    const void* GetDragBlock(int32_t& size) override {
        size = static_cast<int32_t>(dragBlock.size());
        return dragBlock.empty() ? nullptr : dragBlock.data();
    }
};

// Joins a fake window, its bridge and a probe view. Tests push window events into the bridge, then
// read the probe's log for what the view heard and the fake window's records for what was asked of
// the system.
class BridgeTest : public ::testing::Test {
protected:
    // The view is attached before the window gets its size and area, and the log and the records
    // are emptied last, so a test sees just the effects of its own calls. The window is 400 by 300
    // over an area of 1000 by 800.
    void SetUp() override {
        bridge_ = plane_.GetView();
        bridge_->AddListener(&view_);
        bridge_->WindowSize(400, 300);
        bridge_->SetScrollArea(CZRRect(0, 0, 1000, 800));
        view_.Take();
        window().scrolled.clear();
        window().invalidated.clear();
    }
    hmp::test::FakeViewWindow& window() { return plane_.window; }
    // A bar position counts from 0 at the area's start. GetScrollOrigin gives the same place in
    // area coordinates, that is, the area's edge plus this position.
    int32_t HPos() const { return bridge_->GetScrollInfo(kHorizontalBar).position; }
    int32_t VPos() const { return bridge_->GetScrollInfo(kVerticalBar).position; }

    FakeViewPlane plane_;
    // Owned by plane_ and borrowed here, so it must not be deleted or kept beyond the plane.
    CWZRView* bridge_ = nullptr;
    ProbeView view_;
};

// The bridge is made on the first request, not with the plane, and later requests return the same
// one.
TEST(ViewPlane, MakesItsBridgeOnceAndOwnsIt) {
    struct CountingBridge : CWZRView {
        using CWZRView::CWZRView;
        // Has to be set before OnViewCreated runs. CreateView fills it in after construction, so
        // the hook may be called only once CreateView has returned.
        int* created = nullptr;
        void OnViewCreated() override { ++*created; }
    };
    // Static because a local class may not use an automatic variable of the function around it.
    static int created = 0;
    struct Plane : FakeViewPlane {
        std::unique_ptr<CWZRView> CreateView() override {
            auto view = std::make_unique<CountingBridge>(this);
            view->created = &created;
            return view;
        }
    } plane;
    EXPECT_FALSE(plane.HasView());
    CWZRView* first = plane.GetView();
    EXPECT_EQ(plane.GetView(), first);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(first->GetHost(), first) << "the bridge is its own host";
    EXPECT_EQ(first->GetWnd(), &plane.window);
}

// One scroll bar event: the bar code, the position before and after, and the step kind the view is
// told, which is 1 for a line, 2 for a page and 0 for thumb moves and jumps to either end.
struct LineCase {
    int32_t code;
    int32_t from;
    int32_t expected;
    int32_t step;
};

// The area is 1000 wide in a 400-pixel window: positions run 0 .. 1000 - 400 + 1 = 601.
const LineCase kHorizontalSteps[] = {
    {kSbLineDown, 0, 10, 1},    {kSbLineUp, 100, 90, 1},    {kSbLineUp, 5, 0, 1},
    {kSbPageDown, 0, 400, 2},   {kSbPageDown, 400, 601, 2}, {kSbPageUp, 500, 100, 2},
    {kSbLineDown, 595, 601, 1}, {kSbThumbTrack, 0, 333, 0}, {kSbThumbPosition, 100, 601, 0},
    {kSbTop, 250, 0, 0},        {kSbBottom, 0, 601, 0},
};

// A line is 10 and a page is the window's width of 400. Results are clamped at both ends: 5 - 10
// stops at 0, 400 + 400 stops at 601 and 595 + 10 stops there too.
TEST_F(BridgeTest, ScrollBarStepsMoveByLineOrPageAndStopAtTheLastPosition) {
    for (const LineCase& c : kHorizontalSteps) {
        bridge_->ScrollTo(c.from, 0);
        // ScrollTo makes log entries and a pixel scroll of its own, so both records are emptied
        // before the event under test.
        view_.Take();
        window().scrolled.clear();
        // For codes other than tracking, 900 lies beyond the range on purpose: kSbThumbPosition
        // must clamp it to 601, and the line, page and end codes must ignore it.
        const int32_t thumb = c.code == kSbThumbTrack ? 333 : 900;
        bridge_->WindowScrollBar(kHorizontalBar, c.code, thumb);
        EXPECT_EQ(HPos(), c.expected) << "code " << c.code << " from " << c.from;
        EXPECT_EQ(window().bars[kHorizontalBar].info.position, c.expected);
        if (c.expected != c.from) {
            const std::vector<std::string> expected = {
                "ValidateH(" + Num(c.step) + "," + Num(c.expected) + ")",
                "OnHScroll(" + Num(c.step) + "," + Num(c.expected) + ")"};
            EXPECT_EQ(view_.Take(), expected) << "code " << c.code;
            ASSERT_EQ(window().scrolled.size(), 1u);
            // The pixels move against the position: going from 0 to 10 shifts the window's content
            // by -10.
            EXPECT_EQ(window().scrolled[0].first, c.from - c.expected);
            EXPECT_EQ(window().scrolled[0].second, 0);
        }
    }
}

// Uses an area that does not start at 0, so bar positions and area coordinates differ. The
// vertical bar moves from 0 to 10, but the view hears 20 + 10 = 30.
TEST_F(BridgeTest, ScrolledPositionsAreSeenInAreaCoordinatesAndUncoverAStrip) {
    bridge_->SetScrollArea(CZRRect(-50, 20, 950, 820));
    view_.Take();
    window().invalidated.clear();
    bridge_->WindowScrollBar(kVerticalBar, kSbLineDown, 0);
    EXPECT_EQ(view_.Take(), (std::vector<std::string>{"ValidateV(1,30)", "OnVScroll(1,30)"}));
    // The area grew 50 to the left: the horizontal position took it up, so the same content
    // stays in view.
    EXPECT_EQ(HPos(), 50);
    EXPECT_EQ(bridge_->GetScrollOrigin().x, 0);
    EXPECT_EQ(bridge_->GetScrollOrigin().y, 30);
    // Moving down uncovers the bottom: the strip from 300 - 10 - 1 to the bottom.
    ASSERT_EQ(window().invalidated.size(), 1u);
    EXPECT_EQ(window().invalidated[0].top, 289);
    EXPECT_EQ(window().invalidated[0].bottom, 300);
    EXPECT_EQ(window().invalidated[0].left, 0);
    EXPECT_EQ(window().invalidated[0].right, 400);

    window().invalidated.clear();
    bridge_->WindowScrollBar(kHorizontalBar, kSbLineDown, 0);
    bridge_->WindowScrollBar(kHorizontalBar, kSbLineUp, 0);
    ASSERT_EQ(window().invalidated.size(), 2u);
    EXPECT_EQ(window().invalidated[1].left, 0);
    // The second event goes back from 60 to 50 and uncovers 10 pixels at the left, plus one as at
    // the bottom edge, so the strip ends at 11.
    EXPECT_EQ(window().invalidated[1].right, 11) << "moving left uncovers the left edge";
}

// A refused scroll must leave no trace beyond the question itself: no scroll notification to the
// view, no pixel shift and no new position on either bar.
TEST_F(BridgeTest, AValidationVetoStopsTheScroll) {
    bridge_->ScrollTo(100, 100);
    view_.Take();
    window().scrolled.clear();
    view_.vetoScroll = true;
    // From position 100 each of these codes would move the bar if allowed, to 110, 0 and 300, so
    // an unchanged position really is the work of the veto.
    for (int32_t code : {kSbLineDown, kSbPageUp, kSbThumbTrack}) {
        bridge_->WindowScrollBar(kHorizontalBar, code, 300);
        bridge_->WindowScrollBar(kVerticalBar, code, 300);
    }
    for (const std::string& entry : view_.Take()) {
        // rfind with position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(entry.rfind("Validate", 0), 0u) << entry << " after a veto";
    }
    EXPECT_TRUE(window().scrolled.empty());
    EXPECT_EQ(HPos(), 100);
    EXPECT_EQ(VPos(), 100);
}

// The sign of the delta gives the direction and its size is ignored: -1, -120 and -960 all move
// one line of 10 forward. Negative is down, or right for the horizontal wheel.
TEST_F(BridgeTest, TheWheelScrollsOneLinePerEvent) {
    struct WheelCase {
        int32_t delta;
        bool horizontal;
        int32_t h;
        int32_t v;
    };
    const WheelCase cases[] = {
        {-120, false, 0, 10}, {-960, false, 0, 20}, {-1, false, 0, 30},
        {480, false, 0, 20},  {-120, true, 10, 20}, {120, true, 0, 20},
    };
    // The position is not reset between rows, so each expected pair builds on the one before: v
    // runs 10, 20, 30 and back to 20.
    for (const WheelCase& c : cases) {
        bridge_->WindowMouseWheel(c.delta, c.horizontal);
        EXPECT_EQ(HPos(), c.h) << "delta " << c.delta;
        EXPECT_EQ(VPos(), c.v) << "delta " << c.delta;
    }
}

// A hidden bar is just not shown; the position behind it goes on working and can still be moved by
// code.
TEST_F(BridgeTest, ScrollToOnlyValidatesAndKeepsAnUnwantedBarHidden) {
    bridge_->SetScrollBars(true, false);
    bridge_->WindowSize(400, 300);
    EXPECT_FALSE(window().bars[kHorizontalBar].shown);
    EXPECT_TRUE(window().bars[kVerticalBar].shown);
    view_.Take();

    // 2000 is clamped to the last position of 601, and 250.7 is cut down to 250, not rounded to
    // 251. The step kind is 0, as for a thumb move.
    bridge_->ScrollTo(2000, 250.7);
    EXPECT_EQ(view_.Take(), (std::vector<std::string>{"ValidateH(0,601)", "ValidateV(0,250)"}))
        << "no kind 3 or 4 after ScrollTo";
    EXPECT_EQ(HPos(), 601) << "the position moves even with the bar unwanted";
    EXPECT_EQ(VPos(), 250);
    EXPECT_FALSE(window().bars[kHorizontalBar].shown);
    // Both axes move in a single pixel scroll, so the window is shifted once and not twice.
    ASSERT_EQ(window().scrolled.size(), 1u);
    EXPECT_EQ(window().scrolled[0], std::make_pair(-601, -250));

    window().scrolled.clear();
    bridge_->ScrollTo(601, 250);
    EXPECT_TRUE(window().scrolled.empty()) << "no move, no pixel scroll";
}

// Changing the area must keep the same content in view where the new range allows it. That works
// by adjusting the bar position against the movement of the area's edge.
TEST_F(BridgeTest, ScrollAreaRangesTheBars) {
    const auto& h = window().bars[kHorizontalBar];
    EXPECT_EQ(h.info.maximum, 1000);
    EXPECT_EQ(h.info.page, 400);
    EXPECT_TRUE(h.shown);
    bridge_->ScrollTo(500, 400);
    window().invalidated.clear();

    // Moving the area's left edge by 100 keeps the same content in view.
    bridge_->SetScrollArea(CZRRect(100, 0, 1100, 800));
    // The edge moved from 0 to 100, so the position drops from 500 to 400 and the origin stays at
    // 100 + 400 = 500. Nothing moves on screen, hence no repaint.
    EXPECT_EQ(HPos(), 400);
    EXPECT_EQ(bridge_->GetScrollOrigin().x, 500);
    EXPECT_TRUE(window().invalidated.empty());

    // A smaller area clamps the position to maximum - page.
    bridge_->SetScrollArea(CZRRect(100, 0, 700, 800));
    // The area is now 600 wide, so the position falls from 400 to 600 - 400 = 200. Unlike the last
    // position reached by stepping, this clamp has no extra 1. Other content comes into view,
    // which calls for a repaint.
    EXPECT_EQ(HPos(), 200);
    EXPECT_FALSE(window().invalidated.empty());

    // An area that fits shows everything from its start, and no bar.
    bridge_->SetScrollArea(CZRRect(100, 0, 300, 800));
    // The area is 200 wide in a window of 400, so there is nothing to scroll: the position returns
    // to 0 and the origin to the area's left edge of 100.
    EXPECT_EQ(HPos(), 0);
    EXPECT_FALSE(window().bars[kHorizontalBar].shown);
    EXPECT_EQ(bridge_->GetScrollOrigin().x, 100);
}

// Follows one paint from update region to window. The region only decides whether to paint; the
// view draws the full client area, and the finished surface is presented once.
TEST_F(BridgeTest, PaintingDrawsTheRegionThroughTheOffscreenSurface) {
    bridge_->ScrollTo(30, 20);
    view_.Take();
    const std::vector<CZRRect> region = {CZRRect(10, 10, 50, 40)};
    bridge_->WindowPaint(&region);
    // The whole client rectangle is painted, in view coordinates (scroll origin 30, 20).
    EXPECT_EQ(view_.Take(), std::vector<std::string>{"Draw(30,20,430,320)"});
    ASSERT_EQ(window().presented.size(), 1u);
    EXPECT_EQ(window().presented[0].right, 400);
    const std::vector<hmp::test::RecordedCall>& calls = window().lastPaint;
    ASSERT_FALSE(calls.empty());
    bool found = false;
    // Searches the recorded calls by name, since the painter also records what the bridge does
    // around the view's drawing.
    for (const auto& call : calls) {
        if (call.name == "AddRectangle") {
            found = true;
            EXPECT_EQ(call.device.at(0).x, 0) << "view (30, 20) lands on window (0, 0)";
            EXPECT_EQ(call.device.at(0).y, 0);
        }
    }
    EXPECT_TRUE(found);
    EXPECT_FALSE(bridge_->IsPainting());
    // The point lies outside the region just painted, yet the answer is yes: once the paint is
    // over there is no region left to limit anything.
    EXPECT_TRUE(bridge_->IsPointInUpdateRegion(CZRPoint(300, 300))) << "no region after a paint";

    const std::vector<CZRRect> empty;
    bridge_->WindowPaint(&empty);
    // A rectangle of zero width holds no pixels, so it must count as empty although the list has
    // an entry.
    const std::vector<CZRRect> degenerate = {CZRRect(5, 5, 5, 9)};
    bridge_->WindowPaint(&degenerate);
    EXPECT_TRUE(view_.Take().empty()) << "an empty update region paints nothing";
    EXPECT_EQ(window().presented.size(), 1u);
    // Still the one painter of the first paint: the check for an empty region comes before a
    // painter is made.
    EXPECT_EQ(window().paintersMade, 1);
}

// The region questions must be answered from inside Draw. Here scroll origin and scale change
// nothing, so view and window coordinates agree.
TEST_F(BridgeTest, TheUpdateRegionIsKnownWhilePainting) {
    struct RegionView : CZRView {
        std::vector<bool> answers;
        void Draw(IKVGraphics*, CZRRect) override {
            answers.push_back(IsPointInUpdateRegion(CZRPoint(20, 20)));
            answers.push_back(IsPointInUpdateRegion(CZRPoint(200, 200)));
            // Overlap is enough: this rectangle covers the region's corner from (45, 35) to (50,
            // 40). The next one starts at (60, 60), past both edges, and is refused.
            answers.push_back(IsRectInUpdateRegion(CZRRect(45, 35, 100, 100)));
            answers.push_back(IsRectInUpdateRegion(CZRRect(60, 60, 100, 100)));
        }
    } probe;
    bridge_->AddListener(&probe);
    const std::vector<CZRRect> region = {CZRRect(10, 10, 50, 40)};
    bridge_->WindowPaint(&region);
    EXPECT_EQ(probe.answers, (std::vector<bool>{true, false, true, false}));
    // The probe is a local and dies before the fixture's bridge, so it has to leave the list
    // first.
    bridge_->RemoveListener(&probe);
}

// Width and height grow separately: 400 by 300 followed by a window of 200 by 500 gives 400 by
// 500, and 300 by 200 then fits without a new allocation.
TEST_F(BridgeTest, TheOffscreenSurfaceGrowsAndNeverShrinks) {
    EXPECT_EQ(window().offscreenWidth, 400);
    EXPECT_EQ(window().offscreenHeight, 300);
    // Setting up the fixture has already resized the surface, so the test compares against this
    // count and not against 0.
    const int32_t resizes = window().offscreenResizes;
    bridge_->WindowSize(200, 500);
    EXPECT_EQ(window().offscreenWidth, 400);
    EXPECT_EQ(window().offscreenHeight, 500);
    bridge_->WindowSize(300, 200);
    EXPECT_EQ(window().offscreenResizes, resizes + 1) << "a smaller size allocates nothing";
    EXPECT_EQ(view_.Take(), (std::vector<std::string>{"OnResize(200,500)", "OnResize(300,200)"}));
}

// When a key gives a character, its code replaces the key code in KeyDown and KeyUp too: 'A' typed
// as u'a' is reported as 97. Without a character the key code itself is sent, and the arrow keys
// send their move first. Delete sends KeyDown alone.
TEST_F(BridgeTest, KeysGiveCharacterOrMoveBeforeKeyDown) {
    struct KeyCase {
        int32_t vk;
        char16_t ch;
        uint32_t flags;
        std::vector<std::string> expected;
    };
    const KeyCase cases[] = {
        {'A', u'a', 0, {"Char(97,0)", "KeyDown(97,0)"}},
        {'A', u'A', kZRShift, {"Char(65,1)", "KeyDown(65,1)"}},
        {kVkLeft, 0, kZRCtrl, {"MoveLeft", "KeyDown(37,2)"}},
        {kVkDown, 0, 0, {"MoveDown", "KeyDown(40,0)"}},
        {kVkDelete, 0, 0, {"KeyDown(46,0)"}},
        {kVkF1, 0, kZRAlt, {"KeyDown(112,4)"}},
    };
    for (const KeyCase& c : cases) {
        bridge_->WindowKeyDown(c.vk, c.ch, c.flags);
        EXPECT_EQ(view_.Take(), c.expected) << "key " << c.vk;
    }
    bridge_->WindowKeyUp('A', u'a', 0);
    bridge_->WindowKeyUp(kVkHome, 0, 0);
    EXPECT_EQ(view_.Take(), (std::vector<std::string>{"KeyUp(97)", "KeyUp(36)"}));
}

// The bridge makes up the Enter event itself, on the first move and again on the first move after
// a leave. A leave carries no position and reaches the view as (0, 0). Points left of the window
// are passed on unchanged.
TEST_F(BridgeTest, MouseEntersBeforeItMovesAgainAfterALeave) {
    bridge_->WindowMouseMove(5, 6, 0);
    bridge_->WindowMouseMove(7, 8, 0);
    bridge_->WindowMouseLeave();
    bridge_->WindowMouseMove(-20, 9, 0);
    EXPECT_EQ(view_.Take(),
              (std::vector<std::string>{"Enter(5,6)", "Move(5,6)", "Move(7,8)", "Leave(0,0)",
                                        "Enter(-20,9)", "Move(-20,9)"}));
}

// The view hears both presses, but the return value speaks for the bridge alone: false for the
// left button even though the view's handler returned 1, true for the middle one, which also goes
// to the plane.
TEST_F(BridgeTest, OnlyTheMiddlePressIsHandledByTheBridge) {
    EXPECT_FALSE(bridge_->WindowMouseButton(CZRNotificationMouse::kLButtonDown, -15, -3, 0));
    EXPECT_EQ(plane_.middlePresses, 0);
    EXPECT_TRUE(bridge_->WindowMouseButton(CZRNotificationMouse::kMButtonDown, 4, 5, 0));
    EXPECT_EQ(plane_.middlePresses, 1);
    EXPECT_EQ(view_.Take(), (std::vector<std::string>{"LDown(-15,-3)", "MDown(4,5)"}));
}

TEST_F(BridgeTest, CursorKindsAndSystemColours) {
    EXPECT_EQ(bridge_->GetCursorKind(), 1);
    bridge_->SetCursorKind(1);
    // Kind 1 is already in force, so the window is not asked to change its shape. Repeating kind 5
    // further down is dropped in the same way.
    EXPECT_EQ(window().cursorShapeCalls, 0);
    bridge_->SetCursorKind(5);
    bridge_->SetCursorKind(5);
    EXPECT_EQ(window().cursorShapeCalls, 1);
    EXPECT_EQ(window().cursorShape, 5);
    EXPECT_EQ(bridge_->GetCursorKind(), 5);

    EXPECT_EQ(bridge_->GetSystemColor(1), window().colors[1]);
    // Index 1 is looked up among the window's colours, whereas 7 and -3 come back as the value
    // passed in, the negative one merely converted to the colour type.
    EXPECT_EQ(bridge_->GetSystemColor(7), 7u);
    EXPECT_EQ(bridge_->GetSystemColor(-3), static_cast<COLORREF>(-3));
}

// The expand button is centred with whole numbers: the middle of 21 by 11 is (10, 5), so the 8 by
// 8 box starts at (6, 1) and the strokes reach 2 to either side of the middle.
TEST_F(BridgeTest, ServiceGlyphs) {
    CKVRecordingGraphics g;
    bridge_->DrawExpandButton(&g, CZRRect(0, 0, 21, 11), false);
    const auto lines = g.Calls("AddLine");
    ASSERT_EQ(lines.size(), 2u) << "collapsed: a plus";
    EXPECT_EQ(lines[0]->args, (std::vector<double>{8, 5, 12, 5}));
    EXPECT_EQ(lines[1]->args, (std::vector<double>{10, 3, 10, 7}));
    EXPECT_EQ(g.Last("AddRectangle")->args, (std::vector<double>{6, 1, 8, 8}));
    g.Clear();
    bridge_->DrawExpandButton(&g, CZRRect(0, 0, 21, 11), true);
    EXPECT_EQ(g.Count("AddLine"), 1u) << "expanded: a minus";

    g.Clear();
    // With both last arguments null the built-in colours are used. In the expected values 0x46 is
    // the alpha of 70, 0x96 the fill's blue of 150 and 0x32 the pen's darker blue of 50.
    bridge_->DrawSelectionRect(&g, CZRRect(1, 2, 3, 4), nullptr, nullptr);
    const auto* fill = g.Last("FillAndStrokePath");
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(KVColorToArgb(fill->brush->color1), 0x46000096u) << "blue 150 at alpha 70";
    EXPECT_EQ(KVColorToArgb(fill->pen->color), 0x46000032u);

    g.Clear();
    bridge_->DrawCheckBox(&g, CZRRect(10, 10, 43, 20), true);
    const auto* bitmap = g.Last("DrawBitmapContext");
    ASSERT_NE(bitmap, nullptr);
    // 13-pixel frame centred across 33; the 10-high rectangle is smaller than the frame.
    EXPECT_EQ(bitmap->args.at(0), 20);
    EXPECT_EQ(bitmap->args.at(1), 10);
}

// The strip is one bitmap with the frames side by side, so a row is 2 * n pixels long and the
// second frame's pixels start n further along the same row.
TEST(CheckBoxStrip, TwoEqualFramesOffFirst) {
    const KVBMContext& strip = hmp::view::CheckBoxStrip();
    const int n = hmp::view::kCheckBoxFrameSize;
    ASSERT_EQ(strip.GetWidth(), 2 * n);
    ASSERT_EQ(strip.GetHeight(), n);
    int offInk = 0;
    int onInk = 0;
    // Stops one pixel short on every side, which leaves the border drawn in both frames out of the
    // count.
    for (int y = 1; y < n - 1; ++y) {
        for (int x = 1; x < n - 1; ++x) {
            offInk += strip.GetPixels()[y * 2 * n + x] != 0xFFFFFFFFu;
            onInk += strip.GetPixels()[y * 2 * n + n + x] != 0xFFFFFFFFu;
        }
    }
    EXPECT_EQ(offInk, 0) << "the off frame is empty inside";
    EXPECT_GT(onInk, 8) << "the on frame carries a tick";
    // The same pixel, row 6 and column 4, is read from the single frame with a row length of n and
    // from the strip with 2 * n. This shows that CheckBoxFrame cuts out the right half.
    EXPECT_EQ(hmp::view::CheckBoxFrame(true).GetPixels()[6 * n + 4],
              strip.GetPixels()[6 * 2 * n + n + 4]);
}

// Printing runs in a fixed order: prepare, which returns the page count, begin, one call for each
// page counted from 1, and end. The probe's log has to show that same order.
TEST_F(BridgeTest, PrintingAsksThePageCountAndPrintsEachPage) {
    view_.pages = 3;
    CZRPrinterInfo info;
    info.printer_dpi_x = info.printer_dpi_y = 600;
    info.screen_dpi_x = info.screen_dpi_y = 96;
    EXPECT_EQ(bridge_->PreparePrinting(info), 3);
    // Preparing also stores the printer data in the application object, where other code can read
    // the resolution.
    EXPECT_EQ(GetZRApplication()->GetPrinterInfo()->printer_dpi_x, 600);
    bridge_->BeginPrinting();
    for (int32_t page = 1; page <= 3; ++page) {
        // A new painter for every page, as the bridge must take up and let go of its painter page
        // by page.
        CKVRecordingGraphics paper;
        bridge_->PrintOnePage(&paper, page, false, true);
        EXPECT_TRUE(paper.GetOutputFlag());
        EXPECT_EQ(paper.Transform().m11, 1.0) << "paper is not scaled";
    }
    bridge_->EndPrinting();
    EXPECT_EQ(view_.Take(),
              (std::vector<std::string>{"Begin", "PrintPage(1,current)", "PrintPage(2,current)",
                                        "PrintPage(3,current)", "End"}));
    EXPECT_FALSE(bridge_->IsPainting()) << "the print painter is gone after its page";

    CKVRecordingGraphics preview;
    bridge_->PrintOnePage(&preview, 1, true, false);
    // A preview is drawn with screen units, so it is enlarged by the ratio of the resolutions, 600
    // / 96 = 6.25, whereas the paper pages above keep a factor of 1. Its output flag stays off.
    EXPECT_DOUBLE_EQ(preview.Transform().m11, 600.0 / 96.0);
    EXPECT_DOUBLE_EQ(preview.Transform().m22, 600.0 / 96.0);
    EXPECT_FALSE(preview.GetOutputFlag());
}

// A layout may need the printer's text measures before the first page. The bridge lends the
// painter for the begin call with its output flag off, and the view sees "measuring" although the
// flag was on when passed in.
TEST_F(BridgeTest, ThePrintersPainterMeasuresForTheLayoutWithoutPrinting) {
    CKVRecordingGraphics printer;
    printer.SetOutputFlag(true);
    bridge_->BeginPrinting(&printer);
    EXPECT_EQ(view_.Take(), (std::vector<std::string>{"Begin(measuring)"}));
    EXPECT_FALSE(bridge_->IsPainting()) << "the painter is lent for the layout only";
    bridge_->PrintOnePage(&printer, 1, false, true);
    EXPECT_EQ(view_.Take(), (std::vector<std::string>{"PrintPage(1,current)"}));
    // The flag has to be back on for the page itself, or a painter switched off for measuring
    // would print nothing.
    EXPECT_TRUE(printer.GetOutputFlag());
    bridge_->EndPrinting();
}

// A plain view leaves the page count as it was, so the starting value of 1 comes out. The test has
// its own plane to keep the fixture's probe, which does answer, out of it.
TEST_F(BridgeTest, WithoutAPrintingDelegateOnePageIsPrinted) {
    FakeViewPlane plane;
    CZRView plain;
    plane.GetView()->AddListener(&plain);
    EXPECT_EQ(plane.GetView()->PreparePrinting(CZRPrinterInfo{}), 1);
}

// A window system that keeps what a drag offered instead of running it.
class CapturingDragSystem : public hmp::platform::InProcessDragDrop {
public:
    // Holds a copy of the bytes, because the storage medium they came from is released as soon as
    // they have been read.
    struct Offer {
        uint32_t format;
        std::vector<uint8_t> bytes;
    };
    // The results go to outside variables, because ownership of this object passes to the platform
    // layer and the test keeps no pointer to it. All three must be set before a drag starts.
    std::vector<Offer>* offers;
    uint32_t* allowed;
    int* drags;

    // Stands in for the modal drag loop: it reads each offered format once, then reports a
    // cancelled drag, so the source has nothing to follow up.
    hmp::platform::HRESULT DoDragDrop(hmp::platform::IDataObject* data, hmp::platform::IDropSource*,
                                      uint32_t allow, uint32_t* effect) override {
        // Counted before anything can fail, so the count means drags started, not drags read to
        // the end.
        ++*drags;
        *allowed = allow;
        hmp::platform::IEnumFORMATETC* formats = nullptr;
        if (data->EnumFormatEtc(hmp::platform::DATADIR_GET, &formats) != hmp::platform::S_OK ||
            formats == nullptr) {
            *effect = hmp::platform::DROPEFFECT_NONE;
            return hmp::platform::DRAGDROP_S_CANCEL;
        }
        hmp::platform::FORMATETC f;
        uint32_t fetched = 0;
        // Fetches one format at a time; the enumerator ends the loop by returning something other
        // than S_OK.
        while (formats->Next(1, &f, &fetched) == hmp::platform::S_OK && fetched == 1) {
            hmp::platform::STGMEDIUM m;
            if (data->GetData(f, &m) == hmp::platform::S_OK) {
                // The bytes must be copied before the medium is released on the next line, since
                // the release gives up the memory they are in.
                offers->push_back({f.cfFormat, *m.hGlobal});
                hmp::platform::ReleaseStgMedium(&m);
            }
        }
        // The enumerator was handed over with a reference that belongs to the caller, so it is
        // released here.
        formats->Release();
        *effect = hmp::platform::DROPEFFECT_NONE;
        return hmp::platform::DRAGDROP_S_CANCEL;
    }
};

// Adds a drag system that records to the bridge fixture, so that these tests can look at what a
// drag would offer.
class DragStartTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        // The pointers are filled in while the object is still held here; after the move below
        // this variable is empty.
        auto system = std::make_unique<CapturingDragSystem>();
        system->offers = &offers_;
        system->allowed = &allowed_;
        system->drags = &drags_;
        hmp::platform::SetDragDropSystem(std::move(system));
    }
    void TearDown() override {
        // Takes the recording system out again. It points to members of this fixture, and a later
        // drag would write to them after they are gone.
        hmp::platform::SetDragDropSystem(std::make_unique<hmp::platform::InProcessDragDrop>());
    }
    std::vector<CapturingDragSystem::Offer> offers_;
    uint32_t allowed_ = 0;
    int drags_ = 0;
};

// Traces four requested formats to three offers. Each comes from its own question to the view, and
// the offers appear in the order of the request.
TEST_F(DragStartTest, TextImageAndARegisteredFormatAreOfferedForCopyOnly) {
    // Returns the program's own number for the format. What the data object offers is the system
    // format that belongs to it, so the check further down looks it up through GetSystemFormats.
    const int32_t task = GetClpBrdFormatManager().RegisterClipboardFormatName(u"CBF_QP_TASK");
    const uint32_t pixels[] = {0xFF112233, 0x80445566};
    KVBMContext picture;
    picture.CreateFromPixels(2, 1, pixels);
    view_.dragText = u"Kick-off";
    view_.dragImage = &picture;
    view_.dragBlock = {1, 2, 3};

    const int32_t formats[] = {g_cfZRUnicodeString, g_cfZRImage, g_cfZRRtfText, task};
    bridge_->DoDragDrop(formats, 4);

    EXPECT_EQ(drags_, 1);
    EXPECT_EQ(allowed_, hmp::platform::DROPEFFECT_COPY);
    ASSERT_EQ(offers_.size(), 3u) << "rich text adds nothing";
    EXPECT_EQ(offers_[0].format, hmp::platform::kCfUnicodeText);
    EXPECT_EQ(hmp::platform::TextFromBlock(offers_[0].bytes.data(), offers_[0].bytes.size()),
              u"Kick-off");
    // Eight characters and the terminator are 9 units of 2 bytes each, which makes 18.
    EXPECT_EQ(offers_[0].bytes.size(), 18u) << "eight characters and the terminator";
    EXPECT_EQ(offers_[1].format, hmp::platform::kCfDib);
    hmp::platform::ArgbImage decoded;
    ASSERT_TRUE(hmp::platform::DecodeDib(offers_[1].bytes.data(), offers_[1].bytes.size(), &decoded,
                                         nullptr));
    EXPECT_EQ(decoded.width, 2);
    EXPECT_EQ(decoded.pixels.at(0), 0xFF112233u);
    EXPECT_EQ(offers_[2].format, GetClpBrdFormatManager().GetSystemFormats(task).at(0));
    EXPECT_EQ(offers_[2].bytes, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(CurrentDropSource(), nullptr) << "the drop source lives only during the drag";
}

// Separates two cases that look alike: a known format that yields no data leaves an empty offer
// but the drag still runs, while an unknown format stops it before it starts.
TEST_F(DragStartTest, NothingOfferedStillDragsAndAnUnknownFormatAbandonsTheDrag) {
    const int32_t rtf[] = {g_cfZRRtfText};
    bridge_->DoDragDrop(rtf, 1);
    EXPECT_EQ(drags_, 1);
    EXPECT_TRUE(offers_.empty());

    view_.dragText = u"x";
    // The first entry could be offered, as the text is set. The unknown second entry must still
    // stop the whole drag and not just be left out.
    const int32_t unknown[] = {g_cfZRUnicodeString, 4242};
    bridge_->DoDragDrop(unknown, 2);
    // A null list and a count of 0 end the call before any drag, so the counter stays at the 1
    // from the first call.
    bridge_->DoDragDrop(nullptr, 3);
    bridge_->DoDragDrop(unknown, 0);
    EXPECT_EQ(drags_, 1);
}

}  // namespace

namespace {

// The controller keeps one tool per window, so a second text replaces the first instead of adding
// another. Calls that have no effect must not reach the window, which the count of sets checks.
TEST(ToolTips, OneToolPerWindowAndRemovingNothingDoesNothing) {
    FakeViewPlane plane;
    CZRView view;
    plane.GetView()->AddListener(&view);
    IZRToolTipController* tips = GetToolTipController();
    EXPECT_EQ(tips, GetToolTipController());

    tips->RemoveToolTip(&view);
    EXPECT_EQ(plane.window.toolTipSets, 0) << "no tip, nothing to remove";
    // A null view names no window; the call has to return without harm and nothing more is asked
    // of it.
    tips->SetToolTip(u"Drag to move the task", nullptr);

    tips->SetToolTip(u"Drag to move the task", &view);
    tips->SetToolTip(u"Drag to change the duration", &view);
    // HasTool belongs to the concrete class and not to the interface. The unchecked cast relies on
    // GetToolTipController returning an object of that class.
    auto* controller = static_cast<CWZRToolTipController*>(tips);
    EXPECT_TRUE(controller->HasTool(&plane.window));
    EXPECT_EQ(plane.window.toolTip, u"Drag to change the duration");

    tips->RemoveToolTip(&view);
    EXPECT_FALSE(controller->HasTool(&plane.window));
    // Removing a tip sends an empty text to the window, so it adds to the count of sets. The count
    // is therefore taken afresh below.
    EXPECT_EQ(plane.window.toolTip, u"");
    const int32_t sets = plane.window.toolTipSets;
    tips->RemoveToolTip(&view);
    EXPECT_EQ(plane.window.toolTipSets, sets);

    // A view that was never attached has no window to show a tip on, so setting one leaves the
    // other window untouched.
    CZRView detached;
    tips->SetToolTip(u"nowhere", &detached);
    EXPECT_EQ(plane.window.toolTipSets, sets);
}

}  // namespace

namespace {

// Covers the order of destruction. The derived part with the window member goes first, then the
// base part with the bridge, so the bridge has to remember its drop registration and cannot ask
// GetWindow for it any more.
TEST(ViewPlane, DestroyingThePlaneRevokesTheDropTargetWithoutAskingThePlane) {
    struct BarePlane : CWZRViewPlane {
        hmp::test::FakeViewWindow window;
        hmp::view::IViewWindow* GetWindow() override { return &window; }
    };
    auto* system =
        dynamic_cast<hmp::platform::InProcessDragDrop*>(&hmp::platform::DragDropSystem());
    ASSERT_NE(system, nullptr);
    auto plane = std::make_unique<BarePlane>();
    // Copied out now, because the window it is read from no longer exists when the last check
    // needs it.
    const hmp::platform::WindowHandle handle = plane->window.handle;
    plane->GetView()->RegisterDropTarget();
    // Makes sure a target was registered at all; without this the null at the end would prove
    // nothing.
    EXPECT_NE(system->TargetOf(handle), nullptr);
    plane.reset();  // the bridge goes with the plane's base part, after the window member
    EXPECT_EQ(system->TargetOf(handle), nullptr);
}

}  // namespace
