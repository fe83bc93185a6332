#pragma once
// A docked pane of edit fields over a dialog controller: a field losing the focus, or Return or
// Enter in it, writes the fields back; the first show reads the controller.

#include <QWidget>

#include "dialogs/dialog.h"

class CQPFieldPane : public QWidget, public CQLDialog {
public:
    using QWidget::QWidget;

protected:
    // Installed on each field by the pane.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool shown_ = false;
};
