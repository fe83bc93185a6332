#include "model/object_refs.h"

namespace {

bool IsOf(const CZRObjectT<ql_ClassID>* object, ql_ClassID class_id) {
    return object != nullptr && object->IsKindOfClass(class_id);
}

}  // namespace

// Only the model's own classes answer these ids, so an object that answers one is of that class.
template <>
bool CZRObjectPtrT<CQPTask, ql_ClassID>::Accepts(const CZRObjectT<ql_ClassID>* object) const {
    return IsOf(object, kQPClassTask);
}
template <>
bool CZRObjectPtrT<CQPProject, ql_ClassID>::Accepts(const CZRObjectT<ql_ClassID>* object) const {
    return IsOf(object, kQPClassProject);
}
template <>
bool CZRObjectPtrT<CQPLink, ql_ClassID>::Accepts(const CZRObjectT<ql_ClassID>* object) const {
    return IsOf(object, kQPClassLink);
}
template <>
bool CZRObjectPtrT<CQPResource, ql_ClassID>::Accepts(const CZRObjectT<ql_ClassID>* object) const {
    return IsOf(object, kQPClassResource);
}
// A resource answers only its own id, yet it is a resource-assignable object.
template <>
bool CZRObjectPtrT<CQPResAssignObject, ql_ClassID>::Accepts(
    const CZRObjectT<ql_ClassID>* object) const {
    return IsOf(object, kQPClassResAssignObject) || IsOf(object, kQPClassResource);
}
template <>
bool CZRObjectPtrT<CQPAssignment, ql_ClassID>::Accepts(const CZRObjectT<ql_ClassID>* object) const {
    return IsOf(object, kQPClassAssignment);
}
// The standard calendar answers both calendar ids.
template <>
bool CZRObjectPtrT<CQPCalendarMS, ql_ClassID>::Accepts(const CZRObjectT<ql_ClassID>* object) const {
    return IsOf(object, kQPClassCalendarMS);
}
template <>
bool CZRObjectPtrT<CQPTreeItem, ql_ClassID>::Accepts(const CZRObjectT<ql_ClassID>* object) const {
    return IsOf(object, kQPClassTreeItem);
}
template <>
bool CZRObjectPtrT<CQPTreeItemObject, ql_ClassID>::Accepts(
    const CZRObjectT<ql_ClassID>* object) const {
    return IsOf(object, kQPClassTreeItemObject);
}
template <>
bool CZRObjectPtrT<CQPTreeItemManager, ql_ClassID>::Accepts(
    const CZRObjectT<ql_ClassID>* object) const {
    return IsOf(object, kQPClassTreeItemManager);
}
