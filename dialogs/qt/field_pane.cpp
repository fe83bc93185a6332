#include "dialogs/qt/field_pane.h"

#include <QEvent>
#include <QKeyEvent>

bool CQPFieldPane::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        ControlsToData();
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ControlsToData();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CQPFieldPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        UpdateFromController();
    }
}
