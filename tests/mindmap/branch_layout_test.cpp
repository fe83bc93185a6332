// Branch layout: arranging the main topics, sorting sub-branches into the outline, following
// size changes, re-sorting after moves and balancing the main idea's sides for a new topic.
//
// Unless a test says otherwise the main idea stands at (0, 0) with a 100 x 40 box, Hs 50 and
// Vs 20, direction 0 and sort kind 0; its centre line is y 20.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mind_map_fixture.h"

namespace mindmap_test {
namespace {

constexpr int32_t kMirrorAttachedShapes = 0x20207;

class BranchLayoutTest : public MindMapFixture {
protected:
    void SetUp() override {
        page = AddPage();
        main = AddTopic(Root(page));
        SetBox(main, 0, 0, 100, 40);
        BranchOf(main)->SetHorizontalSpacing(50);
        BranchOf(main)->SetVerticalSpacing(20);
        undo.ClearAll();
        log.Clear();
    }

    // Sizes and places a topic in one step, without any layout.
    void SetBox(CQPTreeItem* item, double x, double y, double width, double height) {
        Begin();
        BranchOf(item)->SetSize(width, height);
        Branches()->StorePosition(PosOf(item), x, y);
        End();
    }
    CQPTreeItem* AddBox(CQPTreeItem* parent, double x, double y, double width, double height,
                        const std::u16string& name = u"") {
        CQPTreeItem* item = AddTopic(parent);
        SetBox(item, x, y, width, height);
        if (!name.empty()) {
            item->GetTaskRef()->SetName(name);
        }
        return item;
    }
    CZRPoint At(CQPTreeItem* item) { return PosOf(item)->GetPosition(); }

    // The names of the item's children in outline order, and checks that the child tasks
    // follow the same order.
    std::vector<std::u16string> ChildNames(CQPTreeItem* item) {
        std::vector<std::u16string> names;
        CQPTask* task = item->GetTaskRef();
        EXPECT_EQ(task->GetChildCount(), item->GetChildCount());
        for (int32_t i = 0; i < item->GetChildCount(); ++i) {
            names.push_back(item->GetChildItem(i)->GetTaskRef()->GetName());
            EXPECT_EQ(task->GetChildTask(i), item->GetChildItem(i)->GetTaskRef());
        }
        return names;
    }
    std::u16string Joined(CQPTreeItem* item) {
        std::u16string joined;
        for (const std::u16string& name : ChildNames(item)) {
            joined += name;
        }
        return joined;
    }

    CQPProject* page = nullptr;
    CQPTreeItem* main = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Arrange

// Five leaf topics T0..T4 of heights 10 to 50 and widths 60 to 100. A right topic stands at
// x = 100 + 50 = 150, a left one at x = 0 - 50 - width.
constexpr double kTopicHeight[5] = {10, 20, 30, 40, 50};
constexpr double kTopicWidth[5] = {60, 70, 80, 90, 100};

struct ArrangeCase {
    int32_t direction;
    int32_t style;
    struct {
        char side;
        double y;
    } topic[5];
};

// Direction 0, style 0: T0 and T1 right, centred on 20 (spans -5..5 and 25..45); T4, T3, T2
// left from the top, centred on 20 (-60..-10, 10..50, 70..100).
const ArrangeCase kArrangeCases[] = {
    {0, 0, {{'R', -5}, {'R', 25}, {'L', 70}, {'L', 10}, {'L', -60}}},
    {0, 1, {{'R', 30}, {'L', 35}, {'L', -15}, {'R', -100}, {'R', -40}}},
    {0, 2, {{'L', -5}, {'L', 25}, {'R', 70}, {'R', 10}, {'R', -60}}},
    {0, 3, {{'L', 30}, {'R', 35}, {'R', -15}, {'L', -100}, {'L', -40}}},
    {0, 4, {{'R', -5}, {'R', 25}, {'L', -60}, {'L', -10}, {'L', 50}}},
    {0, 5, {{'L', -5}, {'L', 25}, {'R', -60}, {'R', -10}, {'R', 50}}},
    {1, 0, {{'R', -95}, {'R', -65}, {'R', -25}, {'R', 25}, {'R', 85}}},
    {1, 1, {{'R', 30}, {'R', 60}, {'R', -150}, {'R', -100}, {'R', -40}}},
    {1, 2, {{'R', 125}, {'R', 85}, {'R', 35}, {'R', -25}, {'R', -95}}},
    {1, 3, {{'R', 125}, {'R', 85}, {'R', 35}, {'R', -25}, {'R', -95}}},
    {1, 4, {{'R', -95}, {'R', -65}, {'R', -25}, {'R', 25}, {'R', 85}}},
    {1, 5, {{'R', -95}, {'R', -65}, {'R', -25}, {'R', 25}, {'R', 85}}},
    {2, 0, {{'L', 125}, {'L', 85}, {'L', 35}, {'L', -25}, {'L', -95}}},
    {2, 1, {{'L', 125}, {'L', 85}, {'L', 35}, {'L', -25}, {'L', -95}}},
    {2, 2, {{'L', -95}, {'L', -65}, {'L', -25}, {'L', 25}, {'L', 85}}},
    {2, 3, {{'L', 30}, {'L', 60}, {'L', -150}, {'L', -100}, {'L', -40}}},
    {2, 4, {{'L', -95}, {'L', -65}, {'L', -25}, {'L', 25}, {'L', 85}}},
    {2, 5, {{'L', -95}, {'L', -65}, {'L', -25}, {'L', 25}, {'L', 85}}},
    {3, 0, {{'R', 20}, {'R', 50}, {'L', 150}, {'L', 90}, {'L', 20}}},
    {3, 1, {{'R', 20}, {'R', 50}, {'L', 150}, {'L', 90}, {'L', 20}}},
    {3, 2, {{'L', 20}, {'L', 50}, {'R', 150}, {'R', 90}, {'R', 20}}},
    {3, 3, {{'L', 20}, {'L', 50}, {'R', 150}, {'R', 90}, {'R', 20}}},
    {3, 4, {{'R', 20}, {'R', 50}, {'L', 20}, {'L', 70}, {'L', 130}}},
    {3, 5, {{'L', 20}, {'L', 50}, {'R', 20}, {'R', 70}, {'R', 130}}},
    {4, 0, {{'R', -30}, {'R', 0}, {'L', -10}, {'L', -70}, {'L', -140}}},
    {4, 1, {{'R', -30}, {'R', 0}, {'L', -10}, {'L', -70}, {'L', -140}}},
    {4, 2, {{'L', -30}, {'L', 0}, {'R', -10}, {'R', -70}, {'R', -140}}},
    {4, 3, {{'R', 10}, {'R', -30}, {'L', -140}, {'L', -90}, {'L', -30}}},
    {4, 4, {{'R', -30}, {'R', 0}, {'L', -140}, {'L', -90}, {'L', -30}}},
    {4, 5, {{'L', -30}, {'L', 0}, {'R', -140}, {'R', -90}, {'R', -30}}},
};

TEST_F(BranchLayoutTest, ArrangePutsEachTopicOnTheSideAndAtTheHeightOfItsDirectionAndStyle) {
    std::vector<CQPTreeItem*> topics;
    for (int i = 0; i < 5; ++i) {
        topics.push_back(AddBox(main, 400, 400 + 100 * i, kTopicWidth[i], kTopicHeight[i]));
    }
    for (const ArrangeCase& c : kArrangeCases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction << " style " << c.style);
        Branches()->Arrange(PosOf(main), c.direction, c.style);
        EXPECT_EQ(BranchOf(main)->GetDirection(), c.direction);
        for (int i = 0; i < 5; ++i) {
            const bool left = c.topic[i].side == 'L';
            EXPECT_EQ(At(topics[i]).x, left ? -50 - kTopicWidth[i] : 150.0) << "T" << i;
            EXPECT_EQ(At(topics[i]).y, c.topic[i].y) << "T" << i;
            EXPECT_EQ(BranchOf(topics[i])->GetDirection(), left ? 2 : 1) << "T" << i;
        }
        // The main idea itself never moves.
        EXPECT_EQ(At(main).x, 0.0);
        EXPECT_EQ(At(main).y, 0.0);
    }
}

TEST_F(BranchLayoutTest, ArrangeCentresAnOpenTopicOnItsSubtreeAndMovesACollapsedOneAsABlock) {
    // T0 is collapsed and stands left of the main idea with its hidden child further left;
    // T1 is open with two children. Direction 1 puts both on the right.
    CQPTreeItem* t0 = AddBox(main, -200, 0, 60, 10);
    CQPTreeItem* hidden = AddBox(t0, -300, 30, 40, 200);
    CQPTreeItem* t1 = AddBox(main, 150, 0, 70, 20);
    CQPTreeItem* a = AddBox(t1, 0, 0, 40, 30);
    CQPTreeItem* b = AddBox(t1, 0, 0, 40, 30);
    BranchOf(t1)->SetVerticalSpacing(10);
    BranchOf(t1)->SetHorizontalSpacing(20);
    PosOf(t0)->SetSubBranchesShown(false);
    log.Clear();

    Branches()->Arrange(PosOf(main), 1, 0);
    // Laid out from 0: T0 is one block of its own height, 0..10 (its tall hidden child counts
    // for nothing); T1's sub-tree starts at 10 + Vs 20 = 30: a 30..60, b 70..100, with T1
    // centred at 55..75; total 100, centred on 20: shift -30.
    EXPECT_EQ(At(t0).x, 150.0);
    EXPECT_EQ(At(t0).y, -30.0);
    EXPECT_EQ(At(t1).x, 150.0);
    EXPECT_EQ(At(t1).y, 25.0);
    EXPECT_EQ(At(a).x, 150 + 70 + 20.0);
    EXPECT_EQ(At(a).y, 0.0);
    EXPECT_EQ(At(b).y, 40.0);
    // The hidden child moved with T0 (by +350, -30) and, since T0 crossed the main idea, was
    // mirrored about it: from 60 left of T0 to 60 right of it.
    EXPECT_EQ(At(hidden).y, 0.0);
    EXPECT_EQ(At(hidden).x, 150 + 60 + 60.0);
    EXPECT_GE(log.Count(kMirrorAttachedShapes), 1);
    EXPECT_EQ(BranchOf(t0)->GetDirection(), 1);
    EXPECT_EQ(BranchOf(a)->GetDirection(), 1);
}

TEST_F(BranchLayoutTest, ArrangeOutsideTheTableStoresOnlyTheDirectionAndUndoTakesItAllBack) {
    CQPTreeItem* t0 = AddBox(main, 333, 44, 60, 10);
    CQPTreeItem* t1 = AddBox(main, 333, 88, 60, 10);
    struct Case {
        int32_t direction, style;
    };
    for (const Case c : {Case{0, 6}, Case{2, 99}, Case{7, 0}, Case{-1, 0}}) {
        SCOPED_TRACE(testing::Message() << c.direction << "/" << c.style);
        Branches()->Arrange(PosOf(main), c.direction, c.style);
        EXPECT_EQ(BranchOf(main)->GetDirection(), c.direction);
        EXPECT_EQ(At(t0).y, 44.0);
        EXPECT_EQ(At(t1).y, 88.0);
    }
    Branches()->Arrange(PosOf(main), 0, 0);
    undo.ClearAll();

    Branches()->Arrange(PosOf(main), 2, 0);
    ASSERT_NE(At(t0).x, 150.0);
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(BranchOf(main)->GetDirection(), 0);
    EXPECT_EQ(At(t0).x, 150.0);
    // Direction 0, style 0 had T0 alone on the right and T1 alone on the left, each centred on
    // the centre line: 20 - 10 / 2.
    EXPECT_EQ(At(t0).y, 15.0);
    EXPECT_EQ(At(t1).x, -110.0);
    EXPECT_EQ(At(t1).y, 15.0);
    EXPECT_EQ(BranchOf(t1)->GetDirection(), 2);
    EXPECT_FALSE(undo.CanUndo());
}

// ---------------------------------------------------------------------------------------------
// Sorting

TEST_F(BranchLayoutTest, PositionKindsOrderTopicsAroundTheMainIdea) {
    // Around the main idea's corner (0, 0):
    //        D(-100,-50)  |  E(100,-100)
    //                     |  A(100,-50)
    //   ------------------+------------------
    //        C(-100, 50)  |G(0,10)  B(100,50)
    //        F(-100,100)  |
    // G lies exactly at the main idea's x, which counts as the right side.
    struct Place {
        const char16_t* name;
        double x, y;
    };
    const Place places[] = {{u"A", 100, -50},  {u"B", 100, 50},   {u"C", -100, 50},
                            {u"D", -100, -50}, {u"E", 100, -100}, {u"F", -100, 100},
                            {u"G", 0, 10}};
    for (const Place& p : places) {
        AddBox(main, p.x, p.y, 20, 10, p.name);
    }
    struct Case {
        int32_t kind;
        const char16_t* order;
    };
    const Case cases[] = {
        {0, u"EAGBFCD"},  // clockwise from the top right
        {1, u"GBFCDEA"},  // below first, clockwise; above: left upwards, then right downwards
        {2, u"DCFBGAE"},  // kind 0 backwards
        {3, u"CFBGAED"},  // below first in kind 2 order, then above backwards
        {4, u"EAGBDCF"},  // right before left, each downwards
        {5, u"DCFEAGB"},  // left before right, each downwards
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Branches()->SortSubBranches(PosOf(main), c.kind, 1, 0);
        EXPECT_EQ(Joined(main), std::u16string(c.order));
    }
}

TEST_F(BranchLayoutTest, LeadingNumbersCompareByValueAndComeBeforePlainNames) {
    for (const char16_t* name : {u"apple", u"10 a", u"pear", u"99999999999999999999 Review", u"2 b",
                                 u"100000000000000000000 big", u"007 bond"}) {
        AddBox(main, 150, 0, 20, 10, name);
    }
    Branches()->SortSubBranches(PosOf(main), 6, 1, 0);
    EXPECT_EQ(ChildNames(main), (std::vector<std::u16string>{
                                    u"2 b", u"007 bond", u"10 a", u"99999999999999999999 Review",
                                    u"100000000000000000000 big", u"apple", u"pear"}));
    // Descending turns the numbers round only: names without one stay last and ascending.
    Branches()->SortSubBranches(PosOf(main), 6, 1, 1);
    EXPECT_EQ(ChildNames(main), (std::vector<std::u16string>{
                                    u"100000000000000000000 big", u"99999999999999999999 Review",
                                    u"10 a", u"007 bond", u"2 b", u"apple", u"pear"}));
}

TEST_F(BranchLayoutTest, TextSortReordersTheOutlineByPlainTextAndUndoRestoresIt) {
    CQPTreeItem* cherry = AddBox(main, 150, 0, 20, 10, u"cherry");
    AddBox(main, 150, 50, 20, 10, u"{\\rtf1\\ansi {\\b banana}\\par}");
    AddBox(main, 150, 100, 20, 10, u"apple");
    AddBox(cherry, 200, 0, 20, 10, u"z");
    AddBox(cherry, 200, 50, 20, 10, u"y");
    undo.ClearAll();

    // Depth 1: one level only. The RTF name sorts as "banana", not by its "{\rtf".
    Branches()->SortSubBranches(PosOf(main), 7, 1, 0);
    EXPECT_EQ(Joined(main), u"apple{\\rtf1\\ansi {\\b banana}\\par}cherry");
    EXPECT_EQ(Joined(cherry), u"zy");
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(Joined(main), u"cherry{\\rtf1\\ansi {\\b banana}\\par}apple");
    EXPECT_FALSE(undo.CanUndo());

    // Depth -1: every level, in one step.
    Branches()->SortSubBranches(PosOf(main), 7, -1, 1);
    EXPECT_EQ(ChildNames(main).front(), u"cherry");
    EXPECT_EQ(ChildNames(main).back(), u"apple");
    EXPECT_EQ(Joined(cherry), u"zy");
    Branches()->SortSubBranches(PosOf(main), 7, -1, 0);
    EXPECT_EQ(Joined(cherry), u"yz");
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(Joined(cherry), u"zy");
}

TEST_F(BranchLayoutTest, CompletionAndPrioritySortBothWays) {
    struct Topic {
        const char16_t* name;
        double complete;
        std::vector<int32_t> symbols;
    };
    // Priorities: none -1, 99 gives 0, the last of 90-98 counts (90 gives 1), 92 gives 3,
    // 98 gives 9.
    const Topic topics[] = {{u"a", 0.5, {92}},
                            {u"b", 0.1, {}},
                            {u"c", 1.0, {94, 90}},
                            {u"d", 0.0, {98}},
                            {u"e", 0.25, {99}}};
    for (const Topic& t : topics) {
        CQPTreeItem* item = AddBox(main, 150, 0, 20, 10, t.name);
        item->GetTaskRef()->SetComplete(t.complete);
        for (int32_t symbol : t.symbols) {
            BranchOf(item)->AddSymbol(symbol, -1);
        }
    }
    struct Case {
        int32_t kind, order;
        const char16_t* expected;
    };
    const Case cases[] = {{8, 0, u"dbeac"}, {8, 1, u"caebd"}, {9, 0, u"becad"}, {9, 1, u"daceb"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << "/" << c.order);
        Branches()->SortSubBranches(PosOf(main), c.kind, 1, c.order);
        EXPECT_EQ(Joined(main), std::u16string(c.expected));
    }
}

TEST_F(BranchLayoutTest, AMoveWithoutKeepOrderResortsTheOutline) {
    CQPTreeItem* a = AddBox(main, 150, 0, 20, 10, u"a");
    CQPTreeItem* b = AddBox(main, 150, 100, 20, 10, u"b");
    CQPTreeItem* b1 = AddBox(b, 200, 100, 20, 10, u"1");
    CQPTreeItem* b2 = AddBox(b, 200, 150, 20, 10, u"2");
    undo.ClearAll();

    // Kept order: nothing changes in the outline.
    PosOf(a)->MoveTo(150, 200, false, false, true);
    EXPECT_EQ(Joined(main), u"ab");
    // Re-sorted: a is now below b on the right side, kind 0 orders downwards.
    PosOf(a)->MoveTo(150, 300, false, false, false);
    EXPECT_EQ(Joined(main), u"ba");
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(Joined(main), u"ab");
    EXPECT_EQ(At(a).y, 200.0);

    // A sub-topic re-sorts its own siblings.
    PosOf(b2)->MoveTo(200, 50, false, false, false);
    EXPECT_EQ(Joined(b), u"21");
    EXPECT_EQ(At(b1).y, 100.0);
}

// ---------------------------------------------------------------------------------------------
// Size changes

TEST_F(BranchLayoutTest, WideningFollowsTheDirection) {
    CQPTreeItem* left = AddBox(main, -110, 0, 60, 20);
    CQPTreeItem* leftSub = AddBox(left, -200, 0, 40, 20);
    CQPTreeItem* right = AddBox(main, 150, 0, 60, 20);
    struct Case {
        int32_t direction;
        double mainX, leftX, leftSubX, rightX;
    };
    // The main idea grows from 100 to 120 wide.
    const Case cases[] = {
        {0, -10, -120, -210, 160},  // centre stays: 10 each way, the sides 10 outwards
        {1, 0, -90, -180, 170},     // left edge stays: the sub-branches follow the right edge
        {2, -20, -130, -220, 130},  // right edge stays: everything goes 20 left
        {3, 0, -110, -200, 150},    // nothing
        {4, 0, -110, -200, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        SetBox(main, 0, 0, 100, 40);
        SetBox(left, -110, 0, 60, 20);
        SetBox(leftSub, -200, 0, 40, 20);
        SetBox(right, 150, 0, 60, 20);
        BranchOf(main)->SetDirection(c.direction);
        undo.ClearAll();
        Branches()->AdjustAfterResize(page, PosOf(main), CZRSize(100, 40), CZRSize(120, 40));
        EXPECT_EQ(At(main).x, c.mainX);
        EXPECT_EQ(At(left).x, c.leftX);
        EXPECT_EQ(At(leftSub).x, c.leftSubX);
        EXPECT_EQ(At(right).x, c.rightX);
        if (c.direction <= 2) {
            ASSERT_TRUE(undo.Undo());
            EXPECT_EQ(At(main).x, 0.0);
            EXPECT_EQ(At(left).x, -110.0);
            EXPECT_EQ(At(right).x, 150.0);
            EXPECT_FALSE(undo.CanUndo());
        }
    }
}

TEST_F(BranchLayoutTest, ATallerBranchPushesItsSiblingsApartUnlessLayoutIsSuppressed) {
    CQPTreeItem* topic = AddBox(main, 150, 0, 60, 20);
    CQPTreeItem* upper = AddBox(topic, 250, 0, 40, 20);
    CQPTreeItem* lower = AddBox(topic, 250, 30, 40, 20);
    BranchOf(topic)->SetVerticalSpacing(10);

    BranchOf(upper)->SetSize(40, 40);
    Branches()->AdjustAfterResize(page, PosOf(upper), CZRSize(40, 20), CZRSize(40, 40));
    // upper now ends at 40; lower keeps a gap of 10 below it.
    EXPECT_EQ(At(lower).y, 50.0);
    EXPECT_EQ(At(upper).y, 0.0);

    // Shrinking pushes nothing back.
    SetBox(lower, 250, 30, 40, 20);
    BranchOf(upper)->SetSize(40, 30);
    Branches()->AdjustAfterResize(page, PosOf(upper), CZRSize(40, 40), CZRSize(40, 30));
    EXPECT_EQ(At(lower).y, 30.0);

    Branches()->SetLayoutSuppressed(true);
    BranchOf(main)->SetSize(120, 60);
    Branches()->AdjustAfterResize(page, PosOf(main), CZRSize(100, 40), CZRSize(120, 60));
    Branches()->AdjustAfterResize(page, PosOf(upper), CZRSize(40, 10), CZRSize(40, 90));
    EXPECT_EQ(At(main).x, 0.0);
    EXPECT_EQ(At(topic).x, 150.0);
    EXPECT_EQ(At(lower).y, 30.0);
}

// ---------------------------------------------------------------------------------------------
// Moving lists

TEST_F(BranchLayoutTest, MoveListLeavesOutTheEndsAndUnplacedEntriesWhenAsked) {
    std::vector<CQMBranchPos*> list;
    for (int i = 0; i < 4; ++i) {
        list.push_back(PosOf(AddBox(main, 150, 10.0 * i, 20, 10)));
    }
    CQMBranchPos* sub = PosOf(AddBox(main->GetChildItem(1), 200, 10, 20, 10));
    list[2]->SetPlaced(false);
    undo.ClearAll();

    Branches()->MoveList(list, 5, 100, true, true, true);
    // Only the second entry moves (the first and last are skipped, the third is not placed);
    // its sub-tree goes with it.
    EXPECT_EQ(list[0]->GetY(), 0.0);
    EXPECT_EQ(list[1]->GetY(), 110.0);
    EXPECT_EQ(list[1]->GetX(), 155.0);
    EXPECT_EQ(sub->GetY(), 110.0);
    EXPECT_EQ(list[2]->GetY(), 20.0);
    EXPECT_EQ(list[3]->GetY(), 30.0);

    Branches()->MoveList(list, 0, 1, false, false, false);
    EXPECT_EQ(list[0]->GetY(), 1.0);
    EXPECT_EQ(list[2]->GetY(), 21.0);
    EXPECT_EQ(list[3]->GetY(), 31.0);
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(list[0]->GetY(), 0.0);
    EXPECT_EQ(list[1]->GetY(), 110.0);
}

// ---------------------------------------------------------------------------------------------
// New main topics

TEST_F(BranchLayoutTest, ANewMainTopicOnTheFullerSideSendsTheLastRightTopicLeft) {
    // Outline A, B, C: A and B right, C left. The new topic goes in after A.
    CQPTreeItem* a = AddBox(main, 150, 20, 60, 20, u"A");
    CQPTreeItem* b = AddBox(main, 150, 60, 60, 20, u"B");
    CQPTreeItem* c = AddBox(main, -110, 20, 60, 20, u"C");
    BranchOf(a)->SetDirection(1);
    BranchOf(b)->SetDirection(1);
    BranchOf(c)->SetDirection(2);
    undo.ClearAll();

    auto* added =
        dynamic_cast<CQMBranchPos*>(Branches()->AddBranch(PosOf(main), 0, 0, true, PosOf(a)));
    ASSERT_NE(added, nullptr);
    CQPTreeItem* n = added->GetTreeItemObject();
    // 1. The new 50 x 50 topic goes after A, overlapping: y = 20 + (20 + 50) / 2 - 1 = 54,
    //    and pushes A and B above it (A to -26, B to 14).
    // 2. The last right topic in outline order (A, new, B) is B: it goes after C, the first left
    //    topic, at y = 20 + (20 + 20) / 2 - 1 = 39, right-aligned with C; C moves up to -1.
    // 3. The right side (A and the new topic) moves down by (20 + 20) / 2 = 20.
    EXPECT_EQ(At(n).x, 150.0);
    EXPECT_EQ(At(n).y, 74.0);
    EXPECT_EQ(At(a).y, -6.0);
    EXPECT_GT(At(n).y, At(a).y);
    EXPECT_EQ(At(b).x, -110.0);
    EXPECT_EQ(At(b).y, 39.0);
    EXPECT_EQ(At(c).y, -1.0);
    EXPECT_GT(At(b).y, At(c).y);
    EXPECT_EQ(BranchOf(b)->GetDirection(), 2);
    EXPECT_FALSE(PosOf(b)->IsPlacedByLayout());
    // Placing keeps the outline order.
    EXPECT_EQ(ChildNames(main)[0], u"A");
    EXPECT_EQ(ChildNames(main)[2], u"B");

    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(At(b).x, 150.0);
    EXPECT_EQ(At(b).y, 60.0);
    EXPECT_EQ(At(c).y, 20.0);
    EXPECT_EQ(main->GetChildCount(), 3);
}

TEST_F(BranchLayoutTest, ANewMainTopicBalancesTheSidesByTheSortKind) {
    // Outline A, B, C with A and B on one side at y 20 and 60 and C alone on the other; a
    // 50 x 50 topic is added after A. Each row gives where the four end up.
    struct Spot {
        double x, y;
    };
    struct Case {
        int32_t kind;
        bool abLeft;  // A and B left, C right
        Spot added, a, b, c;
    };
    const Case cases[] = {
        // After A, overlapping (54); A and B pushed above it. The last right topic, B, goes
        // after C (39, C pushed up to -1); the right side moves down by 20.
        {0, false, {150, 74}, {150, -6}, {-110, 39}, {-110, -1}},
        // The mirror image for kind 2, except that the left side moves up by 20.
        {2, true, {-100, 34}, {-110, -46}, {150, 39}, {150, -1}},
        // Kind 4: the last of the right side, B, goes before C (1, C pushed down to 41); the
        // right side moves up by 20.
        {4, false, {150, 34}, {150, -46}, {-110, 1}, {-110, 41}},
        // Kind 5: the first of the right side, A, goes after C; the right side moves up by 20.
        {5, false, {150, 34}, {-110, 39}, {150, -6}, {-110, -1}},
        // Kind 1: nothing on the right lies above the main idea, so nothing changes sides; the
        // topic goes below A's sub-tree (40 + 20) and pushes A and B up.
        {1, false, {150, 60}, {150, -20}, {150, 20}, {-110, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        SetUp();
        BranchOf(main)->SetSortKind(c.kind);
        const double ab = c.abLeft ? -110 : 150;
        CQPTreeItem* a = AddBox(main, ab, 20, 60, 20);
        CQPTreeItem* b = AddBox(main, ab, 60, 60, 20);
        CQPTreeItem* cc = AddBox(main, c.abLeft ? 150 : -110, 20, 60, 20);
        auto* added =
            dynamic_cast<CQMBranchPos*>(Branches()->AddBranch(PosOf(main), 0, 0, true, PosOf(a)));
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->GetX(), c.added.x);
        EXPECT_EQ(added->GetY(), c.added.y);
        EXPECT_EQ(At(a).x, c.a.x);
        EXPECT_EQ(At(a).y, c.a.y);
        EXPECT_EQ(At(b).x, c.b.x);
        EXPECT_EQ(At(b).y, c.b.y);
        EXPECT_EQ(At(cc).x, c.c.x);
        EXPECT_EQ(At(cc).y, c.c.y);
    }
}

TEST_F(BranchLayoutTest, ANewMainTopicKeepsItsPlaceWhenSortedByContent) {
    for (int32_t kind = 6; kind <= 9; ++kind) {
        SCOPED_TRACE(kind);
        BranchOf(main)->SetSortKind(kind);
        AddBox(main, 150, 20, 60, 20);
        AddBox(main, -110, 20, 60, 20);
        CQPTreeItem* added = AddBox(main, 300, 300, 50, 50);
        EXPECT_TRUE(Branches()->PlaceBranch(PosOf(added), nullptr, nullptr));
        EXPECT_EQ(At(added).x, 300.0);
        EXPECT_EQ(At(added).y, 300.0);
    }
    // Kind 0 places the same topic after its sibling.
    BranchOf(main)->SetSortKind(0);
    CQPTreeItem* added = AddBox(main, 300, 300, 50, 50);
    EXPECT_TRUE(Branches()->PlaceBranch(PosOf(added), nullptr, nullptr));
    EXPECT_NE(At(added).y, 300.0);
}

}  // namespace
}  // namespace mindmap_test
