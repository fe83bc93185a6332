/*
 * Keeps named sets of drawing attributes, keyed by an integer id, where a style can take what it
 * lacks from a base style. Name, base reference and attribute references live in one record, which
 * edits change between BeginChange and EndChange. A lookup tries the style's own map first and
 * then walks the base chain; the pen, brush and font makers build on that lookup. Each style
 * listens to its base and passes messages on, so a change reaches the styles derived from it. Base
 * chains must stay free of loops, so a new base is checked before it is set. The functions at the
 * end fill a style with the built-in values for ids 1 to 19.
 */
#include "ui/grid/grid_control_style.h"

#include <algorithm>

#include "ui/grid/grid_control_style_attrib.h"
#include "ui/grid/grid_control_style_manager.h"

namespace {

// Lets GetAttribs return a reference even when a style has no record to read.
const CZRGridControlStyle::AttribMap& NoAttribs() {
    static const CZRGridControlStyle::AttribMap empty;
    return empty;
}

// The live object of exactly this class, if the kernel has one.
CZRObjectT<GridClassID>* LiveObjectOfClass(CZRGridContext* context, const ClassID* cls) {
    // A null context or a context without a manager counts as "no live object", so the Create
    // functions then build a new one.
    CZRObjectManagerT<GridClassID>* objects = context ? context->GetObjectManager() : nullptr;
    if (!objects) {
        return nullptr;
    }
    for (const auto& entry : objects->GetObjects()) {
        // The class must match exactly: an object of a related class does not count. Objects that
        // are no longer valid are passed over, so a replacement can be created after the earlier
        // one is gone.
        if (entry.second->IsValid() && objects->IsSameClass(entry.second->GetClassID(), cls)) {
            return entry.second;
        }
    }
    return nullptr;
}

// An attribute that is missing or is not a colour falls back to a default-constructed KV_COLOR.
// The bytes are packed with value[1] lowest: 0x12, 0x34, 0x56 in value[1] to value[3] give
// 0x563412. Alpha becomes 128 for half transparent and 255 otherwise, whatever was stored.
KV_COLOR PaintColor(IZRStyleAttrib* attrib, bool half_transparent) {
    const auto* color = dynamic_cast<IZRStyleAttribColor*>(attrib);
    const KV_COLOR stored = color ? color->GetColor() : KV_COLOR();
    // The three colour bytes stay; the alpha is the maker's.
    const uint32_t rgb = static_cast<uint32_t>(stored.value[1]) |
                         (static_cast<uint32_t>(stored.value[2]) << 8) |
                         (static_cast<uint32_t>(stored.value[3]) << 16);
    KV_COLOR out;
    KV_COLOR::FromRGB(out, rgb, half_transparent ? 128 : 255);
    return out;
}

// A missing attribute, or one that holds no variant, yields an empty variant, so the makers need
// no null checks of their own.
CZRVariant VariantOf(IZRStyleAttrib* attrib) {
    const auto* variant = dynamic_cast<IZRStyleAttribVariant*>(attrib);
    return variant ? variant->GetValue() : CZRVariant();
}

}  // namespace

const ClassID* CZRGridControlStyleNotification::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRGridControlStyleNotification);
}

bool CZRGridControlStyleProp::IsEqual(const CZRStateUndoObjectData& other) const {
    // The cast is unchecked: the caller must pass a record of this same type.
    const auto& o = static_cast<const CZRGridControlStyleProp&>(other);
    // The size test has to come before std::equal, which gets only the start of the second range
    // and would run past its end if that map were shorter.
    if (!CZRGridControlObjectProp::IsEqual(other) || name != o.name ||
        base.GetObjectID() != o.base.GetObjectID() || attribs.size() != o.attribs.size()) {
        return false;
    }
    return std::equal(
        attribs.begin(), attribs.end(), o.attribs.begin(), [](const auto& a, const auto& b) {
            // Only ids are compared, not attribute values. Changing the value inside an attribute
            // therefore leaves two style records equal; swapping in another attribute object does
            // not.
            return a.first == b.first && a.second.GetObjectID() == b.second.GetObjectID();
        });
}

void CZRGridControlStyleProp::CopyFrom(const CZRStateUndoObjectData& other) {
    CZRGridControlObjectProp::CopyFrom(other);
    const auto& o = static_cast<const CZRGridControlStyleProp&>(other);
    name = o.name;
    attribs = o.attribs;
    base = o.base;
}

CZRObjectT<GridClassID>* CZRGridControlStyle::Create(CZRGridContext* context) {
    return new CZRGridControlStyle(context);
}

const ClassID* CZRGridControlStyle::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRGridControlStyle);
}

// Hands back the live default style of the context's manager if there is one, so a caller may
// receive a shared object that already carries settings.
CZRObjectT<GridClassID>* CZRGridControlDefaultStyle::Create(CZRGridContext* context) {
    if (auto* existing = LiveObjectOfClass(context, ZR_CLASS_ID(CZRGridControlDefaultStyle))) {
        return existing;
    }
    return new CZRGridControlDefaultStyle(context);
}

const ClassID* CZRGridControlDefaultStyle::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRGridControlDefaultStyle);
}

// Works like the default style's Create: one live object of this class is shared, and a new one is
// made only when none is found.
CZRObjectT<GridClassID>* CZRGridControlCurrentStyle::Create(CZRGridContext* context) {
    if (auto* existing = LiveObjectOfClass(context, ZR_CLASS_ID(CZRGridControlCurrentStyle))) {
        return existing;
    }
    return new CZRGridControlCurrentStyle(context);
}

const ClassID* CZRGridControlCurrentStyle::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRGridControlCurrentStyle);
}

// --- storage ---------------------------------------------------------------------------------

void CZRGridControlStyle::Serialize(CZRArch& archive) {
    CZRGridControlObject::Serialize(archive);
    // The same field order must be kept for storing and loading: base class part, name, base
    // reference, attribute count, then id and reference pairs. Changing one branch without the
    // other makes stored data unreadable.
    auto* record = RecordToSerialize<CZRGridControlStyleProp>(archive);
    CZRObjectManagerT<GridClassID>* objects = GetObjectManager();
    if (!record || !objects) {
        return;
    }
    if (archive.IsStoring()) {
        archive.WriteWString(record->name);
        objects->WriteObjectRef(archive, record->base);
        archive << static_cast<int32_t>(record->attribs.size());
        for (const auto& entry : record->attribs) {
            archive << entry.first;
            objects->WriteObjectRef(archive, entry.second);
        }
        return;
    }
    archive.ReadWString(record->name);
    objects->ReadObjectRef(archive, record->base);
    int32_t count = 0;
    archive >> count;
    // The map is emptied before the count is checked, so a rejected count leaves a failed archive
    // and no attributes, though name and base have already been read.
    record->attribs.clear();
    if (!archive.CheckCount(count, 8)) {
        archive.SetFailed();
        return;
    }
    // The loop also ends once the archive has failed, so a truncated stream does not keep adding
    // entries up to the stated count.
    for (int32_t i = 0; i < count && !archive.IsFailed(); ++i) {
        int32_t id = 0;
        archive >> id;
        // A repeated id reads into the same entry; map nodes stay where they are, as the
        // load's fix-ups need.
        objects->ReadObjectRef(archive, record->attribs[id]);
    }
}

// For styles that may already hold attributes when they are loaded. Serialize only clears the map,
// whereas RemoveAllAttribs also marks the old attribute objects deleted, so it must run first.
void CZRGridControlStyle::SerializeFilledAnew(CZRArch& archive) {
    if (!archive.IsStoring()) {
        RemoveAllAttribs();
    }
    // The qualified call bypasses virtual dispatch; an override that calls this function would
    // otherwise be entered again without end.
    CZRGridControlStyle::Serialize(archive);
}

// --- notifications ---------------------------------------------------------------------------

bool CZRGridControlStyle::OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) {
    // The message is passed on unchanged to this style's own listeners. With C based on B and B
    // based on A, a change in A reaches B and, through B, C.
    BroadcastMessage(message);
    return true;
}

// The message lives on the stack, so listeners may use it only during the call. Callers change the
// record first, so that listeners read the new state.
void CZRGridControlStyle::NotifyChanged() {
    CZRGridControlStyleNotification message(this);
    BroadcastMessage(&message);
}

// Only the style's own attributes go with it; inherited ones belong to styles further down the
// chain. Attributes already deleted are skipped.
void CZRGridControlStyle::OnDelete() {
    for (const auto& entry : GetAttribs()) {
        if (CZRGridControlStyleAttrib* attrib = entry.second.Get(); attrib && attrib->IsAlive()) {
            attrib->MarkDeleted();
        }
    }
}

// Undo and redo can bring back a record with another base, but the listener lists are not part of
// that record, so they are matched to it again here.
void CZRGridControlStyle::OnUndoRedo(int32_t change_code) {
    CZRGridControlObject::OnUndoRedo(change_code);
    SyncListening();
}

// Makes the base in the record the only style this one listens to. Broadcasters that are not
// styles are left alone.
void CZRGridControlStyle::SyncListening() {
    CZRGridControlStyle* base = GetBase();
    const auto broadcasters = GetBroadcasters();  // a copy: leaving a style changes the list
    for (CZRBroadcaster* broadcaster : broadcasters) {
        auto* style = dynamic_cast<CZRGridControlStyle*>(broadcaster);
        if (style && style != base) {
            style->RemoveListener(this);
        }
    }
    if (base) {
        base->AddListener(this);
    }
}

// --- IZRStyle --------------------------------------------------------------------------------

void CZRGridControlStyle::SetName(const std::u16string& name) {
    Modify<CZRGridControlStyleProp>([&name](const auto& p) { return p.name == name; },
                                    [&name](auto& p) { p.name = name; });
}

std::u16string CZRGridControlStyle::GetName() const {
    const auto* record = ReadProp<CZRGridControlStyleProp>();
    return record ? record->name : std::u16string();
}

CZRGridControlStyle* CZRGridControlStyle::GetBase() const {
    const auto* record = ReadProp<CZRGridControlStyleProp>();
    return record ? record->base.Get() : nullptr;
}

IZRStyle* CZRGridControlStyle::GetBaseStyle() const {
    return GetBase();
}

// The reference points into the current record. Code that may alter attributes while looping takes
// a copy of the map first.
const CZRGridControlStyle::AttribMap& CZRGridControlStyle::GetAttribs() const {
    const auto* record = ReadProp<CZRGridControlStyleProp>();
    return record ? record->attribs : NoAttribs();
}

// The walk starts with this style itself, so a style leads to itself, and that is how SetBaseStyle
// refuses a style as its own base. A null argument gives false.
bool CZRGridControlStyle::LeadsTo(const CZRGridControlStyle* style) const {
    // Chains are kept free of loops; the step bound only guards a walk over a broken one.
    size_t steps = 0;
    // A chain without loops cannot hold more styles than the manager has objects, so this bound
    // does not cut a proper chain short. 1024 is the fallback without a manager.
    const size_t bound = GetObjectManager() ? GetObjectManager()->GetObjects().size() + 1 : 1024;
    for (const CZRGridControlStyle* s = this; s && steps <= bound; s = s->GetBase(), ++steps) {
        if (s == style) {
            return true;
        }
    }
    return false;
}

// Null removes the base. An IZRStyle of another implementation, the present base again, or a call
// on a deleted style changes nothing.
void CZRGridControlStyle::SetBaseStyle(IZRStyle* style) {
    auto* base = dynamic_cast<CZRGridControlStyle*>(style);
    if ((style && !base) || base == GetBase() || !IsAlive()) {
        return;
    }
    // A base that leads back here would make every lookup and notification go round forever.
    if (base && base->LeadsTo(this)) {
        return;
    }
    BeginChange();
    // The old base must be left before the record is changed, because GetBase reads the record and
    // would afterwards return the new one.
    if (CZRGridControlStyle* old = GetBase()) {
        old->RemoveListener(this);
    }
    if (auto* record = GetCurrentStateAs<CZRGridControlStyleProp>()) {
        record->base.Assign(base);
    }
    if (base) {
        base->AddListener(this);
    }
    NotifyChanged();
    EndChange();
}

// An existing attribute is returned whatever its class, so attrib_class matters only for a new one
// and callers must check the type they get. A null reference in the map counts as missing and is
// filled. The result is null when the style is deleted, has no manager, or the class is not a
// style attribute class.
IZRStyleAttrib* CZRGridControlStyle::GetOrCreateAttrib(int32_t id, const ClassID* attrib_class) {
    const AttribMap& own = GetAttribs();
    if (const auto found = own.find(id); found != own.end() && !found->second.IsNull()) {
        return found->second.Get();
    }
    CZRObjectManagerT<GridClassID>* objects = GetObjectManager();
    if (!objects || !IsAlive() || !attrib_class ||
        !attrib_class->IsDerivedFrom(ZR_CLASS_ID(CZRGridControlStyleAttrib))) {
        return nullptr;
    }
    BeginChange();
    auto* attrib = dynamic_cast<CZRGridControlStyleAttrib*>(objects->CreateObject(attrib_class));
    if (attrib) {
        if (auto* record = GetCurrentStateAs<CZRGridControlStyleProp>()) {
            record->attribs[id].Assign(attrib);
        }
        // Id and parent are set before NotifyChanged, so listeners meet a fully attached
        // attribute.
        attrib->SetAttribID(id);
        attrib->SetParent(this);
        NotifyChanged();
    }
    // Runs even when the object could not be created, to pair with BeginChange.
    EndChange();
    return attrib;
}

// Affects the style's own entry only; afterwards a lookup of the id can again find the value of a
// base style.
void CZRGridControlStyle::RemoveAttrib(int32_t id) {
    const AttribMap& own = GetAttribs();
    const auto found = own.find(id);
    if (found == own.end()) {
        return;
    }
    BeginChange();
    if (CZRGridControlStyleAttrib* attrib = found->second.Get()) {
        attrib->MarkDeleted();
    }
    if (auto* record = GetCurrentStateAs<CZRGridControlStyleProp>()) {
        record->attribs.erase(id);
    }
    NotifyChanged();
    EndChange();
}

void CZRGridControlStyle::RemoveAllAttribs() {
    // An empty style returns early, so neither a change nor a notification results.
    if (GetAttribs().empty()) {
        return;
    }
    BeginChange();
    if (auto* record = GetCurrentStateAs<CZRGridControlStyleProp>()) {
        for (auto& entry : record->attribs) {
            if (CZRGridControlStyleAttrib* attrib = entry.second.Get()) {
                if (attrib->IsAlive()) {
                    attrib->MarkDeleted();
                }
            }
        }
        record->attribs.clear();
    }
    NotifyChanged();
    EndChange();
}

// Returns the nearest non-null entry, starting with this style. The step bound works as in
// LeadsTo.
CZRGridControlStyleAttrib* CZRGridControlStyle::FindInChain(int32_t id) {
    size_t steps = 0;
    const size_t bound = GetObjectManager() ? GetObjectManager()->GetObjects().size() + 1 : 1024;
    for (CZRGridControlStyle* s = this; s && steps <= bound; s = s->GetBase(), ++steps) {
        const AttribMap& own = s->GetAttribs();
        if (const auto found = own.find(id); found != own.end() && !found->second.IsNull()) {
            return found->second.Get();
        }
    }
    return nullptr;
}

// Example: id 5 is set only in the base. With own_only false the base's own object is returned, so
// writing to it changes the base too. With own_only and instantiate both true, this style gets a
// new attribute of its own. With own_only true alone the result is null. Since the inherited
// attribute is returned first, instantiate has an effect only together with own_only.
IZRStyleAttrib* CZRGridControlStyle::FindAttrib(int32_t id, bool own_only, bool instantiate) {
    const AttribMap& own = GetAttribs();
    if (const auto found = own.find(id); found != own.end() && !found->second.IsNull()) {
        return found->second.Get();
    }
    CZRGridControlStyle* base = GetBase();
    if (!own_only && base) {
        if (CZRGridControlStyleAttrib* inherited = base->FindInChain(id)) {
            return inherited;
        }
    }
    if (instantiate && base) {
        if (CZRGridControlStyleAttrib* inherited = base->FindInChain(id)) {
            // Only the class is taken from the inherited attribute; its value is not copied here,
            // so the caller has to set one.
            return GetOrCreateAttrib(id, inherited->GetClassID());
        }
    }
    return nullptr;
}

void CZRGridControlStyle::CopyFrom(IZRStyle* style) {
    if (auto* other = dynamic_cast<CZRGridControlStyle*>(style)) {
        CopyFrom(*other);
    }
}

// Makes this style a copy with its own attribute objects; later changes to one style's attributes
// do not touch the other's. Nothing happens if either style is deleted or both are the same.
void CZRGridControlStyle::CopyFrom(CZRGridControlStyle& other) {
    if (&other == this || !IsAlive() || !other.IsAlive()) {
        return;
    }
    BeginChange();
    CZRGridControlStyle* base = other.GetBase();
    if (auto* record = GetCurrentStateAs<CZRGridControlStyleProp>()) {
        record->name = other.GetName();
        // A base that leads back here (the other style derives from this one) is not taken.
        if (!base || !base->LeadsTo(this)) {
            record->base.Assign(base);
        }
    }
    // The copy hears its new base, as a style set up with SetBaseStyle would.
    SyncListening();
    // Old attributes go first, so ids the other style lacks do not survive, and each one is made
    // anew with the source's class rather than reused with a different one.
    RemoveAllAttribs();
    // Looping over a copy of the map keeps the iterators valid whatever happens while attributes
    // are created.
    for (const auto& entry : AttribMap(other.GetAttribs())) {
        CZRGridControlStyleAttrib* source = entry.second.Get();
        if (!source) {
            continue;
        }
        auto* copy = dynamic_cast<CZRGridControlStyleAttrib*>(
            GetOrCreateAttrib(entry.first, source->GetClassID()));
        if (copy) {
            copy->CopyValue(*source);
        }
    }
    EndChange();
}

// Unlike CopyFrom, this leaves name, base and the style's other attributes as they are.
void CZRGridControlStyle::CopyAttribsFrom(IZRStyle* style) {
    auto* other = dynamic_cast<CZRGridControlStyle*>(style);
    if (!other || other == this) {
        return;
    }
    BeginChange();
    for (const auto& entry : AttribMap(other->GetAttribs())) {
        CZRGridControlStyleAttrib* source = entry.second.Get();
        auto* target =
            dynamic_cast<CZRGridControlStyleAttrib*>(FindAttrib(entry.first, true, true));
        if (source && target) {
            target->CopyValue(*source);
        }
    }
    EndChange();
}

// Appends to ids without clearing it. For X based on Y based on the default style, the result is
// X, X's attributes, Y, Y's attributes. Nothing is added when the style belongs to a different
// manager than the one passed.
void CZRGridControlStyle::CollectDependencies(std::vector<int32_t>& ids,
                                              const CZRObjectManagerT<GridClassID>* objects) {
    if (!objects || GetObjectManager() != objects) {
        return;
    }
    const CZRGridControlStyle* default_style = nullptr;
    if (auto* manager = dynamic_cast<CZRGridControlStyleManager*>(
            GetObjectManager()->GetManagerByClassID(ZR_CLASS_ID(CZRGridControlStyleManager)))) {
        default_style = manager->GetDefaultStyle();
    }
    // Each style of the chain, up to (not into) the default style.
    size_t steps = 0;
    const size_t bound = objects->GetObjects().size() + 1;
    for (CZRGridControlStyle* s = this; s && steps <= bound; ++steps) {
        ids.push_back(s->GetObjectID());
        for (const auto& entry : s->GetAttribs()) {
            if (!entry.second.IsNull()) {
                ids.push_back(entry.second.GetObjectID());
            }
        }
        s = s->GetBase();
        // The test comes after the step to the base, so a call on the default style itself still
        // lists that style. Without a style manager default_style is null, and the loop simply
        // ends with the chain.
        if (s == default_style) {
            break;
        }
    }
}

// --- makers ----------------------------------------------------------------------------------

void CZRGridControlStyle::MakePen(CKVPen& pen, int32_t color_id, int32_t line_style_id,
                                  int32_t width_id, bool half_transparent) {
    const KV_COLOR color = PaintColor(FindAttrib(color_id, false, false), half_transparent);
    const int32_t line_style = VariantOf(FindAttrib(line_style_id, false, false)).GetAsInt64();
    const double width = VariantOf(FindAttrib(width_id, false, false)).GetAsDouble();
    CKVPen::InitLineStyle(pen, line_style, color, width);
}

// Both colours get the same alpha. rect is handed straight to InitFillStyle.
void CZRGridControlStyle::MakeBrush(CKVBrush& brush, int32_t color1_id, int32_t color2_id,
                                    int32_t fill_style_id, bool half_transparent,
                                    const CZRRect* rect) {
    const KV_COLOR color1 = PaintColor(FindAttrib(color1_id, false, false), half_transparent);
    const KV_COLOR color2 = PaintColor(FindAttrib(color2_id, false, false), half_transparent);
    const int32_t fill_style = VariantOf(FindAttrib(fill_style_id, false, false)).GetAsInt64();
    CKVBrush::InitFillStyle(brush, fill_style, color1, color2, rect);
}

// With the built-in values, ids 13, 14, 15 and 16 give Arial, size 8, style 0, unit 3.
void CZRGridControlStyle::MakeFont(CKVFont& font, int32_t name_id, int32_t size_id,
                                   int32_t style_id, int32_t unit_id) {
    const CZRVariant name = VariantOf(FindAttrib(name_id, false, false));
    const double size = VariantOf(FindAttrib(size_id, false, false)).GetAsDouble();
    const int32_t style = VariantOf(FindAttrib(style_id, false, false)).GetAsInt64();
    const int32_t unit = VariantOf(FindAttrib(unit_id, false, false)).GetAsInt64();
    font = CKVFont(name.GetString(), size, style, unit);
}

// --- default attributes ----------------------------------------------------------------------

namespace hmp::grid {

namespace {

// The alpha left here does not show in pens and brushes, because PaintColor takes only bytes 1 to
// 3 and adds its own.
KV_COLOR Kind1(uint8_t red, uint8_t green, uint8_t blue) {
    KV_COLOR color;  // kind 1, alpha byte 0
    color.value[1] = red;
    color.value[2] = green;
    color.value[3] = blue;
    return color;
}

// If the id already holds an attribute of another kind, the cast fails and that attribute stays as
// it is.
void SetColor(CZRGridControlStyle& style, int32_t id, const KV_COLOR& color) {
    if (auto* attrib = dynamic_cast<IZRStyleAttribColor*>(
            style.GetOrCreateAttrib(id, ZR_CLASS_ID(CZRGridControlStyleAttribColor)))) {
        attrib->SetColor(color);
    }
}

// Null when no attribute can be made or when the id already holds one that is not a variant;
// callers must check.
IZRStyleAttribVariant* Variant(CZRGridControlStyle& style, int32_t id) {
    return dynamic_cast<IZRStyleAttribVariant*>(
        style.GetOrCreateAttrib(id, ZR_CLASS_ID(CZRGridControlStyleAttribVariant)));
}

void SetLong(CZRGridControlStyle& style, int32_t id, int32_t value) {
    if (IZRStyleAttribVariant* attrib = Variant(style, id)) {
        CZRVariant v;
        v.SetLong(value);
        attrib->SetValue(v);
    }
}

void SetDouble(CZRGridControlStyle& style, int32_t id, double value) {
    if (IZRStyleAttribVariant* attrib = Variant(style, id)) {
        CZRVariant v;
        v.SetDouble(value);
        attrib->SetValue(v);
    }
}

}  // namespace

// The ids are the keys later passed to the makers, so a number changed here must change there as
// well. Calling this again reuses the existing attributes and resets their values. No outer change
// bracket is opened, so each newly created attribute is a change and a notification of its own
// unless the caller has opened one.
void FillDefaultAttributes(CZRGridControlStyle& style) {
    const KV_COLOR black = Kind1(0, 0, 0);
    SetColor(style, 1, Kind1(0xDE, 0xDE, 0xDE));  // grid lines
    SetColor(style, 2, black);
    SetDouble(style, 3, 1.0);                     // grid line width
    SetLong(style, 4, 1);                         // grid line style: solid
    SetColor(style, 5, Kind1(0xFF, 0xFF, 0xFF));  // cell background
    SetColor(style, 6, black);
    SetLong(style, 7, 1);  // cell fill style: solid
    SetColor(style, 8, black);
    SetColor(style, 9, black);
    SetLong(style, 10, 1);
    SetDouble(style, 11, 0.0);
    SetDouble(style, 12, 1.57);
    if (IZRStyleAttribVariant* face = Variant(style, 13)) {
        CZRVariant v;
        v.SetString(u"Arial");
        face->SetValue(v);
    }
    SetLong(style, 14, 8);  // font size
    SetLong(style, 15, 0);  // font style: regular
    SetLong(style, 16, 3);  // font unit: points
    SetLong(style, 17, 0);
    SetColor(style, 18, black);  // cell text
    SetLong(style, 19, 0);
}

}  // namespace hmp::grid
