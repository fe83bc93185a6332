/*
 * Keeps temporary copies of drawings that can be drawn and invalidated on their own, outside undo.
 * AddCopy clones a drawing inside an update bracket, moves the clone into this manager's list and
 * takes it, with its zones, parts and children, out of the undo manager. Remove hands a copy back
 * alive, while Delete also destroys it. The manager withdraws itself from undo as well, on
 * construction and again when registered.
 */
#include "drawing/wysiwyg_manager.h"

#include <vector>

#include "drawing/draw_manager.h"
#include "drawing/drawing.h"
#include "drawing/style.h"

void CZRDWYSIWYGManagerProp::CopyFrom(const CZRStateUndoObjectData& other) {
    CZRDObjectProp::CopyFrom(other);
    // Data of another type passes through the base copy only and leaves the list untouched.
    if (const auto* prop = dynamic_cast<const CZRDWYSIWYGManagerProp*>(&other)) {
        CopyList(*prop);
    }
}

CZRDWYSIWYGManager::CZRDWYSIWYGManager(CZRDContext* context) : CZRDManager(context) {
    if (CZRStateUndoManager* undo = GetUndoManager()) {
        undo->UnregisterStateObject(this);
    }
}

CZRDWYSIWYGManager::~CZRDWYSIWYGManager() = default;

const ClassID* CZRDWYSIWYGManager::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRDWYSIWYGManager);
}

// The type made here has to match the one GetListState and GetListStateForChange ask for.
std::unique_ptr<CZRStateUndoObjectData> CZRDWYSIWYGManager::CreateStateData() const {
    return std::make_unique<CZRDWYSIWYGManagerProp>();
}

// Repeats the constructor's withdrawal, in case registration has put the manager into an undo
// manager since.
void CZRDWYSIWYGManager::OnRegistered() {
    if (CZRStateUndoManager* undo = GetUndoManager()) {
        undo->UnregisterStateObject(this);
    }
}

const CZRDDrawingStorageProp* CZRDWYSIWYGManager::GetListState() const {
    return ReadStateAs<CZRDWYSIWYGManagerProp>();
}

CZRDDrawingStorageProp* CZRDWYSIWYGManager::GetListStateForChange() {
    return GetCurrentStateAs<CZRDWYSIWYGManagerProp>();
}

void CZRDWYSIWYGManager::Clear() {
    DeleteEach(GetContext());
}

// The parent test refuses drawings this manager does not hold. On success the copy is still alive
// and has no parent, and the caller must see to its end.
bool CZRDWYSIWYGManager::Remove(CZRDDrawing* copy) {
    if (!copy || copy->GetParent() != this) {
        return false;
    }
    CZRDDrawingStorage::Remove(copy);
    // The qualified call runs CZRDObject's own version, whatever a derived class overrides.
    copy->CZRDObject::SetParent(nullptr);
    copy->SetFollowsParent(0);
    return true;
}

// Taking the copy off the list first means Draw and Invalidate cannot reach it once it is
// destroyed.
bool CZRDWYSIWYGManager::Delete(CZRDDrawing* copy) {
    if (!Remove(copy)) {
        return false;
    }
    DestroyCopy(copy);
    return true;
}

namespace {

// Out of the undo manager the object is registered with (the manager itself is in none).
void Unregister(CZRStateUndoObject* object) {
    if (CZRStateUndoManager* undo = object->GetUndoManager()) {
        undo->UnregisterStateObject(object);
    }
}

}  // namespace

// Zones and parts are registered objects of their own, so each is taken out separately, and child
// drawings get the same treatment by recursion.
void CZRDWYSIWYGManager::DetachFromUndo(CZRDDrawing* drawing) {
    if (!drawing) {
        return;
    }
    Unregister(drawing);
    for (int32_t i = 0; i < drawing->GetZoneCount(); ++i) {
        if (CZRDActiveZone* zone = drawing->GetZone(i)) {
            Unregister(zone);
        }
    }
    std::vector<CZRDObject*> parts;
    drawing->CollectParts(parts);
    for (CZRDObject* part : parts) {
        Unregister(part);
    }
    for (CZRDDrawing* child : drawing->GetDrawings()) {
        DetachFromUndo(child);
    }
}

// Works from the inside out: children, then parts, zones and the drawing itself. Without a drawing
// or an object manager it does nothing.
void CZRDWYSIWYGManager::DestroyCopy(CZRDDrawing* drawing) {
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    if (!drawing || !objects) {
        return;
    }
    // Zones and parts are gathered while the drawing is still whole, since the loops below destroy
    // them without asking it again.
    std::vector<CZRDActiveZone*> zones;
    for (int32_t i = 0; i < drawing->GetZoneCount(); ++i) {
        if (CZRDActiveZone* zone = drawing->GetZone(i)) {
            zones.push_back(zone);
        }
    }
    std::vector<CZRDObject*> parts;
    drawing->CollectParts(parts);
    for (CZRDDrawing* child : drawing->GetDrawings()) {
        DestroyCopy(child);
    }
    if (drawing->IsAlive()) {
        drawing->MarkDeleted();
    }
    // The objects map owns kernel objects: out of it, they are ours to end.
    for (CZRDObject* part : parts) {
        // The ID is read from the object, so unregistering has to come before the unique_ptr
        // deletes it at the end of the block.
        objects->UnregisterObject(part->GetObjectID());
        std::unique_ptr<CZRDObject> owned(part);
    }
    for (CZRDActiveZone* zone : zones) {
        objects->UnregisterObject(zone->GetObjectID());
        std::unique_ptr<CZRDActiveZone> owned(zone);
    }
    objects->UnregisterObject(drawing->GetObjectID());
    std::unique_ptr<CZRDDrawing> owned(drawing);
}

// Null when there is no parent or the parent is of another type.
CZRDDrawManager* CZRDWYSIWYGManager::GetDrawManager() const {
    return dynamic_cast<CZRDDrawManager*>(GetParent());
}

// Returns null for a null drawing, for one already held here and when cloning fails. The returned
// pointer stays in this manager's list until Remove or Delete.
CZRDDrawing* CZRDWYSIWYGManager::AddCopy(CZRDDrawing* drawing) {
    if (!drawing || drawing->GetParent() == this) {
        return nullptr;
    }
    // One bracket around the clone and its detaching: the group ends with nothing in it.
    CZRDContext* context = GetContext();
    if (context) {
        context->BeginUpdate();
    }
    CZRDDrawing* copy = drawing->Clone();
    if (!copy) {
        // BeginUpdate has already run, so this early return must close the bracket too.
        if (context) {
            context->EndUpdate();
        }
        return nullptr;
    }
    // A clone may already sit in a storage; it leaves that one first so that two lists do not hold
    // it.
    if (CZRDDrawingStorage* old = copy->GetParentStorage()) {
        old->Remove(copy);
    }
    CZRDDrawingStorage::Add(copy);
    copy->SetTemporary(true);
    copy->CZRDObject::SetParent(this);
    DetachFromUndo(copy);
    // Its parts and its own style are the temporary copy's too: no save writes them.
    std::vector<CZRDObject*> parts;
    copy->CollectParts(parts);
    if (CZRDStyle* own = copy->GetStyle(true)) {
        parts.push_back(own);
    }
    for (CZRDObject* part : parts) {
        part->SetParent(copy);
    }
    if (context) {
        context->EndUpdate();
    }
    return copy;
}

// Copies are drawn in list order, so where they overlap a later one covers an earlier one.
void CZRDWYSIWYGManager::Draw(IKVGraphics& graphics, const CZRRect* clip) {
    for (CZRDDrawing* copy : GetDrawings()) {
        copy->Draw(graphics, clip);
    }
}

void CZRDWYSIWYGManager::Invalidate() {
    for (CZRDDrawing* copy : GetDrawings()) {
        copy->Invalidate();
    }
}
