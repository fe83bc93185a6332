#pragma once
// Row data of one task in the sheet views. Filters read the row's values through the
// filter base.

#include "framework/services/filter.h"
#include "model/tasks/task_interface.h"

class CQPTaskData : public CZRFilterUserData {
public:
    explicit CQPTaskData(IQPTask* task) : m_task(task) {}

    IQPTask* GetTask() const { return m_task; }

private:
    IQPTask* m_task;
};
