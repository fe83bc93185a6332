/*
 * Plugs the Gantt chart into the general drawing kernel by supplying its draw manager and
 * extending the default style.
 */
#include "gantt/draw_kernel.h"

#include "gantt/chart_styles.h"
#include "gantt/gantt_draw_manager.h"

CQLDrawKernel::~CQLDrawKernel() = default;

bool CQLDrawKernel::RegisterDrawManager() {
    return RegisterManager(ZR_CLASS_ID(CQLGanttDrawManager),
                           &hmp::drawing::MakeObject<CQLGanttDrawManager>);
}

void CQLDrawKernel::ExtendDefaultStyle(CZRDStyle& style) {
    hmp::gantt::ApplyChartStyleValues(style);
}
