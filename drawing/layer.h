#pragma once
// Layers: a named place in the z-order with a visible and a selectable flag, and the ordered
// list of layers of a draw manager (first = bottom). The draw manager paints visible layers in
// list order and hit-tests visible, selectable ones from the top down.

#include <cstdint>
#include <memory>
#include <vector>

#include "drawing/drawing_storage.h"
#include "drawing/manager.h"
#include "drawing/object.h"

class CZRDLayer;

using CZRDLayerRef = CZRObjectPtrT<CZRDLayer, const ClassID*>;

class CZRDLayerProp : public CZRDObjectProp, public CZRDDrawingStorageProp {
public:
    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;

    bool visible = true;
    bool selectable = true;
};

class CZRDLayer : public CZRDDrawingStorage, public CZRDObject {
public:
    explicit CZRDLayer(CZRDContext* context) : CZRDObject(context) {}

    const ClassID* GetTypeDescriptor() const override;
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override;
    // Object part, the list form of its drawings, visible, selectable.
    void Serialize(CZRArch& archive) override;

    const CZRDDrawingStorageProp* GetListState() const override;
    CZRDDrawingStorageProp* GetListStateForChange() override;

    // A deleted layer is neither visible nor selectable.
    virtual bool IsSelectable() const;
    virtual bool IsVisible() const;
    virtual void SetVisible(bool visible);
    virtual void SetSelectable(bool selectable);

protected:
    CZRDContext* GetStorageContext() const override { return GetContext(); }
};

class CZRDLayerManagerProp : public CZRDObjectProp {
public:
    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;

    std::vector<CZRDLayerRef> layers;  // first = bottom
};

class CZRDLayerManager : public CZRDManager {
public:
    explicit CZRDLayerManager(CZRDContext* context) : CZRDManager(context) {}

    const ClassID* GetTypeDescriptor() const override;
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override;
    // No object part: the layer list. Reading first marks every current layer deleted.
    void Serialize(CZRArch& archive) override;

    virtual int32_t GetLayerCount() const;
    virtual bool HasNoLayers() const { return GetLayerCount() == 0; }
    // Null out of range.
    virtual CZRDLayer* GetLayerAt(int32_t index) const;
    // -1 for null or absent.
    virtual int32_t IndexOfLayer(const CZRDLayer* layer) const;
    virtual void ClearLayers();
    // Appends unless null or present.
    virtual void AddLayer(CZRDLayer* layer);
    // False when absent.
    virtual bool RemoveLayer(CZRDLayer* layer);
    // RemoveLayer, then the layer is marked deleted (undo brings it back).
    virtual bool DeleteLayer(CZRDLayer* layer);
    virtual void SendLayerToBack(CZRDLayer* layer);
    virtual void BringLayerToFront(CZRDLayer* layer);
    virtual void MoveLayerTo(CZRDLayer* layer, int32_t index);

    // The live layers, bottom first.
    std::vector<CZRDLayer*> GetLayers() const;

private:
    template <class F>
    void ChangeLayers(F change);
};
