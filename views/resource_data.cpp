/*
 * Presents one resource as the cell values of a sheet row, passing each read and write straight to
 * the model object and caching nothing. Without a resource, getters return an empty or zero value
 * and setters do nothing. The rate is the one value built from several model fields, and the
 * resource's type decides how it is read and stored.
 */
#include "views/resource_data.h"

#include "framework/kernel/object_manager.h"

CQPResourceData::CQPResourceData(CZRStateUndoManager* undo, IQPResource* resource)
    : CZRStateUndoObject(undo), m_resource(resource) {}

CQPResourceData::~CQPResourceData() = default;

std::u16string CQPResourceData::GetName() const {
    return m_resource != nullptr ? m_resource->GetName() : std::u16string();
}

void CQPResourceData::SetName(const std::u16string& name) {
    if (m_resource != nullptr) {
        m_resource->SetName(name);
    }
}

int32_t CQPResourceData::GetType() const {
    return m_resource != nullptr ? m_resource->GetType() : 0;
}

void CQPResourceData::SetType(int32_t type) {
    if (m_resource != nullptr) {
        m_resource->SetType(type);
    }
}

QPCostValue CQPResourceData::GetRate() const {
    QPCostValue rate;
    if (m_resource != nullptr) {
        rate.amount = m_resource->GetStandardRate();
        rate.rate_unit = m_resource->GetRateUnit();
        // Worked out from the type at each read. A material resource still reports its stored
        // unit, so rate_unit counts only where per_time is true.
        rate.per_time = m_resource->GetType() == kWorkResource;
    }
    return rate;
}

// Amount and unit change in one transaction, so one stored cell is one undo step.
void CQPResourceData::SetRate(const QPCostValue& rate) {
    if (m_resource == nullptr) {
        return;
    }
    // The transaction is opened on the kernel object's context, reached by a cast from the
    // resource interface. Without a context the values are still set, just with no enclosing
    // transaction.
    auto* object = dynamic_cast<CZRObjectT<ql_ClassID>*>(m_resource);
    CZRContextT<ql_ClassID>* context = object != nullptr ? object->GetContext() : nullptr;
    if (context != nullptr) {
        context->BeginTransaction();
    }
    m_resource->SetStandardRate(rate.amount);
    // The type decides here, not rate.per_time, which is ignored.
    if (m_resource->GetType() == kWorkResource) {
        m_resource->SetRateUnit(rate.rate_unit);
    }
    if (context != nullptr) {
        context->EndTransaction();
    }
}

std::u16string CQPResourceData::GetGroup() const {
    return m_resource != nullptr ? m_resource->GetHyperlink() : std::u16string();
}

void CQPResourceData::SetGroup(const std::u16string& group) {
    if (m_resource != nullptr) {
        m_resource->SetHyperlink(group);
    }
}

std::u16string CQPResourceData::GetEmail() const {
    return m_resource != nullptr ? m_resource->GetEmail() : std::u16string();
}

void CQPResourceData::SetEmail(const std::u16string& email) {
    if (m_resource != nullptr) {
        m_resource->SetEmail(email);
    }
}

std::u16string CQPResourceData::GetNote() const {
    return m_resource != nullptr ? m_resource->GetNote() : std::u16string();
}

void CQPResourceData::SetNote(const std::u16string& note) {
    if (m_resource != nullptr) {
        m_resource->SetNote(note);
    }
}
