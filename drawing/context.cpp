#include "drawing/context.h"

#include "drawing/draw_manager.h"

#include <typeinfo>

CZRDDrawManager* CZRDContext::GetDrawManager() const {
    // Brackets ask on every change.
    if (registered_draw_manager_ != nullptr && GetObjectManager() != nullptr) {
        return registered_draw_manager_;
    }
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    CZRManagerT<const ClassID*>* manager =
        objects ? objects->GetManagerByClassID(ZR_CLASS_ID(CZRDDrawManager)) : nullptr;
    if (!manager) {
        return nullptr;
    }
    // The cast depends only on the object's address and dynamic type.
    const std::type_info* type = &typeid(*manager);
    if (manager != cast_from_ || type != cast_type_) {
        cast_from_ = manager;
        cast_type_ = type;
        cast_to_ = dynamic_cast<CZRDDrawManager*>(manager);
    }
    return cast_to_;
}

hmp::drawing::DrawUpdater* CZRDContext::BeginUpdate() {
    CZRDDrawManager* draw_manager = GetDrawManager();
    if (!draw_manager) {
        return nullptr;
    }
    draw_manager->GetUpdater().Begin();
    return &draw_manager->GetUpdater();
}

int32_t CZRDContext::EndUpdate() {
    CZRDDrawManager* draw_manager = GetDrawManager();
    if (!draw_manager) {
        return -1;
    }
    draw_manager->GetUpdater().End();
    return draw_manager->GetUpdater().GetNesting();
}

void CZRDContext::CancelUpdate() {
    if (CZRDDrawManager* draw_manager = GetDrawManager()) {
        draw_manager->GetUpdater().Cancel();
    }
}
