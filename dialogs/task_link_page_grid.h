#pragma once
// The grid of the predecessors page: one row per link row of the task information data, with
// the predecessor ("Task From"), the link type and the lag, each edited in place. The grid
// shows the data object's rows and edits them; the controller writes them back.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "dialogs/page_grid.h"
#include "dialogs/task_info_dlg_data.h"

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

class CQPTaskLinkPageGrid : public CQPPageGrid {
public:
    static constexpr int32_t kColumnFrom = 0;
    static constexpr int32_t kColumnType = 1;
    static constexpr int32_t kColumnLag = 2;

    // Once: the grid kernel, its three columns and the editors over the view (may be null).
    void Build(IZRViewController* view = nullptr) override;
    void Fill(CQPTaskInfoDlgData* data, IQLFormatManager* formats);
    // "New": a Finish to Start link with lag 0 days from the first candidate.
    void AddNewRow();
    // "Delete": marks the selected rows deleted and takes them out of the grid; the focus goes
    // to the first of them, or to the last row.
    void DeleteSelectedRows();
    bool HasSelection() const;
    // Hands the shown rows back to the data object and empties the grid.
    void StoreRows(CQPTaskInfoDlgData* data);

    // The texts of a candidate and of a link type as the grid shows them.
    static std::u16string CandidateText(const SQPLinkCandidate& candidate);
    static std::u16string TypeText(int32_t type);

private:
    void AddGridRow(SQPLinkRow* row);
    void WriteRow(CZRGridControlRow* row) override;

    CZRCustomInplaceEdit* fromEditor_ = nullptr;  // owned by the base
    CZRCustomInplaceEdit* lagEditor_ = nullptr;   // owned by the base
    CQPTaskInfoDlgData* data_ = nullptr;          // not owned
    IQLFormatManager* formats_ = nullptr;         // not owned
    // The "Task From" text of each candidate task id, from the last fill.
    std::unordered_map<int32_t, std::u16string> fromTexts_;
    bool firstBuild_ = true;
};
