/*
 * Holds the single reference from which a project's outline tree hangs, kept as undoable state.
 * Comparison and copying both walk the same field list, so a field added there is covered by both.
 */
#pragma once
// The outline tree manager's record: its root item.

#include "framework/kernel/record_fields.h"
#include "framework/kernel/state_undo_object.h"
#include "model/object_refs.h"

class CQPTreeItemManagerProp : public CZRStateUndoObjectData {
public:
    CZRObjectPtrT<CQPTreeItem, ql_ClassID> rootItem;

    // Every field, once, in stored order.
    template <class Self>
    static auto Fields(Self& p) {
        return hmp::framework::FieldList(p.rootItem);
    }

    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        return hmp::framework::FieldsEqual(
            Fields(*this), Fields(static_cast<const CQPTreeItemManagerProp&>(other)));
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        // The cast is unchecked: the other record must be of this same class.
        const auto& o = static_cast<const CQPTreeItemManagerProp&>(other);
        if (&o != this) {
            hmp::framework::CopyFields(Fields(*this), Fields(o));
        }
    }
};
