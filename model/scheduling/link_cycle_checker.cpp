#include "model/scheduling/link_cycle_checker.h"

#include <set>
#include <utility>

#include "framework/kernel/kernel_event_manager.h"
#include "model/outline/project.h"
#include "model/outline/project_manager.h"
#include "model/outline/tree_item.h"
#include "model/scheduling/dependency_manager.h"
#include "model/scheduling/link_manager.h"
#include "model/tasks/task.h"

CZRObjectT<ql_ClassID>* CQPLinkCycleCheckerEx::Create(CZRContextT<ql_ClassID>* context) {
    return new CQPLinkCycleCheckerEx(context);
}

bool CQPLinkCycleCheckerBase::HasPath(const CQPDependencyGraph& graph, const CQPTask* target,
                                      const std::vector<CQPTask*>& starts) {
    // Depth first without recursion. A task on the current path that is reached again closes a
    // loop (refused, as the walk has always done); a task whose search finished found nothing
    // and is not searched again, which gives the same answer in linear time.
    std::set<int32_t> onPath;
    std::set<int32_t> finished;
    if (target != nullptr) {
        onPath.insert(target->GetObjectID());
    }
    struct Frame {
        const CQPTask* task;
        std::vector<const CQPTask*> next;
        size_t index = 0;
    };
    for (CQPTask* start : starts) {
        if (start == nullptr || finished.count(start->GetObjectID()) != 0) {
            continue;
        }
        if (onPath.count(start->GetObjectID()) != 0) {
            return true;
        }
        std::vector<Frame> stack;
        const auto enter = [&](const CQPTask* task) {
            onPath.insert(task->GetObjectID());
            Frame frame{task, {}, 0};
            graph.ForEachEdgeFrom(
                task, [&frame](const CQPGraphItem& edge) { frame.next.push_back(edge.to); });
            stack.push_back(std::move(frame));
        };
        enter(start);
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.index == top.next.size()) {
                onPath.erase(top.task->GetObjectID());
                finished.insert(top.task->GetObjectID());
                stack.pop_back();
                continue;
            }
            const CQPTask* next = top.next[top.index++];
            if (next == nullptr) {
                continue;
            }
            const int32_t id = next->GetObjectID();
            if (next == target || onPath.count(id) != 0) {
                return true;
            }
            if (finished.count(id) == 0) {
                enter(next);
            }
        }
    }
    return false;
}

std::vector<CQPTask*> CQPLinkCycleCheckerBase::Leaves(CQPTask* task) {
    std::vector<CQPTask*> leaves;
    std::vector<CQPTask*> stack{task};
    std::set<CQPTask*> seen;
    while (!stack.empty()) {
        CQPTask* current = stack.back();
        stack.pop_back();
        if (current == nullptr || !seen.insert(current).second) {
            continue;
        }
        CQPTreeItem* item = current->GetTreeItem();
        if (item == nullptr || item->GetChildCount() == 0) {
            leaves.push_back(current);
            continue;
        }
        for (int32_t i = item->GetChildCount() - 1; i >= 0; --i) {
            CQPTreeItem* child = item->GetChildItem(i);
            stack.push_back(child ? child->GetTaskRef() : nullptr);
        }
    }
    return leaves;
}

void CQPLinkCycleCheckerEx::FlushEvents() {
    IZRKernel<ql_ClassID>* kernel = GetKernel();
    if (CZRKernelEventManager* events = kernel ? kernel->GetKernelEventManager() : nullptr) {
        events->Flush();
    }
}

int32_t CQPLinkCycleCheckerEx::CheckLinkCycle(CQPTask* from, CQPTask* to, int32_t /*type*/,
                                              CQPLink* /*link*/) {
    if (from == nullptr || to == nullptr) {
        return 1;
    }
    if (from == to || CQPLinkManager::IsInSubtree(from, to) ||
        CQPLinkManager::IsInSubtree(to, from)) {
        return 1;
    }
    CQPDependencyManager* dependencies = GetDependencyManagerObject(GetObjectManager());
    if (dependencies == nullptr) {
        return 0;
    }
    // The graph takes what the open transaction has changed so far; nothing is delivered, so a
    // transaction that adds many links is scheduled once, when it ends.
    dependencies->AbsorbPendingEvents();
    // A link into a phase reaches every leaf below it: refused when `from` can be reached from
    // any of them. One search over all leaves.
    return HasPath(dependencies->GetGraph(), from, Leaves(to)) ? 1 : 0;
}

namespace {

CQPProject* ProjectOfFirstItem(CQPTreeItemObject* object) {
    CQPTreeItem* item = object ? object->GetTreeItem() : nullptr;
    return item ? item->GetProject() : nullptr;
}

// The steps of the project check for two outline objects.
CQPProject* SharedProjectOf(CQPTreeItemObject* first, CQPTreeItemObject* second) {
    CQPProject* p1 = ProjectOfFirstItem(first);
    CQPProject* p2 = ProjectOfFirstItem(second);
    if (p1 == p2) {
        return p1;
    }
    std::set<CQPProject*> seen{p1, p2};
    for (CQPProject* project : {p1, p2}) {
        CQPTreeItem* item = project ? project->GetTreeItem() : nullptr;
        for (int32_t i = 0; item != nullptr && i < item->GetLinkedItemCount(); ++i) {
            CQPTreeItem* linked = item->GetLinkedTreeItem(i);
            CQPProject* host = linked ? linked->GetProject() : nullptr;
            if (!seen.insert(host).second) {
                return host;
            }
        }
    }
    return nullptr;
}

}  // namespace

CQPProject* CQPLinkCycleCheckerEx::CheckLinkProjects(CQPLink* link) {
    return link ? SharedProjectOf(link->GetFrom(), link->GetTo()) : nullptr;
}

int32_t CQPLinkCycleCheckerEx::CheckOutlinePlacement(IQPTreeItem* object, IQPTask* target,
                                                     int32_t /*position*/) {
    auto* item = dynamic_cast<CQPTreeItem*>(object);
    auto* task = dynamic_cast<CQPTask*>(target);
    if (item == nullptr || task == nullptr) {
        return 5;
    }
    FlushEvents();
    CQPTreeItemObject* owner = item->GetObjectRef();
    if (owner != nullptr && SharedProjectOf(owner->GetTask(), task) != nullptr) {
        return 1;
    }
    auto* projects = dynamic_cast<CQPProjectManager*>(
        GetObjectManager() ? GetObjectManager()->GetManagerByClassID(kQPClassProjectManager)
                           : nullptr);
    if (projects == nullptr) {
        return 0;
    }
    // The projects shown in the item's project, then those shown in the task's project: one
    // in both passes is refused.
    const auto shownIn = [projects](CQPProject* host, std::set<CQPProject*>& set, bool& twice) {
        for (int32_t i = 0, n = projects->GetProjectCount(); host != nullptr && i < n; ++i) {
            CQPProject* project = projects->GetProjectAt(i);
            CQPTask* root = project ? project->GetTask() : nullptr;
            if (root != nullptr && root->GetTreeItemInProject(host) != nullptr &&
                !set.insert(project).second) {
                twice = true;
            }
        }
    };
    std::set<CQPProject*> containing;
    bool twice = false;
    shownIn(item->GetProject(), containing, twice);
    twice = false;
    CQPTreeItem* own = task->GetTreeItem();
    shownIn(own ? own->GetProject() : nullptr, containing, twice);
    return twice ? 1 : 0;
}
