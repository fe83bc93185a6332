#include "framework/kernel/address_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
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

// Addresses whose varying bits span from one bit to all of them, starting at several alignments:
// the digits are cut from that span, so every width and offset must still give std::less's order.
TEST(AddressSort, GivesTheOrderOfStdLessWhateverBitsVary) {
    struct Case {
        unsigned low;   // lowest bit that may vary
        unsigned span;  // how many bits from there
    };
    const Case cases[] = {{0, 1},  {3, 1},  {4, 11}, {3, 12}, {3, 13}, {3, 23}, {3, 24},
                          {3, 25}, {0, 36}, {5, 37}, {2, 50}, {1, 63}, {0, 64}};
    std::mt19937_64 random(64);
    for (const Case& c : cases) {
        const uintptr_t mask =
            c.span == 64 ? ~uintptr_t{0} : ((uintptr_t{1} << c.span) - 1) << c.low;
        const uintptr_t base = static_cast<uintptr_t>(random()) & ~mask;
        for (const size_t size : {1024u, 6000u}) {
            std::vector<const char*> items;
            for (size_t i = 0; i < size; ++i) {
                const uintptr_t value = base | (static_cast<uintptr_t>(random()) & mask);
                items.push_back(reinterpret_cast<const char*>(value));
            }
            std::vector<const char*> expected = items;
            std::sort(expected.begin(), expected.end(), std::less<const char*>());
            SortByAddress(items);
            EXPECT_EQ(items, expected)
                << "bits " << c.low << " to " << c.low + c.span - 1 << ", " << size << " items";
        }
    }
}

}  // namespace
