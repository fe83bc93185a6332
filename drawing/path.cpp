/*
 * Turns lines, arcs, curves, ellipses, rectangles and measured text boxes into lists of points,
 * and answers hit tests, rectangle tests and bounds from those points alone. Lines, arcs and
 * curves join the last figure while it is open; ellipses and rectangles add a closed one, so the
 * next line starts afresh. The first hit or rectangle test of an outline path moves its figures
 * into the band, so the order of adding and testing changes the answers. Text boxes need the
 * shared measuring graphics to be installed beforehand.
 */
#include "drawing/path.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "ui/graphics/font.h"
#include "ui/graphics/graphics.h"

namespace {

using Segment = std::pair<CZRPoint, CZRPoint>;

// Flattening never makes more points than this per curve, whatever the coordinates claim.
constexpr int32_t kMaxArcSegments = 4096;
// Twelve halvings give at most 2^12 = 4096 pieces, the same cap as for arcs.
constexpr int32_t kMaxBezierDepth = 12;

// Guards the add and test calls: a NaN makes ordinary comparisons false, so clipping and distance
// tests would give answers without meaning.
bool Finite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

double Distance(const CZRPoint& a, const CZRPoint& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Projects the point on the segment's line and clamps the foot to the segment. For (5, 3) and the
// segment (0, 0)-(4, 0), t = 20 / 16 = 1.25 becomes 1, and the distance is taken to (4, 0), about
// 3.16.
double DistanceToSegment(const CZRPoint& p, const Segment& s) {
    const double dx = s.second.x - s.first.x;
    const double dy = s.second.y - s.first.y;
    const double length2 = dx * dx + dy * dy;
    // One-point figures arrive here as segments of no length; dividing by length2 would give NaN.
    if (length2 == 0.0) {
        return Distance(p, s.first);
    }
    double t = ((p.x - s.first.x) * dx + (p.y - s.first.y) * dy) / length2;
    t = std::clamp(t, 0.0, 1.0);
    return Distance(p, CZRPoint(s.first.x + t * dx, s.first.y + t * dy));
}

// The part of the segment inside the rectangle (edges included), Liang-Barsky.
bool ClipSegment(const Segment& s, const CZRRect& r, Segment& out) {
    const double dx = s.second.x - s.first.x;
    const double dy = s.second.y - s.first.y;
    double t0 = 0.0;
    double t1 = 1.0;
    // Each edge sets the condition p * t <= q. For (0, 5)-(10, 5) and a rectangle from x 2 to 4
    // and y 0 to 10, the left edge gives t0 = -2 / -10 = 0.2 and the right one t1 = 4 / 10 = 0.4,
    // so the part is (2, 5)-(4, 5).
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {s.first.x - r.left, r.right - s.first.x, s.first.y - r.top,
                         r.bottom - s.first.y};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge: a negative q puts it wholly outside, 0 puts it
        // on the edge, which counts. With a segment of no length all four p are 0, and this
        // becomes a plain point-in-rectangle test.
        if (p[i] == 0.0) {
            if (q[i] < 0.0) {
                return false;
            }
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        // Equal values pass, so touching a corner counts and yields a part of no length.
        if (t0 > t1) {
            return false;
        }
    }
    out.first = CZRPoint(s.first.x + t0 * dx, s.first.y + t0 * dy);
    out.second = CZRPoint(s.first.x + t1 * dx, s.first.y + t1 * dy);
    return true;
}

bool InRect(const CZRRect& r, const CZRPoint& p) {
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

double SegmentToRect(const Segment& s, const CZRRect& r) {
    Segment inside;
    if (ClipSegment(s, r, inside)) {
        return 0.0;
    }
    // When the two do not meet, the shortest distance starts at an end of the segment or at a
    // corner of the rectangle, so two ends and four corners are enough to try.
    auto point_to_rect = [&](const CZRPoint& p) {
        // The gap on this axis, 0 between the two sides: with sides 0 and 10, x = 13 gives
        // max(-13, 0, 3) = 3.
        const double dx = std::max({r.left - p.x, 0.0, p.x - r.right});
        const double dy = std::max({r.top - p.y, 0.0, p.y - r.bottom});
        return std::hypot(dx, dy);
    };
    double best = std::min(point_to_rect(s.first), point_to_rect(s.second));
    for (const CZRPoint& corner : {CZRPoint(r.left, r.top), CZRPoint(r.right, r.top),
                                   CZRPoint(r.right, r.bottom), CZRPoint(r.left, r.bottom)}) {
        best = std::min(best, DistanceToSegment(corner, s));
    }
    return best;
}

// Segments of the figures: open figures without, closed ones with their closing segment; a
// figure of one point is a segment of no length.
std::vector<Segment> SegmentsOf(const std::vector<CZRDPath::Figure>& figures, bool close_all) {
    std::vector<Segment> segments;
    for (const CZRDPath::Figure& f : figures) {
        const auto& pts = f.points;
        if (pts.size() == 1) {
            segments.emplace_back(pts[0], pts[0]);
            continue;
        }
        for (size_t i = 1; i < pts.size(); ++i) {
            segments.emplace_back(pts[i - 1], pts[i]);
        }
        // With two points the closing segment would only run back over the first one. The fill
        // test closes open figures too, and close_all gives its callers the same edges.
        if ((f.closed || close_all) && pts.size() > 2) {
            segments.emplace_back(pts.back(), pts.front());
        }
    }
    return segments;
}

// Halves the curve until both control points lie within the tolerance of the chord; the curve
// stays in the hull of its control points, so it is then as near. Only end points are appended:
// the caller must have added the start.
void FlattenBezier(std::vector<CZRPoint>& out, const CZRPoint& a, const CZRPoint& b,
                   const CZRPoint& c, const CZRPoint& d, int depth) {
    const Segment chord(a, d);
    if (depth >= kMaxBezierDepth || (DistanceToSegment(b, chord) <= CZRDPath::kFlatness &&
                                     DistanceToSegment(c, chord) <= CZRDPath::kFlatness)) {
        out.push_back(d);
        return;
    }
    auto mid = [](const CZRPoint& p, const CZRPoint& q) {
        return CZRPoint((p.x + q.x) / 2.0, (p.y + q.y) / 2.0);
    };
    // Midpoints of midpoints give the point at the middle parameter. For (0, 0), (0, 4), (4, 4),
    // (4, 0), abc is (1, 3), bcd is (3, 3) and m is (2, 3).
    const CZRPoint ab = mid(a, b);
    const CZRPoint bc = mid(b, c);
    const CZRPoint cd = mid(c, d);
    const CZRPoint abc = mid(ab, bc);
    const CZRPoint bcd = mid(bc, cd);
    const CZRPoint m = mid(abc, bcd);
    // The first half must go first, because the points are appended in the order of travel.
    FlattenBezier(out, a, ab, abc, m, depth + 1);
    FlattenBezier(out, m, bcd, cd, d, depth + 1);
}

// Points of the arc of the ellipse in the box from start to start + sweep (degrees, clockwise
// on screen); the parameter follows the direction so the ends lie on the rays.
std::vector<CZRPoint> ArcPoints(double x, double y, double w, double h, double start,
                                double sweep) {
    // The radii drop the sign while the centre keeps it, so a negative size means the same box: x
    // = 10, w = -4 gives centre 8 and radius 2, the span 6 to 10.
    const double rx = std::fabs(w) / 2.0;
    const double ry = std::fabs(h) / 2.0;
    const double cx = x + w / 2.0;
    const double cy = y + h / 2.0;
    const double radians = std::numbers::pi / 180.0;
    double t0 = hmp::ui::EllipseParameterAngle(start * radians, rx, ry);
    double t1 = 0.0;
    // A full turn or more is drawn as exactly one turn in the direction of its sign: -720 goes
    // round once, backwards.
    if (std::fabs(sweep) >= 360.0) {
        t1 = t0 + (sweep < 0.0 ? -2.0 : 2.0) * std::numbers::pi;
    } else {
        t1 = hmp::ui::EllipseParameterAngle((start + sweep) * radians, rx, ry);
    }
    const double r = std::max(rx, ry);
    double step = std::numbers::pi / 2.0;
    // The step is the angle whose chord strays from a circle of radius r by the tolerance. For r =
    // 100 it is about 0.1415, so a full turn takes 45 segments. Tiny ellipses keep quarter turns,
    // since for r below 0.125 the argument of acos would fall under -1.
    if (r > CZRDPath::kFlatness) {
        step = 2.0 * std::acos(1.0 - CZRDPath::kFlatness / r);
    }
    // A huge ellipse makes the step vanish and the count infinite: the cap holds before the
    // count becomes an integer.
    const double wanted = std::ceil(std::fabs(t1 - t0) / step);
    // A zero sweep wants 0 segments and 0 / 0 is NaN; both fail the comparison and give one
    // segment.
    const int32_t n =
        wanted >= 1.0 ? static_cast<int32_t>(std::min(wanted, static_cast<double>(kMaxArcSegments)))
                      : 1;
    std::vector<CZRPoint> points;
    points.reserve(static_cast<size_t>(n) + 1);
    for (int32_t i = 0; i <= n; ++i) {
        const double t = t0 + (t1 - t0) * i / n;
        points.emplace_back(cx + rx * std::cos(t), cy + ry * std::sin(t));
    }
    return points;
}

// Borrowed, not owned: whoever installs it must replace or clear it before the graphics goes away.
IKVGraphics* g_measuring = nullptr;

}  // namespace

CZRDPath::CZRDPath(double pen_width, Kind kind, bool alternate_fill)
    : pen_width_(pen_width), kind_(kind), alternate_(alternate_fill) {}

// The band counts as well, because widening moves the segments there and empties the figures.
bool CZRDPath::IsEmpty() const {
    return band_.empty() && std::all_of(figures_.begin(), figures_.end(),
                                        [](const Figure& f) { return f.points.empty(); });
}

// A later success does not reset the status, so GetLastStatus tells of the last failure, not of
// the last call.
int32_t CZRDPath::Fail(int32_t status) {
    last_status_ = status;
    return status;
}

// The reference holds only until another figure is appended, as the vector may then move its
// elements.
CZRDPath::Figure& CZRDPath::OpenFigure() {
    if (figures_.empty() || figures_.back().closed) {
        figures_.emplace_back();
    }
    return figures_.back();
}

void CZRDPath::AddClosedFigure(std::vector<CZRPoint> points) {
    Figure figure;
    figure.points = std::move(points);
    figure.closed = true;
    figures_.push_back(std::move(figure));
}

int32_t CZRDPath::AddLine(double x1, double y1, double x2, double y2) {
    if (!Finite({x1, y1, x2, y2})) {
        return Fail(kInvalidParameter);
    }
    // Lines that do not meet are joined by an extra segment: (0, 0)-(1, 0) followed by (5, 5)-(6,
    // 5) also yields (1, 0)-(5, 5).
    Figure& f = OpenFigure();
    f.points.emplace_back(x1, y1);
    f.points.emplace_back(x2, y2);
    return kOk;
}

int32_t CZRDPath::AddArc(double x, double y, double width, double height, double start,
                         double sweep) {
    if (!Finite({x, y, width, height, start, sweep})) {
        return Fail(kInvalidParameter);
    }
    std::vector<CZRPoint> points = ArcPoints(x, y, width, height, start, sweep);
    // When a figure is open, a straight segment links its last point to the start of the arc.
    Figure& f = OpenFigure();
    f.points.insert(f.points.end(), points.begin(), points.end());
    return kOk;
}

int32_t CZRDPath::AddBezier(double x1, double y1, double x2, double y2, double x3, double y3,
                            double x4, double y4) {
    if (!Finite({x1, y1, x2, y2, x3, y3, x4, y4})) {
        return Fail(kInvalidParameter);
    }
    Figure& f = OpenFigure();
    // FlattenBezier leaves out the start point, so it is added here.
    f.points.emplace_back(x1, y1);
    FlattenBezier(f.points, CZRPoint(x1, y1), CZRPoint(x2, y2), CZRPoint(x3, y3), CZRPoint(x4, y4),
                  0);
    return kOk;
}

int32_t CZRDPath::AddLines(const CZRPoint* points, int32_t count) {
    if (points == nullptr || count <= 0) {
        return Fail(kInvalidParameter);
    }
    // All points are checked before a figure is opened, so a refused call leaves the path
    // unchanged.
    for (int32_t i = 0; i < count; ++i) {
        if (!Finite({points[i].x, points[i].y})) {
            return Fail(kInvalidParameter);
        }
    }
    Figure& f = OpenFigure();
    f.points.insert(f.points.end(), points, points + count);
    return kOk;
}

int32_t CZRDPath::AddEllipse(double x, double y, double width, double height) {
    if (!Finite({x, y, width, height})) {
        return Fail(kInvalidParameter);
    }
    std::vector<CZRPoint> points = ArcPoints(x, y, width, height, 0.0, 360.0);
    points.pop_back();  // the closing segment joins the start again
    AddClosedFigure(std::move(points));
    return kOk;
}

int32_t CZRDPath::AddRectangle(double x, double y, double width, double height) {
    if (!Finite({x, y, width, height})) {
        return Fail(kInvalidParameter);
    }
    // A negative width or height, but not both, reverses the direction of travel. Under the
    // winding rule, (0, 0, 10, 10) and (10, 0, -10, 10) therefore cancel out to no inside.
    AddClosedFigure({CZRPoint(x, y), CZRPoint(x + width, y), CZRPoint(x + width, y + height),
                     CZRPoint(x, y + height)});
    return kOk;
}

int32_t CZRDPath::AddTextBox(const std::u16string& text, const CKVFont& font, double x, double y,
                             double width, double height, int32_t flags, bool limit_height) {
    IKVGraphics* graphics = hmp::drawing::GetTextMeasuringGraphics();
    if (graphics == nullptr) {
        return Fail(kNoMeasuringGraphics);
    }
    if (!font.IsCreated() || !Finite({x, y, width, height})) {
        return Fail(kInvalidParameter);
    }
    const uint32_t format = static_cast<uint32_t>(flags) & hmp::ui::kTextFormatFlagsMask;
    CZRSize box;
    // One positive size alone is ignored: width 200 with height 0 is measured without wrapping.
    if (width > 0.0 && height > 0.0) {
        box = hmp::drawing::MeasureTextBox(*graphics, text, font, width,
                                           limit_height ? height : 100000.0, format);
    } else {
        box = hmp::drawing::MeasureTextBox(*graphics, text, font, 0.0, 0.0, format);
    }
    // Empty text measures 0 by 0 and still adds a figure of four equal points, so the path no
    // longer counts as empty.
    return AddRectangle(x, y, box.cx, box.cy);
}

// Counts the edges that a ray from the point to the right crosses. In a square from 0 to 10, the
// point (5, 5) meets only the right edge, so it has one crossing and lies inside.
bool CZRDPath::InsideFill(const std::vector<Figure>& figures, const CZRPoint& p) const {
    int winding = 0;
    int crossings = 0;
    for (const Figure& f : figures) {
        const auto& pts = f.points;
        if (pts.size() < 3) {
            continue;
        }
        for (size_t i = 0; i < pts.size(); ++i) {
            const CZRPoint& a = pts[i];
            const CZRPoint& b = pts[(i + 1) % pts.size()];
            // The half-open comparison counts a vertex shared by two edges once and skips
            // horizontal edges, so the division below never meets b.y equal to a.y.
            if ((a.y <= p.y) != (b.y <= p.y)) {
                const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
                if (x > p.x) {
                    ++crossings;
                    winding += b.y > a.y ? 1 : -1;
                }
            }
        }
    }
    // The rules differ where figures overlap: within two nested squares of the same direction the
    // winding is 2, inside, but the 2 crossings are even, outside for the alternate rule.
    return alternate_ ? (crossings % 2) != 0 : winding != 0;
}

bool CZRDPath::OnBand(const CZRPoint& p) const {
    const double half = pen_width_ / 2.0;
    return std::any_of(band_.begin(), band_.end(),
                       [&](const Segment& s) { return DistanceToSegment(p, s) <= half; });
}

void CZRDPath::Widen() {
    if (widened_) {
        return;
    }
    // Set even when there are no figures yet: whatever is added after the first test never joins
    // the band.
    widened_ = true;
    std::vector<Segment> segments = SegmentsOf(figures_, false);
    band_.insert(band_.end(), segments.begin(), segments.end());
    // The figures must go, or the fill test would count the interior of an outline as hit.
    figures_.clear();
}

bool CZRDPath::HitTest(const CZRPoint& point) {
    if (!Finite({point.x, point.y})) {
        return false;
    }
    if (kind_ == kArea) {
        if (InsideFill(figures_, point)) {
            return true;
        }
        // The pen band follows the segments as drawn: an open figure has no band along its missing
        // closing side, though its fill is taken as closed.
        const double half = pen_width_ / 2.0;
        for (const Segment& s : SegmentsOf(figures_, false)) {
            if (DistanceToSegment(point, s) <= half) {
                return true;
            }
        }
        return false;
    }
    Widen();
    // Right after widening the figures are empty; the fill test matters for those added since.
    return OnBand(point) || InsideFill(figures_, point);
}

bool CZRDPath::IntersectsRect(double x, double y, double width, double height) {
    if (!Finite({x, y, width, height})) {
        return false;
    }
    // This comes before the size check, so even a rectangle of no area freezes the outline.
    if (kind_ == kOutline) {
        Widen();
    }
    // Negative sizes are turned round: x = 10 with width -4 covers 6 to 10.
    CZRRect r(std::min(x, x + width), std::min(y, y + height), std::max(x, x + width),
              std::max(y, y + height));
    if (r.right - r.left <= 0.0 || r.bottom - r.top <= 0.0) {
        return false;
    }
    const double half = pen_width_ / 2.0;
    // The band of an area path stays empty, so its pen width plays no part in rectangle tests.
    for (const Segment& s : band_) {
        if (SegmentToRect(s, r) <= half) {
            return true;
        }
    }
    // The inside: the rectangle lies in it, or an edge of it crosses the rectangle with the
    // inside on one side there.
    for (const CZRPoint& corner :
         {CZRPoint(r.left, r.top), CZRPoint(r.right, r.top), CZRPoint(r.right, r.bottom),
          CZRPoint(r.left, r.bottom), r.GetCenter()}) {
        if (InsideFill(figures_, corner)) {
            return true;
        }
    }
    // Catches figures that the five points miss, such as a small one wholly within the rectangle.
    // The edges include the closing ones, to agree with InsideFill.
    for (const Segment& edge : SegmentsOf(figures_, true)) {
        Segment inside;
        if (!ClipSegment(edge, r, inside)) {
            continue;
        }
        const double dx = edge.second.x - edge.first.x;
        const double dy = edge.second.y - edge.first.y;
        const double length = std::hypot(dx, dy);
        // Without a length there is no direction to step aside in, and the division below would
        // fail.
        if (length == 0.0) {
            continue;
        }
        const CZRPoint m((inside.first.x + inside.second.x) / 2.0,
                         (inside.first.y + inside.second.y) / 2.0);
        // The step grows with the coordinates so that rounding does not swallow it: 1e-6 near the
        // origin, 0.005 at 5000.
        const double eps = 1e-6 * std::max({1.0, std::fabs(m.x), std::fabs(m.y)});
        for (double side : {eps, -eps}) {
            const CZRPoint probe(m.x - dy / length * side, m.y + dx / length * side);
            // The probe must also lie in the rectangle. For a square from 0 to 10 and a rectangle
            // from x = 10 to 20 beside it, the probe left of x = 10 is inside the square but
            // outside the rectangle, so mere contact there does not count.
            if (InRect(r, probe) && InsideFill(figures_, probe)) {
                return true;
            }
        }
    }
    return false;
}

CZRRect CZRDPath::GetBounds() {
    bool any = false;
    CZRRect bounds;
    // The first box replaces the initial one instead of joining it; otherwise a path far from the
    // origin would have bounds stretched to 0.
    auto take = [&](double l, double t, double r, double b) {
        if (!any) {
            bounds = CZRRect(l, t, r, b);
            any = true;
            return;
        }
        bounds.left = std::min(bounds.left, l);
        bounds.top = std::min(bounds.top, t);
        bounds.right = std::max(bounds.right, r);
        bounds.bottom = std::max(bounds.bottom, b);
    };
    for (const Figure& f : figures_) {
        for (const CZRPoint& p : f.points) {
            take(p.x, p.y, p.x, p.y);
        }
    }
    // A widened outline is its band.
    const double half = pen_width_ / 2.0;
    // Bounds grow once an outline is widened: a line (0, 0)-(10, 0) with pen width 4 gives (0, 0,
    // 10, 0) before the first test and (-2, -2, 12, 2) after it.
    for (const Segment& s : band_) {
        for (const CZRPoint& p : {s.first, s.second}) {
            take(p.x - half, p.y - half, p.x + half, p.y + half);
        }
    }
    return bounds;
}

namespace hmp::drawing {

void SetTextMeasuringGraphics(IKVGraphics* graphics) {
    g_measuring = graphics;
}

IKVGraphics* GetTextMeasuringGraphics() {
    return g_measuring;
}

namespace {

double LineWidth(IKVGraphics& graphics, const std::u16string& line, const CKVFont& font) {
    double width = 0.0;
    if (!line.empty()) {
        graphics.DrawTextAt(0.0, 0.0, line.c_str(), static_cast<int32_t>(line.size()), font,
                            nullptr, &width);
    }
    return width;
}

// Greedy breaks after runs of spaces; a word wider than the box breaks anywhere.
std::vector<std::u16string> WrapParagraph(IKVGraphics& graphics, const std::u16string& text,
                                          const CKVFont& font, double width) {
    std::vector<std::u16string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t best = 0;
        for (size_t end = pos + 1; end <= text.size(); ++end) {
            // Spaces stay at the end of their line and count in its width. With 4 units a
            // character and width 24, "aa bb cc" becomes "aa bb " and "cc".
            const bool boundary =
                end == text.size() || (text[end - 1] == u' ' && text[end] != u' ');
            if (!boundary) {
                continue;
            }
            if (LineWidth(graphics, text.substr(pos, end - pos), font) > width) {
                break;
            }
            best = end;
        }
        if (best == 0) {
            // Takes at least one character, even one wider than the box, or the outer loop would
            // never advance. With 4 units a character and width 10, "abcdef" becomes "ab", "cd",
            // "ef".
            best = pos + 1;
            while (best < text.size() &&
                   LineWidth(graphics, text.substr(pos, best + 1 - pos), font) <= width) {
                ++best;
            }
        }
        lines.push_back(text.substr(pos, best - pos));
        pos = best;
    }
    // A blank paragraph still yields one empty line, so it takes up height.
    if (lines.empty()) {
        lines.emplace_back();
    }
    return lines;
}

}  // namespace

CZRSize MeasureTextBox(IKVGraphics& graphics, const std::u16string& text, const CKVFont& font,
                       double width, double height, uint32_t flags) {
    if (text.empty()) {
        return CZRSize(0.0, 0.0);
    }
    KVFontMetrics metrics;
    graphics.GetFontMetrics(font, metrics);
    const double spacing = metrics.ascent + metrics.descent + metrics.externalLeading;
    const bool wrap = width > 0.0 && (flags & hmp::ui::kTextNoWrap) == 0;

    std::vector<std::u16string> lines;
    size_t start = 0;
    // The comparison includes the end, so a final line break adds an empty last line: "a\n" has
    // two lines.
    while (start <= text.size()) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos) {
            end = text.size();
        }
        std::u16string paragraph = text.substr(start, end - start);
        // This makes "\r\n" a single break; a lone "\r" vanishes without breaking the line.
        std::erase(paragraph, u'\r');
        if (wrap) {
            for (std::u16string& line : WrapParagraph(graphics, paragraph, font, width)) {
                lines.push_back(std::move(line));
            }
        } else {
            lines.push_back(std::move(paragraph));
        }
        start = end + 1;
    }
    size_t kept = lines.size();
    if (height > 0.0 && spacing > 0.0) {
        // The small addend keeps a line that fits exactly from being lost to rounding. Height 45
        // with spacing 20 keeps 2 lines and returns 40; a height below one line keeps none and
        // returns 0 by 0.
        kept = std::min(kept, static_cast<size_t>(std::floor((height + 1e-6) / spacing)));
    }
    double widest = 0.0;
    // Lines cut off by the height do not widen the box.
    for (size_t i = 0; i < kept; ++i) {
        widest = std::max(widest, LineWidth(graphics, lines[i], font));
    }
    return CZRSize(widest, spacing * static_cast<double>(kept));
}

}  // namespace hmp::drawing
