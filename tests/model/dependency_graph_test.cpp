// The dependency graph's edge lists against a plain list of every edge ever added: random adds,
// removals of edges and of tasks, and clears must leave each walk giving the live edges of its
// task or link in creation order.

#include "model/scheduling/dependency_graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

#include "framework/kernel/kernel.h"
#include "framework/kernel/state_undo_manager.h"
#include "model/kernel_factory.h"
#include "model/outline/project.h"
#include "model/outline/project_manager.h"
#include "model/scheduling/id_slots.h"
#include "model/scheduling/link.h"
#include "model/scheduling/link_cycle_checker.h"
#include "model/scheduling/link_manager.h"
#include "model/tasks/task.h"
#include "tests/model/project_root.h"

namespace {

// Runs the edge graph, the path search over it and the id table beside simpler counterparts, a
// flat list, a plain search, a map or a table worked out by hand, and compares the answers. The
// fixture makes twelve tasks and six links in a project kernel, but the graphs under test are
// local ones filled by the tests themselves, so the kernel's own dependencies play no part. The
// random tests use fixed seeds, so a failing step or round comes up again on the next run. The id
// table is tested without the fixture.
constexpr int kTasks = 12;

class DependencyGraphTest : public ::testing::Test {
protected:
    // The tasks and links are made inside one transaction, and the links are collected only after
    // it has ended. The kernel is given the address of `undo`, so that member has to exist first.
    DependencyGraphTest() : kernel(CreateProjectKernel(&undo)) {
        kernel->BeginTransaction();
        CQPTask* root = AddProjectRoot(kernel->GetObjectManager());
        for (CQPTask*& task : tasks) {
            task = dynamic_cast<CQPTask*>(root->AddChildTask(-1));
        }
        // Links to hand to edges: the graph only keeps and names them.
        CQPLinkManager* manager = GetLinkManagerObject(kernel->GetObjectManager());
        // Joins tasks in separate pairs, 0 with 1, 2 with 3 and so on up to 10 with 11, which
        // makes kTasks / 2 = 6 links.
        for (int i = 0; i + 1 < kTasks; i += 2) {
            manager->AddLink(tasks[i], tasks[i + 1], kQPLinkFinishToStart, 0.0, 2, false);
        }
        kernel->EndTransaction();
        // The order the iterator gives does not matter, because the tests use the links only as
        // distinct pointers to attach to edges.
        for (auto it = manager->CreateIterator(); !it.IsDone(); it.Next()) {
            links.push_back(dynamic_cast<CQPLink*>(it.GetCurrent()));
        }
    }

    // A removed edge stays in the list with `live` false. In the random test the position of an
    // entry therefore equals its id, and the list stays in creation order. A pair that is removed
    // and added again gets a second entry with a new id.
    struct Edge {
        int32_t id;
        CQPTask* from;
        CQPTask* to;
        CQPLink* link;
        bool live;
    };

    // What the graph must hold: every edge added, by id, with whether it still lives.
    void ExpectSame(const CQPDependencyGraph& graph, const std::vector<Edge>& model) {
        using Seen = std::vector<std::tuple<CQPTask*, CQPTask*, CQPLink*>>;
        const auto item = [](const CQPGraphItem& e) {
            return std::make_tuple(e.from, e.to, e.link);
        };
        // Filters the model in its own order, so comparing the result with a walk checks the order
        // of the edges as well as which ones are there.
        const auto expected = [&model](auto keep) {
            Seen seen;
            for (const Edge& e : model) {
                if (e.live && keep(e)) {
                    seen.emplace_back(e.from, e.to, e.link);
                }
            }
            return seen;
        };
        for (CQPTask* task : tasks) {
            Seen from;
            graph.ForEachEdgeFrom(task, [&](const CQPGraphItem& e) { from.push_back(item(e)); });
            EXPECT_EQ(from, expected([task](const Edge& e) { return e.from == task; }));
            // The walk that hands out the targets' ids gives the same edges, each with its
            // target's own id.
            Seen fromWithIds;
            graph.ForEachEdgeFromWithTargetId(task, [&](const CQPGraphItem& e, int32_t toId) {
                fromWithIds.push_back(item(e));
                EXPECT_EQ(toId, e.to->GetObjectID());
            });
            EXPECT_EQ(fromWithIds, from);
            Seen to;
            graph.ForEachEdgeTo(task, [&](const CQPGraphItem& e) { to.push_back(item(e)); });
            EXPECT_EQ(to, expected([task](const Edge& e) { return e.to == task; }));
            Seen linked;
            // Only edges that carry a link belong in this walk; those added with a null link must
            // be left out.
            graph.ForEachLinkEdgeTo(task,
                                    [&](const CQPGraphItem& e) { linked.push_back(item(e)); });
            EXPECT_EQ(linked, expected([task](const Edge& e) { return e.to == task && e.link; }));
            EXPECT_EQ(graph.HasEdgesFrom(task), !from.empty());
            EXPECT_EQ(graph.HasEdgesTo(task), !to.empty());
            for (CQPTask* other : tasks) {
                // At most one edge of a pair is live at a time, so the loop can match once at
                // most. If none matches, -1 stays, which is what FindEdge must answer for a
                // missing pair.
                int32_t id = -1;
                for (const Edge& e : model) {
                    if (e.live && e.from == task && e.to == other) {
                        id = e.id;
                    }
                }
                EXPECT_EQ(graph.FindEdge(task, other), id);
            }
        }
        for (CQPLink* link : links) {
            Seen of;
            graph.ForEachEdgeOfLink(link, [&](const CQPGraphItem& e) { of.push_back(item(e)); });
            EXPECT_EQ(of, expected([link](const Edge& e) { return e.link == link; }));
        }
        // The wanted list runs by ascending id, so iterating GetEdges() must do so too. The size
        // is compared as well, since it could still count removed edges while the iteration skips
        // them.
        std::vector<std::tuple<int32_t, CQPTask*, CQPTask*>> all;
        for (const auto& [id, e] : graph.GetEdges()) {
            all.emplace_back(id, e.from, e.to);
        }
        std::vector<std::tuple<int32_t, CQPTask*, CQPTask*>> wanted;
        for (const Edge& e : model) {
            if (e.live) {
                wanted.emplace_back(e.id, e.from, e.to);
            }
        }
        EXPECT_EQ(all, wanted);
        EXPECT_EQ(graph.GetEdges().size(), wanted.size());
    }

    // Declared before `kernel`, which takes its address: members are built in this order and
    // destroyed in reverse, so the undo manager outlives the kernel.
    CZRStateUndoManager undo;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel;
    CQPTask* tasks[kTasks] = {};
    std::vector<CQPLink*> links;
};

TEST_F(DependencyGraphTest, WalksGiveTheLiveEdgesInCreationOrderThroughRandomEdits) {
    // Below, links are picked by an index from 0 to 5, so a short list must stop the test here.
    ASSERT_EQ(links.size(), static_cast<size_t>(kTasks / 2));
    std::mt19937 random(7);
    const auto pick = [&random](int n) {
        return std::uniform_int_distribution<int>(0, n - 1)(random);
    };
    CQPDependencyGraph graph;
    std::vector<Edge> model;
    int32_t next = 0;
    for (int step = 0; step < 600; ++step) {
        // Of the twenty values, 0 to 11 add an edge, 12 to 17 remove one, 18 removes a task and 19
        // clears the graph one time in four. Otherwise 19 changes nothing and the graph is just
        // compared again.
        const int action = pick(20);
        CQPTask* from = tasks[pick(kTasks)];
        CQPTask* to = tasks[pick(kTasks)];  // loops included
        if (action < 12) {
            CQPLink* link = pick(2) == 0 ? links[static_cast<size_t>(pick(kTasks / 2))] : nullptr;
            // Adding a pair that is already live must change nothing: the first edge keeps its id
            // and its link, even if the second call brings another link, and no id is used up.
            // That is why `next` moves only when the pair is new.
            bool exists = false;
            for (const Edge& e : model) {
                exists = exists || (e.live && e.from == from && e.to == to);
            }
            graph.AddEdge(from, to, link);
            if (!exists) {
                model.push_back(Edge{next++, from, to, link, true});
            }
        } else if (action < 18) {
            // The random pair often has no edge. The model then stays as it is, so the graph must
            // take such a call without any change.
            graph.RemoveEdge(from, to);
            for (Edge& e : model) {
                e.live = e.live && !(e.from == from && e.to == to);
            }
        } else if (action < 19) {
            // Takes out edges in both directions, including a loop on the task, which is in its
            // outgoing and incoming lists at once.
            graph.RemoveTask(from);
            for (Edge& e : model) {
                e.live = e.live && e.from != from && e.to != from;
            }
        } else if (pick(4) == 0) {
            // `next` is not set back here, so the final check on GetNextEdgeId() also shows that a
            // clear does not restart the ids.
            graph.Clear();
            for (Edge& e : model) {
                e.live = false;
            }
        }
        ExpectSame(graph, model);
        // The checks in ExpectSame do not stop the test, so it ends here at the first bad step
        // instead of repeating the same mismatch through the remaining steps.
        if (HasFailure()) {
            FAIL() << "after step " << step;
        }
    }
    EXPECT_EQ(graph.GetNextEdgeId(), next);
}

TEST_F(DependencyGraphTest, AWalkMayRemoveTheEdgeItIsGivenAndGoesOn) {
    CQPDependencyGraph graph;
    for (int i = 1; i < 5; ++i) {
        graph.AddEdge(tasks[0], tasks[i], i % 2 == 0 ? links[0] : nullptr);
    }
    std::vector<CQPTask*> seen;
    // The callback removes the edge the walk is standing on, so the walk must still find its way
    // to the next one. The target is noted before the removal, so the edge is not read after it is
    // gone.
    graph.ForEachEdgeFrom(tasks[0], [&](const CQPGraphItem& edge) {
        seen.push_back(edge.to);
        graph.RemoveEdge(edge.from, edge.to);
    });
    EXPECT_EQ(seen, (std::vector<CQPTask*>{tasks[1], tasks[2], tasks[3], tasks[4]}));
    EXPECT_FALSE(graph.HasEdgesFrom(tasks[0]));
    EXPECT_TRUE(graph.GetEdges().empty());
    // Ids go on after every edge is gone, and after a clear.
    graph.AddEdge(tasks[1], tasks[0], nullptr);
    // The four edges above took ids 0 to 3, so this one gets 4, and the one added after the clear
    // gets 5.
    EXPECT_EQ(graph.FindEdge(tasks[1], tasks[0]), 4);
    graph.Clear();
    graph.AddEdge(tasks[1], tasks[0], nullptr);
    EXPECT_EQ(graph.FindEdge(tasks[1], tasks[0]), 5);
    EXPECT_EQ((*graph.GetEdges().begin()).first, 5);
}

// The cycle check's search against plain reachability: from the start tasks, the target is
// reached, or a task that can reach itself is (a loop of the graph refuses every link).
TEST_F(DependencyGraphTest, PathSearchAnswersAsPlainReachabilityOnRandomGraphs) {
    std::mt19937 random(11);
    const auto pick = [&random](int n) {
        return std::uniform_int_distribution<int>(0, n - 1)(random);
    };
    // A depth-first search with `open` as its stack. The start tasks are part of the result even
    // without an edge leading to them, and `seen` keeps loops from running on forever.
    const auto reachable = [](const CQPDependencyGraph& graph, std::vector<const CQPTask*> open) {
        std::vector<const CQPTask*> seen;
        while (!open.empty()) {
            const CQPTask* task = open.back();
            open.pop_back();
            if (std::find(seen.begin(), seen.end(), task) != seen.end()) {
                continue;
            }
            seen.push_back(task);
            graph.ForEachEdgeFrom(task, [&open](const CQPGraphItem& e) { open.push_back(e.to); });
        }
        return seen;
    };
    int found = 0;
    for (int round = 0; round < 400; ++round) {
        CQPDependencyGraph graph;
        const int edges = pick(3 * kTasks);
        for (int i = 0; i < edges; ++i) {
            graph.AddEdge(tasks[pick(kTasks)], tasks[pick(kTasks)], nullptr);
        }
        // With a null target, one round in eight, only a loop can make the answer true.
        const CQPTask* target = pick(8) == 0 ? nullptr : tasks[pick(kTasks)];
        std::vector<CQPTask*> starts;
        // Gives one to four starts, some of them null. The model leaves the nulls out, so HasPath
        // must pass over them too, and with only nulls the answer is false.
        for (int i = pick(4); i >= 0; --i) {
            starts.push_back(pick(6) == 0 ? nullptr : tasks[pick(kTasks)]);
        }
        std::vector<const CQPTask*> from;
        for (CQPTask* start : starts) {
            if (start != nullptr) {
                from.push_back(start);
            }
        }
        bool expected = false;
        for (const CQPTask* task : reachable(graph, from)) {
            // The second search begins at the task's successors, because a search from the task
            // itself would always contain it. Finding the task among `onward` thus means a real
            // loop; with the edge 0>0 the successor is 0 itself.
            std::vector<const CQPTask*> next;
            graph.ForEachEdgeFrom(task, [&next](const CQPGraphItem& e) { next.push_back(e.to); });
            const std::vector<const CQPTask*> onward = reachable(graph, next);
            expected = expected || task == target ||
                       std::find(onward.begin(), onward.end(), task) != onward.end();
        }
        EXPECT_EQ(CQPLinkCycleCheckerBase::HasPath(graph, target, starts), expected)
            << "round " << round;
        found += expected ? 1 : 0;
    }
    // Both answers came up often enough to mean something.
    EXPECT_GT(found, 50);
    // Of 400 rounds, this bound leaves more than 50 with the answer false, as the one above asks
    // for more than 50 with true.
    EXPECT_LT(found, 350);
}

// Single paths, as a leaf's way up the outline is, searched from one start: the target at each
// place along them, a path that forks or runs on past the first steps, and loops, which refuse
// every link; `edges` joins task numbers ("0>1" is tasks[0] -> tasks[1]).
TEST_F(DependencyGraphTest, PathSearchFollowsSinglePathsAsTheWholeSearch) {
    struct Case {
        std::vector<std::pair<int, int>> edges;
        int start;
        int target;  // -1: none
        bool expected;
    };
    // Joins neighbours from `from` up to `to`: path(0, 3) gives 0>1, 1>2 and 2>3.
    const auto path = [](int from, int to) {
        std::vector<std::pair<int, int>> edges;
        for (int i = from; i < to; ++i) {
            edges.emplace_back(i, i + 1);
        }
        return edges;
    };
    const auto with = [](std::vector<std::pair<int, int>> edges,
                         std::vector<std::pair<int, int>> more) {
        edges.insert(edges.end(), more.begin(), more.end());
        return edges;
    };
    // With no edges at all, a start that is the target still counts as reached. A loop gives true
    // even when the target lies off the path, but only if the start leads to it: in the last case
    // the search begins at 11, which has no edges, so the loop 10>4 does not count.
    const Case cases[] = {
        {{}, 0, 1, false},
        {{}, 0, 0, true},
        {path(0, 1), 0, 1, true},
        {path(0, 1), 1, 0, false},
        {path(0, 3), 0, 3, true},
        {path(0, 3), 0, 4, false},
        {path(0, 3), 0, -1, false},
        {path(0, 3), 2, 1, false},
        // Beyond the first eight steps.
        {path(0, 11), 0, 11, true},
        {path(0, 11), 0, 10, true},
        {path(0, 11), 0, 9, true},
        {path(0, 11), 3, 0, false},
        {path(0, 11), 0, -1, false},
        // A fork: either branch.
        {with(path(0, 2), {{1, 5}, {5, 6}}), 0, 6, true},
        {with(path(0, 2), {{1, 5}, {5, 6}}), 0, 2, true},
        {with(path(0, 2), {{1, 5}, {5, 6}}), 0, 7, false},
        // Loops: on the way, at the end, and one far along.
        {{{0, 0}}, 0, 5, true},
        {with(path(0, 3), {{3, 1}}), 0, 7, true},
        {with(path(0, 3), {{3, 3}}), 0, -1, true},
        {with(path(0, 10), {{10, 4}}), 0, 11, true},
        {with(path(0, 10), {{10, 4}}), 11, 0, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        CQPDependencyGraph graph;
        for (const auto& [from, to] : c.edges) {
            graph.AddEdge(tasks[from], tasks[to], nullptr);
        }
        const CQPTask* target = c.target < 0 ? nullptr : tasks[c.target];
        EXPECT_EQ(CQPLinkCycleCheckerBase::HasPath(graph, target, {tasks[c.start]}), c.expected)
            << "case " << i;
    }
}

// The graph's id table against a map: ids below the bound, negative ones, ones at or far above
// it (kept aside), and ones the array later grows over, must all find their own slot, and none
// another's.
TEST(IdSlots, FindsWhatEachIdWasGivenWhereverItIsKept) {
    struct Step {
        int32_t id;
        int32_t bound;
    };
    // The bound grows from 10 to 13 to 5000, then drops to 0. Id 4000 is added while the bound is
    // 10 and must still be found after 5000 has passed it, and the ids added earlier must survive
    // the drop. Id 10 at bound 10 is the first one not below it.
    const Step steps[] = {
        {5, 10},         {0, 10},    {9, 10},    {10, 10},       {-3, 10},
        {INT32_MAX, 10}, {4000, 10}, {12, 13},   {11, 13},       {3999, 5000},
        {4001, 5000},    {7, 5000},  {-1, 5000}, {INT32_MIN, 0}, {2, 0},
    };
    hmp::model::IdSlots slots;
    std::map<int32_t, int32_t> model;
    int32_t next = 0;
    for (const Step& step : steps) {
        // The ids in the steps are all different and each gets its step number as slot, 0 to 14,
        // so an answer taken from another id shows up as a wrong number.
        slots.Add(step.id, next, step.bound);
        model[step.id] = next++;
        // Holds each id the steps add, which must give kNone until its turn comes, and also -4, 1,
        // 13 and 4002, which are not added at all.
        for (const int32_t id : {-4, -3, -1, 0, 1, 2, 5, 7, 9, 10, 11, 12, 13, 3999, 4000, 4001,
                                 4002, INT32_MAX, INT32_MIN}) {
            const auto found = model.find(id);
            EXPECT_EQ(slots.Find(id),
                      found == model.end() ? hmp::model::IdSlots::kNone : found->second)
                << "id " << id << " after adding " << step.id;
        }
    }
    slots.Clear();
    for (const auto& [id, slot] : model) {
        EXPECT_EQ(slots.Find(id), hmp::model::IdSlots::kNone) << "id " << id;
    }
    // A cleared table must be usable again: 4000 lies above the bound of 10 once more and is
    // found, while 5 from the earlier round stays gone.
    slots.Add(4000, 0, 10);
    EXPECT_EQ(slots.Find(4000), 0);
    EXPECT_EQ(slots.Find(5), hmp::model::IdSlots::kNone);
}

}  // namespace
