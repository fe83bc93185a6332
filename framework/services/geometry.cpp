/*
 * Keeps axis-aligned rectangles in doubles and tests them against points, segments and one
 * another. Construction from values and copying end in Normalize or in the four-value FromCorners,
 * and the tests rely on the ordered sides this gives without checking them again. The sides are
 * public, so code that writes them directly has to call Normalize before asking a question.
 * IntersectsSegment tries the tolerant point test first, then the exact turn tests of the helpers
 * here.
 */
#include "framework/services/geometry.h"

#include <algorithm>
#include <utility>

namespace {

// Points up to this far outside an edge still count as inside.
constexpr double kContainsTolerance = 1e-8;

// The sign of the turn o-a-b: 1 left, -1 right, 0 on one line.
int Turn(const CZRPoint& o, const CZRPoint& a, const CZRPoint& b) {
    const double cross = (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    return cross > 0.0 ? 1 : (cross < 0.0 ? -1 : 0);
}

// q lies within the bounding box of p-r (used when the three are on one line).
bool WithinBox(const CZRPoint& p, const CZRPoint& q, const CZRPoint& r) {
    return std::min(p.x, r.x) <= q.x && q.x <= std::max(p.x, r.x) && std::min(p.y, r.y) <= q.y &&
           q.y <= std::max(p.y, r.y);
}

// Whether the closed segments a-b and c-d share a point.
bool SegmentsMeet(const CZRPoint& a, const CZRPoint& b, const CZRPoint& c, const CZRPoint& d) {
    const int t1 = Turn(a, b, c);
    const int t2 = Turn(a, b, d);
    const int t3 = Turn(c, d, a);
    const int t4 = Turn(c, d, b);
    // Differing signs on both segments mean that each reaches across the other's line. For
    // (0,5)-(10,5) against (4,0)-(4,8) the turns are -1, 1, 1, -1, so they meet.
    if (t1 != t2 && t3 != t4) {
        return true;
    }
    // Segments on one line give four zeros and fail the test above, so an end lying on the other's
    // line counts when it falls within that segment's box.
    return (t1 == 0 && WithinBox(a, c, b)) || (t2 == 0 && WithinBox(a, d, b)) ||
           (t3 == 0 && WithinBox(c, a, d)) || (t4 == 0 && WithinBox(c, b, d));
}

}  // namespace

const CZRRect g_emptyRect(0.0, 0.0, 0.0, 0.0);

CZRRect::CZRRect(double left, double top, double right, double bottom)
    : left(left), top(top), right(right), bottom(bottom) {
    Normalize();
}

CZRRect::CZRRect(const CZRRect& other) {
    CopyConstruct(other);
}

CZRRect& CZRRect::operator=(const CZRRect& other) {
    return FromCorners(other);
}

void CZRRect::Normalize() {
    if (left > right) {
        std::swap(left, right);
    }
    if (top > bottom) {
        std::swap(top, bottom);
    }
}

CZRRect& CZRRect::FromCorners(double x1, double y1, double x2, double y2) {
    left = std::min(x1, x2);
    top = std::min(y1, y2);
    right = std::max(x1, x2);
    bottom = std::max(y1, y2);
    return *this;
}

CZRRect& CZRRect::FromCorners(CZRRect other) {
    return FromCorners(other.left, other.top, other.right, other.bottom);
}

// Has to pass four values: the overload taking a CZRRect by value would call the copy constructor,
// which comes back here without end.
CZRRect& CZRRect::CopyConstruct(const CZRRect& other) {
    return FromCorners(other.left, other.top, other.right, other.bottom);
}

CZRRect& CZRRect::AssignNormalized(const CZRRect& other) {
    left = other.left;
    top = other.top;
    right = other.right;
    bottom = other.bottom;
    Normalize();
    return *this;
}

CZRRect& CZRRect::FromRECT(const ZRIntRect& rect) {
    left = static_cast<double>(rect.left);
    top = static_cast<double>(rect.top);
    right = static_cast<double>(rect.right);
    bottom = static_cast<double>(rect.bottom);
    Normalize();
    return *this;
}

CZRRect& CZRRect::FromTwoPoints(const CZRPoint& a, const CZRPoint& b) {
    left = a.x;
    top = a.y;
    right = b.x;
    bottom = b.y;
    Normalize();
    return *this;
}

// A negative size extends the other way: x 10 with cx -4 gives left 6 and right 10.
CZRRect& CZRRect::FromOriginAndSize(const CZRPoint& p, const CZRSize& s) {
    left = p.x;
    top = p.y;
    right = p.x + s.cx;
    bottom = p.y + s.cy;
    Normalize();
    return *this;
}

CZRPoint CZRRect::GetCenter() const {
    return CZRPoint(left + (right - left) * 0.5, top + (bottom - top) * 0.5);
}

bool CZRRect::ContainsPoint(double x, double y) const {
    return x - left >= -kContainsTolerance && y - top >= -kContainsTolerance &&
           x - right <= kContainsTolerance && y - bottom <= kContainsTolerance;
}

bool CZRRect::IntersectsSegment(const CZRPoint& a, const CZRPoint& b) const {
    // This also catches a segment wholly inside, which crosses no edge.
    if (ContainsPoint(a.x, a.y) || ContainsPoint(b.x, b.y)) {
        return true;
    }
    if (a.x == b.x && a.y == b.y) {
        return false;
    }
    const CZRPoint lt(left, top);
    const CZRPoint rt(right, top);
    const CZRPoint rb(right, bottom);
    const CZRPoint lb(left, bottom);
    return SegmentsMeet(a, b, lt, rt) || SegmentsMeet(a, b, rt, rb) || SegmentsMeet(a, b, rb, lb) ||
           SegmentsMeet(a, b, lb, lt);
}

bool CZRRect::IsEqual(const CZRRect& other) const {
    return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
}

bool CZRRect::Intersects(const CZRRect& other) const {
    return !(other.right < left || other.left > right || other.bottom < top || other.top > bottom);
}

// Shrinking past the middle turns the sides over instead of stopping at empty: 0 to 10 with -6 at
// both ends gives 6 and 4, stored as 4 to 6.
CZRRect& CZRRect::InflateBy(double dl, double dt, double dr, double db) {
    left -= dl;
    top -= dt;
    right += dr;
    bottom += db;
    Normalize();
    return *this;
}

bool CZRRect::IsEmpty() const {
    return right - left == 0.0 || bottom - top == 0.0;
}

bool CZRRect::IntersectWith(const CZRRect& other) {
    if (other.IsEmpty() || !Intersects(other)) {
        return false;
    }
    // The sides stay ordered because disjoint rectangles were turned away above. Ones that merely
    // touch get this far: 0 to 10 with 10 to 20 leaves 10 to 10, which is empty yet answered with
    // true.
    left = std::max(left, other.left);
    top = std::max(top, other.top);
    right = std::min(right, other.right);
    bottom = std::min(bottom, other.bottom);
    return true;
}

double DegreesPerRadian() {
    return 57.29577951309;
}
