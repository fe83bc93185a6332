#pragma once
// Base of the child frames inside the main window: an MDI sub-window that the command layer
// sees as a frame of one kind.

#include <QMdiSubWindow>

#include "app/child_frame.h"

class CQPChildFrameWindow : public QMdiSubWindow, public IQPChildFrame {
public:
    explicit CQPChildFrameWindow(QWidget* parent = nullptr) : QMdiSubWindow(parent) {
        setAttribute(Qt::WA_DeleteOnClose);
    }
};
