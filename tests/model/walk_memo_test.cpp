// The memo of calendar answers the project recalculation keeps for one run.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "model/tasks/project_recalc_scratch.h"

namespace {

// Holds each answer it computes and counts the computations.
struct CountingMemo {
    double Get(double a, double b) {
        return memo.Get(a, b, [&] {
            ++computed;
            return a * 3.0 + b;
        });
    }
    CQPWalkMemo memo;
    int computed = 0;
};

// Pairs of arguments that must be held apart: they differ only in one argument, in the sign of a
// zero, or in the payload of a NaN.
TEST(WalkMemoTest, ArgumentsThatDifferInAnyBitAreHeldApart) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double otherNan = std::bit_cast<double>(std::bit_cast<uint64_t>(nan) | 1);
    struct Case {
        double a1, b1, a2, b2;
    };
    const Case cases[] = {
        {45000.5, 1.0, 45000.5, 2.0},  {45000.5, 1.0, 45001.5, 1.0}, {0.0, 1.0, -0.0, 1.0},
        {45000.5, 0.0, 45000.5, -0.0}, {nan, 1.0, otherNan, 1.0},    {1.0, 2.0, 2.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a1 << ", " << c.b1 << " / " << c.a2 << ", " << c.b2);
        CountingMemo m;
        const double first = m.Get(c.a1, c.b1);
        m.Get(c.a2, c.b2);
        EXPECT_EQ(m.computed, 2);
        EXPECT_EQ(m.memo.Size(), 2U);
        // Both stay held: asking again computes nothing.
        EXPECT_EQ(std::bit_cast<uint64_t>(m.Get(c.a1, c.b1)), std::bit_cast<uint64_t>(first));
        m.Get(c.a2, c.b2);
        EXPECT_EQ(m.computed, 2);
    }
}

// Many answers, asked for in an order unlike the one they came in: the table grows several times
// and every answer stays with its own arguments.
TEST(WalkMemoTest, EveryAnswerSurvivesTheTableGrowing) {
    CountingMemo m;
    std::vector<double> dates;
    for (int i = 0; i < 5000; ++i) {
        dates.push_back(45000.0 + i / 3.0);
    }
    for (double date : dates) {
        EXPECT_EQ(m.Get(date, 1.0 / 3.0), date * 3.0 + 1.0 / 3.0);
    }
    EXPECT_EQ(m.computed, 5000);
    for (size_t i = dates.size(); i-- > 0;) {
        ASSERT_EQ(m.Get(dates[i], 1.0 / 3.0), dates[i] * 3.0 + 1.0 / 3.0) << i;
    }
    EXPECT_EQ(m.computed, 5000);
    EXPECT_EQ(m.memo.Size(), 5000U);
}

// After Forget nothing is held: a question asked before is computed again, with what the
// computation gives now.
TEST(WalkMemoTest, ForgetDropsEveryAnswer) {
    CQPWalkMemo memo;
    int computed = 0;
    double answer = 1.0;
    const auto get = [&](double a) {
        return memo.Get(a, 0.0, [&] {
            ++computed;
            return answer;
        });
    };
    for (int i = 0; i < 300; ++i) {
        get(i);
    }
    answer = 2.0;
    EXPECT_EQ(get(7), 1.0);
    memo.Forget();
    EXPECT_EQ(memo.Size(), 0U);
    EXPECT_EQ(get(7), 2.0);
    EXPECT_EQ(computed, 301);
}

}  // namespace
