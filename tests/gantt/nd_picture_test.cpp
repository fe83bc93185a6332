// Network boxes painted with the chart kernel's node style through the QPainter backend into
// network-box.png under the build folder, for a person to look at: an open box, a closed one, a
// selected one and a drag preview. Checked by features, never pixel by pixel.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QImage>

#include "chart_kernel_fixture.h"
#include "gantt/nd_item_drawing.h"
#include "ui/qt/gdi_plus_draw.h"

namespace hmp::gantt::test {
namespace {

constexpr double kScale = 2.0;

QColor At(const QImage& image, double x, double y) {
    return image.pixelColor(static_cast<int>(x * kScale), static_cast<int>(y * kScale));
}

void Fill(CQLDNDItemDrawing* box, const std::u16string& name) {
    box->SetName(name);
    box->SetStart(u"1/2/23");
    box->SetFinish(u"1/4/23");
    box->SetDuration(u"3 days");
    box->SetCost(u"$1,200.00");
    box->SetEarlyStart(u"1/2/23");
    box->SetEarlyFinish(u"1/4/23");
    box->SetEarlySlack(u"0 days");
    box->SetLateStart(u"1/3/23");
    box->SetLateFinish(u"1/5/23");
    box->SetLateSlack(u"1 day");
}

TEST(NetworkBoxPicture, OpenClosedSelectedAndPreview) {
    ChartKernel k;
    //  (10,10) open          (260,10) both closed
    //  (10,170) selected     (260,170) preview, first section closed
    CQLDNDItemDrawing* open = k.Manager().CreateNetworkNode();
    CQLDNDItemDrawing* closed = k.Manager().CreateNetworkNode();
    CQLDNDItemDrawing* selected = k.Manager().CreateNetworkNode();
    CQLDNDItemDrawing* preview = k.Manager().CreateNetworkNode();
    open->SetOrigin(CZRPoint(10, 10));
    closed->SetOrigin(CZRPoint(260, 10));
    selected->SetOrigin(CZRPoint(10, 170));
    preview->SetOrigin(CZRPoint(260, 170));
    Fill(open, u"Prepare the site for building works");
    Fill(closed, u"Closed box");
    Fill(selected, u"Selected box");
    Fill(preview, u"Preview");
    closed->GetTaskInfoToggle()->Click(CZRPoint(1, 1));
    closed->GetDatesToggle()->Click(CZRPoint(1, 1));
    preview->GetTaskInfoToggle()->Click(CZRPoint(1, 1));
    selected->SetSelected(true);
    preview->SetTemporary(true);

    QImage image(static_cast<int>(500 * kScale), static_cast<int>(320 * kScale),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        CKVGdiPlusDraw graphics(&image);
        graphics.Scale(kScale, kScale);
        k.Manager().DrawContent(graphics, nullptr);
    }
    QDir().mkpath(QStringLiteral("pictures"));
    ASSERT_TRUE(image.save(QDir(QStringLiteral("pictures")).absoluteFilePath("network-box.png")));

    // Rounded corners: the very corner stays white, the title's grey starts inside the arc.
    for (const CZRPoint& corner : {CZRPoint(10.4, 10.4), CZRPoint(239.6, 10.4)}) {
        EXPECT_EQ(At(image, corner.x, corner.y), QColor(Qt::white));
    }
    EXPECT_LT(At(image, 16, 14).lightness(), 240);  // the title fill, inside the arcs
    // The open box's bottom corners (y 150) are rounded, its body white.
    EXPECT_EQ(At(image, 10.4, 149.6), QColor(Qt::white));
    // The closed box ends at y 50: nothing below it.
    EXPECT_EQ(At(image, 300, 55), QColor(Qt::white));
    EXPECT_LT(At(image, 300, 45).lightness(), 250);
    // The selected box's outline is green.
    const QColor outline = At(image, 120, 170.2);
    EXPECT_GT(outline.green(), outline.red() + 60);
    // The preview's title is lighter than the open box's (half alpha on white).
    EXPECT_GT(At(image, 300, 175).lightness(), At(image, 50, 15).lightness());
}

}  // namespace
}  // namespace hmp::gantt::test
