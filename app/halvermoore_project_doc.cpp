#include "app/halvermoore_project_doc.h"

#include <algorithm>
#include <filesystem>

#include "app/application_data.h"
#include "app/document.h"
#include "app/recent_file_list.h"
#include "framework/persistence/app_property.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/safe_save.h"
#include "model/outline/project_interface.h"
#include "model/outline/project_manager_interface.h"
#include "platform/message_box.h"
#include "platform/utf.h"

namespace {

constexpr char16_t kNativeFilter[] = u"Halvermoore Project (*.hmp)|*.hmp|";
constexpr char16_t kOutlineFilter[] = u"HM MindMap Text Outline (*.txt)|*.txt|";
constexpr char16_t kXmlFilter[] = u"MS Project XML (*.xml)|*.xml|";

char16_t Lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// The text after the last "." of the file name, in lower case; empty without one.
std::u16string ExtensionOf(const std::u16string& path) {
    const size_t slash = path.find_last_of(u"/\\");
    const size_t start = slash == std::u16string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind(u'.');
    if (dot == std::u16string::npos || dot < start) {
        return {};
    }
    std::u16string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(), Lower);
    return extension;
}

std::u16string FileNameOf(const std::u16string& path) {
    const size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// The title up to its last "." (the whole title without one, or when it starts with it).
std::u16string StemBeforeLastDot(const std::u16string& title) {
    const size_t dot = title.rfind(u'.');
    return dot == std::u16string::npos || dot == 0 ? title : title.substr(0, dot);
}

// The title up to its first ".".
std::u16string StemBeforeFirstDot(const std::u16string& title) {
    const size_t dot = title.find(u'.');
    return dot == std::u16string::npos || dot == 0 ? title : title.substr(0, dot);
}

std::u16string Quoted(const std::u16string& path) {
    return u"\"" + FileNameOf(path) + u"\"";
}

std::u16string ApplicationName() {
    std::u16string name = GetApplicationInfo(kZRAppInfoApplicationName);
    return name.empty() ? u"Halvermoore Project 3" : name;
}

// The ".xlog" an MS Project XML import writes its errors to.
std::u16string LogNameOf(const std::u16string& path) {
    const std::u16string name = FileNameOf(path);
    const size_t dot = name.rfind(u'.');
    return (dot == std::u16string::npos || dot == 0 ? name : name.substr(0, dot)) + u".xlog";
}

IQPProjectManager* ProjectsOf(CQPDocument* document) {
    return document != nullptr && document->GetObjectManager() != nullptr
               ? GetProjectManager(document->GetObjectManager())
               : nullptr;
}

}  // namespace

std::optional<EQPDocumentForm> FormOfPath(const std::u16string& path) {
    const std::u16string extension = ExtensionOf(path);
    if (extension == u"txt") {
        return EQPDocumentForm::kOutline;
    }
    if (extension == u"rtf") {
        return EQPDocumentForm::kRtf;
    }
    if (extension == u"xml") {
        return EQPDocumentForm::kMSProjectXml;
    }
    if (extension == u"hmmm") {
        return EQPDocumentForm::kMindMap;
    }
    if (extension == u"hmp" || extension == u"qpr") {
        return EQPDocumentForm::kNative;
    }
    return std::nullopt;
}

CHalvermooreProjectDoc::CHalvermooreProjectDoc() = default;
CHalvermooreProjectDoc::~CHalvermooreProjectDoc() = default;

std::unique_ptr<IZRDocument> CHalvermooreProjectDoc::CreateFrameworkDocument() {
    auto document = std::make_unique<CQPDocument>();
    if (!document->InitDocument()) {
        return nullptr;
    }
    project_document_ = document.get();
    project_document_->SetExportChoices(export_choices_);
    return document;
}

void CHalvermooreProjectDoc::SetExportChoices(IQPExportChoices* choices) {
    export_choices_ = choices;
    if (project_document_ != nullptr) {
        project_document_->SetExportChoices(choices);
    }
}

void CHalvermooreProjectDoc::SetTitle(const std::u16string& title) {
    title_ = title;
    if (project_document_ != nullptr) {
        project_document_->SetTitle(title);
    }
}

std::u16string CHalvermooreProjectDoc::GetPathName() const {
    return path_;
}

void CHalvermooreProjectDoc::SetModified(bool modified) {
    SetModifiedFlag(modified);
    if (project_document_ != nullptr) {
        project_document_->SetModified(modified);
    }
}

void CHalvermooreProjectDoc::SetPath(const std::u16string& path) {
    path_ = path;
    SetTitle(FileNameOf(path));
    if (recent_files_ != nullptr && !path.empty()) {
        recent_files_->Add(path);
        recent_files_->Save();
    }
}

void CHalvermooreProjectDoc::Fail(const std::u16string& text) const {
    ShowMessageBox(text, ApplicationName(), 0x400);
}

void CHalvermooreProjectDoc::Status(const std::u16string& text) const {
    if (frame_host_ != nullptr) {
        frame_host_->SetStatusText(text);
    }
}

bool CHalvermooreProjectDoc::OnNewDocument() {
    if (!CWZRDocument::OnNewDocument() || project_document_ == nullptr) {
        return false;
    }
    if (title_.empty()) {
        SetTitle(u"Untitled");
    } else {
        SetTitle(title_);
    }
    CQPDocument& document = *project_document_;
    document.BeginUndoGroup();
    IQPProjectManager* projects = ProjectsOf(&document);
    IQPProject* project = projects != nullptr ? projects->AddProject() : nullptr;
    document.EndUndoGroup();
    document.ClearUndo();
    const CQPApplicationData* application = GetApplicationData();
    const int32_t start_view =
        application != nullptr ? application->GetStartView() : CQPApplicationData::kStartViewGantt;
    if (frame_host_ != nullptr) {
        const bool gantt = frame_host_->HasGanttFrame();
        if (start_view == CQPApplicationData::kStartViewProjects) {
            frame_host_->ShowProjectList();
        }
        if (gantt) {
            if (start_view == CQPApplicationData::kStartViewGantt && project != nullptr) {
                frame_host_->ShowGantt(project);
            } else {
                frame_host_->CloseGanttFrame();
            }
        }
    }
    SetModified(false);
    return project != nullptr;
}

bool CHalvermooreProjectDoc::OnOpenDocument(const char16_t* path_text) {
    const std::u16string path = path_text != nullptr ? path_text : u"";
    if (path.empty()) {
        return false;
    }
    if (!CWZRDocument::OnOpenDocument(path.c_str()) || project_document_ == nullptr) {
        Fail(u"Cannot open " + Quoted(path) + u": the file cannot be read.");
        return false;
    }
    CQPDocument& document = *project_document_;
    const std::optional<EQPDocumentForm> form = FormOfPath(path);
    if (!form) {
        Fail(u"Cannot open " + Quoted(path) + u": files of this kind cannot be opened.");
        return false;
    }
    switch (*form) {
        case EQPDocumentForm::kOutline:
            if (!document.ImportOutline(path.c_str(), 0)) {
                Fail(u"Cannot open " + Quoted(path) + u": it is not a readable text outline.");
                return false;
            }
            break;
        case EQPDocumentForm::kRtf:
            break;
        case EQPDocumentForm::kMSProjectXml:
            switch (document.ImportMSProjectXml(path.c_str())) {
                case CQPDocument::XmlImport::kFailed:
                    Fail(u"Cannot open " + Quoted(path) +
                         u": it holds no project that could be read. The errors are listed in \"" +
                         LogNameOf(path) + u"\".");
                    return false;
                case CQPDocument::XmlImport::kWithErrors:
                    ShowMessageBox(Quoted(path) +
                                       u" was opened with errors; they are listed in \"" +
                                       LogNameOf(path) + u"\".",
                                   ApplicationName(), 0x300);
                    break;
                case CQPDocument::XmlImport::kDone:
                    break;
            }
            break;
        case EQPDocumentForm::kMindMap:
            if (!document.ImportMindMapDocument(path.c_str())) {
                Fail(u"Cannot open " + Quoted(path) + u": it is not a readable mind-map document.");
                return false;
            }
            break;
        case EQPDocumentForm::kNative: {
            CZRArch archive(path.c_str(), true);
            if (!archive.IsOpen()) {
                Fail(u"Cannot open " + Quoted(path) + u": the file cannot be read.");
                return false;
            }
            if (!SerializeDocument(archive)) {
                Fail(u"Cannot open " + Quoted(path) +
                     u": it is damaged or not a Halvermoore Project document.");
                return false;
            }
            break;
        }
    }
    imported_ = ExtensionOf(path) != u"hmp";
    last_form_ = *form;
    path_.clear();
    SetPath(path);
    ShowOpened();
    SetModified(imported_);
    document.ClearUndo();
    return true;
}

void CHalvermooreProjectDoc::ShowOpened() {
    if (frame_host_ == nullptr) {
        return;
    }
    IQPProjectManager* projects = ProjectsOf(project_document_);
    const bool gantt = frame_host_->HasGanttFrame();
    if (gantt && projects != nullptr && projects->GetProjectCount() > 0) {
        frame_host_->ShowGantt(projects->CreateIterator().GetCurrent());
        return;
    }
    frame_host_->ShowProjectList();
    if (gantt) {
        frame_host_->CloseGanttFrame();
    }
}

bool CHalvermooreProjectDoc::SerializeDocument(CZRArch& archive) {
    last_save_result_ = project_document_ != nullptr && project_document_->Serialize(archive);
    return last_save_result_;
}

void CHalvermooreProjectDoc::OnFileSave() {
    if (!IsModified()) {
        return;
    }
    if (path_.empty() || imported_) {
        OnFileSaveAs();
        return;
    }
    SaveToPath(path_, EQPDocumentForm::kNative);
}

void CHalvermooreProjectDoc::OnFileSaveAs() {
    if (file_dialogs_ == nullptr) {
        return;
    }
    IQPFileDialogs::SaveRequest request;
    request.proposed_name = StemBeforeLastDot(title_);
    request.default_extension = u"hmp";
    request.filter = std::u16string(kNativeFilter) + kOutlineFilter + kXmlFilter;
    const std::optional<std::u16string> chosen = file_dialogs_->AskSavePath(request);
    if (!chosen || chosen->empty() || !IsSaveAllowed(*chosen)) {
        return;
    }
    std::u16string path = *chosen;
    const std::u16string extension = ExtensionOf(path);
    EQPDocumentForm form = EQPDocumentForm::kNative;
    if (extension == u"txt") {
        form = EQPDocumentForm::kOutline;
    } else if (extension == u"xml") {
        form = EQPDocumentForm::kMSProjectXml;
    } else if (extension != u"hmp") {
        path += u".hmp";
        // The dialog asked about the name typed; the file written is another one.
        std::error_code error;
        if (std::filesystem::exists(std::filesystem::path(hmp::platform::ToUtf8(path)), error) &&
            ShowMessageBox(Quoted(path) + u" already exists.\nDo you want to replace it?",
                           ApplicationName(), 0x304) != hmp::platform::kMessageBoxYes) {
            return;
        }
    }
    SaveToPath(path, form);
}

bool CHalvermooreProjectDoc::IsSaveAllowed(const std::u16string& /*path*/) const {
    return true;
}

bool CHalvermooreProjectDoc::SaveToPath(const std::u16string& path_in, EQPDocumentForm form) {
    const std::u16string path = path_in.empty() ? path_ : path_in;
    if (path.empty() || project_document_ == nullptr || !IsSaveAllowed(path)) {
        return false;
    }
    switch (form) {
        case EQPDocumentForm::kOutline:
            if (!project_document_->ExportOutline(path.c_str())) {
                return false;
            }
            return true;
        case EQPDocumentForm::kMSProjectXml:
            return project_document_->ExportMSProjectXml(path.c_str());
        case EQPDocumentForm::kRtf:
        case EQPDocumentForm::kMindMap:
            return false;
        case EQPDocumentForm::kNative:
            break;
    }
    if (!WriteNative(path, false)) {
        Fail(u"Could not save document");
        return false;
    }
    // A document saved natively is its own file from now on.
    imported_ = false;
    last_form_ = EQPDocumentForm::kNative;
    SetPath(path);
    SetModified(false);
    return true;
}

bool CHalvermooreProjectDoc::WriteNative(const std::u16string& path, bool as_copy) {
    const bool was_modified = IsModified();
    const bool written = hmp::persistence::SaveFileSafely(
        path.c_str(), [this](CZRArch& archive) { return SerializeDocument(archive); });
    if (!written || as_copy) {
        // The copy is not the document's file: the document still has changes to save.
        SetModified(was_modified);
    }
    if (!written) {
        last_save_result_ = false;
    }
    return written;
}

void CHalvermooreProjectDoc::AutoSave(bool rename) {
    if (path_.empty() || project_document_ == nullptr) {
        return;
    }
    const std::u16string extension = ExtensionOf(path_);
    if (extension == u"txt" || extension == u"xml") {
        return;
    }
    if (!rename) {
        // Never over the file an imported document came from.
        if (imported_) {
            return;
        }
        if (!WriteNative(path_, false)) {
            Status(u"Auto-save could not save " + Quoted(path_) + u"; the changes are not saved.");
            return;
        }
        SetModified(false);
        return;
    }
    const std::filesystem::path own(hmp::platform::ToUtf8(path_));
    const std::filesystem::path copy =
        own.parent_path() / (std::string("C_") + own.filename().string());
    const std::u16string copy_path = hmp::platform::FromUtf8(copy.string());
    if (!WriteNative(copy_path, true)) {
        Status(u"Auto-save could not write " + Quoted(copy_path) + u"; the changes are not saved.");
    }
}

bool CHalvermooreProjectDoc::SaveModified() {
    if (!IsModified()) {
        return true;
    }
    const std::u16string name = title_.empty() ? u"Untitled" : title_;
    const int32_t answer = ShowMessageBox(u"Save changes to " + name + u"?", ApplicationName(),
                                          hmp::platform::kMessageBoxYesNoCancel | 0x300);
    if (answer == hmp::platform::kMessageBoxNo) {
        return true;
    }
    if (answer != hmp::platform::kMessageBoxYes) {
        return false;
    }
    // Only a native save that happened now lets the document go.
    last_save_result_ = false;
    OnFileSave();
    return last_save_result_ && !IsModified();
}

void CHalvermooreProjectDoc::OnExportOutline() {
    ExportTo(u"txt", kOutlineFilter, &CQPDocument::ExportOutline);
}

void CHalvermooreProjectDoc::OnExportMSProjectXml() {
    ExportTo(u"xml", kXmlFilter, &CQPDocument::ExportMSProjectXml);
}

void CHalvermooreProjectDoc::ExportTo(const char16_t* extension, const char16_t* filter,
                                      bool (CQPDocument::*exporter)(const char16_t*)) {
    if (file_dialogs_ == nullptr || project_document_ == nullptr) {
        return;
    }
    IQPFileDialogs::SaveRequest request;
    request.proposed_name = StemBeforeFirstDot(title_);
    request.default_extension = extension;
    request.filter = filter;
    if (const auto path = file_dialogs_->AskSavePath(request); path && !path->empty()) {
        if (!(project_document_->*exporter)(path->c_str()) &&
            !project_document_->WasExportDeclined()) {
            Fail(u"Could not export " + Quoted(*path) + u".");
        }
    }
}

void CHalvermooreProjectDoc::OnImportMSProjectXmlToWorkspace() {
    if (file_dialogs_ == nullptr || project_document_ == nullptr) {
        return;
    }
    for (const std::u16string& path : file_dialogs_->AskOpenPaths(kXmlFilter)) {
        switch (project_document_->ImportMSProjectXmlIntoWorkspace(path.c_str())) {
            case CQPDocument::XmlImport::kFailed:
                Fail(u"Cannot import " + Quoted(path) +
                     u": it holds no project that could be read. The errors are listed in \"" +
                     LogNameOf(path) + u"\".");
                break;
            case CQPDocument::XmlImport::kWithErrors:
                ShowMessageBox(Quoted(path) + u" was imported with errors; they are listed in \"" +
                                   LogNameOf(path) + u"\".",
                               ApplicationName(), 0x300);
                SetModified(true);
                break;
            case CQPDocument::XmlImport::kDone:
                SetModified(true);
                break;
        }
    }
}
