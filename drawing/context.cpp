/*
 * Finds the draw manager and its updater for the context, either from the pair stored at
 * registration or by a class lookup whose last cast is remembered.
 */
#include "drawing/context.h"

#include "drawing/draw_manager.h"

#include <typeinfo>

void CZRDContext::DrawManagerRegistered(CZRDDrawManager* draw_manager) {
    registered_draw_manager_ = draw_manager;
    registered_updater_ = draw_manager != nullptr ? &draw_manager->GetUpdater() : nullptr;
}

CZRDDrawManager* CZRDContext::LookUpDrawManager() const {
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    CZRManagerT<const ClassID*>* manager =
        objects ? objects->GetManagerByClassID(ZR_CLASS_ID(CZRDDrawManager)) : nullptr;
    if (!manager) {
        return nullptr;
    }
    // The cast depends only on the object's address and dynamic type.
    const std::type_info* type = &typeid(*manager);
    // The address alone is not enough, since a later manager of another type can occupy the same
    // memory. A failed cast is remembered as null too, so it is not repeated for the same manager.
    if (manager != cast_from_ || type != cast_type_) {
        cast_from_ = manager;
        cast_type_ = type;
        cast_to_ = dynamic_cast<CZRDDrawManager*>(manager);
    }
    return cast_to_;
}

hmp::drawing::DrawUpdater* CZRDContext::LookedUpUpdater() const {
    CZRDDrawManager* draw_manager = GetDrawManager();
    return draw_manager != nullptr ? &draw_manager->GetUpdater() : nullptr;
}

void CZRDContext::CancelUpdate() {
    if (CZRDDrawManager* draw_manager = GetDrawManager()) {
        draw_manager->GetUpdater().Cancel();
    }
}
