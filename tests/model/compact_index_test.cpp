// The managers' compact stores answer as the standard containers they replace: the listed-by-key
// index against a filtered walk of the list, the period map against a std::map.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

#include "model/manager_list.h"
#include "model/resources/assignment_prop.h"

namespace {

struct Item {
    int32_t key = 0;
};

// Random appends, removals and re-keyings of twelve items over four keys (so keys hold none, one,
// two and many items, and lists grow and shrink past the ones held in place); after every step
// each key's lookup must equal the list filtered by that key. Once with one item held in place,
// once with two.
template <uint32_t kInline>
void CheckListedByKeyAgainstTheList() {
    std::mt19937 random(77);
    for (int round = 0; round < 40; ++round) {
        std::vector<Item> items(12);
        std::vector<Item*> list;
        CListOrderT<Item> order;
        CListedByKeyT<int32_t, Item, std::hash<int32_t>, kInline> index;
        auto check = [&] {
            for (int32_t key = 0; key < 4; ++key) {
                std::vector<Item*> expected;
                for (Item* item : list) {
                    if (item->key == key) {
                        expected.push_back(item);
                    }
                }
                const std::span<Item* const> found = index.Find(key);
                ASSERT_EQ(std::vector<Item*>(found.begin(), found.end()), expected)
                    << "round " << round << ", key " << key;
            }
        };
        for (int step = 0; step < 60; ++step) {
            Item& item = items[random() % items.size()];
            const auto listed = std::find(list.begin(), list.end(), &item);
            const unsigned what = random() % 3;
            if (listed == list.end()) {
                item.key = static_cast<int32_t>(random() % 4);
                list.push_back(&item);
                order.Append(&item);
                index.Add(item.key, &item, order);
            } else if (what == 0) {
                list.erase(listed);
                index.Remove(item.key, &item);
                order.Forget(&item);
            } else {
                // A changed key moves the item between keys but keeps its place in the list.
                index.Remove(item.key, &item);
                item.key = static_cast<int32_t>(random() % 4);
                index.Add(item.key, &item, order);
            }
            check();
        }
        index.Clear();
        EXPECT_TRUE(index.Find(0).empty());
    }
}

TEST(CompactIndex, ListedByKeyMatchesAFilteredWalkOfTheList) {
    {
        SCOPED_TRACE("one held in place");
        CheckListedByKeyAgainstTheList<1>();
    }
    {
        SCOPED_TRACE("two held in place");
        CheckListedByKeyAgainstTheList<2>();
    }
}

// Nodes of several sizes, freed in a shuffled order and taken again: a block comes back only for
// its own size, and no two live blocks overlap (every live block keeps the bytes written to it).
TEST(CompactIndex, NodeArenaRecyclesBlocksOfEachSizeWithoutOverlap) {
    CNodeArena arena;
    std::mt19937 random(50);
    struct Live {
        unsigned char* block;
        size_t bytes;
        unsigned char mark;
    };
    std::vector<Live> live;
    unsigned char mark = 0;
    auto check = [&] {
        for (const Live& entry : live) {
            for (size_t i = 0; i < entry.bytes; ++i) {
                ASSERT_EQ(entry.block[i], entry.mark) << entry.bytes << " bytes";
            }
        }
    };
    for (int step = 0; step < 4000; ++step) {
        if (!live.empty() && random() % 3 == 0) {
            const size_t at = random() % live.size();
            arena.Free(live[at].block, live[at].bytes);
            const size_t bytes = live[at].bytes;
            void* freed = live[at].block;
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(at));
            // The next block of the same rounded size is the one just given back.
            if (random() % 2 == 0) {
                auto* again = static_cast<unsigned char*>(arena.Allocate(bytes));
                EXPECT_EQ(again, freed);
                std::memset(again, ++mark, bytes);
                live.push_back({again, bytes, mark});
            }
        } else {
            const size_t bytes = 8 + random() % 57;  // 8 to 64
            auto* block = static_cast<unsigned char*>(arena.Allocate(bytes));
            ASSERT_EQ(reinterpret_cast<uintptr_t>(block) % 8, 0u);
            std::memset(block, ++mark, bytes);
            live.push_back({block, bytes, mark});
        }
    }
    check();
}

using Period = std::pair<double, double>;

std::vector<std::pair<double, Period>> AsEntries(const std::map<double, Period>& map) {
    return {map.begin(), map.end()};
}

std::vector<std::pair<double, Period>> AsEntries(const CQPPeriodMap& periods) {
    return {periods.begin(), periods.end()};
}

// Periods put in ascending, descending and mixed order, with repeated starts: the map keeps them
// by start, a repeated start keeps the last value, and lookups, removal and equality agree
// with std::map.
TEST(CompactIndex, PeriodMapAnswersAsAnOrderedMap) {
    const std::vector<std::vector<double>> orders = {
        {1.0, 2.0, 3.0, 4.0},
        {4.0, 3.0, 2.0, 1.0},
        {2.0, 4.0, 1.0, 3.0, 2.0, 1.0},
        {5.0, 5.0, 5.0},
        {},
    };
    for (const std::vector<double>& starts : orders) {
        SCOPED_TRACE(::testing::PrintToString(starts));
        std::map<double, Period> expected;
        CQPPeriodMap periods;
        std::vector<std::pair<double, Period>> unsorted;
        double value = 0.0;
        for (double start : starts) {
            value += 1.0;
            expected[start] = {start + 0.5, value};
            periods[start] = {start + 0.5, value};
            unsorted.emplace_back(start, Period(start + 0.5, value));
        }
        EXPECT_EQ(AsEntries(periods), AsEntries(expected));
        // Built at once from the same periods in the same order, as a load does.
        const CQPPeriodMap loaded(unsorted);
        EXPECT_EQ(AsEntries(loaded), AsEntries(expected));
        EXPECT_EQ(loaded, periods);

        for (double start : {0.0, 1.0, 2.5, 5.0, 6.0}) {
            const auto want = expected.lower_bound(start);
            const auto got = periods.lower_bound(start);
            ASSERT_EQ(want == expected.end(), got == periods.end()) << start;
            if (want != expected.end()) {
                EXPECT_EQ(got->first, want->first);
                EXPECT_EQ(got->second, want->second);
                EXPECT_EQ(periods.at(want->first), want->second);
            }
        }
        if (!expected.empty()) {
            const double first = expected.begin()->first;
            EXPECT_EQ(periods.rbegin()->first, expected.rbegin()->first);
            EXPECT_EQ(periods.erase(first), expected.erase(first));
            EXPECT_EQ(periods.erase(first), 0u);
            EXPECT_EQ(AsEntries(periods), AsEntries(expected));
            EXPECT_FALSE(loaded == periods);
        }
        EXPECT_THROW(periods.at(-1.0), std::out_of_range);
    }
}

}  // namespace
