/*
 * Turns mouse input on a drawing view into selection, moving, resizing, scrolling and relation
 * drawing, with one state object per mode. A handler reads the hot zone and the shared press
 * point, acts through the draw manager, and changes mode through SetState, which runs OnLeave on
 * the old state and OnEnter on the new one. States are built on first use and then kept, so their
 * fields outlive a visit unless OnEnter or OnLeave resets them. What the next mode needs, such as
 * the press point or hot zone, has to be set before the switch, because OnEnter may read it. The
 * hot zone is kept as a pointer plus an object id and looked up again on each use, so handlers
 * must expect null.
 */
#include "drawing/state_manager.h"

#include <cmath>
#include <set>
#include <utility>

#include "drawing/draw_kernel_event.h"
#include "drawing/draw_manager.h"
#include "drawing/drawing.h"
#include "drawing/drawing_tool_states.h"
#include "drawing/handle_zones.h"
#include "drawing/inner_message.h"
#include "drawing/selection_manager.h"
#include "drawing/wysiwyg_manager.h"
#include "ui/graphics/color.h"
#include "ui/graphics/graphics.h"
#include "ui/graphics/pen.h"
#include "ui/view/tool_tip_controller.h"

namespace {

// Exact comparison without a tolerance. Callers use it to drop events that repeat the last
// position and to tell a click from a drag.
bool SamePoint(const CZRPoint& a, const CZRPoint& b) {
    return a.x == b.x && a.y == b.y;
}

// A null zone and a parent that is not a CZRDDrawing both give null, so callers need just one
// test.
CZRDDrawing* DrawingOf(CZRDActiveZone* zone) {
    return zone ? dynamic_cast<CZRDDrawing*>(zone->GetParentDrawing()) : nullptr;
}

bool IsKind(const CZRDActiveZone* zone, const ClassID* record) {
    return zone && zone->IsKindOf(record);
}

// Other bits are ignored: flags 6 contains bit 2 and gives true, flags 4 gives false.
bool Modified(uint32_t flags) {
    return (flags & 3u) != 0;  // Shift or Ctrl
}

// Upcasts to the interface type that the events and move lists carry; null stays null.
IZRDDrawing* Face(CZRDDrawing* drawing) {
    return drawing;
}

// Null is accepted, so callers can pass the result of DrawingOf or HotDrawing directly. The redraw
// is requested here because the flag alone may not show.
void Highlight(CZRDDrawing* drawing, bool on) {
    if (drawing) {
        drawing->SetHighlighted(on);
        drawing->Invalidate();
    }
}

// --- 0: nothing ------------------------------------------------------------------------------

class CZRDStateNothing : public CZRDState {
public:
    using CZRDState::CZRDState;

    // The move that finds a zone only switches the state. It is not passed on, so the
    // pointer-entered notice goes out with the next move.
    void OnMouseMove(uint32_t flags, const CZRPoint& point) override {
        Manager().SetHotZone(DrawManager().HitTest(point));
        if (Hot()) {
            Manager().SetState(CZRDStateManager::kMouseOn);
        }
    }
    void OnLButtonDown(uint32_t flags, const CZRPoint& point) override {
        // Stored before either switch: the selecting state copies the press point in OnEnter and
        // spans its band from it.
        CZRDStateManager::PressPoint() = point;
        if (DrawManager().GetToolId() != 0) {
            Manager().SetState(CZRDStateManager::kBeginDraw);
            return;
        }
        // Only Ctrl makes the band add to the selection; Shift alone starts a replacing band. The
        // flag is set before the switch and cleared again when the selecting state is left.
        Manager().SetAddToSelection((flags & kCtrlBit) != 0);
        Manager().SetState(CZRDStateManager::kSelecting);
    }
    void OnRButtonUp(uint32_t flags, const CZRPoint& point) override {
        DrawManager().ClearSelection();
        RaiseMouseRightUp(point);
    }
    void OnLButtonDblClk(uint32_t flags, const CZRPoint& point) override {
        DrawManager().PostEvent(std::make_unique<CZRDDrawKernelEventClickOnFreeSpace>(point));
    }

private:
    static constexpr uint32_t kCtrlBit = 2u;
};

// --- 1: over a zone --------------------------------------------------------------------------

class CZRDStateMouseOn : public CZRDState {
public:
    using CZRDState::CZRDState;

    void OnEnter() override { notified_ = false; }
    void OnMouseMove(uint32_t flags, const CZRPoint& point) override {
        Manager().SetHotZone(DrawManager().HitTest(point));
        if (Hot()) {
            // The notice goes out once per stay in this state. Passing straight from one drawing
            // to another keeps the state, so it is not repeated.
            if (!notified_) {
                DrawManager().Notify(CZRDrawKernelNotificationMessage::kPointerEntered,
                                     HotDrawing());
                notified_ = true;
            }
            return;
        }
        // Off every drawing: its tip goes.
        if (IZRToolTipController* tips = GetToolTipController()) {
            tips->RemoveToolTip(DrawManager().GetViewController());
        }
        Manager().SetState(CZRDStateManager::kNothing);
    }
    void OnLButtonDown(uint32_t flags, const CZRPoint& point) override {
        CZRDStateManager::PressPoint() = point;
        CZRDDrawing* drawing = HotDrawing();
        SendSelectedToBack(drawing);
        // The cast succeeds only if the hot zone itself is a shape drawing, not a zone inside one.
        // With a tool armed, a press on a point or on an unselected shape starts drawing, while a
        // press elsewhere on a selected shape holds it.
        if (auto* shape = dynamic_cast<CZRDShapeDrawing*>(Hot());
            shape && DrawManager().GetToolId() != 0) {
            // Off its points a selected shape drawing is held (and moved) as any drawing.
            const bool on_point = shape->FindPointsAt(point)->count > 0;
            Manager().SetState(on_point || !shape->IsSelected() ? CZRDStateManager::kBeginDraw
                                                                : CZRDStateManager::kHolding);
        } else if (DrawManager().GetToolId() != 0) {
            Manager().SetState(CZRDStateManager::kBeginDraw);
        } else {
            // A plain press selects at once, so a drag that follows moves this drawing. A drawing
            // that is already selected leaves the group untouched so that the group can be
            // dragged, and with Shift or Ctrl the choice is left to the holding state.
            if (drawing && !drawing->IsSelected() && !Modified(flags)) {
                DrawManager().ClearSelection();
                DrawManager().SelectDrawing(drawing);
                PostChangeSelection();
            }
            Manager().SetState(CZRDStateManager::kHolding);
        }
        DrawManager().RefreshView();
    }
    void OnRButtonUp(uint32_t flags, const CZRPoint& point) override {
        CZRDDrawing* drawing = HotDrawing();
        // Leaves a group intact when the drawing is already part of it. The selection is settled
        // before the right-click event goes out, so its receivers see the updated one.
        SelectAlone(drawing);
        PostChangeSelection();
        DrawManager().RefreshView();
        SendSelectedToBack(drawing);
        RaiseMouseRightUp(point);
    }
    void OnLButtonDblClk(uint32_t flags, const CZRPoint& point) override {
        CZRDActiveZone* hot = Hot();
        // A clickable zone consumes the double click itself and the selection stays as it was;
        // elsewhere the drawing becomes the sole selection.
        if (IsKind(hot, ZR_CLASS_ID(CZRDClicableActiveZone))) {
            hot->Click(point);
            return;
        }
        DrawManager().ClearSelection();
        DrawManager().SelectDrawing(HotDrawing());
    }
    int32_t GetCursor() override {
        CZRDActiveZone* hot = Hot();
        return hot ? hot->GetCursor() : CZRDActiveZone::kCursorArrow;
    }

private:
    // Does nothing for null or for a drawing outside the selection, so it reorders the selection
    // but does not extend it.
    void SendSelectedToBack(CZRDDrawing* drawing) {
        CZRDSelectionManager* selection = DrawManager().GetSelectionManager();
        if (drawing && selection && selection->IndexOf(drawing) >= 0) {
            selection->SendToBack(drawing);
        }
    }

    bool notified_ = false;
};

// --- 2: holding a drawing --------------------------------------------------------------------

class CZRDStateHolding : public CZRDState {
public:
    using CZRDState::CZRDState;

    void OnMouseMove(uint32_t flags, const CZRPoint& point) override {
        CZRDActiveZone* hot = Hot();
        // This comes before the distance test, so even a move too short to be a drag replaces the
        // text zone by its parent. A parent that is not an active zone clears the hot zone.
        if (IsKind(hot, ZR_CLASS_ID(CZRDEditTextActiveZone))) {
            // Released after a move, the zone no longer opens the editor.
            Manager().SetHotZone(dynamic_cast<CZRDActiveZone*>(hot->GetParent()));
        }
        const CZRPoint& press = CZRDStateManager::PressPoint();
        // Straight-line distance from the press; a distance exactly equal to the limit still
        // counts as a click. An offset of 3 by 4, for instance, measures 5.
        if (std::hypot(point.x - press.x, point.y - press.y) <= CZRDStateManager::kDragDistance) {
            return;
        }
        CZRDDrawing* drawing = HotDrawing();
        // A press with Shift or Ctrl left the drawing unselected. It joins the existing selection
        // now, before the copies are made, so that the drag includes it.
        if (Modified(flags) && drawing && !drawing->IsSelected()) {
            DrawManager().SelectDrawing(drawing);
            PostChangeSelection();
        }
        if (DrawManager().HasWYSIWYGManager()) {
            Manager().SetState(CZRDStateManager::kWYSIWYG);
            // The new state starts at the press point, so handing it this move makes the copies
            // catch up with the pointer at once instead of on the next event.
            PassOnAsMove(flags, point);
        }
    }
    void OnLButtonDown(uint32_t flags, const CZRPoint& point) override {
        CZRDDrawing* drawing = HotDrawing();
        if (!drawing) {
            return;
        }
        if (drawing->IsSelected()) {
            if (CZRDSelectionManager* selection = DrawManager().GetSelectionManager()) {
                selection->SendToBack(drawing);
            }
            return;
        }
        DrawManager().ClearSelection();
        DrawManager().SelectDrawing(drawing);
        PostChangeSelection();
    }
    // A release without a drag. With A and B selected, a plain click on A leaves only A, while a
    // click on A with Shift or Ctrl leaves only B. The same modified click on an unselected
    // drawing adds it.
    void OnLButtonUp(uint32_t flags, const CZRPoint& point) override {
        CZRDDrawing* drawing = HotDrawing();
        if (!Modified(flags)) {
            DrawManager().ClearSelection();
            DrawManager().SelectDrawing(drawing);
        } else if (drawing && drawing->IsSelected()) {
            DrawManager().DeselectDrawing(drawing);
        } else {
            DrawManager().SelectDrawing(drawing);
        }
        PostChangeSelection();
        // Looked up after the selection calls, so a zone that was unregistered meanwhile gives
        // null and receives no click.
        CZRDActiveZone* hot = Hot();
        if (IsKind(hot, ZR_CLASS_ID(CZRDClicableActiveZone))) {
            hot->Click(point);
        }
        Manager().SetState(CZRDStateManager::kMouseOn);
        DrawManager().RefreshView();
    }
    int32_t GetCursor() override {
        CZRDActiveZone* hot = Hot();
        return hot ? hot->GetCursor() : CZRDActiveZone::kCursorHand;
    }
};

// --- 3: moving or resizing through the copies ------------------------------------------------

class CZRDStateWYSIWYG : public CZRDState {
public:
    using CZRDState::CZRDState;

    // Opens an update on the context and prepares the zones that follow the pointer. If a whole
    // drawing is hot and copies exist, all copies follow; otherwise just the handle from
    // BeginWYSIWYG does, and that may be null. BeginWYSIWYG has to run before the copies are read.
    void OnEnter() override {
        CZRDDrawManager& dm = DrawManager();
        if (CZRDContext* context = dm.GetContext()) {
            context->BeginUpdate();
            // Records that an update was opened, so that OnLeave closes one only if this entry
            // began it.
            bracket_ = true;
        }
        CZRDActiveZone* hot = Hot();
        CZRDActiveZone* handle = dm.BeginWYSIWYG(hot);
        handles_.clear();
        CZRDWYSIWYGManager* copies = dm.GetWYSIWYGManager();
        if (copies && !copies->IsEmpty() && IsKind(hot, ZR_CLASS_ID(CZRDDrawing))) {
            for (CZRDDrawing* copy : copies->GetDrawings()) {
                handles_.push_back(copy);
            }
        } else {
            handles_.push_back(handle);
        }
        // Starting from the press point makes the first step include the distance already
        // travelled before the drag was recognised.
        last_ = CZRDStateManager::PressPoint();
    }
    // Ends the copies and drops the plain pointers to them while the update is still open, then
    // closes the update.
    void OnLeave() override {
        DrawManager().EndWYSIWYG();
        handles_.clear();
        last_ = CZRDStateManager::PressPoint();
        if (bracket_) {
            bracket_ = false;
            if (CZRDContext* context = DrawManager().GetContext()) {
                context->EndUpdate();
            }
        }
    }
    void OnMouseMove(uint32_t flags, const CZRPoint& point) override {
        if (SamePoint(point, last_)) {
            return;
        }
        // Steps are relative to the last position and add up to the full offset. From a press at
        // (10, 10), moves to (13, 10) and (18, 12) give (3, 0) and (5, 2), together the (8, 2)
        // that a release there applies to the real drawings.
        const CZRSize delta(point.x - last_.x, point.y - last_.y);
        last_ = point;
        CZRDDrawManager& dm = DrawManager();
        if (dm.ShouldStartUserDrag(point)) {
            CZRDContext* context = dm.GetContext();
            // This extra update spans the switch. This state's OnLeave closes its own update and
            // the drag state's OnEnter opens another, so without it there would be a gap between
            // the two.
            if (context) {
                context->BeginUpdate();
            }
            Manager().SetState(CZRDStateManager::kUserDrag);
            if (context) {
                context->EndUpdate();
            }
            return;
        }
        for (CZRDActiveZone* zone : handles_) {
            if (zone) {
                zone->MoveBy(delta);
            }
        }
        // The event has a single entry even for a group: the first selected drawing, paired with
        // the absolute origin of the drawing that the first moved zone belongs to. Without a
        // selection the drawing is null; without a lead the origin is a default point.
        CZRDDrawKernelMoveList entries;
        CZRDSelectionManager* selection = dm.GetSelectionManager();
        CZRDDrawing* first = selection && !selection->IsEmpty() ? selection->GetAt(0) : nullptr;
        CZRDActiveZone* lead = handles_.empty() ? nullptr : handles_.front();
        CZRDActiveZone* lead_drawing = lead ? lead->GetParentDrawing() : nullptr;
        const CZRPoint origin = lead_drawing ? lead_drawing->GetAbsoluteOrigin() : CZRPoint();
        entries.push_back({Face(first), origin});
        dm.PostEvent(std::make_unique<CZRDDrawKernelEventMovingDrawing>(std::move(entries)));
    }
    // Until now only the copies or the handle have moved; the real objects change here, by the
    // whole offset from press to release. This happens before the state switch, while the update
    // is still open. A release exactly at the press point changes nothing.
    void OnLButtonUp(uint32_t flags, const CZRPoint& point) override {
        const CZRPoint press = CZRDStateManager::PressPoint();
        if (!SamePoint(point, press)) {
            const CZRSize delta(point.x - press.x, point.y - press.y);
            if (IsKind(Hot(), ZR_CLASS_ID(CZRDDrawing))) {
                EndMove(flags, delta);
            } else {
                EndResize(delta);
            }
        }
        Manager().SetState(CZRDStateManager::kNothing);
        // Lets the idle state hit-test at the release point straight away, so a zone under the
        // pointer becomes hot without waiting for another move.
        PassOnAsMove(flags, point);
    }
    // Leaving the view abandons the move: no offset is applied to the real drawings. If something
    // is selected, a drag-and-drop event is posted instead, before the state ends.
    void OnMouseLeave(uint32_t flags, const CZRPoint& point) override {
        CZRDSelectionManager* selection = DrawManager().GetSelectionManager();
        if (selection && !selection->IsEmpty()) {
            DrawManager().PostEvent(std::make_unique<CZRDDrawKernelEventStartDragNDrop>());
        }
        Manager().SetState(CZRDStateManager::kNothing);
        PassOnAsMove(flags, point);
    }
    int32_t GetCursor() override {
        if (handles_.empty() || !handles_.front()) {
            return CZRDActiveZone::kCursorHand;
        }
        return handles_.front()->GetCursor();
    }

private:
    void EndMove(uint32_t flags, const CZRSize& delta) {
        CZRDDrawManager& dm = DrawManager();
        CZRDSelectionManager* selection = dm.GetSelectionManager();
        // A copy of the list, so that the loops work on the same drawings even if the selection
        // changes while the events are handled.
        const std::vector<CZRDDrawing*> selected =
            selection ? selection->GetDrawings() : std::vector<CZRDDrawing*>{};
        CZRDDrawKernelMoveList before;
        for (CZRDDrawing* drawing : selected) {
            before.push_back({Face(drawing), drawing->GetOrigin()});
        }
        // The event carries the address of this local and the value is read right after the call,
        // so a handler has to write it before PostEvent returns. A nonzero value leaves the
        // drawings where they were.
        uint8_t cancel = 0;
        dm.PostEvent(std::make_unique<CZRDDrawKernelEventBeforeEndMoving>(std::move(before), delta,
                                                                          flags, &cancel));
        if (cancel != 0) {
            return;
        }
        CZRDDrawKernelMoveList moved;
        for (CZRDDrawing* drawing : selected) {
            // Making each drawing hot also attaches the state manager as its listener. After the
            // loop the last one stays hot.
            Manager().SetHotZone(drawing);
            drawing->MoveBy(delta);
            // Read after MoveBy, so this list carries the new origins, while the list in the event
            // before it carries the old ones.
            moved.push_back({Face(drawing), drawing->GetOrigin()});
        }
        dm.PostEvent(std::make_unique<CZRDDrawKernelEventMoveDrawing>(std::move(moved)));
    }
    void EndResize(const CZRSize& delta) {
        CZRDActiveZone* hot = Hot();
        if (!hot) {
            return;
        }
        hot->MoveBy(delta);
        // The hot zone has been moved in either case; the resize event follows only if HandleBit
        // gives its class a non-negative value.
        if (hmp::drawing::HandleBit(hot->GetClassID()) >= 0) {
            if (CZRDDrawing* drawing = DrawingOf(hot)) {
                DrawManager().PostEvent(std::make_unique<CZRDDrawKernelEventResizeDrawing>(
                    Face(drawing), drawing->GetSize()));
            }
        }
    }

    std::vector<CZRDActiveZone*> handles_;
    CZRPoint last_;
    bool bracket_ = false;
};

// --- 4: rubber band --------------------------------------------------------------------------

class CZRDStateSelecting : public CZRDState {
public:
    using CZRDState::CZRDState;

    void OnEnter() override { last_ = CZRDStateManager::PressPoint(); }
    // The flag is cleared on each way out, so an earlier Ctrl press cannot affect the next band.
    void OnLeave() override { Manager().SetAddToSelection(false); }
    void OnMouseMove(uint32_t flags, const CZRPoint& point) override {
        if (SamePoint(point, last_)) {
            return;
        }
        CZRDDrawManager& dm = DrawManager();
        // Despite its name this collects the drawings to deselect. It starts with the current
        // selection, loses each drawing the band touches, and the rest is dropped. With A and B
        // selected and a band over B and C, A remains in the set and is deselected. In adding mode
        // it stays empty, so nothing is deselected during the drag.
        std::set<CZRDDrawing*> keep;
        CZRDSelectionManager* selection = dm.GetSelectionManager();
        if (selection && !Manager().GetAddToSelection()) {
            for (CZRDDrawing* drawing : selection->GetDrawings()) {
                keep.insert(drawing);
            }
        }
        const CZRRect band = Band(point);
        CZRDActiveZone* last = nullptr;
        for (const CZRDZoneRef& ref : dm.CollectZonesInRect(band)) {
            CZRDActiveZone* zone = ref.Get();
            CZRDDrawing* drawing = DrawingOf(zone);
            // Zones without a drawing are skipped. Several zones of one drawing do no harm, since
            // erasing from the set twice has no effect.
            if (!drawing) {
                continue;
            }
            dm.SelectDrawing(drawing);
            keep.erase(drawing);
            last = zone;
        }
        for (CZRDDrawing* drawing : keep) {
            dm.DeselectDrawing(drawing);
        }
        Manager().SetHotZone(last);
        dm.SetRubberBand(band);
        last_ = point;
    }
    void OnLButtonUp(uint32_t flags, const CZRPoint& point) override {
        CZRDDrawManager& dm = DrawManager();
        dm.SetRubberBand(CZRRect());
        // The final selection is built afresh from the release point rather than taken from the
        // last move. Without Ctrl a click on free space therefore just clears it. The flag is read
        // before SetState, because OnLeave resets it.
        if (!Manager().GetAddToSelection()) {
            dm.ClearSelection();
        }
        if (!SamePoint(point, CZRDStateManager::PressPoint())) {
            for (const CZRDZoneRef& ref : dm.CollectZonesInRect(Band(point))) {
                CZRDActiveZone* zone = ref.Get();
                if (CZRDDrawing* drawing = DrawingOf(zone)) {
                    Manager().SetHotZone(zone);
                    dm.SelectDrawing(drawing);
                }
            }
        }
        PostChangeSelection();
        Manager().SetState(CZRDStateManager::kNothing);
        dm.RefreshView();
    }
    void OnMouseLeave(uint32_t flags, const CZRPoint& point) override {
        // The band ends as if released.
        OnLButtonUp(flags, point);
    }

private:
    // Normalizing allows a drag in any direction: a press at (50, 40) and a pointer at (20, 10)
    // give left 20, top 10, right 50, bottom 40.
    static CZRRect Band(const CZRPoint& point) {
        CZRRect band;
        band.FromTwoPoints(CZRDStateManager::PressPoint(), point);
        band.Normalize();
        return band;
    }

    CZRPoint last_;
};

// --- 5: holding an edit-text zone ------------------------------------------------------------

class CZRDStateTextAZMouseDown : public CZRDState {
public:
    using CZRDState::CZRDState;

    // Any change of position starts the move here, without the drag distance that the holding
    // state asks for. The parent is made hot first, since the WYSIWYG state passes the hot zone to
    // BeginWYSIWYG on entry.
    void OnMouseMove(uint32_t flags, const CZRPoint& point) override {
        if (SamePoint(point, CZRDStateManager::PressPoint()) ||
            !DrawManager().HasWYSIWYGManager()) {
            return;
        }
        if (CZRDActiveZone* hot = Hot()) {
            Manager().SetHotZone(dynamic_cast<CZRDActiveZone*>(hot->GetParent()));
        }
        Manager().SetState(CZRDStateManager::kWYSIWYG);
        PassOnAsMove(flags, point);
    }
    void OnLButtonUp(uint32_t flags, const CZRPoint& point) override {
        if (CZRDActiveZone* hot = Hot()) {
            hot->Click(point);
        }
        Manager().SetState(CZRDStateManager::kNothing);
    }
    int32_t GetCursor() override { return CZRDActiveZone::kCursorTextBeam; }
};

// --- 6: application drag ---------------------------------------------------------------------

class CZRDUserDrag : public CZRDState {
public:
    using CZRDState::CZRDState;

    void OnEnter() override {
        if (CZRDContext* context = DrawManager().GetContext()) {
            context->BeginUpdate();
            bracket_ = true;
        }
        last_ = start_ = CZRDStateManager::PressPoint();
        DrawManager().BeginUserDrag();
    }
    // Runs on every way out of the drag. A drop has already been delivered through UserDragDrop by
    // then, and the update is closed last.
    void OnLeave() override {
        DrawManager().EndUserDrag();
        if (bracket_) {
            bracket_ = false;
            if (CZRDContext* context = DrawManager().GetContext()) {
                context->EndUpdate();
            }
        }
    }
    void OnMouseMove(uint32_t flags, const CZRPoint& point) override {
        if (SamePoint(point, CZRDStateManager::PressPoint())) {
            return;
        }
        last_ = point;
        if (DrawManager().ShouldStartUserDrag(point)) {
            Manager().SetState(CZRDStateManager::kWYSIWYG);
        } else {
            DrawManager().UserDragMove(flags, point);
        }
    }
    void OnLButtonUp(uint32_t flags, const CZRPoint& point) override {
        DrawManager().UserDragDrop(flags, point);
        Manager().SetState(CZRDStateManager::kNothing);
        PassOnAsMove(flags, point);
    }
    // Leaving the view ends the drag without calling UserDragDrop.
    void OnMouseLeave(uint32_t flags, const CZRPoint& point) override {
        Manager().SetState(CZRDStateManager::kNothing);
        PassOnAsMove(flags, point);
    }
    void DrawFeedback(IKVGraphics& graphics) override {
        CZRDDrawing* drawing = HotDrawing();
        // The line is drawn only if the notification is answered with a nonzero value, and the
        // question is asked on each paint.
        if (!drawing || DrawManager().Notify(CZRDrawKernelNotificationMessage::kDragFeedbackQuery,
                                             drawing) == 0) {
            return;
        }
        const CZRPoint centre = drawing->GetBounds().GetCenter();
        graphics.BeginPath();
        graphics.AddLine(centre.x, centre.y, last_.x, last_.y);
        graphics.StrokePath(CKVPen(KV_COLOR(0xFF000000u), 1.0, hmp::ui::kPenSolid));
    }
    int32_t GetCursor() override { return CZRDActiveZone::kCursorHand; }

private:
    CZRPoint last_;
    CZRPoint start_;
    bool bracket_ = false;
};

// --- 7: hand scroll --------------------------------------------------------------------------

class CZRDStateHandScroll : public CZRDState {
public:
    using CZRDState::CZRDState;

    void OnLButtonDown(uint32_t flags, const CZRPoint& point) override {
        active_ = true;
        last_ = point;
    }
    void OnLButtonUp(uint32_t flags, const CZRPoint& point) override { active_ = false; }
    void OnMouseMove(uint32_t flags, const CZRPoint& point) override {
        // Moves scroll only between a press and its release; each one scrolls by the distance
        // since the previous move.
        if (!active_) {
            return;
        }
        DrawManager().ScrollBy(point.x - last_.x, point.y - last_.y);
        last_ = point;
    }
    int32_t GetCursor() override { return CZRDActiveZone::kCursorHand; }

private:
    CZRPoint last_;
    bool active_ = false;
};

// --- 14: relation tool armed -----------------------------------------------------------------

class CZRDStatePrepareRelation : public CZRDState {
public:
    using CZRDState::CZRDState;

    void OnMouseMove(uint32_t flags, const CZRPoint& point) override {
        CZRDActiveZone* hit = DrawManager().HitTest(point);
        CZRDActiveZone* old = Hot();
        bool& flag = CZRDStateManager::PrepareHighlight();
        // The highlight is taken off unless the old and the new zone lie in the same drawing, so
        // moving between zones of one drawing does not make it flicker.
        if (!(hit && old && DrawingOf(hit) == DrawingOf(old))) {
            if (old && flag) {
                DrawingOf(old)->SetHighlighted(false);
                // Besides clearing the zone, this invalidates the old drawing, so the removed
                // highlight is also redrawn.
                Manager().SetHotZone(nullptr);
                flag = false;
            }
        }
        if (!hit) {
            return;
        }
        Manager().SetHotZone(hit);
        // Compares with the zone from before this move. While the pointer stays on one drawing the
        // query is not repeated, even if the answer was a refusal.
        if (old && (hit == old || DrawingOf(hit) == DrawingOf(old))) {
            return;
        }
        CZRDDrawing* drawing = DrawingOf(hit);
        if (DrawManager().Notify(CZRDrawKernelNotificationMessage::kRelationQuery, drawing) != 0) {
            Highlight(drawing, true);
            flag = true;
        }
    }
    void OnLButtonDown(uint32_t flags, const CZRPoint& point) override {
        CZRDActiveZone* hit = DrawManager().HitTest(point);
        Highlight(HotDrawing(), false);
        // A press on empty space leaves the relation mode, while a press on a drawing that refuses
        // keeps it armed.
        if (!hit) {
            Manager().SetHotZone(nullptr);
            Manager().SetState(CZRDStateManager::kNothing);
            return;
        }
        CZRDDrawing* drawing = DrawingOf(hit);
        if (DrawManager().Notify(CZRDrawKernelNotificationMessage::kRelationQuery, drawing) != 0) {
            // The zone has to be hot before the switch, because the next state takes its source
            // from it.
            Manager().SetHotZone(hit);
            Highlight(drawing, true);
            Manager().SetState(CZRDStateManager::kProcessRelation);
        }
    }
    int32_t GetCursor() override { return CZRDActiveZone::kCursorHand; }
};

// --- 15: drawing a relation ------------------------------------------------------------------

class CZRDStateProcessRelation : public CZRDState {
public:
    using CZRDState::CZRDState;

    void OnEnter() override {
        source_ = nullptr;
        // -1 means that no source has been chosen yet. SetSource(nullptr) stores 0 instead, which
        // counts as chosen, and a source that disappears during the drag keeps its old id, so in
        // neither case does a later move pick a replacement.
        source_id_ = -1;
    }
    void OnMouseMove(uint32_t flags, const CZRPoint& point) override {
        current_ = point;
        CZRDDrawManager& dm = DrawManager();
        CZRDActiveZone* hit = dm.HitTest(point);
        CZRDActiveZone* old = Hot();
        // The first move takes the source from the zone the press left hot, so this has to run
        // before the hot zone is replaced below.
        if (!Source() && source_id_ == -1) {
            SetSource(DrawingOf(old));
            previous_ = point;
        }
        if (CZRDDrawing* source = Source()) {
            const CZRPoint centre = source->GetBounds().GetCenter();
            CZRRect a;
            a.FromTwoPoints(centre, previous_);
            CZRRect b;
            b.FromTwoPoints(centre, current_);
            // Covers the old line, to erase it, and the new one, to draw it, with a margin of 5
            // for the pen. With centre (100, 100), previous (150, 120) and current (140, 160), the
            // union is (100, 100, 150, 160) and the invalidated area (95, 95, 155, 165).
            CZRRect area(std::min(a.left, b.left), std::min(a.top, b.top),
                         std::max(a.right, b.right), std::max(a.bottom, b.bottom));
            area.InflateBy(5, 5, 5, 5);
            dm.InvalidateRect(&area, false);
        }
        bool& flag = CZRDStateManager::ProcessHighlight();
        if (hit) {
            Manager().SetHotZone(hit);
            if (hit != old && !(old && DrawingOf(hit) == DrawingOf(old))) {
                // The source is exempt, so it stays highlighted while the pointer visits other
                // drawings.
                if (flag && old && DrawingOf(old) != Source()) {
                    Highlight(DrawingOf(old), false);
                    flag = false;
                }
                CZRDDrawing* drawing = DrawingOf(hit);
                if (dm.Notify(CZRDrawKernelNotificationMessage::kRelationQuery, drawing) != 0) {
                    Highlight(drawing, true);
                    flag = true;
                }
            }
        } else if (old) {
            Manager().SetHotZone(nullptr);
            if (flag && DrawingOf(old) != Source()) {
                Highlight(DrawingOf(old), false);
                flag = false;
            }
        }
        previous_ = current_;
    }
    void OnLButtonUp(uint32_t flags, const CZRPoint& point) override {
        current_ = point;
        CZRDDrawManager& dm = DrawManager();
        CZRDActiveZone* hit = dm.HitTest(point);
        Highlight(HotDrawing(), false);
        if (CZRDDrawing* source = Source()) {
            Highlight(source, false);
        } else {
            // Released before any move, so no source was taken yet; the hot drawing serves, which
            // must be read before the hot zone is cleared.
            SetSource(HotDrawing());
        }
        CZRDDrawing* source = Source();
        Manager().SetHotZone(nullptr);
        // The mode is already back to nothing when the relation event goes out. The event needs
        // two different drawings, so a release on the source or on empty space adds nothing.
        Manager().SetState(CZRDStateManager::kNothing);
        CZRDDrawing* target = DrawingOf(hit);
        if (target && source && target != source) {
            dm.PostEvent(
                std::make_unique<CZRDDrawKernelEventAddRelation>(Face(source), Face(target), 1, 0));
        }
        SetSource(nullptr);
        // SetSource has just stored 0; this restores the value for "not chosen yet".
        source_id_ = -1;
        dm.RefreshView();
        previous_ = current_;
    }
    void DrawFeedback(IKVGraphics& graphics) override {
        CZRDDrawing* source = Source();
        if (!source) {
            return;
        }
        CKVPen pen;
        CKVPen::InitLineStyle(pen, 10, KV_COLOR(0xFF000000u), 2.0);
        const CZRPoint centre = source->GetBounds().GetCenter();
        graphics.BeginPath();
        graphics.AddLine(centre.x, centre.y, current_.x, current_.y);
        graphics.EndFigure(true);
        graphics.StrokePath(pen);
    }
    int32_t GetCursor() override { return CZRDActiveZone::kCursorHand; }

private:
    // The source as long as it is still registered.
    CZRDDrawing* Source() const {
        // Both the id and the address must match. If the id finds nothing or a different object,
        // the result is null and the stored pointer is not handed out.
        CZRObjectManagerT<const ClassID*>* objects = DrawManager().GetObjectManager();
        if (!source_ || !objects ||
            objects->FindObjectById(source_id_, false) !=
                static_cast<CZRObject_RTTIObject*>(source_)) {
            return nullptr;
        }
        return source_;
    }
    void SetSource(CZRDDrawing* source) {
        source_ = source;
        source_id_ = source ? source->GetObjectID() : 0;
    }

    CZRDDrawing* source_ = nullptr;
    int32_t source_id_ = -1;
    CZRPoint current_;
    CZRPoint previous_;
};

}  // namespace

// --- CZRDState -------------------------------------------------------------------------------

CZRDDrawManager& CZRDState::DrawManager() const {
    return manager_.GetDrawManager();
}

CZRDActiveZone* CZRDState::Hot() const {
    return manager_.GetHotZone();
}

CZRDDrawing* CZRDState::HotDrawing() const {
    return DrawingOf(Hot());
}

// Goes to whichever state is current at the time, so call it after SetState; before the switch it
// would reach the calling state itself.
void CZRDState::PassOnAsMove(uint32_t flags, const CZRPoint& point) {
    if (CZRDState* state = manager_.GetCurrentState()) {
        state->OnMouseMove(flags, point);
    }
}

void CZRDState::PostChangeSelection() {
    DrawManager().PostEvent(std::make_unique<CZRDDrawKernelEventChangeSelection>());
}

// Returns true only if it changed the selection. Null and an already selected drawing give false,
// and in the latter case the rest of the group stays selected.
bool CZRDState::SelectAlone(CZRDDrawing* drawing) {
    if (!drawing || drawing->IsSelected()) {
        return false;
    }
    CZRDSelectionManager* selection = DrawManager().GetSelectionManager();
    if (selection && !selection->IsEmpty()) {
        DrawManager().ClearSelection();
    }
    DrawManager().SelectDrawing(drawing);
    return true;
}

void CZRDState::RaiseMouseRightUp(const CZRPoint& point) {
    DrawManager().PostEvent(
        std::make_unique<CZRDDrawKernelEventMouseRightUp>(point, Face(HotDrawing())));
}

// --- CZRDStateManager ------------------------------------------------------------------------

CZRDStateManager::CZRDStateManager(CZRDDrawManager& draw_manager) : draw_manager_(draw_manager) {}

CZRDStateManager::~CZRDStateManager() = default;

// A single value shared by all states and all managers in the process, not one per view.
CZRPoint& CZRDStateManager::PressPoint() {
    static CZRPoint press;
    return press;
}

// Remembers that the arming state switched a highlight on, so that it only removes its own. Being
// static, it outlasts the state's visit.
bool& CZRDStateManager::PrepareHighlight() {
    static bool on = false;
    return on;
}

bool& CZRDStateManager::ProcessHighlight() {
    static bool on = false;
    return on;
}

std::unique_ptr<CZRDShapePointHits>& CZRDStateManager::ControlPoints() {
    static std::unique_ptr<CZRDShapePointHits> points;
    return points;
}

// Reached through the listener that SetHotZone puts on the hot zone's drawing. When that drawing
// is deleted, the hot zone is cleared first, so the OnLeave that SetState runs no longer finds it.
// Other messages, and drawings that are not the hot one, return false.
bool CZRDStateManager::OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) {
    auto* deleted = dynamic_cast<CZRDInnerMessageDeleteDrawing*>(message);
    CZRDActiveZone* hot = GetHotZone();
    if (!deleted || !hot || deleted->GetDrawing() != hot->GetParentDrawing()) {
        return false;
    }
    SetHotZone(nullptr);
    SetState(kNothing);
    return true;
}

std::unique_ptr<CZRDState> CZRDStateManager::MakeState(int32_t id) {
    switch (id) {
        case kMouseOn:
            return std::make_unique<CZRDStateMouseOn>(*this);
        case kHolding:
            return std::make_unique<CZRDStateHolding>(*this);
        case kWYSIWYG:
            return std::make_unique<CZRDStateWYSIWYG>(*this);
        case kSelecting:
            return std::make_unique<CZRDStateSelecting>(*this);
        case kTextAZMouseDown:
            return std::make_unique<CZRDStateTextAZMouseDown>(*this);
        case kUserDrag:
            return std::make_unique<CZRDUserDrag>(*this);
        case kHandScroll:
            return std::make_unique<CZRDStateHandScroll>(*this);
        case kPrepareRelation:
            return std::make_unique<CZRDStatePrepareRelation>(*this);
        case kProcessRelation:
            return std::make_unique<CZRDStateProcessRelation>(*this);
        default:
            // Ids not listed above go to the drawing tools; if those return null, the idle state
            // takes over, so the result is not null.
            if (std::unique_ptr<CZRDState> tool = MakeDrawingToolState(id, *this)) {
                return tool;
            }
            return std::make_unique<CZRDStateNothing>(*this);
    }
}

// The manager keeps ownership after a switch, so a handler may go on using its own fields after
// calling SetState.
CZRDState* CZRDStateManager::GetCurrentState() {
    std::unique_ptr<CZRDState>& state = states_[current_];
    if (!state) {
        state = MakeState(current_);
    }
    return state.get();
}

// Setting the current id again runs neither OnLeave nor OnEnter. OnLeave still sees the old state
// as current, OnEnter already the new one.
void CZRDStateManager::SetState(int32_t id) {
    if (id == current_) {
        return;
    }
    if (CZRDState* old = GetCurrentState()) {
        old->OnLeave();
    }
    current_ = id;
    if (CZRDState* state = GetCurrentState()) {
        state->OnEnter();
    }
}

// Returns the zone only while its id still finds the same object, so a zone that has been
// unregistered reads as null.
CZRDActiveZone* CZRDStateManager::GetHotZone() const {
    CZRObjectManagerT<const ClassID*>* objects = draw_manager_.GetObjectManager();
    if (!hot_ || !objects ||
        objects->FindObjectById(hot_id_, false) != static_cast<CZRObject_RTTIObject*>(hot_)) {
        return nullptr;
    }
    return hot_;
}

// Keeps this manager listening to the hot zone's drawing alone and redraws both drawings affected.
// The old zone comes from the checked lookup, so one that is already unregistered is not touched.
// Between two zones of one drawing the listener is removed and added again.
void CZRDStateManager::SetHotZone(CZRDActiveZone* zone) {
    CZRDActiveZone* old = GetHotZone();
    if (zone == old) {
        return;
    }
    if (CZRDDrawing* drawing = DrawingOf(old)) {
        drawing->RemoveListener(this);
        drawing->Invalidate();
    }
    hot_ = zone;
    hot_id_ = zone ? zone->GetObjectID() : -1;
    if (CZRDDrawing* drawing = DrawingOf(zone)) {
        drawing->AddListener(this);
        drawing->Invalidate();
    }
}
