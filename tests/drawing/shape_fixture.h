#pragma once
// A drawing kernel for shape primitives and figures: objects made by class record inside an
// update bracket, and chained setters run in the same bracket.

#include <functional>

#include "draw_kernel_fixture.h"
#include "drawing/shape.h"
#include "drawing/shape_figure.h"

namespace hmp::drawing::test {

struct ShapeKernel : BuiltKernel {
    ShapeKernel() { Undo().ClearAll(); }

    CZRObjectManager_RTTIObject& Objects() { return *kernel.GetObjectManager(); }

    // A new object of the record's class; call inside a bracket.
    template <class T>
    T* Make(const ClassID* record) {
        return dynamic_cast<T*>(Objects().CreateObject(record));
    }
    CZRDShapeLine* Line(double x1, double y1, double x2, double y2) {
        return Make<CZRDShapeLine>(ZR_CLASS_ID(CZRDShapeLine))->SetLine(x1, y1, x2, y2);
    }
    CZRDShapeRectangle* Rectangle(double x, double y, double w, double h) {
        return Make<CZRDShapeRectangle>(ZR_CLASS_ID(CZRDShapeRectangle))->SetBox(x, y, w, h);
    }
    CZRDShapeEllipse* Ellipse(double x, double y, double w, double h) {
        return Make<CZRDShapeEllipse>(ZR_CLASS_ID(CZRDShapeEllipse))->SetBox(x, y, w, h);
    }
    CZRDShapeArc* Arc(double x, double y, double w, double h, double start, double sweep) {
        return Make<CZRDShapeArc>(ZR_CLASS_ID(CZRDShapeArc))->SetArcBox(x, y, w, h, start, sweep);
    }
    CZRDShapeBezier* Bezier(CZRPoint start, CZRPoint c1, CZRPoint c2, CZRPoint end) {
        return Make<CZRDShapeBezier>(ZR_CLASS_ID(CZRDShapeBezier))->SetPoints(start, c1, c2, end);
    }
    CZRDShapeFigure* Figure() { return Make<CZRDShapeFigure>(ZR_CLASS_ID(CZRDShapeFigure)); }
    // A figure holding the shapes one after another (appended with their own end points).
    CZRDShapeFigure* FigureOf(std::initializer_list<CZRDShape*> shapes) {
        CZRDShapeFigure* figure = Figure();
        for (CZRDShape* shape : shapes) {
            figure->AppendShape(shape, shape->GetStartPoint(), shape->GetEndPoint());
        }
        return figure;
    }
};

}  // namespace hmp::drawing::test
