/*
 * Holds an ordered chain of primitives as one outline in an undoable state record, and edits,
 * stores, paints and hit-tests it. Methods that read fetch the record with ReadStateAs, those that
 * change it with GetCurrentStateAs. The primitives work in unit coordinates, so painting and hit
 * tests carry the drawing's size along as sx and sy. Inside tests add up what the primitives
 * report as ray crossings and look at the parity of the sum, while line ends take their place and
 * direction from the first and last primitive.
 */
#include "drawing/shape_figure.h"

#include <algorithm>
#include <cmath>

#include "framework/persistence/arch.h"
#include "ui/graphics/brush.h"
#include "ui/graphics/graphics.h"
#include "ui/graphics/line_end.h"
#include "ui/graphics/pen.h"

namespace {

// Exact, without a tolerance: the smallest difference counts as a gap in AppendShape and Close and
// gets a connecting line.
bool Same(const CZRPoint& a, const CZRPoint& b) {
    return a.x == b.x && a.y == b.y;
}

}  // namespace

bool CZRDShapeFigureProp::IsEqual(const CZRStateUndoObjectData& other) const {
    const auto* prop = dynamic_cast<const CZRDShapeFigureProp*>(&other);
    // The sizes must be compared before std::equal runs: it is given no end for the second list
    // and would read past a shorter one.
    if (!prop || !CZRDObjectProp::IsEqual(other) || shapes.size() != prop->shapes.size() ||
        !Same(start, prop->start) || !Same(end, prop->end) || closed != prop->closed) {
        return false;
    }
    // Position matters: the same primitives in another order make the records differ.
    return std::equal(shapes.begin(), shapes.end(), prop->shapes.begin(),
                      [](const CZRDShapeRef& a, const CZRDShapeRef& b) {
                          return a.GetObjectID() == b.GetObjectID();
                      });
}

void CZRDShapeFigureProp::CopyFrom(const CZRStateUndoObjectData& other) {
    CZRDObjectProp::CopyFrom(other);
    if (const auto* prop = dynamic_cast<const CZRDShapeFigureProp*>(&other)) {
        // Copies the references, not the primitives, so both records then refer to the same
        // objects. Clone of the figure is the operation that duplicates them.
        shapes = prop->shapes;
        start = prop->start;
        end = prop->end;
        closed = prop->closed;
    }
}

const ClassID* CZRDShapeFigure::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRDShapeFigure);
}

std::unique_ptr<CZRStateUndoObjectData> CZRDShapeFigure::CreateStateData() const {
    return std::make_unique<CZRDShapeFigureProp>();
}

// The writing and the reading half must keep the same field order: closed flag, start x and y, end
// x and y, then the primitive list.
void CZRDShapeFigure::Serialize(CZRArch& archive) {
    CZRDObject::Serialize(archive);
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    if (archive.IsStoring()) {
        CZRDShapeFigureProp empty;
        const auto* prop = ReadStateAs<CZRDShapeFigureProp>();
        if (!prop) {
            // A figure without a record is written as an empty open one, so the archive keeps its
            // layout.
            prop = &empty;
        }
        archive << prop->closed;
        archive << prop->start.x << prop->start.y << prop->end.x << prop->end.y;
        if (objects) {
            objects->WriteObjectRefList(archive, prop->shapes);
        } else {
            // Without a manager no ids can be written; the zero stands as the count of an empty
            // list.
            archive << int32_t{0};
        }
        return;
    }
    auto* prop = GetCurrentStateAs<CZRDShapeFigureProp>();
    // Fails before any field of the figure is read, though the base part has been consumed by
    // then. Loading needs the manager because the primitives are stored as references.
    if (!prop || !objects) {
        archive.SetFailed();
        return;
    }
    archive >> prop->closed;
    archive >> prop->start.x >> prop->start.y >> prop->end.x >> prop->end.y;
    prop->shapes.clear();
    objects->ReadObjectRefList(archive, prop->shapes);
}

void CZRDShapeFigure::OnDelete() {
    MarkShapesDeleted();
    CZRDObject::OnDelete();
}

void CZRDShapeFigure::MarkShapesDeleted() {
    const auto* prop = ReadStateAs<CZRDShapeFigureProp>();
    if (!prop) {
        return;
    }
    for (const CZRDShapeRef& shape : prop->shapes) {
        // Empty entries are passed over, and a primitive that is already deleted is not marked a
        // second time, for example when the base handling follows an earlier call.
        if (shape && !shape->IsDeleted()) {
            shape->MarkDeleted();
        }
    }
}

// The new figure is created from this object's own type descriptor, so a derived type that
// overrides it gets its own kind. The result is null without a manager or when creation fails, and
// a figure in its initial state when this one has no record.
CZRDShapeFigure* CZRDShapeFigure::Clone() const {
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    auto* clone = objects
                      ? dynamic_cast<CZRDShapeFigure*>(objects->CreateObject(GetTypeDescriptor()))
                      : nullptr;
    const auto* prop = ReadStateAs<CZRDShapeFigureProp>();
    if (!clone || !prop) {
        return clone;
    }
    // Cloning creates objects: take the list first so no record moves under the walk.
    const std::vector<CZRDShapeRef> shapes = prop->shapes;
    std::vector<CZRDShapeRef> clones;
    clones.reserve(shapes.size());
    for (const CZRDShapeRef& shape : shapes) {
        // An empty entry stays an empty entry, so the clone has the same count and the same index
        // for each primitive.
        clones.emplace_back(shape ? shape->Clone() : nullptr);
    }
    if (auto* copy = clone->GetCurrentStateAs<CZRDShapeFigureProp>()) {
        copy->start = prop->start;
        copy->end = prop->end;
        copy->closed = prop->closed;
        copy->shapes = std::move(clones);
    }
    return clone;
}

// The chain grows by one entry or by two. With the chain ending at (1, 0), a shape starting at (1,
// 1) is preceded by a line from (1, 0) to (1, 1); one starting at (1, 0) is added alone.
void CZRDShapeFigure::AppendShape(CZRDShape* shape, const CZRPoint& start, const CZRPoint& end) {
    auto* prop = GetCurrentStateAs<CZRDShapeFigureProp>();
    if (!shape || !prop) {
        return;
    }
    // The first primitive fixes the start point of the figure; there is no earlier end to connect
    // from, so no line is considered.
    if (prop->shapes.empty()) {
        prop->start = start;
    } else if (!Same(prop->end, start)) {
        CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
        auto* line =
            objects
                ? dynamic_cast<CZRDShapeLine*>(objects->CreateObject(ZR_CLASS_ID(CZRDShapeLine)))
                : nullptr;
        // If no line could be created the shape is still appended, and the gap stays in the chain.
        if (line) {
            line->SetPoints(prop->end, start);
            prop->shapes.emplace_back(line);
        }
    }
    prop->end = end;
    prop->shapes.emplace_back(shape);
}

// Joining the neighbours is left to the caller: the given points update the stored ends and are
// not compared with the adjacent primitives.
void CZRDShapeFigure::InsertShape(CZRDShape* shape, const CZRPoint& start, const CZRPoint& end,
                                  int32_t index) {
    auto* prop = GetCurrentStateAs<CZRDShapeFigureProp>();
    if (!shape || !prop) {
        return;
    }
    const auto count = static_cast<int32_t>(prop->shapes.size());
    // With three entries, -2 becomes 0 and 9 becomes 3, which keeps the iterator below within
    // begin to end.
    index = std::clamp(index, 0, count);
    if (index == 0) {
        prop->start = start;
    }
    // The count was taken before the insertion, so equality means the new entry becomes the last.
    // In an empty figure index and count are both 0, and the start and the end point are both set.
    if (index == count) {
        prop->end = end;
    }
    prop->shapes.insert(prop->shapes.begin() + index, CZRDShapeRef(shape));
}

int32_t CZRDShapeFigure::GetShapeCount() const {
    const auto* prop = ReadStateAs<CZRDShapeFigureProp>();
    return prop ? static_cast<int32_t>(prop->shapes.size()) : 0;
}

CZRDShapeRef CZRDShapeFigure::GetShape(int32_t index) const {
    const auto* prop = ReadStateAs<CZRDShapeFigureProp>();
    // The index is checked for being negative before the cast to size_t, which would turn it into
    // a huge number.
    if (!prop || index < 0 || index >= static_cast<int32_t>(prop->shapes.size())) {
        return CZRDShapeRef();
    }
    return prop->shapes[static_cast<size_t>(index)];
}

void CZRDShapeFigure::Close(bool add_line) {
    // Looks at the flag through the reading access first, so closing a closed figure asks for no
    // writable record. Close(true) after Close(false) therefore adds no line.
    const auto* read = ReadStateAs<CZRDShapeFigureProp>();
    if (!read || read->closed) {
        return;
    }
    auto* prop = GetCurrentStateAs<CZRDShapeFigureProp>();
    prop->closed = true;
    if (!add_line || Same(prop->end, prop->start)) {
        return;
    }
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    auto* line =
        objects ? dynamic_cast<CZRDShapeLine*>(objects->CreateObject(ZR_CLASS_ID(CZRDShapeLine)))
                : nullptr;
    if (line) {
        line->SetPoints(prop->end, prop->start);
        // The stored end point is left where the outline ended before this line was added.
        prop->shapes.emplace_back(line);
    }
}

bool CZRDShapeFigure::IsClosed() const {
    const auto* prop = ReadStateAs<CZRDShapeFigureProp>();
    return prop && prop->closed;
}

CZRPoint CZRDShapeFigure::GetStartPoint() const {
    const auto* prop = ReadStateAs<CZRDShapeFigureProp>();
    return prop ? prop->start : CZRPoint();
}

CZRPoint CZRDShapeFigure::GetEndPoint() const {
    const auto* prop = ReadStateAs<CZRDShapeFigureProp>();
    return prop ? prop->end : CZRPoint();
}

// Moves the stored point alone; the primitives keep their own coordinates.
void CZRDShapeFigure::SetStartPoint(const CZRPoint& point) {
    if (auto* prop = GetCurrentStateAs<CZRDShapeFigureProp>()) {
        prop->start = point;
    }
}

// Like SetStartPoint, this leaves the primitives alone, but the next AppendShape measures its gap
// from the new point.
void CZRDShapeFigure::SetEndPoint(const CZRPoint& point) {
    if (auto* prop = GetCurrentStateAs<CZRDShapeFigureProp>()) {
        prop->end = point;
    }
}

// For a line from (0, 0) to (1, 1) drawn 200 wide and 100 high, the start gives atan2(100, 200),
// 26.57 degrees, returned as 26. The end looks the opposite way and gives -153.
int32_t CZRDShapeFigure::LineEndAngle(bool at_start, double sx, double sy) const {
    const auto* prop = ReadStateAs<CZRDShapeFigureProp>();
    if (!prop || prop->shapes.empty()) {
        return 0;
    }
    const CZRDShape* shape = (at_start ? prop->shapes.front() : prop->shapes.back()).Get();
    // From the tip back along the outline, on screen: the scales turn a unit direction.
    CZRPoint tip;
    CZRPoint toward;
    if (const auto* curve = dynamic_cast<const CZRDShapeBezier*>(shape)) {
        tip = at_start ? curve->GetStartPoint() : curve->GetEndPoint();
        // A curve leaves its end point towards the neighbouring control point, so that point gives
        // the tangent there.
        toward = at_start ? curve->GetControlPoint1() : curve->GetControlPoint2();
    } else if (const auto* line = dynamic_cast<const CZRDShapeLine*>(shape)) {
        tip = at_start ? line->GetStartPoint() : line->GetEndPoint();
        toward = at_start ? line->GetEndPoint() : line->GetStartPoint();
    } else {
        // An empty entry also arrives here, since both casts of a null pointer give null.
        return 0;
    }
    const double radians = std::atan2((toward.y - tip.y) * sy, (toward.x - tip.x) * sx);
    if (!std::isfinite(radians)) {
        return 0;  // points that are not numbers give no direction
    }
    // Converts radians to degrees and drops the fraction towards zero, for negative angles too.
    return static_cast<int32_t>(std::trunc(radians * 180.0 * 0.3183098861837907));
}

void CZRDShapeFigure::Paint(IKVGraphics* graphics, double sx, double sy, const CKVPen& pen,
                            const CKVBrush& brush, int32_t start_line_end,
                            int32_t end_line_end) const {
    const auto* prop = ReadStateAs<CZRDShapeFigureProp>();
    if (!graphics || !prop || prop->shapes.empty()) {
        return;
    }
    const CKVPen stroke = pen;
    const CKVBrush fill = brush;
    // The primitives go into one path that is painted once, so the fill covers the whole outline
    // and not each piece by itself.
    graphics->BeginPath();
    for (const CZRDShapeRef& shape : prop->shapes) {
        if (shape) {
            shape->AddToPath(graphics, sx, sy);
        }
    }
    // Has to follow the last primitive, since it tells the graphics whether the outline just
    // collected is closed.
    graphics->EndFigure(prop->closed);
    if (prop->closed) {
        if (stroke.width > 0.0) {
            graphics->FillAndStrokePath(stroke, fill);
        } else {
            graphics->FillPath(fill);
        }
        return;
    }
    graphics->StrokePath(stroke);
    const double left = std::min(0.0, sx);
    const double right = std::max(0.0, sx);
    const double top = std::min(0.0, sy);
    const double bottom = std::max(0.0, sy);
    auto place = [&](const CZRPoint& unit) {
        return CZRPoint(left + unit.x * (right - left), top + unit.y * (bottom - top));
    };
    // The line ends sit on the primitives' own end points, not on the stored start and end. They
    // are drawn after the stroke, and an empty first or last entry gets none.
    const CZRDShape* first = prop->shapes.front().Get();
    const CZRDShape* last = prop->shapes.back().Get();
    if (first) {
        const CZRPoint at = place(first->GetStartPoint());
        DrawLineEnd(*graphics, at.x, at.y, start_line_end, LineEndAngle(true, sx, sy), stroke.color,
                    stroke);
    }
    if (last) {
        const CZRPoint at = place(last->GetEndPoint());
        DrawLineEnd(*graphics, at.x, at.y, end_line_end, LineEndAngle(false, sx, sy), stroke.color,
                    stroke);
    }
}

int32_t CZRDShapeFigure::CrossingSum(const CZRPoint& point, double sx, double sy) const {
    const auto* prop = ReadStateAs<CZRDShapeFigureProp>();
    int32_t sum = 0;
    if (!prop) {
        return sum;
    }
    // A ray through a joint or along an edge meets each shape ending there, so the sum says
    // nothing about inside. A ray a hair lower sees the same inside and meets no joint.
    CZRPoint ray = point;
    for (const CZRDShapeRef& shape : prop->shapes) {
        if (shape &&
            (shape->GetStartPoint().y * sy == point.y || shape->GetEndPoint().y * sy == point.y)) {
            // The shift grows with the coordinate so that it is not lost in rounding: at a height
            // of 50 it is 5e-8, and near zero it is 1e-9. One match is enough, as the shifted ray
            // then serves all primitives.
            ray.y += std::max(1.0, std::abs(point.y)) * 1e-9;
            break;
        }
    }
    for (const CZRDShapeRef& shape : prop->shapes) {
        if (shape) {
            sum += shape->CountCrossings(ray, sx, sy);
        }
    }
    return sum;
}

bool CZRDShapeFigure::HitTest(const CZRPoint& point, double sx, double sy, double width) const {
    const auto* prop = ReadStateAs<CZRDShapeFigureProp>();
    if (!prop || prop->shapes.empty()) {
        return false;
    }
    // Even-odd rule: a sum of 1 or 3 means inside, 2 means outside. A closed figure that fails
    // here can still be hit through the width of its outline below.
    if (prop->closed && CrossingSum(point, sx, sy) % 2 != 0) {
        return true;
    }
    return std::any_of(prop->shapes.begin(), prop->shapes.end(), [&](const CZRDShapeRef& shape) {
        return shape && shape->HitTestOutline(point, sx, sy, width);
    });
}

// The corner test at the end covers a query lying wholly inside a closed figure, where it meets no
// primitive. One corner is enough, because a query the outline does not touch lies entirely on one
// side of it. With the frame's left at 100 and the query's at 130, the corner is tested at x = 30.
bool CZRDShapeFigure::IntersectsRect(const CZRRect& query, const CZRRect& frame) const {
    const auto* prop = ReadStateAs<CZRDShapeFigureProp>();
    if (!prop) {
        return false;
    }
    for (const CZRDShapeRef& shape : prop->shapes) {
        if (shape && shape->IntersectsRect(query, frame)) {
            return true;
        }
    }
    // The query's corner taken relative to the frame, where the crossings scale from.
    return prop->closed && CrossingSum(CZRPoint(query.left - frame.left, query.top - frame.top),
                                       frame.right - frame.left, frame.bottom - frame.top) %
                                   2 !=
                               0;
}
