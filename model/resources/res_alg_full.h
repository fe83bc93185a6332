#pragma once
// Iteration over the document's resources.

#include <cstdint>
#include <memory>

#include "model/manager_list.h"
#include "model/resources/resource_interface.h"

class CQPResource;
class CQPResourceManager;

// Walks the resource manager's list by index, as the link walk does.
class CResAlgFull
    : public CManagerListAlgT<CResAlgFull, CQPResourceManager, CQPResource, IQPResource> {
public:
    using CManagerListAlgT::CManagerListAlgT;

    static int32_t Count(const CQPResourceManager& manager);
    static CQPResource* At(const CQPResourceManager& manager, int32_t index);
};
