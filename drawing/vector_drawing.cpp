/*
 * Plays a recorded vector picture onto a painter and, separately, turns the same records into
 * paths that give the picture's bounds. Both jobs start from GetSections, which cuts the flat
 * record list into geometry, text and raster sections; the Play methods then draw them and the
 * Build methods add them to path groups. During Paint the helpers share one PaintState, which
 * takes attributes from the records first and from the style where the records give none. The path
 * groups and the cached bounds are only as fresh as the last RebuildPaths, so the operations here
 * that change the records (load, copy, resize) call it afterwards.
 */
#include "drawing/vector_drawing.h"

#include <cmath>
#include <numbers>

#include "drawing/draw_manager.h"
#include "framework/persistence/arch.h"

using namespace hmp::drawing;
using Bracket = hmp::drawing::UpdateBracket;

namespace {

// Stands in for the box height when a text record does not limit its height, so that the box's own
// height does not bound the text.
constexpr double kUnlimitedTextHeight = 100000.0;
// Turns the radians of recorded arcs into the degrees given to the path, so a quarter turn of
// 1.5708 becomes 90.
constexpr double kPathDegreesPerRadian = 57.29577951308232;

// Relies on the attribute kinds being numbered without gaps from kVFPen to kVFTextColors. A new
// attribute kind outside that range would end the attribute run in ApplyAttributes.
bool IsAttribute(int32_t kind) {
    return kind >= kVFPen && kind <= kVFTextColors;
}

// Fill style 0 none, 1 and 50 up solid, 2-49 hatch number style - 2.
CKVBrush BrushOf(const KV_COLOR& color1, const KV_COLOR& color2, int32_t fill_style) {
    if (fill_style <= 0) {
        return CKVBrush(hmp::ui::kBrushNone, color1, color2);
    }
    if (fill_style == 1 || fill_style >= 50) {
        return CKVBrush(hmp::ui::kBrushSolid, color1, color2);
    }
    CKVBrush brush(hmp::ui::kBrushHatch, color1, color2);
    // Fill style 2 becomes hatch 0 and fill style 49 becomes hatch 47.
    brush.hatch = fill_style - 2;
    return brush;
}

// Recorded corners may come in either order; this puts them in order for a painter call that takes
// a whole rectangle.
CZRRect Normalized(const VFRectangle& r) {
    CZRRect rect = r.ToRect();
    rect.Normalize();
    return rect;
}

// The rectangle in x, y, width, height clipped to another; an empty one when apart.
CZRRect Intersect(const CZRRect& a, const CZRRect& b) {
    // Works on edges: (0, 0, 10, 10) and (5, 5, 20, 20) give (5, 5, 10, 10).
    CZRRect out(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom));
    // The comparisons are strict, so rectangles that only touch keep their common edge as a result
    // without area, while rectangles that lie apart give the default rectangle.
    if (out.right < out.left || out.bottom < out.top) {
        return CZRRect();
    }
    return out;
}

}  // namespace

// Lives for one Paint call. An empty optional means that neither a record nor the style has
// supplied the value yet; once filled it stays for the following sections until a record replaces
// it. The current point is where the next recorded line starts.
struct CZRDVectorDrawing::PaintState {
    std::optional<CKVPen> pen;
    std::optional<CKVBrush> brush;
    std::optional<CKVBrush> shadow_brush;
    std::optional<CKVBrush> text_brush;
    std::optional<CKVFont> font;
    CZRPoint current;
    uint32_t text_flags = 0;
    double shadow_angle = 0.0;
    double shadow_distance = 0.0;
};

CZRDVectorDrawing::PathGroup::PathGroup(double pen_width)
    : width(pen_width),
      area(std::make_unique<CZRDPath>(pen_width, CZRDPath::kArea, false)),
      outline(std::make_unique<CZRDPath>(pen_width, CZRDPath::kOutline, true)) {}

CZRDVectorDrawing::CZRDVectorDrawing(CZRDContext* context)
    : CZRDVectorFormat(1.0, true), CZRDDrawing(context) {}

// Defined here because PaintState is incomplete in the header, and the unique_ptr that holds it
// needs the full type to destroy it.
CZRDVectorDrawing::~CZRDVectorDrawing() = default;

const ClassID* CZRDVectorDrawing::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRDVectorDrawing);
}

std::unique_ptr<CZRStateUndoObjectData> CZRDVectorDrawing::CreateStateData() const {
    return std::make_unique<CZRDVectorDrawingProp>();
}

// --- hooks ------------------------------------------------------------------------------------

IZRStyle* CZRDVectorDrawing::Style() const {
    // The result can be null. The callers test for that and then leave the pen, brush or font as
    // it was handed to them.
    return GetStyle(false);
}

CZRRect CZRDVectorDrawing::PaintRect() const {
    const CZRSize size = GetSize();
    return CZRRect(0.0, 0.0, size.cx, size.cy);
}

void CZRDVectorDrawing::GetPen(CKVPen& pen) {
    if (IZRStyle* style = Style()) {
        style->MakePen(pen, IsSelected() ? 2 : 1, 4, 3, false);
    }
}

void CZRDVectorDrawing::GetBrush(CKVBrush& brush) {
    if (IZRStyle* style = Style()) {
        const CZRRect rect = PaintRect();
        style->MakeBrush(brush, 5, 6, 7, IsTemporary(), &rect);
    }
}

void CZRDVectorDrawing::GetFont(CKVFont& font) {
    if (IZRStyle* style = Style()) {
        style->MakeFont(font, 13, 14, 15, 16);
    }
}

void CZRDVectorDrawing::GetTextBrush(CKVBrush& brush) {
    if (IZRStyle* style = Style()) {
        const CZRRect rect = PaintRect();
        // The fixed false stands where GetBrush passes IsTemporary(), so the text keeps its normal
        // look while the drawing is temporary.
        style->MakeBrush(brush, 18, 5, 7, false, &rect);
    }
}

void CZRDVectorDrawing::GetShadowBrush(CKVBrush& brush) {
    IZRStyle* style = Style();
    if (!style) {
        return;
    }
    // Outside Paint there is no paint state, and the hook then only makes the brush. While
    // painting it also overwrites the shadow's angle and distance, so it must not run after a
    // shadow record has set them; the Play methods ensure this by calling it only while
    // shadow_brush is empty.
    if (paint_) {
        auto number = [&](int32_t id) {
            auto* attrib =
                dynamic_cast<IZRStyleAttribVariant*>(style->FindAttrib(id, false, false));
            // A missing attribute, or one of another type, counts as 0. A distance of 0 turns the
            // shadow off, since the Play methods draw it only for a distance above 0.
            return attrib ? attrib->GetValue().GetAsDouble() : 0.0;
        };
        paint_->shadow_angle = number(12);
        paint_->shadow_distance = number(11);
    }
    const CZRRect rect = PaintRect();
    style->MakeBrush(brush, 8, 9, 10, IsTemporary(), &rect);
}

void CZRDVectorDrawing::ResizePicture(const CZRSize& size) {
    const CZRSize old = GetSize();
    SetSize(size);
    // The factors come from the size read back, not from the requested one, so the picture follows
    // the size that the drawing really took.
    const CZRSize now = GetSize();
    if (old.cx == now.cx && old.cy == now.cy) {
        return;
    }
    // Going from 100 x 50 to 200 x 50 gives fx = 2 and fy = 1. An old extent of 0 has no ratio, so
    // that axis keeps the factor 1 instead of dividing by zero.
    const double fx = old.cx != now.cx && old.cx != 0.0 ? now.cx / old.cx : 1.0;
    const double fy = old.cy != now.cy && old.cy != 0.0 ? now.cy / old.cy : 1.0;
    CZRDVectorFormat::Scale(fx, fy);
    // The paths hold coordinates from before the scaling, so they and the bounds have to be made
    // again.
    RebuildPaths();
}

// --- drawing operations -----------------------------------------------------------------------

void CZRDVectorDrawing::Reset() {
    CZRDDrawing::Reset();
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    if (!objects || objects->IsLoading()) {
        return;
    }
    Bracket bracket(GetContext());
    // 255 sets the low eight bits, one for each resize handle.
    EnableHandles(255);
}

void CZRDVectorDrawing::Serialize(CZRArch& archive) {
    CZRDDrawing::Serialize(archive);
    // The picture follows the drawing's own fields in the archive, so after a failure there the
    // read position means nothing for the picture. The order of the two parts is the stored format
    // and must stay the same for storing and loading.
    if (archive.IsFailed()) {
        return;
    }
    CZRDVectorFormat::Serialize(archive);
    // Only a complete load changes the records. The bounds are asked for at once, which fills
    // their cache.
    if (!archive.IsStoring() && !archive.IsFailed()) {
        RebuildPaths();
        GetPictureBounds();
    }
}

void CZRDVectorDrawing::CopyFrom(CZRDDrawing& other) {
    // Copying onto itself has to stop here, because emptying the records below would also empty
    // the source.
    if (&other == this) {
        return;
    }
    CZRDDrawing::CopyFrom(other);
    auto* source = dynamic_cast<CZRDVectorDrawing*>(&other);
    // A source of another drawing class passes on only its drawing part, and this picture stays
    // untouched.
    if (!source || !IsAlive()) {
        return;
    }
    Bracket bracket(GetContext());
    // A deep copy may land in a drawing that holds a picture already: the copy replaces it.
    RemoveAllRecords();
    CZRDVectorFormat::CopyFrom(*source);
    // The order matters: the paths come from the new records, the bounds from the paths, and the
    // size from the bounds.
    RebuildPaths();
    const CZRRect bounds = GetPictureBounds();
    // Calls the base class's SetSize by name and not ResizePicture, which would scale the picture
    // just copied.
    CZRDActiveZone::SetSize(CZRSize(bounds.right - bounds.left, bounds.bottom - bounds.top));
}

CZRDActiveZone* CZRDVectorDrawing::HitTest(const CZRPoint& point) {
    if (!GetVisibleState() || !IsVisible()) {
        return nullptr;
    }
    return GetBounds().ContainsPoint(point.x, point.y) ? this : nullptr;
}

std::vector<CZRDZoneRef> CZRDVectorDrawing::CollectZonesInRect(const CZRRect& rect) {
    std::vector<CZRDZoneRef> zones;
    if (!GetVisibleState() || !IsVisible()) {
        return zones;
    }
    // The caller's rectangle may have its corners swapped, for instance when it was dragged up or
    // to the left; the overlap test needs them in order.
    CZRRect cut = rect;
    cut.Normalize();
    const CZRRect bounds = GetBounds();
    // The comparisons include equality, so a rectangle that only touches an edge of the bounds
    // also collects the drawing.
    if (cut.left <= bounds.right && bounds.left <= cut.right && cut.top <= bounds.bottom &&
        bounds.top <= cut.bottom) {
        zones.emplace_back(this);
    }
    return zones;
}

void CZRDVectorDrawing::AdjustInvalidRect(CZRRect& rect) {
    // Widens the area to repaint while selected, by more on the right and bottom than on the left
    // and top: (10, 10, 20, 20) becomes (9, 9, 25, 25).
    if (IsSelected()) {
        rect.left -= 1.0;
        rect.top -= 1.0;
        rect.right += 5.0;
        rect.bottom += 5.0;
    }
}

// --- sections ---------------------------------------------------------------------------------

std::vector<CZRDVectorDrawing::Section> CZRDVectorDrawing::GetSections() const {
    std::vector<Section> sections;
    const int32_t count = GetRecordCount();
    int32_t first = 0;
    while (first < count) {
        // Sections must follow each other directly. From the second one on, any other record in
        // the place of the VF_SBEGIN ends the walk; the opening record of the first section is not
        // checked.
        if (first > 0 && GetRecord(first)->GetKind() != kVFSBegin) {
            break;
        }
        int32_t end = first;
        while (end < count && GetRecord(end)->GetKind() != kVFSEnd) {
            ++end;
        }
        // A section without its VF_SEND is left out, and the walk ends with the sections found so
        // far.
        if (end >= count) {
            break;
        }
        Section section{first, end, kSkipped};
        bool text = false;
        bool raster = false;
        bool blocked = false;
        for (int32_t i = first + 1; i < end; ++i) {
            const int32_t kind = GetRecord(i)->GetKind();
            // The first group makes the section geometry only if no text, raster or clip record
            // came before it. Once set, the kind stays, so a text after the group does not change
            // it.
            if (kind == kVFGBegin && !blocked && section.kind == kSkipped) {
                section.kind = kGeometry;
            }
            if (kind == kVFText || kind == kVFRaster || kind == kVFClip) {
                blocked = true;
            }
            text = text || kind == kVFText;
            raster = raster || kind == kVFRaster;
        }
        if (section.kind == kSkipped) {
            // Text wins over raster when a section holds both. A section with neither, such as one
            // with a clip followed by a group, stays skipped and is neither painted nor built into
            // paths.
            section.kind = text ? kText : raster ? kRaster : kSkipped;
        }
        sections.push_back(section);
        first = end + 1;
    }
    return sections;
}

// --- painting ---------------------------------------------------------------------------------

void CZRDVectorDrawing::ApplyAttributes(const Section& section) {
    for (int32_t i = section.first + 1; i < section.end; ++i) {
        VF_RECORD* record = GetRecord(i);
        if (!IsAttribute(record->GetKind())) {
            // Only the unbroken run of attributes right after the section's first record counts;
            // the first record of another kind ends it.
            break;
        }
        if (auto* pen = dynamic_cast<VF_PEN*>(record)) {
            // Line styles 0 to 4 pass as they are and any other value becomes 3.
            const int32_t style =
                pen->line_style >= 0 && pen->line_style <= 4 ? pen->line_style : 3;
            paint_->pen = CKVPen(pen->color, pen->width, style);
        } else if (auto* shadow = dynamic_cast<VF_SHADOW*>(record)) {
            paint_->shadow_brush = BrushOf(shadow->color1, shadow->color2, shadow->fill_style);
            paint_->shadow_angle = shadow->angle;
            paint_->shadow_distance = shadow->distance;
        } else if (auto* brush = dynamic_cast<VF_BRUSH*>(record)) {
            paint_->brush = BrushOf(brush->color1, brush->color2, brush->fill_style);
        } else if (auto* font = dynamic_cast<VF_FONT*>(record)) {
            CKVFont made;
            made.Create(font->face, font->size, font->style, hmp::ui::kUnitPoint);
            paint_->font = made;
            // The text flags come only from font records. With a font from the style they keep
            // their last value, which is 0 at the start of a paint.
            paint_->text_flags = static_cast<uint32_t>(font->format_flags);
        } else if (auto* colors = dynamic_cast<VF_TEXTCOLORS*>(record)) {
            paint_->text_brush = CKVBrush(hmp::ui::kBrushSolid, colors->color1, colors->color2);
        }
    }
}

void CZRDVectorDrawing::ShadowOffset(IKVGraphics& g) const {
    const double d = paint_->shadow_distance;
    // The recorded angle is subtracted from 45 degrees. With a distance of 10, an angle of 0 moves
    // the shadow by about (7.07, 7.07) and an angle of pi / 4 moves it by (10, 0). The caller has
    // to wrap the call in PushTransform and PopTransform, or the shift would stay for everything
    // drawn later.
    const double a = std::numbers::pi / 4.0 - paint_->shadow_angle;
    g.Translate(d * std::cos(a), d * std::sin(a));
}

void CZRDVectorDrawing::PlayGeometry(IKVGraphics& g, const Section& section) {
    PaintState& s = *paint_;
    bool fill = false;
    bool stroke = false;
    // The shape records only add to the painter's path, which begins at a VF_GSTART; nothing is
    // visible until the VF_GEND fills and strokes it with the flags remembered from the VF_GBEGIN.
    for (int32_t i = section.first + 1; i < section.end; ++i) {
        VF_RECORD* record = GetRecord(i);
        CZRPoint last;
        switch (record->GetKind()) {
            case kVFGStart:
                s.current = static_cast<VF_GSTART*>(record)->point;
                g.BeginPath();
                break;
            case kVFLine:
                g.AddLinePoints(s.current, static_cast<VF_LINE*>(record)->point);
                // The end point is read back from the painter, so a line after an arc, spline or
                // polyline starts where that shape really ended.
                s.current = g.GetLastPoint(last);
                break;
            case kVFArc: {
                auto* arc = static_cast<VF_ARC*>(record);
                g.AddArcInRect(Normalized(arc->rect), arc->start, arc->sweep);
                s.current = g.GetLastPoint(last);
                break;
            }
            case kVFSpline: {
                const CZRPoint* p = static_cast<VF_SPLINE*>(record)->points;
                g.AddBezier(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y);
                s.current = g.GetLastPoint(last);
                break;
            }
            case kVFEllipse: {
                const VFRectangle& r = static_cast<VF_ELLIPSE*>(record)->rect;
                g.AddEllipse(r.left, r.top, std::fabs(r.right - r.left),
                             std::fabs(r.bottom - r.top));
                break;
            }
            case kVFRect: {
                const VFRectangle& r = static_cast<VF_RECT*>(record)->rect;
                g.AddRectanglePoints(CZRPoint(r.left, r.top), CZRPoint(r.right, r.bottom));
                break;
            }
            case kVFPolyline: {
                const auto& points = static_cast<VF_POLYLINE*>(record)->points;
                g.AddPolyline(points.data(), static_cast<int32_t>(points.size()));
                s.current = g.GetLastPoint(last);
                break;
            }
            case kVFGBegin: {
                auto* group = static_cast<VF_GBEGIN*>(record);
                fill = group->fill;
                stroke = group->stroke;
                if (!fill && !stroke) {
                    // Jumps over a group that neither fills nor strokes. With the VF_GBEGIN at 5
                    // and the VF_GEND at 9 the loop stops at 8, the step below moves to 9, and the
                    // outer loop goes on at 10.
                    while (i + 1 < section.end && GetRecord(i + 1)->GetKind() != kVFGEnd) {
                        ++i;
                    }
                    ++i;  // the group's VF_GEND
                    g.EndFigure(true);
                }
                break;
            }
            case kVFGEnd: {
                g.EndFigure(false);
                // The style is asked only when a group is about to be drawn and no record has
                // given a pen. The result is kept, so later groups do not ask again.
                if (!s.pen) {
                    CKVPen pen;
                    GetPen(pen);
                    s.pen = pen;
                }
                if (!s.brush) {
                    CKVBrush brush;
                    GetBrush(brush);
                    s.brush = brush;
                }
                // Has to come before the distance test below, because GetShadowBrush is also what
                // writes the style's shadow distance and angle into the paint state.
                if (!s.shadow_brush) {
                    CKVBrush brush;
                    GetShadowBrush(brush);
                    s.shadow_brush = brush;
                }
                // The shadow goes first so that the figure covers it. The same path is used again
                // below at its normal place, so the painter has to keep the path after a fill or
                // stroke.
                if (s.shadow_distance > 0.0) {
                    g.PushTransform();
                    ShadowOffset(g);
                    if (fill) {
                        g.FillPath(*s.shadow_brush);
                    }
                    if (stroke) {
                        g.StrokePath(*s.pen);
                    }
                    g.PopTransform();
                }
                if (fill) {
                    g.FillPath(*s.brush);
                }
                // The stroke follows the fill, otherwise the fill would cover the inner half of
                // the line.
                if (stroke) {
                    g.StrokePath(*s.pen);
                }
                break;
            }
            default:
                break;
        }
    }
}

void CZRDVectorDrawing::PlayText(IKVGraphics& g, const Section& section) {
    VF_TEXT* text = nullptr;
    // Only the first text record of the section is drawn.
    for (int32_t i = section.first + 1; i < section.end && !text; ++i) {
        text = dynamic_cast<VF_TEXT*>(GetRecord(i));
    }
    if (!text) {
        return;
    }
    PaintState& s = *paint_;
    if (!s.font) {
        CKVFont font;
        GetFont(font);
        s.font = font;
    }
    if (!s.text_brush) {
        CKVBrush brush;
        GetTextBrush(brush);
        s.text_brush = brush;
    }
    // As with geometry, the shadow brush must be fetched before the distance is tested, since the
    // hook also sets the distance.
    if (!s.shadow_brush) {
        CKVBrush brush;
        GetShadowBrush(brush);
        s.shadow_brush = brush;
    }
    const VFRectangle& r = text->rect;
    const double width = r.right - r.left;
    const double height = r.bottom - r.top;
    // Shared by the shadow and the text itself, so both get the same layout and differ only in
    // brush and offset.
    auto draw = [&](const CKVBrush& brush) {
        if (width > 0.0 && height > 0.0) {
            g.DrawTextBox(r.left, r.top, width, text->limit_height ? height : kUnlimitedTextHeight,
                          text->text.c_str(), -1, *s.font, brush, s.text_flags);
        } else {
            // A box without a positive width and height has nothing to lay the text out in, so the
            // text is drawn from its left-top point, without the text flags.
            g.DrawTextAt(r.left, r.top, text->text.c_str(), -1, *s.font, &brush, nullptr);
        }
    };
    if (s.shadow_distance > 0.0) {
        g.PushTransform();
        ShadowOffset(g);
        draw(*s.shadow_brush);
        g.PopTransform();
    }
    draw(*s.text_brush);
}

void CZRDVectorDrawing::PlayRaster(IKVGraphics& g, const Section& section) {
    VF_RASTER* raster = nullptr;
    for (int32_t i = section.first + 1; i < section.end && !raster; ++i) {
        raster = dynamic_cast<VF_RASTER*>(GetRecord(i));
    }
    if (!raster) {
        return;
    }
    const KVBMContext* bitmap = raster->GetBitmap();
    // A bitmap held by the record comes first; the image id is looked up only when there is none.
    if (!bitmap) {
        bitmap = GetImage(raster->image_id);
    }
    const VFRectangle& dest = raster->dest;
    CZRPoint origin(dest.left, dest.top);
    const CZRSize size = raster->stretch ? CZRSize(dest.right - dest.left, dest.bottom - dest.top)
                                         : CZRSize(0.0, 0.0);
    const bool turned = raster->angle != 0.0;
    if (turned) {
        g.PushTransform();
        g.Translate(origin.x, origin.y);
        g.Rotate(raster->angle * DegreesPerRadian());
        // The translation already holds the left-top corner, so the picture is drawn from (0, 0);
        // keeping the old origin would apply the offset twice. The rotation therefore turns around
        // that corner.
        origin = CZRPoint(0.0, 0.0);
    }
    const CZRRect clip = raster->clip.ToRect();
    PaintState& s = *paint_;
    // Unlike geometry and text, a raster does not ask the style for a shadow. It gets one only if
    // a shadow record, or an earlier section of this paint, has left a brush and a distance above
    // 0.
    if (s.shadow_distance > 0.0 && s.shadow_brush) {
        const CZRRect area =
            raster->clip_flag ? Intersect(dest.ToRect(), clip)
                              : CZRRect(origin.x, origin.y, origin.x + size.cx, origin.y + size.cy);
        g.BeginPath();
        g.AddRectangle(area.left, area.top, area.right - area.left, area.bottom - area.top);
        g.EndFigure(false);
        g.PushTransform();
        ShadowOffset(g);
        g.FillPath(*s.shadow_brush);
        g.PopTransform();
    }
    g.DrawBitmapContextRect(origin.x, origin.y, size.cx, size.cy, bitmap,
                            raster->clip_flag ? &clip : nullptr);
    if (turned) {
        g.PopTransform();
    }
}

void CZRDVectorDrawing::Paint(IKVGraphics& graphics) {
    const std::vector<Section> sections = GetSections();
    if (GetRecordCount() == 0 || sections.empty()) {
        return;
    }
    // A new state for each paint keeps attributes of the last one from leaking in. It must exist
    // before the loop, because the helpers use it without a test.
    paint_ = std::make_unique<PaintState>();
    for (const Section& section : sections) {
        if (section.kind == kSkipped) {
            continue;
        }
        ApplyAttributes(section);
        switch (section.kind) {
            case kGeometry:
                PlayGeometry(graphics, section);
                break;
            case kText:
                PlayText(graphics, section);
                break;
            case kRaster:
                PlayRaster(graphics, section);
                break;
            default:
                break;
        }
    }
    // The selection frame is drawn last, on top of the picture. An empty picture has already
    // returned above and gets no frame.
    if (IsSelected()) {
        const CZRRect bounds = GetPictureBounds();
        graphics.BeginPath();
        graphics.AddRectangle(bounds.left, bounds.top, bounds.right - bounds.left,
                              bounds.bottom - bounds.top);
        graphics.EndFigure(false);
        CKVPen pen;
        if (IZRStyle* style = Style()) {
            style->MakePen(pen, 2, 4, 3, false);
        }
        graphics.StrokePath(pen);
    }
    // Dropping the state also tells GetShadowBrush that painting is over, so that later calls only
    // make the brush.
    paint_.reset();
}

// --- paths ------------------------------------------------------------------------------------

CZRDVectorDrawing::PathGroup& CZRDVectorDrawing::GroupOf(double width) {
    for (auto& group : groups_) {
        // Widths are compared exactly, so 1.0 and 1.001 get groups of their own.
        if (group->width == width) {
            return *group;
        }
    }
    // The groups are held by pointer, so a reference returned earlier stays valid when the vector
    // grows.
    groups_.push_back(std::make_unique<PathGroup>(width));
    return *groups_.back();
}

void CZRDVectorDrawing::BuildGeometry(const Section& section) {
    int32_t begin = -1;
    double pen_width = -1.0;
    for (int32_t i = section.first + 1; i < section.end; ++i) {
        const int32_t kind = GetRecord(i)->GetKind();
        if (kind == kVFGBegin) {
            begin = i;
            break;
        }
        // Only the first pen before the first group counts; pens further on do not affect the
        // choice of path group.
        if (kind == kVFPen && pen_width < 0.0) {
            pen_width = static_cast<VF_PEN*>(GetRecord(i))->width;
        }
    }
    if (begin < 0) {
        return;
    }
    // Without a pen record the width of the preceding section goes on, and the style's pen is
    // asked only while the width is still 0. If section one has a pen of width 2 and section two
    // has none, both land in the group of width 2.
    if (pen_width >= 0.0) {
        path_width_ = pen_width;
    } else if (path_width_ == 0.0) {
        CKVPen pen;
        GetPen(pen);
        path_width_ = pen.width;
    }
    PathGroup& group = GroupOf(path_width_);
    int32_t i = begin;
    // Groups have to follow each other directly; any other record after a VF_GEND ends the
    // section's geometry.
    while (i < section.end && GetRecord(i)->GetKind() == kVFGBegin) {
        const bool fill = static_cast<VF_GBEGIN*>(GetRecord(i))->fill;
        int32_t end = i + 1;
        while (end < section.end && GetRecord(end)->GetKind() != kVFGEnd) {
            ++end;
        }
        // Counts the records between the first VF_GSTART and the VF_GEND.
        int32_t after_start = 0;
        bool started = false;
        for (int32_t j = i + 1; j < end; ++j) {
            if (started) {
                ++after_start;
            } else if (GetRecord(j)->GetKind() == kVFGStart) {
                started = true;
            }
        }
        // Picks the path for shapes other than lines, which go to the outline. An unfilled group
        // uses the outline too. A filled group with one record after its start shares the area
        // path, so a start and a rectangle go there; a start and two arcs count 2 and get an extra
        // path of their own, so that their shapes are not mixed with other figures.
        CZRDPath* target = group.outline.get();
        if (fill && after_start == 1) {
            target = group.area.get();
        } else if (fill) {
            group.extras.push_back(std::make_unique<CZRDPath>(group.width, CZRDPath::kArea, true));
            target = group.extras.back().get();
        }
        CZRPoint current;
        for (int32_t j = i + 1; j < end; ++j) {
            VF_RECORD* record = GetRecord(j);
            switch (record->GetKind()) {
                case kVFGStart:
                    current = static_cast<VF_GSTART*>(record)->point;
                    break;
                case kVFLine: {
                    const CZRPoint to = static_cast<VF_LINE*>(record)->point;
                    group.outline->AddLine(current.x, current.y, to.x, to.y);
                    current = to;
                    break;
                }
                case kVFArc: {
                    auto* arc = static_cast<VF_ARC*>(record);
                    const VFRectangle& r = arc->rect;
                    target->AddArc(r.left, r.top, std::fabs(r.right - r.left),
                                   std::fabs(r.bottom - r.top), arc->start * kPathDegreesPerRadian,
                                   arc->sweep * kPathDegreesPerRadian);
                    break;
                }
                case kVFSpline: {
                    const CZRPoint* p = static_cast<VF_SPLINE*>(record)->points;
                    target->AddBezier(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x,
                                      p[3].y);
                    break;
                }
                case kVFEllipse: {
                    const VFRectangle& r = static_cast<VF_ELLIPSE*>(record)->rect;
                    target->AddEllipse(r.left, r.top, r.right - r.left, r.bottom - r.top);
                    break;
                }
                case kVFRect: {
                    const VFRectangle& r = static_cast<VF_RECT*>(record)->rect;
                    target->AddRectangle(r.left, r.top, r.right - r.left, r.bottom - r.top);
                    break;
                }
                case kVFPolyline: {
                    const auto& points = static_cast<VF_POLYLINE*>(record)->points;
                    target->AddLines(points.data(), static_cast<int32_t>(points.size()));
                    break;
                }
                default:
                    break;
            }
        }
        // Steps over the VF_GEND to the place where the next VF_GBEGIN is expected.
        i = end + 1;
    }
}

void CZRDVectorDrawing::BuildText(const Section& section) {
    VF_TEXT* text = nullptr;
    VF_FONT* font_record = nullptr;
    for (int32_t i = section.first + 1; i < section.end; ++i) {
        VF_RECORD* record = GetRecord(i);
        if (!text) {
            text = dynamic_cast<VF_TEXT*>(record);
        }
        // The first font record anywhere in the section is taken, whether it stands before or
        // after the text.
        if (!font_record) {
            font_record = dynamic_cast<VF_FONT*>(record);
        }
    }
    if (!text) {
        return;
    }
    CKVFont font;
    int32_t flags = 0;
    if (font_record) {
        font.Create(font_record->face, font_record->size, font_record->style, hmp::ui::kUnitPoint);
        flags = font_record->format_flags;
    } else {
        // The style's font is fetched once and then kept for later text sections and later
        // rebuilds.
        if (!default_font_) {
            CKVFont made;
            GetFont(made);
            default_font_ = made;
        }
        font = *default_font_;
    }
    const VFRectangle& r = text->rect;
    const double width = r.right - r.left;
    const double height = r.bottom - r.top;
    // Text has no pen width, so it shares the group of width 1 with rasters and with geometry of
    // that width.
    PathGroup& group = GroupOf(1.0);
    if (width > 0.0 && height > 0.0) {
        group.area->AddTextBox(text->text, font, r.left, r.top, width, height, flags,
                               text->limit_height);
    } else {
        group.area->AddTextBox(text->text, font, r.left, r.top, 0.0, 0.0, flags,
                               text->limit_height);
    }
}

void CZRDVectorDrawing::BuildRaster(const Section& section) {
    VF_RASTER* raster = nullptr;
    for (int32_t i = section.first + 1; i < section.end && !raster; ++i) {
        raster = dynamic_cast<VF_RASTER*>(GetRecord(i));
    }
    if (!raster) {
        return;
    }
    const VFRectangle& dest = raster->dest;
    // Without stretching, the extent comes from the image size stored in the record, so the bounds
    // do not need the bitmap itself.
    const CZRSize size = raster->stretch ? CZRSize(dest.right - dest.left, dest.bottom - dest.top)
                                         : CZRSize(raster->image_width, raster->image_height);
    CZRRect rect(dest.left, dest.top, dest.left + size.cx, dest.top + size.cy);
    if (raster->clip_flag) {
        // Only the part that shows counts for the bounds. An image of 100 x 50 at (10, 10) covers
        // (10, 10, 110, 60), and a clip of (0, 0, 60, 40) cuts it to (10, 10, 60, 40).
        rect = Intersect(rect, raster->clip.ToRect());
    }
    GroupOf(1.0).area->AddRectangle(rect.left, rect.top, rect.right - rect.left,
                                    rect.bottom - rect.top);
}

void CZRDVectorDrawing::RebuildPaths() {
    // Destroys the old groups, so pointers and references taken through GetPathGroups do not
    // survive this call.
    groups_.clear();
    bounds_valid_ = false;
    for (const Section& section : GetSections()) {
        switch (section.kind) {
            case kGeometry:
                BuildGeometry(section);
                break;
            case kText:
                BuildText(section);
                break;
            case kRaster:
                BuildRaster(section);
                break;
            default:
                break;
        }
    }
}

CZRRect CZRDVectorDrawing::GetPictureBounds() {
    // The union is computed on the first request after a rebuild and then reused. Changing records
    // without calling RebuildPaths would leave the old bounds in place.
    if (bounds_valid_) {
        return bounds_;
    }
    // Starting at the origin means that it always belongs to the result: a picture covering (10,
    // 20) to (50, 60) gives (0, 0, 50, 60), and one without paths gives the empty rectangle.
    CZRRect bounds;
    auto take = [&](CZRDPath& path) {
        // An empty path has no extent to add, and each group is created with both its paths even
        // if only one gets shapes.
        if (path.IsEmpty()) {
            return;
        }
        const CZRRect r = path.GetBounds();
        bounds.left = std::min(bounds.left, r.left);
        bounds.top = std::min(bounds.top, r.top);
        bounds.right = std::max(bounds.right, r.right);
        bounds.bottom = std::max(bounds.bottom, r.bottom);
    };
    for (auto& group : groups_) {
        take(*group->area);
        take(*group->outline);
        for (auto& extra : group->extras) {
            take(*extra);
        }
    }
    bounds_ = bounds;
    bounds_valid_ = true;
    return bounds_;
}
