#pragma once
// The geometric questions a shape drawing asks its primitives, as free functions over plain
// numbers: is a point on the outline, how often does the horizontal ray from a point towards
// decreasing x meet the primitive, does the primitive touch a rectangle, how far does a curve
// reach. Nothing here keeps state or allocates.
//
// Points given with scales (sx, sy) are in drawing units relative to the drawing's origin; the
// primitive's unit coordinates are multiplied by the scales. Rectangle tests map unit space into
// a frame F: x -> F.left + x * (F.right - F.left), y -> F.top + y * (F.bottom - F.top).
// Outline tests take a pen width w and accept points within w / 2 of the outline.
//
// Arc angles are directions in radians, clockwise on screen, as the painter's AddArc takes
// them; an arc covers the directions from start through start + sweep.

#include <cstdint>

#include "framework/services/geometry.h"

namespace hmp::drawing::shape_geometry {

// Unit point into the frame.
CZRPoint MapIntoFrame(const CZRPoint& unit, const CZRRect& frame);

// Whether the arc from start through start + sweep covers the direction. A sweep of a full
// turn or more (either sign) covers every direction.
bool ArcContainsAngle(double start, double sweep, double angle);

// --- Outline hits; a, b and the curve points already scaled ---
bool LineHitsOutline(const CZRPoint& a, const CZRPoint& b, const CZRPoint& p, double width);
// The rectangle's unit edges (any order) scaled by (sx, sy).
bool RectangleHitsOutline(const CZRRect& unit, const CZRPoint& p, double sx, double sy,
                          double width);
// The ellipse's unit box (x, y, width, height; width and height may be negative).
bool EllipseHitsOutline(double x, double y, double w, double h, const CZRPoint& p, double sx,
                        double sy, double width);
bool ArcHitsOutline(const CZRRect& unit, double start, double sweep, const CZRPoint& p, double sx,
                    double sy, double width);
// The curve start, control 1, control 2, end. Walks the curve in steps small enough that
// samples lie within one unit of each other, down to a floor, so a curve of huge or non-finite
// coordinates still answers.
bool BezierHitsOutline(const CZRPoint curve[4], const CZRPoint& p, double width);

// --- Ray crossings ---
int32_t LineCrossings(const CZRPoint& a, const CZRPoint& b, const CZRPoint& p);
// 1 inside (edges included), else 0.
int32_t RectangleCrossings(const CZRRect& unit, const CZRPoint& p, double sx, double sy);
int32_t EllipseCrossings(double x, double y, double w, double h, const CZRPoint& p, double sx,
                         double sy);
// 0, 1 or 2: the arc's ellipse met left and right of its centre at the ray's height.
int32_t ArcCrossings(const CZRRect& unit, double start, double sweep, const CZRPoint& p, double sx,
                     double sy);
// The scaled curve, split at its vertical extremes inside 0..1.
int32_t BezierCrossings(const CZRPoint curve[4], const CZRPoint& p);

// --- Rectangle touching ---
// The box spanned by two mapped corners overlaps the query (touching counts).
bool BoxTouchesRect(const CZRPoint& a, const CZRPoint& b, const CZRRect& query);
// Whether an edge of the query meets the arc; an arc wholly inside the query meets none.
bool ArcTouchesRect(const CZRRect& unit, double start, double sweep, const CZRRect& query,
                    const CZRRect& frame);
// The curve mapped into the frame: an end inside the query, or the curve crossing an edge.
bool BezierTouchesRect(const CZRPoint curve[4], const CZRRect& query);

// Grows the bounds by 20 points of the mapped curve, t = 0, 0.05, ... (t = 1 is not sampled).
// Never shrinks them.
void ExtendBezierBounds(const CZRPoint curve[4], CZRRect& bounds);

// The curve's point at t.
CZRPoint BezierPoint(const CZRPoint curve[4], double t);

}  // namespace hmp::drawing::shape_geometry
