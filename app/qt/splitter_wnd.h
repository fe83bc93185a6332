#pragma once
// CQLSplitterWnd: a splitter that keeps its first pane at a fixed share of the space, so that
// resizing the frame keeps the proportion. Dragging the handle sets the share (at most 1); every
// resize, and every content-rectangle notification of a draw manager it listens to, lays the
// panes out again from it. Side by side (horizontal) the shared width leaves out one pixel and,
// while the first pane scrolls vertically, a scroll bar's width; stacked it is the height less
// the handle.

#include <QSplitter>

#include "framework/kernel/broadcaster.h"

class CQLSplitterWnd : public QSplitter, public CZRListener {
    Q_OBJECT

public:
    explicit CQLSplitterWnd(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~CQLSplitterWnd() override;

    // Stores the share and lays the panes out when there is a first pane.
    virtual void SetRatio(double ratio);
    virtual double GetRatio() const { return ratio_; }
    // The width (height) the panes share now.
    int32_t AvailableExtent() const;
    // Gives the first pane its share of the available extent.
    void RecalcLayout();

    // Content-rectangle notifications of a draw manager re-lay out; every message is handled.
    bool OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnSplitterMoved(int position, int index);
    bool FirstPaneScrolls() const;

    double ratio_ = 0.5;
    bool laying_out_ = false;
};
