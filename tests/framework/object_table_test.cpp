#include "framework/kernel/object_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Thing {
    int32_t tag;
};

using Table = CZRObjectTableT<Thing>;
using Reference = std::map<int32_t, Thing*>;

std::vector<std::pair<int32_t, Thing*>> Walk(const Table& table) {
    std::vector<std::pair<int32_t, Thing*>> entries;
    for (const auto& [id, thing] : table) {
        entries.emplace_back(id, thing);
    }
    return entries;
}

std::vector<std::pair<int32_t, Thing*>> Walk(const Reference& map) {
    return {map.begin(), map.end()};
}

// Every question the object manager asks, answered by the table as by a map.
void ExpectSame(const Table& table, const Reference& map, const std::vector<int32_t>& probes) {
    ASSERT_EQ(table.size(), map.size());
    ASSERT_EQ(table.empty(), map.empty());
    ASSERT_EQ(Walk(table), Walk(map));
    for (int32_t id : probes) {
        const auto found = map.find(id);
        const auto at = table.find(id);
        ASSERT_EQ(at == table.end(), found == map.end()) << "id " << id;
        ASSERT_EQ(table.count(id), map.count(id)) << "id " << id;
        ASSERT_EQ(table.Lookup(id), found == map.end() ? nullptr : found->second) << "id " << id;
        if (found == map.end()) {
            continue;
        }
        ASSERT_EQ(at->first, id);
        ASSERT_EQ(at->second, found->second);
        // The walk goes on from a found entry as the map's does.
        std::vector<std::pair<int32_t, Thing*>> rest;
        for (auto it = at; it != table.end(); ++it) {
            rest.emplace_back((*it).first, (*it).second);
        }
        ASSERT_EQ(rest, (std::vector<std::pair<int32_t, Thing*>>(found, map.end()))) << "id " << id;
    }
}

TEST(ObjectTable, AnswersAsAnOrderedMapThroughEntriesAndRemovals) {
    struct Case {
        const char* name;
        std::vector<int32_t> ids;  // entered in this order
    };
    const Case cases[] = {
        {"counter ids", {0, 1, 2, 3, 4, 5, 6, 7}},
        {"out of order", {5, 2, 9, 0, 7}},
        // Far above the rest and negative: kept beside the array, walked in id order.
        {"sparse and negative", {3, 1'000'000, -5, 4, 2'000'000'000, -1, 0, 1500}},
        // An id first too far for the array, then inside it once the array has grown.
        {"far then near", {5000, 0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Thing> things(c.ids.size());
        Table table;
        Reference map;
        std::vector<int32_t> probes = {-7, -5, -1, 0, 1, 8, 1023, 1024, 5001, 2'000'000'000};
        for (size_t i = 0; i < c.ids.size(); ++i) {
            things[i].tag = static_cast<int32_t>(i);
            EXPECT_TRUE(table.emplace(c.ids[i], &things[i]));
            map.emplace(c.ids[i], &things[i]);
            probes.push_back(c.ids[i]);
            // An id that names something already is refused.
            EXPECT_FALSE(table.emplace(c.ids[i], &things[0]));
            ExpectSame(table, map, probes);
        }
        // Lowest first, as the manager's destructor goes, then the rest from the middle.
        table.erase(table.begin());
        map.erase(map.begin());
        ExpectSame(table, map, probes);
        while (!map.empty()) {
            auto middle = map.begin();
            std::advance(middle, map.size() / 2);
            const int32_t id = middle->first;
            table.erase(table.find(id));
            map.erase(middle);
            ExpectSame(table, map, probes);
        }
        table.erase(table.end());  // nothing
        EXPECT_TRUE(table.empty());
        EXPECT_EQ(table.begin(), table.end());
    }
}

TEST(ObjectTable, RandomEntriesRemovalsAndCopiesMatchAMap) {
    std::mt19937 random(7);
    std::vector<Thing> things(4000);
    Table table;
    Reference map;
    std::vector<int32_t> probes;
    int32_t next = 0;
    for (int step = 0; step < 6000; ++step) {
        const int kind = static_cast<int>(random() % 10);
        if (kind < 6 || map.empty()) {
            // Mostly the counter's next id, sometimes one far off or negative.
            int32_t id = next++;
            if (kind == 1) {
                id = static_cast<int32_t>(random() % 100'000) - 50'000;
            }
            Thing* thing = &things[static_cast<size_t>(step) % things.size()];
            const bool entered = map.emplace(id, thing).second;
            ASSERT_EQ(table.emplace(id, thing), entered) << "id " << id;
            probes.push_back(id);
        } else {
            auto victim = map.begin();
            std::advance(victim, static_cast<long>(random() % map.size()));
            table.erase(table.find(victim->first));
            map.erase(victim);
        }
        if (step % 500 == 0) {
            std::vector<int32_t> sample;
            for (int i = 0; i < 40; ++i) {
                sample.push_back(probes[random() % probes.size()]);
            }
            ExpectSame(table, map, sample);
            const Table copy = table;  // what a failed load puts back
            ExpectSame(copy, map, sample);
        }
    }
    ExpectSame(table, map, probes);
}

}  // namespace
