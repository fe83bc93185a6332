/*
 * Keeps a grid in step with the model objects it shows, one row per object, and serves that grid
 * as listener, row comparator, filter and data hub. Kernel events are gathered as flags per
 * object, and OnBatchEnd has ApplyChanges turn them into removed, added and refreshed rows, or put
 * them aside while printing. The undo record maps objects to grid nodes, which is how FindRow gets
 * from one to the other. AttachGridKernel must come before any grid work, and after a load
 * RestoreAfterLoad ties rows, row data and editors together again.
 */
#include "views/sheet_controller.h"

#include <algorithm>
#include <string>

#include "framework/kernel/state_undo_manager.h"
#include "framework/persistence/arch.h"
#include "framework/services/filter.h"
#include "framework/services/filter_manager.h"
#include "platform/message_box.h"
#include "ui/controls/inplace_edit_base.h"
#include "ui/graphics/font_data_src.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_control_node.h"
#include "ui/grid/grid_control_row.h"
#include "ui/grid/grid_kernel.h"
#include "ui/view/tool_tip_controller.h"
#include "views/dialog_registry.h"
#include "views/font_data_manager.h"
#include "views/popup_menu.h"
#include "views/row_data_manager_p.h"
#include "views/sheet_dialogs.h"
#include "views/view_document.h"

using hmp::views::GridBracket;

namespace {

std::u16string Number(int32_t value) {
    const std::string text = std::to_string(value);
    // Widening char by char is enough, since to_string gives just digits and a minus sign.
    return std::u16string(text.begin(), text.end());
}

// Grid notification codes the sheets act on beside the ones the grid header names.
constexpr int32_t kNotifyDropTarget = 21;
constexpr int32_t kNotifyContextMenu = 26;
constexpr int32_t kNotifyCellTip = 27;

}  // namespace

// --- the undo record ------------------------------------------------------------------------

bool CQPSheetControllerProp::IsEqual(const CZRStateUndoObjectData& other) const {
    const auto* o = dynamic_cast<const CQPSheetControllerProp*>(&other);
    // Compares which node each object has, by pointer. Cell texts are not part of this record.
    return o != nullptr && rows == o->rows;
}

void CQPSheetControllerProp::CopyFrom(const CZRStateUndoObjectData& other) {
    const auto* o = dynamic_cast<const CQPSheetControllerProp*>(&other);
    if (o != nullptr && o != this) {
        rows = o->rows;
    }
}

// --- construction ---------------------------------------------------------------------------

CQPSheetController::CQPSheetController(IQPViewDocument* document)
    : CQPViewController(document, true, true) {
    // Filter messages arrive in the same OnNotify as grid messages and are told apart there by
    // their type.
    CZRFilterManager* filters = document != nullptr ? document->GetFilterManager() : nullptr;
    if (filters != nullptr) {
        filters->AddListener(this);
        m_filter_broadcaster = filters;
    }
}

CQPSheetController::~CQPSheetController() {
    m_editors.clear();
}

void CQPSheetController::AttachGridKernel(CZRGridKernel* grid_kernel) {
    m_grid_kernel = grid_kernel;
    // Cleared before the new grid is looked up, so editors made for a former grid are gone even
    // when the new kernel is null or has no grid.
    m_editors.clear();
    CZRGridControl* grid = GetGridControl();
    if (grid == nullptr) {
        return;
    }
    grid->AddListener(this);
    grid->SetPrintingDelegate(this);
    m_editors = CreateEditors(grid);
}

CZRGridControl* CQPSheetController::GetGridControl() const {
    return m_grid_kernel != nullptr ? m_grid_kernel->GetGridControl() : nullptr;
}

CZRCustomInplaceEdit* CQPSheetController::GetEditor(int32_t column) const {
    const auto found = m_editors.find(column);
    return found != m_editors.end() ? found->second.get() : nullptr;
}

IQLFormatManager* CQPSheetController::Formats() const {
    return m_document != nullptr ? m_document->GetViewFormats() : nullptr;
}

IQLDialogRegistry* CQPSheetController::Dialogs() const {
    return m_document != nullptr ? m_document->GetDialogRegistry() : nullptr;
}

CZRObjectManagerT<ql_ClassID>* CQPSheetController::Objects() const {
    CZRKernel<ql_ClassID>* kernel = m_document != nullptr ? m_document->GetKernel() : nullptr;
    return kernel != nullptr ? kernel->GetObjectManager() : nullptr;
}

// --- the record -----------------------------------------------------------------------------

const CQPSheetControllerProp* CQPSheetController::GetRecord() const {
    // A deleted controller answers null here, which makes row lookups and ApplyChanges stop
    // without touching the grid.
    return CZRStateUndoObject::IsDeleted() ? nullptr : ReadStateAs<CQPSheetControllerProp>();
}

// For code that alters the row map. Lookups go through GetRecord.
CQPSheetControllerProp* CQPSheetController::GetRecordForChange() {
    return CZRStateUndoObject::IsDeleted() ? nullptr : GetCurrentStateAs<CQPSheetControllerProp>();
}

CZRGridControlNode* CQPSheetController::FindNode(IZRObject* object) const {
    const CQPSheetControllerProp* record = GetRecord();
    if (record == nullptr) {
        return nullptr;
    }
    const auto found = record->rows.find(object);
    return found != record->rows.end() ? found->second : nullptr;
}

CZRGridControlRow* CQPSheetController::FindRow(IZRObject* object) const {
    CZRGridControlNode* node = FindNode(object);
    return node != nullptr ? node->GetHeldRow() : nullptr;
}

// --- kernel events --------------------------------------------------------------------------

int32_t CQPSheetController::OnBatchBegin(const Batch&) {
    m_pending.clear();
    return 0;
}

int32_t CQPSheetController::OnEvent(const Event& event) {
    const auto found = m_event_flags.find(event.GetEventID());
    // An event without an entry in m_event_flags is answered with -1. A known event gives 0, even
    // when no object can be found for it.
    if (found == m_event_flags.end()) {
        return -1;
    }
    if (IZRObject* object = ObjectOfEvent(event)) {
        // Flags of several events add up: 8 and 16 for one object become 24 in a single entry, so
        // its row is refreshed once per batch.
        m_pending[object] |= found->second;
    }
    return 0;
}

int32_t CQPSheetController::OnBatchEnd(const Batch& batch) {
    // An empty batch does not mark the document modified, but it still goes through ApplyChanges.
    if (MarksDocumentModified() && !batch.empty() && m_document != nullptr) {
        m_document->SetDocumentModified();
    }
    ApplyChanges();
    return 0;
}

int32_t CQPSheetController::OnFlushEnd() {
    // A message box inside the delivery would run a modal loop while the edit's undo group is
    // still open: it waits for the end of the delivery.
    if (m_hidden_add_pending) {
        // Cleared before the box opens, because its modal loop may deliver further events and lead
        // back here.
        m_hidden_add_pending = false;
        ShowMessageBox(
            u"You don't see all inserted entity because of filter enabled and some of "
            u"them don't fulfill the current filter criterias. To see all entites you "
            u"need to reset the filter.",
            u"Task representing notification", 0x101);
    }
    return 0;
}

// Works in two passes, each in its own grid bracket: rows are removed and added first, then texts
// are filled in. The second pass also covers new rows, as AddRow sets kChanged for them.
// Numbering, the check for hidden additions and the dialogs follow once the rows are settled.
void CQPSheetController::ApplyChanges() {
    if (GetRecord() == nullptr) {
        m_pending.clear();
        return;
    }
    if (!IsNotPrinting()) {
        // The grid stays as printed; the changes wait for the end of printing.
        for (const auto& entry : m_pending) {
            // Added to what earlier batches left. An object created in one batch and deleted in a
            // later one ends with both flags, so it gets no row after printing.
            m_deferred[entry.first] |= entry.second;
        }
        m_pending.clear();
        return;
    }
    CZRGridControl* grid = GetGridControl();
    bool rows_changed = false;
    std::vector<IZRObject*> added;
    {
        GridBracket bracket(grid);
        for (const auto& entry : m_pending) {
            if ((entry.second & kDeleted) != 0) {
                RemoveRow(entry.first);
                rows_changed = true;
            }
        }
        for (const auto& entry : m_pending) {
            if ((entry.second & kCreated) != 0 && (entry.second & kDeleted) == 0) {
                added.push_back(entry.first);
                // AddRow writes to m_pending while this loop walks it. The key is already there,
                // so nothing is inserted and the iteration stays valid.
                AddRow(entry.first);
                rows_changed = true;
            }
        }
    }
    {
        GridBracket bracket(grid);
        const int32_t refresh = RefreshFlags();
        for (const auto& entry : m_pending) {
            // Deleted objects are left out, since their row is gone and their values should not be
            // read any more.
            if ((entry.second & refresh) != 0 && (entry.second & kDeleted) == 0) {
                RefreshRow(entry.first);
            }
        }
        m_pending.clear();
        if (grid != nullptr) {
            BeforeRefreshEnds(*grid);
        }
    }
    // Refreshing alone leaves the numbers as they are, but a removed row shifts those behind it.
    if (rows_changed) {
        RenumberRows();
    }
    if (m_active_filter > -1) {
        for (IZRObject* object : added) {
            CZRGridControlRow* row = FindRow(object);
            // A new row counts as hidden when the filter made it invisible or when it has no shown
            // position. The first one found is enough, because the message in OnFlushEnd names no
            // rows.
            if (row != nullptr && (!row->IsVisible() || row->GetShownPosition() < 0)) {
                m_hidden_add_pending = true;
                break;
            }
        }
    }
    RedrawGrid();
    UpdateDialogsFromSelection();
}

void CQPSheetController::AddRow(IZRObject* object) {
    CZRGridControl* grid = GetGridControl();
    CQPSheetControllerProp* record = GetRecordForChange();
    // An object that already has an entry is turned away, so a repeated creation cannot give it a
    // second row.
    if (grid == nullptr || record == nullptr || object == nullptr || !IsNotPrinting() ||
        record->rows.count(object) != 0) {
        return;
    }
    CZRInplaceEditBaseData* data = RowDataOf(object);
    CZRGridControlNode* node = grid->InsertNode(grid->GetRoot(), -1);
    if (node == nullptr) {
        return;
    }
    // Recorded even if the node holds no row. FindRow then answers null and later refreshes pass
    // over the object.
    record->rows[object] = node;
    if (CZRGridControlRow* row = node->GetHeldRow()) {
        for (int32_t i = 0; i < static_cast<int32_t>(m_columns.size()); ++i) {
            if (CZRGridControlCell* cell = row->GetCell(i)) {
                cell->SetFlagField(hmp::grid::kCellHAlignMask,
                                   m_columns[static_cast<size_t>(i)].alignment, 0);
                // Column 0 carries the row number that the sheet writes itself, so editing is
                // opened from column 1 on.
                if (i > 0) {
                    cell->SetFlags(hmp::grid::kCellReadOnly, false);
                }
            }
        }
        row->SetUserData(data);
    }
    // The cells have no texts yet. This flag lets the refresh pass of ApplyChanges fill them, as
    // far as RefreshFlags includes it.
    m_pending[object] |= kChanged;
    OnRowAdded(object);
    // Under a sort, the place where the node was inserted need not be the place where the row
    // belongs.
    if (grid->GetSortColumn() >= 0) {
        grid->SetRowsDirty();
    }
}

void CQPSheetController::RemoveRow(IZRObject* object) {
    CZRGridControl* grid = GetGridControl();
    CQPSheetControllerProp* record = GetRecordForChange();
    if (record == nullptr || !IsNotPrinting()) {
        return;
    }
    const auto found = record->rows.find(object);
    if (found == record->rows.end()) {
        return;
    }
    // The node is taken out of the entry before the erase, which invalidates found. Erasing before
    // the grid is told means that lookups made during RemoveNode no longer find the object.
    CZRGridControlNode* node = found->second;
    record->rows.erase(found);
    // A node that is already deleted is just forgotten, not removed from its parent a second time.
    if (grid != nullptr && node != nullptr && !node->IsDeleted()) {
        if (CZRGridControlNode* parent = node->GetParentNode()) {
            grid->RemoveNode(parent, node->GetIndexInParent());
        }
    }
}

void CQPSheetController::RefreshRow(IZRObject* object) {
    CZRGridControlRow* row = FindRow(object);
    // A row can outlive its object for a while, so a deleted object is not asked for its values.
    // While printing, the texts stay as they are.
    if (row == nullptr || object == nullptr || object->IsDeleted() || !IsNotPrinting()) {
        return;
    }
    if (CZRGridControlCell* cell = row->GetCell(0)) {
        cell->SetText(Number(row->GetRowIndex()));
    }
    FillRowTexts(*row, object);
    // Set again after the texts, so a refreshed row keeps the common height whatever it contains.
    row->SetHeight(kRowHeight);
}

void CQPSheetController::RenumberRows() {
    CZRGridControl* grid = GetGridControl();
    if (grid == nullptr) {
        return;
    }
    GridBracket bracket(grid);
    const int32_t fixed = grid->GetFirstDataRow();
    const std::vector<CZRGridControlRow*> rows = grid->GetAllRows();
    // The header is row 0, so with one fixed row the loop starts at 1 and the first data row shows
    // 1 without any offset. A negative first row counts as 0.
    for (int32_t i = std::max(fixed, 0); i < static_cast<int32_t>(rows.size()); ++i) {
        if (CZRGridControlCell* cell = rows[static_cast<size_t>(i)]->GetCell(0)) {
            cell->SetText(Number(i));
        }
    }
}

void CQPSheetController::RefreshAllRows() {
    const CQPSheetControllerProp* record = GetRecord();
    if (record == nullptr) {
        return;
    }
    {
        GridBracket bracket(GetGridControl());
        // A copy is walked, so a change to the record's map during a refresh cannot break the
        // loop.
        const QPSheetRowMap rows = record->rows;
        for (const auto& entry : rows) {
            RefreshRow(entry.first);
        }
    }
    RedrawGrid();
    UpdateDialogsFromSelection();
}

void CQPSheetController::RedrawGrid() {
    if (CZRGridControl* grid = GetGridControl()) {
        grid->InvalidateAll();
    }
}

// --- view operations ------------------------------------------------------------------------

void CQPSheetController::RefreshView() {
    if (CZRGridControl* grid = GetGridControl()) {
        // The edit goes first, because rebuilding can move or hide the row it belongs to.
        grid->CancelEdit();
        grid->Rebuild();
        grid->InvalidateAll();
    }
}

const CZRFilter* CQPSheetController::ActiveFilter() const {
    CZRFilterManager* filters = m_document != nullptr ? m_document->GetFilterManager() : nullptr;
    // A negative index means that no filter is set. Null can also come back for an index the
    // manager does not find, and AcceptRow then shows the rows.
    return filters != nullptr && m_active_filter >= 0 ? filters->FindFilter(m_active_filter)
                                                      : nullptr;
}

bool CQPSheetController::CanApplyFilter(int32_t index) {
    CZRFilterManager* filters = m_document != nullptr ? m_document->GetFilterManager() : nullptr;
    const CZRFilter* filter =
        filters != nullptr && index >= 0 ? filters->FindFilter(index) : nullptr;
    // The filter's type must be the sheet's own kind, which is 2 for resources, so a filter made
    // for other objects is refused.
    return filter != nullptr && filter->GetFilterType() == FilterKind();
}

void CQPSheetController::RebuildGrid() {
    // A starting value. When the sheet has a font, SetGridFont below works the index out again
    // from the font's size.
    m_font_size_index = 0;
    CZRGridControl* grid = GetGridControl();
    if (grid == nullptr) {
        return;
    }
    grid->SetRowsComparator(this);
    {
        GridBracket bracket(grid);
        grid->SetTreeColumn(1);
        grid->ResetOptions();
        // The column-header row is the sheet's one fixed row.
        grid->ShowHeaderRow(true);
        grid->SetExtendedDataHub(this);
        for (int32_t i = 0; i < static_cast<int32_t>(m_columns.size()); ++i) {
            const QPSheetColumn& column = m_columns[static_cast<size_t>(i)];
            hmp::views::SetGridColumn(grid, i, column.width, column.caption);
        }
        // Attached after the loop has set up the columns, because editors hang on the column
        // headers.
        hmp::views::AttachColumnEditors(grid, m_editors);
    }
    if (const CZRFontDataSrc* font = FontSource()) {
        grid->ResetFont();
        SetGridFont(font->GetFaceName(), font->GetSize(false), 0);
    }
}

void CQPSheetController::OnDeactivate() {
    EmptyPanes();
}

// Filter and grid messages are answered with true whether or not something was done. Messages of
// other types go on to the base class.
bool CQPSheetController::OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) {
    if (auto* filter = dynamic_cast<CZRFilterNotificationMessage*>(message)) {
        // Changes to filters other than the active one do not concern the rows shown.
        if (m_active_filter >= 0 && filter->GetParam1() == m_active_filter) {
            if (filter->GetCode() == CZRFilterNotificationMessage::kFilterDeleted) {
                // The index would no longer name this filter, so the sheet goes back to having
                // none.
                SetActiveFilter(-1);
            } else if (filter->GetCode() == 2) {
                if (CZRGridControl* grid = GetGridControl()) {
                    grid->Rebuild();
                    grid->InvalidateAll();
                }
            }
        }
        return true;
    }
    auto* grid_message = dynamic_cast<CZRGridNotificationMessage*>(message);
    if (grid_message == nullptr) {
        return CQPViewController::OnNotify(broadcaster, message);
    }
    CZRGridControl* grid = GetGridControl();
    switch (grid_message->GetCode()) {
        case hmp::grid::kNotifyCellFont: {
            const auto* query = static_cast<CZRGridCellFontQuery*>(grid_message->GetRecord());
            // Without a font source the message keeps the answer it came with. Without a query the
            // font is asked for as if not printing.
            if (const CZRFontDataSrc* font = FontSource()) {
                grid_message->SetAnswer(
                    font->GetRegularFont(query != nullptr && query->printing != 0));
            }
            return true;
        }
        case kNotifyDropTarget:
            grid_message->SetParam2(0);
            return true;
        case kNotifyContextMenu: {
            const auto* hit = static_cast<CZRGridCellHitInfo*>(grid_message->GetRecord());
            IZRPopupMenuController* menus = GetPopupMenuController();
            if (hit == nullptr || grid == nullptr || menus == nullptr) {
                return true;
            }
            // Rows before the first data row are the column header. A hit with row -1 is not one
            // of them and gets the object menu.
            const bool header = hit->row >= 0 && hit->row < grid->GetFirstDataRow();
            menus->TrackPopupMenu(header ? IZRPopupMenuController::kColumnHeader : ObjectMenuKind(),
                                  grid, static_cast<int32_t>(hit->x), static_cast<int32_t>(hit->y));
            return true;
        }
        case kNotifyCellTip:
            ShowRowNoteTip(grid_message->GetParam1());
            return true;
        case hmp::grid::kNotifyKeyNavigation:
        case hmp::grid::kNotifyMouseReleased:
            // Keys and mouse clicks can move the selection, and the dialogs have to follow it.
            UpdateDialogsFromSelection();
            return true;
        default:
            return true;
    }
}

void CQPSheetController::ShowRowNoteTip(int32_t position) {
    CZRGridControl* grid = GetGridControl();
    // The position counts shown rows, so after sorting or filtering it has to be turned into a row
    // before the object is known.
    IZRObject* object = grid != nullptr ? ObjectOfRow(grid->GetShownRow(position)) : nullptr;
    IZRToolTipController* tips = GetToolTipController();
    if (object != nullptr && tips != nullptr) {
        tips->SetToolTip(NoteOf(object), grid);
    }
}

// --- printing -------------------------------------------------------------------------------

void CQPSheetController::GetPageCount(int32_t& pages) {
    LayoutPrintPages(GetGridControl(), nullptr, pages);
}

void CQPSheetController::OnBeginPrinting() {
    CQPViewController::OnBeginPrinting();
    if (IQLDialogRegistry* dialogs = Dialogs()) {
        dialogs->InvalidateAll();
    }
}

void CQPSheetController::OnEndPrinting() {
    // The base call comes first, because ApplyChanges would put the changes aside again while
    // IsNotPrinting is still false.
    CQPViewController::OnEndPrinting();
    if (!m_deferred.empty()) {
        // While printing, ApplyChanges emptied m_pending after each batch, so this assignment
        // expects that no batch is open.
        m_pending = std::move(m_deferred);
        m_deferred.clear();
        ApplyChanges();
        // ApplyChanges has already updated the dialogs.
        return;
    }
    UpdateDialogsFromSelection();
}

bool CQPSheetController::CanPrint() const {
    CZRGridControl* grid = GetGridControl();
    // The header alone is not worth a page: with one fixed row, a row count of 1 gives false.
    return IsNotPrinting() && grid != nullptr && grid->GetRowCount() > grid->GetFirstDataRow();
}

// --- comparator and data hub ----------------------------------------------------------------

int32_t CQPSheetController::CompareRows(CZRGridControlRow* a, CZRGridControlRow* b,
                                        int32_t column) {
    IZRObject* oa = ObjectOfRow(a);
    IZRObject* ob = ObjectOfRow(b);
    double va = 0.0;
    double vb = 0.0;
    // The answer 0 means that the rows cannot be ordered here, because one has no object or the
    // column gives no sort value. Otherwise 3 against 5 gives 2, and 5 against 3 gives 1.
    if (oa == nullptr || ob == nullptr || !SortValue(oa, column, va) ||
        !SortValue(ob, column, vb)) {
        return 0;
    }
    return va < vb ? 2 : 1;
}

// The base passes null as the filter's second argument. A sheet whose filters need more to decide
// overrides this.
bool CQPSheetController::MatchesFilter(const CZRFilter& filter,
                                       const CZRFilterUserData* data) const {
    return filter.Matches(data, nullptr);
}

bool CQPSheetController::AcceptRow(CZRGridControlRow* row) {
    IZRObject* object = ObjectOfRow(row);
    // A row that stands for no object is not subject to the filter, and its visibility is left
    // alone.
    if (object == nullptr) {
        return true;
    }
    const CZRFilter* filter = IsFilterActive() ? ActiveFilter() : nullptr;
    // Visibility is set here too, since an earlier filter may have hidden the row.
    if (filter == nullptr) {
        row->SetVisible(true);
        return true;
    }
    if (MatchesFilter(*filter, FilterDataOf(object))) {
        row->SetVisible(true);
        if (CZRGridControl* grid = GetGridControl()) {
            // Reported just for rows that passed a filter. Rows shown for want of a filter are not
            // counted.
            grid->NoteRowFiltered();
        }
        return true;
    }
    // ApplyChanges reads this flag to find out whether an added row is hidden.
    row->SetVisible(false);
    return false;
}

int32_t CQPSheetController::AppendRow(int32_t status) {
    // Another status adds no object, though the focus may still move below.
    if (status == 0) {
        InsertObject();
    }
    CZRGridControl* grid = GetGridControl();
    if (grid != nullptr && grid->GetSortColumn() >= 0 &&
        grid->GetRowCount() > grid->GetFirstDataRow()) {
        grid->ClearSelection();
        // The row count includes the header, so with 6 rows the focus goes to position 5, column
        // 1.
        grid->SetFocusCell(grid->GetRowCount() - 1, 1, true, true);
    }
    return status;
}

// --- commands -------------------------------------------------------------------------------

std::vector<IZRObject*> CQPSheetController::GetSelectedObjects() const {
    std::vector<IZRObject*> objects;
    CZRGridControl* grid = GetGridControl();
    std::vector<int32_t> rows;
    if (grid == nullptr || !grid->GetSelectedRows(rows)) {
        return objects;
    }
    for (int32_t position : rows) {
        // Selected positions refer to shown rows. Those without an object are left out, so the
        // result can be shorter than the selection.
        if (IZRObject* object = ObjectOfRow(grid->GetShownRow(position))) {
            objects.push_back(object);
        }
    }
    return objects;
}

bool CQPSheetController::HasSelectionToDelete() const {
    CZRGridControl* grid = GetGridControl();
    // An edited cell has a row index of 0 or more. The command is off then, so a deletion cannot
    // take away the row being edited.
    if (!IsNotPrinting() || grid == nullptr || grid->GetEditedCell().first >= 0) {
        return false;
    }
    std::vector<int32_t> rows;
    return grid->GetSelectedRows(rows) && !rows.empty();
}

bool CQPSheetController::CanPaste() const {
    return IsNotPrinting() && m_clipboard != nullptr && m_clipboard->CanPaste();
}

bool CQPSheetController::CanSelectAll() const {
    CZRGridControl* grid = GetGridControl();
    return IsNotPrinting() && grid != nullptr && grid->GetEditedCell().first < 0 &&
           grid->GetRowCount() > grid->GetFirstDataRow();
}

bool CQPSheetController::IsSingleRowSelected() const {
    CZRGridControl* grid = GetGridControl();
    std::vector<int32_t> rows;
    return grid != nullptr && grid->GetSelectedRows(rows) && rows.size() == 1;
}

bool CQPSheetController::CanCustomizeColumns() const {
    return IsNotPrinting() && GetGridControl() != nullptr;
}

void CQPSheetController::CopySelected() {
    if (m_clipboard != nullptr) {
        m_clipboard->Copy(GetSelectedObjects(), m_document);
    }
}

void CQPSheetController::CutSelected() {
    // The copy has to come first, while the objects are still there and selected.
    CopySelected();
    DeleteSelected();
}

void CQPSheetController::Paste() {
    if (m_clipboard != nullptr && CanPaste()) {
        // The callback captures this, so the controller must live until the clipboard has run it.
        m_clipboard->Paste(m_document, [this] { FinishPaste(); });
    }
}

void CQPSheetController::SelectAllRows() {
    CZRGridControl* grid = GetGridControl();
    if (grid == nullptr) {
        return;
    }
    {
        GridBracket bracket(grid);
        grid->ClearSelection();
        const int32_t first = grid->GetFirstDataRow();
        const int32_t last = grid->GetRowCount() - 1;
        // With the header alone, first is 1 and last is 0. The old selection is cleared and no
        // range is added.
        if (last >= first) {
            CZRGridSelectionRange range;
            range.first_row = first;
            range.last_row = last;
            range.first_column = 0;
            // Column numbers start at 0, so a sheet of 7 columns gives 6.
            range.last_column = static_cast<int32_t>(grid->GetColumnLayout().size()) - 1;
            range.cell_range = false;
            grid->AddRange(range);
            grid->SetFocusCell(first, 1, false, true);
        }
    }
    RedrawGrid();
}

void CQPSheetController::CustomizeColumns() {
    IQLDialogRegistry* dialogs = Dialogs();
    IQLDialogControllerBase* base =
        dialogs != nullptr ? dialogs->GetDialogController(hmp::views::dialogs::kColumnCustomization)
                           : nullptr;
    // Does nothing when the dialog is missing or of another type, as the cast gives null in both
    // cases. The grid is handed over before DoModal, since that call lasts until the dialog
    // closes.
    if (auto* columns = dynamic_cast<IQLColumnsDialog*>(base)) {
        columns->SetGrid(GetGridControl());
        base->DoModal();
    }
}

void CQPSheetController::SelectRowCell(int32_t position, int32_t column) {
    if (CZRGridControl* grid = GetGridControl()) {
        grid->SetFocusCell(position, column, true, true);
    }
}

// --- fonts ----------------------------------------------------------------------------------

void CQPSheetController::SetGridFont(const std::u16string& face, double size, int32_t style) {
    CZRGridControl* grid = GetGridControl();
    if (grid != nullptr) {
        grid->CancelEdit();
    }
    m_font_size_index = hmp::views::FontSizeIndexOf(size, m_font_size_index);
    CZRStateUndoManager* undo = GetUndoManager();
    if (undo != nullptr) {
        // The group gathers the font changes into one undo step. Each path from here must reach
        // EndGroup, so do not add a return in between.
        undo->BeginGroup();
    }
    CQPFontDataManager* fonts = m_document != nullptr ? m_document->GetFontDataManager() : nullptr;
    // The font source is fetched for editing just when the font manager exists, because clamping
    // and adopting the fonts depend on it.
    if (CZRFontDataSrc* source = fonts != nullptr ? EditFontSource() : nullptr) {
        // The cast drops a fraction after clamping. The grid further down still receives the size
        // as it was passed in.
        const auto points = static_cast<int32_t>(fonts->ClampFontSize(size));
        // The face is set before the two font sets are built and adopted, so that they are made
        // with the new one.
        source->SetFaceName(face);
        source->BuildFontsForSize(points);
        source->BuildSecondFontsForSize(points);
        fonts->AdoptFonts(*source);
    }
    if (grid != nullptr) {
        grid->SetFont(face, size, style);
    }
    if (undo != nullptr) {
        undo->EndGroup();
    }
}

namespace {

std::u16string CurrentFace(CZRGridControl* grid) {
    // The fallback lets the font commands pass a face on even when no grid is attached.
    return grid != nullptr ? grid->GetFontFace() : std::u16string(u"Arial");
}

}  // namespace

void CQPSheetController::IncreaseFontSize() {
    // A negative index counts as 0, so the first step up leads to entry 1.
    if (m_font_size_index < 0) {
        m_font_size_index = 0;
    }
    ++m_font_size_index;
    if (m_font_size_index < static_cast<int32_t>(hmp::views::kGridFontSizes.size())) {
        // From index 3 this sets the size of entry 4. SetGridFont then finds the index again from
        // that size.
        SetGridFont(CurrentFace(GetGridControl()),
                    hmp::views::kGridFontSizes[static_cast<size_t>(m_font_size_index)], 0);
    }
}

void CQPSheetController::DecreaseFontSize() {
    --m_font_size_index;
    if (m_font_size_index > 0) {
        // An index beyond the table is cut to the last entry.
        const size_t index =
            std::min(static_cast<size_t>(m_font_size_index), hmp::views::kGridFontSizes.size() - 1);
        SetGridFont(CurrentFace(GetGridControl()), hmp::views::kGridFontSizes[index], 0);
        return;
    }
    // Reached from index 1 or below, where the smallest entry is the end.
    SetGridFont(CurrentFace(GetGridControl()), hmp::views::kGridFontSizes[0], 0);
    // Set after the call, because SetGridFont writes the index as well.
    m_font_size_index = 0;
}

bool CQPSheetController::CanIncreaseFontSize() const {
    return IsNotPrinting() && m_font_size_index < 14;
}

bool CQPSheetController::CanDecreaseFontSize() const {
    return IsNotPrinting() && m_font_size_index > 0;
}

// --- the section ----------------------------------------------------------------------------

void CQPSheetController::SerializeRows(CZRArch& archive) {
    if (archive.IsStoring()) {
        const CQPSheetControllerProp* record = GetRecord();
        if (record == nullptr) {
            // Written even without a record, so that reading finds a count.
            archive << int32_t{0};
            return;
        }
        archive << static_cast<int32_t>(record->rows.size());
        for (const auto& entry : record->rows) {
            // A pair is the object's id and its node's id, 8 bytes together, the entry size
            // checked on reading. A missing node is stored as -1.
            archive << entry.first->GetObjectID()
                    << (entry.second != nullptr ? entry.second->GetObjectID() : int32_t{-1});
        }
        return;
    }
    CQPSheetControllerProp* record = GetRecordForChange();
    if (record == nullptr) {
        // There is nowhere to put the pairs, so the load fails here rather than going on with them
        // unread.
        archive.SetFailed();
        return;
    }
    int32_t count = 0;
    if (!hmp::views::ReadEntryCount(archive, count, 8)) {
        return;
    }
    // Cleared once the count has passed its check, so a bad count leaves the map untouched.
    record->rows.clear();
    // Node ids are looked up in the grid kernel and object ids through ObjectOfStoredId, so both
    // sides must be loaded before this section.
    CZRObjectManager_RTTIObject* nodes =
        m_grid_kernel != nullptr ? m_grid_kernel->GetObjectManager() : nullptr;
    for (int32_t i = 0; i < count; ++i) {
        int32_t object_id = -1;
        int32_t node_id = -1;
        archive >> object_id >> node_id;
        if (archive.IsFailed()) {
            return;
        }
        IZRObject* object = ObjectOfStoredId(object_id);
        CZRObjectT<const ClassID*>* found =
            nodes != nullptr ? nodes->FindObjectById(node_id, true) : nullptr;
        auto* node = found != nullptr && found->IsValid() ? dynamic_cast<CZRGridControlNode*>(found)
                                                          : nullptr;
        // A pair naming nothing of the sheet is dropped, never used as if it held objects.
        if (object == nullptr || node == nullptr) {
            continue;
        }
        // If an object appears twice, its last pair wins.
        record->rows[object] = node;
    }
}

// Expects the row map to be in place. With rebuild, the grid is set up anew and the model's
// objects are sent through ApplyChanges as created, where AddRow skips those that have a row.
// Without it, the loaded rows stay and just get their links back.
void CQPSheetController::RestoreAfterLoad(CZRArch& archive, bool rebuild) {
    if (archive.IsStoring()) {
        return;
    }
    if (rebuild) {
        RebuildGrid();
    }
    CZRGridControl* grid = GetGridControl();
    if (grid != nullptr) {
        for (auto& entry : m_editors) {
            if (CZRGridControlColumnHeader* header = grid->GetColumnHeader(entry.first)) {
                // The header gets a bare pointer while m_editors keeps owning the editor, so
                // clearing m_editors leaves the header's pointer dangling.
                header->SetEditData(entry.second.get());
            }
        }
    }
    if (const CQPSheetControllerProp* record = GetRecord()) {
        for (const auto& entry : record->rows) {
            if (CZRGridControlRow* row =
                    entry.second != nullptr ? entry.second->GetHeldRow() : nullptr) {
                // The section stores ids alone, so each loaded row needs its row data attached
                // again before it can be edited.
                row->SetUserData(RowDataOf(entry.first));
            }
        }
    }
    if (grid != nullptr) {
        // RebuildGrid sets both as well, but it does not run when rebuild is false.
        grid->SetRowsComparator(this);
        grid->SetExtendedDataHub(this);
    }
    if (rebuild) {
        // Rows in the model's order: added one by one, each batch of one.
        m_pending.clear();
        const std::vector<IZRObject*> objects = AllObjects();
        for (IZRObject* object : objects) {
            // ApplyChanges empties m_pending each time. One common batch would add the rows in the
            // map's own order instead of the order of AllObjects.
            m_pending[object] = kCreated;
            ApplyChanges();
        }
    }
    // Without a rebuild, this is the one place where the loaded rows get their numbers.
    RenumberRows();
    if (grid != nullptr) {
        grid->ResetFont();
    }
    if (const CZRFontDataSrc* font = FontSource()) {
        // Besides the grid's font, this sets m_font_size_index to match the loaded size, on which
        // the larger and smaller commands depend.
        SetGridFont(font->GetFaceName(), font->GetSize(false), 0);
    }
}
