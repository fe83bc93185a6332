/*
 * Shows the workspace's resources as grid rows and carries edits of that list back to the model.
 * The shared sheet body calls the overrides here to get from an event or a row to a resource, and
 * from a resource to its row data, texts and sort value. Commands go through the resource manager
 * and then choose the row to select. The selection in turn feeds the dialog panes, but only while
 * this controller is the active one.
 */
#include "views/resource_controller.h"

#include <cstdio>

#include "framework/services/filter.h"
#include "framework/services/keyed_texts.h"
#include "model/class_ids.h"
#include "model/outline/project_events.h"
#include "model/resources/resource.h"
#include "model/resources/resource_interface.h"
#include "model/resources/resource_manager_interface.h"
#include "model/scheduling/calendar_manager_ms_interface.h"
#include "reports/format_manager.h"
#include "ui/controls/inplace_edit_base.h"
#include "ui/controls/inplace_editors.h"
#include "ui/graphics/font_data_src.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_control_node.h"
#include "ui/grid/grid_control_row.h"
#include "ui/grid/grid_kernel.h"
#include "views/dialog_registry.h"
#include "views/font_data_manager.h"
#include "views/popup_menu.h"
#include "views/resource_data.h"
#include "views/resource_data_manager.h"
#include "views/row_data_manager_p.h"
#include "views/sheet_dialogs.h"
#include "views/view_document.h"

namespace {

// Gives null without a registry, for a number with no controller and for a controller of another
// type, so each caller tests the result before using it.
template <class Pane>
Pane* PaneOf(IQLDialogRegistry* dialogs, int32_t number) {
    return dialogs != nullptr ? dynamic_cast<Pane*>(dialogs->GetDialogController(number)) : nullptr;
}

// Writes two decimals, so 12.5 becomes 12.50. A number too long for the buffer is cut but still
// terminated, which keeps the length call within the buffer.
std::u16string Plain(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
}

}  // namespace

CQPResourceController::CQPResourceController(IQPViewDocument* document)
    : CQPSheetController(document) {
    // The position in this list is the column number used elsewhere: 0 is the # column, 3 the cost
    // that SortValue handles and 6 the note. Moving an entry means changing FillRowTexts and
    // SortValue with it.
    SetColumns({
        {40, 2, u"#"},
        {200, 1, u"Name"},
        {100, 3, u"Type"},
        {100, 3, u"Cost"},
        {150, 1, u"Group"},
        {200, 1, u"E-Mail"},
        {200, 1, u"Note"},
    });
    // Ties each event code to one flag. The last four flags are those RefreshFlags returns;
    // kCreated and kDeleted are not among them.
    SetEventFlag(0x10101, kCreated);
    SetEventFlag(0x10102, kDeleted);
    SetEventFlag(0x10103, kChanged);
    SetEventFlag(0x10104, kRateChanged);
    SetEventFlag(0x10105, kTypeChanged);
    SetEventFlag(0x10106, kCostAccrualChanged);
}

void CQPResourceController::AttachGridKernel(CZRGridKernel* grid_kernel) {
    // The base attaches the kernel first, and only then is the grid control asked for; it may
    // still be null.
    CQPSheetController::AttachGridKernel(grid_kernel);
    if (CZRGridControl* grid = GetGridControl()) {
        grid->SetRowsComparator(this);
    }
}

IQPResourceManager* CQPResourceController::Manager() const {
    CZRObjectManagerT<ql_ClassID>* objects = Objects();
    return objects != nullptr ? dynamic_cast<IQPResourceManager*>(
                                    objects->GetManagerByClassID(kQPClassResourceManager))
                              : nullptr;
}

// Null when the object is no resource, when there is no document or data manager, or when the
// resource has no row data, so callers must test for it.
CQPResourceData* CQPResourceController::DataOf(IZRObject* object) const {
    auto* resource = dynamic_cast<IQPResource*>(object);
    CQPResourceDataManager* rows =
        m_document != nullptr ? m_document->GetResourceDataManager() : nullptr;
    return resource != nullptr && rows != nullptr ? rows->FindResourceData(resource) : nullptr;
}

IZRObject* CQPResourceController::ObjectOfRow(CZRGridControlRow* row) const {
    // The first cast names CZRInplaceEditBaseData, the type RowDataOf hands out. Row data converts
    // to more than one base, and their addresses can differ, so a static cast straight to
    // CQPResourceData could give a wrong pointer; the checked cast makes that step instead.
    auto* data =
        row != nullptr ? static_cast<CZRInplaceEditBaseData*>(row->GetUserData()) : nullptr;
    auto* resource_data = dynamic_cast<CQPResourceData*>(data);
    return resource_data != nullptr ? resource_data->GetResource() : nullptr;
}

CZRGridControlRow* CQPResourceController::FindResourceRow(IQPResource* resource) const {
    return FindRow(resource);
}

IZRObject* CQPResourceController::ObjectOfEvent(const Event& event) const {
    // Events of other kinds give null, so they lead to no row.
    const auto* e = dynamic_cast<const CQPEventResource*>(&event);
    IQPResource* resource = e != nullptr ? e->GetObject() : nullptr;
    return resource;
}

IZRObject* CQPResourceController::ObjectOfStoredId(int32_t stored_id) const {
    return hmp::views::FindStoredObject<IQPResource>(m_document->GetKernel(), stored_id);
}

CZRInplaceEditBaseData* CQPResourceController::RowDataOf(IZRObject* object) const {
    return DataOf(object);
}

// The same object as RowDataOf returns, seen through its filter base.
CZRFilterUserData* CQPResourceController::FilterDataOf(IZRObject* object) const {
    return DataOf(object);
}

int32_t CQPResourceController::RefreshFlags() const {
    // Rate and type belong here because FillRowTexts builds columns 2 and 3 from them.
    return kChanged | kRateChanged | kTypeChanged | kCostAccrualChanged;
}

void CQPResourceController::FillRowTexts(CZRGridControlRow& row, IZRObject* object) {
    auto* resource = dynamic_cast<IQPResource*>(object);
    if (resource == nullptr) {
        return;
    }
    auto set = [&row](int32_t column, const std::u16string& text) {
        if (CZRGridControlCell* cell = row.GetCell(column)) {
            cell->SetText(text);
        }
    };
    IQLFormatManager* formats = Formats();
    // Type 0 is a material and any other value counts as work. A work resource shows its rate with
    // the rate unit, a material a plain cost.
    const bool work = resource->GetType() != 0;
    set(1, resource->GetName());
    // Without a format manager the names are fixed English words and the unit is left out: a
    // standard rate of 25 shows as 25.00 for both types.
    if (formats != nullptr) {
        set(2, formats->GetResourceTypeName(work));
        set(3, work ? formats->FormatRate(resource->GetStandardRate(), resource->GetRateUnit())
                    : formats->FormatCost(resource->GetStandardRate()));
    } else {
        set(2, work ? u"Worker" : u"Material");
        set(3, Plain(resource->GetStandardRate()));
    }
    // The group is kept in the row data and not in the resource, so it stays empty for a resource
    // that has none.
    CQPResourceData* data = DataOf(object);
    set(4, data != nullptr ? data->GetGroup() : std::u16string());
    set(5, resource->GetEmail());
    set(6, resource->GetNote());
}

hmp::views::InplaceEditorMap CQPResourceController::CreateEditors(CZRGridControl* grid) {
    return hmp::views::CreateResourceEditors(grid, Formats());
}

bool CQPResourceController::MatchesFilter(const CZRFilter& filter,
                                          const CZRFilterUserData* data) const {
    CZRObjectManagerT<ql_ClassID>* objects = Objects();
    auto* calendars =
        objects != nullptr
            ? dynamic_cast<IQPCalendarManagerMS*>(objects->GetManagerByClassID(0x1018))
            : nullptr;
    // The context is built for this one call and passed by address. Its calendar manager is null
    // when the document has no object manager or none of that class.
    const CZRFilterContextDuration context(calendars);
    return filter.Matches(data, &context);
}

bool CQPResourceController::SortValue(IZRObject* object, int32_t column, double& value) const {
    auto* resource = dynamic_cast<IQPResource*>(object);
    // Only the cost column has a number to sort by. Comparing its text would put 100.00 before
    // 20.00, while the raw rate puts 20 before 100.
    if (resource == nullptr || column != 3) {
        return false;
    }
    value = resource->GetStandardRate();
    return true;
}

int32_t CQPResourceController::ObjectMenuKind() const {
    return IZRPopupMenuController::kResourceGrid;
}

const CZRFontDataSrc* CQPResourceController::FontSource() const {
    CQPFontDataManager* fonts = m_document != nullptr ? m_document->GetFontDataManager() : nullptr;
    return fonts != nullptr ? fonts->GetResourceFont() : nullptr;
}

CZRFontDataSrc* CQPResourceController::EditFontSource() {
    CQPFontDataManager* fonts = m_document != nullptr ? m_document->GetFontDataManager() : nullptr;
    // Unlike FontSource this asks for the editable table and returns the address of an entry
    // inside it, so the pointer is good only as long as that table.
    CQPFontDataManagerProp* table = fonts != nullptr ? fonts->EditFonts() : nullptr;
    return table != nullptr ? &table->resource : nullptr;
}

std::u16string CQPResourceController::NoteOf(IZRObject* object) const {
    auto* resource = dynamic_cast<IQPResource*>(object);
    return resource != nullptr ? resource->GetNote() : std::u16string();
}

std::vector<IZRObject*> CQPResourceController::AllObjects() const {
    std::vector<IZRObject*> objects;
    if (IQPResourceManager* resources = Manager()) {
        for (auto it = resources->CreateIterator(); !it.IsDone(); it.Next()) {
            IQPResource* resource = it.GetCurrent();
            // The iteration can still pass deleted resources, which must not get a row.
            if (resource != nullptr && !resource->IsDeleted()) {
                objects.push_back(resource);
            }
        }
    }
    return objects;
}

void CQPResourceController::BeforeRefreshEnds(CZRGridControl& grid) {
    // A changed rate or type may move the row or hide it: sort and filter again.
    grid.SetRowsDirty();
}

bool CQPResourceController::OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) {
    // Document messages end here whatever their code, so the base handler does not see them; only
    // a changed workspace leads to any work.
    if (auto* document = dynamic_cast<CQPNotificationDocumentMessage*>(message)) {
        if (document->GetCode() == CQPNotificationDocumentMessage::kWorkspaceChanged) {
            RefreshAllRows();
            using CostEditor = CQLInplaceEditForCost<CQPResourceData>;
            // The rate editor was given its format manager when CreateEditors ran, so it needs the
            // current one after the change. The cast gives null while there is no such editor.
            if (auto* cost = dynamic_cast<CostEditor*>(GetEditor(hmp::views::kResourceRate))) {
                cost->SetFormatManager(Formats());
            }
        }
        return true;
    }
    return CQPSheetController::OnNotify(broadcaster, message);
}

// --- commands -------------------------------------------------------------------------------

void CQPResourceController::AddResource() {
    IQPResourceManager* resources = Manager();
    if (resources == nullptr || !IsNotPrinting()) {
        return;
    }
    IQPResource* resource = resources->CreateResource(kQPResourceWork, true);
    CZRGridControl* grid = GetGridControl();
    // Relies on the new row being there as soon as CreateResource returns. When it is not, the
    // resource stays and the selection is left as it was.
    CZRGridControlRow* row = resource != nullptr ? FindRow(resource) : nullptr;
    if (grid == nullptr || row == nullptr) {
        return;
    }
    const int32_t position = row->GetShownPosition();
    // A row can exist without a place among the shown data rows, and selecting by such a position
    // would hit a wrong row or none.
    if (position >= grid->GetFirstDataRow() && position < grid->GetRowCount()) {
        SelectRowCell(position, 1);
    }
}

std::vector<IQPResource*> CQPResourceController::SelectedResources() const {
    std::vector<IQPResource*> resources;
    for (IZRObject* object : GetSelectedObjects()) {
        if (auto* resource = dynamic_cast<IQPResource*>(object)) {
            resources.push_back(resource);
        }
    }
    return resources;
}

void CQPResourceController::DeleteSelectedResources() {
    CZRGridControl* grid = GetGridControl();
    IQPResourceManager* resources = Manager();
    std::vector<int32_t> rows;
    if (grid == nullptr || resources == nullptr || !grid->GetSelectedRows(rows) || rows.empty()) {
        return;
    }
    // Taken before anything is deleted, since the selection is cleared below and this number
    // decides where it goes next.
    const int32_t first = rows.front();
    CZRKernel<ql_ClassID>* kernel = m_document->GetKernel();
    kernel->BeginTransaction();
    // The loop runs over a vector returned by value, so rows that vanish during the deletions
    // cannot disturb it.
    for (IQPResource* resource : SelectedResources()) {
        resources->DeleteResource(resource);
    }
    // Cleared while the transaction is still open, so whatever reacts to its end does not find the
    // old selection.
    grid->ClearSelection();
    kernel->EndTransaction();
    const int32_t count = grid->GetRowCount();
    // The row that moved up into the gap is selected, or else the last one. If rows 8 and 9 of 10
    // go and 8 remain, first is 8, not below 8, so row 7 is taken. When only heading rows are left
    // the position falls before the first data row and nothing is selected.
    const int32_t position = first < count ? first : count - 1;
    if (position >= grid->GetFirstDataRow()) {
        SelectRowCell(position, 0);
    }
}

// --- panes ----------------------------------------------------------------------------------

void CQPResourceController::UpdateDialogsFromSelection() {
    // The panes are shared through the registry, so an inactive sheet must not overwrite what the
    // active one shows.
    if (GetActiveController() != this || !IsNotPrinting()) {
        return;
    }
    IQLDialogRegistry* dialogs = Dialogs();
    CZRKernel<ql_ClassID>* kernel = m_document->GetKernel();
    const std::vector<IQPResource*> resources = SelectedResources();
    if (auto* pane = PaneOf<IQLResourcePane>(dialogs, hmp::views::dialogs::kResourcePane)) {
        pane->SetResources(resources, m_document->GetViewFormats());
    }
    if (auto* pane = PaneOf<IQLNotePane>(dialogs, hmp::views::dialogs::kNotePane)) {
        pane->SetResources(resources, kernel);
    }
    if (auto* pane = PaneOf<IQLLinePane>(dialogs, hmp::views::dialogs::kLinePane)) {
        std::vector<CZRGridControlNode*> nodes;
        for (IQPResource* resource : resources) {
            // A resource without a node in the grid is left out, so the line pane may get fewer
            // entries than the other panes.
            if (CZRGridControlNode* node = FindNode(resource)) {
                nodes.push_back(node);
            }
        }
        pane->SetObjects(nodes, m_document);
    }
    if (auto* pane = PaneOf<IQLAssignmentPane>(dialogs, hmp::views::dialogs::kAssignmentPane)) {
        // The selection here consists of resources, so the assignment pane gets an empty task list
        // and does not go on showing tasks from another view.
        pane->SetTasks({}, kernel, 1, 1);
    }
}

// Runs without the tests for the active controller and for printing, and allows for a missing
// document. The assignment pane is not touched, as this controller gives it nothing but an empty
// list anyway.
void CQPResourceController::EmptyPanes() {
    IQLDialogRegistry* dialogs = Dialogs();
    CZRKernel<ql_ClassID>* kernel = m_document != nullptr ? m_document->GetKernel() : nullptr;
    if (auto* pane = PaneOf<IQLResourcePane>(dialogs, hmp::views::dialogs::kResourcePane)) {
        pane->SetResources({}, nullptr);
    }
    if (auto* pane = PaneOf<IQLNotePane>(dialogs, hmp::views::dialogs::kNotePane)) {
        pane->SetResources({}, kernel);
    }
    if (auto* pane = PaneOf<IQLLinePane>(dialogs, hmp::views::dialogs::kLinePane)) {
        pane->SetObjects({}, m_document);
    }
}

std::u16string CQPResourceController::GetPrintViewName() const {
    return KeyedText(hmp::services::texts::ViewNameResourceSheet, u"Resource Sheet");
}
