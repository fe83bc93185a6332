// The filter dialog offscreen over the real filter manager and an isolated settings store,
// driven by QTest: tree clicks, the buttons, typing a name, condition cells edited by keys,
// Escape, Save, Apply and Cancel. Writes filter-dialog.png (a task filter with three
// conditions) under pictures/ in the build folder.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <memory>

#include "dialogs/filter_dlg_controller.h"
#include "dialogs/filter_grid_controller.h"
#include "dialogs/qt/dlg_filter.h"
#include "dialogs/qt/task_grid_host.h"
#include "framework/services/filter.h"
#include "framework/services/filter_manager.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "reports/format_manager.h"
#include "tests/support/settings_fixture.h"
#include "ui/grid/grid_control.h"
#include "ui/qt/edit_windows.h"
#include "views/filter_items.h"
#include "views/view_controller.h"

namespace {

// The folder is relative to the working directory and is created if missing. The absolute path
// stays valid even if the directory changes later.
QString PicturePath(const char* name) {
    QDir().mkpath(QStringLiteral("pictures"));
    return QDir(QStringLiteral("pictures")).absoluteFilePath(QString::fromLatin1(name));
}

// A view that takes every filter.
class TaskView : public CQPViewController {
public:
    TaskView() : CQPViewController(nullptr, false, false) {}
    int32_t OnBatchBegin(const Batch&) override { return 0; }
    int32_t OnBatchEnd(const Batch&) override { return 0; }
    int32_t OnEvent(const Event&) override { return 0; }
    bool CanApplyFilter(int32_t) override { return true; }
};

class FilterDialogWindowTest : public hmp::test::SettingsTest {
protected:
    void SetUp() override {
        hmp::test::SettingsTest::SetUp();
        // The factory is set before the dialog exists, so that cell editors are real Qt widgets
        // that can take the focus and keys.
        QLSetEditWindowFactory(&factory);
        // The filter is put into the manager before LoadFilters, so each test starts with "Late"
        // in the dialog. Match-any 1 is shown as "OR" and positive 1 as "Positive".
        CZRFilter* late = manager.CreateFilter();
        late->SetName(u"Late");
        late->SetFilterType(CZRFilter::kTaskFilter);
        late->SetMatchAny(1);
        late->SetPositive(1);
        late_id = late->GetID();
        controller.SetFormatManager(&formats);
        controller.LoadFilters(&manager);
        dialog = std::make_unique<CQPDlgFilter>();
        controller.SetDialog(dialog.get());
    }
    void TearDown() override {
        // The controller lets go of the dialog before it is destroyed, and the factory is
        // withdrawn while it still exists.
        controller.SetDialog(nullptr);
        dialog.reset();
        QLSetEditWindowFactory(nullptr);
        hmp::test::SettingsTest::TearDown();
    }
    void Open() {
        dialog->InitDialog();
        dialog->show();
        // Clicks and focus need a window that is really on screen, so the helper waits for it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    void Click(const char* button) {
        QPushButton* found = dialog->Button(button);
        // A failed ASSERT leaves just this helper; the test that called it goes on.
        ASSERT_NE(found, nullptr) << button;
        QTest::mouseClick(found, Qt::LeftButton);
    }
    void ClickItem(QTreeWidgetItem* item) {
        QTreeWidget* tree = dialog->Tree();
        const QRect place = tree->visualItemRect(item);
        // The rectangle is in viewport coordinates, so the click goes to the viewport and not to
        // the tree. The item must be visible, which means its group is expanded.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, place.center());
    }
    bool Enabled(const char* button) { return dialog->Button(button)->isEnabled(); }
    CZRGridControl* Grid() { return dialog->GetGridController().GetGrid(); }
    std::u16string Cell(int32_t row, int32_t column) {
        return Grid()->GetRow(row + 1)->GetCell(column)->GetText();
    }
    // Types into the Value cell of a row: the first key opens the editor, the rest goes to it.
    void TypeValue(int32_t row, const QString& text) {
        dialog->GridHost()->setFocus();
        ASSERT_TRUE(Grid()->SetFocusCell(row + 1, 2, true, true));
        // The key goes to the grid host, which opens the editor with it. The text must therefore
        // have at least one character.
        QTest::keyClick(dialog->GridHost(), text.at(0).toLatin1());
        ASSERT_NE(Grid()->GetEditor(), nullptr);
        QWidget* editor = QApplication::focusWidget();
        // If the focus were still on the host, the remaining keys would go to the grid and not to
        // the editor.
        ASSERT_NE(editor, dialog->GridHost());
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
    }

    CQLQtEditWindowFactory factory;
    CQLFormatManager formats;
    CZRFilterManager manager;
    CQPFilterDlgController controller;
    std::unique_ptr<CQPDlgFilter> dialog;
    int32_t late_id = -1;
};

TEST_F(FilterDialogWindowTest, OpensOnTheTaskGroupWithEditingOff) {
    Open();
    QTreeWidget* tree = dialog->Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    // The order in the tree differs from the type numbers, where 0 is project, 1 is task and 2 is
    // resource.
    const QStringList groups = {QStringLiteral("Tasks Filters"),
                                QStringLiteral("Resources Filters"),
                                QStringLiteral("Project Filters")};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tree->topLevelItem(i)->text(0), groups[i]);
        EXPECT_TRUE(tree->topLevelItem(i)->isExpanded());
    }
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("Late"));
    // With a group selected there is no filter to copy, delete, edit or apply, and Save is off
    // because nothing has changed.
    for (const char* name :
         {"Save", "AddCopy", "DeleteFilter", "Add", "Delete", "Clear", "Apply"}) {
        EXPECT_FALSE(Enabled(name)) << name;
    }
    EXPECT_TRUE(Enabled("AddFilter"));
    EXPECT_FALSE(dialog->NameEdit()->isEnabled());
    EXPECT_FALSE(dialog->RequirementList()->isEnabled());
    EXPECT_EQ(dialog->NameEdit()->maxLength(), 255);

    ClickItem(tree->topLevelItem(0)->child(0));
    EXPECT_EQ(dialog->NameEdit()->text(), QStringLiteral("Late"));
    EXPECT_EQ(dialog->RequirementList()->currentText(), QStringLiteral("OR"));
    EXPECT_EQ(dialog->ActionList()->currentText(), QStringLiteral("Positive"));
    for (const char* name : {"AddCopy", "DeleteFilter", "Add", "Apply"}) {
        EXPECT_TRUE(Enabled(name)) << name;
    }
    // "Late" has no conditions to clear, and selecting a filter does not count as a change.
    EXPECT_FALSE(Enabled("Clear"));
    EXPECT_FALSE(Enabled("Save"));

    // An emptied name becomes the default one once another item is selected.
    dialog->NameEdit()->selectAll();
    QTest::keyClick(dialog->NameEdit(), Qt::Key_Delete);
    // The tree follows the name with each key, so an empty label is allowed while the user is
    // still typing.
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), QString());
    EXPECT_TRUE(Enabled("Save"));
    ClickItem(tree->topLevelItem(1));
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("*Unnamed filter*"));
    EXPECT_FALSE(dialog->NameEdit()->isEnabled());
}

TEST_F(FilterDialogWindowTest, ATaskFilterWithThreeConditionsIsSavedAndKeptAfterCancel) {
    Open();
    // The new filter goes into the selected group, here the tasks, and becomes the current item.
    Click("AddFilter");
    QTreeWidget* tree = dialog->Tree();
    ASSERT_EQ(tree->currentItem()->text(0), QStringLiteral("New Filter 1"));
    EXPECT_TRUE(Enabled("Save"));
    dialog->NameEdit()->selectAll();
    QTest::keyClicks(dialog->NameEdit(), QStringLiteral("Costly design"));
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("Costly design"));
    // Index 1 is "OR", checked after the save as a match-any of 1.
    dialog->RequirementList()->setCurrentIndex(1);

    for (int i = 0; i < 3; ++i) {
        Click("Add");
    }
    CQPFilterGridController& grid = dialog->GetGridController();
    ASSERT_EQ(grid.GetRows().size(), 3u);
    EXPECT_TRUE(Enabled("Clear"));
    TypeValue(0, QStringLiteral("Design"));
    EXPECT_EQ(Cell(0, 2), u"Design");
    grid.GetRows()[1]->SetColumn(5);
    // The percent editor stops at 100, so typing 150 leaves 100 in the cell.
    TypeValue(1, QStringLiteral("150"));
    EXPECT_EQ(Cell(1, 0), u"Complete");
    EXPECT_EQ(Cell(1, 2), formats.FormatPercent(100));
    grid.GetRows()[2]->SetColumn(7);
    // Set after the column, which would put the operation back to "<". Code 1 is ">" and is looked
    // for in the saved item below.
    grid.GetRows()[2]->SetConditionCode(1);
    TypeValue(2, QStringLiteral("2500"));
    EXPECT_EQ(Cell(2, 2), formats.FormatCost(2500));
    // The grid is marked for repainting and the events are run, so the picture shows the last
    // values.
    Grid()->InvalidateAll();
    QApplication::processEvents();
    const QImage picture = dialog->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(PicturePath("filter-dialog.png")));

    Click("Save");
    EXPECT_FALSE(Enabled("Save"));
    // The same place is selected again.
    ASSERT_NE(tree->currentItem(), nullptr);
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("Costly design"));
    EXPECT_EQ(tree->currentItem()->parent(), tree->topLevelItem(0));
    EXPECT_EQ(grid.GetRows().size(), 3u);
    // "Late" was there first, so the filter that follows it in the manager is the new one.
    CZRFilter* saved = manager.GetNextFilter(manager.FindFilter(late_id));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->GetName(), u"Costly design");
    EXPECT_EQ(saved->GetMatchAny(), 1);
    ASSERT_EQ(saved->GetItemCount(), 3u);
    EXPECT_EQ(saved->GetItem(2)->GetCondition(), 1);

    // Cancel drops only what came after the Save.
    Click("AddFilter");
    Click("Cancel");
    EXPECT_FALSE(dialog->isVisible());
    int32_t count = 0;
    for (CZRFilter* f = manager.GetFirstFilter(); f != nullptr; f = manager.GetNextFilter(f)) {
        ++count;
    }
    // "Late" and "Costly design" remain; the filter added after the save existed only in the
    // working copy.
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(grid.GetWorkingCopy().empty());
}

TEST_F(FilterDialogWindowTest, EscapeInTheGridCancelsAndTheRunAnswersOne) {
    // DoModal does not return until the dialog closes, so the steps are queued first and run
    // inside its event loop.
    QTimer::singleShot(0, [this] {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        Click("AddFilter");
        Click("Add");
        dialog->GridHost()->setFocus();
        QTest::keyClick(dialog->GridHost(), Qt::Key_Escape);
        if (dialog->isVisible()) {
            ADD_FAILURE() << "Escape did not close the dialog";
            // Closes the dialog after a failure, so that the test reports it instead of waiting
            // forever in DoModal.
            dialog->reject();
        }
    });
    EXPECT_EQ(controller.DoModal(), 1);
    // Nothing follows "Late", so the filter added before Escape never reached the manager.
    EXPECT_EQ(manager.GetNextFilter(manager.FindFilter(late_id)), nullptr);
}

TEST_F(FilterDialogWindowTest, ApplyGivesTheSelectedFilterToTheViewAndAGroupApplyNothing) {
    TaskView view;
    // The view is handed over before the dialog opens, so that OK and Apply have somewhere to send
    // the filter.
    controller.SetViewController(&view);
    Open();
    QTreeWidget* tree = dialog->Tree();
    Click("OK");  // a group is selected: saved, nothing applied
    EXPECT_EQ(view.GetActiveFilter(), -1);
    EXPECT_EQ(controller.GetApplyId(), -1);

    Open();
    // The dialog was filled again by the second Open, so the item is looked up anew while the tree
    // itself is the same.
    ClickItem(tree->topLevelItem(0)->child(0));
    Click("Apply");
    EXPECT_EQ(view.GetActiveFilter(), late_id);
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("Late"));
    EXPECT_TRUE(dialog->isVisible());
    dialog->reject();
    // The view is local to this test and dies before the controller, which must not keep pointing
    // to it.
    controller.SetViewController(nullptr);
}

TEST_F(FilterDialogWindowTest, ASaveTheStoreRefusesIsToldAndSaveStaysOn) {
    using hmp::platform::Registry;
    auto recording = std::make_unique<hmp::platform::RecordingMessageBox>();
    // Ownership moves to the service in the next line; this pointer is for reading the calls and
    // is not used after the service is replaced at the end.
    hmp::platform::RecordingMessageBox* box = recording.get();
    hmp::platform::SetMessageBoxService(std::move(recording));
    // The settings folder's place is taken by a plain file: the store cannot write there.
    const std::filesystem::path folder = Registry::DefaultSettingsFile().parent_path();
    std::filesystem::create_directories(folder.parent_path());
    std::filesystem::remove_all(folder);
    { std::ofstream(folder) << "in the way"; }
    Registry::SetReporter([](const std::string&) {});
    Registry::ReloadCurrentUser();

    Open();
    Click("AddFilter");
    Click("Save");
    ASSERT_EQ(box->Calls().size(), 1u);
    EXPECT_NE(box->Calls()[0].text.find(u"could not be stored"), std::u16string::npos);
    // The changes are still not stored, so the button stays available for another try.
    EXPECT_TRUE(Enabled("Save"));
    // The manager keeps the new filter for this run.
    EXPECT_NE(manager.GetNextFilter(manager.FindFilter(late_id)), nullptr);
    dialog->reject();

    // The message box, the reporter and the store are shared beyond this test. The blocking file
    // goes before the reload, so that the store finds its place free again.
    hmp::platform::SetMessageBoxService(nullptr);
    Registry::SetReporter(nullptr);
    std::filesystem::remove(folder);
    Registry::ReloadCurrentUser();
}

}  // namespace
