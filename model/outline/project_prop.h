#pragma once
// One snapshot of a project's data.

#include <string>

#include "framework/kernel/record_fields.h"
#include "model/tasks/tree_item_object_prop.h"

class CQPProjectProp : public CQPTreeItemObjectProp {
public:
    std::u16string name;  // the name last set through the project
    std::u16string author;
    std::u16string company;
    double startDate = 0.0;
    double finishDate = 0.0;

    // Every field, once, in stored order: the dates compare exactly.
    template <class Self>
    static auto Fields(Self& p) {
        return hmp::framework::FieldList(p.finishDate, p.startDate, p.author, p.company, p.name);
    }

    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        return hmp::framework::FieldsEqual(Fields(*this),
                                           Fields(static_cast<const CQPProjectProp&>(other)));
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        const auto& o = static_cast<const CQPProjectProp&>(other);
        if (&o != this) {
            hmp::framework::CopyFields(Fields(*this), Fields(o));
        }
    }
};
