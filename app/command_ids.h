/*
 * Gives each command a number that command maps register and the router looks up. Fixed commands
 * are enumerators, while two constant ranges are set aside for list entries numbered at run time.
 * The ranges include both ends, as CQPCommandMap::AddRange expects.
 */
#pragma once
// The application's command numbers. Menus, toolbars, accelerators and the stored toolbar state
// all name commands by these numbers, so they never change.

#include <cstdint>

// Unscoped and based on int32_t, so the names pass to Add, Execute and Update without a cast.
// Entries are grouped by subject, not sorted by value. The compiler accepts two names with one
// number, and routing could then not tell them apart, so check the whole list before adding one.
enum EQPCommand : int32_t {
    // File
    kCmdFileNew = 57600,
    kCmdFileOpen = 57601,
    kCmdFileClose = 57602,
    kCmdFileSave = 57603,
    kCmdFileSaveAs = 57604,
    kCmdFilePrintSetup = 57606,
    kCmdFilePrint = 57607,
    kCmdFilePrintDirect = 57608,
    kCmdFilePrintPreview = 57609,
    // First and last of 16 consecutive numbers. The position in the list is the id minus the
    // first: 57618 is position 2, the third entry.
    kCmdFileMruFirst = 57616,
    kCmdFileMruLast = 57631,
    kCmdAppExit = 57665,
    kCmdPageSetup = 32787,
    kCmdImportMsProjectToWorkspace = 32822,
    kCmdExportOutline = 32912,
    kCmdExportMsProjectXml = 32913,
    kCmdOpenOutline = 33890,
    kCmdOpenMsProjectXml = 33891,
    kCmdPreferences = 32783,
    // Edit
    kCmdEditCopy = 57634,
    kCmdEditCut = 57635,
    kCmdEditPaste = 57637,
    kCmdEditSelectAll = 57642,
    kCmdEditUndo = 57643,
    kCmdEditRedo = 57644,
    // Views
    kCmdGanttChart = 32790,
    kCmdResourceSheet = 32791,
    kCmdProjects = 32792,
    kCmdNetworkDiagram = 32793,
    kCmdGanttViewListButton = 32904,
    kCmdZoomIn = 32798,
    kCmdZoomOut = 32799,
    kCmdTimescale = 32800,
    kCmdColumnCustomization = 32801,
    kCmdShowCriticalPath = 32933,
    kCmdFitAllColumns = 32946,
    // Workspace
    kCmdChangeWorkingTime = 32810,
    kCmdWorkspaceProperties = 32811,
    kCmdInsertProject = 32812,
    kCmdDeleteProject = 32814,
    kCmdAddResource = 32815,
    kCmdDeleteResource = 32817,
    kCmdReports = 32818,
    kCmdShowProject = 32944,
    // Tasks
    kCmdLinkTasks = 32819,
    kCmdUnlinkTasks = 32820,
    kCmdInsertProjectIntoProject = 32821,
    kCmdInsertTask = 32830,
    kCmdAddTaskToEnd = 32831,
    kCmdAddSubtask = 32832,
    kCmdDeleteTasks = 32833,
    kCmdMoveUp = 32834,
    kCmdMoveDown = 32835,
    kCmdIndent = 32836,
    kCmdOutdent = 32837,
    kCmdShowSubtasks = 32838,
    kCmdHideSubtasks = 32839,
    kCmdShowAllSubtasks = 32840,
    kCmdHideAllSubtasks = 32841,
    kCmdGoToSelectedTask = 32842,
    kCmdMilestone = 32843,
    kCmdDeadline = 32844,
    kCmdTaskInformation = 32845,
    kCmdTaskNotes = 32846,
    kCmdPredecessors = 32847,
    kCmdAssignResources = 32848,
    kCmdLinkFinishStart = 32974,
    kCmdLinkStartStart = 32975,
    kCmdLinkFinishFinish = 32976,
    kCmdLinkStartFinish = 32977,
    // Filters
    kCmdEditFilters = 32908,
    kCmdFilterListButton = 32905,
    kCmdResetFilter = 32909,
    kCmdFilterSelect = 32911,
    // Fonts
    kCmdFont = 32947,
    kCmdFontName = 32948,
    kCmdFontSize = 32949,
    kCmdIncreaseFontSize = 32951,
    kCmdDecreaseFontSize = 32952,
    // Panes (View > Dialogs)
    kCmdShowGeneralPane = 33779,
    kCmdShowResourcePane = 33780,
    kCmdShowNotesPane = 33781,
    kCmdShowProjectPane = 33782,
    // Lies outside the run 33779 to 33783 of the other panes, so one range entry cannot cover them
    // all.
    kCmdShowFormatPane = 32901,
    kCmdShowAssignResourcesPane = 33783,
    // Window
    kCmdWindowCascade = 57650,
    kCmdWindowTile = 57651,
    // Help
    kCmdManual = 32929,
    kCmdReference = 32932,
    kCmdProductWebSite = 32850,
    kCmdLatestUpdate = 32852,
    kCmdAbout = 57664,
};

// Numbers handed out while the Gantt view list and the filter list are built.
inline constexpr int32_t kCmdGanttViewListFirst = 40000;
// Room for 1000 entries. The filter range follows directly, so a 1001st view would get 41000, the
// first filter's number. Both ranges lie between the fixed numbers, which end at 33891 below them
// and resume at 57600 above.
inline constexpr int32_t kCmdGanttViewListLast = 40999;
inline constexpr int32_t kCmdFilterListFirst = 41000;
inline constexpr int32_t kCmdFilterListLast = 41999;
