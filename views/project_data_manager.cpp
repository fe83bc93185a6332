/*
 * Keeps the map from projects to row data complete and stores the time scales behind it. Rows
 * start here from a created project, from AddMissingProjectData or from a load, and in each case
 * NewAttributes makes the attributes that AddProjectData then ties to the project. The map sits in
 * the undo record, while the rows and attributes it leads to belong to the undo manager.
 */
#include "views/project_data_manager.h"

#include "model/class_ids.h"
#include "model/outline/project.h"
#include "model/outline/project_events.h"
#include "model/outline/project_manager_interface.h"
#include "views/row_data_manager_p.h"

void AttibProjectStorage::Write(CZRArch& archive, IQPTimeScaleFactory* factory) const {
    archive << static_cast<int32_t>(rows.size());
    // The map is ordered by pointer, which differs from run to run; going by object id makes the
    // same document give the same order of entries.
    for (const auto& entry : hmp::views::InObjectIdOrder(rows)) {
        archive << entry.first->GetObjectID();
        CQPProjectAttrib* attributes = entry.second->GetAttributes();
        IQPProjectTimeScale* time_scale = attributes ? attributes->GetTimeScale() : nullptr;
        if (time_scale != nullptr) {
            time_scale->Serialize(archive);
            continue;
        }
        // The count and this project's id are already in the archive, so a record must follow or
        // the reader would take the next id for part of a time scale. A fresh default one fills
        // the place, and when none can be made the archive is failed.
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
    // Compares which row data each project has, not what the row data holds, so a change inside a
    // time scale leaves two records equal.
    return that != nullptr && storage.rows == that->storage.rows;
}

void CQPProjectDataManagerProp::CopyFrom(const CZRStateUndoObjectData& other) {
    if (const auto* that = dynamic_cast<const CQPProjectDataManagerProp*>(&other)) {
        storage.rows = that->storage.rows;
    }
}

// The header declares this instantiation extern, so its members are compiled here; without this
// line, code that uses them would not link.
template class hmp::views::RowDataManager<CQPProjectDataManager, IQPProject, CQPProjectData,
                                          CQPProjectDataManagerProp, CQPEventProjectAdd,
                                          CQPEventProjectDel>;

CQPProjectDataManager::CQPProjectDataManager(CZRKernel<ql_ClassID>* kernel,
                                             IQPTimeScaleFactory* factory)
    : RowDataManager(kernel), m_factory(factory) {}

CQPProjectDataManager::~CQPProjectDataManager() = default;

CQPProjectAttrib* CQPProjectDataManager::FindProjectAttrib(IQPProject* project) const {
    CQPProjectData* row = FindProjectData(project);
    return row != nullptr ? row->GetAttributes() : nullptr;
}

CQPProjectAttrib* CQPProjectDataManager::NewAttributes(
    std::unique_ptr<IQPProjectTimeScale> time_scale) {
    // A time scale passed in is kept as it is. With no factory, or one that makes nothing, the
    // attributes are still created and hold a null time scale.
    if (!time_scale && m_factory != nullptr) {
        time_scale = m_factory->CreateTimeScale();
    }
    // Owned by the undo manager, like the row data.
    return new CQPProjectAttrib(GetUndoManager(), std::move(time_scale));
}

void CQPProjectDataManager::AddProjectData(IQPProject* project, CQPProjectAttrib* attributes) {
    // AddRow gets a function rather than a finished object, because constructing row data already
    // registers it with the undo manager.
    AddRow(project, [&] { return new CQPProjectData(GetUndoManager(), attributes, project); });
}

void CQPProjectDataManager::RowDropped(CQPProjectData* row) {
    // Callers of AddProjectData choose the attributes, so two rows may share them; the test keeps
    // them from being marked twice.
    if (CQPProjectAttrib* attributes = row->GetAttributes();
        attributes != nullptr && !attributes->IsDeleted()) {
        attributes->MarkDeleted();
    }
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
        // Skipping projects that have a row makes this usable after a load, where it fills just
        // the gaps, and harmless to repeat.
        if (project == nullptr || project->IsDeleted() || FindProjectData(project) != nullptr) {
            continue;
        }
        std::unique_ptr<IQPProjectTimeScale> time_scale = stored ? stored(project) : nullptr;
        AddProjectData(project, NewAttributes(std::move(time_scale)));
    }
}

void CQPProjectDataManager::AddRowFor(IQPProject* project) {
    if (FindProjectData(project) == nullptr) {
        AddProjectData(project, NewAttributes(nullptr));
    }
}

void CQPProjectDataManager::Serialize(CZRArch& archive) {
    if (archive.IsStoring()) {
        // Without a record a zero count is still written, so the section can be read back as an
        // empty one.
        const CQPProjectDataManagerProp* rows = Rows();
        if (rows == nullptr) {
            archive << int32_t{0};
            return;
        }
        rows->storage.Write(archive, m_factory);
        return;
    }
    RemoveAllRows();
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
        // Checked before the id is looked up, so no row is built on a half-read time scale.
        if (archive.IsFailed()) {
            return;
        }
        IQPProject* project = hmp::views::FindStoredObject<IQPProject>(m_kernel, stored_id);
        // With ids 7, 7 and 9 in the section, the second 7 finds the row made for the first and is
        // dropped with its time scale, and reading goes on at 9.
        if (project == nullptr || FindProjectData(project) != nullptr) {
            continue;
        }
        AddProjectData(project, NewAttributes(std::move(time_scale)));
    }
}
