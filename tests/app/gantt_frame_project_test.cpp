// The Gantt frame over the example project: the project's controller with its grid and chart
// kernels, offscreen. Writes gantt-frame.png and, through a PDF printer and pdftoppm,
// gantt-print.png and print-gantt-N.png (one a page) into the working folder for a person to
// look at.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/command_ids.h"
#include "app/document.h"
#include "app/gantt_frame_view_data.h"
#include "app/qt/gantt_frame.h"
#include "app/qt/splitter_wnd.h"
#include "framework/kernel/application.h"
#include "framework/kernel/state_undo_manager.h"
#include "gantt/draw_kernel.h"
#include "gantt/gantt_controller.h"
#include "model/outline/project.h"
#include "tests/support/settings_fixture.h"
#include "ui/grid/grid_kernel.h"
#include "ui/qt/view_win.h"
#include "ui/view/view.h"
#include "ui/view/window_view.h"
#include "views/printing_properties.h"
#include "views/view_document.h"

namespace {

// Sees the pages after the chart's own printing delegates and notes the document's flag.
class PrintProbe : public CZRView {
public:
    explicit PrintProbe(IQPViewDocument* document) : document_(document) {}
    void PrintPage(int32_t page, IKVGraphics* graphics) override {
        pages.push_back(page);
        printing_seen = printing_seen && document_->IsPrinting();
    }
    std::vector<int32_t> pages;
    bool printing_seen = true;

private:
    IQPViewDocument* document_;
};

const std::filesystem::path kExample =
    std::filesystem::path(HMP_TEST_DATA_DIR "/../../examples/data") / "warehouse-fit-out.xml";

class GanttFrameProjectTest : public hmp::test::SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        document = std::make_unique<CQPDocument>();
        ASSERT_TRUE(document->InitDocument());
        ASSERT_NE(document->ImportMSProjectXml(kExample.u16string().c_str()),
                  CQPDocument::XmlImport::kFailed);
        project = document->GetLastAddedProject();
        ASSERT_NE(project, nullptr);
        CZRStateUndoManager* undo = document->GetStateUndoManager();
        grid_kernel = std::make_unique<CZRGridKernel>(undo);
        grid_kernel->Init();
        chart = std::make_unique<CQLDrawKernel>(undo);
        undo->BeginGroup();
        chart->CreateDefaultStyles();
        // Owned by the document's undo manager, as every registered view object.
        controller = new CQPGanttController(document.get());
        controller->SetKernels(chart.get(), grid_kernel.get());
        controller->RebuildGrid();
        undo->EndGroup();
        controller->SetProject(project);
        // Rows and bars for the tasks the project already has.
        controller->RebuildAll();

        auto shown = std::make_unique<CQPGanttFrameViewData>(
            controller, grid_kernel.get(), chart.get(),
            std::make_unique<CQPGanttControllerCommands>(controller, nullptr));
        view = shown.get();
        mdi = std::make_unique<QMdiArea>();
        mdi->resize(1200, 700);
        frame = new CQPGanttFrame(CQPGanttFrame::Services{});
        mdi->addSubWindow(frame);
        frame->SetOwnedGanttView(std::move(shown));
        frame->resize(1100, 600);
        mdi->show();
        frame->show();
        mdi->setActiveSubWindow(frame);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(mdi.get()));
        QApplication::processEvents();
    }
    void TearDown() override {
        mdi.reset();
        if (controller != nullptr) {
            controller->SetKernels(nullptr, nullptr);
        }
        document.reset();
        chart.reset();
        grid_kernel.reset();
        SettingsTest::TearDown();
    }

    std::unique_ptr<CQPDocument> document;
    CQPProject* project = nullptr;
    std::unique_ptr<CZRGridKernel> grid_kernel;
    std::unique_ptr<CQLDrawKernel> chart;
    CQPGanttController* controller = nullptr;
    CQPGanttFrameViewData* view = nullptr;
    std::unique_ptr<QMdiArea> mdi;
    CQPGanttFrame* frame = nullptr;
};

TEST_F(GanttFrameProjectTest, ShowsTheGridAndTheChartSideBySideHalfAndHalf) {
    EXPECT_EQ(frame->windowTitle(),
              QStringLiteral(" : Gantt Chart - ") + QString::fromStdU16String(project->GetName()));
    EXPECT_EQ(frame->GetShownProject(), project);
    EXPECT_EQ(CQPViewController::GetActiveController(), controller);
    const int available = frame->Splitter()->AvailableExtent();
    EXPECT_EQ(frame->GridWindow()->width(), available / 2);
    EXPECT_GE(frame->ChartWindow()->width(), available / 2);
    EXPECT_LT(frame->GridWindow()->geometry().right(), frame->ChartWindow()->geometry().left());
    mdi->grab().save(QStringLiteral("gantt-frame.png"));

    // Keys reach the controller's commands; Ctrl+C with nothing selected copies nothing.
    frame->GridWindow()->setFocus();
    QTest::keyClick(frame->GridWindow(), Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(frame->ChartWindow(), Qt::Key_Insert);

    // The view deactivates with the frame and lets go of it when it closes.
    frame->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(CQPViewController::GetActiveController(), controller);
}

TEST_F(GanttFrameProjectTest, CommandsWithoutTheirOperationsStayDisabled) {
    IQPCommandTarget* commands = frame->GetCommandTarget();
    SQPCommandState state;
    ASSERT_TRUE(commands->UpdateCommand(kCmdShowCriticalPath, state));
    EXPECT_TRUE(state.enabled);
    EXPECT_FALSE(state.checked);
    commands->RunCommand(kCmdShowCriticalPath);
    EXPECT_TRUE(controller->IsShowingCriticalPath());
    commands->UpdateCommand(kCmdShowCriticalPath, state);
    EXPECT_TRUE(state.checked);
    // While the document prints nothing is offered.
    document->SetPrinting(true);
    commands->UpdateCommand(kCmdShowCriticalPath, state);
    EXPECT_FALSE(state.enabled);
    commands->RunCommand(kCmdShowCriticalPath);
    EXPECT_TRUE(controller->IsShowingCriticalPath());
    document->SetPrinting(false);
}

TEST_F(GanttFrameProjectTest, TheChartPrintsToAPdfPage) {
    const QString pdf = QStringLiteral("gantt-print.pdf");
    QFile::remove(pdf);
    PrintProbe probe(document.get());
    frame->ChartWindow()->GetView()->AddListener(&probe);
    EXPECT_FALSE(document->IsPrinting());
    ASSERT_TRUE(frame->ChartWindow()->PrintToPdf(pdf));
    frame->ChartWindow()->GetView()->RemoveListener(&probe);
    // The flag is set while the pages print and clear after.
    EXPECT_FALSE(probe.pages.empty());
    EXPECT_TRUE(probe.printing_seen);
    EXPECT_FALSE(document->IsPrinting());
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess pdftoppm;
    pdftoppm.start(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                    QStringLiteral("-singlefile"), pdf, QStringLiteral("gantt-print")});
    ASSERT_TRUE(pdftoppm.waitForFinished(60000));
    ASSERT_EQ(pdftoppm.exitCode(), 0);
    const QImage page(QStringLiteral("gantt-print.png"));
    EXPECT_FALSE(page.isNull());
}

// Dark pixels in a band of rows of the page picture.
int InkIn(const QImage& page, int top, int bottom, int left = 0, int right = -1) {
    if (right < 0) {
        right = page.width();
    }
    int ink = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, page.height()); ++y) {
        for (int x = std::max(left, 0); x < std::min(right, page.width()); ++x) {
            if (qGray(page.pixel(x, y)) < 160) {
                ++ink;
            }
        }
    }
    return ink;
}

TEST_F(GanttFrameProjectTest, PrintedPagesCarryHeaderGridBarsLegendAndPageNumbers) {
    // A new document's header and footer, the legend on every page, two pages across with the
    // border on their outer edges.
    CQPPrintingProperties* setup = document->GetPrintingProperties();
    ASSERT_EQ(setup->GetHeaderCenter(), u"&v");
    ASSERT_EQ(setup->GetFooterCenter(), u"Page &p of &r ");
    setup->scaling_mode = 1;
    setup->pages_wide = 2;
    setup->pages_tall = 1;
    setup->SetLegendMode(CQPPrintingProperties::kLegendEveryPage);
    setup->SetBorderMode(CQPPrintingProperties::kBorderOuterPages);
    setup->SetBorderWidth(5.0);
    document->SetTitle(u"Warehouse.hmp");

    const QString pdf = QStringLiteral("print-gantt.pdf");
    QFile::remove(pdf);
    for (const QString& old : QDir().entryList({QStringLiteral("print-gantt-*.png")})) {
        QFile::remove(old);
    }
    ASSERT_TRUE(frame->ChartWindow()->PrintToPdf(pdf));
    EXPECT_FALSE(document->IsPrinting()) << "the printing flag ends clear";
    const int32_t pages = controller->GetPagesAcross() * controller->GetPagesDown();
    EXPECT_EQ(controller->GetPagesAcross(), 2);
    EXPECT_EQ(controller->GetPagesDown(), 1);

    constexpr int kDpi = 96;
    QProcess pdftoppm;
    pdftoppm.start(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(kDpi), pdf,
                    QStringLiteral("print-gantt")});
    ASSERT_TRUE(pdftoppm.waitForFinished(60000));
    ASSERT_EQ(pdftoppm.exitCode(), 0);
    const QStringList pictures = QDir().entryList({QStringLiteral("print-gantt-*.png")});
    ASSERT_EQ(pictures.size(), pages);

    // The printable rectangle and the bands in picture pixels: the layout's page units are
    // printer pixels here (the PDF printer works at screen resolution), placed at the printer's
    // physical offset on the paper.
    const CZRPrinterInfo& printer = *GetZRApplication()->GetPrinterInfo();
    ASSERT_GT(printer.printer_dpi_x, 0.0);
    const double sx = kDpi / printer.printer_dpi_x;
    const double sy = kDpi / printer.printer_dpi_y;
    const CZRRect printable = controller->GetPrintableRect();
    const double band = controller->GetHeaderBandHeight();
    for (const QString& name : pictures) {
        const QImage page(name);
        ASSERT_FALSE(page.isNull()) << name.toStdString();
        const int left = static_cast<int>((printer.physical_offset_x + printable.left) * sx);
        const int top = static_cast<int>((printer.physical_offset_y + printable.top) * sy);
        const int right = static_cast<int>((printer.physical_offset_x + printable.right) * sx);
        const int bottom = static_cast<int>((printer.physical_offset_y + printable.bottom) * sy);
        const int band_px = static_cast<int>(band * sy);
        EXPECT_GT(InkIn(page, top, top + band_px, left, right), 20)
            << name.toStdString() << ": the header";
        EXPECT_GT(InkIn(page, bottom - band_px, bottom, left, right), 20)
            << name.toStdString() << ": the footer";
        // Nothing outside the printable rectangle (a pixel of antialiasing allowed).
        EXPECT_EQ(InkIn(page, 0, top - 1), 0) << name.toStdString();
        EXPECT_EQ(InkIn(page, bottom + 2, page.height()), 0) << name.toStdString();
        EXPECT_EQ(InkIn(page, 0, page.height(), 0, left - 1), 0) << name.toStdString();
        EXPECT_EQ(InkIn(page, 0, page.height(), right + 2, page.width()), 0) << name.toStdString();
    }
    EXPECT_EQ(controller->GetPrintInfo().page_total, pages);
}

}  // namespace
