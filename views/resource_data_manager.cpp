/*
 * Supplies what is particular to resources in the shared row-data manager: how a row data is made,
 * how the section is read and what deleting the manager does. Batches of kernel events, ids read
 * from an archive and the walk in AddMissingResourceData end in AddResourceData. AddRow leaves an
 * existing row data alone, so these paths may meet the same resource.
 */
#include "views/resource_data_manager.h"

#include "model/class_ids.h"
#include "model/outline/project_events.h"
#include "model/resources/resource.h"
#include "model/resources/resource_manager_interface.h"
#include "views/row_data_manager_p.h"

// Matches the extern declaration in the header, so the members are compiled here once.
template class hmp::views::RowDataManager<CQPResourceDataManager, IQPResource, CQPResourceData,
                                          CQPResourceDataManagerProp, CQPEventResourceAdd,
                                          CQPEventResourceDel>;

CQPResourceDataManager::CQPResourceDataManager(CZRKernel<ql_ClassID>* kernel)
    : RowDataManager(kernel) {}

CQPResourceDataManager::~CQPResourceDataManager() = default;

void CQPResourceDataManager::OnDelete() {
    const CQPResourceDataManagerProp* rows = Rows();
    if (rows == nullptr) {
        return;
    }
    // The map keeps its entries, unlike in RemoveAllRows, and rows already marked are passed over.
    for (const auto& entry : rows->rows) {
        if (!entry.second->IsDeleted()) {
            entry.second->MarkDeleted();
        }
    }
}

void CQPResourceDataManager::AddResourceData(IQPResource* resource) {
    AddRow(resource, [&] { return new CQPResourceData(GetUndoManager(), resource); });
}

void CQPResourceDataManager::AddMissingResourceData() {
    CZRObjectManagerT<ql_ClassID>* objects =
        m_kernel != nullptr ? m_kernel->GetObjectManager() : nullptr;
    auto* resources = objects != nullptr
                          ? dynamic_cast<IQPResourceManager*>(
                                objects->GetManagerByClassID(kQPClassResourceManager))
                          : nullptr;
    if (resources == nullptr) {
        return;
    }
    for (auto it = resources->CreateIterator(); !it.IsDone(); it.Next()) {
        IQPResource* resource = it.GetCurrent();
        if (resource != nullptr && !resource->IsDeleted()) {
            AddResourceData(resource);
        }
    }
}

void CQPResourceDataManager::Serialize(CZRArch& archive) {
    if (archive.IsStoring()) {
        WriteIds(archive);
        return;
    }
    int32_t count = 0;
    // Each id takes 4 bytes. A count that fails the check returns before the present rows are
    // dropped.
    if (!hmp::views::ReadEntryCount(archive, count, 4)) {
        return;
    }
    RemoveAllRows();
    ReadIds(archive, count);
}
