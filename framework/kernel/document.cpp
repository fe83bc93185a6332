/*
 * Implements the framework document as a thin layer over an undo manager that its controller
 * makes, and the application document that lazily creates a framework document. Undo calls go
 * straight to the manager and answer false or 0 while there is none, which is the state until
 * InitDocument has run. The application document runs its own new or open step first and creates
 * the framework document only when that step succeeds.
 */
#include "framework/kernel/document.h"

#include <filesystem>
#include <fstream>
#include <utility>

#include "platform/utf.h"

const ClassID* IZRDocumentDelegate::GetTypeDescriptor() const {
    return ZR_CLASS_ID(IZRDocumentDelegate);
}

const ClassID* IZRDocumentController::GetTypeDescriptor() const {
    return ZR_CLASS_ID(IZRDocumentController);
}

const ClassID* IZRDocument::GetTypeDescriptor() const {
    return ZR_CLASS_ID(IZRDocument);
}

// --- CZRDocument ------------------------------------------------------------------------------

CZRDocument::CZRDocument(std::unique_ptr<IZRDocumentController> controller)
    : controller_(std::move(controller)) {}

CZRDocument::~CZRDocument() {
    path_.reset();
    // The undo manager deletes the objects still registered with it, so it goes first.
    undo_manager_.reset();
    // Both resets run in the destructor body, so the printing properties and the other members
    // still exist while the manager and the controller are destroyed.
    controller_.reset();
}

const ClassID* CZRDocument::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRDocument);
}

bool CZRDocument::Undo() {
    return undo_manager_ && undo_manager_->Undo();
}

bool CZRDocument::Redo() {
    return undo_manager_ && undo_manager_->Redo();
}

// Hands the new manager to the caller and does not install it; InitDocument asks the controller
// itself.
std::unique_ptr<IZRUndoManager> CZRDocument::CreateUndoManager() {
    return controller_ ? controller_->CreateUndoManager() : nullptr;
}

// Limits, the enabled state and open groups of the old manager are not carried over, and pointers
// from GetUndoManager dangle afterwards. Without a controller the existing manager stays, only
// emptied. The result is true even when the controller returns null.
bool CZRDocument::InitDocument() {
    ClearModified();
    if (controller_) {
        // The old manager goes first: the controller makes none for a document that has one.
        undo_manager_.reset();
        undo_manager_ = controller_->CreateUndoManager();
    }
    return true;
}

void CZRDocument::ClearModified() {
    modified_ = false;
    if (undo_manager_) {
        undo_manager_->ClearAll();
    }
}

bool CZRDocument::SaveAs(const char16_t* path, void* data) {
    if (!path_ || !save_data_) {
        return false;
    }
    // The new path and data must be in place before DoSave, which takes no arguments. The old path
    // is moved out, and SetPathName then overwrites or resets what is left.
    std::optional<std::u16string> old_path = std::move(path_);
    void* old_data = save_data_;
    SetPathName(path);
    save_data_ = data;
    if (DoSave()) {
        return true;
    }
    path_ = std::move(old_path);
    save_data_ = old_data;
    return false;
}

// Null means no path, while a path set to an empty string gives a pointer to an empty string. The
// pointer holds only until the path changes.
const char16_t* CZRDocument::GetPathName() const {
    return path_ ? path_->c_str() : nullptr;
}

void CZRDocument::SetPathName(const char16_t* path) {
    if (path) {
        path_ = std::u16string(path);
    } else {
        path_.reset();
    }
}

void CZRDocument::EnableUndo() {
    if (undo_manager_) {
        undo_manager_->Enable();
    }
}

void CZRDocument::DisableUndo() {
    if (undo_manager_) {
        undo_manager_->Disable();
    }
}

bool CZRDocument::IsUndoEnabled() const {
    return undo_manager_ && undo_manager_->IsEnabled();
}

bool CZRDocument::SetUndoLimit(int32_t limit) {
    return undo_manager_ && undo_manager_->SetLimit(limit);
}

int32_t CZRDocument::GetUndoLimit() const {
    return undo_manager_ ? undo_manager_->GetLimit() : 0;
}

int32_t CZRDocument::GetRedoCount() const {
    return undo_manager_ ? undo_manager_->GetRedoCount() : 0;
}

void CZRDocument::BeginUndoGroup() {
    if (undo_manager_) {
        undo_manager_->BeginGroup(nullptr);
    }
}

void CZRDocument::EndUndoGroup() {
    if (undo_manager_) {
        undo_manager_->EndGroup();
    }
}

void CZRDocument::CancelUndoGroup() {
    if (undo_manager_) {
        undo_manager_->CancelGroup();
    }
}

bool CZRDocument::IsUndoGroupOpen() const {
    return undo_manager_ && undo_manager_->IsGroupOpen();
}

bool CZRDocument::CanUndo() const {
    return undo_manager_ && undo_manager_->CanUndo();
}

bool CZRDocument::CanRedo() const {
    return undo_manager_ && undo_manager_->CanRedo();
}

bool CZRDocument::DoUndo() {
    return undo_manager_ && undo_manager_->DoUndo();
}

bool CZRDocument::DoRedo() {
    return undo_manager_ && undo_manager_->DoRedo();
}

void CZRDocument::ClearUndo() {
    if (undo_manager_) {
        undo_manager_->ClearUndo();
    }
}

void CZRDocument::GetPageDefaults(double& first, double& second) const {
    first = page_default_first_;
    second = page_default_second_;
}

void CZRDocument::SetPageDefaults(double first, double second) {
    page_default_first_ = first;
    page_default_second_ = second;
}

// --- CWZRDocument -----------------------------------------------------------------------------

bool CWZRDocument::OnNewDocument() {
    if (!OnNewDocumentBase()) {
        return false;
    }
    EnsureFrameworkDocument();
    return true;
}

bool CWZRDocument::OnOpenDocument(const char16_t* path) {
    if (!OnOpenDocumentBase(path)) {
        return false;
    }
    EnsureFrameworkDocument();
    // Cleared again because CreateFrameworkDocument is overridable code that may have set the
    // flag. A failed open returns earlier and leaves the flag as it was.
    modified_ = false;
    return true;
}

bool CWZRDocument::IsModified() const {
    return modified_ || (framework_document_ && framework_document_->IsModified());
}

bool CWZRDocument::OnNewDocumentBase() {
    modified_ = false;
    return true;
}

bool CWZRDocument::OnOpenDocumentBase(const char16_t* path) {
    if (!path || !*path) {
        return false;
    }
    const std::filesystem::path file(hmp::platform::ToUtf8(path));
    // With an error code the check reports failure as false instead of throwing. It also turns
    // down directories, which some platforms let a stream open.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        return false;
    }
    // The temporary stream only proves that the file can be opened, and closes again at once
    // without reading.
    return std::ifstream(file, std::ios::binary).is_open();
}

// Later calls keep the first framework document; if creation returned null, the next new or open
// tries again.
void CWZRDocument::EnsureFrameworkDocument() {
    if (!framework_document_) {
        framework_document_ = CreateFrameworkDocument();
    }
}
