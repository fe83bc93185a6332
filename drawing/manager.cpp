/*
 * Returns the base manager's own class record; CZRDLayerManager overrides it.
 */
#include "drawing/manager.h"

const ClassID* CZRDManager::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRDManager);
}
