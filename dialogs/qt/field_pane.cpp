/*
 * Places pairs of label and field by hand, without a QLayout, and decides when their values move.
 * SetRows stores the pairs and sets the pane's least size, and a resize places them again. The
 * event filter writes the fields back, and the first show fills them.
 */
#include "dialogs/qt/field_pane.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <algorithm>

namespace {
constexpr int kLeft = 7;
constexpr int kTop = 8;
constexpr int kRowHeight = 24;
constexpr int kRowStep = 30;
constexpr int kLabelGap = 8;
constexpr int kMinFieldWidth = 110;
}  // namespace

void CQPFieldPane::SetRows(std::vector<std::pair<QLabel*, QWidget*>> rows) {
    rows_ = std::move(rows);
    // Three rows need 8 + 3 * 30 = 98 pixels.
    setMinimumHeight(kTop + static_cast<int>(rows_.size()) * kRowStep);
    setMinimumWidth(kLeft + LabelWidth() + kLabelGap + kMinFieldWidth + kRightMargin);
    LayOutRows();
}

int CQPFieldPane::LabelWidth() const {
    int width = 0;
    for (const auto& row : rows_) {
        width = std::max(width, row.first->sizeHint().width());
    }
    return width;
}

void CQPFieldPane::LayOutRows() {
    const int labelWidth = LabelWidth();
    const int fieldLeft = kLeft + labelWidth + kLabelGap;
    // A pane too narrow for its label column gets fields of width 0, not a negative one.
    const int fieldWidth = std::max(width() - kRightMargin - fieldLeft, 0);
    int y = kTop;
    for (const auto& [label, field] : rows_) {
        label->setGeometry(kLeft, y, labelWidth, kRowHeight);
        field->setGeometry(fieldLeft, y, fieldWidth, kRowHeight);
        y += kRowStep;
    }
}

void CQPFieldPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOutRows();
}

bool CQPFieldPane::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        ControlsToData();
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ControlsToData();
        }
    }
    // Return is passed on too, so the field still handles it.
    return QWidget::eventFilter(watched, event);
}

void CQPFieldPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Later shows leave the fields as they are.
    if (!shown_) {
        shown_ = true;
        UpdateFromController();
    }
}
