// The mouse-tool state machine driven through the draw manager's view, as a window would drive
// it: scripted steps (event, flags, point) with the state after each, then the selection, the
// drawings and the draw-kernel events a recording listener got.
//
//   a (10,10 50x30)     b (100,10 50x30)        window 400 x 300
//   c (10,100 50x30)                            d (450,10 50x30) lies outside it

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "drawing/draw_manager_view.h"
#include "drawing/handle_zones.h"
#include "drawing/selection_manager.h"
#include "drawing/state_manager.h"
#include "drawing/wysiwyg_manager.h"
#include "drawing_fixture.h"
#include "tests/support/fake_view_window.h"
#include "ui/controls/inplace_edit_base.h"

namespace hmp::drawing::test {
namespace {

constexpr uint32_t kShift = 1;
constexpr uint32_t kCtrl = 2;

// Registers itself on construction and unregisters on destruction through the stored manager
// reference, so the manager must outlive it. The tests get this by declaring the Machine first:
// locals are destroyed in reverse order, so the listener is gone before the kernel.
class Events : public CZRDDrawKernelEventListener {
public:
    explicit Events(CZRDDrawManager& manager) : manager_(manager) {
        manager_.GetEventManager().AddListener(this);
    }
    ~Events() override { manager_.GetEventManager().RemoveListener(this); }
    // Each event's id is logged in arrival order, then the casts pick out the types whose payload
    // a test checks. Only the latest payload of each type is kept, while Count() still sees the
    // earlier ids.
    int32_t OnEvent(const CZRDDrawKernelEvent& event) override {
        ids.push_back(event.GetEventID());
        if (const auto* move = dynamic_cast<const CZRDDrawKernelEventMoveDrawing*>(&event)) {
            moved = move->GetEntries().size();
        }
        // The veto has to be given inside this callback: Cancel() marks the event while the sender
        // is still waiting for its listeners to return.
        if (const auto* before = dynamic_cast<const CZRDDrawKernelEventBeforeEndMoving*>(&event);
            before && veto) {
            before->Cancel();
        }
        if (const auto* rel = dynamic_cast<const CZRDDrawKernelEventAddRelation*>(&event)) {
            relation = {rel->GetSource(), rel->GetTarget()};
        }
        if (const auto* up = dynamic_cast<const CZRDDrawKernelEventMouseRightUp*>(&event)) {
            right_up_on = up->GetDrawing();
        }
        return 0;
    }
    int Count(int32_t id) const {
        int n = 0;
        for (int32_t i : ids) {
            n += i == id ? 1 : 0;
        }
        return n;
    }
    std::vector<int32_t> ids;
    // Number of drawings in the last move event, which tells one event for three drawings from
    // three events for one each.
    size_t moved = 0;
    bool veto = false;
    // Source first, target second. Both stay null until a relation event arrives.
    std::pair<IZRDDrawing*, IZRDDrawing*> relation{nullptr, nullptr};
    // Overwritten by each right release, also with null when the release was on free space.
    IZRDDrawing* right_up_on = nullptr;

private:
    CZRDDrawManager& manager_;
};

// Answers every relation query.
class RelationYes : public CZRListener {
public:
    // The answer travels back in the message itself, not in the return value. Other notifications
    // pass through untouched, and the null test covers messages of another class.
    bool OnNotify(CZRBroadcaster*, CZRNotification* message) override {
        auto* n = dynamic_cast<CZRDrawKernelNotificationMessage*>(message);
        if (n && n->GetCode() == CZRDrawKernelNotificationMessage::kRelationQuery) {
            n->SetAnswer(1);
        }
        return false;
    }
};

struct Step {
    char what;  // m move, d left down, u left up, c left double click, r right up, l leave
    double x, y;
    uint32_t flags;
    // Id expected once the event has been handled. In the scripts 0 is idle, 1 is over a drawing,
    // 2 is pressed on one, 3 is dragging, 4 is the rubber band, 7 is hand scrolling, and 14 and 15
    // are a relation before and after the press.
    int32_t state_after;
};

struct Machine : DrawingKernel {
    Machine() {
        Manager().GetView().AttachHost(&host);
        a = Place(10, 10);
        b = Place(100, 10);
        c = Place(10, 100);
        d = Place(450, 10);
        // Creating and placing the drawings goes through the kernel too. Emptying the undo stack
        // here lets Steps() count only what the scripted gesture adds.
        Undo().ClearAll();
    }
    // The view must let go of the host here: host is a member and is destroyed right after this
    // body, while the manager in the base class lives a little longer.
    ~Machine() { Manager().GetView().DetachHost(); }

    Box* Place(double x, double y) {
        auto* box = dynamic_cast<Box*>(Manager().CreateDrawing(&g_box_record));
        // Origin and size are set in one bracket, so they form a single change.
        InBracket([&] {
            box->SetOrigin(CZRPoint(x, y));
            box->SetSize(CZRSize(50, 30));
        });
        return box;
    }

    // The machine keeps its state between calls, so a later Run continues the gesture where the
    // last one stopped. A wrong state is reported but does not end the script, and the step index
    // in the message starts at 0 again for each call.
    void Run(const std::vector<Step>& steps) {
        CZRDDrawManagerView& view = Manager().GetView();
        for (size_t i = 0; i < steps.size(); ++i) {
            const Step& s = steps[i];
            switch (s.what) {
                case 'm':
                    view.OnMouseMove(s.x, s.y, s.flags);
                    break;
                case 'd':
                    view.OnLButtonDown(s.x, s.y, s.flags);
                    break;
                case 'u':
                    view.OnLButtonUp(s.x, s.y, s.flags);
                    break;
                case 'c':
                    view.OnLButtonDblClk(s.x, s.y, s.flags);
                    break;
                case 'r':
                    view.OnRButtonUp(s.x, s.y, s.flags);
                    break;
                case 'l':
                    view.OnMouseLeave(s.x, s.y, s.flags);
                    break;
                default:
                    // FAIL() returns from Run only, so the calling test still carries on with its
                    // own checks.
                    FAIL() << "unknown step " << s.what;
            }
            EXPECT_EQ(Manager().GetCurrentStateId(), s.state_after)
                << "after step " << i << " '" << s.what << "' at " << s.x << "," << s.y;
        }
    }

    // The order counts, because the tests compare whole vectors.
    std::vector<CZRDDrawing*> Selected() { return Manager().GetSelectionManager()->GetDrawings(); }

    hmp::test::FakeViewHost host;
    Box* a = nullptr;
    Box* b = nullptr;
    Box* c = nullptr;
    Box* d = nullptr;
};

TEST(StateMachine, AClickSelectsAndASecondCtrlClickDeselects) {
    Machine k;
    Events events(k.Manager());
    k.Run({{'m', 20, 20, 0, 1}, {'d', 20, 20, 0, 2}, {'u', 20, 20, 0, 1}});
    EXPECT_EQ(k.Selected(), std::vector<CZRDDrawing*>{k.a});
    EXPECT_GE(events.Count(kEventChangeSelection), 1);
    // A plain click on b replaces the selection; Ctrl adds a; Ctrl again takes it out.
    k.Run({{'m', 120, 20, 0, 1}, {'d', 120, 20, 0, 2}, {'u', 120, 20, 0, 1}});
    EXPECT_EQ(k.Selected(), std::vector<CZRDDrawing*>{k.b});
    k.Run({{'m', 20, 20, kCtrl, 1}, {'d', 20, 20, kCtrl, 2}, {'u', 20, 20, kCtrl, 1}});
    // A drawing added with Ctrl goes to the end, so b stays first.
    EXPECT_EQ(k.Selected(), (std::vector<CZRDDrawing*>{k.b, k.a}));
    // No move is needed first, since the pointer is still over a from the previous script.
    k.Run({{'d', 20, 20, kCtrl, 2}, {'u', 20, 20, kCtrl, 1}});
    EXPECT_EQ(k.Selected(), std::vector<CZRDDrawing*>{k.b});
    EXPECT_FALSE(k.a->IsSelected());
    // Off the drawings the machine is idle again.
    k.Run({{'m', 300, 250, 0, 0}});
    EXPECT_EQ(k.Steps(), 0);  // selecting is no undo step
}

TEST(StateMachine, AMoveStartsFartherThanFiveFromThePress) {
    Machine k;
    Events events(k.Manager());
    // The point 23,24 is 3 and 4 away from the press, a straight-line distance of 5, so it is
    // still a click; adding the two axes would give 7 and start a move. At 25.01 the distance is
    // 5.01 and the drag begins.
    k.Run({{'m', 20, 20, 0, 1},
           {'d', 20, 20, 0, 2},
           {'m', 25, 20, 0, 2},  // exactly 5: still a click
           {'m', 23, 24, 0, 2},
           {'m', 25.01, 20, 0, 3},
           {'u', 30, 25, 0, 1}});
    // The offset runs from the press, not from where the drag began: 30-20 = 10 and 25-20 = 5 take
    // the origin from 10,10 to 20,15.
    EXPECT_EQ(k.a->GetOrigin().x, 20.0);
    EXPECT_EQ(k.a->GetOrigin().y, 15.0);
    EXPECT_EQ(events.Count(kEventBeforeEndMoving), 1);
    EXPECT_EQ(events.Count(kEventMoveDrawing), 1);
    EXPECT_GE(events.Count(kEventMovingDrawing), 1);
    EXPECT_EQ(k.Steps(), 1);
    // The copies are gone with the gesture.
    EXPECT_TRUE(k.Manager().GetWYSIWYGManager()->IsEmpty());
    EXPECT_FALSE(k.Manager().IsWYSIWYGActive());
}

TEST(StateMachine, AReleaseAtThePressPointMovesNothing) {
    Machine k;
    Events events(k.Manager());
    k.Run({{'m', 20, 20, 0, 1},
           {'d', 20, 20, 0, 2},
           {'m', 40, 20, 0, 3},
           {'m', 20, 20, 0, 3},
           {'u', 20, 20, 0, 1}});
    EXPECT_EQ(k.a->GetOrigin().x, 10.0);
    // The drag did start, 20 units out, but the net offset at the release is zero, so listeners
    // are not even asked.
    EXPECT_EQ(events.Count(kEventBeforeEndMoving), 0);
    EXPECT_EQ(events.Count(kEventMoveDrawing), 0);
    EXPECT_EQ(k.Steps(), 0);
}

TEST(StateMachine, TheCancelByteStopsAMove) {
    Machine k;
    Events events(k.Manager());
    events.veto = true;
    // After the veto a still covers 10-60 by 10-40. The release point 60,60 is therefore off it
    // and the state is 0, not the 1 that follows a completed move.
    k.Run({{'m', 20, 20, 0, 1}, {'d', 20, 20, 0, 2}, {'m', 60, 60, 0, 3}, {'u', 60, 60, 0, 0}});
    EXPECT_EQ(k.a->GetOrigin().x, 10.0);
    EXPECT_EQ(k.a->GetOrigin().y, 10.0);
    EXPECT_EQ(events.Count(kEventBeforeEndMoving), 1);
    EXPECT_EQ(events.Count(kEventMoveDrawing), 0);
}

TEST(StateMachine, LeavingWhileMovingStartsDragAndDrop) {
    Machine k;
    Events events(k.Manager());
    k.Run({{'m', 20, 20, 0, 1}, {'d', 20, 20, 0, 2}, {'m', 40, 40, 0, 3}, {'l', 399, 40, 0, 0}});
    EXPECT_EQ(events.Count(kEventStartDragNDrop), 1);
    // The drawing itself stays put: leaving hands the gesture over and does not commit the offset
    // reached so far.
    EXPECT_EQ(k.a->GetOrigin().x, 10.0);
}

TEST(StateMachine, MovingThreeSelectedDrawingsIsOneStepAndOneEvent) {
    Machine k;
    Events events(k.Manager());
    k.Manager().SelectDrawing(k.a);
    k.Manager().SelectDrawing(k.b);
    k.Manager().SelectDrawing(k.c);
    // A plain press on a drawing that is already selected keeps the whole selection, so all three
    // follow. The offset is 40-20 = 20 across and 50-20 = 30 down.
    k.Run({{'m', 20, 20, 0, 1}, {'d', 20, 20, 0, 2}, {'m', 30, 30, 0, 3}, {'u', 40, 50, 0, 1}});
    EXPECT_EQ(k.Steps(), 1);
    EXPECT_EQ(events.Count(kEventMoveDrawing), 1);
    EXPECT_EQ(events.moved, 3u);
    for (Box* box : {k.a, k.b, k.c}) {
        EXPECT_EQ(box->GetOrigin().y, box == k.c ? 130.0 : 40.0);
    }
    EXPECT_EQ(k.b->GetOrigin().x, 120.0);
    // One undo has to bring back every drawing of the move, which is why both a and c are checked
    // afterwards.
    ASSERT_TRUE(k.Undo().Undo());
    EXPECT_EQ(k.a->GetOrigin().x, 10.0);
    EXPECT_EQ(k.c->GetOrigin().y, 100.0);
}

TEST(StateMachine, ARubberBandWithCtrlAddsWithoutItReplaces) {
    for (const uint32_t flags : {0u, kCtrl}) {
        SCOPED_TRACE(flags ? "Ctrl" : "no key");
        Machine k;
        Events events(k.Manager());
        k.Manager().SelectDrawing(k.b);
        // The band from 0,80 to 200,200 encloses only c, at 10-60 by 100-130; a and b end at y 40,
        // above it.
        k.Run({{'m', 0, 80, flags, 0},
               {'d', 0, 80, flags, 4},
               {'m', 200, 200, flags, 4},
               {'u', 200, 200, flags, 0}});
        EXPECT_EQ(k.Selected(),
                  flags ? (std::vector<CZRDDrawing*>{k.b, k.c}) : std::vector<CZRDDrawing*>{k.c});
        EXPECT_TRUE(k.Manager().GetRubberBand().IsEmpty());
        EXPECT_GE(events.Count(kEventChangeSelection), 1);
    }
    // Leaving ends the band as a release.
    Machine k;
    k.Run({{'m', 0, 80, 0, 0}, {'d', 0, 80, 0, 4}, {'m', 200, 200, 0, 4}, {'l', 200, 200, 0, 0}});
    EXPECT_EQ(k.Selected(), std::vector<CZRDDrawing*>{k.c});
}

TEST(StateMachine, ARelationIsPostedOnlyWhenDroppedOnAnotherDrawing) {
    struct Case {
        const char* what;
        double drop_x, drop_y;
        bool posted;
    };
    const Case cases[] = {
        {"on b", 120, 20, true},
        {"on the source", 30, 20, false},
        {"on free space", 300, 250, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Machine k;
        Events events(k.Manager());
        RelationYes yes;
        // The query is answered through this listener, so it must be registered before the drag
        // begins.
        k.Manager().AddListener(&yes);
        k.Manager().GetStateManager()->SetState(CZRDStateManager::kPrepareRelation);
        k.Run({{'m', 20, 20, 0, 14}, {'d', 20, 20, 0, 15}});
        EXPECT_TRUE(k.a->IsHighlighted());
        k.Run({{'m', 60, 20, 0, 15}, {'m', c.drop_x, c.drop_y, 0, 15}});
        k.Run({{'u', c.drop_x, c.drop_y, 0, 0}});
        EXPECT_EQ(events.Count(kEventAddRelation), c.posted ? 1 : 0);
        if (c.posted) {
            EXPECT_EQ(events.relation.first, static_cast<IZRDDrawing*>(k.a));
            EXPECT_EQ(events.relation.second, static_cast<IZRDDrawing*>(k.b));
        }
        // Both highlights must be cleared whether or not the drop posted a relation.
        EXPECT_FALSE(k.a->IsHighlighted());
        EXPECT_FALSE(k.b->IsHighlighted());
        // The listener is declared after the machine and dies first, so it has to be removed
        // before the loop body ends.
        k.Manager().RemoveListener(&yes);
    }
}

TEST(StateMachine, DeletingTheHotDrawingReturnsToNothing) {
    Machine k;
    k.Run({{'m', 20, 20, 0, 1}});
    EXPECT_EQ(k.Manager().GetStateManager()->GetHotZone(), k.a);
    EXPECT_TRUE(k.Manager().Delete(k.a));
    EXPECT_EQ(k.Manager().GetCurrentStateId(), 0);
    // The machine holds a plain pointer to the drawing under the mouse. Deletion must clear it at
    // once, without waiting for the next move, or it would point at a dead object.
    EXPECT_EQ(k.Manager().GetStateManager()->GetHotZone(), nullptr);
    k.Run({{'m', 20, 20, 0, 0}});
}

TEST(StateMachine, ButtonsOutsideTheVisibleRectangleReachNoStateMovesDo) {
    Machine k;
    // d lies outside the window: a move over it still reaches the machine.
    k.Run({{'m', 460, 20, 0, 1}, {'d', 460, 20, 0, 1}, {'u', 460, 20, 0, 1}});
    EXPECT_TRUE(k.Selected().empty());
    k.Run({{'m', 399, 299, 0, 0}, {'d', 400, 300, 0, 4}});  // the border is inside
}

TEST(StateMachine, RightReleaseAndDoubleClicks) {
    Machine k;
    Events events(k.Manager());
    // A right release selects the drawing under it without any left click before; on free space,
    // below, it clears the selection.
    k.Run({{'m', 20, 20, 0, 1}, {'r', 20, 20, 0, 1}});
    EXPECT_EQ(k.Selected(), std::vector<CZRDDrawing*>{k.a});
    EXPECT_EQ(events.right_up_on, static_cast<IZRDDrawing*>(k.a));
    k.Run({{'m', 300, 250, 0, 0}, {'r', 300, 250, 0, 0}});
    EXPECT_TRUE(k.Selected().empty());
    EXPECT_EQ(events.right_up_on, nullptr);
    k.Run({{'c', 300, 250, 0, 0}});
    EXPECT_EQ(events.Count(kEventClickOnFreeSpace), 1);
}

TEST(StateMachine, DraggingAHandleResizesInOneStepAndShowsItsCursor) {
    Machine k;
    Events events(k.Manager());
    k.a->EnableHandles(255);
    // Cleared again so that enabling the handles cannot count as a step.
    k.Undo().ClearAll();
    // The right edge handle of a spans x 56-64 over y 14-36.
    k.Run({{'m', 60, 25, 0, 1}});
    EXPECT_EQ(k.host.cursorKind, CZRDActiveZone::kCursorResizeLeftRight);
    k.Run({{'d', 60, 25, 0, 2}, {'m', 70, 25, 0, 3}, {'m', 80, 25, 0, 3}});
    EXPECT_EQ(k.a->GetSize().cx, 50.0);  // only the copy follows the pointer
    k.Run({{'u', 80, 25, 0, 1}});
    // The pointer went from 60 to 80, so the right edge follows by 20 and the width grows from 50
    // to 70.
    EXPECT_EQ(k.a->GetSize().cx, 70.0);
    EXPECT_EQ(events.Count(kEventResizeDrawing), 1);
    EXPECT_EQ(k.Steps(), 1);
}

TEST(StateMachine, HandScrollScrollsOnlyWithTheButtonDown) {
    Machine k;
    k.Manager().SetHandScroll(true);
    EXPECT_EQ(k.Manager().GetCurrentStateId(), 7);
    k.Run({{'m', 50, 50, 0, 7}});
    EXPECT_TRUE(k.host.scrolledTo.empty());
    k.Run({{'d', 50, 50, 0, 7}, {'m', 60, 45, 0, 7}, {'u', 60, 45, 0, 7}});
    // The release adds no second scroll. The assertion is fatal because the next lines index the
    // first entry.
    ASSERT_EQ(k.host.scrolledTo.size(), 1u);
    // The position is the pointer's offset from the press: 60-50 = 10 and 45-50 = -5.
    EXPECT_EQ(k.host.scrolledTo[0].x, 10.0);
    EXPECT_EQ(k.host.scrolledTo[0].y, -5.0);
    k.Manager().SetHandScroll(false);
    EXPECT_EQ(k.Manager().GetCurrentStateId(), 0);
    EXPECT_EQ(k.host.cursorKind, 1);
}

TEST(StateMachine, UnknownStateIdsActAsTheNothingState) {
    for (int32_t id : {-1, 16, 99}) {
        SCOPED_TRACE(id);
        Machine k;
        k.Manager().GetStateManager()->SetState(id);
        // The id is kept as given while the pointer is over free space, and moving onto a leads to
        // 1 just as it does from state 0.
        k.Run({{'m', 300, 250, 0, id}, {'m', 20, 20, 0, 1}});
    }
}

}  // namespace
}  // namespace hmp::drawing::test
