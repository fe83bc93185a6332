#pragma once
// The report dialogs' test set-up: the report tests' project with its report manager, the two
// controllers registered as the program registers them, a report folder preference kept in
// memory, a temporary folder, and a launcher that records the files handed to the desktop
// instead of opening them.

#include <optional>
#include <string>
#include <vector>

#include "../framework/temp_folder.h"
#include "../reports/report_project_fixture.h"
#include "dialogs/dialog_factory.h"
#include "dialogs/report_list_dlg_controller.h"
#include "dialogs/report_wizard_dlg_controller.h"
#include "platform/shell.h"

namespace report_dialog_test {

class MemoryPreference : public IQPReportPathPreference {
public:
    std::u16string GetReportPath() const override { return path; }
    void SetReportPath(const std::u16string& value) override { path = value; }
    std::u16string path;
};

// In place while it lives; the desktop's launcher comes back after it.
class RecordingLauncher : public hmp::platform::IShellLauncher {
public:
    RecordingLauncher() : previous_(hmp::platform::SetShellLauncher(this)) {}
    ~RecordingLauncher() override { hmp::platform::SetShellLauncher(previous_); }
    RecordingLauncher(const RecordingLauncher&) = delete;
    RecordingLauncher& operator=(const RecordingLauncher&) = delete;

    int32_t Launch(const std::string& path, hmp::platform::ShellVerb verb) override {
        opened.push_back(path);
        return hmp::platform::kShellOk;
    }
    std::vector<std::string> opened;

private:
    hmp::platform::IShellLauncher* previous_;
};

class ReportDialogFixture {
public:
    ReportDialogFixture() {
        auto list_controller = std::make_unique<CQPReportListDlgController>();
        auto wizard_controller = std::make_unique<CQPReportWizardDlgController>();
        list = list_controller.get();
        wizard = wizard_controller.get();
        factory.RegisterController(hmp::dialogs::kDlgReportList, std::move(list_controller));
        factory.RegisterController(hmp::dialogs::kDlgReportWizard, std::move(wizard_controller));
        preference.path = hmp::platform::FromUtf8(folder.Root().string()) + u"/";
        list->SetDialogRegistry(&factory);
        list->SetPreference(&preference);
        list->SetDocumentTitle(u"Plan.2024");
        wizard->SetPreference(&preference);
        project.manager.SetReportFolder(u"/nonexistent");
        list->SetReportManager(&project.manager);
    }

    CQPReportListDlgData& ListData() { return *list->GetListData(); }
    CQPReportWizardDlgData& WizardData() { return *wizard->GetWizardData(); }
    // The report, its parameters untouched by the fixture's defaults.
    CQPReport* RawReport(int32_t id) {
        return dynamic_cast<CQPReport*>(project.manager.CreateReport(id));
    }

    hmp::reports::test::ReportProject project;
    hmp::test::TempFolder folder;
    MemoryPreference preference;
    RecordingLauncher launcher;
    CQLDialogFactory factory;
    CQPReportListDlgController* list = nullptr;
    CQPReportWizardDlgController* wizard = nullptr;
};

// The report ids of the catalogue, in the list's group order.
inline const std::vector<int32_t>& CatalogueIds() {
    static const std::vector<int32_t> ids{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 12, 15, 13, 16};
    return ids;
}

}  // namespace report_dialog_test
