// The task information sheet and the General pane offscreen on a real project, driven by
// QTest: typing, Tab, clicks, Enter and Escape. Writes task-general.png, task-resources.png,
// task-predecessors.png and general-pane.png under pictures/ in the build folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>

#include "dialogs/property_sheet_logic.h"
#include "dialogs/qt/dlg_task_general_pane.h"
#include "dialogs/qt/dlg_task_info.h"
#include "dialogs/qt/modal.h"
#include "dialogs/qt/task_general_form.h"
#include "dialogs/qt/task_grid_host.h"
#include "dialogs/task_link_page_grid.h"
#include "dialogs/task_resource_page_grid_data.h"
#include "task_info_fixture.h"
#include "ui/grid/grid_control.h"
#include "ui/qt/edit_windows.h"
#include "ui/qt/spin_edit.h"

using namespace task_info_test;
using hmp::dialogs::kIdOk;

namespace {

// Drives the real widgets with simulated keys and clicks, then checks the project and the undo
// count. The sheet is modal, so RunSheet queues a test's actions on a timer that fires inside the
// sheet's own event loop, and results are checked after it returns. The pane is not modal: it is
// shown in SetUp, the actions run directly, and an edit reaches the task without an OK. Both
// fixtures detach the controller from the dialog before destroying it. Pictures go to a folder
// under the working directory, created on demand.
QString PicturePath(const char* name) {
    QDir().mkpath(QStringLiteral("pictures"));
    return QDir(QStringLiteral("pictures")).absoluteFilePath(QString::fromLatin1(name));
}

// Pending events are handled first so that layout and repainting are done before the widget is
// grabbed. A picture that cannot be saved fails the test without stopping it.
void SavePicture(QWidget* widget, const char* name) {
    QApplication::processEvents();
    const QImage picture = widget->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(PicturePath(name)));
}

// Fixture for the modal sheet. A fresh sheet is built for each test and attached to the
// controller, and one test may run it several times.
class TaskInfoWindowsTest : public ::testing::Test, public TaskInfoFixture {
protected:
    void SetUp() override {
        // The factory is installed before the sheet exists and is cleared after the sheet is gone,
        // so it is available for the sheet's whole life.
        QLSetEditWindowFactory(&factory);
        sheet = std::make_unique<CQPDlgTaskInfo>();
        controller.SetDialog(sheet.get());
    }
    void TearDown() override {
        // The sheet belongs to this class and would be destroyed before the base fixture's
        // destructor runs, so the controller must let go of it here, while it still exists.
        controller.SetDialog(nullptr);
        sheet.reset();
        QLSetEditWindowFactory(nullptr);
    }
    // Runs the sheet at the page, as the Gantt command does: the controller hears the kernel
    // while it runs. `act` runs once the sheet shows.
    int32_t RunSheet(const std::vector<IQPTask*>& tasks, int32_t page,
                     const std::function<void()>& act) {
        // Loading also clears the undo history, so setup steps do not count in UndoSteps
        // afterwards.
        Select(tasks);
        kernel->GetChainedEventManager()->AddListener(controller.GetEventListener());
        // A zero delay does not run the function here: it waits for the event loop that
        // DoModalAtPage starts. The function is copied into the timer's lambda, and what it
        // captures by reference stays valid because the caller is still waiting in RunSheet.
        QTimer::singleShot(0, [this, act] {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
            act();
            // Closes the sheet when the actions left it open, as the checks that just look at
            // controls do. A failed ASSERT inside `act` leaves only that lambda, so it also ends
            // up here; without the reject the modal loop would go on waiting.
            if (sheet->isVisible()) {
                sheet->reject();
            }
        });
        const int32_t result = controller.DoModalAtPage(page);
        kernel->GetChainedEventManager()->RemoveListener(controller.GetEventListener());
        return result;
    }
    // Gives null when the page at the index has another type, so the two must agree: 0 is the
    // general page, 1 resources, 2 predecessors and 3 the note.
    template <class Page>
    Page* PageAt(int32_t index) {
        return dynamic_cast<Page*>(sheet->GetPage(index));
    }
    CQPTaskGeneralForm* GeneralForm() { return PageAt<CQPTaskGeneralPage>(0)->GetForm(); }
    void ClickOk() { sheet->GetButton(kIdOk)->click(); }

    CQLQtEditWindowFactory factory;
    std::unique_ptr<CQPDlgTaskInfo> sheet;
};

TEST_F(TaskInfoWindowsTest, TheSheetOpensAtTheStartPageAndAConfirmationIsOneUndoStep) {
    IQPTask* a = AddTask(u"Foundations");
    Begin();
    // 8.0 / 24 of a day puts the start at 08:00 on 10 March.
    a->SetStartDate(k10March + 8.0 / 24);
    a->SetDurationInUnit(4, 2);
    a->SetBaseCost(1250);
    End();
    const int32_t result = RunSheet({a}, 0, [&] {
        EXPECT_EQ(sheet->GetActiveIndex(), 0);
        CQPTaskGeneralForm* form = GeneralForm();
        EXPECT_EQ(form->name->text(), QStringLiteral("Foundations"));
        EXPECT_TRUE(form->duration->Widget()->isEnabled());
        EXPECT_FALSE(form->deadline->isEnabled());
        SavePicture(sheet.get(), "task-general.png");
        form->name->selectAll();
        QTest::keyClicks(form->name, QStringLiteral("Footings"));
        // The click is aimed near the left edge, where the box is drawn. Without a position QTest
        // clicks the widget's centre, which can miss the box and its label on a wide check box.
        QTest::mouseClick(form->deadlineCheck, Qt::LeftButton, {}, QPoint(4, 4));
        EXPECT_TRUE(form->deadline->isEnabled());
        form->deadline->setDate(QDate(2025, 3, 28));
        // The note waits on its page.
        sheet->findChild<QTabWidget*>()->setCurrentIndex(3);
        // Lets the page change take effect before keys are sent to the note.
        QApplication::processEvents();
        QTest::keyClicks(PageAt<CQPTaskNotePage>(3)->GetEdit(), QStringLiteral("Pour on dry days"));
        // Text typed on the sheet stays in the sheet until OK, so the task's note is still empty.
        EXPECT_EQ(a->GetNote(), u"");
        ClickOk();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(a->GetName(), u"Footings");
    EXPECT_EQ(a->GetNote(), u"Pour on dry days");
    EXPECT_TRUE(a->HasDeadline());
    // 28 March is 18 days after k10March, which makes it 45744 as an OLE date.
    EXPECT_DOUBLE_EQ(a->GetDeadline(), hmp::dialogs::OleOfDate(QDate(2025, 3, 28)));
    // The name, deadline and note are written in one transaction, so the single Undo below takes
    // back the name and the deadline together.
    EXPECT_EQ(UndoSteps(), 1);
    undo.Undo();
    EXPECT_EQ(a->GetName(), u"Foundations");
    EXPECT_FALSE(a->HasDeadline());
}

TEST_F(TaskInfoWindowsTest, ACancelledSheetWritesNothing) {
    IQPTask* a = AddTask(u"A");
    const int32_t result = RunSheet({a}, 3, [&] {
        EXPECT_EQ(sheet->GetActiveIndex(), 3);
        QTest::keyClicks(PageAt<CQPTaskNotePage>(3)->GetEdit(), QStringLiteral("Draft"));
        // The key is sent to the note's edit, not to the sheet, so Escape has to work while the
        // user is typing. It gives the result 2, where OK gives 1.
        QTest::keyClick(PageAt<CQPTaskNotePage>(3)->GetEdit(), Qt::Key_Escape);
    });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(a->GetNote(), u"");
    EXPECT_EQ(UndoSteps(), 0);
}

TEST_F(TaskInfoWindowsTest, WhatTheGeneralPageEnablesByKind) {
    IQPTask* phase = AddTask(u"Phase");
    // Having a child is what makes the first task a phase.
    IQPTask* child = AddTask(u"Child", phase);
    IQPTask* milestone = AddTask(u"Gate");
    Begin();
    milestone->SetMilestone(true);
    End();
    struct Case {
        const char* what;
        std::vector<IQPTask*> tasks;
        bool kindControls;  // milestone check, dates, deadline check, base cost
        bool timed;         // duration and percent
    };
    // A selection mixing a phase and a task is treated like a task. The same sheet runs for the
    // three cases in turn, so controls disabled for the phase must be enabled again for the next
    // case.
    const Case cases[] = {
        {"only phases", {phase}, false, false},
        {"a phase and a task", {phase, child}, true, true},
        {"a milestone", {milestone}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunSheet(c.tasks, 0, [&] {
            CQPTaskGeneralForm* form = GeneralForm();
            EXPECT_EQ(form->milestone->isEnabled(), c.kindControls);
            EXPECT_EQ(form->start->isEnabled(), c.kindControls);
            // The page leaves a milestone's finish enabled.
            EXPECT_EQ(form->finish->isEnabled(), c.kindControls);
            EXPECT_EQ(form->deadlineCheck->isEnabled(), c.kindControls);
            EXPECT_EQ(form->baseCost->Widget()->isEnabled(), c.kindControls);
            EXPECT_EQ(form->duration->Widget()->isEnabled(), c.timed);
            EXPECT_EQ(form->percent->Widget()->isEnabled(), c.timed);
        });
    }
}

TEST_F(TaskInfoWindowsTest, ThePredecessorsPageShowsItsMessageOrItsGrid) {
    IQPTask* a = AddTask(u"Survey site");
    IQPTask* b = AddTask(u"Clear ground");
    // Several tasks: message 1, no grid.
    RunSheet({a, b}, 2, [&] {
        auto* page = PageAt<CQPTaskLinkPage>(2);
        EXPECT_EQ(sheet->GetActiveIndex(), 2);
        EXPECT_TRUE(page->GetMessage()->isVisible());
        EXPECT_FALSE(page->GetHost()->isVisible());
        EXPECT_FALSE(page->GetNewButton()->isVisible());
        EXPECT_EQ(
            page->GetMessage()->text(),
            QStringLiteral("Several tasks selected. Select only one task to choose predecessors."));
    });
    // No other task: message 2.
    Begin();
    // Child indexes start at 0, so this removes b and leaves a as the project's one task. b must
    // not be used after this.
    project->GetRootTask()->DeleteChildTask(1);
    End();
    RunSheet({a}, 2, [&] {
        auto* page = PageAt<CQPTaskLinkPage>(2);
        EXPECT_TRUE(page->GetMessage()->isVisible());
        EXPECT_EQ(page->GetMessage()->text(),
                  QStringLiteral("You have no tasks to link to. Create more tasks."));
    });
}

TEST_F(TaskInfoWindowsTest, NewTwiceAndOkMakeOneLinkAndEscapeInTheGridClosesTheSheet) {
    IQPTask* a = AddTask(u"Survey site");
    IQPTask* c = AddTask(u"Order steel");
    IQPTask* b = AddTask(u"Build frame");
    ASSERT_EQ(Link(c, b, kQPLinkStartToStart), 0);
    int32_t result = RunSheet({b}, 2, [&] {
        auto* page = PageAt<CQPTaskLinkPage>(2);
        EXPECT_TRUE(page->GetHost()->isVisible());
        EXPECT_FALSE(page->GetMessage()->isVisible());
        EXPECT_FALSE(page->GetDeleteButton()->isEnabled());
        QTest::mouseClick(page->GetNewButton(), Qt::LeftButton);
        QTest::mouseClick(page->GetNewButton(), Qt::LeftButton);
        // The header, the existing link from c and the two new rows make four.
        EXPECT_EQ(page->GetGrid()->GetGrid()->GetAllRows().size(), 4u);
        // Selecting a row enables "Delete".
        page->GetGrid()->GetGrid()->SelectRow(1);
        EXPECT_TRUE(page->GetDeleteButton()->isEnabled());
        // Clears the selection made for the check above, so the picture shows the grid without it.
        page->GetGrid()->GetGrid()->ClearSelection();
        SavePicture(sheet.get(), "task-predecessors.png");
        ClickOk();
    });
    EXPECT_EQ(result, 1);
    const std::vector<IQPLink*> links = LinksInto(b);
    // The link from c was there before and comes first. Both new rows start from the first
    // candidate, a, so they describe the same link: one is created and the other causes the single
    // message checked below.
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[1]->GetFromTask(), a);
    EXPECT_EQ(links[1]->GetType(), kQPLinkFinishToStart);
    ASSERT_EQ(box->Calls().size(), 1u);
    EXPECT_NE(box->Calls()[0].text.find(u"This link already exists."), std::u16string::npos);

    // Keys go to the grid, but Escape still cancels the sheet.
    result = RunSheet({b}, 2, [&] {
        auto* page = PageAt<CQPTaskLinkPage>(2);
        page->GetHost()->setFocus();
        QTest::keyClick(page->GetHost(), Qt::Key_Down);
        EXPECT_TRUE(sheet->isVisible());
        QTest::keyClick(page->GetHost(), Qt::Key_Escape);
        // The sheet is already closed here, so RunSheet skips its own reject and the result 2
        // comes from Escape.
        EXPECT_FALSE(sheet->isVisible());
    });
    EXPECT_EQ(result, 2);
}

TEST_F(TaskInfoWindowsTest, UnitsTypedInTheResourcesGridAssignEverySelectedTask) {
    IQPTask* a = AddTask(u"Pour slab");
    IQPTask* b = AddTask(u"Cure slab");
    Begin();
    a->SetDurationInUnit(3, 2);
    b->SetDurationInUnit(3, 2);
    End();
    IQPResource* crew = AddResource(u"Concrete crew");
    IQPResource* pump = AddResource(u"Pump operator");
    AddResource(u"Cement", kQPResourceMaterial);
    // The pump operator works on just one of the two selected tasks, which gives the dashes
    // expected in row 2.
    Assign(pump, a, 50);
    const int32_t result = RunSheet({a, b}, 1, [&] {
        auto* page = PageAt<CQPTaskResourcePage>(1);
        CZRGridControl* grid = page->GetGrid()->GetGrid();
        EXPECT_EQ(grid->GetRow(2)->GetCell(2)->GetText(), u"---");
        SavePicture(sheet.get(), "task-resources.png");
        page->GetHost()->setFocus();
        // Row 1 is the crew and column 2 holds the units. The cell needs the focus because the
        // next key goes to the grid's host, which passes it to the focused cell.
        ASSERT_TRUE(grid->SetFocusCell(1, 2, true, true));
        // The first digit opens the editor; the rest is typed into it.
        QTest::keyClick(page->GetHost(), Qt::Key_1);
        ASSERT_NE(grid->GetEditor(), nullptr);
        // Once the editor is open the keyboard focus has moved from the host to the editor's
        // widget, so the remaining keys must be sent there.
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(editor, page->GetHost());
        QTest::keyClicks(editor, QStringLiteral("00"));
        QTest::keyClick(editor, Qt::Key_Return);
        // The digits 1, 0 and 0 become 100, and the cell shows them as a percentage after Return.
        EXPECT_EQ(grid->GetRow(1)->GetCell(2)->GetText(), u"100 %");
        ClickOk();
    });
    EXPECT_EQ(result, 1);
    ASSERT_NE(Assignments()->FindAssignment(crew, a), nullptr);
    ASSERT_NE(Assignments()->FindAssignment(crew, b), nullptr);
    EXPECT_DOUBLE_EQ(Assignments()->FindAssignment(crew, b)->GetUnits(), 100);
    // The mixed row was not touched.
    EXPECT_EQ(Assignments()->FindAssignment(pump, b), nullptr);
    // Two assignments were created, one for each selected task, but they undo together.
    EXPECT_EQ(UndoSteps(), 1);
}

// --- the pane ------------------------------------------------------------------------------------

class TaskGeneralPaneTest : public ::testing::Test, public TaskInfoFixture {
protected:
    void SetUp() override {
        pane = std::make_unique<CQPDlgTaskGeneralPane>();
        pane->resize(230, 360);
        controller.SetDialog(pane.get());
        pane->show();
        // A fatal failure here keeps the test body from running against a pane that never
        // appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
    }
    void TearDown() override {
        controller.SetDialog(nullptr);
        pane.reset();
    }
    CQPTaskGeneralForm* Form() { return pane->GetForm(); }

    std::unique_ptr<CQPDlgTaskGeneralPane> pane;
};

TEST_F(TaskGeneralPaneTest, ANameTypedAndTabIsWrittenAsOneUndoStep) {
    IQPTask* a = AddTask(u"Roof");
    Begin();
    a->SetStartDate(k10March + 8.0 / 24);
    a->SetDurationInUnit(6, 2);
    a->SetBaseCost(480);
    End();
    Select({a});
    EXPECT_EQ(Form()->name->text(), QStringLiteral("Roof"));
    Form()->name->setFocus();
    Form()->name->selectAll();
    QTest::keyClicks(Form()->name, QStringLiteral("Roof tiles"));
    // Typing alone does not change the task. The name is written when Tab moves the focus away, so
    // ten typed characters make one undo step and not ten.
    EXPECT_EQ(a->GetName(), u"Roof");
    QTest::keyClick(Form()->name, Qt::Key_Tab);
    EXPECT_EQ(a->GetName(), u"Roof tiles");
    EXPECT_EQ(UndoSteps(), 1);
    SavePicture(pane.get(), "general-pane.png");
}

TEST_F(TaskGeneralPaneTest, EnterWritesADurationOfNewValueAndUnitAsOneStep) {
    IQPTask* a = AddTask(u"Walls");
    Begin();
    a->SetDurationInUnit(3, 2);
    End();
    Select({a});
    QLineEdit* edit = Form()->duration->Widget();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("2 w"));
    QTest::keyClick(edit, Qt::Key_Return);
    // "2 w" is split into the value 2 and the unit 3, replacing 3 in unit 2. Both go into one
    // transaction, so one undo restores the old pair.
    EXPECT_EQ(a->GetDurationUnit(), 3);
    EXPECT_DOUBLE_EQ(a->GetDesignDurationInUnit(), 2);
    EXPECT_EQ(UndoSteps(), 1);
}

TEST_F(TaskGeneralPaneTest, TheDeadlineCheckWritesTheFinishPlusADefault) {
    IQPTask* a = AddTask(u"Handover");
    Select({a});
    EXPECT_FALSE(Form()->deadline->isEnabled());
    QTest::mouseClick(Form()->deadlineCheck, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_TRUE(a->HasDeadline());
    // OLE dates count in days, so 0.703 is about 16 hours and 52 minutes after the finish. The
    // tolerance allows for floating-point rounding in the sum.
    EXPECT_NEAR(a->GetDeadline(), a->GetDesignFinishDate() + 0.703, 1e-9);
    EXPECT_TRUE(Form()->deadline->isEnabled());
    EXPECT_EQ(UndoSteps(), 1);
}

TEST_F(TaskGeneralPaneTest, WhatThePaneEnablesByKindAndWithoutTasks) {
    IQPTask* milestone = AddTask(u"Gate");
    Begin();
    milestone->SetMilestone(true);
    End();
    Select({milestone});
    // The pane locks a milestone's finish, unlike the sheet's general page, which leaves it
    // enabled.
    EXPECT_FALSE(Form()->finish->isEnabled());
    EXPECT_TRUE(Form()->start->isEnabled());
    EXPECT_FALSE(Form()->duration->Widget()->isEnabled());
    EXPECT_TRUE(Form()->baseCost->Widget()->isEnabled());

    // An empty selection must also clear what the milestone left behind: its name and its checked
    // box.
    Select({});
    EXPECT_FALSE(Form()->name->isEnabled());
    EXPECT_TRUE(Form()->name->text().isEmpty());
    EXPECT_FALSE(Form()->milestone->isChecked());
}

TEST_F(TaskGeneralPaneTest, ControlsFollowThePaneWidth) {
    for (int width : {220, 400}) {
        pane->resize(width, 360);
        // Lets the form follow the new size before its geometry is read.
        QApplication::processEvents();
        // QRect's right() is the last pixel inside the rectangle, so 1 is added to get the edge.
        // At a width of 220 the field ends at 205, and at 400 it ends at 385.
        EXPECT_EQ(Form()->name->geometry().right() + 1, width - 15);
        EXPECT_EQ(Form()->start->geometry().right() + 1, width - 15);
        // The duration field leaves room for its 18-pixel button inside the 15-pixel margin, hence
        // 33. At a width of 220 the field ends at 187, the button starts there and ends at 205, in
        // line with the other fields.
        EXPECT_EQ(Form()->duration->Widget()->geometry().right() + 1, width - 33);
        EXPECT_EQ(Form()->duration->Button()->geometry().left(), width - 33);
        EXPECT_EQ(Form()->duration->Button()->width(), 18);
    }
}

}  // namespace
