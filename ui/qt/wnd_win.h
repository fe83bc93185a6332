#pragma once
// CWZRWndWin: the host of a framework view inside a dialog (the calendar's month control, for
// one). The bridge exists as soon as the widget does.

#include "ui/qt/view_host_widget.h"

class CWZRWndWin : public hmp::qt::ViewHostWidget {
public:
    explicit CWZRWndWin(QWidget* parent = nullptr);
    ~CWZRWndWin() override;

    // Makes the bridge, sizes it and registers the drop target (runs once).
    void Create();

protected:
    void showEvent(QShowEvent* event) override;
};
