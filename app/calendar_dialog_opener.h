#pragma once
// The working-time calendar dialog's controller as the document's Change Working Time command
// loads it: the document's kernel and the application's week start.

#include "app/document_commands.h"
#include "dialogs/edit_calendar_dlg_controller.h"

class CQPDocumentEditCalendarDlgController : public CQPEditCalendarDlgController,
                                             public IQPDocumentDialogController {
public:
    // The week start first (Sunday without application data), then the kernel's calendars.
    void SetDocument(CQPDocument* document) override;
};
