// The flag table by address answers as a plain map would through sets, forgets, growth and
// clears: a wrong answer would leave a row or bar showing an old critical-path mark.

#include "gantt/shown_flag_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

namespace hmp::gantt::test {
namespace {

using Found = ShownFlagTable::Found;

Found Expected(const std::unordered_map<const void*, bool>& map, const void* key) {
    const auto it = map.find(key);
    return it == map.end() ? Found::kNone : it->second ? Found::kTrue : Found::kFalse;
}

TEST(ShownFlagTable, AnswersAsAMapThroughSetsForgetsGrowthAndClears) {
    // Keys as object addresses are: aligned, some close together, some far apart.
    std::vector<int64_t> storage(6000);
    std::vector<const void*> keys;
    for (size_t i = 0; i < 3000; ++i) {
        keys.push_back(&storage[i]);
    }
    for (size_t i = 3000; i < storage.size(); i += 7) {
        keys.push_back(&storage[i]);
    }
    std::mt19937 random(5);
    ShownFlagTable table;
    std::unordered_map<const void*, bool> map;
    EXPECT_EQ(table.Find(keys[0]), Found::kNone);
    EXPECT_EQ(table.Find(nullptr), Found::kNone);
    table.Forget(keys[0]);  // nothing to forget
    EXPECT_EQ(table.Find(keys[0]), Found::kNone);
    // Rounds that fill the table past several growths, forget within long probe chains, set
    // forgotten keys again and clear it.
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const size_t live = round % 2 == 0 ? keys.size() : 200;
        for (int op = 0; op < 20000; ++op) {
            const void* key = keys[random() % live];
            switch (random() % 4) {
                case 0:
                case 1: {
                    const bool flag = (random() & 1) != 0;
                    table.Set(key, flag);
                    map[key] = flag;
                    break;
                }
                case 2:
                    table.Forget(key);
                    map.erase(key);
                    break;
                default:
                    ASSERT_EQ(table.Find(key), Expected(map, key)) << op;
            }
        }
        for (const void* key : keys) {
            ASSERT_EQ(table.Find(key), Expected(map, key));
        }
        if (round == 3) {
            table.Clear();
            map.clear();
            EXPECT_EQ(table.SlotsUsed(), 0u);
            for (const void* key : keys) {
                ASSERT_EQ(table.Find(key), Found::kNone);
            }
        }
    }
    EXPECT_LE(table.SlotsUsed(), keys.size());
}

}  // namespace
}  // namespace hmp::gantt::test
