#pragma once
// The base of everything the drawing kernel paints: an active zone with an ordered list of
// child drawings (its storage part), an ordered list of child zones, a style, a layer and the
// inner messages it sends about moves, resizes, visibility and its deletion.
//
// Relations kept by the operations: a child drawing's parent is the drawing and the two listen
// to each other (Link); a child zone's parent is the drawing, which listens to it; the drawing
// listens to the style it uses; it is in the list of its layer. Every change runs inside the
// draw manager's update bracket, so one gesture is one undo step. Undo and redo restore the
// snapshot; the drawing then joins again what the snapshot names (style, parent, children,
// zones), and its handler acts only on messages from what the snapshot names now, so a
// registration left over from before the undo changes nothing.

#include <cstdint>
#include <memory>
#include <vector>

#include "drawing/active_zone.h"
#include "drawing/drawing_storage.h"
#include "drawing/layer.h"
#include "drawing/style.h"
#include "ui/graphics/graphics.h"
#include "ui/grid/style.h"

class CZRCustomInplaceEdit;
class CZRInplaceEditBaseData;
class CZRDDrawManager;
class CZRDStyleManager;

class CZRDDrawingProp : public CZRDActiveZoneProp, public CZRDDrawingStorageProp {
public:
    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;

    // children: the storage part's list
    bool visible_state = true;
    int32_t follows_parent = 0;
    CZRDStyleRef own_style;
    // The object id of a shared style; 0 = the style manager's default style.
    int32_t style_id = 0;
    CZRDLayerRef layer;
    std::vector<CZRDZoneRef> zones;
    int32_t editor_value = 0;
};

// The drawing as views, controllers and the chart classes see it.
class IZRDDrawing {
public:
    virtual ~IZRDDrawing() = default;
    virtual const ClassID* GetDrawingClassID() const = 0;
    virtual bool IsDrawingKindOf(const ClassID* record) const = 0;
    virtual int32_t GetDrawingID() const = 0;
    virtual int32_t GetDrawingCursor() const = 0;
    virtual IZRDDrawing* CloneDrawing() = 0;
    // Marks the drawing deleted (undo brings it back).
    virtual void DeleteDrawing() = 0;
    virtual bool IsSelected() const = 0;
    virtual bool GetVisibleState() const = 0;
    virtual void ShowDrawing() = 0;
    virtual void HideDrawing() = 0;
    virtual bool IsDrawingVisible() const = 0;
    virtual void SetDrawingVisible(bool visible) = 0;
    virtual void SetDrawingSize(const CZRSize& size) = 0;
    virtual void SetDrawingOrigin(double x, double y) = 0;
    virtual void OffsetDrawingOrigin(const CZRSize& delta) = 0;
    virtual void SetDrawingAngle(double angle) = 0;
    virtual CZRPoint GetDrawingOrigin() const = 0;
    virtual CZRSize GetDrawingSize() const = 0;
    virtual double GetDrawingAngle() const = 0;
    virtual CZRPoint GetDrawingAbsoluteOrigin() const = 0;
    virtual IZRStyle* GetDrawingStyle(bool own_only) const = 0;
    virtual IZRStyle* GetDrawingOwnStyle() = 0;
    virtual void ReleaseOwnStyle() = 0;
    virtual void BringDrawingToFront() = 0;
    virtual void SendDrawingToBack() = 0;
    virtual void Invalidate() = 0;
    virtual int32_t GetChildCount() const = 0;
    virtual bool HasChildren() const = 0;
    virtual void DeleteAllChildren() = 0;
    virtual IZRDDrawing* GetChild(int32_t index) const = 0;
    virtual IZRDDrawing* FindChildByClass(const ClassID* record) const = 0;
    virtual int32_t IndexOfChild(IZRDDrawing* drawing) const = 0;
    // As the drawing's own AddChild.
    virtual void AddChildDrawing(IZRDDrawing* drawing) = 0;
    virtual bool DeleteChildDrawing(IZRDDrawing* drawing) = 0;
};

class CZRDDrawing : public CZRDActiveZone,
                    public CZRDDrawingStorage,
                    public IZRDDrawing,
                    public IZRStyleContainer {
public:
    // Drawing-tool cursor hand-offs and the like come later; the default minimum size.
    static constexpr double kMinSize = 2.0;
    // Radians to degrees for the graphics wrapper.
    static constexpr double kDegreesPerRadian = 57.29577951308232;

    explicit CZRDDrawing(CZRDContext* context);
    ~CZRDDrawing() override;

    const ClassID* GetTypeDescriptor() const override;
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override;
    // Zone part, children, visible state, follows-parent flag, own style id, style id, layer
    // id, zones. A saved style id is translated when the load ends (see ResolveLoadedStyleId).
    void Serialize(CZRArch& archive) override;
    // Line extent 1, not selected, not temporary, the zone defaults; hears the default style
    // unless a load is running.
    void Reset() override;
    // The parent reference only; Link does the wiring.
    void SetParent(CZRDObject* parent) override;
    // The deletion sequence (one bracket), then the drawing hears nothing.
    void OnDelete() override;
    void OnUndoRedo(int32_t change_code) override;
    // Style changes, moves of the parent and of resize handles, clicks and text zones.
    bool OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) override;

    // --- zone operations -----------------------------------------------------------------
    void MoveBy(const CZRSize& delta) override;
    CZRDActiveZone* GetParentDrawing() const override;
    void SetOrigin(const CZRPoint& origin) override;
    void SetSize(const CZRSize& size) override;
    void SetAngle(double angle) override;
    // Within the drawing's layer; nothing without one.
    void BringToFront() override;
    void SendToBack() override;
    // The children's order.
    using CZRDDrawingStorage::BringToFront;
    using CZRDDrawingStorage::SendToBack;
    std::vector<CZRDZoneRef> CollectZonesInRect(const CZRRect& rect) override;
    // Children (last first), then zones (last first), then the drawing itself.
    CZRDActiveZone* HitTest(const CZRPoint& point) override;
    // The zone's restoration, the style, then every zone and child.
    void RestoreListeners(CZRListener* fallback) override;

    // --- drawing operations --------------------------------------------------------------
    // Deep copy inside one bracket: geometry and flags, own style (copied), style id, children
    // (child by child when the classes match, else clones), zones.
    virtual void CopyFrom(CZRDDrawing& other);
    virtual void ResizeTo(const CZRSize& size);
    CZRDDrawManager* GetDrawManager() const;
    // The parent as a storage (a drawing, a layer, the draw manager), else null.
    CZRDDrawingStorage* GetParentStorage() const;
    // The parent drawing's layer, or the snapshot's.
    virtual CZRDLayer* GetLayer() const;
    // -1 and nothing when the layer is not one of the draw manager's; else the layer's id.
    virtual int32_t SetLayer(CZRDLayer* layer);
    // SetLayer that joins the layer's list at its back (index 0) instead of its end.
    int32_t SetLayerAtBack(CZRDLayer* layer);
    // Leaves the layer it names and clears the reference.
    void ClearLayer();
    // A new drawing of the same class, copied from this one, with no parent and in no list.
    virtual CZRDDrawing* Clone();
    // Kernel objects the drawing owns besides its zones and children (a shape drawing's
    // figures and their shapes); a copy shown for a gesture takes them out of undo with it.
    virtual void CollectParts(std::vector<CZRDObject*>& parts) const {}
    bool IsSelected() const override { return selected_; }
    // Set and cleared by the selection.
    void SetSelected(bool selected) { selected_ = selected; }
    // Through the draw manager's selection.
    void Select();
    void Deselect();
    bool GetVisibleState() const override;
    bool IsTemporary() const { return temporary_; }
    bool IsTemporaryDrawing() const override { return temporary_; }
    void SetTemporary(bool temporary) { temporary_ = temporary; }
    void ShowDrawing() override;
    void HideDrawing() override;
    // The style in use: the own style, else (unless own only) the shared style by id, or the
    // default style for id 0.
    CZRDStyle* GetStyle(bool own_only) const override;
    // Makes the style the own one (null clears it); the listening moves along.
    virtual void SetStyle(CZRDStyle* style);
    // The container's form: a null style, or one that is not a drawing style, is ignored.
    void SetStyle(IZRStyle* style) override;
    int32_t GetStyleId() const;
    virtual void SetStyleId(int32_t id);
    // The own style, made as a copy of the style in use when there is none.
    CZRDStyle* GetOwnStyle() override;
    void ReleaseOwnStyle() override;
    // Nothing when invisible; else push, translate to the origin, rotate, Paint when the
    // bounds need it, children, pop.
    virtual void Draw(IKVGraphics& graphics, const CZRRect* clip);
    // Nothing for a deleted or invisible drawing; else the bounds, then every child.
    void Invalidate() override;
    // Both listen to each other; nothing for null.
    void Link(CZRDActiveZone* object);
    void Unlink(CZRDActiveZone* object);
    int32_t GetFollowsParent() const;
    void SetFollowsParent(int32_t follows);
    // Bit n - 1 of style attribute 19 for n = 1 .. 4; 0 otherwise.
    int32_t GetStyleFlag(int32_t n) const;
    // The first zone whose class record is exactly the given one.
    CZRDActiveZone* FindZone(const ClassID* record) const;
    virtual CZRSize GetMinSize() const { return CZRSize(kMinSize, kMinSize); }
    // Whether the drawing needs painting for the clip (in drawing coordinates).
    virtual bool UpdateBounds(const CZRRect* clip, IKVGraphics* graphics = nullptr);
    virtual void Paint(IKVGraphics& graphics) = 0;
    // The bounds grown by the line extent, handed to the draw manager to repaint.
    virtual void InvalidateBounds();
    virtual void AdjustInvalidRect(CZRRect& rect) {}
    double GetLineExtent() const { return line_extent_; }
    bool IsHighlighted() const { return highlighted_; }
    void SetHighlighted(bool highlighted) { highlighted_ = highlighted; }

    // Children
    // Moves the drawing here from any other list; both then listen to each other.
    virtual void AddChild(CZRDDrawing* drawing);
    // False unless the drawing is a child of this one.
    virtual bool RemoveChild(CZRDDrawing* drawing);
    // Marks the child deleted; its deletion sequence takes it out of the list.
    virtual bool DeleteChild(CZRDDrawing* drawing);

    // Zones
    virtual CZRDActiveZone* CreateZone(int32_t cursor, const ClassID* record);
    bool HasNoZones() const { return GetZoneCount() == 0; }
    int32_t GetZoneCount() const;
    CZRDActiveZone* GetZone(int32_t index) const;
    // -1 for null, a zone of another drawing or one not in the list.
    int32_t IndexOfZone(const CZRDActiveZone* zone) const;
    void SendZoneToBack(CZRDActiveZone* zone);
    void BringZoneToFront(CZRDActiveZone* zone);
    void MoveZoneTo(CZRDActiveZone* zone, int32_t index);
    void AttachZone(CZRDActiveZone* zone);
    void DetachZone(CZRDActiveZone* zone);
    // Handles: the eight resize handles by mask bit (bit 0 left edge, 1 right edge, 2 top,
    // 3 bottom, 4 right-top, 5 right-bottom, 6 left-bottom, 7 left-top). A handle whose bit is
    // set is made when missing and shown; one whose bit is clear is hidden, never deleted. True
    // when a handle was made (then, for EnableHandles, the handles are laid out).
    bool EnableHandle(const ClassID* record, int32_t mask);
    bool EnableHandles(int32_t mask);
    void DisableHandles() { EnableHandles(0); }
    // Places every existing handle on the rectangle (8-unit bands centred on the edges and
    // corners), then hands every clickable zone to LayoutClickZone.
    virtual void LayoutResizeHandles();
    virtual void LayoutClickZone(CZRDActiveZone* zone) {}
    virtual void OnZoneClicked(CZRDActiveZone* zone) {}
    // Resizes by a handle. The left edge refuses to go below the minimum width, the other
    // edges stop at the minimum. With keep, an edge spreads the proportional change of the
    // other dimension on both sides; a corner follows whichever of the pointer's x and y gives
    // the larger rectangle. At width or height 0 there is no aspect to keep.
    virtual void ResizeLeft(double dx, bool keep);
    virtual void ResizeRight(double dx, bool keep);
    virtual void ResizeTop(double dy, bool keep);
    virtual void ResizeBottom(double dy, bool keep);
    virtual void ResizeTopLeft(double dx, double dy, bool keep);
    virtual void ResizeTopRight(double dx, double dy, bool keep);
    virtual void ResizeBottomLeft(double dx, double dy, bool keep);
    virtual void ResizeBottomRight(double dx, double dy, bool keep);
    // What the draw manager edits in place for a text zone of this drawing, and the data it
    // binds; none here.
    virtual CZRCustomInplaceEdit* GetTextEditTarget(CZRDActiveZone* zone) { return nullptr; }
    virtual CZRInplaceEditBaseData* GetTextEditData(CZRDActiveZone* zone) { return nullptr; }

    // Text, through the first child that is exactly a text drawing: its length (0 without one)
    // and its text (null without one).
    virtual int32_t GetTextLength() const;
    virtual const char16_t* GetText() const;
    // Makes the text child on the first non-null text (first in the children list) and hands
    // it the text; a null text changes nothing here.
    virtual void SetText(const char16_t* text);

    // Turns the style id read by a load into the id of the style now loaded (0 when it names
    // no style); the draw manager calls it when the load ends.
    void ResolveLoadedStyleId();
    bool HasUnresolvedStyleId() const { return style_id_pending_; }

    // --- storage part --------------------------------------------------------------------
    const CZRDDrawingStorageProp* GetListState() const override;
    CZRDDrawingStorageProp* GetListStateForChange() override;
    void OnStorageDelete() override {}
    // Deletes the first child until there is none.
    void Clear() override;
    void Add(CZRDDrawing* drawing) override { AddChild(drawing); }
    bool Remove(CZRDDrawing* drawing) override { return RemoveChild(drawing); }
    bool Delete(CZRDDrawing* drawing) override { return DeleteChild(drawing); }

    // --- IZRDDrawing ---------------------------------------------------------------------
    const ClassID* GetDrawingClassID() const override { return GetClassID(); }
    bool IsDrawingKindOf(const ClassID* record) const override { return IsKindOf(record); }
    int32_t GetDrawingID() const override { return GetID(); }
    int32_t GetDrawingCursor() const override { return GetCursor(); }
    IZRDDrawing* CloneDrawing() override { return Clone(); }
    void DeleteDrawing() override;
    bool IsDrawingVisible() const override { return IsVisible(); }
    void SetDrawingVisible(bool visible) override { SetVisible(visible); }
    void SetDrawingSize(const CZRSize& size) override { SetSize(size); }
    void SetDrawingOrigin(double x, double y) override { SetOrigin(CZRPoint(x, y)); }
    void OffsetDrawingOrigin(const CZRSize& delta) override { OffsetOrigin(delta); }
    void SetDrawingAngle(double angle) override { SetAngle(angle); }
    CZRPoint GetDrawingOrigin() const override { return GetOrigin(); }
    CZRSize GetDrawingSize() const override { return GetSize(); }
    double GetDrawingAngle() const override { return GetAngle(); }
    CZRPoint GetDrawingAbsoluteOrigin() const override { return GetAbsoluteOrigin(); }
    IZRStyle* GetDrawingStyle(bool own_only) const override { return GetStyle(own_only); }
    IZRStyle* GetDrawingOwnStyle() override { return GetOwnStyle(); }
    void BringDrawingToFront() override { BringToFront(); }
    void SendDrawingToBack() override { SendToBack(); }
    int32_t GetChildCount() const override { return GetCount(); }
    bool HasChildren() const override { return !IsEmpty(); }
    void DeleteAllChildren() override { Clear(); }
    IZRDDrawing* GetChild(int32_t index) const override;
    IZRDDrawing* FindChildByClass(const ClassID* record) const override;
    int32_t IndexOfChild(IZRDDrawing* drawing) const override;
    void AddChildDrawing(IZRDDrawing* drawing) override;
    bool DeleteChildDrawing(IZRDDrawing* drawing) override;

protected:
    CZRDContext* GetStorageContext() const override { return GetContext(); }
    // The object-level values of another drawing (transient geometry and visibility, listener
    // references, line extent, temporary and selected flags); identity, snapshots and
    // registrations stay this drawing's own.
    void CopyObjectValuesFrom(const CZRDDrawing& other);
    CZRDStyleManager* GetStyleManager() const;
    // Attributes 3 and 11 of the style in use.
    void UpdateLineExtent();
    // The visible state, into the transient field while that flag is set.
    void SetVisibleState(bool visible);
    // Joins what the snapshot names: the style in use (and no other style), the parent
    // drawing, the children and the zones.
    void Rewire();
    // The transient-visibility flag (set by drawings whose visibility is not undone).
    void SetTransientVisibility(bool on);
    void SetLineExtent(double extent) { line_extent_ = extent; }
    // Sends a message of the drawing's move, resize, turn or visibility to its listeners, or,
    // when each of them can take it quietly (the draw manager always can), tells them directly.
    void Announce(CZRNotification& message);
    // Whether OnNotify would do nothing with the message of the changed drawing, a drawing this
    // one hears, but what HearQuietly does.
    virtual bool CanHearQuietly(const CZRDDrawing& changed, CZRNotification& message) const {
        return false;
    }
    virtual void HearQuietly(CZRDDrawing& changed) {}
    // SetOrigin and then SetSize, each with its messages, with the handles laid out once, after
    // the size. Between the two, LayoutMovedHandles does what the layout after the move alone
    // did that the one after the size does not redo.
    void MoveAndResize(const CZRPoint& origin, const CZRSize& size);
    // The resize handles' places depend on the size alone and are all placed again after the
    // size: nothing here.
    virtual void LayoutMovedHandles() {}

private:
    // Each handle by mask bit, the first zone of its class as FindZone answers it; true when
    // the drawing has zones other than handles.
    bool FindHandles(CZRDActiveZone* (&handles)[8]) const;
    // EnableHandle for a handle found already (null: none).
    bool EnableFoundHandle(int bit, CZRDActiveZone* handle, int32_t mask);
    // SetLayer's work; at_back puts a drawing new to the layer at index 0.
    int32_t JoinLayer(CZRDLayer* layer, bool at_back);
    // A dragged handle's move, by the handle's exact class.
    void ResizeByHandle(CZRDActiveZone& handle, double dx, double dy);
    // The four corner resizes; sx, sy = -1 for the left and top edges, +1 for right and bottom.
    void ResizeCorner(double dx, double dy, bool keep, int sx, int sy);
    // An edge move of d with the aspect kept: the other dimension changes in proportion, half
    // at each of its edges. horizontal for the left and right edges, leading for left and top.
    void ResizeEdgeKeepingAspect(bool horizontal, bool leading, double d);
    // The drawing's answer to a style notification and to the three zone messages.
    bool ApplyStyleNotification(CZRBroadcaster* broadcaster, CZRNotification* message);
    // The geometry protocol of SetOrigin, SetSize and SetAngle.
    template <class Same, class Store, class Layout, class Message>
    void ChangeGeometry(bool bracket, Same same, Store store, Layout layout, Message message);
    // SetOrigin's protocol, with layout laying the handles out.
    template <class Layout>
    void ChangeOrigin(const CZRPoint& origin, Layout layout);
    template <class F>
    void ChangeDrawing(F change);

    // Listeners besides the draw manager that Announce tells directly; more are sent the message.
    static constexpr size_t kQuietListeners = 8;

    double line_extent_ = 1.0;
    bool temporary_ = false;
    bool selected_ = false;
    bool transient_visibility_ = false;
    bool transient_visible_ = true;
    // The highlight flag of the mouse-tool states.
    bool highlighted_ = false;
    // The style id as read, until the load ends.
    CZRDStyleRef loaded_style_;
    bool style_id_pending_ = false;
};
