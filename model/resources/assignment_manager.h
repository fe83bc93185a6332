#pragma once
// The kernel's assignment manager: creates, changes and deletes assignments inside transactions
// with their events, has the recalculation strategies place them after every change, answers
// their work and cost over a date range, and follows resource, task and calendar events.

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/object_refs.h"

#include "framework/kernel/event_manager.h"
#include "framework/kernel/kernel_object.h"
#include "model/class_ids.h"
#include "model/manager_list.h"
#include "model/resources/assignment.h"
#include "model/resources/assignment_manager_interface.h"
#include "model/resources/assignment_manager_prop.h"

class CQPAssignmentRecalcStrategyFactory;
class CQPCalendarMS;
class CQPProject;
class CQPResource;

// The earliest start and finish a task's incoming links allow.
struct SQPLinkDateLimits {
    bool hasES = false;
    bool hasEF = false;
    double ES = 0.0;
    double EF = 0.0;
};

class CQPAssignmentManager : public IQPAssignmentManager,
                             public CZRKernelManager<ql_ClassID>,
                             public CZREventListenerT<CZREventEnum> {
public:
    // Answers a task's link limits; false (or no provider) means none.
    using LinkLimitsProvider = std::function<bool(CQPTask* task, SQPLinkDateLimits& limits)>;

    explicit CQPAssignmentManager(CZRContextT<ql_ClassID>* context);
    ~CQPAssignmentManager() override;
    static CZRObjectT<ql_ClassID>* Create(CZRContextT<ql_ClassID>* context);

    ql_ClassID GetClassID() const override { return kQPClassAssignmentManager; }
    bool IsKindOfClass(ql_ClassID id) const override { return id == kQPClassAssignmentManager; }
    bool IsDeleted() const override { return CZRKernelManager::IsDeleted(); }
    int32_t GetObjectID() const override { return CZRKernelManager::GetObjectID(); }
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQPAssignmentManagerProp>();
    }
    // Stores nothing: assignments join the list as they load.
    void Serialize(CZRArch& archive) override;
    void GetClassCreators(CreatorMap& creators) override;
    // Listens to the kernel's events from here on.
    void OnCreated() override;
    void OnBeginLoad() override;
    // Documents before kernel version 5 carry no work or periods: both are made here.
    void OnEndLoad() override;
    // Drops the index built while the assignments were read, before their references were
    // bound, so that the managers hearing of a paste find a pasted task's assignments.
    bool OnCheckLoad() override;

    // IQPAssignmentManager
    IQPAssignment* AddAssignment(IQPResource* resource, IQPTask* task, double units) override;
    void DeleteAssignmentOf(IQPResource* resource, IQPTask* task) override;
    IQPAssignment* FindAssignment(IQPResource* resource, IQPTask* task) const override;
    bool UpdateTaskAssignments(IQPTask* task, bool hasStart, double start, bool hasFinish,
                               double finish) override;
    double GetAssignmentCostInRange(IQPAssignment* assignment, double from,
                                    double to) const override;
    IteratorT<IQPAssignment*> CreateIterator() override;
    IteratorT<IQPAssignment*> CreateReverseIterator() override;
    IteratorT<IQPAssignment*> CreateIteratorByTask(IQPTask* task) override;
    IteratorT<IQPAssignment*> CreateReverseIteratorByTask(IQPTask* task) override;
    IteratorT<IQPAssignment*> CreateIteratorByResource(IQPResource* resource) override;
    IteratorT<IQPAssignment*> CreateReverseIteratorByResource(IQPResource* resource) override;
    IteratorT<IQPAssignment*> CreateIteratorByProject(IQPProject* project,
                                                      bool includeMirrors) override;
    IteratorT<IQPAssignment*> CreateReverseIteratorByProject(IQPProject* project,
                                                             bool includeMirrors) override;
    void OnTaskStartChanged(IQPTask* task, double start) override;
    void OnTaskFinishChanged(IQPTask* task, double finish) override;
    void OnTaskStartAndFinishChanged(IQPTask* task, double start, double finish) override;
    void OnTaskDurationChanged(IQPTask* task, double duration) override;
    void OnTaskStartAndDurationChanged(IQPTask* task, double start, double duration) override;

    CQPAssignment* AddAssignment(CQPResAssignObject* resource, CQPTask* task, double units);
    void DeleteAssignment(CQPAssignment* assignment);
    void DeleteAssignmentOf(CQPResAssignObject* resource, CQPTask* task);
    // The first assignment of the task (list order) whose resource is the resource.
    CQPAssignment* FindAssignment(const CQPResAssignObject* resource, const CQPTask* task) const;
    IteratorT<CQPAssignment*> CreateAssignmentIterator(int32_t direction = 1);
    IteratorT<CQPAssignment*> CreateAssignmentIteratorByTask(CQPTask* task, int32_t direction = 1);
    IteratorT<CQPAssignment*> CreateAssignmentIteratorByResource(CQPResAssignObject* resource,
                                                                 int32_t direction = 1);
    IteratorT<CQPAssignment*> CreateAssignmentIteratorByProject(CQPProject* project,
                                                                bool includeMirrors,
                                                                int32_t direction = 1);
    // The task's assignments, work-resource ones first (in the reverse of list order), the
    // others after them in list order; true when there is a work-resource one.
    bool CollectTaskAssignments(const CQPTask* task, std::list<CQPAssignment*>& out) const;
    // The same appended to out.
    bool CollectTaskAssignments(const CQPTask* task, std::vector<CQPAssignment*>& out) const;
    // The listed assignments of the task, or of the resource, in list order.
    std::vector<CQPAssignment*> GetTaskAssignments(const CQPTask* task) const;
    // The same without a copy, valid until the assignments next change.
    std::span<CQPAssignment* const> TaskAssignments(const CQPTask* task) const;
    // The time in which anybody works on the task, overlaps counted once: the length over which
    // the running sum of the task's work profile (CQPTaskManager::BuildWorkProfile) stays above
    // the tolerance, summed in the profile's order without building it.
    double GetTaskBusyLength(const CQPTask* task) const;
    std::vector<CQPAssignment*> GetResourceAssignments(const CQPResAssignObject* resource) const;

    void AddToList(CQPAssignment* assignment);
    int32_t GetAssignmentCount() const;
    CQPAssignment* GetAssignmentAt(int32_t index) const;

    void SetAssignmentUnits(CQPAssignment* assignment, double units);
    void SetAssignmentResource(CQPAssignment* assignment, CQPResAssignObject* resource);
    void SetAssignmentTask(CQPAssignment* assignment, CQPTask* task);
    // unit as the calendar manager converts it; a material resource's value is a quantity.
    void SetAssignmentWork(CQPAssignment* assignment, double value, int32_t unit);

    // The work (model days or quantity) and cost of the assignment within [from, to].
    double GetAssignmentWork(const CQPAssignment* assignment, double from, double to) const;
    double GetAssignmentCost(const CQPAssignment* assignment, double from, double to) const;

    // Recalculation entry points.
    void RecalcAssignment(CQPAssignment* assignment, int32_t notify, bool useSchedulingType);
    // False for a resource that is not a work resource.
    bool RecalcAssignmentWithLimits(CQPAssignment* assignment, int32_t notify, double ES,
                                    bool hasES, double EF, bool hasEF);
    void SetAssignmentDates(CQPAssignment* assignment, bool hasStart, double start, bool hasFinish,
                            double finish);
    // The list as CollectTaskAssignments builds it: the material ones at its end.
    void RecalcMaterialAssignments(std::span<CQPAssignment* const> assignments);
    // Work from the task's scheduled duration and the units (a work resource, which gets a
    // calendar when it has none) or the units (material); periods are left to a recalculation.
    void InitAssignmentWork(CQPAssignment* assignment);
    // False when the task has no work-resource assignment.
    bool UpdateTaskAssignments(CQPTask* task, bool hasStart, double start, bool hasFinish,
                               double finish);

    // The link limits of a task for the link check; the link manager provides them.
    void SetLinkLimitsProvider(LinkLimitsProvider provider) { link_limits_ = std::move(provider); }
    bool GetLinkLimits(CQPTask* task, SQPLinkDateLimits& limits) const;

    // Listener part.
    // A delivery keeps what each work assignment's recalculation read, so that one reading the
    // same again is skipped; nothing outlives the delivery.
    int32_t OnFlushBegin() override;
    int32_t OnFlushEnd() override;
    int32_t OnBatchBegin(const Batch& batch) override;
    // Recalculations skipped so far because they would have read what the last one did.
    uint64_t GetSkippedRecalculations() const;
    // While open, outside a delivery, a work assignment takes the periods an earlier one placed
    // from the same task dates, units, work, calendar and limits: for a caller that enters many
    // alike assignments at once. They nest; the placements go when the outermost closes.
    void BeginSharedPlacement();
    void EndSharedPlacement();
    int32_t OnBatchEnd(const Batch& batch) override;
    int32_t OnEvent(const Event& event) override;
    // The ids OnEvent acts on.
    bool TakesEvent(CZREventEnum id) const override;

private:
    const CQPAssignmentManagerProp* State() const {
        return ReadStateAs<CQPAssignmentManagerProp>();
    }
    void Begin();
    void End();
    CQPAssignmentRecalcStrategyFactory& Factory();
    void DeleteAll(std::vector<CQPAssignment*> assignments);

    // The listed assignments by task and by resource, so finding them does not walk the list; an
    // assignment of a task and a resource is found in the shorter of the two. The index lives
    // beside the record and follows it: every change to the list or to a listed assignment's
    // task or resource gives the record a new stamp, and an index whose stamp differs (after an
    // undo, a redo, a rolled-back transaction or a load) is built again.
    void EnsureIndex() const;
    // Moves the assignment's index entry from the old task and resource to its current ones.
    void Reindex(CQPAssignment* assignment, const CQPTask* oldTask,
                 const CQPResAssignObject* oldResource);
    // Files a listed assignment that is filed under no task or resource yet under its own.
    void File(CQPAssignment* assignment);
    void Unindex(CQPAssignment* assignment, const CQPTask* task,
                 const CQPResAssignObject* resource);
    void Index(CQPAssignment* assignment);
    // A new stamp for the record; the index keeps up when it was current before the change.
    void Restamp(CQPAssignmentManagerProp* prop, bool indexWasCurrent);

    std::unique_ptr<CQPAssignmentRecalcStrategyFactory> factory_;
    LinkLimitsProvider link_limits_;
    std::set<CQPCalendarMS*> changed_calendars_;
    // Work-profile steps of GetTaskBusyLength: date, rate change and the order they came in.
    struct ProfileStep {
        double date;
        double delta;
        size_t order;
    };
    mutable std::vector<ProfileStep> profile_steps_;
    // Assignments to recalculate at the batch end, in any order and possibly repeated.
    std::vector<CQPAssignment*> marked_;
    // The assignments before the running load.
    std::set<CQPAssignment*> before_load_;

    mutable CListOrderT<CQPAssignment> order_;
    mutable CListedByKeyT<const CQPTask*, CQPAssignment> byTask_;
    mutable CListedByKeyT<const CQPResAssignObject*, CQPAssignment> byResource_;
    CNodeArena listedNodes_;  // before listed_, which gives its nodes back to it
    // The object ids in the list.
    mutable std::unordered_set<int32_t, std::hash<int32_t>, std::equal_to<int32_t>,
                               CNodeAllocatorT<int32_t>>
        listed_{0, std::hash<int32_t>(), std::equal_to<int32_t>(),
                CNodeAllocatorT<int32_t>(&listedNodes_)};
    mutable int64_t indexStamp_ = -1;  // never a record's stamp until built
    int64_t lastStamp_ = 0;
    // While AddAssignment creates its assignment, the list takes it without filing it under its
    // task and resource, which it does not have yet; AddAssignment files it once they are set.
    // The assignment listed that way.
    bool fileLater_ = false;
    CQPAssignment* unfiled_ = nullptr;
};

// The kernel's assignment manager as its class, or null.
CQPAssignmentManager* GetAssignmentManagerObject(CZRObjectManagerT<ql_ClassID>* object_manager);
