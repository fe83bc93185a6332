/*
 * Rebuilds the wizard's pages for each run: SelectStartPage clears the sheet, plans the pages from
 * the controller's data and adds them in that order, and done clears it again.
 */
#include "dialogs/qt/report_sheet.h"

#include "dialogs/qt/report_pages.h"
#include "dialogs/report_wizard_dlg_controller.h"

CQPReportSheet::CQPReportSheet(QWidget* parent)
    : CQPPropertySheet(tr("Report Wizard"), true, parent) {
    setMinimumSize(560, 380);
}

CQPReportWizardDlgController* CQPReportSheet::GetWizardController() const {
    return dynamic_cast<CQPReportWizardDlgController*>(GetController());
}

void CQPReportSheet::SelectStartPage() {
    RemoveAllPages();
    CQPReportWizardDlgController* controller = GetWizardController();
    // Without a wizard controller or its data the sheet stays empty.
    CQPReportWizardDlgData* data = controller != nullptr ? controller->GetWizardData() : nullptr;
    if (data == nullptr) {
        return;
    }
    const std::vector<hmp::dialogs::SQPReportWizardPage> plan =
        hmp::dialogs::PlanReportWizardPages(*data);
    for (const hmp::dialogs::SQPReportWizardPage& entry : plan) {
        // A kind without a page class is skipped.
        if (CQPReportPage* page = CreateReportPage(entry.kind)) {
            AddPage(page);
            page->SetWizardPosition(entry.position);
        }
    }
    SetActivePage(0);
}

void CQPReportSheet::done(int result) {
    // The pages still exist while the base finishes.
    CQPPropertySheet::done(result);
    RemoveAllPages();
}
