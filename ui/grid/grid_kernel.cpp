#include "ui/grid/grid_kernel.h"

#include "framework/kernel/cached_cast.h"
#include "framework/kernel/state_undo_manager.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_control_style.h"
#include "ui/grid/grid_control_style_manager.h"

void CZRGridControlContext::BeginUpdate() {
    if (CZRGridControlCustom* grid = GetGridControlCustom()) {
        grid->BeginUpdate();
    }
}

void CZRGridControlContext::EndUpdate() {
    if (CZRGridControlCustom* grid = GetGridControlCustom()) {
        grid->EndUpdate();
    }
}

void CZRGridControlContext::CancelUpdate() {
    if (CZRGridControlCustom* grid = GetGridControlCustom()) {
        grid->MarkCancelled();
        grid->EndUpdate();
    }
}

CZRGridControlCustom* CZRGridControlContext::GetGridControlCustom() const {
    CZRObjectManagerT<GridClassID>* objects = GetObjectManager();
    if (!objects) {
        return nullptr;
    }
    // Every change of a grid object asks.
    if (registered_grid_ != nullptr) {
        return registered_grid_;
    }
    CZRManagerT<GridClassID>* manager =
        objects->GetManagerByClassID(ZR_CLASS_ID(CZRGridControlCustom));
    if (manager == nullptr) {
        return nullptr;
    }
    const std::type_info& type = typeid(*manager);
    if (manager != cast_manager_ || &type != cast_type_) {
        cast_manager_ = manager;
        cast_type_ = &type;
        cast_grid_ = dynamic_cast<CZRGridControlCustom*>(manager);
    }
    return cast_grid_;
}

CZRGridKernel::CZRGridKernel(CZRStateUndoManager* undo_manager) : undo_manager_(undo_manager) {
    if (!undo_manager_) {
        owned_undo_manager_ = std::make_unique<CZRStateUndoManager>();
        undo_manager_ = owned_undo_manager_.get();
    }
    context_ = std::make_unique<CZRGridControlContext>(undo_manager_);
    object_manager_ = std::make_unique<CZRObjectManager_RTTIObject>();
    object_manager_->SetContext(context_.get());
    object_manager_->SetFormatVersion(2);
    // Everything made until Init is one group, so the objects register with the undo manager.
    undo_manager_->BeginGroup();
    group_open_ = true;
    object_manager_->RegisterClass(ZR_CLASS_ID(CZRGridControlStyleManager),
                                   &CZRGridControlStyleManager::Create);
}

CZRGridKernel::~CZRGridKernel() {
    // The objects go first: each leaves the undo manager as it goes, and a kernel's own undo
    // manager would delete any object still registered with it.
    object_manager_.reset();
    CloseSetUpGroup();
    context_.reset();
    owned_undo_manager_.reset();
}

void CZRGridKernel::CloseSetUpGroup() {
    if (!group_open_) {
        return;
    }
    group_open_ = false;
    if (owned_undo_manager_) {
        undo_manager_->EndGroup();
        undo_manager_->ClearAll();
        return;
    }
    // The document's history stays as it was: the set-up is committed with the history
    // switched off, so its commands are refused instead of being filed as a step (and the
    // user's redo steps are not dropped either).
    const bool enabled = undo_manager_->IsEnabled();
    undo_manager_->Disable();
    undo_manager_->EndGroup();
    if (enabled) {
        undo_manager_->Enable();
    }
}

bool CZRGridKernel::RegisterGridClasses() {
    return object_manager_->RegisterClass(ZR_CLASS_ID(CZRGridControl), &CZRGridControl::Create);
}

CZRGridControl* CZRGridKernel::GetGridControl() const {
    return hmp::framework::CachedCast<CZRGridControl>(
        object_manager_->GetManagerByClassID(ZR_CLASS_ID(CZRGridControl)));
}

void CZRGridKernel::Init() {
    RegisterGridClasses();
    context_->BeginUpdate();
    auto* styles = dynamic_cast<CZRGridControlStyleManager*>(
        object_manager_->GetManagerByClassID(ZR_CLASS_ID(CZRGridControlStyleManager)));
    if (CZRGridControlStyle* style = styles ? styles->GetDefaultStyle() : nullptr) {
        hmp::grid::FillDefaultAttributes(*style);
    }
    context_->EndUpdate();
    CloseSetUpGroup();
}
