/*
 * Checks the brushes, pens and fonts built from style numbers, sizes and units, without drawing
 * anything. InitFillStyle and InitLineStyle write into an object the caller passes, so several
 * tests use one object again and again to see that a new style replaces the old one. Patterns and
 * dashes come from shared tables, which the tests also read directly.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ui/graphics/brush.h"
#include "ui/graphics/font.h"
#include "ui/graphics/pen.h"

namespace {

using namespace hmp::ui;

// The lowest byte is red and the highest is alpha, so this is opaque red and the next one opaque
// blue.
const KV_COLOR kRed(0xFF0000FFu);
const KV_COLOR kBlue(0xFFFF0000u);

// Style 0 paints nothing, 1 is solid, and 2 to 38 take the pattern rows 0 to 36.
TEST(FillStyle, BuildsTheBrushOfEachStyle) {
    CKVBrush brush;
    EXPECT_EQ(CKVBrush::InitFillStyle(brush, 0, kRed, kBlue).kind, kBrushNone);
    EXPECT_FALSE(brush.Paints());
    // Style 0 does not take over the red it was given; the first colour is black.
    EXPECT_EQ(KVColorToArgb(brush.color1), 0xFF000000u);

    CKVBrush::InitFillStyle(brush, 1, kRed, kBlue);
    EXPECT_EQ(brush.kind, kBrushSolid);
    EXPECT_TRUE(brush.color1.IsEqual(kRed));

    for (int32_t style = 2; style <= 38; ++style) {
        CKVBrush::InitFillStyle(brush, style, kRed, kBlue);
        EXPECT_EQ(brush.kind, kBrushPattern) << style;
        // The row is the style minus 2, so style 2 uses row 0 and style 38 uses row 36.
        EXPECT_EQ(brush.pattern, FillPattern(style - 2)) << style;
        EXPECT_EQ(brush.patternSize.cx, 8.0);
        EXPECT_TRUE(brush.color2.IsEqual(kBlue));
    }
    // Spot checks of the table: first, middle and last rows.
    EXPECT_EQ(FillPattern(0)[3], 0x00);
    EXPECT_EQ(FillPattern(12)[0], 0x72);
    EXPECT_EQ(FillPattern(36)[7], 0xFF);
    // Row 37 is the first one past the end of the table.
    EXPECT_EQ(FillPattern(37), nullptr);
}

// The line runs between the middles of two opposite sides: for a height of 50, styles 39 and 40
// stay at y = 25, one rightwards and one leftwards. Styles 41 and 42 do the same vertically at x =
// 50. Width and height differ, so mixed-up axes would show.
TEST(FillStyle, GradientsSpanTheRectangleThroughItsMiddle) {
    const CZRRect rect(0, 0, 100, 50);
    struct Case {
        int32_t style;
        CZRPoint start, end;
    } cases[] = {
        {39, {0, 25}, {100, 25}},
        {40, {100, 25}, {0, 25}},
        {41, {50, 0}, {50, 50}},
        {42, {50, 50}, {50, 0}},
    };
    for (const Case& c : cases) {
        CKVBrush brush;
        CKVBrush::InitFillStyle(brush, c.style, kRed, kBlue, &rect);
        EXPECT_EQ(brush.kind, kBrushGradient) << c.style;
        EXPECT_DOUBLE_EQ(brush.start.x, c.start.x) << c.style;
        EXPECT_DOUBLE_EQ(brush.start.y, c.start.y) << c.style;
        EXPECT_DOUBLE_EQ(brush.end.x, c.end.x) << c.style;
        EXPECT_DOUBLE_EQ(brush.end.y, c.end.y) << c.style;
    }
}

// Styles 39 to 42 need a rectangle, which is not passed here. They then end up like the numbers
// out of range: solid black with white as the second colour, and the given red and blue are not
// used.
TEST(FillStyle, StylesWithoutTheirDataOrOutOfRangeAreSolidBlack) {
    for (int32_t style : {39, 40, 41, 42, 43, 100, -1}) {
        CKVBrush brush;
        CKVBrush::InitFillStyle(brush, style, kRed, kBlue);
        EXPECT_EQ(brush.kind, kBrushSolid) << style;
        EXPECT_EQ(KVColorToArgb(brush.color1), 0xFF000000u) << style;
        EXPECT_EQ(KVColorToArgb(brush.color2), 0xFFFFFFFFu) << style;
    }
}

// The codes 12 and -4 read as 50 percent, the same as code 6.
TEST(Hatch, MasksCoverTheirPercentage) {
    struct Case {
        int32_t code;
        int32_t percent;
    } cases[] = {{0, 5}, {3, 25}, {5, 40}, {6, 50}, {7, 60}, {11, 90}, {12, 50}, {-4, 50}};
    for (const Case& c : cases) {
        EXPECT_EQ(HatchPercent(c.code), c.percent);
        int bits = 0;
        for (int row = 0; row < 8; ++row) {
            bits += __builtin_popcount(HatchMask(c.code)[row]);
        }
        // A mask has 64 bits, and the expected count is rounded to the nearest whole: 5 percent is
        // 3.2 and gives 3, 90 percent is 57.6 and gives 58.
        EXPECT_EQ(bits, (64 * c.percent + 50) / 100) << c.code;
    }
}

// Styles 0 and below draw nothing even with a width of 3, while 1 and 17 are plain solid lines.
TEST(LineStyle, BuildsPensFromTheDashTable) {
    CKVPen pen;
    CKVPen::InitLineStyle(pen, 0, kRed, 3.0);
    EXPECT_FALSE(pen.Draws());
    CKVPen::InitLineStyle(pen, -2, kRed, 3.0);
    EXPECT_FALSE(pen.Draws());
    CKVPen::InitLineStyle(pen, 1, kRed, 3.0);
    EXPECT_EQ(pen.kind, kPenSolid);
    EXPECT_EQ(pen.width, 3.0);
    EXPECT_TRUE(pen.dashes.empty());
    CKVPen::InitLineStyle(pen, 17, kRed, 2.0);
    EXPECT_EQ(pen.kind, kPenSolid);
    EXPECT_TRUE(pen.Draws());

    CKVPen::InitLineStyle(pen, 5, kRed, 1.0);
    ASSERT_EQ(pen.kind, kPenCustom);
    ASSERT_EQ(pen.dashes.size(), 12u);
    // Table lengths are multiplied by 0.3779527559055118, so 10 becomes 3.78 here; in style 16
    // below, 100 becomes 37.8 and 5 becomes 1.89.
    EXPECT_NEAR(pen.dashes[0], 3.7795275590551185, 1e-12);
    CKVPen::InitLineStyle(pen, 16, kRed, 1.0);
    EXPECT_NEAR(pen.dashes[0], 37.795275590551185, 1e-12);
    EXPECT_NEAR(pen.dashes[2], 1.8897637795275593, 1e-12);
    EXPECT_EQ(pen.GetDashArray().size(), 12u);
}

// The dash table is shared, so scaling it on each call would shrink it further: after five calls
// 80 would be about 0.62 instead of 30.24.
TEST(LineStyle, TheDashTableIsScaledOnlyOnce) {
    CKVPen pen;
    for (int i = 0; i < 5; ++i) {
        CKVPen::InitLineStyle(pen, 2, kRed, 1.0);
    }
    EXPECT_NEAR(pen.dashes[0], 80 * 0.3779527559055118, 1e-12);
    EXPECT_NEAR(LineStyleDashes(2)[1], 30 * 0.3779527559055118, 1e-12);
}

// Sizes are turned into pixels at 96 to the inch, so 9 points are 9 * 96 / 72 = 12, and the height
// is reported as a negative number. Six points are 8 pixels and so give the same result as the row
// with 8 pixels.
TEST(Font, ScreenRecordReportsPixelHeights) {
    struct Case {
        double size;
        int32_t unit;
        int32_t height;
    } cases[] = {
        {6, kUnitPoint, -11},   // an 8-pixel cell reads 11
        {8, kUnitPixel, -11},   //
        {8, kUnitPoint, -11},   // 10.67 pixels
        {9, kUnitPoint, -12},   //
        {10, kUnitPixel, -10},  //
        {1, kUnitInch, -96},    //
    };
    for (const Case& c : cases) {
        // Two flags are set and underline is not, so the checks below also show that the flags are
        // kept apart.
        CKVFont font(u"Arial", c.size, kFontBold | kFontItalic, c.unit);
        KVLogFont record;
        ASSERT_TRUE(font.GetLogFont(record));
        EXPECT_EQ(record.height, c.height) << c.size << " unit " << c.unit;
        EXPECT_EQ(record.weight, 700);
        EXPECT_TRUE(record.italic);
        EXPECT_FALSE(record.underline);
        EXPECT_EQ(record.faceName, u"Arial");
    }
    KVLogFont record;
    // A size of zero gives no record, and an unknown unit such as 42 gives a font that is not
    // created.
    EXPECT_FALSE(CKVFont(u"Arial", 0.0).GetLogFont(record));
    EXPECT_FALSE(CKVFont(u"Arial", 10.0, 0, 42).IsCreated());
}

}  // namespace
