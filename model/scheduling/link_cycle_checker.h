#pragma once
// Admission checks of links and outline placements: whether a new dependency would close a cycle
// or join a task to one above or below it in the outline, and which project two tasks share.

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/kernel/kernel_object.h"
#include "model/object_refs.h"

class CQPTask;
class CQPLink;
class CQPProject;
class IQPTreeItem;
class IQPTask;
class CQPDependencyGraph;

class IQPLinkCycleChecker {
public:
    virtual ~IQPLinkCycleChecker() = default;
    // 5 when either argument is null, 1 when placing the task under the item is refused, else 0.
    virtual int32_t CheckOutlinePlacement(IQPTreeItem* object, IQPTask* target,
                                          int32_t position) = 0;
    // 1 when a link from -> to is refused (the same task, one below the other in the outline, or
    // a cycle), else 0. The graph first takes the pending events (none is delivered).
    virtual int32_t CheckLinkCycle(CQPTask* from, CQPTask* to, int32_t type, CQPLink* link) = 0;
    // A project that holds both tasks of the link, or null.
    virtual CQPProject* CheckLinkProjects(CQPLink* link) = 0;
};

// The algorithms, without data.
class CQPLinkCycleCheckerBase {
public:
    virtual ~CQPLinkCycleCheckerBase() = default;

    // Whether target is reachable from any of the start tasks along graph edges, or a walk from
    // them runs into a loop of the graph. Iterative, and each task is searched once.
    static bool HasPath(const CQPDependencyGraph& graph, const CQPTask* target,
                        const std::vector<CQPTask*>& starts);
    // The leaf tasks at and below the task in its own outline (the task itself when it has no
    // children).
    static std::vector<CQPTask*> Leaves(CQPTask* task);
};

class CQPLinkCycleCheckerExProp : public CZRStateUndoObjectData {};

class CQPLinkCycleCheckerEx : public IQPLinkCycleChecker,
                              public CQPLinkCycleCheckerBase,
                              public CZRKernelObject<ql_ClassID> {
public:
    explicit CQPLinkCycleCheckerEx(CZRContextT<ql_ClassID>* context)
        : CZRKernelObject<ql_ClassID>(context) {}
    static CZRObjectT<ql_ClassID>* Create(CZRContextT<ql_ClassID>* context);

    ql_ClassID GetClassID() const override { return kQPClassLinkCycleCheckerEx; }
    bool IsKindOfClass(ql_ClassID id) const override { return id == kQPClassLinkCycleCheckerEx; }
    void Serialize(CZRArch&) override {}
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQPLinkCycleCheckerExProp>();
    }

    int32_t CheckOutlinePlacement(IQPTreeItem* object, IQPTask* target, int32_t position) override;
    int32_t CheckLinkCycle(CQPTask* from, CQPTask* to, int32_t type, CQPLink* link) override;
    CQPProject* CheckLinkProjects(CQPLink* link) override;

private:
    void FlushEvents();
};
