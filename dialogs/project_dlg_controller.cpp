/*
 * Carries values between the selected projects and the pane's data object. SetProjects fills the
 * fields from the first project, and a later field change comes back through OnValueStateChanged,
 * which writes that one field to each project held. Both directions depend on the data's valid
 * flag, which is set only while a project is selected.
 */
#include "dialogs/project_dlg_controller.h"

#include <cmath>

#include "model/outline/project_interface.h"

namespace {

// The day of an OLE date: its whole part (before 1900 the fraction counts forward too).
double DayOf(double date) {
    // Truncation goes toward zero: -1.25 gives day -1, where rounding down would give -2.
    return std::trunc(date);
}

}  // namespace

void CQPProjectDlgData::SetStartDate(double date) {
    // NaN compares unequal to everything and would pass the day test, so it is turned away first.
    // With 45000.375 held, 45000.0 changes nothing, while 45001.6 stores 45001.0.
    if (!std::isfinite(date) || DayOf(date) == DayOf(startDate.GetValue())) {
        return;
    }
    startDate = DayOf(date);
}

CQPProjectDlgData* CQPProjectDlgController::GetProjectData() const {
    return dynamic_cast<CQPProjectDlgData*>(GetData());
}

std::unique_ptr<CQLDlgData> CQPProjectDlgController::CreateData() {
    auto data = std::make_unique<CQPProjectDlgData>();
    // The controller listens to its own data, which is how field changes reach
    // OnValueStateChanged.
    data->SetListener(this);
    return data;
}

void CQPProjectDlgController::SetProjects(const std::vector<IQPProject*>& projects,
                                          CZRKernel<ql_ClassID>* kernel) {
    SetActive(false);
    projects_.clear();
    for (IQPProject* project : projects) {
        if (project != nullptr) {
            projects_.push_back(project);
        }
    }
    kernel_ = kernel;
    // An existing data object is kept and refilled.
    if (GetData() == nullptr) {
        InitData();
    }
    if (CQPProjectDlgData* data = GetProjectData()) {
        // Null entries were dropped above, so the front is a real project. An empty selection
        // loads blank values and marks the data invalid, which stops later writes.
        const IQPProject* first = projects_.empty() ? nullptr : projects_.front();
        data->name.Load(first ? first->GetName() : std::u16string());
        data->startDate.Load(first ? first->GetStartDate() : 0.0);
        data->company.Load(first ? first->GetCompany() : std::u16string());
        data->author.Load(first ? first->GetAuthor() : std::u16string());
        data->SetValid(first != nullptr);
    }
    Refresh();
    SetActive(true);
}

void CQPProjectDlgController::OnValueStateChanged(CBaseValueState* field, int32_t index) {
    const CQPProjectDlgData* data = GetProjectData();
    if (data == nullptr || field == nullptr || field->GetOwner() != data || kernel_ == nullptr ||
        !data->IsValid()) {
        return;
    }
    // Copied: the transaction's events may hand the pane a new selection.
    const std::vector<IQPProject*> projects = projects_;
    // The values are copied as well: a SetProjects call during the transaction would reload these
    // fields, and the remaining projects would receive the new selection's values.
    const std::u16string name = data->name.GetValue();
    const double start = data->startDate.GetValue();
    const std::u16string company = data->company.GetValue();
    const std::u16string author = data->author.GetValue();
    kernel_->BeginTransaction();
    for (IQPProject* project : projects) {
        // Only the changed field is written, so projects that differ in their other fields keep
        // them.
        switch (index) {
            case CQPProjectDlgData::kName:
                project->SetName(name);
                break;
            case CQPProjectDlgData::kStartDate:
                project->SetStartDate(start);
                break;
            case CQPProjectDlgData::kCompany:
                project->SetCompany(company);
                break;
            case CQPProjectDlgData::kAuthor:
                project->SetAuthor(author);
                break;
            default:
                break;
        }
    }
    kernel_->EndTransaction();
}
