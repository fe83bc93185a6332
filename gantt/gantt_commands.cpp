/*
 * Answers, for a command number of the Gantt view, what the command is called and whether it is
 * enabled or checked at the moment. The number is looked up in a constant table, the table names
 * an update test, and the test is computed from facts the caller has gathered beforehand. Nothing
 * here keeps state or calls the view, so the answer depends on the arguments alone. Commands that
 * share a test are enabled and checked together. Link commands are also translated here into the
 * model's link types.
 */
#include "gantt/gantt_commands.h"

#include <algorithm>
#include <array>

namespace {

using T = EQLGanttUpdateTest;

// The size is written out, so it has to change with the list: one entry too many does not compile,
// while one too few leaves a last entry with number 0 and a null caption. FindGanttCommand()
// returns the first match, which makes a second entry with the same number unreachable.
constexpr std::array<SQLGanttCommandInfo, 37> kCommands{{
    {kGanttCmdZoomIn, u"Zoom In", T::kCanZoomIn},
    {kGanttCmdZoomOut, u"Zoom Out", T::kCanZoomOut},
    {kGanttCmdTimescale, u"View timescale bar", T::kCanShowTimescaleBar},
    {kGanttCmdColumnCustomization, u"Column Customization", T::kCanCustomizeColumns},
    {kGanttCmdLinkTasks, u"Link Tasks", T::kCanLinkTasks},
    {kGanttCmdLinkFinishStart, u"Finish - Start", T::kCanLinkTasks},
    {kGanttCmdLinkStartStart, u"Start - Start", T::kCanLinkTasks},
    {kGanttCmdLinkFinishFinish, u"Finish - Finish", T::kCanLinkTasks},
    {kGanttCmdLinkStartFinish, u"Start - Finish", T::kCanLinkTasks},
    {kGanttCmdUnlinkTasks, u"Unlink Tasks", T::kCanLinkTasks},
    {kGanttCmdInsertProjectIntoProject, u"Insert Project to Project",
     T::kCanInsertProjectIntoProject},
    {kGanttCmdInsertTask, u"Insert New task", T::kCanInsertTask},
    {kGanttCmdAddTaskToEnd, u"Add Task to End", T::kCanInsertTask},
    {kGanttCmdAddSubtask, u"Add New Subtask", T::kHasFocusedTask},
    {kGanttCmdDeleteTasks, u"Delete Task(s)", T::kHasSelectionToDelete},
    {kGanttCmdMoveUp, u"Move Task Up", T::kCanMoveUp},
    {kGanttCmdMoveDown, u"Move Task Down", T::kCanMoveDown},
    {kGanttCmdIndent, u"Indent Task", T::kCanIndent},
    {kGanttCmdOutdent, u"Outdent Task", T::kCanOutdent},
    {kGanttCmdShowSubtasks, u"Show subtasks", T::kCanShowSubtasks},
    {kGanttCmdHideSubtasks, u"Hide subtasks", T::kCanHideSubtasks},
    {kGanttCmdShowAllSubtasks, u"Show All Subtasks", T::kCanShowHideSubtasks},
    {kGanttCmdHideAllSubtasks, u"Hide All Subtasks", T::kCanShowHideSubtasks},
    {kGanttCmdGoToSelectedTask, u"Go To Selected Task", T::kHasFocusedTask},
    {kGanttCmdMilestone, u"Set Milestone", T::kMilestoneCheck},
    {kGanttCmdDeadline, u"Set Deadline", T::kDeadlineCheck},
    {kGanttCmdTaskInformation, u"Task Information", T::kHasFocusedTask},
    {kGanttCmdTaskNotes, u"Task Notes", T::kHasFocusedTask},
    {kGanttCmdPredecessors, u"Predecessors", T::kHasFocusedTask},
    {kGanttCmdAssignResources, u"Assign Resources To Task", T::kCanAssignResources},
    {kGanttCmdShowCriticalPath, u"Show Critical Path", T::kCriticalPathShown},
    {kGanttCmdIncreaseFontSize, u"Increase Font Size", T::kCanIncreaseFontSize},
    {kGanttCmdDecreaseFontSize, u"Decrease Font Size", T::kCanDecreaseFontSize},
    {kGanttCmdCopy, u"Copy", T::kCanCopySelection},
    {kGanttCmdCut, u"Cut", T::kCanCopySelection},
    {kGanttCmdPaste, u"Paste", T::kCanPaste},
    {kGanttCmdSelectAll, u"Select All", T::kCanSelectAll},
}};

// Indexes run from 0 to 14: at 13 the font can still grow, at 14 it can not.
constexpr int32_t kLargestFontSizeIndex = 14;

}  // namespace

std::span<const SQLGanttCommandInfo> GanttCommandTable() {
    return kCommands;
}

const SQLGanttCommandInfo* FindGanttCommand(int32_t id) {
    const auto it = std::find_if(kCommands.begin(), kCommands.end(),
                                 [id](const SQLGanttCommandInfo& info) { return info.id == id; });
    return it == kCommands.end() ? nullptr : &*it;
}

// Starts from disabled and unchecked, and while printing returns just that. The switch has no
// default, so a test without a case of its own stays disabled.
SQLGanttCommandState EvaluateGanttUpdateTest(EQLGanttUpdateTest test,
                                             const SQLGanttCommandFacts& facts) {
    SQLGanttCommandState state;
    if (facts.printing) {
        return state;
    }
    const SQLGanttFocusFacts& focus = facts.focus;
    // Editing a cell turns off the tests that use `idle` or `focused`. Zooming, linking, pasting,
    // the critical path and the font size do not look at it.
    const bool idle = !facts.editing;
    const bool focused = focus.focused && idle;
    switch (test) {
        case T::kCanZoomIn:
            state.enabled = facts.project && facts.can_zoom_in;
            break;
        case T::kCanZoomOut:
            state.enabled = facts.project && facts.can_zoom_out;
            break;
        case T::kCanShowTimescaleBar:
            state.enabled = facts.project;
            break;
        case T::kCanCustomizeColumns:
            state.enabled = facts.grid;
            break;
        case T::kCanLinkTasks:
            state.enabled = facts.selected_tasks >= 2;
            break;
        case T::kCanInsertProjectIntoProject:
            state.enabled = facts.other_project_qualifies;
            break;
        case T::kCanInsertTask:
            state.enabled = idle;
            break;
        case T::kHasFocusedTask:
            state.enabled = focused;
            break;
        case T::kHasSelectionToDelete:
        case T::kCanCopySelection:
            state.enabled = idle && facts.selected_rows > 0;
            break;
        case T::kCanMoveUp:
            state.enabled = focused && focus.index_in_parent > 0;
            break;
        case T::kCanMoveDown:
            // The last sibling can not go further down: of 3 siblings, indexes 0 and 1 pass and 2
            // fails, as 2 < 3 - 1 is false. The default index of -1 fails as well.
            state.enabled = focused && focus.has_parent && focus.index_in_parent >= 0 &&
                            focus.index_in_parent < focus.parent_child_count - 1;
            break;
        case T::kCanIndent:
            // An item at index 0 has no sibling above it to go under.
            state.enabled = focused && focus.has_parent && focus.index_in_parent > 0;
            break;
        case T::kCanOutdent:
            state.enabled = focused && focus.parent_has_parent;
            break;
        case T::kCanShowSubtasks:
            state.enabled = focused && focus.phase && !focus.row_expanded;
            break;
        case T::kCanHideSubtasks:
            state.enabled = focused && focus.phase && focus.row_expanded;
            break;
        case T::kCanShowHideSubtasks:
            state.enabled = idle && facts.outline_expandable;
            break;
        case T::kMilestoneCheck:
            state.enabled = focused && !focus.phase;
            // Reads `focus.focused` and not `focused`, so the check mark stays while a cell is
            // edited, although the command is disabled then.
            state.checked = focus.focused && focus.milestone;
            break;
        case T::kDeadlineCheck:
            state.enabled = focused;
            state.checked = focus.focused && focus.deadline;
            break;
        case T::kCanAssignResources:
            state.enabled = focused && facts.resource_count > 0;
            break;
        case T::kCriticalPathShown:
            state.enabled = true;
            state.checked = facts.critical_path_shown;
            break;
        case T::kCanIncreaseFontSize:
            state.enabled = facts.font_size_index < kLargestFontSizeIndex;
            break;
        case T::kCanDecreaseFontSize:
            state.enabled = facts.font_size_index > 0;
            break;
        case T::kCanPaste:
            state.enabled = facts.clipboard_has_tasks;
            break;
        case T::kCanSelectAll:
            // `shown_rows` counts the header: with one header row, 1 shown row is an empty grid
            // and 2 are one task.
            state.enabled = idle && facts.shown_rows > facts.header_rows;
            break;
    }
    return state;
}

SQLGanttCommandState EvaluateGanttCommand(int32_t id, const SQLGanttCommandFacts& facts) {
    const SQLGanttCommandInfo* info = FindGanttCommand(id);
    return info ? EvaluateGanttUpdateTest(info->test, facts) : SQLGanttCommandState{};
}

// These are the model's numbers, not those of the link drawings. Finish to start is 2 here, and
// the controller's ToDrawingLinkType() makes it 1 when the link is drawn. The plain link command
// creates the same type as the finish to start one.
int32_t LinkTypeOfCommand(int32_t id) {
    switch (id) {
        case kGanttCmdLinkTasks:
        case kGanttCmdLinkFinishStart:
            return 2;
        case kGanttCmdLinkStartStart:
            return 0;
        case kGanttCmdLinkFinishFinish:
            return 3;
        case kGanttCmdLinkStartFinish:
            return 1;
        default:
            return -1;
    }
}
