#pragma once
// The main window: the MDI area with the child frames, the menu bar and the seven toolbars built
// from their tables, the status bar, the six docking panes in two tab groups, the auto-save
// timer and the window layout kept in the settings store.
//
// Commands reach, in this order, the active child frame, the document's commands, the window's
// own commands (the panes, the filter drop-down) and the application's. Frames are made through
// one maker per kind; a kind without a maker is a disabled command. Pane dialogs are made on a
// pane's first show from the pane makers registered by dialog number.
//
// Layout: "CommandBars" holds which bars show, "NormalLayout" the docking layout (with a
// version), "Settings"/"Window Position" the placement. All three are written when the window
// closes and read when it is made; without them the window opens maximised with the defaults.

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/application_data.h"
#include "app/child_frame.h"
#include "app/command_router.h"
#include "app/document_commands.h"
#include "app/popup_menu_controller.h"

class CFontComboBox;
class CFontSizeComboBox;
class CQLDialogController;
class CQPChildFrameWindow;
class CQPCommandActions;
class CQPDocument;
class QDockWidget;
class QLabel;
class QMdiArea;
class QMenu;
class QSessionManager;
class QToolBar;
class QToolButton;

class CMainFrame : public QMainWindow,
                   public IQPFrameHost,
                   public IQPAutosaveTimer,
                   public IQPPopupMenuFactory {
    Q_OBJECT

public:
    // The docking layout's version: a stored layout of another version is not applied.
    static constexpr int kLayoutVersion = 1;
    static constexpr int32_t kStatusBarId = 59393;

    using FrameMaker = std::function<CQPChildFrameWindow*(CQPProject* project)>;
    // A pane's dialog widget (also a CQLDialog) under the pane.
    using PaneDialogMaker = std::function<QWidget*(QWidget* parent)>;
    using PaneControllerMaker = std::function<std::unique_ptr<CQLDialogController>()>;

    // The pane table the pane dialogs fill, by dialog number (2, 3, 4, 5, 6, 13).
    static void RegisterPaneDialog(int32_t dialog_number, PaneDialogMaker dialog,
                                   PaneControllerMaker controller);
    static void ClearPaneDialogs();

    // Builds the whole window; registers the pane controllers in the data's dialog factory.
    explicit CMainFrame(CQPApplicationData* data, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Shows the window at its stored placement, maximised without one.
    void ShowMainWindow();

    // The document whose commands the window routes (one at a time); null detaches.
    void AttachDocument(CQPDocument* document, IQPDocumentFileCommands* files = nullptr);
    CQPDocumentCommands* GetDocumentCommands() const { return document_commands_.get(); }
    CQPDocument* AttachedDocument() const { return document_; }
    // The application's commands, last in the routing order.
    void SetApplicationCommands(IQPCommandTarget* commands) { app_commands_ = commands; }
    void RegisterFrameMaker(EQPFrameKind kind, FrameMaker maker);
    // The default printer's orientation before any document sets it.
    void SetDefaultPrinterLandscape(bool landscape);
    // Files dropped on the window go here, one call per file.
    void SetDropHandler(std::function<void(const std::u16string&)> handler);
    // Where Print Setup stores the printer's measures (the process-wide application's, which
    // Page Setup reads); may be null.
    void SetPrinterInfo(CZRPrinterInfo* info) { printer_info_ = info; }

    // The auto-save timer; the handler runs each time it fires.
    void SetAutosaveTimer(int32_t minutes);
    void KillAutosaveTimer();
    bool IsAutosaveTimerRunning() const;
    int AutosaveIntervalMs() const;
    void SetAutosaveHandler(std::function<void()> handler) { autosave_ = std::move(handler); }
    void StartAutosaveTimer(int32_t minutes) override { SetAutosaveTimer(minutes); }
    void StopAutosaveTimer() override { KillAutosaveTimer(); }

    // Asked when the window closes: false keeps it open (a document refused to close).
    void SetCloseQuery(std::function<bool()> query) { close_query_ = std::move(query); }
    // The end of the desktop session: asked whether the documents may close (interactive), or
    // told to keep copies of the modified ones (not interactive).
    void SetSessionHandlers(std::function<bool()> ask_close, std::function<void()> save_copies);
    // Writes the bars, the layout and the placement to the settings store.
    void SaveWindowState();

    // File > Close without an active child frame closes the attached document this way.
    void SetCloseDocumentHandler(std::function<void()> handler) {
        close_document_ = std::move(handler);
    }
    // Told when the user activates a frame of another document than the attached one.
    void SetDocumentActivationHandler(std::function<void(CQPDocument*)> handler) {
        activate_document_ = std::move(handler);
    }
    // Asked when the user closes the last frame of a document: false keeps the frame open.
    // `closed` runs once that frame is gone.
    void SetLastFrameHandlers(std::function<bool(CQPDocument*)> may_close,
                              std::function<void(CQPDocument*)> closed);
    // Closes every frame made while the document was attached.
    void CloseDocumentFrames(const CQPDocument* document);
    // The text of the status bar's message pane.
    void ShowStatusText(const QString& text);
    QString StatusText() const;

    // The recent files shown in the File menu, newest first; choosing one runs the handler.
    void SetRecentFiles(const std::vector<std::u16string>& paths,
                        std::function<void(const std::u16string&)> open);

    CQPCommandRouter& Router() { return router_; }
    QAction* Action(int32_t id) const;
    // Applies every command's state now.
    void RefreshCommands();
    QMdiArea* MdiArea() const { return mdi_; }
    QDockWidget* Pane(int32_t pane_id) const;
    QToolBar* ToolBar(const QString& name) const;
    CFontComboBox* FontNameBox() const { return font_name_; }
    CFontSizeComboBox* FontSizeBox() const { return font_size_; }
    QMenu* GanttViewListMenu() const { return gantt_list_menu_; }
    QMenu* FilterListMenu() const { return filter_list_menu_; }
    QMenu* ViewMenu() const { return view_menu_; }
    QToolButton* SplitButton(int32_t id) const;
    CWQPPopupMenuController& PopupMenus() { return popup_menus_; }

    // IQPFrameHost; the child frames are those of the attached document.
    IQPChildFrame* GetActiveChildFrame() const override;
    std::vector<IQPChildFrame*> GetChildFrames() const override;
    bool CanCreateFrame(EQPFrameKind kind) const override;
    IQPChildFrame* CreateFrame(EQPFrameKind kind, CQPProject* project) override;
    void ActivateFrame(IQPChildFrame* frame) override;
    void SendCommand(int32_t id) override;

    // IQPPopupMenuFactory
    std::unique_ptr<IQPPopupMenu> CreatePopupMenu(int32_t kind) override;

    // Shows a pane: opens a closed one where it was, raises an open one in its tab group.
    void ShowPane(int32_t pane_id);
    // Rebuild the two lists as before they show.
    void RebuildGanttViewList(QMenu* menu);
    void RebuildFilterList(QMenu* menu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateMenus();
    void CreateToolBars();
    void CreatePanes();
    int DockWidthForTabs() const;
    void RegisterPaneControllers();
    void RegisterOwnCommands();
    void AttachPaneDialog(int32_t pane_id);
    void RestoreWindowState();
    void OnCommitData(QSessionManager& manager);
    void UpdateFontBoxes();
    std::vector<IQPCommandTarget*> RouteTargets() const;
    void OnSubWindowActivated(QMdiSubWindow* window);
    // The document the window was made for; false for a window made elsewhere.
    bool FindFrameDocument(const QMdiSubWindow* window, const CQPDocument** document) const;
    CQPChildFrameWindow* ActiveWindow() const;

    CQPApplicationData* data_;  // not owned; may be null
    CQPCommandRouter router_;
    CQPCommandMap own_commands_;
    CQPCommandActions* actions_ = nullptr;
    IQPCommandTarget* app_commands_ = nullptr;
    std::unique_ptr<IQPDocumentCommandUi> command_ui_;
    std::unique_ptr<CQPDocumentCommands> document_commands_;
    CQPDocument* document_ = nullptr;
    CZRPrinterInfo* printer_info_ = nullptr;
    std::map<EQPFrameKind, FrameMaker> frame_makers_;
    // The document each child frame was made for.
    std::vector<std::pair<QPointer<QMdiSubWindow>, const CQPDocument*>> frame_documents_;
    std::function<void()> close_document_;
    std::function<void(CQPDocument*)> activate_document_;
    std::function<bool(CQPDocument*)> last_frame_may_close_;
    std::function<void(CQPDocument*)> last_frame_closed_;

    QMdiArea* mdi_ = nullptr;
    QLabel* message_pane_ = nullptr;
    std::vector<QToolBar*> toolbars_;
    std::map<int32_t, QDockWidget*> panes_;
    std::map<int32_t, QToolButton*> split_buttons_;
    CFontComboBox* font_name_ = nullptr;
    CFontSizeComboBox* font_size_ = nullptr;
    QMenu* view_menu_ = nullptr;
    QMenu* gantt_list_menu_ = nullptr;
    QMenu* filter_list_menu_ = nullptr;
    QMenu* recent_menu_anchor_ = nullptr;
    QAction* recent_separator_ = nullptr;
    std::vector<QAction*> recent_actions_;
    std::function<void(const std::u16string&)> open_recent_;
    QMenu* window_menu_ = nullptr;
    QTimer autosave_timer_;
    std::function<void()> autosave_;
    std::function<bool()> close_query_;
    std::function<void(const std::u16string&)> drop_;
    std::function<bool()> session_ask_close_;
    std::function<void()> session_save_copies_;
    CWQPPopupMenuController popup_menus_;
    bool placement_restored_ = false;
};
