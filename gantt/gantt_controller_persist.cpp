// The controller's part of the Gantt view data's section: the ties between the project's
// outline items and links and their rows and drawings, by object id, and the binding after a
// read.

#include "framework/persistence/arch.h"
#include "gantt/draw_kernel.h"
#include "gantt/gantt_controller.h"
#include "gantt/gantt_draw_manager.h"
#include "gantt/gantt_link.h"
#include "gantt/task_drawing.h"
#include "model/outline/project_interface.h"
#include "model/outline/tree_item_interface.h"
#include "model/scheduling/link_interface.h"
#include "ui/controls/inplace_edit_base.h"
#include "ui/graphics/font_data_src.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_control_node.h"
#include "ui/grid/grid_control_row.h"
#include "ui/grid/grid_kernel.h"
#include "views/font_data_manager.h"
#include "views/row_data_manager_p.h"
#include "views/task_data.h"
#include "views/task_data_manager.h"
#include "views/view_document.h"

namespace {

// An object the kernel stores; -1 for none or a deleted one (which is not stored).
template <class T>
int32_t StoredId(const T* object) {
    return object != nullptr && !object->IsDeleted() ? object->GetObjectID() : -1;
}

// The object of class T that a stored id names in a drawing or grid kernel, through the load's
// id table.
template <class T>
T* FindLoaded(CZRObjectManager_RTTIObject* objects, int32_t stored_id) {
    CZRObjectT<const ClassID*>* object =
        objects != nullptr ? objects->FindObjectById(stored_id, true) : nullptr;
    return object != nullptr && object->IsValid() ? dynamic_cast<T*>(object) : nullptr;
}

// A count of records of at least `size` bytes each; fails the archive when it cannot be.
bool ReadCount(CZRArch& archive, int32_t& count, int64_t size) {
    return hmp::views::ReadEntryCount(archive, count, size);
}

}  // namespace

void CQPGanttController::Serialize(CZRArch& archive) {
    if (archive.IsStoring()) {
        const auto* record = ReadStateAs<CQPGanttControllerProp>();
        archive << (m_project != nullptr ? m_project->GetObjectID() : int32_t{-1});
        if (record == nullptr) {
            archive << int32_t{0} << int32_t{0};
            return;
        }
        // The maps are ordered by object id, so one document always saves to the same bytes.
        archive << static_cast<int32_t>(record->tasks.size());
        for (const auto& entry : record->tasks) {
            archive << entry.first->GetObjectID() << StoredId(entry.second.bar)
                    << StoredId(entry.second.row);
        }
        archive << static_cast<int32_t>(record->links.size());
        for (const auto& entry : record->links) {
            archive << entry.first->GetObjectID() << StoredId(entry.second);
        }
        return;
    }

    auto* record = GetCurrentStateAs<CQPGanttControllerProp>();
    if (record == nullptr) {
        archive.SetFailed();
        return;
    }
    CZRKernel<ql_ClassID>* model = m_document != nullptr ? m_document->GetKernel() : nullptr;
    CZRObjectManager_RTTIObject* drawings =
        m_drawKernel != nullptr ? m_drawKernel->GetObjectManager() : nullptr;
    CZRObjectManager_RTTIObject* rows =
        m_gridKernel != nullptr ? m_gridKernel->GetObjectManager() : nullptr;
    m_rebuildAfterLoad = false;
    record->row_centres.clear();

    int32_t project_id = -1;
    archive >> project_id;
    if (archive.IsFailed()) {
        return;
    }
    SetProject(hmp::views::FindStoredObject<IQPProject>(model, project_id));

    int32_t count = 0;
    if (!ReadCount(archive, count, 12)) {
        return;
    }
    record->tasks.clear();
    for (int32_t i = 0; i < count; ++i) {
        int32_t item_id = -1;
        int32_t bar_id = -1;
        int32_t row_id = -1;
        archive >> item_id >> bar_id >> row_id;
        if (archive.IsFailed()) {
            return;
        }
        auto* item = hmp::views::FindStoredObject<IQPTreeItem>(model, item_id);
        auto* bar = FindLoaded<CQLDTaskDrawing>(drawings, bar_id);
        auto* row = FindLoaded<CZRGridControlNode>(rows, row_id);
        // A tie that names nothing is never used as if it held objects.
        if (item == nullptr || bar == nullptr || row == nullptr) {
            m_rebuildAfterLoad = true;
            continue;
        }
        record->tasks[item] = QPGanttTaskEntry{bar, row};
    }

    if (!ReadCount(archive, count, 8)) {
        return;
    }
    record->links.clear();
    for (int32_t i = 0; i < count; ++i) {
        int32_t link_id = -1;
        int32_t drawing_id = -1;
        archive >> link_id >> drawing_id;
        if (archive.IsFailed()) {
            return;
        }
        auto* link = hmp::views::FindStoredObject<IQPLink>(model, link_id);
        auto* drawing = FindLoaded<CQLDGanttLink>(drawings, drawing_id);
        if (link == nullptr || drawing == nullptr) {
            m_rebuildAfterLoad = true;
            continue;
        }
        record->links[link] = drawing;
    }
}

void CQPGanttController::AfterSerialize(CZRArch& archive, bool rebuild) {
    if (archive.IsStoring()) {
        return;
    }
    ForgetShownMarks();
    const bool rebuild_rows = rebuild || m_rebuildAfterLoad;
    m_rebuildAfterLoad = false;
    if (rebuild) {
        RebuildGrid();
    }
    CZRGridControl* grid = m_gridKernel != nullptr ? m_gridKernel->GetGridControl() : nullptr;
    if (grid != nullptr) {
        for (const auto& editor : m_editors) {
            if (CZRGridControlColumnHeader* header = grid->GetColumnHeader(editor.first)) {
                header->SetEditData(editor.second.get());
            }
        }
    }
    CQPTaskDataManager* task_data =
        m_document != nullptr ? m_document->GetTaskDataManager() : nullptr;
    if (const auto* record = ReadStateAs<CQPGanttControllerProp>(); record != nullptr) {
        for (const auto& entry : record->tasks) {
            CQPTaskData* data =
                task_data != nullptr ? task_data->FindTaskData(entry.first->GetObject()) : nullptr;
            if (CZRGridControlRow* row = entry.second.row->GetHeldRow()) {
                row->SetUserData(static_cast<CZRInplaceEditBaseData*>(data));
            }
        }
    }
    if (grid != nullptr) {
        grid->SetRowsComparator(this);
        grid->SetExtendedDataHub(this);
        // A grid stored before its header row was fixed gets it fixed here, as part of the load.
        grid->ShowHeaderRow(true);
        grid->ResetFont();
        // The font reset sizes the header row by its text; it lines up with the chart's strip.
        if (CZRGridControlRow* header = grid->GetRow(0)) {
            header->SetHeight(kHeaderHeight);
        }
    }
    if (CQLGanttDrawManager* manager = GetDrawManager()) {
        manager->SetHeaderHeight(kHeaderHeight);
    }
    CQPFontDataManager* fonts = m_document != nullptr ? m_document->GetFontDataManager() : nullptr;
    if (const CZRFontDataSrc* gantt = fonts != nullptr ? fonts->GetGanttFont() : nullptr) {
        SetGridFont(gantt->GetFaceName(), gantt->GetSize(false), 0);
    }
    if (rebuild_rows) {
        RebuildAll();
    }
    SetFirstChangedRow(0);
    RelayoutFromFirstChangedRow();
}
