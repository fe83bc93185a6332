// The Gantt frame over the example project: the project's controller with its grid and chart
// kernels, offscreen. Writes gantt-frame.png and, through a PDF printer and pdftoppm,
// gantt-print.png and print-gantt-N.png (one a page) into the working folder for a person to
// look at.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMouseEvent>
#include <QProcess>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/application_data.h"
#include "app/child_frame.h"
#include "app/command_ids.h"
#include "app/document.h"
#include "app/gantt_frame_view_data.h"
#include "app/qt/gantt_frame.h"
#include "app/qt/splitter_wnd.h"
#include "drawing/active_zone.h"
#include "drawing/draw_manager_view.h"
#include "drawing/selection_manager.h"
#include "framework/kernel/application.h"
#include "framework/kernel/state_undo_manager.h"
#include "framework/services/filter.h"
#include "framework/services/filter_item.h"
#include "framework/services/filter_manager.h"
#include "gantt/draw_kernel.h"
#include "gantt/gantt_controller.h"
#include "gantt/gantt_draw_manager.h"
#include "gantt/gantt_notify.h"
#include "gantt/gantt_rows.h"
#include "gantt/gantt_view_data.h"
#include "gantt/gantt_view_manager.h"
#include "gantt/task_drawing.h"
#include "gantt/time_scale.h"
#include "model/outline/project.h"
#include "model/outline/tree_item_interface.h"
#include "model/outline/tree_item_manager_interface.h"
#include "model/scheduling/link_interface.h"
#include "model/scheduling/link_manager_interface.h"
#include "model/tasks/task_interface.h"
#include "tests/app/screen_pixels.h"
#include "tests/support/settings_fixture.h"
#include "ui/controls/edit_base.h"
#include "ui/graphics/font.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_control_header_manager.h"
#include "ui/grid/grid_kernel.h"
#include "ui/grid/grid_notification.h"
#include "ui/qt/edit_windows.h"
#include "ui/qt/view_win.h"
#include "ui/view/view.h"
#include "ui/view/window_view.h"
#include "views/filter_items.h"
#include "views/popup_menu.h"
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
        // The cell editors get Qt controls, as in the program.
        QLSetEditWindowFactory(&edit_windows);
        document = std::make_unique<CQPDocument>();
        ASSERT_TRUE(document->InitDocument());
        ASSERT_NE(document->ImportMSProjectXml(kExample.u16string().c_str()),
                  CQPDocument::XmlImport::kFailed);
        project = document->GetLastAddedProject();
        ASSERT_NE(project, nullptr);
        // The project's own view data, with the rows and bars the import made, as the main
        // window's frame shows it.
        CQPGanttViewData* data =
            document->GetGanttViewManager()->FindViewData(project->GetObjectID());
        ASSERT_NE(data, nullptr);
        controller = data->GetController();
        ASSERT_NE(controller, nullptr);
        grid_kernel = data->GetGridKernel();
        chart = data->GetDrawKernel();

        auto shown = std::make_unique<CQPGanttFrameViewData>(
            controller, grid_kernel, chart,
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
        document.reset();
        QLSetEditWindowFactory(nullptr);
        SettingsTest::TearDown();
    }

    // A task's bar with its row, in the order the grid shows the rows; the row's top and bottom
    // in grid coordinates.
    struct ShownBar {
        IQPTask* task = nullptr;
        CQLDTaskDrawing* bar = nullptr;
        double top = 0.0;
        double bottom = 0.0;
    };
    std::vector<ShownBar> BarsInRowOrder() const {
        CZRGridControl* grid = controller->GetGridControl();
        std::vector<ShownBar> bars;
        double y = grid->GetRow(0)->GetHeight();
        for (const auto& shown : grid->GetShownRows()) {
            if (shown.row == grid->GetRow(0)) {
                continue;
            }
            for (const auto& entry : controller->GetRecord()->tasks) {
                if (entry.second.row && entry.second.row->GetHeldRow() == shown.row) {
                    bars.push_back(
                        {entry.first->GetObject(), entry.second.bar, y, y + shown.height});
                }
            }
            y += shown.height;
        }
        return bars;
    }
    // Selects the rows shown at the positions, the focus on the first, as a click and Ctrl+clicks
    // would.
    void SelectRows(const std::vector<int32_t>& positions) {
        CZRGridControl* grid = controller->GetGridControl();
        grid->ClearSelection();
        grid->SetFocusCell(positions.front(), 1, true, true);
        for (size_t i = 1; i < positions.size(); ++i) {
            grid->SelectCell(positions[i], 1);
        }
    }
    // Every outline item has its row and bar, every link its drawing.
    void ExpectRowsAndBarsMatchTheModel(const char* what) const {
        size_t links = 0;
        for (auto it = GetLinkManager(document->GetObjectManager())->CreateIterator(); !it.IsDone();
             it.Next()) {
            ++links;
            EXPECT_NE(controller->FindLinkDrawing(it.GetCurrent()), nullptr) << what;
        }
        EXPECT_EQ(controller->GetRecord()->tasks.size(), ItemCount()) << what;
        EXPECT_EQ(controller->GetRecord()->links.size(), links) << what;
        for (const auto& entry : controller->GetRecord()->tasks) {
            EXPECT_TRUE(entry.second.row != nullptr && entry.second.bar != nullptr) << what;
        }
    }
    CZRView& ChartView() const { return controller->GetDrawManager()->GetView(); }
    // The outline's task names in order and every link, to compare states around an undo.
    std::string Describe() const {
        std::string text;
        IQPTreeItemManager* tree = project->GetTreeItemManager();
        for (auto it = tree->CreateIterator(nullptr, false); !it.IsDone(); it.Next()) {
            IQPTreeItem* item = it.GetCurrent();
            for (IQPTreeItem* up = item->GetParent(); up != nullptr; up = up->GetParent()) {
                text += ' ';
            }
            text += QString::fromStdU16String(item->GetObject()->GetName()).toStdString() + ";";
        }
        text += "rows " + std::to_string(controller->GetGridControl()->GetRowCount()) + ";";
        for (auto it = GetLinkManager(document->GetObjectManager())->CreateIterator(); !it.IsDone();
             it.Next()) {
            IQPLink* link = it.GetCurrent();
            text += QString::fromStdU16String(link->GetFromTask()->GetName()).toStdString() + ">" +
                    QString::fromStdU16String(link->GetToTask()->GetName()).toStdString() + ":" +
                    std::to_string(link->GetType()) + ";";
        }
        return text;
    }
    size_t ItemCount() const {
        size_t count = 0;
        IQPTreeItemManager* tree = project->GetTreeItemManager();
        for (auto it = tree->CreateIterator(nullptr, false); !it.IsDone(); it.Next()) {
            ++count;
        }
        return count;
    }
    void SendMouse(QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
        QWidget* viewport = frame->ChartWindow()->viewport();
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), viewport->mapToGlobal(QPointF(at)), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }

    // A point of the chart's view in the chart widget's viewport.
    QPoint OnScreen(const CZRPoint& point) const {
        CZRPoint at = point;
        ChartView().ViewToWindow(at);
        return QPoint(static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y)));
    }
    // A point of the chart widget's viewport in the chart's view.
    CZRPoint ChartPoint(const QPoint& point) const {
        CZRPoint at(point.x(), point.y());
        ChartView().WindowToView(at);
        return at;
    }
    QPoint CentreOnScreen(const CZRRect& b) const {
        return OnScreen(CZRPoint((b.left + b.right) / 2.0, (b.top + b.bottom) / 2.0));
    }
    // A drag of the left button in steps of at most 4 pixels, as a hand would move.
    void Drag(const QPoint& from, const QPoint& to) {
        SendMouse(QEvent::MouseMove, from, Qt::NoButton);
        SendMouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        const QPoint delta = to - from;
        const int steps = std::max(1, std::max(std::abs(delta.x()), std::abs(delta.y())) / 4);
        for (int i = 1; i <= steps; ++i) {
            SendMouse(QEvent::MouseMove, from + delta * i / steps, Qt::LeftButton);
        }
        SendMouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
        QApplication::processEvents();
    }
    int32_t UndoSteps() const { return document->GetStateUndoManager()->GetUndoCount(); }

    CQLQtEditWindowFactory edit_windows;
    std::unique_ptr<CQPDocument> document;
    CQPProject* project = nullptr;
    CZRGridKernel* grid_kernel = nullptr;
    CQLDrawKernel* chart = nullptr;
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
        if (name == pictures.front()) {
            // The first page's chart part carries the task bars, above the legend's samples.
            int blue = 0;
            for (int y = top + band_px; y < (top + bottom) / 2; ++y) {
                for (int x = left + (right - left) * 55 / 100; x < right; ++x) {
                    const QColor pixel = page.pixelColor(x, y);
                    blue += pixel.blue() > pixel.red() + 60 && pixel.blue() > pixel.green() + 60;
                }
            }
            EXPECT_GT(blue, 100) << name.toStdString() << ": the bars";
        }
    }
    EXPECT_EQ(controller->GetPrintInfo().page_total, pages);
}

TEST_F(GanttFrameProjectTest, TheDateHeaderShowsAndTheFirstBarSitsInsideItsRow) {
    CZRGridControl* grid = controller->GetGridControl();
    const std::vector<ShownBar> bars = BarsInRowOrder();
    ASSERT_FALSE(bars.empty());
    // Both panes start at the top: the chart's date header is as high as the grid's header row.
    EXPECT_EQ(ChartView().GetScrollOrigin().y, grid->GetScrollOrigin().y);
    CZRPoint row_top(0.0, bars.front().top);
    CZRPoint row_bottom(0.0, bars.front().bottom);
    grid->ViewToWindow(row_top);
    grid->ViewToWindow(row_bottom);
    const CZRRect bounds = bars.front().bar->GetBounds();
    CZRPoint bar_top(bounds.left, bounds.top);
    ChartView().ViewToWindow(bar_top);
    EXPECT_GE(bar_top.y, row_top.y);
    EXPECT_LT(bar_top.y, row_bottom.y);
    // Scrolling the grid down takes the chart along.
    for (int step = 0; step < 3; ++step) {
        frame->GridWindow()->verticalScrollBar()->triggerAction(
            QAbstractSlider::SliderSingleStepAdd);
    }
    QApplication::processEvents();
    EXPECT_GT(grid->GetScrollOrigin().y, 0.0);
    EXPECT_EQ(ChartView().GetScrollOrigin().y, grid->GetScrollOrigin().y);
    frame->GridWindow()->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    QApplication::processEvents();
    mdi->grab().save(QStringLiteral("gantt-frame-rows.png"));
}

TEST_F(GanttFrameProjectTest, DraggingFromOneBarOntoAnotherLinksThemFinishToStartInOneStep) {
    IQPLinkManager* links = GetLinkManager(document->GetObjectManager());
    // Two plain task bars on screen with no link between them either way.
    const QRect visible = frame->ChartWindow()->viewport()->rect();
    auto on_screen = [&](const ShownBar& shown) {
        const CZRRect b = shown.bar->GetBounds();
        CZRPoint centre((b.left + b.right) / 2.0, (b.top + b.bottom) / 2.0);
        ChartView().ViewToWindow(centre);
        return QPoint(static_cast<int>(centre.x), static_cast<int>(centre.y));
    };
    const std::vector<ShownBar> bars = BarsInRowOrder();
    const ShownBar* from = nullptr;
    const ShownBar* to = nullptr;
    for (const ShownBar& a : bars) {
        for (const ShownBar& b : bars) {
            if (&a == &b || a.task->IsPhase() || b.task->IsPhase() || a.task->IsMilestone() ||
                b.task->IsMilestone() || !visible.contains(on_screen(a)) ||
                !visible.contains(on_screen(b)) || b.top - a.bottom < 20.0 ||
                links->FindLink(a.task, b.task, -1) || links->FindLink(b.task, a.task, -1)) {
                continue;
            }
            if (from == nullptr) {
                from = &a;
                to = &b;
            }
        }
    }
    ASSERT_NE(from, nullptr) << "no two unlinked bars on screen";
    const std::string before = Describe();
    const QPoint press = on_screen(*from);
    const QPoint release = on_screen(*to);
    SendMouse(QEvent::MouseMove, press, Qt::NoButton);
    SendMouse(QEvent::MouseButtonPress, press, Qt::LeftButton);
    // Straight down past the move threshold, then across to the other bar.
    for (int dy = 4; dy <= 40; dy += 4) {
        SendMouse(QEvent::MouseMove, press + QPoint(0, dy), Qt::LeftButton);
    }
    SendMouse(QEvent::MouseMove, release, Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, release, Qt::NoButton);
    QApplication::processEvents();

    IQPLink* link = links->FindLink(from->task, to->task, -1);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetType(), 2);  // finish to start
    EXPECT_NE(controller->FindLinkDrawing(link), nullptr);
    mdi->grab().save(QStringLiteral("gantt-frame-linked.png"));
    // The bar stayed where it was and one undo takes the link away again.
    ASSERT_TRUE(document->Undo());
    EXPECT_EQ(Describe(), before);
}

TEST_F(GanttFrameProjectTest, EnterInTheGridAppendsOneTaskInOneStep) {
    struct Case {
        bool last_row;  // else the first data row
        const char* what;
    };
    const Case cases[] = {{true, "on the last row"}, {false, "on the first row"}};
    CZRGridControl* grid = controller->GetGridControl();
    for (const Case& c : cases) {
        const std::string before = Describe();
        const size_t items = ItemCount();
        const int32_t row = c.last_row ? grid->GetRowCount() - 1 : 1;  // 0 is the header row
        grid->SetFocusCell(row, 2, true, true);
        frame->GridWindow()->setFocus();
        QTest::keyClick(frame->GridWindow(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(ItemCount(), items + 1) << c.what;
        if (c.last_row) {
            // The new row has the focus, in the column that had it.
            EXPECT_EQ(grid->GetFocusCell().first, grid->GetRowCount() - 1) << c.what;
            EXPECT_EQ(grid->GetFocusColumn(), 2) << c.what;
        }
        ASSERT_TRUE(document->Undo()) << c.what;
        EXPECT_EQ(Describe(), before) << c.what;
    }
}

TEST_F(GanttFrameProjectTest, EachTaskCommandIsOneUndoStep) {
    // Shown positions of the example after the header row: "Planning", "Kick-off meeting",
    // "Survey the site", "Agree the layout", "Order racking" (linked start to start to "Order
    // conveyors"), "Order conveyors", "Building permit", "Strip-out", "Remove old racking",
    // "Clear the floor" (linked finish to start from "Remove old racking"), ...
    const int32_t first = 1;
    const int32_t survey = first + 2;
    struct Case {
        const char* what;
        std::vector<int32_t> rows;  // selected, the focus on the first
        Qt::Key key;                // a key to the grid, or
        int32_t command;            // a command of the frame
    };
    const Case cases[] = {
        {"Ins inserts", {survey}, Qt::Key_Insert, 0},
        {"Del deletes", {survey}, Qt::Key_Delete, 0},
        {"Indent", {survey}, Qt::Key_unknown, kCmdIndent},
        {"Outdent", {survey}, Qt::Key_unknown, kCmdOutdent},
        {"Finish - Start",
         {survey + 2, survey + 3, survey + 4},
         Qt::Key_unknown,
         kCmdLinkFinishStart},
        {"Unlink", {first + 7, first + 8, first + 9}, Qt::Key_unknown, kCmdUnlinkTasks},
    };
    mdi->grab().save(QStringLiteral("gantt-commands-before.png"));
    for (const Case& c : cases) {
        SelectRows(c.rows);
        const std::string before = Describe();
        if (c.command != 0) {
            frame->GetCommandTarget()->RunCommand(c.command);
        } else {
            QTest::keyClick(frame->GridWindow()->viewport(), c.key);
        }
        QApplication::processEvents();
        const std::string after = Describe();
        // Nothing changed: an undo now would take back the set-up instead.
        ASSERT_NE(after, before) << c.what;
        ExpectRowsAndBarsMatchTheModel(c.what);
        if (c.command == kCmdLinkFinishStart) {
            mdi->grab().save(QStringLiteral("gantt-commands-linked.png"));
        }
        ASSERT_TRUE(document->Undo()) << c.what;
        EXPECT_EQ(Describe(), before) << c.what;
        ExpectRowsAndBarsMatchTheModel(c.what);
        // The undo itself files no step: the change can be redone, then undone again.
        ASSERT_TRUE(document->CanRedo()) << c.what;
        ASSERT_TRUE(document->Redo()) << c.what;
        EXPECT_EQ(Describe(), after) << c.what;
        ExpectRowsAndBarsMatchTheModel(c.what);
        ASSERT_TRUE(document->Undo()) << c.what;
        EXPECT_EQ(Describe(), before) << c.what;
    }
}

// Filters, fonts and the cell edit of the workspace commands reach the frame's view.
TEST_F(GanttFrameProjectTest, TheWorkspaceCommandsFilterTheRowsSetTheFontAndEndTheEdit) {
    CQPApplicationData application;
    SetApplicationData(&application);
    IQPCommandView* view = frame->GetCommandView();
    ASSERT_NE(view, nullptr);
    CZRGridControl* grid = controller->GetGridControl();
    const auto shown_names = [&] {
        std::vector<std::string> names;
        for (const ShownBar& bar : BarsInRowOrder()) {
            names.push_back(QString::fromStdU16String(bar.task->GetName()).toStdString());
        }
        return names;
    };
    const std::vector<std::string> all = shown_names();

    CZRFilterManager& filters = application.GetFilterManager();
    CZRFilter* orders = filters.CreateFilter();
    orders->SetFilterType(CZRFilter::kTaskFilter);
    orders->SetPositive(1);
    auto item = CreateFilterItem(CZRFilter::kTaskFilter, 1);
    ASSERT_NE(item, nullptr);
    item->SetCondition(hmp::services::filter_condition::kContains);
    dynamic_cast<CZRFilterItemString*>(item.get())->SetValue(u"order");
    orders->AddItem(std::move(item));
    CZRFilter* resources = filters.CreateFilter();
    resources->SetFilterType(CZRFilter::kResourceFilter);

    view->SetFilterID(orders->GetID());
    EXPECT_EQ(view->GetFilterID(), orders->GetID());
    // "contains" ignores the case; the phases above them fail it too.
    EXPECT_EQ(shown_names(), (std::vector<std::string>{"Order racking", "Order conveyors",
                                                       "Interface to orders system"}));
    // A resource filter does not apply to tasks; clearing shows every row again.
    view->SetFilterID(resources->GetID());
    EXPECT_EQ(view->GetFilterID(), orders->GetID());
    view->SetFilterID(-1);
    EXPECT_EQ(view->GetFilterID(), -1);
    EXPECT_EQ(shown_names(), all);

    // The font: the Gantt font of the document, set in one undo step.
    const std::u16string face = view->GetFontFace();
    const int32_t size = view->GetFontSize();
    EXPECT_FALSE(face.empty());
    EXPECT_GE(size, 8);
    view->SetFont(u"DejaVu Sans", 12);
    EXPECT_EQ(view->GetFontFace(), u"DejaVu Sans");
    EXPECT_EQ(view->GetFontSize(), 12);
    ASSERT_TRUE(document->Undo());
    EXPECT_EQ(view->GetFontFace(), face);
    EXPECT_EQ(view->GetFontSize(), size);

    // A name typed into a cell is kept when a command ends the edit.
    SelectRows({2});
    IQPTask* task = BarsInRowOrder()[1].task;
    QTest::keyClick(frame->GridWindow()->viewport(), Qt::Key_X);
    QApplication::processEvents();
    ASSERT_TRUE(view->IsEditing());
    view->EndEditing();
    EXPECT_FALSE(view->IsEditing());
    EXPECT_EQ(task->GetName(), u"x");
    EXPECT_EQ(grid->GetEditedCell().first, -1);
    SetApplicationData(nullptr);
}

TEST_F(GanttFrameProjectTest, TheChartFollowsTheApplicationsWeekStart) {
    CZRBroadcaster application;
    CQPGanttControllerCommands commands(controller, nullptr, nullptr, &application);
    const int32_t initial = controller->GetTimeScale()->GetWeekStart();
    for (const int32_t day : {initial == 1 ? 3 : 1, 6}) {
        CQPNotificationApplicationMessage changed(
            CQPNotificationApplicationMessage::kWeekStartChanged, day);
        application.BroadcastMessage(&changed);
        EXPECT_EQ(controller->GetTimeScale()->GetWeekStart(), day);
    }
    // Another kind of message leaves it alone.
    CQPNotificationApplicationMessage other(1, 2);
    application.BroadcastMessage(&other);
    EXPECT_EQ(controller->GetTimeScale()->GetWeekStart(), 6);
}

TEST_F(GanttFrameProjectTest, ARightClickOnTheHeaderRowOffersTheColumnsElseTheTaskMenu) {
    struct Menus : IZRPopupMenuController {
        int32_t TrackPopupMenu(int32_t kind, void*, int32_t, int32_t) override {
            kinds.push_back(kind);
            return 0;
        }
        std::vector<int32_t> kinds;
    } menus;
    SetPopupMenuController(&menus);
    for (const int32_t row : {0, 2}) {
        CZRGridCellHitInfo hit;
        hit.row = row;
        hit.column = 1;
        controller->GetGridControl()->NotifyRecord(hmp::gantt::kNotifyRightClick, &hit, 0);
    }
    SetPopupMenuController(nullptr);
    EXPECT_EQ(menus.kinds, (std::vector<int32_t>{IZRPopupMenuController::kColumnHeader,
                                                 IZRPopupMenuController::kTaskGrid}));
}

TEST_F(GanttFrameProjectTest, AClickInTheTaskGridSelectsThatRowAndTheChartFollows) {
    CZRGridControl* grid = controller->GetGridControl();
    const std::vector<ShownBar> bars = BarsInRowOrder();
    ASSERT_GE(bars.size(), 3u);
    // The chart starts with a bar of another row selected.
    controller->GetDrawManager()->SelectDrawing(bars[0].bar);
    ASSERT_FALSE(controller->GetDrawManager()->GetSelectionManager()->IsEmpty());

    const int32_t position = 3;
    CZRRect cell;
    ASSERT_TRUE(grid->GetCellRect(position, 1, cell, true));
    CZRPoint centre((cell.left + cell.right) / 2.0, (cell.top + cell.bottom) / 2.0);
    grid->ViewToWindow(centre);
    QWidget* viewport = frame->GridWindow()->viewport();
    const QPoint at(static_cast<int>(centre.x), static_cast<int>(centre.y));
    ASSERT_TRUE(viewport->rect().contains(at));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QApplication::processEvents();

    EXPECT_EQ(grid->GetFocusCell(), std::make_pair(position, 1));
    std::vector<int32_t> rows;
    grid->GetSelectedRows(rows);
    EXPECT_EQ(rows, std::vector<int32_t>{position});
    const std::vector<IQPTreeItem*> selected = controller->GetSelectedTasks();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0]->GetObject(), hmp::gantt::TaskOfRow(grid->GetShownRow(position)));
    // The chart dropped its own selection and shows the grid's.
    EXPECT_TRUE(controller->IsSelectionFromGrid());
    EXPECT_TRUE(controller->GetDrawManager()->GetSelectionManager()->IsEmpty());
}

TEST_F(GanttFrameProjectTest, DraggingACompleteHandleSetsTheCompletionInOneStep) {
    // A plain task bar on screen, wide enough to drag within, not yet finished.
    const QRect visible = frame->ChartWindow()->viewport()->rect();
    const ShownBar* shown = nullptr;
    const std::vector<ShownBar> bars = BarsInRowOrder();
    for (const ShownBar& bar : bars) {
        const CZRRect b = bar.bar->GetBounds();
        if (!bar.task->IsPhase() && !bar.task->IsMilestone() && bar.task->GetComplete() < 0.5 &&
            b.right - b.left >= 60.0 && visible.contains(CentreOnScreen(b)) &&
            visible.contains(OnScreen(CZRPoint(b.right, b.top)))) {
            shown = &bar;
            break;
        }
    }
    ASSERT_NE(shown, nullptr) << "no wide unfinished bar on screen";
    IQPTask* task = shown->task;
    CZRDActiveZone* handle = shown->bar->GetCompleteHandle();
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(handle->IsVisible());
    const double complete = task->GetComplete();
    const double length = shown->bar->GetCompleteLength();
    const CZRRect bounds = shown->bar->GetBounds();
    const CZRPoint origin = handle->GetAbsoluteOrigin();
    const CZRSize size = handle->GetSize();
    const QPoint press = OnScreen(CZRPoint(origin.x + size.cx / 2.0, origin.y + size.cy / 2.0));
    // To three quarters of the bar, on the handle's own row.
    const QPoint release(OnScreen(
        CZRPoint(bounds.left + (bounds.right - bounds.left) * 0.75, origin.y + size.cy / 2.0)));
    const int32_t steps = UndoSteps();
    Drag(press, release);

    EXPECT_GT(task->GetComplete(), complete + 0.25);
    EXPECT_LT(task->GetComplete(), 1.0);
    EXPECT_GT(shown->bar->GetCompleteLength(), length);
    EXPECT_EQ(UndoSteps(), steps + 1) << "one undo step for the whole drag";
    mdi->grab().save(QStringLiteral("gantt-frame-completed.png"));
    ASSERT_TRUE(document->Undo());
    EXPECT_DOUBLE_EQ(task->GetComplete(), complete);
    EXPECT_DOUBLE_EQ(shown->bar->GetCompleteLength(), length);
}

TEST_F(GanttFrameProjectTest, MovingAPhaseTakesItsTasksAlongInOneStep) {
    IQPTreeItemManager* tree = project->GetTreeItemManager();
    const QRect visible = frame->ChartWindow()->viewport()->rect();
    // The first phase on screen whose tasks are all plain tasks or milestones.
    const ShownBar* phase = nullptr;
    IQPTreeItem* phase_item = nullptr;
    const std::vector<ShownBar> bars = BarsInRowOrder();
    for (const ShownBar& bar : bars) {
        if (!bar.task->IsPhase() || !visible.contains(CentreOnScreen(bar.bar->GetBounds()))) {
            continue;
        }
        phase = &bar;
        phase_item = controller->FindItemOfDrawing(bar.bar);
        break;
    }
    ASSERT_NE(phase, nullptr) << "no phase on screen";
    ASSERT_NE(phase_item, nullptr);
    struct Below {
        IQPTask* task;
        double start;
        double duration;
    };
    std::vector<Below> below;
    for (auto it = tree->CreateIterator(phase_item, false); !it.IsDone(); it.Next()) {
        IQPTask* task = it.GetCurrent()->GetObject();
        if (it.GetCurrent() != phase_item && !task->IsPhase()) {
            below.push_back({task, task->GetDesignStartDate(), task->GetDesignDurationInUnit()});
        }
    }
    ASSERT_GE(below.size(), 2u);
    const std::string before = Describe();

    // Three days to the right, along the bar's centre line.
    CQPTimeScale* scale = controller->GetTimeScale();
    const double start = phase->task->GetDesignStartDate();
    const double dx = scale->DateToX(start + 3.0) - scale->DateToX(start);
    const QPoint press = CentreOnScreen(phase->bar->GetBounds());
    const QPoint release = press + QPoint(static_cast<int>(std::lround(dx)), 0);
    ASSERT_TRUE(visible.contains(release));
    const int32_t steps = UndoSteps();
    Drag(press, release);

    EXPECT_EQ(UndoSteps(), steps + 1) << "one undo step for the whole move";
    // Every task below the phase moved later by the same working time and kept its duration.
    const double shift = controller->WorkingTimeBetween(below.front().start,
                                                        below.front().task->GetDesignStartDate());
    EXPECT_GT(shift, 0.0);
    for (const Below& b : below) {
        const std::string name = QString::fromStdU16String(b.task->GetName()).toStdString();
        EXPECT_NEAR(controller->WorkingTimeBetween(b.start, b.task->GetDesignStartDate()), shift,
                    1e-6)
            << name;
        EXPECT_NEAR(b.task->GetDesignDurationInUnit(), b.duration, 1e-9) << name;
        if (b.task->IsMilestone()) {
            EXPECT_EQ(b.task->GetDesignDurationInUnit(), 0.0) << name;
        }
    }
    ExpectRowsAndBarsMatchTheModel("after the move");
    mdi->grab().save(QStringLiteral("gantt-frame-phase-moved.png"));
    ASSERT_TRUE(document->Undo());
    EXPECT_EQ(Describe(), before);
    for (const Below& b : below) {
        EXPECT_DOUBLE_EQ(b.task->GetDesignStartDate(), b.start);
    }
}

TEST_F(GanttFrameProjectTest, ThePointerOverABarShowsItsNameDatesAndCompletionAsTheTip) {
    const QRect visible = frame->ChartWindow()->viewport()->rect();
    QWidget* viewport = frame->ChartWindow()->viewport();
    struct Case {
        const char* what;
        bool (*fits)(IQPTask*);
    };
    const Case cases[] = {
        {"a task", [](IQPTask* t) { return !t->IsPhase() && !t->IsMilestone(); }},
        {"a phase", [](IQPTask* t) { return t->IsPhase(); }},
    };
    const std::vector<ShownBar> bars = BarsInRowOrder();
    for (const Case& c : cases) {
        const ShownBar* shown = nullptr;
        for (const ShownBar& bar : bars) {
            if (c.fits(bar.task) && visible.contains(CentreOnScreen(bar.bar->GetBounds()))) {
                shown = &bar;
                break;
            }
        }
        ASSERT_NE(shown, nullptr) << c.what;
        // From empty space left of the bars onto the bar: the first move over it makes it hot,
        // the next one shows the tip.
        viewport->setToolTip(QString());
        const QPoint centre = CentreOnScreen(shown->bar->GetBounds());
        const QPoint empty(2, centre.y());
        ASSERT_EQ(controller->GetDrawManager()->HitTest(ChartPoint(empty)), nullptr) << c.what;
        SendMouse(QEvent::MouseMove, empty, Qt::NoButton);
        SendMouse(QEvent::MouseMove, centre, Qt::NoButton);
        SendMouse(QEvent::MouseMove, centre + QPoint(1, 0), Qt::NoButton);
        const QString tip = viewport->toolTip();
        const QStringList lines = tip.split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 4) << c.what << ": " << tip.toStdString();
        EXPECT_EQ(lines[0], QString::fromStdU16String(shown->task->GetName())) << c.what;
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Start Date: "))) << c.what;
        EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Finish Date: "))) << c.what;
        char percent[32];
        std::snprintf(percent, sizeof percent, "Complete %3.1f%%",
                      shown->task->GetComplete() * 100.0);
        EXPECT_EQ(lines[3].toStdString(), percent) << c.what;
    }
}

TEST_F(GanttFrameProjectTest, ARightClickInTheChartOpensTheTimescaleOrTheTaskMenu) {
    struct Menus : IZRPopupMenuController {
        int32_t TrackPopupMenu(int32_t kind, void*, int32_t, int32_t) override {
            kinds.push_back(kind);
            return 0;
        }
        std::vector<int32_t> kinds;
    };
    const std::vector<ShownBar> bars = BarsInRowOrder();
    ASSERT_FALSE(bars.empty());
    const ShownBar& first = bars.front();
    QWidget* viewport = frame->ChartWindow()->viewport();
    const QPoint on_bar = CentreOnScreen(first.bar->GetBounds());
    // Empty space: on the first bar's row, left or right of it.
    const CZRRect b = first.bar->GetBounds();
    QPoint empty = OnScreen(CZRPoint(b.left - 20.0, (first.top + first.bottom) / 2.0));
    if (empty.x() < 0) {
        empty = OnScreen(CZRPoint(b.right + 200.0, (first.top + first.bottom) / 2.0));
    }
    ASSERT_TRUE(viewport->rect().contains(empty));
    struct Case {
        const char* what;
        QPoint at;
        std::vector<int32_t> kinds;
    };
    const Case cases[] = {
        {"the date header", QPoint(on_bar.x(), 10), {IZRPopupMenuController::kTimescale}},
        {"a bar", on_bar, {IZRPopupMenuController::kTaskBar}},
        {"empty space", empty, {}},
    };
    for (const Case& c : cases) {
        Menus menus;
        SetPopupMenuController(&menus);
        const std::string before = Describe();
        QTest::mouseMove(viewport, c.at);
        QTest::mouseClick(viewport, Qt::RightButton, Qt::NoModifier, c.at);
        QApplication::processEvents();
        SetPopupMenuController(nullptr);
        EXPECT_EQ(menus.kinds, c.kinds) << c.what;
        EXPECT_EQ(Describe(), before) << c.what;
    }
}

}  // namespace

// Ctrl+C on three rows and Ctrl+V on another row, typed into the task grid: the copies go
// before the focused row under its parent, in one undo step, and one Undo takes them away.
TEST_F(GanttFrameProjectTest, CtrlCOnThreeRowsAndCtrlVOnAnotherInsertCopiesBeforeItInOneStep) {
    // The outline as (depth, name), in order.
    auto outline = [this] {
        std::vector<std::pair<int, std::string>> items;
        IQPTreeItemManager* tree = project->GetTreeItemManager();
        for (auto it = tree->CreateIterator(nullptr, false); !it.IsDone(); it.Next()) {
            int depth = 0;
            for (IQPTreeItem* up = it.GetCurrent()->GetParent(); up != nullptr;
                 up = up->GetParent()) {
                ++depth;
            }
            items.emplace_back(
                depth,
                QString::fromStdU16String(it.GetCurrent()->GetObject()->GetName()).toStdString());
        }
        return items;
    };
    using Outline = std::vector<std::pair<int, std::string>>;
    auto find = [](const Outline& items, const std::string& name) {
        return std::find_if(items.begin(), items.end(),
                            [&name](const auto& item) { return item.second == name; }) -
               items.begin();
    };
    // Shown rows: 5 "Order racking", 6 "Order conveyors", 7 "Building permit", 8 "Strip-out",
    // 9 "Remove old racking".
    const std::vector<ShownBar> shown = BarsInRowOrder();
    ASSERT_GT(shown.size(), 8u);
    ASSERT_EQ(shown[4].task->GetName(), u"Order racking");
    ASSERT_EQ(shown[8].task->GetName(), u"Remove old racking");
    const std::string before = Describe();
    const Outline items = outline();
    CZRStateUndoManager* undo = document->GetStateUndoManager();
    const int32_t steps = undo->GetUndoCount();
    QWidget* keys = frame->GridWindow()->viewport();
    frame->GridWindow()->setFocus();

    SelectRows({5, 6, 7});
    QTest::keyClick(keys, Qt::Key_C, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(Describe(), before) << "copying changes nothing";
    EXPECT_EQ(undo->GetUndoCount(), steps);

    SelectRows({9});
    QTest::keyClick(keys, Qt::Key_V, Qt::ControlModifier);
    QApplication::processEvents();
    const Outline pasted = outline();
    ASSERT_EQ(pasted.size(), items.size() + 3);
    const auto at = find(pasted, "Remove old racking");
    ASSERT_GE(at, 4);
    const int depth = pasted[static_cast<size_t>(at)].first;
    EXPECT_EQ(pasted[static_cast<size_t>(at - 4)].second, "Strip-out");
    const std::string copies[] = {"Order racking", "Order conveyors", "Building permit"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pasted[static_cast<size_t>(at - 3 + i)], std::make_pair(depth, copies[i]));
        // The original stays where it was.
        EXPECT_EQ(find(pasted, copies[i]), find(items, copies[i]));
    }
    EXPECT_EQ(undo->GetUndoCount(), steps + 1);
    ExpectRowsAndBarsMatchTheModel("after the paste");

    ASSERT_TRUE(document->Undo());
    EXPECT_EQ(Describe(), before);
    ExpectRowsAndBarsMatchTheModel("after the undo");
}

namespace {

// The shown position of the first plain task whose duration is not 7 days; -1 when none.
int32_t FirstPlainTaskRow(CZRGridControl& grid) {
    for (int32_t position = 1; position < grid.GetRowCount(); ++position) {
        IQPTask* task = hmp::gantt::TaskOfRow(grid.GetShownRow(position));
        if (task != nullptr && !task->IsPhase() && !task->IsMilestone() &&
            std::fabs(task->GetDurationInUnit() - 7.0) > 1e-9) {
            return position;
        }
    }
    return -1;
}

// The display column captioned so; -1 when none.
int32_t ColumnCaptioned(const CZRGridControl& grid, const std::u16string& caption) {
    const auto& layout = grid.GetColumnLayout();
    for (size_t i = 0; i < layout.size(); ++i) {
        if (layout[i].column != nullptr && layout[i].column->GetCaption() == caption) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

}  // namespace

TEST_F(GanttFrameProjectTest, SevenTypedOnADurationCellAndEnterStoreSevenDaysInOneStep) {
    CZRGridControl* grid = controller->GetGridControl();
    const int32_t row = FirstPlainTaskRow(*grid);
    ASSERT_GT(row, 0);
    const int32_t column = ColumnCaptioned(*grid, u"Duration");
    ASSERT_GT(column, 0);
    IQPTask* task = hmp::gantt::TaskOfRow(grid->GetShownRow(row));
    const double duration = task->GetDurationInUnit();
    const int32_t unit = task->GetDurationUnit();
    CQLDTaskDrawing* bar = nullptr;
    for (const ShownBar& shown : BarsInRowOrder()) {
        bar = shown.task == task ? shown.bar : bar;
    }
    ASSERT_NE(bar, nullptr);
    const double width = bar->GetBounds().right - bar->GetBounds().left;
    const int32_t steps = UndoSteps();

    grid->SetFocusCell(row, column, true, true);
    frame->GridWindow()->setFocus();
    QTest::keyClick(frame->GridWindow()->viewport(), Qt::Key_7);
    QApplication::processEvents();
    EXPECT_EQ(grid->GetEditedCell(), std::make_pair(row, column));
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(edit, nullptr) << "no line edit has the focus";
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->text(), QStringLiteral("7"));
    EXPECT_EQ(edit->cursorPosition(), 1);
    EXPECT_FALSE(edit->hasSelectedText());
    // The editor lies over the cell, in the grid's own window.
    CZRRect cell;
    ASSERT_TRUE(grid->GetCellRect(row, column, cell, true));
    grid->ViewRectToWindow(cell);
    EXPECT_TRUE(frame->GridWindow()->viewport()->isAncestorOf(edit));
    EXPECT_TRUE(edit->geometry().contains(QPoint(static_cast<int>((cell.left + cell.right) / 2),
                                                 static_cast<int>((cell.top + cell.bottom) / 2))));

    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(grid->GetEditedCell().first, -1);
    EXPECT_NEAR(task->GetDurationInUnit(), 7.0, 1e-9);
    EXPECT_EQ(task->GetDurationUnit(), kQLDays);
    EXPECT_EQ(UndoSteps(), steps + 1);
    // The bar follows: seven working days are longer or shorter than the old duration.
    EXPECT_NE(bar->GetBounds().right - bar->GetBounds().left, width);
    mdi->grab().save(QStringLiteral("gantt-frame-duration-typed.png"));

    ASSERT_TRUE(document->Undo());
    EXPECT_NEAR(task->GetDurationInUnit(), duration, 1e-9);
    EXPECT_EQ(task->GetDurationUnit(), unit);
    EXPECT_DOUBLE_EQ(bar->GetBounds().right - bar->GetBounds().left, width);
    EXPECT_EQ(UndoSteps(), steps);
}

namespace {

// Pixels in which the rows [top, bottom) of two pictures differ, the second taken from `shift`
// rows further down; -1 when the pictures differ in size.
int DifferingRows(const QImage& a, const QImage& b, int top, int bottom, int shift = 0) {
    if (a.size() != b.size()) {
        return -1;
    }
    int differing = 0;
    for (int y = top; y < bottom && y + shift < b.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            differing += a.pixel(x, y) != b.pixel(x, y + shift);
        }
    }
    return differing;
}

QImage Picture(QWidget* widget) {
    return widget->grab().toImage();
}

}  // namespace

// Scrolled by the grid's scroll bar, the grid's column header and the chart's date band stay at
// the top, and what the windows show is what they would paint afresh. Writes
// gantt-frame-scrolled.png after a page down.
TEST_F(GanttFrameProjectTest, ScrolledDownBothHeadersStayAtTheTopAndNothingIsLeftStale) {
    using hmp::app::test::StalePixels;
    QWidget* grid_window = frame->GridWindow()->viewport();
    QWidget* chart_window = frame->ChartWindow()->viewport();
    // The header rows above their last pixel row, which the rows' lines may share.
    const int band = static_cast<int>(controller->GetGridControl()->GetRow(0)->GetHeight()) - 2;
    const QImage grid_top = Picture(grid_window);
    const QImage chart_top = Picture(chart_window);
    ASSERT_EQ(StalePixels(grid_window), 0);
    ASSERT_EQ(StalePixels(chart_window), 0);

    struct Case {
        QAbstractSlider::SliderAction action;
        const char* what;
    };
    const Case cases[] = {
        {QAbstractSlider::SliderSingleStepAdd, "a line down"},
        {QAbstractSlider::SliderSingleStepAdd, "another line down"},
        {QAbstractSlider::SliderPageStepAdd, "a page down"},
        {QAbstractSlider::SliderSingleStepSub, "a line up"},
        {QAbstractSlider::SliderToMaximum, "to the bottom"},
        {QAbstractSlider::SliderPageStepSub, "a page up"},
        {QAbstractSlider::SliderToMinimum, "to the top"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame->GridWindow()->verticalScrollBar()->triggerAction(c.action);
        QApplication::processEvents();
        EXPECT_EQ(DifferingRows(grid_top, Picture(grid_window), 0, band), 0) << "column header";
        EXPECT_EQ(DifferingRows(chart_top, Picture(chart_window), 0, band), 0) << "date band";
        QRect where;
        EXPECT_EQ(StalePixels(grid_window, &where), 0)
            << "grid " << where.x() << "," << where.y() << " " << where.width() << "x"
            << where.height();
        EXPECT_EQ(StalePixels(chart_window, &where), 0)
            << "chart " << where.x() << "," << where.y() << " " << where.width() << "x"
            << where.height();
        if (c.action == QAbstractSlider::SliderPageStepAdd) {
            EXPECT_GT(ChartView().GetScrollOrigin().y, 0.0);
            mdi->grab().save(QStringLiteral("gantt-frame-scrolled.png"));
        }
    }
}

// Scrolled to the very bottom by either pane's scroll bar, the chart's rows stay level with the
// grid's: the last row's bar is centred on the last grid row, in the windows' own pixels, both
// windows starting at the same height on screen. Writes gantt-frame-bottom.png.
TEST_F(GanttFrameProjectTest, ScrolledToTheBottomTheLastBarSitsOnTheLastGridRow) {
    CZRGridControl* grid = controller->GetGridControl();
    QWidget* grid_window = frame->GridWindow()->viewport();
    QWidget* chart_window = frame->ChartWindow()->viewport();
    ASSERT_EQ(grid_window->mapToGlobal(QPoint(0, 0)).y(),
              chart_window->mapToGlobal(QPoint(0, 0)).y());
    const std::vector<ShownBar> bars = BarsInRowOrder();
    ASSERT_FALSE(bars.empty());
    const ShownBar& last = bars.back();
    ASSERT_NE(last.bar, nullptr);
    struct Case {
        QAbstractScrollArea* pane;
        const char* what;
    };
    const Case cases[] = {{frame->GridWindow(), "the grid's scroll bar"},
                          {frame->ChartWindow(), "the chart's scroll bar"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame->GridWindow()->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
        QApplication::processEvents();
        c.pane->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
        QApplication::processEvents();
        ASSERT_GT(grid->GetScrollOrigin().y, 0.0);
        EXPECT_DOUBLE_EQ(ChartView().GetScrollOrigin().y, grid->GetScrollOrigin().y);
        // The last row ends at the bottom of the grid's window.
        CZRPoint row_bottom(0.0, last.bottom);
        grid->ViewToWindow(row_bottom);
        EXPECT_NEAR(row_bottom.y, grid_window->height(), 1.0);
        CZRPoint row_centre(0.0, (last.top + last.bottom) / 2.0);
        grid->ViewToWindow(row_centre);
        const CZRRect bounds = last.bar->GetBounds();
        CZRPoint bar_centre(bounds.left, (bounds.top + bounds.bottom) / 2.0);
        ChartView().ViewToWindow(bar_centre);
        EXPECT_DOUBLE_EQ(bar_centre.y, row_centre.y);
    }
    // The last bars in sight for the picture.
    const CZRRect bounds = last.bar->GetBounds();
    ChartView().ScrollTo(bounds.left - chart_window->width() / 2.0,
                         ChartView().GetScrollOrigin().y);
    QApplication::processEvents();
    mdi->grab().save(QStringLiteral("gantt-frame-bottom.png"));
}

// The chart's dotted lines belong to the chart: scrolled down, its rows part shows the same
// picture moved up, dashes included.
TEST_F(GanttFrameProjectTest, TheChartsDottedLinesMoveWithItsRowsWhenScrolled) {
    QWidget* chart_window = frame->ChartWindow()->viewport();
    const int band = static_cast<int>(controller->GetGridControl()->GetRow(0)->GetHeight());
    const QImage before = Picture(chart_window);
    const double top = ChartView().GetScrollOrigin().y;
    frame->GridWindow()->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QApplication::processEvents();
    const int moved = static_cast<int>(ChartView().GetScrollOrigin().y - top);
    // The tier lines' dash-dot repeats every 6 pixels: a move by a multiple would hide a shift.
    ASSERT_GT(moved, 0);
    ASSERT_NE(moved % 6, 0);
    const QImage after = Picture(chart_window);
    EXPECT_EQ(DifferingRows(after, before, band, after.height() - moved, moved), 0);
}

// The rows' fonts from the document's Gantt font: the project's own row bold italic, a phase
// bold, any other task regular.
TEST_F(GanttFrameProjectTest, ThePhaseRowsAreBoldAndTheOthersRegular) {
    CZRGridControl* grid = controller->GetGridControl();
    int phases = 0;
    int plain = 0;
    for (int32_t position = 1; position < grid->GetRowCount(); ++position) {
        CZRGridControlRow* row = grid->GetShownRow(position);
        IQPTask* task = hmp::gantt::TaskOfRow(row);
        ASSERT_NE(task, nullptr) << position;
        const std::string name = QString::fromStdU16String(task->GetName()).toStdString();
        const CKVFont* font = controller->GetRowFont(row->GetRowIndex(), 1, false);
        ASSERT_NE(font, nullptr) << name;
        IQPTreeItem* item = task->GetTreeItemInProject(project);
        ASSERT_NE(item, nullptr) << name;
        const bool root = item->GetParent() == nullptr;
        const bool bold = root || task->IsPhase();
        EXPECT_EQ((font->Style() & hmp::ui::kFontBold) != 0, bold) << name;
        EXPECT_EQ((font->Style() & hmp::ui::kFontItalic) != 0, root) << name;
        phases += task->IsPhase() ? 1 : 0;
        plain += task->IsPhase() ? 0 : 1;
    }
    EXPECT_GT(phases, 0);
    EXPECT_GT(plain, 0);
}
