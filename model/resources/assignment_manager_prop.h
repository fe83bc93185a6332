#pragma once
// The assignment manager's record: the assignments in creation and load order, and the stamp of
// the last change to the list or to a listed assignment's task or resource (the manager's index
// of assignments by task and resource is current while it carries the same stamp).

#include <cstdint>
#include <vector>

#include "framework/kernel/record_fields.h"
#include "framework/kernel/state_undo_object.h"
#include "model/object_refs.h"

class CQPAssignmentManagerProp : public CZRStateUndoObjectData {
public:
    std::vector<CZRObjectPtrT<CQPAssignment, ql_ClassID>> assignments;
    int64_t stamp = 0;

    // Every field, once: the list is rebuilt as the assignments load.
    template <class Self>
    static auto Fields(Self& p) {
        using hmp::framework::Unsaved;
        return hmp::framework::FieldList(Unsaved(p.stamp), Unsaved(p.assignments));
    }

    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        return hmp::framework::FieldsEqual(
            Fields(*this), Fields(static_cast<const CQPAssignmentManagerProp&>(other)));
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        const auto& o = static_cast<const CQPAssignmentManagerProp&>(other);
        if (&o != this) {
            hmp::framework::CopyFields(Fields(*this), Fields(o));
        }
    }
    // The assignment list is moved, not copied.
    void TakeFrom(CZRStateUndoObjectData& other) override {
        auto& o = static_cast<CQPAssignmentManagerProp&>(other);
        if (&o != this) {
            hmp::framework::MoveFields(Fields(*this), Fields(o));
        }
    }
};
