#include "app/qt/child_frame_window.h"

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QCloseEvent>
#include <QEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>

#include "framework/persistence/preferences_arch.h"
#include "ui/qt/view_win.h"

namespace {

// Larger stored positions are not ours.
constexpr int32_t kMaxPosition = 4096;
// How often the title follows renames.
constexpr int kTitleRefreshMs = 500;

}  // namespace

CQPChildFrameWindow::CQPChildFrameWindow(QWidget* parent, const char16_t* position_value)
    : QMdiSubWindow(parent), position_value_(position_value) {
    setAttribute(Qt::WA_DeleteOnClose);
    connect(this, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates before, Qt::WindowStates now) {
                const bool was = before.testFlag(Qt::WindowActive);
                const bool is = now.testFlag(Qt::WindowActive);
                if (is != was) {
                    OnMdiActivation(is);
                }
            });
    title_timer_.setInterval(kTitleRefreshMs);
    connect(&title_timer_, &QTimer::timeout, this, [this] { UpdateFrameTitle(); });
    title_timer_.start();
}

CQPChildFrameWindow::~CQPChildFrameWindow() {
    // The sub-window base still reports its state while it goes.
    disconnect(this, &QMdiSubWindow::windowStateChanged, this, nullptr);
}

void CQPChildFrameWindow::RestorePositionOnce() {
    if (!position_restored_ && position_value_ != nullptr) {
        position_restored_ = true;
        RestorePosition(position_value_);
    }
}

void CQPChildFrameWindow::SaveFrameState() {
    if (state_saved_) {
        return;
    }
    state_saved_ = true;
    if (position_value_ != nullptr) {
        SavePosition(position_value_);
    }
    SaveOwnState();
}

void CQPChildFrameWindow::closeEvent(QCloseEvent* event) {
    QMdiSubWindow::closeEvent(event);
    if (event->isAccepted()) {
        OnMdiActivation(false);
        SaveFrameState();
    }
}

bool CQPChildFrameWindow::RestorePosition(const char16_t* value) {
    bool restored = false;
    CZRPreferencesArch arch(false);
    if (arch.OpenKey(kSettingsKey)) {
        std::vector<char> buffer(kMaxPosition);
        const int32_t size = arch.ReadBinaryValue(value, buffer.data(), kMaxPosition);
        if (size > 0 && restoreGeometry(QByteArray(buffer.data(), size))) {
            KeepInsideArea();
            restored = true;
        }
        arch.CloseKey();
    }
    return restored;
}

void CQPChildFrameWindow::SavePosition(const char16_t* value) {
    CZRPreferencesArch arch(true);
    if (arch.OpenKey(kSettingsKey)) {
        const QByteArray position = saveGeometry();
        arch.WriteBinaryValue(value, position.constData(), static_cast<int32_t>(position.size()));
        arch.CloseKey();
    }
}

QIcon CQPChildFrameWindow::DocumentIcon() {
    QIcon themed = QIcon::fromTheme(QStringLiteral("x-office-document"));
    if (!themed.isNull()) {
        return themed;
    }
    // A white page with a folded corner and three lines of text.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const QPointF page[] = {{2.5, 0.5}, {10.5, 0.5}, {13.5, 3.5}, {13.5, 15.5}, {2.5, 15.5}};
    painter.setPen(QColor(80, 80, 80));
    painter.setBrush(Qt::white);
    painter.drawPolygon(page, 5);
    painter.drawLine(QPointF(10.5, 0.5), QPointF(10.5, 3.5));
    painter.drawLine(QPointF(10.5, 3.5), QPointF(13.5, 3.5));
    painter.setPen(QColor(60, 110, 190));
    for (int y : {6, 9, 12}) {
        painter.drawLine(4, y, 11, y);
    }
    return QIcon(pixmap);
}

void CQPChildFrameWindow::WatchViewWindow(CWZRViewWin* window) {
    watched_.push_back(window);
    window->installEventFilter(this);
    window->viewport()->installEventFilter(this);
}

bool CQPChildFrameWindow::eventFilter(QObject* watched, QEvent* event) {
    CWZRViewWin* window = nullptr;
    for (CWZRViewWin* pane : watched_) {
        if (watched == pane || watched == pane->viewport()) {
            window = pane;
        }
    }
    if (window == nullptr) {
        return QMdiSubWindow::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::FocusIn:
            last_focused_ = window;
            break;
        case QEvent::ShortcutOverride:
            // Taken here, the key reaches the window as a key press instead of an accelerator.
            if (HandleViewKey(static_cast<QKeyEvent*>(event), true)) {
                event->accept();
                return true;
            }
            break;
        case QEvent::KeyPress:
            if (HandleViewKey(static_cast<QKeyEvent*>(event), false)) {
                event->accept();
                return true;
            }
            break;
        default:
            break;
    }
    return QMdiSubWindow::eventFilter(watched, event);
}
