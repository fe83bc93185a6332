// Tree nodes and the root: structure queries, the node operations of the tree grid (insert,
// remove, move) with their undo steps, and the rows they hold.

#include <gtest/gtest.h>

#include "grid_test_support.h"

using namespace grid_test;

namespace {

// The root with children a, b, c; a has one child a1; two columns.
struct SmallTree {
    // Children are appended with -1, and a1 is the only grandchild. The tests compare raw pointers
    // against the fields set here, so each insertion's result is kept.
    SmallTree() : kernel(MakeRecordingKernel()), grid(kernel->Grid()) {
        grid->AddColumn(80, u"Name");
        grid->AddColumn(40, u"Work");
        root = grid->GetRoot();
        a = root->InsertChild(-1);
        b = root->InsertChild(-1);
        c = root->InsertChild(-1);
        a1 = a->InsertChild(0);
        // Building the tree leaves undo steps of its own. Clearing them lets a test count from
        // zero and makes an undo reach only what the test itself did.
        kernel->GetUndoManager()->ClearAll();
    }
    // Lists the direct children in index order, so one comparison checks their number, identity
    // and order together. Grandchildren are left out.
    std::vector<CZRGridControlNode*> Children(CZRGridControlNode* node) const {
        std::vector<CZRGridControlNode*> out;
        for (int32_t i = 0; i < node->GetChildCount(); ++i) {
            out.push_back(node->GetChild(i));
        }
        return out;
    }
    // This must stay declared before the grid pointer: members are initialised in declaration
    // order, and the grid's initialiser calls through the kernel. The other members are plain
    // pointers that this struct never deletes.
    std::unique_ptr<RecordingKernel> kernel;
    RecordingGrid* grid;
    CZRGridControlRoot* root = nullptr;
    CZRGridControlNode *a = nullptr, *b = nullptr, *c = nullptr, *a1 = nullptr;
};

TEST(GridNodeTest, LevelsParentsIndexesAndAncestry) {
    SmallTree t;
    ASSERT_NE(t.root, nullptr);
    EXPECT_EQ(t.root->GetLevel(), 0);
    EXPECT_EQ(t.root->GetParentNode(), nullptr);
    // Having no parent, the root answers -1 here instead of a position, and it holds no row
    // either.
    EXPECT_EQ(t.root->GetIndexInParent(), -1);
    EXPECT_EQ(t.root->GetHeldRow(), nullptr);
    EXPECT_EQ(t.a->GetLevel(), 1);
    EXPECT_EQ(t.b->GetIndexInParent(), 1);
    EXPECT_EQ(t.a1->GetLevel(), 2);
    EXPECT_EQ(t.a1->GetParentNode(), t.a);

    // Ancestry is strict: a node is not its own descendant. A null ancestor simply gives false.
    EXPECT_FALSE(t.a->IsDescendantOf(t.a));
    EXPECT_TRUE(t.a1->IsDescendantOf(t.root));
    EXPECT_TRUE(t.a1->IsDescendantOf(t.a));
    EXPECT_FALSE(t.a1->IsDescendantOf(t.b));
    EXPECT_FALSE(t.a1->IsDescendantOf(nullptr));
    for (CZRGridControlNode* n : {t.a, t.b, t.a1}) {
        EXPECT_FALSE(t.root->IsDescendantOf(n));
    }
    EXPECT_EQ(t.root->GetChild(-1), nullptr);
    EXPECT_EQ(t.root->GetChild(t.root->GetChildCount()), nullptr);
    EXPECT_EQ(t.root->GetChild(2), t.c);
    EXPECT_TRUE(t.a->IsExpanded());

    // Each node holds its own row; the all-rows list is the header row, then tree order.
    EXPECT_EQ(t.grid->GetAllRows(), (std::vector<CZRGridControlRow*>{
                                        t.grid->GetHeldRow(), t.a->GetHeldRow(), t.a1->GetHeldRow(),
                                        t.b->GetHeldRow(), t.c->GetHeldRow()}));
    // Indexes count from the header row at 0 and go depth first: a is 1, a1 is 2, b is 3 and c is
    // 4.
    EXPECT_EQ(t.a1->GetHeldRow()->GetRowIndex(), 2);
    EXPECT_EQ(t.a1->GetHeldRow()->GetContainer(), t.a1);
}

TEST(GridNodeTest, InsertingPlacesAtTheIndexOrAppendsAsOneStep) {
    SmallTree t;
    CZRGridControlNode* front = t.root->InsertChild(0);
    // With four children at this point, 99 lies past the end and appends instead of failing.
    CZRGridControlNode* tail = t.root->InsertChild(99);
    EXPECT_EQ(t.Children(t.root), (std::vector<CZRGridControlNode*>{front, t.a, t.b, t.c, tail}));
    EXPECT_EQ(front->GetParentNode(), t.root);
    ASSERT_NE(front->GetHeldRow(), nullptr);
    EXPECT_EQ(front->GetHeldRow()->GetCellCount(), 2);
    // No update bracket is open, so each of the two insertions is a step of its own and the undo
    // below takes back only the tail.
    EXPECT_EQ(t.kernel->GetUndoManager()->GetUndoCount(), 2);
    ASSERT_TRUE(t.kernel->GetUndoManager()->Undo());
    // An undone node can still be read through its old pointer. It and its row report that they
    // are no longer alive.
    EXPECT_FALSE(tail->IsAlive());
    EXPECT_FALSE(tail->GetHeldRow()->IsAlive());
    EXPECT_EQ(t.root->GetChildCount(), 4);
    // A parent that is gone takes no children.
    EXPECT_EQ(t.grid->InsertNode(tail, 0), nullptr);
    EXPECT_EQ(t.grid->InsertNode(nullptr, 0), nullptr);
}

TEST(GridNodeTest, RemovingAllChildrenGoesLastFirstInOneStepAndUndoBringsThemBack) {
    SmallTree t;
    CZRGridControlRow* a_row = t.a->GetHeldRow();
    CZRGridControlCell* a_cell = a_row->GetCell(1);
    t.grid->removed.clear();
    t.root->RemoveAllChildren();
    EXPECT_EQ(t.root->GetChildCount(), 0);
    // Only the direct children are recorded, last first. a1 is missing from the list, yet it dies
    // with its parent a, as the loop below checks.
    EXPECT_EQ(t.grid->removed, (std::vector<CZRGridControlNode*>{t.c, t.b, t.a}));
    EXPECT_EQ(t.kernel->GetUndoManager()->GetUndoCount(), 1);
    for (CZRGridControlNode* n : {t.a, t.b, t.c, t.a1}) {
        EXPECT_FALSE(n->IsAlive());
        EXPECT_FALSE(n->GetHeldRow()->IsAlive());
    }
    EXPECT_FALSE(a_cell->IsAlive());
    EXPECT_EQ(t.grid->GetAllRows().size(), 1u);  // only the header row is left

    ASSERT_TRUE(t.kernel->GetUndoManager()->Undo());
    EXPECT_EQ(t.Children(t.root), (std::vector<CZRGridControlNode*>{t.a, t.b, t.c}));
    EXPECT_TRUE(t.a->IsAlive());
    EXPECT_TRUE(a_row->IsAlive());
    EXPECT_TRUE(a_cell->IsAlive());
    // Undo revives the same objects and builds no copies, so pointers taken before the removal are
    // valid again, down to the single cell.
    EXPECT_EQ(a_row->GetCell(1), a_cell);
    EXPECT_TRUE(t.a1->IsAlive());
    EXPECT_EQ(t.a1->GetParentNode(), t.a);
}

TEST(GridNodeTest, RemovingANodeTakesItsSubtreeAndNothingOfItIsStored) {
    SmallTree t;
    const int32_t before = LiveCount(*t.kernel);
    t.root->RemoveChild(0);  // a, its row and cells, and a1 with its row and cells
    EXPECT_FALSE(t.a1->IsAlive());
    // Two nodes go, each with itself, one row and two cells, which makes 2 x 4 = 8 live objects
    // fewer.
    EXPECT_EQ(LiveCount(*t.kernel), before - 2 * (1 + 1 + 2));
    EXPECT_EQ(t.Children(t.root), (std::vector<CZRGridControlNode*>{t.b, t.c}));
    // Out of range: nothing.
    t.root->RemoveChild(2);
    t.root->RemoveChild(-1);
    EXPECT_EQ(t.root->GetChildCount(), 2);

    auto loaded = MakeKernel();
    ASSERT_TRUE(Load(*loaded, Store(*t.kernel)));
    // The translation is looked up with the IDs the objects had in the storing kernel. Finding b
    // in it shows that the lookup works, so the missing IDs of a and a1 mean they were not stored.
    const auto& saved = loaded->GetObjectManager()->GetIDTranslation();
    for (CZRGridControlNode* gone : {t.a, t.a1}) {
        EXPECT_EQ(saved.count(gone->GetObjectID()), 0u);
        EXPECT_EQ(saved.count(gone->GetHeldRow()->GetObjectID()), 0u);
    }
    EXPECT_EQ(saved.count(t.b->GetObjectID()), 1u);
    EXPECT_EQ(loaded->GetGridControl()->GetRoot()->GetChildCount(), 2);
}

TEST(GridNodeTest, MoveNodeWithinAParentAndToAnother) {
    SmallTree t;
    CZRGridControlNode* d = t.root->InsertChild(-1);  // a, b, c, d
    t.kernel->GetUndoManager()->ClearAll();

    t.b->MoveTo(t.root, 3);  // index 1 to 3: between the former 2 and 3
    EXPECT_EQ(t.Children(t.root), (std::vector<CZRGridControlNode*>{t.a, t.c, t.b, d}));
    // The target index is counted with b still in its old place. Taking b out of index 1 shifts
    // the later nodes down by one, so a target of 3 ends up as index 2.
    EXPECT_EQ(t.b->GetIndexInParent(), 2);
    EXPECT_EQ(t.kernel->GetUndoManager()->GetUndoCount(), 1);

    t.b->MoveTo(t.root, 2);  // to its own index: nothing
    t.b->MoveTo(t.root, 5);  // above the child count: nothing
    t.b->MoveTo(t.root, -1);
    EXPECT_EQ(t.Children(t.root), (std::vector<CZRGridControlNode*>{t.a, t.c, t.b, d}));
    EXPECT_EQ(t.kernel->GetUndoManager()->GetUndoCount(), 1);

    // A target equal to the child count, here 4, is the highest one accepted. a leaves index 0 and
    // ends at 3.
    t.a->MoveTo(t.root, 4);  // to the end
    EXPECT_EQ(t.Children(t.root), (std::vector<CZRGridControlNode*>{t.c, t.b, d, t.a}));
    d->MoveTo(t.root, 0);  // backwards
    EXPECT_EQ(t.Children(t.root), (std::vector<CZRGridControlNode*>{d, t.c, t.b, t.a}));

    // Under another parent; the level follows.
    t.c->MoveTo(t.a1, 0);
    EXPECT_EQ(t.c->GetParentNode(), t.a1);
    EXPECT_EQ(t.c->GetLevel(), 3);
    EXPECT_EQ(t.Children(t.root), (std::vector<CZRGridControlNode*>{d, t.b, t.a}));
    // This takes back only the last move, and c returns to its former index 1, not to the end of
    // the root's children.
    ASSERT_TRUE(t.kernel->GetUndoManager()->Undo());
    EXPECT_EQ(t.c->GetParentNode(), t.root);
    EXPECT_EQ(t.Children(t.root), (std::vector<CZRGridControlNode*>{d, t.c, t.b, t.a}));
    EXPECT_EQ(t.a1->GetChildCount(), 0);
}

TEST(GridNodeTest, ANodeNeverMovesIntoItsOwnSubtreeAndTheRootNeverMoves) {
    SmallTree t;
    const int32_t steps = t.kernel->GetUndoManager()->GetUndoCount();
    // Accepting this would make a its own ancestor and cut the loop of a and a1 off from the root.
    t.a->MoveTo(t.a1, 0);
    // IsDescendantOf is false for the node itself, so a check for descendants alone would not
    // refuse this move.
    t.a->MoveTo(t.a, 0);
    t.root->MoveTo(t.b, 0);
    t.grid->MoveNode(nullptr, t.root, 0);
    t.grid->MoveNode(t.b, nullptr, 0);
    EXPECT_EQ(t.a->GetParentNode(), t.root);
    EXPECT_EQ(t.a1->GetParentNode(), t.a);
    EXPECT_EQ(t.root->GetParentNode(), nullptr);
    // Refused moves must leave no empty undo steps behind.
    EXPECT_EQ(t.kernel->GetUndoManager()->GetUndoCount(), steps);
    EXPECT_EQ(t.a1->GetLevel(), 2);
}

TEST(GridNodeTest, NodeOperationsInOneBracketAreOneStepAndACancelLeavesTheTree) {
    SmallTree t;
    CZRGridControlContext* context = t.kernel->GetContext();
    const int32_t live = LiveCount(*t.kernel);
    context->BeginUpdate();
    CZRGridControlNode* n = t.b->InsertChild(-1);
    n->InsertChild(-1);
    // The bracket mixes new nodes with the move of an existing one, so the cancel has to drop the
    // first and put the second back under the root.
    t.c->MoveTo(t.b, 0);
    context->CancelUpdate();
    EXPECT_EQ(t.Children(t.root), (std::vector<CZRGridControlNode*>{t.a, t.b, t.c}));
    EXPECT_EQ(t.b->GetChildCount(), 0);
    EXPECT_EQ(LiveCount(*t.kernel), live);
    EXPECT_FALSE(t.kernel->GetUndoManager()->CanUndo());

    context->BeginUpdate();
    t.b->InsertChild(-1);
    t.c->MoveTo(t.b, 0);
    context->EndUpdate();
    // The insertion and the move share a bracket and so become one step, unlike the separate
    // insertions in the test above.
    EXPECT_EQ(t.kernel->GetUndoManager()->GetUndoCount(), 1);
    EXPECT_EQ(t.b->GetChildCount(), 2);
    EXPECT_EQ(t.grid->GetAllRows().size(), 6u);  // header, a, a1, b, c, the new node
}

}  // namespace
