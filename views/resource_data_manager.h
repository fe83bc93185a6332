#pragma once
// Keeps one row data per resource of the document (section 270). Works as the task row-data
// manager does, with the flags 1 created and 2 deleted (deletion wins). Marking the manager
// itself deleted marks every row data of its current state deleted.

#include <cstdint>
#include <map>

#include "framework/kernel/kernel.h"
#include "views/resource_data.h"
#include "views/row_data_manager.h"

class CQPEventResourceAdd;
class CQPEventResourceDel;

class CQPResourceDataManagerProp
    : public hmp::views::RowDataRecord<CQPResourceDataManagerProp, IQPResource, CQPResourceData> {};

class CQPResourceDataManager
    : public hmp::views::RowDataManager<CQPResourceDataManager, IQPResource, CQPResourceData,
                                        CQPResourceDataManagerProp, CQPEventResourceAdd,
                                        CQPEventResourceDel> {
public:
    static constexpr int32_t kID = 270;
    static constexpr int32_t kCreated = 1;
    static constexpr int32_t kDeleted = 2;

    explicit CQPResourceDataManager(CZRKernel<ql_ClassID>* kernel);
    ~CQPResourceDataManager() override;

    void OnDelete() override;

    CQPResourceData* FindResourceData(IQPResource* resource) const { return FindRow(resource); }
    void AddResourceData(IQPResource* resource);
    // Marks the row data deleted and forgets it; true when it had one.
    bool RemoveResourceData(IQPResource* resource) { return RemoveRow(resource); }
    // Gives row data to every live resource that has none.
    void AddMissingResourceData();
    size_t GetResourceDataCount() const { return RowCount(); }

    // An int32 count, then the int32 object id of each resource, in id order. Reading replaces
    // every row data; an id that names no live resource is skipped.
    void Serialize(CZRArch& archive) override;
    int32_t GetID() const override { return kID; }

private:
    friend RowDataManager;
    void AddRowFor(IQPResource* resource) { AddResourceData(resource); }
};

extern template class hmp::views::RowDataManager<CQPResourceDataManager, IQPResource,
                                                 CQPResourceData, CQPResourceDataManagerProp,
                                                 CQPEventResourceAdd, CQPEventResourceDel>;
