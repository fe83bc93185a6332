// The Format, Notes and Project panes' controllers on the real model and the real Gantt chart.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dialogs/pattern_item.h"
#include "model/resources/resource_interface.h"
#include "tests/dialogs/pane_fixture.h"
#include "tests/support/recording_graphics.h"
#include "ui/grid/grid_control.h"

namespace panes_test {
namespace {

using hmp::dialogs::ColorValueOf;
using hmp::dialogs::StyleColorOf;

// --- colours ---------------------------------------------------------------------------------

TEST(FormatColors, StyleColoursBecomeAbgrValuesAndBack) {
    // Each row gives the channels in the order KV_COLOR stores them, alpha first, and the packed
    // value they must become. The value has alpha in the top byte and red in the lowest, so FF,
    // 11, 22, 33 packs to 0xFF332211.
    struct Case {
        uint8_t kind, alpha, red, green, blue;
        uint32_t value;
    };
    const Case cases[] = {
        {1, 0x00, 0x00, 0x00, 0x00, 0x00000000u},
        {1, 0xFF, 0x11, 0x22, 0x33, 0xFF332211u},
        {2, 0x80, 0xFF, 0x00, 0x00, 0x800000FFu},  // half-transparent red
        {3, 0x12, 0x00, 0x00, 0xFE, 0x12FE0000u},
    };
    for (const Case& c : cases) {
        KV_COLOR color;
        color.kindWord[0] = c.kind;
        color.value[0] = c.alpha;
        color.value[1] = c.red;
        color.value[2] = c.green;
        color.value[3] = c.blue;
        EXPECT_EQ(ColorValueOf(color), c.value) << int(c.kind);
        const KV_COLOR back = StyleColorOf(c.value);
        // The packed value has no room for the kind, so the way back gives kind 1 even for the
        // rows that went in as 2 or 3. Only the four channels survive the round trip.
        EXPECT_EQ(back.Kind(), 1);
        EXPECT_EQ(back.value[0], c.alpha);
        EXPECT_EQ(back.value[1], c.red);
        EXPECT_EQ(back.value[2], c.green);
        EXPECT_EQ(back.value[3], c.blue);
    }
}

// --- attribute ids ---------------------------------------------------------------------------

TEST_F(PaneFixture, AttributeIdsFollowTheKindOfBar) {
    // The child is what makes this task a phase. The two kind checks below guard the table, which
    // would otherwise compare ids for the wrong sort of bar.
    IQPTask* phase = AddTask(u"Phase");
    AddTask(u"Child", phase);
    IQPTask* task = AddTask(u"Task");
    IQPTask* milestone = AddMilestone(u"Milestone");
    ASSERT_EQ(BarOf(phase)->GetKind(), CQLDTaskDrawing::kPhase);
    ASSERT_EQ(BarOf(milestone)->GetKind(), CQLDTaskDrawing::kMilestone);
    struct Case {
        IZRStyleContainer* object;
        int32_t ids[7];  // fields 0-6
    };
    // Field 0 and fields 4 to 6 have the same ids for every object here; only the three fill
    // fields, 1 to 3, change with the kind of bar. A grid row answers like a plain task bar, and
    // it gets ids for the completed part although its style holds no such attributes: the mapping
    // says where to look, not that something is there.
    const Case cases[] = {
        {BarOf(task), {18, 5, 6, 7, 257, 256, 258}},
        {BarOf(phase), {18, 260, 259, 261, 257, 256, 258}},
        {BarOf(milestone), {18, 264, 263, 265, 257, 256, 258}},
        {RowOf(task), {18, 5, 6, 7, 257, 256, 258}},
    };
    for (const Case& c : cases) {
        for (int32_t field = 0; field < 7; ++field) {
            EXPECT_EQ(CQPLineDlgController::AttributeIdOf(field, c.object), c.ids[field])
                << "field " << field;
        }
    }
}

// --- the Format pane -------------------------------------------------------------------------

TEST_F(PaneFixture, PatternOnPhaseAndTaskBarIsOneUndoStep) {
    IQPTask* phase = AddTask(u"Phase");
    AddTask(u"Child", phase);
    IQPTask* task = AddTask(u"Task");
    IQPTask* other = AddTask(u"Other");
    doc.History().ClearAll();
    const int64_t phase_before = PatternOf(BarOf(phase), 261);
    const int64_t task_before = PatternOf(BarOf(task), 7);
    // If either bar already had pattern 12, setting it would change nothing there and the checks
    // after the edit would prove nothing.
    ASSERT_NE(phase_before, 12);
    ASSERT_NE(task_before, 12);

    // The phase goes first because the pane shows the value of the first selected object, here
    // attribute 261 of the phase bar.
    SelectBars({phase, task});
    ASSERT_EQ(Format().GetObjects().size(), 2u);
    ASSERT_TRUE(FormatData().IsValid());
    EXPECT_EQ(FormatData().fillPattern.GetValue(), phase_before);
    const int32_t steps = Steps();
    doc.SetModified(false);

    // One call on the pane's data reaches both bars, and the id is chosen per bar: 12 goes to 261
    // on the phase and to 7 on the task.
    FormatData().SetFillPattern(12);

    EXPECT_EQ(PatternOf(BarOf(phase), 261), 12);
    EXPECT_EQ(PatternOf(BarOf(task), 7), 12);
    EXPECT_EQ(PatternOf(BarOf(other), 7), task_before) << "an unselected bar keeps its fill";
    // This relies on the phase and the task starting with the same value in 7, so the task's old
    // value can stand for the phase's.
    EXPECT_EQ(PatternOf(BarOf(phase), 7), task_before) << "a phase's 7 is not its fill";
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_TRUE(doc.IsModified());

    // A single undo has to bring back both bars, which shows that the two writes were grouped and
    // not merely counted as one.
    ASSERT_TRUE(doc.History().Undo());
    EXPECT_EQ(PatternOf(BarOf(phase), 261), phase_before);
    EXPECT_EQ(PatternOf(BarOf(task), 7), task_before);
}

// Two kinds of bar are edited together, field by field. The milestone keeps its fill in 264, 263
// and 265 and the task in 5, 6 and 7, while the text colour is 18 on both.
TEST_F(PaneFixture, EachChangedFieldIsItsOwnStepAndAMilestoneUsesItsAttributes) {
    IQPTask* milestone = AddMilestone(u"Milestone");
    IQPTask* task = AddTask(u"Task");
    SelectBars({milestone, task});
    ASSERT_EQ(FormatData().fillForeground.GetValue(), ColorOf(BarOf(milestone), 264));
    // Kept so the check further down can show that the milestone's id was not used on the task as
    // well.
    const int64_t task_264 = ColorOf(BarOf(task), 264);
    const int32_t steps = Steps();

    // Colours are packed with red lowest, so this is opaque red and the next one opaque green.
    FormatData().SetFillForeground(0xFF0000FFu);
    FormatData().SetFillBackground(0xFF00FF00u);
    FormatData().SetFillPattern(3);
    FormatData().SetTextColor(0xFF123456u);
    // The data already holds 3 from the call two lines up, so this fifth call is not an edit. Four
    // changed fields make four steps, however many bars each of them reaches.
    FormatData().SetFillPattern(3);  // unchanged: nothing

    EXPECT_EQ(ColorOf(BarOf(milestone), 264), 0xFF0000FF);
    EXPECT_EQ(ColorOf(BarOf(milestone), 263), 0xFF00FF00);
    EXPECT_EQ(PatternOf(BarOf(milestone), 265), 3);
    EXPECT_EQ(ColorOf(BarOf(task), 5), 0xFF0000FF);
    EXPECT_EQ(ColorOf(BarOf(task), 6), 0xFF00FF00);
    EXPECT_EQ(PatternOf(BarOf(task), 7), 3);
    EXPECT_EQ(ColorOf(BarOf(task), 264), task_264);
    EXPECT_EQ(ColorOf(BarOf(milestone), 18), 0xFF123456);
    EXPECT_EQ(ColorOf(BarOf(task), 18), 0xFF123456);
    EXPECT_EQ(Steps(), steps + 4);
}

TEST_F(PaneFixture, TheCompletedPartComesFromTheFirstObjectThatHasOne) {
    IQPTask* a = AddTask(u"A");
    IQPTask* b = AddTask(u"B");
    CZRGridControlRow* row = RowOf(a);
    // A row may have no style of its own, in which case GetStyle(false) gives null. The
    // conditional treats that the same as a style without attribute 257.
    ASSERT_EQ(row->GetStyle(false) ? row->GetStyle(false)->FindAttrib(257, false, false) : nullptr,
              nullptr)
        << "grid rows have no completed part";
    // Give b's bar a completed part of its own.
    Format().SetObjects(&doc, {BarOf(b)});
    // These values differ from the fallback white and pattern 0 in the table below, so a reading
    // can be traced to b's bar.
    FormatData().SetCompleteForeground(0xFF445566u);
    FormatData().SetCompletePattern(9);

    struct Case {
        std::vector<IZRStyleContainer*> objects;
        bool has_complete;
        uint32_t foreground;
        int32_t pattern;
    };
    // In the first case the row is passed over and the second object supplies the completed part.
    // In the second case no object has one, so the pane falls back to white and pattern 0. In the
    // third case both bars qualify and the earlier one wins.
    const Case cases[] = {
        {{row, BarOf(b)}, true, 0xFF445566u, 9},
        {{row, RowOf(b)}, false, 0xFFFFFFFFu, 0},
        {{BarOf(b), BarOf(a)}, true, 0xFF445566u, 9},
    };
    for (const Case& c : cases) {
        Format().SetObjects(&doc, c.objects);
        // The pane stays valid even when HasComplete is false. The two flags are separate, so the
        // ordinary fill fields remain usable for rows.
        EXPECT_TRUE(FormatData().IsValid());
        EXPECT_EQ(FormatData().HasComplete(), c.has_complete);
        EXPECT_EQ(FormatData().completeForeground.GetValue(), c.foreground);
        EXPECT_EQ(FormatData().completePattern.GetValue(), c.pattern);
    }
}

TEST_F(PaneFixture, AnEmptySelectionDisablesAndWritesNothing) {
    IQPTask* task = AddTask(u"Task");
    SelectBars({task});
    ASSERT_TRUE(FormatData().IsValid());
    // Selecting a bar first matters: the pane has to drop what it held, not just start out empty.
    SelectBars({});
    EXPECT_TRUE(Format().GetObjects().empty());
    EXPECT_FALSE(FormatData().IsValid());
    EXPECT_FALSE(FormatData().HasComplete());
    const int32_t steps = Steps();
    // Clearing the flag here means the check at the end can only be tripped by the pane's own
    // call.
    doc.SetModified(false);
    FormatData().SetFillPattern(20);
    EXPECT_EQ(Steps(), steps);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(PaneFixture, AStyleWithoutTheAttributeIsSkipped) {
    IQPTask* task = AddTask(u"Task");
    // A phase bar on a plain drawing kernel: its styles know no phase fill.
    hmp::gantt::test::BarKernel plain;
    // This bar belongs to the local kernel and not to the document, yet the pane accepts it beside
    // a bar from the real chart.
    CQLDTaskDrawing* phase = plain.NewBar(CQLDTaskDrawing::kPhase, 0.0, 50.0);
    ASSERT_NE(phase, nullptr);
    // PatternOf answers -1 when the style does not have the attribute. The same answer after the
    // edit shows that none was created.
    ASSERT_EQ(PatternOf(phase, 261), -1);
    // The bar that must be skipped comes first, so stopping at it instead of going on would leave
    // the task's bar unwritten.
    Format().SetObjects(&doc, {phase, BarOf(task)});
    FormatData().SetFillPattern(17);
    EXPECT_EQ(PatternOf(phase, 261), -1);
    EXPECT_EQ(PatternOf(BarOf(task), 7), 17);
}

TEST_F(PaneFixture, WithoutADocumentTheAttributesAreStillWritten) {
    IQPTask* task = AddTask(u"Task");
    Format().SetObjects(nullptr, {BarOf(task)});
    // The controller gets no document here and so has no history to open a step in; the test opens
    // and closes the group itself.
    doc.History().BeginGroup();
    FormatData().SetFillForeground(0xFF010203u);
    doc.History().EndGroup();
    EXPECT_EQ(ColorOf(BarOf(task), 5), 0xFF010203);
    // The attribute is written, but with no document handed over there is nothing for the pane to
    // mark as modified.
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(PaneFixture, GridRowsFeedThePanesWhenTheGridHasTheSelection) {
    IQPTask* a = AddTask(u"A");
    IQPTask* b = AddTask(u"B");
    Edit([&] { a->SetNote(u"note of a"); });
    CZRGridControl* grid = controller->GetGridControl();
    // The focus cell selects a's row and SelectRow then adds b's. Refresh passes the selection on
    // to the panes, so the checks have to come after it.
    grid->SetFocusCell(RowOf(a)->GetShownPosition(), 1, true, true);
    grid->SelectRow(RowOf(b)->GetShownPosition());
    controller->Refresh(true);
    ASSERT_EQ(Format().GetObjects().size(), 2u);
    // The Format pane receives the grid row itself, not the task's bar, and a stays first. That is
    // why the Notes pane shows a's note.
    EXPECT_EQ(Format().GetObjects()[0], RowOf(a));
    ASSERT_EQ(Notes().GetItems().size(), 2u);
    EXPECT_EQ(Notes().GetNoteData()->note.GetValue(), u"note of a");

    // Once the chart has the selection, the same panes switch to bars: the Format pane holds b's
    // bar, and the Notes pane holds the tree item whose object is b.
    SelectBars({b});
    ASSERT_EQ(Format().GetObjects().size(), 1u);
    EXPECT_EQ(Format().GetObjects()[0], BarOf(b));
    ASSERT_EQ(Notes().GetItems().size(), 1u);
    EXPECT_EQ(Notes().GetItems()[0]->GetObject(), b);
}

TEST_F(PaneFixture, AColourChosenRecoloursTheBarAndUndoBringsItBack) {
    IQPTask* task = AddTask(u"Task");
    SelectBars({task});
    const int64_t before = ColorOf(BarOf(task), 5);
    FormatData().SetFillForeground(0xFF0000FFu);
    CKVBrush brush;
    const CZRRect box(0, 0, 40, 10);
    // Building the brush from attributes 5, 6 and 7 checks what would be painted, not just what is
    // stored. In color1, byte 1 is red and byte 3 is blue, so 0xFF0000FF must give FF and 00.
    BarOf(task)->GetStyle(false)->MakeBrush(brush, 5, 6, 7, false, &box);
    EXPECT_EQ(brush.color1.value[1], 0xFF);
    EXPECT_EQ(brush.color1.value[3], 0x00);
    ASSERT_TRUE(doc.History().Undo());
    EXPECT_EQ(ColorOf(BarOf(task), 5), before);
}

// --- the Notes pane --------------------------------------------------------------------------

TEST_F(PaneFixture, NotesShowTheFirstAndWriteEveryTaskOneStepEach) {
    IQPTask* a = AddTask(u"A");
    IQPTask* b = AddTask(u"B");
    IQPTask* c = AddTask(u"C");
    Edit([&] {
        a->SetNote(u"first");
        b->SetNote(u"second");
        c->SetNote(u"third");
    });
    doc.History().ClearAll();
    // The first item decides which note is shown, and all three items are targets for writing.
    Notes().SetItems({a->GetTreeItem(), b->GetTreeItem(), c->GetTreeItem()}, doc.GetKernel());
    CQPNoteDlgData& data = *Notes().GetNoteData();
    EXPECT_TRUE(data.IsValid());
    EXPECT_EQ(data.note.GetValue(), u"first");

    // The text is compared with the note shown, not with each task's own. Without that comparison,
    // merely leaving the field would overwrite the notes of b and c.
    data.SetNote(u"first");  // left without typing
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(b->GetNote(), u"second");

    data.SetNote(u"shared");
    EXPECT_EQ(a->GetNote(), u"shared");
    EXPECT_EQ(b->GetNote(), u"shared");
    EXPECT_EQ(c->GetNote(), u"shared");
    // Notes are recorded per task, so three tasks give three steps. A Format field differs: one
    // step covers all its bars.
    EXPECT_EQ(Steps(), 3);

    // An empty text counts as an edit like any other and clears the notes.
    data.SetNote(u"");
    EXPECT_EQ(a->GetNote(), u"");
    EXPECT_EQ(c->GetNote(), u"");
}

TEST_F(PaneFixture, NotesOfResourcesAndTheEmptySelection) {
    IQPTask* task = AddTask(u"Task");
    IQPResource* r1 = nullptr;
    IQPResource* r2 = nullptr;
    Edit([&] {
        r1 = Resources()->CreateResource(kQPResourceWork, false);
        r2 = Resources()->CreateResource(kQPResourceWork, false);
        r1->SetNote(u"one");
        r2->SetNote(u"two");
    });
    // The task is set first so that SetResources has something to replace. Items and resources
    // exclude each other: setting one list empties the other, and the task's note must stay
    // untouched.
    Notes().SetItems({task->GetTreeItem()}, doc.GetKernel());
    Notes().SetResources({r1, r2}, doc.GetKernel());
    EXPECT_TRUE(Notes().GetItems().empty());
    // The reference is kept across the later SetItems call, so the controller has to go on using
    // the same data object.
    CQPNoteDlgData& data = *Notes().GetNoteData();
    EXPECT_EQ(data.note.GetValue(), u"one");
    data.SetNote(u"both");
    EXPECT_EQ(r1->GetNote(), u"both");
    EXPECT_EQ(r2->GetNote(), u"both");
    EXPECT_EQ(task->GetNote(), u"");

    // Even an empty item list drops the resources. The data then becomes invalid, shows an empty
    // note and writes nowhere.
    Notes().SetItems({}, doc.GetKernel());
    EXPECT_TRUE(Notes().GetResources().empty());
    EXPECT_FALSE(data.IsValid());
    EXPECT_EQ(data.note.GetValue(), u"");
    const int32_t steps = Steps();
    data.SetNote(u"nowhere");
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(r1->GetNote(), u"both");
}

// --- the Project pane ------------------------------------------------------------------------

class ProjectPaneFixture : public PaneFixture {
protected:
    // Gives the two projects different names, authors and start dates, so a value copied to the
    // wrong project shows up. This body uses doc and project, so the base class must have them
    // ready in its own constructor; SetUp would run too late.
    ProjectPaneFixture() {
        Edit([&] {
            second = Projects()->AddProject();
            project->SetName(u"One");
            second->SetName(u"Two");
            project->SetAuthor(u"Ann");
            second->SetAuthor(u"Bob");
            second->SetStartDate(kMonday + 7.0);
        });
        // Drops the steps made by the setup, so the tests can compare Steps() with plain counts
        // from zero.
        doc.History().ClearAll();
    }
    void SelectBoth() { ProjectPane().SetProjects({project, second}, doc.GetKernel()); }
    CQPProjectDlgData& Data() { return *ProjectPane().GetProjectData(); }

    // The null initializer runs before the constructor's body, so the project assigned there is
    // not overwritten.
    IQPProject* second = nullptr;
};

TEST_F(ProjectPaneFixture, ACompanyGoesToBothProjectsInOneStepAndNothingElse) {
    SelectBoth();
    ASSERT_TRUE(Data().IsValid());
    EXPECT_EQ(Data().name.GetValue(), u"One");
    EXPECT_EQ(Data().author.GetValue(), u"Ann");
    const double start2 = second->GetStartDate();

    // Both values equal what the pane shows, taken from the first project. Writing them anyway
    // would give the second project the first one's name and start date.
    Data().SetName(u"One");  // left unchanged
    Data().SetStartDate(project->GetStartDate());
    EXPECT_EQ(Steps(), 0);

    Data().SetCompany(u"Halvermoore");
    EXPECT_EQ(project->GetCompany(), u"Halvermoore");
    EXPECT_EQ(second->GetCompany(), u"Halvermoore");
    EXPECT_EQ(Steps(), 1);
    // Only the edited field travels to the second project; fields that merely differ between the
    // two are left alone.
    EXPECT_EQ(second->GetName(), u"Two");
    EXPECT_EQ(second->GetAuthor(), u"Bob");
    EXPECT_EQ(second->GetStartDate(), start2);

    ASSERT_TRUE(doc.History().Undo());
    EXPECT_EQ(project->GetCompany(), u"");
    EXPECT_EQ(second->GetCompany(), u"");
}

TEST_F(ProjectPaneFixture, StartDatesAreComparedAndWrittenByDay) {
    // Dates are counted in days, with the time as the fraction: 0.375 of a day is 9 hours.
    Edit([&] { project->SetStartDate(kMonday + 0.375); });  // 9:00
    doc.History().ClearAll();
    SelectBoth();
    ASSERT_DOUBLE_EQ(Data().startDate.GetValue(), kMonday + 0.375);

    // Midnight and 9:00 fall on the same day, so this is no change and the time survives. The
    // company edit that follows is then the only step.
    Data().SetStartDate(kMonday);  // the picker shows the same day at midnight
    Data().SetCompany(u"Co");
    EXPECT_DOUBLE_EQ(project->GetStartDate(), kMonday + 0.375);
    EXPECT_DOUBLE_EQ(second->GetStartDate(), kMonday + 7.0);
    EXPECT_EQ(Steps(), 1);

    // The fraction is cut off: 3.6 becomes day 3.0 in the pane. The projects are only required to
    // start somewhere within that day, while both must get exactly the same start.
    Data().SetStartDate(kMonday + 3.6);  // another day picked
    EXPECT_EQ(Steps(), 2);
    EXPECT_GE(project->GetStartDate(), kMonday + 3.0);
    EXPECT_LT(project->GetStartDate(), kMonday + 4.0);
    EXPECT_DOUBLE_EQ(Data().startDate.GetValue(), kMonday + 3.0);
    EXPECT_EQ(project->GetStartDate(), second->GetStartDate());
}

TEST_F(ProjectPaneFixture, NoSelectionOrNoKernelWritesNothing) {
    // A project is given but no kernel, which alone is enough to stop the write.
    ProjectPane().SetProjects({project}, nullptr);
    Data().SetAuthor(u"Nobody");
    EXPECT_EQ(project->GetAuthor(), u"Ann");

    SelectBoth();
    // Both projects were set just before, so this shows that an empty list clears the shown name
    // and cuts the link to them.
    ProjectPane().SetProjects({}, doc.GetKernel());  // the project list was left
    EXPECT_FALSE(Data().IsValid());
    EXPECT_EQ(Data().name.GetValue(), u"");
    Data().SetAuthor(u"Nobody");
    EXPECT_EQ(project->GetAuthor(), u"Ann");
    EXPECT_EQ(Steps(), 0);
}

// --- the pattern item ------------------------------------------------------------------------

TEST(PatternItem, PatternZeroReadsNoFill) {
    hmp::test::CKVRecordingGraphics graphics;
    hmp::dialogs::SPatternItem item;
    item.rect = CZRRect(0, 0, 120, 18);
    item.pattern = 0;
    item.window = 0xFFFFFFFFu;
    hmp::dialogs::DrawPatternItem(graphics, item);
    EXPECT_EQ(graphics.Count("FillPath"), 0u);
    const auto texts = graphics.Calls("DrawTextBox");
    // Pattern 0 puts its wording where the sample would be and paints no fill. The wording is
    // drawn before the number label, hence the order of the two texts.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->text, u"No Fill");
    EXPECT_EQ(texts[1]->text, u"0:");
    // The label column takes 20 and the inset 2. The item starts at 0, so the wording begins at
    // 22.
    EXPECT_DOUBLE_EQ(texts[0]->args[0], 22.0) << "the sample starts after the label";
    EXPECT_DOUBLE_EQ(texts[1]->args[2], 20.0);
    // The frame is the last stroke even on an item that is not selected; it then takes the window
    // colour.
    ASSERT_EQ(graphics.Names().back(), "StrokePath");
    EXPECT_EQ(ColorValueOf(graphics.Last("StrokePath")->pen->color), 0xFFFFFFFFu);
}

TEST(PatternItem, ASampleFillsItsClippedRectInTheSectionColours) {
    // The label column grows with the resolution, 20 at 96 dpi and 40 at 192. The frame has the
    // item's window colour until the item is selected in the list, then 0xFFFF0000, which is
    // opaque blue with red in the lowest byte.
    struct Case {
        int32_t pattern;
        int32_t dpi;
        bool selected;
        double label;
        uint32_t frame;
    };
    const Case cases[] = {
        {1, 96, false, 20.0, 0xFFF0F0F0u},
        {12, 96, true, 20.0, 0xFFFF0000u},
        {40, 192, true, 40.0, 0xFFFF0000u},
    };
    for (const Case& c : cases) {
        hmp::test::CKVRecordingGraphics graphics;
        graphics.dpiY = c.dpi;
        hmp::dialogs::SPatternItem item;
        item.rect = CZRRect(10, 100, 150, 120);
        item.pattern = c.pattern;
        item.foreground = 0xFF0000FFu;
        item.background = 0xFF00FF00u;
        item.window = 0xFFF0F0F0u;
        item.selectedInList = c.selected;
        hmp::dialogs::DrawPatternItem(graphics, item);

        // The item's rect shrinks by 2 on each side and the label column is taken off the left. At
        // 96 dpi the sample runs from 32 to 148, at 192 dpi from 52 to 148; the inset of 2 does
        // not scale.
        const CZRRect sample(12 + c.label, 102, 148, 118);
        CKVBrush expected;
        // The expected brush comes from InitFillStyle with the same pattern, colours and rect, so
        // the sample is held to that routine's result and not to a second table of hatches.
        CKVBrush::InitFillStyle(expected, c.pattern, KV_COLOR(item.foreground),
                                KV_COLOR(item.background), &sample);
        const auto* fill = graphics.Last("FillPath");
        ASSERT_NE(fill, nullptr) << c.pattern;
        EXPECT_EQ(fill->brush->kind, expected.kind);
        EXPECT_EQ(fill->brush->hatch, expected.hatch);
        EXPECT_EQ(ColorValueOf(fill->brush->color1), ColorValueOf(expected.color1));
        EXPECT_EQ(ColorValueOf(fill->brush->color2), ColorValueOf(expected.color2));
        ASSERT_TRUE(fill->clip.has_value());
        EXPECT_DOUBLE_EQ(fill->clip->left, sample.left);
        EXPECT_DOUBLE_EQ(fill->clip->right, sample.right);
        const auto texts = graphics.Calls("DrawTextBox");
        ASSERT_EQ(texts.size(), 1u);
        const std::string label = std::to_string(c.pattern) + ":";
        // Copying char by char into UTF-16 is enough because the label has only digits and a
        // colon.
        EXPECT_EQ(texts[0]->text, std::u16string(label.begin(), label.end()));
        // Every clip set for the sample has to be taken off again, or it would cut whatever is
        // drawn next.
        EXPECT_EQ(graphics.ClipDepth(), 0u);
        EXPECT_EQ(ColorValueOf(graphics.Last("StrokePath")->pen->color), c.frame);
    }
}

}  // namespace
}  // namespace panes_test
