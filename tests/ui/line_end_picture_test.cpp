// Draws every line-end marker at four angles into markers.png under the build folder, for a
// person to look at, and checks a few of them by their pixels.
#include <gtest/gtest.h>
#include <QDir>
#include <QImage>

#include <cmath>
#include <string>

#include "ui/graphics/line_end.h"
#include "ui/qt/gdi_plus_draw.h"

namespace {

constexpr int32_t kAngles[] = {0, 45, 90, 180};
constexpr double kCell = 36.0;   // one marker at one angle, world units
constexpr double kLabel = 22.0;  // the marker number left of its four cells
constexpr double kBlock = kLabel + 4 * kCell + 10;
constexpr int kBlocksPerRow = 4;
constexpr double kTop = 24.0;
constexpr double kScale = 1.5;  // world units to pixels

// The top-left corner of the cell of a marker at an angle.
CZRPoint Cell(int32_t marker, int angleIndex) {
    return {(marker % kBlocksPerRow) * kBlock + kLabel + angleIndex * kCell,
            kTop + (marker / kBlocksPerRow) * kCell};
}

// The tip: the middle of the cell, shifted against the marker's reach so that the marker and
// its line stay inside the cell.
CZRPoint Tip(int32_t marker, int angleIndex) {
    const CZRPoint cell = Cell(marker, angleIndex);
    const double t = kAngles[angleIndex] * 0.017453292519943295;
    return {cell.x + kCell / 2 - 9 * std::cos(t), cell.y + kCell / 2 - 9 * std::sin(t)};
}

const KV_COLOR& MarkerColour() {
    static const KV_COLOR colour(0xFF8C3A00);  // 0xAABBGGRR: a dark blue
    return colour;
}

QImage DrawAllMarkers() {
    const int width = static_cast<int>(kBlocksPerRow * kBlock * kScale) + 1;
    const int height = static_cast<int>((kTop + 16 * kCell) * kScale) + 1;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    CKVGdiPlusDraw graphics(&image);
    graphics.SetAntialias(true);
    graphics.Scale(kScale, kScale);
    const CKVFont font(u"Arial", 7.0, 0, hmp::ui::kUnitPoint);
    const CKVBrush black;
    const CKVPen line(KV_COLOR(0xFF999999), 1.0, hmp::ui::kPenSolid);
    const std::u16string heading = u"markers 0-61, each at angles 0, 45, 90 and 180 degrees";
    graphics.DrawTextAt(4, 4, heading.c_str(), -1, font, &black, nullptr);
    for (int32_t marker = 0; marker < hmp::ui::kLineEndCount; ++marker) {
        const std::string digits = std::to_string(marker);
        const std::u16string number(digits.begin(), digits.end());
        const CZRPoint first = Tip(marker, 0);
        graphics.DrawTextAt((marker % kBlocksPerRow) * kBlock + 2, first.y - 5, number.c_str(), -1,
                            font, &black, nullptr);
        for (int a = 0; a < 4; ++a) {
            const CZRPoint tip = Tip(marker, a);
            const double t = kAngles[a] * 0.017453292519943295;
            // The line runs from its far end to the tip: along the table's x axis.
            graphics.BeginPath();
            graphics.AddLine(tip.x + 26 * std::cos(t), tip.y + 26 * std::sin(t), tip.x, tip.y);
            graphics.StrokePath(line);
            DrawLineEnd(graphics, tip.x, tip.y, marker, kAngles[a], MarkerColour(),
                        CKVPen(KV_COLOR(), 1.0, hmp::ui::kPenSolid));
        }
    }
    return image;
}

bool IsMarkerColour(QRgb pixel) {
    // Anti-aliased edges blend with white; the body of a shape is the colour itself.
    return qAlpha(pixel) == 255 && qRed(pixel) == 0x00 && qGreen(pixel) == 0x3A &&
           qBlue(pixel) == 0x8C;
}

QRgb At(const QImage& image, double worldX, double worldY) {
    return image.pixel(static_cast<int>(worldX * kScale), static_cast<int>(worldY * kScale));
}

}  // namespace

TEST(LineEndPicture, AllMarkersAtFourAngles) {
    const QImage image = DrawAllMarkers();
    QDir().mkpath(QStringLiteral("pictures"));
    const QString path = QDir(QStringLiteral("pictures")).absoluteFilePath("markers.png");
    ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();

    const double k = hmp::ui::kLineEndScale;
    // Marker 12 at angle 0: a filled disc whose centre is one radius behind the tip; marker 13
    // the same circle only stroked. Looked at half a radius off the line through the centre.
    const CZRPoint disc = Tip(12, 0);
    EXPECT_TRUE(IsMarkerColour(At(image, disc.x + 25 * k, disc.y + 12 * k)));
    EXPECT_TRUE(IsMarkerColour(At(image, disc.x + 25 * k, disc.y - 12 * k)));
    const CZRPoint ring = Tip(13, 0);
    EXPECT_EQ(At(image, ring.x + 25 * k, ring.y + 12 * k), qRgb(255, 255, 255));
    EXPECT_TRUE(IsMarkerColour(At(image, ring.x + 25 * k, ring.y + 25 * k)) ||
                IsMarkerColour(At(image, ring.x + 25 * k, ring.y + 25 * k - 0.5)));
    // Marker 2 at angle 90: the triangle opens downwards from the tip.
    const CZRPoint arrow = Tip(2, 2);
    EXPECT_TRUE(IsMarkerColour(At(image, arrow.x, arrow.y + 20 * k)));
    EXPECT_FALSE(IsMarkerColour(At(image, arrow.x, arrow.y - 5 * k)));
    // Marker 17 at angle 180: the triangle lies left of the tip.
    const CZRPoint left = Tip(17, 3);
    EXPECT_TRUE(IsMarkerColour(At(image, left.x - 40 * k, left.y)));
    // Markers 0 and 61 leave no marker colour in their cells.
    for (const int32_t marker : {0, 61}) {
        for (int a = 0; a < 4; ++a) {
            const CZRPoint cell = Cell(marker, a);
            for (double dy = 0; dy < kCell; dy += 0.5) {
                for (double dx = 0; dx < kCell; dx += 0.5) {
                    ASSERT_FALSE(IsMarkerColour(At(image, cell.x + dx, cell.y + dy)))
                        << marker << " at " << kAngles[a];
                }
            }
        }
    }
}
