// The grid's painting into the recording painter behind a host with a recording view
// service: the order of the blocks, grid lines and header boxes, sort marks, the tree's
// buttons, the two painting notifications, printing, the selection and measured text widths.
#include <gtest/gtest.h>

#include <map>

#include "grid_test_support.h"
#include "tests/support/fake_view_window.h"
#include "tests/support/recording_graphics.h"
#include "ui/graphics/font.h"

using namespace grid_test;
using hmp::test::CKVRecordingGraphics;
using hmp::test::RecordedCall;

namespace {

struct Box {
    CZRRect rect;
    int32_t kind;
};

// Raised boxes, buttons and check boxes as they are asked for; fixed system colours.
class Service : public IZRViewService {
public:
    COLORREF GetSystemColor(int32_t which) override { return 0x100000u + which; }
    void DrawSelectionRect(IKVGraphics*, CZRRect, const CKVPen*, const CKVBrush*) override {}
    void DrawFocusRect(IKVGraphics*, CZRRect) override {}
    void DrawCheckBox(IKVGraphics*, CZRRect rect, bool on) override {
        checks.emplace_back(rect, on);
    }
    void DrawExpandButton(IKVGraphics*, CZRRect rect, bool expanded) override {
        buttons.push_back(rect);
    }
    void DrawRaisedBox(IKVGraphics*, CZRRect rect, int32_t state) override {
        boxes.push_back({rect, state});
    }
    std::vector<Box> boxes;
    std::vector<CZRRect> buttons;
    std::vector<std::pair<CZRRect, bool>> checks;
};

class Host : public hmp::test::FakeViewHost {
public:
    IZRViewService* GetViewService() override { return &service; }
    bool IsRectInUpdateRegion(CZRRect) override { return true; }
    void ScrollTo(double x, double y) override { origin = CZRPoint(x, y); }
    CZRRect GetScrollArea() override { return area; }
    void SetScrollArea(CZRRect rect) override { area = rect; }
    Service service;
    CZRRect area;
};

// The recording painter that also keeps the font of every text box.
class Painter : public CKVRecordingGraphics {
public:
    int32_t DrawTextBox(double x, double y, double width, double height, const char16_t* text,
                        int32_t length, const CKVFont& font, const CKVBrush& brush,
                        uint32_t flags) override {
        fonts.emplace_back(std::u16string(text, static_cast<size_t>(length)), font);
        return CKVRecordingGraphics::DrawTextBox(x, y, width, height, text, length, font, brush,
                                                 flags);
    }
    const RecordedCall* TextCall(const std::u16string& text) const {
        for (const RecordedCall* call : Calls("DrawTextBox")) {
            if (call->text == text) {
                return call;
            }
        }
        return nullptr;
    }
    const CKVFont* FontOf(const std::u16string& text) const {
        for (const auto& f : fonts) {
            if (f.first == text) {
                return &f.second;
            }
        }
        return nullptr;
    }
    std::vector<std::pair<std::u16string, CKVFont>> fonts;
};

// A fixed column "Id" of 50 and three of 100, a header row, rows of 20: R1 with children R2
// (with child R3) and R4, then R5 .. R<n>.
struct Sheet {
    explicit Sheet(int rows = 8) : kernel(MakeKernel()) {
        grid = kernel->GetGridControl();
        window.AddListener(grid);
        CZRGridControlContext* context = kernel->GetContext();
        context->BeginUpdate();
        grid->AddColumn(50, u"Id");
        for (int c = 0; c < 3; ++c) {
            grid->AddColumn(100, c == 0 ? u"Name" : u"Other");
        }
        grid->ShowHeaderRow(true);
        grid->SetFixedColumnCount(1);
        grid->SetTreeColumn(1);
        CZRGridControlNode* r1 = grid->GetRoot()->InsertChild(-1);
        CZRGridControlNode* r2 = r1->InsertChild(-1);
        r2->InsertChild(-1);
        r1->InsertChild(-1);
        for (int r = 5; r <= rows; ++r) {
            grid->GetRoot()->InsertChild(-1);
        }
        context->EndUpdate();
        for (int r = 1; r <= rows; ++r) {
            const std::string n = std::to_string(r);
            const std::u16string name = u"R" + std::u16string(n.begin(), n.end());
            grid->GetRow(r)->GetCell(0)->SetText(name);
            grid->GetRow(r)->GetCell(1)->SetText(u"n" + name);
        }
        grid->AddListener(&heard);
    }
    ~Sheet() {
        grid->RemoveListener(&heard);
        window.RemoveListener(grid);
    }
    void Paint(Painter& painter, const CZRRect& update) {
        host.service = Service();
        grid->Draw(&painter, update);
    }

    Host host;
    CZRView window{&host};
    std::unique_ptr<CZRGridKernel> kernel;
    CZRGridControl* grid = nullptr;
    struct Heard : CZRListener {
        bool OnNotify(CZRBroadcaster*, CZRNotification* message) override {
            auto* grid = dynamic_cast<CZRGridNotificationMessage*>(message);
            if (grid && grid->GetCode() == hmp::grid::kNotifyPaintCell) {
                auto* hook = static_cast<CZRGridCellPaintHook*>(grid->GetRecord());
                if (hook->row == own_paint_row) {
                    grid->SetParam2(0);
                }
            }
            if (grid && grid->GetCode() == hmp::grid::kNotifyCellFont) {
                auto* query = static_cast<CZRGridCellFontQuery*>(grid->GetRecord());
                if (query->row == bold_row) {
                    grid->SetAnswer(&bold);
                }
            }
            return false;
        }
        int32_t own_paint_row = -1;
        int32_t bold_row = -1;
        CKVFont bold{u"Arial", 8.0, 1, hmp::ui::kUnitPoint};
    } heard;
};

bool Same(const CZRRect& a, const CZRRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(GridPaintTest, FixedBandsArePaintedOverTheScrolledCellsWithoutLinesOrTint) {
    Sheet t(40);
    t.grid->SetFocusCell(12, 2, true, true);
    t.host.origin = CZRPoint(60, 200);
    Painter painter;
    const CZRRect screen(60, 200, 460, 500);
    t.Paint(painter, screen);

    // The corner's box is the last cell box, followed only by the empty box right of the
    // last column; a scrolled cell's text comes before the fixed column's.
    const std::vector<Box>& boxes = t.host.service.boxes;
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_TRUE(Same(boxes[boxes.size() - 2].rect, CZRRect(60, 200, 109, 219)));
    EXPECT_TRUE(Same(boxes.back().rect, CZRRect(350, 200, 460, 219)));
    const RecordedCall* scrolled = painter.TextCall(u"nR11");
    ASSERT_NE(scrolled, nullptr);
    const RecordedCall* fixed_text = painter.TextCall(u"R11");
    ASSERT_NE(fixed_text, nullptr);
    EXPECT_LT(scrolled - painter.calls.data(), fixed_text - painter.calls.data());
    // The fixed column stays at the left of the screen.
    EXPECT_EQ(fixed_text->args[0], 60 + 2);

    // Grid lines only right of the fixed column and below the header band.
    for (const RecordedCall* line : painter.Calls("AddLine")) {
        EXPECT_GE(std::min(line->args[0], line->args[2]), 60 + 50) << line->args[0];
        EXPECT_GE(std::min(line->args[1], line->args[3]), 200 + 20) << line->args[1];
    }
    // The tint (the last fill, of the one range) and the frame after it start right of and
    // below the fixed bands.
    const RecordedCall* tint = painter.Last("FillPath");
    ASSERT_NE(tint, nullptr);
    ASSERT_TRUE(tint->brush.has_value());
    EXPECT_EQ(tint->brush->color1.value[0], 30);
    const RecordedCall* range = tint - 1;
    ASSERT_EQ(range->name, "AddRectangle");
    int selection_rects = 0;
    for (const RecordedCall* rect : painter.Calls("AddRectangle")) {
        if (rect >= range) {
            ++selection_rects;
            EXPECT_GE(rect->args[0], 110);
            EXPECT_GE(rect->args[1], 220);
        }
    }
    EXPECT_EQ(selection_rects, 2);
}

TEST(GridPaintTest, ANarrowGridEndsWithAnEmptyHeaderBoxAndNoLineBeyondItsLastColumn) {
    Sheet t;
    t.host.client = CZRRect(0, 0, 500, 300);
    Painter painter;
    t.Paint(painter, CZRRect(0, 0, 500, 300));
    // Total width 350: the box from there to the window's right, one header row high.
    bool empty_box = false;
    for (const Box& box : t.host.service.boxes) {
        empty_box = empty_box || (Same(box.rect, CZRRect(350, 0, 500, 19)) && box.kind == 4);
    }
    EXPECT_TRUE(empty_box);
    double rightmost = 0;
    for (const RecordedCall* line : painter.Calls("AddLine")) {
        rightmost = std::max({rightmost, line->args[0], line->args[2]});
    }
    EXPECT_EQ(rightmost, 350);
    // Vertical lines at each column's right edge - 1.
    std::vector<double> xs;
    for (const RecordedCall* line : painter.Calls("AddLine")) {
        if (line->args[0] == line->args[2]) {
            xs.push_back(line->args[0]);
        }
    }
    EXPECT_EQ(xs, (std::vector<double>{149, 249, 349}));
}

TEST(GridPaintTest, SortMarksPointUpOrDown) {
    struct Case {
        int32_t state;
        std::vector<double> corners;
    };
    const Case cases[] = {
        {0, {149 - 4, 19 - 4, 149 - 12, 19 - 4, 149 - 8, 19 - 10}},
        {1, {149 - 4, 19 - 10, 149 - 12, 19 - 10, 149 - 8, 19 - 4}},
        {2, {}},
    };
    for (const Case& c : cases) {
        Sheet t;
        t.grid->SetSortColumn(1);
        t.grid->SetSortState(c.state);
        Painter painter;
        t.Paint(painter, CZRRect(0, 0, 400, 300));
        const RecordedCall* mark = painter.Last("AddPolyline");
        if (c.corners.empty()) {
            EXPECT_EQ(mark, nullptr);
            continue;
        }
        ASSERT_NE(mark, nullptr) << c.state;
        std::vector<double> corners(mark->args.begin(), mark->args.begin() + 6);
        EXPECT_EQ(corners, c.corners) << c.state;
    }
}

TEST(GridPaintTest, TreeButtonsAndTextAreIndentedByLevel) {
    Sheet t;
    Painter painter;
    t.Paint(painter, CZRRect(0, 0, 400, 300));
    // The tree column starts at 50. R1 (level 1, children): button from 52; R2 (level 2,
    // a child): button 17 to 32 in, text from 32; R3 and R4 have no children, no button.
    std::vector<std::pair<double, double>> buttons;
    for (const CZRRect& b : t.host.service.buttons) {
        buttons.emplace_back(b.left - 50, b.top);
    }
    EXPECT_EQ(buttons, (std::vector<std::pair<double, double>>{{2, 20}, {17, 40}}));
    EXPECT_EQ(t.host.service.buttons[1].right - 50, 32);
    const RecordedCall* r2 = painter.TextCall(u"nR2");
    ASSERT_NE(r2, nullptr);
    EXPECT_EQ(r2->args[0], 50 + 32);
    const RecordedCall* r3 = painter.TextCall(u"nR3");
    ASSERT_NE(r3, nullptr);
    EXPECT_EQ(r3->args[0], 50 + 2 + 30 + 15);

    // Collapsed, R2 keeps its button, R3 is gone.
    t.grid->SetNodeExpanded(t.grid->GetNodeOfRow(t.grid->GetRow(2)), false);
    Painter again;
    t.Paint(again, CZRRect(0, 0, 400, 300));
    EXPECT_EQ(again.TextCall(u"nR3"), nullptr);
    EXPECT_EQ(t.host.service.buttons.size(), 2u);
}

TEST(GridPaintTest, ListenersMayPaintAContentThemselvesOrGiveACellItsFont) {
    Sheet t;
    t.heard.own_paint_row = 2;
    t.heard.bold_row = 3;
    Painter painter;
    t.Paint(painter, CZRRect(0, 0, 400, 300));
    EXPECT_EQ(painter.TextCall(u"nR2"), nullptr);
    EXPECT_EQ(painter.TextCall(u"R2"), nullptr);
    ASSERT_NE(painter.FontOf(u"nR3"), nullptr);
    EXPECT_EQ(painter.FontOf(u"nR3")->Style(), 1);
    EXPECT_EQ(painter.FontOf(u"nR4")->Style(), 0);
    // The fixed column keeps "Arial" 8 whatever the listener says.
    ASSERT_NE(painter.FontOf(u"R3"), nullptr);
    EXPECT_EQ(painter.FontOf(u"R3")->Family(), u"Arial");
    EXPECT_EQ(painter.FontOf(u"R3")->Size(), 8.0);
    EXPECT_EQ(painter.FontOf(u"R3")->Style(), 0);
}

TEST(GridPaintTest, PrintingDrawsNoTintFrameOrButtonAndStyledHeaderBoxes) {
    Sheet t;
    t.grid->SetFocusCell(3, 2, true, true);
    t.host.area = CZRRect(0, 0, 350, 180);
    Painter painter;
    painter.SetOutputFlag(true);
    t.host.service = Service();
    t.grid->PaintGrid(&painter, nullptr);
    EXPECT_TRUE(t.host.service.buttons.empty());
    EXPECT_TRUE(t.host.service.boxes.empty());
    // Header and fixed cells: filled and outlined with their style's pen and brush.
    EXPECT_GE(painter.Count("FillAndStrokePath"), 4u + 8u);
    for (const RecordedCall* fill : painter.Calls("FillPath")) {
        ASSERT_TRUE(fill->brush.has_value());
        EXPECT_NE(fill->brush->color1.value[0], 30) << "no selection tint";
    }
    // Whole blocks: every row is visited.
    EXPECT_EQ(t.grid->GetPaintedCellCount(), 9 * 4);
}

TEST(GridPaintTest, TheSelectionIsATintOfAlpha30AndTheFocusAFrameOfWidth2) {
    Sheet t;
    t.grid->SetFocusCell(3, 2, true, true);
    Painter painter;
    t.Paint(painter, CZRRect(0, 0, 400, 300));
    const RecordedCall* frame = painter.Last("FillAndStrokePath");
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->pen.has_value());
    ASSERT_TRUE(frame->brush.has_value());
    EXPECT_EQ(frame->pen->width, 2.0);
    EXPECT_EQ(frame->pen->kind, hmp::ui::kPenSolid);
    EXPECT_EQ(frame->brush->color1.value[0], 30);
    EXPECT_EQ(frame->pen->color.value[0], 255);
    // The focus cell (150, 60)-(249, 79) is tinted by its range and framed.
    const RecordedCall* rect = painter.Last("AddRectangle");
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->args, (std::vector<double>{150, 60, 99, 19}));
}

TEST(GridPaintTest, PaintedTextCellsStoreTheirWidthAndOthersStayAtZero) {
    Sheet t(40);
    Painter painter;  // 6 units a character
    t.Paint(painter, CZRRect(0, 0, 400, 300));
    EXPECT_EQ(t.grid->GetRow(1)->GetCell(1)->GetTextWidth(), 3 * 6 + 10);
    EXPECT_EQ(t.grid->GetRow(2)->GetCell(3)->GetTextWidth(), 10);
    EXPECT_EQ(t.grid->GetRow(39)->GetCell(1)->GetTextWidth(), 0);
}

TEST(GridPaintTest, ClipToThePrintablePage) {
    Sheet t;
    t.grid->SetPrinterPage(400, 300);
    t.grid->OnBeginPrinting();  // no document: margins of the default printing properties
    const CZRRect page = t.grid->GetPrintState().printable;
    struct Case {
        CZRRect rect;
        bool answer;
        CZRRect out;
    };
    const Case cases[] = {
        {CZRRect(page.left + 1, page.top + 1, page.left + 20, page.top + 20), true, CZRRect()},
        {CZRRect(page.left - 10, page.top + 1, page.left + 20, page.top + 20), true,
         CZRRect(page.left, page.top + 1, page.left + 20, page.top + 20)},
        {CZRRect(page.right + 5, page.top, page.right + 50, page.top + 20), false, CZRRect()},
    };
    for (const Case& c : cases) {
        CZRRect out(1, 2, 3, 4);
        EXPECT_EQ(t.grid->ClipToPrintablePage(c.rect, out), c.answer);
        EXPECT_TRUE(Same(out, c.out));
    }
}

}  // namespace
