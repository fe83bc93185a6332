#include "views/task_data_manager.h"

#include "model/outline/project_events.h"
#include "model/tasks/task.h"
#include "model/tasks/task_manager_interface.h"
#include "views/row_data_manager_p.h"

bool CQPTaskDataManagerProp::IsEqual(const CZRStateUndoObjectData& other) const {
    const auto* that = dynamic_cast<const CQPTaskDataManagerProp*>(&other);
    return that != nullptr && rows == that->rows;
}

void CQPTaskDataManagerProp::CopyFrom(const CZRStateUndoObjectData& other) {
    if (const auto* that = dynamic_cast<const CQPTaskDataManagerProp*>(&other)) {
        rows = that->rows;
    }
}

CQPTaskDataManager::CQPTaskDataManager(CZRKernel<ql_ClassID>* kernel)
    : CZRStateUndoObject(kernel != nullptr ? kernel->GetUndoOwner() : nullptr), m_kernel(kernel) {
    m_events.Add(CQPEventTaskAdd::kId, &CQPTaskDataManager::OnTaskCreated);
    m_events.Add(CQPEventTaskDel::kId, &CQPTaskDataManager::OnTaskDeleted);
    if (m_kernel != nullptr && m_kernel->GetChainedEventManager() != nullptr) {
        m_kernel->GetChainedEventManager()->AddListener(this);
    }
}

CQPTaskDataManager::~CQPTaskDataManager() = default;

const CQPTaskDataManagerProp* CQPTaskDataManager::Rows() const {
    return ReadStateAs<CQPTaskDataManagerProp>();
}

CQPTaskData* CQPTaskDataManager::FindTaskData(IQPTask* task) const {
    const CQPTaskDataManagerProp* rows = Rows();
    if (rows == nullptr) {
        return nullptr;
    }
    const auto found = rows->rows.find(task);
    return found != rows->rows.end() ? found->second : nullptr;
}

size_t CQPTaskDataManager::GetTaskDataCount() const {
    const CQPTaskDataManagerProp* rows = Rows();
    return rows != nullptr ? rows->rows.size() : 0;
}

void CQPTaskDataManager::AddTaskData(IQPTask* task) {
    if (task == nullptr || FindTaskData(task) != nullptr) {
        return;
    }
    auto* rows = GetCurrentStateAs<CQPTaskDataManagerProp>();
    if (rows == nullptr) {
        return;
    }
    // The undo manager owns the row data from here on.
    rows->rows[task] = new CQPTaskData(m_kernel, task);
}

bool CQPTaskDataManager::RemoveTaskData(IQPTask* task) {
    CQPTaskData* row = FindTaskData(task);
    if (row == nullptr) {
        return false;
    }
    row->MarkDeleted();
    GetCurrentStateAs<CQPTaskDataManagerProp>()->rows.erase(task);
    return true;
}

void CQPTaskDataManager::RemoveAll() {
    const CQPTaskDataManagerProp* rows = Rows();
    if (rows == nullptr || rows->rows.empty()) {
        return;
    }
    for (const auto& entry : rows->rows) {
        entry.second->MarkDeleted();
    }
    GetCurrentStateAs<CQPTaskDataManagerProp>()->rows.clear();
}

void CQPTaskDataManager::AddMissingTaskData() {
    IQPTaskManager* tasks =
        m_kernel != nullptr ? GetTaskManager(m_kernel->GetObjectManager()) : nullptr;
    if (tasks == nullptr) {
        return;
    }
    for (auto it = tasks->CreateTaskIterator(false); !it.IsDone(); it.Next()) {
        IQPTask* task = it.GetCurrent();
        if (task != nullptr && !task->IsDeleted()) {
            AddTaskData(task);
        }
    }
}

int32_t CQPTaskDataManager::OnBatchBegin(const Batch&) {
    m_pending.clear();
    return 0;
}

int32_t CQPTaskDataManager::OnEvent(const Event& event) {
    return m_events.Dispatch(*this, event);
}

int32_t CQPTaskDataManager::OnTaskCreated(const CQPEventTaskAdd& event) {
    m_pending[event.GetObject()] |= kCreated;
    return 0;
}

int32_t CQPTaskDataManager::OnTaskDeleted(const CQPEventTaskDel& event) {
    m_pending[event.GetObject()] |= kDeleted;
    return 0;
}

int32_t CQPTaskDataManager::OnBatchEnd(const Batch&) {
    const std::map<IQPTask*, int32_t> pending = std::move(m_pending);
    m_pending.clear();
    for (const auto& [task, flags] : pending) {
        if ((flags & kDeleted) != 0) {
            RemoveTaskData(task);
        } else if ((flags & kCreated) != 0) {
            AddTaskData(task);
        }
    }
    return 0;
}

void CQPTaskDataManager::Serialize(CZRArch& archive) {
    if (archive.IsStoring()) {
        const CQPTaskDataManagerProp* rows = Rows();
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
    RemoveAll();
    int32_t count = 0;
    if (!hmp::views::ReadEntryCount(archive, count, 4)) {
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        int32_t stored_id = -1;
        archive >> stored_id;
        if (archive.IsFailed()) {
            return;
        }
        if (IQPTask* task = hmp::views::FindStoredObject<IQPTask>(m_kernel, stored_id)) {
            AddTaskData(task);
        }
    }
}

void CQPTaskDataManager::BeforeSerialize(CZRArch& archive) {
    if (!archive.IsStoring()) {
        RemoveAll();
    }
}
