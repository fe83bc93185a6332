/*
 * Implements a rectangular zone with an origin relative to its parent, a size, an angle, a cursor
 * and visibility, together with hit tests, move messages and storage. The values live in a
 * CZRDActiveZoneProp record, read through ReadStateAs and changed through ZoneStateForChange. Two
 * transient members, each behind its own flag, can stand in for the recorded origin and size. The
 * absolute origin is a stored sum of the origins up the parent chain, which bounds and hit tests
 * read, so code that changes an origin has to store the sum again.
 */
#include "drawing/active_zone.h"

#include "drawing/layout_generation.h"

#include <cmath>

#include "drawing/inner_message.h"
#include "framework/kernel/cached_cast.h"

namespace {

bool IsZeroDelta(const CZRSize& delta) {
    return delta.cx == 0.0 && delta.cy == 0.0;
}

// Closed intervals: rectangles that share only an edge overlap.
bool Touches(CZRRect a, CZRRect b) {
    // The parameters are copies, so the caller's rectangles stay as they are. Normalizing matters
    // for negative sizes: a width of -3 puts right below left, and the comparisons would go wrong.
    a.Normalize();
    b.Normalize();
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

CZRRect RectOf(const CZRPoint& origin, const CZRSize& size) {
    return CZRRect(origin.x, origin.y, origin.x + size.cx, origin.y + size.cy);
}

}  // namespace

// --- CZRDActiveZoneProp -----------------------------------------------------------------------

bool CZRDActiveZoneProp::IsEqual(const CZRStateUndoObjectData& other) const {
    // The numbers are compared exactly, so even a tiny move counts as a change. A new field of the
    // record belongs here and in CopyFrom.
    const auto* prop = dynamic_cast<const CZRDActiveZoneProp*>(&other);
    return prop && CZRDObjectProp::IsEqual(other) && cursor == prop->cursor &&
           visible == prop->visible && origin.x == prop->origin.x && origin.y == prop->origin.y &&
           size.cx == prop->size.cx && size.cy == prop->size.cy && angle == prop->angle &&
           absolute_origin.x == prop->absolute_origin.x &&
           absolute_origin.y == prop->absolute_origin.y;
}

void CZRDActiveZoneProp::CopyFrom(const CZRStateUndoObjectData& other) {
    CZRDObjectProp::CopyFrom(other);
    // Data of another type passes on only what the base class copies; the zone's own fields then
    // keep their values.
    if (const auto* prop = dynamic_cast<const CZRDActiveZoneProp*>(&other)) {
        cursor = prop->cursor;
        visible = prop->visible;
        origin = prop->origin;
        size = prop->size;
        angle = prop->angle;
        absolute_origin = prop->absolute_origin;
    }
}

// --- CZRDActiveZone ---------------------------------------------------------------------------

CZRDActiveZone::CZRDActiveZone(CZRDContext* context) : CZRDObject(context) {}

CZRDActiveZone::~CZRDActiveZone() {
    listener_refs_.clear();
}

const ClassID* CZRDActiveZone::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRDActiveZone);
}

std::unique_ptr<CZRStateUndoObjectData> CZRDActiveZone::CreateStateData() const {
    return std::make_unique<CZRDActiveZoneProp>();
}

// The origin is not among the defaults and keeps its value. The absolute origin is computed after
// the parent reference has been cleared.
void CZRDActiveZone::Reset() {
    // One hand-out of the record for the defaults and the absolute origin they give.
    auto* prop = ZoneStateForChange();
    if (prop) {
        prop->parent.Reset();
        prop->cursor = kCursorArrow;
        prop->visible = true;
        prop->size = CZRSize(2.0, 2.0);
        prop->angle = 0.0;
    }
    const CZRPoint absolute = ComputeAbsoluteOrigin();
    if (prop) {
        prop->absolute_origin = absolute;
    }
}

// The parent is kept as a listener of its child zone. The old parent has to be read and removed
// before the base class replaces it, or it would stay a listener.
void CZRDActiveZone::SetParent(CZRDObject* parent) {
    if (CZRDObject* old_parent = GetParent()) {
        RemoveListener(old_parent);
    }
    CZRDObject::SetParent(parent);
    if (parent) {
        AddListener(parent);
    }
}

// Takes over geometry and visibility but neither cursor nor parent, so the zone stays where it is
// in the chain.
void CZRDActiveZone::CopyZoneFrom(const CZRDActiveZone& zone) {
    const auto* source = zone.ReadStateAs<CZRDActiveZoneProp>();
    auto* target = ZoneStateForChange();
    if (source && target && source != target) {
        target->visible = source->visible;
        target->origin = source->origin;
        target->size = source->size;
        target->angle = source->angle;
    }
    // The transient values come before UpdateAbsoluteOrigin because the sum starts from GetOrigin,
    // which returns the transient origin while its flag is on.
    transient_origin_ = zone.transient_origin_;
    transient_size_ = zone.transient_size_;
    transient_origin_flag_ = zone.transient_origin_flag_;
    transient_size_flag_ = zone.transient_size_flag_;
    UpdateAbsoluteOrigin();
}

void CZRDActiveZone::MoveBy(const CZRSize& delta) {
    if (IsZeroDelta(delta)) {
        return;
    }
    OffsetOrigin(delta);
    // The zone moves in any case, but a move made while this zone is already broadcasting sends no
    // second message. That keeps a listener that moves the zone in response from starting another
    // round.
    if (!IsBroadcasting()) {
        CZRDInnerMessageAZChangeOrigin message(this, delta.cx, delta.cy);
        BroadcastMessage(&message);
    }
}

int32_t CZRDActiveZone::GetCursor() const {
    const auto* prop = ReadStateAs<CZRDActiveZoneProp>();
    return prop ? prop->cursor : kCursorArrow;
}

void CZRDActiveZone::SetCursor(int32_t kind) {
    // Writing the value the record holds would only hand the record out for a commit that
    // finds nothing changed.
    if (const CZRDActiveZoneProp* held = LiveRecord(); held && held->cursor == kind) {
        return;
    }
    if (auto* prop = ZoneStateForChange()) {
        prop->cursor = kind;
    }
}

CZRDActiveZone* CZRDActiveZone::GetParentDrawing() const {
    CZRDObject* parent = GetParent();
    if (!parent || !parent->IsKindOf(ZR_CLASS_ID(CZRDDrawing))) {
        return nullptr;
    }
    return dynamic_cast<CZRDActiveZone*>(parent);
}

bool CZRDActiveZone::IsVisible() const {
    const auto* prop = ReadStateAs<CZRDActiveZoneProp>();
    return prop && prop->visible;
}

void CZRDActiveZone::SetVisible(bool visible) {
    if (const CZRDActiveZoneProp* held = LiveRecord(); held && held->visible == visible) {
        return;
    }
    if (auto* prop = ZoneStateForChange()) {
        prop->visible = visible;
    }
}

// Works out the upright rectangle around the rotated zone. Rotation is about the zone's origin, so
// that corner stays put and only the other three are turned. For a 4 by 2 zone at (0, 0) turned by
// a quarter turn they land on (0, 4), (-2, 4) and (-2, 0), giving left -2, right 0, top 0 and
// bottom 4.
CZRRect CZRDActiveZone::GetBounds() const {
    if (IsDeleted()) {
        return CZRRect();
    }
    const CZRPoint origin = GetAbsoluteOrigin();
    const CZRSize size = GetSize();
    const double angle = GetAngle();
    // Angles this close to zero count as unrotated and skip the trigonometry.
    if (angle >= -1e-6 && angle <= 1e-6) {
        return RectOf(origin, size);
    }
    CZRRect bounds(origin.x, origin.y, origin.x, origin.y);
    for (CZRPoint corner :
         {CZRPoint(size.cx, 0.0), CZRPoint(size.cx, size.cy), CZRPoint(0.0, size.cy)}) {
        RotatePoint(corner, angle);
        const double x = corner.x + origin.x;
        const double y = corner.y + origin.y;
        bounds.left = std::min(bounds.left, x);
        bounds.right = std::max(bounds.right, x);
        bounds.top = std::min(bounds.top, y);
        bounds.bottom = std::max(bounds.bottom, y);
    }
    return bounds;
}

CZRPoint CZRDActiveZone::GetOrigin() const {
    if (transient_origin_flag_) {
        return transient_origin_;
    }
    const auto* prop = ReadStateAs<CZRDActiveZoneProp>();
    return prop ? prop->origin : CZRPoint();
}

// Reads the stored sum even while the transient origin is in use; SetOrigin refreshes that sum in
// both modes.
CZRPoint CZRDActiveZone::GetAbsoluteOrigin() const {
    const auto* prop = ReadStateAs<CZRDActiveZoneProp>();
    return prop ? prop->absolute_origin : CZRPoint();
}

CZRSize CZRDActiveZone::GetSize() const {
    if (transient_size_flag_) {
        return transient_size_;
    }
    const auto* prop = ReadStateAs<CZRDActiveZoneProp>();
    return prop ? prop->size : CZRSize();
}

double CZRDActiveZone::GetAngle() const {
    const auto* prop = ReadStateAs<CZRDActiveZoneProp>();
    return prop ? prop->angle : 0.0;
}

void CZRDActiveZone::SetOrigin(const CZRPoint& origin) {
    // The record is handed out for the absolute origin in any case: once, for both fields.
    auto* prop = ZoneStateForChange();
    // With the flag on, the recorded origin stays untouched and only the absolute origin in the
    // record changes. The new origin has to be in place before the sum is computed: (3, 4) under a
    // parent zone at (10, 5) gives (13, 9).
    if (transient_origin_flag_) {
        transient_origin_ = origin;
    } else if (prop) {
        prop->origin = origin;
    }
    const CZRPoint absolute = ComputeAbsoluteOrigin();
    if (prop) {
        prop->absolute_origin = absolute;
    }
}

void CZRDActiveZone::SetSize(const CZRSize& size) {
    if (transient_size_flag_) {
        // The transient path does not go through ZoneStateForChange, so it has to move the layout
        // generation on itself.
        hmp::drawing::BumpLayoutGeneration(static_cast<const CZRDObject*>(this));
        transient_size_ = size;
    } else if (auto* prop = ZoneStateForChange()) {
        prop->size = size;
    }
}

void CZRDActiveZone::SetAngle(double angle) {
    if (auto* prop = ZoneStateForChange()) {
        prop->angle = angle;
    }
}

void CZRDActiveZone::OffsetSize(const CZRSize& delta) {
    if (IsZeroDelta(delta)) {
        return;
    }
    const CZRSize size = GetSize();
    SetSize(CZRSize(size.cx + delta.cx, size.cy + delta.cy));
}

void CZRDActiveZone::OffsetOrigin(const CZRSize& delta) {
    if (IsZeroDelta(delta)) {
        return;
    }
    // Starts from GetOrigin, so the offset builds on the transient origin when that is in use, and
    // SetOrigin writes it back to the same place.
    const CZRPoint origin = GetOrigin();
    SetOrigin(CZRPoint(origin.x + delta.cx, origin.y + delta.cy));
}

// Zone lists belong to drawings; until a zone has a drawing with a list there is nothing to
// reorder.
void CZRDActiveZone::BringToFront() {}

void CZRDActiveZone::SendToBack() {}

std::vector<CZRDZoneRef> CZRDActiveZone::CollectZonesInRect(const CZRRect& rect) {
    std::vector<CZRDZoneRef> zones;
    // Tests the rectangle as it is before rotation, unlike IntersectsRect, which uses the bounds
    // of the rotated zone. The result holds at most this one zone.
    if (IsVisible() && Touches(RectOf(GetAbsoluteOrigin(), GetSize()), rect)) {
        zones.emplace_back(this);
    }
    return zones;
}

// Turns the point back by the zone's angle instead of turning the zone, so a plain rectangle test
// is exact. With origin (10, 10), size 4 by 2 and a quarter turn, the point (9, 13) is (-1, 3)
// from the origin, turns back to (3, 1) and is tested as (13, 11), which is a hit.
CZRDActiveZone* CZRDActiveZone::HitTest(const CZRPoint& point) {
    if (!IsVisible()) {
        return nullptr;
    }
    const CZRPoint origin = GetAbsoluteOrigin();
    CZRRect rect = RectOf(origin, GetSize());
    CZRPoint local(point.x - origin.x, point.y - origin.y);
    RotatePoint(local, -GetAngle());
    local.x += origin.x;
    local.y += origin.y;
    const CZRDActiveZone* drawing = GetParentDrawing();
    // The margin is added in the zone's unrotated frame, so it surrounds a turned shape evenly on
    // all sides.
    if (drawing && drawing->IsKindOf(ZR_CLASS_ID(CZRDShapeDrawing))) {
        rect.left -= kShapeHitMargin;
        rect.top -= kShapeHitMargin;
        rect.right += kShapeHitMargin;
        rect.bottom += kShapeHitMargin;
    }
    return rect.ContainsPoint(local.x, local.y) ? this : nullptr;
}

bool CZRDActiveZone::ContainsPoint(const CZRPoint& point) const {
    // Coarser than HitTest for a rotated zone: the bounds also cover the corners the zone itself
    // leaves free. Visibility is not checked here either.
    return GetBounds().ContainsPoint(point.x, point.y);
}

bool CZRDActiveZone::IntersectsRect(const CZRRect& rect) const {
    return Touches(GetBounds(), rect);
}

// Only switches which origin GetOrigin returns; no value is copied and the absolute origin is not
// computed again. SetOrigin reaches the transient value only while the flag is on, so switch it on
// before setting a temporary origin.
void CZRDActiveZone::SetTransientOriginFlag(bool on) {
    hmp::drawing::BumpLayoutGeneration(static_cast<const CZRDObject*>(this));
    transient_origin_flag_ = on;
}

void CZRDActiveZone::SetTransientSizeFlag(bool on) {
    hmp::drawing::BumpLayoutGeneration(static_cast<const CZRDObject*>(this));
    transient_size_flag_ = on;
}

// Copies only the members held outside the state record. The listener references are copied as
// references; RestoreListeners is what turns them into listeners.
void CZRDActiveZone::CopyObjectValuesFrom(const CZRDActiveZone& zone) {
    hmp::drawing::BumpLayoutGeneration(static_cast<const CZRDObject*>(this));
    transient_origin_ = zone.transient_origin_;
    transient_size_ = zone.transient_size_;
    transient_origin_flag_ = zone.transient_origin_flag_;
    transient_size_flag_ = zone.transient_size_flag_;
    listener_refs_ = zone.listener_refs_;
}

void CZRDActiveZone::RestoreListeners(CZRListener* fallback) {
    for (const CZRDObjectRef& reference : listener_refs_) {
        // An empty reference stands for a listener outside the kernel, or for an object that can't
        // be reached, and the fallback takes its place. Without a fallback it is skipped.
        if (CZRDObject* object = reference.Get()) {
            AddListener(object);
        } else if (fallback) {
            AddListener(fallback);
        }
    }
}

void CZRDActiveZone::UpdateAbsoluteOrigin() {
    const CZRPoint absolute = ComputeAbsoluteOrigin();
    if (auto* prop = ZoneStateForChange()) {
        prop->absolute_origin = absolute;
    }
}

bool CZRDActiveZone::IsAbsoluteOriginCurrent() const {
    const CZRPoint stored = GetAbsoluteOrigin();
    const CZRPoint computed = ComputeAbsoluteOrigin();
    // An exact comparison works because the stored sum comes from the same additions in the same
    // order, which give the same doubles as long as no origin in the chain has changed.
    return stored.x == computed.x && stored.y == computed.y;
}

CZRPoint CZRDActiveZone::ComputeAbsoluteOrigin() const {
    CZRPoint absolute = GetOrigin();
    // A damaged chain that loops must not hang the walk: no chain is longer than the kernel.
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    // Without an object manager the limit is 0, so the walk takes no step and the result is the
    // zone's own origin.
    size_t steps_left = objects ? objects->GetObjects().size() : 0;
    // The chain ends at the first parent that is not a zone (the draw manager, a layer); the
    // cached cast answers that without walking the class records.
    for (CZRDObject* parent = GetParent(); parent && steps_left > 0; --steps_left) {
        const auto* zone = hmp::framework::CachedCast<const CZRDActiveZone>(parent);
        if (!zone) {
            break;
        }
        // Uses each parent's GetOrigin, so a parent with a transient origin shifts its children by
        // that one.
        const CZRPoint origin = zone->GetOrigin();
        absolute.x += origin.x;
        absolute.y += origin.y;
        parent = zone->GetParent();
    }
    return absolute;
}

void CZRDActiveZone::RebuildListenerRefs() {
    listener_refs_.clear();
    for (CZRListener* listener : GetListeners()) {
        auto* object = hmp::framework::CachedCast<CZRDObject>(listener);
        if (!object) {
            listener_refs_.emplace_back();  // outside the kernel: a placeholder
        } else if (!object->IsDeleted()) {
            listener_refs_.emplace_back(object);
        }
    }
}

void CZRDActiveZone::Serialize(CZRArch& archive) {
    CZRDObject::Serialize(archive);
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    if (archive.IsStoring()) {
        // The getters return transient values while their flags are on, so those are what gets
        // stored. The write order here and the read order below must stay the same.
        const CZRPoint origin = GetOrigin();
        const CZRSize size = GetSize();
        const CZRPoint absolute = GetAbsoluteOrigin();
        archive << GetCursor() << IsVisible() << origin.x << origin.y << size.cx << size.cy
                << GetAngle() << absolute.x << absolute.y;
        RebuildListenerRefs();
        if (objects) {
            objects->WriteObjectRefList(archive, listener_refs_);
        } else {
            archive << int32_t{0};
        }
        return;
    }
    int32_t cursor = 0;
    bool visible = false;
    CZRPoint origin;
    CZRSize size;
    double angle = 0.0;
    CZRPoint absolute;
    archive >> cursor >> visible >> origin.x >> origin.y >> size.cx >> size.cy >> angle >>
        absolute.x >> absolute.y;
    // The loaded values go into the transient members as well as the record, so origin and size
    // read the same whichever way the flags stand.
    transient_origin_ = origin;
    transient_size_ = size;
    if (auto* prop = ZoneStateForChange()) {
        prop->cursor = cursor;
        prop->visible = visible;
        prop->origin = origin;
        prop->size = size;
        prop->angle = angle;
        prop->absolute_origin = absolute;
    }
    if (objects) {
        objects->ReadObjectRefList(archive, listener_refs_);
    }
}

void CZRDActiveZone::RotatePoint(CZRPoint& point, double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // Both results are computed before either is stored, since y still needs the old x. The angle
    // is in radians: a quarter turn takes (1, 0) to (0, 1).
    const double x = point.x * c - point.y * s;
    const double y = point.x * s + point.y * c;
    point.x = x;
    point.y = y;
}

// Brings an angle into the range of about 0 to one turn. 7.0 holds one whole turn and becomes
// about 0.717.
double CZRDActiveZone::NormalizeAngle(double angle) {
    constexpr double kTurn = 6.283185307;
    constexpr double kTurnsPerRadian = 0.15915494309644432;
    constexpr double kPi = 3.1415926535;
    if (angle > kTurn) {
        const double turns = std::trunc(angle * kTurnsPerRadian);
        return angle - 2.0 * turns * kPi;
    }
    if (angle < 0.0) {
        const double turns = std::trunc(-angle * kTurnsPerRadian);
        // The extra turn lifts the remainder above zero: -1.0 holds no whole turn, so one turn is
        // added and the result is about 5.283.
        return angle + 2.0 * (turns + 1.0) * kPi;
    }
    return angle;
}

// Lets setters compare with the held value without asking for a record to change. A deleted zone
// gives null, so the shortcut for equal values is not taken there.
const CZRDActiveZoneProp* CZRDActiveZone::LiveRecord() const {
    return IsDeleted() ? nullptr : ReadStateAs<CZRDActiveZoneProp>();
}

// Every change to the record in the methods above goes through here, so the layout generation
// moves on with each hand-out, even if the value written is the same. The result can be null, and
// callers check it before they write.
CZRDActiveZoneProp* CZRDActiveZone::ZoneStateForChange() {
    hmp::drawing::BumpLayoutGeneration(static_cast<const CZRDObject*>(this));
    return GetCurrentStateAs<CZRDActiveZoneProp>();
}
