#pragma once
// Strategies that work out when and how much an assignment's resource works on its task; one per
// resource type and task kind. Their dates come from a pipeline of decorators: the general rule
// (from the task), dates set explicitly (an edit of the assignment) and the link check.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/kernel/object_manager.h"
#include "framework/kernel/slab_carver.h"
#include "model/resources/assignment_prop.h"

class CQPAssignment;
class CQPAssignRecalcDecorBase;
class CQPTask;
class IQPCalendarMS;

// What the decorators pass along.
struct SQPAssignDecorState {
    int32_t mode = 0;  // the task's scheduling type
    CQPAssignment* assignment = nullptr;
    bool work = false;                        // the resource is a work resource
    const IQPCalendarMS* calendar = nullptr;  // the calendar the assignment's periods follow
    bool startSet = false;
    bool finishSet = false;
    bool valueSet = false;
    double start = 0.0;
    double finish = 0.0;
    double value = 0.0;  // new work
};

class CQPAssignRecalcDecorBase {
public:
    explicit CQPAssignRecalcDecorBase(CZRContextT<ql_ClassID>* context) : context(context) {}
    CQPAssignRecalcDecorBase(const CQPAssignRecalcDecorBase&) = delete;
    CQPAssignRecalcDecorBase& operator=(const CQPAssignRecalcDecorBase&) = delete;
    virtual ~CQPAssignRecalcDecorBase() = default;

    virtual void Reset() { enabled = false; }
    virtual void Enable(bool on) { enabled = on; }
    virtual bool IsEnabled() const { return enabled; }
    virtual bool Apply(SQPAssignDecorState& state) = 0;

    CZRContextT<ql_ClassID>* context;
    bool enabled = false;
};

// Dates from the task's dates: by its scheduling type, or by the date the user fixed last.
class CQPAssignRecalcDecorGeneral : public CQPAssignRecalcDecorBase {
public:
    using CQPAssignRecalcDecorBase::CQPAssignRecalcDecorBase;
    bool Apply(SQPAssignDecorState& state) override;

    bool useSchedulingType = true;
};

// Dates set on the assignment; both dates change its work instead of its span.
class CQPAssignRecalcDecorSetSFD : public CQPAssignRecalcDecorBase {
public:
    using CQPAssignRecalcDecorBase::CQPAssignRecalcDecorBase;
    void Reset() override;
    bool Apply(SQPAssignDecorState& state) override;

    bool hasStart = false;
    bool hasFinish = false;
    double start = 0.0;
    double finish = 0.0;
};

// Never earlier than the task's link limits.
class CQPAssignRecalcDecorCheckLink : public CQPAssignRecalcDecorBase {
public:
    using CQPAssignRecalcDecorBase::CQPAssignRecalcDecorBase;
    void Reset() override;
    bool Apply(SQPAssignDecorState& state) override;
    // Without limits given: the task's own, from the link manager (once per run).
    void Resolve(CQPAssignment* assignment);

    bool resolved = false;

    bool hasES = false;
    bool hasEF = false;
    double ES = 0.0;
    double EF = 0.0;
};

// The single nodes of one hash map, carved from slabs and handed round again once given back,
// so a map refilled on every delivery does not go to the general heap for each entry. Arrays
// (the bucket table) and nodes larger than a block go to the general heap.
class CQPRecalcNodePool {
public:
    CQPRecalcNodePool() = default;
    CQPRecalcNodePool(const CQPRecalcNodePool&) = delete;
    CQPRecalcNodePool& operator=(const CQPRecalcNodePool&) = delete;

    static constexpr size_t kBlockBytes = 144;

    void* Take() { return carver_.Take(0, kBlockBytes); }
    void Give(void* block) { carver_.Give(block, 0, kBlockBytes); }

private:
    hmp::framework::SlabCarver carver_{64 * 1024, 1};
};

template <class T>
class CQPRecalcNodeAllocatorT {
public:
    using value_type = T;

    explicit CQPRecalcNodeAllocatorT(CQPRecalcNodePool* pool) : pool_(pool) {}
    template <class U>
    CQPRecalcNodeAllocatorT(const CQPRecalcNodeAllocatorT<U>& other) : pool_(other.Pool()) {}

    T* allocate(size_t count) {
        if (count == 1 && FromPool()) {
            return static_cast<T*>(pool_->Take());
        }
        return std::allocator<T>().allocate(count);
    }
    void deallocate(T* block, size_t count) {
        if (count == 1 && FromPool()) {
            pool_->Give(block);
        } else {
            std::allocator<T>().deallocate(block, count);
        }
    }
    CQPRecalcNodePool* Pool() const { return pool_; }
    friend bool operator==(const CQPRecalcNodeAllocatorT& a, const CQPRecalcNodeAllocatorT& b) {
        return a.pool_ == b.pool_;
    }

private:
    // Blocks are multiples of 16 bytes into slabs from the general heap.
    static constexpr bool FromPool() {
        return sizeof(T) >= 2 * sizeof(void*) && sizeof(T) <= CQPRecalcNodePool::kBlockBytes &&
               alignof(T) <= 16;
    }

    CQPRecalcNodePool* pool_;
};

// Everything a work assignment's recalculation reads, compared bit for bit.
struct SQPAssignRecalcInputs {
    const void* strategy = nullptr;
    const CQPTask* task = nullptr;
    const IQPCalendarMS* calendar = nullptr;
    uint64_t calendarChanges = 0;
    int32_t lastEdited = 0;
    int32_t previouslyEdited = 0;
    uint32_t flags = 0;  // decorators on, their settings, the task's kind
    double taskStart = 0.0;
    double taskFinish = 0.0;
    double units = 0.0;
    double work = 0.0;
    double start = 0.0;  // dates set on the assignment
    double finish = 0.0;
    double ES = 0.0;  // link limits
    double EF = 0.0;

    bool SameAs(const SQPAssignRecalcInputs& other) const;
};

// The inputs of each work assignment's last recalculation that ended where it began (its work
// unchanged), kept while the assignment manager switches them on: during one event delivery, in
// which no undo, redo, rollback or load can put an older record back. A recalculation reading
// the same from the record that one left would write it again, and is skipped.
//
// Outside a delivery, while shared, a work assignment's run also hands the periods it placed to a
// later run of another assignment that reads the same but the task (alike tasks entered in one
// go): the span and periods come from those inputs alone.
struct SQPAssignRecalcMemo {
    SQPAssignRecalcMemo() = default;
    // last's nodes come from nodes, which a copy would not share.
    SQPAssignRecalcMemo(const SQPAssignRecalcMemo&) = delete;
    SQPAssignRecalcMemo& operator=(const SQPAssignRecalcMemo&) = delete;

    bool active = false;
    uint64_t skipped = 0;
    using LastEntry = std::pair<const CQPAssignment* const, SQPAssignRecalcInputs>;
    CQPRecalcNodePool nodes;  // before last, which gives its nodes back to it
    std::unordered_map<const CQPAssignment*, SQPAssignRecalcInputs, std::hash<const CQPAssignment*>,
                       std::equal_to<const CQPAssignment*>, CQPRecalcNodeAllocatorT<LastEntry>>
        last{0, std::hash<const CQPAssignment*>(), std::equal_to<const CQPAssignment*>(),
             CQPRecalcNodeAllocatorT<LastEntry>(&nodes)};

    struct Placed {
        SQPAssignRecalcInputs inputs;  // without the task
        CQPAssignmentProp::PeriodMap periods;
        double total = 0.0;
        double start = 0.0;
        double finish = 0.0;
    };
    int32_t sharedDepth = 0;
    std::unordered_multimap<uint64_t, Placed> placed;  // by a hash of the inputs

    void Switch(bool on) {
        active = on;
        last.clear();
    }
    bool Shared() const { return sharedDepth > 0 && !active; }
    // The placement of a run that read the same but the task, or null.
    const Placed* FindPlaced(const SQPAssignRecalcInputs& inputs) const;
    void AddPlaced(const SQPAssignRecalcInputs& inputs, const CQPAssignmentProp::PeriodMap& periods,
                   double total, double start, double finish);
};

class CQPAssignmentRecalcStrategy {
public:
    // Both defined with the decorators, which the strategy owns.
    explicit CQPAssignmentRecalcStrategy(CZRContextT<ql_ClassID>* context);
    CQPAssignmentRecalcStrategy(const CQPAssignmentRecalcStrategy&) = delete;
    CQPAssignmentRecalcStrategy& operator=(const CQPAssignmentRecalcStrategy&) = delete;
    virtual ~CQPAssignmentRecalcStrategy();

    virtual void Recalc() = 0;

    // notify := 0 and every existing decorator reset.
    void ResetDecorators();
    void SetMode(bool useSchedulingType);
    bool SetLinkLimits(bool hasES, bool hasEF, double ES, double EF);
    void SetDates(bool hasStart, bool hasFinish, double start, double finish);
    // Runs the enabled decorators and sets start and finish from their result.
    void ComputeDates();

    CQPAssignment* assignment = nullptr;  // set by the factory on each request
    int32_t taskKind = 0;                 // the task's kind as the factory found it then
    CZRContextT<ql_ClassID>* context;
    // Non-zero: Recalc compares with the stored values and posts the change events.
    int32_t notify = 0;
    // 0 general, 1 set dates, 2 link check, applied in that order; created on first use.
    static constexpr size_t kDecoratorCount = 3;
    std::array<std::unique_ptr<CQPAssignRecalcDecorBase>, kDecoratorCount> decorators;
    double start = 0.0;  // the span ComputeDates found
    double finish = 0.0;
    SQPAssignRecalcMemo* memo = nullptr;  // set by the factory

protected:
    // False when the strategy's result depends on more than SQPAssignRecalcInputs holds.
    virtual bool Memoizable() const { return false; }
    // The inputs of a recalculation about to run (resolving the link limits); false without
    // the records they come from. calendar is the assignment's (GetAssignmentCalendar).
    bool ReadInputs(SQPAssignRecalcInputs& inputs, const IQPCalendarMS* calendar);
    // ComputeDates with the assignment's calendar already found: nothing in a run changes it.
    void ComputeDates(const IQPCalendarMS* calendar);
    template <class Decor>
    Decor& Decorator(int32_t key);
    // The periods a run computes, kept between runs so they grow in an array already large
    // enough; the record then gets an array of their exact size.
    CQPAssignmentProp::PeriodMap scratch_;
};

class CQPAssignmentRecalcStrategyBase : public CQPAssignmentRecalcStrategy {
public:
    using CQPAssignmentRecalcStrategy::CQPAssignmentRecalcStrategy;

    void Recalc() override;
    virtual double GetRate() const = 0;

private:
    // Finds the span (start, finish) and places the periods at the rate into scratch_ along the
    // assignment's calendar; answers their work.
    double Place(double rate, IQPCalendarMS* calendar);
    // After a run whose work came out other than it went in: whether the next run, reading the
    // new work, finds the same span. Then the inputs take the new work and the span stays.
    bool SpansAgain(SQPAssignRecalcInputs& inputs, const IQPCalendarMS* calendar);
};

// Work resource on an ordinary task: units as a share of full time.
class CQPAssignmentRecalcStrategyWT : public CQPAssignmentRecalcStrategyBase {
public:
    using CQPAssignmentRecalcStrategyBase::CQPAssignmentRecalcStrategyBase;
    double GetRate() const override;

protected:
    bool Memoizable() const override { return true; }
};

// Phases and milestones: the assignment keeps no periods.
class CQPAssignmentRecalcStrategyWP : public CQPAssignmentRecalcStrategyBase {
public:
    using CQPAssignmentRecalcStrategyBase::CQPAssignmentRecalcStrategyBase;
    double GetRate() const override { return 0.0; }
};
class CQPAssignmentRecalcStrategyWM : public CQPAssignmentRecalcStrategyBase {
public:
    using CQPAssignmentRecalcStrategyBase::CQPAssignmentRecalcStrategyBase;
    double GetRate() const override { return 0.0; }
};

// Material on an ordinary task: the quantity spread evenly over the task's working time.
class CQPAssignmentRecalcStrategyMT : public CQPAssignmentRecalcStrategyBase {
public:
    using CQPAssignmentRecalcStrategyBase::CQPAssignmentRecalcStrategyBase;
    void Recalc() override;
    double GetRate() const override { return rate; }

    double rate = 0.0;  // quantity per model day of the task's working time
};

class CQPAssignmentRecalcStrategyMP : public CQPAssignmentRecalcStrategyBase {
public:
    using CQPAssignmentRecalcStrategyBase::CQPAssignmentRecalcStrategyBase;
    double GetRate() const override { return 0.0; }
};
class CQPAssignmentRecalcStrategyMM : public CQPAssignmentRecalcStrategyBase {
public:
    using CQPAssignmentRecalcStrategyBase::CQPAssignmentRecalcStrategyBase;
    double GetRate() const override { return 0.0; }
};

// Hands out the strategy for an assignment's resource type and task kind.
class CQPAssignmentRecalcStrategyFactory {
public:
    explicit CQPAssignmentRecalcStrategyFactory(CZRContextT<ql_ClassID>* context)
        : context_(context) {}
    CQPAssignmentRecalcStrategyFactory(const CQPAssignmentRecalcStrategyFactory&) = delete;
    CQPAssignmentRecalcStrategyFactory& operator=(const CQPAssignmentRecalcStrategyFactory&) =
        delete;
    virtual ~CQPAssignmentRecalcStrategyFactory();

    // Null without an assignment.
    CQPAssignmentRecalcStrategy* GetStrategy(CQPAssignment* assignment);
    SQPAssignRecalcMemo& Memo() { return memo_; }

private:
    SQPAssignRecalcMemo memo_;
    // By resource type (work 0, other 3) plus task kind.
    std::array<std::unique_ptr<CQPAssignmentRecalcStrategy>, 6> strategies_;
    CZRContextT<ql_ClassID>* context_;
};

namespace hmp::model {

// The calendar an assignment's periods follow: its work resource's own calendar, else the
// document's default calendar.
IQPCalendarMS* GetAssignmentCalendar(const CQPAssignment* assignment);
// The task's scheduling type (0 none, 1 finish drives, 2 start drives, 3 both dates fixed) and
// the date its user fixed last (1 start, 2 finish), from its edit history.
int32_t TaskSchedulingType(const CQPTask* task);
int32_t TaskLastEditedDate(const CQPTask* task);

}  // namespace hmp::model
