/*
 * Measures and draws text through CKVGdiPlusDraw and judges the drawing by the bounds of its ink
 * instead of by glyph shapes. The PainterText fixture blanks a shared canvas for each Draw, runs
 * the callback and returns the rectangle Ink finds. Expected places come from Width, LineSpacing
 * and the font metrics, so they follow the font in use. A graphics open on the canvas must be gone
 * before Draw is called, since Draw opens its own there.
 */
#include <gtest/gtest.h>
#include <QFontInfo>
#include <QImage>
#include <QRect>

#include <functional>
#include <string>

#include "ui/qt/gdi_plus_draw.h"
#include "ui/qt/paint_values.h"

namespace {

using namespace hmp::ui;

constexpr QRgb kWhite = 0xFFFFFFFFu;
const CKVBrush kInk(kBrushSolid, KV_COLOR(), KV_COLOR());

QImage Blank(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(kWhite);
    return image;
}

// The bounds of every pixel that is not white; empty for a blank image.
QRect Ink(const QImage& image) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != kWhite) {
                // Uniting with the initial null rectangle gives the pixel itself. QRect's right
                // and bottom name the last pixel inside, so the edge below the ink is bottom() +
                // 1.
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

class PainterText : public ::testing::Test {
protected:
    QImage image = Blank(400, 200);
    QImage scratch = Blank(10, 10);  // for measuring beside a graphics open on `image`
    CKVFont font{u"Arial", 12.0};

    double Width(const std::u16string& text) {
        // Qt allows one active painter per image, and a test may call this while its own graphics
        // is open on the canvas.
        CKVGdiPlusDraw g(&scratch);
        double width = -1;
        // A null brush measures without drawing.
        EXPECT_EQ(g.DrawTextAt(0, 0, text.c_str(), -1, font, nullptr, &width), 0);
        return width;
    }
    double LineSpacing() {
        // Uses the canvas's resolution, so the spacing is in the same pixels as the ink.
        return QFontMetricsF(CreateQtFont(font, image.logicalDpiY()), &image).lineSpacing();
    }
    QRect Draw(const std::function<void(IKVGraphics&)>& draw) {
        // Several draws in one test must not add up in the bounds.
        image.fill(kWhite);
        {
            // The block ends the painter before the pixels are read.
            CKVGdiPlusDraw g(&image);
            draw(g);
        }
        return Ink(image);
    }
};

TEST_F(PainterText, ArialIsDrawnWithLiberationSans) {
    // QFontInfo reports the font Qt matched, not the family that was asked for, so this fails
    // where the substitute is not installed.
    EXPECT_EQ(QFontInfo(CreateQtFont(font, 96)).family(), QStringLiteral("Liberation Sans"));
}

TEST_F(PainterText, WidthsGrowWithTheTextAndIgnoreTrailingSpaces) {
    EXPECT_GT(Width(u"WWW"), Width(u"WW"));
    EXPECT_GT(Width(u"WW"), 0.0);
    EXPECT_DOUBLE_EQ(Width(u"ab   "), Width(u"ab"));
    // A lone space is trailing as well, so its width is 0. An inner space does count, as the next
    // line shows.
    EXPECT_EQ(Width(u" "), 0.0);
    EXPECT_GT(Width(u"a b"), Width(u"ab"));
}

TEST_F(PainterText, CharacterWidthsMeasureSpacesBeforeALetter) {
    CKVGdiPlusDraw g(&image);
    double widths[8] = {};
    ASSERT_EQ(g.MeasureCharWidths(u"A B", -1, font, widths, 8), 3);
    EXPECT_DOUBLE_EQ(widths[0], Width(u"A"));
    // A space measured alone gives 0, so its width is taken as the difference it makes in front of
    // a letter.
    EXPECT_DOUBLE_EQ(widths[1], Width(u" A") - Width(u"A"));
    EXPECT_GT(widths[1], 0.0);
    EXPECT_DOUBLE_EQ(widths[2], Width(u"B"));

    struct Case {
        const char16_t* text;
        int32_t length;
        int32_t capacity;
        int32_t stored;
    } cases[] = {
        {u"abcdef", -1, 8, 6},  // up to the terminator
        {u"abcdef", 4, 8, 4},   //
        {u"abcdef", -1, 3, 3},  // the capacity limits
        {u"abcdef", 0, 8, 0},   //
        {u"abcdef", 6, 0, 0},   //
        {nullptr, 4, 8, 0},     //
    };
    for (const Case& c : cases) {
        double out[8];
        // -7 cannot be a width, so a slot that still holds it was not written.
        std::fill(std::begin(out), std::end(out), -7.0);
        EXPECT_EQ(g.MeasureCharWidths(c.text, c.length, font, out, c.capacity), c.stored);
        // The largest count in the table is 6, so this index stays inside the 8 slots.
        EXPECT_EQ(out[c.stored], -7.0);  // nothing written past the count
    }
    EXPECT_EQ(g.MeasureCharWidths(u"abc", -1, font, nullptr, 8), 0);
}

TEST_F(PainterText, DrawTextAtWithoutABrushOnlyMeasures) {
    double width = -1;
    const QRect ink = Draw([&](IKVGraphics& g) {
        EXPECT_EQ(g.DrawTextAt(10, 10, u"Hello", -1, font, nullptr, &width), 0);
    });
    EXPECT_TRUE(ink.isEmpty());
    EXPECT_GT(width, 10.0);

    // A brush that paints nothing returns at once, not even measuring.
    width = -1;
    const CKVBrush none(kBrushNone, KV_COLOR(), KV_COLOR());
    Draw([&](IKVGraphics& g) { g.DrawTextAt(10, 10, u"Hello", -1, font, &none, &width); });
    // The early return still holds the marker -1, unlike the null brush above, which fills in the
    // width.
    EXPECT_EQ(width, -1);
}

TEST_F(PainterText, TextIsPlacedByTheTopOfItsFirstLine) {
    // Measured in a lambda called on the spot, so that its graphics is gone before Draw opens
    // another on the same image.
    const KVFontMetrics m = [&] {
        CKVGdiPlusDraw g(&image);
        KVFontMetrics metrics;
        EXPECT_EQ(g.GetFontMetrics(font, metrics), 0);
        return metrics;
    }();
    double width = 0;
    const QRect ink = Draw([&](IKVGraphics& g) {
        g.DrawTextAt(20, 30, u"HH", 1, font, &kInk, &width);  // length 1: one H
    });
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.top(), 30);
    EXPECT_LE(ink.top(), 30 + m.ascent / 2);
    // H has no part below the baseline, so its ink ends where the ascent does.
    EXPECT_NEAR(ink.bottom() + 1, 30 + m.ascent, 1.5);  // the baseline
    EXPECT_GE(ink.left(), 20);
    EXPECT_LE(ink.right(), 20 + width + 1);
    EXPECT_NEAR(width, Width(u"H"), 1e-9);

    // Lines follow each other by the line spacing.
    const QRect two =
        Draw([&](IKVGraphics& g) { g.DrawTextAt(20, 30, u"H\nH", -1, font, &kInk, nullptr); });
    // Both lowest lines are an H, so the difference of their bottoms is one line spacing.
    EXPECT_NEAR(two.bottom() - ink.bottom(), LineSpacing(), 1.5);
}

TEST_F(PainterText, FontMetricsDescribeTheCell) {
    CKVGdiPlusDraw g(&image);
    KVFontMetrics small;
    KVFontMetrics large;
    ASSERT_EQ(g.GetFontMetrics(CKVFont(u"Arial", 10), small), 0);
    ASSERT_EQ(g.GetFontMetrics(CKVFont(u"Arial", 30), large), 0);
    // Three times the size should give about three times the ascent; asking for more than twice
    // leaves room for rounding.
    EXPECT_GT(large.ascent, 2 * small.ascent);
    EXPECT_GT(small.ascent, small.descent);
    EXPECT_GT(small.descent, 0);
    // Positions count down from the top of the cell: the underline lies between the baseline and
    // the bottom, the strikeout above the baseline.
    EXPECT_GE(small.underlinePosition, small.ascent);
    EXPECT_LE(small.underlinePosition, small.ascent + small.descent);
    EXPECT_GT(small.strikeoutPosition, 0);
    EXPECT_LT(small.strikeoutPosition, small.ascent);
    EXPECT_GE(small.underlineThickness, 1);
    EXPECT_GE(large.strikeoutThickness, small.strikeoutThickness);

    KVFontMetrics untouched;
    untouched.ascent = 77;
    // A negative size fails and must leave the caller's structure as it was.
    EXPECT_NE(g.GetFontMetrics(CKVFont(u"Arial", -3), untouched), 0);
    EXPECT_EQ(untouched.ascent, 77);
}

TEST_F(PainterText, BoxesWrapByWholeLinesWithoutClipping) {
    const std::u16string text = u"one two three four five six seven";
    const double spacing = LineSpacing();
    const QRect wrapped = Draw(
        [&](IKVGraphics& g) { g.DrawTextBox(10, 10, 80, 200, text.c_str(), -1, font, kInk, 0); });
    EXPECT_LE(wrapped.right(), 10 + 80);
    EXPECT_GT(wrapped.height(), 2 * spacing);

    // Only the lines that fit whole: a box of two and a half lines shows two.
    const QRect twoLines = Draw([&](IKVGraphics& g) {
        g.DrawTextBox(10, 10, 80, 2.5 * spacing, text.c_str(), -1, font, kInk, 0);
    });
    EXPECT_LT(twoLines.bottom(), 10 + 2 * spacing);
    // Ink below the first line's end shows that the second line is there; the bound above shows
    // that the third, half of which would fit, is not.
    EXPECT_GT(twoLines.bottom(), 10 + spacing);

    // No wrapping: one line running past the box.
    const QRect oneLine = Draw([&](IKVGraphics& g) {
        g.DrawTextBox(10, 10, 80, 200, text.c_str(), -1, font, kInk, kTextNoWrap);
    });
    EXPECT_GT(oneLine.right(), 10 + 80);
    EXPECT_LT(oneLine.height(), spacing);
}

TEST_F(PainterText, ALowBoxDrawsNothingUnlessItMayGrow) {
    const std::u16string text = u"one two three four five six seven eight";
    const double spacing = LineSpacing();
    const double box = 70;
    const QRect nothing = Draw([&](IKVGraphics& g) {
        // Half a line high, so not one whole line fits.
        g.DrawTextBox(10, 10, box, spacing / 2, text.c_str(), -1, font, kInk, 0);
    });
    EXPECT_TRUE(nothing.isEmpty());

    // Grown to (W / B + 0.99) x H: room for that many whole lines.
    const double single = Width(text);
    // Adding 0.99 before cutting off the fraction rounds up: a width of 200 in a box of 70 gives
    // 2.86 + 0.99 = 3.85, so 3 lines.
    const int lines = static_cast<int>(single / box + 0.99);
    // With fewer lines the growth would hardly be tested.
    ASSERT_GE(lines, 3);
    const QRect grown = Draw([&](IKVGraphics& g) {
        g.DrawTextBox(10, 10, box, spacing / 2, text.c_str(), -1, font, kInk, kTextGrowBox);
    });
    ASSERT_FALSE(grown.isEmpty());
    // The ink must end within the last of the expected lines.
    EXPECT_GT(grown.bottom(), 10 + (lines - 1) * spacing);
    EXPECT_LT(grown.bottom(), 10 + lines * spacing);

    // Text that fits one line needs no growth, and a fitting box is left as it is.
    const QRect fits = Draw([&](IKVGraphics& g) {
        g.DrawTextBox(10, 10, 300, spacing / 2, u"one", -1, font, kInk, kTextGrowBox);
    });
    // The text fits the width, so the box keeps its half line of height and again nothing is
    // drawn.
    EXPECT_TRUE(fits.isEmpty());
}

TEST_F(PainterText, NineAlignmentsPlaceTheTextInTheBox) {
    const QRectF box(50, 40, 300, 120);
    const double spacing = LineSpacing();
    for (int32_t vertical = 0; vertical < 3; ++vertical) {
        for (int32_t horizontal = 0; horizontal < 3; ++horizontal) {
            SCOPED_TRACE(std::to_string(horizontal) + "," + std::to_string(vertical));
            const QRect ink = Draw([&](IKVGraphics& g) {
                g.DrawTextBox(box.x(), box.y(), box.width(), box.height(), u"Middle", -1, font,
                              kInk, TextAlignFlags(horizontal, vertical));
            });
            ASSERT_FALSE(ink.isEmpty());
            const double width = Width(u"Middle");
            // Indices 0, 1 and 2 put none, half or all of the free space before the text. For the
            // top, with a spacing of 18, that gives 40, 40 + 102 / 2 = 91 and 40 + 102 = 142.
            const double left = box.left() + (box.width() - width) * horizontal / 2.0;
            // The first letter's ink starts slightly right of its origin, hence the wide
            // tolerance.
            EXPECT_NEAR(ink.left(), left, 3.0);
            const double top = box.top() + (box.height() - spacing) * vertical / 2.0;
            EXPECT_GE(ink.top(), top - 1);
            EXPECT_LE(ink.bottom(), top + spacing);
        }
    }
}

TEST_F(PainterText, FontsThatWereNotMadeDrawNothing) {
    // No font can be made at size 0, so both calls must report an error and leave the canvas and
    // the width alone.
    const CKVFont bad(u"Arial", 0.0);
    double width = -1;
    const QRect ink = Draw([&](IKVGraphics& g) {
        EXPECT_NE(g.DrawTextAt(10, 10, u"x", -1, bad, &kInk, &width), 0);
        EXPECT_NE(g.DrawTextBox(10, 10, 100, 100, u"x", -1, bad, kInk, 0), 0);
    });
    EXPECT_TRUE(ink.isEmpty());
    EXPECT_EQ(width, -1);
}

}  // namespace
