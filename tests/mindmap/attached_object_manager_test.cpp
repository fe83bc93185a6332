// The attached-object manager: objects and their positions follow their branch.

#include <gtest/gtest.h>

#include "mind_map_fixture.h"

namespace mindmap_test {
namespace {

// Checks that attached objects and their positions stay in step with the branch they hang on,
// through creation, resizing, deletion, moves and storing. The fixture supplies a page with a main
// topic and one topic below it, and the tests attach objects to that topic through the manager.
// Results are read back from the objects, from the manager's lookups by branch and by branch
// position, and from the event log, and undo is often used to show that a change can be taken
// back.
class AttachedObjectTest : public MindMapFixture {
protected:
    void SetUp() override {
        page = AddPage();
        main = AddTopic(Root(page));
        topic = AddTopic(main);
        // Building the tree leaves undo steps and events behind. Without clearing them, the exact
        // event lists below would not match.
        undo.ClearAll();
        log.Clear();
    }
    // Looks up by branch, not by branch position; GetPositionsOf is the counterpart for positions.
    std::vector<CQMAttachedObject*> Of(CQPTreeItem* item) {
        return Attached()->GetObjectsOfBranch(BranchOf(item));
    }

    CQPProject* page = nullptr;
    CQPTreeItem* main = nullptr;
    CQPTreeItem* topic = nullptr;
};

TEST_F(AttachedObjectTest, AddAttachedObjectAtPlacesItsPositionBesideTheBranch) {
    // One call creates both the object on the branch and its position beside the branch position;
    // the checks below follow the links in both directions.
    IQMAttachedObjectPos* pos = Attached()->AddAttachedObjectAt(PosOf(topic), 12, 34);
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(pos->GetPosition().x, 12.0);
    EXPECT_EQ(pos->GetPosition().y, 34.0);
    EXPECT_EQ(pos->GetBranchPos(), PosOf(topic));
    IQMAttachedObject* object = pos->GetAttachedObject();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetBranch(), BranchOf(topic));
    EXPECT_EQ(object->GetPosInPage(page), pos);
    EXPECT_EQ(Of(topic),
              (std::vector<CQMAttachedObject*>{dynamic_cast<CQMAttachedObject*>(object)}));
    // The whole log is compared, so an extra event or a different order fails too.
    EXPECT_EQ(log.ids, (std::vector<int32_t>{0x20601, 0x20501}));

    // A null branch position or branch gives null back instead of an object.
    EXPECT_EQ(Attached()->AddAttachedObjectAt(nullptr, 0, 0), nullptr);
    EXPECT_EQ(Attached()->AddAttachedObject(nullptr), nullptr);
}

TEST_F(AttachedObjectTest, SizeChangesPostTheOldSize) {
    IQMAttachedObject* object = Attached()->AddAttachedObject(BranchOf(topic));
    log.Clear();
    object->SetSize(30, 40);
    // Repeating the same size must post no event and leave no undo step. With a step of its own,
    // the single Undo below would still leave the width at 30, not 0.
    object->SetSize(30, 40);
    EXPECT_EQ(log.ids, (std::vector<int32_t>{0x20504}));
    EXPECT_EQ(object->GetSize().cy, 40.0);
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(object->GetSize().cx, 0.0);
}

TEST_F(AttachedObjectTest, DeletingABranchDeletesItsAttachedObjectsAndUndoBringsThemBack) {
    auto* object = dynamic_cast<CQMAttachedObject*>(Attached()->AddAttachedObject(BranchOf(topic)));
    auto* pos = dynamic_cast<CQMAttachedObjectPos*>(object->GetPosInPage(page));
    ASSERT_NE(pos, nullptr);
    // Fetched before the deletion, so that the lookups afterwards do not have to go through the
    // removed topic.
    CQMBranch* branch = BranchOf(topic);
    CQMBranchPos* branchPos = PosOf(topic);
    undo.ClearAll();

    // Index 0 is topic, the main topic's only child. The deletion goes through the task, and the
    // attached object is never deleted directly.
    main->GetTaskRef()->DeleteChildTask(0);
    EXPECT_TRUE(object->IsDeleted());
    EXPECT_TRUE(pos->IsDeleted());
    EXPECT_TRUE(Attached()->GetObjectsOfBranch(branch).empty());
    EXPECT_TRUE(Attached()->GetPositionsOf(branchPos).empty());

    // Deleted objects are only marked, so the same pointers are valid again after a single Undo,
    // which must restore the object, its position and both lookups.
    ASSERT_TRUE(undo.Undo());
    EXPECT_FALSE(object->IsDeleted());
    EXPECT_FALSE(pos->IsDeleted());
    EXPECT_EQ(Attached()->GetObjectsOfBranch(branch), (std::vector<CQMAttachedObject*>{object}));
    EXPECT_EQ(Attached()->GetPositionsOf(branchPos), (std::vector<CQMAttachedObjectPos*>{pos}));
}

TEST_F(AttachedObjectTest, DeletingOneOfTwoObjectsKeepsTheOtherAndItsPosition) {
    auto* first = dynamic_cast<CQMAttachedObject*>(Attached()->AddAttachedObject(BranchOf(topic)));
    auto* second = dynamic_cast<CQMAttachedObject*>(Attached()->AddAttachedObject(BranchOf(topic)));
    Attached()->DeleteAttachedObject(first);
    EXPECT_TRUE(first->IsDeleted());
    EXPECT_EQ(Of(topic), (std::vector<CQMAttachedObject*>{second}));
    ASSERT_NE(second->GetPosInPage(page), nullptr);
    EXPECT_FALSE(dynamic_cast<CQMAttachedObjectPos*>(second->GetPosInPage(page))->IsDeleted());
    // One position left for two objects added means the first object's position went with it.
    EXPECT_EQ(Attached()->GetPositionsOf(PosOf(topic)).size(), 1u);
}

TEST_F(AttachedObjectTest, PositionsMoveWithTheirBranchPosition) {
    IQMAttachedObjectPos* pos = Attached()->AddAttachedObjectAt(PosOf(topic), 5, 5);
    // This object hangs on a child of the moved topic, so it shows that the whole sub-tree carries
    // its attached positions along: 1 + 10 = 11 and 1 - 5 = -4.
    IQMAttachedObjectPos* below = Attached()->AddAttachedObjectAt(PosOf(AddTopic(topic)), 1, 1);
    Begin();
    Branches()->MoveBy(PosOf(topic), 10, -5, false);
    End();
    EXPECT_EQ(pos->GetPosition().x, 15.0);
    EXPECT_EQ(pos->GetPosition().y, 0.0);
    EXPECT_EQ(below->GetPosition().x, 11.0);
    EXPECT_EQ(below->GetPosition().y, -4.0);
    // One Undo must bring back the branch move and both attached positions together.
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(pos->GetPosition().x, 5.0);
    EXPECT_EQ(below->GetPosition().x, 1.0);
}

TEST_F(AttachedObjectTest, AMoveOfADeletedBranchPositionMovesNothing) {
    IQMAttachedObjectPos* pos = Attached()->AddAttachedObjectAt(PosOf(topic), 5, 5);
    CQMBranchPos* branchPos = PosOf(topic);
    Begin();
    branchPos->MarkDeleted();
    // Posted by hand for a branch position already marked deleted; the attached position must stay
    // at 5 even though the event names its branch position.
    GetMindMapEventManager(&Objects())->PostBranchPosUpdatePos(branchPos, -100, -100);
    End();
    EXPECT_EQ(pos->GetPosition().x, 5.0);
}

TEST_F(AttachedObjectTest, TheStoredMapsAreTheirIdPairs) {
    IQMAttachedObjectPos* pos = Attached()->AddAttachedObjectAt(PosOf(topic), 5, 5);
    const int32_t object = pos->GetAttachedObject()->GetObjectID();
    // Two maps follow each other, each a count of 1 and then its pair: branch id with object id,
    // then branch position id with attached position id. The ids are read from the live objects,
    // so the test does not depend on how they are numbered.
    const std::vector<uint8_t> expected = Bytes()
                                              .I32(1)
                                              .I32(BranchOf(topic)->GetObjectID())
                                              .I32(object)
                                              .I32(1)
                                              .I32(PosOf(topic)->GetObjectID())
                                              .I32(pos->GetObjectID())
                                              .data;
    EXPECT_EQ(StoredBytes(*Attached()), expected);
}

}  // namespace
}  // namespace mindmap_test
