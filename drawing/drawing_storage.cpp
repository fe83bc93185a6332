/*
 * Keeps an ordered list of drawing references that is cheap to change at both ends and quick to
 * search, and builds the container operations on it. CZRDDrawingList holds the references in a
 * vector with free slots at the front, beside an optional table from drawing to position. That
 * table is derived from the references: it is dropped when it cannot be mended and built again by
 * a later Find. CZRDDrawingStorage reads through GetListState and edits through ChangeList, which
 * ends each edit with OnListChanged; loading fills the references directly and then calls
 * OnListChanged itself.
 */
#include "drawing/drawing_storage.h"

#include "drawing/layout_generation.h"

#include <algorithm>
#include <utility>

#include "drawing/context.h"
#include "drawing/drawing.h"
#include "framework/kernel/cached_cast.h"
#include "framework/kernel/pointer_index.h"

namespace {

// Shorter lists are searched directly.
constexpr size_t kLookupMinimum = 16;

// An empty reference that still carries an object id, as a load leaves it until the object is
// bound.
bool IsUnbound(const CZRDDrawingRef& ref) {
    return !ref && ref.GetObjectID() != -1;
}

// Drawing to key, in one flat table: a list of a whole chart holds thousands of drawings.
using DrawingKeys = hmp::framework::PointerIndexT<int64_t>;

}  // namespace

// The position of a drawing's reference is its key minus base. Changes at either end shift
// base; changes inside mend the keys on the shorter side.
struct CZRDDrawingList::Lookup {
    DrawingKeys keys;
    // After one insert at the front base is -1: the new drawing has key -1 and position -1 - (-1)
    // = 0, and the old first one, still with key 0, has position 1.
    int64_t base = 0;
    // Some drawing is listed twice: the keys name first positions, and changes drop the
    // lookup instead of mending it.
    bool repeats = false;
};

CZRDDrawingList::CZRDDrawingList() noexcept = default;

// A copy holds the same references at the same positions, so it takes over the lookup: the
// list copied from is usually the record an undo step keeps, and builds one again if asked.
CZRDDrawingList::CZRDDrawingList(const CZRDDrawingList& other)
    : slots_(other.begin(), other.end()), lookup_(std::move(other.lookup_)) {}

// Assigning a vector from its own range is not allowed, hence the self test. The copy takes no
// free front slots along, so head_ returns to 0.
CZRDDrawingList& CZRDDrawingList::operator=(const CZRDDrawingList& other) {
    if (this != &other) {
        slots_.assign(other.begin(), other.end());
        head_ = 0;
        lookup_ = std::move(other.lookup_);
    }
    return *this;
}

// The source's head_ must be zeroed along with its slots: size() subtracts it from slots_.size(),
// and a leftover value over an empty vector would wrap round to a huge count.
CZRDDrawingList::CZRDDrawingList(CZRDDrawingList&& other) noexcept
    : slots_(std::move(other.slots_)),
      head_(std::exchange(other.head_, 0)),
      lookup_(std::move(other.lookup_)) {
    other.slots_.clear();
}

CZRDDrawingList& CZRDDrawingList::operator=(CZRDDrawingList&& other) noexcept {
    if (this != &other) {
        slots_ = std::move(other.slots_);
        head_ = std::exchange(other.head_, 0);
        lookup_ = std::move(other.lookup_);
        other.slots_.clear();
    }
    return *this;
}

// Defined here because unique_ptr needs the complete Lookup to destroy it.
CZRDDrawingList::~CZRDDrawingList() = default;

// True when lookup_ can be used. One that exists already serves on even if the list has shrunk
// below the minimum. Being a mutable cache, it is written by const searches too, so two threads
// must not search one list without a lock.
bool CZRDDrawingList::EnsureLookup() const {
    if (lookup_) {
        return true;
    }
    if (size() < kLookupMinimum) {
        return false;
    }
    auto lookup = std::make_unique<Lookup>();
    lookup->keys.Reserve(size());
    // From the back, so that a repeated drawing keeps its first position.
    for (size_t i = size(); i-- > 0;) {
        const CZRDDrawingRef& ref = (*this)[i];
        // A drawing bound later would be missing from the table and be reported absent, so the
        // half-built lookup is thrown away.
        if (IsUnbound(ref)) {
            return false;
        }
        if (const CZRDDrawing* drawing = ref.Get()) {
            // For A, B, A the walk enters A at 2 and B at 1, then overwrites A with 0. References
            // that are empty with id -1 get no key but still take up a position.
            auto [key, fresh] = lookup->keys.TryEmplace(drawing, static_cast<int64_t>(i));
            if (!fresh) {
                *key = static_cast<int64_t>(i);
                lookup->repeats = true;
            }
        }
    }
    lookup_ = std::move(lookup);
    return true;
}

void CZRDDrawingList::DropLookup() const {
    lookup_.reset();
}

int32_t CZRDDrawingList::Find(const CZRDDrawing* drawing) const {
    if (!drawing) {
        return -1;
    }
    if (EnsureLookup()) {
        const int64_t* key = lookup_->keys.FindPlace(drawing);
        return key == nullptr ? -1 : static_cast<int32_t>(*key - lookup_->base);
    }
    // Short lists and lists with an unbound reference are walked. Stopping at the first match
    // gives the same answer as the lookup when a drawing is repeated.
    for (size_t i = 0; i < size(); ++i) {
        if ((*this)[i].Get() == drawing) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// Leaves as many free slots in front as there are references, at least 8, so repeated inserts at
// the front stay cheap on average. 20 references move to slots 20 to 39 with head_ = 20. Positions
// do not change, so the lookup stays right.
void CZRDDrawingList::Regrow() {
    const size_t count = size();
    const size_t room = std::max<size_t>(count, 8);
    std::vector<CZRDDrawingRef> grown;
    grown.reserve(room + count);
    grown.resize(room);
    grown.insert(grown.end(), begin(), end());
    slots_.swap(grown);
    head_ = room;
}

// Shifts the shorter side. With 10 references, index 4 moves the 4 before it and index 5 the 5
// after it. An index beyond the end appends.
void CZRDDrawingList::insert(size_t index, const CZRDDrawingRef& ref) {
    const size_t count = size();
    index = std::min(index, count);
    const CZRDDrawing* drawing = ref.Get();
    // The table has one key per drawing, so it cannot take in a second place for the same one, nor
    // a reference to be bound later. The test must come before the mending below, which relies on
    // the keys being unique.
    if (lookup_ && (lookup_->repeats || IsUnbound(ref) ||
                    (drawing && lookup_->keys.FindPlace(drawing) != nullptr))) {
        DropLookup();
    }
    if (index < count - index) {
        // The references before the new one move one slot to the front.
        if (head_ == 0) {
            Regrow();
        }
        --head_;
        for (size_t i = 0; i < index; ++i) {
            slots_[head_ + i] = slots_[head_ + i + 1];
        }
        slots_[head_ + index] = ref;
        if (lookup_) {
            // Lowering base raises all positions by one, which is right for the references after
            // the new one. Those before it keep their positions, so their keys go down by one as
            // well.
            --lookup_->base;
            for (size_t i = 0; i < index; ++i) {
                if (const CZRDDrawing* moved = (*this)[i].Get()) {
                    // The drawing has its key already, so TryEmplace only finds it and the 0 is
                    // not stored.
                    --*lookup_->keys.TryEmplace(moved, 0).first;
                }
            }
        }
    } else {
        slots_.insert(slots_.begin() + static_cast<std::ptrdiff_t>(head_ + index), ref);
        if (lookup_) {
            for (size_t i = index + 1; i <= count; ++i) {
                if (const CZRDDrawing* moved = (*this)[i].Get()) {
                    ++*lookup_->keys.TryEmplace(moved, 0).first;
                }
            }
        }
    }
    // Done last, when base has its final value. An empty reference takes a slot but no key.
    if (lookup_ && drawing) {
        lookup_->keys.Set(drawing, lookup_->base + static_cast<int64_t>(index));
    }
}

void CZRDDrawingList::erase(size_t index) {
    const size_t count = size();
    if (index >= count) {
        return;
    }
    // With a drawing listed twice, erasing its key would hide the other place, and the loops below
    // would shift one key twice.
    if (lookup_ && lookup_->repeats) {
        DropLookup();
    }
    // The key has to go while the reference is still in its slot; the shift below overwrites it.
    if (lookup_) {
        if (const CZRDDrawing* drawing = (*this)[index].Get()) {
            lookup_->keys.Erase(drawing);
        }
    }
    if (index < count - 1 - index) {
        // The references before the erased one move one slot to the back.
        for (size_t i = index; i > 0; --i) {
            slots_[head_ + i] = slots_[head_ + i - 1];
        }
        // The vacated slot must not go on referring to its drawing; it is now free room for a
        // later insert at the front.
        slots_[head_] = CZRDDrawingRef();
        ++head_;
        if (lookup_) {
            // The mirror of insert: raising base lowers all positions, and raising the keys before
            // the gap keeps those in place.
            ++lookup_->base;
            for (size_t i = 0; i < index; ++i) {
                if (const CZRDDrawing* moved = (*this)[i].Get()) {
                    ++*lookup_->keys.TryEmplace(moved, 0).first;
                }
            }
        }
    } else {
        slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(head_ + index));
        if (lookup_) {
            for (size_t i = index; i + 1 < count; ++i) {
                if (const CZRDDrawing* moved = (*this)[i].Get()) {
                    --*lookup_->keys.TryEmplace(moved, 0).first;
                }
            }
        }
    }
    // Only free front slots are left, so they are given up and the list starts afresh.
    if (head_ == slots_.size()) {
        slots_.clear();
        head_ = 0;
    }
}

void CZRDDrawingList::clear() {
    slots_.clear();
    head_ = 0;
    DropLookup();
}

// The reader gets the raw vector and would take free front slots for references, so they are
// removed first. What it writes bypasses insert and erase, so the lookup goes too.
std::vector<CZRDDrawingRef>& CZRDDrawingList::ForReading() {
    slots_.erase(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(head_));
    head_ = 0;
    DropLookup();
    return slots_;
}

// The answer of dynamic_cast, kept per dynamic type: every list change sets references.
template <>
bool CZRDDrawingRef::Accepts(const CZRObjectT<const ClassID*>* object) const {
    return hmp::framework::CachedCast<const CZRDDrawing>(object) != nullptr;
}

// Comparing ids, not pointers, makes a reference that still waits to be bound equal to a bound one
// with the same id.
bool CZRDDrawingStorageProp::IsEqualList(const CZRDDrawingStorageProp& other) const {
    return std::equal(drawings.begin(), drawings.end(), other.drawings.begin(),
                      other.drawings.end(), [](const CZRDDrawingRef& a, const CZRDDrawingRef& b) {
                          return a.GetObjectID() == b.GetObjectID();
                      });
}

const ClassID* CZRDDrawingStorage::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRDDrawingStorage);
}

// Counts all references, also empty ones and those to deleted drawings, so it can exceed the size
// of GetDrawings().
int32_t CZRDDrawingStorage::GetCount() const {
    const CZRDDrawingStorageProp* list = GetListState();
    return list ? static_cast<int32_t>(list->drawings.size()) : 0;
}

// Null may also come back for an index in range, when the reference there is empty.
CZRDDrawing* CZRDDrawingStorage::GetAt(int32_t index) const {
    const CZRDDrawingStorageProp* list = GetListState();
    if (!list || index < 0 || index >= static_cast<int32_t>(list->drawings.size())) {
        return nullptr;
    }
    return list->drawings[static_cast<size_t>(index)].Get();
}

CZRDDrawing* CZRDDrawingStorage::FindByClass(const ClassID* record) const {
    const CZRDDrawingStorageProp* list = GetListState();
    if (!list) {
        return nullptr;
    }
    for (const CZRDDrawingRef& ref : list->drawings) {
        if (ref && ref->GetClassID() == record) {
            return ref.Get();
        }
    }
    return nullptr;
}

int32_t CZRDDrawingStorage::IndexOf(const CZRDDrawing* drawing) const {
    const CZRDDrawingStorageProp* list = GetListState();
    return list ? list->drawings.Find(drawing) : -1;
}

bool IsLiveDrawingRef(const CZRDDrawingRef& ref) {
    return ref && ref->IsAlive();
}

std::vector<CZRDDrawing*> CZRDDrawingStorage::GetDrawings() const {
    std::vector<CZRDDrawing*> drawings;
    ForEachDrawing([&drawings](CZRDDrawing* drawing) { drawings.push_back(drawing); });
    return drawings;
}

// Leaving early on an empty list avoids asking for a record to change and reporting a change that
// did not happen.
void CZRDDrawingStorage::Clear() {
    if (IsEmpty()) {
        return;
    }
    ChangeList([](CZRDDrawingList& drawings) { drawings.clear(); });
}

// Refusing a drawing already present keeps positions unique, which lets the lookup be mended
// instead of dropped.
void CZRDDrawingStorage::Add(CZRDDrawing* drawing) {
    if (!drawing || IndexOf(drawing) >= 0) {
        return;
    }
    ChangeList([drawing](CZRDDrawingList& drawings) { drawings.emplace_back(drawing); });
}

void CZRDDrawingStorage::AddAtBack(CZRDDrawing* drawing) {
    if (!drawing || IndexOf(drawing) >= 0) {
        return;
    }
    ChangeList(
        [drawing](CZRDDrawingList& drawings) { drawings.insert(0, CZRDDrawingRef(drawing)); });
}

bool CZRDDrawingStorage::Remove(CZRDDrawing* drawing) {
    const int32_t index = IndexOf(drawing);
    if (index < 0) {
        return false;
    }
    ChangeList([index](CZRDDrawingList& drawings) { drawings.erase(static_cast<size_t>(index)); });
    return true;
}

void CZRDDrawingStorage::SendToBack(CZRDDrawing* drawing) {
    const int32_t index = IndexOf(drawing);
    if (index <= 0) {
        return;
    }
    MoveTo(drawing, 0);
}

void CZRDDrawingStorage::BringToFront(CZRDDrawing* drawing) {
    const int32_t index = IndexOf(drawing);
    if (index < 0 || index == GetCount() - 1) {
        return;
    }
    MoveTo(drawing, GetCount() - 1);
}

// The index is the position after the move. In A B C D, moving A to 2 first leaves B C D and then
// gives B C A D.
void CZRDDrawingStorage::MoveTo(CZRDDrawing* drawing, int32_t index) {
    const int32_t from = IndexOf(drawing);
    if (index < 0 || index >= GetCount() || from < 0 || from == index) {
        return;
    }
    ChangeList([from, index](CZRDDrawingList& drawings) {
        // The positions were found in the record for reading, before the bracket opened, so they
        // are tested again against the record being changed.
        if (static_cast<size_t>(from) >= drawings.size() ||
            static_cast<size_t>(index) >= drawings.size()) {
            return;
        }
        // Taken by value, because erase overwrites or destroys the slot it comes from.
        const CZRDDrawingRef moved = drawings[static_cast<size_t>(from)];
        drawings.erase(static_cast<size_t>(from));
        drawings.insert(static_cast<size_t>(index), moved);
    });
}

std::vector<CZRDZoneRef> CZRDDrawingStorage::CollectZonesInRect(const CZRRect& rect) {
    std::vector<CZRDZoneRef> zones;
    const std::vector<CZRDDrawing*> drawings = GetDrawings();
    for (auto it = drawings.rbegin(); it != drawings.rend(); ++it) {
        std::vector<CZRDZoneRef> found = (*it)->CollectZonesInRect(rect);
        zones.insert(zones.end(), found.begin(), found.end());
    }
    return zones;
}

CZRDActiveZone* CZRDDrawingStorage::HitTest(const CZRPoint& point) {
    // A copy of the live drawings, so deleted ones are not asked, and the walk does not depend on
    // the list staying unchanged.
    const std::vector<CZRDDrawing*> drawings = GetDrawings();
    for (auto it = drawings.rbegin(); it != drawings.rend(); ++it) {
        if (CZRDActiveZone* hit = (*it)->HitTest(point)) {
            return hit;
        }
    }
    return nullptr;
}

void CZRDDrawingStorage::SerializeList(CZRArch& archive,
                                       CZRObjectManagerT<const ClassID*>* objects) {
    if (archive.IsStoring()) {
        const CZRDDrawingStorageProp* list = GetListState();
        if (!list || !objects) {
            // The count is written even without a list, so that a reader finds a valid empty list
            // at this place.
            archive << int32_t{0};
            return;
        }
        archive << static_cast<int32_t>(list->drawings.size());
        for (const CZRDDrawingRef& ref : list->drawings) {
            objects->WriteObjectRef(archive, ref);
        }
        return;
    }
    CZRDDrawingStorageProp* list = GetListStateForChange();
    if (!list || !objects) {
        // The count and ids stay unread here, so the archive is marked failed rather than read on
        // from the wrong place.
        archive.SetFailed();
        return;
    }
    objects->ReadObjectRefList(archive, list->drawings.ForReading());
    OnListChanged();
}

void CZRDDrawingStorage::OnListChanged() {
    hmp::drawing::BumpLayoutGeneration(static_cast<const CZRDDrawingStorage*>(this));
}

// Takes the first drawing anew each round, since one Delete may remove more than one. The guard
// allows one round more than the starting count, so a Delete that returns true without shrinking
// the list cannot loop for ever.
void CZRDDrawingStorage::DeleteEach(CZRDContext* context) {
    hmp::drawing::UpdateBracket bracket(context);
    for (int32_t guard = GetCount(); !IsEmpty() && guard >= 0; --guard) {
        CZRDDrawing* first = GetAt(0);
        if (!first || !Delete(first)) {
            // The qualified name bypasses overrides, so an overriding Clear that itself uses
            // DeleteEach cannot recurse.
            CZRDDrawingStorage::Clear();
        }
    }
}
