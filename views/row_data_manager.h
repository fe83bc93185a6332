#pragma once
// What the task, resource and project row-data managers share: one row data per model object,
// kept in the manager's undo record so that undo and redo bring row data back with their objects;
// the objects created and deleted during an event batch, applied at the batch end (deletion
// wins); and a section that lists the objects by id.
//
// Derived supplies kCreated and kDeleted (its change flags) and AddRowFor(object), which gives a
// created or loaded object its row data. It may hide kLastChangeWins (a later change of a batch
// replaces the earlier one instead of adding its flag), RowsOf(record) (where its record keeps
// the map) and RowDropped(row) (called for each row data that RemoveAllRows marks deleted).
// The member definitions are in views/row_data_manager_p.h.

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "framework/kernel/event_manager.h"
#include "framework/kernel/kernel.h"
#include "framework/kernel/kernel_event_base.h"
#include "framework/kernel/state_undo_object.h"
#include "framework/persistence/serialization_manager.h"

namespace hmp::views {

// A row-data manager's undo record: object -> its row data. Equal when both maps hold the same
// entries.
template <class Self, class Object, class Row>
class RowDataRecord : public CZRStateUndoObjectData {
public:
    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        const auto* that = dynamic_cast<const Self*>(&other);
        return that != nullptr && rows == that->rows;
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        if (const auto* that = dynamic_cast<const Self*>(&other)) {
            rows = that->rows;
        }
    }

    std::map<Object*, Row*> rows;
};

template <class Derived, class Object, class Row, class Prop, class CreatedEvent,
          class DeletedEvent>
class RowDataManager : public CZRStateUndoObject,
                       public CZREventListenerT<CZREventEnum>,
                       public IZRSerializationItem {
public:
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<Prop>();
    }

    // Kernel events.
    int32_t OnBatchBegin(const Batch& batch) override;
    int32_t OnEvent(const Event& event) override;
    int32_t OnBatchEnd(const Batch& batch) override;
    // Only the created and deleted events are read; the batches themselves are not.
    bool TakesEvent(CZREventEnum id) const override { return m_events.Has(id); }
    bool ReadsWholeBatch() const override { return false; }

    // Before a load: the objects the rows point at are about to be replaced, so every row
    // data goes (a file without the section leaves none behind).
    void BeforeSerialize(CZRArch& archive) override;

protected:
    static constexpr bool kLastChangeWins = false;

    // Registers with the kernel's undo owner (an undo group must be open) and listens to the
    // kernel's chained event manager.
    explicit RowDataManager(CZRKernel<ql_ClassID>* kernel);

    template <class Record>
    static auto& RowsOf(Record& record) {
        return record.rows;
    }
    void RowDropped(Row*) {}

    const Prop* Rows() const { return ReadStateAs<Prop>(); }
    Row* FindRow(Object* object) const;
    size_t RowCount() const;
    // Stores make() as the object's row data unless it has one (make is not called then); the
    // undo manager owns the row data from here on.
    template <class Make>
    void AddRow(Object* object, Make make);
    // Marks the row data deleted and forgets it; true when it had one.
    bool RemoveRow(Object* object);
    void RemoveAllRows();
    // An int32 count, then the int32 object id of each object, in id order.
    void WriteIds(CZRArch& archive) const;
    // `count` int32 object ids; each that names a live object gets row data.
    void ReadIds(CZRArch& archive, int32_t count);

    // The batch's changes so far, one entry per object with its flags merged.
    std::map<Object*, int32_t> GetPendingChanges() const;

    CZRKernel<ql_ClassID>* m_kernel;  // not owned

private:
    int32_t OnCreated(const CreatedEvent& event);
    int32_t OnDeleted(const DeletedEvent& event);
    void Mark(Object* object, int32_t flag);
    Derived& Self() { return static_cast<Derived&>(*this); }
    // Sorts the changes by object, keeping their order per object, and merges each object's
    // into one entry as Mark describes.
    static void Settle(std::vector<std::pair<Object*, int32_t>>& changes);

    // The batch's changes in arrival order: a batch that creates thousands of objects files
    // them without a map node each, and they are settled once at the batch end.
    std::vector<std::pair<Object*, int32_t>> m_pending;
    CZREventHandlerTableT<CZREventEnum, RowDataManager> m_events;
};

}  // namespace hmp::views
