#include "drawing/draw_manager.h"

#include <map>
#include <vector>

#include "drawing/active_zone.h"

CZRDDrawManager::CZRDDrawManager(CZRDContext* context) : CZRDManager(context), updater_(*this) {}

CZRDDrawManager::~CZRDDrawManager() = default;

const ClassID* CZRDDrawManager::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRDDrawManager);
}

void CZRDDrawManager::RegisterCreators(CreatorMap& creators) {
    creators[ZR_CLASS_ID(CZRDActiveZone)] = &hmp::drawing::MakeObject<CZRDActiveZone>;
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
    return true;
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
    if (CZRStateUndoManager* undo = UndoManager()) {
        undo->EndGroup();
    }
    CZRUpdaterBase::CommitStateChanges();
}

void DrawUpdater::RollBackStateChanges() {
    if (CZRStateUndoManager* undo = UndoManager()) {
        undo->CancelGroup();
    }
    CZRUpdaterBase::RollBackStateChanges();
}

}  // namespace hmp::drawing
