// Show Critical Path changes how the bars look, not the plan: it files no undo step, keeps the
// redo, and after any mix of edits, undo, redo and toggles every bar shows its task's mark
// exactly when the look is on.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "gantt/gantt_link.h"
#include "gantt/task_drawing.h"
#include "model/outline/project_events.h"
#include "model/outline/tree_item_manager_interface.h"
#include "tests/gantt/gantt_controller_fixture.h"

namespace hmp::gantt::test {
namespace {

class GanttCriticalLook : public GanttFixture {
protected:
    // Every task's row shows its number and mark at its place, and its bar its kind and, while
    // the look is on, its mark. Returns how many bars show a mark.
    int ExpectRowsAndBarsShowTheModel() {
        int items = 0;
        int critical_bars = 0;
        for (auto it = project->GetTreeItemManager()->CreateIterator(nullptr, false); !it.IsDone();
             it.Next()) {
            IQPTreeItem* item = it.GetCurrent();
            IQPTask* task = item->GetObject();
            if (item->GetParent() == nullptr || task == nullptr) {
                continue;
            }
            ++items;
            SCOPED_TRACE(item->GetPosition());
            const std::string number = std::to_string(item->GetPosition());
            EXPECT_EQ(Cell(task, CQPGanttController::kColNum),
                      std::u16string(number.begin(), number.end()));
            const bool critical = task->IsCriticalPath();
            EXPECT_EQ(Cell(task, CQPGanttController::kColCritical), critical ? u"X" : u"");
            const QPGanttTaskEntry* entry = Entry(task);
            if (entry == nullptr || entry->row == nullptr) {
                ADD_FAILURE() << "no row or bar";
                continue;
            }
            EXPECT_EQ(entry->row->GetIndexInParent(), item->GetIndexInParent());
            const int32_t kind = task->IsMilestone() ? CQLDTaskDrawing::kMilestone
                                 : task->IsPhase()   ? CQLDTaskDrawing::kPhase
                                                     : CQLDTaskDrawing::kTask;
            EXPECT_EQ(entry->bar->GetKind(), kind);
            EXPECT_EQ(entry->bar->IsCritical(), controller->IsShowingCriticalPath() && critical);
            critical_bars += entry->bar->IsCritical() ? 1 : 0;
        }
        EXPECT_EQ(static_cast<size_t>(items), TaskEntries());
        return critical_bars;
    }
};

// What the history should hold, kept beside the document: each edit, and which are undone.
struct ExpectedHistory {
    struct Step {
        int task;  // index into the plan's tasks; -1 for an insert
        double before;
        double after;
    };
    std::vector<Step> steps;
    size_t done = 0;
    bool look = false;
};

TEST_F(GanttCriticalLook, TogglingFilesNoStepAndBarsFollowTheLookThroughUndoAndRedo) {
    // Letters: T toggles the look, E lengthens the next of A and B so that it ends last (its
    // mark and the other's flip), I inserts a task that ends last, U undoes, R redoes.
    const char* const orders[] = {
        "ETU",         // an undo straight after the toggle undoes the edit
        "EUTR",        // a toggle between undo and redo keeps the redo
        "TETUR",       // the look off across an undo and a redo of an edit made with it on
        "TITUR",       // an inserted bar comes back with the look of now, not of its insert
        "ETEUUTRRT",   // several toggles across several steps
        "TTEEUTUTRR",  // undo back to the start, toggled in between
        "EIETUUUTRRR",
    };
    const double start_durations[] = {2.0, 5.0, 1.0};
    for (const char* order : orders) {
        SCOPED_TRACE(order);
        GanttPlan plan;
        IQPTask* root = plan.project->GetRootTask();
        std::vector<IQPTask*> tasks;
        auto edit = [&](auto f) {
            plan.doc.GetKernel()->BeginTransaction();
            f();
            plan.doc.GetKernel()->EndTransaction();
        };
        edit([&] {
            for (size_t i = 0; i < 3; ++i) {
                tasks.push_back(root->AddChildTask(-1));
                tasks.back()->SetName(std::u16string(1, static_cast<char16_t>(u'A' + i)));
                tasks.back()->SetStartAndDuration(kMonday, start_durations[i], 2);
            }
        });
        plan.doc.Undo().ClearAll();
        const size_t plain = tasks.size();
        std::vector<double> initial;
        double longest = 0.0;
        for (IQPTask* task : tasks) {
            initial.push_back(task->GetDurationInUnit());
            longest = std::max(longest, initial.back());
        }
        ExpectedHistory expected;
        int next = 0;
        int flips = 0;
        for (const char* action = order; *action != '\0'; ++action) {
            SCOPED_TRACE(std::string("after ") + std::string(order, action + 1));
            const std::vector<bool> marks_before = [&] {
                std::vector<bool> marks;
                for (IQPTask* task : tasks) {
                    marks.push_back(task->IsCriticalPath());
                }
                return marks;
            }();
            switch (*action) {
                case 'T':
                    plan.controller->ToggleCriticalPath();
                    expected.look = !expected.look;
                    break;
                case 'E': {
                    IQPTask* task = tasks[static_cast<size_t>(next)];
                    longest += 10.0;
                    expected.steps.resize(expected.done);
                    expected.steps.push_back({next, task->GetDurationInUnit(), longest});
                    ++expected.done;
                    edit([&] { task->SetDurationInUnit(longest, 2); });
                    next = 1 - next;
                    break;
                }
                case 'I':
                    longest += 10.0;
                    expected.steps.resize(expected.done);
                    expected.steps.push_back({-1, 0.0, longest});
                    ++expected.done;
                    edit([&] {
                        tasks.push_back(root->AddChildTask(-1));
                        tasks.back()->SetStartAndDuration(kMonday, longest, 2);
                    });
                    break;
                case 'U':
                    ASSERT_TRUE(plan.doc.Undo().Undo());
                    --expected.done;
                    break;
                case 'R':
                    ASSERT_TRUE(plan.doc.Undo().Redo());
                    ++expected.done;
                    break;
            }
            // The history and the plan are those of the edits alone.
            EXPECT_EQ(plan.doc.Undo().GetUndoCount(), static_cast<int32_t>(expected.done));
            EXPECT_EQ(plan.doc.Undo().GetRedoCount(),
                      static_cast<int32_t>(expected.steps.size() - expected.done));
            std::vector<double> durations = initial;
            size_t inserted = 0;
            for (size_t i = 0; i < expected.done; ++i) {
                const ExpectedHistory::Step& step = expected.steps[i];
                if (step.task < 0) {
                    ++inserted;
                } else {
                    durations[static_cast<size_t>(step.task)] = step.after;
                }
            }
            for (size_t i = 0; i < plain; ++i) {
                EXPECT_NEAR(tasks[i]->GetDurationInUnit(), durations[i], 1e-6) << i;
            }
            ASSERT_EQ(plan.controller->GetRecord()->tasks.size(), plain + inserted);
            EXPECT_EQ(plan.controller->IsShowingCriticalPath(), expected.look);
            // Every bar shows its task's mark when the look is on, and none when it is off.
            bool any_critical = false;
            // Inserts undone sit at the end of the list: their tasks are left alone.
            for (size_t i = 0; i < plain + inserted; ++i) {
                const bool critical = tasks[i]->IsCriticalPath();
                any_critical = any_critical || critical;
                flips += i < marks_before.size() && marks_before[i] != critical ? 1 : 0;
                const QPGanttTaskEntry* entry = plan.controller->FindTaskEntry(tasks[i]);
                ASSERT_NE(entry, nullptr) << i;
                EXPECT_EQ(entry->bar->IsCritical(), expected.look && critical) << i;
            }
            EXPECT_TRUE(any_critical);
        }
        // The orders move the marks, so a bar left as it was would be caught.
        EXPECT_GT(flips, 0);
    }
}

// Every recalculation posts every task's mark; rows and bars that already show it are left
// alone. After outline edits, undo, redo, toggles and rebuilds, each row's number and mark and
// each bar's kind and look are still those a full refill gives.
TEST_F(GanttCriticalLook, SkippedRowsAndBarsShowWhatAFullRefillWouldThroughEveryChange) {
    IQPTask* root = project->GetRootTask();
    std::vector<IQPTask*> t;
    const double days[] = {2.0, 5.0, 1.0, 3.0, 1.0};
    for (size_t i = 0; i < 5; ++i) {
        t.push_back(AddTask(std::u16string(1, static_cast<char16_t>(u'A' + i)), kMonday, days[i]));
    }
    doc.Undo().ClearAll();
    auto duration = [&](size_t i, double value) {
        return [&, i, value] { Edit([&] { t[i]->SetDurationInUnit(value, 2); }); };
    };
    auto undo = [&] { ASSERT_TRUE(doc.Undo().Undo()); };
    auto redo = [&] { ASSERT_TRUE(doc.Undo().Redo()); };
    auto toggle = [&] { controller->ToggleCriticalPath(); };
    struct Step {
        const char* what;
        std::function<void()> run;
    };
    const Step steps[] = {
        {"the look on", toggle},
        {"A ends last", duration(0, 30.0)},
        {"a task inserted at the top", [&] { Edit([&] { root->AddChildTask(0); }); }},
        {"undo the insert", undo},
        {"redo the insert", redo},
        {"C under B: B a phase", [&] { Edit([&] { t[2]->GetTreeItem()->ShiftRight(); }); }},
        {"C ends last", duration(2, 60.0)},
        {"undo C", undo},
        {"undo the indent", undo},
        {"the look off", toggle},
        {"redo the indent", redo},
        {"redo C", redo},
        {"D moved up", [&] { Edit([&] { t[3]->GetTreeItem()->MoveUp(); }); }},
        {"the look on again", toggle},
        {"undo the move", undo},
        {"rows refilled", [&] { controller->RefreshAllRows(); }},
        {"E ends last", duration(4, 90.0)},
        {"all rebuilt", [&] { controller->RebuildAll(); }},
        {"A ends last again", duration(0, 120.0)},
        {"undo A", undo},
        {"redo A", redo},
    };
    int critical_bars = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        critical_bars += ExpectRowsAndBarsShowTheModel();
    }
    EXPECT_GT(critical_bars, 0);
}

// Between quiet edits a mark equal to the one shown is answered from its event alone. Each
// step below can make that answer wrong: a flag that really flips, a task that turns into a
// milestone in the same batch, edits the controller did not hear, a cancelled edit, undo and
// redo. After each one every row and bar shows what a full refill gives.
TEST_F(GanttCriticalLook, MarksAnsweredFromTheirEventsShowWhatReadingEachTaskWould) {
    std::vector<IQPTask*> t;
    const double days[] = {4.0, 1.0, 2.0, 3.0};
    for (size_t i = 0; i < 4; ++i) {
        t.push_back(AddTask(std::u16string(1, static_cast<char16_t>(u'A' + i)), kMonday, days[i]));
    }
    Edit([&] { Links()->AddLink(t[2], t[3], 2, 0.0, 2, true); });
    doc.Undo().ClearAll();
    controller->ToggleCriticalPath();
    double longest = 10.0;
    auto duration = [&](size_t i, double value) {
        return [&, i, value] { Edit([&] { t[i]->SetDurationInUnit(value, 2); }); };
    };
    // A ends last: its mark and C and D's flip.
    auto a_last = [&] {
        longest += 10.0;
        Edit([&] { t[0]->SetDurationInUnit(longest, 2); });
    };
    // C and D end last again.
    auto d_last = [&] {
        longest += 10.0;
        Edit([&] { t[3]->SetDurationInUnit(longest, 2); });
    };
    auto unheard = [&](std::function<void()> change) {
        return [&, change] {
            controller->SetEnabled(false);
            change();
            controller->SetEnabled(true);
        };
    };
    struct Step {
        const char* what;
        std::function<void()> run;
        bool quiet;  // marks left as they were may be answered from their events
    };
    const Step steps[] = {
        {"B a little longer", duration(1, 1.5), false},
        {"B a little longer again", duration(1, 1.75), true},
        {"A ends last", a_last, true},
        {"D ends last", d_last, true},
        {"B a milestone", duration(1, 0.0), true},
        {"B a task again", duration(1, 1.0), true},
        {"A ends last, unheard, then an edit of B",
         [&] {
             unheard(a_last)();
             duration(1, 1.25)();
         },
         false},
        {"B a little longer", duration(1, 1.5), true},
        {"D moved up, unheard, then an edit of B",
         [&] {
             unheard([&] { Edit([&] { t[3]->GetTreeItem()->MoveUp(); }); })();
             duration(1, 1.75)();
         },
         false},
        {"B a little longer", duration(1, 2.0), true},
        {"D ends last, cancelled",
         [&] {
             doc.GetKernel()->BeginTransaction();
             t[3]->SetDurationInUnit(longest + 10.0, 2);
             doc.GetKernel()->CancelTransaction();
         },
         false},
        {"B a little longer", duration(1, 2.25), false},
        {"A ends last", a_last, true},
        {"undo A", [&] { ASSERT_TRUE(doc.Undo().Undo()); }, false},
        {"B a little longer", duration(1, 2.5), false},
        {"B a little longer again", duration(1, 2.75), true},
        {"A ends last again", a_last, true},
    };
    int flips = 0;
    int from_events = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        std::vector<bool> before;
        for (IQPTask* task : t) {
            before.push_back(task->IsCriticalPath());
        }
        step.run();
        if (step.quiet) {
            from_events += controller->GetLastUpdateCounts().marksFromEvents;
        } else {
            // After a missed, cancelled or undone batch every mark is read from its task.
            EXPECT_EQ(controller->GetLastUpdateCounts().marksFromEvents, 0);
        }
        EXPECT_TRUE(controller->IsShowingCriticalPath());
        ExpectRowsAndBarsShowTheModel();
        for (size_t i = 0; i < t.size(); ++i) {
            flips += before[i] != t[i]->IsCriticalPath() ? 1 : 0;
        }
    }
    // The steps flip marks, so bars left as they were would be caught, and marks were answered
    // from their events, so a wrong answer would show.
    EXPECT_GE(flips, 8);
    EXPECT_GT(from_events, 0);
}

// An edit that leaves the outline alone checks only the links it changed: a link moved to
// another task is drawn between its new ends, and undo and redo move the drawing with it.
TEST_F(GanttCriticalLook, ALinkMovedToAnotherTaskIsDrawnBetweenItsEndsThroughUndoAndRedo) {
    IQPTask* a = AddTask(u"A");
    IQPTask* b = AddTask(u"B");
    IQPTask* c = AddTask(u"C");
    Edit([&] { Links()->AddLink(a, b, 2, 0.0, 2, true); });
    IQPLink* link = Links()->FindLink(a, b, 2);
    ASSERT_NE(link, nullptr);
    doc.Undo().ClearAll();
    auto drawn_between = [&](IQPTask* from, IQPTask* to) {
        const CQLDGanttLink* drawing = controller->FindLinkDrawing(link);
        return LinkEntries() == 1u && drawing != nullptr &&
               drawing->GetFromDrawing() == Entry(from)->bar &&
               drawing->GetToDrawing() == Entry(to)->bar;
    };
    ASSERT_TRUE(drawn_between(a, b));
    Edit([&] { link->SetToTask(c); });
    ASSERT_EQ(link->GetToTask(), c);
    EXPECT_TRUE(drawn_between(a, c));
    ASSERT_TRUE(doc.Undo().Undo());
    EXPECT_TRUE(drawn_between(a, b));
    ASSERT_TRUE(doc.Undo().Redo());
    EXPECT_TRUE(drawn_between(a, c));
}

// The controller is handed only the events it acts on. Outline and project events count even
// without a handler of their own (they make every link be checked); the critical-path marks
// are read from the batch at its end, so delivering them one by one too would read them twice.
TEST_F(GanttCriticalLook, TheControllerTakesTheEventsItActsOnAndReadsMarksFromTheBatch) {
    const struct {
        CZREventEnum id;
        bool taken;
    } cases[] = {
        {CQPEventTaskAdd::kId, true},
        {CQPEventTaskDel::kId, true},
        {CQPEventTaskUpdateName::kId, true},
        {CQPEventTaskUpdateDesignLSLFSlack::kId, true},
        {CQPEventTreeItemAdd::kId, true},
        {CQPEventTreeItemDel::kId, true},
        {CQPEventTreeItemChangeTreePos::kId, true},
        {CZREventEnum{kQPEventGroupTreeItem | 0xff}, true},
        {CQPEventProjectUpdate::kId, true},
        {CZREventEnum{kQPEventGroupProject | 0xff}, true},
        {CQPEventLinkAdd::kId, true},
        {CQPEventAssignmentAdd::kId, true},
        {CQPEventCalendarMSUpdate::kId, true},
        {CQPEventResourceUpdate::kId, true},
        {CQPEventTaskUpdateNote::kId, false},
        {CQPEventTaskUpdateHyperlink::kId, false},
        {CQPEventTaskUpdateDesignIsCriticalPath::kId, false},
        {CQPEventResourceUpdateStdCost::kId, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(controller->TakesEvent(c.id), c.taken) << std::hex << c.id;
    }
}

// Stands in for the controller among the kernel's listeners and hands it every event, without
// asking which it takes.
class EveryEvent : public CZREventListenerT<CZREventEnum> {
public:
    explicit EveryEvent(CZREventListenerT<CZREventEnum>& inner) : inner_(inner) {}
    int32_t OnBatchBegin(const Batch& batch) override { return inner_.OnBatchBegin(batch); }
    int32_t OnEvent(const Event& event) override { return inner_.OnEvent(event); }
    int32_t OnBatchEnd(const Batch& batch) override { return inner_.OnBatchEnd(batch); }

private:
    CZREventListenerT<CZREventEnum>& inner_;
};

// Delivered one by one or skipped by id, the same edits bring up the same rows and bars and
// answer the same marks from their events: none is read twice or lost.
TEST_F(GanttCriticalLook, EveryEventHandedOverGivesWhatTheTakenOnesGive) {
    std::vector<IQPTask*> t;
    for (int i = 0; i < 6; ++i) {
        t.push_back(
            AddTask(std::u16string(1, static_cast<char16_t>(u'A' + i)), kMonday, 1.0 + i % 3));
    }
    Edit([&] {
        Links()->AddLink(t[0], t[1], 2, 0.0, 2, true);
        Links()->AddLink(t[1], t[2], 2, 0.0, 2, true);
    });
    controller->ToggleCriticalPath();
    CZREventManagerT<CZREventEnum>& events = *doc.GetKernel()->GetChainedEventManager();
    // Two pairs of edits, a day longer and back; the counts of the second pair, when the
    // marks shown are known from the first.
    auto counts = [&] {
        std::vector<int32_t> seen;
        for (int pair = 0; pair < 2; ++pair) {
            for (double days : {6.0, 2.0}) {
                Edit([&] { t[5]->SetDurationInUnit(days, 2); });
                const CQPGanttController::UpdateCounts& last = controller->GetLastUpdateCounts();
                if (pair == 1) {
                    seen.insert(seen.end(), {last.rows, last.bars, last.marksFromEvents});
                }
            }
        }
        return seen;
    };
    EveryEvent every(*controller);
    events.RemoveListener(controller);
    events.AddListener(&every);
    const std::vector<int32_t> handed = counts();
    events.RemoveListener(&every);
    events.AddListener(controller);
    const std::vector<int32_t> taken = counts();
    EXPECT_EQ(handed, taken);
    ASSERT_EQ(taken.size(), 6u);
    // The edited task's mark is read from the task, which its other events changed; the five
    // others are answered from their events.
    EXPECT_EQ(taken[2], 5);
    EXPECT_EQ(taken[5], 5);
    for (IQPTask* task : t) {
        EXPECT_EQ(Cell(task, CQPGanttController::kColCritical),
                  task->IsCriticalPath() ? u"X" : u"");
        EXPECT_EQ(Entry(task)->bar->IsCritical(), task->IsCriticalPath());
    }
}

}  // namespace
}  // namespace hmp::gantt::test
