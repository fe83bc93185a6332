// The drawing tools in a real view window, offscreen: QTest draws a line, a Shift square, an
// ellipse and an S-shaped spline and drags one of the spline's control points. The window is
// written to pictures/shape-tools.png under the build folder for a person to look at: the
// four shapes in the new-shape look, the spline selected with its green point and control
// handles.

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <cmath>
#include <vector>

#include "drawing/draw_manager_view.h"
#include "drawing/selection_manager.h"
#include "drawing/shape.h"
#include "drawing/shape_drawing.h"
#include "drawing/state_manager.h"
#include "drawing_fixture.h"
#include "kernel_window_fixture.h"
#include "ui/qt/view_win.h"
#include "ui/view/window_view.h"
#include "window_pictures.h"

namespace hmp::drawing::test {
namespace {

class ToolWindow : public KernelWindowTest {
protected:
    void SetUp() override { ASSERT_TRUE(ShowWindow(520, 340)); }
    void TearDown() override {
        KernelWindowTest::TearDown();
        CZRDStateManager::ControlPoints().reset();
    }
    // A press, moves along the points (the button held), a release at the last one.
    void Drag(const std::vector<QPointF>& points, Qt::KeyboardModifiers modifiers = {}) {
        Send(QEvent::MouseMove, points.front(), Qt::NoButton, Qt::NoButton, modifiers);
        QTest::mousePress(Client(), Qt::LeftButton, modifiers, points.front().toPoint());
        for (size_t i = 1; i < points.size(); ++i) {
            Send(QEvent::MouseMove, points[i], Qt::NoButton, Qt::LeftButton, modifiers);
        }
        QTest::mouseRelease(Client(), Qt::LeftButton, modifiers, points.back().toPoint());
    }
    // A straight drag in steps of about 3 pixels.
    void Straight(QPointF a, QPointF b, Qt::KeyboardModifiers modifiers = {}) {
        std::vector<QPointF> points;
        const int n = std::max(1, static_cast<int>(std::hypot(b.x() - a.x(), b.y() - a.y()) / 3));
        for (int i = 0; i <= n; ++i) {
            points.push_back(a + (b - a) * i / n);
        }
        Drag(points, modifiers);
    }
    std::vector<CZRDShapeDrawing*> Shapes() {
        std::vector<CZRDShapeDrawing*> found;
        for (CZRDDrawing* d : k_.Manager().GetDrawings()) {
            if (auto* s = dynamic_cast<CZRDShapeDrawing*>(d); s && s->IsAlive()) {
                found.push_back(s);
            }
        }
        return found;
    }
    static CZRPoint At(CZRDShapeDrawing* d, const CZRPoint& unit) {
        const CZRPoint o = d->GetOrigin();
        const CZRSize s = d->GetSize();
        return CZRPoint(o.x + unit.x * s.cx, o.y + unit.y * s.cy);
    }
};

TEST_F(ToolWindow, EachToolDrawsItsShapeAndAControlPointDragsInTheWindow) {
    CZRDDrawManager& dm = k_.Manager();
    const QColor grey(0x80, 0x80, 0x80);
    const QColor green(0, 255, 0);

    dm.SetDrawingToolId(1);
    Straight(QPointF(30, 40), QPointF(150, 100));
    ASSERT_EQ(Shapes().size(), 1u);
    CZRDShapeDrawing* line = Shapes()[0];
    EXPECT_EQ(line->GetSize().cx, 120.0);
    EXPECT_EQ(line->GetSize().cy, 60.0);

    dm.SetDrawingToolId(2);
    Straight(QPointF(190, 30), QPointF(290, 80), Qt::ShiftModifier);
    ASSERT_EQ(Shapes().size(), 2u);
    CZRDShapeDrawing* square = Shapes()[1];
    EXPECT_EQ(square->GetSize().cx, 100.0);
    EXPECT_EQ(square->GetSize().cy, 100.0);
    EXPECT_EQ(square->GetFigure(0)->GetShapeCount(), 4);

    dm.SetDrawingToolId(3);
    Straight(QPointF(330, 40), QPointF(490, 120));
    ASSERT_EQ(Shapes().size(), 3u);
    CZRDShapeDrawing* ellipse = Shapes()[2];
    EXPECT_NE(dynamic_cast<CZRDShapeEllipse*>(ellipse->GetFigure(0)->GetShape(0).Get()), nullptr);

    dm.SetDrawingToolId(4);
    std::vector<QPointF> s;
    const double pi = std::acos(-1.0);
    for (int i = 0; i <= 40; ++i) {
        s.emplace_back(60 + 50 - 50 * std::cos(pi * i / 40), 250 - 50 * std::sin(pi * i / 40));
    }
    for (int i = 1; i <= 40; ++i) {
        s.emplace_back(160 + 50 - 50 * std::cos(pi * i / 40), 250 + 50 * std::sin(pi * i / 40));
    }
    Drag(s);
    ASSERT_EQ(Shapes().size(), 4u);
    CZRDShapeDrawing* spline = Shapes()[3];
    CZRDShapeFigure* curve = spline->GetFigure(0).Get();
    ASSERT_GE(curve->GetShapeCount(), 3);
    EXPECT_EQ(dm.GetSelectionManager()->GetDrawings(), std::vector<CZRDDrawing*>{spline});

    // The first segment's first control point, dragged 30 to the right.
    auto* bezier = dynamic_cast<CZRDShapeBezier*>(curve->GetShape(0).Get());
    ASSERT_NE(bezier, nullptr);
    const CZRPoint c1 = At(spline, bezier->GetControlPoint1());
    const CZRPoint start = At(spline, bezier->GetStartPoint());
    const CZRPoint end = At(spline, bezier->GetEndPoint());
    const QPointF grip = Widget(c1);
    Straight(grip, grip + QPointF(30, 0));
    ASSERT_EQ(Shapes().size(), 4u);
    const CZRPoint moved = At(spline, bezier->GetControlPoint1());
    EXPECT_NEAR(moved.x, c1.x + 30, 1.0);
    EXPECT_NEAR(moved.y, c1.y, 1.0);
    EXPECT_NEAR(At(spline, bezier->GetStartPoint()).x, start.x, 1e-6);

    const QImage image = Shot();
    ASSERT_TRUE(image.save(PicturePath("shape-tools.png")));
    // The grey strokes of the new-shape look, and the spline's green handles.
    // Drawing points: the line's middle, the square's left side, the ellipse's left end.
    const CZRPoint line_middle = At(line, CZRPoint(0.5, 0.5));
    EXPECT_TRUE(ColourAt(image, line_middle, grey, 2));
    EXPECT_TRUE(ColourAt(image, At(square, CZRPoint(0, 0.5)), grey, 2));
    EXPECT_TRUE(ColourAt(image, At(ellipse, CZRPoint(0, 0.5)), grey, 2));
    EXPECT_TRUE(ColourAt(image, end, green, 2));           // a point handle at the first joint
    EXPECT_TRUE(ColourAt(image, moved, green, 2));         // the dragged control handle
    EXPECT_FALSE(ColourAt(image, line_middle, green, 3));  // no handles on unselected shapes

    // Escape disarms the tool: the handles are gone.
    QTest::keyClick(&host_, Qt::Key_Escape);
    EXPECT_EQ(dm.GetToolId(), 0);
    EXPECT_FALSE(ColourAt(Shot(), end, green, 2));
}

}  // namespace
}  // namespace hmp::drawing::test
