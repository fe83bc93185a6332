#pragma once
// The dependency graph: edges between tasks, from the outline (a child depends on its parent)
// and from the links. At most one edge joins an ordered pair. The indexes are keyed by the tasks'
// object ids, so every walk runs in the same order from one run to the next; a task's edges run
// in creation order.

#include <cstdint>
#include <map>
#include <set>
#include <utility>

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
    // (task object id, edge id).
    using TaskIndex = std::set<std::pair<int32_t, int32_t>>;

    // Nothing when from -> to exists already, or either task is null.
    void AddEdge(CQPTask* from, CQPTask* to, CQPLink* link);
    void RemoveEdge(CQPTask* from, CQPTask* to);
    // -1 when none or either task is null.
    int32_t FindEdge(const CQPTask* from, const CQPTask* to) const;
    // Removes every edge that leaves or enters the task.
    void RemoveTask(CQPTask* task);
    // The edge an index entry names, or null.
    const CQPGraphItem* FindItem(const TaskIndex::value_type& entry) const;
    // Empties the map and the indexes; ids are not reused after it.
    void Clear();

    // f(edge) for every edge leaving / entering the task, in creation order.
    template <class F>
    void ForEachEdgeFrom(const CQPTask* task, F f) const {
        ForEach(fromIndex_, task, f);
    }
    template <class F>
    void ForEachEdgeTo(const CQPTask* task, F f) const {
        ForEach(toIndex_, task, f);
    }
    // Only the edges entering the task that carry a link.
    template <class F>
    void ForEachLinkEdgeTo(const CQPTask* task, F f) const {
        ForEach(linkToIndex_, task, f);
    }
    // The edges that carry the link, in creation order.
    template <class F>
    void ForEachEdgeOfLink(const CQPLink* link, F f) const {
        if (link == nullptr) {
            return;
        }
        const int32_t id = IdOf(link);
        for (auto it = linkIndex_.lower_bound({id, INT32_MIN});
             it != linkIndex_.end() && it->first == id; ++it) {
            if (const CQPGraphItem* item = FindItem(*it)) {
                f(*item);
            }
        }
    }
    bool HasEdgesFrom(const CQPTask* task) const { return HasEntries(fromIndex_, task); }
    bool HasEdgesTo(const CQPTask* task) const { return HasEntries(toIndex_, task); }

    const EdgeMap& GetEdges() const { return edges_; }
    const TaskIndex& GetFromIndex() const { return fromIndex_; }
    const TaskIndex& GetToIndex() const { return toIndex_; }
    int32_t GetNextEdgeId() const { return nextEdgeId_; }
    // Counts the changes (an edge added or erased, a clear), so an owner can tell whether a
    // pass changed the graph.
    uint64_t GetChangeCount() const { return changes_; }
    // Unique in the process to this graph's current edges: a new graph and every change draw a
    // new value, so a reader may keep what it derived from the edges while the value holds.
    uint64_t GetVersion() const { return version_; }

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
    static int32_t IdOf(const CQPTask* task);
    static int32_t IdOf(const CQPLink* link);
    template <class F>
    void ForEach(const TaskIndex& index, const CQPTask* task, F& f) const {
        if (task == nullptr) {
            return;
        }
        const int32_t id = IdOf(task);
        for (auto it = index.lower_bound({id, INT32_MIN}); it != index.end() && it->first == id;
             ++it) {
            if (const CQPGraphItem* item = FindItem(*it)) {
                f(*item);
            }
        }
    }
    static bool HasEntries(const TaskIndex& index, const CQPTask* task) {
        if (task == nullptr) {
            return false;
        }
        const int32_t id = IdOf(task);
        const auto it = index.lower_bound({id, INT32_MIN});
        return it != index.end() && it->first == id;
    }
    void Erase(int32_t edge);

    EdgeMap edges_;
    TaskIndex fromIndex_;                                   // edges leaving a task
    TaskIndex toIndex_;                                     // edges entering a task
    TaskIndex linkToIndex_;                                 // the entering edges that carry a link
    TaskIndex linkIndex_;                                   // (link object id, edge id)
    std::map<std::pair<int32_t, int32_t>, int32_t> pairs_;  // (from id, to id) -> edge id
    int32_t nextEdgeId_ = 0;
    void Changed();

    uint64_t changes_ = 0;
    uint64_t version_ = NextVersion();

    static uint64_t NextVersion();
};
