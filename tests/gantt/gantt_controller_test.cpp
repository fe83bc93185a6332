// The Gantt controller: rows, bars and links follow the model in one pass per edit; cell texts,
// bar labels and handles; chart drags become model changes, each one undo step; a change of the
// chart's working time repaints its shading.

#include "tests/gantt/gantt_controller_fixture.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>

#include "drawing/draw_kernel_event.h"
#include "drawing/draw_manager_view.h"
#include "framework/services/date_time.h"
#include "framework/services/filter.h"
#include "framework/services/filter_item.h"
#include "gantt/bkgr_draw.h"
#include "gantt/gantt_link.h"
#include "gantt/task_drawing.h"
#include "model/outline/project_events.h"
#include "model/scheduling/calendar_manager_ms_interface.h"
#include "model/scheduling/calendar_ms_interface.h"
#include "model/tasks/task.h"
#include "tests/support/fake_view_window.h"
#include "tests/support/recording_graphics.h"
#include "views/filter_items.h"
#include "views/popup_menu.h"

namespace hmp::gantt::test {
namespace {

// Expected date texts go through the library's short form instead of being written out as
// literals, so the expectations depend on no fixed date pattern.
std::u16string Short(double date) {
    std::u16string text;
    FormatOleDate(text, kDateFormShort, date);
    return text;
}

using GanttController = GanttFixture;

// The undo count is read before AddTask, so creating the task, naming it, giving it dates and
// drawing its row and bar must together add exactly one step.
TEST_F(GanttController, InsertingATaskGivesOneRowAndOneBarOnTheRowCentreInOneUndoStep) {
    const int32_t steps = doc.Undo().GetUndoCount();
    IQPTask* task = AddTask(u"Survey");
    EXPECT_EQ(doc.Undo().GetUndoCount(), steps + 1);
    ASSERT_EQ(TaskEntries(), 1u);
    ASSERT_NE(Entry(task), nullptr);
    ASSERT_NE(Entry(task)->bar, nullptr);
    EXPECT_EQ(RootRows(), 1);
    EXPECT_EQ(Cell(task, CQPGanttController::kColName), u"Survey");
    // The header row is 40 high and a task row 20: the first row's centre is at 50.
    EXPECT_DOUBLE_EQ(controller->GetRowCentre(task->GetTreeItemInProject(project)), 50.0);
    // Taking the middle of top and bottom tests the bar's vertical place without depending on how
    // high a bar is.
    const CZRRect bounds = Entry(task)->bar->GetBounds();
    EXPECT_DOUBLE_EQ((bounds.top + bounds.bottom) / 2.0, 50.0);
    // Grid and chart must agree on the header height, or bars would sit beside the wrong rows.
    // With both at 40, half of a 20 high row gives the first centre: 40 + 10 = 50.
    EXPECT_EQ(Chart().GetHeaderHeight(), 40.0);
    EXPECT_EQ(Grid().GetRow(0)->GetHeight(), 40.0);
}

// Children are added after their phase and C after the children, so the vector is in outline order
// and its index is also the row's index. The expected centres are 50, 70, 90 and 110.
TEST_F(GanttController, EachBarLiesOnItsRowCentreDownTheOutline) {
    IQPTask* phase = AddTask(u"Phase");
    IQPTask* a = AddTask(u"A", kMonday, 1.0, phase);
    IQPTask* b = AddTask(u"B", kMonday + 1, 1.0, phase);
    IQPTask* c = AddTask(u"C", kMonday + 3, 1.0);
    const std::vector<IQPTask*> tasks = {phase, a, b, c};
    for (size_t i = 0; i < tasks.size(); ++i) {
        SCOPED_TRACE(i);
        const CZRRect bounds = Entry(tasks[i])->bar->GetBounds();
        EXPECT_DOUBLE_EQ((bounds.top + bounds.bottom) / 2.0, 50.0 + 20.0 * static_cast<double>(i));
        // Row numbers run on through the outline rather than restarting below the phase. The
        // expected text is the one character '1' + i, which works for up to nine rows.
        EXPECT_EQ(Cell(tasks[i], CQPGanttController::kColNum), std::u16string(1, u'1' + i));
    }
    // A's row has to be a child node of the phase's row, since only sitting directly beneath it
    // would not show the nesting.
    EXPECT_EQ(Entry(a)->row->GetParentNode(), Entry(phase)->row);
}

// Covers one batch that deletes both ends of one link (A to B) and only the source of the other (C
// to D), while D survives and moves up.
TEST_F(GanttController, DeletingTasksRemovesTheirLinksAndRowsAndKeepsTheRest) {
    IQPTask* a = AddTask(u"A");
    IQPTask* b = AddTask(u"B");
    IQPTask* c = AddTask(u"C");
    IQPTask* d = AddTask(u"D");
    Edit([&] {
        Links()->AddLink(a, b, 2, 0.0, 2, true);
        Links()->AddLink(c, d, 2, 0.0, 2, true);
    });
    ASSERT_EQ(LinkEntries(), 2u);
    // Counted once the links exist, so the later difference covers bars and links alike.
    const int32_t drawings = Chart().GetCount();
    Edit([&] {
        IQPTask* root = project->GetRootTask();
        // Deleting from the highest index down keeps the lower indexes valid: with C at 2 gone, B
        // is still at 1 and A at 0. In rising order the second call would hit another task.
        root->DeleteChildTask(2);
        root->DeleteChildTask(1);
        root->DeleteChildTask(0);
    });
    // The link from C to D must go too, although D stays, because a link cannot outlive either of
    // its ends.
    EXPECT_EQ(LinkEntries(), 0u);
    EXPECT_EQ(TaskEntries(), 1u);
    EXPECT_EQ(RootRows(), 1);
    EXPECT_EQ(Cell(d, CQPGanttController::kColName), u"D");
    // Three bars and two links left the chart.
    EXPECT_EQ(Chart().GetCount(), drawings - 5);
    // D was the fourth row with its centre at 110. With the three rows above it gone it takes the
    // first row's centre.
    EXPECT_DOUBLE_EQ(controller->GetRowCentre(d->GetTreeItemInProject(project)), 50.0);
}

// Every link's route and box as the controller left them, against routing the link again from
// its bars now, after a whole build, an edit batch moving bars at either end, undo and redo.
TEST_F(GanttController, LinksRoutedOnceABatchMatchRoutingEveryMove) {
    std::vector<IQPTask*> tasks;
    for (int32_t i = 0; i < 8; ++i) {
        // Starts lie two days apart and durations cycle through 1, 2 and 3 days. H, with i = 7,
        // starts on day 14 and lasts 1 + 7 % 3 = 2 days.
        tasks.push_back(AddTask(std::u16string(1, static_cast<char16_t>(u'A' + i)),
                                kMonday + 2.0 * i, 1.0 + i % 3));
    }
    // Model types 0-3, each with a bar that moves at its start, at its end or at both.
    Edit([&] {
        Links()->AddLink(tasks[0], tasks[1], 0, 0.0, 2, true);
        Links()->AddLink(tasks[1], tasks[2], 1, 0.0, 2, true);
        Links()->AddLink(tasks[2], tasks[3], 2, 0.0, 2, true);
        Links()->AddLink(tasks[3], tasks[4], 3, 0.0, 2, true);
        Links()->AddLink(tasks[5], tasks[6], 2, 0.0, 2, true);
        // This link runs up the outline, from the last bar to the one above it, and the next one
        // spans the outline from the first bar to the last. Routes are thus compared in both
        // directions and over short and long distances.
        Links()->AddLink(tasks[7], tasks[6], 1, 0.0, 2, true);
        Links()->AddLink(tasks[0], tasks[7], 3, 0.0, 2, true);
    });
    ASSERT_EQ(LinkEntries(), 7u);
    // Compares what the controller left in each link with a fresh route. With none_dirty false the
    // dirty flag is not looked at, but the copied route and box must still equal the fresh ones.
    // The count is asserted again at each stage, so that a lost link cannot pass by not being
    // visited.
    auto expect_routed = [&](const char* stage, bool none_dirty) {
        SCOPED_TRACE(stage);
        ASSERT_EQ(LinkEntries(), 7u);
        for (const auto& entry : controller->GetRecord()->links) {
            CQLDGanttLink* link = entry.second;
            ASSERT_NE(link, nullptr);
            SCOPED_TRACE(link->GetLinkType());
            if (none_dirty) {
                EXPECT_FALSE(link->IsRouteDirty());
            }
            // Route and box are copied before Route() is called, because that call replaces them
            // and would leave nothing to compare with.
            std::vector<CZRPoint> left;
            link->CopyRoute(left);
            const CZRRect box = link->GetBounds();
            link->Route();
            std::vector<CZRPoint> now;
            link->CopyRoute(now);
            ASSERT_EQ(left.size(), now.size());
            // A minimum length keeps the point loop from passing on empty or degenerate routes.
            ASSERT_GE(now.size(), 4u);
            for (size_t i = 0; i < now.size(); ++i) {
                // Exact equality is meant here: routing again from the same bars is the same
                // arithmetic on the same numbers, so even a tiny difference means that the kept
                // route came from other bar positions.
                EXPECT_EQ(left[i].x, now[i].x) << i;
                EXPECT_EQ(left[i].y, now[i].y) << i;
            }
            const CZRRect fresh = link->GetBounds();
            EXPECT_EQ(box.left, fresh.left);
            EXPECT_EQ(box.top, fresh.top);
            EXPECT_EQ(box.right, fresh.right);
            EXPECT_EQ(box.bottom, fresh.bottom);
        }
    };
    // Flattens the link boxes into one vector in the record's order, four numbers a link and 28
    // for the seven, so that two stages can be compared in one expectation.
    auto boxes = [&] {
        std::vector<double> all;
        for (const auto& entry : controller->GetRecord()->links) {
            const CZRRect r = entry.second->GetBounds();
            all.insert(all.end(), {r.left, r.top, r.right, r.bottom});
        }
        return all;
    };
    // A rebuild draws the tasks and links afresh, as opening a document would, and gives the boxes
    // that the undo is later measured against.
    controller->RebuildAll();
    expect_routed("open", true);
    const std::vector<double> opened = boxes();
    // The four calls move bars in different ways. Tasks 0 and 6 get new starts; tasks 4 and 5 keep
    // theirs and grow from 2 to 5 and from 3 to 4 days, so that only their ends move. Links
    // hanging on either side of a bar are therefore affected.
    Edit([&] {
        tasks[0]->SetStartAndDuration(kMonday + 1.0, 3.0, 2);
        tasks[4]->SetDuration(5.0, 2);
        tasks[6]->SetStartAndDuration(kMonday + 20.0, 1.0, 2);
        tasks[5]->SetDuration(4.0, 2);
    });
    expect_routed("edit", true);
    const std::vector<double> edited = boxes();
    // Guards the comparisons that follow: if the edit had left the boxes alone, an undo that does
    // nothing would also seem to restore them.
    ASSERT_NE(edited, opened);
    ASSERT_TRUE(doc.Undo().Undo());
    expect_routed("undo", false);
    const std::vector<double> undone = boxes();
    // The undone boxes must equal the opened ones to the last bit, which shows that the bars as
    // well as the routes returned to their first places.
    EXPECT_EQ(undone, opened);
    ASSERT_TRUE(doc.Undo().Redo());
    expect_routed("redo", false);
    const std::vector<double> redone = boxes();
    EXPECT_EQ(redone, edited);
}

// A link drawn in a pass is not set again by the same pass: setting it once more with its own
// type and ends must change nothing, whether the bars moved after it was drawn, or a bar was
// hidden, or the chart was opened whole.
TEST_F(GanttController, LinksDrawnInAPassNeedNoSecondSetting) {
    IQPTask* a = AddTask(u"A");
    IQPTask* b = AddTask(u"B", kMonday + 7);
    // Sets each link once more with the type and ends it already has and expects shown state, undo
    // count, route and box to stay as they were. Had the pass left a link with an outdated route
    // or state, this second setting would correct it and the difference would show.
    auto expect_settled = [&](const char* stage) {
        SCOPED_TRACE(stage);
        // Without this the loop would pass when there are no links at all.
        ASSERT_GT(LinkEntries(), 0u);
        for (const auto& entry : controller->GetRecord()->links) {
            CQLDGanttLink* link = entry.second;
            ASSERT_NE(link, nullptr);
            const int32_t type = link->GetLinkType();
            // The shown state is compared with what the pass left, not with true, because in the
            // second stage a link may rightly be hidden along with one of its bars.
            const bool shown = link->GetVisibleState();
            std::vector<CZRPoint> before;
            link->CopyRoute(before);
            const CZRRect box = link->GetBounds();
            const size_t steps = doc.Undo().GetUndoCount();
            link->SetLinkAll(type, link->GetFrom(), link->GetTo());
            EXPECT_EQ(link->GetVisibleState(), shown);
            // Setting a link drawing concerns the chart alone and must not leave a step in the
            // document's undo list.
            EXPECT_EQ(doc.Undo().GetUndoCount(), steps);
            std::vector<CZRPoint> after;
            link->CopyRoute(after);
            ASSERT_EQ(before.size(), after.size());
            for (size_t i = 0; i < after.size(); ++i) {
                EXPECT_EQ(before[i].x, after[i].x) << i;
                EXPECT_EQ(before[i].y, after[i].y) << i;
            }
            const CZRRect now = link->GetBounds();
            EXPECT_TRUE(box.left == now.left && box.top == now.top && box.right == now.right &&
                        box.bottom == now.bottom);
        }
    };
    // Tasks, links between them and moves of their bars in one batch.
    Edit([&] {
        IQPTask* c = project->GetRootTask()->AddChildTask(-1);
        c->SetName(u"C");
        c->SetStartAndDuration(kMonday + 14, 2.0, 2);
        Links()->AddLink(a, b, 0, 0.0, 2, true);
        Links()->AddLink(b, c, 2, 0.0, 2, true);
        Links()->AddLink(a, c, 3, 0.0, 2, true);
        a->SetStartAndDuration(kMonday + 1, 3.0, 2);
        c->SetDuration(4.0, 2);
    });
    ASSERT_EQ(LinkEntries(), 3u);
    expect_settled("drawn in the batch that moved their bars");
    // A link drawn while one of its bars is hidden.
    Entry(b)->bar->SetShown(false);
    Edit([&] {
        IQPTask* d = project->GetRootTask()->AddChildTask(-1);
        d->SetName(u"D");
        d->SetStartAndDuration(kMonday + 21, 1.0, 2);
        Links()->AddLink(b, d, 1, 0.0, 2, true);
    });
    ASSERT_EQ(LinkEntries(), 4u);
    expect_settled("drawn with a hidden end");
    // B is shown again before the rebuild, so that the last stage starts without the state forced
    // on its bar by hand.
    Entry(b)->bar->SetShown(true);
    controller->RebuildAll();
    expect_settled("opened whole");
}

// The two numberings differ throughout. Model type 2, used for most links in these tests, is drawn
// as 1, while model type 1 is drawn as 4, so a model value passed to the chart unchanged would
// draw another kind of link.
TEST_F(GanttController, ModelLinkTypesAreDrawnAsTheChartsTypes) {
    IQPTask* a = AddTask(u"A");
    IQPTask* b = AddTask(u"B", kMonday + 7);
    const struct {
        int32_t model;
        int32_t drawn;
    } cases[] = {{0, 3}, {1, 4}, {2, 1}, {3, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        // Each type is added and deleted again in edits of its own, so that every round starts
        // with no link between A and B and the entry count can return to 0.
        Edit([&] { Links()->AddLink(a, b, c.model, 0.0, 2, true); });
        // The model is searched by its own type number; only the drawing found from the link
        // answers with the chart's number.
        IQPLink* link = Links()->FindLink(a, b, c.model);
        ASSERT_NE(link, nullptr);
        CQLDGanttLink* drawing = controller->FindLinkDrawing(link);
        ASSERT_NE(drawing, nullptr);
        EXPECT_EQ(drawing->GetLinkType(), c.drawn);
        Edit([&] { Links()->DeleteLink(a, b, c.model); });
        EXPECT_EQ(LinkEntries(), 0u);
    }
}

TEST_F(GanttController, ANoteChangeTouchesNeitherGridNorChartWhileANameChangeDoes) {
    IQPTask* task = AddTask(u"Survey");
    const struct {
        const char* what;
        // The lambdas in the table capture nothing, so they convert to plain function pointers and
        // get the task as an argument.
        void (*edit)(IQPTask*);
        bool repaints;
    } cases[] = {
        {"note", [](IQPTask* t) { t->SetNote(u"call the crane firm"); }, false},
        {"name", [](IQPTask* t) { t->SetName(u"Site survey"); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::u16string before = Cell(task, CQPGanttController::kColName);
        Edit([&] { c.edit(task); });
        // Read straight after the edit, while the committed rectangles are still those of its
        // update pass. An empty list means that the chart had nothing to repaint.
        const bool repainted = !Chart().GetUpdater().GetCommittedInvalidRects().empty();
        EXPECT_EQ(repainted, c.repaints);
        // Both sides are booleans: for the note the name cell must be unchanged and for the rename
        // it must differ. The old text is read again in each round, so the cases do not lean on
        // each other.
        EXPECT_EQ(Cell(task, CQPGanttController::kColName) != before, c.repaints);
    }
}

// Before the document has any assignment a milestone's label is its date alone; the first
// assignment, and its removal, show in the labels at once.
TEST_F(GanttController, BarLabelsFollowTheFirstAndLastAssignment) {
    IQPTask* task = AddTask(u"Racking");
    // A duration of zero does not stand in for the milestone flag here: the flag is set in an edit
    // of its own, and the label is read after that.
    IQPTask* milestone = AddTask(u"Handover", kMonday + 4, 0.0);
    Edit([&] { milestone->SetMilestone(true); });
    // The date is taken from the model after the flag is set, so the expectation holds even if
    // scheduling has put the start at another time than the one passed in.
    const std::u16string date = Short(milestone->GetDesignStartDate());
    EXPECT_EQ(std::u16string(Entry(milestone)->bar->GetText()), date);
    // An ordinary task without resources has an empty label; the date appears on the milestone
    // only.
    EXPECT_EQ(std::u16string(Entry(task)->bar->GetText()), u"");
    IQPResource* ann = nullptr;
    Edit([&] {
        ann = Resources()->CreateResource(1, false);
        ann->SetName(u"Ann");
        Assignments()->AddAssignment(ann, milestone, 100.0);
    });
    // The date comes first and the resource follows after "; ". At 100 units the name stands
    // alone, with no bracket.
    EXPECT_EQ(std::u16string(Entry(milestone)->bar->GetText()), date + u"; Ann");
    // The first assignment of the document belongs to the milestone, so refreshing the labels must
    // not put anything on the other bar.
    EXPECT_EQ(std::u16string(Entry(task)->bar->GetText()), u"");
    Edit([&] { Assignments()->DeleteAssignmentOf(ann, milestone); });
    EXPECT_EQ(std::u16string(Entry(milestone)->bar->GetText()), date);
}

TEST_F(GanttController, BarLabelsListResourcesWithTheirUnits) {
    IQPTask* task = AddTask(u"Racking");
    IQPTask* milestone = AddTask(u"Handover", kMonday + 4, 0.0);
    Edit([&] { milestone->SetMilestone(true); });
    IQPTask* phase = AddTask(u"Fit-out");
    // The child is what turns "Fit-out" into a phase; the assignment given to it below must then
    // not show on its bar.
    AddTask(u"Inner", kMonday, 1.0, phase);
    // The first argument of CreateResource decides how units are written. Bob and Ann, created
    // with 1, have units in percent, and Steel, created with 0, has a plain quantity: 50 gives
    // "[50.0%]" and 3 gives "[3.0]".
    Edit([&] {
        IQPResource* bob = Resources()->CreateResource(1, false);
        bob->SetName(u"Bob");
        IQPResource* ann = Resources()->CreateResource(1, false);
        ann->SetName(u"Ann");
        IQPResource* steel = Resources()->CreateResource(0, false);
        steel->SetName(u"Steel");
        Assignments()->AddAssignment(bob, task, 50.0);
        Assignments()->AddAssignment(ann, task, 100.0);
        Assignments()->AddAssignment(steel, task, 3.0);
        Assignments()->AddAssignment(ann, milestone, 100.0);
        Assignments()->AddAssignment(bob, phase, 50.0);
    });
    // The label is searched in pieces instead of compared whole, so the test does not fix the
    // order in which the three resources are listed.
    const std::u16string label = Entry(task)->bar->GetText();
    EXPECT_NE(label.find(u"Bob[50.0%]"), std::u16string::npos)
        << std::string(label.begin(), label.end());
    EXPECT_NE(label.find(u"Steel[3.0]"), std::u16string::npos);
    EXPECT_NE(label.find(u"; "), std::u16string::npos);
    EXPECT_NE(label.find(u"Ann"), std::u16string::npos);
    // Ann works at 100 units, which is left out of the label: her name must appear without an
    // opening bracket after it.
    EXPECT_EQ(label.find(u"Ann["), std::u16string::npos);
    EXPECT_EQ(std::u16string(Entry(milestone)->bar->GetText()),
              Short(milestone->GetDesignStartDate()) + u"; Ann");
    // Bob is assigned to the phase at 50 units, yet a phase's label stays empty.
    EXPECT_EQ(std::u16string(Entry(phase)->bar->GetText()), u"");
}

TEST_F(GanttController, FillRowMarksPhasesAndMilestonesReadOnly) {
    IQPTask* phase = AddTask(u"Phase");
    IQPTask* task = AddTask(u"Task", kMonday, 2.0, phase);
    IQPTask* milestone = AddTask(u"Milestone", kMonday + 2, 0.0);
    Edit([&] { milestone->SetMilestone(true); });
    auto read_only = [&](IQPTask* t, int32_t column) {
        return RowOf(t)->GetCell(column)->IsReadOnly();
    };
    // One row per column, with the expected read-only flag for a task, a phase and a milestone. A
    // phase can be edited only in its name. Of start, finish and duration a milestone leaves just
    // the start open. The early start and the critical mark are closed for all three kinds.
    const struct {
        int32_t column;
        bool task, phase, milestone;
    } cases[] = {
        {CQPGanttController::kColName, false, false, false},
        {CQPGanttController::kColStart, false, true, false},
        {CQPGanttController::kColFinish, false, true, true},
        {CQPGanttController::kColDuration, false, true, true},
        {CQPGanttController::kColComplete, false, true, true},
        {CQPGanttController::kColBaseCost, false, true, false},
        {CQPGanttController::kColEarlyStart, true, true, true},
        {CQPGanttController::kColCritical, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(read_only(task, c.column), c.task);
        EXPECT_EQ(read_only(phase, c.column), c.phase);
        EXPECT_EQ(read_only(milestone, c.column), c.milestone);
    }
    // A task without a deadline shows "NA" and not an empty cell, while the early columns of a
    // phase below are empty.
    EXPECT_EQ(Cell(task, CQPGanttController::kColDeadline), u"NA");
    EXPECT_EQ(Cell(task, CQPGanttController::kColComplete), u"0.0%");
    EXPECT_EQ(Cell(phase, CQPGanttController::kColEarlyStart), u"");
    EXPECT_EQ(Cell(phase, CQPGanttController::kColEarlySlack), u"");
    EXPECT_NE(Cell(task, CQPGanttController::kColEarlyStart), u"");
    // The start is compared with the model's design start, since scheduling may have settled on
    // another time than the one the task was created with.
    EXPECT_EQ(Cell(task, CQPGanttController::kColStart), Short(task->GetDesignStartDate()));
    EXPECT_EQ(RowOf(task)->GetCell(CQPGanttController::kColStart)->GetHAlign(), 3);
    // The name keeps the cell's left alignment and is centred vertically; the other cells
    // stay at the top.
    for (IQPTask* t : {task, phase, milestone}) {
        const CZRGridControlCell* name = RowOf(t)->GetCell(CQPGanttController::kColName);
        EXPECT_EQ(name->GetHAlign(), 1);
        EXPECT_EQ(name->GetVAlign(), 1);
        EXPECT_EQ(RowOf(t)->GetCell(CQPGanttController::kColStart)->GetVAlign(), 0);
    }
    // The deadline consists of a flag and a date. Both are set in one edit, after which the cell
    // has to change from "NA" to the date.
    Edit([&] {
        task->SetHasDeadline(true);
        task->SetDeadline(kMonday + 9);
    });
    EXPECT_EQ(Cell(task, CQPGanttController::kColDeadline), Short(kMonday + 9));
}

// The completion column follows the numeric locale's decimal point as "%.1f" does, also for a
// value it showed before in another locale.
TEST_F(GanttController, CompletionTextsFollowTheDecimalPointOfEachLocale) {
    // Locale settings belong to the whole process, so they must be restored however the test ends.
    // A destructor does this even when a failed ASSERT returns early from the middle of the loops.
    struct LocaleGuard {
        // With a null locale setlocale only reports the current setting. The result is copied into
        // a string because a later setlocale call may overwrite the storage it points to.
        std::string saved = std::setlocale(LC_NUMERIC, nullptr);
        ~LocaleGuard() { std::setlocale(LC_NUMERIC, saved.c_str()); }
    } guard;
    IQPTask* task = AddTask(u"Task", kMonday, 4.0);
    // The list holds both ends and values that need rounding: a third gives 33.3 and 0.999 gives
    // 99.9, which must not be rounded up to 100.
    const double fractions[] = {0.0, 0.25, 0.5, 1.0 / 3.0, 0.999, 1.0};
    // Each locale comes round twice, so that every value is shown again after the other locale has
    // had it. A text kept from the earlier round would then carry the wrong decimal point.
    for (const char* locale : {"C", "de_DE.UTF-8", "C", "de_DE.UTF-8"}) {
        // setlocale returns null for a locale the machine does not have. Stopping here names the
        // missing locale instead of failing later on the texts.
        ASSERT_NE(std::setlocale(LC_NUMERIC, locale), nullptr) << locale << " is not installed";
        for (double fraction : fractions) {
            SCOPED_TRACE(std::string(locale) + " " + std::to_string(fraction));
            // Away and back, so that every value is filled in again under this locale.
            Edit([&] { task->SetComplete(fraction == 0.5 ? 0.75 : 0.5); });
            Edit([&] { task->SetComplete(fraction); });
            char expected[64];
            // The expected text is formatted from the value the model returns, not from the
            // fraction passed in, so any rounding done by the model affects both sides equally.
            // snprintf takes its decimal point from the locale set above.
            std::snprintf(expected, sizeof expected, "%.1f%%", task->GetComplete() * 100.0);
            const std::u16string text = Cell(task, CQPGanttController::kColComplete);
            // Copying character by character to a narrow string works because digits, point or
            // comma and the percent sign are all ASCII.
            EXPECT_EQ(std::string(text.begin(), text.end()), expected);
        }
    }
}

// CompareRows answers 0 to leave the order to the grid, 2 when the first row's value is the
// smaller and 1 otherwise. Equal values give 1 whichever row comes first, so a caller cannot read
// 1 as strictly greater.
TEST_F(GanttController, CompareRowsLeavesTextColumnsToTheGridAndEqualValuesGiveOne) {
    // The names run against the dates: the earlier task is "B" and the later one "A". A comparison
    // by the wrong column would thus not agree with the expected order by chance.
    IQPTask* early = AddTask(u"B", kMonday, 1.0);
    IQPTask* late = AddTask(u"A", kMonday + 7, 1.0);
    IQPTask* same = AddTask(u"C", kMonday + 7, 1.0);
    const struct {
        IQPTask* a;
        IQPTask* b;
        int32_t column;
        int32_t expected;
    } cases[] = {
        {early, late, CQPGanttController::kColNum, 0},
        {early, late, CQPGanttController::kColName, 0},
        {early, late, CQPGanttController::kColStart, 2},
        {late, early, CQPGanttController::kColStart, 1},
        {late, same, CQPGanttController::kColStart, 1},
        {same, late, CQPGanttController::kColStart, 1},
        {early, late, CQPGanttController::kColEarlyStart, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(controller->CompareRows(RowOf(c.a), RowOf(c.b), c.column), c.expected);
    }
}

// Snapping goes to the nearer bound of the cell around a date, and a date exactly in the middle
// goes to the later bound.
TEST_F(GanttController, SnapXToScaleDateGivesTheNearerCellBoundTheLaterAtHalfway) {
    CQPTimeScale* scale = controller->GetTimeScale();
    ASSERT_NE(scale, nullptr);
    double first = 0.0;
    double last = 0.0;
    // Any date inside a cell will do, as the test takes the bounds from the scale itself and so
    // assumes no cell width.
    ASSERT_TRUE(scale->GetCellAround(kMonday + 10.25, first, last));
    const double width = last - first;
    const struct {
        double fraction;
        double expected;
    } cases[] = {{0.25, first}, {0.5, last}, {0.75, last}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fraction);
        // The date is turned into a chart position first, because snapping starts from an x as a
        // mouse drag gives it.
        const double x = scale->DateToX(first + c.fraction * width);
        // The tolerance is in days: a millionth of a day is under a tenth of a second, enough for
        // the rounding on the way to x and back but far less than a cell.
        EXPECT_NEAR(controller->SnapXToScaleDate(x), c.expected, 1e-6);
    }
}

TEST_F(GanttController, UndoOfAnInsertRemovesItsRowAndBarAndRedoBringsTheSameBack) {
    IQPTask* task = AddTask(u"Survey");
    // The entry is copied by value because the undo takes it out of the record; a kept pointer to
    // it could not be read afterwards.
    const QPGanttTaskEntry before = *Entry(task);
    ASSERT_GT(doc.Undo().GetUndoCount(), 0);
    // Undo needs the manager to be enabled and no group to be open. Asserting both first tells a
    // wrong setup from an undo that fails by itself.
    ASSERT_TRUE(doc.Undo().IsEnabled());
    ASSERT_FALSE(doc.Undo().IsGroupOpen());
    ASSERT_TRUE(doc.Undo().Undo());
    // One redo step after one undo shows that the insert was recorded as a whole.
    EXPECT_EQ(doc.Undo().GetRedoCount(), 1);
    EXPECT_EQ(TaskEntries(), 0u);
    EXPECT_EQ(RootRows(), 0);
    ASSERT_TRUE(doc.Undo().Redo());
    ASSERT_EQ(TaskEntries(), 1u);
    // The whole entry is compared, so the redo has to bring back what the record held before and
    // not merely some row and some bar.
    EXPECT_EQ(*Entry(task), before);
    EXPECT_EQ(RootRows(), 1);
}

TEST_F(GanttController, ACompleteDragThatChangesNothingPutsTheBarBack) {
    IQPTask* task = AddTask(u"Survey", kMonday, 4.0);
    CQLDTaskDrawing* bar = Entry(task)->bar;
    const double placed = bar->GetCompleteLength();
    // A drag of a few pixels snaps back to the start's cell bound: no change.
    Chart().GetContext()->BeginUpdate();
    // The drag is imitated by changing the bar first and sending the event afterwards. The event
    // carries only the bar, so the handler has to read the dragged length from it, and the bar
    // must already have it by then.
    bar->SetCompleteX(bar->GetOrigin().x + 3.0, -1.0);
    Chart().GetContext()->EndUpdate();
    // Read after the bar was changed by hand, so the comparison below counts only what the handler
    // records.
    const int32_t steps = doc.Undo().GetUndoCount();
    CQLDDrawKernelEventTaskCompleteUpdate event(bar);
    EXPECT_EQ(controller->OnChartEvent(event), 0);
    EXPECT_DOUBLE_EQ(task->GetComplete(), 0.0);
    // The model did not change, so no task update would redraw the bar. The handler itself has to
    // undo the few pixels the drag left on it.
    EXPECT_DOUBLE_EQ(bar->GetCompleteLength(), placed);
    // A drag without effect may add one step or none; what is ruled out is more than one.
    EXPECT_LE(doc.Undo().GetUndoCount(), steps + 1);
}

TEST_F(GanttController, ACompleteDragToTheMiddleSetsTheCompletionInOneStep) {
    IQPTask* task = AddTask(u"Survey", kMonday, 4.0);
    CQLDTaskDrawing* bar = Entry(task)->bar;
    CQPTimeScale* scale = controller->GetTimeScale();
    // Two days into a task of four lies well away from both ends of the bar, so snapping to a cell
    // bound cannot turn the result into 0 or 1.
    const double middle = scale->DateToX(kMonday + 2.0);
    Chart().GetContext()->BeginUpdate();
    bar->SetCompleteX(middle, -1.0);
    Chart().GetContext()->EndUpdate();
    const int32_t steps = doc.Undo().GetUndoCount();
    CQLDDrawKernelEventTaskCompleteUpdate event(bar);
    controller->OnChartEvent(event);
    // Only the open range is checked, because the exact share depends on the snapped date and on
    // the working time before it.
    EXPECT_GT(task->GetComplete(), 0.0);
    EXPECT_LT(task->GetComplete(), 1.0);
    EXPECT_EQ(doc.Undo().GetUndoCount(), steps + 1);
}

// Dragging the right edge almost onto the left one must still leave a task that lasts to the end
// of its first day's work.
TEST_F(GanttController, AResizeNeverEndsInsideTheStartsCell) {
    IQPTask* task = AddTask(u"Survey", kMonday, 4.0);
    CQLDTaskDrawing* bar = Entry(task)->bar;
    const double left = bar->GetOrigin().x;
    // The wish for a width of one pixel is put both in the event and on the bar, which is the
    // state in which a finished resize reaches the controller.
    CZRDDrawKernelEventResizeDrawing event(bar, CZRSize(1.0, CQLDTaskDrawing::kHeight));
    Chart().GetContext()->BeginUpdate();
    bar->SetSize(CZRSize(1.0, CQLDTaskDrawing::kHeight));
    Chart().GetContext()->EndUpdate();
    controller->OnChartEvent(event);
    double first = 0.0;
    double last = 0.0;
    // The cell is looked up from the task's start after the resize, so its bounds belong to the
    // day on which the task really begins.
    controller->GetTimeScale()->GetCellAround(task->GetDesignStartDate(), first, last);
    // The finish is pushed to the start's cell end, which the calendar puts at the end of
    // that day's work: one working day, not a sliver.
    EXPECT_NEAR(task->GetDesignDurationInUnit(), 1.0, 1e-6);
    EXPECT_GT(task->GetDesignFinishDate(), first + 0.5);
    EXPECT_LT(task->GetDesignFinishDate(), last + 1e-6);
    // The bar must also have been drawn again from the corrected finish, as the drag had left it
    // one pixel wide.
    EXPECT_GT(bar->GetBounds().right, left + 1.0);
}

TEST_F(GanttController, ABarDroppedOnItsOldDateChangesNothing) {
    IQPTask* task = AddTask(u"Survey", kMonday, 2.0);
    CQLDTaskDrawing* bar = Entry(task)->bar;
    const CZRPoint origin = bar->GetOrigin();
    const double start = task->GetDesignStartDate();
    // The drop is 2 pixels to the right, too little to reach another date, and 30 pixels down,
    // which is one and a half rows.
    CZRDDrawKernelEventMoveDrawing event({{bar, CZRPoint(origin.x + 2.0, origin.y + 30.0)}});
    Chart().GetContext()->BeginUpdate();
    bar->SetOrigin(CZRPoint(origin.x + 2.0, origin.y + 30.0));
    Chart().GetContext()->EndUpdate();
    controller->OnChartEvent(event);
    EXPECT_DOUBLE_EQ(task->GetDesignStartDate(), start);
    // With no change in the model the handler has to put the bar back by itself, and in both
    // directions: a bar left 30 pixels lower would lie beside another task's row.
    EXPECT_DOUBLE_EQ(bar->GetOrigin().x, origin.x);
    EXPECT_DOUBLE_EQ(bar->GetOrigin().y, origin.y);
}

TEST_F(GanttController, ABarMovedByTwoDaysShiftsItsTask) {
    IQPTask* task = AddTask(u"Survey", kMonday, 1.0);
    CQLDTaskDrawing* bar = Entry(task)->bar;
    CQPTimeScale* scale = controller->GetTimeScale();
    const double start = task->GetDesignStartDate();
    const double x = scale->DateToX(kMonday + 2.0);
    // Here the bar is not moved beforehand; the target comes from the event alone. Keeping the
    // bar's own y makes it a purely horizontal move, from Monday's column to Wednesday's.
    CZRDDrawKernelEventMoveDrawing event({{bar, CZRPoint(x, bar->GetOrigin().y)}});
    const int32_t steps = doc.Undo().GetUndoCount();
    controller->OnChartEvent(event);
    EXPECT_NEAR(task->GetDesignStartDate() - start, 2.0, 1e-6);
    EXPECT_EQ(doc.Undo().GetUndoCount(), steps + 1);
}

// The phase holds A, the subphase with B in it, and the milestone M. Only A, B and M have dates of
// their own to shift; the phases take theirs from what lies below them.
TEST_F(GanttController, MovingAPhaseShiftsEveryTaskBelowItByTheSameWorkingTime) {
    IQPTask* phase = AddTask(u"Phase");
    IQPTask* a = AddTask(u"A", kMonday, 2.0, phase);
    IQPTask* sub = AddTask(u"Sub", kMonday + 1.0, 1.0, phase);
    IQPTask* b = AddTask(u"B", kMonday + 1.0, 3.0, sub);
    IQPTask* m = AddTask(u"M", kMonday + 2.0, 0.0, phase);
    Edit([&] { m->SetMilestone(true); });
    ASSERT_TRUE(phase->IsPhase());
    ASSERT_TRUE(sub->IsPhase());
    ASSERT_TRUE(m->IsMilestone());
    struct Case {
        const char* what;
        double days;  // the drop, in calendar days from the phase's start
    };
    // The second case starts from where the first one left the tasks, which is why starts and
    // durations are recorded anew in each round.
    const Case cases[] = {{"later", 3.0}, {"earlier", -2.0}};
    for (const Case& c : cases) {
        struct Before {
            IQPTask* task;
            double start;
            double duration;
        };
        std::vector<Before> before;
        for (IQPTask* t : {a, b, m}) {
            before.push_back({t, t->GetDesignStartDate(), t->GetDesignDurationInUnit()});
        }
        CQLDTaskDrawing* bar = Entry(phase)->bar;
        CQPTimeScale* scale = controller->GetTimeScale();
        // The phase's start is snapped to working time before it is used, so the shift is measured
        // from a moment at which work can begin and not from the night before.
        const double from = scale->SnapStartToWorkingTime(phase->GetDesignStartDate());
        // Rounding down gives midnight of the start day, so adding whole days puts the drop on the
        // left edge of a day's column.
        const double x = scale->DateToX(std::floor(from) + c.days);
        CZRDDrawKernelEventMoveDrawing event({{bar, CZRPoint(x, bar->GetOrigin().y)}});
        const int32_t steps = doc.Undo().GetUndoCount();
        controller->OnChartEvent(event);
        EXPECT_EQ(doc.Undo().GetUndoCount(), steps + 1) << c.what;
        // The expected shift is the working time between the old start and the snapped drop date,
        // so days off between the two do not count.
        const double shift = controller->WorkingTimeBetween(from, controller->SnapXToScaleDate(x));
        // A shift of zero would let the checks below pass on tasks that never moved.
        ASSERT_NE(shift, 0.0) << c.what;
        for (const Before& t : before) {
            // The moves are compared in working time because calendar distances can differ from
            // task to task. With weekends off, three working days take a Monday start to Thursday,
            // but a Wednesday start to the following Monday.
            EXPECT_NEAR(controller->WorkingTimeBetween(t.start, t.task->GetDesignStartDate()),
                        shift, 1e-6)
                << c.what;
            EXPECT_NEAR(t.task->GetDesignDurationInUnit(), t.duration, 1e-9) << c.what;
        }
        EXPECT_TRUE(m->IsMilestone()) << c.what;
        // The duration must be exactly zero: any rounding left over from the shift would give the
        // milestone a length.
        EXPECT_EQ(m->GetDesignDurationInUnit(), 0.0) << c.what;
        // The subphase follows its task and every bar sits at its task's new start.
        for (IQPTask* t : {a, b, m, phase, sub}) {
            CQLDTaskDrawing* shown = Entry(t)->bar;
            EXPECT_TRUE(
                controller->IsBarInPlace(shown, controller->FindItemOfDrawing(shown), scale))
                << c.what;
        }
    }
}

// Two drags follow one another. The first, from a bar onto itself, must be refused with a message
// and leave no link; the second, onto another bar, must succeed without adding a message.
TEST_F(GanttController, ALinkDragOntoTheBarItselfShowsTheLinkManagersError) {
    IQPTask* a = AddTask(u"A");
    IQPTask* b = AddTask(u"B", kMonday + 3);
    CQLDTaskDrawing* bar_a = Entry(a)->bar;
    CQLDTaskDrawing* bar_b = Entry(b)->bar;
    // As the draw manager posts it: the bar under the release point, then the dragged bar.
    CZRDDrawKernelEventEndUserDrag onto_itself(bar_a, bar_a, CZRPoint());
    controller->OnChartEvent(onto_itself);
    ASSERT_EQ(messages->Calls().size(), 1u);
    EXPECT_EQ(messages->Calls()[0].caption, u"Link error");
    EXPECT_EQ(LinkEntries(), 0u);
    CZRDDrawKernelEventEndUserDrag onto_b(bar_b, bar_a, CZRPoint());
    controller->OnChartEvent(onto_b);
    // Still one call, the one from the refused drag.
    EXPECT_EQ(messages->Calls().size(), 1u);
    // A drag makes a link of model type 2 from the dragged bar to the one under the release point,
    // so A is its source. The chart draws that type as 1.
    IQPLink* link = Links()->FindLink(a, b, 2);
    ASSERT_NE(link, nullptr);
    ASSERT_NE(controller->FindLinkDrawing(link), nullptr);
    EXPECT_EQ(controller->FindLinkDrawing(link)->GetLinkType(), 1);
}

// The answer tells handled events from others: -1 means that no handler took the event, while the
// right click at y = 12, inside the 40 high header, gives 1.
TEST_F(GanttController, ChartEventsWithoutAHandlerAnswerMinusOne) {
    CZRDDrawKernelEventClickOnFreeSpace click(CZRPoint(1.0, 1.0));
    EXPECT_EQ(controller->OnChartEvent(click), -1);
    CZRDDrawKernelEventMouseRightUp header(CZRPoint(10.0, 12.0), nullptr);
    EXPECT_EQ(controller->OnChartEvent(header), 1);
    // The controller remembers which menu it meant to open, even here, where the test installs no
    // menu controller.
    EXPECT_EQ(controller->GetLastContextMenu(), 4);
}

TEST_F(GanttController, ARightClickOnTheChartOpensTheTimescaleOrTheTaskMenu) {
    // Stands in for the real menus: it notes the kind asked for and opens nothing, so the test
    // does not wait for a user.
    struct Menus : IZRPopupMenuController {
        int32_t TrackPopupMenu(int32_t kind, void*, int32_t, int32_t) override {
            kinds.push_back(kind);
            return 0;
        }
        std::vector<int32_t> kinds;
    };
    IQPTask* task = AddTask(u"Survey", kMonday, 2.0);
    CQLDTaskDrawing* bar = Entry(task)->bar;
    // The chart's header strip is as high as the grid's first row. At 40 the cases click at y = 39
    // and y = 2, inside the strip, and at y = 50, below it.
    const double band = controller->GetGridControl()->GetRow(0)->GetHeight();
    struct Case {
        const char* what;
        double y;
        bool on_bar;
        int32_t result;
        std::vector<int32_t> kinds;
    };
    // In the header strip the time scale wins even when a bar lies under the pointer. Below it the
    // bar decides, and a click on empty space opens no menu. The result is 1 for the strip and 0
    // elsewhere.
    const Case cases[] = {
        {"header strip", band - 1.0, false, 1, {IZRPopupMenuController::kTimescale}},
        {"header strip over a bar", 2.0, true, 1, {IZRPopupMenuController::kTimescale}},
        {"a bar", band + 10.0, true, 0, {IZRPopupMenuController::kTaskBar}},
        {"empty space", band + 10.0, false, 0, {}},
    };
    for (const Case& c : cases) {
        Menus menus;
        SetPopupMenuController(&menus);
        CZRDDrawKernelEventMouseRightUp click(CZRPoint(10.0, c.y), c.on_bar ? bar : nullptr);
        EXPECT_EQ(controller->OnChartEvent(click), c.result) << c.what;
        // The registered pointer refers to an object that ends with this round, so it must be
        // withdrawn first. The check before it is an EXPECT because an ASSERT would leave the loop
        // with the pointer still set.
        SetPopupMenuController(nullptr);
        EXPECT_EQ(menus.kinds, c.kinds) << c.what;
    }
}

TEST_F(GanttController, TasksAddedOutsideTheActiveFilterAreAnnouncedOncePerEdit) {
    // Shows only names containing "keep".
    CZRFilter* filter = doc.filters.CreateFilter();
    filter->SetFilterType(CZRFilter::kTaskFilter);
    filter->SetPositive(1);
    auto item = CreateFilterItem(CZRFilter::kTaskFilter, 1);
    ASSERT_NE(item, nullptr);
    item->SetCondition(hmp::services::filter_condition::kContains);
    dynamic_cast<CZRFilterItemString*>(item.get())->SetValue(u"keep");
    // Condition and value are set before this line because the move empties item.
    filter->AddItem(std::move(item));
    AddTask(u"keep 0");
    controller->SetActiveFilter(filter->GetID());
    ASSERT_TRUE(controller->IsFilterActive());

    struct Case {
        const char* what;
        std::vector<std::u16string> names;  // added in one edit
        // How many messages the edit brings, not how many tasks were hidden: two hidden tasks in
        // one edit still give one message.
        size_t messages;
    };
    const Case cases[] = {
        {"two hidden", {u"other 1", u"other 2"}, 1},
        {"one shown", {u"keep 1"}, 0},
        {"one shown, one hidden", {u"keep 2", u"other 3"}, 1},
    };
    for (const Case& c : cases) {
        // The recorder keeps adding up over the rounds, so each case counts from where the one
        // before it ended.
        const size_t seen = messages->Calls().size();
        // The tasks are made directly and not with AddTask, which is an edit of its own. Two calls
        // of that would be two edits, and the case needs all of its names in one.
        Edit([&] {
            for (const std::u16string& name : c.names) {
                IQPTask* task = project->GetRootTask()->AddChildTask(-1);
                task->SetName(name);
                task->SetStartAndDuration(kMonday, 1.0, 2);
            }
        });
        // Asserted, not just expected, because the next check reads the last message and needs one
        // to exist.
        ASSERT_EQ(messages->Calls().size() - seen, c.messages) << c.what;
        if (c.messages != 0) {
            EXPECT_EQ(messages->Calls().back().caption, u"Task representing notification")
                << c.what;
        }
    }
    // Without the filter nothing is hidden and nothing is said.
    controller->SetActiveFilter(-1);
    const size_t seen = messages->Calls().size();
    AddTask(u"other 4");
    EXPECT_EQ(messages->Calls().size(), seen);
}

TEST_F(GanttController, SetKernelsHooksTheBackgroundPainterWithTheProjectsTimeScale) {
    ASSERT_NE(controller->GetBackgroundPainter(), nullptr);
    EXPECT_NE(Chart().GetBackgroundListener(), nullptr);
    EXPECT_EQ(controller->GetBackgroundPainter()->GetTimeScale(), controller->GetTimeScale());
    // The manager is fetched from the chart's kernel before the controller lets go of it, so that
    // the listener can still be looked up afterwards.
    CZRDDrawManager* manager = chart.GetDrawManager();
    // Null kernels detach the controller. The painter is gone then, so the manager must not keep
    // it as its listener, or the next paint would call an object that no longer exists.
    controller->SetKernels(nullptr, nullptr);
    EXPECT_EQ(manager->GetBackgroundListener(), nullptr);
    EXPECT_EQ(controller->GetBackgroundPainter(), nullptr);
}

TEST_F(GanttController, TheCompletionHandleAlignsToTheStartOnlyWhenNothingIsDone) {
    // A start of 0.3 days is 7:12 in the morning, so the date given, the working time it snaps to
    // and the edge of the day's column need not be the same position.
    IQPTask* task = AddTask(u"Survey", kMonday + 0.3, 3.0);
    CQLDTaskDrawing* bar = Entry(task)->bar;
    CQPTimeScale* scale = controller->GetTimeScale();
    const double start_x =
        scale->DateToX(scale->SnapStartToWorkingTime(task->GetDesignStartDate()));
    // The completed length counts from the bar's left edge, so with nothing done it is not
    // necessarily zero: adding it to the origin must land on the snapped start.
    EXPECT_NEAR(bar->GetOrigin().x + bar->GetCompleteLength(), start_x, 1e-6);
}

// The chart shown in a 400 x 300 window: what a calendar edit, its undo and its redo make the
// window repaint, and which days the chart then shades.
class ChartShading : public GanttFixture {
protected:
    // The window is attached once the base fixture has built the chart and the controller. The
    // calendar is the manager's default one; the test asserts that the time scale uses the same
    // one.
    ChartShading() {
        Chart().GetView().AttachHost(&host);
        calendar = GetCalendarManager(doc.GetKernel()->GetObjectManager())->GetDefaultCalendar();
    }
    // The host is a member of this class and ends before the base fixture's chart does, so the
    // view has to let go of it here.
    ~ChartShading() override { Chart().GetView().DetachHost(); }

    // The days of the first two weeks whose column is shaded, 0 being the project's Monday.
    std::vector<int> ShadedDays() {
        CQPTimeScale* scale = controller->GetTimeScale();
        const double right = scale->DateToX(kMonday + 14);
        hmp::test::CKVRecordingGraphics g;
        Chart().Paint(g, CZRRect(scale->DateToX(kMonday), 0, right, 300));
        std::vector<int> days;
        std::vector<double> rect;
        for (const hmp::test::RecordedCall& call : g.calls) {
            if (call.name == "AddRectangle") {
                // A fill does not carry its rectangle, so the last one added is remembered. A
                // hatched FillPath is then taken to fill that one, and its first number is the
                // left edge.
                rect = call.args;
            } else if (call.name == "FillPath" && call.brush &&
                       call.brush->kind == hmp::ui::kBrushHatch) {
                for (int day = 0; day < 14; ++day) {
                    // A rectangle is assigned to the day whose column begins at its left edge. The
                    // painter must therefore shade day by day: one rectangle over a whole weekend
                    // would be reported as Saturday alone.
                    if (std::fabs(rect.at(0) - scale->DateToX(kMonday + day)) < 1e-6) {
                        days.push_back(day);
                    }
                }
            }
        }
        return days;
    }
    // Whether the window was asked to repaint all of itself since the last call.
    bool RepaintedWhole() {
        const bool whole =
            std::any_of(host.invalidated.begin(), host.invalidated.end(), [this](const CZRRect& r) {
                return r.left <= host.client.left && r.top <= host.client.top &&
                       r.right >= host.client.right && r.bottom >= host.client.bottom;
            });
        host.invalidated.clear();
        return whole;
    }

    hmp::test::FakeViewHost host;
    IQPCalendarMS* calendar = nullptr;
};

TEST_F(ChartShading, AWorkingTimeEditRepaintsTheWholeChartAndItsUndoAndRedoDoToo) {
    // The three assertions state what the day numbers rest on: there is a calendar, the chart
    // shades by that same calendar, and a column of the lower tier is one day.
    ASSERT_NE(calendar, nullptr);
    ASSERT_EQ(controller->GetTimeScale()->GetCalendar(), calendar);
    ASSERT_EQ(controller->GetTimeScale()->GetBottomTierUnits(), kQPUnitDays);
    // The standard week leaves Saturdays and Sundays free, which are days 5, 6, 12 and 13 counted
    // from Monday as 0.
    EXPECT_EQ(ShadedDays(), (std::vector<int>{5, 6, 12, 13}));
    const int32_t steps = doc.Undo().GetUndoCount();
    // Drops the repaints caused by attaching and preparing the chart, which would otherwise be
    // counted for the edit.
    host.invalidated.clear();

    // Mondays made non-working: no bar moves, yet every Monday column changes.
    Edit([&] { calendar->SetWeekDayWorking(1, false); });
    // The calendar edit has to be one step, or the single Undo below would take back only a part
    // of it.
    ASSERT_EQ(doc.Undo().GetUndoCount(), steps + 1);
    EXPECT_TRUE(RepaintedWhole());
    // Days 0 and 7, the two Mondays, join the weekend days.
    EXPECT_EQ(ShadedDays(), (std::vector<int>{0, 5, 6, 7, 12, 13}));

    ASSERT_TRUE(doc.Undo().Undo());
    EXPECT_TRUE(RepaintedWhole());
    EXPECT_EQ(ShadedDays(), (std::vector<int>{5, 6, 12, 13}));
    ASSERT_TRUE(doc.Undo().Redo());
    EXPECT_TRUE(RepaintedWhole());
    EXPECT_EQ(ShadedDays(), (std::vector<int>{0, 5, 6, 7, 12, 13}));

    // A task edit repaints its row, not the whole chart.
    IQPTask* task = AddTask(u"Survey", kMonday + 1);
    // Cleared again after the insert, which may repaint more than a row; only the rename is to be
    // judged.
    host.invalidated.clear();
    Edit([&] { task->SetName(u"Site survey"); });
    // Both checks are needed: something must have been repainted, but not the entire window.
    EXPECT_FALSE(host.invalidated.empty());
    EXPECT_FALSE(RepaintedWhole());
}

// The chart in a window after each batch: every bar where its dates and its row put it, shown
// as its row, and the window's scroll area what a zoom to the drawings gives now. Inserts above
// and between rows move the bars already there while the new bars are placed once.
class ChartAfterBatches : public GanttFixture {
protected:
    ChartAfterBatches() { Chart().GetView().AttachHost(&host); }
    // Detached here because the host, a member of this class, ends before the chart in the base
    // fixture.
    ~ChartAfterBatches() override { Chart().GetView().DetachHost(); }

    // Checks each task's bar against its dates and its row, then the scroll area. It can be called
    // after any batch, as it changes no model data.
    void ExpectChartFollowsTheRows(const char* when) {
        SCOPED_TRACE(when);
        CQPTimeScale* scale = controller->GetTimeScale();
        ASSERT_NE(scale, nullptr);
        for (const auto& [item, entry] : controller->GetRecord()->tasks) {
            ASSERT_NE(entry.bar, nullptr);
            const std::u16string name = item->GetObject()->GetName();
            EXPECT_TRUE(controller->IsBarInPlace(entry.bar, item, scale))
                << std::string(name.begin(), name.end());
            // The row is reached through the entry's tree node; a missing node gives null and
            // stops at the assertion below.
            const CZRGridControlRow* row = entry.row ? entry.row->GetHeldRow() : nullptr;
            ASSERT_NE(row, nullptr);
            // A shown position below zero means that the grid does not show the row, and the bar
            // has to be hidden exactly then.
            EXPECT_EQ(entry.bar->IsVisible(), row->GetShownPosition() >= 0);
        }
        // The area must be copied before the zoom, which writes the new one into the same host. If
        // both agree, the batch had already left the scroll area as a full computation gives it.
        const CZRRect kept = host.scrollArea;
        Chart().ZoomToDrawings();
        EXPECT_EQ(kept.left, host.scrollArea.left);
        EXPECT_EQ(kept.top, host.scrollArea.top);
        EXPECT_EQ(kept.right, host.scrollArea.right);
        EXPECT_EQ(kept.bottom, host.scrollArea.bottom);
    }

    hmp::test::FakeViewHost host;
};

TEST_F(ChartAfterBatches, BarsSitOnTheirRowsAndTheScrollAreaCoversThemAfterEachBatch) {
    IQPTask* a = AddTask(u"A", kMonday, 2.0);
    AddTask(u"B", kMonday + 3, 4.0);
    ExpectChartFollowsTheRows("two tasks");
    ASSERT_EQ(TaskEntries(), 2u);
    // One batch puts rows above, between and below the present ones. Index 0 gives First, A, B;
    // index 2 then gives First, A, Middle, B; and -1 appends the phase. Bars of A and B must move
    // down while the new bars are placed.
    Edit([&] {
        IQPTask* root = project->GetRootTask();
        IQPTask* first = root->AddChildTask(0);
        first->SetName(u"First");
        first->SetStartAndDuration(kMonday + 7, 3.0, 2);
        IQPTask* middle = root->AddChildTask(2);
        middle->SetName(u"Middle");
        // A duration of zero adds a bar without length to the mix.
        middle->SetStartAndDuration(kMonday + 1, 0.0, 2);
        IQPTask* phase = root->AddChildTask(-1);
        phase->SetName(u"Phase");
        for (int i = 0; i < 3; ++i) {
            IQPTask* child = phase->AddChildTask(-1);
            child->SetName(std::u16string(u"Child ") + static_cast<char16_t>(u'1' + i));
            // The children start on days 14, 16 and 18 after the Monday, which widens the area the
            // drawings take up.
            child->SetStartAndDuration(kMonday + 14 + 2 * i, 1.5, 2);
        }
    });
    ExpectChartFollowsTheRows("inserts above, between and below");
    // Two tasks from before plus First, Middle, Phase and three children make eight.
    ASSERT_EQ(TaskEntries(), 8u);
    Edit([&] { a->SetStartAndDuration(kMonday + 21, 5.0, 2); });
    ExpectChartFollowsTheRows("a move");
    // Removes First, so the remaining rows all move up by one while their dates stay the same.
    Edit([&] { project->GetRootTask()->DeleteChildTask(0); });
    ExpectChartFollowsTheRows("the first deleted");
    // Each pass takes back the three edits and does them again, ending where it began. The second
    // pass starts from a state made by redo, where rows and bars brought back wrongly would show.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(doc.Undo().Undo());
        ExpectChartFollowsTheRows("undo of the delete");
        ASSERT_TRUE(doc.Undo().Undo());
        ExpectChartFollowsTheRows("undo of the move");
        ASSERT_TRUE(doc.Undo().Undo());
        ExpectChartFollowsTheRows("undo of the inserts");
        ASSERT_TRUE(doc.Undo().Redo());
        ExpectChartFollowsTheRows("redo of the inserts");
        ASSERT_TRUE(doc.Undo().Redo());
        ExpectChartFollowsTheRows("redo of the move");
        ASSERT_TRUE(doc.Undo().Redo());
        ExpectChartFollowsTheRows("redo of the delete");
    }
    controller->RebuildAll();
    ExpectChartFollowsTheRows("a rebuild");
}

// The tasks that post events in a delivery, as the model sends them.
class TaskEventLog : public CZREventListenerT<CZREventEnum> {
public:
    int32_t OnBatchBegin(const Batch&) override {
        // Emptied at the start of each batch, so after an edit the sets describe its delivery
        // alone and no case has to reset them.
        tasks.clear();
        critical.clear();
        return 0;
    }
    int32_t OnEvent(const Event& event) override {
        // Events that do not concern a task give null here and are passed over.
        if (const auto* task = dynamic_cast<const CQPEventTask*>(&event)) {
            const bool mark = event.GetEventID() == CQPEventTaskUpdateDesignIsCriticalPath::kId;
            (mark ? critical : tasks).insert(task->GetObject());
        }
        return 0;
    }
    std::set<const CQPTask*> tasks;     // any event but the critical-path mark
    std::set<const CQPTask*> critical;  // the critical-path mark
};

// An edit brings up to date the rows and bars of the items whose tasks posted events, and no
// others: a rename posts for its task alone; a duration edit posts the critical-path mark for
// every task, which counts only where the mark changed, and the successors of a chain move
// along.
TEST_F(GanttController, AnEditUpdatesTheRowsAndBarsOfTheTasksThatPostedEventsOnly) {
    std::vector<IQPTask*> tasks;
    // Forty tasks start on the five weekdays in turn. The names repeat after 26, so tasks are told
    // apart by pointer and not by name.
    for (int i = 0; i < 40; ++i) {
        tasks.push_back(AddTask(u"T" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)),
                                kMonday + (i % 5), 2.0));
    }
    // Tasks 20 to 23 form a chain, so a longer task 20 pushes three successors: the value 3 in the
    // table.
    Edit([&] {
        Links()->AddLink(tasks[20], tasks[21], 2, 0.0, 2, true);
        Links()->AddLink(tasks[21], tasks[22], 2, 0.0, 2, true);
        Links()->AddLink(tasks[22], tasks[23], 2, 0.0, 2, true);
    });
    TaskEventLog log;
    doc.GetKernel()->GetChainedEventManager()->AddListener(&log);
    struct Case {
        const char* what;
        int task;
        double days;     // 0: a rename
        size_t moved;    // tasks whose start changed
        // Where the number of changed marks is not known beforehand, -1 leaves the count to what
        // the log collected.
        int32_t posted;  // -1: as many as posted
    };
    const Case cases[] = {
        {"a rename", 5, 0.0, 0, 1},
        {"a duration", 5, 4.0, 0, -1},
        {"a duration with three successors", 20, 5.0, 3, -1},
        {"a duration that ends last", 30, 40.0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> starts;
        // Keyed by CQPTask because that is the type the events hand out; the interface pointers
        // are cast to it before the lookup.
        std::map<const CQPTask*, bool> marks;
        for (IQPTask* task : tasks) {
            starts.push_back(task->GetDesignStartDate());
            marks[dynamic_cast<CQPTask*>(task)] = task->IsCriticalPath();
        }
        IQPTask* edited = tasks[static_cast<size_t>(c.task)];
        Edit([&] {
            if (c.days == 0.0) {
                edited->SetName(u"Renamed");
            } else {
                edited->SetDurationInUnit(c.days, 2);
            }
        });
        size_t moved = 0;
        size_t flipped = 0;
        for (size_t i = 0; i < tasks.size(); ++i) {
            // Counts tasks whose start differs at all. In the chain case these are the successors,
            // not the edited task, as only its duration changes.
            moved += tasks[i]->GetDesignStartDate() != starts[i] ? 1 : 0;
            flipped += tasks[i]->IsCriticalPath() != marks[dynamic_cast<CQPTask*>(tasks[i])];
        }
        EXPECT_EQ(moved, c.moved);
        if (c.days != 0.0) {
            // The recalculation posted every task's mark.
            EXPECT_GE(log.critical.size(), tasks.size());
        }
        // The counted items: those of the project whose tasks posted events other than the
        // mark, and those whose mark changed.
        std::set<const CQPTask*> changed = log.tasks;
        for (const CQPTask* task : log.critical) {
            const auto before = marks.find(task);
            // A mark event alone proves no change, since the recalculation posts one for every
            // task. It counts where the mark differs from the one noted before the edit, or where
            // the task was not noted at all.
            if (before == marks.end() || before->second != task->IsCriticalPath()) {
                changed.insert(task);
            }
        }
        int32_t posted = 0;
        for (const CQPTask* task : changed) {
            // Tasks that posted events but have no entry in the chart's record have no row or bar
            // to update, so they are left out.
            posted += controller->FindTaskEntry(const_cast<CQPTask*>(task)) != nullptr ? 1 : 0;
        }
        // At least the edited task and those that moved must be in the count: 1 + 3 = 4 for the
        // chain. This keeps the comparison at the end from holding between two numbers that are
        // both too small.
        ASSERT_GE(posted, static_cast<int32_t>(1 + c.moved));
        if (c.posted >= 0) {
            EXPECT_EQ(posted, c.posted);
        }
        if (c.task == 30) {
            // The edited task now ends last and alone is critical.
            EXPECT_GT(flipped, 1u);
        }
        // Rows and bars are counted apart and both must equal the number of changed tasks: more
        // would mean needless work, fewer a row or bar left outdated.
        EXPECT_EQ(controller->GetLastUpdateCounts().rows, posted);
        EXPECT_EQ(controller->GetLastUpdateCounts().bars, posted);
    }
}

// The critical-path marks that rows and bars show after edits, undo and redo, with the chart's
// critical look on and off, are those a full refill gives them.
TEST_F(GanttController, RowsAndBarsShowEachTasksCriticalMarkThroughEditsUndoAndRedo) {
    // A ends after 2 days, B after 5, and C takes one day from Tuesday. B therefore ends last and
    // is the critical one at the start.
    IQPTask* a = AddTask(u"A", kMonday, 2.0);
    IQPTask* b = AddTask(u"B", kMonday, 5.0);
    IQPTask* c = AddTask(u"C", kMonday + 1, 1.0);
    controller->ToggleCriticalPath();
    struct Step {
        const char* what;
        std::function<void()> run;
        bool a_critical;
        bool b_critical;
    };
    // Gives back an action to run later. It captures task and days by value because the parameters
    // are gone by the time the step runs.
    auto duration = [&](IQPTask* task, double days) {
        return [this, task, days] { Edit([&] { task->SetDurationInUnit(days, 2); }); };
    };
    // The steps build on each other, so their order matters. The durations 20, 40 and 60 each
    // outlast the one before, which passes the critical mark from B to A, to B and to A again.
    const Step steps[] = {
        {"at first", [] {}, false, true},
        {"A ends last", duration(a, 20.0), true, false},
        {"undo", [&] { doc.Undo().Undo(); }, false, true},
        {"redo", [&] { doc.Undo().Redo(); }, true, false},
        {"critical look off", [&] { controller->ToggleCriticalPath(); }, true, false},
        {"B ends last", duration(b, 40.0), false, true},
        {"undo, look off", [&] { doc.Undo().Undo(); }, true, false},
        {"redo, look off", [&] { doc.Undo().Redo(); }, false, true},
        {"critical look on", [&] { controller->ToggleCriticalPath(); }, false, true},
        {"A ends last again", duration(a, 60.0), true, false},
        {"undo, look on", [&] { doc.Undo().Undo(); }, false, true},
        {"redo, look on", [&] { doc.Undo().Redo(); }, true, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        EXPECT_EQ(a->IsCriticalPath(), step.a_critical);
        EXPECT_EQ(b->IsCriticalPath(), step.b_critical);
        EXPECT_FALSE(c->IsCriticalPath());
        const std::pair<IQPTask*, const char*> shown[] = {{a, "A"}, {b, "B"}, {c, "C"}};
        for (const auto& [task, name] : shown) {
            const bool critical = task->IsCriticalPath();
            // The cell follows the model's mark whether the critical look is on or off; the bar
            // shows it only while the look is on.
            EXPECT_EQ(Cell(task, CQPGanttController::kColCritical), critical ? u"X" : u"") << name;
            EXPECT_EQ(Entry(task)->bar->IsCritical(),
                      controller->IsShowingCriticalPath() && critical)
                << name;
        }
    }
}

// Tasks put in at the top of the outline one edit each, so their ids run against the rows.
class GanttControllerIds : public GanttFixture {
protected:
    // Each insert at index 0 pushes the earlier tasks down: after three the rows read C, B, A
    // although A was created first. The vector keeps the order of creation, so its index runs
    // against the rows.
    std::vector<IQPTask*> AddTasksAtTheTop(int32_t count) {
        std::vector<IQPTask*> tasks;
        for (int32_t i = 0; i < count; ++i) {
            // One edit for each task, so the chart takes in every insert before the next one
            // comes.
            Edit([&] {
                IQPTask* task = project->GetRootTask()->AddChildTask(0);
                task->SetName(std::u16string(1, static_cast<char16_t>(u'A' + i)));
                tasks.push_back(task);
            });
        }
        return tasks;
    }
    // Null, then the items of six tasks added at the top and a child of the third, so that
    // ids run against the outline; null, then the links between pairs of them.
    std::pair<std::vector<IQPTreeItem*>, std::vector<IQPLink*>> ItemsAndLinksAgainstTheOutline() {
        std::vector<IQPTask*> tasks = AddTasksAtTheTop(6);
        tasks.push_back(AddTask(u"Child", kMonday, 1.0, tasks[2]));
        Edit([&] {
            // With seven tasks this links 0 to 1, 2 to 3 and 4 to 5; the child at index 6 is left
            // without a partner. Together with the leading null that makes the four links the
            // tests assert.
            for (size_t i = 0; i + 1 < tasks.size(); i += 2) {
                Links()->AddLink(tasks[i], tasks[i + 1], 2, 0.0, 2, true);
            }
        });
        std::vector<IQPTreeItem*> items = {nullptr};
        for (IQPTask* task : tasks) {
            items.push_back(task->GetTreeItemInProject(project));
        }
        std::vector<IQPLink*> links = {nullptr};
        for (const auto& entry : controller->GetRecord()->links) {
            links.push_back(entry.first);
        }
        return {items, links};
    }
};

// Maps keyed by ByObjectId filled through FindOrAddById, against the same steps through
// operator[]: the same entries in the same order, over items and links whose ids run against
// the outline, the null key included.
TEST_F(GanttControllerIds, FindOrAddByIdFillsMapsAsIndexingDoes) {
    const auto [items, links] = ItemsAndLinksAgainstTheOutline();
    ASSERT_EQ(links.size(), 4u);
    std::map<IQPTreeItem*, int32_t, ByObjectId> slow_items;
    std::map<IQPTreeItem*, int32_t, ByObjectId> fast_items;
    std::map<IQPLink*, int32_t, ByObjectId> slow_links;
    std::map<IQPLink*, int32_t, ByObjectId> fast_links;
    // A small generator with a fixed seed makes the same steps in every run, so a failure can be
    // repeated from its step number. The upper bits are used because the lowest bits of such a
    // generator repeat after very few steps.
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    for (int32_t step = 0; step < 200; ++step) {
        const int32_t flag = 1 << next(6);
        IQPTreeItem* item = items[next(static_cast<uint32_t>(items.size()))];
        // Indexing creates a missing entry with the value 0 before the flag is added. The function
        // under test must start new entries at 0 as well, or the two maps would differ at the
        // first use of a key.
        slow_items[item] |= flag;
        FindOrAddById(fast_items, item)->second |= flag;
        IQPLink* link = links[next(static_cast<uint32_t>(links.size()))];
        slow_links[link] |= flag;
        FindOrAddById(fast_links, link)->second |= flag;
        // Given both ends of both ranges, std::equal also fails when the lengths differ, so
        // missing and surplus entries are found as well as wrong order.
        ASSERT_TRUE(
            std::equal(slow_items.begin(), slow_items.end(), fast_items.begin(), fast_items.end()))
            << "step " << step;
        ASSERT_TRUE(
            std::equal(slow_links.begin(), slow_links.end(), fast_links.begin(), fast_links.end()))
            << "step " << step;
    }
    // Shows that the random steps reached every key, the null one included; otherwise the equality
    // above would say less than it seems to.
    EXPECT_EQ(fast_items.size(), items.size());
    EXPECT_EQ(fast_links.size(), links.size());
}

// The flat tables against std::map ordered by ByObjectId, over random steps on items and
// links whose ids run against the outline, the null key included: entries made by indexing
// and by InsertNew in batches in any order, removed one by one and by position, and change
// marks settled at random points. Same entries in the same order after every step.
TEST_F(GanttControllerIds, IdOrderedTablesKeepTheOrderOfAMapById) {
    const auto [items, links] = ItemsAndLinksAgainstTheOutline();
    ASSERT_EQ(links.size(), 4u);
    uint32_t seed = 2024;
    const auto next = [&seed](uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    const auto pick = [&](const auto& from) {
        return from[next(static_cast<uint32_t>(from.size()))];
    };
    // Compares key and value separately because the entries of the flat tables need not be of the
    // same type as those of std::map.
    const auto same = [](const auto& a, const auto& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
            return x.first == y.first && x.second == y.second;
        });
    };

    std::map<IQPTreeItem*, int32_t, ByObjectId> expected;
    IdOrderedMap<IQPTreeItem, int32_t> table;
    std::map<IQPLink*, int32_t, ByObjectId> expected_marks;
    IdOrderedChanges<IQPLink> marks;
    // Steps count from 1, so the amount added is never 0 and a lost addition always shows in the
    // value.
    for (int32_t step = 1; step <= 400; ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        switch (next(4)) {
            case 0: {
                IQPTreeItem* item = pick(items);
                expected[item] += step;
                table[item] += step;
                break;
            }
            case 1: {
                IQPTreeItem* item = pick(items);
                // Both return how many entries were removed. For an absent key that must be 0 and
                // not an error.
                ASSERT_EQ(table.erase(item), expected.erase(item));
                break;
            }
            case 2: {
                std::vector<std::pair<IQPTreeItem*, int32_t>> added;
                for (uint32_t n = next(4); n > 0; --n) {
                    IQPTreeItem* item = pick(items);
                    // The expected map is filled at once, so an item picked twice is skipped the
                    // second time. InsertNew thus gets only keys that the table lacks and none of
                    // them twice, though in no particular order.
                    if (expected.count(item) == 0) {
                        expected[item] = step;
                        added.emplace_back(item, step);
                    }
                }
                table.InsertNew(std::move(added));
                break;
            }
            default: {
                // The positions are collected in rising order while the table is still whole. The
                // expected map is emptied alongside, by the key found at each position, and only
                // then does the table drop them all in one call.
                std::vector<size_t> positions;
                for (size_t i = 0; i < table.size(); ++i) {
                    if (next(3) == 0) {
                        positions.push_back(i);
                        expected.erase((table.begin() + static_cast<std::ptrdiff_t>(i))->first);
                    }
                }
                table.EraseAt(positions);
                break;
            }
        }
        ASSERT_TRUE(same(table, expected));
        for (size_t i = 0; i < table.size(); ++i) {
            IQPTreeItem* item = (table.begin() + static_cast<std::ptrdiff_t>(i))->first;
            // The null item has no id to ask for; the table lists it under -1.
            EXPECT_EQ(table.IdAt(i), item ? item->GetObjectID() : -1);
        }
        for (IQPTreeItem* item : items) {
            ASSERT_EQ(table.contains(item), expected.count(item) == 1);
            if (table.contains(item)) {
                EXPECT_EQ(table.at(item), expected.at(item));
                EXPECT_EQ(table.find(item)->first, item);
            }
        }

        IQPLink* link = pick(links);
        const int32_t flag = 1 << next(6);
        expected_marks[link] |= flag;
        // Marks are added in every step but compared only after Settle, so several flags for one
        // link can pile up in between and have to be merged into one entry.
        marks.Mark(link, flag);
        if (next(4) == 0) {
            marks.Settle();
            // Copied into pairs because the marks name their parts object and flags, while the
            // comparison expects first and second.
            std::vector<std::pair<IQPLink*, int32_t>> settled;
            for (const auto& entry : marks) {
                settled.emplace_back(entry.object, entry.flags);
            }
            ASSERT_TRUE(same(settled, expected_marks));
            for (IQPLink* other : links) {
                // A link that was never marked gives null, which differs from an entry without
                // flags.
                const int32_t* found = marks.FindSettled(other);
                ASSERT_EQ(found != nullptr, expected_marks.count(other) == 1);
                if (found != nullptr) {
                    EXPECT_EQ(*found, expected_marks.at(other));
                }
            }
        }
    }
    // A table that ended up empty would mean that the random steps had mostly compared nothing
    // with nothing.
    EXPECT_FALSE(table.empty());
}

// Row centres when the item ids run against the rows: tasks put in at the top one by one, a
// child, then a deletion in the middle. The header row is 40 high and every task row 20, so
// the n-th shown task row has its centre at 50 + 20n; the map holds exactly the shown rows.
TEST_F(GanttControllerIds, RowCentresFollowTheRowsWhateverTheIdOrder) {
    std::vector<IQPTask*> tasks = AddTasksAtTheTop(7);
    // The child goes below E, which stands third from the top, so the rows read G, F, E, Child, D,
    // C, B, A.
    IQPTask* child = AddTask(u"Child", kMonday, 1.0, tasks[4]);
    tasks.push_back(child);
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        const auto& shown = Grid().GetShownRows();
        // Counting starts after the fixed header rows. The count is held at 0 or more before the
        // cast, as a negative number would become a huge unsigned one.
        const size_t first = static_cast<size_t>(std::max(Grid().GetFixedRowCount(), 0));
        size_t expected_entries = 0;
        for (IQPTask* task : tasks) {
            // The vector still holds the deleted task after the deletion; it is left out here and
            // counts again once the undo has brought it back.
            if (task->IsDeleted()) {
                continue;
            }
            ++expected_entries;
            CZRGridControlRow* row = RowOf(task);
            ASSERT_NE(row, nullptr);
            size_t position = first;
            // The position is looked up in the grid's own list of shown rows instead of being
            // computed from the insert order, so the check holds before and after the deletion
            // alike.
            while (position < shown.size() && shown[position].row != row) {
                ++position;
            }
            ASSERT_LT(position, shown.size());
            EXPECT_DOUBLE_EQ(controller->GetRowCentre(task->GetTreeItemInProject(project)),
                             50.0 + 20.0 * static_cast<double>(position - first))
                << "row " << position;
            const CZRRect bounds = Entry(task)->bar->GetBounds();
            EXPECT_DOUBLE_EQ((bounds.top + bounds.bottom) / 2.0,
                             50.0 + 20.0 * static_cast<double>(position - first));
        }
        // Eight entries when built, seven after the deletion and eight after the undo: an entry
        // left behind for a deleted row would be noticed here.
        EXPECT_EQ(controller->GetRecord()->row_centres.size(), expected_entries);
    };
    check("built");
    // Index 3 counts the root's children only, so it is D and not the child of E. The rows of C, B
    // and A move up by 20 and those above keep their centres.
    Edit([&] { project->GetRootTask()->DeleteChildTask(3); });
    check("after a deletion");
    doc.Undo().Undo();
    check("after the undo");
}

}  // namespace
}  // namespace hmp::gantt::test
