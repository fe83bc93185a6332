#pragma once
// Base of the child frames inside the main window: an MDI sub-window that the command layer
// sees as a frame of one kind.

#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>

#include "app/child_frame.h"

class CQPChildFrameWindow : public QMdiSubWindow, public IQPChildFrame {
public:
    explicit CQPChildFrameWindow(QWidget* parent = nullptr) : QMdiSubWindow(parent) {
        setAttribute(Qt::WA_DeleteOnClose);
    }

    // Shrinks the frame to the MDI area where it is larger and moves it wholly inside: a placed
    // or restored frame never starts off the area's left or top edge.
    void KeepInsideArea() {
        QMdiArea* area = mdiArea();
        if (area == nullptr || isMaximized() || isMinimized()) {
            return;
        }
        const QRect inside = area->viewport()->rect();
        const int width = std::min(geometry().width(), inside.width());
        const int height = std::min(geometry().height(), inside.height());
        if (width != geometry().width() || height != geometry().height()) {
            resize(width, height);
        }
        const int x = std::clamp(geometry().x(), 0, std::max(0, inside.width() - width));
        const int y = std::clamp(geometry().y(), 0, std::max(0, inside.height() - height));
        if (x != geometry().x() || y != geometry().y()) {
            move(x, y);
        }
    }
};
