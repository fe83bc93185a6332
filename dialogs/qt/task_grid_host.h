#pragma once
// The window of a grid on a task information page. Every key goes to the grid; Escape then
// travels on to the sheet, so it still cancels the sheet.

#include "ui/qt/wnd_win.h"

class CQPTaskGridHost : public CWZRWndWin {
public:
    explicit CQPTaskGridHost(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
