/*
 * Checks how an undoable object keeps its numbered state records and how record fields are copied,
 * moved and compared. The fixture tests share one item inside an open transaction; the record
 * tests build an item on a null argument, or plain records, and need no transaction. Reading the
 * current state makes record 1 when none exists, NewState appends further records without moving
 * the current pointer, and FindState looks records up by their 1-based number. Field lists then
 * drive the copy and move checks.
 */
#include "framework/kernel/state_undo_object.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/kernel/record_fields.h"
#include "tests/framework/kernel_test_support.h"

namespace {

using namespace kernel_test;

class StateUndoObjectTest : public ::testing::Test, public KernelFixture {
protected:
    StateUndoObjectTest() {
        RegisterItemManager();
        kernel->BeginTransaction();
        item = NewItem();
    }
    // The transaction opened in the constructor ends here, even after a failed ASSERT, because
    // gtest still destroys the fixture.
    ~StateUndoObjectTest() override { kernel->EndTransaction(); }

    CTestItem* item = nullptr;
};

TEST_F(StateUndoObjectTest, RecordsAreNumberedInCreationOrder) {
    // No record exists until the state is first read; the GetCurrentState call below creates
    // number 1.
    EXPECT_EQ(item->GetStateCount(), 0u);
    CTestItemProp* current = item->GetCurrentState();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->GetSnapshotID(), 1);
    EXPECT_EQ(item->GetInitialState(), current);
    EXPECT_EQ(item->GetCurrentState(), current);  // the same record on every access

    EXPECT_EQ(item->NewState()->GetSnapshotID(), 2);
    EXPECT_EQ(item->NewState()->GetSnapshotID(), 3);
    EXPECT_EQ(item->GetCurrentState(), current);  // NewState moves no pointer
    EXPECT_EQ(item->GetReferenceState(), nullptr);
    EXPECT_EQ(item->FindState(3)->GetSnapshotID(), 3);
    // Valid numbers run from 1 to the record count, here 3, so both 0 and 4 find nothing.
    EXPECT_EQ(item->FindState(0), nullptr);
    EXPECT_EQ(item->FindState(4), nullptr);
}

TEST_F(StateUndoObjectTest, WritesGoToTheCurrentRecordInPlace) {
    item->GetCurrentState()->number = 42;
    item->GetCurrentState()->name = u"Plan";
    EXPECT_EQ(item->GetCurrentState()->number, 42);
    EXPECT_EQ(static_cast<CTestItemProp*>(item->FindState(1))->name, u"Plan");
    EXPECT_EQ(item->GetCurrentStateData(),
              static_cast<IZRStateUndoObjectData*>(item->FindState(1)));
}

TEST_F(StateUndoObjectTest, DeletedObjectHasNoCurrentState) {
    item->GetCurrentState()->number = 7;
    item->MarkDeleted();
    EXPECT_EQ(item->delete_calls, 1);
    EXPECT_TRUE(item->IsDeleted());
    EXPECT_EQ(item->GetCurrentState(), nullptr);
    EXPECT_EQ(item->GetStateData(), nullptr);
    EXPECT_EQ(item->GetStateCount(), 1u);  // the record is kept for undo

    // Deleted before it was ever read: still null, and no record is made.
    CTestItem* unread = NewItem();
    unread->MarkDeleted();
    EXPECT_EQ(unread->GetCurrentState(), nullptr);
    EXPECT_EQ(unread->GetStateCount(), 0u);
}

TEST_F(StateUndoObjectTest, DropRedoSnapshotsKeepsTheCurrentRecordAndWhatPrecedesIt) {
    CTestItem* unread = NewItem();
    unread->NewState();
    unread->DropRedoSnapshots();  // no current record: nothing goes
    EXPECT_EQ(unread->GetStateCount(), 1u);

    item->GetCurrentState();  // record 1 is current
    item->NewState();
    item->NewState();
    item->DropRedoSnapshots();
    EXPECT_EQ(item->GetStateCount(), 1u);
    EXPECT_NE(item->FindState(1), nullptr);
    // Dropping records 2 and 3 leaves a count of 1, so number 2 is given out again.
    EXPECT_EQ(item->NewState()->GetSnapshotID(), 2);  // numbering continues from what is kept
}

TEST(StateUndoRecord, CopyFromCopiesEveryFieldButTheSnapshotId) {
    CTestItem item(nullptr);
    auto* a = static_cast<CTestItemProp*>(item.NewState());
    auto* b = static_cast<CTestItemProp*>(item.NewState());
    a->number = 3;
    a->amount = 2.5;
    a->name = u"Design";

    b->CopyFrom(*a);
    // The records are numbered 1 and 2 yet compare equal, so IsEqual leaves the snapshot number
    // out.
    EXPECT_TRUE(b->IsEqual(*a));
    EXPECT_EQ(b->name, u"Design");
    EXPECT_EQ(b->GetSnapshotID(), 2);

    // Copying a record onto itself must leave its fields and number intact.
    a->CopyFrom(*a);
    EXPECT_EQ(a->number, 3);
    EXPECT_EQ(a->name, u"Design");
    EXPECT_EQ(a->GetSnapshotID(), 1);
}

// A record with a field under each mark, and a list that a move must hand over whole.
struct CMarkedRecord {
    int64_t stamp = 0;
    double amount = 0.0;
    std::u16string name;
    std::vector<int32_t> list;

    // Self can be deduced as const or non-const, so one list serves both reading and writing.
    template <class Self>
    static auto Fields(Self& p) {
        using namespace hmp::framework;
        return FieldList(Unsaved(p.stamp), Band(p.amount), Since(2, p.name), Unsaved(p.list));
    }
};

TEST(StateUndoRecord, MoveFieldsGivesEveryFieldAndHandsOverTheLists) {
    CMarkedRecord from;
    from.stamp = 7;
    from.amount = 1.5;
    from.name = u"Review";
    from.list = {4, 5, 6};
    // The address is noted before any transfer, so it can later show whether the list was copied
    // or handed over.
    const int32_t* buffer = from.list.data();

    CMarkedRecord copied;
    // The copy has to come before the move, which takes the list away from the source.
    hmp::framework::CopyFields(CMarkedRecord::Fields(copied), CMarkedRecord::Fields(from));
    EXPECT_NE(copied.list.data(), buffer);

    CMarkedRecord moved;
    // A list that is already filled shows that the move replaces the old content: the result is 4,
    // 5, 6 with no leading 1.
    moved.list = {1};
    hmp::framework::MoveFields(CMarkedRecord::Fields(moved), CMarkedRecord::Fields(from));
    for (const CMarkedRecord* to : {&copied, &moved}) {
        EXPECT_EQ(to->stamp, 7);
        EXPECT_EQ(to->amount, 1.5);
        EXPECT_EQ(to->name, u"Review");
        EXPECT_EQ(to->list, (std::vector<int32_t>{4, 5, 6}));
    }
    EXPECT_EQ(moved.list.data(), buffer);  // the list's buffer, not a copy of it
}

TEST(StateUndoRecord, TakeFromCopiesUnlessTheClassMoves) {
    CTestItem item(nullptr);
    auto* a = static_cast<CTestItemProp*>(item.NewState());
    auto* b = static_cast<CTestItemProp*>(item.NewState());
    a->number = 3;
    a->name = u"Design";
    b->TakeFrom(*a);
    EXPECT_TRUE(b->IsEqual(*a));  // the test record only copies
    EXPECT_EQ(b->GetSnapshotID(), 2);
}

TEST(StateUndoRecord, DoublesCompareWithinTheBand) {
    struct Case {
        double a;
        double b;
        bool equal;
    };
    const Case cases[] = {
        {0.0, 1e-6, true},   // exactly at the band's edge
        {1e-6, 0.0, true},   // either direction
        {0.0, 2e-6, false},  // outside it
        {-2e-6, 0.0, false}, {5.25, 5.25, true},
    };
    // Each pair is tried on the bare comparison and then on two fresh records that differ in
    // amount alone, so amount decides the result. A difference of 1e-6 still counts as equal, 2e-6
    // does not.
    for (const Case& c : cases) {
        EXPECT_EQ(hmp::framework::EqualWithinBand(c.a, c.b), c.equal) << c.a << " " << c.b;
        CTestItemProp left;
        CTestItemProp right;
        left.amount = c.a;
        right.amount = c.b;
        EXPECT_EQ(left.IsEqual(right), c.equal);
    }
    CTestItemProp left;
    CTestItemProp right;
    right.name = u"x";  // texts compare exactly
    EXPECT_FALSE(left.IsEqual(right));
}

}  // namespace
