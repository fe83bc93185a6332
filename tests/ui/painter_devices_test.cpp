/*
 * Paints one red rectangle per test through CKVGdiPlusDraw over different targets: a widget inside
 * its paint event, an image whose QPainter belongs to the caller, and a null image that cannot be
 * painted on. With a borrowed painter the graphics must go out of scope before the caller's
 * transform and clip are examined. Results are read back as pixels, or as return codes where
 * nothing can be drawn.
 */
#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "ui/qt/gdi_plus_draw.h"

namespace {

using namespace hmp::ui;

// KV_COLOR keeps red in its lowest byte, while QImage::pixel gives ARGB, so this brush reads back
// as 0xFFFF0000.
const CKVBrush kRed(kBrushSolid, KV_COLOR(0xFF0000FFu), KV_COLOR());

void FillRect(IKVGraphics& g, double x, double y, double w, double h) {
    g.BeginPath();
    g.AddRectangle(x, y, w, h);
    g.FillPath(kRed);
}

// A widget that paints through the graphics in its paint event.
class PaintedWidget : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        CKVGdiPlusDraw g(this);
        g.Translate(10, 10);
        FillRect(g, 0, 0, 20, 20);
    }
};

TEST(PainterDevices, PaintsAWidgetInItsPaintEvent) {
    PaintedWidget widget;
    widget.resize(60, 60);
    const QImage shot = widget.grab().toImage();
    // The translation moves the square to device 10 to 30 both ways: (20, 20) is inside, (5, 5)
    // and (40, 40) are outside.
    EXPECT_EQ(shot.pixel(20, 20), 0xFFFF0000u);
    EXPECT_NE(shot.pixel(5, 5), 0xFFFF0000u);
    EXPECT_NE(shot.pixel(40, 40), 0xFFFF0000u);
}

TEST(PainterDevices, ABorrowedPainterGetsItsStateBack) {
    QImage image(50, 50, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setClipRect(0, 0, 40, 50);
    {
        CKVGdiPlusDraw g(&painter);
        g.Translate(5, 0);
        g.Scale(2, 2);
        // In device pixels this is x 5 + 2 * 0 to 5 + 2 * 10, so 5 to 25, and y 0 to 20. Pixel
        // (10, 10) is inside and (30, 10) is not.
        g.PushClipRect(0, 0, 10, 10);  // intersected with the caller's clip
        FillRect(g, 0, 0, 50, 50);
        EXPECT_EQ(g.GetPainter(), &painter);
    }
    EXPECT_TRUE(painter.worldTransform().isIdentity());
    EXPECT_EQ(painter.clipBoundingRect(), QRectF(0, 0, 40, 50));
    painter.fillRect(0, 45, 50, 5, Qt::blue);
    painter.end();
    EXPECT_EQ(image.pixel(10, 10), 0xFFFF0000u);
    EXPECT_EQ(image.pixel(30, 10), 0xFFFFFFFFu);  // beyond the pushed clip
    EXPECT_EQ(image.pixel(39, 47), 0xFF0000FFu);  // the caller's clip again
    EXPECT_EQ(image.pixel(45, 47), 0xFFFFFFFFu);
}

TEST(PainterDevices, AClipPushedOnABorrowedClipPopsBackToIt) {
    QImage image(50, 50, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setClipRect(0, 0, 30, 50);
        CKVGdiPlusDraw g(&painter);
        g.PushClipRect(10, 0, 40, 10);
        g.PopClip();
        // Were the pushed clip still in force, this fill at y 20 to 30 would miss it entirely.
        FillRect(g, 0, 20, 50, 10);
    }
    EXPECT_EQ(image.pixel(5, 25), 0xFFFF0000u);
    EXPECT_EQ(image.pixel(29, 25), 0xFFFF0000u);
    EXPECT_EQ(image.pixel(35, 25), 0xFFFFFFFFu);
}

TEST(PainterDevices, AnInactivePainterDrawsNothingAndSaysSo) {
    QImage null;
    // The cast selects the paint device constructor. QPainter cannot begin on a null image, so the
    // calls below have no active painter.
    CKVGdiPlusDraw g(static_cast<QPaintDevice*>(&null));
    FillRect(g, 0, 0, 10, 10);
    g.PushClipRect(0, 0, 5, 5);
    g.PopClip();
    EXPECT_NE(g.SetAntialias(true), 0);
    double width = -1;
    EXPECT_NE(g.DrawTextAt(0, 0, u"x", -1, CKVFont(u"Arial", 10), nullptr, &width), 0);
    // The failed call leaves the output value alone.
    EXPECT_EQ(width, -1);
}

}  // namespace
