#pragma once
// "Cash flow on tasks": per period, the cost and base cost of each chosen project, optionally of
// its tasks down to a chosen outline level, and their totals; five periods per table.

#include <cstdint>
#include <vector>

#include "reports/report.h"

class IQPProject;
class IQPTask;
class IQLRTable;
class IQLRTableRow;

class CQPReportCostPeriod : public CQPReportBaseTime {
public:
    int32_t GetID() const override { return 12; }
    void Build(CQLReportStoreManager* store) override;
    std::vector<int32_t> GetParamKinds() const override;
    // Adds the row of Cost and Base Cost headings under the period headings.
    bool AddPeriodHeaderRow(IQLRTable* table, hmp::reports::PeriodRange range, int32_t columnSpan,
                            int32_t rowSpan, int32_t width) override;

    void AddProjectRows(IQPProject* project, IQLRTable* table, hmp::reports::PeriodRange range);
    void AddAmountPair(IQLRTableRow* row, double cost, double baseCost, bool bold);
    double GetTaskAmount(const hmp::reports::ReportPeriod& period, IQPTask* task, bool base);

private:
    void AddTaskRow(IQLRTable* table, hmp::reports::PeriodRange range, IQPTask* task,
                    const std::u16string& name, bool bold, bool addToSums);
    void AddTotalRow(IQLRTable* table, hmp::reports::PeriodRange range);
};
