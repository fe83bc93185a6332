#pragma once
// The kernel's task manager: keeps the list of all tasks, creates and deletes tasks in the
// outline, places tasks in other projects, completes copies and pastes, and carries every task
// setter: compare first, then one transaction, the task's record, the event, the assignments and
// the task's recalculation.
#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/kernel/event_manager.h"
#include "model/object_refs.h"
#include "model/outline/project_events.h"

#include "model/tasks/task.h"
#include "model/tasks/task_manager_interface.h"
#include "model/tasks/task_manager_prop.h"
#include "model/tasks/task_marks.h"
#include "model/tasks/task_recalc_strategy.h"
#include "model/tasks/task_settled_runs.h"

class IQPAssignment;
class IQPAssignmentManager;
class IQPCalendarMS;
class CQPAssignmentManager;
class CQPEventManager;
class CZREventUpdateKernelProp;
struct CQPProjectRecalcScratch;
class CQPDependencyGraph;

// What a caller enters into a task it makes, as the setters would enter it one after another.
struct CQPTaskEntry {
    double date = 0.0;          // the start, or with finishDriven the finish
    bool finishDriven = false;  // SetTaskFinishDate instead of SetTaskStartDate
    double days = 0.0;          // with unit, as SetTaskDuration takes them
    int32_t unit = 2;
    std::u16string* name = nullptr;  // may be moved from; null keeps the numbered name
};

class CQPTaskManager : public IQPTaskManager,
                       public CZRKernelManager<ql_ClassID>,
                       public CZREventListenerT<CZREventEnum> {
public:
    // Date -> change of the work rate at that date.
    using WorkProfile = std::map<double, double>;

    explicit CQPTaskManager(CZRContextT<ql_ClassID>* context);
    ~CQPTaskManager() override;
    static CZRObjectT<ql_ClassID>* Create(CZRContextT<ql_ClassID>* context);

    ql_ClassID GetClassID() const override { return kQPClassTaskManager; }
    bool IsKindOfClass(ql_ClassID id) const override { return id == kQPClassTaskManager; }
    bool IsDeleted() const override { return CZRKernelManager::IsDeleted(); }
    int32_t GetObjectID() const override { return CZRKernelManager::GetObjectID(); }
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQPTaskManagerProp>();
    }
    // Joins the kernel's event delivery.
    void OnCreated() override;
    // The task list: a count, then each task's id (-1 for a reference that no longer resolves).
    void Serialize(CZRArch& archive) override;
    void GetClassCreators(CreatorMap& creators) override { RegisterCreators(creators); }
    void OnSaveObjects(std::vector<int32_t>& object_ids) override { AddRelatedObjects(object_ids); }
    void OnObjectsLoaded(std::vector<int32_t> object_ids,
                         std::map<int32_t, int32_t> parameters) override {
        OnObjectsInserted(object_ids, parameters);
    }

    // IQPTaskManager
    IteratorT<IQPTask*> CreateTaskIterator(bool tasksOnly) override;
    IteratorT<IQPTask*> CreateReverseTaskIterator(bool tasksOnly) override;
    // The model's own walk over the concrete tasks, first to last.
    IteratorT<CQPTask*> CreateConcreteTaskIterator(bool tasksOnly);

    int32_t GetTaskCount() const;
    // Entry i of the task list; null when out of range or the reference is empty.
    CQPTask* GetTaskAt(int32_t i) const;

    // Creation, deletion and placement.
    // A new task standing for the item; the caller holds the transaction.
    CQPTask* CreateTask(CQPTreeItem* treeItem);
    CQPTask* AddChildTask(CQPTask* parent, int32_t index);
    // In a task setup of its own, AddChildTask, then SetTaskStartDate or SetTaskFinishDate and
    // SetTaskDuration with the entry's values, and after the setup SetTaskName: the same task,
    // events and undo step, without the defaults and setter steps the entry overwrites.
    CQPTask* AddChildTask(CQPTask* parent, int32_t index, const CQPTaskEntry& entry);
    // The name the task being created takes (by move) instead of a numbered one; null for none.
    // Asked once by the new task: numbered tells whether the name equals the numbered one it
    // would take.
    std::u16string* TakeCreationName() { return std::exchange(creationName_, nullptr); }
    void SetCreationNameNumbered(bool numbered) { creationNameNumbered_ = numbered; }
    // The task, every task below it and its outline items; the caller holds the transaction.
    void DeleteTask(CQPTask* task);
    void DeleteChildTask(CQPTask* parent, int32_t index);
    // Shows the task's outline under the root of the target item's outline; the task of the new
    // item, or null when nothing was placed.
    CQPTask* InsertTaskIntoProject(CQPTask* task, int32_t position, IQPTreeItem* target);
    bool CollectTaskProjects(CQPTreeItemObject* object, std::vector<CQPProject*>& projects) const;
    bool CollectCommonProjects(CQPTreeItemObject* a, CQPTreeItemObject* b,
                               std::vector<CQPProject*>& projects) const;

    // Copy and paste.
    void RegisterCreators(CreatorMap& creators);
    // Completes a selection of tree items with their tasks, assignments, resources and the links
    // between the chosen tasks.
    void AddRelatedObjects(std::vector<int32_t>& ids);
    // Lists pasted tasks, merges pasted resources with equal existing ones, and has the target
    // outline place the pasted items.
    void OnObjectsInserted(const std::vector<int32_t>& ids,
                           const std::map<int32_t, int32_t>& parameters);
    // Appends the object's id when the object manager knows it and the object belongs to it.
    static bool AddKnownObjectId(std::vector<int32_t>& ids, CZRObjectManagerT<ql_ClassID>* objects,
                                 const CZRObjectT<ql_ClassID>* object);

    // Field changes.
    void SetTaskName(CQPTask* task, const std::u16string& name);
    void SetTaskNote(CQPTask* task, const std::u16string& note);
    void SetTaskHyperlink(CQPTask* task, const std::u16string& hyperlink, int32_t value);
    void SetTaskStartDate(CQPTask* task, double date);
    void SetTaskFinishDate(CQPTask* task, double date);
    void SetTaskDuration(CQPTask* task, double days, int32_t unit);
    void SetTaskDurationInUnit(CQPTask* task, double value, int32_t unit);
    void SetTaskStartAndDuration(CQPTask* task, double start, double days, int32_t unit);
    void SetTaskStartAndFinish(CQPTask* task, double start, double finish);
    void ShiftTask(CQPTask* task, double days);
    // False for a null task or a phase.
    bool SetTaskMilestone(CQPTask* task, bool milestone);
    void SetTaskComplete(CQPTask* task, double fraction);
    void SetTaskCompleteByDate(CQPTask* task, double date);
    double GetTaskCompleteDate(CQPTask* task);
    void SetTaskBaseCost(CQPTask* task, double value);
    void SetTaskCost(CQPTask* task, double value);
    void SetTaskHasDeadline(CQPTask* task, bool hasDeadline);
    void SetTaskDeadline(CQPTask* task, double date);
    // Computed values: no transaction of their own; they run inside the recalculation.
    void SetTaskDesignStartDate(CQPTask* task, double date);
    void SetTaskDesignFinishDate(CQPTask* task, double date);
    void SetTaskDesignDuration(CQPTask* task, double days);
    void SetTaskDesignEarlyStart(CQPTask* task, double date);
    void SetTaskDesignEarlyFinish(CQPTask* task, double date);
    void SetTaskDesignLateStart(CQPTask* task, double date);
    void SetTaskDesignLateFinish(CQPTask* task, double date);
    void SetTaskDesignESEFSlack(CQPTask* task, double days);
    void SetTaskDesignLSLFSlack(CQPTask* task, double days);
    // Always writes and posts, equal or not.
    void SetTaskCriticalPath(CQPTask* task, bool critical);
    // The same, posting through the given event manager (looked up once for a sweep).
    void SetTaskCriticalPath(CQPTask* task, bool critical, CQPEventManager* events);
    double GetTaskCostInRange(CQPTask* task, double from, double to, bool proratedBaseCost);

    // Recalculation: the strategy of the task's kind, in a transaction. keep: the task's
    // work-resource assignments already stand where they belong.
    void RecalculateTask(CQPTask* task, bool keep);
    // While a setup is open, the tasks created in it are recalculated once, when it closes,
    // instead of at each setter that changes their dates: for a caller that makes a task and
    // enters its values at once. Until then their scheduled values are stale: children, shifts
    // and deletion settle a task first, but links and assignments are made after the setup
    // closes. Setups nest; each recalculates the tasks made in it.
    void BeginTaskSetup();
    void EndTaskSetup();
    // Off, the setters recalculate at once inside a setup too; the project comes out the same.
    void SetTaskSetupDeferred(bool deferred) { setupDeferred_ = deferred; }
    // While a memo is open, a recalculation (a setter's or a delivery's) of a plain task without
    // assignments reuses the scheduled values an earlier one computed from the same entered dates,
    // duration, scheduling type and link limits, written through the same setters, so the same
    // events are posted. For a caller that enters many alike tasks in one transaction; a
    // calendar changed through the calendar manager drops the answers so far. Memos nest; the
    // answers go when the outermost closes.
    void BeginRecalcMemo() { ++memoDepth_; }
    void EndRecalcMemo();
    // Made on first use and kept.
    CQPTaskRecalcStrategyFactory* GetRecalcStrategyFactory();
    // Records item as the last edited one; false when it already was.
    bool MarkLastEdited(CQPTask* task, int32_t item);
    // The task's work-resource periods as rate changes; answers their total work. Periods of no
    // length carry no rate and count no work.
    double BuildWorkProfile(CQPTask* task, WorkProfile& profile);
    static void AddToWorkProfile(WorkProfile& profile, double date, double delta);

    // Change tracking: the events of a batch mark tasks, the batch end recalculates each marked
    // task once, and the end of the delivery recalculates the project when asked for.
    int32_t OnBatchBegin(const Batch& batch) override;
    int32_t OnBatchEnd(const Batch& batch) override;
    int32_t OnEvent(const Event& event) override;
    // The ids OnEvent hands to a handler.
    bool TakesEvent(CZREventEnum id) const override;
    int32_t OnFlushBegin() override;
    int32_t OnFlushEnd() override;
    // Marks the task for recalculation at the batch end unless it is null or deleted; the first
    // mark of a batch decides the keep flag.
    void MarkTask(CQPTask* task, bool keep);
    // After a working-calendar change: marks the tasks without work-resource assignments.
    void MarkTasksWithoutWorkAssignments();
    // The critical-path analysis: early and late dates, both slacks and the critical flag of
    // every task.
    void RecalculateProject();
    bool IsRecalculationNeeded() const { return recalculationNeeded_; }
    // A task marked again in the pass after its recalculation, by nothing but that run's own
    // events, is left as the run left it when running it again provably changes nothing: the
    // pass holds no event but the runs' own and calendar notices, no calendar changed, nothing has
    // been posted since, no task it reads from was recalculated after it, its assignments stand
    // as the run left them and the run read nothing it wrote. Off, every marked task is
    // recalculated; the project and the events come out the same.
    void SetRerunSkipping(bool skipping) { rerunSkipping_ = skipping; }

private:
    // The handler's result for an event of the id's own class, or of another class that is a
    // Specific; -1 for one that is not.
    template <class Exact, class Specific>
    int32_t Route(const Event& event, int32_t (CQPTaskManager::*handler)(const Specific&));
    // Inserts without the deleted test.
    void InsertMark(CQPTask* task, bool keep);
    // Marks the far end of every outgoing dependency-graph edge of the task (only those that
    // carry a link, when linksOnly).
    void MarkSuccessors(CQPTask* task, bool linksOnly);
    // Once the marks are taken or the graph changes, the next walks mark again.
    void ForgetMarkedSuccessors();
    double SubtractWork(double finish, double work) const;
    // The batch end's recalculation of a task of this manager, recorded for the next pass, or
    // left out where the run of the last pass still holds.
    void RecalculateMarked(CQPTask* task, bool keep);
    // Whether the task's run of the last pass still holds for a recalculation asked for now.
    bool RunStillHolds(const CQPTask* task, bool keep, const CQPSettledRuns::Run& run);
    // Counts a post of the recalculation's setters against the run being recorded; one about
    // another task is not that run's.
    void NoteRunPost(const CQPTask* task) {
        if (runTask_ != nullptr) {
            if (task == runTask_) {
                ++runPosts_;
            } else {
                recordingValid_ = false;
            }
        }
    }
    // Appends the task's assignments, in the manager's list order, each with its units and work
    // and, with periods, its periods, bit for bit; false without the model's own manager.
    bool CopyAssignmentState(const CQPTask* task, std::vector<uint64_t>& words, bool periods) const;
    // Signed: negative when to lies before from.
    double SignedWorkBetween(double from, double to) const;

    // The passes of RecalculateProject, in order, over the scratch arrays.
    // The listed tasks as nodes, the graph's edges between them, the start and end tasks
    // (stored in the record) and a topological order.
    void BuildRecalcGraph(const CQPDependencyGraph& graph, const CQPTaskManagerProp& prop);
    // The earliest scheduled start of the projects' root tasks.
    double ProjectStartDate() const;
    // Early dates from the predecessors; returns the latest early finish of an end task.
    double ForwardPass(double projectStart);
    // Late dates from the successors, then each phase's late span from its children's.
    void BackwardPass(double projectFinish);
    // Writes the dates, both slacks and the critical flag of every node.
    void WriteSlacksAndCriticalFlags();

    int32_t OnTaskAddedOrDeleted(const CQPEventTask& event);
    int32_t OnTaskNameUpdated(const CQPEventTask& event);
    int32_t OnTaskFieldUpdated(const CQPEventTask& event);
    int32_t OnTreeItemParentChanged(const CQPEventTreeItemChangeParent& event);
    int32_t OnAssignmentAdded(const CQPEventAssignmentAdd& event);
    int32_t OnAssignmentDeleted(const CQPEventAssignmentDel& event);
    int32_t OnAssignmentTaskChanged(const CQPEventAssignmentUpdateTask& event);
    int32_t OnAssignmentUpdated(const CQPEventAssignment& event);
    int32_t OnResourceCostUpdated(const CQPEventResource& event);
    int32_t OnLinkAdded(const CQPEventLinkAdd& event);
    int32_t OnLinkDeleted(const CQPEventLinkDel& event);
    int32_t OnLinkChanged(const CQPEventLink& event);
    int32_t OnLinkTargetChanged(const CQPEventLinkUpdateTo& event);
    int32_t OnWorkingCalendarUpdated(const CQPEventCalendarMS& event);
    int32_t OnKernelPropertyUpdated(const CZREventUpdateKernelProp& event);

    void Begin();
    void End();
    // CreateTask, the task taking the name instead of a numbered one; null: numbered.
    CQPTask* CreateTask(CQPTreeItem* treeItem, std::u16string* name);
    void RemoveFromList(CQPTask* task);
    void AppendToList(CQPTask* task);
    CQPEventManager* Events() const;
    IQPAssignmentManager* Assignments() const;
    IQPCalendarMS* DefaultCalendar() const;
    // Working time on the default calendar; without one, plain time.
    double AddWork(double start, double work) const;
    bool WorkBetween(double from, double to, double& work) const;
    double ToDays(double value, int32_t unit) const;

    // Compare, transaction, write, event: the plain setters.
    template <class Value, class Equal, class Post>
    void SetPlain(CQPTask* task, Value CQPTaskProp::*field, const Value& value, bool own,
                  Equal equal, Post post);

    CQPProjectRecalcScratch& Scratch();
    // The setters' recalculation: at once, or when the open setup closes for a task made in it.
    void RecalculateEdited(CQPTask* task, bool keep);
    // Runs the recalculation a setter asked for of a task in the open setup, now.
    void SettleSetupTask(CQPTask* task);
    // A recalculation through the open memo; false where the memo does not apply.
    bool RecalculateFromMemo(CQPTask* task, bool keep);
    // Notes a scheduled value (0 start, 1 finish, 2 duration, 3 cost) a recalculation being
    // recorded for the memo hands its setter.
    void CaptureScheduled(CQPTask* task, size_t field, double value);

    struct SetupTask {
        CQPTask* task = nullptr;
        bool requested = false;  // a setter asked for a recalculation
        bool keep = false;       // of the last one asked for
    };

    std::unique_ptr<CQPTaskRecalcStrategyFactory> strategies_;
    std::unique_ptr<CQPProjectRecalcScratch> scratch_;
    CIdMarksT<CQPTask> marked_;  // object id -> (task, keep)
    // The tasks of this batch whose successors are marked already, along every edge and along
    // the link edges only, while the graph stays as it was then. A task's field events come
    // several at a time; its successors need marking once.
    CIdMarksT<CQPTask> successorsMarked_;
    CIdMarksT<CQPTask> linkSuccessorsMarked_;
    uint64_t successorsGraphVersion_ = 0;
    // Phases whose roll-up waits for the next pass of the running delivery.
    std::map<int32_t, std::pair<CQPTask*, bool>> deferredPhases_;
    // Set while a project recalculation computes, so its many date steps look the calendar up
    // once.
    IQPCalendarMS* pinnedCalendar_ = nullptr;
    bool workingCalendarChanged_ = false;
    bool recalculationNeeded_ = false;
    // Asked for by a delivery forced inside an open transaction: the project is recalculated at
    // the delivery that ends the outermost transaction, once.
    bool recalculationDeferred_ = false;
    std::vector<SetupTask> setup_;            // the tasks made in the open setups
    std::vector<size_t> setupStarts_;         // where each open setup's tasks begin in setup_
    std::vector<SetupTask> settling_;         // kept for the next closing setup's tasks
    std::u16string* creationName_ = nullptr;  // for the task being created
    bool creationNameNumbered_ = false;
    bool setupDeferred_ = true;
    // The open memo: the entered values (start, finish and duration as bits, scheduling type,
    // link limits) and the scheduled ones (start, finish, duration, cost) they gave.
    using RecalcMemoKey = std::array<uint64_t, 8>;
    using RecalcMemoValue = std::array<double, 4>;
    std::map<RecalcMemoKey, RecalcMemoValue> memo_;
    int32_t memoDepth_ = 0;
    uint64_t memoCalendarChanges_ = 0;  // the calendar manager's count the answers belong to
    struct MemoCapture {
        CQPTask* task = nullptr;
        RecalcMemoValue values{};
        std::array<int32_t, 4> count{};  // calls per value: a complete answer has one of each
    };
    MemoCapture* capture_ = nullptr;
    // The runs of the last batch end while they may still hold, and those of the running one.
    CQPSettledRuns settled_;
    CQPSettledRuns recording_;
    bool recordingValid_ = false;
    uint64_t settledGeneration_ = 0;   // the event manager's batch generation at their batch end
    uint64_t settledCalendars_ = 0;    // the calendar manager's count before their runs
    CQPTask* runTask_ = nullptr;       // the task whose run is being recorded
    int32_t runPosts_ = 0;             // the events its setters posted
    std::vector<uint64_t> runBefore_;  // its assignments as the run found them
    // The model's own assignment manager during a batch end, when it is the kernel's.
    const CQPAssignmentManager* runAssignments_ = nullptr;
    bool rerunSkipping_ = true;
    bool recordRuns_ = true;  // for the rest of the running delivery
    int32_t runsAsked_ = 0;   // runs of the last batch end asked for again in this one
    int32_t runsHeld_ = 0;    // of those, the ones that held
};

// The kernel's task manager as its class, or null.
CQPTaskManager* GetTaskManagerObject(CZRObjectManagerT<ql_ClassID>* object_manager);
