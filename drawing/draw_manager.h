#pragma once
// The drawing kernel's draw manager, one per kernel: it answers for the "CZRDDrawManager"
// record, owns the update bracket in which every change of a kernel object happens, the list
// of the kernel's top-level drawings and the layers (with a current layer, into which new
// drawings go). It registers the creators of the kernel's classes and refuses documents whose
// parent chains or child lists loop. Its view part (CZRDDrawManagerView) is the window side:
// invalidation reaches the window through it, the extent is handed to it as the scroll area,
// and its paint notification comes back here as Paint.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "drawing/draw_kernel_event.h"
#include "drawing/draw_manager_bounds.h"
#include "drawing/draw_updater.h"
#include "drawing/drawing_storage.h"
#include "drawing/layer.h"
#include "drawing/manager.h"
#include "drawing/shape_drawing.h"
#include "ui/controls/inplace_edit_base.h"

class CZRDDrawing;
class CZRDDrawManagerView;
class CZRView;
class IKVGraphics;
class IZRViewController;

namespace hmp::drawing {
class DrawingGridIndex;
class DrawEditSubstrate;
}  // namespace hmp::drawing
class CZRDSelectionManager;
class CZRDState;
class CZRDStateManager;
class CZRDWYSIWYGManager;
class CZRCustomInplaceEdit;
class CZRPrintingProperties;
class CZRDStyleManager;

// Paints under the drawings: the Gantt chart's grid and non-working time.
class IZRDBackgroundDrawListener {
public:
    virtual ~IZRDBackgroundDrawListener() = default;
    // Both rectangles are in drawing coordinates.
    virtual void Draw(IKVGraphics& graphics, const CZRRect& drawing_rect,
                      const CZRRect& visible_rect) = 0;
};

// Its layer-manager part is the kernel's layer manager: the layers drawings may be put in.
// Its broadcaster part carries the draw-kernel notifications to the views; its event manager
// delivers the draw-kernel events.
class CZRDDrawManagerProp : public CZRDLayerManagerProp, public CZRDDrawingStorageProp {
public:
    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;
};

class CZRDDrawManager : public CZRDLayerManager,
                        public CZRDDrawingStorage,
                        public virtual CZRBroadcaster {
public:
    explicit CZRDDrawManager(CZRDContext* context);
    ~CZRDDrawManager() override;

    const ClassID* GetTypeDescriptor() const override;
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override;
    // The drawing list, the layer list, then the current layer's id.
    void Serialize(CZRArch& archive) override;
    // Makes the first layer and makes it current.
    void OnRegistered() override;

    // --- the drawing list ----------------------------------------------------------------
    const CZRDDrawingStorageProp* GetListState() const override;
    CZRDDrawingStorageProp* GetListStateForChange() override;
    // Takes the drawing from any other list; it joins the current layer and the draw manager
    // hears it and becomes its parent.
    void Add(CZRDDrawing* drawing) override;
    // Add, with a drawing new to the lists at the back (index 0) of the list and of the current
    // layer, where Add followed by SendToBack of both lists leaves it.
    void AddAtBack(CZRDDrawing* drawing);
    // Out of the list and its layer; no parent, no longer heard, not following.
    bool Remove(CZRDDrawing* drawing) override;
    // Marks it deleted (its deletion sequence takes it out of the list).
    bool Delete(CZRDDrawing* drawing) override;
    // Deletes the first drawing until none is left.
    void Clear() override;
    // The visible, selectable layers from the top down; the first zone hit.
    CZRDActiveZone* HitTest(const CZRPoint& point) override;
    std::vector<CZRDZoneRef> CollectZonesInRect(const CZRRect& rect) override;
    // From the last drawing to the first: the first that contains the point, is not selected
    // when skip_selected is set, and is of the record (or derived from it) when one is given.
    CZRDDrawing* HitTestDrawing(double x, double y, bool skip_selected,
                                const ClassID* record) const;
    // From the last drawing to the first: the first that is registered, meets the rectangle
    // and is not selected.
    CZRDDrawing* FindDrawingInRect(const CZRRect& rect) const;

    // The background (the listener, else the host's window colour, else white; on screen the
    // visible rectangle is the clip), then the visible layers in list order, each with its
    // connectors first (links lie under boxes), then its other drawings, in list order,
    // antialiased; then the rubber band.
    void DrawContent(IKVGraphics& graphics, const CZRRect* clip);
    // On screen, the part of the visible rectangle the drawings are clipped to when a
    // background listener paints first; the whole of it here.
    virtual CZRRect DrawingsClip(const CZRRect& visible) { return visible; }
    // The view's paint: the content, then the current mouse-tool state's feedback.
    virtual void Paint(IKVGraphics& graphics, const CZRRect& update);

    // --- the view --------------------------------------------------------------------------
    // The draw manager's window side; its host is the window it shows in.
    CZRDDrawManagerView& GetView() { return *view_; }
    IZRViewController* GetViewController() const;
    // A rectangle in drawing coordinates (null: the whole view) to repaint. Dropped while
    // printing or locked; collected while a bracket is open (handed on when it ends, committed
    // or rolled back); else invalidated, or redrawn at once when immediate.
    void InvalidateRect(const CZRRect* rect, bool immediate);
    void LockInvalidation() { invalidation_locked_ = true; }
    void UnlockInvalidation() { invalidation_locked_ = false; }
    bool IsInvalidationLocked() const { return invalidation_locked_; }
    // The union of the visible (with the flag: and selected) drawings of the list, normalised;
    // the empty rectangle at 0, 0 when there is none. Rotation is not applied.
    CZRRect GetDrawingsBounds(bool selected_only) const;
    // The drawings' bounds, scaled, offered to code-0 listeners, become the scroll area.
    void ZoomToDrawings();
    // Scrolls so that the rectangle (drawing coordinates) is centred, unless it is wholly in
    // view already.
    void EnsureVisible(const CZRRect& rect);
    // Drawings live in view coordinates; the visible forms subtract the scroll position
    // (unless printing).
    void DrawingToViewVisibleRect(const CZRRect& in, CZRRect& out);
    void DrawingToViewVisiblePoint(const CZRPoint& in, CZRPoint& out);
    void ViewToDrawingVisibleRect(const CZRRect& in, CZRRect& out) { out = in; }
    // The view's visible rectangle in view coordinates.
    CZRRect GetVisibleRect();
    void SetBackgroundListener(IZRDBackgroundDrawListener* listener) { background_ = listener; }
    IZRDBackgroundDrawListener* GetBackgroundListener() const { return background_; }
    // Empty: no band. Repaints the old and the new band.
    void SetRubberBand(const CZRRect& rect);
    const CZRRect& GetRubberBand() const { return rubber_band_; }
    // Drawings and zones set it; undo and redo reach it here.
    bool OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) final;
    // What OnNotify does with a drawing's message of a move, resize, turn or visibility.
    void OnDrawingChanged() { MarkExtentChanged(); }
    // Undo and redo repaint the whole view.
    bool Undo();
    bool Redo();

    // --- layers --------------------------------------------------------------------------
    // A new layer at the top of the list.
    CZRDLayer* AddLayer();
    using CZRDLayerManager::AddLayer;
    // False for the only layer or one not in the list. Otherwise the layer's drawings leave
    // the list and are marked deleted with the layer (one undo step brings all back); a
    // deleted current layer makes the first layer current.
    bool DeleteLayer(CZRDLayer* layer) override;
    // False for a layer not in the list.
    bool SetCurrentLayer(CZRDLayer* layer);
    CZRDLayer* GetCurrentLayer() const;

    hmp::drawing::DrawUpdater& GetUpdater() { return updater_; }
    // The kernel's style manager; null when there is none.
    CZRDStyleManager* GetStyleManager() const;

    CZRDDrawKernelEventManager& GetEventManager() { return events_; }
    // Posts the event, delivered at once unless a delivery is under way (then it is dropped).
    void PostEvent(std::unique_ptr<CZRDDrawKernelEvent> event);
    // Broadcasts a draw-kernel notification to the views and answers what they set.
    int32_t Notify(int32_t code, void* subject);

    // The kernel's selection, connected once it is built; null before.
    void ConnectSelectionManager(CZRDSelectionManager* selection) { selection_ = selection; }
    CZRDSelectionManager* GetSelectionManager() const { return selection_; }
    // The kernel's WYSIWYG copies, connected once built; null before.
    CZRDWYSIWYGManager* ConnectWYSIWYGManager(CZRDWYSIWYGManager* copies);
    CZRDWYSIWYGManager* DisconnectWYSIWYGManager();
    bool HasWYSIWYGManager() const { return wysiwyg_ != nullptr; }
    CZRDWYSIWYGManager* GetWYSIWYGManager() const { return wysiwyg_; }
    bool IsWYSIWYGActive() const { return wysiwyg_active_; }
    // Opens one bracket level (closed only by EndWYSIWYG) and copies the selection: every
    // selected drawing, or with a zone only the zone's drawing, answering the copy's zone of
    // the zone's class. Null without a selection or without copies.
    CZRDActiveZone* BeginWYSIWYG(CZRDActiveZone* zone);
    void EndWYSIWYG();

    // --- input -----------------------------------------------------------------------------
    // Modifier flags of the last mouse move (bit 0 Shift, bit 1 Ctrl, bit 2 Alt).
    uint32_t GetKeyFlags() const { return key_flags_; }
    void SetKeyFlags(uint32_t flags) { key_flags_ = flags; }
    // The drawing tool: 0 none, 1 line, 2 rectangle, 3 ellipse, 4 spline.
    int32_t GetToolId() const { return tool_id_; }
    void SetToolId(int32_t id) { tool_id_ = id; }
    // Arms a tool (0 disarms); the selected shape drawings show or hide their point handles.
    // Any other id changes nothing.
    void SetDrawingToolId(int32_t id);
    // Repaints the selected shape drawings (their point handles follow the tool).
    void RepaintSelectedShapes();
    // The look of the shapes the tools draw.
    const CZRDShapeStyleRecord& GetNewShapeStyle() const { return new_shape_style_; }
    void SetNewShapeStyle(const CZRDShapeStyleRecord& look) { new_shape_style_ = look; }
    // A new Bezier primitive; null without an object manager.
    CZRDShapeBezier* CreateBezierShape();
    // The mouse-tool state machine, made on first use.
    CZRDStateManager* GetStateManager();
    CZRDState* GetCurrentState();
    int32_t GetCurrentStateId();
    // State 7 when on, else state 0.
    void SetHandScroll(bool on);
    // Drops the gesture under way: an open text edit ends, the machine is idle with no hot
    // zone and nothing is highlighted.
    virtual void ResetState();
    // Hooks of application drags; the base starts none.
    virtual bool ShouldStartUserDrag(const CZRPoint& point) { return false; }
    virtual void BeginUserDrag() {}
    virtual void EndUserDrag() {}
    virtual void UserDragMove(uint32_t flags, const CZRPoint& point) {}
    virtual void UserDragDrop(uint32_t flags, const CZRPoint& point) {}
    // Mouse input in view coordinates. A move always reaches the current state (and sets the
    // cursor from it); buttons, double clicks and leaving reach it only inside the visible
    // rectangle (borders included). A press first ends in-place editing. All answer 0.
    virtual int32_t OnMouseMove(double x, double y, uint32_t flags);
    int32_t OnMouseLeave(double x, double y, uint32_t flags);
    virtual int32_t OnLButtonDown(double x, double y, uint32_t flags);
    virtual int32_t OnLButtonUp(double x, double y, uint32_t flags);
    int32_t OnLButtonDblClk(double x, double y, uint32_t flags);
    int32_t OnRButtonDown(double x, double y, uint32_t flags);
    int32_t OnRButtonUp(double x, double y, uint32_t flags);
    // Escape drops the stroke under way, else an armed drawing tool. A letter, digit or space (or
    // any character above 255) opens the first selected drawing's text editor with that character.
    int32_t OnKeyUp(int32_t key, uint32_t flags);
    int32_t OnChar(int32_t character, uint32_t flags);
    // In-place editing of what the zone's drawing names for it; null (and nothing) when it
    // names nothing. At a point the editor covers the zone scaled (never smaller than the
    // zone itself); from a key, the zone unscaled.
    CZRCustomInplaceEdit* BeginTextEditAt(CZRDActiveZone* zone, const CZRPoint& point);
    CZRCustomInplaceEdit* BeginTextEditKey(CZRDActiveZone* zone, int32_t character);
    CZRDActiveZone* GetEditedZone() const { return edited_zone_; }
    // Stores and closes an open edit.
    void EndTextEdit();
    CZRSubstrateInplaceEdit& GetEditSubstrate();
    // Repaints what is pending at once.
    void RefreshView();
    // Scrolls the view by the distance.
    void ScrollBy(double dx, double dy);

    // Highlighted drawing: the old and the new one repaint.
    bool IsHighlighted(const CZRDDrawing* drawing) const {
        return drawing && drawing == highlighted_;
    }
    void SetHighlightedDrawing(CZRDDrawing* drawing);
    CZRDDrawing* GetHighlightedDrawing() const { return highlighted_; }

    // --- printing --------------------------------------------------------------------------
    // What the next printing lays its page out from: the properties (not owned) and the
    // paper size, in drawing units (the units of the printing graphics).
    void SetPrintSetup(const CZRPrintingProperties* properties, const CZRSize& paper);
    // Pages wide times pages tall; 1 without properties.
    void GetPageCount(int32_t& pages) const;
    // The page rectangle within the margins less the header and footer bands and a gap beside
    // each band; with "Fit To:" and drawings to fit, the drawings are scaled to 0.39 of the page.
    // The margins (tenths of a millimetre) become drawing units at the screen resolution the
    // last print preparation recorded (96 dots per inch before there was one).
    void OnBeginPrinting();
    void OnEndPrinting();
    // Border, header and footer texts, then the drawings clipped to the page and scaled.
    void PrintPage(int32_t page, IKVGraphics& graphics);
    const CZRRect& GetPageRect() const { return page_rect_; }
    const CZRRect& GetHeaderRect() const { return header_rect_; }
    const CZRRect& GetFooterRect() const { return footer_rect_; }
    double GetPrintScaleX() const { return print_scale_x_; }
    double GetPrintScaleY() const { return print_scale_y_; }

    // Selection changes: none is an undo step. Nothing without a selection manager.
    void SelectDrawing(CZRDDrawing* drawing);
    void DeselectDrawing(CZRDDrawing* drawing);
    void ClearSelection();
    // The selection becomes every drawing of the list, in list order.
    void SelectAll();

    // A new drawing of the class record inside one bracket, added to the list (and the current
    // layer); null when the record is not a drawing's or nothing makes it.
    virtual CZRDDrawing* CreateDrawing(const ClassID* record);
    // The creation hook for a drawing of the cursor kind under the parent; none here.
    virtual CZRDDrawing* CreateDrawingFor(CZRDDrawing* parent, int32_t cursor) { return nullptr; }

    void RegisterCreators(CreatorMap& creators) override;
    // A parent chain that comes back to itself would hang every walk up the chain (absolute
    // origins, owning drawings): such a load is refused.
    // So would a child list that makes a drawing its own ancestor or lists one drawing under
    // two parents.
    bool OnCheckLoad() override;
    void OnLoadBegin() override;
    // The drawings' loaded style ids become their styles' new ids; every drawing hears its
    // style, parent, children and zones again.
    void OnLoadEnd() override;

    // View work of the bracket: when the outermost level opens, and when it commits, before
    // the undo group closes.
    virtual void OnUpdateBegin();
    virtual void OnUpdateCommit() {}
    // The rectangles a bracket collected, handed to the view when it ends (committed or not).
    void InvalidateCollected(const std::vector<CZRRect>& rects);
    bool IsExtentChanged() const { return extent_changed_; }
    // After the collected rectangles of a commit: the extent, when drawings changed.
    void OnCommitExtent();

protected:
    CZRDContext* GetStorageContext() const override { return GetContext(); }

private:
    bool ChildListsAreSound() const;
    void AddDrawing(CZRDDrawing* drawing, bool at_back);

    void MarkExtentChanged() { extent_changed_ = true; }
    friend class hmp::drawing::DrawEditSubstrate;
    void OnTextEditEnded() { edited_zone_ = nullptr; }
    // Runs a button event through the visible-rectangle gate to the current state.
    template <class F>
    void ToStateInView(double x, double y, F call);
    CZRDWYSIWYGManager* wysiwyg_ = nullptr;
    bool wysiwyg_active_ = false;
    std::unique_ptr<CZRDStateManager> states_;
    std::unique_ptr<hmp::drawing::DrawEditSubstrate> edit_;
    CZRDActiveZone* edited_zone_ = nullptr;
    CZRDDrawing* highlighted_ = nullptr;
    uint32_t key_flags_ = 0;
    int32_t tool_id_ = 0;
    CZRDShapeStyleRecord new_shape_style_{
        static_cast<int32_t>(0xFF808080u), 1, 2, static_cast<int32_t>(0x88C0C0C0u),
        static_cast<int32_t>(0x88000000u), 1, 0, 0};
    const CZRPrintingProperties* print_properties_ = nullptr;
    CZRSize paper_;
    CZRRect page_rect_;
    CZRRect header_rect_;
    CZRRect footer_rect_;
    double print_scale_x_ = 1.0;
    double print_scale_y_ = 1.0;
    // Undo and redo: the extent now, or at the end of the bracket that is open.
    void OnUndoRedoDone();

    // The spatial index of a layer, rebuilt after any change of the kernel's layout.
    const hmp::drawing::DrawingGridIndex& LayerIndex(CZRDLayer* layer) const;

    hmp::drawing::DrawUpdater updater_;
    mutable std::map<const CZRDLayer*, std::unique_ptr<hmp::drawing::DrawingGridIndex>> indexes_;
    mutable uint64_t index_generation_ = 0;
    // The bounds of all visible drawings, brought up to date by the drawings that changed.
    mutable hmp::drawing::KeptDrawingsBounds bounds_;
    std::unique_ptr<CZRDDrawManagerView> view_;
    IZRDBackgroundDrawListener* background_ = nullptr;
    CZRRect rubber_band_;
    bool invalidation_locked_ = false;
    bool extent_changed_ = false;
    CZRDDrawKernelEventManager events_{true, false};
    CZRDSelectionManager* selection_ = nullptr;
    CZRDLayerRef current_layer_;
    // The current layer as a load read it, taken when the load ends.
    CZRDLayerRef loaded_current_layer_;
    // Set once the load's references are bound.
    bool load_checked_ = false;
};
