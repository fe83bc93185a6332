/*
 * Turns mouse strokes into lines, rectangles, ellipses and splines, and drags the points of
 * existing shapes. After a press, CZRDStateBeginDraw picks a point drag or the state of the
 * current tool on the first move. The stroke states collect the area of their feedback on each
 * move; on button up they create or extend a CZRDShapeDrawing, select it and return to kNothing.
 * The press point and the points hit there are shared through CZRDStateManager and must be set
 * before a stroke state starts. Shapes store their points as fractions of the drawing's frame, so
 * a change of frame has to remap them.
 */
#include "drawing/drawing_tool_states.h"

#include <algorithm>
#include <cmath>

#include "drawing/context.h"
#include "drawing/draw_manager.h"
#include "drawing/selection_manager.h"
#include "drawing/shape.h"
#include "drawing/shape_figure.h"
#include "ui/graphics/color.h"
#include "ui/graphics/graphics.h"
#include "ui/graphics/pen.h"

namespace {

using Bracket = hmp::drawing::UpdateBracket;

constexpr uint32_t kShiftBit = 1u;
// A stroke shorter than this makes nothing.
constexpr double kShortStroke = 10.0;
// A stroke ending this near to its figure's other free end closes it.
constexpr double kSnapDistance = 4.0;
// A new spline ending this near to its start closes.
constexpr double kSplineCloseDistance = 6.0;
// A sample farther than this from the chord cuts a spline segment.
constexpr double kSplineTolerance = 4.0;

bool SamePoint(const CZRPoint& a, const CZRPoint& b) {
    return a.x == b.x && a.y == b.y;
}

double Distance(const CZRPoint& a, const CZRPoint& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The inverse of ToUnitPoint: (0.5, 0.25) in a frame from (10, 20) to (110, 220) gives (60, 70).
CZRPoint Map(const CZRPoint& unit, const CZRRect& frame) {
    return CZRPoint(frame.left + unit.x * (frame.right - frame.left),
                    frame.top + unit.y * (frame.bottom - frame.top));
}

// The feedback pen: solid, width 1, the default colour.
CKVPen FeedbackPen() {
    return CKVPen(KV_COLOR(), 1.0, hmp::ui::kPenSolid);
}

// The sides of r may come in either order; into is put in order first.
void Unite(CZRRect& into, const CZRRect& r) {
    into.Normalize();
    into.left = std::min(into.left, std::min(r.left, r.right));
    into.top = std::min(into.top, std::min(r.top, r.bottom));
    into.right = std::max(into.right, std::max(r.left, r.right));
    into.bottom = std::max(into.bottom, std::max(r.top, r.bottom));
}

void Include(CZRRect& into, const CZRPoint& p) {
    Unite(into, CZRRect(p.x, p.y, p.x, p.y));
}

CZRPoint BezierAt(const CZRDSplineSegment& s, double t) {
    const double u = 1.0 - t;
    const double a = u * u * u;
    const double b = 3.0 * u * u * t;
    const double c = 3.0 * u * t * t;
    const double d = t * t * t;
    return CZRPoint(a * s.start.x + b * s.control1.x + c * s.control2.x + d * s.end.x,
                    a * s.start.y + b * s.control1.y + c * s.control2.y + d * s.end.y);
}

void AddSegment(IKVGraphics& graphics, const CZRDSplineSegment& s) {
    graphics.AddBezier(s.start.x, s.start.y, s.control1.x, s.control1.y, s.control2.x, s.control2.y,
                       s.end.x, s.end.y);
}

CZRDShapeStyleRecord LookOf(CZRDDrawManager& manager) {
    return manager.GetNewShapeStyle();
}

}  // namespace

// --- 8: a press with a tool ------------------------------------------------------------------

void CZRDStateBeginDraw::OnMouseMove(uint32_t flags, const CZRPoint& point) {
    // The press point is tested, not the current one, because the pointer may have left the shape
    // by the time of the first move.
    std::unique_ptr<CZRDShapePointHits>& points = CZRDStateManager::ControlPoints();
    const CZRPoint& press = CZRDStateManager::PressPoint();
    CZRDActiveZone* zone = DrawManager().HitTest(press);
    auto* shape = zone ? dynamic_cast<CZRDShapeDrawing*>(zone->GetParentDrawing()) : nullptr;
    if (shape && shape->IsSelected()) {
        points = shape->FindPointsAt(press);
        // Several points in one place, as at a joint, or a single control point are dragged. A
        // single free end of a figure is not: its hit stays in points, and the tool's stroke then
        // extends that figure through FindTargetDrawing.
        const bool control =
            points->count == 1 && (points->entries[0].kind == kShapePointControl1 ||
                                   points->entries[0].kind == kShapePointControl2);
        if (points->count > 1 || control) {
            Manager().SetState(CZRDStateManager::kActivePointDrag);
            return;
        }
    } else {
        // Hits of an earlier press must go, or FindTargetDrawing would attach the new stroke to
        // that old figure.
        points.reset();
    }
    switch (DrawManager().GetToolId()) {
        case 1:
            Manager().SetState(CZRDStateManager::kLineTo);
            break;
        case 2:
            Manager().SetState(CZRDStateManager::kRectTo);
            break;
        case 3:
            Manager().SetState(CZRDStateManager::kEllipseTo);
            break;
        case 4:
            Manager().SetState(CZRDStateManager::kSplineTo);
            break;
        // An unlisted tool keeps this state, so the next move makes the same choice again.
        default:
            break;
    }
}

// No stroke state has taken over, so the press counts as a click. The selection change is posted
// only when SelectAlone returns true.
void CZRDStateBeginDraw::OnLButtonUp(uint32_t flags, const CZRPoint& point) {
    if (SelectAlone(HotDrawing())) {
        PostChangeSelection();
        DrawManager().RefreshView();
    }
    Manager().SetState(CZRDStateManager::kNothing);
    PassOnAsMove(flags, point);
}

// --- the strokes' base -----------------------------------------------------------------------

void CZRDStateDrawingTool::OnEnter() {
    // Starting end_ at the press makes a move event at that same point count as no move. feedback_
    // starts there without size and from then on only grows.
    const CZRPoint& press = CZRDStateManager::PressPoint();
    end_ = press;
    feedback_ = CZRRect(press.x, press.y, press.x, press.y);
}

CZRRect CZRDStateDrawingTool::GetFeedbackBounds() const {
    CZRRect bounds = feedback_;
    bounds.Normalize();
    return bounds;
}

void CZRDStateDrawingTool::AddFeedback(const CZRRect& rect) {
    // feedback_ covers the whole stroke so far, so repainting it also wipes what was drawn for
    // earlier pointer positions.
    Unite(feedback_, rect);
    CZRRect area = feedback_;
    DrawManager().InvalidateRect(&area, false);
}

CZRRect CZRDStateDrawingTool::Frame(const CZRDShapeDrawing& drawing) {
    CZRRect frame;
    frame.FromOriginAndSize(drawing.GetOrigin(), drawing.GetSize());
    return frame;
}

// Divides by the width and height, so neither may be zero; CreateShapeDrawing and
// FindTargetDrawing widen a flat frame to 1 for this. Points outside the frame give values below 0
// or above 1, which is normal for control points.
CZRPoint CZRDStateDrawingTool::ToUnitPoint(const CZRPoint& point, const CZRRect& rect) const {
    return CZRPoint((point.x - rect.left) / (rect.right - rect.left),
                    (point.y - rect.top) / (rect.bottom - rect.top));
}

// Makes a drawing whose frame spans the press point and the given point, with at least one figure
// to draw into. Null when the manager creates no shape drawing.
CZRDShapeDrawing* CZRDStateDrawingTool::CreateShapeDrawing(const CZRPoint& point,
                                                           const CZRDShapeStyleRecord& look) {
    CZRRect rect;
    rect.FromTwoPoints(point, CZRDStateManager::PressPoint());
    auto* drawing =
        dynamic_cast<CZRDShapeDrawing*>(DrawManager().CreateDrawing(ZR_CLASS_ID(CZRDShapeDrawing)));
    if (!drawing) {
        return nullptr;
    }
    Bracket bracket(drawing->GetContext());
    // A new drawing already holds its one empty figure.
    if (drawing->GetFigureCount() == 0) {
        drawing->NewFigure();
    }
    drawing->ApplyShapeStyle(look);
    // A level or upright stroke has no height or width. From (10, 20) to (50, 20) the frame
    // becomes 40 by 1, and both ends get y = 0 in it.
    if (rect.right - rect.left == 0.0) {
        rect.right = rect.left + 1.0;
    }
    if (rect.bottom - rect.top == 0.0) {
        rect.bottom = rect.top + 1.0;
    }
    drawing->SetSize(CZRSize(rect.right - rect.left, rect.bottom - rect.top));
    drawing->SetOrigin(CZRPoint(rect.left, rect.top));
    return drawing;
}

// Decides where a stroke goes. If the press hit exactly one point and that is a free end of a
// figure, the stroke joins the figure: kInFront before its first shape, kBehind after its last.
// start and stroke_end then follow the figure's direction, not the hand's. Otherwise a new drawing
// is made, figure and position are 0, and start and stroke_end stay as the caller set them. The
// result is null when no drawing could be created.
CZRDShapeDrawing* CZRDStateDrawingTool::FindTargetDrawing(const CZRPoint& end, int32_t& figure,
                                                          int32_t& position, CZRPoint& start,
                                                          CZRPoint& stroke_end, int32_t& mode,
                                                          const CZRDShapeStyleRecord& look) {
    mode = kNewFigure;
    const CZRDShapePointHits* points = CZRDStateManager::ControlPoints().get();
    CZRDShapeDrawing* drawing = points ? points->drawing : nullptr;
    const CZRDShapePointHit* hit = points && points->count == 1 ? &points->entries[0] : nullptr;
    CZRDShapeFigure* open = hit && drawing ? drawing->GetFigure(hit->figure).Get() : nullptr;
    if (!open || (hit->kind != kShapePointFigureStart && hit->kind != kShapePointFigureEnd)) {
        figure = 0;
        position = 0;
        return CreateShapeDrawing(end, look);
    }
    // Read before anything changes: the stored points are fractions of this frame, and the
    // remapping below starts from it.
    const CZRRect old_frame = Frame(*drawing);
    const int32_t last = open->GetShapeCount() - 1;
    // A stroke closes the figure when it ends at the figure's other free end.
    auto snap = [&](CZRDShape* other, bool other_start, CZRPoint& point) {
        const bool line_or_curve =
            dynamic_cast<CZRDShapeLine*>(other) || dynamic_cast<CZRDShapeBezier*>(other);
        // Shapes of other kinds have no free end to close on, and a missing shape fails both casts
        // as well.
        if (!line_or_curve) {
            return;
        }
        const CZRPoint free_end =
            Map(other_start ? other->GetStartPoint() : other->GetEndPoint(), old_frame);
        // The point is put exactly on the free end so that no gap remains. With the free end at
        // (100, 50), a release at (103, 50) becomes (100, 50) and closes the figure, while one at
        // (105, 50) stays open.
        if (Distance(free_end, point) <= kSnapDistance) {
            point = free_end;
            open->Close(false);
        }
    };
    // The hand moved away from the figure's start, against its direction. The release point
    // therefore becomes the new start, and the old start is where the stroke ends.
    if (hit->kind == kShapePointFigureStart) {
        position = hit->shape;
        start = end;
        stroke_end = hit->point;
        snap(open->GetShape(last).Get(), false, start);
        mode = kInFront;
    } else {
        position = hit->shape + 1;
        start = hit->point;
        stroke_end = end;
        snap(open->GetShape(0).Get(), true, stroke_end);
        mode = kBehind;
    }
    figure = hit->figure;
    CZRRect new_frame = old_frame;
    Include(new_frame, end);
    if (new_frame.right - new_frame.left == 0.0) {
        new_frame.right += 1.0;
    }
    if (new_frame.bottom - new_frame.top == 0.0) {
        new_frame.bottom += 1.0;
    }
    // The frame has grown to hold the new end, so the fractions are converted to keep the shapes
    // where they are: x = 1 in a frame from 0 to 100 becomes 0.5 in one from 0 to 200.
    drawing->RemapPoints(old_frame, new_frame);
    drawing->SetSize(CZRSize(new_frame.right - new_frame.left, new_frame.bottom - new_frame.top));
    drawing->SetOrigin(CZRPoint(new_frame.left, new_frame.top));
    return drawing;
}

// True means the stroke has been ended here and the caller must do nothing more. The straight
// distance from press to release counts, not the path: 8 across and 5 down is about 9.4 and is
// dropped, 8 and 6 is exactly 10 and is kept.
bool CZRDStateDrawingTool::DropShortStroke(uint32_t flags, const CZRPoint& point) {
    if (Distance(CZRDStateManager::PressPoint(), point) >= kShortStroke) {
        return false;
    }
    Include(feedback_, point);
    Manager().SetState(CZRDStateManager::kNothing);
    CZRRect area = feedback_;
    DrawManager().InvalidateRect(&area, false);
    PassOnAsMove(flags, point);
    return true;
}

// The common end of the strokes, called last because it leaves the state. Without a target only
// the feedback is repainted. The margin is updated before Invalidate, so that the repaint can take
// it into account.
void CZRDStateDrawingTool::Finish(CZRDShapeDrawing* target, uint32_t flags, const CZRPoint& point) {
    CZRDDrawManager& dm = DrawManager();
    if (target) {
        target->UpdatePaintMargin();
        target->Invalidate();
    }
    CZRRect area = GetFeedbackBounds();
    dm.InvalidateRect(&area, false);
    Manager().SetState(CZRDStateManager::kNothing);
    PassOnAsMove(flags, point);
}

// --- 9: line ---------------------------------------------------------------------------------

void CZRDStateLineTo::OnMouseMove(uint32_t flags, const CZRPoint& point) {
    if (SamePoint(point, end_)) {
        return;
    }
    const CZRPoint& press = CZRDStateManager::PressPoint();
    // With Shift the end snaps to the nearest of eight points around the press, straight or
    // diagonal, with h the longer of the two distances. For a pointer 50 right and 10 down of the
    // press, h is 50; (50, 0) is 10 away and (50, 50) is 40 away, so the line comes out level. On
    // a tie the earlier entry wins.
    if ((DrawManager().GetKeyFlags() & kShiftBit) != 0) {
        const double h = std::max(std::fabs(point.x - press.x), std::fabs(point.y - press.y));
        const double steps[8][2] = {{h, h},   {0, h},  {-h, h}, {-h, 0},
                                    {-h, -h}, {0, -h}, {h, -h}, {h, 0}};
        double best = -1.0;
        for (const auto& step : steps) {
            const CZRPoint candidate(press.x + step[0], press.y + step[1]);
            const double d = Distance(candidate, point);
            if (best < 0.0 || d < best) {
                best = d;
                end_ = candidate;
            }
        }
    } else {
        end_ = point;
    }
    CZRRect rect;
    rect.FromTwoPoints(press, end_);
    // The pen has a width and is centred on the line, so the area to repaint must be larger than
    // the two points span.
    rect.InflateBy(4, 4, 4, 4);
    AddFeedback(rect);
}

void CZRDStateLineTo::DrawFeedback(IKVGraphics& graphics) {
    const CZRPoint& press = CZRDStateManager::PressPoint();
    graphics.BeginPath();
    graphics.AddLine(press.x, press.y, end_.x, end_.y);
    graphics.EndFigure(false);
    graphics.StrokePath(FeedbackPen());
}

void CZRDStateLineTo::OnLButtonUp(uint32_t flags, const CZRPoint& point) {
    if (DropShortStroke(flags, point)) {
        return;
    }
    CZRDDrawManager& dm = DrawManager();
    CZRDShapeDrawing* target = nullptr;
    {
        Bracket bracket(dm.GetContext());
        // Runs the release point through the same snapping as a move; from here on end_ is the end
        // of the line, and point may differ from it.
        OnMouseMove(flags, point);
        int32_t figure = 0;
        int32_t position = 0;
        int32_t mode = kNewFigure;
        // These hold for a new drawing. FindTargetDrawing replaces them when the stroke joins a
        // figure.
        CZRPoint start = CZRDStateManager::PressPoint();
        CZRPoint end = end_;
        target = FindTargetDrawing(end_, figure, position, start, end, mode, LookOf(dm));
        if (target) {
            // Read only now, because FindTargetDrawing may have enlarged the frame of an existing
            // drawing.
            const CZRRect frame = Frame(*target);
            target->InsertLine(ToUnitPoint(start, frame), ToUnitPoint(end, frame), figure,
                               position);
        }
    }
    dm.ClearSelection();
    if (target) {
        target->Select();
    }
    PostChangeSelection();
    Finish(target, flags, point);
}

// --- 11 and 10: rectangle and ellipse --------------------------------------------------------

void CZRDStateRectTo::OnMouseMove(uint32_t flags, const CZRPoint& point) {
    if (SamePoint(point, end_)) {
        return;
    }
    const CZRPoint& press = CZRDStateManager::PressPoint();
    // Shift makes a square from the longer side, keeping the direction of the drag: dx = -30 and
    // dy = 10 give h = 30 and an end 30 left and 30 below. A difference of zero counts as
    // positive.
    if ((DrawManager().GetKeyFlags() & kShiftBit) != 0) {
        const double dx = point.x - press.x;
        const double dy = point.y - press.y;
        const double h = std::max(std::fabs(dx), std::fabs(dy));
        end_ = CZRPoint(press.x + (dx < 0 ? -h : h), press.y + (dy < 0 ? -h : h));
    } else {
        end_ = point;
    }
    CZRRect rect;
    rect.FromTwoPoints(press, end_);
    rect.InflateBy(4, 4, 4, 4);
    AddFeedback(rect);
}

void CZRDStateRectTo::AddOutline(IKVGraphics& graphics) const {
    const CZRPoint& press = CZRDStateManager::PressPoint();
    graphics.AddLine(press.x, press.y, press.x, end_.y);
    graphics.AddLine(press.x, end_.y, end_.x, end_.y);
    graphics.AddLine(end_.x, end_.y, end_.x, press.y);
    graphics.AddLine(end_.x, press.y, press.x, press.y);
}

// The drag may go in any direction, while the ellipse is given by its least x and y and a positive
// width and height.
void CZRDStateEllipseTo::AddOutline(IKVGraphics& graphics) const {
    const CZRPoint& press = CZRDStateManager::PressPoint();
    graphics.AddEllipse(std::min(press.x, end_.x), std::min(press.y, end_.y),
                        std::fabs(end_.x - press.x), std::fabs(end_.y - press.y));
}

void CZRDStateRectTo::DrawFeedback(IKVGraphics& graphics) {
    graphics.BeginPath();
    AddOutline(graphics);
    graphics.EndFigure(true);
    graphics.StrokePath(FeedbackPen());
}

// p and e are opposite corners in unit coordinates. Each line starts where the one before ends and
// the last returns to p: for (0, 0) and (1, 1) the path runs by (0, 1), (1, 1) and (1, 0) back to
// (0, 0).
void CZRDStateRectTo::AddShape(CZRDShapeDrawing& drawing, const CZRPoint& p, const CZRPoint& e) {
    drawing.AddLine(p, CZRPoint(p.x, e.y));
    drawing.AddLine(CZRPoint(p.x, e.y), e);
    drawing.AddLine(e, CZRPoint(e.x, p.y));
    drawing.AddLine(CZRPoint(e.x, p.y), p);
}

void CZRDStateEllipseTo::AddShape(CZRDShapeDrawing& drawing, const CZRPoint& p, const CZRPoint& e) {
    drawing.AddEllipse(std::min(p.x, e.x), std::min(p.y, e.y), std::fabs(e.x - p.x),
                       std::fabs(e.y - p.y));
}

// Serves the ellipse too, which differs in AddOutline and AddShape.
void CZRDStateRectTo::OnLButtonUp(uint32_t flags, const CZRPoint& point) {
    if (DropShortStroke(flags, point)) {
        return;
    }
    OnMouseMove(flags, point);
    CZRDDrawManager& dm = DrawManager();
    CZRDShapeDrawing* target = nullptr;
    {
        Bracket bracket(dm.GetContext());
        // Calls CreateShapeDrawing directly, so these closed shapes get a drawing of their own
        // even when the press hit a free end of a figure.
        target = CreateShapeDrawing(end_, LookOf(dm));
        if (target) {
            const CZRRect frame = Frame(*target);
            AddShape(*target, ToUnitPoint(CZRDStateManager::PressPoint(), frame),
                     ToUnitPoint(end_, frame));
            const int32_t count = target->GetFigureCount();
            if (CZRDShapeFigure* last = target->GetFigure(count - 1).Get();
                last && last->GetShapeCount() > 0) {
                last->Close(false);
            }
        }
        dm.ClearSelection();
        if (target) {
            target->Select();
        }
        PostChangeSelection();
    }
    Finish(target, flags, point);
}

// --- 12: spline ------------------------------------------------------------------------------

void CZRDStateSplineTo::OnEnter() {
    CZRDStateDrawingTool::OnEnter();
    // The press is the first sample, from which the first chord is measured. samples_ must be
    // empty before this, which is why both ways out of OnLButtonUp call Reset.
    samples_.push_back(CZRDStateManager::PressPoint());
}

void CZRDStateSplineTo::Reset() {
    samples_.clear();
    segments_.clear();
}

// The last piece of the curve is bent anew for each pointer position and can swing outside the
// points collected in feedback_, hence the extra room.
CZRRect CZRDStateSplineTo::GetFeedbackBounds() const {
    CZRRect bounds = CZRDStateDrawingTool::GetFeedbackBounds();
    bounds.InflateBy(8, 8, 8, 8);
    return bounds;
}

// The distance of the sample from the line through chord_start and pointer, as a cross product
// divided by the chord's length. From (0, 0) to (10, 0), a sample at (5, 5) gives |5 * 0 - 5 * 10|
// / 10 = 5, which is above the tolerance of 4.
double CZRDStateSplineTo::ChordDeviation(const CZRPoint& chord_start, const CZRPoint& sample,
                                         const CZRPoint& pointer) {
    const double ax = sample.x - chord_start.x;
    const double ay = sample.y - chord_start.y;
    const double bx = pointer.x - chord_start.x;
    const double by = pointer.y - chord_start.y;
    const double a = std::hypot(ax, ay);
    const double b = std::hypot(bx, by);
    if (a == 0.0) {
        return 0.0;
    }
    if (b == 0.0) {
        return a;  // no chord: the sample's distance from its start
    }
    // |a| times the sine of the angle between the two directions.
    return std::fabs(ax * by - ay * bx) / b;
}

// Finds the control points on both sides of the joint j so that the curve passes it smoothly. Both
// lie on a line through j parallel to the one from p to n, a towards p and b towards n, at 0.4 of
// the shorter neighbour distance. For p = (0, 0), j = (10, 10) and n = (20, 0) that distance is
// 5.66, so a = (4.34, 10) and b = (15.66, 10). When p and n coincide, both fall on j.
void CZRDStateSplineTo::JointControlPoints(const CZRPoint& p, const CZRPoint& j, const CZRPoint& n,
                                           CZRPoint& a, CZRPoint& b) {
    const double dx = p.x - n.x;
    const double dy = p.y - n.y;
    const double chord = std::hypot(dx, dy);
    const double length = 0.4 * std::min(Distance(j, p), Distance(j, n));
    const double ux = chord > 0.0 ? dx / chord : 0.0;
    const double uy = chord > 0.0 ? dy / chord : 0.0;
    a = CZRPoint(j.x + length * ux, j.y + length * uy);
    b = CZRPoint(j.x - length * ux, j.y - length * uy);
}

// The control point beside the end e of a segment from a: it lies towards d, half the segment's
// length away. For a = (0, 0), e = (10, 0) and d = (10, 4) it is (10, 5). When d equals e there is
// no direction, and e itself is returned.
CZRPoint CZRDStateSplineTo::EndControlPoint(const CZRPoint& a, const CZRPoint& e,
                                            const CZRPoint& d) {
    const double length = Distance(a, e) / 2.0;
    const double dx = d.x - e.x;
    const double dy = d.y - e.y;
    const double to_d = std::hypot(dx, dy);
    if (to_d == 0.0) {
        return e;
    }
    return CZRPoint(e.x + length * dx / to_d, e.y + length * dy / to_d);
}

// Collects samples and cuts off a segment once the path bends away from its chord. The segment
// runs from the first sample to the last but one; that one and the newest remain as the beginning
// of the next piece.
void CZRDStateSplineTo::AddTrackPoint(const CZRPoint& point, bool final) {
    samples_.push_back(point);
    if (final) {
        // Pushed twice so that the last but one sample, where the segment ends, is the release
        // point itself.
        samples_.push_back(point);
    } else if (samples_.size() < 6) {
        // Two samples remain after a cut, so at least four more arrive before the next one.
        return;
    }
    bool bent = false;
    for (size_t i = 1; i + 1 < samples_.size(); ++i) {
        if (ChordDeviation(samples_.front(), samples_[i], point) > kSplineTolerance) {
            bent = true;
            break;
        }
    }
    if (!bent && !final) {
        return;
    }
    const CZRPoint s = samples_.front();
    const CZRPoint e = samples_[samples_.size() - 2];
    CZRDSplineSegment segment;
    if (!segments_.empty()) {
        // Only now is the direction beyond the joint known. The earlier segment's second control
        // point is therefore set again together with this segment's first, which puts both on one
        // line through the joint.
        CZRDSplineSegment& earlier = segments_.back();
        CZRPoint a;
        CZRPoint b;
        JointControlPoints(earlier.start, earlier.end, e, a, b);
        earlier.control2 = a;
        segment = {s, b, EndControlPoint(earlier.end, e, b), e};
    } else {
        // A first segment has no neighbour to follow, so control points at the thirds make it
        // straight: from (0, 0) to (30, 0) they are (10, 0) and (20, 0).
        segment = {s, CZRPoint((2 * s.x + e.x) / 3, (2 * s.y + e.y) / 3),
                   CZRPoint((s.x + 2 * e.x) / 3, (s.y + 2 * e.y) / 3), e};
    }
    segments_.push_back(segment);
    // 21 points along the curve, from t = 0 to 1, stand in for its bounds.
    for (int k = 0; k <= 20; ++k) {
        Include(feedback_, BezierAt(segment, k * 0.05));
    }
    if (final) {
        // The start of the spline has no joint, so its control point aims at the segment's second
        // one. This has to wait until the end, because that second point changes while the next
        // segment is being drawn.
        CZRDSplineSegment& first = segments_.front();
        first.control1 = EndControlPoint(first.end, first.start, first.control2);
    }
    // Copied out first, because a vector must not be assigned from a range of its own elements.
    const std::vector<CZRPoint> tail(samples_.end() - 2, samples_.end());
    samples_ = tail;
}

void CZRDStateSplineTo::OnMouseMove(uint32_t flags, const CZRPoint& point) {
    if (SamePoint(point, end_)) {
        return;
    }
    Include(feedback_, point);
    end_ = point;
    AddTrackPoint(point, false);
    CZRRect area = feedback_;
    area.InflateBy(8, 8, 8, 8);
    DrawManager().InvalidateRect(&area, false);
}

void CZRDStateSplineTo::DrawFeedback(IKVGraphics& graphics) {
    graphics.BeginPath();
    if (!segments_.empty()) {
        CZRDSplineSegment& last = segments_.back();
        CZRPoint a;
        CZRPoint b;
        // Draws a provisional segment from the last cut to the pointer and bends the stored one to
        // meet it. Overwriting control2 in the stored segment does no lasting harm, since the next
        // cut in AddTrackPoint sets it again.
        JointControlPoints(last.start, last.end, end_, a, b);
        last.control2 = a;
        for (const CZRDSplineSegment& segment : segments_) {
            AddSegment(graphics, segment);
        }
        AddSegment(graphics, {last.end, b, EndControlPoint(last.end, end_, b), end_});
    } else {
        // Nothing has been cut yet, so the stroke is shown as a straight line.
        const CZRPoint& press = CZRDStateManager::PressPoint();
        graphics.AddLine(press.x, press.y, end_.x, end_.y);
    }
    graphics.EndFigure(false);
    graphics.StrokePath(FeedbackPen());
}

void CZRDStateSplineTo::OnLButtonUp(uint32_t flags, const CZRPoint& point) {
    // A final point makes a segment in all cases, so front() and back() below have something to
    // return.
    AddTrackPoint(point, true);
    // With three segments or more a short distance between the ends is kept, because a loop drawn
    // on purpose also ends near its start. That is why the plain test of DropShortStroke does not
    // fit here.
    if (segments_.size() < 3 &&
        Distance(segments_.front().start, segments_.back().end) < kShortStroke) {
        Reset();
        Manager().SetState(CZRDStateManager::kNothing);
        Include(feedback_, point);
        CZRRect area = GetFeedbackBounds();
        DrawManager().InvalidateRect(&area, false);
        PassOnAsMove(flags, point);
        return;
    }
    CZRDDrawManager& dm = DrawManager();
    CZRDShapeDrawing* target = nullptr;
    {
        Bracket bracket(dm.GetContext());
        int32_t figure = 0;
        int32_t position = 0;
        int32_t mode = kNewFigure;
        CZRPoint start = CZRDStateManager::PressPoint();
        CZRPoint end = point;
        target = FindTargetDrawing(point, figure, position, start, end, mode, LookOf(dm));
        if (target) {
            std::vector<CZRDSplineSegment> segments = segments_;
            bool close = false;
            // The chain joins the figure's end exactly, and its free end lands where a snap
            // put it.
            if (mode == kInFront) {
                // The segments are still in the order of the hand, from the figure's old start
                // outwards. That old start came back in end, and the release point, perhaps
                // snapped, in start.
                segments.front().start = end;
                segments.back().end = start;
            } else if (mode == kBehind) {
                segments.front().start = start;
                segments.back().end = end;
            } else if (Distance(segments.back().end, segments.front().start) <=
                       kSplineCloseDistance) {
                // Only a spline in a new figure is closed here; one that joins a figure was closed
                // by the snap in FindTargetDrawing.
                segments.back().end = segments.front().start;
                close = true;
            }
            const CZRRect frame = Frame(*target);
            for (const CZRDSplineSegment& s : segments) {
                const CZRPoint p0 = ToUnitPoint(s.start, frame);
                const CZRPoint p1 = ToUnitPoint(s.control1, frame);
                const CZRPoint p2 = ToUnitPoint(s.control2, frame);
                const CZRPoint p3 = ToUnitPoint(s.end, frame);
                // In front, each segment is turned round and inserted at the same position, which
                // pushes the one before it back: S1, S2, S3 end up as S3, S2, S1, leading to the
                // figure's old start. Otherwise position moves on and the order is kept.
                if (mode == kInFront) {
                    target->InsertBezier(p3, p2, p1, p0, figure, position);
                } else {
                    target->InsertBezier(p0, p1, p2, p3, figure, position++);
                }
            }
            if (close) {
                if (CZRDShapeFigure* made = target->GetFigure(figure).Get()) {
                    made->Close(false);
                }
            }
            // The frame was laid out from the press and release points, or from an old frame and
            // the new end, while the curve may bulge beyond it. Fitting waits until all segments
            // are in, as they were converted with the one frame above.
            target->FitToShapes();
        }
    }
    dm.ClearSelection();
    if (target) {
        target->Select();
    }
    PostChangeSelection();
    Reset();
    // The inserts may have shifted the shape numbers that the stored hits name.
    CZRDStateManager::ControlPoints().reset();
    Finish(target, flags, point);
}

// --- 13: dragging points ---------------------------------------------------------------------

namespace {

// One end of a line or curve moves to the point; a curve's control point beside that end moves
// with it.
void MoveShapeEnd(CZRDShape& shape, bool start, const CZRPoint& to) {
    // Read before the end is set below, or the offset for the control point would be zero. Moving
    // an end from (0.2, 0.2) to (0.3, 0.2) takes a control point at (0.2, 0.5) to (0.3, 0.5), so
    // the curve leaves its end in the same direction.
    const CZRPoint from = start ? shape.GetStartPoint() : shape.GetEndPoint();
    if (auto* curve = dynamic_cast<CZRDShapeBezier*>(&shape)) {
        const CZRPoint c = start ? curve->GetControlPoint1() : curve->GetControlPoint2();
        const CZRPoint moved(c.x + to.x - from.x, c.y + to.y - from.y);
        if (start) {
            curve->SetControlPoint1(moved);
        } else {
            curve->SetControlPoint2(moved);
        }
    }
    if (start) {
        shape.SetStartPoint(to);
    } else {
        shape.SetEndPoint(to);
    }
}

}  // namespace

// Applies the drag in one go at the release. All points hit at the press move to the same place,
// so two shapes that meet in a joint stay joined.
void CZRDStateActivePointDrag::OnLButtonUp(uint32_t flags, const CZRPoint& point) {
    const CZRDShapePointHits* points = CZRDStateManager::ControlPoints().get();
    CZRDShapeDrawing* drawing = points ? points->drawing : nullptr;
    if (drawing) {
        Bracket bracket(DrawManager().GetContext());
        // Stays valid for the whole loop because the frame is refitted only after it; fitting
        // inside the loop would change the units of u.
        const CZRPoint u = ToUnitPoint(point, Frame(*drawing));
        for (const CZRDShapePointHit& hit : points->entries) {
            CZRDShapeFigure* figure = drawing->GetFigure(hit.figure).Get();
            CZRDShape* shape = figure ? figure->GetShape(hit.shape).Get() : nullptr;
            if (!shape) {
                continue;
            }
            auto* curve = dynamic_cast<CZRDShapeBezier*>(shape);
            switch (hit.kind) {
                case kShapePointJointStart:
                case kShapePointFigureStart:
                    MoveShapeEnd(*shape, true, u);
                    // The figure keeps its own start point beside that of its first shape, so both
                    // are set to agree.
                    if (hit.kind == kShapePointFigureStart) {
                        figure->SetStartPoint(u);
                    }
                    break;
                case kShapePointJointEnd:
                case kShapePointFigureEnd:
                    MoveShapeEnd(*shape, false, u);
                    if (hit.kind == kShapePointFigureEnd) {
                        figure->SetEndPoint(u);
                    }
                    break;
                case kShapePointControl1: {
                    if (!curve) {
                        break;
                    }
                    curve->SetControlPoint1(u);
                    auto* before =
                        dynamic_cast<CZRDShapeBezier*>(figure->GetShape(hit.shape - 1).Get());
                    // The control point of the curve before is mirrored through the joint, which
                    // keeps the passage smooth: with the joint at (0.5, 0.5), u = (0.6, 0.7) gives
                    // (0.4, 0.3).
                    if (before) {
                        const CZRPoint s = curve->GetStartPoint();
                        before->SetControlPoint2(CZRPoint(2 * s.x - u.x, 2 * s.y - u.y));
                    }
                    break;
                }
                case kShapePointControl2: {
                    if (!curve) {
                        break;
                    }
                    curve->SetControlPoint2(u);
                    auto* after =
                        dynamic_cast<CZRDShapeBezier*>(figure->GetShape(hit.shape + 1).Get());
                    // The same mirroring at the other end, onto the first control point of the
                    // curve that follows.
                    if (after) {
                        const CZRPoint e = curve->GetEndPoint();
                        after->SetControlPoint1(CZRPoint(2 * e.x - u.x, 2 * e.y - u.y));
                    }
                    break;
                }
                default:
                    break;
            }
        }
        // A dragged point may now lie outside the range 0 to 1, so the frame is fitted to the
        // shapes again.
        drawing->FitToShapes();
    }
    Finish(drawing, flags, point);
}

// Returns null for an id that is not one of these drawing states, so the result has to be tested
// before use.
std::unique_ptr<CZRDState> MakeDrawingToolState(int32_t id, CZRDStateManager& manager) {
    switch (id) {
        case CZRDStateManager::kBeginDraw:
            return std::make_unique<CZRDStateBeginDraw>(manager);
        case CZRDStateManager::kLineTo:
            return std::make_unique<CZRDStateLineTo>(manager);
        case CZRDStateManager::kEllipseTo:
            return std::make_unique<CZRDStateEllipseTo>(manager);
        case CZRDStateManager::kRectTo:
            return std::make_unique<CZRDStateRectTo>(manager);
        case CZRDStateManager::kSplineTo:
            return std::make_unique<CZRDStateSplineTo>(manager);
        case CZRDStateManager::kActivePointDrag:
            return std::make_unique<CZRDStateActivePointDrag>(manager);
        default:
            return nullptr;
    }
}
