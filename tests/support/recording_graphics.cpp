/*
 * Takes drawing calls and, instead of painting, appends them to calls with their arguments, their
 * points mapped through the current transform and the clip in force. Log builds each record; the
 * drawing methods then add pen, brush, text or flags through the reference it returns. The
 * transform and the clip each have a stack, and whether a method changes them before or after it
 * calls Log decides which state its record shows. Text is measured with a fixed advance per
 * character, so results do not depend on installed fonts.
 */
#include "tests/support/recording_graphics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/debug_assert.h"

namespace hmp::test {

using hmp::ui::kStatusInvalidParameter;
using hmp::ui::kStatusOk;

// Combines two transforms into one that applies first and then this one. A scaling by 2 after a
// translation by 10 gives dx = 10 * 2 = 20, so x = 1 ends at 22, the same as (1 + 10) * 2.
Affine Affine::After(const Affine& first) const {
    Affine r;
    r.m11 = first.m11 * m11 + first.m12 * m21;
    r.m12 = first.m11 * m12 + first.m12 * m22;
    r.m21 = first.m21 * m11 + first.m22 * m21;
    r.m22 = first.m21 * m12 + first.m22 * m22;
    r.dx = first.dx * m11 + first.dy * m21 + dx;
    r.dy = first.dx * m12 + first.dy * m22 + dy;
    return r;
}

Affine Affine::Translation(double dx, double dy) {
    Affine r;
    r.dx = dx;
    r.dy = dy;
    return r;
}

// At 90 degrees m12 is 1 and m21 is -1, which turns the x axis onto the y axis: clockwise where y
// grows downwards.
Affine Affine::Rotation(double degrees) {
    const double a = degrees * std::numbers::pi / 180.0;
    Affine r;
    r.m11 = std::cos(a);
    r.m12 = std::sin(a);
    r.m21 = -std::sin(a);
    r.m22 = std::cos(a);
    return r;
}

Affine Affine::Scaling(double sx, double sy) {
    Affine r;
    r.m11 = sx;
    r.m22 = sy;
    return r;
}

namespace {

// A negative length means the text ends at its null. Otherwise exactly length characters are
// taken, embedded nulls included, and the buffer must hold that many.
std::u16string TextOf(const char16_t* text, int32_t length) {
    if (text == nullptr) {
        return {};
    }
    if (length < 0) {
        return std::u16string(text);
    }
    return std::u16string(text, static_cast<size_t>(length));
}

// Needs at least one point. The box starts from the first point and not from zero, so it is not
// stretched to take in the origin.
CZRRect Bounds(const std::vector<CZRPoint>& points) {
    CZRRect r(points[0].x, points[0].y, points[0].x, points[0].y);
    for (const CZRPoint& p : points) {
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x);
        r.bottom = std::max(r.bottom, p.y);
    }
    return r;
}

}  // namespace

// The pointers lead into calls, so recording another call can leave them dangling; read them
// before drawing goes on.
std::vector<const RecordedCall*> CKVRecordingGraphics::Calls(const std::string& name) const {
    std::vector<const RecordedCall*> found;
    for (const RecordedCall& call : calls) {
        if (call.name == name) {
            found.push_back(&call);
        }
    }
    return found;
}

size_t CKVRecordingGraphics::Count(const std::string& name) const {
    return static_cast<size_t>(std::count_if(
        calls.begin(), calls.end(), [&](const RecordedCall& c) { return c.name == name; }));
}

// Searches from the newest call back and gives null when there is none by that name. The pointer
// lasts no longer than those from Calls.
const RecordedCall* CKVRecordingGraphics::Last(const std::string& name) const {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
        if (it->name == name) {
            return &*it;
        }
    }
    return nullptr;
}

std::vector<std::string> CKVRecordingGraphics::Names() const {
    std::vector<std::string> names;
    names.reserve(calls.size());
    for (const RecordedCall& call : calls) {
        names.push_back(call.name);
    }
    return names;
}

// The width of the widest line, leaving out spaces and carriage returns at line ends. With an
// advance of 6, "ab  \r\nabc" has lines of 2 and 3 characters, 12 and 18 wide, and gives 18.
double CKVRecordingGraphics::TextWidth(std::u16string_view text) const {
    double widest = 0.0;
    size_t start = 0;
    // The equal case covers empty text and text ending in a newline: one last empty line is
    // measured, then start passes the end and the loop stops.
    while (start <= text.size()) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string_view::npos) {
            end = text.size();
        }
        std::u16string_view line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == u' ' || line.back() == u'\r')) {
            line.remove_suffix(1);
        }
        widest = std::max(widest, advance * static_cast<double>(line.size()));
        start = end + 1;
    }
    return widest;
}

// The returned reference is good only until the next Log, because calls may move its elements as
// it grows.
RecordedCall& CKVRecordingGraphics::Log(std::string name, std::vector<double> args,
                                        std::vector<CZRPoint> worldPoints) {
    RecordedCall call;
    call.name = std::move(name);
    call.args = std::move(args);
    for (const CZRPoint& p : worldPoints) {
        // Mapped now, with the transform of this moment; later transform changes do not alter the
        // record.
        call.device.push_back(m_transform.Map(p));
    }
    call.clip = m_clip;
    calls.push_back(std::move(call));
    return calls.back();
}

// Keeps the point as the caller gave it, before the transform, unlike the device points in the
// records.
void CKVRecordingGraphics::SetLast(double x, double y) {
    m_last = CZRPoint(x, y);
    m_hasLast = true;
}

int32_t CKVRecordingGraphics::SetAntialias(bool on) {
    m_antialias = on;
    Log("SetAntialias", {on ? 1.0 : 0.0});
    return kStatusOk;
}

void CKVRecordingGraphics::BeginPath() {
    m_pathOpen = true;
    // Forgets the point of the previous path, so GetLastPoint gives a default point until
    // something is added.
    m_hasLast = false;
    Log("BeginPath", {});
}

void CKVRecordingGraphics::EndFigure(bool close) {
    Log("EndFigure", {close ? 1.0 : 0.0});
}

void CKVRecordingGraphics::StrokePath(const CKVPen& pen) {
    // A pen that draws nothing leaves no record, so counting StrokePath counts only strokes that
    // would show. FillPath treats its brush the same way.
    if (!pen.Draws()) {
        return;
    }
    Log("StrokePath", {pen.width}).pen = pen;
}

void CKVRecordingGraphics::FillPath(const CKVBrush& brush) {
    if (!brush.Paints()) {
        return;
    }
    Log("FillPath", {}).brush = brush;
}

CZRPoint& CKVRecordingGraphics::GetLastPoint(CZRPoint& out) {
    out = m_hasLast ? m_last : CZRPoint();
    return out;
}

// Recorded even when neither part would show; a pen or brush that has no effect is simply left out
// of the record.
void CKVRecordingGraphics::FillAndStrokePath(const CKVPen& pen, const CKVBrush& brush) {
    RecordedCall& call = Log("FillAndStrokePath", {pen.width});
    if (brush.Paints()) {
        call.brush = brush;
    }
    if (pen.Draws()) {
        call.pen = pen;
    }
}

void CKVRecordingGraphics::AddLine(double x1, double y1, double x2, double y2) {
    Log("AddLine", {x1, y1, x2, y2}, {{x1, y1}, {x2, y2}});
    SetLast(x2, y2);
}

void CKVRecordingGraphics::AddLinePoints(const CZRPoint& a, const CZRPoint& b) {
    AddLine(a.x, a.y, b.x, b.y);
}

void CKVRecordingGraphics::AddPolyline(const CZRPoint* points, int32_t count) {
    // An empty list must stop here, since the last point is taken from world.back() below.
    if (points == nullptr || count <= 0) {
        return;
    }
    std::vector<double> args;
    std::vector<CZRPoint> world(points, points + count);
    for (const CZRPoint& p : world) {
        args.push_back(p.x);
        args.push_back(p.y);
    }
    Log("AddPolyline", std::move(args), world);
    SetLast(world.back().x, world.back().y);
}

void CKVRecordingGraphics::AddRectangle(double x, double y, double width, double height) {
    // All four corners are kept, since under a rotation two opposite ones would not determine the
    // shape. The last point becomes the fourth corner, x and y + height.
    Log("AddRectangle", {x, y, width, height},
        {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}});
    SetLast(x, y + height);
}

void CKVRecordingGraphics::AddRectanglePoints(const CZRPoint& a, const CZRPoint& b) {
    CZRRect rect(a.x, a.y, b.x, b.y);
    rect.Normalize();
    AddRect(rect);
}

// Normalizes the caller's own rectangle, not a copy, so the caller sees the change.
// AddRectanglePoints passes a local one.
void CKVRecordingGraphics::AddRect(CZRRect& rect) {
    rect.Normalize();
    AddRectangle(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void CKVRecordingGraphics::AddEllipse(double x, double y, double width, double height) {
    Log("AddEllipse", {x, y, width, height}, {{x, y}, {x + width, y + height}});
    // The last point is the middle of the right edge: for a box of 100 by 50 at the origin, 100
    // and 25.
    SetLast(x + width, y + height / 2.0);
}

void CKVRecordingGraphics::AddArc(double x, double y, double width, double height, double start,
                                  double sweep) {
    // Device points: the box corners, then the arc's start and end points.
    const double rx = width / 2.0;
    const double ry = height / 2.0;
    auto at = [&](double direction) {
        // On an ellipse with unequal radii, the direction to a point is not the angle that cosine
        // and sine need, so it is converted first.
        const double t = hmp::ui::EllipseParameterAngle(direction, rx, ry);
        return CZRPoint(x + rx + rx * std::cos(t), y + ry + ry * std::sin(t));
    };
    const CZRPoint from = at(start);
    const CZRPoint to = at(start + sweep);
    Log("AddArc", {x, y, width, height, start, sweep}, {{x, y}, {x + width, y + height}, from, to});
    SetLast(to.x, to.y);
}

void CKVRecordingGraphics::AddArcInRect(const CZRRect& rect, double start, double sweep) {
    AddArc(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, start, sweep);
}

void CKVRecordingGraphics::AddBezier(double x1, double y1, double x2, double y2, double x3,
                                     double y3, double x4, double y4) {
    Log("AddBezier", {x1, y1, x2, y2, x3, y3, x4, y4}, {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}});
    SetLast(x4, y4);
}

// The new step applies before the transform already there, so it works in the current local units:
// after Scale(2, 2), a Translate(10, 0) moves the drawing 20 device units. Rotate and Scale
// combine in the same order.
void CKVRecordingGraphics::Translate(double dx, double dy) {
    m_transform = m_transform.After(Affine::Translation(dx, dy));
    Log("Translate", {dx, dy});
}

void CKVRecordingGraphics::Rotate(double degrees) {
    m_transform = m_transform.After(Affine::Rotation(degrees));
    Log("Rotate", {degrees});
}

void CKVRecordingGraphics::RotateAt(double degrees, double cx, double cy) {
    // Read from the last factor back: the centre goes to the origin, the rotation is applied, and
    // the centre goes back. The centre itself stays where it was, so its device point is the same
    // before and after the call.
    m_transform = m_transform.After(Affine::Translation(cx, cy))
                      .After(Affine::Rotation(degrees))
                      .After(Affine::Translation(-cx, -cy));
    Log("RotateAt", {degrees, cx, cy}, {{cx, cy}});
}

void CKVRecordingGraphics::Scale(double sx, double sy) {
    m_transform = m_transform.After(Affine::Scaling(sx, sy));
    Log("Scale", {sx, sy});
}

void CKVRecordingGraphics::PushTransform() {
    m_transforms.push_back(m_transform);
    Log("PushTransform", {});
}

void CKVRecordingGraphics::PopTransform() {
    HMP_DEBUG_ASSERT(!m_transforms.empty(), "PopTransform without a PushTransform");
    // An unmatched pop changes nothing and is not recorded where the assertion lets execution
    // continue.
    if (m_transforms.empty()) {
        return;
    }
    m_transform = m_transforms.back();
    m_transforms.pop_back();
    Log("PopTransform", {});
}

// Changes the newest record, so it must run straight after the Log of its bitmap call. A null clip
// leaves the clip that Log stored.
void CKVRecordingGraphics::BitmapClip(const CZRRect* clip) {
    // A clip rectangle replaces the clip for the picture only (the call records it); the clip
    // before holds again afterwards.
    if (clip == nullptr || calls.empty()) {
        return;
    }
    const CZRPoint corners[4] = {
        m_transform.Map(clip->left, clip->top), m_transform.Map(clip->right, clip->top),
        m_transform.Map(clip->right, clip->bottom), m_transform.Map(clip->left, clip->bottom)};
    CZRRect bounds(corners[0].x, corners[0].y, corners[0].x, corners[0].y);
    for (const CZRPoint& p : corners) {
        bounds.left = std::min(bounds.left, p.x);
        bounds.top = std::min(bounds.top, p.y);
        bounds.right = std::max(bounds.right, p.x);
        bounds.bottom = std::max(bounds.bottom, p.y);
    }
    // A rotated clip is stored as the upright box around its four mapped corners. It is not cut
    // down to the current clip, as PushClipRect does.
    calls.back().clip = bounds;
}

// The call is recorded even for a null context; only the return value tells the difference. The
// other three bitmap methods follow the same rule.
bool CKVRecordingGraphics::DrawBitmapContext(double x, double y, const KVBMContext* context,
                                             const CZRRect* clip) {
    Log("DrawBitmapContext", {x, y}, {{x, y}});
    BitmapClip(clip);
    return context != nullptr;
}

bool CKVRecordingGraphics::DrawBitmapRef(double x, double y, const KVBitmapRef* ref,
                                         const CZRRect* clip) {
    Log("DrawBitmapRef", {x, y}, {{x, y}});
    BitmapClip(clip);
    return ref != nullptr;
}

bool CKVRecordingGraphics::DrawBitmapContextRect(double x, double y, double width, double height,
                                                 const KVBMContext* context, const CZRRect* clip) {
    Log("DrawBitmapContextRect", {x, y, width, height}, {{x, y}, {x + width, y + height}});
    BitmapClip(clip);
    return context != nullptr;
}

bool CKVRecordingGraphics::DrawBitmapRefRect(double x, double y, double width, double height,
                                             const KVBitmapRef* ref, const CZRRect* clip) {
    Log("DrawBitmapRefRect", {x, y, width, height}, {{x, y}, {x + width, y + height}});
    BitmapClip(clip);
    return ref != nullptr;
}

int32_t CKVRecordingGraphics::DrawTextBox(double x, double y, double width, double height,
                                          const char16_t* text, int32_t length, const CKVFont& font,
                                          const CKVBrush& brush, uint32_t flags) {
    // A brush that paints nothing counts as success but leaves no record.
    if (!brush.Paints()) {
        return kStatusOk;
    }
    RecordedCall& call =
        Log("DrawTextBox", {x, y, width, height}, {{x, y}, {x + width, y + height}});
    call.text = TextOf(text, length);
    call.brush = brush;
    call.flags = flags;
    return kStatusOk;
}

// A null brush means measure only: nothing is recorded, and width is filled in if given. A brush
// that paints nothing returns success before the font and text are checked, and leaves width
// untouched.
int32_t CKVRecordingGraphics::DrawTextAt(double x, double y, const char16_t* text, int32_t length,
                                         const CKVFont& font, const CKVBrush* brush,
                                         double* width) {
    if (brush != nullptr && !brush->Paints()) {
        return kStatusOk;
    }
    if (!font.IsCreated() || text == nullptr) {
        return kStatusInvalidParameter;
    }
    const std::u16string s = TextOf(text, length);
    if (brush != nullptr) {
        RecordedCall& call = Log("DrawTextAt", {x, y}, {{x, y}});
        call.text = s;
        call.brush = *brush;
    }
    if (width != nullptr) {
        *width = TextWidth(s);
    }
    return kStatusOk;
}

int32_t CKVRecordingGraphics::MeasureCharWidths(const char16_t* text, int32_t length,
                                                const CKVFont& font, double* widths,
                                                int32_t capacity) {
    if (text == nullptr || widths == nullptr) {
        return 0;
    }
    const size_t available =
        length < 0 ? std::u16string_view(text).size() : static_cast<size_t>(length);
    // Never writes more than capacity widths, and a negative capacity counts as zero: 5 characters
    // with room for 3 fill 3 and return 3.
    const int32_t n =
        static_cast<int32_t>(std::min(available, static_cast<size_t>(std::max(capacity, 0))));
    for (int32_t i = 0; i < n; ++i) {
        // Trailing spaces and line breaks get the full advance here, so the sum can exceed what
        // TextWidth gives for the same text.
        widths[i] = advance;
    }
    return n;
}

int32_t CKVRecordingGraphics::GetFontMetrics(const CKVFont& font, KVFontMetrics& metrics) {
    if (!font.IsCreated()) {
        return kStatusInvalidParameter;
    }
    metrics.ascent = ascent;
    // Makes ascent and descent add up to the whole-number line height: a height of 14 with an
    // ascent of 11 gives 3.
    metrics.descent = static_cast<int32_t>(lineHeight) - ascent;
    metrics.externalLeading = 0;
    metrics.underlinePosition = ascent + 1;
    metrics.underlineThickness = 1;
    metrics.strikeoutPosition = ascent / 2;
    metrics.strikeoutThickness = 1;
    return kStatusOk;
}

void CKVRecordingGraphics::DrawPathObject(KVPathElementList& list, double ox, double oy, double w,
                                          double h, const CKVPen* pen, const CKVBrush* brush) {
    // Pen and brush must be filled in before the replay, which draws into this same recorder and
    // can add records that move this one. The outer call therefore comes before the calls of its
    // elements.
    RecordedCall& call = Log("DrawPathObject", {ox, oy, w, h}, {{ox, oy}, {ox + w, oy + h}});
    if (pen != nullptr) {
        call.pen = *pen;
    }
    if (brush != nullptr) {
        call.brush = *brush;
    }
    hmp::ui::ReplayPathObject(*this, list, ox, oy, w, h, pen, brush);
}

// Clips are kept in device coordinates, so a later transform change does not move them. The new
// box is the upright bounds of the mapped corners, cut to the clip already in force.
void CKVRecordingGraphics::PushClipRect(double x, double y, double width, double height) {
    m_clips.push_back(m_clip);
    CZRRect box = Bounds({m_transform.Map(x, y), m_transform.Map(x + width, y),
                          m_transform.Map(x + width, y + height), m_transform.Map(x, y + height)});
    if (m_clip) {
        box.left = std::max(box.left, m_clip->left);
        box.top = std::max(box.top, m_clip->top);
        // Keeps right from falling below left when the boxes do not meet: a new box from 150 to
        // 200 in a clip ending at 100 becomes 150 to 150, which is empty and not inverted.
        box.right = std::max(box.left, std::min(box.right, m_clip->right));
        box.bottom = std::max(box.top, std::min(box.bottom, m_clip->bottom));
    }
    // Logged before the new clip is set, so this record shows the outer clip and the following
    // ones the new box.
    Log("PushClipRect", {x, y, width, height}, {{x, y}, {x + width, y + height}});
    m_clip = box;
}

void CKVRecordingGraphics::PopClip() {
    HMP_DEBUG_ASSERT(!m_clips.empty(), "PopClip without a PushClipRect");
    if (m_clips.empty()) {
        return;
    }
    // Restored before logging, so the PopClip record already shows the clip that held before the
    // matching push.
    m_clip = m_clips.back();
    m_clips.pop_back();
    Log("PopClip", {});
}

}  // namespace hmp::test
