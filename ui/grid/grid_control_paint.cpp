// The grid's painting: background, the four blocks of cells (scrolled cells first, the fixed
// bands over them), the empty header box, grid lines, the selection tint with the focus frame,
// and each cell: header boxes with sort marks, own-style backgrounds, check boxes, tree
// decorations, plain or rich text.

#include <algorithm>
#include <cmath>

#include "ui/controls/rich_text_service.h"
#include "ui/graphics/brush.h"
#include "ui/graphics/graphics.h"
#include "ui/graphics/pen.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_control_style.h"
#include "ui/grid/grid_control_style_manager.h"
#include "ui/grid/grid_kernel.h"

namespace {

// Both the shift per tree level and the width reserved for the expand button; PaintCellDecorations
// applies it in both roles, so changing it moves the two together.
constexpr double kIndent = 15.0;

// Kinds of the view service's raised boxes.
constexpr int32_t kBoxNormal = 4;
constexpr int32_t kBoxFocus = 5;
constexpr int32_t kBoxSelected = 7;

// Style attributes the painter reads.
constexpr int32_t kAttribPenColor = 1;
constexpr int32_t kAttribPenWidth = 3;
constexpr int32_t kAttribPenStyle = 4;
constexpr int32_t kAttribBrushColor1 = 5;
constexpr int32_t kAttribBrushColor2 = 6;
constexpr int32_t kAttribBrushStyle = 7;
constexpr int32_t kAttribTextColor = 18;

// Text box flags of the alignments.
constexpr uint32_t kTextRight = 0x20000;
constexpr uint32_t kTextCenter = 0x10000;
constexpr uint32_t kTextBottom = 0x80000;
constexpr uint32_t kTextMiddle = 0x40000;

// Display kind of rich-text cells.
constexpr int32_t kKindRichText = 1;

// Colours when the window offers no view service (painting into a bare painter).
constexpr uint32_t kFallbackWindow = 0xFFFFFF;
constexpr uint32_t kFallbackHighlight = 0xD77800;
constexpr uint32_t kFallbackText = 0x000000;

// 0x00BBGGRR with the given alpha, as a kind-2 colour.
KV_COLOR ColorOf(uint32_t bgr, int32_t alpha) {
    // The mask drops the top byte, so only the three colour bytes reach the conversion and the
    // opacity comes from alpha alone.
    KV_COLOR color;
    KV_COLOR::FromRGB(color, bgr & 0xFFFFFF, alpha);
    return color;
}

CKVBrush SolidBrush(uint32_t bgr, int32_t alpha = 255) {
    const KV_COLOR color = ColorOf(bgr, alpha);
    return CKVBrush(hmp::ui::kBrushSolid, color, color);
}

// 2 selects the far edge (right or bottom) and 3 the middle; any other value sets no flag.
// Horizontal 3 with vertical 2 gives 0x10000 | 0x80000 = 0x90000.
uint32_t TextFlags(int32_t horizontal, int32_t vertical) {
    uint32_t flags = 0;
    if (horizontal == 2) {
        flags |= kTextRight;
    } else if (horizontal == 3) {
        flags |= kTextCenter;
    }
    if (vertical == 2) {
        flags |= kTextBottom;
    } else if (vertical == 3) {
        flags |= kTextMiddle;
    }
    return flags;
}

// The edges count as inside, so a rectangle that exactly fills the page is still wholly on it for
// ClipToPrintablePage.
bool Inside(const CZRRect& page, double x, double y) {
    return x >= page.left && x <= page.right && y >= page.top && y <= page.bottom;
}

}  // namespace

// The view service answers first. Without one, 0 is the window colour, 1 the highlight and every
// other value the text colour, so no index is refused.
uint32_t CZRGridControlCustom::SystemColor(int32_t which) {
    if (IZRViewService* service = GetViewService()) {
        return service->GetSystemColor(which);
    }
    switch (which) {
        case 0:
            return kFallbackWindow;
        case 1:
            return kFallbackHighlight;
        default:
            return kFallbackText;
    }
}

// Without a view service no box is drawn, and a fixed cell on screen then shows only its content
// over the background fill.
void CZRGridControlCustom::DrawHeaderBox(IKVGraphics* graphics, const CZRRect& rect, int32_t kind) {
    if (IZRViewService* service = GetViewService()) {
        service->DrawRaisedBox(graphics, rect, kind);
    }
}

// Paints back to front: background, cells, the header strip right of the last column, grid lines,
// feedback and, on screen only, the selection. Own-style cell backgrounds reach one unit over
// their neighbours' lines, so the lines have to follow the cells; the tint goes over both.
void CZRGridControlCustom::PaintGrid(IKVGraphics* graphics, const CZRRect* update) {
    // Reset before the null check, so a call without graphics leaves the count at 0 instead of
    // that of the previous paint.
    painted_cells_ = 0;
    if (!graphics) {
        return;
    }
    const bool printing = graphics->GetOutputFlag();
    CZRRect visible;
    if (printing) {
        visible = GetScrollArea();
    } else {
        visible = GetVisibleViewRect();
        // Beyond the last column and row there is only background, so the visible rectangle ends
        // there and the grid lines, which are bounded by it, stop with the content.
        visible.right = std::min(visible.right, GetTotalWidth());
        visible.bottom = std::min(visible.bottom, GetTotalHeight());
    }
    CZRRect area = update ? *update : visible;
    area.Normalize();

    graphics->BeginPath();
    graphics->AddRect(area);
    graphics->FillPath(SolidBrush(SystemColor(0)));

    // An empty grid skips the cells only; the background, lines, feedback and selection steps
    // still run.
    if (!shown_rows_.empty() && !column_layout_.empty()) {
        PaintBlocks(graphics, area, printing);
    }

    const double fixed_rows_height = GetFixedRowsHeight();
    const double fixed_columns_width = GetFixedColumnsWidth();
    // Continues the header band over the empty space at the right. With a total width of 300,
    // area.right 400, visible.top 0 and a band 20 high, the box spans x 300 to 400 and y 0 to 19.
    if (!printing && GetTotalWidth() + 1 < area.right && fixed_rows_height > 0) {
        DrawHeaderBox(
            graphics,
            CZRRect(GetTotalWidth(), visible.top, area.right, visible.top + fixed_rows_height - 1),
            kBoxNormal);
    }
    PaintGridLines(graphics, area, visible, fixed_columns_width, fixed_rows_height);
    DrawFeedback(graphics);
    if (!printing) {
        PaintSelection(graphics, area);
    }
}

// On screen this makes four PaintCells calls whose row and column spans are display positions with
// an exclusive end. Printing has no scrolled bands, so a single call covers fixed and scrolled
// cells alike.
void CZRGridControlCustom::PaintBlocks(IKVGraphics* graphics, const CZRRect& area, bool printing) {
    // The fixed count can exceed the rows shown, so it is cut to the list before it serves as a
    // bound.
    const int32_t fixed_rows =
        std::min(std::max(GetFixedRowCount(), 0), static_cast<int32_t>(shown_rows_.size()));
    const int32_t fixed_columns =
        std::min(GetFixedColumnCount(), static_cast<int32_t>(column_layout_.size()));
    // The blocks through the position indexes: the scrolled cells under the update rectangle,
    // and the fixed bands, which sit at the scroll origin, looked up unscrolled.
    const CZRPoint origin = printing ? CZRPoint() : GetScrollOrigin();
    auto rows = RowsBetween(area.top, area.bottom);
    auto columns = ColumnsBetween(area.left, area.right);
    if (!printing) {
        // The scrolled block starts behind the fixed positions, so a fixed cell is painted only by
        // the band calls below. If this puts the start past the end, the loop in PaintCells simply
        // does not run.
        rows.first = std::max(rows.first, fixed_rows);
        columns.first = std::max(columns.first, fixed_columns);
    }
    PaintCells(graphics, rows.first, rows.second, columns.first, columns.second);
    if (printing) {
        return;
    }
    // Taking the scroll origin off turns the area into positions at the top of the grid. With
    // origin.y 500 and an area from 500 to 700, rows are looked up between 0 and 200, and
    // fixed_rows then cuts the span to the band.
    const auto fixed_row_span = RowsBetween(area.top - origin.y, area.bottom - origin.y);
    const auto fixed_column_span = ColumnsBetween(area.left - origin.x, area.right - origin.x);
    const int32_t fixed_row_end = std::min(fixed_row_span.second, fixed_rows);
    const int32_t fixed_column_end = std::min(fixed_column_span.second, fixed_columns);
    // Fixed rows, then fixed columns, then the corner where they cross. The corner has to come
    // last because neither band may show through it when the grid is scrolled both ways.
    PaintCells(graphics, fixed_row_span.first, fixed_row_end, columns.first, columns.second);
    PaintCells(graphics, rows.first, rows.second, fixed_column_span.first, fixed_column_end);
    PaintCells(graphics, fixed_row_span.first, fixed_row_end, fixed_column_span.first,
               fixed_column_end);
}

// The spans are display positions, the ends exclusive. Both ends are clamped here, so callers may
// pass spans that reach past the lists or are empty.
void CZRGridControlCustom::PaintCells(IKVGraphics* graphics, int32_t first_row, int32_t end_row,
                                      int32_t first_column, int32_t end_column) {
    const bool printing = graphics->GetOutputFlag();
    const int32_t fixed_rows = GetFixedRowCount();
    const int32_t fixed_columns = GetFixedColumnCount();
    end_row = std::min(end_row, static_cast<int32_t>(shown_rows_.size()));
    end_column = std::min(end_column, static_cast<int32_t>(column_layout_.size()));
    for (int32_t r = std::max(first_row, 0); r < end_row; ++r) {
        CZRGridControlRow* row = shown_rows_[static_cast<size_t>(r)].row;
        if (!row || shown_rows_[static_cast<size_t>(r)].height <= 0.0) {
            continue;
        }
        for (int32_t c = std::max(first_column, 0); c < end_column; ++c) {
            const ShownColumn& column = column_layout_[static_cast<size_t>(c)];
            if (!column.column || column.width <= 0.0) {
                continue;
            }
            // Display position and column index are different numbers: c selects the layout entry
            // and the rectangle, index selects the cell, its header and its notifications.
            const int32_t index = GetColumnAt(c);
            const bool fixed = c < fixed_columns || r < fixed_rows;
            CZRRect rect;
            // Printing asks for the raw position, in keeping with PaintBlocks, which uses no
            // scroll origin for a printed page.
            if (!GetCellRectAt(r, c, rect, printing)) {
                continue;
            }
            // Counted before the update region test, so the count includes cells that the test
            // then leaves out.
            ++painted_cells_;
            if (!printing && !IsRectInUpdateRegion(rect)) {
                continue;
            }
            rect.Normalize();
            PaintCell(graphics, rect, row->GetRowIndex(), index, row->GetCell(index), fixed);
        }
    }
}

// Right and bottom are the last unit inside the cell: x 100 with width 50 gives 100 to 149, and
// the next column starts at 150. On failure rect is left unchanged.
bool CZRGridControlCustom::GetCellRectAt(int32_t row, int32_t column, CZRRect& rect,
                                         bool raw) const {
    double x = 0.0;
    double y = 0.0;
    if (!GetCellOrigin(row, column, x, y, raw)) {
        return false;
    }
    rect = CZRRect(x, y, x + column_layout_[static_cast<size_t>(column)].width - 1,
                   y + shown_rows_[static_cast<size_t>(row)].height - 1);
    return true;
}

void CZRGridControlCustom::PaintGridLines(IKVGraphics* graphics, const CZRRect& area,
                                          const CZRRect& visible, double fixed_columns_width,
                                          double fixed_rows_height) {
    const CZRGridControlCustomProp* options = GetOptions();
    if (!options) {
        return;
    }
    // This grey pen stays in use when there is no style manager or no default style; otherwise
    // MakePen gets the chance to replace it.
    CKVPen pen(ColorOf(0xDEDEDE, 255), 1.0, hmp::ui::kPenSolid);
    if (CZRGridControlStyleManager* styles = GetStyleManager()) {
        if (IZRStyle* style = styles->GetDefaultStyle()) {
            style->MakePen(pen, kAttribPenColor, kAttribPenStyle, kAttribPenWidth, false);
        }
    }
    // Lines start behind the fixed bands and end at the last visible column and row, cut further
    // to the area being painted.
    const double left = std::max(visible.left + fixed_columns_width, area.left);
    const double right = std::min(visible.right, area.right);
    const double top = std::max(visible.top + fixed_rows_height, area.top);
    const double bottom = std::min(visible.bottom, area.bottom);
    // Only the index entries whose line can fall inside the area.
    if (options->horizontal_lines && left < right) {
        const auto rows = RowsBetween(top, bottom + 1);
        for (int32_t r = rows.first; r < rows.second; ++r) {
            const ShownRow& shown = shown_rows_[static_cast<size_t>(r)];
            // The line lies on the row's last unit, where GetCellRectAt ends the cell: top 40 with
            // height 20 gives y 59. The test below drops rows that touch the area but whose line
            // lies outside it.
            const double y = shown.top + shown.height - 1;
            if (y >= top && y <= bottom) {
                graphics->BeginPath();
                graphics->AddLine(left, y, right, y);
                graphics->StrokePath(pen);
            }
        }
    }
    if (options->vertical_lines && top < bottom) {
        const auto columns = ColumnsBetween(left, right + 1);
        for (int32_t c = columns.first; c < columns.second; ++c) {
            const ShownColumn& shown = column_layout_[static_cast<size_t>(c)];
            // Same rule as for rows: left 100 with width 50 puts the line at x 149.
            const double x = shown.left + shown.width - 1;
            if (x >= left && x <= right) {
                graphics->BeginPath();
                graphics->AddLine(x, top, x, bottom);
                graphics->StrokePath(pen);
            }
        }
    }
}

// Works in stages: box or background, check box, decorations, the paint notification, then rich or
// plain text. A check box, a listener that takes over, or rich text ends the cell early, so later
// stages, including the stored text width, are not reached for it.
void CZRGridControlCustom::PaintCell(IKVGraphics* graphics, const CZRRect& rect, int32_t row_index,
                                     int32_t column, CZRGridControlCell* cell, bool fixed) {
    if (!graphics || !cell) {
        return;
    }
    const bool printing = graphics->GetOutputFlag();
    const CZRGridControlRow* row = GetRow(row_index);
    if (fixed) {
        if (printing) {
            CKVPen pen;
            CKVBrush brush;
            if (IZRStyle* style = cell->GetStyle()) {
                style->MakePen(pen, kAttribPenColor, kAttribPenStyle, kAttribPenWidth, false);
                style->MakeBrush(brush, kAttribBrushColor1, kAttribBrushColor2, kAttribBrushStyle,
                                 false, &rect);
            }
            CZRRect box = rect;
            // Cells end one unit before the next begins, so growing the box up and left puts its
            // border on the neighbour's last unit and the two share one line. The first row and
            // column have no such neighbour and keep their edge.
            if (row_index >= 1) {
                box.top -= 1;
            }
            if (cell->GetColumnIndex() >= 1) {
                box.left -= 1;
            }
            graphics->BeginPath();
            graphics->AddRect(box);
            graphics->EndFigure(false);
            graphics->FillAndStrokePath(pen, brush);
        } else {
            // The current cell takes the focus box even when it is selected as well.
            const int32_t kind =
                cell->IsCurrent() ? kBoxFocus : (cell->IsSelected() ? kBoxSelected : kBoxNormal);
            DrawHeaderBox(graphics, rect, kind);
        }
        // Only header rows can carry the mark; a fixed column's cells in data rows get the box
        // without it. PaintSortMark itself checks whether this is the sorted column.
        if (row_index < GetFixedRowCount()) {
            PaintSortMark(graphics, rect, column);
        }
    } else if (cell->HasOwnStyle() || (row && row->HasOwnStyle())) {
        if (IZRStyle* style = cell->GetStyle()) {
            CZRRect back = rect;
            // The background starts on the neighbours' last unit, over their grid lines; PaintGrid
            // draws the lines afterwards, which puts them back where they are switched on.
            back.left -= 1;
            back.top -= 1;
            CKVBrush brush;
            style->MakeBrush(brush, kAttribBrushColor1, kAttribBrushColor2, kAttribBrushStyle,
                             false, &back);
            graphics->BeginPath();
            graphics->AddRect(back);
            graphics->FillPath(brush);
        }
    }

    // Header rows show their captions whatever kind of column they head.
    const bool header_row = row_index < GetFixedRowCount();
    const CZRGridControlColumnHeader* header = GetColumnHeader(column);
    // The return leaves out images, indentation, the paint notification and the text, so listeners
    // are not asked about check box cells.
    if (header && header->IsCheckBoxColumn() && !header_row) {
        if (IZRViewService* service = GetViewService()) {
            service->DrawCheckBox(graphics, rect, cell->IsChecked());
        }
        return;
    }
    CZRRect content(rect.left + 2, rect.top, rect.right - 2, rect.bottom);
    // Takes content by reference: in the tree column its left edge moves right past the indent and
    // the button, and everything below works with the narrowed rectangle.
    PaintCellDecorations(graphics, cell, content);

    CZRGridCellPaintHook hook{row_index, column, graphics};
    // The value goes out as 1, and a listener that sets it to 0 has taken over the content. The
    // box or background and the decorations are already painted by then.
    if (NotifyRecord(hmp::grid::kNotifyPaintCell, &hook, 1) == 0) {
        return;
    }
    int32_t kind = cell->GetDisplayKind();
    // Kind 0 on the cell means no choice of its own, so the column's kind applies, except in
    // header rows.
    if (kind == 0 && header && !header_row) {
        kind = header->GetDisplayKind();
    }
    const std::u16string text = cell->GetText();
    if (kind == kKindRichText) {
        PaintRichText(graphics, content, text, printing);
        return;
    }

    CZRGridCellFontQuery query{row_index, column, printing ? 1 : 0};
    void* answer = nullptr;
    NotifyRecord(hmp::grid::kNotifyCellFont, &query, 0, &answer);
    // The answered font is used by reference up to the text drawing below, so the listener that
    // supplied it must keep it alive beyond the notification.
    const CKVFont& font = answer ? *static_cast<const CKVFont*>(answer) : font_;

    double width = 0.0;
    if (!text.empty()) {
        std::vector<double> widths(text.size());
        const int32_t count =
            graphics->MeasureCharWidths(text.data(), static_cast<int32_t>(text.size()), font,
                                        widths.data(), static_cast<int32_t>(widths.size()));
        // Bounded by both the returned count and the buffer, so a zero or negative count adds
        // nothing and a larger one cannot read past the end.
        for (int32_t i = 0; i < count && i < static_cast<int32_t>(widths.size()); ++i) {
            width += widths[static_cast<size_t>(i)];
        }
    }
    // Painting has this lasting effect on the cell: it stores the measured width plus 10, so an
    // empty text stores 10.
    cell->SetTextWidth(width + 10);

    // Scrollable columns take the style's text colour, fixed ones the system's.
    CKVBrush text_brush = SolidBrush(SystemColor(2));
    // The test goes by column position alone, so a header cell above a scrollable column takes its
    // style's colour too, though it is drawn in the header font.
    if (GetDisplayPosition(column) >= GetFixedColumnCount()) {
        KV_COLOR color;
        if (IZRStyle* style = cell->GetStyle()) {
            if (auto* attrib = dynamic_cast<IZRStyleAttribColor*>(
                    style->FindAttrib(kAttribTextColor, false, false))) {
                color = attrib->GetColor();
            }
        }
        text_brush = CKVBrush(hmp::ui::kBrushSolid, color, color);
    }
    const bool data_cell = !fixed;
    static const CKVFont kHeaderFont(u"Arial", 8.0, 0, hmp::ui::kUnitPoint);
    // The tree indent can push the left edge past the right one. Content from 102 to 137 at level
    // 4 moves to 162, which would give a width of -25; the clamp makes it 0.
    const double box_width = std::max(content.right - content.left, 0.0);
    const double box_height = std::max(content.bottom - content.top, 0.0);
    // Keeps long text inside the cell; the push must be matched by the PopClip below, or the clip
    // would stay on for the cells that follow.
    graphics->PushClipRect(content.left, content.top, box_width, box_height);
    graphics->DrawTextBox(content.left, content.top, box_width, box_height, text.data(),
                          static_cast<int32_t>(text.size()), data_cell ? font : kHeaderFont,
                          text_brush, TextFlags(cell->GetHAlign(), cell->GetVAlign()));
    graphics->PopClip();
}

void CZRGridControlCustom::PaintSortMark(IKVGraphics* graphics, const CZRRect& rect,
                                         int32_t column) {
    const int32_t state = GetSortState();
    // Any sort state other than 0 or 1 shows no mark, even on the sort column.
    if (column != GetSortColumn() || (state != 0 && state != 1)) {
        return;
    }
    const double r = rect.right;
    // The mark is 8 wide and 6 high, 4 units in from the bottom right corner. With right 100 and
    // bottom 20, the ascending one has its base from x 88 to 96 at y 16 and its tip at (92, 10).
    const double b = rect.bottom;
    // Ascending points up, descending down.
    const CZRPoint up[3] = {{r - 4, b - 4}, {r - 12, b - 4}, {r - 8, b - 10}};
    const CZRPoint down[3] = {{r - 4, b - 10}, {r - 12, b - 10}, {r - 8, b - 4}};
    const CZRPoint* corners = state == 0 ? up : down;
    // The first corner is repeated so that the polyline comes back to its start.
    const CZRPoint triangle[4] = {corners[0], corners[1], corners[2], corners[0]};
    graphics->BeginPath();
    graphics->AddPolyline(triangle, 4);
    graphics->EndFigure(true);
    graphics->FillAndStrokePath(CKVPen(), CKVBrush());
}

void CZRGridControlCustom::PaintRichText(IKVGraphics* graphics, const CZRRect& content,
                                         const std::u16string& text, bool printing) {
    IZRRichTextService* service = rich_text_.get();
    if (!service) {
        return;
    }
    // The text never runs out of its cell into the rows below. Printed, a cell partly on the
    // page is clipped to the overlap and one off the page is not drawn.
    if (!printing) {
        service->DrawText(graphics, text, content, &content);
        return;
    }
    CZRRect clip;
    // False means nothing of the cell is on the page. True with an empty clip means all of it is,
    // and the cell's own rectangle then serves as the clip.
    if (!ClipToPrintablePage(content, clip)) {
        return;
    }
    const bool whole = clip.right <= clip.left || clip.bottom <= clip.top;
    service->DrawText(graphics, text, content, whole ? &content : &clip);
}

// Has three outcomes: true with an empty out for a rectangle wholly on the page, true with the
// overlap for one partly on it, false otherwise. Callers must tell the first two apart by the
// empty rectangle. On a page from 0 to 500 across, a cell from 450 to 550 gets a clip from 450 to
// 500.
bool CZRGridControlCustom::ClipToPrintablePage(const CZRRect& rect, CZRRect& out) const {
    out = CZRRect();
    const CZRRect& page = print_.printable;
    if (Inside(page, rect.left, rect.top) && Inside(page, rect.right, rect.bottom)) {
        return true;
    }
    const double left = std::max(rect.left, page.left);
    const double top = std::max(rect.top, page.top);
    const double right = std::min(rect.right, page.right);
    const double bottom = std::min(rect.bottom, page.bottom);
    // A rectangle that merely touches the page edge has no overlap and counts as off the page.
    if (left >= right || top >= bottom) {
        return false;
    }
    out = CZRRect(left, top, right, bottom);
    return true;
}

// Collects the selected areas in one path, fills it once with the translucent tint, then draws the
// focus cell on top. Which areas go in depends on the mode: everything, highlighted rows and
// columns, or the exact ranges.
void CZRGridControlCustom::PaintSelection(IKVGraphics* graphics, const CZRRect& update) {
    // A negative selection colour means none was set, and the system highlight is used.
    const uint32_t color =
        selection_color_ < 0 ? SystemColor(1) : static_cast<uint32_t>(selection_color_);
    const CKVBrush tint = SolidBrush(color, kSelectionAlpha);
    const CKVPen frame(ColorOf(color, 255), selection_frame_width_, hmp::ui::kPenSolid);
    const double left = update.left + GetFixedColumnsWidth();
    const double top = update.top + GetFixedRowsHeight();
    const CZRGridControlCustomProp* options = GetOptions();
    const bool row_highlight = options && options->row_highlight;
    const bool column_highlight = options && options->column_highlight;

    graphics->BeginPath();
    const auto add = [graphics](CZRRect rect) { graphics->AddRect(rect); };
    if (IsAllSelected()) {
        add(CZRRect(left, top, update.right, std::min(update.bottom, GetScrollArea().bottom)));
    } else if (row_highlight || column_highlight) {
        if (row_highlight) {
            // The selected data rows under the update rectangle only: a selection of every
            // row of a large grid costs one screen.
            const auto span = RowsBetween(update.top, update.bottom);
            const int32_t first = std::max(span.first, GetFirstDataRow());
            // One flag per row of the span, counted from first, so ranges that overlap still add a
            // row's band once. The size is held at 0 because the span can end before the first
            // data row.
            std::vector<bool> selected(static_cast<size_t>(std::max(span.second - first, 0)),
                                       false);
            for (const CZRGridSelectionRange& range : GetRanges()) {
                // last_row is inclusive while span.second is exclusive. With a span of 40 to 60
                // and a range of rows 30 to 45, r runs from 40 to 45 and sets flags 0 to 5.
                for (int32_t r = std::max(range.first_row, first);
                     r <= range.last_row && r < span.second; ++r) {
                    selected[static_cast<size_t>(r - first)] = true;
                }
            }
            for (int32_t r = first; r < span.second; ++r) {
                CZRRect band;
                if (selected[static_cast<size_t>(r - first)] && GetRowRect(r, band) &&
                    band.bottom > top) {
                    add(CZRRect(left, std::max(band.top, top), update.right, band.bottom));
                }
            }
        }
        // Not an alternative to the row bands: with both options on, rows and columns go into the
        // same path.
        if (column_highlight) {
            std::vector<int32_t> columns;
            GetSelectedColumns(columns);
            for (int32_t c : columns) {
                CZRRect band;
                if (GetColumnRect(c, band) && band.right > left) {
                    add(CZRRect(std::max(band.left, left), top, band.right, update.bottom));
                }
            }
        }
    } else {
        // With neither highlight option on, just the selected ranges are tinted, each cut back at
        // the left and top bounds.
        for (const CZRGridSelectionRange& range : GetRanges()) {
            CZRRect rect;
            if (GetRangeRect(range, rect, false) && rect.right > left && rect.bottom > top) {
                rect.left = std::max(rect.left, left);
                rect.top = std::max(rect.top, top);
                add(rect);
            }
        }
    }
    graphics->FillPath(tint);

    const auto focus = GetFocusCell();
    CZRRect cell;
    // A focus row below 0 means there is no focus cell. A set focus_frame_option suppresses the
    // frame, and a cell that ends before the left or top bound gets none.
    if (focus.first >= 0 && !(options && options->focus_frame_option) &&
        GetCellRect(focus.first, focus.second, cell, true) && cell.right > left &&
        cell.bottom > top) {
        cell.left = std::max(cell.left, left);
        cell.top = std::max(cell.top, top);
        graphics->BeginPath();
        graphics->AddRect(cell);
        // The fill lays the tint on once more, so a focus cell inside the selection stands out
        // more strongly than its neighbours.
        graphics->FillAndStrokePath(frame, tint);
        graphics->EndFigure(false);
    }
}

// Listeners reply through the message: a changed param2 becomes the return value, and a pointer
// reply goes to answer when the caller passes one. The callers here pass records from their own
// stack, so a listener must not keep the pointer after the broadcast.
int32_t CZRGridControlCustom::NotifyRecord(int32_t code, void* record, int32_t param2,
                                           void** answer) {
    CZRGridNotificationMessage message(code, 0, param2, this);
    message.SetRecord(record);
    BroadcastMessage(&message);
    if (answer) {
        *answer = message.GetAnswer();
    }
    return message.GetParam2();
}

// --- tree grid -----------------------------------------------------------------------------------

void CZRGridControl::PaintCellDecorations(IKVGraphics* graphics, CZRGridControlCell* cell,
                                          CZRRect& content) {
    // Images come first and are placed against the unindented content, so they do not move with
    // the tree level; content.left changes only after them, and only in the tree column.
    const double height = content.bottom - content.top;
    const std::vector<KVBMContext*>& images = cell->GetImageList();
    for (size_t b = 0; b < images.size(); ++b) {
        const KVBMContext* image = images[b];
        if (!image) {
            continue;
        }
        const double w = image->GetWidth();
        const double h = std::min(static_cast<double>(image->GetHeight()), height);
        // Slots are counted by list position, so a null entry leaves a gap instead of closing up.
        // With images 16 wide, the offsets from content.left are 1, 18 and 35.
        const double x = content.left + static_cast<double>(b) * w + static_cast<double>(b) + 1;
        // An image that would reach the right edge is left out entirely, not cut off.
        if (x + w < content.right) {
            graphics->DrawBitmapContextRect(x, content.top + (height - h) / 2, w, h, image,
                                            nullptr);
        }
    }
    for (int32_t which = 0; which < 3; ++which) {
        if (const KVBMContext* image = cell->GetImage(which)) {
            // Centred at full size, then moved 2 units left and up. The three images share one
            // spot, so a later one covers an earlier one.
            const double x = content.left + (content.right - content.left - image->GetWidth()) / 2;
            const double y = content.top + (height - image->GetHeight()) / 2;
            graphics->DrawBitmapContext(x - 2, y - 2, image, nullptr);
        }
    }
    if (!IsTreeActive() || cell->GetColumnIndex() != GetTreeColumn()) {
        return;
    }
    CZRGridControlNode* node = GetNodeOfRow(cell->GetRow());
    // The root has level 0, for which the indent below would come out as -15 and pull the content
    // out of its cell.
    if (!node || node == GetRoot()) {
        return;
    }
    // Children of the root, at level 1, start at the edge; level 3 moves in by 45 - 15 = 30.
    content.left += kIndent * node->GetLevel() - kIndent;
    // The button appears on screen only, for nodes with children, and only while a full button
    // width is left after the indent.
    if (!graphics->GetOutputFlag() && node->GetChildCount() > 0 &&
        content.right - content.left >= kIndent) {
        if (IZRViewService* service = GetViewService()) {
            service->DrawExpandButton(
                graphics,
                CZRRect(content.left, content.top, content.left + kIndent, content.bottom),
                node->IsExpanded());
        }
    }
    // The button's space is taken even when no button was drawn, so the text of leaves lines up
    // with that of expandable siblings, and printed text is indented as on screen.
    content.left += kIndent;
}
