#pragma once
// A figure: one connected outline of a shape drawing, an ordered chain of primitives that is
// open (stroked, with a line end at each end) or closed (filled and stroked). Appending keeps
// the chain continuous with a connecting line; the figure's start and end points are kept by
// the operations, never recomputed from the primitives. Marking a figure deleted marks its
// primitives deleted too, so that undo brings back both.

#include <cstdint>
#include <memory>
#include <vector>

#include "drawing/shape.h"

class CKVPen;
class CKVBrush;

class CZRDShapeFigureProp : public CZRDObjectProp {
public:
    // The shape lists compare by object id.
    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;

    std::vector<CZRDShapeRef> shapes;
    CZRPoint start;
    CZRPoint end;
    bool closed = false;
};

class CZRDShapeFigure : public CZRDObject {
public:
    explicit CZRDShapeFigure(CZRDContext* context) : CZRDObject(context) {}

    const ClassID* GetTypeDescriptor() const override;
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override;
    // Object part; closed (1 byte); start x, start y, end x, end y; the shape count and one id
    // per shape (-1 for one no longer registered).
    void Serialize(CZRArch& archive) override;
    // Marks the primitives deleted first.
    void OnDelete() override;

    // A new figure with clones of the primitives, the points and the closed flag.
    virtual CZRDShapeFigure* Clone() const;
    // Start and end are the shape's first and last unit points. When the figure does not end
    // at the start, a connecting line comes first. Null is ignored.
    virtual void AppendShape(CZRDShape* shape, const CZRPoint& start, const CZRPoint& end);
    // Before the entry at index (clamped to the count), without a connecting line; index 0
    // moves the start point, index == count the end point. Null is ignored.
    virtual void InsertShape(CZRDShape* shape, const CZRPoint& start, const CZRPoint& end,
                             int32_t index);
    virtual int32_t GetShapeCount() const;
    // Empty out of range.
    virtual CZRDShapeRef GetShape(int32_t index) const;
    // Once only; with add_line, a line back to the start when the ends differ.
    virtual void Close(bool add_line);
    // sx, sy: the drawing's size. Closed: filled and stroked (only filled with a pen of width 0).
    // Open: stroked, then the line ends (0 = none) at the first and last primitive.
    virtual void Paint(IKVGraphics* graphics, double sx, double sy, const CKVPen& pen,
                       const CKVBrush& brush, int32_t start_line_end, int32_t end_line_end) const;
    // The point in drawing units from the drawing's origin: inside a closed figure, or within
    // width / 2 of any primitive.
    virtual bool HitTest(const CZRPoint& point, double sx, double sy, double width) const;
    // A primitive touches the query, or (closed) the query's left-top corner lies inside.
    virtual bool IntersectsRect(const CZRRect& query, const CZRRect& frame) const;

    bool IsClosed() const;
    CZRPoint GetStartPoint() const;
    CZRPoint GetEndPoint() const;
    // The start and end of the chain (the drawing moves them when it edits the ends).
    void SetStartPoint(const CZRPoint& point);
    void SetEndPoint(const CZRPoint& point);

    // The state-undo hook: marks every primitive of the current list deleted.
    void MarkShapesDeleted();

    // The direction (whole degrees, as the line-end painter takes them) of the line end at the
    // start or the end of an open figure scaled by (sx, sy).
    int32_t LineEndAngle(bool at_start, double sx, double sy) const;

private:
    int32_t CrossingSum(const CZRPoint& point, double sx, double sy) const;
};
