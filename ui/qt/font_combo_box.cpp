/*
 * Draws the rows of the font list and hands the keyboard focus back after a choice. Each box owns
 * a focus memory that learns of the outside widget in two ways: from the application's
 * focusChanged signal and from a look just before the drop-down opens. The activated signal then
 * returns the focus to that widget. Measuring and painting a row both go through FontFor, so its
 * size suits the face drawn in it.
 */
#include "ui/qt/font_combo_box.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPainter>

QFont CFontComboBoxList::FontFor(const QString& family) {
    QFont font(family);
    font.setPointSizeF(10.0);
    return font;
}

void CFontComboBoxList::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const QString family = index.data(Qt::DisplayRole).toString();
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& pal = option.palette;
    painter->save();
    if (selected) {
        painter->fillRect(option.rect, pal.highlight());
        painter->setPen(pal.highlight().color().darker(130));
        // The outline drawn by drawRect reaches one pixel past the given width and height, so the
        // frame is pulled in to stay inside the row.
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        painter->setPen(pal.highlightedText().color());
    } else {
        painter->fillRect(option.rect, pal.base());
        painter->setPen(pal.text().color());
    }
    painter->setFont(FontFor(family));
    painter->drawText(option.rect.adjusted(3, 0, 0, 0), Qt::AlignVCenter | Qt::TextSingleLine,
                      family);
    painter->restore();
}

QSize CFontComboBoxList::sizeHint(const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const QFontMetrics metrics(FontFor(index.data(Qt::DisplayRole).toString()));
    const QSize base = QStyledItemDelegate::sizeHint(option, index);
    // The 6 pixels cover the 3 that paint leaves at the left and 3 more at the right: a name 120
    // pixels wide asks for at least 126.
    return {std::max(base.width(),
                     metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 6),
            std::max(base.height(), metrics.height() + 2)};
}

CFontFocusMemory::CFontFocusMemory(QWidget* box) : m_box(box) {
    Record();
    QObject::connect(qApp, &QApplication::focusChanged, box, [this](QWidget* old, QWidget* now) {
        // Moves within the box, such as from the list to the edit line, must not replace the
        // remembered widget, and a null on either side keeps the earlier record.
        if (now != nullptr && Inside(now) && old != nullptr && !Inside(old)) {
            m_previous = old;
        }
    });
}

bool CFontFocusMemory::Inside(const QWidget* widget) const {
    if (widget == m_box || m_box->isAncestorOf(widget)) {
        return true;
    }
    // The drop-down list is a pop-up window of its own.
    auto* combo = qobject_cast<QComboBox*>(m_box);
    return combo != nullptr && combo->view() != nullptr &&
           (widget == combo->view() || combo->view()->window()->isAncestorOf(widget) ||
            widget == combo->view()->window());
}

void CFontFocusMemory::Record() {
    QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && !Inside(focus)) {
        m_previous = focus;
    }
}

void CFontFocusMemory::Restore() const {
    if (m_previous != nullptr) {
        m_previous->setFocus(Qt::OtherFocusReason);
    }
}

CFontComboBox::CFontComboBox(QWidget* parent) : QFontComboBox(parent), m_focus(this) {
    setItemDelegate(new CFontComboBoxList(this));
    QObject::connect(this, &QComboBox::activated, this, [this](int) { m_focus.Restore(); });
}

void CFontComboBox::showPopup() {
    // Opening the list can move the focus, so the record has to come first.
    m_focus.Record();
    QFontComboBox::showPopup();
}

CFontSizeComboBox::CFontSizeComboBox(QWidget* parent) : QComboBox(parent), m_focus(this) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    for (int size : QFontDatabase::standardSizes()) {
        addItem(QString::number(size));
    }
    QObject::connect(this, &QComboBox::activated, this, [this](int) { m_focus.Restore(); });
}

void CFontSizeComboBox::showPopup() {
    m_focus.Record();
    QComboBox::showPopup();
}

double CFontSizeComboBox::Size() const {
    bool ok = false;
    // QString reads numbers by the C locale: "10.5" gives 10.5, while "10,5" or an empty text
    // gives 0.
    const double size = currentText().trimmed().toDouble(&ok);
    return ok && size > 0 ? size : 0.0;
}
