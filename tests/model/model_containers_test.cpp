// The small containers under the model's managers: marks by object id walked in id order, and
// the listed objects by key kept in list order however they are indexed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <span>
#include <utility>
#include <vector>

#include "model/manager_list.h"
#include "model/tasks/task_marks.h"

namespace {

struct Item {
    int value = 0;
};

TEST(IdMarks, WalksInIdOrderAndTheFirstMarkOfAnIdHolds) {
    std::vector<Item> items(8);
    CIdMarksT<Item> marks;
    std::map<int32_t, std::pair<Item*, bool>> expected;  // what a map with emplace keeps
    std::mt19937 random(3);
    // Ids in order, out of order, repeated, negative and past the flag array.
    const std::vector<int32_t> ids = {5, 3, 5, 9, -4, 1 << 27, 0, 3, 70000, -4, 1 << 27, 2};
    for (size_t round = 0; round < 3; ++round) {
        for (size_t i = 0; i < ids.size(); ++i) {
            Item* item = &items[(i + round) % items.size()];
            const bool flag = (i + round) % 3 == 0;
            const bool fresh = expected.emplace(ids[i], std::make_pair(item, flag)).second;
            EXPECT_EQ(marks.Insert(ids[i], item, flag), fresh) << ids[i];
            EXPECT_TRUE(marks.Contains(ids[i]));
        }
        EXPECT_EQ(marks.Size(), expected.size());
        EXPECT_FALSE(marks.Contains(4));
        const auto taken = marks.Take();
        ASSERT_EQ(taken.size(), expected.size());
        auto want = expected.begin();
        for (const auto& entry : taken) {
            EXPECT_EQ(entry.id, want->first);
            EXPECT_EQ(entry.object, want->second.first);
            EXPECT_EQ(entry.flag, want->second.second);
            ++want;
        }
        // Taking empties it: every id may be marked again with a new flag.
        EXPECT_TRUE(marks.IsEmpty());
        for (const int32_t id : ids) {
            EXPECT_FALSE(marks.Contains(id)) << id;
        }
        expected.clear();
    }
    marks.Insert(7, &items[0], true);
    marks.Clear();
    EXPECT_FALSE(marks.Contains(7));
    EXPECT_TRUE(marks.Insert(7, &items[1], false));
    const auto taken = marks.Take();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].object, &items[1]);
    EXPECT_FALSE(taken[0].flag);
}

// Enough marks that the walk sorts them by their ids' bytes: every byte of the id, the sign and
// ids past the flag array must come out in id order with their own object and flag.
TEST(IdMarks, ManyMarksWalkInIdOrder) {
    struct Case {
        const char* name;
        std::vector<int32_t> ids;
    };
    std::mt19937 random(7);
    std::vector<Case> cases;
    {
        Case descending{"descending, one byte apart", {}};
        for (int32_t id = 3000; id > 0; --id) {
            descending.ids.push_back(id * 256);
        }
        cases.push_back(std::move(descending));
    }
    {
        Case spread{"every byte and the sign", {}};
        std::uniform_int_distribution<int32_t> any(std::numeric_limits<int32_t>::min(),
                                                   std::numeric_limits<int32_t>::max());
        for (int i = 0; i < 2000; ++i) {
            spread.ids.push_back(any(random));
        }
        spread.ids.insert(spread.ids.end(), {0, -1, 1, 255, 256, 65535, 65536, 1 << 26,
                                             std::numeric_limits<int32_t>::min(),
                                             std::numeric_limits<int32_t>::max()});
        cases.push_back(std::move(spread));
    }
    {
        Case dense{"a project's dense ids, shuffled", {}};
        for (int32_t id = 0; id < 5000; ++id) {
            dense.ids.push_back(id * 3 + 1);
        }
        std::shuffle(dense.ids.begin(), dense.ids.end(), random);
        cases.push_back(std::move(dense));
    }
    std::vector<Item> items(16);
    CIdMarksT<Item> marks;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<int32_t, std::pair<Item*, bool>> expected;
        // Each id twice: the second mark of an id does not count.
        for (int round = 0; round < 2; ++round) {
            for (size_t i = 0; i < c.ids.size(); ++i) {
                Item* item = &items[(i * 5 + static_cast<size_t>(round)) % items.size()];
                const bool flag = (i + static_cast<size_t>(round)) % 2 == 0;
                const bool fresh = expected.emplace(c.ids[i], std::make_pair(item, flag)).second;
                EXPECT_EQ(marks.Insert(c.ids[i], item, flag), fresh) << c.ids[i];
            }
        }
        const auto taken = marks.Take();
        ASSERT_EQ(taken.size(), expected.size());
        auto want = expected.begin();
        for (const auto& entry : taken) {
            ASSERT_EQ(entry.id, want->first);
            EXPECT_EQ(entry.object, want->second.first) << entry.id;
            EXPECT_EQ(entry.flag, want->second.second) << entry.id;
            ++want;
        }
        EXPECT_TRUE(marks.IsEmpty());
        EXPECT_FALSE(marks.Contains(c.ids.front()));
    }
}

TEST(ListedByKey, EachKeyGivesItsObjectsInListOrderHoweverTheyAreIndexed) {
    constexpr int kItems = 60;
    std::vector<Item> items(kItems);
    CListOrderT<Item> order;
    for (Item& item : items) {
        order.Append(&item);
    }
    std::mt19937 random(11);
    // Indexed in list order, in reverse, and shuffled; some removed and indexed again.
    std::vector<int> sequence(kItems);
    for (int i = 0; i < kItems; ++i) {
        sequence[static_cast<size_t>(i)] = i;
    }
    for (int pass = 0; pass < 3; ++pass) {
        if (pass == 1) {
            std::reverse(sequence.begin(), sequence.end());
        } else if (pass == 2) {
            std::shuffle(sequence.begin(), sequence.end(), random);
        }
        CListedByKeyT<int, Item> byKey;
        const auto keyOf = [](int i) { return i % 4; };
        for (const int i : sequence) {
            byKey.Add(keyOf(i), &items[static_cast<size_t>(i)], order);
        }
        std::vector<bool> listed(kItems, true);
        for (int i = 0; i < kItems; i += 7) {
            byKey.Remove(keyOf(i), &items[static_cast<size_t>(i)]);
            listed[static_cast<size_t>(i)] = false;
        }
        for (int i = 14; i < kItems; i += 21) {
            byKey.Add(keyOf(i), &items[static_cast<size_t>(i)], order);
            listed[static_cast<size_t>(i)] = true;
        }
        for (int key = 0; key < 5; ++key) {
            std::vector<Item*> expected;
            for (int i = 0; i < kItems; ++i) {
                if (listed[static_cast<size_t>(i)] && keyOf(i) == key) {
                    expected.push_back(&items[static_cast<size_t>(i)]);
                }
            }
            const std::span<Item* const> found = byKey.Find(key);
            EXPECT_EQ(std::vector<Item*>(found.begin(), found.end()), expected)
                << "pass " << pass << ", key " << key;
        }
    }
}

}  // namespace
