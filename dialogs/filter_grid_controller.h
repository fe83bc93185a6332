#pragma once
// The condition grid of the filter dialog and the working copy it edits.
//
// The controller keeps its own copy of the filters, keyed (filter type, index): the indices of
// a type are handed out by a counter per type, and a saved filter the user deletes waits under
// type 255 so that Save can delete it from the filter manager. The grid shows the conditions of
// the current filter, one row per condition with its Column, Operation and Value cells, each
// edited in place; the rows go back into the working copy whenever another filter is selected
// (StoreRows) and when the dialog stores its data (StoreData).

#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/filter_dlg_data.h"
#include "framework/kernel/broadcaster.h"
#include "ui/controls/inplace_edit_base.h"
#include "ui/controls/inplace_editors.h"
#include "ui/grid/grid_notification.h"

class CQPFilterGridController;
class CZRCustomInplaceEdit;
class CZRGridControl;
class CZRGridControlRow;
class CZRGridKernel;
class IZRViewController;

struct SQPFilterKey {
    int32_t type = -1;
    int32_t index = -1;
    auto operator<=>(const SQPFilterKey&) const = default;
};

struct SQPFilterEntry {
    int32_t id = -1;
    int32_t filter_type = 0;
    std::u16string name;
    bool deleted = false;
    bool apply = false;
    int32_t requirement = 0;
    int32_t act_type = 1;
    std::vector<QPFilterCondition> conditions;
};

// The user data of one grid row: a copy of its condition, which the editors change.
class CQPFilterGridData : public CZRInplaceEditBaseData {
public:
    CQPFilterGridData(const QPFilterCondition& condition, int32_t filter_type,
                      IQLFormatManager* formats, const QPFilterCatalogue* catalogue,
                      CQPFilterGridController* controller, CZRGridControlRow* row);

    const QPFilterCondition& GetCondition() const { return condition_; }
    QPFilterCondition& Condition() { return condition_; }
    int32_t GetFilterType() const { return filter_type_; }
    CZRGridControlRow* GetRow() const { return row_; }

    int32_t GetColumnId() const { return condition_.column_id; }
    // The user picked a column: new operation and value editors, the condition reset to the
    // family's first code and an empty value (today for a date).
    void SetColumn(int32_t column_id);
    int32_t GetConditionCode() const { return condition_.condition; }
    void SetConditionCode(int32_t code) { condition_.condition = code; }

    std::u16string GetColumnCaption() const;
    std::u16string GetOperationText() const;
    std::u16string GetValueText() const;

    // Each setter stores its value and the kind that goes with it.
    void SetText(const std::u16string& text);
    void SetDate(double date);
    void SetDuration(double amount, int32_t unit);
    void SetResourceType(int32_t type);
    void SetRate(double amount, int32_t unit, bool per_time);
    void SetCost(double cost);
    void SetPercent(double percent);
    int32_t GetIntValue() const { return condition_.int_value; }
    double GetDoubleValue() const { return condition_.double_value; }
    std::u16string GetTextValue() const { return condition_.text_value; }
    QLDurationValue GetDuration() const;
    QLCostValue GetRate() const;

private:
    QPFilterCondition condition_;
    int32_t filter_type_;
    IQLFormatManager* formats_;            // not owned
    const QPFilterCatalogue* catalogue_;   // the controller's
    CQPFilterGridController* controller_;  // not owned
    CZRGridControlRow* row_;               // not owned
};

class CQPFilterGridController : public CZRRowsComparator, public CZRListener {
public:
    static constexpr int32_t kColumnColumn = 0;
    static constexpr int32_t kColumnOperation = 1;
    static constexpr int32_t kColumnValue = 2;

    // Turns an OLE date into the Value cell's text; the user's short date by default.
    using DateFormatter = std::function<std::u16string(double)>;

    CQPFilterGridController();
    ~CQPFilterGridController() override;
    CQPFilterGridController(const CQPFilterGridController&) = delete;
    CQPFilterGridController& operator=(const CQPFilterGridController&) = delete;

    // Once: the grid kernel, the three columns and every editor, over the view (may be null).
    void CreateGrid(IZRViewController* view);
    CZRGridKernel* GetKernel() const { return kernel_.get(); }
    CZRGridControl* GetGrid() const;
    void SetDateFormatter(DateFormatter formatter) { date_formatter_ = std::move(formatter); }
    std::u16string FormatDate(double date) const;

    void LoadData(CQPFilterDlgData* data);
    void StoreData(CQPFilterDlgData* data);

    bool GetFirstFilter(int32_t type, SQPFilterKey* key) const;
    bool GetNextFilter(SQPFilterKey* key) const;
    std::u16string GetFilterName(const SQPFilterKey& key) const;
    void SetFilterName(const SQPFilterKey& key, const std::u16string& name);
    void RenameCurrent(const std::u16string& name);
    std::u16string GetCurrentName() const;
    int32_t GetRequirement() const;
    void SetRequirement(int32_t requirement);
    int32_t GetActType() const;
    void SetActType(int32_t act_type);
    void MarkCurrentForApply();
    SQPFilterKey GetCurrentKey() const { return current_; }
    const SQPFilterEntry* FindEntry(const SQPFilterKey& key) const;
    const std::map<SQPFilterKey, SQPFilterEntry>& GetWorkingCopy() const { return working_; }

    void SelectFilter(int32_t type, int32_t index);
    void Deselect();
    void StoreRows();

    // Each answers the new filter's key, which becomes the current one.
    SQPFilterKey AddFilter(int32_t type);
    SQPFilterKey CopyFilter(const SQPFilterKey& key);
    void DeleteCurrentFilter();

    void AddCondition();
    void DeleteSelectedConditions();
    void ClearConditions();
    bool HasSelectedConditions() const;
    bool HasConditions() const;
    void ClearGrid();
    // Cancel: the working copy goes.
    void ForgetWorkingCopy();

    // The condition rows in grid order.
    std::vector<CQPFilterGridData*> GetRows() const;

    // Called by a row whose column changed.
    void OnColumnChanged(CQPFilterGridData& row);

    // The rows keep their order.
    int32_t Compare(CZRGridControlRow*, CZRGridControlRow*, int32_t) override { return 0; }
    bool CanSortBy(int32_t) override { return false; }
    bool IsFilterActive() override { return false; }
    bool PassesFilter(CZRGridControlRow*, int32_t) override { return true; }
    // 2 (a cell was stored) refreshes that row's texts; 17 (mouse down) answers 0.
    bool OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) override;

private:
    void AddRow(const QPFilterCondition& condition);
    void AttachOperationEditor(CQPFilterGridData& row);
    void AttachValueEditor(CQPFilterGridData& row);
    void ResetCondition(CQPFilterGridData& row);
    void WriteTexts(CQPFilterGridData& row);
    void EndEdit();
    SQPFilterEntry* CurrentEntry();
    const SQPFilterEntry* CurrentEntry() const;
    CZRCustomInplaceEdit* ValueEditorFor(int32_t type, int32_t column) const;

    std::unique_ptr<CZRGridKernel> kernel_;
    IQLFormatManager* formats_ = nullptr;  // not owned
    std::map<SQPFilterKey, SQPFilterEntry> working_;
    int32_t deleted_count_ = 0;
    int32_t counters_[3] = {-1, -1, -1};
    SQPFilterKey current_;
    QPFilterCatalogue catalogue_;
    int32_t new_filter_number_ = 1;
    bool rows_stored_ = false;
    bool set_up_ = false;
    DateFormatter date_formatter_;

    std::unique_ptr<CZRCustomInplaceEdit> column_lists_[3];
    std::unique_ptr<CZRCustomInplaceEdit> operation_lists_[3];
    std::unique_ptr<CZRCustomInplaceEdit> text_editor_;
    std::unique_ptr<CZRCustomInplaceEdit> date_editor_;
    std::unique_ptr<CZRCustomInplaceEdit> duration_editor_;
    std::unique_ptr<CZRCustomInplaceEdit> percent_editor_;
    std::unique_ptr<CZRCustomInplaceEdit> cost_editor_;
    std::unique_ptr<CZRCustomInplaceEdit> type_editor_;
    std::unique_ptr<CZRCustomInplaceEdit> rate_editor_;
    // Row data in grid order; deleted together with their rows.
    std::vector<std::unique_ptr<CQPFilterGridData>> rows_;
};
