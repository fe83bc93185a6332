/*
 * Keeps one view data per project id in an undoable map and creates, stores, loads and drops them.
 * New, loaded and rebuilt views all come from MakeParts and end in Keep, which files them in the
 * map and in m_made. The map says which views exist now; m_made still holds those taken out of the
 * map, so the destructor can free them too. Loading takes two steps: Serialize reads controllers
 * with event handling suspended, then AfterSerialize completes them and switches them on. For file
 * versions before kFirstVersionWithViews the views are built from the projects instead.
 */
#include "gantt/gantt_view_manager.h"

#include <utility>
#include <vector>

#include "framework/kernel/state_undo_manager.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"
#include "gantt/draw_kernel.h"
#include "gantt/gantt_controller.h"
#include "gantt/gantt_view_data.h"
#include "gantt/time_scale_manager.h"
#include "model/class_ids.h"
#include "model/outline/project_interface.h"
#include "model/outline/project_manager_interface.h"
#include "ui/graphics/font_data_src.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_kernel.h"
#include "views/font_data_manager.h"
#include "views/project_data_manager.h"
#include "views/row_data_manager_p.h"
#include "views/task_data_manager.h"
#include "views/view_document.h"
#include "views/view_kernels.h"

namespace {

// A stored entry takes at least its id and the two kernels' id counters and object counts.
constexpr int64_t kSmallestEntry = 4 + 2 * 8;

// Serialize suspends each controller it reads; AfterSerialize or, when the load failed,
// ResumeAfterFailedLoad switches controllers on again. Switching on takes both calls.
void Hear(CQPGanttController& controller, bool hearing) {
    if (hearing) {
        controller.SetEnabled(true);
        controller.EnableListening(true);
    } else {
        controller.SuspendEventHandling();
    }
}

}  // namespace

// Compares the map's ids and pointers, not what the view data hold: a change inside a view leaves
// two records equal.
bool CQPGanttViewManagerProp::IsEqual(const CZRStateUndoObjectData& other) const {
    const auto* that = dynamic_cast<const CQPGanttViewManagerProp*>(&other);
    return that != nullptr && views == that->views;
}

// Copies pointers, so several undo states can refer to the same view data. A record of another
// type leaves the map as it was.
void CQPGanttViewManagerProp::CopyFrom(const CZRStateUndoObjectData& other) {
    if (const auto* that = dynamic_cast<const CQPGanttViewManagerProp*>(&other)) {
        views = that->views;
    }
}

CQPGanttViewManager::CQPGanttViewManager(IQPViewDocument* document,
                                         CQPTimeScaleManager* old_time_scales)
    : CZRStateUndoObject(document != nullptr ? document->GetStateUndoManager() : nullptr),
      m_document(document),
      m_old_time_scales(old_time_scales) {}

CQPGanttViewManager::~CQPGanttViewManager() {
    // The set is moved to a local and each m_manager cleared before the delete, so no view data
    // calls Forget on a manager that is going away or alters the set being walked.
    const std::set<CQPGanttViewData*> made = std::move(m_made);
    m_made.clear();
    for (CQPGanttViewData* view_data : made) {
        view_data->m_manager = nullptr;
        delete view_data;
    }
}

// --- the map -----------------------------------------------------------------------------------

CQPGanttViewData* CQPGanttViewManager::FindViewData(int32_t project_id) const {
    // The map is part of the undoable state, so the answer follows undo and redo: a removed view
    // is found again once its removal is undone.
    const auto* record = ReadStateAs<CQPGanttViewManagerProp>();
    if (record == nullptr) {
        return nullptr;
    }
    const auto found = record->views.find(project_id);
    return found != record->views.end() ? found->second : nullptr;
}

size_t CQPGanttViewManager::GetViewDataCount() const {
    const auto* record = ReadStateAs<CQPGanttViewManagerProp>();
    return record != nullptr ? record->views.size() : 0;
}

// Returns a copy, so callers can loop over it while the map itself changes.
std::map<int32_t, CQPGanttViewData*> CQPGanttViewManager::GetViewData() const {
    const auto* record = ReadStateAs<CQPGanttViewManagerProp>();
    return record != nullptr ? record->views : std::map<int32_t, CQPGanttViewData*>{};
}

CQPGanttController* CQPGanttViewManager::GetController(int32_t project_id) const {
    CQPGanttViewData* view_data = FindViewData(project_id);
    return view_data != nullptr ? view_data->GetController() : nullptr;
}

CZRGridKernel* CQPGanttViewManager::GetGridKernel(int32_t project_id) const {
    CQPGanttViewData* view_data = FindViewData(project_id);
    return view_data != nullptr ? view_data->GetGridKernel() : nullptr;
}

CQLDrawKernel* CQPGanttViewManager::GetDrawKernel(int32_t project_id) const {
    CQPGanttViewData* view_data = FindViewData(project_id);
    return view_data != nullptr ? view_data->GetDrawKernel() : nullptr;
}

CQPGanttViewData* CQPGanttViewManager::GetOrCreateViewData(int32_t project_id) {
    if (CQPGanttViewData* existing = FindViewData(project_id)) {
        return existing;
    }
    CZRStateUndoManager* undo = GetUndoManager();
    // Checked before any part is made, since FindProject and ApplyDocumentFont use m_document
    // without a test of their own.
    if (m_document == nullptr || undo == nullptr || IsDeleted()) {
        return nullptr;
    }
    // Creating a view data needs an open undo group. A group the caller has opened is joined and
    // left open, so the new view belongs to the caller's step; only a group opened here is closed
    // here.
    const bool own_group = !undo->IsGroupOpen();
    if (own_group) {
        undo->BeginGroup();
    }
    Parts parts = MakeParts(true);
    parts.controller->RebuildGrid();
    parts.controller->SetProject(FindProject(project_id));
    ApplyDocumentFont(*parts.controller);
    CQPGanttViewData* view_data = Keep(project_id, std::move(parts));
    if (own_group) {
        undo->EndGroup();
    }
    return view_data;
}

bool CQPGanttViewManager::RemoveViewData(int32_t project_id) {
    CQPGanttViewData* view_data = FindViewData(project_id);
    if (view_data == nullptr) {
        return false;
    }
    // The view data leaves the map but stays in m_made and keeps its kernels, so undo can bring
    // the same object back. No undo group is opened here, unlike in GetOrCreateViewData.
    view_data->MarkDeleted();
    GetCurrentStateAs<CQPGanttViewManagerProp>()->views.erase(project_id);
    return true;
}

void CQPGanttViewManager::EndInPlaceEditing() {
    for (const auto& entry : GetViewData()) {
        CQPGanttController* controller = entry.second->GetController();
        if (CZRGridControl* grid = controller != nullptr ? controller->GetGridControl() : nullptr) {
            grid->EndEdit();
        }
    }
}

void CQPGanttViewManager::ApplyDocumentFont() {
    for (const auto& entry : GetViewData()) {
        if (CQPGanttController* controller = entry.second->GetController()) {
            ApplyDocumentFont(*controller);
        }
    }
}

// Brand-new views pass true. Serialize passes false, because it goes on to read both kernels'
// objects from the archive. Renumbering comes after CreateDefaultStyles and Init, so that it also
// covers what those two have put into the kernels.
CQPGanttViewManager::Parts CQPGanttViewManager::MakeParts(bool renumber) {
    CZRStateUndoManager* undo = GetUndoManager();
    Parts parts;
    parts.controller = std::make_unique<CQPGanttController>(m_document);
    parts.grid = std::make_unique<CZRGridKernel>(undo);
    parts.draw = std::make_unique<CQLDrawKernel>(undo);
    parts.draw->CreateDefaultStyles();
    parts.grid->Init();
    if (renumber) {
        hmp::views::RenumberObjects(*parts.grid->GetObjectManager());
        hmp::views::RenumberObjects(*parts.draw->GetObjectManager());
    }
    // The controller gets plain pointers; the kernels stay owned by Parts and later by the view
    // data, and must outlive the controller.
    parts.controller->SetKernels(parts.draw.get(), parts.grid.get());
    return parts;
}

void CQPGanttViewManager::ApplyDocumentFont(CQPGanttController& controller) {
    CQPFontDataManager* fonts = m_document->GetFontDataManager();
    const CZRFontDataSrc* gantt = fonts != nullptr ? fonts->GetGanttFont() : nullptr;
    // Without a Gantt font in the document the grid keeps the font it has.
    if (gantt != nullptr) {
        controller.SetGridFont(gantt->GetFaceName(), gantt->GetSize(false), 0);
    }
}

CQPGanttViewData* CQPGanttViewManager::Keep(int32_t project_id, Parts parts) {
    auto* record = GetCurrentStateAs<CQPGanttViewManagerProp>();
    // The parts were passed by value, so on this return they are destroyed with the parameter.
    if (record == nullptr) {
        return nullptr;
    }
    // Owned by the undo manager from here on, so that undo can bring it back.
    auto* view_data = new CQPGanttViewData(GetUndoManager(), std::move(parts.controller),
                                           std::move(parts.grid), std::move(parts.draw));
    view_data->m_manager = this;
    m_made.insert(view_data);
    // This would replace an entry with the same id, so callers rule that out first:
    // GetOrCreateViewData and Serialize look the id up, and RebuildOldDocument empties the map.
    record->views[project_id] = view_data;
    return view_data;
}

IQPProject* CQPGanttViewManager::FindProject(int32_t project_id) const {
    return hmp::views::FindStoredObject<IQPProject>(m_document->GetKernel(), project_id);
}

void CQPGanttViewManager::DropAll() {
    const auto* record = ReadStateAs<CQPGanttViewManagerProp>();
    if (record == nullptr || record->views.empty()) {
        return;
    }
    // Marked deleted, not destroyed: a failed load rolls the map back to them.
    for (const auto& entry : record->views) {
        if (!entry.second->IsDeleted()) {
            entry.second->MarkDeleted();
        }
    }
    GetCurrentStateAs<CQPGanttViewManagerProp>()->views.clear();
}

// --- the section -------------------------------------------------------------------------------

void CQPGanttViewManager::Serialize(CZRArch& archive) {
    if (archive.IsStoring()) {
        const std::map<int32_t, CQPGanttViewData*> views = GetViewData();
        // The count goes first, then for each view its id, grid objects, drawing objects and
        // controller. The loading branch reads in exactly this order, so a change here needs the
        // same change there.
        archive << static_cast<int32_t>(views.size());
        for (const auto& entry : views) {
            CQPGanttController* controller = entry.second->GetController();
            // The count is already written, so leaving this entry out would make a reader take
            // whatever follows for a view. The whole archive fails instead.
            if (controller == nullptr) {
                archive.SetFailed();
                return;
            }
            archive << entry.first;
            if (!entry.second->GetGridKernel()->GetObjectManager()->SerializeObjects(archive) ||
                !entry.second->GetDrawKernel()->GetObjectManager()->SerializeObjects(archive)) {
                archive.SetFailed();
                return;
            }
            controller->Serialize(archive);
        }
        return;
    }
    // Tested before DropAll, so this failure leaves the present views untouched.
    if (m_document == nullptr || GetUndoManager() == nullptr) {
        archive.SetFailed();
        return;
    }
    DropAll();
    int32_t count = 0;
    // The smallest entry is 4 + 2 * 8 = 20 bytes, so a count of 5 stands for at least 100 bytes of
    // entries. A count of zero leaves the map empty, as DropAll has already run.
    if (!hmp::views::ReadEntryCount(archive, count, kSmallestEntry)) {
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        int32_t stored_id = -1;
        archive >> stored_id;
        if (archive.IsFailed()) {
            return;
        }
        // Until Keep takes them, the parts belong to this pass of the loop: each return or
        // continue below destroys them.
        Parts parts = MakeParts(false);
        // Nothing reaches a controller until the after hook has bound it.
        Hear(*parts.controller, false);
        if (!parts.grid->GetObjectManager()->SerializeObjects(archive) ||
            !parts.draw->GetObjectManager()->SerializeObjects(archive)) {
            archive.SetFailed();
            return;
        }
        parts.controller->Serialize(archive);
        if (archive.IsFailed()) {
            return;
        }
        // An entry of no project (or a second one of the same project) was read so the next
        // entry starts at its place; what it holds goes.
        IQPProject* project = FindProject(stored_id);
        // The duplicate test and Keep use the found project's own id, not the stored one. If
        // stored id 7 leads to a project with id 12, the view is filed under 12, and a later entry
        // leading to 12 is dropped.
        if (project == nullptr || FindViewData(project->GetObjectID()) != nullptr) {
            continue;
        }
        ApplyDocumentFont(*parts.controller);
        Keep(project->GetObjectID(), std::move(parts));
    }
}

void CQPGanttViewManager::AfterSerialize(CZRArch& archive) {
    const bool loading = !archive.IsStoring();
    const CZRSerializationManager* container = GetManager();
    // The rebuild is for loads only, and a file of exactly kFirstVersionWithViews is not rebuilt.
    // Without a container the version is unknown and nothing is rebuilt.
    const bool rebuild =
        loading && container != nullptr && container->GetFileVersion() < kFirstVersionWithViews;
    // Done before the loop, so the views made here get the same finishing steps as loaded ones.
    if (rebuild) {
        RebuildOldDocument();
    }
    for (const auto& entry : GetViewData()) {
        CQPGanttViewData* view_data = entry.second;
        CQPGanttController* controller = view_data->GetController();
        if (controller == nullptr) {
            continue;
        }
        // The id translations are cleared before the controller's own hook runs, so that hook
        // cannot rely on them.
        if (loading) {
            view_data->GetGridKernel()->GetObjectManager()->ClearIDTranslation();
            view_data->GetDrawKernel()->GetObjectManager()->ClearIDTranslation();
        }
        controller->AfterSerialize(archive, rebuild);
        // Comes last, so a loaded controller handles no events before its hook has finished.
        Hear(*controller, true);
    }
}

// Works on the map as it stands at the call, so it must follow the rollback that restores the
// earlier views. Controllers still marked deleted stay as they are.
void CQPGanttViewManager::ResumeAfterFailedLoad() {
    for (const auto& entry : GetViewData()) {
        CQPGanttController* controller = entry.second->GetController();
        if (controller != nullptr && !controller->IsDeleted()) {
            Hear(*controller, true);
        }
    }
}

void CQPGanttViewManager::RebuildOldDocument() {
    DropAll();
    CZRKernel<ql_ClassID>* kernel = m_document->GetKernel();
    CZRObjectManagerT<ql_ClassID>* objects = kernel ? kernel->GetObjectManager() : nullptr;
    auto* projects =
        objects != nullptr
            ? dynamic_cast<IQPProjectManager*>(objects->GetManagerByClassID(kQPClassProjectManager))
            : nullptr;
    // The map was emptied above, so without a project manager the document ends up with no views.
    if (projects == nullptr) {
        return;
    }
    // A project gets the time scale the old section kept for it, whichever hook gives it its
    // attributes first.
    if (CQPProjectDataManager* project_data = m_document->GetProjectDataManager()) {
        // The callback hands over the old time scale together with its ownership, or null when
        // there is no old section to take it from.
        project_data->AddMissingProjectData(
            [this](IQPProject* project) -> std::unique_ptr<IQPProjectTimeScale> {
                if (m_old_time_scales == nullptr) {
                    return nullptr;
                }
                return m_old_time_scales->TakeTimeScale(project->GetObjectID());
            });
    }
    // Project and task data are filled in before any controller is given its project below.
    if (CQPTaskDataManager* task_data = m_document->GetTaskDataManager()) {
        task_data->AddMissingTaskData();
    }
    // The projects are collected first, so the iterator is finished before views are created.
    std::vector<IQPProject*> live;
    for (auto it = projects->CreateIterator(); !it.IsDone(); it.Next()) {
        IQPProject* project = it.GetCurrent();
        if (project != nullptr && !project->IsDeleted()) {
            live.push_back(project);
        }
    }
    for (IQPProject* project : live) {
        Parts parts = MakeParts(true);
        // RebuildGrid is not called here, unlike in GetOrCreateViewData; AfterSerialize passes its
        // rebuild flag to the controller instead.
        parts.controller->SetProject(project);
        ApplyDocumentFont(*parts.controller);
        Keep(project->GetObjectID(), std::move(parts));
    }
}
