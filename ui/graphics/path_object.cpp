/*
 * Turns a stored list of path elements into drawing calls for a given rectangle, so one shape can
 * be replayed at different places and sizes. ReplayPathObject walks the list, sends each point
 * through PlacePathPoint, builds up the path and paints it once at the end with the pen, the brush
 * or both. EllipseParameterAngle is a separate helper for angles on ellipses.
 */
#include <cmath>
#include <numbers>

#include "ui/graphics/graphics.h"

namespace hmp::ui {

// By default both coordinates are fractions of the rectangle; the modes replace one or both by a
// fixed distance from a near or far edge, which does not stretch with the size. With ox 10 and w
// 100, x = 0.5 gives 60 in mode 0, while x = -5 in mode 3 gives 105, five short of the far edge.
// An unknown mode acts like 0.
CZRPoint PlacePathPoint(double x, double y, uint32_t mode, double ox, double oy, double w,
                        double h) {
    double px = ox + w * x;
    double py = oy + h * y;
    switch (mode) {
        case 1:
            px = ox + x;
            break;
        case 2:
            py = oy + y;
            break;
        case 3:
            px = ox + w + x;
            break;
        case 4:
            py = oy + h + y;
            break;
        case 5:
            px = ox + x;
            py = oy + y;
            break;
        case 6:
            px = ox + x;
            py = oy + h + y;
            break;
        case 7:
            px = ox + w + x;
            py = oy + y;
            break;
        case 8:
            px = ox + w + x;
            py = oy + h + y;
            break;
        default:
            break;
    }
    return {px, py};
}

// Angles are in radians. A point at parameter t is (rx cos t, ry sin t), so the direction's
// tangent has to be rescaled by rx / ry. For rx 2, ry 1 and a direction of 45 degrees the result
// is about 63.4 degrees. Circles and flat ellipses return the direction unchanged.
double EllipseParameterAngle(double direction, double rx, double ry) {
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    if (rx == 0.0 || ry == 0.0 || rx == ry) {
        return direction;
    }
    // The parameter lies in the direction's quadrant, so it differs from it by less than a
    // quarter turn.
    const double t = std::atan2(rx * std::sin(direction), ry * std::cos(direction));
    // atan2 loses whole turns, and the remainder puts them back: a direction of 405 degrees in the
    // example above gives 423.4, not 63.4, so differences between start and end angles survive.
    return direction + std::remainder(t - direction, 2.0 * std::numbers::pi);
}

// The position is kept in list.cursor, so a replay changes the list: it restarts at 0 and leaves
// the cursor at the end. A move only sets the current point, which the next line or curve uses as
// its start.
void ReplayPathObject(IKVGraphics& graphics, KVPathElementList& list, double ox, double oy,
                      double w, double h, const CKVPen* pen, const CKVBrush* brush) {
    const std::vector<KVPathElement>& elements = list.elements;
    auto place = [&](const KVPathElement& e) {
        return PlacePathPoint(e.x, e.y, e.mode, ox, oy, w, h);
    };
    bool drew = false;
    bool closed = false;
    CZRPoint current;
    list.cursor = 0;
    while (list.cursor < elements.size()) {
        const size_t index = list.cursor;
        const KVPathElement& e = elements[index];
        switch (e.kind) {
            case kPathBegin:
                graphics.BeginPath();
                break;
            case kPathStartFigure:
                graphics.EndFigure(false);
                break;
            case kPathCloseFigure:
                graphics.EndFigure(true);
                closed = true;
                break;
            case kPathMove:
                current = place(e);
                break;
            case kPathLine: {
                const CZRPoint p = place(e);
                graphics.AddLine(current.x, current.y, p.x, p.y);
                current = p;
                drew = true;
                break;
            }
            case kPathBezier1:
                // A curve needs its two following elements; an incomplete one is skipped.
                if (index + 2 < elements.size() && elements[index + 1].kind == kPathBezier2 &&
                    elements[index + 2].kind == kPathBezier3) {
                    const CZRPoint c1 = place(e);
                    const CZRPoint c2 = place(elements[index + 1]);
                    const CZRPoint end = place(elements[index + 2]);
                    graphics.AddBezier(current.x, current.y, c1.x, c1.y, c2.x, c2.y, end.x, end.y);
                    current = end;
                    drew = true;
                }
                break;
            case kPathEllipse: {
                // The current point is the corner; the placed point gives width and height.
                const CZRPoint p = place(e);
                graphics.AddEllipse(current.x, current.y, p.x, p.y);
                current = p;
                drew = true;
                break;
            }
            default:
                break;
        }
        // On to the next element that starts something (curve tails are passed over).
        ++list.cursor;
        while (list.cursor < elements.size() && (elements[list.cursor].kind == kPathBezier2 ||
                                                 elements[list.cursor].kind == kPathBezier3)) {
            ++list.cursor;
        }
    }
    // With both tools given, a path without a closed figure is only stroked. With a brush alone,
    // nothing is painted unless a figure was closed.
    if (pen != nullptr && brush == nullptr) {
        if (drew) {
            graphics.StrokePath(*pen);
        }
    } else if (pen != nullptr) {
        if (drew) {
            if (closed) {
                graphics.FillAndStrokePath(*pen, *brush);
            } else {
                graphics.StrokePath(*pen);
            }
        }
    } else if (brush != nullptr && closed) {
        graphics.FillPath(*brush);
    }
}

}  // namespace hmp::ui
