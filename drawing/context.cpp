#include "drawing/context.h"

#include "drawing/draw_manager.h"

CZRDDrawManager* CZRDContext::GetDrawManager() const {
    CZRObjectManagerT<const ClassID*>* objects = GetObjectManager();
    return objects ? dynamic_cast<CZRDDrawManager*>(
                         objects->GetManagerByClassID(ZR_CLASS_ID(CZRDDrawManager)))
                   : nullptr;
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
