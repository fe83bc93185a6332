/*
 * Pins down the behaviour of the rectangle type CZRRect with small literal inputs and exact
 * expected edges. The first test establishes that every way of building a rectangle yields left <=
 * right and top <= bottom, and the later tests rely on that order. Containment and segment tests
 * accept a point slightly outside the border, while equality and emptiness are exact. The tests
 * share no state, so they can run in any order.
 */
#include "framework/services/geometry.h"

#include <gtest/gtest.h>

namespace {

// Compares doubles exactly, so callers need inputs whose results have no rounding error. EXPECT_EQ
// does not stop at a mismatch, so one call reports every wrong edge.
void ExpectRect(const CZRRect& r, double left, double top, double right, double bottom) {
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right, right);
    EXPECT_EQ(r.bottom, bottom);
}

TEST(Geometry, EveryBuilderNormalises) {
    ExpectRect(CZRRect(10, 20, 0, 5), 0, 5, 10, 20);

    CZRRect r;
    ExpectRect(r.FromCorners(10, 20, 0, 5), 0, 5, 10, 20);
    ExpectRect(r.FromTwoPoints(CZRPoint(4, 9), CZRPoint(1, 2)), 1, 2, 4, 9);
    ExpectRect(r.FromRECT(ZRIntRect{7, -1, -3, -8}), -3, -8, 7, -1);
    // The negative width puts the second corner at x = 5 - 2 = 3, left of the origin, so the x
    // edges swap to 3 and 5.
    ExpectRect(r.FromOriginAndSize(CZRPoint(5, 5), CZRSize(-2, 3)), 3, 5, 5, 8);

    // A rectangle whose fields were set reversed is normalised by every copy form.
    CZRRect reversed;
    // Direct writes to the fields skip normalisation, which is how a reversed source is obtained
    // here.
    reversed.left = 9;
    reversed.right = 1;
    reversed.top = 6;
    reversed.bottom = 2;
    ExpectRect(CZRRect(reversed), 1, 2, 9, 6);
    CZRRect assigned;
    assigned = reversed;
    ExpectRect(assigned, 1, 2, 9, 6);
    ExpectRect(CZRRect().AssignNormalized(reversed), 1, 2, 9, 6);
    ExpectRect(CZRRect().CopyConstruct(reversed), 1, 2, 9, 6);
    reversed.Normalize();
    ExpectRect(reversed, 1, 2, 9, 6);
}

TEST(Geometry, ContainsPointCountsBorderWithTolerance) {
    const CZRRect r(0, 0, 10, 10);
    // The cases bracket the tolerance: 5e-9 outside an edge still counts as inside, 2e-8 outside
    // does not.
    struct Case {
        double x, y;
        bool inside;
    } cases[] = {
        {10.000000005, 0, true}, {0, -0.000000005, true}, {10.00000002, 5, false}, {5, 5, true},
        {0, 10, true},           {-0.00000002, 5, false}, {5, 10.00000002, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.ContainsPoint(c.x, c.y), c.inside) << c.x << ", " << c.y;
    }
}

TEST(Geometry, EqualityIsExactAndCenterIsMidpoint) {
    EXPECT_TRUE(CZRRect(0, 0, 1, 1).IsEqual(CZRRect(0, 0, 1, 1)));
    // A difference of 1e-10 is well below what ContainsPoint forgives, yet it makes the rectangles
    // unequal.
    EXPECT_FALSE(CZRRect(0, 0, 1, 1).IsEqual(CZRRect(0, 0, 1, 1.0000000001)));

    const CZRPoint c = CZRRect(0, 0, 3, 5).GetCenter();
    EXPECT_EQ(c.x, 1.5);
    EXPECT_EQ(c.y, 2.5);

    EXPECT_EQ(DegreesPerRadian(), 57.29577951309);
    EXPECT_TRUE(g_emptyRect.IsEqual(CZRRect(0, 0, 0, 0)));
}

TEST(Geometry, IntersectionInflationAndEmptiness) {
    const CZRRect base(0, 0, 10, 10);
    struct Case {
        CZRRect other;
        bool intersects;
    };
    const Case cases[] = {
        {{5, 5, 20, 20}, true},      // overlapping
        {{10, 0, 20, 10}, true},     // touching the right edge
        {{0, 10, 10, 20}, true},     // touching the bottom edge
        {{2, 2, 3, 3}, true},        // inside
        {{11, 0, 20, 10}, false},    // wholly right
        {{-9, 0, -1, 10}, false},    // wholly left
        {{0, -9, 10, -0.5}, false},  // wholly above
        {{0, 10.5, 10, 20}, false},  // wholly below
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base.Intersects(c.other), c.intersects) << c.other.left << "," << c.other.top;
        // Swapping the operands sends each case through the opposite side's comparison too.
        EXPECT_EQ(c.other.Intersects(base), c.intersects);
    }

    CZRRect grown(2, 2, 4, 4);
    ExpectRect(grown.InflateBy(1, 2, 3, 4), 1, 0, 7, 8);
    // Shrinking past the middle leaves a normalised rectangle.
    CZRRect shrunk(0, 0, 4, 4);
    // The left edge moves to 0 + 3 = 3 and the right to 4 - 3 = 1; they cross and are swapped.
    ExpectRect(shrunk.InflateBy(-3, 0, -3, 0), 1, 0, 3, 4);

    EXPECT_TRUE(CZRRect(3, 1, 3, 9).IsEmpty());
    EXPECT_TRUE(CZRRect(1, 3, 9, 3).IsEmpty());
    EXPECT_FALSE(CZRRect(0, 0, 1e-9, 1e-9).IsEmpty());

    CZRRect overlap(0, 0, 10, 10);
    EXPECT_TRUE(overlap.IntersectWith(CZRRect(5, -5, 15, 5)));
    ExpectRect(overlap, 5, 0, 10, 5);
    // Disjoint or empty: false and unchanged.
    EXPECT_FALSE(overlap.IntersectWith(CZRRect(20, 20, 30, 30)));
    // This rectangle lies within overlap but has zero width, so it counts as empty.
    EXPECT_FALSE(overlap.IntersectWith(CZRRect(6, 1, 6, 4)));
    ExpectRect(overlap, 5, 0, 10, 5);
}

TEST(Geometry, SegmentTouchesARectangle) {
    const CZRRect r(0, 0, 10, 10);
    struct Case {
        CZRPoint a, b;
        bool touches;
    };
    // Overlapping bounding boxes are not enough: the segment from (-5, 20) to (20, 6) is at y =
    // 11.6 when x = 10, just past the corner, although its box overlaps the rectangle.
    const Case cases[] = {
        {{5, 5}, {50, 50}, true},                                   // an end inside
        {{-5, 5}, {15, 5}, true},                                   // straight through
        {{-5, -5}, {5, -5e-9}, true},                               // an end within the tolerance
        {{-5, 0}, {15, 0}, true},                                   // along an edge
        {{5, -5}, {15, 5}, true},                                   // through a corner only
        {{6, -5}, {16, 5}, false},    {{-1, -1}, {-1, -1}, false},  // a point outside
        {{-5, 20}, {20, -4}, true},                                 // across a corner
        {{-5, 20}, {20, 6}, false},                                 // passing the corner outside
        {{-5, 30}, {30, 16}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.IntersectsSegment(c.a, c.b), c.touches)
            << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y;
    }
}

}  // namespace
