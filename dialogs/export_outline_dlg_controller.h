#pragma once
// The outline export dialog's model side (dialog 16): indent with tabs or spaces, and whether
// subprojects are written. Every run starts from tabs with subprojects; only OK confirms, so a
// run ended any other way writes nothing.

#include <cstdint>
#include <memory>

#include "dialogs/dialog.h"

class CQPExportOutlineDlgData : public CQLDlgData {
public:
    bool indentWithSpaces = false;
    bool includeSubprojects = false;
    bool confirmed = false;
};

class CQPExportOutlineDlgController : public CQLDialogController {
public:
    // Resets to tabs with subprojects and clears confirmed, then runs the dialog.
    int32_t DoModal() override;
    std::unique_ptr<CQLDlgData> CreateData() override;

    // False without a data object.
    bool UseSpaces() const;
    bool IncludeSubprojects() const;
    bool IsConfirmed() const;
    // The dialog's answer.
    void SetConfirmed(bool confirmed);

    CQPExportOutlineDlgData* GetExportData() const;
};
