/*
 * Builds a fixed-size dialog whose labels and button sit over a background painted in paintEvent.
 * The picture uses fixed pixel coordinates in the upper part, while the layout keeps the widgets
 * at the bottom, so a change to the size or to either part has to be checked against the other.
 */
#include "dialogs/qt/about.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QColor kBlue(27, 99, 188);
const QColor kText(117, 140, 182);

QLabel* CentredLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    // The palette is a copy, so the changed colour takes effect only once it is set back.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kText);
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}
}  // namespace

CQPDlgAbout::CQPDlgAbout(const QString& version, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Halvermoore Project3"));
    setFixedSize(kWidth, kHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    // The stretch takes the spare height and pushes the widgets down, clear of the painted text,
    // which ends at y = 306.
    layout->addStretch(1);
    version_ = CentredLabel(QStringLiteral("Version %1").arg(version), this);
    version_->setObjectName(QStringLiteral("Version"));
    layout->addWidget(version_);
    layout->addSpacing(16);
    layout->addWidget(CentredLabel(QStringLiteral("Web support resource"), this));
    const QString address = QString::fromLatin1(kWebAddress);
    // One arg call replaces both %1 marks, the link target and the shown text.
    link_ = CentredLabel(
        QStringLiteral("<a href=\"%1\" style=\"color:#758cb6\">%1</a>").arg(address), this);
    link_->setObjectName(QStringLiteral("Link"));
    link_->setTextFormat(Qt::RichText);
    // The label opens the address itself, so no linkActivated handler is needed.
    link_->setOpenExternalLinks(true);
    link_->setTextInteractionFlags(Qt::TextBrowserInteraction);
    layout->addWidget(link_);
    layout->addSpacing(16);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // The alignment keeps the button at its own width instead of filling the row.
    layout->addWidget(ok, 0, Qt::AlignHCenter);
}

void CQPDlgAbout::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0.0, kBlue.lighter(140));
    sky.setColorAt(1.0, kBlue.darker(160));
    // No pen while the bars are filled, or each would get an outline.
    painter.fillRect(rect(), sky);
    // A small Gantt motif: three bars and their links.
    painter.setPen(Qt::NoPen);
    const QColor bar(255, 255, 255, 200);
    const QRect bars[] = {QRect(70, 90, 150, 22), QRect(200, 140, 120, 22),
                          QRect(150, 190, 230, 22)};
    for (const QRect& r : bars) {
        painter.setBrush(bar);
        painter.drawRoundedRect(r, 4, 4);
    }
    painter.setPen(QPen(bar, 2));
    // Each link leaves a bar's right edge at mid-height and drops to the next bar's top. The first
    // bar ends at 70 + 150 = 220 with its middle at 90 + 11 = 101, and the second starts at y =
    // 140; these numbers must follow any change to the bars.
    painter.drawLine(220, 101, 232, 101);
    painter.drawLine(232, 101, 232, 140);
    painter.drawLine(320, 151, 332, 151);
    painter.drawLine(332, 151, 332, 190);
    QFont title = font();
    title.setPointSize(20);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 240, width(), 40), Qt::AlignCenter,
                     QStringLiteral("Halvermoore Project 3"));
    QFont maker = font();
    maker.setPointSize(10);
    painter.setFont(maker);
    // The white pen set for the title still applies here.
    painter.drawText(QRect(0, 282, width(), 24), Qt::AlignCenter, QStringLiteral("Kestrovane"));
}
