#pragma once
// The report list: a copy of the report manager's catalogue (groups and their reports) for the
// dialog to show, the chosen report and output format. "Generate..." runs the report wizard
// over the report's parameters and, once the wizard finished, writes the report into the
// chosen folder under the chosen name with the chosen writer.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/dialog.h"

class CQPReportManager;
class CQPReportWizardDlgController;
class IQLDialogRegistry;
class IQPReportPathPreference;

class CQPReportObjectItem {
public:
    CQPReportObjectItem(std::u16string name, std::u16string description, int32_t bitmap_id)
        : name(std::move(name)), description(std::move(description)), bitmap_id(bitmap_id) {}
    virtual ~CQPReportObjectItem() = default;

    std::u16string name;
    std::u16string description;
    int32_t bitmap_id = 0;
};

class CQPReportObject : public CQPReportObjectItem {
public:
    CQPReportObject(std::u16string name, std::u16string description, int32_t bitmap_id, int32_t id)
        : CQPReportObjectItem(std::move(name), std::move(description), bitmap_id), id(id) {}

    int32_t id = 0;
};

// A group's description is its name again.
class CQPReportObjectGroup : public CQPReportObjectItem {
public:
    CQPReportObjectGroup(const std::u16string& name, int32_t bitmap_id)
        : CQPReportObjectItem(name, name, bitmap_id) {}

    std::vector<std::unique_ptr<CQPReportObject>> reports;
};

class CQPReportListDlgData : public CQLDlgData {
public:
    // A report (id above 0, first match in group order) or a group by index (report id 0);
    // null when there is none.
    const CQPReportObjectItem* FindEntry(int32_t report_id, int32_t group_index) const;

    std::vector<std::unique_ptr<CQPReportObjectGroup>> groups;
    int32_t report_id = 0;  // 0 while a group is selected
    int32_t format = 1;     // 1 HTML, 2 MS Excel, 3 RTF
};

namespace hmp::dialogs {
inline constexpr int32_t kDlgReportList = 10;
inline constexpr int32_t kDlgReportWizard = 11;
}  // namespace hmp::dialogs

class CQPReportListDlgController : public CQLDialogController, public CValueStateListener {
public:
    // Keeps the manager (not owned) and rebuilds the catalogue copy from it.
    void SetReportManager(CQPReportManager* manager);
    CQPReportManager* GetReportManager() const { return manager_; }
    // The title of the document the list runs for; nothing while there is none.
    void SetDocumentTitle(std::optional<std::u16string> title) { title_ = std::move(title); }
    // Where the wizard (dialog 11) is found; not owned.
    void SetDialogRegistry(IQLDialogRegistry* registry) { registry_ = registry; }
    // The report folder the manager writes to after the wizard; not owned.
    void SetPreference(IQPReportPathPreference* preference) { preference_ = preference; }

    // Generates the selected report through the wizard; nothing without a report, wizard or
    // document, or when the wizard was cancelled.
    void Apply() override;
    std::unique_ptr<CQLDlgData> CreateData() override;

    CQPReportListDlgData* GetListData() const {
        return static_cast<CQPReportListDlgData*>(GetData());
    }
    // The wizard's proposed file name: the title up to its first ".", a blank, the report name.
    static std::u16string ProposedFileName(const std::u16string& title,
                                           const std::u16string& report_name);

private:
    CQPReportWizardDlgController* FindWizard() const;

    CQPReportManager* manager_ = nullptr;  // not owned
    IQLDialogRegistry* registry_ = nullptr;
    IQPReportPathPreference* preference_ = nullptr;
    std::optional<std::u16string> title_;
};
