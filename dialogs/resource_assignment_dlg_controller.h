#pragma once
// The Assign Resources pane's model side (dialog 13): every resource of the document with the
// units at which it is assigned to the tasks selected in the Gantt chart. Each user action
// (assign, re-weight, unassign, add a resource) is one kernel transaction, so one undo step;
// the model events that follow make the Gantt chart hand the selection over again, which
// rebuilds the rows.
//
// A row is mixed when the selected items disagree: different units, or not every selected
// item's task has the assignment. The count is held against the selected items, so two items
// of one task never show a full assignment.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dialogs/dialog.h"
#include "views/sheet_dialogs.h"

class IQPTask;

struct SQPAssignmentRow {
    int32_t resourceId = 0;
    std::u16string name;
    double units = 0.0;
    bool assigned = false;
    bool mixed = false;
    bool material = false;
    int32_t count = 0;
};

// A pending edit; units 0 unassigns.
struct SQPAssignmentChange {
    int32_t resourceId = 0;
    double units = 0.0;
};

class CQPResourceAssignmentDlgData : public CQLDlgData {
public:
    std::vector<std::unique_ptr<SQPAssignmentRow>> rows;  // resource manager order
    std::vector<SQPAssignmentChange> changes;
    bool phaseSelected = false;
    bool noTaskSelected = true;
    bool invalidView = false;

    // The row of the resource, or null.
    SQPAssignmentRow* FindRow(int32_t resourceId) const;
};

namespace hmp::dialogs {
// The "Units" column: "---" mixed, "%.0f" an assigned material, "%.0f %" an assigned work
// resource, nothing unassigned.
std::u16string AssignmentUnitsText(const SQPAssignmentRow& row);
// A decimal number from the start of the text: leading blanks skipped, reading stops where
// the number ends; no number reads as 0.
double ReadLeadingNumber(const std::u16string& text);
}  // namespace hmp::dialogs

class CQPResourceAssignmentDlgController : public CQLDialogController,
                                           public CValueStateListener,
                                           public IQLAssignmentPane {
public:
    enum class UnitsEdit { kUnchanged, kApplied, kInvalid };

    CQPResourceAssignmentDlgController() = default;

    // reload 0: an equal list does nothing; invalidView nonzero: the selection comes from a
    // view other than the Gantt chart.
    void SetTasks(const std::vector<IQPTreeItem*>& items, CZRKernel<ql_ClassID>* kernel,
                  int32_t reload, int32_t invalidView) override;
    // The task set and one unassigned row per resource; whether the task set is not empty.
    bool LoadResources(const std::vector<IQPTreeItem*>& items, CZRKernel<ql_ClassID>* kernel,
                       CQPResourceAssignmentDlgData* data);
    // A work (type 1) or material (type 0) resource with its own calendar, one undo step.
    void AddResource(bool work);
    // The resource at 100 (work) or 1 (material) on every selected task, one undo step.
    void AssignResource(int32_t resourceId);
    // Writes the pending changes in one transaction and empties them.
    void Apply() override;
    // The end of an in-place edit of a row's units: an unchanged text does nothing; a negative
    // number tells the user and changes nothing; otherwise the number is applied at once.
    UnitsEdit EditUnits(int32_t resourceId, const std::u16string& text,
                        const std::u16string& previous);
    std::unique_ptr<CQLDlgData> CreateData() override;

    CQPResourceAssignmentDlgData* GetAssignmentData() const;
    const std::vector<IQPTreeItem*>& GetItems() const { return items_; }
    CZRKernel<ql_ClassID>* GetKernel() const { return kernel_; }

private:
    // The selected items' tasks, each once, in the items' order.
    std::vector<IQPTask*> SelectedTasks() const;

    std::vector<IQPTreeItem*> items_;
    std::set<IQPTask*> tasks_;
    CZRKernel<ql_ClassID>* kernel_ = nullptr;  // not owned
};
