/*
 * Reads a relation's two ends and its geometry on a page straight from their current records, and
 * hands each change to the relation manager, which wraps it in a transaction. Comparing, copying
 * and storing a record all go through its Fields list, so the three cannot disagree on which
 * fields exist. Without a record a getter answers null, false or a default point; without a
 * manager a setter does nothing.
 */
#include "mindmap/relation.h"

#include "framework/kernel/record_storage.h"
#include "mindmap/branch.h"
#include "mindmap/relation_manager.h"
#include "model/outline/project.h"

using hmp::mindmap::SameRef;

// The cast is unchecked: the caller must pass a record of this same class.
bool CQMRelationProp::IsEqual(const CZRStateUndoObjectData& other) const {
    return hmp::framework::FieldsEqual(Fields(*this),
                                       Fields(static_cast<const CQMRelationProp&>(other)));
}

void CQMRelationProp::CopyFrom(const CZRStateUndoObjectData& other) {
    const auto& o = static_cast<const CQMRelationProp&>(other);
    // Copying a record onto itself is skipped, as there is nothing to change.
    if (&o != this) {
        hmp::framework::CopyFields(Fields(*this), Fields(o));
    }
}

CQMRelation::CQMRelation(CZRContextT<ql_ClassID>* context) : CZRKernelObject<ql_ClassID>(context) {}

CZRObjectT<ql_ClassID>* CQMRelation::Create(CZRContextT<ql_ClassID>* context) {
    return new CQMRelation(context);
}

void CQMRelation::Serialize(CZRArch& archive) {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    CQMRelationProp* p = GetCurrentState();
    // Without the object manager or a record the fields cannot be handled, so the archive is
    // marked failed instead of going on without them.
    if (objects == nullptr || p == nullptr) {
        archive.SetFailed();
        return;
    }
    hmp::framework::SerializeFields(archive, *objects, CQMRelationProp::Fields(*p));
}

CQMRelationManager* CQMRelation::Manager() const {
    return GetRelationManager(GetObjectManager());
}

CQMBranch* CQMRelation::GetFromBranch() const {
    const CQMRelationProp* p = State();
    return p ? p->from.Get() : nullptr;
}

CQMBranch* CQMRelation::GetToBranch() const {
    const CQMRelationProp* p = State();
    return p ? p->to.Get() : nullptr;
}

void CQMRelation::SetFrom(IQMBranch* branch) {
    if (CQMRelationManager* manager = Manager()) {
        // A null branch, or one that is not a CQMBranch, reaches the manager as null and is
        // treated as the new end.
        manager->SetFrom(this, dynamic_cast<CQMBranch*>(branch));
    }
}

IQMBranch* CQMRelation::GetFrom() const {
    return GetFromBranch();
}

void CQMRelation::SetTo(IQMBranch* branch) {
    if (CQMRelationManager* manager = Manager()) {
        manager->SetTo(this, dynamic_cast<CQMBranch*>(branch));
    }
}

IQMBranch* CQMRelation::GetTo() const {
    return GetToBranch();
}

IQMRelationPos* CQMRelation::GetPosInPage(IQPProject* project) const {
    CQMRelationManager* manager = Manager();
    // A project that is null or not a CQPProject gives no position, since FindRelationPos matches
    // no null page.
    return manager ? manager->FindRelationPos(this, dynamic_cast<CQPProject*>(project)) : nullptr;
}

// ---------------------------------------------------------------------------------------------

bool CQMRelationPosProp::IsEqual(const CZRStateUndoObjectData& other) const {
    return hmp::framework::FieldsEqual(Fields(*this),
                                       Fields(static_cast<const CQMRelationPosProp&>(other)));
}

void CQMRelationPosProp::CopyFrom(const CZRStateUndoObjectData& other) {
    const auto& o = static_cast<const CQMRelationPosProp&>(other);
    if (&o != this) {
        hmp::framework::CopyFields(Fields(*this), Fields(o));
    }
}

CQMRelationPos::CQMRelationPos(CZRContextT<ql_ClassID>* context)
    : CZRKernelObject<ql_ClassID>(context) {}

CZRObjectT<ql_ClassID>* CQMRelationPos::Create(CZRContextT<ql_ClassID>* context) {
    return new CQMRelationPos(context);
}

void CQMRelationPos::Serialize(CZRArch& archive) {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    CQMRelationPosProp* p = GetCurrentState();
    if (objects == nullptr || p == nullptr) {
        archive.SetFailed();
        return;
    }
    hmp::framework::SerializeFields(archive, *objects, CQMRelationPosProp::Fields(*p));
    // The flag is listed as unsaved, so loading brings no value for it; clearing it here keeps an
    // older value in the record from surviving the load. Storing leaves it untouched.
    if (!archive.IsStoring()) {
        p->relationFlag = false;
    }
}

CQMRelationManager* CQMRelationPos::Manager() const {
    return GetRelationManager(GetObjectManager());
}

CQMRelation* CQMRelationPos::GetRelationObject() const {
    const CQMRelationPosProp* p = State();
    return p ? p->relation.Get() : nullptr;
}

CQPProject* CQMRelationPos::GetPage() const {
    const CQMRelationPosProp* p = State();
    return p ? p->project.Get() : nullptr;
}

IQMRelation* CQMRelationPos::GetRelation() const {
    return GetRelationObject();
}

// Defines one setter and getter pair. The setter's name is also the name of the manager method it
// calls, so both classes must keep the same names: SetToPoint here calls manager->SetToPoint,
// which also posts the event. The getter returns a copy, so altering its result does not move the
// line.
#define HMP_QM_RELATION_POS_POINT(Setter, Getter, field) \
    void CQMRelationPos::Setter(double x, double y) {    \
        if (CQMRelationManager* manager = Manager()) {   \
            manager->Setter(this, x, y);                 \
        }                                                \
    }                                                    \
    CZRPoint CQMRelationPos::Getter() const {            \
        const CQMRelationPosProp* p = State();           \
        return p ? p->field : CZRPoint();                \
    }
HMP_QM_RELATION_POS_POINT(SetFromPoint, GetFromPoint, fromPoint)
HMP_QM_RELATION_POS_POINT(SetToPoint, GetToPoint, toPoint)
HMP_QM_RELATION_POS_POINT(SetFromVector, GetFromVector, fromVector)
HMP_QM_RELATION_POS_POINT(SetToVector, GetToVector, toVector)
#undef HMP_QM_RELATION_POS_POINT

void CQMRelationPos::SetRelationFlag(bool on) {
    if (CQMRelationManager* manager = Manager()) {
        manager->SetRelationFlag(this, on);
    }
}

bool CQMRelationPos::GetRelationFlag() const {
    const CQMRelationPosProp* p = State();
    return p != nullptr && p->relationFlag;
}
