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
    // A task's early or late span.
    struct Span {
        double start = 0.0;
        double finish = 0.0;
    };
    // What the passes know of a node, as bits of its mark.
    static constexpr uint8_t kPhase = 1;
    static constexpr uint8_t kEarlyDone = 2;
    static constexpr uint8_t kLateDone = 4;
    static constexpr uint8_t kLateWorkDone = 8;  // a phase's duration replaced, see `durations`

    // One edge between two listed tasks, as seen from one of them: an entering edge names the
    // node it leaves, a leaving one the node it enters. Sixteen bytes, so the passes over a large
    // project's edges read half the memory a copy with both ends and the link would.
    struct Edge {
        int32_t node = 0;
        int32_t type = kOutline;  // kOutline, a link type 0..3, or kOtherType
        double lag = 0.0;
    };
    // The type of an edge from the outline, and that of a link whose type none of the passes
    // knows (they skip it).
    static constexpr int32_t kOutline = -1;
    static constexpr int32_t kOtherType = 4;
    static int32_t EdgeType(int32_t linkType) {
        return linkType >= 0 && linkType <= 3 ? linkType : kOtherType;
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
    // The nodes, in topological order, each pass's values in an array of their own: a pass over
    // a large project reads only what it uses. The scheduled durations; a phase's is replaced,
    // once the forward pass no longer reads it, by the work its early span holds, which the
    // backward pass uses. The spans are cleared as each pass reaches their node.
    std::vector<double> durations;
    std::vector<Span> early;
    std::vector<Span> late;
    std::vector<uint8_t> marks;
    size_t NodeCount() const { return durations.size(); }
    std::vector<int32_t> byList;  // the node of each entry of `listed`; -1 for a repeated task
    std::vector<Edge> edges;      // entering, grouped by node
    // The type and lag each edge from a link was last given, by the link's address: a run reads
    // the links in the order they lie in memory and writes an edge only when its link changed.
    struct LinkCopy {
        const CQPLink* link = nullptr;
        int32_t edge = 0;  // position in `edges`
        int32_t type = kOtherType;
        double lag = 0.0;
    };
    std::vector<LinkCopy> linkCopies;
    std::vector<int32_t> inBegin;
    std::vector<std::pair<int32_t, CQPTask*>> starts;  // by object id
    std::vector<std::pair<int32_t, CQPTask*>> ends;
    std::vector<int32_t> outBegin;
    std::vector<int32_t> outEdges;
    std::vector<Edge> outgoing;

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
