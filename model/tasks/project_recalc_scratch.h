#pragma once
// The working arrays of a whole-project recalculation. The task manager keeps them between runs,
// so recalculating a large project does not allocate (and fault in) them each time, and while the
// dependency graph and the task list stay as they were, the nodes, edges and their order are
// used again: only the durations and the links' types and lags are read anew. The nodes are
// numbered in a topological order, so the passes walk the node array from one end to the other.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

class CQPLink;
class CQPTask;

struct CQPProjectRecalcScratch {
    // The scratch values of one task during a project recalculation.
    struct Node {
        double duration = 0.0;  // scheduled
        double earlyStart = 0.0;
        double earlyFinish = 0.0;
        double lateStart = 0.0;
        double lateFinish = 0.0;
        double lateWork = 0.0;
        bool phase = false;
        bool earlyDone = false;
        bool lateDone = false;
        bool lateWorkDone = false;
    };

    // One edge between two listed tasks, by index.
    struct Edge {
        int32_t from = 0;
        int32_t to = 0;
        const CQPLink* link = nullptr;  // null for an outline edge
        int32_t type = -1;
        double lag = 0.0;
    };

    // Empties the task table and sizes it for the given number of tasks.
    void ResetIndex(size_t tasks) {
        size_t capacity = 16;
        while (capacity < tasks * 2) {
            capacity *= 2;
        }
        index.assign(capacity, {nullptr, -1});
    }
    // The table slot of the task: its own, or the free one where it would go. Open addressing by
    // address, which costs no allocation per task.
    size_t SlotOf(const CQPTask* task) const {
        const size_t mask = index.size() - 1;
        size_t slot = (reinterpret_cast<uintptr_t>(task) >> 4) * 0x9e3779b97f4a7c15ULL & mask;
        while (index[slot].first != nullptr && index[slot].first != task) {
            slot = (slot + 1) & mask;
        }
        return slot;
    }
    // The node of a listed task, or -1.
    int32_t NodeOf(const CQPTask* task) const {
        const auto& entry = index[SlotOf(task)];
        return entry.first == task && task != nullptr ? entry.second : -1;
    }
    // The edges entering node i, and those leaving it (as positions in `edges`), in the graph's
    // order.
    std::span<const Edge> Entering(int32_t i) const { return Group(edges, inBegin, i); }
    std::span<const int32_t> Leaving(int32_t i) const { return Group(outEdges, outBegin, i); }
    // Copies of the edges leaving node i, in the order of Leaving(i).
    std::span<const Edge> LeavingEdges(int32_t i) const { return Group(outgoing, outBegin, i); }

    std::vector<CQPTask*> listed;   // the task list the nodes were built from
    std::vector<CQPTask*> listing;  // the task list of the running recalculation
    uint64_t graphVersion = 0;      // the graph version the nodes were built from; 0 for none
    std::vector<std::pair<const CQPTask*, int32_t>> index;
    std::vector<Node> nodes;      // in topological order
    std::vector<int32_t> byList;  // the node of each entry of `listed`; -1 for a repeated task
    std::vector<Edge> linked;
    std::vector<char> hasIn;
    std::vector<char> hasOut;
    std::vector<int32_t> inBegin;
    std::vector<Edge> edges;
    std::vector<int32_t> fill;
    std::vector<std::pair<int32_t, CQPTask*>> starts;  // by object id
    std::vector<std::pair<int32_t, CQPTask*>> ends;
    std::vector<int32_t> outBegin;
    std::vector<int32_t> outEdges;
    std::vector<Edge> outgoing;
    // Only while building: the nodes numbered in list order, and that numbering in topological
    // order (`order`) and inverted (`rank`).
    std::vector<int32_t> order;
    std::vector<int32_t> pending;
    std::vector<Node> nodesByList;
    std::vector<CQPTask*> tasksByList;
    std::vector<int32_t> rank;

private:
    // The part of an array grouped by node that belongs to node i: list[begin[i] .. begin[i + 1]).
    template <class T>
    static std::span<const T> Group(const std::vector<T>& list, const std::vector<int32_t>& begin,
                                    int32_t i) {
        const auto from = static_cast<size_t>(begin[static_cast<size_t>(i)]);
        const auto to = static_cast<size_t>(begin[static_cast<size_t>(i) + 1]);
        return std::span<const T>(list).subspan(from, to - from);
    }
};
