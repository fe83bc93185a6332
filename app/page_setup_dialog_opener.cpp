/*
 * Handing the controller a document fills it from that document at once.
 */
#include "app/page_setup_dialog_opener.h"

#include "app/document.h"

void CQPDocumentPageSetupDlgController::SetDocument(CQPDocument* document) {
    LoadFromDocument(document);
}
