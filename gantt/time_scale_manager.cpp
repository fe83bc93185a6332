/*
 * Keeps time scales by project id, owns them, and fills the map from archives whose file version
 * still carries this data; storing writes nothing here. On loading, BeforeSerialize has to run
 * first to drop the old entries, since Serialize only adds or replaces. Afterwards callers either
 * look a time scale up, with ownership staying here, or take it out of the map for good.
 */
#include "gantt/time_scale_manager.h"

#include "framework/persistence/arch.h"
#include "model/outline/project_interface.h"

CQPTimeScaleManager::~CQPTimeScaleManager() = default;

void CQPTimeScaleManager::BeforeSerialize(CZRArch& archive) {
    if (!archive.IsStoring()) {
        timeScales_.clear();
    }
}

void CQPTimeScaleManager::Serialize(CZRArch& archive) {
    const CZRSerializationManager* container = GetManager();
    if (archive.IsStoring() || container == nullptr ||
        container->GetFileVersion() > kLastVersionWithData) {
        return;
    }
    CZRObjectManagerT<ql_ClassID>* objects =
        kernel_ != nullptr ? kernel_->GetObjectManager() : nullptr;
    // Without objects the stored ids cannot be resolved, so the load fails instead of leaving the
    // records unread.
    if (objects == nullptr) {
        archive.SetFailed();
        return;
    }
    int32_t count = 0;
    archive >> count;
    if (archive.IsFailed() || count <= 0) {
        return;
    }
    // Each entry is an id and a record.
    if (!archive.CheckCount(count, 4 + CQPTimeScale::kRecordSize)) {
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        int32_t storedId = -1;
        archive >> storedId;
        auto timeScale = std::make_unique<CQPTimeScale>();
        timeScale->Serialize(archive);
        // One broken record discards the entries already read as well.
        if (archive.IsFailed()) {
            timeScales_.clear();
            return;
        }
        // Looked up only after the record is read, so skipping an entry that is no valid project
        // leaves the archive at the next one.
        CZRObjectT<ql_ClassID>* object = objects->FindObjectById(storedId, true);
        if (object == nullptr || !object->IsValid() ||
            dynamic_cast<IQPProject*>(object) == nullptr) {
            continue;
        }
        // Keyed by the object's own id, not the stored one; a second entry for the same project
        // replaces the first.
        timeScales_[object->GetObjectID()] = std::move(timeScale);
    }
}

CQPTimeScale* CQPTimeScaleManager::FindTimeScale(int32_t projectId) const {
    const auto found = timeScales_.find(projectId);
    return found != timeScales_.end() ? found->second.get() : nullptr;
}

std::unique_ptr<CQPTimeScale> CQPTimeScaleManager::TakeTimeScale(int32_t projectId) {
    const auto found = timeScales_.find(projectId);
    if (found == timeScales_.end()) {
        return nullptr;
    }
    std::unique_ptr<CQPTimeScale> taken = std::move(found->second);
    timeScales_.erase(found);
    return taken;
}
