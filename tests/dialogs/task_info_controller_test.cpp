// The task information controller on a real project: loading the selected tasks with their
// mixed fields, the immediate write of one field (one undo step), the sheet's Apply, the
// predecessor rows with their one error message, and the resource rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "task_info_fixture.h"

using namespace task_info_test;
using D = CQPTaskInfoDlgData;

namespace {

// GoogleTest builds a new object for each TEST_F, so a test sets up all the tasks and resources it
// needs and relies on none from another.
class TaskInfoControllerTest : public ::testing::Test, public TaskInfoFixture {};

// Mixed is a state kept beside the value. The field still holds the first selected task's name, so
// code that reads the value alone cannot tell Dig shown from Dig typed.
TEST_F(TaskInfoControllerTest, TwoNamesApartShowTheFirstMixedAndATypedNameGoesToBoth) {
    IQPTask* a = AddTask(u"Dig");
    IQPTask* b = AddTask(u"Pour");
    Select({a, b});
    EXPECT_TRUE(Data().IsValid());
    EXPECT_EQ(Data().name.GetValue(), u"Dig");
    EXPECT_EQ(Data().name.GetState(), hmp::dialogs::kStateMixed);

    // Untouched, an apply writes nothing.
    controller.Apply();
    // If Apply wrote the shown value without asking for its state, Pour would be renamed to Dig
    // here.
    EXPECT_EQ(a->GetName(), u"Dig");
    EXPECT_EQ(b->GetName(), u"Pour");
    // An apply with nothing to write must not leave an empty step in the history either.
    EXPECT_EQ(UndoSteps(), 0);

    // The assignment itself writes to both tasks, with no Apply in between. Both renames share one
    // step, so a single Undo brings back two different names.
    Data().name = std::u16string(u"Build");
    EXPECT_EQ(a->GetName(), u"Build");
    EXPECT_EQ(b->GetName(), u"Build");
    EXPECT_EQ(UndoSteps(), 1);
    undo.Undo();
    EXPECT_EQ(a->GetName(), u"Dig");
    EXPECT_EQ(b->GetName(), u"Pour");
}

TEST_F(TaskInfoControllerTest, WhichFieldsTurnMixed) {
    IQPTask* a = AddTask(u"A");
    IQPTask* b = AddTask(u"B");
    Begin();
    a->SetDurationInUnit(16, 1);  // 16 hours
    b->SetDurationInUnit(16, 2);  // 16 days
    b->SetBaseCost(25);
    End();
    Select({a, b});
    // The number is 16 on both tasks, so comparing numbers alone would miss the difference between
    // 16 hours and 16 days.
    EXPECT_EQ(Data().duration.GetState(), hmp::dialogs::kStateMixed);
    EXPECT_EQ(Data().durationUnit.GetState(), hmp::dialogs::kStateUnchanged);
    EXPECT_EQ(Data().baseCost.GetState(), hmp::dialogs::kStateMixed);
    // Each field is compared on its own: the differing durations and costs do not turn the equal
    // kind and note mixed.
    EXPECT_EQ(Data().kind.GetState(), hmp::dialogs::kStateUnchanged);
    EXPECT_EQ(Data().note.GetState(), hmp::dialogs::kStateUnchanged);

    // The same value in different units: the value is mixed, the unit keeps its state.
    Begin();
    a->SetDurationInUnit(2, 2);
    b->SetDurationInUnit(2, 3);
    End();
    Select({a, b});
    EXPECT_EQ(Data().duration.GetState(), hmp::dialogs::kStateMixed);
    EXPECT_EQ(Data().durationUnit.GetState(), hmp::dialogs::kStateUnchanged);
    // The unit shown is the first task's, 2 for days, and not the 3 of the second task.
    EXPECT_EQ(Data().durationUnit.GetValue(), 2);
}

TEST_F(TaskInfoControllerTest, APhaseFirstGivesKindZeroAndKindChangesSkipPhases) {
    IQPTask* phase = AddTask(u"Phase");
    IQPTask* child = AddTask(u"Child", phase);
    IQPTask* plain = AddTask(u"Plain");
    // Having a child is what makes the task a phase. The rest of the test depends on it, so a
    // failure stops here.
    ASSERT_TRUE(phase->IsPhase());
    Begin();
    plain->SetDurationInUnit(3, 2);
    End();
    // Taken before any assignment, to show below that the phase's own duration was left alone.
    const double phaseDuration = phase->GetDesignDurationInUnit();

    // The order of the selection matters: the kind shown is that of the first task, here the
    // phase.
    Select({phase, plain});
    EXPECT_EQ(Data().kind.GetValue(), hmp::dialogs::kKindPhase);
    EXPECT_EQ(Data().kind.GetState(), hmp::dialogs::kStateMixed);
    // While the kind is not 1 duration, complete and finish are never written.
    Data().duration = 7.0;
    Data().complete = 0.5;
    Data().finish = k10March + 30;
    // The plain task could take a duration, so it is the one that shows the write was held back:
    // it keeps 3 and does not become 7.
    EXPECT_DOUBLE_EQ(plain->GetDesignDurationInUnit(), 3);
    EXPECT_DOUBLE_EQ(plain->GetComplete(), 0);
    EXPECT_DOUBLE_EQ(phase->GetDesignDurationInUnit(), phaseDuration);

    // Unlike the three fields above, the kind is written even while it shows 0. It reaches the
    // plain task and passes over the phase in the same selection.
    Data().kind = hmp::dialogs::kKindMilestone;
    EXPECT_TRUE(plain->IsMilestone());
    EXPECT_FALSE(phase->IsMilestone());
    EXPECT_TRUE(phase->IsPhase());
    // The child is not selected, so a change of kind must not travel down from its phase.
    EXPECT_FALSE(child->IsMilestone());
}

TEST_F(TaskInfoControllerTest, ImmediateWritesAreOneUndoStepEach) {
    IQPTask* a = AddTask(u"A");
    Select({a});
    // The lambdas capture nothing, so they convert to plain function pointers. The data comes in
    // as a parameter because it is loaded again before each case.
    struct Case {
        const char* what;
        void (*assign)(D&);
    };
    // The order counts, since the cases share one task: duration and complete must come before the
    // case that makes it a milestone, because they are written only while the kind is 1.
    const Case cases[] = {
        {"name", [](D& d) { d.name = std::u16string(u"N"); }},
        {"duration", [](D& d) { d.duration = 4.0; }},
        {"unit", [](D& d) { d.durationUnit = 3; }},
        {"complete", [](D& d) { d.complete = 0.25; }},
        {"kind", [](D& d) { d.kind = hmp::dialogs::kKindMilestone; }},
        {"has deadline", [](D& d) { d.hasDeadline = true; }},
        {"base cost", [](D& d) { d.baseCost = 12.5; }},
    };
    for (const Case& c : cases) {
        // Loading again starts the step count and the field states over. Without it the second
        // case would count 2 steps.
        Select({a});
        c.assign(Data());
        // EXPECT lets the loop go on after a failure, so the case is named in the message.
        EXPECT_EQ(UndoSteps(), 1) << c.what;
    }
    // The note is written by Apply only.
    Select({a});
    Data().note = std::u16string(u"Remember");
    EXPECT_EQ(a->GetNote(), u"");
    // Together with the empty note above, this shows that the assignment changed the dialog's data
    // and left the model alone.
    EXPECT_EQ(UndoSteps(), 0);
    controller.Apply();
    EXPECT_EQ(a->GetNote(), u"Remember");
}

TEST_F(TaskInfoControllerTest, DurationValueAndUnitTogetherAreOneWriteOfBoth) {
    IQPTask* a = AddTask(u"A");
    Begin();
    a->SetDurationInUnit(3, 2);
    End();
    Select({a});
    controller.AssignDuration(2, 3);  // 2 weeks
    // Assigning duration and then durationUnit would write twice and leave two steps, with the old
    // number in the new unit between them. The joint call leaves one.
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_EQ(a->GetDurationUnit(), 3);
    EXPECT_DOUBLE_EQ(a->GetDesignDurationInUnit(), 2);
    // After the write the field stays marked as changed; it does not fall back to the state it had
    // on loading.
    EXPECT_EQ(Data().durationUnit.GetState(), hmp::dialogs::kStateChanged);
    undo.Undo();
    EXPECT_EQ(a->GetDurationUnit(), 2);
    EXPECT_DOUBLE_EQ(a->GetDesignDurationInUnit(), 3);

    // Only the unit: the value in the new unit.
    Select({a});
    // 3 days become 3 hours: the number is kept and only its unit is replaced, with no conversion
    // to an equal length of time.
    controller.AssignDuration(3, 1);
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_EQ(a->GetDurationUnit(), 1);
    EXPECT_DOUBLE_EQ(a->GetDesignDurationInUnit(), 3);
}

TEST_F(TaskInfoControllerTest, DeadlineInThePaneIsTheFinishPlusADefaultAndOnTheSheetTheDate) {
    IQPTask* a = AddTask(u"A");
    Select({a});
    ASSERT_FALSE(Data().hasDeadline.GetValue());
    Data().hasDeadline = true;
    EXPECT_TRUE(a->HasDeadline());
    // Outside a BeginApply bracket, switching the deadline on also has to give it a date, since
    // none was chosen. It is counted from this task's own finish.
    EXPECT_NEAR(a->GetDeadline(), a->GetDesignFinishDate() + 0.703, 1e-9);

    // The sheet: the bracket around the page copies and Apply, the chosen date.
    IQPTask* b = AddTask(u"B");
    Select({b});
    // The bracket opens before the fields are assigned, not just before Apply, because the
    // assignments write at once and would each make a step of their own.
    controller.BeginApply();
    Data().hasDeadline = true;
    Data().deadline = k10March + 20;
    controller.Apply();
    controller.EndApply();
    EXPECT_TRUE(b->HasDeadline());
    // The date chosen on the sheet must win over the default that the same switch gives in the
    // pane.
    EXPECT_DOUBLE_EQ(b->GetDeadline(), k10March + 20);
    EXPECT_EQ(UndoSteps(), 1);
}

TEST_F(TaskInfoControllerTest, AFinishDayIsWrittenAsItsLastSecond) {
    IQPTask* a = AddTask(u"A");
    Begin();
    // Dates are counted in days, so 8.0 / 24 is eight in the morning. The start lies a week
    // earlier, which leaves the finish day after it.
    a->SetStartDate(k10March - 7 + 8.0 / 24);
    End();
    Select({a});
    Data().finish = k10March;
    // A whole number is the midnight at which the day begins. One day more less one of its 86400
    // seconds is 23:59:59 on the same day.
    const double expected = k10March + 1 - 1.0 / 86400;
    // The tolerance of 1e-6 day is about 0.09 seconds, fine enough to tell the last second from
    // the midnight after it.
    EXPECT_NEAR(a->GetFinishDate(), expected, 1e-6);
}

TEST_F(TaskInfoControllerTest, ChangedStartAndDurationLeaveTheFinishToThem) {
    IQPTask* a = AddTask(u"A");
    Begin();
    a->SetStartDate(k10March + 8.0 / 24);
    a->SetDurationInUnit(2, 2);
    End();
    Select({a});
    // The sheet's order of immediate writes, then Apply in one bracket.
    controller.BeginApply();
    Data().start = k10March + 7;
    // This finish contradicts the other two: a start on day 7 with 3 days of duration cannot end
    // on day 30. If it won, the duration check below would fail.
    Data().finish = k10March + 30;
    Data().duration = 3.0;
    controller.Apply();
    controller.EndApply();
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_DOUBLE_EQ(a->GetDesignDurationInUnit(), 3);
    // The start may carry a time of day, so only its day is compared.
    EXPECT_EQ(std::floor(a->GetDesignStartDate()), k10March + 7);
    // A bound is enough to tell the two outcomes apart: 3 days from day 7 end before day 12, far
    // from the typed day 30.
    EXPECT_LT(a->GetDesignFinishDate(), k10March + 12);
}

TEST_F(TaskInfoControllerTest, ZeroTasksLeaveTheDataNotValidAndThePredecessorsMessage) {
    AddTask(u"A");
    Select({});
    EXPECT_FALSE(Data().IsValid());
    EXPECT_TRUE(Data().linksPageUnavailable);
    // The flag is true for zero tasks as well as for two; of the cases tested here, just a single
    // selected task gives false.
    EXPECT_TRUE(Data().severalTasks);
    // Nothing is written without tasks.
    Data().name = std::u16string(u"X");
    EXPECT_EQ(UndoSteps(), 0);
}

TEST_F(TaskInfoControllerTest, WithoutAKernelNothingIsWritten) {
    CQPTaskInfoDlgController fresh;
    // InitData alone makes the data usable. SetTasks is never called, so this controller has been
    // given neither tasks nor a kernel.
    fresh.InitData();
    auto* data = fresh.GetTaskData();
    // The write that follows an assignment, and Apply after it, must both return quietly when
    // there is no kernel to open a transaction on.
    data->name = std::u16string(u"X");
    fresh.Apply();
    EXPECT_FALSE(fresh.IsActive());
}

TEST_F(TaskInfoControllerTest, TheSheetListenerLoadsAgainAfterEveryBatch) {
    IQPTask* a = AddTask(u"A");
    Select({a});
    // Added after the first load, so the load checked below is the one brought on by the batch.
    kernel->GetChainedEventManager()->AddListener(controller.GetEventListener());
    Begin();
    a->SetName(u"Renamed");
    End();
    // There is no Select after End, so the new name can only have come through the listener.
    EXPECT_EQ(Data().name.GetValue(), u"Renamed");
    // The new name arrives as a loaded value. Were it marked as changed, it would look like
    // something the user typed.
    EXPECT_EQ(Data().name.GetState(), hmp::dialogs::kStateUnchanged);
    // Taken off again so that the event manager does not go on calling this controller.
    kernel->GetChainedEventManager()->RemoveListener(controller.GetEventListener());
}

// --- predecessors ------------------------------------------------------------------------------

TEST_F(TaskInfoControllerTest, NewTwiceAndOkMakeOneLinkAndOneMessage) {
    IQPTask* a = AddTask(u"A");
    IQPTask* b = AddTask(u"B");
    Select({b});
    ASSERT_FALSE(Data().linksPageUnavailable);
    // The selected task is not a candidate for itself, which leaves A alone.
    ASSERT_EQ(Data().candidates.size(), 1u);
    for (int i = 0; i < 2; ++i) {
        auto row = std::make_unique<SQPLinkRow>();
        // Only the predecessor is set. The type, lag and unit checked on the link below therefore
        // come from the defaults of a new row.
        row->fromTaskId = Data().candidates.front().taskId;
        Data().linkRows.push_back(std::move(row));
    }
    controller.BeginApply();
    controller.Apply();
    controller.EndApply();
    const std::vector<IQPLink*> links = LinksInto(b);
    // The rows are applied one after the other: the first makes the link, and the second is
    // refused because that link now exists.
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0]->GetFromTask(), a);
    EXPECT_EQ(links[0]->GetType(), kQPLinkFinishToStart);
    EXPECT_DOUBLE_EQ(links[0]->GetLag(), 0);
    EXPECT_EQ(links[0]->GetLagUnit(), 2);
    // One box for the whole Apply, however many parts its text has.
    ASSERT_EQ(box->Calls().size(), 1u);
    const std::u16string& text = box->Calls()[0].text;
    EXPECT_NE(text.find(u"This link already exists."), std::u16string::npos);
    // The first and the last place found are the same, so the sentence stands in the text exactly
    // once.
    EXPECT_EQ(text.find(u"This link already exists."), text.rfind(u"This link already exists."));
    EXPECT_NE(text.find(u"\"2 - B\""), std::u16string::npos);
    EXPECT_NE(text.find(u"From task \"1 - A\" : "), std::u16string::npos);
    EXPECT_NE(text.find(u"These links were not created"), std::u16string::npos);
    EXPECT_EQ(box->Calls()[0].caption, u"Link error");
    EXPECT_EQ(box->Calls()[0].flags, 0x100u);
}

TEST_F(TaskInfoControllerTest, ADeletedNewRowWritesNothing) {
    AddTask(u"A");
    IQPTask* b = AddTask(u"B");
    Select({b});
    auto row = std::make_unique<SQPLinkRow>();
    row->fromTaskId = Data().candidates.front().taskId;
    // The row was never saved, so there is no link to delete. It must also not be created first,
    // and being skipped is no error to report.
    row->deleted = true;
    Data().linkRows.push_back(std::move(row));
    controller.Apply();
    EXPECT_TRUE(LinksInto(b).empty());
    EXPECT_EQ(UndoSteps(), 0);
    EXPECT_TRUE(box->Calls().empty());
}

TEST_F(TaskInfoControllerTest, AChangedTypeOrPredecessorKeepsTheLinkObject) {
    IQPTask* a = AddTask(u"A");
    IQPTask* c = AddTask(u"C");
    IQPTask* b = AddTask(u"B");
    // Link returns 0 when the link was made; a refused cycle gives 1, as a later test shows.
    ASSERT_EQ(Link(a, b), 0);
    IQPLink* link = LinksInto(b).front();
    Select({b});
    ASSERT_EQ(Data().linkRows.size(), 1u);
    // The row carries the ID of its link. This ties it to that link even after its predecessor and
    // type are edited.
    EXPECT_EQ(Data().linkRows[0]->linkId, link->GetObjectID());
    Data().linkRows[0]->type = kQPLinkStartToStart;
    Data().linkRows[0]->fromTaskId = c->GetObjectID();
    Data().linkRows[0]->lag = 2;
    controller.Apply();
    ASSERT_EQ(LinksInto(b).size(), 1u);
    // The pointers are compared, so deleting the link and making a similar one would fail. The
    // edit has to happen on the link itself.
    EXPECT_EQ(LinksInto(b).front(), link);
    EXPECT_EQ(link->GetFromTask(), c);
    EXPECT_EQ(link->GetType(), kQPLinkStartToStart);
    EXPECT_DOUBLE_EQ(link->GetLagInUnit(), 2);
    EXPECT_TRUE(box->Calls().empty());
}

TEST_F(TaskInfoControllerTest, ARefusedChangeOfAnExistingLinkIsReportedWithTheNewOnes) {
    IQPTask* a = AddTask(u"A");
    IQPTask* b = AddTask(u"B");
    IQPTask* c = AddTask(u"C");
    ASSERT_EQ(Link(a, b), 0);
    ASSERT_EQ(Link(c, a), 0);  // c -> a -> b
    ASSERT_EQ(Link(b, c), 1);  // the model refuses the cycle itself
    // On A's sheet: its link from C changed to come from B would close a cycle.
    Select({a});
    ASSERT_EQ(Data().linkRows.size(), 1u);
    // A -> B already exists, so B as predecessor of A would close the circle A -> B -> A.
    Data().linkRows[0]->fromTaskId = b->GetObjectID();
    auto row = std::make_unique<SQPLinkRow>();
    // It is a duplicate only because the change above is refused and C -> A stays. Had the change
    // gone through, this row would have made a valid link.
    row->fromTaskId = c->GetObjectID();  // a second link from C: a duplicate
    Data().linkRows.push_back(std::move(row));
    controller.Apply();
    ASSERT_EQ(LinksInto(a).size(), 1u);
    EXPECT_EQ(LinksInto(a).front()->GetFromTask(), c);
    // The refused change and the refused new row are collected and shown in one box.
    ASSERT_EQ(box->Calls().size(), 1u);
    const std::u16string& text = box->Calls()[0].text;
    EXPECT_NE(text.find(u"You are trying to create a cycle of tasks."), std::u16string::npos);
    EXPECT_NE(text.find(u"This link already exists."), std::u16string::npos);
}

TEST_F(TaskInfoControllerTest, ADeletedRowDeletesItsOwnLinkNotTheOneItWasEditedTo) {
    IQPTask* a = AddTask(u"A");
    IQPTask* c = AddTask(u"C");
    IQPTask* b = AddTask(u"B");
    ASSERT_EQ(Link(a, b), 0);
    ASSERT_EQ(Link(c, b, kQPLinkStartToStart), 0);
    Select({b});
    ASSERT_EQ(Data().linkRows.size(), 2u);
    // The row of A -> B edited to name C, start to start, then deleted.
    SQPLinkRow& row = Data().linkRows[0]->fromTaskId == a->GetObjectID() ? *Data().linkRows[0]
                                                                         : *Data().linkRows[1];
    // The edited row now reads exactly like the other link, C -> B start to start. Looking up the
    // link to delete by task and type would remove the wrong one; the link ID still points to A ->
    // B.
    row.fromTaskId = c->GetObjectID();
    row.type = kQPLinkStartToStart;
    row.deleted = true;
    controller.Apply();
    const std::vector<IQPLink*> left = LinksInto(b);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.front()->GetFromTask(), c);
}

TEST_F(TaskInfoControllerTest, APredecessorThatIsGoneIsReportedAsAMissingTask) {
    IQPTask* a = AddTask(u"A");
    IQPTask* gone = AddTask(u"Gone");
    IQPTask* b = AddTask(u"B");
    ASSERT_EQ(Link(a, b), 0);
    Select({b});
    // Read before the deletion, as the rows are to hold the ID of a task that goes while the
    // dialog is open.
    const int32_t goneId = gone->GetObjectID();
    // Two ways to name the missing task: the existing link from A is changed to it here, and a new
    // row asks for it below.
    Data().linkRows[0]->fromTaskId = goneId;
    auto row = std::make_unique<SQPLinkRow>();
    row->fromTaskId = goneId;
    Data().linkRows.push_back(std::move(row));
    Begin();
    // Child indexes start at 0, so 1 is Gone, between A and B.
    project->GetRootTask()->DeleteChildTask(1);
    End();
    ASSERT_TRUE(gone->IsDeleted());
    controller.Apply();
    ASSERT_EQ(LinksInto(b).size(), 1u);
    // A change that cannot be made leaves the link with its old predecessor; it is neither deleted
    // nor left half changed.
    EXPECT_EQ(LinksInto(b).front()->GetFromTask(), a);
    ASSERT_EQ(box->Calls().size(), 1u);
    const std::u16string& text = box->Calls()[0].text;
    // The message still gives the number and name of the deleted task, so the user can tell which
    // row failed.
    EXPECT_NE(text.find(u"From task \"2 - Gone\" : Internal software error."),
              std::u16string::npos);
}

TEST_F(TaskInfoControllerTest, CandidatesLeaveOutTheOwnPhaseAndSubtasks) {
    IQPTask* phase = AddTask(u"Phase");
    IQPTask* selected = AddTask(u"Selected", phase);
    IQPTask* sub = AddTask(u"Sub", selected);
    IQPTask* sibling = AddTask(u"Sibling", phase);
    IQPTask* other = AddTask(u"Other");
    Select({selected});
    std::vector<int32_t> ids;
    for (const SQPLinkCandidate& candidate : Data().candidates) {
        ids.push_back(candidate.taskId);
    }
    // The whole list is compared, so the order counts too: Sibling comes before Other as in the
    // outline. Phase, Sub and the selected task itself are missing.
    EXPECT_EQ(ids, (std::vector<int32_t>{sibling->GetObjectID(), other->GetObjectID()}));
    (void)sub;
}

TEST_F(TaskInfoControllerTest, ABigOutlineListsEveryOtherTaskOnceInOutlineOrderLoadAfterLoad) {
    // Phases of 30 tasks, each task with two levels of subtasks: far more candidates than the
    // first size of the lookup, and the ancestors and descendants of the selected task lie more
    // than one level away.
    std::vector<IQPTask*> outline;
    IQPTask* selected = nullptr;
    std::vector<IQPTask*> excluded;
    for (int32_t p = 0; p < 4; ++p) {
        IQPTask* phase = AddTask(u"Phase");
        outline.push_back(phase);
        for (int32_t t = 0; t < 30; ++t) {
            IQPTask* task = AddTask(u"Task", phase);
            IQPTask* sub = AddTask(u"Sub", task);
            IQPTask* leaf = AddTask(u"Leaf", sub);
            // Tasks are pushed parent first and then their descendants, which is outline order.
            // The expected list can therefore be made by leaving tasks out, without sorting.
            outline.insert(outline.end(), {task, sub, leaf});
            // The middle level of a phase in the midst of the outline: it has two ancestors above
            // it, a leaf below it and candidates on both sides.
            if (p == 2 && t == 7) {
                selected = sub;
                excluded = {phase, task, sub, leaf};
            }
        }
    }
    ASSERT_NE(selected, nullptr);
    std::vector<int32_t> expected;
    for (IQPTask* task : outline) {
        // The outline has 4 * (1 + 30 * 3) = 364 tasks. Less the 4 excluded, 360 candidates are
        // expected.
        if (std::find(excluded.begin(), excluded.end(), task) == excluded.end()) {
            expected.push_back(task->GetObjectID());
        }
    }
    // The second load reuses what the first grew; a load of another task in between shrinks
    // nothing it needs.
    for (IQPTask* shown : {selected, outline.front(), selected}) {
        Select({shown});
        std::vector<int32_t> ids;
        for (const SQPLinkCandidate& candidate : Data().candidates) {
            ids.push_back(candidate.taskId);
        }
        // The load in between shows the first phase, which leaves out itself and its 90
        // descendants: 364 - 1 - 90 = 273. The third load must then give the full list of the
        // first again.
        if (shown == selected) {
            EXPECT_EQ(ids, expected);
        } else {
            // The first phase: everything outside it.
            EXPECT_EQ(ids.size(), outline.size() - 1 - 30 * 3);
        }
    }
}

TEST_F(TaskInfoControllerTest, CandidatesEqualInNameAndNumberButNotIdAreBothListed) {
    IQPTask* first = AddTask(u"Same");
    IQPTask* second = AddTask(u"Same");
    IQPTask* selected = AddTask(u"Selected");
    Select({selected});
    ASSERT_EQ(Data().candidates.size(), 2u);
    // With equal names the ID is what tells the two apart. Treating candidates of the same name as
    // one would lose a possible predecessor.
    EXPECT_EQ(Data().candidates[0].taskId, first->GetObjectID());
    EXPECT_EQ(Data().candidates[1].taskId, second->GetObjectID());
    EXPECT_EQ(Data().candidates[0].name, Data().candidates[1].name);
}

TEST_F(TaskInfoControllerTest, SeveralTasksOrNoOtherTaskMakeThePageUnavailable) {
    IQPTask* a = AddTask(u"A");
    Select({a});
    // The page is unavailable for two different reasons, no other task or several selected, and
    // severalTasks tells which one holds.
    EXPECT_TRUE(Data().linksPageUnavailable);
    EXPECT_FALSE(Data().severalTasks);
    IQPTask* b = AddTask(u"B");
    ASSERT_EQ(Link(a, b), 0);
    Select({a, b});
    EXPECT_TRUE(Data().linksPageUnavailable);
    EXPECT_TRUE(Data().severalTasks);
    // A later load of several tasks leaves no rows of the earlier one to apply.
    Select({b});
    // The one row is the link from A. It has to be there first, or the empty list below would
    // prove nothing.
    EXPECT_EQ(Data().linkRows.size(), 1u);
    Select({a, b});
    // A row left over from B's load would be written by the next Apply, although the page is not
    // available for this selection.
    EXPECT_TRUE(Data().linkRows.empty());
}

// --- resources ---------------------------------------------------------------------------------

SQPResourceRow& RowNamed(D& data, const std::u16string& name) {
    for (auto& row : data.resourceRows) {
        if (row->name == name) {
            return *row;
        }
    }
    // ADD_FAILURE marks the test as failed but does not leave the function, which must still
    // return a reference. The first row serves for that.
    ADD_FAILURE() << "no row";
    return *data.resourceRows.front();
}

TEST_F(TaskInfoControllerTest, AResourceOnOnlyTheFirstTaskIsMixed) {
    IQPTask* a = AddTask(u"A");
    IQPTask* b = AddTask(u"B");
    IQPResource* anna = AddResource(u"Anna");
    AddResource(u"Ben");
    ASSERT_NE(Assign(anna, a, 50), nullptr);
    Select({a, b});
    // Each resource of the project gets a row, assigned or not, so that it can be assigned from
    // the page.
    ASSERT_EQ(Data().resourceRows.size(), 2u);
    const SQPResourceRow& row = RowNamed(Data(), u"Anna");
    EXPECT_TRUE(row.assigned);
    EXPECT_TRUE(row.mixed);
    EXPECT_DOUBLE_EQ(row.units, 50);
    // One of the two selected tasks has the assignment, which is why the row is both assigned and
    // mixed. Its units are those of that one assignment.
    EXPECT_EQ(row.count, 1);
    EXPECT_FALSE(RowNamed(Data(), u"Ben").assigned);
    Select({a});
    // The assignment has not changed; with A alone selected it covers the whole selection. Mixed
    // depends on the selection and not on the resource.
    EXPECT_FALSE(RowNamed(Data(), u"Anna").mixed);
}

TEST_F(TaskInfoControllerTest, UnitsOnAnUnassignedResourceAssignEveryTaskAndZeroRemoves) {
    IQPTask* a = AddTask(u"A");
    IQPTask* b = AddTask(u"B");
    IQPResource* anna = AddResource(u"Anna");
    Select({a, b});
    SQPResourceRow& row = RowNamed(Data(), u"Anna");
    row.units = 100;
    row.assigned = true;
    // Each test here that edits a row sets this state along with the values. Rows left as loaded
    // are not written, as UneditedRowsKeepTheirAssignments shows.
    row.state = 3;
    controller.Apply();
    ASSERT_NE(Assignments()->FindAssignment(anna, a), nullptr);
    ASSERT_NE(Assignments()->FindAssignment(anna, b), nullptr);
    EXPECT_DOUBLE_EQ(Assignments()->FindAssignment(anna, a)->GetUnits(), 100);
    EXPECT_DOUBLE_EQ(Assignments()->FindAssignment(anna, b)->GetUnits(), 100);
    // Two assignments in one step without BeginApply and EndApply: Apply groups its own writes.
    EXPECT_EQ(UndoSteps(), 1);

    Select({a, b});
    // The row is looked up again after the load, and the earlier reference is no longer used.
    SQPResourceRow& again = RowNamed(Data(), u"Anna");
    EXPECT_FALSE(again.mixed);
    // Units and work both go to 0. Units of 0 alone do not mean removal: the next test gives 0
    // units with typed work and expects an assignment.
    again.units = 0;
    again.work = 0;
    again.state = 3;
    controller.Apply();
    EXPECT_EQ(Assignments()->FindAssignment(anna, a), nullptr);
    EXPECT_EQ(Assignments()->FindAssignment(anna, b), nullptr);
}

TEST_F(TaskInfoControllerTest, TypedWorkGoesToTheAssignmentsARowAdds) {
    IQPTask* a = AddTask(u"A");
    // The task gets a known duration before it is loaded, so both resources are assigned over the
    // same 5 days.
    Begin();
    a->SetDurationInUnit(5, 2);
    End();
    IQPResource* anna = AddResource(u"Anna");
    IQPResource* ben = AddResource(u"Ben");
    Select({a});
    struct Case {
        std::u16string name;
        double units;
        double hours;
    };
    // Units 0 with work: the assignment is made and takes the work; units and then work
    // typed: the work wins on the new assignment as well.
    for (const Case& c : {Case{u"Anna", 0, 12}, Case{u"Ben", 50, 16}}) {
        SQPResourceRow& row = RowNamed(Data(), c.name);
        row.units = c.units;
        row.assigned = true;
        row.work = c.hours;
        // Unit 1 is hours, the same unit in which GetWork(1) reads the result back below.
        row.workUnit = 1;
        // The flag says that the work was typed. Without it the units would decide, as the next
        // test shows.
        row.workChanged = true;
        row.state = 3;
    }
    controller.Apply();
    IQPAssignment* first = Assignments()->FindAssignment(anna, a);
    IQPAssignment* second = Assignments()->FindAssignment(ben, a);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NEAR(first->GetWork(1), 12, 1e-6);
    EXPECT_NEAR(second->GetWork(1), 16, 1e-6);
}

TEST_F(TaskInfoControllerTest, TheLaterOfUnitsAndWorkWinsOnAnAssignedResource) {
    IQPTask* a = AddTask(u"A");
    Begin();
    a->SetDurationInUnit(5, 2);
    End();
    IQPResource* anna = AddResource(u"Anna");
    IQPAssignment* assignment = Assign(anna, a, 100);
    ASSERT_NE(assignment, nullptr);
    const double hours = assignment->GetWork(1);

    // Work, then units: the units win.
    Select({a});
    SQPResourceRow& row = RowNamed(Data(), u"Anna");
    row.work = 8;
    row.workChanged = true;
    row.units = 50;
    // Setting the flag and clearing it again plays the user typing work and then units. The flag
    // keeps only which of the two came last.
    row.workChanged = false;
    row.state = 3;
    controller.Apply();
    EXPECT_DOUBLE_EQ(assignment->GetUnits(), 50);
    // The row still holds the 8 typed earlier, so this shows that the old number was ignored and
    // not written after the units.
    EXPECT_NE(assignment->GetWork(1), 8);

    // Units, then work: the work wins.
    Select({a});
    SQPResourceRow& next = RowNamed(Data(), u"Anna");
    next.units = 75;
    next.work = 4;
    next.workChanged = true;
    next.state = 3;
    controller.Apply();
    // The units of 75 were typed first and the work of 4 last, so the assignment ends at 4 hours.
    EXPECT_NEAR(assignment->GetWork(1), 4, 1e-6);
    (void)hours;
}

TEST_F(TaskInfoControllerTest, UneditedRowsKeepTheirAssignments) {
    IQPTask* a = AddTask(u"A");
    IQPTask* b = AddTask(u"B");
    IQPResource* anna = AddResource(u"Anna");
    // Assigned to one of the two tasks, the row loads as mixed. Writing it back unedited could
    // spread the assignment to B or remove it from A.
    Assign(anna, a, 50);
    Select({a, b});
    controller.Apply();
    EXPECT_NE(Assignments()->FindAssignment(anna, a), nullptr);
    EXPECT_EQ(Assignments()->FindAssignment(anna, b), nullptr);
    EXPECT_EQ(UndoSteps(), 0);
}

TEST_F(TaskInfoControllerTest, AMaterialResourceIsMarkedMaterial) {
    IQPTask* a = AddTask(u"A");
    AddResource(u"Sand", kQPResourceMaterial);
    Select({a});
    // Sand is assigned to no task, so the mark comes from the resource itself and not from an
    // assignment.
    EXPECT_TRUE(RowNamed(Data(), u"Sand").material);
}

}  // namespace

namespace {

TEST_F(TaskInfoControllerTest, TheGanttCommandsLoadThroughTheirOwnInterface) {
    IQPTask* a = AddTask(u"A");
    // The calls go through the base interface while the checks read the controller, which shows
    // that both work on the same data.
    IQLTaskInfoDialog* dialog = &controller;
    // This form of SetTasks takes no format manager, unlike the call with three arguments that the
    // dialog's document uses.
    dialog->SetTasks({a->GetTreeItem()}, kernel.get());
    dialog->SetPage(CQPTaskInfoDlgController::kPagePredecessors);
    EXPECT_EQ(controller.GetStartPage(), CQPTaskInfoDlgController::kPagePredecessors);
    EXPECT_TRUE(Data().IsValid());
    EXPECT_EQ(Data().name.GetValue(), u"A");
    // Texts still have formats without a document's format manager.
    EXPECT_NE(controller.GetFormatManager(), nullptr);
    // Both ways must give the same listener object, so that one added through the interface can be
    // removed through the controller.
    EXPECT_EQ(dialog->GetKernelListener(), controller.GetEventListener());
}

}  // namespace
