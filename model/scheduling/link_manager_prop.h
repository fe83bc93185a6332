#pragma once
// The link manager's record: the links in creation and load order, and the stamp of the last
// change to the list or to a listed link's tasks (the manager's index of links by task pair
// is current while it carries the same stamp).

#include <cstdint>
#include <vector>

#include "framework/kernel/record_fields.h"
#include "framework/kernel/state_undo_object.h"
#include "model/object_refs.h"

class CQPLinkManagerProp : public CZRStateUndoObjectData {
public:
    std::vector<CZRObjectPtrT<CQPLink, ql_ClassID>> links;
    int64_t stamp = 0;

    // Every field, once: the list is rebuilt as the links load.
    template <class Self>
    static auto Fields(Self& p) {
        using hmp::framework::Unsaved;
        return hmp::framework::FieldList(Unsaved(p.stamp), Unsaved(p.links));
    }

    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        return hmp::framework::FieldsEqual(Fields(*this),
                                           Fields(static_cast<const CQPLinkManagerProp&>(other)));
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        const auto& o = static_cast<const CQPLinkManagerProp&>(other);
        if (&o != this) {
            hmp::framework::CopyFields(Fields(*this), Fields(o));
        }
    }
    // The link list is moved, not copied.
    void TakeFrom(CZRStateUndoObjectData& other) override {
        auto& o = static_cast<CQPLinkManagerProp&>(other);
        if (&o != this) {
            hmp::framework::MoveFields(Fields(*this), Fields(o));
        }
    }
};
