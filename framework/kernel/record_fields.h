#pragma once
// Field lists of undo records. A record names every field once, in a static Fields(record) that
// returns FieldList(...); its IsEqual and CopyFrom walk that list, so a field added there takes
// part in comparison and copy together, and a field left out is missed by both alike.
//
// In a list, a double wrapped in Band(...) compares within the model's tolerance; an object
// reference, or a sequence of them, compares by object id; everything else compares with ==.
// Copies assign.

#include <cstddef>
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

template <class A, class B>
bool FieldEqual(const A& a, const B& b) {
    if constexpr (IsBanded<A>::value) {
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
    if constexpr (IsBanded<std::remove_const_t<A>>::value) {
        to.value = from.value;
    } else {
        to = from;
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

}  // namespace hmp::framework
