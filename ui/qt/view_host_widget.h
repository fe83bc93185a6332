#pragma once
// The widget a window bridge lives in: a scroll area whose viewport is the bridge's client area.
// It is the bridge's plane and window: it forwards paint, resize, mouse, wheel, key, enter,
// leave, scroll-bar and drop events to the bridge, and does what the bridge asks of the window
// (scroll bars set with their signals blocked, pixel scrolls, invalidation, cursor, focus, tool
// tip). The bridge paints into an off-screen image that the widget copies to the screen.

#include <QAbstractScrollArea>
#include <QImage>

#include "ui/view/view_plane.h"
#include "ui/view/view_window.h"

class QScrollBar;

namespace hmp::qt {

// Modifier flags of view notifications from Qt's modifiers.
uint32_t ModifierFlags(Qt::KeyboardModifiers modifiers);
// The Windows virtual-key code of a Qt key; 0 for keys without one.
int32_t VirtualKeyOf(int qtKey);

class ViewHostWidget : public QAbstractScrollArea,
                       public CWZRViewPlane,
                       public hmp::view::IViewWindow {
public:
    explicit ViewHostWidget(QWidget* parent = nullptr);
    ~ViewHostWidget() override;

    hmp::view::IViewWindow* GetWindow() override { return this; }

    // IViewWindow.
    bool Exists() const override { return true; }
    int32_t ClientWidth() const override;
    int32_t ClientHeight() const override;
    bool IsVisible() const override { return isVisible(); }
    void Show(bool show) override { setVisible(show); }
    void SetFocus() override { setFocus(Qt::OtherFocusReason); }
    void SetScrollInfo(hmp::view::ScrollBarId bar, const hmp::view::ScrollInfo& info,
                       bool redraw) override;
    void ShowScrollBar(hmp::view::ScrollBarId bar, bool show) override;
    void ScrollPixels(int32_t dx, int32_t dy) override;
    void Invalidate(const ZRIntRect& rect) override;
    void RedrawNow(const ZRIntRect& rect) override;
    void UpdateNow() override;
    void SetCursorShape(int32_t kind) override;
    bool MoveCursorTo(int32_t x, int32_t y) override;
    uint32_t SystemColor(hmp::view::SystemColorId which) const override;
    void ResizeOffscreen(int32_t width, int32_t height) override;
    std::unique_ptr<IKVGraphics> CreateOffscreenPainter() override;
    void PresentOffscreen(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void SetToolTipText(const std::u16string& text) override;
    hmp::platform::WindowHandle Handle() const override;

    const QImage& Offscreen() const { return offscreen_; }

protected:
    // Hosts call it once their bridge may exist: makes it, sizes it and registers the drop
    // target.
    void AttachBridge();

    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override {}
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Hands a press, release or double click of the left, right or middle button to the bridge;
    // true when the bridge handled it.
    bool ForwardMouseButton(QMouseEvent* event);

private:
    void OnScrollAction(hmp::view::ScrollBarId bar, int action);
    void SyncScrollBar(hmp::view::ScrollBarId bar);
    QScrollBar* Bar(hmp::view::ScrollBarId bar) const;

    QImage offscreen_;
    bool presenting_ = false;
    bool resizing_ = false;
    bool resizeAgain_ = false;
};

}  // namespace hmp::qt
