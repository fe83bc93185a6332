// The path builder: hits by the inside and by the pen's band, widening once, rectangle tests,
// bounds, flattening and measured text boxes (the recording painter measures 6 units per
// character and 12 per line).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "drawing/path.h"
#include "tests/support/recording_graphics.h"
#include "ui/graphics/font.h"
#include "ui/graphics/graphics.h"

namespace {

// Compares edges, not sizes: the third and fourth numbers are the right and bottom coordinates.
// With the default tolerance of 0 the match must be exact, and a NaN edge fails because
// comparisons with NaN are false.
bool SameRect(const CZRRect& r, double l, double t, double rt, double b, double tolerance = 0.0) {
    return std::fabs(r.left - l) <= tolerance && std::fabs(r.top - t) <= tolerance &&
           std::fabs(r.right - rt) <= tolerance && std::fabs(r.bottom - b) <= tolerance;
}

struct HitCase {
    const char* name;
    CZRDPath::Kind kind;
    double pen_width;
    CZRPoint point;
    bool hit;
};

class PathHit : public ::testing::TestWithParam<HitCase> {};

//   area:    the rectangle (0, 0) - (10, 10)
//   outline: the line (0, 0) - (100, 0)
TEST_P(PathHit, TheInsideAndTheBandOfHalfThePenWidthHit) {
    const HitCase& c = GetParam();
    CZRDPath path(c.pen_width, c.kind, false);
    // The kind picks the figure as well, so a case's point must be read against the matching
    // shape.
    if (c.kind == CZRDPath::kArea) {
        path.AddRectangle(0, 0, 10, 10);
    } else {
        path.AddLine(0, 0, 100, 0);
    }
    EXPECT_EQ(path.HitTest(c.point), c.hit);
}

// Half the pen width sets the limits. Around the area, width 4 reaches x = 12, so 11 hits and 13
// misses, while width 1 reaches only 10.5 and 11 misses. Around the line, width 6 reaches 3 units
// each way: y = -3 lies exactly on the upper edge and still counts, and x = 104 is past the end at
// 103.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathHit,
    ::testing::Values(HitCase{"area_inside", CZRDPath::kArea, 1, {5, 5}, true},
                      HitCase{"area_band_of_4", CZRDPath::kArea, 4, {11, 5}, true},
                      HitCase{"area_beyond_the_band", CZRDPath::kArea, 4, {13, 5}, false},
                      HitCase{"area_thin_pen", CZRDPath::kArea, 1, {11, 5}, false},
                      HitCase{"area_band_above", CZRDPath::kArea, 4, {5, -1.9}, true},
                      HitCase{"outline_in_band", CZRDPath::kOutline, 6, {50, 2}, true},
                      HitCase{"outline_past_band", CZRDPath::kOutline, 6, {50, 4}, false},
                      HitCase{"outline_below", CZRDPath::kOutline, 6, {50, -3}, true},
                      HitCase{"outline_beyond_the_end", CZRDPath::kOutline, 6, {104, 0}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Path, AnOutlineKeepsItsBoundsWithoutThePenUntilATestWidensIt) {
    CZRDPath path(6, CZRDPath::kOutline, true);
    path.AddLine(0, 0, 100, 0);
    EXPECT_TRUE(SameRect(path.GetBounds(), 0, 0, 100, 0));
    EXPECT_FALSE(path.IsWidened());
    // The hit test changes the path: it replaces the thin line by its band, and from then on the
    // bounds include half the pen, 3 units on each side and at both ends. Code that needs the
    // bounds without the pen must read them before any test.
    EXPECT_TRUE(path.HitTest(CZRPoint(50, 2)));
    EXPECT_TRUE(path.IsWidened());
    EXPECT_TRUE(SameRect(path.GetBounds(), -3, -3, 103, 3));
}

TEST(Path, IntersectsRectWidensOnceAndLaterAdditionsCountByTheirInsideOnly) {
    CZRDPath path(6, CZRDPath::kOutline, true);
    path.AddLine(0, 0, 100, 0);
    // The band ends at y = 3. A rectangle from y = 2 to 12 overlaps it, and one from y = 4 to 14
    // does not.
    EXPECT_TRUE(path.IntersectsRect(40, 2, 10, 10));  // reaches into the band
    EXPECT_TRUE(path.IsWidened());
    EXPECT_FALSE(path.IntersectsRect(40, 4, 10, 10));
    // Added after the widening: a line has no inside, a rectangle counts by its inside.
    path.AddLine(0, 50, 100, 50);
    path.AddRectangle(0, 100, 10, 10);
    EXPECT_FALSE(path.HitTest(CZRPoint(50, 50)));
    EXPECT_TRUE(path.HitTest(CZRPoint(5, 105)));
    // The point is 1 unit outside the rectangle, so a band of 3 would have caught it. A miss shows
    // that the pen is not applied a second time.
    EXPECT_FALSE(path.HitTest(CZRPoint(11, 105)));  // no band round the later rectangle
    EXPECT_TRUE(path.HitTest(CZRPoint(50, 2)));     // the first band stays
}

TEST(Path, TheFillModeDecidesTheInsideOfNestedFigures) {
    //   outer (0,0)-(30,30) and inner (10,10)-(20,20), both drawn the same way round
    for (bool alternate : {false, true}) {
        // A pen width of 0 leaves no band, so the fill mode alone decides. The point (15, 15) lies
        // in both figures: drawn the same way round they add up to a winding of 2, which is
        // inside, but alternate filling counts an even number of crossings and leaves a hole. The
        // point (5, 5) lies in the outer figure only and is inside either way.
        CZRDPath path(0, CZRDPath::kArea, alternate);
        path.AddRectangle(0, 0, 30, 30);
        path.AddRectangle(10, 10, 10, 10);
        EXPECT_EQ(path.HitTest(CZRPoint(15, 15)), !alternate) << alternate;
        EXPECT_TRUE(path.HitTest(CZRPoint(5, 5))) << alternate;
    }
}

struct RectCase {
    const char* name;
    double x, y, width, height;
    bool hit;
};

class PathRect : public ::testing::TestWithParam<RectCase> {};

//   area: the triangle (0,0) (100,0) (0,100) and a line (200,0)-(300,100) with no inside
TEST_P(PathRect, AnAreaMeetsRectanglesByItsInsideOnly) {
    // The wide pen is deliberate bait: a band of 5 units would make the rectangle on the open line
    // a hit, and the expected answer there is a miss.
    CZRDPath path(10, CZRDPath::kArea, false);
    const CZRPoint triangle[] = {{0, 0}, {100, 0}, {0, 100}};
    path.AddLines(triangle, 3);
    // The empty rectangle separates the line from the triangle. Joined to it, the line could
    // enclose area and would no longer be a figure without an inside.
    path.AddRectangle(1000, 1000, 0, 0);  // a new figure
    path.AddLine(200, 0, 300, 100);
    const RectCase& c = GetParam();
    EXPECT_EQ(path.IntersectsRect(c.x, c.y, c.width, c.height), c.hit);
}

// The slanted edge is x + y = 100. The corner (45, 45) gives 90 and reaches inside, while (60, 60)
// gives 120 and stays out. A negative size is turned round, so (15, 15) with -5 covers 10 to 15,
// but a zero width never hits, even in the middle of the triangle. The rectangle at (240, 40) has
// the line running through its diagonal and still misses.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathRect,
    ::testing::Values(RectCase{"inside", 10, 10, 5, 5, true},
                      RectCase{"around_everything", -10, -10, 500, 500, true},
                      RectCase{"across_the_slanted_edge", 45, 45, 20, 20, true},
                      RectCase{"beyond_the_slanted_edge", 60, 60, 20, 20, false},
                      RectCase{"negative_size_inside", 15, 15, -5, -5, true},
                      RectCase{"on_the_line_without_inside", 240, 40, 20, 20, false},
                      RectCase{"zero_width", 10, 10, 0, 5, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Path, CurvesAreFlattenedWithinAQuarterUnit) {
    CZRDPath ellipse(0, CZRDPath::kArea, false);
    ellipse.AddEllipse(0, 0, 100, 50);
    EXPECT_TRUE(SameRect(ellipse.GetBounds(), 0, 0, 100, 50, 0.25));
    // Just inside and just outside the top and the right of the true ellipse.
    EXPECT_TRUE(ellipse.HitTest(CZRPoint(50, 0.3)));
    // The probes stand 0.3 from the true curve, just more than the 0.25 that flattening may stray,
    // so a permitted error cannot flip an answer.
    EXPECT_FALSE(ellipse.HitTest(CZRPoint(50, -0.3)));
    EXPECT_TRUE(ellipse.HitTest(CZRPoint(99.7, 25)));
    // 45 degrees along the ellipse: the point at parameter t = pi / 4 lies on it.
    const double x = 50 + 50 * std::cos(M_PI / 4);
    const double y = 25 + 25 * std::sin(M_PI / 4);
    EXPECT_TRUE(ellipse.HitTest(CZRPoint(x - 0.3, y - 0.3)));
    EXPECT_FALSE(ellipse.HitTest(CZRPoint(x + 0.3, y + 0.3)));

    CZRDPath bezier(0, CZRDPath::kOutline, true);
    bezier.AddBezier(0, 0, 0, 100, 100, 100, 100, 0);
    const CZRRect b = bezier.GetBounds();
    // The curve's y is 300 t (1 - t), which peaks at 75 for t = 0.5, while the control points lie
    // at 100. The left and right edges are compared exactly because they are the curve's own end
    // points.
    EXPECT_NEAR(b.bottom, 75, 0.25);  // the curve's lowest point, not its control points
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.right, 100);
}

TEST(Path, ArcsRunClockwiseFromTheStartRayInDegrees) {
    //   the quarter from 0 to 90 degrees of the circle in (0, 0, 100, 100): from (100, 50)
    //   down to (50, 100)
    CZRDPath path(2, CZRDPath::kOutline, true);
    path.AddArc(0, 0, 100, 100, 0, 90);
    // Read before the hit tests, so the pen is not in these bounds yet. The tiny tolerance absorbs
    // rounding in the sines and cosines.
    EXPECT_TRUE(SameRect(path.GetBounds(), 50, 50, 100, 100, 1e-9));
    // As y grows downwards, the 45 degree point is about (85.4, 85.4). Its mirror image at (85.4,
    // 14.6) would be hit only if the arc ran the other way round.
    EXPECT_TRUE(path.HitTest(CZRPoint(50 + 50 * std::cos(M_PI / 4), 50 + 50 * std::sin(M_PI / 4))));
    EXPECT_FALSE(
        path.HitTest(CZRPoint(50 + 50 * std::cos(M_PI / 4), 50 - 50 * std::sin(M_PI / 4))));
}

TEST(Path, NonFiniteOrHugeCoordinatesNeitherHangNorSpoilTheBounds) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    CZRDPath path(1, CZRDPath::kArea, false);
    EXPECT_EQ(path.AddLine(nan, 0, 1, 1), CZRDPath::kInvalidParameter);
    EXPECT_EQ(path.AddEllipse(0, 0, inf, 1), CZRDPath::kInvalidParameter);
    // One bad point rejects the whole call: the finite first point must not be left behind, or the
    // path would not be empty below.
    const CZRPoint points[] = {{0, 0}, {inf, 0}};
    EXPECT_EQ(path.AddLines(points, 2), CZRDPath::kInvalidParameter);
    EXPECT_EQ(path.GetLastStatus(), CZRDPath::kInvalidParameter);
    EXPECT_TRUE(path.IsEmpty());
    EXPECT_TRUE(SameRect(path.GetBounds(), 0, 0, 0, 0));
    EXPECT_FALSE(path.HitTest(CZRPoint(nan, 0)));

    // Huge but finite input is accepted. A sweep of 1e6 degrees is over 2,700 turns, so the work
    // must stay limited whatever the sweep and size, and the bounds must not overflow to infinity.
    EXPECT_EQ(path.AddArc(-1e300, -1e300, 1e300, 1e300, 0, 1e6), CZRDPath::kOk);
    EXPECT_EQ(path.AddBezier(0, 0, 1e300, -1e300, -1e300, 1e300, 1, 1), CZRDPath::kOk);
    const CZRRect bounds = path.GetBounds();
    EXPECT_TRUE(std::isfinite(bounds.left) && std::isfinite(bounds.bottom));
}

// The measuring graphics is a global setting that points at a member of this fixture. It has to be
// cleared again before the member is destroyed, and the test without a painter below relies on
// finding none set.
class PathText : public ::testing::Test {
protected:
    void SetUp() override { hmp::drawing::SetTextMeasuringGraphics(&painter_); }
    void TearDown() override { hmp::drawing::SetTextMeasuringGraphics(nullptr); }
    hmp::test::CKVRecordingGraphics painter_;
    CKVFont font_{u"Arial", 10.0};
};

// The expected bounds are absolute edges that include the corner at (10, 20). The height matters
// only when the limit is on.
struct TextCase {
    const char* name;
    std::u16string text;
    double width, height;
    int32_t flags;
    bool limit;
    CZRRect bounds;
};

class PathTextBox : public PathText, public ::testing::WithParamInterface<TextCase> {};

//   each character 6 wide, each line 12 high; the box's corner at (10, 20)
TEST_P(PathTextBox, TheBoxIsWhatThePainterLaysTheTextOutIn) {
    const TextCase& c = GetParam();
    CZRDPath path(1, CZRDPath::kArea, false);
    EXPECT_EQ(path.AddTextBox(c.text, font_, 10, 20, c.width, c.height, c.flags, c.limit),
              CZRDPath::kOk);
    const CZRRect& e = c.bounds;
    EXPECT_TRUE(SameRect(path.GetBounds(), e.left, e.top, e.right, e.bottom))
        << path.GetBounds().right << " " << path.GetBounds().bottom;
}

// A width of zero or less means no wrapping: "Hello" is 5 x 6 = 30 wide, so the right edge is 40.
// With the limit on, only whole lines that fit the height count: 20 holds one line and ends at 32,
// 24 holds two and ends at 44, and without the limit all three end at 56. Unwrapped, 11 characters
// take 66 and pass the given width of 45. In a width of 25 four characters fit, so ten make three
// lines, the widest 24.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathTextBox,
    ::testing::Values(
        // No width: the natural box.
        TextCase{"natural", u"Hello", 0, 50, 0, true, {10, 20, 40, 32}},
        TextCase{"natural_two_lines", u"Hi\nthere", -5, 0, 0, true, {10, 20, 40, 44}},
        // "aaa bbb ccc" in 30: three lines of 18.
        TextCase{"wrapped_unlimited", u"aaa bbb ccc", 30, 20, 0, false, {10, 20, 28, 56}},
        TextCase{"wrapped_limited", u"aaa bbb ccc", 30, 20, 0, true, {10, 20, 28, 32}},
        TextCase{"two_lines_fit", u"aaa bbb ccc", 30, 24, 0, true, {10, 20, 28, 44}},
        TextCase{"no_wrap_flag", u"aaa bbb ccc", 45, 100, 0x1000, true, {10, 20, 76, 32}},
        // A word wider than the box breaks anywhere.
        TextCase{"long_word", u"abcdefghij", 25, 100, 0, true, {10, 20, 34, 56}}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain test and not the fixture, so no painter is installed. The call must report this and
// leave the path untouched instead of adding a guessed box.
TEST(PathTextWithoutPainter, NoMeasuringGraphicsAddsNothing) {
    CZRDPath path(1, CZRDPath::kArea, false);
    EXPECT_EQ(path.AddTextBox(u"Hello", CKVFont(u"Arial", 10.0), 0, 0, 0, 0, 0, true),
              CZRDPath::kNoMeasuringGraphics);
    EXPECT_TRUE(path.IsEmpty());
}

}  // namespace
