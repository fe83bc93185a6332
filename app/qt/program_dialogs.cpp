#include "app/qt/program_dialogs.h"

#include <memory>

#include "app/filter_dialog_opener.h"
#include "app/qt/application.h"
#include "app/qt/main_frame.h"
#include "dialogs/qt/dlg_filter.h"
#include "dialogs/qt/dlg_task_general_pane.h"
#include "dialogs/qt/dlg_task_info.h"
#include "dialogs/task_info_dlg_controller.h"
#include "ui/qt/edit_windows.h"

namespace hmp::app {

namespace {
constexpr int32_t kTaskInfoSheet = 1;
constexpr int32_t kTaskGeneralPane = 3;
constexpr int32_t kFilterDialog = 14;
}  // namespace

void RegisterProgramDialogs() {
    // The grids' in-place editors open real windows.
    static CQLQtEditWindowFactory editWindows;
    QLSetEditWindowFactory(&editWindows);
    CHalvermooreProjectApp::AddDialogMaker(
        {kTaskInfoSheet, [] { return std::make_unique<CQPDlgTaskInfo>(); },
         [] { return std::make_unique<CQPTaskInfoDlgController>(); }});
    CHalvermooreProjectApp::AddDialogMaker(
        {kFilterDialog, [] { return std::make_unique<CQPDlgFilter>(); },
         [] { return std::make_unique<CQPDocumentFilterDlgController>(); }});
    CMainFrame::RegisterPaneDialog(
        kTaskGeneralPane, [](QWidget* parent) { return new CQPDlgTaskGeneralPane(parent); },
        [] { return std::make_unique<CQPTaskInfoDlgController>(); });
}

}  // namespace hmp::app
