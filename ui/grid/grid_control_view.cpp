// The grid as a view: geometry of cells, rows and columns in view units, repaint requests,
// scrolling a cell into sight, the deferring draw entry, fonts, fitting column widths and the
// printing delegate.

#include <algorithm>
#include <cmath>

#include "framework/kernel/document.h"
#include "framework/kernel/printing_properties.h"
#include "framework/services/numeric.h"
#include "ui/graphics/brush.h"
#include "ui/graphics/graphics.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_control_style.h"
#include "ui/grid/grid_control_style_manager.h"
#include "ui/grid/grid_kernel.h"
#include "ui/view/view_notifications.h"

namespace {

// View units by which each tree level shifts the editor to the right; at level 2 that is 30.
constexpr double kIndent = 15.0;

// Style attributes the grid font writes into the default style.
constexpr int32_t kAttribFontFace = 13;
constexpr int32_t kAttribFontSize = 14;
constexpr int32_t kAttribFontStyle = 15;

// Gives null for a missing style, a missing attribute or an attribute of another kind, so callers
// test the result and skip what they can't write.
IZRStyleAttribVariant* OwnVariant(IZRStyle* style, int32_t id) {
    return style ? dynamic_cast<IZRStyleAttribVariant*>(style->FindAttrib(id, true, true))
                 : nullptr;
}

}  // namespace

// The casts are there because the view's calls are not const. Going through GetClientRect means
// that during PrintPage the result comes from the printable page area, not from the window.
CZRRect CZRGridControlCustom::GetVisibleViewRect() const {
    auto* self = const_cast<CZRGridControlCustom*>(this);
    CZRRect client = self->GetClientRect();
    return self->WindowRectToView(client);
}

// While printing_page_ is set, layout and painting see the page's printable area as their client
// area; otherwise the window's own client area is used.
CZRRect CZRGridControlCustom::GetClientRect() {
    if (printing_page_) {
        return print_.printable;
    }
    return CZRView::GetClientRect();
}

void CZRGridControlCustom::OnAttach() {
    CZRView::OnAttach();
    UpdateScrollArea(true);
}

// Rewrites row and column in place, from row index and header index to shown row and display
// column; a row index with no row becomes -1. Arguments that are positions already are only tested
// for being negative. Upper bounds are left to IsCellValid, and on false the arguments may already
// have changed.
bool CZRGridControlCustom::ToPositions(int32_t& row, int32_t& column, bool positions) const {
    if (!positions) {
        const CZRGridControlRow* by_index = GetRow(row);
        row = by_index ? by_index->GetShownPosition() : -1;
        column = GetDisplayPosition(column);
    }
    return row >= 0 && column >= 0;
}

// Takes positions in the shown lists, not row or header indexes, so convert with ToPositions
// first.
bool CZRGridControlCustom::IsCellValid(int32_t row, int32_t column) const {
    return row >= 0 && row < static_cast<int32_t>(shown_rows_.size()) && column >= 0 &&
           column < static_cast<int32_t>(column_layout_.size());
}

// Leaves rect untouched when it returns false, which happens for a cell that is not shown or is
// out of range.
bool CZRGridControlCustom::GetCellRect(int32_t row, int32_t column, CZRRect& rect,
                                       bool positions) const {
    if (!ToPositions(row, column, positions) || !IsCellValid(row, column)) {
        return false;
    }
    double x = 0.0;
    double y = 0.0;
    if (!GetCellOrigin(row, column, x, y, false)) {
        return false;
    }
    // Right and bottom name the last unit inside the cell: a cell at x 100 with width 50 runs from
    // 100 to 149. GetRowRect and GetColumnRect don't subtract this 1.
    rect = CZRRect(x, y, x + column_layout_[static_cast<size_t>(column)].width - 1,
                   y + shown_rows_[static_cast<size_t>(row)].height - 1);
    return true;
}

// Takes a shown position. The band keeps the left and right of the whole scroll area, so a caller
// that wants only the visible part has to narrow it, as InvalidateRow does.
bool CZRGridControlCustom::GetRowRect(int32_t row, CZRRect& rect) const {
    if (row < 0 || row >= static_cast<int32_t>(shown_rows_.size())) {
        return false;
    }
    auto* self = const_cast<CZRGridControlCustom*>(this);
    rect = self->GetScrollArea();
    const ShownRow& shown = shown_rows_[static_cast<size_t>(row)];
    // Fixed rows stay in place on screen while the rest scrolls, so in view units they move along
    // with the scroll origin: a fixed row stored at top 0 lies at 300 when the origin is at 300.
    const double shift = row < GetFixedRowCount() ? self->GetScrollOrigin().y : 0.0;
    rect.top = shown.top + shift;
    rect.bottom = shown.top + shown.height + shift;
    return true;
}

// The counterpart of GetRowRect for a display column: full height of the scroll area, with fixed
// columns shifted by the horizontal scroll origin.
bool CZRGridControlCustom::GetColumnRect(int32_t column, CZRRect& rect) const {
    if (column < 0 || column >= static_cast<int32_t>(column_layout_.size())) {
        return false;
    }
    auto* self = const_cast<CZRGridControlCustom*>(this);
    rect = self->GetScrollArea();
    const ShownColumn& shown = column_layout_[static_cast<size_t>(column)];
    const double shift = column < GetFixedColumnCount() ? self->GetScrollOrigin().x : 0.0;
    rect.left = shown.left + shift;
    rect.right = shown.left + shown.width + shift;
    return true;
}

// Takes a row index or a shown position but answers with a shown position in both cases, or -1 at
// the start. With one fixed row and skip_fixed, position 2 gives 1 and position 1 gives -1.
int32_t CZRGridControlCustom::GetPreviousShownRow(int32_t row, bool position,
                                                  bool skip_fixed) const {
    if (!position) {
        const CZRGridControlRow* by_index = GetRow(row);
        row = by_index ? by_index->GetShownPosition() : -1;
    }
    const int32_t first = skip_fixed ? GetFixedRowCount() : 0;
    if (row <= first || row >= static_cast<int32_t>(shown_rows_.size())) {
        return -1;
    }
    return row - 1;
}

int32_t CZRGridControlCustom::GetNextShownRow(int32_t row, bool position) const {
    if (!position) {
        const CZRGridControlRow* by_index = GetRow(row);
        row = by_index ? by_index->GetShownPosition() : -1;
    }
    if (row <= 0 || row + 1 >= static_cast<int32_t>(shown_rows_.size())) {
        return -1;
    }
    return row + 1;
}

// Answers in the form it was asked in: a display position for a position, a header index for an
// index. The step itself follows display order, and -1 after the last shown column is what ends
// the loop in FitColumnWidths.
int32_t CZRGridControlCustom::GetNextColumn(int32_t column, bool position) const {
    const int32_t at = position ? column : GetDisplayPosition(column);
    if (at < 0 || at + 1 >= GetShownColumnCount()) {
        return -1;
    }
    return position ? at + 1 : GetColumnAt(at + 1);
}

// Mirrors GetNextColumn, including the form of the answer. With skip_fixed, the first column after
// the fixed ones has no predecessor and gives -1.
int32_t CZRGridControlCustom::GetPreviousColumn(int32_t column, bool position,
                                                bool skip_fixed) const {
    const int32_t at = position ? column : GetDisplayPosition(column);
    const int32_t first = skip_fixed ? GetFixedColumnCount() : 0;
    if (at <= first || at >= GetShownColumnCount()) {
        return -1;
    }
    return position ? at - 1 : GetColumnAt(at - 1);
}

// Works out a new scroll origin for each axis, scrolls once, then reports the axes that moved. Row
// and column become positions first, because they are compared with the fixed counts below. Fixed
// rows and columns never cause scrolling on their own axis.
void CZRGridControlCustom::EnsureCellVisible(int32_t row, int32_t column, bool positions) {
    CZRRect cell;
    if (!ToPositions(row, column, positions) || !GetCellRect(row, column, cell, true)) {
        return;
    }
    const CZRRect client = GetVisibleViewRect();
    const CZRPoint origin = GetScrollOrigin();
    const double fixed_width = GetFixedColumnsWidth();
    const double fixed_height = GetFixedRowsHeight();
    const CZRGridControlColumnHeader* first_column = GetColumnHeader(0);
    const double first_width = first_column ? first_column->GetStoredWidth() : 0.0;

    double x = origin.x;
    const bool scrollable_column = column >= GetFixedColumnCount();
    const bool right_hidden = scrollable_column && cell.right > client.right;
    const bool left_hidden = scrollable_column && client.left + fixed_width > cell.left;
    const double cell_width = cell.right - cell.left;
    if (right_hidden) {
        // A cell that doesn't fit beside the first column, or whose left edge is hidden as well,
        // leaves the horizontal position alone. Otherwise the right edges are lined up: cell right
        // 450, client right 400 and origin 100 give x = 151.
        if (first_width + cell_width < client.right - client.left && !left_hidden) {
            x = cell.right - client.right + origin.x + 1;
        }
    } else if (left_hidden) {
        // Stops short by the fixed width, or the cell would end up underneath the fixed columns:
        // cell left 120 with 50 units of fixed columns gives x = 70.
        x = cell.left - fixed_width;
    }

    double y = origin.y;
    const bool scrollable_row = row >= GetFixedRowCount();
    if (scrollable_row && cell.bottom - cell.top < client.bottom - client.top &&
        cell.bottom > client.bottom) {
        y = cell.bottom - client.bottom + origin.y + 1;
    }
    // Tested after the bottom edge and without an else, so when both edges are hidden the top
    // wins. A cell taller than the client area skips the step above and can only be lined up by
    // its top.
    if (scrollable_row && client.top + fixed_height > cell.top) {
        y = cell.top - fixed_height;
    }

    ScrollTo(x, y);
    // origin was copied before ScrollTo, so this compares the old position with the requested one.
    // The tolerance keeps rounding noise from sending a scroll message.
    if (!hmp::framework::NearlyEqual(x, origin.x)) {
        CZRNotificationScroll moved(CZRNotificationScroll::kMovedH, CZRNotificationScroll::kDirect,
                                    x);
        BroadcastMessage(&moved);
    }
    if (!hmp::framework::NearlyEqual(y, origin.y)) {
        CZRNotificationScroll moved(CZRNotificationScroll::kMovedV, CZRNotificationScroll::kDirect,
                                    y);
        BroadcastMessage(&moved);
    }
}

// Accepts the position unchanged; the work is in the side effects. An open edit is ended before
// the content moves from under it, and the strip holding the fixed columns is repainted, because
// those must not travel with the scrolled content.
double CZRGridControlCustom::ValidateHScroll(int32_t /*step*/, double position) {
    EndEdit();
    CZRRect band = GetVisibleViewRect();
    const double current = GetScrollOrigin().x;
    band.right = band.left + GetFixedColumnsWidth() + 1;
    // Scrolling back widens the strip by the distance moved: 50 units of fixed columns and a move
    // from 200 to 170 give 50 + 1 + 30 = 81 units.
    if (position < current) {
        band.right += current - position;
    }
    InvalidateViewRect(band);
    return position;
}

// Does for the fixed rows what ValidateHScroll does for the fixed columns, growing the band
// downwards when scrolling up.
double CZRGridControlCustom::ValidateVScroll(int32_t /*step*/, double position) {
    EndEdit();
    CZRRect band = GetVisibleViewRect();
    const double current = GetScrollOrigin().y;
    band.bottom = band.top + GetFixedRowsHeight() + 1;
    if (position < current) {
        band.bottom += current - position;
    }
    InvalidateViewRect(band);
    return position;
}

// Does nothing for a cell that is not shown. The margin of 2 units covers the cell's borders too,
// since GetCellRect leaves out the last unit at the right and bottom.
void CZRGridControlCustom::InvalidateCell(int32_t row, int32_t column, bool positions) {
    CZRRect cell;
    if (GetCellRect(row, column, cell, positions)) {
        InvalidateViewRect(cell.InflateBy(2, 2, 2, 2));
    }
}

void CZRGridControlCustom::InvalidateRow(int32_t row, bool positions) {
    if (!positions) {
        const CZRGridControlRow* by_index = GetRow(row);
        row = by_index ? by_index->GetShownPosition() : -1;
    }
    CZRRect band;
    if (!GetRowRect(row, band)) {
        return;
    }
    // GetRowRect spans the whole scroll area, so the band is cut to the visible width before it is
    // invalidated.
    const CZRRect client = GetVisibleViewRect();
    band.left = client.left;
    band.right = client.right;
    InvalidateViewRect(band.InflateBy(3, 3, 3, 3));
}

void CZRGridControlCustom::InvalidateColumn(int32_t column, bool positions) {
    if (!positions) {
        column = GetDisplayPosition(column);
    }
    CZRRect band;
    if (GetColumnRect(column, band)) {
        InvalidateViewRect(band.InflateBy(3, 3, 3, 3));
    }
}

// --- painting entry ----------------------------------------------------------------------------

void CZRGridControlCustom::Draw(IKVGraphics* graphics, CZRRect updateRect) {
    // The flags may be null, which counts as nothing pending. A changed extent alone doesn't hold
    // back painting; only stale row or column lists do.
    const bool* flags = GetLayoutFlags();
    const bool pending = AreRowsDirty() || RowsLost() ||
                         (flags && (flags[CZRGridControlContext::kRowsChanged] ||
                                    flags[CZRGridControlContext::kColumnsChanged]));
    if (pending) {
        // The lists are stale until the bracket commits; the commit repaints.
        InvalidateViewRect(updateRect);
        return;
    }
    PaintGrid(graphics, &updateRect);
}

// Returns a half-open range of positions, found by binary search, so shown_rows_ must be ordered
// by top. A row ending exactly at from is left out, one starting exactly at to is included: with
// 20-unit rows at 0, 20 and 40, the range 20 to 40 gives {1, 3}. An empty list gives {0, 0}.
std::pair<int32_t, int32_t> CZRGridControlCustom::RowsBetween(double from, double to) const {
    const auto by_top = [](const ShownRow& r, double value) { return r.top + r.height <= value; };
    const auto first = std::lower_bound(shown_rows_.begin(), shown_rows_.end(), from, by_top);
    const auto last =
        std::upper_bound(shown_rows_.begin(), shown_rows_.end(), to,
                         [](double value, const ShownRow& r) { return value < r.top; });
    return {static_cast<int32_t>(first - shown_rows_.begin()),
            static_cast<int32_t>(last - shown_rows_.begin())};
}

// The same search over column_layout_, with the same treatment of the edges; it relies on columns
// being ordered by left.
std::pair<int32_t, int32_t> CZRGridControlCustom::ColumnsBetween(double from, double to) const {
    const auto by_left = [](const ShownColumn& c, double value) {
        return c.left + c.width <= value;
    };
    const auto first =
        std::lower_bound(column_layout_.begin(), column_layout_.end(), from, by_left);
    const auto last =
        std::upper_bound(column_layout_.begin(), column_layout_.end(), to,
                         [](double value, const ShownColumn& c) { return value < c.left; });
    return {static_cast<int32_t>(first - column_layout_.begin()),
            static_cast<int32_t>(last - column_layout_.begin())};
}

// --- fonts and widths ----------------------------------------------------------------------------

void CZRGridControlCustom::SetFont(const std::u16string& face, double size, int32_t style) {
    BeginUpdate();
    font_ = CKVFont(face, size, style, hmp::ui::kUnitPoint);
    font_face_ = face;
    // Has to be saved before font_size_ is overwritten, because ScaleRowHeights works from the
    // ratio of the two.
    previous_font_size_ = font_size_;
    font_size_ = size;
    if (CZRGridControlStyleManager* styles = GetStyleManager()) {
        IZRStyle* style_object = styles->GetDefaultStyle();
        if (IZRStyleAttribVariant* attrib = OwnVariant(style_object, kAttribFontFace)) {
            attrib->SetString(face);
        }
        if (IZRStyleAttribVariant* attrib = OwnVariant(style_object, kAttribFontSize)) {
            attrib->SetDouble(size);
        }
        if (IZRStyleAttribVariant* attrib = OwnVariant(style_object, kAttribFontStyle)) {
            attrib->SetInt(style);
        }
    }
    InvalidateAll();
    ScaleRowHeights();
    EndUpdate();
}

// Multiplies the heights of the non-fixed rows and the default height by new size over old: going
// from 8 to 12 points turns a height of 20 into 30. Without a positive previous size there is no
// ratio, and heights stay as they are.
void CZRGridControlCustom::ScaleRowHeights() {
    if (previous_font_size_ <= 0.0) {
        return;
    }
    const double factor = font_size_ / previous_font_size_;
    BeginUpdate();
    const size_t first = static_cast<size_t>(std::max(GetFixedRowCount(), 0));
    // A copy: a height change may set the rows-dirty flag but never reorders the list.
    const std::vector<CZRGridControlRow*> rows = all_rows_;
    for (size_t i = first; i < rows.size(); ++i) {
        rows[i]->SetHeight(rows[i]->GetHeight() * factor);
    }
    SetDefaultRowHeight(GetDefaultRowHeight() * factor);
    EndUpdate();
}

// Sets heights to a flat 20 instead of scaling them, so previous_font_size_ plays no part here;
// SetFont refreshes it before its next use.
void CZRGridControlCustom::ResetFont() {
    BeginUpdate();
    font_ = CKVFont(u"Arial", 8.0, 0, hmp::ui::kUnitPoint);
    font_face_ = u"Arial";
    font_size_ = 8.0;
    SetDefaultRowHeight(20.0);
    const size_t first = static_cast<size_t>(std::max(GetFixedRowCount(), 0));
    const std::vector<CZRGridControlRow*> rows = all_rows_;
    for (size_t i = first; i < rows.size(); ++i) {
        rows[i]->SetHeight(20.0);
    }
    InvalidateAll();
    EndUpdate();
}

void CZRGridControlCustom::FitColumnWidths() {
    // One undo step for the whole fit.
    BeginUpdate();
    for (int32_t index = GetFixedColumnCount(); index > 0; index = GetNextColumn(index, false)) {
        if (GetDisplayPosition(index) < 0) {
            continue;
        }
        double widest = 0.0;
        // Only visible rows count, so text in a hidden row doesn't widen the column.
        for (const CZRGridControlRow* row : all_rows_) {
            if (!row->IsVisible()) {
                continue;
            }
            if (const CZRGridControlCell* cell = row->GetCell(index)) {
                widest = std::max(widest, cell->GetTextWidth());
            }
        }
        // A column in which no visible cell has measurable text keeps its present width instead of
        // collapsing.
        if (widest > 1.0) {
            if (CZRGridControlColumnHeader* column = GetColumnHeader(index)) {
                column->SetWidth(widest);
            }
        }
        // Sent for a column even if its width was left alone, and while the update bracket is
        // still open.
        Notify(hmp::grid::kNotifyColumnWidthFitted, index);
    }
    EndUpdate();
    InvalidateAll();
}

// Drops an open edit first, then writes the defaults straight into the state record. Heights
// already set on single rows are not touched.
void CZRGridControlCustom::ResetOptions() {
    CancelEdit();
    BeginUpdate();
    if (auto* record = GetCurrentStateAs<CZRGridControlCustomProp>()) {
        record->default_row_height = 20.0;
        record->horizontal_lines = 1;
        record->vertical_lines = 1;
        record->dividers_in_headers_only = 1;
        record->archived_option = 1;
        record->rows_resizable = 1;
        record->focus_frame_option = 0;
        record->row_highlight = 1;
        record->column_highlight = 0;
    }
    // The record was changed without going through any setter, so the rows are marked for a new
    // layout here.
    SetRowsDirty();
    const bool* flags = GetLayoutFlags();
    if (flags && flags[CZRGridControlContext::kExtentChanged]) {
        UpdateScrollArea(true);
    }
    EndUpdate();
}

// Insets the editor so that it sits inside the cell: 2 units at the left and 1 at the top and
// bottom, with the right edge kept.
bool CZRGridControlCustom::AdjustEditRect(int32_t /*row*/, int32_t /*column*/, CZRRect& rect) {
    rect.left += 2;
    rect.top += 1;
    rect.bottom -= 1;
    return true;
}

// --- printing ------------------------------------------------------------------------------------

namespace {

// Null when there is no document; the callers then fall back to a single page or to default-made
// properties.
CZRPrintingProperties* PrintingPropertiesOf(IZRDocument* document) {
    return document ? document->GetPrintingProperties() : nullptr;
}

}  // namespace

void CZRGridControlCustom::GetPageCount(int32_t& pages) {
    const CZRPrintingProperties* properties = PrintingPropertiesOf(GetDocument());
    pages = properties ? properties->pages_wide * properties->pages_tall : 1;
}

// Sets the printable area that OnPrintHook1 and GetClientRect read later, so it has to run before
// any page is prepared or painted.
void CZRGridControlCustom::OnBeginPrinting() {
    const CZRPrintingProperties* properties = PrintingPropertiesOf(GetDocument());
    const CZRPrintingProperties fallback;
    const CZRPrintingProperties& p = properties ? *properties : fallback;
    print_.printable = CZRRect(p.left_margin, p.top_margin, printer_width_ - p.right_margin,
                               printer_height_ - p.bottom_margin);
    const double width = print_.printable.right - print_.printable.left;
    const double height = print_.printable.bottom - print_.printable.top;
    const double total_width = GetTotalWidth();
    const double total_height = GetTotalHeight();
    if (total_width > 0.0 && total_height > 0.0) {
        // The scale at which the whole grid fills at most 80 percent of the pages in both
        // directions, hence the smaller ratio. On one page of 500 by 700, a grid of 1000 by 700
        // gives 0.4 and 0.8, so 0.4 is kept.
        const double fit = std::min(width * p.pages_wide * 0.8 / total_width,
                                    height * p.pages_tall * 0.8 / total_height);
        print_.fit_x = print_.fit_y = fit;
    } else {
        // An empty grid has no size to divide by, so the fit is 0.
        print_.fit_x = print_.fit_y = 0.0;
    }
}

// Prepares the page that PrintPage then paints. Pages count from 0, left to right and then down:
// with 3 across and 2 down, page 4 is row 1, column 1, and has neighbours above, left and right
// but none below.
void CZRGridControlCustom::OnPrintHook1(int32_t page, void* /*pointer*/) {
    const CZRPrintingProperties* properties = PrintingPropertiesOf(GetDocument());
    // At least 1, since the page number is divided by it.
    const int32_t across = std::max(properties ? properties->pages_wide : 1, 1);
    const int32_t down = std::max(properties ? properties->pages_tall : 1, 1);
    const int32_t page_row = page / across;
    const int32_t page_column = page % across;
    print_.page_above = page_row > 0;
    print_.page_left = page_column > 0;
    print_.page_right = page_column < across - 1;
    print_.page_below = page_row < down - 1;
    print_.offset_x = (print_.printable.right - print_.printable.left) * page_column;
    print_.offset_y = (print_.printable.bottom - print_.printable.top) * page_row;
}

void CZRGridControlCustom::PrintPage(int32_t /*page*/, IKVGraphics* graphics) {
    if (!graphics) {
        return;
    }
    graphics->PushTransform();
    graphics->Translate(-print_.offset_x, -print_.offset_y * print_.scale_y);
    graphics->Scale(print_.scale_x, print_.scale_y);
    // Makes GetClientRect answer with the printable area during PaintGrid. It must be cleared
    // again afterwards, or the screen view would go on using the page's size.
    printing_page_ = true;
    PaintGrid(graphics, nullptr);
    printing_page_ = false;
    graphics->PopTransform();
}

// --- tree grid -----------------------------------------------------------------------------------

CZRGridControlNode* CZRGridControl::GetNodeAtShownRow(int32_t position) const {
    CZRGridControlRow* row = GetShownRow(position);
    return row ? GetNodeOfRow(row) : nullptr;
}

// A row index must be above 0, so index 0 has no node; a shown position goes on to the shown-row
// lookup without that test.
CZRGridControlNode* CZRGridControl::GetNode(int32_t value, bool shown_position) const {
    if (shown_position) {
        return GetNodeAtShownRow(value);
    }
    if (value <= 0) {
        return nullptr;
    }
    CZRGridControlRow* row = GetRow(value);
    return row ? GetNodeOfRow(row) : nullptr;
}

// Here row is a shown position and column a display position. In the tree column the indent comes
// on top of the base inset: a cell at left 100 with a node of level 2 starts its editor at 100 +
// 30 + 2 = 132.
bool CZRGridControl::AdjustEditRect(int32_t row, int32_t column, CZRRect& rect) {
    if (GetColumnAt(column) == GetTreeColumn() && IsTreeActive()) {
        CZRGridControlNode* node = GetNodeAtShownRow(row);
        if (!node) {
            // Without a node there is no level to indent by, so the rectangle is refused and left
            // unchanged.
            return false;
        }
        rect.left += kIndent * node->GetLevel();
    }
    return CZRGridControlCustom::AdjustEditRect(row, column, rect);
}
