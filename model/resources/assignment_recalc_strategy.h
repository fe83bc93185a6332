#pragma once
// Strategies that work out when and how much an assignment's resource works on its task; one per
// resource type and task kind.

#include <cstdint>
#include <map>
#include <memory>

#include "framework/kernel/object_manager.h"

class CQPAssignment;
class CQPAssignRecalcDecorBase;

class CQPAssignmentRecalcStrategy {
public:
    // Both defined with the decorators, which the strategy owns.
    explicit CQPAssignmentRecalcStrategy(CZRContextT<ql_ClassID>* context);
    CQPAssignmentRecalcStrategy(const CQPAssignmentRecalcStrategy&) = delete;
    CQPAssignmentRecalcStrategy& operator=(const CQPAssignmentRecalcStrategy&) = delete;
    virtual ~CQPAssignmentRecalcStrategy();

    virtual void Recalc() = 0;

    CQPAssignment* assignment = nullptr;  // set by the factory on each request
    CZRContextT<ql_ClassID>* context;
    // Non-zero: Recalc compares with the stored values and posts the change events.
    int32_t notify = 0;
    // 0 general, 1 set dates, 2 link check; created on first use.
    std::map<int32_t, std::unique_ptr<CQPAssignRecalcDecorBase>> decorators;
    double start = 0.0;  // the span ComputeDates found
    double finish = 0.0;
};

class CQPAssignmentRecalcStrategyBase : public CQPAssignmentRecalcStrategy {
public:
    using CQPAssignmentRecalcStrategy::CQPAssignmentRecalcStrategy;

    void Recalc() override;
    virtual double GetRate() const = 0;
};
