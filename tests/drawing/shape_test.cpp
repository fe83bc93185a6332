// Shape primitives (records, setters, point access, stored form, cloning, path building), their
// geometry tests, and figures (chaining, closing, painting, hit tests, stored form, undo).

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "drawing/shape_geometry.h"
#include "shape_fixture.h"
#include "tests/support/recording_graphics.h"
#include "ui/graphics/brush.h"
#include "ui/graphics/line_end.h"
#include "ui/graphics/pen.h"

namespace hmp::drawing::test {
namespace {

namespace geo = hmp::drawing::shape_geometry;
using hmp::test::CKVRecordingGraphics;
// Pins down shape primitives, their geometry helpers and figures by exact values. Shapes are
// created and changed inside InBracket and mostly checked after it; the undo test also relies on
// where one bracket ends and the next begins. State is compared through stored bytes: Stored
// builds the expected record of a primitive, Store gives the actual one, and Numbers turns a
// record back into doubles. Painting is checked as a list of calls on a recording graphics object,
// so no pixels are involved, and geometry answers come from tables of labelled cases.
constexpr double kPi = std::numbers::pi;

// The object part of an unparented object, then the numbers.
Bytes Stored(std::vector<double> numbers) {
    // The record is four bytes for the parent followed by eight for each number, so a line takes 4
    // + 4 * 8 = 36 bytes. Numbers relies on the same layout when it skips the first four.
    ByteWriter writer;
    writer.I32(-1);
    for (double v : numbers) {
        writer.F64(v);
    }
    return writer.bytes;
}

// --- Primitives ---

struct PrimitiveCase {
    const char* what;
    // The table is built before any kernel exists, so a case carries a factory and not a shape.
    // The test calls it inside a bracket of its own kernel.
    std::function<CZRDShape*(ShapeKernel&)> make;
    // Rectangles and arcs report (0, 0) for both ends, while an ellipse reports its origin and the
    // opposite corner of its box.
    CZRPoint start;
    CZRPoint end;
    // Numbers in stored order. Rectangles and arcs store left, top, right, bottom, and the arc
    // adds start and sweep; an ellipse stores x, y, width, height.
    std::vector<double> stored;
    bool ends_settable;  // SetStartPoint / SetEndPoint move the points
};

class Primitive : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(Primitive, StoresNormalisesAndAnswersItsPoints) {
    const PrimitiveCase& c = GetParam();
    ShapeKernel k;
    CZRDShape* shape = nullptr;
    k.InBracket([&] { shape = c.make(k); });
    ASSERT_NE(shape, nullptr);
    // Exact comparison is fine here, since the coordinates in the table and the sums made from
    // them are all exact in binary.
    EXPECT_EQ(shape->GetStartPoint().x, c.start.x);
    EXPECT_EQ(shape->GetStartPoint().y, c.start.y);
    EXPECT_EQ(shape->GetEndPoint().x, c.end.x);
    EXPECT_EQ(shape->GetEndPoint().y, c.end.y);
    EXPECT_EQ(Store(*shape), Stored(c.stored));

    // Loading writes the record as stored; storing again gives the same bytes.
    CZRDShape* loaded = nullptr;
    // The type descriptor yields an object of the same concrete class, though the test only knows
    // the base class.
    k.InBracket([&] { loaded = k.Make<CZRDShape>(shape->GetTypeDescriptor()); });
    // The archive is given a pointer into this vector, so the vector has to be a named object that
    // lives until loading is done.
    Bytes bytes = Store(*shape);
    CZRArch in(bytes.data(), bytes.size(), true);
    k.InBracket([&] { loaded->Serialize(in); });
    // The bytes are compared only after the archive reports that reading went through.
    EXPECT_FALSE(in.IsFailed());
    EXPECT_EQ(Store(*loaded), bytes);

    // Both setters are called on every primitive, also on those whose ends cannot be moved.
    k.InBracket([&] {
        shape->SetStartPoint(CZRPoint(9, 8));
        shape->SetEndPoint(CZRPoint(7, 6));
    });
    if (c.ends_settable) {
        EXPECT_EQ(shape->GetStartPoint().x, 9);
        EXPECT_EQ(shape->GetStartPoint().y, 8);
        EXPECT_EQ(shape->GetEndPoint().x, 7);
        EXPECT_EQ(shape->GetEndPoint().y, 6);
    } else {
        // Comparing the whole record shows that the ignored setters changed no other number
        // either.
        EXPECT_EQ(Store(*shape), Stored(c.stored));
    }
}

// Normalising can be followed in the numbers: corners (5, 1) and (2, 4) become 2, 1, 5, 4, and a
// width of -0.5 from x = 0.75 gives left 0.25 and right 0.75. The arc's box, 1 wide and 0.5 high
// to the left of and above (1, 1), becomes 0, 0.5, 1, 1 while its angles stay 3 and -2. The
// ellipse keeps its negative width, so its end point lies left of its start.
INSTANTIATE_TEST_SUITE_P(
    Cases, Primitive,
    ::testing::Values(
        PrimitiveCase{"LineKeepsItsPoints",
                      [](ShapeKernel& k) { return k.Line(0.5, 0.25, -1, 2); },
                      {0.5, 0.25},
                      {-1, 2},
                      {0.5, 0.25, -1, 2},
                      true},
        PrimitiveCase{"RectangleFromCornersIsNormalised",
                      [](ShapeKernel& k) {
                          // SetCorners is called directly, because the kernel's Rectangle helper
                          // goes through SetBox.
                          return k.Make<CZRDShapeRectangle>(ZR_CLASS_ID(CZRDShapeRectangle))
                              ->SetCorners(CZRPoint(5, 1), CZRPoint(2, 4));
                      },
                      {0, 0},
                      {0, 0},
                      {2, 1, 5, 4},
                      false},
        PrimitiveCase{"RectangleWithNegativeWidthIsNormalised",
                      [](ShapeKernel& k) { return k.Rectangle(0.75, 0.5, -0.5, 0.25); },
                      {0, 0},
                      {0, 0},
                      {0.25, 0.5, 0.75, 0.75},
                      false},
        PrimitiveCase{"EllipseKeepsANegativeWidth",
                      [](ShapeKernel& k) { return k.Ellipse(0.75, 0.5, -0.5, 0.25); },
                      {0.75, 0.5},
                      {0.25, 0.75},
                      {0.75, 0.5, -0.5, 0.25},
                      false},
        PrimitiveCase{"ArcIsNormalisedAndKeepsItsAngles",
                      [](ShapeKernel& k) { return k.Arc(1, 1, -1, -0.5, 3, -2); },
                      {0, 0},
                      {0, 0},
                      {0, 0.5, 1, 1, 3, -2},
                      false},
        PrimitiveCase{"BezierKeepsStartControlsEnd",
                      [](ShapeKernel& k) {
                          return k.Bezier(CZRPoint(1, 2), CZRPoint(3, 4), CZRPoint(5, 6),
                                          CZRPoint(7, 8));
                      },
                      {1, 2},
                      {7, 8},
                      {1, 2, 3, 4, 5, 6, 7, 8},
                      true}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(ShapePrimitive, BezierControlPointsSitBetweenStartAndEnd) {
    ShapeKernel k;
    CZRDShapeBezier* curve = nullptr;
    k.InBracket(
        [&] { curve = k.Bezier(CZRPoint(1, 2), CZRPoint(3, 4), CZRPoint(5, 6), CZRPoint(7, 8)); });
    // One coordinate from each control point is enough to notice the two being swapped, or x and y
    // being mixed up.
    EXPECT_EQ(curve->GetControlPoint1().x, 3);
    EXPECT_EQ(curve->GetControlPoint2().y, 6);
    k.InBracket([&] {
        curve->SetControlPoint1(CZRPoint(-3, -4));
        curve->SetControlPoint2(CZRPoint(-5, -6));
    });
    // The record runs start, control 1, control 2, end. Only the middle four numbers may change;
    // 1, 2 and 7, 8 stay.
    EXPECT_EQ(Store(*curve), Stored({1, 2, -3, -4, -5, -6, 7, 8}));
}

TEST(ShapePrimitive, LoadingKeepsAnUnnormalisedRectangleAsStored) {
    ShapeKernel k;
    CZRDShapeRectangle* rect = nullptr;
    k.InBracket([&] { rect = k.Make<CZRDShapeRectangle>(ZR_CLASS_ID(CZRDShapeRectangle)); });
    // Left is greater than right and top greater than bottom. Through SetCorners these corners
    // would become 2, 1, 5, 4; loading must leave them alone, or a file would change merely by
    // being opened and saved.
    Bytes bytes = Stored({5, 4, 2, 1});
    CZRArch in(bytes.data(), bytes.size(), true);
    k.InBracket([&] { rect->Serialize(in); });
    EXPECT_EQ(Store(*rect), bytes);
}

// Records that differ in one number's ninth decimal place differ.
TEST(ShapePrimitive, RecordsCompareExactly) {
    // Far above the rounding of a double near 0.5, yet small enough that a comparison with a
    // common tolerance would call the records equal.
    const double d = 1e-9;
    // The pairs are held through the base class, so IsEqual and CopyFrom are reached the way code
    // without knowledge of the concrete record reaches them.
    struct Pair {
        std::unique_ptr<CZRStateUndoObjectData> a;
        std::unique_ptr<CZRStateUndoObjectData> b;
    };
    std::vector<Pair> pairs;
    {
        auto a = std::make_unique<CZRDShapeLineProp>();
        auto b = std::make_unique<CZRDShapeLineProp>();
        // Both records get a nonzero end, so the difference is tested beside a value of ordinary
        // size and not only against zero.
        a->end = CZRPoint(0.5, 0.5);
        b->end = CZRPoint(0.5, 0.5 + d);
        pairs.push_back({std::move(a), std::move(b)});
    }
    {
        auto a = std::make_unique<CZRDShapeRectangleProp>();
        auto b = std::make_unique<CZRDShapeRectangleProp>();
        // In this pair and those after it only one field of the second record is set, so a field
        // left out of IsEqual would show.
        b->rect.right = d;
        pairs.push_back({std::move(a), std::move(b)});
    }
    {
        auto a = std::make_unique<CZRDShapeEllipseProp>();
        auto b = std::make_unique<CZRDShapeEllipseProp>();
        b->height = d;
        pairs.push_back({std::move(a), std::move(b)});
    }
    {
        auto a = std::make_unique<CZRDShapeArcProp>();
        auto b = std::make_unique<CZRDShapeArcProp>();
        b->sweep = d;
        pairs.push_back({std::move(a), std::move(b)});
    }
    {
        auto a = std::make_unique<CZRDShapeBezierProp>();
        auto b = std::make_unique<CZRDShapeBezierProp>();
        b->control2.x = d;
        pairs.push_back({std::move(a), std::move(b)});
    }
    for (size_t i = 0; i < pairs.size(); ++i) {
        // Adds the pair's index to a failure: 0 line, 1 rectangle, 2 ellipse, 3 arc, 4 curve.
        SCOPED_TRACE(i);
        EXPECT_FALSE(pairs[i].a->IsEqual(*pairs[i].b));
        // Copying must carry over the very field that differed, which the second comparison then
        // confirms.
        pairs[i].b->CopyFrom(*pairs[i].a);
        EXPECT_TRUE(pairs[i].a->IsEqual(*pairs[i].b));
    }
}

TEST(ShapePrimitive, AnArcsCloneHasItsGeometryANewIdAndNoParent) {
    ShapeKernel k;
    CZRDShapeArc* arc = nullptr;
    CZRDShape* clone = nullptr;
    k.InBracket([&] {
        arc = k.Arc(0.1, 0.2, 0.5, 0.25, 1.5, -2.5);
        // The line serves only as some parent for the arc.
        arc->SetParent(k.Line(0, 0, 1, 1));
    });
    // Shows that the parent was really set; otherwise the null parent of the clone below would
    // prove nothing.
    ASSERT_NE(arc->GetParent(), nullptr);
    k.InBracket([&] { clone = arc->Clone(); });
    // Clone returns the base class, so the cast also proves that the clone is an arc.
    auto* copy = dynamic_cast<CZRDShapeArc*>(clone);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->GetID(), arc->GetID());
    EXPECT_EQ(copy->GetParent(), nullptr);
    EXPECT_TRUE(copy->GetRect().IsEqual(arc->GetRect()));
    EXPECT_EQ(copy->GetStartAngle(), 1.5);
    EXPECT_EQ(copy->GetSweepAngle(), -2.5);
}

TEST(ShapePrimitive, EveryPrimitiveClonesItsOwnClassAndGeometry) {
    ShapeKernel k;
    std::vector<CZRDShape*> shapes;
    std::vector<CZRDShape*> clones;
    k.InBracket([&] {
        // The ellipse has a negative width on purpose: a clone that normalised its box would store
        // different bytes.
        shapes = {k.Line(0.1, 0.2, 0.3, 0.4), k.Rectangle(0.1, 0.2, 0.3, 0.4),
                  k.Ellipse(0.1, 0.2, -0.3, 0.4), k.Arc(0.1, 0.2, 0.3, 0.4, 1, 2),
                  k.Bezier(CZRPoint(1, 2), CZRPoint(3, 4), CZRPoint(5, 6), CZRPoint(7, 8))};
        for (CZRDShape* shape : shapes) {
            clones.push_back(shape->Clone());
        }
    });
    for (size_t i = 0; i < shapes.size(); ++i) {
        ASSERT_NE(clones[i], nullptr);
        // Bytes alone are not enough, because the stored form does not name the class: a line and
        // an ellipse both store four doubles.
        EXPECT_EQ(clones[i]->GetTypeDescriptor(), shapes[i]->GetTypeDescriptor());
        EXPECT_EQ(Store(*clones[i]), Store(*shapes[i]));
    }
}

// Points scale by (sx, sy); the arc's angles go through in radians.
TEST(ShapePrimitive, AddToPathScalesPointsButNotArcAngles) {
    ShapeKernel k;
    std::vector<CZRDShape*> shapes;
    k.InBracket([&] {
        shapes = {k.Line(0.1, 0.2, 0.3, 0.4), k.Rectangle(0.1, 0.2, 0.3, 0.4),
                  k.Ellipse(0.1, 0.2, -0.3, 0.4), k.Arc(0.1, 0.2, 0.3, 0.4, 1, -2),
                  k.Bezier(CZRPoint(0.1, 0.2), CZRPoint(0.3, 0.4), CZRPoint(0.5, 0.6),
                           CZRPoint(0.7, 0.8))};
    });
    CKVRecordingGraphics g;
    for (CZRDShape* shape : shapes) {
        shape->AddToPath(&g, 100, 10);
        // A null graphics object is accepted and ignored. The list of names below would show any
        // extra call on the recorder.
        shape->AddToPath(nullptr, 100, 10);  // nothing, no crash
    }
    ASSERT_EQ(g.Names(), (std::vector<std::string>{"AddLine", "AddRectangle", "AddEllipse",
                                                   "AddArc", "AddBezier"}));
    // The assertion leaves only this lambda when the sizes differ, which is enough to keep the
    // loop from reading past the shorter list. The tolerance absorbs products and differences of
    // decimals such as 0.1 and 0.3, which have no exact binary form.
    auto near = [](const std::vector<double>& got, const std::vector<double>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i], want[i], 1e-12) << i;
        }
    };
    near(g.calls[0].args, {10, 2, 30, 4});
    // The rectangle is stored by its sides but drawn by its size: (0.4 - 0.1) * 100 gives the
    // width 30, and (0.6 - 0.2) * 10 the height 4.
    near(g.calls[1].args, {10, 2, 30, 4});
    // The negative width goes through to the graphics call unchanged in sign.
    near(g.calls[2].args, {10, 2, -30, 4});
    // With scales of 100 and 10 any scaling of the angles would show; 1 and -2 arrive as they are.
    near(g.calls[3].args, {10, 2, 30, 4, 1, -2});
    near(g.calls[4].args, {10, 2, 30, 4, 50, 6, 70, 8});
}

// --- Geometry ---

TEST(ShapeGeometry, ArcCoversTheDirectionsItIsDrawnThrough) {
    struct Case {
        double start, sweep, angle;
        bool covered;
    };
    // Angles compare modulo a full turn. For start 3 and sweep 3 the direction -pi/2 counts as
    // 4.71, which lies in 3 to 6, while 0 counts as 6.28 and lies outside. With sweep -3 the range
    // is 0 to 3, so 0.5 is covered and -1, that is 5.28, is not. A sweep of a full turn either way
    // covers everything, and a zero sweep still covers its own start.
    const Case cases[] = {
        {0, kPi / 2, kPi / 4, true},
        {0, kPi / 2, -kPi / 4, false},
        {0, -kPi / 2, -kPi / 4, true},  // negative sweeps turn anticlockwise on screen
        {0, -kPi / 2, kPi / 4, false},
        {kPi / 2, kPi, kPi, true},  // past pi: from the bottom over the left to the top
        {kPi / 2, kPi, 0, false},
        {kPi / 2, kPi, -kPi / 2 + 1e-3, false},
        {3, 3, -kPi / 2, true},  // 3 .. 6 wraps past pi
        {3, 3, 0, false},
        {3, -3, 0.5, true},
        {3, -3, -1, false},
        {1, 2 * kPi, -2.5, true},
        {-1, -2 * kPi, 2, true},
        {0, kPi / 2, kPi / 2, true},  // both ends belong
        {0, 0, 0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(geo::ArcContainsAngle(c.start, c.sweep, c.angle), c.covered)
            << c.start << " " << c.sweep << " " << c.angle;
    }
}

// Each answer beside the picture it belongs to; scales 100 x 100 unless said.
TEST(ShapeGeometry, OutlinesCrossingsAndRectangles) {
    ShapeKernel k;
    CZRDShapeLine* vertical = nullptr;
    CZRDShapeLine* diagonal = nullptr;
    CZRDShapeLine* down = nullptr;
    CZRDShapeLine* up = nullptr;
    CZRDShapeLine* dot = nullptr;
    CZRDShapeRectangle* rect = nullptr;
    CZRDShapeEllipse* ellipse = nullptr;
    CZRDShapeArc* quarter = nullptr;
    CZRDShapeBezier* monotonic = nullptr;
    CZRDShapeBezier* hump = nullptr;
    k.InBracket([&] {
        vertical = k.Line(0, 0, 0, 1);
        diagonal = k.Line(0, 0, 1, 1);
        down = k.Line(0, 0, 1, 1);  // ends on y = 100 ...
        up = k.Line(1, 1, 2, 0);    // ... where this one starts
        dot = k.Line(0.5, 0.5, 0.5, 0.5);
        rect = k.Rectangle(0.2, 0.2, 0.6, 0.6);  // 20..80 both ways
        ellipse = k.Ellipse(0, 0, 1, 1);
        quarter = k.Arc(0.2, 0.2, 0.6, 0.6, 0, kPi / 2);  // lower right quarter
        // y runs 0 -> 100 with its extremes at t = -0.067 and 1.067: one piece.
        monotonic = k.Bezier(CZRPoint(0, 0), CZRPoint(0, 0.1), CZRPoint(1, 0.9), CZRPoint(1, 1));
        // y runs 0 -> 112.5 -> 0: two pieces.
        hump = k.Bezier(CZRPoint(0, 0), CZRPoint(0.3, 1.5), CZRPoint(0.7, 1.5), CZRPoint(1, 0));
    });
    // IntersectsRect takes the frame as a rectangle, where HitTestOutline and CountCrossings take
    // two scales. The offset-frame cases use one starting at (100, 100).
    const CZRRect unit_frame(0, 0, 100, 100);
    struct Case {
        const char* what;
        // An int, so that yes-or-no answers and crossing counts fit into the same table.
        int answer;
        int expected;
    };
    // An outline band reaches half its width to each side: with width 1, a point 0.4 off the
    // vertical line hits and one 0.6 off misses. Crossings are counted on the ray running left
    // from the point, and a segment ending on the ray counts. Rectangle tests differ by class: a
    // curve lying wholly inside the rectangle touches it, an arc lying wholly inside does not, and
    // an ellipse is judged by its box, so a rectangle in the box's empty corner touches it.
    const Case cases[] = {
        {"vertical line, 0.4 beside it, width 1",
         vertical->HitTestOutline(CZRPoint(0.4, 50), 100, 100, 1), 1},
        {"vertical line, 0.6 beside it", vertical->HitTestOutline(CZRPoint(0.6, 50), 100, 100, 1),
         0},
        {"vertical line, past its end", vertical->HitTestOutline(CZRPoint(0, 100.6), 100, 100, 1),
         0},
        {"diagonal, 0.4 below", diagonal->HitTestOutline(CZRPoint(50, 50.4), 100, 100, 1), 1},
        {"diagonal, 1 below", diagonal->HitTestOutline(CZRPoint(50, 51), 100, 100, 1), 0},
        {"rectangle centre", rect->HitTestOutline(CZRPoint(50, 50), 100, 100, 2), 0},
        {"rectangle left side", rect->HitTestOutline(CZRPoint(20.9, 50), 100, 100, 2), 1},
        {"rectangle just inside left", rect->HitTestOutline(CZRPoint(21.1, 50), 100, 100, 2), 0},
        {"rectangle right side", rect->HitTestOutline(CZRPoint(79.1, 50), 100, 100, 2), 1},
        {"rectangle top side", rect->HitTestOutline(CZRPoint(50, 19.1), 100, 100, 2), 1},
        {"rectangle bottom side", rect->HitTestOutline(CZRPoint(50, 80.9), 100, 100, 2), 1},
        {"rectangle beyond its corner", rect->HitTestOutline(CZRPoint(10, 20), 100, 100, 2), 0},
        {"ellipse rightmost point", ellipse->HitTestOutline(CZRPoint(99.6, 50), 100, 100, 1), 1},
        {"ellipse centre", ellipse->HitTestOutline(CZRPoint(50, 50), 100, 100, 1), 0},
        {"ellipse, 2:1 scale, bottom", ellipse->HitTestOutline(CZRPoint(100, 50.3), 200, 50, 1), 1},
        {"quarter arc at 45 degrees",
         quarter->HitTestOutline(CZRPoint(50 + 30 * std::cos(kPi / 4), 50 + 30 * std::sin(kPi / 4)),
                                 100, 100, 1),
         1},
        {"quarter arc's circle at 135 degrees",
         quarter->HitTestOutline(CZRPoint(50 - 30 * std::cos(kPi / 4), 50 + 30 * std::sin(kPi / 4)),
                                 100, 100, 1),
         0},
        {"crossings: line ending on the ray", down->CountCrossings(CZRPoint(150, 100), 100, 100),
         1},
        {"crossings: two segments meeting on the ray",
         down->CountCrossings(CZRPoint(150, 100), 100, 100) +
             up->CountCrossings(CZRPoint(150, 100), 100, 100),
         2},
        {"crossings: line right of the point", down->CountCrossings(CZRPoint(40, 50), 100, 100), 0},
        {"crossings: rectangle inside", rect->CountCrossings(CZRPoint(30, 70), 100, 100), 1},
        {"crossings: rectangle outside", rect->CountCrossings(CZRPoint(10, 70), 100, 100), 0},
        {"crossings: ellipse inside", ellipse->CountCrossings(CZRPoint(90, 50), 100, 100), 1},
        {"crossings: ellipse corner", ellipse->CountCrossings(CZRPoint(95, 95), 100, 100), 0},
        {"crossings: quarter arc left of the point",
         quarter->CountCrossings(CZRPoint(95, 60), 100, 100), 1},
        {"crossings: quarter arc, above it", quarter->CountCrossings(CZRPoint(95, 40), 100, 100),
         0},
        {"crossings: monotonic curve", monotonic->CountCrossings(CZRPoint(60, 50), 100, 100), 1},
        {"crossings: monotonic curve right of the point",
         monotonic->CountCrossings(CZRPoint(40, 50), 100, 100), 0},
        {"crossings: hump, both sides", hump->CountCrossings(CZRPoint(100, 50), 100, 100), 2},
        {"crossings: hump, left side only", hump->CountCrossings(CZRPoint(50, 50), 100, 100), 1},
        {"curve outline at its start", hump->HitTestOutline(CZRPoint(0.4, 0), 100, 100, 1), 1},
        {"curve outline at its top", hump->HitTestOutline(CZRPoint(50, 112.3), 100, 100, 1), 1},
        {"curve outline, inside the hump", hump->HitTestOutline(CZRPoint(50, 100), 100, 100, 1), 0},
        {"rect: around the whole curve",
         hump->IntersectsRect(CZRRect(-10, -10, 110, 130), unit_frame), 1},
        {"rect: across the curve's top, ends outside",
         hump->IntersectsRect(CZRRect(40, 100, 60, 130), unit_frame), 1},
        {"rect: inside the hump", hump->IntersectsRect(CZRRect(40, 40, 60, 60), unit_frame), 0},
        {"rect: around the whole arc", quarter->IntersectsRect(CZRRect(0, 0, 100, 100), unit_frame),
         0},
        {"rect: across the arc", quarter->IntersectsRect(CZRRect(70, 65, 90, 75), unit_frame), 1},
        {"rect: across the arc's missing quarter",
         quarter->IntersectsRect(CZRRect(10, 25, 30, 35), unit_frame), 0},
        {"rect: over the arc in an offset frame",
         quarter->IntersectsRect(CZRRect(170, 165, 190, 175), CZRRect(100, 100, 200, 200)), 1},
        {"rect: line crossing it", diagonal->IntersectsRect(CZRRect(40, 45, 60, 55), unit_frame),
         1},
        {"rect: line beside it", diagonal->IntersectsRect(CZRRect(60, 10, 90, 40), unit_frame), 0},
        {"rect: zero-length line outside", dot->IntersectsRect(CZRRect(0, 0, 40, 40), unit_frame),
         0},
        {"rect: zero-length line inside", dot->IntersectsRect(CZRRect(40, 40, 60, 60), unit_frame),
         1},
        {"rect: line in an offset frame",
         vertical->IntersectsRect(CZRRect(95, 140, 105, 160), CZRRect(100, 100, 200, 200)), 1},
        {"rect: above the rectangle", rect->IntersectsRect(CZRRect(80, 0, 90, 10), unit_frame), 0},
        {"rect: overlapping the rectangle",
         rect->IntersectsRect(CZRRect(79, 79, 90, 90), unit_frame), 1},
        {"rect: ellipse's box", ellipse->IntersectsRect(CZRRect(95, 95, 99, 99), unit_frame), 1},
    };
    // The answers were worked out while the table was built, so a failure points here and the
    // label tells which call it was.
    for (const Case& c : cases) {
        EXPECT_EQ(c.answer, c.expected) << c.what;
    }
}

TEST(ShapeGeometry, CurveBoundsTakeTwentySamplesAndNeverShrink) {
    // Each control point sits on its end point, so both coordinates follow 3t^2 - 2t^3. They never
    // turn back, and the first and last samples give the extremes.
    const CZRPoint curve[4] = {CZRPoint(0, 0), CZRPoint(0, 0), CZRPoint(1, 1), CZRPoint(1, 1)};
    const CZRRect frame(10, 20, 110, 120);
    CZRPoint mapped[4];
    for (int i = 0; i < 4; ++i) {
        // ExtendBounds gets the curve in fractions together with the frame, but BezierPoint gets
        // no frame, so the points are mapped first to find the expected sample.
        mapped[i] = geo::MapIntoFrame(curve[i], frame);
    }
    ShapeKernel k;
    CZRDShapeBezier* bezier = nullptr;
    k.InBracket([&] { bezier = k.Bezier(curve[0], curve[1], curve[2], curve[3]); });

    CZRRect bounds;
    // The bounds start as the single point (60, 70) within the frame, so every side has to move
    // outwards.
    bounds.left = bounds.right = 60;
    bounds.top = bounds.bottom = 70;
    bezier->ExtendBounds(bounds, frame);
    EXPECT_EQ(bounds.left, 10);
    EXPECT_EQ(bounds.top, 20);
    // The last sample is t = 0.95: the end point (110, 120) is never reached.
    const CZRPoint last = geo::BezierPoint(mapped, 0.95);
    // At t = 0.95 the curve is at 0.99275 of the way, so the right side ends at 109.275 and the
    // bottom at 119.275.
    EXPECT_NEAR(bounds.right, last.x, 1e-9);
    EXPECT_NEAR(bounds.bottom, last.y, 1e-9);
    EXPECT_LT(bounds.right, 110);

    // These bounds already enclose the curve, so a version that replaced them instead of extending
    // them would pull the sides in.
    CZRRect wide;
    wide.left = -5;
    wide.top = -5;
    wide.right = 500;
    wide.bottom = 500;
    bezier->ExtendBounds(wide, frame);
    EXPECT_EQ(wide.left, -5);
    EXPECT_EQ(wide.top, -5);
    EXPECT_EQ(wide.right, 500);
    EXPECT_EQ(wide.bottom, 500);
}

// Huge and non-finite curves answer instead of walking or bisecting for ever.
TEST(ShapeGeometry, DegenerateCurvesAnswer) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Finite numbers, but so large that a step count derived from the curve's length would be
    // enormous.
    const CZRPoint huge[4] = {CZRPoint(0, 0), CZRPoint(1e300, -1e300), CZRPoint(-1e300, 1e300),
                              CZRPoint(1e300, 1e300)};
    const CZRPoint broken[4] = {CZRPoint(0, 0), CZRPoint(inf, 0), CZRPoint(nan, 1), CZRPoint(1, 1)};
    for (const CZRPoint* curve : {huge, broken}) {
        // The results of these three calls are dropped on purpose: the point is that each call
        // returns.
        geo::BezierHitsOutline(curve, CZRPoint(5, 5), 1);
        geo::BezierCrossings(curve, CZRPoint(5, 5));
        geo::BezierTouchesRect(curve, CZRRect(1, 1, 10, 10));
    }
    EXPECT_TRUE(geo::BezierHitsOutline(huge, CZRPoint(0, 0), 1));  // its start
    // The point equals the curve's first point, as in the line above, yet a curve with non-finite
    // control points is not hit at all.
    EXPECT_FALSE(geo::BezierHitsOutline(broken, CZRPoint(0, 0), 1));
    // The ray at y = 0.5 passes between the two finite ends, at y = 0 and y = 1, and still counts
    // nothing.
    EXPECT_EQ(geo::BezierCrossings(broken, CZRPoint(5, 0.5)), 0);
}

// --- Figures ---

std::vector<double> Numbers(const CZRDShape* shape) {
    // Store takes a reference that is not const because one Serialize both reads and writes; the
    // cast lets callers pass what a const pointer gives them.
    Bytes bytes = Store(const_cast<CZRDShape&>(*shape));
    std::vector<double> numbers;
    // Starts after the four parent bytes. The result makes sense only for primitives, as a
    // figure's record also holds a flag, a count and ids.
    for (size_t at = 4; at + 8 <= bytes.size(); at += 8) {
        double v = 0;
        // Copied byte by byte, since a double starting at offset 4 need not be aligned for direct
        // access.
        std::memcpy(&v, bytes.data() + at, 8);
        numbers.push_back(v);
    }
    return numbers;
}

TEST(ShapeFigure, AppendConnectsTheChainAndInsertClampsItsIndex) {
    ShapeKernel k;
    CZRDShapeFigure* figure = nullptr;
    CZRDShapeLine* first = nullptr;
    CZRDShapeLine* second = nullptr;
    k.InBracket([&] {
        figure = k.Figure();
        first = k.Line(0.5, 0.5, 1, 1);
        figure->AppendShape(first, CZRPoint(0.5, 0.5), CZRPoint(1, 1));
    });
    // Into an empty figure: no connecting line, the start point set.
    ASSERT_EQ(figure->GetShapeCount(), 1);
    EXPECT_EQ(figure->GetShape(0).Get(), first);
    EXPECT_EQ(figure->GetStartPoint().x, 0.5);

    // A figure ending at (0, 0) gets the line (0, 0)-(0.5, 0.5) before the appended one.
    CZRDShapeFigure* chain = nullptr;
    k.InBracket([&] {
        chain = k.Figure();
        // Inserting into an empty figure sets both of its end points, which gives the next append
        // an end at (0, 0) to connect from.
        chain->InsertShape(k.Line(-1, 0, 0, 0), CZRPoint(-1, 0), CZRPoint(0, 0), 0);
        second = k.Line(0.5, 0.5, 1, 1);
        chain->AppendShape(second, CZRPoint(0.5, 0.5), CZRPoint(1, 1));
    });
    ASSERT_EQ(chain->GetShapeCount(), 3);
    // The connecting line took index 1, so the appended shape itself is at index 2.
    EXPECT_EQ(Numbers(chain->GetShape(1).Get()), (std::vector<double>{0, 0, 0.5, 0.5}));
    EXPECT_EQ(chain->GetShape(2).Get(), second);
    EXPECT_EQ(chain->GetEndPoint().x, 1);
    EXPECT_EQ(chain->GetEndPoint().y, 1);

    // Index 7 of 3 appends and moves the end; index 0 moves the start; neither connects.
    CZRDShapeLine* tail = nullptr;
    CZRDShapeLine* head = nullptr;
    k.InBracket([&] {
        tail = k.Line(3, 3, 4, 4);
        // The figure ends at (1, 1) and the new line starts at (3, 3), a gap that AppendShape
        // would have bridged.
        chain->InsertShape(tail, CZRPoint(3, 3), CZRPoint(4, 4), 7);
        head = k.Line(-3, 0, -2, 0);
        chain->InsertShape(head, CZRPoint(-3, 0), CZRPoint(-2, 0), 0);
        // Null shapes are ignored altogether: the end points checked below are not (9, 9), and the
        // count is unaffected.
        chain->AppendShape(nullptr, CZRPoint(9, 9), CZRPoint(9, 9));
        chain->InsertShape(nullptr, CZRPoint(9, 9), CZRPoint(9, 9), 0);
    });
    // Three shapes plus tail and head; no connecting lines and no null entries.
    ASSERT_EQ(chain->GetShapeCount(), 5);
    EXPECT_EQ(chain->GetShape(4).Get(), tail);
    EXPECT_EQ(chain->GetShape(0).Get(), head);
    EXPECT_EQ(chain->GetEndPoint().x, 4);
    EXPECT_EQ(chain->GetStartPoint().x, -3);
    EXPECT_TRUE(chain->GetShape(5).IsNull());
    // An index out of range on either side gives an empty reference with id -1, not a failure, so
    // callers may ask before they check the count.
    EXPECT_EQ(chain->GetShape(5).GetObjectID(), -1);
    EXPECT_TRUE(chain->GetShape(-1).IsNull());
}

TEST(ShapeFigure, ClosingAddsALineOnlyWhenTheEndsDifferAndOnlyOnce) {
    ShapeKernel k;
    CZRDShapeFigure* open_ends = nullptr;
    CZRDShapeFigure* meeting = nullptr;
    CZRDShapeFigure* no_line = nullptr;
    k.InBracket([&] {
        open_ends = k.FigureOf({k.Line(0, 0, 1, 0), k.Line(1, 0, 1, 1)});
        // The second line returns to (0, 0), so the ends meet and even Close(true) has nothing to
        // add.
        meeting = k.FigureOf({k.Line(0, 0, 1, 0), k.Line(1, 0, 0, 0)});
        // Same shapes as open_ends, so the missing third line comes from the argument alone.
        no_line = k.FigureOf({k.Line(0, 0, 1, 0), k.Line(1, 0, 1, 1)});
        open_ends->Close(true);
        meeting->Close(true);
        no_line->Close(false);
    });
    ASSERT_EQ(open_ends->GetShapeCount(), 3);
    // The closing line runs from the figure's end to its start.
    EXPECT_EQ(Numbers(open_ends->GetShape(2).Get()), (std::vector<double>{1, 1, 0, 0}));
    EXPECT_EQ(open_ends->GetEndPoint().x, 1);  // the end point stays
    EXPECT_TRUE(open_ends->IsClosed());
    EXPECT_EQ(meeting->GetShapeCount(), 2);
    EXPECT_EQ(no_line->GetShapeCount(), 2);
    EXPECT_TRUE(no_line->IsClosed());

    // The ends still differ and a line is now asked for, but a closed figure stays as it is.
    // Closing twice therefore cannot add a second line.
    k.InBracket([&] { no_line->Close(true); });
    EXPECT_EQ(no_line->GetShapeCount(), 2);
}

TEST(ShapeFigure, PaintsClosedFilledAndOpenStrokedWithLineEnds) {
    ShapeKernel k;
    CZRDShapeFigure* closed = nullptr;
    CZRDShapeFigure* open = nullptr;
    CZRDShapeFigure* ellipse_first = nullptr;
    CZRDShapeFigure* empty = nullptr;
    k.InBracket([&] {
        closed = k.FigureOf({k.Line(0, 0, 1, 0), k.Line(1, 0, 1, 1)});
        closed->Close(true);
        open = k.FigureOf({k.Line(0, 0, 1, 0.5)});
        // Begins with an ellipse, for which the start has no line direction to follow.
        ellipse_first = k.FigureOf({k.Ellipse(0, 0, 1, 1), k.Line(1, 1, 2, 1)});
        empty = k.Figure();
    });
    const CKVPen pen(KV_COLOR(0xFF0000FFu), 2, hmp::ui::kPenSolid);
    // Width 0 stands for no outline: the closed figure is then filled and not stroked.
    const CKVPen no_pen(KV_COLOR(0xFF0000FFu), 0, hmp::ui::kPenSolid);
    const CKVBrush brush;

    CKVRecordingGraphics g;
    // Line ends of kind 1 are asked for at both ends, but a closed figure draws none. The third
    // AddLine is the line that closing added.
    closed->Paint(&g, 100, 100, pen, brush, 1, 1);
    EXPECT_EQ(g.Names(), (std::vector<std::string>{"BeginPath", "AddLine", "AddLine", "AddLine",
                                                   "EndFigure", "FillAndStrokePath"}));
    g.Clear();
    closed->Paint(&g, 100, 100, no_pen, brush, 1, 1);
    EXPECT_EQ(g.Names().back(), "FillPath");
    EXPECT_EQ(g.Count("StrokePath"), 0u);
    g.Clear();
    empty->Paint(&g, 100, 100, pen, brush, 1, 1);
    // Not even BeginPath is called, so an empty figure leaves the graphics object untouched.
    EXPECT_TRUE(g.calls.empty());

    // (0, 0)-(1, 0.5) at scale 100: the start end looks back along 26.6 degrees, the end one
    // along -153.4; both are truncated.
    EXPECT_EQ(open->LineEndAngle(true, 100, 100), 26);
    // The angle is atan2(-50, -100), about -153.43 degrees; truncation goes towards zero, where
    // rounding down would give -154.
    EXPECT_EQ(open->LineEndAngle(false, 100, 100), -153);
    // Without a direction to follow, the angle is 0.
    EXPECT_EQ(ellipse_first->LineEndAngle(true, 100, 100), 0);
    g.Clear();
    open->Paint(&g, 100, 100, pen, brush, 1, 2);
    // The expected calls are made by hand on a second recorder. DrawLineEnd is used for them too,
    // so the test checks where, at what angle and in which order the line ends are drawn, not what
    // they look like.
    CKVRecordingGraphics expected;
    expected.BeginPath();
    expected.AddLine(0, 0, 100, 50);
    expected.EndFigure(false);
    expected.StrokePath(pen);
    DrawLineEnd(expected, 0, 0, 1, 26, pen.color, pen);
    DrawLineEnd(expected, 100, 50, 2, -153, pen.color, pen);
    // Has to hold before the loop, which indexes both call lists together.
    ASSERT_EQ(g.Names(), expected.Names());
    for (size_t i = 0; i < g.calls.size(); ++i) {
        EXPECT_EQ(g.calls[i].args, expected.calls[i].args) << i << " " << g.calls[i].name;
    }

    // Unequal scales turn the direction as the line is drawn: (0, 0)-(200, 25).
    EXPECT_EQ(open->LineEndAngle(true, 200, 50),
              static_cast<int32_t>(std::atan2(25.0, 200.0) * 180 / kPi));
}

TEST(ShapeFigure, HitsInsideClosedFiguresAndOnEveryOutline) {
    ShapeKernel k;
    CZRDShapeFigure* triangle = nullptr;
    CZRDShapeFigure* open = nullptr;
    CZRDShapeFigure* empty = nullptr;
    CZRDShapeFigure* ring = nullptr;
    CZRDShapeFigure* square = nullptr;
    CZRDShapeFigure* diamond = nullptr;
    k.InBracket([&] {
        triangle = k.FigureOf({k.Line(0, 0, 1, 0), k.Line(1, 0, 0.5, 1)});
        triangle->Close(true);
        // As the rectangle tool makes them: four lines, top edge at 0.2, bottom at 0.8.
        square = k.FigureOf({k.Line(0.2, 0.2, 0.8, 0.2), k.Line(0.8, 0.2, 0.8, 0.8),
                             k.Line(0.8, 0.8, 0.2, 0.8), k.Line(0.2, 0.8, 0.2, 0.2)});
        square->Close(true);
        diamond = k.FigureOf({k.Line(0, 0.5, 0.5, 0), k.Line(0.5, 0, 1, 0.5),
                              k.Line(1, 0.5, 0.5, 1), k.Line(0.5, 1, 0, 0.5)});
        diamond->Close(true);
        // Same two lines as the triangle but left open, so the closed flag and the closing line
        // explain every difference in the answers.
        open = k.FigureOf({k.Line(0, 0, 1, 0), k.Line(1, 0, 0.5, 1)});
        empty = k.Figure();
        // Two ellipses, one inside the other: the crossing sum is 2 between them.
        ring = k.Figure();
        ring->AppendShape(k.Ellipse(0, 0, 1, 1), CZRPoint(0, 0), CZRPoint(1, 1));
        // Inserted and not appended: AppendShape would join (1, 1) to (0.25, 0.25) with a line,
        // and that line would add hits and crossings of its own.
        ring->InsertShape(k.Ellipse(0.25, 0.25, 0.5, 0.5), CZRPoint(0.25, 0.25),
                          CZRPoint(0.75, 0.75), 1);
        // Closed without a line, because a segment from one ellipse's corner to the other's would
        // disturb the count in the same way.
        ring->Close(false);
    });
    struct Case {
        const char* what;
        CZRDShapeFigure* figure;
        CZRPoint point;
        bool hit;
    };
    // A closed figure is hit where the number of crossings is odd, or on its outline. From (15,
    // 50) the ray crosses only the outer ellipse; from (50, 50) it crosses both and the point
    // counts as outside; (25.2, 50) hits through the outline band alone. The square and diamond
    // cases put the ray exactly on an edge or a corner, where a joint counted twice or an edge
    // counted once would flip the answer.
    const Case cases[] = {
        {"inside the closed triangle", triangle, {50, 30}, true},
        {"inside the open one", open, {50, 30}, false},
        {"on the open one's outline", open, {50, 0.2}, true},
        {"outside the triangle", triangle, {5, 80}, false},
        {"between the rings (sum 1)", ring, {15, 50}, true},
        {"on the inner ring (sum 2)", ring, {25.2, 50}, true},
        {"inside the inner ring (sum 2)", ring, {50, 50}, false},
        {"empty figure", empty, {0, 0}, false},
        // Rays along an edge or through a joint.
        {"level with the square's top, right of it", square, {90, 20}, false},
        {"level with the square's bottom, right of it", square, {90, 80}, false},
        {"level with the square's top, left of it", square, {10, 20}, false},
        {"inside the square", square, {50, 50}, true},
        {"the diamond's centre, level with two corners", diamond, {50, 50}, true},
        {"level with the diamond's corners, right of it", diamond, {105, 50}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.figure->HitTest(c.point, 100, 100, 1), c.hit) << c.what;
    }
    // The frame starts at (100, 100), so the first rectangle covers 0.45 to 0.55 across and 0.2 to
    // 0.3 down. That is inside the triangle without touching its outline.
    const CZRRect frame(100, 100, 200, 200);
    EXPECT_TRUE(triangle->IntersectsRect(CZRRect(145, 120, 155, 130), frame));  // inside it
    EXPECT_FALSE(open->IntersectsRect(CZRRect(145, 120, 155, 130), frame));
    // The top edge lies at y = 100 in this frame, between the rectangle's 95 and 105.
    EXPECT_TRUE(open->IntersectsRect(CZRRect(145, 95, 155, 105), frame));  // across its top
    EXPECT_FALSE(empty->IntersectsRect(CZRRect(0, 0, 1000, 1000), frame));
}

TEST(ShapeFigure, StoresItsFlagPointsAndShapeIds) {
    ShapeKernel k;
    CZRDShapeFigure* figure = nullptr;
    CZRDShapeFigure* empty = nullptr;
    CZRDShapeLine* a = nullptr;
    CZRDShapeLine* b = nullptr;
    k.InBracket([&] {
        a = k.Line(0, 0, 1, 0);
        b = k.Line(1, 0, 1, 1);
        figure = k.FigureOf({a, b});
        figure->Close(false);
        empty = k.Figure();
    });
    ByteWriter want;
    // The order is parent, closed flag, start point, end point, number of shapes, then one id for
    // each shape. Shapes are stored by reference; their geometry is in their own records.
    want.I32(-1).Bool(true).F64(0).F64(0).F64(1).F64(1).I32(2).I32(a->GetID()).I32(b->GetID());
    EXPECT_EQ(Store(*figure), want.bytes);

    // A shape no longer registered under its id is stored as -1.
    k.InBracket([&] { b->MarkDeleted(); });
    ByteWriter gone;
    // The count stays 2 and the slot is kept, so the remaining ids keep their positions.
    gone.I32(-1).Bool(true).F64(0).F64(0).F64(1).F64(1).I32(2).I32(a->GetID()).I32(-1);
    EXPECT_EQ(Store(*figure), gone.bytes);

    ByteWriter nothing;
    // An empty figure still writes both points, as zeros, and a count of 0.
    nothing.I32(-1).Bool(false).F64(0).F64(0).F64(0).F64(0).I32(0);
    EXPECT_EQ(Store(*empty), nothing.bytes);
}

TEST(ShapeFigure, ACloneHasItsOwnPrimitives) {
    ShapeKernel k;
    CZRDShapeFigure* figure = nullptr;
    CZRDShapeFigure* clone = nullptr;
    k.InBracket([&] {
        figure = k.FigureOf({k.Line(0, 0, 1, 0), k.Arc(0, 0, 1, 1, 0, 1)});
        figure->Close(true);
        // Cloned after closing, so the line that closing added has to be copied too.
        clone = figure->Clone();
    });
    ASSERT_NE(clone, nullptr);
    // An assertion that stops the test, since the loop uses the original's count to index the
    // clone.
    ASSERT_EQ(clone->GetShapeCount(), figure->GetShapeCount());
    EXPECT_TRUE(clone->IsClosed());
    for (int32_t i = 0; i < figure->GetShapeCount(); ++i) {
        // Different objects with equal bytes: changing a primitive of the clone cannot alter the
        // original.
        EXPECT_NE(clone->GetShape(i).Get(), figure->GetShape(i).Get());
        EXPECT_EQ(Store(*clone->GetShape(i).Get()), Store(*figure->GetShape(i).Get()));
    }
    EXPECT_EQ(clone->GetEndPoint().x, figure->GetEndPoint().x);
}

TEST(ShapeFigure, UndoingItsDeletionBringsBackItsPrimitives) {
    ShapeKernel k;
    CZRDShapeFigure* figure = nullptr;
    CZRDShapeLine* a = nullptr;
    CZRDShapeBezier* b = nullptr;
    k.InBracket([&] {
        a = k.Line(0, 0, 1, 0);
        b = k.Bezier(CZRPoint(1, 0), CZRPoint(1, 1), CZRPoint(0, 1), CZRPoint(0, 0.5));
        figure = k.FigureOf({a, b});
    });
    // A bracket of its own, so that one undo step takes back the deletion and not the creation.
    // Only the figure is marked; its primitives have to follow.
    k.InBracket([&] { figure->MarkDeleted(); });
    EXPECT_TRUE(figure->IsDeleted());
    EXPECT_TRUE(a->IsDeleted());
    EXPECT_TRUE(b->IsDeleted());

    ASSERT_TRUE(k.Undo().Undo());
    EXPECT_FALSE(figure->IsDeleted());
    EXPECT_FALSE(a->IsDeleted());
    EXPECT_FALSE(b->IsDeleted());
    // The list must come back with the same objects in the same order, and the curve with its
    // geometry, not just the deleted flags cleared.
    ASSERT_EQ(figure->GetShapeCount(), 2);
    EXPECT_EQ(figure->GetShape(1).Get(), b);
    EXPECT_EQ(b->GetControlPoint2().x, 0);

    ASSERT_TRUE(k.Undo().Redo());
    // Redo has to reach the primitives as well, not only the figure.
    EXPECT_TRUE(a->IsDeleted());
}

TEST(ShapeFigure, SurvivesAKernelLoadWithNewIds) {
    ShapeKernel k;
    CZRDShapeFigure* figure = nullptr;
    k.InBracket([&] {
        figure = k.FigureOf({k.Line(0, 0, 1, 0), k.Bezier(CZRPoint(1, 0), CZRPoint(1, 1),
                                                          CZRPoint(0, 1), CZRPoint(0, 0.5))});
        figure->Close(true);
    });
    const Bytes saved = k.Save();
    // Loading into the same kernel gives every loaded object a fresh id.
    ASSERT_TRUE(k.Load(saved));
    CZRDShapeFigure* copy = nullptr;
    // The first figure is still in the kernel after the load, so the copy is found as the figure
    // that is not the original.
    for (const auto& [id, object] : k.Objects().GetObjects()) {
        auto* candidate = dynamic_cast<CZRDShapeFigure*>(object);
        if (candidate && candidate != figure) {
            copy = candidate;
        }
    }
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->GetID(), figure->GetID());
    EXPECT_TRUE(copy->IsClosed());
    ASSERT_EQ(copy->GetShapeCount(), figure->GetShapeCount());
    for (int32_t i = 0; i < copy->GetShapeCount(); ++i) {
        CZRDShape* loaded = copy->GetShape(i).Get();
        // Fails if the shape ids in the file were not translated to the fresh ones.
        ASSERT_NE(loaded, nullptr) << i;
        EXPECT_NE(loaded, figure->GetShape(i).Get());
        // The copy must refer to the loaded primitives; keeping the saved ids would make both
        // figures share the originals.
        EXPECT_NE(copy->GetShape(i).GetObjectID(), figure->GetShape(i).GetObjectID());
        EXPECT_EQ(loaded->GetID(), copy->GetShape(i).GetObjectID());
        // An object's own id is not part of these bytes, so original and copy compare equal
        // despite their different ids.
        EXPECT_EQ(Store(*loaded), Store(*figure->GetShape(i).Get()));
    }
}

TEST(ShapeFigure, ADamagedShapeListFailsTheLoad) {
    ShapeKernel k;
    CZRDShapeFigure* figure = nullptr;
    k.InBracket([&] { figure = k.Figure(); });
    // A count far beyond the bytes that follow.
    ByteWriter damaged;
    // The count claims 2^30 shapes while a single id follows. Space reserved on the strength of
    // that count would run to gigabytes.
    damaged.I32(-1).Bool(false).F64(0).F64(0).F64(0).F64(0).I32(1 << 30).I32(5);
    CZRArch in(damaged.bytes.data(), damaged.bytes.size(), true);
    k.InBracket([&] { figure->Serialize(in); });
    // The failure is reported through the archive, which callers have to ask after loading.
    EXPECT_TRUE(in.IsFailed());
    // The one id that could be read is not kept either: a failed load leaves no partial list.
    EXPECT_EQ(figure->GetShapeCount(), 0);
}

}  // namespace
}  // namespace hmp::drawing::test
