#pragma once
// References between the model's kernel objects. A reference checks the class of the object it
// is bound to; for the model classes that check goes by class id, so a record holding a
// reference can be built and copied where the referenced class is only declared. Include this
// header before any use of these references.

#include <vector>

#include "framework/kernel/object_ptr.h"
#include "model/class_ids.h"

class CQPTask;
class CQPProject;
class CQPLink;
class CQPResource;
class CQPResAssignObject;
class CQPAssignment;
class CQPCalendarMS;
class CQPTreeItem;
class CQPTreeItemObject;
class CQPTreeItemManager;

template <>
bool CZRObjectPtrT<CQPTask, ql_ClassID>::Accepts(const CZRObjectT<ql_ClassID>* object) const;
template <>
bool CZRObjectPtrT<CQPProject, ql_ClassID>::Accepts(const CZRObjectT<ql_ClassID>* object) const;
template <>
bool CZRObjectPtrT<CQPLink, ql_ClassID>::Accepts(const CZRObjectT<ql_ClassID>* object) const;
template <>
bool CZRObjectPtrT<CQPResource, ql_ClassID>::Accepts(const CZRObjectT<ql_ClassID>* object) const;
template <>
bool CZRObjectPtrT<CQPResAssignObject, ql_ClassID>::Accepts(
    const CZRObjectT<ql_ClassID>* object) const;
template <>
bool CZRObjectPtrT<CQPAssignment, ql_ClassID>::Accepts(const CZRObjectT<ql_ClassID>* object) const;
template <>
bool CZRObjectPtrT<CQPCalendarMS, ql_ClassID>::Accepts(const CZRObjectT<ql_ClassID>* object) const;
template <>
bool CZRObjectPtrT<CQPTreeItem, ql_ClassID>::Accepts(const CZRObjectT<ql_ClassID>* object) const;
template <>
bool CZRObjectPtrT<CQPTreeItemObject, ql_ClassID>::Accepts(
    const CZRObjectT<ql_ClassID>* object) const;
template <>
bool CZRObjectPtrT<CQPTreeItemManager, ql_ClassID>::Accepts(
    const CZRObjectT<ql_ClassID>* object) const;

namespace hmp::model {

// Two reference lists name the same objects in the same order.
template <class C>
bool SameObjectIDs(const std::vector<CZRObjectPtrT<C, ql_ClassID>>& a,
                   const std::vector<CZRObjectPtrT<C, ql_ClassID>>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].GetObjectID() != b[i].GetObjectID()) {
            return false;
        }
    }
    return true;
}

}  // namespace hmp::model
