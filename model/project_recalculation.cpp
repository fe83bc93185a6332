/*
 * Recalculates projects through the task manager when the last load read an older document, and
 * does nothing without one.
 */
#include "model/project_recalculation.h"

#include "model/tasks/task_manager.h"

bool NeedsProjectRecalculation(const CZRObjectManagerT<ql_ClassID>& objects) {
    const int32_t version = objects.GetLoadedFormatVersion();
    // Versions 0 to 9 need the recalculation; a negative version or 10 and above does not.
    return version >= 0 && version < kQPFirstCriticalPathVersion;
}

void RecalculateProjects(CZRObjectManagerT<ql_ClassID>& objects) {
    if (CQPTaskManager* tasks = GetTaskManagerObject(&objects)) {
        tasks->RecalculateProject();
    }
}

void RecalculateOlderDocument(CZRObjectManagerT<ql_ClassID>* objects) {
    if (objects != nullptr && NeedsProjectRecalculation(*objects)) {
        RecalculateProjects(*objects);
    }
}
