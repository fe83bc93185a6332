#pragma once
// The link manager's record: the links in creation and load order.

#include <vector>

#include "framework/kernel/state_undo_object.h"
#include "model/object_refs.h"

class CQPLinkManagerProp : public CZRStateUndoObjectData {
public:
    std::vector<CZRObjectPtrT<CQPLink, ql_ClassID>> links;

    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        return hmp::model::SameObjectIDs(links,
                                         static_cast<const CQPLinkManagerProp&>(other).links);
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        links = static_cast<const CQPLinkManagerProp&>(other).links;
    }
};
