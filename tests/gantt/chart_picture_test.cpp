// A small Gantt chart painted with the chart kernel's default styles through the QPainter
// backend into gantt_chart.png under the build folder, for a person to look at: a task, a
// phase, a milestone, a deadline, a critical bar, the four link types and two bars
// highlighted as a link drag shows them. Checked by features, never pixel by pixel.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QImage>

#include "chart_kernel_fixture.h"
#include "drawing/draw_manager_view.h"
#include "drawing/state_manager.h"
#include "tests/support/fake_view_window.h"
#include "ui/qt/gdi_plus_draw.h"

namespace hmp::gantt::test {
namespace {

constexpr double kScale = 3.0;

QColor At(const QImage& image, double x, double y) {
    return image.pixelColor(static_cast<int>(x * kScale), static_cast<int>(y * kScale));
}

TEST(ChartPicture, DefaultStylesPaintBarsAndLinks) {
    ChartKernel k;
    //  row  20: phase 10..170 with 50 done
    //  row  40: task 20..80, 40 % done, "Ann" -- finish-start --> row 60
    //  row  60: task 100..150, deadline at 165, critical
    //  row  80: milestone at 160 (finish-finish from row 60)
    //  row 100: task 40..90 (start-start from row 40)
    //  row 120: task 10..60 (start-finish from row 100)
    CQLDTaskDrawing* phase = k.Bar(10, 170, 20, CQLDTaskDrawing::kPhase);
    CQLDTaskDrawing* task = k.Bar(20, 80, 40);
    CQLDTaskDrawing* critical = k.Bar(100, 150, 60);
    CQLDTaskDrawing* milestone = k.Bar(160, 160, 80, CQLDTaskDrawing::kMilestone);
    CQLDTaskDrawing* later = k.Bar(40, 90, 100);
    CQLDTaskDrawing* earlier = k.Bar(10, 60, 120);
    k.InBracket([&] {
        phase->SetCompleteX(60, -1);
        task->SetCompleteX(44, -1);
        task->SetText(u"Ann");
        critical->SetDeadline(165, true);
        critical->SetCritical(true);
        milestone->SetText(u"Done");
        later->SetCompleteX(60, -1);
    });
    k.Link(CQLDGanttLink::kFinishStart, task, critical);
    k.Link(CQLDGanttLink::kFinishFinish, critical, milestone);
    k.Link(CQLDGanttLink::kStartStart, task, later);
    k.Link(CQLDGanttLink::kStartFinish, later, earlier);
    // A link drag from the task at row 100 over the one at row 120: both show their halo.
    later->SetHighlighted(true);
    earlier->SetHighlighted(true);

    QImage image(640, 420, QImage::Format_ARGB32_Premultiplied);
    for (int pass = 0; pass < 2; ++pass) {  // the first pass measures the texts
        image.fill(Qt::white);
        CKVGdiPlusDraw graphics(&image);
        graphics.Scale(kScale, kScale);
        k.Manager().DrawContent(graphics, nullptr);
    }
    QDir().mkpath(QStringLiteral("pictures"));
    ASSERT_TRUE(image.save(QDir(QStringLiteral("pictures")).absoluteFilePath("gantt_chart.png")));

    // The milestone (155..165, 75..85): light yellow at the top, orange at the bottom.
    const QColor top = At(image, 160, 77);
    const QColor bottom = At(image, 160, 83.5);
    EXPECT_GT(top.red(), 220);
    EXPECT_GT(top.green(), 200);
    EXPECT_GT(top.blue(), 120);
    EXPECT_GT(bottom.red(), 200);
    EXPECT_LT(bottom.green(), 150);
    EXPECT_LT(bottom.blue(), 100);
    // The task body (row 40, past its completed part): dark blue at the bottom, light blue at
    // the top.
    const QColor low = At(image, 70, 44);
    const QColor high = At(image, 70, 36);
    EXPECT_GT(low.blue(), low.red() + 40);
    EXPECT_GT(high.blue(), high.red() + 40);
    EXPECT_LT(low.lightness(), high.lightness());
    EXPECT_LT(low.lightness(), 90);
    // Its completed part is green, dark at the bottom.
    EXPECT_GT(At(image, 30, 40).green(), At(image, 30, 40).red() + 40);
    // The finish-start link ends at (100, 60) pointing right: its head is outlined, the
    // inside stays white off the line.
    EXPECT_EQ(At(image, 96.5, 58.2), QColor(Qt::white));
    EXPECT_LT(At(image, 95.3, 57.0).lightness(), 160);  // the head's upper edge
    // The link's legs: black, 10 right of the task's end.
    EXPECT_LT(At(image, 90, 50).lightness(), 100);
    // The critical outline and the deadline marker.
    EXPECT_GT(At(image, 125, 54.3).red(), 200);
    EXPECT_GT(At(image, 165, 58).red(), 200);
    // The halos of the link drag tint the chart green beside the bars.
    const QColor halo = At(image, 37.5, 100);
    EXPECT_GT(halo.green(), halo.red() + 20);
}

TEST(ChartPicture, LinkDragInProgress) {
    // A link dragged with the mouse from the task on row 30 over the task on row 80; the
    // pointer rests at (130, 82). Written to gantt_link_drag.png.
    ChartKernel k;
    hmp::test::FakeViewHost host;
    k.Manager().GetView().AttachHost(&host);
    CQLDTaskDrawing* source = k.Bar(20, 90, 30);
    CQLDTaskDrawing* target = k.Bar(110, 180, 80);
    CQLDTaskDrawing* other = k.Bar(40, 120, 120);
    k.InBracket([&] {
        source->SetCompleteX(50, -1);
        source->SetText(u"Design");
        target->SetText(u"Build");
        other->SetText(u"Test");
    });
    CZRDDrawManagerView& view = k.Manager().GetView();
    view.OnMouseMove(60, 30, 0);
    view.OnLButtonDown(60, 30, 0);
    view.OnMouseMove(60, 45, 0);
    view.OnMouseMove(100, 70, 0);
    view.OnMouseMove(130, 82, 0);
    ASSERT_EQ(k.Manager().GetCurrentStateId(), CZRDStateManager::kUserDrag);
    ASSERT_EQ(k.Manager().GetLinkDragTarget(), target);

    QImage image(660, 450, QImage::Format_ARGB32_Premultiplied);
    for (int pass = 0; pass < 2; ++pass) {  // the first pass measures the texts
        image.fill(Qt::white);
        CKVGdiPlusDraw graphics(&image);
        graphics.Scale(kScale, kScale);
        k.Manager().Paint(graphics, CZRRect(0, 0, 220, 150));
    }
    QDir().mkpath(QStringLiteral("pictures"));
    ASSERT_TRUE(
        image.save(QDir(QStringLiteral("pictures")).absoluteFilePath("gantt_link_drag.png")));

    // The rubber band runs from the source's centre (55, 30) to the pointer: dark on its way,
    // white beside it.
    EXPECT_LT(At(image, 92.5, 56).lightness(), 120);
    EXPECT_EQ(At(image, 92.5, 64), QColor(Qt::white));
    // Both bars show the green halo beside them; the third bar shows none.
    for (const CZRPoint& p : {CZRPoint(55, 26.5), CZRPoint(145, 76.5)}) {
        const QColor halo = At(image, p.x, p.y);
        EXPECT_GT(halo.green(), halo.red() + 20) << p.x << "," << p.y;
    }
    EXPECT_EQ(At(image, 80, 112.5), QColor(Qt::white));
    k.Manager().GetView().DetachHost();
}

}  // namespace
}  // namespace hmp::gantt::test
