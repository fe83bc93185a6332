// The Gantt frame offscreen over a stand-in view: two coloured panes in the splitter, driven by
// QTest keys and handle drags. The frame's own rules are checked here; the frame over a real
// project's grid and chart is in gantt_frame_project_test.cpp.

#include "app/qt/gantt_frame.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QMdiArea>
#include <QSplitterHandle>
#include <QTest>
#include <cstring>
#include <memory>
#include <vector>

#include "app/command_ids.h"
#include "app/qt/main_frame.h"
#include "app/qt/splitter_wnd.h"
#include "drawing/draw_kernel_event.h"
#include "framework/kernel/broadcaster.h"
#include "framework/persistence/preferences_arch.h"
#include "platform/message_box.h"
#include "tests/support/settings_fixture.h"
#include "ui/graphics/brush.h"
#include "ui/graphics/graphics.h"
#include "ui/qt/view_win.h"
#include "ui/view/view.h"
#include "ui/view/window_view.h"

namespace {

// Checks how a Gantt frame treats its view, its splitter and its commands. A fake view records the
// commands, listener and activation it is given, and its public fields let a test choose what it
// reports back. The fixture puts the frame in an MDI area, attaches the view and shows everything,
// so each test using it starts with an active frame. Input then arrives through keys, handle
// drags, the command target or the chart's broadcaster, and results are read from the fake, the
// splitter, the title or the stored settings. The last test hosts the frame in a real main window
// instead, to check menu texts and command routing.
class ColourView : public CZRView {
public:
    explicit ColourView(uint32_t colour) : colour_(colour) {}
    void Draw(IKVGraphics* graphics, CZRRect area) override {
        CKVBrush brush(hmp::ui::kBrushSolid, colour_, colour_);
        graphics->BeginPath();
        // The area arrives as edges while the rectangle is given by its size, so left 10 and right
        // 110 make a width of 100.
        graphics->AddRectangle(area.left, area.top, area.right - area.left, area.bottom - area.top);
        graphics->FillPath(brush);
    }

private:
    uint32_t colour_;
};

// Commands are recorded and never carried out. The grid, chart and broadcaster are members handed
// out by address, so this object has to outlive any frame still attached to it.
class StandInView : public IQPGanttFrameView {
public:
    // IQPGanttCommandSink
    void RunGanttCommand(int32_t id) override { runs.push_back(id); }
    // Reports each command as enabled, so a disabled item in a test is the frame's own decision
    // and not the view's.
    SQPCommandState UpdateGanttCommand(int32_t id) override {
        SQPCommandState state;
        state.enabled = true;
        return state;
    }
    bool CanPrint() override { return true; }
    void FitAllColumns() override {}

    CZRView* GetGridView() override { return &grid; }
    CZRView* GetChartView() override { return &chart; }
    CZRBroadcaster* GetChartBroadcaster() override { return &chart_messages; }
    IQPViewDocument* GetViewDocument() override { return nullptr; }
    CQPProject* GetShownProject() override { return nullptr; }
    // When there is no project the output is left untouched and only the return value tells, so a
    // caller must check it before using the name.
    bool GetProjectName(std::u16string* out) override {
        if (!has_project) {
            return false;
        }
        *out = name;
        return true;
    }
    // Also stores null, which is how the tests see that the frame has let go of the view.
    void SetFrameListener(IQPGanttFrameViewListener* l) override { listener = l; }
    // The parameter hides the member of the same name, so this-> is needed for the assignment to
    // reach the field that IsActiveController returns.
    void Activate(bool active) override { this->active = active; }
    bool IsActiveController() override { return active; }
    bool IsEditing() override { return editing; }
    bool CanCopySelection() override { return can_copy; }
    bool CanPaste() override { return can_paste; }
    void ScrollChartToRoot() override { ++scrolled; }

    ColourView grid{0xFFE0C080};   // light blue
    ColourView chart{0xFF80D0F0};  // light yellow
    CZRBroadcaster chart_messages;
    std::u16string name = u"Fit-out";
    bool has_project = true;
    IQPGanttFrameViewListener* listener = nullptr;
    bool active = false;
    bool editing = false;
    bool can_copy = false;
    bool can_paste = false;
    int scrolled = 0;
    std::vector<int32_t> runs;
};

class GanttFrameTest : public hmp::test::SettingsTest {
protected:
    // The settings fixture is set up first, because closing a frame writes settings. The view is
    // attached before anything is shown, so the activation that follows already finds it.
    void SetUp() override {
        SettingsTest::SetUp();
        CQPGanttFrame::Services services;
        // The callbacks capture the fixture and read its fields when called, so a test can change
        // document_title or pane after the frame has been built.
        services.document_title = [this] { return document_title; };
        services.show_general_pane = [this] { ++general_shown; };
        services.invalidate_dialogs = [this] { ++invalidated; };
        services.focus_in_assign_resources = [this] { return pane != nullptr && pane->hasFocus(); };
        mdi = std::make_unique<QMdiArea>();
        mdi->resize(1000, 600);
        frame = new CQPGanttFrame(services);
        mdi->addSubWindow(frame);
        frame->SetGanttView(&view);
        frame->resize(806, 400);
        mdi->show();
        frame->show();
        mdi->setActiveSubWindow(frame);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(mdi.get()));
        QApplication::processEvents();
    }
    void TearDown() override {
        // The area, and the frame with it, must go here. Members are destroyed in reverse order,
        // so without this reset the view would be destroyed before the frame that points to it. It
        // also comes before the settings fixture is taken down.
        mdi.reset();
        SettingsTest::TearDown();
    }

    int GridWidth() const { return frame->GridWindow()->width(); }

    // Drags the splitter's handle by dx pixels.
    void DragHandle(int dx) {
        // QSplitter numbers a handle by the widget to its right. Handle 0 stays hidden, so 1 is
        // the one between grid and chart.
        QSplitterHandle* handle = frame->Splitter()->handle(1);
        const QPoint start = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, start);
        // Built by hand so that the event reports the left button as held; a QSplitterHandle
        // ignores moves without it. The global position is filled in too, as the handle works out
        // its new place from it.
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(dx, 0)),
                         handle->mapToGlobal(QPointF(start + QPoint(dx, 0))), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, start + QPoint(dx, 0));
        QApplication::processEvents();
    }

    std::unique_ptr<QMdiArea> mdi;
    // Belongs to the MDI area. After a test has closed the frame and its deletion has run, this
    // pointer must not be used again.
    CQPGanttFrame* frame = nullptr;
    StandInView view;
    std::u16string document_title = u"warehouse-fit-out";
    // Stands for the pane whose focus blocks deleting tasks. Null means there is no such pane, and
    // the focus callback then answers false.
    QWidget* pane = nullptr;
    int general_shown = 0;
    int invalidated = 0;
};

TEST_F(GanttFrameTest, ActivationShowsPanesActivatesTheViewAndTitlesTheFrame) {
    EXPECT_TRUE(view.active);
    // The two callbacks may run more than once while the window comes up, so only a minimum is
    // checked. The chart, however, must be scrolled to the root exactly once.
    EXPECT_GE(general_shown, 1);
    EXPECT_GE(invalidated, 1);
    EXPECT_EQ(view.listener, frame);
    EXPECT_EQ(view.scrolled, 1);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("warehouse-fit-out : Gantt Chart - Fit-out"));
}

TEST_F(GanttFrameTest, TitleCutsLongProjectNames) {
    struct Case {
        int length;
        QString tail;
    };
    const Case cases[] = {
        {70, QString(70, QLatin1Char('p'))},
        {71, QString(70, QLatin1Char('p')) + QStringLiteral("...")},
    };
    for (const Case& c : cases) {
        view.name = std::u16string(c.length, u'p');
        // Changing the fake's name tells the frame nothing, so the title has to be rebuilt
        // explicitly.
        frame->UpdateFrameTitle();
        EXPECT_EQ(frame->windowTitle(),
                  QStringLiteral("warehouse-fit-out : Gantt Chart - ") + c.tail)
            << c.length;
    }
    // The 71-character name is still in the fake here, so a title that ends at the separator shows
    // that the false return was respected.
    view.has_project = false;
    frame->UpdateFrameTitle();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("warehouse-fit-out : Gantt Chart - "));
}

TEST_F(GanttFrameTest, StartsHalfAndHalfAndKeepsTheDraggedShareAcrossWidths) {
    CQLSplitterWnd* splitter = frame->Splitter();
    EXPECT_DOUBLE_EQ(splitter->GetRatio(), 0.5);
    EXPECT_EQ(GridWidth(), splitter->AvailableExtent() / 2);

    // Moving left by half the grid's width takes the share from 0.5 to about 0.25. Whole pixels
    // keep it from being exact, hence the bounds of 0.2 and 0.3.
    DragHandle(-(GridWidth() / 2));
    const double ratio = splitter->GetRatio();
    EXPECT_GT(ratio, 0.2);
    EXPECT_LT(ratio, 0.3);
    // The widths shrink, grow and shrink again. If the ratio were recalculated from the truncated
    // pixel width at each resize, the error could build up and the grid would drift from the share
    // read after the drag.
    for (int width : {500, 806, 1000, 640}) {
        frame->resize(width, 400);
        QApplication::processEvents();
        EXPECT_EQ(GridWidth(), static_cast<int>(splitter->AvailableExtent() * ratio))
            << "frame width " << width;
    }
}

TEST_F(GanttFrameTest, DragToTheFarRightStoresOneAndAWiderFrameGivesTheGridEverything) {
    CQLSplitterWnd* splitter = frame->Splitter();
    // Far more than the 806-pixel frame can hold, so the stored ratio has to stop at 1.
    DragHandle(2000);
    EXPECT_DOUBLE_EQ(splitter->GetRatio(), 1.0);
    frame->resize(980, 450);
    QApplication::processEvents();
    EXPECT_EQ(GridWidth(), splitter->AvailableExtent());
}

TEST_F(GanttFrameTest, ContentNotificationsOfTheChartRelayOutTheSplitter) {
    CQLSplitterWnd* splitter = frame->Splitter();
    // Moves the panes without changing the stored ratio, which stays 0.5. A grid of 100 pixels is
    // thus visibly out of step, and any new layout will show.
    splitter->setSizes({100, splitter->width() - splitter->handleWidth() - 100});
    ASSERT_EQ(GridWidth(), 100);
    CZRDrawKernelNotificationMessage other(CZRDrawKernelNotificationMessage::kPointerEntered,
                                           nullptr);
    // A pointer message says nothing about size, so the 100 pixels must survive it.
    view.chart_messages.BroadcastMessage(&other);
    EXPECT_EQ(GridWidth(), 100);
    CZRRect extent;
    CZRDrawKernelNotificationMessage content(CZRDrawKernelNotificationMessage::kContentRect,
                                             &extent);
    view.chart_messages.BroadcastMessage(&content);
    // The content message makes the splitter lay itself out from its ratio again, which brings the
    // grid back to half.
    EXPECT_EQ(GridWidth(), splitter->AvailableExtent() / 2);
}

TEST_F(GanttFrameTest, KeysActOnlyWhileTheControllerIsActiveAndNothingIsEdited) {
    CWZRViewWin* grid = frame->GridWindow();
    CWZRViewWin* chart = frame->ChartWindow();
    // An accelerator on the same keys must not fire while the frame takes them.
    QAction accelerator_copy;
    accelerator_copy.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    // With application scope the shortcut matches wherever the focus is in the program, so it
    // competes with the frame for Ctrl+C in both panes.
    accelerator_copy.setShortcutContext(Qt::ApplicationShortcut);
    int accelerator_runs = 0;
    QObject::connect(&accelerator_copy, &QAction::triggered, [&] { ++accelerator_runs; });
    mdi->addAction(&accelerator_copy);

    grid->setFocus();
    // Swallowed means that neither side acts: the view gets no command, and the shortcut does not
    // get the key either.
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);  // nothing selected: swallowed
    EXPECT_TRUE(view.runs.empty());
    EXPECT_EQ(accelerator_runs, 0);

    view.can_copy = true;
    view.can_paste = true;
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    // Keys go to both the grid and the chart, since the frame has to handle them alike whichever
    // pane has the focus.
    QTest::keyClick(chart, Qt::Key_Insert, Qt::ControlModifier);
    QTest::keyClick(chart, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(grid, Qt::Key_Insert, Qt::ShiftModifier);
    QTest::keyClick(grid, Qt::Key_Insert);
    QTest::keyClick(chart, Qt::Key_Delete);
    // The list compares order as well as content, and both key combinations for copy and for paste
    // must lead to the same command.
    EXPECT_EQ(view.runs,
              (std::vector<int32_t>{kCmdEditCopy, kCmdEditCopy, kCmdEditCut, kCmdEditPaste,
                                    kCmdEditPaste, kCmdInsertTask, kCmdDeleteTasks}));
    EXPECT_EQ(accelerator_runs, 0);

    view.runs.clear();
    view.editing = true;
    QTest::keyClick(grid, Qt::Key_Insert);
    QTest::keyClick(grid, Qt::Key_Delete);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(view.runs.empty());
    // While a cell is edited the accelerator has the key.
    EXPECT_EQ(accelerator_runs, 1);

    view.editing = false;
    // Set directly on the fake without notifying the frame, so the frame has to ask the view at
    // the time of the key press.
    view.active = false;
    QTest::keyClick(grid, Qt::Key_Insert);
    EXPECT_TRUE(view.runs.empty());
}

TEST_F(GanttFrameTest, DeleteInTheAssignResourcesPaneLeavesTheTasks) {
    QWidget stand_in_pane;
    stand_in_pane.setFocusPolicy(Qt::StrongFocus);
    stand_in_pane.show();
    pane = &stand_in_pane;
    stand_in_pane.activateWindow();
    stand_in_pane.setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(stand_in_pane.hasFocus());
    // Sent straight to the command target, so the refusal is tested apart from the key handling.
    frame->GetCommandTarget()->RunCommand(kCmdDeleteTasks);
    EXPECT_TRUE(view.runs.empty());
    // The widget keeps its focus, but the callback now answers false, so the same command goes
    // through. This also drops the pointer before the local widget is destroyed.
    pane = nullptr;
    frame->GetCommandTarget()->RunCommand(kCmdDeleteTasks);
    EXPECT_EQ(view.runs, std::vector<int32_t>{kCmdDeleteTasks});
}

TEST_F(GanttFrameTest, DirectPrintOnAPrinterThatCannotStartShowsAMessage) {
    auto recording = std::make_unique<hmp::platform::RecordingMessageBox>();
    // Taken before the move, because ownership passes to the message box service. The recorded
    // calls are therefore read before the service is reset at the end.
    hmp::platform::RecordingMessageBox* box = recording.get();
    hmp::platform::SetMessageBoxService(std::move(recording));
    // The test machine has no printer: the default one cannot start.
    frame->GetCommandTarget()->RunCommand(kCmdFilePrintDirect);
    // Fatal on purpose: the next line indexes the first call, which would be out of range if no
    // message had been shown.
    ASSERT_EQ(box->Calls().size(), 1u);
    EXPECT_EQ(box->Calls()[0].text, CWZRViewWin::PrintFailedText());
    hmp::platform::SetMessageBoxService(nullptr);
}

TEST_F(GanttFrameTest, ClosingWritesTheShareAndThePositionAndLetsGoOfTheView) {
    frame->Splitter()->SetRatio(0.75);
    frame->close();
    QApplication::processEvents();
    EXPECT_EQ(view.listener, nullptr);
    CZRPreferencesArch arch(false);
    ASSERT_TRUE(arch.OpenKey(CQPGanttFrame::kSettingsKey));
    double ratio = 0;
    // The read returns the number of bytes, so comparing it with the size of a double also catches
    // a value stored in another form.
    EXPECT_EQ(arch.ReadBinaryValue(CQPGanttFrame::kRatioValue, &ratio, sizeof ratio),
              static_cast<int32_t>(sizeof ratio));
    EXPECT_DOUBLE_EQ(ratio, 0.75);
    char position[4096];
    // Only the presence of some data is checked; the content of the position is left open.
    EXPECT_GT(arch.ReadBinaryValue(CQPGanttFrame::kPositionValue, position, sizeof position), 0);
}

// The first frame stores 0.9 on closing, yet the second one begins at 0.5, so the stored share
// must not be applied when a frame is constructed. The second frame has no view and empty
// services, and construction has to cope with that.
TEST_F(GanttFrameTest, ANewFrameStartsAtHalfWhateverWasStored) {
    frame->Splitter()->SetRatio(0.9);
    frame->close();
    QApplication::processEvents();
    CQPGanttFrame second(CQPGanttFrame::Services{});
    EXPECT_DOUBLE_EQ(second.Splitter()->GetRatio(), 0.5);
}

TEST_F(GanttFrameTest, TheViewGoingAwayClosesTheFrame) {
    // A QPointer turns null when its object is destroyed, so it can be tested after the deletion
    // where the plain frame pointer cannot.
    QPointer<CQPGanttFrame> watched(frame);
    ASSERT_NE(view.listener, nullptr);
    view.listener->OnGanttViewGone();
    // deleteLater only posts an event. Sending the deferred deletions here destroys the frame at
    // once, without a return to the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(view.listener, nullptr);
}

TEST_F(GanttFrameTest, WithoutAViewNothingRunsAndEveryItemIsDisabled) {
    frame->SetGanttView(nullptr);
    IQPCommandTarget* commands = frame->GetCommandTarget();
    for (int32_t id : CQPGanttFrameCommands::GanttFrameCommandIds()) {
        SQPCommandState state;
        commands->UpdateCommand(id, state);
        EXPECT_FALSE(state.enabled) << id;
        if (commands->HandlesCommand(id)) {
            // Run although the state says disabled, because a command can arrive without its menu
            // state having been asked first. Nothing may reach the detached view.
            commands->RunCommand(id);
        }
    }
    QTest::keyClick(frame->GridWindow(), Qt::Key_Insert);
    EXPECT_TRUE(view.runs.empty());
    EXPECT_EQ(frame->GetShownProject(), nullptr);
}

TEST_F(GanttFrameTest, PaneColoursSitSideBySide) {
    QImage picture = mdi->grab().toImage();
    // The picture is for looking at and is not compared with anything; it lands in the working
    // directory.
    picture.save(QStringLiteral("gantt-frame-stand-in.png"));
    const QImage grid = frame->GridWindow()->grab().toImage();
    const QImage chart = frame->ChartWindow()->grab().toImage();
    const QPoint centre(grid.width() / 2, grid.height() / 2);
    // Samples the middle of each pane, away from its edges. The test asks only that the two
    // colours differ, not which colours they are.
    EXPECT_NE(grid.pixelColor(centre), chart.pixelColor(QPoint(chart.width() / 2, centre.y())));
}

// Kept apart from GanttFrameTest because the main window brings its own frame handling; only the
// settings setup is shared.
class GanttFrameInMainWindowTest : public hmp::test::SettingsTest {};

TEST_F(GanttFrameInMainWindowTest, ClipboardItemsReadTheFramesTextsWhileItIsActive) {
    CMainFrame main(nullptr);
    StandInView view;
    // Registers how a Gantt frame is made. CreateFrame below goes through this maker, so the fake
    // view is attached before the caller gets the frame.
    main.RegisterFrameMaker(EQPFrameKind::kGantt, [&view, &main](CQPProject*) {
        auto* frame = new CQPGanttFrame(CQPGanttFrame::MainWindowServices(&main, nullptr));
        frame->SetGanttView(&view);
        return frame;
    });
    main.resize(1000, 700);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    // The actions are brought up to date by this call, so it is repeated after each change of the
    // active frame before texts are compared.
    main.RefreshCommands();
    EXPECT_EQ(main.Action(kCmdEditCopy)->text(), QStringLiteral("&Copy"));

    IQPChildFrame* frame = main.CreateFrame(EQPFrameKind::kGantt, nullptr);
    ASSERT_NE(frame, nullptr);
    QApplication::processEvents();
    main.RefreshCommands();
    // In a Qt menu the part after the tab is shown in the shortcut column, so this text displays a
    // key without setting a shortcut on the action.
    EXPECT_EQ(main.Action(kCmdEditCopy)->text(), QStringLiteral("Copy\tCtrl + C"));
    EXPECT_EQ(main.Action(kCmdEditCut)->text(), QStringLiteral("Cut\tCtrl + X"));
    EXPECT_EQ(main.Action(kCmdEditPaste)->text(), QStringLiteral("Paste\tCtrl + V"));
    EXPECT_TRUE(main.Action(kCmdZoomIn)->isEnabled());

    // Delete with the focus in the "Assign Resources" pane's grid (a stand-in) leaves the tasks.
    QDockWidget* pane = main.Pane(1422);
    ASSERT_NE(pane, nullptr);
    auto* stand_in_grid = new QWidget;
    stand_in_grid->setFocusPolicy(Qt::StrongFocus);
    pane->setWidget(stand_in_grid);
    main.ShowPane(1422);
    stand_in_grid->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(stand_in_grid->hasFocus());
    main.SendCommand(kCmdDeleteTasks);
    EXPECT_TRUE(view.runs.empty());
    // Moving the focus to the grid is the only change between the two identical commands, so it
    // alone decides whether the tasks are deleted.
    dynamic_cast<CQPGanttFrame*>(frame)->GridWindow()->setFocus();
    QApplication::processEvents();
    main.SendCommand(kCmdDeleteTasks);
    EXPECT_EQ(view.runs, std::vector<int32_t>{kCmdDeleteTasks});

    dynamic_cast<QWidget*>(frame)->close();
    // Completes the deletion before the refresh, so the main window falls back to its own texts.
    // It also matters for lifetime: view is declared after main and is destroyed first, so the
    // frame should be gone by then.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    main.RefreshCommands();
    EXPECT_EQ(main.Action(kCmdEditCopy)->text(), QStringLiteral("&Copy"));
    EXPECT_FALSE(main.Action(kCmdZoomIn)->isEnabled());
}

}  // namespace
