/*
 * Draws fill patterns in a combo box, both in the open list and in the closed field. The items
 * hold only a blank text, because the row number itself is the pattern number. The delegate paints
 * the rows and the combo's paintEvent paints the field, and both go through PaintPatternItem. Each
 * paint calls the colour callback again, so changed colours show at the next repaint.
 */
#include "dialogs/qt/pattern_combo.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include "dialogs/line_dlg_controller.h"
#include "ui/qt/gdi_plus_draw.h"

namespace hmp::dialogs {

// Red goes in the lowest byte and alpha is always opaque: pure red gives 0xFF0000FF, pure blue
// 0xFFFF0000.
uint32_t ValueOfQColor(const QColor& color) {
    return 0xFF000000u | static_cast<uint32_t>(color.blue()) << 16 |
           static_cast<uint32_t>(color.green()) << 8 | static_cast<uint32_t>(color.red());
}

QColor QColorOfValue(uint32_t value) {
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>(value >> 8 & 0xFF),
                  static_cast<int>(value >> 16 & 0xFF));
}

void PaintPatternItem(QPainter* painter, const QRect& rect, int32_t pattern,
                      std::pair<uint32_t, uint32_t> colors, bool selectedInList,
                      const QColor& window) {
    painter->save();
    CKVGdiPlusDraw graphics(painter);
    SPatternItem item;
    // Right and bottom are computed from the size because QRect::right() is one less than left
    // plus width: left 10 and width 20 give 30 here, not 29.
    item.rect =
        CZRRect(rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height());
    item.pattern = pattern;
    item.foreground = colors.first;
    item.background = colors.second;
    item.window = ValueOfQColor(window);
    item.selectedInList = selectedInList;
    DrawPatternItem(graphics, item);
    painter->restore();
}

}  // namespace hmp::dialogs

namespace {
constexpr int kItemHeight = 18;
}

CQLPatternItemDelegate::CQLPatternItemDelegate(PatternColors colors, QObject* parent)
    : QStyledItemDelegate(parent), colors_(std::move(colors)) {}

void CQLPatternItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    painter->fillRect(option.rect, option.palette.color(QPalette::Base));
    hmp::dialogs::PaintPatternItem(painter, option.rect, index.row(), colors_(),
                                   (option.state & QStyle::State_Selected) != 0,
                                   option.palette.color(QPalette::Base));
}

QSize CQLPatternItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kItemHeight);
}

CQLPatternCombo::CQLPatternCombo(PatternColors colors, QWidget* parent)
    : QComboBox(parent), colors_(std::move(colors)) {
    // Passes the member, since the constructor's argument has already been moved from.
    setItemDelegate(new CQLPatternItemDelegate(colors_, this));
    for (int32_t pattern = 0; pattern < hmp::dialogs::kPatternCount; ++pattern) {
        addItem(QStringLiteral(" "));
    }
    // A scrolling list of a dozen items rather than a popup as tall as all 43.
    setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    // Qt ignores this limit in styles that open the list as a popup menu, so it relies on the
    // style sheet above.
    setMaxVisibleItems(12);
}

void CQLPatternCombo::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // With nothing chosen the index is -1, which is no pattern, so the field stays blank.
    if (currentIndex() >= 0) {
        hmp::dialogs::PaintPatternItem(&painter, field, currentIndex(), colors_(), false,
                                       palette().color(QPalette::Base));
    }
}
