/*
 * Writes one table for each chosen project, with its name, author, dates, inserted projects,
 * costs, task counts and resources, and a borderless spacer table after it. Build first gathers
 * the figures from the outline and the assignments, then writes the rows from top to bottom. Cells
 * lie on a grid of five columns, two pairs of label and value with a narrow gap between them. The
 * members m_table, m_row and m_position hold the writing place: NewRow must come before any cell,
 * and PlaceCell moves the position on and deals with the gap, so callers count spans in the four
 * content columns alone.
 */
#include "reports/report_overview_prj.h"

#include <algorithm>
#include <cmath>

#include "framework/services/keyed_texts.h"
#include "framework/services/numeric.h"
#include "reports/format_manager.h"
#include "reports/report_manager.h"
#include "reports/report_model_p.h"
#include "reports/report_store_manager.h"

namespace texts = hmp::services::texts;
using namespace hmp::reports;

namespace {

// Percent widths of label, value, gap, label and value. Each half takes 48, and the whole row 98.
constexpr int32_t kGridWidths[] = {33, 15, 2, 33, 15};
constexpr int32_t kGapPosition = 2;

std::u16string OrDashes(std::u16string text) {
    return text.empty() ? u"--" : text;
}

}  // namespace

std::vector<int32_t> CQPReportOverviewPrj::GetParamKinds() const {
    return {kParamProjects};
}

// Needs m_table to be set. The position restarts together with the row because PlaceCell derives
// widths and the gap from it.
void CQPReportOverviewPrj::NewRow() {
    m_row = m_table->AddRow(-1);
    m_position = 0;
}

// The cell must already be appended to m_row, since the gap cell may be added right behind it.
void CQPReportOverviewPrj::PlaceCell(IQLRTableCell* cell, int32_t span, int32_t align, bool bold,
                                     int32_t background) {
    // A span that crosses the gap grows by one to cover it. Span 4 from position 0 becomes 5 with
    // width 98, and span 3 from position 1 becomes 4 with 15 + 2 + 33 + 15 = 65. Span 2 from
    // position 0 ends at the gap and stays 2.
    if (m_position < kGapPosition && m_position + span > kGapPosition)
        ++span;
    cell->SetColSpan(span);
    int32_t width = 0;
    for (int32_t p = m_position; p < m_position + span; ++p)
        width += p <= 4 ? kGridWidths[p] : -1;
    SetPercentWidth(cell, width);
    TextOf(cell)->SetBold(bold);
    cell->SetAlign(align);
    // With -1 no background is set on the cell.
    if (background != -1)
        cell->SetBackColor(background);
    m_position += span;
    // The left half is full, so the gap cell goes in now and the next cell starts at position 3.
    // After a widened span the position is already past the gap and no separate gap cell is added.
    if (m_position == kGapPosition) {
        m_row->AddCell(-1)->SetWidth(kGridWidths[kGapPosition]);
        m_position = kGapPosition + 1;
    }
}

IQLRTableCell* CQPReportOverviewPrj::AddGridCell(const std::u16string& text, int32_t span,
                                                 int32_t align, bool bold, int32_t background) {
    IQLRTableCell* cell = m_row->AddCell(-1);
    cell->SetText(text);
    PlaceCell(cell, span, align, bold, background);
    return cell;
}

IQLRTableCell* CQPReportOverviewPrj::AddNumberCell(double number, int32_t span, int32_t align,
                                                   bool bold) {
    IQLRTableCell* cell = m_row->AddCell(-1);
    ValueOf(cell)->SetNumber(number, 0, u"", 3);
    PlaceCell(cell, span, align, bold, -1);
    return cell;
}

// A row without cells gets one blank cell over the full width, as span 4 grows to 5 in PlaceCell.
// A row that has cells is left alone.
void CQPReportOverviewPrj::FillRow() {
    if (m_row->GetCellCount() == 0)
        AddGridCell(u"", 4, kAlignLeft, false, -1);
}

void CQPReportOverviewPrj::AddEmptyRow() {
    NewRow();
    FillRow();
}

void CQPReportOverviewPrj::AddHeading(const std::u16string& text, int32_t span) {
    AddGridCell(text, span, kAlignLeft, true, kHeadingGrey);
}

// Writes two rows of two label and value pairs, for the project itself and again for each inserted
// one. Without a format manager the duration and percent texts are empty, but the slash between
// them stays.
void CQPReportOverviewPrj::AddDatesBlock(const Figures& figures) {
    const IQLFormatManager* formats =
        GetManager() != nullptr ? GetManager()->GetFormatManager() : nullptr;
    auto label = [this](int32_t key) { AddGridCell(Decode(key), 1, kAlignLeft, true, kRowGrey); };
    auto value = [this](const std::u16string& text) {
        return AddGridCell(text, 1, kAlignRight, false, -1);
    };
    auto duration = [formats](double days) {
        return formats != nullptr ? formats->FormatDuration(days, 2) : std::u16string();
    };
    NewRow();
    label(texts::ReportOverviewPrjStartDate);
    // The date is handed over through the cell's value object instead of being turned into text
    // here.
    ValueOf(value(u""))->SetFormatted(figures.start);
    label(texts::ReportOverviewPrjFinishDate);
    ValueOf(value(u""))->SetFormatted(figures.finish);
    NewRow();
    label(texts::ReportOverviewPrjDurationComplete);
    value(duration(figures.duration) + u" / " +
          (formats != nullptr ? formats->FormatPercent(figures.complete) : std::u16string()));
    label(texts::ReportOverviewPrjTotalDurationComplete);
    value(duration(figures.totalDuration) + u" / " + duration(figures.daysComplete));
}

// Without a summary task the figures are returned as constructed.
CQPReportOverviewPrj::Figures CQPReportOverviewPrj::GetFigures(IQPProject* project) {
    Figures figures;
    IQPTask* summary = SummaryTask(project);
    if (summary == nullptr)
        return figures;
    CZRKernel<ql_ClassID>* kernel = GetManager() != nullptr ? GetManager()->GetKernel() : nullptr;
    figures.start = summary->GetDesignStartDate();
    figures.finish = summary->GetDesignFinishDate();
    figures.duration = summary->GetDesignDurationInUnit();
    // The model's completion is a fraction: 0.25 becomes 25 for display, while daysComplete below
    // multiplies by the fraction itself.
    figures.complete = summary->GetComplete() * 100.0;
    // Turns days of 24 hours into working days: a design duration of 1.5 is 36 hours, which makes
    // 4.5 days at 8 hours each.
    figures.totalDuration = summary->GetDesignDuration() * 24.0 / HoursPerDay(kernel);
    figures.daysComplete = figures.totalDuration * summary->GetComplete();
    return figures;
}

CQPReportOverviewPrj::Counts CQPReportOverviewPrj::GetCounts(IQPProject* project) {
    Counts counts;
    for (IQPTreeItem* item : OutlineItems(project)) {
        // Counted before the task check, so a top-level item that is not a task adds to firstLevel
        // but not to total.
        if (item->GetLevel() == 0)
            ++counts.firstLevel;
        IQPTask* task = item->GetObject();
        if (task == nullptr || !task->IsTask())
            continue;
        ++counts.total;
        // Each task counted in total lands in exactly one of the three groups below, so these add
        // up to total.
        const double complete = task->GetComplete();
        if (hmp::framework::NearlyZero(complete))
            ++counts.unstarted;
        else if (hmp::framework::NearlyEqual(complete, 1.0))
            ++counts.completed;
        else
            ++counts.inProgress;
    }
    return counts;
}

// The cost is read from the summary task, while the base cost is summed over the outline's tasks,
// leaving out items that are not tasks. Without a summary task the cost keeps its initial value.
CQPReportOverviewPrj::Costs CQPReportOverviewPrj::GetCosts(IQPProject* project) {
    Costs costs;
    if (IQPTask* summary = SummaryTask(project))
        costs.cost = summary->GetCost();
    for (IQPTreeItem* item : OutlineItems(project)) {
        IQPTask* task = item->GetObject();
        if (task != nullptr && task->IsTask())
            costs.baseCost += task->GetBaseCost();
    }
    return costs;
}

// A resource with several assignments is listed once. The comparison is by pointer, so two
// different resources with the same name both appear. Type 1 goes to the workers and any other
// type to the materials.
CQPReportOverviewPrj::Resources CQPReportOverviewPrj::GetResources(IQPProject* project) {
    Resources resources;
    std::vector<IQPResource*> seen;
    CZRKernel<ql_ClassID>* kernel = GetManager() != nullptr ? GetManager()->GetKernel() : nullptr;
    for (IQPAssignment* assignment : AssignmentsOfProject(kernel, project)) {
        IQPResource* resource = assignment->GetResource();
        if (resource == nullptr || std::find(seen.begin(), seen.end(), resource) != seen.end())
            continue;
        seen.push_back(resource);
        (resource->GetType() == 1 ? resources.workers : resources.materials)
            .push_back(resource->GetName());
    }
    // Names are ordered by their UTF-16 code units, so ASCII capitals come before small letters
    // whatever the language.
    std::sort(resources.workers.begin(), resources.workers.end());
    std::sort(resources.materials.begin(), resources.materials.end());
    return resources;
}

// Repeats are kept: a project inserted at two places in the outline is returned twice, and Build
// writes a block for each. The comparison with project keeps it from being listed under itself.
std::vector<IQPProject*> CQPReportOverviewPrj::GetInsertedProjects(IQPProject* project) {
    std::vector<IQPProject*> inserted;
    for (IQPTreeItem* item : OutlineItems(project)) {
        IQPProject* other = item->IsProjectItem() ? item->GetObjectProject() : nullptr;
        if (other != nullptr && other != project)
            inserted.push_back(other);
    }
    return inserted;
}

void CQPReportOverviewPrj::Build(CQLReportStoreManager* store) {
    auto* projects =
        dynamic_cast<IQPRParamProjects*>(GetParamManager()->FindByKind(kParamProjects));
    CZRKernel<ql_ClassID>* kernel = GetManager() != nullptr ? GetManager()->GetKernel() : nullptr;
    // A missing projects parameter ends the loop at once, and an id without a live project is
    // skipped without leaving a table.
    for (int32_t i = 0; projects != nullptr && i < projects->GetCount(); ++i) {
        IQPProject* project = FindProject(kernel, projects->GetAt(i));
        if (project == nullptr)
            continue;
        const Figures figures = GetFigures(project);
        const Counts counts = GetCounts(project);
        const Costs costs = GetCosts(project);
        const Resources resources = GetResources(project);
        const std::vector<IQPProject*> inserted = GetInsertedProjects(project);

        m_table = store->GetRoot()->AddTable(-1);
        m_table->SetCellSpacing(0);
        m_table->SetCellPadding(5);
        SetPercentWidth(m_table, 95);

        NewRow();
        AddHeading(project->GetName(), 4);
        AddEmptyRow();

        NewRow();
        AddHeading(Decode(texts::ProjectGridColumnAuthor), 2);
        AddHeading(Decode(texts::ProjectGridColumnCompany), 2);
        NewRow();
        AddGridCell(OrDashes(project->GetAuthor()), 2, kAlignLeft, false, -1);
        AddGridCell(OrDashes(project->GetCompany()), 2, kAlignLeft, false, -1);

        AddEmptyRow();
        AddDatesBlock(figures);
        AddEmptyRow();

        NewRow();
        AddHeading(Decode(texts::ReportOverviewPrjInsertedProjects), 4);
        if (inserted.empty()) {
            NewRow();
            AddGridCell(u"--", 4, kAlignLeft, false, -1);
        }
        for (IQPProject* other : inserted) {
            NewRow();
            AddGridCell(Decode(texts::ProjectGridColumnName), 1, kAlignLeft, true, -1);
            AddGridCell(other->GetName(), 3, kAlignLeft, false, -1);
            AddDatesBlock(GetFigures(other));
        }

        AddEmptyRow();
        NewRow();
        AddHeading(Decode(texts::ReportOverviewPrjCosts), 4);
        NewRow();
        AddGridCell(Decode(texts::GanttGridColumnCost), 1, kAlignLeft, false, -1);
        ValueOf(AddGridCell(u"", 1, kAlignRight, false, -1))->SetCurrency(costs.cost);
        AddGridCell(Decode(texts::GanttGridColumnBaseCost), 1, kAlignLeft, false, -1);
        ValueOf(AddGridCell(u"", 1, kAlignRight, false, -1))->SetCurrency(costs.baseCost);

        AddEmptyRow();
        NewRow();
        AddHeading(Decode(texts::ReportOverviewPrjTaskOverview), 2);
        AddHeading(Decode(texts::ReportOverviewPrjResourceStatus), 2);

        const auto workers = static_cast<int32_t>(resources.workers.size());
        const auto materials = static_cast<int32_t>(resources.materials.size());
        struct Line {
            int32_t taskKey;
            int32_t taskCount;
            int32_t resourceKey;  // 0 for the empty right half
            int32_t resourceCount;
        };
        // Pairs a line of task counts with a line of resource counts; with 3 workers and 2
        // materials the first line shows 5 resources. There are five task lines but three for
        // resources, so the last two carry key 0 and get a single blank cell over the right half.
        const Line lines[] = {
            {texts::ReportOverviewPrjToAll, counts.total, texts::ReportOverviewPrjToAll,
             workers + materials},
            {texts::ReportOverviewPrjToUnstarted, counts.unstarted,
             texts::FormatManagerResourceTypeWorker, workers},
            {texts::ReportOverviewPrjToProcessed, counts.inProgress,
             texts::FormatManagerResourceTypeMaterial, materials},
            {texts::ReportOverviewPrjToCompleted, counts.completed, 0, 0},
            {texts::ReportOverviewPrjToFirstLevel, counts.firstLevel, 0, 0},
        };
        for (const Line& line : lines) {
            NewRow();
            AddGridCell(Decode(line.taskKey), 1, kAlignLeft, false, -1);
            AddNumberCell(line.taskCount, 1, kAlignRight, false);
            if (line.resourceKey != 0) {
                AddGridCell(Decode(line.resourceKey), 1, kAlignLeft, false, -1);
                AddNumberCell(line.resourceCount, 1, kAlignRight, false);
            } else {
                AddGridCell(u"", 2, kAlignLeft, false, -1);
            }
        }

        AddEmptyRow();
        AddEmptyRow();
        NewRow();
        AddHeading(Decode(texts::ReportOverviewPrjResourceWorker), 2);
        AddHeading(Decode(texts::ReportOverviewPrjResourceMaterial), 2);
        // At least one row is written so that empty lists can show their dashes. With 3 workers
        // and no materials there are 3 rows, and the right column holds dashes in the first and
        // blanks in the other two.
        const int32_t rows = std::max({workers, materials, 1});
        for (int32_t r = 0; r < rows; ++r) {
            auto name = [r](const std::vector<std::u16string>& list) {
                if (list.empty())
                    return std::u16string(r == 0 ? u"--" : u"");
                return r < static_cast<int32_t>(list.size()) ? list[static_cast<size_t>(r)]
                                                             : std::u16string();
            };
            NewRow();
            AddGridCell(name(resources.workers), 2, kAlignLeft, false, -1);
            AddGridCell(name(resources.materials), 2, kAlignLeft, false, -1);
        }

        IQLRTable* spacer = store->GetRoot()->AddTable(-1);
        spacer->SetBorder(0);
        spacer->AddRow(-1)->AddCell(-1)->SetText(u"");
        // Both point into the finished table. The next project sets them anew, and the row and
        // cell helpers must not be called before that.
        m_table = nullptr;
        m_row = nullptr;
    }
}
