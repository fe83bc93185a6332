/*
 * Checks that comparing doubles absorbs tiny gaps and otherwise returns the signed difference.
 */
#include <gtest/gtest.h>

#include "framework/services/numeric.h"

namespace {

TEST(Numeric, CompareDoublesTreatsTinyDifferencesAsEqual) {
    struct Case {
        double a, b, expected;
    };
    // The tolerance is absolute: a gap of 5e-7 gives 0, while 2e-6 comes back as -2e-6.
    const Case cases[] = {
        {1.0, 1.0, 0.0},  {1.0, 1.0 + 1e-7, 0.0}, {1.0 + 1e-7, 1.0, 0.0},  {2.0, 1.0, 1.0},
        {1.0, 2.0, -1.0}, {0.0, 2e-6, -2e-6},     {-5.0, -5.0000005, 0.0}, {1e9, 1e9 + 1.0, -1.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CompareDoubles(&c.a, &c.b), c.expected) << c.a << " vs " << c.b;
}

}  // namespace
