/*
 * Builds cost tables with a pair of columns, cost and base cost, for each period and a row for
 * each project and its tasks. Build walks the periods five at a time; each table gets two heading
 * rows, the rows of all chosen projects and a total row. Project rows add their amounts to the
 * costSum and baseCostSum of the shared periods, and the total row reads them, so it has to come
 * last. The table that reaches the last period also carries a pair for the whole span.
 */
#include "reports/report_cost_period.h"

#include <algorithm>

#include "framework/services/date_time.h"
#include "framework/services/keyed_texts.h"
#include "reports/report_manager.h"
#include "reports/report_model_p.h"
#include "reports/report_store_manager.h"

namespace texts = hmp::services::texts;
using namespace hmp::reports;

namespace {

// Each period takes two amount cells, so a full table has ten of them per row, or twelve with the
// whole-period pair.
constexpr int32_t kPeriodsPerTable = 5;
constexpr int32_t kAmountWidth = 7;

}  // namespace

std::vector<int32_t> CQPReportCostPeriod::GetParamKinds() const {
    return {kParamDatePeriod, kParamTimeInterval, kParamLevelTasks, kParamProjects};
}

// Steps one day past the finish so that the last day counts in full. A null task yields 0, which
// lets AddTaskRow pass on the result of SummaryTask unchecked.
double CQPReportCostPeriod::GetTaskAmount(const ReportPeriod& period, IQPTask* task, bool base) {
    if (task == nullptr)
        return 0.0;
    double to = period.finish;
    StepDate(kStepDay, 1, to, 0);
    return base ? task->GetBaseCostInRange(period.start, to)
                : task->GetCostInRange(period.start, to);
}

void CQPReportCostPeriod::Build(CQLReportStoreManager* store) {
    ComputePeriods();
    // A Date period that ends before it starts has nothing to show.
    if (GetPeriods().empty())
        return;
    auto* projects =
        dynamic_cast<IQPRParamProjects*>(GetParamManager()->FindByKind(kParamProjects));
    CZRKernel<ql_ClassID>* kernel = GetManager() != nullptr ? GetManager()->GetKernel() : nullptr;
    PeriodRange range{0, kPeriodsPerTable};
    while (true) {
        IQLRTable* table = store->GetRoot()->AddTable(-1);
        table->SetBorder(1);
        table->SetCellSpacing(0);
        table->SetCellPadding(5);
        SetPercentWidth(table, 95);
        // A column span of 2 sets each period heading above its cost and base cost. The row span
        // of 2 accounts for the second heading row, which has no first cell of its own.
        const bool last = AddPeriodHeaderRow(table, range, 2, 2, 15);
        // Without a projects parameter the loop is skipped, and the tables hold only headings and
        // zero totals.
        for (int32_t i = 0; projects != nullptr && i < projects->GetCount(); ++i) {
            if (IQPProject* project = FindProject(kernel, projects->GetAt(i)))
                AddProjectRows(project, table, range);
        }
        AddTotalRow(table, range);
        range.first += kPeriodsPerTable;
        range.last += kPeriodsPerTable;
        store->GetRoot()->AddText(-1)->SetText(u"");
        if (last)
            break;
    }
}

// Lets the base write the period names, then adds a second row that labels the two amounts under
// each of them. The base's result is passed on, since Build ends its loop on it.
bool CQPReportCostPeriod::AddPeriodHeaderRow(IQLRTable* table, PeriodRange range,
                                             int32_t columnSpan, int32_t rowSpan, int32_t width) {
    const bool last =
        CQPReportBaseTime::AddPeriodHeaderRow(table, range, columnSpan, rowSpan, width);
    const auto count = static_cast<int32_t>(GetPeriods().size());
    const int32_t begin = range.IsAll() ? 0 : std::min(range.first, count);
    const int32_t end = range.IsAll() ? count : std::min(range.last, count);
    IQLRTableRow* row = table->AddRow(-1);
    auto addPair = [&] {
        for (int32_t key : {texts::GanttGridColumnCost, texts::GanttGridColumnBaseCost}) {
            IQLRTableCell* cell = row->AddCell(-1);
            cell->SetAlign(kAlignCentre);
            cell->SetText(Decode(key));
            TextOf(cell)->SetBold(true);
            SetPercentWidth(cell, kAmountWidth);
            cell->SetBackColor(kRowGrey);
        }
    };
    for (int32_t i = begin; i < end; ++i)
        addPair();
    if (range.IsAll() || last)
        addPair();
    return last;
}

// Zero and negative amounts both appear as a blank cell. The base cost is set in font size 2 to
// tell it apart from the cost.
void CQPReportCostPeriod::AddAmountPair(IQLRTableRow* row, double cost, double baseCost,
                                        bool bold) {
    IQLRTableCell* first = row->AddCell(-1);
    first->SetAlign(kAlignRight);
    SetPercentWidth(first, kAmountWidth);
    TextOf(first)->SetBold(bold);
    if (cost > 0.0)
        ValueOf(first)->SetCurrency(cost);
    else
        first->SetText(u" ");
    IQLRTableCell* second = row->AddCell(-1);
    second->SetAlign(kAlignRight);
    SetPercentWidth(second, kAmountWidth);
    TextOf(second)->SetBold(bold);
    TextOf(second)->SetFontSize(2);
    if (baseCost > 0.0)
        ValueOf(second)->SetCurrency(baseCost);
    else
        second->SetText(u" ");
}

// Expects a range with real bounds, as Build passes; the negative form for all periods is not
// handled here. The addToSums flag is set for a project's own row only, because adding its tasks
// as well would count their cost again.
void CQPReportCostPeriod::AddTaskRow(IQLRTable* table, PeriodRange range, IQPTask* task,
                                     const std::u16string& name, bool bold, bool addToSums) {
    std::vector<ReportPeriod>& periods = GetPeriods();
    const auto count = static_cast<int32_t>(periods.size());
    const int32_t begin = std::min(range.first, count);
    const int32_t end = std::min(range.last, count);
    IQLRTableRow* row = table->AddRow(-1);
    IQLRTableCell* first = row->AddCell(-1);
    SetPercentWidth(first, 20);
    first->SetText(name);
    TextOf(first)->SetBold(bold);
    // A project row keeps its period amounts plain even when its name is bold, while a phase has
    // both in bold.
    const bool amountsBold = !addToSums && bold;
    for (int32_t i = begin; i < end; ++i) {
        ReportPeriod& period = periods[static_cast<size_t>(i)];
        const double cost = GetTaskAmount(period, task, false);
        const double baseCost = GetTaskAmount(period, task, true);
        if (addToSums) {
            period.costSum += cost;
            period.baseCostSum += baseCost;
        }
        AddAmountPair(row, cost, baseCost, amountsBold);
    }
    // Adds up all periods, including those shown in earlier tables. The result stays out of the
    // period sums, since AddTotalRow forms its own.
    if (range.last >= count) {
        double cost = 0.0;
        double baseCost = 0.0;
        for (const ReportPeriod& period : periods) {
            cost += GetTaskAmount(period, task, false);
            baseCost += GetTaskAmount(period, task, true);
        }
        AddAmountPair(row, cost, baseCost, true);
    }
}

// Level 0, also used when the parameter is absent, gives the project row alone. Level 4 lists
// every outline item that has a task, and another level lists the items below that depth: 2 shows
// outline levels 0 and 1.
void CQPReportCostPeriod::AddProjectRows(IQPProject* project, IQLRTable* table, PeriodRange range) {
    auto* levelParam =
        dynamic_cast<IQPRParamLevelTasks*>(GetParamManager()->FindByKind(kParamLevelTasks));
    const int32_t level = levelParam != nullptr ? levelParam->GetLevel() : 0;
    AddTaskRow(table, range, SummaryTask(project), project->GetName(), level != 0, true);
    if (level == 0)
        return;
    for (IQPTreeItem* item : OutlineItems(project)) {
        IQPTask* task = item->GetObject();
        if (task == nullptr || (level != 4 && item->GetLevel() >= level))
            continue;
        std::u16string name;
        // Indents one step more than the outline level, so that even level 0 items stand to the
        // right of the project name.
        for (int32_t i = 0; i <= item->GetLevel(); ++i)
            name += kIndent;
        AddTaskRow(table, range, task, name + task->GetName(), task->IsPhase(), false);
    }
}

// Relies on AddProjectRows having run for this range. Unlike the rows above it, this one prints a
// zero amount as currency instead of leaving it blank.
void CQPReportCostPeriod::AddTotalRow(IQLRTable* table, PeriodRange range) {
    const std::vector<ReportPeriod>& periods = GetPeriods();
    const auto count = static_cast<int32_t>(periods.size());
    const int32_t begin = std::min(range.first, count);
    const int32_t end = std::min(range.last, count);
    IQLRTableRow* row = table->AddRow(-1);
    IQLRTableCell* label = row->AddCell(-1);
    SetPercentWidth(label, kAmountWidth);
    label->SetText(Decode(texts::ReportTotal));
    TextOf(label)->SetBold(true);
    auto addPair = [&](double cost, double baseCost) {
        for (double amount : {cost, baseCost}) {
            IQLRTableCell* cell = row->AddCell(-1);
            cell->SetAlign(kAlignRight);
            SetPercentWidth(cell, kAmountWidth);
            TextOf(cell)->SetBold(true);
            ValueOf(cell)->SetCurrency(amount);
        }
    };
    for (int32_t i = begin; i < end; ++i)
        addPair(periods[static_cast<size_t>(i)].costSum,
                periods[static_cast<size_t>(i)].baseCostSum);
    // By the last table every earlier range has added its sums, so the grand total covers all
    // periods.
    if (range.last >= count) {
        double cost = 0.0;
        double baseCost = 0.0;
        for (const ReportPeriod& period : periods) {
            cost += period.costSum;
            baseCost += period.baseCostSum;
        }
        addPair(cost, baseCost);
    }
}
