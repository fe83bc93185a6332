#pragma once
// The resource manager's record: the resources in creation and load order.

#include <vector>

#include "framework/kernel/record_fields.h"
#include "framework/kernel/state_undo_object.h"
#include "model/object_refs.h"

class CQPResourceManagerProp : public CZRStateUndoObjectData {
public:
    std::vector<CZRObjectPtrT<CQPResource, ql_ClassID>> resources;

    // Every field, once: the list is rebuilt as the resources load.
    template <class Self>
    static auto Fields(Self& p) {
        using hmp::framework::Unsaved;
        return hmp::framework::FieldList(Unsaved(p.resources));
    }

    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        return hmp::framework::FieldsEqual(
            Fields(*this), Fields(static_cast<const CQPResourceManagerProp&>(other)));
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        const auto& o = static_cast<const CQPResourceManagerProp&>(other);
        if (&o != this) {
            hmp::framework::CopyFields(Fields(*this), Fields(o));
        }
    }
};
