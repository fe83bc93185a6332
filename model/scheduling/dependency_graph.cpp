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
    edges_.emplace(id, CQPGraphItem{from, to, link});
    fromIndex_.emplace(IdOf(from), id);
    toIndex_.emplace(IdOf(to), id);
    if (link != nullptr) {
        linkToIndex_.emplace(IdOf(to), id);
        linkIndex_.emplace(IdOf(link), id);
    }
    pairs_.emplace(std::make_pair(IdOf(from), IdOf(to)), id);
}

void CQPDependencyGraph::Erase(int32_t edge) {
    const auto found = edges_.find(edge);
    if (found == edges_.end()) {
        return;
    }
    const int32_t from = IdOf(found->second.from);
    const int32_t to = IdOf(found->second.to);
    fromIndex_.erase({from, edge});
    toIndex_.erase({to, edge});
    linkToIndex_.erase({to, edge});
    if (found->second.link != nullptr) {
        linkIndex_.erase({IdOf(found->second.link), edge});
    }
    pairs_.erase({from, to});
    edges_.erase(found);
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
    const auto found = pairs_.find({IdOf(from), IdOf(to)});
    return found == pairs_.end() ? -1 : found->second;
}

void CQPDependencyGraph::RemoveTask(CQPTask* task) {
    if (task == nullptr) {
        return;
    }
    // A loop edge is listed on both sides; erasing it twice is harmless.
    std::vector<int32_t> edges;
    const int32_t id = IdOf(task);
    for (const TaskIndex* index : {&fromIndex_, &toIndex_}) {
        for (auto it = index->lower_bound({id, INT32_MIN}); it != index->end() && it->first == id;
             ++it) {
            edges.push_back(it->second);
        }
    }
    for (int32_t edge : edges) {
        Erase(edge);
    }
}

const CQPGraphItem* CQPDependencyGraph::FindItem(const TaskIndex::value_type& entry) const {
    const auto found = edges_.find(entry.second);
    return found == edges_.end() ? nullptr : &found->second;
}

void CQPDependencyGraph::Clear() {
    Changed();
    edges_.clear();
    fromIndex_.clear();
    toIndex_.clear();
    linkToIndex_.clear();
    linkIndex_.clear();
    pairs_.clear();
}
