#pragma once
// The resource period reports: one table per resource (and more when the periods do not fit in
// six columns) with the resource's value per period, a row per task it works on and a total row.
// "Who Does What When" shows the work of work resources, "Cash flow on resources" the cost.

#include <cstdint>
#include <vector>

#include "reports/report.h"

class IQPProject;
class IQPResource;
class IQPTask;
class IQLRTable;
class IQLRTableCell;

class CQPReportBaseResTask : public CQPReportBaseTime {
public:
    void Build(CQLReportStoreManager* store) override;
    std::vector<int32_t> GetParamKinds() const override;
    // Offers the wizard's choice to combine all projects.
    void Initialize() override;
    // A width below 0 becomes 11.
    bool AddPeriodHeaderRow(IQLRTable* table, hmp::reports::PeriodRange range, int32_t columnSpan,
                            int32_t rowSpan, int32_t width) override;

    virtual bool AcceptResource(IQPResource*) { return true; }
    virtual bool AcceptTask(IQPTask*) { return true; }
    // Fills a resource cell and adds its value to the period's total of the project's key.
    virtual void SetResourceCell(hmp::reports::ReportPeriod& period, IQLRTableCell* cell,
                                 IQPProject* project, IQPResource* resource) = 0;
    virtual void SetTaskCell(hmp::reports::ReportPeriod& period, IQLRTableCell* cell,
                             IQPResource* resource, IQPTask* task) = 0;
    virtual void SetTotalCell(hmp::reports::ReportPeriod& period, int32_t key,
                              IQLRTableCell* cell) = 0;

    void BuildResources(CQLReportStoreManager* store, IQPProject* project);
    void AddResourceRows(IQPProject* project, hmp::reports::PeriodRange range, IQLRTable* table,
                         IQPResource* resource, const std::vector<IQPTask*>& tasks);
    void AddTotalRow(IQPProject* project, IQLRTable* table, hmp::reports::PeriodRange range);

    const hmp::reports::ReportPeriod& GetSummaryPeriod() const { return m_summary; }

protected:
    // The range [period start, day after its finish) of the period's cells.
    static void CellRange(const hmp::reports::ReportPeriod& period, double& from, double& to);
    // The key of a project's totals: its object id, -1 for all projects together.
    static int32_t KeyOf(IQPProject* project);

private:
    // The periods of the range that exist, and whether it reaches the last one.
    void RangeBounds(hmp::reports::PeriodRange range, int32_t& begin, int32_t& end,
                     bool& reachesEnd);

    hmp::reports::ReportPeriod m_summary;
    int32_t m_layoutWidth = 0;
    bool m_firstTable = false;
};

class CQPReport_WhoDoesWhatThen : public CQPReportBaseResTask {
public:
    int32_t GetID() const override { return 14; }
    bool AcceptResource(IQPResource* resource) override;
    bool AcceptTask(IQPTask* task) override;
    void SetResourceCell(hmp::reports::ReportPeriod& period, IQLRTableCell* cell,
                         IQPProject* project, IQPResource* resource) override;
    void SetTaskCell(hmp::reports::ReportPeriod& period, IQLRTableCell* cell, IQPResource* resource,
                     IQPTask* task) override;
    void SetTotalCell(hmp::reports::ReportPeriod& period, int32_t key,
                      IQLRTableCell* cell) override;

private:
    void ShowWork(IQLRTableCell* cell, double days);
};

class CQPReportResCostPeriod : public CQPReportBaseResTask {
public:
    int32_t GetID() const override { return 15; }
    void SetResourceCell(hmp::reports::ReportPeriod& period, IQLRTableCell* cell,
                         IQPProject* project, IQPResource* resource) override;
    void SetTaskCell(hmp::reports::ReportPeriod& period, IQLRTableCell* cell, IQPResource* resource,
                     IQPTask* task) override;
    void SetTotalCell(hmp::reports::ReportPeriod& period, int32_t key,
                      IQLRTableCell* cell) override;
};
