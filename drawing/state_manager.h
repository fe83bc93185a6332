#pragma once
// The mouse-tool state machine of a draw manager: one state object per state id, one of them
// current. The draw manager hands each mouse event (in drawing coordinates, with the modifier
// flags: bit 0 Shift, bit 1 Ctrl, bit 2 Alt) to the current state, asks it for the cursor after
// each move and lets it paint its feedback after the content. States select, start moves and
// resizes through the WYSIWYG copies, hand application drags to the draw manager's hooks,
// scroll the view and draw relations; they report through draw-kernel events and
// notifications.
//
// Ids: 0 nothing, 1 pointer over a zone, 2 holding a drawing, 3 moving or resizing, 4 rubber
// band, 5 holding an edit-text zone, 6 application drag, 7 hand scroll, 14 relation tool armed,
// 15 drawing a relation; 8-13 are the drawing tools (drawing/drawing_tool_states.h). Any other
// id gives a state that does nothing.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "drawing/active_zone.h"
#include "framework/kernel/broadcaster.h"
#include "framework/services/geometry.h"

class CZRDDrawManager;
class CZRDDrawing;
class CZRDStateManager;
class IKVGraphics;
struct CZRDShapePointHits;

class CZRDState {
public:
    explicit CZRDState(CZRDStateManager& manager) : manager_(manager) {}
    virtual ~CZRDState() = default;
    CZRDState(const CZRDState&) = delete;
    CZRDState& operator=(const CZRDState&) = delete;

    virtual void OnEnter() {}
    virtual void OnLeave() {}
    virtual void OnMouseMove(uint32_t flags, const CZRPoint& point) {}
    virtual void OnLButtonDown(uint32_t flags, const CZRPoint& point) {}
    virtual void OnLButtonUp(uint32_t flags, const CZRPoint& point) {}
    virtual void OnRButtonDown(uint32_t flags, const CZRPoint& point) {}
    virtual void OnRButtonUp(uint32_t flags, const CZRPoint& point) {}
    virtual void OnLButtonDblClk(uint32_t flags, const CZRPoint& point) {}
    virtual void OnMouseLeave(uint32_t flags, const CZRPoint& point) {}
    virtual void DrawFeedback(IKVGraphics& graphics) {}
    virtual int32_t GetCursor() { return CZRDActiveZone::kCursorArrow; }

    // Posts a right-button release at the point over the hot zone's drawing (or none).
    void RaiseMouseRightUp(const CZRPoint& point);

protected:
    CZRDStateManager& Manager() const { return manager_; }
    CZRDDrawManager& DrawManager() const;
    // The hot zone and its drawing (a drawing is its own).
    CZRDActiveZone* Hot() const;
    CZRDDrawing* HotDrawing() const;
    // After SetState: the new state hears the same move at once.
    void PassOnAsMove(uint32_t flags, const CZRPoint& point);
    // A selection change, delivered at once unless a delivery is under way.
    void PostChangeSelection();
    // An unselected drawing becomes the only selected one; false (and nothing) for a selected
    // drawing or none.
    bool SelectAlone(CZRDDrawing* drawing);

private:
    CZRDStateManager& manager_;
};

class CZRDStateManager : public CZRListener {
public:
    static constexpr int32_t kNothing = 0;
    static constexpr int32_t kMouseOn = 1;
    static constexpr int32_t kHolding = 2;
    static constexpr int32_t kWYSIWYG = 3;
    static constexpr int32_t kSelecting = 4;
    static constexpr int32_t kTextAZMouseDown = 5;
    static constexpr int32_t kUserDrag = 6;
    static constexpr int32_t kHandScroll = 7;
    static constexpr int32_t kBeginDraw = 8;
    static constexpr int32_t kLineTo = 9;
    static constexpr int32_t kEllipseTo = 10;
    static constexpr int32_t kRectTo = 11;
    static constexpr int32_t kSplineTo = 12;
    static constexpr int32_t kActivePointDrag = 13;
    static constexpr int32_t kPrepareRelation = 14;
    static constexpr int32_t kProcessRelation = 15;
    // A move farther than this from the press point starts a drag.
    static constexpr double kDragDistance = 5.0;

    explicit CZRDStateManager(CZRDDrawManager& draw_manager);
    ~CZRDStateManager() override;

    // The deletion of the hot zone's drawing drops the hot zone and returns to state 0.
    bool OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) override;

    // The current state's object, made on first use.
    CZRDState* GetCurrentState();
    int32_t GetCurrentStateId() const { return current_; }
    // Nothing for the current id; else the old state's OnLeave, then the new one's OnEnter.
    void SetState(int32_t id);
    // The old hot zone's drawing stops being heard and repaints; the new one is heard and
    // repaints.
    void SetHotZone(CZRDActiveZone* zone);
    // Null once the zone is gone.
    CZRDActiveZone* GetHotZone() const;
    bool GetAddToSelection() const { return add_to_selection_; }
    void SetAddToSelection(bool add) { add_to_selection_ = add; }
    CZRDDrawManager& GetDrawManager() const { return draw_manager_; }

    // Shared by every state machine of the program: the last left press that state 0 or 1
    // received, and whether states 14 and 15 switched a highlight on.
    static CZRPoint& PressPoint();
    static bool& PrepareHighlight();
    static bool& ProcessHighlight();
    // The points of the selected shape drawing under the last tool press (empty when there was
    // none); the point drag and the strokes that extend a figure read it.
    static std::unique_ptr<CZRDShapePointHits>& ControlPoints();

private:
    std::unique_ptr<CZRDState> MakeState(int32_t id);

    CZRDDrawManager& draw_manager_;
    std::map<int32_t, std::unique_ptr<CZRDState>> states_;
    int32_t current_ = kNothing;
    CZRDActiveZone* hot_ = nullptr;
    int32_t hot_id_ = -1;
    bool add_to_selection_ = false;
};
