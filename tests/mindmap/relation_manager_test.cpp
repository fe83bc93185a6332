// The relation manager: adding, finding and deleting relations, their stored maps, and the ends
// following branch moves.

#include <gtest/gtest.h>

#include <cmath>

#include "mind_map_fixture.h"

namespace mindmap_test {
namespace {

// Runs the relation manager on one page with three sibling branches, a, b and c, and checks the
// outcome through the relations listed under each branch, the manager's stored state and the
// logged event ids. SetUp empties the undo stack and the log last, so what a test finds there
// comes from its own steps; tests interested in a later step clear the log again midway. A
// relation is listed under both of its ends, which is why the tests compare Under() for more than
// one branch after an add, a delete or a move. The border calculation is tested on its own,
// without a document.
class RelationManagerTest : public MindMapFixture {
protected:
    void SetUp() override {
        page = AddPage();
        CQPTreeItem* main = AddTopic(Root(page));
        a = BranchOf(AddTopic(main));
        b = BranchOf(AddTopic(main));
        c = BranchOf(AddTopic(main));
        undo.ClearAll();
        log.Clear();
    }
    std::vector<CQMRelation*> Under(CQMBranch* branch) {
        return Relations()->GetRelationsOfBranch(branch);
    }

    CQPProject* page = nullptr;
    CQMBranch* a = nullptr;
    CQMBranch* b = nullptr;
    CQMBranch* c = nullptr;
};

TEST_F(RelationManagerTest, AddRelationRefusesNullAndEqualBranchesAndIsDirectional) {
    EXPECT_EQ(Relations()->AddRelation(a, a), nullptr);
    EXPECT_EQ(Relations()->AddRelation(nullptr, b), nullptr);
    EXPECT_EQ(Relations()->AddRelation(a, nullptr), nullptr);
    // SetUp left the undo stack empty, so an undoable step here could only come from one of the
    // three refused calls.
    EXPECT_FALSE(undo.CanUndo());

    IQMRelation* ab = Relations()->AddRelation(a, b);
    ASSERT_NE(ab, nullptr);
    EXPECT_EQ(ab->GetFrom(), a);
    EXPECT_EQ(ab->GetTo(), b);
    // Adding the same pair again returns the existing relation and posts nothing, so the event
    // counts below stay at two after three successful calls.
    EXPECT_EQ(Relations()->AddRelation(a, b), ab);
    EXPECT_EQ(Relations()->FindRelation(a, b), ab);
    EXPECT_EQ(Relations()->FindRelation(b, a), nullptr);
    IQMRelation* ba = Relations()->AddRelation(b, a);
    ASSERT_NE(ba, nullptr);
    EXPECT_NE(ba, ab);
    // a starts one relation and ends the other, and so does b, so each lists both.
    EXPECT_EQ(Under(a).size(), 2u);
    EXPECT_EQ(Under(b).size(), 2u);
    EXPECT_EQ(log.Count(0x20301), 2);
    EXPECT_EQ(log.Count(0x20401), 2);
}

TEST_F(RelationManagerTest, ARelationHasOnePositionPerPageShowingBothTasks) {
    IQMRelation* relation = Relations()->AddRelation(a, b);
    ASSERT_NE(relation, nullptr);
    IQMRelationPos* pos = relation->GetPosInPage(page);
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(pos->GetRelation(), relation);
    EXPECT_EQ(Relations()->GetPositionsOfRelation(dynamic_cast<CQMRelation*>(relation)).size(), 1u);
    // The page is new and shows neither branch; asking for a position there gives null instead of
    // creating one.
    EXPECT_EQ(relation->GetPosInPage(AddPage()), nullptr);
}

TEST_F(RelationManagerTest, BranchesSharingNoPageGetNoRelation) {
    CQPProject* other = AddPage();
    CQMBranch* elsewhere = BranchOf(AddTopic(Root(other)));
    // a and the other topic never appear together on a page, so a relation between them would have
    // no position.
    EXPECT_EQ(Relations()->AddRelation(a, elsewhere), nullptr);
    EXPECT_TRUE(Under(a).empty());
}

TEST_F(RelationManagerTest, DeleteRelationTakesOneRelationInEitherDirection) {
    auto* ab = dynamic_cast<CQMRelation*>(Relations()->AddRelation(a, b));
    IQMRelationPos* pos = ab->GetPosInPage(page);
    log.Clear();
    // The ends are passed in the opposite order to the add. Deleting ignores direction, whereas
    // FindRelation respects it.
    Relations()->DeleteRelation(b, a);
    EXPECT_TRUE(ab->IsDeleted());
    EXPECT_TRUE(dynamic_cast<CQMRelationPos*>(pos)->IsDeleted());
    EXPECT_TRUE(Under(a).empty());
    EXPECT_TRUE(Under(b).empty());
    EXPECT_TRUE(Relations()->State()->relations.empty());
    // Comparing the whole list fixes the order as well: 0x20402 must come before 0x20302, with
    // nothing else logged.
    EXPECT_EQ(log.ids, (std::vector<int32_t>{0x20402, 0x20302}));

    ASSERT_TRUE(undo.Undo());
    // Undo revives the same object, so the pointer taken before the deletion must turn up again in
    // the list and in the lookup.
    EXPECT_FALSE(ab->IsDeleted());
    EXPECT_EQ(Under(a), (std::vector<CQMRelation*>{ab}));
    EXPECT_EQ(Relations()->FindRelation(a, b), ab);
}

TEST_F(RelationManagerTest, DeletingOneOfTwoOppositeRelationsKeepsTheOtherWhole) {
    auto* ab = dynamic_cast<CQMRelation*>(Relations()->AddRelation(a, b));
    auto* ba = dynamic_cast<CQMRelation*>(Relations()->AddRelation(b, a));
    // Under b, the relation from b to a comes second: the entries found first under each branch
    // are different relations.
    Relations()->DeleteRelation(a, b);
    // Either relation may be the one that goes; the test requires that exactly one does and checks
    // the rest against the survivor.
    const bool abGone = ab->IsDeleted();
    CQMRelation* kept = abGone ? ba : ab;
    EXPECT_NE(ab->IsDeleted(), ba->IsDeleted());
    // Both ends must list the same survivor. Removing one relation under a and the other under b
    // would leave the two lists disagreeing.
    EXPECT_EQ(Under(a), (std::vector<CQMRelation*>{kept}));
    EXPECT_EQ(Under(b), (std::vector<CQMRelation*>{kept}));
    EXPECT_EQ(Relations()->GetPositionsOfRelation(kept).size(), 1u);
    EXPECT_FALSE(Relations()->GetPositionsOfRelation(kept)[0]->IsDeleted());
    EXPECT_EQ(Relations()->State()->relations.size(), 1u);
}

TEST_F(RelationManagerTest, DeleteRelationsOfBranchLeavesNoTraceAtTheOtherEnds) {
    Relations()->AddRelation(a, b);
    Relations()->AddRelation(c, a);
    auto* bc = dynamic_cast<CQMRelation*>(Relations()->AddRelation(b, c));
    Relations()->DeleteRelationsOfBranch(a);
    // a is the start of one relation and the end of another. Both must go, and from the lists of b
    // and c too, which leaves one relation out of three.
    EXPECT_TRUE(Under(a).empty());
    EXPECT_EQ(Under(b), (std::vector<CQMRelation*>{bc}));
    EXPECT_EQ(Under(c), (std::vector<CQMRelation*>{bc}));
    EXPECT_EQ(Relations()->State()->relations.size(), 1u);
}

TEST_F(RelationManagerTest, DeleteRelationObjectAndMissingRelationsAreHandled) {
    Relations()->DeleteRelation(a, b);  // nothing to delete
    EXPECT_FALSE(undo.CanUndo());
    IQMRelation* relation = Relations()->AddRelation(a, c);
    Relations()->DeleteRelationObject(relation);
    EXPECT_TRUE(dynamic_cast<CQMRelation*>(relation)->IsDeleted());
    // There is no expectation here: returning normally from a null argument is the check.
    Relations()->DeleteRelationObject(nullptr);
}

TEST_F(RelationManagerTest, SettersPostTheirEventsAndMovingTheIndexIsUndoable) {
    auto* relation = dynamic_cast<CQMRelation*>(Relations()->AddRelation(a, b));
    IQMRelationPos* pos = relation->GetPosInPage(page);
    log.Clear();
    pos->SetFromPoint(1, 2);
    pos->SetToPoint(3, 4);
    pos->SetFromVector(1, 0);
    pos->SetToVector(0, 1);
    pos->SetToVector(0, 1);
    pos->SetRelationFlag(true);
    // Six setter calls give four events: two for the points and two for the vectors. Setting an
    // equal vector again and setting the flag add none.
    EXPECT_EQ(log.ids, (std::vector<int32_t>{0x20404, 0x20404, 0x20405, 0x20405}));
    EXPECT_TRUE(pos->GetRelationFlag());

    undo.ClearAll();
    log.Clear();
    // The relation's own end and the manager's index change in separate calls, each with its own
    // undo step. The first Undo below restores the index, the second the end.
    relation->SetTo(c);
    Relations()->MoveRelationToBranch(relation, c, b);
    EXPECT_EQ(relation->GetTo(), c);
    EXPECT_EQ(log.Count(0x20304), 1);
    EXPECT_TRUE(Under(b).empty());
    EXPECT_EQ(Under(c), (std::vector<CQMRelation*>{relation}));
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(Under(b), (std::vector<CQMRelation*>{relation}));
    EXPECT_TRUE(Under(c).empty());
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(relation->GetTo(), b);
}

TEST(RelationBorderPoint, TheRayFromTheCentreLeavesTheBox) {
    struct Case {
        const char* name;
        double vx, vy;
        double x, y;
    };
    // A box at (10, 20) of 40 x 40: centre (30, 40).
    const Case cases[] = {
        {"right", 1, 0, 50, 40},
        {"left", -1, 0, 10, 40},
        {"top", 0, -1, 30, 20},
        {"bottom", 0, 1, 30, 60},
        {"down left corner", -1, 1, 10, 60},
        {"shallow right", 2, 1, 50, 50},
        {"steep up", 1, -4, 35, 20},
    };
    // The nearer edge along the vector decides. For (2, 1) the right edge is reached at 20 / 2 =
    // 10 steps and the bottom at 20 / 1 = 20, so 10 steps from (30, 40) give (50, 50). For (1, -4)
    // the top wins at 20 / 4 = 5 steps, giving (35, 20).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CZRPoint point;
        ASSERT_TRUE(CQMRelationManager::BorderPoint(10, 20, 40, 40, c.vx, c.vy, point));
        EXPECT_DOUBLE_EQ(point.x, c.x);
        EXPECT_DOUBLE_EQ(point.y, c.y);
    }
    CZRPoint untouched(7, 8);
    EXPECT_FALSE(CQMRelationManager::BorderPoint(10, 20, 40, 40, 0, 0, untouched));
    EXPECT_EQ(untouched.x, 7.0);
}

TEST_F(RelationManagerTest, MovingABranchPutsItsRelationEndsOnItsBorder) {
    auto* relation = dynamic_cast<CQMRelation*>(Relations()->AddRelation(a, b));
    IQMRelationPos* pos = relation->GetPosInPage(page);
    a->SetSize(40, 20);
    b->SetSize(60, 30);
    pos->SetFromVector(1, 0);
    pos->SetToVector(0, -1);
    // A point off the border, so the later values for this end must come from the move.
    pos->SetToPoint(-5, -5);
    IQMBranchPos* fromPos = a->GetPosInPage(page);
    IQMBranchPos* toPos = b->GetPosInPage(page);
    // The box at (100, 200) of 40 x 20 has its centre at (120, 210); going right from there meets
    // the border at (140, 210).
    fromPos->SetPosition(100, 200);
    EXPECT_EQ(pos->GetFromPoint().x, 140.0);
    EXPECT_EQ(pos->GetFromPoint().y, 210.0);
    // Here the centre is (330, 65), and going up meets the top edge at (330, 50).
    toPos->SetPosition(300, 50);
    EXPECT_EQ(pos->GetToPoint().x, 330.0);
    EXPECT_EQ(pos->GetToPoint().y, 50.0);

    // A zero vector has no border point: the end stays where it is.
    pos->SetFromVector(0, 0);
    fromPos->SetPosition(0, 0);
    EXPECT_EQ(pos->GetFromPoint().x, 140.0);
    // Dividing by a zero vector would leave an infinity or a NaN, which this catches.
    EXPECT_TRUE(std::isfinite(pos->GetFromPoint().y));
}

TEST_F(RelationManagerTest, TheStoredMapsAreTheirIdPairs) {
    auto* ab = dynamic_cast<CQMRelation*>(Relations()->AddRelation(a, b));
    CQMRelationPos* pos = Relations()->GetPositionsOfRelation(ab)[0];
    // Two maps, each led by its count. The first has two pairs of branch and relation, because the
    // one relation is listed under both ends; the second has one pair of relation and position.
    const std::vector<uint8_t> expected = Bytes()
                                              .I32(2)
                                              .I32(a->GetObjectID())
                                              .I32(ab->GetObjectID())
                                              .I32(b->GetObjectID())
                                              .I32(ab->GetObjectID())
                                              .I32(1)
                                              .I32(ab->GetObjectID())
                                              .I32(pos->GetObjectID())
                                              .data;
    EXPECT_EQ(StoredBytes(*Relations()), expected);
}

}  // namespace
}  // namespace mindmap_test
