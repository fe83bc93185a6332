#pragma once
// The filter dialog's controller as the document's Edit Filters command loads it: the
// document's format manager and the application's filters, and the view the command came from,
// which an applied filter goes to.

#include "app/document_commands.h"
#include "dialogs/filter_dlg_controller.h"

class CQPDocumentFilterDlgController : public CQPFilterDlgController,
                                       public IQPDocumentDialogController,
                                       public IQPViewDialogController {
public:
    // The document's format manager, then the application's filters (none without application
    // data).
    void SetDocument(CQPDocument* document) override;
    void SetCommandView(IQPCommandView* view) override { view_ = view; }

protected:
    bool ApplyToView(int32_t filter_id) override;

private:
    IQPCommandView* view_ = nullptr;  // not owned; the active view while the dialog runs
};
