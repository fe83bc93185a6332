// The mouse states that move things: columns, tree rows, application drags, and the state
// over the text of an editable cell.

#include <algorithm>

#include "ui/graphics/brush.h"
#include "ui/graphics/graphics.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_control_state_manager_p.h"

namespace hmp::grid {

namespace {

// Indentation of one tree level, as the tree column paints it.
constexpr double kIndent = 15.0;
// Half the width of a column move's target band (invalidated and painted).
constexpr double kTargetInvalidate = 4.0;
// Must not exceed kTargetInvalidate: the painted band of 6 lies within the invalidated 8, so
// moving the target leaves no stripes behind.
constexpr double kTargetPaint = 3.0;
// Full height of the drop mark, half of it on each side of a row's bottom edge.
constexpr double kMarkHeight = 4.0;

}  // namespace

// --- column move -------------------------------------------------------------------------------

bool CZRGridControlStateDragColumn::OnEnter() {
    // Positions below the fixed column count belong to fixed columns, which cannot be dragged.
    if (Pointer().press_column < Grid().GetFixedColumnCount()) {
        return false;
    }
    Pointer().ClearDividerCells();
    Grid().InvalidateAll();
    return true;
}

// Covers the strip around the right edge of the cell1 column over the whole visible height, the
// place where DrawFeedback paints the target. Without a cell1 it does nothing, so it can be called
// before and after the target changes.
void CZRGridControlStateDragColumn::InvalidateTarget() {
    CZRGridControlCustom& grid = Grid();
    CZRRect band;
    if (Pointer().HasCell1() && grid.GetColumnRect(Pointer().cell1_column, band)) {
        const CZRRect client = grid.GetVisibleViewRect();
        grid.InvalidateViewRect(CZRRect(band.right - kTargetInvalidate, client.top,
                                        band.right + kTargetInvalidate, client.bottom));
    }
}

int32_t CZRGridControlStateDragColumn::OnMouseMove(uint32_t, double x, double y) {
    CZRGridPointerState& p = Pointer();
    // Runs before the hit test, while cell1 still names the old target, so that the old band gets
    // repainted.
    InvalidateTarget();
    RecordLast(x, y);
    const int32_t hit = HitTestDivider(x, y, 2);
    p.last_hit = hit;
    // The dividers on both sides of the dragged column would leave it where it is, so they are no
    // target. With press_column 4, a cell1_column of 3 or 4 is dropped, while 2 or 5 is kept and
    // its band invalidated.
    if (hit == 2 && p.HasCell1() && p.cell1_column != p.press_column &&
        p.cell1_column != p.press_column - 1) {
        InvalidateTarget();
    } else {
        p.ClearDividerCells();
    }
    return 0;
}

int32_t CZRGridControlStateDragColumn::OnLButtonUp(uint32_t flags, double x, double y) {
    CZRGridControlCustom& grid = Grid();
    const CZRGridPointerState& p = Pointer();
    grid.InvalidateAll();
    RecordLast(x, y);
    // No new hit test is made here: the drop goes to the target the last mouse move left in cell1,
    // and without one the column stays put.
    if (p.HasCell1()) {
        const int32_t column = grid.GetColumnAt(p.press_column);
        if (column >= 0) {
            grid.MoveColumn(column, p.cell1_column);
        }
    }
    Manager().SetState(CZRGridControlStateManager::kNothing);
    return PassMove(flags, x, y);
}

// Leaving cancels the drag: the state ends without a call to MoveColumn.
int32_t CZRGridControlStateDragColumn::OnMouseLeave(uint32_t, double x, double y) {
    RecordLast(x, y);
    Manager().SetState(CZRGridControlStateManager::kNothing);
    Grid().InvalidateAll();
    return 1;
}

void CZRGridControlStateDragColumn::DrawFeedback(IKVGraphics* graphics) {
    CZRGridControlCustom& grid = Grid();
    const CZRRect client = grid.GetVisibleViewRect();
    const CKVBrush brush = FeedbackBrush(grid);
    CZRRect band;
    if (Pointer().HasCell1() && grid.GetColumnRect(Pointer().cell1_column, band)) {
        FillBand(graphics, brush,
                 CZRRect(band.right - kTargetPaint, client.top, band.right + kTargetPaint,
                         client.bottom));
    }
    if (grid.GetColumnRect(Pointer().press_column, band)) {
        band.top = client.top;
        band.bottom = client.bottom;
        // Keeps the band of the dragged column off the fixed columns. With client.left 0 and a
        // fixed width of 50, a column from 20 to 80 is painted from 50 to 80, and one ending at 40
        // is not painted at all.
        band.left = std::max(band.left, client.left + grid.GetFixedColumnsWidth());
        if (band.right > band.left) {
            FillBand(graphics, brush, band);
        }
    }
}

// --- row move ----------------------------------------------------------------------------------

bool CZRGridControlStateDragRow::OnEnter() {
    // Turns the selected positions into row objects once, at the start of the drag; positions
    // without a row are skipped. The order of rows_ later decides the order in which the nodes are
    // placed.
    CZRGridControlCustom& grid = Grid();
    rows_.clear();
    std::vector<int32_t> selected;
    grid.GetSelectedRows(selected);
    for (int32_t position : selected) {
        if (CZRGridControlRow* row = grid.GetShownRow(position)) {
            rows_.push_back(row);
        }
    }
    target_ = nullptr;
    index_ = -1;
    mark_row_ = -1;
    Pointer().ClearDividerCells();
    grid.InvalidateAll();
    return true;
}

// Reads target_ and index_ as they stand, so both must be set before the call. A target_id of -1
// means no target.
CZRGridRowDropInfo CZRGridControlStateDragRow::MakeRecord() const {
    CZRGridRowDropInfo record;
    record.x = Pointer().last_x;
    record.y = Pointer().last_y;
    record.rows = rows_;
    record.index = index_;
    record.target_id = target_ ? target_->GetObjectID() : -1;
    return record;
}

// Finds the parent node and child index for a drop below the cell1 row. The row gives the place in
// the list, and the pointer's x chooses how deep the dropped rows are nested. Both members are
// cleared first, so each early return leaves no target.
bool CZRGridControlStateDragRow::ComputeTarget() {
    CZRGridControlCustom& grid = Grid();
    const CZRGridPointerState& p = Pointer();
    target_ = nullptr;
    index_ = -1;
    if (!p.HasCell1() || IsHeaderRow(p.cell1_row) ||
        (p.cell2_row >= 0 && IsHeaderRow(p.cell2_row)) || p.last_hit != 3) {
        return false;
    }
    auto* tree = dynamic_cast<CZRGridControl*>(&grid);
    if (!tree) {
        return false;
    }
    const int32_t r1 = p.cell1_row;
    CZRRect rect;
    if (!grid.GetCellRect(r1, grid.GetDisplayPosition(tree->GetTreeColumn()), rect, true)) {
        return false;
    }
    CZRGridControlNode* node = tree->GetNodeAtShownRow(r1);
    if (!node) {
        return false;
    }
    const int32_t depth = node->GetLevel();
    CZRGridControlNode* next =
        r1 + 1 < grid.GetRowCount() ? tree->GetNodeAtShownRow(r1 + 1) : nullptr;
    // The dropped rows may not sit shallower than the row that follows, or they would cut it off
    // from its parent. The deepest choice is a child of the node itself; after the last row every
    // level from 1 up is open.
    const int32_t lowest = next ? std::min(next->GetLevel(), depth + 1) : 1;
    CZRGridControlNode* target = nullptr;
    int32_t index = -1;
    // Takes the first level whose indentation ends right of the pointer. With rect.left 100, a
    // node at level 3 and the next at level 2, the levels run from 2 to 4: x 125 is below 130 and
    // gives level 2, x 140 gives level 3, and x 155 gives level 4, which makes the node itself the
    // parent.
    for (int32_t level = std::max(lowest, 1); level <= depth + 1; ++level) {
        if (p.last_x < rect.left + kIndent * level) {
            target = node;
            // Climbs to the nearest ancestor above the chosen level, which becomes the parent. For
            // level 2 from a node at level 3, it passes levels 3 and 2 and stops at 1.
            while (target && target->GetLevel() >= level) {
                target = target->GetParentNode();
            }
            if (!target) {
                return false;
            }
            // If the following row is a child of the target, the drop goes directly before it;
            // otherwise it goes after the target's last child.
            index = next && next->GetParentNode() == target ? next->GetIndexInParent()
                                                            : target->GetChildCount();
            break;
        }
    }
    // The pointer is right of every level's limit, so the rows become the first children of the
    // node.
    if (!target) {
        target = node;
        index = 0;
    }
    // A node cannot move into itself or its own subtree, so one such dragged row refuses the whole
    // drop.
    for (const CZRGridControlRow* row : rows_) {
        const CZRGridControlNode* dragged = tree->GetNodeOfRow(row);
        if (dragged && (dragged == target || target->IsDescendantOf(dragged))) {
            return false;
        }
    }
    // Stored before asking, because MakeRecord reads the members. An answer of 0 to
    // kNotifyDropTarget refuses the place and both are reset.
    target_ = target;
    index_ = index;
    CZRGridRowDropInfo record = MakeRecord();
    if (grid.NotifyRecord(kNotifyDropTarget, &record, 1) == 0) {
        target_ = nullptr;
        index_ = -1;
        return false;
    }
    return true;
}

void CZRGridControlStateDragRow::InvalidateMark(int32_t row) {
    if (row >= 0) {
        Grid().InvalidateRow(row, true);
        // The mark straddles the bottom edge of its row, so its lower half lies in the next row,
        // which needs repainting as well.
        if (row + 1 < Grid().GetRowCount()) {
            Grid().InvalidateRow(row + 1, true);
        }
    }
}

int32_t CZRGridControlStateDragRow::OnMouseMove(uint32_t, double x, double y) {
    CZRGridPointerState& p = Pointer();
    RecordLast(x, y);
    // ComputeTarget overwrites both members, so the old values are kept to tell whether the mark
    // has to move. Pointer moves that leave the target and index alone cause no repaint.
    const CZRGridControlNode* old_target = target_;
    const int32_t old_index = index_;
    p.last_hit = HitTestDivider(x, y, 3);
    if (!ComputeTarget()) {
        p.ClearDividerCells();
    }
    if (target_ != old_target || index_ != old_index) {
        // mark_row_ remembers where the mark was painted, since cell1 may already name another row
        // or have been cleared.
        InvalidateMark(mark_row_);
        mark_row_ = target_ ? p.cell1_row : -1;
        InvalidateMark(mark_row_);
    }
    return 1;
}

int32_t CZRGridControlStateDragRow::OnLButtonUp(uint32_t flags, double x, double y) {
    CZRGridControlCustom& grid = Grid();
    grid.InvalidateAll();
    RecordLast(x, y);
    if (target_ && index_ >= 0) {
        CZRGridRowDropInfo record = MakeRecord();
        auto* tree = dynamic_cast<CZRGridControl*>(&grid);
        // Only an answer of 0 lets the grid move the nodes itself. IsAlive is tested after the
        // notification, because the handler may have changed the tree.
        if (grid.NotifyRecord(kNotifyRowsDropped, &record, 0) == 0 && tree && target_->IsAlive()) {
            std::vector<CZRGridControlNode*> nodes;
            for (const CZRGridControlRow* row : rows_) {
                if (CZRGridControlNode* node = tree->GetNodeOfRow(row)) {
                    nodes.push_back(node);
                }
            }
            // A node whose ancestor moves too goes with it, not on its own.
            auto inside_another = [&nodes](const CZRGridControlNode* node) {
                return std::any_of(nodes.begin(), nodes.end(), [node](CZRGridControlNode* other) {
                    return other != node && node->IsDescendantOf(other);
                });
            };
            // Each moved node asks for the place after the one before: with index_ 2, three nodes
            // go to 2, 3 and 4 in the order of rows_. Skipped descendants use up no index.
            int32_t index = index_;
            grid.BeginUpdate();
            for (CZRGridControlNode* node : nodes) {
                if (!inside_another(node)) {
                    tree->MoveNode(node, target_, index++);
                }
            }
            grid.EndUpdate();
        }
    }
    target_ = nullptr;
    index_ = -1;
    rows_.clear();
    Manager().SetState(CZRGridControlStateManager::kNothing);
    return PassMove(flags, x, y);
}

// Leaving gives up the drag: no drop is announced and no node moves.
int32_t CZRGridControlStateDragRow::OnMouseLeave(uint32_t, double x, double y) {
    RecordLast(x, y);
    target_ = nullptr;
    index_ = -1;
    rows_.clear();
    Manager().SetState(CZRGridControlStateManager::kNothing);
    Grid().InvalidateAll();
    return 1;
}

void CZRGridControlStateDragRow::DrawFeedback(IKVGraphics* graphics) {
    CZRGridControlCustom& grid = Grid();
    const CZRGridPointerState& p = Pointer();
    const CZRRect client = grid.GetVisibleViewRect();
    const CKVBrush brush = FeedbackBrush(grid);
    CZRRect band;
    if (grid.GetRowRect(p.press_row, band)) {
        band.left = client.left;
        band.right = client.right;
        FillBand(graphics, brush, band);
    }
    auto* tree = dynamic_cast<CZRGridControl*>(&grid);
    CZRRect cell;
    if (target_ && tree && p.HasCell1() && grid.GetRowRect(p.cell1_row, band) &&
        grid.GetCellRect(p.cell1_row, grid.GetDisplayPosition(tree->GetTreeColumn()), cell, true)) {
        // Starts the mark at the indentation of the target's children, so its left end shows the
        // chosen depth: a target at level 1 with cell.left 100 gives 130.
        const double left = cell.left + kIndent * (target_->GetLevel() + 1);
        // The std::max keeps the width from going negative when the indentation starts beyond the
        // right edge of the view.
        FillBand(graphics, brush,
                 CZRRect(left, band.bottom - kMarkHeight / 2, std::max(left, client.right),
                         band.bottom + kMarkHeight / 2));
    }
}

// --- application drag --------------------------------------------------------------------------

int32_t CZRGridControlStateDragUser::OnMouseMove(uint32_t, double x, double y) {
    RecordLast(x, y);
    const CZRGridPointerState& p = Pointer();
    // Moves and painting share kNotifyUserDrag; the null graphics tells the handler that this call
    // is a move and there is nothing to draw on.
    CZRGridUserDragInfo record{p.press_row, p.press_column, nullptr, p.last_x, p.last_y};
    Grid().NotifyRecord(kNotifyUserDrag, &record, 0);
    return 0;
}

void CZRGridControlStateDragUser::DrawFeedback(IKVGraphics* graphics) {
    const CZRGridPointerState& p = Pointer();
    CZRGridUserDragInfo record{p.press_row, p.press_column, graphics, p.last_x, p.last_y};
    Grid().NotifyRecord(kNotifyUserDrag, &record, 0);
}

int32_t CZRGridControlStateDragUser::OnLButtonUp(uint32_t, double x, double y) {
    RecordLast(x, y);
    const CZRGridPointerState& p = Pointer();
    CZRGridUserDragInfo record{p.press_row, p.press_column, nullptr, p.last_x, p.last_y};
    // The drop has its own notification, sent while this state is still the current one.
    Grid().NotifyRecord(kNotifyUserDrop, &record, 0);
    Manager().SetState(CZRGridControlStateManager::kNothing);
    return 1;
}

// --- over the text of an editable cell ---------------------------------------------------------

bool CZRGridControlStateOverText::OnEnter() {
    CZRGridControlCustom& grid = Grid();
    pressed_ = false;
    // The state is entered for the cell under the last recorded pointer position, and refused if
    // that cell is outside the grid or cannot be edited.
    const auto [row, column] = grid.CellFromPoint(Pointer().last_x, Pointer().last_y, true);
    CZRRect rect;
    CZRGridControlCell* cell = nullptr;
    if (!grid.IsCellInGrid(row, column) || !grid.CanEditCell(row, column, rect, cell)) {
        return false;
    }
    // The mouse handlers compare view coordinates, so the rectangle is converted once here before
    // it is kept for OnMouseMove.
    grid.WindowRectToView(rect);
    text_rect_ = rect;
    row_ = row;
    column_ = column;
    grid.Notify(kNotifyRowHover, row);
    return true;
}

int32_t CZRGridControlStateOverText::OnMouseMove(uint32_t flags, double x, double y) {
    CZRGridPointerState& p = Pointer();
    RecordLast(x, y);
    // A move after the press means this is no plain click. The press held back by OnLButtonDown is
    // replayed to the state that takes over, at the current position, so a drag or selection can
    // start from it.
    if (pressed_) {
        RemoveToolTip();
        Manager().SetState(CZRGridControlStateManager::kNothing);
        return Manager().GetCurrentState()->OnLButtonDown(flags, x, y);
    }
    p.last_hit = HitTestDivider(x, y, 0);
    // The state lasts only while the pointer is over the text of the cell it was entered for;
    // elsewhere the move is passed on after the change of state.
    if (p.last_hit == 1 && p.cell1_row == row_ && p.cell1_column == column_ &&
        text_rect_.ContainsPoint(x, y)) {
        return 1;
    }
    RemoveToolTip();
    Manager().SetState(CZRGridControlStateManager::kNothing);
    return PassMove(flags, x, y);
}

int32_t CZRGridControlStateOverText::OnLButtonDown(uint32_t flags, double x, double y) {
    // With any of the low three bits of flags set, the press is not taken as a click to edit but
    // goes straight to the state that follows.
    if (flags & 7) {
        RemoveToolTip();
        Manager().SetState(CZRGridControlStateManager::kNothing);
        return Manager().GetCurrentState()->OnLButtonDown(flags, x, y);
    }
    // The press is only noted here; whether it begins an edit or is handed on depends on whether a
    // release or a move comes next.
    pressed_ = true;
    RecordPress(x, y);
    RecordLast(x, y);
    return 1;
}

int32_t CZRGridControlStateOverText::OnLButtonUp(uint32_t, double x, double y) {
    CZRGridControlCustom& grid = Grid();
    const CZRGridPointerState& p = Pointer();
    RecordLast(x, y);
    RemoveToolTip();
    // The state is left before editing begins, so BeginEdit does not run with this state still
    // current. Focus and edit go to the cell of the press, with the release point passed along; a
    // release without a noted press only ends the state.
    Manager().SetState(CZRGridControlStateManager::kNothing);
    if (pressed_) {
        pressed_ = false;
        grid.SetFocusCell(p.press_row, p.press_column, true, true);
        grid.BeginEdit(p.press_row, p.press_column, 0, x, y);
    }
    return 1;
}

}  // namespace hmp::grid
