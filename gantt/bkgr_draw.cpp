/*
 * Paints the layer beneath the chart's drawings in one pass from back to front: ground, band,
 * shading, tier lines, today, rows. Two heights taken from the grid's header, H and T, and the
 * band's top y0 place nearly everything, so a change to one of them moves frames, labels and lines
 * together. The time scale supplies the ticks of both tiers, and the grid supplies the rows and
 * their selection. Draw keeps no paint state between calls, and a missing view falls back to
 * default colours.
 */
#include "gantt/bkgr_draw.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "framework/services/numeric.h"
#include "gantt/time_scale.h"
#include "ui/graphics/graphics.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_control_row.h"
#include "ui/view/view_interfaces.h"

namespace {

// Red goes in the low byte: Rgb(0, 120, 215) is 0xD77800. Each part must stay below 256, or it
// spills into the next one.
constexpr uint32_t Rgb(uint32_t red, uint32_t green, uint32_t blue) {
    return red | (green << 8) | (blue << 16);
}

// System colours of a chart without a view: a white window and the usual blue selection.
constexpr uint32_t kDefaultWindowColor = Rgb(255, 255, 255);
constexpr uint32_t kDefaultHighlightColor = Rgb(0, 120, 215);
constexpr int32_t kRaisedPanelFrame = 4;
constexpr int32_t kHatch25Percent = 3;
constexpr double kLabelInset = 5.0;
constexpr double kLabelHeight = 20.0;

// A tier's alignment as text-box flags: 0 left, 1 centre, anything else right.
uint32_t LabelFlags(int32_t align) {
    return hmp::ui::TextAlignFlags(align == kQPAlignLeft ? 0 : align == kQPAlignCenter ? 1 : 2, 0);
}

void FillRect(IKVGraphics& graphics, double x, double y, double width, double height,
              const CKVBrush& brush) {
    graphics.BeginPath();
    graphics.AddRectangle(x, y, width, height);
    graphics.FillPath(brush);
}

// One selected cell is enough to select the row. The position counts from the start of the grid's
// shown rows, header rows included. Column 0 is asked even when the column layout is empty.
bool IsRowSelected(const CZRGridControlCustom& grid, int32_t position) {
    const int32_t columns =
        std::max<int32_t>(1, static_cast<int32_t>(grid.GetColumnLayout().size()));
    for (int32_t column = 0; column < columns; ++column) {
        if (grid.IsCellSelected(position, column)) {
            return true;
        }
    }
    return false;
}

// The row must not be null, so callers test that first. A row without a container counts as a
// header only if it is the held row.
bool IsHeaderRow(const CZRGridControlCustom& grid, const CZRGridControlRow* row) {
    const CZRGridControlRowContainer* container = row->GetContainer();
    return row == grid.GetHeldRow() || (container != nullptr && container->IsHeader());
}

}  // namespace

CQPBkgrDraw::CQPBkgrDraw(CZRGridControlCustom* grid, IZRViewController* chartView)
    : m_grid(grid), m_chartView(chartView) {}

CQPBkgrDraw::~CQPBkgrDraw() = default;

void CQPBkgrDraw::DrawLine(IKVGraphics& graphics, double x1, double y1, double x2, double y2,
                           const CKVPen& pen) {
    graphics.BeginPath();
    graphics.AddLine(x1, y1, x2, y2);
    graphics.EndFigure(false);
    graphics.StrokePath(pen);
}

void CQPBkgrDraw::DrawEtchedLine(IKVGraphics& graphics, double x1, double y1, double x2,
                                 double y2) {
    // Both pens are built on the first call and reused. The white line is moved in x alone, so the
    // relief works for vertical lines; a horizontal pair would almost coincide.
    static const CKVPen shadow(KV_COLOR(Rgb(128, 128, 128)), 1.0, hmp::ui::kPenSolid);
    static const CKVPen light(KV_COLOR(Rgb(255, 255, 255)), 1.0, hmp::ui::kPenSolid);
    DrawLine(graphics, x1, y1, x2, y2, shadow);
    DrawLine(graphics, x1 + 1.0, y1, x2 + 1.0, y2, light);
}

void CQPBkgrDraw::Draw(IKVGraphics& graphics, const CZRRect& area, const CZRRect& visible) {
    const bool paper = graphics.GetOutputFlag();
    IZRViewService* service = m_chartView != nullptr ? m_chartView->GetViewService() : nullptr;

    // 1. Resources, band geometry and the rows' part of the view.
    const uint32_t window = service != nullptr ? service->GetSystemColor(0) : kDefaultWindowColor;
    const uint32_t selection =
        service != nullptr ? service->GetSystemColor(1) : kDefaultHighlightColor;
    const CKVBrush backgroundBrush(hmp::ui::kBrushSolid, window, window);
    const CKVBrush textBrush(hmp::ui::kBrushSolid, Rgb(0, 0, 0), Rgb(0, 0, 0));
    CKVBrush nonWorkingBrush(hmp::ui::kBrushHatch, Rgb(220, 220, 220), window);
    nonWorkingBrush.hatch = kHatch25Percent;
    KV_COLOR highlight;
    KV_COLOR::FromRGB(highlight, selection, 30);
    const CKVBrush highlightBrush(hmp::ui::kBrushSolid, highlight, highlight);
    CKVPen tierPen(KV_COLOR(Rgb(0, 0, 0)), 1.0, hmp::ui::kPenDashDot);
    const CKVPen rowPen(KV_COLOR(Rgb(222, 222, 222)), 1.0, hmp::ui::kPenSolid);
    CKVPen todayPen(KV_COLOR(Rgb(8, 8, 228)), 1.0, hmp::ui::kPenDot);
    const CKVPen printPen;
    const CKVFont labelFont(u"Arial", 8.0, 0, hmp::ui::kUnitPoint);

    // The held row's own height wins; the grid's header height stands in only when no row is held.
    const CZRGridControlRow* header = m_grid != nullptr ? m_grid->GetHeldRow() : nullptr;
    const double headerHeight = header != nullptr
                                    ? header->GetHeight()
                                    : (m_grid != nullptr ? m_grid->GetHeaderHeight() : 0.0);
    const double H = headerHeight - 1.0;
    // A header 41 high gives H = 40 and T = 19, so the raised boxes run from y0 + 1 to y0 + 19 and
    // from y0 + 21 to y0 + 38, inside the band. The floor keeps T whole when H is odd.
    const double T = std::floor(H / 2.0) - 1.0;
    CZRRect rowsPart = visible;
    // Used below as the clip of the selection highlight. A view no taller than the band collapses
    // to an empty rectangle instead of one whose top lies under its bottom: 100 to 120 with H = 40
    // becomes 100 to 100.
    if (rowsPart.bottom - rowsPart.top > H) {
        rowsPart.top += H;
    } else {
        rowsPart.bottom = rowsPart.top;
    }

    // 2. The band's top.
    const CZRPoint origin = m_chartView != nullptr ? m_chartView->GetScrollOrigin() : CZRPoint();
    const double y0 = paper ? area.top : origin.y;
    const bool firstPageRow = paper && hmp::framework::NearlyZero(area.top);
    const bool band = !paper || firstPageRow;
    // Lines through the chart start below the band, on a lower page at the page's top. Their
    // dashes are anchored at the rows' top, so that they stay in step wherever a line starts.
    const double chartTop = band ? y0 + H : y0;
    // The offset is how far the line's start lies below the rows' top at y = H. With H = 40, a
    // lower page starting at 500 gets 460, the length the line has already run on the pages above.
    tierPen.dashOffset = chartTop - H;
    todayPen.dashOffset = chartTop - H;

    // 3. Background.
    CZRRect back = area;
    const CZRRect client = m_chartView != nullptr ? m_chartView->GetClientRect() : CZRRect();
    // On screen the whole client area is filled, not just the area to paint. Adding the scroll
    // origin turns it into chart coordinates: 800 by 600 scrolled to (200, 100) fills from (200,
    // 100) to (1000, 700).
    if (!paper && !client.IsEmpty()) {
        back = CZRRect(client.left + origin.x, client.top + origin.y, client.right + origin.x,
                       client.bottom + origin.y);
    }
    back.Normalize();
    FillRect(graphics, back.left, back.top, back.right - back.left, back.bottom - back.top,
             backgroundBrush);

    // 4. Band frames.
    if (!paper) {
        // The raised boxes come from the view's service; without one the band still gets its tier
        // boundaries and labels.
        if (service != nullptr) {
            service->DrawRaisedBox(&graphics, CZRRect(area.left, y0 + 1.0, area.right, y0 + T),
                                   kRaisedPanelFrame);
            service->DrawRaisedBox(&graphics,
                                   CZRRect(area.left - 2.0, y0 + T + 2.0, area.right, y0 + 2.0 * T),
                                   kRaisedPanelFrame);
        }
    } else if (firstPageRow) {
        // These heights omit y0 because on the first row of pages it is practically 0. With T = 19
        // they are 0, 20 and 40.
        for (const double y : {0.0, T + 1.0, 2.0 * T + 2.0}) {
            DrawLine(graphics, area.left, y, area.right, y, printPen);
        }
    }

    // 5. Without a project nothing more.
    if (m_timeScale == nullptr) {
        return;
    }

    // 6. The tiers' cells over the area.
    std::vector<QPTimeScaleTick> top;
    std::vector<QPTimeScaleTick> bottom;
    m_timeScale->BuildTicks(top, bottom, area.left, area.right);
    const uint32_t topFlags = LabelFlags(m_timeScale->GetTopTierAlign());
    const uint32_t bottomFlags = LabelFlags(m_timeScale->GetBottomTierAlign());

    // 7. Bottom tier: boundaries, non-working shading, labels.
    const int32_t unit = m_timeScale->GetBottomTierUnits();
    // For other units IsNonWorkingSpan is not asked at all, and no cell is shaded.
    const bool shades = unit == kQPUnitDays || unit == kQPUnitHours || unit == kQPUnitMinutes;
    const double shadeTop = band ? y0 + H + 1.0 : area.top;
    // Tick i closes cell i - 1 and opens cell i. Its boundary and shading therefore need a tick
    // before it, and its label needs one after it for the width: five ticks make four cells.
    for (size_t i = 0; i < bottom.size(); ++i) {
        const double x = bottom[i].x;
        if (i > 0) {
            if (!paper) {
                DrawEtchedLine(graphics, x, y0 + T, x, y0 + 2.0 * T);
            } else if (firstPageRow) {
                DrawLine(graphics, x, y0 + T + 1.0, x, y0 + 2.0 * T + 2.0, printPen);
            }
            if (shades && m_timeScale->IsNonWorkingSpan(bottom[i - 1].date, bottom[i].date)) {
                FillRect(graphics, bottom[i - 1].x, shadeTop, x - bottom[i - 1].x,
                         area.bottom - shadeTop, nonWorkingBrush);
            }
        }
        if (i + 1 < bottom.size() && band) {
            const std::u16string& label = bottom[i].label;
            // Ticks at 100 and 160 give a box that starts at 105 and is 55 wide.
            graphics.DrawTextBox(x + kLabelInset, y0 + T + 4.0, bottom[i + 1].x - x - kLabelInset,
                                 kLabelHeight, label.c_str(), static_cast<int32_t>(label.size()),
                                 labelFont, textBrush, bottomFlags);
        }
    }

    // 8. Top tier: lines through the chart, boundaries, labels.
    for (size_t i = 0; i < top.size(); ++i) {
        const double x = top[i].x;
        if (i > 0) {
            DrawLine(graphics, x, chartTop, x, area.bottom, tierPen);
            if (!paper) {
                DrawEtchedLine(graphics, x, y0 + 1.0, x, y0 + T - 2.0);
            } else if (firstPageRow) {
                DrawLine(graphics, x, y0 + 1.0, x, y0 + T, printPen);
            }
        }
        if (i + 1 < top.size() && band) {
            const std::u16string& label = top[i].label;
            graphics.DrawTextBox(x + kLabelInset, y0 + 3.0, top[i + 1].x - x - kLabelInset,
                                 kLabelHeight, label.c_str(), static_cast<int32_t>(label.size()),
                                 labelFont, textBrush, topFlags);
        }
    }

    // 9. Today.
    const double today = m_timeScale->DateToX(hmp::gantt::TodayUtc());
    if (today >= 0.0 && today <= area.right) {
        DrawLine(graphics, today, chartTop, today, area.bottom, todayPen);
    }

    // 10. Rows: the grid's shown rows below the band, selected ones highlighted on screen.
    if (m_grid == nullptr) {
        return;
    }
    const std::vector<CZRGridControlCustom::ShownRow>& rows = m_grid->GetShownRows();
    // The header rows lead the list; the chart's rows follow from y = H with the grid's
    // heights, so a row's place is its top in the grid moved by the same amount. The rows
    // ending above the area are passed over by their tops, not one by one.
    size_t position = 0;
    while (position < rows.size() &&
           (rows[position].row == nullptr || IsHeaderRow(*m_grid, rows[position].row))) {
        ++position;
    }
    // With H = 40 and the first chart row at 41 in the grid, the shift is -1.
    const double shift = position < rows.size() ? H - rows[position].top : 0.0;
    // The binary search relies on row bottoms that never decrease down the list. For rows 20 high
    // starting at y = 40 and an area from 500, it stops at the row ending exactly at 500, whose
    // line lies on the area's edge.
    position = static_cast<size_t>(
        std::lower_bound(rows.begin() + static_cast<std::ptrdiff_t>(position), rows.end(), area.top,
                         [shift](const CZRGridControlCustom::ShownRow& shown, double top) {
                             return shown.top + shift + shown.height < top;
                         }) -
        rows.begin());
    double y = position < rows.size() ? rows[position].top + shift : H;
    for (; position < rows.size(); ++position) {
        const CZRGridControlCustom::ShownRow& shown = rows[position];
        // Skipped without advancing y, so such an entry leaves no gap in the chart.
        if (shown.row == nullptr || IsHeaderRow(*m_grid, shown.row)) {
            continue;
        }
        if (y > area.bottom) {
            break;
        }
        const double rowTop = y;
        const double rowBottom = y + shown.height;
        y = rowBottom;
        // A selected row is highlighted on screen only, and has no line on paper.
        if (IsRowSelected(*m_grid, static_cast<int32_t>(position))) {
            if (!paper) {
                // The band is already painted, so without this clip a selected row scrolled
                // beneath it would tint the tiers and their labels.
                graphics.PushClipRect(rowsPart.left, rowsPart.top, rowsPart.right - rowsPart.left,
                                      rowsPart.bottom - rowsPart.top);
                graphics.BeginPath();
                graphics.AddRectangle(area.left, rowTop, area.right - area.left, shown.height);
                graphics.FillAndStrokePath(rowPen, highlightBrush);
                DrawLine(graphics, area.left, rowBottom, area.right, rowBottom, rowPen);
                graphics.PopClip();
            }
        } else if (rowBottom >= chartTop) {
            DrawLine(graphics, area.left, rowBottom, area.right, rowBottom, rowPen);
        }
    }
}
