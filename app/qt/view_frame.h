#pragma once
// CQPViewFrame: the body of the child frames that host one view in one window filling the
// frame: the project list, the resource sheet and the network diagram. The view belongs to a
// view data of the document, which outlives the frame: the frame attaches the view to its
// window and detaches it when it closes.
//
// MDI activation refreshes the dialogs and activates the view's controller (deactivation
// deactivates it); the main window's activation of the frame (made, or shown again) also
// restores the frame's stored position the first time. Closing writes the position.
//
// Settings, under "Settings": the frame's geometry under the value each kind names.

#include <QTimer>
#include <cstdint>
#include <functional>
#include <string>

#include "app/qt/child_frame_window.h"

class CMainFrame;
class CQPApplicationData;
class CQPViewController;
class CWZRViewWin;
class CZRView;

class CQPViewFrame : public CQPChildFrameWindow {
    Q_OBJECT

public:
    // What the frame asks of the main window and the document; each may be left empty.
    struct Services {
        // The document's title; the view's document's title is used without one.
        std::function<std::u16string()> document_title;
        // Every dialog of the dialog factory shows its data again.
        std::function<void()> invalidate_dialogs;
        // Shows a docking pane of the main window by its id.
        std::function<void(int32_t)> show_pane;
        // Opens the Gantt chart of the project with this object id.
        std::function<void(int32_t)> show_project;
    };

    // The services of a frame inside the main window (the application data may be null).
    static Services MainWindowServices(CMainFrame* main, CQPApplicationData* data);

    ~CQPViewFrame() override;

    CWZRViewWin* ViewWindow() const { return window_; }
    CWZRViewWin* PrintWindow() const override { return window_; }
    // The controller of the shown view data; null without one.
    virtual CQPViewController* GetController() const = 0;
    // Sets the window title: the document's title and the kind's keyed text.
    void UpdateFrameTitle();
    // Writes the frame's position and detaches the view from the window.
    void SaveFrameState();

    void OnFrameActivation() override;

protected:
    // `title_text`: the keyed text after the document's title; `position_value`: the settings
    // value of the frame's geometry; `pane`: the pane shown when the frame is activated (0:
    // none, and the frame then neither activates its controller nor takes the focus there).
    CQPViewFrame(Services services, int32_t title_text, const char16_t* position_value,
                 int32_t pane, QWidget* parent);

    // The view the window shows; null without a view data.
    virtual CZRView* ShownView() const = 0;
    // The frame lets go of its view data for good (it closed).
    virtual void ClearViewData() = 0;
    // Detaches the shown view before the view data changes, attaches it after.
    void DetachView();
    void AttachView();
    // Print, direct print and print preview in the window.
    void Print(int32_t id);

    void closeEvent(QCloseEvent* event) override;

    Services services_;

private:
    void OnMdiActivation(bool active);

    CWZRViewWin* window_ = nullptr;
    CZRView* attached_ = nullptr;  // the view listening to the window's bridge
    int32_t title_text_;
    const char16_t* position_value_;
    int32_t pane_;
    bool position_restored_ = false;
    bool state_saved_ = false;
    QTimer title_timer_;
};
