/*
 * Shows and edits a text document at a zoom that the document's layout knows nothing about.
 * Painting scales the painter up, mouse positions are divided by the same zoom before QTextEdit
 * sees them, and the caret rectangle is multiplied by it on the way out. A change of zoom
 * therefore has to keep these three conversions in step. Caret moves are reported through the
 * onCaretMoved callback, and plain Enter passes the focus to the parent.
 */
#include "ui/qt/rich_edit_wnd.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

CZRRichEditWnd::CZRRichEditWnd(QWidget* parent) : QTextEdit(parent) {
    setFrameStyle(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setContextMenuPolicy(Qt::NoContextMenu);
    setViewportMargins(0, 0, 0, 0);
    viewport()->setCursor(Qt::ArrowCursor);
    setAutoFillBackground(true);
    // The callback is tested at each move because it is assigned after construction and may be
    // empty.
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] {
        if (onCaretMoved) {
            onCaretMoved(CaretRect());
        }
    });
}

void CZRRichEditWnd::SetZoom(int32_t numerator, int32_t denominator) {
    // A zero or negative part resets both to 64, a zoom of 1, which also keeps Zoom() from
    // dividing by zero.
    if (numerator <= 0 || denominator <= 0) {
        numerator = denominator = 64;
    }
    m_zoomNumerator = numerator;
    m_zoomDenominator = denominator;
    viewport()->update();
}

QRect CZRRichEditWnd::CaretRect() const {
    const QRect r = cursorRect();
    const double z = Zoom();
    // Values are cut to whole pixels. A caret 1 pixel wide at zoom 0.5 would get width 0, an empty
    // rectangle, hence the minimum of 1.
    return QRect(static_cast<int>(r.x() * z), static_cast<int>(r.y() * z),
                 std::max(1, static_cast<int>(r.width() * z)), static_cast<int>(r.height() * z));
}

// The text is painted through a scaled painter, so the layout stays that of the unzoomed
// width while the view's zoom applies.
void CZRRichEditWnd::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().base());
    const double z = Zoom();
    painter.scale(z, z);
    // The translation follows the scaling, so the scroll offsets count in unzoomed pixels like the
    // layout.
    painter.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    // Without focus the position keeps its default and the layout draws no caret.
    if (hasFocus()) {
        context.cursorPosition = textCursor().position();
    }
    const QTextCursor cursor = textCursor();
    if (cursor.hasSelection()) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = cursor;
        selection.format.setBackground(palette().highlight());
        selection.format.setForeground(palette().highlightedText());
        context.selections.append(selection);
    }
    document()->documentLayout()->draw(&painter, context);
}

void CZRRichEditWnd::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Shift+Enter goes on to QTextEdit, which inserts a line break within the paragraph.
    if (enter && !(event->modifiers() & Qt::ShiftModifier)) {
        // Enter ends the edit: the parent (the view) takes the key's meaning.
        event->accept();
        if (parentWidget() != nullptr) {
            parentWidget()->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    QTextEdit::keyPressEvent(event);
}

// Only the local position is converted: at zoom 96/64, x = 150 becomes 100. The global position
// stays a real screen position.
QMouseEvent CZRRichEditWnd::Unzoomed(const QMouseEvent& event) const {
    const double z = Zoom();
    return QMouseEvent(event.type(), event.position() / z, event.scenePosition(),
                       event.globalPosition(), event.button(), event.buttons(), event.modifiers());
}

void CZRRichEditWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();  // no context menu
        return;
    }
    QMouseEvent unzoomed = Unzoomed(*event);
    QTextEdit::mousePressEvent(&unzoomed);
    // QTextEdit accepted or ignored the copy, so the outcome has to be carried back to the event
    // Qt is delivering.
    event->setAccepted(unzoomed.isAccepted());
}

void CZRRichEditWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QMouseEvent unzoomed = Unzoomed(*event);
    QTextEdit::mouseReleaseEvent(&unzoomed);
    event->setAccepted(unzoomed.isAccepted());
}

void CZRRichEditWnd::mouseMoveEvent(QMouseEvent* event) {
    QMouseEvent unzoomed = Unzoomed(*event);
    QTextEdit::mouseMoveEvent(&unzoomed);
    event->setAccepted(unzoomed.isAccepted());
}

void CZRRichEditWnd::mouseDoubleClickEvent(QMouseEvent* event) {
    QMouseEvent unzoomed = Unzoomed(*event);
    QTextEdit::mouseDoubleClickEvent(&unzoomed);
    event->setAccepted(unzoomed.isAccepted());
}

void CZRRichEditWnd::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
}
