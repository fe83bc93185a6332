#pragma once
// The ordered, undoable list of drawings that every container of the drawing kernel is built
// on: a drawing's children, a layer's drawings, the draw manager's list. The order is the
// z-order: the first drawing is at the back (painted first, hit last). The storage owns no
// field: the list lives in the snapshot of the object the storage is part of, which hands it
// out for reading and for change. Every change runs inside one level of the update bracket.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "drawing/active_zone.h"
#include "framework/kernel/object_ptr.h"
#include "framework/kernel/state_undo_object.h"
#include "framework/persistence/arch.h"
#include "framework/services/class_id.h"

class CZRDContext;
class CZRDDrawing;

using CZRDDrawingRef = CZRObjectPtrT<CZRDDrawing, const ClassID*>;

// Defined beside the storage, where CZRDDrawing is complete: headers that only hold lists of
// drawings need not know the class.
template <>
bool CZRDDrawingRef::Accepts(const CZRObjectT<const ClassID*>* object) const;

// The references of one list in order, with the ends changed in constant time and the position
// of a drawing found without a walk. The position lookup is built on first use in a longer list
// and kept up to date by the changes below; while the list holds a reference a load has not yet
// bound (the object manager binds those behind the list's back), no lookup is kept.
class CZRDDrawingList {
public:
    using const_iterator = std::vector<CZRDDrawingRef>::const_iterator;

    CZRDDrawingList() noexcept;
    // Copies the references; the copy takes the lookup over.
    CZRDDrawingList(const CZRDDrawingList& other);
    CZRDDrawingList& operator=(const CZRDDrawingList& other);
    CZRDDrawingList(CZRDDrawingList&& other) noexcept;
    CZRDDrawingList& operator=(CZRDDrawingList&& other) noexcept;
    ~CZRDDrawingList();

    size_t size() const { return slots_.size() - head_; }
    bool empty() const { return size() == 0; }
    const CZRDDrawingRef& operator[](size_t index) const { return slots_[head_ + index]; }
    const_iterator begin() const { return slots_.begin() + static_cast<std::ptrdiff_t>(head_); }
    const_iterator end() const { return slots_.end(); }

    // The first position holding the drawing; -1 for null or absent.
    int32_t Find(const CZRDDrawing* drawing) const;

    void push_back(CZRDDrawing* drawing) { insert(size(), CZRDDrawingRef(drawing)); }
    void emplace_back(CZRDDrawing* drawing) { push_back(drawing); }
    // index <= size().
    void insert(size_t index, const CZRDDrawingRef& ref);
    // index < size().
    void erase(size_t index);
    void clear();
    // The references for a reader to fill in place (they must stay put until the load ends).
    std::vector<CZRDDrawingRef>& ForReading();

private:
    struct Lookup;

    // Builds the lookup unless the list is short or holds an unbound reference.
    bool EnsureLookup() const;
    void DropLookup() const;
    // Moves the live references to the back of a larger buffer, leaving room at the front.
    void Regrow();

    // The live references are slots_[head_, end).
    std::vector<CZRDDrawingRef> slots_;
    size_t head_ = 0;
    mutable std::unique_ptr<Lookup> lookup_;
};

// The list part of a snapshot.
class CZRDDrawingStorageProp : public virtual IZRStateUndoObjectData {
public:
    // Same count and the same ids in the same order.
    bool IsEqualList(const CZRDDrawingStorageProp& other) const;
    void CopyList(const CZRDDrawingStorageProp& other) { drawings = other.drawings; }

    CZRDDrawingList drawings;
};

class CZRDDrawingStorage : public virtual RTTIObject {
public:
    const ClassID* GetTypeDescriptor() const override;

    // The snapshot record that holds the list (null while the owner is deleted).
    virtual const CZRDDrawingStorageProp* GetListState() const = 0;
    // The record to change.
    virtual CZRDDrawingStorageProp* GetListStateForChange() = 0;
    // Run when the owner is marked deleted; nothing here.
    virtual void OnStorageDelete() {}

    virtual int32_t GetCount() const;
    virtual bool IsEmpty() const { return GetCount() == 0; }
    // Null out of range.
    virtual CZRDDrawing* GetAt(int32_t index) const;
    // The first drawing whose class record is exactly the given one.
    virtual CZRDDrawing* FindByClass(const ClassID* record) const;
    // -1 for null or a drawing not in the list.
    virtual int32_t IndexOf(const CZRDDrawing* drawing) const;
    // Empties the list; the drawings are not touched.
    virtual void Clear();
    // Appends unless null or present.
    virtual void Add(CZRDDrawing* drawing);
    // Puts it at index 0 unless null or present: Add then SendToBack, in one change.
    void AddAtBack(CZRDDrawing* drawing);
    // False when absent.
    virtual bool Remove(CZRDDrawing* drawing);
    virtual bool Delete(CZRDDrawing* drawing) { return Remove(drawing); }
    // To index 0; nothing when absent or first already.
    virtual void SendToBack(CZRDDrawing* drawing);
    // To the end; nothing when absent or last already.
    virtual void BringToFront(CZRDDrawing* drawing);
    // Nothing when index >= count, the drawing is absent or at the index already.
    virtual void MoveTo(CZRDDrawing* drawing, int32_t index);
    // Each drawing's zones in the rectangle, from the last drawing to the first.
    virtual std::vector<CZRDZoneRef> CollectZonesInRect(const CZRRect& rect);
    // The first hit from the last drawing to the first.
    virtual CZRDActiveZone* HitTest(const CZRPoint& point);
    // Count, then one object id per drawing (-1 for one no longer registered). Reading puts
    // unresolved references in the list, bound when the load ends.
    virtual void SerializeList(CZRArch& archive, CZRObjectManagerT<const ClassID*>* objects);

    // The live drawings of the list, in order.
    std::vector<CZRDDrawing*> GetDrawings() const;
    // Calls visit(drawing) for each live drawing in order, walking the list in place: the list
    // must not change during the walk.
    template <class F>
    void ForEachDrawing(F visit) const;

protected:
    // Deletes drawing after drawing in one bracket of the context (none without one); a
    // drawing that refuses deletion ends the loop with a plain Clear.
    void DeleteEach(CZRDContext* context);
    // The context whose bracket list changes run in; null runs them without one.
    virtual CZRDContext* GetStorageContext() const = 0;
    // Runs change(list) inside one bracket level.
    template <class F>
    void ChangeList(F change);
    // After every change of the list; lists that order drawings bump the layout generation.
    virtual void OnListChanged();
};

// True for a bound reference to a drawing not deleted.
bool IsLiveDrawingRef(const CZRDDrawingRef& ref);

template <class F>
void CZRDDrawingStorage::ForEachDrawing(F visit) const {
    if (const CZRDDrawingStorageProp* list = GetListState()) {
        for (const CZRDDrawingRef& ref : list->drawings) {
            if (IsLiveDrawingRef(ref)) {
                visit(ref.Get());
            }
        }
    }
}

template <class F>
void CZRDDrawingStorage::ChangeList(F change) {
    CZRDContext* context = GetStorageContext();
    if (context) {
        context->BeginUpdate();
    }
    if (CZRDDrawingStorageProp* list = GetListStateForChange()) {
        change(list->drawings);
        OnListChanged();
    }
    if (context) {
        context->EndUpdate();
    }
}
