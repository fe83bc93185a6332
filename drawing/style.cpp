/*
 * Keeps a style as an undoable snapshot of a name, a parent reference and a map from attribute id
 * to attribute object. Lookups try the style's own map first and then climb the parent links, and
 * the makers turn the values found into pens, brushes and fonts. Setters open an update bracket,
 * write through GetCurrentStateAs and, except for the name, broadcast a change that OnNotify
 * relays to the styles below. Listener links are not part of the snapshot, so code that changes
 * the parent has to bring them back in line, by hand or through SyncListening.
 */
#include "drawing/style.h"

#include <algorithm>
#include <vector>

#include "drawing/style_manager.h"

namespace {

// One shared empty map, so GetAttribs can return a reference even when there is no snapshot to
// point into.
const CZRDStyle::AttribMap& NoAttribs() {
    static const CZRDStyle::AttribMap empty;
    return empty;
}

// The colour's red, green and blue with the maker's alpha.
KV_COLOR PaintColor(IZRStyleAttrib* attrib, bool translucent) {
    // The cast gives null both for a missing attribute and for one that is not a colour; a default
    // KV_COLOR then stands in, still with the alpha chosen here.
    const auto* color = dynamic_cast<IZRStyleAttribColor*>(attrib);
    const KV_COLOR stored = color ? color->GetColor() : KV_COLOR();
    KV_COLOR out;
    // The value word holds alpha, red, green, blue from the low byte up.
    KV_COLOR::FromRGB(out, stored.ValueWord() >> 8, translucent ? 128 : 255);
    // The shift drops the stored alpha: a word of 0x332211FF becomes 0x332211, which is red 0x11,
    // green 0x22 and blue 0x33.
    return out;
}

// A missing attribute, or one that holds no variant, reads as a default-constructed variant, so
// the makers need no null checks.
CZRVariant VariantOf(IZRStyleAttrib* attrib) {
    const auto* variant = dynamic_cast<IZRStyleAttribVariant*>(attrib);
    return variant ? variant->GetValue() : CZRVariant();
}

// Null when the object has no object manager or the manager registered under that class id is of
// another type; callers must check.
CZRDStyleManager* StyleManagerOf(const CZRDObject& object) {
    CZRObjectManagerT<const ClassID*>* objects = object.GetObjectManager();
    return objects ? dynamic_cast<CZRDStyleManager*>(
                         objects->GetManagerByClassID(ZR_CLASS_ID(CZRDStyleManager)))
                   : nullptr;
}

using Bracket = hmp::drawing::UpdateBracket;

}  // namespace

const ClassID* CZRDStyleNotification::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRDStyleNotification);
}

// --- CZRDStyleProp ----------------------------------------------------------------------------

bool CZRDStyleProp::IsEqual(const CZRStateUndoObjectData& other) const {
    const auto* prop = dynamic_cast<const CZRDStyleProp*>(&other);
    // The size test has to come before std::equal below, which walks the other map without knowing
    // where it ends.
    if (!prop || !CZRDObjectProp::IsEqual(other) || name != prop->name ||
        parent_style.GetObjectID() != prop->parent_style.GetObjectID() ||
        attribs.size() != prop->attribs.size()) {
        return false;
    }
    return std::equal(
        attribs.begin(), attribs.end(), prop->attribs.begin(), [](const auto& a, const auto& b) {
            // Both maps run in ascending id, so comparing pair by pair is enough. Only the
            // identity of the attribute objects counts: {3: object 41} differs from {3: object 42}
            // even if both hold the same width, and a value changed inside object 41 does not show
            // here.
            return a.first == b.first && a.second.GetObjectID() == b.second.GetObjectID();
        });
}

void CZRDStyleProp::CopyFrom(const CZRStateUndoObjectData& other) {
    CZRDObjectProp::CopyFrom(other);
    if (const auto* prop = dynamic_cast<const CZRDStyleProp*>(&other)) {
        // Copies the references, not the attribute objects, so both snapshots name the same
        // attributes. Data of another type gets only the base part copied.
        name = prop->name;
        attribs = prop->attribs;
        parent_style = prop->parent_style;
    }
}

// --- classes ----------------------------------------------------------------------------------

const ClassID* CZRDStyle::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRDStyle);
}

const ClassID* CZRDDefaultStyle::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRDDefaultStyle);
}

const ClassID* CZRDCurrentStyle::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRDCurrentStyle);
}

// The default and current styles inherit this, so every ReadStateAs and GetCurrentStateAs call
// here can ask for CZRDStyleProp.
std::unique_ptr<CZRStateUndoObjectData> CZRDStyle::CreateStateData() const {
    return std::make_unique<CZRDStyleProp>();
}

// --- storage ----------------------------------------------------------------------------------

void CZRDStyle::Serialize(CZRArch& archive) {
    CZRDObject::Serialize(archive);
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    if (archive.IsStoring()) {
        // The store and load branches must keep the same field order; a change to one needs the
        // same change in the other.
        const auto* prop = ReadStateAs<CZRDStyleProp>();
        if (!prop || !objects) {
            archive.SetFailed();
            return;
        }
        archive.WriteWString(prop->name);
        objects->WriteObjectRef(archive, prop->parent_style);
        archive << static_cast<int32_t>(prop->attribs.size());
        for (const auto& entry : prop->attribs) {
            archive << entry.first;
            objects->WriteObjectRef(archive, entry.second);
        }
        return;
    }
    auto* prop = GetCurrentStateAs<CZRDStyleProp>();
    if (!prop || !objects || archive.IsFailed()) {
        archive.SetFailed();
        return;
    }
    archive.ReadWString(prop->name);
    // The parent may still be waiting for its reference fix-up at this point, so no listener link
    // is made here. SyncListening has to run after the references are resolved.
    objects->ReadObjectRef(archive, prop->parent_style);
    int32_t count = 0;
    archive >> count;
    // Cleared before the count is checked, so a refused count leaves an empty map rather than the
    // old entries.
    prop->attribs.clear();
    if (!archive.CheckCount(count, 8)) {
        archive.SetFailed();
        return;
    }
    // A failure part way ends the loop and leaves the entries read so far in the map; the
    // archive's failed flag is what tells the caller.
    for (int32_t i = 0; i < count && !archive.IsFailed(); ++i) {
        int32_t id = 0;
        archive >> id;
        // A repeated id reads into the same entry; map nodes stay put, as the load's
        // reference fix-ups need.
        objects->ReadObjectRef(archive, prop->attribs[id]);
    }
}

void CZRDStyle::SerializeFilledAnew(CZRArch& archive) {
    if (!archive.IsStoring()) {
        CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
        auto* prop = GetCurrentStateAs<CZRDStyleProp>();
        // A damaged file that names this single style twice would read over references still
        // waiting for their fix-up.
        if (!prop || !objects ||
            (objects->IsRecordingTranslations() &&
             objects->GetObjectRefs().count(&prop->parent_style) != 0)) {
            archive.SetFailed();
            return;
        }
        // Marks the attribute objects built with the kernel as deleted. The clear in Serialize
        // only drops references and would leave those objects alive with no style holding them.
        RemoveAllAttribs();
    }
    CZRDStyle::Serialize(archive);
}

// --- notifications and lifecycle --------------------------------------------------------------

bool CZRDStyle::OnNotify(CZRBroadcaster* /*broadcaster*/, CZRNotification* message) {
    // The same message object goes on, so GetStyle still names the style where the change began.
    // With C based on B and B on A, a change in A reaches C's listeners through B and then C.
    BroadcastMessage(message);
    return true;
}

void CZRDStyle::NotifyChanged() {
    // The message lives on the stack, so a listener must not keep the pointer after its OnNotify
    // returns.
    CZRDStyleNotification message(this);
    BroadcastMessage(&message);
}

void CZRDStyle::OnDelete() {
    CZRDObject::OnDelete();
    // Walks a copy of the map, so nothing that MarkDeleted sets off can disturb the iteration.
    // Attributes that are already deleted are passed over.
    for (const auto& entry : AttribMap(GetAttribs())) {
        if (CZRDStyleAttrib* attrib = entry.second.Get(); attrib && attrib->IsAlive()) {
            attrib->MarkDeleted();
        }
    }
}

void CZRDStyle::OnUndoRedo(int32_t change_code) {
    CZRDObject::OnUndoRedo(change_code);
    // Undo restores the parent reference but not the listener links. If a change of parent from A
    // to B is undone, the snapshot names A again while this style is still registered with B; this
    // call moves the link back.
    SyncListening();
}

void CZRDStyle::SyncListening() {
    // A deleted style counts as having no parent, so the loop below detaches it from every style
    // it hears.
    CZRDStyle* parent = IsAlive() ? GetParentStyle() : nullptr;
    // The list is copied because RemoveListener may change it during the loop. Broadcasters that
    // are not styles are left connected.
    for (CZRBroadcaster* broadcaster : std::vector<CZRBroadcaster*>(GetBroadcasters())) {
        auto* style = dynamic_cast<CZRDStyle*>(broadcaster);
        if (style && style != parent) {
            style->RemoveListener(this);
        }
    }
    if (parent) {
        parent->AddListener(this);
    }
}

// --- names and chain --------------------------------------------------------------------------

void CZRDStyle::SetName(const std::u16string& name) {
    const auto* current = ReadStateAs<CZRDStyleProp>();
    // An unchanged name returns before the bracket opens. A changed one is written without a
    // NotifyChanged call, unlike a change of parent or attributes.
    if (!current || current->name == name) {
        return;
    }
    Bracket bracket(GetContext());
    if (auto* prop = GetCurrentStateAs<CZRDStyleProp>()) {
        prop->name = name;
    }
}

std::u16string CZRDStyle::GetName() const {
    const auto* prop = ReadStateAs<CZRDStyleProp>();
    return prop ? prop->name : std::u16string();
}

CZRDStyle* CZRDStyle::GetParentStyle() const {
    const auto* prop = ReadStateAs<CZRDStyleProp>();
    return prop ? prop->parent_style.Get() : nullptr;
}

// The reference points into the snapshot, so a caller that changes attributes while looping has to
// iterate over a copy, as CopyFrom and CopyAttribsFrom do.
const CZRDStyle::AttribMap& CZRDStyle::GetAttribs() const {
    const auto* prop = ReadStateAs<CZRDStyleProp>();
    return prop ? prop->attribs : NoAttribs();
}

size_t CZRDStyle::ChainBound() const {
    const CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    // A chain without a loop cannot hold more styles than the manager holds objects, so the bound
    // never cuts a sound chain short. With 30 objects the bound is 31, and a walk ends on a null
    // parent well before that.
    return objects ? objects->GetObjects().size() + 1 : 1024;
}

bool CZRDStyle::LeadsTo(const CZRDStyle* style) const {
    // The walk begins with the style itself, so a style leads to itself at step 0. A null argument
    // gives false.
    size_t steps = 0;
    const size_t bound = ChainBound();
    for (const CZRDStyle* s = this; s && steps <= bound; s = s->GetParentStyle(), ++steps) {
        if (s == style) {
            return true;
        }
    }
    return false;
}

void CZRDStyle::SetBaseStyle(IZRStyle* style) {
    auto* parent = dynamic_cast<CZRDStyle*>(style);
    // A null style is accepted and removes the parent, while a non-null one of a foreign class is
    // ignored. Setting the present parent again changes nothing and sends nothing.
    if ((style && !parent) || parent == GetParentStyle() || !IsAlive()) {
        return;
    }
    // A parent that leads back here would send every lookup and notification round forever.
    if (parent && parent->LeadsTo(this)) {
        // With B based on A, A.SetBaseStyle(B) ends here: the walk from B meets A at step 1.
        // Setting a style as its own parent is caught at step 0.
        return;
    }
    Bracket bracket(GetContext());
    // This has to precede the write below, because GetParentStyle reads the snapshot and would
    // then answer the new parent.
    if (CZRDStyle* old = GetParentStyle()) {
        old->RemoveListener(this);
    }
    if (auto* prop = GetCurrentStateAs<CZRDStyleProp>()) {
        prop->parent_style.Assign(parent);
    }
    if (parent) {
        parent->AddListener(this);
    }
    // Ids this style lacks may now resolve to other attributes, so everything below it has to look
    // them up again.
    NotifyChanged();
}

// --- attributes -------------------------------------------------------------------------------

IZRStyleAttrib* CZRDStyle::GetOrCreateAttrib(int32_t id, const ClassID* attrib_class) {
    const AttribMap& own = GetAttribs();
    // An existing attribute is returned whatever its class; attrib_class matters only for
    // creation. An entry with a null reference counts as missing and is overwritten below.
    if (const auto found = own.find(id); found != own.end() && !found->second.IsNull()) {
        return found->second.Get();
    }
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    if (!objects || !IsAlive() || !attrib_class ||
        !attrib_class->IsDerivedFrom(ZR_CLASS_ID(CZRDStyleAttrib))) {
        return nullptr;
    }
    Bracket bracket(GetContext());
    auto* attrib = dynamic_cast<CZRDStyleAttrib*>(objects->CreateObject(attrib_class));
    if (!attrib) {
        return nullptr;
    }
    if (auto* prop = GetCurrentStateAs<CZRDStyleProp>()) {
        prop->attribs[id].Assign(attrib);
    }
    // Id and parent are set before NotifyChanged, so a listener that looks the attribute up finds
    // it connected. Its value is still the caller's to set.
    attrib->SetAttribID(id);
    attrib->SetParent(this);
    NotifyChanged();
    return attrib;
}

void CZRDStyle::RemoveAttrib(int32_t id) {
    const AttribMap& own = GetAttribs();
    const auto found = own.find(id);
    if (found == own.end()) {
        return;
    }
    Bracket bracket(GetContext());
    // Uses the iterator before GetCurrentStateAs is called; the erase below goes by id, so it does
    // not depend on both calls giving the same map.
    if (CZRDStyleAttrib* attrib = found->second.Get(); attrib && attrib->IsAlive()) {
        attrib->MarkDeleted();
    }
    if (auto* prop = GetCurrentStateAs<CZRDStyleProp>()) {
        prop->attribs.erase(id);
    }
    NotifyChanged();
}

void CZRDStyle::RemoveAllAttribs() {
    // A style without attributes of its own returns without a bracket or a notification.
    if (GetAttribs().empty()) {
        return;
    }
    Bracket bracket(GetContext());
    if (auto* prop = GetCurrentStateAs<CZRDStyleProp>()) {
        for (auto& entry : prop->attribs) {
            if (CZRDStyleAttrib* attrib = entry.second.Get(); attrib && attrib->IsAlive()) {
                attrib->MarkDeleted();
            }
        }
        prop->attribs.clear();
    }
    NotifyChanged();
}

CZRDStyleAttrib* CZRDStyle::FindInChain(int32_t id) const {
    size_t steps = 0;
    const size_t bound = ChainBound();
    for (const CZRDStyle* s = this; s && steps <= bound; s = s->GetParentStyle(), ++steps) {
        const AttribMap& own = s->GetAttribs();
        // The nearest style wins: if a child and the default style both have id 3, the child's is
        // returned. A null reference does not hide the parent's attribute, because the walk goes
        // on.
        if (const auto found = own.find(id); found != own.end() && !found->second.IsNull()) {
            return found->second.Get();
        }
    }
    return nullptr;
}

IZRStyleAttrib* CZRDStyle::FindAttrib(int32_t id, bool own_only, bool create) {
    const AttribMap& own = GetAttribs();
    if (const auto found = own.find(id); found != own.end() && !found->second.IsNull()) {
        return found->second.Get();
    }
    CZRDStyle* parent = GetParentStyle();
    // Looked up even when own_only is set, because it shows whether the chain knows the id and
    // which class a new attribute needs.
    CZRDStyleAttrib* inherited = parent ? parent->FindInChain(id) : nullptr;
    if (!own_only && inherited) {
        return inherited;
    }
    // Reached with an inherited attribute only when own_only is set, so create has no effect
    // without own_only. An id unknown to the whole chain is never created here.
    if (!create || !inherited) {
        return nullptr;
    }
    // Only the class is taken from the inherited attribute; its value is not copied, so the caller
    // has to supply one, as CopyAttribsFrom does with CopyValue.
    return GetOrCreateAttrib(id, inherited->GetClassID());
}

// --- copies -----------------------------------------------------------------------------------

void CZRDStyle::CopyFrom(IZRStyle* style) {
    if (auto* other = dynamic_cast<CZRDStyle*>(style)) {
        CopyFrom(*other);
    }
}

void CZRDStyle::CopyFrom(CZRDStyle& other) {
    if (&other == this || !IsAlive() || !other.IsAlive()) {
        return;
    }
    Bracket bracket(GetContext());
    CZRDStyle* parent = other.GetParentStyle();
    if (auto* prop = GetCurrentStateAs<CZRDStyleProp>()) {
        prop->name = other.GetName();
        // A parent that leads back here (the other style derives from this one) is not taken.
        if (!parent || !parent->LeadsTo(this)) {
            // When the parent is refused, this style keeps the one it had. Example: D is based on
            // S and S copies from D; D's parent is S itself, so S stays where it is in its chain.
            prop->parent_style.Assign(parent);
        }
    }
    // The copy hears its parent, or changes up the chain would never reach its drawings.
    SyncListening();
    // Old attributes go first; otherwise ids the other style lacks would survive, and an old
    // attribute of another class would be reused by GetOrCreateAttrib.
    RemoveAllAttribs();
    for (const auto& entry : AttribMap(other.GetAttribs())) {
        CZRDStyleAttrib* source = entry.second.Get();
        if (!source) {
            continue;
        }
        // Creates a separate object of the same class and copies the value, so a later edit of one
        // style does not reach the other. Only the other style's own attributes are copied;
        // inherited ones come through the parent.
        auto* copy =
            dynamic_cast<CZRDStyleAttrib*>(GetOrCreateAttrib(entry.first, source->GetClassID()));
        if (copy) {
            copy->CopyValue(*source);
        }
    }
    NotifyChanged();
}

void CZRDStyle::CopyAttribsFrom(IZRStyle* style) {
    auto* other = dynamic_cast<CZRDStyle*>(style);
    if (!other || other == this || !IsAlive()) {
        return;
    }
    Bracket bracket(GetContext());
    bool copied = false;
    for (const auto& entry : AttribMap(other->GetAttribs())) {
        CZRDStyleAttrib* source = entry.second.Get();
        // Asks for an own attribute, so an inherited one is never overwritten in the parent.
        // Unlike CopyFrom, this leaves the name, the parent and attributes under other ids as they
        // are.
        auto* target = dynamic_cast<CZRDStyleAttrib*>(FindAttrib(entry.first, true, true));
        if (source && target && target->CopyValue(*source)) {
            copied = true;
        }
    }
    // The copied values are announced once, for the whole set.
    if (copied) {
        NotifyChanged();
    }
}

void CZRDStyle::CollectReferenced(std::set<CZRDObject*>& objects) {
    size_t steps = 0;
    const size_t bound = ChainBound();
    const CZRDStyleManager* manager = StyleManagerOf(*this);
    const CZRDStyle* default_style = manager ? manager->GetDefaultStyle() : nullptr;
    for (CZRDStyle* s = this; s && steps <= bound; s = s->GetParentStyle(), ++steps) {
        // A style already in the set ends the walk, which counts on its attributes and parents
        // having been collected along with it.
        if (!objects.insert(s).second) {
            return;
        }
        for (const auto& entry : s->GetAttribs()) {
            if (CZRDStyleAttrib* attrib = entry.second.Get()) {
                objects.insert(attrib);
            }
        }
        // Stops below the default style, which is collected only when the walk starts there. For
        // child, base, default the set gains child and base with their attributes.
        if (s->GetParentStyle() == default_style) {
            return;
        }
    }
}

// --- makers -----------------------------------------------------------------------------------

void CZRDStyle::MakePen(CKVPen& pen, int32_t color_id, int32_t line_style_id, int32_t width_id,
                        bool translucent) {
    // Every maker looks up with own_only and create both false, so inherited values count and
    // painting never adds attributes to the style. With only the default attributes, ids 1, 4 and
    // 3 give a black pen of line style 1 and width 1.0.
    const KV_COLOR color = PaintColor(FindAttrib(color_id, false, false), translucent);
    const int32_t line_style = VariantOf(FindAttrib(line_style_id, false, false)).GetAsInt64();
    const double width = VariantOf(FindAttrib(width_id, false, false)).GetAsDouble();
    CKVPen::InitLineStyle(pen, line_style, color, width);
}

void CZRDStyle::MakeBrush(CKVBrush& brush, int32_t fore_id, int32_t back_id, int32_t fill_style_id,
                          bool translucent, const CZRRect* rect) {
    const KV_COLOR fore = PaintColor(FindAttrib(fore_id, false, false), translucent);
    const KV_COLOR back = PaintColor(FindAttrib(back_id, false, false), translucent);
    const int32_t fill_style = VariantOf(FindAttrib(fill_style_id, false, false)).GetAsInt64();
    // The rectangle goes on unchanged, null included.
    CKVBrush::InitFillStyle(brush, fill_style, fore, back, rect);
}

void CZRDStyle::MakeFont(CKVFont& font, int32_t face_id, int32_t size_id, int32_t style_id,
                         int32_t unit_id) {
    const CZRVariant face = VariantOf(FindAttrib(face_id, false, false));
    // Read as a double although the default style stores the size with SetLong.
    const double size = VariantOf(FindAttrib(size_id, false, false)).GetAsDouble();
    const int32_t style = VariantOf(FindAttrib(style_id, false, false)).GetAsInt64();
    const int32_t unit = VariantOf(FindAttrib(unit_id, false, false)).GetAsInt64();
    // The type is checked before GetString is called, so a missing or non-string face gives an
    // empty name.
    const std::u16string text =
        face.GetType() == CZRVariant::kString ? std::u16string(face.GetString()) : u"";
    font = CKVFont(text, size, style, unit);
}

// --- the kernel's default style ---------------------------------------------------------------

namespace hmp::drawing {

namespace {

// Despite the parameter's name, red is in the low byte: opaque red would be 0xFF0000FF. If the id
// already holds an attribute of another class, the cast fails and nothing is set.
void SetColor(CZRDStyle& style, int32_t id, uint32_t argb) {
    if (auto* attrib = dynamic_cast<IZRStyleAttribColor*>(
            style.GetOrCreateAttrib(id, ZR_CLASS_ID(CZRDStyleAttribColor)))) {
        KV_COLOR color;
        // The colour word is 0xAABBGGRR; black and white read the same either way.
        KV_COLOR::FromRGB(color, argb);
        attrib->SetColor(color);
    }
}

// Null when creation fails or the id already holds an attribute that is not a variant; the setters
// below then do nothing.
IZRStyleAttribVariant* Variant(CZRDStyle& style, int32_t id) {
    return dynamic_cast<IZRStyleAttribVariant*>(
        style.GetOrCreateAttrib(id, ZR_CLASS_ID(CZRDStyleAttribVariant)));
}

void SetDouble(CZRDStyle& style, int32_t id, double value) {
    if (IZRStyleAttribVariant* attrib = Variant(style, id)) {
        attrib->SetDouble(value);
    }
}

void SetLong(CZRDStyle& style, int32_t id, int32_t value) {
    if (IZRStyleAttribVariant* attrib = Variant(style, id)) {
        attrib->SetLong(value);
    }
}

}  // namespace

// Calling this again resets the values on the existing attributes instead of adding new ones. A
// new id belongs here too if styles below are to have it: FindAttrib creates an own attribute only
// for ids it finds up the chain.
void FillDefaultAttributes(CZRDStyle& style) {
    constexpr uint32_t kBlack = 0xFF000000;
    constexpr uint32_t kWhite = 0xFFFFFFFF;
    SetColor(style, 1, kBlack);  // line colour
    SetColor(style, 2, kBlack);  // line colour of vector drawings
    SetDouble(style, 3, 1.0);    // line width
    SetLong(style, 4, 1);        // line style: solid
    SetColor(style, 5, kBlack);  // fill foreground
    SetColor(style, 6, kWhite);  // fill background
    SetLong(style, 7, 1);        // fill style: solid
    SetColor(style, 8, kBlack);  // shadow foreground
    SetColor(style, 9, kBlack);  // shadow background
    SetLong(style, 10, 1);       // shadow fill style
    SetDouble(style, 11, 0.0);   // shadow offset
    // About a quarter turn, since 90 degrees is 1.5708 radians.
    SetDouble(style, 12, 1.57);  // shadow angle, radians
    if (IZRStyleAttribVariant* face = Variant(style, 13)) {
        face->SetString(u"Arial");
    }
    SetLong(style, 14, 8);        // font size
    SetLong(style, 15, 0);        // font style bits
    SetLong(style, 16, 3);        // font unit: point
    SetLong(style, 17, 0);        // text-drawing flags
    SetColor(style, 18, kBlack);  // text colour
    SetLong(style, 19, 0);        // drawing flag bits
    SetLong(style, 20, 0);        // the two integers handed to shape figures
    SetLong(style, 21, 0);
}

}  // namespace hmp::drawing
