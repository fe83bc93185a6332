/*
 * Attaches the bridge when Create runs or the widget is shown, unless a view already exists.
 */
#include "ui/qt/wnd_win.h"

CWZRWndWin::CWZRWndWin(QWidget* parent) : hmp::qt::ViewHostWidget(parent) {}

CWZRWndWin::~CWZRWndWin() = default;

void CWZRWndWin::Create() {
    if (!HasView()) {
        AttachBridge();
    }
}

void CWZRWndWin::showEvent(QShowEvent* event) {
    Create();
    hmp::qt::ViewHostWidget::showEvent(event);
}
