// Drawings, their storage and layers: geometry with its messages and repaints, visibility,
// children and zones, hit precedence, deletion and undo with the listener wiring, styles,
// painting through the recording painter, copies and the archive form with damaged input.

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "drawing/drawing.h"
#include "drawing/inner_message.h"
#include "drawing/layer.h"
#include "drawing/style_manager.h"
#include "drawing_fixture.h"
#include "tests/support/recording_graphics.h"

namespace hmp::drawing::test {
namespace {

// --- storage and layers ---------------------------------------------------------------------

TEST(DrawingStorage, ReordersAndHitsInZOrder) {
    DrawingKernel k;
    CZRDLayer* layer = k.NewLayer();
    EXPECT_TRUE(layer->IsVisible());
    EXPECT_TRUE(layer->IsSelectable());
    Box* a = k.NewBox(0, 0, 10, 10);
    Box* b = k.NewBox(5, 5, 10, 10);  // overlaps a
    Box* c = k.NewBox(100, 0, 10, 10);
    for (Box* box : {a, b, c}) {
        // SetLayer answers the layer's object id on success and -1 on refusal, so a result of zero
        // or more means the box was taken in.
        EXPECT_GE(box->SetLayer(layer), 0);
    }
    ASSERT_EQ(layer->GetDrawings(), (std::vector<CZRDDrawing*>{a, b, c}));

    // One row of the table below. The action is a plain function pointer, so its lambda cannot
    // capture anything and gets the layer and drawing as arguments. The order holds indices into
    // the boxes array, not object ids.
    struct Step {
        const char* what;
        void (*act)(CZRDLayer&, CZRDDrawing*);
        int target;  // 0 a, 1 b, 2 c
        std::vector<int> order;
        bool new_step;
    };
    // The rows run on one layer and each starts from the order the row before left, so they cannot
    // be reordered freely. From {0, 1, 2}, MoveTo(a, 2) gives {1, 2, 0}, SendToBack(a) gives {0,
    // 1, 2} and BringToFront(b) gives {0, 2, 1}. In the last row b already stands at index 2,
    // which makes that MoveTo a no-op.
    const Step steps[] = {
        {"MoveTo(count) does nothing",
         [](CZRDLayer& l, CZRDDrawing* d) { l.MoveTo(d, 3); },
         0,
         {0, 1, 2},
         false},
        {"SendToBack of the first adds nothing",
         [](CZRDLayer& l, CZRDDrawing* d) { l.SendToBack(d); },
         0,
         {0, 1, 2},
         false},
        {"BringToFront of the last adds nothing",
         [](CZRDLayer& l, CZRDDrawing* d) { l.BringToFront(d); },
         2,
         {0, 1, 2},
         false},
        {"MoveTo(count - 1) moves to the end",
         [](CZRDLayer& l, CZRDDrawing* d) { l.MoveTo(d, 2); },
         0,
         {1, 2, 0},
         true},
        {"SendToBack", [](CZRDLayer& l, CZRDDrawing* d) { l.SendToBack(d); }, 0, {0, 1, 2}, true},
        {"BringToFront",
         [](CZRDLayer& l, CZRDDrawing* d) { l.BringToFront(d); },
         1,
         {0, 2, 1},
         true},
        {"MoveTo(its own index) does nothing",
         [](CZRDLayer& l, CZRDDrawing* d) { l.MoveTo(d, 2); },
         1,
         {0, 2, 1},
         false},
    };
    // The indices stay tied to a, b and c by creation; they do not follow the current z-order.
    CZRDDrawing* const boxes[] = {a, b, c};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int32_t before = k.Steps();
        step.act(*layer, boxes[step.target]);
        std::vector<CZRDDrawing*> expected;
        for (int i : step.order) {
            expected.push_back(boxes[i]);
        }
        EXPECT_EQ(layer->GetDrawings(), expected);
        // A call that leaves the order as it was must not leave an empty undo step behind, so the
        // step count is compared as well as the order.
        EXPECT_EQ(k.Steps(), before + (step.new_step ? 1 : 0));
    }

    // Of two overlapping drawings the later one is hit; b is now the last.
    EXPECT_EQ(layer->HitTest(CZRPoint(7, 7)), b);
    // The order becomes b, a, c. The point (7, 7) lies in both a (0 to 10) and b (5 to 15), so a,
    // now later in the list, wins.
    layer->SendToBack(b);
    EXPECT_EQ(layer->HitTest(CZRPoint(7, 7)), a);
    EXPECT_EQ(layer->HitTest(CZRPoint(50, 50)), nullptr);
    // Three drawings occupy indices 0 to 2. Index 3 is one past the end and answers null, just as
    // an unknown drawing answers -1 below.
    EXPECT_EQ(layer->GetAt(3), nullptr);
    EXPECT_EQ(layer->IndexOf(nullptr), -1);
    // All three boxes have this class; b comes back because it is now first in the list.
    EXPECT_EQ(layer->FindByClass(&g_box_record), b);
    EXPECT_EQ(layer->FindByClass(ZR_CLASS_ID(CZRDDrawing)), nullptr);  // exact class only

    // Rectangle search: from the last drawing to the first.
    const std::vector<CZRDZoneRef> found = layer->CollectZonesInRect(CZRRect(0, 0, 12, 12));
    // c starts at x = 100 and misses the rectangle. Walking b, a, c backwards leaves a first, then
    // b.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].Get(), a);
    EXPECT_EQ(found[1].Get(), b);
}

TEST(DrawingStorage, SetLayerMovesBetweenTheDrawManagersLayersOnly) {
    DrawingKernel k;
    CZRDLayer* first = k.NewLayer();
    CZRDLayer* second = k.NewLayer();
    CZRDLayer* stranger = nullptr;
    k.InBracket([&] {
        // Created straight through the object table instead of through NewLayer, so this layer is
        // alive but not in the draw manager's list. That membership is what SetLayer checks.
        stranger = dynamic_cast<CZRDLayer*>(k.Objects().CreateObject(ZR_CLASS_ID(CZRDLayer)));
    });
    Box* box = k.NewBox(0, 0, 4, 4);
    // A refused layer and a null layer give the same -1, and neither changes the box or the
    // layer's contents.
    EXPECT_EQ(box->SetLayer(stranger), -1);
    EXPECT_EQ(box->SetLayer(nullptr), -1);
    EXPECT_EQ(box->GetLayer(), nullptr);
    EXPECT_TRUE(stranger->IsEmpty());

    EXPECT_EQ(box->SetLayer(first), first->GetObjectID());
    // No explicit removal comes first: SetLayer itself takes the box out of the old layer's list,
    // so a drawing is never listed in both.
    EXPECT_EQ(box->SetLayer(second), second->GetObjectID());
    EXPECT_TRUE(first->IsEmpty());
    EXPECT_EQ(second->GetDrawings(), std::vector<CZRDDrawing*>{box});
    EXPECT_EQ(box->GetLayer(), second);

    // A child answers its parent's layer.
    Box* child = k.NewBox(1, 1, 1, 1);
    // The child is given no layer of its own; after this its GetLayer goes by the parent.
    k.InBracket([&] { box->AddChild(child); });
    EXPECT_EQ(child->GetLayer(), second);

    // The layer list (after the kernel's first layer): delete marks deleted, undo brings it
    // back.
    CZRDLayer* base = k.Manager().GetLayerAt(0);
    EXPECT_EQ(k.Manager().GetLayers(), (std::vector<CZRDLayer*>{base, first, second}));
    EXPECT_TRUE(k.Manager().DeleteLayer(first));
    // The layer is already deleted, so a second call reports false.
    EXPECT_FALSE(k.Manager().DeleteLayer(first));
    // Deletion only marks the object. The pointer stays usable, and undo revives the same object
    // rather than making a new one.
    EXPECT_FALSE(first->IsAlive());
    EXPECT_EQ(k.Manager().GetLayers(), (std::vector<CZRDLayer*>{base, second}));
    ASSERT_TRUE(k.Undo().Undo());
    EXPECT_TRUE(first->IsAlive());
    // The layer returns to its old place between the other two, not to the end of the list.
    EXPECT_EQ(k.Manager().GetLayers(), (std::vector<CZRDLayer*>{base, first, second}));
}

TEST(DrawingStorage, LoadingAnEmptyLayerListMarksTheOldLayersDeleted) {
    DrawingKernel empty;
    // A new kernel starts with one layer, which has to be taken out for the saved list to be
    // really empty.
    empty.InBracket([&] { empty.Manager().RemoveLayer(empty.Manager().GetLayerAt(0)); });
    const Bytes bytes = empty.Save();
    DrawingKernel k;
    CZRDLayer* base = k.Manager().GetLayerAt(0);
    CZRDLayer* old = k.NewLayer();
    // An empty list is valid input: the load succeeds and still replaces what the target had,
    // leaving no current layer.
    ASSERT_TRUE(k.Load(bytes));
    EXPECT_EQ(k.Manager().GetLayerCount(), 0);
    EXPECT_EQ(k.Manager().GetCurrentLayer(), nullptr);
    EXPECT_FALSE(old->IsAlive());
    EXPECT_FALSE(base->IsAlive());

    // And a stored layer list comes back with its flags.
    DrawingKernel source;
    CZRDLayer* hidden = source.NewLayer();
    // Both flags are turned off on one layer while the next keeps its defaults. After the load
    // this shows that the flags are stored per layer.
    source.InBracket([&] {
        hidden->SetVisible(false);
        hidden->SetSelectable(false);
    });
    source.NewLayer();
    DrawingKernel target;
    ASSERT_TRUE(target.Load(source.Save()));
    const std::vector<CZRDLayer*> layers = target.Manager().GetLayers();
    ASSERT_EQ(layers.size(), 3u);  // the source's first layer, then the two made here
    EXPECT_FALSE(layers[1]->IsVisible());
    EXPECT_FALSE(layers[1]->IsSelectable());
    EXPECT_TRUE(layers[2]->IsVisible());
}

// --- geometry -------------------------------------------------------------------------------

TEST(DrawingGeometry, SettingTheSameOriginDoesNothing) {
    DrawingKernel k;
    Box* box = k.NewBox(3, 4, 10, 10);
    Ear ear;
    box->AddListener(&ear);
    // The baseline is read after the box is made, because making it may add steps of its own.
    const int32_t steps = k.Steps();
    box->SetOrigin(CZRPoint(3, 4));
    box->SetSize(CZRSize(10, 10));
    box->SetAngle(0.0);
    EXPECT_EQ(k.Steps(), steps);
    EXPECT_EQ(ear.moves + ear.resizes, 0);
    // The setters must return early without recording a rectangle or leaving an updater bracket
    // open; the nesting count of zero on the next line shows the second part.
    EXPECT_TRUE(k.Updater().GetPendingInvalidRects().empty());
    EXPECT_EQ(k.Updater().GetNesting(), 0);

    // A real move: one step, one message, the old and the new place repainted.
    box->SetOrigin(CZRPoint(13, 4));
    EXPECT_EQ(k.Steps(), steps + 1);
    EXPECT_EQ(ear.moves, 1);
    ASSERT_EQ(k.Repainted().size(), 2u);
    // NewBox takes a width and a height, but CZRRect takes right and bottom. The 10 by 10 box at
    // (3, 4) spans 3 to 13 and 4 to 14, and growing it by 1 gives (2, 3, 14, 15). The second
    // rectangle is the same one shifted by 10 in x.
    EXPECT_TRUE(SameRect(k.Repainted()[0], CZRRect(2, 3, 14, 15)));  // grown by the extent 1
    EXPECT_TRUE(SameRect(k.Repainted()[1], CZRRect(12, 3, 24, 15)));
}

// Moves the drawing that is telling it about a move.
class Mover : public CZRListener {
public:
    bool OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) override {
        if (auto* moved = dynamic_cast<CZRDInnerMessageAZChangeOrigin*>(message); moved && !done) {
            // The flag is set before the nested SetOrigin. If that call sent a message too, this
            // handler would otherwise enter itself again without end.
            done = true;
            auto* drawing = dynamic_cast<CZRDDrawing*>(broadcaster);
            drawing->SetOrigin(CZRPoint(100, 100));
        }
        return false;
    }
    bool done = false;
};

// The outer move to (5, 5) broadcasts, and Mover answers by moving the box to (100, 100) from
// inside that broadcast. The nested value is the one that stays, while Ear, registered on the same
// box, still counts a single move.
TEST(DrawingGeometry, AMoveDuringTheBroadcastSendsNoSecondMessage) {
    DrawingKernel k;
    Box* box = k.NewBox(0, 0, 10, 10);
    Mover mover;
    Ear ear;
    box->AddListener(&mover);
    box->AddListener(&ear);
    box->SetOrigin(CZRPoint(5, 5));
    EXPECT_EQ(box->GetOrigin().x, 100.0);
    EXPECT_EQ(ear.moves, 1);
}

TEST(DrawingGeometry, AHiddenDrawingMovesSilentlyAndIsNeitherHitPaintedNorCollected) {
    DrawingKernel k;
    Box* box = k.NewBox(0, 0, 10, 10);
    // With a zone attached, the collection test further down has both a zone and the drawing to
    // leave out.
    CZRDActiveZone* zone = k.NewZoneOf(box);
    Ear ear;
    box->AddListener(&ear);
    box->HideDrawing();
    EXPECT_EQ(ear.visibility, 1);
    // Hiding a hidden drawing is a no-op, so the count stays at 1 and the later show brings it to
    // 2.
    box->HideDrawing();
    EXPECT_EQ(ear.visibility, 1);
    // Geometry is still stored while the drawing is hidden; only the messages and repaints are
    // suppressed. The new values are in force when it is shown again.
    box->SetOrigin(CZRPoint(1, 1));
    box->SetSize(CZRSize(20, 20));
    EXPECT_EQ(ear.moves + ear.resizes, 0);
    EXPECT_EQ(box->GetOrigin().x, 1.0);
    EXPECT_TRUE(k.Repainted().empty());
    // The box now covers 1 to 21 in both directions, so the point is inside it. The miss comes
    // from the hidden state alone, and the same point hits once the box is shown.
    EXPECT_EQ(box->HitTest(CZRPoint(5, 5)), nullptr);
    EXPECT_TRUE(box->CollectZonesInRect(CZRRect(0, 0, 50, 50)).empty());
    hmp::test::CKVRecordingGraphics graphics;
    box->Draw(graphics, nullptr);
    EXPECT_TRUE(graphics.calls.empty());
    (void)zone;

    box->ShowDrawing();
    EXPECT_EQ(ear.visibility, 2);
    EXPECT_EQ(box->HitTest(CZRPoint(5, 5)), box);
}

TEST(DrawingGeometry, VisibilityPassesToChildren) {
    DrawingKernel k;
    Box* parent = k.NewBox(0, 0, 10, 10);
    Box* child = k.NewBox(0, 0, 5, 5);
    k.InBracket([&] { parent->AddChild(child); });
    const int32_t steps = k.Steps();
    parent->HideDrawing();
    EXPECT_FALSE(child->GetVisibleState());
    // The parent and its child change state together in one undo step, so a single undo cannot
    // leave them disagreeing.
    EXPECT_EQ(k.Steps(), steps + 1);
    parent->ShowDrawing();
    EXPECT_TRUE(child->GetVisibleState());
    // This takes back the show, not the hide before it, so both end up hidden.
    ASSERT_TRUE(k.Undo().Undo());
    EXPECT_FALSE(parent->GetVisibleState());
    EXPECT_FALSE(child->GetVisibleState());
}

// --- hit test -------------------------------------------------------------------------------

TEST(DrawingHitTest, LastChildOverEarlierChildrenOverZonesOverTheDrawing) {
    //   0         10        20
    //   +---------------------+  parent (0,0 20x20)
    //   | zone z1 (0,0 12x12) |
    //   |   child c1 (2,2 8x8)|
    //   |     child c2 (4,4 8x8), listed after c1
    //   +---------------------+
    DrawingKernel k;
    // The parent stands at (0, 0), so its own coordinates and those of its children coincide, and
    // the points below need no conversion.
    Box* parent = k.NewBox(0, 0, 20, 20);
    CZRDActiveZone* zone = k.NewZoneOf(parent);
    k.InBracket([&] {
        zone->SetOrigin(CZRPoint(0, 0));
        zone->SetSize(CZRSize(12, 12));
    });
    Box* c1 = k.NewBox(2, 2, 8, 8);
    Box* c2 = k.NewBox(4, 4, 8, 8);
    k.InBracket([&] {
        parent->AddChild(c1);
        parent->AddChild(c2);
    });
    struct Case {
        double x, y;
        // Drawings convert to CZRDActiveZone, so one field can hold a child, a zone, the parent
        // itself or null for a miss.
        CZRDActiveZone* expected;
    };
    // c1 covers 2 to 10 and c2 covers 4 to 12, so (5, 5) is in both and (3, 3) in c1 alone. At
    // (11, 1) the y value is above both children but inside the 12 by 12 zone. (15, 15) is past
    // the zone and the children, yet within the parent's 20 by 20.
    const Case cases[] = {
        {5, 5, c2},        // both children: the last one
        {3, 3, c1},        // c1 only
        {11, 1, zone},     // the zone, no child
        {15, 15, parent},  // the drawing itself
        {25, 25, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parent->HitTest(CZRPoint(c.x, c.y)), c.expected) << c.x << "," << c.y;
    }
    // A parent whose zone flag is off still lets its children be hit.
    k.InBracket([&] { parent->SetVisible(false); });
    // SetVisible is the flag of the drawing as a zone. Unlike HideDrawing it does not pass to the
    // children, so they are still searched.
    EXPECT_EQ(parent->HitTest(CZRPoint(5, 5)), c2);
    // This point gave the zone before. With the flag off, neither the drawing nor the zones it
    // holds answer.
    EXPECT_EQ(parent->HitTest(CZRPoint(11, 1)), nullptr);
}

// --- children -------------------------------------------------------------------------------

TEST(DrawingChildren, AddChildMovesTheDrawingAndTheOldParentStopsHearingIt) {
    DrawingKernel k;
    Box* first = k.NewBox(0, 0, 10, 10);
    Box* second = k.NewBox(20, 0, 10, 10);
    Box* child = k.NewBox(0, 0, 2, 2);
    k.InBracket([&] { first->AddChild(child); });
    // The first argument is the one heard and the second the listener. Parent and child are
    // registered with each other, so both directions have to be checked, here and after the move.
    EXPECT_TRUE(Listens(child, first));
    EXPECT_TRUE(Listens(first, child));

    // The child is still under the first parent. AddChild detaches it there, including both
    // registrations, before the second parent's list counts as its home.
    k.InBracket([&] { second->AddChild(child); });
    EXPECT_TRUE(first->IsEmpty());
    EXPECT_EQ(second->GetDrawings(), std::vector<CZRDDrawing*>{child});
    EXPECT_EQ(child->GetParent(), second);
    EXPECT_FALSE(Listens(child, first));
    EXPECT_FALSE(Listens(first, child));
    EXPECT_TRUE(Listens(child, second));

    // Nothing for itself, for an ancestor, or for a child it has already.
    const int32_t steps = k.Steps();
    // Adding second under child would close a loop, since second is already the child's parent.
    // The bracket closes with no change made, and so without a new step.
    k.InBracket([&] {
        child->AddChild(child);
        child->AddChild(second);
        second->AddChild(child);
    });
    EXPECT_EQ(k.Steps(), steps);
    EXPECT_TRUE(child->IsEmpty());

    // The child moved away earlier, so the old parent has nothing to remove and answers false.
    EXPECT_FALSE(first->RemoveChild(child));
    k.InBracket([&] {
        // The flag is set to 1 first so that the 0 read after the removal proves that RemoveChild
        // clears it.
        child->SetFollowsParent(1);
        EXPECT_TRUE(second->RemoveChild(child));
    });
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_EQ(child->GetFollowsParent(), 0);
}

TEST(DrawingChildren, AChildThatFollowsItsParentMovesWithIt) {
    DrawingKernel k;
    Box* parent = k.NewBox(0, 0, 10, 10);
    Box* follower = k.NewBox(1, 1, 2, 2);
    Box* stayer = k.NewBox(5, 5, 2, 2);
    k.InBracket([&] {
        parent->AddChild(follower);
        parent->AddChild(stayer);
        follower->SetFollowsParent(1);
    });
    // The parent moves by (10, 20) and passes on the difference, not its position: the follower
    // goes from (1, 1) to (11, 21). The stayer has the flag off and keeps its origin.
    parent->SetOrigin(CZRPoint(10, 20));
    EXPECT_EQ(follower->GetOrigin().x, 11.0);
    EXPECT_EQ(follower->GetOrigin().y, 21.0);
    EXPECT_EQ(stayer->GetOrigin().x, 5.0);
}

// Undo and redo restore the child lists; the wiring follows what the lists name now, so a
// registration left over from before the undo moves nothing.
TEST(DrawingChildren, UndoAndRedoOfAMoveBetweenParentsRewireTheChild) {
    DrawingKernel k;
    Box* first = k.NewBox(0, 0, 10, 10);
    Box* second = k.NewBox(20, 0, 10, 10);
    Box* child = k.NewBox(1, 1, 2, 2);
    // Adding the child and setting its flag share one bracket and so one undo step. The move to
    // the second parent below is the next step, and one undo takes it back whole, flag included.
    k.InBracket([&] {
        first->AddChild(child);
        child->SetFollowsParent(1);
    });
    k.InBracket([&] {
        second->AddChild(child);
        child->SetFollowsParent(1);
    });
    struct Move {
        const char* what;
        Box* parent;
        double child_x;  // the child's x after the parent moved by 5
    };
    // Moves a parent by 5 in x and checks where the child ends up. The move is a real change and
    // adds an undo step, so a caller that wants to undo something older must first undo this.
    const auto moves_after = [&](const Move& move) {
        SCOPED_TRACE(move.what);
        const CZRPoint at = move.parent->GetOrigin();
        move.parent->SetOrigin(CZRPoint(at.x + 5, at.y));
        EXPECT_EQ(child->GetOrigin().x, move.child_x);
    };

    // Undo then redo: the child is the second's again, and only the second moves it.
    ASSERT_TRUE(k.Undo().Undo());
    // Undoing and redoing passes through both parents' lists, so registrations made for either
    // could survive. The list contents and the listening are therefore checked apart from each
    // other.
    ASSERT_TRUE(k.Undo().Redo());
    ASSERT_EQ(child->GetParent(), second);
    EXPECT_TRUE(first->IsEmpty());
    EXPECT_TRUE(Listens(second, child));
    EXPECT_TRUE(Listens(child, second));
    moves_after({"the parent it left, after the redo", first, 1.0});
    ASSERT_TRUE(k.Undo().Undo());  // that move

    // Undo: back under the first, which alone moves it now.
    ASSERT_TRUE(k.Undo().Undo());
    ASSERT_EQ(child->GetParent(), first);
    EXPECT_EQ(first->GetDrawings(), std::vector<CZRDDrawing*>{child});
    EXPECT_TRUE(second->IsEmpty());
    EXPECT_TRUE(Listens(first, child));
    EXPECT_TRUE(Listens(child, first));
    // The child stays at x = 1 when the second parent moves, then goes to 1 + 5 = 6 when the first
    // one does. A leftover registration would show as an extra 5.
    moves_after({"the parent it had after the undo", second, 1.0});
    moves_after({"its parent again", first, 6.0});
}

TEST(DrawingDeletion, IsOneStepAndUndoBringsEverythingBackWired) {
    DrawingKernel k;
    CZRDLayer* layer = k.NewLayer();
    Box* holder = k.NewBox(0, 0, 50, 50);
    Box* drawing = k.NewBox(0, 0, 20, 20);
    Box* c1 = k.NewBox(1, 1, 2, 2);
    Box* c2 = k.NewBox(5, 5, 2, 2);
    CZRDActiveZone* z1 = k.NewZoneOf(drawing);
    CZRDActiveZone* z2 = k.NewZoneOf(drawing);
    k.InBracket([&] {
        holder->SetLayer(layer);
        holder->AddChild(drawing);
        drawing->AddChild(c1);
        drawing->AddChild(c2);
    });
    // Asking for the own style gives the drawing one, so the deletion below has a style to take
    // along as well.
    CZRDStyle* own = drawing->GetOwnStyle();
    Ear ear;
    drawing->AddListener(&ear);

    const int32_t steps = k.Steps();
    // The deletion reaches the grandchildren, the zones and the own style, and all of it is a
    // single step with a single deletion message.
    holder->DeleteChild(drawing);
    EXPECT_EQ(k.Steps(), steps + 1);
    EXPECT_EQ(ear.deletions, 1);
    for (CZRDObject* object : std::vector<CZRDObject*>{drawing, c1, c2, z1, z2, own}) {
        EXPECT_FALSE(object->IsAlive());
    }
    EXPECT_TRUE(holder->IsEmpty());
    // The point (6, 6) lies in c2, which covers 5 to 7, in the drawing and in the holder. With the
    // drawing gone the holder itself is hit; after the undo c2 must answer again.
    EXPECT_EQ(holder->HitTest(CZRPoint(6, 6)), holder);

    ASSERT_TRUE(k.Undo().Undo());
    for (CZRDObject* object : std::vector<CZRDObject*>{drawing, c1, c2, z1, z2, own}) {
        EXPECT_TRUE(object->IsAlive());
    }
    EXPECT_EQ(holder->GetDrawings(), std::vector<CZRDDrawing*>{drawing});
    // The children must return in their old order, because the order decides which one is hit and
    // painted last.
    EXPECT_EQ(drawing->GetDrawings(), (std::vector<CZRDDrawing*>{c1, c2}));
    EXPECT_EQ(drawing->GetStyle(true), own);
    // The wiring is back: parent and children hear each other, the zones are heard, and the
    // style is heard.
    EXPECT_TRUE(Listens(drawing, holder));
    EXPECT_TRUE(Listens(holder, drawing));
    EXPECT_TRUE(Listens(drawing, c1));
    EXPECT_TRUE(Listens(c2, drawing));
    EXPECT_TRUE(Listens(z1, drawing));
    EXPECT_TRUE(Listens(z2, drawing));
    EXPECT_TRUE(Listens(own, drawing));
    EXPECT_EQ(holder->HitTest(CZRPoint(6, 6)), c2);

    // Redo deletes again, and undo brings it back once more.
    ASSERT_TRUE(k.Undo().Redo());
    EXPECT_FALSE(drawing->IsAlive());
    EXPECT_FALSE(c2->IsAlive());
    EXPECT_TRUE(holder->IsEmpty());
    ASSERT_TRUE(k.Undo().Undo());
    EXPECT_TRUE(c2->IsAlive());

    // Moving the restored parent moves a follower again.
    k.InBracket([&] { c1->SetFollowsParent(1); });
    drawing->SetOrigin(CZRPoint(3, 0));
    // The drawing moved by 3, so c1 goes from x = 1 to 4. This works only if the parent's
    // registration was restored along with the list.
    EXPECT_EQ(c1->GetOrigin().x, 4.0);
}

// --- styles ---------------------------------------------------------------------------------

TEST(DrawingStyles, UndoOfSetStyleMovesTheListeningBack) {
    DrawingKernel k;
    Box* box = k.NewBox(0, 0, 10, 10);
    CZRDStyle* first = k.Styles().CreateStyle(k.Styles().GetDefaultStyle(), true);
    CZRDStyle* second = k.Styles().CreateStyle(k.Styles().GetDefaultStyle(), true);
    box->SetStyle(first);
    box->SetStyle(second);
    // Each SetStyle is its own step, so this takes back the second one and leaves the first in
    // place.
    ASSERT_TRUE(k.Undo().Undo());
    ASSERT_EQ(box->GetStyle(false), first);

    // Changes an attribute of the given style inside a bracket and reports whether anything was
    // repainted. The repaint comes from the box hearing its style, so the answer tells which style
    // it listens to.
    auto repaints_on_change_of = [&](CZRDStyle* style) {
        k.InBracket([&] {
            auto* width = dynamic_cast<IZRStyleAttribVariant*>(style->FindAttrib(3, true, true));
            width->SetDouble(2.0);
        });
        return !k.Repainted().empty();
    };
    // The style that was undone must be silent. Checking just the restored one would not show a
    // registration left on this one.
    EXPECT_FALSE(repaints_on_change_of(second));
    EXPECT_TRUE(repaints_on_change_of(first));
    EXPECT_EQ(box->GetLineExtent(), 2.0);
}

TEST(DrawingStyles, FlagsAndTheLineExtentComeFromTheStyle) {
    DrawingKernel k;
    Box* box = k.NewBox(10, 10, 20, 10);
    // The range runs past both ends of the flags used, and with the default style every number in
    // it answers 0.
    for (int32_t n = 0; n <= 5; ++n) {
        EXPECT_EQ(box->GetStyleFlag(n), 0) << n;
    }
    CZRDStyle* own = box->GetOwnStyle();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetParentStyle(), k.Styles().GetDefaultStyle());
    k.InBracket([&] {
        dynamic_cast<IZRStyleAttribVariant*>(own->FindAttrib(19, true, true))->SetLong(5);
        dynamic_cast<IZRStyleAttribVariant*>(own->FindAttrib(3, true, true))->SetDouble(2.0);
        dynamic_cast<IZRStyleAttribVariant*>(own->FindAttrib(11, true, true))->SetDouble(3.0);
    });
    // Flag n is bit n - 1 of the value in attribute 19. The 5 stored above is binary 101, so flags
    // 1 and 3 are set and 2, 4 and 5 are clear.
    EXPECT_EQ(box->GetStyleFlag(1), 1);
    EXPECT_EQ(box->GetStyleFlag(2), 0);
    EXPECT_EQ(box->GetStyleFlag(3), 1);
    EXPECT_EQ(box->GetStyleFlag(4), 0);
    EXPECT_EQ(box->GetStyleFlag(5), 0);
    // The extent here is 2.0 + 3.0, from attributes 3 and 11 together.
    EXPECT_EQ(box->GetLineExtent(), 5.0);
    k.InBracket([&] {
        box->InvalidateBounds();
        // The rectangle is read inside the bracket while it is still pending. The assertion guards
        // back(), which is undefined on an empty vector; a failure leaves only this lambda, not
        // the whole test.
        ASSERT_FALSE(k.Updater().GetPendingInvalidRects().empty());
        // The box spans 10 to 30 in x and 10 to 20 in y. Growing it by the extent of 5 gives (5,
        // 5, 35, 25).
        EXPECT_TRUE(SameRect(k.Updater().GetPendingInvalidRects().back(), CZRRect(5, 5, 35, 25)));
    });

    // A shared style by id, and back to the default by id 0.
    CZRDStyle* shared = k.Styles().CreateStyle(k.Styles().GetDefaultStyle(), true);
    box->ReleaseOwnStyle();
    EXPECT_FALSE(own->IsAlive());
    // Without an own style the box falls back to the shared one in use, which is still the
    // default, and the extent drops back to 1.0.
    EXPECT_EQ(box->GetStyle(false), k.Styles().GetDefaultStyle());
    EXPECT_EQ(box->GetLineExtent(), 1.0);
    box->SetStyleId(shared->GetObjectID());
    EXPECT_EQ(box->GetStyle(false), shared);
    EXPECT_TRUE(Listens(shared, box));
    // Changing the style must also end the listening to the previous one, or a change to the
    // default would repaint a box that no longer uses it.
    EXPECT_FALSE(Listens(k.Styles().GetDefaultStyle(), box));
    box->SetStyleId(0);
    EXPECT_EQ(box->GetStyle(false), k.Styles().GetDefaultStyle());
    box->SetStyleId(box->GetObjectID());  // no style: none in use
    EXPECT_EQ(box->GetStyle(false), nullptr);
    // With no style in use, a flag query answers 0 instead of failing.
    EXPECT_EQ(box->GetStyleFlag(1), 0);
}

// --- painting -------------------------------------------------------------------------------

TEST(DrawingPaint, PushTranslateRotatePaintChildrenPop) {
    DrawingKernel k;
    Box* parent = k.NewBox(10, 20, 30, 40);
    Box* child = k.NewBox(1, 2, 3, 4);
    k.InBracket([&] {
        parent->SetAngle(0.5);
        parent->AddChild(child);
    });
    hmp::test::CKVRecordingGraphics graphics;
    parent->Draw(graphics, nullptr);
    // Each drawing pushes, paints itself and then its children, and pops last, so a child works
    // inside its parent's transform. The child's angle was left at 0, yet its RotateAt is still
    // recorded.
    const std::vector<std::string> expected = {
        "PushTransform", "Translate", "RotateAt",     "AddRectangle", "PushTransform",
        "Translate",     "RotateAt",  "AddRectangle", "PopTransform", "PopTransform"};
    EXPECT_EQ(graphics.Names(), expected);
    ASSERT_EQ(graphics.calls.size(), expected.size());
    EXPECT_EQ(graphics.calls[1].args, (std::vector<double>{10, 20}));
    // The drawing keeps its angle in radians and the painter is given degrees: 0.5 times 180/pi is
    // about 28.65. The turn is about (0, 0), which after the translation is the drawing's own
    // corner.
    EXPECT_EQ(graphics.calls[2].args, (std::vector<double>{0.5 * 57.29577951308232, 0, 0}));
    // The rectangle starts at (0, 0) because the translation has already applied the origin;
    // adding it here would move the drawing twice.
    EXPECT_EQ(graphics.calls[3].args, (std::vector<double>{0, 0, 30, 40}));
    EXPECT_EQ(graphics.calls[5].args, (std::vector<double>{1, 2}));
    // The child's corner lands at the parent's origin plus the child's, turned with the parent.
    const CZRPoint corner = graphics.calls[7].device.at(0);
    const double c = std::cos(0.5);
    const double s = std::sin(0.5);
    // With cos 0.5 about 0.878 and sin 0.5 about 0.479, the child's origin (1, 2) is turned to
    // about (-0.081, 2.235). Adding the parent's origin gives about (9.919, 22.235).
    EXPECT_NEAR(corner.x, 10 + 1 * c - 2 * s, 1e-9);
    EXPECT_NEAR(corner.y, 20 + 1 * s + 2 * c, 1e-9);

    // A clip that misses the drawing skips its paint, not its children's transform.
    graphics.Clear();
    const CZRRect far(500, 500, 600, 600);
    parent->Draw(graphics, &far);
    EXPECT_EQ(graphics.Count("AddRectangle"), 0u);
    // One push for the parent and one for the child: children are still visited, since they may
    // reach outside a parent that the clip misses.
    EXPECT_EQ(graphics.Count("PushTransform"), 2u);
    // Printing paints whatever the clip says.
    graphics.Clear();
    graphics.SetOutputFlag(true);
    parent->Draw(graphics, &far);
    EXPECT_EQ(graphics.Count("AddRectangle"), 2u);
}

// --- copies ---------------------------------------------------------------------------------

TEST(DrawingCopy, ChildByChildWhenTheClassesMatchElseClones) {
    DrawingKernel k;
    Box* source = k.NewBox(5, 6, 7, 8);
    Box* s1 = k.NewBox(1, 1, 1, 1);
    // Both children are the same C++ type; only the class record differs. The copy compares class
    // ids, so the second child counts as another class.
    Box* s2 = k.NewBox(2, 2, 2, 2, &g_ring_record);
    k.InBracket([&] {
        source->AddChild(s1);
        source->AddChild(s2);
    });
    k.NewZoneOf(source);
    CZRDStyle* own = source->GetOwnStyle();
    k.InBracket([&] {
        dynamic_cast<IZRStyleAttribVariant*>(own->FindAttrib(3, true, true))->SetDouble(4.0);
    });

    // Same classes position by position: the children themselves take the values.
    Box* target = k.NewBox(0, 0, 1, 1);
    Box* t1 = k.NewBox(0, 0, 9, 9);
    Box* t2 = k.NewBox(0, 0, 9, 9, &g_ring_record);
    k.InBracket([&] {
        target->AddChild(t1);
        target->AddChild(t2);
    });
    const int32_t steps = k.Steps();
    k.InBracket([&] { target->CopyFrom(*source); });
    // The children, the zone, the style and the geometry are all copied within one undo step.
    EXPECT_EQ(k.Steps(), steps + 1);
    // The pointers are unchanged, so the children were filled in place and not replaced. The next
    // line shows that t2's width went from 9 to 2.
    EXPECT_EQ(target->GetDrawings(), (std::vector<CZRDDrawing*>{t1, t2}));
    EXPECT_EQ(t2->GetSize().cx, 2.0);
    EXPECT_EQ(target->GetOrigin().x, 5.0);
    EXPECT_EQ(target->GetZoneCount(), 1);
    ASSERT_NE(target->GetStyle(true), nullptr);
    // The copy gets an own style object with the same values instead of sharing the source's.
    // Sharing would let a change to one drawing alter the other.
    EXPECT_NE(target->GetStyle(true), own);
    EXPECT_EQ(
        dynamic_cast<IZRStyleAttribVariant*>(target->GetStyle(true)->FindAttrib(3, true, false))
            ->GetValue()
            .GetAsDouble(),
        4.0);

    // Different classes: every child is replaced by a clone.
    Box* other = k.NewBox(0, 0, 1, 1);
    // A ring stands where the source has a box, and there is one child against two, so matching by
    // position cannot work.
    Box* o1 = k.NewBox(0, 0, 9, 9, &g_ring_record);
    k.InBracket([&] { other->AddChild(o1); });
    k.InBracket([&] { other->CopyFrom(*source); });
    EXPECT_FALSE(o1->IsAlive());
    const std::vector<CZRDDrawing*> clones = other->GetDrawings();
    ASSERT_EQ(clones.size(), 2u);
    // The new children are clones; the source keeps its own children, since a drawing has one
    // parent at most.
    EXPECT_NE(clones[0], s1);
    EXPECT_EQ(clones[0]->GetClassID(), &g_box_record);
    EXPECT_EQ(clones[1]->GetClassID(), &g_ring_record);
    EXPECT_EQ(clones[1]->GetSize().cx, 2.0);
    EXPECT_EQ(clones[1]->GetParent(), other);

    // A clone has no parent and is in no list.
    CZRDDrawing* clone = nullptr;
    k.InBracket([&] { clone = s1->Clone(); });
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetParent(), nullptr);
    EXPECT_EQ(clone->GetOrigin().x, 1.0);
    EXPECT_EQ(source->IndexOf(clone), -1);
}

// --- storage --------------------------------------------------------------------------------

TEST(DrawingArchive, ARoundTripKeepsChildrenZonesStylesAndTheLayer) {
    DrawingKernel source;
    // The drawing comes before its shared style in the file: it is made first.
    Box* drawing = source.NewBox(1, 2, 30, 40);
    Box* c1 = source.NewBox(3, 3, 1, 1);
    Box* c2 = source.NewBox(4, 4, 1, 1, &g_ring_record);
    CZRDActiveZone* zone = source.NewZoneOf(drawing);
    CZRDLayer* layer = source.NewLayer();
    CZRDStyle* shared = source.Styles().CreateStyle(source.Styles().GetDefaultStyle(), true);
    source.InBracket([&] {
        drawing->AddChild(c1);
        drawing->AddChild(c2);
        drawing->SetLayer(layer);
        drawing->SetStyleId(shared->GetObjectID());
        c1->SetStyleId(shared->GetObjectID());
        c2->SetFollowsParent(1);
        shared->SetName(u"shared");
    });
    // Asked for after the shared style was set, so the new own style takes the shared one as its
    // parent.
    CZRDStyle* own = drawing->GetOwnStyle();
    EXPECT_EQ(own->GetParentStyle(), shared);
    // Guards the premise of the test: the reference to the style points forward to an object with
    // a higher id, and the load has to resolve it all the same.
    ASSERT_LT(drawing->GetObjectID(), shared->GetObjectID());
    (void)zone;

    DrawingKernel target;
    // With the ids shifted, a stored id taken over without translation would name the wrong object
    // and fail the checks below.
    target.NewBox(0, 0, 1, 1);  // shifts the new ids
    target.NewBox(0, 0, 1, 1);
    ASSERT_TRUE(target.Load(source.Save()));
    CZRDLayer* layer2 = target.LastLayer();
    ASSERT_NE(layer2, nullptr);
    ASSERT_EQ(layer2->GetCount(), 1);
    auto* drawing2 = dynamic_cast<Box*>(layer2->GetAt(0));
    ASSERT_NE(drawing2, nullptr);
    EXPECT_NE(drawing2->GetObjectID(), drawing->GetObjectID());
    EXPECT_EQ(drawing2->GetOrigin().y, 2.0);
    EXPECT_EQ(drawing2->GetLayer(), layer2);
    const std::vector<CZRDDrawing*> children = drawing2->GetDrawings();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[1]->GetClassID(), &g_ring_record);
    EXPECT_EQ(children[1]->GetFollowsParent(), 1);
    EXPECT_EQ(children[0]->GetParent(), drawing2);
    ASSERT_EQ(drawing2->GetZoneCount(), 1);
    EXPECT_EQ(drawing2->GetZone(0)->GetParent(), drawing2);

    // The shared id names the loaded style under its new id.
    CZRDStyle* shared2 = drawing2->GetStyle(true)->GetParentStyle();
    ASSERT_NE(shared2, nullptr);
    EXPECT_EQ(shared2->GetName(), u"shared");
    // The style id is a plain number in the drawing, so it has to be translated on load just like
    // the object references.
    EXPECT_EQ(drawing2->GetStyleId(), shared2->GetObjectID());
    EXPECT_EQ(children[0]->GetStyleId(), shared2->GetObjectID());
    // This child was given no shared style, and 0, which stands for the default, must stay 0
    // through the translation.
    EXPECT_EQ(children[1]->GetStyleId(), 0);

    // The wiring is live: children follow, styles repaint.
    drawing2->SetOrigin(CZRPoint(11, 2));
    // The parent went from x = 1 to 11, so the child that follows goes from 4 to 4 + 10 = 14.
    EXPECT_EQ(children[1]->GetOrigin().x, 14.0);
    EXPECT_TRUE(Listens(drawing2->GetStyle(true), drawing2));
    EXPECT_TRUE(Listens(shared2, children[0]));
    target.InBracket([&] {
        dynamic_cast<IZRStyleAttribVariant*>(shared2->FindAttrib(3, true, true))->SetDouble(6.0);
    });
    EXPECT_EQ(children[0]->GetLineExtent(), 6.0);
}

// A stored kernel with a parent p holding children a and b; the ids to patch.
struct DamageSource {
    // The save comes last, after the links and the own style exist, so the ids read from the
    // members match the words in the bytes. The parent is 10 wide and its children 1, a difference
    // that is used later to find it again after a load.
    DamageSource() {
        p = k.NewBox(0, 0, 10, 10);
        a = k.NewBox(1, 1, 1, 1);
        b = k.NewBox(2, 2, 1, 1);
        zone = k.NewZoneOf(p);
        layer = k.NewLayer();
        k.InBracket([&] {
            p->AddChild(a);
            p->AddChild(b);
            p->SetLayer(layer);
        });
        style = p->GetOwnStyle();
        bytes = k.Save();
    }
    // The offset of the last place the words stand in the bytes (p's listener list, a and b,
    // comes just before its child list).
    size_t Find(const std::vector<int32_t>& words) const {
        // The words are encoded with the writer and compared byte by byte, so a match may begin at
        // any offset. This matters because a one-byte field in the data breaks the four-byte
        // alignment.
        ByteWriter w;
        for (int32_t word : words) {
            w.I32(word);
        }
        const auto at = std::find_end(bytes.begin(), bytes.end(), w.bytes.begin(), w.bytes.end());
        // The function returns a value, so an ASSERT macro, which returns nothing, cannot be used
        // here. On a miss the result is the size of the data, not a usable offset.
        EXPECT_NE(at, bytes.end());
        return static_cast<size_t>(at - bytes.begin());
    }
    Bytes With(size_t at, int32_t value) const {
        // Works on a copy, so one case's patch does not carry over into the next. The length stays
        // the same, and the caller must pass an offset with four bytes left after it.
        Bytes out = bytes;
        ByteWriter w;
        w.I32(value);
        std::copy(w.bytes.begin(), w.bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
        return out;
    }
    DrawingKernel k;
    Box* p = nullptr;
    Box* a = nullptr;
    Box* b = nullptr;
    CZRDActiveZone* zone = nullptr;
    CZRDLayer* layer = nullptr;
    CZRDStyle* style = nullptr;
    Bytes bytes;
};

TEST(DrawingArchive, ChildListsThatLoopOrShareAChildAreRefused) {
    DamageSource source;
    // The pattern is the child count followed by the two ids, so the result points at the count,
    // the first id is 4 bytes on and the second 8.
    const size_t children = source.Find({2, source.a->GetObjectID(), source.b->GetObjectID()});
    struct Case {
        const char* what;
        size_t at;
        int32_t value;
    };
    // The first two rows swap a valid id for another valid one, so what is refused is the shape of
    // the tree, not an unknown id. The third claims 268,435,456 children, about 1 GiB of ids,
    // which the data cannot hold.
    const Case cases[] = {
        {"p lists itself", children + 4, source.p->GetObjectID()},
        {"p lists a twice", children + 8, source.a->GetObjectID()},
        {"a child list claims more than the data", children, 1 << 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawingKernel target;
        // Something must already be in the target to show that a refused load leaves it alone. The
        // object and step counts are read after this box is made for the same reason.
        Box* kept = target.NewBox(0, 0, 1, 1);
        const size_t objects = target.Objects().GetObjects().size();
        const int32_t steps = target.Steps();
        EXPECT_FALSE(target.Load(source.With(c.at, c.value)));
        EXPECT_EQ(target.Objects().GetObjects().size(), objects);
        EXPECT_EQ(target.Steps(), steps);
        EXPECT_TRUE(kept->IsAlive());
        // A refusal in the middle of loading must still close whatever updater brackets the load
        // opened.
        EXPECT_EQ(target.Updater().GetNesting(), 0);
    }

    // a lists p (its own parent) as a child: a loop through two lists.
    DrawingKernel cyclic;
    Box* p = cyclic.NewBox(0, 0, 10, 10);
    Box* a = cyclic.NewBox(0, 0, 1, 1);
    cyclic.InBracket([&] {
        p->AddChild(a);
        // Written straight into the snapshot: the operations refuse it.
        a->GetListStateForChange()->drawings.emplace_back(p);
    });
    DrawingKernel target;
    // Each list looks sound by itself: p holds a, and a holds p. The loop shows only when the
    // lists are followed from one to the next.
    EXPECT_FALSE(target.Load(cyclic.Save()));
}

TEST(DrawingArchive, ReferencesToObjectsOfAnotherClassReadAsEmpty) {
    DamageSource source;
    const int32_t zone_id = source.zone->GetObjectID();
    const int32_t layer_id = source.layer->GetObjectID();
    const int32_t style_id = source.style->GetObjectID();
    const size_t children = source.Find({2, source.a->GetObjectID(), source.b->GetObjectID()});
    // After the children: visible state (1 byte), follows flag, own style, style id, layer,
    // zone count, zone id.
    const size_t own_style = children + 12 + 1 + 4;
    const size_t layer = own_style + 8;
    const size_t zone = layer + 8;
    // Checks the offsets above against the data: the layer id, a zone count of 1 and the zone id
    // must stand exactly there. If the stored layout changes, the test stops here instead of
    // patching unrelated words.
    ASSERT_EQ(source.Find({layer_id, 1, zone_id}), layer);

    struct Case {
        const char* what;
        size_t at;
        int32_t value;
    };
    // Every value is the id of an object that exists in the file, so a lookup finds something and
    // only its class is wrong.
    const Case cases[] = {
        {"a child names a zone", children + 4, zone_id},
        {"the own style names the layer", own_style, layer_id},
        {"the layer names the style", layer, style_id},
        {"the zone names the style", zone, style_id},
        {"the shared style id names the layer", own_style + 4, layer_id},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawingKernel target;
        // Unlike a loop in the child lists, a reference of the wrong class does not refuse the
        // file; it is dropped and the rest loads.
        ASSERT_TRUE(target.Load(source.With(c.at, c.value)));
        CZRDDrawing* p = nullptr;
        // The ids change on load and the patched link may be the one leading to the drawing, so it
        // is looked for in the object table by its width of 10. The cast gives null for entries
        // that are not drawings.
        for (const auto& entry : target.Objects().GetObjects()) {
            auto* d = dynamic_cast<CZRDDrawing*>(entry.second);
            if (d && d->GetSize().cx == 10.0) {
                p = d;
            }
        }
        ASSERT_NE(p, nullptr);
        // Whatever was dropped, the drawing answers, paints and hits.
        hmp::test::CKVRecordingGraphics graphics;
        p->Draw(graphics, nullptr);
        // The result is ignored; the call has to get through the dropped links without failing.
        p->HitTest(CZRPoint(5, 5));
        EXPECT_GE(p->GetLineExtent(), 1.0);
        // The offset tells which case is running, since no two rows patch the same place.
        if (c.at == children + 4) {
            // The dropped child keeps its slot: the count stays at 2 and index 0 answers null,
            // while GetDrawings leaves the empty slot out. Code that walks by index has to expect
            // null.
            EXPECT_EQ(p->GetCount(), 2);
            EXPECT_EQ(p->GetAt(0), nullptr);
            EXPECT_EQ(p->GetDrawings().size(), 1u);
        } else if (c.at == own_style) {
            EXPECT_EQ(p->GetStyle(true), nullptr);
        } else if (c.at == layer) {
            EXPECT_EQ(p->GetLayer(), nullptr);
        } else if (c.at == zone) {
            EXPECT_EQ(p->GetZone(0), nullptr);
        } else {
            // The wrong id is replaced by 0, so the drawing goes back to the default style instead
            // of having none.
            EXPECT_EQ(p->GetStyleId(), 0);
        }
    }
}

}  // namespace
}  // namespace hmp::drawing::test
