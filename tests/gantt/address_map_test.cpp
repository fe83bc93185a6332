// The map by address answers as std::unordered_map does through sets, overwrites, removals
// inside and across probe runs, growth and clears: a wrong answer would leave a row or bar
// showing an old critical-path mark, or refresh one for nothing.

#include "gantt/address_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

namespace hmp::gantt::test {
namespace {

struct Value {
    int32_t a = 0;
    bool b = false;
    bool operator==(const Value&) const = default;
};

void ExpectSame(const AddressMap<Value>& table,
                const std::unordered_map<const void*, Value>& expected,
                const std::vector<const void*>& keys, int32_t round) {
    ASSERT_EQ(table.Size(), expected.size()) << "round " << round;
    for (const void* key : keys) {
        const Value* found = table.Find(key);
        const auto it = expected.find(key);
        ASSERT_EQ(found != nullptr, it != expected.end()) << "round " << round;
        if (found != nullptr) {
            ASSERT_EQ(*found, it->second) << "round " << round;
        }
    }
}

TEST(AddressMap, AnswersAsAMapThroughSetsRemovalsGrowthAndClears) {
    // Keys as object addresses are: aligned, some close together, some far apart.
    std::vector<int64_t> storage(4000);
    std::vector<const void*> keys;
    for (size_t i = 0; i < 1500; ++i) {
        keys.push_back(&storage[i]);
    }
    for (size_t i = 1500; i < storage.size(); i += 5) {
        keys.push_back(&storage[i]);
    }
    std::mt19937 random(11);
    AddressMap<Value> table;
    std::unordered_map<const void*, Value> expected;
    EXPECT_EQ(table.Find(keys[0]), nullptr);
    EXPECT_EQ(table.Find(nullptr), nullptr);
    table.Erase(keys[0]);  // nothing to remove
    table.Set(nullptr, Value{1, true});
    EXPECT_EQ(table.Size(), 0u);
    // Rounds that fill the table past several growths and then remove most of it, so that
    // removals meet long runs, runs that wrap past the end of the slots, and keys whose home
    // lies before the hole.
    for (int32_t round = 0; round < 6; ++round) {
        const size_t live = round % 2 == 0 ? keys.size() : keys.size() / 8;
        for (int32_t step = 0; step < 6000; ++step) {
            const void* key = keys[random() % live];
            if (random() % 3 == 0) {
                table.Erase(key);
                expected.erase(key);
            } else {
                const Value value{static_cast<int32_t>(random() % 100), random() % 2 == 0};
                table.Set(key, value);
                expected[key] = value;
            }
        }
        ExpectSame(table, expected, keys, round);
        for (const void* key : keys) {
            if (random() % 4 != 0) {
                table.Erase(key);
                expected.erase(key);
            }
        }
        ExpectSame(table, expected, keys, round);
        if (round == 3) {
            table.Clear();
            expected.clear();
            ExpectSame(table, expected, keys, round);
        }
    }
}

}  // namespace
}  // namespace hmp::gantt::test
