/*
 * Answers geometric questions about lines, rectangles, ellipses, arcs and cubic curves: whether a
 * point is near the outline, how a ray from it counts towards an inside test, and whether a shape
 * meets a query rectangle. The ray runs towards smaller x, so crossings at or left of the point
 * count. Lines and curves must arrive in the same coordinates as the point; rectangles, ellipses
 * and arcs arrive in unit coordinates with their scales or frame. Curve crossings share one route:
 * split at the vertical extremes, then bisect each piece. Arc angles are directions seen from the
 * centre after scaling, not ellipse parameters. No state is kept between calls.
 */
#include "drawing/shape_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace hmp::drawing::shape_geometry {

namespace {

constexpr double kTurn = 2.0 * std::numbers::pi;
// Angles this close to an arc's ends still belong to it.
constexpr double kAngleSlack = 1e-9;
// The outline walk starts with this step and never goes below the floor: a curve whose samples
// stay more than a unit apart even then is accepted as it comes.
constexpr double kFirstStep = 0.01;
constexpr double kStepFloor = 1e-6;
// Bisections stop after this many halvings even when the ends never come close enough, and
// take at least the minimum first: a piece whose ends happen to share their x value has not
// found its crossing yet.
constexpr int kMinHalvings = 20;
// Twenty halvings already shrink a piece to about a millionth of its length, as 2 to the power -20
// is about 9.5e-7; the upper limit ends the search when x still differs by more than the
// precision.
constexpr int kMaxHalvings = 64;

// One coordinate of a cubic curve: q(t) = q0 + t * (c + t * (b + t * a)).
struct Cubic {
    double q0 = 0.0;
    double c = 0.0;
    double b = 0.0;
    double a = 0.0;

    // Turns the four control values into polynomial coefficients. The values 0, 0, 1, 1 give c =
    // 0, b = 3 and a = -2, so At(0.5) is 0.75 - 0.25 = 0.5.
    static Cubic Of(double q0, double q1, double q2, double q3) {
        Cubic cubic;
        cubic.q0 = q0;
        cubic.c = 3.0 * (q1 - q0);
        cubic.b = 3.0 * (q2 - q1) - cubic.c;
        // What remains after the other terms, so that q0 + c + b + a gives q3 at t = 1. It needs c
        // and b, which fixes the order of these lines.
        cubic.a = q3 - q0 - cubic.c - cubic.b;
        return cubic;
    }
    double At(double t) const { return q0 + t * (c + t * (b + t * a)); }
};

bool Finite(const CZRPoint curve[4]) {
    for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(curve[i].x) || !std::isfinite(curve[i].y)) {
            return false;
        }
    }
    return true;
}

// 0, then the extremes of the cubic strictly inside 0..1 in ascending order, then 1.
int SplitPoints(const Cubic& cubic, std::array<double, 4>& points) {
    int count = 0;
    points[count++] = 0.0;
    std::array<double, 2> roots{};
    int root_count = 0;
    if (cubic.a != 0.0) {
        // Discriminant of the derivative c + 2bt + 3at². The values 0, 1, -1, 0 give c = 3, b =
        // -9, a = 6 and d = 108, hence extremes near 0.211 and 0.789. A negative d means the cubic
        // has no turning point.
        const double d = 4.0 * cubic.b * cubic.b - 12.0 * cubic.c * cubic.a;
        if (d >= 0.0) {
            roots[0] = (-2.0 * cubic.b - std::sqrt(d)) / (6.0 * cubic.a);
            roots[1] = (std::sqrt(d) - 2.0 * cubic.b) / (6.0 * cubic.a);
            root_count = 2;
            // With a negative a the division reverses the two roots; the pieces must run in
            // ascending order.
            if (roots[0] > roots[1]) {
                std::swap(roots[0], roots[1]);
            }
        }
    } else if (cubic.b != 0.0) {
        // Without a cubic term the derivative is linear. The values 0, 1, 1, 0 give c = 3 and b =
        // -3, so the single extreme is at 0.5.
        roots[0] = -cubic.c / (2.0 * cubic.b);
        root_count = 1;
    }
    for (int i = 0; i < root_count; ++i) {
        // Strict limits, because 0 and 1 are already in the list and an extreme there would only
        // add an empty piece.
        if (roots[i] > 0.0 && roots[i] < 1.0) {
            points[count++] = roots[i];
        }
    }
    points[count++] = 1.0;
    return count;
}

int Sign(double v) {
    return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0);
}

// Runs found(x at the crossing) for each piece of the curve between its vertical extremes
// whose height (y - level) changes sign or is zero at an end; the piece is bisected until its
// ends' x values differ by less than `precision`. Stops and answers true once found does.
template <class Found>
bool ForEachCrossing(const Cubic& x, const Cubic& y, double level, double precision, Found found) {
    std::array<double, 4> splits{};
    const int count = SplitPoints(y, splits);
    for (int i = 0; i + 1 < count; ++i) {
        double lo = splits[i];
        double hi = splits[i + 1];
        const double f0 = y.At(lo) - level;
        const double f1 = y.At(hi) - level;
        // Between two split points the height runs in one direction, so equal signs at both ends
        // prove that the piece does not reach the level. A level that just touches an extreme is
        // reported by both pieces meeting there, which leaves the parity unchanged.
        if ((f0 > 0.0 && f1 > 0.0) || (f0 < 0.0 && f1 < 0.0)) {
            continue;
        }
        const int start_sign = Sign(f0);
        // Written as a negated comparison so that an x difference that is not a number keeps the
        // loop going up to its limit instead of ending it.
        for (int n = 0; n < kMaxHalvings &&
                        (n < kMinHalvings || !(std::fabs(x.At(lo) - x.At(hi)) < precision));
             ++n) {
            const double mid = (lo + hi) / 2.0;
            // Keeps lo on the side where the piece starts while hi closes in from the other. If
            // the piece starts exactly on the level, hi moves down to it; if it ends on the level,
            // lo moves up to that end.
            if (Sign(y.At(mid) - level) == start_sign) {
                lo = mid;
            } else {
                hi = mid;
            }
        }
        if (found(x.At(lo))) {
            return true;
        }
    }
    return false;
}

// The direction from the centre of an ellipse with radii (rx, ry) to its point of parameter t.
double DirectionOf(double t, double rx, double ry) {
    // Parameter and direction differ unless the radii are equal: with radii 2 and 1, a parameter
    // of 45 degrees lies in the direction atan2(0.707, 1.414), about 26.6 degrees.
    return std::atan2(ry * std::sin(t), rx * std::cos(t));
}

// The bounds may come in either order, which the edge walk in ArcTouchesRect needs: its opposite
// edges run in opposite directions.
bool Between(double v, double a, double b) {
    return std::min(a, b) <= v && v <= std::max(a, b);
}

}  // namespace

// In a frame from 100 to 300, a unit x of 0.25 lands at 150. Values outside 0..1 are not clamped
// and land outside the frame.
CZRPoint MapIntoFrame(const CZRPoint& unit, const CZRRect& frame) {
    return CZRPoint(frame.left + unit.x * (frame.right - frame.left),
                    frame.top + unit.y * (frame.bottom - frame.top));
}

bool ArcContainsAngle(double start, double sweep, double angle) {
    if (!std::isfinite(start) || !std::isfinite(sweep) || !std::isfinite(angle)) {
        return false;
    }
    // A full turn or more covers every direction, so the start no longer matters.
    if (std::fabs(sweep) >= kTurn - kAngleSlack) {
        return true;
    }
    // How far the direction lies from the start, walking the way the arc turns.
    double along = std::fmod(sweep >= 0.0 ? angle - start : start - angle, kTurn);
    // fmod keeps the sign of its first argument. In degrees, start 350, sweep 20 and angle 5 give
    // -345, which becomes 15 and lies within the sweep.
    if (along < 0.0) {
        along += kTurn;
    }
    // The second condition catches an angle a hair before the start, which the wrap has turned
    // into almost a full turn.
    return along <= std::fabs(sweep) + kAngleSlack || along >= kTurn - kAngleSlack;
}

bool LineHitsOutline(const CZRPoint& a, const CZRPoint& b, const CZRPoint& p, double width) {
    const double half = width / 2.0;
    // The box around the segment, grown by half the width, limits the hit to the segment; the
    // slope tests below would follow the line beyond its ends.
    if (p.x < std::min(a.x, b.x) - half || p.x > std::max(a.x, b.x) + half ||
        p.y < std::min(a.y, b.y) - half || p.y > std::max(a.y, b.y) + half) {
        return false;
    }
    const double dx = b.x - a.x;
    // An almost vertical segment fills its grown box, so passing the box test is enough, and the
    // division by dx below is avoided. The same holds for dy.
    if (std::fabs(dx) < 1.0) {
        return true;
    }
    const double dy = b.y - a.y;
    if (std::fabs(dy) < 1.0) {
        return true;
    }
    // Measured along the axes, and one of the two is enough. From (0, 0) to (2, 20) with width 2,
    // the point (1.5, 10) is 5 off vertically but 0.5 off horizontally, so it hits.
    return std::fabs(a.y + dy / dx * (p.x - a.x) - p.y) < half ||
           std::fabs(a.x + dx / dy * (p.y - a.y) - p.x) < half;
}

bool RectangleHitsOutline(const CZRRect& unit, const CZRPoint& p, double sx, double sy,
                          double width) {
    const double half = width / 2.0;
    const double l = sx * std::min(unit.left, unit.right);
    const double r = sx * std::max(unit.left, unit.right);
    const double t = sy * std::min(unit.top, unit.bottom);
    const double b = sy * std::max(unit.top, unit.bottom);
    // A side counts only along its own length, so a point diagonally outside a corner is missed:
    // for a rectangle starting at (0, 0) with width 4, (-1, -1) is no hit.
    const bool within_height = t <= p.y && p.y <= b;
    const bool within_width = l <= p.x && p.x <= r;
    return (std::fabs(p.x - l) < half && within_height) ||
           (std::fabs(p.x - r) < half && within_height) ||
           (std::fabs(p.y - t) < half && within_width) ||
           (std::fabs(p.y - b) < half && within_width);
}

bool EllipseHitsOutline(double x, double y, double w, double h, const CZRPoint& p, double sx,
                        double sy, double width) {
    const double cx = (x + w / 2.0) * sx;
    const double cy = (y + h / 2.0) * sy;
    // Dividing by the scaled sizes turns the ellipse into a circle, and the angle there is the
    // ellipse parameter; the missing factor of one half cancels between the two arguments.
    const double t = std::atan2((p.y - cy) / (sy * h), (p.x - cx) / (sx * w));
    // The outline point with the same parameter, which need not be the nearest one, so the
    // measured distance is at least the true one. For a unit ellipse scaled to 200 by 100, the
    // point (203, 50) is compared with (200, 50): distance 3, a hit for widths above 6.
    const double qx = cx + sx * std::cos(t) * w / 2.0;
    const double qy = cy + sy * std::sin(t) * h / 2.0;
    const double dx = p.x - qx;
    const double dy = p.y - qy;
    return width * width * 0.25 > dx * dx + dy * dy;
}

bool ArcHitsOutline(const CZRRect& unit, double start, double sweep, const CZRPoint& p, double sx,
                    double sy, double width) {
    const double cx = (unit.left + unit.right) / 2.0 * sx;
    const double cy = (unit.top + unit.bottom) / 2.0 * sy;
    const double a = (unit.right - unit.left) / 2.0;
    const double b = (unit.bottom - unit.top) / 2.0;
    const double t = std::atan2((p.y - cy) / (sy * (unit.bottom - unit.top)),
                                (p.x - cx) / (sx * (unit.right - unit.left)));
    // t is a parameter, while start and sweep are directions on the scaled ellipse, so it is
    // converted first. A point whose direction lies past the arc's ends misses, however close it
    // is to an end point.
    if (!ArcContainsAngle(start, sweep, DirectionOf(t, a * sx, b * sy))) {
        return false;
    }
    const double qx = cx + sx * std::cos(t) * a;
    const double qy = cy + sy * std::sin(t) * b;
    const double dx = p.x - qx;
    const double dy = p.y - qy;
    return width * width * 0.25 > dx * dx + dy * dy;
}

CZRPoint BezierPoint(const CZRPoint curve[4], double t) {
    const Cubic x = Cubic::Of(curve[0].x, curve[1].x, curve[2].x, curve[3].x);
    const Cubic y = Cubic::Of(curve[0].y, curve[1].y, curve[2].y, curve[3].y);
    return CZRPoint(x.At(t), y.At(t));
}

bool BezierHitsOutline(const CZRPoint curve[4], const CZRPoint& p, double width) {
    if (!Finite(curve)) {
        return false;
    }
    const Cubic x = Cubic::Of(curve[0].x, curve[1].x, curve[2].x, curve[3].x);
    const Cubic y = Cubic::Of(curve[0].y, curve[1].y, curve[2].y, curve[3].y);
    const double tolerance = width * width * 0.25;
    // The step is halved as needed and not enlarged again, so a fast stretch makes the rest of the
    // walk finer too.
    double step = kFirstStep;
    double previous_x = x.At(0.0);
    double previous_y = y.At(0.0);
    for (double t = 0.0; t <= 1.0; t += step) {
        const double px = x.At(t);
        const double py = y.At(t);
        // Samples more than one unit apart could jump over the point. The walk goes back and
        // retries at half the step: a jump at t = 0.01 sets t to 0 and the step to 0.005, and the
        // loop then adds it. The first sample equals the previous one, so t is not pushed below 0.
        if ((std::fabs(px - previous_x) > 1.0 || std::fabs(py - previous_y) > 1.0) &&
            step / 2.0 >= kStepFloor) {
            t -= step;
            step /= 2.0;
            continue;
        }
        const double dx = p.x - px;
        const double dy = p.y - py;
        if (tolerance >= dx * dx + dy * dy) {
            return true;
        }
        previous_x = px;
        previous_y = py;
    }
    return false;
}

int32_t LineCrossings(const CZRPoint& a, const CZRPoint& b, const CZRPoint& p) {
    // Strict comparisons, so an end lying exactly on the ray's height still counts. Two segments
    // sharing that end both report it, which a caller adding up crossings has to avoid.
    if ((a.y < p.y && b.y < p.y) || (a.y > p.y && b.y > p.y)) {
        return 0;
    }
    if (a.y == b.y) {
        // Lying on the ray's line: met when any of it is on the ray's side.
        return std::min(a.x, b.x) <= p.x ? 1 : 0;
    }
    // The level edge has returned above, so b.y - a.y is not zero. From (0, 0) to (10, 10) at
    // height 4, x is 4: the point (8, 4) counts one crossing and (2, 4) none.
    const double x = a.x + (b.x - a.x) / (b.y - a.y) * (p.y - a.y);
    return x <= p.x ? 1 : 0;
}

// Answers 1 inside or on the border and 0 elsewhere instead of counting the sides. The parity is
// the same, since a ray from beyond the right side would meet two of them.
int32_t RectangleCrossings(const CZRRect& unit, const CZRPoint& p, double sx, double sy) {
    return sx * unit.left <= p.x && p.x <= sx * unit.right && sy * unit.top <= p.y &&
                   p.y <= sy * unit.bottom
               ? 1
               : 0;
}

int32_t EllipseCrossings(double x, double y, double w, double h, const CZRPoint& p, double sx,
                         double sy) {
    // Maps the point to where the ellipse is the unit circle. With x = 0, w = 1 and sx = 200, p.x
    // = 150 gives (0.75 - 0.5) / 0.5 = 0.5. The scales and sizes must not be zero.
    const double u = (p.x / sx - (x + w / 2.0)) / (w / 2.0);
    const double v = (p.y / sy - (y + h / 2.0)) / (h / 2.0);
    return u * u + v * v <= 1.0 ? 1 : 0;
}

int32_t ArcCrossings(const CZRRect& unit, double start, double sweep, const CZRPoint& p, double sx,
                     double sy) {
    const double level = p.y / sy;
    const double height = unit.bottom - unit.top;
    // A height outside the ellipse has no crossing, and a flat arc is refused before the division
    // by its height.
    if ((level < unit.top && level < unit.bottom) || (level > unit.top && level > unit.bottom) ||
        height == 0.0) {
        return 0;
    }
    const double a = (unit.right - unit.left) / 2.0;
    const double centre_x = (unit.left + unit.right) / 2.0;
    const double above = level - (unit.top + unit.bottom) / 2.0;
    const double ratio = 2.0 * above / height;
    // Half the chord of the ellipse at this height. In a unit square at level 0.8, the ratio is
    // 0.6 and the half width 0.8 * 0.5 = 0.4, so the candidates are x = 0.9 and x = 0.1. The max
    // keeps rounding from passing a negative value to sqrt.
    const double half_width = std::sqrt(std::max(0.0, 1.0 - ratio * ratio)) * a;
    const double x = p.x / sx;
    int32_t count = 0;
    // The right and the left candidate are judged separately, as the arc may contain one and not
    // the other. The angle uses scaled lengths because the arc's angles are directions after
    // scaling.
    if (ArcContainsAngle(start, sweep, std::atan2(above * sy, half_width * sx)) &&
        centre_x + half_width <= x) {
        ++count;
    }
    if (ArcContainsAngle(start, sweep, std::atan2(above * sy, -half_width * sx)) &&
        centre_x - half_width <= x) {
        ++count;
    }
    return count;
}

int32_t BezierCrossings(const CZRPoint curve[4], const CZRPoint& p) {
    if (!Finite(curve)) {
        return 0;
    }
    const Cubic x = Cubic::Of(curve[0].x, curve[1].x, curve[2].x, curve[3].x);
    const Cubic y = Cubic::Of(curve[0].y, curve[1].y, curve[2].y, curve[3].y);
    int32_t count = 0;
    // The callback returns false so that the search goes on through all pieces. The precision of
    // 1.0 is in the units of the curve's points.
    ForEachCrossing(x, y, p.y, 1.0, [&](double crossing_x) {
        if (crossing_x <= p.x) {
            ++count;
        }
        return false;
    });
    return count;
}

// Compares the box around a and b with the query, and touching borders count. If a and b end a
// diagonal from (0, 0) to (10, 10), a query from (8, 1) to (9, 2) is accepted though the diagonal
// passes it by.
bool BoxTouchesRect(const CZRPoint& a, const CZRPoint& b, const CZRRect& query) {
    if (std::max(a.x, b.x) < query.left || std::min(a.x, b.x) > query.right) {
        return false;
    }
    return query.top <= std::max(a.y, b.y) && query.bottom >= std::min(a.y, b.y);
}

bool ArcTouchesRect(const CZRRect& unit, double start, double sweep, const CZRRect& query,
                    const CZRRect& frame) {
    const double w = frame.right - frame.left;
    const double h = frame.bottom - frame.top;
    const double rx = (unit.right - unit.left) / 2.0 * w;
    const double ry = (unit.bottom - unit.top) / 2.0 * h;
    // A zero radius leaves no ellipse to divide by when the corners are mapped.
    if (rx == 0.0 || ry == 0.0) {
        return false;
    }
    const double cx = frame.left + (unit.left + unit.right) / 2.0 * w;
    const double cy = frame.top + (unit.top + unit.bottom) / 2.0 * h;
    // The query's corners as seen where the full ellipse is the unit circle. They are listed in
    // ring order, so each one and its successor bound an edge, and the last connects back to the
    // first.
    const std::array<CZRPoint, 4> corners = {
        CZRPoint((query.left - cx) / rx, (query.top - cy) / ry),
        CZRPoint((query.right - cx) / rx, (query.top - cy) / ry),
        CZRPoint((query.right - cx) / rx, (query.bottom - cy) / ry),
        CZRPoint((query.left - cx) / rx, (query.bottom - cy) / ry)};
    // Angles below are parameters of the unit circle; the arc's own are directions.
    auto accepts = [&](double t) { return ArcContainsAngle(start, sweep, DirectionOf(t, rx, ry)); };
    for (size_t k = 0; k < corners.size(); ++k) {
        const CZRPoint& from = corners[k];
        const CZRPoint& to = corners[(k + 1) % corners.size()];
        const double du = to.x - from.x;
        const double dv = to.y - from.y;
        if (du == 0.0) {
            // A vertical edge can meet the circle at x = cos(t), for t and -t. At x = 0.6 the
            // heights are 0.8 and -0.8, so an edge from y = 0 to 1 holds the first, and it counts
            // if the arc contains that direction.
            if (std::fabs(from.x) <= 1.0) {
                const double t = std::acos(from.x);
                for (const double angle : {t, -t}) {
                    if (accepts(angle) && Between(std::sin(angle), from.y, to.y)) {
                        return true;
                    }
                }
            }
        } else if (dv == 0.0) {
            if (std::fabs(from.y) <= 1.0) {
                const double t = std::asin(from.y);
                // Both angles have the same sine, one on the right half of the circle and one on
                // the left.
                for (const double angle : {t, std::numbers::pi - t}) {
                    if (accepts(angle) && Between(std::cos(angle), from.x, to.x)) {
                        return true;
                    }
                }
            }
        } else {
            const double k_slope = dv / du;
            const double e = from.y - k_slope * from.x;
            const double qa = k_slope * k_slope + 1.0;
            const double qb = 2.0 * k_slope * e;
            const double disc = qb * qb - 4.0 * qa * (e * e - 1.0);
            if (disc >= 0.0) {
                for (const double root :
                     {(-qb - std::sqrt(disc)) / (2.0 * qa), (-qb + std::sqrt(disc)) / (2.0 * qa)}) {
                    if (Between(root, from.x, to.x) &&
                        accepts(std::atan2(k_slope * root + e, root))) {
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

bool BezierTouchesRect(const CZRPoint curve[4], const CZRRect& query) {
    // Needed for a curve lying wholly within the query, which crosses none of its edges.
    if (query.ContainsPoint(curve[0].x, curve[0].y) ||
        query.ContainsPoint(curve[3].x, curve[3].y)) {
        return true;
    }
    if (!Finite(curve)) {
        return false;
    }
    const std::array<CZRPoint, 4> corners = {
        CZRPoint(query.left, query.top), CZRPoint(query.right, query.top),
        CZRPoint(query.right, query.bottom), CZRPoint(query.left, query.bottom)};
    for (size_t k = 0; k < corners.size(); ++k) {
        const CZRPoint& from = corners[k];
        const CZRPoint& to = corners[(k + 1) % corners.size()];
        const double length = std::hypot(to.x - from.x, to.y - from.y);
        // A query without width or height has edges of no length, which would cause a division by
        // zero below.
        if (length == 0.0) {
            continue;
        }
        // The edge's own frame: the edge runs from (0, 0) to (1, 0).
        const double angle = std::atan2(to.y - from.y, to.x - from.x);
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        std::array<CZRPoint, 4> placed;
        for (int i = 0; i < 4; ++i) {
            const double dx = curve[i].x - from.x;
            const double dy = curve[i].y - from.y;
            // Turns the edge onto the x axis and scales it to length 1. For the edge from (10, 0)
            // to (10, 20), the curve point (7, 5) becomes (0.25, 0.15): a quarter of the way along
            // and 0.15 edge lengths off it.
            placed[i] = CZRPoint((dx * c + dy * s) / length, (dy * c - dx * s) / length);
        }
        const Cubic x = Cubic::Of(placed[0].x, placed[1].x, placed[2].x, placed[3].x);
        const Cubic y = Cubic::Of(placed[0].y, placed[1].y, placed[2].y, placed[3].y);
        // In this frame the curve meets the edge where y is 0 and x lies in 0..1. The precision is
        // therefore a fraction of the edge's length, and the first such crossing ends the search.
        if (ForEachCrossing(x, y, 0.0, 1e-6, [](double crossing_x) {
                return crossing_x >= 0.0 && crossing_x <= 1.0;
            })) {
            return true;
        }
    }
    return false;
}

// Widens the given bounds and does not shrink them, so they must already be a valid rectangle,
// such as one collapsed onto a point of the curve.
void ExtendBezierBounds(const CZRPoint curve[4], CZRRect& bounds) {
    // Samples the curve instead of solving for its extremes, so a peak between two samples can lie
    // slightly outside the result.
    for (double t = 0.0; t <= 1.0; t += 0.05) {
        const CZRPoint p = BezierPoint(curve, t);
        // The else relies on left not exceeding right: a point beyond one side cannot then be
        // beyond the other.
        if (p.x > bounds.right) {
            bounds.right = p.x;
        } else if (p.x < bounds.left) {
            bounds.left = p.x;
        }
        if (p.y > bounds.bottom) {
            bounds.bottom = p.y;
        } else if (p.y < bounds.top) {
            bounds.top = p.y;
        }
    }
}

}  // namespace hmp::drawing::shape_geometry
