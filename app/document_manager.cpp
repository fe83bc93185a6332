/*
 * Owns the open documents and carries the file commands to the active one. A new or opened
 * document is wired to the shared services, adopted as the active one and only then asked to load;
 * if that fails, it is dropped and the previous document is active again. Closing asks first and
 * discards afterwards. The owning vector and the plain pointer list must change together, since
 * lookups and loops use the list while lifetime hangs on the vector. The shell is optional and is
 * told of changes where there is one.
 */
#include "app/document_manager.h"

#include <algorithm>
#include <filesystem>

#include "app/document.h"
#include "platform/utf.h"

namespace {

// The file a path names, for comparing two paths: the absolute, normalised path (links resolved
// as far as the file exists).
std::filesystem::path FileOf(const std::u16string& path) {
    const std::filesystem::path file(hmp::platform::ToUtf8(path));
    std::error_code error;
    // For an existing file, "./b" and "b" both give the same absolute path here, so they compare
    // equal. The error_code overload reports failure instead of throwing, and the fallback then
    // tidies the path by its text alone, without resolving links.
    std::filesystem::path canonical = std::filesystem::weakly_canonical(file, error);
    if (error) {
        canonical = std::filesystem::absolute(file, error).lexically_normal();
    }
    return canonical;
}

}  // namespace

CQPDocumentManager::CQPDocumentManager(Services services) : services_(services) {
    recent_.Load();
}

CQPDocumentManager::~CQPDocumentManager() {
    // The documents go without asking: the caller asked when it meant to.
    while (!documents_.empty()) {
        // Taken off the list before it is destroyed, so the list never holds a dangling pointer.
        // The shell is not called on this path.
        CHalvermooreProjectDoc* document = documents_.back().get();
        list_.Remove(document);
        documents_.pop_back();
    }
}

std::unique_ptr<CHalvermooreProjectDoc> CQPDocumentManager::MakeDocument() {
    auto document = std::make_unique<CHalvermooreProjectDoc>();
    document->SetFileDialogs(services_.dialogs);
    document->SetFrameHost(services_.frames);
    // The document gets a pointer to this manager's own member, so it must not outlive the
    // manager.
    document->SetRecentFiles(&recent_);
    document->SetExportChoices(services_.export_choices);
    return document;
}

CHalvermooreProjectDoc* CQPDocumentManager::Adopt(
    std::unique_ptr<CHalvermooreProjectDoc> document) {
    CHalvermooreProjectDoc* adopted = document.get();
    // Both containers append, so the newest document is last in each; the failure paths of
    // NewDocument and OpenDocument rely on that when they call pop_back.
    documents_.push_back(std::move(document));
    list_.Add(adopted);
    Activate(adopted);
    return adopted;
}

CHalvermooreProjectDoc* CQPDocumentManager::NewDocument() {
    std::unique_ptr<CHalvermooreProjectDoc> document = MakeDocument();
    // The number is given back only when creation fails: after Workspace1, a failed second attempt
    // leaves Workspace2 for the next one. Closing a document does not free its number.
    ++untitled_count_;
    std::u16string title = u"Workspace";
    for (char digit : std::to_string(untitled_count_)) {
        title += static_cast<char16_t>(digit);
    }
    document->SetTitle(title);
    // Active first, so the frames the new document asks for belong to it.
    CHalvermooreProjectDoc* previous = GetActive();
    CHalvermooreProjectDoc* made = Adopt(std::move(document));
    if (!made->OnNewDocument()) {
        list_.Remove(made);
        documents_.pop_back();
        --untitled_count_;
        Activate(previous);
        return nullptr;
    }
    Changed();
    return made;
}

CHalvermooreProjectDoc* CQPDocumentManager::FindByPath(const std::u16string& path) const {
    const std::filesystem::path wanted = FileOf(path);
    for (CHalvermooreProjectDoc* document : list_.GetDocuments()) {
        // A document without a path is skipped, so it can't match whatever FileOf makes of an
        // empty path.
        if (!document->GetPathName().empty() && FileOf(document->GetPathName()) == wanted) {
            return document;
        }
    }
    return nullptr;
}

CHalvermooreProjectDoc* CQPDocumentManager::FindByProjectDocument(
    const CQPDocument* document) const {
    for (CHalvermooreProjectDoc* open : list_.GetDocuments()) {
        if (document != nullptr && open->GetProjectDocument() == document) {
            return open;
        }
    }
    return nullptr;
}

CHalvermooreProjectDoc* CQPDocumentManager::OpenDocument(const std::u16string& path) {
    if (path.empty()) {
        return nullptr;
    }
    // A file that is already open is brought forward instead of loaded again, so two documents
    // don't edit the same file.
    if (CHalvermooreProjectDoc* open = FindByPath(path)) {
        Activate(open);
        return open;
    }
    CHalvermooreProjectDoc* previous = GetActive();
    CHalvermooreProjectDoc* made = Adopt(MakeDocument());
    if (!made->OnOpenDocument(path.c_str())) {
        if (services_.shell != nullptr) {
            // Frames may already exist when loading fails, so they are closed while the document
            // they show is still alive.
            services_.shell->CloseDocumentFrames(made);
        }
        list_.Remove(made);
        documents_.pop_back();
        Activate(previous);
        return nullptr;
    }
    Changed();
    return made;
}

CHalvermooreProjectDoc* CQPDocumentManager::OpenRecentFile(const std::u16string& path) {
    CHalvermooreProjectDoc* opened = OpenDocument(path);
    // A path that can't be opened leaves the recent files, and the shortened list is saved at
    // once.
    if (opened == nullptr) {
        recent_.Remove(path);
        recent_.Save();
        Changed();
    }
    return opened;
}

void CQPDocumentManager::Activate(CHalvermooreProjectDoc* document) {
    // The list is updated before the shell hears of it, so a shell that asks for the active
    // document gets the new one. Null means that none is active.
    list_.SetActive(document);
    if (services_.shell != nullptr) {
        services_.shell->ShowActiveDocument(document);
    }
}

bool CQPDocumentManager::CloseDocument(CHalvermooreProjectDoc* document) {
    if (document == nullptr) {
        return true;
    }
    if (!QueryCloseDocument(document)) {
        return false;
    }
    DiscardDocument(document);
    return true;
}

bool CQPDocumentManager::QueryCloseDocument(CHalvermooreProjectDoc* document) {
    if (document == nullptr) {
        return true;
    }
    // Asked about while it is the one shown, so the question names what the user sees.
    if (GetActive() != document) {
        Activate(document);
    }
    // False means the close was refused: the document stays open and active, and the shell is
    // refreshed.
    if (!document->SaveModified()) {
        Changed();
        return false;
    }
    return true;
}

void CQPDocumentManager::DiscardDocument(CHalvermooreProjectDoc* document) {
    // Only a document owned here is discarded; null or an unknown pointer does nothing. It doesn't
    // ask about unsaved changes, so callers go through QueryCloseDocument first when they want
    // that.
    auto owned = std::find_if(documents_.begin(), documents_.end(),
                              [document](const auto& held) { return held.get() == document; });
    if (document == nullptr || owned == documents_.end()) {
        return;
    }
    if (services_.shell != nullptr) {
        services_.shell->CloseDocumentFrames(document);
    }
    list_.Remove(document);
    // Erasing the element directly would destroy the document at once. Moving it out keeps it
    // alive until the shell has switched to another one.
    std::unique_ptr<CHalvermooreProjectDoc> closing = std::move(*owned);
    documents_.erase(owned);
    // The newest of the others takes over before the document goes.
    Activate(list_.GetDocuments().empty() ? nullptr : list_.GetDocuments().back());
    closing.reset();
    Changed();
}

bool CQPDocumentManager::CloseActiveDocument() {
    return CloseDocument(GetActive());
}

bool CQPDocumentManager::CloseAllDocuments() {
    while (!list_.GetDocuments().empty()) {
        // Goes from newest to oldest and stops at the first refusal; documents closed before that
        // stay closed. Each success shortens the list, which ends the loop.
        if (!CloseDocument(list_.GetDocuments().back())) {
            return false;
        }
    }
    return true;
}

void CQPDocumentManager::SaveCopies() {
    for (CHalvermooreProjectDoc* document : list_.GetDocuments()) {
        // Unmodified documents are passed over, and the rename flag is always true here, whatever
        // the application's autosave settings say.
        if (document->IsModified()) {
            document->AutoSave(true);
        }
    }
}

void CQPDocumentManager::AutoSaveDocuments(const CQPApplicationData* application) {
    list_.AutoSaveDocuments(application);
    Changed();
}

void CQPDocumentManager::Changed() {
    if (services_.shell != nullptr) {
        services_.shell->ShowActiveDocument(GetActive());
        services_.shell->ShowRecentFiles(recent_.GetFiles());
    }
}

void CQPDocumentManager::Save() {
    if (CHalvermooreProjectDoc* document = GetActive()) {
        // The shell is refreshed whatever came of the save.
        document->OnFileSave();
        Changed();
    }
}

void CQPDocumentManager::SaveAs() {
    if (CHalvermooreProjectDoc* document = GetActive()) {
        document->OnFileSaveAs();
        Changed();
    }
}

void CQPDocumentManager::ImportMsProjectToWorkspace() {
    if (CHalvermooreProjectDoc* document = GetActive()) {
        document->OnImportMSProjectXmlToWorkspace();
        Changed();
    }
}

void CQPDocumentManager::ExportOutline() {
    if (CHalvermooreProjectDoc* document = GetActive()) {
        document->OnExportOutline();
    }
}

void CQPDocumentManager::ExportMsProjectXml() {
    if (CHalvermooreProjectDoc* document = GetActive()) {
        document->OnExportMSProjectXml();
    }
}
