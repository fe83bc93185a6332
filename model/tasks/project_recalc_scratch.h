#pragma once
// The working arrays of a whole-project recalculation. The task manager keeps them between runs,
// so recalculating a large project does not allocate (and fault in) them each time.

#include <cstdint>
#include <utility>
#include <vector>

class CQPLink;
class CQPTask;

struct CQPProjectRecalcScratch {
    // The scratch values of one task during a project recalculation.
    struct Node {
        CQPTask* task = nullptr;
        bool phase = false;
        double duration = 0.0;  // scheduled
        double earlyStart = 0.0;
        double earlyFinish = 0.0;
        double lateStart = 0.0;
        double lateFinish = 0.0;
        bool earlyDone = false;
        bool lateDone = false;
        bool lateWorkDone = false;
        double lateWork = 0.0;
    };

    // One edge between two listed tasks, by index.
    struct Edge {
        int32_t from = 0;
        int32_t to = 0;
        const CQPLink* link = nullptr;  // null for an outline edge
        int32_t type = -1;
        double lag = 0.0;
    };

    std::vector<CQPTask*> listed;
    std::vector<std::pair<const CQPTask*, int32_t>> index;
    std::vector<Node> nodes;
    std::vector<Edge> linked;
    std::vector<char> hasIn;
    std::vector<char> hasOut;
    std::vector<int32_t> inBegin;
    std::vector<Edge> edges;
    std::vector<int32_t> fill;
    std::vector<std::pair<int32_t, CQPTask*>> starts;  // by object id
    std::vector<std::pair<int32_t, CQPTask*>> ends;
    std::vector<int32_t> outBegin;
    std::vector<Edge> outEdges;
    std::vector<int32_t> order;
    std::vector<int32_t> pending;
};
