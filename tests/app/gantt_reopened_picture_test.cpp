// The example project imported, its Gantt view set to font size 12, saved, reopened in a new
// document and shown: the task grid in a real host window and the chart drawn offscreen, side
// by side in pictures/gantt-reopened.png under the build folder, for a person to look at.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/document.h"
#include "drawing/context.h"
#include "gantt/draw_kernel.h"
#include "gantt/gantt_controller.h"
#include "gantt/gantt_draw_manager.h"
#include "gantt/gantt_view_manager.h"
#include "gantt/task_drawing.h"
#include "model/class_ids.h"
#include "model/outline/project_interface.h"
#include "model/outline/project_manager_interface.h"
#include "model/outline/tree_item_interface.h"
#include "model/outline/tree_item_manager_interface.h"
#include "model/tasks/task_interface.h"
#include "platform/utf.h"
#include "tests/app/document_fixture.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_control_node.h"
#include "ui/grid/grid_control_row.h"
#include "ui/grid/grid_kernel.h"
#include "ui/qt/gdi_plus_draw.h"
#include "ui/qt/wnd_win.h"
#include "ui/view/window_view.h"

namespace {

IQPProject* FirstProject(CQPDocument& document) {
    auto* projects = dynamic_cast<IQPProjectManager*>(
        document.GetObjectManager()->GetManagerByClassID(kQPClassProjectManager));
    auto it = projects->CreateIterator();
    return it.IsDone() ? nullptr : it.GetCurrent();
}

TEST(GanttReopenedPicture, TheExampleProjectReopensAtFontSizeTwelve) {
    std::unique_ptr<CQPDocument> source = hmp::test::NewDocument();
    const std::string path =
        std::string(HMP_TEST_DATA_DIR) + "/../../examples/data/warehouse-fit-out.xml";
    const std::u16string wide = hmp::platform::FromUtf8(path);
    ASSERT_NE(source->ImportMSProjectXml(wide.c_str()), CQPDocument::XmlImport::kFailed);
    IQPProject* project = FirstProject(*source);
    ASSERT_NE(project, nullptr);
    CQPGanttController* sourceController =
        source->GetGanttViewManager()->GetController(project->GetObjectID());
    sourceController->RebuildAll();
    sourceController->SetGridFont(u"Arial", 12, 0);
    const size_t ties = source->GetGanttViewManager()
                            ->GetController(project->GetObjectID())
                            ->ReadStateAs<CQPGanttControllerProp>()
                            ->tasks.size();
    ASSERT_GT(ties, 3u);

    std::unique_ptr<CQPDocument> reopened = hmp::test::NewDocument();
    ASSERT_TRUE(hmp::test::LoadBytes(*reopened, hmp::test::SaveBytes(*source)));
    IQPProject* shown = FirstProject(*reopened);
    ASSERT_NE(shown, nullptr);
    CQPGanttController& controller =
        *reopened->GetGanttViewManager()->GetController(shown->GetObjectID());
    ASSERT_EQ(controller.ReadStateAs<CQPGanttControllerProp>()->tasks.size(), ties);
    CZRGridControl& grid = *controller.GetGridKernel()->GetGridControl();
    EXPECT_EQ(grid.GetFontSize(), 12.0);
    EXPECT_EQ(grid.GetRowCount(), static_cast<int32_t>(ties) + 1);

    // The grid in its window.
    CWZRWndWin host;
    host.resize(380, 440);
    host.show();
    host.GetView()->AddListener(&grid);
    grid.InvalidateAll();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    const QImage rows = host.grab().toImage().convertToFormat(QImage::Format_RGB32);
    host.GetView()->RemoveListener(&grid);

    // The chart from a little left of its first bar, drawn twice: the first pass measures the
    // labels.
    CZRDDrawManager* chartManager = controller.GetDrawKernel()->GetDrawManager();
    const double left = chartManager->GetDrawingsBounds(false).left - 40.0;
    QImage bars(560, 440, QImage::Format_ARGB32_Premultiplied);
    for (int pass = 0; pass < 2; ++pass) {
        bars.fill(Qt::white);
        CKVGdiPlusDraw graphics(&bars);
        graphics.Translate(-left, 0.0);
        // Headless there is no window to clip to: the background paints the area, then the
        // drawings are painted over it unclipped.
        IZRDBackgroundDrawListener* background = chartManager->GetBackgroundListener();
        const CZRRect area(left, 0.0, left + bars.width(), bars.height());
        if (background != nullptr) {
            background->Draw(graphics, area, area);
        }
        chartManager->SetBackgroundListener(nullptr);
        chartManager->DrawContent(graphics, nullptr);
        chartManager->SetBackgroundListener(background);
    }

    QImage picture(rows.width() + bars.width(), std::max(rows.height(), bars.height()),
                   QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.drawImage(0, 0, rows);
        painter.drawImage(rows.width(), 0, bars);
    }
    QDir().mkpath(QStringLiteral("pictures"));
    ASSERT_TRUE(
        picture.save(QDir(QStringLiteral("pictures")).absoluteFilePath("gantt-reopened.png")));

    // Something was drawn in both halves: dark text in the grid, coloured bars in the chart.
    int dark = 0;
    for (int y = 50; y < rows.height(); ++y) {
        for (int x = 0; x < rows.width(); ++x) {
            dark += qGray(rows.pixel(x, y)) < 100 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 100);
    int blue = 0;
    for (int y = 40; y < bars.height(); ++y) {
        for (int x = 0; x < bars.width(); ++x) {
            const QRgb pixel = bars.pixel(x, y);
            blue += qBlue(pixel) > qRed(pixel) + 60 ? 1 : 0;
        }
    }
    EXPECT_GT(blue, 100);
}

}  // namespace
