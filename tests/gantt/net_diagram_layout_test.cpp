// The network diagram's graph and layout: each network drawn beside the cells (column,row) and
// edges it must give.
#include <gtest/gtest.h>

#include "net_diagram_fixture.h"

namespace hmp::gantt::test {
namespace {

using Strings = std::vector<std::string>;

using NetDiagramLayout = NetDiagramFixture;

TEST_F(NetDiagramLayout, TheLongerChainWinsTheColumn) {
    //  A --> B --> C         A 0,0   B 1,0   C 2,0
    //  A ----------^
    IQPTask* a = Task(u"A");
    IQPTask* b = Task(u"B");
    IQPTask* c = Task(u"C");
    ASSERT_EQ(Link(a, c), 0);
    ASSERT_EQ(Link(a, b), 0);
    ASSERT_EQ(Link(b, c), 0);
    Controller().Rebuild();
    EXPECT_EQ(Cell(u"A"), "0,0");
    EXPECT_EQ(Cell(u"B"), "1,0");
    EXPECT_EQ(Cell(u"C"), "2,0");
    // Edges in link order (A>C was linked first).
    EXPECT_EQ(Edges(), (Strings{"A>C", "A>B", "B>C"}));
}

TEST_F(NetDiagramLayout, TwoSuccessorsShareAColumnInTwoRows) {
    //  A --> B               A 0,0   B 1,0
    //    `-> C                       C 1,1
    //  D (unlinked)          D 0,2 (after the rows of A, one more per root)
    IQPTask* a = Task(u"A");
    IQPTask* b = Task(u"B");
    IQPTask* c = Task(u"C");
    Task(u"D");
    ASSERT_EQ(Link(a, b), 0);
    ASSERT_EQ(Link(a, c), 0);
    Controller().Rebuild();
    EXPECT_EQ(Cell(u"A"), "0,0");
    EXPECT_EQ(Cell(u"B"), "1,0");
    EXPECT_EQ(Cell(u"C"), "1,1");
    EXPECT_EQ(Cell(u"D"), "0,2");
}

TEST_F(NetDiagramLayout, UnlinkedTasksStackInTheFirstColumn) {
    Task(u"A");
    Task(u"B");
    Controller().Rebuild();
    EXPECT_EQ(Cell(u"A"), "0,0");
    EXPECT_EQ(Cell(u"B"), "0,1");
    EXPECT_TRUE(Edges().empty());
}

TEST_F(NetDiagramLayout, BoxesSitAtColumnAndRowPitches) {
    //  A --> B    A at (0, 0), B at (287, 0), C at (287, 180)
    //    `-> C
    IQPTask* a = Task(u"A");
    IQPTask* b = Task(u"B");
    IQPTask* c = Task(u"C");
    Link(a, b);
    Link(a, c);
    Controller().Rebuild();
    struct Case {
        IQPTask* task;
        double x, y;
    };
    for (const Case& k : {Case{a, 0, 0}, Case{b, 287, 0}, Case{c, 287, 180}}) {
        const CZRPoint origin = Record(k.task)->node->GetOrigin();
        EXPECT_EQ(origin.x, k.x);
        EXPECT_EQ(origin.y, k.y);
    }
    EXPECT_EQ(Record(a)->node->GetField(CQLDNDItemDrawing::kName), u"A");
}

TEST_F(NetDiagramLayout, ALinkIntoAPhaseReachesItsFirstTasks) {
    //  X --> [P: P1 --> P2]   draws X>P1 only; P's box is hidden
    //            P3
    IQPTask* x = Task(u"X");
    IQPTask* p = Task(u"P");
    IQPTask* p1 = Task(u"P1", p);
    IQPTask* p2 = Task(u"P2", p);
    Task(u"P3", p);
    ASSERT_EQ(Link(p1, p2), 0);
    ASSERT_EQ(Link(x, p), 0);
    Controller().Rebuild();
    const Strings edges = Edges();
    EXPECT_NE(std::find(edges.begin(), edges.end(), "X>P1"), edges.end());
    EXPECT_NE(std::find(edges.begin(), edges.end(), "X>P3"), edges.end());
    EXPECT_EQ(std::find(edges.begin(), edges.end(), "X>P2"), edges.end());
    EXPECT_EQ(std::find(edges.begin(), edges.end(), "X>P"), edges.end());
    EXPECT_EQ(Cell(u"P1"), "1,0");
    EXPECT_EQ(Cell(u"P2"), "2,0");
    EXPECT_NE(Cell(u"P"), "0,0");
    if (Record(p) && Record(p)->node) {
        EXPECT_EQ(Cell(u"P"), "hidden");
    }
}

TEST_F(NetDiagramLayout, ThePhasesLastTasksCarryItsOutgoingLinks) {
    //  [P: P1 --> P2] --> Y   draws P1>P2 and P2>Y, never P1>Y
    IQPTask* p = Task(u"P");
    IQPTask* p1 = Task(u"P1", p);
    IQPTask* p2 = Task(u"P2", p);
    IQPTask* y = Task(u"Y");
    ASSERT_EQ(Link(p1, p2), 0);
    ASSERT_EQ(Link(p, y), 0);
    Controller().Rebuild();
    const Strings edges = Edges();
    EXPECT_NE(std::find(edges.begin(), edges.end(), "P1>P2"), edges.end());
    EXPECT_NE(std::find(edges.begin(), edges.end(), "P2>Y"), edges.end());
    EXPECT_EQ(std::find(edges.begin(), edges.end(), "P1>Y"), edges.end());
    EXPECT_EQ(Cell(u"Y"), "2,0");
}

TEST_F(NetDiagramLayout, TheModelRefusesACycleThroughPhases) {
    //  [P: A]  [Q: B]   P --> B, then Q --> A would let A inherit A>B and B inherit B>A.
    IQPTask* p = Task(u"P");
    Task(u"A", p);
    IQPTask* q = Task(u"Q");
    IQPTask* b = Task(u"B", q);
    ASSERT_EQ(Link(p, b), 0);
    EXPECT_NE(Link(q, named.at(u"A")), 0);
    Controller().Rebuild();
    EXPECT_EQ(Cell(u"A"), "0,0");
    EXPECT_EQ(Cell(u"B"), "1,0");
}

// The layout itself on networks the model cannot hold (a document read from elsewhere may):
// node i's successors in walk order, the roots, and each node's "column,row" ("-" unplaced).
TEST(NetworkLayout, CyclesAreCutAndEveryNodePlacedOnce) {
    struct Case {
        const char* drawing;
        std::vector<int32_t> roots;
        std::vector<std::vector<int32_t>> successors;
        std::vector<std::string> cells;
    };
    const Case cases[] = {
        {"0 -> 1 -> 2, 0 -> 2", {0}, {{1, 2}, {2}, {}}, {"0,0", "1,0", "2,0"}},
        {"0 -> 2, 0 -> 1 -> 2 (the shorter edge walked first)",
         {0},
         {{2, 1}, {2}, {}},
         {"0,0", "1,1", "2,0"}},
        {"0 -> 1 -> 2 -> 1 (a cycle behind the root)", {0}, {{1}, {2}, {1}}, {"0,0", "1,0", "2,0"}},
        {"0 -> 1 <-> 2, 3 alone", {0, 3}, {{1}, {2}, {1}, {}}, {"0,0", "1,0", "2,0", "0,1"}},
        {"1 <-> 2 reached from no root", {0}, {{}, {2}, {1}}, {"0,0", "-", "-"}},
        {"a root out of range takes its row", {7, 0}, {{}}, {"0,1"}},
    };
    for (const Case& c : cases) {
        const std::vector<hmp::gantt::NetworkCell> cells =
            hmp::gantt::LayoutNetwork(c.roots, c.successors);
        std::vector<std::string> got;
        for (const hmp::gantt::NetworkCell& cell : cells) {
            got.push_back(cell.placed ? std::to_string(static_cast<int>(cell.column)) + "," +
                                            std::to_string(static_cast<int>(cell.row))
                                      : "-");
        }
        EXPECT_EQ(got, c.cells) << c.drawing;
    }
}

TEST(NetworkLayout, AChainOfAHundredThousandNeedsNoRecursion) {
    constexpr int32_t kCount = 100000;
    std::vector<std::vector<int32_t>> successors(kCount);
    for (int32_t i = 0; i + 1 < kCount; ++i) {
        successors[static_cast<size_t>(i)] = {i + 1};
    }
    successors.back() = {0};  // and back to the start
    const auto cells = hmp::gantt::LayoutNetwork({0}, successors);
    EXPECT_EQ(cells.back().column, kCount - 1);
    EXPECT_EQ(cells.back().row, 0);
    EXPECT_EQ(cells.front().column, 0);
}

TEST_F(NetDiagramLayout, ALongChainFillsOneRowColumnByColumn) {
    // 200 tasks in one chain: columns 0 .. 199, all in row 0.
    constexpr int kCount = 200;
    std::vector<IQPTask*> tasks;
    Edit([&] {
        for (int i = 0; i < kCount; ++i) {
            IQPTask* task = project->GetRootTask()->AddChildTask(-1);
            task->SetStartAndDuration(kMonday, 1.0, 2);
            tasks.push_back(task);
        }
        for (int i = 1; i < kCount; ++i) {
            Links()->AddLink(tasks[i - 1], tasks[i], kQPLinkFinishToStart, 0.0, 2, false);
        }
    });
    Controller().Rebuild();
    EXPECT_EQ(Record(tasks.back())->column, kCount - 1);
    EXPECT_EQ(Record(tasks.back())->row, 0);
}

TEST_F(NetDiagramLayout, ALinksBendLiesTenLeftOfItsSuccessor) {
    IQPTask* a = Task(u"A");
    IQPTask* b = Task(u"B");
    IQPTask* c = Task(u"C");
    Link(a, b);
    Link(a, c);
    Controller().Rebuild();
    for (IQPTask* successor : {b, c}) {
        CQLDGanttLink* link = nullptr;
        for (const auto& entry : Record(a)->links) {
            if (entry.second.successor == successor) {
                link = entry.second.drawing;
            }
        }
        ASSERT_NE(link, nullptr);
        std::vector<CZRPoint> route;
        link->CopyRoute(route);
        ASSERT_GE(route.size(), 4u);
        const CZRPoint origin = link->GetOrigin();
        const double box_left = Record(successor)->node->GetOrigin().x;
        EXPECT_EQ(route[1].x + origin.x, box_left - 10);
        EXPECT_EQ(route[2].x + origin.x, box_left - 10);
        EXPECT_EQ(route.back().x + origin.x, box_left);
    }
}

TEST_F(NetDiagramLayout, TheSameNetworkGivesTheSameDiagramEveryTime) {
    // Links made in an order unlike their tasks' ids.
    IQPTask* a = Task(u"A");
    IQPTask* b = Task(u"B");
    IQPTask* c = Task(u"C");
    IQPTask* d = Task(u"D");
    Link(a, d);
    Link(a, c);
    Link(a, b);
    Link(c, d);
    Controller().Rebuild();
    const std::string first = Cell(u"A") + Cell(u"B") + Cell(u"C") + Cell(u"D");
    EXPECT_EQ(first, "0,01,01,12,1");
    Controller().Rebuild();
    EXPECT_EQ(Cell(u"A") + Cell(u"B") + Cell(u"C") + Cell(u"D"), first);
}

}  // namespace
}  // namespace hmp::gantt::test
