// The Gantt commands' update tests as a table of facts and answers, and the menu tables the
// actions and right-click menus are built from.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "gantt/gantt_commands.h"
#include "gantt/gantt_menus.h"

namespace {

// A view in which every command could run: a project, a grid, a focused ordinary task in the
// middle of three siblings under a phase, two selected tasks, and room to zoom either way.
SQLGanttCommandFacts Ready() {
    // Fields not set here keep their defaults, and the cases below count on it: editing, printing,
    // focus.phase, focus.milestone and focus.deadline have to start out false, or "show on a task"
    // and "deadline unchecked" would get other answers.
    SQLGanttCommandFacts f;
    f.project = true;
    f.grid = true;
    f.can_zoom_in = true;
    f.can_zoom_out = true;
    f.other_project_qualifies = true;
    f.outline_expandable = true;
    f.clipboard_has_tasks = true;
    // Rows and tasks are separate facts: deleting asks for a selected row, while linking asks for
    // two selected tasks, so a case can lower one and leave the other at 2.
    f.selected_rows = 2;
    f.selected_tasks = 2;
    f.resource_count = 1;
    // Index 5 lies inside the range 0 to 14 whose ends the table tests, so both growing and
    // shrinking the font are possible.
    f.font_size_index = 5;
    // The count includes the header row, so 5 stands for four tasks and a count of 1 leaves
    // nothing to select.
    f.shown_rows = 5;
    f.focus.focused = true;
    f.focus.has_parent = true;
    f.focus.parent_has_parent = true;
    // Index 1 of 3 gives the focused task a sibling on both sides, which moving up, moving down
    // and indenting need.
    f.focus.index_in_parent = 1;
    f.focus.parent_child_count = 3;
    return f;
}

// One change to the ready view and the answers expected after it. A row that leaves out checked
// still tests it, since the default asserts that no check mark is shown.
struct Case {
    const char* name;
    int32_t id;
    // The type takes both the generic lambdas, whose auto& becomes SQLGanttCommandFacts&, and the
    // plain function Nothing.
    std::function<void(SQLGanttCommandFacts&)> change;
    bool enabled;
    bool checked = false;
};

// Stands in the change column when the ready view itself is the case. An empty std::function there
// would throw when the test calls it.
void Nothing(SQLGanttCommandFacts&) {}

// Each row changes as little as it can from Ready(), so a wrong answer points to one fact. For
// "move down last" the index becomes 2 with 3 children, so 2 + 1 reaches the count and no sibling
// follows. For the fonts, 13 can still step to 14, but 14 has no larger size. For select all, 2
// shown rows are the header and one task, which is enough.
const Case kCases[] = {
    // Focus on the header row: no focused task.
    {"add subtask without focus", kGanttCmdAddSubtask, [](auto& f) { f.focus = {}; }, false},
    {"go to task without focus", kGanttCmdGoToSelectedTask, [](auto& f) { f.focus = {}; }, false},
    {"task info without focus", kGanttCmdTaskInformation, [](auto& f) { f.focus = {}; }, false},
    {"move up without focus", kGanttCmdMoveUp, [](auto& f) { f.focus = {}; }, false},
    {"indent without focus", kGanttCmdIndent, [](auto& f) { f.focus = {}; }, false},
    {"milestone without focus", kGanttCmdMilestone, [](auto& f) { f.focus = {}; }, false},
    {"deadline without focus", kGanttCmdDeadline, [](auto& f) { f.focus = {}; }, false},
    {"insert without focus", kGanttCmdInsertTask, [](auto& f) { f.focus = {}; }, true},
    {"add to end without focus", kGanttCmdAddTaskToEnd, [](auto& f) { f.focus = {}; }, true},
    // An open cell editor disables editing.
    {"insert while editing", kGanttCmdInsertTask, [](auto& f) { f.editing = true; }, false},
    {"delete while editing", kGanttCmdDeleteTasks, [](auto& f) { f.editing = true; }, false},
    {"indent while editing", kGanttCmdIndent, [](auto& f) { f.editing = true; }, false},
    {"copy while editing", kGanttCmdCopy, [](auto& f) { f.editing = true; }, false},
    {"select all while editing", kGanttCmdSelectAll, [](auto& f) { f.editing = true; }, false},
    {"show all while editing", kGanttCmdShowAllSubtasks, [](auto& f) { f.editing = true; }, false},
    {"zoom while editing", kGanttCmdZoomIn, [](auto& f) { f.editing = true; }, true},
    // Links need two tasks; a selected row without a task of this project does not count.
    {"link two", kGanttCmdLinkFinishStart, Nothing, true},
    {"link one", kGanttCmdLinkStartStart, [](auto& f) { f.selected_tasks = 1; }, false},
    {"unlink one", kGanttCmdUnlinkTasks, [](auto& f) { f.selected_tasks = 1; }, false},
    {"link two rows one task", kGanttCmdLinkTasks, [](auto& f) { f.selected_tasks = 1; }, false},
    {"delete needs a row", kGanttCmdDeleteTasks, [](auto& f) { f.selected_rows = 0; }, false},
    // Outline moves by the focused item's place.
    {"move up first", kGanttCmdMoveUp, [](auto& f) { f.focus.index_in_parent = 0; }, false},
    {"move down last", kGanttCmdMoveDown, [](auto& f) { f.focus.index_in_parent = 2; }, false},
    {"move down middle", kGanttCmdMoveDown, Nothing, true},
    {"indent first", kGanttCmdIndent, [](auto& f) { f.focus.index_in_parent = 0; }, false},
    {"outdent top level", kGanttCmdOutdent, [](auto& f) { f.focus.parent_has_parent = false; },
     false},
    {"outdent nested", kGanttCmdOutdent, Nothing, true},
    // Expansion of the focused phase.
    {"show collapsed phase", kGanttCmdShowSubtasks,
     [](auto& f) {
         // Both facts are needed, because expansion counts only for a phase: the "show on a task"
         // row below leaves phase false and expects the command disabled.
         f.focus.phase = true;
         f.focus.row_expanded = false;
     },
     true},
    {"hide collapsed phase", kGanttCmdHideSubtasks,
     [](auto& f) {
         // The same facts as in the case above but the opposite answer, since a collapsed phase
         // has nothing left to hide.
         f.focus.phase = true;
         f.focus.row_expanded = false;
     },
     false},
    {"hide expanded phase", kGanttCmdHideSubtasks,
     [](auto& f) {
         // Together with the case before, this shows that row_expanded alone decides whether the
         // subtasks of a phase can be hidden.
         f.focus.phase = true;
         f.focus.row_expanded = true;
     },
     true},
    {"show on a task", kGanttCmdShowSubtasks, Nothing, false},
    {"hide all sorted", kGanttCmdHideAllSubtasks, [](auto& f) { f.outline_expandable = false; },
     false},
    // Check marks.
    {"milestone checked", kGanttCmdMilestone, [](auto& f) { f.focus.milestone = true; }, true,
     true},
    {"milestone on a phase", kGanttCmdMilestone, [](auto& f) { f.focus.phase = true; }, false},
    {"deadline checked", kGanttCmdDeadline, [](auto& f) { f.focus.deadline = true; }, true, true},
    {"deadline unchecked", kGanttCmdDeadline, Nothing, true, false},
    {"critical path", kGanttCmdShowCriticalPath, [](auto& f) { f.critical_path_shown = true; },
     true, true},
    // Resources, fonts, clipboard, select all, zoom, projects.
    {"assign without resources", kGanttCmdAssignResources, [](auto& f) { f.resource_count = 0; },
     false},
    {"font largest", kGanttCmdIncreaseFontSize, [](auto& f) { f.font_size_index = 14; }, false},
    {"font 13 grows", kGanttCmdIncreaseFontSize, [](auto& f) { f.font_size_index = 13; }, true},
    {"font smallest", kGanttCmdDecreaseFontSize, [](auto& f) { f.font_size_index = 0; }, false},
    {"paste without format", kGanttCmdPaste, [](auto& f) { f.clipboard_has_tasks = false; }, false},
    {"select all header only", kGanttCmdSelectAll, [](auto& f) { f.shown_rows = 1; }, false},
    {"select all one task", kGanttCmdSelectAll, [](auto& f) { f.shown_rows = 2; }, true},
    {"zoom in at finest", kGanttCmdZoomIn, [](auto& f) { f.can_zoom_in = false; }, false},
    {"zoom out without project", kGanttCmdZoomOut, [](auto& f) { f.project = false; }, false},
    {"timescale without project", kGanttCmdTimescale, [](auto& f) { f.project = false; }, false},
    {"columns without grid", kGanttCmdColumnCustomization, [](auto& f) { f.grid = false; }, false},
    {"no project qualifies", kGanttCmdInsertProjectIntoProject,
     [](auto& f) { f.other_project_qualifies = false; }, false},
};

// Runs the whole table in one test. The checks are EXPECT, so a wrong row is reported by its name
// and the rows after it still run.
TEST(GanttUpdateTests, AnswerAsTheTableSays) {
    for (const Case& c : kCases) {
        // Fresh facts for each case keep one row's change from leaking into the next, so rows can
        // be added or reordered freely.
        SQLGanttCommandFacts facts = Ready();
        c.change(facts);
        const SQLGanttCommandState state = EvaluateGanttCommand(c.id, facts);
        EXPECT_EQ(state.enabled, c.enabled) << c.name;
        EXPECT_EQ(state.checked, c.checked) << c.name;
    }
}

// Counts the enabled commands first and only then turns printing on, so the second loop can't pass
// merely because the commands were disabled already.
TEST(GanttUpdateTests, PrintingDisablesEveryCommand) {
    SQLGanttCommandFacts facts = Ready();
    // With a milestone focused, the milestone command carries a check mark in the ready view. The
    // comparison below then also proves that printing clears the mark.
    facts.focus.milestone = true;
    int32_t enabled_when_ready = 0;
    for (const SQLGanttCommandInfo& info : GanttCommandTable()) {
        enabled_when_ready += EvaluateGanttCommand(info.id, facts).enabled ? 1 : 0;
    }
    // Everything but the two expansion commands of a phase is enabled in the ready view.
    EXPECT_EQ(enabled_when_ready, static_cast<int32_t>(GanttCommandTable().size()) - 2);
    facts.printing = true;
    for (const SQLGanttCommandInfo& info : GanttCommandTable()) {
        // Compares the whole state with a default one, which is neither enabled nor checked.
        EXPECT_EQ(EvaluateGanttCommand(info.id, facts), SQLGanttCommandState{}) << info.id;
    }
}

// A number outside the table has to give a disabled state and a null entry, so callers can ask
// about any command number without checking it first.
TEST(GanttUpdateTests, UnknownNumbersAreDisabled) {
    EXPECT_FALSE(EvaluateGanttCommand(12345, Ready()).enabled);
    EXPECT_EQ(FindGanttCommand(12345), nullptr);
    std::set<int32_t> ids;
    for (const SQLGanttCommandInfo& info : GanttCommandTable()) {
        // insert returns false in second when the number is already in the set, so two table
        // entries with one number fail here. A lookup by number could find only one of them.
        EXPECT_TRUE(ids.insert(info.id).second) << "twice: " << info.id;
    }
}

// The plain link command gives the same type as finish-start. A command that creates no link, such
// as unlinking, answers -1, so 0 is a real type and not a "none" value.
TEST(GanttUpdateTests, LinkCommandsCreateTheirModelTypes) {
    EXPECT_EQ(LinkTypeOfCommand(kGanttCmdLinkTasks), 2);
    EXPECT_EQ(LinkTypeOfCommand(kGanttCmdLinkFinishStart), 2);
    EXPECT_EQ(LinkTypeOfCommand(kGanttCmdLinkStartStart), 0);
    EXPECT_EQ(LinkTypeOfCommand(kGanttCmdLinkFinishFinish), 3);
    EXPECT_EQ(LinkTypeOfCommand(kGanttCmdLinkStartFinish), 1);
    EXPECT_EQ(LinkTypeOfCommand(kGanttCmdUnlinkTasks), -1);
}

// Every command a menu names is a Gantt command, found with its accelerator.
void CheckItems(std::span<const SQLGanttMenuItem> items, int32_t& commands) {
    // Walks submenus by recursion and adds to the caller's counter, which must start at zero. A
    // submenu contributes its items but isn't counted itself, and items of other kinds are passed
    // over.
    for (const SQLGanttMenuItem& item : items) {
        if (item.kind == SQLGanttMenuItem::kSubmenu) {
            CheckItems(item.items, commands);
        } else if (item.kind == SQLGanttMenuItem::kCommand) {
            // The item is counted even when its lookup fails, so an unknown command doesn't also
            // upset the expected total.
            EXPECT_NE(FindGanttCommand(item.id), nullptr) << item.id;
            ++commands;
        }
    }
}

TEST(GanttMenus, FourMenusNameOnlyGanttCommands) {
    // The two arrays run in parallel: menu kind 3 at index 1 has 1 command, and kind 5 at index 3
    // has 11. Kinds 1 and 2 have no menu, which is checked after the loop.
    const int32_t kinds[] = {0, 3, 4, 5};
    // These totals include the commands inside submenus and must be updated when a menu gains or
    // loses a command.
    const int32_t commands_per_menu[] = {14, 1, 3, 11};
    for (int i = 0; i < 4; ++i) {
        const SQLGanttMenu* menu = FindGanttMenu(kinds[i]);
        // The pointer is used right below, so a missing menu has to end the test here.
        ASSERT_NE(menu, nullptr) << kinds[i];
        int32_t commands = 0;
        CheckItems(menu->items, commands);
        EXPECT_EQ(commands, commands_per_menu[i]) << kinds[i];
    }
    EXPECT_EQ(FindGanttMenu(1), nullptr);
    EXPECT_EQ(FindGanttMenu(2), nullptr);
    // The menu of kind 3 can be used without another null check, because the loop above would have
    // ended the test had it been missing.
    EXPECT_EQ(FindGanttMenu(3)->items[0].text, std::u16string(u"Column Customization..."));
}

TEST(GanttMenus, AcceleratorsComeFromTheMenuTexts) {
    using hmp::gantt::AcceleratorOfCommand;
    // An empty text is an expected answer too: the last three commands have no accelerator, and
    // the lookup must say so instead of failing.
    const std::pair<int32_t, std::u16string> expected[] = {
        {kGanttCmdInsertTask, u"Ins"},
        {kGanttCmdAddSubtask, u"Alt+Ins"},
        {kGanttCmdAddTaskToEnd, u"Ctrl+Alt+Ins"},
        {kGanttCmdDeleteTasks, u"Del"},
        {kGanttCmdIndent, u"Ctrl+Right"},
        {kGanttCmdOutdent, u"Ctrl+Left"},
        {kGanttCmdUnlinkTasks, u"Ctrl+Shift+L"},
        {kGanttCmdZoomIn, u"Ctrl+="},
        {kGanttCmdZoomOut, u"Ctrl+-"},
        {kGanttCmdDeadline, u"Ctrl+B"},
        {kGanttCmdAssignResources, u"Ctrl+Shift+A"},
        {kGanttCmdLinkFinishStart, u""},
        {kGanttCmdShowAllSubtasks, u""},
        {kGanttCmdSelectAll, u""},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(std::u16string(AcceleratorOfCommand(e.first)), e.second) << e.first;
    }
    // The tab divides caption from accelerator, and the blank before the tab is dropped as well:
    // "Insert New Task \tIns" gives "Insert New Task".
    EXPECT_EQ(hmp::gantt::MenuCaption(u"Insert New Task \tIns"), u"Insert New Task");
    EXPECT_EQ(hmp::gantt::MenuCaption(u"Show All Subtasks"), u"Show All Subtasks");
    // Without a tab the whole text is the caption and the accelerator is empty.
    EXPECT_EQ(hmp::gantt::MenuAccelerator(u"Show All Subtasks"), u"");
}

}  // namespace
