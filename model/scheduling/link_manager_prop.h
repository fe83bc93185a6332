#pragma once
// The link manager's record: the links in creation and load order, and the stamp of the last
// change to the list or to a listed link's tasks (the manager's index of links by task pair
// is current while it carries the same stamp).

#include <cstdint>
#include <vector>

#include "framework/kernel/state_undo_object.h"
#include "model/object_refs.h"

class CQPLinkManagerProp : public CZRStateUndoObjectData {
public:
    std::vector<CZRObjectPtrT<CQPLink, ql_ClassID>> links;
    int64_t stamp = 0;

    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        const auto& o = static_cast<const CQPLinkManagerProp&>(other);
        return stamp == o.stamp && hmp::model::SameObjectIDs(links, o.links);
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        const auto& o = static_cast<const CQPLinkManagerProp&>(other);
        links = o.links;
        stamp = o.stamp;
    }
};
