/*
 * Implements a drawing: a zone with child drawings, plain zones such as resize handles, a style
 * and a layer. Lasting changes go into CZRDDrawingProp inside an update bracket, so that they can
 * be undone together, while transient origin, size and visibility open no bracket. Listeners are
 * not part of that state: Link, AttachZone and the style setters register them, and Rewire puts
 * them back after an undo. Moves and sizes run through ChangeGeometry, which repaints, stores,
 * lays out the handles and informs listeners through Announce. A dragged handle comes back in
 * through ApplyStyleNotification and ends in ResizeByHandle.
 */
#include "drawing/drawing.h"

#include "drawing/handle_zones.h"
#include "drawing/layout_generation.h"

#include <algorithm>
#include <iterator>

#include "drawing/draw_manager.h"
#include "drawing/inner_message.h"
#include "drawing/style_manager.h"
#include "framework/kernel/cached_cast.h"

namespace {

// Lists of different length compare unequal, because std::equal is given both ends. The order
// counts too, so moving a zone within the list is a change of state.
bool SameZones(const std::vector<CZRDZoneRef>& a, const std::vector<CZRDZoneRef>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const CZRDZoneRef& x, const CZRDZoneRef& y) {
                          return x.GetObjectID() == y.GetObjectID();
                      });
}

// Only a side of exactly zero means no area; a rectangle whose right lies left of its left still
// has one.
bool HasArea(const CZRRect& rect) {
    return rect.right - rect.left != 0.0 && rect.bottom - rect.top != 0.0;
}

using Bracket = hmp::drawing::UpdateBracket;

constexpr size_t kZonesReserved = 4;

// An answer about class records, kept by record address for the last few records asked about:
// records are fixed for the program's life, and bars make and lay out the same few zone classes
// over and over.
template <class Ask>
class ClassAnswers {
public:
    explicit ClassAnswers(Ask ask) : ask_(ask) {}
    // Unused slots hold a null record and the answer false, so a null record that meets one of
    // them is answered without running ask_.
    bool operator()(const ClassID* record) {
        for (const Answer& answer : answers_) {
            if (answer.record == record) {
                return answer.yes;
            }
        }
        // Slots are replaced in turn: the ninth different record takes the place of the first.
        Answer& slot = answers_[next_];
        next_ = (next_ + 1) % std::size(answers_);
        slot.yes = ask_(record);
        slot.record = record;
        return slot.yes;
    }

private:
    struct Answer {
        const ClassID* record = nullptr;
        bool yes = false;
    };
    Ask ask_;
    Answer answers_[8];
    size_t next_ = 0;
};

// Whether CreateZone makes zones of the class: a zone that is no drawing.
bool IsPlainZoneClass(const ClassID* record) {
    // Each thread has its own table, so lookups and replacements need no lock.
    static thread_local ClassAnswers answers([](const ClassID* asked) {
        return asked->IsDerivedFrom(ZR_CLASS_ID(CZRDActiveZone)) &&
               !asked->IsDerivedFrom(ZR_CLASS_ID(CZRDDrawing));
    });
    return answers(record);
}

// Whether an object of the class is a click zone, as IsKindOf answers.
bool IsClickZoneClass(const ClassID* record) {
    static thread_local ClassAnswers answers([](const ClassID* asked) {
        const ClassID* click = ZR_CLASS_ID(CZRDClicableActiveZone);
        return asked == click || (asked != nullptr && asked->IsDerivedFrom(click));
    });
    return answers(record);
}

// found tells a stored value of 0 from a missing or non-variant attribute, which also gives 0.0.
double NumberOf(IZRStyleAttrib* attrib, bool* found) {
    const auto* variant = dynamic_cast<IZRStyleAttribVariant*>(attrib);
    *found = variant != nullptr;
    return variant ? variant->GetValue().GetAsDouble() : 0.0;
}

}  // namespace

// --- CZRDDrawingProp --------------------------------------------------------------------------

bool CZRDDrawingProp::IsEqual(const CZRStateUndoObjectData& other) const {
    // Data of another type is unequal. References are compared by object id. A field added to the
    // state has to be added here and in CopyFrom, or its changes go unnoticed or get lost in
    // copies.
    const auto* prop = dynamic_cast<const CZRDDrawingProp*>(&other);
    return prop && CZRDActiveZoneProp::IsEqual(other) && IsEqualList(*prop) &&
           visible_state == prop->visible_state && follows_parent == prop->follows_parent &&
           own_style.GetObjectID() == prop->own_style.GetObjectID() && style_id == prop->style_id &&
           editor_value == prop->editor_value && layer.GetObjectID() == prop->layer.GetObjectID() &&
           SameZones(zones, prop->zones);
}

void CZRDDrawingProp::CopyFrom(const CZRStateUndoObjectData& other) {
    CZRDActiveZoneProp::CopyFrom(other);
    // From data of another type only the zone part above is taken.
    if (const auto* prop = dynamic_cast<const CZRDDrawingProp*>(&other)) {
        CopyList(*prop);
        visible_state = prop->visible_state;
        follows_parent = prop->follows_parent;
        own_style = prop->own_style;
        style_id = prop->style_id;
        layer = prop->layer;
        zones = prop->zones;
        editor_value = prop->editor_value;
    }
}

// --- lifecycle --------------------------------------------------------------------------------

CZRDDrawing::CZRDDrawing(CZRDContext* context) : CZRDActiveZone(context) {}

CZRDDrawing::~CZRDDrawing() = default;

const ClassID* CZRDDrawing::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRDDrawing);
}

// The ReadStateAs and GetCurrentStateAs calls in this class ask for this type, so a derived class
// that makes its own state data has to derive it from CZRDDrawingProp.
std::unique_ptr<CZRStateUndoObjectData> CZRDDrawing::CreateStateData() const {
    return std::make_unique<CZRDDrawingProp>();
}

CZRDStyleManager* CZRDDrawing::GetStyleManager() const {
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    return objects ? hmp::framework::CachedCast<CZRDStyleManager>(
                         objects->GetManagerByClassID(ZR_CLASS_ID(CZRDStyleManager)))
                   : nullptr;
}

CZRDDrawManager* CZRDDrawing::GetDrawManager() const {
    CZRDContext* context = GetContext();
    return context ? context->GetDrawManager() : nullptr;
}

void CZRDDrawing::Reset() {
    // A margin of one unit applies to repaints until UpdateLineExtent finds a width in the style.
    line_extent_ = 1.0;
    selected_ = false;
    CZRDActiveZone::Reset();
    temporary_ = false;
    highlighted_ = false;
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    // Left out while objects are loading, when the style in use is not settled yet; Rewire
    // registers the drawing with the one it ends up using.
    if (objects && !objects->IsLoading()) {
        if (CZRDStyleManager* styles = GetStyleManager()) {
            if (CZRDStyle* style = styles->GetDefaultStyle()) {
                style->AddListener(this);
            }
        }
    }
}

// Goes past CZRDActiveZone, whose SetParent would also register the parent as a listener. For
// drawings that is the job of Link, which registers both directions.
void CZRDDrawing::SetParent(CZRDObject* parent) {
    CZRDObject::SetParent(parent);
}

// The answer is this drawing itself and not what GetParent gives. The const_cast is needed because
// the method is const and its result is not.
CZRDActiveZone* CZRDDrawing::GetParentDrawing() const {
    return const_cast<CZRDDrawing*>(this);
}

CZRDDrawingStorage* CZRDDrawing::GetParentStorage() const {
    CZRDObject* parent = GetParent();
    if (!parent || !parent->IsKindOf(ZR_CLASS_ID(CZRDDrawingStorage))) {
        return nullptr;
    }
    return dynamic_cast<CZRDDrawingStorage*>(parent);
}

void CZRDDrawing::OnDelete() {
    {
        // The inner block closes this bracket before the base class runs its own part of the
        // deletion.
        Bracket bracket(GetContext());
        // Deselect does nothing without a draw manager, so the flag is cleared here as well.
        if (selected_) {
            Deselect();
            selected_ = false;
        }
        Invalidate();
        // Sent while the zones, the style, the children and the place in the parent's list are
        // still there, so a listener can still look at them.
        CZRDInnerMessageDeleteDrawing message(this);
        BroadcastMessage(&message);
        // The zones are copied into a vector first, so the loop does not depend on the zone list
        // staying as it is while they are marked deleted.
        for (CZRDActiveZone* zone : std::vector<CZRDActiveZone*>([this] {
                 std::vector<CZRDActiveZone*> zones;
                 for (int32_t i = 0; i < GetZoneCount(); ++i) {
                     zones.push_back(GetZone(i));
                 }
                 return zones;
             }())) {
            if (zone && zone->IsAlive()) {
                zone->MarkDeleted();
            }
        }
        // Only a style of the drawing's own goes with it. A shared style may serve other drawings
        // and stays. The listener is taken off first, so the style's deletion is not reported back
        // to a drawing that is going away.
        if (CZRDStyle* own = GetStyle(true)) {
            own->RemoveListener(this);
            if (CZRDStyleManager* styles = GetStyleManager()) {
                styles->DeleteStyle(own);
            }
        }
        // The children are deleted while this drawing still has its place in the parent's list;
        // that place is given up last.
        Clear();
        if (CZRDDrawingStorage* parent = GetParentStorage()) {
            parent->Remove(this);
        }
    }
    CZRDActiveZone::OnDelete();
}

void CZRDDrawing::Select() {
    if (CZRDDrawManager* manager = GetDrawManager()) {
        manager->SelectDrawing(this);
    }
}

void CZRDDrawing::Deselect() {
    if (CZRDDrawManager* manager = GetDrawManager()) {
        manager->DeselectDrawing(this);
    }
}

// For a drawing already deleted this does nothing, so no bracket is opened for a repeated call.
void CZRDDrawing::DeleteDrawing() {
    if (!IsAlive()) {
        return;
    }
    Bracket bracket(GetContext());
    MarkDeleted();
}

void CZRDDrawing::OnUndoRedo(int32_t change_code) {
    CZRDActiveZone::OnUndoRedo(change_code);
    // An undo or redo exchanges the state data but not the listener registrations or line_extent_,
    // so both are derived again. A drawing that the step has deleted only lets go of its style.
    if (IsAlive()) {
        Rewire();
        UpdateLineExtent();
    } else {
        if (CZRDStyle* style = GetStyle(false)) {
            style->RemoveListener(this);
        }
    }
}

void CZRDDrawing::Rewire() {
    CZRDStyle* style = GetStyle(false);
    // The list is copied because RemoveListener may change it during the loop. Only styles other
    // than the one in use are dropped; other broadcasters are left alone.
    for (CZRBroadcaster* broadcaster : std::vector<CZRBroadcaster*>(GetBroadcasters())) {
        auto* other = dynamic_cast<CZRDStyle*>(broadcaster);
        if (other && other != style) {
            other->RemoveListener(this);
        }
    }
    if (style) {
        style->AddListener(this);
    }
    // Linking upward and downward makes the result independent of the order in which drawings are
    // rewired: whichever of parent and child comes second completes the pair.
    if (auto* parent = dynamic_cast<CZRDDrawing*>(GetParent())) {
        parent->Link(this);
    }
    for (CZRDDrawing* child : GetDrawings()) {
        Link(child);
    }
    // Zones are heard by the drawing but do not listen to it, so one direction is enough here,
    // unlike Link for drawings.
    for (int32_t i = 0; i < GetZoneCount(); ++i) {
        if (CZRDActiveZone* zone = GetZone(i); zone && zone->IsAlive()) {
            zone->AddListener(this);
        }
    }
}

// --- archive ----------------------------------------------------------------------------------

void CZRDDrawing::Serialize(CZRArch& archive) {
    // The order of fields is the file format: zone part, child list, visibility, parent following,
    // own style, style id, layer, zones. Storing and loading must keep the same order, since
    // nothing in the stream marks which field comes next.
    CZRDActiveZone::Serialize(archive);
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    SerializeList(archive, objects);
    if (archive.IsStoring()) {
        const auto* prop = ReadStateAs<CZRDDrawingProp>();
        if (!prop || !objects) {
            archive.SetFailed();
            return;
        }
        archive << prop->visible_state << prop->follows_parent;
        objects->WriteObjectRef(archive, prop->own_style);
        // Stored as a plain number but loaded through ReadObjectRef below, so the two must have
        // the same form in the stream.
        archive << prop->style_id;
        objects->WriteObjectRef(archive, prop->layer);
        objects->WriteObjectRefList(archive, prop->zones);
        return;
    }
    auto* prop = GetCurrentStateAs<CZRDDrawingProp>();
    if (!prop || !objects) {
        archive.SetFailed();
        return;
    }
    archive >> prop->visible_state >> prop->follows_parent;
    objects->ReadObjectRef(archive, prop->own_style);
    // The style may come later in the file: the id is bound with the other references and
    // becomes the style's new id when the load ends. Ids of 0 or less name the default style.
    prop->style_id = 0;
    objects->ReadObjectRef(archive, loaded_style_);
    // Only a positive id waits for ResolveLoadedStyleId. Otherwise style_id stays at the 0 set
    // above, for which GetStyle answers the default style.
    style_id_pending_ = loaded_style_.GetObjectID() > 0;
    if (!style_id_pending_) {
        loaded_style_.Reset();
    }
    objects->ReadObjectRef(archive, prop->layer);
    objects->ReadObjectRefList(archive, prop->zones);
}

void CZRDDrawing::ResolveLoadedStyleId() {
    // Has to run after the load has bound its references. A style saved under id 12 that now has
    // id 40 sets style_id to 40; one that was not found sets it to 0, the default style.
    if (!style_id_pending_) {
        return;
    }
    // Cleared first, so a second call leaves the resolved id alone.
    style_id_pending_ = false;
    CZRDStyle* style = loaded_style_.Get();
    loaded_style_.Reset();
    if (auto* prop = GetCurrentStateAs<CZRDDrawingProp>()) {
        prop->style_id = style ? style->GetObjectID() : 0;
    }
}

// --- notifications ----------------------------------------------------------------------------

bool CZRDDrawing::OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) {
    return ApplyStyleNotification(broadcaster, message);
}

// True means that the message was of a kind handled here, even if it led to no change: a move of a
// zone that is neither the parent nor one of this drawing's own also gives true. False leaves the
// message to the caller.
bool CZRDDrawing::ApplyStyleNotification(CZRBroadcaster* broadcaster, CZRNotification* message) {
    // Every move of a bar reaches its zones and links here: the class records answer the type
    // questions without a failing dynamic_cast through the drawing's bases.
    if (broadcaster == nullptr) {
        return false;
    }
    if (broadcaster->IsKindOf(ZR_CLASS_ID(CZRDStyle))) {
        // A style this drawing no longer uses (a registration older than an undo) is ignored.
        CZRDStyle* own = GetStyle(false);
        if (own != nullptr && static_cast<CZRBroadcaster*>(own) == broadcaster) {
            UpdateLineExtent();
            Invalidate();
        }
        return true;
    }
    if (!message || !broadcaster->IsKindOf(ZR_CLASS_ID(CZRDActiveZone))) {
        return false;
    }
    const ClassID* kind = message->GetTypeDescriptor();
    if (kind == nullptr) {
        return false;
    }
    if (kind->IsDerivedFrom(ZR_CLASS_ID(CZRDInnerMessageAZChangeOrigin))) {
        auto* moved = static_cast<CZRDInnerMessageAZChangeOrigin*>(message);
        CZRDActiveZone* zone = moved->GetZone();
        // Two moves matter. When the parent moves and this drawing follows it, the same step is
        // added to its own origin. When one of its plain zones moves, the step is taken as a
        // handle drag, and ResizeByHandle ignores zones that are no handles.
        if (zone && zone == GetParent() && GetFollowsParent() != 0) {
            const CZRPoint origin = GetOrigin();
            SetOrigin(CZRPoint(origin.x + moved->GetDX(), origin.y + moved->GetDY()));
        } else if (zone && zone->GetParent() == this && !zone->IsKindOf(ZR_CLASS_ID(CZRDDrawing))) {
            ResizeByHandle(*zone, moved->GetDX(), moved->GetDY());
        }
        return true;
    }
    if (kind->IsDerivedFrom(ZR_CLASS_ID(CZRDInnerMessageClickZone))) {
        auto* click = static_cast<CZRDInnerMessageClickZone*>(message);
        CZRDActiveZone* zone = click->GetZone();
        // Child drawings are excluded, although they can be zones with this parent too: only plain
        // click zones count as parts of this drawing.
        if (zone && zone->GetParent() == this &&
            zone->IsKindOf(ZR_CLASS_ID(CZRDClicableActiveZone)) &&
            !zone->IsKindOf(ZR_CLASS_ID(CZRDDrawing))) {
            OnZoneClicked(zone);
        }
        return true;
    }
    if (kind->IsDerivedFrom(ZR_CLASS_ID(CZRDInnerMessageTextZone))) {
        auto* text = static_cast<CZRDInnerMessageTextZone*>(message);
        CZRDActiveZone* zone = text->GetZone();
        CZRDDrawManager* manager = GetDrawManager();
        if (zone && zone->GetParent() == this && manager) {
            manager->BeginTextEditAt(zone, CZRPoint(text->GetX(), text->GetY()));
        }
        return true;
    }
    return false;
}

// --- geometry ---------------------------------------------------------------------------------

template <class Same, class Store, class Layout, class Message>
void CZRDDrawing::ChangeGeometry(bool bracket, Same same, Store store, Layout layout,
                                 Message message) {
    // The order matters. The first Invalidate marks the old area while the old geometry is still
    // stored, and the last marks the new one. The layout runs before the message, so listeners
    // find the handles in their new places. An unchanged value returns before the bracket and
    // leaves no trace in the undo history.
    if (same()) {
        return;
    }
    Bracket level(GetContext(), bracket);
    Invalidate();
    store();
    layout();
    // A hidden drawing changes without telling anyone. The broadcasting test keeps a change made
    // by a listener during a message from starting another message inside it.
    if (GetVisibleState() && !IsBroadcasting()) {
        message();
    }
    Invalidate();
}

// The old origin is read before the change, because afterwards only the new one can be asked for
// and the message needs the difference. An equal origin still goes through when the absolute
// origin is out of date; listeners then get a step of 0, 0.
template <class Layout>
void CZRDDrawing::ChangeOrigin(const CZRPoint& origin, Layout layout) {
    const CZRPoint old = GetOrigin();
    ChangeGeometry(
        !HasTransientOrigin(),
        [&] { return old.x == origin.x && old.y == origin.y && IsAbsoluteOriginCurrent(); },
        [&] { CZRDActiveZone::SetOrigin(origin); }, layout,
        [&] {
            CZRDInnerMessageAZChangeOrigin note(this, origin.x - old.x, origin.y - old.y);
            Announce(note);
        });
}

void CZRDDrawing::SetOrigin(const CZRPoint& origin) {
    if (IsAlive()) {
        ChangeOrigin(origin, [&] { LayoutResizeHandles(); });
    }
}

void CZRDDrawing::SetSize(const CZRSize& size) {
    const CZRSize old = GetSize();
    // Transient sizes open no bracket, so a size that is only tried out leaves no undo step. The
    // message carries the difference: from 100 by 50 to 120 by 50 it is 20, 0.
    ChangeGeometry(
        !HasTransientSize(), [&] { return old.cx == size.cx && old.cy == size.cy; },
        [&] { CZRDActiveZone::SetSize(size); }, [&] { LayoutResizeHandles(); },
        [&] {
            CZRDInnerMessageAZChangeSize note(this, size.cx - old.cx, size.cy - old.cy);
            Announce(note);
        });
}

void CZRDDrawing::MoveAndResize(const CZRPoint& origin, const CZRSize& size) {
    const CZRSize old_size = GetSize();
    // With an unchanged size SetSize returns at once, so SetOrigin has to do the full handle
    // layout. When the size changes as well, the origin step uses the lighter LayoutMovedHandles
    // and leaves the full layout to SetSize, which keeps it from running twice.
    if (!IsAlive() || (old_size.cx == size.cx && old_size.cy == size.cy)) {
        SetOrigin(origin);
        SetSize(size);
        return;
    }
    ChangeOrigin(origin, [&] { LayoutMovedHandles(); });
    SetSize(size);
}

// The angle is in radians, as the conversion in Draw shows. Unlike origin and size it has no
// transient form here, so the bracket is opened for each real change.
void CZRDDrawing::SetAngle(double angle) {
    const double old = GetAngle();
    ChangeGeometry(
        true, [&] { return old == angle; }, [&] { CZRDActiveZone::SetAngle(angle); },
        [&] { LayoutResizeHandles(); },
        [&] {
            CZRDInnerMessageAZChangeAngle note(this, angle - old);
            Announce(note);
        });
}

void CZRDDrawing::MoveBy(const CZRSize& delta) {
    // A zero step returns before the bracket, so a drag that goes nowhere leaves no undo step.
    if (delta.cx == 0.0 && delta.cy == 0.0) {
        return;
    }
    Bracket bracket(GetContext());
    OffsetOrigin(delta);
}

void CZRDDrawing::ResizeTo(const CZRSize& size) {
    // A size of 0 by 0 is ignored, but a zero in one dimension alone is let through, as for a flat
    // line.
    if (size.cx == 0.0 && size.cy == 0.0) {
        return;
    }
    Bracket bracket(GetContext());
    SetSize(size);
}

void CZRDDrawing::Announce(CZRNotification& message) {
    // Most drawings are heard by their draw manager alone, which only notes that the extent may
    // have changed; a chart's bar also by links that wait for a route batch. When every
    // listener can take the change without the message, it is given to them directly, with
    // no delivery walk over a copy of the listener list.
    CZRDDrawManager* manager = GetDrawManager();
    const CZRListener* heard_by_manager = manager;
    CZRDDrawing* quiet[kQuietListeners];
    size_t quiet_count = 0;
    bool manager_listens = false;
    // First every listener is checked and only afterwards is anyone told. If one of them needs the
    // real message, or there are more than kQuietListeners drawings, the broadcast goes to the
    // whole list, and no listener has heard of the change twice.
    for (CZRListener* listener : GetListeners()) {
        if (!listener->IsListening()) {
            continue;
        }
        if (listener == heard_by_manager) {
            manager_listens = true;
            continue;
        }
        // A listener that is no drawing gives null here and forces the broadcast.
        auto* drawing = hmp::framework::CachedCast<CZRDDrawing>(listener);
        if (drawing == nullptr || quiet_count == kQuietListeners ||
            !drawing->CanHearQuietly(*this, message)) {
            BroadcastMessage(&message);
            return;
        }
        quiet[quiet_count++] = drawing;
    }
    // The manager is told before the quiet drawings. manager cannot be null at this point, because
    // a listener was found equal to it.
    if (manager_listens) {
        manager->OnDrawingChanged();
    }
    for (size_t i = 0; i < quiet_count; ++i) {
        quiet[i]->HearQuietly(*this);
    }
}

// --- visibility -------------------------------------------------------------------------------

bool CZRDDrawing::GetVisibleState() const {
    // While transient visibility is on it hides the stored value, which stays as it was and counts
    // again once the mode is switched off.
    if (transient_visibility_) {
        return transient_visible_;
    }
    const auto* prop = ReadStateAs<CZRDDrawingProp>();
    return prop && prop->visible_state;
}

void CZRDDrawing::SetTransientVisibility(bool on) {
    // Switching the source can change the answer of GetVisibleState although nothing is stored.
    // Without this report under the drawing's name, KeptDrawingsBounds would go on returning its
    // old rectangle.
    hmp::drawing::BumpLayoutGeneration(static_cast<const CZRDObject*>(this));
    transient_visibility_ = on;
}

// Reported under the same name as in SetTransientVisibility. Only the stored form touches the undo
// state; in transient mode the value lives in the object alone. No repaint and no message happen
// here, as ShowDrawing and HideDrawing take care of both.
void CZRDDrawing::SetVisibleState(bool visible) {
    hmp::drawing::BumpLayoutGeneration(static_cast<const CZRDObject*>(this));
    if (transient_visibility_) {
        transient_visible_ = visible;
    } else if (auto* prop = GetCurrentStateAs<CZRDDrawingProp>()) {
        prop->visible_state = visible;
    }
}

void CZRDDrawing::ShowDrawing() {
    // A drawing already visible returns without looking at its children, so a child hidden on its
    // own stays hidden.
    if (!IsAlive() || GetVisibleState()) {
        return;
    }
    // In transient mode there is nothing to undo, so the bracket stays closed.
    Bracket bracket(GetContext(), !transient_visibility_);
    SetVisibleState(true);
    for (CZRDDrawing* child : GetDrawings()) {
        child->ShowDrawing();
    }
    CZRDInnerMessageChangeVisible message(this);
    Announce(message);
    // InvalidateBounds is enough, because each child that was shown has marked its own area.
    InvalidateBounds();
}

void CZRDDrawing::HideDrawing() {
    if (!GetVisibleState()) {
        return;
    }
    Bracket bracket(GetContext(), !transient_visibility_);
    SetVisibleState(false);
    for (CZRDDrawing* child : GetDrawings()) {
        child->HideDrawing();
    }
    CZRDInnerMessageChangeVisible message(this);
    Announce(message);
    // Invalidate would return at once for a drawing that is now hidden, and the old picture would
    // stay on the screen. InvalidateBounds does not ask for visibility.
    InvalidateBounds();
}

// --- children ---------------------------------------------------------------------------------

void CZRDDrawing::Link(CZRDActiveZone* object) {
    // Both directions are registered: the parent hears the child's messages, and the child hears
    // the parent's moves, which it needs when it follows its parent. Unlink has to undo both.
    if (!object) {
        return;
    }
    object->AddListener(this);
    AddListener(object);
}

void CZRDDrawing::Unlink(CZRDActiveZone* object) {
    if (!object) {
        return;
    }
    object->RemoveListener(this);
    RemoveListener(object);
}

int32_t CZRDDrawing::GetFollowsParent() const {
    const auto* prop = ReadStateAs<CZRDDrawingProp>();
    return prop ? prop->follows_parent : 0;
}

void CZRDDrawing::SetFollowsParent(int32_t follows) {
    if (GetFollowsParent() == follows) {
        return;
    }
    Bracket bracket(GetContext());
    if (auto* prop = GetCurrentStateAs<CZRDDrawingProp>()) {
        prop->follows_parent = follows;
    }
}

void CZRDDrawing::AddChild(CZRDDrawing* drawing) {
    if (!drawing || drawing == this || drawing->GetParent() == this || !IsAlive()) {
        return;
    }
    // A drawing that holds this one somewhere below it would make the tree a loop.
    for (const CZRDObject* up = GetParent(); up; up = up->GetParent()) {
        if (up == drawing) {
            return;
        }
    }
    Bracket bracket(GetContext());
    // The drawing leaves its old list before it enters this one, so it does not stand in two lists
    // at once.
    if (CZRDDrawingStorage* old = drawing->GetParentStorage()) {
        old->Remove(drawing);
    }
    // The drawing may already stand in the list without naming this one as its parent; then only
    // the links and the parent are set.
    if (IndexOf(drawing) < 0) {
        ChangeList([drawing](CZRDDrawingList& drawings) { drawings.emplace_back(drawing); });
    }
    Link(drawing);
    // Set last, since leaving the old list may clear the parent.
    drawing->CZRDObject::SetParent(this);
}

bool CZRDDrawing::RemoveChild(CZRDDrawing* drawing) {
    // Takes the child out but leaves it alive, without a parent and no longer following one.
    // DeleteChild is the one that ends it. False means that the drawing was not a child of this
    // one.
    if (!drawing || drawing->GetParent() != this) {
        return false;
    }
    Bracket bracket(GetContext());
    const int32_t index = IndexOf(drawing);
    if (index >= 0) {
        ChangeList(
            [index](CZRDDrawingList& drawings) { drawings.erase(static_cast<size_t>(index)); });
    }
    Unlink(drawing);
    drawing->CZRDObject::SetParent(nullptr);
    drawing->SetFollowsParent(0);
    return true;
}

bool CZRDDrawing::DeleteChild(CZRDDrawing* drawing) {
    if (!drawing || drawing->GetParent() != this) {
        return false;
    }
    Bracket bracket(GetContext());
    // The list is not touched here: OnDelete of the child takes it out of its parent's list. A
    // child already deleted still gives true.
    if (drawing->IsAlive()) {
        drawing->MarkDeleted();
    }
    return true;
}

void CZRDDrawing::Clear() {
    if (IsEmpty()) {
        return;
    }
    Bracket bracket(GetContext());
    // Each deleted child leaves the list in its own deletion sequence; one that does not
    // (it names another parent) is taken out here, so the loop ends.
    for (int32_t guard = GetCount(); !IsEmpty() && guard >= 0; --guard) {
        CZRDDrawing* first = GetAt(0);
        if (first && first->GetParent() == this && first->IsAlive()) {
            first->MarkDeleted();
        }
        // Also takes out an entry that resolves to no drawing, where both sides are null.
        if (GetAt(0) == first) {
            ChangeList([](CZRDDrawingList& drawings) { drawings.erase(0); });
        }
    }
}

const CZRDDrawingStorageProp* CZRDDrawing::GetListState() const {
    // CZRDDrawingProp is the list state as well, so the children are kept in the same undo data as
    // the zones, the style and the layer and come back together with them.
    return ReadStateAs<CZRDDrawingProp>();
}

CZRDDrawingStorageProp* CZRDDrawing::GetListStateForChange() {
    // The writable state is meant for changes made under a bracket; readers use GetListState.
    return GetCurrentStateAs<CZRDDrawingProp>();
}

// --- zones ------------------------------------------------------------------------------------

int32_t CZRDDrawing::GetZoneCount() const {
    const auto* prop = ReadStateAs<CZRDDrawingProp>();
    return prop ? static_cast<int32_t>(prop->zones.size()) : 0;
}

CZRDActiveZone* CZRDDrawing::GetZone(int32_t index) const {
    const auto* prop = ReadStateAs<CZRDDrawingProp>();
    // Null stands for an index out of range and for a reference that resolves to nothing, so
    // callers test the result even inside the count.
    if (!prop || index < 0 || index >= static_cast<int32_t>(prop->zones.size())) {
        return nullptr;
    }
    return prop->zones[static_cast<size_t>(index)].Get();
}

int32_t CZRDDrawing::IndexOfZone(const CZRDActiveZone* zone) const {
    // The parent test settles the common miss without a walk. A zone that names this drawing as
    // its parent but is not in the list gives -1 too.
    if (!zone || zone->GetParent() != this) {
        return -1;
    }
    for (int32_t i = 0; i < GetZoneCount(); ++i) {
        if (GetZone(i) == zone) {
            return i;
        }
    }
    return -1;
}

// The class must match exactly; a zone of a derived class is passed over. With several of one
// class the first in the list is returned.
CZRDActiveZone* CZRDDrawing::FindZone(const ClassID* record) const {
    if (const auto* prop = ReadStateAs<CZRDDrawingProp>()) {
        for (const CZRDZoneRef& ref : prop->zones) {
            if (CZRDActiveZone* zone = ref.Get(); zone && zone->GetClassID() == record) {
                return zone;
            }
        }
    }
    return nullptr;
}

// Runs the change on the undoable state within a bracket. If there is no such state the change is
// not run, and the caller is not told.
template <class F>
void CZRDDrawing::ChangeDrawing(F change) {
    Bracket bracket(GetContext());
    if (auto* prop = GetCurrentStateAs<CZRDDrawingProp>()) {
        change(*prop);
    }
}

CZRDActiveZone* CZRDDrawing::CreateZone(int32_t cursor, const ClassID* record) {
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    // Drawing classes are refused because drawings belong in the child list, where AddChild links
    // them and guards against loops.
    if (!objects || !IsAlive() || !record || !IsPlainZoneClass(record)) {
        return nullptr;
    }
    Bracket bracket(GetContext());
    auto* zone = hmp::framework::CachedCast<CZRDActiveZone>(objects->CreateObject(record));
    if (!zone) {
        return nullptr;
    }
    zone->SetCursor(cursor);
    if (auto* prop = GetCurrentStateAs<CZRDDrawingProp>()) {
        // A drawing with zones mostly has a few (handles, buttons): room for them at once.
        if (prop->zones.capacity() == 0) {
            prop->zones.reserve(kZonesReserved);
        }
        prop->zones.emplace_back(zone);
    }
    // AttachZone for a plain zone, whose SetParent registers its new parent as its listener.
    zone->SetParent(this);
    return zone;
}

// Sets up the listener and the parent only. The caller puts the zone into the state's list, as
// CopyFrom does just before.
void CZRDDrawing::AttachZone(CZRDActiveZone* zone) {
    if (!zone) {
        return;
    }
    zone->AddListener(this);
    zone->SetParent(this);
}

// The entry in the zone list stays; whoever detaches a zone has to remove that as well.
void CZRDDrawing::DetachZone(CZRDActiveZone* zone) {
    if (!zone) {
        return;
    }
    zone->SetParent(nullptr);
    zone->RemoveListener(this);
}

void CZRDDrawing::MoveZoneTo(CZRDActiveZone* zone, int32_t index) {
    const int32_t from = IndexOfZone(zone);
    if (index < 0 || index >= GetZoneCount() || from < 0 || from == index) {
        return;
    }
    // The index is the zone's place after the move. Moving A from 0 to 2 in A B C D first leaves B
    // C D and then gives B C A D. The reference is copied before the erase, which would destroy
    // the original.
    ChangeDrawing([from, index](CZRDDrawingProp& prop) {
        const CZRDZoneRef moved = prop.zones[static_cast<size_t>(from)];
        prop.zones.erase(prop.zones.begin() + from);
        prop.zones.insert(prop.zones.begin() + index, moved);
    });
}

void CZRDDrawing::SendZoneToBack(CZRDActiveZone* zone) {
    // Index 0 is the back, because HitTest asks the zones from the last to the first.
    if (IndexOfZone(zone) > 0) {
        MoveZoneTo(zone, 0);
    }
}

void CZRDDrawing::BringZoneToFront(CZRDActiveZone* zone) {
    const int32_t index = IndexOfZone(zone);
    if (index >= 0 && index != GetZoneCount() - 1) {
        MoveZoneTo(zone, GetZoneCount() - 1);
    }
}

// --- styles -----------------------------------------------------------------------------------

CZRDStyle* CZRDDrawing::GetStyle(bool own_only) const {
    const auto* prop = ReadStateAs<CZRDDrawingProp>();
    if (!prop) {
        return nullptr;
    }
    // The search goes from the drawing's own style to the shared one: own_only stops after the
    // first, a style_id of 0 or less means the default style, and a positive id is looked up. A
    // shared style that has been deleted gives null and not the default, so callers have to test
    // the result.
    if (CZRDStyle* own = prop->own_style.Get()) {
        return own;
    }
    if (own_only) {
        return nullptr;
    }
    if (prop->style_id <= 0) {
        CZRDStyleManager* styles = GetStyleManager();
        return styles ? styles->GetDefaultStyle() : nullptr;
    }
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    auto* style = objects ? dynamic_cast<CZRDStyle*>(objects->FindObjectById(prop->style_id, false))
                          : nullptr;
    return style && style->IsAlive() ? style : nullptr;
}

void CZRDDrawing::SetStyle(CZRDStyle* style) {
    // Compared with the own style only, so the shared style in use can still be set as the
    // drawing's own.
    if (style == GetStyle(true) || !IsAlive()) {
        return;
    }
    Bracket bracket(GetContext());
    // The old style must be found before the state changes, since GetStyle answers from the state.
    // The style replaced here is not deleted; ReleaseOwnStyle does that.
    if (CZRDStyle* old = GetStyle(false)) {
        old->RemoveListener(this);
    }
    if (auto* prop = GetCurrentStateAs<CZRDDrawingProp>()) {
        prop->own_style.Assign(style);
    }
    if (CZRDStyle* now = GetStyle(false)) {
        now->AddListener(this);
    }
    UpdateLineExtent();
    Invalidate();
}

void CZRDDrawing::SetStyle(IZRStyle* style) {
    // A style that is not a CZRDStyle casts to null and is ignored.
    if (auto* drawing_style = dynamic_cast<CZRDStyle*>(style)) {
        SetStyle(drawing_style);
    }
}

int32_t CZRDDrawing::GetStyleId() const {
    const auto* prop = ReadStateAs<CZRDDrawingProp>();
    return prop ? prop->style_id : 0;
}

void CZRDDrawing::SetStyleId(int32_t id) {
    // The id is stored even while the drawing has a style of its own. GetStyle then goes on
    // answering that one, and the new id takes effect once the own style is released.
    if (id == GetStyleId() || !IsAlive()) {
        return;
    }
    Bracket bracket(GetContext());
    if (CZRDStyle* old = GetStyle(false)) {
        old->RemoveListener(this);
    }
    if (auto* prop = GetCurrentStateAs<CZRDDrawingProp>()) {
        prop->style_id = id;
    }
    if (CZRDStyle* now = GetStyle(false)) {
        now->AddListener(this);
    }
    UpdateLineExtent();
    Invalidate();
}

CZRDStyle* CZRDDrawing::GetOwnStyle() {
    // The first call may create the style and so change the undo state; later calls return the
    // same one. Null means that there is no style manager or that the drawing is deleted.
    if (CZRDStyle* own = GetStyle(true)) {
        return own;
    }
    CZRDStyleManager* styles = GetStyleManager();
    if (!styles || !IsAlive()) {
        return nullptr;
    }
    Bracket bracket(GetContext());
    CZRDStyle* used = GetStyle(false);
    if (used) {
        used->RemoveListener(this);
    }
    // A style of the drawing's own that inherits every value from the one in use.
    CZRDStyle* own = styles->CreateStyle(used, true);
    if (auto* prop = GetCurrentStateAs<CZRDDrawingProp>()) {
        prop->own_style.Assign(own);
    }
    if (CZRDStyle* now = GetStyle(false)) {
        now->AddListener(this);
    }
    // No repaint is asked for, because a style that inherits its values looks the same as before.
    UpdateLineExtent();
    return own;
}

void CZRDDrawing::ReleaseOwnStyle() {
    CZRDStyle* own = GetStyle(true);
    if (!own) {
        return;
    }
    Bracket bracket(GetContext());
    // The drawing stops listening before the style is deleted. Once the reference is reset,
    // GetStyle falls back to the shared or default style, which is then listened to.
    own->RemoveListener(this);
    if (CZRDStyleManager* styles = GetStyleManager()) {
        styles->DeleteStyle(own);
    }
    if (auto* prop = GetCurrentStateAs<CZRDDrawingProp>()) {
        prop->own_style.Reset();
    }
    if (CZRDStyle* now = GetStyle(false)) {
        now->AddListener(this);
    }
    UpdateLineExtent();
    Invalidate();
}

void CZRDDrawing::UpdateLineExtent() {
    CZRDStyle* style = GetStyle(false);
    if (!style) {
        return;
    }
    bool found = false;
    // Attribute 3 sets the extent and attribute 11 is added to it: 2 and 5 give 7, the margin that
    // InvalidateBounds puts on each side.
    const double width = NumberOf(style->FindAttrib(3, false, false), &found);
    if (found) {
        line_extent_ = width;
    }
    const double shadow = NumberOf(style->FindAttrib(11, false, false), &found);
    if (found) {
        line_extent_ += shadow;
    }
}

int32_t CZRDDrawing::GetStyleFlag(int32_t n) const {
    // Flags are numbered from 1. With a stored value of 6, binary 0110, flags 2 and 3 are 1 while
    // 1 and 4 are 0. A missing attribute or another number gives 0.
    if (n < 1 || n > 4) {
        return 0;
    }
    CZRDStyle* style = GetStyle(false);
    const auto* variant =
        style ? dynamic_cast<IZRStyleAttribVariant*>(style->FindAttrib(19, false, false)) : nullptr;
    const int32_t bits = variant ? variant->GetValue().GetAsInt64() : 0;
    return (bits >> (n - 1)) & 1;
}

// --- layers -----------------------------------------------------------------------------------

CZRDLayer* CZRDDrawing::GetLayer() const {
    // A child answers with the layer of the topmost drawing above it. Its own layer reference
    // counts only while no drawing is its parent.
    if (auto* parent = dynamic_cast<CZRDDrawing*>(GetParent())) {
        // A damaged chain cannot loop here: loads refuse parent loops.
        return parent->GetLayer();
    }
    const auto* prop = ReadStateAs<CZRDDrawingProp>();
    return prop ? prop->layer.Get() : nullptr;
}

int32_t CZRDDrawing::SetLayer(CZRDLayer* layer) {
    return JoinLayer(layer, false);
}

int32_t CZRDDrawing::SetLayerAtBack(CZRDLayer* layer) {
    return JoinLayer(layer, true);
}

// Gives the layer's object id, or -1 when the draw manager does not know the layer, the drawing is
// deleted or there is no state to write.
int32_t CZRDDrawing::JoinLayer(CZRDLayer* layer, bool at_back) {
    CZRDDrawManager* manager = GetDrawManager();
    if (!manager || manager->IndexOfLayer(layer) < 0 || !IsAlive()) {
        return -1;
    }
    Bracket bracket(GetContext());
    const auto* prop = ReadStateAs<CZRDDrawingProp>();
    // The drawing leaves its old layer before it joins the new one. The layer it is already in is
    // not left first, only asked to add it again.
    if (CZRDLayer* old = prop ? prop->layer.Get() : nullptr; old && old != layer) {
        old->Remove(this);
    }
    if (at_back) {
        layer->AddAtBack(this);
    } else {
        layer->Add(this);
    }
    if (auto* write = GetCurrentStateAs<CZRDDrawingProp>()) {
        write->layer.Assign(layer);
        return write->layer.GetObjectID();
    }
    return -1;
}

void CZRDDrawing::ClearLayer() {
    const auto* prop = ReadStateAs<CZRDDrawingProp>();
    // Looks at the drawing's own reference and not at GetLayer, so a child that merely answers
    // with its parent's layer is not taken out of that.
    if (!prop || !prop->layer) {
        return;
    }
    Bracket bracket(GetContext());
    if (CZRDLayer* old = prop->layer.Get()) {
        old->Remove(this);
    }
    if (auto* write = GetCurrentStateAs<CZRDDrawingProp>()) {
        write->layer.Reset();
    }
}

void CZRDDrawing::BringToFront() {
    // The order lies in the layer, so without a layer there is nothing to change.
    if (CZRDLayer* layer = GetLayer()) {
        layer->BringToFront(this);
    }
}

void CZRDDrawing::SendToBack() {
    if (CZRDLayer* layer = GetLayer()) {
        layer->SendToBack(this);
    }
}

// --- painting ---------------------------------------------------------------------------------

void CZRDDrawing::Draw(IKVGraphics& graphics, const CZRRect* clip) {
    // A hidden drawing returns before its children, which are then not painted even if they are
    // visible themselves.
    if (!GetVisibleState()) {
        return;
    }
    graphics.PushTransform();
    const CZRPoint origin = GetOrigin();
    // Moving first and turning second makes the drawing turn about its own origin. The children
    // are painted before PopTransform, so their origins are relative to this drawing and they turn
    // with it. An angle of pi / 2 becomes 90 degrees.
    graphics.Translate(origin.x, origin.y);
    graphics.RotateAt(GetAngle() * kDegreesPerRadian, 0.0, 0.0);
    // The test covers this drawing's own picture only. A child that reaches out of a parent beyond
    // the clip tests itself and is still painted.
    if (UpdateBounds(clip, &graphics)) {
        Paint(graphics);
    }
    for (CZRDDrawing* child : GetDrawings()) {
        child->Draw(graphics, clip);
    }
    graphics.PopTransform();
}

// Tells whether the drawing's own picture has to be painted; it changes nothing in the drawing,
// since bounds is a local copy.
bool CZRDDrawing::UpdateBounds(const CZRRect* clip, IKVGraphics* graphics) {
    CZRRect bounds = GetBounds();
    if (!HasArea(bounds)) {
        return false;
    }
    // With the output flag set the clip is not considered, and whatever has an area is painted.
    if (graphics && graphics->GetOutputFlag()) {
        return true;
    }
    AdjustInvalidRect(bounds);
    if (clip) {
        CZRRect cut = *clip;
        cut.Normalize();
        if (!HasArea(cut)) {
            return false;
        }
        // Edges that merely touch count: bounds from 10 to 20 and a clip from 20 to 30 meet at 20
        // and are painted.
        return cut.left <= bounds.right && bounds.left <= cut.right && cut.top <= bounds.bottom &&
               bounds.top <= cut.bottom;
    }
    // Without a view window everything counts as visible.
    return true;
}

void CZRDDrawing::Invalidate() {
    if (!IsAlive() || !GetVisibleState()) {
        return;
    }
    InvalidateBounds();
    // A repaint leaves the list as it is: walked in place.
    ForEachDrawing([](CZRDDrawing* child) { child->Invalidate(); });
}

void CZRDDrawing::InvalidateBounds() {
    // Visibility is not tested here, because HideDrawing calls this after the drawing has become
    // hidden. A drawing without area is left out before the margin is added, so the margin alone
    // does not cause a repaint.
    CZRRect bounds = GetBounds();
    if (!HasArea(bounds)) {
        return;
    }
    bounds.left -= line_extent_;
    bounds.top -= line_extent_;
    bounds.right += line_extent_;
    bounds.bottom += line_extent_;
    AdjustInvalidRect(bounds);
    if (CZRDDrawManager* manager = GetDrawManager()) {
        manager->InvalidateRect(&bounds, false);
    }
}

// --- hit test and rectangle search ------------------------------------------------------------

CZRDActiveZone* CZRDDrawing::HitTest(const CZRPoint& point) {
    if (!GetVisibleState()) {
        return nullptr;
    }
    // Draw paints the drawing first and then its children from first to last, so asking the last
    // child first finds what lies on top. The drawing's zones come next, again from the last, and
    // its own area is the last resort.
    const std::vector<CZRDDrawing*> children = GetDrawings();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (CZRDActiveZone* hit = (*it)->HitTest(point)) {
            return hit;
        }
    }
    // Concerns the drawing's own zones and area. The children have been asked by then, so they can
    // be hit even where this is false.
    if (!IsVisible()) {
        return nullptr;
    }
    for (int32_t i = GetZoneCount() - 1; i >= 0; --i) {
        CZRDActiveZone* zone = GetZone(i);
        if (CZRDActiveZone* hit = zone && zone->IsAlive() ? zone->HitTest(point) : nullptr) {
            return hit;
        }
    }
    return CZRDActiveZone::HitTest(point);
}

std::vector<CZRDZoneRef> CZRDDrawing::CollectZonesInRect(const CZRRect& rect) {
    std::vector<CZRDZoneRef> zones;
    if (!GetVisibleState()) {
        return zones;
    }
    // The order is that of HitTest, children, zones, then the drawing itself, so the zones on top
    // come first in the result.
    const std::vector<CZRDDrawing*> children = GetDrawings();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        std::vector<CZRDZoneRef> found = (*it)->CollectZonesInRect(rect);
        zones.insert(zones.end(), found.begin(), found.end());
    }
    if (IsVisible()) {
        for (int32_t i = GetZoneCount() - 1; i >= 0; --i) {
            if (CZRDActiveZone* zone = GetZone(i); zone && zone->IsAlive()) {
                std::vector<CZRDZoneRef> found = zone->CollectZonesInRect(rect);
                zones.insert(zones.end(), found.begin(), found.end());
            }
        }
        std::vector<CZRDZoneRef> own = CZRDActiveZone::CollectZonesInRect(rect);
        zones.insert(zones.end(), own.begin(), own.end());
    }
    return zones;
}

void CZRDDrawing::RestoreListeners(CZRListener* fallback) {
    CZRDActiveZone::RestoreListeners(fallback);
    if (!IsAlive()) {
        return;
    }
    // Rewire reaches the direct children and zones only, so the calls below carry the work down
    // the tree. A deleted drawing gets just the base class's part.
    Rewire();
    for (int32_t i = 0; i < GetZoneCount(); ++i) {
        if (CZRDActiveZone* zone = GetZone(i)) {
            zone->RestoreListeners(fallback);
        }
    }
    for (CZRDDrawing* child : GetDrawings()) {
        child->RestoreListeners(fallback);
    }
}

// --- copies -----------------------------------------------------------------------------------

void CZRDDrawing::CopyFrom(CZRDDrawing& other) {
    // A copy onto itself would delete and rebuild the very parts it reads from.
    if (&other == this || !IsAlive() || !other.IsAlive()) {
        return;
    }
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    Bracket bracket(GetContext());
    CopyZoneFrom(other);
    line_extent_ = other.line_extent_;
    transient_visibility_ = other.transient_visibility_;
    transient_visible_ = other.transient_visible_;
    selected_ = other.selected_;
    if (auto* prop = GetCurrentStateAs<CZRDDrawingProp>()) {
        // Only the stored visibility is written, with no message; the repaint at the end covers
        // the change.
        prop->visible_state = other.ReadStateAs<CZRDDrawingProp>()->visible_state;
    }
    // Style: a copy of the other's own style, and its shared style id.
    if (CZRDStyle* own = other.GetStyle(true)) {
        if (CZRDStyleManager* styles = GetStyleManager()) {
            // SetStyle would only replace the reference, so the present own style is released
            // first, which also deletes it.
            ReleaseOwnStyle();
            SetStyle(styles->CreateStyle(own, false));
        }
    }
    SetStyleId(other.GetStyleId());
    SetText(other.GetText());

    // Children: position by position when the classes match, else clones.
    const std::vector<CZRDDrawing*> mine = GetDrawings();
    const std::vector<CZRDDrawing*> theirs = other.GetDrawings();
    const bool same_children =
        mine.size() == theirs.size() &&
        std::equal(mine.begin(), mine.end(), theirs.begin(), [](CZRDDrawing* a, CZRDDrawing* b) {
            return a->GetClassID() == b->GetClassID();
        });
    const ClassID* text = ZR_CLASS_ID(CZRDTextDrawing);
    if (same_children) {
        for (size_t i = 0; i < mine.size(); ++i) {
            mine[i]->CopyFrom(*theirs[i]);
        }
    } else {
        for (CZRDDrawing* child : mine) {
            // Text children are neither deleted nor cloned, since SetText above has already
            // carried the text over. If this drawing has a text and the other a text and a bar,
            // the counts differ, the text stays and only the bar is cloned.
            if (child->GetClassID() != text) {
                DeleteChild(child);
            }
        }
        for (CZRDDrawing* child : theirs) {
            if (child->GetClassID() != text) {
                // Clone gives null for a deleted child, and AddChild ignores null.
                AddChild(child->Clone());
            }
        }
    }

    // Zones: position by position when the classes match, else made anew.
    std::vector<CZRDActiveZone*> my_zones;
    std::vector<CZRDActiveZone*> their_zones;
    for (int32_t i = 0; i < GetZoneCount(); ++i) {
        my_zones.push_back(GetZone(i));
    }
    for (int32_t i = 0; i < other.GetZoneCount(); ++i) {
        their_zones.push_back(other.GetZone(i));
    }
    // A null zone on either side counts as a mismatch, which is why the loop below can use the
    // pointers untested.
    const bool same_zones = my_zones.size() == their_zones.size() &&
                            std::equal(my_zones.begin(), my_zones.end(), their_zones.begin(),
                                       [](CZRDActiveZone* a, CZRDActiveZone* b) {
                                           return a && b && a->GetClassID() == b->GetClassID();
                                       });
    if (same_zones) {
        for (size_t i = 0; i < my_zones.size(); ++i) {
            my_zones[i]->CopyZoneFrom(*their_zones[i]);
        }
    } else {
        for (CZRDActiveZone* zone : my_zones) {
            if (zone) {
                // Detached before it is marked deleted, so the drawing no longer listens when the
                // zone goes.
                DetachZone(zone);
                if (zone->IsAlive()) {
                    zone->MarkDeleted();
                }
            }
        }
        ChangeDrawing([](CZRDDrawingProp& prop) { prop.zones.clear(); });
        for (CZRDActiveZone* source : their_zones) {
            auto* zone =
                source && objects
                    ? dynamic_cast<CZRDActiveZone*>(objects->CreateObject(source->GetClassID()))
                    : nullptr;
            // A zone that cannot be made is left out, so the list can end up shorter than the
            // other's.
            if (!zone) {
                continue;
            }
            zone->CopyZoneFrom(*source);
            zone->SetCursor(source->GetCursor());
            // First the list, then the attachment, because AttachZone does not touch the list.
            ChangeDrawing([zone](CZRDDrawingProp& prop) { prop.zones.emplace_back(zone); });
            AttachZone(zone);
        }
    }
    InvalidateBounds();
}

CZRDDrawing* CZRDDrawing::Clone() {
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    if (!objects || !IsAlive()) {
        return nullptr;
    }
    Bracket bracket(GetContext());
    // The copy is made by class record, so a derived drawing gives one of its own class. CopyFrom
    // clones the children it lacks in turn, which copies the whole tree below. Adding the copy to
    // a list is left to the caller.
    auto* copy = dynamic_cast<CZRDDrawing*>(objects->CreateObject(GetClassID()));
    if (copy) {
        copy->CopyFrom(*this);
    }
    return copy;
}

// --- text -----------------------------------------------------------------------------------

int32_t CZRDDrawing::GetTextLength() const {
    // The text belongs to a child of class CZRDTextDrawing. Without a living one the length is 0
    // and GetText gives null.
    const CZRDDrawing* text = FindByClass(ZR_CLASS_ID(CZRDTextDrawing));
    return text && text->IsAlive() ? text->GetTextLength() : 0;
}

const char16_t* CZRDDrawing::GetText() const {
    const CZRDDrawing* text = FindByClass(ZR_CLASS_ID(CZRDTextDrawing));
    return text && text->IsAlive() ? text->GetText() : nullptr;
}

void CZRDDrawing::SetText(const char16_t* text) {
    CZRDDrawing* child = FindByClass(ZR_CLASS_ID(CZRDTextDrawing));
    // A deleted text child is not written to; a new one is made instead.
    if (child && !child->IsAlive()) {
        child = nullptr;
    }
    // A null text leaves the present text as it is. An empty string is set like any other.
    if (!text || !IsAlive()) {
        return;
    }
    Bracket bracket(GetContext());
    if (!child) {
        CZRDDrawManager* manager = GetDrawManager();
        child = manager ? manager->CreateDrawing(ZR_CLASS_ID(CZRDTextDrawing)) : nullptr;
        if (!child) {
            return;
        }
        AddChild(child);
        // The qualified call is the child list's SendToBack and not the method above that moves
        // this drawing within its layer.
        CZRDDrawingStorage::SendToBack(child);
    }
    child->SetText(text);
}

void CZRDDrawing::CopyObjectValuesFrom(const CZRDDrawing& other) {
    // These values are held in the object and not in CZRDDrawingProp, so a copy of the state data
    // alone would miss them.
    CZRDActiveZone::CopyObjectValuesFrom(other);
    line_extent_ = other.line_extent_;
    temporary_ = other.temporary_;
    selected_ = other.selected_;
    transient_visibility_ = other.transient_visibility_;
    transient_visible_ = other.transient_visible_;
}

// --- IZRDDrawing ------------------------------------------------------------------------------

IZRDDrawing* CZRDDrawing::GetChild(int32_t index) const {
    return GetAt(index);
}

IZRDDrawing* CZRDDrawing::FindChildByClass(const ClassID* record) const {
    return FindByClass(record);
}

int32_t CZRDDrawing::IndexOfChild(IZRDDrawing* drawing) const {
    // An IZRDDrawing that is no CZRDDrawing casts to null, here and in the two methods below;
    // AddChild and DeleteChild turn null away.
    return IndexOf(dynamic_cast<CZRDDrawing*>(drawing));
}

void CZRDDrawing::AddChildDrawing(IZRDDrawing* drawing) {
    AddChild(dynamic_cast<CZRDDrawing*>(drawing));
}

bool CZRDDrawing::DeleteChildDrawing(IZRDDrawing* drawing) {
    return DeleteChild(dynamic_cast<CZRDDrawing*>(drawing));
}

// --- handles ----------------------------------------------------------------------------------

bool CZRDDrawing::EnableHandle(const ClassID* record, int32_t mask) {
    // True means that the handle was newly made, not that it is now shown. The layout is left to
    // the caller, unlike in EnableHandles.
    return EnableFoundHandle(hmp::drawing::HandleBit(record), FindZone(record), mask);
}

bool CZRDDrawing::EnableFoundHandle(int bit, CZRDActiveZone* handle, int32_t mask) {
    if (bit < 0) {
        return false;
    }
    // Each bit of the mask stands for one handle: a mask of 5, binary 101, wants bits 0 and 2, the
    // left and the top edge in ResizeByHandle.
    const bool wanted = (mask & (1 << bit)) != 0;
    bool created = false;
    if (!handle) {
        if (!wanted) {
            return false;
        }
        handle = CreateZone(hmp::drawing::HandleCursor(bit), hmp::drawing::HandleRecord(bit));
        if (!handle) {
            return false;
        }
        created = true;
    }
    // An unwanted handle is hidden and kept, so enabling it again makes no new zone.
    handle->SetVisible(wanted);
    return created;
}

bool CZRDDrawing::EnableHandles(int32_t mask) {
    Bracket bracket(GetContext());
    // One walk finds the handles there are; a handle made below is of a class not found yet.
    CZRDActiveZone* handles[8] = {};
    FindHandles(handles);
    bool created = false;
    for (int bit = 0; bit < 8; ++bit) {
        // The call stands on the left so that it runs for all eight bits; with created first, the
        // || would skip the rest after the first new handle.
        created = EnableFoundHandle(bit, handles[bit], mask) || created;
    }
    // A new corner shortens the edge handles beside it, so the others are laid out again too.
    if (created) {
        LayoutResizeHandles();
    }
    return created;
}

// Fills one place per handle class with the first zone of that class. The result tells whether the
// list holds anything else, including references that resolve to nothing.
bool CZRDDrawing::FindHandles(CZRDActiveZone* (&handles)[8]) const {
    bool others = false;
    if (const auto* prop = ReadStateAs<CZRDDrawingProp>()) {
        for (const CZRDZoneRef& ref : prop->zones) {
            CZRDActiveZone* zone = ref.Get();
            const int bit = zone ? hmp::drawing::HandleBit(zone->GetClassID()) : -1;
            if (bit < 0) {
                others = true;
            } else if (!handles[bit]) {
                handles[bit] = zone;
            }
        }
    }
    return others;
}

void CZRDDrawing::LayoutResizeHandles() {
    if (HasNoZones()) {
        return;
    }
    const CZRSize size = GetSize();
    const double w = size.cx;
    const double h = size.cy;
    CZRDActiveZone* handles[8] = {};
    const bool others = FindHandles(handles);
    // The side bands give up 4 units at each end where a corner handle exists, shown or hidden, so
    // the two do not overlap. In a drawing of 100 by 50 with all eight, the left band starts at y
    // 4 and is 50 - 4 - 4 = 42 high.
    const double t = handles[7] ? 4.0 : 0.0;
    const double b = handles[6] ? 4.0 : 0.0;
    const double t2 = handles[4] ? 4.0 : 0.0;
    const double b2 = handles[5] ? 4.0 : 0.0;
    struct Band {
        double x, y, w, h;
    };
    // The order is that of the handle bits: left, right, top, bottom, then top right, bottom
    // right, bottom left and top left. ResizeByHandle relies on the same numbers. Each band is 8
    // units thick and lies half outside the edge.
    const Band places[8] = {
        {-4, t, 8, h - t - b}, {w - 4, t2, 8, h - t2 - b2}, {4, -4, w - 8, 8}, {4, h - 4, w - 8, 8},
        {w - 4, -4, 8, 8},     {w - 4, h - 4, 8, 8},        {-4, h - 4, 8, 8}, {-4, -4, 8, 8},
    };
    for (int bit = 0; bit < 8; ++bit) {
        if (CZRDActiveZone* handle = handles[bit]) {
            handle->SetOrigin(CZRPoint(places[bit].x, places[bit].y));
            handle->SetSize(CZRSize(places[bit].w, places[bit].h));
        }
    }
    // Handles are no click zones: with handles alone there is nothing more to lay out, and
    // only the other zones are asked for their class.
    for (int32_t i = 0; others && i < GetZoneCount(); ++i) {
        CZRDActiveZone* zone = GetZone(i);
        const ClassID* record = zone ? zone->GetClassID() : nullptr;
        if (zone && hmp::drawing::HandleBit(record) < 0 && IsClickZoneClass(record)) {
            LayoutClickZone(zone);
        }
    }
}

void CZRDDrawing::ResizeByHandle(CZRDActiveZone& handle, double dx, double dy) {
    const int bit = hmp::drawing::HandleBit(handle.GetClassID());
    if (bit < 0) {
        return;
    }
    CZRDDrawManager* manager = GetDrawManager();
    // A pressed key reverses the habit: edges change one dimension and keep the aspect only with a
    // key, corners keep the aspect and give it up with a key.
    const bool keep = manager && manager->GetKeyFlags() != 0;
    switch (bit) {
        case 0:
            ResizeLeft(dx, keep);
            break;
        case 1:
            ResizeRight(dx, keep);
            break;
        case 2:
            ResizeTop(dy, keep);
            break;
        case 3:
            ResizeBottom(dy, keep);
            break;
        case 4:
            ResizeTopRight(dx, dy, !keep);
            break;
        case 5:
            ResizeBottomRight(dx, dy, !keep);
            break;
        case 6:
            ResizeBottomLeft(dx, dy, !keep);
            break;
        default:
            ResizeTopLeft(dx, dy, !keep);
            break;
    }
}

namespace {

// A proportional resize needs both dimensions.
bool HasAspect(const CZRSize& size) {
    // The proportional branches divide by one dimension or the other; callers fall back to the
    // plain resize when this is false.
    return size.cx != 0.0 && size.cy != 0.0;
}

}  // namespace

void CZRDDrawing::ResizeEdgeKeepingAspect(bool horizontal, bool leading, double d) {
    const CZRSize size = GetSize();
    // c is the change of the other dimension, and half of it goes to each side, so the drawing
    // stays centred across the drag. At 100 by 50, a left edge moved by 10 gives c = 5: the top
    // moves down 2.5, the bottom up 2.5, and the result is 90 by 45. Both factors come from the
    // size read before the first step.
    const double c = horizontal ? d * size.cy / size.cx : d * size.cx / size.cy;
    const double s = leading ? 0.5 : -0.5;
    Bracket bracket(GetContext());
    if (horizontal) {
        // keep is false in these calls, or each would come back here and start the proportional
        // resize again.
        ResizeTop(c * s, false);
        ResizeBottom(c * -s, false);
        leading ? ResizeLeft(d, false) : ResizeRight(d, false);
    } else {
        ResizeLeft(c * s, false);
        ResizeRight(c * -s, false);
        leading ? ResizeTop(d, false) : ResizeBottom(d, false);
    }
}

void CZRDDrawing::ResizeLeft(double dx, bool keep) {
    if (dx == 0.0) {
        return;
    }
    const CZRSize size = GetSize();
    if (keep && HasAspect(size)) {
        ResizeEdgeKeepingAspect(true, true, dx);
        return;
    }
    // A step that would go below the minimum width is dropped whole, and the drawing stays where
    // it is.
    if (size.cx - dx < GetMinSize().cx) {
        return;
    }
    // Size and origin change together so that the right edge stays: x 10 and width 100 moved by 15
    // give x 25 and width 85, with the right edge at 110 both times. The bracket makes them one
    // undo step.
    Bracket bracket(GetContext());
    ResizeTo(CZRSize(size.cx - dx, size.cy));
    const CZRPoint origin = GetOrigin();
    SetOrigin(CZRPoint(origin.x + dx, origin.y));
}

void CZRDDrawing::ResizeRight(double dx, bool keep) {
    if (dx == 0.0) {
        return;
    }
    const CZRSize size = GetSize();
    if (keep && HasAspect(size)) {
        ResizeEdgeKeepingAspect(true, false, dx);
        return;
    }
    // The origin stays and the width stops at the minimum: 100 less 90 with a minimum of 20 gives
    // 20.
    ResizeTo(CZRSize(std::max(size.cx + dx, GetMinSize().cx), size.cy));
}

void CZRDDrawing::ResizeTop(double dy, bool keep) {
    if (dy == 0.0) {
        return;
    }
    const CZRSize size = GetSize();
    if (keep && HasAspect(size)) {
        ResizeEdgeKeepingAspect(false, true, dy);
        return;
    }
    const double min = GetMinSize().cy;
    // The step is cut to what the minimum leaves: height 30, minimum 20 and a step of 15 give 10,
    // so the top stops there and the bottom edge stays. A drawing already below the minimum gets a
    // step of 0.
    if (size.cy - dy < min) {
        dy = size.cy - min;
        if (dy <= 0.0) {
            dy = 0.0;
        }
    }
    Bracket bracket(GetContext());
    ResizeTo(CZRSize(size.cx, size.cy - dy));
    const CZRPoint origin = GetOrigin();
    SetOrigin(CZRPoint(origin.x, origin.y + dy));
}

void CZRDDrawing::ResizeBottom(double dy, bool keep) {
    if (dy == 0.0) {
        return;
    }
    const CZRSize size = GetSize();
    if (keep && HasAspect(size)) {
        ResizeEdgeKeepingAspect(false, false, dy);
        return;
    }
    // Like ResizeRight, the far edge needs no change of the origin, so one bracket inside ResizeTo
    // is enough.
    ResizeTo(CZRSize(size.cx, std::max(size.cy + dy, GetMinSize().cy)));
}

// A corner drag: sx and sy are +1 where the dragged edges grow with dx and dy (right,
// bottom) and -1 where they shrink (left, top). Keeping the aspect moves the pointer's
// nearer coordinate onto the diagonal.
void CZRDDrawing::ResizeCorner(double dx, double dy, bool keep, int sx, int sy) {
    const CZRSize size = GetSize();
    if (keep && HasAspect(size)) {
        const double r = size.cx / size.cy;
        const double sign = sx * sy;
        // The larger of the two proposed sizes wins. At 100 by 50, r is 2. A bottom right drag of
        // 10, 10 compares 110 with 120, so dx becomes 20 and the result is 120 by 60; a drag of
        // 30, 5 compares 130 with 110, so dy becomes 15 and gives 130 by 65. sign turns the
        // derived step round where one edge grows and the other shrinks with the pointer.
        if (size.cx + sx * dx <= r * (size.cy + sy * dy)) {
            dx = sign * r * dy;
        } else {
            dy = sign * dx / r;
        }
    }
    // Width and height change in separate calls, and the bracket joins them into one undo step.
    // Those calls get keep as false because the aspect is already worked into dx and dy.
    Bracket bracket(GetContext());
    if (sx < 0) {
        ResizeLeft(dx, false);
    } else {
        ResizeRight(dx, false);
    }
    if (sy < 0) {
        ResizeTop(dy, false);
    } else {
        ResizeBottom(dy, false);
    }
}

// With keep off, a drag of 10, 10 turns 100 by 50 into 90 by 40 and moves the origin by 10, 10,
// minimum sizes permitting.
void CZRDDrawing::ResizeTopLeft(double dx, double dy, bool keep) {
    ResizeCorner(dx, dy, keep, -1, -1);
}

void CZRDDrawing::ResizeTopRight(double dx, double dy, bool keep) {
    ResizeCorner(dx, dy, keep, 1, -1);
}

void CZRDDrawing::ResizeBottomLeft(double dx, double dy, bool keep) {
    ResizeCorner(dx, dy, keep, -1, 1);
}

// The same drag here gives 110 by 60 and leaves the origin alone.
void CZRDDrawing::ResizeBottomRight(double dx, double dy, bool keep) {
    ResizeCorner(dx, dy, keep, 1, 1);
}
