#pragma once
// The common base of every grid model object and of the grid managers.
//
// A grid object is an object of its grid kernel's object manager (class ids are class records,
// stored by name), a state-undo object of the kernel's undo manager, and a broadcaster and
// listener. Its data live in its current record ("Prop" class). Setters follow one protocol
// (see Modify below): compare with the current record first and do nothing when equal; else,
// inside one level of the grid's update bracket, write the record, set the layout flags the
// change affects and announce it. The outermost bracket is one undo step.

#include <cstdint>
#include <memory>

#include "framework/kernel/broadcaster.h"
#include "framework/kernel/object_manager.h"
#include "framework/kernel/object_ptr.h"
#include "framework/kernel/state_undo_object.h"

class CZRGridControlContext;
class CZRGridControlObject;

// The class-id type of the grid kernel.
using GridClassID = const ClassID*;
using CZRGridContext = CZRContextT<GridClassID>;

// A reference from one grid object to another: pointer and object id.
template <class C>
using CZRGridRef = CZRObjectPtrT<C, GridClassID>;

// The record every grid record starts with.
class CZRGridControlObjectProp : public CZRStateUndoObjectData {
public:
    // A record's first 4-byte field goes into the reference's padding: a grid keeps a record
    // per cell.
    [[no_unique_address]] CZRGridRef<CZRGridControlObject> parent;

    // The parent compares by object id.
    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;
};

class CZRGridControlObject : public CZRObject_RTTIObject,
                             public CZRStateUndoObject,
                             public virtual CZRBroadcaster,
                             public virtual CZRListener {
public:
    // Takes the next object id and registers with the context's undo manager (accepted while
    // an undo group is open).
    explicit CZRGridControlObject(CZRGridContext* context);
    ~CZRGridControlObject() override;

    const ClassID* GetTypeDescriptor() const override;

    // False while the object is marked deleted; deleted objects are not stored.
    bool IsAlive() const { return !IsDeleted(); }
    bool IsValid() const override { return IsAlive(); }

    // The parent reference; subclasses first call this and then add their own fields.
    void Serialize(CZRArch& archive) override;
    void OnCreated() override { OnCreate(); }
    // Called once right after the creator made the object; empty here.
    virtual void OnCreate() {}

    // Stores the parent (null for none) without a bracket or an announcement.
    void SetParent(CZRGridControlObject* parent);
    CZRGridControlObject* GetParent() const;
    // Null for an object made outside a grid kernel.
    CZRGridControlContext* GetGridContext() const { return grid_context_; }
    // The context's three layout flag bytes; null without a grid context.
    bool* GetLayoutFlags() const;

    // One level of the grid's update bracket; nothing when the kernel has no grid yet.
    void BeginChange();
    void EndChange();

    // The flags word of the classes whose records carry one (cells, column headers); on
    // others these do nothing and read 0. The setters always open a bracket (an unchanged
    // word then records no undo step) and send nothing.
    void SetFlags(int32_t mask, bool on);
    // flags = (mask & (value << shift)) | (flags & ~mask)
    void SetFlagField(int32_t mask, int32_t value, int32_t shift);
    bool HasFlags(int32_t mask) const;
    int32_t GetFlagField(int32_t mask, int32_t shift) const;

    // An object that undo or redo takes away stops listening; one brought back listens again.
    void OnUndoRedo(int32_t change_code) override;
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CZRGridControlObjectProp>();
    }
    // Not handled.
    bool OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) override;

    // The current record for reading; null while deleted.
    template <class Prop>
    const Prop* ReadProp() const {
        return ReadStateAs<Prop>();
    }

protected:
    // The flags word inside the record, for the classes that have one.
    virtual int32_t* FlagsWordOf(CZRGridControlObjectProp& record) const { return nullptr; }

    // The change protocol: when same(record) is false, opens a bracket level, runs
    // write(record) on the current record and closes the level. Nothing for a deleted object.
    // True when it wrote.
    template <class Prop, class Same, class Write>
    bool Modify(Same same, Write write) {
        const Prop* current = ReadStateAs<Prop>();
        if (!current || same(*current)) {
            return false;
        }
        BeginChange();
        if (Prop* record = GetCurrentStateAs<Prop>()) {
            write(*record);
        }
        EndChange();
        return true;
    }

    // The record a Serialize reads or writes; loading reads into the current record, whose
    // address the load's reference fix-ups keep. Null (archive failed) for a deleted object.
    template <class Prop>
    Prop* RecordToSerialize(CZRArch& archive);

    // For a creator that already knows the context's grid side (grid: GetGridContext() of an
    // object made in the same context).
    CZRGridControlObject(CZRGridContext* context, CZRGridControlContext* grid);

private:
    // True the first time the current load reaches the object; a damaged stream that names a
    // single-instance object twice would read over references still waiting for their fix-up,
    // so the second time fails the archive.
    bool EnterLoad(CZRArch& archive);

    CZRGridControlContext* grid_context_ = nullptr;
    int32_t read_in_load_ = -1;
};

// Base of the grid managers: one instance per manager class. The manager hooks of the object
// manager are: GetClassCreators (register classes), OnRegistered (after registration),
// OnEndLoad (after load), OnSaveObjects (add dependencies), OnObjectsLoaded (after objects
// loaded).
class CZRGridControlManager : public CZRGridControlObject, public CZRManagerT<GridClassID> {
public:
    explicit CZRGridControlManager(CZRGridContext* context) : CZRGridControlObject(context) {}

    const ClassID* GetTypeDescriptor() const override;
};

template <class Prop>
Prop* CZRGridControlObject::RecordToSerialize(CZRArch& archive) {
    Prop* record = GetCurrentStateAs<Prop>();
    if (!record || archive.IsFailed()) {
        archive.SetFailed();
        return nullptr;
    }
    return record;
}
