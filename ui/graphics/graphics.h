#pragma once
// IKVGraphics: the one drawing surface. Every painter (views, grids, the calendar, rich text,
// drawings, charts) draws through it. It keeps one current path, a stack of saved world
// transforms and a stack of saved clips, and turns pen, brush and font descriptions into real
// drawing objects at each call.
//
// Coordinates are world coordinates; the world transform is the only coordinate change. Arc
// angles are radians, clockwise on screen from the positive x axis; Rotate takes degrees,
// clockwise on screen. Translate, Rotate and Scale act before the transformations already in
// place, so a painter nests child coordinate systems in the natural order and undoes them with
// PushTransform / PopTransform. Pushes and pops are balanced by the caller; a pop on an empty
// stack is ignored (and asserts in debug builds).
//
// Operations are declared in their slot order. Status results are 0 for success.

#include <cstdint>
#include <vector>

#include "framework/services/geometry.h"
#include "ui/graphics/brush.h"
#include "ui/graphics/font.h"
#include "ui/graphics/pen.h"

class KVBMContext;
class KVBitmapRef;

// Font metrics in device pixels; positions are measured down from the top of the cell.
struct KVFontMetrics {
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t externalLeading = 0;
    int32_t underlinePosition = 0;
    int32_t underlineThickness = 0;
    int32_t strikeoutPosition = 0;
    int32_t strikeoutThickness = 0;
};

namespace hmp::ui {

// Path element kinds.
constexpr int32_t kPathBegin = 0;
constexpr int32_t kPathStartFigure = 1;
constexpr int32_t kPathCloseFigure = 2;
constexpr int32_t kPathMove = 3;
constexpr int32_t kPathLine = 4;
constexpr int32_t kPathBezier1 = 5;  // first control point; 6 and 7 follow
constexpr int32_t kPathBezier2 = 6;
constexpr int32_t kPathBezier3 = 7;
constexpr int32_t kPathEllipse = 8;

// Text box flag bits.
constexpr uint32_t kTextNoWrap = 0x1000;
constexpr uint32_t kTextFormatFlagsMask = 0xFFFF;
constexpr int32_t kTextAlignShift = 16;      // 0 near, 1 centre, 2 far
constexpr int32_t kTextLineAlignShift = 18;  // 0 near, 1 centre, 2 far
constexpr uint32_t kTextGrowBox = 1u << 28;

constexpr uint32_t TextAlignFlags(int32_t horizontal, int32_t vertical) {
    return (static_cast<uint32_t>(horizontal & 3) << kTextAlignShift) |
           (static_cast<uint32_t>(vertical & 3) << kTextLineAlignShift);
}

// Statuses of the painter.
constexpr int32_t kStatusOk = 0;
constexpr int32_t kStatusInvalidParameter = 2;
constexpr int32_t kStatusNotImplemented = 6;

// Where a stored path point lands in the box (ox, oy, w, h), by coordinate mode 0-8: x is a
// fraction of the width (modes 0, 2, 4) or an offset from the left (1, 5, 6) or right edge
// (3, 7, 8); y a fraction of the height (0, 1, 3) or an offset from the top (2, 5, 7) or
// bottom edge (4, 6, 8). Unknown modes place like mode 0.
CZRPoint PlacePathPoint(double x, double y, uint32_t mode, double ox, double oy, double w,
                        double h);

// The parameter angle of the point of an ellipse (radii rx, ry) that lies at the given
// direction from its centre; continuous in the direction, so sweeps keep their turns.
double EllipseParameterAngle(double direction, double rx, double ry);

}  // namespace hmp::ui

struct KVPathElement {
    double x = 0.0;
    double y = 0.0;
    uint32_t mode = 0;
    int32_t kind = 0;
};

// Path elements and a read cursor.
class KVPathElementList {
public:
    std::vector<KVPathElement> elements;
    size_t cursor = 0;

    void Add(int32_t kind, double x = 0.0, double y = 0.0, uint32_t mode = 0) {
        elements.push_back({x, y, mode, kind});
    }
};

class IKVGraphics {
public:
    // Slot 0 deletes the graphics; slots 1 and 2 do nothing and have no C++ form.
    virtual ~IKVGraphics() = default;

    virtual int32_t SetAntialias(bool on) = 0;
    virtual int32_t GetDpiY() = 0;
    // True while the graphics draws for a printer.
    virtual bool GetOutputFlag() = 0;
    virtual void SetOutputFlag(bool printing) = 0;

    // Empties the path (winding fill) and starts a figure.
    virtual void BeginPath() = 0;
    // true: closes the current figure; false: starts a new one and leaves it open.
    virtual void EndFigure(bool close) = 0;
    virtual bool IsPathOpen() = 0;
    // Nothing with a pen of width 0.
    virtual void StrokePath(const CKVPen& pen) = 0;
    // Nothing with a brush that paints nothing.
    virtual void FillPath(const CKVBrush& brush) = 0;
    // The path's last point, (0, 0) for an empty path.
    virtual CZRPoint& GetLastPoint(CZRPoint& out) = 0;
    // Fills (when the brush paints) and then strokes (when the pen draws).
    virtual void FillAndStrokePath(const CKVPen& pen, const CKVBrush& brush) = 0;

    // Lines, arcs and curves join an open figure to its last point; rectangles and ellipses
    // are figures of their own.
    virtual void AddLine(double x1, double y1, double x2, double y2) = 0;
    virtual void AddLinePoints(const CZRPoint& a, const CZRPoint& b) = 0;
    virtual void AddPolyline(const CZRPoint* points, int32_t count) = 0;
    virtual void AddRectangle(double x, double y, double width, double height) = 0;
    virtual void AddRectanglePoints(const CZRPoint& a, const CZRPoint& b) = 0;
    // Normalises the caller's rectangle, then adds it.
    virtual void AddRect(CZRRect& rect) = 0;
    virtual void AddEllipse(double x, double y, double width, double height) = 0;
    // An arc of the ellipse inscribed in the box; start and sweep in radians, clockwise.
    virtual void AddArc(double x, double y, double width, double height, double start,
                        double sweep) = 0;
    virtual void AddArcInRect(const CZRRect& rect, double start, double sweep) = 0;
    virtual void AddBezier(double x1, double y1, double x2, double y2, double x3, double y3,
                           double x4, double y4) = 0;

    virtual void Translate(double dx, double dy) = 0;
    virtual void Rotate(double degrees) = 0;
    // A rotation about (cx, cy) in the current coordinates.
    virtual void RotateAt(double degrees, double cx, double cy) = 0;
    virtual void Scale(double sx, double sy) = 0;
    virtual void PushTransform() = 0;
    virtual void PopTransform() = 0;

    // Pictures, unscaled or stretched into a box; false when there is nothing to draw. A clip
    // rectangle (left, top, right, bottom) replaces the clip for the drawing; the clip in force
    // before, a pushed one included, holds again afterwards.
    virtual bool DrawBitmapContext(double x, double y, const KVBMContext* context,
                                   const CZRRect* clip) = 0;
    virtual bool DrawBitmapRef(double x, double y, const KVBitmapRef* ref, const CZRRect* clip) = 0;
    virtual bool DrawBitmapContextRect(double x, double y, double width, double height,
                                       const KVBMContext* context, const CZRRect* clip) = 0;
    virtual bool DrawBitmapRefRect(double x, double y, double width, double height,
                                   const KVBitmapRef* ref, const CZRRect* clip) = 0;

    // Text laid out in the box by whole lines, unclipped. Flags: bits 0-15 format flags
    // (0x1000 no wrapping), bits 16-17 horizontal and 18-19 vertical alignment, bit 28 grows
    // the box downward when the text does not fit. Length -1: up to the terminator.
    virtual int32_t DrawTextBox(double x, double y, double width, double height,
                                const char16_t* text, int32_t length, const CKVFont& font,
                                const CKVBrush& brush, uint32_t flags) = 0;
    // Text with the top of its first line at (x, y) when a brush is given; its width (trailing
    // spaces excluded) into *width when asked. Without a brush it only measures; with a brush
    // that paints nothing it does neither.
    virtual int32_t DrawTextAt(double x, double y, const char16_t* text, int32_t length,
                               const CKVFont& font, const CKVBrush* brush, double* width) = 0;
    // Advance widths of the first min(length, capacity) characters (a space: width(" A") -
    // width("A")); returns how many were stored.
    virtual int32_t MeasureCharWidths(const char16_t* text, int32_t length, const CKVFont& font,
                                      double* widths, int32_t capacity) = 0;
    virtual int32_t GetFontMetrics(const CKVFont& font, KVFontMetrics& metrics) = 0;
    // Replays the list into the path placed in the box, then strokes and/or fills it: a pen
    // strokes what was drawn; a brush fills only a closed path.
    virtual void DrawPathObject(KVPathElementList& list, double ox, double oy, double w, double h,
                                const CKVPen* pen, const CKVBrush* brush) = 0;

    // Saves the clip, then intersects it with the box.
    virtual void PushClipRect(double x, double y, double width, double height) = 0;
    virtual void PopClip() = 0;
};

namespace hmp::ui {

// The path-object replay shared by every graphics: calls BeginPath, EndFigure, AddLine,
// AddBezier and AddEllipse on the graphics and finishes with StrokePath, FillPath or
// FillAndStrokePath.
void ReplayPathObject(IKVGraphics& graphics, KVPathElementList& list, double ox, double oy,
                      double w, double h, const CKVPen* pen, const CKVBrush* brush);

}  // namespace hmp::ui
