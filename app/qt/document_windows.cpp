/*
 * Connects the main window to the document manager in both directions. The constructor gives the
 * frame handlers that forward its requests to the manager, and the manager calls back through the
 * shell and frame host interfaces to attach, show and close documents. The manager's active
 * document is the one source for what the frame has attached and what the title says. Because the
 * handlers capture this object, the destructor takes them out of the frame before the manager
 * goes.
 */
#include "app/qt/document_windows.h"

#include "app/application_data.h"
#include "app/command_ids.h"
#include "app/document.h"
#include "app/qt/main_frame.h"
#include "model/outline/project.h"

namespace {

// How often the title follows the active document's modified flag.
constexpr int kTitleRefreshMs = 300;

}  // namespace

CQPDocumentWindows::CQPDocumentWindows(CMainFrame* frame, CQPApplicationData* data,
                                       IQPFileDialogs* dialogs)
    : frame_(frame),
      data_(data),
      application_title_(frame->windowTitle()),
      export_choices_(data != nullptr ? &data->GetDialogFactory() : nullptr) {
    // own_dialogs_ is filled only when the caller brings no dialogs; dialogs passed in stay the
    // caller's and must outlive the manager that uses them.
    if (dialogs == nullptr) {
        own_dialogs_ = std::make_unique<CQPQtFileDialogs>(frame);
        dialogs = own_dialogs_.get();
    }
    CQPDocumentManager::Services services;
    services.dialogs = dialogs;
    services.frames = this;
    services.export_choices = &export_choices_;
    services.shell = this;
    // The manager has to exist before the handlers below are installed, since they use manager_
    // without a check.
    manager_ = std::make_unique<CQPDocumentManager>(services);

    frame_->SetCloseDocumentHandler([this] { manager_->CloseActiveDocument(); });
    frame_->SetDocumentActivationHandler([this](CQPDocument* document) {
        if (CHalvermooreProjectDoc* open = manager_->FindByProjectDocument(document)) {
            manager_->Activate(open);
        }
    });
    // The first handler only asks whether the document may close; the second drops it without a
    // question.
    frame_->SetLastFrameHandlers(
        [this](CQPDocument* document) {
            return manager_->QueryCloseDocument(manager_->FindByProjectDocument(document));
        },
        [this](CQPDocument* document) {
            manager_->DiscardDocument(manager_->FindByProjectDocument(document));
        });
    frame_->SetCloseQuery([this] { return manager_->CloseAllDocuments(); });
    // Each document is activated before its question, so the user sees which one is meant. The
    // first refusal returns false and leaves the remaining documents unasked.
    frame_->SetSessionHandlers(
        [this] {
            for (CHalvermooreProjectDoc* document : manager_->GetDocuments()) {
                manager_->Activate(document);
                if (!document->SaveModified()) {
                    return false;
                }
            }
            return true;
        },
        [this] { manager_->SaveCopies(); });
    frame_->SetAutosaveHandler([this] { manager_->AutoSaveDocuments(data_); });
    ShowRecentFiles(manager_->GetRecentFiles().GetFiles());

    title_timer_.setInterval(kTitleRefreshMs);
    connect(&title_timer_, &QTimer::timeout, this, [this] { UpdateTitle(); });
    title_timer_.start();
}

// The handlers go first, so that closing the frames below cannot call back into a manager that is
// being taken down. The frames are closed while the manager still holds the documents they show,
// and the manager is released last.
CQPDocumentWindows::~CQPDocumentWindows() {
    frame_->SetCloseDocumentHandler(nullptr);
    frame_->SetDocumentActivationHandler(nullptr);
    frame_->SetLastFrameHandlers(nullptr, nullptr);
    frame_->SetCloseQuery(nullptr);
    frame_->SetSessionHandlers(nullptr, nullptr);
    frame_->SetAutosaveHandler(nullptr);
    frame_->SetRecentFiles({}, nullptr);
    frame_->AttachDocument(nullptr);
    for (CHalvermooreProjectDoc* document : manager_->GetDocuments()) {
        frame_->CloseDocumentFrames(document->GetProjectDocument());
    }
    manager_.reset();
}

bool CQPDocumentWindows::OpenDocument(const std::u16string& path) {
    return manager_->OpenDocument(path) != nullptr;
}

void CQPDocumentWindows::NewDocument() {
    manager_->NewDocument();
}

QString CQPDocumentWindows::WindowTitleFor(const QString& application,
                                           const CHalvermooreProjectDoc* document) {
    if (document == nullptr) {
        return application;
    }
    // Qt replaces "[*]" with its modified mark when setWindowModified(true) is in force and hides
    // it otherwise. Without this placeholder the call in UpdateTitle would have nowhere to show
    // the mark.
    return application + QStringLiteral(" - ") + QString::fromStdU16String(document->GetTitle()) +
           QStringLiteral("[*]");
}

// The timer calls this about three times a second, so a changed modified flag shows without any
// notice from the document. The title is set only when its text differs.
void CQPDocumentWindows::UpdateTitle() {
    CHalvermooreProjectDoc* active = manager_->GetActive();
    const QString title = WindowTitleFor(application_title_, active);
    if (frame_->windowTitle() != title) {
        frame_->setWindowTitle(title);
    }
    frame_->setWindowModified(active != nullptr && active->IsModified());
}

// Safe to repeat: the frame is touched only when its attached document differs from the active
// one. With no active document, whatever was attached is detached.
void CQPDocumentWindows::AttachActive() {
    CHalvermooreProjectDoc* active = manager_->GetActive();
    CQPDocument* document = active != nullptr ? active->GetProjectDocument() : nullptr;
    CQPDocumentCommands* attached = frame_->GetDocumentCommands();
    if (document == nullptr) {
        if (attached != nullptr) {
            frame_->AttachDocument(nullptr);
        }
        return;
    }
    if (frame_->AttachedDocument() != document) {
        frame_->AttachDocument(document, manager_.get());
    }
}

void CQPDocumentWindows::ShowActiveDocument(CHalvermooreProjectDoc* /*document*/) {
    AttachActive();
    UpdateTitle();
}

void CQPDocumentWindows::CloseDocumentFrames(CHalvermooreProjectDoc* document) {
    if (document != nullptr && document->GetProjectDocument() != nullptr) {
        frame_->CloseDocumentFrames(document->GetProjectDocument());
    }
}

void CQPDocumentWindows::ShowRecentFiles(const std::vector<std::u16string>& files) {
    // The path is captured by value because the list that holds it may be replaced before the
    // queued call runs. With this object as the context, Qt drops the call if the object is
    // destroyed first.
    frame_->SetRecentFiles(files, [this](const std::u16string& path) {
        // After the menu has finished with the entry, which the open may replace.
        QMetaObject::invokeMethod(
            this, [this, path] { manager_->OpenRecentFile(path); }, Qt::QueuedConnection);
    });
}

bool CQPDocumentWindows::HasGanttFrame() {
    return frame_->CanCreateFrame(EQPFrameKind::kGantt);
}

// The active document is attached before the search, so a new frame is made with its document in
// place. A Gantt frame that already shows the project is brought forward, and only without one is
// a frame created.
void CQPDocumentWindows::ShowGantt(IQPProject* project) {
    AttachActive();
    auto* shown = dynamic_cast<CQPProject*>(project);
    for (IQPChildFrame* child : frame_->GetChildFrames()) {
        if (child->GetFrameKind() == EQPFrameKind::kGantt && child->GetShownProject() == shown) {
            frame_->ActivateFrame(child);
            return;
        }
    }
    frame_->CreateFrame(EQPFrameKind::kGantt, shown);
}

void CQPDocumentWindows::ShowProjectList() {
    AttachActive();
    // The command is sent only when a document is attached; otherwise the request ends quietly.
    if (frame_->GetDocumentCommands() != nullptr) {
        frame_->SendCommand(kCmdProjects);
    }
}

void CQPDocumentWindows::CloseGanttFrame() {
    for (IQPChildFrame* child : frame_->GetChildFrames()) {
        if (child->GetFrameKind() == EQPFrameKind::kGantt) {
            // The child is known here by its frame interface, so a cross cast finds the widget.
            // close() lets the window go through its normal closing steps.
            if (auto* window = dynamic_cast<QWidget*>(child)) {
                window->close();
            }
        }
    }
}

void CQPDocumentWindows::SetStatusText(const std::u16string& text) {
    frame_->ShowStatusText(QString::fromStdU16String(text));
}
