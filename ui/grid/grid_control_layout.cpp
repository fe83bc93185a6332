// The grid's layout: shown rows and column positions, lookups by position, and the tree
// grid's rebuild of its shown rows (tree order, or a flat sorted and filtered list).
//
// Rows are placed in ascending order, so the shown-row list is its own position index: a
// lookup is a binary search over the tops, and a rebuild appends without searching.

#include <algorithm>
#include <cmath>

#include "framework/services/numeric.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_kernel.h"

namespace {

// Width of one tree level. A node at level 2 has its button between 15 and 30 to the right of the
// cell's left edge.
constexpr double kIndent = 15.0;

// The result can be null. Callers test it before indexing and treat null as nothing marked, so
// without flags only a forced call does any work.
bool* FlagsOf(const CZRGridControlObject& object) {
    return object.GetLayoutFlags();
}

// Binary search over ascending starts: the entry at `at` (a start within 1e-6 counts), none
// past the end of the last entry.
template <class Entry, class StartOf, class ExtentOf>
int32_t FindAt(const std::vector<Entry>& entries, double at, StartOf start_of, ExtentOf extent_of) {
    if (entries.empty()) {
        return -1;
    }
    // Finds the first entry that starts at or after the position; the entry wanted is that one or
    // the one before it. With starts 0, 25 and 50, position 30 finds index 2 and answers 1, while
    // 25 finds index 1 and answers 1.
    const auto first_not_below = std::lower_bound(
        entries.begin(), entries.end(), at,
        [&start_of](const Entry& entry, double value) { return start_of(entry) < value; });
    if (first_not_below != entries.end()) {
        // Positions come from sums of doubles, so one a hair below a start must still count as
        // that entry and not as its neighbour before it.
        if (hmp::framework::NearlyEqual(start_of(*first_not_below), at)) {
            return static_cast<int32_t>(first_not_below - entries.begin());
        }
        if (first_not_below == entries.begin()) {
            return -1;
        }
        return static_cast<int32_t>(first_not_below - entries.begin()) - 1;
    }
    const Entry& last = entries.back();
    // No next start bounds the last entry, so its extent does. The end itself still belongs to it:
    // with start 50 and extent 25, position 75 answers the last entry and 76 answers -1.
    if (at > start_of(last) + extent_of(last)) {
        return -1;
    }
    return static_cast<int32_t>(entries.size()) - 1;
}

}  // namespace

const ClassID* CZRGridNotificationMessage::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRGridNotificationMessage);
}

// The message lives on the stack, so it is valid only during the broadcast. The return value is
// its second parameter as it stands afterwards; the callers below ignore it.
int32_t CZRGridControlCustom::Notify(int32_t code, int32_t param1, int32_t param2) {
    CZRGridNotificationMessage message(code, param1, param2, this);
    BroadcastMessage(&message);
    return message.GetParam2();
}

CZRGridControlRow* CZRGridControlCustom::GetShownRow(int32_t position) const {
    if (position < 0 || position >= static_cast<int32_t>(shown_rows_.size())) {
        return nullptr;
    }
    return shown_rows_[static_cast<size_t>(position)].row;
}

// Must run before the first PlaceRow of a rebuild. A row that is not placed again keeps position
// -1, which is how a hidden or filtered row is told from a shown one.
void CZRGridControlCustom::ClearShownRows() {
    if (rows_lost_) {
        // The old list was dropped unread: every row still held starts unplaced.
        for (CZRGridControlRow* row : all_rows_) {
            row->SetShownPosition(-1);
        }
        rows_lost_ = false;
    }
    // The list is the record of which rows hold a position, so they are reset before it is
    // emptied.
    for (const ShownRow& shown : shown_rows_) {
        shown.row->SetShownPosition(-1);
    }
    shown_rows_.clear();
    next_top_ = 0.0;
}

// The position is the list size before the append, and the top is the running sum of heights.
// Heights 25, 20 and 20 give tops 0, 25 and 45 and leave next_top_ at 65. Rows have to arrive in
// display order, because FindAt relies on ascending tops.
void CZRGridControlCustom::PlaceRow(CZRGridControlRow* row) {
    const double height = row->GetHeight();
    row->SetShownPosition(static_cast<int32_t>(shown_rows_.size()));
    shown_rows_.push_back(ShownRow{row, next_top_, height});
    next_top_ += height;
}

// Lays out just the held row, if there is one; the tree grid has its own version that adds the
// rows of the tree.
void CZRGridControlCustom::RebuildRows(bool force) {
    force = force || rows_lost_;
    // Collecting does not depend on the layout flag, so a dirty row list is refreshed even when
    // the method then returns early. It also has to precede ClearShownRows, which walks all_rows_
    // after a loss.
    if (AreRowsDirty() || force) {
        CollectRows();
    }
    bool* flags = FlagsOf(*this);
    if (!force && !(flags && flags[CZRGridControlContext::kRowsChanged])) {
        return;
    }
    ClearShownRows();
    if (CZRGridControlRow* header = GetHeldRow()) {
        PlaceRow(header);
    }
    // Cleared before the notification, so that a listener asking for an unforced rebuild returns
    // early and does not start the layout over.
    if (flags) {
        flags[CZRGridControlContext::kRowsChanged] = false;
    }
    UpdateScrollArea(true);
    Notify(hmp::grid::kNotifyRowsLaidOut);
}

void CZRGridControlCustom::LayoutColumns(bool force) {
    // The loss mark is folded into force and cleared at once; from here on force alone carries it.
    force = force || columns_lost_;
    columns_lost_ = false;
    bool* flags = FlagsOf(*this);
    if (!force && !(flags && flags[CZRGridControlContext::kColumnsChanged])) {
        return;
    }
    column_layout_.clear();
    double left = 0.0;
    for (int32_t position = 0; position < GetShownColumnCount(); ++position) {
        CZRGridControlColumnHeader* column = GetColumnHeaderAt(position);
        // A position without a column still gets an entry, of width 0, so that an index into
        // column_layout_ stays equal to the display position. ColumnAtX and GetCellOrigin turn
        // such an entry away.
        const double width = column ? column->GetStoredWidth() : 0.0;
        // Left edges are a running sum: widths 100, 50 and 80 give 0, 100 and 150.
        column_layout_.push_back(ShownColumn{column, left, width});
        left += width;
    }
    if (flags) {
        flags[CZRGridControlContext::kColumnsChanged] = false;
    }
}

void CZRGridControlCustom::UpdateScrollArea(bool force) {
    bool* flags = FlagsOf(*this);
    if (!force && !(flags && flags[CZRGridControlContext::kExtentChanged])) {
        return;
    }
    // The totals are read from the finished layouts, so rows and columns must be laid out before
    // this call or the area has the old size.
    OnScrollAreaChanged(CZRRect(0.0, 0.0, GetTotalWidth(), GetTotalHeight()));
    if (flags) {
        flags[CZRGridControlContext::kExtentChanged] = false;
    }
}

double CZRGridControlCustom::GetTotalWidth() const {
    // Entries lie end to end from 0, so the end of the last one is the total: left 150 and width
    // 80 give 230. Nothing needs summing.
    return column_layout_.empty() ? 0.0 : column_layout_.back().left + column_layout_.back().width;
}

double CZRGridControlCustom::GetTotalHeight() const {
    return shown_rows_.empty() ? 0.0 : shown_rows_.back().top + shown_rows_.back().height;
}

double CZRGridControlCustom::GetFixedRowsHeight() const {
    double height = 0.0;
    const auto& rows = GetAllRows();
    // A negative count is raised to 0 before the cast, since as a size_t it would turn into a huge
    // number and take in every row.
    const auto fixed =
        std::min<size_t>(static_cast<size_t>(std::max(GetFixedRowCount(), 0)), rows.size());
    for (size_t i = 0; i < fixed; ++i) {
        // The count runs over all rows, not just the shown ones, so a hidden fixed row uses up one
        // of the count but adds no height.
        if (rows[i]->IsVisible()) {
            height += rows[i]->GetHeight();
        }
    }
    return height;
}

double CZRGridControlCustom::GetFixedColumnsWidth() const {
    double width = 0.0;
    const auto fixed =
        std::min<size_t>(static_cast<size_t>(GetFixedColumnCount()), column_layout_.size());
    for (size_t i = 0; i < fixed; ++i) {
        width += column_layout_[i].width;
    }
    return width;
}

CZRGridControlRow* CZRGridControlCustom::RowAtY(double y, int32_t& position, bool raw) const {
    if (!raw) {
        const CZRRect visible = GetVisibleViewRect();
        // Fixed rows stay at the top of the view while the others scroll beneath them, so a point
        // in that band is moved back to layout coordinates. With the view scrolled to 200 and 25
        // of fixed rows, y 210 becomes 10 and finds the header, while y 230 is looked up
        // unchanged. With raw set, y is taken as a layout position already.
        if (y < visible.top + GetFixedRowsHeight()) {
            y -= visible.top;
        }
    }
    position = FindAt(
        shown_rows_, y, [](const ShownRow& r) { return r.top; },
        [](const ShownRow& r) { return r.height; });
    return position < 0 ? nullptr : shown_rows_[static_cast<size_t>(position)].row;
}

CZRGridControlColumnHeader* CZRGridControlCustom::ColumnAtX(double x, int32_t& position,
                                                            bool raw) const {
    if (!raw) {
        const CZRRect visible = GetVisibleViewRect();
        if (x <= visible.left + GetFixedColumnsWidth()) {
            x -= visible.left;
        }
    }
    position = FindAt(
        column_layout_, x, [](const ShownColumn& c) { return c.left; },
        [](const ShownColumn& c) { return c.width; });
    // An entry without a column counts as a miss, and the position is reset too, so that a null
    // result and -1 go together.
    if (position < 0 || !column_layout_[static_cast<size_t>(position)].column) {
        position = -1;
        return nullptr;
    }
    return column_layout_[static_cast<size_t>(position)].column;
}

std::pair<int32_t, int32_t> CZRGridControlCustom::CellFromPoint(double x, double y,
                                                                bool raw) const {
    int32_t row = -1;
    int32_t column = -1;
    // Both lookups convert for the fixed band whatever the raw argument says. Here raw only
    // decides whether fixed cells may be answered.
    RowAtY(y, row, false);
    ColumnAtX(x, column, false);
    if (raw) {
        return {row, column};
    }
    // A miss in either direction is -1 and so below any count of 0 or more, which makes this test
    // also turn a half hit into a full miss. The raw answer above can hold one -1 beside a valid
    // position, so its callers have to check both.
    if (row < GetFixedRowCount() || column < GetFixedColumnCount()) {
        return {-1, -1};
    }
    return {row, column};
}

bool CZRGridControlCustom::GetCellOrigin(int32_t row, int32_t column, double& x, double& y,
                                         bool raw) const {
    // Row and column are display positions. On a false answer x and y are left untouched.
    if (row < 0 || row >= static_cast<int32_t>(shown_rows_.size()) || column < 0 ||
        column >= static_cast<int32_t>(column_layout_.size()) ||
        !column_layout_[static_cast<size_t>(column)].column) {
        return false;
    }
    x = column_layout_[static_cast<size_t>(column)].left;
    y = shown_rows_[static_cast<size_t>(row)].top;
    if (!raw) {
        // The reverse of the shift in RowAtY and ColumnAtX: with the view scrolled to 200, a
        // header whose layout top is 0 is drawn at 200.
        const CZRRect visible = GetVisibleViewRect();
        if (column < GetFixedColumnCount()) {
            x += visible.left;
        }
        if (row < GetFixedRowCount()) {
            y += visible.top;
        }
    }
    return true;
}

// --- tree grid ---------------------------------------------------------------------------------

bool CZRGridControl::IsTreeActive() const {
    if (!IsTreeShown()) {
        return false;
    }
    // An active filter flattens the rows into a list, so there is no outline to show even when no
    // sort is on.
    CZRRowsComparator* comparator = GetRowsComparator();
    if (comparator && comparator->IsFilterActive()) {
        return false;
    }
    // Sort state 2 means unsorted. The outline also stays when the comparator is absent or cannot
    // sort by the column, because RebuildRows then keeps tree order too.
    return GetSortState() == 2 || !comparator || !comparator->CanSortBy(GetSortColumn());
}

int32_t CZRGridControl::GetDepthOfRow(const CZRGridControlRow* row) const {
    CZRGridControlNode* node = GetNodeOfRow(row);
    // A row without a node, such as the header, counts as depth 0.
    return node ? node->GetLevel() : 0;
}

void CZRGridControl::UpdateVisibility(CZRGridControlNode* node, bool visible) {
    if (!node) {
        return;
    }
    const bool tree_active = IsTreeActive();
    // Depth first without recursion: a deep outline must not exhaust the stack.
    std::vector<std::pair<CZRGridControlNode*, bool>> pending{{node, visible}};
    while (!pending.empty()) {
        auto [current, shown] = pending.back();
        pending.pop_back();
        if (CZRGridControlRow* row = current->GetHeldRow()) {
            row->SetVisible(shown);
        }
        // A hidden node hides its whole subtree, whatever is expanded inside it. Outside tree mode
        // the collapsed state is ignored, since a flat list has no button to open a node with.
        const bool below = shown && (current->IsExpanded() || !tree_active);
        for (const auto& child : current->GetChildren()) {
            if (CZRGridControlNode* next = child.Get(); next && next->IsAlive()) {
                pending.emplace_back(next, below);
            }
        }
    }
}

namespace {

// Rows of the tree below `from`, depth first in child order. With collapsed_too every row
// is collected; otherwise a collapsed node's subtree is left out. Rows of height 0 are never
// taken, though their children are.
void CollectTreeRows(CZRGridControlNode* from, bool collapsed_too,
                     std::vector<CZRGridControlRow*>& out) {
    std::vector<CZRGridControlNode*> pending;
    const auto push_children = [&pending](CZRGridControlNode* node) {
        const auto& children = node->GetChildren();
        // Pushed in reverse, because the stack gives back the last one first: children A, B, C go
        // in as C, B, A, so A comes out first and its own subtree is finished before B.
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            if (CZRGridControlNode* next = child->Get(); next && next->IsAlive()) {
                pending.push_back(next);
            }
        }
    };
    if (collapsed_too || from->IsExpanded()) {
        push_children(from);
    }
    size_t steps = 0;
    // Each node is one of the manager's objects, so an intact tree needs no more steps than there
    // are objects. A damaged tree whose links form a ring ends here instead of looping forever.
    const size_t bound =
        from->GetObjectManager() ? from->GetObjectManager()->GetObjects().size() : 0;
    while (!pending.empty() && steps++ <= bound) {
        CZRGridControlNode* node = pending.back();
        pending.pop_back();
        if (CZRGridControlRow* row = node->GetHeldRow();
            row && row->IsAlive() && row->GetHeight() != 0.0) {
            out.push_back(row);
        }
        if (collapsed_too || node->IsExpanded()) {
            push_children(node);
        }
    }
}

}  // namespace

void CZRGridControl::RebuildRows(bool force) {
    force = force || RowsLost();
    if (AreRowsDirty() || force) {
        CollectRows();
    }
    bool* flags = GetLayoutFlags();
    if (!force && !(flags && flags[CZRGridControlContext::kRowsChanged])) {
        return;
    }
    ClearShownRows();
    CZRGridControlRoot* root = GetRoot();
    if (root) {
        // Sets visibility for the whole tree from the expanded states. The flat branch below then
        // overwrites it row by row with the filter's answer.
        UpdateVisibility(root, true);
    }
    // Placed before any sorting or filtering, so the header keeps position 0 and never takes part
    // in either.
    if (CZRGridControlRow* header = GetHeldRow()) {
        PlaceRow(header);
    }
    CZRRowsComparator* comparator = GetRowsComparator();
    const int32_t sort_column = GetSortColumn();
    const bool filtered = comparator && comparator->IsFilterActive();
    const bool sorted = GetSortState() != 2 && comparator && comparator->CanSortBy(sort_column);
    if (root && (filtered || sorted)) {
        std::vector<CZRGridControlRow*> rows;
        // Collapsed subtrees are included, because a sort or filter has to reach rows the outline
        // currently hides.
        CollectTreeRows(root, true, rows);
        if (sorted) {
            const bool descending = GetSortState() == 1;
            // Stable: equal rows keep their tree order, and a comparator that contradicts
            // itself cannot make the sort run off the list.
            std::stable_sort(rows.begin(), rows.end(),
                             CZRGridRowOrder(sort_column, descending, comparator));
        }
        // The result is dropped on purpose: this clears a mark from earlier, so that the test
        // after the loop speaks for this pass alone.
        TakeRowsFiltered();
        for (CZRGridControlRow* row : rows) {
            // Asked even when only a sort is active. The column is the sort column, which is -1
            // after OnSortClick has switched sorting off.
            const bool passes = !comparator || comparator->PassesFilter(row, sort_column);
            if (!passes) {
                NoteRowFiltered();
            }
            row->SetVisible(passes);
            if (passes) {
                PlaceRow(row);
            }
        }
        if (sorted) {
            Notify(hmp::grid::kNotifyRowsSorted);
        }
        if (TakeRowsFiltered()) {
            Notify(hmp::grid::kNotifyRowsFiltered);
        }
    } else if (root) {
        std::vector<CZRGridControlRow*> rows;
        CollectTreeRows(root, false, rows);
        for (CZRGridControlRow* row : rows) {
            PlaceRow(row);
        }
    }
    if (flags) {
        flags[CZRGridControlContext::kRowsChanged] = false;
    }
    // Comes after the last PlaceRow, as the total height is read from the last shown row, and
    // before the notification, so listeners find the scroll area up to date.
    UpdateScrollArea(true);
    Notify(hmp::grid::kNotifyRowsLaidOut);
}

void CZRGridControl::SetNodeExpanded(CZRGridControlNode* node, bool expanded) {
    if (!node) {
        return;
    }
    CZRGridControlRow* own = node->GetHeldRow();
    // A node without a row of its own does not hide its children.
    const bool own_visible = own ? own->IsVisible() : true;
    for (const auto& child : node->GetChildren()) {
        if (CZRGridControlNode* next = child.Get(); next && next->IsAlive()) {
            UpdateVisibility(next, expanded && own_visible);
        }
    }
    node->StoreExpanded(expanded);
    // Forced, because the shown rows must be collected again with the new expanded state whatever
    // the layout flags hold.
    RebuildRows(true);
    UpdateScrollArea(true);
    Notify(hmp::grid::kNotifyNodeExpanded, own ? own->GetRowIndex() : 0, expanded ? 1 : 0);
    InvalidateAll();
}

void CZRGridControl::OnSortClick(int32_t column) {
    if (column == GetSortColumn()) {
        SetSortState(NextSortState());
    } else {
        SetSortState(0);
    }
    // Read after the state is set, since the column depends on it. Clicking column 3 repeatedly
    // gives state 0 (ascending), 1 (descending), then 2 with column -1. The next click no longer
    // matches the stored column and starts again at 0.
    SetSortColumn(GetSortState() == 2 ? -1 : column);
    RebuildRows(true);
    InvalidateAll();
}

bool CZRGridControl::HitTreeButton(int32_t /*flags*/, double x, double y,
                                   const CZRRect& cell_rect) {
    if (!IsTreeActive()) {
        return false;
    }
    // Raw, so that a tree column among the fixed columns still answers.
    const auto [row_position, column_position] = CellFromPoint(x, y, true);
    if (row_position < 0 || column_position < 0) {
        return false;
    }
    CZRGridControlRow* row = GetShownRow(row_position);
    // The hit column is a display position and must be turned into a column index before it is
    // compared with the tree column.
    if (!row || row == GetHeldRow() || GetColumnAt(column_position) != GetTreeColumn()) {
        return false;
    }
    CZRGridControlNode* node = GetNodeOfRow(row);
    if (!node) {
        return false;
    }
    const double depth = node->GetLevel();
    // The button fills the last indent step before the node's content. With a cell left of 40,
    // level 1 reacts from 40 to 55 and level 2 from 55 to 70, both ends included.
    const double right = cell_rect.left + kIndent * depth;
    if (x < right - kIndent || x > right) {
        return false;
    }
    SetNodeExpanded(node, !node->IsExpanded());
    return true;
}

// --- row order ---------------------------------------------------------------------------------

bool CZRGridRowOrder::operator()(CZRGridControlRow* a, CZRGridControlRow* b) const {
    // Swapping the rows, and not negating the answer, keeps equal rows equal: neither comes before
    // the other, so the stable sort leaves them in tree order in both directions.
    if (descending_) {
        std::swap(a, b);
    }
    if (comparator_) {
        const int32_t answer = comparator_->Compare(a, b, column_);
        // 2 puts the first row before the second and 1 does not; any other answer leaves the
        // decision to the cell texts.
        if (answer == 2) {
            return true;
        }
        if (answer == 1) {
            return false;
        }
    }
    CZRGridControlCell* cell_a = a->GetCell(column_);
    CZRGridControlCell* cell_b = b->GetCell(column_);
    const std::u16string text_a = cell_a ? cell_a->GetText() : std::u16string();
    const std::u16string text_b = cell_b ? cell_b->GetText() : std::u16string();
    // Compares UTF-16 code units, not numbers or a language's order: "10" comes before "9". A
    // missing cell counts as empty text and so comes first when ascending.
    return text_a < text_b;
}
