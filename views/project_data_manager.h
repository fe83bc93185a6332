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

#include "framework/kernel/event_manager.h"
#include "framework/kernel/kernel.h"
#include "framework/kernel/kernel_event_base.h"
#include "framework/kernel/state_undo_object.h"
#include "framework/persistence/serialization_manager.h"
#include "views/project_data.h"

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

class CQPProjectDataManager : public CZRStateUndoObject,
                              public CZREventListenerT<CZREventEnum>,
                              public IZRSerializationItem {
public:
    static constexpr int32_t kID = 300;
    static constexpr int32_t kCreated = 1;
    static constexpr int32_t kDeleted = 2;

    // The time scale of a project a document older than version 10 kept elsewhere, or null.
    using StoredTimeScales = std::function<std::unique_ptr<IQPProjectTimeScale>(IQPProject*)>;

    // The factory (not owned, may be null) makes each project's time scale.
    CQPProjectDataManager(CZRKernel<ql_ClassID>* kernel, IQPTimeScaleFactory* factory);
    ~CQPProjectDataManager() override;

    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQPProjectDataManagerProp>();
    }

    CQPProjectData* FindProjectData(IQPProject* project) const;
    // Null when the project has no row data.
    CQPProjectAttrib* FindProjectAttrib(IQPProject* project) const;
    // Creates the project's row data on the attributes unless it has one.
    void AddProjectData(IQPProject* project, CQPProjectAttrib* attributes);
    // Marks the row data deleted and forgets it; true when it had one.
    bool RemoveProjectData(IQPProject* project);
    // Gives every live project without row data one, with new attributes holding the stored
    // time scale when `stored` has one for it, else a new one.
    void AddMissingProjectData(const StoredTimeScales& stored = {});
    size_t GetProjectDataCount() const;

    int32_t OnBatchBegin(const Batch& batch) override;
    int32_t OnEvent(const Event& event) override;
    int32_t OnBatchEnd(const Batch& batch) override;

    // Reading replaces every row data. Each entry's time scale is read whatever its id names,
    // so the archive stays in step; an id naming no live project (or one already listed) drops
    // what was read. Without a factory a non-empty section cannot be read or written.
    void Serialize(CZRArch& archive) override;
    // Before a load: the objects the rows point at are about to be replaced, so every row
    // data goes (a file without this section leaves none behind).
    void BeforeSerialize(CZRArch& archive) override;
    int32_t GetID() const override { return kID; }

private:
    int32_t OnProjectCreated(const CQPEventProjectAdd& event);
    int32_t OnProjectDeleted(const CQPEventProjectDel& event);
    const CQPProjectDataManagerProp* Rows() const;
    CQPProjectAttrib* NewAttributes(std::unique_ptr<IQPProjectTimeScale> time_scale);
    void RemoveAll();

    CZRKernel<ql_ClassID>* m_kernel;  // not owned
    IQPTimeScaleFactory* m_factory;   // not owned
    std::map<IQPProject*, int32_t> m_pending;
    CZREventHandlerTableT<CZREventEnum, CQPProjectDataManager> m_events;
};
