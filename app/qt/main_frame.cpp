#include "app/qt/main_frame.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QSessionManager>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <vector>

#include "app/command_ids.h"
#include "app/document.h"
#include "app/document_property.h"
#include "app/main_frame_tables.h"
#include "app/qt/child_frame_window.h"
#include "app/qt/command_actions.h"
#include "app/qt/document_command_ui.h"
#include "dialogs/dialog.h"
#include "framework/persistence/preferences_arch.h"
#include "model/outline/project.h"
#include "ui/qt/font_combo_box.h"

namespace {

struct PaneMakers {
    CMainFrame::PaneDialogMaker dialog;
    CMainFrame::PaneControllerMaker controller;
};

std::map<int32_t, PaneMakers>& PaneDialogTable() {
    static std::map<int32_t, PaneMakers> table;
    return table;
}

constexpr char16_t kCommandBarsKey[] = u"CommandBars";
constexpr char16_t kLayoutKey[] = u"NormalLayout";
constexpr char16_t kLayoutValue[] = u"Layout";
constexpr char16_t kSettingsKey[] = u"Settings";
constexpr char16_t kPlacementValue[] = u"Window Position";
// Larger stored blobs are not ours.
constexpr int32_t kMaxStoredState = 1 << 20;
constexpr int kIdleRefreshMs = 1000;

const SQPPaneInfo* FindPane(int32_t pane_id) {
    for (const SQPPaneInfo& pane : PaneTable()) {
        if (pane.pane_id == pane_id) {
            return &pane;
        }
    }
    return nullptr;
}

QString Qs(const char16_t* text) {
    return text ? QString::fromUtf16(text) : QString();
}

// Freedesktop icon names, with a small drawn fallback for the others.
QIcon IconFor(int32_t id, const QString& text) {
    static const std::map<int32_t, const char*> kThemeNames = {
        {kCmdFileNew, "document-new"},
        {kCmdFileOpen, "document-open"},
        {kCmdFileSave, "document-save"},
        {kCmdEditCut, "edit-cut"},
        {kCmdEditCopy, "edit-copy"},
        {kCmdEditPaste, "edit-paste"},
        {kCmdFilePrintPreview, "document-print-preview"},
        {kCmdFilePrint, "document-print"},
        {kCmdEditUndo, "edit-undo"},
        {kCmdEditRedo, "edit-redo"},
        {kCmdZoomIn, "zoom-in"},
        {kCmdZoomOut, "zoom-out"},
        {kCmdMoveUp, "go-up"},
        {kCmdMoveDown, "go-down"},
        {kCmdIndent, "format-indent-more"},
        {kCmdOutdent, "format-indent-less"},
        {kCmdDeleteTasks, "edit-delete"},
        {kCmdGoToSelectedTask, "go-jump"},
        {kCmdIncreaseFontSize, "format-font-size-more"},
        {kCmdDecreaseFontSize, "format-font-size-less"},
    };
    auto it = kThemeNames.find(id);
    if (it != kThemeNames.end()) {
        QIcon themed = QIcon::fromTheme(QLatin1String(it->second));
        if (!themed.isNull()) {
            return themed;
        }
    }
    // Two letters of the command's name on a tinted tile.
    QString letters;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QChar first =
            word.at(0) == QLatin1Char('&') && word.size() > 1 ? word.at(1) : word.at(0);
        if (first.isLetterOrNumber()) {
            letters += first.toUpper();
        }
        if (letters.size() == 2) {
            break;
        }
    }
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tint = QColor::fromHsv((id * 37) % 360, 90, 200);
    painter.setBrush(tint);
    painter.setPen(tint.darker(150));
    painter.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 6, 6);
    QFont font = painter.font();
    font.setPixelSize(14);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, letters);
    return QIcon(pixmap);
}

class QtPopupMenu : public IQPPopupMenu {
public:
    explicit QtPopupMenu(QMenu* menu, CQPCommandActions* actions)
        : menu_(menu), actions_(actions) {}
    ~QtPopupMenu() override { delete menu_.data(); }
    int32_t TrackAtCursor() override {
        actions_->RefreshMenu(menu_);
        return CQPCommandActions::IdOf(menu_->exec(QCursor::pos()));
    }

private:
    QPointer<QMenu> menu_;
    CQPCommandActions* actions_;
};

}  // namespace

void CMainFrame::RegisterPaneDialog(int32_t dialog_number, PaneDialogMaker dialog,
                                    PaneControllerMaker controller) {
    PaneDialogTable()[dialog_number] = PaneMakers{std::move(dialog), std::move(controller)};
}

void CMainFrame::ClearPaneDialogs() {
    PaneDialogTable().clear();
}

CMainFrame::CMainFrame(CQPApplicationData* data, QWidget* parent)
    : QMainWindow(parent),
      data_(data),
      router_([this] { return RouteTargets(); }),
      popup_menus_(this) {
    setObjectName(QStringLiteral("MainFrame"));
    // 1. The auto-save timer.
    autosave_timer_.setTimerType(Qt::VeryCoarseTimer);
    connect(&autosave_timer_, &QTimer::timeout, this, [this] {
        if (autosave_)
            autosave_();
    });
    if (data_ != nullptr) {
        if (data_->GetAutosaveTime() != 0) {
            SetAutosaveTimer(data_->GetAutosaveTime());
        }
        data_->SetAutosaveTimer(this);
    }
    // 2. The MDI area.
    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("MdiArea"));
    setCentralWidget(mdi_);
    // 3. The status bar: its message pane (lock-key indicators have no portable source).
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    message_pane_ = new QLabel(tr("Ready"), statusBar());
    statusBar()->addWidget(message_pane_, 1);

    actions_ = new CQPCommandActions(&router_, this);
    actions_->SetAfterRefresh([this] { UpdateFontBoxes(); });
    command_ui_ = std::make_unique<CQPQtDocumentCommandUi>(this);
    RegisterOwnCommands();
    // 4-6. Menus and bars.
    CreateMenus();
    CreateToolBars();
    // 10-11. Panes and their controllers.
    CreatePanes();
    RegisterPaneControllers();
    // 9, 12. Stored bars, layout and placement.
    RestoreWindowState();

    SetFontInstalledQuery([](const std::u16string& face) {
        return QFontDatabase::families().contains(QString::fromStdU16String(face),
                                                  Qt::CaseSensitive);
    });
    SetPopupMenuController(&popup_menus_);

    connect(mdi_, &QMdiArea::subWindowActivated, this, &CMainFrame::OnSubWindowActivated);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::commitDataRequest, this, &CMainFrame::OnCommitData);
    }
    // The toolbars follow the model while the user works.
    auto* idle = new QTimer(this);
    idle->setInterval(kIdleRefreshMs);
    connect(idle, &QTimer::timeout, actions_, &CQPCommandActions::ScheduleRefresh);
    idle->start();
    RefreshCommands();
}

CMainFrame::~CMainFrame() {
    if (GetPopupMenuController() == &popup_menus_) {
        SetPopupMenuController(nullptr);
    }
    SetFontInstalledQuery(nullptr);
    if (data_ != nullptr) {
        data_->SetAutosaveTimer(nullptr);
    }
    KillAutosaveTimer();
    // Frames go before the document commands they route to, those already closing too; nobody
    // hears of it.
    last_frame_may_close_ = nullptr;
    last_frame_closed_ = nullptr;
    activate_document_ = nullptr;
    for (QMdiSubWindow* window : mdi_->findChildren<QMdiSubWindow*>()) {
        delete window;
    }
}

// --- Building ---------------------------------------------------------------------------------

void CMainFrame::CreateMenus() {
    QMenu* top = nullptr;
    QMenu* sub = nullptr;
    for (const SQPMenuLine& line : MainMenuTable()) {
        if (line.level == 0) {
            top = menuBar()->addMenu(Qs(line.text));
            sub = nullptr;
            actions_->WatchMenu(top);
            continue;
        }
        QMenu* into = line.level == 2 && sub != nullptr ? sub : top;
        if (line.level == 1) {
            sub = nullptr;
        }
        if (into == nullptr) {
            continue;
        }
        if (line.id == 0) {
            if (line.text == nullptr) {
                into->addSeparator();
            } else {
                sub = into->addMenu(Qs(line.text));
                actions_->WatchMenu(sub);
            }
            continue;
        }
        switch (line.id) {
            case kMenuSlotRecentFiles:
                recent_menu_anchor_ = into;
                recent_separator_ = into->addSeparator();
                recent_separator_->setVisible(false);
                break;
            case kMenuSlotToolBars: {
                QMenu* bars = into->addMenu(Qs(line.text));
                connect(bars, &QMenu::aboutToShow, this, [this, bars] {
                    bars->clear();
                    for (QToolBar* bar : toolbars_) {
                        bars->addAction(bar->toggleViewAction());
                    }
                });
                break;
            }
            case kMenuSlotStatusBar: {
                QAction* toggle = into->addAction(Qs(line.text));
                toggle->setCheckable(true);
                toggle->setChecked(true);
                connect(toggle, &QAction::toggled, statusBar(), &QWidget::setVisible);
                break;
            }
            case kMenuSlotWindowList: {
                window_menu_ = into;
                connect(into, &QMenu::aboutToShow, this, [this] {
                    for (QAction* action : window_menu_->actions()) {
                        if (action->property("hmpWindow").isValid())
                            delete action;
                    }
                    for (QMdiSubWindow* window : mdi_->subWindowList()) {
                        QAction* entry = window_menu_->addAction(window->windowTitle());
                        entry->setProperty("hmpWindow", true);
                        entry->setCheckable(true);
                        entry->setChecked(window == mdi_->currentSubWindow());
                        connect(entry, &QAction::triggered, this,
                                [this, window] { mdi_->setActiveSubWindow(window); });
                    }
                });
                break;
            }
            default:
                into->addAction(actions_->Action(line.id));
                break;
        }
        if (line.id == kCmdGanttChart) {
            view_menu_ = into;
        }
    }
    // The Gantt view list replaces its placeholder in the View menu before the menu shows.
    if (view_menu_ != nullptr) {
        disconnect(view_menu_, &QMenu::aboutToShow, nullptr, nullptr);
        connect(view_menu_, &QMenu::aboutToShow, this, [this] {
            RebuildGanttViewList(view_menu_);
            actions_->RefreshMenu(view_menu_);
        });
    }
}

void CMainFrame::CreateToolBars() {
    gantt_list_menu_ = new QMenu(Qs(CommandText(kCmdGanttViewListButton)), this);
    gantt_list_menu_->addAction(actions_->Action(kCmdGanttChart));
    connect(gantt_list_menu_, &QMenu::aboutToShow, this, [this] {
        RebuildGanttViewList(gantt_list_menu_);
        actions_->RefreshMenu(gantt_list_menu_);
    });
    filter_list_menu_ = new QMenu(Qs(CommandText(kCmdFilterListButton)), this);
    QAction* no_filters = filter_list_menu_->addAction(Qs(CommandText(kCmdFilterSelect)));
    no_filters->setObjectName(QStringLiteral("NoFiltersAvailable"));
    no_filters->setEnabled(false);
    connect(filter_list_menu_, &QMenu::aboutToShow, this, [this] {
        RebuildFilterList(filter_list_menu_);
        actions_->RefreshMenu(filter_list_menu_);
    });

    QToolBar* previous = nullptr;
    for (const SQPToolBarInfo& info : ToolBarTable()) {
        auto* bar = new QToolBar(Qs(info.name), this);
        bar->setObjectName(QStringLiteral("ToolBar") + QString::number(info.resource));
        bar->setIconSize(QSize(20, 20));
        for (int32_t id : info.buttons) {
            if (id == 0) {
                bar->addSeparator();
                continue;
            }
            if (id == kCmdFontName) {
                font_name_ = new CFontComboBox(bar);
                font_name_->setObjectName(QStringLiteral("FontName"));
                font_name_->setFixedWidth(150);
                font_name_->view()->setMinimumWidth(180);
                connect(font_name_, &QComboBox::activated, this, [this](int) {
                    if (document_commands_) {
                        document_commands_->OnFontNameChosen(
                            font_name_->currentFont().family().toStdU16String());
                    }
                });
                bar->addWidget(font_name_);
                continue;
            }
            if (id == kCmdFontSize) {
                font_size_ = new CFontSizeComboBox(bar);
                font_size_->setObjectName(QStringLiteral("FontSize"));
                font_size_->clear();
                for (int32_t size : FontSizeTable()) {
                    font_size_->addItem(QString::number(size));
                }
                auto apply = [this] {
                    const double size = font_size_->Size();
                    if (document_commands_ && size > 0) {
                        document_commands_->OnFontSizeChosen(static_cast<int32_t>(size * 20));
                    }
                };
                connect(font_size_, &QComboBox::activated, this, apply);
                connect(font_size_->lineEdit(), &QLineEdit::returnPressed, this, apply);
                bar->addWidget(font_size_);
                continue;
            }
            QAction* action = actions_->Action(id);
            if (action->icon().isNull()) {
                action->setIcon(IconFor(id, action->text()));
            }
            if (id == kCmdGanttViewListButton || id == kCmdFilterListButton) {
                auto* button = new QToolButton(bar);
                button->setObjectName(QStringLiteral("SplitButton") + QString::number(id));
                button->setDefaultAction(action);
                button->setMenu(id == kCmdGanttViewListButton ? gantt_list_menu_
                                                              : filter_list_menu_);
                button->setPopupMode(QToolButton::MenuButtonPopup);
                button->setIconSize(bar->iconSize());
                bar->addWidget(button);
                split_buttons_[id] = button;
                continue;
            }
            bar->addAction(action);
        }
        addToolBar(Qt::TopToolBarArea, bar);
        (void)previous;
        previous = bar;
        bar->setVisible(info.shown);
        toolbars_.push_back(bar);
    }
}

void CMainFrame::CreatePanes() {
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
    for (const SQPPaneInfo& info : PaneTable()) {
        auto* dock = new QDockWidget(Qs(info.title), this);
        dock->setObjectName(QStringLiteral("Pane") + QString::number(info.pane_id));
        auto* placeholder = new QWidget(dock);
        placeholder->setObjectName(QStringLiteral("PanePlaceholder"));
        placeholder->setMinimumSize(130, 120);
        dock->setWidget(placeholder);
        panes_[info.pane_id] = dock;
        const int32_t pane_id = info.pane_id;
        connect(dock, &QDockWidget::visibilityChanged, this, [this, pane_id](bool visible) {
            if (visible)
                AttachPaneDialog(pane_id);
        });
    }
    // General above Resource at the right edge; the others join their tab groups.
    for (const SQPPaneInfo& info : PaneTable()) {
        QDockWidget* dock = panes_[info.pane_id];
        if (info.tab_of != 0) {
            tabifyDockWidget(panes_[info.tab_of], dock);
        } else if (info.pane_id == PaneTable().front().pane_id) {
            addDockWidget(Qt::RightDockWidgetArea, dock);
        } else {
            addDockWidget(Qt::RightDockWidgetArea, dock);
            splitDockWidget(panes_[PaneTable().front().pane_id], dock, Qt::Vertical);
        }
    }
    for (const SQPPaneInfo& info : PaneTable()) {
        panes_[info.pane_id]->show();
    }
    for (const SQPPaneInfo& info : PaneTable()) {
        if (info.tab_of == 0) {
            panes_[info.pane_id]->raise();
        }
    }
    resizeDocks({panes_[PaneTable().front().pane_id]}, {DockWidthForTabs()}, Qt::Horizontal);
}

int CMainFrame::DockWidthForTabs() const {
    // Wide enough that no tab group cuts its captions short.
    int width = 220;
    for (const SQPPaneInfo& first : PaneTable()) {
        if (first.tab_of != 0) {
            continue;
        }
        QTabBar probe;
        probe.setFont(font());
        probe.addTab(Qs(first.title));
        for (const SQPPaneInfo& info : PaneTable()) {
            if (info.tab_of == first.pane_id) {
                probe.addTab(Qs(info.title));
            }
        }
        width = std::max(width, probe.sizeHint().width());
    }
    return width;
}

void CMainFrame::RegisterPaneControllers() {
    if (data_ == nullptr) {
        return;
    }
    for (int32_t number : PaneControllerOrder()) {
        auto it = PaneDialogTable().find(number);
        if (it != PaneDialogTable().end() && it->second.controller) {
            data_->GetDialogFactory().RegisterController(number, it->second.controller());
        }
    }
}

void CMainFrame::AttachPaneDialog(int32_t pane_id) {
    QDockWidget* dock = Pane(pane_id);
    const SQPPaneInfo* info = FindPane(pane_id);
    if (dock == nullptr || info == nullptr ||
        dock->widget()->objectName() != QStringLiteral("PanePlaceholder")) {
        return;
    }
    auto it = PaneDialogTable().find(info->dialog_number);
    if (it == PaneDialogTable().end() || !it->second.dialog) {
        return;
    }
    QWidget* widget = it->second.dialog(dock);
    if (widget == nullptr) {
        return;
    }
    widget->setMinimumSize(info->min_width, info->min_height);
    delete dock->widget();
    dock->setWidget(widget);
    CQLDialogController* controller =
        data_ ? data_->GetDialogFactory().GetController(info->dialog_number) : nullptr;
    if (auto* dialog = dynamic_cast<CQLDialog*>(widget); dialog != nullptr && controller) {
        controller->SetDialog(dialog);
        // The resource pane fills itself when a sheet activates it.
        if (pane_id != 101) {
            controller->Refresh();
        }
    }
}

void CMainFrame::RegisterOwnCommands() {
    for (const SQPPaneInfo& info : PaneTable()) {
        const int32_t pane_id = info.pane_id;
        own_commands_.Add(
            info.show_command, [this, pane_id](int32_t) { ShowPane(pane_id); },
            [this, pane_id](int32_t, SQPCommandState& state) {
                QDockWidget* dock = Pane(pane_id);
                state.enabled = dock != nullptr;
                state.checked = dock != nullptr && dock->toggleViewAction()->isChecked();
            });
    }
    own_commands_.Add(
        kCmdFilterListButton,
        [this](int32_t) {
            if (QToolButton* button = SplitButton(kCmdFilterListButton))
                button->showMenu();
        },
        [this](int32_t, SQPCommandState& state) {
            state.enabled = document_commands_ && document_commands_->CanShowFilterList();
        });
    own_commands_.Add(kCmdAppExit, [this](int32_t) { close(); });
    own_commands_.Add(
        kCmdWindowCascade, [this](int32_t) { mdi_->cascadeSubWindows(); },
        CQPCommandMap::EnabledWhen([this] { return !mdi_->subWindowList().empty(); }));
    own_commands_.Add(
        kCmdWindowTile, [this](int32_t) { mdi_->tileSubWindows(); },
        CQPCommandMap::EnabledWhen([this] { return !mdi_->subWindowList().empty(); }));
    own_commands_.Add(
        kCmdFileClose,
        [this](int32_t) {
            if (ActiveWindow() != nullptr) {
                mdi_->closeActiveSubWindow();
            } else if (document_ != nullptr && close_document_) {
                close_document_();
            }
        },
        CQPCommandMap::EnabledWhen([this] {
            return ActiveWindow() != nullptr || (document_ != nullptr && close_document_);
        }));
}

// --- Lists ------------------------------------------------------------------------------------

void CMainFrame::RebuildGanttViewList(QMenu* menu) {
    QAction* placeholder = actions_->Action(kCmdGanttChart);
    for (QAction* action : menu->actions()) {
        const int32_t id = CQPCommandActions::IdOf(action);
        if (id >= kCmdGanttViewListFirst && id <= kCmdGanttViewListLast) {
            menu->removeAction(action);
            delete action;
        }
    }
    placeholder->setVisible(true);
    if (document_commands_ == nullptr) {
        return;
    }
    placeholder->setVisible(false);
    // Insert after the placeholder, in the project order.
    const QList<QAction*> items = menu->actions();
    const qsizetype at = items.indexOf(placeholder);
    QAction* before = at >= 0 && at + 1 < items.size() ? items.at(at + 1) : nullptr;
    for (const auto& entry : document_commands_->RebuildGanttViewList()) {
        QAction* action =
            actions_->CreateListAction(entry.id, QString::fromStdU16String(entry.caption), menu);
        menu->insertAction(before, action);
    }
}

void CMainFrame::RebuildFilterList(QMenu* menu) {
    QAction* placeholder = menu->findChild<QAction*>(QStringLiteral("NoFiltersAvailable"));
    for (QAction* action : menu->actions()) {
        const int32_t id = CQPCommandActions::IdOf(action);
        if (id >= kCmdFilterListFirst && id <= kCmdFilterListLast) {
            menu->removeAction(action);
            delete action;
        }
    }
    if (placeholder != nullptr) {
        placeholder->setVisible(true);
    }
    if (document_commands_ == nullptr) {
        return;
    }
    for (const auto& entry : document_commands_->RebuildFilterList()) {
        if (placeholder != nullptr) {
            placeholder->setVisible(false);
        }
        menu->addAction(
            actions_->CreateListAction(entry.id, QString::fromStdU16String(entry.caption), menu));
    }
}

// --- Commands and frames ----------------------------------------------------------------------

std::vector<IQPCommandTarget*> CMainFrame::RouteTargets() const {
    CQPChildFrameWindow* frame = ActiveWindow();
    return {frame ? frame->GetCommandTarget() : nullptr, document_commands_.get(),
            const_cast<CQPCommandMap*>(&own_commands_), app_commands_};
}

void CMainFrame::AttachDocument(CQPDocument* document, IQPDocumentFileCommands* files) {
    document_commands_.reset();
    document_ = document;
    if (document == nullptr) {
        RefreshCommands();
        return;
    }
    CQPDocumentCommands::Services services;
    services.document = document;
    services.frames = this;
    services.dialogs = data_ ? &data_->GetDialogFactory() : nullptr;
    services.filters = data_ ? &data_->GetFilterManager() : nullptr;
    services.ui = command_ui_.get();
    services.printer_info = printer_info_;
    services.files = files;
    services.workspace_changed = [document] {
        CQPNotificationDocumentMessage changed(CQPNotificationDocumentMessage::kWorkspaceChanged);
        document->GetViewBroadcaster()->BroadcastMessage(&changed);
    };
    document_commands_ = std::make_unique<CQPDocumentCommands>(services);
    RefreshCommands();
}

void CMainFrame::RegisterFrameMaker(EQPFrameKind kind, FrameMaker maker) {
    frame_makers_[kind] = std::move(maker);
}

CQPChildFrameWindow* CMainFrame::ActiveWindow() const {
    return dynamic_cast<CQPChildFrameWindow*>(mdi_->currentSubWindow());
}

IQPChildFrame* CMainFrame::GetActiveChildFrame() const {
    return ActiveWindow();
}

std::vector<IQPChildFrame*> CMainFrame::GetChildFrames() const {
    std::vector<IQPChildFrame*> frames;
    for (QMdiSubWindow* window : mdi_->subWindowList(QMdiArea::CreationOrder)) {
        auto* frame = dynamic_cast<CQPChildFrameWindow*>(window);
        const CQPDocument* owner = nullptr;
        if (frame != nullptr && FindFrameDocument(window, &owner) && owner == document_) {
            frames.push_back(frame);
        }
    }
    return frames;
}

bool CMainFrame::FindFrameDocument(const QMdiSubWindow* window,
                                   const CQPDocument** document) const {
    for (const auto& entry : frame_documents_) {
        if (!entry.first.isNull() && entry.first.data() == window) {
            *document = entry.second;
            return true;
        }
    }
    return false;
}

void CMainFrame::CloseDocumentFrames(const CQPDocument* document) {
    std::vector<QPointer<QMdiSubWindow>> closing;
    for (const auto& entry : frame_documents_) {
        if (!entry.first.isNull() && entry.second == document) {
            closing.push_back(entry.first);
        }
    }
    std::erase_if(frame_documents_, [document](const auto& entry) {
        return entry.first.isNull() || entry.second == document;
    });
    for (const QPointer<QMdiSubWindow>& window : closing) {
        if (!window.isNull()) {
            window->close();
        }
    }
    actions_->ScheduleRefresh();
}

void CMainFrame::OnSubWindowActivated(QMdiSubWindow* window) {
    const CQPDocument* owner = nullptr;
    if (window != nullptr && FindFrameDocument(window, &owner) && owner != document_ &&
        activate_document_) {
        activate_document_(const_cast<CQPDocument*>(owner));
    }
    actions_->ScheduleRefresh();
}

void CMainFrame::SetLastFrameHandlers(std::function<bool(CQPDocument*)> may_close,
                                      std::function<void(CQPDocument*)> closed) {
    last_frame_may_close_ = std::move(may_close);
    last_frame_closed_ = std::move(closed);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    auto* window = event->type() == QEvent::Close ? qobject_cast<QMdiSubWindow*>(watched) : nullptr;
    const CQPDocument* owner = nullptr;
    if (window == nullptr || !FindFrameDocument(window, &owner) || owner == nullptr ||
        !last_frame_may_close_) {
        return QMainWindow::eventFilter(watched, event);
    }
    const bool last = std::none_of(
        frame_documents_.begin(), frame_documents_.end(), [window, owner](const auto& entry) {
            return !entry.first.isNull() && entry.first != window && entry.second == owner;
        });
    if (!last) {
        return QMainWindow::eventFilter(watched, event);
    }
    auto* document = const_cast<CQPDocument*>(owner);
    if (!last_frame_may_close_(document)) {
        event->ignore();
        return true;
    }
    // The document goes once its frame is gone.
    std::erase_if(frame_documents_,
                  [window](const auto& entry) { return entry.first.data() == window; });
    connect(window, &QObject::destroyed, this, [this, document] {
        if (last_frame_closed_)
            last_frame_closed_(document);
    });
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::ShowStatusText(const QString& text) {
    message_pane_->setText(text);
}

QString CMainFrame::StatusText() const {
    return message_pane_->text();
}

bool CMainFrame::CanCreateFrame(EQPFrameKind kind) const {
    auto it = frame_makers_.find(kind);
    return it != frame_makers_.end() && it->second;
}

IQPChildFrame* CMainFrame::CreateFrame(EQPFrameKind kind, CQPProject* project) {
    auto it = frame_makers_.find(kind);
    if (it == frame_makers_.end() || !it->second) {
        return nullptr;
    }
    CQPChildFrameWindow* window = it->second(project);
    if (window == nullptr) {
        return nullptr;
    }
    std::erase_if(frame_documents_, [](const auto& entry) { return entry.first.isNull(); });
    frame_documents_.emplace_back(window, document_);
    window->installEventFilter(this);
    mdi_->addSubWindow(window);
    window->show();
    window->KeepInsideArea();
    mdi_->setActiveSubWindow(window);
    window->OnFrameActivation();
    actions_->ScheduleRefresh();
    return window;
}

void CMainFrame::ActivateFrame(IQPChildFrame* frame) {
    for (QMdiSubWindow* window : mdi_->subWindowList()) {
        if (dynamic_cast<IQPChildFrame*>(window) == frame) {
            window->showNormal();
            mdi_->setActiveSubWindow(window);
            if (auto* child = dynamic_cast<CQPChildFrameWindow*>(window)) {
                child->OnFrameActivation();
            }
            actions_->ScheduleRefresh();
            return;
        }
    }
}

void CMainFrame::SendCommand(int32_t id) {
    router_.Execute(id);
    actions_->ScheduleRefresh();
}

QAction* CMainFrame::Action(int32_t id) const {
    return actions_->Find(id);
}

void CMainFrame::RefreshCommands() {
    actions_->RefreshAll();
}

void CMainFrame::UpdateFontBoxes() {
    const bool enabled = router_.Update(kCmdFontName).enabled;
    if (font_name_ != nullptr) {
        font_name_->setEnabled(enabled);
        if (enabled && !font_name_->hasFocus() && document_commands_) {
            const QString face = QString::fromStdU16String(document_commands_->GetActiveFontFace());
            if (font_name_->currentText() != face) {
                QSignalBlocker block(font_name_);
                font_name_->setCurrentFont(QFont(face));
                font_name_->setEditText(face);
            }
        }
    }
    if (font_size_ != nullptr) {
        font_size_->setEnabled(router_.Update(kCmdFontSize).enabled);
        if (font_size_->isEnabled() && !font_size_->hasFocus() && document_commands_) {
            const QString size = QString::number(document_commands_->GetActiveFontSizeTwips() / 20);
            if (font_size_->currentText() != size) {
                QSignalBlocker block(font_size_);
                font_size_->setEditText(size);
            }
        }
    }
}

QDockWidget* CMainFrame::Pane(int32_t pane_id) const {
    auto it = panes_.find(pane_id);
    return it == panes_.end() ? nullptr : it->second;
}

QToolBar* CMainFrame::ToolBar(const QString& name) const {
    for (QToolBar* bar : toolbars_) {
        if (bar->windowTitle() == name) {
            return bar;
        }
    }
    return nullptr;
}

QToolButton* CMainFrame::SplitButton(int32_t id) const {
    auto it = split_buttons_.find(id);
    return it == split_buttons_.end() ? nullptr : it->second;
}

void CMainFrame::ShowPane(int32_t pane_id) {
    QDockWidget* dock = Pane(pane_id);
    if (dock == nullptr) {
        return;
    }
    dock->show();
    dock->raise();
    AttachPaneDialog(pane_id);
    actions_->ScheduleRefresh();
}

std::unique_ptr<IQPPopupMenu> CMainFrame::CreatePopupMenu(int32_t kind) {
    const auto table = PopupMenuTable();
    if (kind < 0 || static_cast<size_t>(kind) >= table.size()) {
        return nullptr;
    }
    auto* menu = new QMenu(Qs(table[kind].caption), this);
    for (int32_t id : table[kind].commands) {
        if (id == 0) {
            menu->addSeparator();
        } else if (id < 0) {
            QMenu* link_types = menu->addMenu(tr("Link Type"));
            for (int32_t link : {kCmdLinkFinishStart, kCmdLinkStartStart, kCmdLinkFinishFinish,
                                 kCmdLinkStartFinish}) {
                link_types->addAction(actions_->Action(link));
            }
            actions_->WatchMenu(link_types);
        } else {
            menu->addAction(actions_->Action(id));
        }
    }
    return std::make_unique<QtPopupMenu>(menu, actions_);
}

// --- Auto-save --------------------------------------------------------------------------------

void CMainFrame::SetAutosaveTimer(int32_t minutes) {
    KillAutosaveTimer();
    if (minutes <= 0) {
        return;
    }
    autosave_timer_.start(minutes * 60000);
}

void CMainFrame::KillAutosaveTimer() {
    autosave_timer_.stop();
}

bool CMainFrame::IsAutosaveTimerRunning() const {
    return autosave_timer_.isActive();
}

int CMainFrame::AutosaveIntervalMs() const {
    return autosave_timer_.interval();
}

// --- Layout, closing, the session -------------------------------------------------------------

void CMainFrame::SaveWindowState() {
    CZRPreferencesArch arch(true);
    if (arch.OpenKey(kCommandBarsKey)) {
        for (QToolBar* bar : toolbars_) {
            arch.WriteIntValue(bar->windowTitle().toStdU16String(), bar->isVisible() ? 1 : 0);
        }
        arch.CloseKey();
    }
    if (arch.OpenKey(kLayoutKey)) {
        const QByteArray layout = saveState(kLayoutVersion);
        arch.WriteBinaryValue(kLayoutValue, layout.constData(),
                              static_cast<int32_t>(layout.size()));
        arch.CloseKey();
    }
    if (arch.OpenKey(kSettingsKey)) {
        const QByteArray placement = saveGeometry();
        arch.WriteBinaryValue(kPlacementValue, placement.constData(),
                              static_cast<int32_t>(placement.size()));
        arch.CloseKey();
    }
}

void CMainFrame::RestoreWindowState() {
    CZRPreferencesArch arch(false);
    if (arch.OpenKey(kCommandBarsKey)) {
        for (QToolBar* bar : toolbars_) {
            int32_t shown = 0;
            if (arch.ReadIntValue(bar->windowTitle().toStdU16String(), &shown)) {
                bar->setVisible(shown != 0);
            }
        }
        arch.CloseKey();
    }
    std::vector<char> buffer(kMaxStoredState);
    if (arch.OpenKey(kLayoutKey)) {
        const int32_t size = arch.ReadBinaryValue(kLayoutValue, buffer.data(), kMaxStoredState);
        if (size > 0) {
            restoreState(QByteArray(buffer.data(), size), kLayoutVersion);
        }
        arch.CloseKey();
    }
    if (arch.OpenKey(kSettingsKey)) {
        const int32_t size = arch.ReadBinaryValue(kPlacementValue, buffer.data(), kMaxStoredState);
        if (size > 0) {
            placement_restored_ = restoreGeometry(QByteArray(buffer.data(), size));
        }
        arch.CloseKey();
    }
}

void CMainFrame::ShowMainWindow() {
    if (placement_restored_) {
        show();
    } else {
        showMaximized();
    }
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    SaveWindowState();
    if (close_query_ && !close_query_()) {
        event->ignore();
        return;
    }
    event->accept();
}

void CMainFrame::SetSessionHandlers(std::function<bool()> ask_close,
                                    std::function<void()> save_copies) {
    session_ask_close_ = std::move(ask_close);
    session_save_copies_ = std::move(save_copies);
}

void CMainFrame::OnCommitData(QSessionManager& manager) {
    SaveWindowState();
    // Modified documents are never dropped unasked: ask when the session allows it, else keep
    // copies beside them.
    if (manager.allowsInteraction()) {
        const bool may_close = !session_ask_close_ || session_ask_close_();
        manager.release();
        if (!may_close) {
            manager.cancel();
        }
    } else if (session_save_copies_) {
        session_save_copies_();
    }
}

void CMainFrame::SetRecentFiles(const std::vector<std::u16string>& paths,
                                std::function<void(const std::u16string&)> open) {
    open_recent_ = std::move(open);
    for (QAction* action : recent_actions_) {
        delete action;
    }
    recent_actions_.clear();
    if (recent_menu_anchor_ == nullptr) {
        return;
    }
    int32_t id = kCmdFileMruFirst;
    for (const std::u16string& path : paths) {
        if (id > kCmdFileMruLast) {
            break;
        }
        const QString text = QStringLiteral("&%1 %2")
                                 .arg(id - kCmdFileMruFirst + 1)
                                 .arg(QString::fromStdU16String(path));
        auto* action = new QAction(text, recent_menu_anchor_);
        const std::u16string file = path;
        connect(action, &QAction::triggered, this, [this, file] {
            if (open_recent_)
                open_recent_(file);
        });
        recent_menu_anchor_->insertAction(recent_separator_, action);
        recent_actions_.push_back(action);
        ++id;
    }
    recent_separator_->setVisible(!recent_actions_.empty());
}

void CMainFrame::SetDefaultPrinterLandscape(bool landscape) {
    command_ui_->SetPrinterOrientation(landscape);
}

void CMainFrame::SetDropHandler(std::function<void(const std::u16string&)> handler) {
    drop_ = std::move(handler);
    setAcceptDrops(drop_ != nullptr);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (drop_ && event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void CMainFrame::dropEvent(QDropEvent* event) {
    if (!drop_ || !event->mimeData()->hasUrls()) {
        return;
    }
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            drop_(url.toLocalFile().toStdU16String());
        }
    }
    event->acceptProposedAction();
}
