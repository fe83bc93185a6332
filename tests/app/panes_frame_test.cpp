// The Format pane of the main window beside a Gantt frame of the example project: a colour
// chosen recolours the selected bar at once and the document's Undo brings it back. Writes
// format-pane-in-frame.png for a person to look at.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <filesystem>
#include <memory>

#include "app/application_data.h"
#include "app/child_frame.h"
#include "app/command_ids.h"
#include "app/document.h"
#include "app/gantt_frame_view_data.h"
#include "app/qt/application.h"
#include "app/qt/document_windows.h"
#include "app/qt/gantt_frame.h"
#include "app/qt/gantt_frame_maker.h"
#include "app/qt/main_frame.h"
#include "app/qt/program_dialogs.h"
#include "app/qt/sheet_frame.h"
#include "app/qt/view_frame_maker.h"
#include "dialogs/line_dlg_controller.h"
#include "dialogs/qt/color_button.h"
#include "dialogs/qt/dlg_line_format.h"
#include "dialogs/qt/dlg_project_pane.h"
#include "dialogs/qt/dlg_resource_assignment_pane.h"
#include "dialogs/qt/dlg_resource_pane.h"
#include "dialogs/qt/pattern_combo.h"
#include "dialogs/resource_assignment_dlg_controller.h"
#include "drawing/draw_kernel_event.h"
#include "framework/kernel/command_undo_manager.h"
#include "gantt/gantt_controller.h"
#include "gantt/gantt_draw_manager.h"
#include "gantt/task_drawing.h"
#include "model/class_ids.h"
#include "model/outline/project_manager_interface.h"
#include "model/outline/tree_item_interface.h"
#include "model/resources/assignment_manager_interface.h"
#include "model/resources/resource_manager_interface.h"
#include "model/tasks/task_interface.h"
#include "platform/message_box.h"
#include "tests/app/screen_pixels.h"
#include "tests/framework/temp_folder.h"
#include "tests/support/settings_fixture.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_control_row.h"
#include "ui/qt/view_win.h"
#include "views/sheet_controller.h"

namespace {

// The tests open a copy of this file made by SetUp in a temporary folder, so nothing they do to
// the document can reach the example itself.
const std::filesystem::path kExample =
    std::filesystem::path(HMP_TEST_DATA_DIR "/../../examples/data") / "warehouse-fit-out.xml";
// The numbers given to CMainFrame::Pane to reach the dock of each pane. The dock's widget is then
// cast to the dialog class the test expects.
constexpr int32_t kFormatPane = 1393;
constexpr int32_t kAssignPane = 1422;

// The bar's fill colour widened to 64 bits, so that -1, the answer when the style has no such
// colour attribute, cannot be mistaken for a colour: opaque white, 0xFFFFFFFF, stays 4294967295
// here.
int64_t FillOf(CQLDTaskDrawing* bar) {
    auto* color = dynamic_cast<IZRStyleAttribColor*>(
        bar->GetStyle(false)->FindAttrib(hmp::dialogs::kAttrFillForeground, false, false));
    return color ? static_cast<int64_t>(hmp::dialogs::ColorValueOf(color->GetColor())) : -1;
}

// Builds the application afresh for each test: application data, main frame, document windows and
// a private copy of the example. No document is open after SetUp. A test opens one itself, or
// derives from AssignPaneFrameTest, which does it in its own SetUp.
class PanesFrameTest : public hmp::test::SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        hmp::app::RegisterProgramDialogs();
        // Takes the place of real message boxes, which would wait for a person. The calls it
        // records are read back where a bad entry has to be refused.
        hmp::platform::SetMessageBoxService(std::make_unique<hmp::platform::RecordingMessageBox>());
        data = std::make_unique<CQPApplicationData>();
        // Only a raw pointer is handed over and the fixture stays the owner. TearDown therefore
        // sets it back to null before it frees the data.
        SetApplicationData(data.get());
        main = std::make_unique<CMainFrame>(data.get());
        // Makes Gantt frames possible and no others. Tests that open the resource sheet or the
        // project list call RegisterViewFrameMakers as well, before they send the command.
        RegisterGanttFrameMaker(main.get(), data.get());
        windows = std::make_unique<CQPDocumentWindows>(main.get(), data.get());
        std::filesystem::copy_file(kExample, folder.Path("warehouse-fit-out.xml"));
        main->resize(1300, 760);
        main->show();
        // Clicks, key presses and visibility checks need a window that is really on the screen, so
        // SetUp waits for it to be exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    }
    void TearDown() override {
        // Takes things down in the reverse order of SetUp: the document windows were given the
        // main frame and the data, and the main frame was given the data, so each goes before what
        // it points to.
        windows.reset();
        main.reset();
        SetApplicationData(nullptr);
        data.reset();
        hmp::platform::SetMessageBoxService(nullptr);
        // The dialog makers and pane dialogs are held by the classes, not by this fixture's
        // objects. They are cleared here because the next SetUp registers them again.
        CHalvermooreProjectApp::ClearDialogMakers();
        CMainFrame::ClearPaneDialogs();
        SettingsTest::TearDown();
    }

    hmp::test::TempFolder folder;
    std::unique_ptr<CQPApplicationData> data;
    std::unique_ptr<CMainFrame> main;
    std::unique_ptr<CQPDocumentWindows> windows;
};

// Needs two bars: one to recolour and one to show that the change stays with the selection. The
// undo count is compared with its value before the change, so steps already in the history do not
// matter.
TEST_F(PanesFrameTest, AColourChosenRecoloursTheSelectedBarAndUndoBringsItBack) {
    ASSERT_TRUE(windows->OpenDocument(folder.Wide("warehouse-fit-out.xml")));
    QApplication::processEvents();
    std::vector<IQPChildFrame*> frames = main->GetChildFrames();
    // Opening the document is enough to bring up its one frame, the Gantt frame; no command is
    // sent for it.
    ASSERT_EQ(frames.size(), 1u);
    auto* frame = dynamic_cast<CQPGanttFrame*>(frames[0]);
    ASSERT_NE(frame, nullptr);
    auto* view = dynamic_cast<CQPGanttFrameViewData*>(frame->GetGanttView());
    ASSERT_NE(view, nullptr);
    CQPGanttController* controller = view->GetController();
    auto* document = dynamic_cast<CQPDocument*>(view->GetViewDocument());
    ASSERT_NE(document, nullptr);

    main->Pane(kFormatPane)->show();
    main->Pane(kFormatPane)->raise();
    QApplication::processEvents();
    auto* pane = dynamic_cast<CQPDlgLineFormat*>(main->Pane(kFormatPane)->widget());
    ASSERT_NE(pane, nullptr);
    EXPECT_FALSE(pane->FillForeground()->isEnabled()) << "nothing selected yet";

    CQLDTaskDrawing* bar = nullptr;
    CQLDTaskDrawing* other = nullptr;
    // Any two plain tasks will do. The first one found goes to bar, the second to other, and the
    // loop stops there. Entries without a bar and bars of another kind, such as phases, are passed
    // over.
    for (const auto& entry : controller->GetRecord()->tasks) {
        CQLDTaskDrawing* candidate = entry.second.bar;
        if (candidate != nullptr && candidate->GetKind() == CQLDTaskDrawing::kTask) {
            (bar == nullptr ? bar : other) = candidate;
            if (other != nullptr) {
                break;
            }
        }
    }
    ASSERT_NE(other, nullptr);
    CQLGanttDrawManager* chart = controller->GetDrawManager();
    chart->SelectDrawing(bar);
    // Selecting a drawing is followed by the event that announces it. The pane is checked on the
    // next line with no event loop run between, so it has to follow the selection while the event
    // is being posted.
    chart->PostEvent(std::make_unique<CZRDDrawKernelEventChangeSelection>());
    ASSERT_TRUE(pane->FillForeground()->isEnabled());
    // Read from the selected bar only, yet compared with the other bar further down. That works
    // because the two bars have the same fill to begin with.
    const int64_t before = FillOf(bar);
    // Clears the flag so that finding it set afterwards can only come from the colour change.
    document->SetModified(false);
    auto* history = dynamic_cast<CZRCommandUndoManager*>(document->GetUndoManager());
    ASSERT_NE(history, nullptr);
    const int32_t steps = history->GetUndoCount();

    pane->FillForeground()->ChooseColor(QColor(220, 40, 40));
    EXPECT_EQ(history->GetUndoCount(), steps + 1);
    // The value holds red in the lowest byte, then green, then blue, with FF on top: red 220 is
    // DC, green and blue 40 are 28 each, which gives FF 28 28 DC.
    EXPECT_EQ(FillOf(bar), 0xFF2828DC);
    EXPECT_EQ(FillOf(other), before);
    EXPECT_TRUE(document->IsModified());
    QApplication::processEvents();
    EXPECT_TRUE(main->grab().save(QStringLiteral("format-pane-in-frame.png")));
    // Counted again after events have run and the window has been drawn, since a pane that
    // refreshes itself from the new colour must not apply it a second time as another step.
    EXPECT_EQ(history->GetUndoCount(), steps + 1);

    ASSERT_TRUE(document->Undo());
    QApplication::processEvents();
    EXPECT_EQ(FillOf(bar), before);
    // The pane has to follow the Undo too. Only the three colour bytes are compared; the mask
    // drops the top byte on both sides.
    EXPECT_EQ(hmp::dialogs::ValueOfQColor(pane->FillForeground()->GetColor()) & 0xFFFFFF,
              before & 0xFFFFFF);
}

// --- the Assign Resources pane ----------------------------------------------------------------

// A click on a row of the resource sheet or the project list shows that row's resource or
// project in the sheet's own pane; an edit there renames it.
TEST_F(PanesFrameTest, TheSheetsShowTheClickedRowInTheirPaneAndTakeItsEdits) {
    RegisterViewFrameMakers(main.get(), data.get());
    ASSERT_TRUE(windows->OpenDocument(folder.Wide("warehouse-fit-out.xml")));
    QApplication::processEvents();
    auto* document = dynamic_cast<CQPDocument*>(main->AttachedDocument());
    ASSERT_NE(document, nullptr);
    auto* resources = dynamic_cast<IQPResourceManager*>(
        document->GetObjectManager()->GetManagerByClassID(kQPClassResourceManager));
    IQPResource* electrician = nullptr;
    for (auto it = resources->CreateIterator(); !it.IsDone(); it.Next()) {
        if (it.GetCurrent()->GetName() == u"Electrician") {
            electrician = it.GetCurrent();
        }
    }
    ASSERT_NE(electrician, nullptr);
    IQPProjectManager* projects = GetProjectManager(document->GetObjectManager());
    ASSERT_NE(projects, nullptr);
    // The first project of the manager is the one under test; its name is checked against the
    // pane's text later on.
    auto first = projects->CreateIterator();
    ASSERT_FALSE(first.IsDone());
    IQPProject* project = first.GetCurrent();

    // One sheet with its pane. The two panes have different dialog classes and the two objects
    // different interfaces, so the name field and the model's name are reached through functions,
    // and the loop can treat both cases alike.
    struct Case {
        int32_t command;
        int32_t pane;
        IZRObject* object;
        std::function<QLineEdit*(QDockWidget*)> name;
        std::function<std::u16string()> model_name;
        QString expected;
    };
    const Case cases[] = {
        {kCmdResourceSheet, 101, electrician,
         [](QDockWidget* dock) {
             auto* pane = dock->findChild<CQPDlgResourcePane*>();
             // A null result stands for a dock without the expected dialog, and stops the test at
             // the check in the loop.
             return pane != nullptr ? pane->GetName() : nullptr;
         },
         [electrician] { return electrician->GetName(); }, QStringLiteral("Electrician")},
        {kCmdProjects, 1116, project,
         [](QDockWidget* dock) {
             auto* pane = dock->findChild<CQPDlgProjectPane*>();
             return pane != nullptr ? pane->GetName() : nullptr;
         },
         [project] { return project->GetName(); }, QStringLiteral("Warehouse fit-out")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        main->SendCommand(c.command);
        QApplication::processEvents();
        auto* frame = dynamic_cast<CQPSheetFrame*>(main->GetActiveChildFrame());
        ASSERT_NE(frame, nullptr);
        // Looked up after the command has run and its events are handled, not when the table of
        // cases is built.
        QLineEdit* name = c.name(main->Pane(c.pane));
        ASSERT_NE(name, nullptr);
        CZRGridControl* grid = frame->GetSheetController()->GetGridControl();
        CZRGridControlRow* row = frame->GetSheetController()->FindRow(c.object);
        ASSERT_NE(row, nullptr);
        // The row is found by its object, not by a fixed number, and its shown position gives the
        // rectangle of column 1. ViewRectToWindow then turns that into the coordinates the mouse
        // click needs.
        CZRRect cell;
        ASSERT_TRUE(grid->GetCellRect(row->GetShownPosition(), 1, cell, true));
        grid->ViewRectToWindow(cell);
        // Aims 4 to the right of the cell's left edge and halfway down: a cell from 40 to 60 is
        // clicked at 50.
        QTest::mouseClick(frame->ViewWindow()->viewport(), Qt::LeftButton, {},
                          QPoint(static_cast<int>(cell.left + 4),
                                 static_cast<int>((cell.top + cell.bottom) / 2)));
        QApplication::processEvents();
        EXPECT_EQ(frame->GetSheetController()->GetSelectedObjects(),
                  std::vector<IZRObject*>{c.object});
        ASSERT_TRUE(name->isEnabled());
        EXPECT_EQ(name->text(), c.expected);

        name->setFocus();
        // Ctrl+A marks the old name so that the typed text replaces it. Without it the letters
        // would be added to the name and the comparison with "Renamed" would fail.
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, QStringLiteral("Renamed"));
        QTest::keyClick(name, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(c.model_name(), u"Renamed");
        // Besides checking Undo, this gives the object its old name back, so a case leaves no
        // rename behind.
        ASSERT_TRUE(document->Undo());
        EXPECT_EQ(c.model_name(), c.expected.toStdU16String());
    }
    // The project list deactivated: the Project pane lets go of its project.
    QLineEdit* project_name = cases[1].name(main->Pane(1116));
    // The last case left the project list as the active frame, so this command is what deactivates
    // it. The name field was fetched beforehand, and the same widget is checked after the switch.
    main->SendCommand(kCmdResourceSheet);
    QApplication::processEvents();
    EXPECT_NE(dynamic_cast<CQPResourceFrame*>(main->GetActiveChildFrame()), nullptr);
    EXPECT_FALSE(project_name->isEnabled());
    EXPECT_TRUE(project_name->text().isEmpty());
}

// Adds an open example document and a raised Assign Resources pane, with helpers that work the
// pane by mouse and keyboard. The pointers it keeps are borrowed from the frame, the document and
// the pane and must not be used after TearDown.
class AssignPaneFrameTest : public PanesFrameTest {
protected:
    void SetUp() override {
        PanesFrameTest::SetUp();
        ASSERT_TRUE(windows->OpenDocument(folder.Wide("warehouse-fit-out.xml")));
        QApplication::processEvents();
        std::vector<IQPChildFrame*> frames = main->GetChildFrames();
        ASSERT_EQ(frames.size(), 1u);
        auto* frame = dynamic_cast<CQPGanttFrame*>(frames[0]);
        ASSERT_NE(frame, nullptr);
        auto* view = dynamic_cast<CQPGanttFrameViewData*>(frame->GetGanttView());
        ASSERT_NE(view, nullptr);
        controller = view->GetController();
        document = dynamic_cast<CQPDocument*>(view->GetViewDocument());
        ASSERT_NE(document, nullptr);
        history = dynamic_cast<CZRCommandUndoManager*>(document->GetUndoManager());
        ASSERT_NE(history, nullptr);
        // A widget counts as visible only when everything it sits in is shown, so without an open
        // dock the checks on the pane's message would say nothing, and clicks would have no list
        // to land on.
        main->Pane(kAssignPane)->show();
        main->Pane(kAssignPane)->raise();
        QApplication::processEvents();
        pane = dynamic_cast<CQPDlgResourceAssignmentPane*>(main->Pane(kAssignPane)->widget());
        ASSERT_NE(pane, nullptr);
        list = pane->GetList();
    }

    IQPAssignmentManager* Assignments() {
        return GetAssignmentManager(document->GetKernel()->GetObjectManager());
    }
    // Matches the whole name, case included, and gives the first hit, or null if there is none.
    IQPResource* ResourceNamed(const std::u16string& name) {
        IQPResourceManager* resources =
            GetResourceManager(document->GetKernel()->GetObjectManager());
        for (auto it = resources->CreateIterator(); !it.IsDone(); it.Next()) {
            if (it.GetCurrent()->GetName() == name) {
                return it.GetCurrent();
            }
        }
        return nullptr;
    }
    // Plain tasks (no phases, no milestones) in outline order.
    std::vector<IQPTask*> Tasks() {
        std::vector<std::pair<int32_t, IQPTask*>> found;
        // The record gives its tasks in no order the tests rely on, so each one is stored with its
        // outline position and sorted afterwards.
        for (const auto& entry : controller->GetRecord()->tasks) {
            CQLDTaskDrawing* bar = entry.second.bar;
            if (bar != nullptr && bar->GetKind() == CQLDTaskDrawing::kTask) {
                found.emplace_back(entry.first->GetPosition(), entry.first->GetObject());
            }
        }
        // Pairs compare by their first part, the position, so the earliest task comes first. Tests
        // count on this: index 0 is "Kick-off meeting" and index 1 is "Survey the site".
        std::sort(found.begin(), found.end());
        std::vector<IQPTask*> tasks;
        for (const auto& f : found) {
            tasks.push_back(f.second);
        }
        return tasks;
    }
    // Null both for a task without an entry and for an entry without a bar.
    CQLDTaskDrawing* BarOf(IQPTask* task) {
        const QPGanttTaskEntry* entry = controller->FindTaskEntry(task);
        return entry != nullptr ? entry->bar : nullptr;
    }
    // Replaces the selection. The event is posted once, after the last bar is in, so the pane sees
    // the whole selection and not a part of it. Events are then run before the caller looks at the
    // pane.
    void SelectBars(const std::vector<IQPTask*>& tasks) {
        CQLGanttDrawManager* chart = controller->GetDrawManager();
        chart->ClearSelection();
        for (IQPTask* task : tasks) {
            chart->SelectDrawing(BarOf(task));
        }
        chart->PostEvent(std::make_unique<CZRDDrawKernelEventChangeSelection>());
        QApplication::processEvents();
    }
    // The units as the model holds them: 50.0 is half time for a work resource, 1.0 is a plain
    // amount for a material. -1 means there is no assignment at all, which keeps it apart from one
    // with zero units.
    double UnitsOf(IQPResource* resource, IQPTask* task) {
        IQPAssignment* assignment = Assignments()->FindAssignment(resource, task);
        return assignment != nullptr ? assignment->GetUnits() : -1.0;
    }
    // Finds a row by the object ID kept as user data in its units cell, so it works whatever the
    // order of the rows, or -1 if the resource is not listed.
    int RowOf(IQPResource* resource) {
        for (int row = 0; row < list->rowCount(); ++row) {
            if (list->item(row, 0)->data(Qt::UserRole).toInt() == resource->GetObjectID()) {
                return row;
            }
        }
        return -1;
    }
    QString UnitsText(IQPResource* resource) {
        const int row = RowOf(resource);
        return row >= 0 ? list->item(row, 0)->text() : QStringLiteral("<none>");
    }
    // The rectangle is in viewport coordinates, which is why the clicks are sent to the list's
    // viewport and not to the list.
    QPoint CellCentre(int row, int column) {
        return list->visualItemRect(list->item(row, column)).center();
    }
    // Column 1 is the resource name, column 0 the units. The resource must be in the list, as the
    // row is used without a check.
    void ClickRow(IQPResource* resource, int column = 1) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          CellCentre(RowOf(resource), column));
    }
    // The enabled state of each context-menu command after a right click on the row.
    std::map<int32_t, bool> MenuAt(IQPResource* resource) {
        std::map<int32_t, bool> states;
        // The hook is handed the menu and notes its actions. The zero timer fires only when an
        // event loop runs again, after the hook has returned, so it closes the menu once it is up
        // and lets the click come to an end.
        pane->SetMenuHook([&states](QMenu* menu) {
            for (QAction* action : menu->actions()) {
                states[action->data().toInt()] = action->isEnabled();
            }
            QTimer::singleShot(0, menu, &QMenu::close);
        });
        QTest::mouseClick(list->viewport(), Qt::RightButton, {}, CellCentre(RowOf(resource), 1));
        // The hook holds a reference to the local map, so it has to be gone before this method
        // returns.
        pane->SetMenuHook(nullptr);
        return states;
    }

    CQPGanttController* controller = nullptr;
    CQPDocument* document = nullptr;
    CZRCommandUndoManager* history = nullptr;
    CQPDlgResourceAssignmentPane* pane = nullptr;
    QTableWidget* list = nullptr;
};

TEST_F(AssignPaneFrameTest, FiftyTypedAndEnteredAssignsHalfTimeInOneUndoStep) {
    const std::vector<IQPTask*> tasks = Tasks();
    ASSERT_GE(tasks.size(), 2u);
    IQPTask* task = tasks[0];
    IQPResource* fitter = ResourceNamed(u"IT consultant");
    ASSERT_NE(fitter, nullptr);
    ASSERT_EQ(task->GetName(), u"Kick-off meeting");
    // The resource must not be on the task yet, otherwise typing 50 would change an assignment and
    // not add one.
    ASSERT_EQ(UnitsOf(fitter, task), -1.0);
    SelectBars({task});
    ASSERT_TRUE(list->isEnabled());
    EXPECT_FALSE(pane->GetMessage()->isVisible());
    EXPECT_EQ(list->horizontalHeaderItem(0)->text(), QStringLiteral("Units"));
    EXPECT_EQ(list->horizontalHeaderItem(1)->text(), QStringLiteral("Resource Name"));
    // The column has a fixed least width and must also hold the longest usual text in whatever
    // font is in use, hence two lower bounds and no exact number.
    EXPECT_GE(list->columnWidth(0), CQPDlgResourceAssignmentPane::kUnitsWidth);
    EXPECT_GE(list->columnWidth(0), list->fontMetrics().horizontalAdvance(QStringLiteral("100 %")));
    // Kick-off meeting: Monday 3 March 2025, 8:00 to 17:00, with the site manager full
    // time. A second resource at half time works half the hours in the same day.
    const double start = 45719.0 + 8.0 / 24.0;
    // Dates are counted in days, with the time as a fraction: 17:00 is 17/24, about 0.7083. The
    // tolerance of 1e-6 of a day used below is under a tenth of a second.
    const double finish = 45719.0 + 17.0 / 24.0;
    ASSERT_NEAR(task->GetDesignStartDate(), start, 1e-6);
    ASSERT_NEAR(task->GetDesignFinishDate(), finish, 1e-6);
    // Kept to show that the second resource neither shortens nor stretches the bar.
    const double width = BarOf(task)->GetDrawingSize().cx;
    const int32_t steps = history->GetUndoCount();

    ClickRow(fitter);
    // The first digit goes to the list, which opens the editor with it. From then on keys go to
    // the editor, which exists only while an edit is open.
    QTest::keyClick(list, Qt::Key_5);
    ASSERT_NE(pane->GetEditor(), nullptr) << "a digit opens the editor with it";
    EXPECT_EQ(pane->GetEditor()->text(), QStringLiteral("5"));
    QTest::keyClick(pane->GetEditor(), Qt::Key_0);
    QTest::keyClick(pane->GetEditor(), Qt::Key_Return);
    QApplication::processEvents();

    EXPECT_EQ(pane->GetEditor(), nullptr);
    EXPECT_EQ(UnitsOf(fitter, task), 50.0);
    EXPECT_EQ(UnitsText(fitter), QStringLiteral("50 %"));
    EXPECT_EQ(list->currentRow(), RowOf(fitter)) << "the row is selected again";
    EXPECT_EQ(history->GetUndoCount(), steps + 1);
    EXPECT_NEAR(task->GetDesignStartDate(), start, 1e-6);
    EXPECT_NEAR(task->GetDesignFinishDate(), finish, 1e-6);
    EXPECT_EQ(BarOf(task)->GetDrawingSize().cx, width);
    IQPAssignment* added = Assignments()->FindAssignment(fitter, task);
    ASSERT_NE(added, nullptr);
    // The nine hours from 8:00 to 17:00 hold eight hours of work, and 50 % of eight is four.
    EXPECT_NEAR(added->GetWork(1), 4.0, 1e-9) << "half of the eight hours";

    // A single Undo has to remove the assignment completely, which leaves the units cell empty and
    // not at "0 %".
    ASSERT_TRUE(document->Undo());
    QApplication::processEvents();
    EXPECT_EQ(UnitsOf(fitter, task), -1.0);
    EXPECT_EQ(UnitsText(fitter), QString());
    EXPECT_NEAR(task->GetDesignStartDate(), start, 1e-6);
    EXPECT_NEAR(task->GetDesignFinishDate(), finish, 1e-6);
}

TEST_F(AssignPaneFrameTest, KeysMenuAndDoubleClickOnTwoSelectedTasks) {
    const std::vector<IQPTask*> tasks = Tasks();
    IQPTask* kickoff = tasks[0];
    IQPTask* survey = tasks[1];
    ASSERT_EQ(survey->GetName(), u"Survey the site");
    IQPResource* electrician = ResourceNamed(u"Electrician");
    IQPResource* manager = ResourceNamed(u"Site manager");
    IQPResource* paint = ResourceNamed(u"Floor paint");
    ASSERT_TRUE(electrician && manager && paint);
    auto* box =
        dynamic_cast<hmp::platform::RecordingMessageBox*>(&hmp::platform::MessageBoxService());
    ASSERT_NE(box, nullptr);
    // The units of one resource on both tasks, kick-off first and survey second, so that one
    // comparison covers the two.
    const auto both = [&](IQPResource* resource) {
        return std::make_pair(UnitsOf(resource, kickoff), UnitsOf(resource, survey));
    };
    using Units = std::pair<double, double>;

    // Fifty on one task only, then both selected: a mixed row.
    SelectBars({kickoff});
    ClickRow(electrician);
    QTest::keyClick(list, Qt::Key_5);
    QTest::keyClick(pane->GetEditor(), Qt::Key_0);
    QTest::keyClick(pane->GetEditor(), Qt::Key_Return);
    SelectBars({kickoff, survey});
    // The electrician now has 50 on the kick-off and nothing on the survey, so there is no common
    // value and dashes are shown. The site manager has 100 on both and shows the number.
    EXPECT_EQ(UnitsText(electrician), QStringLiteral("---"));
    EXPECT_EQ(UnitsText(manager), QStringLiteral("100 %"));

    // F2 on the mixed row, 25, Enter: both tasks.
    ClickRow(electrician);
    QTest::keyClick(list, Qt::Key_F2);
    ASSERT_NE(pane->GetEditor(), nullptr);
    EXPECT_EQ(pane->GetEditor()->text(), QStringLiteral("---"));
    // F2 opens the editor with the cell's present text, here the dashes, which must go before the
    // number is typed.
    pane->GetEditor()->clear();
    QTest::keyClicks(pane->GetEditor(), QStringLiteral("25"));
    QTest::keyClick(pane->GetEditor(), Qt::Key_Return);
    EXPECT_EQ(both(electrician), Units(25.0, 25.0));
    EXPECT_EQ(UnitsText(electrician), QStringLiteral("25 %"));

    // Escape in an edit changes nothing; a negative number is refused with a message.
    const int32_t steps = history->GetUndoCount();
    QTest::keyClick(list, Qt::Key_7);
    QTest::keyClick(pane->GetEditor(), Qt::Key_Escape);
    EXPECT_EQ(pane->GetEditor(), nullptr);
    // Messages are counted from here, so the check asks for exactly one new one.
    const size_t boxes = box->Calls().size();
    QTest::keyClick(list, Qt::Key_F2);
    pane->GetEditor()->setText(QStringLiteral("-5"));
    QTest::keyClick(pane->GetEditor(), Qt::Key_Return);
    ASSERT_EQ(box->Calls().size(), boxes + 1);
    EXPECT_EQ(box->Calls().back().text, u"Invalid value!");
    EXPECT_EQ(both(electrician), Units(25.0, 25.0));
    EXPECT_EQ(history->GetUndoCount(), steps);

    // The menu offers Unassign on a filled row, Assign on an empty one.
    std::map<int32_t, bool> menu = MenuAt(electrician);
    EXPECT_FALSE(menu[CQPDlgResourceAssignmentPane::kCmdAssign]);
    EXPECT_TRUE(menu[CQPDlgResourceAssignmentPane::kCmdUnassign]);
    EXPECT_TRUE(menu[CQPDlgResourceAssignmentPane::kCmdAddWorker]);
    // Counts different command numbers, not lines of the menu: actions without a number would all
    // share the entry for 0.
    EXPECT_EQ(menu.size(), 5u);

    // Delete on the list unassigns from both; Enter assigns the default units.
    ClickRow(electrician);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(both(electrician), Units(-1.0, -1.0));
    EXPECT_EQ(UnitsText(electrician), QString());
    menu = MenuAt(electrician);
    EXPECT_TRUE(menu[CQPDlgResourceAssignmentPane::kCmdAssign]);
    EXPECT_FALSE(menu[CQPDlgResourceAssignmentPane::kCmdUnassign]);
    ClickRow(electrician);
    QTest::keyClick(list, Qt::Key_Return);
    // With no number typed, a work resource gets 100, full time, on every selected task.
    EXPECT_EQ(both(electrician), Units(100.0, 100.0));
    // Delete inside an edit empties it and unassigns.
    QTest::keyClick(list, Qt::Key_F2);
    // No Return follows: Delete by itself ends the edit and takes the assignment away.
    QTest::keyClick(pane->GetEditor(), Qt::Key_Delete);
    EXPECT_EQ(both(electrician), Units(-1.0, -1.0));

    // A material by Enter: 1, without a percent sign.
    ClickRow(paint);
    // This is the Enter key of the number pad, where the electrician was assigned with Return; the
    // list has to take both.
    QTest::keyClick(list, Qt::Key_Enter);
    EXPECT_EQ(both(paint), Units(1.0, 1.0));
    EXPECT_EQ(UnitsText(paint), QStringLiteral("1"));

    // A double-click on the focused row's name assigns; one on empty space adds a worker.
    // Two clicks: the second one presses on the focused row, as a double-click's first does.
    ClickRow(electrician);
    ClickRow(electrician);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, CellCentre(RowOf(electrician), 1));
    EXPECT_EQ(both(electrician), Units(100.0, 100.0));
    const int rows = list->rowCount();
    const QRect last = list->visualItemRect(list->item(rows - 1, 1));
    // The next click lands 15 pixels below the last row, so there must be at least that much empty
    // space in the viewport.
    ASSERT_LT(last.bottom() + 20, list->viewport()->height());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                       QPoint(last.center().x(), last.bottom() + 15));
    // The new worker is added at the end, so the old row count is its index, and it starts without
    // units.
    ASSERT_EQ(list->rowCount(), rows + 1);
    EXPECT_EQ(list->item(rows, 0)->text(), QString());

    // A mixed row, assigned work and material resources, for a person to look at.
    SelectBars({kickoff});
    ClickRow(electrician);
    // Both tasks have the electrician at 100 by now. Typing 50 with only the kick-off selected
    // leaves 50 and 100, which is a mixed row again once both are selected.
    QTest::keyClick(list, Qt::Key_5);
    QTest::keyClick(pane->GetEditor(), Qt::Key_0);
    QTest::keyClick(pane->GetEditor(), Qt::Key_Return);
    SelectBars({kickoff, survey});
    EXPECT_EQ(UnitsText(electrician), QStringLiteral("---"));
    EXPECT_TRUE(pane->grab().save(QStringLiteral("assign-resources.png")));
    EXPECT_TRUE(main->grab().save(QStringLiteral("assign-resources-in-frame.png")));
}

TEST_F(AssignPaneFrameTest, ADoubleClickOnAnotherRowOnlySelectsItAndOnTheFocusedOneActs) {
    IQPTask* kickoff = Tasks()[0];
    IQPResource* electrician = ResourceNamed(u"Electrician");
    IQPResource* paint = ResourceNamed(u"Floor paint");
    ASSERT_TRUE(electrician && paint);
    SelectBars({kickoff});
    ClickRow(electrician);
    // Through the window, as the desktop delivers it: press, release, press, double-click.
    const auto double_click = [&](IQPResource* resource, int column) {
        // The event goes to the top-level window, so the cell's point is translated from the
        // list's viewport to the main frame.
        const QPoint at = list->viewport()->mapTo(main.get(), CellCentre(RowOf(resource), column));
        QTest::mouseDClick(main->windowHandle(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    };
    const int32_t steps = history->GetUndoCount();
    struct Case {
        const char* what;
        IQPResource* resource;
        int column;
    };
    // The order matters. The electrician's row has the focus at the start, so the paint is another
    // row; after that the paint has it, so the electrician is another row in turn. The loop ends
    // with the focus on the electrician, which the next step relies on.
    const Case others[] = {{"the name of another row", paint, 1},
                           {"the units of another row", electrician, 0}};
    for (const Case& c : others) {
        double_click(c.resource, c.column);
        EXPECT_EQ(list->currentRow(), RowOf(c.resource)) << c.what;
        EXPECT_EQ(pane->GetEditor(), nullptr) << c.what;
        EXPECT_EQ(history->GetUndoCount(), steps) << c.what;
        EXPECT_EQ(UnitsOf(paint, kickoff), -1.0) << c.what;
        EXPECT_EQ(UnitsOf(electrician, kickoff), -1.0) << c.what;
    }
    // The focused row: its units open for editing, its name assigns.
    double_click(electrician, 0);
    ASSERT_NE(pane->GetEditor(), nullptr);
    // Opening the editor and leaving it with Escape must not count as a step.
    QTest::keyClick(pane->GetEditor(), Qt::Key_Escape);
    EXPECT_EQ(history->GetUndoCount(), steps);
    double_click(paint, 1);
    EXPECT_EQ(UnitsOf(paint, kickoff), -1.0) << "another row again";
    // The double-click before this one only moved the focus to the paint; this one finds it there
    // and assigns the material's default of 1.
    double_click(paint, 1);
    EXPECT_EQ(UnitsOf(paint, kickoff), 1.0);
    // Of all the double-clicks in this test only the last has changed the document, so the history
    // has grown by one.
    EXPECT_EQ(history->GetUndoCount(), steps + 1);
}

TEST_F(AssignPaneFrameTest, OpenResourceSheetShowsTheSheetAndThePaneAsksForTheGanttView) {
    // Without the makers of the sheet frames the menu command could not open the resource sheet.
    RegisterViewFrameMakers(main.get(), data.get());
    SelectBars({Tasks()[0]});
    ASSERT_TRUE(list->isEnabled());
    bool offered = false;
    pane->SetMenuHook([&offered](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            if (action->data().toInt() == CQPDlgResourceAssignmentPane::kCmdOpenResourceSheet) {
                offered = action->isEnabled();
                // The choice waits on a zero timer so that the hook can return and the menu come
                // up first. The action is then made the active one and Return triggers it, as a
                // person at the keyboard would do.
                QTimer::singleShot(0, menu, [menu, action] {
                    menu->setActiveAction(action);
                    QTest::keyClick(menu, Qt::Key_Return);
                });
            }
        }
    });
    // Any row will do, because the command does not depend on the resource under the mouse.
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, CellCentre(0, 1));
    pane->SetMenuHook(nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(offered);
    // The Gantt frame stays open beside the new sheet. It is the change of the active frame, not a
    // closed chart, that makes the pane show its message.
    ASSERT_EQ(main->GetChildFrames().size(), 2u);
    IQPChildFrame* active = main->GetActiveChildFrame();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->GetFrameKind(), EQPFrameKind::kResourceSheet);
    EXPECT_TRUE(pane->GetMessage()->isVisible());
    EXPECT_TRUE(pane->GetMessage()->text().startsWith(
        QStringLiteral("To assign resources, please, switch to the Gantt view.")))
        << pane->GetMessage()->text().toStdString();
    EXPECT_FALSE(list->isEnabled());
}

TEST_F(AssignPaneFrameTest, AnEditRepaintsThePanesRowAndTheTasksGridRow) {
    using hmp::app::test::StalePixels;
    IQPTask* kickoff = Tasks()[0];
    IQPResource* manager = ResourceNamed(u"Site manager");
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(UnitsOf(manager, kickoff), 100.0);
    SelectBars({kickoff});
    QWidget* grid = nullptr;
    // Reaches the chart's grid through the main frame's child widgets; the fixture keeps the
    // controller but not the frame. One Gantt frame is open, so there is one match.
    for (QWidget* widget : main->findChildren<QWidget*>()) {
        auto* frame = dynamic_cast<CQPGanttFrame*>(widget);
        if (frame != nullptr) {
            grid = frame->GridWindow()->viewport();
        }
    }
    ASSERT_NE(grid, nullptr);
    QApplication::processEvents();
    // Both areas have to be up to date before the edit, otherwise a count above zero later on
    // could not be put down to it.
    ASSERT_EQ(StalePixels(list->viewport()), 0);
    ASSERT_EQ(StalePixels(grid), 0);
    const double finish = kickoff->GetDesignFinishDate();

    ClickRow(manager);
    QTest::keyClick(list, Qt::Key_F2);
    ASSERT_NE(pane->GetEditor(), nullptr);
    pane->GetEditor()->setText(QStringLiteral("50"));
    QTest::keyClick(pane->GetEditor(), Qt::Key_Return);
    QApplication::processEvents();

    EXPECT_EQ(UnitsText(manager), QStringLiteral("50 %"));
    EXPECT_EQ(StalePixels(list->viewport()), 0) << "the pane's row";
    EXPECT_EQ(StalePixels(grid), 0) << "the task's grid row";
    EXPECT_TRUE(main->grab().save(QStringLiteral("assign-resources-edited.png")));
    ASSERT_TRUE(document->Undo());
    QApplication::processEvents();
    // Compared without a tolerance: Undo has to bring back the very same finish date, not one that
    // is merely close.
    EXPECT_EQ(kickoff->GetDesignFinishDate(), finish);
    EXPECT_EQ(StalePixels(list->viewport()), 0) << "the pane's row after Undo";
    EXPECT_EQ(StalePixels(grid), 0) << "the task's grid row after Undo";
}

TEST_F(AssignPaneFrameTest, AMessageTakesThePlaceOfTheList) {
    IQPTask* phase = nullptr;
    for (const auto& entry : controller->GetRecord()->tasks) {
        // The project's own item is left out, so that the bar picked belongs to a phase inside the
        // project.
        if (entry.second.bar != nullptr && entry.second.bar->GetKind() == CQLDTaskDrawing::kPhase &&
            !entry.first->IsProjectItem()) {
            phase = entry.first->GetObject();
            break;
        }
    }
    ASSERT_NE(phase, nullptr);
    // A plain task is selected along with the phase to show that one phase in the selection is
    // enough to take the list away.
    SelectBars({Tasks()[0], phase});
    EXPECT_TRUE(pane->GetMessage()->isVisible());
    EXPECT_TRUE(pane->GetMessage()->text().startsWith(QStringLiteral("Phase selected.")));
    EXPECT_FALSE(list->isEnabled());
    EXPECT_EQ(list->rowCount(), 0);

    // Here the selection is cleared through the grid and not through the chart as in SelectBars;
    // the refresh then has to carry the empty selection to the pane.
    controller->GetGridControl()->ClearSelection();
    controller->Refresh(true);
    QApplication::processEvents();
    EXPECT_TRUE(pane->GetMessage()->isVisible());
    EXPECT_TRUE(pane->GetMessage()->text().startsWith(QStringLiteral("No task selected.")));

    // The message must not stick: as soon as a plain task is selected alone, the list is usable
    // again.
    SelectBars({Tasks()[0]});
    EXPECT_FALSE(pane->GetMessage()->isVisible());
    EXPECT_TRUE(list->isEnabled());
}

}  // namespace
