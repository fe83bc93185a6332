/*
 * Checks the table that turns integer handles into display texts, from the registered English
 * defaults to texts loaded in their place. The keyed tests read the process-wide table through
 * GetStringManager and compare it with a full list of expected texts. The other table tests build
 * their own CZRStringManager, so their handles start at 1 and nothing they register reaches the
 * shared table. A text is registered under a key, which yields a handle; GetText takes that
 * handle, asks LoadText for a replacement and falls back to the stored default when LoadText
 * refuses.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "framework/services/keyed_texts.h"
#include "framework/services/string_manager.h"

namespace {

namespace texts = hmp::services::texts;

// One expected pairing of a handle and its text. The position of an entry in kKeyedTexts matters
// as much as its content, because the test works out the expected handle from the index. A key
// added to the registrations therefore needs an entry at the same place in the list; one put in
// the wrong place makes the handle checks fail from there up to the place where it belongs.
struct KeyedText {
    // Holds the address of the handle, not its value, so the number is read when the test runs. A
    // copied value could be taken before the handle had been set, since the order in which globals
    // of different source files are initialised is not fixed.
    const int32_t* handle;
    // Points to a string literal, which lives as long as the program, so nothing here has to be
    // freed. Long messages are written as several adjacent literals that the compiler joins into
    // one text; a blank missing at a seam would change the message.
    const char16_t* text;
};

// Every key with its English default, in registration order.
const KeyedText kKeyedTexts[] = {
    {&texts::ApplicationName, u"Halvermoore Project 3"},
    {&texts::GanttChartWindowName, u" : Gantt Chart - "},
    {&texts::ProjectsWindowName, u" : Projects"},
    {&texts::ResourceSheetWindowName, u" : Resource Sheet"},
    {&texts::NetworkDiagramWindowName, u" : Network Diagram"},
    {&texts::KernelDefaultProjectName, u"Project "},
    {&texts::KernelDefaultTaskName, u"Task "},
    {&texts::KernelDefaultResourceName, u"Resource "},
    {&texts::KernelWorkspaceCalendarName, u"Workspace Calendar"},
    {&texts::GanttGridColumnNum, u"#"},
    {&texts::GanttGridColumnName, u"Name"},
    {&texts::GanttGridColumnStart, u"Start"},
    {&texts::GanttGridColumnFinish, u"Finish"},
    {&texts::GanttGridColumnDuration, u"Duration"},
    {&texts::GanttGridColumnComplete, u"Complete"},
    {&texts::GanttGridColumnDeadline, u"Deadline"},
    {&texts::GanttGridColumnCost, u"Cost"},
    {&texts::GanttGridColumnBaseCost, u"Base Cost"},
    {&texts::GanttGridColumnEarlyStart, u"Early Start"},
    {&texts::GanttGridColumnEarlyFinish, u"Early Finish"},
    {&texts::GanttGridColumnLateStart, u"Late Start"},
    {&texts::GanttGridColumnLateFinish, u"Late Finish"},
    {&texts::GanttGridColumnStartSlack, u"Early Slack"},
    {&texts::GanttGridColumnFinishSlack, u"Late Slack"},
    {&texts::GanttGridColumnIsCP, u"CP"},
    {&texts::ResourceGridColumnNum, u"#"},
    {&texts::ResourceGridColumnName, u"Name"},
    {&texts::ResourceGridColumnType, u"Type"},
    {&texts::ResourceGridColumnCost, u"Cost"},
    {&texts::ResourceGridColumnGroup, u"Group"},
    {&texts::ResourceGridColumnEMail, u"E-Mail"},
    {&texts::ResourceGridColumnNote, u"Note"},
    {&texts::ProjectGridColumnNum, u"#"},
    {&texts::ProjectGridColumnName, u"Project Name"},
    {&texts::ProjectGridColumnStartDate, u"Start Date"},
    {&texts::ProjectGridColumnCompany, u"Company"},
    {&texts::ProjectGridColumnAuthor, u"Author"},
    {&texts::MessageCalendarInvalidFormat, u"Incorrect time format"},
    {&texts::MessageCalendarInvalidPeriod, u"The end of a shift must be later than the start"},
    {&texts::MessageCalendarInvalidStart,
     u"The start of a shift must be later than the end of a previous shift"},
    {&texts::MessageTimescaleError,
     u"Tier size mismatch: An upper tier has less time per tick than one of the tiers below "
     u"it.\nTry the following:\n- Change the value in the tier's Units box.\n- Change the number "
     u"of units you want displayed in the tier's Count box."},
    {&texts::MessageBadRTF,
     u"Your report consists of more than 10 columns MS Word will display it incorrectly.\nProceed "
     u"anyway?"},
    {&texts::MessageInvalidReportFolder, u"Reports folder does not exist"},
    {&texts::MessageWarning, u"Warning"},
    {&texts::MessageTaskDragWarning,
     u"One or more tasks were not moved because the source project was not the same as the "
     u"destination project"},
    {&texts::MessageStartFinishDateError, u"Finish date must be later than start date"},
    {&texts::MessagePrintColumnTooWide,
     u"Some column is too wide to be printed. You need change column size or use fit mode"},
    {&texts::MessagePrintRowTooTall,
     u"Some row is too tall to be printed. You need change row size or use fit mode"},
    {&texts::CaptionForColumnName, u"Column Name"},
    {&texts::CaptionForResourceName, u"Resource Name"},
    {&texts::CaptionForYes, u"Yes"},
    {&texts::CaptionForNo, u"No"},
    {&texts::CaptionForWizardNext, u"Next >"},
    {&texts::CaptionForWizardFinish, u"Finish"},
    {&texts::CaptionForPrint, u"Print..."},
    {&texts::CaptionForPreview, u"Preview..."},
    {&texts::CaptionForOptions, u"Print Setup..."},
    {&texts::CaptionForPage, u"Page "},
    {&texts::CaptionForPhase, u"Phase"},
    {&texts::CaptionForTask, u"Task"},
    {&texts::CaptionForDeadline, u"Deadline"},
    {&texts::CaptionForMilestone, u"Milestone"},
    {&texts::CaptionForLink, u"Link"},
    {&texts::ReportOutputHTML, u"HTML"},
    {&texts::ReportOutputExcel, u"MS Excel"},
    {&texts::ReportOutputRTF, u"Rich Text Format (RTF)"},
    {&texts::DlgFormatNoLine, u"No Line"},
    {&texts::DlgFormatNoArrows, u"No Arrows"},
    {&texts::DlgFormatNoFill, u"No Fill"},
    {&texts::NetDiagramDrawingTaskInfoData, u"Task Info Data"},
    {&texts::NetDiagramDrawingTaskCPMData, u"Early / Late  Dates"},
    {&texts::NetworkDiagramQueryNeedUpdate, u"Update Network Diagram?"},
    {&texts::NetworkDiagramESString, u"ES"},
    {&texts::NetworkDiagramEFString, u"EF"},
    {&texts::NetworkDiagramESLString, u"ESL"},
    {&texts::NetworkDiagramLSString, u"LS"},
    {&texts::NetworkDiagramLFString, u"LF"},
    {&texts::NetworkDiagramLSLString, u"LSL"},
    {&texts::ReportResourceName, u"Resource report"},
    {&texts::ReportResourceShortName, u"ppr_resource_report"},
    {&texts::ReportResourceDescription, u"Resource report"},
    {&texts::ReportWhoDoesWhatWhenName, u"Who Does What When"},
    {&texts::ReportWhoDoesWhatWhenShortName, u"WhoDoesWhatWhen"},
    {&texts::ReportWhoDoesWhatWhenDescription, u"Who Does What When"},
    {&texts::ReportWhoDoesWhatName, u"Who Does What"},
    {&texts::ReportWhoDoesWhatShortName, u"who_does_what"},
    {&texts::ReportWhoDoesWhatDescription, u"Who Does What"},
    {&texts::ReportTaskAllName, u"All tasks"},
    {&texts::ReportTaskAllShortName, u"all_tasks"},
    {&texts::ReportTaskAllDescription, u"Show list of all tasks without any filters"},
    {&texts::ReportTaskAllPeriodName, u"Tasks for period"},
    {&texts::ReportTaskAllPeriodShortName, u"period_tasks"},
    {&texts::ReportTaskAllPeriodDescription, u"Show list of tasks for period"},
    {&texts::ReportTaskBeginName, u"Unstarted tasks"},
    {&texts::ReportTaskBeginShortName, u"unstarted_tasks"},
    {&texts::ReportTaskBeginDescription, u"Show list of unstarted tasks"},
    {&texts::ReportTaskBeginPeriodName, u"Unstarted tasks for period"},
    {&texts::ReportTaskBeginPeriodShortName, u"unstarted_period_tasks"},
    {&texts::ReportTaskBeginPeriodDescription, u"Show list of unstarted tasks for period"},
    {&texts::ReportTaskEndName, u"Completed tasks"},
    {&texts::ReportTaskEndShortName, u"completed_tasks"},
    {&texts::ReportTaskEndDescription, u"Show list of completed tasks"},
    {&texts::ReportTaskEndPeriodName, u"Completed tasks for period"},
    {&texts::ReportTaskEndPeriodShortName, u"completed_period_tasks"},
    {&texts::ReportTaskEndPeriodDescription, u"Show list of completed tasks for period"},
    {&texts::ReportTaskFirstLevelName, u"Top Level Tasks"},
    {&texts::ReportTaskFirstLevelShortName, u"top_level_tasks"},
    {&texts::ReportTaskFirstLevelDescription, u"Top Level Tasks"},
    {&texts::ReportTaskProcessName, u"Tasks In Progress"},
    {&texts::ReportTaskProcessShortName, u"process_tasks"},
    {&texts::ReportTaskProcessDescription,
     u"Show list of tasks which have completeness greater than zero"},
    {&texts::ReportTaskProcessPeriodName, u"Tasks In Progress for period"},
    {&texts::ReportTaskProcessPeriodShortName, u"progress_period_tasks"},
    {&texts::ReportTaskProcessPeriodDescription,
     u"Show list of tasks which have completeness greater than zero for period"},
    {&texts::ReportCostPeriodName, u"Cash flow on tasks"},
    {&texts::ReportCostPeriodShortName, u"cash_flow_task"},
    {&texts::ReportCostPeriodDescription, u"Cash flow on tasks"},
    {&texts::ReportResCostPeriodName, u"Cash flow on resources"},
    {&texts::ReportResCostPeriodShortName, u"cash_flow_res"},
    {&texts::ReportResCostPeriodDescription, u"Cash flow on resources"},
    {&texts::ReportOverviewPrjName, u"Project overview"},
    {&texts::ReportOverviewPrjShortName, u"project_overview"},
    {&texts::ReportOverviewPrjDescription, u"Overview"},
    {&texts::ReportResOverloadName, u"Overallocated resources"},
    {&texts::ReportResOverloadShortName, u"Overallocated_resources"},
    {&texts::ReportResOverloadDescription, u"Overallocated resources"},
    {&texts::ReportTotal, u"Total"},
    {&texts::ReportAllPeriod, u"All period"},
    {&texts::ReportTaskGroupName, u"Current Activities..."},
    {&texts::ReportAssignedGroupName, u"Assignments..."},
    {&texts::ReportCostsGroupName, u"Costs..."},
    {&texts::ReportOverviewGroupName, u"Overview..."},
    {&texts::ReportParamColumnsName, u"Columns"},
    {&texts::ReportParamPeriodName, u"Date period"},
    {&texts::ReportParamLevelTasksName, u"Level tasks"},
    {&texts::ReportParamProjectsName, u"Projects"},
    {&texts::ReportParamResourcesName, u"Resources"},
    {&texts::ReportParamTimeIntervalName, u"Time interval"},
    {&texts::ReportParamLevelTasksProjectsOnly, u"Projects only"},
    {&texts::ReportParamLevelTasksLevel1, u"Level 1"},
    {&texts::ReportParamLevelTasksLevel2, u"Level 2"},
    {&texts::ReportParamLevelTasksLevel3, u"Level 3"},
    {&texts::ReportParamLevelTasksAllTasks, u"All tasks"},
    {&texts::ReportParamTimeInvervalDays, u"Days"},
    {&texts::ReportParamTimeInvervalWeeks, u"Weeks"},
    {&texts::ReportParamTimeInvervalMonths, u"Months"},
    {&texts::ReportParamTimeInvervalQuarters, u"Quarters"},
    {&texts::ReportParamTimeInvervalHalfYears, u"Half Years"},
    {&texts::ReportParamTimeInvervalYears, u"Years"},
    {&texts::ReportWhoDoesWhatColumnTaskName, u"Task Name"},
    {&texts::ReportWhoDoesWhatColumnUnits, u"Units"},
    {&texts::ReportWhoDoesWhatColumnWork, u"Work"},
    {&texts::ReportWhoDoesWhatColumnActual, u"Actual"},
    {&texts::ReportWhoDoesWhatColumnRemaining, u"Remaining"},
    {&texts::ReportWhoDoesWhatColumnStart, u"Start"},
    {&texts::ReportWhoDoesWhatColumnFinish, u"Finish"},
    {&texts::ReportOverviewPrjStartDate, u"Start Date"},
    {&texts::ReportOverviewPrjFinishDate, u"Finish Date"},
    {&texts::ReportOverviewPrjDurationComplete, u"Duration / Complete"},
    {&texts::ReportOverviewPrjTotalDurationComplete, u"Total duration / Days complete"},
    {&texts::ReportOverviewPrjInsertedProjects, u"Inserted projects"},
    {&texts::ReportOverviewPrjCosts, u"Costs"},
    {&texts::ReportOverviewPrjTaskOverview, u"Tasks Status"},
    {&texts::ReportOverviewPrjResourceStatus, u"Resources Status"},
    {&texts::ReportOverviewPrjToAll, u"Total"},
    {&texts::ReportOverviewPrjToUnstarted, u"Not yet started"},
    {&texts::ReportOverviewPrjToProcessed, u"In progress"},
    {&texts::ReportOverviewPrjToCompleted, u"Completed"},
    {&texts::ReportOverviewPrjToFirstLevel, u"First level"},
    {&texts::ReportOverviewPrjResourceWorker, u"Resources (workers)"},
    {&texts::ReportOverviewPrjResourceMaterial, u"Resources (materials)"},
    {&texts::ReportResOverloadResourcePercentUse, u"Units"},
    {&texts::DlgFilterCopyOfFilterName, u"Copy of "},
    {&texts::DlgFilterNewFilterName, u"New Filter "},
    {&texts::DlgFilterProjectGroup, u"Project Filters"},
    {&texts::DlgFilterTaskGroup, u"Tasks Filters"},
    {&texts::DlgFilterResourceGroup, u"Resources Filters"},
    {&texts::DlgFilterPharseFailueHeader, u"Incorrect duration value"},
    {&texts::DlgFilterPharseFailed, u"Incorrect duration value. Please input correct value"},
    {&texts::DlgFilterColumnCaption, u"Column"},
    {&texts::DlgFilterOperationCaption, u"Operation"},
    {&texts::DlgFilterValueCaption, u"Value"},
    {&texts::DlgFilterOpBegin, u"Begins"},
    {&texts::DlgFilterOpEnd, u"Ends"},
    {&texts::DlgFilterOpContains, u"Contains"},
    {&texts::DlgFilterIsHaveDeadline, u"Have deadline?"},
    {&texts::DlgFilterDefaultFilterName, u"*Unnamed filter*"},
    {&texts::FilterAddInvisibleMsgBoxTitle, u"Task representing notification"},
    {&texts::FilterAddInvisibleMsgBoxText,
     u"You don't see all inserted entity because of filter enabled and some of them don't fulfill "
     u"the current filter criterias. To see all entites you need to reset the filter."},
    {&texts::DlgResourceGridColumnName, u"Resource Name"},
    {&texts::DlgResourceGridColumnType, u"Type"},
    {&texts::DlgResourceGridColumnUnits, u"Units"},
    {&texts::DlgResourceGridColumnManHour, u"Man-hour"},
    {&texts::DlgPredessesorsColunmTaskFrom, u"Task From"},
    {&texts::DlgPredessesorsColunmType, u"Type"},
    {&texts::DlgPredessesorsColunmLag, u"Lag"},
    {&texts::DlgPredessesorsLinkS2S, u"Start to Start"},
    {&texts::DlgPredessesorsLinkS2F, u"Start to Finish"},
    {&texts::DlgPredessesorsLinkF2S, u"Finish to Start"},
    {&texts::DlgPredessesorsLinkF2F, u"Finish to Finish"},
    {&texts::DlgPageNotAllowedMsg1,
     u"Several tasks selected. Select only one task to choose predecessors."},
    {&texts::DlgPageNotAllowedMsg2, u"You have no tasks to link to. Create more tasks."},
    {&texts::MsgBoxLinkCycleHeader, u"Link error"},
    {&texts::MsgBoxLinkCycleMsg,
     u"You are trying to create a cycle of tasks. Try to select another link type."},
    {&texts::MsgBoxLinkDifferentProjectsHeader, u"Link error"},
    {&texts::MsgBoxLinkDifferentProjectsMsg, u"You can not link tasks from different projects."},
    {&texts::MsgBoxLinkAlreadyExistsHeader, u"Link error"},
    {&texts::MsgBoxLinkAlreadyExistsMsg, u"This link already exists."},
    {&texts::MsgBoxLinkIncorrectParamHeader, u"Link error"},
    {&texts::MsgBoxLinkIncorrectParamMsg, u"Internal software error. Please, address developers."},
    {&texts::MsgBoxLinkLinkInternalErrorHeader, u"Link error"},
    {&texts::MsgBoxLinkLinkInternalErrorMsg,
     u"Internal software error. Please, address developers."},
    {&texts::MsgLinkErrorProlog, u"Following errors occured while creating links to this task "},
    {&texts::MsgLinkErrorEpilog, u"These links were not created"},
    {&texts::MsgLinkErrorTitle, u"Link error"},
    {&texts::MsgLinkLineStart, u"From task "},
    {&texts::MsgBoxResAssPaneErrorMsg, u"Invalid value!"},
    {&texts::MsgBoxResAssPaneNoTaskSelectedMsg,
     u"No task selected. To assign resources please select a task."},
    {&texts::MsgBoxResAssPaneInvalidViewMsg,
     u"To assign resources, please, switch to the Gantt view."},
    {&texts::MsgBoxResAssPanePhaseSelecedMsg,
     u"Phase selected. You cannot assign resources to a phase. To assign resources please select a "
     u"task."},
    {&texts::ResourcePaneUnit, u"unit"},
    {&texts::UrlMainWebsite, u"https://halvermoore.example/"},
    {&texts::UrlLastUpdate, u"https://halvermoore.example/updates/"},
    {&texts::TaskInsert, u"Insert New Task\tIns"},
    {&texts::TaskDelete, u"Delete Task(s)\tDel"},
    {&texts::InspectorGeneral, u"General"},
    {&texts::InspectorResourceAssign, u"Assign Resources"},
    {&texts::InspectorResource, u"Resource"},
    {&texts::InspectorProject, u"Project"},
    {&texts::InspectorFromat, u"Format"},
    {&texts::InspectorNotes, u"Notes"},
    {&texts::UndoTransSltylesName, u"Style/color change"},
    {&texts::HeaderFooterTagStringPage, u"Page &p "},
    {&texts::HeaderFooterTagStringPageOfPage, u"Page &p of &r "},
    {&texts::HeaderFooterTagStringProjectName, u"Project name: &n "},
    {&texts::HeaderFooterTagStringAuthor, u"Author: &a "},
    {&texts::HeaderFooterTagStringCompanyName, u"Company: &c "},
    {&texts::HeaderFooterTagStringStartDate, u"Start date: &s "},
    {&texts::HeaderFooterTagStringFinishDate, u"Finish date: &f "},
    {&texts::HeaderFooterTagStringCurrentDateLong, u"Current date: &l "},
    {&texts::HeaderFooterTagStringCurrentDateShort, u"Current date: &d "},
    {&texts::HeaderFooterTagStringViewTitle, u"&v"},
    {&texts::ViewNameGanttChart, u"Gantt Chart"},
    {&texts::ViewNameResourceSheet, u"Resource Sheet"},
    {&texts::ViewNameProjects, u"Projects"},
    {&texts::ViewNameNetworkDiagram, u"Network Diagram"},
    {&texts::FormatManagerDefaultCurrencySymbol, u"$"},
    {&texts::FormatManagerLMinSymbol, u"m"},
    {&texts::FormatManagerLHourSymbol, u"h"},
    {&texts::FormatManagerLDaySymbol, u"d"},
    {&texts::FormatManagerLWeekSymbol, u"w"},
    {&texts::FormatManagerLMonthSymbol, u"mo"},
    {&texts::FormatManagerMinSymbol, u"m"},
    {&texts::FormatManagerHourSymbol, u"h"},
    {&texts::FormatManagerDaySymbol, u"d"},
    {&texts::FormatManagerWeekSymbol, u"w"},
    {&texts::FormatManagerMonthSymbol, u"mo"},
    {&texts::FormatManagerResourceTypeMaterial, u"Material"},
    {&texts::FormatManagerResourceTypeWorker, u"Worker"},
    {&texts::FormatManagerLinkTypeStartToStart, u"Start to Start"},
    {&texts::FormatManagerLinkTypeStartToFinish, u"Start to Finish"},
    {&texts::FormatManagerLinkTypeFinishToStart, u"Finish to Start"},
    {&texts::FormatManagerLinkTypeFinishToFinish, u"Finish to Finish"},
    {&texts::QM_MAIN_IDEA_DEFAULT_TEXT, u"Main Idea"},
    {&texts::QM_MAIN_TOPIC_DEFAULT_TEXT, u"Main Topic"},
    {&texts::QM_SUBTOPIC_DEFAULT_TEXT, u"Subtopic"},
    {&texts::QM_FLOATING_TOPIC_DEFAULT_TEXT, u"Floating Topic"},
    {&texts::QM_CALLOUT_DEFAULT_TEXT, u"Callout"},
};

// Walks the whole list once and checks two things for each entry: that its handle follows on from
// the one before, and that the handle leads to the expected text. Since these are the defaults, a
// process-wide table that loaded a different text for one of the keys would fail here.
TEST(KeyedTexts, EveryKeyAnswersItsDefaultText) {
    // Comes first because the loop sees just the listed entries: a key that was registered but not
    // listed could otherwise go unnoticed. It is an ASSERT, so a wrong count ends the test before
    // it reports a mismatch for entry after entry.
    ASSERT_EQ(std::size(kKeyedTexts), static_cast<size_t>(texts::kKeyedTextCount));
    // Handles are checked relative to the first one, so the test does not require this block to
    // start at 1 in the shared table. If the first handle is 1, the entry at index 6,
    // KernelDefaultTaskName, must have 7; if it is 11, the same entry must have 17.
    const int32_t first = *kKeyedTexts[0].handle;
    // Rules out 0, the handle for which GetText has no text. Without this check, handles that ran
    // on from 0 would still pass the order check in the loop.
    ASSERT_GE(first, 1);
    for (size_t i = 0; i < std::size(kKeyedTexts); ++i) {
        const KeyedText& entry = kKeyedTexts[i];
        // Adds the index to any failure reported in this pass of the loop. Without it, a mismatch
        // between two similar texts would not show which entry it came from, as several entries
        // share a text, such as "Link error". The trace ends with the loop body, so an index does
        // not carry over to the next entry.
        SCOPED_TRACE(testing::Message() << "entry " << i);
        // Registrations run in the order listed, one handle each.
        EXPECT_EQ(*entry.handle, first + static_cast<int32_t>(i));
        const char16_t* text = GetStringManager()->GetText(*entry.handle);
        // Must stop the test on null, because the next line builds a std::u16string from the
        // pointer and that is undefined for null. The ASSERT leaves the whole test, so later
        // entries are not looked at.
        ASSERT_NE(text, nullptr);
        // Both sides are wrapped in strings so that the characters are compared. Comparing the
        // bare pointers would test addresses, which differ for a table that stores its own copy.
        EXPECT_EQ(std::u16string(text), std::u16string(entry.text));
    }
}

// These three texts are in kKeyedTexts as well. They are spelled out again because an edit that
// tidied the blanks in both the registration and the list would still pass the full comparison,
// while it fails against this separate copy.
TEST(KeyedTexts, TextsThatMustKeepTheirBlanksAndControlCharacters) {
    // There are two blanks between "Late" and "Dates", and both must survive.
    EXPECT_EQ(std::u16string(GetStringManager()->GetText(texts::NetDiagramDrawingTaskCPMData)),
              u"Early / Late  Dates");
    // The tab is a single control character between the command and the key name, not a backslash
    // followed by a letter and not a run of blanks.
    EXPECT_EQ(std::u16string(GetStringManager()->GetText(texts::TaskInsert)),
              u"Insert New Task\tIns");
    // The trailing blank belongs to the text, which is five characters long; trimming it would
    // give "Task" and fail here.
    EXPECT_EQ(std::u16string(GetStringManager()->GetText(texts::KernelDefaultTaskName)), u"Task ");
}

TEST(StringManager, HandlesCountFromOneAndEmptyKeysRegisterNothing) {
    // A fresh local table has no entries, which is what allows exact handles to be expected below.
    // The shared table could not be used for this, as it already holds the keyed texts.
    CZRStringManager table;
    // With nothing registered yet, a refused key answers 0. Together with the later refusal that
    // answers 2, this shows that the result is the number of texts held so far and not a fixed
    // error code.
    EXPECT_EQ(table.RegisterText("", u"ignored"), 0);
    // A null key is treated like an empty one, so it has to be tested for before the key is read
    // as a string.
    EXPECT_EQ(table.RegisterText(nullptr, u"ignored"), 0);
    EXPECT_EQ(table.RegisterText("First", u"one"), 1);
    EXPECT_EQ(table.RegisterText("Second", u"two"), 2);
    // Two texts are held by now, so the refusal answers 2, which is also the handle of "Second". A
    // result other than 0 is therefore no proof that a call registered its text. The next
    // registration gets 3, so the refused call used up no handle.
    EXPECT_EQ(table.RegisterText("", u"ignored"), 2);
    // Keys need not be unique.
    EXPECT_EQ(table.RegisterText("First", u"again"), 3);

    // Three texts are held, so handles 1 to 3 are valid. The value just below, the value just
    // above and a negative one must all give null instead of reading outside the table. Handle 0
    // matters in particular, because it is what a refused registration in an empty table hands
    // back.
    EXPECT_EQ(table.GetText(0), nullptr);
    EXPECT_EQ(table.GetText(4), nullptr);
    // An upper limit alone would let this one through in a signed comparison, as -1 is less than
    // 3; the lower limit has to be checked too.
    EXPECT_EQ(table.GetText(-1), nullptr);
    EXPECT_EQ(std::u16string(table.GetText(2)), u"two");
    // Handles 1 and 3 share the key "First" but keep separate defaults. The lookup of a default
    // goes by handle; a search by key that stopped at the first match would answer "one" here.
    EXPECT_EQ(std::u16string(table.GetText(3)), u"again");
    // The base table loads nothing, so the same stored default comes back every time.
    EXPECT_EQ(table.GetText(1), table.GetText(1));
}

// Callers may pass a pointer to a buffer that they later change or release, so the table has to
// store the characters and not the pointer.
TEST(StringManager, DefaultTextIsCopied) {
    CZRStringManager table;
    std::u16string text = u"original";
    const int32_t handle = table.RegisterText("Key", text.c_str());
    // The new text is as long as the old one, eight characters, so it fits into the storage that
    // the string already has. A table that had kept the pointer would then read "changed!" in the
    // next check.
    text = u"changed!";
    EXPECT_EQ(std::u16string(table.GetText(handle)), u"original");
}

// A table that translates some keys and counts how often it is asked.
class TranslatingTable : public CZRStringManager {
public:
    // GetText calls this override to look for a replacement text. Returning true means that the
    // text argument has been filled and is to be used; returning false leaves it untouched, and
    // the caller gets the registered default.
    bool LoadText(const char* key, std::u16string& text) override {
        // Counted before the key is examined, so that refusals are included. The first request for
        // a key creates its counter at 0 and raises it to 1.
        ++asked[key];
        // The key is wrapped in a std::string to compare its characters; comparing two char
        // pointers would compare addresses.
        if (std::string(key) != "Translated")
            return false;
        // Differs from the default registered for this key, so a test can tell which of the two
        // texts it received. The leading letter also lies outside ASCII and has to come through
        // unchanged.
        text = u"Übersetzt";
        return true;
    }
    // Keyed by std::string, so each name is copied and equal names share one counter whatever
    // pointer they arrive through. Reading a key that was never asked for gives 0 and adds it to
    // the map.
    std::map<std::string, int> asked;
};

// The two outcomes of LoadText are treated differently: a loaded text is stored and served from
// then on, while a refusal is not remembered. Registration itself asks for nothing, since the
// counts below are fully explained by the GetText calls.
TEST(StringManager, LoadedTextsAreKeptAndRefusalsAskedAgain) {
    TranslatingTable table;
    const int32_t translated = table.RegisterText("Translated", u"Translated");
    const int32_t plain = table.RegisterText("Plain", u"Plain");

    // This first request is the one that runs LoadText and stores its result.
    const char16_t* first = table.GetText(translated);
    EXPECT_EQ(std::u16string(first), u"Übersetzt");
    // Compares the pointers themselves: the second request must return the same stored text, not a
    // newly loaded one with equal content. A pointer obtained earlier thus stays usable after a
    // repeated request.
    EXPECT_EQ(table.GetText(translated), first);
    // Two requests were made but LoadText ran once, because the second was answered from the
    // stored text.
    EXPECT_EQ(table.asked["Translated"], 1);

    EXPECT_EQ(std::u16string(table.GetText(plain)), u"Plain");
    EXPECT_EQ(std::u16string(table.GetText(plain)), u"Plain");
    // Two requests led to two calls, unlike the loaded key above. As a refusal is not final, a
    // LoadText that is able to supply the text later on still gets the chance to do so.
    EXPECT_EQ(table.asked["Plain"], 2);
}

// Handles are plain numbers that mean something just within the table that gave them out. Code
// that registers a text and code that reads it must therefore reach the same object through
// GetStringManager.
TEST(StringManager, ProcessWideTableIsOneObject) {
    // Checked separately because two null results would also be equal and would pass the
    // comparison that follows.
    EXPECT_NE(GetStringManager(), nullptr);
    EXPECT_EQ(GetStringManager(), GetStringManager());
}

}  // namespace
