#pragma once
// The drawing-tool states of the mouse-tool state machine: a press with a tool armed begins a
// gesture (8); the first move either drags the points of the selected shape drawing under the
// press (13) or starts a stroke of the tool: line (9), ellipse (10), rectangle (11) or spline
// (12). A stroke ends on the release: it becomes a new shape drawing or extends an open figure
// of the selected one, in one undo step. Strokes shorter than 10 units make nothing; Shift
// keeps lines at multiples of 45 degrees and rectangles and ellipses square.

#include <cstdint>
#include <memory>
#include <vector>

#include "drawing/shape_drawing.h"
#include "drawing/state_manager.h"

class CZRDStateBeginDraw : public CZRDState {
public:
    using CZRDState::CZRDState;

    // Chooses between dragging points (13) and the armed tool's stroke.
    void OnMouseMove(uint32_t flags, const CZRPoint& point) override;
    // A click with a tool selects the drawing under it.
    void OnLButtonUp(uint32_t flags, const CZRPoint& point) override;
    void StorePoint(const CZRPoint& point) { point_ = point; }

private:
    CZRPoint point_;
};

class CZRDStateDrawingTool : public CZRDState {
public:
    using CZRDState::CZRDState;

    // The feedback starts as the empty rectangle at the press point.
    void OnEnter() override;

    // How a stroke meets its target: in front of a figure's first point, behind its last
    // point, or as a new figure of a new drawing.
    enum EMode : int32_t { kInFront = 0, kBehind = 1, kNewFigure = 2 };

    // The selected drawing whose open figure the stroke continues (the press was on one of its
    // free ends), its frame grown to take in the end point; else a new drawing. Start and end
    // come back as the stroke runs into the figure; a stroke ending within 4 units of the
    // figure's other end snaps onto it and closes the figure.
    virtual CZRDShapeDrawing* FindTargetDrawing(const CZRPoint& end, int32_t& figure,
                                                int32_t& position, CZRPoint& start,
                                                CZRPoint& stroke_end, int32_t& mode,
                                                const CZRDShapeStyleRecord& look);
    // A new shape drawing framed by the press point and the point (at least 1 each way), with
    // one figure and the new-shape look.
    virtual CZRDShapeDrawing* CreateShapeDrawing(const CZRPoint& point,
                                                 const CZRDShapeStyleRecord& look);
    virtual CZRPoint ToUnitPoint(const CZRPoint& point, const CZRRect& rect) const;
    // Drops the collected points.
    virtual void Reset() {}
    // Every area the feedback covered during the gesture, normalised.
    virtual CZRRect GetFeedbackBounds() const;

    const CZRPoint& GetEnd() const { return end_; }

protected:
    // Grows the feedback by the rectangle and repaints the whole feedback.
    void AddFeedback(const CZRRect& rect);
    // A release nearer than 10 to the press: nothing is made, the machine is idle again.
    bool DropShortStroke(uint32_t flags, const CZRPoint& point);
    // The new drawing is the only selected one and repaints; the machine is idle again.
    void Finish(CZRDShapeDrawing* target, uint32_t flags, const CZRPoint& point);
    static CZRRect Frame(const CZRDShapeDrawing& drawing);

    CZRPoint end_;
    CZRRect feedback_;
};

class CZRDStateLineTo : public CZRDStateDrawingTool {
public:
    using CZRDStateDrawingTool::CZRDStateDrawingTool;

    void OnMouseMove(uint32_t flags, const CZRPoint& point) override;
    void OnLButtonUp(uint32_t flags, const CZRPoint& point) override;
    void DrawFeedback(IKVGraphics& graphics) override;
};

// Rectangles and ellipses: a closed figure of a new drawing.
class CZRDStateRectTo : public CZRDStateDrawingTool {
public:
    using CZRDStateDrawingTool::CZRDStateDrawingTool;

    void OnMouseMove(uint32_t flags, const CZRPoint& point) override;
    void OnLButtonUp(uint32_t flags, const CZRPoint& point) override;
    void DrawFeedback(IKVGraphics& graphics) override;

protected:
    virtual void AddOutline(IKVGraphics& graphics) const;
    virtual void AddShape(CZRDShapeDrawing& drawing, const CZRPoint& p, const CZRPoint& e);
};

class CZRDStateEllipseTo : public CZRDStateRectTo {
public:
    using CZRDStateRectTo::CZRDStateRectTo;

protected:
    void AddOutline(IKVGraphics& graphics) const override;
    void AddShape(CZRDShapeDrawing& drawing, const CZRPoint& p, const CZRPoint& e) override;
};

// A cubic Bezier segment: start, first control point, second control point, end.
struct CZRDSplineSegment {
    CZRPoint start;
    CZRPoint control1;
    CZRPoint control2;
    CZRPoint end;
};

class CZRDStateSplineTo : public CZRDStateDrawingTool {
public:
    using CZRDStateDrawingTool::CZRDStateDrawingTool;

    void OnEnter() override;
    void OnMouseMove(uint32_t flags, const CZRPoint& point) override;
    void OnLButtonUp(uint32_t flags, const CZRPoint& point) override;
    void DrawFeedback(IKVGraphics& graphics) override;
    void Reset() override;
    // Inflated by 8, the reach of the curves' control points.
    CZRRect GetFeedbackBounds() const override;

    // The distance of the sample from the line through the chord's start and the pointer.
    static double ChordDeviation(const CZRPoint& chord_start, const CZRPoint& sample,
                                 const CZRPoint& pointer);
    // The joint's controls, on a tangent parallel to the chord of its neighbours.
    static void JointControlPoints(const CZRPoint& previous, const CZRPoint& joint,
                                   const CZRPoint& next, CZRPoint& a, CZRPoint& b);
    // The control at the end, half the way to the point, towards the direction point.
    static CZRPoint EndControlPoint(const CZRPoint& point, const CZRPoint& end,
                                    const CZRPoint& direction);
    // Takes a pointer position; cuts a segment once the path bends away from the chord (and
    // always when final).
    void AddTrackPoint(const CZRPoint& point, bool final);

    const std::vector<CZRPoint>& GetSamples() const { return samples_; }
    const std::vector<CZRDSplineSegment>& GetSegments() const { return segments_; }

private:
    std::vector<CZRPoint> samples_;
    std::vector<CZRDSplineSegment> segments_;
};

// Dragging the points of the selected shape drawing under the press; they move on the release.
class CZRDStateActivePointDrag : public CZRDStateDrawingTool {
public:
    using CZRDStateDrawingTool::CZRDStateDrawingTool;

    void OnLButtonUp(uint32_t flags, const CZRPoint& point) override;
};

// The states 8 to 13; null for any other id.
std::unique_ptr<CZRDState> MakeDrawingToolState(int32_t id, CZRDStateManager& manager);
