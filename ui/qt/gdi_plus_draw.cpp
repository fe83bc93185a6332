/*
 * Translates the drawing calls of IKVGraphics into QPainter operations. Shapes gather in one
 * current path, with a flag that tells whether the last figure is still open for joining;
 * BeginPath empties it, and the stroke and fill calls paint it without clearing it. Transforms and
 * clips have separate stacks, and each push needs its own pop. Text is measured with Qt metrics
 * for the painter's device and placed by its top edge. Without an active painter, drawing calls
 * paint nothing, though path building and both stacks go on working.
 */
#include "ui/qt/gdi_plus_draw.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QString>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/debug_assert.h"
#include "ui/graphics/bitmap_ref.h"
#include "ui/qt/bm_context_image.h"
#include "ui/qt/paint_values.h"

using namespace hmp::ui;

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

QString ToQString(const char16_t* text, int32_t length) {
    // A negative length means that the text ends at its first null character.
    if (length < 0) {
        return QString::fromUtf16(text);
    }
    return QString::fromUtf16(text, length);
}

// A text's width as the layout sees it: trailing spaces take no room.
double TextWidth(const QFontMetricsF& metrics, QString text) {
    double widest = 0.0;
    for (QString line : text.split(QLatin1Char('\n'))) {
        // Carriage returns are stripped in the same loop, so a line read as "AB \r" counts as
        // "AB".
        while (!line.isEmpty() && (line.back() == QLatin1Char(' ') || line.back() == u'\r')) {
            line.chop(1);
        }
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    return widest;
}

// Line breaks as the layout reads them.
QString LayoutText(QString text) {
    // QTextLayout starts a new line at a line separator but not at a plain newline. Dropping the
    // carriage returns first turns "a\r\nb" into two lines with no stray character between them.
    text.remove(QLatin1Char('\r'));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

// Lays the text out in lines of the given width (none when width <= 0 or noWrap), keeping only
// the lines that fit whole into the height (all when height <= 0). Returns the widest line.
double LayOutLines(QTextLayout& layout, double width, double height, bool noWrap,
                   double lineSpacing) {
    QTextOption option;
    option.setWrapMode(noWrap || width <= 0.0 ? QTextOption::NoWrap
                                              : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double widest = 0.0;
    int index = 0;
    for (;;) {
        // The room is checked before a line is created, so a line that would stick out is never
        // part of the layout. With a spacing of 15 and a height of 40, two lines take 30 and the
        // third would need 45, so the loop stops at two. The small tolerance keeps three lines in
        // a height of 45 despite rounding.
        if (height > 0.0 && (index + 1) * lineSpacing > height + 1e-6) {
            break;
        }
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        if (!noWrap && width > 0.0) {
            line.setLineWidth(width);
        } else {
            // Without a width limit the line gets as many columns as the text has characters, so
            // it ends only at a line separator or the end of the text.
            line.setNumColumns(layout.text().size());
        }
        line.setPosition(QPointF(0.0, index * lineSpacing));
        widest = std::max(widest, line.naturalTextWidth());
        ++index;
    }
    layout.endLayout();
    return widest;
}

// Offset of an extent within a box by alignment (0 near, 1 centre, 2 far); a box of no size
// aligns about its origin.
double AlignOffset(int32_t alignment, double box, double extent) {
    // An extent of 40 in a box of 100 leaves 60, so it is shifted by 30 for centre and 60 for far;
    // in a box of size 0 the shifts are -20 and -40. An extent larger than its box gives a
    // negative shift and overhangs it.
    const double room = box > 0.0 ? box - extent : -extent;
    switch (alignment) {
        case 1:
            return room / 2.0;
        case 2:
            return room;
        default:
            return 0.0;
    }
}

}  // namespace

CKVGdiPlusDraw::CKVGdiPlusDraw(QPaintDevice* device, bool printing)
    : m_ownPainter(std::make_unique<QPainter>(device)),
      m_painter(m_ownPainter.get()),
      m_printing(printing) {}

CKVGdiPlusDraw::CKVGdiPlusDraw(QPainter* painter, bool printing)
    : m_painter(painter), m_printing(printing) {
    // The save is matched by the restore in the destructor, so the caller's painter must outlive
    // this object. A clip already set on it is taken over in device coordinates and becomes the
    // base that later pushes intersect with and the last PopClip returns to.
    if (Ready()) {
        m_painter->save();
        if (m_painter->hasClipping()) {
            m_clip = m_painter->worldTransform().map(m_painter->clipPath());
        }
    }
}

CKVGdiPlusDraw::CKVGdiPlusDraw(KVBMContext* bitmap)
    : m_target(bitmap), m_targetImage(bitmap != nullptr ? ContextToImage(*bitmap) : QImage()) {
    // With a null image no painter is made, so Ready stays false and the destructor leaves the
    // context as it was.
    if (!m_targetImage.isNull()) {
        m_ownPainter = std::make_unique<QPainter>(&m_targetImage);
        m_painter = m_ownPainter.get();
    }
}

std::unique_ptr<CKVGdiPlusDraw> CKVGdiPlusDraw::CreateOnBitmap(KVBMContext* bitmap) {
    return std::make_unique<CKVGdiPlusDraw>(bitmap);
}

CKVGdiPlusDraw::~CKVGdiPlusDraw() {
    // Only a borrowed painter was saved in the constructor, so only that one is restored.
    if (!m_ownPainter && Ready()) {
        m_painter->restore();
    }
    if (m_target != nullptr && m_ownPainter) {
        // The painter has to finish before the image is read, so that its pixels are complete when
        // they go back into the context. The context must therefore still exist at this point.
        m_ownPainter->end();
        CreateContextFromImage(*m_target, m_targetImage);
    }
}

bool CKVGdiPlusDraw::Ready() const {
    return m_painter != nullptr && m_painter->isActive();
}

QTransform CKVGdiPlusDraw::GetWorldTransform() const {
    return Ready() ? m_painter->worldTransform() : QTransform();
}

double CKVGdiPlusDraw::DeviceDpiY() const {
    if (!Ready() || m_painter->device() == nullptr) {
        // Fonts can be made without a painter too; 96 dots per inch is then assumed.
        return 96.0;
    }
    return m_painter->device()->logicalDpiY();
}

QFont CKVGdiPlusDraw::MakeFont(const CKVFont& font) const {
    return CreateQtFont(font, DeviceDpiY());
}

int32_t CKVGdiPlusDraw::SetAntialias(bool on) {
    if (!Ready()) {
        return kStatusInvalidParameter;
    }
    m_painter->setRenderHint(QPainter::Antialiasing, on);
    return kStatusOk;
}

int32_t CKVGdiPlusDraw::GetDpiY() {
    return static_cast<int32_t>(DeviceDpiY());
}

// --- Path ---

void CKVGdiPlusDraw::BeginPath() {
    m_path = QPainterPath();
    // With the winding rule, figures that overlap and run in the same direction fill as one area;
    // the odd-even default would leave a hole where two of them overlap.
    m_path.setFillRule(Qt::WindingFill);
    m_figureOpen = false;
    m_pathOpen = true;
}

void CKVGdiPlusDraw::EndFigure(bool close) {
    // Closing adds the line back to the figure's start. Without close the figure just ends, and
    // the next line or curve begins a new one either way.
    if (close && m_figureOpen) {
        m_path.closeSubpath();
    }
    m_figureOpen = false;
}

void CKVGdiPlusDraw::JoinFigure(double x, double y) {
    // After a line from (0, 0) to (10, 0), a line starting at (10, 5) in the same figure first
    // gets a connecting piece from (10, 0) to (10, 5). If it started at (10, 0), nothing would be
    // added, which avoids a segment of no length.
    if (m_figureOpen) {
        if (m_path.currentPosition() != QPointF(x, y)) {
            m_path.lineTo(x, y);
        }
        return;
    }
    m_path.moveTo(x, y);
    m_figureOpen = true;
}

void CKVGdiPlusDraw::StrokePath(const CKVPen& pen) {
    if (!pen.Draws() || !Ready()) {
        return;
    }
    m_painter->strokePath(m_path, CreateQtPen(pen));
}

void CKVGdiPlusDraw::FillPath(const CKVBrush& brush) {
    // An empty result means that the brush paints nothing, so the path is left unfilled.
    const std::optional<QBrush> qbrush = CreateQtBrush(brush);
    if (!qbrush || !Ready()) {
        return;
    }
    m_painter->fillPath(m_path, *qbrush);
}

CZRPoint& CKVGdiPlusDraw::GetLastPoint(CZRPoint& out) {
    // An empty path has no last element to read and yields a default point instead.
    if (m_path.elementCount() == 0) {
        out = CZRPoint();
        return out;
    }
    const QPainterPath::Element last = m_path.elementAt(m_path.elementCount() - 1);
    out = CZRPoint(last.x, last.y);
    return out;
}

void CKVGdiPlusDraw::FillAndStrokePath(const CKVPen& pen, const CKVBrush& brush) {
    // A pen that draws nothing still lets the brush fill: a shape without an outline stays.
    FillPath(brush);
    // The outline is centred on the path, so it is drawn after the fill, which would otherwise
    // cover its inner half.
    StrokePath(pen);
}

void CKVGdiPlusDraw::AddLine(double x1, double y1, double x2, double y2) {
    JoinFigure(x1, y1);
    m_path.lineTo(x2, y2);
}

void CKVGdiPlusDraw::AddLinePoints(const CZRPoint& a, const CZRPoint& b) {
    AddLine(a.x, a.y, b.x, b.y);
}

void CKVGdiPlusDraw::AddPolyline(const CZRPoint* points, int32_t count) {
    if (points == nullptr || count <= 0) {
        return;
    }
    JoinFigure(points[0].x, points[0].y);
    for (int32_t i = 1; i < count; ++i) {
        m_path.lineTo(points[i].x, points[i].y);
    }
}

void CKVGdiPlusDraw::AddRectangle(double x, double y, double width, double height) {
    m_path.addRect(QRectF(x, y, width, height));
    // The rectangle is a closed figure of its own; clearing the flag keeps a following line from
    // being joined to it.
    m_figureOpen = false;
}

void CKVGdiPlusDraw::AddRectanglePoints(const CZRPoint& a, const CZRPoint& b) {
    CZRRect rect(a.x, a.y, b.x, b.y);
    rect.Normalize();
    AddRect(rect);
}

void CKVGdiPlusDraw::AddRect(CZRRect& rect) {
    // The caller's rectangle is itself put in order here, not a copy, so its corners may be
    // swapped on return.
    rect.Normalize();
    AddRectangle(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void CKVGdiPlusDraw::AddEllipse(double x, double y, double width, double height) {
    m_path.addEllipse(QRectF(x, y, width, height));
    m_figureOpen = false;
}

void CKVGdiPlusDraw::AddArc(double x, double y, double width, double height, double start,
                            double sweep) {
    // Our angles run clockwise on screen and name directions; Qt's run the other way and name
    // points of the ellipse's parameter.
    const double fullTurn = 2.0 * std::numbers::pi;
    // Angles are in radians. More than one turn either way adds nothing to the shape: a sweep of 7
    // is cut to about 6.28.
    sweep = std::clamp(sweep, -fullTurn, fullTurn);
    const double rx = width / 2.0;
    const double ry = height / 2.0;
    const double from = EllipseParameterAngle(start, rx, ry);
    const double to = EllipseParameterAngle(start + sweep, rx, ry);
    const QRectF box(x, y, width, height);
    const double qtStart = -from * kDegreesPerRadian;
    // The sweep is the difference of the two converted ends, because on a flat ellipse equal
    // directions do not cover equal parameter ranges. The minus sign turns a clockwise quarter of
    // a circle into Qt's -90 degrees.
    const double qtSweep = -(to - from) * kDegreesPerRadian;
    // With no open figure the path moves to the arc's start; with one open, arcTo draws a line
    // there from the last point, as JoinFigure does for lines.
    if (!m_figureOpen) {
        m_path.arcMoveTo(box, qtStart);
        m_figureOpen = true;
    }
    m_path.arcTo(box, qtStart, qtSweep);
}

void CKVGdiPlusDraw::AddArcInRect(const CZRRect& rect, double start, double sweep) {
    AddArc(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, start, sweep);
}

void CKVGdiPlusDraw::AddBezier(double x1, double y1, double x2, double y2, double x3, double y3,
                               double x4, double y4) {
    JoinFigure(x1, y1);
    m_path.cubicTo(x2, y2, x3, y3, x4, y4);
}

void CKVGdiPlusDraw::DrawPathObject(KVPathElementList& list, double ox, double oy, double w,
                                    double h, const CKVPen* pen, const CKVBrush* brush) {
    ReplayPathObject(*this, list, ox, oy, w, h, pen, brush);
}

// --- Transforms ---

void CKVGdiPlusDraw::Translate(double dx, double dy) {
    if (Ready()) {
        m_painter->translate(dx, dy);
    }
}

void CKVGdiPlusDraw::Rotate(double degrees) {
    if (Ready()) {
        m_painter->rotate(degrees);
    }
}

void CKVGdiPlusDraw::RotateAt(double degrees, double cx, double cy) {
    if (Ready()) {
        // QPainter applies the newest transform to the points first, so these calls read
        // backwards: the centre goes to the origin, the turn follows, and the centre goes back.
        // Turning by 90 degrees about (10, 10) takes (20, 10) to (10, 0), (0, 10) and finally (10,
        // 20).
        m_painter->translate(cx, cy);
        m_painter->rotate(degrees);
        m_painter->translate(-cx, -cy);
    }
}

void CKVGdiPlusDraw::Scale(double sx, double sy) {
    if (Ready()) {
        m_painter->scale(sx, sy);
    }
}

void CKVGdiPlusDraw::PushTransform() {
    // An entry is pushed even without an active painter, so that the matching pop still finds its
    // own.
    m_transforms.push_back(GetWorldTransform());
}

void CKVGdiPlusDraw::PopTransform() {
    HMP_DEBUG_ASSERT(!m_transforms.empty(), "PopTransform without a PushTransform");
    if (m_transforms.empty()) {
        return;
    }
    if (Ready()) {
        m_painter->setWorldTransform(m_transforms.back());
    }
    m_transforms.pop_back();
}

// --- Clip ---

void CKVGdiPlusDraw::PushClipRect(double x, double y, double width, double height) {
    // The clip in force is saved before the painter is checked, which keeps pushes and pops paired
    // in any state.
    m_clips.push_back(m_clip);
    if (!Ready()) {
        return;
    }
    const QRectF box(x, y, width, height);
    QPainterPath area;
    area.addRect(box);
    // The box is stored as it lies on the device, so a later change of transform does not move it.
    // With a translation of (100, 50), a box of 20 by 10 at the origin is kept as (100, 50) to
    // (120, 60); under a rotation it becomes a slanted path.
    area = m_painter->worldTransform().map(area);
    // The painter still takes the box in its current coordinates. This must come before m_clip is
    // updated, since the mode depends on whether a clip was in force until now.
    m_painter->setClipRect(box, m_clip ? Qt::IntersectClip : Qt::ReplaceClip);
    m_clip = m_clip ? m_clip->intersected(area) : area;
}

void CKVGdiPlusDraw::PopClip() {
    HMP_DEBUG_ASSERT(!m_clips.empty(), "PopClip without a PushClipRect");
    if (m_clips.empty()) {
        return;
    }
    // The saved value may be empty, meaning that no clip was set; ApplyDeviceClip then switches
    // clipping off.
    m_clip = m_clips.back();
    m_clips.pop_back();
    ApplyDeviceClip();
}

void CKVGdiPlusDraw::ApplyDeviceClip() {
    if (!Ready()) {
        return;
    }
    if (!m_clip) {
        m_painter->setClipping(false);
        return;
    }
    const QTransform world = m_painter->worldTransform();
    // QPainter reads a clip path through its current transform, but the stored one is already in
    // device coordinates. The transform is set to identity for the call and put back afterwards,
    // or the clip would be transformed twice.
    m_painter->setWorldTransform(QTransform());
    m_painter->setClipPath(*m_clip, Qt::ReplaceClip);
    m_painter->setWorldTransform(world);
}

// --- Pictures: not drawn yet; these four wait for bitmap contexts and references that hold
// images. They draw nothing and report false. ---

bool CKVGdiPlusDraw::DrawPicture(const KVBMContext* picture, const QRectF& box,
                                 const CZRRect* clip) {
    // The public picture methods all end here. False means that nothing was drawn; otherwise the
    // whole picture is stretched to the box. A clip rectangle is read in current coordinates and
    // may have its corners in either order.
    if (picture == nullptr || picture->GetPixels() == nullptr || !Ready()) {
        return false;
    }
    const QImage image = ContextToImage(*picture);
    if (image.isNull()) {
        return false;
    }
    if (clip == nullptr) {
        m_painter->drawImage(box, image);
        return true;
    }
    // The picture's clip replaces the clip for this drawing only; the clip in force before,
    // a pushed one included, is set again afterwards.
    m_painter->setClipRect(
        QRectF(QPointF(clip->left, clip->top), QPointF(clip->right, clip->bottom)).normalized(),
        Qt::ReplaceClip);
    m_painter->drawImage(box, image);
    ApplyDeviceClip();
    return true;
}

bool CKVGdiPlusDraw::DrawBitmapContext(double x, double y, const KVBMContext* context,
                                       const CZRRect* clip) {
    if (context == nullptr) {
        return false;
    }
    // The context's own width and height make the box, so only the world transform can scale the
    // picture.
    return DrawPicture(context, QRectF(x, y, context->GetWidth(), context->GetHeight()), clip);
}

bool CKVGdiPlusDraw::DrawBitmapRef(double x, double y, const KVBitmapRef* ref,
                                   const CZRRect* clip) {
    return ref != nullptr && DrawBitmapContext(x, y, &ref->GetContext(), clip);
}

bool CKVGdiPlusDraw::DrawBitmapContextRect(double x, double y, double width, double height,
                                           const KVBMContext* context, const CZRRect* clip) {
    return DrawPicture(context, QRectF(x, y, width, height), clip);
}

bool CKVGdiPlusDraw::DrawBitmapRefRect(double x, double y, double width, double height,
                                       const KVBitmapRef* ref, const CZRRect* clip) {
    return ref != nullptr && DrawPicture(&ref->GetContext(), QRectF(x, y, width, height), clip);
}

// --- Text ---

int32_t CKVGdiPlusDraw::DrawTextAt(double x, double y, const char16_t* text, int32_t length,
                                   const CKVFont& font, const CKVBrush* brush, double* width) {
    std::optional<QBrush> qbrush;
    // A null brush asks for measuring alone. A brush that paints nothing ends the call with
    // success before the other arguments are checked, and the width is then not written.
    if (brush != nullptr) {
        qbrush = CreateQtBrush(*brush);
        if (!qbrush) {
            return kStatusOk;
        }
    }
    if (text == nullptr || !font.IsCreated() || !Ready()) {
        return kStatusInvalidParameter;
    }
    const QString s = ToQString(text, length);
    const QFont qfont = MakeFont(font);
    const QFontMetricsF metrics(qfont, m_painter->device());
    if (qbrush) {
        // Placed by the top of the first line; QPainter places by the baseline.
        m_painter->setFont(qfont);
        // Qt colours text by the pen, so the brush is wrapped in one.
        m_painter->setPen(QPen(*qbrush, 1.0));
        // For y = 100, an ascent of 12 and a line spacing of 15, the baselines fall at 112 and
        // 127.
        double baseline = y + metrics.ascent();
        for (QString line : s.split(QLatin1Char('\n'))) {
            line.remove(QLatin1Char('\r'));
            m_painter->drawText(QPointF(x, baseline), line);
            baseline += metrics.lineSpacing();
        }
    }
    if (width != nullptr) {
        *width = TextWidth(metrics, s);
    }
    return kStatusOk;
}

int32_t CKVGdiPlusDraw::DrawTextBox(double x, double y, double width, double height,
                                    const char16_t* text, int32_t length, const CKVFont& font,
                                    const CKVBrush& brush, uint32_t flags) {
    const std::optional<QBrush> qbrush = CreateQtBrush(brush);
    if (!qbrush) {
        return kStatusOk;
    }
    if (text == nullptr || !font.IsCreated() || !Ready()) {
        return kStatusInvalidParameter;
    }
    const QString s = ToQString(text, length);
    const QFont qfont = MakeFont(font);
    const QFontMetricsF metrics(qfont, m_painter->device());
    const double lineSpacing = metrics.lineSpacing();
    const bool noWrap = (flags & kTextNoWrap) != 0;

    QTextLayout layout(LayoutText(s), qfont, m_painter->device());
    double widest = LayOutLines(layout, width, height, noWrap, lineSpacing);
    if ((flags & kTextGrowBox) != 0 && widest == 0.0 && width > 0.0 && !s.isEmpty()) {
        // Nothing fitted: grow the box to about as many lines as the text needs when wrapped.
        const double singleLine = TextWidth(metrics, s);
        if (singleLine > width) {
            // With a line of 250, a width of 100 and a spacing of 15, the height becomes (2.5 +
            // 0.99) * 15 = 52.35, room for three lines. The new height also replaces the caller's
            // in the vertical alignment below.
            height = (singleLine / width + 0.99) * lineSpacing;
            widest = LayOutLines(layout, width, height, noWrap, lineSpacing);
        }
    }
    const int lineCount = layout.lineCount();
    if (lineCount == 0) {
        return kStatusOk;
    }
    // Each alignment takes two bits of the flags; the value 3 is treated like 0, the near side.
    const int32_t horizontal = static_cast<int32_t>((flags >> kTextAlignShift) & 3);
    const int32_t vertical = static_cast<int32_t>((flags >> kTextLineAlignShift) & 3);
    const double top = y + AlignOffset(vertical, height, lineCount * lineSpacing);
    for (int i = 0; i < lineCount; ++i) {
        QTextLine line = layout.lineAt(i);
        // Lines can be aligned only now, when their natural widths are known; the layout pass
        // placed them all at the left.
        line.setPosition(
            QPointF(AlignOffset(horizontal, width, line.naturalTextWidth()), i * lineSpacing));
    }
    m_painter->setFont(qfont);
    m_painter->setPen(QPen(*qbrush, 1.0));
    layout.draw(m_painter, QPointF(x, top));
    return kStatusOk;
}

int32_t CKVGdiPlusDraw::MeasureCharWidths(const char16_t* text, int32_t length, const CKVFont& font,
                                          double* widths, int32_t capacity) {
    if (text == nullptr || widths == nullptr) {
        return 0;
    }
    const size_t available =
        length < 0 ? std::u16string_view(text).size() : static_cast<size_t>(length);
    // The result never exceeds the capacity of the widths array, and a negative capacity counts as
    // zero.
    const int32_t n =
        static_cast<int32_t>(std::min(available, static_cast<size_t>(std::max(capacity, 0))));
    if (n == 0 || !font.IsCreated() || !Ready()) {
        return 0;
    }
    const QFontMetricsF metrics(MakeFont(font), m_painter->device());
    // TextWidth drops trailing spaces and would give 0 for a space. If "A" is 7 wide and " A" is
    // 10, the space gets 3. Characters are measured one by one, so kerning between neighbours is
    // not included.
    const double widthOfA = TextWidth(metrics, QStringLiteral("A"));
    for (int32_t i = 0; i < n; ++i) {
        const QChar c(text[i]);
        // A space alone has no extent: measure it before a letter.
        widths[i] = c == QLatin1Char(' ') ? TextWidth(metrics, QStringLiteral(" A")) - widthOfA
                                          : TextWidth(metrics, QString(c));
    }
    return n;
}

int32_t CKVGdiPlusDraw::GetFontMetrics(const CKVFont& font, KVFontMetrics& out) {
    if (!font.IsCreated() || !Ready()) {
        return kStatusInvalidParameter;
    }
    const QFontMetricsF m(MakeFont(font), m_painter->device());
    auto whole = [](double v) { return static_cast<int32_t>(std::lround(v)); };
    // A thin line could round to 0 and vanish, so the thickness is at least 1.
    const int32_t thickness = std::max(1, whole(m.lineWidth()));
    out.ascent = whole(m.ascent());
    out.descent = whole(m.descent());
    out.externalLeading = whole(m.leading());
    // Qt gives line positions relative to the baseline; here they count down from the top of the
    // text. With an ascent of 12, an underline 1.5 below the baseline lands at 13.5, rounded to
    // 14, and a strikeout 4 above it at 8.
    out.underlinePosition = whole(m.ascent() + m.underlinePos());
    out.underlineThickness = thickness;
    out.strikeoutPosition = whole(m.ascent() - m.strikeOutPos());
    out.strikeoutThickness = thickness;
    return kStatusOk;
}
