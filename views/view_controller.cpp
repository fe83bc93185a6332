/*
 * Splits a grid, a chart or both into printed pages, draws those pages, and keeps track of which
 * controller is active. LayoutPrintPages measures the grid and chart into a canvas record, and
 * LayoutPrintCanvas turns that into a scale plus column and row breaks in source coordinates.
 * PrintPage then draws one page from the stored breaks, so a layout has to come first, and again
 * after the print settings change. Layout and drawing take the same bands, borders and legend
 * strip off the printable rectangle in separate code; a size changed in one must be changed in the
 * other. Activation, undo and filter handling are independent of printing.
 */
#include "views/view_controller.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <string>

#include "drawing/draw_manager.h"
#include "framework/kernel/application.h"
#include "framework/kernel/kernel.h"
#include "framework/kernel/state_undo_manager.h"
#include "framework/services/class_id.h"
#include "framework/services/date_time.h"
#include "framework/services/keyed_texts.h"
#include "framework/services/numeric.h"
#include "framework/services/string_manager.h"
#include "model/outline/project_manager_interface.h"
#include "model/tasks/task_interface.h"
#include "platform/message_box.h"
#include "ui/graphics/graphics.h"
#include "ui/grid/grid_control.h"
#include "views/font_data_manager.h"
#include "views/printing_properties.h"
#include "views/view_document.h"

namespace {

// The controller of the active child frame.
CQPViewController* g_active_controller = nullptr;

// Yields null when undo is not wanted or there is no document, so the base class is constructed
// without an undo manager in both cases.
CZRStateUndoManager* UndoManagerOf(IQPViewDocument* document, bool register_undo) {
    return register_undo && document != nullptr ? document->GetStateUndoManager() : nullptr;
}

}  // namespace

// The default print setup is made even when the document has its own, because GetPrintSetup
// returns a reference and needs something to refer to when there is none. With listen false, or
// without a document, the controller is added to no broadcaster or event manager.
CQPViewController::CQPViewController(IQPViewDocument* document, bool register_undo, bool listen)
    : CZRStateUndoObject(UndoManagerOf(document, register_undo)),
      m_document(document),
      m_default_setup(std::make_unique<CQPPrintingProperties>()) {
    if (!listen || document == nullptr) {
        return;
    }
    if (CZRBroadcaster* broadcaster = document->GetViewBroadcaster()) {
        broadcaster->AddListener(this);
    }
    CZRKernel<ql_ClassID>* kernel = document->GetKernel();
    // Both the kernel and its chained event manager may be absent; the controller then hears only
    // the view broadcaster.
    if (kernel != nullptr && kernel->GetChainedEventManager() != nullptr) {
        kernel->GetChainedEventManager()->AddListener(this);
    }
}

// The global pointer does not own the controller, so it is cleared here; otherwise
// GetActiveController would return a destroyed object. OnDeactivate is not called on this path.
CQPViewController::~CQPViewController() {
    if (g_active_controller == this) {
        g_active_controller = nullptr;
    }
}

// --- printing ------------------------------------------------------------------------------------

namespace {

namespace texts = hmp::services::texts;

// No page loop runs past this many pages in one direction.
constexpr int32_t kMaxPrintPages = 10000;
using hmp::framework::kEqualTolerance;
// The gap between a header or footer band and the page content.
constexpr double kBandGap = 15.0;
// The strip of the page bottom the legend takes.
constexpr double kLegendHeight = 50.0;
// The room between the page rows of a chart without a grid.
constexpr double kChartRowOverlap = 20.0;
// One inch is 25.4 mm, that is 254 tenths, so a margin of 254 gives 96 pixels at 96 dpi.
constexpr double kTenthsOfMillimetrePerInch = 254.0;
// The size of the header font when the document has no default font source.
constexpr double kFallbackFontSize = 8.0;

std::u16string TextOf(int32_t key, const char16_t* fallback) {
    return CQPViewController::KeyedText(key, fallback);
}

// Today's date at midnight, local time, as an OLE date.
double TodayLocal() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Adding the zone offset before cutting to whole days makes the day change at local midnight,
    // not at UTC midnight. With now = 100000 and an offset of 3600, the sum 103600 loses its
    // remainder 17200 and leaves 86400, which is day 1.
    const std::time_t midnight_utc = now + local.tm_gmtoff - (now + local.tm_gmtoff) % 86400;
    // 25569 is the OLE day number of 1 January 1970, so day 1 from the line above becomes 25570.
    return 25569.0 + static_cast<double>(midnight_utc / 86400);
}

std::u16string DateText(double date, int32_t form) {
    std::u16string text;
    FormatOleDate(text, form, date);
    return text;
}

double RectWidth(const CZRRect& rect) {
    return rect.right - rect.left;
}

double RectHeight(const CZRRect& rect) {
    return rect.bottom - rect.top;
}

std::u16string Decimal(int32_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// Decides whether the layout reserves a header or footer band. It tests the raw texts, before tags
// are expanded, and PrintHeaderFooter has to come to the same answer when it draws.
bool HasText(const std::u16string& a, const std::u16string& b, const std::u16string& c) {
    return !a.empty() || !b.empty() || !c.empty();
}

void StrokeLine(IKVGraphics& graphics, double x1, double y1, double x2, double y2,
                const CKVPen& pen) {
    graphics.BeginPath();
    graphics.AddLine(x1, y1, x2, y2);
    graphics.EndFigure(false);
    graphics.StrokePath(pen);
}

void StrokeFrame(IKVGraphics& graphics, double x, double y, double width, double height) {
    const CKVPen pen(KV_COLOR(0u), 1.0, hmp::ui::kPenSolid);
    graphics.BeginPath();
    graphics.AddRectangle(x, y, width, height);
    graphics.StrokePath(pen);
}

// A length in tenths of a millimetre in screen pixels at this resolution.
double TenthsToPixels(double tenths, double dpi) {
    return tenths * dpi / kTenthsOfMillimetrePerInch;
}

}  // namespace

// The document's setup wins whenever it exists. It is looked up on each call and not kept with the
// layout, so PrintPage sees the settings of the moment while the breaks come from the last layout.
const CQPPrintingProperties& CQPViewController::GetPrintSetup() const {
    if (m_document != nullptr) {
        if (CQPPrintingProperties* setup = m_document->GetPrintingProperties()) {
            return *setup;
        }
    }
    return *m_default_setup;
}

// Without a printer info of its own the controller uses the application's, and that pointer is
// dereferenced unchecked: the application must exist and have one by then.
const CZRPrinterInfo& CQPViewController::GetPrinterInfo() const {
    return m_printer_info != nullptr ? *m_printer_info : *GetZRApplication()->GetPrinterInfo();
}

// The band follows the default font: the fallback size 8 gives 8 * 2.54 + 3 = 23.32.
// PrintHeaderFooter gets the font size back by inverting this formula, so the two must change
// together.
double CQPViewController::GetHeaderBandHeight() const {
    double size = kFallbackFontSize;
    if (m_document != nullptr) {
        if (const CQPFontDataManager* fonts = m_document->GetFontDataManager()) {
            const double built = fonts->GetDefaultFont().GetSize(true);
            if (built > 0.0) {
                size = built;
            }
        }
    }
    return size * 2.54 + 3.0;
}

// Adjusts the scale until the items fit the wanted number of pages, or the attempts run out.
// page_extent and first_page_reduction are page pixels, while leading_extent and the item extents
// are unscaled source units; dividing by the scale brings the former into source units. The scale
// is left alone when there are no items or the extent or scale is not positive.
void CQPViewController::FitColumnsToPageWidth(double& scale, double page_extent,
                                              double leading_extent, double first_page_reduction,
                                              int32_t wanted_pages, const QPPrintItem* items,
                                              int32_t item_count) {
    if (items == nullptr || item_count <= 0 || !(page_extent > 0.0) || !(scale > 0.0)) {
        return;
    }
    // Every item that cannot be cut must fit one page.
    for (int32_t i = 0; i < item_count; ++i) {
        const QPPrintItem& item = items[i];
        // With a page extent of 500 and a scale of 1, an item of 1000 sets the scale to 0.5. Later
        // items are tested against the scale already lowered.
        if (!item.splittable && item.extent > 0.0 && page_extent / scale < item.extent) {
            scale = page_extent / item.extent;
        }
    }
    // Each attempt paginates all items at the current scale and, if there are too many pages,
    // picks a new scale that pulls one more item onto the page with the attempt's index. For items
    // 60 and 60 on a page of 100 with one page wanted, the second item overflows page 0, the
    // candidate becomes 120 and the scale 100 / 120, about 0.83.
    for (int32_t attempt = 0; attempt < wanted_pages; ++attempt) {
        int32_t page = 0;
        double fill = leading_extent;
        double candidate = 0.0;
        const auto room_of = [&](int32_t j) {
            return (page_extent - (j == 0 ? first_page_reduction : 0.0)) / scale;
        };
        for (int32_t i = 0; i < item_count && page < kMaxPrintPages; ++i) {
            const double extent = items[i].extent;
            if (extent <= room_of(page) - fill) {
                fill += extent;
            } else if (!items[i].splittable) {
                // It opens the next page.
                if (page == attempt) {
                    // What this page would have to hold for the item to stay on it. It is recorded
                    // only for the page this attempt works on, and becomes the divisor of the new
                    // scale below.
                    candidate = fill + extent;
                }
                ++page;
                fill = leading_extent + extent;
            } else {
                // A splittable item fills the rest of the current page and runs on over the next
                // ones. With 40 already used on pages of 100, an item of 250 puts 60 on this page
                // and 100 on the next, leaving 90 on a third.
                double rest = extent;
                while (rest + fill > room_of(page) && page < kMaxPrintPages) {
                    const double room = room_of(page) - fill;
                    if (room <= kEqualTolerance && fill <= leading_extent) {
                        // A page that takes nothing past its leading part never ends the cut.
                        page = kMaxPrintPages;
                        break;
                    }
                    // A page that is already overfull has negative room; clamping at zero keeps
                    // the rest from growing while the cut moves on to the next page.
                    rest -= std::max(room, 0.0);
                    ++page;
                    fill = leading_extent;
                }
                fill = rest + leading_extent;
            }
        }
        if (fill < first_page_reduction) {
            ++page;
        }
        // page is the zero-based index of the last page, so being below wanted_pages means that at
        // most wanted_pages pages are used.
        if (page < wanted_pages) {
            return;
        }
        // The candidate stays 0 when no unsplittable item overflowed the page of this attempt. The
        // scale is then kept, which also avoids a division by zero.
        if (candidate > kEqualTolerance) {
            scale = page_extent / candidate;
        }
    }
}

// Gathers the sizes for LayoutPrintCanvas. The grid and draw manager are kept as plain pointers
// and used again for each printed page, so both must outlive the printing. Either may be null.
void CQPViewController::LayoutPrintPages(CZRGridControl* grid, CZRDDrawManager* draw_manager,
                                         int32_t& page_count) {
    m_printed_grid = grid;
    m_printed_draw_manager = draw_manager;
    QPPrintCanvas canvas;
    if (grid != nullptr) {
        // Rows and columns are laid out before anything is measured, because the totals, column
        // widths and row heights below are read from that layout.
        grid->RebuildRows(false);
        grid->LayoutColumns(false);
        canvas.has_grid = true;
        canvas.grid_extent = CZRRect(0.0, 0.0, grid->GetTotalWidth(), grid->GetTotalHeight());
        canvas.header_height = grid->GetFixedRowsHeight();
        for (const CZRGridControlCustom::ShownColumn& column : grid->GetColumnLayout()) {
            canvas.column_widths.push_back(column.width);
        }
        const auto& rows = grid->GetShownRows();
        // Fixed rows are left out of the row list, since they form the header that is repeated on
        // each page. They count through header_height instead, while the grid extent still
        // includes them.
        const size_t fixed = static_cast<size_t>(std::max(grid->GetFixedRowCount(), 0));
        for (size_t i = fixed; i < rows.size(); ++i) {
            canvas.row_heights.push_back(rows[i].height);
        }
    }
    canvas.has_chart = draw_manager != nullptr;
    if (canvas.has_chart) {
        canvas.chart_extent = GetPrintChartExtent(canvas.grid_extent);
    }
    LayoutPrintCanvas(canvas, page_count);
}

// Computes the scale, the number of pages and the break positions. The old result is cleared
// first, so the early exits below leave no pages and no breaks from an earlier layout behind.
// CollectPrintInfo runs on each way out and reads the page counts, so it has to follow their final
// values.
void CQPViewController::LayoutPrintCanvas(const QPPrintCanvas& canvas, int32_t& page_count) {
    const CQPPrintingProperties& setup = GetPrintSetup();
    const CZRPrinterInfo& printer = GetPrinterInfo();
    m_canvas = canvas;
    m_pages_across = 0;
    m_pages_down = 0;
    m_column_breaks.clear();
    m_row_breaks.clear();
    m_print_scale = 1.0;
    page_count = 0;

    const double sx = printer.screen_dpi_x;
    const double sy = printer.screen_dpi_y;
    // The negated comparisons also catch NaN, which a plain test for zero or less would let
    // through. The resolutions are divisors or factors of all the sizes below.
    if (!(sx > 0.0) || !(sy > 0.0) || !(printer.printer_dpi_x > 0.0) ||
        !(printer.printer_dpi_y > 0.0)) {
        CollectPrintInfo();
        return;
    }
    const bool outer_borders = setup.GetBorderMode() == CQPPrintingProperties::kBorderOuterPages;
    const bool legend = PrintsLegend();

    // The printable rectangle in screen pixels.
    m_printable_rect =
        CZRRect(TenthsToPixels(setup.left_margin, sx), TenthsToPixels(setup.top_margin, sy),
                printer.printable_width_pixels * sx / printer.printer_dpi_x -
                    TenthsToPixels(setup.right_margin, sx),
                printer.printable_height_pixels * sy / printer.printer_dpi_y -
                    TenthsToPixels(setup.bottom_margin, sy));
    // Only this copy is reduced by bands, legend and borders. m_printable_rect stays whole,
    // because PrintPage starts from it and takes the same parts off again while drawing them.
    CZRRect work = m_printable_rect;
    work.Normalize();

    // Header and footer bands, with the gap PrintPage leaves below and above them.
    const double band = GetHeaderBandHeight();
    if (HasText(setup.GetHeaderLeft(), setup.GetHeaderCenter(), setup.GetHeaderRight())) {
        work.top += band + kBandGap;
    }
    if (HasText(setup.GetFooterLeft(), setup.GetFooterCenter(), setup.GetFooterRight())) {
        work.bottom -= band + kBandGap;
    }
    if (legend && setup.GetLegendMode() == CQPPrintingProperties::kLegendEveryPage) {
        work.bottom -= kLegendHeight;
    }
    // The border thickness is converted separately for each axis, since the horizontal and
    // vertical resolutions may differ. In the outer-pages mode it is not taken off here but
    // charged to the first and last page of each direction further down.
    m_border_width = TenthsToPixels(setup.GetBorderWidth(), sx);
    m_border_height = TenthsToPixels(setup.GetBorderWidth(), sy);
    if (setup.GetBorderMode() == CQPPrintingProperties::kBorderEveryPage) {
        work.left += m_border_width;
        work.right -= m_border_width;
        work.top += m_border_height;
        work.bottom -= m_border_height;
    }
    const double header = canvas.has_grid ? canvas.header_height : 0.0;
    work.top += header;
    const double page_width = work.right - work.left;
    const double page_height = work.bottom - work.top;
    // Margins, bands and header may use up the whole page. No pages are laid out then, and
    // page_count stays 0.
    if (!(page_width > kEqualTolerance) || !(page_height > kEqualTolerance)) {
        CollectPrintInfo();
        return;
    }

    const double grid_width = canvas.has_grid ? RectWidth(canvas.grid_extent) : 0.0;
    const double grid_height = canvas.has_grid ? RectHeight(canvas.grid_extent) : 0.0;
    const double chart_width = std::max(RectWidth(canvas.chart_extent), 0.0);
    const double chart_height = std::max(RectHeight(canvas.chart_extent), 0.0);
    const bool prints_chart = canvas.has_chart && chart_width > kEqualTolerance &&
                              setup.GetTimescaleRange() != CQPPrintingProperties::kRangeColumnsOnly;

    // Scale.
    double scale = 1.0;
    // Mode 1 fits the canvas into pages_wide by pages_tall pages; other modes print at scale 1.
    // Nothing caps the fitted scale at 1, so small content is enlarged.
    if (setup.scaling_mode == 1) {
        const double pages_wide = setup.pages_wide;
        const double pages_tall = setup.pages_tall;
        const double extra_x = outer_borders ? 2.0 * m_border_width : 0.0;
        const double extra_y = outer_borders ? 2.0 * m_border_height : 0.0;
        if (canvas.has_grid) {
            const double horizontal =
                (pages_wide * page_width - extra_x) / (chart_width + grid_width);
            // grid_height contains the header once, and each further page repeats it, hence the
            // pages_tall - 1 extra headers. With 2 pages of 500, a header of 20 and a grid of 980,
            // the scale is 1000 / (20 + 980) = 1.
            const double vertical =
                (pages_tall * page_height - extra_y) / (header * (pages_tall - 1.0) + grid_height);
            scale = std::min(horizontal, vertical);
            if (std::isfinite(scale) && scale > 0.0) {
                // The ratio above treats the content as if it could be cut anywhere. Columns and
                // rows must stay whole, so the scale is corrected for the columns first, with the
                // chart as one splittable item at the end, and the result is then corrected for
                // the rows.
                std::vector<QPPrintItem> columns;
                for (double width : canvas.column_widths) {
                    columns.push_back({width, false});
                }
                columns.push_back({chart_width, true});
                FitColumnsToPageWidth(scale, page_width, 0.0, outer_borders ? m_border_width : 0.0,
                                      setup.pages_wide, columns.data(),
                                      static_cast<int32_t>(columns.size()));
                std::vector<QPPrintItem> rows;
                for (double height : canvas.row_heights) {
                    rows.push_back({height, false});
                }
                FitColumnsToPageWidth(scale, page_height, header,
                                      outer_borders ? m_border_height : 0.0, setup.pages_tall,
                                      rows.data(), static_cast<int32_t>(rows.size()));
            }
        } else if (canvas.has_chart) {
            scale = std::min((page_width * pages_wide - extra_x) / chart_width,
                             (page_height * pages_tall - extra_y) / chart_height);
        }
        // An empty canvas has nothing to fit.
        if (!std::isfinite(scale) || !(scale > 0.0)) {
            scale = 1.0;
        }
    }
    // From here on the breaks are worked out in source units: the page is divided by the scale
    // once instead of multiplying each column and row. A page of 600 pixels at scale 0.5 holds
    // 1200 units.
    m_print_scale = scale;
    const double page_w = page_width / scale;
    const double page_h = page_height / scale;
    const double border_w = m_border_width / scale;
    const double border_h = m_border_height / scale;

    // Tells the user why nothing can be printed and takes back whatever was already laid out. A
    // call must be followed by a return, as the lambda ends only itself.
    const auto refuse = [&](int32_t text, const char16_t* fallback) {
        ShowMessageBox(TextOf(text, fallback), TextOf(texts::ApplicationName, u""), 0x300);
        m_pages_across = 0;
        m_pages_down = 0;
        m_column_breaks.clear();
        m_row_breaks.clear();
        page_count = 0;
        CollectPrintInfo();
    };

    // Column breaks: each holds the end of a page column.
    m_pages_across = canvas.has_grid ? 1 : 0;
    // The left outer border uses up room on the first page only, so it is counted as fill that is
    // already there.
    double fill = outer_borders ? border_w : 0.0;
    double x = 0.0;
    if (canvas.has_grid) {
        for (double width : canvas.column_widths) {
            if (width > page_w) {
                refuse(texts::MessagePrintColumnTooWide,
                       u"Some column is too wide to be printed. You need change column size or "
                       u"use fit mode");
                return;
            }
            // A column that does not fit whole opens the next page, and the break is its left
            // edge. With pages of 100 and columns 60, 30 and 50, the third finds room for 10, so
            // the first page ends at 90 and the second starts with fill 50.
            if (width > page_w - fill) {
                ++m_pages_across;
                m_column_breaks.push_back(x);
                fill = width;
            } else {
                fill += width;
            }
            x += width;
        }
    }
    if (prints_chart) {
        double remaining = chart_width;
        while (remaining > kEqualTolerance && m_pages_across < kMaxPrintPages) {
            // The chart continues on the page where the grid columns ended, so a new page is
            // counted only when none exists yet or the current one has no fill.
            if (m_pages_across == 0 || !(fill > kEqualTolerance)) {
                ++m_pages_across;
            }
            const double room = page_w - fill;
            fill = 0.0;
            // Each page takes all of its remaining room, so the last break may lie past the end of
            // the chart. After columns ending at 140 with fill 50, a chart of 120 on pages of 100
            // gives breaks at 190 and 290, although the content ends at 260.
            x += room;
            remaining -= room;
            // The last page keeps room for its right border, unless that left it nothing.
            if (outer_borders && remaining < 0.0 && room - border_w > kEqualTolerance) {
                x -= border_w;
                remaining += border_w;
            }
            m_column_breaks.push_back(x);
        }
    } else {
        // Without a chart the loop above does not run, so the last page of columns is closed here.
        m_column_breaks.push_back(x);
    }

    // Row breaks: each holds the end of a page row.
    if (canvas.has_grid) {
        m_pages_down = 1;
        fill = outer_borders ? border_h : 0.0;
        // Row breaks are measured from the top of the grid, header included, which is why the
        // first row starts at the header height and not at 0.
        double y = header;
        double remembered = -1.0;
        for (double height : canvas.row_heights) {
            if (height > page_h) {
                refuse(texts::MessagePrintRowTooTall,
                       u"Some row is too tall to be printed. You need change row size or use fit "
                       u"mode");
                return;
            }
            // Remembers the latest row top above which the page still has room for the bottom
            // border. It is the place to cut if the border turns out not to fit below the last
            // row.
            if (outer_borders && border_h <= page_h - fill) {
                remembered = y;
            }
            if (page_h - header - fill < height) {
                ++m_pages_down;
                m_row_breaks.push_back(y);
                fill = height;
            } else {
                fill += height;
            }
            y += height;
        }
        // The bottom border of the last page row needs room below the last row.
        const double last_start = m_row_breaks.empty() ? header : m_row_breaks.back();
        // Moves the last rows to an extra page when the border has no room. With pages of 100, no
        // header, a border of 10 and rows 40 and 45, the fill ends at 95, so a break is put at 40
        // before the final one at 85. The comparison with last_start keeps the cut from leaving a
        // page without rows.
        if (outer_borders && border_h > page_h - fill && remembered > last_start) {
            m_row_breaks.push_back(remembered);
            ++m_pages_down;
        }
        m_row_breaks.push_back(y);
    } else {
        double remaining = chart_height;
        double y = 0.0;
        // A chart alone is cut into steps 20 units shorter than the page: with a page of 520, a
        // chart 1200 high gets breaks at 500, 1000 and 1500. If nothing would be left of the step,
        // the whole page height is used, so that the loop still advances.
        double step = page_h - kChartRowOverlap;
        if (!(step > kEqualTolerance)) {
            step = page_h;
        }
        while (remaining > kEqualTolerance && m_pages_down < kMaxPrintPages) {
            ++m_pages_down;
            y += step;
            remaining -= step;
            if (outer_borders && remaining < 0.0 && step - border_h > kEqualTolerance) {
                y -= border_h;
                remaining += border_h;
            }
            m_row_breaks.push_back(y);
        }
    }

    // The legend page is added to page_count only, not to the rows or columns. PrintPage
    // recognises it as the page after the last content page.
    page_count = m_pages_down * m_pages_across;
    if (legend && setup.GetLegendMode() == CQPPrintingProperties::kLegendPage) {
        ++page_count;
    }
    CollectPrintInfo();
}

// Replaces each & and the letter after it by a value from info. An unknown letter stands for
// itself, so && prints one & and &x prints x, while a lone & at the end is dropped. Empty text or
// a null info returns false and leaves result as it was; any other text returns true, even when it
// expands to nothing.
bool CQPViewController::ExpandHeaderFooterTags(const std::u16string& text, std::u16string& result,
                                               const QPPrintInfo* info) const {
    if (info == nullptr || text.empty()) {
        return false;
    }
    result.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'&') {
            result += text[i];
            continue;
        }
        // Steps onto the letter after the &, so the loop's own increment then moves past both
        // characters.
        if (++i == text.size()) {
            break;
        }
        switch (text[i]) {
            case u'a':
                result += info->author;
                break;
            case u'c':
                result += info->company;
                break;
            case u'd':
                result += info->short_date;
                break;
            case u'f':
                result += info->finish_date;
                break;
            case u'l':
                result += info->long_date;
                break;
            case u'n':
                result += info->project_title;
                break;
            case u'p':
                result += Decimal(info->page_number);
                break;
            case u'r':
                result += Decimal(info->page_total);
                break;
            case u's':
                result += info->start_date;
                break;
            case u'v':
                if (m_document != nullptr) {
                    result += m_document->GetPrintTitle();
                }
                result += u" : ";
                result += GetPrintViewName();
                break;
            default:
                result += text[i];
                break;
        }
    }
    return true;
}

// Fills the values that header and footer tags print. The total counts content pages and leaves
// out a legend page. The dates are taken once per layout, so all pages of a run show the same day
// even if printing passes midnight. The page number is not set here; PrintPage does that for each
// page.
void CQPViewController::CollectPrintInfo() {
    m_print_info.page_total = m_pages_across * m_pages_down;
    m_print_info.project_title.clear();
    m_print_info.author.clear();
    m_print_info.company.clear();
    m_print_info.start_date.clear();
    m_print_info.finish_date.clear();
    // The dates of every project of the document.
    CZRKernel<ql_ClassID>* kernel = m_document != nullptr ? m_document->GetKernel() : nullptr;
    IQPProjectManager* projects =
        kernel != nullptr ? GetProjectManager(kernel->GetObjectManager()) : nullptr;
    // The infinities are starting values that any real date replaces. If no project supplies one
    // they remain, and the finite checks below leave the text empty.
    double start = std::numeric_limits<double>::infinity();
    double finish = -std::numeric_limits<double>::infinity();
    if (projects != nullptr) {
        for (auto it = projects->CreateIterator(); !it.IsDone(); it.Next()) {
            IQPProject* project = it.GetCurrent();
            if (project == nullptr) {
                continue;
            }
            start = std::min(start, project->GetStartDate());
            if (IQPTask* root = project->GetRootTask()) {
                finish = std::max(finish, root->GetDesignFinishDate());
            }
        }
    }
    if (std::isfinite(start)) {
        m_print_info.start_date = DateText(start, kDateFormShort);
    }
    if (std::isfinite(finish)) {
        m_print_info.finish_date = DateText(finish, kDateFormShort);
    }
    const double today = TodayLocal();
    m_print_info.long_date = DateText(today, kDateFormLong);
    m_print_info.short_date = DateText(today, kDateFormShort);
}

// Draws one page, counted from 1. Pages run across first and then down: with 3 across, page 5 is
// column 1 of row 1, both from zero. Pages outside the layout draw nothing, except the separate
// legend page, which gets no header, footer or border.
void CQPViewController::PrintPage(int32_t page, IKVGraphics* graphics) {
    if (graphics == nullptr || page < 1) {
        return;
    }
    const CQPPrintingProperties& setup = GetPrintSetup();
    // Computed in 64 bits and clamped, as a large first page number plus the page could overflow
    // an int32. With a first number of 5, page 3 is numbered 7.
    const int64_t number = static_cast<int64_t>(setup.GetFirstPageNumber()) + page - 1;
    m_print_info.page_number = static_cast<int32_t>(std::clamp<int64_t>(
        number, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    CZRRect rect = m_printable_rect;
    rect.Normalize();
    double left = rect.left;
    double top = rect.top;
    double right = rect.right;
    double bottom = rect.bottom;
    const bool legend = PrintsLegend();
    // An empty layout can still have a legend page, which is then page 1.
    if (m_pages_across <= 0) {
        if (legend && setup.GetLegendMode() == CQPPrintingProperties::kLegendPage && page == 1) {
            PrintLegend(*graphics, left, bottom);
        }
        return;
    }
    const int32_t column = (page - 1) % m_pages_across;
    const int32_t row = (page - 1) / m_pages_across;
    if (row >= m_pages_down) {
        if (legend && setup.GetLegendMode() == CQPPrintingProperties::kLegendPage &&
            page == m_pages_across * m_pages_down + 1) {
            PrintLegend(*graphics, left, bottom);
        }
        return;
    }
    if (static_cast<size_t>(column) >= m_column_breaks.size() ||
        static_cast<size_t>(row) >= m_row_breaks.size()) {
        return;
    }
    // The order matters: the header and footer shrink top and bottom, the borders are then drawn
    // inside what is left and shrink all four sides, and the slice starts at the resulting corner.
    PrintHeaderFooter(*graphics, top, bottom, left, right);
    PrintBorders(*graphics, column, row, left, top, right, bottom);
    const bool scaled = setup.scaling_mode == 1;
    if (scaled) {
        graphics->PushTransform();
        // Scales around the top left corner of the content area, so that corner stays in place. At
        // scale 0.5 a point 100 units right of it lands 50 pixels right of it.
        graphics->Translate(left, top);
        graphics->Scale(m_print_scale, m_print_scale);
        graphics->Translate(-left, -top);
    }
    PrintSlice(*graphics, column, row, left, top);
    if (scaled) {
        graphics->PopTransform();
    }
    const double grid_width = m_canvas.has_grid ? RectWidth(m_canvas.grid_extent) : 0.0;
    // Only pages that reach past the grid, and so show part of the chart, get the legend. It is
    // drawn after the scaling is undone, so its size does not depend on the fit.
    if (legend && setup.GetLegendMode() == CQPPrintingProperties::kLegendEveryPage &&
        m_column_breaks[static_cast<size_t>(column)] > grid_width) {
        const CKVPen pen(KV_COLOR(0u), 1.0, hmp::ui::kPenSolid);
        StrokeLine(*graphics, left, bottom - kLegendHeight, right, bottom - kLegendHeight, pen);
        PrintLegend(*graphics, left, bottom);
    }
}

// Draws both bands and moves top and bottom inwards by the band and its gap for the caller. A band
// without text takes no room.
void CQPViewController::PrintHeaderFooter(IKVGraphics& graphics, double& top, double& bottom,
                                          double left, double right) {
    const CQPPrintingProperties& setup = GetPrintSetup();
    const double band = GetHeaderBandHeight();
    // Inverts GetHeaderBandHeight, so the text gets the size from which the band was built.
    double size = (band - 3.0) / 2.54;
    std::u16string face = u"Arial";
    if (m_document != nullptr) {
        if (const CQPFontDataManager* fonts = m_document->GetFontDataManager()) {
            face = fonts->GetDefaultFont().GetFaceName();
        }
    }
    const CKVFont font(face, size * CZRFontDataSrc::kLargeFactor, 0, hmp::ui::kUnitPoint);
    const CKVBrush ink(hmp::ui::kBrushSolid, KV_COLOR(0u), KV_COLOR(0u));
    // Left, centre and right in their boxes; true when any was drawn.
    const auto draw_band = [&](const std::u16string& l, const std::u16string& c,
                               const std::u16string& r, double y) {
        bool drawn = false;
        const struct {
            const std::u16string* text;
            double x;
            double width;
            int32_t align;
        } boxes[] = {{&l, left + 10.0, right - left - 10.0, 0},
                     {&c, left, right - left, 1},
                     {&r, left, right - left - 10.0, 2}};
        for (const auto& box : boxes) {
            std::u16string text;
            // Fails only for an empty text here, since the info pointer is set. A text whose tags
            // expand to nothing therefore still counts as drawn, which matches the HasText test
            // that reserved the band during layout.
            if (!ExpandHeaderFooterTags(*box.text, text, &m_print_info)) {
                continue;
            }
            graphics.DrawTextBox(box.x, y, box.width, band, text.c_str(),
                                 static_cast<int32_t>(text.size()), font, ink,
                                 hmp::ui::TextAlignFlags(box.align, 1) | hmp::ui::kTextNoWrap);
            drawn = true;
        }
        return drawn;
    };
    if (draw_band(setup.GetHeaderLeft(), setup.GetHeaderCenter(), setup.GetHeaderRight(), top)) {
        top += band + kBandGap;
    }
    if (draw_band(setup.GetFooterLeft(), setup.GetFooterCenter(), setup.GetFooterRight(),
                  bottom - band)) {
        bottom -= band + kBandGap;
    }
}

// Draws the border edges this page has and moves the matching sides inwards. In the outer-pages
// mode a page gets an edge only where it lies at the rim of the whole page grid, so inner pages
// get none.
void CQPViewController::PrintBorders(IKVGraphics& graphics, int32_t column, int32_t row,
                                     double& left, double& top, double& right, double& bottom) {
    const int32_t mode = GetPrintSetup().GetBorderMode();
    if (mode != CQPPrintingProperties::kBorderEveryPage &&
        mode != CQPPrintingProperties::kBorderOuterPages) {
        return;
    }
    const bool every = mode == CQPPrintingProperties::kBorderEveryPage;
    const CKVPen vertical(KV_COLOR(0u), m_border_width, hmp::ui::kPenSolid);
    const CKVPen horizontal(KV_COLOR(0u), m_border_height, hmp::ui::kPenSolid);
    if (every || column == 0) {
        // The line is centred half its thickness inside the side, so the stroke stays within the
        // area: with left at 10 and a border of 4 it runs at 12, covers 10 to 14, and the content
        // starts at 14.
        StrokeLine(graphics, left + m_border_width / 2.0, top, left + m_border_width / 2.0, bottom,
                   vertical);
        left += m_border_width;
    }
    if (every || column == m_pages_across - 1) {
        StrokeLine(graphics, right - m_border_width / 2.0, top, right - m_border_width / 2.0,
                   bottom, vertical);
        right -= m_border_width;
    }
    if (every || row == 0) {
        // left and right have already been moved in by the vertical edges, so on pages with both
        // the horizontal lines run between them and do not overlap them.
        StrokeLine(graphics, left, top + m_border_height / 2.0, right, top + m_border_height / 2.0,
                   horizontal);
        top += m_border_height;
    }
    if (every || row == m_pages_down - 1) {
        StrokeLine(graphics, left, bottom - m_border_height / 2.0, right,
                   bottom - m_border_height / 2.0, horizontal);
        bottom -= m_border_height;
    }
}

// Draws the part of the canvas between the breaks of this page. Horizontally the grid and the
// chart form one strip, the grid from 0 to its width and the chart after it, so a page may show
// the end of one and the start of the other.
void CQPViewController::PrintSlice(IKVGraphics& graphics, int32_t column, int32_t row, double left,
                                   double top) {
    const QPPrintCanvas& canvas = m_canvas;
    const double x0 = column == 0 ? 0.0 : m_column_breaks[static_cast<size_t>(column) - 1];
    const double x1 = m_column_breaks[static_cast<size_t>(column)];
    const double header = canvas.has_grid ? canvas.header_height : 0.0;
    // The first page row starts below the header, because the header is placed separately on top
    // of each page.
    const double y0 = row == 0 ? header : m_row_breaks[static_cast<size_t>(row) - 1];
    const double y1 = m_row_breaks[static_cast<size_t>(row)];
    const double grid_width = canvas.has_grid ? RectWidth(canvas.grid_extent) : 0.0;
    const double grid_bottom = canvas.grid_extent.bottom;
    // Draws the area (source coordinates) with its top left at (x, y), clipped to itself.
    const auto place = [&](double x, double y, const CZRRect& area, bool chart) {
        if (!(area.right > area.left) || !(area.bottom > area.top)) {
            return;
        }
        graphics.PushTransform();
        // Shifts the source coordinates so that the area's corner falls on (x, y). The clip is
        // then given in source coordinates and keeps neighbouring columns and rows off the page.
        graphics.Translate(x - area.left, y - area.top);
        graphics.PushClipRect(area.left, area.top, area.right - area.left, area.bottom - area.top);
        if (chart) {
            DrawPrintedChart(graphics, area);
        } else {
            DrawPrintedGrid(graphics, area);
        }
        graphics.PopClip();
        graphics.PopTransform();
    };

    if (canvas.has_grid && x0 < grid_width) {
        const double gx1 = std::min(x1, grid_width);
        // The last break may go beyond the content, so both directions are cut at the grid's own
        // extent.
        const double rows_bottom = std::min(y1, grid_bottom);
        place(left, top, CZRRect(x0, 0.0, gx1, header), false);
        StrokeFrame(graphics, left, top, gx1 - x0, header);
        place(left, top + header, CZRRect(x0, y0, gx1, rows_bottom), false);
        StrokeFrame(graphics, left, top, gx1 - x0, header + std::max(rows_bottom - y0, 0.0));
    }
    // When the chart is not to be printed, the last break is the sum of the column widths. This
    // test then keeps the chart out as long as that sum does not exceed the grid width.
    if (canvas.has_chart && x1 > grid_width) {
        const CZRRect& chart = canvas.chart_extent;
        // With a grid of 140 and a page from 90 to 190, the grid part takes 50 units, so the chart
        // is placed 50 right of left and shows its first 50 units.
        const double cx0 = chart.left + std::max(x0 - grid_width, 0.0);
        const double cx1 = chart.left + (x1 - grid_width);
        const double at = left + std::max(grid_width - x0, 0.0);
        if (canvas.has_grid) {
            const double rows_bottom = std::min(y1, grid_bottom);
            place(at, top, CZRRect(cx0, chart.top, cx1, chart.top + header), true);
            // The chart uses the row breaks of the grid, measured from its own top. Its rows line
            // up with the grid only if the chart extent has the same header height and row
            // positions.
            place(at, top + header, CZRRect(cx0, chart.top + y0, cx1, chart.top + rows_bottom),
                  true);
            StrokeFrame(graphics, at, top, cx1 - cx0, header + std::max(rows_bottom - y0, 0.0));
        } else {
            place(at, top, CZRRect(cx0, chart.top + y0, cx1, chart.top + y1), true);
        }
    }
}

// Draws five samples with captions in two lines, at 40 and 20 pixels above bottom, so they stay
// inside the strip of 50 that the layout reserves on each page.
void CQPViewController::PrintLegend(IKVGraphics& graphics, double left, double bottom) {
    std::u16string face = u"Arial";
    double size = kFallbackFontSize;
    if (m_document != nullptr) {
        if (const CQPFontDataManager* fonts = m_document->GetFontDataManager()) {
            face = fonts->GetDefaultFont().GetFaceName();
            if (fonts->GetDefaultFont().GetSize(true) > 0.0) {
                size = fonts->GetDefaultFont().GetSize(true);
            }
        }
    }
    const CKVFont font(face, size, 0, hmp::ui::kUnitPoint);
    const CKVBrush ink(hmp::ui::kBrushSolid, KV_COLOR(0u), KV_COLOR(0u));
    const double y = bottom - 40.0;
    const struct {
        QPLegendSample sample;
        double x;
        double y;
        double width;
        double caption_x;
        int32_t key;
        const char16_t* fallback;
    } samples[] = {
        {QPLegendSample::kPhase, left + 10.0, y, 30.0, left + 50.0, texts::CaptionForPhase,
         u"Phase"},
        {QPLegendSample::kTask, left + 10.0, y + 20.0, 30.0, left + 50.0, texts::CaptionForTask,
         u"Task"},
        {QPLegendSample::kDeadline, left + 160.0, y, 10.0, left + 180.0, texts::CaptionForDeadline,
         u"Deadline"},
        {QPLegendSample::kMilestone, left + 160.0, y + 20.0, 10.0, left + 180.0,
         texts::CaptionForMilestone, u"Milestone"},
        {QPLegendSample::kLink, left + 290.0, y, 30.0, left + 330.0, texts::CaptionForLink,
         u"Link"},
    };
    for (const auto& s : samples) {
        DrawLegendSample(graphics, s.sample, CZRRect(s.x, s.y, s.x + s.width, s.y + 10.0));
        // A line of text is taller than the sample: its box keeps the sample's middle.
        const std::u16string caption = TextOf(s.key, s.fallback);
        graphics.DrawTextBox(s.caption_x, s.y - 5.0, 100.0, 20.0, caption.c_str(),
                             static_cast<int32_t>(caption.size()), font, ink,
                             hmp::ui::TextAlignFlags(0, 1) | hmp::ui::kTextNoWrap);
    }
}

void CQPViewController::DrawPrintedChart(IKVGraphics& graphics, const CZRRect& area) {
    if (m_printed_draw_manager == nullptr) {
        return;
    }
    // The flag belongs to the graphics object, which also draws the rest of the page, so its
    // earlier value is put back afterwards.
    const bool output = graphics.GetOutputFlag();
    graphics.SetOutputFlag(true);
    m_printed_draw_manager->DrawContent(graphics, &area);
    graphics.SetOutputFlag(output);
}

void CQPViewController::DrawPrintedGrid(IKVGraphics& graphics, const CZRRect& area) {
    if (m_printed_grid == nullptr) {
        return;
    }
    const bool output = graphics.GetOutputFlag();
    graphics.SetOutputFlag(true);
    // The grid is told the slice before it paints, and receives the same area as the region to
    // update. The copy is needed because area is const while PaintGrid takes a modifiable
    // rectangle.
    m_printed_grid->SetPrintableRect(area);
    CZRRect update = area;
    m_printed_grid->PaintGrid(&graphics, &update);
    graphics.SetOutputFlag(output);
}

// Follows the controller's own coming and going through undo steps: it is enabled and listening
// while it exists in the document, and silent while it is undone away. Other change codes are
// ignored.
void CQPViewController::OnUndoRedo(int32_t change_code) {
    if (change_code == kCameBack) {
        SetEnabled(true);
        EnableListening(true);
    } else if (change_code == kWentAway) {
        SuspendEventHandling();
    }
}

void CQPViewController::SuspendEventHandling() {
    SetEnabled(false);
    EnableListening(false);
}

void CQPViewController::OnBeginPrinting() {
    if (m_document != nullptr) {
        m_document->SetPrinting(true);
    }
}

void CQPViewController::OnEndPrinting() {
    if (m_document != nullptr) {
        m_document->SetPrinting(false);
    }
}

// Without a document nothing can be marked as printing, so the answer is true.
bool CQPViewController::IsNotPrinting() const {
    return m_document == nullptr || !m_document->IsPrinting();
}

// Activation deactivates the previous controller first, even when it is the same one, which then
// gets OnDeactivate followed by OnActivate. A null controller with activate set just clears the
// active one.
void CQPViewController::ActivateController(CQPViewController* controller, bool activate) {
    if (activate) {
        CQPViewController* previous = g_active_controller;
        if (previous != nullptr) {
            previous->OnDeactivate();
        }
        // Set between the two calls, so GetActiveController still returns the old controller
        // during OnDeactivate and already returns the new one during OnActivate.
        g_active_controller = controller;
        if (controller != nullptr) {
            controller->OnActivate();
        }
        return;
    }
    // A late deactivation of a controller that has already been replaced is ignored, so it cannot
    // clear its successor.
    if (controller != nullptr && controller == g_active_controller) {
        controller->OnDeactivate();
        g_active_controller = nullptr;
    }
}

CQPViewController* CQPViewController::GetActiveController() {
    return g_active_controller;
}

// -1 removes the filter without asking CanApplyFilter. An index that is refused leaves the current
// filter in place and does not refresh the view.
void CQPViewController::SetActiveFilter(int32_t index) {
    if (index == -1) {
        m_active_filter = -1;
        RefreshView();
        return;
    }
    if (CanApplyFilter(index)) {
        m_active_filter = index;
        RefreshView();
    }
}

const ClassID* CQPNotificationDocumentMessage::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CQPNotificationDocumentMessage);
}

// The fallback is used only when the string manager has no text for the key; an empty text that is
// found is returned as it is. The fallback must not be null, because the string is built from it.
std::u16string CQPViewController::KeyedText(int32_t key, const char16_t* fallback) {
    const char16_t* text = GetStringManager()->GetText(key);
    return text != nullptr ? text : fallback;
}
