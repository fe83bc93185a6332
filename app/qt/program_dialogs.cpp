#include "app/qt/program_dialogs.h"

#include <QApplication>
#include <memory>

#include "app/calendar_dialog_opener.h"
#include "app/dialog_export_choices.h"
#include "app/filter_dialog_opener.h"
#include "app/page_setup_dialog_opener.h"
#include "app/qt/application.h"
#include "app/qt/main_frame.h"
#include "app/report_dialog_opener.h"
#include "app/workspace_dialog_opener.h"
#include "dialogs/export_ms_project_xml_dlg_controller.h"
#include "dialogs/export_outline_dlg_controller.h"
#include "dialogs/grid_columns_customize_dlg_controller.h"
#include "dialogs/line_dlg_controller.h"
#include "dialogs/note_dlg_controller.h"
#include "dialogs/project_dlg_controller.h"
#include "dialogs/qt/dlg_edit_calendar.h"
#include "dialogs/qt/dlg_export_ms_project_xml.h"
#include "dialogs/qt/dlg_export_outline.h"
#include "dialogs/qt/dlg_filter.h"
#include "dialogs/qt/dlg_grid_columns_customize.h"
#include "dialogs/qt/dlg_line_format.h"
#include "dialogs/qt/dlg_note_for_all.h"
#include "dialogs/qt/dlg_project_pane.h"
#include "dialogs/qt/dlg_report_list.h"
#include "dialogs/qt/dlg_resource_assignment_pane.h"
#include "dialogs/qt/dlg_resource_pane.h"
#include "dialogs/qt/dlg_select_project.h"
#include "dialogs/qt/dlg_task_general_pane.h"
#include "dialogs/qt/dlg_task_info.h"
#include "dialogs/qt/dlg_time_scale.h"
#include "dialogs/qt/dlg_workspase_prop.h"
#include "dialogs/qt/page_setup_sheet.h"
#include "dialogs/qt/report_sheet.h"
#include "dialogs/qt/settings_sheet.h"
#include "dialogs/report_wizard_dlg_controller.h"
#include "dialogs/resource_assignment_dlg_controller.h"
#include "dialogs/resource_pane_dlg_controller.h"
#include "dialogs/select_project_dlg_controller.h"
#include "dialogs/settings_dlg_controller.h"
#include "dialogs/task_info_dlg_controller.h"
#include "dialogs/time_scale_dlg_controller.h"
#include "ui/qt/edit_windows.h"

namespace hmp::app {

namespace {
constexpr int32_t kTaskInfoSheet = 1;
constexpr int32_t kTaskGeneralPane = 3;
constexpr int32_t kEditCalendar = 7;
constexpr int32_t kTimeScaleDialog = 8;
constexpr int32_t kSelectProjectDialog = 9;
constexpr int32_t kFilterDialog = 14;
constexpr int32_t kPreferencesSheet = 15;
constexpr int32_t kPageSetupSheet = 18;

// Sends a command to the main window, as a menu would.
void SendToMainWindow(int32_t id) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* host = dynamic_cast<IQPFrameHost*>(window)) {
            host->SendCommand(id);
            return;
        }
    }
}
}  // namespace

void RegisterProgramDialogs() {
    // The grids' in-place editors open real windows.
    static CQLQtEditWindowFactory editWindows;
    QLSetEditWindowFactory(&editWindows);
    CHalvermooreProjectApp::AddDialogMaker(
        {hmp::views::dialogs::kColumnCustomization,
         [] { return std::make_unique<CQPDlgGridColumnsCustomize>(); },
         [] { return std::make_unique<CQPGridColumnsCustomizeDlgController>(); }});
    CHalvermooreProjectApp::AddDialogMaker(
        {kDlgWorkspaceProperties, [] { return std::make_unique<CQPDlgWorkspaseProp>(); },
         [] { return std::make_unique<CQPDocumentWorkspasePropDlgController>(); }});
    CHalvermooreProjectApp::AddDialogMaker(
        {kDlgExportOutline, [] { return std::make_unique<CQPDlgExportOutline>(); },
         [] { return std::make_unique<CQPExportOutlineDlgController>(); }});
    CHalvermooreProjectApp::AddDialogMaker(
        {kDlgExportMSProjectXml, [] { return std::make_unique<CQPDlgExportMSProjectXML>(); },
         [] { return std::make_unique<CQPExportMSProjectXMLDlgController>(); }});
    CHalvermooreProjectApp::AddDialogMaker(
        {kTaskInfoSheet, [] { return std::make_unique<CQPDlgTaskInfo>(); },
         [] { return std::make_unique<CQPTaskInfoDlgController>(); }});
    CHalvermooreProjectApp::AddDialogMaker(
        {kEditCalendar, [] { return std::make_unique<CQPDlgEditCalendar>(); },
         [] { return std::make_unique<CQPDocumentEditCalendarDlgController>(); }});
    CHalvermooreProjectApp::AddDialogMaker(
        {kTimeScaleDialog, [] { return std::make_unique<CQPDlgTimeScale>(); },
         [] { return std::make_unique<CQPTimeScaleDlgController>(); }});
    CHalvermooreProjectApp::AddDialogMaker(
        {kSelectProjectDialog, [] { return std::make_unique<CQPDlgSelectProject>(); },
         [] { return std::make_unique<CQPSelectProjectDlgController>(); }});
    CHalvermooreProjectApp::AddDialogMaker(
        {hmp::dialogs::kDlgReportList, [] { return std::make_unique<CQPReportListDlg>(); },
         [] { return std::make_unique<CQPDocumentReportListDlgController>(); }});
    CHalvermooreProjectApp::AddDialogMaker(
        {hmp::dialogs::kDlgReportWizard, [] { return std::make_unique<CQPReportSheet>(); },
         [] { return std::make_unique<CQPReportWizardDlgController>(); }});
    CHalvermooreProjectApp::AddDialogMaker(
        {kFilterDialog, [] { return std::make_unique<CQPDlgFilter>(); },
         [] { return std::make_unique<CQPDocumentFilterDlgController>(); }});
    CHalvermooreProjectApp::AddDialogMaker(
        {kPreferencesSheet, [] { return std::make_unique<CQPSettingsSheet>(); },
         [] { return std::make_unique<CQPSettingsDlgController>(); }});
    CHalvermooreProjectApp::AddDialogMaker(
        {kPageSetupSheet,
         [] {
             auto sheet = std::make_unique<CQPPageSetupSheet>();
             sheet->SetCommandSender(SendToMainWindow);
             return sheet;
         },
         [] { return std::make_unique<CQPDocumentPageSetupDlgController>(); }});
    CMainFrame::RegisterPaneDialog(
        kTaskGeneralPane, [](QWidget* parent) { return new CQPDlgTaskGeneralPane(parent); },
        [] { return std::make_unique<CQPTaskInfoDlgController>(); });
    CMainFrame::RegisterPaneDialog(
        hmp::views::panes::kNotes, [](QWidget* parent) { return new CQPDlgNoteForAll(parent); },
        [] { return std::make_unique<CQPNoteDlgController>(); });
    CMainFrame::RegisterPaneDialog(
        hmp::views::panes::kProject, [](QWidget* parent) { return new CQPDlgProjectPane(parent); },
        [] { return std::make_unique<CQPProjectDlgController>(); });
    CMainFrame::RegisterPaneDialog(
        hmp::views::panes::kFormat, [](QWidget* parent) { return new CQPDlgLineFormat(parent); },
        [] { return std::make_unique<CQPLineDlgController>(); });
    CMainFrame::RegisterPaneDialog(
        hmp::views::dialogs::kResourcePane,
        [](QWidget* parent) { return new CQPDlgResourcePane(parent); },
        [] { return std::make_unique<CQPResourcePaneDlgController>(); });
    CMainFrame::RegisterPaneDialog(
        hmp::views::dialogs::kAssignmentPane,
        [](QWidget* parent) {
            auto* pane = new CQPDlgResourceAssignmentPane(parent);
            pane->SetCommandSender([pane](int32_t id) {
                if (auto* host = dynamic_cast<IQPFrameHost*>(pane->window())) {
                    host->SendCommand(id);
                }
            });
            return pane;
        },
        [] { return std::make_unique<CQPResourceAssignmentDlgController>(); });
}

}  // namespace hmp::app
