// The ordered list behind every drawing storage: positions and order against a plain vector
// through changes at both ends and inside, copies, repeated drawings and references bound
// after a load; and the storages built on it through adds, removes, reordering, undo, redo and
// a save and load.

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "drawing/draw_manager.h"
#include "drawing/drawing_storage.h"
#include "drawing/layer.h"
#include "drawing_fixture.h"

namespace hmp::drawing::test {
namespace {

using Order = std::vector<const CZRDDrawing*>;

// The first position of drawing in order, -1 when absent: what a walk of the list answers.
int32_t FirstIndex(const Order& order, const CZRDDrawing* drawing) {
    const auto found = std::find(order.begin(), order.end(), drawing);
    // A null drawing answers -1 even when order holds nulls, because an empty reference takes a
    // place but must never be found.
    return found == order.end() || drawing == nullptr ? -1
                                                      : static_cast<int32_t>(found - order.begin());
}

// Reads by iteration, so ExpectSameAnswers covers the iterators here and operator[] in its own
// loop. An unbound reference comes out as null.
Order OrderOf(const CZRDDrawingList& list) {
    Order order;
    for (const CZRDDrawingRef& ref : list) {
        order.push_back(ref.Get());
    }
    return order;
}

// The list holds expected in order, and finds each drawing of pool where a walk would.
void ExpectSameAnswers(const CZRDDrawingList& list, const Order& expected,
                       const std::vector<CZRDDrawing*>& pool) {
    // The size comes first because the loop below indexes the list by expected's length. A fatal
    // failure returns only from this helper, so a test has to wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_EQ(list.size(), expected.size());
    ASSERT_EQ(OrderOf(list), expected);
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(list[i].Get(), expected[i]) << "at " << i;
    }
    // The pool also holds drawings that are not in the list; for those both sides must answer -1.
    for (const CZRDDrawing* drawing : pool) {
        ASSERT_EQ(list.Find(drawing), FirstIndex(expected, drawing))
            << "drawing " << drawing->GetObjectID();
    }
    ASSERT_EQ(list.Find(nullptr), -1);
}

// Owns the kernel and remembers its boxes by creation order. Box i has x equal to i, which is how
// the load test recognises boxes after their ids have changed.
struct ListKernel : DrawingKernel {
    // Listed: the boxes are added to the draw manager, and so to its current layer.
    explicit ListKernel(int count, bool listed = false) {
        for (int i = 0; i < count; ++i) {
            pool.push_back(NewBox(i, 0, 1, 1));
            if (listed) {
                // The draw manager's list and the current layer's list both end up in pool order,
                // so a test can take the pool itself as the starting order of either.
                InBracket([&] { Manager().Add(pool.back()); });
            }
        }
    }
    std::vector<CZRDDrawing*> pool;
};

enum class Kind { kAppend, kInsert, kErase, kClear, kCopy, kMove };

// at counts from the front, or from the back when negative (-1: the last position; for an
// insert, after the last).
struct Op {
    Kind kind;
    int at = 0;
    int drawing = 0;  // index into the pool; -1 for a null reference
};

size_t Position(int at, size_t size, bool insert) {
    // end is the number of usable positions: size for an erase, one more for an insert, which may
    // also go after the last. With 30 entries, -1 means 29 for an erase and 30 for an insert.
    const int64_t end = static_cast<int64_t>(size) + (insert ? 1 : 0);
    const int64_t position = at >= 0 ? at : end + at;
    // Positions out of range are pulled to the nearest end, so random ops fit a list of any
    // length: with 10 entries, erasing at 15 erases at 9, and erasing at -20 erases at 0. The
    // inner max keeps the upper bound from falling below 0 for an empty list, which std::clamp
    // does not allow.
    return static_cast<size_t>(std::clamp<int64_t>(position, 0, std::max<int64_t>(end - 1, 0)));
}

// Applies op to both the list and the plain vector.
void Apply(const Op& op, CZRDDrawingList& list, Order& model, const ListKernel& k) {
    CZRDDrawing* drawing = op.drawing >= 0 ? k.pool[static_cast<size_t>(op.drawing)] : nullptr;
    switch (op.kind) {
        case Kind::kAppend:
            list.push_back(drawing);
            model.push_back(drawing);
            break;
        case Kind::kInsert: {
            // The position is worked out once, from the model, and used for both. This holds as
            // long as the two have equal sizes, which is checked between steps.
            const size_t at = Position(op.at, model.size(), true);
            list.insert(at, CZRDDrawingRef(drawing));
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), drawing);
            break;
        }
        case Kind::kErase:
            // Erasing from an empty list is skipped, since it has no position to erase. Op
            // sequences may therefore hold more erases than there are entries.
            if (!model.empty()) {
                const size_t at = Position(op.at, model.size(), false);
                list.erase(at);
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
            }
            break;
        case Kind::kClear:
            list.clear();
            model.clear();
            break;
        case Kind::kCopy: {
            // Both sides of each copy answer: the one copied from is what undo keeps.
            const CZRDDrawingList copy(list);
            ExpectSameAnswers(list, model, k.pool);
            ExpectSameAnswers(copy, model, k.pool);
            // Later ops run on what this assignment produced, so copy construction and copy
            // assignment are both exercised. The source must answer as before afterwards.
            list = copy;
            ExpectSameAnswers(copy, model, k.pool);
            break;
        }
        case Kind::kMove: {
            // The order travels out by move construction and back by move assignment. The model
            // stays as it is, because the pair must change nothing.
            CZRDDrawingList moved(std::move(list));
            list = std::move(moved);
            break;
        }
    }
}

// Appends the pool's drawings from up to, but not including, to. On an empty list Fill(0, n) puts
// drawing i at position i, which the written-out cases count on.
std::vector<Op> Fill(int from, int to) {
    std::vector<Op> ops;
    for (int i = from; i < to; ++i) {
        ops.push_back({Kind::kAppend, 0, i});
    }
    return ops;
}

// a is taken by value and extended, so named op lists can be reused in several sums without being
// changed.
std::vector<Op> operator+(std::vector<Op> a, const std::vector<Op>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Ops of every kind at random positions, with repeats and nulls now and then.
std::vector<Op> Soup(uint32_t seed, int count, int pool) {
    // The standard fixes the numbers mt19937 gives for a seed, and plain remainders keep them the
    // same with every library. The step number in a failure trace can thus be reproduced.
    std::mt19937 random(seed);
    std::vector<Op> ops;
    for (int i = 0; i < count; ++i) {
        // Out of 100 rolls, 30 append, 25 insert, 38 erase, 2 insert a null, 2 copy, 2 move and 1
        // clears. Entries are added more often than erased, so lists tend to grow between clears.
        const uint32_t roll = random() % 100;
        // Gives -20 to 19. The cast comes before the subtraction because the generator's result is
        // unsigned and would wrap below zero.
        const int at = static_cast<int>(random() % 40) - 20;
        const int drawing = static_cast<int>(random() % static_cast<uint32_t>(pool));
        if (roll < 30) {
            ops.push_back({Kind::kAppend, 0, drawing});
        } else if (roll < 55) {
            // About half of the inserts go to the very front, and the erases below do the same;
            // the rest land near either end or, in a short list, anywhere.
            ops.push_back({Kind::kInsert, random() % 2 ? 0 : at, drawing});
        } else if (roll < 93) {
            ops.push_back({Kind::kErase, random() % 2 ? 0 : at, 0});
        } else if (roll < 95) {
            ops.push_back({Kind::kInsert, at, -1});
        } else if (roll < 97) {
            ops.push_back({Kind::kCopy});
        } else if (roll < 99) {
            ops.push_back({Kind::kMove});
        } else {
            ops.push_back({Kind::kClear});
        }
    }
    return ops;
}

TEST(DrawingList, FindsEachDrawingWhereAWalkWouldThroughEveryChange) {
    constexpr int kPool = 48;
    struct Case {
        const char* what;
        std::vector<Op> ops;
    };
    // An example from the drawing listed twice: after the append, 5 stands at 5 and 20. Once
    // position 5 is erased, Find must answer the later entry, now at 19, and once that last entry
    // is erased, -1. Then 12 stands at 10 and 12, and erasing position 12 must leave its answer at
    // 10.
    const std::vector<Case> cases = {
        {"appends past the length where positions are looked up", Fill(0, 40)},
        {"sent to the front one by one",
         Fill(0, 30) + std::vector<Op>(30, {Kind::kInsert, 0, 0}) + Fill(30, 40)},
        {"the last brought to the front, as links are",
         Fill(0, 30) + std::vector<Op>{{Kind::kErase, -1},
                                       {Kind::kInsert, 0, 29},
                                       {Kind::kErase, -1},
                                       {Kind::kInsert, 0, 28},
                                       {Kind::kAppend, 0, 40},
                                       {Kind::kErase, -1},
                                       {Kind::kInsert, 0, 40}}},
        {"emptied from the front and filled again",
         Fill(0, 30) + std::vector<Op>(30, {Kind::kErase, 0}) + Fill(10, 45)},
        {"emptied from the back", Fill(0, 30) + std::vector<Op>(30, {Kind::kErase, -1})},
        {"inside, nearer the front and nearer the back",
         Fill(0, 30) + std::vector<Op>{{Kind::kErase, 3},
                                       {Kind::kErase, -4},
                                       {Kind::kInsert, 2, 3},
                                       {Kind::kInsert, -3, 26},
                                       {Kind::kErase, 14},
                                       {Kind::kInsert, 14, 40},
                                       {Kind::kInsert, 15, 14},
                                       {Kind::kErase, 1},
                                       {Kind::kErase, -2}}},
        {"a drawing listed twice keeps its first position",
         Fill(0, 20) + std::vector<Op>{{Kind::kAppend, 0, 5},
                                       {Kind::kInsert, 0, 7},
                                       {Kind::kErase, 0},
                                       {Kind::kErase, 5},
                                       {Kind::kInsert, 10, 12},
                                       {Kind::kErase, -1},
                                       {Kind::kErase, 12}}},
        {"null references take places and match nothing",
         Fill(0, 20) + std::vector<Op>{{Kind::kInsert, 0, -1},
                                       {Kind::kInsert, 9, -1},
                                       {Kind::kAppend, 0, -1},
                                       {Kind::kErase, 0},
                                       {Kind::kInsert, 0, 25}}},
        {"copies and moves keep the order and positions",
         Fill(0, 25) + std::vector<Op>{{Kind::kInsert, 0, 30},
                                       {Kind::kCopy},
                                       {Kind::kErase, 0},
                                       {Kind::kInsert, 0, 31},
                                       {Kind::kMove},
                                       {Kind::kErase, 3},
                                       {Kind::kInsert, -1, 32}}},
        {"cleared, then short", Fill(0, 20) + std::vector<Op>{{Kind::kClear}} + Fill(0, 5)},
        {"short lists", Fill(0, 6) + std::vector<Op>{{Kind::kInsert, 0, 5},
                                                     {Kind::kErase, 2},
                                                     {Kind::kErase, -1},
                                                     {Kind::kInsert, 1, 9}}},
        {"mixed, growing", Fill(0, 20) + Soup(1, 600, kPool)},
        {"mixed, from empty", Soup(2, 600, kPool)},
        {"mixed, many repeats", Fill(0, 30) + Soup(3, 600, 12)},
    };
    ListKernel k(kPool);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty list and model, while the kernel and its drawings serve
        // all cases.
        CZRDDrawingList list;
        Order model;
        for (size_t step = 0; step < c.ops.size(); ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            Apply(c.ops[step], list, model, k);
            // Checking after each step makes the trace name the first step that broke the list,
            // not a later one where the damage shows.
            ASSERT_NO_FATAL_FAILURE(ExpectSameAnswers(list, model, k.pool));
        }
    }
}

// Lists as long as a chart's: the lookup grows several times over, and erases inside long
// runs of neighbouring entries must leave every other drawing findable.
TEST(DrawingList, LongListsFindEachDrawingThroughGrowthAndErases) {
    constexpr int kPool = 600;
    ListKernel k(kPool);
    struct Case {
        const char* what;
        std::vector<Op> ops;
    };
    std::vector<Op> emptied_from_inside = Fill(0, kPool);
    for (int i = 0; i < kPool; ++i) {
        // The divisor is the length left at that moment, so the position is valid without
        // clamping, and the factor spreads the erases over the list: position 0 of 600, then 37 of
        // 599, and at i = 20 position 160 of 580. The last erase is at 0 and leaves the list
        // empty.
        emptied_from_inside.push_back({Kind::kErase, (i * 37) % (kPool - i), 0});
    }
    std::vector<Op> links_at_front = Fill(0, 300);
    for (int i = 300; i < 500; ++i) {
        // Each insert shifts everything behind it by one. At the end 499 is first, 300 stands at
        // 199 and drawing 0 has moved from 0 to 200.
        links_at_front.push_back({Kind::kInsert, 0, i});
    }
    const std::vector<Case> cases = {
        {"filled, then emptied from inside", emptied_from_inside},
        {"mixed, growing", Fill(0, 400) + Soup(4, 800, kPool)},
        {"links put in front of a long list", links_at_front + Soup(5, 300, kPool)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZRDDrawingList list;
        Order model;
        for (size_t step = 0; step < c.ops.size(); ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            Apply(c.ops[step], list, model, k);
            // Every drawing is looked up now and then; the latest change's every time.
            if (step % 50 == 0 || step + 1 == c.ops.size()) {
                // A full check walks the model once per pool drawing, up to 600 walks of a long
                // list, so it runs on one step in 50 and on the last.
                ASSERT_NO_FATAL_FAILURE(ExpectSameAnswers(list, model, k.pool));
            } else if (!model.empty()) {
                // The drawing at the back may also stand earlier, so its expected answer is its
                // first position, not the last index. Either end may be null as well, and then
                // both sides give -1.
                for (const CZRDDrawing* drawing : {model.front(), model.back()}) {
                    ASSERT_EQ(list.Find(drawing), FirstIndex(model, drawing));
                }
            }
        }
    }
}

TEST(DrawingList, ReferencesBoundAfterTheyWereReadAreFound) {
    ListKernel k(40);
    CZRDDrawingList list;
    for (int i = 0; i < 30; ++i) {
        list.push_back(k.pool[static_cast<size_t>(i)]);
    }
    // Makes the list answer once before it is refilled, so that any positions it keeps are in use.
    // Drawing 20 will later stand at 19, and a leftover answer of 20 would show.
    ASSERT_EQ(list.Find(k.pool[20]), 20);

    // A reader fills the list with ids and the object manager binds them at the end of the
    // load, through the references themselves.
    std::vector<CZRDDrawingRef>& read = list.ForReading();
    read.clear();
    read.resize(30);
    for (size_t i = 0; i < read.size(); ++i) {
        // The ids go in backwards, from drawing 39 down to 10, so nearly every drawing that was in
        // the list gets another position or none.
        read[i].SetUnbound(k.pool[39 - i]->GetObjectID());
    }
    // An unbound reference takes a place but gives null, so the list has 30 entries and finds no
    // drawing.
    Order model(30, nullptr);
    ASSERT_NO_FATAL_FAILURE(ExpectSameAnswers(list, model, k.pool));
    // Asked while half are bound.
    for (size_t i = 0; i < 15; ++i) {
        // Assign works on the reference itself, without a call to the list. The list must still
        // notice it: drawings 39 to 25 are now found at 0 to 14, and the other 15 places stay
        // null.
        read[i].Assign(k.pool[39 - i]);
        model[i] = k.pool[39 - i];
    }
    ASSERT_NO_FATAL_FAILURE(ExpectSameAnswers(list, model, k.pool));
    // The check above has made the list look up positions while half the entries were null. Those
    // answers must not outlive the binding of the rest.
    for (size_t i = 15; i < 30; ++i) {
        read[i].Assign(k.pool[39 - i]);
        model[i] = k.pool[39 - i];
    }
    ASSERT_NO_FATAL_FAILURE(ExpectSameAnswers(list, model, k.pool));
    // The list's own changes must work again after the binding. The last entry is drawing 10,
    // which goes from 29 to 0 and pushes the others back by one.
    list.erase(list.size() - 1);
    model.pop_back();
    list.insert(0, CZRDDrawingRef(k.pool[10]));
    model.insert(model.begin(), k.pool[10]);
    ASSERT_NO_FATAL_FAILURE(ExpectSameAnswers(list, model, k.pool));
}

// --- storages -------------------------------------------------------------------------------

enum class Change { kAdd, kRemove, kSendToBack, kBringToFront, kMoveTo, kAddAtBack };

struct StorageStep {
    Change change;
    int drawing;
    // The position the drawing should have after the move. The other changes ignore it.
    int to = 0;  // for kMoveTo
};

// What the storage's rules say each change does to a plain list.
void ApplyRule(const StorageStep& step, Order& model, const CZRDDrawing* drawing) {
    const int32_t at = FirstIndex(model, drawing);
    const auto count = static_cast<int32_t>(model.size());
    // to counts positions after the removal, so it is where the drawing ends up: in a, b, c, d,
    // moving a to 2 gives b, c, a, d. The drawing must be listed, as at is used unchecked.
    auto move = [&](int32_t to) {
        model.erase(model.begin() + at);
        model.insert(model.begin() + to, drawing);
    };
    switch (step.change) {
        case Change::kAdd:
            // Adding a drawing that is already listed keeps its place instead of moving it to the
            // end.
            if (at < 0) {
                model.push_back(drawing);
            }
            break;
        case Change::kRemove:
            if (at >= 0) {
                model.erase(model.begin() + at);
            }
            break;
        case Change::kSendToBack:
            // Leaves out both a drawing that is not listed, at -1, and one that is already first,
            // at 0.
            if (at > 0) {
                move(0);
            }
            break;
        case Change::kBringToFront:
            if (at >= 0 && at != count - 1) {
                move(count - 1);
            }
            break;
        case Change::kMoveTo:
            // A target outside the list is refused, not pulled to the nearest end as Position
            // does: in a list of 28, moving to 28 changes nothing.
            if (at >= 0 && step.to >= 0 && step.to < count && step.to != at) {
                move(step.to);
            }
            break;
        case Change::kAddAtBack:
            // Where Add, then SendToBack, leave a drawing not listed yet.
            if (at < 0) {
                model.insert(model.begin(), drawing);
            }
            break;
    }
}

void ApplyChange(const StorageStep& step, CZRDDrawingStorage& storage, CZRDDrawing* drawing) {
    switch (step.change) {
        case Change::kAdd:
            storage.Add(drawing);
            break;
        case Change::kRemove:
            storage.Remove(drawing);
            break;
        case Change::kSendToBack:
            storage.SendToBack(drawing);
            break;
        case Change::kBringToFront:
            storage.BringToFront(drawing);
            break;
        case Change::kMoveTo:
            storage.MoveTo(drawing, step.to);
            break;
        case Change::kAddAtBack:
            // The draw manager is called through its own type so that its AddAtBack is the one
            // tested. For an unlisted drawing it has to fill the current layer as well as its own
            // list.
            if (auto* manager = dynamic_cast<CZRDDrawManager*>(&storage)) {
                manager->AddAtBack(drawing);
            } else {
                storage.AddAtBack(drawing);
            }
            break;
    }
}

void ExpectStorageAnswers(const CZRDDrawingStorage& storage, const Order& expected,
                          const std::vector<CZRDDrawing*>& pool) {
    // GetAt and IndexOf are checked against each other's direction: place to drawing, then drawing
    // to place. The pool includes removed drawings, which must answer -1.
    ASSERT_EQ(storage.GetCount(), static_cast<int32_t>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(storage.GetAt(static_cast<int32_t>(i)), expected[i]) << "at " << i;
    }
    for (const CZRDDrawing* drawing : pool) {
        ASSERT_EQ(storage.IndexOf(drawing), FirstIndex(expected, drawing))
            << "drawing " << drawing->GetObjectID();
    }
}

Order CurrentOrder(const CZRDDrawingStorage& storage) {
    Order order;
    for (int32_t i = 0; i < storage.GetCount(); ++i) {
        order.push_back(storage.GetAt(i));
    }
    return order;
}

// kinds: the first so many changes of Change.
std::vector<int32_t> IdsOf(const CZRDDrawingStorage& storage) {
    // Pointers differ between two kernels, but kernels built by the same calls give the same ids,
    // so their orders can be compared by id.
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < storage.GetCount(); ++i) {
        ids.push_back(storage.GetAt(i)->GetObjectID());
    }
    return ids;
}

std::vector<StorageStep> MixedSteps(uint32_t seed, int count, int pool, uint32_t kinds = 5) {
    std::mt19937 random(seed);
    std::vector<StorageStep> steps;
    for (int i = 0; i < count; ++i) {
        // The number is cast straight to Change, so the order of the enum matters: the default of
        // 5 leaves out kAddAtBack, its last value, and 6 lets it in.
        const auto change = static_cast<Change>(random() % kinds);
        const int drawing = static_cast<int>(random() % static_cast<uint32_t>(pool));
        // Targets run from -2 to 27, so some moves are refused for being negative, and others for
        // lying past the end once removals have shortened the list.
        steps.push_back({change, drawing, static_cast<int>(random() % 30) - 2});
    }
    return steps;
}

// Each change is one undo step; undoing them one by one and redoing them again passes through
// the same orders, positions and stored bytes, in the draw manager's list and in a layer.
TEST(DrawingStorageOrder, ChangesUndoAndRedoGiveTheOrdersAPlainListGives) {
    constexpr int kPool = 28;
    struct Case {
        const char* what;
        std::vector<StorageStep> steps;
    };
    // Some steps are there to change nothing: moving drawing 5 to 28, moving 9 to 9, and adding a
    // drawing that is already listed.
    const std::vector<Case> cases = {
        {"links sent behind the bars one by one",
         {{Change::kSendToBack, 27},
          {Change::kSendToBack, 26},
          {Change::kSendToBack, 25},
          {Change::kBringToFront, 27},
          {Change::kSendToBack, 27}}},
        {"removed and added back at the end",
         {{Change::kRemove, 0},
          {Change::kRemove, 14},
          {Change::kRemove, 27},
          {Change::kAdd, 14},
          {Change::kAdd, 0},
          {Change::kSendToBack, 0},
          {Change::kAdd, 0}}},
        {"moved inside",
         {{Change::kMoveTo, 3, 20},
          {Change::kMoveTo, 20, 3},
          {Change::kMoveTo, 5, 27},
          {Change::kMoveTo, 5, 28},
          {Change::kMoveTo, 9, 9},
          {Change::kBringToFront, 1}}},
        {"mixed", MixedSteps(7, 60, kPool)},
        {"mixed, again", MixedSteps(8, 60, kPool)},
        {"removed and added back at the back",
         {{Change::kRemove, 27},
          {Change::kAddAtBack, 27},
          {Change::kAddAtBack, 27},
          {Change::kRemove, 0},
          {Change::kRemove, 13},
          {Change::kAddAtBack, 13},
          {Change::kAddAtBack, 0},
          {Change::kAddAtBack, 5}}},
        {"mixed, with adds at the back", MixedSteps(9, 80, kPool, 6)},
    };
    for (const bool in_layer : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(in_layer ? "layer: " : "draw manager: ") + c.what);
            // A new kernel for each case and storage, so one case's removals and undo history
            // cannot reach the next.
            ListKernel k(kPool, true);
            CZRDLayer& layer = *k.Manager().GetCurrentLayer();
            CZRDDrawingStorage& storage = in_layer ? static_cast<CZRDDrawingStorage&>(layer)
                                                   : static_cast<CZRDDrawingStorage&>(k.Manager());
            // The same object as storage, seen through its other base, because Store takes the
            // object to be written.
            CZRDObject& owner =
                in_layer ? static_cast<CZRDObject&>(layer) : static_cast<CZRDObject&>(k.Manager());
            ASSERT_NO_FATAL_FAILURE(
                ExpectStorageAnswers(storage, Order(k.pool.begin(), k.pool.end()), k.pool));
            k.Undo().ClearAll();
            // Three parallel histories: entry 0 is the start and entry i + 1 the state after step
            // i. Undo and redo are checked against these entries.
            std::vector<Order> orders = {CurrentOrder(storage)};
            std::vector<Bytes> saved = {Store(owner)};
            std::vector<int32_t> steps = {k.Steps()};
            for (size_t i = 0; i < c.steps.size(); ++i) {
                SCOPED_TRACE("step " + std::to_string(i));
                const StorageStep& step = c.steps[i];
                CZRDDrawing* drawing = k.pool[static_cast<size_t>(step.drawing)];
                // The expected order follows from the previous expected order, not from the
                // storage, so a wrong storage cannot become its own expectation.
                Order model = orders.back();
                ApplyRule(step, model, drawing);
                k.InBracket([&] { ApplyChange(step, storage, drawing); });
                ASSERT_NO_FATAL_FAILURE(ExpectStorageAnswers(storage, model, k.pool));
                orders.push_back(model);
                saved.push_back(Store(owner));
                steps.push_back(k.Steps());
            }
            // Tests i before lowering it, so the unsigned index ends at 0 without wrapping. For
            // five steps it takes 4, 3, 2, 1, 0.
            for (size_t i = c.steps.size(); i-- > 0;) {
                SCOPED_TRACE("undo to step " + std::to_string(i));
                // Goes by the recorded step count instead of undoing once per change: a change
                // that recorded nothing has the same count before and after, and the loop then
                // does nothing.
                while (k.Steps() > steps[i]) {
                    k.Undo().Undo();
                }
                ASSERT_NO_FATAL_FAILURE(ExpectStorageAnswers(storage, orders[i], k.pool));
                ASSERT_EQ(Store(owner), saved[i]);
            }
            // Starts at 1, as the undo loop has ended at state 0. No change may be made in
            // between, since a new change would discard the steps to redo.
            for (size_t i = 1; i <= c.steps.size(); ++i) {
                SCOPED_TRACE("redo to step " + std::to_string(i));
                while (k.Steps() < steps[i]) {
                    k.Undo().Redo();
                }
                ASSERT_NO_FATAL_FAILURE(ExpectStorageAnswers(storage, orders[i], k.pool));
                ASSERT_EQ(Store(owner), saved[i]);
            }
        }
    }
}

// AddAtBack of the draw manager against Add followed by SendToBack of the list and of the
// current layer: the same orders, parent, layer, stored bytes and undo steps, before and after
// an undo.
TEST(DrawingStorageOrder, AddAtBackLeavesWhatAddThenSendToBackLeaves) {
    struct Case {
        const char* what;
        int listed;
        bool second_layer;  // a new, empty layer is the current one
    };
    // The list lengths after the add are 1, 2, 16, 17 and 41. In the last case the draw manager
    // has 41 drawings, but the new current layer only the added one.
    const Case cases[] = {
        {"empty", 0, false},          {"one", 1, false},   {"below the lookup", 15, false},
        {"at the lookup", 16, false}, {"long", 40, false}, {"long, new current layer", 40, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both kernels go through the same calls in the same order. Otherwise their ids and saved
        // bytes would differ for reasons that have nothing to do with AddAtBack.
        ListKernel fast(c.listed, true);
        ListKernel slow(c.listed, true);
        std::vector<CZRDDrawing*> added;
        for (ListKernel* k : {&fast, &slow}) {
            if (c.second_layer) {
                CZRDLayer* layer = k->NewLayer();
                k->InBracket([&] { k->Manager().SetCurrentLayer(layer); });
            }
            added.push_back(k->NewBox(-1, -1, 2, 2));
            // Only the add is left to undo, not the making of the box or the layer.
            k->Undo().ClearAll();
        }
        fast.InBracket([&] { fast.Manager().AddAtBack(added[0]); });
        // The three calls share one bracket so that they can count as one undo step, like the
        // single call above.
        slow.InBracket([&] {
            slow.Manager().Add(added[1]);
            // The qualified name picks the storage's own SendToBack, which moves the drawing in
            // the draw manager's list. The layer's list is moved by the next call.
            slow.Manager().CZRDDrawingStorage::SendToBack(added[1]);
            slow.Manager().GetCurrentLayer()->SendToBack(added[1]);
        });
        // Checked on its own, because the comparisons below would also pass if both kernels were
        // wrong in the same way.
        ASSERT_EQ(fast.Manager().IndexOf(added[0]), 0);
        ASSERT_EQ(fast.Manager().GetCurrentLayer()->IndexOf(added[0]), 0);
        for (const char* when : {"done", "undone", "redone"}) {
            SCOPED_TRACE(when);
            EXPECT_EQ(IdsOf(fast.Manager()), IdsOf(slow.Manager()));
            EXPECT_EQ(IdsOf(*fast.Manager().GetCurrentLayer()),
                      IdsOf(*slow.Manager().GetCurrentLayer()));
            // The two drawings belong to different kernels, so the test compares whether each has
            // a layer, and below whether its parent is its own manager, not the pointers.
            EXPECT_EQ(added[0]->GetLayer() == nullptr, added[1]->GetLayer() == nullptr);
            EXPECT_EQ(added[0]->GetParent() == &fast.Manager(),
                      added[1]->GetParent() == &slow.Manager());
            EXPECT_EQ(fast.Steps(), slow.Steps());
            EXPECT_EQ(fast.Save(), slow.Save());
            for (ListKernel* k : {&fast, &slow}) {
                // Moves both kernels to the state the next pass compares: after "done" they are
                // undone, after "undone" redone.
                if (std::string(when) == "done") {
                    k->Undo().Undo();
                } else {
                    k->Undo().Redo();
                }
            }
        }
    }
}

// A loaded list is bound at the end of the load; its positions answer from then on.
TEST(DrawingStorageOrder, ALoadedListAnswersPositionsAndKeepsThemThroughChanges) {
    constexpr int kPool = 30;
    ListKernel source(kPool, true);
    CZRDLayer* layer = source.Manager().GetCurrentLayer();
    source.InBracket([&] {
        // Gives the layer an order that differs from the order of creation, so a load that merely
        // listed the boxes by id would be noticed.
        layer->SendToBack(source.pool[20]);
        layer->BringToFront(source.pool[3]);
    });
    ListKernel target(2, true);  // shifts the loaded ids
    ASSERT_TRUE(target.Load(source.Save()));
    CZRDLayer* loaded = target.Manager().GetCurrentLayer();
    ASSERT_NE(loaded, nullptr);
    // Exactly 30, not 32: the two boxes the target had before the load must not be in the loaded
    // layer.
    ASSERT_EQ(loaded->GetCount(), kPool);
    // The loaded boxes in their order, told apart by their x.
    std::vector<CZRDDrawing*> pool;
    Order model;
    for (int32_t i = 0; i < loaded->GetCount(); ++i) {
        pool.push_back(loaded->GetAt(i));
        // pool and model are read from the loaded list itself, so they cannot show a wrong order;
        // the comparison of x values below does that.
        model.push_back(pool.back());
    }
    std::vector<double> xs;
    for (CZRDDrawing* drawing : pool) {
        xs.push_back(drawing->GetOrigin().x);
    }
    // The expected order is 20, then 0, 1, 2, 4 and so on without 20, and 3 at the end. Small
    // whole numbers are exact as doubles, so comparing for equality is sound.
    std::vector<double> expected_xs = {20};
    for (int i = 0; i < kPool; ++i) {
        if (i != 20 && i != 3) {
            expected_xs.push_back(i);
        }
    }
    expected_xs.push_back(3);
    ASSERT_EQ(xs, expected_xs);
    ASSERT_NO_FATAL_FAILURE(ExpectStorageAnswers(*loaded, model, pool));
    for (const StorageStep& step : MixedSteps(11, 40, kPool)) {
        // The index counts places in the loaded order, not x: index 0 is the box with x 20.
        CZRDDrawing* drawing = pool[static_cast<size_t>(step.drawing)];
        ApplyRule(step, model, drawing);
        target.InBracket([&] { ApplyChange(step, *loaded, drawing); });
        ASSERT_NO_FATAL_FAILURE(ExpectStorageAnswers(*loaded, model, pool));
    }
}

}  // namespace
}  // namespace hmp::drawing::test
