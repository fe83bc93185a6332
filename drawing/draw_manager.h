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
#include "drawing/draw_updater.h"
#include "drawing/drawing_storage.h"
#include "drawing/layer.h"
#include "drawing/manager.h"

class CZRDDrawing;
class CZRDDrawManagerView;
class CZRView;
class IKVGraphics;
class IZRViewController;

namespace hmp::drawing {
class DrawingGridIndex;
}
class CZRDSelectionManager;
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
    bool OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) override;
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

    void MarkExtentChanged() { extent_changed_ = true; }
    // Undo and redo: the extent now, or at the end of the bracket that is open.
    void OnUndoRedoDone();

    // The spatial index of a layer, rebuilt after any change of the kernel's layout.
    const hmp::drawing::DrawingGridIndex& LayerIndex(CZRDLayer* layer) const;

    hmp::drawing::DrawUpdater updater_;
    mutable std::map<const CZRDLayer*, std::unique_ptr<hmp::drawing::DrawingGridIndex>> indexes_;
    mutable uint64_t index_generation_ = 0;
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
