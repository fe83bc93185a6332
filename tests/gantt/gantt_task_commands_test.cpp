// The Gantt task commands on a real model and grid: where new tasks go and what gets the focus,
// deletes, moves and indents as single undo steps with the selection kept, link chains,
// expansion steps, zoom targets, and the update tests read from the view.
#include <gtest/gtest.h>

#include <set>

#include "gantt/gantt_commands.h"
#include "gantt/gantt_dialogs.h"
#include "tests/gantt/gantt_command_fixture.h"
#include "tests/support/fake_dialog_registry.h"

namespace {

using hmp::gantt::test::GanttCommandFixture;

// Runs the commands against the fixture's model and grid. The helpers below turn links into text
// that can be compared and give readable names to tasks that a command created.
class GanttTaskCommandsTest : public ::testing::Test, public GanttCommandFixture {
protected:
    // Writes each link as "from->to:type", for example "A->B:2". The set makes the result
    // independent of the iteration order, but it would also fold two identical links into one.
    // Names are narrowed character by character, so they must be plain ASCII.
    std::set<std::string> LinkSet() {
        std::set<std::string> links;
        for (auto it = Links()->CreateIterator(); !it.IsDone(); it.Next()) {
            IQPLink* link = it.GetCurrent();
            std::string text;
            for (char16_t c : link->GetFromTask()->GetName()) {
                text.push_back(static_cast<char>(c));
            }
            text += "->";
            for (char16_t c : link->GetToTask()->GetName()) {
                text.push_back(static_cast<char>(c));
            }
            text += ":" + std::to_string(link->GetType());
            links.insert(text);
        }
        return links;
    }
    // Renames in a transaction of its own, so a test that counts the undo steps of a command
    // compares them before calling this.
    void Name(IQPTask* task, const char16_t* name) {
        Kernel()->BeginTransaction();
        task->SetName(name);
        Kernel()->EndTransaction();
    }
    // The new task of a command is the one without a name of ours.
    void NameNew(const char16_t* name) {
        // Starts at 1 because row 0 is the header.
        for (int32_t p = 1; p < Grid().GetRowCount(); ++p) {
            IQPTask* task = hmp::gantt::TaskOfRow(Grid().GetShownRow(p));
            // A name of more than two characters is taken for the default one, so tests that use
            // this helper must keep their own names as short as "B1". Each row that matches is
            // renamed.
            if (task && task->GetName().size() > 2) {
                Name(task, name);
            }
        }
    }
};

// Shows the two notations the tests rely on. Outline() puts children in parentheses, while Rows()
// lists the shown rows flat, so a collapsed phase changes only the latter.
TEST_F(GanttTaskCommandsTest, RowsFollowTheOutline) {
    IQPTask* b = Add(u"B");
    Add(u"B1", b);
    Add(u"C");
    EXPECT_EQ(Outline(), "B(B1) C");
    EXPECT_EQ(Rows(), "B B1 C");
}

TEST_F(GanttTaskCommandsTest, InsertWithoutFocusAppendsAtTheTopAndFocusesNothing) {
    Add(u"A");
    IQPTask* b = Add(u"B");
    Add(u"B1", b);
    // Taken after the setup, because adding tasks may record steps too. Only the difference made
    // by the command counts.
    const int32_t steps = Steps();
    ASSERT_EQ(commands.GetFocusedTask(), nullptr);
    commands.InsertNewTask();
    EXPECT_EQ(Steps(), steps + 1);
    NameNew(u"N");
    EXPECT_EQ(Outline(), "A B(B1) N");
    // (-1, -1) is the focus cell when nothing has the focus.
    EXPECT_EQ(Grid().GetFocusCell(), std::make_pair(-1, -1));
}

TEST_F(GanttTaskCommandsTest, InsertBeforeTheFocusedTaskAndFocusTheNewRow) {
    Add(u"A");
    IQPTask* b = Add(u"B");
    IQPTask* b1 = Add(u"B1", b);
    Focus(b, 2);
    commands.InsertNewTask();
    NameNew(u"N");
    EXPECT_EQ(Outline(), "A N B(B1)");
    // The focused task is dereferenced next, so a null one has to end the test here.
    ASSERT_NE(commands.GetFocusedTask(), nullptr);
    EXPECT_EQ(commands.GetFocusedTask()->GetObject()->GetName(), u"N");
    // A is at position 1 and the new row took B's former place at 2.
    EXPECT_EQ(Selected(), std::vector<int32_t>{2});
    // Inside a phase the new task goes before the focused subtask, under the same parent.
    Focus(b1);
    commands.InsertNewTask();
    NameNew(u"M");
    EXPECT_EQ(Outline(), "A N B(M B1)");
}

TEST_F(GanttTaskCommandsTest, AddNewSubtaskKeepsTheFocusOnTheParent) {
    IQPTask* a = Add(u"A");
    Add(u"B");
    Focus(a);
    commands.AddNewSubtask();
    NameNew(u"S");
    EXPECT_EQ(Outline(), "A(S) B");
    // A has become a phase, yet the focus stays on it and does not pass to the new subtask.
    EXPECT_EQ(commands.GetFocusedTask(), Item(a));
}

// The first two cases reach the same outline by different routes: P1 is an ordinary task, so its
// parent gets the new one, while P is a phase and takes it itself. With two rows selected neither
// decides the place.
TEST_F(GanttTaskCommandsTest, AddTaskToEndByWhatIsSelected) {
    struct Case {
        const char* name;
        std::vector<int> selected;  // 0 A, 1 P (phase), 2 P1
        const char* outline;
    } cases[] = {
        {"one ordinary task: a sibling at its parent's end", {2}, "A P(P1 P2 N)"},
        {"one phase: its last child", {1}, "A P(P1 P2 N)"},
        {"a top-level task: the end of the top level", {0}, "A P(P1 P2) N"},
        {"two rows: the end of the top level", {0, 2}, "A P(P1 P2) N"},
        {"nothing: the end of the top level", {}, "A P(P1 P2) N"},
    };
    for (const Case& c : cases) {
        // A fresh fixture for each case, so that tasks and selection from the case before cannot
        // leak in. The members of the test itself are not used here.
        GanttCommandFixture f;
        IQPTask* tasks[3] = {f.Add(u"A"), nullptr, nullptr};
        tasks[1] = f.Add(u"P");
        tasks[2] = f.Add(u"P1", tasks[1]);
        f.Add(u"P2", tasks[1]);
        f.Grid().ClearSelection();
        for (int i : c.selected) {
            // The case stores indexes into tasks, while the grid selects by shown position.
            f.Grid().SelectRow(f.PositionOf(tasks[i]));
        }
        f.commands.AddTaskToEnd();
        // The command gives the new task the focus, which is how it is found and named below
        // without NameNew.
        IQPTreeItem* focused = f.commands.GetFocusedTask();
        ASSERT_NE(focused, nullptr) << c.name;
        f.Kernel()->BeginTransaction();
        focused->GetObject()->SetName(u"N");
        f.Kernel()->EndTransaction();
        EXPECT_EQ(f.Outline(), c.outline) << c.name;
        EXPECT_EQ(f.Selected().size(), 1u) << c.name;
    }
}

TEST_F(GanttTaskCommandsTest, DeletingAPhaseWithItsSubtaskSelectedDeletesOnceInOneStep) {
    Add(u"A");
    IQPTask* p = Add(u"P");
    IQPTask* p1 = Add(u"P1", p);
    Add(u"C");
    // P1 is selected along with its parent. Deleting P already removes it, so the command must not
    // try to delete it a second time.
    Select({p, p1});
    const int32_t steps = Steps();
    commands.DeleteSelectedTasks();
    EXPECT_EQ(Outline(), "A C");
    EXPECT_EQ(Rows(), "A C");
    EXPECT_EQ(Steps(), steps + 1);
    // A single undo has to bring back the phase together with its subtask, in the model and in the
    // grid.
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Outline(), "A P(P1) C");
    EXPECT_EQ(Rows(), "A P P1 C");
}

TEST_F(GanttTaskCommandsTest, AfterDeleteTheFocusStaysInPlaceOrOnTheLastRow) {
    IQPTask* a = Add(u"A");
    IQPTask* b = Add(u"B");
    IQPTask* c = Add(u"C");
    // Focus without a third argument also selects the row, which is what gives the delete command
    // its target.
    Focus(b, 2);
    commands.DeleteSelectedTasks();
    // C moved up into B's place; the column stays.
    EXPECT_EQ(Grid().GetFocusCell(), std::make_pair(2, 2));
    EXPECT_EQ(commands.GetFocusedTask(), Item(c));
    Focus(c, 3);
    commands.DeleteSelectedTasks();
    // C was the last row, at position 2. No row follows into its place, so the focus falls back to
    // A at 1 and keeps column 3.
    EXPECT_EQ(Grid().GetFocusCell(), std::make_pair(1, 3));
    EXPECT_EQ(commands.GetFocusedTask(), Item(a));
    Focus(a, 1);
    commands.DeleteSelectedTasks();
    EXPECT_EQ(Grid().GetFocusCell(), std::make_pair(-1, -1));
    // Only the header row is left.
    EXPECT_EQ(Grid().GetRowCount(), 1);
}

TEST_F(GanttTaskCommandsTest, MoveDownMovesOnlyThePhaseAndKeepsSelectionAndFocus) {
    IQPTask* p = Add(u"P");
    IQPTask* p1 = Add(u"P1", p);
    Add(u"C");
    Select({p, p1});
    // The false keeps the selection of both rows, where the default would reduce it to P1.
    Focus(p1, 2, false);
    const int32_t steps = Steps();
    commands.MoveTasksDown();
    EXPECT_EQ(Outline(), "C P(P1)");
    EXPECT_EQ(Steps(), steps + 1);
    // P changes places with C and P1 goes along inside it. Moving P1 on its own as well would
    // break the outline. The shown order is now C 1, P 2, P1 3, so the selection has moved from 1
    // and 2 to 2 and 3.
    EXPECT_EQ(Selected(), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(Grid().GetFocusCell(), std::make_pair(PositionOf(p1), 2));
    commands.MoveTasksUp();
    EXPECT_EQ(Outline(), "P(P1) C");
    EXPECT_EQ(Selected(), (std::vector<int32_t>{1, 2}));
}

TEST_F(GanttTaskCommandsTest, IndentAndOutdentAreOneStepAndOutdentReselectsByLine) {
    Add(u"A");
    IQPTask* b = Add(u"B");
    IQPTask* c = Add(u"C");
    Select({b, c});
    Focus(c, 1, false);
    int32_t steps = Steps();
    commands.IndentTasks();
    // B and C both become children of A. C does not end up under B, although B is the row directly
    // above it.
    EXPECT_EQ(Outline(), "A(B C)");
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{2, 3}));
    steps = Steps();
    commands.OutdentTasks();
    // The order matters here: outdenting B and then C to the place right after A would give A C B.
    EXPECT_EQ(Outline(), "A B C");
    EXPECT_EQ(Steps(), steps + 1);
    // The rows are the same lines before and after, since neither command changes the shown order.
    EXPECT_EQ(Selected(), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(commands.GetFocusedTask(), Item(c));
    ASSERT_TRUE(Undo().Undo());
    // Undo takes back only the outdent, so the indent was a separate step.
    EXPECT_EQ(Outline(), "A(B C)");
}

TEST_F(GanttTaskCommandsTest, FinishStartChainRetypesAddsAndNeverSkipsAhead) {
    IQPTask* a = Add(u"A");
    IQPTask* b = Add(u"B");
    IQPTask* c = Add(u"C");
    Kernel()->BeginTransaction();
    // AddLink answers 0 on success. The link starts with type 0 so that the command, which uses
    // type 2, has something to change.
    ASSERT_EQ(Links()->AddLink(a, b, 0, 0.0, 2, true), 0);
    Kernel()->EndTransaction();
    Select({a, b, c});
    const int32_t steps = Steps();
    ASSERT_TRUE(commands.Execute(kGanttCmdLinkFinishStart));
    // The chain pairs neighbours only: A with B, then B with C. A->B is retyped in place, not
    // doubled, and no A->C appears.
    EXPECT_EQ(LinkSet(), (std::set<std::string>{"A->B:2", "B->C:2"}));
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_TRUE(Undo().Undo());
    // One undo both restores the old type and removes the added link.
    EXPECT_EQ(LinkSet(), (std::set<std::string>{"A->B:0"}));
}

TEST_F(GanttTaskCommandsTest, ARefusedPairIsSkippedAndTheRestOfTheChainLinked) {
    IQPTask* a = Add(u"A");
    IQPTask* b = Add(u"B");
    IQPTask* c = Add(u"C");
    // B -> A exists, so A -> B would close a cycle.
    Kernel()->BeginTransaction();
    ASSERT_EQ(Links()->AddLink(b, a, 2, 0.0, 2, true), 0);
    Kernel()->EndTransaction();
    Select({a, b, c});
    commands.LinkSelectedTasks(2);
    // B->A stays as it was, neither reversed nor replaced, and the refusal does not end the loop
    // before B and C are paired.
    EXPECT_EQ(LinkSet(), (std::set<std::string>{"B->A:2", "B->C:2"}));
}

TEST_F(GanttTaskCommandsTest, UnlinkRemovesLinksBothWaysAmongTheSelectionOnly) {
    IQPTask* a = Add(u"A");
    IQPTask* b = Add(u"B");
    IQPTask* c = Add(u"C");
    IQPTask* d = Add(u"D");
    Kernel()->BeginTransaction();
    Links()->AddLink(a, b, 2, 0.0, 2, true);
    // Runs against the order of the selection, so looking only from earlier to later rows would
    // miss it.
    Links()->AddLink(c, b, 0, 0.0, 2, true);
    // D is not selected, so this link has only one end in the selection and must survive.
    Links()->AddLink(c, d, 2, 0.0, 2, true);
    Kernel()->EndTransaction();
    Select({a, b, c});
    const int32_t steps = Steps();
    ASSERT_TRUE(commands.Execute(kGanttCmdUnlinkTasks));
    EXPECT_EQ(LinkSet(), (std::set<std::string>{"C->D:2"}));
    EXPECT_EQ(Steps(), steps + 1);
}

TEST_F(GanttTaskCommandsTest, MilestoneAndDeadlineToggleInOneStepEach) {
    IQPTask* a = Add(u"A");
    IQPTask* b = Add(u"B");
    Select({a, b});
    int32_t steps = Steps();
    commands.ToggleMilestone();
    EXPECT_TRUE(a->IsMilestone());
    EXPECT_TRUE(b->IsMilestone());
    EXPECT_EQ(Steps(), steps + 1);
    // Makes both tasks ordinary again before the deadline part. The step count is read again below
    // because of this undo.
    Undo().Undo();
    Select({a});
    steps = Steps();
    commands.ToggleDeadline();
    EXPECT_TRUE(a->HasDeadline());
    // A newly switched on deadline starts at the task's design finish date.
    EXPECT_DOUBLE_EQ(a->GetDeadline(), a->GetDesignFinishDate());
    EXPECT_EQ(Steps(), steps + 1);
    // One undo takes the flag and the date back together.
    ASSERT_TRUE(Undo().Undo());
    EXPECT_FALSE(a->HasDeadline());
}

TEST_F(GanttTaskCommandsTest, CollapseAndExpandAllTouchEveryPhaseAndOnlyPhases) {
    IQPTask* p = Add(u"P");
    IQPTask* p1 = Add(u"P1", p);
    Add(u"P11", p1);
    IQPTask* q = Add(u"Q");
    Add(u"Q1", q);
    Add(u"R");
    commands.CollapseAllSummaryRows();
    EXPECT_EQ(Rows(), "P Q R");
    // The row list cannot show this, because P1 is hidden inside P either way. The node's own
    // state proves that nested phases are collapsed too.
    EXPECT_FALSE(view.FindRowNode(Item(p1))->IsExpanded());
    commands.ExpandAllSummaryRows();
    EXPECT_EQ(Rows(), "P P1 P11 Q Q1 R");
    // Show and hide work on the selected phases only.
    Select({q, p1});
    commands.HideSubtasks();
    EXPECT_EQ(Rows(), "P P1 Q R");
    // Collapsing moved Q up; the selection holds shown positions, so select again.
    Select({q, p1});
    commands.ShowSubtasks();
    EXPECT_EQ(Rows(), "P P1 P11 Q Q1 R");
}

TEST_F(GanttTaskCommandsTest, ZoomWithoutFocusScrollsToTheFirstShownTaskElseTheRoot) {
    CQPTimeScale& scale = *view.GetTimeScale();
    // A reference to the host's live record, so each later scroll shows up in it. It is not
    // cleared between the two parts, hence the sizes 1 and 2.
    const auto& scrolled = view.host_.scrolledTo;
    // No task: the root's start, one bottom-tier step back.
    double expected = Project()->GetRootTask()->GetDesignStartDate();
    commands.ZoomIn();
    // StepDate changes expected in place, and the negative count steps back. It has to run after
    // ZoomIn, because the step depends on the bottom tier as the zoom left it.
    CQPTimeScale::StepDate(scale.GetBottomTierUnits(), -scale.GetBottomTierCount(), expected,
                           scale.GetWeekStart());
    ASSERT_EQ(scrolled.size(), 1u);
    EXPECT_NEAR(scrolled.back().x, scale.DateToX(expected), 1e-6);
    EXPECT_EQ(view.relayouts, 1);

    IQPTask* a = Add(u"A");
    IQPTask* b = Add(u"B");
    Kernel()->BeginTransaction();
    // B starts later than A but is moved above it. This separates the first shown task, which is
    // the one wanted, from the earliest one.
    b->SetStartDate(a->GetDesignStartDate() + 30.0);
    Kernel()->EndTransaction();
    Kernel()->BeginTransaction();
    Item(b)->MoveUp();
    Kernel()->EndTransaction();
    ASSERT_EQ(Rows(), "B A");
    commands.ZoomOut();
    expected = b->GetDesignStartDate();
    CQPTimeScale::StepDate(scale.GetBottomTierUnits(), -scale.GetBottomTierCount(), expected,
                           scale.GetWeekStart());
    ASSERT_EQ(scrolled.size(), 2u);
    EXPECT_NEAR(scrolled.back().x, scale.DateToX(expected), 1e-6);
}

TEST_F(GanttTaskCommandsTest, UpdateTestsReadTheView) {
    IQPTask* a = Add(u"A");
    IQPTask* b = Add(u"B");
    // Focus on the header row: no focused task.
    Grid().SelectRow(1);
    EXPECT_EQ(commands.GetFocusedTask(), nullptr);
    // These commands act on the focused task, so without one they are all disabled. Inserting a
    // task does not need one and stays enabled.
    for (int32_t id : {kGanttCmdAddSubtask, kGanttCmdMoveDown, kGanttCmdIndent, kGanttCmdMilestone,
                       kGanttCmdDeadline, kGanttCmdTaskInformation, kGanttCmdGoToSelectedTask}) {
        EXPECT_FALSE(commands.Update(id).enabled) << id;
    }
    EXPECT_TRUE(commands.Update(kGanttCmdInsertTask).enabled);
    // Only one row is selected, and a link needs a pair.
    EXPECT_FALSE(commands.Update(kGanttCmdLinkFinishStart).enabled);
    Select({a, b});
    Focus(b, 1, false);
    EXPECT_TRUE(commands.Update(kGanttCmdLinkFinishStart).enabled);
    EXPECT_TRUE(commands.Update(kGanttCmdIndent).enabled);
    // B is the last task, so there is no place to move it down to, though it can still be indented
    // under A.
    EXPECT_FALSE(commands.Update(kGanttCmdMoveDown).enabled);
    document.SetPrinting(true);
    for (const SQLGanttCommandInfo& info : GanttCommandTable()) {
        EXPECT_FALSE(commands.Update(info.id).enabled) << info.id;
    }
    // The operations that change the outline refuse while printing, even when called.
    commands.IndentTasks();
    EXPECT_EQ(Outline(), "A B");
    EXPECT_FALSE(commands.Execute(kGanttCmdInsertTask));
}

TEST_F(GanttTaskCommandsTest, InsertProjectOffersOnlyProjectsTiedNeitherWay) {
    Add(u"A");
    // The only project is the current one, which cannot be inserted into itself.
    EXPECT_FALSE(commands.CanInsertProjectIntoProject());
    Kernel()->BeginTransaction();
    IQPProject* other = GetProjectManager(Kernel()->GetObjectManager())->AddProject();
    IQPProject* third = GetProjectManager(Kernel()->GetObjectManager())->AddProject();
    Kernel()->EndTransaction();
    EXPECT_TRUE(commands.CanInsertProjectIntoProject());
    // The other project is inserted here; the third holds this one.
    Kernel()->BeginTransaction();
    other->GetRootTask()->InsertIntoProject(-1, Root());
    // Makes this project part of the third one. Inserting the third here would then close a
    // circle, so it must not be offered.
    Project()->GetRootTask()->InsertIntoProject(-1, third->GetTreeItemManager()->GetRootItem());
    Kernel()->EndTransaction();
    // Makes sure that the insertion took effect, so the refusal below rests on real ties between
    // the projects.
    ASSERT_NE(other->GetRootTask()->GetTreeItemInProject(Project()), nullptr);
    EXPECT_FALSE(commands.CanInsertProjectIntoProject());
}

}  // namespace

namespace {

// Stands in for the project dialog. The setters record what the command passed in, and the getters
// return what the test chose beforehand.
class FakeProjectDialog : public IQLDialogControllerBase, public IQLSelectProjectDialog {
public:
    int32_t DoModal() override { return answer; }
    void SetTaskFocused(bool f) override { focused = f; }
    void SetProjects(const std::vector<IQPProject*>& p) override { offered = p; }
    IQPProject* GetChosenProject() const override { return chosen; }
    bool InsertUnderFocusedTask() const override { return under; }

    // DoModal returns this: 1 accepts the choice, 2 cancels it.
    int32_t answer = 1;
    bool focused = false;
    bool under = false;
    IQPProject* chosen = nullptr;
    std::vector<IQPProject*> offered;
};

// Hears kernel events while registered; counts what it heard.
class FakeInfoDialog : public IQLDialogControllerBase,
                       public IQLTaskInfoDialog,
                       public CZREventListenerT<CZREventEnum> {
public:
    int32_t DoModal() override {
        // Runs the test's action while the dialog counts as open. The check is needed because
        // calling an empty std::function throws.
        if (during) {
            during();
        }
        return 1;
    }
    void SetTasks(const std::vector<IQPTreeItem*>& i, CZRKernel<ql_ClassID>*) override {
        items = i;
    }
    void SetPage(int32_t p) override { page = p; }
    // The dialog is its own listener, so the command can register it without knowing its type.
    CZREventListenerT<CZREventEnum>* GetKernelListener() override { return this; }
    int32_t OnBatchEnd(const Batch&) override {
        ++batches;
        return 0;
    }

    std::function<void()> during;
    std::vector<IQPTreeItem*> items;
    // -1 shows that no page was ever set.
    int32_t page = -1;
    int32_t batches = 0;
};

TEST_F(GanttTaskCommandsTest, AChosenProjectGoesToTheEndOrBeforeTheFocusedTask) {
    IQPTask* a = Add(u"A");
    Add(u"B");
    Kernel()->BeginTransaction();
    IQPProject* other = GetProjectManager(Kernel()->GetObjectManager())->AddProject();
    other->GetRootTask()->SetName(u"O");
    Kernel()->EndTransaction();
    FakeProjectDialog dialog;
    // The commands find the dialog by its id in the registry, so the fake takes the place of the
    // real one.
    hmp::test::FakeDialogRegistry registry{{hmp::gantt::dialogs::kSelectProject, &dialog}};
    commands.SetDialogRegistry(&registry);
    dialog.chosen = other;
    // No focus: the end of the top level (the model alone would put it first).
    commands.InsertProjectIntoProject();
    // The current project is not among those offered.
    EXPECT_EQ(dialog.offered, std::vector<IQPProject*>{other});
    EXPECT_FALSE(dialog.focused);
    EXPECT_EQ(Outline(), "A B O");
    // Undone, then with B focused and the choice not set: before B.
    ASSERT_TRUE(Undo().Undo());
    // The child at index 1 is B. It is looked up in the tree because the pointer from Add was not
    // kept.
    Focus(Root()->GetChild(1)->GetObject());
    commands.InsertProjectIntoProject();
    EXPECT_TRUE(dialog.focused);
    EXPECT_EQ(Outline(), "A O B");
    ASSERT_TRUE(Undo().Undo());
    // Cancelled: nothing.
    dialog.answer = 2;
    commands.InsertProjectIntoProject();
    EXPECT_EQ(Outline(), "A B");
    (void)a;
}

TEST_F(GanttTaskCommandsTest, TheTaskDialogHearsTheKernelOnlyWhileItRuns) {
    IQPTask* a = Add(u"A");
    Focus(a);
    FakeInfoDialog dialog;
    hmp::test::FakeDialogRegistry registry{{hmp::gantt::dialogs::kTaskInformation, &dialog}};
    commands.SetDialogRegistry(&registry);
    // The rename happens inside DoModal, which is the only time the dialog should be registered.
    dialog.during = [&] { Name(a, u"A2"); };
    ASSERT_TRUE(commands.Execute(kGanttCmdPredecessors));
    // The predecessors command opens the task information dialog, but on page 2.
    EXPECT_EQ(dialog.page, 2);
    EXPECT_EQ(dialog.items, std::vector<IQPTreeItem*>{Item(a)});
    // One transaction reaches the listener as one batch.
    EXPECT_EQ(dialog.batches, 1);
    Name(a, u"A3");
    // The second rename comes after the dialog closed. The count stays at 1, so the command has
    // removed the listener again.
    EXPECT_EQ(dialog.batches, 1);
}

}  // namespace
