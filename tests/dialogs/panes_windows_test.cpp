// The Format, Notes and Project panes offscreen, docked beside a stand-in for the chart and
// fed by the real Gantt controller, driven by QTest. Writes format-pane.png (a bar selected,
// the pattern list open), notes-pane.png and project-pane.png into the working folder.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTest>

#include "dialogs/qt/color_button.h"
#include "dialogs/qt/dlg_line_format.h"
#include "dialogs/qt/dlg_note_for_all.h"
#include "dialogs/qt/dlg_project_pane.h"
#include "dialogs/qt/dlg_resource_pane.h"
#include "dialogs/qt/pattern_combo.h"
#include "tests/dialogs/pane_fixture.h"
#include "ui/grid/grid_control.h"
#include "ui/qt/edit_windows.h"

namespace panes_test {
namespace {

// Puts the three real panes into docks of one window and connects each to its controller.
// Selections made through the fixture then show up in widgets, and edits made in widgets travel
// back to the model. The window owns the panes; the raw pointers are only for access.
class PaneWindowsTest : public PaneFixture {
protected:
    void SetUp() override {
        window = std::make_unique<QMainWindow>();
        // A line edit serves as the centre because it can take the keyboard focus, which the tests
        // need in order to move it out of a pane.
        auto* chart_stand_in = new QLineEdit(window.get());
        chart_stand_in->setObjectName(QStringLiteral("ChartStandIn"));
        window->setCentralWidget(chart_stand_in);
        // The panes are created without a parent. Dock hands each one to its dock widget, which is
        // a child of the window, so deleting the window deletes them too.
        format = new CQPDlgLineFormat;
        notes = new CQPDlgNoteForAll;
        project_pane = new CQPDlgProjectPane;
        Dock(format, QStringLiteral("Format"), Qt::RightDockWidgetArea);
        Dock(project_pane, QStringLiteral("Project"), Qt::LeftDockWidgetArea);
        Dock(notes, QStringLiteral("Notes"), Qt::LeftDockWidgetArea);
        Format().SetDialog(format);
        Notes().SetDialog(notes);
        ProjectPane().SetDialog(project_pane);
        window->resize(900, 600);
        window->show();
        // The tests depend on focus, popups and grabbed pictures, so a window that never appears
        // ends the test here.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override {
        // The controllers outlive the window, so they have to let go of the panes before the reset
        // destroys them; otherwise they would keep dangling pointers.
        Format().SetDialog(nullptr);
        Notes().SetDialog(nullptr);
        ProjectPane().SetDialog(nullptr);
        window.reset();
    }
    void Dock(QWidget* pane, const QString& title, Qt::DockWidgetArea area) {
        auto* dock = new QDockWidget(title, window.get());
        dock->setWidget(pane);
        window->addDockWidget(area, dock);
    }
    QWidget* Elsewhere() { return window->centralWidget(); }
    // Moves the focus out of the pane, as a click on the chart does.
    void LeaveTo(QWidget* target) {
        // Taking the focus is what makes a pane commit its text. Handling the pending events
        // before returning lets the caller check the model straight away.
        target->setFocus();
        QApplication::processEvents();
    }

    std::unique_ptr<QMainWindow> window;
    CQPDlgLineFormat* format = nullptr;
    CQPDlgNoteForAll* notes = nullptr;
    CQPDlgProjectPane* project_pane = nullptr;
};

// The right edge of a control inside its pane.
int RightGap(QWidget* pane, QWidget* control) {
    // Geometry is relative to the parent, so the control must be a direct child of the pane. The
    // sum avoids QRect::right(), which is one less than x plus width. A control at 80 that is 110
    // wide leaves 10 in a pane of 200.
    return pane->width() - (control->geometry().x() + control->geometry().width());
}

TEST_F(PaneWindowsTest, AColourChosenRecoloursTheSelectedBarAndUndoBringsItBack) {
    IQPTask* task = AddTask(u"Task");
    IQPTask* other = AddTask(u"Other");
    SelectBars({task});
    ASSERT_TRUE(format->FillForeground()->isEnabled());
    EXPECT_TRUE(format->CompletePattern()->isEnabled());
    const int64_t before = ColorOf(BarOf(task), 5);
    // The mask removes the alpha byte, so only red, green and blue are compared.
    EXPECT_EQ(hmp::dialogs::ValueOfQColor(format->FillForeground()->GetColor()) & 0xFFFFFF,
              before & 0xFFFFFF);
    const int32_t steps = Steps();

    format->FillForeground()->ChooseColor(QColor(200, 30, 40));
    // Red 200 is C8, green 30 is 1E and blue 40 is 28. Packed with red lowest and full alpha this
    // gives 0xFF281EC8.
    EXPECT_EQ(ColorOf(BarOf(task), 5), 0xFF281EC8);
    EXPECT_EQ(ColorOf(BarOf(other), 5), before);
    EXPECT_EQ(Steps(), steps + 1) << "only the field chosen is written";
    EXPECT_TRUE(doc.IsModified());

    ASSERT_TRUE(doc.History().Undo());
    // Undo changes the model; the refresh then carries the old colour back to the button, which
    // the last check reads.
    factory.RefreshAll();
    EXPECT_EQ(ColorOf(BarOf(task), 5), before);
    EXPECT_EQ(hmp::dialogs::ValueOfQColor(format->FillForeground()->GetColor()) & 0xFFFFFF,
              before & 0xFFFFFF);
}

TEST_F(PaneWindowsTest, APatternPickedFromTheOpenListIsWritten) {
    IQPTask* task = AddTask(u"Task");
    SelectBars({task});
    CQLPatternCombo* combo = format->FillPattern();
    // Row and pattern number agree, so picking row 5 below must write pattern 5.
    ASSERT_EQ(combo->count(), 43);
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    // The open list is a window of its own and has to be on screen before it can be grabbed or
    // clicked.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    const QModelIndex item = list->model()->index(5, 0);
    // Scrolling brings the row into view, which both the picture and the later click need, as the
    // click lands at the row's visible position.
    list->scrollTo(item);
    list->setCurrentIndex(item);
    QApplication::processEvents();

    // The picture: the pane docked beside the chart with the list open over it.
    QImage picture = window->grab().toImage();
    {
        // Grabbing the main window leaves out the popup, so the list is painted in at its place,
        // mapped through screen coordinates. The block ends the painter before the picture is
        // saved.
        QPainter painter(&picture);
        const QPoint at = window->mapFromGlobal(list->window()->mapToGlobal(QPoint(0, 0)));
        painter.drawPixmap(at, list->window()->grab());
    }
    EXPECT_TRUE(picture.save(QStringLiteral("format-pane.png")));

    // An item view takes its mouse input on the viewport, and visualRect is given in the
    // viewport's coordinates too.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
    QApplication::processEvents();
    EXPECT_EQ(combo->currentIndex(), 5);
    EXPECT_EQ(PatternOf(BarOf(task), 7), 5);
    EXPECT_EQ(RightGap(format, combo), CQPDlgLineFormat::kRightMargin);
    EXPECT_EQ(RightGap(format, format->TextColor()), CQPDlgLineFormat::kRightMargin);
}

TEST_F(PaneWindowsTest, AnEmptySelectionOrGridRowsDisableWhatTheyLack) {
    IQPTask* task = AddTask(u"Task");
    SelectBars({task});
    ASSERT_TRUE(format->CompleteForeground()->isEnabled());
    // Grid rows have no completed part.
    CZRGridControl* grid = controller->GetGridControl();
    // This moves the selection from the chart to the grid, so after the refresh the pane holds a
    // row. The fill stays enabled and just the completed part is switched off.
    grid->SetFocusCell(RowOf(task)->GetShownPosition(), 1, true, true);
    controller->Refresh(true);
    EXPECT_TRUE(format->FillPattern()->isEnabled());
    EXPECT_FALSE(format->CompleteForeground()->isEnabled());
    EXPECT_FALSE(format->CompletePattern()->isEnabled());

    SelectBars({});
    // With nothing selected, every direct child has to be disabled, labels included. Widgets
    // nested inside the controls are not visited.
    for (QWidget* control : format->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        EXPECT_FALSE(control->isEnabled()) << control->metaObject()->className();
    }
}

TEST_F(PaneWindowsTest, ANoteTypedIsWrittenToEveryTaskWhenTheEditIsLeft) {
    IQPTask* a = AddTask(u"A");
    IQPTask* b = AddTask(u"B");
    IQPTask* c = AddTask(u"C");
    Edit([&] {
        a->SetNote(u"Order the bricks.");
        b->SetNote(u"b");
    });
    doc.History().ClearAll();
    CZRGridControl* grid = controller->GetGridControl();
    // Three rows are selected with a as the first, so its note is the one shown, while b has
    // another note and c has none.
    grid->SetFocusCell(RowOf(a)->GetShownPosition(), 1, true, true);
    grid->SelectRow(RowOf(b)->GetShownPosition());
    grid->SelectRow(RowOf(c)->GetShownPosition());
    controller->Refresh(true);
    QPlainTextEdit* edit = notes->GetEdit();
    ASSERT_TRUE(edit->isEnabled());
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("Order the bricks."));

    edit->setFocus();
    // Focus loss commits, but the text still equals the note shown. Without that comparison this
    // visit alone would copy a's note to b and c.
    LeaveTo(Elsewhere());
    EXPECT_EQ(Steps(), 0) << "leaving without typing writes nothing";

    edit->setFocus();
    // Selecting everything makes the typed text replace the old note instead of being added to it.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Order the tiles."));
    // Typing alone leaves the model as it was; the note is written when the focus moves away
    // below.
    EXPECT_EQ(a->GetNote(), u"Order the bricks.");
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    notes->grab().save(QStringLiteral("notes-pane.png"));
    LeaveTo(Elsewhere());
    for (IQPTask* task : {a, b, c}) {
        EXPECT_EQ(task->GetNote(), u"Order the tiles.");
    }
    EXPECT_EQ(Steps(), 3);

    Notes().SetItems({}, doc.GetKernel());
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_TRUE(edit->toPlainText().isEmpty());
}

TEST_F(PaneWindowsTest, ProjectFieldsAreWrittenOnFocusLossOrEnter) {
    IQPProject* second = nullptr;
    Edit([&] {
        second = Projects()->AddProject();
        project->SetName(u"Office");
        project->SetStartDate(kMonday + 0.375);
        project->SetAuthor(u"Ann Carter");
        second->SetName(u"Warehouse");
    });
    doc.History().ClearAll();
    const double second_start = second->GetStartDate();
    ProjectPane().SetProjects({project, second}, doc.GetKernel());
    EXPECT_EQ(project_pane->GetName()->text(), QStringLiteral("Office"));
    // The date field shows the day without the 9:00 that the project's start carries.
    EXPECT_EQ(project_pane->GetStartDate()->date(), QLDateFromOle(kMonday));

    QLineEdit* company = project_pane->GetCompany();
    company->setFocus();
    QTest::keyClicks(company, QStringLiteral("Halvermoore Ltd"));
    // Leaving the company field commits one changed field to both projects in one step. The date
    // field knows only the day, so the start must not fall back to midnight, nor may the second
    // project take over the first one's date.
    LeaveTo(Elsewhere());
    EXPECT_EQ(project->GetCompany(), u"Halvermoore Ltd");
    EXPECT_EQ(second->GetCompany(), u"Halvermoore Ltd");
    EXPECT_EQ(Steps(), 1);
    EXPECT_DOUBLE_EQ(project->GetStartDate(), kMonday + 0.375) << "the time of day stays";
    EXPECT_EQ(second->GetName(), u"Warehouse");
    EXPECT_EQ(second->GetStartDate(), second_start);

    // Setting the date from code, with the focus elsewhere, commits nothing; the new day waits in
    // the widget.
    project_pane->GetStartDate()->setDate(QLDateFromOle(kMonday + 14.0));
    EXPECT_DOUBLE_EQ(project->GetStartDate(), kMonday + 0.375) << "not before a commit";
    project_pane->GetAuthor()->setFocus();
    // Return in the author field also commits the pending date, although the author itself is
    // unchanged. That makes the second step, and it moves both projects.
    QTest::keyClick(project_pane->GetAuthor(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(Steps(), 2);
    EXPECT_GE(project->GetStartDate(), kMonday + 14.0);
    EXPECT_LT(project->GetStartDate(), kMonday + 15.0);
    EXPECT_EQ(second->GetStartDate(), project->GetStartDate());
    EXPECT_EQ(project->GetAuthor(), u"Ann Carter");
    EXPECT_EQ(RightGap(project_pane, company), CQPDlgProjectPane::kRightMargin);
    EXPECT_EQ(RightGap(project_pane, project_pane->GetStartDate()),
              CQPDlgProjectPane::kRightMargin);
    project_pane->grab().save(QStringLiteral("project-pane.png"));

    // The project list deactivated.
    ProjectPane().SetProjects({}, doc.GetKernel());
    EXPECT_FALSE(company->isEnabled());
    EXPECT_FALSE(project_pane->GetStartDate()->isEnabled());
    EXPECT_TRUE(company->text().isEmpty());
    EXPECT_TRUE(project_pane->GetName()->text().isEmpty());
}

// Labels in a column from the left, each field beside its label to the right margin, a row
// every 30 from the top; the least size shows every row with fields 110 wide.
TEST(FieldPaneLayoutTest, LabelsInAColumnAndTheFieldsBesideThemToTheRightMargin) {
    CQPDlgProjectPane project_pane;
    CQPDlgResourcePane resource_pane;
    // The fields are listed from top to bottom, because their index gives the row they are checked
    // against.
    struct Case {
        QWidget* pane;
        int right_margin;
        std::vector<QWidget*> fields;
    };
    const Case cases[] = {
        {&project_pane,
         CQPDlgProjectPane::kRightMargin,
         {project_pane.GetName(), project_pane.GetStartDate(), project_pane.GetCompany(),
          project_pane.GetAuthor()}},
        {&resource_pane,
         CQPDlgResourcePane::kRightMargin,
         {resource_pane.GetName(), resource_pane.GetType(), resource_pane.GetCost(),
          resource_pane.GetGroup(), resource_pane.GetEmail()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pane->objectName().toStdString());
        const int rows = static_cast<int>(c.fields.size());
        std::vector<QLabel*> labels;
        // Labels are paired with fields by index in the order findChildren returns them, so a pane
        // has to create its labels in row order.
        for (QLabel* label : c.pane->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            labels.push_back(label);
        }
        // A fatal check, because the loop below indexes the labels by row and would run past the
        // end if one were missing.
        ASSERT_EQ(static_cast<int>(labels.size()), rows);
        int label_width = 0;
        for (QLabel* label : labels) {
            label_width = std::max(label_width, label->sizeHint().width());
        }
        // The left margin is 7, then comes the widest label, then a gap of 8. One long label
        // therefore moves all the fields of its pane.
        const int field_left = 7 + label_width + 8;
        // Four rows need 128 and five need 158.
        EXPECT_EQ(c.pane->minimumHeight(), 8 + 30 * rows);
        EXPECT_EQ(c.pane->minimumWidth(), field_left + 110 + c.right_margin);
        c.pane->show();  // a hidden widget hears of a resize only when shown
        // At the least width the fields are exactly 110 wide; at 400 they take up all the extra
        // room while the labels keep their place and size.
        for (int width : {c.pane->minimumWidth(), 400}) {
            c.pane->resize(width, 300);
            for (int i = 0; i < rows; ++i) {
                SCOPED_TRACE(i);
                // Rows are 30 apart and controls 24 high, which leaves 6 between them. The fourth
                // row starts at 98 and ends at 122, inside the least height of 128.
                const int y = 8 + 30 * i;
                EXPECT_EQ(labels[static_cast<size_t>(i)]->geometry(), QRect(7, y, label_width, 24));
                EXPECT_EQ(c.fields[static_cast<size_t>(i)]->geometry(),
                          QRect(field_left, y, width - c.right_margin - field_left, 24));
            }
        }
    }
}

}  // namespace
}  // namespace panes_test
