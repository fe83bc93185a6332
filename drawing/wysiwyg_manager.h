#pragma once
// The copies a move or a resize shows while the pointer drags: one temporary clone per drawing
// being moved (or of the one drawing whose handle is dragged), painted on top of the content
// and hit first, outside undo and never saved. Only the end of the gesture changes the real
// drawings; EndWYSIWYG empties the list, destroying the copies.

#include <memory>

#include "drawing/drawing_storage.h"
#include "drawing/manager.h"

class CZRDDrawManager;
class IKVGraphics;

class CZRDWYSIWYGManagerProp : public CZRDObjectProp, public CZRDDrawingStorageProp {
public:
    // The list is no document state: any two snapshots are equal.
    bool IsEqual(const CZRStateUndoObjectData& other) const override { return true; }
    void CopyFrom(const CZRStateUndoObjectData& other) override;
};

class CZRDWYSIWYGManager : public CZRDDrawingStorage, public CZRDManager {
public:
    explicit CZRDWYSIWYGManager(CZRDContext* context);
    ~CZRDWYSIWYGManager() override;

    const ClassID* GetTypeDescriptor() const override;
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override;
    // Never saved, never copied.
    bool IsAlive() const override { return false; }
    void Serialize(CZRArch& archive) override {}
    void Reset() override {}
    // Takes its own undo part out of the undo manager.
    void OnRegistered() override;

    const CZRDDrawingStorageProp* GetListState() const override;
    CZRDDrawingStorageProp* GetListStateForChange() override;
    void OnStorageDelete() override { Clear(); }
    // Deletes the first copy until none is left.
    void Clear() override;
    void Add(CZRDDrawing* drawing) override { AddCopy(drawing); }
    // False unless the drawing is one of the copies; it leaves the list and has no parent.
    bool Remove(CZRDDrawing* copy) override;
    // Remove, then DestroyCopy.
    bool Delete(CZRDDrawing* copy) override;

    // Takes the drawing's undo part, its zones' and its children's out of the undo manager.
    void DetachFromUndo(CZRDDrawing* drawing);
    // Marks the copy deleted and destroys it, its zones and its children for good.
    void DestroyCopy(CZRDDrawing* drawing);
    CZRDDrawManager* GetDrawManager() const;
    // A temporary clone of the drawing joins the list; nothing for null, for one of the copies
    // or for a drawing that gives no clone. Answers the copy.
    CZRDDrawing* AddCopy(CZRDDrawing* drawing);
    // Every copy in list order.
    void Draw(IKVGraphics& graphics, const CZRRect* clip);
    void Invalidate();

protected:
    CZRDContext* GetStorageContext() const override { return nullptr; }
    // Copies are in no layer.
    void OnListChanged() override {}
};
