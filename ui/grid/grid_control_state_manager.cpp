// The grid's mouse-state manager, the base state (divider hit test, right clicks) and the
// states of clicking and sizing.

#include "ui/grid/grid_control_state_manager.h"

#include <algorithm>

#include "ui/graphics/brush.h"
#include "ui/graphics/graphics.h"
#include "ui/graphics/pen.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_control_state_manager_p.h"
#include "ui/grid/grid_control_style.h"
#include "ui/grid/grid_control_style_manager.h"
#include "ui/view/tool_tip_controller.h"

using namespace hmp::grid;

namespace {

constexpr uint32_t kShift = 1;
constexpr uint32_t kCtrl = 2;
// Masks Shift (1), Ctrl (2) and Alt (4) together, so a double click held with Alt counts as
// modified although Alt has no constant of its own here.
constexpr uint32_t kModifiers = 7;
// Hover margin of a divider.
constexpr double kDividerMargin = 3.0;
// The narrowest a column is sized to by dragging, before its own limits.
constexpr double kMinColumnWidth = 10.0;
constexpr int32_t kFeedbackAlpha = 150;

// The states hand each other their data through this object: hovering leaves divider cell 1 for
// column sizing, and a press leaves its cell for row sizing, dragging and range selection. A
// handler must therefore fill it before it calls SetState, because the next state's OnEnter may
// read it at once.
CZRGridPointerState g_pointer;

}  // namespace

namespace hmp::grid {

// The translucent selection-coloured brush of sizing and move feedback.
CKVBrush FeedbackBrush(CZRGridControlCustom& grid) {
    // This colour is used when the grid has no view service to ask for a system colour.
    uint32_t bgr = 0xD77800;
    if (IZRViewService* service = grid.GetViewService()) {
        bgr = service->GetSystemColor(1);
    }
    KV_COLOR color;
    // The mask drops the top byte of the colour, so the translucency comes from kFeedbackAlpha
    // alone.
    KV_COLOR::FromRGB(color, bgr & 0xFFFFFF, kFeedbackAlpha);
    return CKVBrush(hmp::ui::kBrushSolid, color, color);
}

void FillBand(IKVGraphics* graphics, const CKVBrush& brush, CZRRect rect) {
    graphics->BeginPath();
    graphics->AddRect(rect);
    graphics->FillPath(brush);
}

}  // namespace hmp::grid

// --- manager -----------------------------------------------------------------------------------

CZRGridControlStateManager::CZRGridControlStateManager(CZRGridControlCustom& grid) : grid_(grid) {}

CZRGridControlStateManager::~CZRGridControlStateManager() = default;

CZRGridPointerState& CZRGridControlStateManager::Pointer() {
    return g_pointer;
}

// An id without a case gives null. GetState does not cache that, and SetState treats it as a
// refusal.
std::unique_ptr<CZRGridControlState> CZRGridControlStateManager::MakeState(int32_t id) {
    switch (id) {
        case kNothing:
            return std::make_unique<CZRGridControlStateNothing>(*this);
        case kRowDivide:
            return std::make_unique<CZRGridControlStateRowDivide>(*this);
        case kRowSizing:
            return std::make_unique<CZRGridControlStateRowSizing>(*this);
        case kColDivide:
            return std::make_unique<CZRGridControlStateColDivide>(*this);
        case kColSizing:
            return std::make_unique<CZRGridControlStateColSizing>(*this);
        case kMouseDown:
            return std::make_unique<CZRGridControlStateMouseDown>(*this);
        case kSelectCell:
            return std::make_unique<CZRGridControlStateSelectCell>(*this);
        case kDragColumn:
            return std::make_unique<CZRGridControlStateDragColumn>(*this);
        case kDragRow:
            return std::make_unique<CZRGridControlStateDragRow>(*this);
        case kDragUser:
            return std::make_unique<CZRGridControlStateDragUser>(*this);
        case kOverText:
            return std::make_unique<CZRGridControlStateOverText>(*this);
        default:
            return nullptr;
    }
}

// A state object stays in the map as long as the manager lives, so its fields survive from one
// gesture to the next and OnEnter has to reset whatever must start afresh. It also means a handler
// can keep using its own members after SetState has moved on to another state.
CZRGridControlState* CZRGridControlStateManager::GetState(int32_t id) {
    auto found = states_.find(id);
    if (found != states_.end()) {
        return found->second.get();
    }
    std::unique_ptr<CZRGridControlState> state = MakeState(id);
    if (!state) {
        return nullptr;
    }
    // The raw pointer is taken before the move empties the unique_ptr. It stays valid because the
    // map then owns the same object.
    CZRGridControlState* made = state.get();
    states_.emplace(id, std::move(state));
    return made;
}

CZRGridControlState* CZRGridControlStateManager::GetCurrentState() {
    // Before the first event current_ is -1, and GetCurrentStateId reports that. The first call
    // here enters the idle state without going through SetState, so no cursor is set by it.
    if (current_ < 0) {
        CZRGridControlState* idle = GetState(kNothing);
        idle->OnEnter();
        current_ = kNothing;
    }
    return GetState(current_);
}

// Setting the id that is already current answers true without running OnEnter or OnLeave again,
// and only refreshes the cursor.
bool CZRGridControlStateManager::SetState(int32_t id) {
    CZRGridControlState* current = GetCurrentState();
    bool accepted = true;
    if (id != current_) {
        CZRGridControlState* next = GetState(id);
        // The new state's OnEnter runs while current_ still names the old state, and the old
        // state's OnLeave follows only on acceptance. A refusal therefore leaves the old state
        // untouched, with nothing to restore.
        accepted = next != nullptr && next->OnEnter();
        if (accepted) {
            current->OnLeave();
            current_ = id;
        }
    }
    // The current state is looked up again because `current` may by now be the one that was left.
    grid_.SetCursorKind(GetCurrentState()->GetCursorKind());
    return accepted;
}

int32_t CZRGridControlStateManager::OnMouseMove(uint32_t flags, double x, double y) {
    return GetCurrentState()->OnMouseMove(flags, x, y);
}

int32_t CZRGridControlStateManager::OnLButtonUp(uint32_t flags, double x, double y) {
    // The release's changes are announced together with what the press left waiting.
    grid_.Lock();
    const int32_t result = GetCurrentState()->OnLButtonUp(flags, x, y);
    grid_.Unlock();
    grid_.FlushNotification();
    // Comes after the flush, so the selection changes are sent before the news that the button is
    // up.
    grid_.NotifyMouseReleased();
    return result;
}

int32_t CZRGridControlStateManager::OnLButtonDown(uint32_t flags, double x, double y) {
    // The lock is taken before the state runs and this method does not release it. The idle
    // state's handler unlocks and flushes by itself at its end, while the manager's release and
    // leave handlers unlock after their state has run.
    grid_.Lock();
    return GetCurrentState()->OnLButtonDown(flags, x, y);
}

int32_t CZRGridControlStateManager::OnRButtonDown(uint32_t flags, double x, double y) {
    grid_.Lock();
    return GetCurrentState()->OnRButtonDown(flags, x, y);
}

int32_t CZRGridControlStateManager::OnRButtonUp(uint32_t flags, double x, double y) {
    const int32_t result = GetCurrentState()->OnRButtonUp(flags, x, y);
    grid_.Unlock();
    grid_.FlushNotification();
    return result;
}

int32_t CZRGridControlStateManager::OnLButtonDblClk(uint32_t flags, double x, double y) {
    return GetCurrentState()->OnLButtonDblClk(flags, x, y);
}

int32_t CZRGridControlStateManager::OnMouseLeave(uint32_t flags, double x, double y) {
    const int32_t result = GetCurrentState()->OnMouseLeave(flags, x, y);
    grid_.Unlock();
    grid_.FlushNotification();
    return result;
}

void CZRGridControlStateManager::DrawFeedback(IKVGraphics* graphics) {
    // The states draw without testing the pointer, so null has to be stopped here.
    if (graphics) {
        GetCurrentState()->DrawFeedback(graphics);
    }
}

// --- base state --------------------------------------------------------------------------------

CZRGridControlCustom& CZRGridControlState::Grid() const {
    return manager_.GetGrid();
}

CZRGridPointerState& CZRGridControlState::Pointer() {
    return g_pointer;
}

void CZRGridControlState::RecordLast(double x, double y) {
    g_pointer.last_x = x;
    g_pointer.last_y = y;
}

void CZRGridControlState::RecordPress(double x, double y) {
    g_pointer.press_x = x;
    g_pointer.press_y = y;
    // The cell is stored as found and may lie outside the grid. Handlers ask IsPressValid before
    // they treat it as a real cell.
    const auto cell = Grid().CellFromPoint(x, y, true);
    g_pointer.press_row = cell.first;
    g_pointer.press_column = cell.second;
}

void CZRGridControlState::CommitEdit() {
    if (Grid().GetEditor()) {
        Grid().EndEdit();
    }
}

bool CZRGridControlState::IsPressValid() const {
    return Grid().IsCellInGrid(g_pointer.press_row, g_pointer.press_column);
}

bool CZRGridControlState::IsHeaderRow(int32_t row) const {
    // Rows from 0 up to the first data row count as headers by position. Further down, a shown row
    // is a header when its container is the grid itself.
    if (row >= 0 && row < Grid().GetFirstDataRow()) {
        return true;
    }
    const CZRGridControlRow* shown = Grid().GetShownRow(row);
    return shown && shown->GetContainer() == &Grid();
}

CZRGridControlCell* CZRGridControlState::CellAt(int32_t row, int32_t column) const {
    // The row is checked through GetShownRow answering null, but a negative column has to be
    // stopped before GetColumnAt turns the display position into a column.
    const CZRGridControlRow* shown = Grid().GetShownRow(row);
    if (!shown || column < 0) {
        return nullptr;
    }
    return shown->GetCell(Grid().GetColumnAt(column));
}

// The opposite of the present state is offered with the notification, and the answer is what gets
// stored. A checked cell offers 0, and an answer of 0 clears the flag; any other answer sets it. A
// missing cell counts as unchecked and offers 1.
void CZRGridControlState::ToggleCheckBox(int32_t row, int32_t column) {
    const CZRGridControlColumnHeader* header = Grid().GetColumnHeaderAt(column);
    if (IsHeaderRow(row) || !header || !header->IsCheckBoxColumn()) {
        return;
    }
    CZRGridControlCell* cell = CellAt(row, column);
    CZRGridCellPressInfo record{row, column, g_pointer.press_x, g_pointer.press_y};
    const int32_t checked =
        Grid().NotifyRecord(kNotifyCheckBox, &record, cell && cell->IsChecked() ? 0 : 1);
    // A listener may have removed the row; look the cell up again.
    if (CZRGridControlCell* now = CellAt(row, column)) {
        now->SetFlags(kCellChecked, checked != 0);
    }
}

void CZRGridControlState::RemoveToolTip() {
    if (IZRToolTipController* tips = GetToolTipController()) {
        tips->RemoveToolTip(&Grid());
    }
}

int32_t CZRGridControlState::PassMove(uint32_t flags, double x, double y) {
    // The state is looked up now, so this must follow SetState to reach the new one. After a
    // return to idle, the move repeats the divider test, and the pointer can pass straight from
    // one divider state to another.
    return Manager().GetCurrentState()->OnMouseMove(flags, x, y);
}

void CZRGridControlState::SelectFocusAlone(int32_t row, int32_t column) {
    CZRGridControlCustom& grid = Grid();
    const auto& ranges = grid.GetRanges();
    // True when clearing and refocusing would change nothing. There must be a single range of one
    // row, its kind must match the row or cell mode, and the focus must be on the cell. With cell
    // mode and focus (4, 2), a range covering just (4, 2) passes, while one reaching (5, 2) does
    // not. Columns are not compared for a whole-row range.
    const bool alone = !grid.IsAllSelected() && ranges.size() == 1 && ranges[0].first_row == row &&
                       ranges[0].last_row == row && ranges[0].cell_range == !grid.IsRowMode() &&
                       (!ranges[0].cell_range ||
                        (ranges[0].first_column == column && ranges[0].last_column == column)) &&
                       grid.GetFocusCell() == std::make_pair(row, column);
    if (alone) {
        return;
    }
    grid.ClearSelection();
    grid.SetFocusCell(row, column, false, true);
}

int32_t CZRGridControlState::HitTestDivider(double x, double y, int32_t kind) {
    CZRGridPointerState& p = g_pointer;
    // Cleared before any return, so a result of 0 leaves HasCell1 false and no cell of an earlier
    // test can be resized by mistake.
    p.ClearDividerCells();
    CZRGridControlCustom& grid = Grid();
    if (grid.GetEditor()) {
        return 0;
    }
    const auto [r, c] = grid.CellFromPoint(x, y, true);
    const int32_t row_count = grid.GetRowCount();
    CZRRect rect;
    if (grid.IsCellInGrid(r, c) && grid.GetCellRect(r, c, rect, true)) {
        // For kinds other than 0 the margin is half the cell, so with kind 2 each point of the
        // cell is within reach of its left or right edge. The left edge is tested first and wins
        // at the exact middle.
        const double h_margin = kind == 0 ? kDividerMargin : (rect.right - rect.left) / 2.0;
        const double v_margin = kind == 0 ? kDividerMargin : (rect.bottom - rect.top) / 2.0;
        const double dl = x - rect.left;
        const double dr = rect.right - x;
        const double dt = y - rect.top;
        const double db = rect.bottom - y;
        int32_t r1 = r;
        int32_t c1 = c;
        int32_t r2 = r;
        int32_t c2 = c;
        int32_t result = 1;
        // A hover hit needs this edge to be strictly nearer than the top and bottom ones. At 2
        // from the left and 2 from the top neither edge wins, and the corner counts as inside the
        // cell.
        if (dl <= h_margin && ((dl < dt && dl < db) || kind == 2)) {
            // The divider belongs to the column on its left, so cell 1 moves to the previous
            // column. Just right of the edge between columns 3 and 4, the point is in 4 but cell 1
            // is in 3. Just left of that edge, cell 1 is in 3 already.
            c1 = grid.GetPreviousColumn(c, true, false);
            result = 2;
        } else if (dr <= h_margin && ((dr < dt && dr < db) || kind == 2)) {
            c2 = grid.GetNextColumn(c, true);
            result = 2;
        } else if (dt <= v_margin && ((dt < dl && dt < dr) || kind == 3)) {
            r1 = r - 1;
            result = 3;
        } else if (db <= v_margin && ((db < dl && db < dr) || kind == 3)) {
            // Below the last row there is no neighbour, and -1 makes CellAt fail so that cell 2
            // stays unset.
            r2 = r + 1 < row_count ? r + 1 : -1;
            result = 3;
        }
        // Cell 1 is left at -1 when no cell object lies there, yet the result may still be 2 or 3.
        // Callers therefore test HasCell1 besides the result. For result 1, cell 1 is the cell
        // under the point.
        if (CellAt(r1, c1)) {
            p.cell1_row = r1;
            p.cell1_column = c1;
        }
        if (result != 1 && CellAt(r2, c2)) {
            p.cell2_row = r2;
            p.cell2_column = c2;
        }
        return result;
    }
    if (r < 0 && c >= 0 && row_count > 0) {
        // Below the last row: its bottom divider.
        if (kind == 0 && y > grid.GetTotalHeight() + kDividerMargin) {
            return 0;
        }
        if (!CellAt(row_count - 1, c)) {
            return 0;
        }
        p.cell1_row = row_count - 1;
        p.cell1_column = c;
        return 3;
    }
    if (c < 0 && r >= 0 && grid.GetShownColumnCount() > 0) {
        // Right of the last column: its right divider.
        if (kind == 0 && x > grid.GetTotalWidth() + kDividerMargin) {
            return 0;
        }
        const int32_t last = grid.GetShownColumnCount() - 1;
        if (!CellAt(r, last)) {
            return 0;
        }
        p.cell1_row = r;
        p.cell1_column = last;
        return 2;
    }
    return 0;
}

int32_t CZRGridControlState::OnRButtonDown(uint32_t flags, double x, double y) {
    CZRGridControlCustom& grid = Grid();
    // Gives the view the input focus. The qualification is needed because the grid's own SetFocus,
    // which takes a row and a column, hides the one of CZRView.
    grid.CZRView::SetFocus();
    RecordPress(x, y);
    CommitEdit();
    const int32_t row = g_pointer.press_row;
    const int32_t column = g_pointer.press_column;
    // A press on a selected cell leaves selection and focus alone, so a right click can apply to
    // everything selected. Elsewhere the selection shrinks to the pressed cell, or to nothing
    // outside the grid.
    if (!grid.IsCellSelected(row, column)) {
        grid.ClearSelection();
        if (IsPressValid()) {
            if (grid.GetFocusCell() != std::make_pair(row, column)) {
                grid.SetFocusCell(row, column, false, true);
            }
        } else {
            grid.SetFocus(-1, -1, false);
        }
    }
    grid.InvalidateAll();
    RecordLast(x, y);
    return 1;
}

int32_t CZRGridControlState::OnRButtonUp(uint32_t flags, double x, double y) {
    CZRGridControlCustom& grid = Grid();
    auto cell = grid.CellFromPoint(x, y, true);
    if (!grid.IsCellInGrid(cell.first, cell.second)) {
        // Turns a half hit, such as a valid column below the last row, into no cell at all, so
        // listeners do not get a mixed pair.
        cell = {-1, -1};
    }
    CZRGridCellHitInfo hit{cell.first, cell.second, static_cast<int32_t>(flags), x, y};
    RecordLast(x, y);
    grid.NotifyRecord(kNotifyRightClick, &hit, 0);
    return 1;
}

// --- idle --------------------------------------------------------------------------------------

bool CZRGridControlStateNothing::OnEnter() {
    // Forgetting the row makes the first move after a return to idle announce its row again, even
    // if it is the same one as before.
    hover_row_ = -1;
    return true;
}

int32_t CZRGridControlStateNothing::OnMouseMove(uint32_t flags, double x, double y) {
    CZRGridControlCustom& grid = Grid();
    CZRGridPointerState& p = Pointer();
    // The over-text state reads the cell under the last point as it enters.
    RecordLast(x, y);
    const int32_t hit = HitTestDivider(x, y, 0);
    p.last_hit = hit;
    // Text hovering is tried only for a selected cell, and so comes before the divider and
    // row-hover work.
    if (hit == 1 && p.HasCell1() && grid.IsCellSelected(p.cell1_row, p.cell1_column)) {
        CZRRect rect;
        CZRGridControlCell* cell = nullptr;
        if (grid.CanEditCell(p.cell1_row, p.cell1_column, rect, cell)) {
            // CanEditCell fills the rectangle in window coordinates, while x and y are view
            // coordinates. Without the conversion the test would miss in a scrolled grid.
            grid.WindowRectToView(rect);
            if (rect.ContainsPoint(x, y) &&
                Manager().SetState(CZRGridControlStateManager::kOverText)) {
                // Returns only when the over-text state accepted. On a refusal idle stays current
                // and the row hover below is still handled.
                return 1;
            }
        }
    }
    if ((hit == 2 || hit == 3) && p.HasCell1()) {
        const CZRGridControlCustomProp* options = grid.GetOptions();
        CZRPoint window(x, y);
        grid.ViewToWindow(window);
        // Both comparisons must hold, so only the scrolling body is excluded. With fixed rows 24
        // high and fixed columns 40 wide, (200, 10) still reaches the divider and (200, 100)
        // returns here.
        if (options && options->dividers_in_headers_only &&
            window.x > grid.GetFixedColumnsWidth() && window.y > grid.GetFixedRowsHeight()) {
            return 1;
        }
        if (hit == 2) {
            const CZRGridControlColumnHeader* header = grid.GetColumnHeaderAt(p.cell1_column);
            if (header && header->IsResizable()) {
                Manager().SetState(CZRGridControlStateManager::kColDivide);
            }
        } else {
            const CZRGridControlRow* row = grid.GetShownRow(p.cell1_row);
            if (row && row->IsResizable() && options && options->rows_resizable &&
                !IsHeaderRow(p.cell1_row)) {
                Manager().SetState(CZRGridControlStateManager::kRowDivide);
            }
        }
    }
    // This runs even when a divider state has just been entered. The hovered row is taken from
    // cell 1, so just below a row divider it is the row above.
    const CZRGridControlRow* row = p.HasCell1() ? grid.GetShownRow(p.cell1_row) : nullptr;
    if (row) {
        // Compares the row's own index, not its shown position, and notifies once per change of
        // row. Leaving all rows resets the memory and takes the tool tip away without a
        // notification.
        if (row->GetRowIndex() != hover_row_) {
            RemoveToolTip();
            hover_row_ = row->GetRowIndex();
            grid.Notify(kNotifyRowHover, hover_row_);
        }
    } else if (hover_row_ >= 0) {
        hover_row_ = -1;
        RemoveToolTip();
    }
    return 1;
}

int32_t CZRGridControlStateNothing::OnLButtonDown(uint32_t flags, double x, double y) {
    CZRGridControlCustom& grid = Grid();
    CZRGridPointerState& p = Pointer();
    grid.CZRView::SetFocus();
    RecordPress(x, y);
    RecordLast(x, y);
    CommitEdit();
    const int32_t row = p.press_row;
    const int32_t column = p.press_column;
    if (!IsPressValid()) {
        grid.ClearSelection();
    } else {
        ToggleCheckBox(row, column);
        // Read before the selection changes below, because the old focus cell is the anchor of a
        // Shift range.
        const auto focus = grid.GetFocusCell();
        const bool shift = (flags & kShift) != 0;
        const bool ctrl = (flags & kCtrl) != 0;
        // A plain press on a row that is already selected keeps the selection for now, in case a
        // drag follows. A release without a drag reduces it to the pressed cell in the pressed
        // state.
        if (!grid.IsRowSelected(row) && !shift && !ctrl) {
            grid.ClearSelection();
        }
        if (focus == std::make_pair(row, column) || !shift) {
            if (grid.IsRowSelected(row) && ctrl) {
                // Ctrl takes a selected row out of the selection.
                std::vector<int32_t> rows;
                // The rows are copied out before the selection is cleared, and all but the pressed
                // one are added back. With rows 2, 3 and 5 selected, Ctrl on row 3 leaves 2 and 5.
                grid.GetSelectedRows(rows);
                grid.ClearSelection();
                for (int32_t other : rows) {
                    if (other != row) {
                        CZRGridSelectionRange range{other, 0, other, 0, true};
                        grid.AddRange(range);
                    }
                }
            } else {
                grid.SetFocusCell(row, column, false, true);
            }
        } else if (focus.first > 0 && focus.second > 0) {
            // The range runs from the old focus cell to the pressed one: focus (3, 1) and a Shift
            // press on (6, 2) give (3, 1) to (6, 2). The focus then moves to (6, 2).
            grid.ClearSelection();
            CZRGridSelectionRange range{focus.first, focus.second, row, column, true};
            grid.AddRange(range);
            grid.SetFocusCell(row, column, false, true);
        } else {
            grid.SetFocus(row, column, false);
        }
        CZRRect rect;
        bool toggled = false;
        if (grid.GetCellRect(row, column, rect, true)) {
            toggled = grid.HitTreeButton(static_cast<int32_t>(flags), x, y, rect);
        }
        if (toggled) {
            CZRGridCellHitInfo hit{row, column, static_cast<int32_t>(flags), x, y};
            // A zero answer leaves the grid idle, so the coming release neither sorts nor
            // reselects and a move cannot start a drag. A nonzero answer treats the press like one
            // on the rest of the cell.
            if (grid.NotifyRecord(kNotifyTreeButton, &hit, 0) != 0) {
                Manager().SetState(CZRGridControlStateManager::kMouseDown);
            }
        } else {
            Manager().SetState(CZRGridControlStateManager::kMouseDown);
        }
    }
    // Ends the lock the manager took before calling this handler. A return added above this point
    // would leave that lock in place.
    grid.Unlock();
    grid.FlushNotification();
    grid.InvalidateAll();
    return 1;
}

int32_t CZRGridControlStateNothing::OnLButtonUp(uint32_t, double x, double y) {
    RecordLast(x, y);
    return 1;
}

int32_t CZRGridControlStateNothing::OnRButtonDown(uint32_t flags, double x, double y) {
    CZRGridControlCustom& grid = Grid();
    grid.CZRView::SetFocus();
    RecordPress(x, y);
    CommitEdit();
    const int32_t row = Pointer().press_row;
    const int32_t column = Pointer().press_column;
    // Unlike the base handler, this one asks whether the row is selected, not the cell, and then
    // moves the focus to the pressed cell. It also releases the manager's lock itself.
    if (grid.IsRowSelected(row)) {
        grid.SetFocusCell(row, column, false, true);
    } else {
        grid.ClearSelection();
        if (!IsPressValid()) {
            grid.SetFocus(-1, -1, false);
        } else {
            ToggleCheckBox(row, column);
            // Focusing the cell selects it; adding its range as well would list it twice.
            grid.SetFocusCell(row, column, false, true);
        }
    }
    grid.Unlock();
    grid.FlushNotification();
    grid.InvalidateAll();
    RecordLast(x, y);
    return 1;
}

int32_t CZRGridControlStateNothing::OnLButtonDblClk(uint32_t flags, double x, double y) {
    CZRGridControlCustom& grid = Grid();
    RecordLast(x, y);
    RecordPress(x, y);
    CommitEdit();
    if (!(flags & kCtrl)) {
        grid.ClearSelection();
    }
    int32_t row = Pointer().press_row;
    int32_t column = Pointer().press_column;
    const bool valid = IsPressValid();
    // A double click outside the cells takes the focus to (-1, -1), so no cell keeps it.
    if (!valid) {
        row = -1;
        column = -1;
    }
    const auto focus = grid.GetFocusCell();
    // With any modifier held the focus stays and nothing is announced, although the selection has
    // been cleared above unless Ctrl was down.
    if ((flags & kModifiers) == 0) {
        if (focus != std::make_pair(row, column)) {
            grid.SetFocusCell(row, column, false, true);
        }
        CZRRect rect;
        if (valid && grid.GetCellRect(row, column, rect, true) &&
            grid.HitTreeButton(0, x, y, rect)) {
            CZRGridCellHitInfo hit{row, column, 0, x, y};
            grid.NotifyRecord(kNotifyDoubleClick, &hit, 0);
        }
    }
    return 1;
}

// --- dividers and sizing -----------------------------------------------------------------------

int32_t CZRGridControlStateRowDivide::OnMouseMove(uint32_t flags, double x, double y) {
    CZRGridPointerState& p = Pointer();
    const int32_t hit = HitTestDivider(x, y, 0);
    p.last_hit = hit;
    RecordLast(x, y);
    // Stays while the pointer is on a row divider of a data row. Otherwise the same move is given
    // to idle, which can enter the column divider state or report the hovered row without waiting
    // for another event.
    if (hit == 3 && p.HasCell1() && !IsHeaderRow(p.cell1_row)) {
        return 1;
    }
    Manager().SetState(CZRGridControlStateManager::kNothing);
    return PassMove(flags, x, y);
}

int32_t CZRGridControlStateRowDivide::OnLButtonDown(uint32_t flags, double x, double y) {
    CZRGridPointerState& p = Pointer();
    RecordPress(x, y);
    RecordLast(x, y);
    if (!IsPressValid()) {
        // Just below the last row no cell is under the point: size the row above it.
        if (HitTestDivider(x, y, 0) != 3 || !p.HasCell1()) {
            return 0;
        }
        p.press_row = p.cell1_row;
        p.press_column = p.cell1_column;
    } else {
        CZRRect rect;
        // A divider can be grabbed from either side, but it sizes the row above. With the top of
        // row 5 at 100, a press at 102 makes press_row 4, while a press at 98 is in row 4 already.
        if (Grid().GetCellRect(p.press_row, p.press_column, rect, true) &&
            y - rect.top <= kDividerMargin) {
            p.press_row = p.press_row - 1;
        }
    }
    // Must come after press_row is corrected, because entering the sizing state reads the band of
    // that row.
    Manager().SetState(CZRGridControlStateManager::kRowSizing);
    return 1;
}

CZRRect CZRGridControlStateSizing::Across(const CZRRect& client, double from, double to) const {
    // `from` and `to` run along the sized direction, and the client rectangle supplies the full
    // extent across it. This lets rows and columns share the sizing code.
    return rows_ ? CZRRect(client.left, from, client.right, to)
                 : CZRRect(from, client.top, to, client.bottom);
}

bool CZRGridControlStateSizing::OnEnter() {
    CZRRect band;
    // Without a band there is nothing to size and the state is refused, so the divider state stays
    // current.
    if (!GetBand(band)) {
        return false;
    }
    // The minimum is kept as a coordinate, not as a size. For a column starting at 120 with a
    // least width of 10 it is 130, and a pointer at 124 puts the line at 130. The last point has
    // to be recorded before this state is entered.
    minimum_ = Start(band) + GetMinimumSize();
    current_ = std::max(minimum_, Along(Pointer().last_x, Pointer().last_y));
    Grid().InvalidateAll();
    return true;
}

int32_t CZRGridControlStateSizing::OnMouseMove(uint32_t, double x, double y) {
    CZRGridControlCustom& grid = Grid();
    CommitEdit();
    const double next = std::max(minimum_, Along(x, y));
    if (next != current_) {
        const CZRRect client = grid.GetVisibleViewRect();
        // Both the old and the new place of the line are repainted, or a trail would remain. The
        // strip from -1 to +3 covers the line, 2 thick, with a margin of 1 on either side.
        grid.InvalidateViewRect(Across(client, current_ - 1, current_ + 3));
        current_ = next;
        grid.InvalidateViewRect(Across(client, current_ - 1, current_ + 3));
    }
    RecordLast(x, y);
    return 1;
}

int32_t CZRGridControlStateSizing::OnLButtonUp(uint32_t flags, double x, double y) {
    Grid().InvalidateAll();
    // The release point is limited in the same way as during the move, so the edge cannot end up
    // short of the minimum. Resizing comes before the return to idle, whose hit test should see
    // the new layout.
    Resize(std::max(minimum_, Along(x, y)));
    RecordLast(x, y);
    Manager().SetState(CZRGridControlStateManager::kNothing);
    return PassMove(flags, x, y);
}

void CZRGridControlStateSizing::DrawFeedback(IKVGraphics* graphics) {
    CZRGridControlCustom& grid = Grid();
    const CZRRect client = grid.GetVisibleViewRect();
    const CKVBrush brush = FeedbackBrush(grid);
    FillBand(graphics, brush, Across(client, current_, current_ + 2));
    CZRRect band;
    if (GetBand(band)) {
        // The band shows only below (right of) the fixed rows (columns).
        const double fixed = rows_ ? grid.GetFixedRowsHeight() : grid.GetFixedColumnsWidth();
        // With the band starting at -30, the client at 0 and 40 of fixed columns, filling starts
        // at 40. A band that ends at 35 lies wholly behind them and is not drawn.
        const double start = std::max(Start(band), Start(client) + fixed);
        if (End(band) > start) {
            FillBand(graphics, brush, Across(client, start, End(band)));
        }
    }
}

bool CZRGridControlStateRowSizing::GetBand(CZRRect& band) {
    // Rows are sized by the press cell and columns by divider cell 1, so each divider state has to
    // leave its own one set.
    return Grid().GetRowRect(Pointer().press_row, band);
}

double CZRGridControlStateRowSizing::GetMinimumSize() const {
    return Grid().GetDefaultRowHeight();
}

void CZRGridControlStateRowSizing::Resize(double edge) {
    CZRGridControlCustom& grid = Grid();
    const CZRGridPointerState& p = Pointer();
    double left = 0.0;
    double top = 0.0;
    CZRGridControlRow* row = grid.GetShownRow(p.press_row);
    // The row is what matters here, so a press without a column falls back to column 0 to find the
    // row's top.
    if (row && grid.GetCellOrigin(p.press_row, std::max(p.press_column, 0), left, top, false)) {
        // `edge` is a position, so the height is its distance from the row's top: a top of 100 and
        // an edge of 130 give 30. An unchanged height causes neither an update nor a notification.
        const double height = edge - top;
        if (height != row->GetHeight()) {
            grid.BeginUpdate();
            row->SetHeight(height);
            grid.EndUpdate();
            grid.Notify(kNotifyRowResized, p.press_row);
        }
    }
}

int32_t CZRGridControlStateColDivide::OnMouseMove(uint32_t flags, double x, double y) {
    CZRGridPointerState& p = Pointer();
    const int32_t hit = HitTestDivider(x, y, 0);
    p.last_hit = hit;
    RecordLast(x, y);
    // Header rows are accepted here, unlike on row dividers, because a column can be sized from
    // its header.
    if (hit == 2 && p.HasCell1()) {
        return 1;
    }
    Manager().SetState(CZRGridControlStateManager::kNothing);
    return PassMove(flags, x, y);
}

// The press cell is not recorded. Column sizing works on cell 1 from the last hover test, which
// stays as it is because the sizing moves do not test for dividers again.
int32_t CZRGridControlStateColDivide::OnLButtonDown(uint32_t, double x, double y) {
    RecordLast(x, y);
    Manager().SetState(CZRGridControlStateManager::kColSizing);
    return 1;
}

bool CZRGridControlStateColSizing::OnEnter() {
    // Cell 1 is checked first because the band is looked up by its column, and -1 names none.
    return Pointer().HasCell1() && CZRGridControlStateSizing::OnEnter();
}

bool CZRGridControlStateColSizing::GetBand(CZRRect& band) {
    return Grid().GetColumnRect(Pointer().cell1_column, band);
}

double CZRGridControlStateColSizing::GetMinimumSize() const {
    return kMinColumnWidth;
}

void CZRGridControlStateColSizing::Resize(double edge) {
    CZRGridControlCustom& grid = Grid();
    const CZRGridPointerState& p = Pointer();
    double left = 0.0;
    double top = 0.0;
    CZRGridControlColumnHeader* header = grid.GetColumnHeaderAt(p.cell1_column);
    if (header && grid.GetCellOrigin(std::max(p.cell1_row, 0), p.cell1_column, left, top, false)) {
        const double width = edge - left;
        if (width != header->GetWidth()) {
            grid.BeginUpdate();
            header->SetWidth(width);
            grid.EndUpdate();
            // Reports the header's own index and not the display position, whereas the row
            // notification gives the shown row.
            grid.Notify(kNotifyColumnWidthFitted, header->GetIndex());
        }
    }
}

int32_t CZRGridControlStateColSizing::OnLButtonDown(uint32_t, double x, double y) {
    RecordLast(x, y);
    return 1;
}

void CZRGridControlStateColSizing::DrawFeedback(IKVGraphics* graphics) {
    CZRGridControlCustom& grid = Grid();
    // The dashed variant replaces both the solid line and the shaded band of the base class.
    if (!grid.IsDashedSizingLine()) {
        CZRGridControlStateSizing::DrawFeedback(graphics);
        return;
    }
    const CZRRect client = grid.GetVisibleViewRect();
    // The pen keeps its default settings when the grid has no style manager or no default style.
    CKVPen pen;
    if (CZRGridControlStyleManager* styles = grid.GetStyleManager()) {
        if (CZRGridControlStyle* style = styles->GetDefaultStyle()) {
            style->MakePen(pen, 1, 4, 3, false);
        }
    }
    graphics->BeginPath();
    graphics->AddLine(GetLine(), client.top, GetLine(), client.bottom);
    graphics->StrokePath(pen);
}

// --- pressed and range selection ---------------------------------------------------------------

bool CZRGridControlStateMouseDown::OnEnter() {
    const CZRGridPointerState& p = Pointer();
    // Refuses a press that has no cell object, and idle then stays current.
    return p.press_row >= 0 && p.press_column >= 0 && CellAt(p.press_row, p.press_column);
}

int32_t CZRGridControlStateMouseDown::OnMouseMove(uint32_t flags, double x, double y) {
    CZRGridControlCustom& grid = Grid();
    CZRGridPointerState& p = Pointer();
    const double dx = x - p.press_x;
    const double dy = y - p.press_y;
    RecordLast(x, y);
    // Compares squares, so no root is needed. A move of (3, 3) gives 18, below 25, and is still a
    // click; (3, 4) gives 25 and starts a drag.
    if (dx * dx + dy * dy <
        CZRGridControlStateManager::kDragDistance * CZRGridControlStateManager::kDragDistance) {
        return 1;
    }
    CZRGridCellPressInfo record{p.press_row, p.press_column, x, y};
    // The answer picks the drag: 2 is the application's own, 3 moves the row, and 1 lets the
    // pressed place decide. With one header row and one fixed column, (0, 3) moves a column, (5,
    // 0) moves a row, (5, 3) selects a range, and the corner (0, 0) goes back to idle.
    const int32_t answer = grid.NotifyRecord(kNotifyDragStart, &record, 1);
    const bool header = IsHeaderRow(p.press_row);
    const bool fixed = p.press_column < grid.GetFixedColumnCount();
    bool reselect = false;
    if (answer == 2) {
        Manager().SetState(CZRGridControlStateManager::kDragUser);
        return 1;
    }
    if (answer == 3 && !header) {
        Manager().SetState(CZRGridControlStateManager::kDragRow);
        return 1;
    }
    if (answer == 1 && header && !fixed) {
        Manager().SetState(CZRGridControlStateManager::kDragColumn);
        return 1;
    }
    if (answer == 1 && !header && fixed) {
        Manager().SetState(CZRGridControlStateManager::kDragRow);
        return 1;
    }
    int32_t result = 1;
    if (answer == 1 && !header) {
        Manager().SetState(CZRGridControlStateManager::kSelectCell);
        reselect = true;
    } else {
        // Reached by the fixed header corner, by a row move asked for on a header, and by any
        // other answer. The selection is reduced to the focus cell only when the answer was 1.
        Manager().SetState(CZRGridControlStateManager::kNothing);
        reselect = answer == 1;
        result = PassMove(flags, x, y);
    }
    const auto focus = grid.GetFocusCell();
    if (reselect && !(flags & (kShift | kCtrl)) && grid.IsCellInGrid(focus.first, focus.second)) {
        SelectFocusAlone(focus.first, focus.second);
    }
    return result;
}

int32_t CZRGridControlStateMouseDown::OnLButtonUp(uint32_t flags, double x, double y) {
    CZRGridControlCustom& grid = Grid();
    CZRGridPointerState& p = Pointer();
    RecordLast(x, y);
    if (IsHeaderRow(p.press_row)) {
        int32_t column = grid.GetColumnAt(p.press_column);
        CZRRowsComparator* comparator = grid.GetRowsComparator();
        // A column the comparator cannot sort by is passed on as -1. Without a comparator the
        // column goes through as it is.
        if (comparator && !comparator->CanSortBy(column)) {
            column = -1;
        }
        // OnSortClick is called on CZRGridControl, so a grid of another kind ignores the header
        // click.
        if (auto* tree = dynamic_cast<CZRGridControl*>(&grid)) {
            tree->OnSortClick(column);
        }
    }
    if (flags & (kShift | kCtrl)) {
        grid.SetRowMode(!grid.IsRowSelected(p.press_row));
    } else {
        // A click without a drag ends here with the pressed cell alone, which also drops the other
        // rows that the press had kept selected.
        SelectFocusAlone(p.press_row, p.press_column);
    }
    Manager().SetState(CZRGridControlStateManager::kNothing);
    return PassMove(flags, x, y);
}

bool CZRGridControlStateSelectCell::OnEnter() {
    // No cell has these indices, so the first move over any cell builds a range.
    last_row_ = -1;
    last_column_ = -1;
    return true;
}

int32_t CZRGridControlStateSelectCell::OnMouseMove(uint32_t, double x, double y) {
    CZRGridControlCustom& grid = Grid();
    const auto [row, column] = grid.CellFromPoint(x, y, true);
    // Moves within one cell do not rebuild the range, and outside the grid the last range stays.
    if (grid.IsCellInGrid(row, column) && (row != last_row_ || column != last_column_)) {
        // Each new range replaces the one before, so the selection can shrink as well as grow. It
        // stays anchored at the press cell: from (2, 1), moving to (4, 3) and back to (3, 2)
        // leaves (2, 1) to (3, 2).
        grid.ClearSelection();
        CZRGridSelectionRange range{Pointer().press_row, Pointer().press_column, row, column, true};
        grid.AddRange(range);
        grid.SetFocusCell(row, column, false, true);
        last_row_ = row;
        last_column_ = column;
    }
    RecordLast(x, y);
    return 1;
}

int32_t CZRGridControlStateSelectCell::OnLButtonUp(uint32_t flags, double x, double y) {
    RecordLast(x, y);
    Manager().SetState(CZRGridControlStateManager::kNothing);
    return PassMove(flags, x, y);
}

int32_t CZRGridControlStateSelectCell::OnLButtonDown(uint32_t, double x, double y) {
    RecordLast(x, y);
    return 1;
}

int32_t CZRGridControlStateSelectCell::OnMouseLeave(uint32_t, double x, double y) {
    RecordLast(x, y);
    // Leaving the view ends the gesture but keeps the range selected so far. The move is not
    // passed on as it is after a release, since the pointer is no longer over the grid.
    Manager().SetState(CZRGridControlStateManager::kNothing);
    return 1;
}
