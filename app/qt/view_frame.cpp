/*
 * Connects a document's view to the frame's window and reacts to activation, title changes and
 * closing. AttachView makes the view a listener of the window's own view and remembers it in
 * attached_; DetachView undoes exactly that, so the two must alternate around a change of view
 * data. Activation reaches the controller through the virtual GetController, and the main window
 * through optional callbacks in services_.
 */
#include "app/qt/view_frame.h"

#include <QPointer>

#include "app/application_data.h"
#include "app/document.h"
#include "app/gantt_frame_rules.h"
#include "app/qt/main_frame.h"
#include "app/view_frame_commands.h"
#include "framework/kernel/document.h"
#include "framework/services/string_manager.h"
#include "ui/qt/view_win.h"
#include "ui/view/window_view.h"
#include "views/view_controller.h"
#include "views/view_document.h"

CQPViewFrame::CQPViewFrame(Services services, int32_t title_text, const char16_t* position_value,
                           int32_t pane, QWidget* parent)
    : CQPChildFrameWindow(parent, position_value),
      services_(std::move(services)),
      title_text_(title_text),
      pane_(pane) {
    window_ = new CWZRViewWin(this);
    window_->setObjectName(QStringLiteral("ViewWindow"));
    setWidget(window_);
    setWindowIcon(DocumentIcon());
    setFocusProxy(window_);
}

// The derived part is already gone here, so this relies on DetachView calling none of the pure
// virtual methods. The child window still exists, because Qt deletes children later, in the base
// destructor.
CQPViewFrame::~CQPViewFrame() {
    DetachView();
}

CQPViewFrame::Services CQPViewFrame::MainWindowServices(CMainFrame* main,
                                                        CQPApplicationData* data) {
    Services services;
    // The QPointer turns null when the main window is destroyed, and the callbacks then do
    // nothing. The application data is held as a plain pointer and must outlive the frame's use of
    // it. No title callback is set, so UpdateFrameTitle asks the controller's document.
    QPointer<CMainFrame> window(main);
    services.show_pane = [window](int32_t pane) {
        if (window)
            window->ShowPane(pane);
    };
    services.show_project = [window](int32_t project_id) {
        CQPDocumentCommands* commands = window ? window->GetDocumentCommands() : nullptr;
        const int32_t id = commands ? GanttViewCommandOfProject(*commands, project_id) : 0;
        // A nonzero id also proves that the window exists, since the commands came from it.
        if (id != 0) {
            window->SendCommand(id);
        }
    };
    if (data != nullptr) {
        services.invalidate_dialogs = [data] { data->GetDialogFactory().InvalidateAll(); };
    }
    return services;
}

void CQPViewFrame::AttachView() {
    CZRView* view = ShownView();
    CQPViewController* controller = GetController();
    // A second call while attached does nothing, so the view is not registered twice.
    if (view == nullptr || controller == nullptr || attached_ != nullptr) {
        return;
    }
    window_->SetDocument(dynamic_cast<IZRDocument*>(controller->GetDocument()));
    // The window's view is fetched only after Create, once the document is set.
    window_->Create();
    window_->GetView()->AddListener(view);
    attached_ = view;
    window_->viewport()->update();
    UpdateFrameTitle();
}

void CQPViewFrame::DetachView() {
    // Uses the remembered view, not ShownView, which may already name another one. Repeated calls
    // are harmless to the listener list because attached_ is null after the first.
    if (attached_ != nullptr && window_->HasView()) {
        window_->GetView()->RemoveListener(attached_);
    }
    attached_ = nullptr;
    window_->SetDocument(nullptr);
    window_->viewport()->update();
}

void CQPViewFrame::UpdateFrameTitle() {
    std::u16string document;
    if (services_.document_title) {
        document = services_.document_title();
    } else if (CQPViewController* controller = GetController()) {
        if (auto* shown = dynamic_cast<CQPDocument*>(controller->GetDocument())) {
            document = shown->GetTitle();
        }
    }
    // A missing text counts as empty.
    const char16_t* separator = GetStringManager()->GetText(title_text_);
    const QString title = QString::fromStdU16String(
        hmp::app::GanttFrameTitle(document, separator ? separator : u"", nullptr));
    if (windowTitle() != title) {
        setWindowTitle(title);
    }
}

void CQPViewFrame::OnMdiActivation(bool active) {
    if (active && services_.invalidate_dialogs) {
        services_.invalidate_dialogs();
    }
    if (CQPViewController* controller = GetController()) {
        CQPViewController::ActivateController(controller, active);
    }
    if (active) {
        UpdateFrameTitle();
    }
}

void CQPViewFrame::OnFrameActivation() {
    // Comes before the pane check so that frames without a pane get their stored position too.
    RestorePositionOnce();
    if (pane_ == 0) {
        return;
    }
    if (services_.show_pane) {
        services_.show_pane(pane_);
    }
    if (CQPViewController* controller = GetController()) {
        CQPViewController::ActivateController(controller, true);
    }
    // Taken last, so the focus ends in the view even if showing the pane moved it.
    window_->setFocus(Qt::ActiveWindowFocusReason);
}

void CQPViewFrame::Print(int32_t id) {
    if (attached_ != nullptr) {
        window_->OnCommand(id);
    }
}

void CQPViewFrame::SaveOwnState() {
    // The view must stop listening before the view data is let go; the destructor's later
    // DetachView then finds nothing attached.
    DetachView();
    ClearViewData();
}
