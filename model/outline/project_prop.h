#pragma once
// One snapshot of a project's data.

#include <string>

#include "model/tasks/tree_item_object_prop.h"

class CQPProjectProp : public CQPTreeItemObjectProp {
public:
    std::u16string name;  // the name last set through the project
    std::u16string author;
    std::u16string company;
    double startDate = 0.0;
    double finishDate = 0.0;

    // The dates compare exactly.
    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        const auto& o = static_cast<const CQPProjectProp&>(other);
        return name == o.name && author == o.author && company == o.company &&
               startDate == o.startDate && finishDate == o.finishDate;
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        const auto& o = static_cast<const CQPProjectProp&>(other);
        if (&o != this) {
            name = o.name;
            author = o.author;
            company = o.company;
            startDate = o.startDate;
            finishDate = o.finishDate;
        }
    }
};
