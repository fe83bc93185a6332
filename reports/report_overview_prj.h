#pragma once
// "Project overview": one summary sheet per chosen project laid out on a grid of five columns
// (label, value, a narrow gap, label, value): author and company, dates, duration and
// completion, inserted projects, costs, task and resource counts and the resources' names.

#include <cstdint>
#include <string>
#include <vector>

#include "reports/report.h"

class IQPProject;
class IQPResource;
class IQLRTable;
class IQLRTableRow;
class IQLRTableCell;

class CQPReportOverviewPrj : public CQPReport {
public:
    struct Figures {
        double start = 0.0;
        double finish = 0.0;
        double duration = 0.0;  // in the summary task's own unit
        double complete = 0.0;  // percent
        double totalDuration = 0.0;
        double daysComplete = 0.0;
    };
    struct Counts {
        int32_t firstLevel = 0;
        int32_t total = 0;
        int32_t unstarted = 0;
        int32_t inProgress = 0;
        int32_t completed = 0;
    };
    struct Costs {
        double cost = 0.0;
        double baseCost = 0.0;
    };
    struct Resources {
        std::vector<std::u16string> workers;
        std::vector<std::u16string> materials;
    };

    int32_t GetID() const override { return 13; }
    void Build(CQLReportStoreManager* store) override;
    std::vector<int32_t> GetParamKinds() const override;

    IQLRTableCell* AddGridCell(const std::u16string& text, int32_t span, int32_t align, bool bold,
                               int32_t background);
    IQLRTableCell* AddNumberCell(double number, int32_t span, int32_t align, bool bold);
    void PlaceCell(IQLRTableCell* cell, int32_t span, int32_t align, bool bold, int32_t background);
    void FillRow();
    void AddDatesBlock(const Figures& figures);

    Figures GetFigures(IQPProject* project);
    Counts GetCounts(IQPProject* project);
    Costs GetCosts(IQPProject* project);
    Resources GetResources(IQPProject* project);
    std::vector<IQPProject*> GetInsertedProjects(IQPProject* project);

private:
    void NewRow();
    void AddEmptyRow();
    void AddHeading(const std::u16string& text, int32_t span);

    IQLRTable* m_table = nullptr;
    IQLRTableRow* m_row = nullptr;
    int32_t m_position = 0;
};
