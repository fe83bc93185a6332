#pragma once
// The assignment the MS Project XML export writes for a task that has none: no resource, full
// units, no work, the task's scheduled dates and no periods.

#include <cstdint>

#include "model/resources/assignment_interface.h"
#include "model/tasks/task_interface.h"

class CQLNullAssignment : public IQPAssignment {
public:
    // `id` is the number the export gave this stand-in.
    CQLNullAssignment(IQPTask* task, int32_t id) : m_task(task), m_id(id) {}

    int32_t GetObjectID() const override { return m_id; }
    bool IsDeleted() const override { return false; }

    void SetUnits(double) override {}
    double GetUnits() const override { return 100.0; }
    void SetResource(IQPResource*) override {}
    IQPResource* GetResource() const override { return nullptr; }
    void SetTask(IQPTask* task) override { m_task = task; }
    IQPTask* GetTask() const override { return m_task; }
    void SetWork(double, int32_t) override {}
    double GetWork(int32_t) const override { return 0.0; }
    bool GetStart(double& date) const override {
        date = m_task != nullptr ? m_task->GetDesignStartDate() : 0.0;
        return true;
    }
    bool GetFinish(double& date) const override {
        date = m_task != nullptr ? m_task->GetDesignFinishDate() : 0.0;
        return true;
    }
    IteratorT<SQPManHourPeriod> CreatePeriodIterator() const override { return {}; }
    IteratorT<SQPManHourPeriod> CreateReversePeriodIterator() const override { return {}; }

private:
    IQPTask* m_task;
    int32_t m_id;
};
