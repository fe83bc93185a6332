/*
 * Collects the creations and deletions of an event batch and turns them into row data when the
 * batch ends. OnBatchBegin empties the list, OnEvent dispatches to OnCreated or OnDeleted, which
 * append through Mark, and OnBatchEnd settles the list and adds or removes rows. The rows live in
 * the undo record, read through Rows and altered through GetCurrentStateAs. On a load,
 * BeforeSerialize drops the old rows, and ReadIds then turns stored ids into objects and hands
 * them to the derived class.
 */
#pragma once
// What the three row-data managers share: the stored order of their sections, the lookup of
// the objects a section names, and the members of their common base.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include "framework/kernel/cached_cast.h"
#include "framework/kernel/kernel.h"
#include "framework/persistence/arch.h"
#include "views/row_data_manager.h"

namespace hmp::views {

// The entries of a map keyed by model object, in object-id order: pointer order differs from
// run to run, and one document must always save to the same bytes.
template <class Key, class Value>
std::vector<std::pair<Key, Value>> InObjectIdOrder(const std::map<Key, Value>& map) {
    std::vector<std::pair<Key, Value>> entries(map.begin(), map.end());
    // Each key is dereferenced, so the map must hold no null object. AddRow keeps null out of the
    // row maps.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.first->GetObjectID() < b.first->GetObjectID();
    });
    return entries;
}

// The live object of class I that a stored id names (through the load's id table), or null.
template <class I>
I* FindStoredObject(CZRKernel<ql_ClassID>* kernel, int32_t stored_id) {
    CZRObjectManagerT<ql_ClassID>* objects = kernel ? kernel->GetObjectManager() : nullptr;
    CZRObjectT<ql_ClassID>* object = objects ? objects->FindObjectById(stored_id, true) : nullptr;
    // An object that is found but not valid counts as missing, so callers skip the id instead of
    // tying a row to it.
    if (object == nullptr || !object->IsValid()) {
        return nullptr;
    }
    // A load looks up every row's object this way, nearly all of one class.
    return hmp::framework::CachedCast<I>(object);
}

// A section's entry count; fails the archive when it is negative or claims more entries of at
// least `entry_size` bytes than remain.
inline bool ReadEntryCount(CZRArch& archive, int32_t& count, int64_t entry_size) {
    count = 0;
    archive >> count;
    if (archive.IsFailed()) {
        return false;
    }
    // A negative count would make a caller's loop run zero times and pass for an empty section, so
    // it is reported as a failure.
    if (count < 0) {
        archive.SetFailed();
        return false;
    }
    // Zero is a valid empty section. With an entry_size of 4, a count of 1000 needs at least 4000
    // bytes still in the archive.
    return count == 0 || archive.CheckCount(count, entry_size);
}

template <class Derived, class Object, class Row, class Prop, class Created, class Deleted>
RowDataManager<Derived, Object, Row, Prop, Created, Deleted>::RowDataManager(
    CZRKernel<ql_ClassID>* kernel)
    : CZRStateUndoObject(kernel != nullptr ? kernel->GetUndoOwner() : nullptr), m_kernel(kernel) {
    // The table is filled before the listener is added, because TakesEvent answers from it.
    m_events.Add(Created::kId, &RowDataManager::OnCreated);
    m_events.Add(Deleted::kId, &RowDataManager::OnDeleted);
    if (m_kernel != nullptr && m_kernel->GetChainedEventManager() != nullptr) {
        m_kernel->GetChainedEventManager()->AddListener(this);
    }
}

// Null stands both for a missing record and for an object without an entry, so callers need one
// test.
template <class Derived, class Object, class Row, class Prop, class Created, class Deleted>
Row* RowDataManager<Derived, Object, Row, Prop, Created, Deleted>::FindRow(Object* object) const {
    const Prop* rows = Rows();
    if (rows == nullptr) {
        return nullptr;
    }
    const auto& map = Derived::RowsOf(*rows);
    const auto found = map.find(object);
    return found != map.end() ? found->second : nullptr;
}

template <class Derived, class Object, class Row, class Prop, class Created, class Deleted>
size_t RowDataManager<Derived, Object, Row, Prop, Created, Deleted>::RowCount() const {
    const Prop* rows = Rows();
    return rows != nullptr ? Derived::RowsOf(*rows).size() : 0;
}

template <class Derived, class Object, class Row, class Prop, class Created, class Deleted>
template <class Make>
void RowDataManager<Derived, Object, Row, Prop, Created, Deleted>::AddRow(Object* object,
                                                                          Make make) {
    if (object == nullptr) {
        return;
    }
    // A load adds the rows of objects that mostly lie in ascending address order: one past the
    // last key has no row yet and goes in at the end without a search.
    const auto past_last = [object](const auto& map) {
        // With keys 10, 20 and 30, object 40 lies past the last and must be new, while 25 has to
        // be searched for. The empty test also keeps std::prev away from an empty map.
        return map.empty() || map.key_comp()(std::prev(map.end())->first, object);
    };
    // This first look uses the record for reading, so an object that has its row data returns
    // before the record is fetched for change and before make runs. An entry holding a null row
    // counts as having none and is filled below.
    if (const Prop* read = Rows(); read != nullptr && !past_last(Derived::RowsOf(*read))) {
        const auto& map = Derived::RowsOf(*read);
        const auto found = map.find(object);
        if (found != map.end() && found->second != nullptr) {
            return;
        }
    }
    auto* rows = GetCurrentStateAs<Prop>();
    if (rows == nullptr) {
        return;
    }
    auto& map = Derived::RowsOf(*rows);
    // Asked again for this map, since the first answer was about the map of the record that was
    // read.
    if (past_last(map)) {
        // make runs before the insertion, so an exception in it leaves no entry without a row. The
        // hint at the end spares the search.
        Row* row = make();
        map.emplace_hint(map.end(), object, row);
    } else {
        map[object] = make();
    }
}

template <class Derived, class Object, class Row, class Prop, class Created, class Deleted>
bool RowDataManager<Derived, Object, Row, Prop, Created, Deleted>::RemoveRow(Object* object) {
    Row* row = FindRow(object);
    if (row == nullptr) {
        return false;
    }
    // The row data is marked, not freed: the undo manager owns it, and an undo can bring back an
    // entry that points at it.
    row->MarkDeleted();
    Derived::RowsOf(*GetCurrentStateAs<Prop>()).erase(object);
    return true;
}

template <class Derived, class Object, class Row, class Prop, class Created, class Deleted>
void RowDataManager<Derived, Object, Row, Prop, Created, Deleted>::RemoveAllRows() {
    const Prop* rows = Rows();
    if (rows == nullptr || Derived::RowsOf(*rows).empty()) {
        return;
    }
    // The map is cleared after this loop, not during it. RowDropped must therefore not add or
    // remove rows, or the iteration breaks.
    for (const auto& entry : Derived::RowsOf(*rows)) {
        entry.second->MarkDeleted();
        Self().RowDropped(entry.second);
    }
    Derived::RowsOf(*GetCurrentStateAs<Prop>()).clear();
}

template <class Derived, class Object, class Row, class Prop, class Created, class Deleted>
void RowDataManager<Derived, Object, Row, Prop, Created, Deleted>::WriteIds(
    CZRArch& archive) const {
    const Prop* rows = Rows();
    if (rows == nullptr) {
        // The zero is written even without a record, because a reader expects a count at this
        // place.
        archive << int32_t{0};
        return;
    }
    const auto& map = Derived::RowsOf(*rows);
    // One id follows for each map entry, whether or not its row is null, so the count and the ids
    // agree.
    archive << static_cast<int32_t>(map.size());
    for (const auto& entry : InObjectIdOrder(map)) {
        archive << entry.first->GetObjectID();
    }
}

template <class Derived, class Object, class Row, class Prop, class Created, class Deleted>
void RowDataManager<Derived, Object, Row, Prop, Created, Deleted>::ReadIds(CZRArch& archive,
                                                                           int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        int32_t stored_id = -1;
        archive >> stored_id;
        if (archive.IsFailed()) {
            return;
        }
        // The id has been consumed by now, so skipping one that names no live object keeps the
        // following ids aligned.
        if (Object* object = FindStoredObject<Object>(m_kernel, stored_id)) {
            Self().AddRowFor(object);
        }
    }
}

template <class Derived, class Object, class Row, class Prop, class Created, class Deleted>
int32_t RowDataManager<Derived, Object, Row, Prop, Created, Deleted>::OnBatchBegin(const Batch&) {
    // Changes left from a batch that never reached its end must not be applied with this one.
    m_pending.clear();
    return 0;
}

template <class Derived, class Object, class Row, class Prop, class Created, class Deleted>
int32_t RowDataManager<Derived, Object, Row, Prop, Created, Deleted>::OnEvent(const Event& event) {
    return m_events.Dispatch(*this, event);
}

template <class Derived, class Object, class Row, class Prop, class Created, class Deleted>
void RowDataManager<Derived, Object, Row, Prop, Created, Deleted>::Mark(Object* object,
                                                                        int32_t flag) {
    m_pending.emplace_back(object, flag);
}

// With created as 1 and deleted as 2, the changes (A,1) (B,1) (A,2) sort to (A,1) (A,2) (B,1) and
// settle to (A,3) (B,1). Under kLastChangeWins, A ends as 2 instead.
template <class Derived, class Object, class Row, class Prop, class Created, class Deleted>
void RowDataManager<Derived, Object, Row, Prop, Created, Deleted>::Settle(
    std::vector<std::pair<Object*, int32_t>>& changes) {
    // The sort has to be stable, because kLastChangeWins takes the last entry of an object for its
    // latest change. std::less orders pointers to unrelated objects, which a plain < does not
    // guarantee.
    std::stable_sort(changes.begin(), changes.end(), [](const auto& a, const auto& b) {
        return std::less<Object*>()(a.first, b.first);
    });
    // out is the end of the settled entries and never passes it, so the merging can be done in
    // place.
    auto out = changes.begin();
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (out != changes.begin() && std::prev(out)->first == it->first) {
            // A later change of the same object replaces the earlier one or adds its flag.
            if constexpr (Derived::kLastChangeWins) {
                std::prev(out)->second = it->second;
            } else {
                std::prev(out)->second |= it->second;
            }
        } else {
            *out++ = *it;
        }
    }
    changes.erase(out, changes.end());
}

template <class Derived, class Object, class Row, class Prop, class Created, class Deleted>
std::map<Object*, int32_t>
RowDataManager<Derived, Object, Row, Prop, Created, Deleted>::GetPendingChanges() const {
    // A copy is settled, so m_pending keeps its arrival order for changes still to come. The map
    // built below would otherwise keep just the first entry of each object.
    std::vector<std::pair<Object*, int32_t>> changes = m_pending;
    Settle(changes);
    return std::map<Object*, int32_t>(changes.begin(), changes.end());
}

template <class Derived, class Object, class Row, class Prop, class Created, class Deleted>
int32_t RowDataManager<Derived, Object, Row, Prop, Created, Deleted>::OnCreated(
    const Created& event) {
    Mark(event.GetObject(), Derived::kCreated);
    return 0;
}

template <class Derived, class Object, class Row, class Prop, class Created, class Deleted>
int32_t RowDataManager<Derived, Object, Row, Prop, Created, Deleted>::OnDeleted(
    const Deleted& event) {
    Mark(event.GetObject(), Derived::kDeleted);
    return 0;
}

template <class Derived, class Object, class Row, class Prop, class Created, class Deleted>
int32_t RowDataManager<Derived, Object, Row, Prop, Created, Deleted>::OnBatchEnd(const Batch&) {
    // The list is moved out before rows are touched, so an event arriving meanwhile goes to
    // m_pending and does not disturb the loop. The clear gives the moved-from vector a known
    // state.
    std::vector<std::pair<Object*, int32_t>> pending = std::move(m_pending);
    m_pending.clear();
    Settle(pending);
    for (const auto& [object, flags] : pending) {
        // An object created and deleted in one batch carries both flags and comes here. RemoveRow
        // finds no row for it and does nothing.
        if ((flags & Derived::kDeleted) != 0) {
            RemoveRow(object);
        } else if ((flags & Derived::kCreated) != 0) {
            Self().AddRowFor(object);
        }
    }
    return 0;
}

template <class Derived, class Object, class Row, class Prop, class Created, class Deleted>
void RowDataManager<Derived, Object, Row, Prop, Created, Deleted>::BeforeSerialize(
    CZRArch& archive) {
    if (!archive.IsStoring()) {
        RemoveAllRows();
    }
}

}  // namespace hmp::views
