#pragma once
// The report list's controller as the document's Reports command loads it: the document's
// report manager (writing into the folder of the preference "ReportPath"), the document's
// title, the application's dialog registry for the wizard, and the preference itself, which
// the wizard changes when the user picks another folder.

#include "app/document_commands.h"
#include "dialogs/report_list_dlg_controller.h"

class CQPDocumentReportListDlgController : public CQPReportListDlgController,
                                           public IQPDocumentDialogController {
public:
    // Null forgets the document: "Generate..." then does nothing.
    void SetDocument(CQPDocument* document) override;
};
