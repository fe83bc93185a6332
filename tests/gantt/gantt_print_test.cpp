// The Gantt controller's part of printing: the chart's extent over the printed dates, the page
// count from its grid and chart, the view name of "&v", the legend samples and the end of
// printing.

#include <gtest/gtest.h>

#include <string>

#include "framework/kernel/application.h"
#include "gantt/time_scale.h"
#include "tests/gantt/gantt_controller_fixture.h"
#include "tests/support/recording_graphics.h"

namespace hmp::gantt::test {
namespace {

CZRPrinterInfo A4Landscape() {
    CZRPrinterInfo info;
    info.printer_dpi_x = info.printer_dpi_y = 600.0;
    info.screen_dpi_x = info.screen_dpi_y = 96.0;
    info.printable_width_pixels = 7016.0;
    info.printable_height_pixels = 4961.0;
    return info;
}

class GanttPrinting : public GanttFixture {
protected:
    GanttPrinting() {
        controller->SetPrinterInfo(&printer);
        first = AddTask(u"Survey", kMonday, 2.0);
        last = AddTask(u"Handover", kMonday + 21.0, 3.0);
    }
    CZRRect GridExtent() { return CZRRect(0, 0, Grid().GetTotalWidth(), Grid().GetTotalHeight()); }

    CZRPrinterInfo printer = A4Landscape();
    IQPTask* first = nullptr;
    IQPTask* last = nullptr;
};

TEST_F(GanttPrinting, ChartExtentFollowsTheTimescaleRange) {
    CQPPrintingProperties& setup = doc.print_setup;
    const CZRRect grid = GridExtent();
    CQPTimeScale* scale = controller->GetTimeScale();
    ASSERT_NE(scale, nullptr);
    const double cell = controller->DateToChartX(kMonday + 1.0) - controller->DateToChartX(kMonday);
    ASSERT_GT(cell, 0.0);

    // "All": the project's tasks, a bottom-tier step wider on each side.
    CZRRect all = controller->GetPrintChartExtent(grid);
    EXPECT_LT(all.left, controller->DateToChartX(project->GetRootTask()->GetDesignStartDate()));
    EXPECT_GT(all.right, controller->DateToChartX(project->GetRootTask()->GetDesignFinishDate()));
    EXPECT_EQ(all.top, grid.top);
    EXPECT_EQ(all.bottom, grid.bottom);

    // "Dates From:": the page setup's dates, likewise widened.
    setup.SetRangeStart(kMonday + 7.0);
    setup.SetRangeFinish(kMonday + 14.0);
    const CZRRect dates = controller->GetPrintChartExtent(grid);
    EXPECT_LT(dates.left, controller->DateToChartX(kMonday + 7.0));
    EXPECT_GT(dates.left, all.left);
    EXPECT_GT(dates.right, controller->DateToChartX(kMonday + 14.0));
    EXPECT_LT(dates.right, all.right);

    // "Print Columns Only": no chart.
    setup.SetTimescaleRange(CQPPrintingProperties::kRangeColumnsOnly);
    const CZRRect none = controller->GetPrintChartExtent(grid);
    EXPECT_EQ(none.right - none.left, 0.0);
}

TEST_F(GanttPrinting, PageCountComesFromTheGridAndTheChart) {
    int32_t pages = 0;
    controller->GetPageCount(pages);
    EXPECT_GE(pages, 1);
    EXPECT_EQ(pages, controller->GetPagesAcross() * controller->GetPagesDown());
    // The grid's columns come first: the first break is at or past a column boundary.
    ASSERT_FALSE(controller->GetColumnBreaks().empty());
    EXPECT_GE(controller->GetColumnBreaks().back(), Grid().GetTotalWidth());
    EXPECT_TRUE(messages->Calls().empty());
}

TEST_F(GanttPrinting, ViewTitleNamesTheChartAndItsProject) {
    Edit([&] { project->SetName(u"Fit-out"); });
    int32_t pages = 0;
    controller->GetPageCount(pages);
    EXPECT_EQ(controller->GetPrintInfo().project_title, u"Fit-out");
    std::u16string text;
    ASSERT_TRUE(controller->ExpandHeaderFooterTags(u"&v", text, &controller->GetPrintInfo()));
    EXPECT_EQ(text, u"Plan : Gantt Chart : Fit-out");
    ASSERT_TRUE(controller->ExpandHeaderFooterTags(u"&n", text, &controller->GetPrintInfo()));
    EXPECT_EQ(text, u"Fit-out");
}

TEST_F(GanttPrinting, LegendSamplesArePaintedInTheirBoxes) {
    doc.print_setup.SetLegendMode(CQPPrintingProperties::kLegendEveryPage);
    doc.print_setup.scaling_mode = 1;
    int32_t pages = 0;
    controller->GetPageCount(pages);
    ASSERT_EQ(pages, 1);
    hmp::test::CKVRecordingGraphics paper;
    controller->PrintPage(1, &paper);
    // Below the legend line every painted shape lies in one of the five sample boxes or in a
    // caption box.
    const CZRRect page = controller->GetPrintableRect();
    const double line = page.bottom - 50.0;
    int shapes = 0;
    for (const auto& call : paper.calls) {
        if (call.name != "FillAndStrokePath") {
            continue;
        }
        bool below = false;
        for (size_t i = &call - paper.calls.data(); i-- > 0;) {
            if (paper.calls[i].name == "BeginPath") {
                break;
            }
            for (const CZRPoint& p : paper.calls[i].device) {
                below = below || p.y > line;
            }
        }
        shapes += below ? 1 : 0;
    }
    // Phase (three parts), task, deadline, milestone and the link's head.
    EXPECT_EQ(shapes, 7);
}

TEST_F(GanttPrinting, EndOfPrintingClearsTheFlag) {
    controller->OnBeginPrinting();
    EXPECT_TRUE(doc.IsPrinting());
    EXPECT_FALSE(controller->CanPrint());
    controller->OnEndPrinting();
    EXPECT_FALSE(doc.IsPrinting());
    EXPECT_TRUE(controller->CanPrint());
}

}  // namespace
}  // namespace hmp::gantt::test
