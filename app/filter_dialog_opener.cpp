/*
 * Fills the filter dialog from the document and the application data, and sends an applied filter
 * to the command's view, or to the base controller when no view is set.
 */
#include "app/filter_dialog_opener.h"

#include "app/application_data.h"
#include "app/document.h"
#include "reports/format_manager.h"

void CQPDocumentFilterDlgController::SetDocument(CQPDocument* document) {
    SetFormatManager(document != nullptr ? document->GetFormatManager() : nullptr);
    CQPApplicationData* data = GetApplicationData();
    LoadFilters(data != nullptr ? &data->GetFilterManager() : nullptr);
}

bool CQPDocumentFilterDlgController::ApplyToView(int32_t filter_id) {
    if (view_ == nullptr) {
        return CQPFilterDlgController::ApplyToView(filter_id);
    }
    view_->SetFilterID(filter_id);
    return true;
}
