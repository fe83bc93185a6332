#pragma once
// The controller of the task information sheet (dialog 1) and of the General pane (dialog 3).
// It loads one CQPTaskInfoDlgData from the selected tasks and writes back only what the user
// changed:
// - a field assigned outside a load or an apply is written at once to every selected task, in
//   one kernel transaction (one undo step); the note waits for Apply;
// - Apply (the sheet's confirmation) writes the changed general fields, the edited resource
//   rows and the link rows in one transaction;
// - while the sheet runs the controller hears the kernel's batches and loads again after each.

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "dialogs/dialog.h"
#include "dialogs/task_info_dlg_data.h"
#include "gantt/gantt_dialogs.h"
#include "reports/format_manager.h"
#include "views/task_info_dialog.h"

class IQPTask;
class IQPTreeItem;
class IQPTreeItemManager;
class IQLFormatManager;
struct SQPOutlineEntry;

class CQPTaskInfoDlgController : public CQLDialogController,
                                 public CValueStateListener,
                                 public CZREventListenerT<CZREventEnum>,
                                 public IQPTaskInfoDialogController,
                                 public IQLTaskInfoDialog {
public:
    static constexpr int32_t kPageGeneral = 0;
    static constexpr int32_t kPageResources = 1;
    static constexpr int32_t kPagePredecessors = 2;
    static constexpr int32_t kPageNotes = 3;

    CQPTaskInfoDlgController() = default;

    // --- the dialog base ---------------------------------------------------------------------
    void Apply() override;
    void BeginApply() override;
    void EndApply() override;
    std::unique_ptr<CQLDlgData> CreateData() override;

    // --- what the Gantt commands call ----------------------------------------------------------
    void SetTasks(const std::vector<IQPTreeItem*>& tasks, CZRKernel<ql_ClassID>* kernel,
                  IQLFormatManager* formats) override;
    int32_t DoModalAtPage(int32_t page) override;
    CZREventListenerT<CZREventEnum>* GetEventListener() override { return this; }

    // --- what the Gantt task commands call
    // --------------------------------------------------------- Without a format manager the texts
    // follow the default formats.
    void SetTasks(const std::vector<IQPTreeItem*>& items, CZRKernel<ql_ClassID>* kernel) override {
        SetTasks(items, kernel, formats_ != nullptr ? formats_ : &defaultFormats_);
    }
    void SetPage(int32_t page) override;
    CZREventListenerT<CZREventEnum>* GetKernelListener() override { return this; }

    // --- the kernel's batches --------------------------------------------------------------------
    int32_t OnBatchEnd(const Batch& batch) override;

    // --- immediate writes ------------------------------------------------------------------------
    void OnValueStateChanged(CBaseValueState* field, int32_t index) override;
    // Assigns a duration value and unit as one write: assigning them one by one would first
    // write the old value in the new unit (or the new value in the old unit).
    void AssignDuration(double value, eStdTime unit);

    // --- the parts of Apply
    // ------------------------------------------------------------------------
    void ApplyGeneral();
    void ApplyResources();
    void ApplyLinks();

    // --- loading the rows ----------------------------------------------------------------------
    // Answers whether no task may be linked to the task. The list itself is made when first
    // read, from outlines read once and kept until the model changes.
    bool FillLinkCandidates(IQPTreeItem* item, CQPTaskInfoDlgData* data);
    void FillLinkRows(IQPTask* task, CQPTaskInfoDlgData* data);
    void LoadResourceRows(CQPTaskInfoDlgData* data);

    CQPTaskInfoDlgData* GetTaskData() const;
    IQLFormatManager* GetFormatManager() const { return formats_; }
    CZRKernel<ql_ClassID>* GetKernel() const { return kernel_; }
    int32_t GetStartPage() const { return startPage_; }
    // The selected tasks (items whose task is gone are left out).
    std::vector<IQPTask*> GetTasks() const;

private:
    // The write of one field to every selected task.
    void WriteField(CQPTaskInfoDlgData& data, int32_t index, bool immediate);

    std::vector<IQPTreeItem*> items_;
    CZRKernel<ql_ClassID>* kernel_ = nullptr;  // not owned
    IQLFormatManager* formats_ = nullptr;      // not owned
    int32_t startPage_ = kPageGeneral;
    CQLFormatManager defaultFormats_;

    // What tells whether the model may have changed since the outlines were read.
    struct ModelStamp {
        const void* kernel = nullptr;
        uint64_t generation = 0;
        size_t pending = 0;
        uint64_t undoRedo = 0;
        bool operator==(const ModelStamp&) const = default;
    };
    // The stamp of the model now; nothing matches it while the model side delivers.
    std::optional<ModelStamp> StampModel() const;
    // The outline of the tree, read again only when the model has changed since.
    using Outline = std::vector<SQPOutlineEntry>;
    std::shared_ptr<const Outline> KeptOutline(IQPTreeItemManager* tree);

    std::optional<ModelStamp> outlinesStamp_;
    std::vector<std::pair<const IQPTreeItemManager*, std::shared_ptr<const Outline>>> outlines_;
};
