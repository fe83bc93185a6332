#include "framework/kernel/address_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

using hmp::framework::SortByAddress;

// Pointers into one block, into separate heap blocks far apart, repeated, and null: each list
// comes out as std::sort with std::less orders it, short and long.
TEST(AddressSort, GivesTheOrderOfStdLessForListsOfEverySize) {
    std::vector<int> block(50000);
    std::vector<std::unique_ptr<long[]>> scattered;
    for (int i = 0; i < 300; ++i) {
        scattered.push_back(std::make_unique<long[]>(static_cast<size_t>(1 + i * 97 % 5000)));
    }
    std::mt19937 random(5);
    for (const size_t size : {0u, 1u, 2u, 1023u, 1024u, 5000u, 70000u}) {
        std::vector<const void*> items;
        for (size_t i = 0; i < size; ++i) {
            const auto kind = random() % 10;
            if (kind < 6) {
                items.push_back(&block[random() % block.size()]);
            } else if (kind < 9) {
                items.push_back(scattered[random() % scattered.size()].get());
            } else {
                items.push_back(nullptr);
            }
        }
        std::vector<const void*> expected = items;
        std::sort(expected.begin(), expected.end(), std::less<const void*>());
        SortByAddress(items);
        EXPECT_EQ(items, expected) << size << " items";
    }
}

}  // namespace
