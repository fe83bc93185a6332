#include "model/scheduling/link_cycle_checker.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory_resource>
#include <set>
#include <span>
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

namespace {

// The search state of each task by object id: an open-addressed table that a search fills once
// and drops, without a node per task.
class SearchMarks {
public:
    explicit SearchMarks(std::pmr::memory_resource* memory) : slots_(16, Slot{}, memory) {}

    enum Mark : uint8_t { kNone = 0, kOnPath = 1, kFinished = 2 };

    Mark Get(int32_t id) const {
        const Slot& slot = slots_[Find(id)];
        return slot.used ? slot.mark : kNone;
    }
    void Set(int32_t id, Mark mark) {
        size_t at = Find(id);
        if (!slots_[at].used) {
            if (2 * (used_ + 1) > slots_.size()) {
                Grow();
                at = Find(id);
            }
            slots_[at].used = true;
            slots_[at].id = id;
            ++used_;
        }
        slots_[at].mark = mark;
    }

private:
    struct Slot {
        int32_t id = 0;
        Mark mark = kNone;
        bool used = false;
    };
    size_t Find(int32_t id) const {
        const size_t mask = slots_.size() - 1;
        size_t at = (static_cast<uint32_t>(id) * 0x9E3779B1u) & mask;
        while (slots_[at].used && slots_[at].id != id) {
            at = (at + 1) & mask;
        }
        return at;
    }
    void Grow() {
        std::pmr::vector<Slot> old(2 * slots_.size(), Slot{}, slots_.get_allocator());
        old.swap(slots_);
        for (const Slot& slot : old) {
            if (slot.used) {
                slots_[Find(slot.id)] = slot;
            }
        }
    }

    std::pmr::vector<Slot> slots_;
    size_t used_ = 0;
};

}  // namespace

namespace {

enum class ChainAnswer { kNoPath, kPath, kUnknown };

// The search from one task while every task on the way has at most one edge leaving it, as a
// leaf's way up the outline has: no marks and no lists. Unknown where the way forks, an edge
// leads nowhere, or it runs longer than a few steps, which the whole search then settles.
ChainAnswer FollowChain(const CQPDependencyGraph& graph, const CQPTask* target,
                        const CQPTask* start) {
    constexpr int kSteps = 8;
    const CQPTask* task = start;
    for (int step = 0; step < kSteps; ++step) {
        if (task == target) {
            return ChainAnswer::kPath;
        }
        const CQPTask* next = nullptr;
        int edges = 0;
        graph.ForEachEdgeFrom(task, [&](const CQPGraphItem& edge) {
            next = edge.to;
            ++edges;
        });
        if (edges == 0) {
            return ChainAnswer::kNoPath;
        }
        if (edges > 1 || next == nullptr) {
            return ChainAnswer::kUnknown;
        }
        task = next;
    }
    return ChainAnswer::kUnknown;
}

bool HasPathFrom(const CQPDependencyGraph& graph, const CQPTask* target,
                 std::span<CQPTask* const> starts) {
    if (starts.size() == 1 && starts[0] != nullptr) {
        const ChainAnswer answer = FollowChain(graph, target, starts[0]);
        if (answer != ChainAnswer::kUnknown) {
            return answer == ChainAnswer::kPath;
        }
    }
    // Depth first without recursion. A task on the current path that is reached again closes a
    // loop (refused, as the walk has always done); a task whose search finished found nothing
    // and is not searched again, which gives the same answer in linear time. The tasks still to
    // try of every open task share one list; a task's own run starts at its frame's `next`.
    // A search mostly stays within a few tasks: its lists start on the stack.
    std::array<std::byte, 1024> buffer;
    std::pmr::monotonic_buffer_resource arena(buffer.data(), buffer.size());
    SearchMarks marks(&arena);
    if (target != nullptr) {
        marks.Set(target->GetObjectID(), SearchMarks::kOnPath);
    }
    struct Frame {
        const CQPTask* task;
        size_t next;
    };
    std::pmr::vector<Frame> stack(&arena);
    std::pmr::vector<const CQPTask*> pending(&arena);
    const auto enter = [&](const CQPTask* task) {
        marks.Set(task->GetObjectID(), SearchMarks::kOnPath);
        stack.push_back({task, pending.size()});
        const size_t first = pending.size();
        graph.ForEachEdgeFrom(task,
                              [&pending](const CQPGraphItem& edge) { pending.push_back(edge.to); });
        // Tried from the back: the run is reversed so the edges go in creation order.
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
    };
    for (CQPTask* start : starts) {
        if (start == nullptr) {
            continue;
        }
        const SearchMarks::Mark mark = marks.Get(start->GetObjectID());
        if (mark == SearchMarks::kFinished) {
            continue;
        }
        if (mark == SearchMarks::kOnPath) {
            return true;
        }
        enter(start);
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (pending.size() == top.next) {
                marks.Set(top.task->GetObjectID(), SearchMarks::kFinished);
                stack.pop_back();
                continue;
            }
            const CQPTask* next = pending.back();
            pending.pop_back();
            if (next == nullptr) {
                continue;
            }
            if (next == target) {
                return true;
            }
            const SearchMarks::Mark seen = marks.Get(next->GetObjectID());
            if (seen == SearchMarks::kOnPath) {
                return true;
            }
            if (seen == SearchMarks::kNone) {
                enter(next);
            }
        }
    }
    return false;
}

}  // namespace

bool CQPLinkCycleCheckerBase::HasPath(const CQPDependencyGraph& graph, const CQPTask* target,
                                      const std::vector<CQPTask*>& starts) {
    return HasPathFrom(graph, target, starts);
}

std::vector<CQPTask*> CQPLinkCycleCheckerBase::Leaves(CQPTask* task) {
    std::vector<CQPTask*> leaves;
    // Most tasks are leaves or small phases: the walk's bookkeeping starts on the stack.
    std::array<std::byte, 512> buffer;
    std::pmr::monotonic_buffer_resource arena(buffer.data(), buffer.size());
    std::pmr::vector<CQPTask*> stack({task}, &arena);
    std::pmr::set<CQPTask*> seen(&arena);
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
    // any of them. One search over all leaves; a leaf is its own only start.
    const CQPDependencyGraph& graph = dependencies->GetGraph();
    CQPTreeItem* item = to->GetTreeItem();
    if (item == nullptr || item->GetChildCount() == 0) {
        CQPTask* const start = to;
        return HasPathFrom(graph, from, {&start, 1}) ? 1 : 0;
    }
    return HasPath(graph, from, Leaves(to)) ? 1 : 0;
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
