/*
 * Implements the base of the drawing objects, whose undo state holds a parent reference, and the
 * layout generation counter with its record of named changes. Deleting, undoing or redoing an
 * object names it in that record and switches its listening to match. Destroying one uses the
 * unnamed form, which empties the record. A cache remembers a generation and later asks
 * ChangesSince what to refresh, or learns that it must start over.
 */
#include "drawing/object.h"

#include "drawing/layout_generation.h"
#include "framework/kernel/cached_cast.h"

#include <algorithm>
#include <vector>

bool CZRDObjectProp::IsEqual(const CZRStateUndoObjectData& other) const {
    const auto* prop = dynamic_cast<const CZRDObjectProp*>(&other);
    return prop && parent.GetObjectID() == prop->parent.GetObjectID();
}

void CZRDObjectProp::CopyFrom(const CZRStateUndoObjectData& other) {
    if (const auto* prop = dynamic_cast<const CZRDObjectProp*>(&other)) {
        parent = prop->parent;
    }
}

CZRDObject::CZRDObject(CZRDContext* context)
    : CZRObject_RTTIObject(context),
      CZRStateUndoObject(context ? context->GetUndoManager() : nullptr) {}

// The unnamed form fits here because naming the object would leave the address of a destroyed
// object in the record.
CZRDObject::~CZRDObject() {
    // Caches may hold this object's address.
    hmp::drawing::BumpLayoutGeneration();
}

const ClassID* CZRDObject::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRDObject);
}

CZRDContext* CZRDObject::GetContext() const {
    // Drawing objects are only ever made with a drawing context (see hmp::drawing::MakeObject).
    return static_cast<CZRDContext*>(CZRObject_RTTIObject::GetContext());
}

CZRDObject* CZRDObject::GetParent() const {
    const auto* prop = ReadStateAs<CZRDObjectProp>();
    return prop ? prop->parent.Get() : nullptr;
}

// Tests the object itself first, then its parents. After 4096 steps, as in a chain that loops, the
// answer is false.
bool CZRDObject::IsTemporaryPart() const {
    // No sound chain is longer than the kernel; a damaged one must not hang the walk.
    int guard = 0;
    for (const CZRDObject* object = this; object && guard < 4096; object = object->GetParent()) {
        if (object->IsTemporaryDrawing()) {
            return true;
        }
        ++guard;
    }
    return false;
}

template <>
bool CZRDObjectRef::Accepts(const CZRObjectT<const ClassID*>* object) const {
    return hmp::framework::CachedCast<const CZRDObject>(object) != nullptr;
}

// Opens no update of its own, unlike the layer setters.
void CZRDObject::SetParent(CZRDObject* parent) {
    if (auto* prop = GetCurrentStateAs<CZRDObjectProp>()) {
        prop->parent.Assign(parent);
    }
}

void CZRDObject::Serialize(CZRArch& archive) {
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    if (archive.IsStoring()) {
        const auto* prop = ReadStateAs<CZRDObjectProp>();
        if (objects && prop) {
            objects->WriteObjectRef(archive, prop->parent);
        } else {
            // Without a manager or state, -1 fills the place of the reference; the reading side
            // likewise takes one value and drops it, so the fields that follow stay in step.
            archive << int32_t{-1};
        }
        return;
    }
    auto* prop = GetCurrentStateAs<CZRDObjectProp>();
    if (objects && prop) {
        objects->ReadObjectRef(archive, prop->parent);
    } else {
        int32_t ignored = -1;
        archive >> ignored;
    }
}

std::unique_ptr<CZRStateUndoObjectData> CZRDObject::CreateStateData() const {
    return std::make_unique<CZRDObjectProp>();
}

void CZRDObject::OnDelete() {
    hmp::drawing::BumpLayoutGeneration(this);
    EnableListening(false);
}

// Mirrors OnDelete: an object that comes back listens again, one that goes away stops. Other codes
// just record the change.
void CZRDObject::OnUndoRedo(int32_t change_code) {
    hmp::drawing::BumpLayoutGeneration(this);
    if (change_code == kCameBack) {
        EnableListening(true);
    } else if (change_code == kWentAway) {
        EnableListening(false);
    }
}

namespace hmp::drawing {

namespace {

// Named changes kept at most; past that the record starts over.
constexpr size_t kMaxNamedChanges = size_t{1} << 14;

uint64_t g_layout_generation = 0;
// Every change after this generation is in g_named_changes.
uint64_t g_named_since = 0;
// Never destroyed: objects that outlive it at exit still report their changes.
std::vector<NamedChange>& g_named_changes = *new std::vector<NamedChange>();

}  // namespace

uint64_t LayoutGeneration() {
    return g_layout_generation;
}

void BumpLayoutGeneration() {
    ++g_layout_generation;
    g_named_changes.clear();
    // If this call moves the generation from 7 to 8, a cache built at 7 is told to start over,
    // while one built at 8 gets an empty range.
    g_named_since = g_layout_generation;
}

void BumpLayoutGeneration(const void* changed) {
    ++g_layout_generation;
    // Repeated changes of one object share the last entry, moved to the newest generation. The
    // entries stay in ascending order, which the binary search in ChangesSince relies on.
    if (!g_named_changes.empty() && g_named_changes.back().object == changed) {
        g_named_changes.back().generation = g_layout_generation;
    } else if (g_named_changes.size() >= kMaxNamedChanges) {
        g_named_changes.clear();
        // The current change is not stored, but raising the limit to its generation makes older
        // caches start over, so none misses it.
        g_named_since = g_layout_generation;
    } else {
        g_named_changes.push_back(NamedChange{g_layout_generation, changed});
    }
}

// With entries at generations 3, 5 and 8, a `since` of 5 yields just the one at 8. The pointers
// lead into the record itself, so use them before the next change is reported. On false, neither
// is set.
bool ChangesSince(uint64_t since, const NamedChange** first, const NamedChange** last) {
    if (since < g_named_since) {
        return false;
    }
    const NamedChange* begin = g_named_changes.data();
    const NamedChange* end = begin + g_named_changes.size();
    *first = std::upper_bound(begin, end, since, [](uint64_t generation, const NamedChange& c) {
        return generation < c.generation;
    });
    *last = end;
    return true;
}

}  // namespace hmp::drawing
