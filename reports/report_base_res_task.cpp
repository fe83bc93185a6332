/*
 * Builds tables that show, resource by resource, one value per period with a row for each accepted
 * task, filled with either work or cost. Build cuts the date period, prepares m_summary for the
 * whole span and calls BuildResources once for all projects together or once per chosen project.
 * BuildResources spreads the periods over tables of six and gives each table its heading, the
 * resource and task rows, and then the total row. That order matters, because SetResourceCell adds
 * to the totals that SetTotalCell reads afterwards. The derived classes supply the filters and the
 * cell contents.
 */
#include "reports/report_base_res_task.h"

#include <algorithm>

#include "framework/services/date_time.h"
#include "framework/services/keyed_texts.h"
#include "reports/report_manager.h"
#include "reports/report_model_p.h"
#include "reports/report_store_manager.h"

namespace texts = hmp::services::texts;
using namespace hmp::reports;

namespace {

// Also the step by which BuildResources moves its range, so consecutive tables neither overlap nor
// skip a period.
constexpr int32_t kPeriodsPerTable = 6;
// Both widths are percentages: a name cell, six period cells and the whole-period cell come to 20
// + 6 * 11 + 11 = 97.
constexpr int32_t kNameWidth = 20;
constexpr int32_t kPeriodWidth = 11;

// A background of -1 leaves the cell's colour unset, which is how the plain task rows are made.
IQLRTableCell* AddPeriodCell(IQLRTableRow* row, bool bold, int32_t background) {
    IQLRTableCell* cell = row->AddCell(-1);
    TextOf(cell)->SetBold(bold);
    cell->SetAlign(kAlignRight);
    SetPercentWidth(cell, kPeriodWidth);
    if (background != -1)
        cell->SetBackColor(background);
    return cell;
}

}  // namespace

// Build finds the projects by kParamProjects and writes nothing without them, so that kind has to
// stay in the list.
std::vector<int32_t> CQPReportBaseResTask::GetParamKinds() const {
    return {kParamDatePeriod, kParamTimeInterval, kParamProjects};
}

// The cast yields null when no projects parameter is found, and the combine choice is then simply
// not offered.
void CQPReportBaseResTask::Initialize() {
    if (auto* projects =
            dynamic_cast<IQPRParamProjects*>(GetParamManager()->FindByKind(kParamProjects)))
        projects->SetCombineOffered(true);
}

// BuildResources passes -1 and relies on this default, which gives the headings the same width as
// the value cells below them.
bool CQPReportBaseResTask::AddPeriodHeaderRow(IQLRTable* table, PeriodRange range,
                                              int32_t columnSpan, int32_t rowSpan, int32_t width) {
    return CQPReportBaseTime::AddPeriodHeaderRow(table, range, columnSpan, rowSpan,
                                                 width < 0 ? kPeriodWidth : width);
}

// The finish is the midnight that begins the last day, so without the extra day that day's work
// would be cut off. A period with start 100 and finish 106 gives 100 to 107, seven full days.
void CQPReportBaseResTask::CellRange(const ReportPeriod& period, double& from, double& to) {
    from = period.start;
    to = period.finish;
    StepDate(kStepDay, 1, to, 0);
}

int32_t CQPReportBaseResTask::KeyOf(IQPProject* project) {
    return project != nullptr ? project->GetObjectID() : -1;
}

// Clamps the range to the existing periods, with end exclusive. With 8 periods, {0, 6} gives 0 to
// 6 and does not reach the end, while {6, 12} gives 6 to 8 and does. With exactly 6 periods, {0,
// 6} already reaches it.
void CQPReportBaseResTask::RangeBounds(PeriodRange range, int32_t& begin, int32_t& end,
                                       bool& reachesEnd) {
    const auto count = static_cast<int32_t>(GetPeriods().size());
    begin = range.IsAll() ? 0 : std::min(range.first, count);
    end = range.IsAll() ? count : std::min(range.last, count);
    reachesEnd = range.IsAll() || range.last >= count;
}

void CQPReportBaseResTask::Build(CQLReportStoreManager* store) {
    ComputePeriods();
    std::vector<ReportPeriod>& periods = GetPeriods();
    m_layoutWidth = 0;
    // A Date period that ends before it starts has nothing to show.
    if (periods.empty())
        return;
    // A fresh object also drops the totals of an earlier run. It spans all periods, so the
    // whole-period cells query the model for the full range instead of adding up the single cells.
    m_summary = ReportPeriod();
    m_summary.start = periods.front().start;
    m_summary.finish = periods.back().finish;
    auto* projects =
        dynamic_cast<IQPRParamProjects*>(GetParamManager()->FindByKind(kParamProjects));
    if (projects == nullptr)
        return;
    // A null project stands for all projects together from here on, and its totals are kept under
    // key -1.
    if (projects->GetCombine()) {
        BuildResources(store, nullptr);
        return;
    }
    CZRKernel<ql_ClassID>* kernel = GetManager() != nullptr ? GetManager()->GetKernel() : nullptr;
    for (int32_t i = 0; i < projects->GetCount(); ++i) {
        IQPProject* project = FindProject(kernel, projects->GetAt(i));
        // A chosen id that no longer resolves to a project is skipped without a caption.
        if (project == nullptr)
            continue;
        IQLRTable* caption = store->GetRoot()->AddTable(-1);
        caption->SetBorder(0);
        caption->SetCellPadding(5);
        IQLRTableCell* cell = caption->AddRow(-1)->AddCell(-1);
        cell->SetText(u" " + project->GetName());
        TextOf(cell)->SetBold(true);
        BuildResources(store, project);
        // The width is known only after BuildResources has laid out the rows, so the caption gets
        // it last.
        caption->SetWidth(m_layoutWidth);
        m_layoutWidth = 0;
    }
}

// Writes the tables of each resource, starting a new table every six periods until the heading row
// reports the end. Totals are reset per resource and not per table, as each table fills different
// periods.
void CQPReportBaseResTask::BuildResources(CQLReportStoreManager* store, IQPProject* project) {
    const int32_t key = KeyOf(project);
    CZRKernel<ql_ClassID>* kernel = GetManager() != nullptr ? GetManager()->GetKernel() : nullptr;
    const std::vector<IQPAssignment*> projectAssignments =
        project != nullptr ? AssignmentsOfProject(kernel, project) : std::vector<IQPAssignment*>();
    IQLRRoot* root = store->GetRoot();
    for (IQPResource* resource : AllResources(kernel)) {
        // Each resource's total row sums its own rows only.
        for (ReportPeriod& period : GetPeriods())
            period.totals[key] = 0.0;
        m_summary.totals[key] = 0.0;
        m_layoutWidth = 0;
        m_firstTable = true;
        PeriodRange range{0, kPeriodsPerTable};
        while (true) {
            IQLRTable* table = root->AddTable(-1);
            table->SetBorder(1);
            table->SetCellSpacing(0);
            table->SetCellPadding(5);
            // Without a project every resource passes, and the empty assignment list is not
            // consulted.
            const bool inProject =
                project == nullptr ||
                std::any_of(projectAssignments.begin(), projectAssignments.end(),
                            [resource](IQPAssignment* a) { return a->GetResource() == resource; });
            if (!inProject || !AcceptResource(resource))
                break;
            // Keeps the tasks the resource is assigned to; with a project given, they must also
            // have a place in its outline. The null test comes first because AcceptTask may
            // dereference the task.
            std::vector<IQPTask*> tasks;
            for (IQPAssignment* assignment : AssignmentsOfResource(kernel, resource)) {
                IQPTask* task = assignment->GetTask();
                if (task != nullptr && AcceptTask(task) &&
                    (project == nullptr || task->GetTreeItemInProject(project) != nullptr))
                    tasks.push_back(task);
            }
            const bool last = AddPeriodHeaderRow(table, range, 1, 1, -1);
            AddResourceRows(project, range, table, resource, tasks);
            AddTotalRow(project, table, range);
            SetPercentWidth(table, 95);
            root->AddText(-1)->SetText(u"");
            if (last) {
                root->AddText(-1)->SetText(u"");
                root->AddText(-1)->SetText(u"");
                break;
            }
            // Moves on to the next six periods, for example from {0, 6} to {6, 12}.
            range.first += kPeriodsPerTable;
            range.last += kPeriodsPerTable;
        }
    }
}

// Writes the resource's own row and then one row per task. SetResourceCell runs once for each
// period in the range, which matters because it adds to the totals: a second call would count the
// value twice.
void CQPReportBaseResTask::AddResourceRows(IQPProject* project, PeriodRange range, IQLRTable* table,
                                           IQPResource* resource,
                                           const std::vector<IQPTask*>& tasks) {
    int32_t begin = 0;
    int32_t end = 0;
    bool reachesEnd = false;
    RangeBounds(range, begin, end, reachesEnd);
    std::vector<ReportPeriod>& periods = GetPeriods();

    IQLRTableRow* row = table->AddRow(-1);
    IQLRTableCell* name = row->AddCell(-1);
    name->SetText(resource->GetName());
    name->SetBackColor(kRowGrey);
    TextOf(name)->SetBold(true);
    SetPercentWidth(name, kNameWidth);
    // Widths are counted in the resource's first table only, since continuation tables repeat the
    // same columns.
    if (m_firstTable)
        m_layoutWidth += kNameWidth;
    for (int32_t i = begin; i < end; ++i) {
        SetResourceCell(periods[static_cast<size_t>(i)], AddPeriodCell(row, true, kRowGrey),
                        project, resource);
        if (m_firstTable)
            m_layoutWidth += kPeriodWidth;
    }
    // The whole-period cell goes only into the table that holds the last period, and its value
    // accumulates in m_summary's own totals.
    if (reachesEnd)
        SetResourceCell(m_summary, AddPeriodCell(row, true, kRowGrey), project, resource);

    for (IQPTask* task : tasks) {
        IQLRTableRow* taskRow = table->AddRow(-1);
        IQLRTableCell* taskName = taskRow->AddCell(-1);
        taskName->SetText(std::u16string(kIndent) + task->GetName());
        SetPercentWidth(taskName, kNameWidth);
        for (int32_t i = begin; i < end; ++i)
            SetTaskCell(periods[static_cast<size_t>(i)], AddPeriodCell(taskRow, false, -1),
                        resource, task);
        if (reachesEnd)
            SetTaskCell(m_summary, AddPeriodCell(taskRow, false, -1), resource, task);
    }
    m_firstTable = false;
}

// Must follow AddResourceRows for the same range, which fills the totals shown here. The key has
// to come from KeyOf, as it does in SetResourceCell, or the lookup would find another project's
// entry.
void CQPReportBaseResTask::AddTotalRow(IQPProject* project, IQLRTable* table, PeriodRange range) {
    int32_t begin = 0;
    int32_t end = 0;
    bool reachesEnd = false;
    RangeBounds(range, begin, end, reachesEnd);
    const int32_t key = KeyOf(project);
    IQLRTableRow* row = table->AddRow(-1);
    IQLRTableCell* label = row->AddCell(-1);
    label->SetText(Decode(texts::ReportTotal));
    TextOf(label)->SetBold(true);
    label->SetBackColor(kHeadingGrey);
    for (int32_t i = begin; i < end; ++i)
        SetTotalCell(GetPeriods()[static_cast<size_t>(i)], key,
                     AddPeriodCell(row, true, kHeadingGrey));
    // Adds one more column to the layout width, once per resource. With three periods the width
    // becomes 20 + 3 * 11 + 11 = 64.
    if (range.IsAll() || range.first == 0)
        m_layoutWidth += kPeriodWidth;
    if (reachesEnd)
        SetTotalCell(m_summary, key, AddPeriodCell(row, true, kHeadingGrey));
}

// ---- Who Does What When ----

bool CQPReport_WhoDoesWhatThen::AcceptResource(IQPResource* resource) {
    return resource->GetType() == 1;
}

// Leaves out phases and tasks scheduled outside the Date period. Without a Date period no task is
// accepted, so only the resource and total rows remain.
bool CQPReport_WhoDoesWhatThen::AcceptTask(IQPTask* task) {
    IQPRParamDatePeriod* period = GetDatePeriod();
    if (period == nullptr || task->IsPhase())
        return false;
    ReportPeriod datePeriod;
    datePeriod.start = period->GetStart();
    datePeriod.finish = period->GetFinish();
    return OverlapsPeriod(task->GetDesignStartDate(), task->GetDesignFinishDate(), datePeriod);
}

// Takes work in days and shows it as a duration in hours. Zero becomes a single space, so idle
// periods look blank.
void CQPReport_WhoDoesWhatThen::ShowWork(IQLRTableCell* cell, double days) {
    if (days == 0.0) {
        cell->SetText(u" ");
        return;
    }
    CZRKernel<ql_ClassID>* kernel = GetManager() != nullptr ? GetManager()->GetKernel() : nullptr;
    ValueOf(cell)->SetDuration(DaysToHours(kernel, days), 1);
}

void CQPReport_WhoDoesWhatThen::SetResourceCell(ReportPeriod& period, IQLRTableCell* cell,
                                                IQPProject* project, IQPResource* resource) {
    double from = 0.0;
    double to = 0.0;
    CellRange(period, from, to);
    const double work = project != nullptr ? resource->GetWorkInProject(from, to, project, true)
                                           : resource->GetWork(from, to);
    period.totals[KeyOf(project)] += work;
    ShowWork(cell, work);
    // Tests the same days as the work value, so the whole-period cell turns red on the resource's
    // overallocation across the full range.
    if (resource->IsOverallocated(from, to))
        TextOf(cell)->SetColor(kOverloadRed);
}

void CQPReport_WhoDoesWhatThen::SetTaskCell(ReportPeriod& period, IQLRTableCell* cell,
                                            IQPResource* resource, IQPTask* task) {
    double from = 0.0;
    double to = 0.0;
    CellRange(period, from, to);
    ShowWork(cell, resource->GetWorkOnTask(from, to, task));
}

void CQPReport_WhoDoesWhatThen::SetTotalCell(ReportPeriod& period, int32_t key,
                                             IQLRTableCell* cell) {
    ShowWork(cell, period.totals[key]);
}

// ---- Cash flow on resources ----

namespace {

// Only an exact zero is blanked; a negative cost is still shown as currency.
void ShowCost(IQLRTableCell* cell, double cost) {
    if (cost == 0.0)
        cell->SetText(u" ");
    else
        ValueOf(cell)->SetCurrency(cost);
}

}  // namespace

// This class keeps the base filters, so every resource type and also phases get rows, with blank
// cells where no cost falls into the period.
void CQPReportResCostPeriod::SetResourceCell(ReportPeriod& period, IQLRTableCell* cell,
                                             IQPProject* project, IQPResource* resource) {
    double from = 0.0;
    double to = 0.0;
    CellRange(period, from, to);
    const double cost = project != nullptr ? resource->GetCostInProject(from, to, project, true)
                                           : resource->GetCost(from, to);
    period.totals[KeyOf(project)] += cost;
    ShowCost(cell, cost);
}

void CQPReportResCostPeriod::SetTaskCell(ReportPeriod& period, IQLRTableCell* cell,
                                         IQPResource* resource, IQPTask* task) {
    double from = 0.0;
    double to = 0.0;
    CellRange(period, from, to);
    ShowCost(cell, resource->GetCostOnTask(from, to, task));
}

void CQPReportResCostPeriod::SetTotalCell(ReportPeriod& period, int32_t key, IQLRTableCell* cell) {
    ShowCost(cell, period.totals[key]);
}
