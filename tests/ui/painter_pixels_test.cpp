/*
 * Renders small images through CKVGdiPlusDraw and compares single pixels, pixel counts and run
 * lengths with values worked out by hand or read from the pattern tables. Paint prepares a white
 * canvas, runs a drawing callback over it and returns the image, and most tests inspect that image
 * with Painted, PaintedCount or Runs. The tests go from brushes and pens to path figures,
 * transforms, the clip and transform stacks and stored path objects. Expected colours are QRgb
 * values, whose byte order differs from that of KV_COLOR.
 */
#include <gtest/gtest.h>
#include <QImage>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "platform/debug_assert.h"
#include "ui/qt/gdi_plus_draw.h"

namespace {

using namespace hmp::ui;

// Red sits in the lowest byte of a KV_COLOR and in the third byte of a QRgb. So kRed is expected
// in the image as 0xFFFF0000 and kBlue as 0xFF0000FF, which looks swapped when the two notations
// stand side by side.
const KV_COLOR kRed(0xFF0000FFu);
const KV_COLOR kBlue(0xFFFF0000u);
const KV_COLOR kBlack;
constexpr QRgb kWhite = 0xFFFFFFFFu;

QImage Paint(int w, int h, const std::function<void(IKVGraphics&)>& draw) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // Painted and the helpers built on it treat white as untouched, so the canvas has to start
    // opaque white.
    image.fill(kWhite);
    CKVGdiPlusDraw graphics(&image);
    draw(graphics);
    return image;
}

void FillRect(IKVGraphics& g, const CKVBrush& brush, double x, double y, double w, double h) {
    g.BeginPath();
    g.AddRectangle(x, y, w, h);
    g.FillPath(brush);
}

bool Painted(const QImage& image, int x, int y) {
    // An edge pixel that is only partly covered counts as painted too, whereas white ink would go
    // unnoticed.
    return image.pixel(x, y) != kWhite;
}

int PaintedCount(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += Painted(image, x, y) ? 1 : 0;
        }
    }
    return count;
}

TEST(PainterPixels, PatternStyleTwoPaintsColourOneOnRowThreeOfEvery8) {
    const QImage image = Paint(24, 24, [](IKVGraphics& g) {
        CKVBrush brush;
        FillRect(g, CKVBrush::InitFillStyle(brush, 2, kRed, kBlue), 0, 0, 24, 24);
    });
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            // Rows 3, 11 and 19 are red and the other 21 are blue. ASSERT stops at the first wrong
            // pixel instead of reporting up to 576 of them.
            ASSERT_EQ(image.pixel(x, y), y % 8 == 3 ? 0xFFFF0000u : 0xFF0000FFu) << x << "," << y;
        }
    }
}

TEST(PainterPixels, PatternsFollowTheirBitsAcrossTheTable) {
    for (int32_t style = 2; style <= 38; ++style) {
        // Twice the 8 pixel tile in both directions, so the repeat is tested as well.
        const QImage image = Paint(16, 16, [&](IKVGraphics& g) {
            CKVBrush brush;
            FillRect(g, CKVBrush::InitFillStyle(brush, style, kRed, kBlue), 0, 0, 16, 16);
        });
        // The table counts from zero: style 2 reads pattern 0 and style 38 reads pattern 36.
        const uint8_t* rows = FillPattern(style - 2);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                // The highest bit is the leftmost pixel. At x = 10 the shift is 10 % 8 = 2, which
                // tests bit 0x20. A set bit shows the second colour, here blue, and a clear bit
                // the first.
                const bool one = (rows[y % 8] & (0x80 >> (x % 8))) != 0;
                ASSERT_EQ(image.pixel(x, y), one ? 0xFF0000FFu : 0xFFFF0000u)
                    << "style " << style << " at " << x << "," << y;
            }
        }
    }
}

TEST(PainterPixels, HatchesShowTheForeColourOnTheirMask) {
    const QImage image = Paint(8, 8, [](IKVGraphics& g) {
        CKVBrush brush(kBrushHatch, kRed, kBlue);
        brush.hatch = 3;  // 25 percent
        FillRect(g, brush, 0, 0, 8, 8);
    });
    int fore = 0;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Unlike the fill patterns above, a set bit here shows the first colour of the brush.
            const bool set = (HatchMask(3)[y] & (0x80 >> x)) != 0;
            EXPECT_EQ(image.pixel(x, y), set ? 0xFFFF0000u : 0xFF0000FFu);
            fore += set ? 1 : 0;
        }
    }
    // 16 of the 64 pixels are 25 percent.
    EXPECT_EQ(fore, 16);
}

TEST(PainterPixels, VerticalGradientRunsDownTheMiddleAndRepeats) {
    // Half as high as the image, so rows 50 to 99 show what happens past the end of the gradient.
    const CZRRect rect(0, 0, 100, 50);
    const QImage image = Paint(100, 100, [&](IKVGraphics& g) {
        CKVBrush brush;
        FillRect(g, CKVBrush::InitFillStyle(brush, 41, kRed, kBlue, &rect), 0, 0, 100, 100);
    });
    // Row 0 is sampled near its centre, 0.5 / 50 or 1 percent of the way, so red is still about
    // 252 and blue about 3.
    EXPECT_GT(qRed(image.pixel(50, 0)), 240);
    EXPECT_LT(qBlue(image.pixel(50, 0)), 15);
    EXPECT_GT(qBlue(image.pixel(50, 49)), 240);
    // The centre of row 25 is at 25.5 / 50 = 51 percent, where red is near 125; the tolerance
    // covers rounding and interpolation.
    EXPECT_NEAR(qRed(image.pixel(50, 25)), 128, 12);
    // Constant across, falling red down the rectangle.
    EXPECT_EQ(image.pixel(0, 20), image.pixel(99, 20));
    EXPECT_GT(qRed(image.pixel(50, 10)), qRed(image.pixel(50, 40)));
    // Beyond the end point the gradient starts again.
    EXPECT_GT(qRed(image.pixel(50, 51)), 230);
}

TEST(PainterPixels, HorizontalGradientRunsAcrossTheMiddle) {
    const CZRRect rect(0, 0, 100, 50);
    const QImage image = Paint(100, 50, [&](IKVGraphics& g) {
        CKVBrush brush;
        FillRect(g, CKVBrush::InitFillStyle(brush, 39, kRed, kBlue, &rect), 0, 0, 100, 50);
    });
    EXPECT_GT(qRed(image.pixel(0, 25)), 240);
    EXPECT_GT(qBlue(image.pixel(99, 25)), 235);
    // The colour must not change down a column, since the gradient runs along x.
    EXPECT_EQ(image.pixel(30, 0), image.pixel(30, 49));
}

TEST(PainterPixels, FallbackStylesAreSolidBlackAndStyleZeroPaintsNothing) {
    // Both styles disregard the two colours passed in. Style 40 lies between the gradient styles
    // 39 and 41 and still gives black.
    for (int32_t style : {40, 43}) {
        const QImage image = Paint(10, 10, [&](IKVGraphics& g) {
            CKVBrush brush;
            FillRect(g, CKVBrush::InitFillStyle(brush, style, kRed, kBlue), 0, 0, 10, 10);
        });
        EXPECT_EQ(image.pixel(5, 5), 0xFF000000u) << style;
    }
    const QImage none = Paint(10, 10, [](IKVGraphics& g) {
        CKVBrush brush;
        FillRect(g, CKVBrush::InitFillStyle(brush, 0, kRed, kBlue), 0, 0, 10, 10);
    });
    EXPECT_EQ(PaintedCount(none), 0);
}

TEST(PainterPixels, TransparentColoursBlendAndOpaqueKindsIgnoreAlpha) {
    KV_COLOR halfRed;
    // Half opaque red over white: green drops to about 255 * (1 - 128 / 255) = 127, while red
    // stays at 255 because both layers have it in full.
    KV_COLOR::FromRGB(halfRed, 0x000000FFu, 128);
    KV_COLOR kindOneLowAlpha(0x000000FFu);  // alpha byte 0, but kind 1 paints opaque
    const QImage image = Paint(20, 10, [&](IKVGraphics& g) {
        FillRect(g, CKVBrush(kBrushSolid, halfRed, kBlack), 0, 0, 10, 10);
        FillRect(g, CKVBrush(kBrushSolid, kindOneLowAlpha, kBlack), 10, 0, 10, 10);
    });
    EXPECT_NEAR(qGreen(image.pixel(5, 5)), 127, 2);
    EXPECT_EQ(qRed(image.pixel(5, 5)), 255);
    EXPECT_EQ(image.pixel(15, 5), 0xFFFF0000u);
}

// Lengths of the painted runs along row y.
std::vector<int> Runs(const QImage& image, int y) {
    // A row of white, ink, ink, white, ink gives {2, 1}.
    std::vector<int> runs;
    int run = 0;
    for (int x = 0; x < image.width(); ++x) {
        if (Painted(image, x, y)) {
            ++run;
        } else if (run > 0) {
            runs.push_back(run);
            run = 0;
        }
    }
    // A run touching the right edge has no white pixel after it to end it, so it is stored here.
    if (run > 0) {
        runs.push_back(run);
    }
    return runs;
}

QImage LineImage(int32_t lineStyle, double width) {
    return Paint(200, 20, [&](IKVGraphics& g) {
        CKVPen pen;
        CKVPen::InitLineStyle(pen, lineStyle, kBlack, width);
        g.BeginPath();
        // y = 10 is the boundary between pixel rows 9 and 10. A pen one pixel wide may land on
        // either row, which is why callers look at both; at width 2 it covers the two of them.
        g.AddLine(0, 10, 200, 10);
        g.StrokePath(pen);
    });
}

TEST(PainterPixels, LineStylesDashByTheTable) {
    EXPECT_EQ(PaintedCount(LineImage(0, 1.0)), 0);
    // A solid line gives one unbroken run in one of the two rows and none in the other.
    EXPECT_EQ(Runs(LineImage(1, 1.0), 9).size() + Runs(LineImage(1, 1.0), 10).size(), 1u);

    // Style 5: 10/10 tenths of a millimetre, about 3.78 pixels on and off at width 1.
    const QImage dotted = LineImage(5, 1.0);
    std::vector<int> runs = Runs(dotted, 9);
    if (runs.empty()) {
        runs = Runs(dotted, 10);
    }
    ASSERT_GE(runs.size(), 20u);
    // Dash ends fall between pixels, so a dash of 3.78 pixels shows as 3 to 5 painted ones.
    for (int run : runs) {
        EXPECT_GE(run, 3);
        EXPECT_LE(run, 5);
    }
    // 200 pixels hold 200 / 7.56 = 26.5 periods.
    EXPECT_NEAR(static_cast<double>(runs.size()), 26.5, 1.0);

    // The width multiplies the dashes: style 2 (8 mm dash, 3 mm gap) at width 2 is 60.5 pixels
    // on and 22.7 off, so 200 pixels hold two whole dashes and part of a third.
    const QImage wide = LineImage(2, 2.0);
    const std::vector<int> wideRuns = Runs(wide, 10);
    // The dashes start near 0, 83.1 and 166.3. The third is cut off at 200 after about 34 pixels,
    // so its length is not compared.
    ASSERT_EQ(wideRuns.size(), 3u);
    EXPECT_NEAR(wideRuns[0], 60.5, 1.5);
    EXPECT_NEAR(wideRuns[1], 60.5, 1.5);
}

TEST(PainterPixels, FillAndStrokeWithAnInvisiblePenStillFills) {
    const QImage image = Paint(20, 20, [](IKVGraphics& g) {
        g.BeginPath();
        g.AddRectangle(2, 2, 16, 16);
        CKVPen pen;
        // Line style 0 draws nothing, but it must not take the fill down with it.
        CKVPen::InitLineStyle(pen, 0, kBlack, 1.0);
        g.FillAndStrokePath(pen, CKVBrush(kBrushSolid, kRed, kBlue));
    });
    EXPECT_EQ(image.pixel(10, 10), 0xFFFF0000u);
}

TEST(PainterPixels, ArcsAndLinesJoinAnOpenFigure) {
    // A pie: line from the centre, a clockwise quarter arc, closed and filled.
    const QImage image = Paint(100, 100, [](IKVGraphics& g) {
        g.BeginPath();
        g.AddLine(50, 50, 90, 50);
        // The arc lies in the box from (10, 10) to (90, 90), and angle 0 is its right side, (90,
        // 50), exactly where the line ended. Angles are in radians here, whereas Rotate takes
        // degrees. With y pointing down, a positive sweep goes clockwise on the screen to (50,
        // 90).
        g.AddArc(10, 10, 80, 80, 0, std::numbers::pi / 2);
        // Closing draws the edge from (50, 90) back to the centre, which completes the pie.
        g.EndFigure(true);
        g.FillPath(CKVBrush(kBrushSolid, kRed, kBlue));
    });
    EXPECT_TRUE(Painted(image, 70, 60));   // lower right quarter
    EXPECT_FALSE(Painted(image, 70, 40));  // upper right stays empty
    EXPECT_FALSE(Painted(image, 30, 60));
}

TEST(PainterPixels, RectanglesAndEllipsesAreFiguresOfTheirOwn) {
    // A line, then a rectangle, then another line: the lines do not join the rectangle.
    CZRPoint last;
    const QImage image = Paint(60, 60, [&](IKVGraphics& g) {
        g.BeginPath();
        g.AddLine(0, 0, 10, 0);
        g.AddRectangle(20, 20, 10, 10);
        g.AddEllipse(40, 40, 10, 10);
        g.AddLine(0, 59, 10, 59);
        // Asked after the last AddLine, so the answer is that line's end and not a point of the
        // ellipse.
        g.GetLastPoint(last);
        g.StrokePath(CKVPen(kBlack, 1.0, kPenSolid));
    });
    // Nothing drawn between the figures (a join from (10, 0) to (20, 20) would cross (15, 10)).
    EXPECT_FALSE(Painted(image, 15, 10));
    // Lies between the rectangle's corner (30, 30) and the ellipse's box, where a join of the two
    // would run.
    EXPECT_FALSE(Painted(image, 35, 35));
    EXPECT_FALSE(Painted(image, 25, 45));
    EXPECT_DOUBLE_EQ(last.x, 10);
    EXPECT_DOUBLE_EQ(last.y, 59);
}

TEST(PainterPixels, TranslateThenRotateTurnsAboutTheTranslatedOrigin) {
    const QImage image = Paint(40, 40, [](IKVGraphics& g) {
        g.Translate(10, 0);
        // The later call acts first on a point: local (x, y) becomes (-y, x) and then (10 - y, x),
        // so the corner (20, 5) lands on (5, 20). In the opposite order the rectangle would cover
        // x -5 to 0, off the image.
        g.Rotate(90);
        FillRect(g, CKVBrush(kBrushSolid, kRed, kBlue), 0, 0, 20, 5);
    });
    // Local x runs down the screen, local y to the left: device x 5-10, y 0-20.
    EXPECT_TRUE(Painted(image, 7, 10));
    EXPECT_FALSE(Painted(image, 12, 10));
    EXPECT_FALSE(Painted(image, 7, 25));
    // 5 x 20 pixels; the quarter turn must neither lose nor add an edge row.
    EXPECT_EQ(PaintedCount(image), 100);
}

TEST(PainterPixels, RotateAtKeepsItsPoint) {
    const QImage image = Paint(40, 40, [](IKVGraphics& g) {
        // A half turn about (20, 20) sends (x, y) to (40 - x, 40 - y), so the square from 20 to 30
        // ends up at 10 to 20.
        g.RotateAt(180, 20, 20);
        FillRect(g, CKVBrush(kBrushSolid, kRed, kBlue), 20, 20, 10, 10);
    });
    // The square beside (20, 20) turns to the other side of it.
    EXPECT_TRUE(Painted(image, 15, 15));
    EXPECT_FALSE(Painted(image, 25, 25));
    EXPECT_EQ(PaintedCount(image), 100);
}

TEST(PainterPixels, AClipPushedUnderATransformSurvivesPopTransform) {
    const QImage image = Paint(100, 40, [](IKVGraphics& g) {
        g.PushTransform();
        g.Translate(50, 0);
        // Fixed in device pixels when pushed: x 50 to 70, y 0 to 20. If it followed the transform,
        // the pop below would move it to x 0 to 20 and leave (60, 10) white.
        g.PushClipRect(0, 0, 20, 20);
        g.PopTransform();
        FillRect(g, CKVBrush(kBrushSolid, kRed, kBlue), 0, 0, 100, 40);
        g.PopClip();
        FillRect(g, CKVBrush(kBrushSolid, kBlue, kBlue), 0, 30, 100, 10);
    });
    EXPECT_EQ(image.pixel(60, 10), 0xFFFF0000u);
    EXPECT_FALSE(Painted(image, 40, 10));
    EXPECT_FALSE(Painted(image, 75, 10));
    EXPECT_FALSE(Painted(image, 60, 25));
    // After the pop nothing clips.
    EXPECT_EQ(image.pixel(5, 35), 0xFF0000FFu);
    EXPECT_EQ(image.pixel(95, 35), 0xFF0000FFu);
}

TEST(PainterPixels, NestedClipsIntersectAndPopBackInOrder) {
    const QImage image = Paint(100, 100, [](IKVGraphics& g) {
        g.PushClipRect(10, 10, 60, 60);
        g.Translate(30, 30);
        g.Rotate(45);
        // Half the diagonal is 10 * sqrt(2) = 14.1, so the lower tip reaches y = 44.1 and (30, 42)
        // is inside. The point (20, 20) is 10 + 10 = 20 away along the axes, more than 14.1, and
        // falls outside.
        g.PushClipRect(-10, -10, 20, 20);  // a diamond about (30, 30)
        // The turn and the shift are undone in reverse order, so both fills below use device
        // coordinates while the diamond stays in force as a clip.
        g.Rotate(-45);
        g.Translate(-30, -30);
        FillRect(g, CKVBrush(kBrushSolid, kRed, kBlue), 0, 0, 100, 100);
        g.PopClip();
        // The outer clip ends at 70, so of this square just 60 to 70 is painted: (65, 65) is blue
        // and (80, 80) stays white.
        FillRect(g, CKVBrush(kBrushSolid, kBlue, kBlue), 60, 60, 40, 40);
        g.PopClip();
    });
    EXPECT_EQ(image.pixel(30, 30), 0xFFFF0000u);
    EXPECT_EQ(image.pixel(30, 42), 0xFFFF0000u);  // tip of the diamond
    EXPECT_FALSE(Painted(image, 20, 20));         // corner of the square around it
    EXPECT_EQ(image.pixel(65, 65), 0xFF0000FFu);  // inside the outer clip only
    EXPECT_FALSE(Painted(image, 80, 80));
}

// The handler's signature has no room for a context pointer, so the count has to be a global.
int g_asserts = 0;
void CountAssert(const char*, const char*, const char*, int) {
    ++g_asserts;
}

TEST(PainterPixels, PopsOnEmptyStacksAreIgnored) {
    // The handler is shared by the whole process. The previous one is kept and put back below so
    // that later tests do not count into this one.
    const auto previous = hmp::platform::SetDebugAssertHandler(&CountAssert);
    g_asserts = 0;
    const QImage image = Paint(40, 40, [](IKVGraphics& g) {
        g.Translate(20, 0);
        g.PushClipRect(0, 0, 10, 10);
        g.PopClip();
        // This pop and the PopTransform below have no matching push. Each raises one debug assert,
        // hence the 2 expected in builds without NDEBUG, and neither may change the drawing state.
        g.PopClip();
        g.PopTransform();
        FillRect(g, CKVBrush(kBrushSolid, kRed, kBlue), 0, 0, 10, 40);
    });
    hmp::platform::SetDebugAssertHandler(previous);
#ifndef NDEBUG
    EXPECT_EQ(g_asserts, 2);
#endif
    // The fill covers x 20 to 30, so the translation outlived the stray pops. y = 30 also lies
    // below the clip that was properly popped.
    EXPECT_TRUE(Painted(image, 25, 30));
    EXPECT_FALSE(Painted(image, 5, 30));
}

TEST(PainterPixels, PathObjectsFillOnlyWhenClosed) {
    KVPathElementList open;
    open.Add(kPathBegin);
    // Coordinates are fractions of the box given to DrawPathObject: in a box of 50, 0.1 is 5 and
    // 0.9 is 45.
    open.Add(kPathMove, 0.1, 0.1);
    open.Add(kPathLine, 0.9, 0.1);
    open.Add(kPathLine, 0.9, 0.9);
    open.Add(kPathLine, 0.1, 0.9);
    // Copied before the closing element is added, so the two lists differ in that element alone.
    KVPathElementList closed = open;
    closed.Add(kPathCloseFigure);
    const CKVPen pen(kBlack, 1.0, kPenSolid);
    const CKVBrush brush(kBrushSolid, kRed, kBlue);
    const QImage a =
        Paint(50, 50, [&](IKVGraphics& g) { g.DrawPathObject(open, 0, 0, 50, 50, &pen, &brush); });
    const QImage b = Paint(
        50, 50, [&](IKVGraphics& g) { g.DrawPathObject(closed, 0, 0, 50, 50, &pen, &brush); });
    EXPECT_FALSE(Painted(a, 25, 25));
    // The open path is still stroked along its top edge; just the fill is left out.
    EXPECT_TRUE(Painted(a, 25, 5));
    EXPECT_EQ(b.pixel(25, 25), 0xFFFF0000u);
    // The edge is black, not red, because the stroke goes over the fill.
    EXPECT_EQ(b.pixel(25, 5), 0xFF000000u);
}

TEST(PainterPixels, DeviceFactsOfTheGraphics) {
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    // 11811 * 0.0254 = 299.9994, which Qt rounds to 300.
    image.setDotsPerMeterY(11811);  // 300 dots per inch
    // The second argument is the initial value of the output flag.
    CKVGdiPlusDraw g(&image, true);
    EXPECT_EQ(g.GetDpiY(), 300);
    EXPECT_TRUE(g.GetOutputFlag());
    g.SetOutputFlag(false);
    EXPECT_FALSE(g.GetOutputFlag());
    EXPECT_FALSE(g.IsPathOpen());
    g.BeginPath();
    EXPECT_TRUE(g.IsPathOpen());
    EXPECT_EQ(g.SetAntialias(true), 0);
    EXPECT_TRUE(g.GetPainter()->testRenderHint(QPainter::Antialiasing));
}

}  // namespace
