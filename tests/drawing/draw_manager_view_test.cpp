// The draw manager's window side on a fake host: what a bracket repaints and when, the extent
// handed to the window, undo and redo repainting the whole view, the painting order with the
// background and the rubber band, scrolling into view and selecting everything.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "drawing/draw_manager_view.h"
#include "drawing/selection_manager.h"
#include "drawing_fixture.h"
#include "tests/support/fake_view_window.h"
#include "tests/support/recording_graphics.h"

namespace hmp::drawing::test {
namespace {

using ::hmp::test::CKVRecordingGraphics;
using ::hmp::test::FakeViewHost;

// A kernel whose draw manager shows in a fake 400 x 300 window.
struct ShownKernel : DrawingKernel {
    ShownKernel() { Manager().GetView().AttachHost(&host); }
    // The destructor body runs before the host member and the kernel base are destroyed, so the
    // view lets go of the host while both still exist. Without it the base's view would outlive
    // the host it points to.
    ~ShownKernel() { Manager().GetView().DetachHost(); }
    FakeViewHost host;
};

// A box in the draw manager's list (and its current layer).
Box* Place(DrawingKernel& k, double x, double y, double w, double h) {
    auto* box = dynamic_cast<Box*>(k.Manager().CreateDrawing(&g_box_record));
    if (box) {
        // Origin and size change in one bracket, so listeners of the bracket's end see the
        // finished box and not one that is moved but not yet sized.
        k.InBracket([&] {
            box->SetOrigin(CZRPoint(x, y));
            box->SetSize(CZRSize(w, h));
        });
    }
    return box;
}

// A code-0 listener that widens the content rectangle to take in (0, 0, 500, 400).
class Enlarger : public CZRListener {
public:
    // The notification carries a pointer to the rectangle itself, so writing through it changes
    // the extent that the sender goes on to use. The code has to be checked before the cast, as it
    // is what tells that the subject is a CZRRect.
    bool OnNotify(CZRBroadcaster*, CZRNotification* message) override {
        auto* n = dynamic_cast<CZRDrawKernelNotificationMessage*>(message);
        if (n && n->GetCode() == CZRDrawKernelNotificationMessage::kContentRect) {
            auto* rect = static_cast<CZRRect*>(n->GetSubject());
            // Taking the larger value means the listener can only widen: a right edge of 110
            // becomes 500, while one of 600 would stay.
            rect->right = std::max(rect->right, 500.0);
            rect->bottom = std::max(rect->bottom, 400.0);
            ++calls;
        }
        return false;
    }
    int calls = 0;
};

class Service : public IZRViewService {
public:
    COLORREF GetSystemColor(int32_t which) override { return which == 0 ? 0x00D0E0F0u : which; }
    // The ellipse is a marker: the boxes record AddRectangle, so a test can find the band's place
    // in the order of calls. The rectangle is kept as well, to check its corners.
    void DrawSelectionRect(IKVGraphics* graphics, CZRRect rect, const CKVPen*,
                           const CKVBrush*) override {
        graphics->AddEllipse(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        bands.push_back(rect);
    }
    void DrawFocusRect(IKVGraphics*, CZRRect) override {}
    void DrawCheckBox(IKVGraphics*, CZRRect, bool) override {}
    void DrawExpandButton(IKVGraphics*, CZRRect, bool) override {}
    void DrawRaisedBox(IKVGraphics*, CZRRect, int32_t) override {}
    std::vector<CZRRect> bands;
};

class Background : public IZRDBackgroundDrawListener {
public:
    // A single line stands for the background, again a call that neither the boxes nor the band
    // make.
    void Draw(IKVGraphics& graphics, const CZRRect& drawing_rect,
              const CZRRect& visible_rect) override {
        graphics.AddLine(drawing_rect.left, drawing_rect.top, visible_rect.right,
                         visible_rect.bottom);
    }
};

// Widens each box by 1 on every side, so {0, 0, 10, 10} becomes {-1, -1, 11, 11}. Tests can then
// list plain box positions and still match the repainted areas.
std::vector<CZRRect> Around(const std::vector<CZRRect>& boxes) {
    std::vector<CZRRect> out;
    for (const CZRRect& r : boxes) {
        out.emplace_back(r.left - 1, r.top - 1, r.right + 1, r.bottom + 1);  // the line extent
    }
    return out;
}

// Order counts as well as content. The size check leaves this helper on a mismatch, which keeps
// the loop from reading past the shorter vector; the calling test carries on after it.
void ExpectRects(const std::vector<CZRRect>& got, const std::vector<CZRRect>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_TRUE(SameRect(got[i], want[i])) << i << ": " << got[i].left << "," << got[i].top
                                               << "," << got[i].right << "," << got[i].bottom;
    }
}

TEST(DrawManagerView, ChangesOfABracketAreOneStepAndRepaintAtItsEndOnly) {
    ShownKernel k;
    k.host.origin = CZRPoint(5, 7);  // scrolled: the window sees view minus scroll
    Box* a = Place(k, 0, 0, 10, 10);
    Box* b = Place(k, 20, 0, 10, 10);
    Box* c = Place(k, 40, 0, 10, 10);
    k.host.invalidated.clear();
    const int32_t steps = k.Steps();

    k.Context().BeginUpdate();
    for (Box* box : {a, b, c}) {
        box->OffsetOrigin(CZRSize(0, 100));
    }
    // The moves are collected while the bracket is open; the window hears of them at EndUpdate.
    EXPECT_TRUE(k.host.invalidated.empty());
    k.Context().EndUpdate();

    EXPECT_EQ(k.Steps(), steps + 1);
    // Each box gives its old place and then its new one, in the order the boxes were moved. With
    // the scroll of (5, 7), box a goes from (0, 0) to view (-5, -7), and after the offset of 100
    // from there to (-5, 93).
    ExpectRects(k.host.invalidated, Around({{-5, -7, 5, 3},
                                            {-5, 93, 5, 103},
                                            {15, -7, 25, 3},
                                            {15, 93, 25, 103},
                                            {35, -7, 45, 3},
                                            {35, 93, 45, 103}}));

    // A second bracket repaints only what it changed.
    k.host.invalidated.clear();
    k.InBracket([&] { b->OffsetOrigin(CZRSize(1, 0)); });
    ExpectRects(k.host.invalidated, Around({{15, 93, 25, 103}, {16, 93, 26, 103}}));
}

TEST(DrawManagerView, OneChangeInABigLayerRepaintsOnlyItsOwnRectangles) {
    ShownKernel k;
    std::vector<Box*> boxes;
    k.InBracket([&] {
        for (int i = 0; i < 3000; ++i) {
            boxes.push_back(dynamic_cast<Box*>(k.Manager().CreateDrawing(&g_box_record)));
            boxes.back()->SetOrigin(CZRPoint((i % 100) * 12.0, (i / 100) * 12.0));
            boxes.back()->SetSize(CZRSize(10, 10));
        }
    });
    k.host.invalidated.clear();
    k.InBracket([&] { boxes[1234]->SetOrigin(CZRPoint(2000, 2000)); });
    // Box 1234 sat in column 34 and row 12 of the grid, so at x = 34 * 12 = 408 and y = 12 * 12 =
    // 144. The other 2999 boxes add no rectangle.
    ExpectRects(k.host.invalidated, Around({{408, 144, 418, 154}, {2000, 2000, 2010, 2010}}));
}

TEST(DrawManagerView, ARolledBackBracketRepaintsWhatItCollected) {
    ShownKernel k;
    Box* a = Place(k, 0, 0, 10, 10);
    k.host.invalidated.clear();
    const int32_t steps = k.Steps();
    k.Context().BeginUpdate();
    a->SetOrigin(CZRPoint(50, 0));
    // Cancelling restores the origin without adding an undo step, yet the window must still be
    // told, because both places may show something stale.
    k.Context().CancelUpdate();
    EXPECT_EQ(k.Steps(), steps);
    EXPECT_EQ(a->GetOrigin().x, 0.0);
    // The place it had for a moment is painted over, and so is the place it is back in.
    ExpectRects(k.host.invalidated, Around({{0, 0, 10, 10}, {50, 0, 60, 10}}));
    // Nothing is left for the next bracket.
    k.host.invalidated.clear();
    k.InBracket([] {});
    EXPECT_TRUE(k.host.invalidated.empty());
}

TEST(DrawManagerView, ARectRepeatedInARowInABracketIsHandedOnOnce) {
    ShownKernel k;
    k.host.invalidated.clear();
    const CZRRect r(1, 2, 30, 40);
    const CZRRect s(5, 6, 7, 8);
    // r with its corners the other way round: the same area.
    CZRRect flipped = r;
    std::swap(flipped.left, flipped.right);
    std::swap(flipped.top, flipped.bottom);
    // Only a rectangle equal to the one just before it is dropped. The second r goes, and so does
    // the flipped one after r, but r after s and the last s are handed on again, which leaves r,
    // s, r, s.
    const CZRRect* const asked[] = {&r, &r, &s, &r, &flipped, &s};
    k.InBracket([&] {
        for (const CZRRect* rect : asked) {
            k.Manager().InvalidateRect(rect, false);
        }
    });
    CZRRect view_r;
    CZRRect view_s;
    // The expected rectangles come from the manager's own conversion, so this test checks the
    // dropping of repeats and not the conversion's numbers.
    k.Manager().DrawingToViewVisibleRect(r, view_r);
    k.Manager().DrawingToViewVisibleRect(s, view_s);
    ExpectRects(k.host.invalidated, {view_r, view_s, view_r, view_s});
}

TEST(DrawManagerView, InvalidationIsDroppedWhileLockedOrPrintingAndImmediateRedrawsNow) {
    ShownKernel k;
    Box* a = Place(k, 0, 0, 10, 10);
    k.host.invalidated.clear();
    // The whole bracket opens and closes under the lock. Its repaints are dropped, not put off:
    // the list is still empty when it is checked again after the unlock.
    k.Manager().LockInvalidation();
    k.InBracket([&] { a->OffsetOrigin(CZRSize(5, 0)); });
    EXPECT_TRUE(k.host.invalidated.empty());
    k.Manager().UnlockInvalidation();

    CKVRecordingGraphics printer;
    printer.SetOutputFlag(true);
    // The host now offers a graphics with its output flag set, which is how the manager learns
    // that it is printing. The pointer is set back to null below, so that the later calls count as
    // screen drawing again.
    k.host.graphics = &printer;
    const CZRRect r(1, 2, 3, 4);
    k.Manager().InvalidateRect(&r, false);
    EXPECT_TRUE(k.host.invalidated.empty());
    k.host.graphics = nullptr;

    // With the second argument true the rectangle takes the redraw path at once and leaves the
    // invalidated list alone.
    k.Manager().InvalidateRect(&r, true);
    EXPECT_TRUE(k.host.invalidated.empty());
    ExpectRects(k.host.redrawn, {r});
    // A null rectangle stands for the whole client area.
    k.Manager().InvalidateRect(nullptr, false);
    ExpectRects(k.host.invalidated, {k.host.client});
}

TEST(DrawManagerView, TheExtentIsTheUnionOfVisibleDrawingsAndListenersMayEnlargeIt) {
    ShownKernel k;
    // No drawing: the empty rectangle at 0, 0.
    EXPECT_GT(k.host.scrollAreaSets, 0);
    EXPECT_TRUE(SameRect(k.host.scrollArea, CZRRect(0, 0, 0, 0)));

    Box* a = Place(k, 10, 20, 30, 40);
    Place(k, 100, 5, 10, 10);
    Box* hidden = Place(k, 1000, 1000, 10, 10);
    // If hidden drawings counted, the extent would reach 1010 on both axes. Without this one it is
    // the union of (10, 20, 40, 60) and (100, 5, 110, 15), which is (10, 5, 110, 60).
    k.InBracket([&] { hidden->HideDrawing(); });
    // The bracket that made and moved them handed the new extent on.
    EXPECT_TRUE(SameRect(k.host.scrollArea, CZRRect(10, 5, 110, 60)));
    EXPECT_TRUE(SameRect(k.Manager().GetDrawingsBounds(false), CZRRect(10, 5, 110, 60)));
    k.InBracket([&] { k.Manager().SelectDrawing(a); });
    EXPECT_TRUE(SameRect(k.Manager().GetDrawingsBounds(true), CZRRect(10, 20, 40, 60)));

    Enlarger enlarger;
    k.Manager().AddListener(&enlarger);
    // The listener raises the right edge from 110 to 500 and the bottom from 60 to 400; left and
    // top stay as computed.
    k.Manager().ZoomToDrawings();
    EXPECT_EQ(enlarger.calls, 1);
    EXPECT_TRUE(SameRect(k.host.scrollArea, CZRRect(10, 5, 500, 400)));

    // The view's zoom scales the extent before the listeners see it.
    k.Manager().RemoveListener(&enlarger);
    // The scale is written directly, outside any bracket, so the extent has to be asked for again.
    // Only x is doubled: 10 and 110 become 20 and 220, while 5 and 60 stay.
    k.Manager().GetView().GetScale()->x = 2.0;
    k.Manager().ZoomToDrawings();
    EXPECT_TRUE(SameRect(k.host.scrollArea, CZRRect(20, 5, 220, 60)));
}

TEST(DrawManagerView, OnlyBracketsThatChangeTheDrawingsLayoutRecomputeTheExtent) {
    struct Case {
        const char* what;
        std::function<void(ShownKernel&, Box*)> change;
        bool recomputed;
        CZRRect extent;
    };
    const Case cases[] = {
        {"moved", [](ShownKernel&, Box* a) { a->SetOrigin(CZRPoint(50, 0)); }, true,
         CZRRect(20, 0, 60, 30)},
        {"resized", [](ShownKernel&, Box* a) { a->SetSize(CZRSize(100, 10)); }, true,
         CZRRect(0, 0, 100, 30)},
        {"hidden", [](ShownKernel&, Box* a) { a->HideDrawing(); }, true, CZRRect(20, 20, 30, 30)},
        {"removed", [](ShownKernel& k, Box* a) { k.Manager().Delete(a); }, true,
         CZRRect(20, 20, 30, 30)},
        {"added", [](ShownKernel& k, Box*) { Place(k, -10, -10, 5, 5); }, true,
         CZRRect(-10, -10, 30, 30)},
        {"nothing", [](ShownKernel&, Box*) {}, false, CZRRect(0, 0, 30, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new kernel for each case keeps the starting extent at (0, 0, 30, 30), whatever the
        // case before did.
        ShownKernel k;
        Box* a = Place(k, 0, 0, 10, 10);
        Place(k, 20, 20, 10, 10);
        ASSERT_TRUE(SameRect(k.host.scrollArea, CZRRect(0, 0, 30, 30)));
        const int32_t sets = k.host.scrollAreaSets;
        // The case that adds a drawing calls Place, which opens a bracket of its own, so brackets
        // nest here.
        k.InBracket([&] { c.change(k, a); });
        // The count of calls is compared, because an extent that was recomputed to the same value
        // would look just like one that was left alone.
        EXPECT_EQ(k.host.scrollAreaSets > sets, c.recomputed);
        EXPECT_TRUE(SameRect(k.host.scrollArea, c.extent))
            << k.host.scrollArea.left << "," << k.host.scrollArea.top << ","
            << k.host.scrollArea.right << "," << k.host.scrollArea.bottom;
    }
}

// The union of the visible (and, with the flag, selected) drawings, from the list itself.
CZRRect WalkedBounds(CZRDDrawManager& manager, bool selected_only) {
    CZRRect bounds;
    bool first = true;
    for (CZRDDrawing* drawing : manager.GetDrawings()) {
        if (!drawing->GetVisibleState() || (selected_only && !drawing->IsSelected())) {
            continue;
        }
        CZRRect rect;
        rect.FromOriginAndSize(drawing->GetAbsoluteOrigin(), drawing->GetSize());
        // The first counted drawing sets the bounds even when it is empty; later empty ones are
        // skipped. An empty box at x = -300 therefore pulls the left edge out when it comes first
        // in the list, and has no effect further back. The kept bounds must follow the same rule.
        if (first) {
            bounds = rect;
            first = false;
        } else if (!rect.IsEmpty()) {
            bounds.left = std::min(bounds.left, rect.left);
            bounds.top = std::min(bounds.top, rect.top);
            bounds.right = std::max(bounds.right, rect.right);
            bounds.bottom = std::max(bounds.bottom, rect.bottom);
        }
    }
    bounds.Normalize();
    return bounds;
}

// zoomed: the last bracket handed the extent to the window (a load leaves that to its view).
void ExpectBoundsAsWalked(ShownKernel& k, const std::string& what, bool zoomed = true) {
    SCOPED_TRACE(what);
    for (const bool selected_only : {false, true}) {
        const CZRRect walked = WalkedBounds(k.Manager(), selected_only);
        // Asked twice: the second answer may come from what the first kept.
        for (int ask = 0; ask < 2; ++ask) {
            const CZRRect kept = k.Manager().GetDrawingsBounds(selected_only);
            EXPECT_TRUE(SameRect(kept, walked))
                << (selected_only ? "selected " : "all ") << kept.left << "," << kept.top << ","
                << kept.right << "," << kept.bottom << " walked " << walked.left << ","
                << walked.top << "," << walked.right << "," << walked.bottom;
        }
    }
    // The window is given the bounds of all visible drawings, never the selected ones, so one
    // comparison is enough. It holds as long as the view is not zoomed and no listener widens the
    // extent.
    if (zoomed) {
        EXPECT_TRUE(SameRect(k.host.scrollArea, WalkedBounds(k.Manager(), false)));
    }
}

TEST(DrawManagerView, TheBoundsMatchAWalkOverTheDrawingsThroughEditsUndoRedoAndLoad) {
    ShownKernel k;
    Box* left = Place(k, 0, 10, 10, 10);
    Box* right = Place(k, 200, 10, 10, 10);
    Box* inner = Place(k, 50, 50, 20, 20);
    Box* bottom = Place(k, 80, 300, 10, 10);
    // These two are filled in by entries of the table and used by later entries, so the lambdas
    // capture them by reference and the table must run in its order.
    Box* added_outside = nullptr;
    Box* twin = nullptr;
    ExpectBoundsAsWalked(k, "placed");
    struct Edit {
        const char* what;
        std::function<void()> apply;
        // The bracket hands the extent to the window (a reorder or a dropped transient flag
        // sends no change of the drawing).
        bool zoomed = true;
    };
    // Each entry runs in a bracket of its own and so counts as one undo step. The undo and redo
    // loops below rely on that to pair a step with its name; an entry that made two steps would
    // shift the names after it.
    const Edit edits[] = {
        {"the left drawing moved inward", [&] { left->SetOrigin(CZRPoint(40, 10)); }},
        {"the right drawing moved outward", [&] { right->SetOrigin(CZRPoint(400, -30)); }},
        {"an inner drawing moved", [&] { inner->SetOrigin(CZRPoint(60, 60)); }},
        {"the bottom drawing shrunk", [&] { bottom->SetSize(CZRSize(10, 1)); }},
        {"an inner drawing grown", [&] { inner->SetSize(CZRSize(30, 30)); }},
        {"the right drawing hidden", [&] { right->HideDrawing(); }},
        {"the right drawing shown", [&] { right->ShowDrawing(); }},
        {"the inner drawing selected", [&] { k.Manager().SelectDrawing(inner); }},
        {"a drawing added outside",
         [&] {
             added_outside = dynamic_cast<Box*>(k.Manager().CreateDrawing(&g_box_record));
             ASSERT_NE(added_outside, nullptr);
             added_outside->SetOrigin(CZRPoint(-100, -100));
             added_outside->SetSize(CZRSize(5, 5));
         }},
        {"a drawing added inside",
         [&] {
             auto* box = dynamic_cast<Box*>(k.Manager().CreateDrawing(&g_box_record));
             ASSERT_NE(box, nullptr);
             box->SetOrigin(CZRPoint(100, 100));
             box->SetSize(CZRSize(5, 5));
         }},
        {"the outside drawing removed", [&] { k.Manager().Delete(added_outside); }},
        {"a second drawing on the right and top edges",
         [&] {
             twin = dynamic_cast<Box*>(k.Manager().CreateDrawing(&g_box_record));
             ASSERT_NE(twin, nullptr);
             // The twin spans x from 380 to 410 with its top at -30, so it shares both edges with
             // the right drawing, which is at (400, -30) and 10 wide. When that one shrinks to a
             // width of 5, the right edge must stay at 410; once the twin moves away it falls back
             // to 405, while the top stays at -30.
             twin->SetOrigin(CZRPoint(380, -30));
             twin->SetSize(CZRSize(30, 5));
         }},
        {"the right drawing shrunk while its twin holds the edges",
         [&] { right->SetSize(CZRSize(5, 10)); }},
        {"the twin moved inward, the edges fall back",
         [&] { twin->SetOrigin(CZRPoint(100, 200)); }},
        {"the first drawing hidden", [&] { left->HideDrawing(); }},
        {"the hidden first drawing emptied and moved outside",
         [&] {
             // Both changes are made while the drawing is hidden and must not count yet. When it
             // is shown again, it is the first in the list, so its empty rectangle moves the left
             // edge to -300. Once the inner drawing is sent behind it, the empty one is skipped
             // and the left edge returns to 60.
             left->SetOrigin(CZRPoint(-300, 10));
             left->SetSize(CZRSize(0, 10));
         }},
        {"the empty first drawing shown, counted as the first", [&] { left->ShowDrawing(); }},
        {"another drawing sent to the back before the empty one",
         [&] { k.Manager().SendToBack(inner); }, false},
        {"two drawings moved to and fro many times",
         [&] {
             // The bounds are not asked for in between, so a long run of changes piles up before
             // the next question. The last round, i = 8999, leaves the twin at x = 104 and the
             // inner drawing at y = 64.
             for (int i = 0; i < 9000; ++i) {
                 twin->SetOrigin(CZRPoint(100 + i % 7, 200));
                 inner->SetOrigin(CZRPoint(60, 60 + i % 5));
             }
         }},
        {"the bottom drawing removed", [&] { k.Manager().Delete(bottom); }},
        {"the inner drawing removed", [&] { k.Manager().Delete(inner); }},
    };
    for (const Edit& edit : edits) {
        k.InBracket(edit.apply);
        ExpectBoundsAsWalked(k, edit.what, edit.zoomed);
    }
    // The steps are undone last first, so the table is walked backwards. The window's extent is
    // checked for every entry here, even the reorder, because undo hands it on whatever the step
    // was.
    for (auto edit = std::rbegin(edits); edit != std::rend(edits); ++edit) {
        ASSERT_TRUE(k.Undo().Undo());
        ExpectBoundsAsWalked(k, std::string("undone: ") + edit->what);
    }
    for (const Edit& edit : edits) {
        ASSERT_TRUE(k.Undo().Redo());
        ExpectBoundsAsWalked(k, std::string("redone: ") + edit.what);
    }

    // A size kept outside the undo history.
    const Edit transient[] = {
        {"a transient size that reaches out",
         [&] {
             // The flag has to be set before the size, or the size would be recorded as an
             // ordinary change. From x = 104 the twin now reaches 1004, well past the right
             // drawing's edge at 405.
             twin->SetTransientSizeFlag(true);
             twin->SetSize(CZRSize(900, 5));
         }},
        {"the transient size dropped", [&] { twin->SetTransientSizeFlag(false); }, false},
    };
    for (const Edit& edit : transient) {
        k.InBracket(edit.apply);
        ExpectBoundsAsWalked(k, edit.what, edit.zoomed);
    }
    // A cancelled bracket puts the drawings back behind their backs.
    k.Context().BeginUpdate();
    // The question asked inside the open bracket must already see the move, and it gives the
    // manager an answer to keep that the cancel then makes wrong. The window is left out because
    // the bracket has not ended.
    twin->SetOrigin(CZRPoint(2000, 2000));
    ExpectBoundsAsWalked(k, "moved in an open bracket", false);
    k.Context().CancelUpdate();
    ExpectBoundsAsWalked(k, "the bracket cancelled", false);

    // A load replaces the drawings of a kernel whose bounds were asked for already.
    ShownKernel target;
    // This box reaches far beyond the source's drawings to the left and the bottom, so bounds left
    // over from before the load would show.
    Place(target, -500, -500, 1000, 1000);
    ExpectBoundsAsWalked(target, "before the load");
    ASSERT_TRUE(target.Load(k.Save()));
    ExpectBoundsAsWalked(target, "loaded", false);
    EXPECT_TRUE(
        SameRect(target.Manager().GetDrawingsBounds(false), k.Manager().GetDrawingsBounds(false)));
    // Each kernel keeps its own bounds through the other's edits.
    k.InBracket([&] { right->SetOrigin(CZRPoint(3000, 0)); });
    ExpectBoundsAsWalked(k, "the source edited after the load");
    ExpectBoundsAsWalked(target, "the loaded kernel after the source's edit", false);
    // The load made new objects, so the drawing is taken from the target's list; the source's
    // pointers belong to the other kernel.
    target.InBracket([&] { target.Manager().GetDrawings().back()->SetSize(CZRSize(1, 1)); });
    ExpectBoundsAsWalked(target, "the loaded kernel edited");
    ExpectBoundsAsWalked(k, "the source after the loaded kernel's edit");
}

// The first question after the list changes is answered by a walk over the list, later ones
// from edge sets filled when a single drawing first changes; random edits (including every
// drawing hidden, empty drawings and shared edges) must keep both answers the walk's.
TEST(DrawManagerView, TheBoundsMatchAWalkThroughRandomEdits) {
    ShownKernel k;
    std::vector<Box*> boxes;
    for (int i = 0; i < 4; ++i) {
        boxes.push_back(Place(k, 10.0 * i, 5.0 * i, 10, 10));
    }
    // The seed is fixed and the engine's sequence is set by the standard, so a failing step comes
    // back on each run. Picking by remainder keeps it so, as the library's distributions may
    // differ between implementations.
    std::mt19937 random(20261216);
    // The repeated values make it likely that drawings share an edge, where removing one must not
    // lose the edge the other still holds.
    const double places[] = {-20.0, 0.0, 0.0, 10.0, 35.0, 35.0, 80.0};
    // A size of 0 gives the empty drawings that count only when they come first.
    const double sizes[] = {0.0, 5.0, 10.0, 10.0, 45.0};
    auto pick = [&](const auto& values) { return values[random() % std::size(values)]; };
    for (int step = 0; step < 150; ++step) {
        Box* box = boxes[random() % boxes.size()];
        // Nine outcomes: moving and resizing take two each and so come up twice as often as
        // hiding, showing or reordering; 8 falls to the default.
        const int what = static_cast<int>(random() % 9);
        std::string name;
        k.InBracket([&] {
            switch (what) {
                case 0:
                case 1:
                    name = "moved";
                    box->SetOrigin(CZRPoint(pick(places), pick(places)));
                    break;
                case 2:
                case 3:
                    name = "resized";
                    box->SetSize(CZRSize(pick(sizes), pick(sizes)));
                    break;
                case 4:
                    name = "hidden";
                    box->HideDrawing();
                    break;
                case 5:
                    name = "shown";
                    box->ShowDrawing();
                    break;
                case 6:
                    name = "every drawing hidden";
                    for (Box* each : boxes) {
                        each->HideDrawing();
                    }
                    break;
                case 7:
                    name = "sent to the back";
                    // The qualified name calls the storage base's version directly, not the one
                    // that the plain call in the test above picks.
                    k.Manager().CZRDDrawingStorage::SendToBack(box);
                    break;
                default:
                    // The list stops growing at eight boxes. From then on this branch shows
                    // everything again, so that the hiding steps do not leave the rest of the run
                    // with nothing visible.
                    if (boxes.size() < 8) {
                        name = "added";
                        auto* added = dynamic_cast<Box*>(k.Manager().CreateDrawing(&g_box_record));
                        ASSERT_NE(added, nullptr);
                        added->SetOrigin(CZRPoint(pick(places), pick(places)));
                        added->SetSize(CZRSize(pick(sizes), pick(sizes)));
                        boxes.push_back(added);
                    } else {
                        name = "every drawing shown";
                        for (Box* each : boxes) {
                            each->ShowDrawing();
                        }
                    }
                    break;
            }
        });
        // The window's extent waits for a change of a drawing after a reorder; the question
        // here is the kept answer.
        ExpectBoundsAsWalked(k, "step " + std::to_string(step) + ": " + name, false);
        // An ASSERT inside the bracket leaves only the lambda, so the failure is caught here.
        // Stopping at the first bad step keeps its name from being buried under later steps that
        // start from the same wrong state.
        if (HasFailure()) {
            return;
        }
    }
}

TEST(DrawManagerView, UndoAndRedoRepaintTheWholeViewAndRecomputeTheExtent) {
    ShownKernel k;
    Box* a = Place(k, 0, 0, 10, 10);
    k.InBracket([&] { a->SetOrigin(CZRPoint(100, 0)); });
    EXPECT_TRUE(SameRect(k.host.scrollArea, CZRRect(100, 0, 110, 10)));
    for (const bool undo : {true, false}) {
        SCOPED_TRACE(undo ? "undo" : "redo");
        k.host.invalidated.clear();
        ASSERT_TRUE(undo ? k.Undo().Undo() : k.Undo().Redo());
        ASSERT_FALSE(k.host.invalidated.empty());
        // Only the last rectangle has to be the whole client area; smaller ones may come before
        // it.
        EXPECT_TRUE(SameRect(k.host.invalidated.back(), k.host.client));
        // Undo takes the box back to x = 0 and redo puts it at 100 again, so the expected extent
        // is (x, 0, x + 10, 10).
        const double x = undo ? 0 : 100;
        EXPECT_TRUE(SameRect(k.host.scrollArea, CZRRect(x, 0, x + 10, 10)));
    }
}

std::vector<std::string> Names(const CKVRecordingGraphics& g) {
    std::vector<std::string> names;
    for (const auto& call : g.calls) {
        names.push_back(call.name);
    }
    return names;
}

TEST(DrawManagerView, PaintsTheBackgroundFirstAndTheRubberBandLast) {
    ShownKernel k;
    Service service;
    k.host.service = &service;
    Place(k, 10, 10, 10, 10);

    // Without a listener the visible area is filled with the window colour, opaque.
    CKVRecordingGraphics g;
    k.Manager().Paint(g, CZRRect(0, 0, 400, 300));
    std::vector<std::string> names = Names(g);
    // The lines below index the first three calls, so a shorter recording must end the test here.
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(names[0], "BeginPath");
    EXPECT_EQ(names[1], "AddRectangle");
    EXPECT_EQ(names[2], "FillPath");
    EXPECT_EQ(g.calls[1].args, (std::vector<double>{0, 0, 400, 300}));
    ASSERT_TRUE(g.calls[2].brush.has_value());
    // A COLORREF holds blue, green and red from the high byte down, so the service's 0x00D0E0F0 is
    // red F0, green E0 and blue D0. In ARGB order with full alpha that is 0xFFF0E0D0.
    EXPECT_EQ(KVColorToArgb(g.calls[2].brush->color1), 0xFFF0E0D0u);
    EXPECT_EQ(g.Count("PushClipRect"), 0u);

    // With one, it paints first and the visible area is the clip; the band comes last.
    Background background;
    k.Manager().SetBackgroundListener(&background);
    // The corners are given the wrong way round, and the service must receive them ordered as (5,
    // 6, 50, 60).
    k.Manager().SetRubberBand(CZRRect(50, 60, 5, 6));  // normalised
    g.Clear();
    k.Manager().Paint(g, CZRRect(0, 0, 400, 300));
    names = Names(g);
    // The background is painted before the clip is pushed, so the clip does not apply to it. The
    // band is drawn just before the clip is popped, so it does.
    EXPECT_EQ(names.front(), "AddLine");
    EXPECT_EQ(names[1], "PushClipRect");
    EXPECT_EQ(g.calls[1].args, (std::vector<double>{0, 0, 400, 300}));
    EXPECT_EQ(names[names.size() - 2], "AddEllipse");
    EXPECT_EQ(names.back(), "PopClip");
    ExpectRects(service.bands, {{5, 6, 50, 60}});
    // A background listener replaces the fill with the window colour, so no rectangle but the
    // box's own is recorded.
    EXPECT_EQ(g.Count("AddRectangle"), 1u);  // the box only

    // Printing: no clip, no band, no fill.
    k.Manager().SetBackgroundListener(nullptr);
    g.Clear();
    g.SetOutputFlag(true);
    // The rubber band is still set and the listener is gone, so on screen both the band and the
    // fill would appear. Their absence is due to the output flag alone; the box is still drawn.
    k.Manager().DrawContent(g, nullptr);
    EXPECT_EQ(g.Count("FillPath"), 0u);
    EXPECT_EQ(g.Count("PushClipRect"), 0u);
    EXPECT_EQ(g.Count("AddEllipse"), 0u);
    EXPECT_EQ(g.Count("AddRectangle"), 1u);
}

TEST(DrawManagerView, EnsureVisibleCentresWhatIsNotWhollyInView) {
    ShownKernel k;
    struct Case {
        CZRRect rect;
        bool scrolls;
        CZRPoint to;
    };
    // The target is the rectangle's centre less half the window, here (200, 150). For the third
    // case the centre (550, 125) gives (350, -25), and for the last (5, 15) gives (-195, -135).
    // Negative positions are passed on without being clamped.
    const Case cases[] = {
        {{10, 10, 50, 50}, false, {}},
        {{0, 0, 400, 300}, false, {}},  // borders included
        {{500, 100, 600, 150}, true, {350, -25}},
        {{-20, 10, 30, 20}, true, {-195, -135}},
    };
    for (const Case& c : cases) {
        k.host.scrolledTo.clear();
        k.Manager().EnsureVisible(c.rect);
        // Nothing must be scrolled for a rectangle already in view, and exactly once otherwise.
        // The check also guards the access to the first entry below.
        ASSERT_EQ(k.host.scrolledTo.size(), c.scrolls ? 1u : 0u);
        if (c.scrolls) {
            EXPECT_EQ(k.host.scrolledTo[0].x, c.to.x);
            EXPECT_EQ(k.host.scrolledTo[0].y, c.to.y);
        }
    }
}

TEST(DrawManager, SelectAllSelectsEveryDrawingInListOrder) {
    DrawingKernel k;
    Box* a = Place(k, 0, 0, 10, 10);
    Box* b = Place(k, 20, 0, 10, 10);
    Box* c = Place(k, 40, 0, 10, 10);
    // Selecting c first tells list order from selection order: merely adding the drawings not yet
    // selected would give c, a, b.
    k.Manager().SelectDrawing(c);
    k.Manager().SelectAll();
    CZRDSelectionManager* selection = k.Manager().GetSelectionManager();
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->GetDrawings(), (std::vector<CZRDDrawing*>{a, b, c}));
    for (Box* box : {a, b, c}) {
        EXPECT_TRUE(box->IsSelected());
    }
}

}  // namespace
}  // namespace hmp::drawing::test
