/*
 * Keeps a layer's drawing list and flags, and the manager's ordered list of layers, inside undo
 * state objects. Reads go through ReadStateAs and changes through GetCurrentStateAs; the setters
 * and list edits wrap the change in BeginUpdate and EndUpdate, while loading writes the state
 * directly. Adding, removing, moving and clearing layers meet in ChangeLayers, which is handed a
 * small function that edits the vector. Position in that vector is the z-order, and AddLayer
 * refuses a layer that is already listed.
 */
#include "drawing/layer.h"

#include <algorithm>

#include "drawing/drawing.h"

namespace {

// Compares object ids position by position, so the same layers in another order count as a change.
// The four-iterator form of std::equal also gives false for lists of different length.
bool SameLayers(const std::vector<CZRDLayerRef>& a, const std::vector<CZRDLayerRef>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const CZRDLayerRef& x, const CZRDLayerRef& y) {
                          return x.GetObjectID() == y.GetObjectID();
                      });
}

}  // namespace

// --- CZRDLayer --------------------------------------------------------------------------------

bool CZRDLayerProp::IsEqual(const CZRStateUndoObjectData& other) const {
    // The state has two bases, so both parts are compared, the object part and the drawing list,
    // before the layer's own flags.
    const auto* prop = dynamic_cast<const CZRDLayerProp*>(&other);
    return prop && CZRDObjectProp::IsEqual(other) && IsEqualList(*prop) &&
           visible == prop->visible && selectable == prop->selectable;
}

void CZRDLayerProp::CopyFrom(const CZRStateUndoObjectData& other) {
    CZRDObjectProp::CopyFrom(other);
    if (const auto* prop = dynamic_cast<const CZRDLayerProp*>(&other)) {
        CopyList(*prop);
        visible = prop->visible;
        selectable = prop->selectable;
    }
}

const ClassID* CZRDLayer::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRDLayer);
}

std::unique_ptr<CZRStateUndoObjectData> CZRDLayer::CreateStateData() const {
    return std::make_unique<CZRDLayerProp>();
}

// These two hooks give the drawing storage base its list, which lives inside the layer's own
// state. That way a change to the drawings is held in the same undo state as the flags.
const CZRDDrawingStorageProp* CZRDLayer::GetListState() const {
    return ReadStateAs<CZRDLayerProp>();
}

CZRDDrawingStorageProp* CZRDLayer::GetListStateForChange() {
    return GetCurrentStateAs<CZRDLayerProp>();
}

bool CZRDLayer::IsSelectable() const {
    const auto* prop = ReadStateAs<CZRDLayerProp>();
    return prop && prop->selectable;
}

bool CZRDLayer::IsVisible() const {
    const auto* prop = ReadStateAs<CZRDLayerProp>();
    return prop && prop->visible;
}

void CZRDLayer::SetVisible(bool visible) {
    // An unchanged value returns here, before an update is opened. Without a context the call
    // changes nothing, whereas ChangeLayers edits the list even then.
    if (const auto* prop = ReadStateAs<CZRDLayerProp>(); !prop || prop->visible == visible) {
        return;
    }
    if (CZRDContext* context = GetContext()) {
        context->BeginUpdate();
        GetCurrentStateAs<CZRDLayerProp>()->visible = visible;
        context->EndUpdate();
    }
}

void CZRDLayer::SetSelectable(bool selectable) {
    if (const auto* prop = ReadStateAs<CZRDLayerProp>(); !prop || prop->selectable == selectable) {
        return;
    }
    if (CZRDContext* context = GetContext()) {
        context->BeginUpdate();
        GetCurrentStateAs<CZRDLayerProp>()->selectable = selectable;
        context->EndUpdate();
    }
}

void CZRDLayer::Serialize(CZRArch& archive) {
    CZRDObject::Serialize(archive);
    // The reading branch must take the fields in the order they are stored: object part, drawing
    // list, visible, selectable.
    SerializeList(archive, GetObjectManager());
    if (archive.IsStoring()) {
        archive << IsVisible() << IsSelectable();
        return;
    }
    bool visible = true;
    bool selectable = true;
    archive >> visible >> selectable;
    if (auto* prop = GetCurrentStateAs<CZRDLayerProp>()) {
        prop->visible = visible;
        prop->selectable = selectable;
    }
}

// --- CZRDLayerManager -------------------------------------------------------------------------

bool CZRDLayerManagerProp::IsEqual(const CZRStateUndoObjectData& other) const {
    const auto* prop = dynamic_cast<const CZRDLayerManagerProp*>(&other);
    return prop && CZRDObjectProp::IsEqual(other) && SameLayers(layers, prop->layers);
}

void CZRDLayerManagerProp::CopyFrom(const CZRStateUndoObjectData& other) {
    CZRDObjectProp::CopyFrom(other);
    if (const auto* prop = dynamic_cast<const CZRDLayerManagerProp*>(&other)) {
        layers = prop->layers;
    }
}

const ClassID* CZRDLayerManager::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRDLayerManager);
}

std::unique_ptr<CZRStateUndoObjectData> CZRDLayerManager::CreateStateData() const {
    return std::make_unique<CZRDLayerManagerProp>();
}

// Runs the edit on the list of the state being changed, inside one update when there is a context.
// With no state the edit is skipped, yet the update is still closed. Callers work out indexes
// beforehand from the read state, so edits that use an index check it again against the vector
// they receive.
template <class F>
void CZRDLayerManager::ChangeLayers(F change) {
    CZRDContext* context = GetContext();
    if (context) {
        context->BeginUpdate();
    }
    if (auto* prop = GetCurrentStateAs<CZRDLayerManagerProp>()) {
        change(prop->layers);
    }
    if (context) {
        context->EndUpdate();
    }
}

// Counts list entries, including those whose layer is no longer alive. GetLayers leaves these out,
// so a position in its result may differ from the index GetLayerAt expects.
int32_t CZRDLayerManager::GetLayerCount() const {
    const auto* prop = ReadStateAs<CZRDLayerManagerProp>();
    return prop ? static_cast<int32_t>(prop->layers.size()) : 0;
}

CZRDLayer* CZRDLayerManager::GetLayerAt(int32_t index) const {
    const auto* prop = ReadStateAs<CZRDLayerManagerProp>();
    if (!prop || index < 0 || index >= static_cast<int32_t>(prop->layers.size())) {
        return nullptr;
    }
    return prop->layers[static_cast<size_t>(index)].Get();
}

int32_t CZRDLayerManager::IndexOfLayer(const CZRDLayer* layer) const {
    const auto* prop = ReadStateAs<CZRDLayerManagerProp>();
    // Null is turned away first; otherwise it could match an entry whose reference yields no
    // object.
    if (!layer || !prop) {
        return -1;
    }
    for (size_t i = 0; i < prop->layers.size(); ++i) {
        if (prop->layers[i].Get() == layer) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

std::vector<CZRDLayer*> CZRDLayerManager::GetLayers() const {
    std::vector<CZRDLayer*> layers;
    if (const auto* prop = ReadStateAs<CZRDLayerManagerProp>()) {
        for (const CZRDLayerRef& ref : prop->layers) {
            if (ref && ref->IsAlive()) {
                layers.push_back(ref.Get());
            }
        }
    }
    return layers;
}

// Empties the list but does not mark the layers deleted; DeleteLayer does that for a single layer.
void CZRDLayerManager::ClearLayers() {
    if (GetLayerCount() == 0) {
        return;
    }
    ChangeLayers([](std::vector<CZRDLayerRef>& layers) { layers.clear(); });
}

void CZRDLayerManager::AddLayer(CZRDLayer* layer) {
    if (!layer || IndexOfLayer(layer) >= 0) {
        return;
    }
    // Appending puts the new layer on top of the others.
    ChangeLayers([layer](std::vector<CZRDLayerRef>& layers) { layers.emplace_back(layer); });
}

bool CZRDLayerManager::RemoveLayer(CZRDLayer* layer) {
    const int32_t index = IndexOfLayer(layer);
    if (index < 0) {
        return false;
    }
    ChangeLayers([index](std::vector<CZRDLayerRef>& layers) {
        if (static_cast<size_t>(index) < layers.size()) {
            layers.erase(layers.begin() + index);
        }
    });
    return true;
}

bool CZRDLayerManager::DeleteLayer(CZRDLayer* layer) {
    if (IndexOfLayer(layer) < 0) {
        return false;
    }
    CZRDContext* context = GetContext();
    // The outer update holds both steps, the removal (which opens a nested update in ChangeLayers)
    // and the deletion mark, so the two belong to one change.
    if (context) {
        context->BeginUpdate();
    }
    RemoveLayer(layer);
    if (layer->IsAlive()) {
        layer->MarkDeleted();
    }
    if (context) {
        context->EndUpdate();
    }
    return true;
}

// The index is the layer's final position. An absent layer, an index out of range or a move to the
// same place does nothing.
void CZRDLayerManager::MoveLayerTo(CZRDLayer* layer, int32_t index) {
    const int32_t from = IndexOfLayer(layer);
    if (index < 0 || index >= GetLayerCount() || from < 0 || from == index) {
        return;
    }
    ChangeLayers([from, index](std::vector<CZRDLayerRef>& layers) {
        if (static_cast<size_t>(from) >= layers.size() ||
            static_cast<size_t>(index) >= layers.size()) {
            return;
        }
        // The reference is copied first because erase shifts the later entries over it. Moving A
        // to index 2 in [A, B, C, D] erases it to [B, C, D], then inserts it to give [B, C, A, D].
        const CZRDLayerRef moved = layers[static_cast<size_t>(from)];
        layers.erase(layers.begin() + from);
        layers.insert(layers.begin() + index, moved);
    });
}

void CZRDLayerManager::SendLayerToBack(CZRDLayer* layer) {
    // Above 0 excludes both an absent layer (-1) and one already at the bottom.
    if (IndexOfLayer(layer) > 0) {
        MoveLayerTo(layer, 0);
    }
}

void CZRDLayerManager::BringLayerToFront(CZRDLayer* layer) {
    const int32_t index = IndexOfLayer(layer);
    if (index >= 0 && index != GetLayerCount() - 1) {
        MoveLayerTo(layer, GetLayerCount() - 1);
    }
}

// The object part is not called, since a manager's own is empty; the archive holds just the
// reference list.
void CZRDLayerManager::Serialize(CZRArch& archive) {
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    if (archive.IsStoring()) {
        const auto* prop = ReadStateAs<CZRDLayerManagerProp>();
        if (!prop || !objects) {
            archive.SetFailed();
            return;
        }
        objects->WriteObjectRefList(archive, prop->layers);
        return;
    }
    auto* prop = GetCurrentStateAs<CZRDLayerManagerProp>();
    // One object per kernel: a damaged file that names it twice would resize a list whose
    // references still wait for their fix-up.
    if (!prop || !objects || archive.IsFailed() ||
        (objects->IsRecordingTranslations() && !prop->layers.empty() &&
         objects->GetObjectRefs().count(&prop->layers.front()) != 0)) {
        // Failing here, before anything is marked or cleared, leaves the current list as it was.
        archive.SetFailed();
        return;
    }
    // The stored list replaces the current one; undo brings the old layers back.
    for (CZRDLayerRef& ref : prop->layers) {
        // The layers are marked while the list still refers to them, so this loop has to run
        // before the clear below.
        if (ref && ref->IsAlive()) {
            ref->MarkDeleted();
        }
    }
    prop->layers.clear();
    objects->ReadObjectRefList(archive, prop->layers);
}
