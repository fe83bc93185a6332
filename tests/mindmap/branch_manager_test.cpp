// The branch manager: branches and positions following the outline, the branch setters, new
// topics, completion symbols, outline numbers, the stored maps, copy and paste.

#include <gtest/gtest.h>

#include "framework/services/keyed_texts.h"
#include "framework/services/string_manager.h"
#include "mind_map_fixture.h"

namespace mindmap_test {
namespace {

// Checks the branch manager from two directions: some tests edit the outline and expect branches
// and positions to follow, others call the manager or a branch directly. Results are read from the
// live objects, from the undo history and from the log of posted event ids. Every test starts with
// a page and one topic under its root, with undo and log emptied afterwards, so an undo in a test
// cannot reach back into the setup. Tests that build more topics first often clear undo or the log
// again before the step they measure.
class BranchManagerTest : public MindMapFixture {
protected:
    // A page with its main idea, as a new map starts.
    void SetUp() override {
        page = AddPage();
        main = AddTopic(Root(page));
        undo.ClearAll();
        log.Clear();
    }

    CQPProject* page = nullptr;
    CQPTreeItem* main = nullptr;
};

TEST_F(BranchManagerTest, AddingATaskGivesItABranchAndAPositionAndUndoTakesThemAway) {
    CQPTreeItem* topic = AddTopic(main);
    ASSERT_NE(topic, nullptr);
    CQMBranch* branch = BranchOf(topic);
    CQMBranchPos* pos = PosOf(topic);
    ASSERT_NE(branch, nullptr);
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(branch->GetTaskObject(), topic->GetTaskRef());
    EXPECT_EQ(pos->GetTreeItemObject(), topic);
    EXPECT_EQ(pos->GetBranchObject(), branch);
    EXPECT_EQ(pos->GetParentPosObject(), PosOf(main));
    EXPECT_EQ(log.Count(0x20101), 1);
    EXPECT_EQ(log.Count(0x20201), 1);

    // One undo takes back the whole addition. The pointers stay usable afterwards because the
    // objects are marked deleted, not freed, which is also what lets the redo below return the
    // very same branch and position.
    ASSERT_TRUE(undo.Undo());
    EXPECT_TRUE(branch->IsDeleted());
    EXPECT_TRUE(pos->IsDeleted());
    EXPECT_EQ(Branches()->GetBranch(topic->GetTaskRef()), nullptr);
    EXPECT_EQ(Branches()->GetPos(topic), nullptr);

    ASSERT_TRUE(undo.Redo());
    EXPECT_EQ(BranchOf(topic), branch);
    EXPECT_EQ(PosOf(topic), pos);
}

TEST_F(BranchManagerTest, DeletingATaskRemovesItsBranchesAndUndoBringsThemBack) {
    CQPTreeItem* topic = AddTopic(main);
    CQPTreeItem* sub = AddTopic(topic);
    CQMBranch* topicBranch = BranchOf(topic);
    CQMBranch* subBranch = BranchOf(sub);
    CQMBranchPos* subPos = PosOf(sub);
    // The tasks and objects are fetched while the topics are still in the outline; after the
    // deletion the lookups return null, so these pointers are the only way left to ask about them.
    CQPTask* topicTask = topic->GetTaskRef();
    CQPTask* subTask = sub->GetTaskRef();
    undo.ClearAll();
    log.Clear();

    // Index 0 is the topic, the main idea's only child. Its subtopic goes with it, so two branches
    // and two positions disappear and each delete event is counted twice.
    main->GetTaskRef()->DeleteChildTask(0);
    EXPECT_TRUE(topicBranch->IsDeleted());
    EXPECT_TRUE(subBranch->IsDeleted());
    EXPECT_TRUE(subPos->IsDeleted());
    EXPECT_EQ(Branches()->GetBranch(topicTask), nullptr);
    EXPECT_EQ(Branches()->GetBranch(subTask), nullptr);
    EXPECT_EQ(Branches()->GetPos(sub), nullptr);
    EXPECT_EQ(log.Count(0x20102), 2);
    EXPECT_EQ(log.Count(0x20202), 2);

    ASSERT_TRUE(undo.Undo());
    EXPECT_FALSE(topicBranch->IsDeleted());
    EXPECT_FALSE(subPos->IsDeleted());
    // Undo must restore the map entries as well as the objects, and to the same pointers, since
    // other code may compare branches by address.
    EXPECT_EQ(Branches()->GetBranch(topicTask), topicBranch);
    EXPECT_EQ(Branches()->GetBranch(subTask), subBranch);
    EXPECT_EQ(Branches()->GetPos(sub), subPos);
}

TEST_F(BranchManagerTest, EnsureBranchTwiceReturnsTheFirstAndPostsNothing) {
    CQPTreeItem* topic = AddTopic(main);
    CQMBranch* branch = BranchOf(topic);
    log.Clear();
    Begin();
    EXPECT_EQ(Branches()->EnsureBranch(topic->GetTaskRef()), branch);
    // Events wait in a queue until the transaction ends, so the log is only meaningful after this
    // call; checked earlier, it would be empty whatever had been posted.
    End();
    EXPECT_TRUE(log.ids.empty());
}

TEST_F(BranchManagerTest, NewBranchRecordsHoldTheirDefaults) {
    // These are the values of a bare record. They differ from what AddBranch writes: a record
    // starts with spacings 2.0 and 1.4, while a topic made by AddBranch gets 20 and 10.
    const CQMBranchProp branch;
    EXPECT_EQ(branch.flags, 0);
    EXPECT_EQ(branch.auxInteger1, -1);
    EXPECT_EQ(branch.horizontalSpacing, 2.0);
    EXPECT_EQ(branch.verticalSpacing, 1.4);
    EXPECT_EQ(branch.direction, 0);
    EXPECT_FALSE(branch.numberingOff);
    const CQMBranchPosProp pos;
    // A position counts as placed by layout until something puts it at a given point; AddBranch
    // with coordinates and MoveTo both turn this off.
    EXPECT_TRUE(pos.placedByLayout);
    EXPECT_TRUE(pos.subBranchesShown);
    EXPECT_TRUE(pos.visible);
}

TEST_F(BranchManagerTest, TheMainIdeaFollowsTheOutline) {
    // Added after the main idea, so it is the root's second child. Only the root's first child is
    // the main idea, which is why this one is not, although both sit at the same depth.
    CQPTreeItem* floating = AddTopic(Root(page));
    CQPTreeItem* topic = AddTopic(main);
    EXPECT_TRUE(PosOf(main)->IsMainIdea());
    EXPECT_FALSE(PosOf(floating)->IsMainIdea());
    EXPECT_FALSE(PosOf(topic)->IsMainIdea());
    EXPECT_EQ(Branches()->FindMainIdea(page), PosOf(main));

    // The floating topic moved to the front becomes the main idea: nothing is cached.
    floating->ChangeParent(Root(page), 0);
    EXPECT_TRUE(PosOf(floating)->IsMainIdea());
    EXPECT_FALSE(PosOf(main)->IsMainIdea());
}

TEST_F(BranchManagerTest, AddBranchNamesTopicsByTheirPlaceInTheOutline) {
    namespace texts = hmp::services::texts;
    const std::u16string mainTopic = GetStringManager()->GetText(texts::QM_MAIN_TOPIC_DEFAULT_TEXT);
    // The name depends on the parent: below the main idea it is a main topic, deeper down a
    // subtopic, and directly under a root that already has a child a floating topic. AddCallout
    // gives its own name whatever the depth.
    IQMBranchPos* topic = Branches()->AddBranch(PosOf(main), 100, 0, false, nullptr);
    ASSERT_NE(topic, nullptr);
    EXPECT_EQ(topic->GetBranch()->GetTask()->GetName(), u"Main Topic");
    IQMBranchPos* sub = Branches()->AddBranch(topic, 200, 0, false, nullptr);
    EXPECT_EQ(sub->GetBranch()->GetTask()->GetName(), u"Subtopic");
    IQMBranchPos* callout = Branches()->AddCallout(topic, 200, 100, false, nullptr);
    EXPECT_EQ(callout->GetBranch()->GetTask()->GetName(), u"Callout");
    IQMBranchPos* floating = Branches()->AddBranch(PosOf(Root(page)), 0, 300, false, nullptr);
    EXPECT_EQ(floating->GetBranch()->GetTask()->GetName(), u"Floating Topic");
    EXPECT_EQ(mainTopic, u"Main Topic");

    CQPProject* empty = AddPage();
    // The same call that made a floating topic above makes the main idea here, because this page's
    // root has no child yet.
    IQMBranchPos* idea = Branches()->AddBranch(PosOf(Root(empty)), 10, 20, false, nullptr);
    ASSERT_NE(idea, nullptr);
    EXPECT_EQ(idea->GetBranch()->GetTask()->GetName(), u"Main Idea");
}

TEST_F(BranchManagerTest, AddBranchGivesNewBranchesTheirDefaults) {
    IQMBranchPos* topic = Branches()->AddBranch(PosOf(main), 100, 40, false, nullptr);
    ASSERT_NE(topic, nullptr);
    IQMBranch* branch = topic->GetBranch();
    // With no size responder registered by the test, the size falls back to 50 by 50.
    EXPECT_EQ(branch->GetSize().cx, 50.0);
    EXPECT_EQ(branch->GetSize().cy, 50.0);
    EXPECT_EQ(branch->GetHorizontalSpacing(), 20.0);
    EXPECT_EQ(branch->GetVerticalSpacing(), 10.0);
    EXPECT_EQ(topic->GetPosition().x, 100.0);
    EXPECT_EQ(topic->GetPosition().y, 40.0);
    // The caller chose the point 100, 40, so the position no longer counts as placed by layout.
    EXPECT_FALSE(topic->IsPlacedByLayout());
    // Right of the main idea's right edge (0 + 0 before the main idea was sized).
    EXPECT_EQ(branch->GetDirection(), 1);

    CQPProject* empty = AddPage();
    IQMBranchPos* idea = Branches()->AddBranch(PosOf(Root(empty)), 10, 20, false, nullptr);
    ASSERT_TRUE(idea->IsMainIdea());
    // A main idea gets wider spacings than a topic, 50 and 20 against 20 and 10, and direction 0,
    // since it lies on neither side of a parent topic.
    EXPECT_EQ(idea->GetBranch()->GetHorizontalSpacing(), 50.0);
    EXPECT_EQ(idea->GetBranch()->GetVerticalSpacing(), 20.0);
    EXPECT_EQ(idea->GetBranch()->GetDirection(), 0);
    EXPECT_EQ(idea->GetPosition().x, 10.0);
    EXPECT_EQ(idea->GetPosition().y, 20.0);

    // The whole addition is one step.
    ASSERT_TRUE(undo.Undo());
    EXPECT_TRUE(dynamic_cast<CQMBranchPos*>(idea)->IsDeleted());
    EXPECT_FALSE(dynamic_cast<CQMBranchPos*>(topic)->IsDeleted());
}

TEST_F(BranchManagerTest, AddBranchTakesTheSizeASizeResponderGives) {
    struct Responder : IQMBranchSizeResponder {
        bool OnBranchSizeQuery(CQMBranchSizeQuery& query) override {
            ++asked;
            // Only queries about a new branch are answered. Returning false leaves the query to
            // the manager, so the responder does not interfere with other size questions, though
            // they still raise the counter.
            if (query.newBranch != 1) {
                return false;
            }
            query.width = 70;
            query.height = 24;
            return true;
        }
        int asked = 0;
    } responder;
    Branches()->AddSizeResponder(&responder);
    IQMBranchPos* topic = Branches()->AddBranch(PosOf(main), 100, 40, false, nullptr);
    // The manager was given the address of a local object, so it has to be taken out again before
    // the test returns.
    Branches()->RemoveSizeResponder(&responder);
    // Only a lower bound: the manager may ask more than once for one addition, and the first
    // answer for a new branch is not the only one that matters.
    EXPECT_GT(responder.asked, 0);
    EXPECT_EQ(topic->GetBranch()->GetSize().cx, 70.0);
    EXPECT_EQ(topic->GetBranch()->GetSize().cy, 24.0);
}

TEST_F(BranchManagerTest, AddBranchAfterTheLastSiblingAppendsBelowIt) {
    CQMBranchPos* mainPos = PosOf(main);
    IQMBranchPos* topic = Branches()->AddBranch(mainPos, 200, 0, false, nullptr);
    IQMBranchPos* first = Branches()->AddBranch(topic, 300, 0, false, nullptr);
    // The new branch is given the same point as its sibling, 300, 0, so a larger y can only come
    // from the manager. With the default height 50 and the topic's spacing 10, the two must end at
    // least 60 apart.
    IQMBranchPos* second = Branches()->AddBranch(topic, 300, 0, true, first);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetTreeItem()->GetIndexInParent(), 1);
    EXPECT_EQ(topic->GetChildCount(), 2);
    EXPECT_GT(second->GetPosition().y, first->GetPosition().y);
    EXPECT_EQ(second->GetPosition().x, first->GetPosition().x);
    // Pushed apart by the parent's vertical spacing.
    EXPECT_GE(second->GetPosition().y - first->GetPosition().y,
              first->GetBranch()->GetSize().cy + topic->GetBranch()->GetVerticalSpacing());
}

TEST_F(BranchManagerTest, DeleteBranchRefusesAPositionWithoutAParent) {
    // The root's position has no parent position, so there is nothing to delete it from; a null
    // position is refused in the same way, with false and no change.
    EXPECT_FALSE(Branches()->DeleteBranch(PosOf(Root(page))));
    EXPECT_FALSE(Branches()->DeleteBranch(nullptr));
    EXPECT_FALSE(Branches()->DeleteSubBranch(nullptr, 0));

    CQPTreeItem* topic = AddTopic(main);
    CQPTask* task = topic->GetTaskRef();
    // Deleting a branch deletes the task behind it, so the outline loses the item too and the main
    // idea is left without children.
    EXPECT_TRUE(Branches()->DeleteBranch(PosOf(topic)));
    EXPECT_TRUE(task->IsDeleted());
    EXPECT_EQ(main->GetChildCount(), 0);
}

TEST_F(BranchManagerTest, SetCompletionKeepsExactlyOneCompletionSymbol) {
    struct Case {
        double fraction;
        int32_t symbol;  // 0: nothing changes
    };
    const Case cases[] = {{0.0, 81}, {0.1, 82},  {0.3, 83}, {0.49, 84}, {0.5, 85}, {0.7, 86},
                          {0.8, 87}, {0.95, 88}, {1.0, 89}, {1.5, 0},   {-0.1, 0}};
    CQPTreeItem* topic = AddTopic(main);
    CQMBranch* branch = BranchOf(topic);
    // Symbol 93 lies outside the completion symbols 81 to 89. It has to survive every case, and in
    // first place, which shows that only the completion symbol is exchanged.
    branch->AddSymbol(93, -1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fraction);
        // Each case starts again from symbol 84. A fraction outside 0 to 1, such as 1.5, must
        // therefore leave 84 in place; without this reset it would show the symbol of the case
        // before.
        Branches()->SetCompletion(branch, 0.35);  // symbol 84
        branch->SetCompletion(c.fraction);
        std::vector<int32_t> symbols;
        for (int32_t i = 0; i < branch->GetSymbolCount(); ++i) {
            symbols.push_back(branch->GetSymbol(i));
        }
        const int32_t expected = c.symbol == 0 ? 84 : c.symbol;
        // Comparing the whole list checks count and order together: a second completion symbol
        // left behind would fail here even if the right one were present.
        EXPECT_EQ(symbols, (std::vector<int32_t>{93, expected}));
    }
}

TEST_F(BranchManagerTest, CompletionSymbolsSetTheTasksCompletion) {
    CQPTreeItem* topic = AddTopic(main);
    CQMBranch* branch = BranchOf(topic);
    // Symbol 80 is just below the completion range, so the call answers -1 and leaves the flags
    // alone. Symbol 85 answers 4, its distance from 81, the symbol for a fraction of 0.
    EXPECT_EQ(Branches()->SetCompletionBySymbol(branch, 80), -1);
    EXPECT_EQ(branch->GetFlags(), 0);
    EXPECT_EQ(Branches()->SetCompletionBySymbol(branch, 85), 4);
    EXPECT_EQ(branch->GetFlags(), kQMBranchFlagCompletionSymbol);

    // The task is moved to another value first, so the 0.5 read at the end can only come from the
    // second call with symbol 85. The symbol is already on the branch by then; the task's
    // completion has to be set all the same.
    topic->GetTaskRef()->SetComplete(0.25);
    ASSERT_EQ(topic->GetTaskRef()->GetComplete(), 0.25);
    Branches()->SetCompletionBySymbol(branch, 85);
    EXPECT_EQ(topic->GetTaskRef()->GetComplete(), 0.5);
}

TEST_F(BranchManagerTest, SymbolEditsIgnoreDuplicatesAndIndexesOutOfRange) {
    CQMBranch* branch = BranchOf(AddTopic(main));
    branch->AddSymbol(95, -1);
    // Index -1 appends and 0 inserts at the front, so the order is 96, 95. Adding 95 again at 0 is
    // ignored outright: it does not move the symbol forward.
    branch->AddSymbol(96, 0);
    log.Clear();
    branch->AddSymbol(95, 0);
    branch->RemoveSymbolAt(-1);
    // With two symbols the valid indexes are 0 and 1, so 2 is the first one past the end.
    branch->RemoveSymbolAt(2);
    branch->RemoveSymbol(97);
    EXPECT_TRUE(log.ids.empty());
    ASSERT_EQ(branch->GetSymbolCount(), 2);
    EXPECT_EQ(branch->GetSymbol(0), 96);
    EXPECT_EQ(branch->GetSymbol(1), 95);
    branch->RemoveSymbolAt(0);
    EXPECT_EQ(branch->GetSymbol(0), 95);
    // The log was cleared before the ignored edits, so the single update belongs to the one
    // removal that changed something.
    EXPECT_EQ(log.Count(0x20103), 1);
}

TEST_F(BranchManagerTest, FlagsChangeInsideAStepAndPostTheTaskUpdate) {
    CQMBranch* branch = BranchOf(AddTopic(main));
    undo.ClearAll();
    log.Clear();
    // No transaction is open here: the setter opens a step of its own, which is what the undo
    // below takes back.
    branch->SetFlag(4, true);
    EXPECT_EQ(branch->GetFlags(), 4);
    EXPECT_EQ(log.Count(0x10408), 1);
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(branch->GetFlags(), 0);

    // A zero mask clears everything and removes the completion symbol.
    branch->SetFlag(2, true);
    // Adding one of the completion symbols raises its flag by itself, so the flags hold both the 2
    // set by hand and the completion bit.
    branch->AddSymbol(83, -1);
    EXPECT_EQ(branch->GetFlags(), 2 | kQMBranchFlagCompletionSymbol);
    branch->SetFlag(0, true);
    EXPECT_EQ(branch->GetFlags(), 0);
    EXPECT_EQ(branch->GetSymbolCount(), 0);
}

TEST_F(BranchManagerTest, FlagsOfABranchWithoutATaskPostNothing) {
    Begin();
    // Created directly instead of through the outline, so no task is attached. The flag is still
    // stored, but with no task there is no task update to post, and the page lookup gives null.
    auto* branch = dynamic_cast<CQMBranch*>(Objects().CreateObject(kQMClassBranch));
    End();
    log.Clear();
    EXPECT_EQ(branch->GetTask(), nullptr);
    EXPECT_EQ(branch->GetPosInPage(page), nullptr);
    branch->SetFlag(8, true);
    EXPECT_EQ(branch->GetFlags(), 8);
    EXPECT_TRUE(log.ids.empty());
}

TEST_F(BranchManagerTest, RemoveCompletionSymbolLeavesOtherSymbolsAlone) {
    CQMBranch* branch = BranchOf(AddTopic(main));
    // 80 and 90 are the neighbours just outside the completion range 81 to 89, so a range test off
    // by one at either end would remove one of them.
    branch->AddSymbol(80, -1);
    branch->AddSymbol(90, -1);
    branch->SetFlag(kQMBranchFlagCompletionSymbol, true);
    branch->RemoveCompletionSymbol();
    EXPECT_EQ(branch->GetSymbolCount(), 2);
    // The flag was set by hand with no completion symbol present. As nothing is removed, the flag
    // stays as it was.
    EXPECT_EQ(branch->GetFlags(), kQMBranchFlagCompletionSymbol);
}

TEST_F(BranchManagerTest, OutlineNumbersAreComputedFromTheOutline) {
    CQPTreeItem* first = AddTopic(main);
    // This topic is never looked at; it only takes number 2, so that the next one is 3.
    AddTopic(main);
    CQPTreeItem* third = AddTopic(main);
    AddTopic(third);
    CQPTreeItem* thirdSecond = AddTopic(third);
    AddTopic(first);
    AddTopic(first);
    CQPTreeItem* firstThird = AddTopic(first);
    undo.ClearAll();

    // The main idea has no number of its own and adds no part to the numbers below it: its third
    // child is 3, and that child's second child is 3.2.
    EXPECT_EQ(BranchOf(main)->MakeOutlineNumber(), u"");
    EXPECT_EQ(BranchOf(third)->MakeOutlineNumber(), u"3");
    EXPECT_EQ(BranchOf(thirdSecond)->MakeOutlineNumber(), u"3.2");
    EXPECT_EQ(Branches()->GetOutlineNumber(PosOf(firstThird)), u"1.3");
    // Asking changes nothing that undo would see.
    EXPECT_FALSE(undo.CanUndo());

    BranchOf(firstThird)->SetNumberingOff(true);
    EXPECT_EQ(Branches()->GetOutlineNumber(PosOf(firstThird)), u"");
    // Moved in the outline, the number follows at once.
    BranchOf(firstThird)->SetNumberingOff(false);
    // Put in front of the third topic's children, it becomes 3.1 without any renumbering call,
    // because the number is worked out from the outline each time it is asked for.
    firstThird->ChangeParent(third, 0);
    EXPECT_EQ(Branches()->GetOutlineNumber(PosOf(firstThird)), u"3.1");
}

TEST_F(BranchManagerTest, QuietMovesAreStillUndoneInTheirOwnStep) {
    CQPTreeItem* floating = AddTopic(Root(page));
    CQMBranchPos* pos = PosOf(floating);
    undo.ClearAll();
    log.Clear();
    // Quiet moves hold back the events only. The move is still recorded, and since no transaction
    // is open, MoveTo makes its own undo step.
    Branches()->SetQuietMoves(true);
    pos->MoveTo(30, 40, false, false, false);
    EXPECT_EQ(pos->GetPosition().x, 30.0);
    EXPECT_FALSE(pos->IsPlacedByLayout());
    EXPECT_TRUE(log.ids.empty());
    ASSERT_TRUE(undo.CanUndo());
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(pos->GetPosition().x, 0.0);
    // The move changed two things, the point and the placed-by-layout mark, and one undo has to
    // bring back both.
    EXPECT_TRUE(pos->IsPlacedByLayout());
}

TEST_F(BranchManagerTest, MovingAPositionMovesItsSubtreeAndPostsEachMove) {
    CQPTreeItem* topic = AddTopic(main);
    CQPTreeItem* sub = AddTopic(topic);
    PosOf(topic)->SetPosition(100, 0);
    // Set after its parent, because moving the topic also moves what hangs below it; in the other
    // order the subtopic's starting point would not be 200, 0.
    PosOf(sub)->SetPosition(200, 0);
    log.Clear();
    Begin();
    // One call on the topic shifts the subtopic by the same 10, -5: from 200, 0 to 210, -5. Each
    // moved position posts its own event, hence two.
    Branches()->MoveBy(PosOf(topic), 10, -5, false);
    End();
    EXPECT_EQ(PosOf(topic)->GetPosition().x, 110.0);
    EXPECT_EQ(PosOf(sub)->GetPosition().x, 210.0);
    EXPECT_EQ(PosOf(sub)->GetPosition().y, -5.0);
    EXPECT_EQ(log.Count(0x20204), 2);
}

TEST_F(BranchManagerTest, HidingSubBranchesHidesTheSubtree) {
    CQPTreeItem* topic = AddTopic(main);
    CQPTreeItem* sub = AddTopic(topic);
    CQPTreeItem* subsub = AddTopic(sub);
    // Only the topic's own setting changes, so one event is posted, yet visibility is lost all the
    // way down. The topic itself stays visible because only what lies below it is hidden.
    PosOf(topic)->SetSubBranchesShown(false);
    EXPECT_FALSE(PosOf(topic)->AreSubBranchesShown());
    EXPECT_TRUE(PosOf(topic)->IsVisible());
    EXPECT_FALSE(PosOf(sub)->IsVisible());
    EXPECT_FALSE(PosOf(subsub)->IsVisible());
    EXPECT_EQ(log.Count(0x20206), 1);
    PosOf(topic)->SetSubBranchesShown(true);
    EXPECT_TRUE(PosOf(sub)->IsVisible());
    EXPECT_TRUE(PosOf(subsub)->IsVisible());
}

TEST_F(BranchManagerTest, SettersChangeOnlyWhatDiffersAndPostTheirEvents) {
    CQMBranch* branch = BranchOf(AddTopic(main));
    log.Clear();
    branch->SetSize(10, 20);
    // Repeating the same size must not post a second event.
    branch->SetSize(10, 20);
    EXPECT_EQ(log.Count(0x20104), 1);
    log.Clear();
    branch->SetAuxReal(1.5);
    branch->SetAuxInteger1(3);
    branch->SetAuxInteger2(4);
    branch->SetAuxPoint(5, 6);
    branch->SetDirection(2);
    branch->SetSortKind(7);
    branch->SetAttribute(11, true);
    branch->SetAttribute(11, true);
    branch->SetAuxReal(1.5);
    // Nine setter calls were made, but the second SetAttribute and the second SetAuxReal repeat
    // stored values, leaving seven updates.
    EXPECT_EQ(log.Count(0x20103), 7);
    EXPECT_EQ(branch->GetAuxReal(), 1.5);
    EXPECT_EQ(branch->GetAuxInteger1(), 3);
    EXPECT_EQ(branch->GetAuxInteger2(), 4);
    EXPECT_EQ(branch->GetAuxPoint().y, 6.0);
    EXPECT_EQ(branch->GetDirection(), 2);
    EXPECT_EQ(branch->GetSortKind(), 7);
    EXPECT_TRUE(branch->HasAttribute(11));
    // Attributes survive later changes and undo like every other field.
    branch->SetHorizontalSpacing(9);
    EXPECT_TRUE(branch->HasAttribute(11));
    // Each effective setter is its own step, and the repeated calls left none. The first undo
    // therefore takes back the spacing and the second goes straight to the attribute.
    ASSERT_TRUE(undo.Undo());
    EXPECT_TRUE(branch->HasAttribute(11));
    ASSERT_TRUE(undo.Undo());
    EXPECT_FALSE(branch->HasAttribute(11));
}

TEST_F(BranchManagerTest, MovingABranchAcrossItsParentFlipsAndMirrorsItsSubtree) {
    CQMBranchPos* mainPos = PosOf(main);
    // The main idea gets a real width, so that 200 lies clearly right of its right edge at 100 and
    // the new topic starts with direction 1.
    BranchOf(main)->SetSize(100, 50);
    IQMBranchPos* topic = Branches()->AddBranch(mainPos, 200, 0, false, nullptr);
    IQMBranchPos* sub = Branches()->AddBranch(topic, 300, 0, false, nullptr);
    ASSERT_EQ(topic->GetBranch()->GetDirection(), 1);
    ASSERT_EQ(sub->GetBranch()->GetDirection(), 1);
    log.Clear();

    // Crossing to the other side moves the topic by -400. Carried along unchanged, the subtopic
    // would lie at -100, between the topic and the main idea; mirroring takes it to -300, on the
    // outer side again.
    topic->SetPosition(-200, 0);
    EXPECT_EQ(topic->GetPosition().x, -200.0);
    EXPECT_EQ(topic->GetBranch()->GetDirection(), 2);
    EXPECT_EQ(sub->GetBranch()->GetDirection(), 2);
    // Mirrored about the topic's centre line: from 100 right of it to 100 left of it.
    EXPECT_EQ(sub->GetPosition().x, -300.0);
    EXPECT_EQ(log.Count(0x20207), 2);
}

TEST_F(BranchManagerTest, PastingPlacesOnlyTheTopsOfThePastedSubtrees) {
    CQPTreeItem* topic = AddTopic(main);
    CQPTreeItem* sub = AddTopic(topic);
    CQMBranchPos* topicPos = PosOf(topic);
    CQMBranchPos* subPos = PosOf(sub);
    BranchOf(main)->SetSize(100, 50);
    BranchOf(main)->SetHorizontalSpacing(50);
    BranchOf(main)->SetVerticalSpacing(20);
    BranchOf(topic)->SetSize(40, 20);
    Begin();
    // Already right of the main idea, so the placing move crosses nothing.
    Branches()->StorePosition(topicPos, 200, 0);
    // The child starts 7 right of and 9 below its parent, an offset that has to be the same after
    // the paste.
    Branches()->StorePosition(subPos, 207, 9);
    // As a paste finds them: loaded, not yet in the manager's maps.
    auto* prop = const_cast<CQMBranchManagerProp*>(Branches()->State());
    // The entries are removed from the map while the position objects live on, so OnObjectsLoaded
    // has to enter the existing objects again instead of making new ones.
    prop->treeItems.erase(hmp::mindmap::MakeRef(topic));
    prop->treeItems.erase(hmp::mindmap::MakeRef(sub));
    End();
    log.Clear();

    Begin();
    Branches()->OnObjectsLoaded({topicPos->GetObjectID(), subPos->GetObjectID()},
                                {{0, main->GetObjectID()}});
    End();
    EXPECT_EQ(PosOf(topic), topicPos);
    EXPECT_EQ(PosOf(sub), subPos);
    EXPECT_EQ(log.Count(0x20201), 2);
    // The only child of a main idea of sort kind 0 and direction 0 goes to the first place on
    // the right; the pasted child keeps its place relative to it.
    EXPECT_EQ(topicPos->GetX(), 0 + 50 + 100.0);
    EXPECT_EQ(topicPos->GetY(), 0 + 20.0);
    // The top moved from 200, 0 to 150, 20, a shift of -50 and +20. The child takes the same
    // shift, to 157, 29, and is not placed by itself.
    EXPECT_EQ(subPos->GetX(), 207 - 50.0);
    EXPECT_EQ(subPos->GetY(), 9 + 20.0);
    EXPECT_TRUE(topicPos->IsPlaced());
}

TEST_F(BranchManagerTest, PlacingByTheGeneralRuleWithoutASiblingRefusesAndMovesNothing) {
    BranchOf(main)->SetDirection(2);
    BranchOf(main)->SetSortKind(6);
    CQPTreeItem* left = AddTopic(main);
    CQPTreeItem* added = AddTopic(main);
    Begin();
    Branches()->StorePosition(PosOf(left), -100, 0);
    // Uncommon coordinates, so that any move at all would show in the checks below.
    Branches()->StorePosition(PosOf(added), 33, 44);
    End();
    // Placed as the first of two new topics: no earlier child to place it by.
    EXPECT_FALSE(Branches()->PlaceNew(PosOf(added), nullptr, PosOf(main), nullptr, 2, 0));
    EXPECT_EQ(PosOf(added)->GetX(), 33.0);
    EXPECT_EQ(PosOf(added)->GetY(), 44.0);
}

TEST_F(BranchManagerTest, PlaceBranchPutsTheOnlyChildOfAMainIdeaAtTheFirstPlace) {
    CQMBranch* idea = BranchOf(main);
    idea->SetSize(100, 40);
    idea->SetHorizontalSpacing(50);
    idea->SetVerticalSpacing(20);
    Begin();
    // The main idea is moved off the origin so that the result proves its place is counted in: x
    // is 10 + 50 + 100 = 160 and y is 10 + 20 = 30.
    Branches()->StorePosition(PosOf(main), 10, 10);
    End();
    CQPTreeItem* topic = AddTopic(main);
    EXPECT_TRUE(Branches()->PlaceBranch(PosOf(topic), nullptr, nullptr));
    EXPECT_EQ(PosOf(topic)->GetX(), 10 + 50 + 100.0);
    EXPECT_EQ(PosOf(topic)->GetY(), 10 + 20.0);
    EXPECT_TRUE(PosOf(topic)->IsPlacedByLayout());

    Branches()->SetLayoutSuppressed(true);
    Begin();
    // Moved away from its place first; otherwise a topic left alone could not be told from one
    // placed again at the same point. With layout suppressed the call still returns true but moves
    // nothing.
    Branches()->StorePosition(PosOf(topic), 1, 1);
    End();
    EXPECT_TRUE(Branches()->PlaceBranch(PosOf(topic), nullptr, nullptr));
    EXPECT_EQ(PosOf(topic)->GetX(), 1.0);
}

TEST_F(BranchManagerTest, ResolveOverlapsPushesSiblingsApartByTheParentsSpacing) {
    CQPTreeItem* topic = AddTopic(main);
    CQPTreeItem* other = AddTopic(main);
    CQPTreeItem* first = AddTopic(topic);
    CQPTreeItem* second = AddTopic(topic);
    BranchOf(topic)->SetVerticalSpacing(10);
    struct Place {
        CQPTreeItem* item;
        double x, y, width, height;
    };
    const Place places[] = {{main, 0, 0, 100, 40},
                            {topic, 200, 0, 50, 20},
                            {other, 200, 300, 50, 20},
                            {first, 300, 0, 40, 20},
                            {second, 300, 5, 40, 20}};
    Begin();
    for (const Place& p : places) {
        BranchOf(p.item)->SetSize(p.width, p.height);
        // StorePosition writes the point as given and pushes nothing apart, so the two subtopics
        // really overlap, at y 0 and 5 with height 20, when the pass starts.
        Branches()->StorePosition(PosOf(p.item), p.x, p.y);
    }
    End();

    // The position passed in keeps its place and its siblings give way. The first one goes up to 5
    // - 10 - 20 = -25, so its lower edge at -5 is exactly the spacing of 10 above the second.
    Branches()->ResolveOverlaps(PosOf(second), true);
    EXPECT_EQ(PosOf(second)->GetY(), 5.0);
    EXPECT_EQ(PosOf(first)->GetY(), 5.0 - 10 - 20);
    // The pass went on with the topic among the main topics: nothing there overlaps, and the
    // main idea never moves.
    EXPECT_EQ(PosOf(topic)->GetY(), 0.0);
    EXPECT_EQ(PosOf(other)->GetY(), 300.0);
    EXPECT_EQ(PosOf(main)->GetY(), 0.0);

    // Suppressed layout does nothing.
    Begin();
    // Restores the overlap, so that the suppressed call has something it would otherwise resolve.
    Branches()->StorePosition(PosOf(first), 300, 0);
    End();
    Branches()->SetLayoutSuppressed(true);
    Branches()->ResolveOverlaps(PosOf(second), true);
    EXPECT_EQ(PosOf(first)->GetY(), 0.0);
}

TEST_F(BranchManagerTest, SidesOfAPositionRelativeToItsParent) {
    CQPTreeItem* topic = AddTopic(main);
    PosOf(main)->SetPosition(0, 0);
    struct Case {
        double x, y;
        int32_t horizontal, vertical;
    };
    // Horizontal is 1 right of the parent and 0 left of it; vertical is 3 below and 2 above. Equal
    // coordinates count as left and above, as the last case shows.
    const Case cases[] = {{10, 10, 1, 3}, {-10, 10, 0, 3}, {10, -10, 1, 2}, {0, 0, 0, 2}};
    for (const Case& c : cases) {
        Begin();
        Branches()->StorePosition(PosOf(topic), c.x, c.y);
        End();
        int32_t h = -1;
        int32_t v = -1;
        Branches()->GetSides(PosOf(topic), &h, &v);
        EXPECT_EQ(h, c.horizontal);
        EXPECT_EQ(v, c.vertical);
    }
    int32_t h = -1;
    int32_t v = -1;
    // Without a parent there is nothing to compare with, and the answer is the fixed pair 1 and 2.
    // Starting from -1 shows that both outputs are written even then.
    Branches()->GetSides(PosOf(Root(page)), &h, &v);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(v, 2);
}

TEST_F(BranchManagerTest, TheStoredMapsAreTheirIdPairsInKeyOrder) {
    CQPTreeItem* topic = AddTopic(main);
    const CQMBranchManagerProp* prop = Branches()->State();
    Bytes expected;
    // Each map is written as its size followed by pairs of key id and value id, the tasks first
    // and the tree items after them.
    expected.I32(static_cast<int32_t>(prop->tasks.size()));
    for (const auto& [task, branch] : prop->tasks) {
        expected.I32(task.GetObjectID()).I32(branch.GetObjectID());
    }
    expected.I32(static_cast<int32_t>(prop->treeItems.size()));
    int32_t last = -1;
    for (const auto& [item, pos] : prop->treeItems) {
        // Strictly rising ids, so the stored bytes do not depend on the order in which topics were
        // added.
        EXPECT_GT(item.GetObjectID(), last);
        last = item.GetObjectID();
        expected.I32(item.GetObjectID()).I32(pos.GetObjectID());
    }
    EXPECT_EQ(prop->tasks.size(), 3u);  // root, main idea, topic
    EXPECT_EQ(StoredBytes(*Branches()), expected.data);

    // An entry whose object is not registered under its id is written as -1.
    auto* edited = const_cast<CQMBranchManagerProp*>(prop);
    CQMBranch* branch = BranchOf(topic);
    auto entry = edited->tasks.find(hmp::mindmap::MakeRef(topic->GetTaskRef()));
    entry->second.SetUnbound(branch->GetObjectID());  // the id alone, no object
    const std::vector<uint8_t> bytes = StoredBytes(*Branches());
    // The entry is bound again before the expected bytes are built, because the loop below
    // recognises it by its object; left unbound, it would not match and no -1 would be expected.
    entry->second.Assign(branch);
    Bytes withGap;
    withGap.I32(static_cast<int32_t>(prop->tasks.size()));
    for (const auto& [task, value] : prop->tasks) {
        withGap.I32(task.GetObjectID()).I32(value.Get() == branch ? -1 : value.GetObjectID());
    }
    // Only the task part is compared: one size and three pairs, seven numbers in all. The tree
    // items that follow were not touched.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + withGap.data.size()),
              withGap.data);
}

TEST_F(BranchManagerTest, CopyingATreeItemAddsItsBranchAndPosition) {
    CQPTreeItem* topic = AddTopic(main);
    std::vector<int32_t> ids{topic->GetObjectID()};
    // The list is extended in place: the copied item's id stays first, and its branch and position
    // ids are added behind it, so that a paste finds all three.
    Branches()->OnSaveObjects(ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{topic->GetObjectID(), BranchOf(topic)->GetObjectID(),
                                         PosOf(topic)->GetObjectID()}));
}

}  // namespace
}  // namespace mindmap_test
