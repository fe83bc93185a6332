/*
 * A push button that holds a colour and paints it as a swatch in place of its text. The menu's
 * default entry and the colour dialog both end in ChooseColor, which stores the colour and emits
 * colorChosen; SetColor alone stores and repaints without a signal.
 */
#include "dialogs/qt/color_button.h"

#include <QColorDialog>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {
constexpr int kSwatchInset = 5;
constexpr int kArrowRoom = 14;

QIcon SwatchIcon(const QColor& color) {
    QPixmap pixmap(14, 14);
    pixmap.fill(color);
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    // Width 13 with a one-pixel pen outlines all 14 pixels.
    painter.drawRect(0, 0, 13, 13);
    return QIcon(pixmap);
}
}  // namespace

CQLColorButton::CQLColorButton(QWidget* parent) : QPushButton(parent) {
    menu_ = new QMenu(this);
    // The menu is refilled at each opening, so its swatch shows default_ as it is then.
    connect(menu_, &QMenu::aboutToShow, this, [this] {
        menu_->clear();
        menu_->addAction(SwatchIcon(default_), tr("Default"), this,
                         [this] { ChooseColor(default_); });
        menu_->addSeparator();
        menu_->addAction(tr("More Colors..."), this, [this] { PickFromDialog(); });
    });
    setMenu(menu_);
}

void CQLColorButton::SetColor(const QColor& color) {
    if (color_ != color) {
        color_ = color;
        update();
    }
}

void CQLColorButton::ChooseColor(const QColor& color) {
    if (!color.isValid()) {
        return;
    }
    SetColor(color);
    // Emitted even when the chosen colour equals the current one.
    emit colorChosen();
}

void CQLColorButton::PickFromDialog() {
    const QColor chosen = QColorDialog::getColor(color_, this);
    // A cancelled dialog returns an invalid colour, and the current one stays.
    if (chosen.isValid()) {
        ChooseColor(chosen);
    }
}

void CQLColorButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Without text the style draws only the button and its menu arrow, leaving room for the
    // swatch.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    // A 60 by 24 button gets a swatch of 60 - 5 - 19 = 36 by 14; one too small for any swatch
    // stays a bare button.
    QRect swatch =
        rect().adjusted(kSwatchInset, kSwatchInset, -kSwatchInset - kArrowRoom, -kSwatchInset);
    if (swatch.width() <= 0 || swatch.height() <= 0) {
        return;
    }
    // A disabled picker shows its colour washed out.
    QColor fill = color_;
    if (!isEnabled()) {
        fill = palette().color(QPalette::Disabled, QPalette::Button);
    }
    painter.fillRect(swatch, fill);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    // The outline reaches one pixel past its rectangle's size, so it is shrunk to stay on the
    // swatch.
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
}
