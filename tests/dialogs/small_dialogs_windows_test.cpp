// The column customization, workspace properties and export dialogs offscreen, each run modally
// through its controller and driven by QTest: check boxes clicked and toggled with Space, text
// typed and left with Tab, radios, OK, Cancel and the window's close box. Writes columns.png,
// workspace.png, export-xml.png and export-outline.png under pictures/ in the build folder.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/export_ms_project_xml_dlg_controller.h"
#include "dialogs/export_outline_dlg_controller.h"
#include "dialogs/grid_columns_customize_dlg_controller.h"
#include "dialogs/qt/dlg_export_ms_project_xml.h"
#include "dialogs/qt/dlg_export_outline.h"
#include "dialogs/qt/dlg_grid_columns_customize.h"
#include "dialogs/qt/dlg_workspase_prop.h"
#include "dialogs/workspase_prop_dlg_controller.h"
#include "tests/dialogs/workspace_document.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_kernel.h"
#include "ui/qt/spin_edit.h"

namespace {

using hmp::dialogs::test::WorkspaceDocument;

// The folder is relative to the working directory. mkpath also succeeds when the folder is already
// there, so each caller can ask for its path without preparing anything.
QString PicturePath(const char* name) {
    QDir().mkpath(QStringLiteral("pictures"));
    return QDir(QStringLiteral("pictures")).absoluteFilePath(QString::fromLatin1(name));
}

// Runs the controller's modal dialog and plays the user once the window shows; the run's
// answer. A dialog left open fails the case instead of hanging the suite.
int32_t RunModal(CQLDialogController& controller, QDialog& window,
                 const std::function<void()>& act) {
    // The first timer's lambda writes this local by reference. That holds because DoModal blocks
    // below until the dialog has ended, so the local is still alive when the lambda runs.
    bool acted = false;
    // Queued before DoModal, because nothing after that call runs until the dialog closes; the
    // zero timer fires once the modal event loop turns. A fatal ASSERT inside act returns from
    // that lambda only: acted still becomes true, and the dialog stays open until the second timer
    // ends it.
    QTimer::singleShot(0, &window, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        act();
        acted = true;
    });
    // This timer can still be pending after RunModal has returned, so its lambda must use nothing
    // but window, never the locals here. Window is also the context object, so Qt drops the timer
    // when the dialog is destroyed.
    QTimer::singleShot(10000, &window, [&] {
        if (window.isVisible()) {
            ADD_FAILURE() << "the dialog stayed open";
            window.done(QDialog::Rejected);
        }
    });
    // The tests below expect 1 for OK and 2 for Cancel, Escape or the close box.
    const int32_t result = controller.DoModal();
    // Catches a DoModal that returned without the scripted user having played, in which case the
    // expectations inside act would have been skipped silently.
    EXPECT_TRUE(acted);
    return result;
}

// A click on the indicator of a radio button or check box (its centre may lie past the text).
void Press(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// Ctrl+A selects the old text so that the first typed character replaces it, and Tab moves the
// focus away, which makes the field take the text. An empty text sends no keys and so leaves the
// old content in place.
void TypeInto(QWidget* edit, const QString& text) {
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
}

// --- Column customization ----------------------------------------------------------------------

class ColumnsWindowTest : public ::testing::Test {
protected:
    // Init comes before the grid is fetched, and the controller gets its data before its dialog.
    // Each test then adds its columns and only afterwards calls SetGrid, since the list is made
    // from the columns the grid has.
    ColumnsWindowTest() : kernel(std::make_unique<CZRGridKernel>(nullptr)) {
        kernel->Init();
        grid = kernel->GetGridControl();
        controller.InitData();
        controller.SetDialog(&dialog);
    }
    // Members are destroyed in reverse order, so the dialog goes before the controller. Detaching
    // here keeps the controller from holding a pointer to a dialog that is already gone.
    ~ColumnsWindowTest() override { controller.SetDialog(nullptr); }

    // On the fresh grid a caption's place in the list is its column index, and GetDisplayOrder
    // speaks in those indexes: with "#", "Task Name", "Duration", Duration is 2.
    void AddColumns(std::initializer_list<const char16_t*> captions) {
        for (const char16_t* caption : captions) {
            grid->AddColumn(60, caption);
        }
    }
    // Line k is grid column k + 2, since the first two columns are not listed. topLevelItem gives
    // null past the end and Checked dereferences it, so check the item count before using a line
    // whose existence is in doubt.
    QTreeWidgetItem* Line(int k) { return dialog.List()->topLevelItem(k); }
    bool Checked(int k) { return Line(k)->checkState(0) == Qt::Checked; }
    // A click on the line's check box, as the delegate places it.
    void ClickCheckBox(int k) {
        // The style is asked where the box goes, so the click does not depend on pixel offsets of
        // one style. visualItemRect answers in viewport coordinates, which is why the click below
        // is sent to the viewport and not to the list itself.
        QTreeWidget* list = dialog.List();
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.rect = list->visualItemRect(Line(k));
        // Without the check indicator feature the style reserves no room for a box, and the
        // rectangle asked for below would not be the one drawn.
        option.features =
            QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        option.text = Line(k)->text(0);
        const QRect box =
            list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
        // A failure here leaves only this helper; the calling test goes on with its box unclicked.
        ASSERT_FALSE(box.isEmpty());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
    }
    // Select All comes first, Deselect All second. All lines checked gives (false, true), none
    // checked (true, false), a mixture (true, true) and an empty list (false, false).
    std::pair<bool, bool> Buttons() {
        return {dialog.SelectAllButton()->isEnabled(), dialog.DeselectAllButton()->isEnabled()};
    }

    // Declared before the controller and the dialog so that it is destroyed after them, as the
    // controller is handed the grid taken from this kernel.
    std::unique_ptr<CZRGridKernel> kernel;
    CZRGridControl* grid = nullptr;
    CQPGridColumnsCustomizeDlgController controller;
    CQPDlgGridColumnsCustomize dialog;
};

TEST_F(ColumnsWindowTest, ListsTheColumnsAndTheButtonsFollowTheMouseButNotTheKeyboard) {
    AddColumns({u"#", u"Task Name", u"Duration", u"Start", u"Finish", u"Cost"});
    // Target -1 takes column 3 out of the display order, leaving 0, 1, 2, 4, 5. Moving column 5 to
    // 1 then gives 0, 1, 5, 2, 4.
    grid->MoveColumn(3, -1);  // Start hidden
    grid->MoveColumn(5, 1);   // Cost dragged before Duration (lands after position 1)
    ASSERT_EQ(grid->GetDisplayOrder(), (std::vector<int32_t>{0, 1, 5, 2, 4}));
    controller.SetGrid(grid);

    const int32_t result = RunModal(controller, dialog, [&] {
        QTreeWidget* list = dialog.List();
        // Six columns less the first two give four lines.
        ASSERT_EQ(list->topLevelItemCount(), 4);
        EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Duration"));
        EXPECT_EQ(Line(0)->text(0), QStringLiteral("  Duration"));
        EXPECT_EQ(Line(3)->text(0), QStringLiteral("  Cost"));
        // The lines follow the column index, not the display order: Cost is last here although the
        // grid shows it before Duration. Start is the one unchecked line because it is hidden.
        EXPECT_EQ((std::vector<bool>{Checked(0), Checked(1), Checked(2), Checked(3)}),
                  (std::vector<bool>{true, false, true, true}));
        EXPECT_EQ(Buttons(), std::make_pair(true, true));

        // The mouse checks Start: every line is checked, so only "Deselect All" stays on.
        ClickCheckBox(1);
        EXPECT_TRUE(Checked(1));
        EXPECT_EQ(Buttons(), std::make_pair(false, true));
        // Space unchecks Duration; the buttons wait for the mouse.
        list->setFocus();
        list->setCurrentItem(Line(0));
        // Duration is now off and the other three are on, which would call for both buttons, yet
        // the pair checked next is still the one left by the last mouse click.
        QTest::keyClick(list, Qt::Key_Space);
        EXPECT_FALSE(Checked(0));
        EXPECT_EQ(Buttons(), std::make_pair(false, true));
        // Releasing the button anywhere over the list counts again.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(Line(3)).center());
        // Three of four lines are checked, so both buttons are on. The click fell in the middle of
        // Cost's row, away from its box, and Cost stays checked, as the final order shows.
        EXPECT_EQ(Buttons(), std::make_pair(true, true));
        EXPECT_TRUE(dialog.grab().toImage().save(PicturePath("columns.png")));
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    // The order was 0, 1, 5, 2, 4. OK drops 2, brings back 3 and puts the shown columns in index
    // order, so Cost loses the place it was dragged to.
    EXPECT_EQ(result, 1);
    // Start, Finish and Cost in grid order; Duration gone.
    EXPECT_EQ(grid->GetDisplayOrder(), (std::vector<int32_t>{0, 1, 3, 4, 5}));
}

TEST_F(ColumnsWindowTest, DeselectAllAndOkLeavesTheFirstTwoColumns) {
    AddColumns({u"#", u"Task Name", u"Duration", u"Start"});
    controller.SetGrid(grid);
    RunModal(controller, dialog, [&] {
        QTest::mouseClick(dialog.DeselectAllButton(), Qt::LeftButton);
        EXPECT_FALSE(Checked(0));
        EXPECT_FALSE(Checked(1));
        EXPECT_EQ(Buttons(), std::make_pair(true, false));
        QTest::mouseClick(dialog.SelectAllButton(), Qt::LeftButton);
        EXPECT_TRUE(Checked(0) && Checked(1));
        EXPECT_EQ(Buttons(), std::make_pair(false, true));
        // Select All has just checked both lines again, so they must be cleared once more for OK
        // to hide them.
        QTest::mouseClick(dialog.DeselectAllButton(), Qt::LeftButton);
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    EXPECT_EQ(grid->GetDisplayOrder(), (std::vector<int32_t>{0, 1}));
}

TEST_F(ColumnsWindowTest, CancelAndTheCloseBoxChangeNothing) {
    AddColumns({u"#", u"Task Name", u"Duration", u"Start"});
    grid->MoveColumn(3, 2);
    const std::vector<int32_t> before = grid->GetDisplayOrder();
    controller.SetGrid(grid);
    // Deselect All changes only the check boxes in the dialog. The grid is untouched until OK, so
    // Cancel has nothing to roll back.
    EXPECT_EQ(RunModal(controller, dialog,
                       [&] {
                           QTest::mouseClick(dialog.DeselectAllButton(), Qt::LeftButton);
                           QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
                       }),
              2);
    EXPECT_EQ(grid->GetDisplayOrder(), before);
    // A second run lists afresh, not after the first run's lines.
    controller.SetGrid(grid);
    EXPECT_EQ(RunModal(controller, dialog,
                       [&] {
                           EXPECT_EQ(dialog.List()->topLevelItemCount(), 2);
                           // Leaves a pending change in the dialog, so that an unchanged grid
                           // afterwards proves the close box discards it.
                           ClickCheckBox(0);
                           dialog.close();
                       }),
              2);
    EXPECT_EQ(grid->GetDisplayOrder(), before);
}

TEST_F(ColumnsWindowTest, ATwoColumnGridListsNothingWithBothButtonsOff) {
    AddColumns({u"#", u"Task Name"});
    controller.SetGrid(grid);
    RunModal(controller, dialog, [&] {
        // Both columns are among the first two, which are not offered, so OK on the empty list
        // must still keep them.
        EXPECT_EQ(dialog.List()->topLevelItemCount(), 0);
        EXPECT_EQ(Buttons(), std::make_pair(false, false));
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    EXPECT_EQ(grid->GetDisplayOrder(), (std::vector<int32_t>{0, 1}));
}

// --- Workspace properties ---------------------------------------------------------------------

class WorkspaceWindowTest : public ::testing::Test {
protected:
    WorkspaceWindowTest() {
        // The document is seeded before LoadFromDocument reads it into the dialog. The tests rely
        // on what the seed gives: symbol "$", two digits, 7 hours per day, 35 hours per week and
        // 21 days per month.
        doc.Seed();
        controller.InitData();
        controller.SetDialog(&dialog);
        controller.LoadFromDocument(&doc);
    }
    ~WorkspaceWindowTest() override { controller.SetDialog(nullptr); }

    // The index in this list is also the currency position that OK stores: 0 symbol before, 1
    // after, 2 before with a space, 3 after with a space.
    std::vector<QString> Samples() {
        std::vector<QString> samples;
        for (int i = 0; i < dialog.Position()->count(); ++i) {
            samples.push_back(dialog.Position()->itemText(i));
        }
        return samples;
    }

    // Declared first so that it outlives the controller, which was loaded from its address.
    WorkspaceDocument doc;
    CQPWorkspasePropDlgController controller;
    CQPDlgWorkspaseProp dialog;
};

TEST_F(WorkspaceWindowTest, SamplesFollowTheTypedSymbolAndDigitsAndOkWritesThem) {
    const int32_t result = RunModal(controller, dialog, [&] {
        EXPECT_EQ(dialog.Symbol()->text(), QStringLiteral("$"));
        EXPECT_EQ(Samples(), (std::vector<QString>{"$1.23", "1.23$", "$ 1.23", "1.23 $"}));
        EXPECT_EQ(dialog.Position()->currentIndex(), 0);
        EXPECT_EQ(dialog.HoursPerWeek()->Widget()->text(), QStringLiteral("35"));
        // Picks "$ 1.23". The index is checked after each later edit, because the sample texts
        // change with symbol and digits and the choice must survive that.
        dialog.Position()->setCurrentIndex(2);

        TypeInto(dialog.Symbol(), QStringLiteral("EUR"));
        EXPECT_EQ(Samples(), (std::vector<QString>{"EUR1.23", "1.23EUR", "EUR 1.23", "1.23 EUR"}));
        EXPECT_EQ(dialog.Position()->currentIndex(), 2);
        // Nothing is stored before OK.
        EXPECT_EQ(doc.formats.GetCurrencySymbol(), u"$");
        EXPECT_TRUE(dialog.grab().toImage().save(PicturePath("workspace.png")));

        TypeInto(dialog.Digits()->Widget(), QStringLiteral("0"));
        // With no digits the decimal point goes too, leaving a bare 1.
        EXPECT_EQ(Samples(), (std::vector<QString>{"EUR1", "1EUR", "EUR 1", "1 EUR"}));
        EXPECT_EQ(dialog.Position()->currentIndex(), 2);
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(doc.formats.GetCurrencySymbol(), u"EUR");
    EXPECT_EQ(doc.formats.GetCurrencyPosition(), 2);
    EXPECT_EQ(doc.formats.GetCurrencyDigits(), 0);
    EXPECT_TRUE(doc.modified);
    // The hours were not edited, so OK leaves the seeded value.
    EXPECT_EQ(doc.Property(kQPPropHoursPerWeek), 35.0);
}

// One row is the text typed into the digits field, the first position sample expected from it, and
// the text the field shows once it has been left.
struct DigitsCase {
    const char* typed;
    const char* first_sample;
    const char* shown;
};

// The spin edit's range is 0 to 8; a text without a number shows the last valid value again.
const DigitsCase kDigitsCases[] = {
    {"0", "$1", "0"},           {"3", "$1.235", "3"},  {"8", "$1.23456789", "8"},
    {"12", "$1.23456789", "8"}, {"abc", "$1.23", "2"},
};

TEST_F(WorkspaceWindowTest, TypedDigitsAreValidatedBeforeTheSamplesUseThem) {
    RunModal(controller, dialog, [&] {
        for (const DigitsCase& c : kDigitsCases) {
            SCOPED_TRACE(c.typed);
            // Gives every row the same last valid value. Without it "abc" would fall back to the 8
            // left by the row before it, not to the 2 its expectation names.
            dialog.Digits()->SetValue(2);
            TypeInto(dialog.Digits()->Widget(), QString::fromLatin1(c.typed));
            EXPECT_EQ(dialog.Position()->itemText(0), QString::fromLatin1(c.first_sample));
            EXPECT_EQ(dialog.Digits()->Widget()->text(), QString::fromLatin1(c.shown));
        }
        QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    });
}

TEST_F(WorkspaceWindowTest, CancelWritesNothingAndHoursPerWeekAloneWritesOnlyItsProperty) {
    EXPECT_EQ(RunModal(controller, dialog,
                       [&] {
                           TypeInto(dialog.Symbol(), QStringLiteral("EUR"));
                           TypeInto(dialog.HoursPerDay()->Widget(), QStringLiteral("6"));
                           QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
                       }),
              2);
    EXPECT_EQ(doc.formats.GetCurrencySymbol(), u"$");
    EXPECT_EQ(doc.Property(kQPPropHoursPerDay), 7.0);
    EXPECT_FALSE(doc.modified);
    // False means there was no step to undo, so Cancel recorded nothing either.
    EXPECT_FALSE(doc.Undo().Undo());

    // Reloading puts the document's values back in the fields; the abandoned "EUR" must not show
    // up in the second run.
    controller.LoadFromDocument(&doc);
    EXPECT_EQ(RunModal(controller, dialog,
                       [&] {
                           EXPECT_EQ(dialog.Symbol()->text(), QStringLiteral("$"));
                           TypeInto(dialog.HoursPerWeek()->Widget(), QStringLiteral("45"));
                           QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
                       }),
              1);
    EXPECT_EQ(doc.Property(kQPPropHoursPerWeek), 45.0);
    EXPECT_EQ(doc.Property(kQPPropHoursPerDay), 7.0);
    EXPECT_EQ(doc.Property(kQPPropDaysPerMonth), 21.0);
    // The hours change is recorded as an undo step but does not raise this flag, unlike the
    // currency change in the test above. The flag is read before Undo is called, so it reflects OK
    // alone.
    EXPECT_FALSE(doc.modified);
    EXPECT_TRUE(doc.Undo().Undo());
    EXPECT_EQ(doc.Property(kQPPropHoursPerWeek), 35.0);
}

// --- Export to XML ----------------------------------------------------------------------------

class ExportXmlWindowTest : public ::testing::Test {
protected:
    ExportXmlWindowTest() {
        controller.InitData();
        controller.SetDialog(&dialog);
    }
    // The dialog is destroyed before the controller here as well, so it has to be detached first.
    ~ExportXmlWindowTest() override { controller.SetDialog(nullptr); }

    CQPExportMSProjectXMLDlgController controller;
    CQPDlgExportMSProjectXML dialog;
};

TEST_F(ExportXmlWindowTest, WithoutProjectsTheListIsEmptyAndOffAndOkExportsAll) {
    controller.SetProjects({});
    EXPECT_EQ(RunModal(controller, dialog,
                       [&] {
                           EXPECT_EQ(dialog.Projects()->count(), 0);
                           EXPECT_FALSE(dialog.Projects()->isEnabled());
                           EXPECT_FALSE(dialog.NamedProject()->isEnabled());
                           EXPECT_TRUE(dialog.AllProjects()->isChecked());
                           EXPECT_TRUE(dialog.IncludeSubprojects()->isChecked());
                           QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
                       }),
              1);
    EXPECT_TRUE(controller.IsAccepted());
    // Id 0 stands for all projects.
    EXPECT_EQ(controller.GetProjectId(), 0);
    EXPECT_TRUE(controller.GetIncludeSubprojects());
}

TEST_F(ExportXmlWindowTest, ANamedProjectUntouchedIsTheFirstByIdAndEveryRunStartsOnAll) {
    // The ids are given out of order on purpose. The list sorts them as 4 Bridges, 9 Canals, 12
    // Roads, so index 0 is Bridges and index 2 carries id 12.
    controller.SetProjects({{12, u"Roads"}, {4, u"Bridges"}, {9, u"Canals"}});
    RunModal(controller, dialog, [&] {
        ASSERT_EQ(dialog.Projects()->count(), 3);
        EXPECT_EQ(dialog.Projects()->itemText(0), QStringLiteral("Bridges"));
        EXPECT_EQ(dialog.Projects()->itemData(2).toInt(), 12);
        // The list waits for its radio button, while that button is enabled because there are
        // projects to name.
        EXPECT_FALSE(dialog.Projects()->isEnabled());
        EXPECT_TRUE(dialog.NamedProject()->isEnabled());
        Press(dialog.NamedProject());
        EXPECT_TRUE(dialog.Projects()->isEnabled());
        EXPECT_TRUE(dialog.grab().toImage().save(PicturePath("export-xml.png")));
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(controller.IsAccepted());
    // The list was never touched, so index 0 counts, which is Bridges with id 4.
    EXPECT_EQ(controller.GetProjectId(), 4);

    // SetProjects is not called again: the projects stay from the first run, but the radio buttons
    // and the check box must return to their starting state.
    RunModal(controller, dialog, [&] {
        EXPECT_TRUE(dialog.AllProjects()->isChecked());
        EXPECT_FALSE(dialog.Projects()->isEnabled());
        EXPECT_TRUE(dialog.IncludeSubprojects()->isChecked());
        Press(dialog.NamedProject());
        dialog.Projects()->setCurrentIndex(2);
        Press(dialog.IncludeSubprojects());
        // Back to all: the list turns off and its choice no longer counts.
        Press(dialog.AllProjects());
        EXPECT_FALSE(dialog.Projects()->isEnabled());
        // Going back to the named project finds the list still on index 2, so the result is 12 and
        // not the first id.
        Press(dialog.NamedProject());
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    EXPECT_EQ(controller.GetProjectId(), 12);
    EXPECT_FALSE(controller.GetIncludeSubprojects());

    RunModal(controller, dialog, [&] {
        EXPECT_TRUE(dialog.AllProjects()->isChecked());
        EXPECT_TRUE(dialog.IncludeSubprojects()->isChecked());
        EXPECT_EQ(dialog.Projects()->count(), 3);  // not listed twice
        // Naming a project and then returning to all must give 0, even though the list still has a
        // current entry.
        Press(dialog.NamedProject());
        Press(dialog.AllProjects());
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    EXPECT_EQ(controller.GetProjectId(), 0);
}

TEST_F(ExportXmlWindowTest, CancelEscapeAndTheCloseBoxAcceptNothing) {
    controller.SetProjects({{3, u"Bridges"}});
    // Three ways to leave without accepting. Each one runs on the same dialog and controller, so
    // each run also shows that the one before left nothing behind that blocks it.
    const std::vector<std::function<void()>> endings = {
        [&] { QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton); },
        [&] { QTest::keyClick(&dialog, Qt::Key_Escape); },
        [&] { dialog.close(); },
    };
    for (size_t i = 0; i < endings.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(RunModal(controller, dialog,
                           [&] {
                               // Makes a choice first, so that the dialog is left with something
                               // to discard.
                               Press(dialog.NamedProject());
                               endings[i]();
                           }),
                  2);
        EXPECT_FALSE(controller.IsAccepted());
    }
}

// --- Export to outline ------------------------------------------------------------------------

class ExportOutlineWindowTest : public ::testing::Test {
protected:
    ExportOutlineWindowTest() {
        controller.InitData();
        controller.SetDialog(&dialog);
    }
    ~ExportOutlineWindowTest() override { controller.SetDialog(nullptr); }

    CQPExportOutlineDlgController controller;
    CQPDlgExportOutline dialog;
};

TEST_F(ExportOutlineWindowTest, OkUntouchedIsTabsWithSubprojectsAndEachRunStartsThere) {
    EXPECT_EQ(RunModal(controller, dialog,
                       [&] {
                           EXPECT_TRUE(dialog.Tabulation()->isChecked());
                           EXPECT_FALSE(dialog.Space()->isChecked());
                           EXPECT_TRUE(dialog.IncludeSubprojects()->isChecked());
                           QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
                       }),
              1);
    EXPECT_TRUE(controller.IsConfirmed());
    EXPECT_FALSE(controller.UseSpaces());
    EXPECT_TRUE(controller.IncludeSubprojects());

    // Changes both settings away from their defaults, so that the next run can show they are reset
    // rather than simply never altered.
    RunModal(controller, dialog, [&] {
        Press(dialog.Space());
        Press(dialog.IncludeSubprojects());
        EXPECT_TRUE(dialog.grab().toImage().save(PicturePath("export-outline.png")));
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(controller.IsConfirmed());
    EXPECT_TRUE(controller.UseSpaces());
    EXPECT_FALSE(controller.IncludeSubprojects());

    RunModal(controller, dialog, [&] {
        EXPECT_TRUE(dialog.Tabulation()->isChecked());
        EXPECT_TRUE(dialog.IncludeSubprojects()->isChecked());
        QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    });
    // The run before ended with OK, so this also checks that the earlier confirmation does not
    // carry over into a cancelled run.
    EXPECT_FALSE(controller.IsConfirmed());
}

TEST_F(ExportOutlineWindowTest, TheCloseBoxIsCancel) {
    EXPECT_EQ(RunModal(controller, dialog, [&] { dialog.close(); }), 2);
    EXPECT_FALSE(controller.IsConfirmed());
}

// --- both export dialogs -----------------------------------------------------------------------

// The widgets Tab visits from `first` until it comes back, by object name.
std::vector<std::string> TabOrder(QWidget* first) {
    std::vector<std::string> names;
    QWidget* widget = first;
    // Qt's focus chain is a ring, so the walk comes back to its start. The test is at the bottom
    // because the first widget has to be visited before it can serve as the stop mark.
    do {
        // The chain also holds widgets that Tab passes over, such as labels, hence the policy
        // check. Enabled state is not looked at, so a disabled list is still named.
        if (widget->focusPolicy() & Qt::TabFocus) {
            names.push_back(widget->objectName().toStdString());
        }
        widget = widget->nextInFocusChain();
    } while (widget != first);
    return names;
}

TEST(ExportWindows, FieldsThenIncludeSubprojectsThenOkTheDefaultThenCancel) {
    // The dialogs are built without a controller and never shown, so the titles, texts and tab
    // order checked here come from the dialog classes themselves.
    CQPDlgExportMSProjectXML xml;
    EXPECT_EQ(xml.windowTitle(), QStringLiteral("Export to XML"));
    EXPECT_EQ(TabOrder(xml.AllProjects()),
              (std::vector<std::string>{"allProjects", "namedProject", "projects",
                                        "includeSubprojects", "ok", "cancel"}));
    CQPDlgExportOutline outline;
    EXPECT_EQ(outline.windowTitle(), QStringLiteral("Export to Outline"));
    EXPECT_EQ(
        TabOrder(outline.Tabulation()),
        (std::vector<std::string>{"tabulation", "space", "includeSubprojects", "ok", "cancel"}));
    for (QDialog* dialog : std::vector<QDialog*>{&xml, &outline}) {
        SCOPED_TRACE(dialog->windowTitle().toStdString());
        // The lookup goes by object name and type, so renaming one of these widgets gives null and
        // stops the test at the assertions below.
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("ok"));
        auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("cancel"));
        auto* subprojects = dialog->findChild<QCheckBox*>(QStringLiteral("includeSubprojects"));
        ASSERT_NE(ok, nullptr);
        ASSERT_NE(cancel, nullptr);
        ASSERT_NE(subprojects, nullptr);
        EXPECT_EQ(ok->text(), QStringLiteral("OK"));
        EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
        EXPECT_EQ(subprojects->text(), QStringLiteral("Include subprojects"));
        EXPECT_TRUE(ok->isDefault());
        EXPECT_FALSE(cancel->isDefault());
        // The buttons stand in a column right of the fields, OK on top.
        dialog->adjustSize();
        // Geometry is only meaningful once the layout has run, which adjustSize brings about for a
        // dialog that is not shown. The strict comparisons mean the widgets may not overlap, and
        // equal left edges put the two buttons in one column.
        EXPECT_LT(subprojects->geometry().right(), ok->geometry().left());
        EXPECT_LT(ok->geometry().bottom(), cancel->geometry().top());
        EXPECT_EQ(ok->geometry().left(), cancel->geometry().left());
    }
}

}  // namespace
