/*
 * Copies the report manager's groups and reports into plain dialog data, then uses the chosen id
 * to get a live report from the manager and run the wizard over it. SetReportManager fills the
 * copy and must run again for later catalogue changes to show. Apply also needs the registry and
 * the document title, and hands the wizard its input before running it.
 */
#include "dialogs/report_list_dlg_controller.h"

#include "dialogs/report_wizard_dlg_controller.h"
#include "reports/report.h"
#include "reports/report_manager.h"
#include "views/dialog_registry.h"

const CQPReportObjectItem* CQPReportListDlgData::FindEntry(int32_t report_id,
                                                           int32_t group_index) const {
    // A positive id takes precedence over the group index, and an unknown id gives null instead of
    // falling back to the group.
    if (report_id > 0) {
        for (const auto& group : groups) {
            for (const auto& report : group->reports) {
                if (report->id == report_id) {
                    return report.get();
                }
            }
        }
        return nullptr;
    }
    if (group_index >= 0 && group_index < static_cast<int32_t>(groups.size())) {
        return groups[static_cast<size_t>(group_index)].get();
    }
    return nullptr;
}

std::unique_ptr<CQLDlgData> CQPReportListDlgController::CreateData() {
    auto data = std::make_unique<CQPReportListDlgData>();
    data->SetListener(this);
    return data;
}

void CQPReportListDlgController::SetReportManager(CQPReportManager* manager) {
    manager_ = manager;
    CQPReportListDlgData* data = GetListData();
    if (data == nullptr) {
        return;
    }
    // Cleared before the null check, so taking the manager away leaves an empty, invalid list and
    // no stale reports.
    data->groups.clear();
    data->SetValid(manager_ != nullptr);
    if (manager_ == nullptr) {
        return;
    }
    for (int32_t g = 0; g < manager_->GetGroupCount(); ++g) {
        IQPReportGroup* group = manager_->GetGroup(g);
        // Skipped groups leave no gap, so the index FindEntry takes counts the copied groups, not
        // the manager's.
        if (group == nullptr) {
            continue;
        }
        auto copy = std::make_unique<CQPReportObjectGroup>(group->GetName(), group->GetBitmapId());
        for (int32_t r = 0; r < group->GetReportCount(); ++r) {
            if (IQPReport* report = group->GetReport(r)) {
                copy->reports.push_back(
                    std::make_unique<CQPReportObject>(report->GetName(), report->GetDescription(),
                                                      report->GetBitmapId(), report->GetID()));
            }
        }
        data->groups.push_back(std::move(copy));
    }
}

std::u16string CQPReportListDlgController::ProposedFileName(const std::u16string& title,
                                                            const std::u16string& report_name) {
    // "Plan.v2.x" with "Costs" gives "Plan Costs". Without a dot, find returns npos and substr
    // keeps the whole title.
    return title.substr(0, title.find(u'.')) + u" " + report_name;
}

CQPReportWizardDlgController* CQPReportListDlgController::FindWizard() const {
    if (registry_ == nullptr) {
        return nullptr;
    }
    return dynamic_cast<CQPReportWizardDlgController*>(
        registry_->GetDialogController(hmp::dialogs::kDlgReportWizard));
}

void CQPReportListDlgController::Apply() {
    CQPReportListDlgData* data = GetListData();
    if (data == nullptr || data->report_id == 0 || manager_ == nullptr) {
        return;
    }
    IQPReport* report = manager_->CreateReport(data->report_id);
    if (report == nullptr) {
        return;
    }
    CQPReportWizardDlgController* wizard = FindWizard();
    if (wizard == nullptr || !title_) {
        return;
    }
    wizard->SetParameters(report->GetParamManager(), manager_->GetKernel());
    // Name and format must be set before DoModal, which copies both into the wizard's data.
    wizard->SetFileName(ProposedFileName(*title_, report->GetName()));
    wizard->SetOutputFormat(data->format);
    wizard->DoModal();
    if (!wizard->IsFinished()) {
        return;
    }
    if (preference_ != nullptr) {
        // The path is read only after the wizard has run, because its Apply may have stored a new
        // folder. Folder, output and short name are all set before Generate.
        manager_->SetReportFolder(preference_->GetReportPath());
    }
    manager_->SetCurrentOutput(data->format);
    report->SetShortName(wizard->GetFileName());
    report->Generate();
}
