// The Assign Resources pane's controller on the real model, fed by the real Gantt chart.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/message_box.h"
#include "tests/dialogs/pane_fixture.h"

namespace panes_test {
namespace {

using hmp::dialogs::AssignmentUnitsText;
using hmp::dialogs::ReadLeadingNumber;
using UnitsEdit = CQPResourceAssignmentDlgController::UnitsEdit;

// Installs a recording message box for one test and puts the headless one back.
class RecordedBoxes {
public:
    // The service takes ownership of the box, so its address is kept before the move; the local
    // pointer cannot be relied on for that afterwards.
    RecordedBoxes() {
        auto box = std::make_unique<hmp::platform::RecordingMessageBox>();
        box_ = box.get();
        hmp::platform::SetMessageBoxService(std::move(box));
    }
    ~RecordedBoxes() { hmp::platform::SetMessageBoxService(nullptr); }
    const std::vector<hmp::platform::RecordingMessageBox::Call>& Calls() const {
        return box_->Calls();
    }

private:
    // Borrowed: the message box service owns the object until the destructor replaces it, so
    // neither this pointer nor a reference from Calls() may outlive the RecordedBoxes.
    hmp::platform::RecordingMessageBox* box_;
};

TEST(AssignmentTexts, UnitsColumnAndTheUnitsReader) {
    struct Row {
        bool assigned, mixed, material;
        double units;
        std::u16string text;
    };
    // Mixed wins over the number: with 100 units set the text is still "---". Work units are
    // rounded to a whole percent (50.4 gives "50 %"), material units to a bare whole number (2.6
    // gives "3"), and an unassigned row gives an empty text, not "0 %".
    const Row rows[] = {
        {false, false, false, 0.0, u""},     {true, false, false, 100.0, u"100 %"},
        {true, false, false, 50.4, u"50 %"}, {true, false, true, 1.0, u"1"},
        {true, false, true, 2.6, u"3"},      {true, true, false, 100.0, u"---"},
        {true, true, true, 3.0, u"---"},
    };
    for (const Row& r : rows) {
        SQPAssignmentRow row;
        row.assigned = r.assigned;
        row.mixed = r.mixed;
        row.material = r.material;
        row.units = r.units;
        EXPECT_EQ(AssignmentUnitsText(row), r.text) << r.units;
    }
    struct Read {
        std::u16string text;
        double value;
    };
    // Reading skips leading blanks and stops at the first character that cannot continue the
    // number, so "  12abc" gives 12 and "1e2" gives 100. Text without a leading number gives 0,
    // and that includes "inf" and "nan", which the C library's own parser would accept.
    const Read reads[] = {
        {u"50", 50.0}, {u"  12abc", 12.0}, {u"12.5 %", 12.5}, {u".5", 0.5},      {u"-5", -5.0},
        {u"+7", 7.0},  {u"", 0.0},         {u"---", 0.0},     {u"abc", 0.0},     {u"inf", 0.0},
        {u"nan", 0.0}, {u"1e2", 100.0},    {u"+-3", 0.0},     {u"100 %", 100.0},
    };
    for (const Read& r : reads) {
        EXPECT_EQ(ReadLeadingNumber(r.text), r.value) << std::string(r.text.begin(), r.text.end());
    }
}

// Resources are created in the order R, Cement, S, and the tests index the pane's rows in that
// order. Clearing the history after the setup keeps it out of the step counts.
class AssignFixture : public PaneFixture {
protected:
    AssignFixture() {
        a = AddTask(u"A");
        b = AddTask(u"B");
        r = AddResource(u"R");
        m = AddResource(u"Cement", kQPResourceMaterial);
        s = AddResource(u"S");
        doc.History().ClearAll();
        // The chart reloads the panes after a model change only while it is the active view.
        CQPViewController::ActivateController(controller, true);
    }
    ~AssignFixture() override { CQPViewController::ActivateController(controller, false); }
    void SelectNothing() {
        controller->GetGridControl()->ClearSelection();
        controller->Refresh(true);
    }
    // A missing row fails the expectation but returns a blank static row, so the test reports the
    // failure and goes on instead of dereferencing null. Fetch the row again after a change, since
    // a reload can replace it.
    const SQPAssignmentRow& Row(IQPResource* resource) {
        const SQPAssignmentRow* row = AssignData().FindRow(resource->GetObjectID());
        EXPECT_NE(row, nullptr);
        static const SQPAssignmentRow none;
        return row != nullptr ? *row : none;
    }
    std::u16string TextOf(IQPResource* resource) { return AssignmentUnitsText(Row(resource)); }

    IQPTask* a = nullptr;
    IQPTask* b = nullptr;
    IQPResource* r = nullptr;
    IQPResource* m = nullptr;
    IQPResource* s = nullptr;
};

TEST_F(AssignFixture, TheChartHandsItsSelectionOverAndRowsFollowTheAssignments) {
    // R is on A alone and S has different units on each task, which are the two causes of a mixed
    // text; Cement has the same units on both and stays uniform.
    AssignAt(r, a, 100.0);
    AssignAt(m, a, 3.0);
    AssignAt(m, b, 3.0);
    AssignAt(s, a, 100.0);
    AssignAt(s, b, 50.0);
    SelectBars({a, b});
    ASSERT_EQ(Assign().GetItems().size(), 2u);
    ASSERT_EQ(AssignData().rows.size(), 3u);
    EXPECT_EQ(AssignData().rows[0]->name, u"R");
    EXPECT_EQ(AssignData().rows[1]->name, u"Cement");
    EXPECT_EQ(AssignData().rows[2]->name, u"S");
    EXPECT_FALSE(AssignData().noTaskSelected);
    EXPECT_FALSE(AssignData().invalidView);
    EXPECT_FALSE(AssignData().phaseSelected);

    EXPECT_EQ(TextOf(r), u"---") << "on one of two tasks";
    EXPECT_EQ(Row(r).count, 1);
    EXPECT_EQ(TextOf(m), u"3") << "a material shows no percent sign";
    EXPECT_EQ(Row(m).count, 2);
    EXPECT_TRUE(Row(m).material);
    EXPECT_EQ(TextOf(s), u"---") << "different units";

    SelectBars({a});
    EXPECT_EQ(TextOf(r), u"100 %");
    EXPECT_EQ(TextOf(s), u"100 %");

    // Two selected items of one task: the assignment counts once against two items.
    IQPTreeItem* item = a->GetTreeItem();
    Assign().SetTasks({item, item}, doc.GetKernel(), 1, 0);
    EXPECT_EQ(TextOf(r), u"---");
}

TEST_F(AssignFixture, TypingOnAMixedRowGivesEveryTaskTheUnitsInOneStep) {
    AssignAt(r, a, 100.0);
    doc.History().ClearAll();
    SelectBars({a, b});
    ASSERT_EQ(TextOf(r), u"---");

    // The last argument is the text the cell showed before editing. R has no assignment on B yet,
    // so this one edit changes an assignment on A and creates one on B.
    EXPECT_EQ(Assign().EditUnits(r->GetObjectID(), u"50", u"---"), UnitsEdit::kApplied);

    EXPECT_EQ(UnitsOf(r, a), 50.0);
    EXPECT_EQ(UnitsOf(r, b), 50.0);
    EXPECT_EQ(Steps(), 1);
    EXPECT_TRUE(AssignData().changes.empty());
    EXPECT_EQ(TextOf(r), u"50 %") << "the chart reloads the pane after the change";

    // One undo must take back both: A returns to 100 and B to -1, the value for no assignment.
    ASSERT_TRUE(doc.History().Undo());
    EXPECT_EQ(UnitsOf(r, a), 100.0);
    EXPECT_EQ(UnitsOf(r, b), -1.0);
}

TEST_F(AssignFixture, EnterAssignsTheDefaultUnitsToEveryTask) {
    AssignAt(r, a, 100.0);
    AssignAt(r, b, 50.0);
    doc.History().ClearAll();
    SelectBars({a, b});
    ASSERT_EQ(TextOf(r), u"---");

    // Default units replace what is there: 100 for a work resource, so B goes from 50 to 100 and
    // the row stops being mixed.
    Assign().AssignResource(r->GetObjectID());
    EXPECT_EQ(UnitsOf(r, a), 100.0);
    EXPECT_EQ(UnitsOf(r, b), 100.0);
    EXPECT_EQ(TextOf(r), u"100 %");

    // For a material the default is 1, and Cement had no assignment before, so both are new. The
    // call is one step for the two tasks, which with R's makes two.
    Assign().AssignResource(m->GetObjectID());
    EXPECT_EQ(UnitsOf(m, a), 1.0);
    EXPECT_EQ(UnitsOf(m, b), 1.0);
    EXPECT_EQ(TextOf(m), u"1");
    EXPECT_EQ(Steps(), 2);

    Assign().AssignResource(-7);  // no such resource
    EXPECT_EQ(Steps(), 2);
}

TEST_F(AssignFixture, TypedUnitsOnTwoTasks) {
    struct Case {
        std::u16string text;
        double expected_a, expected_b;  // -1: not assigned
        UnitsEdit result;
    };
    // R starts at 100 on A and 50 on B: a mixed row.
    const Case cases[] = {
        {u"0", -1.0, -1.0, UnitsEdit::kApplied},      {u"", -1.0, -1.0, UnitsEdit::kApplied},
        {u"12abc", 12.0, 12.0, UnitsEdit::kApplied},  {u" 75", 75.0, 75.0, UnitsEdit::kApplied},
        {u"---", 100.0, 50.0, UnitsEdit::kUnchanged}, {u"-5", 100.0, 50.0, UnitsEdit::kInvalid},
    };
    AssignAt(r, a, 100.0);
    AssignAt(r, b, 50.0);
    SelectBars({a, b});
    // Each case starts from 100 on A and 50 on B. Applied edits are undone at the end of the pass,
    // and the closing assertions stop the test if that state did not come back, so no case runs on
    // another's leftovers.
    for (const Case& c : cases) {
        const std::string label(c.text.begin(), c.text.end());
        RecordedBoxes boxes;
        EXPECT_EQ(Assign().EditUnits(r->GetObjectID(), c.text, TextOf(r)), c.result) << label;
        EXPECT_EQ(UnitsOf(r, a), c.expected_a) << label;
        EXPECT_EQ(UnitsOf(r, b), c.expected_b) << label;
        if (c.result == UnitsEdit::kInvalid) {
            ASSERT_EQ(boxes.Calls().size(), 1u);
            EXPECT_EQ(boxes.Calls()[0].text, u"Invalid value!");
        } else {
            EXPECT_TRUE(boxes.Calls().empty()) << label;
        }
        if (c.result == UnitsEdit::kApplied) {
            EXPECT_TRUE(doc.History().Undo()) << label;
        }
        ASSERT_EQ(UnitsOf(r, a), 100.0);
        ASSERT_EQ(UnitsOf(r, b), 50.0);
    }
}

TEST_F(AssignFixture, ANegativeNumberOnAnAssignedRowChangesNothing) {
    AssignAt(r, a, 40.0);
    SelectBars({a});
    // The history is not cleared after AssignAt here, so the count is compared with its earlier
    // value, not with zero.
    const int32_t steps = Steps();
    RecordedBoxes boxes;
    EXPECT_EQ(Assign().EditUnits(r->GetObjectID(), u"-5", u"40 %"), UnitsEdit::kInvalid);
    EXPECT_EQ(UnitsOf(r, a), 40.0);
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(boxes.Calls().size(), 1u);
}

TEST_F(AssignFixture, PhaseNoTaskAndOtherViewFlags) {
    IQPTask* phase = AddTask(u"Phase");
    AddTask(u"Child", phase);
    SelectBars({a, phase});
    EXPECT_TRUE(AssignData().phaseSelected) << "a phase among tasks";

    SelectNothing();
    EXPECT_TRUE(AssignData().noTaskSelected);
    EXPECT_FALSE(AssignData().phaseSelected);
    EXPECT_TRUE(AssignData().IsValid());

    // What the resource sheet and the project list hand over.
    Assign().SetTasks({}, doc.GetKernel(), 1, 1);
    EXPECT_TRUE(AssignData().invalidView);
    SelectBars({a});
    EXPECT_FALSE(AssignData().invalidView);
    EXPECT_FALSE(AssignData().noTaskSelected);
}

TEST_F(AssignFixture, AnUnchangedSelectionReloadsOnlyWhenAsked) {
    SelectBars({a});
    const std::vector<IQPTreeItem*> items = Assign().GetItems();
    ASSERT_EQ(Row(r).assigned, false);
    AssignAt(r, a, 100.0);  // the chart reloads the pane itself
    ASSERT_TRUE(Row(r).assigned);
    // A stale row, as a change the pane was not told about would leave it.
    AssignData().rows.clear();
    // With an equal list the third argument decides: 0 leaves the emptied rows alone, 1 rebuilds
    // them, one row for each of the fixture's three resources.
    Assign().SetTasks(items, doc.GetKernel(), 0, 0);
    EXPECT_TRUE(AssignData().rows.empty()) << "no reload: nothing happens";
    Assign().SetTasks(items, doc.GetKernel(), 1, 0);
    EXPECT_EQ(AssignData().rows.size(), 3u);
}

TEST_F(AssignFixture, AddResourceAddsAWorkOrMaterialResourceInOneStep) {
    SelectBars({a});
    // The flag picks the kind: true adds a work resource, false a material. New rows go behind the
    // fixture's three, so they are rows 3 and 4.
    Assign().AddResource(true);
    Assign().AddResource(false);
    EXPECT_EQ(Steps(), 2);
    ASSERT_EQ(AssignData().rows.size(), 5u);
    EXPECT_FALSE(AssignData().rows[3]->material);
    EXPECT_TRUE(AssignData().rows[4]->material);
    // Undo has to reach the pane too: the row count drops from 5 to 4 with no explicit reload
    // here.
    ASSERT_TRUE(doc.History().Undo());
    EXPECT_EQ(AssignData().rows.size(), 4u);
}

TEST_F(AssignFixture, HalfTimeDoublesTheWorkingTimeAndUndoRestoresTheDates) {
    // R works A full time from Monday 8:00 to the next Monday 17:00 (six working days); at
    // half time the same work takes twelve, to the Tuesday of the third week.
    AssignAt(r, a, 100.0);
    doc.History().ClearAll();
    SelectBars({a});
    // Dates are counted in days, so 8:00 is 8/24. Six working days from a Monday end on the Monday
    // 7 days on; twelve are 5 + 5 + 2, which ends on day 15, a Tuesday.
    const double start = kMonday + 8.0 / 24.0;
    const double full_time_finish = kMonday + 7.0 + 17.0 / 24.0;
    const double half_time_finish = kMonday + 15.0 + 17.0 / 24.0;
    ASSERT_NEAR(a->GetDesignStartDate(), start, 1e-6);
    ASSERT_NEAR(a->GetDesignFinishDate(), full_time_finish, 1e-6);

    EXPECT_EQ(Assign().EditUnits(r->GetObjectID(), u"50", u"100 %"), UnitsEdit::kApplied);
    EXPECT_EQ(UnitsOf(r, a), 50.0);
    EXPECT_EQ(TextOf(r), u"50 %");
    EXPECT_NEAR(a->GetDesignStartDate(), start, 1e-6);
    EXPECT_NEAR(a->GetDesignFinishDate(), half_time_finish, 1e-6);
    EXPECT_EQ(Steps(), 1);

    ASSERT_TRUE(doc.History().Undo());
    EXPECT_EQ(UnitsOf(r, a), 100.0);
    EXPECT_EQ(TextOf(r), u"100 %");
    EXPECT_NEAR(a->GetDesignFinishDate(), full_time_finish, 1e-6);
}

}  // namespace
}  // namespace panes_test
