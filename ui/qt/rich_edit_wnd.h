#pragma once
// CZRRichEditWnd: the editor widget of the rich-text service. It shows the service's document
// at a zoom (the view's scale) with its layout width in unzoomed pixels, has no frame and no
// scroll bars (the service sizes it to its text), gives the focus to its parent on Enter
// without Shift and swallows right presses.

#include <QTextEdit>
#include <functional>

class CZRRichEditWnd : public QTextEdit {
public:
    explicit CZRRichEditWnd(QWidget* parent = nullptr);

    // Zoom as numerator / 64.
    void SetZoom(int32_t numerator, int32_t denominator);
    int32_t ZoomNumerator() const { return m_zoomNumerator; }
    int32_t ZoomDenominator() const { return m_zoomDenominator; }
    double Zoom() const { return static_cast<double>(m_zoomNumerator) / m_zoomDenominator; }

    // Called whenever the caret moved, with the caret rectangle in widget pixels.
    std::function<void(const QRect&)> onCaretMoved;

    // The caret rectangle in widget pixels (zoomed).
    QRect CaretRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The event with its position in unzoomed document pixels.
    QMouseEvent Unzoomed(const QMouseEvent& event) const;

    int32_t m_zoomNumerator = 64;
    int32_t m_zoomDenominator = 64;
};
