// Paints the test card, a picture of everything the painter draws, to testcard.png under the
// build folder for a person to look at, and checks a few of its features.
#include <gtest/gtest.h>
#include <QImage>
#include <QString>

#include <numbers>
#include <string>

#include "ui/qt/gdi_plus_draw.h"

namespace {

using namespace hmp::ui;

constexpr double kPi = std::numbers::pi;
constexpr QRgb kWhite = 0xFFFFFFFFu;

KV_COLOR Rgb(uint8_t r, uint8_t g, uint8_t b) {
    KV_COLOR c;
    KV_COLOR::FromRGB(c, static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) |
                             (static_cast<uint32_t>(b) << 16) | 0xFF000000u);
    return c;
}

const KV_COLOR kNavy = Rgb(20, 40, 120);
const KV_COLOR kCream = Rgb(255, 244, 200);
const KV_COLOR kGrey = Rgb(120, 120, 120);
const KV_COLOR kBlack;
const CKVBrush kInk(kBrushSolid, kBlack, kBlack);
const CKVFont kSmall(u"Arial", 7.5);
const CKVFont kLabel(u"Arial", 9, kFontBold);

std::u16string Number(int n) {
    return QString::number(n).toStdU16String();
}

void Outline(IKVGraphics& g, double x, double y, double w, double h) {
    g.BeginPath();
    g.AddRectangle(x, y, w, h);
    g.StrokePath(CKVPen(kGrey, 1.0, kPenSolid));
}

void Heading(IKVGraphics& g, double x, double y, const char16_t* text) {
    g.DrawTextAt(x, y, text, -1, kLabel, &kInk, nullptr);
}

// 43 numbered fill swatches, 11 to a row.
void FillSwatches(IKVGraphics& g) {
    Heading(g, 10, 8, u"Fill styles 0-42");
    for (int style = 0; style < 43; ++style) {
        const double x = 10 + (style % 11) * 62;
        const double y = 28 + (style / 11) * 58;
        const CZRRect rect(x, y, x + 54, y + 38);
        CKVBrush brush;
        CKVBrush::InitFillStyle(brush, style, kNavy, kCream, &rect);
        g.BeginPath();
        g.AddRectangle(x, y, 54, 38);
        g.FillAndStrokePath(CKVPen(kBlack, 1.0, kPenSolid), brush);
        const std::u16string n = Number(style);
        g.DrawTextBox(x, y + 39, 54, 14, n.c_str(), -1, kSmall, kInk, TextAlignFlags(1, 0));
    }
}

// 17 numbered line styles at width 2.
void LineStyles(IKVGraphics& g) {
    Heading(g, 700, 8, u"Line styles 0-16");
    for (int style = 0; style < 17; ++style) {
        const double y = 34 + style * 13;
        const std::u16string n = Number(style);
        g.DrawTextBox(700, y - 6, 20, 12, n.c_str(), -1, kSmall, kInk, TextAlignFlags(2, 1));
        CKVPen pen;
        CKVPen::InitLineStyle(pen, style, kNavy, 2.0);
        g.BeginPath();
        g.AddLine(728, y, 890, y);
        g.StrokePath(pen);
    }
}

// Text in nine alignments, and a long text wrapped in a box that grows.
void TextAlignments(IKVGraphics& g) {
    Heading(g, 10, 264, u"Text in nine alignments");
    static const char16_t* const kNames[3] = {u"near", u"centre", u"far"};
    for (int v = 0; v < 3; ++v) {
        for (int h = 0; h < 3; ++h) {
            const double x = 10 + h * 128;
            const double y = 284 + v * 62;
            Outline(g, x, y, 120, 54);
            const std::u16string text = std::u16string(kNames[h]) + u" / " + kNames[v];
            g.DrawTextBox(x, y, 120, 54, text.c_str(), -1, kSmall, kInk, TextAlignFlags(h, v));
        }
    }
    Heading(g, 400, 264, u"Wrapped, and a box that grows");
    const char16_t* text =
        u"A project plan is a promise about time; this paragraph wraps by whole words.";
    Outline(g, 400, 284, 150, 54);
    g.DrawTextBox(400, 284, 150, 54, text, -1, kSmall, kInk, 0);
    Outline(g, 560, 284, 130, 6);
    g.DrawTextBox(560, 284, 130, 6, text, -1, kSmall, CKVBrush(kBrushSolid, kNavy, kNavy),
                  kTextGrowBox);
    double width = 0;
    g.DrawTextAt(400, 350, u"Top of the text at y = 350", -1, CKVFont(u"Arial", 12), &kInk, &width);
    g.BeginPath();
    g.AddLine(400, 350, 400 + width, 350);
    g.StrokePath(CKVPen(Rgb(220, 0, 0), 1.0, kPenSolid));
}

// Arcs (clockwise from the x axis), a pie, an ellipse and Bezier curves.
void ArcsAndCurves(IKVGraphics& g) {
    Heading(g, 10, 480, u"Arcs and curves");
    g.SetAntialias(true);
    const CKVPen pen(kNavy, 2.0, kPenSolid);
    for (int i = 0; i < 4; ++i) {
        g.BeginPath();
        g.AddArc(20 + i * 70, 505, 60, 60, 0, (i + 1) * kPi / 2);
        g.StrokePath(pen);
    }
    g.BeginPath();
    g.AddLine(340, 535, 370, 535);
    g.AddArc(310, 505, 60, 60, 0, kPi / 2);
    g.EndFigure(true);
    g.FillAndStrokePath(pen, CKVBrush(kBrushSolid, kCream, kCream));
    g.BeginPath();
    g.AddEllipse(390, 510, 80, 50);
    g.FillAndStrokePath(pen, CKVBrush(kBrushHatch, kNavy, kCream));
    g.BeginPath();
    g.AddBezier(490, 560, 520, 480, 580, 600, 620, 510);
    g.AddBezier(620, 510, 640, 490, 660, 560, 680, 530);
    g.StrokePath(CKVPen(Rgb(200, 60, 0), 3.0, kPenDashDot));
    g.SetAntialias(false);
}

// A group turned by 30 degrees about its corner and clipped to its frame.
void RotatedGroup(IKVGraphics& g) {
    Heading(g, 720, 264, u"Rotated and clipped");
    g.PushTransform();
    g.Translate(760, 300);
    g.Rotate(30);
    Outline(g, 0, 0, 120, 80);
    g.PushClipRect(0, 0, 120, 80);
    g.BeginPath();
    g.AddEllipse(60, 40, 120, 120);  // mostly outside the clip
    g.FillPath(CKVBrush(kBrushSolid, Rgb(230, 120, 30), kBlack));
    g.DrawTextAt(6, 6, u"turned 30°", -1, CKVFont(u"Arial", 11), &kInk, nullptr);
    g.PopClip();
    g.PopTransform();
}

QImage TestCard() {
    QImage image(900, 620, QImage::Format_ARGB32_Premultiplied);
    image.fill(kWhite);
    CKVGdiPlusDraw g(&image);
    FillSwatches(g);
    LineStyles(g);
    TextAlignments(g);
    ArcsAndCurves(g);
    RotatedGroup(g);
    return image;
}

TEST(TestCard, PaintsEverythingAndIsWrittenForALook) {
    const QImage image = TestCard();
    ASSERT_TRUE(image.save(QStringLiteral("testcard.png")));

    // Swatch 1 is solid navy; swatch 0 leaves the paper.
    EXPECT_EQ(image.pixel(10 + 62 + 27, 28 + 19), 0xFF142878u);
    EXPECT_EQ(image.pixel(10 + 27, 28 + 19), kWhite);
    // Swatch 41 runs from navy at its top to cream at its bottom.
    const int x41 = 10 + 8 * 62 + 27;
    const int y41 = 28 + 3 * 58;
    EXPECT_LT(qRed(image.pixel(x41, y41 + 1)), qRed(image.pixel(x41, y41 + 36)));
    // Line style 0 draws nothing; style 1 draws solid.
    for (int x = 730; x < 890; ++x) {
        ASSERT_EQ(image.pixel(x, 34), kWhite) << x;
        ASSERT_NE(image.pixel(x, 47), kWhite) << x;
    }
    // The orange disc (centre (120, 100) in the turned frame) shows only inside the frame: its
    // point (100, 60) lands on (816.6, 402.0) and is painted, its centre lands on (813.9, 446.6)
    // outside the clip and is not.
    EXPECT_EQ(image.pixel(816, 402), 0xFFE6781Eu);
    EXPECT_EQ(image.pixel(814, 447), kWhite);
}

}  // namespace
