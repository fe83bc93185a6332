// The main window offscreen: its bars, panes and lists, the states its actions take from the
// command layer, the auto-save timer, and the layout kept across a reload of the settings.
// Writes main-frame.png (the default layout) and view-list.png (the open Gantt view list) into
// the working folder for a person to look at.

#include "app/qt/main_frame.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QFontDatabase>
#include <QMdiArea>
#include <QMenu>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <memory>

#include "app/application_data.h"
#include "app/command_ids.h"
#include "app/document.h"
#include "app/document_property.h"
#include "app/qt/child_frame_window.h"
#include "app/qt/command_actions.h"
#include "framework/persistence/preferences_arch.h"
#include "framework/services/filter_manager.h"
#include "model/class_ids.h"
#include "model/outline/project.h"
#include "model/outline/project_manager.h"
#include "platform/registry.h"
#include "tests/app/command_test_fakes.h"
#include "tests/support/settings_fixture.h"
#include "ui/qt/font_combo_box.h"

namespace {

// Stands in for the real child frames so that the main window can be tested without them. The kind
// given at construction decides what the window finds: each kind has a command view except the net
// diagram, which is how the tests reach the "no view" state.
class TestFrame : public CQPChildFrameWindow {
public:
    TestFrame(EQPFrameKind kind, CQPProject* project) : kind_(kind), project_(project) {
        setWindowTitle(kind == EQPFrameKind::kGantt ? QStringLiteral("Workspace : Gantt")
                                                    : QStringLiteral("Workspace : Other"));
        setWidget(new QWidget);
        resize(400, 300);
    }
    EQPFrameKind GetFrameKind() const override { return kind_; }
    // Null is a legal answer here and means that the frame has nothing for font or filter commands
    // to act on. The main window has to cope with it, so a caller must not use the result
    // unchecked.
    IQPCommandView* GetCommandView() override {
        return kind_ == EQPFrameKind::kNetDiagram ? nullptr : &view;
    }
    CQPProject* GetShownProject() const override { return project_; }
    IQPCommandTarget* GetCommandTarget() override { return &commands; }

    // Public so that a test can trigger a command on the main window and then read what reached
    // the view, such as `view.size` or `view.filter`.
    FakeView view;
    CQPCommandMap commands;

private:
    EQPFrameKind kind_;
    // Not owned, and null when the test opens a frame without naming a project.
    CQPProject* project_;
};

// Holds one application data object, one document and one main window for each test. The window is
// given raw pointers to the other two, so both must outlive it.
class MainFrameTest : public hmp::test::SettingsTest {
protected:
    void SetUp() override {
        // The base fixture is set up first and torn down last, so everything made here lives and
        // dies while its settings are in place.
        SettingsTest::SetUp();
        data = std::make_unique<CQPApplicationData>();
        SetApplicationData(data.get());
        document = std::make_unique<CQPDocument>();
        document->InitDocument();
        MakeFrame();
    }
    void TearDown() override {
        // The reverse of SetUp: the window goes before the document and data it points to, and the
        // global pointer is cleared before the data behind it is freed.
        frame.reset();
        document.reset();
        SetApplicationData(nullptr);
        data.reset();
        SettingsTest::TearDown();
    }
    // Kept apart from SetUp because some tests destroy the window and build a second one on the
    // same data and document, to see what the new one picks up.
    void MakeFrame() {
        frame = std::make_unique<CMainFrame>(data.get());
        // Only these four kinds can be opened. The lambda captures `kind` by value because the
        // window keeps it and calls it long after the loop variable is gone.
        for (EQPFrameKind kind : {EQPFrameKind::kGantt, EQPFrameKind::kResourceSheet,
                                  EQPFrameKind::kProjectList, EQPFrameKind::kNetDiagram}) {
            frame->RegisterFrameMaker(
                kind, [kind](CQPProject* project) { return new TestFrame(kind, project); });
        }
        frame->AttachDocument(document.get());
    }
    // The project is made and named through the model, outside any undo group, and this leaves the
    // document with something to undo. The undo test depends on that.
    CQPProject* AddProject(const std::u16string& name) {
        auto* manager = dynamic_cast<CQPProjectManager*>(
            document->GetObjectManager()->GetManagerByClassID(kQPClassProjectManager));
        IQPProject* project = manager->AddProject();
        project->SetName(name);
        return dynamic_cast<CQPProject*>(project);
    }
    // The static_cast holds only because the makers registered in MakeFrame build nothing but
    // TestFrame. A maker for a real frame would need a check here.
    TestFrame* Open(EQPFrameKind kind, CQPProject* project = nullptr) {
        return static_cast<TestFrame*>(frame->CreateFrame(kind, project));
    }
    // Refreshes first, since an action shows the state of the last refresh and not that of the
    // frame which has just become active.
    bool Enabled(int32_t id) {
        frame->RefreshCommands();
        return frame->Action(id)->isEnabled();
    }
    // The dock shown on top of its tab group.
    static bool OnTop(QDockWidget* dock) { return !dock->visibleRegion().isEmpty(); }

    // Declared in the order of dependence: members are destroyed from the last to the first, so
    // even without TearDown the window would go first.
    std::unique_ptr<CQPApplicationData> data;
    std::unique_ptr<CQPDocument> document;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(MainFrameTest, TheDefaultLayoutHasTwoTabGroupsAtTheRightAndTwoBarsOnOneRow) {
    frame->ShowMainWindow();
    // Positions, sizes and visible regions mean something only once the window has been laid out
    // and shown, so the checks wait for that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    EXPECT_TRUE(frame->isMaximized());

    struct Group {
        int32_t first;
        std::vector<int32_t> tabs;
    };
    for (const Group& group : {Group{1102, {1393, 1422}}, Group{101, {1104, 1116}}}) {
        QDockWidget* first = frame->Pane(group.first);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(frame->dockWidgetArea(first), Qt::RightDockWidgetArea);
        EXPECT_TRUE(OnTop(first)) << group.first;
        // Qt leaves out the dock that is asked about, so a group of three tabs answers with two.
        QList<QDockWidget*> tabbed = frame->tabifiedDockWidgets(first);
        ASSERT_EQ(tabbed.size(), 2) << group.first;
        for (int32_t tab : group.tabs) {
            EXPECT_TRUE(tabbed.contains(frame->Pane(tab))) << tab;
        }
    }
    const std::pair<int32_t, const char*> titles[] = {
        {1102, "General"}, {1393, "Format"}, {1422, "Assign Resources"},
        {101, "Resource"}, {1104, "Notes"},  {1116, "Project"}};
    for (const auto& [pane, title] : titles) {
        EXPECT_EQ(frame->Pane(pane)->windowTitle(), QString::fromLatin1(title)) << pane;
    }
    // Every tab shows its whole caption: each group's bar is as wide as it asks to be.
    int tabs = 0;
    // The search also returns tab bars that are not on show, and these are skipped. Two groups of
    // three panes give the six tabs expected below; no child frame is open that could add tabs of
    // its own.
    for (QTabBar* bar : frame->findChildren<QTabBar*>()) {
        if (!bar->isVisible())
            continue;
        tabs += bar->count();
        EXPECT_GE(bar->width(), bar->sizeHint().width()) << bar->tabText(0).toStdString();
    }
    EXPECT_EQ(tabs, 6);
    // The General group lies wholly above the Resource group, and the whole column starts in the
    // right half of the window.
    EXPECT_LT(frame->Pane(1102)->geometry().bottom(), frame->Pane(101)->geometry().top());
    EXPECT_GT(frame->Pane(1102)->geometry().left(), frame->width() / 2);

    const char* names[] = {"Default", "Font", "Main", "View", "Task", "Workspace", "Filters"};
    for (const char* name : names) {
        QToolBar* bar = frame->ToolBar(QString::fromLatin1(name));
        ASSERT_NE(bar, nullptr) << name;
        // All seven bars must exist, but only two are on show at first. The names are wrapped in
        // std::string because comparing two `const char*` would compare addresses.
        EXPECT_EQ(bar->isVisible(), std::string(name) == "Default" || std::string(name) == "Font")
            << name;
    }
    QToolBar* default_bar = frame->ToolBar(QStringLiteral("Default"));
    QToolBar* font_bar = frame->ToolBar(QStringLiteral("Font"));
    EXPECT_EQ(default_bar->y(), font_bar->y());
    EXPECT_LT(default_bar->x(), font_bar->x());
    EXPECT_EQ(frame->toolBarArea(font_bar), Qt::TopToolBarArea);
    EXPECT_TRUE(frame->statusBar()->isVisible());

    const QImage picture = frame->grab().toImage();
    EXPECT_TRUE(picture.save(QStringLiteral("main-frame.png")));
}

TEST_F(MainFrameTest, TheFontSizeBoxOffersFourteenSizes) {
    CFontSizeComboBox* sizes = frame->FontSizeBox();
    ASSERT_NE(sizes, nullptr);
    QStringList items;
    for (int i = 0; i < sizes->count(); ++i)
        items << sizes->itemText(i);
    // The order counts as well as the values: steps of one up to 12, steps of two up to 26, then
    // 36 and 48.
    EXPECT_EQ(items, QStringList({"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24",
                                  "26", "36", "48"}));
}

TEST_F(MainFrameTest, TheFontBoxesFollowAndDriveTheActiveView) {
    EXPECT_FALSE(frame->FontSizeBox()->isEnabled());  // no view
    TestFrame* gantt = Open(EQPFrameKind::kGantt);
    frame->RefreshCommands();
    EXPECT_TRUE(frame->FontSizeBox()->isEnabled());
    EXPECT_EQ(frame->FontSizeBox()->currentText(), QStringLiteral("9"));
    frame->FontSizeBox()->setCurrentIndex(frame->FontSizeBox()->findText(QStringLiteral("26")));
    // Qt emits `activated` only when a user picks an entry, not on setCurrentIndex, so the test
    // sends it by hand to make the choice reach the view.
    emit frame->FontSizeBox()->activated(frame->FontSizeBox()->currentIndex());
    EXPECT_EQ(gantt->view.size, 26);
    // The new frame becomes the active one and has no command view, so both font boxes must go off
    // although the Gantt frame is still open.
    Open(EQPFrameKind::kNetDiagram);
    frame->RefreshCommands();
    EXPECT_FALSE(frame->FontSizeBox()->isEnabled());
    EXPECT_FALSE(frame->FontNameBox()->isEnabled());
}

TEST_F(MainFrameTest, ShowingAPaneBehindAnotherTabRaisesItAndKeepsItChecked) {
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    // Brings the Project tab to the front so that Notes, in the same group, is open but covered.
    // The assertion below makes sure that this start really holds.
    frame->Pane(1116)->raise();
    QApplication::processEvents();
    ASSERT_FALSE(OnTop(frame->Pane(1104)));
    QAction* notes = frame->Action(kCmdShowNotesPane);
    ASSERT_NE(notes, nullptr);
    EXPECT_TRUE(Enabled(kCmdShowNotesPane));
    notes->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(OnTop(frame->Pane(1104)));
    frame->RefreshCommands();
    EXPECT_TRUE(notes->isChecked());
    // Triggering a checkable action would normally uncheck it. For a pane command a second trigger
    // must leave the pane on top and the action checked; it never closes the pane.
    notes->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(OnTop(frame->Pane(1104)));
    EXPECT_TRUE(notes->isChecked());

    // A closed pane opens again where it was.
    frame->Pane(1104)->close();
    frame->RefreshCommands();
    EXPECT_FALSE(notes->isChecked());
    notes->trigger();
    QApplication::processEvents();
    // Pane 101 belongs to the same group, so finding Notes among its tabs shows that the pane came
    // back there and not as a dock of its own.
    EXPECT_TRUE(frame->tabifiedDockWidgets(frame->Pane(101)).contains(frame->Pane(1104)));
    frame->RefreshCommands();
    EXPECT_TRUE(notes->isChecked());
}

TEST_F(MainFrameTest, TheFilterListShowsTheActiveFramesFiltersOrItsPlaceholder) {
    CZRFilterManager& filters = data->GetFilterManager();
    // The resource filter sits between the two task filters on purpose, so that a position in the
    // menu differs from a position in the filter manager.
    for (auto [kind, name] : {std::pair{CZRFilter::kTaskFilter, u"Late tasks"},
                              std::pair{CZRFilter::kResourceFilter, u"Overbooked"},
                              std::pair{CZRFilter::kTaskFilter, u"Milestones"}}) {
        CZRFilter* filter = filters.CreateFilter();
        filter->SetFilterType(kind);
        filter->SetName(name);
    }
    QMenu* menu = frame->FilterListMenu();
    // Gathers the visible texts only, since the menu also keeps hidden actions. Here the entry at
    // index 0 is hidden while filters are listed, so the first filter is at index 1.
    auto shown = [menu] {
        QStringList texts;
        for (QAction* action : menu->actions()) {
            if (action->isVisible())
                texts << action->text();
        }
        return texts;
    };

    TestFrame* gantt = Open(EQPFrameKind::kGantt);
    EXPECT_TRUE(Enabled(kCmdFilterListButton));
    // Emitting the signal stands for opening the menu, which is when its entries must be up to
    // date.
    emit menu->aboutToShow();
    EXPECT_EQ(shown(), QStringList({"Late tasks", "Milestones"}));
    EXPECT_EQ(CQPCommandActions::IdOf(menu->actions().at(1)), 41000);
    EXPECT_EQ(CQPCommandActions::IdOf(menu->actions().at(2)), 41001);
    menu->actions().at(2)->trigger();
    // Id 41001 is the second entry of the menu but the third filter made: first, next, next leads
    // past "Overbooked" to "Milestones". An id taken as an index into the manager would pick the
    // wrong filter.
    EXPECT_EQ(gantt->view.filter,
              filters.GetNextFilter(filters.GetNextFilter(filters.GetFirstFilter()))->GetID());

    Open(EQPFrameKind::kNetDiagram);
    EXPECT_FALSE(Enabled(kCmdFilterListButton));
    EXPECT_FALSE(frame->SplitButton(kCmdFilterListButton)->isEnabled());
    emit menu->aboutToShow();
    EXPECT_EQ(shown(), QStringList({"No Filters Available"}));
}

TEST_F(MainFrameTest, TheGanttViewListNamesTheProjectsAndOpensTheirCharts) {
    AddProject(u"Office move");
    CQPProject* launch = AddProject(u"Product launch");
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    QMenu* menu = frame->GanttViewListMenu();
    // Opened for real here, not just signalled, because a picture of it is taken.
    menu->popup(frame->mapToGlobal(QPoint(200, 80)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QStringList texts;
    for (QAction* action : menu->actions()) {
        if (action->isVisible())
            texts << action->text();
    }
    EXPECT_EQ(texts, QStringList({"Office move", "Product launch"}));
    EXPECT_TRUE(menu->grab().toImage().save(QStringLiteral("view-list.png")));
    // Index 2 is the second project, as index 0 is again a hidden entry.
    QAction* second = menu->actions().at(2);
    EXPECT_TRUE(second->isEnabled());
    menu->close();
    second->trigger();
    ASSERT_EQ(frame->MdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(static_cast<TestFrame*>(frame->GetActiveChildFrame())->GetShownProject(), launch);
    // Projects twice: one frame.
    frame->Action(kCmdProjects)->trigger();
    // One Gantt frame is open already, so the count goes from one to two; a second Projects frame
    // would make it three.
    frame->Action(kCmdProjects)->trigger();
    EXPECT_EQ(frame->MdiArea()->subWindowList().size(), 2);
}

TEST_F(MainFrameTest, UndoFollowsTheActiveFrameKindAndUnmadeFramesAreOff) {
    AddProject(u"Alpha");
    ASSERT_TRUE(document->CanUndo());
    EXPECT_TRUE(Enabled(kCmdEditUndo));
    // The document still has its undo step. Only the kind of the active frame turns Undo off, and
    // going back to a Gantt frame turns it on again.
    Open(EQPFrameKind::kNetDiagram);
    EXPECT_FALSE(Enabled(kCmdEditUndo));
    Open(EQPFrameKind::kGantt);
    EXPECT_TRUE(Enabled(kCmdEditUndo));

    // No makers are registered on this window, so a command that would open a frame is off, while
    // the panes belong to the window itself and stay available.
    CMainFrame bare(data.get());
    bare.AttachDocument(document.get());
    bare.RefreshCommands();
    EXPECT_FALSE(bare.Action(kCmdProjects)->isEnabled());
    EXPECT_FALSE(bare.Action(kCmdReports)->isEnabled());  // its dialog is not there yet
    EXPECT_TRUE(bare.Action(kCmdShowGeneralPane)->isEnabled());
}

TEST_F(MainFrameTest, SaveAndPreferencesDoNotShareAShortcut) {
    QList<QKeySequence> seen;
    const QKeySequence save(QStringLiteral("Ctrl+S"));
    int holders = 0;
    for (QAction* action : frame->findChildren<QAction*>()) {
        if (action->shortcut() == save)
            ++holders;
    }
    // The count shows that the shortcut is not shared; the next line shows that Save is the one
    // holding it.
    EXPECT_EQ(holders, 1);
    EXPECT_EQ(frame->Action(kCmdFileSave)->shortcut(), save);
    EXPECT_TRUE(frame->Action(kCmdPreferences)->shortcut().isEmpty());
    EXPECT_EQ(frame->Action(kCmdPreferences)->text(), QStringLiteral("Preferences..."));
}

TEST_F(MainFrameTest, ChangingTheAutosaveTimeRestartsOrStopsTheTimer) {
    EXPECT_FALSE(frame->IsAutosaveTimerRunning());
    int saves = 0;
    frame->SetAutosaveHandler([&] { ++saves; });
    // The time is set on the application data alone, and the window must follow by itself. Minutes
    // become milliseconds: 5 gives 300000. Zero turns the timer off.
    data->SetAutosaveTime(5);
    EXPECT_TRUE(frame->IsAutosaveTimerRunning());
    EXPECT_EQ(frame->AutosaveIntervalMs(), 5 * 60000);
    data->SetAutosaveTime(2);
    EXPECT_EQ(frame->AutosaveIntervalMs(), 2 * 60000);
    data->SetAutosaveTime(0);
    EXPECT_FALSE(frame->IsAutosaveTimerRunning());

    // A frame made while an interval is set starts with it.
    data->SetAutosaveTime(7);
    // Without this reset MakeFrame would build the new window before the assignment destroyed the
    // old one, and two windows would be alive at once.
    frame.reset();
    MakeFrame();
    EXPECT_TRUE(frame->IsAutosaveTimerRunning());
    EXPECT_EQ(frame->AutosaveIntervalMs(), 7 * 60000);
}

TEST_F(MainFrameTest, BarsLayoutAndPlacementComeBackAfterTheSettingsReload) {
    frame->ShowMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    // ShowMainWindow opens maximized by default, so the window is made normal first; otherwise the
    // geometry set next would not be the one in force.
    frame->showNormal();
    frame->setGeometry(60, 50, 1100, 760);
    frame->ToolBar(QStringLiteral("Font"))->hide();
    frame->ToolBar(QStringLiteral("Task"))->show();
    frame->Pane(1104)->close();
    QApplication::processEvents();
    // Read back after the events have run, because the window system may not grant exactly 1100 by
    // 760.
    const QSize size = frame->size();
    // Closing is what writes the layout. The window is then destroyed and the settings reloaded,
    // so the second window can only know what was stored.
    EXPECT_TRUE(frame->close());
    frame.reset();
    hmp::platform::Registry::ReloadCurrentUser();

    MakeFrame();
    frame->ShowMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    EXPECT_FALSE(frame->isMaximized());
    EXPECT_EQ(frame->size(), size);
    EXPECT_FALSE(frame->ToolBar(QStringLiteral("Font"))->isVisible());
    EXPECT_TRUE(frame->ToolBar(QStringLiteral("Task"))->isVisible());
    EXPECT_TRUE(frame->ToolBar(QStringLiteral("Default"))->isVisible());
    // The toggle action tells whether a pane is open, even when another tab covers it; visibility
    // on screen would depend on which tab is in front.
    EXPECT_FALSE(frame->Pane(1104)->toggleViewAction()->isChecked());
    EXPECT_TRUE(frame->Pane(1116)->toggleViewAction()->isChecked());
}

TEST_F(MainFrameTest, ARefusedCloseKeepsTheWindowButStillWritesTheLayout) {
    frame->show();
    frame->SetCloseQuery([] { return false; });
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isVisible());
    // Opening the key succeeds although the close was refused, so writing the layout does not wait
    // for the answer of the query.
    CZRPreferencesArch arch(false);
    EXPECT_TRUE(arch.OpenKey(u"NormalLayout"));
}

TEST_F(MainFrameTest, InstalledFontsMatchExactlyAndContextMenusExistForSixKinds) {
    const QString family = QFontDatabase::families().value(0);
    ASSERT_FALSE(family.isEmpty());
    EXPECT_TRUE(IsFontInstalled(family.toStdU16String()));
    // Picks whichever case differs from the installed name: "Arial" is tried as "arial", and
    // "arial" as "ARIAL". Neither may match, since the lookup is exact.
    QString changed = family.toLower() == family ? family.toUpper() : family.toLower();
    EXPECT_FALSE(IsFontInstalled(changed.toStdU16String()));
    EXPECT_FALSE(IsFontInstalled(u"No Such Face 12345"));

    EXPECT_EQ(GetPopupMenuController(), &frame->PopupMenus());
    for (int32_t kind = 0; kind < 6; ++kind) {
        EXPECT_NE(frame->CreatePopupMenu(kind), nullptr) << kind;
    }
    // Kinds run from 0 to 5, so 6 is the first one out of range: no menu is made, and tracking it
    // returns 0.
    EXPECT_EQ(frame->CreatePopupMenu(6), nullptr);
    EXPECT_EQ(frame->PopupMenus().TrackPopupMenu(6, nullptr, 0, 0), 0);
}

}  // namespace
