#pragma once
// Keeps one row data per resource of the document (section 270). Works as the task row-data
// manager does, with the flags 1 created and 2 deleted (deletion wins). Marking the manager
// itself deleted marks every row data of its current state deleted.

#include <cstdint>
#include <map>
#include <memory>

#include "framework/kernel/event_manager.h"
#include "framework/kernel/kernel.h"
#include "framework/kernel/kernel_event_base.h"
#include "framework/kernel/state_undo_object.h"
#include "framework/persistence/serialization_manager.h"
#include "views/resource_data.h"

class CQPEventResourceAdd;
class CQPEventResourceDel;

class CQPResourceDataManagerProp : public CZRStateUndoObjectData {
public:
    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;

    std::map<IQPResource*, CQPResourceData*> rows;
};

class CQPResourceDataManager : public CZRStateUndoObject,
                               public CZREventListenerT<CZREventEnum>,
                               public IZRSerializationItem {
public:
    static constexpr int32_t kID = 270;
    static constexpr int32_t kCreated = 1;
    static constexpr int32_t kDeleted = 2;

    explicit CQPResourceDataManager(CZRKernel<ql_ClassID>* kernel);
    ~CQPResourceDataManager() override;

    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQPResourceDataManagerProp>();
    }
    void OnDelete() override;

    CQPResourceData* FindResourceData(IQPResource* resource) const;
    void AddResourceData(IQPResource* resource);
    // Marks the row data deleted and forgets it; true when it had one.
    bool RemoveResourceData(IQPResource* resource);
    // Gives row data to every live resource that has none.
    void AddMissingResourceData();
    size_t GetResourceDataCount() const;

    int32_t OnBatchBegin(const Batch& batch) override;
    int32_t OnEvent(const Event& event) override;
    int32_t OnBatchEnd(const Batch& batch) override;

    // An int32 count, then the int32 object id of each resource, in id order. Reading replaces
    // every row data; an id that names no live resource is skipped.
    void Serialize(CZRArch& archive) override;
    // Before a load: the objects the rows point at are about to be replaced, so every row
    // data goes (a file without this section leaves none behind).
    void BeforeSerialize(CZRArch& archive) override;
    int32_t GetID() const override { return kID; }

private:
    int32_t OnResourceCreated(const CQPEventResourceAdd& event);
    int32_t OnResourceDeleted(const CQPEventResourceDel& event);
    const CQPResourceDataManagerProp* Rows() const;
    void RemoveAll();

    CZRKernel<ql_ClassID>* m_kernel;  // not owned
    std::map<IQPResource*, int32_t> m_pending;
    CZREventHandlerTableT<CZREventEnum, CQPResourceDataManager> m_events;
};
