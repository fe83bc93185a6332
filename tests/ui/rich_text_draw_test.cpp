// The rich-text service drawing through the QPainter painter into images, and richtext.png for
// a person to look at.
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "tests/ui/rich_text_fakes.h"
#include "ui/qt/gdi_plus_draw.h"
#include "ui/qt/rich_text_service.h"

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;

QImage WhiteImage(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so without the fill InkBounds would report leftover
    // memory as ink.
    image.fill(kWhite);
    return image;
}

// The bounds of every pixel that is not white; empty when there is none.
QRect InkBounds(const QImage& image) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != kWhite) {
                // Uniting with the null rectangle gives the other one, so the first inked pixel
                // starts the bounds. QRect's right() and bottom() name the last pixel inside,
                // which is why the tests compare them with a box edge by "less than".
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

// The first paragraph is long enough to wrap at 200 pixels and starts at the left edge, while the
// second ends at the right edge, so together their ink shows both sides of the box. \fs counts
// half points: 24 is 12 points.
const std::u16string kParagraphs =
    u"{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Wide words wrap within the box, WWWW MMMM "
    u"WWWW MMMM WWWW MMMM\\par\\qr right aligned\\par}";

class RichTextDrawTest : public ::testing::Test {
protected:
    // The service is created with a pointer to the view. Members are destroyed in reverse order,
    // so the view must stay declared first to outlive the service.
    hmp::test::HostedRichTextView view;
    std::unique_ptr<IZRRichTextService> service = CreateRichTextService(&view);
};

TEST_F(RichTextDrawTest, TextLandsInsideTheRectangle) {
    QImage image = WhiteImage(400, 300);
    {
        // The inner block destroys the graphics object, and with it the painting on the image,
        // before the pixels are read.
        CKVGdiPlusDraw graphics(&image);
        service->DrawText(&graphics, kParagraphs, CZRRect(50, 40, 250, 280), nullptr);
    }
    const QRect ink = InkBounds(image);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), 50);
    EXPECT_GE(ink.top(), 40);
    EXPECT_LT(ink.right(), 250);
    EXPECT_LT(ink.bottom(), 280);
    // Right-aligned text reaches close to the right edge.
    EXPECT_GT(ink.right(), 230);
}

TEST_F(RichTextDrawTest, ZoomAndScrollOfTheWorldTransformApply) {
    QImage plain = WhiteImage(600, 400);
    QImage zoomed = WhiteImage(600, 400);
    // Draw paints the text loaded here, so both images show the same content; DrawText in the
    // other tests is handed its text with the call.
    service->SetText(kParagraphs);
    {
        CKVGdiPlusDraw graphics(&plain);
        service->Draw(&graphics, CZRRect(0, 0, 200, 150), nullptr);
    }
    {
        CKVGdiPlusDraw graphics(&zoomed);
        // Translate comes before Scale so that the offset is not scaled: a point (x, y) lands at
        // (100+2x, 50+2y), and the 200 wide box covers 100 to 500 across. In the other order the
        // box would start at 200.
        graphics.Translate(100, 50);
        graphics.Scale(2.0, 2.0);
        service->Draw(&graphics, CZRRect(0, 0, 200, 150), nullptr);
    }
    const QRect a = InkBounds(plain);
    const QRect b = InkBounds(zoomed);
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(b.isEmpty());
    EXPECT_GE(b.left(), 100);
    EXPECT_GE(b.top(), 50);
    EXPECT_LT(b.right(), 100 + 400);
    // The same layout, twice as large.
    EXPECT_NEAR(b.width(), 2 * a.width(), 6);
    // The tolerance of 6 pixels leaves room for glyph edges that are rasterised differently at the
    // two sizes.
    EXPECT_NEAR(b.height(), 2 * a.height(), 6);
}

TEST_F(RichTextDrawTest, ClipRectangleClipsAndIsTakenBackAfterwards) {
    struct Case {
        const char* name;
        bool outerClip;
        bool ownClip;
    };
    const Case cases[] = {
        {"no clips", false, false},
        {"own clip only", false, true},
        {"outer clip only", true, false},
        {"both", true, true},
    };
    // Lies strictly inside the text box of 50-250 by 40-280, so the clip has to cut text on its
    // own and the bounds of the box cannot pass for it.
    const CZRRect own(60, 45, 160, 70);
    for (const Case& c : cases) {
        QImage image = WhiteImage(400, 300);
        bool clippingBefore = false;
        bool clippingAfter = false;
        QRegion regionBefore;
        QRegion regionAfter;
        {
            CKVGdiPlusDraw graphics(&image);
            if (c.outerClip) {
                graphics.PushClipRect(0, 0, 300, 250);
            }
            QPainter* painter = graphics.GetPainter();
            // Read after the outer clip is pushed, so the state to be restored includes it. Both
            // readings are taken inside the block, while the painter is still active.
            clippingBefore = painter->hasClipping();
            regionBefore = painter->clipRegion();
            service->DrawText(&graphics, kParagraphs, CZRRect(50, 40, 250, 280),
                              c.ownClip ? &own : nullptr);
            clippingAfter = painter->hasClipping();
            regionAfter = painter->clipRegion();
        }
        EXPECT_EQ(clippingAfter, clippingBefore) << c.name;
        // With an outer clip the flag is true before and after, so only the region tells whether
        // the same clip came back.
        EXPECT_EQ(regionAfter, regionBefore) << c.name;
        const QRect ink = InkBounds(image);
        ASSERT_FALSE(ink.isEmpty()) << c.name;
        if (c.ownClip) {
            EXPECT_GE(ink.left(), 60) << c.name;
            EXPECT_GE(ink.top(), 45) << c.name;
            EXPECT_LT(ink.right(), 160) << c.name;
            EXPECT_LT(ink.bottom(), 70) << c.name;
        } else {
            // Shows that the text really reaches below 70 when uncut; otherwise the limits checked
            // for the own clip would prove nothing. The outer clip of 300 by 250 is wide enough to
            // leave the text past that line.
            EXPECT_GT(ink.bottom(), 70) << c.name << ": without a clip the text is whole";
        }
    }
}

TEST_F(RichTextDrawTest, NothingIsDrawnIntoAnEmptyRectangle) {
    QImage image = WhiteImage(200, 100);
    {
        CKVGdiPlusDraw graphics(&image);
        // Left equals right, so the rectangle has no width although it is 80 high.
        service->DrawText(&graphics, u"text", CZRRect(50, 10, 50, 90), nullptr);
    }
    EXPECT_TRUE(InkBounds(image).isEmpty());
}

// Fonts, colours, alignments and one text wrapped at three widths.
TEST_F(RichTextDrawTest, WritesRichTextPng) {
    QImage image = WhiteImage(960, 660);
    const std::u16string fonts =
        u"{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}{\\f2 Courier New;}}"
        u"\\f0\\fs20 Arial 10 \\b bold\\b0  \\i italic\\i0  \\ul underline\\ulnone  \\strike "
        u"strikeout\\strike0\\par"
        u"\\f1\\fs28 Times New Roman 14 {\\b\\i bold italic}\\par"
        u"\\f2\\fs40 Courier 20\\par"
        u"\\f0\\fs16 Arial 8: caf\\'e9 \\u8364? \\u945?\\u946? tab\\tab stop}";
    // The colour table opens with an empty entry, the automatic colour at index 0. So \cf1 is the
    // red 200, \highlight4 the yellow 255, 240, 0 and \highlight5 the light blue.
    const std::u16string colours =
        u"{\\rtf1{\\colortbl;\\red200\\green0\\blue0;\\red0\\green140\\blue0;\\red0\\green0"
        u"\\blue220;\\red255\\green240\\blue0;\\red170\\green220\\blue255;}\\fs28"
        u"\\cf1 red \\cf2 green \\cf3 blue\\cf0\\par"
        u"{\\highlight4 yellow marker} and {\\cf3\\highlight5 blue on light blue}}";
    const std::u16string alignments =
        u"{\\rtf1\\fs24\\ql Left aligned paragraph\\par\\qc Centred paragraph\\par\\qr Right "
        u"aligned paragraph\\par\\qj Justified paragraph text that runs over more than one line "
        u"so that the spacing of its words stretches to both edges.\\par}";
    const std::u16string wrapped =
        u"{\\rtf1{\\colortbl;\\red200\\green0\\blue0;}\\fs22 The same note wrapped at three "
        u"widths: {\\b the task starts} after its predecessor finishes, and {\\cf1 its cost} is "
        u"rolled up into the phase.}";
    struct Box {
        std::u16string text;
        CZRRect rect;
    };
    // The last three boxes hold the same text at widths 610-490 = 120, 820-620 = 200 and 320-20 =
    // 300.
    const Box boxes[] = {
        {u"Fonts", CZRRect(20, 10, 450, 30)},
        {fonts, CZRRect(20, 35, 450, 230)},
        {u"Colours", CZRRect(490, 10, 940, 30)},
        {colours, CZRRect(490, 35, 940, 230)},
        {u"Alignments", CZRRect(20, 250, 450, 270)},
        {alignments, CZRRect(20, 275, 450, 460)},
        {u"One text at 120, 200 and 300 pixels", CZRRect(490, 250, 940, 270)},
        {wrapped, CZRRect(490, 275, 610, 640)},
        {wrapped, CZRRect(620, 275, 820, 640)},
        {wrapped, CZRRect(20, 480, 320, 640)},
    };
    {
        CKVGdiPlusDraw graphics(&image);
        QPainter* painter = graphics.GetPainter();
        for (const Box& box : boxes) {
            service->DrawText(&graphics, box.text, box.rect, nullptr);
            painter->setPen(QColor(190, 190, 190));
            painter->setBrush(Qt::NoBrush);
            // The frame runs one pixel outside the box, from left-1 to right, so it does not cover
            // text at the edges.
            painter->drawRect(QRectF(box.rect.left - 1, box.rect.top - 1,
                                     box.rect.right - box.rect.left + 1,
                                     box.rect.bottom - box.rect.top + 1));
        }
    }
    // The relative name puts the picture into the working directory of the test run.
    ASSERT_TRUE(image.save("richtext.png"));

    // Features a person would look for: red text in the colours box, the yellow marker.
    auto countNear = [&image](const QRect& area, QColor colour) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // A margin of 40 in every channel also takes in antialiased pixels close to the
                // colour, but not the paler ones near white.
                if (std::abs(c.red() - colour.red()) < 40 &&
                    std::abs(c.green() - colour.green()) < 40 &&
                    std::abs(c.blue() - colour.blue()) < 40) {
                    ++count;
                }
            }
        }
        return count;
    };
    EXPECT_GT(countNear(QRect(490, 35, 450, 195), QColor(200, 0, 0)), 20);
    // The marker fills the area behind its words, so far more pixels are expected than from the
    // thin strokes of red letters. The fonts box holds no yellow and serves as the counter-check.
    EXPECT_GT(countNear(QRect(490, 35, 450, 195), QColor(255, 240, 0)), 200);
    EXPECT_EQ(countNear(QRect(20, 35, 430, 195), QColor(255, 240, 0)), 0);

    // The narrow copies of the text are taller.
    int32_t w120 = 0, h120 = 0, w200 = 0, h200 = 0, w300 = 0, h300 = 0;
    service->MeasureText(w120, h120, wrapped, 120);
    service->MeasureText(w200, h200, wrapped, 200);
    service->MeasureText(w300, h300, wrapped, 300);
    EXPECT_GT(h120, h200);
    EXPECT_GT(h200, h300);
}

}  // namespace
