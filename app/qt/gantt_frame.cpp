/*
 * Shows one Gantt view in two panes, a grid and a chart, side by side in a splitter. The frame
 * works on view_, which may belong to someone else or be the one held in owned_view_; AttachView
 * and DetachView connect and disconnect the panes, the splitter and the frame's own listener as a
 * pair. Commands and keys are passed on to the view, while effects outside the frame go through
 * the optional functions in Services. A view must be detached while view_ still points to it, and
 * before it is destroyed.
 */
#include "app/qt/gantt_frame.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDockWidget>
#include <QKeyEvent>

#include "app/application_data.h"
#include "app/document.h"
#include "app/gantt_frame_rules.h"
#include "app/qt/main_frame.h"
#include "app/qt/splitter_wnd.h"
#include "framework/kernel/broadcaster.h"
#include "framework/kernel/document.h"
#include "framework/persistence/preferences_arch.h"
#include "framework/services/keyed_texts.h"
#include "framework/services/string_manager.h"
#include "ui/qt/view_host_widget.h"
#include "ui/qt/view_win.h"
#include "ui/view/window_view.h"
#include "views/view_document.h"

namespace {

constexpr int32_t kGeneralPane = 1102;
constexpr int32_t kAssignResourcesPane = 1422;

}  // namespace

CQPGanttFrame::CQPGanttFrame(Services services, QWidget* parent)
    : CQPChildFrameWindow(parent, kPositionValue), services_(std::move(services)) {
    setObjectName(QStringLiteral("GanttFrame"));
    splitter_ = new CQLSplitterWnd(Qt::Horizontal, this);
    grid_window_ = new CWZRViewWin(splitter_);
    grid_window_->setObjectName(QStringLiteral("GanttGridWindow"));
    chart_window_ = new CWZRViewWin(splitter_);
    chart_window_->setObjectName(QStringLiteral("GanttChartWindow"));
    splitter_->addWidget(grid_window_);
    splitter_->addWidget(chart_window_);
    // The handle may go right to either edge: a pane may shrink to nothing.
    grid_window_->setMinimumSize(1, 1);
    chart_window_->setMinimumSize(1, 1);
    setWidget(splitter_);
    WatchViewWindow(grid_window_);
    WatchViewWindow(chart_window_);
    // Focus given to the frame goes to the chart unless a pane is chosen explicitly, as
    // OnMdiActivation does.
    setFocusProxy(chart_window_);

    CQPGanttFrameCommands::Site site;
    // These functions read view_ at the time of the call, so the command object follows a change
    // of view and sees null when there is none.
    site.view = [this]() -> IQPGanttCommandSink* { return view_; };
    site.focus_in_assign_resources = [this] {
        return services_.focus_in_assign_resources && services_.focus_in_assign_resources();
    };
    site.print = [this](int32_t id) { Print(id); };
    commands_ = std::make_unique<CQPGanttFrameCommands>(std::move(site));
    UpdateFrameTitle();
}

// The owned view is destroyed with the members, before the child panes, which QWidget's destructor
// deletes later. Detaching here keeps the panes and the splitter from staying connected to a view
// that is gone.
CQPGanttFrame::~CQPGanttFrame() {
    // A frame destroyed without closing (the main window going) still lets go of its view.
    if (view_ != nullptr) {
        DetachView();
        view_->SetFrameListener(nullptr);
        view_ = nullptr;
    }
}

CQPProject* CQPGanttFrame::GetShownProject() const {
    return view_ != nullptr ? view_->GetShownProject() : nullptr;
}

// Each pane gets its document and is created before its inner view is asked for, because the grid
// or chart view is added as a listener to that inner view. The scroll to the root and the new
// layout come last, when everything is connected.
void CQPGanttFrame::AttachView() {
    if (view_ == nullptr) {
        return;
    }
    auto* document = dynamic_cast<IZRDocument*>(view_->GetViewDocument());
    const std::pair<CWZRViewWin*, CZRView*> panes[] = {{grid_window_, view_->GetGridView()},
                                                       {chart_window_, view_->GetChartView()}};
    for (const auto& pane : panes) {
        pane.first->SetDocument(document);
        pane.first->Create();
        if (pane.second != nullptr) {
            pane.first->GetView()->AddListener(pane.second);
        }
    }
    if (CZRBroadcaster* chart = view_->GetChartBroadcaster()) {
        chart->AddListener(splitter_);
    }
    view_->SetFrameListener(this);
    view_->ScrollChartToRoot();
    splitter_->RecalcLayout();
}

// Undoes AttachView but leaves view_ as it is, so callers clear or replace the pointer themselves.
// HasView guards a pane that has no inner view to remove a listener from.
void CQPGanttFrame::DetachView() {
    if (view_ == nullptr) {
        return;
    }
    const std::pair<CWZRViewWin*, CZRView*> panes[] = {{grid_window_, view_->GetGridView()},
                                                       {chart_window_, view_->GetChartView()}};
    for (const auto& pane : panes) {
        if (pane.second != nullptr && pane.first->HasView()) {
            pane.first->GetView()->RemoveListener(pane.second);
        }
        pane.first->SetDocument(nullptr);
    }
    if (CZRBroadcaster* chart = view_->GetChartBroadcaster()) {
        chart->RemoveListener(splitter_);
    }
    view_->SetFrameListener(nullptr);
}

// The old view is detached while view_ still points to it. An owned view is destroyed only after
// view_ has moved on, and it is kept when it is the very view being set. A null view leaves both
// panes empty.
void CQPGanttFrame::SetGanttView(IQPGanttFrameView* view) {
    DetachView();
    view_ = view;
    if (owned_view_ != nullptr && owned_view_.get() != view) {
        owned_view_.reset();
    }
    AttachView();
    grid_window_->viewport()->update();
    chart_window_->viewport()->update();
    UpdateFrameTitle();
}

void CQPGanttFrame::SetOwnedGanttView(std::unique_ptr<IQPGanttFrameView> view) {
    // The raw pointer is taken before the move empties `view`.
    IQPGanttFrameView* shown = view.get();
    DetachView();
    // Assigning owned_view_ destroys the view owned before, so view_ must not point to it any
    // longer. The null also makes the DetachView inside SetGanttView do nothing, and the new view
    // is kept there because it equals owned_view_.
    view_ = nullptr;
    owned_view_ = std::move(view);
    SetGanttView(shown);
}

CQPGanttFrame::Services CQPGanttFrame::MainWindowServices(CMainFrame* main,
                                                          CQPApplicationData* data) {
    Services services;
    // The QPointer becomes null when the main window is destroyed, and the functions below then do
    // nothing or answer false. `data` is captured as a plain pointer, so it must outlive every use
    // of invalidate_dialogs.
    QPointer<CMainFrame> window(main);
    services.show_general_pane = [window] {
        if (window)
            window->ShowPane(kGeneralPane);
    };
    services.focus_in_assign_resources = [window] {
        QDockWidget* pane = window ? window->Pane(kAssignResourcesPane) : nullptr;
        QWidget* focus = QApplication::focusWidget();
        return pane != nullptr && focus != nullptr && pane->isAncestorOf(focus);
    };
    services.record_project = [window](CQPProject* project) {
        CQPDocumentCommands* commands = window ? window->GetDocumentCommands() : nullptr;
        if (commands != nullptr && project != nullptr) {
            commands->SetLastGanttProject(project);
        }
    };
    if (data != nullptr) {
        services.invalidate_dialogs = [data] { data->GetDialogFactory().InvalidateAll(); };
    }
    return services;
}

void CQPGanttFrame::OnGanttViewGone() {
    // The view telling this may be the one the frame owns: it stays until the frame goes.
    DetachView();
    // owned_view_ is left alone because this call may come from inside that view; destroying it
    // here would pull the object away from under its own running method.
    view_ = nullptr;
    UpdateFrameTitle();
    close();
}

// The title service wins over the view's own document. A missing separator text counts as empty,
// and without a project name a null pointer tells the title rule so.
void CQPGanttFrame::UpdateFrameTitle() {
    std::u16string document;
    if (services_.document_title) {
        document = services_.document_title();
    } else if (auto* shown =
                   view_ ? dynamic_cast<CQPDocument*>(view_->GetViewDocument()) : nullptr) {
        document = shown->GetTitle();
    }
    const char16_t* separator =
        GetStringManager()->GetText(hmp::services::texts::GanttChartWindowName);
    std::u16string name;
    const bool has_name = view_ != nullptr && view_->GetProjectName(&name);
    const QString title = QString::fromStdU16String(hmp::app::GanttFrameTitle(
        document, separator ? separator : u"", has_name ? &name : nullptr));
    if (windowTitle() != title) {
        setWindowTitle(title);
    }
}

// Deactivation only informs the view. On activation the dialogs are invalidated and the general
// pane is shown before the view becomes active; its project is then recorded as the last one used.
// Keyboard focus is set last, so that showing the pane does not keep it.
void CQPGanttFrame::OnMdiActivation(bool active) {
    if (!active) {
        if (view_ != nullptr) {
            view_->Activate(false);
        }
        return;
    }
    if (services_.invalidate_dialogs) {
        services_.invalidate_dialogs();
    }
    RestorePositionOnce();
    if (services_.show_general_pane) {
        services_.show_general_pane();
    }
    if (view_ != nullptr) {
        view_->Activate(true);
        if (services_.record_project) {
            services_.record_project(view_->GetShownProject());
        }
    }
    UpdateFrameTitle();
    PrintWindow()->setFocus(Qt::ActiveWindowFocusReason);
}

// The pane that last had the focus, or the chart if neither had it. This serves both printing and
// the return of focus on activation.
CWZRViewWin* CQPGanttFrame::PrintWindow() const {
    CWZRViewWin* focused = LastFocusedWindow();
    return focused != nullptr ? focused : chart_window_;
}

void CQPGanttFrame::Print(int32_t id) {
    if (view_ == nullptr) {
        return;
    }
    PrintWindow()->OnCommand(id);
}

// Besides storing the splitter ratio, this lets go of the view, so the frame shows no project
// afterwards. The view is released even when the settings key cannot be opened.
void CQPGanttFrame::SaveOwnState() {
    CZRPreferencesArch arch(true);
    if (arch.OpenKey(kSettingsKey)) {
        const double ratio = splitter_->GetRatio();
        // The ratio is stored as the raw bytes of a double, so a reader has to expect the same
        // type and size.
        arch.WriteBinaryValue(kRatioValue, &ratio, static_cast<int32_t>(sizeof ratio));
        arch.CloseKey();
    }
    if (view_ != nullptr) {
        DetachView();
        view_ = nullptr;
    }
}

// With override_only set, the answer only says whether the frame wants the key, and nothing runs.
// For a copy decision such a call returns true, and the copy itself happens on a call with
// override_only false. The state is read afresh each time, so the two answers can differ if the
// selection or editing changes in between.
bool CQPGanttFrame::HandleViewKey(QKeyEvent* key, bool override_only) {
    if (view_ == nullptr) {
        return false;
    }
    const Qt::KeyboardModifiers modifiers = key->modifiers();
    hmp::app::SGanttFrameKeyState state;
    state.controller_active = view_->IsActiveController();
    state.editing = view_->IsEditing();
    state.can_copy = view_->CanCopySelection();
    state.can_paste = view_->CanPaste();
    const hmp::app::EGanttFrameKey decision = hmp::app::DecideGanttFrameKey(
        hmp::qt::VirtualKeyOf(key->key()), modifiers.testFlag(Qt::ControlModifier),
        modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::AltModifier), state);
    if (decision == hmp::app::EGanttFrameKey::kPass) {
        return false;
    }
    if (override_only) {
        return true;
    }
    // Clipboard commands go straight to the view, while inserting and deleting tasks go through
    // the frame's command object. A decision with no case here still returns true, so the key
    // counts as used.
    switch (decision) {
        case hmp::app::EGanttFrameKey::kCopy:
            view_->RunGanttCommand(57634);
            break;
        case hmp::app::EGanttFrameKey::kCut:
            view_->RunGanttCommand(57635);
            break;
        case hmp::app::EGanttFrameKey::kPaste:
            view_->RunGanttCommand(57637);
            break;
        case hmp::app::EGanttFrameKey::kInsertTask:
            commands_->RunCommand(32830);
            break;
        case hmp::app::EGanttFrameKey::kDeleteTasks:
            commands_->RunCommand(32833);
            break;
        default:
            break;
    }
    return true;
}
