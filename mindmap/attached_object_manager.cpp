/*
 * Keeps two multimaps in the manager's record in step with the attached objects and positions it
 * creates and removes. Changes run inside transactions that may nest, as when placing a new object
 * wraps its creation. Lookups copy the matching entries into vectors, which lets removals erase
 * from the maps while walking a result. Events about deleted or moved branches and branch
 * positions arrive through OnEvent and lead to the matching removals and shifts. On loading, the
 * maps pass through stored_, which is bound to the record before it is cleared.
 */
#include "mindmap/attached_object_manager.h"

#include "framework/kernel/kernel_event_manager.h"
#include "framework/kernel/record_storage.h"
#include "mindmap/branch.h"
#include "mindmap/event_manager.h"
#include "mindmap/pages.h"
#include "model/outline/project.h"
#include "model/outline/tree_item.h"
#include "model/tasks/task.h"

using hmp::mindmap::MakeRef;

CQMAttachedObjectManager::CQMAttachedObjectManager(CZRContextT<ql_ClassID>* context)
    : CQMKernelManager(context) {
    // An event is routed by its id to one of these three handlers, so a new handler must be
    // registered here as well as declared.
    handlers_.Add(CQMEventBranchDel::kId, &CQMAttachedObjectManager::OnBranchDel);
    handlers_.Add(CQMEventBranchPosDel::kId, &CQMAttachedObjectManager::OnBranchPosDel);
    handlers_.Add(CQMEventBranchPosUpdatePos::kId, &CQMAttachedObjectManager::OnBranchPosUpdatePos);
}

CZRObjectT<ql_ClassID>* CQMAttachedObjectManager::Create(CZRContextT<ql_ClassID>* context) {
    return new CQMAttachedObjectManager(context);
}

CQMAttachedObjectManager* GetAttachedObjectManager(CZRObjectManagerT<ql_ClassID>* objects) {
    // The cast gives null both when no manager is registered under the id and when it is of
    // another type.
    return objects ? dynamic_cast<CQMAttachedObjectManager*>(
                         objects->GetManagerByClassID(kQMClassAttachedObjectManager))
                   : nullptr;
}

void CQMAttachedObjectManager::GetClassCreators(CreatorMap& creators) {
    creators[kQMClassAttachedObject] = &CQMAttachedObject::Create;
    // Attached objects follow their branch only through their positions, so this layer makes
    // them too.
    creators[kQMClassAttachedObjectPos] = &CQMAttachedObjectPos::Create;
}

void CQMAttachedObjectManager::Serialize(CZRArch& archive) {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    auto* prop = GetCurrentStateAs<CQMAttachedObjectManagerProp>();
    if (objects == nullptr || prop == nullptr) {
        archive.SetFailed();
        return;
    }
    // The maps go through stored_ instead of straight into the record; OnCheckLoad then binds them
    // to it.
    hmp::framework::SerializeFields(archive, *objects, CQMAttachedObjectManagerProp::Fields(*prop),
                                    stored_);
}

bool CQMAttachedObjectManager::OnCheckLoad() {
    if (auto* prop = GetCurrentStateAs<CQMAttachedObjectManagerProp>()) {
        // Must run before OnEndLoad, which clears what is bound here. A missing record does not
        // reject the load.
        stored_.Bind(prop->branches, prop->positions);
    }
    return true;
}

void CQMAttachedObjectManager::OnEndLoad() {
    stored_.Clear();
}

int32_t CQMAttachedObjectManager::OnEvent(const Event& event) {
    return handlers_.Dispatch(*this, event);
}

std::vector<CQMAttachedObject*> CQMAttachedObjectManager::GetObjectsOfBranch(
    const CQMBranch* branch) const {
    std::vector<CQMAttachedObject*> found;
    const CQMAttachedObjectManagerProp* prop = State();
    if (prop == nullptr || branch == nullptr) {
        return found;
    }
    // The const_cast serves just to build the lookup key; the branch is not changed.
    const auto [first, last] = prop->branches.equal_range(MakeRef(const_cast<CQMBranch*>(branch)));
    for (auto it = first; it != last; ++it) {
        // Entries whose reference yields no object are skipped, so callers get no null pointers.
        if (CQMAttachedObject* object = it->second.Get()) {
            found.push_back(object);
        }
    }
    return found;
}

std::vector<CQMAttachedObjectPos*> CQMAttachedObjectManager::GetPositionsOf(
    const CQMBranchPos* pos) const {
    std::vector<CQMAttachedObjectPos*> found;
    const CQMAttachedObjectManagerProp* prop = State();
    if (prop == nullptr || pos == nullptr) {
        return found;
    }
    const auto [first, last] = prop->positions.equal_range(MakeRef(const_cast<CQMBranchPos*>(pos)));
    for (auto it = first; it != last; ++it) {
        if (CQMAttachedObjectPos* position = it->second.Get()) {
            found.push_back(position);
        }
    }
    return found;
}

CQMAttachedObjectPos* CQMAttachedObjectManager::FindPosition(
    const CQMBranchPos* pos, const CQMAttachedObject* object) const {
    for (CQMAttachedObjectPos* position : GetPositionsOf(pos)) {
        // A null object matches nothing, not even a position whose own object reference is empty.
        if (object != nullptr && position->GetAttachedObjectObject() == object) {
            return position;
        }
    }
    return nullptr;
}

IQMAttachedObject* CQMAttachedObjectManager::AddAttachedObject(IQMBranch* branch) {
    auto* own = dynamic_cast<CQMBranch*>(branch);
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    auto* prop = GetCurrentStateAs<CQMAttachedObjectManagerProp>();
    if (own == nullptr || objects == nullptr || prop == nullptr) {
        return nullptr;
    }
    // Opened after the argument checks, so their early return leaves no transaction behind. The
    // failure path below cancels instead of ending.
    Begin();
    auto* object = dynamic_cast<CQMAttachedObject*>(objects->CreateObject(kQMClassAttachedObject));
    CQMAttachedObjectProp* objectProp = object ? object->GetCurrentState() : nullptr;
    if (objectProp == nullptr) {
        if (IZRKernel<ql_ClassID>* kernel = GetKernel()) {
            kernel->CancelTransaction();
        }
        return nullptr;
    }
    objectProp->branch.Assign(own);
    CQMEventManager* events = Events();
    // One position is made per page on which the branch has a position. A task in three projects
    // whose branch is placed in two of them yields two positions; the third page is skipped.
    for (CQPProject* page : hmp::mindmap::ProjectsOfTask(own->GetTaskObject())) {
        auto* branchPos = dynamic_cast<CQMBranchPos*>(own->GetPosInPage(page));
        if (branchPos == nullptr) {
            continue;
        }
        auto* pos =
            dynamic_cast<CQMAttachedObjectPos*>(objects->CreateObject(kQMClassAttachedObjectPos));
        CQMAttachedObjectPosProp* posProp = pos ? pos->GetCurrentState() : nullptr;
        // A position that cannot be made is passed over, and the object is still created, with
        // fewer positions.
        if (posProp == nullptr) {
            continue;
        }
        // The index entry and the position's own reference describe the same link and must be set
        // together: lookups use the map, and removal uses the reference to find the map entry.
        prop->positions.emplace(MakeRef(branchPos), MakeRef(pos));
        posProp->branchPos.Assign(branchPos);
        posProp->attachedObject.Assign(object);
        if (events) {
            events->PostAttachedObjectPosAdd(pos);
        }
    }
    // Without this entry OnBranchDel would not find the object. Its own event is posted after
    // those of its positions.
    prop->branches.emplace(MakeRef(own), MakeRef(object));
    if (events) {
        events->PostAttachedObjectAdd(object);
    }
    End();
    return object;
}

IQMAttachedObjectPos* CQMAttachedObjectManager::AddAttachedObjectAt(IQMBranchPos* pos, double x,
                                                                    double y) {
    auto* branchPos = dynamic_cast<CQMBranchPos*>(pos);
    if (branchPos == nullptr) {
        return nullptr;
    }
    // The outer transaction joins creating the object and placing it. Positions made on the
    // branch's other pages keep 0, 0, since just the one beside this branch position gets x and y.
    Begin();
    auto* object =
        dynamic_cast<CQMAttachedObject*>(AddAttachedObject(branchPos->GetBranchObject()));
    CQMAttachedObjectPos* position = object ? FindPosition(branchPos, object) : nullptr;
    if (CQMAttachedObjectPosProp* p = position ? position->GetCurrentState() : nullptr) {
        p->x = x;
        p->y = y;
    }
    End();
    return position;
}

void CQMAttachedObjectManager::RemoveAttachedObject(CQMAttachedObject* object) {
    auto* prop = GetCurrentStateAs<CQMAttachedObjectManagerProp>();
    if (prop == nullptr || object == nullptr || object->IsDeleted()) {
        return;
    }
    Begin();
    // Needs the object's branch reference, so it comes before the object is marked deleted.
    // Several objects can share the branch key, and the object id picks the entry. Positions are
    // not touched here: DeleteAttachedObject removes them beforehand, and OnBranchPosDel removes
    // them along with their branch position.
    hmp::mindmap::EraseEntry(prop->branches, MakeRef(object->GetBranchObject()),
                             object->GetObjectID());
    if (CQMEventManager* events = Events()) {
        events->PostAttachedObjectDel(object);
    }
    object->MarkDeleted();
    End();
}

void CQMAttachedObjectManager::RemoveAttachedObjectPos(CQMAttachedObjectPos* pos) {
    // A position already deleted is ignored, so it does not matter if two paths try to remove the
    // same one.
    auto* prop = GetCurrentStateAs<CQMAttachedObjectManagerProp>();
    if (prop == nullptr || pos == nullptr || pos->IsDeleted()) {
        return;
    }
    Begin();
    hmp::mindmap::EraseEntry(prop->positions, MakeRef(pos->GetBranchPosObject()),
                             pos->GetObjectID());
    if (CQMEventManager* events = Events()) {
        events->PostAttachedObjectPosDel(pos);
    }
    pos->MarkDeleted();
    End();
}

void CQMAttachedObjectManager::DeleteAttachedObject(IQMAttachedObject* object) {
    auto* own = dynamic_cast<CQMAttachedObject*>(object);
    if (own == nullptr || own->IsDeleted()) {
        return;
    }
    Begin();
    CQMBranch* branch = own->GetBranchObject();
    for (CQPProject* page :
         hmp::mindmap::ProjectsOfTask(branch ? branch->GetTaskObject() : nullptr)) {
        auto* branchPos = dynamic_cast<CQMBranchPos*>(branch->GetPosInPage(page));
        // Only this object's own positions: the other objects of the branch keep theirs.
        for (CQMAttachedObjectPos* pos : GetPositionsOf(branchPos)) {
            if (pos->GetAttachedObjectObject() == own) {
                RemoveAttachedObjectPos(pos);
            }
        }
    }
    // The object goes last, because finding its positions relies on its branch and on their
    // references to it.
    RemoveAttachedObject(own);
    End();
}

void CQMAttachedObjectManager::SetAttachedObjectSize(CQMAttachedObject* object, double width,
                                                     double height) {
    CQMAttachedObjectProp* prop = object ? object->GetCurrentState() : nullptr;
    if (prop == nullptr || (prop->width == width && prop->height == height)) {
        return;
    }
    Begin();
    if (CQMEventManager* events = Events()) {
        // Posted before the fields change, because the event carries the old size, which the next
        // lines overwrite.
        events->PostAttachedObjectUpdateSize(object, prop->width, prop->height);
    }
    prop->width = width;
    prop->height = height;
    End();
}

int32_t CQMAttachedObjectManager::OnBranchDel(const CQMEventBranchDel& event) {
    auto* branch = dynamic_cast<CQMBranch*>(event.GetObject());
    // An event object of another type casts to null, which gives an empty list and so no removals.
    // The list is a copy, so erasing map entries inside the loop does not disturb it.
    for (CQMAttachedObject* object : GetObjectsOfBranch(branch)) {
        RemoveAttachedObject(object);
    }
    return 0;
}

int32_t CQMAttachedObjectManager::OnBranchPosDel(const CQMEventBranchPosDel& event) {
    auto* pos = dynamic_cast<CQMBranchPos*>(event.GetObject());
    for (CQMAttachedObjectPos* position : GetPositionsOf(pos)) {
        RemoveAttachedObjectPos(position);
    }
    return 0;
}

int32_t CQMAttachedObjectManager::OnBranchPosUpdatePos(const CQMEventBranchPosUpdatePos& event) {
    auto* pos = dynamic_cast<CQMBranchPos*>(event.GetObject());
    if (pos == nullptr || pos->IsDeleted()) {
        return 0;
    }
    const CZRPoint now = pos->GetPosition();
    // The branch position already holds its new place and the event brings the old one. From (100,
    // 40) to (130, 35) the shift is (30, -5), so an attached object at (150, 60) goes to (180, 55)
    // and keeps its distance from the branch.
    const double dx = now.x - event.GetOldX();
    const double dy = now.y - event.GetOldY();
    for (CQMAttachedObjectPos* position : GetPositionsOf(pos)) {
        const CZRPoint at = position->GetPosition();
        // SetPosition opens a transaction per position and does nothing when the shift is zero.
        position->SetPosition(at.x + dx, at.y + dy);
    }
    return 0;
}
