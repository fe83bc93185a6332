// The Gantt view's font and the custom styles of its rows and bars.

#include "gantt/gantt_controller.h"

void CQPGanttController::SetGridFont(const std::u16string&, double, int32_t) {}

void CQPGanttController::IncreaseFontSize() {}

void CQPGanttController::DecreaseFontSize() {}

void CQPGanttController::WriteTaskStyles(IQPTreeItem*, CZRNamedNode&) {}
