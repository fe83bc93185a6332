// The Gantt actions offscreen: accelerators from the menu texts, a shortcut that checks its
// update test when it fires, and the right-click menus built from the tables.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QWidget>
#include <memory>
#include <vector>

#include "gantt/qt/gantt_actions.h"

namespace {

// Drives the Gantt actions through a real, shown window with no view or document behind them. A
// struct of facts takes the place of the view's state: one callback evaluates a command against
// it, the other appends the command's id to a list. A test changes the facts, presses a key or
// announces a menu, then compares the list and the state of the actions. Both callbacks read the
// fixture's members when they are called, so a changed fact counts from the next check on.
class GanttActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        facts.project = true;
        facts.grid = true;
        facts.selected_rows = 1;
        facts.selected_tasks = 1;
        facts.shown_rows = 3;
        facts.focus.focused = true;
        facts.focus.milestone = true;
        actions = std::make_unique<CQLGanttActions>(
            [this](int32_t id) { return EvaluateGanttCommand(id, facts); },
            [this](int32_t id) { ran.push_back(id); });
        window.resize(200, 100);
        window.setFocusPolicy(Qt::StrongFocus);
        actions->AddShortcutsTo(&window);
        window.show();
        window.activateWindow();
        // Qt fires a window's shortcuts only while that window is active, so without this wait the
        // key presses below could be lost.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        window.setFocus();
    }

    SQLGanttCommandFacts facts;
    std::vector<int32_t> ran;
    std::unique_ptr<CQLGanttActions> actions;
    QWidget window;
};

TEST_F(GanttActionsTest, ShortcutsAreTheMenusAccelerators) {
    // An empty sequence stands for a command whose menu text has no accelerator, as for the
    // finish-to-start link.
    const std::pair<int32_t, QKeySequence> expected[] = {
        {kGanttCmdInsertTask, QKeySequence(Qt::Key_Insert)},
        {kGanttCmdDeleteTasks, QKeySequence(Qt::Key_Delete)},
        {kGanttCmdAddSubtask, QKeySequence(Qt::ALT | Qt::Key_Insert)},
        {kGanttCmdIndent, QKeySequence(Qt::CTRL | Qt::Key_Right)},
        {kGanttCmdOutdent, QKeySequence(Qt::CTRL | Qt::Key_Left)},
        {kGanttCmdUnlinkTasks, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L)},
        {kGanttCmdZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)},
        {kGanttCmdZoomOut, QKeySequence(Qt::CTRL | Qt::Key_Minus)},
        {kGanttCmdLinkFinishStart, QKeySequence()},
    };
    for (const auto& e : expected) {
        ASSERT_NE(actions->Action(e.first), nullptr);
        EXPECT_EQ(actions->Action(e.first)->shortcut(), e.second) << e.first;
    }
    EXPECT_EQ(actions->Action(kGanttCmdInsertTask)->text(), QString("Insert New Task"));
    EXPECT_EQ(actions->Action(kGanttCmdSelectAll)->text(), QString("Select All"));
    // An id without an action gives null; asking for it does not create one.
    EXPECT_EQ(actions->Action(4711), nullptr);
}

TEST_F(GanttActionsTest, AShortcutChecksItsUpdateTestWhenItFires) {
    QTest::keyClick(&window, Qt::Key_Insert);
    QTest::keyClick(&window, Qt::Key_Delete);
    EXPECT_EQ(ran, (std::vector<int32_t>{kGanttCmdInsertTask, kGanttCmdDeleteTasks}));
    // An editor opens; no refresh ran since, so the actions still look enabled.
    facts.editing = true;
    ASSERT_TRUE(actions->Action(kGanttCmdInsertTask)->isEnabled());
    QTest::keyClick(&window, Qt::Key_Insert);
    QTest::keyClick(&window, Qt::Key_Delete);
    EXPECT_EQ(ran.size(), 2u);
    // The refused key press itself disabled the action: its check ran at firing time and stored
    // the result, with no refresh in between.
    EXPECT_FALSE(actions->Action(kGanttCmdInsertTask)->isEnabled());
    // Linking needs two tasks.
    QTest::keyClick(&window, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(ran.size(), 2u);
    facts.editing = false;
    facts.selected_tasks = 2;
    // A disabled QAction does not fire its shortcut, so the new facts alone would not bring the
    // key back; the refresh has to enable the action first.
    actions->RefreshAll();
    QTest::keyClick(&window, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(ran.size(), 3u);
    EXPECT_EQ(ran.back(), kGanttCmdUnlinkTasks);
}

TEST_F(GanttActionsTest, TheTaskMenuIsBuiltFromItsTableAndRefreshedBeforeItShows) {
    // With no parent given, the menu belongs to the caller, here the unique_ptr.
    std::unique_ptr<QMenu> menu(actions->CreateMenu(5, nullptr));
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 10);
    EXPECT_EQ(items[0]->text(), QString("Milestone"));
    EXPECT_TRUE(items[2]->isSeparator());
    ASSERT_NE(items[3]->menu(), nullptr);
    EXPECT_EQ(items[3]->text(), QString("Link Tasks"));
    ASSERT_EQ(items[3]->menu()->actions().size(), 4);
    EXPECT_EQ(items[3]->menu()->actions()[3]->data().toInt(), kGanttCmdLinkStartFinish);
    EXPECT_EQ(items[9]->text(), QString("Assign Resources To Task..."));

    facts.focus.milestone = false;
    facts.resource_count = 1;
    // Emitting the signal by hand runs the refresh that precedes showing, without opening a popup
    // that would wait for input.
    emit menu->aboutToShow();
    EXPECT_TRUE(items[0]->isCheckable());
    EXPECT_FALSE(items[0]->isChecked());
    EXPECT_TRUE(items[9]->isEnabled());
    facts.printing = true;
    emit menu->aboutToShow();
    // Separators and submenu entries carry no command to disable, so they are left out; the
    // remaining items must be off while printing.
    for (QAction* item : items) {
        EXPECT_FALSE(!item->isSeparator() && !item->menu() && item->isEnabled())
            << item->text().toStdString();
    }
    EXPECT_EQ(actions->CreateMenu(1, nullptr), nullptr);
}

}  // namespace
