/*
 * Checks PointerIndex, which maps addresses to size_t values, against known answers. The first
 * test applies the same random stores, erasures and clears to the index and to a
 * std::unordered_map, comparing results and sizes as it goes and contents at intervals. The second
 * starts with lookups in an empty index, then checks that reserving room keeps the entries. Keys
 * are plain numbers cast to pointers and are not dereferenced here.
 */
#include "framework/kernel/pointer_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

using hmp::framework::PointerIndex;

const void* Key(uintptr_t n) {
    return reinterpret_cast<const void*>(n);
}

// Random stores, replacements and erasures against std::unordered_map. Keys come from a small
// range of aligned addresses, so probes collide, wrap around the table's end and removals
// shift long runs back.
TEST(PointerIndex, AgreesWithAHashMapOverRandomChanges) {
    struct Case {
        uintptr_t spread;  // distinct keys
        uintptr_t stride;  // address step between keys
        int steps;
    };
    for (const Case& c : {Case{40, 8, 4000}, Case{600, 16, 20000}, Case{3000, 64, 30000}}) {
        // The seed is the key count, so a failing case repeats with the same sequence.
        std::mt19937 random(static_cast<unsigned>(c.spread));
        PointerIndex index;
        std::unordered_map<const void*, size_t> expected;
        for (int step = 0; step < c.steps; ++step) {
            // Adding 1 keeps null out of the keys: spread 40 and stride 8 give addresses 8 to 320.
            const void* key = Key((1 + random() % c.spread) * c.stride);
            // 0 to 4 store, 5 to 8 erase, and 9 clears one time in fifty, about once in 500 steps,
            // so the index can fill up in between.
            const unsigned action = random() % 10;
            if (action < 5) {
                index.Set(key, static_cast<size_t>(step));
                expected[key] = static_cast<size_t>(step);
            } else if (action < 9) {
                EXPECT_EQ(index.Erase(key), expected.erase(key) == 1);
            } else if (random() % 50 == 0) {
                index.Clear();
                expected.clear();
            }
            ASSERT_EQ(index.size(), expected.size());
            ASSERT_EQ(index.empty(), expected.empty());
            // Every key of the range, present or not.
            if (step % 97 == 0 || step == c.steps - 1) {
                for (uintptr_t n = 1; n <= c.spread; ++n) {
                    const auto found = expected.find(Key(n * c.stride));
                    ASSERT_EQ(index.Find(Key(n * c.stride)),
                              found == expected.end() ? PointerIndex::kNone : found->second)
                        << "step " << step << " key " << n;
                }
            }
        }
    }
}

TEST(PointerIndex, ReserveKeepsTheEntries) {
    PointerIndex index;
    EXPECT_EQ(index.Find(Key(8)), PointerIndex::kNone);
    EXPECT_FALSE(index.Erase(Key(8)));
    for (uintptr_t n = 1; n <= 20; ++n) {
        index.Set(Key(n * 8), n);
    }
    index.Reserve(1000);
    for (uintptr_t n = 1; n <= 20; ++n) {
        EXPECT_EQ(index.Find(Key(n * 8)), n);
    }
    EXPECT_EQ(index.Find(Key(21 * 8)), PointerIndex::kNone);
    EXPECT_EQ(index.size(), 20u);
}

}  // namespace
