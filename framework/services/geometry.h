#pragma once
// Plain value types in doubles for views, grids and drawings. Every operation that builds a
// rectangle leaves it normalised (left <= right, top <= bottom).

#include <cstdint>

class CZRPoint {
public:
    CZRPoint() = default;
    CZRPoint(double x, double y) : x(x), y(y) {}

    double x = 0.0;
    double y = 0.0;
};

class CZRSize {
public:
    CZRSize() = default;
    CZRSize(double cx, double cy) : cx(cx), cy(cy) {}

    double cx = 0.0;
    double cy = 0.0;
};

// The integer rectangle of the window system (left, top, right, bottom).
struct ZRIntRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

class CZRRect {
public:
    CZRRect() = default;
    CZRRect(double left, double top, double right, double bottom);
    CZRRect(const CZRRect& other);
    CZRRect& operator=(const CZRRect& other);

    void Normalize();
    CZRRect& FromCorners(double x1, double y1, double x2, double y2);
    CZRRect& FromCorners(CZRRect other);
    CZRRect& CopyConstruct(const CZRRect& other);
    CZRRect& AssignNormalized(const CZRRect& other);
    CZRRect& FromRECT(const ZRIntRect& rect);
    CZRRect& FromTwoPoints(const CZRPoint& a, const CZRPoint& b);
    CZRRect& FromOriginAndSize(const CZRPoint& p, const CZRSize& s);

    CZRPoint GetCenter() const;
    bool ContainsPoint(double x, double y) const;
    bool IsEqual(const CZRRect& other) const;
    // True unless one lies wholly beside the other; touching edges intersect.
    bool Intersects(const CZRRect& other) const;
    // Whether the segment a-b touches the rectangle: an end inside (with the containment
    // tolerance), or the segment crossing or touching an edge. A point outside touches nothing.
    bool IntersectsSegment(const CZRPoint& a, const CZRPoint& b) const;
    // Grows by the four amounts (negative amounts shrink), then normalises.
    CZRRect& InflateBy(double dl, double dt, double dr, double db);
    // Width or height exactly 0.
    bool IsEmpty() const;
    // Becomes the overlap and answers true; false, unchanged, when the other has no width or
    // height or they do not intersect.
    bool IntersectWith(const CZRRect& other);

    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
};

// Degrees per radian as the drawing code has always used it (13 significant digits).
double DegreesPerRadian();

// The drawing code's shared empty rectangle (all four values 0).
extern const CZRRect g_emptyRect;
