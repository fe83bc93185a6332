#pragma once
// Keeps the dependency graph in step with the model: collects the task, outline and link changes
// of each event batch and patches the graph at the batch end; an undo or a redo patches it from
// the objects the step switched; loading rebuilds it.

#include <cstdint>
#include <map>
#include <memory>
#include <memory_resource>
#include <set>
#include <vector>

#include "framework/kernel/broadcaster.h"
#include "framework/kernel/event_manager.h"
#include "framework/kernel/kernel_object.h"
#include "framework/kernel/state_undo_manager.h"
#include "model/outline/project_events.h"
#include "model/scheduling/dependency_graph.h"
#include "model/scheduling/dependency_manager_interface.h"
#include "model/scheduling/dependency_manager_prop.h"
#include "model/tasks/task_marks.h"

class CQPDependencyManager;
class CQPLinkManager;
class CQPTreeItem;

// One link that bears on a task: its predecessor, type and lag in model days.
struct SQPTaskLinkRecord {
    CQPTask* from = nullptr;
    int32_t type = -1;
    double lag = 0.0;
    CQPLink* link = nullptr;
};

// Brings the graph to the state an undo or a redo restored.
class CQPDependencyManagerUndoRedoListener : public CZRListener {
public:
    explicit CQPDependencyManagerUndoRedoListener(CQPDependencyManager* manager)
        : manager_(manager) {}
    bool OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) override;

private:
    CQPDependencyManager* manager_;
};

class CQPDependencyManager : public CZRKernelManager<ql_ClassID>,
                             public CZREventListenerT<CZREventEnum>,
                             public IQPDependencyManager {
public:
    explicit CQPDependencyManager(CZRContextT<ql_ClassID>* context);
    static CZRObjectT<ql_ClassID>* Create(CZRContextT<ql_ClassID>* context);

    ql_ClassID GetClassID() const override { return kQPClassDependencyManager; }
    bool IsKindOfClass(ql_ClassID id) const override { return id == kQPClassDependencyManager; }
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQPDependencyManagerProp>();
    }
    // The graph is never stored; the record's stored fields are.
    void Serialize(CZRArch& archive) override;
    void OnCreated() override;
    // Rebuilds the graph (and, for a kernel older than format 10, recalculates the project
    // through the hook below).
    void OnEndLoad() override;

    // IQPDependencyManager
    bool GetSuccessors(CQPTask* task, hmp::model::TaskLinkList& successors) override;
    bool GetPredecessors(CQPTask* task, hmp::model::TaskLinkList& predecessors) override;
    bool GetStartTasks(std::vector<CQPTask*>& tasks) override;
    bool GetEndTasks(std::vector<CQPTask*>& tasks) override;

    // Builds the graph from the whole model when it is not built yet, or always with force.
    bool BuildGraph(bool force);
    // After an undo or a redo: patches the graph from the objects the step switched when the
    // graph matched the state before it, and builds it again otherwise.
    void FollowUndoRedo(const CZRStateUndoManager::TouchedList* touched);
    // Whole builds so far, so a caller can tell a patch from a build.
    uint64_t GetBuildCount() const { return builds_; }
    // The links that bear on the task: those into it and those into a phase above it, in the
    // link list's order. Returns the count.
    int32_t CollectTaskLinks(CQPTask* task, std::vector<SQPTaskLinkRecord>& records);
    // The same links themselves, in place of what links held.
    int32_t CollectTaskLinks(CQPTask* task, std::pmr::vector<CQPLink*>& links);
    // The current graph, built first.
    const CQPDependencyGraph& GetGraph();
    // Brings the graph up to the events posted so far without delivering them to anyone: a link
    // checked in the middle of a transaction sees the links and tasks added before it, while the
    // other listeners (the recalculation above all) wait for the transaction's end. The events
    // read here are passed over when the batch is delivered.
    void AbsorbPendingEvents();
    // Called after a load of a kernel older than format 10; the task manager's full project
    // recalculation belongs here once it exists.
    void SetOldDocumentRecalculation(void (*recalculate)(CZRObjectManagerT<ql_ClassID>*)) {
        recalculate_old_ = recalculate;
    }

    int32_t OnBatchBegin(const Batch& batch) override;
    int32_t OnBatchEnd(const Batch& batch) override;
    int32_t OnEvent(const Event& event) override;

private:
    CQPDependencyManagerProp* Record() { return GetCurrentStateAs<CQPDependencyManagerProp>(); }
    // The graph of the current state: built again first when the record's stamp says it is
    // another state's.
    CQPDependencyGraph& Graph();
    // Once the graph has changed, the record takes a new stamp, so a rolled-back transaction
    // (which puts the old stamp back) leaves a graph that is built again.
    void StampChanges();
    void AddTaskStructure(CQPTask* task);
    void AddLinkEdges(CQPTask* from, CQPTask* to, CQPLink* link);
    void RemoveLinkEdges(CQPTask* from, CQPTask* to);
    // The leaf tasks that a link into `to` reaches (`to` itself when it is a leaf or from lies
    // inside it), in outline order.
    static std::vector<CQPTask*> LinkTargets(CQPTask* from, CQPTask* to);
    void DetachLinksFromPhase(CQPTreeItem* item);
    void ChangeTask(CQPTask* task);
    void BeginPatch();
    void EndPatch();
    int32_t Handle(const Event& event);
    // Absorbs a lone pending event that adds a link (one link checked after another in a
    // transaction) without a whole patch; false for any other event, left to the patch.
    bool AbsorbAddedLink(const Event& event);
    void ChangeLink(CQPLink* link, int32_t flag, CQPTask* oldFrom, CQPTask* oldTo);
    // False when the step is too large or of a kind the patch does not follow.
    bool PatchUndoRedo(const CZRStateUndoManager::TouchedList& touched);
    // Works the edges entering the task out again as a build makes them.
    void RedoEnteringEdges(CQPTask* task, CQPLinkManager& links, size_t depthLimit);

    int32_t OnTaskAdded(const CQPEventTaskAdd& event);
    int32_t OnTaskDeleted(const CQPEventTaskDel& event);
    int32_t OnParentChanged(const CQPEventTreeItemChangeParent& event);
    int32_t OnTreeItemDeleted(const CQPEventTreeItemDel& event);
    int32_t OnLinkAdded(const CQPEventLinkAdd& event);
    int32_t OnLinkDeleted(const CQPEventLinkDel& event);
    int32_t OnLinkFromChanged(const CQPEventLinkUpdateFrom& event);
    int32_t OnLinkToChanged(const CQPEventLinkUpdateTo& event);

    struct LinkChange {
        CQPLink* link = nullptr;
        int32_t flags = 0;  // 1 added, 2 deleted, 4 predecessor changed, 8 successor changed
        CQPTask* oldFrom = nullptr;
        CQPTask* oldTo = nullptr;
    };

    CIdMarksT<CQPTask> changedTasks_;
    std::map<int32_t, LinkChange> linkChanges_;  // by link object id
    CIdMarksT<CQPTask> unlinked_;                // targets of removed link edges
    std::unique_ptr<CQPDependencyManagerUndoRedoListener> undoListener_;
    CQPDependencyGraph graph_;
    // The events of the pending batch already in the graph, and the batch generation they
    // belong to; and how many of the batch being delivered to pass over.
    size_t absorbed_ = 0;
    uint64_t absorbedGeneration_ = 0;
    size_t passOver_ = 0;
    size_t delivered_ = 0;
    int64_t graphStamp_ = -1;  // the record stamp the graph matches; -1 before the first build
    int64_t lastStamp_ = 0;
    uint64_t stampedChanges_ = 0;  // the graph's change count at its stamp
    uint64_t builds_ = 0;
    // The graph took events of a transaction that has not been delivered yet: should it be
    // rolled back, the graph no longer matches any state until it is built again.
    bool absorbedOpen_ = false;
    void (*recalculate_old_)(CZRObjectManagerT<ql_ClassID>*) = nullptr;
};

// The kernel's dependency manager as its class, or null.
CQPDependencyManager* GetDependencyManagerObject(CZRObjectManagerT<ql_ClassID>* object_manager);
