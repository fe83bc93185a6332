// Committing one changed object in a kernel of 1,000 and of 100,000 objects, and undoing that
// step. Each iteration commits, undoes and clears the redo step again, so the objects' record
// series stay short; only the named part of the iteration is timed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "framework/kernel/kernel.h"
#include "framework/kernel/kernel_object.h"
#include "framework/kernel/state_undo_manager.h"

namespace {

constexpr ql_ClassID kItemClass = 0x7101;

// The undoable state of one item. A new field has to go into both IsEqual and CopyFrom, or changes
// to it would be missed by the comparison or lost in a copy.
class CBenchItemProp : public CZRStateUndoObjectData {
public:
    // The cast is unchecked and relies on CreateStateData making no other type. An unchanged item
    // passes through all five comparisons, the string included, while one with a new number is
    // settled at the first.
    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        const auto& that = static_cast<const CBenchItemProp&>(other);
        return number == that.number && flag == that.flag && name == that.name &&
               hmp::framework::EqualWithinBand(start, that.start) &&
               hmp::framework::EqualWithinBand(finish, that.finish);
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        if (&other != this) {
            const auto& that = static_cast<const CBenchItemProp&>(other);
            number = that.number;
            flag = that.flag;
            name = that.name;
            start = that.start;
            finish = that.finish;
        }
    }

    int32_t number = 0;
    bool flag = false;
    std::u16string name = u"Task";
    double start = 45000.0;
    double finish = 45001.0;
};

class CBenchItem : public CZRKernelObject<ql_ClassID> {
public:
    explicit CBenchItem(CZRContextT<ql_ClassID>* context) : CZRKernelObject(context) {}

    static CBenchItem* Create(CZRContextT<ql_ClassID>* context) { return new CBenchItem(context); }

    ql_ClassID GetClassID() const override { return kItemClass; }
    void Serialize(CZRArch&) override {}
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CBenchItemProp>();
    }
    // Not a plain read for the kernel's purposes: the benchmark that compares all objects calls it
    // on each item to bring them into the commit.
    CBenchItemProp* State() { return GetCurrentStateAs<CBenchItemProp>(); }
};

// A kernel with `count` committed items and an empty history, limited as a project's is.
struct Document {
    // Must stand before kernel, whose initializer takes its address.
    CZRStateUndoManager undo;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel = NewKernel(&undo);
    std::vector<CBenchItem*> items;

    // The context has to be set before the loop, since each item is constructed with it. Creation
    // is committed before the history is cleared, so the measured steps start from an empty one.
    explicit Document(int64_t count) {
        kernel->SetContext(std::make_unique<CZRKernelContext<ql_ClassID>>(kernel.get()));
        kernel->SetObjectManager(std::make_unique<CZRObjectManager_RTTITyped<ql_ClassID>>());
        kernel->BeginTransaction();
        for (int64_t i = 0; i < count; ++i) {
            items.push_back(CBenchItem::Create(kernel->GetContext()));
            items.back()->State()->number = static_cast<int32_t>(i);
        }
        kernel->EndTransaction();
        undo.ClearAll();
        undo.SetLimit(30);
    }
    // Destroys the kernel while the item list and the undo manager still exist. By member order
    // alone the list would go first.
    ~Document() { kernel.reset(); }
};

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// kCommit and kCommitAllRead time the same span. They differ in whether all items are read in the
// transaction beforehand.
enum class Timed { kCommit, kCommitAllRead, kUndo };

// Needs at least one item, because the index is taken modulo the item count.
void Run(benchmark::State& state, Timed timed) {
    Document document(state.range(0));
    size_t next = 0;
    for (auto _ : state) {
        CBenchItem* item = document.items[next];
        // Moves on to another item each time and wraps around: with 1000 items, 999 is followed by
        // 0. The changes are thus spread over the kernel instead of hitting one object.
        next = (next + 1) % document.items.size();

        document.kernel->BeginTransaction();
        // Runs before the first clock reading, so the reads themselves are not timed, only their
        // effect on the commit.
        if (timed == Timed::kCommitAllRead) {
            // What a commit costs when it compares every registered object.
            for (CBenchItem* other : document.items) {
                benchmark::DoNotOptimize(other->State());
            }
        }
        // A real change of value, so that IsEqual finds a difference and the commit has something
        // to record.
        item->State()->number += 1;
        const Clock::time_point before_commit = Clock::now();
        document.kernel->EndTransaction();
        // Ends the commit span and starts the undo span, so nothing else may be put between the
        // two calls.
        const Clock::time_point before_undo = Clock::now();
        document.undo.Undo();
        const Clock::time_point after_undo = Clock::now();
        // Left out of both spans, as it follows the last clock reading.
        document.undo.ClearRedo();

        state.SetIterationTime(timed == Timed::kUndo ? Seconds(before_undo, after_undo)
                                                     : Seconds(before_commit, before_undo));
    }
    state.counters["objects"] = static_cast<double>(document.items.size());
}

void CommitOneChange(benchmark::State& state) {
    Run(state, Timed::kCommit);
}
void UndoOneChange(benchmark::State& state) {
    Run(state, Timed::kUndo);
}
void CommitOneChangeComparingAll(benchmark::State& state) {
    Run(state, Timed::kCommitAllRead);
}

// UseManualTime makes the library take the values from SetIterationTime. Without it the whole loop
// body would be measured, including the reads and ClearRedo.
BENCHMARK(CommitOneChange)->Arg(1000)->Arg(100000)->UseManualTime();
BENCHMARK(UndoOneChange)->Arg(1000)->Arg(100000)->UseManualTime();
BENCHMARK(CommitOneChangeComparingAll)->Arg(1000)->Arg(100000)->UseManualTime();

}  // namespace
