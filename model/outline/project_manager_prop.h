#pragma once
// The project manager's record: the projects in order.

#include <vector>

#include "framework/kernel/state_undo_object.h"
#include "model/object_refs.h"

class CQPProjectManagerProp : public CZRStateUndoObjectData {
public:
    std::vector<CZRObjectPtrT<CQPProject, ql_ClassID>> projects;

    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        return hmp::model::SameObjectIDs(projects,
                                         static_cast<const CQPProjectManagerProp&>(other).projects);
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        projects = static_cast<const CQPProjectManagerProp&>(other).projects;
    }
};
