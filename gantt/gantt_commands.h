#pragma once
// The commands of the Gantt view: their numbers, captions and update tests.
//
// The numbers are the application's command numbers (menus, toolbars and the stored toolbar
// state name commands by them), so they never change. Each command has one update test; the
// test is a pure function of the facts the Gantt view gathers about its focus, selection, grid
// and document, so the whole table can be checked without windows.

#include <cstdint>
#include <span>

enum EQLGanttCommand : int32_t {
    kGanttCmdZoomIn = 32798,
    kGanttCmdZoomOut = 32799,
    kGanttCmdTimescale = 32800,
    kGanttCmdColumnCustomization = 32801,
    kGanttCmdLinkTasks = 32819,
    kGanttCmdUnlinkTasks = 32820,
    kGanttCmdInsertProjectIntoProject = 32821,
    kGanttCmdInsertTask = 32830,
    kGanttCmdAddTaskToEnd = 32831,
    kGanttCmdAddSubtask = 32832,
    kGanttCmdDeleteTasks = 32833,
    kGanttCmdMoveUp = 32834,
    kGanttCmdMoveDown = 32835,
    kGanttCmdIndent = 32836,
    kGanttCmdOutdent = 32837,
    kGanttCmdShowSubtasks = 32838,
    kGanttCmdHideSubtasks = 32839,
    kGanttCmdShowAllSubtasks = 32840,
    kGanttCmdHideAllSubtasks = 32841,
    kGanttCmdGoToSelectedTask = 32842,
    kGanttCmdMilestone = 32843,
    kGanttCmdDeadline = 32844,
    kGanttCmdTaskInformation = 32845,
    kGanttCmdTaskNotes = 32846,
    kGanttCmdPredecessors = 32847,
    kGanttCmdAssignResources = 32848,
    kGanttCmdShowCriticalPath = 32933,
    kGanttCmdIncreaseFontSize = 32951,
    kGanttCmdDecreaseFontSize = 32952,
    kGanttCmdLinkFinishStart = 32974,
    kGanttCmdLinkStartStart = 32975,
    kGanttCmdLinkFinishFinish = 32976,
    kGanttCmdLinkStartFinish = 32977,
    kGanttCmdCopy = 57634,
    kGanttCmdCut = 57635,
    kGanttCmdPaste = 57637,
    kGanttCmdSelectAll = 57642,
};

// The update tests; several commands share one.
enum class EQLGanttUpdateTest : int32_t {
    kCanZoomIn,
    kCanZoomOut,
    kCanShowTimescaleBar,
    kCanCustomizeColumns,
    kCanLinkTasks,
    kCanInsertProjectIntoProject,
    kCanInsertTask,
    kHasFocusedTask,
    kHasSelectionToDelete,
    kCanMoveUp,
    kCanMoveDown,
    kCanIndent,
    kCanOutdent,
    kCanShowSubtasks,
    kCanHideSubtasks,
    kCanShowHideSubtasks,
    kMilestoneCheck,
    kDeadlineCheck,
    kCanAssignResources,
    kCriticalPathShown,
    kCanIncreaseFontSize,
    kCanDecreaseFontSize,
    kCanCopySelection,
    kCanPaste,
    kCanSelectAll,
};

struct SQLGanttCommandInfo {
    int32_t id;
    const char16_t* caption;
    EQLGanttUpdateTest test;
};

// Every Gantt command, in menu order of the command list.
std::span<const SQLGanttCommandInfo> GanttCommandTable();
// Null for a number that is not a Gantt command.
const SQLGanttCommandInfo* FindGanttCommand(int32_t id);

// What the update tests read. The focused task is the task of the focused shown row below the
// header row; its fields are meaningless while `focused` is false.
struct SQLGanttFocusFacts {
    bool focused = false;
    bool has_parent = false;         // the item sits under another item
    bool parent_has_parent = false;  // the parent is not the project's root
    int32_t index_in_parent = -1;    // among its siblings
    int32_t parent_child_count = 0;  // siblings including itself
    bool phase = false;
    bool milestone = false;
    bool deadline = false;
    bool row_expanded = false;  // the row node shows its children
};

struct SQLGanttCommandFacts {
    bool printing = false;
    bool project = false;      // a project is shown
    bool grid = false;         // a grid kernel is attached
    bool editing = false;      // a cell is being edited in place
    bool can_zoom_in = false;  // the project's time scale has a finer level
    bool can_zoom_out = false;
    bool other_project_qualifies = false;
    bool outline_expandable = false;  // the grid's outline can be expanded as a whole
    bool critical_path_shown = false;
    bool clipboard_has_tasks = false;  // the task clipboard format is offered
    int32_t selected_rows = 0;         // selected grid rows below the header
    int32_t selected_tasks = 0;        // of those, rows that carry a task of the project
    int32_t resource_count = 0;
    int32_t font_size_index = 0;  // 0..14
    int32_t shown_rows = 0;       // the header row included
    int32_t header_rows = 1;
    SQLGanttFocusFacts focus;
};

struct SQLGanttCommandState {
    bool enabled = false;
    bool checked = false;
    bool operator==(const SQLGanttCommandState&) const = default;
};

// Disabled for everything while printing.
SQLGanttCommandState EvaluateGanttUpdateTest(EQLGanttUpdateTest test,
                                             const SQLGanttCommandFacts& facts);
// Disabled for a number that is not a Gantt command.
SQLGanttCommandState EvaluateGanttCommand(int32_t id, const SQLGanttCommandFacts& facts);

// Link commands: the model's link type each one creates; -1 for other numbers.
int32_t LinkTypeOfCommand(int32_t id);
