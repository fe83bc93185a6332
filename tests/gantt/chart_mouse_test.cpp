// The Gantt chart's mouse tools on a chart kernel over a fake view host: the cursors over a
// bar's handles, resizing a bar by its edge, the link drag from one bar onto another and the
// header strip the tools ignore. Scripted steps (event, flags, point) with the state after
// each; a recording listener reads the draw-kernel events.
//
//   window 400 x 300, header strip 40 high where a test sets it
//   a: task 50..150 on row 45 (y 40..50), deadline at 120
//   b: task 200..300 on row 100 (y 95..105)
//   p: phase 50..150 on row 140 (y 135..145)
//   link a -> b, finish-start

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart_kernel_fixture.h"
#include "drawing/draw_manager_view.h"
#include "drawing/handle_zones.h"
#include "drawing/selection_manager.h"
#include "drawing/state_manager.h"
#include "drawing/wysiwyg_manager.h"
#include "tests/support/fake_view_window.h"
#include "tests/support/recording_graphics.h"

namespace hmp::gantt::test {
namespace {

using hmp::drawing::kEventEndUserDrag;
using hmp::drawing::kEventMoveDrawing;
using hmp::drawing::kEventResizeDrawing;

constexpr int32_t kNothing = CZRDStateManager::kNothing;
constexpr int32_t kMouseOn = CZRDStateManager::kMouseOn;
constexpr int32_t kHolding = CZRDStateManager::kHolding;
constexpr int32_t kMoving = CZRDStateManager::kWYSIWYG;
constexpr int32_t kLinking = CZRDStateManager::kUserDrag;

class Events : public CZRDDrawKernelEventListener {
public:
    explicit Events(CZRDDrawManager& manager) : manager_(manager) {
        manager_.GetEventManager().AddListener(this);
    }
    ~Events() override { manager_.GetEventManager().RemoveListener(this); }
    int32_t OnEvent(const CZRDDrawKernelEvent& event) override {
        ids.push_back(event.GetEventID());
        if (const auto* end = dynamic_cast<const CZRDDrawKernelEventEndUserDrag*>(&event)) {
            source = end->GetSource();
            target = end->GetTarget();
            point = end->GetPoint();
        }
        if (const auto* resize = dynamic_cast<const CZRDDrawKernelEventResizeDrawing*>(&event)) {
            resized_to = resize->GetSize();
        }
        return 0;
    }
    int Count(int32_t id) const {
        int n = 0;
        for (int32_t i : ids) {
            n += i == id ? 1 : 0;
        }
        return n;
    }
    std::vector<int32_t> ids;
    IZRDDrawing* source = nullptr;
    IZRDDrawing* target = nullptr;
    CZRPoint point;
    CZRSize resized_to;

private:
    CZRDDrawManager& manager_;
};

struct Step {
    char what;  // m move, d left down, u left up
    double x, y;
    int32_t state_after;
};

struct Chart : ChartKernel {
    explicit Chart(double header = 0.0) {
        Manager().GetView().AttachHost(&host);
        Manager().SetHeaderHeight(header);
        a = Bar(50, 150, 45);
        b = Bar(200, 300, 100);
        p = Bar(50, 150, 140, CQLDTaskDrawing::kPhase);
        InBracket([&] { a->SetDeadline(120, true); });
        link = Link(CQLDGanttLink::kFinishStart, a, b);
        Undo().ClearAll();
    }
    ~Chart() { Manager().GetView().DetachHost(); }

    void Run(const std::vector<Step>& steps) {
        CZRDDrawManagerView& view = Manager().GetView();
        for (size_t i = 0; i < steps.size(); ++i) {
            const Step& s = steps[i];
            switch (s.what) {
                case 'm':
                    view.OnMouseMove(s.x, s.y, 0);
                    break;
                case 'd':
                    view.OnLButtonDown(s.x, s.y, 0);
                    break;
                case 'u':
                    view.OnLButtonUp(s.x, s.y, 0);
                    break;
                default:
                    FAIL() << "unknown step " << s.what;
            }
            EXPECT_EQ(Manager().GetCurrentStateId(), s.state_after)
                << "after step " << i << " '" << s.what << "' at " << s.x << "," << s.y;
        }
    }

    std::vector<CZRDDrawing*> Selected() { return Manager().GetSelectionManager()->GetDrawings(); }

    hmp::test::FakeViewHost host;
    CQLDTaskDrawing* a = nullptr;
    CQLDTaskDrawing* b = nullptr;
    CQLDTaskDrawing* p = nullptr;
    CQLDGanttLink* link = nullptr;
};

// --- handles and cursors ----------------------------------------------------------------------

TEST(ChartMouse, TaskBarsHaveTheKernelsLeftAndRightResizeHandlesOnly) {
    Chart k;
    for (CQLDTaskDrawing* bar : {k.a, k.p}) {
        const bool task = bar == static_cast<CQLDTaskDrawing*>(k.a);
        for (int bit = 0; bit < 8; ++bit) {
            CZRDActiveZone* handle = bar->FindZone(hmp::drawing::HandleRecord(bit));
            if (bit < 2) {
                ASSERT_NE(handle, nullptr) << bit;
                EXPECT_EQ(handle->IsVisible(), task) << bit;
                EXPECT_EQ(handle->GetCursor(), CZRDActiveZone::kCursorResizeLeftRight);
            } else {
                EXPECT_EQ(handle, nullptr) << bit;
            }
        }
    }
    // The kernel's layout on a bar 100 x 10: 8-unit bands centred on the edges.
    CZRDActiveZone* right = k.a->FindZone(ZR_CLASS_ID(CZRDHRActiveZone));
    EXPECT_EQ(right->GetOrigin().x, 96.0);
    EXPECT_EQ(right->GetSize().cx, 8.0);
    // They follow the bar's width.
    k.InBracket([&] { k.a->SetBarSpan(50, 170, 45); });
    EXPECT_EQ(right->GetOrigin().x, 116.0);
}

TEST(ChartMouse, CursorFollowsTheZoneUnderThePointer) {
    struct Case {
        double x, y;
        int32_t cursor;
        const char* what;
    };
    const Case cases[] = {
        {152, 45, CZRDActiveZone::kCursorResizeLeftRight, "a's right edge"},
        {48, 45, CZRDActiveZone::kCursorResizeLeftRight, "a's left edge (complete handle)"},
        {120, 45, CZRDActiveZone::kCursorHand, "a's deadline handle"},
        {350, 250, CZRDActiveZone::kCursorArrow, "free space"},
    };
    Chart k;
    for (const Case& c : cases) {
        k.Manager().GetView().OnMouseMove(c.x, c.y, 0);
        EXPECT_EQ(k.host.cursorKind, c.cursor) << c.what;
    }
    // A phase shows no resize handle at its end.
    k.Manager().GetView().OnMouseMove(150, 140, 0);
    EXPECT_NE(k.host.cursorKind, CZRDActiveZone::kCursorResizeLeftRight);
}

TEST(ChartMouse, DraggingTheRightEdgeResizesTheBar) {
    Chart k;
    Events events(k.Manager());
    k.Run({{'m', 152, 45, kMouseOn},
           {'d', 152, 45, kHolding},
           {'m', 160, 46, kMoving},
           {'m', 172, 45, kMoving},
           {'u', 172, 45, kMouseOn}});
    EXPECT_EQ(k.a->GetOrigin().x, 50.0);
    EXPECT_EQ(k.a->GetSize().cx, 120.0);
    EXPECT_EQ(k.a->GetSize().cy, 10.0);
    EXPECT_EQ(events.Count(kEventResizeDrawing), 1);
    EXPECT_EQ(events.resized_to.cx, 120.0);
    EXPECT_EQ(events.Count(kEventMoveDrawing), 0);
}

// --- the link drag ----------------------------------------------------------------------------

TEST(ChartMouse, VerticalDragBeyondTenDrawsALinkAndTheReleasePostsOneEvent) {
    Chart k;
    Events events(k.Manager());
    k.Run({{'m', 100, 45, kMouseOn},
           {'d', 100, 45, kHolding},
           {'m', 100, 55, kMoving},  // 10 from the press row: still moving
           {'m', 100, 55.5, kLinking}});
    EXPECT_TRUE(k.a->IsHighlighted());
    EXPECT_EQ(k.Manager().GetLinkDragPoint().x, 100.0);
    EXPECT_EQ(k.Manager().GetLinkDragPoint().y, 45.0);
    k.Run({{'m', 100, 55, kLinking},   // exactly 10: no switch back
           {'m', 100, 54, kMoving},    // within 10: moving again
           {'m', 100, 35.5, kMoving},  // 9.5 above
           {'m', 100, 34.5, kLinking},
           {'m', 250, 100, kLinking}});  // over b
    EXPECT_EQ(k.Manager().GetLinkDragTarget(), k.b);
    EXPECT_TRUE(k.b->IsHighlighted());
    EXPECT_TRUE(k.a->IsHighlighted());
    EXPECT_EQ(k.Manager().GetLinkDragPoint().x, 250.0);
    EXPECT_EQ(k.Manager().GetLinkDragPoint().y, 100.0);

    k.Run({{'u', 250, 100, kMouseOn}});
    ASSERT_EQ(events.Count(kEventEndUserDrag), 1);
    EXPECT_EQ(events.source, static_cast<IZRDDrawing*>(k.a));
    EXPECT_EQ(events.target, static_cast<IZRDDrawing*>(k.b));
    EXPECT_EQ(events.point.x, 250.0);
    EXPECT_EQ(events.point.y, 100.0);
    // The drag is over: no halo, no target, the bar where it was, nothing to undo.
    EXPECT_FALSE(k.a->IsHighlighted());
    EXPECT_FALSE(k.b->IsHighlighted());
    EXPECT_EQ(k.Manager().GetLinkDragTarget(), nullptr);
    EXPECT_EQ(k.a->GetOrigin().x, 50.0);
    EXPECT_EQ(k.a->GetOrigin().y, 40.0);
    EXPECT_EQ(events.Count(kEventMoveDrawing), 0);
    EXPECT_EQ(k.Steps(), 0);
    EXPECT_TRUE(k.Manager().GetWYSIWYGManager()->IsEmpty());
}

TEST(ChartMouse, OnlyBarsBecomeTargets) {
    Chart k;
    Events events(k.Manager());
    const std::vector<CZRPoint> route = ChartKernel::Route(k.link);
    ASSERT_GE(route.size(), 4u);
    // The middle of the link's vertical leg.
    const CZRPoint on_link((route[1].x + route[2].x) / 2, (route[1].y + route[2].y) / 2);
    CZRDActiveZone* under = k.Manager().HitTest(on_link);
    ASSERT_NE(under, nullptr);
    ASSERT_EQ(under->GetParentDrawing(), k.link);

    k.Run({{'m', 100, 45, kMouseOn}, {'d', 100, 45, kHolding}, {'m', 100, 70, kLinking}});
    struct Case {
        CZRPoint at;
        CZRDDrawing* target;
        const char* what;
    };
    const Case cases[] = {
        {CZRPoint(250, 100), k.b, "a task bar"},       {on_link, nullptr, "a link"},
        {CZRPoint(100, 140), k.p, "a phase"},          {CZRPoint(350, 250), nullptr, "free space"},
        {CZRPoint(220, 100), k.b, "a task bar again"},
    };
    for (const Case& c : cases) {
        k.Run({{'m', c.at.x, c.at.y, kLinking}});
        EXPECT_EQ(k.Manager().GetLinkDragTarget(), c.target) << c.what;
        EXPECT_EQ(k.b->IsHighlighted(), c.target == k.b) << c.what;
        EXPECT_EQ(k.p->IsHighlighted(), c.target == k.p) << c.what;
        EXPECT_FALSE(k.link->IsHighlighted()) << c.what;
    }
    // Released over free space: the event names no target.
    k.Run({{'u', 350, 250, kNothing}});
    ASSERT_EQ(events.Count(kEventEndUserDrag), 1);
    EXPECT_EQ(events.source, static_cast<IZRDDrawing*>(k.a));
    EXPECT_EQ(events.target, nullptr);
}

TEST(ChartMouse, RubberBandIsPaintedFromTheSourceCentreToThePointer) {
    Chart k;
    k.Run({{'m', 100, 45, kMouseOn}, {'d', 100, 45, kHolding}, {'m', 100, 70, kLinking}});
    k.Run({{'m', 240, 98, kLinking}});
    hmp::test::CKVRecordingGraphics graphics;
    k.Manager().Paint(graphics, CZRRect(0, 0, 400, 300));
    const std::vector<std::string> names = graphics.Names();
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names[names.size() - 3], "BeginPath");
    EXPECT_EQ(names[names.size() - 2], "AddLine");
    EXPECT_EQ(names.back(), "StrokePath");
    EXPECT_EQ(graphics.Last("AddLine")->args, (std::vector<double>{100, 45, 240, 98}));
    const CKVPen& pen = *graphics.Last("StrokePath")->pen;
    EXPECT_EQ(pen.width, 1.0);
    EXPECT_EQ(pen.kind, hmp::ui::kPenSolid);
    // The band's reach is repainted; the gesture's bracket hands it on when it ends.
    k.host.invalidated.clear();
    k.Run({{'m', 260, 120, kLinking}, {'u', 260, 120, kNothing}});
    bool covers_band = false;
    for (const CZRRect& r : k.host.invalidated) {
        covers_band = covers_band || (r.ContainsPoint(260, 120) && r.ContainsPoint(100, 45));
    }
    EXPECT_TRUE(covers_band);
    // No band once the drag is over.
    graphics.Clear();
    k.Manager().Paint(graphics, CZRRect(0, 0, 400, 300));
    for (const auto* call : graphics.Calls("AddLine")) {
        EXPECT_FALSE(call->args[0] == 100 && call->args[1] == 45) << "a band is left";
    }
}

TEST(ChartMouse, OnlyASelectedBarSwitchesToALinkDrag) {
    // Asked outside a move (as during a link drag): true nearer than 10 to the press row.
    struct Case {
        const char* selected;  // "" none, "a" the bar, "link" the link
        double dy;
        bool switches;
    };
    const Case cases[] = {{"a", 9.5, true}, {"a", 10, false}, {"a", -9.5, true},
                          {"a", 30, false}, {"", 5, false},   {"link", 5, false}};
    for (const Case& c : cases) {
        Chart k;
        const std::string which = c.selected;
        k.Run({{'m', 100, 45, kMouseOn}, {'d', 100, 45, kHolding}, {'u', 100, 45, kMouseOn}});
        k.Manager().ClearSelection();
        if (which == "a") {
            k.Manager().SelectDrawing(k.a);
        } else if (which == "link") {
            k.Manager().SelectDrawing(k.link);
        }
        EXPECT_EQ(k.Manager().CanSwitchDragMode(CZRPoint(100, 45 + c.dy)), c.switches)
            << which << " " << c.dy;
    }
}

// --- the header strip -------------------------------------------------------------------------

TEST(ChartMouse, PressesInTheHeaderStripSelectNothing) {
    struct Case {
        double scroll_y;  // the view's scroll origin
        double view_y;    // where the press lands, in view coordinates
        bool selects;
    };
    // Bar a covers view y 40..50; the window shows view y scroll_y and below.
    const Case cases[] = {
        {0, 40, false}, {0, 40.5, true}, {0, 45, true}, {5, 44, false}, {5, 45.5, true}};
    for (const Case& c : cases) {
        Chart k(40);
        k.host.origin = CZRPoint(0, c.scroll_y);
        k.Manager().GetView().OnMouseMove(100, c.view_y, 0);
        k.Manager().GetView().OnLButtonDown(100, c.view_y, 0);
        EXPECT_EQ(k.Selected().size(), c.selects ? 1u : 0u) << c.scroll_y << " " << c.view_y;
        EXPECT_EQ(k.Manager().GetCurrentStateId(), c.selects ? kHolding : kNothing)
            << c.scroll_y << " " << c.view_y;
    }
}

TEST(ChartMouse, HeaderStripEndsALinkDragAsACancel) {
    // A move into the strip leaves the view; a release there without that move cancels too.
    for (bool move_first : {true, false}) {
        Chart k(40);
        Events events(k.Manager());
        k.Run({{'m', 100, 45, kMouseOn},
               {'d', 100, 45, kHolding},
               {'m', 100, 60, kLinking},
               {'m', 250, 100, kLinking}});
        ASSERT_TRUE(k.b->IsHighlighted());
        if (move_first) {
            k.Run({{'m', 250, 30, kNothing}});
        }
        k.Run({{'u', 250, 30, kNothing}});
        EXPECT_EQ(events.Count(kEventEndUserDrag), 0) << move_first;
        EXPECT_FALSE(k.a->IsHighlighted()) << move_first;
        EXPECT_FALSE(k.b->IsHighlighted()) << move_first;
        EXPECT_EQ(k.a->GetOrigin().y, 40.0);
        EXPECT_EQ(k.Steps(), 0);
        // The next press below the strip starts afresh.
        k.Run({{'m', 250, 100, kMouseOn}, {'d', 250, 100, kHolding}, {'u', 250, 100, kMouseOn}});
        EXPECT_EQ(k.Selected(), std::vector<CZRDDrawing*>{k.b});
    }
}

TEST(ChartMouse, ResetClearsTheHeaderAndResetStateDropsTheGesture) {
    Chart k(40);
    k.Run({{'m', 100, 45, kMouseOn}, {'d', 100, 45, kHolding}});
    k.Manager().ResetState();
    EXPECT_EQ(k.Manager().GetCurrentStateId(), kNothing);
    EXPECT_EQ(k.Manager().GetStateManager()->GetHotZone(), nullptr);
    k.Manager().Reset();
    EXPECT_EQ(k.Manager().GetHeaderHeight(), 0.0);
}

}  // namespace
}  // namespace hmp::gantt::test
