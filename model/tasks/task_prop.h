#pragma once
// One snapshot of a task's data.

#include <cstdint>
#include <string>

#include "framework/kernel/state_undo_object.h"
#include "model/tasks/tree_item_object_prop.h"

// Edited items, as the last and previously edited item record them.
inline constexpr int32_t kQPEditedStart = 1;
inline constexpr int32_t kQPEditedFinish = 2;
inline constexpr int32_t kQPEditedDuration = 3;

class CQPTaskProp : public CQPTreeItemObjectProp {
public:
    std::u16string name;
    std::u16string note;
    std::u16string hyperlink;
    int32_t hyperlinkValue = -1;  // stored and changed with the hyperlink
    double start = 0.0;           // entered
    double finish = 0.0;
    double duration = 0.0;  // days of working time
    int32_t durationUnit = 2;
    int32_t lastEditedItem = kQPEditedStart;
    int32_t previouslyEditedItem = kQPEditedDuration;
    double designStart = 0.0;  // scheduled, written by the recalculation
    double designFinish = 0.0;
    double designDuration = 0.0;
    double complete = 0.0;  // 0 to 1
    double baseCost = 0.0;
    double cost = 0.0;
    bool milestone = false;
    bool hasDeadline = false;
    double deadline = 0.0;
    double earlyStart = 0.0;  // critical path, written by the project recalculation
    double earlyFinish = 0.0;
    double lateStart = 0.0;
    double lateFinish = 0.0;
    double esefSlack = -1.0;
    double lslfSlack = -1.0;
    bool criticalPath = false;

    // Texts, integers, flags and the two costs exactly; every other double within 1e-6.
    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        const auto& o = static_cast<const CQPTaskProp&>(other);
        using hmp::framework::EqualWithinBand;
        return name == o.name && note == o.note && hyperlink == o.hyperlink &&
               hyperlinkValue == o.hyperlinkValue && durationUnit == o.durationUnit &&
               lastEditedItem == o.lastEditedItem &&
               previouslyEditedItem == o.previouslyEditedItem && milestone == o.milestone &&
               hasDeadline == o.hasDeadline && criticalPath == o.criticalPath &&
               baseCost == o.baseCost && cost == o.cost && EqualWithinBand(start, o.start) &&
               EqualWithinBand(finish, o.finish) && EqualWithinBand(duration, o.duration) &&
               EqualWithinBand(designStart, o.designStart) &&
               EqualWithinBand(designFinish, o.designFinish) &&
               EqualWithinBand(designDuration, o.designDuration) &&
               EqualWithinBand(complete, o.complete) && EqualWithinBand(deadline, o.deadline) &&
               EqualWithinBand(earlyStart, o.earlyStart) &&
               EqualWithinBand(earlyFinish, o.earlyFinish) &&
               EqualWithinBand(lateStart, o.lateStart) &&
               EqualWithinBand(lateFinish, o.lateFinish) &&
               EqualWithinBand(esefSlack, o.esefSlack) && EqualWithinBand(lslfSlack, o.lslfSlack);
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        const auto& o = static_cast<const CQPTaskProp&>(other);
        if (&o != this) {
            CopyFields(o);
        }
    }

private:
    // Every field; the record base (snapshot id) stays this record's own.
    void CopyFields(const CQPTaskProp& o) {
        name = o.name;
        note = o.note;
        hyperlink = o.hyperlink;
        hyperlinkValue = o.hyperlinkValue;
        start = o.start;
        finish = o.finish;
        duration = o.duration;
        durationUnit = o.durationUnit;
        lastEditedItem = o.lastEditedItem;
        previouslyEditedItem = o.previouslyEditedItem;
        designStart = o.designStart;
        designFinish = o.designFinish;
        designDuration = o.designDuration;
        complete = o.complete;
        baseCost = o.baseCost;
        cost = o.cost;
        milestone = o.milestone;
        hasDeadline = o.hasDeadline;
        deadline = o.deadline;
        earlyStart = o.earlyStart;
        earlyFinish = o.earlyFinish;
        lateStart = o.lateStart;
        lateFinish = o.lateFinish;
        esefSlack = o.esefSlack;
        lslfSlack = o.lslfSlack;
        criticalPath = o.criticalPath;
    }
};
