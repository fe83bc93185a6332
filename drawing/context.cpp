#include "drawing/context.h"

#include <typeinfo>

#include "drawing/draw_manager.h"

CZRDDrawManager* CZRDContext::GetDrawManager() const {
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    if (!objects) {
        return nullptr;
    }
    CZRManagerT<const ClassID*>* manager =
        objects->GetManagerByClassID(ZR_CLASS_ID(CZRDDrawManager));
    if (!manager) {
        return nullptr;
    }
    // Every bracket asks for the draw manager: the last cast is kept with the object and its
    // dynamic type, which decide its result.
    struct LastCast {
        const CZRManagerT<const ClassID*>* manager = nullptr;
        const std::type_info* type = nullptr;
        CZRDDrawManager* result = nullptr;
    };
    thread_local LastCast last;
    const std::type_info* type = &typeid(*manager);
    if (manager != last.manager || type != last.type) {
        last = {manager, type, dynamic_cast<CZRDDrawManager*>(manager)};
    }
    return last.result;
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
