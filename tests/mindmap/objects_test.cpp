// The stored form of the five mind-map object classes and of attached-object positions.

#include <gtest/gtest.h>

#include "mind_map_fixture.h"

namespace mindmap_test {
namespace {

// Each test fills an object's record directly and compares its stored bytes with a list written
// out by hand, so a change in field order or width shows up. Several then load the bytes into a
// second object.
class StoredFormTest : public MindMapFixture {
protected:
    // The topic sits two levels below the root, so its parent is also a topic with a branch of its
    // own, which the relation test uses as the other end.
    void SetUp() override {
        page = AddPage();
        topic = AddTopic(AddTopic(Root(page)));
        task = topic->GetTaskRef();
    }

    // The id and C must name the same class. The cast gives null otherwise, and the callers use
    // the result at once. The object is created within a transaction that is closed before it is
    // returned.
    template <class C>
    C* Make(ql_ClassID id) {
        Begin();
        auto* object = dynamic_cast<C*>(Objects().CreateObject(id));
        End();
        return object;
    }
    // Reads the bytes into the object with a loading archive; true when they read cleanly.
    static bool LoadInto(CZRObjectT<ql_ClassID>& object, std::vector<uint8_t> bytes) {
        CZRArch archive(bytes.data(), bytes.size(), true);
        object.Serialize(archive);
        // Both conditions matter: a read can succeed and still stop early, leaving stored bytes
        // unused, and that counts as a failure here.
        return !archive.IsFailed() && static_cast<size_t>(archive.Tell()) == bytes.size();
    }

    CQPProject* page = nullptr;
    CQPTreeItem* topic = nullptr;
    CQPTask* task = nullptr;
};

TEST_F(StoredFormTest, BranchValuesInOrder) {
    auto* branch = Make<CQMBranch>(kQMClassBranch);
    CQMBranchProp* p = branch->GetCurrentState();
    p->task.Assign(task);
    p->flags = 16;
    // The attributes are a set, so 9 and 2 are stored sorted as 2, 9. The symbols are a vector and
    // keep their order 93, 81.
    p->attributes = {9, 2};
    p->width = 80;
    p->height = 30;
    p->symbols = {93, 81};
    p->auxInteger1 = 5;
    p->auxPoint = CZRPoint(1.5, -2.5);
    p->auxReal = 0.25;
    p->auxInteger2 = 6;
    p->horizontalSpacing = 20;
    p->verticalSpacing = 10;
    p->direction = 2;
    p->sortKind = 7;
    p->numberingOff = true;
    p->outlineNumber = u"1.2";
    // The four doubles for the size and the point lead, followed by the task id and the flags.
    // Each list is preceded by its count, so the run 2, 2, 9 is a count of two and then the
    // attributes, and 2, 93, 81 is the same for the symbols.
    const std::vector<uint8_t> expected = Bytes()
                                              .F64(80)
                                              .F64(30)
                                              .F64(1.5)
                                              .F64(-2.5)
                                              .I32(task->GetObjectID())
                                              .I32(16)
                                              .I32(2)
                                              .I32(2)
                                              .I32(9)
                                              .I32(2)
                                              .I32(93)
                                              .I32(81)
                                              .I32(5)
                                              .F64(0.25)
                                              .I32(6)
                                              .F64(20)
                                              .F64(10)
                                              .I32(2)
                                              .I32(7)
                                              .Bool(true)
                                              .Str(u"1.2")
                                              .data;
    EXPECT_EQ(StoredBytes(*branch), expected);

    // Read back into a branch holding other attributes and symbols: exactly what was stored.
    auto* other = Make<CQMBranch>(kQMClassBranch);
    other->GetCurrentState()->attributes = {1, 2, 3};
    other->GetCurrentState()->symbols = {99};
    ASSERT_TRUE(LoadInto(*other, expected));
    const CQMBranchProp* q = other->State();
    // A load that merged with the old contents would give 1, 2, 3, 9 here.
    EXPECT_EQ(q->attributes, (std::set<int32_t>{2, 9}));
    EXPECT_EQ(q->symbols, (std::vector<int32_t>{93, 81}));
    EXPECT_EQ(q->task.GetObjectID(), task->GetObjectID());
    EXPECT_EQ(q->outlineNumber, u"1.2");
    EXPECT_TRUE(q->numberingOff);
    // Only the length is compared, which does not depend on the value of the task reference, as an
    // id takes the same space whatever it is.
    EXPECT_EQ(StoredBytes(*other).size(), expected.size());
}

TEST_F(StoredFormTest, BranchPositionValuesInOrder) {
    auto* pos = Make<CQMBranchPos>(kQMClassBranchPos);
    CQMBranchPosProp* p = pos->GetCurrentState();
    p->treeItem.Assign(topic);
    p->x = 12;
    p->y = -4;
    // The middle flag differs from both neighbours, so exchanging it with either one in the stored
    // order would change the bytes.
    p->placedByLayout = false;
    p->subBranchesShown = true;
    p->visible = false;
    const std::vector<uint8_t> expected =
        Bytes().F64(12).F64(-4).I32(topic->GetObjectID()).Bool(false).Bool(true).Bool(false).data;
    EXPECT_EQ(StoredBytes(*pos), expected);
    auto* other = Make<CQMBranchPos>(kQMClassBranchPos);
    ASSERT_TRUE(LoadInto(*other, expected));
    EXPECT_EQ(other->GetY(), -4.0);
    EXPECT_FALSE(other->IsVisible());
    EXPECT_FALSE(other->IsPlacedByLayout());
}

TEST_F(StoredFormTest, RelationAndRelationPositionValuesInOrder) {
    auto* relation = Make<CQMRelation>(kQMClassRelation);
    CQMBranch* from = BranchOf(topic);
    // The second end is the parent topic's branch, so the two ids differ and storing the ends in
    // the wrong order would be noticed.
    CQMBranch* to = BranchOf(topic->GetParentItem());
    relation->GetCurrentState()->from.Assign(from);
    relation->GetCurrentState()->to.Assign(to);
    EXPECT_EQ(StoredBytes(*relation), Bytes().I32(from->GetObjectID()).I32(to->GetObjectID()).data);

    auto* pos = Make<CQMRelationPos>(kQMClassRelationPos);
    CQMRelationPosProp* p = pos->GetCurrentState();
    p->relation.Assign(relation);
    p->project.Assign(page);
    // The eight coordinates run from 1 to 8 in stored order, so any two exchanged or any one left
    // out breaks the comparison.
    p->fromPoint = CZRPoint(1, 2);
    p->toPoint = CZRPoint(3, 4);
    p->fromVector = CZRPoint(5, 6);
    p->toVector = CZRPoint(7, 8);
    p->relationFlag = true;
    const std::vector<uint8_t> expected = Bytes()
                                              .F64(1)
                                              .F64(2)
                                              .F64(3)
                                              .F64(4)
                                              .F64(5)
                                              .F64(6)
                                              .F64(7)
                                              .F64(8)
                                              .I32(relation->GetObjectID())
                                              .I32(page->GetObjectID())
                                              .data;
    EXPECT_EQ(StoredBytes(*pos), expected);

    // The flag is not stored: a loaded position has it off whatever it held.
    auto* other = Make<CQMRelationPos>(kQMClassRelationPos);
    other->GetCurrentState()->relationFlag = true;
    ASSERT_TRUE(LoadInto(*other, expected));
    EXPECT_FALSE(other->GetRelationFlag());
    // This is the last of the eight doubles, so it is right only if the seven before it were read
    // at their proper width.
    EXPECT_EQ(other->GetToVector().y, 8.0);
}

TEST_F(StoredFormTest, AttachedObjectAndItsPositionValuesInOrder) {
    auto* object = Make<CQMAttachedObject>(kQMClassAttachedObject);
    CQMBranch* branch = BranchOf(topic);
    object->GetCurrentState()->branch.Assign(branch);
    object->GetCurrentState()->width = 15;
    object->GetCurrentState()->height = 25;
    EXPECT_EQ(StoredBytes(*object), Bytes().F64(15).F64(25).I32(branch->GetObjectID()).data);

    auto* pos = Make<CQMAttachedObjectPos>(kQMClassAttachedObjectPos);
    pos->GetCurrentState()->attachedObject.Assign(object);
    // The position refers to the attached object and to the branch position it belongs to, and
    // their ids are stored in that order after the coordinates.
    pos->GetCurrentState()->branchPos.Assign(PosOf(topic));
    pos->GetCurrentState()->x = 3;
    pos->GetCurrentState()->y = 4;
    EXPECT_EQ(
        StoredBytes(*pos),
        Bytes().F64(3).F64(4).I32(object->GetObjectID()).I32(PosOf(topic)->GetObjectID()).data);
}

// The `from` reference is given the id of a real object but is not bound to it, and `to` is never
// set. Both are written as -1, so an id that was not resolved does not reach the file.
TEST_F(StoredFormTest, AReferenceToAnUnregisteredObjectIsStoredAsMinusOne) {
    auto* relation = Make<CQMRelation>(kQMClassRelation);
    relation->GetCurrentState()->from.SetUnbound(BranchOf(topic)->GetObjectID());
    EXPECT_EQ(StoredBytes(*relation), Bytes().I32(-1).I32(-1).data);
}

TEST_F(StoredFormTest, DamagedCountsFailTheRead) {
    auto* branch = Make<CQMBranch>(kQMClassBranch);
    // A new branch has empty lists, which keeps the two counts at fixed offsets: 40 for the
    // attributes and, with no attributes between them, 44 for the symbols.
    const std::vector<uint8_t> stored = StoredBytes(*branch);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> hugeAttributes = stored;
    // The attribute count follows four doubles, the task reference and the flags.
    const size_t countAt = 4 * 8 + 4 + 4;
    // Counts are stored low byte first, so offset 3 within the count is its top byte. Zero becomes
    // 0x7F000000, over two billion entries, far more than the data could hold.
    hugeAttributes[countAt + 3] = 0x7F;
    std::vector<uint8_t> negativeSymbols = stored;
    // The top byte 0xFF makes the symbol count 0xFF000000, which is -16777216 as a signed number.
    negativeSymbols[countAt + 4 + 3] = 0xFF;
    // The truncated case keeps 20 bytes, which end halfway through the third double.
    const Case cases[] = {
        {"truncated", std::vector<uint8_t>(stored.begin(), stored.begin() + 20)},
        {"huge attribute count", hugeAttributes},
        {"negative symbol count", negativeSymbols},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new branch for each case keeps what a failed read left behind from affecting the next
        // one.
        auto* other = Make<CQMBranch>(kQMClassBranch);
        EXPECT_FALSE(LoadInto(*other, c.bytes));
    }
}

}  // namespace
}  // namespace mindmap_test
