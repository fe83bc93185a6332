// View printing: the page layout of a canvas (grid columns, then the chart), the scale of
// "Fit To:", header and footer tags, and what one page draws, on a fixed A4 landscape printer
// at 600 dpi with a 96 dpi screen.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "framework/kernel/application.h"
#include "platform/message_box.h"
#include "tests/support/recording_graphics.h"
#include "views/printing_properties.h"
#include "views/view_controller.h"
#include "views/view_document.h"

namespace {

using hmp::test::CKVRecordingGraphics;

// A4 landscape: 297 x 210 mm at 600 dpi; the screen has 96.
CZRPrinterInfo A4Landscape() {
    CZRPrinterInfo info;
    info.printer_dpi_x = info.printer_dpi_y = 600.0;
    info.screen_dpi_x = info.screen_dpi_y = 96.0;
    // 297 mm / 25.4 * 600 is 7015.7 and 210 mm / 25.4 * 600 is 4960.6, both rounded to whole
    // pixels.
    info.printable_width_pixels = 7016.0;
    info.printable_height_pixels = 4961.0;
    // Derived from the pixels, not from the millimetres, so that both sizes describe exactly the
    // same page.
    info.printable_width_inches = 7016.0 / 600.0;
    info.printable_height_inches = 4961.0 / 600.0;
    return info;
}

// The page in screen pixels.
constexpr double kPageWidth = 7016.0 * 96.0 / 600.0;   // 1122.56
constexpr double kPageHeight = 4961.0 * 96.0 / 600.0;  // 793.76
// Tenths of a millimetre in screen pixels.
double Px(double tenths) {
    // An inch is 254 tenths of a millimetre, so Px(1000) = 1000 * 96 / 254 = 377.95.
    return tenths * 96.0 / 254.0;
}
// The band of a header or footer with the default font (8 pt) and its gap.
constexpr double kBand = 8.0 * 2.54 + 3.0;
// Sheet() uses this as the header height, and the expected values below are computed from it; both
// must keep using the same constant.
constexpr double kHeaderRow = 40.0;

// Has no kernel, undo manager or broadcaster, so a controller on it must be built with both
// constructor flags off. The layout needs only the printing properties and the title, and setup is
// public so that a test can change it between layouts.
class PrintDocument : public IQPViewDocument {
public:
    CZRKernel<ql_ClassID>* GetKernel() const override { return nullptr; }
    CZRStateUndoManager* GetStateUndoManager() const override { return nullptr; }
    CZRBroadcaster* GetViewBroadcaster() override { return nullptr; }
    bool IsPrinting() const override { return printing; }
    void SetPrinting(bool value) override { printing = value; }
    CQPTaskDataManager* GetTaskDataManager() const override { return nullptr; }
    CQPProjectDataManager* GetProjectDataManager() const override { return nullptr; }
    CQPResourceDataManager* GetResourceDataManager() const override { return nullptr; }
    CQPFontDataManager* GetFontDataManager() const override { return nullptr; }
    CQPPrintingProperties* GetPrintingProperties() override { return &setup; }
    std::u16string GetPrintTitle() const override { return u"Plan"; }

    CQPPrintingProperties setup;
    bool printing = false;
};

// Where a part of the canvas was drawn: its area and where its top left landed on the page.
struct Placed {
    // Tells chart pieces from grid pieces, as both go into one list in the order they were drawn.
    bool chart;
    CZRRect area;
    CZRPoint at;
    // The horizontal factor of the transform in force when the piece was drawn.
    double scale;
};

// Instead of drawing, notes where each piece would land. The lists are never cleared, so printing
// several pages with one controller collects the pieces of all of them.
class PrintController : public CQPViewController {
public:
    explicit PrintController(IQPViewDocument* document)
        : CQPViewController(document, false, false) {
        // printer_ is declared last but is already filled in here, because member initializers run
        // before the constructor body.
        SetPrinterInfo(&printer_);
    }
    int32_t OnBatchBegin(const Batch&) override { return 0; }
    int32_t OnBatchEnd(const Batch&) override { return 0; }
    int32_t OnEvent(const Event&) override { return 0; }

    bool PrintsLegend() const override { return legend; }
    std::u16string GetPrintViewName() const override { return view_name; }
    void DrawPrintedChart(IKVGraphics& graphics, const CZRRect& area) override {
        Record(graphics, area, true);
    }
    void DrawPrintedGrid(IKVGraphics& graphics, const CZRRect& area) override {
        Record(graphics, area, false);
    }
    // Keeps only the box; which sample it was has to be told from the order of the calls.
    void DrawLegendSample(IKVGraphics&, QPLegendSample sample, const CZRRect& box) override {
        samples.push_back(box);
    }

    bool legend = false;
    std::u16string view_name = u"Projects";
    std::vector<Placed> placed;
    std::vector<CZRRect> samples;

private:
    void Record(IKVGraphics& graphics, const CZRRect& area, bool chart) {
        // The cast is unchecked, so PrintPage may be given only a CKVRecordingGraphics with this
        // controller.
        const auto& transform = static_cast<CKVRecordingGraphics&>(graphics).Transform();
        // Maps the top left corner of the area through the current transform, which turns a canvas
        // position into a position on the page.
        placed.push_back({chart, area, transform.Map(area.left, area.top), transform.m11});
    }
    CZRPrinterInfo printer_ = A4Landscape();
};

// Grid columns 40, 200, 100, 150 and 150 under a 40 high header row, `rows` rows of 20, and a
// chart of the given width beside it.
QPPrintCanvas Sheet(int32_t rows, double chart_width, double row_height = 20.0) {
    QPPrintCanvas canvas;
    canvas.has_grid = true;
    // The widths add up to 640, the right edge of grid_extent. A test that replaces them has to
    // set that edge as well.
    canvas.column_widths = {40, 200, 100, 150, 150};
    canvas.header_height = kHeaderRow;
    canvas.row_heights.assign(static_cast<size_t>(rows), row_height);
    // The extent includes the header row: 10 rows of 20 give 40 + 200 = 240.
    canvas.grid_extent = CZRRect(0, 0, 640, kHeaderRow + rows * row_height);
    // A width of 0 means no chart at all, not an empty one.
    canvas.has_chart = chart_width > 0;
    canvas.chart_extent =
        chart_width > 0 ? CZRRect(0, 0, chart_width, canvas.grid_extent.bottom) : CZRRect();
    return canvas;
}

class ViewPrinting : public ::testing::Test {
protected:
    void SetUp() override {
        auto box = std::make_unique<hmp::platform::RecordingMessageBox>();
        messages_ = box.get();
        hmp::platform::SetMessageBoxService(std::move(box));
        // No margins, no texts: the page is the whole paper unless a test says otherwise.
        CQPPrintingProperties& p = document_.setup;
        // Zero margins make the expected numbers simple; tests that need margins set their own
        // before calling Layout.
        p.left_margin = p.top_margin = p.right_margin = p.bottom_margin = 0.0;
        p.SetLegendMode(CQPPrintingProperties::kLegendNone);
    }
    void TearDown() override { hmp::platform::SetMessageBoxService(nullptr); }

    // Starts from -1 so that a layout that never writes the count cannot pass for one that reports
    // 0 pages.
    int32_t Layout(const QPPrintCanvas& canvas) {
        int32_t pages = -1;
        controller_.LayoutPrintCanvas(canvas, pages);
        return pages;
    }
    CQPPrintingProperties& Page() { return document_.setup; }

    PrintDocument document_;
    // Declared after the document because it is constructed with its address.
    PrintController controller_{&document_};
    hmp::platform::RecordingMessageBox* messages_ = nullptr;
};

// The size check returns from this helper before the loop can index past the shorter list. The
// tolerance absorbs rounding in the summed page widths.
void ExpectBreaks(const std::vector<double>& actual, const std::vector<double>& expected,
                  const char* what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-6) << what << " break " << i;
    }
}

TEST_F(ViewPrinting, ActualSizeBreaksAtColumnsAndCutsTheChartInPageWidths) {
    // Margins of 100 mm each side leave a page W = 366.65 wide:
    //   | 40 | 200 | 100 |  page 1 ends at 340 (150 more would not fit)
    //   | 150 | 150 | chart 66.65 |  page 2: the chart starts in the room left
    //   | chart W |  | chart rest |  pages 3 and 4
    Page().left_margin = Page().right_margin = 1000.0;
    // 1122.56 - 2 * 377.95 = 366.65.
    const double w = kPageWidth - 2 * Px(1000.0);
    struct Case {
        const char* what;
        double chart;
        int32_t range;
        std::vector<double> breaks;
    };
    // For the chart of 500, page 2 has 366.65 - 300 = 66.65 left, so the breaks are 340, 706.65,
    // 1073.30 and 1439.95. The last one is a full page width on, past the end of the canvas at
    // 1140. A chart of 50 fits into the 66.65, yet page 2 still ends at 706.65. Without a chart
    // the last break is the end of the columns, 640.
    const Case cases[] = {
        {"chart 500",
         500.0,
         CQPPrintingProperties::kRangeAll,
         {340.0, 640.0 + (w - 300.0), 640.0 + (w - 300.0) + w, 640.0 + (w - 300.0) + 2 * w}},
        {"chart within page 2",
         50.0,
         CQPPrintingProperties::kRangeAll,
         {340.0, 640.0 + (w - 300.0)}},
        {"print columns only", 500.0, CQPPrintingProperties::kRangeColumnsOnly, {340.0, 640.0}},
        {"no chart", 0.0, CQPPrintingProperties::kRangeAll, {340.0, 640.0}},
    };
    for (const Case& c : cases) {
        Page().SetTimescaleRange(c.range);
        // Ten rows and the header are 240 high, well within one page, so only the columns decide
        // the page count.
        const int32_t pages = Layout(Sheet(10, c.chart));
        EXPECT_EQ(controller_.GetPrintScale(), 1.0) << c.what;
        EXPECT_EQ(controller_.GetPagesAcross(), static_cast<int32_t>(c.breaks.size())) << c.what;
        EXPECT_EQ(controller_.GetPagesDown(), 1) << c.what;
        EXPECT_EQ(pages, static_cast<int32_t>(c.breaks.size())) << c.what;
        ExpectBreaks(controller_.GetColumnBreaks(), c.breaks, c.what);
    }
    EXPECT_TRUE(messages_->Calls().empty());
}

TEST_F(ViewPrinting, PrintColumnsOnlyDrawsNoChart) {
    Page().SetTimescaleRange(CQPPrintingProperties::kRangeColumnsOnly);
    // The grid's 640 fits the page width of 1122.56; a chart of 3000 would have needed more pages
    // if it were counted.
    ASSERT_EQ(Layout(Sheet(5, 3000.0)), 1);
    CKVRecordingGraphics paper;
    controller_.PrintPage(1, &paper);
    // Without this the loop would pass when nothing had been drawn.
    ASSERT_FALSE(controller_.placed.empty());
    for (const Placed& part : controller_.placed) {
        EXPECT_FALSE(part.chart);
    }
}

TEST_F(ViewPrinting, FitToOnePageFitsEverythingAndNeverPassesTheWidestColumnsFit) {
    Page().scaling_mode = 1;
    struct Case {
        const char* what;
        QPPrintCanvas canvas;
        double expected_scale;
    };
    // 793.76 - 40 = 753.76, the height left for rows under one header row.
    const double rows_page = kPageHeight - kHeaderRow;
    // The scales come to 1122.56 / 3640 = 0.308, 753.76 / 4040 = 0.187 and 1122.56 / 640 = 1.754.
    // The last shows that fit mode also enlarges.
    const Case cases[] = {
        // Wide: the width decides.
        {"wide chart", Sheet(10, 3000.0), kPageWidth / 3640.0},
        // Tall: (page height) / (grid height).
        {"many rows", Sheet(200, 100.0), rows_page / (kHeaderRow + 200 * 20.0)},
        // Small: the grid's width decides, far below what the widest column alone allows.
        {"small sheet", Sheet(2, 0.0), kPageWidth / 640.0},
    };
    for (const Case& c : cases) {
        const int32_t pages = Layout(c.canvas);
        EXPECT_EQ(pages, 1) << c.what;
        EXPECT_EQ(controller_.GetPagesAcross(), 1) << c.what;
        EXPECT_EQ(controller_.GetPagesDown(), 1) << c.what;
        // The widest column, 200, must still fit on the page, which caps the scale at 1122.56 /
        // 200 = 5.61.
        EXPECT_LE(controller_.GetPrintScale(), kPageWidth / 200.0 + 1e-9) << c.what;
        EXPECT_NEAR(controller_.GetPrintScale(), c.expected_scale, 1e-9) << c.what;
    }
}

TEST(FitColumnsToPageWidth, RefinesTheScaleToTheWantedPages) {
    // Items of 100 on pages of 250: attempt 0 puts two on each page; the third opens page 1,
    // so page 0 is widened to take it (scale 250 / 300).
    struct Case {
        const char* what;
        std::vector<QPPrintItem> items;
        double page;
        double leading;
        double reduction;
        int32_t wanted;
        double scale_in;
        double scale_out;
    };
    // Each item is a width and a flag that says whether it may be split across pages.
    const std::vector<QPPrintItem> fives(5, {100.0, false});
    const std::vector<QPPrintItem> sevens(7, {100.0, false});
    // At scale 1 five items fall into pages of 2, 2 and 1, which is enough for three pages. For
    // two, page 0 must hold 300, giving 250 / 300 and pages of 3 and 2. Seven items then make 3, 3
    // and 1. The item of 400 first brings the scale to 200 / 400, and taking in the 50 beside it
    // brings it to 200 / 450. The splittable case covers 1100 / 250 = 4.4, so five pages do
    // without scaling. A leading part of 100 plus two items again needs 300.
    const Case cases[] = {
        {"already fits", fives, 250.0, 0.0, 0.0, 3, 1.0, 1.0},
        {"page 0 takes the item that opened page 1", fives, 250.0, 0.0, 0.0, 2, 1.0, 250.0 / 300.0},
        {"three pages", sevens, 250.0, 0.0, 0.0, 3, 1.0, 250.0 / 300.0},
        {"an item wider than a page shrinks first",
         {{400.0, false}, {50.0, false}},
         200.0,
         0.0,
         0.0,
         1,
         1.0,
         200.0 / 450.0},
        {"a splittable item is cut, not fitted",
         {{100.0, false}, {1000.0, true}},
         250.0,
         0.0,
         0.0,
         5,
         1.0,
         1.0},
        {"leading part on every page",
         {{100.0, false}, {100.0, false}},
         250.0,
         100.0,
         0.0,
         1,
         1.0,
         250.0 / 300.0},
    };
    for (const Case& c : cases) {
        PrintDocument document;
        PrintController controller(&document);
        // The scale is passed by reference: it carries the starting value in and the result out.
        double scale = c.scale_in;
        controller.FitColumnsToPageWidth(scale, c.page, c.leading, c.reduction, c.wanted,
                                         c.items.data(), static_cast<int32_t>(c.items.size()));
        EXPECT_NEAR(scale, c.scale_out, 1e-12) << c.what;
    }
}

TEST(FitColumnsToPageWidth, EndsWhenALeadingPartFillsThePage) {
    PrintDocument document;
    PrintController controller(&document);
    // With a leading part of 100 on a page of 100 no room is left, so placing pieces of the
    // splittable item would never get any further. The call must still return, and leave the scale
    // alone.
    const std::vector<QPPrintItem> items = {{50.0, true}};
    double scale = 1.0;
    controller.FitColumnsToPageWidth(scale, 100.0, 100.0, 0.0, 2, items.data(), 1);
    EXPECT_EQ(scale, 1.0);
}

TEST_F(ViewPrinting, FitToThreePagesAcrossGivesThreePageColumns) {
    Page().scaling_mode = 1;
    Page().pages_wide = 3;
    Page().SetTimescaleRange(CQPPrintingProperties::kRangeColumnsOnly);
    // A sheet three pages wide at scale 1 with columns of 400: page i takes column i.
    QPPrintCanvas canvas = Sheet(5, 0.0);
    // Seven columns of 400 make 2800, less than three page widths of 1122.56, but only two whole
    // columns fit on a page at scale 1. Breaking between columns would therefore take four pages
    // unless the sheet is scaled down.
    canvas.column_widths = {400, 400, 400, 400, 400, 400, 400};
    // Sheet() set this edge for its own columns, which add up to 640.
    canvas.grid_extent.right = 2800;
    EXPECT_EQ(Layout(canvas), 3);
    EXPECT_EQ(controller_.GetPagesAcross(), 3);
}

TEST_F(ViewPrinting, TooWideColumnOrTooTallRowIsRefusedWithOneMessage) {
    struct Case {
        const char* what;
        double side_margins;
        double row_height;
        const char16_t* message;
    };
    // Margins of 130 mm leave 1122.56 - 2 * 491.34 = 139.88, narrower than the columns of 150 and
    // 200. A row of 800 is just taller than the page of 793.76.
    const Case cases[] = {
        {"column wider than the page", 1300.0, 20.0,
         u"Some column is too wide to be printed. You need change column size or use fit mode"},
        {"row taller than the page", 0.0, 800.0,
         u"Some row is too tall to be printed. You need change row size or use fit mode"},
    };
    for (const Case& c : cases) {
        Page().left_margin = Page().right_margin = c.side_margins;
        messages_->Script({});
        const size_t before = messages_->Calls().size();
        // A refusal reports 0 pages; the -1 that Layout starts from would mean the count was never
        // written.
        EXPECT_EQ(Layout(Sheet(3, 500.0, c.row_height)), 0) << c.what;
        // Fatal, because back() below needs at least one recorded message.
        ASSERT_EQ(messages_->Calls().size(), before + 1) << c.what;
        EXPECT_EQ(messages_->Calls().back().text, c.message);
        EXPECT_EQ(messages_->Calls().back().caption, u"Halvermoore Project 3");
        // Nothing prints after a refused layout.
        CKVRecordingGraphics paper;
        // The refused layout must also leave no pages behind, or printing would go ahead with
        // them.
        controller_.PrintPage(1, &paper);
        EXPECT_TRUE(paper.calls.empty()) << c.what;
    }
}

TEST_F(ViewPrinting, HeaderAndFooterBandsKeepTheRowsClearOfThem) {
    // 1000 rows of 20; the first page row ends where the rows left after the bands run out.
    // Page height 793.76 less the header row 40, less 40 again for the header row room.
    struct Case {
        const char* what;
        const char16_t* header;
        const char16_t* footer;
        double first_break;
    };
    // 793.76 - 80 = 713.76.
    const double free = kPageHeight - 2 * kHeaderRow;
    // Only whole rows go on a page, so the room is rounded down to a multiple of 20.
    const auto rows_fitting = [](double room) { return std::floor(room / 20.0) * 20.0; };
    // A band takes 23.32 and its gap 15. Without bands 35 rows fit and the break is at 40 + 700 =
    // 740. With a header 675.44 is left for 33 rows, so it is at 700, and with both bands 637.12
    // is left for 31 rows, so it is at 660.
    const Case cases[] = {
        {"no texts: no band", u"", u"", kHeaderRow + rows_fitting(free)},
        {"header", u"&v", u"", kHeaderRow + rows_fitting(free - kBand - 15.0)},
        {"header and footer", u"&v", u"Page &p",
         kHeaderRow + rows_fitting(free - 2 * (kBand + 15.0))},
    };
    for (const Case& c : cases) {
        // Both texts are set in each case, as the values of the case before would otherwise stay
        // in force.
        Page().SetHeaderRight(c.header);
        Page().SetFooterLeft(c.footer);
        Layout(Sheet(1000, 0.0));
        ASSERT_FALSE(controller_.GetRowBreaks().empty()) << c.what;
        EXPECT_NEAR(controller_.GetRowBreaks().front(), c.first_break, 1e-9) << c.what;
    }
}

TEST_F(ViewPrinting, LegendPageIsCountedButNotInThePageTotal) {
    controller_.legend = true;
    Page().SetLegendMode(CQPPrintingProperties::kLegendPage);
    Page().SetTimescaleRange(CQPPrintingProperties::kRangeColumnsOnly);
    const int32_t pages = Layout(Sheet(100, 0.0));
    // 100 rows at 35 a page give pages of 35, 35 and 30 rows.
    ASSERT_EQ(controller_.GetPagesDown(), 3);
    EXPECT_EQ(pages, 4);
    // This is the total that &r prints, so the legend page does not show in "of 3".
    EXPECT_EQ(controller_.GetPrintInfo().page_total, 3);
    // The extra page holds the legend alone.
    CKVRecordingGraphics paper;
    controller_.PrintPage(4, &paper);
    EXPECT_TRUE(controller_.placed.empty());
    // Five samples with a caption each, and no grid or chart piece.
    EXPECT_EQ(controller_.samples.size(), 5u);
    EXPECT_EQ(paper.Count("DrawTextBox"), 5u);
}

TEST_F(ViewPrinting, DiagramWithoutGridEndsInFitMode) {
    Page().scaling_mode = 1;
    struct Case {
        const char* what;
        CZRRect extent;
        int32_t pages;
    };
    // The extents start at -10, so the last diagram is 2010 by 1510. Its height is the tighter
    // side: 793.76 / 1510 = 0.526 against 1122.56 / 2010 = 0.558. An extent of zero size has no
    // page to lay out, and gives 0.
    const Case cases[] = {
        // Only the 10 by 10 margin of an empty diagram: a huge scale, one page.
        {"empty diagram", CZRRect(-10, -10, 0, 0), 1},
        {"nothing at all", CZRRect(), 0},
        // The height fits one page at the scale, but page rows advance by 20 less.
        {"a real diagram", CZRRect(-10, -10, 2000, 1500), 2},
    };
    for (const Case& c : cases) {
        QPPrintCanvas canvas;
        canvas.has_chart = true;
        canvas.chart_extent = c.extent;
        EXPECT_EQ(Layout(canvas), c.pages) << c.what;
        // Dividing the page size by an extent of zero would give infinity or NaN, which would
        // spoil every later coordinate.
        EXPECT_TRUE(std::isfinite(controller_.GetPrintScale())) << c.what;
    }
}

TEST_F(ViewPrinting, DiagramPageRowsAdvanceByPageHeightLessTwenty) {
    QPPrintCanvas canvas;
    canvas.has_chart = true;
    canvas.chart_extent = CZRRect(-10, -10, 500, 2000);
    Layout(canvas);
    // 793.76 - 20 = 773.76, so the breaks are 773.76, 1547.52 and 2321.28. The diagram ends at
    // 2000, which the second break does not reach and the third passes.
    const double step = kPageHeight - 20.0;
    ExpectBreaks(controller_.GetRowBreaks(), {step, 2 * step, 3 * step}, "diagram");
    EXPECT_EQ(controller_.GetPagesAcross(), 1);
}

TEST_F(ViewPrinting, TagsExpand) {
    // The values are all different, so a tag that took the wrong field would show.
    QPPrintInfo info;
    info.page_number = 6;
    info.page_total = 3;
    info.project_title = u"Bridge";
    info.author = u"Ann";
    info.company = u"Halvermoore";
    info.start_date = u"1/2/25";
    info.finish_date = u"3/4/25";
    info.long_date = u"Monday";
    info.short_date = u"5/6/25";
    struct Case {
        const char16_t* text;
        const char16_t* result;
    };
    // An ampersand takes the character after it: a second ampersand gives a literal one, an
    // unknown letter stays without its ampersand, and a lone one at the end disappears. In "&&p"
    // the pair is used up first, so the p is plain text and not the page number. "&v" is the only
    // tag here that does not come from info; it joins the document title and the view name.
    const Case cases[] = {
        {u"&&", u"&"},
        {u"&x", u"x"},
        {u"Total&", u"Total"},
        {u"Page &p of &r", u"Page 6 of 3"},
        {u"&n by &a, &c", u"Bridge by Ann, Halvermoore"},
        {u"&s-&f", u"1/2/25-3/4/25"},
        {u"&l &d", u"Monday 5/6/25"},
        {u"&v", u"Plan : Projects"},
        {u"&&p", u"&p"},
        {u"plain", u"plain"},
    };
    for (const Case& c : cases) {
        // The old text shows that the result is replaced and not appended to.
        std::u16string result = u"old";
        EXPECT_TRUE(controller_.ExpandHeaderFooterTags(c.text, result, &info));
        EXPECT_EQ(result, c.result);
    }
    // An empty text or missing page data returns false and must leave the caller's string alone.
    std::u16string kept = u"old";
    EXPECT_FALSE(controller_.ExpandHeaderFooterTags(u"", kept, &info));
    EXPECT_FALSE(controller_.ExpandHeaderFooterTags(u"&p", kept, nullptr));
    EXPECT_EQ(kept, u"old");
}

TEST_F(ViewPrinting, PageNumberStartsAtTheFirstPageNumber) {
    // With the first page numbered 5, the second prints as 5 + 2 - 1 = 6. The total stays 3, so
    // the number may exceed it.
    Page().SetFirstPageNumber(5);
    Page().SetFooterCenter(u"Page &p of &r");
    Page().SetTimescaleRange(CQPPrintingProperties::kRangeColumnsOnly);
    // 33 rows of 20 a page with the footer band.
    ASSERT_EQ(Layout(Sheet(80, 0.0)), 3);
    CKVRecordingGraphics paper;
    controller_.PrintPage(2, &paper);
    // The centre footer is the only text set, so the last text box is the footer.
    const auto* text = paper.Last("DrawTextBox");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, u"Page 6 of 3");
    // The footer box ends at the page bottom.
    EXPECT_NEAR(text->args[1] + text->args[3], kPageHeight, 1e-9);
}

TEST_F(ViewPrinting, HeaderBoxesSitInsideThePrintableRectangle) {
    Page().left_margin = Page().right_margin = 100.0;
    Page().SetHeaderLeft(u"L");
    Page().SetHeaderCenter(u"C");
    Page().SetHeaderRight(u"R");
    Layout(Sheet(5, 0.0));
    CKVRecordingGraphics paper;
    controller_.PrintPage(1, &paper);
    // The boxes are drawn in the order left, centre, right, which the loop below relies on.
    const auto texts = paper.Calls("DrawTextBox");
    ASSERT_EQ(texts.size(), 3u);
    const double left = Px(100.0);
    const double right = kPageWidth - Px(100.0);
    struct Expected {
        const char16_t* text;
        double x;
        double width;
        int32_t align;
    };
    // All three boxes span the page between the margins. The left one starts 10 further in and the
    // right one ends 10 earlier, each on the side its text is aligned to, while the centre one
    // keeps the full width so that its text is centred on the page.
    const Expected expected[] = {{u"L", left + 10.0, right - left - 10.0, 0},
                                 {u"C", left, right - left, 1},
                                 {u"R", left, right - left - 10.0, 2}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(texts[i]->text, expected[i].text);
        EXPECT_NEAR(texts[i]->args[0], expected[i].x, 1e-9);
        EXPECT_NEAR(texts[i]->args[1], 0.0, 1e-9);
        EXPECT_NEAR(texts[i]->args[2], expected[i].width, 1e-9);
        EXPECT_NEAR(texts[i]->args[3], kBand, 1e-9);
        // The alignment takes two bits of the text flags; the mask leaves out the flags above
        // them.
        EXPECT_EQ((texts[i]->flags >> hmp::ui::kTextAlignShift) & 3u,
                  static_cast<uint32_t>(expected[i].align));
    }
    // The grid starts below the band and its gap.
    ASSERT_FALSE(controller_.placed.empty());
    // 23.32 + 15 = 38.32, as the top margin is zero.
    EXPECT_NEAR(controller_.placed.front().at.y, kBand + 15.0, 1e-9);
}

// The border lines of one printed page, by side, told apart by their pen width.
struct Sides {
    bool left = false, right = false, top = false, bottom = false;
    // Compares all four sides, so a line too many fails just like a missing one.
    bool operator==(const Sides&) const = default;
};

// Finds border lines by looking for strokes of the given pen width and going back to the line each
// one drew. The width has to differ from that of the other lines on the page, or those would be
// counted as borders.
Sides BorderSides(const CKVRecordingGraphics& paper, double width) {
    Sides sides;
    const auto& calls = paper.calls;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].name != "StrokePath" || std::fabs(calls[i].args[0] - width) > 1e-9) {
            continue;
        }
        // The line added just before.
        for (size_t j = i; j-- > 0;) {
            if (calls[j].name != "AddLine") {
                continue;
            }
            // Positions after the transform, so they can be compared with the page size whatever
            // the print scale.
            const CZRPoint a = calls[j].device[0];
            const CZRPoint b = calls[j].device[1];
            // Equal x means a vertical line, which is left or right by the half of the page it
            // lies in; other lines are sorted into top and bottom the same way.
            if (std::fabs(a.x - b.x) < 1e-9) {
                (a.x < kPageWidth / 2 ? sides.left : sides.right) = true;
            } else {
                (a.y < kPageHeight / 2 ? sides.top : sides.bottom) = true;
            }
            // Only the nearest line belongs to this stroke; going further back would credit it
            // with lines drawn earlier.
            break;
        }
    }
    return sides;
}

TEST_F(ViewPrinting, BordersOnEveryPageOrOnTheOuterEdges) {
    // 2 x 2 pages: columns break after 340 with 100 mm margins; rows fill two page rows.
    Page().left_margin = Page().right_margin = 1000.0;
    Page().SetTimescaleRange(CQPPrintingProperties::kRangeColumnsOnly);
    Page().SetBorderWidth(20.0);
    const double pen = Px(20.0);
    struct Case {
        int32_t mode;
        Sides pages[4];
    };
    const Sides all{true, true, true, true};
    // Sides are listed as left, right, top, bottom. Pages run across before down, so page 1 is top
    // left, 2 top right, 3 bottom left and 4 bottom right; on the outer pages each keeps only the
    // two sides at the edge of the whole sheet.
    const Case cases[] = {
        {CQPPrintingProperties::kBorderEveryPage, {all, all, all, all}},
        {CQPPrintingProperties::kBorderOuterPages,
         {{true, false, true, false},
          {false, true, true, false},
          {true, false, false, true},
          {false, true, false, true}}},
        {CQPPrintingProperties::kBorderNone, {{}, {}, {}, {}}},
    };
    for (const Case& c : cases) {
        Page().SetBorderMode(c.mode);
        // 35 of the 40 rows fit on the first page row, and the columns split into 340 and 300,
        // which makes 2 x 2 pages.
        ASSERT_EQ(Layout(Sheet(40, 0.0)), 4) << c.mode;
        ASSERT_EQ(controller_.GetPagesAcross(), 2);
        for (int32_t page = 1; page <= 4; ++page) {
            CKVRecordingGraphics paper;
            controller_.PrintPage(page, &paper);
            EXPECT_TRUE(BorderSides(paper, pen) == c.pages[page - 1])
                << "mode " << c.mode << " page " << page;
        }
    }
}

TEST_F(ViewPrinting, FitModeScalesAboutThePageTopLeft) {
    Page().scaling_mode = 1;
    Page().left_margin = Page().top_margin = 200.0;
    Layout(Sheet(10, 3000.0));
    const double scale = controller_.GetPrintScale();
    // At scale 1 the scaled and unscaled positions below would be the same and the test would
    // prove nothing.
    ASSERT_LT(scale, 1.0);
    CKVRecordingGraphics paper;
    controller_.PrintPage(1, &paper);
    // Guards the indexes below, which rely on the grid header being drawn first, then the grid
    // rows, then the chart.
    ASSERT_GE(controller_.placed.size(), 4u);
    const double left = Px(200.0);
    const double top = Px(200.0);
    // Grid header band at (left, top); its rows below the scaled header row; the chart beside
    // the scaled grid.
    const Placed& header = controller_.placed[0];
    EXPECT_FALSE(header.chart);
    EXPECT_NEAR(header.at.x, left, 1e-9);
    EXPECT_NEAR(header.at.y, top, 1e-9);
    EXPECT_NEAR(header.scale, scale, 1e-12);
    const Placed& rows = controller_.placed[1];
    // The header height is scaled but the margin is not: scaling about the paper's corner would
    // have moved the margin as well.
    EXPECT_NEAR(rows.at.y, top + kHeaderRow * scale, 1e-9);
    const Placed& chart = controller_.placed[2];
    EXPECT_TRUE(chart.chart);
    EXPECT_NEAR(chart.at.x, left + 640.0 * scale, 1e-9);
    // Transforms and clips set for a page have to be taken off again, or they would carry over
    // into whatever is drawn next.
    EXPECT_EQ(paper.TransformDepth(), 0u);
    EXPECT_EQ(paper.ClipDepth(), 0u);
}

TEST_F(ViewPrinting, LegendLineAndSamplesAtThePageBottom) {
    controller_.legend = true;
    Page().SetLegendMode(CQPPrintingProperties::kLegendEveryPage);
    Page().left_margin = Page().right_margin = 1000.0;
    // The chart of 50 fits beside the last 300 of columns on a page 366.65 wide, so page 2 holds
    // both.
    Layout(Sheet(5, 50.0));
    ASSERT_EQ(controller_.GetPagesAcross(), 2);
    const double left = Px(1000.0);
    const double bottom = kPageHeight;
    // Page 1 holds only grid columns: no legend.
    CKVRecordingGraphics first;
    controller_.PrintPage(1, &first);
    // Also shows that the samples checked further down come from page 2 alone.
    EXPECT_TRUE(controller_.samples.empty());
    CKVRecordingGraphics second;
    controller_.PrintPage(2, &second);
    bool line = false;
    // Looks for a horizontal line that starts at the left margin, as both its ends must lie at
    // bottom - 50. Other lines on the page are ignored.
    for (const auto* call : second.Calls("AddLine")) {
        line = line || (std::fabs(call->args[1] - (bottom - 50.0)) < 1e-9 &&
                        std::fabs(call->args[3] - (bottom - 50.0)) < 1e-9 &&
                        std::fabs(call->args[0] - left) < 1e-9);
    }
    EXPECT_TRUE(line) << "a line across the page at bottom - 50";
    // The samples fill columns from top to bottom, at 10, 160 and 290 from the left margin and 40
    // and 20 above the page bottom. Boxes are 30 wide, except in the second column, where they are
    // 10.
    const std::vector<CZRRect> expected = {
        {left + 10, bottom - 40, left + 40, bottom - 30},
        {left + 10, bottom - 20, left + 40, bottom - 10},
        {left + 160, bottom - 40, left + 170, bottom - 30},
        {left + 160, bottom - 20, left + 170, bottom - 10},
        {left + 290, bottom - 40, left + 320, bottom - 30},
    };
    ASSERT_EQ(controller_.samples.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(controller_.samples[i].left, expected[i].left, 1e-9) << i;
        EXPECT_NEAR(controller_.samples[i].top, expected[i].top, 1e-9) << i;
        EXPECT_NEAR(controller_.samples[i].right, expected[i].right, 1e-9) << i;
    }
    std::vector<std::u16string> captions;
    for (const auto* call : second.Calls("DrawTextBox")) {
        captions.push_back(call->text);
    }
    // Same order as the boxes: the first two captions belong to the first column, the next two to
    // the second.
    EXPECT_EQ(captions,
              (std::vector<std::u16string>{u"Phase", u"Task", u"Deadline", u"Milestone", u"Link"}));
}

TEST_F(ViewPrinting, PagesOutsideTheLayoutPrintNothing) {
    Layout(Sheet(5, 0.0));
    // The layout has one page and pages count from 1, so 0 and 2 are the nearest numbers outside
    // it.
    for (int32_t page : {0, -1, 2, 99}) {
        CKVRecordingGraphics paper;
        controller_.PrintPage(page, &paper);
        EXPECT_TRUE(paper.calls.empty()) << page;
    }
}

}  // namespace
