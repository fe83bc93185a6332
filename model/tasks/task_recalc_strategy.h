#pragma once
// Strategies that work out one task's scheduled dates, duration and cost; one per task kind.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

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
    virtual void RecalcCost(std::span<CQPAssignment* const> assignments) = 0;
    virtual void RecalcDates() = 0;
    virtual void RecalcFromAssignments(std::span<CQPAssignment* const> assignments) = 0;
    virtual bool IsApplicable() const = 0;

private:
    // The run's assignments, kept between runs so that their array is reused; a run inside
    // another takes an array of its own.
    std::vector<CQPAssignment*> assignments_;
    bool running_ = false;
};

// Ordinary task: dates from the entered values, the scheduling type and the link limits, or
// from its work-resource assignments; cost from its assignments.
class CQPTaskRecalcStrategyTask : public CQPTaskRecalcStrategyTM {
public:
    using CQPTaskRecalcStrategyTM::CQPTaskRecalcStrategyTM;

    void RecalcCost(std::span<CQPAssignment* const> assignments) override;
    void RecalcDates() override;
    void RecalcFromAssignments(std::span<CQPAssignment* const> assignments) override;
    bool IsApplicable() const override;
};

// Phase: rolls up its children's dates, durations, costs and completion.
class CQPTaskRecalcStrategyPhase : public CQPTaskRecalcStrategyTM {
public:
    using CQPTaskRecalcStrategyTM::CQPTaskRecalcStrategyTM;

    void RecalcCost(std::span<CQPAssignment* const> assignments) override;
    void RecalcDates() override;
    void RecalcFromAssignments(std::span<CQPAssignment* const> assignments) override;
    bool IsApplicable() const override;
};

// Milestone: one date on a working moment (or at the very end of a day's working time), no
// duration, and assignments without work.
class CQPTaskRecalcStrategyMilstone : public CQPTaskRecalcStrategyTM {
public:
    using CQPTaskRecalcStrategyTM::CQPTaskRecalcStrategyTM;

    void RecalcCost(std::span<CQPAssignment* const> assignments) override;
    void RecalcDates() override;
    void RecalcFromAssignments(std::span<CQPAssignment* const> assignments) override;
    bool IsApplicable() const override;
};

// One strategy per task kind (0 task, 1 phase, 2 milestone), made on first request and kept.
// Other kinds answer null and their tasks are left as they stand; a strategy put in for one is
// dropped.
class CQPTaskRecalcStrategyFactory {
public:
    explicit CQPTaskRecalcStrategyFactory(CZRContextT<ql_ClassID>* context) : context_(context) {}
    CQPTaskRecalcStrategyFactory(const CQPTaskRecalcStrategyFactory&) = delete;
    CQPTaskRecalcStrategyFactory& operator=(const CQPTaskRecalcStrategyFactory&) = delete;
    virtual ~CQPTaskRecalcStrategyFactory() = default;

    // The strategy of the task's kind; it does not set the strategy's task.
    CQPTaskRecalcStrategy* GetStrategy(const CQPTask* task);
    // Puts a strategy in place of the one made for the kind (null: the kind's own one again).
    void SetStrategy(int32_t kind, std::unique_ptr<CQPTaskRecalcStrategy> strategy);

private:
    CZRContextT<ql_ClassID>* context_;
    std::array<std::unique_ptr<CQPTaskRecalcStrategy>, 3> strategies_;  // by kind
};

namespace hmp::model {

// Length of the time in which a work profile's running rate (date -> change of rate, as
// CQPTaskManager::BuildWorkProfile makes it) is above the tolerance.
double BusyLength(const std::map<double, double>& profile);

}  // namespace hmp::model
