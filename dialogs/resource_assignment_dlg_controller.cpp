/*
 * Shows how the document's resources are assigned to the selected tasks and writes the user's
 * changes back to the model. SetTasks takes the selection and the kernel, has LoadResources build
 * one blank row per resource, then folds the assignments of the selected tasks into those rows.
 * EditUnits queues a change that Apply writes, while AssignResource and AddResource go to the
 * model directly. All of them work on the items and kernel that SetTasks stored, so it has to run
 * first; without a kernel the writing methods do nothing. Rows change only in a new SetTasks or
 * LoadResources, not in the writing methods.
 */
#include "dialogs/resource_assignment_dlg_controller.h"

#include <charconv>
#include <cstdio>
#include <unordered_map>

#include "framework/services/keyed_texts.h"
#include "framework/services/string_manager.h"
#include "model/outline/tree_item_interface.h"
#include "model/resources/assignment_manager_interface.h"
#include "model/resources/resource_manager_interface.h"
#include "model/tasks/task_interface.h"
#include "platform/message_box.h"

namespace texts = hmp::services::texts;

namespace {

constexpr uint32_t kWarningBox = 0x300;
// Work units are percentages, which is why AssignmentUnitsText adds "%" to them; material units
// are plain amounts.
constexpr double kWorkDefaultUnits = 100.0;
constexpr double kMaterialDefaultUnits = 1.0;

// A null text becomes an empty string, because building a std::u16string from a null pointer is
// undefined.
std::u16string Text(int32_t handle) {
    const char16_t* text = GetStringManager()->GetText(handle);
    return text != nullptr ? std::u16string(text) : std::u16string();
}

// Digits are ASCII, so each char widens directly to a char16_t. The result is rounded to a whole
// number: 99.7 gives "100".
std::u16string WholeNumber(double value) {
    char buffer[64];
    const int length = std::snprintf(buffer, sizeof buffer, "%.0f", value);
    std::u16string text;
    // snprintf returns the length the full text would need, not what it stored: 1e100 gives 101
    // for a 64-byte buffer. The second bound stops the copy at the 63 characters really there, and
    // a negative error result gives an empty text.
    for (int i = 0; i < length && i < static_cast<int>(sizeof buffer) - 1; ++i) {
        text.push_back(static_cast<char16_t>(buffer[i]));
    }
    return text;
}

// Walks all resources until the id matches. A result that is not null also proves the kernel is
// not null, which AssignResource relies on when it uses kernel_ without a further test.
IQPResource* FindResource(CZRKernel<ql_ClassID>* kernel, int32_t id) {
    IQPResourceManager* resources =
        kernel != nullptr ? GetResourceManager(kernel->GetObjectManager()) : nullptr;
    if (resources == nullptr) {
        return nullptr;
    }
    for (auto it = resources->CreateIterator(); !it.IsDone(); it.Next()) {
        IQPResource* resource = it.GetCurrent();
        if (resource != nullptr && resource->GetObjectID() == id) {
            return resource;
        }
    }
    return nullptr;
}

}  // namespace

namespace hmp::dialogs {

std::u16string AssignmentUnitsText(const SQPAssignmentRow& row) {
    // Tested before assigned, because a mixed row is normally assigned as well and would otherwise
    // show the units of just one task.
    if (row.mixed) {
        return u"---";
    }
    if (!row.assigned) {
        return {};
    }
    return row.material ? WholeNumber(row.units) : WholeNumber(row.units) + u" %";
}

double ReadLeadingNumber(const std::u16string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) {
        ++i;
    }
    // Copying stops at the first non-ASCII character, so the cast to char loses nothing. Letters
    // and signs after the number may be copied too; from_chars stops at them by itself.
    std::string narrow;
    for (; i < text.size() && text[i] < 0x80; ++i) {
        narrow.push_back(static_cast<char>(text[i]));
    }
    // from_chars takes no leading plus; it would take "inf" and "nan", which are no decimals.
    size_t start = !narrow.empty() && narrow[0] == '+' ? 1 : 0;
    // start is where parsing begins and first is where a digit or "." must stand. For "+12.5 %"
    // both are 1 and the result is 12.5; for "-5" start stays 0 so that the minus is parsed, and
    // first is 1. "---" and "+-5" fail the test below and read as 0.
    const size_t first = start == 0 && !narrow.empty() && narrow[0] == '-' ? 1 : start;
    if (first >= narrow.size() ||
        (narrow[first] != '.' && (narrow[first] < '0' || narrow[first] > '9'))) {
        return 0.0;
    }
    double value = 0.0;
    const auto result = std::from_chars(narrow.data() + start, narrow.data() + narrow.size(), value,
                                        std::chars_format::general);
    // A lone "." passes the test above but is no number, and "1e400" is out of range; both come
    // back as 0.
    return result.ec == std::errc() ? value : 0.0;
}

}  // namespace hmp::dialogs

// The row stays owned by rows, so the pointer is good only until LoadResources clears them.
SQPAssignmentRow* CQPResourceAssignmentDlgData::FindRow(int32_t resourceId) const {
    for (const std::unique_ptr<SQPAssignmentRow>& row : rows) {
        if (row->resourceId == resourceId) {
            return row.get();
        }
    }
    return nullptr;
}

CQPResourceAssignmentDlgData* CQPResourceAssignmentDlgController::GetAssignmentData() const {
    return dynamic_cast<CQPResourceAssignmentDlgData*>(GetData());
}

std::unique_ptr<CQLDlgData> CQPResourceAssignmentDlgController::CreateData() {
    auto data = std::make_unique<CQPResourceAssignmentDlgData>();
    data->SetListener(this);
    return data;
}

std::vector<IQPTask*> CQPResourceAssignmentDlgController::SelectedTasks() const {
    std::vector<IQPTask*> tasks;
    // The set only detects repeats while the vector keeps the order: items for tasks A, B, A give
    // A, B. tasks_ could not replace it, being sorted by pointer value. Deleted tasks are tested
    // here again because a task may have been deleted since SetTasks ran.
    std::set<IQPTask*> seen;
    for (IQPTreeItem* item : items_) {
        IQPTask* task = item != nullptr ? item->GetObject() : nullptr;
        if (task != nullptr && !task->IsDeleted() && seen.insert(task).second) {
            tasks.push_back(task);
        }
    }
    return tasks;
}

void CQPResourceAssignmentDlgController::SetTasks(const std::vector<IQPTreeItem*>& items,
                                                  CZRKernel<ql_ClassID>* kernel, int32_t reload,
                                                  int32_t invalidView) {
    // The lists are compared pointer by pointer, in order. A change to the assignments alone
    // leaves them equal, so a caller that wants fresh units must pass a nonzero reload.
    if (reload == 0 && items == items_ && kernel == kernel_) {
        return;
    }
    // Pairs with SetActive(true) at the end of the method. A return added in between would leave
    // the controller inactive.
    SetActive(false);
    items_ = items;
    kernel_ = kernel;
    if (GetData() == nullptr) {
        InitData();
    }
    CQPResourceAssignmentDlgData* data = GetAssignmentData();
    data->SetValid(true);
    data->invalidView = invalidView != 0;
    data->noTaskSelected = items_.empty();
    data->phaseSelected = false;
    // The rows are rebuilt even when this returns false; only the matching of assignments is
    // skipped, so each resource is then listed as unassigned.
    if (LoadResources(items_, kernel_, data)) {
        for (IQPTask* task : tasks_) {
            if (task->IsPhase()) {
                data->phaseSelected = true;
                break;
            }
        }
        CZRObjectManagerT<ql_ClassID>* objects =
            kernel_ != nullptr ? kernel_->GetObjectManager() : nullptr;
        IQPAssignmentManager* assignments = GetAssignmentManager(objects);
        // Leads from an assignment's resource straight to its row, without a search by id for each
        // assignment. The row pointers hold because rows is not changed again in this method.
        std::unordered_map<IQPResource*, SQPAssignmentRow*> rowOf;
        if (IQPResourceManager* resources = GetResourceManager(objects)) {
            for (auto it = resources->CreateIterator(); !it.IsDone(); it.Next()) {
                if (SQPAssignmentRow* row = data->FindRow(it.GetCurrent()->GetObjectID())) {
                    rowOf[it.GetCurrent()] = row;
                }
            }
        }
        for (IQPTask* task : tasks_) {
            if (assignments == nullptr) {
                break;
            }
            for (auto it = assignments->CreateIteratorByTask(task); !it.IsDone(); it.Next()) {
                IQPAssignment* assignment = it.GetCurrent();
                const auto found =
                    assignment != nullptr ? rowOf.find(assignment->GetResource()) : rowOf.end();
                if (found == rowOf.end()) {
                    continue;
                }
                SQPAssignmentRow& row = *found->second;
                // Mixed is final: once two units have differed, no later assignment can make the
                // row uniform again, and count no longer matters.
                if (row.mixed) {
                    continue;
                }
                // The first assignment found sets the units that later ones are held against.
                // Units of 100 and 100 give a count of 2; 100 and 50 make the row mixed.
                if (!row.assigned) {
                    row.assigned = true;
                    row.units = assignment->GetUnits();
                    row.count = 1;
                } else if (row.units == assignment->GetUnits()) {
                    ++row.count;
                } else {
                    row.mixed = true;
                }
            }
        }
        // Catches rows whose units agree but which don't cover the whole selection: with three
        // items and a resource on two of their tasks, count is 2 against 3 and the row turns
        // mixed. Rows without any assignment stay unassigned.
        const auto selected = static_cast<int32_t>(items_.size());
        for (const std::unique_ptr<SQPAssignmentRow>& row : data->rows) {
            if (row->assigned && row->count != selected) {
                row->mixed = true;
            }
        }
    }
    // Comes after the count check, so the dialog never draws a row whose mixed flag is still to be
    // set. Without a dialog the data is still filled.
    if (CQLDialog* dialog = GetDialog()) {
        dialog->UpdateFromController();
    }
    SetActive(true);
}

bool CQPResourceAssignmentDlgController::LoadResources(const std::vector<IQPTreeItem*>& items,
                                                       CZRKernel<ql_ClassID>* kernel,
                                                       CQPResourceAssignmentDlgData* data) {
    // Being a set, tasks_ holds a task once even if several items show it, so SetTasks counts its
    // assignments once.
    tasks_.clear();
    for (IQPTreeItem* item : items) {
        IQPTask* task = item != nullptr ? item->GetObject() : nullptr;
        if (task != nullptr && !task->IsDeleted()) {
            tasks_.insert(task);
        }
    }
    // Without data only the task set is rebuilt.
    if (data == nullptr) {
        return !tasks_.empty();
    }
    // Destroys the old rows, so pointers from an earlier FindRow must not be used afterwards.
    data->rows.clear();
    IQPResourceManager* resources =
        kernel != nullptr ? GetResourceManager(kernel->GetObjectManager()) : nullptr;
    if (resources != nullptr) {
        for (auto it = resources->CreateIterator(); !it.IsDone(); it.Next()) {
            IQPResource* resource = it.GetCurrent();
            if (resource == nullptr) {
                continue;
            }
            auto row = std::make_unique<SQPAssignmentRow>();
            row->resourceId = resource->GetObjectID();
            row->name = resource->GetName();
            row->material = resource->GetType() == kQPResourceMaterial;
            data->rows.push_back(std::move(row));
        }
    }
    return !tasks_.empty();
}

void CQPResourceAssignmentDlgController::AddResource(bool work) {
    IQPResourceManager* resources =
        kernel_ != nullptr ? GetResourceManager(kernel_->GetObjectManager()) : nullptr;
    if (resources == nullptr) {
        return;
    }
    // kernel_ needs no test here: resources can only be set if it was not null.
    kernel_->BeginTransaction();
    resources->CreateResource(work ? kQPResourceWork : kQPResourceMaterial, true);
    kernel_->EndTransaction();
}

void CQPResourceAssignmentDlgController::AssignResource(int32_t resourceId) {
    IQPResource* resource = FindResource(kernel_, resourceId);
    IQPAssignmentManager* assignments =
        resource != nullptr ? GetAssignmentManager(kernel_->GetObjectManager()) : nullptr;
    if (assignments == nullptr) {
        return;
    }
    const double units =
        resource->GetType() == kQPResourceMaterial ? kMaterialDefaultUnits : kWorkDefaultUnits;
    // Copied: the transaction's events hand the pane the selection again.
    const std::vector<IQPTask*> tasks = SelectedTasks();
    kernel_->BeginTransaction();
    for (IQPTask* task : tasks) {
        // An existing assignment is reset instead of doubled: a work resource at 50 on one task
        // and absent from another ends at 100 on both.
        if (IQPAssignment* assignment = assignments->FindAssignment(resource, task)) {
            assignment->SetUnits(units);
        } else {
            assignments->AddAssignment(resource, task, units);
        }
    }
    kernel_->EndTransaction();
}

void CQPResourceAssignmentDlgController::Apply() {
    CQPResourceAssignmentDlgData* data = GetAssignmentData();
    if (data == nullptr) {
        return;
    }
    // The changes are taken out before anything is written, so an Apply reached through the
    // transaction's events would not write them twice. They are also dropped when there is no
    // assignment manager. The clear is needed because a moved-from vector has no guaranteed
    // content.
    const std::vector<SQPAssignmentChange> changes = std::move(data->changes);
    data->changes.clear();
    IQPAssignmentManager* assignments =
        kernel_ != nullptr ? GetAssignmentManager(kernel_->GetObjectManager()) : nullptr;
    if (assignments == nullptr || changes.empty()) {
        return;
    }
    // Taken once before the transaction, for the same reason as in AssignResource, so all changes
    // go to the same tasks.
    const std::vector<IQPTask*> tasks = SelectedTasks();
    kernel_->BeginTransaction();
    for (const SQPAssignmentChange& change : changes) {
        IQPResource* resource = FindResource(kernel_, change.resourceId);
        if (resource == nullptr) {
            continue;
        }
        for (IQPTask* task : tasks) {
            IQPAssignment* assignment = assignments->FindAssignment(resource, task);
            // Exact comparison is enough, as zero is typed or is the result for text without a
            // number; "-0" also compares equal. For 50 on tasks A (at 100) and B (unassigned), A
            // is set to 50 and B gets a new assignment, so a mixed row becomes uniform.
            if (change.units == 0.0) {
                if (assignment != nullptr) {
                    assignments->DeleteAssignmentOf(resource, task);
                }
            } else if (assignment != nullptr) {
                assignment->SetUnits(change.units);
            } else {
                assignments->AddAssignment(resource, task, change.units);
            }
        }
    }
    kernel_->EndTransaction();
}

CQPResourceAssignmentDlgController::UnitsEdit CQPResourceAssignmentDlgController::EditUnits(
    int32_t resourceId, const std::u16string& text, const std::u16string& previous) {
    CQPResourceAssignmentDlgData* data = GetAssignmentData();
    // This test is what protects a mixed row: leaving "---" untouched ends here, before it could
    // be read as 0 and unassign the resource.
    if (data == nullptr || text == previous) {
        return UnitsEdit::kUnchanged;
    }
    const double units = hmp::dialogs::ReadLeadingNumber(text);
    // Falling back to the previous text would read "---" as 0 and unassign a mixed row
    // everywhere: a negative number changes nothing.
    if (units < 0.0) {
        ShowMessageBox(Text(texts::MsgBoxResAssPaneErrorMsg), Text(texts::ApplicationName),
                       kWarningBox);
        return UnitsEdit::kInvalid;
    }
    data->changes.push_back({resourceId, units});
    Apply();
    return UnitsEdit::kApplied;
}
