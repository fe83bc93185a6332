/*
 * Stands between the cells of the task sheet and a task, converting finish dates, percentages and
 * durations on the way. Nothing is cached, so each getter reads the task afresh. Without a task
 * the getters return neutral values and the setters do nothing.
 */
#include "views/task_data.h"

#include <cmath>

#include "model/scheduling/calendar_manager_ms_interface.h"

namespace {

// What the deadline column reads for a task without a deadline.
constexpr double kNoDeadline = 1e-6;
// Dates count in days, so a second is 1/86400 of one.
constexpr double kOneSecond = 1.0 / 86400.0;

}  // namespace

// A null kernel is allowed: the row then has no undo owner, and its durations carry no calendar
// manager.
CQPTaskData::CQPTaskData(CZRKernel<ql_ClassID>* kernel, IQPTask* task)
    : CZRStateUndoObject(kernel != nullptr ? kernel->GetUndoOwner() : nullptr),
      m_task(task),
      m_kernel(kernel) {}

CQPTaskData::~CQPTaskData() = default;

std::u16string CQPTaskData::GetName() const {
    return m_task != nullptr ? m_task->GetName() : std::u16string();
}

void CQPTaskData::SetName(const std::u16string& name) {
    if (m_task != nullptr) {
        m_task->SetName(name);
    }
}

double CQPTaskData::GetStart() const {
    return m_task != nullptr ? m_task->GetDesignStartDate() : 0.0;
}

void CQPTaskData::SetStart(double date) {
    if (m_task != nullptr) {
        m_task->SetStartDate(date);
    }
}

double CQPTaskData::GetFinish() const {
    return m_task != nullptr ? m_task->GetDesignFinishDate() : 0.0;
}

// Any time of day is dropped: 45000.0 and 45000.6 both become 45001 less one second, 23:59:59 on
// day 45000. NaN and infinities are ignored.
void CQPTaskData::SetFinish(double date) {
    if (m_task != nullptr && std::isfinite(date)) {
        // A finish entered as a day means the end of that day.
        m_task->SetFinishDate(std::floor(date) + 1.0 - kOneSecond);
    }
}

// Without a task this is the default value, 0 in unit 2 (days).
QPDurationValue CQPTaskData::GetDuration() const {
    QPDurationValue value;
    if (m_task == nullptr) {
        return value;
    }
    value.amount = m_task->GetDesignDurationInUnit();
    value.unit = m_task->GetDurationUnit();
    if (m_kernel != nullptr) {
        value.calendar_manager = GetCalendarManager(m_kernel->GetObjectManager());
    }
    return value;
}

// Only amount and unit are used; the value's calendar manager is ignored.
void CQPTaskData::SetDuration(const QPDurationValue& value) {
    if (m_task != nullptr) {
        m_task->SetDurationInUnit(value.amount, value.unit);
    }
}

double CQPTaskData::GetCompletePercent() const {
    return m_task != nullptr ? m_task->GetComplete() * 100.0 : 0.0;
}

// 25 is stored as 0.25. No range check is made here.
void CQPTaskData::SetCompletePercent(double percent) {
    if (m_task != nullptr) {
        m_task->SetComplete(percent * 0.01);
    }
}

// HasDeadline also covers a null task, so the dereference is reached only with a task.
double CQPTaskData::GetDeadlineOrNone() const {
    return HasDeadline() ? m_task->GetDeadline() : kNoDeadline;
}

bool CQPTaskData::HasDeadline() const {
    return m_task != nullptr && m_task->HasDeadline();
}

double CQPTaskData::GetCost() const {
    return m_task != nullptr ? m_task->GetCost() : 0.0;
}

double CQPTaskData::GetBaseCost() const {
    return m_task != nullptr ? m_task->GetBaseCost() : 0.0;
}

void CQPTaskData::SetBaseCost(double cost) {
    if (m_task != nullptr) {
        m_task->SetBaseCost(cost);
    }
}
