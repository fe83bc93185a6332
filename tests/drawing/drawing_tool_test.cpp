// The drawing tools driven through the draw manager's view as a window drives them: scripted
// strokes (event, flags, point) with the state after each, then the shape drawings made or
// changed, their unit points, the selection, the undo steps and the selection events.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "drawing/draw_manager_view.h"
#include "drawing/drawing_tool_states.h"
#include "drawing/handle_zones.h"
#include "drawing/selection_manager.h"
#include "drawing/shape.h"
#include "drawing/shape_drawing.h"
#include "drawing/state_manager.h"
#include "drawing/wysiwyg_manager.h"
#include "drawing_fixture.h"
#include "tests/support/fake_view_window.h"
#include "tests/support/recording_graphics.h"

namespace hmp::drawing::test {
namespace {

using hmp::test::CKVRecordingGraphics;

// kShift goes into the flags argument of the mouse calls and kEscape into OnKeyUp. The four values
// after them are the ids given to SetDrawingToolId; 0 disarms, and 5 is refused by the range check
// tested below.
constexpr uint32_t kShift = 1;
constexpr int32_t kEscape = 27;
constexpr int32_t kLine = 1;
constexpr int32_t kRect = 2;
constexpr int32_t kEllipse = 3;
constexpr int32_t kSpline = 4;

// One scripted pointer event. In these scripts state 0 is the pointer over empty space and 1 over
// a drawing or its handle. 8 follows a press that a tool takes, 9 is the line stroke (kLineTo) it
// becomes on a move, and 13 is a point being dragged. 2 and 3 are the press and the drag that move
// or resize a selected drawing.
struct Step {
    char what;  // m move, d left down, u left up
    double x, y;
    uint32_t flags;
    int32_t state_after;  // -1: not checked
};

// Counts selection changes and ignores other kernel events. It registers itself on construction
// and unregisters in the destructor through the stored reference, so it has to be declared after
// the Tools whose manager it listens to; locals die in reverse order and the manager is then still
// there.
class Selections : public CZRDDrawKernelEventListener {
public:
    explicit Selections(CZRDDrawManager& manager) : manager_(manager) {
        manager_.GetEventManager().AddListener(this);
    }
    ~Selections() override { manager_.GetEventManager().RemoveListener(this); }
    int32_t OnEvent(const CZRDDrawKernelEvent& event) override {
        count += event.GetEventID() == kEventChangeSelection ? 1 : 0;
        return 0;
    }
    int count = 0;

private:
    CZRDDrawManager& manager_;
};

// Paints the selection frame as a rectangle and keeps its brush.
class Service : public IZRViewService {
public:
    COLORREF GetSystemColor(int32_t which) override { return 0x00FFFFFFu; }
    // Both vectors grow together, so the same index describes the same call. A missing brush is
    // kept as -1, which stays distinct from 0, the alpha of a brush that is there but fully
    // transparent.
    void DrawSelectionRect(IKVGraphics* graphics, CZRRect rect, const CKVPen*,
                           const CKVBrush* brush) override {
        frames.push_back(rect);
        tint_alpha.push_back(brush ? brush->color1.value[0] : -1);
    }
    void DrawFocusRect(IKVGraphics*, CZRRect) override {}
    void DrawCheckBox(IKVGraphics*, CZRRect, bool) override {}
    void DrawExpandButton(IKVGraphics*, CZRRect, bool) override {}
    void DrawRaisedBox(IKVGraphics*, CZRRect, int32_t) override {}
    std::vector<CZRRect> frames;
    std::vector<int> tint_alpha;
};

// A drawing kernel with a fake window attached to its view. The service is put on the host before
// the host is attached, and the undo list is emptied last, so that Steps() counts from zero in a
// test.
struct Tools : DrawingKernel {
    Tools() {
        host.service = &service;
        Manager().GetView().AttachHost(&host);
        Undo().ClearAll();
    }
    ~Tools() {
        // The control points are reached through a static accessor, so they are shared by all
        // kernels in the process and would carry over into the next test. The host is detached
        // here in the body because host and service, being members, are destroyed before the
        // DrawingKernel base that still refers to them.
        CZRDStateManager::ControlPoints().reset();
        Manager().GetView().DetachHost();
    }

    // Plays the steps in order. A letter other than 'm' or 'd' counts as a release. The state
    // check is an EXPECT, so a mismatch is reported with its step index and the rest of the script
    // still runs.
    void Run(const std::vector<Step>& steps) {
        CZRDDrawManagerView& view = Manager().GetView();
        for (size_t i = 0; i < steps.size(); ++i) {
            const Step& s = steps[i];
            if (s.what == 'm') {
                view.OnMouseMove(s.x, s.y, s.flags);
            } else if (s.what == 'd') {
                view.OnLButtonDown(s.x, s.y, s.flags);
            } else {
                view.OnLButtonUp(s.x, s.y, s.flags);
            }
            if (s.state_after < 0) {
                continue;
            }
            EXPECT_EQ(Manager().GetCurrentStateId(), s.state_after)
                << "after step " << i << " '" << s.what << "' at " << s.x << "," << s.y;
        }
    }
    // A press at a, moves in steps of at most 2 units to b, a release at b.
    void Stroke(CZRPoint a, CZRPoint b, uint32_t flags = 0) {
        CZRDDrawManagerView& view = Manager().GetView();
        // The hover move comes before the press, so the view has already seen the pointer over
        // whatever lies at a, as with a real mouse.
        view.OnMouseMove(a.x, a.y, flags);
        view.OnLButtonDown(a.x, a.y, flags);
        // The distance is halved and rounded up: 60 units give 30 moves of 2, and (200, 150) to
        // (150, 110), 64.03 long, gives 33 moves of about 1.94. The minimum of 1 keeps a stroke of
        // no length from having no move at all. The move with i equal to n lands on b.
        const int n =
            std::max(1, static_cast<int>(std::ceil(std::hypot(b.x - a.x, b.y - a.y) / 2)));
        for (int i = 1; i <= n; ++i) {
            view.OnMouseMove(a.x + (b.x - a.x) * i / n, a.y + (b.y - a.y) * i / n, flags);
        }
        view.OnLButtonUp(b.x, b.y, flags);
    }
    // A press at the first point, moves through the others, a release at the last.
    void Path(const std::vector<CZRPoint>& points) {
        // The list must not be empty, since its first and last points are read unchecked. With a
        // single point the press and release happen there with no move between them.
        CZRDDrawManagerView& view = Manager().GetView();
        view.OnMouseMove(points[0].x, points[0].y, 0);
        view.OnLButtonDown(points[0].x, points[0].y, 0);
        for (size_t i = 1; i < points.size(); ++i) {
            view.OnMouseMove(points[i].x, points[i].y, 0);
        }
        view.OnLButtonUp(points.back().x, points.back().y, 0);
    }
    // Shape drawings in the order of the manager's list, which the tests index by order of
    // creation. The IsAlive test leaves out one that is deleted but whose object still exists, as
    // after an undo.
    std::vector<CZRDShapeDrawing*> Shapes() {
        std::vector<CZRDShapeDrawing*> found;
        for (CZRDDrawing* d : Manager().GetDrawings()) {
            if (auto* s = dynamic_cast<CZRDShapeDrawing*>(d); s && s->IsAlive()) {
                found.push_back(s);
            }
        }
        return found;
    }
    std::vector<CZRDDrawing*> Selected() { return Manager().GetSelectionManager()->GetDrawings(); }
    // Drawing coordinates of a unit point of the drawing.
    static CZRPoint At(CZRDShapeDrawing* d, const CZRPoint& unit) {
        // Shapes keep their points as fractions of the drawing's frame. With origin (100, 100) and
        // size 8 by 6, unit (1, 1) is (108, 106). A change of frame alters the unit values of
        // points that have not moved, so checks across such a change compare these drawing
        // coordinates instead.
        const CZRPoint o = d->GetOrigin();
        const CZRSize s = d->GetSize();
        return CZRPoint(o.x + unit.x * s.cx, o.y + unit.y * s.cy);
    }

    hmp::test::FakeViewHost host;
    Service service;
};

// The tolerance only absorbs rounding from scaling unit points by the frame; a visible
// displacement fails.
void ExpectPoint(const CZRPoint& p, double x, double y, const char* what) {
    EXPECT_NEAR(p.x, x, 1e-9) << what;
    EXPECT_NEAR(p.y, y, 1e-9) << what;
}

// Gives null when the figure is missing. A dynamic_cast of null is null again, so one ASSERT_NE on
// the cast result catches both a missing shape and one of the wrong class.
CZRDShape* ShapeOf(CZRDShapeDrawing* d, int32_t figure, int32_t shape) {
    CZRDShapeFigure* f = d->GetFigure(figure).Get();
    return f ? f->GetShape(shape).Get() : nullptr;
}

// A missing figure gives -1, which cannot be mistaken for a figure without shapes.
int32_t ShapeCount(CZRDShapeDrawing* d, int32_t figure) {
    CZRDShapeFigure* f = d->GetFigure(figure).Get();
    return f ? f->GetShapeCount() : -1;
}

TEST(DrawingTools, ALineShorterThanTenMakesNothingAndTenMakesOneLineCornerToCorner) {
    Tools k;
    Selections events(k.Manager());
    k.Manager().SetDrawingToolId(kLine);
    // This stroke is 9.99 long, just under the limit. The second one is the square root of 64 +
    // 36, exactly 10, so the limit itself is enough. The refused stroke still passes through the
    // line state 9 and must return to 0 without leaving an undo step.
    k.Run({{'m', 100, 100, 0, 0},
           {'d', 100, 100, 0, 8},
           {'m', 104, 104, 0, 9},
           {'m', 107.99, 100, 0, 9},
           {'u', 109.99, 100, 0, 0}});
    EXPECT_TRUE(k.Shapes().empty());
    EXPECT_EQ(k.Steps(), 0);

    // 10 down and to the right: (100, 100) to (108, 106).
    k.Run({{'m', 100, 100, 0, 0},
           {'d', 100, 100, 0, 8},
           {'m', 102, 102, 0, 9},
           {'m', 108, 106, 0, 9},
           {'u', 108, 106, 0, 1}});  // the pointer is now over the new drawing
    ASSERT_EQ(k.Shapes().size(), 1u);
    CZRDShapeDrawing* d = k.Shapes()[0];
    ExpectPoint(d->GetOrigin(), 100, 100, "origin");
    EXPECT_EQ(d->GetSize().cx, 8.0);
    EXPECT_EQ(d->GetSize().cy, 6.0);
    EXPECT_EQ(d->GetFigureCount(), 1);
    ASSERT_EQ(ShapeCount(d, 0), 1);
    CZRDShape* line = ShapeOf(d, 0, 0);
    ASSERT_NE(dynamic_cast<CZRDShapeLine*>(line), nullptr);
    ExpectPoint(line->GetStartPoint(), 0, 0, "start");
    ExpectPoint(line->GetEndPoint(), 1, 1, "end");
    EXPECT_EQ(k.Selected(), std::vector<CZRDDrawing*>{d});
    // At least one event is asked for, not an exact number, so the test does not depend on how
    // many a new selection sends.
    EXPECT_GE(events.count, 1);
    EXPECT_EQ(k.Steps(), 1);
    // The new-shape look: width 2, grey line.
    CKVPen pen;
    d->GetStyle(false)->MakePen(pen, 1, 4, 3, false);
    EXPECT_EQ(pen.width, 2.0);
}

TEST(DrawingTools, AHorizontalLineIsOneUnitHighAndShiftKeepsLinesAtFortyFiveDegrees) {
    struct Case {
        CZRPoint to;
        uint32_t flags;
        CZRPoint end;  // drawing coordinates of the line's end
        double height;
    };
    // With Shift the direction goes to the nearest multiple of 45 degrees and the larger offset is
    // kept. (10, 3) is about 17 degrees and becomes (10, 0); (10, 9) is about 42 degrees and
    // becomes (10, 10); (-3, 15) becomes (0, 15); (-15, -12) becomes (-15, -15). The second case
    // ends up exactly 10 long, still enough to make a line.
    const Case cases[] = {
        {{130, 100}, 0, {130, 100}, 1.0},        // horizontal: height 1, unit y 0
        {{110, 103}, kShift, {110, 100}, 1.0},   // nearer to the horizontal
        {{110, 109}, kShift, {110, 110}, 10.0},  // nearer to the diagonal
        {{97, 115}, kShift, {100, 115}, 15.0},   // straight down
        {{85, 88}, kShift, {85, 85}, 15.0},      // up and to the left
    };
    for (const Case& c : cases) {
        Tools k;
        k.Manager().SetDrawingToolId(kLine);
        k.Stroke(CZRPoint(100, 100), c.to, c.flags);
        ASSERT_EQ(k.Shapes().size(), 1u) << c.to.x << "," << c.to.y;
        CZRDShapeDrawing* d = k.Shapes()[0];
        EXPECT_EQ(d->GetSize().cy, c.height) << c.to.x << "," << c.to.y;
        CZRDShape* line = ShapeOf(d, 0, 0);
        ASSERT_NE(line, nullptr);
        ExpectPoint(Tools::At(d, line->GetStartPoint()), 100, 100, "start");
        ExpectPoint(Tools::At(d, line->GetEndPoint()), c.end.x, c.end.y, "end");
        // The one unit of height exists for the frame alone. Both ends sit at unit y 0, on its top
        // edge; an end at unit y 1 would make a flat line slope down by one unit.
        if (c.height == 1.0) {
            EXPECT_EQ(line->GetStartPoint().y, 0.0);
            EXPECT_EQ(line->GetEndPoint().y, 0.0);
        }
    }
}

TEST(DrawingTools, AStrokeFromAFreeEndExtendsTheFigureAndClosesItNearItsOtherEnd) {
    Tools k;
    k.Manager().SetDrawingToolId(kLine);
    k.Stroke(CZRPoint(100, 100), CZRPoint(160, 100));
    ASSERT_EQ(k.Shapes().size(), 1u);
    CZRDShapeDrawing* d = k.Shapes()[0];
    // From the end: behind the last line, the frame grows.
    k.Stroke(CZRPoint(161, 101), CZRPoint(160, 150));
    // The press at (161, 101) is about 1.4 from the free end (160, 100), near enough to join it.
    // The new line therefore starts at exactly that end and not at the pointer, and no second
    // drawing appears. Extending is an undo step of its own.
    ASSERT_EQ(k.Shapes().size(), 1u);
    ASSERT_EQ(ShapeCount(d, 0), 2);
    ExpectPoint(Tools::At(d, ShapeOf(d, 0, 1)->GetStartPoint()), 160, 100, "joined");
    ExpectPoint(Tools::At(d, ShapeOf(d, 0, 1)->GetEndPoint()), 160, 150, "new end");
    EXPECT_EQ(d->GetSize().cy, 50.0);
    EXPECT_FALSE(d->GetFigure(0)->IsClosed());
    EXPECT_EQ(k.Steps(), 2);
    // From the new end back to within 4 of the first point: closed, and it ends there exactly.
    k.Stroke(CZRPoint(160, 150), CZRPoint(103, 102.5));
    // The release at (103, 102.5) is the root of 9 + 6.25, about 3.9, from the first point. The
    // end is moved onto (100, 100), so the closed figure has no gap.
    ASSERT_EQ(ShapeCount(d, 0), 3);
    EXPECT_TRUE(d->GetFigure(0)->IsClosed());
    ExpectPoint(Tools::At(d, ShapeOf(d, 0, 2)->GetEndPoint()), 100, 100, "snapped");
    EXPECT_EQ(k.Shapes().size(), 1u);

    // A stroke from the first point of an open figure goes in front of it.
    Tools m;
    m.Manager().SetDrawingToolId(kLine);
    m.Stroke(CZRPoint(100, 100), CZRPoint(160, 100));
    CZRDShapeDrawing* e = m.Shapes()[0];
    // The pointer runs from (100, 100) to (100, 40), but the stored line runs the other way, from
    // the release point to the old first point. That keeps the figure one chain in which the end
    // of a shape is the start of the next. The old line moves from index 0 to 1.
    m.Stroke(CZRPoint(100, 100), CZRPoint(100, 40));
    ASSERT_EQ(ShapeCount(e, 0), 2);
    ExpectPoint(Tools::At(e, ShapeOf(e, 0, 0)->GetStartPoint()), 100, 40, "new first point");
    ExpectPoint(Tools::At(e, ShapeOf(e, 0, 0)->GetEndPoint()), 100, 100, "old first point");
    ExpectPoint(Tools::At(e, ShapeOf(e, 0, 1)->GetEndPoint()), 160, 100, "old line kept");
    EXPECT_FALSE(e->GetFigure(0)->IsClosed());
}

TEST(DrawingTools, RectanglesAndEllipsesAreClosedFiguresOfNewDrawings) {
    Tools k;
    k.Manager().SetDrawingToolId(kRect);
    // From the lower right corner up to the left.
    k.Stroke(CZRPoint(200, 150), CZRPoint(150, 110));
    ASSERT_EQ(k.Shapes().size(), 1u);
    CZRDShapeDrawing* r = k.Shapes()[0];
    ASSERT_EQ(ShapeCount(r, 0), 4);
    EXPECT_TRUE(r->GetFigure(0)->IsClosed());
    // The sides start at the pressed corner, here the lower right one, unit (1, 1), and go on
    // through the upper right. The first corner is repeated at the end so that corners[i + 1] is
    // valid for the fourth side and checks that it returns to the start.
    const CZRPoint corners[] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        CZRDShape* side = ShapeOf(r, 0, i);
        ASSERT_NE(dynamic_cast<CZRDShapeLine*>(side), nullptr);
        ExpectPoint(side->GetStartPoint(), corners[i].x, corners[i].y, "side start");
        ExpectPoint(side->GetEndPoint(), corners[i + 1].x, corners[i + 1].y, "side end");
    }
    ExpectPoint(r->GetOrigin(), 150, 110, "rectangle origin");
    EXPECT_EQ(r->GetSize().cx, 50.0);
    EXPECT_EQ(k.Selected(), std::vector<CZRDDrawing*>{r});

    // With Shift a square, the larger side kept.
    k.Stroke(CZRPoint(140, 180), CZRPoint(110, 165), kShift);
    // The offsets are -30 and -15. The larger size is used on both axes with the direction of the
    // drag kept, so the square reaches from (140, 180) to (110, 150), above the pointer's own
    // release at y 165.
    ASSERT_EQ(k.Shapes().size(), 2u);
    CZRDShapeDrawing* sq = k.Shapes()[1];
    ExpectPoint(sq->GetOrigin(), 110, 150, "square origin");
    EXPECT_EQ(sq->GetSize().cx, 30.0);
    EXPECT_EQ(sq->GetSize().cy, 30.0);
    // A press on a corner of the selected square drags that corner instead.
    k.Stroke(CZRPoint(110, 150), CZRPoint(100, 140));
    // The count stays at two although the rectangle tool is armed: on a selected shape's point the
    // press becomes a point drag. It moves the corner by 10 on both axes, and the refitted frame
    // takes it as its new origin.
    ASSERT_EQ(k.Shapes().size(), 2u);
    ExpectPoint(sq->GetOrigin(), 100, 140, "corner dragged");
    EXPECT_EQ(ShapeCount(sq, 0), 4);

    k.Manager().SetDrawingToolId(kEllipse);
    k.Stroke(CZRPoint(250, 50), CZRPoint(290, 70), kShift);
    ASSERT_EQ(k.Shapes().size(), 3u);
    CZRDShapeDrawing* c = k.Shapes()[2];
    EXPECT_EQ(c->GetSize().cx, 40.0);
    EXPECT_EQ(c->GetSize().cy, 40.0);
    auto* ellipse = dynamic_cast<CZRDShapeEllipse*>(ShapeOf(c, 0, 0));
    ASSERT_NE(ellipse, nullptr);
    EXPECT_TRUE(c->GetFigure(0)->IsClosed());
    // The four steps are the rectangle, the square, the corner drag and the ellipse. The next
    // stroke, with offsets 6 and 7, is about 9.2 long and falls below the limit of 10.
    EXPECT_EQ(k.Steps(), 4);
    // Too small: nothing.
    k.Stroke(CZRPoint(300, 200), CZRPoint(306, 207));
    EXPECT_EQ(k.Shapes().size(), 3u);
}

// The pointer's path of an S: two half circles of radius 30.
std::vector<CZRPoint> SPath(CZRPoint from) {
    // y grows downwards, so the first half circle, with its minus sign, bulges up and the second
    // down. From (60, 150) the path crosses (120, 150), ends at (180, 150) and spans y 120 to 180.
    // The second loop starts at 1 because its point 0 would repeat the crossing.
    std::vector<CZRPoint> points;
    const double pi = std::acos(-1.0);
    for (int i = 0; i <= 40; ++i) {
        const double a = pi * i / 40.0;
        points.emplace_back(from.x + 30 - 30 * std::cos(a), from.y - 30 * std::sin(a));
    }
    for (int i = 1; i <= 40; ++i) {
        const double a = pi * i / 40.0;
        points.emplace_back(from.x + 90 - 30 * std::cos(a), from.y + 30 * std::sin(a));
    }
    return points;
}

double DistanceToPath(const CZRPoint& p, const std::vector<CZRPoint>& path) {
    double best = 1e9;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const CZRPoint& a = path[i];
        const CZRPoint& b = path[i + 1];
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double len = dx * dx + dy * dy;
        double t = len > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        best = std::min(best, std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)));
    }
    return best;
}

TEST(DrawingTools, ASplineFollowsThePointerWithJoinedBezierSegments) {
    Tools k;
    k.Manager().SetDrawingToolId(kSpline);
    const std::vector<CZRPoint> path = SPath(CZRPoint(60, 150));
    k.Path(path);
    ASSERT_EQ(k.Shapes().size(), 1u);
    CZRDShapeDrawing* d = k.Shapes()[0];
    const int32_t n = ShapeCount(d, 0);
    ASSERT_GE(n, 3);
    EXPECT_FALSE(d->GetFigure(0)->IsClosed());
    EXPECT_EQ(k.Steps(), 1);
    ExpectPoint(Tools::At(d, ShapeOf(d, 0, 0)->GetStartPoint()), 60, 150, "first point");
    ExpectPoint(Tools::At(d, ShapeOf(d, 0, n - 1)->GetEndPoint()), 180, 150, "last point");
    for (int32_t i = 0; i < n; ++i) {
        auto* curve = dynamic_cast<CZRDShapeBezier*>(ShapeOf(d, 0, i));
        ASSERT_NE(curve, nullptr);
        const CZRPoint p0 = Tools::At(d, curve->GetStartPoint());
        const CZRPoint p1 = Tools::At(d, curve->GetControlPoint1());
        const CZRPoint p2 = Tools::At(d, curve->GetControlPoint2());
        const CZRPoint p3 = Tools::At(d, curve->GetEndPoint());
        if (i > 0) {
            // Joined, with the tangent running straight through the joint.
            auto* before = dynamic_cast<CZRDShapeBezier*>(ShapeOf(d, 0, i - 1));
            // The previous shape needs no null check here: the pass before this one already
            // asserted that it is a Bezier segment.
            const CZRPoint q2 = Tools::At(d, before->GetControlPoint2());
            ExpectPoint(Tools::At(d, before->GetEndPoint()), p0.x, p0.y, "joint");
            // The cross product of the two arms that leave the joint for their control points. It
            // is zero when both lie on one straight line, whatever their lengths, so the segments
            // may differ in how strongly they curve.
            const double cross = (q2.x - p0.x) * (p1.y - p0.y) - (q2.y - p0.y) * (p1.x - p0.x);
            EXPECT_NEAR(cross, 0.0, 1e-6) << "segment " << i;
        }
        // 21 samples of the cubic are compared with the pointer's path; at t = 0.5 the weights are
        // 1/8, 3/8, 3/8 and 1/8. The spline is a fit and does not pass through all the pointer's
        // points, hence the allowance of 8 units against a radius of 30.
        for (int s = 0; s <= 20; ++s) {
            const double t = s / 20.0;
            const double u = 1 - t;
            const CZRPoint q(
                u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y);
            EXPECT_LT(DistanceToPath(q, path), 8.0) << "segment " << i << " t " << t;
        }
    }
    // The frame takes in the curves: the S reaches 30 above and below its middle line.
    EXPECT_NEAR(d->GetOrigin().y, 120, 3.0);
    EXPECT_NEAR(d->GetOrigin().y + d->GetSize().cy, 180, 3.0);
}

TEST(DrawingTools, ASplineBackNearItsStartClosesOnlyWhenItMakesANewDrawing) {
    Tools k;
    k.Manager().SetDrawingToolId(kSpline);
    // Nearly a full circle of radius 40, ending 5 units from the start.
    std::vector<CZRPoint> loop;
    const double pi = std::acos(-1.0);
    // An arc of 5 units on radius 40 is 5 / 40 = 0.125 radians, so the loop stops that much short
    // of a full turn and its ends lie just under 5 apart.
    const double stop = 2 * pi - 5.0 / 40.0;
    for (int i = 0; i <= 60; ++i) {
        const double a = stop * i / 60.0;
        loop.emplace_back(200 + 40 * std::cos(a), 150 + 40 * std::sin(a));
    }
    k.Path(loop);
    ASSERT_EQ(k.Shapes().size(), 1u);
    CZRDShapeDrawing* d = k.Shapes()[0];
    EXPECT_TRUE(d->GetFigure(0)->IsClosed());
    const int32_t n = ShapeCount(d, 0);
    ExpectPoint(ShapeOf(d, 0, n - 1)->GetEndPoint(), ShapeOf(d, 0, 0)->GetStartPoint().x,
                ShapeOf(d, 0, 0)->GetStartPoint().y, "closed onto its start");

    // An open S, then a spline from its first point round a circle back to 5 units from it:
    // it goes in front of the figure, unclosed.
    Tools m;
    m.Manager().SetDrawingToolId(kSpline);
    m.Path(SPath(CZRPoint(60, 150)));
    CZRDShapeDrawing* e = m.Shapes()[0];
    const int32_t before = ShapeCount(e, 0);
    std::vector<CZRPoint> hook;
    for (int i = 0; i <= 60; ++i) {
        // Starting at -pi / 2 on a circle around (60, 190) puts the first point at (60, 150), the
        // first point of the S. The stroke therefore joins that figure, and ending near its own
        // start does not count as closing it.
        const double a = -pi / 2 + stop * i / 60.0;
        hook.emplace_back(60 + 40 * std::cos(a), 190 + 40 * std::sin(a));
    }
    m.Path(hook);
    ASSERT_EQ(m.Shapes().size(), 1u);
    EXPECT_GT(ShapeCount(e, 0), before);
    EXPECT_FALSE(e->GetFigure(0)->IsClosed());

    // A short spline makes nothing.
    m.Path({{300, 250}, {303, 251}, {305, 252}});
    EXPECT_EQ(m.Shapes().size(), 1u);
}

TEST(DrawingTools, ASplineFromAFiguresFirstPointGoesInFrontOfIt) {
    Tools k;
    k.Manager().SetDrawingToolId(kLine);
    k.Stroke(CZRPoint(200, 150), CZRPoint(260, 150));
    CZRDShapeDrawing* d = k.Shapes()[0];
    k.Manager().SetDrawingToolId(kSpline);
    std::vector<CZRPoint> arc;
    const double pi = std::acos(-1.0);
    for (int i = 0; i <= 40; ++i) {
        const double a = pi * i / 40.0;
        // y is 150 minus the sine term, so the arc passes over (170, 120). The spline is drawn
        // away from the line's start, and its segments have to be reversed, in order and in
        // direction, to lead into the line.
        arc.emplace_back(170 + 30 * std::cos(a), 150 - 30 * std::sin(a));
    }
    k.Path(arc);  // from (200, 150) over the top to (140, 150)
    ASSERT_EQ(k.Shapes().size(), 1u);
    const int32_t n = ShapeCount(d, 0);
    ASSERT_GE(n, 2);
    ExpectPoint(Tools::At(d, ShapeOf(d, 0, 0)->GetStartPoint()), 140, 150, "release point first");
    // The line is last at n - 1, so n - 2 is the final spline segment, the one that meets it. The
    // assertion that n is at least 2 keeps that index valid.
    ExpectPoint(Tools::At(d, ShapeOf(d, 0, n - 2)->GetEndPoint()), 200, 150, "into the old start");
    EXPECT_NE(dynamic_cast<CZRDShapeLine*>(ShapeOf(d, 0, n - 1)), nullptr);
    ExpectPoint(Tools::At(d, ShapeOf(d, 0, n - 1)->GetEndPoint()), 260, 150, "line kept last");
}

TEST(DrawingTools, DraggingAControlPointMovesOnlyItAndIsOneUndoStep) {
    Tools k;
    k.Manager().SetDrawingToolId(kSpline);
    k.Path(SPath(CZRPoint(60, 150)));
    CZRDShapeDrawing* d = k.Shapes()[0];
    const int32_t n = ShapeCount(d, 0);
    auto* first = dynamic_cast<CZRDShapeBezier*>(ShapeOf(d, 0, 0));
    auto* second = dynamic_cast<CZRDShapeBezier*>(ShapeOf(d, 0, 1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Positions are copied in drawing coordinates before the drag, because moving a point can
    // refit the frame and so change the unit values of points that stayed where they were.
    const CZRPoint c1 = Tools::At(d, first->GetControlPoint1());
    const CZRPoint start = Tools::At(d, first->GetStartPoint());
    const CZRPoint c2 = Tools::At(d, first->GetControlPoint2());
    const CZRPoint next1 = Tools::At(d, second->GetControlPoint1());
    const int32_t steps = k.Steps();
    const CZRPoint target(c1.x - 15, c1.y - 20);
    // The press gives 8, the same state as the start of a stroke; the first move turns it into 13
    // because the pointer was on a handle. This control point belongs to the figure's open end,
    // with no segment before it, so nothing is mirrored.
    k.Run({{'m', c1.x, c1.y, 0, 1},
           {'d', c1.x, c1.y, 0, 8},
           {'m', c1.x - 5, c1.y - 5, 0, 13},
           {'m', target.x, target.y, 0, 13},
           {'u', target.x, target.y, 0, 1}});
    EXPECT_EQ(ShapeCount(d, 0), n);
    ExpectPoint(Tools::At(d, first->GetControlPoint1()), target.x, target.y, "moved");
    ExpectPoint(Tools::At(d, first->GetStartPoint()), start.x, start.y, "start stays");
    ExpectPoint(Tools::At(d, first->GetControlPoint2()), c2.x, c2.y, "other control stays");
    ExpectPoint(Tools::At(d, second->GetControlPoint1()), next1.x, next1.y, "next stays");
    EXPECT_EQ(k.Steps(), steps + 1);
    ASSERT_TRUE(k.Undo().Undo());
    ExpectPoint(Tools::At(d, first->GetControlPoint1()), c1.x, c1.y, "undone");
    k.Manager().SelectDrawing(d);  // undo empties the selection

    // Control point 1 of the second segment mirrors into the first one's control point 2.
    const CZRPoint joint = Tools::At(d, second->GetStartPoint());
    const CZRPoint sc1 = Tools::At(d, second->GetControlPoint1());
    const CZRPoint moved(sc1.x + 6, sc1.y + 8);
    k.Run({{'m', sc1.x, sc1.y, 0, 1},
           {'d', sc1.x, sc1.y, 0, 8},
           {'m', moved.x, moved.y, 0, 13},
           {'u', moved.x, moved.y, 0, 1}});
    // The opposite control point is the reflection of the dragged one through the joint: with the
    // joint at (100, 100) and the handle dragged to (106, 108) it would be (94, 92). This keeps
    // the tangent straight through the joint.
    const CZRPoint mirror = Tools::At(d, first->GetControlPoint2());
    ExpectPoint(mirror, 2 * joint.x - moved.x, 2 * joint.y - moved.y, "mirrored");
}

TEST(DrawingTools, DraggingAJointMovesBothShapesAndAFreeEndAlone) {
    Tools k;
    k.Manager().SetDrawingToolId(kLine);
    k.Stroke(CZRPoint(100, 100), CZRPoint(160, 100));
    k.Stroke(CZRPoint(160, 100), CZRPoint(160, 160));
    CZRDShapeDrawing* d = k.Shapes()[0];
    ASSERT_EQ(ShapeCount(d, 0), 2);
    // The release lies further out than the last move, (180, 80) against (170, 90), and the joint
    // must end at the release point. The first line's end and the second's start are stored
    // separately, so both have to be changed or the figure would come apart.
    k.Run({{'m', 160, 100, 0, 1},
           {'d', 160, 100, 0, 8},
           {'m', 170, 90, 0, 13},
           {'u', 180, 80, 0, 1}});
    ExpectPoint(Tools::At(d, ShapeOf(d, 0, 0)->GetEndPoint()), 180, 80, "first line's end");
    ExpectPoint(Tools::At(d, ShapeOf(d, 0, 1)->GetStartPoint()), 180, 80, "second's start");
    ExpectPoint(Tools::At(d, ShapeOf(d, 0, 0)->GetStartPoint()), 100, 100, "free end stays");
    ExpectPoint(Tools::At(d, ShapeOf(d, 0, 1)->GetEndPoint()), 160, 160, "other end stays");
    // The frame was refitted to the points.
    ExpectPoint(d->GetOrigin(), 100, 80, "refitted");
    // The points now span x from 100 to 180. Before the drag the width was 60.
    EXPECT_EQ(d->GetSize().cx, 80.0);
}

TEST(DrawingTools, OneUndoRemovesTheNewDrawingWithItsFiguresAndShapes) {
    Tools k;
    k.Manager().SetDrawingToolId(kRect);
    k.Stroke(CZRPoint(100, 100), CZRPoint(150, 140));
    ASSERT_EQ(k.Shapes().size(), 1u);
    CZRDShapeDrawing* d = k.Shapes()[0];
    // These pointers are taken before the undo and read after it: an undone object is marked as
    // deleted, not freed, so that redo can bring it back. The three flags show that the mark
    // reaches the figure and its sides and not just the drawing.
    CZRDShapeFigure* figure = d->GetFigure(0).Get();
    CZRDShape* side = ShapeOf(d, 0, 2);
    EXPECT_EQ(k.Steps(), 1);
    ASSERT_TRUE(k.Undo().Undo());
    EXPECT_TRUE(k.Shapes().empty());
    EXPECT_TRUE(d->IsDeleted());
    EXPECT_TRUE(figure->IsDeleted());
    EXPECT_TRUE(side->IsDeleted());
    ASSERT_TRUE(k.Undo().Redo());
    ASSERT_EQ(k.Shapes().size(), 1u);
    EXPECT_EQ(ShapeCount(k.Shapes()[0], 0), 4);
}

TEST(DrawingTools, EscapeMidStrokeCreatesNothingAndEscapeAgainDisarms) {
    const std::pair<int32_t, int32_t> tools[] = {{kLine, CZRDStateManager::kLineTo},
                                                 {kRect, CZRDStateManager::kRectTo},
                                                 {kEllipse, CZRDStateManager::kEllipseTo},
                                                 {kSpline, CZRDStateManager::kSplineTo}};
    // A new kernel for each tool keeps the steps and shapes of one from counting for the next. The
    // script ends 60 and 70 units from the press, far above the minimum size, so Escape alone
    // explains why nothing is made.
    for (const auto& [tool, state] : tools) {
        Tools k;
        k.Manager().SetDrawingToolId(tool);
        k.Run({{'m', 100, 100, 0, 0},
               {'d', 100, 100, 0, 8},
               {'m', 104, 104, 0, state},
               {'m', 130, 120, 0, state},
               {'m', 160, 170, 0, state}});
        // The stroke has already invalidated areas of its own. They are dropped here so that the
        // check below sees just those caused by Escape.
        k.host.invalidated.clear();
        k.Manager().GetView().OnKeyUp(kEscape, 0);
        EXPECT_EQ(k.Manager().GetCurrentStateId(), 0) << tool;
        EXPECT_FALSE(k.host.invalidated.empty()) << tool;  // the feedback is wiped
        // The button is still down when Escape is pressed, so its release arrives afterwards and
        // must not complete the cancelled stroke.
        k.Manager().GetView().OnLButtonUp(160, 170, 0);
        EXPECT_TRUE(k.Shapes().empty()) << tool;
        EXPECT_EQ(k.Steps(), 0) << tool;
        EXPECT_EQ(k.Manager().GetToolId(), tool) << tool;  // the tool stays armed
        k.Manager().GetView().OnKeyUp(kEscape, 0);
        EXPECT_EQ(k.Manager().GetToolId(), 0) << tool;
    }
}

TEST(DrawingTools, ArmingAToolSwapsASelectedShapesTintForPointHandles) {
    Tools k;
    k.Manager().SetDrawingToolId(kSpline);
    k.Path(SPath(CZRPoint(60, 150)));
    CZRDShapeDrawing* d = k.Shapes()[0];
    const int32_t curves = ShapeCount(d, 0);
    k.Manager().GetView().OnKeyUp(kEscape, 0);
    ASSERT_EQ(k.Manager().GetToolId(), 0);
    ASSERT_TRUE(d->IsSelected());

    auto paint = [&](CKVRecordingGraphics& g) {
        // The service keeps adding to its lists, so they are emptied before a paint and index 0
        // then belongs to that paint.
        k.service.frames.clear();
        k.service.tint_alpha.clear();
        d->Paint(g);
    };
    CKVRecordingGraphics plain;
    paint(plain);
    ASSERT_EQ(k.service.frames.size(), 1u);
    EXPECT_EQ(k.service.tint_alpha[0], 48);
    EXPECT_TRUE(
        SameRect(k.service.frames[0], CZRRect(-2, -2, d->GetSize().cx + 2, d->GetSize().cy + 2)));
    const size_t plain_fills = plain.Count("FillAndStrokePath");

    k.host.invalidated.clear();
    k.Manager().SetDrawingToolId(kLine);
    EXPECT_FALSE(k.host.invalidated.empty());  // the handles appear at once
    CKVRecordingGraphics armed;
    // The handles are counted as the fills beyond those of the unarmed paint, which takes out what
    // both paints share. A joint is painted once for each of its two curves: three curves give 12
    // handles, not the 10 that separate points would give.
    paint(armed);
    ASSERT_EQ(k.service.frames.size(), 1u);
    EXPECT_EQ(k.service.tint_alpha[0], 0);
    // Two point handles and two control handles per curve.
    EXPECT_EQ(armed.Count("FillAndStrokePath") - plain_fills, static_cast<size_t>(4 * curves));

    k.Manager().GetView().OnKeyUp(kEscape, 0);
    CKVRecordingGraphics again;
    paint(again);
    EXPECT_EQ(k.service.tint_alpha[0], 48);
    EXPECT_EQ(again.Count("FillAndStrokePath"), plain_fills);

    // Out of range ids change nothing.
    k.Manager().SetDrawingToolId(5);
    EXPECT_EQ(k.Manager().GetToolId(), 0);
}

TEST(DrawingTools, AClickWithAToolSelectsAndAPressOffThePointsMovesTheSelectedShape) {
    Tools k;
    k.Manager().SetDrawingToolId(kRect);
    k.Stroke(CZRPoint(100, 100), CZRPoint(160, 140));
    k.Stroke(CZRPoint(200, 105), CZRPoint(260, 145));  // off the first one's top edge line
    ASSERT_EQ(k.Shapes().size(), 2u);
    CZRDShapeDrawing* first = k.Shapes()[0];
    CZRDShapeDrawing* second = k.Shapes()[1];
    EXPECT_EQ(k.Selected(), std::vector<CZRDDrawing*>{second});
    // A click inside the first one selects it.
    k.Run({{'m', 130, 121, 0, 1}, {'d', 130, 121, 0, 8}, {'u', 130, 121, 0, 1}});
    EXPECT_EQ(k.Selected(), std::vector<CZRDDrawing*>{first});
    // Off its points, the selected one is held and moved.
    const int32_t steps = k.Steps();
    // The press now gives 2, where almost the same spot gave 8 while the shape was unselected. The
    // drag runs from (130, 120) to (150, 140), so the origin moves by 20 on both axes, from 100 to
    // 120.
    k.Run({{'m', 130, 120, 0, 1},
           {'d', 130, 120, 0, 2},
           {'m', 140, 130, 0, 3},
           {'u', 150, 140, 0, 1}});
    ExpectPoint(first->GetOrigin(), 120, 120, "moved");
    EXPECT_EQ(k.Steps(), steps + 1);
    EXPECT_EQ(k.Shapes().size(), 2u);
}

TEST(DrawingTools, AResizeHandleStretchesTheShapesInOneUndoStep) {
    Tools k;
    k.Manager().SetDrawingToolId(kLine);
    k.Stroke(CZRPoint(100, 100), CZRPoint(160, 140));
    k.Manager().SetDrawingToolId(0);
    CZRDShapeDrawing* d = k.Shapes()[0];
    ASSERT_TRUE(d->IsSelected());
    // The right side's handle (a corner handle lies under the line's end point, which wins).
    auto* side = d->FindZone(ZR_CLASS_ID(CZRDHRActiveZone));
    ASSERT_NE(side, nullptr);
    const CZRPoint grip = side->GetBounds().GetCenter();
    // Makes sure the press will reach this handle and not another zone that covers its centre;
    // otherwise the script would test a different gesture.
    ASSERT_EQ(k.Manager().HitTest(grip), side);
    const int32_t steps = k.Steps();
    k.Run({{'m', grip.x, grip.y, 0, 1},
           {'d', grip.x, grip.y, 0, 2},
           {'m', grip.x + 10, grip.y, 0, 3},
           {'u', grip.x + 30, grip.y, 0, -1}});
    // The grip moves 30 to the right: 60 + 30 = 90. The line's end keeps its unit point (1, 1),
    // which now lies at 100 + 90 = 190, so the shape stretches without its own points being
    // rewritten. Height stays 40 because this handle works on the width.
    EXPECT_EQ(d->GetSize().cx, 90.0);
    EXPECT_EQ(d->GetSize().cy, 40.0);
    ExpectPoint(Tools::At(d, ShapeOf(d, 0, 0)->GetEndPoint()), 190, 140, "stretched");
    EXPECT_EQ(k.Steps(), steps + 1);
    ASSERT_TRUE(k.Undo().Undo());
    EXPECT_EQ(d->GetSize().cx, 60.0);
}

TEST(DrawingTools, AMovedShapesPreviewCarriesItsFiguresOutsideUndoAndTheSave) {
    Tools k;
    k.Manager().SetDrawingToolId(kRect);
    k.Stroke(CZRPoint(100, 100), CZRPoint(160, 140));
    k.Manager().SetDrawingToolId(kSpline);
    k.Path(SPath(CZRPoint(60, 150)));
    k.Manager().SetDrawingToolId(0);
    ASSERT_EQ(k.Shapes().size(), 2u);
    k.Manager().SelectAll();
    // The saved bytes and the step count are the baseline, compared during and after the gesture,
    // so a trace left by the copies would show.
    const Bytes before = k.Save();
    const int32_t steps = k.Steps();

    k.Manager().BeginWYSIWYG(k.Shapes()[0]);  // a move: copies of the whole selection
    CZRDWYSIWYGManager* copies = k.Manager().GetWYSIWYGManager();
    ASSERT_EQ(copies->GetCount(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        CZRDShapeDrawing* d = k.Shapes()[static_cast<size_t>(i)];
        auto* copy = dynamic_cast<CZRDShapeDrawing*>(copies->GetAt(i));
        ASSERT_NE(copy, nullptr);
        ASSERT_EQ(copy->GetFigureCount(), d->GetFigureCount());
        // A figure shared between copy and original would let the preview's changes reach the real
        // drawing.
        EXPECT_NE(copy->GetFigure(0).Get(), d->GetFigure(0).Get());  // its own
        EXPECT_EQ(ShapeCount(copy, 0), ShapeCount(d, 0));
        ExpectPoint(ShapeOf(copy, 0, 0)->GetEndPoint(), ShapeOf(d, 0, 0)->GetEndPoint().x,
                    ShapeOf(d, 0, 0)->GetEndPoint().y, "same geometry");
        // The preview paints the shapes, not only a frame.
        CKVRecordingGraphics original;
        CKVRecordingGraphics preview;
        d->Paint(original);
        copy->Paint(preview);
        EXPECT_GT(preview.calls.size(), 0u);
        EXPECT_EQ(preview.calls.size(), original.calls.size());
    }
    // A save during the gesture writes neither the copies nor their figures and styles.
    EXPECT_EQ(k.Save(), before);
    k.Manager().EndWYSIWYG();
    EXPECT_EQ(copies->GetCount(), 0);
    EXPECT_EQ(k.Steps(), steps);
    EXPECT_EQ(k.Save(), before);
}

TEST(DrawingTools, RepaintingTheSelectedShapesRepaintsNoOtherDrawing) {
    Tools k;
    k.Manager().SetDrawingToolId(kRect);
    k.Stroke(CZRPoint(100, 100), CZRPoint(160, 140));
    k.Manager().SetDrawingToolId(0);
    CZRDShapeDrawing* shape = k.Shapes()[0];
    auto* box = dynamic_cast<Box*>(k.Manager().CreateDrawing(&g_box_record));
    ASSERT_NE(box, nullptr);
    // The box is placed at (300, 300), well outside the shape's surroundings, which reach to about
    // (180, 160) once inflated by 20. A repaint of the box therefore cannot pass the containment
    // check.
    k.InBracket([&] {
        box->SetOrigin(CZRPoint(300, 300));
        box->SetSize(CZRSize(40, 40));
    });
    k.Manager().SelectAll();
    ASSERT_EQ(k.Selected().size(), 2u);

    // Creating and selecting the drawings has invalidated areas too; they are cleared so that what
    // follows comes from RepaintSelectedShapes. The same order, selection first and then the
    // clear, is needed again below.
    k.host.invalidated.clear();
    k.Manager().RepaintSelectedShapes();
    ASSERT_FALSE(k.host.invalidated.empty());
    CZRRect around = shape->GetBounds();
    around.InflateBy(20, 20, 20, 20);  // its handles and line extent
    for (const CZRRect& r : k.host.invalidated) {
        EXPECT_TRUE(r.left >= around.left && r.top >= around.top && r.right <= around.right &&
                    r.bottom <= around.bottom)
            << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
    EXPECT_FALSE(box->GetBounds().Intersects(k.host.invalidated.front()));

    // Nothing selected: nothing repaints.
    k.Manager().ClearSelection();
    k.host.invalidated.clear();
    k.Manager().RepaintSelectedShapes();
    EXPECT_TRUE(k.host.invalidated.empty());
}

}  // namespace
}  // namespace hmp::drawing::test
