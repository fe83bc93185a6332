#pragma once
// Field lists of undo records. A record names every field once, in a static Fields(record) that
// returns FieldList(...); its IsEqual and CopyFrom walk that list, so a field added there takes
// part in comparison and copy together, and a field left out is missed by both alike.
//
// In a list, a double wrapped in Band(...) compares within the model's tolerance; an object
// reference, or a sequence of them, compares by object id; everything else compares with ==.
// Copies assign.
//
// The list is also the record's stored form (record_storage.h): the fields are written in list
// order. Since(version, field) marks a field older files do not hold, Unsaved(field) one that is
// rebuilt after a load instead of stored, Finite(field) a double that loads as 0 when it is no
// number. These marks change neither comparison nor copy.

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>

#include "framework/services/numeric.h"

namespace hmp::framework {

// A double compared within the tolerance.
template <class D>
struct Banded {
    D& value;
};

template <class D>
Banded<D> Band(D& value) {
    return {value};
}

// A field stored from the given format version on; older files leave it as it is, or set the
// fallback when one is given.
template <class F>
struct SinceField {
    F field;
    int32_t version;
    F& Inner() { return field; }
    const F& Inner() const { return field; }
};
template <class F, class V>
struct SinceOrField {
    F field;
    int32_t version;
    V fallback;
    F& Inner() { return field; }
    const F& Inner() const { return field; }
};

template <class F>
SinceField<F> Since(int32_t version, F&& field) {
    return {std::forward<F>(field), version};
}
template <class F, class V>
SinceOrField<F, V> Since(int32_t version, F&& field, V fallback) {
    return {std::forward<F>(field), version, fallback};
}

// A field left out of the stored form: a load rebuilds it.
template <class F>
struct UnsavedField {
    F field;
    F& Inner() { return field; }
    const F& Inner() const { return field; }
};

template <class F>
UnsavedField<F> Unsaved(F&& field) {
    return {std::forward<F>(field)};
}

// A double that loads as 0 when the stored value is not finite.
template <class D>
struct FiniteField {
    D& value;
    D& Inner() const { return value; }
};

template <class D>
FiniteField<D> Finite(D& value) {
    return {value};
}

// References to the fields, in order (a Band is held by value, the rest by reference).
template <class... Fields>
std::tuple<Fields...> FieldList(Fields&&... fields) {
    return std::tuple<Fields...>(std::forward<Fields>(fields)...);
}

namespace record_detail {

template <class T>
struct IsBanded : std::false_type {};
template <class D>
struct IsBanded<Banded<D>> : std::true_type {};

template <class T>
struct IsMark : std::false_type {};
template <class F>
struct IsMark<SinceField<F>> : std::true_type {};
template <class F, class V>
struct IsMark<SinceOrField<F, V>> : std::true_type {};
template <class F>
struct IsMark<UnsavedField<F>> : std::true_type {};
template <class D>
struct IsMark<FiniteField<D>> : std::true_type {};

template <class A, class B>
bool FieldEqual(const A& a, const B& b) {
    if constexpr (IsMark<A>::value) {
        return FieldEqual(a.Inner(), b.Inner());
    } else if constexpr (IsBanded<A>::value) {
        return NearlyEqual(a.value, b.value);
    } else if constexpr (requires { a.GetObjectID(); }) {
        return a.GetObjectID() == b.GetObjectID();
    } else if constexpr (requires { a.begin()->GetObjectID(); }) {
        if (a.size() != b.size()) {
            return false;
        }
        for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y) {
            if (x->GetObjectID() != y->GetObjectID()) {
                return false;
            }
        }
        return true;
    } else {
        return a == b;
    }
}

template <class A, class B>
void FieldCopy(A& to, const B& from) {
    if constexpr (IsMark<std::remove_const_t<A>>::value) {
        auto& inner = to.Inner();
        FieldCopy(inner, from.Inner());
    } else if constexpr (IsBanded<std::remove_const_t<A>>::value) {
        to.value = from.value;
    } else {
        to = from;
    }
}

template <class A, class B>
void FieldMove(A& to, B& from) {
    if constexpr (IsMark<std::remove_const_t<A>>::value) {
        auto& inner = to.Inner();
        FieldMove(inner, from.Inner());
    } else if constexpr (IsBanded<std::remove_const_t<A>>::value) {
        to.value = from.value;
    } else {
        to = std::move(from);
    }
}

}  // namespace record_detail

// Field by field equality of two lists of the same record class.
template <class ListA, class ListB>
bool FieldsEqual(const ListA& a, const ListB& b) {
    return [&]<size_t... I>(std::index_sequence<I...>) {
        return (record_detail::FieldEqual(std::get<I>(a), std::get<I>(b)) && ...);
    }
    (std::make_index_sequence<std::tuple_size_v<ListA>>{});
}

// Assigns every field of `from` to the same field of `to`.
template <class ListTo, class ListFrom>
void CopyFields(ListTo&& to, const ListFrom& from) {
    [&]<size_t... I>(std::index_sequence<I...>) {
        (record_detail::FieldCopy(std::get<I>(to), std::get<I>(from)), ...);
    }
    (std::make_index_sequence<std::tuple_size_v<std::remove_reference_t<ListTo>>>{});
}

// CopyFields that may move the fields out of `from`, which is left valid but unspecified.
template <class ListTo, class ListFrom>
void MoveFields(ListTo&& to, ListFrom&& from) {
    [&]<size_t... I>(std::index_sequence<I...>) {
        (record_detail::FieldMove(std::get<I>(to), std::get<I>(from)), ...);
    }
    (std::make_index_sequence<std::tuple_size_v<std::remove_reference_t<ListTo>>>{});
}

}  // namespace hmp::framework
