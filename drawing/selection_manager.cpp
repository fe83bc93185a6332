/*
 * Pairs the inherited drawing list with a selected flag on each drawing. The flag serves as the
 * membership test, so adding, removing and clearing change both together. The list lives in the
 * state record this class creates, and the manager listens to the undo manager to clear itself.
 */
#include "drawing/selection_manager.h"

#include "drawing/drawing.h"
#include "framework/kernel/state_undo_manager.h"

bool CZRDSelectionManagerProp::IsEqual(const CZRStateUndoObjectData& other) const {
    const auto* prop = dynamic_cast<const CZRDSelectionManagerProp*>(&other);
    return prop && CZRDObjectProp::IsEqual(other) && IsEqualList(*prop);
}

void CZRDSelectionManagerProp::CopyFrom(const CZRStateUndoObjectData& other) {
    CZRDObjectProp::CopyFrom(other);
    if (const auto* prop = dynamic_cast<const CZRDSelectionManagerProp*>(&other)) {
        CopyList(*prop);
    }
}

CZRDSelectionManager::CZRDSelectionManager(CZRDContext* context) : CZRDManager(context) {
    // The base constructor has already registered the undo part, so it is taken out here; the
    // listener link is separate and remains.
    if (CZRStateUndoManager* undo = GetUndoManager()) {
        undo->UnregisterStateObject(this);
        undo->AddListener(this);
    }
}

CZRDSelectionManager::~CZRDSelectionManager() = default;

const ClassID* CZRDSelectionManager::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRDSelectionManager);
}

std::unique_ptr<CZRStateUndoObjectData> CZRDSelectionManager::CreateStateData() const {
    return std::make_unique<CZRDSelectionManagerProp>();
}

const CZRDDrawingStorageProp* CZRDSelectionManager::GetListState() const {
    return ReadStateAs<CZRDSelectionManagerProp>();
}

CZRDDrawingStorageProp* CZRDSelectionManager::GetListStateForChange() {
    return GetCurrentStateAs<CZRDSelectionManagerProp>();
}

void CZRDSelectionManager::Add(CZRDDrawing* drawing) {
    // Testing the flag keeps duplicates out without a search of the list.
    if (!drawing || drawing->IsSelected()) {
        return;
    }
    CZRDDrawingStorage::Add(drawing);
    drawing->SetSelected(true);
    drawing->Invalidate();
}

bool CZRDSelectionManager::Remove(CZRDDrawing* drawing) {
    if (!drawing || !drawing->IsSelected()) {
        return false;
    }
    CZRDDrawingStorage::Remove(drawing);
    drawing->SetSelected(false);
    drawing->Invalidate();
    return true;
}

void CZRDSelectionManager::ClearSelection(int32_t /*unused*/) {
    // The flags go first, while the list still names the drawings; references that no longer
    // resolve are skipped.
    if (const CZRDDrawingStorageProp* list = GetListState()) {
        for (const CZRDDrawingRef& ref : list->drawings) {
            if (CZRDDrawing* drawing = ref.Get()) {
                drawing->SetSelected(false);
            }
        }
    }
    CZRDDrawingStorage::Clear();
}

void CZRDSelectionManager::OnDelete() {
    // Clearing before the base class runs leaves no drawing flagged by a deleted manager.
    ClearSelection(0);
    CZRDManager::OnDelete();
}

bool CZRDSelectionManager::OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) {
    const auto* undo = dynamic_cast<CZRStateUndoNotification*>(message);
    // Other messages and undo codes leave the selection alone.
    if (!undo || (undo->GetCode() != 0 && undo->GetCode() != 1)) {
        return false;
    }
    ClearSelection(0);
    return true;
}
