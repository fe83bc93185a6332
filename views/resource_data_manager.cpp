#include "views/resource_data_manager.h"

#include "model/class_ids.h"
#include "model/outline/project_events.h"
#include "model/resources/resource.h"
#include "model/resources/resource_manager_interface.h"
#include "views/row_data_manager_p.h"

bool CQPResourceDataManagerProp::IsEqual(const CZRStateUndoObjectData& other) const {
    const auto* that = dynamic_cast<const CQPResourceDataManagerProp*>(&other);
    return that != nullptr && rows == that->rows;
}

void CQPResourceDataManagerProp::CopyFrom(const CZRStateUndoObjectData& other) {
    if (const auto* that = dynamic_cast<const CQPResourceDataManagerProp*>(&other)) {
        rows = that->rows;
    }
}

CQPResourceDataManager::CQPResourceDataManager(CZRKernel<ql_ClassID>* kernel)
    : CZRStateUndoObject(kernel != nullptr ? kernel->GetUndoOwner() : nullptr), m_kernel(kernel) {
    m_events.Add(CQPEventResourceAdd::kId, &CQPResourceDataManager::OnResourceCreated);
    m_events.Add(CQPEventResourceDel::kId, &CQPResourceDataManager::OnResourceDeleted);
    if (m_kernel != nullptr && m_kernel->GetChainedEventManager() != nullptr) {
        m_kernel->GetChainedEventManager()->AddListener(this);
    }
}

CQPResourceDataManager::~CQPResourceDataManager() = default;

void CQPResourceDataManager::OnDelete() {
    const CQPResourceDataManagerProp* rows = Rows();
    if (rows == nullptr) {
        return;
    }
    for (const auto& entry : rows->rows) {
        if (!entry.second->IsDeleted()) {
            entry.second->MarkDeleted();
        }
    }
}

const CQPResourceDataManagerProp* CQPResourceDataManager::Rows() const {
    return ReadStateAs<CQPResourceDataManagerProp>();
}

CQPResourceData* CQPResourceDataManager::FindResourceData(IQPResource* resource) const {
    const CQPResourceDataManagerProp* rows = Rows();
    if (rows == nullptr) {
        return nullptr;
    }
    const auto found = rows->rows.find(resource);
    return found != rows->rows.end() ? found->second : nullptr;
}

size_t CQPResourceDataManager::GetResourceDataCount() const {
    const CQPResourceDataManagerProp* rows = Rows();
    return rows != nullptr ? rows->rows.size() : 0;
}

void CQPResourceDataManager::AddResourceData(IQPResource* resource) {
    if (resource == nullptr || FindResourceData(resource) != nullptr) {
        return;
    }
    auto* rows = GetCurrentStateAs<CQPResourceDataManagerProp>();
    if (rows == nullptr) {
        return;
    }
    // The undo manager owns the row data from here on.
    rows->rows[resource] = new CQPResourceData(GetUndoManager(), resource);
}

bool CQPResourceDataManager::RemoveResourceData(IQPResource* resource) {
    CQPResourceData* row = FindResourceData(resource);
    if (row == nullptr) {
        return false;
    }
    row->MarkDeleted();
    GetCurrentStateAs<CQPResourceDataManagerProp>()->rows.erase(resource);
    return true;
}

void CQPResourceDataManager::RemoveAll() {
    const CQPResourceDataManagerProp* rows = Rows();
    if (rows == nullptr || rows->rows.empty()) {
        return;
    }
    for (const auto& entry : rows->rows) {
        entry.second->MarkDeleted();
    }
    GetCurrentStateAs<CQPResourceDataManagerProp>()->rows.clear();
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

int32_t CQPResourceDataManager::OnBatchBegin(const Batch&) {
    m_pending.clear();
    return 0;
}

int32_t CQPResourceDataManager::OnEvent(const Event& event) {
    return m_events.Dispatch(*this, event);
}

int32_t CQPResourceDataManager::OnResourceCreated(const CQPEventResourceAdd& event) {
    m_pending[event.GetObject()] |= kCreated;
    return 0;
}

int32_t CQPResourceDataManager::OnResourceDeleted(const CQPEventResourceDel& event) {
    m_pending[event.GetObject()] |= kDeleted;
    return 0;
}

int32_t CQPResourceDataManager::OnBatchEnd(const Batch&) {
    const std::map<IQPResource*, int32_t> pending = std::move(m_pending);
    m_pending.clear();
    for (const auto& [resource, flags] : pending) {
        if ((flags & kDeleted) != 0) {
            RemoveResourceData(resource);
        } else if ((flags & kCreated) != 0) {
            AddResourceData(resource);
        }
    }
    return 0;
}

void CQPResourceDataManager::Serialize(CZRArch& archive) {
    if (archive.IsStoring()) {
        const CQPResourceDataManagerProp* rows = Rows();
        if (rows == nullptr) {
            archive << int32_t{0};
            return;
        }
        archive << static_cast<int32_t>(rows->rows.size());
        for (const auto& entry : hmp::views::InObjectIdOrder(rows->rows)) {
            archive << entry.first->GetObjectID();
        }
        return;
    }
    int32_t count = 0;
    if (!hmp::views::ReadEntryCount(archive, count, 4)) {
        return;
    }
    RemoveAll();
    for (int32_t i = 0; i < count; ++i) {
        int32_t stored_id = -1;
        archive >> stored_id;
        if (archive.IsFailed()) {
            return;
        }
        if (IQPResource* resource =
                hmp::views::FindStoredObject<IQPResource>(m_kernel, stored_id)) {
            AddResourceData(resource);
        }
    }
}

void CQPResourceDataManager::BeforeSerialize(CZRArch& archive) {
    if (!archive.IsStoring()) {
        RemoveAll();
    }
}
