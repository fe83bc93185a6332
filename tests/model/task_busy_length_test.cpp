// The busy length of a task (the time in which anybody works on it, overlaps counted once) as the
// assignment manager sums it must equal, bit for bit, the walk over the task manager's work
// profile: the same entries, the same changes summed in the same order.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "model/tasks/task_recalc_strategy.h"
#include "tests/model/resource_fixture.h"

namespace {

using namespace resource_test;

// The walk over the task manager's work profile.
double ProfileBusyLength(CQPTaskManager& tasks, CQPTask* task) {
    CQPTaskManager::WorkProfile profile;
    tasks.BuildWorkProfile(task, profile);
    return hmp::model::BusyLength(profile);
}

struct Scene {
    ResourceFixture k;
    CQPTask* task = k.AddTask(kMonday + Hours(8), kMonday + Hours(17), 1.0 / 3.0);

    CQPAssignment* Add(int32_t type, CQPAssignmentProp::PeriodMap periods) {
        CQPAssignment* assignment = k.Assign(k.AddResource(type), task, 100);
        k.kernel->BeginTransaction();
        assignment->GetCurrentState()->periods = std::move(periods);
        k.kernel->EndTransaction();
        return assignment;
    }
    double Fast() { return k.assignments->GetTaskBusyLength(task); }
    double Slow() { return ProfileBusyLength(*GetTaskManagerObject(&k.Objects()), task); }
};

// Periods are (start, (finish, work)) in hours from Monday 0:00.
CQPAssignmentProp::PeriodMap::value_type Period(double from, double to, double work) {
    return {kMonday + Hours(from), {kMonday + Hours(to), work}};
}

TEST(TaskBusyLength, CountsOverlapsOnceAndSkipsWhatHoldsNoWork) {
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, CQPAssignmentProp::PeriodMap>> assignments;
        double hours;
    };
    const std::vector<Case> cases = {
        // A 8-12, B 10-14: busy 8-14.
        {"overlap",
         {{kQPResourceWork, {Period(8, 12, 0.1)}}, {kQPResourceWork, {Period(10, 14, 0.1)}}},
         6},
        // A 8-12 and 13-17, B 12-13: busy without a break.
        {"touching",
         {{kQPResourceWork, {Period(8, 12, 0.1), Period(13, 17, 0.1)}},
          {kQPResourceWork, {Period(12, 13, 0.05)}}},
         9},
        // The material assignment's periods never count.
        {"material",
         {{kQPResourceWork, {Period(8, 9, 0.1)}}, {kQPResourceMaterial, {Period(9, 17, 5)}}},
         1},
        // Without a work-resource assignment there is no profile at all.
        {"no work", {{kQPResourceMaterial, {Period(8, 17, 5)}}}, 0},
        // No work, no length or work that is no number: nothing to spread.
        {"idle",
         {{kQPResourceWork,
           {Period(8, 9, 0.0), Period(10, 10, 0.2), Period(11, 10.5, 0.2),
            Period(12, 13, std::numeric_limits<double>::quiet_NaN())}}},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        for (const auto& [type, periods] : c.assignments) {
            s.Add(type, periods);
        }
        EXPECT_NEAR(s.Fast(), Hours(c.hours), 1e-9);
        EXPECT_EQ(std::bit_cast<uint64_t>(s.Fast()), std::bit_cast<uint64_t>(s.Slow()));
    }
}

// Random periods on a quarter-hour grid, so that starts and finishes of different assignments
// meet and their changes are summed in one entry; rates that do not add up exactly, some of them
// huge, show the order of the sums.
TEST(TaskBusyLength, EqualsTheProfileWalkOnRandomPeriods) {
    std::mt19937 random(20261216);
    const auto pick = [&random](int from, int to) {
        return std::uniform_int_distribution<int>(from, to)(random);
    };
    const double works[] = {0.1, 0.2, 0.3, 1.0 / 3.0, 0.0, -0.1, 1e-9, 7.0};
    int busy = 0;
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE(round);
        Scene s;
        const int count = pick(1, 4);
        for (int a = 0; a < count; ++a) {
            std::vector<CQPAssignmentProp::PeriodMap::value_type> periods;
            const int n = pick(0, 6);
            for (int p = 0; p < n; ++p) {
                const double from = pick(0, 96) * 0.25;
                const double to = from + pick(-1, 16) * 0.25;
                auto period = Period(from, to, works[pick(0, 7)]);
                // A period one step of the date long has a rate so large that the rounding of
                // the sums it joins outweighs the tolerance.
                if (pick(0, 3) == 0) {
                    period.second.first = std::nextafter(period.first, 1e9);
                }
                periods.push_back(period);
            }
            s.Add(pick(0, 3) == 0 ? kQPResourceMaterial : kQPResourceWork,
                  CQPAssignmentProp::PeriodMap(std::move(periods)));
        }
        const double slow = s.Slow();
        busy += slow > 0.0 ? 1 : 0;
        EXPECT_EQ(std::bit_cast<uint64_t>(s.Fast()), std::bit_cast<uint64_t>(slow))
            << s.Fast() << " against " << slow;
    }
    // Most rounds have somebody working.
    EXPECT_GT(busy, 75);
}

}  // namespace
