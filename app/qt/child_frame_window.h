#pragma once
// Base of the child frames inside the main window: an MDI sub-window that the command layer
// sees as a frame of one kind. What the frames share lives here: keeping a frame inside the MDI
// area, their position in the settings store, the document icon, and the key filter of the view
// windows they host (a frame takes its clipboard and insert/delete keys before the accelerators).

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <algorithm>
#include <vector>

#include "app/child_frame.h"
#include "ui/qt/view_win.h"

class QKeyEvent;

class CQPChildFrameWindow : public QMdiSubWindow, public IQPChildFrame {
public:
    explicit CQPChildFrameWindow(QWidget* parent = nullptr) : QMdiSubWindow(parent) {
        setAttribute(Qt::WA_DeleteOnClose);
    }

    // Shrinks the frame to the MDI area where it is larger and moves it wholly inside: a placed
    // or restored frame never starts off the area's left or top edge.
    void KeepInsideArea() {
        QMdiArea* area = mdiArea();
        if (area == nullptr || isMaximized() || isMinimized()) {
            return;
        }
        const QRect inside = area->viewport()->rect();
        const int width = std::min(geometry().width(), inside.width());
        const int height = std::min(geometry().height(), inside.height());
        if (width != geometry().width() || height != geometry().height()) {
            resize(width, height);
        }
        const int x = std::clamp(geometry().x(), 0, std::max(0, inside.width() - width));
        const int y = std::clamp(geometry().y(), 0, std::max(0, inside.height() - height));
        if (x != geometry().x() || y != geometry().y()) {
            move(x, y);
        }
    }

    // The main window made the frame, or shows it again, and activates it (not a mere click on
    // another sub-window and back).
    virtual void OnFrameActivation() {}

    // The view window that prints the frame; null when the frame prints nothing.
    virtual CWZRViewWin* PrintWindow() const { return nullptr; }

    static constexpr char16_t kSettingsKey[] = u"Settings";

    // The frame's geometry under "Settings"/`value`: applied (and kept inside the area) when
    // stored; false without a stored one.
    bool RestorePosition(const char16_t* value);
    void SavePosition(const char16_t* value);

    // The document icon: the theme's, else a page drawn here.
    static QIcon DocumentIcon();

protected:
    // Keys of the window (and its viewport) go to HandleViewKey before the window and the
    // accelerators see them; the window last focused is remembered.
    void WatchViewWindow(CWZRViewWin* window);
    // True when the frame takes the key. With override_only the key is only claimed (it then
    // reaches the window as a key press instead of an accelerator) and nothing is run.
    virtual bool HandleViewKey(QKeyEvent* key, bool override_only) { return false; }
    // The watched window that last had the focus; null before any had.
    CWZRViewWin* LastFocusedWindow() const { return last_focused_.data(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<CWZRViewWin*> watched_;
    QPointer<CWZRViewWin> last_focused_;
};
