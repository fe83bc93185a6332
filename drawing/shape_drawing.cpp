/*
 * Implements a drawing made of figures, which are chains of primitives held in unit coordinates of
 * the drawing's frame. Adding methods create a primitive through the object manager and append it
 * to the last figure, while rectangles and ellipses take a closed figure of their own. The figure
 * list lives in the state record, and painting, hit tests, fitting and copying walk through it.
 * Fitting moves the frame and rewrites the unit coordinates of lines and curves together, so that
 * these stay in place. Selection handles and point searches map the same coordinates, the former
 * into a box at zero, the latter into the frame.
 */
#include "drawing/shape_drawing.h"

#include <algorithm>
#include <cmath>

#include "drawing/draw_manager.h"
#include "drawing/draw_manager_view.h"
#include "drawing/layout_generation.h"
#include "drawing/style.h"
#include "drawing/style_manager.h"
#include "framework/persistence/arch.h"
#include "ui/graphics/brush.h"
#include "ui/graphics/graphics.h"
#include "ui/graphics/pen.h"

namespace {

using Bracket = hmp::drawing::UpdateBracket;

IZRStyleAttribVariant* VariantOf(IZRStyleAttrib* attrib) {
    return dynamic_cast<IZRStyleAttribVariant*>(attrib);
}

double NumberAttrib(CZRDStyle* style, int32_t id) {
    // A null style, an attribute that is not found and one of another kind all end in 0.0, so
    // callers need no checks of their own.
    IZRStyleAttribVariant* variant =
        style ? VariantOf(style->FindAttrib(id, false, false)) : nullptr;
    return variant ? variant->GetValue().GetAsDouble() : 0.0;
}

int32_t IntegerAttrib(CZRDStyle* style, int32_t id) {
    // A stored value out of the integers' range (or not a number) counts as 0.
    const double value = std::trunc(NumberAttrib(style, id));
    // Casting a double outside the integer range is undefined in C++, hence the test first; NaN
    // fails both comparisons. Truncating beforehand lets 2147483647.5 through as 2147483647, and
    // -0.9 becomes 0.
    return value >= -2147483648.0 && value <= 2147483647.0 ? static_cast<int32_t>(value) : 0;
}

KV_COLOR ColorAttrib(CZRDStyle* style, int32_t id) {
    auto* color =
        style ? dynamic_cast<IZRStyleAttribColor*>(style->FindAttrib(id, false, false)) : nullptr;
    return color ? color->GetColor() : KV_COLOR();
}

// Kind 2 with the same value bytes; alpha 128 for a temporary drawing.
KV_COLOR PaintColor(const KV_COLOR& color, bool temporary) {
    KV_COLOR out = color;
    out.kindWord[0] = 2;
    out.kindWord[1] = out.kindWord[2] = out.kindWord[3] = 0;
    // The alpha is replaced, not scaled: a colour with alpha 40 becomes 128 as well, so in a
    // temporary drawing it turns out more opaque.
    if (temporary) {
        out.value[0] = 128;
    }
    return out;
}

// A record colour (0xAABBGGRR) as a kind-1 colour whose value bytes read alpha, red, green,
// blue.
KV_COLOR RecordColor(int32_t value) {
    // The cast keeps the bits of a negative number: -16776961 is 0xFF0000FF, an opaque red whose
    // value bytes read 255, 255, 0, 0.
    return KV_COLOR(static_cast<uint32_t>(value));
}

double Distance(const CZRPoint& a, const CZRPoint& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Grows b by the point; the first point sets all four sides.
void Extend(CZRRect& b, bool& first, const CZRPoint& p) {
    // The first point discards whatever b held before. Starting with (3, 4) gives a box of no size
    // there; (5, 1) then moves the right side to 5 and the top to 1.
    if (first) {
        b.left = b.right = p.x;
        b.top = b.bottom = p.y;
        first = false;
        return;
    }
    // One test per axis with an else is enough: once the first point is in, left <= right holds,
    // so a point cannot lie beyond both sides.
    if (p.x > b.right) {
        b.right = p.x;
    } else if (p.x < b.left) {
        b.left = p.x;
    }
    if (p.y > b.bottom) {
        b.bottom = p.y;
    } else if (p.y < b.top) {
        b.top = p.y;
    }
}

CZRPoint Map(const CZRPoint& unit, const CZRRect& frame) {
    // For a frame from (100, 50) to (300, 150), the unit point (0.5, 0.25) becomes (200, 75). Unit
    // values below 0 or above 1 are allowed and land outside the frame.
    return CZRPoint(frame.left + unit.x * (frame.right - frame.left),
                    frame.top + unit.y * (frame.bottom - frame.top));
}

}  // namespace

bool CZRDShapePointHits::Add(int32_t figure, int32_t shape, int32_t kind, const CZRPoint& point) {
    // A full list refuses further hits without changing. `count` moves together with the entries,
    // and FindPointsAt reads it to see when to stop.
    if (count >= kMaxEntries) {
        return false;
    }
    entries.push_back(CZRDShapePointHit{figure, shape, kind, point});
    ++count;
    return true;
}

bool CZRDShapeDrawingProp::IsEqual(const CZRStateUndoObjectData& other) const {
    const auto* prop = dynamic_cast<const CZRDShapeDrawingProp*>(&other);
    // The sizes are compared first because this form of std::equal takes no end for the second
    // list and would read past a shorter one.
    return prop && CZRDDrawingProp::IsEqual(other) && figures.size() == prop->figures.size() &&
           std::equal(figures.begin(), figures.end(), prop->figures.begin(),
                      [](const CZRDShapeFigureRef& a, const CZRDShapeFigureRef& b) {
                          // Compares the IDs of the figures and their order, not their contents. A
                          // moved point changes the record of its primitive and leaves this one
                          // equal.
                          return a.GetObjectID() == b.GetObjectID();
                      });
}

void CZRDShapeDrawingProp::CopyFrom(const CZRStateUndoObjectData& other) {
    CZRDDrawingProp::CopyFrom(other);
    if (const auto* prop = dynamic_cast<const CZRDShapeDrawingProp*>(&other)) {
        // Copies the references, so both records name the same figures. AppendFigureClones is the
        // way to get independent ones.
        figures = prop->figures;
    }
}

const ClassID* CZRDShapeDrawing::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRDShapeDrawing);
}

std::unique_ptr<CZRStateUndoObjectData> CZRDShapeDrawing::CreateStateData() const {
    return std::make_unique<CZRDShapeDrawingProp>();
}

void CZRDShapeDrawing::Serialize(CZRArch& archive) {
    // A temporary drawing puts nothing in the archive and takes nothing from it, not even the base
    // part, so both sides have to treat it alike.
    if (IsTemporary()) {
        return;
    }
    CZRDDrawing::Serialize(archive);
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    if (archive.IsStoring()) {
        const auto* prop = ReadStateAs<CZRDShapeDrawingProp>();
        if (prop && objects) {
            objects->WriteObjectRefList(archive, prop->figures);
        } else {
            // A single zero takes the place of the list, so the archive has something at that
            // position even without a record or an object manager.
            archive << int32_t{0};
        }
        return;
    }
    auto* prop = GetCurrentStateAs<CZRDShapeDrawingProp>();
    if (!prop || !objects) {
        // The object manager is what reads the list, so without it the list cannot even be
        // skipped. Reading on from the wrong position is prevented by failing the archive.
        archive.SetFailed();
        return;
    }
    // The figures made by Reset give way to the stored list; undo brings them back.
    for (CZRDShapeFigureRef& figure : prop->figures) {
        if (figure && !figure->IsDeleted()) {
            figure->MarkDeleted();
        }
    }
    // Drops the references alone; the figures were marked deleted just before, while the list
    // could still reach them.
    prop->figures.clear();
    objects->ReadObjectRefList(archive, prop->figures);
}

void CZRDShapeDrawing::Reset() {
    CZRDDrawing::Reset();
    // Leaves one empty figure, so a fresh drawing is ready for the first Add call.
    ClearFigures();
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    // While the object manager is loading, the handle setting is left as it is.
    if (!objects || !objects->IsLoading()) {
        EnableHandles(255);
    }
}

void CZRDShapeDrawing::OnDelete() {
    // The figures go first, since finding them needs the drawing's record; once that can no longer
    // be read, MarkFiguresDeleted does nothing.
    MarkFiguresDeleted();
    CZRDDrawing::OnDelete();
}

void CZRDShapeDrawing::MarkFiguresDeleted() {
    const auto* prop = ReadStateAs<CZRDShapeDrawingProp>();
    if (!prop) {
        return;
    }
    for (const CZRDShapeFigureRef& figure : prop->figures) {
        // Figures that are already deleted are passed over, so repeated calls do no harm. The list
        // itself stays, and a caller that replaces the figures has to clear it.
        if (figure && !figure->IsDeleted()) {
            figure->MarkDeleted();
        }
    }
}

// --- Figure list ---

template <class T>
T* CZRDShapeDrawing::MakeShape(const ClassID* record) {
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    // Null results from a missing manager, a failed creation or an object of another class. The
    // callers test for it before they touch a figure's contents.
    return objects ? dynamic_cast<T*>(objects->CreateObject(record)) : nullptr;
}

CZRDShapeFigureRef CZRDShapeDrawing::NewFigure() {
    auto* figure = MakeShape<CZRDShapeFigure>(ZR_CLASS_ID(CZRDShapeFigure));
    auto* prop = GetCurrentStateAs<CZRDShapeDrawingProp>();
    if (!figure || !prop) {
        return CZRDShapeFigureRef();
    }
    prop->figures.emplace_back(figure);
    // Returned as a copy of the reference, because one into the vector would dangle as soon as the
    // list grows.
    return prop->figures.back();
}

int32_t CZRDShapeDrawing::GetFigureCount() const {
    const auto* prop = ReadStateAs<CZRDShapeDrawingProp>();
    // Counts entries, including deleted figures and empty references, which is why loops over the
    // list test each pointer.
    return prop ? static_cast<int32_t>(prop->figures.size()) : 0;
}

CZRDShapeFigureRef CZRDShapeDrawing::GetFigure(int32_t index) const {
    const auto* prop = ReadStateAs<CZRDShapeDrawingProp>();
    // An index outside the list gives an empty reference; FigureForInsert, in contrast, falls back
    // to the last figure.
    if (!prop || index < 0 || index >= static_cast<int32_t>(prop->figures.size())) {
        return CZRDShapeFigureRef();
    }
    return prop->figures[static_cast<size_t>(index)];
}

CZRDShapeFigure* CZRDShapeDrawing::LastFigure() {
    const int32_t count = GetFigureCount();
    // Creates the first figure on demand, so the Add methods work on an empty list. The result is
    // null if that creation fails.
    return count == 0 ? NewFigure().Get() : GetFigure(count - 1).Get();
}

CZRDShapeFigure* CZRDShapeDrawing::FigureForInsert(int32_t index) {
    const int32_t count = GetFigureCount();
    if (count == 0) {
        return NewFigure().Get();
    }
    // An index outside the list means the last figure: with three figures, both -1 and 3 become 2.
    if (index < 0 || index > count - 1) {
        index = count - 1;
    }
    return GetFigure(index).Get();
}

void CZRDShapeDrawing::ClearFigures() {
    while (GetFigureCount() > 0) {
        // Held as a copy, so the reference remains valid while its entry is erased from the list.
        CZRDShapeFigureRef first = GetFigure(0);
        if (first && !first->IsDeleted()) {
            first->MarkDeleted();
        }
        if (auto* prop = GetCurrentStateAs<CZRDShapeDrawingProp>()) {
            prop->figures.erase(prop->figures.begin());
        }
    }
    // The list is not left empty: later Add calls continue in this new figure.
    NewFigure();
}

void CZRDShapeDrawing::EndFigure(bool close) {
    CZRDShapeFigure* last = LastFigure();
    if (close && last) {
        last->Close(true);
    }
    // A new figure is started whether or not the last one was closed, and even if it was empty.
    // Two calls in a row therefore leave an empty figure in between.
    NewFigure();
}

void CZRDShapeDrawing::AddLineCoords(double x1, double y1, double x2, double y2) {
    AddLine(CZRPoint(x1, y1), CZRPoint(x2, y2));
}

void CZRDShapeDrawing::AddLine(const CZRPoint& start, const CZRPoint& end) {
    auto* line = MakeShape<CZRDShapeLine>(ZR_CLASS_ID(CZRDShapeLine));
    // The line goes to whatever figure is last, so successive calls build one chain until
    // EndFigure or a closed shape starts another.
    CZRDShapeFigure* figure = LastFigure();
    if (line && figure) {
        figure->AppendShape(line->SetPoints(start, end), start, end);
    }
}

void CZRDShapeDrawing::AddBezier(const CZRPoint& start, const CZRPoint& control1,
                                 const CZRPoint& control2, const CZRPoint& end) {
    auto* curve = MakeShape<CZRDShapeBezier>(ZR_CLASS_ID(CZRDShapeBezier));
    CZRDShapeFigure* figure = LastFigure();
    if (curve && figure) {
        // The figure receives the two ends of the curve separately; the control points are known
        // to the curve alone.
        figure->AppendShape(curve->SetPoints(start, control1, control2, end), start, end);
    }
}

void CZRDShapeDrawing::ArcEnds(const CZRRect& box, double start, double sweep, CZRPoint& from,
                               CZRPoint& to) {
    const double w = box.right - box.left;
    const double h = box.bottom - box.top;
    const double cx = box.left + w / 2.0;
    const double cy = box.top + h / 2.0;
    // The angles are parameters of the ellipse that fills the box. For a box from (0, 0) to (4,
    // 2), start 0 and a sweep of a quarter turn, the centre is (2, 1), `from` is (4, 1) and `to`
    // is (2, 2), clockwise with y growing downwards.
    from = CZRPoint(cx + w * std::cos(start) / 2.0, cy + h * std::sin(start) / 2.0);
    to = CZRPoint(cx + w * std::cos(start + sweep) / 2.0, cy + h * std::sin(start + sweep) / 2.0);
}

void CZRDShapeDrawing::AddArcBox(double x, double y, double width, double height, double start,
                                 double sweep) {
    AddArc(CZRRect(x, y, x + width, y + height), start, sweep);
}

void CZRDShapeDrawing::AddArc(const CZRRect& rect, double start, double sweep) {
    // Both arc forms compute the ends with the angles as drawn, so the chain continues where
    // the arc ends.
    auto* arc = MakeShape<CZRDShapeArc>(ZR_CLASS_ID(CZRDShapeArc));
    CZRDShapeFigure* figure = LastFigure();
    if (!arc || !figure) {
        return;
    }
    arc->SetArc(rect, start, sweep);
    CZRPoint from;
    CZRPoint to;
    // Uses the box as the arc stored it, after normalising. With reversed sides the given
    // rectangle would have a negative width and put both ends on the opposite side of the centre.
    ArcEnds(arc->GetRect(), start, sweep, from, to);
    // An arc does not override GetStartPoint and GetEndPoint, so its computed ends have to be
    // handed over explicitly.
    figure->AppendShape(arc, from, to);
}

void CZRDShapeDrawing::AddClosedShape(CZRDShape* shape, const CZRPoint& point) {
    if (!shape) {
        return;
    }
    CZRDShapeFigure* figure = LastFigure();
    // A closed shape needs a figure to itself. An empty last figure is reused: starting from one
    // empty figure, a rectangle and then an ellipse give three figures, namely rectangle, ellipse
    // and an empty one.
    if (figure && figure->GetShapeCount() > 0) {
        figure = NewFigure().Get();
    }
    if (!figure) {
        return;
    }
    // The same point serves as start and end, since the outline returns to where it began.
    figure->AppendShape(shape, point, point);
    figure->Close(true);
    // Starts a fresh figure, so a line added next is not chained to the closed shape.
    NewFigure();
}

void CZRDShapeDrawing::AddRectangleBox(double x, double y, double width, double height) {
    auto* rect = MakeShape<CZRDShapeRectangle>(ZR_CLASS_ID(CZRDShapeRectangle));
    // A failed creation is passed on as null, which makes AddClosedShape return before it changes
    // the figure list.
    AddClosedShape(rect ? rect->SetBox(x, y, width, height) : nullptr, CZRPoint(x, y));
}

void CZRDShapeDrawing::AddRectangleCorners(const CZRPoint& a, const CZRPoint& b) {
    auto* rect = MakeShape<CZRDShapeRectangle>(ZR_CLASS_ID(CZRDShapeRectangle));
    // The point handed to the figure is the first corner as given, whichever corner of the
    // normalised rectangle that is.
    AddClosedShape(rect ? rect->SetCorners(a, b) : nullptr, a);
}

void CZRDShapeDrawing::AddRectangle(const CZRRect& r) {
    auto* rect = MakeShape<CZRDShapeRectangle>(ZR_CLASS_ID(CZRDShapeRectangle));
    AddClosedShape(rect ? rect->SetRect(r) : nullptr, CZRPoint(r.left, r.top));
}

void CZRDShapeDrawing::AddEllipse(double x, double y, double width, double height) {
    auto* ellipse = MakeShape<CZRDShapeEllipse>(ZR_CLASS_ID(CZRDShapeEllipse));
    AddClosedShape(ellipse ? ellipse->SetBox(x, y, width, height) : nullptr, CZRPoint(x, y));
}

void CZRDShapeDrawing::InsertLineCoords(double x1, double y1, double x2, double y2, int32_t figure,
                                        int32_t shape) {
    InsertLine(CZRPoint(x1, y1), CZRPoint(x2, y2), figure, shape);
}

void CZRDShapeDrawing::InsertLine(const CZRPoint& start, const CZRPoint& end, int32_t figure,
                                  int32_t shape) {
    auto* line = MakeShape<CZRDShapeLine>(ZR_CLASS_ID(CZRDShapeLine));
    // `figure` selects the chain and `shape` is passed on as the position within it. On an empty
    // list the first figure is created here.
    CZRDShapeFigure* target = FigureForInsert(figure);
    if (line && target) {
        target->InsertShape(line->SetPoints(start, end), start, end, shape);
    }
}

void CZRDShapeDrawing::InsertArcBox(double x, double y, double width, double height, double start,
                                    double sweep, int32_t figure, int32_t shape) {
    InsertArc(CZRRect(x, y, x + width, y + height), start, sweep, figure, shape);
}

void CZRDShapeDrawing::InsertArc(const CZRRect& rect, double start, double sweep, int32_t figure,
                                 int32_t shape) {
    auto* arc = MakeShape<CZRDShapeArc>(ZR_CLASS_ID(CZRDShapeArc));
    CZRDShapeFigure* target = FigureForInsert(figure);
    if (!arc || !target) {
        return;
    }
    arc->SetArc(rect, start, sweep);
    CZRPoint from;
    CZRPoint to;
    // The ends are taken from the stored box for the same reason as in AddArc: normalising may
    // have changed its sides.
    ArcEnds(arc->GetRect(), start, sweep, from, to);
    target->InsertShape(arc, from, to, shape);
}

void CZRDShapeDrawing::InsertBezier(const CZRPoint& start, const CZRPoint& control1,
                                    const CZRPoint& control2, const CZRPoint& end, int32_t figure,
                                    int32_t shape) {
    auto* curve = MakeShape<CZRDShapeBezier>(ZR_CLASS_ID(CZRDShapeBezier));
    CZRDShapeFigure* target = FigureForInsert(figure);
    if (curve && target) {
        // The four points are stored first, then the curve enters the chosen figure with its two
        // ends.
        target->InsertShape(curve->SetPoints(start, control1, control2, end), start, end, shape);
    }
}

// --- Frame ---

template <class F>
void CZRDShapeDrawing::ForEachLineOrCurve(F f) const {
    // The counts are read before the loops, so a callback may change points but should not add or
    // remove figures or shapes.
    const int32_t figures = GetFigureCount();
    for (int32_t i = 0; i < figures; ++i) {
        CZRDShapeFigure* figure = GetFigure(i).Get();
        const int32_t shapes = figure ? figure->GetShapeCount() : 0;
        for (int32_t j = 0; j < shapes; ++j) {
            CZRDShape* shape = figure->GetShape(j).Get();
            // Rectangles, ellipses and arcs are passed over, yet they still count in j, so the
            // indices given to the callback are valid for GetFigure and GetShape. A null shape
            // fails both casts.
            if (dynamic_cast<CZRDShapeLine*>(shape) || dynamic_cast<CZRDShapeBezier*>(shape)) {
                if (!f(i, j, *shape)) {
                    // A false result ends the current figure only; the walk goes on with the next
                    // one. A callback that is finished altogether has to remember that itself.
                    break;
                }
            }
        }
    }
}

void CZRDShapeDrawing::RemapPoints(const CZRRect& o, const CZRRect& n) {
    const double nw = n.right - n.left;
    const double nh = n.bottom - n.top;
    auto remap = [&](const CZRPoint& p) {
        // Goes from old unit space to drawing coordinates and on to new unit space. With an old
        // frame from 0 to 100 and a new one from 50 to 150, 0.75 becomes 75 and then 0.25. The new
        // frame must have a width and a height other than 0.
        return CZRPoint((o.left + p.x * (o.right - o.left) - n.left) / nw,
                        (o.top + p.y * (o.bottom - o.top) - n.top) / nh);
    };
    ForEachLineOrCurve([&](int32_t, int32_t, CZRDShape& shape) {
        if (auto* curve = dynamic_cast<CZRDShapeBezier*>(&shape)) {
            // The arguments are computed from the old points before SetPoints writes any, so the
            // curve changes in one step.
            curve->SetPoints(remap(curve->GetStartPoint()), remap(curve->GetControlPoint1()),
                             remap(curve->GetControlPoint2()), remap(curve->GetEndPoint()));
        } else {
            shape.SetStartPoint(remap(shape.GetStartPoint()));
            shape.SetEndPoint(remap(shape.GetEndPoint()));
        }
        return true;
    });
}

void CZRDShapeDrawing::FitToShapes() {
    const CZRRect frame = GetBounds();
    CZRRect b;
    b.left = b.top = b.right = b.bottom = 0.0;
    bool first = true;
    ForEachLineOrCurve([&](int32_t, int32_t, CZRDShape& shape) {
        // The ends go in before ExtendBounds, which only grows the box; applied to the initial
        // zeros it would draw (0, 0) into the result.
        Extend(b, first, Map(shape.GetStartPoint(), frame));
        Extend(b, first, Map(shape.GetEndPoint(), frame));
        if (auto* curve = dynamic_cast<CZRDShapeBezier*>(&shape)) {
            curve->ExtendBounds(b, frame);
        }
        return true;
    });
    // A vertical line has no width, and RemapPoints would divide by zero. One at x = 30 therefore
    // gets a frame from 30 to 31. With no line or curve at all, the result is a frame of 1 by 1 at
    // (0, 0).
    if (b.right - b.left == 0.0) {
        b.right = b.left + 1.0;
    }
    if (b.bottom - b.top == 0.0) {
        b.bottom = b.top + 1.0;
    }
    // Points and frame have to change together, or the points would be read against the wrong
    // frame. In a frame from 0 to 100, a line from x 0.2 to 0.6 spans 20 to 60; its ends become 0
    // and 1, the width 40 and the origin 20.
    RemapPoints(frame, b);
    SetSize(CZRSize(b.right - b.left, b.bottom - b.top));
    SetOrigin(CZRPoint(b.left, b.top));
}

void CZRDShapeDrawing::UpdatePaintMargin() {
    const CZRRect frame = GetBounds();
    // Starts as the frame so that a drawing without suitable shapes has no overhang; the first
    // point extended replaces it entirely.
    CZRRect b = frame;
    bool first = true;
    const int32_t figures = GetFigureCount();
    for (int32_t i = 0; i < figures; ++i) {
        CZRDShapeFigure* figure = GetFigure(i).Get();
        const int32_t shapes = figure ? figure->GetShapeCount() : 0;
        for (int32_t j = 0; j < shapes; ++j) {
            CZRDShape* shape = figure->GetShape(j).Get();
            const bool curve = dynamic_cast<CZRDShapeBezier*>(shape) != nullptr;
            if (!curve && !dynamic_cast<CZRDShapeLine*>(shape) &&
                !dynamic_cast<CZRDShapeEllipse*>(shape)) {
                continue;
            }
            Extend(b, first, Map(shape->GetStartPoint(), frame));
            Extend(b, first, Map(shape->GetEndPoint(), frame));
            if (curve) {
                // The static cast is valid because `curve` was set by a successful dynamic cast of
                // the same shape.
                auto* bezier = static_cast<CZRDShapeBezier*>(shape);
                // A Bezier curve stays within the hull of its four points, so including the
                // control points covers it without sampling the curve.
                Extend(b, first, Map(bezier->GetControlPoint1(), frame));
                Extend(b, first, Map(bezier->GetControlPoint2(), frame));
            }
        }
    }
    const double h = std::max(frame.left - b.left, b.right - frame.right);
    const double v = std::max(frame.top - b.top, b.bottom - frame.bottom);
    // With a frame from 0 to 100 and shapes from -5 to 130, the larger overhang is 30 and the
    // margin 42. Shapes that lie well inside give a negative value, whose size counts too and can
    // only enlarge the margin. It is never below 12.
    const double margin = std::max(std::fabs(h), std::fabs(v)) + 12.0;
    // Takes the larger of the new and the previous margin, so the area covered before a change is
    // still included. After a drop from 42 to 20 the extent stays 42 for this call and is 20 after
    // the next one.
    SetLineExtent(std::max(margin, last_shape_margin_));
    last_shape_margin_ = margin;
    // The spatial index takes the extent in.
    hmp::drawing::BumpLayoutGeneration(static_cast<const CZRDObject*>(this));
}

// --- Points ---

std::unique_ptr<CZRDShapePointHits> CZRDShapeDrawing::FindPointsAt(const CZRPoint& point) {
    auto hits = std::make_unique<CZRDShapePointHits>();
    hits->drawing = this;
    const CZRPoint origin = GetOrigin();
    const CZRSize size = GetSize();
    const CZRRect frame(origin.x, origin.y, origin.x + size.cx, origin.y + size.cy);
    int32_t skipped_figure = -1;
    ForEachLineOrCurve([&](int32_t i, int32_t j, CZRDShape& shape) {
        if (i == skipped_figure) {
            return false;
        }
        double tolerance = kPointTolerance;
        if (auto* curve = dynamic_cast<CZRDShapeBezier*>(&shape)) {
            const CZRPoint c1 = Map(curve->GetControlPoint1(), frame);
            const CZRPoint c2 = Map(curve->GetControlPoint2(), frame);
            // Control points are tested before the ends and win over them. A hit finishes this
            // figure, but later figures are still searched.
            if (Distance(c1, point) <= kPointTolerance) {
                hits->Add(i, j, kShapePointControl1, c1);
                skipped_figure = i;
                return false;
            }
            if (Distance(c2, point) <= kPointTolerance) {
                hits->Add(i, j, kShapePointControl2, c2);
                skipped_figure = i;
                return false;
            }
        }
        const CZRPoint start = Map(shape.GetStartPoint(), frame);
        if (Distance(start, point) <= kPointTolerance) {
            // The first shape's start begins the figure; a later one's start is a joint. On the
            // joint of two long lines, the first reports a joint end and the second a joint start.
            hits->Add(i, j, j > 0 ? kShapePointJointStart : kShapePointFigureStart, start);
            // After a hit on the start, the end counts only if it lies exactly at the point.
            // Otherwise a line shorter than the tolerance would report both of its ends.
            tolerance = 0.0;
        }
        const CZRPoint end = Map(shape.GetEndPoint(), frame);
        if (Distance(end, point) <= tolerance) {
            CZRDShapeFigure* figure = GetFigure(i).Get();
            // The end of the last shape is the end of the figure, also when the figure has just
            // one shape.
            const bool last = figure && j == figure->GetShapeCount() - 1;
            hits->Add(i, j, last ? kShapePointFigureEnd : kShapePointJointEnd, end);
        }
        // Stops within this figure once the list is full. Figures visited later may still try, but
        // Add turns them away.
        return hits->count < CZRDShapePointHits::kMaxEntries;
    });
    return hits;
}

namespace {

// The handles' outline and fill.
void HandleLook(double zoom, CKVPen& pen, CKVBrush& brush) {
    KV_COLOR black;
    black.value[0] = black.value[1] = black.value[2] = black.value[3] = 0;
    // Dividing by the zoom keeps the outline one unit wide on screen: at zoom 2 it is 0.5 in
    // drawing units.
    pen = CKVPen(black, 1.0 / zoom, hmp::ui::kPenSolid);
    brush = CKVBrush(1, 65280u, 65280u);
}

}  // namespace

void CZRDShapeDrawing::DrawPointHandle(IKVGraphics& graphics, const CZRPoint& p, double zoom) {
    // The four lines form a diamond that reaches 4 screen units to each side of the point at any
    // zoom; at zoom 2, r is 2 drawing units. They run round in order, so the closed figure can be
    // filled.
    const double r = 4.0 / zoom;
    graphics.BeginPath();
    graphics.AddLine(p.x - r, p.y, p.x, p.y - r);
    graphics.AddLine(p.x, p.y - r, p.x + r, p.y);
    graphics.AddLine(p.x + r, p.y, p.x, p.y + r);
    graphics.AddLine(p.x, p.y + r, p.x - r, p.y);
    graphics.EndFigure(true);
    CKVPen pen;
    CKVBrush brush;
    HandleLook(zoom, pen, brush);
    graphics.FillAndStrokePath(pen, brush);
}

void CZRDShapeDrawing::DrawControlHandle(IKVGraphics& graphics, const CZRPoint& c,
                                         const CZRPoint& anchor, double zoom) {
    const double r = 4.0 / zoom;
    graphics.BeginPath();
    graphics.AddLine(c.x, c.y, anchor.x, anchor.y);
    // Here r is the full diameter, offset by half to centre the circle on the control point, so it
    // is half as wide as a point handle.
    graphics.AddEllipse(c.x - r / 2.0, c.y - r / 2.0, r, r);
    graphics.EndFigure(true);
    CKVPen pen;
    CKVBrush brush;
    HandleLook(zoom, pen, brush);
    graphics.FillAndStrokePath(pen, brush);
}

// --- Painting and hit tests ---

void CZRDShapeDrawing::Paint(IKVGraphics& graphics) {
    // The shadow is painted first, the figures over it and the selection last, so each layer
    // covers the one before. The style may be null, in which case the attribute helpers return 0
    // or a default colour.
    CZRDStyle* style = GetStyle(false);
    const CZRSize size = GetSize();
    const double w = size.cx;
    const double h = size.cy;
    const int32_t figures = GetFigureCount();
    const int32_t offset = IntegerAttrib(style, 11);
    if (offset > 0 && style) {
        double angle = GetAngle();
        auto* zone = dynamic_cast<CZRDActiveZone*>(GetParent());
        // Adds up the rotation of the enclosing zones. The guard ends the loop after 4096 steps
        // should the chain of parents run in a circle.
        for (int guard = 0; zone && guard < 4096; ++guard) {
            angle += zone->GetAngle();
            zone = dynamic_cast<CZRDActiveZone*>(zone->GetParent());
        }
        angle += NumberAttrib(style, 12);
        KV_COLOR clear;
        clear.value[0] = clear.value[1] = clear.value[2] = clear.value[3] = 0;
        const CKVPen shadow_pen(clear, 0.0, hmp::ui::kPenSolid);
        CKVBrush shadow_brush;
        style->MakeBrush(shadow_brush, 8, 9, 10, false, nullptr);
        // The shift has to be undone before the figures themselves are painted, so it is kept
        // between the push and the pop.
        graphics.PushTransform();
        // The constant is 45 degrees in radians. With an angle of 0 and an offset of 10 the shift
        // is about (7.07, 7.07), to the right and down; with an angle of 45 degrees it is (10, 0).
        // Subtracting the rotation keeps the shadow's direction when the drawing is turned.
        graphics.Translate(offset * std::cos(0.785398163375 - angle),
                           offset * std::sin(0.785398163375 - angle));
        for (int32_t i = 0; i < figures; ++i) {
            if (CZRDShapeFigure* figure = GetFigure(i).Get()) {
                figure->Paint(&graphics, w, h, shadow_pen, shadow_brush, 0, 0);
            }
        }
        graphics.PopTransform();
    }
    const bool temporary = IsTemporary();
    // The attribute IDs match the ones ApplyShapeStyle writes: 1 line colour, 3 width, 4 line
    // style, 5 and 6 fill colours, 7 fill style, 20 and 21 line ends. Change both places together.
    const KV_COLOR line = PaintColor(ColorAttrib(style, 1), temporary);
    const KV_COLOR fill2 = PaintColor(ColorAttrib(style, 6), temporary);
    const KV_COLOR fill1 = PaintColor(ColorAttrib(style, 5), temporary);
    CKVPen pen;
    CKVPen::InitLineStyle(pen, IntegerAttrib(style, 4), line, NumberAttrib(style, 3));
    CKVBrush brush;
    // The box starts at zero because the figures are painted relative to the drawing's origin, and
    // the fill has to cover the same area.
    const CZRRect box(0, 0, w, h);
    CKVBrush::InitFillStyle(brush, IntegerAttrib(style, 7), fill1, fill2, &box);
    const int32_t start_end = IntegerAttrib(style, 20);
    const int32_t end_end = IntegerAttrib(style, 21);
    for (int32_t i = 0; i < figures; ++i) {
        if (CZRDShapeFigure* figure = GetFigure(i).Get()) {
            figure->Paint(&graphics, w, h, pen, brush, start_end, end_end);
        }
    }
    if (IsSelected()) {
        PaintSelection(graphics, w, h);
    }
}

bool CZRDShapeDrawing::IsToolArmed() const {
    CZRDDrawManager* manager = GetDrawManager();
    // No manager means no tool, so a true result also tells PaintSelection that its manager
    // pointer is not null.
    return manager && manager->GetToolId() != 0;
}

void CZRDShapeDrawing::PaintSelection(IKVGraphics& graphics, double w, double h) {
    CZRDDrawManager* manager = GetDrawManager();
    const bool tool = IsToolArmed();
    // With a tool armed the tint gives way to the point handles.
    KV_COLOR tint;
    KV_COLOR::FromRGB(tint, tool ? 0x00FFFFFFu : 0x00008000u, tool ? 0 : 48);
    const CKVBrush brush(hmp::ui::kBrushSolid, tint, tint);
    KV_COLOR green;
    green.value[2] = 255;
    const CKVPen pen(green, 1.0, hmp::ui::kPenSolid);
    // The selection frame stands 2 units clear of the drawing on every side.
    CZRRect frame(-2.0, -2.0, w + 2.0, h + 2.0);
    frame.Normalize();
    IZRViewController* host = manager ? manager->GetViewController() : nullptr;
    if (IZRViewService* service = host ? host->GetViewService() : nullptr) {
        service->DrawSelectionRect(&graphics, frame, &pen, &brush);
    }
    if (!tool) {
        return;
    }
    const ZRViewScale* scale = manager->GetView().GetScale();
    // The handles divide by the zoom, so a missing or non-positive scale is replaced by 1.
    const double zoom = scale && scale->x > 0.0 ? scale->x : 1.0;
    const CZRRect box(0.0, 0.0, w, h);
    ForEachLineOrCurve([&](int32_t, int32_t, CZRDShape& shape) {
        const CZRPoint start = Map(shape.GetStartPoint(), box);
        const CZRPoint end = Map(shape.GetEndPoint(), box);
        DrawPointHandle(graphics, start, zoom);
        DrawPointHandle(graphics, end, zoom);
        if (auto* curve = dynamic_cast<CZRDShapeBezier*>(&shape)) {
            // Each control point is joined to the end it shapes: the first to the start, the
            // second to the end.
            DrawControlHandle(graphics, Map(curve->GetControlPoint1(), box), start, zoom);
            DrawControlHandle(graphics, Map(curve->GetControlPoint2(), box), end, zoom);
        }
        return true;
    });
}

CZRDActiveZone* CZRDShapeDrawing::HitTest(const CZRPoint& point) {
    // A point outside the zone is rejected at once unless the drawing is selected. The points of a
    // selected drawing can lie outside its frame and have to remain reachable.
    if (!CZRDActiveZone::HitTest(point) && !IsSelected()) {
        return nullptr;
    }
    const CZRPoint origin = GetAbsoluteOrigin();
    const double angle = -GetAngle();
    const double dx = point.x - origin.x;
    const double dy = point.y - origin.y;
    // Turns the point back by the drawing's angle about its origin, into the space the figures are
    // stored in. At a rotation of 90 degrees, an offset of (0, 10) becomes (10, 0).
    const CZRPoint local(dx * std::cos(angle) - dy * std::sin(angle),
                         dx * std::sin(angle) + dy * std::cos(angle));
    CZRDStyle* style = GetStyle(false);
    CKVPen pen;
    if (style) {
        style->MakePen(pen, IsSelected() ? 2 : 1, 4, 3, false);
    }
    const double width = pen.width;
    const CZRRect frame = GetBounds();
    bool on_point = false;
    ForEachLineOrCurve([&](int32_t, int32_t, CZRDShape& shape) {
        std::vector<CZRPoint> points = {shape.GetStartPoint(), shape.GetEndPoint()};
        if (auto* curve = dynamic_cast<CZRDShapeBezier*>(&shape)) {
            points.push_back(curve->GetControlPoint1());
            points.push_back(curve->GetControlPoint2());
        }
        for (const CZRPoint& p : points) {
            // The result is only ever switched on. Returning false ends just the current figure,
            // so the points of later figures must not reset it.
            on_point = on_point || Distance(Map(p, frame), point) <= kPointTolerance;
        }
        return !on_point;
    });
    if (on_point) {
        return this;
    }
    // A zone found by the base class takes precedence over the outline test only while the drawing
    // is selected and no tool is armed.
    if (CZRDActiveZone* zone = CZRDDrawing::HitTest(point);
        zone && zone != this && IsSelected() && !IsToolArmed()) {
        return zone;
    }
    const CZRSize size = GetSize();
    const int32_t figures = GetFigureCount();
    for (int32_t i = 0; i < figures; ++i) {
        CZRDShapeFigure* figure = GetFigure(i).Get();
        // The extra 20 makes thin lines easier to hit. Measured as in HitTestOutline, a pen width
        // of 2 becomes 22, which is 11 units to each side of the line.
        if (figure && figure->HitTest(local, size.cx, size.cy, width + 20.0)) {
            return this;
        }
    }
    return nullptr;
}

std::vector<CZRDZoneRef> CZRDShapeDrawing::CollectZonesInRect(const CZRRect& rect) {
    std::vector<CZRDZoneRef> found;
    const CZRPoint origin = GetAbsoluteOrigin();
    const CZRSize size = GetSize();
    // A cheap test of the whole frame comes before the figures are examined one by one.
    if (!IsVisible() ||
        !CZRRect(origin.x, origin.y, origin.x + size.cx, origin.y + size.cy).Intersects(rect)) {
        return found;
    }
    const CZRRect frame = GetBounds();
    const int32_t figures = GetFigureCount();
    for (int32_t i = 0; i < figures; ++i) {
        CZRDShapeFigure* figure = GetFigure(i).Get();
        if (figure && figure->IntersectsRect(rect, frame)) {
            found.emplace_back(this);
            // The drawing is reported once, however many of its figures touch the rectangle.
            break;
        }
    }
    return found;
}

// --- Style and copies ---

void CZRDShapeDrawing::ApplyShapeStyle(const CZRDShapeStyleRecord& record) {
    CZRDStyleManager* styles = GetStyleManager();
    if (!styles) {
        return;
    }
    // Lives until the function returns, so the creation of the style, its changes and SetStyle
    // fall within one bracket.
    Bracket bracket(GetContext());
    CZRDStyle* style = styles->CreateStyle(GetStyle(false), false);
    if (!style) {
        return;
    }
    auto set_color = [&](int32_t id, int32_t value) {
        // With an attribute that is not found or does not hold a colour, the setting is skipped
        // and the remaining ones still apply.
        if (auto* color = dynamic_cast<IZRStyleAttribColor*>(style->FindAttrib(id, true, true))) {
            color->SetColor(RecordColor(value));
        }
    };
    auto set_long = [&](int32_t id, int32_t value) {
        if (IZRStyleAttribVariant* variant = VariantOf(style->FindAttrib(id, true, true))) {
            // Stored as an integer but read back by Paint through NumberAttrib as a double, so a
            // width of 3 arrives as 3.0.
            variant->SetLong(value);
        }
    };
    set_color(1, record.line_color);
    set_long(4, record.line_style);
    set_long(3, record.line_width);
    set_color(5, record.fill_color1);
    set_color(6, record.fill_color2);
    set_long(7, record.fill_style);
    set_long(20, record.start_line_end);
    set_long(21, record.end_line_end);
    // Assigned last, when the values are in place, so the drawing does not switch to a half-filled
    // style.
    SetStyle(style);
}

CZRDShapeDrawing* CZRDShapeDrawing::CopyShapesFrom(CZRDShapeDrawing& other) {
    CopyObjectValuesFrom(other);
    // Adds the clones behind the figures that are already here, whereas CopyFrom replaces them.
    AppendFigureClones(other);
    return this;
}

void CZRDShapeDrawing::AppendFigureClones(const CZRDShapeDrawing& other) {
    // The count is taken before anything is appended, so the loop ends even if both drawings are
    // the same and does not clone its own clones.
    const int32_t figures = other.GetFigureCount();
    for (int32_t i = 0; i < figures; ++i) {
        CZRDShapeFigure* figure = other.GetFigure(i).Get();
        CZRDShapeFigure* clone = figure ? figure->Clone() : nullptr;
        if (auto* prop = GetCurrentStateAs<CZRDShapeDrawingProp>()) {
            // A figure that could not be cloned still gets an entry, an empty one, which keeps the
            // others at the same relative positions as in the source.
            prop->figures.emplace_back(clone);
        }
    }
}

void CZRDShapeDrawing::CopyFrom(CZRDDrawing& other) {
    auto* shapes = dynamic_cast<CZRDShapeDrawing*>(&other);
    // Copying a drawing onto itself would mark its figures deleted before they could be cloned, so
    // that case returns first, as do drawings that are no longer alive.
    if (&other == this || !IsAlive() || !other.IsAlive()) {
        return;
    }
    Bracket bracket(GetContext());
    // The base values are copied from any kind of drawing. If the other is not a shape drawing,
    // the figures here stay untouched.
    CZRDDrawing::CopyFrom(other);
    if (!shapes) {
        return;
    }
    // The other's figures in place of its own.
    MarkFiguresDeleted();
    if (auto* prop = GetCurrentStateAs<CZRDShapeDrawingProp>()) {
        prop->figures.clear();
    }
    AppendFigureClones(*shapes);
}

void CZRDShapeDrawing::CollectParts(std::vector<CZRDObject*>& parts) const {
    const int32_t figures = GetFigureCount();
    for (int32_t i = 0; i < figures; ++i) {
        CZRDShapeFigure* figure = GetFigure(i).Get();
        if (!figure) {
            continue;
        }
        // Appends each figure ahead of its own shapes and leaves out empty entries. What the
        // caller already has in `parts` is kept.
        parts.push_back(figure);
        for (int32_t j = 0; j < figure->GetShapeCount(); ++j) {
            if (CZRDShape* shape = figure->GetShape(j).Get()) {
                parts.push_back(shape);
            }
        }
    }
}
