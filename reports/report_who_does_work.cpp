/*
 * Fills one table with the assignments of each chosen resource, project by project, and computes
 * their work figures from units, duration and completion. Build filters and sorts the assignments
 * of one resource at a time, then passes them to the row helpers. The position of an entry in
 * kColumns is the index used by the column parameter, the sort comparison and the cell calls, so
 * these must change together. Hidden columns get no cell in heading and assignment rows, while
 * project and resource rows span all eight columns.
 */
#include "reports/report_who_does_work.h"

#include <algorithm>

#include "framework/services/keyed_texts.h"
#include "reports/report_manager.h"
#include "reports/report_model_p.h"
#include "reports/report_store_manager.h"

namespace texts = hmp::services::texts;
using namespace hmp::reports;

namespace {

// The width is a percentage, as SetPercentWidth applies it, and the alignment is for the
// assignment rows; heading cells are centred whatever it says.
struct WorkColumn {
    bool sortable;
    const int32_t* key;  // null for the literal "#"
    int32_t width;
    int32_t align;
};

// The widths add up to 2 + 38 + 8 + 7 + 7 + 13 + 12 + 12 = 99 percent.
const WorkColumn kColumns[] = {
    {false, nullptr, 2, kAlignCentre},
    {true, &texts::ReportWhoDoesWhatColumnTaskName, 38, kAlignLeft},
    {true, &texts::ReportWhoDoesWhatColumnUnits, 8, kAlignCentre},
    {true, &texts::ReportWhoDoesWhatColumnWork, 7, kAlignCentre},
    {true, &texts::ReportWhoDoesWhatColumnActual, 7, kAlignCentre},
    {true, &texts::ReportWhoDoesWhatColumnRemaining, 13, kAlignCentre},
    {true, &texts::ReportWhoDoesWhatColumnStart, 12, kAlignCentre},
    {true, &texts::ReportWhoDoesWhatColumnFinish, 12, kAlignCentre},
};
// Must match the number of entries in kColumns: the loops index the array up to this count, and a
// larger value would read past its end.
constexpr int32_t kColumnCount = 8;
constexpr int32_t kUnitsColumn = 2;

// The figures of one assignment row.
struct AssignmentFigures {
    double units = 0.0;
    double work = 0.0;
    double actual = 0.0;
    double remaining = 0.0;
};

// Without a task only the units are filled and the other figures stay 0, since they depend on the
// task's duration and completion.
AssignmentFigures FiguresOf(IQPAssignment* assignment) {
    AssignmentFigures figures;
    IQPTask* task = assignment->GetTask();
    figures.units = assignment->GetUnits();
    if (task == nullptr)
        return figures;
    const double complete = task->GetComplete();
    // Units are a percentage and completion is a fraction of 1. With units 50, a duration of 8 and
    // completion 0.25, the work is 50 * 8 * 0.01 = 4, the actual work 1 and the remaining work 3,
    // all in the task's own duration unit.
    figures.work = figures.units * task->GetDesignDurationInUnit() * 0.01;
    figures.actual = complete * figures.work;
    figures.remaining = (1.0 - complete) * figures.work;
    return figures;
}

// Turns a numeric or date column into one comparable number; the case labels are positions in
// kColumns. The task name, column 1, is text and is handled by KeyLess instead.
double SortKey(IQPAssignment* assignment, int32_t column) {
    IQPTask* task = assignment->GetTask();
    const AssignmentFigures figures = FiguresOf(assignment);
    switch (column) {
        case 2:
            return figures.units;
        case 3:
            return figures.work;
        case 4:
            return figures.actual;
        case 5:
            return figures.remaining;
        case 6:
            return task != nullptr ? task->GetDesignStartDate() : 0.0;
        case 7:
            return task != nullptr ? task->GetDesignFinishDate() : 0.0;
        default:
            return 0.0;
    }
}

// Column 1 compares task names and columns 2 to 7 compare numbers. Any other column, such as the
// row number in 0, makes all assignments equal, so a stable sort leaves their order alone. The
// name order relies on Build passing only assignments that have a task, because a missing task
// would count as equal to every name.
bool KeyLess(IQPAssignment* a, IQPAssignment* b, int32_t column) {
    if (column == 1) {
        IQPTask* ta = a->GetTask();
        IQPTask* tb = b->GetTask();
        return ta != nullptr && tb != nullptr && ta->GetName() < tb->GetName();
    }
    if (column < 2 || column > 7)
        return false;
    return SortKey(a, column) < SortKey(b, column);
}

}  // namespace

std::vector<int32_t> CQPReport_WhoDoesWork::GetParamKinds() const {
    return {kParamProjects, kParamResources, kParamColumns, kParamDatePeriod};
}

CQPRColumnList CQPReport_WhoDoesWork::GetColumnList() const {
    CQPRColumnList columns;
    for (const WorkColumn& column : kColumns)
        columns.emplace_back(column.sortable, column.key != nullptr ? Decode(*column.key) : u"#");
    return columns;
}

// Null when the parameter is missing or has another type, so callers check the result before using
// it.
IQPRParamColums* CQPReport_WhoDoesWork::Columns() {
    return dynamic_cast<IQPRParamColums*>(GetParamManager()->FindByKind(kParamColumns));
}

int32_t CQPReport_WhoDoesWork::GetColumnWidth(int32_t index) {
    if (index >= kColumnCount)
        return 0;
    if (index >= 0)
        return kColumns[index].width;
    int32_t sum = 0;
    IQPRParamColums* columns = Columns();
    for (int32_t i = 0; i < kColumnCount; ++i) {
        IQPRColumnInfo* column = columns != nullptr ? columns->GetColumn(i) : nullptr;
        // A column without info counts as shown, so with no column parameter the sum is the full
        // 99. With only the task name hidden it is 99 - 38 = 61.
        if (column == nullptr || column->IsShown())
            sum += kColumns[i].width;
    }
    return sum;
}

void CQPReport_WhoDoesWork::Build(CQLReportStoreManager* store) {
    auto* projects =
        dynamic_cast<IQPRParamProjects*>(GetParamManager()->FindByKind(kParamProjects));
    auto* resources =
        dynamic_cast<IQPRParamResources*>(GetParamManager()->FindByKind(kParamResources));
    IQPRParamColums* columns = Columns();
    // Returning before the table is created leaves the store untouched when a needed parameter is
    // missing.
    if (projects == nullptr || resources == nullptr || columns == nullptr)
        return;
    IQPRParamDatePeriod* period = GetDatePeriod();
    const double periodStart = period != nullptr ? period->GetStart() : 0.0;
    const double periodFinish = period != nullptr ? period->GetFinish() : 0.0;
    const int32_t sortColumn = columns->GetSortColumn();
    const bool descending = columns->GetDescending();
    CZRKernel<ql_ClassID>* kernel = GetManager() != nullptr ? GetManager()->GetKernel() : nullptr;

    IQLRTable* table = store->GetRoot()->AddTable(-1);
    SetPercentWidth(table, 95);
    table->SetCellSpacing(0);
    table->SetCellPadding(5);
    table->SetBorder(1);
    for (int32_t p = 0; p < projects->GetCount(); ++p) {
        IQPProject* project = FindProject(kernel, projects->GetAt(p));
        if (project == nullptr)
            continue;
        AddProjectRow(table, project);
        for (int32_t r = 0; r < resources->GetCount(); ++r) {
            IQPResource* resource = FindResource(kernel, resources->GetAt(r));
            if (resource == nullptr)
                continue;
            // Added before the assignments are filtered, so a resource with nothing to list still
            // shows its name and a heading row.
            AddResourceRow(table, resource);
            std::vector<IQPAssignment*> list;
            for (IQPAssignment* assignment : AssignmentsOfResource(kernel, resource)) {
                IQPTask* task = assignment->GetTask();
                // The dates are compared inclusively at both ends: for a period from 10 to 20, a
                // task from 5 to 10 stays and one from 21 to 25 is dropped. The lookup by resource
                // is not limited to a project, so the tree item test keeps out tasks that do not
                // belong to the current one.
                if (task == nullptr || task->IsPhase() ||
                    task->GetDesignStartDate() > periodFinish ||
                    task->GetDesignFinishDate() < periodStart ||
                    task->GetTreeItemInProject(project) == nullptr)
                    continue;
                list.push_back(assignment);
            }
            if (sortColumn >= 0) {
                std::stable_sort(list.begin(), list.end(), [&](IQPAssignment* a, IQPAssignment* b) {
                    // Descending order swaps the arguments instead of negating the result. A
                    // negated comparison would call equal elements less than each other, which
                    // std::stable_sort does not allow; swapped, ties keep their original order in
                    // both directions.
                    return descending ? KeyLess(b, a, sortColumn) : KeyLess(a, b, sortColumn);
                });
            }
            AddHeadingRow(table);
            // Numbers are given after sorting and start again at 1 for each resource, so they show
            // the position in the list and do not identify an assignment.
            int32_t number = 1;
            for (IQPAssignment* assignment : list)
                AddAssignmentRow(table, assignment, number++);
        }
    }
}

void CQPReport_WhoDoesWork::AddProjectRow(IQLRTable* table, IQPProject* project) {
    IQLRTableCell* cell = table->AddRow(-1)->AddCell(-1);
    cell->SetColSpan(kColumnCount);
    cell->SetAlign(kAlignLeft);
    cell->SetText(project->GetName());
    TextOf(cell)->SetColor(0);
    TextOf(cell)->SetBold(true);
}

void CQPReport_WhoDoesWork::AddResourceRow(IQLRTable* table, IQPResource* resource) {
    IQLRTableCell* cell = table->AddRow(-1)->AddCell(-1);
    cell->SetBackColor(kRowGrey);
    cell->SetColSpan(kColumnCount);
    cell->SetAlign(kAlignLeft);
    cell->SetText(u"   " + resource->GetName());
    TextOf(cell)->SetBold(true);
}

void CQPReport_WhoDoesWork::AddHeadingRow(IQLRTable* table) {
    IQPRParamColums* columns = Columns();
    IQLRTableRow* row = table->AddRow(-1);
    for (int32_t i = 0; i < kColumnCount; ++i) {
        IQPRColumnInfo* column = columns != nullptr ? columns->GetColumn(i) : nullptr;
        // The heading text comes from the column info, so a column without it gets no heading
        // cell.
        if (column == nullptr || !column->IsShown())
            continue;
        IQLRTableCell* cell = row->AddCell(-1);
        cell->SetAlign(kAlignCentre);
        // The width stays the same when other columns are hidden; the shown cells then ask for
        // less than 99 percent together.
        SetPercentWidth(cell, kColumns[i].width);
        std::u16string heading = column->GetName();
        if (i == kUnitsColumn)
            heading = kHeadingPad + heading + kHeadingPad;
        cell->SetText(heading);
        TextOf(cell)->SetFontSize(2);
        // Bold marks the sorted column. A negative sort column matches no index, so an unsorted
        // table has no bold heading.
        TextOf(cell)->SetBold(i == columns->GetSortColumn());
        cell->SetBackColor(kHeadingGrey);
    }
}

IQLRTableCell* CQPReport_WhoDoesWork::AddColumnCell(IQLRTableRow* row, int32_t index) {
    IQPRParamColums* columns = Columns();
    IQPRColumnInfo* column = columns != nullptr ? columns->GetColumn(index) : nullptr;
    // The range check has to stand before kColumns is indexed below. Missing column info counts as
    // shown here, while the heading row leaves such a column out.
    if ((column != nullptr && !column->IsShown()) || index < 0 || index >= kColumnCount)
        return nullptr;
    IQLRTableCell* cell = row->AddCell(-1);
    cell->SetAlign(kColumns[index].align);
    SetPercentWidth(cell, kColumns[index].width);
    TextOf(cell)->SetFontSize(2);
    if (index == 1)
        cell->SetWrap(true);
    return cell;
}

void CQPReport_WhoDoesWork::AddAssignmentRow(IQLRTable* table, IQPAssignment* assignment,
                                             int32_t number) {
    IQPResource* resource = assignment->GetResource();
    IQPTask* task = assignment->GetTask();
    // The check comes before AddRow, so a refused assignment leaves no empty row behind. Resources
    // whose type is not 1 get no assignment rows at all.
    if (resource == nullptr || task == nullptr || resource->GetType() != 1)
        return;
    const AssignmentFigures figures = FiguresOf(assignment);
    const int32_t unit = task->GetDurationUnit();
    IQLRTableRow* row = table->AddRow(-1);
    // The cell is declared in the condition so that a hidden column, for which AddColumnCell
    // returns null, skips its value too. The calls must stay in column order, since each one
    // appends its cell at the end of the row.
    if (IQLRTableCell* cell = AddColumnCell(row, 0))
        ValueOf(cell)->SetInteger(number, u"", 3);
    if (IQLRTableCell* cell = AddColumnCell(row, 1))
        ValueOf(cell)->SetText(task->GetName());
    if (IQLRTableCell* cell = AddColumnCell(row, 2))
        ValueOf(cell)->SetPercent(figures.units, 1);
    if (IQLRTableCell* cell = AddColumnCell(row, 3))
        ValueOf(cell)->SetDuration(figures.work, unit);
    if (IQLRTableCell* cell = AddColumnCell(row, 4))
        ValueOf(cell)->SetDuration(figures.actual, unit);
    if (IQLRTableCell* cell = AddColumnCell(row, 5))
        ValueOf(cell)->SetDuration(figures.remaining, unit);
    if (IQLRTableCell* cell = AddColumnCell(row, 6))
        ValueOf(cell)->SetFormatted(task->GetDesignStartDate());
    if (IQLRTableCell* cell = AddColumnCell(row, 7))
        ValueOf(cell)->SetFormatted(task->GetDesignFinishDate());
}
