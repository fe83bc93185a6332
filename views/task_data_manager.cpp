/*
 * Keeps the row data of the tasks, leaving the bookkeeping to the shared row manager template.
 * Rows come from single additions, from a sweep over the document's tasks, or from a stored id
 * list.
 */
#include "views/task_data_manager.h"

#include "model/outline/project_events.h"
#include "model/tasks/task.h"
#include "model/tasks/task_manager_interface.h"
#include "views/row_data_manager_p.h"

template class hmp::views::RowDataManager<CQPTaskDataManager, IQPTask, CQPTaskData,
                                          CQPTaskDataManagerProp, CQPEventTaskAdd, CQPEventTaskDel>;

CQPTaskDataManager::CQPTaskDataManager(CZRKernel<ql_ClassID>* kernel) : RowDataManager(kernel) {}

CQPTaskDataManager::~CQPTaskDataManager() = default;

// The lambda captures by reference, so AddRow must run it before returning.
void CQPTaskDataManager::AddTaskData(IQPTask* task) {
    AddRow(task, [&] { return new CQPTaskData(m_kernel, task); });
}

// Offers each task that isn't deleted to AddTaskData; without a kernel or task manager it does
// nothing.
void CQPTaskDataManager::AddMissingTaskData() {
    IQPTaskManager* tasks =
        m_kernel != nullptr ? GetTaskManager(m_kernel->GetObjectManager()) : nullptr;
    if (tasks == nullptr) {
        return;
    }
    for (auto it = tasks->CreateTaskIterator(false); !it.IsDone(); it.Next()) {
        IQPTask* task = it.GetCurrent();
        if (task != nullptr && !task->IsDeleted()) {
            AddTaskData(task);
        }
    }
}

void CQPTaskDataManager::Serialize(CZRArch& archive) {
    if (archive.IsStoring()) {
        WriteIds(archive);
        return;
    }
    // The old rows go before the count is read, so a bad count leaves no rows.
    RemoveAllRows();
    int32_t count = 0;
    if (hmp::views::ReadEntryCount(archive, count, 4)) {
        ReadIds(archive, count);
    }
}
