/*
 * Fills pictures with known records, either one fixed list or a sequence chosen call by call.
 * FillEveryKind gives each kind distinct field values at an index equal to its number, so a test
 * can fetch a record by kind and compare it with constants. PictureBuilder keeps a reference to
 * the caller's picture and appends one record per call, and nearly all its calls can be chained.
 * Both append finished records directly and do not use the recording calls, so begins and ends
 * land exactly as given and their pairing is up to the caller.
 */
#pragma once
// Vector pictures for the tests and the fuzz seeds: one record of every kind, and builders of
// the sections playback reads.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "drawing/vector_format.h"

namespace hmp::drawing::test {

// Turns a point into a pair, which EXPECT_EQ can compare and print. The comparison is exact, so it
// suits values that doubles hold without rounding.
inline std::pair<double, double> XY(const CZRPoint& p) {
    return {p.x, p.y};
}
// The expected side of such a comparison, written as plain numbers.
inline std::pair<double, double> XY(double x, double y) {
    return {x, y};
}

// Record i is of kind i (0-21); record 22 is a raster without a bitmap.
inline void FillEveryKind(CZRDVectorFormat& picture) {
    // The order of the appends is what makes index and kind agree. A record inserted or moved here
    // shifts all later ones, and lookups by kind would then get the wrong type.
    auto line = std::make_unique<VF_LINE>();
    line->point = CZRPoint(1, 2);
    picture.Append(std::move(line));
    auto arc = std::make_unique<VF_ARC>();
    // Four different edges, so that mixed-up sides or axes show after scaling or loading.
    arc->rect = {10, 20, 30, 40};
    arc->start = 0.5;
    arc->extra = 0.7;
    arc->sweep = 1.0;
    picture.Append(std::move(arc));
    auto group = std::make_unique<VF_GBEGIN>();
    group->fill = true;
    group->stroke = true;
    picture.Append(std::move(group));
    auto start = std::make_unique<VF_GSTART>();
    start->point = CZRPoint(2, 3);
    picture.Append(std::move(start));
    picture.Append(std::make_unique<VF_GEND>());
    picture.Append(std::make_unique<VF_SBEGIN>());
    picture.Append(std::make_unique<VF_SEND>());
    auto text = std::make_unique<VF_TEXT>();
    text->rect = {10, 20, 30, 40};
    text->limit_height = false;
    // Not part of the stored form: copies keep it, while a saved and loaded picture has an empty
    // string here.
    text->text = u"Shadowed words";
    picture.Append(std::move(text));
    auto raster = std::make_unique<VF_RASTER>();
    raster->clip = {1, 2, 4, 5};
    raster->dest = {10, 5, 30, 20};
    raster->image_width = 2;
    raster->image_height = 2;
    raster->clip_flag = true;
    raster->stretch = true;
    raster->image_id = 7;
    raster->angle = 0.5;
    // Handed over as a shared pointer, so the record counts its use of the bitmap and keeps it
    // alive after this function returns.
    auto bitmap = std::make_shared<KVBMContext>();
    // Four different values, one of them with a top byte below 0xFF, so lost or reordered pixels
    // change the result.
    const uint32_t pixels[4] = {0xFFFF0000u, 0xFF00FF00u, 0x80808080u, 0xFF0000FFu};
    bitmap->CreateFromPixels(2, 2, pixels);
    raster->SetBitmap(bitmap);
    picture.Append(std::move(raster));
    auto spline = std::make_unique<VF_SPLINE>();
    // The record has four points; the first keeps its starting value and the other three are set.
    spline->points[1] = CZRPoint(1, 1);
    spline->points[2] = CZRPoint(2, 2);
    spline->points[3] = CZRPoint(4, 4);
    picture.Append(std::move(spline));
    auto ellipse = std::make_unique<VF_ELLIPSE>();
    // Differs from the rectangle record below, so that a mix-up of the two related kinds is
    // visible.
    ellipse->rect = {3, 4, 7, 8};
    picture.Append(std::move(ellipse));
    auto rect = std::make_unique<VF_RECT>();
    rect->rect = {1, 2, 5, 6};
    picture.Append(std::move(rect));
    auto poly = std::make_unique<VF_POLYLINE>();
    poly->points = {{0, 0}, {3, 4}, {5, 5}};
    picture.Append(std::move(poly));
    auto pen = std::make_unique<VF_PEN>();
    pen->color = KV_COLOR(0xFF0000FF);
    pen->width = 3.5;
    pen->line_style = 2;
    picture.Append(std::move(pen));
    auto brush = std::make_unique<VF_BRUSH>();
    brush->color1 = KV_COLOR(0xFF00FF00);
    brush->fill_style = 3;
    picture.Append(std::move(brush));
    auto shadow = std::make_unique<VF_SHADOW>();
    // Two different colours, so a copy that takes one for both is noticed.
    shadow->color1 = KV_COLOR(0xFF112233);
    shadow->color2 = KV_COLOR(0xFF445566);
    shadow->fill_style = 7;
    shadow->angle = 0.25;
    shadow->distance = 10;
    picture.Append(std::move(shadow));
    auto font = std::make_unique<VF_FONT>();
    font->color = KV_COLOR(0xFF808080);
    font->style = 1;
    font->size = 12;
    font->extra = 1.5;
    font->flag = 1;
    // Stored with the font, in contrast to the face name below, which is lost on saving.
    font->format_flags = 0x1000;
    font->face = u"Serif";
    font->flag2 = 1;
    picture.Append(std::move(font));
    auto colors = std::make_unique<VF_TEXTCOLORS>();
    colors->color1 = KV_COLOR(0xFF0000FF);
    colors->color2 = KV_COLOR(0xFFFFFFFF);
    picture.Append(std::move(colors));
    picture.Append(std::make_unique<VF_PATH_BEGIN>());
    picture.Append(std::make_unique<VF_PATH_END>());
    auto clip = std::make_unique<VF_CLIP>();
    clip->mode = 1;
    // Scaling leaves these points as they are, unlike those of the polyline.
    clip->points = {{1, 1}, {2, 2}};
    picture.Append(std::move(clip));
    auto marker = std::make_unique<VF_ASSERT>();
    marker->text = kEndGeometryAssert;
    picture.Append(std::move(marker));
    // Has no bitmap, so its stored form ends with the empty context. It comes last, outside the
    // rule that index equals kind.
    picture.Append(std::make_unique<VF_RASTER>());
}

// Builds the sections of a picture record by record.
class PictureBuilder {
public:
    // Only the reference is kept, so the picture must outlive the builder.
    explicit PictureBuilder(CZRDVectorFormat& picture) : picture_(picture) {}

    // The first section has a VF_SBEGIN of its own too.
    PictureBuilder& Section() {
        picture_.Append(std::make_unique<VF_SBEGIN>());
        return *this;
    }
    PictureBuilder& End() {
        picture_.Append(std::make_unique<VF_SEND>());
        return *this;
    }
    // Applies to nothing by itself: it is one more record in the list, so it belongs before the
    // shapes meant to use it.
    PictureBuilder& Pen(uint32_t rgb, double width, int32_t style = 0) {
        auto pen = std::make_unique<VF_PEN>();
        pen->color = KV_COLOR(rgb);
        pen->width = width;
        pen->line_style = style;
        picture_.Append(std::move(pen));
        return *this;
    }
    PictureBuilder& Brush(uint32_t rgb, int32_t fill_style = 1) {
        auto brush = std::make_unique<VF_BRUSH>();
        // Both colours get the same value, so the brush has one colour whichever of the two is
        // read.
        brush->color1 = KV_COLOR(rgb);
        brush->color2 = KV_COLOR(rgb);
        brush->fill_style = fill_style;
        picture_.Append(std::move(brush));
        return *this;
    }
    // Leaves the fill style at the record's starting value; only colours, angle and distance are
    // chosen here.
    PictureBuilder& Shadow(uint32_t rgb, double angle, double distance) {
        auto shadow = std::make_unique<VF_SHADOW>();
        shadow->color1 = KV_COLOR(rgb);
        shadow->color2 = KV_COLOR(rgb);
        shadow->angle = angle;
        shadow->distance = distance;
        picture_.Append(std::move(shadow));
        return *this;
    }
    // Colour and style are not parameters and stay as the record is created.
    PictureBuilder& Font(const std::u16string& face, double size, int32_t flags = 0) {
        auto font = std::make_unique<VF_FONT>();
        font->face = face;
        font->size = size;
        font->format_flags = flags;
        picture_.Append(std::move(font));
        return *this;
    }
    PictureBuilder& TextColors(uint32_t rgb) {
        auto colors = std::make_unique<VF_TEXTCOLORS>();
        colors->color1 = KV_COLOR(rgb);
        colors->color2 = KV_COLOR(rgb);
        picture_.Append(std::move(colors));
        return *this;
    }
    // Fill and stroke are fixed at the start here, whereas a recording sets them only when
    // EndGroup is called.
    PictureBuilder& Group(bool fill, bool stroke) {
        auto group = std::make_unique<VF_GBEGIN>();
        group->fill = fill;
        group->stroke = stroke;
        picture_.Append(std::move(group));
        return *this;
    }
    // Appends the end without the recording's closing rules, so a group that is empty or has a
    // single record stays in the picture.
    PictureBuilder& GroupEnd() {
        picture_.Append(std::make_unique<VF_GEND>());
        return *this;
    }
    PictureBuilder& Start(double x, double y) {
        auto start = std::make_unique<VF_GSTART>();
        start->point = CZRPoint(x, y);
        picture_.Append(std::move(start));
        return *this;
    }
    PictureBuilder& Line(double x, double y) {
        auto line = std::make_unique<VF_LINE>();
        line->point = CZRPoint(x, y);
        picture_.Append(std::move(line));
        return *this;
    }
    // The arguments are the left, top, right and bottom edges, not a position with width and
    // height.
    PictureBuilder& Rect(double l, double t, double r, double b) {
        auto rect = std::make_unique<VF_RECT>();
        rect->rect = {l, t, r, b};
        picture_.Append(std::move(rect));
        return *this;
    }
    PictureBuilder& Ellipse(double l, double t, double r, double b) {
        auto ellipse = std::make_unique<VF_ELLIPSE>();
        ellipse->rect = {l, t, r, b};
        picture_.Append(std::move(ellipse));
        return *this;
    }
    PictureBuilder& Spline(CZRPoint a, CZRPoint b, CZRPoint c, CZRPoint d) {
        auto spline = std::make_unique<VF_SPLINE>();
        spline->points[0] = a;
        spline->points[1] = b;
        spline->points[2] = c;
        spline->points[3] = d;
        picture_.Append(std::move(spline));
        return *this;
    }
    // Taken by value and moved into the record, so a caller passing a temporary pays for no copy
    // of the points.
    PictureBuilder& Poly(std::vector<CZRPoint> points) {
        auto poly = std::make_unique<VF_POLYLINE>();
        poly->points = std::move(points);
        picture_.Append(std::move(poly));
        return *this;
    }
    PictureBuilder& Text(double l, double t, double r, double b, const std::u16string& text,
                         bool limit = true) {
        auto record = std::make_unique<VF_TEXT>();
        record->rect = {l, t, r, b};
        record->text = text;
        record->limit_height = limit;
        picture_.Append(std::move(record));
        return *this;
    }
    // Returns the record and not the builder, which ends the chain: the caller can then set a
    // bitmap, a clip or an angle on it. The reference is good only as long as the picture keeps
    // the record.
    VF_RASTER& Raster(double l, double t, double r, double b, bool stretch) {
        auto raster = std::make_unique<VF_RASTER>();
        raster->dest = {l, t, r, b};
        raster->stretch = stretch;
        // Taken before the move, because the unique_ptr is empty afterwards; moving it does not
        // change the record's address.
        VF_RASTER& made = *raster;
        picture_.Append(std::move(raster));
        return made;
    }
    // Appends a record with its starting fields, for kinds that have no call of their own here,
    // such as the path begin and end.
    PictureBuilder& Record(int32_t kind) {
        picture_.Append(CZRDVectorFormat::CreateRecord(kind));
        return *this;
    }

private:
    CZRDVectorFormat& picture_;
};

}  // namespace hmp::drawing::test
