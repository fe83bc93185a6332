#pragma once
// The document's links: admission, creation, changes and deletion inside transactions, the date
// limits links put on a task, and the removal of links the outline no longer allows.

#include <cstdint>
#include <map>
#include <memory>
#include <memory_resource>
#include <set>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/object_refs.h"

#include "framework/kernel/event_manager.h"
#include "framework/kernel/kernel_object.h"
#include "framework/kernel/state_undo_manager.h"
#include "model/manager_list.h"
#include "model/outline/project_events.h"
#include "model/scheduling/link.h"
#include "model/scheduling/link_cycle_checker.h"
#include "model/scheduling/link_manager_interface.h"
#include "model/scheduling/link_manager_prop.h"

class CQPTask;
class CQPTreeItem;
class IQPCalendarMS;

// Admission codes of links.
inline constexpr int32_t kQPLinkDone = 0;
inline constexpr int32_t kQPLinkRefused = 1;  // cycle or outline conflict
inline constexpr int32_t kQPLinkNoSharedProject = 2;
inline constexpr int32_t kQPLinkDuplicate = 3;
inline constexpr int32_t kQPLinkMissingTask = 4;

namespace hmp::model {

// The limits a task's links put on it; a limit counts only with its flag.
struct LinkDateLimits {
    double earliestStart = 0.0;
    bool hasEarliestStart = false;
    double earliestFinish = 0.0;
    bool hasEarliestFinish = false;
};

}  // namespace hmp::model

class CQPLinkManager : public IQPLinkManager,
                       public CZRKernelManager<ql_ClassID>,
                       public CZREventListenerT<CZREventEnum> {
public:
    explicit CQPLinkManager(CZRContextT<ql_ClassID>* context);
    static CZRObjectT<ql_ClassID>* Create(CZRContextT<ql_ClassID>* context);

    ql_ClassID GetClassID() const override { return kQPClassLinkManager; }
    bool IsKindOfClass(ql_ClassID id) const override { return id == kQPClassLinkManager; }
    bool IsDeleted() const override { return CZRKernelManager::IsDeleted(); }
    int32_t GetObjectID() const override { return CZRKernelManager::GetObjectID(); }
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQPLinkManagerProp>();
    }
    // Stores nothing; a kernel of format 1 or below carries an id list that is read and dropped.
    void Serialize(CZRArch& archive) override;
    void GetClassCreators(CreatorMap& creators) override;
    void OnRegistered() override;
    void OnCreated() override;
    void OnObjectsLoaded(std::vector<int32_t> object_ids,
                         std::map<int32_t, int32_t> parameters) override;
    // A load rebinds the links' tasks: the index is built again when next needed.
    void OnEndLoad() override;

    // IQPLinkManager
    int32_t AddLink(IQPTask* from, IQPTask* to, int32_t type, double lag, int32_t lagUnit,
                    bool lagInUnit) override;
    void DeleteLink(IQPTask* from, IQPTask* to, int32_t type) override;
    IQPLink* FindLink(IQPTask* from, IQPTask* to, int32_t type) const override;
    IteratorT<IQPLink*> CreateIterator() override;
    IteratorT<IQPLink*> CreateReverseIterator() override;
    IteratorT<IQPLink*> CreateIteratorByMaster(IQPTask* task) override;
    IteratorT<IQPLink*> CreateReverseIteratorByMaster(IQPTask* task) override;
    IteratorT<IQPLink*> CreateIteratorBySlave(IQPTask* task) override;
    IteratorT<IQPLink*> CreateReverseIteratorBySlave(IQPTask* task) override;
    IteratorT<IQPLink*> CreateIteratorByTask(IQPTask* task) override;
    IteratorT<IQPLink*> CreateReverseIteratorByTask(IQPTask* task) override;

    // The admission test: 0, or the code that refuses the link. The link being changed (or null
    // for a new one) does not count as a duplicate of itself.
    int32_t ValidateLink(CQPTask* from, CQPTask* to, int32_t type, CQPLink* link);
    int32_t SetLinkFromTask(CQPLink* link, CQPTask* task);
    int32_t SetLinkToTask(CQPLink* link, CQPTask* task);
    int32_t SetLinkType(CQPLink* link, int32_t type);
    void SetLinkLag(CQPLink* link, double lag, int32_t unit);
    void SetLinkLagInUnit(CQPLink* link, double value, int32_t unit);

    // The latest start and finish limits of the links that bear on the task (its own and those
    // into a phase above it); false when there is none.
    bool GetLinkDateLimits(CQPTask* task, hmp::model::LinkDateLimits& limits);
    // The limit one link gives its successor: the predecessor's scheduled start (types 0, 1) or
    // finish (types 2, 3) plus the lag in working time on the default calendar. boundsFinish
    // tells whether it limits the finish (types 1, 3) or the start. False for another type.
    bool GetLinkDateLimit(CQPTask* predecessor, int32_t type, double lag, double& limit,
                          bool& boundsFinish);
    // Whether task lies below other in the outline (or other has no item in task's project).
    static bool IsInSubtree(CQPTask* task, CQPTask* other);
    int32_t CheckTaskPlacement(IQPTreeItem* target, IQPTask* task, int32_t position) override;
    IteratorT<CQPLink*> CreateLinkIterator();
    IteratorT<CQPLink*> CreateTaskLinkIterator(CQPTask* task);
    void AddToList(CQPLink* link);
    IQPLinkCycleChecker* GetCycleChecker() const { return checker_; }

    // The listed links with the task at either end, in list order.
    std::vector<CQPLink*> GetTaskLinks(const CQPTask* task) const;
    // Whether a listed link goes into the task.
    bool HasLinkInto(const CQPTask* task) const;
    // The listed links into any of the tasks, in list order.
    std::vector<CQPLink*> GetLinksInto(const std::vector<CQPTask*>& successors) const;
    // The same, in place of what links held.
    void GetLinksInto(std::span<CQPTask* const> successors,
                      std::pmr::vector<CQPLink*>& links) const;
    // After an undo or a redo: brings the index of links by task to the restored list from the
    // links the step switched, when it matched the list before; otherwise it is built again when
    // next read.
    void FollowUndoRedo(const CZRStateUndoManager::TouchedList* touched);
    int32_t GetLinkCount() const;
    // Null outside the list or for an unbound entry.
    CQPLink* GetLinkAt(int32_t index) const;

    int32_t OnBatchBegin(const Batch& batch) override;
    int32_t OnBatchEnd(const Batch& batch) override;
    int32_t OnEvent(const Event& event) override;
    bool TakesEvent(CZREventEnum id) const override;

private:
    const CQPLinkManagerProp* State() const { return ReadStateAs<CQPLinkManagerProp>(); }
    void Begin();
    void End();

    // The listed links by (predecessor, successor) and by either task, so the duplicate test
    // and the walks over a task's links do not walk the list. It lives beside the record and
    // follows it: every change to the list or to a listed link's tasks gives the record a new
    // stamp, and an index whose stamp differs (after an undo, a redo, a rolled-back transaction or
    // a load) is built again from the list.
    using TaskPair = std::pair<const CQPTask*, const CQPTask*>;
    struct TaskPairHash {
        size_t operator()(const TaskPair& pair) const {
            const size_t a = std::hash<const CQPTask*>()(pair.first);
            return a ^ (std::hash<const CQPTask*>()(pair.second) + 0x9e3779b97f4a7c15ULL +
                        (a << 6) + (a >> 2));
        }
    };
    void EnsureIndex() const {
        const CQPLinkManagerProp* prop = State();
        if (prop != nullptr && prop->stamp != indexStamp_) {
            BuildIndex(*prop);
        }
    }
    void BuildIndex(const CQPLinkManagerProp& prop) const;
    IQPCalendarMS* DefaultCalendar() const;
    // GetLinkDateLimit on the given calendar (none: the reference date).
    static bool LinkDateLimit(CQPTask* predecessor, int32_t type, double lag,
                              IQPCalendarMS* calendar, double& limit, bool& boundsFinish);
    // Moves the link's index entry from the old tasks to its current ones.
    void Reindex(CQPLink* link, const CQPTask* oldFrom, const CQPTask* oldTo);
    // Files a listed link that is filed under no tasks yet under its own.
    void File(CQPLink* link);
    void Unindex(CQPLink* link, const CQPTask* from, const CQPTask* to);
    void Index(CQPLink* link);
    bool PatchIndex(const CZRStateUndoManager::TouchedList& touched,
                    const CQPLinkManagerProp& list);
    // A new stamp for the record; the index keeps up when it was current before the change.
    void Restamp(CQPLinkManagerProp* prop, bool indexWasCurrent);
    int32_t OnTaskDeleted(const CQPEventTaskDel& event);
    int32_t OnTreeItemDeleted(const CQPEventTreeItemDel& event);
    int32_t OnShifted(const CQPEventTreeItem& event);
    int32_t OnParentChanged(const CQPEventTreeItemChangeParent& event);
    void Collect(CQPTreeItem* item, std::set<CQPTask*>& moved, std::set<CQPTask*>& below);
    // A link made after outline moves of the same batch is not theirs to delete: the moves
    // collected so far are settled before it joins.
    int32_t OnLinkAdded(const CQPEventLinkAdd& event);
    // Whether the link's first add event of the batch is one not handled yet.
    bool IsAddedAhead(const CQPLink* link) const;
    // Deletes the links that cross the moves collected so far, then forgets the moves.
    void DeleteCrossingLinks();

    IQPLinkCycleChecker* checker_ = nullptr;
    std::set<CQPTask*> shifted_;
    std::set<CQPTask*> belowShifted_;
    std::set<CQPTask*> reparented_;
    std::set<CQPTask*> belowReparented_;
    // The moved items of the batch in event order, collected into the sets above only when a
    // link could cross them: the outline does not change while the batch is handled here.
    std::vector<CQPTreeItem*> pendingShifted_;
    std::vector<CQPTreeItem*> pendingReparented_;
    // The link of each add event of the batch being delivered with the event's number among
    // them, by link and number; addsHandled_ of those events have been handled.
    std::vector<std::pair<const CQPLink*, uint32_t>> addedInBatch_;
    uint32_t addsHandled_ = 0;

    mutable CListOrderT<CQPLink> order_;
    mutable CListedByKeyT<TaskPair, CQPLink, TaskPairHash> byTasks_;
    // Either end; most tasks have a link in and one out.
    mutable CListedByKeyT<const CQPTask*, CQPLink, std::hash<const CQPTask*>, 2> byTask_;
    // The nodes of the two containers below, carved from their own slabs.
    mutable CNodeArena listedNodes_;
    mutable CNodeArena endsNodes_;
    mutable std::unordered_set<int32_t, std::hash<int32_t>, std::equal_to<int32_t>,
                               CNodeAllocatorT<int32_t>>
        listed_{0, std::hash<int32_t>(), std::equal_to<int32_t>(),
                CNodeAllocatorT<int32_t>(&listedNodes_)};  // object ids in the list
    // The tasks each indexed link is filed under; a link keeps its order number after it leaves
    // the list, so an undo that brings it back files it in its old place.
    using EndsEntry = std::pair<const CQPLink* const, TaskPair>;
    mutable std::unordered_map<const CQPLink*, TaskPair, std::hash<const CQPLink*>,
                               std::equal_to<const CQPLink*>, CNodeAllocatorT<EndsEntry>>
        ends_{0, std::hash<const CQPLink*>(), std::equal_to<const CQPLink*>(),
              CNodeAllocatorT<EndsEntry>(&endsNodes_)};
    // The index took a change of a transaction not delivered yet, which a rollback would undo.
    mutable bool indexOpen_ = false;
    mutable int64_t indexStamp_ = -1;  // never a record's stamp until built
    int64_t lastStamp_ = 0;
    // While AddLink creates its link, the list takes it without filing it under its tasks, which
    // it does not have yet; AddLink files it once they are set. The link listed that way.
    bool fileLater_ = false;
    CQPLink* unfiled_ = nullptr;
    // GetLinkDateLimits' list of links, kept so that its calls do not allocate.
    std::pmr::vector<CQPLink*> limitLinks_;
};

// The kernel's link manager as its class, or null.
CQPLinkManager* GetLinkManagerObject(CZRObjectManagerT<ql_ClassID>* object_manager);
