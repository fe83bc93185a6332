// The task manager's project recalculation (critical path) and its change tracking, on the
// project kernel.

#include <gtest/gtest.h>
#include <pthread.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/kernel/kernel.h"
#include "framework/kernel/state_undo_manager.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"
#include "model/kernel_factory.h"
#include "model/outline/old_kernel_prop.h"
#include "model/outline/project.h"
#include "model/outline/project_manager.h"
#include "model/resources/assignment_manager.h"
#include "model/resources/resource_manager.h"
#include "model/scheduling/calendar_manager_ms.h"
#include "model/scheduling/dependency_manager.h"
#include "model/scheduling/link_manager_interface.h"
#include "model/tasks/task_manager.h"
#include "tests/model/calendar_test_support.h"

namespace {

using hmp::model::test::Hours;
using hmp::model::test::kMonday;

// Working day w (1 = the first Monday) of the standard calendar with the second week's Wednesday
// excepted: its start (8:00) and finish (17:00).
double Day(int w) {
    static const int kOffsets[] = {0, 0, 1, 2, 3, 4, 7, 8, 10, 11, 14, 15, 16, 17, 18};
    return kMonday + kOffsets[w];
}
double S(int w) {
    return Day(w) + Hours(8);
}
double F(int w) {
    return Day(w) + Hours(17);
}
double Days(double n) {
    return Hours(8) * n;
}

class ProjectKernel {
public:
    ProjectKernel() : kernel(CreateProjectKernel(&undo)) {
        objects = kernel->GetObjectManager();
        tasks = GetTaskManagerObject(objects);
        links = GetLinkManager(objects);
        auto* projects =
            dynamic_cast<CQPProjectManager*>(objects->GetManagerByClassID(kQPClassProjectManager));
        project = dynamic_cast<CQPProject*>(projects->AddProject());
        root = project->GetTask();
    }

    CQPTask* Add(CQPTask* parent) { return dynamic_cast<CQPTask*>(parent->AddChildTask(-1)); }
    int32_t Link(CQPTask* from, CQPTask* to, int32_t type, double lag) {
        return links->AddLink(from, to, type, lag, 2, false);
    }
    // The scheduled duration as the task recalculation would have left it.
    void Schedule(CQPTask* task, double duration, double start = 0.0) {
        kernel->BeginTransaction();
        CQPTaskProp* prop = task->GetCurrentState();
        prop->designDuration = duration;
        prop->designStart = start;
        kernel->EndTransaction();
    }

    CZRStateUndoManager undo;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel;
    CZRObjectManagerT<ql_ClassID>* objects = nullptr;
    CQPTaskManager* tasks = nullptr;
    IQPLinkManager* links = nullptr;
    CQPProject* project = nullptr;
    CQPTask* root = nullptr;
};

// A network of twelve tasks under the project's root. Working days are numbered from the first
// Monday; S(w) and F(w) are the start and the finish of working day w; the weekends and the
// excepted Wednesday of the second week are skipped.
//
//   A  2d  start task
//   B  3d  A -> B  finish-start
//   C  1d  A -> C  start-start +1d
//   P  phase of P1 and P2
//   P1 2d  C -> P1 finish-start +2d
//   P2 1d  B -> P2 start-finish
//   D  2d  P -> D  finish-start (across the excepted day)
//   E  1d  B -> E  finish-finish -1d
//   M  milestone; D -> M and E -> M finish-start
//   G  2d  M -> G  start-start +1d (across a weekend)
//   H  1d  H -> G  finish-finish
//   I  1d  C -> I  finish-start
//
// Critical: A, C, P1, P, D, M, G (and the project's root). Starts never sit at the end of a
// working day (S(w + 1) rather than F(w)) and late finishes never at the start of one; an early
// finish stays where its link puts it (P2 and E), and a milestone where it lands. The phase P
// takes its late dates from P1 and P2: its late start is P1's.
struct Expected {
    const char* name;
    double es, ef, ls, lf;
    double esefDays, lslfDays;
    bool critical;
};

const Expected kExpected[] = {
    {"A", S(1), F(2), S(1), F(2), 0, 0, true},      {"B", S(3), F(5), S(7), F(9), 4, 4, false},
    {"C", S(2), F(2), S(2), F(2), 0, 0, true},      {"P", S(2), F(6), S(5), F(6), 3, 0, true},
    {"P1", S(5), F(6), S(5), F(6), 0, 0, true},     {"P2", S(2), S(3), S(6), F(6), 4, 4, false},
    {"D", S(7), F(8), S(7), F(8), 0, 0, true},      {"E", S(4), S(5), S(8), F(8), 4, 4, false},
    {"M", F(8), F(8), S(9), S(9), 0, 0, true},      {"G", S(10), F(11), S(10), F(11), 0, 0, true},
    {"H", S(1), F(1), S(11), F(11), 10, 10, false}, {"I", S(3), F(3), S(11), F(11), 8, 8, false},
    {"root", S(1), F(11), S(1), F(11), 0, 0, true},
};

TEST(ProjectRecalcTest, HandComputedNetwork) {
    ProjectKernel k;
    k.kernel->BeginTransaction();
    GetCalendarManager(k.objects)->GetDefaultCalendar()->SetExceptedDay(Day(8) - 1, true);
    k.kernel->EndTransaction();
    ASSERT_FALSE(GetCalendarManager(k.objects)->GetDefaultCalendar()->IsWorkingDate(kMonday + 9));

    std::map<std::string, CQPTask*> t;
    for (const char* name : {"A", "B", "C", "P", "D", "E", "M", "G", "H", "I"}) {
        t[name] = k.Add(k.root);
    }
    t["P1"] = k.Add(t["P"]);
    t["P2"] = k.Add(t["P"]);
    t["root"] = k.root;
    ASSERT_EQ(k.Link(t["A"], t["B"], 2, 0), 0);
    ASSERT_EQ(k.Link(t["A"], t["C"], 0, Days(1)), 0);
    ASSERT_EQ(k.Link(t["C"], t["P1"], 2, Days(2)), 0);
    ASSERT_EQ(k.Link(t["B"], t["P2"], 1, 0), 0);
    ASSERT_EQ(k.Link(t["P"], t["D"], 2, 0), 0);
    ASSERT_EQ(k.Link(t["B"], t["E"], 3, -Days(1)), 0);
    ASSERT_EQ(k.Link(t["D"], t["M"], 2, 0), 0);
    ASSERT_EQ(k.Link(t["E"], t["M"], 2, 0), 0);
    ASSERT_EQ(k.Link(t["M"], t["G"], 0, Days(1)), 0);
    ASSERT_EQ(k.Link(t["H"], t["G"], 3, 0), 0);
    ASSERT_EQ(k.Link(t["C"], t["I"], 2, 0), 0);
    k.kernel->BeginTransaction();
    ASSERT_TRUE(k.tasks->SetTaskMilestone(t["M"], true));
    k.kernel->EndTransaction();
    // The scheduled durations as the task recalculation would have left them.
    const std::map<std::string, double> durations = {
        {"A", 2}, {"B", 3}, {"C", 1}, {"P", 5}, {"P1", 2}, {"P2", 1},   {"D", 2},
        {"E", 1}, {"M", 0}, {"G", 2}, {"H", 1}, {"I", 1},  {"root", 11}};
    for (const auto& [name, days] : durations) {
        k.Schedule(t[name], Days(days), name == "root" ? S(1) : 0.0);
    }

    k.tasks->RecalculateProject();

    constexpr double kEps = 1e-9;
    for (const Expected& e : kExpected) {
        SCOPED_TRACE(e.name);
        CQPTask* task = t[e.name];
        EXPECT_NEAR(task->GetDesignEarlyStart(), e.es, kEps);
        EXPECT_NEAR(task->GetDesignEarlyFinish(), e.ef, kEps);
        EXPECT_NEAR(task->GetDesignLateStart(), e.ls, kEps);
        EXPECT_NEAR(task->GetDesignLateFinish(), e.lf, kEps);
        EXPECT_NEAR(task->GetDesignESEFSlack(), Days(e.esefDays), kEps);
        EXPECT_NEAR(task->GetDesignLSLFSlack(), Days(e.lslfDays), kEps);
        EXPECT_EQ(task->IsCriticalPath(), e.critical);
    }
    const auto* prop = k.tasks->GetCurrentStateAs<CQPTaskManagerProp>();
    EXPECT_EQ(prop->startTasks, (CQPTaskIdSet{t["A"], t["H"]}));
    EXPECT_EQ(prop->endTasks, (CQPTaskIdSet{t["root"]}));
}

}  // namespace

namespace {

// Every value the recalculations write, of every task given.
std::vector<double> Values(const std::vector<CQPTask*>& tasks) {
    std::vector<double> values;
    for (CQPTask* task : tasks) {
        for (double v :
             {task->GetDesignStartDate(), task->GetDesignFinishDate(), task->GetDesignDuration(),
              task->GetDesignEarlyStart(), task->GetDesignEarlyFinish(), task->GetDesignLateStart(),
              task->GetDesignLateFinish(), task->GetDesignESEFSlack(), task->GetDesignLSLFSlack(),
              task->IsCriticalPath() ? 1.0 : 0.0}) {
            values.push_back(v);
        }
    }
    return values;
}

double AssignmentStart(IQPAssignment* assignment) {
    double start = 0.0;
    assignment->GetStart(start);
    return start;
}

}  // namespace

TEST(ProjectRecalcTest, OneDurationEditCascadesInOneUndoStep) {
    ProjectKernel k;
    k.kernel->BeginTransaction();
    k.objects->RegisterClass(kQPClassResourceManager, &CQPResourceManager::Create);
    k.objects->RegisterClass(kQPClassAssignmentManager, &CQPAssignmentManager::Create);
    k.kernel->EndTransaction();
    CQPTask* phase = k.Add(k.root);
    CQPTask* a = k.Add(phase);
    CQPTask* b = k.Add(phase);
    CQPTask* c = k.Add(k.root);
    ASSERT_EQ(k.Link(a, b, 2, 0), 0);
    ASSERT_EQ(k.Link(b, c, 2, 0), 0);
    IQPResource* worker =
        GetResourceManagerObject(k.objects)->CreateResource(kQPResourceWork, true);
    IQPAssignment* assignment =
        GetAssignmentManagerObject(k.objects)->AddAssignment(worker, b, 100.0);
    ASSERT_NE(assignment, nullptr);
    k.undo.ClearAll();
    const std::vector<CQPTask*> all = {k.root, phase, a, b, c};
    const std::vector<double> before = Values(all);
    const double assignmentBefore = AssignmentStart(assignment);
    const double bStart = b->GetDesignStartDate();
    const double cStart = c->GetDesignStartDate();

    a->SetDuration(a->GetDuration() + Days(2), 2);

    EXPECT_EQ(k.undo.GetUndoCount(), 1);
    // Successors, the phase and the assignment follow; two working days later.
    EXPECT_GT(b->GetDesignStartDate(), bStart);
    EXPECT_GE(b->GetDesignStartDate(), a->GetDesignFinishDate() - 1e-9);
    EXPECT_GT(c->GetDesignStartDate(), cStart);
    EXPECT_GE(c->GetDesignStartDate(), b->GetDesignFinishDate() - 1e-9);
    EXPECT_NEAR(phase->GetDesignFinishDate(), b->GetDesignFinishDate(), 1e-9);
    EXPECT_GT(AssignmentStart(assignment), assignmentBefore);
    EXPECT_NEAR(AssignmentStart(assignment), b->GetDesignStartDate(), Hours(16) + 1e-9);
    // The project recalculation ran: the chain is critical and c finishes the project.
    EXPECT_NEAR(c->GetDesignEarlyFinish(), c->GetDesignLateFinish(), 1e-9);
    EXPECT_TRUE(a->IsCriticalPath());
    EXPECT_TRUE(c->IsCriticalPath());

    ASSERT_TRUE(k.undo.Undo());
    EXPECT_EQ(Values(all), before);
    EXPECT_DOUBLE_EQ(AssignmentStart(assignment), assignmentBefore);
}

TEST(ProjectRecalcTest, RenamingMarksNothingAndFieldEditsMarkTheirSuccessors) {
    ProjectKernel k;
    CQPTask* a = k.Add(k.root);
    CQPTask* b = k.Add(k.root);
    ASSERT_EQ(k.Link(a, b, 2, 0), 0);
    const std::vector<double> before = Values({a, b});
    k.undo.ClearAll();
    k.tasks->SetTaskName(a, u"renamed");
    EXPECT_EQ(Values({a, b}), before);
    EXPECT_EQ(k.undo.GetUndoCount(), 1);
}

// B listed first, then C, then A; C -> A -> B finish-start. One transaction lengthens C and
// changes A's base cost: the first pass recalculates B (for A's edit) before A moves with C, and
// A's move must still reach B in the next pass, though A's successors were marked in the one
// before.
TEST(ProjectRecalcTest, ASuccessorMarkedInOnePassIsMarkedAgainInTheNext) {
    ProjectKernel k;
    CQPTask* b = k.Add(k.root);
    CQPTask* c = k.Add(k.root);
    CQPTask* a = k.Add(k.root);
    ASSERT_EQ(k.Link(c, a, 2, 0), 0);
    ASSERT_EQ(k.Link(a, b, 2, 0), 0);
    const double aFinish = a->GetDesignFinishDate();
    ASSERT_GE(b->GetDesignStartDate(), aFinish - 1e-9);

    k.kernel->BeginTransaction();
    c->SetDuration(c->GetDuration() + Days(3), 2);
    a->SetBaseCost(a->GetBaseCost() + 10.0);
    k.kernel->EndTransaction();

    EXPECT_GT(a->GetDesignFinishDate(), aFinish + Days(2));
    EXPECT_GE(b->GetDesignStartDate(), a->GetDesignFinishDate() - 1e-9);
    EXPECT_NEAR(b->GetDesignStartDate(), b->GetDesignEarlyStart(), 1e-9);
}

// A -> B, A -> C, A -> D finish-start, all four under the root. One transaction lengthens A and
// deletes one successor, before or after the edit: every successor left moves behind A's new
// finish, and the undo step brings the deleted one back where it was.
TEST(ProjectRecalcTest, EverySuccessorLeftFollowsAnEditThatAlsoDeletesOne) {
    struct Case {
        const char* name;
        int deleted;  // 1 = B, 2 = C, 3 = D; 0 none
        bool deleteFirst;
    };
    const Case cases[] = {
        {"none deleted", 0, false},
        {"B deleted after the edit", 1, false},
        {"C deleted after the edit", 2, false},
        {"D deleted before the edit", 3, true},
        {"C deleted before the edit", 2, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ProjectKernel k;
        std::vector<CQPTask*> tasks;
        for (int i = 0; i < 4; ++i) {
            tasks.push_back(k.Add(k.root));
        }
        CQPTask* a = tasks[0];
        for (int i = 1; i < 4; ++i) {
            ASSERT_EQ(k.Link(a, tasks[static_cast<size_t>(i)], 2, 0), 0);
        }
        k.undo.ClearAll();
        std::vector<double> starts;
        for (CQPTask* task : tasks) {
            starts.push_back(task->GetDesignStartDate());
        }
        const auto remove = [&] {
            if (test.deleted != 0) {
                k.root->DeleteChildTask(test.deleted);
            }
        };

        k.kernel->BeginTransaction();
        if (test.deleteFirst) {
            remove();
        }
        a->SetDuration(a->GetDuration() + Days(2), 2);
        if (!test.deleteFirst) {
            remove();
        }
        k.kernel->EndTransaction();

        for (int i = 1; i < 4; ++i) {
            CQPTask* successor = tasks[static_cast<size_t>(i)];
            EXPECT_EQ(successor->IsDeleted(), i == test.deleted) << "successor " << i;
            if (i != test.deleted) {
                EXPECT_GE(successor->GetDesignStartDate(), a->GetDesignFinishDate() - 1e-9)
                    << "successor " << i;
                EXPECT_GT(successor->GetDesignStartDate(), starts[static_cast<size_t>(i)])
                    << "successor " << i;
            }
        }
        EXPECT_EQ(k.undo.GetUndoCount(), 1);
        ASSERT_TRUE(k.undo.Undo());
        for (size_t i = 0; i < tasks.size(); ++i) {
            EXPECT_FALSE(tasks[i]->IsDeleted()) << "task " << i;
            EXPECT_DOUBLE_EQ(tasks[i]->GetDesignStartDate(), starts[i]) << "task " << i;
        }
    }
}

namespace {

// Runs body on a thread with a stack of the given size and waits for it.
void RunOnStack(size_t stack_bytes, void (*body)()) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, stack_bytes), 0);
    pthread_t thread;
    const int started = pthread_create(
        &thread, &attributes,
        [](void* argument) -> void* {
            reinterpret_cast<void (*)()>(argument)();
            return nullptr;
        },
        reinterpret_cast<void*>(body));
    pthread_attr_destroy(&attributes);
    ASSERT_EQ(started, 0);
    pthread_join(thread, nullptr);
}

void ScheduleALongChain() {
    constexpr int32_t kCount = 20000;
    ProjectKernel k;
    // Built without the per-task recalculations, which would roll the root phase up once per
    // link; the project recalculation below is what is under test.
    k.tasks->SetEnabled(false);
    std::vector<CQPTask*> chain;
    chain.reserve(kCount);
    k.kernel->BeginTransaction();
    for (int32_t i = 0; i < kCount; ++i) {
        chain.push_back(k.Add(k.root));
    }
    for (int32_t i = 1; i < kCount; ++i) {
        k.Link(chain[static_cast<size_t>(i - 1)], chain[static_cast<size_t>(i)], 2, 0);
    }
    k.kernel->EndTransaction();
    k.tasks->SetEnabled(true);
    k.tasks->RecalculateProject();
    CQPTask* last = chain.back();
    EXPECT_GT(last->GetDesignEarlyStart(), chain.front()->GetDesignEarlyStart());
    EXPECT_TRUE(last->IsCriticalPath());
    EXPECT_TRUE(chain[kCount / 2]->IsCriticalPath());

    // One edit at its head moves its tail, pass by pass.
    const double before = last->GetDesignStartDate();
    chain.front()->SetDuration(chain.front()->GetDuration() + 1.0, 2);
    EXPECT_GT(last->GetDesignStartDate(), before);
    EXPECT_NEAR(last->GetDesignStartDate(), last->GetDesignEarlyStart(), 1e-6);
}

}  // namespace

// A 20,000-task chain on a 512 KB stack: a walk that recursed once per task would overflow it,
// so the project passes must walk the chain without recursion. An edit at its head runs down
// it pass by pass.
TEST(ProjectRecalcTest, ALongChainSchedules) {
    RunOnStack(size_t{512} << 10, &ScheduleALongChain);
}

namespace {

bool LoadKernel(CZRKernel<ql_ClassID>& kernel, std::vector<uint8_t> bytes) {
    CZRArch archive(bytes.data(), bytes.size(), true);
    return kernel.GetObjectManager()->Serialize(archive);
}

}  // namespace

// A kernel object list of the given version holding only the old-settings object (whose data
// a version-10 list leaves out).
std::vector<uint8_t> OldSettingsOnly(int32_t version) {
    std::vector<uint8_t> bytes;
    const auto put = [&bytes](const auto& value) {
        const auto* data = reinterpret_cast<const uint8_t*>(&value);
        bytes.insert(bytes.end(), data, data + sizeof(value));
    };
    put(version);
    put(int32_t{1});
    put(int32_t{kQPClassOldKernelProp});
    put(int32_t{9});
    if (version <= 9) {
        bytes.push_back(0);
        put(40.0);
        put(20.0);
        put(8.0);
    }
    return bytes;
}

// Documents older than kernel version 10 carry no critical-path values: the end of their load
// recalculates the project; a newer one keeps what it holds.
TEST(ProjectRecalcTest, OlderDocumentsAreRecalculatedAfterLoading) {
    for (int32_t version : {9, 10}) {
        SCOPED_TRACE(version);
        ProjectKernel k;
        CQPTask* a = k.Add(k.root);
        CQPTask* b = k.Add(k.root);
        ASSERT_EQ(k.Link(a, b, 2, 0), 0);
        ASSERT_TRUE(b->IsCriticalPath());
        k.kernel->BeginTransaction();
        b->GetCurrentState()->criticalPath = false;
        k.kernel->EndTransaction();

        ASSERT_TRUE(LoadKernel(*k.kernel, OldSettingsOnly(version)));
        EXPECT_EQ(b->IsCriticalPath(), version < 10);
    }
}

namespace {

// A, B, C under the root, A -> B finish-start; durations scheduled.
struct SmallNetwork {
    SmallNetwork() {
        for (CQPTask** task : {&a, &b, &c}) {
            *task = k.Add(k.root);
        }
        EXPECT_EQ(k.Link(a, b, 2, 0), 0);
        aToB = k.links->FindLink(a, b, 2);
        EXPECT_NE(aToB, nullptr);
        k.Schedule(a, Days(2));
        k.Schedule(b, Days(3));
        k.Schedule(c, Days(1));
        k.undo.ClearAll();
    }
    std::vector<double> Dates() { return Values({k.root, a, b, c}); }
    // The start and end tasks the last recalculation recorded.
    std::pair<CQPTaskIdSet, CQPTaskIdSet> StartAndEndTasks() {
        const auto* prop = k.tasks->GetCurrentStateAs<CQPTaskManagerProp>();
        return {prop->startTasks, prop->endTasks};
    }
    // The dates of a recalculation over a graph built anew from the model.
    std::vector<double> DatesFromAFreshGraph() {
        GetDependencyManagerObject(k.objects)->BuildGraph(true);
        k.tasks->RecalculateProject();
        return Dates();
    }

    ProjectKernel k;
    CQPTask* a = nullptr;
    CQPTask* b = nullptr;
    CQPTask* c = nullptr;
    IQPLink* aToB = nullptr;
};

}  // namespace

// The edits of the test below, one undo step each; every one moves some date.
std::vector<std::function<void(SmallNetwork&)>> NetworkEdits() {
    return {
        [](SmallNetwork& n) { ASSERT_EQ(n.k.Link(n.b, n.c, 2, 0), 0); },
        [](SmallNetwork& n) { n.aToB->SetLag(Days(2), 2); },
        [](SmallNetwork& n) { n.aToB->SetType(0); },
        [](SmallNetwork& n) { n.b->SetDuration(Days(5), 2); },
        [](SmallNetwork& n) { n.k.links->DeleteLink(n.b, n.c, 2); },
        [](SmallNetwork& n) {
            n.k.kernel->BeginTransaction();
            n.c->GetTreeItem()->ChangeParent(n.b->GetTreeItem(), -1);
            n.k.kernel->EndTransaction();
        },
        [](SmallNetwork& n) {
            n.k.kernel->BeginTransaction();
            GetCalendarManager(n.k.objects)
                ->GetDefaultCalendar()
                ->SetExceptedDay(kMonday + 1, true);
            n.k.kernel->EndTransaction();
        },
    };
}

// The recalculation keeps what it derived from the graph between runs; after every edit, whether
// it changes the graph or not, and after its undo and redo, the dates must be those a graph built
// anew gives.
TEST(ProjectRecalcTest, EditsBetweenRecalculationsGiveTheDatesOfAFreshGraph) {
    const auto edits = NetworkEdits();
    {
        SmallNetwork n;
        std::vector<double> last = n.DatesFromAFreshGraph();
        for (size_t step = 0; step < edits.size(); ++step) {
            SCOPED_TRACE(step);
            edits[step](n);
            const std::vector<double> dates = n.Dates();
            const auto startsAndEnds = n.StartAndEndTasks();
            EXPECT_EQ(dates, n.DatesFromAFreshGraph());
            EXPECT_EQ(startsAndEnds, n.StartAndEndTasks());
            EXPECT_NE(dates, last);
            last = dates;
        }
    }

    // The same edits recalculated only as they end, then undone and redone: each step gives the
    // dates it gave on the way forward.
    SmallNetwork n;
    std::vector<std::vector<double>> forward = {n.Dates()};
    for (const auto& edit : edits) {
        edit(n);
        forward.push_back(n.Dates());
        EXPECT_NE(forward.back(), forward[forward.size() - 2]);
    }
    for (size_t step = edits.size(); step > 0; --step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(n.k.undo.Undo());
        EXPECT_EQ(n.Dates(), forward[step - 1]);
    }
    for (size_t step = 1; step <= edits.size(); ++step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(n.k.undo.Redo());
        EXPECT_EQ(n.Dates(), forward[step]);
    }
    const auto startsAndEnds = n.StartAndEndTasks();
    EXPECT_EQ(n.Dates(), n.DatesFromAFreshGraph());
    EXPECT_EQ(startsAndEnds, n.StartAndEndTasks());
}

// Tasks listed against the order of their links and under a phase listed before them: the nodes
// the recalculation numbers in link order take each task's duration and lag anew on every run,
// and give the dates of a graph built anew.
TEST(ProjectRecalcTest, TasksListedAgainstTheirLinksTakeTheirOwnDurations) {
    ProjectKernel k;
    CQPTask* phase = k.Add(k.root);
    std::vector<CQPTask*> chain(5);  // chain[0] -> chain[1] -> ..., listed last to first
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        *it = k.Add(phase);
    }
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        ASSERT_EQ(k.Link(chain[i], chain[i + 1], 2, 0), 0);
    }
    IQPLink* firstLink = k.links->FindLink(chain[0], chain[1], 2);
    ASSERT_NE(firstLink, nullptr);
    for (size_t i = 0; i < chain.size(); ++i) {
        k.Schedule(chain[i], Days(static_cast<double>(i + 1)));
    }
    k.Schedule(phase, Days(15));
    k.Schedule(k.root, Days(15));
    k.undo.ClearAll();
    const std::vector<CQPTask*> all = {k.root,   phase,    chain[0], chain[1],
                                       chain[2], chain[3], chain[4]};
    const auto fresh = [&k, &all] {
        GetDependencyManagerObject(k.objects)->BuildGraph(true);
        k.tasks->RecalculateProject();
        return Values(all);
    };
    fresh();

    // Edits that leave the graph as it is; after each, a run that keeps the last build.
    const std::vector<std::function<void()>> edits = {
        [&] { k.Schedule(chain[0], Days(4)); }, [&] { k.Schedule(chain[4], Days(1)); },
        [&] { k.Schedule(chain[2], Days(7)); }, [&] { firstLink->SetLag(Days(3), 2); },
        [&] { k.Schedule(chain[1], 0.0); },
    };
    std::vector<double> last = Values(all);
    for (size_t step = 0; step < edits.size(); ++step) {
        SCOPED_TRACE(step);
        edits[step]();
        k.tasks->RecalculateProject();
        const std::vector<double> kept = Values(all);
        EXPECT_NE(kept, last);
        EXPECT_EQ(kept, fresh());
        // The chain runs one task after the other, in link order.
        for (size_t i = 0; i + 1 < chain.size(); ++i) {
            EXPECT_GE(chain[i + 1]->GetDesignEarlyStart(), chain[i]->GetDesignEarlyFinish());
        }
        EXPECT_TRUE(chain[0]->IsCriticalPath());
        last = kept;
    }
}

// The task list changed while the graph stays as it was: a run that finds the list differing
// from the last build's, midway, after its end or before it, gives what a graph built anew gives.
TEST(ProjectRecalcTest, ATaskListChangedUnderAKeptGraphGivesTheDatesOfAFreshGraph) {
    using List = std::vector<CZRObjectPtrT<CQPTask, ql_ClassID>>;
    const std::vector<std::pair<const char*, std::function<void(List&)>>> changes = {
        {"two entries swapped", [](List& list) { std::swap(list[2], list[3]); }},
        {"an entry repeated at the end", [](List& list) { list.push_back(list[1]); }},
        {"the last entry dropped", [](List& list) { list.pop_back(); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        SmallNetwork n;
        const std::vector<double> before = n.DatesFromAFreshGraph();
        // A longer A, so the run has dates to write, with no event that would recalculate.
        n.k.kernel->BeginTransaction();
        n.k.Schedule(n.a, Days(4));
        change(n.k.tasks->GetCurrentStateAs<CQPTaskManagerProp>()->tasks);
        n.k.kernel->EndTransaction();
        n.k.tasks->RecalculateProject();
        const std::vector<double> kept = n.Dates();
        const auto startsAndEnds = n.StartAndEndTasks();
        EXPECT_NE(kept, before);
        EXPECT_EQ(kept, n.DatesFromAFreshGraph());
        EXPECT_EQ(startsAndEnds, n.StartAndEndTasks());
    }
}

// A link into a phase gives an edge into each of its children. Its lag or type changed under a
// kept graph reaches every child as a graph built anew gives it.
TEST(ProjectRecalcTest, ALinkIntoAPhaseChangedUnderAKeptGraphReachesEveryChild) {
    ProjectKernel k;
    CQPTask* first = k.Add(k.root);
    CQPTask* phase = k.Add(k.root);
    const std::vector<CQPTask*> children = {k.Add(phase), k.Add(phase), k.Add(phase)};
    CQPTask* last = k.Add(k.root);
    ASSERT_EQ(k.Link(first, phase, 2, 0), 0);
    ASSERT_EQ(k.Link(children[1], last, 2, 0), 0);
    IQPLink* intoPhase = k.links->FindLink(first, phase, 2);
    ASSERT_NE(intoPhase, nullptr);
    k.Schedule(first, Days(2));
    for (size_t i = 0; i < children.size(); ++i) {
        k.Schedule(children[i], Days(static_cast<double>(i + 1)));
    }
    k.Schedule(last, Days(1));
    k.Schedule(phase, Days(3));
    k.Schedule(k.root, Days(10));
    k.undo.ClearAll();
    const std::vector<CQPTask*> all = {k.root,      phase,       first, children[0],
                                       children[1], children[2], last};
    const auto fresh = [&k, &all] {
        GetDependencyManagerObject(k.objects)->BuildGraph(true);
        k.tasks->RecalculateProject();
        return Values(all);
    };
    fresh();

    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"a longer lag", [&] { intoPhase->SetLag(Days(2), 2); }},
        {"start to start", [&] { intoPhase->SetType(0); }},
        {"finish to finish", [&] { intoPhase->SetType(3); }},
        {"no lag", [&] { intoPhase->SetLag(0.0, 2); }},
    };
    std::vector<double> before = Values(all);
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        edit();
        k.tasks->RecalculateProject();
        const std::vector<double> kept = Values(all);
        EXPECT_NE(kept, before);
        EXPECT_EQ(kept, fresh());
        before = kept;
    }
}

// The calendar answers a run keeps hold only for that run: after a day of the default calendar is
// excepted, asking the same questions (a start after the same finish, the same work from the same
// date) gives the new calendar's answers.
TEST(ProjectRecalcTest, ACalendarChangedBetweenRecalculationsMovesTheDates) {
    ProjectKernel k;
    CQPTask* a = k.Add(k.root);
    CQPTask* b = k.Add(k.root);
    ASSERT_EQ(k.Link(a, b, 2, 0), 0);
    const auto schedule = [&] {
        k.Schedule(a, Days(2));
        k.Schedule(b, Days(3));
        k.Schedule(k.root, Days(5), kMonday + Hours(8));
    };
    schedule();
    k.tasks->RecalculateProject();
    // A on Monday and Tuesday, B from Wednesday to Friday.
    ASSERT_DOUBLE_EQ(a->GetDesignEarlyFinish(), kMonday + 1 + Hours(17));
    ASSERT_DOUBLE_EQ(b->GetDesignEarlyStart(), kMonday + 2 + Hours(8));
    ASSERT_DOUBLE_EQ(b->GetDesignEarlyFinish(), kMonday + 4 + Hours(17));

    k.kernel->BeginTransaction();
    GetCalendarManager(k.objects)->GetDefaultCalendar()->SetExceptedDay(kMonday + 2, true);
    k.kernel->EndTransaction();
    schedule();
    k.tasks->RecalculateProject();
    // Without Wednesday: B from Thursday to the next Monday.
    EXPECT_DOUBLE_EQ(a->GetDesignEarlyFinish(), kMonday + 1 + Hours(17));
    EXPECT_DOUBLE_EQ(b->GetDesignEarlyStart(), kMonday + 3 + Hours(8));
    EXPECT_DOUBLE_EQ(b->GetDesignEarlyFinish(), kMonday + 7 + Hours(17));
    EXPECT_DOUBLE_EQ(b->GetDesignLateStart(), kMonday + 3 + Hours(8));
    EXPECT_DOUBLE_EQ(a->GetDesignLateFinish(), kMonday + 1 + Hours(17));
}
