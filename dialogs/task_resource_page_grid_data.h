#pragma once
// The grid of the resources page: one row per resource of the document with its type, the
// units and the work of its assignment to the selected tasks. Units and work are edited in
// place; a mixed row shows "---" and its units cannot be edited, a material resource has no
// work.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/page_grid.h"
#include "dialogs/task_info_dlg_data.h"

class CZRCustomInplaceEdit;
class IQLFormatManager;
class IZRViewController;

// The user data of one grid row: refers to one resource row (not owned).
class CQPGridRowData : public CZRInplaceEditBaseData {
public:
    explicit CQPGridRowData(SQPResourceRow* row) : row_(row) {}

    double GetUnits() const { return row_->units; }
    // The units win over the work at the apply.
    void SetUnits(double units);
    void GetWork(double& work, int32_t& unit, int32_t& extra) const;
    // The work wins over the units at the apply.
    void SetWork(double work, int32_t unit, int32_t extra);
    SQPResourceRow* GetRow() const { return row_; }

private:
    SQPResourceRow* row_;
};

class CQPTaskResourcePageGridData : public CQPPageGrid {
public:
    static constexpr int32_t kColumnName = 0;
    static constexpr int32_t kColumnType = 1;
    static constexpr int32_t kColumnUnits = 2;
    static constexpr int32_t kColumnWork = 3;

    // Only while no grid kernel exists: the kernel, the four columns and both editors.
    void Build(IZRViewController* view = nullptr) override;
    void SetData(CQPTaskInfoDlgData* data, IQLFormatManager* formats);
    void Fill(CQPTaskInfoDlgData* data);
    // The data object's resource rows become the grid's rows in grid order.
    void StoreRows(CQPTaskInfoDlgData* data);

private:
    void WriteRow(CZRGridControlRow* row) override;

    CZRCustomInplaceEdit* unitsEditor_ = nullptr;  // owned by the base
    CZRCustomInplaceEdit* workEditor_ = nullptr;   // owned by the base
    CQPTaskInfoDlgData* data_ = nullptr;           // not owned
    IQLFormatManager* formats_ = nullptr;          // not owned
};
