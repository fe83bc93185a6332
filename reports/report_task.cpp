/*
 * Produces the task reports: one table per selected project, with the project's name, a heading
 * and a numbered row for each listed item. The base class does the work, and the small classes at
 * the end choose only the parameter kinds and the Accept test. Build first runs CollectTasks,
 * which reads the sort settings, filters and orders the outline items and leaves them in m_groups;
 * the rows are then written from those groups. A column's index ties together kColumns, the
 * comparison in Less and the cell switch in AddTaskRow, so a change to one has to be carried to
 * the others.
 */
#include "reports/report_task.h"

#include <algorithm>
#include <utility>

#include "framework/services/keyed_texts.h"
#include "reports/report_manager.h"
#include "reports/report_model_p.h"
#include "reports/report_store_manager.h"

namespace texts = hmp::services::texts;
using namespace hmp::reports;

namespace {

// The sortable flag and the key go to the column parameter, the width and alignment to the table
// cells.
struct TaskColumn {
    bool sortable;
    const int32_t* key;  // null for the literal "#"
    int32_t width;
    int32_t align;
};

const TaskColumn kColumns[] = {
    {false, nullptr, 2, kAlignCentre},
    {true, &texts::GanttGridColumnName, 20, kAlignLeft},
    {true, &texts::GanttGridColumnDuration, 9, kAlignCentre},
    {true, &texts::GanttGridColumnStart, 10, kAlignCentre},
    {true, &texts::GanttGridColumnFinish, 10, kAlignCentre},
    {true, &texts::GanttGridColumnComplete, 8, kAlignCentre},
    {true, &texts::GanttGridColumnDeadline, 10, kAlignCentre},
    {true, &texts::GanttGridColumnCost, 8, kAlignCentre},
    {true, &texts::GanttGridColumnBaseCost, 8, kAlignCentre},
    {true, &texts::CaptionForResourceName, 20, kAlignLeft},
};
// Must match the number of entries in kColumns, because it bounds the loops that index them.
constexpr int32_t kColumnCount = 10;
constexpr int32_t kCostColumn = 7;
constexpr int32_t kBaseCostColumn = 8;

const std::vector<int32_t> kProjectsColumns = {kParamProjects, kParamColumns};
// For the reports whose Accept calls InDatePeriod, which reads the date period parameter.
const std::vector<int32_t> kPeriodProjectsColumns = {kParamDatePeriod, kParamProjects,
                                                     kParamColumns};

// Climbs until the item is no deeper than level: from level 3 to level 1 takes two steps. Null
// when the parents run out first.
IQPTreeItem* AncestorAtLevel(IQPTreeItem* item, int32_t level) {
    while (item != nullptr && item->GetLevel() > level)
        item = item->GetParent();
    return item;
}

// An item without a task counts as 0.0 complete.
double Complete(IQPTreeItem* item) {
    IQPTask* task = item->GetObject();
    return task != nullptr ? task->GetComplete() : 0.0;
}

}  // namespace

CQPRColumnList CQPReportTaskBase::GetColumnList() const {
    CQPRColumnList columns;
    for (const TaskColumn& column : kColumns)
        columns.emplace_back(column.sortable, column.key != nullptr ? Decode(*column.key) : u"#");
    return columns;
}

bool CQPReportTaskBase::InDatePeriod(IQPTreeItem* item) {
    IQPTask* task = item->GetObject();
    IQPRParamDatePeriod* period = GetDatePeriod();
    // An item without a task never matches, and nothing matches when there is no period.
    if (task == nullptr || period == nullptr)
        return false;
    ReportPeriod slice;
    slice.start = period->GetStart();
    slice.finish = period->GetFinish();
    // Both design dates are passed, so the task's whole span is tested and not just its start or
    // finish.
    return OverlapsPeriod(task->GetDesignStartDate(), task->GetDesignFinishDate(), slice);
}

// Joins the names in assignment order, so resources A and B give "A; B"; an assignment without a
// resource is passed over. Less sorts by this same string, so assignment order affects the sorting
// too.
std::u16string CQPReportTaskBase::ResourceText(IQPTreeItem* item) const {
    std::u16string names;
    CZRKernel<ql_ClassID>* kernel = GetManager() != nullptr ? GetManager()->GetKernel() : nullptr;
    for (IQPAssignment* assignment : AssignmentsOfTask(kernel, item->GetObject())) {
        IQPResource* resource = assignment->GetResource();
        if (resource == nullptr)
            continue;
        if (!names.empty())
            names += u"; ";
        names += resource->GetName();
    }
    return names;
}

bool CQPReportTaskBase::Less(IQPTreeItem* a, IQPTreeItem* b) const {
    // Descending order is ascending order with the arguments exchanged. The ancestor tests below
    // allow for the swap, so a parent stays above its children either way.
    if (m_descending)
        std::swap(a, b);
    if (a->GetParent() != b->GetParent()) {
        // Descending, with parent P and child C: Less(P, C) swaps to a = C and b = P, a has
        // ancestor b, and the result is true, so P still comes first.
        if (a->HasAncestor(b))
            return m_descending;
        if (b->HasAncestor(a))
            return !m_descending;
        // Items of different branches are compared through those ancestors that are siblings,
        // which keeps each subtree together. Items at levels 3 and 1 are first both brought to
        // level 1, then climb in step until their parents match.
        const int32_t level = std::min(a->GetLevel(), b->GetLevel());
        a = AncestorAtLevel(a, level);
        b = AncestorAtLevel(b, level);
        while (a != nullptr && b != nullptr && a->GetParent() != b->GetParent()) {
            a = a->GetParent();
            b = b->GetParent();
        }
        // Ran off the top without a shared parent, so no order is given.
        if (a == nullptr || b == nullptr)
            return false;
    }
    IQPTask* ta = a->GetObject();
    IQPTask* tb = b->GetObject();
    if (ta == nullptr || tb == nullptr)
        return false;
    // From here a and b are siblings, either the items themselves or ancestors of them.
    switch (m_sortColumn) {
        case 1:
            return ta->GetName() < tb->GetName();
        case 2:
            // Compares the plain duration, while AddTaskRow shows the one expressed in the task's
            // own unit.
            return ta->GetDesignDuration() < tb->GetDesignDuration();
        case 3:
            return ta->GetDesignStartDate() < tb->GetDesignStartDate();
        case 4:
            return ta->GetDesignFinishDate() < tb->GetDesignFinishDate();
        case 5:
            return ta->GetComplete() < tb->GetComplete();
        case 6:
            // Sorted ascending, a task without a deadline comes before one that has it;
            // descending, it comes after.
            if (ta->HasDeadline() && tb->HasDeadline())
                return ta->GetDeadline() < tb->GetDeadline();
            return !ta->HasDeadline();
        case 7:
            return ta->GetCost() < tb->GetCost();
        case 8:
            return ta->GetBaseCost() < tb->GetBaseCost();
        case 9:
            return ResourceText(a) < ResourceText(b);
        default:
            return false;
    }
}

void CQPReportTaskBase::CollectTasks() {
    auto* columns = dynamic_cast<IQPRParamColums*>(GetParamManager()->FindByKind(kParamColumns));
    auto* projects =
        dynamic_cast<IQPRParamProjects*>(GetParamManager()->FindByKind(kParamProjects));
    // With -1 nothing is sorted and the items keep their outline order.
    m_sortColumn = columns != nullptr ? columns->GetSortColumn() : -1;
    m_descending = columns != nullptr && columns->GetDescending();
    // Cleared before the early return, so a repeated Build does not show groups of the previous
    // one.
    m_groups.clear();
    if (projects == nullptr)
        return;
    CZRKernel<ql_ClassID>* kernel = GetManager() != nullptr ? GetManager()->GetKernel() : nullptr;
    for (int32_t i = 0; i < projects->GetCount(); ++i) {
        IQPProject* project = FindProject(kernel, projects->GetAt(i));
        // An entry for which no project is found gets no table.
        if (project == nullptr)
            continue;
        ProjectGroup group;
        group.project = project;
        for (IQPTreeItem* item : OutlineItems(project)) {
            bool accepted = Accept(item);
            IQPTask* task = item->GetObject();
            // A phase that fails its own test is still listed when an item below it passes, so
            // accepted tasks keep their phase above them. In CQPReportTaskEnd, an unfinished phase
            // appears as soon as one task below it is completed.
            if (!accepted && task != nullptr && task->IsPhase()) {
                const std::vector<IQPTreeItem*> below = ItemsBelow(item);
                accepted = std::any_of(below.begin(), below.end(),
                                       [this](IQPTreeItem* child) { return Accept(child); });
            }
            if (!accepted)
                continue;
            auto at = group.items.end();
            // Insertion keeps the list sorted as it grows: the item goes in front of the first
            // listed one that is not less than it. With siblings A and C listed by name, B passes
            // A, stops at C and lands between them; a second C would also go in front of the
            // first.
            if (m_sortColumn >= 0) {
                at = std::find_if(group.items.begin(), group.items.end(),
                                  [&](IQPTreeItem* listed) { return !Less(listed, item); });
            }
            group.items.insert(at, item);
        }
        // Added even without items, so such a project still gets a table with its name and
        // heading.
        m_groups.push_back(std::move(group));
    }
}

void CQPReportTaskBase::Build(CQLReportStoreManager* store) {
    CollectTasks();
    for (const ProjectGroup& group : m_groups) {
        IQLRTable* table = store->GetRoot()->AddTable(-1);
        table->SetCellSpacing(0);
        table->SetCellPadding(5);
        SetPercentWidth(table, 95);
        AddProjectRow(table, group.project);
        AddHeadingRow(table);
        // Numbering restarts in each project's table and also decides the row shading.
        int32_t number = 1;
        for (IQPTreeItem* item : group.items)
            AddTaskRow(table, number++, item);
    }
}

void CQPReportTaskBase::AddProjectRow(IQLRTable* table, IQPProject* project) {
    auto* columns = dynamic_cast<IQPRParamColums*>(GetParamManager()->FindByKind(kParamColumns));
    IQLRTableCell* cell = table->AddRow(-1)->AddCell(-1);
    cell->SetAlign(kAlignLeft);
    cell->SetVAlign(1);
    cell->SetText(project->GetName());
    TextOf(cell)->SetBold(true);
    // Spans the shown columns only, as hidden ones get no cells in the rows below.
    cell->SetColSpan(columns != nullptr ? columns->GetShownCount() : 0);
}

void CQPReportTaskBase::AddHeadingRow(IQLRTable* table) {
    auto* columns = dynamic_cast<IQPRParamColums*>(GetParamManager()->FindByKind(kParamColumns));
    IQLRTableRow* row = table->AddRow(-1);
    // The row is already in the table, so without the column parameter it stays empty.
    if (columns == nullptr)
        return;
    // The smaller count keeps i inside kColumns, even if the parameter holds more columns.
    for (int32_t i = 0; i < std::min(columns->GetColumnCount(), kColumnCount); ++i) {
        IQPRColumnInfo* column = columns->GetColumn(i);
        // A hidden column gets no cell, so i is the column's index and not the cell's position in
        // the row.
        if (!column->IsShown())
            continue;
        IQLRTableCell* cell = row->AddCell(-1);
        SetPercentWidth(cell, kColumns[i].width);
        cell->SetAlign(kAlignCentre);
        std::u16string heading = column->GetName();
        if (i == kCostColumn || i == kBaseCostColumn)
            heading += kHeadingPad;
        cell->SetText(heading);
        TextOf(cell)->SetColor(0);
        TextOf(cell)->SetBold(true);
        cell->SetBackColor(kHeadingGrey);
    }
}

void CQPReportTaskBase::AddTaskRow(IQLRTable* table, int32_t number, IQPTreeItem* item) {
    auto* columns = dynamic_cast<IQPRParamColums*>(GetParamManager()->FindByKind(kParamColumns));
    IQPTask* task = item->GetObject();
    IQLRTableRow* row = table->AddRow(-1);
    // As in the heading, the row remains but stays empty, so its number is still used up.
    if (columns == nullptr || task == nullptr)
        return;
    for (int32_t i = 0; i < std::min(columns->GetColumnCount(), kColumnCount); ++i) {
        if (!columns->GetColumn(i)->IsShown())
            continue;
        IQLRTableCell* cell = row->AddCell(-1);
        IQLRText* text = TextOf(cell);
        // Phases stand out in bold. The style belongs to the text object, so setting its value
        // further down leaves it alone.
        text->SetBold(task->IsPhase());
        SetPercentWidth(cell, kColumns[i].width);
        cell->SetAlign(kColumns[i].align);
        text->SetColor(0);
        // Numbers start at 1, so rows 1, 3 and 5 are shaded.
        if (number % 2 == 1)
            cell->SetBackColor(kRowGrey);
        CQLRValue* value = text->GetValue();
        switch (i) {
            case 0:
                value->SetInteger(number, u"", 3);
                break;
            case 1: {
                // The indent shows the outline depth: level 0 gets one kIndent and level 2 gets
                // three, after the leading space.
                std::u16string name = u" ";
                for (int32_t level = 0; level <= item->GetLevel(); ++level)
                    name += kIndent;
                value->SetText(name + task->GetName() + u" ");
                break;
            }
            case 2:
                value->SetDuration(task->GetDesignDurationInUnit(), task->GetDurationUnit());
                break;
            case 3:
                value->SetFormatted(task->GetDesignStartDate());
                break;
            case 4:
                value->SetFormatted(task->GetDesignFinishDate());
                break;
            case 5:
                // GetComplete is a fraction: 0.255 becomes 25.5, shown with one digit and a
                // percent sign.
                value->SetPercent(task->GetComplete() * 100.0, 1);
                break;
            case 6:
                if (task->HasDeadline())
                    value->SetFormatted(task->GetDeadline());
                else
                    value->SetText(u"--");
                break;
            case 7:
                value->SetCurrency(task->GetCost());
                break;
            case 8:
                value->SetCurrency(task->GetBaseCost());
                break;
            case 9:
                value->SetText(u" " + ResourceText(item) + u" ");
                break;
            default:
                break;
        }
    }
}

// ---- The nine reports ----

std::vector<int32_t> CQPReportTaskAll::GetParamKinds() const {
    return kProjectsColumns;
}
bool CQPReportTaskAll::Accept(IQPTreeItem*) {
    return true;
}

std::vector<int32_t> CQPReportTaskAllPeriod::GetParamKinds() const {
    return kPeriodProjectsColumns;
}
bool CQPReportTaskAllPeriod::Accept(IQPTreeItem* item) {
    // Completion plays no part here; the dates alone decide.
    return InDatePeriod(item);
}

std::vector<int32_t> CQPReportTaskBegin::GetParamKinds() const {
    return kProjectsColumns;
}
bool CQPReportTaskBegin::Accept(IQPTreeItem* item) {
    return IsUnstarted(Complete(item));
}

std::vector<int32_t> CQPReportTaskBeginPeriod::GetParamKinds() const {
    return kPeriodProjectsColumns;
}
bool CQPReportTaskBeginPeriod::Accept(IQPTreeItem* item) {
    // Completion is tested first, so the period is looked up only for items that pass.
    return IsUnstarted(Complete(item)) && InDatePeriod(item);
}

std::vector<int32_t> CQPReportTaskEnd::GetParamKinds() const {
    return kProjectsColumns;
}
bool CQPReportTaskEnd::Accept(IQPTreeItem* item) {
    // A phase is judged by its own completion here; CollectTasks looks at the items below it.
    return IsCompleted(Complete(item));
}

std::vector<int32_t> CQPReportTaskEndPeriod::GetParamKinds() const {
    return kPeriodProjectsColumns;
}
bool CQPReportTaskEndPeriod::Accept(IQPTreeItem* item) {
    return IsCompleted(Complete(item)) && InDatePeriod(item);
}

std::vector<int32_t> CQPReportTaskProcess::GetParamKinds() const {
    return kProjectsColumns;
}
bool CQPReportTaskProcess::Accept(IQPTreeItem* item) {
    return IsInProgress(Complete(item));
}

std::vector<int32_t> CQPReportTaskProcessPeriod::GetParamKinds() const {
    return kPeriodProjectsColumns;
}
bool CQPReportTaskProcessPeriod::Accept(IQPTreeItem* item) {
    // Both conditions must hold for the same item. A phase that meets only one of them is listed
    // only through an item below that meets both.
    return IsInProgress(Complete(item)) && InDatePeriod(item);
}

std::vector<int32_t> CQPReportTaskFirstLevel::GetParamKinds() const {
    return kProjectsColumns;
}
bool CQPReportTaskFirstLevel::Accept(IQPTreeItem* item) {
    // Level 0 is the top of the outline, so deeper items do not get rows of their own.
    return item->GetLevel() == 0;
}
