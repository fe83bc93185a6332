/*
 * Registers the program's English texts, with some short names and addresses, and keeps the
 * returned numbers as constants. Each macro use makes one RegisterText call during static
 * initialisation, in the order written here, so GetStringManager has to work before main begins. A
 * handle read by another source file's static initialiser may still be 0. The spelling of a handle
 * is also its key, so renaming the constant changes what is registered, and a repeated name does
 * not compile. A namespace-scope const is local to its file unless an extern declaration comes
 * first.
 */
#include "framework/services/keyed_texts.h"

#include "framework/services/string_manager.h"

// The key of each text is the name of its handle.
#define HMP_KEYED_TEXT(key, text) const int32_t key = GetStringManager()->RegisterText(#key, text)

namespace hmp::services::texts {

HMP_KEYED_TEXT(ApplicationName, u"Halvermoore Project 3");
// The window names open with a separator, so they read as a continuation of a text before them.
// This one also ends in a dash and a space, which leaves room for a further part; the next three
// are complete at their end.
HMP_KEYED_TEXT(GanttChartWindowName, u" : Gantt Chart - ");
HMP_KEYED_TEXT(ProjectsWindowName, u" : Projects");
HMP_KEYED_TEXT(ResourceSheetWindowName, u" : Resource Sheet");
HMP_KEYED_TEXT(NetworkDiagramWindowName, u" : Network Diagram");
// The trailing space in these default names is part of the text: it parts the word from whatever
// is appended, as in "Task 1". The calendar name below has none and stands as a full name.
HMP_KEYED_TEXT(KernelDefaultProjectName, u"Project ");
HMP_KEYED_TEXT(KernelDefaultTaskName, u"Task ");
HMP_KEYED_TEXT(KernelDefaultResourceName, u"Resource ");
HMP_KEYED_TEXT(KernelWorkspaceCalendarName, u"Workspace Calendar");
// Grid captions are registered once per grid even where the words agree: "#", "Name" and "Cost"
// come back under the resource grid's own keys. A wording change for one grid therefore leaves the
// others alone, and a change meant for all has to be made at each entry.
HMP_KEYED_TEXT(GanttGridColumnNum, u"#");
HMP_KEYED_TEXT(GanttGridColumnName, u"Name");
HMP_KEYED_TEXT(GanttGridColumnStart, u"Start");
HMP_KEYED_TEXT(GanttGridColumnFinish, u"Finish");
HMP_KEYED_TEXT(GanttGridColumnDuration, u"Duration");
HMP_KEYED_TEXT(GanttGridColumnComplete, u"Complete");
HMP_KEYED_TEXT(GanttGridColumnDeadline, u"Deadline");
HMP_KEYED_TEXT(GanttGridColumnCost, u"Cost");
HMP_KEYED_TEXT(GanttGridColumnBaseCost, u"Base Cost");
HMP_KEYED_TEXT(GanttGridColumnEarlyStart, u"Early Start");
HMP_KEYED_TEXT(GanttGridColumnEarlyFinish, u"Early Finish");
HMP_KEYED_TEXT(GanttGridColumnLateStart, u"Late Start");
HMP_KEYED_TEXT(GanttGridColumnLateFinish, u"Late Finish");
// The handles speak of start and finish slack while the captions say early and late. Search by
// handle in the code and by caption when starting from what the user sees.
HMP_KEYED_TEXT(GanttGridColumnStartSlack, u"Early Slack");
HMP_KEYED_TEXT(GanttGridColumnFinishSlack, u"Late Slack");
HMP_KEYED_TEXT(GanttGridColumnIsCP, u"CP");
HMP_KEYED_TEXT(ResourceGridColumnNum, u"#");
HMP_KEYED_TEXT(ResourceGridColumnName, u"Name");
HMP_KEYED_TEXT(ResourceGridColumnType, u"Type");
HMP_KEYED_TEXT(ResourceGridColumnCost, u"Cost");
HMP_KEYED_TEXT(ResourceGridColumnGroup, u"Group");
HMP_KEYED_TEXT(ResourceGridColumnEMail, u"E-Mail");
HMP_KEYED_TEXT(ResourceGridColumnNote, u"Note");
HMP_KEYED_TEXT(ProjectGridColumnNum, u"#");
HMP_KEYED_TEXT(ProjectGridColumnName, u"Project Name");
HMP_KEYED_TEXT(ProjectGridColumnStartDate, u"Start Date");
HMP_KEYED_TEXT(ProjectGridColumnCompany, u"Company");
HMP_KEYED_TEXT(ProjectGridColumnAuthor, u"Author");
HMP_KEYED_TEXT(MessageCalendarInvalidFormat, u"Incorrect time format");
// The wording sets a strict order: by it, a shift ending at the very time it starts is refused.
// The next message says the same of a shift starting exactly when the previous one ends.
HMP_KEYED_TEXT(MessageCalendarInvalidPeriod, u"The end of a shift must be later than the start");
HMP_KEYED_TEXT(MessageCalendarInvalidStart,
               u"The start of a shift must be later than the end of a previous shift");
// The compiler joins adjacent literals with nothing between them, so the space after "tiers" has
// to sit inside its piece or the words would run together. The \n characters start the list lines,
// and a hyphen and space at the end of a piece belong to the line that the next piece continues.
HMP_KEYED_TEXT(MessageTimescaleError,
               u"Tier size mismatch: An upper tier has less time per tick than one of the tiers "
               u"below it.\nTry the following:\n- Change the value in the tier's Units box.\n- "
               u"Change the number of units you want displayed in the tier's Count box.");
// The column limit of 10 is written into the sentence, so a different limit in the program needs
// an edit here too. The text ends in a question and suits a box with a yes or no answer.
HMP_KEYED_TEXT(MessageBadRTF,
               u"Your report consists of more than 10 columns MS Word will display it "
               u"incorrectly.\nProceed anyway?");
HMP_KEYED_TEXT(MessageInvalidReportFolder, u"Reports folder does not exist");
HMP_KEYED_TEXT(MessageWarning, u"Warning");
HMP_KEYED_TEXT(MessageTaskDragWarning,
               u"One or more tasks were not moved because the source project was not the same as "
               u"the destination project");
HMP_KEYED_TEXT(MessageStartFinishDateError, u"Finish date must be later than start date");
// This and the row message below differ just in the dimension they name, so keep their wording in
// step.
HMP_KEYED_TEXT(
    MessagePrintColumnTooWide,
    u"Some column is too wide to be printed. You need change column size or use fit mode");
HMP_KEYED_TEXT(MessagePrintRowTooTall,
               u"Some row is too tall to be printed. You need change row size or use fit mode");
HMP_KEYED_TEXT(CaptionForColumnName, u"Column Name");
HMP_KEYED_TEXT(CaptionForResourceName, u"Resource Name");
HMP_KEYED_TEXT(CaptionForYes, u"Yes");
HMP_KEYED_TEXT(CaptionForNo, u"No");
HMP_KEYED_TEXT(CaptionForWizardNext, u"Next >");
// The same English word as the finish date caption of the Gantt grid, but here it labels the
// wizard's closing step. The separate key lets a translation use a different word for each.
HMP_KEYED_TEXT(CaptionForWizardFinish, u"Finish");
HMP_KEYED_TEXT(CaptionForPrint, u"Print...");
HMP_KEYED_TEXT(CaptionForPreview, u"Preview...");
HMP_KEYED_TEXT(CaptionForOptions, u"Print Setup...");
// The trailing space keeps a page number appended to it apart from the word.
HMP_KEYED_TEXT(CaptionForPage, u"Page ");
HMP_KEYED_TEXT(CaptionForPhase, u"Phase");
HMP_KEYED_TEXT(CaptionForTask, u"Task");
HMP_KEYED_TEXT(CaptionForDeadline, u"Deadline");
HMP_KEYED_TEXT(CaptionForMilestone, u"Milestone");
HMP_KEYED_TEXT(CaptionForLink, u"Link");
HMP_KEYED_TEXT(ReportOutputHTML, u"HTML");
HMP_KEYED_TEXT(ReportOutputExcel, u"MS Excel");
HMP_KEYED_TEXT(ReportOutputRTF, u"Rich Text Format (RTF)");
HMP_KEYED_TEXT(DlgFormatNoLine, u"No Line");
HMP_KEYED_TEXT(DlgFormatNoArrows, u"No Arrows");
HMP_KEYED_TEXT(DlgFormatNoFill, u"No Fill");
HMP_KEYED_TEXT(NetDiagramDrawingTaskInfoData, u"Task Info Data");
HMP_KEYED_TEXT(NetDiagramDrawingTaskCPMData, u"Early / Late  Dates");
HMP_KEYED_TEXT(NetworkDiagramQueryNeedUpdate, u"Update Network Diagram?");
HMP_KEYED_TEXT(NetworkDiagramESString, u"ES");
HMP_KEYED_TEXT(NetworkDiagramEFString, u"EF");
HMP_KEYED_TEXT(NetworkDiagramESLString, u"ESL");
HMP_KEYED_TEXT(NetworkDiagramLSString, u"LS");
HMP_KEYED_TEXT(NetworkDiagramLFString, u"LF");
HMP_KEYED_TEXT(NetworkDiagramLSLString, u"LSL");
// Each report from here to the overallocation report has three texts: a title, a short name
// without spaces and a description. A new report in this style needs all three.
HMP_KEYED_TEXT(ReportResourceName, u"Resource report");
HMP_KEYED_TEXT(ReportResourceShortName, u"ppr_resource_report");
HMP_KEYED_TEXT(ReportResourceDescription, u"Resource report");
HMP_KEYED_TEXT(ReportWhoDoesWhatWhenName, u"Who Does What When");
// Short names follow no single pattern: this one is in mixed case, the next is lower case with
// underscores. They cannot be worked out from the title or the handle, so code that needs one
// should go through its handle.
HMP_KEYED_TEXT(ReportWhoDoesWhatWhenShortName, u"WhoDoesWhatWhen");
HMP_KEYED_TEXT(ReportWhoDoesWhatWhenDescription, u"Who Does What When");
HMP_KEYED_TEXT(ReportWhoDoesWhatName, u"Who Does What");
HMP_KEYED_TEXT(ReportWhoDoesWhatShortName, u"who_does_what");
HMP_KEYED_TEXT(ReportWhoDoesWhatDescription, u"Who Does What");
HMP_KEYED_TEXT(ReportTaskAllName, u"All tasks");
HMP_KEYED_TEXT(ReportTaskAllShortName, u"all_tasks");
HMP_KEYED_TEXT(ReportTaskAllDescription, u"Show list of all tasks without any filters");
HMP_KEYED_TEXT(ReportTaskAllPeriodName, u"Tasks for period");
HMP_KEYED_TEXT(ReportTaskAllPeriodShortName, u"period_tasks");
HMP_KEYED_TEXT(ReportTaskAllPeriodDescription, u"Show list of tasks for period");
// The handle says Begin where the texts say unstarted; likewise End below stands for completed and
// Process for in progress. Go by the text when choosing a handle for a report.
HMP_KEYED_TEXT(ReportTaskBeginName, u"Unstarted tasks");
HMP_KEYED_TEXT(ReportTaskBeginShortName, u"unstarted_tasks");
HMP_KEYED_TEXT(ReportTaskBeginDescription, u"Show list of unstarted tasks");
HMP_KEYED_TEXT(ReportTaskBeginPeriodName, u"Unstarted tasks for period");
HMP_KEYED_TEXT(ReportTaskBeginPeriodShortName, u"unstarted_period_tasks");
HMP_KEYED_TEXT(ReportTaskBeginPeriodDescription, u"Show list of unstarted tasks for period");
HMP_KEYED_TEXT(ReportTaskEndName, u"Completed tasks");
HMP_KEYED_TEXT(ReportTaskEndShortName, u"completed_tasks");
HMP_KEYED_TEXT(ReportTaskEndDescription, u"Show list of completed tasks");
HMP_KEYED_TEXT(ReportTaskEndPeriodName, u"Completed tasks for period");
HMP_KEYED_TEXT(ReportTaskEndPeriodShortName, u"completed_period_tasks");
HMP_KEYED_TEXT(ReportTaskEndPeriodDescription, u"Show list of completed tasks for period");
HMP_KEYED_TEXT(ReportTaskFirstLevelName, u"Top Level Tasks");
HMP_KEYED_TEXT(ReportTaskFirstLevelShortName, u"top_level_tasks");
HMP_KEYED_TEXT(ReportTaskFirstLevelDescription, u"Top Level Tasks");
HMP_KEYED_TEXT(ReportTaskProcessName, u"Tasks In Progress");
// The short name here begins with "process" and the period variant's with "progress", so one
// cannot be formed from the other by inserting "period".
HMP_KEYED_TEXT(ReportTaskProcessShortName, u"process_tasks");
// The description gives a lower bound and no upper one, so by its wording a task that is fully
// complete belongs in the list as well.
HMP_KEYED_TEXT(ReportTaskProcessDescription,
               u"Show list of tasks which have completeness greater than zero");
HMP_KEYED_TEXT(ReportTaskProcessPeriodName, u"Tasks In Progress for period");
HMP_KEYED_TEXT(ReportTaskProcessPeriodShortName, u"progress_period_tasks");
HMP_KEYED_TEXT(ReportTaskProcessPeriodDescription,
               u"Show list of tasks which have completeness greater than zero for period");
HMP_KEYED_TEXT(ReportCostPeriodName, u"Cash flow on tasks");
HMP_KEYED_TEXT(ReportCostPeriodShortName, u"cash_flow_task");
HMP_KEYED_TEXT(ReportCostPeriodDescription, u"Cash flow on tasks");
HMP_KEYED_TEXT(ReportResCostPeriodName, u"Cash flow on resources");
HMP_KEYED_TEXT(ReportResCostPeriodShortName, u"cash_flow_res");
HMP_KEYED_TEXT(ReportResCostPeriodDescription, u"Cash flow on resources");
HMP_KEYED_TEXT(ReportOverviewPrjName, u"Project overview");
HMP_KEYED_TEXT(ReportOverviewPrjShortName, u"project_overview");
HMP_KEYED_TEXT(ReportOverviewPrjDescription, u"Overview");
HMP_KEYED_TEXT(ReportResOverloadName, u"Overallocated resources");
HMP_KEYED_TEXT(ReportResOverloadShortName, u"Overallocated_resources");
HMP_KEYED_TEXT(ReportResOverloadDescription, u"Overallocated resources");
HMP_KEYED_TEXT(ReportTotal, u"Total");
HMP_KEYED_TEXT(ReportAllPeriod, u"All period");
// The report group titles carry their three dots in the text, so code that shows them should not
// add its own.
HMP_KEYED_TEXT(ReportTaskGroupName, u"Current Activities...");
HMP_KEYED_TEXT(ReportAssignedGroupName, u"Assignments...");
HMP_KEYED_TEXT(ReportCostsGroupName, u"Costs...");
HMP_KEYED_TEXT(ReportOverviewGroupName, u"Overview...");
HMP_KEYED_TEXT(ReportParamColumnsName, u"Columns");
HMP_KEYED_TEXT(ReportParamPeriodName, u"Date period");
HMP_KEYED_TEXT(ReportParamLevelTasksName, u"Level tasks");
HMP_KEYED_TEXT(ReportParamProjectsName, u"Projects");
HMP_KEYED_TEXT(ReportParamResourcesName, u"Resources");
HMP_KEYED_TEXT(ReportParamTimeIntervalName, u"Time interval");
// Choices for the level parameter, from the narrowest to the widest. "All tasks" repeats the title
// of a report above under a separate key, so editing one does not touch the other.
HMP_KEYED_TEXT(ReportParamLevelTasksProjectsOnly, u"Projects only");
HMP_KEYED_TEXT(ReportParamLevelTasksLevel1, u"Level 1");
HMP_KEYED_TEXT(ReportParamLevelTasksLevel2, u"Level 2");
HMP_KEYED_TEXT(ReportParamLevelTasksLevel3, u"Level 3");
HMP_KEYED_TEXT(ReportParamLevelTasksAllTasks, u"All tasks");
// Choices for the time interval, from the shortest to the longest. The spelling of these handles
// is part of their keys and has to be matched exactly wherever a key is looked up by name.
HMP_KEYED_TEXT(ReportParamTimeInvervalDays, u"Days");
HMP_KEYED_TEXT(ReportParamTimeInvervalWeeks, u"Weeks");
HMP_KEYED_TEXT(ReportParamTimeInvervalMonths, u"Months");
HMP_KEYED_TEXT(ReportParamTimeInvervalQuarters, u"Quarters");
HMP_KEYED_TEXT(ReportParamTimeInvervalHalfYears, u"Half Years");
HMP_KEYED_TEXT(ReportParamTimeInvervalYears, u"Years");
HMP_KEYED_TEXT(ReportWhoDoesWhatColumnTaskName, u"Task Name");
HMP_KEYED_TEXT(ReportWhoDoesWhatColumnUnits, u"Units");
HMP_KEYED_TEXT(ReportWhoDoesWhatColumnWork, u"Work");
HMP_KEYED_TEXT(ReportWhoDoesWhatColumnActual, u"Actual");
HMP_KEYED_TEXT(ReportWhoDoesWhatColumnRemaining, u"Remaining");
HMP_KEYED_TEXT(ReportWhoDoesWhatColumnStart, u"Start");
HMP_KEYED_TEXT(ReportWhoDoesWhatColumnFinish, u"Finish");
HMP_KEYED_TEXT(ReportOverviewPrjStartDate, u"Start Date");
HMP_KEYED_TEXT(ReportOverviewPrjFinishDate, u"Finish Date");
// A label with a slash names two values at once, so the value beside it should give both in the
// same order. The total duration label below works likewise.
HMP_KEYED_TEXT(ReportOverviewPrjDurationComplete, u"Duration / Complete");
HMP_KEYED_TEXT(ReportOverviewPrjTotalDurationComplete, u"Total duration / Days complete");
HMP_KEYED_TEXT(ReportOverviewPrjInsertedProjects, u"Inserted projects");
HMP_KEYED_TEXT(ReportOverviewPrjCosts, u"Costs");
HMP_KEYED_TEXT(ReportOverviewPrjTaskOverview, u"Tasks Status");
HMP_KEYED_TEXT(ReportOverviewPrjResourceStatus, u"Resources Status");
HMP_KEYED_TEXT(ReportOverviewPrjToAll, u"Total");
HMP_KEYED_TEXT(ReportOverviewPrjToUnstarted, u"Not yet started");
HMP_KEYED_TEXT(ReportOverviewPrjToProcessed, u"In progress");
HMP_KEYED_TEXT(ReportOverviewPrjToCompleted, u"Completed");
HMP_KEYED_TEXT(ReportOverviewPrjToFirstLevel, u"First level");
HMP_KEYED_TEXT(ReportOverviewPrjResourceWorker, u"Resources (workers)");
HMP_KEYED_TEXT(ReportOverviewPrjResourceMaterial, u"Resources (materials)");
// The handle speaks of a percentage while the caption reads "Units", the same word as the units
// column of the report above.
HMP_KEYED_TEXT(ReportResOverloadResourcePercentUse, u"Units");
// Goes in front of an existing name, the space parting the two: a filter called "Late" becomes
// "Copy of Late". The next text is also a prefix, with its space waiting for a suffix.
HMP_KEYED_TEXT(DlgFilterCopyOfFilterName, u"Copy of ");
HMP_KEYED_TEXT(DlgFilterNewFilterName, u"New Filter ");
HMP_KEYED_TEXT(DlgFilterProjectGroup, u"Project Filters");
HMP_KEYED_TEXT(DlgFilterTaskGroup, u"Tasks Filters");
HMP_KEYED_TEXT(DlgFilterResourceGroup, u"Resources Filters");
HMP_KEYED_TEXT(DlgFilterPharseFailueHeader, u"Incorrect duration value");
HMP_KEYED_TEXT(DlgFilterPharseFailed, u"Incorrect duration value. Please input correct value");
HMP_KEYED_TEXT(DlgFilterColumnCaption, u"Column");
HMP_KEYED_TEXT(DlgFilterOperationCaption, u"Operation");
HMP_KEYED_TEXT(DlgFilterValueCaption, u"Value");
HMP_KEYED_TEXT(DlgFilterOpBegin, u"Begins");
HMP_KEYED_TEXT(DlgFilterOpEnd, u"Ends");
HMP_KEYED_TEXT(DlgFilterOpContains, u"Contains");
HMP_KEYED_TEXT(DlgFilterIsHaveDeadline, u"Have deadline?");
// The asterisks are part of the text and set this placeholder apart from a name typed without
// them.
HMP_KEYED_TEXT(DlgFilterDefaultFilterName, u"*Unnamed filter*");
HMP_KEYED_TEXT(FilterAddInvisibleMsgBoxTitle, u"Task representing notification");
// One sentence pair split over three literals. The spaces at the end of the first two pieces keep
// "fulfill the" and the words around the other joins apart.
HMP_KEYED_TEXT(
    FilterAddInvisibleMsgBoxText,
    u"You don't see all inserted entity because of filter enabled and some of them don't fulfill "
    u"the current filter criterias. To see all entites you need to reset the filter.");
HMP_KEYED_TEXT(DlgResourceGridColumnName, u"Resource Name");
HMP_KEYED_TEXT(DlgResourceGridColumnType, u"Type");
HMP_KEYED_TEXT(DlgResourceGridColumnUnits, u"Units");
HMP_KEYED_TEXT(DlgResourceGridColumnManHour, u"Man-hour");
HMP_KEYED_TEXT(DlgPredessesorsColunmTaskFrom, u"Task From");
HMP_KEYED_TEXT(DlgPredessesorsColunmType, u"Type");
HMP_KEYED_TEXT(DlgPredessesorsColunmLag, u"Lag");
// The letters in the handle name the two linked ends in order, S for start and F for finish, so
// S2F is "Start to Finish". The format manager's link types below repeat these four texts under
// other keys; change both sets together to keep the wording alike.
HMP_KEYED_TEXT(DlgPredessesorsLinkS2S, u"Start to Start");
HMP_KEYED_TEXT(DlgPredessesorsLinkS2F, u"Start to Finish");
HMP_KEYED_TEXT(DlgPredessesorsLinkF2S, u"Finish to Start");
HMP_KEYED_TEXT(DlgPredessesorsLinkF2F, u"Finish to Finish");
// The two messages give different reasons: the first is for too many tasks selected, the second
// for no other task to link to.
HMP_KEYED_TEXT(DlgPageNotAllowedMsg1,
               u"Several tasks selected. Select only one task to choose predecessors.");
HMP_KEYED_TEXT(DlgPageNotAllowedMsg2, u"You have no tasks to link to. Create more tasks.");
// From here on each link failure has a header and a message. The headers all read "Link error", so
// the message alone tells the user which failure occurred.
HMP_KEYED_TEXT(MsgBoxLinkCycleHeader, u"Link error");
HMP_KEYED_TEXT(MsgBoxLinkCycleMsg,
               u"You are trying to create a cycle of tasks. Try to select another link type.");
HMP_KEYED_TEXT(MsgBoxLinkDifferentProjectsHeader, u"Link error");
HMP_KEYED_TEXT(MsgBoxLinkDifferentProjectsMsg, u"You can not link tasks from different projects.");
HMP_KEYED_TEXT(MsgBoxLinkAlreadyExistsHeader, u"Link error");
HMP_KEYED_TEXT(MsgBoxLinkAlreadyExistsMsg, u"This link already exists.");
HMP_KEYED_TEXT(MsgBoxLinkIncorrectParamHeader, u"Link error");
HMP_KEYED_TEXT(MsgBoxLinkIncorrectParamMsg,
               u"Internal software error. Please, address developers.");
// Header and message equal those of the incorrect parameter case above. The user cannot tell the
// two apart, so a log or a test has to go by the handle.
HMP_KEYED_TEXT(MsgBoxLinkLinkInternalErrorHeader, u"Link error");
HMP_KEYED_TEXT(MsgBoxLinkLinkInternalErrorMsg,
               u"Internal software error. Please, address developers.");
// Parts of one composed message: this opening, a line for each failed link starting with "From
// task ", then the closing text. The trailing spaces here and in the line start separate what is
// appended.
HMP_KEYED_TEXT(MsgLinkErrorProlog, u"Following errors occured while creating links to this task ");
HMP_KEYED_TEXT(MsgLinkErrorEpilog, u"These links were not created");
HMP_KEYED_TEXT(MsgLinkErrorTitle, u"Link error");
HMP_KEYED_TEXT(MsgLinkLineStart, u"From task ");
HMP_KEYED_TEXT(MsgBoxResAssPaneErrorMsg, u"Invalid value!");
// This and the next two messages each name what the user has to do first: select a task, switch
// the view, or pick a task in place of a phase.
HMP_KEYED_TEXT(MsgBoxResAssPaneNoTaskSelectedMsg,
               u"No task selected. To assign resources please select a task.");
HMP_KEYED_TEXT(MsgBoxResAssPaneInvalidViewMsg,
               u"To assign resources, please, switch to the Gantt view.");
HMP_KEYED_TEXT(MsgBoxResAssPanePhaseSelecedMsg,
               u"Phase selected. You cannot assign resources to a phase. To assign resources "
               u"please select a task.");
HMP_KEYED_TEXT(ResourcePaneUnit, u"unit");
HMP_KEYED_TEXT(UrlMainWebsite, u"https://halvermoore.example/");
// Repeats the whole address of the entry above and adds a path, so a change of host has to be made
// in both. Neither is a caption, and a translation should leave them as they are.
HMP_KEYED_TEXT(UrlLastUpdate, u"https://halvermoore.example/updates/");
// In a Windows menu the text after the tab is drawn in a column of its own as the shortcut hint.
// It is display text and binds no key, so a changed shortcut needs an edit here as well.
HMP_KEYED_TEXT(TaskInsert, u"Insert New Task\tIns");
HMP_KEYED_TEXT(TaskDelete, u"Delete Task(s)\tDel");
HMP_KEYED_TEXT(InspectorGeneral, u"General");
HMP_KEYED_TEXT(InspectorResourceAssign, u"Assign Resources");
HMP_KEYED_TEXT(InspectorResource, u"Resource");
HMP_KEYED_TEXT(InspectorProject, u"Project");
HMP_KEYED_TEXT(InspectorFromat, u"Format");
HMP_KEYED_TEXT(InspectorNotes, u"Notes");
HMP_KEYED_TEXT(UndoTransSltylesName, u"Style/color change");
// An ampersand and a letter mark the place of a value, here the page number, and the words around
// it are plain text. A translation may change the words but has to keep the marks. The trailing
// space stops tags inserted one after another from running together.
HMP_KEYED_TEXT(HeaderFooterTagStringPage, u"Page &p ");
HMP_KEYED_TEXT(HeaderFooterTagStringPageOfPage, u"Page &p of &r ");
HMP_KEYED_TEXT(HeaderFooterTagStringProjectName, u"Project name: &n ");
HMP_KEYED_TEXT(HeaderFooterTagStringAuthor, u"Author: &a ");
HMP_KEYED_TEXT(HeaderFooterTagStringCompanyName, u"Company: &c ");
HMP_KEYED_TEXT(HeaderFooterTagStringStartDate, u"Start date: &s ");
HMP_KEYED_TEXT(HeaderFooterTagStringFinishDate, u"Finish date: &f ");
HMP_KEYED_TEXT(HeaderFooterTagStringCurrentDateLong, u"Current date: &l ");
HMP_KEYED_TEXT(HeaderFooterTagStringCurrentDateShort, u"Current date: &d ");
// Unlike the tags above, this one has neither a label nor a trailing space, so text inserted right
// after it joins on directly.
HMP_KEYED_TEXT(HeaderFooterTagStringViewTitle, u"&v");
// The bare view names, without the separators that the window names at the top carry. Renaming a
// view means editing both sets.
HMP_KEYED_TEXT(ViewNameGanttChart, u"Gantt Chart");
HMP_KEYED_TEXT(ViewNameResourceSheet, u"Resource Sheet");
HMP_KEYED_TEXT(ViewNameProjects, u"Projects");
HMP_KEYED_TEXT(ViewNameNetworkDiagram, u"Network Diagram");
HMP_KEYED_TEXT(FormatManagerDefaultCurrencySymbol, u"$");
// The symbols with L in the handle have the same texts as the five after them but their own keys,
// so either set can change alone. Minutes are "m" and months "mo"; shortening the month to one
// letter would leave "5m" with two readings.
HMP_KEYED_TEXT(FormatManagerLMinSymbol, u"m");
HMP_KEYED_TEXT(FormatManagerLHourSymbol, u"h");
HMP_KEYED_TEXT(FormatManagerLDaySymbol, u"d");
HMP_KEYED_TEXT(FormatManagerLWeekSymbol, u"w");
HMP_KEYED_TEXT(FormatManagerLMonthSymbol, u"mo");
HMP_KEYED_TEXT(FormatManagerMinSymbol, u"m");
HMP_KEYED_TEXT(FormatManagerHourSymbol, u"h");
HMP_KEYED_TEXT(FormatManagerDaySymbol, u"d");
HMP_KEYED_TEXT(FormatManagerWeekSymbol, u"w");
HMP_KEYED_TEXT(FormatManagerMonthSymbol, u"mo");
HMP_KEYED_TEXT(FormatManagerResourceTypeMaterial, u"Material");
HMP_KEYED_TEXT(FormatManagerResourceTypeWorker, u"Worker");
HMP_KEYED_TEXT(FormatManagerLinkTypeStartToStart, u"Start to Start");
HMP_KEYED_TEXT(FormatManagerLinkTypeStartToFinish, u"Start to Finish");
HMP_KEYED_TEXT(FormatManagerLinkTypeFinishToStart, u"Finish to Start");
HMP_KEYED_TEXT(FormatManagerLinkTypeFinishToFinish, u"Finish to Finish");
// These handles are in upper case, and so are the keys made from them. They are default texts for
// new topics, complete in themselves with no trailing space for a number.
HMP_KEYED_TEXT(QM_MAIN_IDEA_DEFAULT_TEXT, u"Main Idea");
HMP_KEYED_TEXT(QM_MAIN_TOPIC_DEFAULT_TEXT, u"Main Topic");
HMP_KEYED_TEXT(QM_SUBTOPIC_DEFAULT_TEXT, u"Subtopic");
HMP_KEYED_TEXT(QM_FLOATING_TOPIC_DEFAULT_TEXT, u"Floating Topic");
HMP_KEYED_TEXT(QM_CALLOUT_DEFAULT_TEXT, u"Callout");

}  // namespace hmp::services::texts
