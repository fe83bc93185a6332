#pragma once
// The Project pane's model side (dialog 5): name, start date, company and author of the
// projects selected in the project list. The pane shows the first project's values; each
// changed field is written to every selected project in one kernel transaction (one undo step).
//
// The start date is chosen by day: a date on the day already shown changes nothing, so a
// first project starting at a time of day keeps it while another field is edited, and a
// picked day is taken at 0:00.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/dialog.h"
#include "views/pane_dialogs.h"

class CQPProjectDlgData : public CQLDlgData {
public:
    static constexpr int32_t kName = 0;
    static constexpr int32_t kStartDate = 1;
    static constexpr int32_t kCompany = 2;
    static constexpr int32_t kAuthor = 3;

    CValueStateT<std::u16string, kName> name{this};
    CValueStateT<double, kStartDate> startDate{this, 0.0};
    CValueStateT<std::u16string, kCompany> company{this};
    CValueStateT<std::u16string, kAuthor> author{this};

    void SetName(const std::u16string& text) { name = text; }
    // Nothing when the date falls on the day already held; otherwise the day at 0:00.
    void SetStartDate(double date);
    void SetCompany(const std::u16string& text) { company = text; }
    void SetAuthor(const std::u16string& text) { author = text; }
};

class CQPProjectDlgController : public CQLDialogController,
                                public CValueStateListener,
                                public IQLProjectPane {
public:
    CQPProjectDlgController() = default;

    void SetProjects(const std::vector<IQPProject*>& projects,
                     CZRKernel<ql_ClassID>* kernel) override;
    void OnValueStateChanged(CBaseValueState* field, int32_t index) override;
    std::unique_ptr<CQLDlgData> CreateData() override;
    void Apply() override {}

    CQPProjectDlgData* GetProjectData() const;
    const std::vector<IQPProject*>& GetProjects() const { return projects_; }
    CZRKernel<ql_ClassID>* GetKernel() const { return kernel_; }

private:
    std::vector<IQPProject*> projects_;
    CZRKernel<ql_ClassID>* kernel_ = nullptr;  // not owned
};
