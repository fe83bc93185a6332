#pragma once
// A docked pane of edit fields over a dialog controller: a field losing the focus, or Return or
// Enter in it, writes the fields back; the first show reads the controller.

#include <QWidget>
#include <utility>
#include <vector>

#include "dialogs/dialog.h"

class QLabel;

class CQPFieldPane : public QWidget, public CQLDialog {
public:
    // Between the fields and the pane's right edge.
    static constexpr int kRightMargin = 15;

    using QWidget::QWidget;

protected:
    // Rows of a label and its field: the labels in a column on the left, each field beside its
    // label up to the right margin. The pane's least size shows every row with fields 110 wide;
    // a resize lays them out again.
    void SetRows(std::vector<std::pair<QLabel*, QWidget*>> rows);

    // Installed on each field by the pane.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int LabelWidth() const;
    void LayOutRows();

    std::vector<std::pair<QLabel*, QWidget*>> rows_;
    bool shown_ = false;
};
