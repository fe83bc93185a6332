// The shape drawing: its figure list fed by add and insert operations, frame fitting, the point
// search, hit tests, painting on the recording painter, its stored form and undo.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "drawing/shape_drawing.h"
#include "drawing/style.h"
#include "drawing_fixture.h"
#include "tests/support/recording_graphics.h"

namespace hmp::drawing::test {
namespace {

using hmp::test::CKVRecordingGraphics;

struct ShapeDrawingKernel : DrawingKernel {
    // A shape drawing at (x, y) of size (w, h).
    CZRDShapeDrawing* NewShapeDrawing(double x = 0, double y = 0, double w = 100, double h = 100) {
        auto* drawing =
            dynamic_cast<CZRDShapeDrawing*>(Manager().CreateDrawing(ZR_CLASS_ID(CZRDShapeDrawing)));
        InBracket([&] {
            drawing->SetOrigin(CZRPoint(x, y));
            drawing->SetSize(CZRSize(w, h));
        });
        return drawing;
    }
    // Two attribute ids matter below: 3 is the line width, as the shape style test also shows, and
    // painting draws a shadow depending on 11.
    void SetNumber(CZRDDrawing* drawing, int32_t id, double value) {
        InBracket([&] {
            CZRDStyle* own = drawing->GetOwnStyle();
            dynamic_cast<IZRStyleAttribVariant*>(own->FindAttrib(id, true, true))->SetDouble(value);
        });
    }
};

// The class names of a figure's shapes.
std::vector<std::string> Kinds(const CZRDShapeFigure* figure) {
    std::vector<std::string> kinds;
    // The null check sits in the loop condition, so a missing figure yields an empty list and a
    // failed comparison instead of a crash.
    for (int32_t i = 0; figure && i < figure->GetShapeCount(); ++i) {
        kinds.push_back(figure->GetShape(i)->GetTypeDescriptor()->name);
    }
    return kinds;
}

TEST(ShapeDrawing, ResetLeavesOneEmptyFigure) {
    ShapeDrawingKernel k;
    CZRDShapeDrawing* d = k.NewShapeDrawing();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetFigureCount(), 1);
    EXPECT_EQ(d->GetFigure(0)->GetShapeCount(), 0);
    // An index past the end gives a null reference, so callers can probe for a figure without
    // asking for the count first.
    EXPECT_TRUE(d->GetFigure(1).IsNull());
}

TEST(ShapeDrawing, ClosedShapesGetFiguresOfTheirOwn) {
    ShapeDrawingKernel k;
    CZRDShapeDrawing* d = k.NewShapeDrawing();
    k.InBracket([&] {
        d->AddLineCoords(0, 0, 1, 0);
        d->AddEllipse(0.2, 0.2, 0.5, 0.5);
    });
    // The line fills the figure that was there from the start and leaves it open. The ellipse
    // cannot join an open figure, so it gets the second one, and closing that one adds a fresh
    // empty figure for whatever comes next.
    ASSERT_EQ(d->GetFigureCount(), 3);
    EXPECT_EQ(Kinds(d->GetFigure(0).Get()), (std::vector<std::string>{"CZRDShapeLine"}));
    EXPECT_FALSE(d->GetFigure(0)->IsClosed());
    EXPECT_EQ(Kinds(d->GetFigure(1).Get()), (std::vector<std::string>{"CZRDShapeEllipse"}));
    EXPECT_TRUE(d->GetFigure(1)->IsClosed());
    EXPECT_EQ(d->GetFigure(2)->GetShapeCount(), 0);

    // Into an empty last figure: no extra figure first.
    k.InBracket([&] { d->AddRectangleCorners(CZRPoint(0.9, 0.9), CZRPoint(0.1, 0.5)); });
    ASSERT_EQ(d->GetFigureCount(), 4);
    EXPECT_EQ(Kinds(d->GetFigure(2).Get()), (std::vector<std::string>{"CZRDShapeRectangle"}));
    // The corners are passed in reverse, and the figure starts at the first one given. The
    // rectangle is therefore not normalised to its smallest coordinates.
    EXPECT_EQ(d->GetFigure(2)->GetStartPoint().x, 0.9);
}

TEST(ShapeDrawing, OpenShapesChainOntoTheLastFigure) {
    ShapeDrawingKernel k;
    CZRDShapeDrawing* d = k.NewShapeDrawing();
    k.InBracket([&] {
        // Five shapes come out of three calls: the line to (0.5, 0), a bridge to (0.5, 0.5), the
        // line to (1, 1), a bridge to (1, 0.5) and the arc.
        d->AddLine(CZRPoint(0, 0), CZRPoint(0.5, 0));
        d->AddLine(CZRPoint(0.5, 0.5), CZRPoint(1, 1));  // starts elsewhere: a bridge first
        d->AddArcBox(0, 0, 1, 1, 0, 1.5);                // starts at (1, 0.5)
    });
    EXPECT_EQ(Kinds(d->GetFigure(0).Get()),
              (std::vector<std::string>{"CZRDShapeLine", "CZRDShapeLine", "CZRDShapeLine",
                                        "CZRDShapeLine", "CZRDShapeArc"}));
    // The arc's end, with the angles it is drawn with, is where the figure now ends.
    const CZRPoint end = d->GetFigure(0)->GetEndPoint();
    // The arc's angles are in radians here, unlike the degrees that the path builder takes. Its
    // box has the centre (0.5, 0.5) and radius 0.5, so an angle of 1.5 ends near (0.535, 0.999).
    EXPECT_NEAR(end.x, 0.5 + 0.5 * std::cos(1.5), 1e-12);
    EXPECT_NEAR(end.y, 0.5 + 0.5 * std::sin(1.5), 1e-12);

    // Closing draws a line back to (0, 0), since the arc ends elsewhere, and then starts an empty
    // figure so that later shapes do not extend the closed one.
    k.InBracket([&] { d->EndFigure(true); });
    EXPECT_TRUE(d->GetFigure(0)->IsClosed());
    EXPECT_EQ(d->GetFigure(0)->GetShapeCount(), 6);  // the closing line
    EXPECT_EQ(d->GetFigureCount(), 2);
}

TEST(ShapeDrawing, InsertClampsTheFigureIndexToTheLast) {
    // Negative, too large and exact indexes must all lead to the second figure, which is the last
    // one.
    for (int32_t index : {-1, 99, 1}) {
        SCOPED_TRACE(index);
        ShapeDrawingKernel k;
        CZRDShapeDrawing* d = k.NewShapeDrawing();
        k.InBracket([&] {
            d->AddLineCoords(0, 0, 1, 0);
            d->EndFigure(false);
            d->AddLineCoords(0, 1, 1, 1);
            d->InsertLine(CZRPoint(0.5, 0.5), CZRPoint(0.7, 0.7), index, 0);
        });
        ASSERT_EQ(d->GetFigureCount(), 2);
        EXPECT_EQ(d->GetFigure(0)->GetShapeCount(), 1);
        // The inserted line goes in front and becomes the figure's start. Its end (0.7, 0.7) does
        // not meet the next line's start (0, 1), yet the count is 2: inserting adds no bridge,
        // unlike adding.
        ASSERT_EQ(d->GetFigure(1)->GetShapeCount(), 2);
        EXPECT_EQ(d->GetFigure(1)->GetStartPoint().x, 0.5);
    }
}

TEST(ShapeDrawing, FitsItsFrameToLinesAndCurves) {
    ShapeDrawingKernel k;
    // One horizontal line: one unit high, at unit y 0.
    CZRDShapeDrawing* line = k.NewShapeDrawing(10, 20, 100, 50);
    k.InBracket([&] {
        line->AddLineCoords(0.1, 0.4, 0.9, 0.4);
        line->FitToShapes();
    });
    // Shape coordinates are fractions of the frame: 10 + 0.1 x 100 = 20 on the left, 10 + 0.9 x
    // 100 = 100 on the right, and 20 + 0.4 x 50 = 40 for y. The height would be 0 and is raised to
    // 1.
    EXPECT_EQ(line->GetOrigin().x, 20);
    EXPECT_EQ(line->GetOrigin().y, 40);
    EXPECT_EQ(line->GetSize().cx, 80);
    EXPECT_EQ(line->GetSize().cy, 1);
    // Fitting also rescales the shapes to the new frame, so the line stays where it was on the
    // drawing: its ends now have the fractions x = 0 and 1.
    const CZRDShape* fitted = line->GetFigure(0)->GetShape(0).Get();
    EXPECT_EQ(fitted->GetStartPoint().y, 0);
    EXPECT_NEAR(fitted->GetEndPoint().x, 1, 1e-12);

    // A curve bulging below its ends takes the sampled bulge in.
    CZRDShapeDrawing* curve = k.NewShapeDrawing(0, 0, 100, 100);
    k.InBracket([&] {
        curve->AddBezier(CZRPoint(0, 0.5), CZRPoint(0.3, 1), CZRPoint(0.7, 1), CZRPoint(1, 0.5));
        curve->FitToShapes();
    });
    EXPECT_EQ(curve->GetOrigin().y, 50);
    // The bulge reaches 50 + 0.75 x 50 = 87.5, a height of 37.5. Sampling may fall slightly short
    // of it but never beyond, hence the range. Using the control points at y = 100 would give 50.
    EXPECT_GT(curve->GetSize().cy, 37);  // the curve's lowest point is 87.5
    EXPECT_LE(curve->GetSize().cy, 37.5);
}

TEST(ShapeDrawing, FindsPointsOfLinesAndCurves) {
    ShapeDrawingKernel k;
    CZRDShapeDrawing* d = k.NewShapeDrawing(0, 0, 100, 100);
    k.InBracket([&] {
        // Control point 1 at (12, 10) right beside the start (10, 10).
        d->AddBezier(CZRPoint(0.1, 0.1), CZRPoint(0.12, 0.1), CZRPoint(0.5, 0.9),
                     CZRPoint(0.9, 0.9));
        d->EndFigure(false);
        // A very short line: (50, 50)-(52, 50).
        d->AddLineCoords(0.5, 0.5, 0.52, 0.5);
        d->AddLineCoords(0.52, 0.5, 0.8, 0.2);
    });
    std::unique_ptr<CZRDShapePointHits> near_control = d->FindPointsAt(CZRPoint(11, 10));
    // The probe is 1 unit from both the start and the control point, and only the control point is
    // reported. Otherwise a handle lying so close to its end point could not be picked.
    ASSERT_EQ(near_control->count, 1);
    EXPECT_EQ(near_control->drawing, d);
    EXPECT_EQ(near_control->entries[0].kind, kShapePointControl1);
    EXPECT_EQ(near_control->entries[0].point.x, 12);

    std::unique_ptr<CZRDShapePointHits> short_line = d->FindPointsAt(CZRPoint(51, 50));
    // The probe lies 1 unit from both ends of the short line. The count is asserted before the
    // entries are read, since entries past it hold no hit.
    ASSERT_GE(short_line->count, 1);
    EXPECT_EQ(short_line->entries[0].figure, 1);
    EXPECT_EQ(short_line->entries[0].shape, 0);
    EXPECT_EQ(short_line->entries[0].kind, kShapePointFigureStart);
    // The next line's start is a joint within reach; the short line's own end is not reported.
    ASSERT_EQ(short_line->count, 2);
    EXPECT_EQ(short_line->entries[1].shape, 1);
    EXPECT_EQ(short_line->entries[1].kind, kShapePointJointStart);

    // The last line ends at (80, 20), so a distance of 4 units is still within reach.
    std::unique_ptr<CZRDShapePointHits> end = d->FindPointsAt(CZRPoint(80, 24));
    ASSERT_EQ(end->count, 1);
    EXPECT_EQ(end->entries[0].kind, kShapePointFigureEnd);
    // Finding nothing gives a result with a count of 0 and not a null pointer, which is why it can
    // be dereferenced directly.
    EXPECT_EQ(d->FindPointsAt(CZRPoint(30, 70))->count, 0);
}

TEST(ShapeDrawing, PointSearchStopsAtAHundredEntries) {
    ShapeDrawingKernel k;
    CZRDShapeDrawing* d = k.NewShapeDrawing(0, 0, 100, 100);
    k.InBracket([&] {
        // Every line is a single point at (50, 50), so far more than a hundred candidates lie
        // within reach. The search has to stop at the capacity of its entry array and drop the
        // rest.
        for (int i = 0; i < 150; ++i) {
            d->AddLineCoords(0.5, 0.5, 0.5, 0.5);
        }
    });
    EXPECT_EQ(d->FindPointsAt(CZRPoint(50, 50))->count, CZRDShapePointHits::kMaxEntries);
}

TEST(ShapeDrawing, ClicksNearAnOpenCurveHit) {
    ShapeDrawingKernel k;
    CZRDShapeDrawing* d = k.NewShapeDrawing(0, 0, 100, 100);
    // Sets the line width explicitly, because the hit tolerance is derived from it.
    k.SetNumber(d, 3, 1.0);
    k.InBracket([&] { d->AddLineCoords(0, 0.5, 1, 0.5); });
    // Tolerance (1 + 20) / 2 = 10.5 around the line at y = 50.
    EXPECT_EQ(d->HitTest(CZRPoint(30, 59)), d);
    EXPECT_EQ(d->HitTest(CZRPoint(30, 61)), nullptr);
    EXPECT_EQ(d->HitTest(CZRPoint(300, 50)), nullptr);  // outside the frame, not selected
}

TEST(ShapeDrawing, PaintsShadowsOnlyFromAWholeUnitAndTranslucentWhileTemporary) {
    ShapeDrawingKernel k;
    CZRDShapeDrawing* d = k.NewShapeDrawing(0, 0, 100, 100);
    k.InBracket([&] {
        // The two shapes are told apart by how they are painted: the closed rectangle is filled
        // and stroked in one call, while the open line is only stroked.
        d->AddRectangleBox(0.1, 0.1, 0.8, 0.8);
        d->AddLineCoords(0, 0, 1, 1);
    });
    // Just under one unit, so no shadow may appear. The absence of a pushed transform is the sign,
    // since nothing else in this painting pushes one.
    k.SetNumber(d, 11, 0.9);
    CKVRecordingGraphics g;
    d->Paint(g);
    EXPECT_EQ(g.Count("PushTransform"), 0u);
    EXPECT_EQ(g.Count("FillAndStrokePath"), 1u);
    ASSERT_EQ(g.Count("StrokePath"), 1u);
    EXPECT_EQ(g.Last("StrokePath")->pen->color.value[0], 255);

    k.SetNumber(d, 11, 3);
    // The recorder keeps adding up calls, so it is cleared before each painting; otherwise the
    // counts would include the previous one.
    g.Clear();
    d->Paint(g);
    // A single push and a single translation serve the shadow of the whole drawing, though it has
    // two visible figures.
    EXPECT_EQ(g.Count("PushTransform"), 1u);
    EXPECT_EQ(g.Count("Translate"), 1u);

    d->SetTemporary(true);
    g.Clear();
    d->Paint(g);
    // Element 0 of the colour is the alpha: 255 before, about half of it while the drawing is
    // temporary.
    EXPECT_EQ(g.Last("StrokePath")->pen->color.value[0], 128);
    // A temporary drawing also writes nothing at all, so it cannot end up in a saved kernel.
    EXPECT_TRUE(Store(*d).empty());
}

TEST(ShapeDrawing, SurvivesAKernelLoadAndUndoOfItsDeletion) {
    ShapeDrawingKernel k;
    CZRDShapeDrawing* d = k.NewShapeDrawing(0, 0, 100, 100);
    k.InBracket([&] {
        d->AddLineCoords(0, 0, 1, 0);
        d->AddBezier(CZRPoint(1, 0), CZRPoint(1, 1), CZRPoint(0, 1), CZRPoint(0, 0.5));
        d->EndFigure(true);
    });
    // These plain pointers stay usable across the deletion because it only marks objects. The mark
    // reaches down from the drawing through its figure to the shape, and undo clears it on the
    // same objects instead of making new ones.
    CZRDShapeFigure* figure = d->GetFigure(0).Get();
    CZRDShape* curve = figure->GetShape(1).Get();
    k.InBracket([&] { d->MarkDeleted(); });
    EXPECT_TRUE(figure->IsDeleted());
    EXPECT_TRUE(curve->IsDeleted());
    ASSERT_TRUE(k.Undo().Undo());
    EXPECT_FALSE(figure->IsDeleted());
    EXPECT_FALSE(curve->IsDeleted());
    EXPECT_EQ(d->GetFigure(0).Get(), figure);

    ShapeDrawingKernel other;
    ASSERT_TRUE(other.Load(k.Save()));
    CZRDShapeDrawing* loaded = nullptr;
    // Searched by class, which is unambiguous because the saved kernel held just one shape
    // drawing.
    for (const auto& [id, object] : other.Objects().GetObjects()) {
        if (auto* candidate = dynamic_cast<CZRDShapeDrawing*>(object)) {
            loaded = candidate;
        }
    }
    ASSERT_NE(loaded, nullptr);
    // The closed figure and the empty one that follows it both survive the load. The third shape
    // below is the closing line, stored as an ordinary line.
    ASSERT_EQ(loaded->GetFigureCount(), 2);
    ASSERT_NE(loaded->GetFigure(0).Get(), nullptr);
    EXPECT_TRUE(loaded->GetFigure(0)->IsClosed());
    EXPECT_EQ(Kinds(loaded->GetFigure(0).Get()),
              (std::vector<std::string>{"CZRDShapeLine", "CZRDShapeBezier", "CZRDShapeLine"}));
}

TEST(ShapeDrawing, CopyShapesFromClonesTheFigures) {
    ShapeDrawingKernel k;
    CZRDShapeDrawing* a = k.NewShapeDrawing(0, 0, 100, 100);
    CZRDShapeDrawing* b = k.NewShapeDrawing(0, 0, 50, 50);
    k.InBracket([&] {
        a->AddLineCoords(0, 0, 1, 1);
        b->CopyShapesFrom(*a);
    });
    // The copies are appended after what the target already holds, so the copied figure has index
    // 1 in the target but 0 in the source.
    ASSERT_EQ(b->GetFigureCount(), 2);  // its own empty figure stays
    ASSERT_EQ(b->GetFigure(1)->GetShapeCount(), 1);
    // Both levels must be new objects, the figure and the shape within it. With shared ones, a
    // later change to one drawing would show in the other.
    EXPECT_NE(b->GetFigure(1).Get(), a->GetFigure(0).Get());
    EXPECT_NE(b->GetFigure(1)->GetShape(0).Get(), a->GetFigure(0)->GetShape(0).Get());
}

TEST(ShapeDrawing, ApplyShapeStyleSetsTheNewShapeLook) {
    ShapeDrawingKernel k;
    CZRDShapeDrawing* d = k.NewShapeDrawing();
    CZRDShapeStyleRecord look;
    // The record keeps red in the lowest byte and alpha in the highest. The colour read back has
    // alpha, red, green, blue as elements 0 to 3, so the conversion must swap red and blue;
    // without that, element 3 would be 255 and element 1 would be 0. The cast is there because the
    // constant exceeds the range of a signed 32-bit integer.
    look.line_color = static_cast<int32_t>(0xFF0000FFu);  // opaque red
    look.line_width = 3;
    look.start_line_end = 5;
    k.InBracket([&] { d->ApplyShapeStyle(look); });
    CZRDStyle* style = d->GetStyle(true);
    ASSERT_NE(style, nullptr);
    auto* color = dynamic_cast<IZRStyleAttribColor*>(style->FindAttrib(1, true, false));
    ASSERT_NE(color, nullptr);
    const KV_COLOR red = color->GetColor();
    EXPECT_EQ(red.value[0], 255);
    EXPECT_EQ(red.value[1], 255);
    EXPECT_EQ(red.value[3], 0);
    auto* width = dynamic_cast<IZRStyleAttribVariant*>(style->FindAttrib(3, true, false));
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(width->GetValue().GetAsDouble(), 3);
}

}  // namespace
}  // namespace hmp::drawing::test
