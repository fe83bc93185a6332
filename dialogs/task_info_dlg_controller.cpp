/*
 * Moves values between the selected tasks and the fields of the task sheet. SetTasks loads the
 * first task's values and marks as mixed the fields in which other tasks differ. A later edit goes
 * to the model at once through OnValueStateChanged or on confirmation through Apply, and for the
 * general fields both routes end in WriteField, which covers the whole selection. The items and
 * the kernel kept by SetTasks serve these writes and the reload after each kernel batch. The
 * listener's active flag tells the controller's own assignments from the user's.
 */
#include "dialogs/task_info_dlg_controller.h"

#include <cmath>

#include "model/outline/tree_item_interface.h"
#include "model/tasks/task_interface.h"

namespace {

// Dates count in days, so a second is this fraction of one.
constexpr double kSecond = 1.0 / 86400.0;
// In days, added to a task's finish date when its deadline is switched on by an immediate write.
constexpr double kDefaultDeadlineOffset = 0.703;

double WholeDay(double date) {
    return std::floor(date);
}

// The milestone test comes first, so a task that answers yes to both tests counts as a milestone.
eStateTask KindOf(const IQPTask& task) {
    if (task.IsMilestone()) {
        return hmp::dialogs::kKindMilestone;
    }
    return task.IsPhase() ? hmp::dialogs::kKindPhase : hmp::dialogs::kKindTask;
}

// Only the state changes: the field keeps the first task's value, and a later task that agrees
// with it does not undo the mark.
template <class Field, class V>
void MarkMixedWhen(Field& field, const V& value) {
    if (!(field.GetValue() == value)) {
        field.SetState(hmp::dialogs::kStateMixed);
    }
}

// Clears a listener's active flag for a scope and sets it again at its end.
class Inactive {
public:
    // The scope's end sets the flag to true instead of restoring its earlier value, so no such
    // scope may be opened within a stretch that still has to stay inactive.
    explicit Inactive(CValueStateListener* listener) : listener_(listener) {
        listener_->SetActive(false);
    }
    ~Inactive() { listener_->SetActive(true); }
    Inactive(const Inactive&) = delete;
    Inactive& operator=(const Inactive&) = delete;

private:
    CValueStateListener* listener_;
};

}  // namespace

std::unique_ptr<CQLDlgData> CQPTaskInfoDlgController::CreateData() {
    auto data = std::make_unique<CQPTaskInfoDlgData>();
    data->SetListener(this);
    // Forgetting the formats makes the two-argument SetTasks fall back on the default ones until a
    // caller passes its own.
    formats_ = nullptr;
    return data;
}

CQPTaskInfoDlgData* CQPTaskInfoDlgController::GetTaskData() const {
    return dynamic_cast<CQPTaskInfoDlgData*>(GetData());
}

std::vector<IQPTask*> CQPTaskInfoDlgController::GetTasks() const {
    std::vector<IQPTask*> tasks;
    tasks.reserve(items_.size());
    for (IQPTreeItem* item : items_) {
        if (IQPTask* task = item != nullptr ? item->GetObject() : nullptr) {
            tasks.push_back(task);
        }
    }
    return tasks;
}

void CQPTaskInfoDlgController::SetTasks(const std::vector<IQPTreeItem*>& tasks,
                                        CZRKernel<ql_ClassID>* kernel, IQLFormatManager* formats) {
    // Cleared before the first Load, so that filling the fields is not taken for user edits and
    // written back to the tasks.
    SetActive(false);
    formats_ = formats;
    items_ = tasks;
    kernel_ = kernel;
    const std::vector<IQPTask*> selected = GetTasks();
    CQPTaskInfoDlgData* data = GetTaskData();
    if (data != nullptr) {
        data->SetValid(!selected.empty());
        if (!selected.empty()) {
            const IQPTask& first = *selected.front();
            data->name.Load(first.GetName());
            data->duration.Load(first.GetDesignDurationInUnit());
            data->durationUnit.Load(first.GetDurationUnit());
            data->complete.Load(first.GetComplete());
            data->kind.Load(KindOf(first));
            data->start.Load(WholeDay(first.GetDesignStartDate()));
            data->finish.Load(WholeDay(first.GetDesignFinishDate()));
            data->hasDeadline.Load(first.HasDeadline());
            // Without a deadline the finish date fills the field, which gives it a usable date
            // while the flag beside it stays off.
            data->deadline.Load(first.HasDeadline() ? first.GetDeadline()
                                                    : first.GetDesignFinishDate());
            data->baseCost.Load(first.GetBaseCost());
            data->cost.Load(first.GetCost());
            data->note.Load(first.GetNote());
            for (size_t i = 1; i < selected.size(); ++i) {
                const IQPTask& other = *selected[i];
                MarkMixedWhen(data->note, other.GetNote());
                MarkMixedWhen(data->name, other.GetName());
                // Value and unit are compared as a pair, without conversion: durations given in
                // different units are mixed even when they are equally long.
                if (other.GetDesignDurationInUnit() != data->duration.GetValue() ||
                    other.GetDurationUnit() != data->durationUnit.GetValue()) {
                    data->duration.SetState(hmp::dialogs::kStateMixed);
                }
                MarkMixedWhen(data->complete, other.GetComplete());
                MarkMixedWhen(data->kind, KindOf(other));
                // Compared by whole day, so tasks starting at 8:00 and 13:00 on the same date are
                // not mixed.
                MarkMixedWhen(data->start, WholeDay(other.GetDesignStartDate()));
                MarkMixedWhen(data->finish, WholeDay(other.GetDesignFinishDate()));
                MarkMixedWhen(data->hasDeadline, other.HasDeadline());
                // A task without a deadline shows up as a mixed flag above and has no date to
                // compare.
                if (other.HasDeadline()) {
                    MarkMixedWhen(data->deadline, other.GetDeadline());
                }
                MarkMixedWhen(data->baseCost, other.GetBaseCost());
            }
        }
        bool rowsFilled = false;
        if (selected.size() == 1) {
            data->severalTasks = false;
            data->linksPageUnavailable = FillLinkCandidates(items_.front(), data);
            if (!data->linksPageUnavailable) {
                FillLinkRows(selected.front(), data);
                rowsFilled = true;
            }
        } else {
            data->candidates.clear();
            data->linksPageUnavailable = true;
            data->severalTasks = true;
        }
        // Rows left from an earlier single task would otherwise still be there for ApplyLinks to
        // write to another selection.
        if (!rowsFilled) {
            data->linkRows.clear();
        }
        LoadResourceRows(data);
    }
    // The view is refreshed while the flag is still clear, so a field assigned on the way would
    // not be written to the tasks.
    if (CQLDialog* view = GetDialog()) {
        view->UpdateFromController();
    }
    SetActive(true);
}

void CQPTaskInfoDlgController::SetPage(int32_t page) {
    if (CQLDlgData* data = GetData()) {
        data->SetValid(true);
    }
    startPage_ = page;
}

int32_t CQPTaskInfoDlgController::DoModalAtPage(int32_t page) {
    SetPage(page);
    return DoModal();
}

int32_t CQPTaskInfoDlgController::OnBatchEnd(const Batch&) {
    // Passes a copy, because SetTasks assigns its argument to items_ itself.
    SetTasks(std::vector<IQPTreeItem*>(items_), kernel_, formats_);
    return 0;
}

void CQPTaskInfoDlgController::BeginApply() {
    if (kernel_ != nullptr) {
        kernel_->BeginTransaction();
    }
}

void CQPTaskInfoDlgController::EndApply() {
    if (kernel_ != nullptr) {
        kernel_->EndTransaction();
    }
}

void CQPTaskInfoDlgController::Apply() {
    if (kernel_ == nullptr) {
        return;
    }
    // ApplyGeneral opens a transaction of its own inside this one. The outer pair is what joins
    // the general fields, resource rows and link rows, so it must enclose all three calls.
    kernel_->BeginTransaction();
    ApplyGeneral();
    ApplyResources();
    ApplyLinks();
    kernel_->EndTransaction();
}

void CQPTaskInfoDlgController::OnValueStateChanged(CBaseValueState*, int32_t index) {
    if (kernel_ == nullptr) {
        return;
    }
    kernel_->BeginTransaction();
    if (CQPTaskInfoDlgData* data = GetTaskData()) {
        WriteField(*data, index, true);
    }
    kernel_->EndTransaction();
}

void CQPTaskInfoDlgController::AssignDuration(double value, eStdTime unit) {
    CQPTaskInfoDlgData* data = GetTaskData();
    if (data == nullptr) {
        return;
    }
    const bool both = value != data->duration.GetValue() && unit != data->durationUnit.GetValue();
    // The active check matters because the quiet scope ends by setting the flag: used during a
    // load or an apply, it would switch the notices on too early.
    if (both && IsActive()) {
        // The unit goes in silently; the value's notice then writes both.
        Inactive quiet(this);
        data->durationUnit = unit;
    } else {
        data->durationUnit = unit;
    }
    // Has to stay outside the quiet scope, since it is this assignment's notice that writes value
    // and unit together.
    data->duration = value;
}

void CQPTaskInfoDlgController::WriteField(CQPTaskInfoDlgData& data, int32_t index, bool immediate) {
    using D = CQPTaskInfoDlgData;
    // One answer, taken from the kind field and not from each task, decides for the whole
    // selection whether duration, completion and finish are written.
    const bool isTask = data.kind.GetValue() == hmp::dialogs::kKindTask;
    for (IQPTask* task : GetTasks()) {
        switch (index) {
            case D::kName:
                task->SetName(data.name.GetValue());
                break;
            case D::kDuration:
            case D::kDurationUnit:
                if (isTask) {
                    task->SetDurationInUnit(data.duration.GetValue(), data.durationUnit.GetValue());
                }
                break;
            case D::kComplete:
                if (isTask) {
                    task->SetComplete(data.complete.GetValue());
                }
                break;
            case D::kKind:
                if (!task->IsPhase()) {
                    task->SetMilestone(data.kind.GetValue() == hmp::dialogs::kKindMilestone);
                }
                break;
            case D::kStart:
                task->SetStartDate(data.start.GetValue());
                break;
            case D::kFinish:
                if (isTask) {
                    // The chosen day is included up to its last second: 45000.0 becomes 45001.0
                    // less one second, which is 23:59:59 on day 45000.
                    task->SetFinishDate(std::floor(data.finish.GetValue() + 1.0) - kSecond);
                }
                break;
            case D::kHasDeadline:
                task->SetHasDeadline(data.hasDeadline.GetValue());
                // Each task gets a deadline from its own finish date. Apply skips this default and
                // writes the deadline field by itself if it changed.
                if (immediate && data.hasDeadline.GetValue()) {
                    task->SetDeadline(task->GetDesignFinishDate() + kDefaultDeadlineOffset);
                }
                break;
            case D::kDeadline:
                if (data.hasDeadline.GetValue()) {
                    task->SetDeadline(data.deadline.GetValue());
                }
                break;
            case D::kBaseCost:
                task->SetBaseCost(data.baseCost.GetValue());
                break;
            case D::kNote:
                if (!immediate) {
                    task->SetNote(data.note.GetValue());
                }
                break;
            default:
                break;
        }
    }
}

void CQPTaskInfoDlgController::ApplyGeneral() {
    using D = CQPTaskInfoDlgData;
    Inactive quiet(this);
    if (kernel_ != nullptr) {
        kernel_->BeginTransaction();
    }
    if (CQPTaskInfoDlgData* data = GetTaskData(); data != nullptr && kernel_ != nullptr) {
        // A mixed field that was not edited does not count as changed, so the tasks keep their
        // differing values.
        const auto changed = [data](int32_t index) {
            return data->GetFieldState(index) == hmp::dialogs::kStateChanged;
        };
        const bool isTask = data->kind.GetValue() == hmp::dialogs::kKindTask;
        if (changed(D::kNote)) {
            WriteField(*data, D::kNote, false);
        }
        if (changed(D::kName)) {
            WriteField(*data, D::kName, false);
        }
        // One write serves both fields, as the kDuration case passes value and unit together.
        if ((changed(D::kDuration) || changed(D::kDurationUnit)) && isTask) {
            WriteField(*data, D::kDuration, false);
        }
        if (changed(D::kComplete)) {
            WriteField(*data, D::kComplete, false);
        }
        if (changed(D::kKind)) {
            WriteField(*data, D::kKind, false);
        }
        if (changed(D::kStart)) {
            WriteField(*data, D::kStart, false);
        }
        // A changed start with a changed duration decides the finish.
        if (changed(D::kFinish) && !(changed(D::kStart) && changed(D::kDuration))) {
            WriteField(*data, D::kFinish, false);
        }
        if (changed(D::kHasDeadline)) {
            WriteField(*data, D::kHasDeadline, false);
        }
        // WriteField drops the date when the flag is off, so a date edited before the deadline was
        // switched off is not stored.
        if (changed(D::kDeadline)) {
            WriteField(*data, D::kDeadline, false);
        }
        if (changed(D::kBaseCost)) {
            WriteField(*data, D::kBaseCost, false);
        }
    }
    if (kernel_ != nullptr) {
        kernel_->EndTransaction();
    }
}
