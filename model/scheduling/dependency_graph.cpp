/*
 * Stores edges in two parallel arrays, slots_ for the tasks and link and chains_ for the
 * neighbours, and threads each edge through doubly linked lists made of edge ids. AddEdge appends
 * an edge to the lists of its tasks and link; Erase, which RemoveEdge and RemoveTask end in,
 * unlinks it and blanks its slot. An edge id minus firstEdgeId_ indexes both arrays, so they must
 * grow and be cleared together. Each of these changes also draws a new version.
 */
#include "model/scheduling/dependency_graph.h"

#include <atomic>
#include <vector>

#include "model/scheduling/link.h"
#include "model/tasks/task.h"

int32_t CQPDependencyGraph::IdOf(const CQPTask* task) {
    return task->GetObjectID();
}

int32_t CQPDependencyGraph::IdOf(const CQPLink* link) {
    return link->GetObjectID();
}

namespace {

template <class Object>
int32_t NextIdOf(const Object* object) {
    const auto* manager = object->GetObjectManager();
    return manager != nullptr ? manager->GetNextObjectID() : 0;
}

}  // namespace

int32_t CQPDependencyGraph::IdBound(const CQPTask* task) {
    return NextIdOf(task);
}

int32_t CQPDependencyGraph::IdBound(const CQPLink* link) {
    return NextIdOf(link);
}

CQPDependencyGraph::TaskLists& CQPDependencyGraph::ListsOf(const CQPTask* task, int32_t taskId) {
    if (TaskLists* lists = FindLists(taskId)) {
        return *lists;
    }
    // The slot registered is the index the next emplace_back fills, so this must run before the
    // array grows.
    taskSlots_.Add(taskId, static_cast<int32_t>(taskLists_.size()), IdBound(task));
    return taskLists_.emplace_back();
}

CQPDependencyGraph::Ends& CQPDependencyGraph::ListOf(const CQPLink* link) {
    const int32_t linkId = IdOf(link);
    const int32_t slot = linkSlots_.Find(linkId);
    if (slot != hmp::model::IdSlots::kNone) {
        return linkLists_[static_cast<size_t>(slot)];
    }
    linkSlots_.Add(linkId, static_cast<int32_t>(linkLists_.size()), IdBound(link));
    return linkLists_.emplace_back();
}

uint64_t CQPDependencyGraph::NextVersion() {
    static std::atomic<uint64_t> next{1};
    // Relaxed order is enough: the counter only has to give distinct values and publishes no other
    // data.
    return next.fetch_add(1, std::memory_order_relaxed);
}

void CQPDependencyGraph::Changed() {
    ++changes_;
    version_ = NextVersion();
}

// A pair already joined keeps its existing edge and link, even when another link is passed.
void CQPDependencyGraph::AddEdge(CQPTask* from, CQPTask* to, CQPLink* link) {
    if (from == nullptr || to == nullptr || FindEdge(from, to) != -1) {
        return;
    }
    const int32_t id = nextEdgeId_++;
    Changed();
    const int32_t fromId = IdOf(from);
    const int32_t toId = IdOf(to);
    slots_.push_back(CQPGraphItem{from, to, link});
    Chain& chain = chains_.emplace_back();
    // The ids are kept here so that Erase can find the tasks' lists without reading the task
    // objects.
    chain.fromId = fromId;
    chain.toId = toId;
    ++live_;
    Append(kFrom, ListsOf(from, fromId)[kFrom], id);
    // Looked up after the from task's lists: adding those may move the table.
    TaskLists& entering = ListsOf(to, toId);
    Append(kTo, entering[kTo], id);
    if (link != nullptr) {
        Append(kLinkTo, entering[kLinkTo], id);
        Append(kLink, ListOf(link), id);
    }
}

void CQPDependencyGraph::Append(List list, Ends& ends, int32_t edge) {
    Chain& chain = ChainOf(edge);
    chain.prev[list] = ends.last;
    chain.next[list] = -1;
    if (ends.last != -1) {
        ChainOf(ends.last).next[list] = edge;
    } else {
        ends.first = edge;
    }
    ends.last = edge;
    ++ends.count;
}

// The edge must be on this list. One that is not has -1 on both sides and would reset both ends,
// dropping the whole list. Taking 5 out of 3, 5, 8 sets next of 3 to 8 and prev of 8 to 3.
bool CQPDependencyGraph::Unlink(List list, Ends& ends, int32_t edge) {
    Chain& chain = ChainOf(edge);
    const int32_t prev = chain.prev[list];
    const int32_t next = chain.next[list];
    if (prev != -1) {
        ChainOf(prev).next[list] = next;
    } else {
        ends.first = next;
    }
    if (next != -1) {
        ChainOf(next).prev[list] = prev;
    } else {
        ends.last = prev;
    }
    chain.prev[list] = -1;
    chain.next[list] = -1;
    --ends.count;
    return ends.first == -1;
}

void CQPDependencyGraph::Erase(int32_t edge) {
    const CQPGraphItem* found = Slot(edge);
    if (found == nullptr) {
        return;
    }
    const int32_t from = ChainOf(edge).fromId;
    const int32_t to = ChainOf(edge).toId;
    if (TaskLists* fromLists = FindLists(from)) {
        Unlink(kFrom, (*fromLists)[kFrom], edge);
    }
    if (TaskLists* toLists = FindLists(to)) {
        Unlink(kTo, (*toLists)[kTo], edge);
        if (found->link != nullptr) {
            Unlink(kLinkTo, (*toLists)[kLinkTo], edge);
        }
    }
    if (found->link != nullptr) {
        // The link's id is read from the link itself, so a link must outlive the edges that carry
        // it.
        const int32_t slot = linkSlots_.Find(IdOf(found->link));
        if (slot != hmp::model::IdSlots::kNone) {
            Unlink(kLink, linkLists_[static_cast<size_t>(slot)], edge);
        }
    }
    // The slot is blanked, not removed, so later edges keep their offsets. It comes after the
    // unlinking because found points into this slot.
    slots_[static_cast<size_t>(edge - firstEdgeId_)] = CQPGraphItem{};
    --live_;
    Changed();
}

void CQPDependencyGraph::RemoveEdge(CQPTask* from, CQPTask* to) {
    const int32_t edge = FindEdge(from, to);
    if (edge != -1) {
        Erase(edge);
    }
}

int32_t CQPDependencyGraph::FindEdge(const CQPTask* from, const CQPTask* to) const {
    if (from == nullptr || to == nullptr) {
        return -1;
    }
    // The shorter of the edges leaving from and those entering to holds the pair if any does.
    const int32_t fromId = IdOf(from);
    const int32_t toId = IdOf(to);
    const TaskLists* fromLists = FindLists(fromId);
    const TaskLists* toLists = fromLists == nullptr ? nullptr : FindLists(toId);
    if (toLists == nullptr) {
        return -1;
    }
    const Ends& leaving = (*fromLists)[kFrom];
    const Ends& entering = (*toLists)[kTo];
    // With 40 edges leaving from and 2 entering to, at most 2 are visited.
    if (leaving.count <= entering.count) {
        for (int32_t edge = leaving.first; edge != -1; edge = ChainOf(edge).next[kFrom]) {
            if (ChainOf(edge).toId == toId) {
                return edge;
            }
        }
    } else {
        for (int32_t edge = entering.first; edge != -1; edge = ChainOf(edge).next[kTo]) {
            if (ChainOf(edge).fromId == fromId) {
                return edge;
            }
        }
    }
    return -1;
}

void CQPDependencyGraph::RemoveTask(CQPTask* task) {
    if (task == nullptr) {
        return;
    }
    // A loop edge is listed on both sides; erasing it twice is harmless.
    std::vector<int32_t> edges;
    for (const List list : {kFrom, kTo}) {
        for (int32_t edge = First(list, task); edge != -1; edge = ChainOf(edge).next[list]) {
            edges.push_back(edge);
        }
    }
    for (int32_t edge : edges) {
        Erase(edge);
    }
}

void CQPDependencyGraph::Clear() {
    Changed();
    slots_.clear();
    chains_.clear();
    // Numbering continues: if the next id was 5, the first edge added afterwards is 5 and lies at
    // index 0.
    firstEdgeId_ = nextEdgeId_;
    live_ = 0;
    taskSlots_.Clear();
    taskLists_.clear();
    linkSlots_.Clear();
    linkLists_.clear();
}
