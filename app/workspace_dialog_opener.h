#pragma once
// The workspace properties dialog's controller as the document's Properties command loads it.

#include "app/document_commands.h"
#include "dialogs/workspase_prop_dlg_controller.h"

class CQPDocumentWorkspasePropDlgController : public CQPWorkspasePropDlgController,
                                              public IQPDocumentDialogController {
public:
    void SetDocument(CQPDocument* document) override;
};
