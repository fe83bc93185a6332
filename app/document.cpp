#include "app/document.h"

#include <string>

#include "framework/kernel/kernel_property.h"
#include "framework/kernel/state_undo_manager.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/document_serialization.h"
#include "framework/persistence/safe_save.h"
#include "framework/services/keyed_texts.h"
#include "framework/services/string_manager.h"
#include "gantt/time_scale_manager.h"
#include "model/kernel_factory.h"
#include "model/scheduling/calendar_manager_ms.h"
#include "model/scheduling/default_calendar.h"
#include "views/font_data_manager.h"
#include "views/project_data_manager.h"
#include "views/resource_data_manager.h"
#include "views/task_data_manager.h"

namespace texts = hmp::services::texts;

// --- CQPDocumentController --------------------------------------------------------------------

IZRDocument* CQPDocumentController::GetControlledDocument() const {
    return document_;
}

std::unique_ptr<IZRUndoManager> CQPDocumentController::CreateUndoManager() {
    if (document_ == nullptr || document_->GetStateUndoManager() != nullptr) {
        return nullptr;
    }
    auto undo = std::make_unique<CZRStateUndoManager>();
    undo->SetLimit(kUndoLimit);
    return undo;
}

// --- CQPDocument ------------------------------------------------------------------------------

CQPDocument::CQPDocument()
    : CZRDocument(std::make_unique<CQPDocumentController>()),
      time_scale_factory_(std::make_unique<CQPTimeScaleFactory>()) {
    static_cast<CQPDocumentController*>(GetDocumentController())->SetDocument(this);
}

CQPDocument::~CQPDocument() {
    Clear();
}

void CQPDocument::Clear() {
    // The manager first, so the sections do not unregister from it one by one.
    sections_.reset();
    task_data_.reset();
    project_data_.reset();
    resource_data_.reset();
    font_data_.reset();
    time_scale_section_.reset();
    kernel_section_.reset();
    kernel_.reset();
}

CZRStateUndoManager* CQPDocument::GetStateUndoManager() const {
    return dynamic_cast<CZRStateUndoManager*>(GetUndoManager());
}

bool CQPDocument::InitDocument() {
    // The old kernel's objects are registered with the old undo manager, which goes next.
    ClearModified();
    Clear();
    CZRDocument::InitDocument();
    CZRStateUndoManager* undo = GetStateUndoManager();
    if (undo == nullptr) {
        return false;
    }
    kernel_ = CreateProjectKernel(undo);
    if (!kernel_) {
        return false;
    }
    kernel_->BeginTransaction();
    InitializeKernel();
    sections_ = std::make_unique<CZRSerializationManager>();
    // Sets the object manager's format version to the document's, so copies made before the
    // first save carry it too.
    kernel_section_ =
        std::make_unique<CZRSerializationKernelItem<ql_ClassID>>(kernel_.get(), kVersion);
    sections_->RegisterItem(kernel_section_.get());
    time_scale_section_ = std::make_unique<CQPTimeScaleManager>(kernel_.get());
    sections_->RegisterItem(time_scale_section_.get());
    task_data_ = std::make_unique<CQPTaskDataManager>(kernel_.get());
    sections_->RegisterItem(task_data_.get());
    resource_data_ = std::make_unique<CQPResourceDataManager>(kernel_.get());
    sections_->RegisterItem(resource_data_.get());
    project_data_ =
        std::make_unique<CQPProjectDataManager>(kernel_.get(), time_scale_factory_.get());
    sections_->RegisterItem(project_data_.get());
    font_data_ = std::make_unique<CQPFontDataManager>(undo);
    sections_->SetSignature(kSignature);
    sections_->AddAcceptedSignature(kOlderSignature);
    sections_->SetVersion(kVersion);
    kernel_->EndTransaction();
    ClearModified();
    return true;
}

void CQPDocument::InitializeKernel() {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    auto* properties =
        dynamic_cast<CZRKernelProperty<ql_ClassID, 2>*>(objects->GetManagerByClassID(2));
    if (properties != nullptr) {
        CZRStringManager* strings = GetStringManager();
        const auto copy = [&](int32_t id, int32_t text) {
            if (const char16_t* value = strings->GetText(text)) {
                properties->SetString(id, value);
            }
        };
        copy(kQPPropTaskNameBase, texts::KernelDefaultTaskName);
        copy(kQPPropProjectNameBase, texts::KernelDefaultProjectName);
        copy(kQPPropResourceNameBase, texts::KernelDefaultResourceName);
    }
    // The workspace calendar follows the application's default working week.
    CQPCalendarManagerMS* calendars = GetCalendarManagerMS(objects);
    if (IQPCalendarMS* standard = calendars ? calendars->GetDefaultCalendar() : nullptr) {
        GetApplicationDefaultCalendar().ApplyTo(*standard);
    }
}

bool CQPDocument::Serialize(CZRArch& archive) {
    if (!sections_) {
        return false;
    }
    return hmp::persistence::SerializeDocument(*this, *sections_, archive);
}

bool CQPDocument::LoadDocument(const char16_t* path, void* data) {
    if (path == nullptr || !sections_) {
        return false;
    }
    // The path may be the document's own, which SetPathName replaces.
    const std::u16string opened = path;
    CZRArch archive(opened.c_str(), true);
    if (!archive.IsOpen() || !Serialize(archive)) {
        return false;
    }
    SetPathName(opened.c_str());
    SetSaveData(data);
    // An opened document starts with nothing to undo.
    ClearModified();
    return true;
}

bool CQPDocument::DoSave() {
    const char16_t* path = GetPathName();
    return path != nullptr && SaveToFile(path);
}

bool CQPDocument::SaveToFile(const char16_t* path) {
    if (path == nullptr || !sections_) {
        return false;
    }
    const bool was_modified = IsModified();
    const bool saved = hmp::persistence::SaveFileSafely(
        path, [this](CZRArch& archive) { return Serialize(archive); });
    if (!saved) {
        // The data may have been written before the file failed to reach the disk.
        SetModified(was_modified);
        return false;
    }
    // DoSave passes the document's own path back in.
    if (path != GetPathName()) {
        SetPathName(path);
    }
    return true;
}
