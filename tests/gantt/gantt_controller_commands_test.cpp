// The task commands over the real Gantt controller: its batch end keeps rows and bars in step
// with each command, and one undo takes a command back with its rows, bars and links.
#include <gtest/gtest.h>

#include <string>

#include "gantt/gantt_controller_view.h"
#include "gantt/gantt_rows.h"
#include "gantt/gantt_task_commands.h"
#include "tests/gantt/gantt_controller_fixture.h"

namespace {

// Puts the task commands on the fixture's controller and adds readers that turn rows and bars into
// values a test can compare before a command, after it and after its undo.
class GanttControllerCommandsTest : public hmp::gantt::test::GanttFixture {
protected:
    // The names of the shown rows below the header, top to bottom.
    std::string Rows() {
        // Position 0 is the header, so the loop starts at 1. A row without a task shows up as "?",
        // and names are narrowed character by character, so tests should use plain ASCII names.
        std::string text;
        for (int32_t p = 1; p < Grid().GetRowCount(); ++p) {
            IQPTask* task = hmp::gantt::TaskOfRow(Grid().GetShownRow(p));
            if (!text.empty()) {
                text += ' ';
            }
            for (char16_t c : task ? task->GetName() : std::u16string(u"?")) {
                text.push_back(static_cast<char>(c));
            }
        }
        return text;
    }
    // The answer is -1 when the task has no row, for instance after it was deleted.
    int32_t PositionOf(IQPTask* task) {
        CZRGridControlRow* row = RowOf(task);
        return row ? row->GetShownPosition() : -1;
    }
    // Every row's task has a bar, and nothing else has one.
    bool BarsMatchRows() {
        // The loop proves that each shown row has a task with a bar. Comparing the counts then
        // proves the reverse, that no task entry is left without a row.
        size_t rows = 0;
        for (int32_t p = 1; p < Grid().GetRowCount(); ++p) {
            IQPTask* task = hmp::gantt::TaskOfRow(Grid().GetShownRow(p));
            if (!task || !Entry(task) || !Entry(task)->bar) {
                return false;
            }
            ++rows;
        }
        return rows == TaskEntries();
    }
    int32_t Steps() { return doc.Undo().GetUndoCount(); }

    // Members are built in this order, and commands takes the address of view, so view has to come
    // first.
    CQLGanttControllerView view{controller};
    CQLGanttTaskCommands commands{&view};
};

// Each step runs its command, undoes it, then runs it again, so the next step starts from the
// changed outline.
TEST_F(GanttControllerCommandsTest, EachEditIsOneStepAndOneUndoRestoresRowsAndBars) {
    AddTask(u"A");
    IQPTask* b = AddTask(u"B");
    AddTask(u"C");
    ASSERT_EQ(Rows(), "A B C");
    struct Step {
        const char* name;
        int32_t command;
        const char* after;
    } steps[] = {
        {"insert before B", kGanttCmdInsertTask, "A Task5 B C"},
        {"indent B", kGanttCmdIndent, "A Task5 B C"},
        {"outdent B", kGanttCmdOutdent, "A Task5 B C"},
        {"delete B", kGanttCmdDeleteTasks, "A Task5 C"},
    };
    for (const Step& s : steps) {
        // The position is looked up each time because rows move: B starts at position 2 and stands
        // at 3 once a task is inserted before it.
        ASSERT_TRUE(Grid().SetFocus(PositionOf(b), 1, true)) << s.name;
        const std::string before = Rows();
        const int32_t undo_steps = Steps();
        ASSERT_TRUE(commands.Execute(s.command)) << s.name;
        EXPECT_EQ(Steps(), undo_steps + 1) << s.name;
        EXPECT_EQ(Rows(), s.after) << s.name;
        EXPECT_TRUE(BarsMatchRows()) << s.name;
        // Undoing the deletion must bring back the same task object, because the pointer b is used
        // again below.
        ASSERT_TRUE(doc.Undo().Undo()) << s.name;
        EXPECT_EQ(Rows(), before) << s.name;
        EXPECT_TRUE(BarsMatchRows()) << s.name;
        // Done again, for the next step to build on.
        ASSERT_TRUE(Grid().SetFocus(PositionOf(b), 1, true)) << s.name;
        ASSERT_TRUE(commands.Execute(s.command)) << s.name;
        EXPECT_EQ(Rows(), s.after) << s.name;
    }
}

// Column 2 is focused so that a focus put back in another column would be noticed.
TEST_F(GanttControllerCommandsTest, IndentNestsTheRowAndTheKeeperKeepsTheFocus) {
    AddTask(u"A");
    IQPTask* b = AddTask(u"B");
    ASSERT_TRUE(Grid().SetFocus(PositionOf(b), 2, true));
    ASSERT_TRUE(commands.Execute(kGanttCmdIndent));
    EXPECT_EQ(Grid().GetDepthOfRow(RowOf(b)), 2);
    EXPECT_EQ(Grid().GetFocusCell(), std::make_pair(PositionOf(b), 2));
    // B is now the first child of A: it has a level to move out to, but no sibling above to be
    // indented under.
    EXPECT_TRUE(commands.Update(kGanttCmdOutdent).enabled);
    EXPECT_FALSE(commands.Update(kGanttCmdIndent).enabled);
}

// Three selected tasks in row order make two links, A to B and B to C, and both belong to one undo
// step.
TEST_F(GanttControllerCommandsTest, AFinishStartChainDrawsOneLinkPerPairInOneStep) {
    IQPTask* a = AddTask(u"A");
    IQPTask* b = AddTask(u"B");
    IQPTask* c = AddTask(u"C");
    for (IQPTask* task : {a, b, c}) {
        Grid().SelectRow(PositionOf(task));
    }
    const int32_t undo_steps = Steps();
    ASSERT_TRUE(commands.Execute(kGanttCmdLinkFinishStart));
    EXPECT_EQ(LinkEntries(), 2u);
    EXPECT_EQ(Steps(), undo_steps + 1);
    ASSERT_TRUE(commands.Execute(kGanttCmdUnlinkTasks));
    EXPECT_EQ(LinkEntries(), 0u);
    // Takes back only the unlinking, so both links return.
    ASSERT_TRUE(doc.Undo().Undo());
    EXPECT_EQ(LinkEntries(), 2u);
}

}  // namespace
