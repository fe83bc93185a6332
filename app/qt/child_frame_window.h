#pragma once
// Base of the child frames inside the main window: an MDI sub-window that the command layer
// sees as a frame of one kind. What the frames share lives here: keeping a frame inside the MDI
// area, their position in the settings store (restored once, written once when the frame
// closes), the MDI activation hook, the title that follows renames, the document icon, and the
// key filter of the view windows they host (a frame takes its clipboard and insert/delete keys
// before the accelerators).

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "app/child_frame.h"
#include "ui/qt/view_win.h"

class QCloseEvent;
class QKeyEvent;

class CQPChildFrameWindow : public QMdiSubWindow, public IQPChildFrame {
public:
    // `position_value`: the settings value of the frame's geometry; null keeps none.
    explicit CQPChildFrameWindow(QWidget* parent = nullptr,
                                 const char16_t* position_value = nullptr);
    ~CQPChildFrameWindow() override;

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
    // Sets the window title from the document and what the frame shows; it also runs every
    // half second, so the title follows renames.
    virtual void UpdateFrameTitle() {}
    // Once: writes the frame's position, then its own state (SaveOwnState), which lets go of
    // the view.
    void SaveFrameState();

    static constexpr char16_t kSettingsKey[] = u"Settings";

    // The frame's geometry under "Settings"/`value`: applied (and kept inside the area) when
    // stored; false without a stored one.
    bool RestorePosition(const char16_t* value);
    void SavePosition(const char16_t* value);

    // The document icon: the theme's, else a page drawn here.
    static QIcon DocumentIcon();

protected:
    // The sub-window became the MDI area's active one, or stopped being it (closing counts).
    virtual void OnMdiActivation(bool active) {}
    // Restores the stored position the first time it is called; later calls do nothing.
    void RestorePositionOnce();
    // What SaveFrameState writes and lets go of beyond the position.
    virtual void SaveOwnState() {}
    // Accepted, the frame deactivates and saves its state.
    void closeEvent(QCloseEvent* event) override;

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
    const char16_t* position_value_;
    bool position_restored_ = false;
    bool state_saved_ = false;
    QTimer title_timer_;
    std::vector<CWZRViewWin*> watched_;
    QPointer<CWZRViewWin> last_focused_;
};
