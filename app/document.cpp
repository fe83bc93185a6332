#include "app/document.h"

#include <array>
#include <ctime>
#include <string>

#include "app/application_data.h"
#include "app/document_property.h"
#include "app/kernel_class_id_decoder.h"
#include "framework/kernel/event_manager.h"
#include "framework/kernel/kernel_event_manager.h"
#include "framework/kernel/kernel_property.h"
#include "framework/kernel/state_undo_manager.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/document_serialization.h"
#include "framework/persistence/safe_save.h"
#include "framework/services/keyed_texts.h"
#include "framework/services/string_manager.h"
#include "gantt/gantt_controller.h"
#include "gantt/gantt_view_data.h"
#include "gantt/gantt_view_manager.h"
#include "gantt/net_diagram_controller.h"
#include "gantt/net_diagram_view_data.h"
#include "gantt/time_scale_manager.h"
#include "model/kernel_factory.h"
#include "model/outline/project.h"
#include "model/outline/project_events.h"
#include "model/scheduling/calendar_manager_ms.h"
#include "model/scheduling/default_calendar.h"
#include "reports/format_manager.h"
#include "reports/output_excel.h"
#include "reports/output_html.h"
#include "reports/output_rtf.h"
#include "reports/report_manager.h"
#include "ui/grid/grid_control.h"
#include "views/font_data_manager.h"
#include "views/project_data_manager.h"
#include "views/resource_data_manager.h"
#include "views/sheet_controller.h"
#include "views/sheet_view_data.h"
#include "views/task_data_manager.h"

namespace texts = hmp::services::texts;

namespace {

// Counts new tasks' default names.
constexpr int32_t kPropTaskNameCounter = 0x111;

std::u16string TextOf(int32_t key, const char16_t* fallback) {
    const char16_t* text = GetStringManager()->GetText(key);
    return text != nullptr ? text : fallback;
}

// Today's calendar date in UTC, at midnight, as an OLE date.
double TodayUtc() {
    constexpr std::time_t kSecondsPerDay = 86400;
    constexpr double kOleDateOfUnixEpoch = 25569.0;
    const std::time_t now = std::time(nullptr);
    return kOleDateOfUnixEpoch + static_cast<double>(now / kSecondsPerDay);
}

// Events after which the network diagram lays itself out again: tasks added and deleted, their
// names, scheduled dates, durations, costs, slacks and critical flags, outline moves, and links
// added, deleted and changed.
bool ChangesNetDiagram(int32_t event) {
    switch (event) {
        case 0x10401:
        case 0x10402:
        case 0x10409:
        case 0x10414:
        case 0x10415:
        case 0x10416:
        case 0x10418:
        case 0x10419:
        case 0x10424:
        case 0x10425:
        case 0x10426:
        case 0x10427:
        case 0x10428:
        case 0x10429:
        case 0x10432:
        case 0x10703:
        case 0x10301:
        case 0x10302:
        case 0x10304:
        case 0x10305:
        case 0x10306:
        case 0x10307:
            return true;
        default:
            return false;
    }
}

// Sets the network diagram's rebuild flag from the model-side batches, which hold every event:
// it reads their ids only, so the user-interface side is given no copies of the many task and
// link events for it.
class NetDiagramWatch : public CZREventListenerT<CZREventEnum> {
public:
    explicit NetDiagramWatch(CQPDocument& document) : document_(document) {}

    int32_t OnBatchBegin(const Batch& batch) override {
        if (document_.IsNetDiagramRebuildNeeded()) {
            return 0;
        }
        for (size_t i = 0; i < batch.size(); ++i) {
            if (ChangesNetDiagram(batch.IdAt(i))) {
                document_.SetNetDiagramRebuildNeeded(true);
                break;
            }
        }
        return 0;
    }
    bool TakesEvent(CZREventEnum /*id*/) const override { return false; }

private:
    CQPDocument& document_;
};

}  // namespace

// The document's ear on the model's user-interface side events and on its undo manager; its
// watch hears the model side for the network diagram.
class CQPDocument::Listener : public CZREventListenerT<CZREventEnum>, public CZRListener {
public:
    explicit Listener(CQPDocument& document) : document_(document), watch_(document) {}

    NetDiagramWatch& GetNetDiagramWatch() { return watch_; }

    int32_t OnBatchBegin(const Batch& /*batch*/) override {
        document_.OnBatchBegin();
        return 0;
    }
    int32_t OnBatchEnd(const Batch& /*batch*/) override {
        document_.OnBatchEnd();
        return 0;
    }
    // Only the project events do anything here, and the batches themselves are not read.
    bool TakesEvent(CZREventEnum id) const override { return id == 0x10601 || id == 0x10602; }
    bool ReadsWholeBatch() const override { return false; }
    int32_t OnEvent(const Event& event) override {
        const auto* project = dynamic_cast<const CQPEventProject*>(&event);
        document_.OnModelEvent(event.GetEventID(), project ? project->GetObject() : nullptr);
        return 0;
    }
    bool OnNotify(CZRBroadcaster* /*broadcaster*/, CZRNotification* message) override {
        // After an undo or a redo the diagram may show anything.
        if (dynamic_cast<CZRStateUndoNotification*>(message) != nullptr) {
            document_.SetNetDiagramRebuildNeeded(true);
        }
        return false;
    }

private:
    CQPDocument& document_;
    NetDiagramWatch watch_;
};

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
      class_id_decoder_(std::make_unique<CQPKernelClassIDDecoder>()),
      time_scale_factory_(std::make_unique<CQPTimeScaleFactory>()),
      string_decoder_(std::make_unique<CQLStringResDecoder>()),
      listener_(std::make_unique<Listener>(*this)) {
    static_cast<CQPDocumentController*>(GetDocumentController())->SetDocument(this);
}

class CQPDocument::FontsHook : public IQPDocumentFonts {
public:
    // The Gantt views follow their font as an opened document sets it.
    FontsHook(CQPFontDataManager* fonts, CQPGanttViewManager* gantt_views)
        : fonts_(fonts), gantt_views_(gantt_views) {}

    std::u16string GetFontFace(int32_t index) const override {
        const CZRFontDataSrc* source = Read(index);
        return source != nullptr ? source->GetFaceName() : std::u16string(u"Arial");
    }
    int32_t GetFontSize(int32_t index) const override {
        const CZRFontDataSrc* source = Read(index);
        return source != nullptr ? static_cast<int32_t>(source->GetSize(false))
                                 : CQPFontDataManager::kDefaultFontSize;
    }
    void SetFont(int32_t index, const std::u16string& face, int32_t size) override {
        CZRFontDataSrc* source = Edit(index);
        if (source == nullptr) {
            return;
        }
        if (!face.empty()) {
            source->SetFaceName(face);
        }
        const auto points = static_cast<int32_t>(fonts_->ClampFontSize(size));
        source->BuildFontsForSize(points);
        source->BuildSecondFontsForSize(points);
        fonts_->AdoptFonts(*source);
        if (index == kGantt && gantt_views_ != nullptr) {
            gantt_views_->ApplyDocumentFont();
        }
    }
    void ResetFonts() override {
        fonts_->ResetFonts();
        if (gantt_views_ != nullptr) {
            gantt_views_->ApplyDocumentFont();
        }
    }

private:
    const CZRFontDataSrc* Read(int32_t index) const {
        switch (index) {
            case kGantt:
                return fonts_->GetGanttFont();
            case kProjectList:
                return fonts_->GetProjectFont();
            case kResourceSheet:
                return fonts_->GetResourceFont();
            case kDefault:
                return &fonts_->GetDefaultFont();
            default:
                return nullptr;
        }
    }
    CZRFontDataSrc* Edit(int32_t index) {
        if (index == kDefault) {
            return &fonts_->GetDefaultFont();
        }
        CQPFontDataManagerProp* fonts = fonts_->EditFonts();
        if (fonts == nullptr) {
            return nullptr;
        }
        switch (index) {
            case kGantt:
                return &fonts->gantt;
            case kProjectList:
                return &fonts->project;
            case kResourceSheet:
                return &fonts->resource;
            default:
                return nullptr;
        }
    }

    CQPFontDataManager* fonts_;         // the document's
    CQPGanttViewManager* gantt_views_;  // the document's
};

class CQPDocument::NetDiagramFlag : public IQPNetDiagramRebuildFlag {
public:
    explicit NetDiagramFlag(CQPDocument& document) : document_(document) {}
    bool IsNetDiagramRebuildNeeded() const override {
        return document_.IsNetDiagramRebuildNeeded();
    }
    void SetNetDiagramRebuildNeeded(bool needed) override {
        document_.SetNetDiagramRebuildNeeded(needed);
    }

private:
    CQPDocument& document_;
};

CQPDocument::~CQPDocument() {
    Clear();
}

void CQPDocument::Clear() {
    // The diagram hears the kernel and reads the formats.
    net_diagram_.reset();
    // The reports read the kernel.
    report_manager_.reset();
    // The Gantt controllers and the sheets hear the kernel and read the row data and fonts.
    gantt_views_.reset();
    project_view_.reset();
    resource_view_.reset();
    project_changes_.clear();
    last_added_project_ = -1;
    // The manager first, so the sections do not unregister from it one by one.
    sections_.reset();
    dsk_store_section_.reset();
    gantt_list_section_.reset();
    task_data_.reset();
    project_data_.reset();
    resource_data_.reset();
    fonts_hook_.reset();
    font_data_.reset();
    time_scale_section_.reset();
    document_property_.reset();
    kernel_section_.reset();
    format_manager_.reset();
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
    GetObjectManager()->SetClassIDDecoder(class_id_decoder_.get());
    kernel_->BeginTransaction();
    InitializeFormats();
    InitializeKernel();
    sections_ = std::make_unique<CZRSerializationManager>();
    // Sets the object manager's format version to the document's, so copies made before the
    // first save carry it too.
    kernel_section_ =
        std::make_unique<CZRSerializationKernelItem<ql_ClassID>>(kernel_.get(), kVersion);
    time_scale_section_ = std::make_unique<CQPTimeScaleManager>(kernel_.get());
    document_property_ = std::make_unique<CQPDocumentProperty>();
    gantt_list_section_ = std::make_unique<CQPGanttListManager>();
    dsk_store_section_ = std::make_unique<CQPDskStore>();
    task_data_ = std::make_unique<CQPTaskDataManager>(kernel_.get());
    resource_data_ = std::make_unique<CQPResourceDataManager>(kernel_.get());
    project_data_ =
        std::make_unique<CQPProjectDataManager>(kernel_.get(), time_scale_factory_.get());
    font_data_ = std::make_unique<CQPFontDataManager>(undo);
    gantt_views_ = std::make_unique<CQPGanttViewManager>(this, time_scale_section_.get());
    resource_view_ = std::make_unique<CQPResourceViewData>(this);
    project_view_ = std::make_unique<CQPProjectViewData>(this);
    // An old document's projects keep the time scales its time-scale section read, whichever
    // after hook gives them their attributes first.
    project_view_->SetStoredTimeScales([scales = time_scale_section_.get()](IQPProject* project)
                                           -> std::unique_ptr<IQPProjectTimeScale> {
        return scales != nullptr ? scales->TakeTimeScale(project->GetObjectID()) : nullptr;
    });
    // A pasted project arrives whole, after its Gantt view was made for it: the chart draws
    // its outline inside the paste's undo step.
    project_view_->SetPastedProjectsHandler(
        [views = gantt_views_.get()](const std::vector<IQPProject*>& projects) {
            for (IQPProject* project : projects) {
                CQPGanttViewData* data = views->GetOrCreateViewData(project->GetObjectID());
                if (CQPGanttController* controller = data ? data->GetController() : nullptr) {
                    controller->RebuildAll();
                }
            }
        });
    fonts_hook_ = std::make_unique<FontsHook>(font_data_.get(), gantt_views_.get());
    document_property_->SetFonts(fonts_hook_.get());
    RegisterSections();
    sections_->SetSignature(kSignature);
    sections_->AddAcceptedSignature(kOlderSignature);
    sections_->SetVersion(kVersion);
    kernel_->EndTransaction();
    ClearUndo();
    kernel_->GetChainedEventManager()->AddListener(listener_.get());
    kernel_->GetKernelEventManager()->AddListener(&listener_->GetNetDiagramWatch());
    if (!net_diagram_flag_) {
        net_diagram_flag_ = std::make_unique<NetDiagramFlag>(*this);
    }
    net_diagram_ = std::make_unique<CQPNetDiagramViewData>(this, format_manager_.get(),
                                                           net_diagram_flag_.get());
    net_diagram_rebuild_ = false;
    undo->AddListener(listener_.get());
    // A new document prints in landscape with the view title on top and page numbers below.
    print_setup_ = CQPPrintingProperties();
    print_setup_.landscape = 1;
    print_setup_.SetHeaderCenter(TextOf(texts::HeaderFooterTagStringViewTitle, u"&v"));
    print_setup_.SetFooterCenter(TextOf(texts::HeaderFooterTagStringPageOfPage, u"Page &p of &r "));
    ClearModified();
    return true;
}

bool CQPDocument::CanUndo() const {
    return !printing_ && CZRDocument::CanUndo();
}

bool CQPDocument::CanRedo() const {
    return !printing_ && CZRDocument::CanRedo();
}

bool CQPDocument::Undo() {
    EndInPlaceEditing();
    return CanUndo() && DoUndo();
}

bool CQPDocument::Redo() {
    EndInPlaceEditing();
    return CanRedo() && DoRedo();
}

void CQPDocument::EndInPlaceEditing() {
    if (gantt_views_) {
        gantt_views_->EndInPlaceEditing();
    }
    for (CQPSheetViewData* sheet : {static_cast<CQPSheetViewData*>(project_view_.get()),
                                    static_cast<CQPSheetViewData*>(resource_view_.get())}) {
        CQPSheetController* controller = sheet != nullptr ? sheet->GetSheetController() : nullptr;
        if (CZRGridControl* grid = controller != nullptr ? controller->GetGridControl() : nullptr) {
            grid->EndEdit();
        }
    }
}

IQLFormatManager* CQPDocument::GetViewFormats() const {
    return format_manager_.get();
}

CZRFilterManager* CQPDocument::GetFilterManager() const {
    CQPApplicationData* application = GetApplicationData();
    return application != nullptr ? &application->GetFilterManager() : nullptr;
}

IQLDialogRegistry* CQPDocument::GetDialogRegistry() const {
    CQPApplicationData* application = GetApplicationData();
    return application != nullptr ? &application->GetDialogFactory() : nullptr;
}

void CQPDocument::SetTitle(const std::u16string& title) {
    const size_t dot = title.rfind(u'.');
    title_ = dot == std::u16string::npos || dot == 0 ? title : title.substr(0, dot);
}

CQPReportManager* CQPDocument::GetReportManager() {
    if (report_manager_) {
        return report_manager_.get();
    }
    report_manager_ = std::make_unique<CQPReportManager>();
    report_manager_->SetFormatManager(format_manager_.get());
    report_manager_->SetStringDecoder(string_decoder_.get());
    report_manager_->SetKernel(kernel_.get());
    report_manager_->InitGroups();
    if (!html_writer_) {
        html_writer_ = std::make_unique<CQLROutputHTML>();
    }
    if (!excel_writer_) {
        excel_writer_ = std::make_unique<CQLROutputExcel>();
    }
    if (!rtf_writer_) {
        rtf_writer_ = std::make_unique<CQLROutputRTF>();
    }
    report_manager_->RegisterOutput(1, html_writer_.get());
    report_manager_->RegisterOutput(2, excel_writer_.get());
    report_manager_->RegisterOutput(3, rtf_writer_.get());
    report_manager_->SetCurrentOutput(1);
    return report_manager_.get();
}

CQPProject* CQPDocument::GetLastAddedProject() const {
    // By id: the project may have gone since, with the history that kept it.
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    auto* project =
        objects != nullptr
            ? dynamic_cast<CQPProject*>(objects->FindObjectById(last_added_project_, false))
            : nullptr;
    return project != nullptr && project->IsValid() ? project : nullptr;
}

void CQPDocument::OnBatchBegin() {
    project_changes_.clear();
}

void CQPDocument::OnModelEvent(int32_t event, CQPProject* project) {
    // Only the project events reach here (the network diagram's flag is the watch's).
    if (project == nullptr) {
        return;
    }
    auto& entry = project_changes_[project->GetObjectID()];
    entry.first = project;
    entry.second |= event == 0x10601 ? kProjectAdded : kProjectDeleted;
}

void CQPDocument::OnBatchEnd() {
    // Removals first: a project deleted and added back in one batch ends with fresh view data.
    const auto changes = std::move(project_changes_);
    project_changes_.clear();
    for (const auto& [id, change] : changes) {
        if ((change.second & kProjectDeleted) != 0 && gantt_views_) {
            gantt_views_->RemoveViewData(id);
        }
    }
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    for (const auto& [id, change] : changes) {
        if ((change.second & kProjectAdded) != 0) {
            // A project made and deleted again within the batch gets no view.
            CZRObjectT<ql_ClassID>* project =
                objects != nullptr ? objects->FindObjectById(id, false) : nullptr;
            if (gantt_views_ && project != nullptr && project->IsValid()) {
                gantt_views_->GetOrCreateViewData(id);
            }
            last_added_project_ = id;
        }
    }
}

void CQPDocument::RegisterSections() {
    // Registration order; the file lists them by ascending id whatever the order here.
    const std::array<IZRSerializationItem*, 13> table = {
        kernel_section_.get(),      // 30
        format_manager_.get(),      // 60
        document_property_.get(),   // 120
        time_scale_section_.get(),  // 90
        &print_setup_,              // 150
        task_data_.get(),           // 240
        resource_data_.get(),       // 270
        project_data_.get(),        // 300
        gantt_list_section_.get(),  // 180
        dsk_store_section_.get(),   // 210
        gantt_views_.get(),         // 330
        resource_view_.get(),       // 360
        project_view_.get(),        // 390
    };
    for (IZRSerializationItem* section : table) {
        sections_->RegisterItem(section);
    }
}

void CQPDocument::InitializeFormats() {
    format_manager_ = std::make_unique<CQLFormatManager>();
    if (CQPApplicationData* application = GetApplicationData()) {
        format_manager_->CopySettingsFrom(application->GetFormatManager());
    }
}

void CQPDocument::InitializeKernel() {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    auto* properties = dynamic_cast<CZRKernelProperty<ql_ClassID, kZRClassKernelProperty>*>(
        objects->GetManagerByClassID(kZRClassKernelProperty));
    if (properties != nullptr) {
        CZRStringManager* strings = GetStringManager();
        const auto copy = [&](int32_t id, int32_t text) {
            if (const char16_t* value = strings->GetText(text)) {
                properties->SetString(id, value);
            }
        };
        properties->SetDouble(kQPPropDefaultDate, TodayUtc());
        // The preferences at creation; later changes to them leave the document alone.
        if (const CQPApplicationData* application = GetApplicationData()) {
            properties->SetInt(kQPPropHoursPerDay, application->GetHoursPerDay());
            properties->SetInt(kQPPropHoursPerWeek, application->GetHoursPerWeek());
            properties->SetInt(kQPPropDaysPerMonth, application->GetDaysPerMonth());
        }
        copy(kQPPropTaskNameBase, texts::KernelDefaultTaskName);
        copy(kQPPropProjectNameBase, texts::KernelDefaultProjectName);
        copy(kQPPropResourceNameBase, texts::KernelDefaultResourceName);
        properties->SetInt(kPropTaskNameCounter, 0);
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
    if (archive.IsStoring()) {
        return hmp::persistence::SerializeDocument(*this, *sections_, archive);
    }
    return Load(archive, false);
}

bool CQPDocument::Load(CZRArch& archive, bool settle) {
    // The format section takes its values as it reads them and is not part of the undo
    // history, so a load that fails later puts them back here.
    CQLFormatManager before;
    before.CopySettingsFrom(*format_manager_);
    const bool loaded = settle ? hmp::persistence::LoadDocumentSettled(*this, *sections_, archive,
                                                                       GetStateUndoManager())
                               : hmp::persistence::SerializeDocument(*this, *sections_, archive);
    if (!loaded) {
        format_manager_->CopySettingsFrom(before);
        // The rollback put the earlier Gantt views back without waking their controllers.
        gantt_views_->ResumeAfterFailedLoad();
        project_view_->ResumeAfterFailedLoad();
        resource_view_->ResumeAfterFailedLoad();
    }
    net_diagram_rebuild_ = true;
    return loaded;
}

bool CQPDocument::LoadDocument(const char16_t* path, void* data) {
    if (path == nullptr || !sections_) {
        return false;
    }
    // The path may be the document's own, which SetPathName replaces.
    const std::u16string opened = path;
    CZRArch archive(opened.c_str(), true);
    if (!archive.IsOpen() || !Load(archive, true)) {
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
