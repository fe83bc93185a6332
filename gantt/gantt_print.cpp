// The Gantt chart's part of view printing: the chart's extent over the printed dates, the
// legend samples in the chart's styles and the project's values for the header and footer tags.

#include <string>

#include "drawing/draw_manager.h"
#include "drawing/style_manager.h"
#include "framework/services/date_time.h"
#include "framework/services/keyed_texts.h"
#include "framework/services/string_manager.h"
#include "gantt/gantt_controller.h"
#include "gantt/gantt_draw_manager.h"
#include "gantt/task_drawing.h"
#include "gantt/time_scale.h"
#include "model/outline/project_interface.h"
#include "model/tasks/task_interface.h"
#include "views/printing_properties.h"
#include "views/view_document.h"

// Gives 0.0 when there is no time scale, which a caller cannot tell from a date that really lies
// at x 0. GetPrintChartExtent therefore tests the scale itself before it converts dates.
double CQPGanttController::DateToChartX(double date) const {
    const CQPTimeScale* scale = GetTimeScale();
    return scale != nullptr ? scale->DateToX(date) : 0.0;
}

void CQPGanttController::GetPageCount(int32_t& pages) {
    LayoutPrintPages(GetGridControl(), GetDrawManager(), pages);
}

void CQPGanttController::OnEndPrinting() {
    CQPViewController::OnEndPrinting();
    Refresh(true);
}

// The base class fills its values first; without a project those are all there is.
void CQPGanttController::CollectPrintInfo() {
    CQPViewController::CollectPrintInfo();
    if (m_project == nullptr) {
        return;
    }
    m_print_info.project_title = m_project->GetName();
    m_print_info.author = m_project->GetAuthor();
    m_print_info.company = m_project->GetCompany();
    FormatOleDate(m_print_info.start_date, kDateFormShort, m_project->GetStartDate());
    // Cleared first, so that a project without a root task prints no finish date instead of one
    // kept from an earlier run.
    m_print_info.finish_date.clear();
    if (IQPTask* root = m_project->GetRootTask()) {
        FormatOleDate(m_print_info.finish_date, kDateFormShort, root->GetDesignFinishDate());
    }
}

// Takes top and bottom from the grid's extent and left and right from the printed dates. A missing
// scale, project or root task, or a range setting other than the two handled here, gives a default
// rectangle.
CZRRect CQPGanttController::GetPrintChartExtent(const CZRRect& grid_extent) {
    const CQPPrintingProperties& setup = GetPrintSetup();
    const CQPTimeScale* scale = GetTimeScale();
    if (scale == nullptr || m_project == nullptr) {
        return CZRRect();
    }
    double start = 0.0;
    double finish = 0.0;
    switch (setup.GetTimescaleRange()) {
        case CQPPrintingProperties::kRangeAll: {
            IQPTask* root = m_project->GetRootTask();
            if (root == nullptr) {
                return CZRRect();
            }
            start = root->GetDesignStartDate();
            finish = root->GetDesignFinishDate();
            break;
        }
        case CQPPrintingProperties::kRangeDates:
            start = setup.GetRangeStart();
            finish = setup.GetRangeFinish();
            break;
        default:
            return CZRRect();
    }
    const int32_t unit = scale->GetBottomTierUnits();
    const int32_t count = scale->GetBottomTierCount();
    // StepDate changes the date in place. One bottom-tier interval is added on each side, so bars
    // at the ends of the range do not touch the edge: with a tier of 2 days, the 10th to the 20th
    // becomes the 8th to the 22nd.
    CQPTimeScale::StepDate(unit, -count, start, scale->GetWeekStart());
    CQPTimeScale::StepDate(unit, count, finish, scale->GetWeekStart());
    CZRRect extent = grid_extent;
    extent.left = DateToChartX(start);
    extent.right = DateToChartX(finish);
    return extent;
}

// Without a project the text ends after the separator.
std::u16string CQPGanttController::GetPrintViewName() const {
    std::u16string text = KeyedText(hmp::services::texts::ViewNameGanttChart, u"Gantt Chart");
    text += u" : ";
    if (m_project != nullptr) {
        text += m_project->GetName();
    }
    return text;
}

void CQPGanttController::DrawLegendSample(IKVGraphics& graphics, QPLegendSample sample,
                                          const CZRRect& box) {
    CQLGanttDrawManager* manager = GetDrawManager();
    CZRDStyleManager* styles = manager != nullptr ? manager->GetStyleManager() : nullptr;
    CZRDStyle* style = styles != nullptr ? styles->GetDefaultStyle() : nullptr;
    // The switch has no default branch, so this start value serves a sample outside the listed
    // ones.
    int32_t kind = CQLDTaskDrawing::kTask;
    switch (sample) {
        case QPLegendSample::kPhase:
            kind = CQLDTaskDrawing::kPhase;
            break;
        case QPLegendSample::kTask:
            kind = CQLDTaskDrawing::kTask;
            break;
        case QPLegendSample::kDeadline:
            kind = CQLDTaskDrawing::kDeadlineSample;
            break;
        case QPLegendSample::kMilestone:
            kind = CQLDTaskDrawing::kMilestone;
            break;
        case QPLegendSample::kLink:
            kind = CQLDTaskDrawing::kLinkSample;
            break;
    }
    // The style is null here when the draw manager or its style manager is missing.
    CQLDTaskDrawing::PaintSample(graphics, style, kind, box);
}
