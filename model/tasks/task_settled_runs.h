#pragma once
// The recalculations one batch end ran, as they left their tasks: the next pass asks it whether
// running one of them again could change anything. A run is recorded with its place in the batch
// end's order, the events its setters posted and a copy of its assignments' state; the next pass
// counts the events it is handed for each task and notes the tasks whose inputs changed after
// their run.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class CQPTask;

class CQPSettledRuns {
public:
    struct Run {
        const CQPTask* task = nullptr;
        int32_t order = 0;   // place among the batch end's recalculations
        int32_t kind = 0;    // the task's kind then
        int32_t posted = 0;  // events the run's setters posted
        int32_t seen = 0;    // events about the task delivered since
        size_t stateFrom = 0;
        size_t stateTo = 0;  // the run's assignment state: words [stateFrom, stateTo)
        bool keep = false;
        bool settled = false;  // the run read nothing it wrote
        bool stale = false;    // a task it reads from changed after it
    };

    bool IsEmpty() const { return runs_.empty(); }
    size_t Size() const { return runs_.size(); }
    void Clear() {
        for (const Run& run : runs_) {
            index_[static_cast<size_t>(IdOf(run))] = -1;
        }
        runs_.clear();
        ids_.clear();
        words_.clear();
    }
    void Swap(CQPSettledRuns& other) noexcept {
        runs_.swap(other.runs_);
        ids_.swap(other.ids_);
        index_.swap(other.index_);
        words_.swap(other.words_);
    }

    // Null when the id has no run, or a task id out of the dense range.
    Run* Find(int32_t id) {
        if (id < 0 || static_cast<size_t>(id) >= index_.size()) {
            return nullptr;
        }
        const int32_t at = index_[static_cast<size_t>(id)];
        return at < 0 ? nullptr : &runs_[static_cast<size_t>(at)];
    }
    const Run* Find(int32_t id) const { return const_cast<CQPSettledRuns*>(this)->Find(id); }
    // A new run next in order; null when the id already has one or cannot be indexed.
    Run* Add(int32_t id, const CQPTask* task, int32_t kind, bool keep) {
        if (id < 0 || id >= kDenseIds || Find(id) != nullptr) {
            return nullptr;
        }
        const auto slot = static_cast<size_t>(id);
        if (slot >= index_.size()) {
            index_.resize(std::max(slot + 1, index_.size() * 2), -1);
        }
        index_[slot] = static_cast<int32_t>(runs_.size());
        ids_.push_back(id);
        Run& run = runs_.emplace_back();
        run.task = task;
        run.order = static_cast<int32_t>(runs_.size()) - 1;
        run.kind = kind;
        run.keep = keep;
        run.stateFrom = run.stateTo = words_.size();
        return &run;
    }
    // A later run changed `from`: a run of `reader` before it read the old values.
    void NoteChangedBefore(int32_t from, int32_t reader) {
        const Run* changed = Find(from);
        Run* read = Find(reader);
        if (changed != nullptr && read != nullptr && read->order < changed->order) {
            read->stale = true;
        }
    }
    // Whether every run's posted events were delivered to it, and nothing else about it.
    bool AllSeen() const {
        for (const Run& run : runs_) {
            if (run.seen != run.posted) {
                return false;
            }
        }
        return true;
    }

    // The words of the state copies, appended to while a run is recorded.
    std::vector<uint64_t>& Words() { return words_; }
    const std::vector<uint64_t>& Words() const { return words_; }

private:
    // Ids from here on are not recorded, so a stray id cannot size the index.
    static constexpr int32_t kDenseIds = 1 << 26;

    int32_t IdOf(const Run& run) const { return ids_[static_cast<size_t>(run.order)]; }

    std::vector<Run> runs_;
    std::vector<int32_t> ids_;    // by order
    std::vector<int32_t> index_;  // id -> order, -1 for none
    std::vector<uint64_t> words_;
};
