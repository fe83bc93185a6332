#pragma once
// The dependency graph: edges between tasks, from the outline (a child depends on its parent)
// and from the links. Tasks are keyed by address; at most one edge joins an ordered pair.

#include <cstdint>
#include <map>

class CQPTask;
class CQPLink;

// One edge; the link is null for an outline edge.
struct CQPGraphItem {
    CQPTask* from = nullptr;
    CQPTask* to = nullptr;
    CQPLink* link = nullptr;
};

class CQPDependencyGraph {
public:
    using EdgeMap = std::map<int32_t, CQPGraphItem>;
    using TaskIndex = std::multimap<CQPTask*, int32_t>;

    // Nothing when from -> to exists already.
    void AddEdge(CQPTask* from, CQPTask* to, CQPLink* link);
    void RemoveEdge(CQPTask* from, CQPTask* to);
    // -1 when none or either task is null.
    int32_t FindEdge(CQPTask* from, CQPTask* to) const;
    // Removes every edge that leaves or enters the task.
    void RemoveTask(CQPTask* task);
    // The edge an index entry names, or null.
    const CQPGraphItem* FindItem(const TaskIndex::value_type& entry) const;
    // Empties the map and both indexes; ids are not reused after it.
    void Clear();

    const EdgeMap& GetEdges() const { return edges_; }
    const TaskIndex& GetFromIndex() const { return fromIndex_; }
    const TaskIndex& GetToIndex() const { return toIndex_; }
    int32_t GetNextEdgeId() const { return nextEdgeId_; }

    // The same edge ids, each with the same from and to tasks.
    bool IsEqual(const CQPDependencyGraph& other) const {
        if (edges_.size() != other.edges_.size()) {
            return false;
        }
        for (auto a = edges_.begin(), b = other.edges_.begin(); a != edges_.end(); ++a, ++b) {
            if (a->first != b->first || a->second.from != b->second.from ||
                a->second.to != b->second.to) {
                return false;
            }
        }
        return true;
    }

private:
    EdgeMap edges_;
    TaskIndex fromIndex_;  // edges leaving a task
    TaskIndex toIndex_;    // edges entering a task
    int32_t nextEdgeId_ = 0;
};
