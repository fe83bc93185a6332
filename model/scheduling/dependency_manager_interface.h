#pragma once
// Successor, predecessor, start-task and end-task queries on the dependency graph. Each query
// brings the graph up to date first.

#include <utility>
#include <vector>

#include "framework/kernel/cached_cast.h"
#include "framework/kernel/object_manager.h"
#include "model/class_ids.h"

class CQPTask;
class CQPLink;

namespace hmp::model {
// A neighbouring task and the link of the edge (null for an outline edge).
using TaskLinkList = std::vector<std::pair<CQPTask*, CQPLink*>>;
}  // namespace hmp::model

class IQPDependencyManager {
public:
    virtual ~IQPDependencyManager() = default;
    // The to task and link of every edge leaving the task; true when there is one.
    virtual bool GetSuccessors(CQPTask* task, hmp::model::TaskLinkList& successors) = 0;
    // The from task and link of every edge entering the task.
    virtual bool GetPredecessors(CQPTask* task, hmp::model::TaskLinkList& predecessors) = 0;
    // Tasks with a parent item that no edge enters.
    virtual bool GetStartTasks(std::vector<CQPTask*>& tasks) = 0;
    // Tasks with a parent item that no edge leaves.
    virtual bool GetEndTasks(std::vector<CQPTask*>& tasks) = 0;
};

// The kernel's dependency manager, or null when the kernel has none (the mind-map kernel).
inline IQPDependencyManager* GetDependencyManager(CZRObjectManagerT<ql_ClassID>* object_manager) {
    return object_manager ? hmp::framework::CachedCast<IQPDependencyManager>(
                                object_manager->GetManagerByClassID(kQPClassDependencyManager))
                          : nullptr;
}
