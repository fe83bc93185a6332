/*
 * Keeps a fixed table of marker shapes and draws one of them at a point, turned by an angle.
 * DrawLineEnd looks the entry up through LineEnd, builds a Placement from the tip and the angle,
 * and then fills or strokes the placed points according to the entry's kind. Table points stay in
 * their own units, measured from the tip; Placement turns, scales and shifts them, while circle
 * centres are worked out in DrawLineEnd from the same cosine and sine. Nothing is kept between
 * calls.
 */
#include "ui/graphics/line_end.h"

#include <cmath>

#include "ui/graphics/brush.h"
#include "ui/graphics/graphics.h"

namespace hmp::ui {

namespace {

// clang-format off
constexpr LineEndEntry kTable[kLineEndCount] = {
    /* 0 */ {0, 0, {}},
    /* 1 */ {3, 3, {{0, 0}, {30, 30}, {30, -30}}},
    /* 2 */ {1, 3, {{0, 0}, {30, 30}, {30, -30}}},
    /* 3 */ {3, 3, {{0, 0}, {50, 30}, {50, -30}}},
    /* 4 */ {1, 3, {{0, 0}, {50, 30}, {50, -30}}},
    /* 5 */ {1, 4, {{0, 0}, {50, 30}, {45, 0}, {50, -30}}},
    /* 6 */ {1, 4, {{0, 0}, {50, 20}, {55, 0}, {50, -30}}},
    /* 7 */ {2, 8, {{0, 0}, {30, 17}, {50, 30}, {30, 17}, {0, 0}, {30, -17}, {50, -30}, {30, -17}}},
    /* 8 */ {1, 10, {{0, 0}, {23, 15}, {36, 20}, {50, 30}, {45, 20}, {45, 10}, {45, -20}, {50, -30}, {36, -20}, {23, -15}}},
    /* 9 */ {3, 3, {{25, 10}, {10, 25}, {40, -25}}},
    /* 10 */ {3, 3, {{13, 10}, {13, 26}, {13, -26}}},
    /* 11 */ {3, 3, {{26, 10}, {10, -26}, {42, 26}}},
    /* 12 */ {4, 1, {{25, 25}}},
    /* 13 */ {5, 1, {{25, 25}}},
    /* 14 */ {1, 6, {{0, 0}, {10, -25}, {40, -25}, {40, 10}, {40, 25}, {10, 25}}},
    /* 15 */ {2, 6, {{0, 0}, {10, -25}, {40, -25}, {40, 10}, {40, 25}, {10, 25}}},
    /* 16 */ {3, 3, {{0, 0}, {60, -30}, {60, 30}}},
    /* 17 */ {1, 3, {{0, 0}, {60, -30}, {60, 30}}},
    /* 18 */ {2, 3, {{0, 0}, {60, -30}, {60, 30}}},
    /* 19 */ {2, 3, {{0, 0}, {30, 30}, {30, -30}}},
    /* 20 */ {2, 3, {{0, 0}, {50, 30}, {50, -30}}},
    /* 21 */ {2, 4, {{0, 0}, {50, 30}, {45, 10}, {50, -30}}},
    /* 22 */ {2, 4, {{0, 0}, {50, 30}, {55, 10}, {50, -30}}},
    /* 23 */ {2, 10, {{0, 0}, {23, 15}, {36, 20}, {50, 30}, {45, 20}, {45, 10}, {45, -20}, {50, -30}, {36, -20}, {23, -15}}},
    /* 24 */ {1, 4, {{0, 0}, {22, 22}, {34, 10}, {22, -22}}},
    /* 25 */ {2, 4, {{0, 0}, {22, 22}, {32, 10}, {22, -19}}},
    /* 26 */ {1, 4, {{0, 0}, {40, 25}, {70, 10}, {40, -25}}},
    /* 27 */ {2, 4, {{0, 0}, {40, 25}, {70, 10}, {40, -25}}},
    /* 28 */ {3, 5, {{13, 10}, {13, 28}, {13, -28}, {50, 28}, {50, -28}}},
    /* 29 */ {2, 9, {{13, 10}, {13, 28}, {13, 10}, {13, -28}, {13, 10}, {50, 28}, {50, 10}, {50, -28}, {13, 10}}},
    /* 30 */ {2, 10, {{0, 0}, {25, 10}, {25, 20}, {10, 20}, {25, 20}, {25, 10}, {25, -20}, {10, -20}, {25, -20}, {25, 10}}},
    /* 31 */ {3, 4, {{30, 10}, {50, 25}, {10, -25}, {10, 10}}},
    /* 32 */ {3, 4, {{30, 10}, {50, -25}, {10, 25}, {0, 0}}},
    /* 33 */ {3, 4, {{30, 10}, {30, 25}, {30, -25}, {0, 0}}},
    /* 34 */ {2, 12, {{0, 0}, {30, 10}, {30, 25}, {30, 10}, {40, 10}, {40, 25}, {40, 10}, {40, -25}, {40, 10}, {30, 10}, {30, -25}, {30, 10}}},
    /* 35 */ {2, 18, {{0, 0}, {30, 10}, {30, 25}, {30, 10}, {40, 10}, {40, 25}, {40, 10}, {50, 10}, {50, 25}, {50, 10}, {50, -25}, {50, 10}, {40, 10}, {40, -25}, {40, 10}, {30, 10}, {30, -25}, {30, 10}}},
    /* 36 */ {3, 4, {{40, 10}, {10, 25}, {10, -25}, {0, 0}}},
    /* 37 */ {3, 6, {{40, 10}, {10, 25}, {10, -25}, {0, 0}, {40, 25}, {40, -25}}},
    /* 38 */ {1, 8, {{0, 0}, {40, 25}, {40, 10}, {70, 25}, {70, 10}, {70, -25}, {40, 10}, {40, -25}}},
    /* 39 */ {2, 8, {{0, 0}, {40, 25}, {40, 10}, {70, 25}, {70, 10}, {70, -25}, {40, 10}, {40, -25}}},
    /* 40 */ {2, 10, {{0, 0}, {40, 25}, {0, 0}, {40, -25}, {0, 0}, {40, 10}, {70, 25}, {40, 10}, {70, -25}, {40, 10}}},
    /* 41 */ {2, 11, {{0, 0}, {40, 25}, {0, 0}, {40, -25}, {0, 0}, {50, 10}, {50, 25}, {50, 10}, {50, -25}, {50, 10}, {40, 10}}},
    /* 42 */ {2, 16, {{0, 0}, {40, 25}, {0, 0}, {40, -25}, {0, 0}, {40, 10}, {70, 25}, {40, 10}, {70, -25}, {40, 10}, {80, 10}, {80, 25}, {80, 10}, {80, -25}, {80, 10}, {40, 10}}},
    /* 43 */ {1, 3, {{0, 0}, {25, -25}, {40, 10}}},
    /* 44 */ {1, 3, {{0, 0}, {25, 25}, {40, 10}}},
    /* 45 */ {2, 3, {{0, 0}, {25, -25}, {40, 10}}},
    /* 46 */ {2, 3, {{0, 0}, {25, 25}, {40, 10}}},
    /* 47 */ {5, 7, {{25, 55}, {0, 0}, {40, 10}, {10, -25}, {40, 10}, {10, 25}, {40, 10}}},
    /* 48 */ {4, 7, {{25, 55}, {0, 0}, {40, 10}, {10, -25}, {40, 10}, {10, 25}, {40, 10}}},
    /* 49 */ {5, 8, {{25, 60}, {0, 0}, {25, 10}, {25, -20}, {25, 10}, {25, 20}, {25, 10}, {45, 10}}},
    /* 50 */ {4, 8, {{25, 60}, {0, 0}, {25, 10}, {25, -20}, {25, 10}, {25, 20}, {25, 10}, {45, 10}}},
    /* 51 */ {5, 4, {{25, 25}, {40, 10}, {70, 25}, {70, -25}}},
    /* 52 */ {4, 4, {{25, 25}, {40, 10}, {70, 25}, {70, -25}}},
    /* 53 */ {5, 7, {{25, 25}, {40, 10}, {55, 10}, {55, -20}, {55, 10}, {55, 20}, {55, 10}}},
    /* 54 */ {4, 7, {{25, 25}, {40, 10}, {55, 10}, {55, -20}, {55, 10}, {55, 20}, {55, 10}}},
    /* 55 */ {5, 12, {{25, 25}, {40, 10}, {55, 10}, {55, -20}, {55, 10}, {55, 20}, {55, 10}, {70, 10}, {70, -20}, {70, 10}, {70, 20}, {70, 10}}},
    /* 56 */ {4, 12, {{25, 25}, {40, 10}, {55, 10}, {55, -20}, {55, 10}, {55, 20}, {55, 10}, {70, 10}, {70, -20}, {70, 10}, {70, 20}, {70, 10}}},
    /* 57 */ {5, 17, {{25, 25}, {40, 10}, {55, 10}, {55, -20}, {55, 10}, {55, 20}, {55, 10}, {70, 10}, {70, -20}, {70, 10}, {70, 20}, {70, 10}, {85, 10}, {85, -20}, {85, 10}, {85, 20}, {85, 10}}},
    /* 58 */ {4, 17, {{25, 25}, {40, 10}, {55, 10}, {55, -20}, {55, 10}, {55, 20}, {55, 10}, {70, 10}, {70, -20}, {70, 10}, {70, 20}, {70, 10}, {85, 10}, {85, -20}, {85, 10}, {85, 20}, {85, 10}}},
    /* 59 */ {5, 5, {{25, 25}, {40, 10}, {40, 25}, {70, 10}, {40, -25}}},
    /* 60 */ {4, 5, {{25, 25}, {40, 10}, {40, 25}, {70, 10}, {40, -25}}},
    /* 61 */ {0, 0, {}},
};
// clang-format on

}  // namespace

// The range test comes before the table access, so callers may pass a number they have not
// checked: -1 and 62 give null, while 0 and 61 give entries of kind 0 without points. The pointer
// leads into the constant table, so it stays valid and is not the caller's to free.
const LineEndEntry* LineEnd(int32_t marker) {
    return marker >= 0 && marker < kLineEndCount ? &kTable[marker] : nullptr;
}

}  // namespace hmp::ui

using namespace hmp::ui;

namespace {

// Carries table points to drawing coordinates. x and y are the tip; c and s are the cosine and
// sine of the angle, computed once so that all points of a marker are turned alike.
struct Placement {
    double x;
    double y;
    double c;
    double s;

    // The point is turned first, then scaled, then shifted to the tip; shifting before turning
    // would swing the marker around the drawing's origin. At 90 degrees c is 0 and s is 1, so
    // table point (50, 30) lands at x - 30 * kLineEndScale and y + 50 * kLineEndScale, about 9.06
    // less in x and 15.09 more in y than the tip.
    CZRPoint Place(const int16_t* point) const {
        const double px = point[0];
        const double py = point[1];
        return {x + (px * c - py * s) * kLineEndScale, y + (px * s + py * c) * kLineEndScale};
    }
};

// Each segment is a path of its own, begun and stroked here, so an outline becomes a series of
// separate strokes and not one joined figure.
void StrokeSegment(IKVGraphics& graphics, const CZRPoint& a, const CZRPoint& b, const CKVPen& pen) {
    graphics.BeginPath();
    graphics.AddLine(a.x, a.y, b.x, b.y);
    graphics.StrokePath(pen);
    graphics.EndFigure(true);
}

// The segments through points[first], ..., points[last] and back to points[first].
void StrokeClosedOutline(IKVGraphics& graphics, const LineEndEntry& entry, int32_t first,
                         const Placement& place, const CKVPen& pen) {
    // i is the start of an edge, and the last edge wraps to first, not to 0. With count 4 and
    // first 1, as for entry 51, the edges are 1-2, 2-3 and 3-1; point 0 stays out because it holds
    // the circle's measurements.
    for (int32_t i = first; i < entry.count; ++i) {
        const int32_t next = i + 1 < entry.count ? i + 1 : first;
        StrokeSegment(graphics, place.Place(entry.points[i]), place.Place(entry.points[next]), pen);
    }
}

}  // namespace

// The pen is taken by value, so replacing its colour below does not reach the caller's pen.
void DrawLineEnd(IKVGraphics& graphics, double x, double y, int32_t marker, int32_t angle,
                 const KV_COLOR& color, CKVPen pen) {
    const LineEndEntry* entry = LineEnd(marker);
    // The count test matters for the spoke and circle cases, which read points[0] without a check
    // of their own.
    if (entry == nullptr || entry->kind == kLineEndNothing || entry->count <= 0) {
        return;
    }
    // The factor is pi / 180, as std::cos and std::sin take radians. Negative angles and angles
    // past a full turn need no folding: -90 and 270 place the marker alike.
    const double t = angle * 0.017453292519943295;
    const Placement place{x, y, std::cos(t), std::sin(t)};
    pen.color = color;
    const CKVBrush brush(kBrushSolid, color, KV_COLOR());

    switch (entry->kind) {
        case kLineEndFilledPolygon: {
            graphics.BeginPath();
            // Adds count - 1 edges and leaves out the one back to the first point: entry 2 gives
            // (0, 0)-(30, 30) and (30, 30)-(30, -30). StrokeClosedOutline, in contrast, draws its
            // closing edge itself.
            for (int32_t i = 0; i + 1 < entry->count; ++i) {
                const CZRPoint a = place.Place(entry->points[i]);
                const CZRPoint b = place.Place(entry->points[i + 1]);
                graphics.AddLine(a.x, a.y, b.x, b.y);
            }
            graphics.FillPath(brush);
            break;
        }
        case kLineEndClosedOutline:
            StrokeClosedOutline(graphics, *entry, 0, place, pen);
            break;
        case kLineEndSpokes: {
            // Point 0 is the common start of the strokes, so the loop begins at 1. Entry 1 strokes
            // from the tip to (30, 30) and to (30, -30), an open arrowhead.
            const CZRPoint hub = place.Place(entry->points[0]);
            for (int32_t i = 1; i < entry->count; ++i) {
                StrokeSegment(graphics, hub, place.Place(entry->points[i]), pen);
            }
            break;
        }
        case kLineEndDisc:
        case kLineEndRing: {
            // Here points[0] is a pair of lengths and must not go through Place, which would turn
            // it like a position. Entry 12 has 25 for both, about 7.55 after scaling, so its
            // circle touches the tip; entry 47 has radius 25 at distance 55, which leaves 30 table
            // units free before the circle.
            const double radius = entry->points[0][0] * kLineEndScale;
            const double distance = entry->points[0][1] * kLineEndScale;
            const double cx = x + distance * place.c;
            const double cy = y + distance * place.s;
            graphics.BeginPath();
            // The ellipse is given by the corner and size of its box, hence the step back by one
            // radius and the doubled radius.
            graphics.AddEllipse(cx - radius, cy - radius, 2 * radius, 2 * radius);
            if (entry->kind == kLineEndDisc) {
                graphics.FillPath(brush);
            } else {
                graphics.StrokePath(pen);
            }
            graphics.EndFigure(true);
            // Entries 12 and 13 hold the circle alone and end here; the others have an outline
            // from index 1 on, stroked even when the circle is filled.
            if (entry->count >= 2) {
                StrokeClosedOutline(graphics, *entry, 1, place, pen);
            }
            break;
        }
        default:
            break;
    }
}
