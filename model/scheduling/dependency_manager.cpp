#include "model/scheduling/dependency_manager.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <memory_resource>
#include <set>
#include <span>
#include <typeinfo>
#include <utility>
#include <vector>

#include "framework/kernel/cached_cast.h"
#include "framework/kernel/kernel_event_manager.h"
#include "framework/kernel/record_storage.h"
#include "framework/kernel/state_undo_manager.h"
#include "model/kept_manager.h"
#include "model/outline/project.h"
#include "model/outline/project_manager.h"
#include "model/outline/tree_item.h"
#include "model/scheduling/link_manager.h"
#include "model/tasks/task.h"
#include "model/tasks/task_manager.h"

namespace {

CQPTreeItem* OwnItem(CQPTask* task) {
    return task ? task->GetTreeItem() : nullptr;
}

bool HasChildren(CQPTask* task) {
    CQPTreeItem* item = OwnItem(task);
    return item != nullptr && item->GetChildCount() > 0;
}

bool Gone(const CQPTask* task) {
    return task == nullptr || task->IsDeleted();
}

// Whether the link into a phase reaches the task: the task's item in the phase's project lies
// below the phase's own item.
bool InsidePhase(CQPTask* task, CQPTask* phase) {
    CQPTreeItem* phaseItem = OwnItem(phase);
    if (task == nullptr || phaseItem == nullptr || phaseItem->GetChildCount() == 0) {
        return false;
    }
    auto* item = hmp::framework::CachedCast<CQPTreeItem>(
        task->GetTreeItemInProject(phaseItem->GetProject()));
    return item != nullptr && item != phaseItem && item->HasAncestor(phaseItem);
}

// Every phase above the task in the projects it is in (through its own item and its mirrors):
// the tasks whose own items lie above one of the task's items, each once.
template <class Visit>
void ForEachEnclosingPhase(CQPTask* task, Visit visit) {
    CQPTreeItem* own = OwnItem(task);
    if (own == nullptr) {
        return;
    }
    // Each item is walked once (mirrors share ancestors; a damaged outline may loop): the first
    // few in a list, the rest of a deep outline in a set.
    constexpr size_t kListed = 16;
    // Most tasks have one item in a shallow outline: its ancestors are gathered in a fixed list,
    // and only a mirrored task or a deeper outline takes the walk below.
    if (own->GetLinkedItemCount() == 0) {
        std::array<CQPTreeItem*, kListed> chain;
        size_t depth = 0;
        CQPTreeItem* up = own->GetParentItem();
        for (; up != nullptr && depth < kListed; up = up->GetParentItem()) {
            if (std::find(chain.begin(), chain.begin() + depth, up) != chain.begin() + depth) {
                up = nullptr;  // a loop: every item of it is listed
                break;
            }
            chain[depth++] = up;
        }
        if (up == nullptr) {
            for (size_t i = 0; i < depth; ++i) {
                CQPTask* phase = chain[i]->GetTaskRef();
                if (phase != nullptr && OwnItem(phase) == chain[i]) {
                    visit(phase);
                }
            }
            return;
        }
    }
    // Outlines are shallow: the walk's bookkeeping stays on the stack unless one is not.
    std::array<std::byte, 2048> buffer;
    std::pmr::monotonic_buffer_resource arena(buffer.data(), buffer.size());
    std::pmr::vector<CQPTreeItem*> items(&arena);
    const int32_t linkedCount = own->GetLinkedItemCount();
    items.reserve(static_cast<size_t>(linkedCount) + 1);
    items.push_back(own);
    for (int32_t i = 0; i < linkedCount; ++i) {
        items.push_back(own->GetLinkedTreeItem(i));
    }
    std::pmr::vector<CQPTreeItem*> listed(&arena);
    listed.reserve(kListed);
    std::pmr::set<CQPTreeItem*> seen(&arena);
    const auto firstVisit = [&](CQPTreeItem* up) {
        if (seen.empty()) {
            if (std::find(listed.begin(), listed.end(), up) != listed.end()) {
                return false;
            }
            if (listed.size() < kListed) {
                listed.push_back(up);
                return true;
            }
            seen.insert(listed.begin(), listed.end());
        }
        return seen.insert(up).second;
    };
    for (CQPTreeItem* item : items) {
        for (CQPTreeItem* up = item ? item->GetParentItem() : nullptr;
             up != nullptr && firstVisit(up); up = up->GetParentItem()) {
            CQPTask* phase = up->GetTaskRef();
            if (phase != nullptr && OwnItem(phase) == up) {
                visit(phase);
            }
        }
    }
}

// Tasks by object id, so a patch runs in the same order from one run to the next.
using TaskSet = std::map<int32_t, CQPTask*>;

void Put(TaskSet& tasks, CQPTask* task) {
    if (task != nullptr) {
        tasks.emplace(task->GetObjectID(), task);
    }
}

// The task of the item above the task's own item, or null.
CQPTask* ParentTask(CQPTask* task) {
    CQPTreeItem* own = OwnItem(task);
    CQPTreeItem* parent = own ? own->GetParentItem() : nullptr;
    return parent ? parent->GetTaskRef() : nullptr;
}

// Whether the walk down from `to` that spreads a link from `from` over the leaves stops at the
// task (LinkTargets holds it): the task lies below `to`, no phase on the way holds `from`, and
// the task is a leaf or holds it. False for an outline deeper than the limit (a damaged one).
bool Reaches(CQPTask* from, CQPTask* to, CQPTask* task, size_t limit) {
    if (HasChildren(task) && !CQPLinkManager::IsInSubtree(from, task)) {
        return false;
    }
    for (CQPTask* at = task; at != to; --limit) {
        at = ParentTask(at);
        if (at == nullptr || limit == 0 || CQPLinkManager::IsInSubtree(from, at)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool CQPDependencyManagerUndoRedoListener::OnNotify(CZRBroadcaster* /*broadcaster*/,
                                                    CZRNotification* message) {
    const auto* undo = dynamic_cast<CZRStateUndoNotification*>(message);
    if (undo == nullptr || (undo->GetCode() != 0 && undo->GetCode() != 1)) {
        return false;
    }
    manager_->FollowUndoRedo(undo->GetTouchedList());
    return true;
}

CQPDependencyManager::CQPDependencyManager(CZRContextT<ql_ClassID>* context)
    : CZRKernelManager<ql_ClassID>(context),
      undoListener_(std::make_unique<CQPDependencyManagerUndoRedoListener>(this)) {
    IZRKernel<ql_ClassID>* kernel = GetKernel();
    if (CZRStateUndoManager* undo = kernel ? kernel->GetUndoOwner() : nullptr) {
        undoListener_->AddBroadcaster(undo);
    }
}

CZRObjectT<ql_ClassID>* CQPDependencyManager::Create(CZRContextT<ql_ClassID>* context) {
    return new CQPDependencyManager(context);
}

void CQPDependencyManager::Serialize(CZRArch& archive) {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    if (CQPDependencyManagerProp* prop = Record(); objects != nullptr && prop != nullptr) {
        hmp::framework::SerializeFields(archive, *objects, CQPDependencyManagerProp::Fields(*prop));
    }
}

void CQPDependencyManager::OnCreated() {
    if (IZRKernel<ql_ClassID>* kernel = GetKernel()) {
        kernel->GetKernelEventManager()->AddListener(this);
    }
}

void CQPDependencyManager::OnEndLoad() {
    BuildGraph(true);
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    if (objects != nullptr && objects->GetLoadedFormatVersion() < 10 && recalculate_old_) {
        recalculate_old_(objects);
    }
}

// --- Queries --------------------------------------------------------------------------------

bool CQPDependencyManager::GetSuccessors(CQPTask* task, hmp::model::TaskLinkList& successors) {
    BuildGraph(false);
    successors.clear();
    Graph().ForEachEdgeFrom(task, [&successors](const CQPGraphItem& edge) {
        successors.emplace_back(edge.to, edge.link);
    });
    return !successors.empty();
}

bool CQPDependencyManager::GetPredecessors(CQPTask* task, hmp::model::TaskLinkList& predecessors) {
    BuildGraph(false);
    predecessors.clear();
    Graph().ForEachEdgeTo(task, [&predecessors](const CQPGraphItem& edge) {
        predecessors.emplace_back(edge.from, edge.link);
    });
    return !predecessors.empty();
}

namespace {

// The task manager's tasks whose own item has a parent.
template <class Test>
bool CollectTasks(CZRObjectManagerT<ql_ClassID>* objects, std::vector<CQPTask*>& tasks, Test test) {
    tasks.clear();
    CQPTaskManager* manager = GetTaskManagerObject(objects);
    const auto* list = manager ? manager->GetCurrentStateAs<CQPTaskManagerProp>() : nullptr;
    if (list == nullptr) {
        return false;
    }
    for (const auto& ref : list->tasks) {
        CQPTask* task = ref.Get();
        CQPTreeItem* item = OwnItem(task);
        if (task != nullptr && item != nullptr && !item->IsRoot() && test(task)) {
            tasks.push_back(task);
        }
    }
    return !tasks.empty();
}

}  // namespace

bool CQPDependencyManager::GetStartTasks(std::vector<CQPTask*>& tasks) {
    BuildGraph(false);
    const CQPDependencyGraph& graph = Graph();
    return CollectTasks(GetObjectManager(), tasks,
                        [&graph](CQPTask* task) { return !graph.HasEdgesTo(task); });
}

bool CQPDependencyManager::GetEndTasks(std::vector<CQPTask*>& tasks) {
    BuildGraph(false);
    const CQPDependencyGraph& graph = Graph();
    return CollectTasks(GetObjectManager(), tasks,
                        [&graph](CQPTask* task) { return !graph.HasEdgesFrom(task); });
}

const CQPDependencyGraph& CQPDependencyManager::GetGraph() {
    BuildGraph(false);
    return Graph();
}

int32_t CQPDependencyManager::CollectTaskLinks(CQPTask* task,
                                               std::vector<SQPTaskLinkRecord>& records) {
    records.clear();
    std::array<std::byte, 512> buffer;
    std::pmr::monotonic_buffer_resource arena(buffer.data(), buffer.size());
    std::pmr::vector<CQPLink*> links(&arena);
    CollectTaskLinks(task, links);
    records.reserve(links.size());
    for (CQPLink* link : links) {
        records.push_back(
            SQPTaskLinkRecord{link->GetFrom(), link->GetType(), link->GetLag(), link});
    }
    return static_cast<int32_t>(records.size());
}

int32_t CQPDependencyManager::CollectTaskLinks(CQPTask* task, std::pmr::vector<CQPLink*>& links) {
    links.clear();
    CQPLinkManager* linkManager = GetLinkManagerObject(GetObjectManager());
    if (task == nullptr || linkManager == nullptr) {
        return 0;
    }
    // Links into the task and into the phases it lies in: a few, kept on the stack unless there
    // are more.
    std::array<CQPTask*, 8> fixed;
    size_t count = 0;
    std::vector<CQPTask*> more;
    fixed[count++] = task;
    // Few phases have links into them: that is asked first, the outline after.
    ForEachEnclosingPhase(task, [&](CQPTask* phase) {
        if (linkManager->HasLinkInto(phase) && InsidePhase(task, phase)) {
            if (more.empty() && count < fixed.size()) {
                fixed[count++] = phase;
                return;
            }
            if (more.empty()) {
                more.assign(fixed.begin(), fixed.begin() + static_cast<std::ptrdiff_t>(count));
            }
            more.push_back(phase);
        }
    });
    linkManager->GetLinksInto(more.empty() ? std::span<CQPTask* const>(fixed.data(), count)
                                           : std::span<CQPTask* const>(more),
                              links);
    return static_cast<int32_t>(links.size());
}

// --- Building -------------------------------------------------------------------------------

CQPDependencyGraph& CQPDependencyManager::Graph() {
    const CQPDependencyManagerProp* record = Record();
    if (record != nullptr && record->stamp != graphStamp_) {
        BuildGraph(true);
    }
    return graph_;
}

void CQPDependencyManager::StampChanges() {
    if (graph_.GetChangeCount() == stampedChanges_) {
        return;
    }
    if (CQPDependencyManagerProp* record = Record()) {
        record->stamp = ++lastStamp_;
        graphStamp_ = record->stamp;
    }
    stampedChanges_ = graph_.GetChangeCount();
}

bool CQPDependencyManager::BuildGraph(bool force) {
    CQPDependencyManagerProp* record = Record();
    if (record == nullptr || (record->stamp == graphStamp_ && !force)) {
        return true;
    }
    // Marked as built first: the walks below read the graph through Graph().
    graphStamp_ = record->stamp;
    ++builds_;
    absorbedOpen_ = false;
    graph_.Clear();
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    CQPTaskManager* tasks = GetTaskManagerObject(objects);
    if (const auto* list = tasks ? tasks->GetCurrentStateAs<CQPTaskManagerProp>() : nullptr) {
        for (const auto& ref : list->tasks) {
            if (CQPTask* task = ref.Get()) {
                AddTaskStructure(task);
            }
        }
    }
    if (CQPLinkManager* links = GetLinkManagerObject(objects)) {
        for (int32_t i = 0, n = links->GetLinkCount(); i < n; ++i) {
            CQPLink* link = links->GetLinkAt(i);
            CQPTask* from = link ? link->GetFrom() : nullptr;
            CQPTask* to = link ? link->GetTo() : nullptr;
            if (!Gone(from) && !Gone(to)) {
                AddLinkEdges(from, to, link);
            }
        }
    }
    StampChanges();
    return true;
}

void CQPDependencyManager::FollowUndoRedo(const CZRStateUndoManager::TouchedList* touched) {
    // The patch below reads the links by task.
    if (CQPLinkManager* links = GetLinkManagerObject(GetObjectManager())) {
        links->FollowUndoRedo(touched);
    }
    const CQPDependencyManagerProp* record = Record();
    // An edit of dates or names leaves the graph and its stamp as they are.
    if (record == nullptr || record->stamp == graphStamp_) {
        return;
    }
    if (graphStamp_ < 0 || touched == nullptr || !PatchUndoRedo(*touched)) {
        BuildGraph(true);
    }
}

// The graph is that of the state before the step when the step switched this record away from
// the graph's stamp. The edges that can differ are those entering: the tasks that came back,
// went away or moved to another parent, their old and new parents; and every target, old and
// new, of the links the step switched and of the links into a phase above a moved task, before
// or after the move. Those tasks have their entering edges worked out again as a build makes
// them; the other edges stay.
bool CQPDependencyManager::PatchUndoRedo(const CZRStateUndoManager::TouchedList& touched) {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    auto* projects =
        objects
            ? dynamic_cast<CQPProjectManager*>(objects->GetManagerByClassID(kQPClassProjectManager))
            : nullptr;
    CQPTaskManager* taskManager = GetTaskManagerObject(objects);
    const auto* list = taskManager ? taskManager->ReadStateAs<CQPTaskManagerProp>() : nullptr;
    CQPLinkManager* linkManager = GetLinkManagerObject(objects);
    // Tasks shown in several projects (linked items) reach phases through each other's
    // outlines: such a kernel is built again, as is one that absorbed a transaction which may
    // have been rolled back since.
    if (projects == nullptr || projects->GetProjectCount() > 1 || list == nullptr ||
        linkManager == nullptr || absorbedOpen_) {
        return false;
    }
    // Past a quarter of the tasks, a build costs less.
    const size_t limit = std::max<size_t>(64, list->tasks.size() / 4);
    const size_t depthLimit = list->tasks.size() + 1;

    // The old parents are the graph's outline edges leaving the task.
    const auto oldParents = [this](CQPTask* task, auto visit) {
        graph_.ForEachEdgeFrom(task, [&visit](const CQPGraphItem& edge) {
            if (edge.link == nullptr) {
                visit(edge.to);
            }
        });
    };
    const auto* self = static_cast<const CZRStateUndoObject*>(this);
    bool switched = false;
    TaskSet gone;
    TaskSet moved;
    std::map<int32_t, CQPLink*> links;
    for (const auto& [code, object] : touched) {
        if (object == nullptr) {
            return false;  // destroyed since: what it was is not known
        }
        if (object == self) {
            switched = true;
        } else if (auto* task = dynamic_cast<CQPTask*>(object)) {
            if (code == CZRStateUndoObject::kWentAway || task->IsDeleted()) {
                Put(gone, task);
            } else if (code == CZRStateUndoObject::kCameBack) {
                Put(moved, task);
            }
        } else if (auto* item = dynamic_cast<CQPTreeItem*>(object)) {
            CQPTask* task = item->IsDeleted() ? nullptr : item->GetTaskRef();
            if (Gone(task) || OwnItem(task) != item) {
                continue;
            }
            // Most items a step switches only took a new outline position.
            CQPTask* parent = ParentTask(task);
            int32_t count = 0;
            bool same = false;
            oldParents(task, [&](CQPTask* old) {
                ++count;
                same = same || old == parent;
            });
            if (parent == nullptr ? count != 0 : !(count == 1 && same)) {
                Put(moved, task);
            }
        } else if (auto* link = dynamic_cast<CQPLink*>(object)) {
            links.emplace(link->GetObjectID(), link);
        }
    }
    if (!switched) {
        return false;  // the graph was not that of the state before the step
    }

    TaskSet entering;
    TaskSet phases;  // old and new ancestors of the moved, returned and deleted tasks
    const auto oldAncestors = [&](CQPTask* task) {
        std::vector<CQPTask*> stack{task};
        while (!stack.empty()) {
            CQPTask* at = stack.back();
            stack.pop_back();
            oldParents(at, [&](CQPTask* parent) {
                if (at == task) {
                    Put(entering, parent);
                }
                if (phases.emplace(parent->GetObjectID(), parent).second) {
                    stack.push_back(parent);
                }
            });
        }
    };
    for (const auto& [id, task] : gone) {
        oldAncestors(task);
    }
    for (const auto& [id, task] : moved) {
        Put(entering, task);
        Put(phases, task);
        oldAncestors(task);
        Put(entering, ParentTask(task));
        size_t depth = 0;
        for (CQPTask* up = ParentTask(task); up != nullptr; up = ParentTask(up)) {
            if (++depth > depthLimit) {
                return false;
            }
            Put(phases, up);
        }
        if (entering.size() > limit) {
            return false;
        }
    }
    for (const auto& [id, phase] : phases) {
        if (!Gone(phase)) {
            for (CQPLink* link : linkManager->GetLinksInto({phase})) {
                links.emplace(link->GetObjectID(), link);
            }
        }
    }
    for (const auto& [id, link] : links) {
        graph_.ForEachEdgeOfLink(link,
                                 [&entering](const CQPGraphItem& edge) { Put(entering, edge.to); });
        CQPTask* from = link->IsDeleted() ? nullptr : link->GetFrom();
        CQPTask* to = link->IsDeleted() ? nullptr : link->GetTo();
        if (!Gone(from) && !Gone(to)) {
            for (CQPTask* target : LinkTargets(from, to)) {
                Put(entering, target);
            }
        }
        if (entering.size() > limit) {
            return false;
        }
    }

    graphStamp_ = Record()->stamp;
    for (const auto& [id, task] : gone) {
        graph_.RemoveTask(task);
    }
    for (const auto& [id, task] : entering) {
        if (Gone(task)) {
            graph_.RemoveTask(task);
            continue;
        }
        RedoEnteringEdges(task, *linkManager, depthLimit);
    }
    stampedChanges_ = graph_.GetChangeCount();
    return true;
}

void CQPDependencyManager::RedoEnteringEdges(CQPTask* task, CQPLinkManager& links,
                                             size_t depthLimit) {
    // As a build adds them: the children's outline edges first, then the links in list order;
    // the first edge of a pair stays.
    std::map<int32_t, std::pair<CQPTask*, CQPLink*>> wanted;
    if (CQPTreeItem* own = OwnItem(task)) {
        for (int32_t i = 0, n = own->GetChildCount(); i < n; ++i) {
            CQPTreeItem* child = own->GetChildItem(i);
            CQPTask* from = child ? child->GetTaskRef() : nullptr;
            if (!Gone(from)) {
                wanted.emplace(from->GetObjectID(), std::pair<CQPTask*, CQPLink*>{from, nullptr});
            }
        }
    }
    std::vector<CQPTask*> successors{task};
    ForEachEnclosingPhase(task, [&successors](CQPTask* phase) { successors.push_back(phase); });
    std::pmr::vector<CQPLink*> into;
    links.GetLinksInto(successors, into);
    for (CQPLink* link : into) {
        CQPTask* from = link->GetFrom();
        CQPTask* to = link->GetTo();
        if (!Gone(from) && !Gone(to) && Reaches(from, to, task, depthLimit)) {
            wanted.emplace(from->GetObjectID(), std::pair<CQPTask*, CQPLink*>{from, link});
        }
    }
    std::vector<CQPTask*> stale;
    graph_.ForEachEdgeTo(task, [&](const CQPGraphItem& edge) {
        const auto found = wanted.find(edge.from->GetObjectID());
        if (found == wanted.end() || found->second.second != edge.link) {
            stale.push_back(edge.from);
        } else {
            wanted.erase(found);  // kept as it is
        }
    });
    for (CQPTask* from : stale) {
        graph_.RemoveEdge(from, task);
    }
    for (const auto& [fromId, edge] : wanted) {
        graph_.AddEdge(edge.first, task, edge.second);
    }
}

void CQPDependencyManager::ChangeTask(CQPTask* task) {
    if (task != nullptr) {
        changedTasks_.Insert(task->GetObjectID(), task, false);
    }
}

void CQPDependencyManager::AddTaskStructure(CQPTask* task) {
    CQPTreeItem* own = OwnItem(task);
    ChangeTask(task);
    if (own == nullptr) {
        return;
    }
    // The parents through the task's items, each once; a task has few items.
    std::array<std::byte, 256> buffer;
    std::pmr::monotonic_buffer_resource arena(buffer.data(), buffer.size());
    std::pmr::vector<CQPTask*> parents(&arena);
    const auto add = [&](CQPTreeItem* item) {
        CQPTreeItem* parent = item ? item->GetParentItem() : nullptr;
        CQPTask* object = parent ? parent->GetTaskRef() : nullptr;
        if (object != nullptr &&
            std::find(parents.begin(), parents.end(), object) == parents.end()) {
            parents.push_back(object);
            Graph().AddEdge(task, object, nullptr);
        }
    };
    add(own);
    for (int32_t i = 0; i < own->GetLinkedItemCount(); ++i) {
        add(own->GetLinkedTreeItem(i));
    }
}

std::vector<CQPTask*> CQPDependencyManager::LinkTargets(CQPTask* from, CQPTask* to) {
    std::vector<CQPTask*> targets;
    // Most links go into leaves or small phases: the walk's bookkeeping starts on the stack.
    std::array<std::byte, 512> buffer;
    std::pmr::monotonic_buffer_resource arena(buffer.data(), buffer.size());
    std::pmr::vector<CQPTask*> stack({to}, &arena);
    std::pmr::set<CQPTask*> seen(&arena);  // a damaged outline that loops ends here
    while (!stack.empty()) {
        CQPTask* task = stack.back();
        stack.pop_back();
        if (task == nullptr || !seen.insert(task).second) {
            continue;
        }
        if (!HasChildren(task) || CQPLinkManager::IsInSubtree(from, task)) {
            targets.push_back(task);
            continue;
        }
        CQPTreeItem* item = OwnItem(task);
        for (int32_t i = item->GetChildCount() - 1; i >= 0; --i) {
            CQPTreeItem* child = item->GetChildItem(i);
            stack.push_back(child ? child->GetTaskRef() : nullptr);
        }
    }
    return targets;
}

void CQPDependencyManager::AddLinkEdges(CQPTask* from, CQPTask* to, CQPLink* link) {
    // A link into a leaf, as most are, reaches the leaf alone.
    if (to != nullptr && !HasChildren(to)) {
        Graph().AddEdge(from, to, link);
        return;
    }
    for (CQPTask* target : LinkTargets(from, to)) {
        Graph().AddEdge(from, target, link);
    }
}

void CQPDependencyManager::RemoveLinkEdges(CQPTask* from, CQPTask* to) {
    if (Gone(from) || Gone(to)) {
        for (CQPTask* task : {from, to}) {
            if (task != nullptr && task->IsDeleted()) {
                Graph().RemoveTask(task);
            }
        }
        return;
    }
    // Another link, or the outline, may give the same pair: the targets are worked out again
    // when the batch's patch ends.
    for (CQPTask* target : LinkTargets(from, to)) {
        Graph().RemoveEdge(from, target);
        unlinked_.Insert(target->GetObjectID(), target, false);
    }
}

void CQPDependencyManager::DetachLinksFromPhase(CQPTreeItem* item) {
    CQPTask* phase = item ? item->GetTaskRef() : nullptr;
    if (phase == nullptr || item->GetChildCount() == 0) {
        return;
    }
    std::vector<CQPTask*> sources;
    Graph().ForEachLinkEdgeTo(
        phase, [&sources](const CQPGraphItem& edge) { sources.push_back(edge.from); });
    for (CQPTask* from : sources) {
        Graph().RemoveEdge(from, phase);
    }
}

// --- Events ---------------------------------------------------------------------------------

int32_t CQPDependencyManager::OnEvent(const Event& event) {
    if (delivered_++ < passOver_) {
        return 0;
    }
    return Handle(event);
}

namespace {

// The handler given the event as its class, or -1 for an event of another class under the id.
template <class Specific>
int32_t Route(CQPDependencyManager& manager, const CZREventT<CZREventEnum>& event,
              int32_t (CQPDependencyManager::*handler)(const Specific&)) {
    // Nearly every event is of its id's own class: the type test settles it without the cast.
    if (typeid(event) == typeid(Specific)) {
        return (manager.*handler)(static_cast<const Specific&>(event));
    }
    const auto* specific = hmp::framework::CachedCast<const Specific>(&event);
    return specific ? (manager.*handler)(*specific) : -1;
}

// Whether Handle acts on events of the id; it passes over the others.
bool Handles(CZREventEnum id) {
    switch (static_cast<int32_t>(id)) {
        case CQPEventTaskAdd::kId:
        case CQPEventTaskDel::kId:
        case CQPEventTreeItemChangeParent::kId:
        case CQPEventTreeItemDel::kId:
        case CQPEventLinkAdd::kId:
        case CQPEventLinkDel::kId:
        case CQPEventLinkUpdateFrom::kId:
        case CQPEventLinkUpdateTo::kId:
            return true;
        default:
            return false;
    }
}

}  // namespace

int32_t CQPDependencyManager::Handle(const Event& event) {
    int32_t result = -1;
    // On the value: the model's ids are no enumerators of the type. Ids match exactly.
    switch (static_cast<int32_t>(event.GetEventID())) {
        case CQPEventTaskAdd::kId:
            result = Route(*this, event, &CQPDependencyManager::OnTaskAdded);
            break;
        case CQPEventTaskDel::kId:
            result = Route(*this, event, &CQPDependencyManager::OnTaskDeleted);
            break;
        case CQPEventTreeItemChangeParent::kId:
            result = Route(*this, event, &CQPDependencyManager::OnParentChanged);
            break;
        case CQPEventTreeItemDel::kId:
            result = Route(*this, event, &CQPDependencyManager::OnTreeItemDeleted);
            break;
        case CQPEventLinkAdd::kId:
            result = Route(*this, event, &CQPDependencyManager::OnLinkAdded);
            break;
        case CQPEventLinkDel::kId:
            result = Route(*this, event, &CQPDependencyManager::OnLinkDeleted);
            break;
        case CQPEventLinkUpdateFrom::kId:
            result = Route(*this, event, &CQPDependencyManager::OnLinkFromChanged);
            break;
        case CQPEventLinkUpdateTo::kId:
            result = Route(*this, event, &CQPDependencyManager::OnLinkToChanged);
            break;
        default:
            break;
    }
    StampChanges();
    return result;
}

void CQPDependencyManager::AbsorbPendingEvents() {
    IZRKernel<ql_ClassID>* kernel = GetKernel();
    CZRKernelEventManager* events = kernel ? kernel->GetKernelEventManager() : nullptr;
    // During a delivery the graph takes the events in their turn; a listener that is off would
    // not take them at all.
    if (events == nullptr || events->IsDelivering() || !IsEnabled() || IsSkipped() ||
        GetEventManagers().count(events) == 0) {
        return;
    }
    if (absorbedGeneration_ != events->GetBatchGeneration()) {
        absorbedGeneration_ = events->GetBatchGeneration();
        absorbed_ = 0;
    }
    const Batch& batch = events->GetFirstBatch();
    if (absorbed_ >= batch.size()) {
        return;
    }
    const uint64_t changes = graph_.GetChangeCount();
    if (batch.size() - absorbed_ != 1 || !AbsorbAddedLink(*batch[absorbed_])) {
        BeginPatch();
        // By the ids kept beside the events, block by block: the events Handle passes over, most
        // of a batch that built the tasks, are not read. What Handle makes of an id is asked once
        // per slot. The block's slots are looked up again after each event handled.
        enum : uint8_t { kUnknown, kNo, kYes };
        std::array<uint8_t, 256> takes{};
        size_t i = absorbed_;
        while (i < batch.size()) {
            const size_t base = i / Batch::kBlock * Batch::kBlock;
            const uint8_t* const slots = batch.SlotsOfBlock(i / Batch::kBlock);
            const size_t end = std::min(batch.size(), base + Batch::kBlock);
            for (; i < end; ++i) {
                const uint8_t slot = slots[i - base];
                if (slot == Batch::kOtherIds) {
                    if (Handles(batch.IdAt(i))) {
                        break;
                    }
                    continue;
                }
                if (takes[slot] == kUnknown) {
                    takes[slot] = Handles(batch.SlotId(slot)) ? kYes : kNo;
                }
                if (takes[slot] == kYes) {
                    break;
                }
            }
            if (i < end) {
                Handle(*batch[i]);
                ++i;
            }
        }
        EndPatch();
    }
    absorbed_ = batch.size();
    absorbedOpen_ = absorbedOpen_ || graph_.GetChangeCount() != changes;
}

bool CQPDependencyManager::AbsorbAddedLink(const Event& event) {
    if (static_cast<int32_t>(event.GetEventID()) != CQPEventLinkAdd::kId ||
        typeid(event) != typeid(CQPEventLinkAdd)) {
        return false;
    }
    CQPLink* link = static_cast<const CQPEventLinkAdd&>(event).GetObject();
    if (link == nullptr) {
        return false;
    }
    // What a patch of this one event does: the new link's edges, nothing else changed.
    CQPTask* from = link->GetFrom();
    CQPTask* to = link->GetTo();
    if (!Gone(from) && !Gone(to)) {
        AddLinkEdges(from, to, link);
    }
    StampChanges();
    return true;
}

int32_t CQPDependencyManager::OnTaskAdded(const CQPEventTaskAdd& event) {
    CQPTask* task = event.GetObject();
    CQPTreeItem* item = OwnItem(task);
    if (item != nullptr && item->GetParentItem() != nullptr) {
        DetachLinksFromPhase(item->GetParentItem());
    }
    AddTaskStructure(task);
    return 0;
}

int32_t CQPDependencyManager::OnTaskDeleted(const CQPEventTaskDel& event) {
    Graph().RemoveTask(event.GetObject());
    return 0;
}

int32_t CQPDependencyManager::OnParentChanged(const CQPEventTreeItemChangeParent& event) {
    CQPTreeItem* item = event.GetObject();
    CQPTask* task = item != nullptr && !item->IsDeleted() ? item->GetTaskRef() : nullptr;
    if (task == nullptr) {
        return 0;
    }
    CQPTreeItem* oldParent = event.GetOldParent();
    if (oldParent != nullptr && !oldParent->IsDeleted()) {
        CQPTask* parentTask = oldParent->GetTaskRef();
        if (oldParent->GetChildCount() == 0) {
            ChangeTask(parentTask);
        }
        if (Gone(task) || Gone(parentTask)) {
            for (CQPTask* gone : {task, parentTask}) {
                if (gone != nullptr && gone->IsDeleted()) {
                    Graph().RemoveTask(gone);
                }
            }
        } else {
            Graph().RemoveEdge(task, parentTask);
        }
        BuildGraph(true);
    }
    CQPTreeItem* newParent = event.GetNewParent();
    if (newParent != nullptr && !newParent->IsDeleted()) {
        DetachLinksFromPhase(newParent);
        Graph().AddEdge(task, newParent->GetTaskRef(), nullptr);
        ChangeTask(task);
    }
    return 0;
}

int32_t CQPDependencyManager::OnTreeItemDeleted(const CQPEventTreeItemDel& event) {
    CQPTreeItem* parent = event.GetParent();
    if (parent != nullptr && !parent->IsDeleted() && parent->GetChildCount() == 0) {
        ChangeTask(parent->GetTaskRef());
    }
    return 0;
}

void CQPDependencyManager::ChangeLink(CQPLink* link, int32_t flag, CQPTask* oldFrom,
                                      CQPTask* oldTo) {
    if (link == nullptr) {
        return;
    }
    LinkChange& change = linkChanges_[link->GetObjectID()];
    change.link = link;
    change.flags |= flag;
    if (flag == 2 || flag == 4) {
        change.oldFrom = oldFrom;
    }
    if (flag == 2 || flag == 8) {
        change.oldTo = oldTo;
    }
}

int32_t CQPDependencyManager::OnLinkAdded(const CQPEventLinkAdd& event) {
    ChangeLink(event.GetObject(), 1, nullptr, nullptr);
    return 0;
}

int32_t CQPDependencyManager::OnLinkDeleted(const CQPEventLinkDel& event) {
    ChangeLink(event.GetObject(), 2, event.GetFrom(), event.GetTo());
    return 0;
}

int32_t CQPDependencyManager::OnLinkFromChanged(const CQPEventLinkUpdateFrom& event) {
    ChangeLink(event.GetObject(), 4, event.GetOldValue(), nullptr);
    return 0;
}

int32_t CQPDependencyManager::OnLinkToChanged(const CQPEventLinkUpdateTo& event) {
    ChangeLink(event.GetObject(), 8, nullptr, event.GetOldValue());
    return 0;
}

int32_t CQPDependencyManager::OnBatchBegin(const Batch& batch) {
    IZRKernel<ql_ClassID>* kernel = GetKernel();
    CZRKernelEventManager* events = kernel ? kernel->GetKernelEventManager() : nullptr;
    const bool read = events != nullptr && &batch == &events->GetFirstBatch() &&
                      events->GetBatchGeneration() == absorbedGeneration_;
    passOver_ = read ? std::min(absorbed_, batch.size()) : 0;
    if (read) {
        absorbedOpen_ = false;  // the transaction ended: its changes stay
    }
    delivered_ = 0;
    absorbed_ = 0;
    BeginPatch();
    return 0;
}

int32_t CQPDependencyManager::OnBatchEnd(const Batch& /*batch*/) {
    EndPatch();
    passOver_ = 0;
    delivered_ = 0;
    return 0;
}

void CQPDependencyManager::BeginPatch() {
    changedTasks_.Clear();
    unlinked_.Clear();
    linkChanges_.clear();
}

void CQPDependencyManager::EndPatch() {
    CQPLinkManager* links = GetLinkManagerObject(GetObjectManager());
    if (links != nullptr) {
        // Links into phases reach the changed leaf tasks inside them: a walk up each changed
        // task's outline items, so a rebuild that marks every task stays linear.
        for (const auto& changed : changedTasks_.Take()) {
            CQPTask* task = changed.object;
            if (task->IsDeleted() || OwnItem(task) == nullptr || HasChildren(task)) {
                continue;
            }
            ForEachEnclosingPhase(task, [&](CQPTask* phase) {
                if (!links->HasLinkInto(phase)) {
                    return;
                }
                for (CQPLink* link : links->GetLinksInto({phase})) {
                    CQPTask* from = link->GetFrom();
                    // A predecessor inside the phase keeps its edge into the phase itself.
                    if (!Gone(from) && from != task && !CQPLinkManager::IsInSubtree(from, phase)) {
                        Graph().AddEdge(from, task, link);
                    }
                }
            });
        }
    }
    for (const auto& [id, change] : linkChanges_) {
        if ((change.flags & 2) != 0 && change.oldFrom != nullptr && change.oldTo != nullptr) {
            RemoveLinkEdges(change.oldFrom, change.oldTo);
        }
    }
    for (const auto& [id, change] : linkChanges_) {
        if ((change.flags & 2) != 0) {
            continue;
        }
        CQPTask* from = change.link->GetFrom();
        CQPTask* to = change.link->GetTo();
        if ((change.flags & 1) != 0) {
            if (!Gone(from) && !Gone(to)) {
                AddLinkEdges(from, to, change.link);
            }
            continue;
        }
        CQPTask* oldFrom = (change.flags & 4) != 0 ? change.oldFrom : from;
        CQPTask* oldTo = (change.flags & 4) != 0 ? to : change.oldTo;
        if (oldFrom != nullptr && oldTo != nullptr && !oldFrom->IsDeleted() &&
            !oldTo->IsDeleted()) {
            RemoveLinkEdges(oldFrom, oldTo);
        }
        if (!Gone(from) && !Gone(to)) {
            AddLinkEdges(from, to, change.link);
        }
    }
    if (links != nullptr) {
        const auto* list = [this] {
            CQPTaskManager* tasks = GetTaskManagerObject(GetObjectManager());
            return tasks ? tasks->ReadStateAs<CQPTaskManagerProp>() : nullptr;
        }();
        const size_t depthLimit = list ? list->tasks.size() + 1 : 0;
        for (const auto& entry : unlinked_.Take()) {
            if (!Gone(entry.object)) {
                RedoEnteringEdges(entry.object, *links, depthLimit);
            }
        }
    }
    unlinked_.Clear();
    StampChanges();
}

CQPDependencyManager* GetDependencyManagerObject(CZRObjectManagerT<ql_ClassID>* object_manager) {
    return KeptManager<CQPDependencyManager, kQPClassDependencyManager>(object_manager);
}
