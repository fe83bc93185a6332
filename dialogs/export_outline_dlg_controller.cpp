/*
 * Keeps the options of an outline export dialog in a data object and reads them back after the
 * run, with false as the answer when that object is missing.
 */
#include "dialogs/export_outline_dlg_controller.h"

int32_t CQPExportOutlineDlgController::DoModal() {
    // Reset before the base run, so that a confirmation or an indent choice of an earlier run
    // cannot pass for the answer of this one.
    if (CQPExportOutlineDlgData* data = GetExportData()) {
        data->includeSubprojects = true;
        data->indentWithSpaces = false;
        data->confirmed = false;
    }
    return CQLDialogController::DoModal();
}

std::unique_ptr<CQLDlgData> CQPExportOutlineDlgController::CreateData() {
    return std::make_unique<CQPExportOutlineDlgData>();
}

CQPExportOutlineDlgData* CQPExportOutlineDlgController::GetExportData() const {
    // The cast also gives null for a data object of another type.
    return dynamic_cast<CQPExportOutlineDlgData*>(GetData());
}

bool CQPExportOutlineDlgController::UseSpaces() const {
    const CQPExportOutlineDlgData* data = GetExportData();
    // The null test must stay on the left: it keeps the field from being read through a null
    // pointer.
    return data != nullptr && data->indentWithSpaces;
}

bool CQPExportOutlineDlgController::IncludeSubprojects() const {
    const CQPExportOutlineDlgData* data = GetExportData();
    return data != nullptr && data->includeSubprojects;
}

bool CQPExportOutlineDlgController::IsConfirmed() const {
    const CQPExportOutlineDlgData* data = GetExportData();
    return data != nullptr && data->confirmed;
}

void CQPExportOutlineDlgController::SetConfirmed(bool confirmed) {
    if (CQPExportOutlineDlgData* data = GetExportData()) {
        data->confirmed = confirmed;
    }
}
