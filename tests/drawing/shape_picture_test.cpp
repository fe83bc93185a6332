// Shapes painted by the Qt painter. Arc hit tests are checked against the pixels the painter
// draws, and pictures/shapes.png shows every primitive, an open figure with line ends and a
// closed figure over dots coloured by the hit test, and pictures/shape-drawing.png shape drawings
// painted with their style (a shadowed closed figure, an open one with line ends, a temporary
// one), for a person to look at.

#include <gtest/gtest.h>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>

#include "drawing/shape_drawing.h"
#include "drawing/style.h"
#include "shape_fixture.h"
#include "ui/graphics/brush.h"
#include "ui/graphics/graphics.h"
#include "ui/graphics/pen.h"
#include "ui/qt/gdi_plus_draw.h"

namespace hmp::drawing::test {
namespace {

// Checks shape hit testing and painting against real pixels instead of recorded calls. The
// parameterised arc test paints an arc into a transparent image, then asks the same arc about
// every pixel away from its ends. The two picture tests paint a row or grid of shapes, probe the
// result and save it as a PNG. Each test makes its own ShapeKernel, creates and changes shapes
// inside InBracket, and paints within an inner block, so the graphics object is gone before the
// image is read or saved.
constexpr double kPi = std::numbers::pi;

// The directory is made relative to the working directory. The result of mkpath is not looked at
// here: a directory that could not be made shows up as a failed save in the calling test.
QString PicturePath(const char* name) {
    QDir().mkpath(QStringLiteral("pictures"));
    return QDir(QStringLiteral("pictures")).absoluteFilePath(QString::fromLatin1(name));
}

KV_COLOR Rgb(uint32_t r, uint32_t g, uint32_t b) {
    // Red sits in the low byte and blue in the third, so Rgb(30, 30, 90) gives 0xFF5A1E1E.
    // Components are not masked and must stay within 0 to 255, or they spill into the next one.
    return KV_COLOR(0xFF000000u | r | (g << 8) | (b << 16));
}

// Angles are in radians with y pointing down, so a positive sweep turns clockwise on screen.
struct ArcCase {
    const char* what;
    CZRRect box;  // pixels; the arc is painted and tested at scale 1
    double start;
    double sweep;
};

// GoogleTest finds this by argument lookup and prints a failing case with it, instead of dumping
// the bytes of the struct.
void PrintTo(const ArcCase& c, std::ostream* os) {
    *os << c.what << " start " << c.start << " sweep " << c.sweep;
}

// Test names may hold only letters, digits and underscores, and must be unique. Angles therefore
// become whole hundredths with "m" for a minus sign: start 0 and sweep -pi/2 on the circle give
// "Circle_0_m157". Two angles less than a hundredth apart could end up with the same name.
std::string ArcName(const ::testing::TestParamInfo<ArcCase>& info) {
    auto part = [](double v) {
        std::string s = std::to_string(static_cast<int>(std::lround(v * 100)));
        return s[0] == '-' ? "m" + s.substr(1) : s;
    };
    return std::string(info.param.what) + "_" + part(info.param.start) + "_" +
           part(info.param.sweep);
}

class ArcPixels : public ::testing::TestWithParam<ArcCase> {};

// Away from the arc's two ends (where the flat pen end and pixel rounding decide), a pixel the
// painter colours lies on the hit band of a slightly wider pen, and a point on the hit band of
// a narrower pen is coloured.
TEST_P(ArcPixels, HitTestAgreesWithThePaintedArc) {
    const ArcCase& c = GetParam();
    ShapeKernel k;
    CZRDShapeArc* arc = nullptr;
    k.InBracket([&] {
        arc = k.Make<CZRDShapeArc>(ZR_CLASS_ID(CZRDShapeArc))->SetArc(c.box, c.start, c.sweep);
    });
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    // With a transparent background, any pixel whose alpha is not 0 was touched by the pen.
    image.fill(Qt::transparent);
    const double pen_width = 4;
    {
        CKVGdiPlusDraw g(&image);
        // Antialiasing would tint pixels beyond the true pen edge, and the alpha test below would
        // count them as painted.
        g.SetAntialias(false);
        g.BeginPath();
        arc->AddToPath(&g, 1, 1);
        g.StrokePath(CKVPen(Rgb(0, 0, 0), pen_width, hmp::ui::kPenSolid));
    }
    const double rx = (c.box.right - c.box.left) / 2;
    const double ry = (c.box.bottom - c.box.top) / 2;
    auto at = [&](double direction) {
        // The point is built from cos(t) and sin(t), which needs the ellipse's parameter and not
        // the direction seen from its centre. On the circle the two agree; with radii 150 and 75,
        // direction 3.0 becomes about 2.86.
        const double t = hmp::ui::EllipseParameterAngle(direction, rx, ry);
        return CZRPoint(c.box.left + rx + rx * std::cos(t), c.box.top + ry + ry * std::sin(t));
    };
    // For a sweep of a full turn both ends fall on the same point, and a single patch is left out.
    const CZRPoint ends[2] = {at(c.start), at(c.start + std::clamp(c.sweep, -2 * kPi, 2 * kPi))};
    int painted = 0;
    int hit = 0;
    int painted_not_hit = 0;
    int hit_not_painted = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Pixels are judged at their centre, hence the half.
            const CZRPoint p(x + 0.5, y + 0.5);
            bool near_end = false;
            for (const CZRPoint& end : ends) {
                near_end = near_end || std::hypot(p.x - end.x, p.y - end.y) < 6;
            }
            if (near_end) {
                continue;
            }
            const bool coloured = qAlpha(image.pixel(x, y)) != 0;
            // The band reaches half its width to either side of the arc. Width 2 reaches 1, the
            // pen 2 and the wide test below 3.5, which leaves 1 pixel of slack inwards and 1.5
            // outwards for rounding.
            const bool on_band = arc->HitTestOutline(p, 1, 1, 2);
            painted += coloured;
            hit += on_band;
            if (coloured && !arc->HitTestOutline(p, 1, 1, pen_width + 3)) {
                ++painted_not_hit;
            }
            if (on_band && !coloured) {
                ++hit_not_painted;
            }
        }
    }
    // Without these two lower limits, an arc that painted nothing or was never hit would pass the
    // zero checks below.
    EXPECT_GT(painted, 100);
    EXPECT_GT(hit, 50);
    EXPECT_EQ(painted_not_hit, 0);
    EXPECT_EQ(hit_not_painted, 0);
}

std::vector<ArcCase> ArcCases() {
    std::vector<ArcCase> cases;
    // Both boxes are centred on (200, 150), the middle of the 400 x 300 image, and keep at least
    // 50 pixels from its edges, so the pen is never cut off.
    for (const auto& [what, box] : {std::pair{"Circle", CZRRect(100, 50, 300, 250)},
                                    std::pair{"Ellipse", CZRRect(50, 75, 350, 225)}}) {
        for (double start : {0.0, kPi / 2, 3.0}) {
            for (double sweep : {kPi / 2, -kPi / 2, 3.0, -3.0, 2 * kPi}) {
                cases.push_back(ArcCase{what, box, start, sweep});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Arcs, ArcPixels, ::testing::ValuesIn(ArcCases()), ArcName);

// One cell of the picture: a figure in a frame, over dots coloured by its hit test.
struct Cell {
    const char* what;
    CZRDShapeFigure* figure;
    // Line end kinds handed to Paint for the start and the end of the figure; only the open
    // figure's cell sets them.
    int32_t start_end = 0;
    int32_t end_end = 0;
};

TEST(ShapePicture, PrimitivesAndFiguresOverTheirHits) {
    ShapeKernel k;
    std::vector<Cell> cells;
    k.InBracket([&] {
        // The figure is empty when the shape goes in, so no connecting line is added, whatever end
        // points the shape reports.
        auto single = [&](CZRDShape* shape) {
            CZRDShapeFigure* figure = k.Figure();
            figure->AppendShape(shape, shape->GetStartPoint(), shape->GetEndPoint());
            return figure;
        };
        // Coordinates are fractions of the frame; Paint and HitTest scale them by 160 and 120.
        cells.push_back({"line", single(k.Line(0, 0, 1, 1))});
        cells.push_back({"rectangle", single(k.Rectangle(0.1, 0.1, 0.8, 0.8))});
        cells.push_back({"ellipse", single(k.Ellipse(0, 0, 1, 1))});
        cells.push_back({"arc", single(k.Arc(0, 0, 1, 1, 0.5, 4))});
        cells.push_back({"bezier", single(k.Bezier(CZRPoint(0, 1), CZRPoint(0.3, -0.5),
                                                   CZRPoint(0.7, 1.5), CZRPoint(1, 0)))});
        CZRDShapeFigure* open = k.Figure();
        open->AppendShape(k.Line(0, 0.8, 0.3, 0.2), CZRPoint(0, 0.8), CZRPoint(0.3, 0.2));
        open->AppendShape(k.Bezier(CZRPoint(0.3, 0.2), CZRPoint(0.5, -0.2), CZRPoint(0.6, 1.2),
                                   CZRPoint(0.8, 0.6)),
                          CZRPoint(0.3, 0.2), CZRPoint(0.8, 0.6));
        // The curve ended at (0.8, 0.6) and this line starts at (0.9, 0.6), so AppendShape bridges
        // the gap with a line of its own.
        open->AppendShape(k.Line(0.9, 0.6, 1, 0.1), CZRPoint(0.9, 0.6), CZRPoint(1, 0.1));
        cells.push_back({"open figure", open, 1, 4});
        CZRDShapeFigure* closed = k.Figure();
        closed->AppendShape(k.Line(0, 1, 0.5, 1), CZRPoint(0, 1), CZRPoint(0.5, 1));
        // From the bottom of its circle, (0.75, 1), the arc turns back to the rightmost point, (1,
        // 0.75). The points are given by hand because an arc reports (0, 0) for both ends.
        closed->AppendShape(k.Arc(0.5, 0.5, 0.5, 0.5, kPi / 2, -kPi / 2), CZRPoint(0.75, 1),
                            CZRPoint(1, 0.75));
        closed->AppendShape(
            k.Bezier(CZRPoint(1, 0.75), CZRPoint(1, -0.3), CZRPoint(0.2, 0.5), CZRPoint(0, 0)),
            CZRPoint(1, 0.75), CZRPoint(0, 0));
        // The chain ends at (0, 0) but began at (0, 1), so closing adds the left side.
        closed->Close(true);
        cells.push_back({"closed figure", closed});
    });

    const int cell_w = 220;
    const int cell_h = 170;
    const double frame_w = 160;
    const double frame_h = 120;
    QImage image(cell_w * 3, cell_h * 3, QImage::Format_ARGB32_Premultiplied);
    const QColor paper(255, 255, 255);
    image.fill(paper);
    const CKVPen pen(Rgb(30, 30, 90), 2, hmp::ui::kPenSolid);
    const CKVBrush fill(1, Rgb(190, 215, 250), Rgb(190, 215, 250));
    // Three cells to a row: cell 6 is column 0 of row 2, with its frame at (30, 365). The offsets
    // leave 30 pixels left and right of a frame and 25 above and below.
    auto origin = [&](size_t i) {
        return CZRPoint(static_cast<double>(i % 3) * cell_w + 30,
                        static_cast<double>(i / 3) * cell_h + 25);
    };
    {
        CKVGdiPlusDraw g(&image);
        g.SetAntialias(true);
        for (size_t i = 0; i < cells.size(); ++i) {
            const CZRPoint o = origin(i);
            // Each translation starts from the image's own origin again; without the push and pop
            // the offsets would add up from cell to cell.
            g.PushTransform();
            g.Translate(o.x, o.y);
            cells[i].figure->Paint(&g, frame_w, frame_h, pen, fill, cells[i].start_end,
                                   cells[i].end_end);
            g.PopTransform();
        }
    }
    // What the figures painted, before the dots go on.
    const QImage painted = image.copy();
    // Looks for a non-paper pixel in a square around the point. It reads the copy, because in the
    // image itself the dots drawn so far would pass for paint.
    auto painted_near = [&](int x, int y, int radius) {
        for (int dy = -radius; dy <= radius; ++dy) {
            for (int dx = -radius; dx <= radius; ++dx) {
                const int px = x + dx;
                const int py = y + dy;
                if (px >= 0 && py >= 0 && px < painted.width() && py < painted.height() &&
                    painted.pixelColor(px, py) != paper) {
                    return true;
                }
            }
        }
        return false;
    };
    // A hit may lie 4 pixels off the outline, which the search radius of 5 used below still
    // covers.
    const double hit_width = 8;
    for (size_t i = 0; i < cells.size(); ++i) {
        const CZRPoint o = origin(i);
        int hits = 0;
        int strays = 0;
        const int x0 = static_cast<int>(o.x) - 25;
        const int y0 = static_cast<int>(o.y) - 20;
        for (int y = y0; y < y0 + cell_h - 10; y += 5) {
            for (int x = x0; x < x0 + cell_w - 10; x += 5) {
                // HitTest expects pixels relative to the frame's corner, so the cell's origin is
                // taken off.
                const CZRPoint p(x + 0.5 - o.x, y + 0.5 - o.y);
                const bool hit = cells[i].figure->HitTest(p, frame_w, frame_h, hit_width);
                if (hit) {
                    ++hits;
                    strays += painted_near(x, y, 5) ? 0 : 1;
                }
                const QColor dot = hit ? QColor(20, 170, 60) : QColor(205, 205, 205);
                image.setPixelColor(x, y, dot);
                if (hit) {
                    image.setPixelColor(x + 1, y, dot);
                    image.setPixelColor(x, y + 1, dot);
                    image.setPixelColor(x + 1, y + 1, dot);
                }
            }
        }
        // A cell that is hardly ever hit would pass the stray check without proving anything.
        EXPECT_GT(hits, 10) << cells[i].what;
        // Hits hug what is painted: the outline, or the fill of the closed figure.
        EXPECT_EQ(strays, 0) << cells[i].what;
    }
    ASSERT_TRUE(image.save(PicturePath("shapes.png")));

    // The closed figure is hit inside, the open one only along its outline.
    const CZRPoint inside(0.4 * frame_w, 0.6 * frame_h);
    // The indices follow the order of the push_back calls above: 6 is the closed figure, 5 the
    // open one.
    EXPECT_TRUE(cells[6].figure->HitTest(inside, frame_w, frame_h, hit_width));
    EXPECT_FALSE(cells[5].figure->HitTest(CZRPoint(0.5 * frame_w, 0.95 * frame_h), frame_w, frame_h,
                                          hit_width));
}

TEST(ShapePicture, ShapeDrawingsWithShadowLineEndsAndATemporaryOne) {
    ShapeKernel k;
    CZRDDrawManager* manager = k.kernel.GetDrawManager();
    // The drawing is created before the bracket opens; only its setters run inside it. Every
    // drawing is 160 x 120, and the x origins are 200 apart, so 40 pixels separate neighbours.
    auto make = [&](double x, double y, const CZRDShapeStyleRecord& look) {
        auto* d =
            dynamic_cast<CZRDShapeDrawing*>(manager->CreateDrawing(ZR_CLASS_ID(CZRDShapeDrawing)));
        k.InBracket([&] {
            d->SetOrigin(CZRPoint(x, y));
            d->SetSize(CZRSize(160, 120));
            d->ApplyShapeStyle(look);
        });
        return d;
    };
    CZRDShapeStyleRecord look;
    // Same byte order as Rgb: this line colour is red 30, green 45, blue 90. The fill 0xFFFAD7BE
    // is (190, 215, 250), the value probed after painting.
    look.line_color = static_cast<int32_t>(0xFF5A2D1Eu);
    look.line_width = 2;
    look.fill_color1 = static_cast<int32_t>(0xFFFAD7BEu);
    look.fill_color2 = static_cast<int32_t>(0xFFFAD7BEu);
    look.fill_style = 1;
    look.start_line_end = 1;
    look.end_line_end = 4;

    CZRDShapeDrawing* shadowed = make(20, 40, look);
    k.InBracket([&] {
        shadowed->AddLineCoords(0, 1, 0.6, 1);
        shadowed->AddBezier(CZRPoint(0.6, 1), CZRPoint(1.1, 0.9), CZRPoint(1, 0.2),
                            CZRPoint(0.5, 0));
        shadowed->EndFigure(true);
        shadowed->AddEllipse(0.1, 0.2, 0.3, 0.4);
        CZRDStyle* own = shadowed->GetOwnStyle();
        // The shadow probe after painting depends on the values set here, 8 and 0.
        dynamic_cast<IZRStyleAttribVariant*>(own->FindAttrib(11, true, true))->SetDouble(8);
        dynamic_cast<IZRStyleAttribVariant*>(own->FindAttrib(12, true, true))->SetDouble(0);
    });
    CZRDShapeDrawing* open = make(220, 40, look);
    k.InBracket([&] {
        open->AddLineCoords(0, 0.9, 0.3, 0.1);
        open->AddBezier(CZRPoint(0.3, 0.1), CZRPoint(0.6, -0.2), CZRPoint(0.6, 1.2),
                        CZRPoint(1, 0.8));
    });
    CZRDShapeDrawing* temporary = make(420, 40, look);
    k.InBracket([&] {
        temporary->AddRectangleBox(0, 0, 1, 1);
        temporary->AddLineCoords(0, 1, 1, 0);
    });
    temporary->SetTemporary(true);
    // Selected while a tool is armed: point handles on the ends, control handles on the curve.
    CZRDShapeDrawing* selected = make(620, 40, look);
    k.InBracket([&] {
        selected->AddLineCoords(0, 0.9, 0.3, 0.1);
        selected->AddBezier(CZRPoint(0.3, 0.1), CZRPoint(0.6, -0.2), CZRPoint(0.6, 1.2),
                            CZRPoint(1, 0.8));
    });
    manager->SelectDrawing(selected);
    manager->SetDrawingToolId(1);

    QImage image(800, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        CKVGdiPlusDraw g(&image);
        g.SetAntialias(true);
        for (CZRDShapeDrawing* d : {shadowed, open, temporary, selected}) {
            d->Draw(g, nullptr);
        }
    }
    ASSERT_TRUE(image.save(PicturePath("shape-drawing.png")));
    // The shadow falls down and right of the closed figure (angle 0: 45 degrees on screen).
    EXPECT_EQ(image.pixelColor(20 + 96 + 8, 40 + 120 + 4), QColor(0, 0, 0));
    // Local point (80, 100) is inside the closed figure and below the ellipse, whose box ends at y
    // = 72.
    EXPECT_EQ(image.pixelColor(20 + 80, 40 + 100), QColor(190, 215, 250));
    // The temporary fill is half transparent over white.
    const QColor faint = image.pixelColor(420 + 20, 40 + 30);
    EXPECT_NEAR(faint.red(), (190 + 255) / 2, 3);
    EXPECT_NEAR(faint.green(), (215 + 255) / 2, 3);
    // Green handles on the selected drawing's points and control points; none on the others.
    auto greenish = [&](double x, double y) {
        const QColor c = image.pixelColor(static_cast<int>(x), static_cast<int>(y));
        // Paper fails on red, the line colour on green, so only a handle's strong green passes.
        return c.green() > 200 && c.red() < 60 && c.blue() < 60;
    };
    EXPECT_TRUE(greenish(620 + 0.3 * 160, 40 + 0.1 * 120));  // a joint
    // Local y is 144, below the 120-high drawing but still within the 200-high image.
    EXPECT_TRUE(greenish(620 + 0.6 * 160, 40 + 1.2 * 120));  // control point 2
    // The unselected open drawing has the same joint, so only the selection and the tool can
    // account for a handle.
    EXPECT_FALSE(greenish(220 + 0.3 * 160, 40 + 0.1 * 120));
}

}  // namespace
}  // namespace hmp::drawing::test
