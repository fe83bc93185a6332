/*
 * Supplies the count and the index lookup for walking resources, straight from the resource
 * manager.
 */
#include "model/resources/res_alg_full.h"

#include "model/resources/resource_manager.h"

int32_t CResAlgFull::Count(const CQPResourceManager& manager) {
    return manager.GetResourceCount();
}

CQPResource* CResAlgFull::At(const CQPResourceManager& manager, int32_t index) {
    return manager.GetResourceAt(index);
}
