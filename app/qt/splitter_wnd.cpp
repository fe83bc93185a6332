/*
 * Keeps a two-pane splitter at a stored share of its space. SetRatio and a dragged handle change
 * the share; RecalcLayout turns it back into pane sizes after SetRatio, a resize or a
 * content-rectangle notification. Both directions measure against AvailableExtent, so a share
 * taken from a drag fits the later layouts.
 */
#include "app/qt/splitter_wnd.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>

#include "app/gantt_frame_rules.h"
#include "drawing/draw_kernel_event.h"

CQLSplitterWnd::CQLSplitterWnd(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent) {
    setObjectName(QStringLiteral("SplitterWnd"));
    setChildrenCollapsible(false);
    // The panes follow the handle while it moves, so the stored share is the one on screen.
    setOpaqueResize(true);
    connect(this, &QSplitter::splitterMoved, this, &CQLSplitterWnd::OnSplitterMoved);
}

CQLSplitterWnd::~CQLSplitterWnd() = default;

void CQLSplitterWnd::SetRatio(double ratio) {
    ratio_ = ratio;
    if (count() > 0) {
        RecalcLayout();
    }
}

// The content's full length is the bar's range plus one page: a bar from 0 to 300 with a page step
// of 200 means 500 pixels. An empty splitter, or a first pane that is no scroll area, counts as
// not scrolling.
bool CQLSplitterWnd::FirstPaneScrolls() const {
    auto* pane = count() > 0 ? qobject_cast<QAbstractScrollArea*>(widget(0)) : nullptr;
    if (pane == nullptr) {
        return false;
    }
    const QScrollBar* bar = pane->verticalScrollBar();
    const int32_t range = bar->maximum() - bar->minimum() + bar->pageStep();
    const int32_t scroll_bar_height = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return bar->maximum() > bar->minimum() &&
           hmp::app::PaneScrollsVertically(range, contentsRect().height(), scroll_bar_height);
}

// The handle is counted only once there is a second pane, and the first pane's scrolling matters
// only side by side.
int32_t CQLSplitterWnd::AvailableExtent() const {
    hmp::app::SSplitterMetrics metrics;
    metrics.column_mode = orientation() == Qt::Horizontal;
    metrics.inside = metrics.column_mode ? contentsRect().width() : contentsRect().height();
    metrics.bar = count() > 1 ? handleWidth() : 0;
    metrics.scroll_bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    metrics.first_pane_scrolls = metrics.column_mode && FirstPaneScrolls();
    return hmp::app::SplitterAvailableExtent(metrics);
}

void CQLSplitterWnd::RecalcLayout() {
    if (count() < 2 || laying_out_) {
        return;
    }
    laying_out_ = true;
    const int32_t inside =
        orientation() == Qt::Horizontal ? contentsRect().width() : contentsRect().height();
    const int32_t first = hmp::app::SplitterFirstPaneExtent(AvailableExtent(), ratio_);
    // The second pane takes what is really left, including any width AvailableExtent held back.
    // Stacked, with 405 pixels inside, a 5 pixel handle and a share of 0.25, the first pane gets
    // 100 of 400 and the second 300. The floor of 0 covers a splitter smaller than its handle.
    const int32_t second = std::max(0, inside - handleWidth() - first);
    setSizes({first, second});
    laying_out_ = false;
}

void CQLSplitterWnd::OnSplitterMoved(int position, int index) {
    // Handle 1 is the one between the first two panes; moves reported during RecalcLayout must not
    // overwrite the share being applied.
    if (index != 1 || laying_out_) {
        return;
    }
    ratio_ = hmp::app::SplitterRatioFromTrack(position, AvailableExtent(), ratio_);
}

void CQLSplitterWnd::resizeEvent(QResizeEvent* event) {
    // QSplitter first spreads the new size by its own rules; the stored share then replaces that
    // result.
    QSplitter::resizeEvent(event);
    RecalcLayout();
}

bool CQLSplitterWnd::OnNotify(CZRBroadcaster* /*broadcaster*/, CZRNotification* message) {
    auto* kernel_message = dynamic_cast<CZRDrawKernelNotificationMessage*>(message);
    if (kernel_message != nullptr &&
        kernel_message->GetCode() == CZRDrawKernelNotificationMessage::kContentRect) {
        RecalcLayout();
    }
    return true;
}
