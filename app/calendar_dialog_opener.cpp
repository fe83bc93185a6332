/*
 * Passes the week start and the document's kernel to the calendar dialog; a null document gives a
 * null kernel.
 */
#include "app/calendar_dialog_opener.h"

#include "app/application_data.h"
#include "app/document.h"

void CQPDocumentEditCalendarDlgController::SetDocument(CQPDocument* document) {
    const CQPApplicationData* data = GetApplicationData();
    SetWeekStart(data != nullptr ? data->GetWeekStartOn() : 0);
    SetKernel(document != nullptr ? document->GetKernel() : nullptr);
}
