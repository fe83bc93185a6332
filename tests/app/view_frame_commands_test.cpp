// The command tables of the project list, resource sheet and network diagram frames over a real
// document's controllers: the states without a view data, while printing and with selections;
// the commands reaching the controllers (one undo step per insert, the clipboard payload of the
// sheet); Show Project's Gantt view command; and the keys the sheets take.

#include "app/view_frame_commands.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/command_ids.h"
#include "app/document.h"
#include "app/document_commands.h"
#include "framework/services/clipboard_controller.h"
#include "gantt/gantt_controller.h"
#include "gantt/gantt_view_data.h"
#include "gantt/gantt_view_manager.h"
#include "gantt/net_diagram_controller.h"
#include "gantt/net_diagram_view_data.h"
#include "model/class_ids.h"
#include "model/outline/project.h"
#include "model/outline/project_manager_interface.h"
#include "model/outline/tree_item_manager_interface.h"
#include "model/resources/resource_interface.h"
#include "model/resources/resource_manager_interface.h"
#include "model/tasks/task_interface.h"
#include "platform/clipboard.h"
#include "ui/grid/grid_control.h"
#include "ui/view/window_view.h"
#include "views/project_controller.h"
#include "views/resource_controller.h"
#include "views/sheet_view_data.h"

namespace {

using hmp::app::EGanttFrameKey;

// Checks what a frame's command table answers and does, with no window at all. SetUp builds a real
// document for each test, and SheetCommands wires a table to one of its sheet controllers through
// the callbacks of a Site. Commands that change the model act on that document, while showing a
// project and printing only leave their ids in shown_projects and printed. A test therefore edits
// the model or selects grid rows, asks for the state through Enabled, runs the command, and
// compares counts, recorded ids and undo steps.
class ViewFrameCommandsTest : public ::testing::Test {
protected:
    // The assertion is fatal in SetUp, so GoogleTest skips the test body when it fails, and the
    // helpers below can use the view data and managers without checking them.
    void SetUp() override { ASSERT_TRUE(document.InitDocument()); }
    void TearDown() override {
        // The process-wide clipboard leaves empty.
        hmp::platform::IClipboard& clipboard = hmp::platform::SystemClipboard();
        // Emptying and closing belong to a successful Open only. A resource payload left behind by
        // one test would enable Paste in the next, and the copy test expects Paste to be disabled
        // before its own first copy.
        if (clipboard.Open(&clipboard)) {
            clipboard.Empty();
            clipboard.Close();
        }
    }

    // Any kind other than kProjects gets the resource sheet's controller. The pointer belongs to
    // the document's side, so the caller must not delete it.
    CQPSheetController* Sheet(EQPSheetKind kind) {
        if (kind == EQPSheetKind::kProjects) {
            return document.GetProjectViewData()->GetSheetController();
        }
        return document.GetResourceViewData()->GetSheetController();
    }
    // With with_view false the controller callback yields null, which is how a frame without a
    // view data looks to the table. The controller is looked up once, here, and captured by value.
    // The other two callbacks capture the fixture, so the table must not outlive the test.
    std::unique_ptr<CQPSheetFrameCommands> SheetCommands(EQPSheetKind kind, bool with_view) {
        CQPSheetFrameCommands::Site site;
        CQPSheetController* controller = with_view ? Sheet(kind) : nullptr;
        site.controller = [controller] { return controller; };
        site.show_project = [this](int32_t id) { shown_projects.push_back(id); };
        site.print = [this](int32_t id) { printed.push_back(id); };
        return std::make_unique<CQPSheetFrameCommands>(kind, std::move(site));
    }
    // A table that returns false from UpdateCommand fails the test here, so a command expected to
    // be disabled cannot pass merely because the table does not know its id.
    static bool Enabled(CQPCommandMap& table, int32_t id) {
        SQPCommandState state;
        EXPECT_TRUE(table.UpdateCommand(id, state)) << id;
        return state.enabled;
    }
    // Model changes made directly, not through a command, have to run between BeginTransaction and
    // EndTransaction. No guard object closes the transaction, so f must return normally.
    template <class F>
    void Edit(F f) {
        document.GetKernel()->BeginTransaction();
        f();
        document.GetKernel()->EndTransaction();
    }
    IQPProjectManager* Projects() {
        return dynamic_cast<IQPProjectManager*>(
            document.GetObjectManager()->GetManagerByClassID(kQPClassProjectManager));
    }
    IQPResourceManager* Resources() {
        return dynamic_cast<IQPResourceManager*>(
            document.GetObjectManager()->GetManagerByClassID(kQPClassResourceManager));
    }
    // Resources marked as deleted are left out, so the count drops after a cut or an undone insert
    // even if the iterator still yields the object.
    int ResourceCount() {
        int count = 0;
        for (auto it = Resources()->CreateIterator(); !it.IsDone(); it.Next()) {
            count += it.GetCurrent()->IsDeleted() ? 0 : 1;
        }
        return count;
    }
    // The projects come in the iterator's order and are not filtered. Two tests depend on that
    // order: the pasted project is looked for at the end, and the Gantt view commands are numbered
    // by it.
    std::vector<IQPProject*> AllProjects() {
        std::vector<IQPProject*> all;
        for (auto it = Projects()->CreateIterator(); !it.IsDone(); it.Next()) {
            all.push_back(it.GetCurrent());
        }
        return all;
    }
    // The old selection is cleared first, so afterwards exactly the given rows are selected, which
    // matters to Show Project with its demand for a single row. The numbers are the grid's own row
    // numbers, not object ids.
    static void SelectRows(CQPSheetController& sheet, const std::vector<int32_t>& rows) {
        CZRGridControl* grid = sheet.GetGridControl();
        grid->ClearSelection();
        for (int32_t row : rows) {
            grid->SelectRow(row);
        }
    }

    CQPDocument document;
    // Ids handed to the show_project callback, in call order. The test that expects one entry
    // would also notice a second call.
    std::vector<int32_t> shown_projects;
    std::vector<int32_t> printed;
};

TEST_F(ViewFrameCommandsTest, WithoutAViewDataEveryCommandIsHarmlessAndDisabled) {
    for (EQPSheetKind kind : {EQPSheetKind::kProjects, EQPSheetKind::kResources}) {
        std::unique_ptr<CQPSheetFrameCommands> table = SheetCommands(kind, false);
        for (int32_t id : CQPSheetFrameCommands::CommandIds(kind)) {
            EXPECT_FALSE(Enabled(*table, id)) << id;
            // The command is run although it is disabled, because the table itself has to cope
            // with a null controller: nothing between this call and the table looks at the state
            // first.
            table->RunCommand(id);
        }
    }
    CQPNetDiagramFrameCommands::Site site;
    site.controller = [] { return nullptr; };
    site.print = [this](int32_t id) { printed.push_back(id); };
    CQPNetDiagramFrameCommands diagram(std::move(site));
    for (int32_t id : CQPNetDiagramFrameCommands::CommandIds()) {
        EXPECT_FALSE(Enabled(diagram, id)) << id;
        diagram.RunCommand(id);
    }
    // Neither callback may have been reached by any of the commands run above, for the two sheets
    // or for the diagram.
    EXPECT_TRUE(shown_projects.empty());
    EXPECT_TRUE(printed.empty());
}

TEST_F(ViewFrameCommandsTest, EachSheetHasItsOwnInsertAndDeleteAndOnlyTheProjectListShowsProjects) {
    struct Case {
        EQPSheetKind kind;
        int32_t insert;
        int32_t remove;
        bool show_project;
    };
    const Case cases[] = {
        {EQPSheetKind::kProjects, kCmdInsertProject, kCmdDeleteProject, true},
        {EQPSheetKind::kResources, kCmdAddResource, kCmdDeleteResource, false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CQPSheetFrameCommands> table = SheetCommands(c.kind, true);
        EXPECT_TRUE(table->HandlesCommand(c.insert));
        EXPECT_TRUE(table->HandlesCommand(c.remove));
        // The insert command of the other sheet is picked: for the project list c.insert is
        // kCmdInsertProject, so kCmdAddResource is asked about, and for the resource sheet it is
        // the reverse. Each table must refuse the other's.
        EXPECT_EQ(table->HandlesCommand(c.insert == kCmdInsertProject ? kCmdAddResource
                                                                      : kCmdInsertProject),
                  false);
        EXPECT_EQ(table->HandlesCommand(kCmdShowProject), c.show_project);
        // Nothing of the Gantt chart's.
        EXPECT_FALSE(table->HandlesCommand(kCmdZoomIn));
        EXPECT_FALSE(table->HandlesCommand(kCmdInsertTask));
        // The Gantt frame's clipboard texts.
        SQPCommandState state;
        table->UpdateCommand(kCmdEditCopy, state);
        EXPECT_EQ(state.text, u"Copy\tCtrl + C");
        table->UpdateCommand(kCmdEditPaste, state);
        EXPECT_EQ(state.text, u"Paste\tCtrl + V");
    }
}

TEST_F(ViewFrameCommandsTest, AddResourceIsOneUndoStepAndPrintingTurnsTheChangesOff) {
    std::unique_ptr<CQPSheetFrameCommands> table = SheetCommands(EQPSheetKind::kResources, true);
    // Counted first, so the checks hold whatever number of resources a new document starts with.
    const int before = ResourceCount();
    ASSERT_TRUE(Enabled(*table, kCmdAddResource));
    table->RunCommand(kCmdAddResource);
    EXPECT_EQ(ResourceCount(), before + 1);
    // The new row is selected: it may be deleted, copied and printed.
    EXPECT_TRUE(Enabled(*table, kCmdDeleteResource));
    EXPECT_TRUE(Enabled(*table, kCmdEditCopy));
    EXPECT_TRUE(Enabled(*table, kCmdFilePrint));
    EXPECT_TRUE(Enabled(*table, kCmdPageSetup));

    // The selection from the insert is still there, and the same commands were enabled a moment
    // ago. Only the printing flag has changed, so it alone can be the reason for the disabled
    // states.
    document.SetPrinting(true);
    for (int32_t id : {kCmdAddResource, kCmdDeleteResource, kCmdEditCopy, kCmdFilePrint,
                       kCmdFilePrintPreview, kCmdPageSetup}) {
        EXPECT_FALSE(Enabled(*table, id)) << id;
    }
    // Running the command directly shows that the table refuses it while printing, and does not
    // merely report it as disabled. The list stays empty, so the preview below is its only entry.
    table->RunCommand(kCmdFilePrint);
    EXPECT_TRUE(printed.empty());
    document.SetPrinting(false);

    table->RunCommand(kCmdFilePrintPreview);
    EXPECT_EQ(printed, std::vector<int32_t>{kCmdFilePrintPreview});
    ASSERT_TRUE(document.CanUndo());
    // A single Undo is enough to return to the first count: the insert took one step, and the
    // preview request added none on top of it.
    document.Undo();
    EXPECT_EQ(ResourceCount(), before);
}

TEST_F(ViewFrameCommandsTest, CopyAndPasteOfTheResourceSheetGoThroughItsClipboardPayload) {
    std::unique_ptr<CQPSheetFrameCommands> table = SheetCommands(EQPSheetKind::kResources, true);
    table->RunCommand(kCmdAddResource);
    // Taken after the insert. With N resources at the start, before is N + 1, the paste makes N +
    // 2, the cut brings it back to N + 1 and the last paste to N + 2.
    const int before = ResourceCount();
    EXPECT_FALSE(Enabled(*table, kCmdEditPaste));
    // No row is selected by hand here: the inserted resource is still the selected one, so Copy
    // has something to take.
    table->RunCommand(kCmdEditCopy);
    ASSERT_TRUE(Enabled(*table, kCmdEditPaste));
    table->RunCommand(kCmdEditPaste);
    EXPECT_EQ(ResourceCount(), before + 1);
    // The project list does not take resources.
    std::unique_ptr<CQPSheetFrameCommands> projects = SheetCommands(EQPSheetKind::kProjects, true);
    // The clipboard still holds the payload that the resource sheet accepted above, so the refusal
    // depends on the kind of sheet and not on an empty clipboard.
    EXPECT_FALSE(Enabled(*projects, kCmdEditPaste));

    // Cut: copied, then gone.
    SelectRows(*Sheet(EQPSheetKind::kResources), {1});
    table->RunCommand(kCmdEditCut);
    EXPECT_EQ(ResourceCount(), before);
    // The source row is gone by now, so this paste works from the payload alone.
    table->RunCommand(kCmdEditPaste);
    EXPECT_EQ(ResourceCount(), before + 1);
}

// A project pasted into its own document comes with a new id, its whole outline and a Gantt
// chart that shows it; one undo takes all of it back.
TEST_F(ViewFrameCommandsTest, APastedProjectComesWithItsOutlineAndGanttRowsInOneUndoStep) {
    IQPProject* alpha = nullptr;
    Edit([&] {
        alpha = Projects()->AddProject();
        alpha->SetName(u"Alpha");
        // AddChildTask returns the new task, so the chained call nests: the first child gets a
        // child of its own. The next line adds a second child beside it, which gives the copy two
        // outline levels to reproduce.
        alpha->GetRootTask()->AddChildTask(-1)->AddChildTask(-1);
        alpha->GetRootTask()->AddChildTask(-1);
    });
    // Counts the items of a project's outline. Original and copy are counted with the same
    // iterator arguments, so the two numbers can be compared.
    const auto items = [](IQPProject* project) {
        size_t count = 0;
        for (auto it = project->GetTreeItemManager()->CreateIterator(nullptr, false); !it.IsDone();
             it.Next()) {
            ++count;
        }
        return count;
    };
    std::unique_ptr<CQPSheetFrameCommands> table = SheetCommands(EQPSheetKind::kProjects, true);
    CQPSheetController* sheet = Sheet(EQPSheetKind::kProjects);
    ASSERT_NE(sheet->FindRow(alpha), nullptr);
    // The row is looked up through the project, because the document may list other projects
    // before Alpha.
    SelectRows(*sheet, {sheet->FindRow(alpha)->GetShownPosition()});
    table->RunCommand(kCmdEditCopy);
    const std::vector<IQPProject*> before = AllProjects();
    // Read after the copy and just before the paste, so the difference of one further down belongs
    // to the paste alone.
    const int32_t steps = document.GetStateUndoManager()->GetUndoCount();
    ASSERT_TRUE(Enabled(*table, kCmdEditPaste));

    table->RunCommand(kCmdEditPaste);

    const std::vector<IQPProject*> after = AllProjects();
    ASSERT_EQ(after.size(), before.size() + 1);
    IQPProject* copy = after.back();
    EXPECT_NE(copy, alpha);
    EXPECT_EQ(copy->GetName(), u"Alpha");
    EXPECT_EQ(items(copy), items(alpha));
    CQPGanttViewData* chart = document.GetGanttViewManager()->FindViewData(copy->GetObjectID());
    ASSERT_NE(chart, nullptr);
    // The chart's record must hold as many tasks as the outline has items; a chart created without
    // its rows would fail here.
    EXPECT_EQ(chart->GetController()->GetRecord()->tasks.size(), items(copy));
    EXPECT_EQ(document.GetStateUndoManager()->GetUndoCount(), steps + 1);
    document.Undo();
    // The pointers are compared, not only their number: the same projects have to remain in the
    // same order.
    EXPECT_EQ(AllProjects(), before);
}

TEST_F(ViewFrameCommandsTest, ShowProjectNeedsOneSelectedRowAndOpensThatProjectsGanttView) {
    Edit([this] {
        Projects()->AddProject()->SetName(u"Alpha");
        Projects()->AddProject()->SetName(u"Beta");
    });
    const std::vector<IQPProject*> projects = AllProjects();
    ASSERT_GE(projects.size(), 2u);
    std::unique_ptr<CQPSheetFrameCommands> table = SheetCommands(EQPSheetKind::kProjects, true);
    CQPSheetController& sheet = *Sheet(EQPSheetKind::kProjects);

    SelectRows(sheet, {1, 2});
    EXPECT_FALSE(Enabled(*table, kCmdShowProject));
    // With two rows selected there is no single project to open, so running the command must leave
    // shown_projects empty.
    table->RunCommand(kCmdShowProject);
    EXPECT_TRUE(shown_projects.empty());

    SelectRows(sheet, {2});
    ASSERT_TRUE(Enabled(*table, kCmdShowProject));
    // The expected id is read from the controller, so the test does not assume that grid rows and
    // the project iterator share one order.
    const int32_t selected = dynamic_cast<CQPProjectController&>(sheet).GetSelectedProjectId();
    ASSERT_GE(selected, 0);
    table->RunCommand(kCmdShowProject);
    EXPECT_EQ(shown_projects, std::vector<int32_t>{selected});

    // The document's Gantt view list numbers the projects in their order.
    CQPDocumentCommands::Services services;
    services.document = &document;
    CQPDocumentCommands commands(services);
    for (size_t i = 0; i < projects.size(); ++i) {
        // The command is the first id of the list plus the project's index: the first project gets
        // kCmdGanttViewListFirst itself, the third that value plus 2.
        EXPECT_EQ(GanttViewCommandOfProject(commands, projects[i]->GetObjectID()),
                  kCmdGanttViewListFirst + static_cast<int32_t>(i));
    }
    // An id that belongs to no project gives 0, which callers can tell from a command of the list.
    EXPECT_EQ(GanttViewCommandOfProject(commands, -1), 0);
}

TEST_F(ViewFrameCommandsTest, TheNetworkDiagramZoomsOnlyWhileTheDocumentDoesNotPrint) {
    CQPNetDiagramController* controller = document.GetNetDiagramViewData()->GetController();
    ASSERT_NE(controller, nullptr);
    CQPNetDiagramFrameCommands::Site site;
    site.controller = [controller] { return controller; };
    site.print = [this](int32_t id) { printed.push_back(id); };
    CQPNetDiagramFrameCommands table(std::move(site));
    EXPECT_FALSE(table.HandlesCommand(kCmdEditCopy));
    EXPECT_FALSE(table.HandlesCommand(kCmdInsertProject));

    // Zoom is checked relative to this value: Zoom In makes it steps + 1, the attempt while
    // printing leaves it there, and Zoom Out returns it to steps.
    const int32_t steps = controller->GetZoomSteps();
    for (int32_t id : CQPNetDiagramFrameCommands::CommandIds()) {
        EXPECT_TRUE(Enabled(table, id)) << id;
    }
    table.RunCommand(kCmdZoomIn);
    EXPECT_EQ(controller->GetZoomSteps(), steps + 1);

    document.SetPrinting(true);
    for (int32_t id : CQPNetDiagramFrameCommands::CommandIds()) {
        EXPECT_FALSE(Enabled(table, id)) << id;
    }
    table.RunCommand(kCmdZoomIn);
    table.RunCommand(kCmdFilePrint);
    EXPECT_EQ(controller->GetZoomSteps(), steps + 1);
    EXPECT_TRUE(printed.empty());
    document.SetPrinting(false);

    table.RunCommand(kCmdZoomOut);
    EXPECT_EQ(controller->GetZoomSteps(), steps);
    table.RunCommand(kCmdFilePrint);
    EXPECT_EQ(printed, std::vector<int32_t>{kCmdFilePrint});
}

// The keys of the sheets: what the frame decides for a key, and the command it then runs.
TEST(SheetFrameKeys, KeysRunTheirCommandOnlyForTheActiveControllerOutsideACellEdit) {
    // Marks a key the frame leaves alone. It differs from 0, which KeyCommand returns for a key
    // that is taken but runs nothing, such as Ctrl+C with nothing to copy.
    constexpr int32_t kPass = -1;
    constexpr int32_t kSwallowed = 0;
    struct Case {
        int32_t key;
        bool ctrl, shift, alt;
        bool active, editing, can_copy, can_paste;
        int32_t projects;   // the command in the project list (or pass / swallowed)
        int32_t resources;  // and in the resource sheet
    };
    const Case cases[] = {
        {kVkInsert, false, false, false, true, false, false, false, kCmdInsertProject,
         kCmdAddResource},
        {kVkDelete, false, false, false, true, false, false, false, kCmdDeleteProject,
         kCmdDeleteResource},
        {'C', true, false, false, true, false, true, false, kCmdEditCopy, kCmdEditCopy},
        {kVkInsert, true, false, false, true, false, true, false, kCmdEditCopy, kCmdEditCopy},
        {'C', true, false, false, true, false, false, false, kSwallowed, kSwallowed},
        {'V', true, false, false, true, false, false, true, kCmdEditPaste, kCmdEditPaste},
        {kVkInsert, false, true, false, true, false, false, true, kCmdEditPaste, kCmdEditPaste},
        {'X', true, false, false, true, false, true, false, kCmdEditCut, kCmdEditCut},
        {'X', true, false, false, true, false, false, false, kSwallowed, kSwallowed},
        // A cell edit, another active controller or other modifiers let the key pass.
        {kVkInsert, false, false, false, true, true, false, false, kPass, kPass},
        {'C', true, false, false, true, true, true, false, kPass, kPass},
        {kVkDelete, false, false, false, false, false, false, false, kPass, kPass},
        {'C', true, true, false, true, false, true, false, kPass, kPass},
        {kVkInsert, true, false, true, true, false, true, false, kPass, kPass},
        {'A', true, false, false, true, false, true, true, kPass, kPass},
    };
    for (const Case& c : cases) {
        // The decision depends on the key, its modifiers and these four flags, and not on the kind
        // of sheet.
        hmp::app::SGanttFrameKeyState state;
        state.controller_active = c.active;
        state.editing = c.editing;
        state.can_copy = c.can_copy;
        state.can_paste = c.can_paste;
        const EGanttFrameKey decision =
            hmp::app::DecideGanttFrameKey(c.key, c.ctrl, c.shift, c.alt, state);
        const std::pair<EQPSheetKind, int32_t> expected[] = {
            {EQPSheetKind::kProjects, c.projects}, {EQPSheetKind::kResources, c.resources}};
        for (const auto& sheet : expected) {
            // KeyCommand is asked only when the key was not passed on. One decision is then turned
            // into each sheet's own command: a plain Insert gives kCmdInsertProject in the project
            // list and kCmdAddResource in the resource sheet.
            const int32_t got = decision == EGanttFrameKey::kPass
                                    ? kPass
                                    : CQPSheetFrameCommands::KeyCommand(sheet.first, decision);
            EXPECT_EQ(got, sheet.second) << "key " << c.key << " ctrl " << c.ctrl << " shift "
                                         << c.shift << " editing " << c.editing;
        }
    }
}

}  // namespace
