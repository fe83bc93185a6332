// Undo and redo patch the dependency graph from the objects the step switched: after every step,
// undone and redone alone or several in a row, the graph must be the one a build from the model
// gives, edge for edge and link for link, and the recalculation over it must give the dates of a
// graph built anew.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "framework/kernel/kernel.h"
#include "framework/kernel/state_undo_manager.h"
#include "model/kernel_factory.h"
#include "model/outline/project.h"
#include "model/outline/project_manager.h"
#include "model/outline/tree_item.h"
#include "model/scheduling/dependency_manager.h"
#include "model/scheduling/link.h"
#include "model/scheduling/link_manager.h"
#include "model/tasks/task_manager.h"
#include "tests/model/calendar_test_support.h"
#include "tests/model/project_root.h"

namespace {

using hmp::model::test::Hours;

double Days(double n) {
    return Hours(8) * n;
}

// root: A, B, P (P1, P2, R (R1, R2)), C, D, Q (Q1, Q2), E.
// Links: A -> B, B -> P, A -> R start-start +1d, P1 -> P2, C -> D, D -> Q, Q1 -> Q2, and A -> R1
// finish-finish, whose pair the earlier A -> R already gives an edge.
class UndoGraphTest : public ::testing::Test {
public:
    void SetUp() override {
        kernel = CreateProjectKernel(&undo);
        objects = kernel->GetObjectManager();
        tasks = GetTaskManagerObject(objects);
        links = GetLinkManagerObject(objects);
        graph = GetDependencyManagerObject(objects);
        root = AddProjectRoot(objects);
        const std::vector<std::pair<const char*, const char*>> outline = {
            {"A", nullptr}, {"B", nullptr}, {"P", nullptr}, {"P1", "P"},    {"P2", "P"},
            {"R", "P"},     {"R1", "R"},    {"R2", "R"},    {"C", nullptr}, {"D", nullptr},
            {"Q", nullptr}, {"Q1", "Q"},    {"Q2", "Q"},    {"E", nullptr}};
        for (const auto& [name, parent] : outline) {
            Add(name, parent ? T(parent) : root);
        }
        const double durations[] = {2, 3, 0, 2, 1, 0, 1, 2, 1, 2, 0, 1, 1, 1};
        for (size_t i = 0; i < outline.size(); ++i) {
            if (durations[i] > 0) {
                T(outline[i].first)->SetDuration(Days(durations[i]), 2);
            }
        }
        ASSERT_EQ(Link("A", "B"), kQPLinkDone);
        ASSERT_EQ(Link("B", "P"), kQPLinkDone);
        ASSERT_EQ(Link("A", "R", kQPLinkStartToStart, Days(1)), kQPLinkDone);
        ASSERT_EQ(Link("P1", "P2"), kQPLinkDone);
        ASSERT_EQ(Link("C", "D"), kQPLinkDone);
        ASSERT_EQ(Link("D", "Q"), kQPLinkDone);
        ASSERT_EQ(Link("Q1", "Q2"), kQPLinkDone);
        ASSERT_EQ(Link("A", "R1", kQPLinkFinishToFinish), kQPLinkDone);
        undo.ClearAll();
    }

    CQPTask* Add(const std::string& name, CQPTask* parent) {
        auto* task = dynamic_cast<CQPTask*>(parent->AddChildTask(-1));
        task->SetName(std::u16string(name.begin(), name.end()));
        named[name] = task;
        return task;
    }
    CQPTask* T(const std::string& name) { return named.at(name); }
    int32_t Link(const char* from, const char* to, int32_t type = kQPLinkFinishToStart,
                 double lag = 0.0) {
        return links->AddLink(T(from), T(to), type, lag, 2, false);
    }
    CQPLink* FindLink(const char* from, const char* to) {
        return dynamic_cast<CQPLink*>(links->FindLink(T(from), T(to), 0));
    }
    void Unlink(const char* from, const char* to) {
        links->DeleteLink(T(from), T(to), FindLink(from, to)->GetType());
    }
    void InTransaction(const std::function<void()>& edit) {
        kernel->BeginTransaction();
        edit();
        kernel->EndTransaction();
    }
    static std::string Name(const CQPTask* task) {
        const std::u16string name = task->GetName();
        return {name.begin(), name.end()};
    }

    // Every edge as (from, to, the link's ends or "outline"), sorted.
    std::vector<std::tuple<std::string, std::string, std::string>> Edges() {
        std::vector<std::tuple<std::string, std::string, std::string>> edges;
        for (const auto& [id, edge] : graph->GetGraph().GetEdges()) {
            const std::string link =
                edge.link ? Name(edge.link->GetFrom()) + ">" + Name(edge.link->GetTo()) : "outline";
            edges.emplace_back(Name(edge.from), Name(edge.to), link);
        }
        std::sort(edges.begin(), edges.end());
        return edges;
    }
    std::vector<double> Dates() {
        std::vector<double> values;
        for (const auto& [name, task] : named) {
            if (task->IsDeleted()) {
                continue;
            }
            for (double v : {task->GetDesignStartDate(), task->GetDesignFinishDate(),
                             task->GetDesignEarlyStart(), task->GetDesignLateFinish(),
                             task->GetDesignESEFSlack(), task->GetDesignLSLFSlack(),
                             task->IsCriticalPath() ? 1.0 : 0.0}) {
                values.push_back(v);
            }
        }
        return values;
    }

    // The graph as the undo or redo left it, against a build, and the recalculation over each;
    // all in a transaction that is cancelled, so the history stays as it was.
    void ExpectTheGraphOfABuild(bool patched) {
        const auto edges = Edges();
        const std::vector<double> restored = Dates();
        if (patched) {
            EXPECT_EQ(graph->GetBuildCount(), builds) << "built again instead of patched";
        }
        kernel->BeginTransaction();
        tasks->RecalculateProject();
        const std::vector<double> dates = Dates();
        EXPECT_EQ(dates, restored);
        graph->BuildGraph(true);
        EXPECT_EQ(Edges(), edges);
        tasks->RecalculateProject();
        EXPECT_EQ(Dates(), dates);
        kernel->CancelTransaction();
        EXPECT_EQ(Dates(), restored);
        graph->GetGraph();
        builds = graph->GetBuildCount();
    }

    CZRStateUndoManager undo;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel;
    CZRObjectManagerT<ql_ClassID>* objects = nullptr;
    CQPTaskManager* tasks = nullptr;
    CQPLinkManager* links = nullptr;
    CQPDependencyManager* graph = nullptr;
    CQPTask* root = nullptr;
    std::map<std::string, CQPTask*> named;
    uint64_t builds = 0;
};

struct Step {
    const char* name;
    std::function<void(UndoGraphTest&)> edit;
    bool changesEdges = true;  // a type or lag keeps the edges and their links
};

// One undo step each, in this order.
std::vector<Step> Steps() {
    return {
        {"link added", [](UndoGraphTest& t) { ASSERT_EQ(t.Link("C", "E"), kQPLinkDone); }},
        {"link removed", [](UndoGraphTest& t) { t.Unlink("B", "P"); }},
        {"type changed",
         [](UndoGraphTest& t) { t.FindLink("A", "R")->SetType(kQPLinkFinishToStart); }, false},
        {"lag changed", [](UndoGraphTest& t) { t.FindLink("P1", "P2")->SetLag(Days(2), 2); },
         false},
        {"task inserted into a nested phase",
         [](UndoGraphTest& t) { t.InTransaction([&t] { t.Add("R3", t.T("R")); }); }},
        {"task with links deleted",
         [](UndoGraphTest& t) { t.InTransaction([&t] { t.tasks->DeleteTask(t.T("C")); }); }},
        {"indented", [](UndoGraphTest& t) { t.T("D")->GetTreeItem()->ShiftRight(); }},
        {"outdented", [](UndoGraphTest& t) { t.T("R2")->GetTreeItem()->ShiftLeft(); }},
        {"moved under another phase",
         [](UndoGraphTest& t) {
             t.InTransaction(
                 [&t] { t.T("P1")->GetTreeItem()->ChangeParent(t.T("R")->GetTreeItem(), 0); });
         }},
        {"phase with its children moved under a linked phase",
         [](UndoGraphTest& t) {
             t.InTransaction(
                 [&t] { t.T("Q")->GetTreeItem()->ChangeParent(t.T("R")->GetTreeItem(), -1); });
         }},
        {"phase moved back out",
         [](UndoGraphTest& t) {
             t.InTransaction(
                 [&t] { t.T("Q")->GetTreeItem()->ChangeParent(t.root->GetTreeItem(), -1); });
         }},
        {"phase deleted with its children",
         [](UndoGraphTest& t) { t.InTransaction([&t] { t.tasks->DeleteTask(t.T("Q")); }); }},
        {"link whose pair another link shares removed",
         [](UndoGraphTest& t) { t.Unlink("A", "R"); }},
        {"leaf became a phase",
         [](UndoGraphTest& t) { t.InTransaction([&t] { t.Add("E1", t.T("E")); }); }},
        {"last child moved out of its phase",
         [](UndoGraphTest& t) {
             t.InTransaction(
                 [&t] { t.T("E1")->GetTreeItem()->ChangeParent(t.root->GetTreeItem(), 0); });
         }},
    };
}

TEST_F(UndoGraphTest, UndoAndRedoPatchTheGraphABuildWouldGive) {
    const std::vector<Step> steps = Steps();
    ExpectTheGraphOfABuild(false);
    std::vector<decltype(Edges())> forward = {Edges()};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const int32_t before = undo.GetUndoCount();
        step.edit(*this);
        ASSERT_EQ(undo.GetUndoCount(), before + 1);
        ExpectTheGraphOfABuild(false);
        EXPECT_EQ(Edges() != forward.back(), step.changesEdges);
        forward.push_back(Edges());
        // Alone: back and forth.
        ASSERT_TRUE(undo.Undo());
        ExpectTheGraphOfABuild(true);
        EXPECT_EQ(Edges(), forward[forward.size() - 2]);
        ASSERT_TRUE(undo.Redo());
        ExpectTheGraphOfABuild(true);
        EXPECT_EQ(Edges(), forward.back());
    }
    // Several in a row, without a build in between, then again forward.
    builds = graph->GetBuildCount();
    for (size_t i = steps.size(); i > 0; --i) {
        ASSERT_TRUE(undo.Undo());
    }
    ExpectTheGraphOfABuild(true);
    EXPECT_EQ(Edges(), forward.front());
    for (size_t i = 0; i < steps.size(); ++i) {
        ASSERT_TRUE(undo.Redo());
    }
    ExpectTheGraphOfABuild(true);
    EXPECT_EQ(Edges(), forward.back());
    for (size_t i = steps.size(); i > 0; --i) {
        SCOPED_TRACE(steps[i - 1].name);
        ASSERT_TRUE(undo.Undo());
        ExpectTheGraphOfABuild(true);
        EXPECT_EQ(Edges(), forward[i - 1]);
    }
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps[i].name);
        ASSERT_TRUE(undo.Redo());
        ExpectTheGraphOfABuild(true);
        EXPECT_EQ(Edges(), forward[i + 1]);
    }
}

// The cycle check reads the patched graph: after the undo of a removal, a link that closes the
// cycle through the link brought back is refused; after the undo and redo of an outline move, a
// link is judged by the place the task has.
TEST_F(UndoGraphTest, ALinkClosingACycleIsRefusedAfterUndo) {
    Unlink("C", "D");
    ASSERT_EQ(FindLink("C", "D"), nullptr);
    ASSERT_EQ(Link("Q1", "C"), kQPLinkDone);  // no cycle while C -> D is gone
    ASSERT_TRUE(undo.Undo());                 // Q1 -> C
    builds = graph->GetBuildCount();
    ASSERT_TRUE(undo.Undo());  // C -> D back: C reaches Q1 through D -> Q
    EXPECT_EQ(graph->GetBuildCount(), builds);
    EXPECT_EQ(Link("Q1", "C"), kQPLinkRefused);
    EXPECT_EQ(Link("D", "C"), kQPLinkRefused);

    // E moved into R: A -> R reaches it, so E -> A would close a cycle; not once the move is
    // undone.
    InTransaction([this] { T("E")->GetTreeItem()->ChangeParent(T("R")->GetTreeItem(), -1); });
    EXPECT_EQ(Link("E", "A"), kQPLinkRefused);
    ASSERT_TRUE(undo.Undo());
    builds = graph->GetBuildCount();
    ASSERT_TRUE(undo.Redo());
    EXPECT_EQ(Link("E", "A"), kQPLinkRefused);
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(graph->GetBuildCount(), builds);
    EXPECT_EQ(Link("E", "A"), kQPLinkDone);
    EXPECT_EQ(Link("B", "E"), kQPLinkRefused);  // E -> A -> B
}

// A transaction whose checks took new links into the graph and which was then cancelled leaves
// a graph of no state: the undo after it must not patch from it.
TEST_F(UndoGraphTest, UndoAfterACancelledTransactionGivesTheGraphOfABuild) {
    ASSERT_EQ(Link("C", "E"), kQPLinkDone);
    ExpectTheGraphOfABuild(false);
    kernel->BeginTransaction();
    ASSERT_EQ(Link("E", "A"), kQPLinkDone);
    EXPECT_EQ(Link("B", "E"), kQPLinkRefused);  // takes E -> A into the graph
    kernel->CancelTransaction();
    ASSERT_TRUE(undo.Undo());
    ExpectTheGraphOfABuild(false);
    EXPECT_EQ(Link("B", "E"), kQPLinkDone);
}

}  // namespace
