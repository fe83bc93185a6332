// The page setup controller against a small document, and the page setup's arithmetic: margin
// ranges from the printable page, the preview's corners on the recording painter, the tags,
// the fit and first-page readers.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "dialogs/page_setup_dlg_controller.h"
#include "framework/kernel/application.h"
#include "page_setup_fixture.h"
#include "tests/support/recording_graphics.h"
#include "views/font_data_manager.h"
#include "views/printing_properties.h"
#include "views/view_document.h"

namespace {

using namespace hmp::dialogs;
using page_setup_test::SetupDocument;

// Each test gets its own document and controller. InitData has to run before the body, because
// Data() dereferences the data object and a controller without InitData has none. The document is
// declared before the controller, so it is destroyed after it; the controller keeps a pointer to
// it from LoadFromDocument on.
class PageSetupController : public ::testing::Test {
protected:
    void SetUp() override { controller.InitData(); }
    CQPPageSetupDlgData& Data() { return *controller.GetPageSetupData(); }

    SetupDocument document;
    CQPPageSetupDlgController controller;
};

// The margins, the page counts and the six texts all differ from one another, so a load that
// swapped two of them would fail here.
TEST_F(PageSetupController, LoadsEveryValueFromTheDocument) {
    CQPPrintingProperties& p = document.setup;
    p.scaling_mode = 1;
    p.landscape = 1;
    p.pages_wide = 3;
    p.pages_tall = 2;
    p.left_margin = 150;
    p.top_margin = 250;
    p.right_margin = 350;
    p.bottom_margin = 450;
    // No range mode is set in this test, yet rangeMode is expected as 1 below: storing a start or
    // finish date moves the settings from all (2) to dates (1).
    p.SetRangeStart(46000);
    p.SetRangeFinish(46030);
    p.SetHeaderLeft(u"HL");
    p.SetHeaderCenter(u"HC");
    p.SetHeaderRight(u"HR");
    p.SetFooterLeft(u"FL");
    p.SetFooterCenter(u"FC");
    p.SetFooterRight(u"FR");
    p.SetLegendMode(2);
    p.SetFirstPageNumber(5);
    p.SetBorderMode(2);
    p.SetBorderWidth(7.5);
    document.fonts->GetDefaultFont().SetFaceName(u"Courier New");
    document.fonts->GetDefaultFont().BuildFontsForSize(14);

    controller.LoadFromDocument(&document);

    const CQPPageSetupDlgData& d = Data();
    EXPECT_EQ(d.scalingMode, 1);
    EXPECT_EQ(d.landscape, 1);
    EXPECT_EQ(d.pagesWide, 3);
    EXPECT_EQ(d.pagesTall, 2);
    EXPECT_EQ(d.leftMargin, 150);
    EXPECT_EQ(d.topMargin, 250);
    EXPECT_EQ(d.rightMargin, 350);
    EXPECT_EQ(d.bottomMargin, 450);
    EXPECT_EQ(d.rangeMode, 1);
    EXPECT_EQ(d.rangeStart, 46000);
    EXPECT_EQ(d.rangeEnd, 46030);
    // Joining the three parts checks text and order at once; with left and right swapped the
    // result would be HRHCHL.
    EXPECT_EQ(d.headerLeft + d.headerCenter + d.headerRight, u"HLHCHR");
    EXPECT_EQ(d.footerLeft + d.footerCenter + d.footerRight, u"FLFCFR");
    EXPECT_EQ(d.legendMode, 2);
    EXPECT_EQ(d.firstPageNumber, 5);
    EXPECT_EQ(d.borderMode, 2);
    EXPECT_EQ(d.borderWidth, 7.5);
    EXPECT_EQ(d.faceName, u"Courier New");
    EXPECT_EQ(d.fontSize, 14);
    EXPECT_EQ(controller.GetDocument(), &document);
}

// The mode is set after the date because SetRangeStart itself selects the date mode. The stored
// 46000 is still in the settings, but under all the dialog data gets 0, which the page then shows
// as today.
TEST_F(PageSetupController, DatesOutsideTheDateModeLoadAsZero) {
    document.setup.SetRangeStart(46000);
    document.setup.SetTimescaleRange(CQPPrintingProperties::kRangeAll);
    controller.LoadFromDocument(&document);
    EXPECT_EQ(Data().rangeMode, 2);
    EXPECT_EQ(Data().rangeStart, 0.0);
}

// The date setters switch the settings to the date mode, so Apply must end with the mode from the
// data, here 2. The stored getters give the dates back although the mode is not dates.
TEST_F(PageSetupController, ApplyWritesDatesUnderAllAndKeepsModeAll) {
    controller.LoadFromDocument(&document);
    Data().rangeStart = 46000;
    Data().rangeEnd = 46010;
    Data().rangeMode = CQPPrintingProperties::kRangeAll;
    controller.Apply();
    EXPECT_EQ(document.setup.GetTimescaleRange(), 2);
    EXPECT_EQ(document.setup.GetStoredRangeStart(), 46000);
    EXPECT_EQ(document.setup.GetStoredRangeFinish(), 46010);
}

TEST_F(PageSetupController, ApplyWritesTextsFontAndMarksTheDocumentModified) {
    controller.LoadFromDocument(&document);
    Data().headerCenter = u"Page &p ";
    Data().footerRight = u"&v";
    Data().leftMargin = 500;
    Data().pagesWide = 4;
    Data().legendMode = 0;
    Data().firstPageNumber = 7;
    Data().borderMode = 1;
    Data().borderWidth = 12;
    Data().faceName = u"Times New Roman";
    Data().fontSize = 11;
    controller.Apply();
    const CQPPrintingProperties& p = document.setup;
    // The blank after the tag has to survive, since a further tag is appended directly behind it.
    EXPECT_EQ(p.GetHeaderCenter(), u"Page &p ");
    EXPECT_EQ(p.GetFooterRight(), u"&v");
    EXPECT_EQ(p.left_margin, 500);
    EXPECT_EQ(p.pages_wide, 4);
    EXPECT_EQ(p.GetLegendMode(), 0);
    EXPECT_EQ(p.GetFirstPageNumber(), 7);
    EXPECT_EQ(p.GetBorderMode(), 1);
    EXPECT_EQ(p.GetBorderWidth(), 12);
    const CZRFontDataSrc& font = document.fonts->GetDefaultFont();
    EXPECT_EQ(font.GetFaceName(), u"Times New Roman");
    // The size is read with both values of the flag, because a new size has to reach both.
    EXPECT_EQ(font.GetSize(false), 11);
    EXPECT_EQ(font.GetSize(true), 11);
    // Ten values changed, but the document is marked once per Apply, not once per value.
    EXPECT_EQ(document.modified, 1);
}

// Apply compares the data with the document before it marks anything, so a plain OK on an
// untouched dialog leaves the document unmodified.
TEST_F(PageSetupController, ApplyingWhatWasLoadedLeavesTheDocumentUnmodified) {
    controller.LoadFromDocument(&document);
    controller.Apply();
    EXPECT_EQ(document.modified, 0);
    // Each single change is seen.
    const std::vector<std::function<void(CQPPageSetupDlgData&)>> changes = {
        [](auto& d) { d.rangeMode = 0; },    [](auto& d) { d.footerLeft = u"x"; },
        [](auto& d) { d.fontSize = 9; },     [](auto& d) { d.faceName = u"Z"; },
        [](auto& d) { d.bottomMargin = 1; }, [](auto& d) { d.scalingMode = 1; },
    };
    // A new document for each change starts the count at 0 again, and loading it replaces what the
    // previous change left in the shared data.
    for (size_t i = 0; i < changes.size(); ++i) {
        SetupDocument fresh;
        controller.LoadFromDocument(&fresh);
        changes[i](Data());
        controller.Apply();
        EXPECT_EQ(fresh.modified, 1) << "change " << i;
    }
}

// In the date mode, moving the start from 46000 to 46002 marks the document. Under all the same
// edit is written too, but does not count as a change, so modified stays 0 while the stored start
// becomes 46002.
TEST_F(PageSetupController, DatesAreAChangeOnlyInTheDateMode) {
    struct Case {
        int32_t mode;
        int modified;
    } cases[] = {{CQPPrintingProperties::kRangeDates, 1}, {CQPPrintingProperties::kRangeAll, 0}};
    for (const Case& c : cases) {
        SetupDocument fresh;
        fresh.setup.SetRangeStart(46000);
        fresh.setup.SetRangeFinish(46010);
        // This has to follow the two date setters, which would otherwise leave the mode at dates
        // in both cases.
        fresh.setup.SetTimescaleRange(c.mode);
        controller.LoadFromDocument(&fresh);
        Data().rangeStart = 46002;
        controller.Apply();
        EXPECT_EQ(fresh.modified, c.modified) << c.mode;
        EXPECT_EQ(fresh.setup.GetStoredRangeStart(), 46002) << c.mode;
        EXPECT_EQ(fresh.setup.GetTimescaleRange(), c.mode);
    }
}

// Two things can be absent. With no document, Apply has nowhere to write, so the fixture's
// document keeps its 1 page; with no data object, neither loading nor applying may touch the
// missing data, even though a document is given.
TEST_F(PageSetupController, NothingWithoutADocument) {
    controller.LoadFromDocument(nullptr);
    Data().pagesWide = 9;
    controller.Apply();  // must not crash
    EXPECT_EQ(document.setup.pages_wide, 1);
    CQPPageSetupDlgController bare;  // no data object
    bare.LoadFromDocument(&document);
    bare.Apply();
    EXPECT_EQ(document.modified, 0);
}

TEST(PageSetupMargins, RangesFromThePrintablePage) {
    CZRPrinterInfo info;
    info.printer_dpi_x = 300;
    info.printer_dpi_y = 300;
    info.printable_width_pixels = 2480;
    info.printable_height_pixels = 3508;
    // Dots divided by dots per inch, times 2.54: 2480 / 300 * 2.54 = 20.997 cm and 3508 / 300 *
    // 2.54 = 29.701 cm.
    const SQPPrintableSize size = PrintableSizeCm(info);
    EXPECT_NEAR(size.width, 20.997, 0.001);
    EXPECT_NEAR(size.height, 29.701, 0.001);
    // A printer info with nothing filled in gives a size of 0 rather than a failed division.
    EXPECT_EQ(PrintableSizeCm(CZRPrinterInfo{}).width, 0.0);

    // The maximum is the extent less the opposite margin, held between 0 and the extent: 21 - 30 =
    // -9 becomes 0, and 21 - (-2) = 23 becomes 21.
    struct Case {
        double extent, opposite, maximum;
    } cases[] = {
        {21.0, 1.0, 20.0},  // the left side with a 1 cm right margin
        {21.0, 5.0, 16.0},  // after the right margin became 5
        {21.0, 0.0, 21.0}, {21.0, 30.0, 0.0}, {21.0, -2.0, 21.0}, {0.0, 1.0, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(MarginMaximum(c.extent, c.opposite), c.maximum)
            << c.extent << " " << c.opposite;
    }
    // The second argument is the upper bound and the lower bound is 0, so 25 becomes 21, -1
    // becomes 0, and 2.5 stays.
    EXPECT_EQ(ClampMargin(25.0, 21.0), 21.0);
    EXPECT_EQ(ClampMargin(-1.0, 21.0), 0.0);
    EXPECT_EQ(ClampMargin(2.5, 21.0), 2.5);
}

TEST(PageSetupMargins, PreviewCornersAndDrawing) {
    // A portrait preview of 63 x 85 pixels: 53 x 75 inside the 5-pixel rim.
    const SQPMarginsPreview preview{21.0, 29.7, 2.1, 4.2, 2.97, 5.94};
    // After width and height the paper's values act as left, right, bottom and top: 2.1 / 21 = 0.1
    // moves the left corner, while the last one, 5.94 / 29.7 = 0.2, moves the top. In the last row
    // the paper has no extent, so there is nothing to divide by and the corners stay on the rim.
    struct Case {
        SQPMarginsPreview paper;
        SQPPreviewCorners corners;
    } cases[] = {
        // 5 + 0.1 * 53, 5 + 0.2 * 75, 58 - 0.2 * 53, 80 - 0.1 * 75, truncated.
        {preview, {10, 20, 47, 72}},
        // No margins: the rim only; a margin of zero or less divides nothing.
        {{21.0, 29.7, 0.0, -1.0, 0.0, 0.0}, {5, 5, 58, 80}},
        {{0.0, 0.0, 1.0, 1.0, 1.0, 1.0}, {5, 5, 58, 80}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MarginsPreviewCorners(c.paper, 0, 0, 63, 85), c.corners);
    }

    hmp::test::CKVRecordingGraphics graphics;
    DrawMarginsPreview(graphics, preview, 0, 0, 63, 85);
    // Two strokes are expected, the paper's outline and then the margins, with one fill for the
    // paper. The order matters: drawn first, the margins would be covered by the fill.
    const auto strokes = graphics.Calls("StrokePath");
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_EQ(strokes[1]->pen->kind, hmp::ui::kPenDot);
    EXPECT_EQ(KVColorToArgb(strokes[1]->pen->color), 0xFF323232u);
    ASSERT_EQ(graphics.Count("FillPath"), 1u);
    const auto* line = graphics.Last("AddPolyline");
    ASSERT_NE(line, nullptr);
    // The margin rectangle is one polyline of five points whose last closes it onto the first.
    // Index 2 is the corner opposite the start.
    ASSERT_EQ(line->device.size(), 5u);
    // The corners 10 and 20 are shifted by half a pixel, which puts a one-pixel line on the middle
    // of its pixels.
    EXPECT_EQ(line->device[0].x, 10.5);
    EXPECT_EQ(line->device[0].y, 20.5);
    EXPECT_EQ(line->device[2].x, 47.5);
    EXPECT_EQ(line->device[2].y, 72.5);
    EXPECT_EQ(line->device[4].x, line->device[0].x);

    // True asks for the landscape place, which is 110 wide; false asks for the portrait one, which
    // is 85 high.
    EXPECT_EQ(MarginsPreviewPlace(true).width, 110);
    EXPECT_EQ(MarginsPreviewPlace(false).height, 85);
}

// The accepted range is 1 to 1000 with the fraction cut off, so 3.9 gives 3; anything else gives
// back the old value, here 7. NAN needs its own row because every ordered comparison with it is
// false, so a test written as "below 1 or above 1000" would let it through.
TEST(PageSetupReaders, FitPagesKeepTheOldValueOutsideTheRange) {
    struct Case {
        double value;
        int32_t stored;
    } cases[] = {{1, 1}, {1000, 1000}, {3.9, 3}, {0, 7}, {1001, 7}, {-4, 7}, {NAN, 7}};
    for (const Case& c : cases) {
        EXPECT_EQ(AcceptFitPages(c.value, 7), c.stored) << c.value;
    }
}

// Characters that are not digits are skipped, so x3y reads as 3. A text without a digit keeps the
// old number, here 4, and a number too large for 32 bits stops at 2147483647 instead of wrapping.
TEST(PageSetupReaders, FirstPageNumber) {
    struct Case {
        const char16_t* text;
        int32_t number;
    } cases[] = {{u"007", 7}, {u"12", 12}, {u"", 4},
                 {u"abc", 4}, {u"x3y", 3}, {u"99999999999", 2147483647}};
    for (const Case& c : cases) {
        EXPECT_EQ(ReadFirstPageNumber(c.text, 4), c.number);
    }
    // A stored date of zero, or one as close to it as 0.0000001, means none was stored, and the
    // second argument is shown instead. A real date keeps its fraction.
    EXPECT_EQ(ShownRangeDate(0.0, 46100), 46100);
    EXPECT_EQ(ShownRangeDate(0.0000001, 46100), 46100);
    EXPECT_EQ(ShownRangeDate(45000.5, 46100), 45000.5);
}

// Each tag is added behind the existing text with its own wording, which can differ from the
// menu's. All but the view title end in a blank, so a following tag stays apart. An unknown
// command such as 1 has no menu text and leaves the edit as it was.
TEST(PageSetupReaders, TagsAreAppendedAndClearEmpties) {
    struct Case {
        int32_t command;
        const char16_t* menu;
        const char16_t* result;
    } cases[] = {
        {32953, u"Page #", u"A Page &p "},
        {32956, u"Page # of #", u"A Page &p of &r "},
        {32954, u"Project name", u"A Project name: &n "},
        {32962, u"Author", u"A Author: &a "},
        {32966, u"Company name", u"A Company: &c "},
        {32958, u"Start date", u"A Start date: &s "},
        {32959, u"Finish date", u"A Finish date: &f "},
        {32967, u"Current date (long)", u"A Current date: &l "},
        {32961, u"Current date (short)", u"A Current date: &d "},
        {32978, u"View title", u"A &v"},
        {32965, u"Clear", u""},
        {1, u"", u"A "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TagMenuText(c.command), c.menu) << c.command;
        EXPECT_EQ(ApplyTagCommand(u"A ", c.command), c.result) << c.command;
    }
}

// With 12 at index 3 and 48 at index 13 the list has 14 entries up to 48. A size that is not
// listed gives -1, the index a combo box uses for no selection.
TEST(PageSetupReaders, FontSizeListHasNoEleven) {
    EXPECT_EQ(FontSizeEntry(8), 0);
    EXPECT_EQ(FontSizeEntry(12), 3);
    EXPECT_EQ(FontSizeEntry(48), 13);
    EXPECT_EQ(FontSizeEntry(11), -1);
    EXPECT_EQ(FontSizeEntry(0), -1);
}

}  // namespace
