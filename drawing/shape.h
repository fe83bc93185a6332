#pragma once
// Shape primitives: the pieces a shape drawing's figures are chained from (line, rectangle,
// ellipse, arc, Bezier curve). Their coordinates are unit space, fractions of the owning
// drawing's frame (0 = left or top edge, 1 = right or bottom edge); painting and hit tests
// multiply x and y by the scales they are given. A primitive draws nothing itself: its figure
// adds it to the painter's current path and fills or strokes that.
//
// Setters write the current snapshot and return the primitive, so that creation and setting
// chain; they post nothing. Rectangles and arc boxes are kept normalised; an ellipse keeps its
// width and height as given.

#include <cstdint>
#include <memory>

#include "drawing/object.h"
#include "framework/services/geometry.h"

class IKVGraphics;
class CZRDShape;

using CZRDShapeRef = CZRObjectPtrT<CZRDShape, const ClassID*>;

class CZRDShapeProp : public CZRDObjectProp {};

class CZRDShapeLineProp : public CZRDShapeProp {
public:
    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;

    CZRPoint start;
    CZRPoint end;
};

class CZRDShapeRectangleProp : public CZRDShapeProp {
public:
    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;

    CZRRect rect;
};

class CZRDShapeEllipseProp : public CZRDShapeProp {
public:
    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;

    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};

class CZRDShapeArcProp : public CZRDShapeProp {
public:
    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;

    CZRRect rect;
    double start = 0.0;
    double sweep = 0.0;
};

class CZRDShapeBezierProp : public CZRDShapeProp {
public:
    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;

    CZRPoint start;
    CZRPoint control1;
    CZRPoint control2;
    CZRPoint end;
};

class CZRDShape : public CZRDObject {
public:
    explicit CZRDShape(CZRDContext* context) : CZRDObject(context) {}

    const ClassID* GetTypeDescriptor() const override;
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override;
    // Every primitive writes the object part, then its numbers.
    void Serialize(CZRArch& archive) override = 0;

    // Adds the primitive, scaled by (sx, sy), to the current path; nothing without a painter.
    virtual void AddToPath(IKVGraphics* graphics, double sx, double sy) const = 0;
    // A new primitive of the same class and geometry (new id, no parent); null when the object
    // manager cannot make one.
    virtual CZRDShape* Clone() const = 0;
    // Whether the point (drawing units from the drawing's origin) lies within width / 2 of the
    // outline scaled by (sx, sy).
    virtual bool HitTestOutline(const CZRPoint& point, double sx, double sy,
                                double width) const = 0;
    // Whether the primitive, mapped into the frame, touches the query rectangle.
    virtual bool IntersectsRect(const CZRRect& query, const CZRRect& frame) const = 0;
    // How often the horizontal ray from the point towards decreasing x meets the primitive;
    // the closed primitives answer 1 inside and 0 outside.
    virtual int32_t CountCrossings(const CZRPoint& point, double sx, double sy) const = 0;
    virtual CZRPoint GetStartPoint() const { return CZRPoint(); }
    virtual CZRPoint GetEndPoint() const { return CZRPoint(); }
    virtual void SetStartPoint(const CZRPoint& point) {}
    virtual void SetEndPoint(const CZRPoint& point) {}

protected:
    // A new object of this primitive's own class, or null.
    template <class T>
    T* CreateSibling() const {
        CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
        return objects ? dynamic_cast<T*>(objects->CreateObject(GetTypeDescriptor())) : nullptr;
    }
};

class CZRDShapeLine : public CZRDShape {
public:
    explicit CZRDShapeLine(CZRDContext* context) : CZRDShape(context) {}

    const ClassID* GetTypeDescriptor() const override;
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override;
    // Object part; start x, start y, end x, end y.
    void Serialize(CZRArch& archive) override;

    void AddToPath(IKVGraphics* graphics, double sx, double sy) const override;
    CZRDShape* Clone() const override;
    bool HitTestOutline(const CZRPoint& point, double sx, double sy, double width) const override;
    bool IntersectsRect(const CZRRect& query, const CZRRect& frame) const override;
    int32_t CountCrossings(const CZRPoint& point, double sx, double sy) const override;
    CZRPoint GetStartPoint() const override;
    CZRPoint GetEndPoint() const override;
    void SetStartPoint(const CZRPoint& point) override;
    void SetEndPoint(const CZRPoint& point) override;

    virtual CZRDShapeLine* SetLine(double x1, double y1, double x2, double y2);
    virtual CZRDShapeLine* SetPoints(const CZRPoint& start, const CZRPoint& end);
};

class CZRDShapeRectangle : public CZRDShape {
public:
    explicit CZRDShapeRectangle(CZRDContext* context) : CZRDShape(context) {}

    const ClassID* GetTypeDescriptor() const override;
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override;
    // Object part; left, top, right, bottom.
    void Serialize(CZRArch& archive) override;

    void AddToPath(IKVGraphics* graphics, double sx, double sy) const override;
    CZRDShape* Clone() const override;
    bool HitTestOutline(const CZRPoint& point, double sx, double sy, double width) const override;
    bool IntersectsRect(const CZRRect& query, const CZRRect& frame) const override;
    int32_t CountCrossings(const CZRPoint& point, double sx, double sy) const override;

    virtual CZRDShapeRectangle* SetBox(double x, double y, double width, double height);
    virtual CZRDShapeRectangle* SetCorners(const CZRPoint& a, const CZRPoint& b);
    virtual CZRDShapeRectangle* SetRect(const CZRRect& rect);
    // The stored rectangle (all 0 when deleted).
    CZRRect GetRect() const;
};

class CZRDShapeEllipse : public CZRDShape {
public:
    explicit CZRDShapeEllipse(CZRDContext* context) : CZRDShape(context) {}

    const ClassID* GetTypeDescriptor() const override;
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override;
    // Object part; x, y, width, height.
    void Serialize(CZRArch& archive) override;

    void AddToPath(IKVGraphics* graphics, double sx, double sy) const override;
    CZRDShape* Clone() const override;
    bool HitTestOutline(const CZRPoint& point, double sx, double sy, double width) const override;
    bool IntersectsRect(const CZRRect& query, const CZRRect& frame) const override;
    int32_t CountCrossings(const CZRPoint& point, double sx, double sy) const override;
    // (x, y) and (x + width, y + height).
    CZRPoint GetStartPoint() const override;
    CZRPoint GetEndPoint() const override;

    virtual CZRDShapeEllipse* SetBox(double x, double y, double width, double height);
};

class CZRDShapeArc : public CZRDShape {
public:
    explicit CZRDShapeArc(CZRDContext* context) : CZRDShape(context) {}

    const ClassID* GetTypeDescriptor() const override;
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override;
    // Object part; left, top, right, bottom, start, sweep.
    void Serialize(CZRArch& archive) override;

    // The angles go to the painter in radians, unscaled.
    void AddToPath(IKVGraphics* graphics, double sx, double sy) const override;
    CZRDShape* Clone() const override;
    bool HitTestOutline(const CZRPoint& point, double sx, double sy, double width) const override;
    bool IntersectsRect(const CZRRect& query, const CZRRect& frame) const override;
    int32_t CountCrossings(const CZRPoint& point, double sx, double sy) const override;

    virtual CZRDShapeArc* SetArcBox(double x, double y, double width, double height, double start,
                                    double sweep);
    virtual CZRDShapeArc* SetArc(const CZRRect& rect, double start, double sweep);
    // Whether the drawn arc covers the direction (radians, clockwise on screen).
    virtual bool ContainsAngle(double angle) const;
    CZRRect GetRect() const;
    double GetStartAngle() const;
    double GetSweepAngle() const;
};

class CZRDShapeBezier : public CZRDShape {
public:
    explicit CZRDShapeBezier(CZRDContext* context) : CZRDShape(context) {}

    const ClassID* GetTypeDescriptor() const override;
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override;
    // Object part; start, control 1, control 2, end (x, y each).
    void Serialize(CZRArch& archive) override;

    void AddToPath(IKVGraphics* graphics, double sx, double sy) const override;
    CZRDShape* Clone() const override;
    bool HitTestOutline(const CZRPoint& point, double sx, double sy, double width) const override;
    bool IntersectsRect(const CZRRect& query, const CZRRect& frame) const override;
    int32_t CountCrossings(const CZRPoint& point, double sx, double sy) const override;
    CZRPoint GetStartPoint() const override;
    CZRPoint GetEndPoint() const override;
    void SetStartPoint(const CZRPoint& point) override;
    void SetEndPoint(const CZRPoint& point) override;

    virtual CZRDShapeBezier* SetPoints(const CZRPoint& start, const CZRPoint& control1,
                                       const CZRPoint& control2, const CZRPoint& end);
    // Grows the bounds by 20 points of the curve mapped into the frame; never shrinks them.
    virtual void ExtendBounds(CZRRect& bounds, const CZRRect& frame) const;
    virtual CZRPoint GetControlPoint1() const;
    virtual CZRPoint GetControlPoint2() const;
    virtual void SetControlPoint1(const CZRPoint& point);
    virtual void SetControlPoint2(const CZRPoint& point);
};

namespace hmp::drawing {

// The creators of the five primitives, the figure and the shape drawing, for the draw
// manager.
void RegisterShapeCreators(CZRManagerT<const ClassID*>::CreatorMap& creators);

}  // namespace hmp::drawing
