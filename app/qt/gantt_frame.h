#pragma once
// CQPGanttFrame: the child frame that shows one project's Gantt view, the task grid in the left
// pane and the bar chart in the right, in a splitter that keeps their proportion. It routes the
// Gantt commands to the view (CQPGanttFrameCommands), takes the clipboard and insert/delete keys
// of both panes before the accelerators while its controller is the active one and nothing is
// being edited, and titles itself "<document> : Gantt Chart - <project>".
//
// Settings, under "Settings": "Gantt Frame Position" (the frame's geometry), restored when the
// frame first becomes active and written when it closes, and "SplitKoefMain", the splitter's
// share as an 8-byte double, written when it closes and never read: a frame starts at half.

#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/gantt_frame_commands.h"
#include "app/gantt_frame_view.h"
#include "app/qt/child_frame_window.h"

class CMainFrame;
class CQLSplitterWnd;
class CQPApplicationData;
class CWZRViewWin;

class CQPGanttFrame : public CQPChildFrameWindow, public IQPGanttFrameViewListener {
    Q_OBJECT

public:
    // What the frame asks of the main window and the document; each may be left empty.
    struct Services {
        // The document's title; the frame's own title is used without one.
        std::function<std::u16string()> document_title;
        // Every dialog of the dialog factory lets go of its data.
        std::function<void()> invalidate_dialogs;
        std::function<void()> show_general_pane;
        // The project the frame shows becomes the document's last Gantt project.
        std::function<void(CQPProject*)> record_project;
        std::function<bool()> focus_in_assign_resources;
    };

    explicit CQPGanttFrame(Services services, QWidget* parent = nullptr);
    ~CQPGanttFrame() override;

    // The services of a frame inside the main window: its panes, its document commands and the
    // dialog factory of the application data (which may be null).
    static Services MainWindowServices(CMainFrame* main, CQPApplicationData* data);

    // Shows the view (null shows nothing): detaches the old one's grid and chart views, attaches
    // the new one's and scrolls its chart to the project.
    void SetGanttView(IQPGanttFrameView* view);
    // The same, for a view the frame keeps until it shows another or goes.
    void SetOwnedGanttView(std::unique_ptr<IQPGanttFrameView> view);
    IQPGanttFrameView* GetGanttView() const { return view_; }
    // Writes the splitter's share and the frame's geometry; detaches the view's windows.
    void SaveFrameState();
    // Sets the window title from the document and the shown project.
    void UpdateFrameTitle();

    CQLSplitterWnd* Splitter() const { return splitter_; }
    CWZRViewWin* GridWindow() const { return grid_window_; }
    CWZRViewWin* ChartWindow() const { return chart_window_; }
    // The window that prints: the pane that last had the focus, the chart at first.
    CWZRViewWin* PrintWindow() const override;

    // IQPChildFrame
    EQPFrameKind GetFrameKind() const override { return EQPFrameKind::kGantt; }
    IQPCommandView* GetCommandView() override {
        return view_ != nullptr ? view_->GetCommandView() : nullptr;
    }
    CQPProject* GetShownProject() const override;
    IQPCommandTarget* GetCommandTarget() override { return commands_.get(); }

    // IQPGanttFrameViewListener: shows nothing more and closes.
    void OnGanttViewGone() override;

    static constexpr char16_t kPositionValue[] = u"Gantt Frame Position";
    static constexpr char16_t kRatioValue[] = u"SplitKoefMain";

protected:
    void closeEvent(QCloseEvent* event) override;
    // Handles a key of a pane window; true when the frame took it.
    bool HandleViewKey(QKeyEvent* key, bool override_only) override;

private:
    void AttachView();
    void DetachView();
    void OnActivated();
    void Print(int32_t id);

    Services services_;
    IQPGanttFrameView* view_ = nullptr;  // owned when it is owned_view_
    std::unique_ptr<IQPGanttFrameView> owned_view_;
    CQLSplitterWnd* splitter_ = nullptr;
    CWZRViewWin* grid_window_ = nullptr;
    CWZRViewWin* chart_window_ = nullptr;
    std::unique_ptr<CQPGanttFrameCommands> commands_;
    bool position_restored_ = false;
    bool state_saved_ = false;
    QTimer title_timer_;
};
