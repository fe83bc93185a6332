/*
 * Carries a report's parameters through the wizard: SetParameters loads them into DOs, DoModal
 * seeds path, name and format, and Apply stores the changed DOs back. A parameter's kind number
 * ties the steps together, as it selects the DO class, finds the DO again at Finish and identifies
 * its page. SetParameters has to come before DoModal, and IsFinished tells the caller afterwards
 * whether Apply ran. The free functions at the end plan the pages and build or split the report's
 * path.
 */
#include "dialogs/report_wizard_dlg_controller.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "framework/kernel/iterator.h"
#include "model/outline/project_interface.h"
#include "model/outline/project_manager_interface.h"
#include "model/resources/resource_interface.h"
#include "model/resources/resource_manager_interface.h"
#include "model/tasks/task_interface.h"
#include "platform/utf.h"
#include "reports/report_param.h"

namespace {

CZRObjectManagerT<ql_ClassID>* ObjectsOf(CZRKernel<ql_ClassID>* kernel) {
    return kernel != nullptr ? kernel->GetObjectManager() : nullptr;
}

std::vector<IQPProject*> AllProjects(CZRKernel<ql_ClassID>* kernel) {
    std::vector<IQPProject*> projects;
    IQPProjectManager* manager = GetProjectManager(ObjectsOf(kernel));
    if (manager == nullptr) {
        return projects;
    }
    for (IteratorT<IQPProject*> it = manager->CreateIterator(); !it.IsDone(); it.Next()) {
        // Null entries are dropped here because LoadSelection and the date period loader
        // dereference the pointers unchecked.
        if (IQPProject* project = it.GetCurrent()) {
            projects.push_back(project);
        }
    }
    return projects;
}

std::vector<IQPResource*> AllResources(CZRKernel<ql_ClassID>* kernel) {
    std::vector<IQPResource*> resources;
    IQPResourceManager* manager = GetResourceManager(ObjectsOf(kernel));
    if (manager == nullptr) {
        return resources;
    }
    for (IteratorT<IQPResource*> it = manager->CreateIterator(); !it.IsDone(); it.Next()) {
        if (IQPResource* resource = it.GetCurrent()) {
            resources.push_back(resource);
        }
    }
    return resources;
}

// Lists the objects, selects those the parameter names and, when it names none of them,
// selects them all.
template <class Object, class Param>
void LoadSelection(CQPReportParamDOObjSelectItem& item, const std::vector<Object*>& all,
                   const Param& param) {
    item.objects.clear();
    item.selected.clear();
    // Flagged as changed already at load, so Finish stores the selection even if the user touches
    // nothing. Without it, the select-all fallback below would be shown but never reach the
    // parameter.
    item.SetChanged();
    for (Object* object : all) {
        const int32_t id = object->GetObjectID();
        item.objects.push_back({id, object->GetName()});
        // Only ids of listed objects can be selected. With objects 3, 5 and 8 and a parameter
        // naming 5 and 9, the selection is just 5, and storing it drops 9 from the parameter. A
        // parameter naming only 9 would select 3, 5 and 8.
        if (param.IndexOf(id) >= 0) {
            item.Select(id);
        }
    }
    if (item.selected.empty()) {
        for (const CQPReportParamDOObjSelectItem::Object& object : item.objects) {
            item.Select(object.id);
        }
    }
}

template <class Param>
void StoreSelection(const CQPReportParamDOObjSelectItem& item, Param& param) {
    // The parameter's old ids go first, so it ends up with exactly the selection, in selection
    // order.
    param.RemoveAll();
    for (int32_t id : item.selected) {
        param.Add(id);
    }
}

// Null for an unlisted kind makes SetParameters skip that parameter, so it gets no DO and no page.
// A new kind needs a case here as well as its own DO class.
std::unique_ptr<CQPReportParamDOItem> MakeDO(int32_t kind, CQPReportWizardDlgData* owner) {
    switch (kind) {
        case kParamColumns:
            return std::make_unique<CQPReportParamDOColumns>(owner);
        case kParamProjects:
            return std::make_unique<CQPReportParamDOProjects>(owner);
        case kParamResources:
            return std::make_unique<CQPReportParamDOResources>(owner);
        case kParamDatePeriod:
            return std::make_unique<CQPReportParamDODatePeriod>(owner);
        case kParamTimeInterval:
            return std::make_unique<CQPReportParamDOTimeInterval>(owner);
        case kParamLevelTasks:
            return std::make_unique<CQPReportParamDOLevelTask>(owner);
        default:
            return nullptr;
    }
}

bool IsSeparator(char16_t c) {
    return c == u'/' || c == u'\\';
}

bool FileExists(const std::u16string& path) {
    std::error_code error;
    // The error_code overload reports failure instead of throwing, so a path that can't be
    // examined counts as not existing.
    return std::filesystem::exists(std::filesystem::u8path(hmp::platform::ToUtf8(path)), error);
}

}  // namespace

// --- DOs ------------------------------------------------------------------------------------

bool CQPReportParamDOItem::Load(IQPRParam* param, CZRKernel<ql_ClassID>* kernel) {
    // The kind is only a number the parameter reports, so the LoadFrom and StoreInto overrides
    // still check the actual type with dynamic_cast.
    if (param == nullptr || param->GetKind() != GetKind()) {
        return false;
    }
    LoadFrom(param, kernel);
    return true;
}

bool CQPReportParamDOItem::Store(IQPRParam* param) {
    if (param == nullptr || param->GetKind() != GetKind() || !changed_) {
        return false;
    }
    StoreInto(param);
    return true;
}

int32_t CQPReportParamDOColumns::GetKind() const {
    return kParamColumns;
}

void CQPReportParamDOColumns::LoadFrom(IQPRParam* param, CZRKernel<ql_ClassID>* kernel) {
    auto* source = dynamic_cast<IQPRParamColums*>(param);
    columns.clear();
    if (source == nullptr) {
        return;
    }
    for (int32_t i = 0; i < source->GetColumnCount(); ++i) {
        if (IQPRColumnInfo* column = source->GetColumn(i)) {
            columns.push_back({column->GetName(), column->IsShown(), column->IsSortable()});
        }
    }
    sort_column = source->GetSortColumn();
    descending = source->GetDescending() ? 1 : 0;
}

void CQPReportParamDOColumns::StoreInto(IQPRParam* param) {
    auto* target = dynamic_cast<IQPRParamColums*>(param);
    if (target == nullptr) {
        return;
    }
    // The smaller count bounds the loop, so neither list is read past its end. Only the shown flag
    // goes back per column; name and sortable are for display.
    const int32_t count = std::min(target->GetColumnCount(), static_cast<int32_t>(columns.size()));
    for (int32_t i = 0; i < count; ++i) {
        if (IQPRColumnInfo* column = target->GetColumn(i)) {
            column->SetShown(columns[static_cast<size_t>(i)].checked);
        }
    }
    target->SetSortColumn(sort_column);
    target->SetDescending(descending != 0);
}

void CQPReportParamDOObjSelectItem::Select(int32_t id) {
    if (!IsSelected(id)) {
        // New ids go to the end, which gives StoreSelection its order.
        selected.push_back(id);
    }
}

bool CQPReportParamDOObjSelectItem::IsSelected(int32_t id) const {
    return std::find(selected.begin(), selected.end(), id) != selected.end();
}

int32_t CQPReportParamDOProjects::GetKind() const {
    return kParamProjects;
}

void CQPReportParamDOProjects::LoadFrom(IQPRParam* param, CZRKernel<ql_ClassID>* kernel) {
    auto* source = dynamic_cast<IQPRParamProjects*>(param);
    if (source == nullptr) {
        return;
    }
    LoadSelection(*this, AllProjects(kernel), *source);
    // can_divide only tells whether the choice is offered and is never written back; not_divided
    // is the choice itself.
    can_divide = source->GetCombineOffered();
    not_divided = source->GetCombine();
}

void CQPReportParamDOProjects::StoreInto(IQPRParam* param) {
    if (auto* target = dynamic_cast<IQPRParamProjects*>(param)) {
        StoreSelection(*this, *target);
        target->SetCombine(not_divided);
    }
}

int32_t CQPReportParamDOResources::GetKind() const {
    return kParamResources;
}

void CQPReportParamDOResources::LoadFrom(IQPRParam* param, CZRKernel<ql_ClassID>* kernel) {
    if (auto* source = dynamic_cast<IQPRParamResources*>(param)) {
        LoadSelection(*this, AllResources(kernel), *source);
    }
}

void CQPReportParamDOResources::StoreInto(IQPRParam* param) {
    if (auto* target = dynamic_cast<IQPRParamResources*>(param)) {
        StoreSelection(*this, *target);
    }
}

int32_t CQPReportParamDODatePeriod::GetKind() const {
    return kParamDatePeriod;
}

void CQPReportParamDODatePeriod::LoadFrom(IQPRParam* param, CZRKernel<ql_ClassID>* kernel) {
    auto* source = dynamic_cast<IQPRParamDatePeriod*>(param);
    if (source == nullptr) {
        return;
    }
    start = source->GetStart();
    end = source->GetFinish();
    // Set before the early return, so Finish writes the period back whether it was read or
    // computed.
    SetChanged();
    // Only whole days count: 0.75 is a bare time of day and truncates to 0, so a period of 0.75 to
    // 0.0 is still unset. One date with a day part is enough to keep both as they are.
    if (std::trunc(start) != 0.0 || std::trunc(end) != 0.0) {
        return;
    }
    // The first project replaces both dates outright; otherwise the initial 0 would lie before any
    // ordinary start date and the minimum would never move. Projects spanning 45000 to 45010 and
    // 44990 to 45005 give 44990 to 45010. Without projects the dates stay as read.
    bool first = true;
    for (IQPProject* project : AllProjects(kernel)) {
        // The scheduled span is the summary task's; the project's own finish is only set
        // for a project planned back from its finish.
        const IQPTask* summary = project->GetRootTask();
        const double project_start =
            summary != nullptr ? summary->GetDesignStartDate() : project->GetStartDate();
        const double project_finish =
            summary != nullptr ? summary->GetDesignFinishDate() : project->GetFinishDate();
        if (first || project_start < start) {
            start = project_start;
        }
        if (first || project_finish > end) {
            end = project_finish;
        }
        first = false;
    }
    // The parameter receives the span during loading, ahead of Finish, so loading the same
    // parameter again finds its dates set and keeps them.
    source->SetStart(start);
    source->SetFinish(end);
}

void CQPReportParamDODatePeriod::StoreInto(IQPRParam* param) {
    if (auto* target = dynamic_cast<IQPRParamDatePeriod*>(param)) {
        target->SetStart(start);
        target->SetFinish(end);
    }
}

int32_t CQPReportParamDOTimeInterval::GetKind() const {
    return kParamTimeInterval;
}

void CQPReportParamDOTimeInterval::LoadFrom(IQPRParam* param, CZRKernel<ql_ClassID>* kernel) {
    if (auto* source = dynamic_cast<IQPRParamTimeInterval*>(param)) {
        interval = source->GetInterval();
    }
}

void CQPReportParamDOTimeInterval::StoreInto(IQPRParam* param) {
    if (auto* target = dynamic_cast<IQPRParamTimeInterval*>(param)) {
        target->SetInterval(interval);
    }
}

int32_t CQPReportParamDOLevelTask::GetKind() const {
    return kParamLevelTasks;
}

void CQPReportParamDOLevelTask::LoadFrom(IQPRParam* param, CZRKernel<ql_ClassID>* kernel) {
    if (auto* source = dynamic_cast<IQPRParamLevelTasks*>(param)) {
        level = source->GetLevel();
    }
}

void CQPReportParamDOLevelTask::StoreInto(IQPRParam* param) {
    if (auto* target = dynamic_cast<IQPRParamLevelTasks*>(param)) {
        target->SetLevel(level);
    }
}

// --- Data and controller --------------------------------------------------------------------

CQPReportParamDOItem* CQPReportWizardDlgData::Find(int32_t kind) const {
    for (const auto& entry : params) {
        if (entry.first == kind) {
            return entry.second.get();
        }
    }
    return nullptr;
}

std::unique_ptr<CQLDlgData> CQPReportWizardDlgController::CreateData() {
    auto data = std::make_unique<CQPReportWizardDlgData>();
    data->SetListener(this);
    return data;
}

void CQPReportWizardDlgController::SetParameters(IQPRParamManager* params,
                                                 CZRKernel<ql_ClassID>* kernel) {
    params_ = params;
    kernel_ = kernel;
    // A manager without parameters is treated like none. With params_ null, Apply stores no DO but
    // still handles the output path.
    if (params_ == nullptr || params_->GetCount() == 0) {
        params_ = nullptr;
        return;
    }
    CQPReportWizardDlgData* data = GetWizardData();
    if (data == nullptr) {
        return;
    }
    // This destroys the earlier DOs, so pointers obtained from Find must not be kept across a
    // call.
    data->params.clear();
    for (int32_t i = 0; i < params_->GetCount(); ++i) {
        IQPRParam* param = params_->GetAt(i);
        if (param == nullptr) {
            continue;
        }
        // A second parameter of the same kind loads into the existing DO, and its values replace
        // the first's. With task levels 2 and then 4, the DO holds 4, and if changed it is stored
        // into both parameters.
        CQPReportParamDOItem* item = data->Find(param->GetKind());
        if (item == nullptr) {
            std::unique_ptr<CQPReportParamDOItem> made = MakeDO(param->GetKind(), data);
            if (!made) {
                continue;
            }
            // Taken before the move; the pointer stays good because moving the unique_ptr doesn't
            // move the DO itself.
            item = made.get();
            data->params.emplace_back(param->GetKind(), std::move(made));
        }
        item->Load(param, kernel_);
    }
    data->SetValid(true);
}

int32_t CQPReportWizardDlgController::DoModal() {
    // Reset before the run, so a cancelled wizard can't pass for finished on the strength of an
    // earlier run.
    finished_ = false;
    if (CQPReportWizardDlgData* data = GetWizardData()) {
        // Loaded as unchanged, so Apply can tell a path chosen on the Finish page from this
        // initial folder. Treated as a chosen path, a folder such as "out/" would split into
        // "out/" and an empty name, wiping the proposed file name.
        data->output_path.Load(
            preference_ != nullptr ? preference_->GetReportPath() : std::u16string(),
            hmp::dialogs::kStateUnchanged);
        data->file_name = file_name_;
        data->format = format_;
    }
    return CQLDialogController::DoModal();
}

void CQPReportWizardDlgController::Apply() {
    CQPReportWizardDlgData* data = GetWizardData();
    if (data == nullptr) {
        return;
    }
    if (params_ != nullptr) {
        for (int32_t i = 0; i < params_->GetCount(); ++i) {
            IQPRParam* param = params_->GetAt(i);
            if (param == nullptr) {
                continue;
            }
            if (CQPReportParamDOItem* item = data->Find(param->GetKind())) {
                item->Store(param);
            }
        }
    }
    if (data->output_path.GetState() == hmp::dialogs::kStateChanged) {
        const hmp::dialogs::SQPReportPathSplit split =
            hmp::dialogs::SplitReportPath(data->output_path.GetValue());
        file_name_ = split.name;
        if (preference_ != nullptr) {
            preference_->SetReportPath(split.folder);
        }
    }
    // Set last, and also when nothing had changed: accepting the defaults still counts as
    // finishing, and the report list generates only when it finds this flag.
    finished_ = true;
}

// --- Pages and paths ------------------------------------------------------------------------

namespace hmp::dialogs {

std::vector<SQPReportWizardPage> PlanReportWizardPages(const CQPReportWizardDlgData& data) {
    std::vector<SQPReportWizardPage> pages;
    for (const auto& entry : data.params) {
        pages.push_back({entry.first, kWizardMiddle});
    }
    // Added before front() and back() are used, so the list is never empty there.
    pages.push_back({kReportFinishPage, kWizardMiddle});
    pages.front().position = kWizardFirst;
    // Assigned after the first position, so a lone Finish page ends up as last. Two DOs give
    // first, middle, last.
    pages.back().position = kWizardLast;
    return pages;
}

std::u16string ReportExtension(int32_t format) {
    switch (format) {
        case 1:
            return u".html";
        case 2:
            return u".xls";
        case 3:
            return u".rtf";
        default:
            return {};
    }
}

std::u16string ReportSaveFilter(int32_t format) {
    // Label and pattern alternate, each closed by a bar. The formats must match those in
    // ReportExtension, or the dialog would filter for a different extension than the proposed file
    // has.
    switch (format) {
        case 1:
            return u"HTML (*.html)|*.html|";
        case 2:
            return u"Excel Table (*.xls)|*.xls|";
        case 3:
            return u"Rich Text Format (*.rtf)|*.rtf|";
        default:
            return {};
    }
}

std::u16string ProposeReportPath(const std::u16string& folder, const std::u16string& name,
                                 int32_t format) {
    std::u16string base = folder;
    if (!base.empty() && !IsSeparator(base.back())) {
        base += u'/';
    }
    base += name;
    const std::u16string extension = ReportExtension(format);
    std::u16string path = base + extension;
    // Each number is appended to the unnumbered base, so digits don't pile up. If "out/Plan.html"
    // and "out/Plan1.html" exist, the result is "out/Plan2.html". The file is not created, so the
    // name is free only at the time of the check.
    for (int32_t n = 1; FileExists(path); ++n) {
        const std::string number = std::to_string(n);
        path = base + std::u16string(number.begin(), number.end()) + extension;
    }
    return path;
}

SQPReportPathSplit SplitReportPath(const std::u16string& path) {
    SQPReportPathSplit split;
    size_t separator = std::u16string::npos;
    // The test comes before the decrement, so the loop visits the last index down to 1 and an
    // empty path never enters it. Index 0 is left out: "/a.html" has no separator by this rule,
    // while "/r/a.html" is cut at index 2.
    for (size_t i = path.size(); i-- > 1;) {
        if (IsSeparator(path[i])) {
            separator = i;
            break;
        }
    }
    if (separator == std::u16string::npos) {
        return split;
    }
    split.folder = path.substr(0, separator + 1);
    split.name = path.substr(separator + 1);
    // Only the extension goes: a dot that starts the name is part of it.
    const size_t dot = split.name.rfind(u'.');
    // "Plan.v2.html" becomes "Plan.v2", since only the last dot counts, and ".html" stays whole.
    if (dot != std::u16string::npos && dot > 0) {
        split.name.resize(dot);
    }
    return split;
}

}  // namespace hmp::dialogs
