// What the Gantt controller does with the grid's and the document's notifications: Enter on
// the last row appends one task, the workspace change writes every cell again, and the panes
// get the selected tasks.

#include <string>
#include <vector>

#include "gantt/gantt_controller_view.h"
#include "gantt/gantt_rows.h"
#include "gantt/gantt_task_commands.h"
#include "model/outline/tree_item_manager_interface.h"
#include "reports/format_manager.h"
#include "tests/gantt/gantt_controller_fixture.h"
#include "tests/support/fake_dialog_registry.h"
#include "views/pane_dialogs.h"
#include "views/sheet_dialogs.h"
#include "views/task_info_dialog.h"

namespace hmp::gantt::test {
namespace {

constexpr int32_t kKeyEnter = 13;

// The three panes that follow the selection, each noting what it was last given.
class RecordingGeneral : public IQLDialogControllerBase, public IQPTaskInfoDialogController {
public:
    int32_t DoModal() override { return 0; }
    // Keeps only the latest call's values, while calls counts them, so a test can tell a repeated
    // refresh with the same tasks from none at all.
    void SetTasks(const std::vector<IQPTreeItem*>& tasks, CZRKernel<ql_ClassID>* kernel,
                  IQLFormatManager* formats) override {
        items = tasks;
        given_kernel = kernel;
        given_formats = formats;
        ++calls;
    }
    int32_t DoModalAtPage(int32_t) override { return 0; }
    CZREventListenerT<CZREventEnum>* GetEventListener() override { return nullptr; }

    std::vector<IQPTreeItem*> items;
    CZRKernel<ql_ClassID>* given_kernel = nullptr;
    IQLFormatManager* given_formats = nullptr;
    int32_t calls = 0;
};

class RecordingNotes : public IQLDialogControllerBase, public IQLNotePane {
public:
    int32_t DoModal() override { return 0; }
    void SetItems(const std::vector<IQPTreeItem*>& given, CZRKernel<ql_ClassID>*) override {
        items = given;
        ++calls;
    }
    // Ignored, since these tests follow only the tree items given to the pane.
    void SetResources(const std::vector<IQPResource*>&, CZRKernel<ql_ClassID>*) override {}

    std::vector<IQPTreeItem*> items;
    int32_t calls = 0;
};

class RecordingAssignments : public IQLDialogControllerBase, public IQLAssignmentPane {
public:
    int32_t DoModal() override { return 0; }
    void SetTasks(const std::vector<IQPTreeItem*>& given, CZRKernel<ql_ClassID>*, int32_t r,
                  int32_t invalid) override {
        items = given;
        reload = r;
        invalid_view = invalid;
        ++calls;
    }

    std::vector<IQPTreeItem*> items;
    // Both flags start at -1, a value the tests don't expect from the controller, so 0 or 1 proves
    // that the pane was really called.
    int32_t reload = -1;
    int32_t invalid_view = -1;
    int32_t calls = 0;
};

// Joins the controller to the task commands and, on request, to the recording panes. Whatever the
// controller is given here points into this object and must be taken back before it goes.
class GanttControllerNotify : public GanttFixture {
protected:
    GanttControllerNotify() {
        // The controller reports Enter on the last row through this handler, and the command does
        // the actual appending.
        controller->SetAppendTaskHandler([this] { commands.AddTaskToEnd(); });
    }
    ~GanttControllerNotify() override {
        // The controller lives in the base class and outlasts the panes, the registry and the
        // commands declared here. It is deactivated and its registry and handler are cleared
        // before those members are destroyed.
        CQPViewController::ActivateController(controller, false);
        controller->SetDialogRegistry(nullptr);
        controller->SetAppendTaskHandler(nullptr);
    }
    // The panes are given tree items and not tasks, so expected lists are built through this.
    IQPTreeItem* Item(IQPTask* task) { return task->GetTreeItemInProject(project); }
    int32_t PositionOf(IQPTask* task) {
        CZRGridControlRow* row = RowOf(task);
        return row ? row->GetShownPosition() : -1;
    }
    int32_t Steps() { return doc.Undo().GetUndoCount(); }
    // "A B(B1 B2) C": names depth first, children in brackets.
    std::string Outline(IQPTreeItem* item) {
        // Only the children are written, so the root's own name doesn't appear. A phase P with two
        // subtasks gives "P", then the recursive call adds "(P1 P2)". Names are narrowed and
        // should be ASCII.
        std::string text;
        for (int32_t i = 0; i < item->GetChildCount(); ++i) {
            IQPTreeItem* child = item->GetChild(i);
            const std::u16string name = child->GetObject()->GetName();
            text += (text.empty() ? "" : " ") + std::string(name.begin(), name.end());
            if (child->GetChildCount() > 0) {
                text += "(" + Outline(child) + ")";
            }
        }
        return text;
    }
    // Without this call the controller has no registry, so tests that aren't about the panes leave
    // them out.
    void Watch() { controller->SetDialogRegistry(&registry); }

    CQLGanttControllerView view{controller};
    CQLGanttTaskCommands commands{&view};
    RecordingGeneral general;
    RecordingNotes notes;
    RecordingAssignments assignments;
    // Holds the addresses of the three panes and is therefore declared after them.
    hmp::test::FakeDialogRegistry registry{{hmp::views::panes::kGeneral, &general},
                                           {hmp::views::panes::kNotes, &notes},
                                           {hmp::views::dialogs::kAssignmentPane, &assignments}};
};

// Runs two cases on one document. The new task joins the parent of the last row: inside P after
// P2, or at the top level after A.
TEST_F(GanttControllerNotify, EnterOnTheLastRowAppendsOneTaskFocusedAloneInTheSameColumn) {
    struct Case {
        const char* what;
        bool last_in_phase;  // else a top-level task is the last row
        const char* outline;
    };
    const Case cases[] = {
        {"a subtask last", true, "A P(P1 P2 new)"},
        {"a top-level task last", false, "P(P1 P2) A new"},
    };
    for (const Case& c : cases) {
        IQPTask* p = AddTask(u"P");
        AddTask(u"P1", kMonday, 2.0, p);
        IQPTask* p2 = AddTask(u"P2", kMonday, 2.0, p);
        IQPTask* a = AddTask(u"A");
        if (c.last_in_phase) {
            // Moving A above P makes the rows A, P, P1, P2, so a subtask is last.
            Edit([&] { Item(a)->MoveUp(); });
        }
        IQPTask* last = c.last_in_phase ? p2 : a;
        // Checks the starting point, since this test is about Enter on the last row. The count
        // includes the header: with four tasks it is 5 and the last position is 4.
        ASSERT_EQ(PositionOf(last), Grid().GetRowCount() - 1) << c.what;
        // The last row alone selected, the focus on it in the Duration column, and another
        // row added to the selection.
        ASSERT_TRUE(Grid().SetFocusCell(PositionOf(last), 4, true, true));
        // Taken after the setup, whose own edits would otherwise be counted with the key press.
        const int32_t steps = Steps();
        const size_t entries = TaskEntries();

        Grid().OnKeyDown(kKeyEnter, 0);

        // Ends the test if nothing was added, because the last row would then be the old one and
        // the checks below would examine the wrong task.
        ASSERT_EQ(TaskEntries(), entries + 1) << c.what;
        EXPECT_EQ(Steps(), steps + 1) << c.what;
        const int32_t end = Grid().GetRowCount() - 1;
        IQPTask* added = hmp::gantt::TaskOfRow(Grid().GetShownRow(end));
        ASSERT_NE(added, nullptr) << c.what;
        // Column 4 again, so the user can go on typing in the column Enter was pressed in.
        EXPECT_EQ(Grid().GetFocusCell(), std::make_pair(end, 4)) << c.what;
        std::vector<int32_t> selected;
        Grid().GetSelectedRows(selected);
        // The earlier selection must be gone, leaving the new row alone selected.
        EXPECT_EQ(selected, std::vector<int32_t>{end}) << c.what;
        // Replaces the generated name, so the expected outline doesn't depend on how new tasks are
        // named.
        Edit([&] { added->SetName(u"new"); });
        EXPECT_EQ(Outline(project->GetTreeItemManager()->GetRootItem()), c.outline) << c.what;
        // The next case starts from an empty project.
        Edit([&] {
            // Deletes index 0 until the root is empty, because the remaining children move forward
            // each time. A phase takes its subtasks with it.
            while (project->GetTreeItemManager()->GetRootItem()->GetChildCount() > 0) {
                project->GetRootTask()->DeleteChildTask(0);
            }
        });
    }
}

// Cells hold finished text, so a new currency symbol shows only after the controller writes them
// again.
TEST_F(GanttControllerNotify, TheWorkspaceChangeWritesTheCostCellsInTheNewCurrency) {
    CQLFormatManager formats;
    formats.SetCurrencySymbol(u"$");
    // The controller keeps using this local object, so it is cleared at the end of the test.
    controller->SetFormatManager(&formats);
    IQPTask* task = AddTask(u"A");
    Edit([&] { task->SetBaseCost(12.5); });
    const std::u16string dollars = Cell(task, CQPGanttController::kColBaseCost);
    // Without a dollar sign to begin with, its absence later would prove nothing.
    ASSERT_NE(dollars.find(u"$"), std::u16string::npos);

    formats.SetCurrencySymbol(u"EUR");
    // Other document messages leave the cells alone.
    CQPNotificationDocumentMessage other(7);
    // Goes out through the document's broadcaster, the way the controller hears messages in normal
    // use.
    doc.GetViewBroadcaster()->BroadcastMessage(&other);
    EXPECT_EQ(Cell(task, CQPGanttController::kColBaseCost), dollars);

    CQPNotificationDocumentMessage changed(CQPNotificationDocumentMessage::kWorkspaceChanged);
    // Called directly and not broadcast, because the return value matters: false lets the message
    // travel on.
    EXPECT_FALSE(controller->OnNotify(doc.GetViewBroadcaster(), &changed))
        << "the other views hear it too";
    const std::u16string euros = Cell(task, CQPGanttController::kColBaseCost);
    EXPECT_NE(euros.find(u"EUR"), std::u16string::npos);
    // The old symbol must be gone too, which shows that the text was replaced and not added to.
    EXPECT_EQ(euros.find(u"$"), std::u16string::npos);
    // Has to happen before formats goes out of scope, as the controller outlives it.
    controller->SetFormatManager(nullptr);
}

// Covers the two ways the panes are refreshed, a mouse release in the grid and a batch end, and
// the printing state that stops them.
TEST_F(GanttControllerNotify, ThePanesGetTheSelectedTasksFromAClickAndFromEditsWhileActive) {
    IQPTask* a = AddTask(u"A");
    IQPTask* b = AddTask(u"B");
    IQPTask* c = AddTask(u"C");
    Watch();
    // A click in the grid: the selected rows' items in row order, whatever the active view.
    Grid().SetFocusCell(PositionOf(c), 1, true, true);
    // A is selected after C, yet A is expected first, so the list follows the rows and not the
    // order of the clicks.
    Grid().SelectRow(PositionOf(a));
    // Selecting rows isn't enough here; the release of the mouse is what completes the click.
    Grid().NotifyMouseReleased();
    const std::vector<IQPTreeItem*> picked{Item(a), Item(c)};
    EXPECT_EQ(general.items, picked);
    EXPECT_EQ(general.given_kernel, doc.GetKernel());
    EXPECT_EQ(notes.items, picked);
    EXPECT_EQ(assignments.items, picked);
    EXPECT_EQ(assignments.reload, 1);
    EXPECT_EQ(assignments.invalid_view, 0);

    // An edit's batch end refreshes the panes only while this is the active view.
    const int32_t calls = assignments.calls;
    Edit([&] { b->SetName(u"B2"); });
    // The controller isn't active yet, so renaming B must not reach the panes.
    EXPECT_EQ(assignments.calls, calls);
    CQPViewController::ActivateController(controller, true);
    // Counted again after activation, so a refresh caused by activating the view isn't mistaken
    // for one caused by the edit.
    const int32_t active_calls = assignments.calls;
    Edit([&] { b->SetName(u"B3"); });
    EXPECT_EQ(assignments.calls, active_calls + 1);
    // B was edited but isn't selected, so the panes still get A and C.
    EXPECT_EQ(general.items, picked);

    // Nothing reaches them while the document prints.
    doc.SetPrinting(true);
    // The selection really changes, so a refresh now would hand over an empty list and the checks
    // below would notice it.
    Grid().ClearSelection();
    Grid().NotifyMouseReleased();
    doc.SetPrinting(false);
    EXPECT_EQ(assignments.items, picked);
    EXPECT_EQ(notes.items, picked);
}

}  // namespace
}  // namespace hmp::gantt::test
