#include "drawing/draw_manager.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "drawing/active_zone.h"
#include "drawing/connector.h"
#include "drawing/drawing.h"
#include "drawing/layer.h"
#include "drawing/selection_manager.h"
#include "drawing/style_manager.h"
#include "drawing/text_drawing.h"

CZRDDrawManager::CZRDDrawManager(CZRDContext* context)
    : CZRDLayerManager(context), updater_(*this) {}

CZRDDrawManager::~CZRDDrawManager() = default;

const ClassID* CZRDDrawManager::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRDDrawManager);
}

bool CZRDDrawManagerProp::IsEqual(const CZRStateUndoObjectData& other) const {
    const auto* prop = dynamic_cast<const CZRDDrawManagerProp*>(&other);
    return prop && CZRDLayerManagerProp::IsEqual(other) && IsEqualList(*prop);
}

void CZRDDrawManagerProp::CopyFrom(const CZRStateUndoObjectData& other) {
    CZRDLayerManagerProp::CopyFrom(other);
    if (const auto* prop = dynamic_cast<const CZRDDrawManagerProp*>(&other)) {
        CopyList(*prop);
    }
}

std::unique_ptr<CZRStateUndoObjectData> CZRDDrawManager::CreateStateData() const {
    return std::make_unique<CZRDDrawManagerProp>();
}

const CZRDDrawingStorageProp* CZRDDrawManager::GetListState() const {
    return ReadStateAs<CZRDDrawManagerProp>();
}

CZRDDrawingStorageProp* CZRDDrawManager::GetListStateForChange() {
    return GetCurrentStateAs<CZRDDrawManagerProp>();
}

void CZRDDrawManager::Serialize(CZRArch& archive) {
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    SerializeList(archive, objects);
    CZRDLayerManager::Serialize(archive);
    if (!objects) {
        archive.SetFailed();
        return;
    }
    if (archive.IsStoring()) {
        objects->WriteObjectRef(archive, current_layer_);
    } else {
        objects->ReadObjectRef(archive, loaded_current_layer_);
    }
}

void CZRDDrawManager::OnRegistered() {
    CZRDContext* context = GetContext();
    if (!context) {
        return;
    }
    context->BeginUpdate();
    SetCurrentLayer(AddLayer());
    context->EndUpdate();
}

void CZRDDrawManager::Add(CZRDDrawing* drawing) {
    if (!drawing || drawing->GetParent() == this || !drawing->IsAlive()) {
        return;
    }
    CZRDContext* context = GetContext();
    if (context) {
        context->BeginUpdate();
    }
    if (CZRDDrawingStorage* old = drawing->GetParentStorage()) {
        old->Remove(drawing);
    }
    if (IndexOf(drawing) < 0) {
        CZRDDrawingStorage::Add(drawing);
    }
    drawing->AddListener(this);
    drawing->CZRDObject::SetParent(this);
    if (CZRDLayer* layer = GetCurrentLayer()) {
        drawing->SetLayer(layer);
    }
    if (context) {
        context->EndUpdate();
    }
}

bool CZRDDrawManager::Remove(CZRDDrawing* drawing) {
    if (!drawing || IndexOf(drawing) < 0) {
        return false;
    }
    CZRDContext* context = GetContext();
    if (context) {
        context->BeginUpdate();
    }
    CZRDDrawingStorage::Remove(drawing);
    drawing->ClearLayer();
    drawing->RemoveListener(this);
    if (drawing->GetParent() == this) {
        drawing->CZRDObject::SetParent(nullptr);
    }
    drawing->SetFollowsParent(0);
    if (context) {
        context->EndUpdate();
    }
    return true;
}

bool CZRDDrawManager::Delete(CZRDDrawing* drawing) {
    if (!drawing || IndexOf(drawing) < 0) {
        return false;
    }
    CZRDContext* context = GetContext();
    if (context) {
        context->BeginUpdate();
    }
    if (drawing->IsAlive()) {
        drawing->MarkDeleted();
    }
    // One that stays listed (its parent reference names another list) leaves here.
    CZRDDrawingStorage::Remove(drawing);
    if (context) {
        context->EndUpdate();
    }
    return true;
}

void CZRDDrawManager::Clear() {
    CZRDContext* context = GetContext();
    if (context) {
        context->BeginUpdate();
    }
    for (int32_t guard = GetCount(); !IsEmpty() && guard >= 0; --guard) {
        CZRDDrawing* first = GetAt(0);
        if (!first || !Delete(first)) {
            CZRDDrawingStorage::Clear();
        }
    }
    if (context) {
        context->EndUpdate();
    }
}

CZRDActiveZone* CZRDDrawManager::HitTest(const CZRPoint& point) {
    const std::vector<CZRDLayer*> layers = GetLayers();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        if ((*it)->IsVisible() && (*it)->IsSelectable()) {
            if (CZRDActiveZone* hit = (*it)->HitTest(point)) {
                return hit;
            }
        }
    }
    return nullptr;
}

std::vector<CZRDZoneRef> CZRDDrawManager::CollectZonesInRect(const CZRRect& rect) {
    std::vector<CZRDZoneRef> zones;
    const std::vector<CZRDLayer*> layers = GetLayers();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        if ((*it)->IsVisible() && (*it)->IsSelectable()) {
            std::vector<CZRDZoneRef> found = (*it)->CollectZonesInRect(rect);
            zones.insert(zones.end(), found.begin(), found.end());
        }
    }
    return zones;
}

CZRDDrawing* CZRDDrawManager::HitTestDrawing(double x, double y, bool skip_selected,
                                             const ClassID* record) const {
    const std::vector<CZRDDrawing*> drawings = GetDrawings();
    for (auto it = drawings.rbegin(); it != drawings.rend(); ++it) {
        CZRDDrawing* drawing = *it;
        if (drawing->ContainsPoint(CZRPoint(x, y)) && !(skip_selected && drawing->IsSelected()) &&
            (!record || drawing->IsKindOf(record))) {
            return drawing;
        }
    }
    return nullptr;
}

CZRDDrawing* CZRDDrawManager::FindDrawingInRect(const CZRRect& rect) const {
    const std::vector<CZRDDrawing*> drawings = GetDrawings();
    for (auto it = drawings.rbegin(); it != drawings.rend(); ++it) {
        CZRDDrawing* drawing = *it;
        if (drawing->GetObjectID() != 0 && drawing->IntersectsRect(rect) &&
            !drawing->IsSelected()) {
            return drawing;
        }
    }
    return nullptr;
}

void CZRDDrawManager::DrawContent(IKVGraphics& graphics, const CZRRect* clip) {
    graphics.SetAntialias(true);
    for (CZRDLayer* layer : GetLayers()) {
        if (!layer->IsVisible()) {
            continue;
        }
        const std::vector<CZRDDrawing*> drawings = layer->GetDrawings();
        for (const bool connectors : {true, false}) {
            for (CZRDDrawing* drawing : drawings) {
                if (drawing->IsKindOf(ZR_CLASS_ID(CZRDConnector)) == connectors) {
                    drawing->Draw(graphics, clip);
                }
            }
        }
    }
}

CZRDLayer* CZRDDrawManager::AddLayer() {
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    CZRDContext* context = GetContext();
    if (!objects || !context) {
        return nullptr;
    }
    context->BeginUpdate();
    auto* layer = dynamic_cast<CZRDLayer*>(objects->CreateObject(ZR_CLASS_ID(CZRDLayer)));
    AddLayer(layer);
    context->EndUpdate();
    return layer;
}

bool CZRDDrawManager::DeleteLayer(CZRDLayer* layer) {
    if (GetLayerCount() <= 1 || IndexOfLayer(layer) < 0) {
        return false;
    }
    CZRDContext* context = GetContext();
    if (context) {
        context->BeginUpdate();
    }
    // Marked deleted, not destroyed: undo brings back the lists that name them.
    for (CZRDDrawing* drawing : layer->GetDrawings()) {
        layer->Remove(drawing);
        CZRDDrawingStorage::Remove(drawing);
        if (drawing->IsAlive()) {
            drawing->MarkDeleted();
        }
    }
    CZRDLayerManager::DeleteLayer(layer);
    if (GetCurrentLayer() == layer || !GetCurrentLayer()) {
        SetCurrentLayer(GetLayerAt(0));
    }
    if (context) {
        context->EndUpdate();
    }
    return true;
}

bool CZRDDrawManager::SetCurrentLayer(CZRDLayer* layer) {
    if (IndexOfLayer(layer) < 0) {
        return false;
    }
    current_layer_.Assign(layer);
    return true;
}

CZRDLayer* CZRDDrawManager::GetCurrentLayer() const {
    // Only a layer of the list is looked at: one an undo took out may be gone.
    CZRDLayer* layer = current_layer_.Get();
    return layer && IndexOfLayer(layer) >= 0 && layer->IsAlive() ? layer : nullptr;
}

CZRDStyleManager* CZRDDrawManager::GetStyleManager() const {
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    return objects ? dynamic_cast<CZRDStyleManager*>(
                         objects->GetManagerByClassID(ZR_CLASS_ID(CZRDStyleManager)))
                   : nullptr;
}

void CZRDDrawManager::RegisterCreators(CreatorMap& creators) {
    creators[ZR_CLASS_ID(CZRDActiveZone)] = &hmp::drawing::MakeObject<CZRDActiveZone>;
    creators[ZR_CLASS_ID(CZRDLayer)] = &hmp::drawing::MakeObject<CZRDLayer>;
    creators[ZR_CLASS_ID(CZRDTextDrawing)] = &hmp::drawing::MakeObject<CZRDTextDrawing>;
}

void CZRDDrawManager::SelectDrawing(CZRDDrawing* drawing) {
    if (selection_) {
        selection_->Add(drawing);
    }
}

void CZRDDrawManager::DeselectDrawing(CZRDDrawing* drawing) {
    if (selection_) {
        selection_->Remove(drawing);
    }
}

void CZRDDrawManager::ClearSelection() {
    if (selection_) {
        selection_->ClearSelection(0);
    }
}

void CZRDDrawManager::PostEvent(std::unique_ptr<CZRDDrawKernelEvent> event) {
    events_.PostEvent(std::move(event), !events_.IsDelivering());
}

int32_t CZRDDrawManager::Notify(int32_t code, void* subject) {
    CZRDrawKernelNotificationMessage message(code, subject);
    BroadcastMessage(&message);
    return message.GetAnswer();
}

CZRDDrawing* CZRDDrawManager::CreateDrawing(const ClassID* record) {
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    CZRDContext* context = GetContext();
    if (!objects || !context || !record || !record->IsDerivedFrom(ZR_CLASS_ID(CZRDDrawing))) {
        return nullptr;
    }
    context->BeginUpdate();
    auto* drawing = dynamic_cast<CZRDDrawing*>(objects->CreateObject(record));
    Add(drawing);
    context->EndUpdate();
    return drawing;
}

void CZRDDrawManager::OnLoadBegin() {
    load_checked_ = false;
}

bool CZRDDrawManager::OnCheckLoad() {
    load_checked_ = true;
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    if (!objects) {
        return true;
    }
    // 1 on the chain being walked, 2 known to end.
    std::map<const CZRDObject*, int> seen;
    for (const auto& entry : objects->GetObjects()) {
        std::vector<const CZRDObject*> chain;
        for (const auto* object = dynamic_cast<const CZRDObject*>(entry.second); object;
             object = object->GetParent()) {
            int& mark = seen[object];
            if (mark == 1) {
                return false;
            }
            if (mark == 2) {
                break;
            }
            mark = 1;
            chain.push_back(object);
        }
        for (const CZRDObject* object : chain) {
            seen[object] = 2;
        }
    }
    return ChildListsAreSound();
}

bool CZRDDrawManager::ChildListsAreSound() const {
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    // Who lists each drawing as a child: once at most, and never up its own chain.
    std::map<const CZRDDrawing*, const CZRDDrawing*> listed_by;
    for (const auto& entry : objects->GetObjects()) {
        const auto* drawing = dynamic_cast<const CZRDDrawing*>(entry.second);
        if (!drawing || !drawing->IsAlive()) {
            continue;
        }
        for (const CZRDDrawing* child : drawing->GetDrawings()) {
            if (child == drawing || !listed_by.emplace(child, drawing).second) {
                return false;
            }
        }
    }
    std::set<const CZRDDrawing*> cleared;
    for (const auto& link : listed_by) {
        std::set<const CZRDDrawing*> walk;
        for (const CZRDDrawing* d = link.first; d && cleared.count(d) == 0;) {
            if (!walk.insert(d).second) {
                return false;
            }
            const auto up = listed_by.find(d);
            d = up == listed_by.end() ? nullptr : up->second;
        }
        cleared.insert(walk.begin(), walk.end());
    }
    return true;
}

void CZRDDrawManager::OnLoadEnd() {
    // The current layer read, when the load went through and it is one of the layers now;
    // else the one before, or the first layer. Looked up by id: a failed load has destroyed
    // what it made.
    const int32_t loaded_id = load_checked_ ? loaded_current_layer_.GetObjectID() : -1;
    loaded_current_layer_.Reset();
    load_checked_ = false;
    CZRDLayer* loaded = nullptr;
    for (CZRDLayer* layer : GetLayers()) {
        if (loaded_id != -1 && layer->GetObjectID() == loaded_id) {
            loaded = layer;
        }
    }
    if (!SetCurrentLayer(loaded) && !GetCurrentLayer()) {
        current_layer_.Reset();
        SetCurrentLayer(GetLayerAt(0));
    }
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    if (!objects) {
        return;
    }
    // Every object is read now: the style ids the drawings read name their styles' new ids.
    std::vector<CZRDDrawing*> drawings;
    for (const auto& entry : objects->GetObjects()) {
        if (auto* drawing = dynamic_cast<CZRDDrawing*>(entry.second)) {
            drawing->ResolveLoadedStyleId();
            drawings.push_back(drawing);
        }
    }
    for (CZRDDrawing* drawing : drawings) {
        if (drawing->IsAlive()) {
            drawing->RestoreListeners(nullptr);
        }
    }
}

namespace hmp::drawing {

CZRStateUndoManager* DrawUpdater::UndoManager() const {
    CZRDContext* context = owner_.GetContext();
    return context ? context->GetUndoManager() : nullptr;
}

void DrawUpdater::Begin() {
    if (updating_) {
        return;
    }
    if (nesting_++ == 0) {
        BeginUpdate();
    }
}

void DrawUpdater::Cancel() {
    // A cancel with no bracket open cancels nothing; it must not roll back the next one.
    if (updating_ || nesting_ == 0) {
        return;
    }
    cancelled_ = true;
    if (--nesting_ != 0) {
        return;
    }
    updating_ = true;
    RollBackStateChanges();
    updating_ = false;
    cancelled_ = false;
}

void DrawUpdater::BeginUpdate() {
    CZRUpdaterBase::BeginUpdate();
    owner_.OnUpdateBegin();
    if (CZRStateUndoManager* undo = UndoManager()) {
        undo->BeginGroup(nullptr);
    }
}

void DrawUpdater::CommitStateChanges() {
    owner_.OnUpdateCommit();
    committed_invalid_ = std::move(pending_invalid_);
    pending_invalid_.clear();
    if (CZRStateUndoManager* undo = UndoManager()) {
        undo->EndGroup();
    }
    CZRUpdaterBase::CommitStateChanges();
}

void DrawUpdater::RollBackStateChanges() {
    pending_invalid_.clear();
    if (CZRStateUndoManager* undo = UndoManager()) {
        undo->CancelGroup();
    }
    CZRUpdaterBase::RollBackStateChanges();
}

}  // namespace hmp::drawing
