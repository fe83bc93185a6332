#pragma once
// The kernel's list of selected drawings, in selection order. Each drawing's selected flag and
// the list are kept in step. The selection is not part of the document: it is never stored
// (the object answers false from its alive test), never undone (its undo part leaves the undo
// manager at construction), and an undo or a redo empties it.

#include <cstdint>
#include <memory>

#include "drawing/drawing_storage.h"
#include "drawing/manager.h"

class CZRDSelectionManagerProp : public CZRDObjectProp, public CZRDDrawingStorageProp {
public:
    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;
};

class CZRDSelectionManager : public CZRDDrawingStorage, public CZRDManager {
public:
    explicit CZRDSelectionManager(CZRDContext* context);
    ~CZRDSelectionManager() override;

    const ClassID* GetTypeDescriptor() const override;
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override;
    // Never stored.
    bool IsAlive() const override { return false; }
    void Serialize(CZRArch& archive) override {}
    // An undo or a redo empties the selection.
    bool OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) override;
    void OnDelete() override;

    const CZRDDrawingStorageProp* GetListState() const override;
    CZRDDrawingStorageProp* GetListStateForChange() override;
    void OnStorageDelete() override { ClearSelection(0); }

    // Nothing for null or a selected drawing; else appended, flagged and repainted.
    void Add(CZRDDrawing* drawing) override;
    // False for null or a drawing that is not selected; else it leaves the list, loses its
    // flag and repaints.
    bool Remove(CZRDDrawing* drawing) override;
    bool Delete(CZRDDrawing* drawing) override { return Remove(drawing); }
    // Clears every flag (without repainting) and empties the list.
    void ClearSelection(int32_t unused);

protected:
    // Selection changes are no undo steps: they run outside the bracket.
    CZRDContext* GetStorageContext() const override { return nullptr; }
    // Selecting moves no drawing.
    void OnListChanged() override {}
};
