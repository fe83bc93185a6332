/*
 * Holds the constant data the main window is built from: menu lines, toolbars, font sizes, docking
 * panes and right-click menus. Toolbars and popups list bare command ids, and CommandText finds
 * the wording for an id, first in the menu and then among the bar-only lines, so a text is written
 * once. The accessors hand out spans over arrays that live as long as the program, so callers
 * neither copy nor free anything. A command added to a bar or popup needs a line in the menu or in
 * the bar-only list, or its text comes back null.
 */
#include "app/main_frame_tables.h"

#include <array>

#include "app/command_ids.h"

namespace {

// Nesting comes from order and level alone. Import has level 1, id 0 and a text, so the three
// level-2 lines after it form its submenu, and the level-1 Close line ends it; moving a line can
// therefore put it in another menu. Id 0 marks separators as well as lines that open a menu, and
// only the text tells the two apart.
constexpr SQPMenuLine kMenu[] = {
    {0, 0, u"&File"},
    {1, kCmdFileNew, u"&New\tCtrl+N"},
    {1, kCmdFileOpen, u"&Open...\tCtrl+O"},
    {1, 0, u"&Import"},
    {2, kCmdOpenOutline, u"Halvermoore MindMap outline..."},
    {2, kCmdOpenMsProjectXml, u"MS Project XML..."},
    {2, kCmdImportMsProjectToWorkspace, u"Import MSProject XML To Workspace..."},
    {1, kCmdFileClose, u"&Close"},
    {1, 0, nullptr},
    {1, kCmdFileSave, u"&Save\tCtrl+S"},
    {1, kCmdFileSaveAs, u"Save &As...\tCtrl+Shift+S"},
    {1, 0, u"&Export"},
    {2, kCmdExportOutline, u"Halvermoore MindMap Outline..."},
    {2, kCmdExportMsProjectXml, u"MS Project XML"},
    {1, 0, nullptr},
    {1, kCmdFilePrintSetup, u"Print Setup..."},
    {1, kCmdPageSetup, u"Page Set&up..."},
    {1, kCmdFilePrintPreview, u"Print Pre&view\tCtrl+Alt+P"},
    {1, kCmdFilePrint, u"&Print...\tCtrl+P"},
    {1, 0, nullptr},
    {1, kMenuSlotRecentFiles, u"Recent File"},
    {1, 0, nullptr},
    {1, kCmdAppExit, u"E&xit"},

    {0, 0, u"&Edit"},
    {1, kCmdEditUndo, u"&Undo\tCtrl+Z"},
    {1, kCmdEditRedo, u"&Redo\tCtrl+Y"},
    {1, 0, nullptr},
    {1, kCmdEditCut, u"Cu&t\tCtrl+X"},
    {1, kCmdEditCopy, u"&Copy\tCtrl+C"},
    {1, kCmdEditPaste, u"&Paste\tCtrl+V"},

    {0, 0, u"&View"},
    {1, kCmdGanttChart, u"Gantt Chart"},
    {1, kCmdResourceSheet, u"&Resource Sheet\tCtrl+Alt+R"},
    {1, kCmdProjects, u"Pro&jects\tCtrl+Alt+J"},
    {1, kCmdNetworkDiagram, u"&Network Diagram\tCtrl+Alt+N"},
    {1, 0, nullptr},
    {1, kCmdZoomIn, u"Zoom In"},
    {1, kCmdZoomOut, u"Zoom Out"},
    {1, kCmdTimescale, u"Timescale..."},
    {1, kCmdColumnCustomization, u"Column Customization..."},
    {1, kCmdShowCriticalPath, u"Show Critical Path"},
    {1, 0, nullptr},
    {1, 0, u"&Dialogs"},
    {2, kCmdShowGeneralPane, u"General"},
    {2, kCmdShowResourcePane, u"Resource"},
    {2, kCmdShowNotesPane, u"Notes"},
    {2, kCmdShowProjectPane, u"Project"},
    {2, kCmdShowFormatPane, u"Format"},
    {2, kCmdShowAssignResourcesPane, u"Assign Resources"},
    {1, kMenuSlotToolBars, u"&ToolBars"},
    {1, kMenuSlotStatusBar, u"&Status Bar"},

    {0, 0, u"&Task"},
    {1, kCmdInsertTask, u"Insert New Task"},
    {1, kCmdAddTaskToEnd, u"Add Task to End"},
    {1, kCmdAddSubtask, u"Add New Subtask"},
    {1, kCmdDeleteTasks, u"Delete Task(s)"},
    {1, 0, nullptr},
    {1, kCmdMoveUp, u"Move Up"},
    {1, kCmdMoveDown, u"Move Down"},
    {1, kCmdIndent, u"Indent"},
    {1, kCmdOutdent, u"Outdent"},
    {1, 0, nullptr},
    {1, kCmdLinkTasks, u"Link Tasks"},
    {1, 0, u"Link Type"},
    {2, kCmdLinkFinishStart, u"Finish - Start"},
    {2, kCmdLinkStartStart, u"Start - Start"},
    {2, kCmdLinkFinishFinish, u"Finish - Finish"},
    {2, kCmdLinkStartFinish, u"Start - Finish"},
    {1, kCmdUnlinkTasks, u"Unlink Tasks"},
    {1, 0, nullptr},
    {1, kCmdMilestone, u"Milestone"},
    {1, kCmdDeadline, u"Deadline"},
    {1, kCmdTaskInformation, u"Task Information..."},
    {1, kCmdTaskNotes, u"Task Notes..."},
    {1, kCmdPredecessors, u"Predecessors..."},
    {1, kCmdAssignResources, u"Assign Resources To Task..."},
    {1, 0, nullptr},
    {1, kCmdShowSubtasks, u"Show Subtasks"},
    {1, kCmdHideSubtasks, u"Hide Subtasks"},
    {1, kCmdShowAllSubtasks, u"Show All Subtasks"},
    {1, kCmdHideAllSubtasks, u"Hide All Subtasks"},
    {1, kCmdGoToSelectedTask, u"Go To Selected Task"},

    {0, 0, u"&Workspace"},
    {1, kCmdChangeWorkingTime, u"Change Working Time...\tCtrl+T"},
    {1, kCmdWorkspaceProperties, u"Properties...\tCtrl+Shift+W"},
    {1, 0, nullptr},
    {1, kCmdInsertProject, u"Insert Project To Workspace"},
    {1, kCmdDeleteProject, u"Delete Project"},
    {1, kCmdShowProject, u"Show Project"},
    {1, kCmdInsertProjectIntoProject, u"Insert Project To Project..."},
    {1, 0, nullptr},
    {1, kCmdAddResource, u"Add Resource"},
    {1, kCmdDeleteResource, u"Delete Resource"},
    {1, 0, nullptr},
    {1, kCmdEditFilters, u"Edit Filters..."},
    {1, kCmdResetFilter, u"Reset Filter"},
    {1, 0, nullptr},
    {1, kCmdReports, u"Reports...\tCtrl+E"},

    {0, 0, u"F&ormat"},
    {1, kCmdFont, u"Font..."},
    {1, kCmdIncreaseFontSize, u"Increase Font Size"},
    {1, kCmdDecreaseFontSize, u"Decrease Font Size"},
    {1, kCmdFitAllColumns, u"Fit All Columns To Text"},

    {0, 0, u"T&ools"},
    // No shortcut: Ctrl+S is Save's.
    {1, kCmdPreferences, u"Preferences..."},

    {0, 0, u"&Window"},
    {1, kCmdWindowCascade, u"&Cascade"},
    {1, kCmdWindowTile, u"&Tile"},
    {1, 0, nullptr},
    {1, kMenuSlotWindowList, u"Windows"},

    {0, 0, u"&Help"},
    {1, kCmdManual, u"Manual"},
    {1, kCmdReference, u"User Interface Reference\tF1"},
    {1, 0, nullptr},
    {1, kCmdProductWebSite, u"Product Web Site"},
    {1, kCmdLatestUpdate, u"Get Latest Update"},
    {1, 0, nullptr},
    {1, kCmdAbout, u"&About...\tCtrl+F1"},
};

// Commands only the bars name.
constexpr SQPMenuLine kBarOnly[] = {
    {1, kCmdGanttViewListButton, u"Gantt View List"},
    {1, kCmdFilterListButton, u"List Filters"},
    {1, kCmdFilterSelect, u"No Filters Available"},
    {1, kCmdFontName, u"Font"},
    {1, kCmdFontSize, u"Font Size"},
};

// Zeros split the buttons into groups. The list neither starts nor ends with one and has no two in
// a row, so no group is empty.
constexpr int32_t kDefaultBar[] = {kCmdFileNew,
                                   kCmdFileOpen,
                                   kCmdFileSave,
                                   0,
                                   kCmdEditCut,
                                   kCmdEditCopy,
                                   kCmdEditPaste,
                                   0,
                                   kCmdFilePrintPreview,
                                   kCmdFilePrint,
                                   0,
                                   kCmdEditUndo,
                                   kCmdEditRedo,
                                   0,
                                   kCmdZoomIn,
                                   kCmdZoomOut,
                                   0,
                                   kCmdReports,
                                   0,
                                   kCmdProjects,
                                   kCmdResourceSheet,
                                   kCmdGanttViewListButton,
                                   kCmdNetworkDiagram,
                                   0,
                                   kCmdInsertTask,
                                   kCmdAddSubtask,
                                   kCmdDeleteTasks,
                                   0,
                                   kCmdLinkTasks,
                                   kCmdUnlinkTasks,
                                   0,
                                   kCmdGoToSelectedTask};
// The first two ids take their texts from the bar-only list, the last two from the Format menu.
constexpr int32_t kFontBar[] = {kCmdFontName, kCmdFontSize, 0, kCmdIncreaseFontSize,
                                kCmdDecreaseFontSize};
// Repeats the first 13 entries of the default bar, separators included, so a change to the file or
// edit buttons there usually belongs here too.
constexpr int32_t kMainBar[] = {
    kCmdFileNew, kCmdFileOpen,         kCmdFileSave,  0, kCmdEditCut,  kCmdEditCopy, kCmdEditPaste,
    0,           kCmdFilePrintPreview, kCmdFilePrint, 0, kCmdEditUndo, kCmdEditRedo};
// These commands are all on the default bar as well, where Reports sits between the zoom buttons
// and the views.
constexpr int32_t kViewBar[] = {kCmdZoomIn,        kCmdZoomOut,       0,
                                kCmdProjects,      kCmdResourceSheet, kCmdGanttViewListButton,
                                kCmdNetworkDiagram};
// Holds every task command of the default bar and adds moving, indenting, task details and subtask
// display. Outdent comes before Indent here, while the Task menu has them the other way round.
constexpr int32_t kTaskBar[] = {kCmdInsertTask,
                                kCmdAddSubtask,
                                kCmdDeleteTasks,
                                0,
                                kCmdMoveUp,
                                kCmdMoveDown,
                                kCmdOutdent,
                                kCmdIndent,
                                0,
                                kCmdTaskInformation,
                                kCmdAssignResources,
                                kCmdPredecessors,
                                0,
                                kCmdLinkTasks,
                                kCmdUnlinkTasks,
                                0,
                                kCmdShowSubtasks,
                                kCmdHideSubtasks,
                                kCmdShowAllSubtasks,
                                kCmdHideAllSubtasks,
                                0,
                                kCmdGoToSelectedTask};
// Reports stands as a group of its own between the project and the resource commands.
constexpr int32_t kWorkspaceBar[] = {kCmdChangeWorkingTime,
                                     kCmdWorkspaceProperties,
                                     0,
                                     kCmdInsertProject,
                                     kCmdDeleteProject,
                                     0,
                                     kCmdReports,
                                     0,
                                     kCmdAddResource,
                                     kCmdDeleteResource};
// A single group without separators; the middle button's text comes from the bar-only list.
constexpr int32_t kFiltersBar[] = {kCmdEditFilters, kCmdFilterListButton, kCmdResetFilter};

// The order is also the docking order, so Default is leftmost and Font comes next; these two are
// the only ones marked as shown. Each entry's span takes its length from the array it names, so
// buttons can be added to a bar without touching this table.
const SQPToolBarInfo kToolBars[] = {
    {u"Default", 222, kDefaultBar, true},  {u"Font", 223, kFontBar, true},
    {u"Main", 128, kMainBar, false},       {u"View", 139, kViewBar, false},
    {u"Task", 141, kTaskBar, false},       {u"Workspace", 143, kWorkspaceBar, false},
    {u"Filters", 184, kFiltersBar, false},
};

// Steps are uneven: 1 up to 12, then 2 up to 26, then 36 and 48. The next size has to be looked up
// here, not computed by adding a constant.
constexpr int32_t kFontSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 36, 48};

// The last field names a pane_id, not a dialog number. General (1102) and Resource (101) have 0
// and each begin a tab group; Format and Assign Resources join the first, Notes and Project the
// second. The first pane of a group must stay ahead of those joining it, because panes are created
// in this order.
constexpr SQPPaneInfo kPanes[] = {
    {1102, u"General", 3, kCmdShowGeneralPane, 200, 350, 0},
    {101, u"Resource", 2, kCmdShowResourcePane, 165, 160, 0},
    {1104, u"Notes", 4, kCmdShowNotesPane, 130, 210, 101},
    {1116, u"Project", 5, kCmdShowProjectPane, 200, 170, 101},
    {1393, u"Format", 6, kCmdShowFormatPane, 200, 170, 1102},
    {1422, u"Assign Resources", 13, kCmdShowAssignResourcesPane, 200, 350, 1102},
};
// These are dialog numbers from the pane table, not pane ids: the same six values in another
// order, with Notes (4) registered before Resource (2). A pane added to or removed from that table
// needs the same change here.
constexpr int32_t kPaneControllers[] = {3, 4, 2, 5, 6, 13};

// Copy, Paste and Cut close this menu in that order, unlike the Edit menu, which begins with Cut.
constexpr int32_t kPopupTaskGrid[] = {kCmdInsertTask,
                                      kCmdAddSubtask,
                                      kCmdAddTaskToEnd,
                                      kCmdDeleteTasks,
                                      0,
                                      kCmdMoveUp,
                                      kCmdMoveDown,
                                      kCmdIndent,
                                      kCmdOutdent,
                                      0,
                                      kCmdShowAllSubtasks,
                                      kCmdHideAllSubtasks,
                                      kCmdGoToSelectedTask,
                                      0,
                                      kCmdEditCopy,
                                      kCmdEditPaste,
                                      kCmdEditCut};
constexpr int32_t kPopupProjects[] = {kCmdInsertProject, kCmdDeleteProject, kCmdShowProject};
constexpr int32_t kPopupResources[] = {kCmdAddResource, kCmdDeleteResource};
constexpr int32_t kPopupColumns[] = {kCmdColumnCustomization};
// Shares its zoom commands with the View menu, so their texts come from there.
constexpr int32_t kPopupTimescale[] = {kCmdZoomIn, kCmdZoomOut, kCmdTimescale};
// -1 opens the link-type submenu.
constexpr int32_t kPopupTaskBar[] = {kCmdMilestone,
                                     kCmdDeadline,
                                     0,
                                     -1,
                                     kCmdUnlinkTasks,
                                     0,
                                     kCmdTaskInformation,
                                     kCmdTaskNotes,
                                     kCmdPredecessors,
                                     kCmdAssignResources};
// An entry carries no kind number, only a caption and its ids, so code that picks a menu by kind
// depends on this order. The -1 in the last menu means the link types, whereas -1 in the main menu
// table is the recent-file slot; the two must not be looked up in each other's table.
const SQPPopupMenuInfo kPopups[] = {
    {u"Popup Menu For Tasks (Grid)", kPopupTaskGrid},
    {u"Project Popup Menu", kPopupProjects},
    {u"Resource Grid Popup", kPopupResources},
    {u"Column Customization (Popup menu)", kPopupColumns},
    {u"Timescale popup menu", kPopupTimescale},
    {u"Task Popup Menu", kPopupTaskBar},
};

}  // namespace

// The span covers separators and slot lines too, so a reader must check the text and the sign of
// the id before treating a line as a command.
std::span<const SQPMenuLine> MainMenuTable() {
    return kMenu;
}

// Hidden bars are included; a caller that wants only the visible ones has to test the shown field.
std::span<const SQPToolBarInfo> ToolBarTable() {
    return kToolBars;
}

std::span<const int32_t> FontSizeTable() {
    return kFontSizes;
}

// To find a pane by the numbers in PaneControllerOrder, compare them with dialog_number; tab_of is
// compared with pane_id.
std::span<const SQPPaneInfo> PaneTable() {
    return kPanes;
}

std::span<const int32_t> PaneControllerOrder() {
    return kPaneControllers;
}

// Each entry holds a span of its own into a constant array, so a copied entry stays valid as well.
std::span<const SQPPopupMenuInfo> PopupMenuTable() {
    return kPopups;
}

// Returns the text exactly as the table has it, with the ampersand and any shortcut: kCmdFileNew
// gives "&New", a tab and "Ctrl+N". A caller that wants a plain label or tooltip must strip both.
// The pointer is to a string literal and must not be freed.
const char16_t* CommandText(int32_t id) {
    // Zero and negative ids are not commands, but the menu table contains them. Without this test
    // 0 would match the very first line and return "&File", and -1, which opens the link types in
    // a popup, would return "Recent File".
    if (id <= 0) {
        return nullptr;
    }
    // A linear search in which the first match wins, so if an id were listed twice the earlier
    // text would be used. Every line with a positive id has a text, so null can only mean that the
    // id was not found.
    for (const SQPMenuLine& line : kMenu) {
        if (line.id == id) {
            return line.text;
        }
    }
    // Reached only by ids the menu lacks: kCmdFontSize, for example, passes through the whole menu
    // and is found here as "Font Size".
    for (const SQPMenuLine& line : kBarOnly) {
        if (line.id == id) {
            return line.text;
        }
    }
    return nullptr;
}
