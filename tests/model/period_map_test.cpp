#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "model/resources/assignment_prop.h"

namespace {

using Period = CQPPeriodMap::value_type;

std::vector<Period> Entries(const CQPPeriodMap& periods) {
    return {periods.begin(), periods.end()};
}

// Periods given in any order come out by ascending start, and of those with the same start the
// one given last is kept, whether the list was in order already or not.
TEST(PeriodMap, PeriodsGivenInAnyOrderAreKeptByStartTheLastOfASameStartWinning) {
    struct Case {
        const char* name;
        std::vector<Period> given;
        std::vector<Period> kept;
    };
    const Case cases[] = {
        {"empty", {}, {}},
        {"one", {{1.0, {2.0, 3.0}}}, {{1.0, {2.0, 3.0}}}},
        {"ascending",
         {{1.0, {2.0, 8.0}}, {3.0, {4.0, 8.0}}, {5.0, {6.0, 4.0}}},
         {{1.0, {2.0, 8.0}}, {3.0, {4.0, 8.0}}, {5.0, {6.0, 4.0}}}},
        {"descending",
         {{5.0, {6.0, 4.0}}, {3.0, {4.0, 8.0}}, {1.0, {2.0, 8.0}}},
         {{1.0, {2.0, 8.0}}, {3.0, {4.0, 8.0}}, {5.0, {6.0, 4.0}}}},
        {"same start in order",
         {{1.0, {2.0, 8.0}}, {1.0, {3.0, 9.0}}, {4.0, {5.0, 1.0}}},
         {{1.0, {3.0, 9.0}}, {4.0, {5.0, 1.0}}}},
        {"same start apart",
         {{1.0, {2.0, 8.0}}, {4.0, {5.0, 1.0}}, {1.0, {3.0, 9.0}}},
         {{1.0, {3.0, 9.0}}, {4.0, {5.0, 1.0}}}},
        {"ascending then one back",
         {{1.0, {2.0, 1.0}}, {3.0, {4.0, 1.0}}, {2.0, {2.5, 1.0}}},
         {{1.0, {2.0, 1.0}}, {2.0, {2.5, 1.0}}, {3.0, {4.0, 1.0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CQPPeriodMap periods(c.given);
        EXPECT_EQ(Entries(periods), c.kept);
        // The same as entering them one by one.
        CQPPeriodMap entered;
        for (const auto& [start, rest] : c.given) {
            entered[start] = rest;
        }
        EXPECT_EQ(periods, entered);
    }
}

}  // namespace
