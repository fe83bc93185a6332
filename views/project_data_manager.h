#pragma once
// Keeps one row data per project of the document, with the project's view attributes and time
// scale (section 300). Works as the task row-data manager does, except that each project keeps
// only the last change code of a batch (1 created, 2 deleted), and a removed row data leaves
// its attributes alone, so undoing a project's deletion gives back the same row data, the same
// attributes and the same time scale. Attributes are owned by the undo manager and freed with
// the document.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "framework/kernel/kernel.h"
#include "views/project_data.h"
#include "views/row_data_manager.h"

class CQPEventProjectAdd;
class CQPEventProjectDel;

// The project -> row data map of the manager's undo record.
class AttibProjectStorage {
public:
    // Section 300: an int32 count, then per project in object-id order its int32 id and its
    // time scale's record (a project without one gets the factory's default record). Fails the
    // archive when a record cannot be written.
    void Write(CZRArch& archive, IQPTimeScaleFactory* factory) const;

    std::map<IQPProject*, CQPProjectData*> rows;
};

class CQPProjectDataManagerProp : public CZRStateUndoObjectData {
public:
    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;

    AttibProjectStorage storage;
};

class CQPProjectDataManager
    : public hmp::views::RowDataManager<CQPProjectDataManager, IQPProject, CQPProjectData,
                                        CQPProjectDataManagerProp, CQPEventProjectAdd,
                                        CQPEventProjectDel> {
public:
    static constexpr int32_t kID = 300;
    static constexpr int32_t kCreated = 1;
    static constexpr int32_t kDeleted = 2;

    // The time scale of a project a document older than version 10 kept elsewhere, or null.
    using StoredTimeScales = std::function<std::unique_ptr<IQPProjectTimeScale>(IQPProject*)>;

    // The factory (not owned, may be null) makes each project's time scale.
    CQPProjectDataManager(CZRKernel<ql_ClassID>* kernel, IQPTimeScaleFactory* factory);
    ~CQPProjectDataManager() override;

    CQPProjectData* FindProjectData(IQPProject* project) const { return FindRow(project); }
    // Null when the project has no row data.
    CQPProjectAttrib* FindProjectAttrib(IQPProject* project) const;
    // Creates the project's row data on the attributes unless it has one.
    void AddProjectData(IQPProject* project, CQPProjectAttrib* attributes);
    // Marks the row data deleted and forgets it; true when it had one.
    bool RemoveProjectData(IQPProject* project) { return RemoveRow(project); }
    // Gives every live project without row data one, with new attributes holding the stored
    // time scale when `stored` has one for it, else a new one.
    void AddMissingProjectData(const StoredTimeScales& stored = {});
    size_t GetProjectDataCount() const { return RowCount(); }

    // Reading replaces every row data. Each entry's time scale is read whatever its id names,
    // so the archive stays in step; an id naming no live project (or one already listed) drops
    // what was read. Without a factory a non-empty section cannot be read or written.
    void Serialize(CZRArch& archive) override;
    int32_t GetID() const override { return kID; }

private:
    friend RowDataManager;
    static constexpr bool kLastChangeWins = true;
    template <class Record>
    static auto& RowsOf(Record& record) {
        return record.storage.rows;
    }
    // A created project gets new attributes.
    void AddRowFor(IQPProject* project);
    // Replaced attributes can never be shown again once a load is kept; marked deleted, the
    // undo manager frees them (a failed load brings them back).
    void RowDropped(CQPProjectData* row);
    CQPProjectAttrib* NewAttributes(std::unique_ptr<IQPProjectTimeScale> time_scale);

    IQPTimeScaleFactory* m_factory;  // not owned
};

extern template class hmp::views::RowDataManager<CQPProjectDataManager, IQPProject, CQPProjectData,
                                                 CQPProjectDataManagerProp, CQPEventProjectAdd,
                                                 CQPEventProjectDel>;
