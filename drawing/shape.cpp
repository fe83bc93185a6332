/*
 * Stores the geometry of the drawing primitives and answers painting, hit-test and intersection
 * queries on it. A primitive keeps its numbers in a state record: getters read it through
 * ReadStateAs, setters write it through GetCurrentStateAs, and both cope with a record that is not
 * there. Queries first bring the unit coordinates into the caller's space, by scaling from the
 * drawing's origin or by mapping into a frame, and then leave the mathematics to shape_geometry.
 * Cloning and loading create objects by class ID, so the IDs, the record types and the creator
 * table at the end have to agree.
 */
#include "drawing/shape.h"

#include "drawing/shape_drawing.h"
#include "drawing/shape_figure.h"
#include "drawing/shape_geometry.h"
#include "framework/persistence/arch.h"
#include "ui/graphics/graphics.h"

namespace geo = hmp::drawing::shape_geometry;

namespace {

// Exact comparison without a tolerance, so the smallest change to a coordinate makes two records
// differ. A NaN coordinate is unequal even to itself.
bool Same(const CZRPoint& a, const CZRPoint& b) {
    return a.x == b.x && a.y == b.y;
}

// Field by field: assigning a CZRRect would normalise a rectangle loaded as stored.
void CopyRect(CZRRect& to, const CZRRect& from) {
    to.left = from.left;
    to.top = from.top;
    to.right = from.right;
    to.bottom = from.bottom;
}

// One function for both directions: the caller names a value and the archive's mode decides
// whether it is written or read. The overloads for points and rectangles build on it, so an order
// of fields has to be spelled out just once.
void Transfer(CZRArch& archive, double& value) {
    if (archive.IsStoring()) {
        archive << value;
    } else {
        archive >> value;
    }
}

// The order x, then y is part of the stored layout; swapping the lines would misread data that is
// already saved.
void Transfer(CZRArch& archive, CZRPoint& point) {
    Transfer(archive, point.x);
    Transfer(archive, point.y);
}

// Goes side by side and does no normalising, so a rectangle with left > right comes back from the
// archive exactly as it was written.
void Transfer(CZRArch& archive, CZRRect& rect) {
    Transfer(archive, rect.left);
    Transfer(archive, rect.top);
    Transfer(archive, rect.right);
    Transfer(archive, rect.bottom);
}

// The object part, then the numbers of the record: written from the record as it reads, or
// read into the current record as stored.
template <class Prop, class Fields>
void SerializeShape(CZRDObject& object, CZRArch& archive, Fields fields) {
    // The qualified name calls the base version directly. A virtual call would land in the
    // primitive's own Serialize, which is what called this function, and recurse without end.
    object.CZRDObject::Serialize(archive);
    if (archive.IsStoring()) {
        // ReadStateAs yields a const record while `fields` takes one it may change, so storing
        // works on a copy. When there is no record the defaults are written, which keeps the count
        // of numbers in the archive the same.
        Prop copy;
        if (const auto* prop = object.ReadStateAs<Prop>()) {
            copy.CopyFrom(*prop);
        }
        fields(copy);
        return;
    }
    // Stands in when there is no record to read into: the numbers are still taken from the
    // archive, so whatever follows is read from the right position.
    Prop ignored;
    auto* prop = object.GetCurrentStateAs<Prop>();
    fields(prop ? *prop : ignored);
}

// Scales about the drawing's origin, with no offset added: (0.5, 0.25) with scales 200 and 100
// becomes (100, 25).
CZRPoint Scaled(const CZRPoint& p, double sx, double sy) {
    return CZRPoint(p.x * sx, p.y * sy);
}

}  // namespace

// --- Records ---

bool CZRDShapeLineProp::IsEqual(const CZRStateUndoObjectData& other) const {
    // The cast gives null for a record of another class, which then counts as different instead of
    // being compared field by field.
    const auto* prop = dynamic_cast<const CZRDShapeLineProp*>(&other);
    return prop && CZRDObjectProp::IsEqual(other) && Same(start, prop->start) &&
           Same(end, prop->end);
}

void CZRDShapeLineProp::CopyFrom(const CZRStateUndoObjectData& other) {
    // The base part is copied whatever class the other record has; the points follow only if it is
    // a line record too, and otherwise stay as they were.
    CZRDObjectProp::CopyFrom(other);
    if (const auto* prop = dynamic_cast<const CZRDShapeLineProp*>(&other)) {
        start = prop->start;
        end = prop->end;
    }
}

bool CZRDShapeRectangleProp::IsEqual(const CZRStateUndoObjectData& other) const {
    const auto* prop = dynamic_cast<const CZRDShapeRectangleProp*>(&other);
    return prop && CZRDObjectProp::IsEqual(other) && rect.IsEqual(prop->rect);
}

void CZRDShapeRectangleProp::CopyFrom(const CZRStateUndoObjectData& other) {
    CZRDObjectProp::CopyFrom(other);
    if (const auto* prop = dynamic_cast<const CZRDShapeRectangleProp*>(&other)) {
        // Keeps the sides in their stored order, so a copied record matches one that was loaded
        // with its sides reversed.
        CopyRect(rect, prop->rect);
    }
}

bool CZRDShapeEllipseProp::IsEqual(const CZRStateUndoObjectData& other) const {
    const auto* prop = dynamic_cast<const CZRDShapeEllipseProp*>(&other);
    // Compares the four numbers as stored. A box given with a negative width therefore differs
    // from the same area described with a positive one.
    return prop && CZRDObjectProp::IsEqual(other) && x == prop->x && y == prop->y &&
           width == prop->width && height == prop->height;
}

void CZRDShapeEllipseProp::CopyFrom(const CZRStateUndoObjectData& other) {
    CZRDObjectProp::CopyFrom(other);
    if (const auto* prop = dynamic_cast<const CZRDShapeEllipseProp*>(&other)) {
        x = prop->x;
        y = prop->y;
        width = prop->width;
        height = prop->height;
    }
}

bool CZRDShapeArcProp::IsEqual(const CZRStateUndoObjectData& other) const {
    const auto* prop = dynamic_cast<const CZRDShapeArcProp*>(&other);
    // The angles are compared as plain numbers: a start of 0 and a start of a full turn describe
    // the same direction but make the records unequal.
    return prop && CZRDObjectProp::IsEqual(other) && rect.IsEqual(prop->rect) &&
           start == prop->start && sweep == prop->sweep;
}

void CZRDShapeArcProp::CopyFrom(const CZRStateUndoObjectData& other) {
    CZRDObjectProp::CopyFrom(other);
    if (const auto* prop = dynamic_cast<const CZRDShapeArcProp*>(&other)) {
        CopyRect(rect, prop->rect);
        start = prop->start;
        sweep = prop->sweep;
    }
}

bool CZRDShapeBezierProp::IsEqual(const CZRStateUndoObjectData& other) const {
    const auto* prop = dynamic_cast<const CZRDShapeBezierProp*>(&other);
    return prop && CZRDObjectProp::IsEqual(other) && Same(start, prop->start) &&
           Same(control1, prop->control1) && Same(control2, prop->control2) && Same(end, prop->end);
}

void CZRDShapeBezierProp::CopyFrom(const CZRStateUndoObjectData& other) {
    CZRDObjectProp::CopyFrom(other);
    if (const auto* prop = dynamic_cast<const CZRDShapeBezierProp*>(&other)) {
        start = prop->start;
        control1 = prop->control1;
        control2 = prop->control2;
        end = prop->end;
    }
}

// --- CZRDShape ---

const ClassID* CZRDShape::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRDShape);
}

std::unique_ptr<CZRStateUndoObjectData> CZRDShape::CreateStateData() const {
    // The base record adds no numbers of its own. A concrete primitive overrides this to supply
    // the record that its accessors ask for.
    return std::make_unique<CZRDShapeProp>();
}

// --- Line ---

const ClassID* CZRDShapeLine::GetTypeDescriptor() const {
    // CreateSibling creates an object by this ID and casts it to the class, so the ID has to be
    // the key under which RegisterShapeCreators enters the line. With the ID of another primitive
    // Clone would return null.
    return ZR_CLASS_ID(CZRDShapeLine);
}

std::unique_ptr<CZRStateUndoObjectData> CZRDShapeLine::CreateStateData() const {
    // The line's methods ask for exactly this record type, in reading as in writing, so the two
    // must be changed together.
    return std::make_unique<CZRDShapeLineProp>();
}

void CZRDShapeLine::Serialize(CZRArch& archive) {
    // The lambda runs once, during the call, for storing and loading alike. Its order of transfers
    // is the stored format.
    SerializeShape<CZRDShapeLineProp>(*this, archive, [&](CZRDShapeLineProp& prop) {
        Transfer(archive, prop.start);
        Transfer(archive, prop.end);
    });
}

void CZRDShapeLine::AddToPath(IKVGraphics* graphics, double sx, double sy) const {
    // Reads the record directly instead of using the getters: they turn an absent record into
    // default points, and a degenerate line would then be added to the path.
    const auto* prop = ReadStateAs<CZRDShapeLineProp>();
    if (graphics && prop) {
        graphics->AddLine(prop->start.x * sx, prop->start.y * sy, prop->end.x * sx,
                          prop->end.y * sy);
    }
}

CZRDShape* CZRDShapeLine::Clone() const {
    auto* clone = CreateSibling<CZRDShapeLine>();
    // Carries over the two points and nothing else from the source. If the source has no record,
    // the getters supply default points and the clone receives those.
    return clone ? clone->SetPoints(GetStartPoint(), GetEndPoint()) : nullptr;
}

bool CZRDShapeLine::HitTestOutline(const CZRPoint& point, double sx, double sy,
                                   double width) const {
    // The point is already in drawing units, so just the ends are scaled. Measuring after scaling
    // keeps the width even on both axes; measured in unit space, unequal scales would stretch it.
    return geo::LineHitsOutline(Scaled(GetStartPoint(), sx, sy), Scaled(GetEndPoint(), sx, sy),
                                point, width);
}

bool CZRDShapeLine::IntersectsRect(const CZRRect& query, const CZRRect& frame) const {
    // The query rectangle lies in the same coordinates as the frame, whose corner need not be at
    // zero. Scaling alone would lose that offset, hence the mapping.
    return query.IntersectsSegment(geo::MapIntoFrame(GetStartPoint(), frame),
                                   geo::MapIntoFrame(GetEndPoint(), frame));
}

int32_t CZRDShapeLine::CountCrossings(const CZRPoint& point, double sx, double sy) const {
    // As in HitTestOutline, the ends are brought to the point's drawing units before the ray is
    // tested.
    return geo::LineCrossings(Scaled(GetStartPoint(), sx, sy), Scaled(GetEndPoint(), sx, sy),
                              point);
}

CZRPoint CZRDShapeLine::GetStartPoint() const {
    const auto* prop = ReadStateAs<CZRDShapeLineProp>();
    // The default point covers an absent record, so a caller cannot tell that case from a line
    // that really starts there.
    return prop ? prop->start : CZRPoint();
}

CZRPoint CZRDShapeLine::GetEndPoint() const {
    const auto* prop = ReadStateAs<CZRDShapeLineProp>();
    return prop ? prop->end : CZRPoint();
}

void CZRDShapeLine::SetStartPoint(const CZRPoint& point) {
    // Without a writable record the call has no effect, and nothing is reported to the caller.
    if (auto* prop = GetCurrentStateAs<CZRDShapeLineProp>()) {
        prop->start = point;
    }
}

void CZRDShapeLine::SetEndPoint(const CZRPoint& point) {
    if (auto* prop = GetCurrentStateAs<CZRDShapeLineProp>()) {
        prop->end = point;
    }
}

CZRDShapeLine* CZRDShapeLine::SetLine(double x1, double y1, double x2, double y2) {
    return SetPoints(CZRPoint(x1, y1), CZRPoint(x2, y2));
}

// Returns the line even when there was no record to write, so a chained call goes on. A non-null
// result does not prove that the points were stored.
CZRDShapeLine* CZRDShapeLine::SetPoints(const CZRPoint& start, const CZRPoint& end) {
    if (auto* prop = GetCurrentStateAs<CZRDShapeLineProp>()) {
        prop->start = start;
        prop->end = end;
    }
    return this;
}

// --- Rectangle ---

const ClassID* CZRDShapeRectangle::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRDShapeRectangle);
}

std::unique_ptr<CZRStateUndoObjectData> CZRDShapeRectangle::CreateStateData() const {
    return std::make_unique<CZRDShapeRectangleProp>();
}

void CZRDShapeRectangle::Serialize(CZRArch& archive) {
    // The sides pass through unnormalised in both directions; SetRect is the place where they are
    // put in order.
    SerializeShape<CZRDShapeRectangleProp>(
        *this, archive, [&](CZRDShapeRectangleProp& prop) { Transfer(archive, prop.rect); });
}

CZRRect CZRDShapeRectangle::GetRect() const {
    CZRRect rect;
    if (const auto* prop = ReadStateAs<CZRDShapeRectangleProp>()) {
        // Copied side by side so that the caller sees the stored order, reversed sides included.
        CopyRect(rect, prop->rect);
    }
    return rect;
}

void CZRDShapeRectangle::AddToPath(IKVGraphics* graphics, double sx, double sy) const {
    const auto* prop = ReadStateAs<CZRDShapeRectangleProp>();
    if (graphics && prop) {
        const CZRRect& r = prop->rect;
        // The painter takes a corner and a size, so the sides are turned into differences before
        // scaling: (0.1, 0.2)-(0.6, 0.4) with scales 200 and 100 becomes x 20, y 20, width 100,
        // height 20.
        graphics->AddRectangle(r.left * sx, r.top * sy, (r.right - r.left) * sx,
                               (r.bottom - r.top) * sy);
    }
}

CZRDShape* CZRDShapeRectangle::Clone() const {
    auto* clone = CreateSibling<CZRDShapeRectangle>();
    // Goes through SetRect, so a source loaded with reversed sides yields a clone with its sides
    // in order.
    return clone ? clone->SetRect(GetRect()) : nullptr;
}

bool CZRDShapeRectangle::HitTestOutline(const CZRPoint& point, double sx, double sy,
                                        double width) const {
    return geo::RectangleHitsOutline(GetRect(), point, sx, sy, width);
}

bool CZRDShapeRectangle::IntersectsRect(const CZRRect& query, const CZRRect& frame) const {
    const CZRRect r = GetRect();
    // Two opposite corners are enough, since mapping into a frame shifts and scales but does not
    // turn the box.
    return geo::BoxTouchesRect(geo::MapIntoFrame(CZRPoint(r.left, r.top), frame),
                               geo::MapIntoFrame(CZRPoint(r.right, r.bottom), frame), query);
}

int32_t CZRDShapeRectangle::CountCrossings(const CZRPoint& point, double sx, double sy) const {
    return geo::RectangleCrossings(GetRect(), point, sx, sy);
}

CZRDShapeRectangle* CZRDShapeRectangle::SetBox(double x, double y, double width, double height) {
    // A negative size is accepted because SetRect normalises: x = 0.5 with width -0.2 ends up as
    // left 0.3, right 0.5.
    return SetRect(CZRRect(x, y, x + width, y + height));
}

CZRDShapeRectangle* CZRDShapeRectangle::SetCorners(const CZRPoint& a, const CZRPoint& b) {
    // The corners may come in either order, as SetRect sorts the sides afterwards.
    return SetRect(CZRRect(a.x, a.y, b.x, b.y));
}

CZRDShapeRectangle* CZRDShapeRectangle::SetRect(const CZRRect& rect) {
    if (auto* prop = GetCurrentStateAs<CZRDShapeRectangleProp>()) {
        CopyRect(prop->rect, rect);
        // CopyRect takes the sides as they come, so normalising is a separate step here, done on
        // the record itself.
        prop->rect.Normalize();
    }
    return this;
}

// --- Ellipse ---

const ClassID* CZRDShapeEllipse::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRDShapeEllipse);
}

std::unique_ptr<CZRStateUndoObjectData> CZRDShapeEllipse::CreateStateData() const {
    return std::make_unique<CZRDShapeEllipseProp>();
}

void CZRDShapeEllipse::Serialize(CZRArch& archive) {
    // The ellipse stores a position and a size, not four sides like the rectangle; the two layouts
    // are not interchangeable.
    SerializeShape<CZRDShapeEllipseProp>(*this, archive, [&](CZRDShapeEllipseProp& prop) {
        Transfer(archive, prop.x);
        Transfer(archive, prop.y);
        Transfer(archive, prop.width);
        Transfer(archive, prop.height);
    });
}

void CZRDShapeEllipse::AddToPath(IKVGraphics* graphics, double sx, double sy) const {
    const auto* prop = ReadStateAs<CZRDShapeEllipseProp>();
    if (graphics && prop) {
        // Width and height reach the painter with the sign they were stored with, since SetBox
        // does not normalise them.
        graphics->AddEllipse(prop->x * sx, prop->y * sy, prop->width * sx, prop->height * sy);
    }
}

CZRDShape* CZRDShapeEllipse::Clone() const {
    auto* clone = CreateSibling<CZRDShapeEllipse>();
    const auto* prop = ReadStateAs<CZRDShapeEllipseProp>();
    // A null clone is passed on as null. If just the source record is absent, the new ellipse is
    // returned with its initial values.
    if (!clone || !prop) {
        return clone;
    }
    return clone->SetBox(prop->x, prop->y, prop->width, prop->height);
}

bool CZRDShapeEllipse::HitTestOutline(const CZRPoint& point, double sx, double sy,
                                      double width) const {
    const auto* prop = ReadStateAs<CZRDShapeEllipseProp>();
    return prop && geo::EllipseHitsOutline(prop->x, prop->y, prop->width, prop->height, point, sx,
                                           sy, width);
}

bool CZRDShapeEllipse::IntersectsRect(const CZRRect& query, const CZRRect& frame) const {
    // Uses the corner test of the rectangle, so a query that touches a corner of the bounding box
    // gets the same answer as for a rectangle, even where the curve does not reach.
    return geo::BoxTouchesRect(geo::MapIntoFrame(GetStartPoint(), frame),
                               geo::MapIntoFrame(GetEndPoint(), frame), query);
}

int32_t CZRDShapeEllipse::CountCrossings(const CZRPoint& point, double sx, double sy) const {
    const auto* prop = ReadStateAs<CZRDShapeEllipseProp>();
    // Without a record the answer is 0 crossings, which reads as outside.
    return prop ? geo::EllipseCrossings(prop->x, prop->y, prop->width, prop->height, point, sx, sy)
                : 0;
}

CZRPoint CZRDShapeEllipse::GetStartPoint() const {
    const auto* prop = ReadStateAs<CZRDShapeEllipseProp>();
    // This is a corner of the bounding box, not a point on the curve. The ellipse does not
    // override SetStartPoint, so the inherited empty version leaves it unchanged.
    return prop ? CZRPoint(prop->x, prop->y) : CZRPoint();
}

CZRPoint CZRDShapeEllipse::GetEndPoint() const {
    const auto* prop = ReadStateAs<CZRDShapeEllipseProp>();
    // Derived from position and size: x = 0.2 with width 0.5 gives 0.7. With a negative width the
    // end lies left of the start.
    return prop ? CZRPoint(prop->x + prop->width, prop->y + prop->height) : CZRPoint();
}

// Unlike the rectangle's SetBox this stores the values unchanged, so code that reads them has to
// allow for negative sizes.
CZRDShapeEllipse* CZRDShapeEllipse::SetBox(double x, double y, double width, double height) {
    if (auto* prop = GetCurrentStateAs<CZRDShapeEllipseProp>()) {
        prop->x = x;
        prop->y = y;
        prop->width = width;
        prop->height = height;
    }
    return this;
}

// --- Arc ---

const ClassID* CZRDShapeArc::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRDShapeArc);
}

std::unique_ptr<CZRStateUndoObjectData> CZRDShapeArc::CreateStateData() const {
    return std::make_unique<CZRDShapeArcProp>();
}

void CZRDShapeArc::Serialize(CZRArch& archive) {
    // The box comes first, then the two angles. All of them are plain doubles, so a changed order
    // would not be noticed on loading.
    SerializeShape<CZRDShapeArcProp>(*this, archive, [&](CZRDShapeArcProp& prop) {
        Transfer(archive, prop.rect);
        Transfer(archive, prop.start);
        Transfer(archive, prop.sweep);
    });
}

CZRRect CZRDShapeArc::GetRect() const {
    CZRRect rect;
    if (const auto* prop = ReadStateAs<CZRDShapeArcProp>()) {
        CopyRect(rect, prop->rect);
    }
    return rect;
}

double CZRDShapeArc::GetStartAngle() const {
    const auto* prop = ReadStateAs<CZRDShapeArcProp>();
    // An absent record gives angle 0, and GetSweepAngle does the same; together they describe an
    // arc that covers no angle.
    return prop ? prop->start : 0.0;
}

double CZRDShapeArc::GetSweepAngle() const {
    const auto* prop = ReadStateAs<CZRDShapeArcProp>();
    return prop ? prop->sweep : 0.0;
}

void CZRDShapeArc::AddToPath(IKVGraphics* graphics, double sx, double sy) const {
    const auto* prop = ReadStateAs<CZRDShapeArcProp>();
    if (graphics && prop) {
        const CZRRect& r = prop->rect;
        // Only the box is scaled. The angles refer to the box's own ellipse, so a quarter turn
        // stays a quarter turn when the scales differ.
        graphics->AddArc(r.left * sx, r.top * sy, (r.right - r.left) * sx, (r.bottom - r.top) * sy,
                         prop->start, prop->sweep);
    }
}

CZRDShape* CZRDShapeArc::Clone() const {
    auto* clone = CreateSibling<CZRDShapeArc>();
    // SetArc puts the box's sides in order on the way, while both angles are taken over unchanged.
    return clone ? clone->SetArc(GetRect(), GetStartAngle(), GetSweepAngle()) : nullptr;
}

bool CZRDShapeArc::HitTestOutline(const CZRPoint& point, double sx, double sy, double width) const {
    return geo::ArcHitsOutline(GetRect(), GetStartAngle(), GetSweepAngle(), point, sx, sy, width);
}

bool CZRDShapeArc::IntersectsRect(const CZRRect& query, const CZRRect& frame) const {
    // The unit box and the frame are handed over together with the angles, so the test concerns
    // the arc itself and not just its bounding box.
    return geo::ArcTouchesRect(GetRect(), GetStartAngle(), GetSweepAngle(), query, frame);
}

int32_t CZRDShapeArc::CountCrossings(const CZRPoint& point, double sx, double sy) const {
    return geo::ArcCrossings(GetRect(), GetStartAngle(), GetSweepAngle(), point, sx, sy);
}

bool CZRDShapeArc::ContainsAngle(double angle) const {
    return geo::ArcContainsAngle(GetStartAngle(), GetSweepAngle(), angle);
}

CZRDShapeArc* CZRDShapeArc::SetArcBox(double x, double y, double width, double height, double start,
                                      double sweep) {
    return SetArc(CZRRect(x, y, x + width, y + height), start, sweep);
}

CZRDShapeArc* CZRDShapeArc::SetArc(const CZRRect& rect, double start, double sweep) {
    if (auto* prop = GetCurrentStateAs<CZRDShapeArcProp>()) {
        CopyRect(prop->rect, rect);
        // Normalising affects the box alone. The angles are not mirrored to match, and the sweep
        // keeps its sign and with it the direction of drawing.
        prop->rect.Normalize();
        prop->start = start;
        prop->sweep = sweep;
    }
    return this;
}

// --- Bezier ---

const ClassID* CZRDShapeBezier::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRDShapeBezier);
}

std::unique_ptr<CZRStateUndoObjectData> CZRDShapeBezier::CreateStateData() const {
    return std::make_unique<CZRDShapeBezierProp>();
}

void CZRDShapeBezier::Serialize(CZRArch& archive) {
    // Points are stored in path order, the same order that CurvePoints uses for its array.
    SerializeShape<CZRDShapeBezierProp>(*this, archive, [&](CZRDShapeBezierProp& prop) {
        Transfer(archive, prop.start);
        Transfer(archive, prop.control1);
        Transfer(archive, prop.control2);
        Transfer(archive, prop.end);
    });
}

namespace {

// The four points in path order, each through `map`.
template <class Map>
void CurvePoints(const CZRDShapeBezier& curve, CZRPoint (&points)[4], Map map) {
    // Goes through the getters, so an absent record yields four default points. The array is taken
    // by reference with its size, which makes a shorter one fail to compile.
    points[0] = map(curve.GetStartPoint());
    points[1] = map(curve.GetControlPoint1());
    points[2] = map(curve.GetControlPoint2());
    points[3] = map(curve.GetEndPoint());
}

}  // namespace

void CZRDShapeBezier::AddToPath(IKVGraphics* graphics, double sx, double sy) const {
    // The record is checked here because CurvePoints cannot report that it is absent; without the
    // check a curve collapsed to one spot would be added.
    if (!graphics || !ReadState()) {
        return;
    }
    CZRPoint p[4];
    CurvePoints(*this, p, [&](const CZRPoint& q) { return Scaled(q, sx, sy); });
    graphics->AddBezier(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y);
}

CZRDShape* CZRDShapeBezier::Clone() const {
    auto* clone = CreateSibling<CZRDShapeBezier>();
    return clone ? clone->SetPoints(GetStartPoint(), GetControlPoint1(), GetControlPoint2(),
                                    GetEndPoint())
                 : nullptr;
}

bool CZRDShapeBezier::HitTestOutline(const CZRPoint& point, double sx, double sy,
                                     double width) const {
    CZRPoint p[4];
    // Scaling the four points scales the whole curve, since a Bezier curve follows a linear change
    // of its points. The outline can therefore be measured in drawing units.
    CurvePoints(*this, p, [&](const CZRPoint& q) { return Scaled(q, sx, sy); });
    return geo::BezierHitsOutline(p, point, width);
}

bool CZRDShapeBezier::IntersectsRect(const CZRRect& query, const CZRRect& frame) const {
    CZRPoint p[4];
    // Mapped into the frame instead of scaled, because the query is given in the frame's
    // coordinates.
    CurvePoints(*this, p, [&](const CZRPoint& q) { return geo::MapIntoFrame(q, frame); });
    return geo::BezierTouchesRect(p, query);
}

int32_t CZRDShapeBezier::CountCrossings(const CZRPoint& point, double sx, double sy) const {
    CZRPoint p[4];
    CurvePoints(*this, p, [&](const CZRPoint& q) { return Scaled(q, sx, sy); });
    return geo::BezierCrossings(p, point);
}

void CZRDShapeBezier::ExtendBounds(CZRRect& bounds, const CZRRect& frame) const {
    CZRPoint p[4];
    // The points are mapped first, so the bounds have to be in the frame's coordinates too.
    CurvePoints(*this, p, [&](const CZRPoint& q) { return geo::MapIntoFrame(q, frame); });
    geo::ExtendBezierBounds(p, bounds);
}

CZRPoint CZRDShapeBezier::GetStartPoint() const {
    const auto* prop = ReadStateAs<CZRDShapeBezierProp>();
    return prop ? prop->start : CZRPoint();
}

CZRPoint CZRDShapeBezier::GetEndPoint() const {
    const auto* prop = ReadStateAs<CZRDShapeBezierProp>();
    return prop ? prop->end : CZRPoint();
}

CZRPoint CZRDShapeBezier::GetControlPoint1() const {
    const auto* prop = ReadStateAs<CZRDShapeBezierProp>();
    return prop ? prop->control1 : CZRPoint();
}

CZRPoint CZRDShapeBezier::GetControlPoint2() const {
    const auto* prop = ReadStateAs<CZRDShapeBezierProp>();
    return prop ? prop->control2 : CZRPoint();
}

void CZRDShapeBezier::SetStartPoint(const CZRPoint& point) {
    if (auto* prop = GetCurrentStateAs<CZRDShapeBezierProp>()) {
        prop->start = point;
    }
}

void CZRDShapeBezier::SetEndPoint(const CZRPoint& point) {
    if (auto* prop = GetCurrentStateAs<CZRDShapeBezierProp>()) {
        prop->end = point;
    }
}

void CZRDShapeBezier::SetControlPoint1(const CZRPoint& point) {
    if (auto* prop = GetCurrentStateAs<CZRDShapeBezierProp>()) {
        prop->control1 = point;
    }
}

void CZRDShapeBezier::SetControlPoint2(const CZRPoint& point) {
    if (auto* prop = GetCurrentStateAs<CZRDShapeBezierProp>()) {
        prop->control2 = point;
    }
}

// Writes the four points to one record in a single step. Like the other chained setters it returns
// the curve even if nothing could be written.
CZRDShapeBezier* CZRDShapeBezier::SetPoints(const CZRPoint& start, const CZRPoint& control1,
                                            const CZRPoint& control2, const CZRPoint& end) {
    if (auto* prop = GetCurrentStateAs<CZRDShapeBezierProp>()) {
        prop->start = start;
        prop->control1 = control1;
        prop->control2 = control2;
        prop->end = end;
    }
    return this;
}

// --- Creators ---

namespace hmp::drawing {

// The keys are the IDs that the classes return from GetTypeDescriptor and that cloning passes to
// the object manager. CZRDShape itself has no entry because it is abstract. Assigning replaces an
// existing entry, so registering twice leaves the same table.
void RegisterShapeCreators(CZRManagerT<const ClassID*>::CreatorMap& creators) {
    creators[ZR_CLASS_ID(CZRDShapeLine)] = &MakeObject<CZRDShapeLine>;
    creators[ZR_CLASS_ID(CZRDShapeRectangle)] = &MakeObject<CZRDShapeRectangle>;
    creators[ZR_CLASS_ID(CZRDShapeEllipse)] = &MakeObject<CZRDShapeEllipse>;
    creators[ZR_CLASS_ID(CZRDShapeArc)] = &MakeObject<CZRDShapeArc>;
    creators[ZR_CLASS_ID(CZRDShapeBezier)] = &MakeObject<CZRDShapeBezier>;
    creators[ZR_CLASS_ID(CZRDShapeFigure)] = &MakeObject<CZRDShapeFigure>;
    creators[ZR_CLASS_ID(CZRDShapeDrawing)] = &MakeObject<CZRDShapeDrawing>;
}

}  // namespace hmp::drawing
