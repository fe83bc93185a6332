/*
 * Keeps the choices of a project export dialog in one data object, which each accessor looks up
 * anew and answers for even when it is missing.
 */
#include "dialogs/export_ms_project_xml_dlg_controller.h"

int32_t CQPExportMSProjectXMLDlgController::DoModal() {
    // The reset has to come before the base run: an accepted flag left true by an earlier run
    // would otherwise still answer for a cancelled one. The project list is not reset, so a list
    // handed over before the call stays in place.
    if (CQPExportMSProjectXMLDlgData* data = GetExportData()) {
        data->projectId = 0;
        data->includeSubprojects = true;
        data->accepted = false;
    }
    return CQLDialogController::DoModal();
}

std::unique_ptr<CQLDlgData> CQPExportMSProjectXMLDlgController::CreateData() {
    return std::make_unique<CQPExportMSProjectXMLDlgData>();
}

CQPExportMSProjectXMLDlgData* CQPExportMSProjectXMLDlgController::GetExportData() const {
    // Null stands for two cases, no data object and one of another type, so callers need a single
    // test.
    return dynamic_cast<CQPExportMSProjectXMLDlgData*>(GetData());
}

void CQPExportMSProjectXMLDlgController::SetProjects(
    const std::map<int32_t, std::u16string>& projects) {
    CQPExportMSProjectXMLDlgData* data = GetExportData();
    // The address test skips the copy when the caller passes the data object's own map.
    if (data != nullptr && &data->projects != &projects) {
        data->projects = projects;
    }
}

void CQPExportMSProjectXMLDlgController::SetAccepted(bool accepted) {
    if (CQPExportMSProjectXMLDlgData* data = GetExportData()) {
        data->accepted = accepted;
    }
}

bool CQPExportMSProjectXMLDlgController::IsAccepted() const {
    const CQPExportMSProjectXMLDlgData* data = GetExportData();
    return data != nullptr && data->accepted;
}

bool CQPExportMSProjectXMLDlgController::GetIncludeSubprojects() const {
    const CQPExportMSProjectXMLDlgData* data = GetExportData();
    return data != nullptr && data->includeSubprojects;
}

int32_t CQPExportMSProjectXMLDlgController::GetProjectId() const {
    const CQPExportMSProjectXMLDlgData* data = GetExportData();
    return data != nullptr ? data->projectId : 0;
}
