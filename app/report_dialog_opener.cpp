/*
 * Binds the report list dialog to a document or, given null, clears its title and report manager.
 * The preference and dialog registry come from the application data and are set in both cases.
 */
#include "app/report_dialog_opener.h"

#include "app/application_data.h"
#include "app/document.h"
#include "dialogs/report_wizard_dlg_controller.h"
#include "reports/report_manager.h"

void CQPDocumentReportListDlgController::SetDocument(CQPDocument* document) {
    CQPApplicationData* data = GetApplicationData();
    SetPreference(data);
    SetDialogRegistry(data != nullptr ? &data->GetDialogFactory() : nullptr);
    if (data != nullptr) {
        // A wizard controller of another type, or none, fails the cast and is skipped.
        if (auto* wizard = dynamic_cast<CQPReportWizardDlgController*>(
                data->GetDialogFactory().GetController(hmp::dialogs::kDlgReportWizard))) {
            wizard->SetPreference(data);
        }
    }
    if (document == nullptr) {
        SetDocumentTitle(std::nullopt);
        SetReportManager(nullptr);
        return;
    }
    SetDocumentTitle(document->GetTitle());
    CQPReportManager* manager = document->GetReportManager();
    if (data != nullptr) {
        manager->SetReportFolder(data->GetReportPath());
    }
    SetReportManager(manager);
}
