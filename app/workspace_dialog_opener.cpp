/*
 * Passes the document, null included, straight to the dialog controller's LoadFromDocument.
 */
#include "app/workspace_dialog_opener.h"

#include "app/document.h"

void CQPDocumentWorkspasePropDlgController::SetDocument(CQPDocument* document) {
    LoadFromDocument(document);
}
