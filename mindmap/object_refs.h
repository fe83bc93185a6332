#pragma once
// References to the mind-map objects, and the reference maps the mind-map managers keep and
// store. A reference accepts only objects of its class (checked by class id, so a record can hold
// one where the class is only declared).

#include <cstdint>
#include <deque>
#include <map>
#include <utility>

#include "framework/kernel/object_ptr.h"
#include "framework/persistence/arch.h"
#include "mindmap/class_ids.h"
#include "model/object_refs.h"

class CQMBranch;
class CQMBranchPos;
class CQMRelation;
class CQMRelationPos;
class CQMAttachedObject;
class CQMAttachedObjectPos;

template <>
bool CZRObjectPtrT<CQMBranch, ql_ClassID>::Accepts(const CZRObjectT<ql_ClassID>* object) const;
template <>
bool CZRObjectPtrT<CQMBranchPos, ql_ClassID>::Accepts(const CZRObjectT<ql_ClassID>* object) const;
template <>
bool CZRObjectPtrT<CQMRelation, ql_ClassID>::Accepts(const CZRObjectT<ql_ClassID>* object) const;
template <>
bool CZRObjectPtrT<CQMRelationPos, ql_ClassID>::Accepts(const CZRObjectT<ql_ClassID>* object) const;
template <>
bool CZRObjectPtrT<CQMAttachedObject, ql_ClassID>::Accepts(
    const CZRObjectT<ql_ClassID>* object) const;
template <>
bool CZRObjectPtrT<CQMAttachedObjectPos, ql_ClassID>::Accepts(
    const CZRObjectT<ql_ClassID>* object) const;

namespace hmp::mindmap {

template <class C>
using Ref = CZRObjectPtrT<C, ql_ClassID>;

// Orders references by object id, as the managers' maps are ordered.
struct ByObjectID {
    bool operator()(const CZRObjectPtr<ql_ClassID>& a, const CZRObjectPtr<ql_ClassID>& b) const {
        return a.GetObjectID() < b.GetObjectID();
    }
};

template <class K, class V>
using RefMap = std::map<Ref<K>, Ref<V>, ByObjectID>;
// Entries with equal keys keep their insertion order.
template <class K, class V>
using RefMultiMap = std::multimap<Ref<K>, Ref<V>, ByObjectID>;

template <class C>
Ref<C> MakeRef(C* object) {
    Ref<C> ref;
    ref.Assign(object);
    return ref;
}

// Same object and same id.
inline bool SameRef(const CZRObjectPtr<ql_ClassID>& a, const CZRObjectPtr<ql_ClassID>& b) {
    return a.GetObject() == b.GetObject() && a.GetObjectID() == b.GetObjectID();
}

template <class Map>
bool SameRefMap(const Map& a, const Map& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (!SameRef(i->first, j->first) || !SameRef(i->second, j->second)) {
            return false;
        }
    }
    return true;
}

// A reference, or a map of them, in a record's field list: compared as SameRef or SameRefMap
// compare (same object and same id), copied by assignment, stored as what it wraps.
template <class T>
struct RefField {
    T& value;

    T& Inner() const { return value; }

    template <class U>
    bool operator==(const RefField<U>& other) const {
        if constexpr (requires { value.GetObjectID(); }) {
            return SameRef(value, other.value);
        } else {
            return SameRefMap(value, other.value);
        }
    }
    template <class U>
    RefField& operator=(const RefField<U>& other) {
        value = other.value;
        return *this;
    }
};

template <class T>
RefField<T> ByRef(T& value) {
    return {value};
}

// The stored form of a map: int32 count, then (key id, value id) pairs in map order, -1 for a
// reference that no longer names its object.
template <class Map>
void StoreRefMap(CZRArch& archive, const CZRObjectManagerT<ql_ClassID>& objects, const Map& map) {
    archive << static_cast<int32_t>(map.size());
    for (const auto& [key, value] : map) {
        objects.WriteObjectRef(archive, key);
        objects.WriteObjectRef(archive, value);
    }
}

// Pairs read from a stored map, held where they are until the load has bound them.
template <class K, class V>
using PendingRefPairs = std::deque<std::pair<Ref<K>, Ref<V>>>;

// Reads one stored map into pending pairs; false (the archive failed) for a damaged count.
template <class K, class V>
bool LoadRefPairs(CZRArch& archive, CZRObjectManagerT<ql_ClassID>& objects,
                  PendingRefPairs<K, V>& pending) {
    int32_t count = 0;
    archive >> count;
    if (!archive.CheckCount(count, 8)) {
        archive.SetFailed();
        return false;
    }
    for (int32_t i = 0; i < count && !archive.IsFailed(); ++i) {
        pending.emplace_back();
        objects.ReadObjectRef(archive, pending.back().first);
        objects.ReadObjectRef(archive, pending.back().second);
    }
    return !archive.IsFailed();
}

// Fills a map from bound pairs; a pair whose key or value names no object of its class is
// dropped, so lookups never meet an entry that points nowhere.
template <class Map, class K, class V>
void FillRefMap(Map& map, PendingRefPairs<K, V>& pending) {
    map.clear();
    // The pairs were stored in key order and the keys' new ids keep the order of the stored
    // ones: each pair mostly goes last. A hint that misses costs only the usual search.
    for (auto& [key, value] : pending) {
        if (!key.IsNull() && !value.IsNull()) {
            map.emplace_hint(map.end(), key, value);
        }
    }
    pending.clear();
}

// The two reference maps a mind-map manager keeps in its record, and the pairs a load reads for
// them until the load has bound them: the codec of the maps in the record's field list.
template <class FirstMap, class SecondMap>
class StoredRefMapPair {
public:
    template <class Map>
    void Store(CZRArch& archive, const CZRObjectManagerT<ql_ClassID>& objects, const Map& map) {
        StoreRefMap(archive, objects, map);
    }
    // Clears the map and reads its stored pairs; a damaged count fails the archive.
    void Load(CZRArch& archive, CZRObjectManagerT<ql_ClassID>& objects, FirstMap& first) {
        first.clear();
        first_.clear();
        LoadRefPairs(archive, objects, first_);
    }
    void Load(CZRArch& archive, CZRObjectManagerT<ql_ClassID>& objects, SecondMap& second) {
        second.clear();
        second_.clear();
        LoadRefPairs(archive, objects, second_);
    }
    // The references are bound now: the maps can be ordered by the objects' new ids.
    void Bind(FirstMap& first, SecondMap& second) {
        if (!first_.empty()) {
            FillRefMap(first, first_);
        }
        if (!second_.empty()) {
            FillRefMap(second, second_);
        }
    }
    void Clear() {
        first_.clear();
        second_.clear();
    }

private:
    template <class Map>
    using Pending = std::deque<std::pair<typename Map::key_type, typename Map::mapped_type>>;

    Pending<FirstMap> first_;
    Pending<SecondMap> second_;
};

// Removes the first entry under key whose value has the id; true when one was removed.
template <class K, class V>
bool EraseEntry(RefMultiMap<K, V>& map, const Ref<K>& key, int32_t value_id) {
    const auto [first, last] = map.equal_range(key);
    for (auto it = first; it != last; ++it) {
        if (it->second.GetObjectID() == value_id) {
            map.erase(it);
            return true;
        }
    }
    return false;
}

}  // namespace hmp::mindmap
