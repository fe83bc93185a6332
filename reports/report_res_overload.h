#pragma once
// "Overallocated resources": every resource loaded above one full-time unit at some time within
// the Date period, with the tasks of those overloads, their dates, load and project.

#include <cstdint>
#include <string>
#include <vector>

#include "model/resources/resource_interface.h"
#include "reports/report.h"

class IQLRTable;
class IQLRTableRow;
class IQLRTableCell;

class CQPReportResOverload : public CQPReport {
public:
    int32_t GetID() const override { return 16; }
    void Build(CQLReportStoreManager* store) override;
    std::vector<int32_t> GetParamKinds() const override;
    CQPRColumnList GetColumnList() const override;

    void AddHeadingRow(IQLRTable* table);
    void AddResourceRows(IQLRTable* table, IQPResource* resource,
                         const std::vector<SQPOverallocationPeriod>& intervals);
    // Null when the column is hidden or does not exist; a colour of -1 leaves the background.
    IQLRTableCell* AddColumnCell(IQLRTableRow* row, int32_t index, const std::u16string& text,
                                 int32_t background);
    IQLRTableCell* AddDateCell(IQLRTableRow* row, int32_t index, double date);
    IQLRTableCell* AddPercentCell(IQLRTableRow* row, int32_t index, double load);

private:
    IQPRParamColums* Columns();
};
