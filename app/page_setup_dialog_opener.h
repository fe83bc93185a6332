#pragma once
// The page setup controller as the document's Page Setup command loads it: given the document,
// it reads the document's print settings and default font.

#include "app/document_commands.h"
#include "dialogs/page_setup_dlg_controller.h"

class CQPDocumentPageSetupDlgController : public CQPPageSetupDlgController,
                                          public IQPDocumentDialogController {
public:
    void SetDocument(CQPDocument* document) override;
};
