/*
 * Holds a sheet's controller and grid kernel as a pair and swaps them together when a document is
 * loaded. Serialize reads into a second, silenced pair while the current one is silenced too.
 * After that, either AfterSerialize puts the new pair in place, or ResumeAfterFailedLoad drops it
 * and wakes the current one. The project and resource classes supply the controller, the clipboard
 * kind and the row data for old documents.
 */
#include "views/sheet_view_data.h"

#include "framework/persistence/arch.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_kernel.h"
#include "views/project_controller.h"
#include "views/resource_controller.h"
#include "views/resource_data_manager.h"
#include "views/sheet_payload.h"
#include "views/view_document.h"
#include "views/view_kernels.h"

namespace {

void Hear(CQPSheetController& controller, bool hearing) {
    if (hearing) {
        controller.SetEnabled(true);
        controller.EnableListening(true);
    } else {
        controller.SuspendEventHandling();
    }
}

}  // namespace

CQPSheetViewData::CQPSheetViewData(IQPViewDocument* document) : m_document(document) {}

// A controller is attached to its grid kernel by raw pointer, so in both pairs it goes first. The
// clipboard payload, declared before the pairs, is destroyed after them.
CQPSheetViewData::~CQPSheetViewData() {
    m_loading.controller.reset();
    m_loading.grid.reset();
    m_parts.controller.reset();
    m_parts.grid.reset();
}

// The callbacks capture this object, so the payload must not outlive it. They look only at the
// current pair, never at one still being loaded.
std::unique_ptr<CQPSheetPayload> CQPSheetViewData::MakePayload(hmp::views::PayloadKind kind) {
    // The current parts at the time of the copy: a load may have replaced them.
    return std::make_unique<CQPSheetPayload>(
        kind, [this] { return m_parts.grid.get(); },
        [this](IZRObject* object) -> CZRGridControlRow* {
            return m_parts.controller ? m_parts.controller->FindRow(object) : nullptr;
        });
}

// Separate from the constructor because MakeParts calls the virtual MakeController, which can't
// reach a derived class while the base is being constructed.
void CQPSheetViewData::Build() {
    m_parts = MakeParts(true);
}

CQPSheetViewData::Parts CQPSheetViewData::MakeParts(bool built) {
    Parts parts;
    parts.controller = MakeController();
    parts.grid = std::make_unique<CZRGridKernel>(m_document->GetStateUndoManager());
    parts.grid->Init();
    if (built) {
        hmp::views::RenumberObjects(*parts.grid->GetObjectManager());
    }
    parts.controller->AttachGridKernel(parts.grid.get());
    // Hands over a raw pointer, so m_clipboard must be set before any parts are made.
    parts.controller->SetClipboard(m_clipboard.get());
    if (built) {
        parts.controller->RebuildGrid();
    }
    return parts;
}

// Grid objects come before the controller's rows in both directions, because the rows refer to
// grid nodes by id.
void CQPSheetViewData::Serialize(CZRArch& archive) {
    if (archive.IsStoring()) {
        CQPSheetController* controller = m_parts.controller.get();
        if (controller == nullptr || !m_parts.grid->GetObjectManager()->SerializeObjects(archive)) {
            archive.SetFailed();
            return;
        }
        controller->SerializeRows(archive);
        return;
    }
    m_loading = MakeParts(false);
    // Nothing reaches the new controller until the after hook has bound it, nor the current
    // one while the document is being replaced.
    Hear(*m_loading.controller, false);
    if (m_parts.controller) {
        Hear(*m_parts.controller, false);
    }
    // On failure the half-read pair stays in m_loading, where ResumeAfterFailedLoad disposes of
    // it.
    if (!m_loading.grid->GetObjectManager()->SerializeObjects(archive)) {
        archive.SetFailed();
        return;
    }
    m_loading.controller->SerializeRows(archive);
}

// To be called only once the load's undo group has been rolled back: release() gives up the
// pointer without deleting, as a reset would delete the controller a second time. The current pair
// was only silenced, so it just has to hear again.
void CQPSheetViewData::ResumeAfterFailedLoad() {
    // Made inside the load's undo group, the controller went with its rollback.
    static_cast<void>(m_loading.controller.release());
    m_loading.grid.reset();
    if (m_parts.controller) {
        Hear(*m_parts.controller, true);
    }
}

void CQPSheetViewData::AfterSerialize(CZRArch& archive) {
    if (archive.IsStoring()) {
        return;
    }
    const CZRSerializationManager* container = GetManager();
    // A version 9 document is rebuilt, a version 10 one is not; without a container nothing is
    // rebuilt.
    const bool rebuild =
        container != nullptr && container->GetFileVersion() < kFirstVersionWithViews;
    // Empty when Serialize loaded nothing for this section; the current pair then stays.
    if (m_loading.controller) {
        // The old pair is let go by hand, controller first. The move assignment below works in
        // declaration order and would otherwise destroy the old grid kernel while its controller
        // still existed.
        m_parts.controller.reset();
        m_parts.grid.reset();
        m_parts = std::move(m_loading);
        m_loading = Parts();
    }
    // The row data has to exist before RestoreAfterLoad rebuilds the rows from it.
    if (rebuild) {
        AddMissingRowData();
    }
    m_parts.grid->GetObjectManager()->ClearIDTranslation();
    m_parts.controller->RestoreAfterLoad(archive, rebuild);
    // Comes last, so a controller silenced by Serialize hears nothing until its rows are bound.
    Hear(*m_parts.controller, true);
}

// --- the project list ------------------------------------------------------------------------

CQPProjectViewData::CQPProjectViewData(IQPViewDocument* document) : CQPSheetViewData(document) {
    // Made before Build, which passes it to the first controller.
    m_clipboard = MakePayload(hmp::views::PayloadKind::kProjects);
    Build();
}

// The static cast holds because MakeController makes no other kind of controller for this class.
CQPProjectController* CQPProjectViewData::GetController() const {
    return static_cast<CQPProjectController*>(GetSheetController());
}

// Kept as well as passed on, so that MakeController can give it to the controllers of later loads.
void CQPProjectViewData::SetPastedProjectsHandler(
    std::function<void(const std::vector<IQPProject*>&)> handler) {
    m_pasted = std::move(handler);
    if (CQPProjectController* controller = GetController()) {
        controller->SetPastedProjectsHandler(m_pasted);
    }
}

std::unique_ptr<CQPSheetController> CQPProjectViewData::MakeController() {
    auto controller = std::make_unique<CQPProjectController>(m_document);
    controller->SetPastedProjectsHandler(m_pasted);
    return controller;
}

// Uses the stored time scales, so SetStoredTimeScales has to be called before the after hook runs.
void CQPProjectViewData::AddMissingRowData() {
    if (CQPProjectDataManager* projects = m_document->GetProjectDataManager()) {
        projects->AddMissingProjectData(m_stored_time_scales);
    }
}

// --- the resource sheet ----------------------------------------------------------------------

CQPResourceViewData::CQPResourceViewData(IQPViewDocument* document) : CQPSheetViewData(document) {
    // As for projects, the payload must exist before Build hands it out.
    m_clipboard = MakePayload(hmp::views::PayloadKind::kResources);
    Build();
}

CQPResourceController* CQPResourceViewData::GetController() const {
    return static_cast<CQPResourceController*>(GetSheetController());
}

std::unique_ptr<CQPSheetController> CQPResourceViewData::MakeController() {
    return std::make_unique<CQPResourceController>(m_document);
}

void CQPResourceViewData::AddMissingRowData() {
    if (CQPResourceDataManager* resources = m_document->GetResourceDataManager()) {
        resources->AddMissingResourceData();
    }
}
