#include "views/project_data_manager.h"

#include "model/class_ids.h"
#include "model/outline/project.h"
#include "model/outline/project_events.h"
#include "model/outline/project_manager_interface.h"
#include "views/row_data_manager_p.h"

void AttibProjectStorage::Write(CZRArch& archive, IQPTimeScaleFactory* factory) const {
    archive << static_cast<int32_t>(rows.size());
    for (const auto& entry : hmp::views::InObjectIdOrder(rows)) {
        archive << entry.first->GetObjectID();
        CQPProjectAttrib* attributes = entry.second->GetAttributes();
        IQPProjectTimeScale* time_scale = attributes ? attributes->GetTimeScale() : nullptr;
        if (time_scale != nullptr) {
            time_scale->Serialize(archive);
            continue;
        }
        std::unique_ptr<IQPProjectTimeScale> fresh = factory ? factory->CreateTimeScale() : nullptr;
        if (!fresh) {
            archive.SetFailed();
            return;
        }
        fresh->Serialize(archive);
    }
}

bool CQPProjectDataManagerProp::IsEqual(const CZRStateUndoObjectData& other) const {
    const auto* that = dynamic_cast<const CQPProjectDataManagerProp*>(&other);
    return that != nullptr && storage.rows == that->storage.rows;
}

void CQPProjectDataManagerProp::CopyFrom(const CZRStateUndoObjectData& other) {
    if (const auto* that = dynamic_cast<const CQPProjectDataManagerProp*>(&other)) {
        storage.rows = that->storage.rows;
    }
}

CQPProjectDataManager::CQPProjectDataManager(CZRKernel<ql_ClassID>* kernel,
                                             IQPTimeScaleFactory* factory)
    : CZRStateUndoObject(kernel != nullptr ? kernel->GetUndoOwner() : nullptr),
      m_kernel(kernel),
      m_factory(factory) {
    m_events.Add(CQPEventProjectAdd::kId, &CQPProjectDataManager::OnProjectCreated);
    m_events.Add(CQPEventProjectDel::kId, &CQPProjectDataManager::OnProjectDeleted);
    if (m_kernel != nullptr && m_kernel->GetChainedEventManager() != nullptr) {
        m_kernel->GetChainedEventManager()->AddListener(this);
    }
}

CQPProjectDataManager::~CQPProjectDataManager() = default;

const CQPProjectDataManagerProp* CQPProjectDataManager::Rows() const {
    return ReadStateAs<CQPProjectDataManagerProp>();
}

CQPProjectData* CQPProjectDataManager::FindProjectData(IQPProject* project) const {
    const CQPProjectDataManagerProp* rows = Rows();
    if (rows == nullptr) {
        return nullptr;
    }
    const auto found = rows->storage.rows.find(project);
    return found != rows->storage.rows.end() ? found->second : nullptr;
}

CQPProjectAttrib* CQPProjectDataManager::FindProjectAttrib(IQPProject* project) const {
    CQPProjectData* row = FindProjectData(project);
    return row != nullptr ? row->GetAttributes() : nullptr;
}

size_t CQPProjectDataManager::GetProjectDataCount() const {
    const CQPProjectDataManagerProp* rows = Rows();
    return rows != nullptr ? rows->storage.rows.size() : 0;
}

CQPProjectAttrib* CQPProjectDataManager::NewAttributes(
    std::unique_ptr<IQPProjectTimeScale> time_scale) {
    if (!time_scale && m_factory != nullptr) {
        time_scale = m_factory->CreateTimeScale();
    }
    // Owned by the undo manager, like the row data.
    return new CQPProjectAttrib(GetUndoManager(), std::move(time_scale));
}

void CQPProjectDataManager::AddProjectData(IQPProject* project, CQPProjectAttrib* attributes) {
    if (project == nullptr || FindProjectData(project) != nullptr) {
        return;
    }
    auto* rows = GetCurrentStateAs<CQPProjectDataManagerProp>();
    if (rows == nullptr) {
        return;
    }
    rows->storage.rows[project] = new CQPProjectData(GetUndoManager(), attributes, project);
}

bool CQPProjectDataManager::RemoveProjectData(IQPProject* project) {
    CQPProjectData* row = FindProjectData(project);
    if (row == nullptr) {
        return false;
    }
    row->MarkDeleted();
    GetCurrentStateAs<CQPProjectDataManagerProp>()->storage.rows.erase(project);
    return true;
}

void CQPProjectDataManager::RemoveAll() {
    const CQPProjectDataManagerProp* rows = Rows();
    if (rows == nullptr || rows->storage.rows.empty()) {
        return;
    }
    for (const auto& entry : rows->storage.rows) {
        entry.second->MarkDeleted();
        // Replaced attributes can never be shown again once the load is kept; marked deleted,
        // the undo manager frees them (a failed load brings them back).
        if (CQPProjectAttrib* attributes = entry.second->GetAttributes();
            attributes != nullptr && !attributes->IsDeleted()) {
            attributes->MarkDeleted();
        }
    }
    GetCurrentStateAs<CQPProjectDataManagerProp>()->storage.rows.clear();
}

void CQPProjectDataManager::AddMissingProjectData(const StoredTimeScales& stored) {
    CZRObjectManagerT<ql_ClassID>* objects =
        m_kernel != nullptr ? m_kernel->GetObjectManager() : nullptr;
    auto* projects =
        objects != nullptr
            ? dynamic_cast<IQPProjectManager*>(objects->GetManagerByClassID(kQPClassProjectManager))
            : nullptr;
    if (projects == nullptr) {
        return;
    }
    for (auto it = projects->CreateIterator(); !it.IsDone(); it.Next()) {
        IQPProject* project = it.GetCurrent();
        if (project == nullptr || project->IsDeleted() || FindProjectData(project) != nullptr) {
            continue;
        }
        std::unique_ptr<IQPProjectTimeScale> time_scale = stored ? stored(project) : nullptr;
        AddProjectData(project, NewAttributes(std::move(time_scale)));
    }
}

int32_t CQPProjectDataManager::OnBatchBegin(const Batch&) {
    m_pending.clear();
    return 0;
}

int32_t CQPProjectDataManager::OnEvent(const Event& event) {
    return m_events.Dispatch(*this, event);
}

int32_t CQPProjectDataManager::OnProjectCreated(const CQPEventProjectAdd& event) {
    m_pending[event.GetObject()] = kCreated;
    return 0;
}

int32_t CQPProjectDataManager::OnProjectDeleted(const CQPEventProjectDel& event) {
    m_pending[event.GetObject()] = kDeleted;
    return 0;
}

int32_t CQPProjectDataManager::OnBatchEnd(const Batch&) {
    const std::map<IQPProject*, int32_t> pending = std::move(m_pending);
    m_pending.clear();
    for (const auto& [project, code] : pending) {
        if (code == kDeleted) {
            RemoveProjectData(project);
        } else if (code == kCreated && FindProjectData(project) == nullptr) {
            AddProjectData(project, NewAttributes(nullptr));
        }
    }
    return 0;
}

void CQPProjectDataManager::Serialize(CZRArch& archive) {
    if (archive.IsStoring()) {
        const CQPProjectDataManagerProp* rows = Rows();
        if (rows == nullptr) {
            archive << int32_t{0};
            return;
        }
        rows->storage.Write(archive, m_factory);
        return;
    }
    RemoveAll();
    int32_t count = 0;
    if (!hmp::views::ReadEntryCount(archive, count, 4)) {
        return;
    }
    if (count > 0 && m_factory == nullptr) {
        archive.SetFailed();
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        int32_t stored_id = -1;
        archive >> stored_id;
        std::unique_ptr<IQPProjectTimeScale> time_scale = m_factory->CreateTimeScale();
        if (!time_scale) {
            archive.SetFailed();
            return;
        }
        time_scale->Serialize(archive);
        if (archive.IsFailed()) {
            return;
        }
        IQPProject* project = hmp::views::FindStoredObject<IQPProject>(m_kernel, stored_id);
        if (project == nullptr || FindProjectData(project) != nullptr) {
            continue;
        }
        AddProjectData(project, NewAttributes(std::move(time_scale)));
    }
}

void CQPProjectDataManager::BeforeSerialize(CZRArch& archive) {
    if (!archive.IsStoring()) {
        RemoveAll();
    }
}
