#include "framework/kernel/id_translation.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <utility>
#include <vector>

namespace {

using hmp::framework::IdTranslation;
using Reference = std::map<int32_t, int32_t>;

// Every question a load asks, answered by the table as by a map.
void ExpectSame(const IdTranslation& table, const Reference& map,
                const std::vector<int32_t>& probes) {
    ASSERT_EQ(table.size(), map.size());
    ASSERT_EQ(table.empty(), map.empty());
    ASSERT_EQ(table.ToMap(), map);
    for (int32_t saved : probes) {
        const auto found = map.find(saved);
        const std::optional<int32_t> expected =
            found == map.end() ? std::nullopt : std::optional<int32_t>(found->second);
        ASSERT_EQ(table.Find(saved), expected) << "saved id " << saved;
    }
}

TEST(IdTranslation, AnswersAsAMapWhateverOrderTheSavedIdsComeIn) {
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> entries;  // saved -> now, added in this order
    };
    const Case cases[] = {
        {"ascending from a file", {{100, 7}, {101, 8}, {102, 9}, {104, 10}, {105, 11}}},
        // A saved id given again takes the newer value, in the array and in the map.
        {"repeated", {{3, 1}, {4, 2}, {3, 5}, {9'000'000, 6}, {9'000'000, 7}}},
        // Below the first saved id, and far above the rest: kept beside the array.
        {"below and far", {{50, 1}, {10, 2}, {-4, 3}, {2'000'000'000, 4}, {51, 5}}},
        // Too far for the array at first, inside it once the array has grown to it.
        {"far then covered", {{0, 1}, {3000, 2}, {1, 3}, {2000, 4}, {2500, 5}, {3001, 6}}},
        // New ids of any value, the lowest and highest saved ids too.
        {"extremes", {{INT32_MAX, -1}, {INT32_MIN, INT32_MAX}, {0, INT32_MIN}, {INT32_MAX - 1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IdTranslation table;
        Reference map;
        std::vector<int32_t> probes = {INT32_MIN, -5,   -1,   0,    1,    99,       103,
                                       106,       1023, 1024, 2999, 3002, INT32_MAX};
        for (const auto& [saved, now] : c.entries) {
            table.Add(saved, now);
            map[saved] = now;
            probes.push_back(saved);
            if (saved > INT32_MIN) {
                probes.push_back(saved - 1);
            }
            ExpectSame(table, map, probes);
        }
        // What a failed load puts back.
        const IdTranslation copy = table;
        ExpectSame(copy, map, probes);
        table.clear();
        ExpectSame(table, {}, probes);
        // A cleared table starts again from the next load's first saved id.
        table.Add(-20, 3);
        ExpectSame(table, {{-20, 3}}, probes);
        ExpectSame(copy, map, probes);
    }
}

// A saved id first kept beside the array, given again once enough entries let the array grow
// over it: it moves into its slot and still counts once.
TEST(IdTranslation, ASavedIdTheArrayGrowsOverCountsOnce) {
    IdTranslation table;
    Reference map;
    const auto add = [&](int32_t saved, int32_t now) {
        table.Add(saved, now);
        map[saved] = now;
    };
    add(0, 1);
    add(1100, 2);  // too far for an array of one
    for (int32_t saved = 1; saved <= 30; ++saved) {
        add(saved, saved + 10);
    }
    add(1100, 3);
    ExpectSame(table, map, {0, 30, 31, 1099, 1100, 1101});
    add(1050, 4);
    ExpectSame(table, map, {0, 30, 31, 1049, 1050, 1099, 1100, 1101});
}

TEST(IdTranslation, RandomLoadsMatchAMap) {
    std::mt19937 random(11);
    for (int load = 0; load < 6; ++load) {
        SCOPED_TRACE(load);
        IdTranslation table;
        Reference map;
        table.Reserve(500);
        std::vector<int32_t> probes;
        int32_t next_saved = static_cast<int32_t>(random() % 1000) - 500;
        for (int step = 0; step < 3000; ++step) {
            // Mostly the file's next saved id, with gaps; sometimes one far off, negative or
            // given before.
            const int kind = static_cast<int>(random() % 10);
            int32_t saved = next_saved;
            next_saved += 1 + static_cast<int32_t>(random() % 3);
            if (kind == 1) {
                saved = static_cast<int32_t>(random() % 200'000) - 100'000;
            } else if (kind == 2 && !probes.empty()) {
                saved = probes[random() % probes.size()];
            }
            const auto now = static_cast<int32_t>(random() % 100'000);
            table.Add(saved, now);
            map[saved] = now;
            probes.push_back(saved);
            if (step % 300 == 0) {
                std::vector<int32_t> sample;
                for (int i = 0; i < 40; ++i) {
                    sample.push_back(probes[random() % probes.size()] +
                                     static_cast<int32_t>(i % 3));
                }
                ExpectSame(table, map, sample);
            }
        }
        ExpectSame(table, map, probes);
    }
}

}  // namespace
