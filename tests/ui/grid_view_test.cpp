// The grid as a view behind a fake host: cell geometry and repaint requests, scrolling a cell
// into sight, the deferred draw, fonts, fitting column widths and printing.

#include <gtest/gtest.h>

#include <map>

#include "framework/kernel/document.h"
#include "grid_test_support.h"
#include "tests/support/fake_view_window.h"
#include "tests/support/recording_graphics.h"
#include "ui/view/view_notifications.h"

using namespace grid_test;
using hmp::test::CKVRecordingGraphics;
using hmp::test::RecordedCall;

namespace {

// A host that remembers where it was asked to scroll, what scroll area it got, how often it
// was asked to repaint everything, and that answers a document when one is set.
class Host : public hmp::test::FakeViewHost {
public:
    void ScrollTo(double x, double y) override {
        scrolls.emplace_back(x, y);
        origin = CZRPoint(x, y);
    }
    void SetScrollArea(CZRRect area) override { this->area = area; }
    CZRRect GetScrollArea() override { return area; }
    void InvalidateAll() override { ++all; }
    IZRDocument* GetDocument() override { return document; }
    // A whole-window repaint.
    bool IsRectInUpdateRegion(CZRRect) override { return true; }

    std::vector<std::pair<double, double>> scrolls;
    CZRRect area;
    int all = 0;
    IZRDocument* document = nullptr;
};

// Hears grid notifications by code and scroll notifications by kind.
class Heard : public CZRListener {
public:
    bool OnNotify(CZRBroadcaster*, CZRNotification* message) override {
        if (auto* grid = dynamic_cast<CZRGridNotificationMessage*>(message)) {
            ++codes[grid->GetCode()];
            params[grid->GetCode()].push_back(grid->GetParam1());
        } else if (auto* scroll = dynamic_cast<CZRNotificationScroll*>(message)) {
            scrolls.emplace_back(scroll->kind, scroll->position);
        }
        return false;
    }
    std::map<int32_t, int> codes;
    std::map<int32_t, std::vector<int32_t>> params;
    std::vector<std::pair<int32_t, double>> scrolls;
};

// A grid behind a host: a fixed column Id (50 wide) and scrollable columns of 100, a header
// row and `rows` flat rows of 20 named R1, R2, ...
struct Sheet {
    explicit Sheet(int rows = 30, int scrollable_columns = 4) : kernel(MakeKernel()) {
        grid = kernel->GetGridControl();
        window.AddListener(grid);
        CZRGridControlContext* context = kernel->GetContext();
        context->BeginUpdate();
        grid->AddColumn(50, u"Id");
        for (int c = 0; c < scrollable_columns; ++c) {
            grid->AddColumn(100, u"Column");
        }
        grid->ShowHeaderRow(true);
        grid->SetFixedColumnCount(1);
        for (int r = 1; r <= rows; ++r) {
            CZRGridControlNode* node = grid->GetRoot()->InsertChild(-1);
            node->GetHeldRow()->GetCell(0)->SetText(u"R" + Text(r));
        }
        context->EndUpdate();
        grid->AddListener(&heard);
    }
    ~Sheet() {
        grid->RemoveListener(&heard);
        window.RemoveListener(grid);
    }
    static std::u16string Text(int n) {
        const std::string s = std::to_string(n);
        return std::u16string(s.begin(), s.end());
    }
    CZRGridControlRow* Row(int n) const { return grid->GetRow(n); }

    Host host;
    CZRView window{&host};
    std::unique_ptr<CZRGridKernel> kernel;
    CZRGridControl* grid = nullptr;
    Heard heard;
};

TEST(GridViewTest, TheHostGetsTheScrollAreaAndLookupsFollowItsScrollPosition) {
    Sheet t;
    EXPECT_DOUBLE_EQ(t.host.area.right, 450.0);
    EXPECT_DOUBLE_EQ(t.host.area.bottom, 20.0 * 31);
    // Scrolled down by 100 and right by 120: the header band and the fixed column stay put.
    t.host.origin = CZRPoint(120, 100);
    int32_t position = -1;
    EXPECT_EQ(t.grid->RowAtY(110.0, position, false), t.grid->GetHeldRow());
    EXPECT_EQ(t.grid->RowAtY(125.0, position, false), t.Row(6));
    EXPECT_EQ(t.grid->CellFromPoint(150, 105, false), std::make_pair(-1, -1));
    EXPECT_EQ(t.grid->CellFromPoint(150, 105, true), std::make_pair(0, 0));
    EXPECT_EQ(t.grid->CellFromPoint(180, 125, false), std::make_pair(6, 2));
    // Far below the last row nothing is hit.
    EXPECT_EQ(t.grid->RowAtY(20.0 * 31 + 21, position, true), nullptr);
}

TEST(GridViewTest, CellRowAndColumnRectsAndTheirRepaints) {
    Sheet t;
    t.host.origin = CZRPoint(30, 40);
    struct Case {
        int32_t row;
        int32_t column;
        CZRRect rect;
    };
    // Fixed cells move with the scroll origin; scrolled cells keep their place.
    const Case cases[] = {
        {3, 2, {150, 60, 249, 79}},
        {0, 2, {150, 40, 249, 59}},
        {3, 0, {30, 60, 79, 79}},
        {0, 0, {30, 40, 79, 59}},
    };
    for (const Case& c : cases) {
        CZRRect rect;
        ASSERT_TRUE(t.grid->GetCellRect(c.row, c.column, rect));
        EXPECT_TRUE(rect.IsEqual(c.rect)) << c.row << "," << c.column << ": " << rect.left << " "
                                          << rect.top << " " << rect.right << " " << rect.bottom;
    }
    CZRRect none;
    EXPECT_FALSE(t.grid->GetCellRect(31, 0, none));
    EXPECT_FALSE(t.grid->GetCellRect(1, 5, none));
    // By row index and column header index.
    CZRRect by_index;
    ASSERT_TRUE(t.grid->GetCellRect(3, 2, by_index, false));
    EXPECT_TRUE(by_index.IsEqual(CZRRect(150, 60, 249, 79)));

    CZRRect band;
    ASSERT_TRUE(t.grid->GetRowRect(0, band));
    EXPECT_DOUBLE_EQ(band.top, 40);
    EXPECT_DOUBLE_EQ(band.bottom, 60);
    EXPECT_DOUBLE_EQ(band.right, 450);
    ASSERT_TRUE(t.grid->GetColumnRect(2, band));
    EXPECT_DOUBLE_EQ(band.left, 150);
    EXPECT_DOUBLE_EQ(band.right, 250);
    EXPECT_DOUBLE_EQ(band.bottom, 620);

    // Repaints reach the host in window coordinates: the cell grown by 2, less the origin.
    t.host.invalidated.clear();
    t.grid->InvalidateCell(3, 2, true);
    ASSERT_EQ(t.host.invalidated.size(), 1u);
    EXPECT_TRUE(t.host.invalidated[0].IsEqual(CZRRect(148 - 30, 58 - 40, 251 - 30, 81 - 40)));
    t.grid->InvalidateRow(3, true);
    ASSERT_EQ(t.host.invalidated.size(), 2u);
    EXPECT_TRUE(t.host.invalidated[1].IsEqual(CZRRect(-3, 57 - 40, 403, 83 - 40)));
}

TEST(GridViewTest, NeighboursStopAtTheEnds) {
    Sheet t(3);
    EXPECT_EQ(t.grid->GetNextShownRow(1, true), 2);
    EXPECT_EQ(t.grid->GetNextShownRow(3, true), -1);
    EXPECT_EQ(t.grid->GetNextShownRow(0, true), -1);
    EXPECT_EQ(t.grid->GetPreviousShownRow(1, true, false), 0);
    EXPECT_EQ(t.grid->GetPreviousShownRow(1, true, true), -1);
    EXPECT_EQ(t.grid->GetPreviousShownRow(0, true, false), -1);
    // Columns answer in the terms they were asked in.
    t.grid->MoveColumn(4, 1);  // lands after the column shown at 1: order 0, 1, 4, 2, 3
    EXPECT_EQ(t.grid->GetNextColumn(1, false), 4);
    EXPECT_EQ(t.grid->GetNextColumn(1, true), 2);
    EXPECT_EQ(t.grid->GetPreviousColumn(2, false, false), 4);
    EXPECT_EQ(t.grid->GetPreviousColumn(1, true, true), -1);
    EXPECT_EQ(t.grid->GetNextColumn(3, false), -1);
}

TEST(GridViewTest, EnsureCellVisibleScrollsOnlyWhatIsHidden) {
    // Client 400 x 300; the fixed column is 50 wide, the header row 20 high.
    struct Case {
        const char* what;
        CZRPoint origin;
        int32_t row;
        int32_t column;
        CZRPoint expected;
        std::vector<int32_t> kinds;
    };
    const Case cases[] = {
        // Column 2 spans 150-249: scrolled right by 150 its left lies under the fixed column
        // while its right edge shows; its left edge moves to the fixed column.
        {"left under the fixed column", {150, 0}, 3, 2, {100, 0}, {3}},
        {"already visible", {0, 0}, 3, 2, {0, 0}, {}},
        // Column 4 spans 350-449, past the client's right edge at 400.
        {"right edge hidden", {0, 0}, 3, 4, {50, 0}, {3}},
        // Row 20 spans 400-419, below the client's bottom at 300.
        {"below the bottom", {0, 0}, 20, 1, {0, 120}, {4}},
        // Row 5 spans 100-119; scrolled down by 95 its top lies under the header row.
        {"top under the header", {0, 95}, 5, 1, {0, 80}, {4}},
    };
    for (const Case& c : cases) {
        Sheet t;
        t.host.origin = c.origin;
        t.grid->EnsureCellVisible(c.row, c.column, true);
        ASSERT_EQ(t.host.scrolls.size(), 1u) << c.what;
        EXPECT_DOUBLE_EQ(t.host.scrolls[0].first, c.expected.x) << c.what;
        EXPECT_DOUBLE_EQ(t.host.scrolls[0].second, c.expected.y) << c.what;
        std::vector<int32_t> kinds;
        for (const auto& scroll : t.heard.scrolls) {
            kinds.push_back(scroll.first);
        }
        EXPECT_EQ(kinds, c.kinds) << c.what;
    }
    // The notification carries the new position.
    Sheet t;
    t.host.origin = CZRPoint(150, 0);
    t.grid->EnsureCellVisible(3, 2, true);
    ASSERT_EQ(t.heard.scrolls.size(), 1u);
    EXPECT_DOUBLE_EQ(t.heard.scrolls[0].second, 100.0);
}

TEST(GridViewTest, DrawWaitsForTheCommitAndVisitsOnlyTheVisibleCells) {
    Sheet t(1000);
    CKVRecordingGraphics painter;
    const CZRRect screen(0, 9000, 400, 9300);
    t.host.origin = CZRPoint(0, 9000);

    // Inside an open bracket with a row changed the area is only invalidated again.
    CZRGridControlContext* context = t.kernel->GetContext();
    context->BeginUpdate();
    t.Row(5)->SetHeight(40);
    t.host.invalidated.clear();
    t.grid->Draw(&painter, screen);
    EXPECT_EQ(t.grid->GetPaintedCellCount(), 0);
    EXPECT_TRUE(painter.calls.empty());
    ASSERT_EQ(t.host.invalidated.size(), 1u);
    EXPECT_TRUE(t.host.invalidated[0].IsEqual(CZRRect(0, 0, 400, 300)));
    context->EndUpdate();

    // Rows 9000-9300 (less the 20 more of row 5): 16 rows, each with the fixed column and the
    // four columns up to 400; the header row over them likewise.
    t.grid->Draw(&painter, screen);
    EXPECT_EQ(t.grid->GetPaintedCellCount(), (16 + 1) * 5);
    // The header's text is drawn at the top of the screen, over the scrolled rows.
    bool header_at_top = false;
    for (const RecordedCall* call : painter.Calls("DrawTextBox")) {
        if (call->text == u"Id") {
            header_at_top = call->args[1] == 9000;
        }
    }
    EXPECT_TRUE(header_at_top);
}

TEST(GridViewTest, ScrollingRepaintsTheFixedBands) {
    Sheet t;
    t.host.origin = CZRPoint(100, 60);
    t.host.invalidated.clear();
    EXPECT_DOUBLE_EQ(t.grid->ValidateHScroll(0, 40), 40);
    // The fixed column band, widened by the distance scrolled left.
    ASSERT_EQ(t.host.invalidated.size(), 1u);
    EXPECT_TRUE(t.host.invalidated[0].IsEqual(CZRRect(0, 0, 50 + 1 + 60, 300)));
    EXPECT_DOUBLE_EQ(t.grid->ValidateVScroll(0, 80), 80);
    ASSERT_EQ(t.host.invalidated.size(), 2u);
    EXPECT_TRUE(t.host.invalidated[1].IsEqual(CZRRect(0, 0, 400, 21)));
}

TEST(GridViewTest, FontSizeScalesRowHeightsWithinTheirLimitsAndResetBringsTwentyBack) {
    Sheet t(3);
    t.Row(3)->SetHeight(40);
    t.grid->SetFont(u"Tahoma", 12, 1);
    EXPECT_EQ(t.grid->GetFontFace(), u"Tahoma");
    EXPECT_DOUBLE_EQ(t.grid->GetFont().Size(), 12);
    EXPECT_DOUBLE_EQ(t.Row(1)->GetHeight(), 30);
    EXPECT_DOUBLE_EQ(t.Row(2)->GetHeight(), 30);
    EXPECT_DOUBLE_EQ(t.Row(3)->GetHeight(), 60);
    EXPECT_DOUBLE_EQ(t.grid->GetHeldRow()->GetHeight(), 20);  // a fixed row keeps its height
    EXPECT_DOUBLE_EQ(t.grid->GetDefaultRowHeight(), 30);
    EXPECT_DOUBLE_EQ(t.grid->GetTotalHeight(), 20 + 30 + 30 + 60);
    // The default style carries the font.
    IZRStyle* style = DefaultStyle(*t.kernel);
    EXPECT_EQ(VariantAttrib(*style, 14)->GetValue().GetAsDouble(), 12.0);
    EXPECT_EQ(std::u16string(VariantAttrib(*style, 13)->GetValue().GetString()), u"Tahoma");

    // Down to a third: each row stops at its own minimum.
    t.Row(2)->SetMinHeight(12);
    t.grid->SetFont(u"Tahoma", 4, 0);
    EXPECT_DOUBLE_EQ(t.Row(1)->GetHeight(), 10);
    EXPECT_DOUBLE_EQ(t.Row(2)->GetHeight(), 12);
    EXPECT_DOUBLE_EQ(t.grid->GetDefaultRowHeight(), 10);

    t.grid->ResetFont();
    EXPECT_EQ(t.grid->GetFontFace(), u"Arial");
    EXPECT_DOUBLE_EQ(t.grid->GetFontSize(), 8);
    for (int r = 1; r <= 3; ++r) {
        EXPECT_DOUBLE_EQ(t.Row(r)->GetHeight(), 20) << r;
    }
    EXPECT_DOUBLE_EQ(t.grid->GetDefaultRowHeight(), 20);

    // One undo step takes the font's heights back.
    t.grid->SetFont(u"Arial", 16, 0);
    EXPECT_DOUBLE_EQ(t.Row(1)->GetHeight(), 40);
    ASSERT_TRUE(t.kernel->GetUndoManager()->Undo());
    EXPECT_DOUBLE_EQ(t.Row(1)->GetHeight(), 20);
    EXPECT_DOUBLE_EQ(t.grid->GetTotalHeight(), 20 * 4);
}

TEST(GridViewTest, FitColumnWidthsTakesTheWidestShownTextAndAlwaysNotifies) {
    Sheet t(3);
    // Column 1 was painted: its header and two rows measured; row 3 is hidden by a collapse.
    CZRGridControlNode* parent = t.grid->GetNodeOfRow(t.Row(2));
    CZRGridControlNode* child = parent->InsertChild(-1);
    t.grid->GetHeldRow()->GetCell(1)->SetTextWidth(60);
    t.Row(1)->GetCell(1)->SetTextWidth(140);
    t.Row(2)->GetCell(1)->SetTextWidth(90);
    child->GetHeldRow()->GetCell(1)->SetTextWidth(300);
    parent->SetExpanded(false);
    // Column 2 was never painted.
    t.heard.codes.clear();
    t.grid->FitColumnWidths();
    EXPECT_DOUBLE_EQ(t.grid->GetColumnHeader(1)->GetWidth(), 140);
    EXPECT_DOUBLE_EQ(t.grid->GetColumnHeader(2)->GetWidth(), 100);
    EXPECT_EQ(t.heard.params[hmp::grid::kNotifyColumnWidthFitted],
              (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_DOUBLE_EQ(t.grid->GetTotalWidth(), 50 + 140 + 300);

    // Without a fixed column nothing is fitted.
    t.grid->SetFixedColumnCount(0);
    t.Row(1)->GetCell(2)->SetTextWidth(70);
    t.heard.codes.clear();
    t.grid->FitColumnWidths();
    EXPECT_DOUBLE_EQ(t.grid->GetColumnHeader(2)->GetWidth(), 100);
    EXPECT_EQ(t.heard.codes[hmp::grid::kNotifyColumnWidthFitted], 0);
}

TEST(GridViewTest, PrintingLaysTheGridOutOnPagesAcrossAndDown) {
    Sheet t;
    CZRDocument document(nullptr);
    CZRPrintingProperties* properties = document.GetPrintingProperties();
    properties->pages_wide = 2;
    properties->pages_tall = 2;
    properties->left_margin = 10;
    properties->top_margin = 20;
    properties->right_margin = 30;
    properties->bottom_margin = 40;
    t.host.document = &document;
    t.grid->SetPrinterPage(240, 360);

    int32_t pages = 0;
    t.grid->GetPageCount(pages);
    EXPECT_EQ(pages, 4);
    t.grid->OnBeginPrinting();
    const auto& state = t.grid->GetPrintState();
    EXPECT_TRUE(state.printable.IsEqual(CZRRect(10, 20, 210, 320)));
    // min(200 x 2 x 0.8 / 450, 300 x 2 x 0.8 / 620): the width decides
    EXPECT_DOUBLE_EQ(state.fit_x, 320.0 / 450.0);
    EXPECT_DOUBLE_EQ(state.fit_y, 320.0 / 450.0);

    struct Page {
        int32_t page;
        double x, y;
        bool above, left, right, below;
    };
    const Page table[] = {
        {0, 0, 0, false, false, true, true},
        {1, 200, 0, false, true, false, true},
        {2, 0, 300, true, false, true, false},
        {3, 200, 300, true, true, false, false},
    };
    for (const Page& p : table) {
        t.grid->OnPrintHook1(p.page, nullptr);
        EXPECT_DOUBLE_EQ(state.offset_x, p.x) << p.page;
        EXPECT_DOUBLE_EQ(state.offset_y, p.y) << p.page;
        EXPECT_EQ(state.page_above, p.above) << p.page;
        EXPECT_EQ(state.page_left, p.left) << p.page;
        EXPECT_EQ(state.page_right, p.right) << p.page;
        EXPECT_EQ(state.page_below, p.below) << p.page;
    }
    // The last page prints shifted to its offset; the client rectangle is the printable page
    // while it prints.
    CKVRecordingGraphics painter;
    t.grid->PrintPage(4, &painter);
    const RecordedCall* translate = painter.Last("Translate");
    ASSERT_NE(translate, nullptr);
    EXPECT_EQ(translate->args, (std::vector<double>{-200, -300}));
    EXPECT_GT(t.grid->GetPaintedCellCount(), 0);
    EXPECT_EQ(painter.TransformDepth(), 0u);
    EXPECT_TRUE(t.grid->GetClientRect().IsEqual(CZRRect(0, 0, 400, 300)));
    t.host.document = nullptr;
}

TEST(GridViewTest, TheEditRectangleStartsRightOfTheTreeIndentation) {
    Sheet t(2);
    CZRGridControlNode* parent = t.grid->GetNodeOfRow(t.Row(1));
    CZRGridControlNode* child = parent->InsertChild(-1);
    const int32_t shown = child->GetHeldRow()->GetShownPosition();
    ASSERT_EQ(shown, 2);
    EXPECT_EQ(t.grid->GetNodeAtShownRow(shown), child);
    EXPECT_EQ(t.grid->GetNode(child->GetHeldRow()->GetRowIndex(), false), child);
    EXPECT_EQ(t.grid->GetNode(0, false), nullptr);
    // Level 2 in the tree column: 30 of indentation, then the editor's own margins.
    CZRRect rect(0, 40, 49, 59);
    EXPECT_TRUE(t.grid->AdjustEditRect(shown, 0, rect));
    EXPECT_TRUE(rect.IsEqual(CZRRect(32, 41, 49, 58)));
    // Another column only gets the margins.
    CZRRect other(50, 40, 149, 59);
    EXPECT_TRUE(t.grid->AdjustEditRect(shown, 1, other));
    EXPECT_TRUE(other.IsEqual(CZRRect(52, 41, 149, 58)));
    // Without the tree no indentation.
    t.grid->SetShowTree(false);
    CZRRect flat(0, 40, 49, 59);
    EXPECT_TRUE(t.grid->AdjustEditRect(shown, 0, flat));
    EXPECT_DOUBLE_EQ(flat.left, 2);
}

TEST(GridViewTest, ResetOptionsWritesTheResetValuesAsOneStep) {
    Sheet t;
    const int32_t steps = t.kernel->GetUndoManager()->GetUndoCount();
    t.grid->ResetOptions();
    const CZRGridControlCustomProp* record = t.grid->GetOptions();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->dividers_in_headers_only, 1);
    EXPECT_EQ(record->rows_resizable, 1);
    EXPECT_EQ(record->row_highlight, 1);
    EXPECT_EQ(record->column_highlight, 0);
    EXPECT_DOUBLE_EQ(record->default_row_height, 20);
    EXPECT_EQ(t.kernel->GetUndoManager()->GetUndoCount(), steps + 1);
    EXPECT_EQ(t.grid->GetRowCount(), 31);
}

}  // namespace
