#pragma once
// What a window shows on screen against a widget painted afresh: a region that an edit or a
// scroll should have repainted and did not still shows its old pixels.

#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace hmp::app::test {

// Pixels of the widget that its window shows differently from the widget painted now; -1
// when either picture cannot be taken.
// `where` receives their bounding rectangle in the widget.
inline int StalePixels(QWidget* widget, QRect* where = nullptr) {
    QWidget* top = widget->window();
    const QImage shown =
        top->screen()->grabWindow(top->winId(), 0, 0, top->width(), top->height()).toImage();
    const QImage fresh = widget->grab().toImage().convertToFormat(shown.format());
    const QPoint at = widget->mapTo(top, QPoint(0, 0));
    if (shown.isNull() || fresh.isNull()) {
        return -1;
    }
    int stale = 0;
    QRect box;
    for (int y = 0; y < fresh.height(); ++y) {
        for (int x = 0; x < fresh.width(); ++x) {
            if (shown.pixel(at.x() + x, at.y() + y) != fresh.pixel(x, y)) {
                ++stale;
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    if (where != nullptr) {
        *where = box;
    }
    return stale;
}

}  // namespace hmp::app::test
