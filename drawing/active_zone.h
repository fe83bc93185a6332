#pragma once
// The interactive rectangle of the drawing kernel: an origin relative to the parent zone, a
// size, a rotation angle (radians, about the absolute origin), a visible flag and a cursor
// kind. It answers hit tests and rectangle searches and tells its listeners when it moves; its
// parent always hears it. Every drawing is a zone, so this is the geometry of drawings too.
//
// Origin and size normally live in the undo snapshot; a class that keeps them out of undo sets
// the transient flags, and reads and writes then go to the transient fields. The absolute
// origin (own origin plus the origins up the parent chain) is stored in the snapshot and
// recomputed by SetOrigin, Reset and CopyZoneFrom only: moving an ancestor does not move it.

#include <cstdint>
#include <vector>

#include "drawing/object.h"
#include "framework/services/geometry.h"

class CZRDActiveZone;

using CZRDZoneRef = CZRObjectPtrT<CZRDActiveZone, const ClassID*>;

class CZRDActiveZoneProp : public CZRDObjectProp {
public:
    // Every number exactly: a move of 1e-9 is a change.
    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;

    int32_t cursor = 0;
    bool visible = false;
    CZRPoint origin;
    CZRSize size;
    double angle = 0.0;
    CZRPoint absolute_origin;
};

class CZRDActiveZone : public CZRDObject, public virtual CZRBroadcaster {
public:
    // Cursor kinds of the view.
    static constexpr int32_t kCursorArrow = 1;
    static constexpr int32_t kCursorResizeLeftRight = 2;
    static constexpr int32_t kCursorResizeUpDown = 3;
    static constexpr int32_t kCursorMove = 4;
    static constexpr int32_t kCursorHand = 5;
    static constexpr int32_t kCursorTextBeam = 6;
    // Zones of a shape drawing are hit this far outside their rectangle.
    static constexpr double kShapeHitMargin = 8.0;

    explicit CZRDActiveZone(CZRDContext* context);
    ~CZRDActiveZone() override;

    const ClassID* GetTypeDescriptor() const override;
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override;
    // Object part, cursor, visible, origin, size, angle, absolute origin, listener ids. A
    // listener outside the kernel is stored as -1; RestoreListeners puts a fallback there.
    void Serialize(CZRArch& archive) override;
    // No parent, arrow cursor, visible, size 2 x 2, angle 0.
    void Reset() override;
    // The old parent stops hearing the zone, the new one starts.
    void SetParent(CZRDObject* parent) override;

    // Visible, origin, size, angle and the transient fields and flags; not cursor or parent.
    virtual void CopyZoneFrom(const CZRDActiveZone& zone);
    // Moves the origin and tells the listeners, unless they are being told something already.
    virtual void MoveBy(const CZRSize& delta);
    virtual void Click(const CZRPoint& point) {}
    virtual int32_t GetCursor() const;
    virtual void SetCursor(int32_t kind);
    // The parent when it is a drawing, else null.
    virtual CZRDActiveZone* GetParentDrawing() const;
    // A deleted zone reads as invisible.
    virtual bool IsVisible() const;
    // Into the snapshot only: nothing is repainted or sent.
    virtual void SetVisible(bool visible);
    virtual void Show() { SetVisible(true); }
    virtual void Hide() { SetVisible(false); }
    // Axis-aligned bounds of the rotated rectangle; empty for a deleted zone.
    virtual CZRRect GetBounds() const;
    virtual CZRPoint GetOrigin() const;
    // (0, 0) for a deleted zone.
    virtual CZRPoint GetAbsoluteOrigin() const;
    // False when the stored absolute origin no longer sums the origins up the parent chain: an
    // undo puts the stored one back but not a transient origin.
    bool IsAbsoluteOriginCurrent() const;
    virtual CZRSize GetSize() const;
    virtual double GetAngle() const;
    virtual void SetOrigin(const CZRPoint& origin);
    virtual void SetSize(const CZRSize& size);
    virtual void SetAngle(double angle);
    virtual void OffsetSize(const CZRSize& delta);
    virtual void OffsetOrigin(const CZRSize& delta);
    // Reorder the zone in its parent drawing's zone list; a zone without a drawing is left
    // alone.
    virtual void BringToFront();
    virtual void SendToBack();
    // This zone when visible and its unrotated rectangle overlaps or touches rect.
    virtual std::vector<CZRDZoneRef> CollectZonesInRect(const CZRRect& rect);
    // This zone when visible and the point lies in its rotated rectangle (border included).
    virtual CZRDActiveZone* HitTest(const CZRPoint& point);
    virtual bool ContainsPoint(const CZRPoint& point) const;
    // The bounds overlap or touch rect.
    virtual bool IntersectsRect(const CZRRect& rect) const;
    virtual int32_t IsOn() const { return 0; }
    virtual int32_t GetClickCount() const { return 0; }
    // After a load: every stored listener hears the zone again; an entry that names no kernel
    // object gets the fallback instead (when there is one).
    virtual void RestoreListeners(CZRListener* fallback);

    bool HasTransientOrigin() const { return transient_origin_flag_; }
    bool HasTransientSize() const { return transient_size_flag_; }
    void SetTransientOriginFlag(bool on);
    void SetTransientSizeFlag(bool on);
    // The listener references as last stored or loaded.
    const std::vector<CZRDObjectRef>& GetListenerRefs() const { return listener_refs_; }

    // (x, y) turned by angle radians about (0, 0).
    static void RotatePoint(CZRPoint& point, double angle);
    // Into 0 .. one turn, by whole turns of the constants the stored data were made with.
    static double NormalizeAngle(double angle);

protected:
    void UpdateAbsoluteOrigin();
    CZRPoint ComputeAbsoluteOrigin() const;
    // The values kept outside the snapshot: transient origin and size with their flags, and
    // the listener references as last stored or loaded.
    void CopyObjectValuesFrom(const CZRDActiveZone& zone);

private:
    void RebuildListenerRefs();
    // The snapshot to change; the layout generation moves on.
    CZRDActiveZoneProp* ZoneStateForChange();
    // The record for reading; null once the zone is deleted.
    const CZRDActiveZoneProp* LiveRecord() const;

    std::vector<CZRDObjectRef> listener_refs_;
    CZRPoint transient_origin_;
    CZRSize transient_size_;
    bool transient_origin_flag_ = false;
    bool transient_size_flag_ = false;
};
