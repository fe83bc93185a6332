#pragma once
// One snapshot of a task's data.

#include <cstdint>
#include <string>

#include "framework/kernel/record_fields.h"
#include "framework/kernel/sparse_text.h"
#include "framework/kernel/state_undo_object.h"
#include "model/tasks/tree_item_object_prop.h"

// Edited items, as the last and previously edited item record them.
inline constexpr int32_t kQPEditedStart = 1;
inline constexpr int32_t kQPEditedFinish = 2;
inline constexpr int32_t kQPEditedDuration = 3;

class CQPTaskProp : public CQPTreeItemObjectProp {
public:
    // Laid out by size, so a record of every task wastes no padding (the flags fill the gap
    // before the integers); Fields gives the stored order.
    std::u16string name;
    hmp::framework::SparseText note;
    hmp::framework::SparseText hyperlink;
    double start = 0.0;  // entered
    double finish = 0.0;
    double duration = 0.0;     // days of working time
    double designStart = 0.0;  // scheduled, written by the recalculation
    double designFinish = 0.0;
    double designDuration = 0.0;
    double complete = 0.0;  // 0 to 1
    double baseCost = 0.0;
    double cost = 0.0;
    double deadline = 0.0;
    double earlyStart = 0.0;  // critical path, written by the project recalculation
    double earlyFinish = 0.0;
    double lateStart = 0.0;
    double lateFinish = 0.0;
    double esefSlack = -1.0;
    double lslfSlack = -1.0;
    bool criticalPath = false;  // beside the values written with it
    bool milestone = false;
    bool hasDeadline = false;
    int32_t hyperlinkValue = -1;  // stored and changed with the hyperlink
    int32_t durationUnit = 2;
    int32_t lastEditedItem = kQPEditedStart;
    int32_t previouslyEditedItem = kQPEditedDuration;

    // Every field, once, in stored order: texts, integers, flags and the two costs compare
    // exactly, every other double within the tolerance. The record base (snapshot id) stays each
    // record's own.
    template <class Self>
    static auto Fields(Self& p) {
        using hmp::framework::Band;
        using hmp::framework::Since;
        return hmp::framework::FieldList(
            p.hasDeadline, p.milestone, p.baseCost, Band(p.duration), Band(p.finish), Band(p.start),
            Band(p.complete), p.cost, Band(p.deadline), Band(p.designDuration),
            Band(p.designFinish), Band(p.designStart), Since(10, Band(p.earlyStart)),
            Since(10, Band(p.earlyFinish)), Since(10, Band(p.lateStart)),
            Since(10, Band(p.lateFinish)), Since(10, Band(p.esefSlack)),
            Since(10, Band(p.lslfSlack)), Since(10, p.criticalPath), p.name, p.note,
            p.lastEditedItem, p.previouslyEditedItem, p.durationUnit, Since(11, p.hyperlink),
            Since(11, p.hyperlinkValue));
    }

    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        return hmp::framework::FieldsEqual(Fields(*this),
                                           Fields(static_cast<const CQPTaskProp&>(other)));
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        const auto& o = static_cast<const CQPTaskProp&>(other);
        if (&o != this) {
            hmp::framework::CopyFields(Fields(*this), Fields(o));
        }
    }
};
