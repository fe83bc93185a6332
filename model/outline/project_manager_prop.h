#pragma once
// The project manager's record: the projects in order.

#include <vector>

#include "framework/kernel/record_fields.h"
#include "framework/kernel/state_undo_object.h"
#include "model/object_refs.h"

class CQPProjectManagerProp : public CZRStateUndoObjectData {
public:
    std::vector<CZRObjectPtrT<CQPProject, ql_ClassID>> projects;

    // Every field, once: the list is rebuilt as the projects load.
    template <class Self>
    static auto Fields(Self& p) {
        using hmp::framework::Unsaved;
        return hmp::framework::FieldList(Unsaved(p.projects));
    }

    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        return hmp::framework::FieldsEqual(
            Fields(*this), Fields(static_cast<const CQPProjectManagerProp&>(other)));
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        const auto& o = static_cast<const CQPProjectManagerProp&>(other);
        if (&o != this) {
            hmp::framework::CopyFields(Fields(*this), Fields(o));
        }
    }
};
