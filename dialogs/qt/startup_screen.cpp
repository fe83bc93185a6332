/*
 * Paints the start-up screen and turns the way it is closed into a choice number. Clicks and Enter
 * both end in Choose, Enter by way of accept, which looks up the focused button; Escape ends in
 * reject. Hovering moves the focus, so the button under the pointer is also the one Enter takes.
 * The choice and the check box's state are stored before QDialog closes, ready for the caller.
 */
#include "dialogs/qt/startup_screen.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>

namespace {
const QColor kText(117, 140, 182);
const QColor kBlue(27, 99, 188);
constexpr int kButtonX = 35;
constexpr int kButtonY[] = {59, 119, 182};
constexpr int kButtonWidth = 216;
constexpr int kButtonHeight = 48;
const char* const kButtonTexts[] = {"Create a new project", "Open an existing project",
                                    "Open the most recent project"};
}  // namespace

void CZRBitmapButton::mouseMoveEvent(QMouseEvent* event) {
    // Entering already gives the focus; this takes it back when the keyboard moved it away while
    // the pointer stayed inside.
    if (!hasFocus() && isEnabled()) {
        setFocus(Qt::MouseFocusReason);
        update();
    }
    QPushButton::mouseMoveEvent(event);
}

void CZRBitmapButton::enterEvent(QEnterEvent* event) {
    if (!hasFocus() && isEnabled()) {
        setFocus(Qt::MouseFocusReason);
        update();
    }
    QPushButton::enterEvent(event);
}

void CZRBitmapButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 1 pixel inset leaves room for the outline, whose 1.5 pixel pen reaches 0.75 pixels
    // beyond the box.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    // The first match wins: disabled, then pressed, then focused, then plain.
    QColor fill = !isEnabled() ? QColor(235, 235, 235)
                  : isDown()   ? kBlue.lighter(170)
                  : hasFocus() ? kBlue.lighter(185)
                               : QColor(248, 250, 253);
    painter.setBrush(fill);
    painter.setPen(QPen(hasFocus() && isEnabled() ? kBlue : QColor(190, 200, 215), 1.5));
    painter.drawRoundedRect(box, 6, 6);
    painter.setPen(isEnabled() ? kBlue.darker(120) : QColor(160, 160, 160));
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(rect().adjusted(14, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
}

CStartupScreenDlg::CStartupScreenDlg(bool has_recent_file, QWidget* parent) : QDialog(parent) {
    setWindowFlag(Qt::FramelessWindowHint);
    setFixedSize(kWidth, kHeight);
    for (int i = 0; i < 3; ++i) {
        auto* button = new CZRBitmapButton(QString::fromLatin1(kButtonTexts[i]), this);
        button->setObjectName(QStringLiteral("StartupButton%1").arg(i + 1));
        button->setGeometry(kButtonX, kButtonY[i], kButtonWidth, kButtonHeight);
        // QDialog would otherwise make one of the buttons its default and Enter would click it,
        // instead of coming to keyPressEvent.
        button->setAutoDefault(false);
        // Without tracking, move events come just while a mouse button is held.
        button->setMouseTracking(true);
        const int choice = i + 1;
        connect(button, &QPushButton::clicked, this, [this, choice] { Choose(choice); });
        buttons_[i] = button;
    }
    // A disabled button takes neither clicks nor focus, so choice 3 cannot come out without a
    // recent file.
    buttons_[2]->setEnabled(has_recent_file);
    show_again_box_ = new QCheckBox(QStringLiteral("Show at next startup"), this);
    show_again_box_->setChecked(true);
    QPalette palette = show_again_box_->palette();
    palette.setColor(QPalette::WindowText, kText);
    show_again_box_->setPalette(palette);
    show_again_box_->adjustSize();
    show_again_box_->move(kButtonX, 256);
    // Enter pressed straight away therefore chooses 1.
    buttons_[0]->setFocus(Qt::OtherFocusReason);
}

CZRBitmapButton* CStartupScreenDlg::Button(int choice) const {
    // Choices run from 1 to 3 and the array from 0 to 2; other numbers give null.
    return choice >= 1 && choice <= 3 ? buttons_[choice - 1] : nullptr;
}

void CStartupScreenDlg::Choose(int choice) {
    show_again_ = show_again_box_->isChecked();
    choice_ = choice;
    // The base class is named on purpose: the overridden accept calls Choose, so a plain call
    // would recurse.
    QDialog::accept();
}

void CStartupScreenDlg::accept() {
    // Stays 0 when the focus is elsewhere, such as on the check box.
    int focused = kNone;
    for (int i = 0; i < 3; ++i) {
        if (buttons_[i]->hasFocus()) {
            focused = i + 1;
        }
    }
    Choose(focused);
}

void CStartupScreenDlg::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() == Qt::NoModifier &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Escape arrives here through QDialog::keyPressEvent.
void CStartupScreenDlg::reject() {
    show_again_ = show_again_box_->isChecked();
    choice_ = kNone;
    QDialog::reject();
}

void CStartupScreenDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    QLinearGradient band(0, 0, width(), 0);
    band.setColorAt(0.0, kBlue);
    band.setColorAt(1.0, kBlue.lighter(160));
    painter.fillRect(QRect(0, 0, width(), 40), band);
    QFont title = font();
    title.setPointSize(13);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(QRect(14, 0, width() - 28, 40), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("Halvermoore Project 3"));
    painter.setPen(QColor(200, 210, 225));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    // Bars beside the buttons.
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBlue.lighter(175));
    // The bars start at 70, 110, 150 and 190 down, the odd ones shifted 20 pixels to the right.
    for (int i = 0; i < 4; ++i) {
        painter.drawRoundedRect(QRect(280 + (i % 2) * 20, 70 + i * 40, 100, 16), 3, 3);
    }
}
