#include "drawing/draw_manager.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "drawing/active_zone.h"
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
    context->EndUpdate();
    return drawing;
}

bool CZRDDrawManager::OnCheckLoad() {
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
