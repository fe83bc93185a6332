/*
 * Shows the document's projects as rows of a grid, and supplies the project-specific answers that
 * the shared sheet controller asks for: row texts, editors, sort values, fonts and notes. Objects
 * arrive as generic IZRObject pointers and are cast to IQPProject, with null or an empty result
 * for anything else. Row data and fonts come from the document's managers, while the projects come
 * from the project manager. Commands change the model through that manager, and selection changes
 * are passed on to the docking panes.
 */
#include "views/project_controller.h"

#include "framework/kernel/state_undo_manager.h"
#include "framework/services/date_time.h"
#include "framework/services/keyed_texts.h"
#include "model/class_ids.h"
#include "model/outline/project.h"
#include "model/outline/project_events.h"
#include "model/outline/project_interface.h"
#include "model/outline/project_manager_interface.h"
#include "model/outline/tree_item_interface.h"
#include "model/outline/tree_item_manager_interface.h"
#include "model/tasks/task_interface.h"
#include "reports/format_manager.h"
#include "ui/controls/inplace_edit_base.h"
#include "ui/graphics/font_data_src.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_control_node.h"
#include "ui/grid/grid_control_row.h"
#include "views/dialog_registry.h"
#include "views/font_data_manager.h"
#include "views/popup_menu.h"
#include "views/project_data.h"
#include "views/project_data_manager.h"
#include "views/row_data_manager_p.h"
#include "views/sheet_dialogs.h"
#include "views/view_document.h"

namespace {

// Null covers three cases: no registry, no controller under the number, and a controller that does
// not implement the pane interface. Callers simply skip the pane then.
template <class Pane>
Pane* PaneOf(IQLDialogRegistry* dialogs, int32_t number) {
    return dialogs != nullptr ? dynamic_cast<Pane*>(dialogs->GetDialogController(number)) : nullptr;
}

}  // namespace

CQPProjectController::CQPProjectController(IQPViewDocument* document)
    : CQPSheetController(document) {
    // The position in this list is the column index used in the rest of the class and in the
    // project editor table: 1 name, 2 start date, 3 company, 4 author. Moving a column means
    // changing FillRowTexts, SortValue and the editor ids too.
    SetColumns({
        {40, 2, u"#"},
        {200, 1, u"Project Name"},
        {100, 3, u"Start Date"},
        {150, 1, u"Company"},
        {150, 1, u"Author"},
    });
    SetEventFlag(0x10601, kCreated);
    SetEventFlag(0x10602, kDeleted);
    // 0x10605 (finish date) is not here: the list shows no finish date.
    for (int32_t id : {0x10603, 0x10604, 0x10606, 0x10607, 0x10608}) {
        SetEventFlag(id, kChanged);
    }
}

// Looked up on each call and not kept, so callers must test the result for null.
IQPProjectManager* CQPProjectController::Manager() const {
    CZRObjectManagerT<ql_ClassID>* objects = Objects();
    return objects != nullptr ? dynamic_cast<IQPProjectManager*>(
                                    objects->GetManagerByClassID(kQPClassProjectManager))
                              : nullptr;
}

// Finds the row data that the document keeps for a project. RowDataOf and FilterDataOf return this
// same object, each through a different base class.
CQPProjectData* CQPProjectController::DataOf(IZRObject* object) const {
    auto* project = dynamic_cast<IQPProject*>(object);
    CQPProjectDataManager* rows =
        m_document != nullptr ? m_document->GetProjectDataManager() : nullptr;
    return project != nullptr && rows != nullptr ? rows->FindProjectData(project) : nullptr;
}

IZRObject* CQPProjectController::ObjectOfRow(CZRGridControlRow* row) const {
    return ProjectOfRow(row);
}

IQPProject* CQPProjectController::ProjectOfRow(CZRGridControlRow* row) const {
    // The static_cast is unchecked: the row's user data must have been stored as a
    // CZRInplaceEditBaseData pointer, the type RowDataOf returns. The dynamic_cast after it then
    // rejects row data of another kind.
    auto* data =
        row != nullptr ? static_cast<CZRInplaceEditBaseData*>(row->GetUserData()) : nullptr;
    auto* project_data = dynamic_cast<CQPProjectData*>(data);
    return project_data != nullptr ? project_data->GetProject() : nullptr;
}

CZRGridControlRow* CQPProjectController::FindProjectRow(IQPProject* project) const {
    return FindRow(project);
}

IZRObject* CQPProjectController::ObjectOfEvent(const Event& event) const {
    // An event of another type gives null, as does a project event without an object.
    const auto* e = dynamic_cast<const CQPEventProject*>(&event);
    IQPProject* project = e != nullptr ? e->GetObject() : nullptr;
    return project;
}

IZRObject* CQPProjectController::ObjectOfStoredId(int32_t stored_id) const {
    return hmp::views::FindStoredObject<IQPProject>(m_document->GetKernel(), stored_id);
}

CZRInplaceEditBaseData* CQPProjectController::RowDataOf(IZRObject* object) const {
    return DataOf(object);
}

CZRFilterUserData* CQPProjectController::FilterDataOf(IZRObject* object) const {
    return DataOf(object);
}

// Writes columns 1 to 4 and leaves column 0, "#", alone. A column for which the row has no cell is
// skipped.
void CQPProjectController::FillRowTexts(CZRGridControlRow& row, IZRObject* object) {
    auto* project = dynamic_cast<IQPProject*>(object);
    if (project == nullptr) {
        return;
    }
    auto set = [&row](int32_t column, const std::u16string& text) {
        if (CZRGridControlCell* cell = row.GetCell(column)) {
            cell->SetText(text);
        }
    };
    set(1, project->GetName());
    // The document's format manager decides how the date looks; without one the short date form is
    // used, so the cell still gets a text.
    if (IQLFormatManager* formats = Formats()) {
        set(2, formats->FormatDate(project->GetStartDate()));
    } else {
        std::u16string date;
        FormatOleDate(date, kDateFormShort, project->GetStartDate());
        set(2, date);
    }
    set(3, project->GetCompany());
    set(4, project->GetAuthor());
}

// The editors have keys 1 to 4, the same columns that FillRowTexts fills, so "#" has none.
hmp::views::InplaceEditorMap CQPProjectController::CreateEditors(CZRGridControl* grid) {
    return hmp::views::CreateProjectEditors(grid, Formats());
}

// Only the start date has a number to sort by, its day count. As text, a date beginning with "10"
// would come before one beginning with "9". For other columns the result is false and value is
// left untouched.
bool CQPProjectController::SortValue(IZRObject* object, int32_t column, double& value) const {
    auto* project = dynamic_cast<IQPProject*>(object);
    if (project == nullptr || column != 2) {
        return false;
    }
    value = project->GetStartDate();
    return true;
}

int32_t CQPProjectController::ObjectMenuKind() const {
    return IZRPopupMenuController::kProjectList;
}

const CZRFontDataSrc* CQPProjectController::FontSource() const {
    CQPFontDataManager* fonts = m_document != nullptr ? m_document->GetFontDataManager() : nullptr;
    return fonts != nullptr ? fonts->GetProjectFont() : nullptr;
}

// Unlike FontSource, this returns the source in the editable undo record, so the caller must have
// a transaction open. The pointer leads into that record and should not be kept beyond the change.
CZRFontDataSrc* CQPProjectController::EditFontSource() {
    CQPFontDataManager* fonts = m_document != nullptr ? m_document->GetFontDataManager() : nullptr;
    CQPFontDataManagerProp* table = fonts != nullptr ? fonts->EditFonts() : nullptr;
    return table != nullptr ? &table->project : nullptr;
}

// A project's note is stored on its root task, so a project without one gives an empty text.
std::u16string CQPProjectController::NoteOf(IZRObject* object) const {
    auto* project = dynamic_cast<IQPProject*>(object);
    IQPTask* root = project != nullptr ? project->GetRootTask() : nullptr;
    return root != nullptr ? root->GetNote() : std::u16string();
}

std::vector<IZRObject*> CQPProjectController::AllObjects() const {
    std::vector<IZRObject*> objects;
    if (IQPProjectManager* projects = Manager()) {
        for (auto it = projects->CreateIterator(); !it.IsDone(); it.Next()) {
            IQPProject* project = it.GetCurrent();
            // Projects marked as deleted can still turn up in the iteration and must not become
            // rows.
            if (project != nullptr && !project->IsDeleted()) {
                objects.push_back(project);
            }
        }
    }
    return objects;
}

// Records projects only while a paste is running; rows added at other times, for example by
// InsertProject, are ignored.
void CQPProjectController::OnRowAdded(IZRObject* object) {
    if (m_collecting) {
        if (auto* project = dynamic_cast<IQPProject*>(object)) {
            m_new_projects.push_back(project);
        }
    }
}

// --- commands -------------------------------------------------------------------------------

void CQPProjectController::InsertProject() {
    IQPProjectManager* projects = Manager();
    if (projects == nullptr || !IsNotPrinting()) {
        return;
    }
    // The row is looked up straight after the project is added, so the grid must have gained it by
    // then. If it has not, the project stays and only the selection is skipped.
    IQPProject* project = projects->AddProject();
    CZRGridControl* grid = GetGridControl();
    CZRGridControlRow* row = project != nullptr ? FindRow(project) : nullptr;
    if (grid == nullptr || row == nullptr) {
        return;
    }
    const int32_t position = row->GetShownPosition();
    // The position is checked because a row may exist without being shown, for instance when it is
    // filtered out. Column 1 is the name, ready to be typed over.
    if (position >= grid->GetFirstDataRow() && position < grid->GetRowCount()) {
        SelectRowCell(position, 1);
    }
}

void CQPProjectController::DeleteSelectedProjects() {
    IQPProjectManager* projects = Manager();
    CZRStateUndoManager* undo = m_document != nullptr ? m_document->GetStateUndoManager() : nullptr;
    if (projects == nullptr || undo == nullptr) {
        return;
    }
    // The selection is copied into a fixed list first, because deleting a project can remove its
    // row and so alter the selection.
    std::vector<IQPProject*> doomed;
    for (IZRObject* object : GetSelectedObjects()) {
        if (auto* project = dynamic_cast<IQPProject*>(object)) {
            doomed.push_back(project);
        }
    }
    // One group and one transaction enclose all deletions, so three selected projects are undone
    // together. The transaction is closed before the group, which keeps its changes inside the
    // group.
    undo->BeginGroup(u"Delete project");
    CZRKernel<ql_ClassID>* kernel = m_document->GetKernel();
    kernel->BeginTransaction();
    for (IQPProject* project : doomed) {
        projects->DeleteProject(project);
    }
    kernel->EndTransaction();
    if (CZRGridControl* grid = GetGridControl()) {
        grid->ClearSelection();
    }
    undo->EndGroup();
}

// Returns -1 unless exactly one row is selected and it yields exactly one object; the size test
// also keeps front() from being called on an empty list.
int32_t CQPProjectController::GetSelectedProjectId() const {
    if (!IsSingleRowSelected()) {
        return -1;
    }
    const std::vector<IZRObject*> selected = GetSelectedObjects();
    return selected.size() == 1 ? selected.front()->GetObjectID() : -1;
}

// OnRowAdded fills m_new_projects while the base class pastes. The list is emptied before and
// after, so pointers from one paste cannot reach the next. FinishPaste has to run before the
// second clear, or it would find nothing to report.
void CQPProjectController::Paste() {
    m_new_projects.clear();
    m_collecting = true;
    CQPSheetController::Paste();
    m_collecting = false;
    m_new_projects.clear();
}

void CQPProjectController::FinishPaste() {
    m_collecting = false;
    // The list is moved to a local before the callback runs, so a callback that pastes again
    // cannot change the vector it was given. The callback is not called for an empty paste.
    const std::vector<IQPProject*> pasted = std::move(m_new_projects);
    m_new_projects.clear();
    if (m_pasted && !pasted.empty()) {
        m_pasted(pasted);
    }
}

// --- panes ----------------------------------------------------------------------------------

void CQPProjectController::UpdateDialogsFromSelection() {
    // Several views share the panes, so only the active controller may fill them, and nothing is
    // updated during printing.
    if (GetActiveController() != this || !IsNotPrinting()) {
        return;
    }
    IQLDialogRegistry* dialogs = Dialogs();
    CZRKernel<ql_ClassID>* kernel = m_document->GetKernel();
    std::vector<IQPProject*> projects;
    std::vector<IQPTreeItem*> roots;
    for (IZRObject* object : GetSelectedObjects()) {
        auto* project = dynamic_cast<IQPProject*>(object);
        if (project == nullptr) {
            continue;
        }
        projects.push_back(project);
        IQPTreeItemManager* outline = project->GetTreeItemManager();
        // A project without an outline or root item still goes to the project pane but adds
        // nothing to roots, so the two lists can differ in length and must not be paired by index.
        if (IQPTreeItem* root = outline != nullptr ? outline->GetRootItem() : nullptr) {
            roots.push_back(root);
        }
    }
    if (auto* pane = PaneOf<IQLProjectPane>(dialogs, hmp::views::dialogs::kProjectPane)) {
        pane->SetProjects(projects, kernel);
    }
    if (auto* pane = PaneOf<IQLNotePane>(dialogs, hmp::views::dialogs::kNotePane)) {
        pane->SetItems(roots, kernel);
    }
    if (auto* pane = PaneOf<IQLLinePane>(dialogs, hmp::views::dialogs::kLinePane)) {
        std::vector<CZRGridControlNode*> nodes;
        for (IQPProject* project : projects) {
            // The line pane works on grid nodes, so a project without a node in this grid is left
            // out.
            if (CZRGridControlNode* node = FindNode(project)) {
                nodes.push_back(node);
            }
        }
        pane->SetObjects(nodes, m_document);
    }
    // This list selects projects and no tasks, so the assignment pane gets an empty list instead
    // of keeping the tasks of another view.
    if (auto* pane = PaneOf<IQLAssignmentPane>(dialogs, hmp::views::dialogs::kAssignmentPane)) {
        pane->SetTasks({}, kernel, 1, 1);
    }
}

// Empty lists clear the panes. Unlike UpdateDialogsFromSelection, this does not ask whether the
// controller is active, and it copes with a missing document by passing a null kernel.
void CQPProjectController::EmptyPanes() {
    IQLDialogRegistry* dialogs = Dialogs();
    CZRKernel<ql_ClassID>* kernel = m_document != nullptr ? m_document->GetKernel() : nullptr;
    if (auto* pane = PaneOf<IQLProjectPane>(dialogs, hmp::views::dialogs::kProjectPane)) {
        pane->SetProjects({}, kernel);
    }
    if (auto* pane = PaneOf<IQLNotePane>(dialogs, hmp::views::dialogs::kNotePane)) {
        pane->SetItems({}, kernel);
    }
    if (auto* pane = PaneOf<IQLLinePane>(dialogs, hmp::views::dialogs::kLinePane)) {
        pane->SetObjects({}, m_document);
    }
}

std::u16string CQPProjectController::GetPrintViewName() const {
    return KeyedText(hmp::services::texts::ViewNameProjects, u"Projects");
}
