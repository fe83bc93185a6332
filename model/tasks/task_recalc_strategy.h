#pragma once
// Strategies that work out one task's scheduled dates, duration and cost; one per task kind.

#include <cstdint>
#include <list>

#include "framework/kernel/object_manager.h"

class CQPTask;
class CQPAssignment;

class CQPTaskRecalcStrategy {
public:
    explicit CQPTaskRecalcStrategy(CZRContextT<ql_ClassID>* context) : context(context) {}
    CQPTaskRecalcStrategy(const CQPTaskRecalcStrategy&) = delete;
    CQPTaskRecalcStrategy& operator=(const CQPTaskRecalcStrategy&) = delete;
    virtual ~CQPTaskRecalcStrategy() = default;

    virtual void Recalc() = 0;

    // Set by the caller around one Recalc; null while idle.
    CQPTask* task = nullptr;
    CZRContextT<ql_ClassID>* context;
    // Non-zero: the task's work-resource assignments keep their dates as they stand.
    int32_t assignmentsFixed = 0;
};

// Common base of the three kind strategies. Recalc runs, in one transaction, either
// RecalcFromAssignments (when the task has a work-resource assignment) or RecalcDates, then
// RecalcCost. The assignments come work-resource ones first.
class CQPTaskRecalcStrategyTM : public CQPTaskRecalcStrategy {
public:
    using CQPTaskRecalcStrategy::CQPTaskRecalcStrategy;

    void Recalc() override;
    virtual void RecalcCost(const std::list<CQPAssignment*>& assignments) = 0;
    virtual void RecalcDates() = 0;
    virtual void RecalcFromAssignments(const std::list<CQPAssignment*>& assignments) = 0;
    virtual bool IsApplicable() const = 0;
};
