/*
 * Holds a chart's drawings in layers, paints and prints them, finds what lies under a point, and
 * passes mouse input to the current state of a state machine. Changes to the lists run inside the
 * context's update bracket. DrawUpdater queues repaint rectangles meanwhile and at commit hands
 * them to the view, refreshes the scroll extent and closes the undo group. Painting and hit tests
 * share per-layer grid indexes that are dropped when the layout generation moves. Printing calls
 * SetPrintSetup, OnBeginPrinting and PrintPage in that order; loading calls OnLoadBegin,
 * OnCheckLoad and OnLoadEnd.
 */
#include "drawing/draw_manager.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "drawing/active_zone.h"
#include "drawing/connector.h"
#include "drawing/draw_manager_view.h"
#include "drawing/drawing.h"
#include "drawing/drawing_grid_index.h"
#include "drawing/drawing_tool_states.h"
#include "drawing/handle_zones.h"
#include "drawing/layer.h"
#include "drawing/layout_generation.h"
#include "drawing/selection_manager.h"
#include "drawing/shape.h"
#include "drawing/state_manager.h"
#include "drawing/style_manager.h"
#include "drawing/text_drawing.h"
#include "drawing/vector_drawing.h"
#include "drawing/wysiwyg_manager.h"
#include "framework/kernel/application.h"
#include "framework/kernel/cached_cast.h"
#include "framework/kernel/cast_memo.h"
#include "framework/kernel/printing_properties.h"
#include "ui/graphics/brush.h"
#include "ui/graphics/color.h"
#include "ui/graphics/font.h"
#include "ui/graphics/graphics.h"
#include "ui/graphics/pen.h"

namespace hmp::drawing {

// The in-place editor's host over drawings: the end of an edit clears the edited zone.
class DrawEditSubstrate : public CZRSubstrateInplaceEdit {
public:
    explicit DrawEditSubstrate(CZRDDrawManager& owner) : owner_(owner) {}
    void OnEditEnded() override { owner_.OnTextEditEnded(); }

private:
    // A plain reference suffices: the manager owns this substrate through edit_, so the owner
    // outlives it.
    CZRDDrawManager& owner_;
};

}  // namespace hmp::drawing

// The updater and the view receive a reference to a manager still under construction, so at this
// point they can do no more than keep it. Listening to the undo manager is what brings undo and
// redo notices to OnNotify; with no undo manager to be had, the manager simply does not listen.
CZRDDrawManager::CZRDDrawManager(CZRDContext* context)
    : CZRDLayerManager(context),
      updater_(*this),
      view_(std::make_unique<CZRDDrawManagerView>(*this)) {
    edit_ = std::make_unique<hmp::drawing::DrawEditSubstrate>(*this);
    if (CZRStateUndoManager* undo = GetUndoManager()) {
        undo->AddListener(this);
    }
}

// The order matters: repainting is locked first, then the edit and the state machine go while the
// view and the lists are still members in full working order, and only then is the context told.
CZRDDrawManager::~CZRDDrawManager() {
    // Nothing repaints while the parts are torn down.
    invalidation_locked_ = true;
    // Cancelled rather than ended, and done while all members still exist, because the end of an
    // edit calls back into this manager through DrawEditSubstrate.
    edit_->CancelEdit();
    states_.reset();
    // From here on the object is no draw manager any more.
    if (CZRDContext* context = GetContext()) {
        context->DrawManagerGone(this);
    }
}

const ClassID* CZRDDrawManager::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRDDrawManager);
}

// Data of another class compare unequal: the cast gives null and the test stops before the layer
// part or the drawing list is looked at.
bool CZRDDrawManagerProp::IsEqual(const CZRStateUndoObjectData& other) const {
    const auto* prop = dynamic_cast<const CZRDDrawManagerProp*>(&other);
    return prop && CZRDLayerManagerProp::IsEqual(other) && IsEqualList(*prop);
}

// The layer part is copied whatever the source is; the drawing list only when the source has one.
void CZRDDrawManagerProp::CopyFrom(const CZRStateUndoObjectData& other) {
    CZRDLayerManagerProp::CopyFrom(other);
    if (const auto* prop = dynamic_cast<const CZRDDrawManagerProp*>(&other)) {
        CopyList(*prop);
    }
}

// One state object carries both the layer list and the drawing list, so undo restores them
// together. GetListState and GetListStateForChange count on this type when they cast.
std::unique_ptr<CZRStateUndoObjectData> CZRDDrawManager::CreateStateData() const {
    return std::make_unique<CZRDDrawManagerProp>();
}

const CZRDDrawingStorageProp* CZRDDrawManager::GetListState() const {
    return ReadStateAs<CZRDDrawManagerProp>();
}

// Code that alters the drawing list has to come through here; GetListState hands out a const view
// for reading.
CZRDDrawingStorageProp* CZRDDrawManager::GetListStateForChange() {
    return GetCurrentStateAs<CZRDDrawManagerProp>();
}

// One function both writes and reads, so the order drawing list, layer part, current layer is the
// file format: moving a step breaks archives already stored. Without an object manager the
// reference to the current layer can't be resolved, and the archive is marked failed.
void CZRDDrawManager::Serialize(CZRArch& archive) {
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    SerializeList(archive, objects);
    CZRDLayerManager::Serialize(archive);
    if (!objects) {
        archive.SetFailed();
        return;
    }
    if (archive.IsStoring()) {
        objects->WriteObjectRef(archive, current_layer_);
    } else {
        // Read into a separate reference, not into current_layer_, because the load may still
        // fail. OnLoadEnd decides whether it is adopted.
        objects->ReadObjectRef(archive, loaded_current_layer_);
    }
}

// Gives a new manager its first layer and makes it current, so the first drawing added has a layer
// to go to. Without a context nothing is set up.
void CZRDDrawManager::OnRegistered() {
    CZRDContext* context = GetContext();
    if (!context) {
        return;
    }
    // The one the lookup answers: the object manager registered this manager just now.
    if (context->GetDrawManager() == this) {
        context->DrawManagerRegistered(this);
    }
    context->BeginUpdate();
    SetCurrentLayer(AddLayer());
    context->EndUpdate();
}

void CZRDDrawManager::Add(CZRDDrawing* drawing) {
    AddDrawing(drawing, false);
}

void CZRDDrawManager::AddAtBack(CZRDDrawing* drawing) {
    AddDrawing(drawing, true);
}

// Shared by Add and AddAtBack. A drawing that is null, deleted or already a child of this manager
// is ignored, so adding twice is harmless. Everything else happens in one update bracket: leave
// the old list, enter this one, then listener, parent and layer.
void CZRDDrawManager::AddDrawing(CZRDDrawing* drawing, bool at_back) {
    if (!drawing || drawing->GetParent() == this || !drawing->IsAlive()) {
        return;
    }
    CZRDContext* context = GetContext();
    if (context) {
        context->BeginUpdate();
    }
    // Leaving the old storage first keeps a drawing from being listed by two owners at once.
    if (CZRDDrawingStorage* old = drawing->GetParentStorage()) {
        old->Remove(drawing);
    }
    // Both leave a drawing listed already where it is.
    if (at_back) {
        CZRDDrawingStorage::AddAtBack(drawing);
    } else {
        CZRDDrawingStorage::Add(drawing);
    }
    // From now on the drawing's messages reach OnNotify, which marks the extent as changed. Remove
    // takes the listener off again.
    drawing->AddListener(this);
    // The qualified call runs CZRDObject's own version and not an override in the drawing class.
    // It sets the parent that the check at the top of this method tests.
    drawing->CZRDObject::SetParent(this);
    if (CZRDLayer* layer = GetCurrentLayer()) {
        if (at_back) {
            drawing->SetLayerAtBack(layer);
        } else {
            drawing->SetLayer(layer);
        }
    }
    MarkExtentChanged();
    if (context) {
        context->EndUpdate();
    }
}

// Takes the drawing out but leaves it alive and without a parent, ready to be added elsewhere;
// Delete is the one that marks it deleted. False when this manager doesn't list it.
bool CZRDDrawManager::Remove(CZRDDrawing* drawing) {
    if (!drawing || IndexOf(drawing) < 0) {
        return false;
    }
    CZRDContext* context = GetContext();
    if (context) {
        context->BeginUpdate();
    }
    CZRDDrawingStorage::Remove(drawing);
    // Undoes the layer and listener steps of AddDrawing, so neither the layer nor the message path
    // still refers to a drawing that has left.
    drawing->ClearLayer();
    drawing->RemoveListener(this);
    // The parent is cleared only if it is still this manager, so a parent set by someone else in
    // the meantime survives.
    if (drawing->GetParent() == this) {
        drawing->CZRDObject::SetParent(nullptr);
    }
    drawing->SetFollowsParent(0);
    MarkExtentChanged();
    if (context) {
        context->EndUpdate();
    }
    return true;
}

// Marks the drawing deleted instead of destroying it. False when it isn't listed here.
bool CZRDDrawManager::Delete(CZRDDrawing* drawing) {
    if (!drawing || IndexOf(drawing) < 0) {
        return false;
    }
    CZRDContext* context = GetContext();
    if (context) {
        context->BeginUpdate();
    }
    // A drawing that is already marked isn't marked a second time, but it still leaves the list
    // below.
    if (drawing->IsAlive()) {
        drawing->MarkDeleted();
    }
    // One that stays listed (its parent reference names another list) leaves here.
    CZRDDrawingStorage::Remove(drawing);
    MarkExtentChanged();
    if (context) {
        context->EndUpdate();
    }
    return true;
}

void CZRDDrawManager::Clear() {
    DeleteEach(GetContext());
}

// Returns the layer's grid index, building it on first use. Any change of the layout generation
// drops the indexes of all layers, so code that moves or relists drawings must bump the generation
// or lookups go on using old positions. A returned reference holds until a call made after such a
// change.
const hmp::drawing::DrawingGridIndex& CZRDDrawManager::LayerIndex(CZRDLayer* layer) const {
    const uint64_t generation = hmp::drawing::LayoutGeneration();
    if (generation != index_generation_) {
        indexes_.clear();
        index_generation_ = generation;
    }
    // Held by pointer, so adding the index of another layer doesn't move the ones handed out
    // earlier.
    std::unique_ptr<hmp::drawing::DrawingGridIndex>& index = indexes_[layer];
    if (!index) {
        index = std::make_unique<hmp::drawing::DrawingGridIndex>();
        index->Build(layer->GetDrawings());
    }
    return *index;
}

// Finds the topmost zone at a point. While a WYSIWYG drag is on, its copies are asked first
// because they are painted over everything else. Then layers are walked from last to first, the
// reverse of painting, and hidden or unselectable ones are skipped.
CZRDActiveZone* CZRDDrawManager::HitTest(const CZRPoint& point) {
    if (wysiwyg_ && wysiwyg_active_) {
        if (CZRDActiveZone* hit = wysiwyg_->HitTest(point)) {
            return hit;
        }
    }
    const std::vector<CZRDLayer*> layers = GetLayers();
    std::vector<int32_t> near;
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        if (!(*it)->IsVisible() || !(*it)->IsSelectable()) {
            continue;
        }
        const hmp::drawing::DrawingGridIndex& index = LayerIndex(*it);
        // A rectangle of no size stands for the point. The query only narrows the candidates; each
        // drawing's own HitTest decides.
        index.Query(CZRRect(point.x, point.y, point.x, point.y), near);
        // The positions are used as list order, back to front, so walking them in reverse meets
        // the topmost drawing first.
        for (auto at = near.rbegin(); at != near.rend(); ++at) {
            if (CZRDActiveZone* hit = index.Drawings()[static_cast<size_t>(*at)]->HitTest(point)) {
                return hit;
            }
        }
    }
    return nullptr;
}

// Collects in the same order as HitTest, topmost layer and drawing first, so the first entry is
// the frontmost zone. The WYSIWYG copies are not searched.
std::vector<CZRDZoneRef> CZRDDrawManager::CollectZonesInRect(const CZRRect& rect) {
    std::vector<CZRDZoneRef> zones;
    const std::vector<CZRDLayer*> layers = GetLayers();
    std::vector<int32_t> near;
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        if (!(*it)->IsVisible() || !(*it)->IsSelectable()) {
            continue;
        }
        const hmp::drawing::DrawingGridIndex& index = LayerIndex(*it);
        index.Query(rect, near);
        for (auto at = near.rbegin(); at != near.rend(); ++at) {
            std::vector<CZRDZoneRef> found =
                index.Drawings()[static_cast<size_t>(*at)]->CollectZonesInRect(rect);
            zones.insert(zones.end(), found.begin(), found.end());
        }
    }
    return zones;
}

// Searches the manager's own drawing list from the end, not the layers, so a layer's visible and
// selectable flags play no part. With skip_selected a drag can find what lies under the drawing
// being dragged; a null record accepts every class.
CZRDDrawing* CZRDDrawManager::HitTestDrawing(double x, double y, bool skip_selected,
                                             const ClassID* record) const {
    const std::vector<CZRDDrawing*> drawings = GetDrawings();
    for (auto it = drawings.rbegin(); it != drawings.rend(); ++it) {
        CZRDDrawing* drawing = *it;
        if (drawing->ContainsPoint(CZRPoint(x, y)) && !(skip_selected && drawing->IsSelected()) &&
            (!record || drawing->IsKindOf(record))) {
            return drawing;
        }
    }
    return nullptr;
}

// Last in the list wins. Drawings with object id 0 and selected ones are passed over.
CZRDDrawing* CZRDDrawManager::FindDrawingInRect(const CZRRect& rect) const {
    const std::vector<CZRDDrawing*> drawings = GetDrawings();
    for (auto it = drawings.rbegin(); it != drawings.rend(); ++it) {
        CZRDDrawing* drawing = *it;
        if (drawing->GetObjectID() != 0 && drawing->IntersectsRect(rect) &&
            !drawing->IsSelected()) {
            return drawing;
        }
    }
    return nullptr;
}

// Paints background, layers, WYSIWYG copies and rubber band in that order, so later parts cover
// earlier ones. Paint uses it for the window and PrintPage for paper; the output flag of the
// graphics tells them apart, and the rubber band and the window-colour fill are left out when it
// is set.
void CZRDDrawManager::DrawContent(IKVGraphics& graphics, const CZRRect* clip) {
    const CZRRect visible = GetVisibleRect();
    CZRRect drawing_rect;
    ViewToDrawingVisibleRect(clip ? *clip : visible, drawing_rect);
    const bool on_screen = !graphics.GetOutputFlag();
    bool clipped = false;
    if (background_) {
        background_->Draw(graphics, drawing_rect, visible);
        // With a background on screen, the drawings are kept inside the area DrawingsClip leaves
        // them. The flag remembers the push so that the pop at the end matches it.
        if (on_screen) {
            const CZRRect drawings = DrawingsClip(visible);
            graphics.PushClipRect(drawings.left, drawings.top, drawings.right - drawings.left,
                                  drawings.bottom - drawings.top);
            clipped = true;
        }
    } else if (on_screen && !drawing_rect.IsEmpty()) {
        // The host's window colour is 0x00BBGGRR, drawn opaque.
        IZRViewController* host = GetViewController();
        IZRViewService* service = host ? host->GetViewService() : nullptr;
        const KV_COLOR colour(service ? service->GetSystemColor(0) : 0x00FFFFFFu);
        graphics.BeginPath();
        graphics.AddRectangle(drawing_rect.left, drawing_rect.top,
                              drawing_rect.right - drawing_rect.left,
                              drawing_rect.bottom - drawing_rect.top);
        graphics.FillPath(CKVBrush(hmp::ui::kBrushSolid, colour, colour));
    }
    graphics.SetAntialias(true);
    // Without a window (and no clip given) there is no visible area: everything is painted.
    const CZRRect* drawing_clip = drawing_rect.IsEmpty() && !clip ? nullptr : &drawing_rect;
    std::vector<int32_t> near;
    // Layers are painted first to last, which is why HitTest walks them the other way round.
    for (CZRDLayer* layer : GetLayers()) {
        if (!layer->IsVisible()) {
            continue;
        }
        const hmp::drawing::DrawingGridIndex& index = LayerIndex(layer);
        const std::vector<CZRDDrawing*>& drawings = index.Drawings();
        if (drawing_clip) {
            index.Query(*drawing_clip, near);
        } else {
            // No clip: the list is filled with every position, 0 to size - 1, so the loop below
            // needs no second form.
            near.resize(drawings.size());
            for (size_t i = 0; i < near.size(); ++i) {
                near[i] = static_cast<int32_t>(i);
            }
        }
        // Two passes per layer: connectors first, then everything else, so a line ends beneath the
        // shapes it joins. This holds within a layer only; connectors of a higher layer still
        // cover the shapes of a lower one.
        for (const bool connectors : {true, false}) {
            for (const int32_t at : near) {
                CZRDDrawing* drawing = drawings[static_cast<size_t>(at)];
                if (drawing->IsKindOf(ZR_CLASS_ID(CZRDConnector)) == connectors) {
                    drawing->Draw(graphics, drawing_clip);
                }
            }
        }
    }
    if (wysiwyg_) {
        wysiwyg_->Draw(graphics, drawing_clip);
    }
    if (selection_ && on_screen && !rubber_band_.IsEmpty()) {
        IZRViewController* host = GetViewController();
        if (IZRViewService* service = host ? host->GetViewService() : nullptr) {
            service->DrawSelectionRect(&graphics, rubber_band_, nullptr, nullptr);
        }
    }
    if (clipped) {
        graphics.PopClip();
    }
}

// The current state's feedback, such as a line being drawn, goes on top of the content. It is
// painted here and not in DrawContent, so it never reaches a printed page. The state machine isn't
// created just for painting.
void CZRDDrawManager::Paint(IKVGraphics& graphics, const CZRRect& update) {
    DrawContent(graphics, &update);
    if (states_) {
        if (CZRDState* state = states_->GetCurrentState()) {
            state->DrawFeedback(graphics);
        }
    }
}

IZRViewController* CZRDDrawManager::GetViewController() const {
    return view_ ? view_->GetHost() : nullptr;
}

CZRRect CZRDDrawManager::GetVisibleRect() {
    CZRRect client = view_->GetClientRect();
    return view_->WindowRectToView(client);
}

// Shifts a rectangle by the scroll origin: scrolled to x = 100, left 120 and right 150 become 20
// and 50. When the current graphics has its output flag set the rectangle passes unchanged, since
// a page doesn't scroll.
void CZRDDrawManager::DrawingToViewVisibleRect(const CZRRect& in, CZRRect& out) {
    out = in;
    IKVGraphics* graphics = view_->GetGraphics();
    if (graphics && graphics->GetOutputFlag()) {
        return;
    }
    const CZRPoint scroll = view_->GetScrollOrigin();
    out.left -= scroll.x;
    out.right -= scroll.x;
    out.top -= scroll.y;
    out.bottom -= scroll.y;
}

void CZRDDrawManager::DrawingToViewVisiblePoint(const CZRPoint& in, CZRPoint& out) {
    out = in;
    IKVGraphics* graphics = view_->GetGraphics();
    if (graphics && graphics->GetOutputFlag()) {
        return;
    }
    const CZRPoint scroll = view_->GetScrollOrigin();
    out.x -= scroll.x;
    out.y -= scroll.y;
}

// Null stands for the whole visible area. Nothing happens while invalidation is locked or the
// current graphics isn't a screen one. Outside a bracket the view is told at once, and immediate
// picks a redraw over a mere invalidation.
void CZRDDrawManager::InvalidateRect(const CZRRect* rect, bool immediate) {
    IKVGraphics* graphics = view_->GetGraphics();
    if (invalidation_locked_ || (graphics && graphics->GetOutputFlag())) {
        return;
    }
    CZRRect target;
    if (rect) {
        DrawingToViewVisibleRect(*rect, target);
    } else {
        target = GetVisibleRect();
    }
    // Inside an update bracket the rectangle is only queued, and immediate is dropped with it.
    // DrawUpdater passes the queue on when the bracket commits or rolls back.
    if (updater_.GetNesting() > 0 || updater_.IsBusy()) {
        updater_.AddInvalidRect(target);
        return;
    }
    if (!rect) {
        // The whole client area, in window pixels.
        target = view_->GetClientRect();
    }
    if (immediate) {
        view_->RedrawRect(target);
    } else {
        view_->InvalidateRect(target);
    }
}

void CZRDDrawManager::InvalidateCollected(const std::vector<CZRRect>& rects) {
    if (invalidation_locked_) {
        return;
    }
    // Taken by value on purpose: Normalize changes the rectangle, and the caller's list is const.
    for (CZRRect rect : rects) {
        rect.Normalize();
        view_->InvalidateRect(rect);
    }
}

// Clears the mark so that OnCommitExtent sees only changes made since the latest BeginUpdate.
void CZRDDrawManager::OnUpdateBegin() {
    extent_changed_ = false;
}

// Runs during commit, so any number of moves in one bracket costs a single pass over the drawings'
// bounds.
void CZRDDrawManager::OnCommitExtent() {
    if (extent_changed_) {
        ZoomToDrawings();
    }
}

// The bounds of all drawings come from a cache; those of the selection are computed on each call
// from visible, selected drawings. With nothing selected the result is an empty rectangle.
CZRRect CZRDDrawManager::GetDrawingsBounds(bool selected_only) const {
    // Selection changes leave the layout generation alone: only the whole set is kept.
    if (!selected_only) {
        return bounds_.Get(*this, static_cast<const CZRDObject*>(this),
                           static_cast<const CZRDDrawingStorage*>(this));
    }
    CZRRect bounds;
    bool first = true;
    ForEachDrawing([&](CZRDDrawing* drawing) {
        if (!drawing->GetVisibleState() || !drawing->IsSelected()) {
            return;
        }
        CZRRect rect;
        rect.FromOriginAndSize(drawing->GetAbsoluteOrigin(), drawing->GetSize());
        // The first drawing sets the bounds outright, because joining it to the initial rectangle
        // would pull the origin in. Example: drawings at 50..80 and 70..120 give 50..120, not
        // 0..120. Later empty rectangles are skipped.
        if (first) {
            bounds = rect;
            first = false;
        } else if (!rect.IsEmpty()) {
            bounds.left = std::min(bounds.left, rect.left);
            bounds.top = std::min(bounds.top, rect.top);
            bounds.right = std::max(bounds.right, rect.right);
            bounds.bottom = std::max(bounds.bottom, rect.bottom);
        }
    });
    bounds.Normalize();
    return bounds;
}

// Recomputes the area the view can scroll over. Despite the name, the zoom factor isn't changed:
// the bounds are scaled by the current one, offered to listeners and set as the scroll area.
void CZRDDrawManager::ZoomToDrawings() {
    CZRRect extent = GetDrawingsBounds(false);
    view_->ApplyScaleToRect(extent, false);
    // Listeners get the address of the local rectangle and may enlarge it in place, so this must
    // come after scaling and before SetScrollArea. It is valid only during the call.
    Notify(CZRDrawKernelNotificationMessage::kContentRect, &extent);
    extent.Normalize();
    view_->SetScrollArea(extent);
}

// Scrolls only if some edge of the rectangle lies outside the visible area, and then centres it
// instead of moving by the least amount.
void CZRDDrawManager::EnsureVisible(const CZRRect& rect) {
    CZRRect target = rect;
    view_->ApplyScaleToRect(target, false);
    const CZRRect visible = GetVisibleRect();
    if (target.left < visible.left || target.top < visible.top || target.right > visible.right ||
        target.bottom > visible.bottom) {
        // Half of the spare room goes in front of the target. Example: a view 100 wide and a
        // target at 200..220 give 200 - (100 - 20) * 0.5 = 160, so 160..260 is shown with the
        // target in the middle.
        const double x =
            target.left - ((visible.right - visible.left) - (target.right - target.left)) * 0.5;
        const double y =
            target.top - ((visible.bottom - visible.top) - (target.bottom - target.top)) * 0.5;
        view_->ScrollTo(x, y);
    }
}

// Repaints the old band and then the new one, since the band moves without any drawing changing.
// Passing an empty rectangle removes it.
void CZRDDrawManager::SetRubberBand(const CZRRect& rect) {
    if (!rubber_band_.IsEmpty()) {
        CZRRect old = rubber_band_;
        // One unit wider on each side, so the outline drawn along the edge is repainted as well.
        old.InflateBy(1, 1, 1, 1);
        InvalidateRect(&old, false);
    }
    rubber_band_ = rect;
    rubber_band_.Normalize();
    if (!rubber_band_.IsEmpty()) {
        CZRRect band = rubber_band_;
        band.InflateBy(1, 1, 1, 1);
        InvalidateRect(&band, false);
    }
}

// Handles two kinds of message: undo notices, answered by Undo and Redo, and anything sent by an
// active zone, which marks the extent as changed and returns false.
bool CZRDDrawManager::OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) {
    // Every drawing's move comes through here: the class records answer without a dynamic_cast.
    if (message != nullptr && message->IsKindOf(ZR_CLASS_ID(CZRStateUndoNotification))) {
        const auto* undo = static_cast<CZRStateUndoNotification*>(message);
        // A manager marked deleted doesn't react to undo notices, so it neither repaints nor
        // resets the scroll area.
        if (IsDeleted()) {
            return false;
        }
        // Code 0 tells of an undo and code 1 of a redo; other codes are not handled.
        if (undo->GetCode() == 0) {
            return Undo();
        }
        if (undo->GetCode() == 1) {
            return Redo();
        }
        return false;
    }
    if (broadcaster != nullptr && broadcaster->IsKindOf(ZR_CLASS_ID(CZRDActiveZone))) {
        MarkExtentChanged();
    }
    return false;
}

// Nothing is undone here. This is the reaction to the undo manager's notice: repaint everything
// and bring the scroll area up to date. Redo does the same.
bool CZRDDrawManager::Undo() {
    InvalidateRect(nullptr, false);
    OnUndoRedoDone();
    return true;
}

bool CZRDDrawManager::Redo() {
    InvalidateRect(nullptr, false);
    OnUndoRedoDone();
    return true;
}

// Inside a bracket the extent is only marked, and the commit recomputes it once; outside one no
// commit would follow, so it is done at once.
void CZRDDrawManager::OnUndoRedoDone() {
    if (updater_.GetNesting() > 0 || updater_.IsBusy()) {
        MarkExtentChanged();
    } else {
        ZoomToDrawings();
    }
}

// Creates a layer through the object manager, which registers it, and appends it to the layer
// list. The new layer does not become current; callers such as OnRegistered do that themselves.
CZRDLayer* CZRDDrawManager::AddLayer() {
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    CZRDContext* context = GetContext();
    if (!objects || !context) {
        return nullptr;
    }
    context->BeginUpdate();
    auto* layer = dynamic_cast<CZRDLayer*>(objects->CreateObject(ZR_CLASS_ID(CZRDLayer)));
    AddLayer(layer);
    context->EndUpdate();
    return layer;
}

// Deletes a layer with its drawings. The last layer can't be deleted, so there is one left to
// become current; a layer that isn't in the list gives false.
bool CZRDDrawManager::DeleteLayer(CZRDLayer* layer) {
    if (GetLayerCount() <= 1 || IndexOfLayer(layer) < 0) {
        return false;
    }
    CZRDContext* context = GetContext();
    if (context) {
        context->BeginUpdate();
    }
    // Marked deleted, not destroyed: undo brings back the lists that name them.
    for (CZRDDrawing* drawing : layer->GetDrawings()) {
        layer->Remove(drawing);
        CZRDDrawingStorage::Remove(drawing);
        if (drawing->IsAlive()) {
            drawing->MarkDeleted();
        }
    }
    CZRDLayerManager::DeleteLayer(layer);
    // The second test catches a current layer that no longer counts as valid after the deletion.
    // The first layer then takes its place.
    if (GetCurrentLayer() == layer || !GetCurrentLayer()) {
        SetCurrentLayer(GetLayerAt(0));
    }
    if (context) {
        context->EndUpdate();
    }
    return true;
}

// Only a layer in this manager's list can become current; otherwise false, and the present one
// stays. OnLoadEnd uses that result to try its fallbacks.
bool CZRDDrawManager::SetCurrentLayer(CZRDLayer* layer) {
    if (IndexOfLayer(layer) < 0) {
        return false;
    }
    current_layer_.Assign(layer);
    return true;
}

CZRDLayer* CZRDDrawManager::GetCurrentLayer() const {
    // Only a layer of the list is looked at: one an undo took out may be gone.
    CZRDLayer* layer = current_layer_.Get();
    // The membership test comes before IsAlive so that a pointer to a layer no longer listed isn't
    // followed. Callers must be ready for null.
    return layer && IndexOfLayer(layer) >= 0 && layer->IsAlive() ? layer : nullptr;
}

CZRDStyleManager* CZRDDrawManager::GetStyleManager() const {
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    return objects ? dynamic_cast<CZRDStyleManager*>(
                         objects->GetManagerByClassID(ZR_CLASS_ID(CZRDStyleManager)))
                   : nullptr;
}

// Maps class records to the functions that make their objects. A drawing or zone class missing
// from the map can't be made from its record, so a new class needs its line here, or in
// RegisterShapeCreators for shapes.
void CZRDDrawManager::RegisterCreators(CreatorMap& creators) {
    creators[ZR_CLASS_ID(CZRDActiveZone)] = &hmp::drawing::MakeObject<CZRDActiveZone>;
    creators[ZR_CLASS_ID(CZRDLayer)] = &hmp::drawing::MakeObject<CZRDLayer>;
    creators[ZR_CLASS_ID(CZRDTextDrawing)] = &hmp::drawing::MakeObject<CZRDTextDrawing>;
    creators[ZR_CLASS_ID(CZRDHLActiveZone)] = &hmp::drawing::MakeObject<CZRDHLActiveZone>;
    creators[ZR_CLASS_ID(CZRDHRActiveZone)] = &hmp::drawing::MakeObject<CZRDHRActiveZone>;
    creators[ZR_CLASS_ID(CZRDVTActiveZone)] = &hmp::drawing::MakeObject<CZRDVTActiveZone>;
    creators[ZR_CLASS_ID(CZRDVBActiveZone)] = &hmp::drawing::MakeObject<CZRDVBActiveZone>;
    creators[ZR_CLASS_ID(CZRDRTActiveZone)] = &hmp::drawing::MakeObject<CZRDRTActiveZone>;
    creators[ZR_CLASS_ID(CZRDRBActiveZone)] = &hmp::drawing::MakeObject<CZRDRBActiveZone>;
    creators[ZR_CLASS_ID(CZRDLBActiveZone)] = &hmp::drawing::MakeObject<CZRDLBActiveZone>;
    creators[ZR_CLASS_ID(CZRDLTActiveZone)] = &hmp::drawing::MakeObject<CZRDLTActiveZone>;
    creators[ZR_CLASS_ID(CZRDClicableActiveZone)] =
        &hmp::drawing::MakeObject<CZRDClicableActiveZone>;
    creators[ZR_CLASS_ID(CZRDTriggerActiveZone)] = &hmp::drawing::MakeObject<CZRDTriggerActiveZone>;
    creators[ZR_CLASS_ID(CZRDEditTextActiveZone)] =
        &hmp::drawing::MakeObject<CZRDEditTextActiveZone>;
    hmp::drawing::RegisterShapeCreators(creators);
    creators[ZR_CLASS_ID(CZRDVectorDrawing)] = &hmp::drawing::MakeObject<CZRDVectorDrawing>;
}

void CZRDDrawManager::SelectDrawing(CZRDDrawing* drawing) {
    if (selection_) {
        selection_->Add(drawing);
    }
}

void CZRDDrawManager::DeselectDrawing(CZRDDrawing* drawing) {
    if (!selection_) {
        return;
    }
    // Invalidated before the removal, while the shape still counts as selected. ClearSelection
    // keeps the same order.
    if (dynamic_cast<CZRDShapeDrawing*>(drawing)) {
        drawing->InvalidateBounds();
    }
    selection_->Remove(drawing);
}

void CZRDDrawManager::ClearSelection() {
    if (!selection_) {
        return;
    }
    RepaintSelectedShapes();
    selection_->ClearSelection(0);
}

// Used whenever the look of selected shapes may change without the shapes moving: clearing the
// selection or switching the drawing tool. Other kinds of drawing are left out.
void CZRDDrawManager::RepaintSelectedShapes() {
    if (!selection_) {
        return;
    }
    for (CZRDDrawing* drawing : selection_->GetDrawings()) {
        if (dynamic_cast<CZRDShapeDrawing*>(drawing)) {
            drawing->InvalidateBounds();
        }
    }
}

// Accepts 0 to 4 and silently ignores the rest. 0 means no tool, which is also what Escape sets.
void CZRDDrawManager::SetDrawingToolId(int32_t id) {
    if (id < 0 || id > 4) {
        return;
    }
    tool_id_ = id;
    RepaintSelectedShapes();
}

CZRDShapeBezier* CZRDDrawManager::CreateBezierShape() {
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    return objects
               ? dynamic_cast<CZRDShapeBezier*>(objects->CreateObject(ZR_CLASS_ID(CZRDShapeBezier)))
               : nullptr;
}

// Starts from an empty selection and adds in list order, so the first drawing of the list becomes
// the first selected one, the one OnChar looks at.
void CZRDDrawManager::SelectAll() {
    if (!selection_) {
        return;
    }
    selection_->ClearSelection(0);
    for (CZRDDrawing* drawing : GetDrawings()) {
        SelectDrawing(drawing);
    }
}

// --- WYSIWYG ---------------------------------------------------------------------------------

CZRDWYSIWYGManager* CZRDDrawManager::ConnectWYSIWYGManager(CZRDWYSIWYGManager* copies) {
    // Null or the manager already connected changes nothing, so a call with null serves to ask for
    // the present one.
    if (copies && copies != wysiwyg_) {
        wysiwyg_ = copies;
        wysiwyg_->CZRDObject::SetParent(this);
    }
    return wysiwyg_;
}

// Gives the copies' manager back without clearing it or changing its parent. EndWYSIWYG does
// nothing once it is disconnected, so end a running drag first.
CZRDWYSIWYGManager* CZRDDrawManager::DisconnectWYSIWYGManager() {
    CZRDWYSIWYGManager* copies = wysiwyg_;
    wysiwyg_ = nullptr;
    return copies;
}

// Starts a drag on copies, leaving the originals alone. A null zone or a drawing means a move: all
// selected drawings are copied and null is returned. A handle means a resize: only its owner is
// copied, and the copy's matching handle is returned for the caller to drag.
CZRDActiveZone* CZRDDrawManager::BeginWYSIWYG(CZRDActiveZone* zone) {
    if (!wysiwyg_) {
        return nullptr;
    }
    if (zone && zone->IsKindOf(ZR_CLASS_ID(CZRDDrawing))) {
        zone = nullptr;
    }
    // The bracket stays open for the whole drag, on the null returns below too. Whatever the
    // result, each call needs one EndWYSIWYG; with no copies' manager neither call touches the
    // bracket.
    if (CZRDContext* context = GetContext()) {
        context->BeginUpdate();
    }
    wysiwyg_active_ = true;
    wysiwyg_->Clear();
    if (!selection_ || selection_->IsEmpty()) {
        return nullptr;
    }
    if (!zone) {
        for (CZRDDrawing* drawing : selection_->GetDrawings()) {
            wysiwyg_->AddCopy(drawing);
        }
        return nullptr;
    }
    auto* owner = dynamic_cast<CZRDDrawing*>(zone->GetParentDrawing());
    if (!owner || !owner->IsSelected()) {
        return nullptr;
    }
    CZRDDrawing* copy = wysiwyg_->AddCopy(owner);
    // The class id is the key: the copy's own zone of the same class takes the place of the
    // original's, for instance its bottom right handle.
    return copy ? copy->FindZone(zone->GetClassID()) : nullptr;
}

// Clears the copies before the bracket closes, so they are gone by the time it commits.
void CZRDDrawManager::EndWYSIWYG() {
    if (!wysiwyg_) {
        return;
    }
    wysiwyg_active_ = false;
    wysiwyg_->Clear();
    if (CZRDContext* context = GetContext()) {
        context->EndUpdate();
    }
}

// --- the state machine and the mouse ---------------------------------------------------------

CZRDStateManager* CZRDDrawManager::GetStateManager() {
    // Made on first use, so code that only wants to look, such as Paint or OnKeyUp, tests states_
    // itself instead of calling this.
    if (!states_) {
        states_ = std::make_unique<CZRDStateManager>(*this);
    }
    return states_.get();
}

CZRDState* CZRDDrawManager::GetCurrentState() {
    return GetStateManager()->GetCurrentState();
}

int32_t CZRDDrawManager::GetCurrentStateId() {
    return GetStateManager()->GetCurrentStateId();
}

void CZRDDrawManager::SetHandScroll(bool on) {
    GetStateManager()->SetState(on ? CZRDStateManager::kHandScroll : CZRDStateManager::kNothing);
    view_->SetCursorKind(GetCurrentState()->GetCursor());
}

// Drops whatever refers to a drawing through the input side: the open edit, the state, the hot
// zone and the highlight. The state goes back to kNothing before the hot zone is cleared.
void CZRDDrawManager::ResetState() {
    EndTextEdit();
    if (states_) {
        states_->SetState(CZRDStateManager::kNothing);
        states_->SetHotZone(nullptr);
    }
    SetHighlightedDrawing(nullptr);
}

// Common route of the button, double-click and leave handlers: the call reaches the current state
// only if the point lies in the visible area, edges included. OnMouseMove doesn't use it, so a
// drag goes on following the pointer beyond the edge.
template <class F>
void CZRDDrawManager::ToStateInView(double x, double y, F call) {
    CZRDState* state = GetCurrentState();
    const CZRRect visible = GetVisibleRect();
    if (!state || x < visible.left || x > visible.right || y < visible.top || y > visible.bottom) {
        return;
    }
    call(*state, CZRPoint(x, y));
}

int32_t CZRDDrawManager::OnMouseMove(double x, double y, uint32_t flags) {
    // Kept for later readers, as the modifier keys of the latest pointer move.
    key_flags_ = flags;
    if (CZRDState* state = GetCurrentState()) {
        state->OnMouseMove(flags, CZRPoint(x, y));
        // The move may have changed the state.
        view_->SetCursorKind(GetCurrentState()->GetCursor());
    } else {
        GetStateManager()->SetState(CZRDStateManager::kNothing);
    }
    return 0;
}

int32_t CZRDDrawManager::OnMouseLeave(double x, double y, uint32_t flags) {
    ToStateInView(x, y, [flags](CZRDState& s, const CZRPoint& p) { s.OnMouseLeave(flags, p); });
    return 0;
}

int32_t CZRDDrawManager::OnLButtonDown(double x, double y, uint32_t flags) {
    // An open edit is finished before the state sees the press, so its text is dealt with before
    // the click can change the selection. The right button does the same.
    EndTextEdit();
    ToStateInView(x, y, [flags](CZRDState& s, const CZRPoint& p) { s.OnLButtonDown(flags, p); });
    return 0;
}

int32_t CZRDDrawManager::OnLButtonUp(double x, double y, uint32_t flags) {
    ToStateInView(x, y, [flags](CZRDState& s, const CZRPoint& p) { s.OnLButtonUp(flags, p); });
    return 0;
}

int32_t CZRDDrawManager::OnLButtonDblClk(double x, double y, uint32_t flags) {
    ToStateInView(x, y, [flags](CZRDState& s, const CZRPoint& p) { s.OnLButtonDblClk(flags, p); });
    return 0;
}

int32_t CZRDDrawManager::OnRButtonDown(double x, double y, uint32_t flags) {
    EndTextEdit();
    ToStateInView(x, y, [flags](CZRDState& s, const CZRPoint& p) { s.OnRButtonDown(flags, p); });
    return 0;
}

int32_t CZRDDrawManager::OnRButtonUp(double x, double y, uint32_t flags) {
    ToStateInView(x, y, [flags](CZRDState& s, const CZRPoint& p) { s.OnRButtonUp(flags, p); });
    return 0;
}

void CZRDDrawManager::RefreshView() {
    view_->UpdateWindow();
}

void CZRDDrawManager::ScrollBy(double dx, double dy) {
    const CZRPoint origin = view_->GetScrollOrigin();
    view_->ScrollTo(origin.x + dx, origin.y + dy);
}

// Repaints both the drawing that loses the highlight and the one that gains it. The pointer isn't
// owned, so it must be set to null or to another drawing before the highlighted one is destroyed.
void CZRDDrawManager::SetHighlightedDrawing(CZRDDrawing* drawing) {
    if (drawing == highlighted_) {
        return;
    }
    if (highlighted_) {
        highlighted_->Invalidate();
    }
    highlighted_ = drawing;
    if (highlighted_) {
        highlighted_->Invalidate();
    }
}

// --- keys and text editing -------------------------------------------------------------------

namespace {

constexpr int32_t kEscape = 27;

// Letters, digits and the space of the first 256 characters open the editor.
bool OpensEditor(int32_t c) {
    // Everything beyond the first 256 characters counts as text, without a closer look.
    if (c > 255) {
        return true;
    }
    if (c < 0) {
        return false;
    }
    const bool ascii =
        c == ' ' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    // In Latin-1 the letters begin at 0xC0; 0xD7 and 0xF7, the multiplication and division signs,
    // are the two non-letters among them. So 0xE9 opens the editor and 0xD7 doesn't.
    const bool latin = c >= 0xC0 && c != 0xD7 && c != 0xF7;
    return ascii || latin;
}

ZRIntRect ToCell(const CZRRect& r) {
    return ZRIntRect{
        static_cast<int32_t>(std::floor(r.left)), static_cast<int32_t>(std::floor(r.top)),
        static_cast<int32_t>(std::ceil(r.right)), static_cast<int32_t>(std::ceil(r.bottom))};
}

}  // namespace

// Only Escape acts. It works in two stages: a line or curve being drawn is given up first and the
// tool stays chosen; an Escape outside those states puts the tool back to 0.
int32_t CZRDDrawManager::OnKeyUp(int32_t key, uint32_t flags) {
    if (key != kEscape) {
        return 0;
    }
    const int32_t state = states_ ? states_->GetCurrentStateId() : CZRDStateManager::kNothing;
    // A range test, so the drawing tool states must keep consecutive ids from kLineTo to
    // kSplineTo.
    if (state >= CZRDStateManager::kLineTo && state <= CZRDStateManager::kSplineTo) {
        if (auto* tool = dynamic_cast<CZRDStateDrawingTool*>(states_->GetCurrentState())) {
            // Read before Reset, so the repaint covers the feedback as it was last painted.
            CZRRect bounds = tool->GetFeedbackBounds();
            tool->Reset();
            states_->SetState(CZRDStateManager::kNothing);
            InvalidateRect(&bounds, false);
        }
        return 0;
    }
    if (tool_id_ >= 1 && tool_id_ <= 4) {
        tool_id_ = 0;
        RepaintSelectedShapes();
    }
    return 0;
}

// Typing opens the editor on the first selected drawing, provided it has a text zone. Control
// characters such as Enter, 13, don't pass OpensEditor.
int32_t CZRDDrawManager::OnChar(int32_t character, uint32_t flags) {
    if (!OpensEditor(character) || !selection_ || selection_->IsEmpty()) {
        return 0;
    }
    CZRDDrawing* first = selection_->GetAt(0);
    if (CZRDActiveZone* zone =
            first ? first->FindZone(ZR_CLASS_ID(CZRDEditTextActiveZone)) : nullptr) {
        BeginTextEditKey(zone, character);
    }
    return 0;
}

void CZRDDrawManager::EndTextEdit() {
    edit_->EndEdit();
    edited_zone_ = nullptr;
}

CZRSubstrateInplaceEdit& CZRDDrawManager::GetEditSubstrate() {
    return *edit_;
}

// Opens the editor on a zone after a click; the point is passed along with the cell. Returns null,
// and leaves a running edit alone, when the zone has no parent drawing or the drawing offers no
// editor for it.
CZRCustomInplaceEdit* CZRDDrawManager::BeginTextEditAt(CZRDActiveZone* zone,
                                                       const CZRPoint& point) {
    auto* drawing = zone ? dynamic_cast<CZRDDrawing*>(zone->GetParentDrawing()) : nullptr;
    CZRCustomInplaceEdit* target = drawing ? drawing->GetTextEditTarget(zone) : nullptr;
    if (!target) {
        return nullptr;
    }
    edited_zone_ = zone;
    // Attached, the editor tells the host when it goes away.
    edit_->AttachEditor(target);
    const CZRRect bounds = zone->GetBounds();
    const ZRViewScale& scale = *view_->GetScale();
    // Zone bounds are in drawing units, so they are scaled first and shifted by the scroll origin
    // afterwards.
    CZRRect rect(bounds.left * scale.x, bounds.top * scale.y, bounds.right * scale.x,
                 bounds.bottom * scale.y);
    // Zoomed out, the editor keeps the zone's own size so the text stays readable.
    if (scale.x < 1.0) {
        // Example at scale 0.5: a zone 100..300 scales to 50..150, and the right edge is then set
        // to 50 + 200 = 250. The left edge stays on the zone; width and height are treated
        // separately because the two scales may differ.
        rect.right = rect.left + (bounds.right - bounds.left);
    }
    if (scale.y < 1.0) {
        rect.bottom = rect.top + (bounds.bottom - bounds.top);
    }
    CZRRect visible;
    DrawingToViewVisibleRect(rect, visible);
    edit_->BeginEditAt(target, drawing->GetTextEditData(zone), ToCell(visible),
                       static_cast<int32_t>(point.x), static_cast<int32_t>(point.y));
    return target;
}

// The keyboard's way into an edit: the character typed is handed to the editor, so it isn't lost.
// It returns null in the same cases as BeginTextEditAt.
CZRCustomInplaceEdit* CZRDDrawManager::BeginTextEditKey(CZRDActiveZone* zone, int32_t character) {
    auto* drawing = zone ? dynamic_cast<CZRDDrawing*>(zone->GetParentDrawing()) : nullptr;
    CZRCustomInplaceEdit* target = drawing ? drawing->GetTextEditTarget(zone) : nullptr;
    if (!target) {
        return nullptr;
    }
    edited_zone_ = zone;
    // Attached, the editor tells the host when it goes away.
    edit_->AttachEditor(target);
    CZRRect visible;
    DrawingToViewVisibleRect(zone->GetBounds(), visible);
    edit_->BeginEditWithChar(target, drawing->GetTextEditData(zone), ToCell(visible),
                             static_cast<uint32_t>(character));
    return target;
}

// --- printing --------------------------------------------------------------------------------

namespace {

// Used both to measure the header and footer bands and to draw their text, so the two agree. Built
// on first use and then shared.
const CKVFont& PrintFont() {
    static const CKVFont font(u"Arial", 10);
    return font;
}

// Room between a header or footer band and the page border, so the dashes miss the text.
constexpr double kBandGap = 6.0;
// Drawing units are screen pixels; this resolution stands in until a print preparation has
// recorded the screen's own.
constexpr double kDefaultScreenDpi = 96.0;
constexpr double kTenthsOfMillimetrePerInch = 254.0;

// The page setup's lengths are tenths of a millimetre.
double TenthsToUnits(double tenths, double dpi) {
    // One inch is 254 tenths of a millimetre, so a margin of 127 at 96 dpi gives 127 * 96 / 254 =
    // 48 units.
    return tenths * dpi / kTenthsOfMillimetrePerInch;
}

// Zero or a negative value means that nothing has been recorded yet.
double ScreenDpi(double recorded) {
    return recorded > 0.0 ? recorded : kDefaultScreenDpi;
}

}  // namespace

// The properties are kept by pointer, not copied, so they must outlive the print run. Null is
// allowed and gives one page without margins, bands or scaling.
void CZRDDrawManager::SetPrintSetup(const CZRPrintingProperties* properties, const CZRSize& paper) {
    print_properties_ = properties;
    paper_ = paper;
}

void CZRDDrawManager::GetPageCount(int32_t& pages) const {
    // 2 pages wide and 3 tall make 6.
    pages = print_properties_ ? print_properties_->pages_wide * print_properties_->pages_tall : 1;
}

// Works out page rectangle, bands and scale once for the run; PrintPage only reads them. Every
// result is reset first, so nothing of an earlier run with other settings remains.
void CZRDDrawManager::OnBeginPrinting() {
    print_scale_x_ = 1.0;
    print_scale_y_ = 1.0;
    header_rect_ = CZRRect();
    footer_rect_ = CZRRect();
    if (!print_properties_) {
        page_rect_ = CZRRect(0, 0, paper_.cx, paper_.cy);
        return;
    }
    const CZRPrintingProperties& p = *print_properties_;
    const CZRPrinterInfo& printer = *GetZRApplication()->GetPrinterInfo();
    const double dpi_x = ScreenDpi(printer.screen_dpi_x);
    const double dpi_y = ScreenDpi(printer.screen_dpi_y);
    // Margins come off the paper on each side. Example: paper 800 wide with left and right margins
    // of 254 at 96 dpi gives 96..704.
    page_rect_ = CZRRect(TenthsToUnits(p.left_margin, dpi_x), TenthsToUnits(p.top_margin, dpi_y),
                         paper_.cx - TenthsToUnits(p.right_margin, dpi_x),
                         paper_.cy - TenthsToUnits(p.bottom_margin, dpi_y));
    // One line of the font, as the view's current graphics measures it.
    double line = 0.0;
    // Without a current graphics the line height stays 0 and the bands have no height, though the
    // gap is still taken off.
    if (IKVGraphics* graphics = view_->GetGraphics()) {
        KVFontMetrics metrics;
        graphics->GetFontMetrics(PrintFont(), metrics);
        line = metrics.ascent + metrics.descent;
    }
    // The border runs round the page rectangle, a gap away from the bands.
    if (!p.header_text.empty()) {
        // The header takes the top line and the page rectangle shrinks below it. Example: page top
        // 96 and a line of 15 give a band 96..111 and a new page top of 117.
        header_rect_ =
            CZRRect(page_rect_.left, page_rect_.top, page_rect_.right, page_rect_.top + line);
        page_rect_.top = header_rect_.bottom + kBandGap;
    }
    if (!p.footer_text.empty()) {
        // The same from below: page bottom 1000 and a line of 15 give a band 985..1000 and a new
        // page bottom of 979.
        footer_rect_ =
            CZRRect(page_rect_.left, page_rect_.bottom - line, page_rect_.right, page_rect_.bottom);
        page_rect_.bottom = footer_rect_.top - kBandGap;
    }
    // "Fit To:" fits the drawings into the page; "Actual (100%)" and an empty chart print
    // at 100%.
    const CZRRect bounds = GetDrawingsBounds(false);
    const double bw = bounds.right - bounds.left;
    const double bh = bounds.bottom - bounds.top;
    // The size tests also keep the divisions from meeting a zero. The smaller factor serves both
    // directions, so proportions hold and both sides fit: a page of 600 by 900 with drawings of
    // 1200 by 900 gives 0.195 and 0.39, and 0.195 is used.
    if (p.scaling_mode == 1 && bw > 0.0 && bh > 0.0) {
        const double sx = (page_rect_.right - page_rect_.left) * 0.39 / bw;
        const double sy = (page_rect_.bottom - page_rect_.top) * 0.39 / bh;
        print_scale_x_ = print_scale_y_ = std::min(sx, sy);
    }
}

void CZRDDrawManager::OnEndPrinting() {
    print_scale_x_ = 1.0;
    print_scale_y_ = 1.0;
}

// Draws border and bands first, in page units, and then the drawings under a clip and a transform
// of their own. Relies on the values OnBeginPrinting left behind.
void CZRDDrawManager::PrintPage(int32_t page, IKVGraphics& graphics) {
    const CZRPrintingProperties* p = print_properties_;
    if (p && p->border) {
        const double dashes[] = {20.0, 50.0};
        KV_COLOR ink;
        KV_COLOR::FromRGB(ink, 0xFF000000u);
        const CKVPen pen(dashes, 2, ink, 1.0);
        const CZRRect& r = page_rect_;
        // Each side is a separate open figure; one stroke at the end draws all four.
        graphics.BeginPath();
        graphics.AddLine(r.left, r.top, r.right, r.top);
        graphics.EndFigure(false);
        graphics.AddLine(r.right, r.top, r.right, r.bottom);
        graphics.EndFigure(false);
        graphics.AddLine(r.right, r.bottom, r.left, r.bottom);
        graphics.EndFigure(false);
        graphics.AddLine(r.left, r.bottom, r.left, r.top);
        graphics.StrokePath(pen);
    }
    if (p) {
        const CKVBrush ink(hmp::ui::kBrushSolid, KV_COLOR(), KV_COLOR());
        if (!p->header_text.empty()) {
            graphics.DrawTextAt(header_rect_.left, header_rect_.top, p->header_text.c_str(), -1,
                                PrintFont(), &ink, nullptr);
        }
        if (!p->footer_text.empty()) {
            graphics.DrawTextAt(footer_rect_.left, footer_rect_.top, p->footer_text.c_str(), -1,
                                PrintFont(), &ink, nullptr);
        }
    }
    const double width = page_rect_.right - page_rect_.left;
    const double height = page_rect_.bottom - page_rect_.top;
    graphics.PushClipRect(page_rect_.left - 1, page_rect_.top - 1, width - 2, height - 2);
    // Offset and scale apply only up to PopTransform, so they touch neither the bands above nor a
    // page printed later.
    graphics.PushTransform();
    graphics.Translate(page_rect_.left, page_rect_.top);
    graphics.Scale(print_scale_x_, print_scale_y_);
    // Every drawing, wherever the window is scrolled.
    CZRRect all = GetDrawingsBounds(false);
    all.InflateBy(1, 1, 1, 1);
    DrawContent(graphics, &all);
    graphics.PopTransform();
    graphics.PopClip();
}

void CZRDDrawManager::PostEvent(std::unique_ptr<CZRDDrawKernelEvent> event) {
    // A listener may post while events are being delivered; the second argument is false then and
    // true otherwise.
    events_.PostEvent(std::move(event), !events_.IsDelivering());
}

// Unlike PostEvent this is synchronous: the message lives on the stack and its answer is read as
// soon as the broadcast returns, so listeners mustn't keep a pointer to it. 0 means nobody
// answered.
int32_t CZRDDrawManager::Notify(int32_t code, void* subject) {
    CZRDrawKernelNotificationMessage message(code, subject);
    BroadcastMessage(&message);
    return message.GetAnswer();
}

// Makes a drawing of the given class and adds it in front on the current layer, in one bracket. A
// record that isn't derived from CZRDDrawing is refused before anything is created.
CZRDDrawing* CZRDDrawManager::CreateDrawing(const ClassID* record) {
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    CZRDContext* context = GetContext();
    if (!objects || !context || !record || !record->IsDerivedFrom(ZR_CLASS_ID(CZRDDrawing))) {
        return nullptr;
    }
    context->BeginUpdate();
    auto* drawing = hmp::framework::CachedCast<CZRDDrawing>(objects->CreateObject(record));
    // Add ignores null, so a failed creation needs no test and the bracket is still closed.
    Add(drawing);
    context->EndUpdate();
    return drawing;
}

// Until OnCheckLoad sets it again, OnLoadEnd won't adopt a current layer from the archive.
void CZRDDrawManager::OnLoadBegin() {
    load_checked_ = false;
}

// Returns false for a file whose objects would send later walks round in circles: first the parent
// chains are tested, then the child lists. Without an object manager there is nothing to test.
bool CZRDDrawManager::OnCheckLoad() {
    // Set before the tests run, so it says that the load got this far, not that the tests passed.
    load_checked_ = true;
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    if (!objects) {
        return true;
    }
    // 1 on the chain being walked, 2 known to end.
    std::map<const CZRDObject*, int> seen;
    hmp::framework::CastMemo<const CZRDObject> as_object;
    for (const auto& entry : objects->GetObjects()) {
        std::vector<const CZRDObject*> chain;
        for (const auto* object = as_object(entry.second); object; object = object->GetParent()) {
            int& mark = seen[object];
            // Met twice on the same walk: A with parent B and B with parent A comes back to A
            // while it is still marked 1.
            if (mark == 1) {
                return false;
            }
            // The rest of this chain was walked before and is known to end, so each object is
            // followed only once however many children share it.
            if (mark == 2) {
                break;
            }
            mark = 1;
            chain.push_back(object);
        }
        for (const CZRDObject* object : chain) {
            seen[object] = 2;
        }
    }
    return ChildListsAreSound();
}

// Checks the lists of child drawings, which are stored separately from the parent references and
// could disagree with them. Only the lists of living drawings count.
bool CZRDDrawManager::ChildListsAreSound() const {
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    // Who lists each drawing as a child: once at most, and never up its own chain.
    std::map<const CZRDDrawing*, const CZRDDrawing*> listed_by;
    hmp::framework::CastMemo<const CZRDDrawing> as_drawing;
    for (const auto& entry : objects->GetObjects()) {
        const auto* drawing = as_drawing(entry.second);
        if (!drawing || !drawing->IsAlive()) {
            continue;
        }
        for (const CZRDDrawing* child : drawing->GetDrawings()) {
            // Refuses a drawing that lists itself and a child listed twice, be it by two drawings
            // or two times by one; emplace reports false when the child has an entry already.
            if (child == drawing || !listed_by.emplace(child, drawing).second) {
                return false;
            }
        }
    }
    // With one lister at most per drawing, going up is a simple chain. If A lists B and B lists A,
    // the walk from B goes to A and back to B, where the insert fails.
    std::set<const CZRDDrawing*> cleared;
    for (const auto& link : listed_by) {
        std::set<const CZRDDrawing*> walk;
        // Stops at the top or at a drawing cleared by an earlier walk, which keeps long chains
        // from being walked again for each member.
        for (const CZRDDrawing* d = link.first; d && cleared.count(d) == 0;) {
            if (!walk.insert(d).second) {
                return false;
            }
            const auto up = listed_by.find(d);
            d = up == listed_by.end() ? nullptr : up->second;
        }
        cleared.insert(walk.begin(), walk.end());
    }
    return true;
}

void CZRDDrawManager::OnLoadEnd() {
    // Positions and lists have just been replaced, so indexes built before the load must not be
    // used again.
    hmp::drawing::BumpLayoutGeneration();
    GetStateManager();
    // The current layer read, when the load went through and it is one of the layers now;
    // else the one before, or the first layer. Looked up by id: a failed load has destroyed
    // what it made.
    const int32_t loaded_id = load_checked_ ? loaded_current_layer_.GetObjectID() : -1;
    // The id has been taken out already, so the reference can be dropped before anything else
    // might look at it.
    loaded_current_layer_.Reset();
    load_checked_ = false;
    CZRDLayer* loaded = nullptr;
    for (CZRDLayer* layer : GetLayers()) {
        if (loaded_id != -1 && layer->GetObjectID() == loaded_id) {
            loaded = layer;
        }
    }
    // Three steps: the layer read, else the one already current if it is still valid, else the
    // first. The stale reference is reset before the last step.
    if (!SetCurrentLayer(loaded) && !GetCurrentLayer()) {
        current_layer_.Reset();
        SetCurrentLayer(GetLayerAt(0));
    }
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    if (!objects) {
        return;
    }
    // Every object is read now: the style ids the drawings read name their styles' new ids.
    std::vector<CZRDDrawing*> drawings;
    hmp::framework::CastMemo<CZRDDrawing> as_drawing;
    for (const auto& entry : objects->GetObjects()) {
        if (auto* drawing = as_drawing(entry.second)) {
            drawing->ResolveLoadedStyleId();
            drawings.push_back(drawing);
        }
    }
    // A second pass, so listeners are restored only after every drawing has resolved its style id.
    // Deleted drawings are resolved above but get no listeners.
    for (CZRDDrawing* drawing : drawings) {
        if (drawing->IsAlive()) {
            drawing->RestoreListeners(nullptr);
        }
    }
}

namespace hmp::drawing {

// Asked for anew each time and null without a context, so all callers test it.
CZRStateUndoManager* DrawUpdater::UndoManager() const {
    CZRDContext* context = owner_.GetContext();
    return context ? context->GetUndoManager() : nullptr;
}

void DrawUpdater::AddInvalidRect(const CZRRect& rect) {
    // Compared as it is kept: a copy normalises.
    const CZRRect kept(rect);
    // Only the last entry is compared, which catches one drawing invalidating itself repeatedly:
    // A, A, B, A is kept as A, B, A.
    if (pending_invalid_.empty() || !pending_invalid_.back().IsEqual(kept)) {
        pending_invalid_.push_back(kept);
    }
}

// Closes one level of the bracket as cancelled. With two levels open, the first call only lowers
// the depth to 1 and leaves the flag set; the rollback runs here once the depth reaches 0.
void DrawUpdater::Cancel() {
    // A cancel with no bracket open cancels nothing; it must not roll back the next one.
    if (updating_ || nesting_ == 0) {
        return;
    }
    cancelled_ = true;
    if (--nesting_ != 0) {
        return;
    }
    // Marks the updater busy while rolling back, so a Cancel arriving from inside returns at once.
    updating_ = true;
    RollBackStateChanges();
    updating_ = false;
    cancelled_ = false;
}

// Opens the undo group along with the bracket; committing ends that group and rolling back cancels
// it.
void DrawUpdater::BeginUpdate() {
    CZRUpdaterBase::BeginUpdate();
    owner_.OnUpdateBegin();
    if (CZRStateUndoManager* undo = UndoManager()) {
        undo->BeginGroup(nullptr);
    }
}

// Order matters: the owner's commit work and the extent come before EndGroup, so state they change
// still belongs to this undo step.
void DrawUpdater::CommitStateChanges() {
    owner_.OnUpdateCommit();
    // Moved out before the view is told: a rectangle reported meanwhile lands in the new pending
    // list and doesn't disturb the one being walked. The clear is needed because a moved-from
    // vector has no guaranteed content.
    committed_invalid_ = std::move(pending_invalid_);
    pending_invalid_.clear();
    owner_.InvalidateCollected(committed_invalid_);
    owner_.OnCommitExtent();
    if (CZRStateUndoManager* undo = UndoManager()) {
        undo->EndGroup();
    }
    CZRUpdaterBase::CommitStateChanges();
}

// The counterpart of CommitStateChanges: the undo group is cancelled instead of ended, and neither
// the owner's commit hook nor the extent update runs.
void DrawUpdater::RollBackStateChanges() {
    // What the bracket changed before it was cancelled was painted changed: repaint it now,
    // the rolled-back state included.
    committed_invalid_ = std::move(pending_invalid_);
    pending_invalid_.clear();
    owner_.InvalidateCollected(committed_invalid_);
    if (CZRStateUndoManager* undo = UndoManager()) {
        undo->CancelGroup();
    }
    // The cancelled changes are undone behind the drawings' backs.
    BumpLayoutGeneration();
    CZRUpdaterBase::RollBackStateChanges();
}

}  // namespace hmp::drawing
