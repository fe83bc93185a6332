/*
 * Gives a test a kernel in which it can see what an edit of a task sets off, without any dates
 * being computed. The TaskFixture constructor swaps the strategy of each task kind for a
 * RecordingStrategy, so a recalculation ends as one line in recalcs. With assignments asked for,
 * the task manager's calls reach FakeAssignmentManager, which notes updates and date changes in
 * its own list, calls, and answers from the FakeAssignment objects the test has added. Those
 * objects and their periods are read through VectorWalk, which holds a copy, so changing them
 * later does not disturb a walk already begun.
 */
#pragma once
// A project kernel for the task tests: the outline fixture's managers plus the calendar manager
// (standard calendar, 8 hours a day), a recording recalculation strategy for every task kind and,
// on request, a stand-in assignment manager whose assignments and periods the test sets.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/resources/assignment_manager_interface.h"
#include "model/resources/resource_interface.h"
#include "model/scheduling/calendar_manager_ms.h"
#include "tests/model/outline_fixture.h"

namespace task_test {

// A walk over a copy of a vector.
template <class T>
class VectorWalk : public IteratorAlgorithmT<T> {
public:
    explicit VectorWalk(std::vector<T> items) : items_(std::move(items)) {}
    void Clone(std::unique_ptr<IteratorAlgorithmT<T>>& out) const override {
        // Copies the items together with the index, so the clone starts at the current position
        // and then moves independently of this walk.
        out = std::make_unique<VectorWalk>(*this);
    }
    void Next() override { ++index_; }
    // The index is unsigned: stepping back from 0 wraps to the largest size_t, which IsDone
    // reports as past the end. A following Next wraps it to 0 again, the first item.
    void Prev() override { --index_; }
    bool IsDone() const override { return index_ >= items_.size(); }
    T GetCurrent(T& out) const override {
        // Past either end the caller gets a value-initialized T, which is a null pointer in a walk
        // over assignments. The result is both stored in out and returned.
        out = IsDone() ? T{} : items_[index_];
        return out;
    }
    bool IsSamePosition(const IteratorAlgorithmT<T>& other) const override {
        const auto* that = dynamic_cast<const VectorWalk*>(&other);
        // Only the indexes are compared, not the items, so the answer has meaning between walks
        // over the same list, such as a walk and its clone. An iterator of another class is never
        // at the same position.
        return that && that->index_ == index_;
    }

private:
    std::vector<T> items_;
    size_t index_ = 0;
};

// A resource of which only the type matters: the setters drop their values, and cost and work are
// zero whatever the range.
class FakeResource : public IQPResource {
public:
    explicit FakeResource(int32_t type) : type(type) {}
    bool IsDeleted() const override { return false; }
    int32_t GetObjectID() const override { return -1; }
    int32_t SetCalendar(IQPCalendarMS*) override { return 0; }
    IQPCalendarMS* GetCalendar() const override { return nullptr; }
    void SetName(const std::u16string&) override {}
    std::u16string GetName() const override { return u"R"; }
    void SetNote(const std::u16string&) override {}
    std::u16string GetNote() const override { return u""; }
    void SetHyperlink(const std::u16string&) override {}
    std::u16string GetHyperlink() const override { return u""; }
    void SetEmail(const std::u16string&) override {}
    std::u16string GetEmail() const override { return u""; }
    void SetType(int32_t) override {}
    int32_t GetType() const override { return type; }
    void SetStandardRate(double) override {}
    double GetStandardRate() const override { return 0.0; }
    void SetRateUnit(int32_t) override {}
    int32_t GetRateUnit() const override { return 1; }
    void SetCostAccrual(int32_t) override {}
    int32_t GetCostAccrual() const override { return 0; }
    int32_t GetIndex() const override { return -1; }
    double GetCostInProject(double, double, IQPProject*, bool) const override { return 0.0; }
    double GetCostOnTask(double, double, IQPTask*) const override { return 0.0; }
    double GetCost(double, double) const override { return 0.0; }
    double GetWorkInProject(double, double, IQPProject*, bool) const override { return 0.0; }
    double GetWorkOnTask(double, double, IQPTask*) const override { return 0.0; }
    double GetWork(double, double) const override { return 0.0; }
    bool IsOverallocated(double, double) const override { return false; }
    bool GetOverallocations(std::vector<SQPOverallocationPeriod>&) const override { return false; }

    // Set by the constructor and left alone by SetType.
    // FakeAssignmentManager::UpdateTaskAssignments reads it to tell work resources from the
    // others.
    int32_t type;
};

// An assignment whose dates come from the periods the test puts in. Task and resource are plain
// pointers that it does not own, so both must outlive it.
class FakeAssignment : public IQPAssignment {
public:
    FakeAssignment(IQPTask* task, IQPResource* resource) : task(task), resource(resource) {}
    bool IsDeleted() const override { return false; }
    int32_t GetObjectID() const override { return -1; }
    void SetUnits(double) override {}
    double GetUnits() const override { return 100.0; }
    void SetResource(IQPResource* value) override { resource = value; }
    IQPResource* GetResource() const override { return resource; }
    void SetTask(IQPTask*) override {}
    IQPTask* GetTask() const override { return task; }
    void SetWork(double, int32_t) override {}
    double GetWork(int32_t) const override { return 0.0; }
    bool GetStart(double& date) const override {
        // Start is taken from the first period and finish from the last, so the test must add
        // periods in time order. Without periods both dates are 0.0, and the call still returns
        // true.
        date = periods.empty() ? 0.0 : periods.front().start;
        return true;
    }
    bool GetFinish(double& date) const override {
        date = periods.empty() ? 0.0 : periods.back().finish;
        return true;
    }
    IteratorT<SQPManHourPeriod> CreatePeriodIterator() const override {
        return IteratorT<SQPManHourPeriod>(std::make_unique<VectorWalk<SQPManHourPeriod>>(periods));
    }
    IteratorT<SQPManHourPeriod> CreateReversePeriodIterator() const override {
        return IteratorT<SQPManHourPeriod>();
    }

    IQPTask* task;
    IQPResource* resource;
    std::vector<SQPManHourPeriod> periods;
    double cost = 0.0;  // answered for any range
};

// Records what the task manager asks of the assignments.
class FakeAssignmentManager : public IQPAssignmentManager, public CZRKernelManager<ql_ClassID> {
public:
    explicit FakeAssignmentManager(CZRContextT<ql_ClassID>* context)
        : CZRKernelManager<ql_ClassID>(context) {}
    static CZRObjectT<ql_ClassID>* Create(CZRContextT<ql_ClassID>* context) {
        return new FakeAssignmentManager(context);
    }
    ql_ClassID GetClassID() const override { return kQPClassAssignmentManager; }
    bool IsKindOfClass(ql_ClassID id) const override { return id == kQPClassAssignmentManager; }
    // The qualified name picks the kernel manager's answer; an unqualified call here would call
    // this override again without end.
    bool IsDeleted() const override { return CZRKernelManager::IsDeleted(); }
    int32_t GetObjectID() const override { return CZRKernelManager::GetObjectID(); }
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CZRStateUndoObjectData>();
    }
    void Serialize(CZRArch&) override {}

    // The manager keeps ownership. The returned pointer stays valid as more are added, because the
    // vector holds unique_ptr and only those move when it grows. The resource must not be null if
    // the task is to be updated, since UpdateTaskAssignments asks for its type.
    FakeAssignment* Add(IQPTask* task, IQPResource* resource) {
        assignments.push_back(std::make_unique<FakeAssignment>(task, resource));
        return assignments.back().get();
    }

    IQPAssignment* AddAssignment(IQPResource*, IQPTask*, double) override { return nullptr; }
    void DeleteAssignmentOf(IQPResource*, IQPTask*) override {}
    IQPAssignment* FindAssignment(IQPResource*, IQPTask*) const override { return nullptr; }
    bool UpdateTaskAssignments(IQPTask* task, bool hasStart, double start, bool, double) override {
        // Logged on every call, even when hasStart is false. std::to_string writes six decimals,
        // so a start of 45999.25 is recorded as "update:45999.250000".
        calls.push_back("update:" + std::to_string(start));
        bool work = false;
        for (const auto& a : assignments) {
            work = work || (a->task == task && a->resource->GetType() == kQPResourceWork);
        }
        // True needs both a given start and at least one work resource on this task. A task with
        // only material assignments gives false, as does one with a worker but no start.
        return work && hasStart;
    }
    double GetAssignmentCostInRange(IQPAssignment* assignment, double, double) const override {
        // The cast is unchecked: it relies on the assignment being a FakeAssignment, as those made
        // by Add are. A null assignment costs nothing.
        return assignment ? static_cast<FakeAssignment*>(assignment)->cost : 0.0;
    }
    IteratorT<IQPAssignment*> CreateIterator() override { return Walk(nullptr); }
    IteratorT<IQPAssignment*> CreateReverseIterator() override { return {}; }
    IteratorT<IQPAssignment*> CreateIteratorByTask(IQPTask* task) override { return Walk(task); }
    IteratorT<IQPAssignment*> CreateReverseIteratorByTask(IQPTask*) override { return {}; }
    IteratorT<IQPAssignment*> CreateIteratorByResource(IQPResource*) override { return {}; }
    IteratorT<IQPAssignment*> CreateReverseIteratorByResource(IQPResource*) override { return {}; }
    IteratorT<IQPAssignment*> CreateIteratorByProject(IQPProject*, bool) override { return {}; }
    IteratorT<IQPAssignment*> CreateReverseIteratorByProject(IQPProject*, bool) override {
        return {};
    }
    void OnTaskStartChanged(IQPTask*, double) override { calls.emplace_back("start"); }
    void OnTaskFinishChanged(IQPTask*, double) override { calls.emplace_back("finish"); }
    void OnTaskStartAndFinishChanged(IQPTask*, double, double) override {
        calls.emplace_back("start+finish");
    }
    void OnTaskDurationChanged(IQPTask*, double) override { calls.emplace_back("duration"); }
    void OnTaskStartAndDurationChanged(IQPTask*, double, double) override {
        calls.emplace_back("start+duration");
    }

    std::vector<std::unique_ptr<FakeAssignment>> assignments;
    std::vector<std::string> calls;

private:
    // Collects matching assignments in the order they were added. A null task matches all of them,
    // which is how CreateIterator uses it. The walk holds bare pointers, so the assignments must
    // stay in the manager while it is in use.
    IteratorT<IQPAssignment*> Walk(IQPTask* task) {
        std::vector<IQPAssignment*> chosen;
        for (const auto& a : assignments) {
            if (task == nullptr || a->task == task) {
                chosen.push_back(a.get());
            }
        }
        return IteratorT<IQPAssignment*>(
            std::make_unique<VectorWalk<IQPAssignment*>>(std::move(chosen)));
    }
};

// Counts the recalculations the task manager runs, with the keep-assignments flag of each.
class RecordingStrategy : public CQPTaskRecalcStrategy {
public:
    // The log is borrowed, not owned, and must still exist whenever Recalc runs.
    RecordingStrategy(CZRContextT<ql_ClassID>* context, std::vector<std::string>* log)
        : CQPTaskRecalcStrategy(context), log_(log) {}
    void Recalc() override {
        // Writes the task's id and the flag as 1 or 0: object 12 with its assignments kept gives
        // "12:1", and no task at all gives "-1:" and the flag. Nothing on the task is changed, so
        // its scheduled values stay as they were.
        log_->push_back(std::to_string(task ? task->GetObjectID() : -1) + ":" +
                        std::to_string(assignmentsFixed));
    }

private:
    std::vector<std::string>* log_;
};

class TaskFixture : public outline_test::OutlineFixture {
public:
    explicit TaskFixture(bool withAssignments = false) {
        kernel->BeginTransaction();
        Properties()->SetInt(kQPPropHoursPerDay, kQPDefaultHoursPerDay);
        Properties()->SetInt(kQPPropHoursPerWeek, kQPDefaultHoursPerWeek);
        Properties()->SetInt(kQPPropDaysPerMonth, kQPDefaultDaysPerMonth);
        Objects().RegisterClass(kQPClassCalendarManagerMS, &CQPCalendarManagerMS::Create);
        if (withAssignments) {
            Objects().RegisterClass(kQPClassAssignmentManager, &FakeAssignmentManager::Create);
            // Fetched as the concrete class so that a test can reach Add and calls, which the
            // interface lacks.
            assignments = dynamic_cast<FakeAssignmentManager*>(
                Objects().GetManagerByClassID(kQPClassAssignmentManager));
        }
        kernel->EndTransaction();
        CQPTaskRecalcStrategyFactory* factory = Tasks()->GetRecalcStrategyFactory();
        // Kinds 0 to 2 cover the ordinary task, the phase and the milestone. All three strategies
        // share one list, so recalcs keeps the order of runs across kinds.
        for (int32_t kind = 0; kind <= 2; ++kind) {
            factory->SetStrategy(kind, std::make_unique<RecordingStrategy>(
                                           kernel->GetObjectManager()->GetContext(), &recalcs));
        }
        // These tests watch the setters' own recalculations; the change tracking that follows
        // every delivery has tests of its own.
        Tasks()->SetEnabled(false);
        // Comes last so that the setup is not on the undo stack and a test's first undo step is
        // its own edit.
        undo.ClearUndo();
    }

    std::vector<std::string> recalcs;
    // Null unless the fixture was built with assignments. The fixture does not delete it.
    FakeAssignmentManager* assignments = nullptr;
};

}  // namespace task_test
