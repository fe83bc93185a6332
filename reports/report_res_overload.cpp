/*
 * Builds a table of the tasks behind each resource's overloads within a chosen period. Build
 * writes the heading row and then walks the resources; for one with overload intervals,
 * AddResourceRows gathers the matching tasks, sorts them and writes a name row followed by one row
 * per task. Heading and task cells go through AddColumnCell, which checks the Columns parameter,
 * so hiding a column drops it from both alike. The parameters must be set up before Build, which
 * reads columns and period from them.
 */
#include "reports/report_res_overload.h"

#include <algorithm>
#include <utility>

#include "framework/services/keyed_texts.h"
#include "reports/report_manager.h"
#include "reports/report_model_p.h"
#include "reports/report_store_manager.h"

namespace texts = hmp::services::texts;
using namespace hmp::reports;

namespace {

struct OverloadColumn {
    const int32_t* key;
    int32_t width;
    int32_t align;
};

// The position in this table is the column index used throughout, so a reorder must also change
// the cell calls and the sort cases in AddResourceRows. The widths are percentages and add up to
// 100: 30 + 15 + 15 + 10 + 30.
const OverloadColumn kColumns[] = {
    {&texts::GanttGridColumnName, 30, kAlignLeft},
    {&texts::GanttGridColumnStart, 15, kAlignCentre},
    {&texts::GanttGridColumnFinish, 15, kAlignCentre},
    {&texts::ReportResOverloadResourcePercentUse, 10, kAlignCentre},
    {&texts::ProjectGridColumnName, 30, kAlignLeft},
};
// Must equal the number of entries in kColumns, as AddColumnCell uses it to guard the array
// access.
constexpr int32_t kColumnCount = 5;

struct TaskLoad {
    IQPTask* task;
    double load;
};

// Empty when the task's item has no project, which sorts first in ascending order.
std::u16string ProjectName(IQPTask* task) {
    IQPProject* project = ProjectOfItem(task->GetTreeItem());
    return project != nullptr ? project->GetName() : std::u16string();
}

}  // namespace

std::vector<int32_t> CQPReportResOverload::GetParamKinds() const {
    return {kParamDatePeriod, kParamColumns};
}

CQPRColumnList CQPReportResOverload::GetColumnList() const {
    CQPRColumnList columns;
    for (const OverloadColumn& column : kColumns)
        columns.emplace_back(true, Decode(*column.key));
    return columns;
}

IQPRParamColums* CQPReportResOverload::Columns() {
    return dynamic_cast<IQPRParamColums*>(GetParamManager()->FindByKind(kParamColumns));
}

void CQPReportResOverload::Build(CQLReportStoreManager* store) {
    IQLRTable* table = store->GetRoot()->AddTable(-1);
    SetPercentWidth(table, 95);
    table->SetCellPadding(5);
    AddHeadingRow(table);
    CZRKernel<ql_ClassID>* kernel = GetManager() != nullptr ? GetManager()->GetKernel() : nullptr;
    for (IQPResource* resource : AllResources(kernel)) {
        std::vector<SQPOverallocationPeriod> intervals;
        if (resource->GetOverallocations(intervals))
            AddResourceRows(table, resource, intervals);
    }
}

IQLRTableCell* CQPReportResOverload::AddColumnCell(IQLRTableRow* row, int32_t index,
                                                   const std::u16string& text, int32_t background) {
    // A negative index or one past the list gives a null column and thus no cell. Callers must
    // accept null, as a hidden column ends the same way.
    IQPRParamColums* columns = Columns();
    IQPRColumnInfo* column = columns != nullptr ? columns->GetColumn(index) : nullptr;
    if (column == nullptr || !column->IsShown() || index >= kColumnCount)
        return nullptr;
    IQLRTableCell* cell = row->AddCell(-1);
    cell->SetText(text);
    if (background != -1)
        cell->SetBackColor(background);
    SetPercentWidth(cell, kColumns[index].width);
    return cell;
}

IQLRTableCell* CQPReportResOverload::AddDateCell(IQLRTableRow* row, int32_t index, double date) {
    IQLRTableCell* cell = AddColumnCell(row, index, u"", -1);
    if (cell != nullptr)
        ValueOf(cell)->SetFormatted(date);
    return cell;
}

IQLRTableCell* CQPReportResOverload::AddPercentCell(IQLRTableRow* row, int32_t index, double load) {
    IQLRTableCell* cell = AddColumnCell(row, index, u"", -1);
    if (cell != nullptr)
        ValueOf(cell)->SetPercent(load * 100.0, 1);
    return cell;
}

void CQPReportResOverload::AddHeadingRow(IQLRTable* table) {
    IQPRParamColums* columns = Columns();
    IQLRTableRow* row = table->AddRow(-1);
    for (int32_t i = 0; i < kColumnCount; ++i) {
        IQPRColumnInfo* column = columns != nullptr ? columns->GetColumn(i) : nullptr;
        IQLRTableCell* cell =
            AddColumnCell(row, i, column != nullptr ? column->GetName() : u"", kHeadingGrey);
        if (cell == nullptr)
            continue;
        cell->SetAlign(kAlignCentre);
        // `columns` needs no null test here: without it AddColumnCell gave no cell and the loop
        // has moved on.
        if (columns->GetSortColumn() == i)
            TextOf(cell)->SetBold(true);
    }
}

void CQPReportResOverload::AddResourceRows(IQLRTable* table, IQPResource* resource,
                                           const std::vector<SQPOverallocationPeriod>& intervals) {
    IQPRParamColums* columns = Columns();
    IQPRParamDatePeriod* period = GetDatePeriod();
    const double periodStart = period != nullptr ? period->GetStart() : 0.0;
    const double periodFinish = period != nullptr ? period->GetFinish() : 0.0;

    std::vector<TaskLoad> tasks;
    for (const SQPOverallocationPeriod& interval : intervals) {
        // An interval counts when its load is above 1.0 and it touches the period, ends included:
        // for a period 100 to 110, 90 to 100 stays and 111 to 115 goes.
        if (!(interval.load > 1.0) || interval.start > periodFinish ||
            interval.finish < periodStart)
            continue;
        // The interval's tasks in creation order, so a report reads the same on every run.
        std::vector<TaskLoad> shared;
        for (const auto& [task, load] : interval.entries) {
            if (task != nullptr)
                shared.push_back({task, load});
        }
        std::sort(shared.begin(), shared.end(), [](const TaskLoad& a, const TaskLoad& b) {
            return a.task->GetObjectID() < b.task->GetObjectID();
        });
        for (const TaskLoad& entry : shared) {
            // A task met in several intervals gets one row with the load of the first: 0.6 first
            // and 0.9 later shows 60 percent.
            const bool listed = std::any_of(tasks.begin(), tasks.end(), [&](const TaskLoad& t) {
                return t.task == entry.task;
            });
            if (!listed)
                tasks.push_back(entry);
        }
    }
    // Without this, a resource with no overload in the period would still get a name row.
    if (tasks.empty())
        return;

    const int32_t sortColumn = columns != nullptr ? columns->GetSortColumn() : -1;
    const bool descending = columns != nullptr && columns->GetDescending();
    if (sortColumn >= 0) {
        // The arguments are copies because descending order is made by swapping them; each case
        // then compares in one direction only.
        auto less = [&](TaskLoad a, TaskLoad b) {
            if (descending)
                std::swap(a, b);
            switch (sortColumn) {
                case 0:
                    return a.task->GetName() < b.task->GetName();
                case 1:
                    return a.task->GetDesignStartDate() < b.task->GetDesignStartDate();
                case 2:
                    return a.task->GetDesignFinishDate() < b.task->GetDesignFinishDate();
                case 3:
                    return a.load < b.load;
                case 4:
                    return ProjectName(a.task) < ProjectName(b.task);
                default:
                    return false;
            }
        };
        std::vector<TaskLoad> sorted;
        for (const TaskLoad& entry : tasks) {
            // Insertion sort: the entry goes before the first listed one that does not precede it.
            // Ascending loads 0.9 then 0.6 give 0.6, 0.9; on equal keys the later entry ends up
            // first.
            auto at = std::find_if(sorted.begin(), sorted.end(),
                                   [&](const TaskLoad& listed) { return !less(listed, entry); });
            sorted.insert(at, entry);
        }
        tasks = std::move(sorted);
    }

    IQLRTableCell* name = table->AddRow(-1)->AddCell(-1);
    // The row has a single cell, so it spans the shown columns: with two of the five hidden, 3.
    name->SetColSpan(columns != nullptr ? columns->GetShownCount() : 0);
    name->SetText(resource->GetName());
    TextOf(name)->SetColor(kOverloadRed);
    name->SetBackColor(kRowGrey);

    for (const TaskLoad& entry : tasks) {
        IQLRTableRow* row = table->AddRow(-1);
        AddColumnCell(row, 0, entry.task->GetName(), -1);
        if (IQLRTableCell* cell = AddDateCell(row, 1, entry.task->GetDesignStartDate()))
            cell->SetAlign(kAlignCentre);
        if (IQLRTableCell* cell = AddDateCell(row, 2, entry.task->GetDesignFinishDate()))
            cell->SetAlign(kAlignCentre);
        if (IQLRTableCell* cell = AddPercentCell(row, 3, entry.load))
            cell->SetAlign(kAlignCentre);
        AddColumnCell(row, 4, ProjectName(entry.task), -1);
    }
}
