#pragma once
// "Who Does What": for each chosen project and resource, the resource's assignments to the
// project's tasks within the Date period, with units, work, actual and remaining work and dates.

#include <cstdint>
#include <vector>

#include "reports/report.h"

class IQPAssignment;
class IQPProject;
class IQPResource;
class IQLRTable;
class IQLRTableRow;
class IQLRTableCell;

class CQPReport_WhoDoesWork : public CQPReport {
public:
    int32_t GetID() const override { return 11; }
    void Build(CQLReportStoreManager* store) override;
    std::vector<int32_t> GetParamKinds() const override;
    CQPRColumnList GetColumnList() const override;

    void AddProjectRow(IQLRTable* table, IQPProject* project);
    void AddResourceRow(IQLRTable* table, IQPResource* resource);
    void AddHeadingRow(IQLRTable* table);
    void AddAssignmentRow(IQLRTable* table, IQPAssignment* assignment, int32_t number);
    // Null when the column is hidden.
    IQLRTableCell* AddColumnCell(IQLRTableRow* row, int32_t index);
    // The width of the column; for an index below 0 the sum over the shown columns.
    int32_t GetColumnWidth(int32_t index);

private:
    IQPRParamColums* Columns();
};
