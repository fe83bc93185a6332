/*
 * Looks up an export dialog by its number, runs it modally and copies its settings into a choice
 * struct. Callers must tell two outcomes apart: an empty optional means the user backed out, while
 * a filled one means the export can go on.
 */
#include "app/dialog_export_choices.h"

#include "dialogs/export_ms_project_xml_dlg_controller.h"
#include "dialogs/export_outline_dlg_controller.h"
#include "views/dialog_registry.h"

std::optional<SQPOutlineExportChoice> CQPDialogExportChoices::ChooseOutlineExport() {
    // The cast also gives null when the number belongs to a dialog of another type, which then
    // counts as having none.
    auto* controller = dialogs_ ? dynamic_cast<CQPExportOutlineDlgController*>(
                                      dialogs_->GetDialogController(kDlgExportOutline))
                                : nullptr;
    if (controller == nullptr) {
        return SQPOutlineExportChoice{};
    }
    // IsConfirmed is asked only after a nonzero DoModal result; both must hold.
    if (controller->DoModal() == 0 || !controller->IsConfirmed()) {
        return std::nullopt;
    }
    SQPOutlineExportChoice choice;
    choice.use_spaces = controller->UseSpaces();
    choice.include_subprojects = controller->IncludeSubprojects();
    return choice;
}

std::optional<SQPMSProjectXmlExportChoice> CQPDialogExportChoices::ChooseMSProjectXmlExport(
    const std::map<int32_t, std::u16string>& projects) {
    auto* controller = dialogs_ ? dynamic_cast<CQPExportMSProjectXMLDlgController*>(
                                      dialogs_->GetDialogController(kDlgExportMSProjectXml))
                                : nullptr;
    if (controller == nullptr) {
        return SQPMSProjectXmlExportChoice{};
    }
    // The project list must be set before DoModal, so the dialog has it while running.
    controller->SetProjects(projects);
    if (controller->DoModal() == 0 || !controller->IsAccepted()) {
        return std::nullopt;
    }
    SQPMSProjectXmlExportChoice choice;
    choice.project_id = controller->GetProjectId();
    choice.include_subprojects = controller->GetIncludeSubprojects();
    return choice;
}
