#pragma once
// The shape drawing: free vector graphics as an ordered list of figures, each a chain of
// primitives in the drawing's unit space, so that moving or resizing the drawing moves and
// stretches its shapes without touching them. The drawing tools feed it lines, rectangles,
// ellipses and curves; it paints them with its style's pen, brush, shadow and line ends,
// hit-tests its outlines and the points of its lines and curves, and refits its frame to them.
//
// The add operations work on the last figure, the insert operations on a chosen one; both make
// a figure first when the list is empty. Marking the drawing deleted marks its figures (and
// their primitives) deleted.

#include <cstdint>
#include <memory>
#include <vector>

#include "drawing/drawing.h"
#include "drawing/shape_figure.h"

class CZRDShapeDrawing;

using CZRDShapeFigureRef = CZRObjectPtrT<CZRDShapeFigure, const ClassID*>;

class CZRDShapeDrawingProp : public CZRDDrawingProp {
public:
    // The figure lists compare by object id.
    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;

    std::vector<CZRDShapeFigureRef> figures;
};

// The new-shape look. Colours are 0xAABBGGRR values (alpha in the high byte).
struct CZRDShapeStyleRecord {
    int32_t line_color = 0;
    int32_t line_style = 1;
    int32_t line_width = 1;
    int32_t fill_color1 = 0;
    int32_t fill_color2 = 0;
    int32_t fill_style = 0;
    int32_t start_line_end = 0;
    int32_t end_line_end = 0;
};

enum EShapePointKind : int32_t {
    kShapePointJointStart = 0,  // start of a shape that is not its figure's first
    kShapePointJointEnd = 1,    // end of a shape that is not its figure's last
    kShapePointFigureStart = 2,
    kShapePointFigureEnd = 3,
    kShapePointControl1 = 4,
    kShapePointControl2 = 5,
};

struct CZRDShapePointHit {
    int32_t figure = 0;
    int32_t shape = 0;
    int32_t kind = 0;  // EShapePointKind
    CZRPoint point;    // drawing coordinates
};

// The points under the pointer; at most kMaxEntries.
struct CZRDShapePointHits {
    static constexpr int32_t kMaxEntries = 100;

    // False (nothing added) once full.
    bool Add(int32_t figure, int32_t shape, int32_t kind, const CZRPoint& point);

    int32_t count = 0;
    CZRDShapeDrawing* drawing = nullptr;
    std::vector<CZRDShapePointHit> entries;
};

class CZRDShapeDrawing : public CZRDDrawing {
public:
    // Within this distance (drawing units, inclusive) a point of a line or curve is found.
    static constexpr double kPointTolerance = 4.0;

    explicit CZRDShapeDrawing(CZRDContext* context) : CZRDDrawing(context) {}

    const ClassID* GetTypeDescriptor() const override;
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override;
    // Nothing at all while temporary; else the drawing part, then the figure count and ids.
    void Serialize(CZRArch& archive) override;
    // The drawing's defaults, one empty figure, and (unless loading) all eight resize handles.
    void Reset() override;
    // Marks the figures deleted first.
    void OnDelete() override;
    // The drawing when a figure touches the rectangle.
    std::vector<CZRDZoneRef> CollectZonesInRect(const CZRRect& rect) override;
    // A line's or curve's point, a child zone, or a figure's outline or inside.
    CZRDActiveZone* HitTest(const CZRPoint& point) override;
    // Shadow, figures, and the point handles of a selected drawing while a tool is armed.
    void Paint(IKVGraphics& graphics) override;

    virtual void ApplyShapeStyle(const CZRDShapeStyleRecord& record);
    virtual void ClearFigures();
    virtual void EndFigure(bool close);
    virtual void AddLineCoords(double x1, double y1, double x2, double y2);
    virtual void AddLine(const CZRPoint& start, const CZRPoint& end);
    virtual void AddRectangleBox(double x, double y, double width, double height);
    virtual void AddRectangleCorners(const CZRPoint& a, const CZRPoint& b);
    virtual void AddRectangle(const CZRRect& rect);
    virtual void AddEllipse(double x, double y, double width, double height);
    virtual void AddArcBox(double x, double y, double width, double height, double start,
                           double sweep);
    virtual void AddArc(const CZRRect& rect, double start, double sweep);
    virtual void AddBezier(const CZRPoint& start, const CZRPoint& control1,
                           const CZRPoint& control2, const CZRPoint& end);
    virtual CZRDShapeFigureRef NewFigure();
    virtual int32_t GetFigureCount() const;
    // Empty out of range.
    virtual CZRDShapeFigureRef GetFigure(int32_t index) const;
    // Maps the points of every line and curve out of the old frame and into the new one.
    virtual void RemapPoints(const CZRRect& old_frame, const CZRRect& new_frame);
    // The frame becomes the extent of the lines and curves (at least 1 each way).
    virtual void FitToShapes();
    // The line extent covers points outside the frame.
    virtual void UpdatePaintMargin();
    // Figure index -1 or past the last selects the last figure.
    virtual void InsertLineCoords(double x1, double y1, double x2, double y2, int32_t figure,
                                  int32_t shape);
    virtual void InsertLine(const CZRPoint& start, const CZRPoint& end, int32_t figure,
                            int32_t shape);
    virtual void InsertArcBox(double x, double y, double width, double height, double start,
                              double sweep, int32_t figure, int32_t shape);
    virtual void InsertArc(const CZRRect& rect, double start, double sweep, int32_t figure,
                           int32_t shape);
    virtual void InsertBezier(const CZRPoint& start, const CZRPoint& control1,
                              const CZRPoint& control2, const CZRPoint& end, int32_t figure,
                              int32_t shape);
    // The points of lines and curves near the point (drawing coordinates).
    virtual std::unique_ptr<CZRDShapePointHits> FindPointsAt(const CZRPoint& point);
    // A green diamond of radius 4 / zoom.
    virtual void DrawPointHandle(IKVGraphics& graphics, const CZRPoint& point, double zoom);
    // A line from the control point to its anchor and a green circle of diameter 4 / zoom.
    virtual void DrawControlHandle(IKVGraphics& graphics, const CZRPoint& control,
                                   const CZRPoint& anchor, double zoom);
    // Takes the other's transient values and appends clones of its figures.
    virtual CZRDShapeDrawing* CopyShapesFrom(CZRDShapeDrawing& other);
    // The drawing's copy; from a shape drawing, its figures become clones of the other's.
    void CopyFrom(CZRDDrawing& other) override;
    // The figures, each followed by its shapes.
    void CollectParts(std::vector<CZRDObject*>& parts) const override;

    // The state-undo hook: marks every figure of the current list deleted.
    void MarkFiguresDeleted();

private:
    void AppendFigureClones(const CZRDShapeDrawing& other);
    bool IsToolArmed() const;
    // The tinted selection frame; with a tool armed, the point handles instead of the tint.
    void PaintSelection(IKVGraphics& graphics, double w, double h);
    // The last figure, made first when there is none.
    CZRDShapeFigure* LastFigure();
    // The figure an insert goes into.
    CZRDShapeFigure* FigureForInsert(int32_t index);
    // A closed figure of its own for a rectangle or ellipse.
    void AddClosedShape(CZRDShape* shape, const CZRPoint& point);
    template <class T>
    T* MakeShape(const ClassID* record);
    // Calls f(figure index, shape index, shape) for every line and curve.
    template <class F>
    void ForEachLineOrCurve(F f) const;
    // The arc's start and end point for the box and angles.
    static void ArcEnds(const CZRRect& box, double start, double sweep, CZRPoint& from,
                        CZRPoint& to);

    double last_shape_margin_ = 0.0;
};
