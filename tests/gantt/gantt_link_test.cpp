// Links between task bars: the route by type and bar positions, the link's box, following the
// bars, visibility, undo, storage and the arrow head.
#include <gtest/gtest.h>

#include <algorithm>

#include "chart_kernel_fixture.h"
#include "drawing/inner_message.h"
#include "tests/support/recording_graphics.h"

namespace hmp::gantt::test {
namespace {

using hmp::test::RecordedCall;

// Checks the links that join two task bars by building small charts in a ChartKernel and comparing
// routes, boxes, visibility and recorded drawing calls with worked numbers. A link takes its
// points from its type and the edges of its two bars, and it hears those bars as a listener, so
// moving, hiding or undoing a bar shows up when the link is read next. Routing either happens at
// once or is put off by a CQLDGanttLinkRouteBatch, which leaves the link marked dirty until the
// outermost batch ends or the route is read. Routes are compared as flat x, y lists in chart
// coordinates, while the link itself stores its points relative to its origin.
constexpr int32_t kFS = CQLDGanttLink::kFinishStart;
constexpr int32_t kFF = CQLDGanttLink::kFinishFinish;
constexpr int32_t kSS = CQLDGanttLink::kStartStart;
constexpr int32_t kSF = CQLDGanttLink::kStartFinish;

// Two bars, (from x, from right, from centre) and (to ...), and the route in chart points.
struct RouteCase {
    // Shown in each failure message, since all the cases run inside one test.
    const char* name;
    int32_t type;
    // The rows below are filled by position, so the order left, right, centre must hold for both
    // bars; swapping two fields would still compile.
    double fx, fr, fy;
    double tx, tr, ty;
    // Flat x, y pairs, so the number of points is half the length.
    std::vector<double> route;
};

// The legs are 10 long. Finish-start needs a gap of 20 to hold two of them and gets four points;
// below that the route takes six, turning back to 10 before the successor. With 19.9 the second
// leg stands at 69.9 - 10 = 59.9, left of the first at 60. Finish-finish puts its leg 10 right of
// the larger right edge, max(50, 90) + 10 = 100, and start-start 10 left of the smaller left edge,
// min(10, 5) - 10 = -5.
TEST(GanttLinkRoute, PointsByTypeAndPlace) {
    const RouteCase cases[] = {
        // Finish-start, a gap of exactly 20: straight down between the bars.
        //   [10====50]
        //            +--+
        //               [70====100]
        {"fs gap 20", kFS, 10, 50, 20, 70, 100, 40, {50, 20, 60, 20, 60, 40, 70, 40}},
        // 19.9: no room for one leg, so a detour 10 down towards the lower successor.
        {"fs gap 19.9",
         kFS,
         10,
         50,
         20,
         69.9,
         100,
         40,
         {50, 20, 60, 20, 60, 30, 59.9, 30, 59.9, 40, 69.9, 40}},
        // The successor on the same row, overlapping: the detour goes up.
        {"fs same row",
         kFS,
         10,
         50,
         20,
         30,
         80,
         20,
         {50, 20, 60, 20, 60, 10, 20, 10, 20, 20, 30, 20}},
        // A successor above: the detour goes up too.
        {"fs above", kFS, 10, 50, 40, 40, 80, 20, {50, 40, 60, 40, 60, 30, 30, 30, 30, 20, 40, 20}},
        // Finish-finish, the successor ending earlier: the leg 10 right of the predecessor.
        {"ff earlier", kFF, 10, 50, 20, 20, 40, 40, {50, 20, 60, 20, 60, 40, 40, 40}},
        {"ff later", kFF, 10, 50, 20, 20, 90, 40, {50, 20, 100, 20, 100, 40, 90, 40}},
        // Start-start, the successor starting later: the leg 10 left of the predecessor.
        {"ss later", kSS, 10, 50, 20, 30, 80, 40, {10, 20, 0, 20, 0, 40, 30, 40}},
        {"ss earlier", kSS, 10, 50, 20, 5, 80, 40, {10, 20, -5, 20, -5, 40, 5, 40}},
        // Start-finish mirrors finish-start.
        {"sf gap 20", kSF, 70, 100, 20, 10, 50, 40, {70, 20, 60, 20, 60, 40, 50, 40}},
        {"sf gap 10",
         kSF,
         60,
         100,
         20,
         10,
         50,
         40,
         {60, 20, 50, 20, 50, 30, 60, 30, 60, 40, 50, 40}},
    };
    for (const RouteCase& c : cases) {
        // A fresh kernel for each case keeps the bars and links of one case out of the next.
        ChartKernel k;
        CQLDTaskDrawing* from = k.Bar(c.fx, c.fr, c.fy);
        CQLDTaskDrawing* to = k.Bar(c.tx, c.tr, c.ty);
        CQLDGanttLink* link = k.Link(c.type, from, to);
        ASSERT_NE(link, nullptr) << c.name;
        const std::vector<double> route = Flat(ChartKernel::Route(link));
        // Stops here on a wrong count, because the loop below indexes the expected route by the
        // actual route's length.
        ASSERT_EQ(route.size(), c.route.size()) << c.name;
        for (size_t i = 0; i < route.size(); ++i) {
            // Compared with a tolerance because values such as 69.9 - 10 are not exact in binary.
            EXPECT_NEAR(route[i], c.route[i], 1e-9) << c.name << " at " << i;
        }
        // The link's box is the route's: the points are stored relative to its origin.
        double min_x = c.route[0], min_y = c.route[1], max_x = min_x, max_y = min_y;
        // Steps by two: even entries are x and odd ones y. For the 19.9 case this gives x from 50
        // to 69.9 and y from 20 to 40, so a box of 19.9 by 20.
        for (size_t i = 0; i < c.route.size(); i += 2) {
            min_x = std::min(min_x, c.route[i]);
            max_x = std::max(max_x, c.route[i]);
            min_y = std::min(min_y, c.route[i + 1]);
            max_y = std::max(max_y, c.route[i + 1]);
        }
        EXPECT_NEAR(link->GetOrigin().x, min_x, 1e-9) << c.name;
        EXPECT_NEAR(link->GetOrigin().y, min_y, 1e-9) << c.name;
        EXPECT_NEAR(link->GetSize().cx, max_x - min_x, 1e-9) << c.name;
        EXPECT_NEAR(link->GetSize().cy, max_y - min_y, 1e-9) << c.name;
        // With no buffer the call only reports how many points there are.
        EXPECT_EQ(link->GetRoutePoints(nullptr, 0), static_cast<int32_t>(c.route.size() / 2));
    }
}

// The route keeps its four points even though the second and third coincide at 60, 20. Its height
// would be 40 - 40 style zero for bars at one y, so the box is held at a height of 1.
TEST(GanttLinkRoute, PointsOnOneRowGiveALinkOneHigh) {
    ChartKernel k;
    CQLDGanttLink* link = k.Link(kFS, k.Bar(10, 50, 20), k.Bar(80, 100, 20));
    EXPECT_EQ(Flat(ChartKernel::Route(link)),
              (std::vector<double>{50, 20, 60, 20, 60, 20, 80, 20}));
    EXPECT_EQ(link->GetOrigin().y, 20.0);
    EXPECT_EQ(link->GetSize().cx, 30.0);
    EXPECT_EQ(link->GetSize().cy, 1.0);
}

// Losing the type or an end after routing clears the points but leaves origin and size as they
// were. Each step makes its own link between the same bars, so the second step does not start from
// the link whose type was cleared.
TEST(GanttLinkRoute, NoTypeOrAMissingEndKeepsTheBoxAndDrawsNothing) {
    ChartKernel k;
    CQLDTaskDrawing* a = k.Bar(10, 50, 20);
    CQLDTaskDrawing* b = k.Bar(80, 100, 40);
    for (int step = 0; step < 2; ++step) {
        CQLDGanttLink* link = k.Link(kFS, a, b);
        // Taken before the change, as the expected values are whatever the valid route left
        // behind.
        const CZRPoint origin = link->GetOrigin();
        const CZRSize size = link->GetSize();
        if (step == 0) {
            link->SetLinkType(CQLDGanttLink::kNone);
        } else {
            link->SetToDrawing(nullptr);
        }
        EXPECT_EQ(link->GetRoutePoints(nullptr, 0), 0) << step;
        EXPECT_EQ(link->GetOrigin().x, origin.x);
        EXPECT_EQ(link->GetOrigin().y, origin.y);
        EXPECT_EQ(link->GetSize().cx, size.cx);
        EXPECT_EQ(link->GetSize().cy, size.cy);
        hmp::test::CKVRecordingGraphics graphics;
        link->Draw(graphics, nullptr);
        // The line is stroked and the head filled and stroked, so both kinds of call are counted
        // to show that neither part was painted.
        EXPECT_EQ(graphics.Count("StrokePath") + graphics.Count("FillAndStrokePath"), 0u) << step;
    }
}

// Unlike a link set to kNone after routing, one created with a type beyond the four known ones has
// no earlier box to keep: it sits at 0, 0 with size 1 by 1.
TEST(GanttLinkRoute, TypeAboveFourHasNoPointsAndTheUnitBoxAtZero) {
    ChartKernel k;
    CQLDGanttLink* link = k.Link(7, k.Bar(10, 50, 20), k.Bar(80, 100, 40));
    EXPECT_EQ(link->GetRoutePoints(nullptr, 0), 0);
    EXPECT_EQ(link->GetOrigin().x, 0.0);
    EXPECT_EQ(link->GetOrigin().y, 0.0);
    EXPECT_EQ(link->GetSize().cx, 1.0);
    EXPECT_EQ(link->GetSize().cy, 1.0);
    hmp::test::CKVRecordingGraphics graphics;
    link->Draw(graphics, nullptr);
    EXPECT_EQ(graphics.Count("StrokePath") + graphics.Count("FillAndStrokePath"), 0u);
}

// The return value is the number of points needed, whatever the buffer holds. A caller must
// compare it with its capacity before reading, because a buffer that is too small is left
// untouched rather than partly filled.
TEST(GanttLinkRoute, PointsAreCopiedOnlyIntoABufferThatHoldsThemAll) {
    ChartKernel k;
    CQLDGanttLink* link = k.Link(kFS, k.Bar(10, 50, 20), k.Bar(30, 80, 20));
    // The -1 values are markers: the first one still being there after the call shows that nothing
    // was written.
    CZRPoint few[3] = {{-1, -1}, {-1, -1}, {-1, -1}};
    EXPECT_EQ(link->GetRoutePoints(few, 3), 6);
    EXPECT_EQ(few[0].x, -1.0);
    CZRPoint all[6];
    EXPECT_EQ(link->GetRoutePoints(all, 6), 6);
    // The copied points are relative to the link's origin. The detour reaches back to x = 20, so
    // the first point, 50 in the chart, is stored as 30.
    EXPECT_EQ(all[0].x, 50.0 - link->GetOrigin().x);
}

// --- following the bars -----------------------------------------------------------------------

TEST(GanttLinkFollow, MovingABarReroutesAtOnce) {
    ChartKernel k;
    CQLDTaskDrawing* a = k.Bar(10, 50, 20);
    CQLDTaskDrawing* b = k.Bar(80, 100, 40);
    CQLDGanttLink* link = k.Link(kFS, a, b);
    k.InBracket([&] { b->SetBarSpan(90, 120, 60); });
    // Without a batch the route is already made when the bracket ends, not left for the next read.
    EXPECT_FALSE(link->IsRouteDirty());
    EXPECT_EQ(Flat(ChartKernel::Route(link)),
              (std::vector<double>{50, 20, 60, 20, 60, 60, 90, 60}));
    k.InBracket([&] { a->SetBarSpan(10, 85, 20); });  // now 5 apart: the detour
    EXPECT_EQ(ChartKernel::Route(link).size(), 6u);
    // Moving the bar as the mouse tools do moves the link too; the link never moves itself.
    a->MoveBy(CZRSize(-20, 0));
    // The move takes the bar's right edge from 85 to 65, and the route starts there.
    EXPECT_EQ(ChartKernel::Route(link).front().x, 65.0);
    const CZRPoint before = link->GetOrigin();
    // A link's place follows from its bars, so a move applied to the link itself must leave the
    // origin alone; otherwise it would come loose from its ends.
    link->MoveBy(CZRSize(33, 33));
    EXPECT_EQ(link->GetOrigin().x, before.x);
    EXPECT_EQ(link->GetOrigin().y, before.y);
}

TEST(GanttLinkFollow, HiddenWhileEitherBarIsHidden) {
    ChartKernel k;
    CQLDTaskDrawing* a = k.Bar(10, 50, 20);
    CQLDTaskDrawing* b = k.Bar(80, 100, 40);
    CQLDGanttLink* link = k.Link(kFS, a, b);
    EXPECT_TRUE(link->GetVisibleState());
    // Runs once for each end. In both rounds it is b that moves, so the first round covers a
    // visible bar moving while the other one hides the link.
    for (CQLDTaskDrawing* hidden : {a, b}) {
        hidden->SetShown(false);
        EXPECT_FALSE(link->GetVisibleState());
        // A bar placed while hidden (its row collapsed) ...
        k.InBracket([&] { b->SetBarSpan(80, 100, 90); });
        hidden->SetShown(true);
        // ... is followed when both show again.
        EXPECT_TRUE(link->GetVisibleState());
        EXPECT_EQ(ChartKernel::Route(link).back().y, 90.0);
        // Puts b back so that the second round starts from the same chart.
        k.InBracket([&] { b->SetBarSpan(80, 100, 40); });
    }
    a->SetShown(false);
    b->SetShown(false);
    a->SetShown(true);
    // Showing one bar is not enough: b is still hidden, so the link stays hidden too.
    EXPECT_FALSE(link->GetVisibleState());
    hmp::test::CKVRecordingGraphics graphics;
    link->Draw(graphics, nullptr);
    // A hidden link makes no graphics call at all, which is stricter than counting strokes.
    EXPECT_EQ(graphics.calls.size(), 0u);
}

TEST(GanttLinkFollow, SetLinkIsOneUndoStepAndUndoRestoresTheEndsItHears) {
    ChartKernel k;
    CQLDTaskDrawing* a = k.Bar(10, 50, 20);
    CQLDTaskDrawing* b = k.Bar(80, 100, 40);
    CQLDTaskDrawing* c = k.Bar(80, 120, 60);
    CQLDGanttLink* link = k.Link(kFS, a, b);
    // Drops the steps left by making the bars and the link, so the count below is for SetLink
    // alone.
    k.Undo().ClearAll();
    // Type and both ends change together. Bar b is an end before and after, first as the successor
    // and then as the predecessor, so only a and c can show whether the listening was switched.
    link->SetLink(kFF, b, c);
    EXPECT_EQ(k.Steps(), 1);
    EXPECT_EQ(link->GetLinkType(), kFF);
    // The getter is compared as an interface pointer, so the bar is cast to the same type first.
    EXPECT_EQ(link->GetFromDrawing(), static_cast<IZRDDrawing*>(b));
    EXPECT_EQ(Flat(ChartKernel::Route(link)),
              (std::vector<double>{100, 40, 130, 40, 130, 60, 120, 60}));

    // Looks for the link among a bar's listeners. This tells a restored pointer from a restored
    // subscription: with only the pointer, the route would look right until the bar next moved.
    const auto hears = [link](CZRDDrawing* drawing) {
        const auto& listeners = drawing->GetListeners();
        return std::find(listeners.begin(), listeners.end(), link) != listeners.end();
    };
    ASSERT_TRUE(k.Undo().Undo());
    EXPECT_EQ(link->GetLinkType(), kFS);
    EXPECT_EQ(link->GetFromDrawing(), static_cast<IZRDDrawing*>(a));
    EXPECT_EQ(link->GetToDrawing(), static_cast<IZRDDrawing*>(b));
    EXPECT_EQ(ChartKernel::Route(link).front().x, 50.0);
    // It hears the restored ends again and no longer the one it left.
    EXPECT_TRUE(hears(a));
    EXPECT_FALSE(hears(c));

    ASSERT_TRUE(k.Undo().Redo());
    EXPECT_TRUE(hears(c));
    EXPECT_FALSE(hears(a));
    k.InBracket([&] { c->SetBarSpan(80, 120, 80); });
    // The move reaches the link only because redo made it listen to c again.
    EXPECT_EQ(ChartKernel::Route(link).back().y, 80.0);

    // Undone again, it follows the bar it starts from.
    ASSERT_TRUE(k.Undo().Undo());
    // The undo before this one takes back the move of c; this one takes back SetLink and returns
    // the link to a and b.
    ASSERT_TRUE(k.Undo().Undo());
    EXPECT_EQ(link->GetFromDrawing(), static_cast<IZRDDrawing*>(a));
    // A move after the undo shows that the link follows a again: its right edge goes to 40, and so
    // does the start of the route.
    k.InBracket([&] { a->SetBarSpan(0, 40, 20); });
    EXPECT_EQ(ChartKernel::Route(link).front().x, 40.0);
}

// A loaded link finds its bars again but is still marked dirty; reading its route then makes it
// from the bars. The bars overlap, so the saved route is a six point detour and a plain four point
// route would not match.
TEST(GanttLinkFollow, LoadedLinksRouteAgainFromTheirEnds) {
    ChartKernel k;
    CQLDTaskDrawing* a = k.Bar(10, 50, 20);
    CQLDTaskDrawing* b = k.Bar(30, 80, 40);
    CQLDGanttLink* link = k.Link(kFS, a, b);
    const std::vector<CZRPoint> route = ChartKernel::Route(link);

    ChartKernel other;
    ASSERT_TRUE(other.Load(k.Save()));
    CQLDGanttLink* loaded = nullptr;
    // The chart also holds the bars, so the cast picks out the link.
    for (CZRDDrawing* drawing : other.Manager().GetDrawings()) {
        if (auto* found = dynamic_cast<CQLDGanttLink*>(drawing)) {
            loaded = found;
        }
    }
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetLinkType(), kFS);
    ASSERT_NE(loaded->GetFrom(), nullptr);
    ASSERT_NE(loaded->GetTo(), nullptr);
    // Must be checked before the route is read below, because reading it clears the mark.
    EXPECT_TRUE(loaded->IsRouteDirty());
    EXPECT_TRUE(loaded->GetVisibleState());
    EXPECT_EQ(Flat(ChartKernel::Route(loaded)), Flat(route));
    // And keeps following them.
    auto* loaded_to = dynamic_cast<CQLDTaskDrawing*>(loaded->GetTo());
    ASSERT_NE(loaded_to, nullptr);
    other.InBracket([&] { loaded_to->SetBarSpan(100, 120, 40); });
    // The gap is now 100 - 50 = 50, so the detour gives way to four points.
    EXPECT_EQ(ChartKernel::Route(loaded).size(), 4u);
}

TEST(GanttLinkBadInput, LoadedLinkOfAnUnknownTypeOrWithoutAnEndDrawsNothing) {
    ChartKernel k;
    CQLDTaskDrawing* a = k.Bar(10, 50, 20);
    CQLDTaskDrawing* b = k.Bar(80, 100, 40);
    CQLDGanttLink* unknown = k.Link(9, a, b);
    CQLDGanttLink* dangling = k.Link(kFS, a, b);
    // The end names a bar that the document no longer holds.
    k.InBracket([&] { b->DeleteDrawing(); });
    ASSERT_NE(unknown, nullptr);
    ChartKernel other;
    ASSERT_TRUE(other.Load(k.Save()));
    int links = 0;
    for (CZRDDrawing* drawing : other.Manager().GetDrawings()) {
        if (auto* link = dynamic_cast<CQLDGanttLink*>(drawing)) {
            ++links;
            EXPECT_EQ(link->GetRoutePoints(nullptr, 0), 0);
            hmp::test::CKVRecordingGraphics graphics;
            link->Draw(graphics, nullptr);
            EXPECT_EQ(graphics.Count("StrokePath") + graphics.Count("FillAndStrokePath"), 0u);
        }
    }
    // Both links must survive loading. Without this count the test would also pass if they had
    // been dropped, since the checks in the loop would never run.
    EXPECT_EQ(links, 2);
    (void)dangling;
}

// CopyFrom changes the type of an existing link and routes it again; Clone makes a separate link
// that refers to the same two bars instead of copies of them.
TEST(GanttLinkCopies, CopyFromTakesTheTypeAndCloneJoinsTheSameBars) {
    ChartKernel k;
    CQLDTaskDrawing* a = k.Bar(10, 50, 20);
    CQLDTaskDrawing* b = k.Bar(80, 100, 40);
    CQLDGanttLink* link = k.Link(kSS, a, b);
    CQLDGanttLink* other = k.Link(kFS, a, b);
    k.InBracket([&] { other->CopyFrom(*link); });
    EXPECT_EQ(other->GetLinkType(), kSS);
    // Both links join the same bars, so once the types agree the routes must agree too.
    EXPECT_EQ(Flat(ChartKernel::Route(other)), Flat(ChartKernel::Route(link)));
    CZRDDrawing* clone = nullptr;
    k.InBracket([&] { clone = link->Clone(); });
    auto* copy = dynamic_cast<CQLDGanttLink*>(clone);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, link);
    EXPECT_EQ(copy->GetLinkType(), kSS);
    EXPECT_EQ(copy->GetFrom(), a);
    EXPECT_EQ(copy->GetTo(), b);
    EXPECT_EQ(copy->GetCursor(), link->GetCursor());
}

// --- painting ---------------------------------------------------------------------------------

TEST(GanttLinkPaint, PolylineThenAnOutlinedArrowHeadAlongTheLastSegment) {
    struct Case {
        int32_t type;
        double fx, fr, tx, tr;
        // The x of the tip and of the head's two back corners. The back lies 5 behind the tip, so
        // 80 and 75 point right while 40 and 45 point left.
        double tip_x, back_x;
    };
    // Finish-start ends at the successor's left edge pointing right; finish-finish ends at
    // its right edge pointing left.
    for (const Case c : {Case{kFS, 10, 50, 80, 100, 80, 75}, Case{kFF, 10, 50, 20, 40, 40, 45},
                         Case{kSS, 10, 50, 30, 80, 30, 25}, Case{kSF, 70, 100, 10, 50, 50, 55}}) {
        ChartKernel k;
        CQLDGanttLink* link = k.Link(c.type, k.Bar(c.fx, c.fr, 20), k.Bar(c.tx, c.tr, 40));
        hmp::test::CKVRecordingGraphics graphics;
        link->Draw(graphics, nullptr);
        const std::vector<const RecordedCall*> lines = graphics.Calls("AddPolyline");
        // The first polyline is the route and the second the arrow head.
        ASSERT_EQ(lines.size(), 2u) << c.type;
        const RecordedCall* stroke = graphics.Last("StrokePath");
        ASSERT_NE(stroke, nullptr);
        EXPECT_EQ(stroke->pen->width, 1.0);
        // The head: tip, back up, back down, tip; in chart coordinates.
        const RecordedCall* head = lines[1];
        // Four points because the tip is repeated to close the triangle; the back corners lie 5
        // above and 5 below the row at 40.
        ASSERT_EQ(head->device.size(), 4u);
        EXPECT_EQ(head->device[0].x, c.tip_x) << c.type;
        EXPECT_EQ(head->device[0].y, 40.0);
        EXPECT_EQ(head->device[1].x, c.back_x) << c.type;
        EXPECT_EQ(head->device[1].y, 35.0);
        EXPECT_EQ(head->device[2].y, 45.0);
        const RecordedCall* fill = graphics.Last("FillAndStrokePath");
        ASSERT_NE(fill, nullptr);
        // Pattern 42 needs a rectangle: without one the head is only outlined.
        EXPECT_FALSE(fill->brush.has_value());
        ASSERT_TRUE(fill->pen.has_value());
        EXPECT_EQ(fill->pen->color.value[1], 0);
    }
}

TEST(GanttLinkPaint, SolidFillPatternFillsTheHeadAndLinksStayOpaqueAsPreviews) {
    ChartKernel k;
    k.InBracket([&] {
        // Set on the default style and not on the link, so the link has to take its fill pattern
        // from there.
        dynamic_cast<IZRStyleAttribVariant*>(k.DefaultStyle().FindAttrib(7, true, false))
            ->SetLong(1);
    });
    CQLDGanttLink* link = k.Link(kFS, k.Bar(10, 50, 20), k.Bar(80, 100, 40));
    // The preview flag must not thin the colours: brush and pen are both expected at 255 below.
    link->SetTemporary(true);
    hmp::test::CKVRecordingGraphics graphics;
    link->Draw(graphics, nullptr);
    const RecordedCall* fill = graphics.Last("FillAndStrokePath");
    ASSERT_NE(fill, nullptr);
    ASSERT_TRUE(fill->brush.has_value());
    EXPECT_EQ(fill->brush->kind, hmp::ui::kBrushSolid);
    // First colour of the general fill, dark blue, opaque.
    EXPECT_EQ(fill->brush->color1.value[3], 100);
    EXPECT_EQ(fill->brush->color1.value[0], 255);
    EXPECT_EQ(fill->pen->color.value[0], 255);
}

// The box runs from 50, 20 to 80, 40, but the head on the last segment reaches 5 below it, to y =
// 45. Without the growth that part would fall outside the repainted area.
TEST(GanttLinkPaint, RepaintRectangleIsTheBoxGrownByFive) {
    ChartKernel k;
    CQLDGanttLink* link = k.Link(kFS, k.Bar(10, 50, 20), k.Bar(80, 100, 40));
    CZRRect rect = link->GetBounds();
    link->AdjustInvalidRect(rect);
    EXPECT_EQ(rect.left, 45.0);
    EXPECT_EQ(rect.top, 15.0);
    EXPECT_EQ(rect.right, 85.0);
    EXPECT_EQ(rect.bottom, 45.0);
}

// Bars moved at either end or both, several times in one bracket: a link routed once when its
// batch ends has the points and box of one routed on every move.
TEST(GanttLinkRouteBatch, RoutesOnceAtTheEndAsRoutingOnEveryMoveDoes) {
    // The values are bits, so kBoth passes both tests in the lambda below.
    enum Ends { kFrom = 1, kTo = 2, kBoth = 3 };
    const struct {
        int32_t type;
        int32_t ends;
    } cases[] = {{kFS, kFrom}, {kFS, kTo}, {kFS, kBoth}, {kFF, kFrom}, {kFF, kTo}, {kFF, kBoth},
                 {kSS, kFrom}, {kSS, kTo}, {kSS, kBoth}, {kSF, kFrom}, {kSF, kTo}, {kSF, kBoth}};
    // Only the last state should count. With both ends moved, the predecessor ends at 30 to 75 on
    // row 30 and the successor at 55 to 70 on row 10; finish-start then has a gap of 55 - 75 = -20
    // and needs a detour, going up.
    auto moves = [](int32_t ends, CQLDTaskDrawing* from, CQLDTaskDrawing* to) {
        if (ends & kFrom) {
            from->SetBarSpan(30, 60, 20);
            // Below the successor: the detours turn.
            from->SetBarSpan(30, 75, 60);
            from->SetCentreY(30);
        }
        if (ends & kTo) {
            to->SetBarSpan(40, 90, 40);
            to->SetCentreY(10);
            to->SetBarSpan(55, 70, 10);
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " ends " << c.ends);
        // The same moves without a batch give the expected result, so no route has to be written
        // out for the twelve cases.
        ChartKernel eager;
        CQLDTaskDrawing* eager_from = eager.Bar(10, 50, 20);
        CQLDTaskDrawing* eager_to = eager.Bar(80, 120, 40);
        CQLDGanttLink* eager_link = eager.Link(c.type, eager_from, eager_to);
        eager.InBracket([&] { moves(c.ends, eager_from, eager_to); });

        ChartKernel batched;
        CQLDTaskDrawing* from = batched.Bar(10, 50, 20);
        CQLDTaskDrawing* to = batched.Bar(80, 120, 40);
        CQLDGanttLink* link = batched.Link(c.type, from, to);
        // Kept before the moves, as the link's box changes once it is routed.
        const CZRRect old_place = link->GetBounds();
        batched.InBracket([&] {
            // Lives inside the bracket's callback, so it ends, and routes the link, before the
            // bracket itself closes.
            CQLDGanttLinkRouteBatch routes(&batched.Manager());
            moves(c.ends, from, to);
            // Marked, not routed: the box is still the old one.
            EXPECT_TRUE(link->IsRouteDirty());
            EXPECT_EQ(link->GetBounds().left, old_place.left);
            EXPECT_EQ(link->GetBounds().top, old_place.top);
        });
        ASSERT_FALSE(link->IsRouteDirty());
        ASSERT_FALSE(eager_link->IsRouteDirty());
        EXPECT_EQ(Flat(ChartKernel::Route(link)), Flat(ChartKernel::Route(eager_link)));
        EXPECT_EQ(link->GetOrigin().x, eager_link->GetOrigin().x);
        EXPECT_EQ(link->GetOrigin().y, eager_link->GetOrigin().y);
        EXPECT_EQ(link->GetSize().cx, eager_link->GetSize().cx);
        EXPECT_EQ(link->GetSize().cy, eager_link->GetSize().cy);
        // Both the old and the new place are repainted.
        const auto& rects = batched.Manager().GetUpdater().GetCommittedInvalidRects();
        // One committed rectangle must contain the whole of r; several that cover it only together
        // do not count.
        auto covered = [&](const CZRRect& r) {
            return std::any_of(rects.begin(), rects.end(), [&](const CZRRect& i) {
                return i.left <= r.left && i.top <= r.top && i.right >= r.right &&
                       i.bottom >= r.bottom;
            });
        };
        EXPECT_TRUE(covered(old_place));
        EXPECT_TRUE(covered(link->GetBounds()));
    }
}

TEST(GanttLinkRouteBatch, NestedBatchesRouteWhenTheOutermostEndsAndOnlyTheirManagersLinks) {
    ChartKernel k;
    ChartKernel other;
    CQLDTaskDrawing* from = k.Bar(10, 50, 20);
    CQLDTaskDrawing* to = k.Bar(80, 120, 40);
    CQLDGanttLink* link = k.Link(kFS, from, to);
    CQLDTaskDrawing* other_from = other.Bar(10, 50, 20);
    CQLDGanttLink* other_link = other.Link(kFF, other_from, other.Bar(80, 120, 40));
    {
        CQLDGanttLinkRouteBatch outer(&k.Manager());
        {
            CQLDGanttLinkRouteBatch inner(&k.Manager());
            k.InBracket([&] { from->SetBarSpan(0, 20, 20); });
            other.InBracket([&] { other_from->SetBarSpan(0, 140, 20); });
        }
        // The inner batch has ended but the outer one is still open, so the link stays marked.
        // Routing here would be wasted, as its successor moves once more below.
        EXPECT_TRUE(link->IsRouteDirty());
        // The batches belong to the first manager, so the link in the other chart was routed at
        // once, with its leg at max(140, 120) + 10 = 150.
        EXPECT_FALSE(other_link->IsRouteDirty());
        EXPECT_EQ(Flat(ChartKernel::Route(other_link)),
                  (std::vector<double>{140, 20, 150, 20, 150, 40, 120, 40}));
        k.InBracket([&] { to->SetBarSpan(60, 90, 40); });
    }
    EXPECT_FALSE(link->IsRouteDirty());
    // Made from both moves: the gap is 60 - 20 = 40, with the leg at 20 + 10 = 30.
    EXPECT_EQ(Flat(ChartKernel::Route(link)),
              (std::vector<double>{20, 20, 30, 20, 30, 40, 60, 40}));
}

// A route read inside the batch is made from the bars as they are then; a later move of an end
// still has the link routed again.
TEST(GanttLinkRouteBatch, AnEndMovedAfterTheRouteWasReadInTheBatchIsFollowed) {
    ChartKernel k;
    CQLDTaskDrawing* from = k.Bar(10, 50, 20);
    CQLDTaskDrawing* to = k.Bar(80, 120, 40);
    CQLDGanttLink* link = k.Link(kFF, from, to);
    {
        CQLDGanttLinkRouteBatch routes(&k.Manager());
        k.InBracket([&] { from->SetBarSpan(0, 20, 20); });
        EXPECT_EQ(Flat(ChartKernel::Route(link)),
                  (std::vector<double>{20, 20, 130, 20, 130, 40, 120, 40}));
        // Reading the route inside the batch makes it and clears the mark, leaving nothing pending
        // for this link until an end moves again.
        EXPECT_FALSE(link->IsRouteDirty());
        k.InBracket([&] { to->SetBarSpan(60, 90, 40); });
        EXPECT_TRUE(link->IsRouteDirty());
        EXPECT_EQ(Flat(ChartKernel::Route(link)),
                  (std::vector<double>{20, 20, 100, 20, 100, 40, 90, 40}));
        k.InBracket([&] { to->SetCentreY(60); });
        // This last move is not read inside the batch, so the end of the batch has to do the
        // routing.
        EXPECT_TRUE(link->IsRouteDirty());
    }
    EXPECT_FALSE(link->IsRouteDirty());
    EXPECT_EQ(Flat(ChartKernel::Route(link)),
              (std::vector<double>{20, 20, 100, 20, 100, 60, 90, 60}));
}

// Both links start at the same bar, so its move affects the two of them before one is deleted. The
// batch must skip the deleted link when it ends and still route the other, with its leg at min(0,
// 30) - 10 = -10.
TEST(GanttLinkRouteBatch, ALinkDeletedInTheBatchIsLeftAlone) {
    ChartKernel k;
    CQLDTaskDrawing* from = k.Bar(10, 50, 20);
    CQLDGanttLink* link = k.Link(kFS, from, k.Bar(80, 120, 40));
    CQLDGanttLink* kept = k.Link(kSS, from, k.Bar(30, 60, 60));
    {
        CQLDGanttLinkRouteBatch routes(&k.Manager());
        k.InBracket([&] {
            from->SetBarSpan(0, 20, 20);
            k.Manager().Delete(link);
        });
    }
    // Asked through the old pointer, so this relies on the link object outlasting its deletion
    // from the chart.
    EXPECT_FALSE(link->IsAlive());
    EXPECT_FALSE(kept->IsRouteDirty());
    EXPECT_EQ(Flat(ChartKernel::Route(kept)),
              (std::vector<double>{0, 20, -10, 20, -10, 60, 30, 60}));
}

}  // namespace
}  // namespace hmp::gantt::test
