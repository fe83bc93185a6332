#pragma once
// The data of the task information sheet and the General pane: the general fields of the
// selected tasks (the first task's values; a field on which the tasks disagree is mixed), the
// predecessor candidates and link rows of the one selected task, and one resource row per
// resource of the document.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/dlg_data.h"

// Duration units (0 minutes, 1 hours, 2 days, 3 weeks, 4 months).
using eStdTime = int32_t;
// 0 phase, 1 task, 2 milestone.
using eStateTask = int32_t;

namespace hmp::dialogs {
inline constexpr eStateTask kKindPhase = 0;
inline constexpr eStateTask kKindTask = 1;
inline constexpr eStateTask kKindMilestone = 2;
}  // namespace hmp::dialogs

// A task the selected task may be linked from.
struct SQPLinkCandidate {
    int32_t taskId = -1;
    int32_t number = 0;
    std::u16string name;
};

// The candidates of one load, listed when first read. The load hands in how to list them from
// what it read of the outline, so the list is the load's whatever the model does before it is
// read. Read like a standard container.
class CQPLinkCandidateList {
public:
    using Lister = std::function<void(std::vector<SQPLinkCandidate>&)>;

    // The lister makes the list at the first read. It is handed the earlier list to write
    // over (so their storage is reused) and leaves only its own entries.
    void Defer(Lister lister) { lister_ = std::move(lister); }
    void clear() {
        list_.clear();
        lister_ = nullptr;
    }
    // Whether the list has been made (a deferred list is not until read).
    bool IsListed() const { return !lister_; }

    const std::vector<SQPLinkCandidate>& List() const {
        if (lister_) {
            const Lister lister = std::move(lister_);
            lister_ = nullptr;
            lister(list_);
        }
        return list_;
    }
    bool empty() const { return List().empty(); }
    size_t size() const { return List().size(); }
    const SQPLinkCandidate& front() const { return List().front(); }
    const SQPLinkCandidate& operator[](size_t i) const { return List()[i]; }
    std::vector<SQPLinkCandidate>::const_iterator begin() const { return List().begin(); }
    std::vector<SQPLinkCandidate>::const_iterator end() const { return List().end(); }

private:
    mutable std::vector<SQPLinkCandidate> list_;
    mutable Lister lister_;
};

// A link into the selected task, existing (its object id) or added by the user (-1).
struct SQPLinkRow {
    int32_t linkId = -1;
    int32_t fromTaskId = -1;
    int32_t type = 2;  // 0 SS, 1 SF, 2 FS, 3 FF
    double lag = 0.0;  // in lagUnit
    int32_t lagUnit = 2;
    int32_t lagExtra = 0;
    bool deleted = false;
};

// A resource of the document with its assignment to the selected tasks.
struct SQPResourceRow {
    int32_t resourceId = -1;
    std::u16string name;
    double units = 0.0;  // percent for a work resource
    double work = 0.0;   // in workUnit
    int32_t workUnit = 1;
    bool assigned = false;
    bool mixed = false;
    bool material = false;
    // The user edited the work after the units.
    bool workChanged = false;
    int32_t count = 0;
    // 3 once the user edited the row.
    int32_t state = 0;
};

class CQPTaskInfoDlgData : public CQLDlgData {
public:
    static constexpr int32_t kName = 1;
    static constexpr int32_t kDuration = 2;
    static constexpr int32_t kDurationUnit = 3;
    static constexpr int32_t kComplete = 4;
    static constexpr int32_t kKind = 5;
    static constexpr int32_t kStart = 6;
    static constexpr int32_t kFinish = 7;
    static constexpr int32_t kHasDeadline = 8;
    static constexpr int32_t kDeadline = 9;
    static constexpr int32_t kBaseCost = 10;
    static constexpr int32_t kCost = 11;
    static constexpr int32_t kNote = 12;

    CValueStateT<std::u16string, kName> name{this};
    CValueStateT<double, kDuration> duration{this, 0.0};
    CValueStateT<eStdTime, kDurationUnit> durationUnit{this, 2};
    CValueStateT<double, kComplete> complete{this, 0.0};
    CValueStateT<eStateTask, kKind> kind{this, hmp::dialogs::kKindTask};
    CValueStateT<double, kStart> start{this, 0.0};
    CValueStateT<double, kFinish> finish{this, 0.0};
    CValueStateT<bool, kHasDeadline> hasDeadline{this, false};
    CValueStateT<double, kDeadline> deadline{this, 0.0};
    CValueStateT<double, kBaseCost> baseCost{this, 0.0};
    CValueStateT<double, kCost> cost{this, 0.0};
    CValueStateT<std::u16string, kNote> note{this};

    CQPLinkCandidateList candidates;
    std::vector<std::unique_ptr<SQPLinkRow>> linkRows;
    std::vector<std::unique_ptr<SQPResourceRow>> resourceRows;
    // The predecessors page shows a message instead of its grid.
    bool linksPageUnavailable = false;
    // Which message: several (or no) tasks selected, else no task to link from.
    bool severalTasks = false;
};
