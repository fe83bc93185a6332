#pragma once
// A drawing kernel whose view shows in a real window, offscreen: the window is shown at a size,
// the view's draw manager listening; the test sends it mouse events and grabs its pixels.

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <cmath>

#include "drawing/draw_manager_view.h"
#include "drawing_fixture.h"
#include "ui/qt/view_win.h"
#include "ui/view/window_view.h"
#include "window_pictures.h"

namespace hmp::drawing::test {

class KernelWindowTest : public ::testing::Test {
protected:
    // Shows the window at the size with the kernel's view listening; false when the window
    // never got exposed.
    bool ShowWindow(int width, int height) {
        host_.resize(width, height);
        host_.Create();
        host_.GetView()->AddListener(&k_.Manager().GetView());
        host_.show();
        return QTest::qWaitForWindowExposed(&host_);
    }
    void TearDown() override {
        host_.GetView()->RemoveListener(&k_.Manager().GetView());
        host_.hide();
    }
    QWidget* Client() { return host_.viewport(); }

    void Send(QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QMouseEvent e(type, p, Client()->mapToGlobal(p), button, buttons, modifiers);
        QApplication::sendEvent(Client(), &e);
    }
    // Where a drawing point shows in the window (the scroll area follows the drawings).
    QPointF Widget(const CZRPoint& p) {
        CZRPoint out;
        k_.Manager().DrawingToViewVisiblePoint(p, out);
        return QPointF(std::round(out.x), std::round(out.y));
    }
    QImage Shot() {
        QApplication::processEvents();
        return Client()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    bool ColourAt(const QImage& image, const CZRPoint& p, QColor colour, int radius = 1) {
        const QPointF w = Widget(p);
        return ColourNear(image, CZRPoint(w.x(), w.y()), colour, radius);
    }

    DrawingKernel k_;
    CWZRViewWin host_;
};

}  // namespace hmp::drawing::test
