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

uint64_t CQPDependencyGraph::NextVersion() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

void CQPDependencyGraph::Changed() {
    ++changes_;
    version_ = NextVersion();
}

void CQPDependencyGraph::AddEdge(CQPTask* from, CQPTask* to, CQPLink* link) {
    if (from == nullptr || to == nullptr || FindEdge(from, to) != -1) {
        return;
    }
    const int32_t id = nextEdgeId_++;
    Changed();
    const int32_t fromId = IdOf(from);
    const int32_t toId = IdOf(to);
    slots_.push_back(CQPGraphItem{from, to, link});
    chains_.emplace_back();
    chains_.back().fromId = fromId;
    chains_.back().toId = toId;
    ++live_;
    Append(kFrom, taskLists_[fromId][kFrom], id);
    std::array<Ends, 3>& entering = taskLists_[toId];
    Append(kTo, entering[kTo], id);
    if (link != nullptr) {
        Append(kLinkTo, entering[kLinkTo], id);
        Append(kLink, linkLists_[IdOf(link)], id);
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
    const auto empty = [](const std::array<Ends, 3>& lists) {
        return lists[kFrom].first == -1 && lists[kTo].first == -1 && lists[kLinkTo].first == -1;
    };
    const auto fromLists = taskLists_.find(from);
    if (fromLists != taskLists_.end()) {
        Unlink(kFrom, fromLists->second[kFrom], edge);
        if (empty(fromLists->second)) {
            taskLists_.erase(fromLists);
        }
    }
    const auto toLists = taskLists_.find(to);
    if (toLists != taskLists_.end()) {
        Unlink(kTo, toLists->second[kTo], edge);
        if (found->link != nullptr) {
            Unlink(kLinkTo, toLists->second[kLinkTo], edge);
        }
        if (empty(toLists->second)) {
            taskLists_.erase(toLists);
        }
    }
    if (found->link != nullptr) {
        const auto linkList = linkLists_.find(IdOf(found->link));
        if (linkList != linkLists_.end() && Unlink(kLink, linkList->second, edge)) {
            linkLists_.erase(linkList);
        }
    }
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
    const auto fromLists = taskLists_.find(fromId);
    const auto toLists = fromLists == taskLists_.end() ? taskLists_.end() : taskLists_.find(toId);
    if (toLists == taskLists_.end()) {
        return -1;
    }
    const Ends& leaving = fromLists->second[kFrom];
    const Ends& entering = toLists->second[kTo];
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
    firstEdgeId_ = nextEdgeId_;
    live_ = 0;
    taskLists_.clear();
    linkLists_.clear();
}
