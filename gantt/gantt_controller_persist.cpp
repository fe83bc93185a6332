// The controller's part of the Gantt view data's section.

#include "gantt/gantt_controller.h"

void CQPGanttController::Serialize(CZRArch&) {}

void CQPGanttController::AfterSerialize(CZRArch&, bool) {}
