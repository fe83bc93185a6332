#pragma once
// Row data of one resource in the sheet views. Filters read the row's values through the
// filter base.

#include "framework/services/filter.h"
#include "model/resources/resource_interface.h"

class CQPResourceData : public CZRFilterUserData {
public:
    explicit CQPResourceData(IQPResource* resource) : m_resource(resource) {}

    IQPResource* GetResource() const { return m_resource; }

private:
    IQPResource* m_resource;
};
