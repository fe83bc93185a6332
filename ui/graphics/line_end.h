#pragma once
// Line-end markers: arrowheads, dots, bars, forks and the like drawn at the end point of a
// line, turned to the line's direction. Markers are numbered 0-61; a line style stores only
// the number of each end, so the numbering and the shapes are part of stored drawings.

#include <cstdint>

#include "ui/graphics/color.h"
#include "ui/graphics/pen.h"

class IKVGraphics;

namespace hmp::ui {

constexpr int32_t kLineEndCount = 62;  // 0-61; 0 and 61 draw nothing

// Drawing kinds of the marker table.
constexpr int32_t kLineEndNothing = 0;
constexpr int32_t kLineEndFilledPolygon = 1;
constexpr int32_t kLineEndClosedOutline = 2;
constexpr int32_t kLineEndSpokes = 3;
constexpr int32_t kLineEndDisc = 4;  // filled circle, then an outline
constexpr int32_t kLineEndRing = 5;  // stroked circle, then an outline

// Table units per world unit: a table unit is 16/53 of a world unit.
constexpr double kLineEndScale = 0.30188679245283023;

struct LineEndEntry {
    int32_t kind;
    int32_t count;
    // (x, y) pairs in table units; x points from the tip back along the line. For kinds 4 and
    // 5 the first pair is (circle radius, distance of its centre from the tip).
    int16_t points[20][2];
};

// The table entry of a marker; null outside 0-61.
const LineEndEntry* LineEnd(int32_t marker);

}  // namespace hmp::ui

// Draws the marker with its tip at (x, y). The angle (whole degrees, clockwise on screen) is
// the direction of the table's x axis, that is from the tip back along the line. Fills use a
// solid brush of the colour; strokes use the pen with its colour replaced by it. Numbers
// outside 1-60 draw nothing.
void DrawLineEnd(IKVGraphics& graphics, double x, double y, int32_t marker, int32_t angle,
                 const KV_COLOR& color, CKVPen pen);
