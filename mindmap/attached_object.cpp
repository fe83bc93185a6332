/*
 * Gives attached objects and their positions their behaviour on top of the state records that the
 * kernel base keeps for them. Getters read the current record and fall back to null, or to a
 * default size or point, when there is none. A size change is handed to the manager, which posts
 * an event and runs the transaction, whereas a position writes its own record. Finding an object's
 * place on a page leads from the object to its branch, on to the branch's position there, and from
 * that through the manager's index.
 */
#include "mindmap/attached_object.h"

#include "framework/kernel/record_storage.h"
#include "mindmap/attached_object_manager.h"
#include "mindmap/branch.h"

using hmp::mindmap::SameRef;

// The cast is unchecked, so the other record must be of this same type. Comparison, copying and
// storing share the Fields list; a field left out of it would be missed by all three.
bool CQMAttachedObjectProp::IsEqual(const CZRStateUndoObjectData& other) const {
    return hmp::framework::FieldsEqual(Fields(*this),
                                       Fields(static_cast<const CQMAttachedObjectProp&>(other)));
}

void CQMAttachedObjectProp::CopyFrom(const CZRStateUndoObjectData& other) {
    const auto& o = static_cast<const CQMAttachedObjectProp&>(other);
    // Copying a record onto itself is skipped.
    if (&o != this) {
        hmp::framework::CopyFields(Fields(*this), Fields(o));
    }
}

CQMAttachedObject::CQMAttachedObject(CZRContextT<ql_ClassID>* context)
    : CZRKernelObject<ql_ClassID>(context) {}

CZRObjectT<ql_ClassID>* CQMAttachedObject::Create(CZRContextT<ql_ClassID>* context) {
    return new CQMAttachedObject(context);
}

void CQMAttachedObject::Serialize(CZRArch& archive) {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    CQMAttachedObjectProp* p = GetCurrentState();
    // Without a record or an object manager there is nothing to exchange, so the archive is marked
    // failed instead of passing over the object silently.
    if (objects == nullptr || p == nullptr) {
        archive.SetFailed();
        return;
    }
    hmp::framework::SerializeFields(archive, *objects, CQMAttachedObjectProp::Fields(*p));
}

CQMAttachedObjectManager* CQMAttachedObject::Manager() const {
    return GetAttachedObjectManager(GetObjectManager());
}

CQMBranch* CQMAttachedObject::GetBranchObject() const {
    const CQMAttachedObjectProp* p = State();
    return p ? p->branch.Get() : nullptr;
}

IQMBranch* CQMAttachedObject::GetBranch() const {
    return GetBranchObject();
}

void CQMAttachedObject::SetSize(double width, double height) {
    // Without a manager the call has no effect. The manager also drops a size equal to the current
    // one.
    if (CQMAttachedObjectManager* manager = Manager()) {
        manager->SetAttachedObjectSize(this, width, height);
    }
}

CZRSize CQMAttachedObject::GetSize() const {
    const CQMAttachedObjectProp* p = State();
    return p ? CZRSize(p->width, p->height) : CZRSize();
}

IQMAttachedObjectPos* CQMAttachedObject::GetPosInPage(IQPProject* project) const {
    CQMBranch* branch = GetBranchObject();
    CQMAttachedObjectManager* manager = Manager();
    // The cast yields the concrete type that keys the manager's index. A null result needs no
    // check here: FindPosition gets an empty list for it and returns null.
    auto* branchPos = branch ? dynamic_cast<CQMBranchPos*>(branch->GetPosInPage(project)) : nullptr;
    return manager ? manager->FindPosition(branchPos, this) : nullptr;
}

// ---------------------------------------------------------------------------------------------

bool CQMAttachedObjectPosProp::IsEqual(const CZRStateUndoObjectData& other) const {
    return hmp::framework::FieldsEqual(Fields(*this),
                                       Fields(static_cast<const CQMAttachedObjectPosProp&>(other)));
}

void CQMAttachedObjectPosProp::CopyFrom(const CZRStateUndoObjectData& other) {
    const auto& o = static_cast<const CQMAttachedObjectPosProp&>(other);
    if (&o != this) {
        hmp::framework::CopyFields(Fields(*this), Fields(o));
    }
}

CQMAttachedObjectPos::CQMAttachedObjectPos(CZRContextT<ql_ClassID>* context)
    : CZRKernelObject<ql_ClassID>(context) {}

CZRObjectT<ql_ClassID>* CQMAttachedObjectPos::Create(CZRContextT<ql_ClassID>* context) {
    return new CQMAttachedObjectPos(context);
}

void CQMAttachedObjectPos::Serialize(CZRArch& archive) {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    CQMAttachedObjectPosProp* p = GetCurrentState();
    if (objects == nullptr || p == nullptr) {
        archive.SetFailed();
        return;
    }
    hmp::framework::SerializeFields(archive, *objects, CQMAttachedObjectPosProp::Fields(*p));
}

CQMAttachedObject* CQMAttachedObjectPos::GetAttachedObjectObject() const {
    const CQMAttachedObjectPosProp* p = State();
    return p ? p->attachedObject.Get() : nullptr;
}

CQMBranchPos* CQMAttachedObjectPos::GetBranchPosObject() const {
    const CQMAttachedObjectPosProp* p = State();
    return p ? p->branchPos.Get() : nullptr;
}

IQMAttachedObject* CQMAttachedObjectPos::GetAttachedObject() const {
    return GetAttachedObjectObject();
}

IQMBranchPos* CQMAttachedObjectPos::GetBranchPos() const {
    return GetBranchPosObject();
}

void CQMAttachedObjectPos::SetPosition(double x, double y) {
    CQMAttachedObjectPosProp* p = GetCurrentState();
    // The comparison is exact, so the smallest change is written, while a repeated position opens
    // no transaction.
    if (p == nullptr || (p->x == x && p->y == y)) {
        return;
    }
    // The write still happens without a kernel, just outside a transaction. No event is posted
    // from here, unlike a size change through the manager.
    IZRKernel<ql_ClassID>* kernel = GetKernel();
    if (kernel) {
        kernel->BeginTransaction();
    }
    p->x = x;
    p->y = y;
    if (kernel) {
        kernel->EndTransaction();
    }
}

CZRPoint CQMAttachedObjectPos::GetPosition() const {
    const CQMAttachedObjectPosProp* p = State();
    return p ? CZRPoint(p->x, p->y) : CZRPoint();
}
