#pragma once
// The Format pane's drop-down lists of the 43 fill patterns. Items are painted through the
// painter interface (DrawPatternItem) in the colours the pane hands out for the list's
// section; the list's own field shows the chosen pattern the same way.

#include <QComboBox>
#include <QStyledItemDelegate>
#include <cstdint>
#include <functional>
#include <utility>

#include "dialogs/pattern_item.h"

// The section colours as 0xAABBGGRR: foreground, background.
using PatternColors = std::function<std::pair<uint32_t, uint32_t>()>;

class CQLPatternItemDelegate : public QStyledItemDelegate {
public:
    CQLPatternItemDelegate(PatternColors colors, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    PatternColors colors_;
};

class CQLPatternCombo : public QComboBox {
public:
    CQLPatternCombo(PatternColors colors, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PatternColors colors_;
};

namespace hmp::dialogs {
// A Qt colour as 0xAABBGGRR, and back (the alpha byte dropped).
uint32_t ValueOfQColor(const QColor& color);
QColor QColorOfValue(uint32_t value);
// Paints one pattern item with the painter.
void PaintPatternItem(QPainter* painter, const QRect& rect, int32_t pattern,
                      std::pair<uint32_t, uint32_t> colors, bool selectedInList,
                      const QColor& window);
}  // namespace hmp::dialogs
