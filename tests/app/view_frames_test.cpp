// The project list, resource sheet and network diagram frames in the main window on the
// example project, offscreen, driven through the main window's commands and QTest keys. Writes
// projects-frame.png, resource-sheet-frame.png and network-diagram-frame.png for a person to
// look at.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cmath>
#include <filesystem>
#include <memory>

#include "app/application_data.h"
#include "app/child_frame.h"
#include "app/command_ids.h"
#include "app/document.h"
#include "app/qt/document_windows.h"
#include "app/qt/gantt_frame.h"
#include "app/qt/gantt_frame_maker.h"
#include "app/qt/main_frame.h"
#include "app/qt/net_diagram_frame.h"
#include "app/qt/sheet_frame.h"
#include "app/qt/view_frame_maker.h"
#include "dialogs/dialog_factory.h"
#include "dialogs/grid_columns_customize_dlg_controller.h"
#include "dialogs/qt/dlg_grid_columns_customize.h"
#include "drawing/draw_manager_view.h"
#include "framework/kernel/state_undo_manager.h"
#include "framework/services/filter.h"
#include "framework/services/filter_manager.h"
#include "gantt/gantt_draw_manager.h"
#include "gantt/nd_item_drawing.h"
#include "gantt/net_diagram_controller.h"
#include "model/class_ids.h"
#include "model/outline/project.h"
#include "model/resources/resource_interface.h"
#include "model/resources/resource_manager_interface.h"
#include "model/tasks/task.h"
#include "platform/message_box.h"
#include "tests/framework/temp_folder.h"
#include "tests/support/settings_fixture.h"
#include "ui/controls/edit_base.h"
#include "ui/grid/grid_control.h"
#include "ui/qt/edit_windows.h"
#include "ui/qt/view_win.h"
#include "views/project_controller.h"
#include "views/sheet_controller.h"
#include "views/sheet_dialogs.h"

namespace {

// The macro is joined to the literal after it, so it has to expand to a string literal itself. The
// tests work on a copy of this file.
const std::filesystem::path kExample =
    std::filesystem::path(HMP_TEST_DATA_DIR "/../../examples/data") / "warehouse-fit-out.xml";

// Pane ids as the main window's Pane() takes them; InFront looks the docks up by these.
constexpr int32_t kProjectPane = 1116;
constexpr int32_t kResourcePane = 101;

// Runs the whole main window on a copy of the example project for each test. SetUp builds the
// application data, the main window and the document windows in that order and opens the copy;
// TearDown takes them down in reverse. Tests open a view with Show, which sends the command and
// returns the frame, then drive it with further commands, keys or clicks, and read the result from
// the frame's controller, its grid or the document. Undo counts and resource counts are compared
// with values read at the start of a test.
class ViewFramesTest : public hmp::test::SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        hmp::platform::SetMessageBoxService(std::make_unique<hmp::platform::RecordingMessageBox>());
        // The grids' in-place editors open real windows, as in the program.
        QLSetEditWindowFactory(&edit_windows);
        // The application data comes first, because the main window, the frame makers and the
        // document windows all receive a pointer to it.
        data = std::make_unique<CQPApplicationData>();
        SetApplicationData(data.get());
        main = std::make_unique<CMainFrame>(data.get());
        // Both makers are registered before the document is opened, so that opening it and the
        // later view commands find a maker for their frames.
        RegisterGanttFrameMaker(main.get(), data.get());
        RegisterViewFrameMakers(main.get(), data.get());
        windows = std::make_unique<CQPDocumentWindows>(main.get(), data.get());
        // The document is opened from the temporary folder, which keeps anything saved during a
        // test away from the shared example.
        std::filesystem::copy_file(kExample, folder.Path("warehouse-fit-out.xml"));
        main->resize(1400, 800);
        main->show();
        // Waits for the window to be really shown: focus, visible regions and grabbed pictures
        // depend on it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        ASSERT_TRUE(windows->OpenDocument(folder.Wide("warehouse-fit-out.xml")));
        QApplication::processEvents();
        // Borrowed from the main window. It is valid only while the document is open, so not after
        // windows has been reset.
        document = main->AttachedDocument();
        ASSERT_NE(document, nullptr);
    }
    // The order matters. The document windows go first, the frames waiting for deletion are
    // deleted while the main window still exists, and only then do the main window and the data it
    // points to go. The global factory and the message box service are taken back last, once no
    // window can ask for them.
    void TearDown() override {
        windows.reset();
        // Objects passed to deleteLater die only when their DeferredDelete event is delivered;
        // asking for that event type delivers it now, without returning to an event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
        SetApplicationData(nullptr);
        data.reset();
        QLSetEditWindowFactory(nullptr);
        hmp::platform::SetMessageBoxService(nullptr);
        SettingsTest::TearDown();
    }

    std::vector<IQPChildFrame*> FramesOf(EQPFrameKind kind) {
        std::vector<IQPChildFrame*> found;
        for (IQPChildFrame* frame : main->GetChildFrames()) {
            if (frame->GetFrameKind() == kind) {
                found.push_back(frame);
            }
        }
        return found;
    }
    // Runs the command that shows a view; the one frame of the kind, or null.
    template <class Frame>
    Frame* Show(int32_t command, EQPFrameKind kind) {
        // Events are processed after the command so that activation and layout are done before the
        // frame is looked at. Null also comes back when two frames of the kind exist or the one
        // found is not a Frame, so a non-null result proves that the command did not open a second
        // one.
        main->SendCommand(command);
        QApplication::processEvents();
        std::vector<IQPChildFrame*> frames = FramesOf(kind);
        return frames.size() == 1 ? dynamic_cast<Frame*>(frames[0]) : nullptr;
    }
    // Asks the main window's router, so the answer depends on which frame is active at the moment
    // of the call.
    bool Enabled(int32_t id) { return main->Router().Update(id).enabled; }
    // The pane shows at the front of its tab group.
    bool InFront(int32_t pane) {
        QDockWidget* dock = main->Pane(pane);
        // Being visible is not enough for a pane in a tab group: its visible region must also be
        // non-empty, which it is not while another pane hides it.
        return dock != nullptr && dock->isVisible() && !dock->visibleRegion().isEmpty();
    }
    int ResourceCount() {
        auto* resources = dynamic_cast<IQPResourceManager*>(
            document->GetObjectManager()->GetManagerByClassID(kQPClassResourceManager));
        // Resources marked as deleted do not count, so an undone insert returns to the earlier
        // number.
        int count = 0;
        for (auto it = resources->CreateIterator(); !it.IsDone(); it.Next()) {
            count += it.GetCurrent()->IsDeleted() ? 0 : 1;
        }
        return count;
    }
    // The live resource with the highest object id: the one added last.
    IQPResource* NewestResource() {
        auto* resources = dynamic_cast<IQPResourceManager*>(
            document->GetObjectManager()->GetManagerByClassID(kQPClassResourceManager));
        // Stays null when there is no live resource. The callers use the result unchecked, which
        // holds for the example project with its five resources.
        IQPResource* last = nullptr;
        for (auto it = resources->CreateIterator(); !it.IsDone(); it.Next()) {
            if (!it.GetCurrent()->IsDeleted() &&
                (last == nullptr || it.GetCurrent()->GetObjectID() > last->GetObjectID())) {
                last = it.GetCurrent();
            }
        }
        return last;
    }
    static void SelectRows(CQPSheetController& sheet, const std::vector<int32_t>& rows) {
        CZRGridControl* grid = sheet.GetGridControl();
        grid->ClearSelection();
        for (int32_t row : rows) {
            grid->SelectRow(row);
        }
    }
    // The rows before the first data row are headings and are subtracted: with the first data row
    // at 1, a grid of six rows has five data rows.
    static int DataRows(CQPSheetController& sheet) {
        CZRGridControl* grid = sheet.GetGridControl();
        return grid->GetRowCount() - grid->GetFirstDataRow();
    }
    // The view window covers the frame's whole client area: only the frame's border and
    // title bar lie outside it.
    static void ExpectViewFillsFrame(CQPViewFrame* frame) {
        // The view window must be the frame's own content widget. The limits leave room for border
        // and title bar: in a frame of 640 by 360 the view has to be wider than 620, higher than
        // 300 and reach down to at least 348.
        EXPECT_EQ(frame->widget(), frame->ViewWindow());
        const QRect view = frame->ViewWindow()->geometry();
        EXPECT_GT(view.width(), frame->width() - 20);
        EXPECT_GT(view.height(), frame->height() - 60);
        EXPECT_GE(view.bottom(), frame->height() - 12);
    }

    // The factory is registered by address. As the first member it is destroyed after the others,
    // and TearDown unregisters it before that.
    CQLQtEditWindowFactory edit_windows;
    hmp::test::TempFolder folder;
    std::unique_ptr<CQPApplicationData> data;
    std::unique_ptr<CMainFrame> main;
    std::unique_ptr<CQPDocumentWindows> windows;
    CQPDocument* document = nullptr;
};

TEST_F(ViewFramesTest, EachViewOpensOneTitledFrameFilledWithTheExampleProject) {
    struct Case {
        int32_t command;
        EQPFrameKind kind;
        QString title;
        QString picture;
    };
    const Case cases[] = {
        {kCmdProjects, EQPFrameKind::kProjectList, QStringLiteral("warehouse-fit-out : Projects"),
         QStringLiteral("projects-frame.png")},
        {kCmdResourceSheet, EQPFrameKind::kResourceSheet,
         QStringLiteral("warehouse-fit-out : Resource Sheet"),
         QStringLiteral("resource-sheet-frame.png")},
        {kCmdNetworkDiagram, EQPFrameKind::kNetDiagram,
         QStringLiteral("warehouse-fit-out : Network Diagram"),
         QStringLiteral("network-diagram-frame.png")},
    };
    for (const Case& c : cases) {
        auto* frame = Show<CQPViewFrame>(c.command, c.kind);
        // The picture's name tells in the failure text which of the three views did not open.
        ASSERT_NE(frame, nullptr) << c.picture.toStdString();
        EXPECT_EQ(frame->windowTitle(), c.title);
        EXPECT_EQ(main->MdiArea()->activeSubWindow(), frame);
        EXPECT_TRUE(frame->ViewWindow()->HasView());
        // Activating the frame must also make its controller the active one, since the sheets take
        // their keys only for the active controller.
        EXPECT_EQ(CQPViewController::GetActiveController(), frame->GetController());
        ExpectViewFillsFrame(frame);
        EXPECT_TRUE(frame->grab().save(c.picture));
        // Again: the same frame comes to the front.
        main->MdiArea()->activateNextSubWindow();
        // Show returns null as soon as there are two frames of the kind, so equality covers both
        // points: no second frame was made, and the first one was found again.
        EXPECT_EQ(Show<CQPViewFrame>(c.command, c.kind), frame);
        EXPECT_EQ(main->MdiArea()->activeSubWindow(), frame);
    }
    // Indexing with 0 is allowed because Show has just proved that there is exactly one frame of
    // each kind.
    auto* projects = dynamic_cast<CQPProjectFrame*>(FramesOf(EQPFrameKind::kProjectList)[0]);
    auto* resources = dynamic_cast<CQPResourceFrame*>(FramesOf(EQPFrameKind::kResourceSheet)[0]);
    auto* diagram = dynamic_cast<CQPNetDiagramFrame*>(FramesOf(EQPFrameKind::kNetDiagram)[0]);
    ASSERT_NE(projects, nullptr);
    ASSERT_NE(resources, nullptr);
    ASSERT_NE(diagram, nullptr);
    EXPECT_EQ(DataRows(*projects->GetSheetController()), 1);
    EXPECT_EQ(DataRows(*resources->GetSheetController()), 5);
    size_t boxes = 0;
    for (const auto& entry : diagram->GetNetDiagramController()->GetRecords()) {
        // A record can be without a node, so the pointer is tested before its visible state is
        // read. Only shown boxes count.
        boxes += entry.second->node && entry.second->node->GetVisibleState() ? 1 : 0;
    }
    EXPECT_GT(boxes, 20u);

    // The project list's title never names the selected project.
    SelectRows(*projects->GetSheetController(), {1});
    // The title is recomputed by hand while a row is selected, so a title that took up the
    // selection would show at once.
    projects->UpdateFrameTitle();
    EXPECT_EQ(projects->windowTitle(), QStringLiteral("warehouse-fit-out : Projects"));
}

TEST_F(ViewFramesTest, TheSheetsBringTheirPaneToTheFrontAndTheDiagramLeavesThePanesAlone) {
    ASSERT_NE(Show<CQPResourceFrame>(kCmdResourceSheet, EQPFrameKind::kResourceSheet), nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(InFront(kResourcePane));
    ASSERT_NE(Show<CQPProjectFrame>(kCmdProjects, EQPFrameKind::kProjectList), nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(InFront(kProjectPane));
    // Remembered, not assumed: whether the resource pane is still in front depends on whether the
    // two panes share a tab group. The diagram must leave this answer as it is.
    const bool resource_in_front = InFront(kResourcePane);

    ASSERT_NE(Show<CQPNetDiagramFrame>(kCmdNetworkDiagram, EQPFrameKind::kNetDiagram), nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(InFront(kProjectPane));
    EXPECT_EQ(InFront(kResourcePane), resource_in_front);
}

TEST_F(ViewFramesTest, InsertAddsOneResourceInOneUndoStepButNotWhileACellIsEdited) {
    auto* frame = Show<CQPResourceFrame>(kCmdResourceSheet, EQPFrameKind::kResourceSheet);
    ASSERT_NE(frame, nullptr);
    // Keys are sent to the viewport, the child widget of the view window that takes the input.
    QWidget* viewport = frame->ViewWindow()->viewport();
    const int before = ResourceCount();
    QTest::keyClick(viewport, Qt::Key_Insert);
    QApplication::processEvents();
    EXPECT_EQ(ResourceCount(), before + 1);
    ASSERT_TRUE(document->Undo());
    EXPECT_EQ(ResourceCount(), before);

    CZRGridControl* grid = frame->GetSheetController()->GetGridControl();
    // Opens the editor in the first data row. The assertion after it is needed because the edited
    // cell's row is -1 when no edit is running, and the check on the Insert key would then prove
    // nothing.
    grid->BeginEdit(grid->GetFirstDataRow(), 1, 0, 0.0, 0.0);
    ASSERT_GE(grid->GetEditedCell().first, 0);
    QTest::keyClick(viewport, Qt::Key_Insert);
    QApplication::processEvents();
    EXPECT_EQ(ResourceCount(), before);
    // The edit is ended first, so in the next part only the inactive controller can be the reason
    // for the key having no effect.
    grid->CancelEdit();

    // Another controller active: the key is not the sheet's.
    CQPViewController::ActivateController(frame->GetController(), false);
    QTest::keyClick(viewport, Qt::Key_Insert);
    EXPECT_EQ(ResourceCount(), before);
}

// The workspace's filter and font commands reach the sheet shown, never the diagram.
TEST_F(ViewFramesTest, TheSheetsAnswerTheFilterAndFontCommandsAndTheDiagramDoesNot) {
    auto* sheet = Show<CQPResourceFrame>(kCmdResourceSheet, EQPFrameKind::kResourceSheet);
    ASSERT_NE(sheet, nullptr);
    IQPCommandView* view = sheet->GetCommandView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(Enabled(kCmdFont));
    // No filter is set on the sheet yet, so there is nothing to reset.
    EXPECT_FALSE(Enabled(kCmdResetFilter));

    // Made as a resource filter because the sheet shown lists resources. The view refers to it by
    // id, and -1 stands for no filter, the value expected after the reset.
    CZRFilter* filter = data->GetFilterManager().CreateFilter();
    filter->SetFilterType(CZRFilter::kResourceFilter);
    view->SetFilterID(filter->GetID());
    ASSERT_EQ(view->GetFilterID(), filter->GetID());
    EXPECT_TRUE(Enabled(kCmdResetFilter));
    main->SendCommand(kCmdResetFilter);
    EXPECT_EQ(view->GetFilterID(), -1);

    const std::u16string face = view->GetFontFace();
    EXPECT_FALSE(face.empty());
    // The change must be undoable in one step. The comparison after the Undo works because the
    // sheet does not start at size 14.
    view->SetFont(face, 14);
    EXPECT_EQ(view->GetFontSize(), 14);
    ASSERT_TRUE(document->Undo());
    EXPECT_NE(view->GetFontSize(), 14);

    ASSERT_NE(Show<CQPNetDiagramFrame>(kCmdNetworkDiagram, EQPFrameKind::kNetDiagram), nullptr);
    // The resource sheet is still open behind the diagram. The command follows the active frame,
    // so it is disabled all the same.
    EXPECT_FALSE(Enabled(kCmdFont));
}

TEST_F(ViewFramesTest, ShowProjectOpensTheSelectedProjectsGanttChartOnce) {
    auto* frame = Show<CQPProjectFrame>(kCmdProjects, EQPFrameKind::kProjectList);
    ASSERT_NE(frame, nullptr);
    CQPSheetController& sheet = *frame->GetSheetController();
    main->SendCommand(kCmdInsertProject);
    // The example has one project, so the inserted one is in the second data row, which is the row
    // selected below.
    ASSERT_EQ(DataRows(sheet), 2);
    // Gantt frames may already be open for the document, so the test looks for one more and not
    // for a fixed number.
    const size_t charts = FramesOf(EQPFrameKind::kGantt).size();

    SelectRows(sheet, {1, 2});
    EXPECT_FALSE(Enabled(kCmdShowProject));
    SelectRows(sheet, {2});
    ASSERT_TRUE(Enabled(kCmdShowProject));
    // Read before the command runs, because the Gantt frame is the active one afterwards.
    const int32_t id = dynamic_cast<CQPProjectController&>(sheet).GetSelectedProjectId();
    main->SendCommand(kCmdShowProject);
    QApplication::processEvents();
    ASSERT_EQ(FramesOf(EQPFrameKind::kGantt).size(), charts + 1);
    auto* chart = dynamic_cast<CQPGanttFrame*>(main->GetActiveChildFrame());
    ASSERT_NE(chart, nullptr);
    ASSERT_NE(chart->GetShownProject(), nullptr);
    EXPECT_EQ(chart->GetShownProject()->GetObjectID(), id);

    // Again from the project list: the same chart comes to the front.
    main->ActivateFrame(frame);
    // Lets the activation settle, so that the project list is the frame the next command reaches.
    QApplication::processEvents();
    main->SendCommand(kCmdShowProject);
    QApplication::processEvents();
    EXPECT_EQ(FramesOf(EQPFrameKind::kGantt).size(), charts + 1);
    EXPECT_EQ(main->GetActiveChildFrame(), chart);
}

TEST_F(ViewFramesTest, TheDiagramZoomsOnlyWhileTheDocumentDoesNotPrint) {
    auto* frame = Show<CQPNetDiagramFrame>(kCmdNetworkDiagram, EQPFrameKind::kNetDiagram);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(Enabled(kCmdZoomIn));
    EXPECT_TRUE(Enabled(kCmdZoomOut));
    // Setting the flag on the document is enough; nothing is really printed here.
    document->SetPrinting(true);
    EXPECT_FALSE(Enabled(kCmdZoomIn));
    EXPECT_FALSE(Enabled(kCmdFilePrint));
    document->SetPrinting(false);
    // Read after printing has been turned off again. The one step expected below shows that
    // zooming works again.
    const int32_t steps = frame->GetNetDiagramController()->GetZoomSteps();
    main->SendCommand(kCmdZoomIn);
    EXPECT_EQ(frame->GetNetDiagramController()->GetZoomSteps(), steps + 1);
}

TEST_F(ViewFramesTest, AResourceSheetMovedClosedAndReopenedComesBackWhereItWas) {
    auto* frame = Show<CQPResourceFrame>(kCmdResourceSheet, EQPFrameKind::kResourceSheet);
    ASSERT_NE(frame, nullptr);
    frame->setGeometry(123, 77, 640, 360);
    // The geometry is read back in case the frame does not take the requested rectangle exactly;
    // the reopened frame is compared with what it really had.
    const QRect placed = frame->geometry();
    frame->close();
    // Closing only schedules the deletion. Once the event is delivered the old frame is gone, and
    // the variable must not be used again until Show fills it below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(FramesOf(EQPFrameKind::kResourceSheet).empty());

    frame = Show<CQPResourceFrame>(kCmdResourceSheet, EQPFrameKind::kResourceSheet);
    ASSERT_NE(frame, nullptr);
    // The frame is a new object, so the place must have been kept outside the closed one.
    EXPECT_EQ(frame->geometry(), placed);
    // Only the main window's activation restores: moved again and clicked back, it stays.
    frame->move(10, 10);
    // The activation is moved away and back without a view command. The stored place must not be
    // applied again, or the frame would jump from (10, 10) back to where it was reopened.
    main->MdiArea()->activateNextSubWindow();
    main->MdiArea()->setActiveSubWindow(frame);
    EXPECT_EQ(frame->pos(), QPoint(10, 10));
}

TEST_F(ViewFramesTest, ClosingTheDocumentWithAllThreeOpenClosesThemCleanly) {
    // A QPointer becomes null by itself when its object is destroyed, so the frames can still be
    // asked about after the document has closed.
    QPointer<QMdiSubWindow> sheets[] = {
        Show<CQPProjectFrame>(kCmdProjects, EQPFrameKind::kProjectList),
        Show<CQPResourceFrame>(kCmdResourceSheet, EQPFrameKind::kResourceSheet),
        Show<CQPNetDiagramFrame>(kCmdNetworkDiagram, EQPFrameKind::kNetDiagram),
    };
    for (const auto& frame : sheets) {
        ASSERT_FALSE(frame.isNull());
    }
    // Only the document windows go, while the main window stays alive, so the frames have to
    // disappear because the document closes. The later reset in TearDown then finds an empty
    // pointer and does nothing.
    windows.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const auto& frame : sheets) {
        EXPECT_TRUE(frame.isNull());
    }
    // No controller of a destroyed view may remain registered as active, as the next key or
    // command would reach it.
    EXPECT_EQ(CQPViewController::GetActiveController(), nullptr);
}

// Each sheet prints its rows to a PDF page; the first page is written as a picture
// (project-list-print.png, resource-sheet-print.png), and the project list's frame as
// project-list.png.
TEST_F(ViewFramesTest, EachSheetPrintsItsRowsToAPdfPageWrittenAsAPicture) {
    struct Case {
        int32_t command;
        EQPFrameKind kind;
        QString name;
        // Texts that must be found in the printed page: cell contents of the sheet, and the title
        // line of the view.
        std::vector<const char*> printed;
    };
    const Case cases[] = {
        {kCmdProjects,
         EQPFrameKind::kProjectList,
         QStringLiteral("project-list"),
         {"Warehouse fit-out", "Kestrovane Logistics", "Ana Ferreira", "Project Name",
          "warehouse-fit-out : Projects"}},
        {kCmdResourceSheet,
         EQPFrameKind::kResourceSheet,
         QStringLiteral("resource-sheet"),
         {"Site manager", "Electrician", "Fitter", "Floor paint",
          "warehouse-fit-out : Resource Sheet"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        auto* frame = Show<CQPViewFrame>(c.command, c.kind);
        ASSERT_NE(frame, nullptr);
        if (c.kind == EQPFrameKind::kProjectList) {
            frame->resize(900, 300);
            QApplication::processEvents();
            EXPECT_TRUE(frame->grab().save(c.name + QStringLiteral(".png")));
        }
        const QString pdf = c.name + QStringLiteral("-print.pdf");
        // A file from an earlier run is removed, so that it cannot stand in for a print that wrote
        // nothing.
        QFile::remove(pdf);
        ASSERT_TRUE(frame->ViewWindow()->PrintToPdf(pdf));
        QProcess text;
        // The text is extracted by an external program, which must be on the path; the dash sends
        // it to standard output. If the program cannot be started, waitForFinished returns false
        // and the test stops there.
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished(60000));
        ASSERT_EQ(text.exitCode(), 0);
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        for (const char* name : c.printed) {
            EXPECT_TRUE(printed.contains(QLatin1String(name))) << name;
        }
        const QString picture = c.name + QStringLiteral("-print");
        QFile::remove(picture + QStringLiteral(".png"));
        QProcess pdftoppm;
        // Renders only the first page, at 60 dots per inch. With -singlefile no page number is
        // added, so the result is the given name plus .png, the file removed just before.
        pdftoppm.start(QStringLiteral("pdftoppm"),
                       {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                        QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-singlefile"),
                        pdf, picture});
        ASSERT_TRUE(pdftoppm.waitForFinished(60000));
        ASSERT_EQ(pdftoppm.exitCode(), 0);
        const QImage page(picture + QStringLiteral(".png"));
        ASSERT_FALSE(page.isNull());
        // Something is drawn on the page: not every pixel is the paper's white.
        bool inked = false;
        // Every second pixel of every second line is looked at, a quarter of the page, and both
        // loops end at the first one darker than middle grey.
        for (int y = 0; y < page.height() && !inked; y += 2) {
            for (int x = 0; x < page.width() && !inked; x += 2) {
                inked = qGray(page.pixel(x, y)) < 128;
            }
        }
        EXPECT_TRUE(inked);
    }
}

// The example's diagram as a new user meets it: boxes left to right along the links, none
// overlapping; Zoom Out shows it whole (network-example.png), and it prints to PDF pages
// (network-print.png is the first).
TEST_F(ViewFramesTest, TheExampleDiagramRunsLeftToRightWithoutOverlapsAndPrints) {
    auto* frame = Show<CQPNetDiagramFrame>(kCmdNetworkDiagram, EQPFrameKind::kNetDiagram);
    ASSERT_NE(frame, nullptr);
    CQPNetDiagramController* controller = frame->GetNetDiagramController();
    // A reference to the controller's own map from a task to its drawing record, not a copy, so
    // the loops below read the layout as it is drawn.
    const auto& records = controller->GetRecords();
    struct Box {
        std::string name;
        QRectF rect;
    };
    // The rectangle is in the view's coordinates, before any conversion to window pixels, so zoom
    // and scroll position do not enter into the comparisons.
    auto box_of = [](const QPNDItemDrawingStruct& record) {
        const CZRPoint at = record.node->GetAbsoluteOrigin();
        const CZRSize size = record.node->GetSize();
        return QRectF(at.x, at.y, size.cx, size.cy);
    };
    std::vector<Box> boxes;
    for (const auto& entry : records) {
        if (entry.second->node != nullptr && entry.second->node->GetVisibleState()) {
            boxes.push_back({QString::fromStdU16String(entry.first->GetName()).toStdString(),
                             box_of(*entry.second)});
        }
    }
    // Makes sure that the loops below have something to compare; an empty diagram would pass them
    // without a single check.
    ASSERT_GT(boxes.size(), 20u);
    for (size_t i = 0; i < boxes.size(); ++i) {
        // Starting at i + 1 compares each pair once: for three boxes 0-1, 0-2 and 1-2. QRectF does
        // not count rectangles that merely share an edge as intersecting.
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            EXPECT_FALSE(boxes[i].rect.intersects(boxes[j].rect))
                << boxes[i].name << " overlaps " << boxes[j].name;
        }
    }
    // Every edge runs from a box to one further right.
    size_t edges = 0;
    for (const auto& entry : records) {
        for (const auto& link : entry.second->links) {
            const auto target = records.find(link.second.successor);
            // Every successor must have a record of its own. The assertion stops the test before
            // the end iterator would be used on the next line.
            ASSERT_NE(target, records.end());
            // The whole box has to lie to the right, not just its left edge: if a box ends at x =
            // 230, its successors must start beyond 230.
            EXPECT_GT(box_of(*target->second).left(), box_of(*entry.second).right())
                << QString::fromStdU16String(entry.first->GetName()).toStdString();
            ++edges;
        }
    }
    EXPECT_GT(edges, 30u);

    // Zoomed out until the whole diagram fits the window.
    frame->resize(1100, 560);
    QApplication::processEvents();
    // Stops as soon as neither scroll bar has a range left, which means the diagram fits. The
    // limit of 40 keeps a zoom that has no effect from looping for ever; the check on the scroll
    // bar would then fail.
    for (int step = 0; step < 40 && (frame->ViewWindow()->horizontalScrollBar()->maximum() > 0 ||
                                     frame->ViewWindow()->verticalScrollBar()->maximum() > 0);
         ++step) {
        main->SendCommand(kCmdZoomOut);
        QApplication::processEvents();
    }
    EXPECT_EQ(frame->ViewWindow()->horizontalScrollBar()->maximum(), 0);
    // A negative count proves that the diagram did not fit at the start and that the loop really
    // zoomed.
    EXPECT_LT(controller->GetZoomSteps(), 0);
    EXPECT_TRUE(frame->grab().save(QStringLiteral("network-example.png")));

    const QString pdf = QStringLiteral("network-print.pdf");
    QFile::remove(pdf);
    ASSERT_TRUE(frame->ViewWindow()->PrintToPdf(pdf));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    ASSERT_EQ(text.exitCode(), 0);
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    // The page's header names the document and the view; its footer counts the pages.
    for (const char* name : {"Kick-off meeting", "Survey the site", "Task Info Data",
                             "warehouse-fit-out : Network Diagram", "Page 1 of "}) {
        // Task names, a label from the boxes, the header and the footer are all looked for in the
        // text of the PDF, so the print must contain real text and not only an image.
        EXPECT_TRUE(printed.contains(QLatin1String(name))) << name;
    }
    QProcess pdftoppm;
    pdftoppm.start(
        QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-f"),
         QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, QStringLiteral("network-print")});
    ASSERT_TRUE(pdftoppm.waitForFinished(60000));
    ASSERT_EQ(pdftoppm.exitCode(), 0);
    // The name given to the program was without an ending; the picture loads only if the first
    // page was really rendered.
    EXPECT_FALSE(QImage(QStringLiteral("network-print.png")).isNull());
}

// Clicks on a box's section headers, sent to the diagram's window as a hand would (move, press,
// release), close and open their sections: the box shrinks and grows and the second header
// follows. Writes network-sections.png with the first section closed.
TEST_F(ViewFramesTest, ClicksOnABoxsSectionHeadersCloseAndOpenTheSections) {
    auto* frame = Show<CQPNetDiagramFrame>(kCmdNetworkDiagram, EQPFrameKind::kNetDiagram);
    ASSERT_NE(frame, nullptr);
    CQPNetDiagramController* controller = frame->GetNetDiagramController();
    // Converts between the diagram's coordinates and window pixels. The test needs it because
    // boxes are placed in the former and mouse events in the latter.
    CZRView& view = controller->GetDrawManager()->GetView();
    QWidget* viewport = frame->ViewWindow()->viewport();
    // The first shown box whose header strips lie inside the window.
    CQLDNDItemDrawing* box = nullptr;
    for (const auto& entry : controller->GetRecords()) {
        auto* node = dynamic_cast<CQLDNDItemDrawing*>(entry.second->node);
        if (node != nullptr && node->GetVisibleState()) {
            CZRPoint corner = node->GetAbsoluteOrigin();
            // With 230 and 140 added, the point is the lower right corner of a box with both
            // sections open. The points clicked later lie above and to the left of it.
            corner.x += 230.0;
            corner.y += 140.0;
            view.ViewToWindow(corner);
            if (viewport->rect().contains(
                    QPoint(static_cast<int>(corner.x), static_cast<int>(corner.y)))) {
                box = node;
                break;
            }
        }
    }
    ASSERT_NE(box, nullptr) << "no whole box in the window";
    // The heights in the table below start from 140, the height with both sections open.
    ASSERT_EQ(box->GetSize().cy, 140.0);
    // Taken once for all clicks: a box shrinks and grows at its bottom, so its top left corner
    // stays in place.
    const CZRPoint origin = box->GetAbsoluteOrigin();
    // The middle of the strip from y to y + 10 of the box, in the window.
    auto header = [&](double y) {
        // Aims at x = 115, half of the 230 used above, and 5 below the strip's top: header(20.0)
        // is the point 25 below the box's top. The conversion runs on each call, so the current
        // zoom and scroll position are taken into account.
        CZRPoint at(origin.x + 115.0, origin.y + y + 5.0);
        view.ViewToWindow(at);
        return QPoint(static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y)));
    };
    auto click = [&](const QPoint& at) {
        QTest::mouseMove(viewport, at);
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
        // The new size is read right after the click, so pending events are handled first.
        QApplication::processEvents();
    };
    // Each row starts from the state the previous one left, so the order cannot be changed. The
    // first section takes 40 and the second 60: closing the first gives 140 - 40 = 100 and moves
    // the second header from 70 to 30, closing the second gives 40, opening the first gives 80,
    // and opening the second gives 140 again.
    const struct {
        double strip;  // the clicked header's top in the box
        bool task_info;
        bool dates;
        double height;
        double dates_header;  // the second header's top in the box
    } steps[] = {
        {20.0, false, true, 100.0, 30.0},  // the first header closes its section
        {30.0, false, false, 40.0, 30.0},  // the second, now right below it, closes too
        {20.0, true, false, 80.0, 70.0},   // the first opens again, pushing the second down
        {70.0, true, true, 140.0, 70.0},   // and the second opens
    };
    for (const auto& step : steps) {
        click(header(step.strip));
        EXPECT_EQ(box->IsTaskInfoOpen(), step.task_info) << "after the header at " << step.strip;
        EXPECT_EQ(box->IsDatesOpen(), step.dates) << "after the header at " << step.strip;
        EXPECT_EQ(box->GetSize().cy, step.height) << "after the header at " << step.strip;
        // Fetched again after every click, so no pointer from before a layout change is used.
        CZRDActiveZone* toggle = box->GetDatesToggle();
        ASSERT_NE(toggle, nullptr);
        EXPECT_EQ(toggle->GetAbsoluteOrigin().y - origin.y, step.dates_header);
        // The height 100 occurs in one row only, the one with just the first section closed.
        if (step.height == 100.0) {
            EXPECT_TRUE(frame->grab().save(QStringLiteral("network-sections.png")));
        }
    }
    // A click on the title bar selects the box and leaves its sections alone.
    click(header(5.0));
    // The title bar lies above both header strips: the click lands 10 below the box's top, and the
    // first strip starts at 20.
    EXPECT_TRUE(box->IsSelected());
    EXPECT_EQ(box->GetSize().cy, 140.0);
    // Zoomed in and scrolled, the headers are still where they are painted.
    main->SendCommand(kCmdZoomIn);
    main->SendCommand(kCmdZoomIn);
    QApplication::processEvents();
    // Two commands giving exactly 2 also shows that the clicks before did not change the zoom.
    ASSERT_EQ(controller->GetZoomSteps(), 2);
    frame->ViewWindow()->horizontalScrollBar()->setValue(20);
    frame->ViewWindow()->verticalScrollBar()->setValue(10);
    QApplication::processEvents();
    // A scroll bar limits a value to its range. With no range it would stay at 0, and the clicks
    // would not be tested on a scrolled window.
    ASSERT_GT(frame->ViewWindow()->horizontalScrollBar()->value(), 0);
    ASSERT_TRUE(viewport->rect().contains(header(70.0)));
    // The same sizes apply as before zooming, since the box is measured in the view's coordinates:
    // closing the second section gives 140 - 60 = 80, and closing the first gives 80 - 40 = 40.
    click(header(70.0));
    EXPECT_FALSE(box->IsDatesOpen());
    EXPECT_EQ(box->GetSize().cy, 80.0);
    click(header(20.0));
    EXPECT_FALSE(box->IsTaskInfoOpen());
    EXPECT_EQ(box->GetSize().cy, 40.0);
}

// Enter on the last resource row adds one resource with its row in one undo step; one Undo
// removes both. Writes resource-sheet.png with the new row.
TEST_F(ViewFramesTest, EnterOnTheLastResourceRowAddsOneInOneUndoStep) {
    auto* frame = Show<CQPResourceFrame>(kCmdResourceSheet, EQPFrameKind::kResourceSheet);
    ASSERT_NE(frame, nullptr);
    CQPSheetController& sheet = *frame->GetSheetController();
    CZRGridControl* grid = sheet.GetGridControl();
    CZRStateUndoManager* undo = document->GetStateUndoManager();
    QWidget* viewport = frame->ViewWindow()->viewport();
    const int before = ResourceCount();
    const int rows = DataRows(sheet);
    const int32_t steps = undo->GetUndoCount();
    const int32_t last_id = NewestResource()->GetObjectID();

    // Enter adds a row only from the last one, so the focus is put there, in the name column.
    grid->SetFocusCell(grid->GetRowCount() - 1, 1, true, true);
    frame->ViewWindow()->setFocus();
    QTest::keyClick(viewport, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(ResourceCount(), before + 1);
    EXPECT_EQ(DataRows(sheet), rows + 1);
    // The resource and its row must be recorded together. If they were two steps, the single Undo
    // below would remove only one of them.
    EXPECT_EQ(undo->GetUndoCount(), steps + 1);
    IQPResource* added = NewestResource();
    // Guards against an insert that changes the count while the newest live resource is still the
    // old one.
    ASSERT_NE(added->GetObjectID(), last_id);

    EXPECT_TRUE(frame->grab().save(QStringLiteral("resource-sheet.png")));
    ASSERT_TRUE(document->Undo());
    EXPECT_EQ(ResourceCount(), before);
    EXPECT_EQ(DataRows(sheet), rows);
}

// The in-place editor of the focused cell opens inside the sheet's window over that cell, with
// the typed character in it; returns the editor's line edit, or null.
QLineEdit* OpenEditorByTyping(CQPSheetController& sheet, QWidget* viewport, int32_t row,
                              int32_t column, char first) {
    // The cell gets the focus first, and the character is sent to the sheet and not to an editor:
    // it is the key itself that has to open the edit.
    CZRGridControl* grid = sheet.GetGridControl();
    grid->SetFocusCell(row, column, true, true);
    QTest::keyClick(viewport, first);
    QApplication::processEvents();
    EXPECT_EQ(grid->GetEditedCell(), std::make_pair(row, column));
    QWidget* focus = QApplication::focusWidget();
    // Depending on the column the editor is a plain line edit or a combo box with a line edit
    // inside. In either case the inner line edit is what the tests type into.
    auto* combo = qobject_cast<QComboBox*>(focus);
    auto* edit = combo != nullptr ? combo->lineEdit() : qobject_cast<QLineEdit*>(focus);
    if (edit == nullptr) {
        ADD_FAILURE() << "no line edit has the focus";
        return nullptr;
    }
    // The edit, or the combo box it belongs to, is a child of the sheet's viewport and covers
    // the cell's middle.
    QWidget* shown =
        qobject_cast<QComboBox*>(edit->parentWidget()) != nullptr ? edit->parentWidget() : edit;
    EXPECT_EQ(shown->parentWidget(), viewport);
    EXPECT_TRUE(shown->isVisible());
    CZRRect cell;
    EXPECT_TRUE(grid->GetCellRect(row, column, cell, true));
    // The cell's rectangle comes in the view's coordinates, while the widget's geometry is
    // relative to the viewport, so it is converted before the two are compared.
    grid->ViewRectToWindow(cell);
    const QPoint middle(static_cast<int>((cell.left + cell.right) / 2),
                        static_cast<int>((cell.top + cell.bottom) / 2));
    EXPECT_TRUE(shown->geometry().contains(middle))
        << shown->geometry().x() << "," << shown->geometry().y() << " " << shown->geometry().width()
        << "x" << shown->geometry().height() << " does not cover " << middle.x() << ","
        << middle.y();
    // The text must be exactly the typed character: the cell's old content is replaced, and the
    // key that opened the editor is not lost.
    EXPECT_EQ(edit->text(), QString(QLatin1Char(first)));
    return edit;
}

// A name and a rate typed into a new resource row: each editor opens in the sheet, each stored
// cell is one undo step, and three Undos leave the resources as they were. Writes
// resource-sheet-typed.png with the typed row.
TEST_F(ViewFramesTest, ANameAndARateTypedIntoANewResourceAreStoredOneUndoStepEach) {
    auto* frame = Show<CQPResourceFrame>(kCmdResourceSheet, EQPFrameKind::kResourceSheet);
    ASSERT_NE(frame, nullptr);
    CQPSheetController& sheet = *frame->GetSheetController();
    CZRGridControl* grid = sheet.GetGridControl();
    CZRStateUndoManager* undo = document->GetStateUndoManager();
    QWidget* viewport = frame->ViewWindow()->viewport();
    const int before = ResourceCount();
    // Steps are counted from here: adding the row gives steps + 1, the name steps + 2 and the rate
    // steps + 3.
    const int32_t steps = undo->GetUndoCount();
    const int32_t last_id = NewestResource()->GetObjectID();

    grid->SetFocusCell(grid->GetRowCount() - 1, 1, true, true);
    frame->ViewWindow()->setFocus();
    QTest::keyClick(viewport, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(ResourceCount(), before + 1);
    IQPResource* added = NewestResource();
    ASSERT_NE(added->GetObjectID(), last_id);
    // The new resource is the last row, so its number is read after the insert.
    const int32_t row = grid->GetRowCount() - 1;
    // Kept for the second Undo, which has to bring back the name the resource was created with.
    const std::u16string default_name = added->GetName();

    QLineEdit* name = OpenEditorByTyping(sheet, viewport, row, 1, 'W');
    ASSERT_NE(name, nullptr);
    // The helper has already typed the W, so only the rest of Welder is sent. The keys now go to
    // the editor, which has the focus.
    QTest::keyClicks(name, QStringLiteral("elder"));
    QTest::keyClick(name, Qt::Key_Return);
    QApplication::processEvents();
    // The row is -1 when no cell is edited: Enter has closed the editor as well as stored the
    // text.
    EXPECT_EQ(grid->GetEditedCell().first, -1);
    EXPECT_EQ(added->GetName(), u"Welder");
    EXPECT_EQ(undo->GetUndoCount(), steps + 2);

    QLineEdit* cost = OpenEditorByTyping(sheet, viewport, row, 3, '2');
    ASSERT_NE(cost, nullptr);
    QTest::keyClicks(cost, QStringLiteral("5"));
    // A new resource's rate is per day; one step up the unit list is per hour.
    ASSERT_EQ(added->GetRateUnit(), kQLDays);
    // The key changes the unit and must leave the number alone. The 25 stays 25 and is stored as
    // 25 per hour; it is not converted from a rate per day.
    QTest::keyClick(cost, Qt::Key_Up);
    QApplication::processEvents();
    EXPECT_TRUE(cost->text().contains(QLatin1String("25"))) << cost->text().toStdString();
    QTest::keyClick(cost, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(grid->GetEditedCell().first, -1);
    EXPECT_DOUBLE_EQ(added->GetStandardRate(), 25.0);
    EXPECT_EQ(added->GetRateUnit(), kQLHours);
    EXPECT_EQ(undo->GetUndoCount(), steps + 3);
    EXPECT_TRUE(frame->grab().save(QStringLiteral("resource-sheet-typed.png")));

    // The steps come back in reverse order: first the rate, with the name untouched, then the
    // name, then the resource itself. After the last one added is no longer used.
    ASSERT_TRUE(document->Undo());
    EXPECT_DOUBLE_EQ(added->GetStandardRate(), 0.0);
    EXPECT_EQ(added->GetName(), u"Welder");
    ASSERT_TRUE(document->Undo());
    EXPECT_EQ(added->GetName(), default_name);
    ASSERT_TRUE(document->Undo());
    EXPECT_EQ(ResourceCount(), before);
    EXPECT_EQ(NewestResource()->GetObjectID(), last_id);
    EXPECT_EQ(undo->GetUndoCount(), steps);
}

// Column Customization in either sheet runs the program's dialog on that sheet's grid: Deselect
// All and OK leave the row number and the name column.
TEST_F(ViewFramesTest, ColumnCustomizationRunsTheDialogOnEachSheetsGrid) {
    auto controller = std::make_unique<CQPGridColumnsCustomizeDlgController>();
    // Kept because the registry takes over ownership further down and leaves the smart pointer
    // empty.
    CQPGridColumnsCustomizeDlgController* columns = controller.get();
    CQPDlgGridColumnsCustomize dialog;
    columns->SetDialog(&dialog);
    // The controller outlives the test in the registry: it lets go of the dialog first.
    struct Release {
        // Works at the end of the scope, also when an assertion leaves the test early. It is
        // declared after the dialog and therefore destroyed before it, so the controller never
        // holds a pointer to a dialog that is gone.
        CQLDialogController* controller;
        ~Release() { controller->SetDialog(nullptr); }
    } release{columns};
    data->GetDialogFactory().RegisterController(hmp::views::dialogs::kColumnCustomization,
                                                std::move(controller));
    const std::pair<int32_t, EQPFrameKind> sheets[] = {
        {kCmdProjects, EQPFrameKind::kProjectList},
        {kCmdResourceSheet, EQPFrameKind::kResourceSheet},
    };
    for (const auto& [command, kind] : sheets) {
        SCOPED_TRACE(command);
        auto* frame = Show<CQPSheetFrame>(command, kind);
        ASSERT_NE(frame, nullptr);
        CZRGridControl* grid = frame->GetSheetController()->GetGridControl();
        // At least one column besides the two that remain is needed, or Deselect All would have
        // nothing to remove.
        ASSERT_GT(grid->GetDisplayOrder().size(), 2u);
        ASSERT_TRUE(Enabled(kCmdColumnCustomization));
        bool ran = false;
        // The command does not return while the dialog is open, so the clicks must be queued
        // before it is sent; the timer fires in the dialog's own event loop. ran records that the
        // dialog was really showing at that moment.
        QTimer::singleShot(0, &dialog, [&] {
            ran = dialog.isVisible();
            // Two columns, the row number and the name, are not offered in the list: a grid
            // showing ten columns lists eight.
            EXPECT_EQ(dialog.List()->topLevelItemCount(),
                      static_cast<int>(grid->GetDisplayOrder().size()) - 2);
            QTest::mouseClick(dialog.DeselectAllButton(), Qt::LeftButton);
            QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        });
        // A way out in case OK does not close the dialog: after ten seconds the failure is
        // reported and the dialog rejected, so the test run does not hang.
        QTimer::singleShot(10000, &dialog, [&] {
            if (dialog.isVisible()) {
                ADD_FAILURE() << "the dialog stayed open";
                dialog.done(QDialog::Rejected);
            }
        });
        main->SendCommand(kCmdColumnCustomization);
        QApplication::processEvents();
        EXPECT_TRUE(ran);
        // One controller serves both sheets, so it must have been given the grid of the sheet that
        // is active in this round.
        EXPECT_EQ(columns->GetGrid(), grid);
        EXPECT_EQ(grid->GetDisplayOrder(), (std::vector<int32_t>{0, 1}));
    }
}

}  // namespace
