// The example project's Gantt chart: imported, shown by a Gantt controller over a real grid and
// chart kernel, painted with its background into gantt_example_chart.png under the build
// folder for a person to look at. Every bar sits on its row's centre.

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <algorithm>
#include <filesystem>

#include "gantt/task_drawing.h"
#include "model/outline/tree_item_manager_interface.h"
#include "msproject/ms_project_import.h"
#include "platform/utf.h"
#include "tests/gantt/gantt_controller_fixture.h"
#include "ui/qt/gdi_plus_draw.h"

namespace hmp::gantt::test {
namespace {

const std::filesystem::path kExample =
    std::filesystem::path(HMP_TEST_DATA_DIR "/../../examples/data") / "warehouse-fit-out.xml";

class NoCurrency : public IQPImportCurrencySettings {
public:
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void SetCurrencyPosition(int32_t) override {}
    void SetCurrencyDigits(int32_t) override {}
    void SetCurrencySymbol(std::u16string) override {}
};

using GanttExampleChart = GanttFixture;

TEST_F(GanttExampleChart, BarsSitOnTheirRowsCentresAndThePictureShowsTheBackground) {
    NoCurrency currency;
    ASSERT_TRUE(ImportMSProjectXml(hmp::platform::FromUtf8(kExample.string()).c_str(),
                                   doc.GetKernel(), &currency));
    IQPProject* example = nullptr;
    for (auto it = Projects()->CreateIterator(); !it.IsDone(); it.Next()) {
        if (it.GetCurrent() != project) {
            example = it.GetCurrent();
        }
    }
    ASSERT_NE(example, nullptr);
    controller->SetProject(example);
    controller->RebuildAll();

    // Every outline item has a row and a bar, and the bar's centre is its row's centre in the
    // grid: the header's height plus the shown rows above it plus half its own.
    size_t items = 0;
    IQPTreeItemManager* tree = example->GetTreeItemManager();
    for (auto it = tree->CreateIterator(nullptr, false); !it.IsDone(); it.Next()) {
        ++items;
    }
    ASSERT_GT(items, 5u);
    ASSERT_EQ(controller->GetRecord()->tasks.size(), items);
    EXPECT_GT(controller->GetRecord()->links.size(), 0u);
    double y = Grid().GetRow(0)->GetHeight();
    int32_t checked = 0;
    for (const auto& shown : Grid().GetShownRows()) {
        if (shown.row == Grid().GetRow(0)) {
            continue;
        }
        const double centre = y + shown.height / 2.0;
        y += shown.height;
        for (const auto& entry : controller->GetRecord()->tasks) {
            if (entry.second.row && entry.second.row->GetHeldRow() == shown.row) {
                const CZRRect bounds = entry.second.bar->GetBounds();
                EXPECT_DOUBLE_EQ((bounds.top + bounds.bottom) / 2.0, centre);
                ++checked;
            }
        }
    }
    EXPECT_EQ(static_cast<size_t>(checked), items);

    const CZRRect bounds = Chart().GetDrawingsBounds(false);
    // The picture starts a little left of the first bar.
    const double left = bounds.left - 40.0;
    const int width = static_cast<int>(std::min(bounds.right - left + 200.0, 1800.0));
    const int height = static_cast<int>(y + 10.0);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // Headless there is no window to clip to: the background paints the area, then the
    // drawings are painted over it unclipped, as the chart's paint does on screen.
    IZRDBackgroundDrawListener* background = Chart().GetBackgroundListener();
    ASSERT_NE(background, nullptr);
    for (int pass = 0; pass < 2; ++pass) {  // the first pass measures the texts
        image.fill(Qt::white);
        CKVGdiPlusDraw graphics(&image);
        graphics.Translate(-left, 0.0);
        const CZRRect area(left, 0.0, left + width, height);
        background->Draw(graphics, area, area);
        Chart().SetBackgroundListener(nullptr);
        Chart().DrawContent(graphics, nullptr);
        Chart().SetBackgroundListener(background);
    }
    QDir().mkpath(QStringLiteral("pictures"));
    ASSERT_TRUE(
        image.save(QDir(QStringLiteral("pictures")).absoluteFilePath("gantt_example_chart.png")));
    // The first row's bar is painted (not white a little right of its left edge).
    const CQLDTaskDrawing* first = controller->FindItemEntry(tree->GetRootItem()->GetChild(0))->bar;
    const CZRRect first_bounds = first->GetBounds();
    EXPECT_NE(image.pixelColor(static_cast<int>(first_bounds.left - left + 4.0),
                               static_cast<int>((first_bounds.top + first_bounds.bottom) / 2.0)),
              QColor(Qt::white));
}

}  // namespace
}  // namespace hmp::gantt::test
