#pragma once
// The grid of the predecessors page: one row per link row of the task information data, with
// the predecessor ("Task From"), the link type and the lag, each edited in place. The grid
// shows the data object's rows and edits them; the controller writes them back.

#include <cstdint>
#include <memory>
#include <string>

#include "dialogs/task_info_dlg_data.h"
#include "framework/kernel/broadcaster.h"
#include "ui/controls/inplace_edit_base.h"
#include "ui/grid/grid_notification.h"

class CZRGridKernel;
class CZRGridControl;
class CZRCustomInplaceEdit;
class IQLFormatManager;
class IZRViewController;

// The user data of one grid row: refers to one link row (not owned).
class CQPLinkGridData : public CZRInplaceEditBaseData {
public:
    explicit CQPLinkGridData(SQPLinkRow* row) : row_(row) {}

    int32_t GetFromTask() const { return row_->fromTaskId; }
    void SetFromTask(int32_t taskId) { row_->fromTaskId = taskId; }
    int32_t GetType() const { return row_->type; }
    void SetType(int32_t type) { row_->type = type; }
    void GetLag(double& lag, int32_t& unit, int32_t& extra) const;
    void SetLag(double lag, int32_t unit, int32_t extra);
    SQPLinkRow* GetRow() const { return row_; }

private:
    SQPLinkRow* row_;
};

class CQPTaskLinkPageGrid : public CZRRowsComparator, public CZRListener {
public:
    static constexpr int32_t kColumnFrom = 0;
    static constexpr int32_t kColumnType = 1;
    static constexpr int32_t kColumnLag = 2;

    CQPTaskLinkPageGrid();
    ~CQPTaskLinkPageGrid() override;
    CQPTaskLinkPageGrid(const CQPTaskLinkPageGrid&) = delete;
    CQPTaskLinkPageGrid& operator=(const CQPTaskLinkPageGrid&) = delete;

    // Once: the grid kernel, its three columns and the editors over the view (may be null).
    void Build(IZRViewController* view = nullptr);
    void Fill(CQPTaskInfoDlgData* data, IQLFormatManager* formats);
    // "New": a Finish to Start link with lag 0 days from the first candidate.
    void AddNewRow();
    // "Delete": marks the selected rows deleted and takes them out of the grid; the focus goes
    // to the first of them, or to the last row.
    void DeleteSelectedRows();
    bool HasSelection() const;
    // Hands the shown rows back to the data object and empties the grid.
    void StoreRows(CQPTaskInfoDlgData* data);

    CZRGridKernel* GetKernel() const { return kernel_.get(); }
    CZRGridControl* GetGrid() const;
    // The texts of a candidate and of a link type as the grid shows them.
    static std::u16string CandidateText(const SQPLinkCandidate& candidate);
    static std::u16string TypeText(int32_t type);

    // CZRRowsComparator: the rows keep their order.
    int32_t Compare(CZRGridControlRow*, CZRGridControlRow*, int32_t) override { return 0; }
    bool CanSortBy(int32_t) override { return false; }
    bool IsFilterActive() override { return false; }
    bool PassesFilter(CZRGridControlRow*, int32_t) override { return true; }

    // Code 2 (a cell was stored) writes that row's texts again.
    bool OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) override;

private:
    void Clear();
    void AddGridRow(SQPLinkRow* row);
    void WriteTexts(CZRGridControlRow* row);

    std::unique_ptr<CZRGridKernel> kernel_;
    std::unique_ptr<CZRCustomInplaceEdit> fromEditor_;
    std::unique_ptr<CZRCustomInplaceEdit> typeEditor_;
    std::unique_ptr<CZRCustomInplaceEdit> lagEditor_;
    std::vector<std::unique_ptr<CQPLinkGridData>> rowData_;
    CQPTaskInfoDlgData* data_ = nullptr;   // not owned
    IQLFormatManager* formats_ = nullptr;  // not owned
    bool firstBuild_ = true;
};
