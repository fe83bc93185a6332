#pragma once
// A record's stored form, written and read through its field list (record_fields.h), so that a
// field added to the list is saved and loaded with the others.
//
// Fields are stored in list order: numbers and flags as the archive writes them, texts as wide
// strings, object references as ids, sequences of references as a count and ids, sequences and
// sets of int32 as a count and values. A field wrapper with StoreTo(archive) and
// LoadFrom(archive, version) stores itself; a wrapper with Inner() is stored as what it wraps.
// Anything else goes to the caller's extra codec, and a field nothing can store does not build:
// it must be marked Unsaved.

#include <climits>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/kernel/object_manager.h"
#include "framework/kernel/record_fields.h"
#include "framework/persistence/arch.h"

namespace hmp::framework {

// The codec of a list without fields of its own kinds.
struct NoExtraFields {};

// The object side of a record that holds no object references: every field is read.
struct NoObjectRefs {
    int32_t GetLoadedFormatVersion() const { return INT32_MAX; }
};

namespace record_detail {

template <class T>
struct IsSince : std::false_type {};
template <class F>
struct IsSince<SinceField<F>> : std::true_type {};
template <class T>
struct IsSinceOr : std::false_type {};
template <class F, class V>
struct IsSinceOr<SinceOrField<F, V>> : std::true_type {};
template <class T>
struct IsUnsaved : std::false_type {};
template <class F>
struct IsUnsaved<UnsavedField<F>> : std::true_type {};
template <class T>
struct IsFinite : std::false_type {};
template <class D>
struct IsFinite<FiniteField<D>> : std::true_type {};

template <class T>
struct IsInt32Sequence : std::false_type {};
template <>
struct IsInt32Sequence<std::vector<int32_t>> : std::true_type {};
template <>
struct IsInt32Sequence<std::set<int32_t>> : std::true_type {};

template <class T>
concept ObjectRef = requires(const T& r) {
    r.GetObjectID();
};
template <class T>
struct IsObjectRefVector : std::false_type {};
template <class E, class A>
struct IsObjectRefVector<std::vector<E, A>> : std::bool_constant<ObjectRef<E>> {};
template <class T>
concept ObjectRefVector = IsObjectRefVector<T>::value;

template <class Objects, class Extra, class F>
void StoreField(CZRArch& archive, const Objects& objects, Extra& extra, const F& f) {
    using V = std::remove_cvref_t<F>;
    if constexpr (IsUnsaved<V>::value) {
        // Rebuilt on load.
    } else if constexpr (IsBanded<V>::value) {
        archive << f.value;
    } else if constexpr (requires { f.StoreTo(archive); }) {
        f.StoreTo(archive);
    } else if constexpr (requires { f.Inner(); }) {
        StoreField(archive, objects, extra, f.Inner());
    } else if constexpr (std::is_same_v<V, std::u16string>) {
        archive.WriteWString(f);
    } else if constexpr (std::is_arithmetic_v<V>) {
        archive << f;
    } else if constexpr (ObjectRef<V>) {
        objects.WriteObjectRef(archive, f);
    } else if constexpr (ObjectRefVector<V>) {
        objects.WriteObjectRefList(archive, f);
    } else if constexpr (IsInt32Sequence<V>::value) {
        archive << static_cast<int32_t>(f.size());
        for (int32_t value : f) {
            archive << value;
        }
    } else {
        extra.Store(archive, objects, f);
    }
}

template <class Objects, class Extra, class F>
void LoadField(CZRArch& archive, Objects& objects, Extra& extra, int32_t version, F&& f) {
    using V = std::remove_cvref_t<F>;
    if constexpr (IsUnsaved<V>::value) {
    } else if constexpr (IsSince<V>::value) {
        if (version >= f.version) {
            LoadField(archive, objects, extra, version, f.Inner());
        }
    } else if constexpr (IsSinceOr<V>::value) {
        if (version >= f.version) {
            LoadField(archive, objects, extra, version, f.Inner());
        } else {
            f.Inner() = f.fallback;
        }
    } else if constexpr (IsFinite<V>::value) {
        archive >> f.value;
        if (!std::isfinite(f.value)) {
            f.value = 0.0;
        }
    } else if constexpr (IsBanded<V>::value) {
        archive >> f.value;
    } else if constexpr (requires { f.LoadFrom(archive, version); }) {
        f.LoadFrom(archive, version);
    } else if constexpr (requires { f.Inner(); }) {
        LoadField(archive, objects, extra, version, f.Inner());
    } else if constexpr (std::is_same_v<V, std::u16string>) {
        archive.ReadWString(f);
    } else if constexpr (std::is_arithmetic_v<V>) {
        archive >> f;
    } else if constexpr (ObjectRef<V>) {
        objects.ReadObjectRef(archive, f);
    } else if constexpr (ObjectRefVector<V>) {
        objects.ReadObjectRefList(archive, f);
    } else if constexpr (IsInt32Sequence<V>::value) {
        int32_t count = 0;
        archive >> count;
        f.clear();
        if (!archive.CheckCount(count, 4)) {
            archive.SetFailed();
            return;
        }
        for (int32_t i = 0; i < count; ++i) {
            int32_t value = 0;
            archive >> value;
            f.insert(f.end(), value);
        }
    } else {
        extra.Load(archive, objects, f);
    }
}

}  // namespace record_detail

// Writes every stored field of the list, in order.
template <class Objects, class List, class Extra = NoExtraFields>
void StoreFields(CZRArch& archive, const Objects& objects, const List& fields,
                 Extra&& extra = Extra{}) {
    std::apply(
        [&](const auto&... f) { (record_detail::StoreField(archive, objects, extra, f), ...); },
        fields);
}

// Reads every stored field of the list, in order, as the loaded format version holds them.
template <class Objects, class List, class Extra = NoExtraFields>
void LoadFields(CZRArch& archive, Objects& objects, List&& fields, Extra&& extra = Extra{}) {
    const int32_t version = objects.GetLoadedFormatVersion();
    std::apply(
        [&](auto&... f) { (record_detail::LoadField(archive, objects, extra, version, f), ...); },
        fields);
}

// Stores or loads, as the archive goes.
template <class Objects, class List, class Extra = NoExtraFields>
void SerializeFields(CZRArch& archive, Objects& objects, List&& fields, Extra&& extra = Extra{}) {
    if (archive.IsStoring()) {
        StoreFields(archive, objects, fields, extra);
    } else {
        LoadFields(archive, objects, fields, extra);
    }
}

}  // namespace hmp::framework
