/*
 * Decides, for each of the six mind-map reference types, whether an object may be held by a
 * reference of that type. The specializations differ only in the class id they pass on to one
 * shared test.
 */
#include "mindmap/object_refs.h"

namespace {

// Null is answered before the object is asked for its class, so no specialization has to test for
// it.
bool IsOf(const CZRObjectT<ql_ClassID>* object, ql_ClassID class_id) {
    return object != nullptr && object->IsKindOfClass(class_id);
}

}  // namespace

template <>
bool CZRObjectPtrT<CQMBranch, ql_ClassID>::Accepts(const CZRObjectT<ql_ClassID>* object) const {
    return IsOf(object, kQMClassBranch);
}
template <>
bool CZRObjectPtrT<CQMBranchPos, ql_ClassID>::Accepts(const CZRObjectT<ql_ClassID>* object) const {
    return IsOf(object, kQMClassBranchPos);
}
template <>
bool CZRObjectPtrT<CQMRelation, ql_ClassID>::Accepts(const CZRObjectT<ql_ClassID>* object) const {
    return IsOf(object, kQMClassRelation);
}
template <>
bool CZRObjectPtrT<CQMRelationPos, ql_ClassID>::Accepts(
    const CZRObjectT<ql_ClassID>* object) const {
    return IsOf(object, kQMClassRelationPos);
}
template <>
bool CZRObjectPtrT<CQMAttachedObject, ql_ClassID>::Accepts(
    const CZRObjectT<ql_ClassID>* object) const {
    return IsOf(object, kQMClassAttachedObject);
}
template <>
bool CZRObjectPtrT<CQMAttachedObjectPos, ql_ClassID>::Accepts(
    const CZRObjectT<ql_ClassID>* object) const {
    return IsOf(object, kQMClassAttachedObjectPos);
}
