#pragma once
// Row data of one task in the Gantt chart's task sheet: what the in-place editors, the filter
// conditions and the Gantt controller bind to. It holds no value of its own: every accessor
// forwards to the task, each setter running the task's own transaction.

#include <cstdint>
#include <memory>
#include <string>

#include "framework/kernel/kernel.h"
#include "framework/kernel/state_undo_object.h"
#include "framework/services/filter.h"
#include "model/tasks/task_interface.h"
#include "ui/controls/inplace_edit_base.h"

class IQPCalendarManagerMS;

// A duration as the editors exchange it: an amount in a unit (0 minutes, 1 hours, 2 days,
// 3 weeks, 4 months) and the calendar manager that converts it.
struct QPDurationValue {
    double amount = 0.0;
    int32_t unit = 2;
    IQPCalendarManagerMS* calendar_manager = nullptr;  // not owned
};

// Its undo record: no fields, so any two are equal.
class CQPTaskDataProp : public CZRStateUndoObjectData {};

class CQPTaskData : public CZRInplaceEditBaseData,
                    public CZRStateUndoObject,
                    public CZRFilterUserData {
public:
    // Registers with the kernel's undo owner (which then owns the row data) when there is one.
    CQPTaskData(CZRKernel<ql_ClassID>* kernel, IQPTask* task);
    ~CQPTaskData() override;

    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQPTaskDataProp>();
    }

    IQPTask* GetTask() const { return m_task; }

    // Column 1.
    std::u16string GetName() const;
    void SetName(const std::u16string& name);
    // Column 2: the scheduled start; the setter enters a start date.
    double GetStart() const;
    void SetStart(double date);
    // Column 3: the scheduled finish; the setter enters the last second of the given day.
    double GetFinish() const;
    void SetFinish(double date);
    // Column 4: the scheduled duration in the task's unit, with the document's calendar manager.
    QPDurationValue GetDuration() const;
    void SetDuration(const QPDurationValue& value);
    // Column 5: percent; the task keeps a fraction.
    double GetCompletePercent() const;
    void SetCompletePercent(double percent);
    // Column 6 (filters only): the deadline, or 1e-6 when the task has none.
    double GetDeadlineOrNone() const;
    bool HasDeadline() const;
    // Column 7 (filters only).
    double GetCost() const;
    // Column 8.
    double GetBaseCost() const;
    void SetBaseCost(double cost);

private:
    IQPTask* m_task;                  // not owned
    CZRKernel<ql_ClassID>* m_kernel;  // not owned
};
