/*
 * Draws the splash picture and shows it in a window that deletes itself when closed.
 * ShowSplashScreen puts the window in g_current, a guarded pointer that turns null on destruction;
 * a null there permits the next splash and lets WaitForSplash return at once.
 */
#include "dialogs/qt/splash.h"

#include <QEventLoop>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace {
bool g_enabled = true;
int g_show_ms = CQPDlgSplash::kShowMs;
QPointer<CQPDlgSplash> g_current;
}  // namespace

void CQPDlgSplash::SetSplashEnabled(bool enabled) {
    g_enabled = enabled;
}

void CQPDlgSplash::SetShowMs(int ms) {
    g_show_ms = ms;
}

CQPDlgSplash* CQPDlgSplash::Current() {
    return g_current.data();
}

// A QPixmap needs the application object, so this must not run before that exists.
QPixmap CQPDlgSplash::Picture() {
    QPixmap pixmap(kWidth, kHeight);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, kHeight);
    sky.setColorAt(0.0, QColor(27, 99, 188).lighter(150));
    sky.setColorAt(1.0, QColor(27, 99, 188).darker(170));
    painter.fillRect(pixmap.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 190));
    for (int i = 0; i < 5; ++i) {
        painter.drawRoundedRect(QRect(60 + i * 40, 110 + i * 36, 120 + (i % 2) * 60, 20), 4, 4);
    }
    QFont title;
    title.setPointSize(22);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 320, kWidth, 44), Qt::AlignCenter,
                     QStringLiteral("Halvermoore Project 3"));
    QFont small;
    small.setPointSize(10);
    painter.setFont(small);
    painter.drawText(QRect(0, 370, kWidth, 24), Qt::AlignCenter, QStringLiteral("Kestrovane"));
    return pixmap;
}

CQPDlgSplash::CQPDlgSplash(QWidget* owner) : QSplashScreen(Picture()) {
    Q_UNUSED(owner);
    // Closing thus destroys the window, which is the event WaitForSplash's loop ends on.
    setAttribute(Qt::WA_DeleteOnClose);
}

CQPDlgSplash::~CQPDlgSplash() = default;

CQPDlgSplash* CQPDlgSplash::ShowSplashScreen(QWidget* main_frame, bool timed) {
    if (!g_enabled || g_current) {
        return nullptr;
    }
    auto* splash = new CQPDlgSplash(main_frame);
    g_current = splash;
    splash->show();
    // Paints at once instead of waiting for the event loop.
    splash->repaint();
    if (timed) {
        QPointer<QWidget> frame = main_frame;
        // With the splash as context, the timer's call is dropped if the splash is destroyed
        // earlier. The frame may also go first, hence its QPointer.
        QTimer::singleShot(g_show_ms, splash, [splash, frame] {
            splash->close();
            if (frame)
                frame->update();
        });
    }
    return splash;
}

void CQPDlgSplash::WaitForSplash() {
    // Without a splash no destroyed signal would come and the loop would not end.
    if (!g_current) {
        return;
    }
    QEventLoop loop;
    QObject::connect(g_current.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
}
