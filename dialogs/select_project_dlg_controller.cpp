/*
 * Takes the caller's candidate projects, lists them in name order with nulls dropped, and keeps
 * the dialog's answer for the caller to read back.
 */
#include "dialogs/select_project_dlg_controller.h"

#include <algorithm>

#include "model/outline/project_interface.h"

namespace {

// Folds ASCII A to Z only, so Q matches q while accented and non-Latin letters compare by their
// code units.
char16_t Folded(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool NameBefore(const std::u16string& a, const std::u16string& b) {
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [](char16_t x, char16_t y) { return Folded(x) < Folded(y); });
}

}  // namespace

std::unique_ptr<CQLDlgData> CQPSelectProjectDlgController::CreateData() {
    auto data = std::make_unique<CQLDlgData>();
    data->SetListener(this);
    return data;
}

void CQPSelectProjectDlgController::SetChoice(IQPProject* project, bool subtask, bool accepted) {
    chosen_ = project;
    subtask_ = subtask;
    accepted_ = accepted;
}

std::vector<IQPProject*> CQPSelectProjectDlgController::GetSortedCandidates() const {
    std::vector<IQPProject*> sorted;
    // Nulls have to go before the sort, because its comparison calls GetName on both pointers.
    for (IQPProject* project : candidates_) {
        if (project != nullptr) {
            sorted.push_back(project);
        }
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](IQPProject* a, IQPProject* b) {
        return NameBefore(a->GetName(), b->GetName());
    });
    return sorted;
}
