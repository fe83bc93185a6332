// The grid's painting into the recording painter behind a host with a recording view
// service: the order of the blocks, grid lines and header boxes, sort marks, the tree's
// buttons, the two painting notifications, printing, the selection and measured text widths.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "grid_test_support.h"
#include "platform/bm_context.h"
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
    // Pictures by the calls that drew them.
    bool DrawBitmapContext(double x, double y, const KVBMContext* context,
                           const CZRRect* clip) override {
        pictures.push_back(context);
        return CKVRecordingGraphics::DrawBitmapContext(x, y, context, clip);
    }
    bool DrawBitmapContextRect(double x, double y, double width, double height,
                               const KVBMContext* context, const CZRRect* clip) override {
        pictures.push_back(context);
        return CKVRecordingGraphics::DrawBitmapContextRect(x, y, width, height, context, clip);
    }
    std::vector<std::pair<std::u16string, CKVFont>> fonts;
    std::vector<const KVBMContext*> pictures;
};

// A service that records what it is asked to draw: the text, its rectangle and the clip.
class DrawingService : public FakeMeasuringService {
public:
    struct Drawn {
        std::u16string text;
        CZRRect rect;
        std::optional<CZRRect> clip;
    };
    void DrawText(IKVGraphics*, const std::u16string& text, const CZRRect& rect,
                  const CZRRect* clip) override {
        drawn.push_back({text, rect, clip ? std::optional<CZRRect>(*clip) : std::nullopt});
    }
    const Drawn* Find(const std::u16string& text) const {
        for (const Drawn& d : drawn) {
            if (d.text == text) {
                return &d;
            }
        }
        return nullptr;
    }
    std::vector<Drawn> drawn;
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
    void SetOption(uint8_t CZRGridControlCustomProp::*option, uint8_t value) {
        kernel->GetContext()->BeginUpdate();
        if (auto* prop = grid->GetCurrentStateAs<CZRGridControlCustomProp>()) {
            prop->*option = value;
        }
        kernel->GetContext()->EndUpdate();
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

std::vector<double> Edges(const CZRRect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// The rectangles of the selection tint's path (the fill of alpha 30 before the focus frame),
// as (left, top, right, bottom).
std::vector<std::vector<double>> TintRects(const Painter& painter) {
    std::vector<std::vector<double>> rects;
    size_t fill = painter.calls.size();
    for (size_t i = 0; i < painter.calls.size(); ++i) {
        const RecordedCall& call = painter.calls[i];
        if (call.name == "FillPath" && call.brush && call.brush->color1.value[0] == 30) {
            fill = i;
            break;
        }
    }
    if (fill == painter.calls.size()) {
        return rects;
    }
    size_t begin = fill;
    while (begin > 0 && painter.calls[begin].name != "BeginPath") {
        --begin;
    }
    for (size_t i = begin; i < fill; ++i) {
        const RecordedCall& call = painter.calls[i];
        if (call.name == "AddRectangle") {
            rects.push_back({call.args[0], call.args[1], call.args[0] + call.args[2],
                             call.args[1] + call.args[3]});
        }
    }
    return rects;
}

// Where in the record the first call with the name and a matching brush stands; -1 without.
template <class Match>
std::ptrdiff_t IndexOf(const Painter& painter, const std::string& name, Match match) {
    for (size_t i = 0; i < painter.calls.size(); ++i) {
        if (painter.calls[i].name == name && match(painter.calls[i])) {
            return static_cast<std::ptrdiff_t>(i);
        }
    }
    return -1;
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

    // The box of the header cell over column 1 (50..149 by 0..19) in the style's colours,
    // 1 further left so it shares its border with the box beside it.
    ColorAttrib(*DefaultStyle(*t.kernel), 1)->SetColor(Rgb(2, 255, 10, 20, 30));
    ColorAttrib(*DefaultStyle(*t.kernel), 5)->SetColor(Rgb(2, 255, 40, 50, 60));
    Painter styled;
    styled.SetOutputFlag(true);
    t.grid->PaintGrid(&styled, nullptr);
    const RecordedCall* box = nullptr;
    for (const RecordedCall* rect : styled.Calls("AddRectangle")) {
        if (rect->args == std::vector<double>{49, 0, 100, 19}) {
            box = rect;
        }
    }
    ASSERT_NE(box, nullptr);
    const RecordedCall* drawn = box;
    while (drawn < styled.calls.data() + styled.calls.size() &&
           drawn->name != "FillAndStrokePath") {
        ++drawn;
    }
    ASSERT_LT(drawn, styled.calls.data() + styled.calls.size());
    ASSERT_TRUE(drawn->pen.has_value());
    ASSERT_TRUE(drawn->brush.has_value());
    const auto rgb = [](const KV_COLOR& color) {
        return std::vector<int>{color.value[1], color.value[2], color.value[3]};
    };
    EXPECT_EQ(rgb(drawn->pen->color), (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(rgb(drawn->brush->color1), (std::vector<int>{40, 50, 60}));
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

// Rows and columns as bands, cut at the fixed bands; everything selected is one rectangle.
// Columns: Id 0..50 (fixed), 50..150, 150..250, 250..350; rows of 20 below a header of 20.
TEST(GridPaintTest, RowAndColumnHighlightsTintWholeBandsRightOfAndBelowTheFixedBands) {
    using Rects = std::vector<std::vector<double>>;
    struct Case {
        const char* what;
        bool rows;
        bool columns;
        std::vector<std::pair<int32_t, int32_t>> cells;  // the first is the focus
        CZRPoint origin;
        Rects expected;
        bool framed = true;  // false: the focus cell is under a fixed band
    };
    const Case cases[] = {
        {"row highlight",
         true,
         false,
         {{3, 2}, {5, 3}},
         {0, 0},
         {{50, 60, 400, 80}, {50, 100, 400, 120}}},
        {"column highlight",
         false,
         true,
         {{3, 2}, {5, 3}},
         {0, 0},
         {{150, 20, 250, 300}, {250, 20, 350, 300}}},
        {"both: rows first",
         true,
         true,
         {{3, 2}, {5, 3}},
         {0, 0},
         {{50, 60, 400, 80}, {50, 100, 400, 120}, {150, 20, 250, 300}, {250, 20, 350, 300}}},
        // Scrolled 50 down: the header ends at 70; row 2 (40..60) is under it, row 3 (60..80)
        // shows from 70.
        {"rows under the header band",
         true,
         false,
         {{2, 2}, {3, 2}, {5, 2}},
         {0, 50},
         {{50, 70, 400, 80}, {50, 100, 400, 120}},
         false},
        // Scrolled 60 right: the fixed column ends at 110; column 1 (50..150) shows from 110.
        {"columns under the fixed column",
         false,
         true,
         {{3, 1}, {5, 3}},
         {60, 0},
         {{110, 20, 150, 300}, {250, 20, 350, 300}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sheet t;
        t.SetOption(&CZRGridControlCustomProp::row_highlight, c.rows ? 1 : 0);
        t.SetOption(&CZRGridControlCustomProp::column_highlight, c.columns ? 1 : 0);
        ASSERT_TRUE(t.grid->SetFocusCell(c.cells[0].first, c.cells[0].second, true, true));
        for (size_t i = 1; i < c.cells.size(); ++i) {
            ASSERT_GE(t.grid->SelectCell(c.cells[i].first, c.cells[i].second), 0);
        }
        t.host.origin = c.origin;
        Painter painter;
        t.Paint(painter, CZRRect(c.origin.x, c.origin.y, c.origin.x + 400, c.origin.y + 300));
        EXPECT_EQ(TintRects(painter), c.expected);
        // The focus cell is still framed, unless it is under the header band.
        const RecordedCall* frame = painter.Last("FillAndStrokePath");
        ASSERT_EQ(frame != nullptr, c.framed);
        if (frame) {
            ASSERT_TRUE(frame->pen.has_value());
            EXPECT_EQ(frame->pen->width, 2.0);
        }
    }

    // Everything selected is one rectangle down to the grid's bottom, highlights or not.
    Sheet t;
    t.SetOption(&CZRGridControlCustomProp::row_highlight, 1);
    t.grid->SelectAll();
    Painter painter;
    t.Paint(painter, CZRRect(0, 0, 400, 300));
    EXPECT_EQ(TintRects(painter), (Rects{{50, 20, 400, 180}}));
}

// Pictures of a cell in the grid of the sheet: the list side by side from the content's left,
// vertically centred and never taller than the cell; the single pictures centred and moved 2
// up and 2 left.
TEST(GridPaintTest, CellImagesSitInTheContentRectangle) {
    Sheet t;
    KVBMContext flat;
    flat.Create(40, 8);
    KVBMContext tall;
    tall.Create(40, 30);
    KVBMContext third;
    third.Create(40, 8);
    KVBMContext icon;
    icon.Create(10, 6);
    KVBMContext square;
    square.Create(20, 20);
    // Row 1, column 2: content 152..247 by 20..39, 19 high.
    t.grid->GetRow(1)->GetCell(2)->SetImageList({&flat, &tall, &third});
    // Row 2, column 3: content 252..347 by 40..59.
    t.grid->GetRow(2)->GetCell(3)->SetImage(0, &icon);
    t.grid->GetRow(2)->GetCell(3)->SetImage(2, &square);
    Painter painter;
    t.Paint(painter, CZRRect(0, 0, 400, 300));

    struct Expected {
        const KVBMContext* picture;
        std::string call;
        std::vector<double> args;
    };
    const Expected expected[] = {
        {&flat, "DrawBitmapContextRect", {153, 20 + 5.5, 40, 8}},
        {&tall, "DrawBitmapContextRect", {152 + 40 + 1 + 1, 20, 40, 19}},
        // The third would end at 275, past the content's right edge (247): not drawn.
        {&icon, "DrawBitmapContext", {252 + 42.5 - 2, 40 + 6.5 - 2}},
        {&square, "DrawBitmapContext", {252 + 37.5 - 2, 40 - 0.5 - 2}},
    };
    ASSERT_EQ(painter.pictures.size(), std::size(expected));
    std::vector<const RecordedCall*> drawn = painter.Calls("DrawBitmapContextRect");
    for (const RecordedCall* call : painter.Calls("DrawBitmapContext")) {
        drawn.push_back(call);
    }
    ASSERT_EQ(drawn.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(painter.pictures[i], expected[i].picture);
        EXPECT_EQ(drawn[i]->name, expected[i].call);
        EXPECT_EQ(drawn[i]->args, expected[i].args);
    }
}

// Rich text is clipped to its cell's content rectangle, so a text taller than the cell does not
// run over the rows below. Printed, a cell partly on the printable page is clipped to the
// overlap and one off it is not drawn.
TEST(GridPaintTest, RichTextIsClippedToItsCellAndWhenPrintedToThePage) {
    Sheet t;
    auto service = std::make_unique<DrawingService>();
    DrawingService* rich = service.get();
    t.grid->SetRichTextService(std::move(service));
    struct Case {
        std::u16string text;
        int32_t row;
        int32_t column;
        std::optional<CZRRect> printed_clip;  // none: not printed
    };
    // The page: 0..300 by 0..70. Contents: column 2 152..247, column 3 252..347.
    const Case cases[] = {
        {u"inside", 1, 2, CZRRect(152, 20, 247, 39)},
        {u"below", 3, 2, CZRRect(152, 60, 247, 70)},
        {u"right", 2, 3, CZRRect(252, 40, 300, 59)},
        {u"off", 5, 2, std::nullopt},
    };
    for (const Case& c : cases) {
        CZRGridControlCell* cell = t.grid->GetRow(c.row)->GetCell(c.column);
        cell->SetText(c.text);
        cell->SetDisplayKind(1);
    }
    const auto content = [](const Case& c) {
        const double left = c.column == 2 ? 152 : 252;
        const double top = 20.0 * c.row;
        return std::vector<double>{left, top, left + 95, top + 19};
    };
    t.grid->SetPrintableRect(CZRRect(0, 0, 300, 70));
    t.host.area = CZRRect(0, 0, 350, 180);
    Painter printer;
    printer.SetOutputFlag(true);
    t.grid->PaintGrid(&printer, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        const DrawingService::Drawn* drawn = rich->Find(c.text);
        ASSERT_EQ(drawn != nullptr, c.printed_clip.has_value());
        if (!drawn) {
            continue;
        }
        EXPECT_EQ(Edges(drawn->rect), content(c));
        ASSERT_TRUE(drawn->clip.has_value());
        EXPECT_EQ(Edges(*drawn->clip), Edges(*c.printed_clip));
        // Rich text is not drawn as plain text as well.
        EXPECT_EQ(printer.TextCall(c.text), nullptr);
    }

    rich->drawn.clear();
    Painter screen;
    t.Paint(screen, CZRRect(0, 0, 400, 300));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        const DrawingService::Drawn* drawn = rich->Find(c.text);
        ASSERT_NE(drawn, nullptr);
        ASSERT_TRUE(drawn->clip.has_value());
        EXPECT_EQ(Edges(*drawn->clip), content(c));
    }
}

// The mouse state's feedback comes after the grid lines and before the selection.
TEST(GridPaintTest, TheMouseFeedbackIsPaintedBetweenTheGridLinesAndTheSelection) {
    Sheet t;
    t.grid->BeginUpdate();
    t.grid->GetColumnHeader(2)->SetResizable(true);
    t.grid->EndUpdate();
    ASSERT_TRUE(t.grid->SetFocusCell(3, 2, true, true));
    // Column 2 ends at 250: size it from its divider.
    t.grid->OnMouseMove(250, 50, 0);
    t.grid->OnLButtonDown(250, 50, 0);
    t.grid->OnMouseMove(280, 50, 0);
    ASSERT_EQ(t.grid->GetMouseStates().GetCurrentStateId(), CZRGridControlStateManager::kColSizing);
    Painter painter;
    t.Paint(painter, CZRRect(0, 0, 400, 300));
    const auto alpha = [](int alpha) {
        return [alpha](const RecordedCall& call) {
            return call.brush && call.brush->color1.value[0] == alpha;
        };
    };
    const std::ptrdiff_t feedback = IndexOf(painter, "FillPath", alpha(150));
    const std::ptrdiff_t tint = IndexOf(painter, "FillPath", alpha(30));
    ASSERT_GE(feedback, 0);
    ASSERT_GE(tint, 0);
    const RecordedCall* last_line = painter.Last("AddLine");
    ASSERT_NE(last_line, nullptr);
    EXPECT_LT(last_line - painter.calls.data(), feedback);
    EXPECT_LT(feedback, tint);
    t.grid->OnLButtonUp(280, 50, 0);

    // Without a gesture nothing translucent but the tint is painted.
    Painter idle;
    t.Paint(idle, CZRRect(0, 0, 400, 300));
    EXPECT_EQ(IndexOf(idle, "FillPath", alpha(150)), -1);
}

// Sizing feedback: a line 2 wide at the pointer across the view and the sized row or column
// as a band, which shows only outside the fixed header row and fixed column; a grid that asks
// for it gets a dashed line alone.
TEST(GridPaintTest, SizingFeedbackIsTheLineAndTheSizedBandOutsideTheFixedPart) {
    struct Case {
        const char* what;
        bool rows;
        bool dashed;
        CZRPoint origin;
        CZRPoint divider;  // where the press is
        CZRPoint to;       // where the pointer is while painting
        std::vector<std::vector<double>> bands;
        std::vector<double> line;  // the dashed line, empty for none
    };
    // Row 3 spans y 60..80; column 2 spans x 150..250, column 1 x 50..150.
    const Case cases[] = {
        {"row 3",
         true,
         false,
         {0, 0},
         {170, 80},
         {170, 95},
         {{0, 95, 400, 97}, {0, 60, 400, 80}},
         {}},
        {"row 3 scrolled 50 down: the band shows from the header's end at 70",
         true,
         false,
         {0, 50},
         {170, 80},
         {170, 95},
         {{0, 95, 400, 97}, {0, 70, 400, 80}},
         {}},
        {"row 3 dragged above its minimum: the line stays at the minimum",
         true,
         false,
         {0, 0},
         {170, 80},
         {170, 30},
         {{0, 80, 400, 82}, {0, 60, 400, 80}},
         {}},
        {"column 2",
         false,
         false,
         {0, 0},
         {250, 50},
         {280, 50},
         {{280, 0, 282, 300}, {150, 0, 250, 300}},
         {}},
        {"column 1 scrolled 60 right: the band shows from the fixed column's end at 110",
         false,
         false,
         {60, 0},
         {150, 50},
         {170, 50},
         {{170, 0, 172, 300}, {110, 0, 150, 300}},
         {}},
        {"column 2, dashed", false, true, {0, 0}, {250, 50}, {280, 50}, {}, {280, 0, 280, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sheet t;
        t.SetOption(&CZRGridControlCustomProp::rows_resizable, 1);
        t.grid->BeginUpdate();
        for (int32_t column = 1; column < 4; ++column) {
            t.grid->GetColumnHeader(column)->SetResizable(true);
        }
        t.grid->EndUpdate();
        t.grid->SetDashedSizingLine(c.dashed);
        t.host.origin = c.origin;
        t.grid->OnMouseMove(c.divider.x, c.divider.y, 0);
        t.grid->OnLButtonDown(c.divider.x, c.divider.y, 0);
        t.grid->OnMouseMove(c.to.x, c.to.y, 0);
        ASSERT_EQ(t.grid->GetMouseStates().GetCurrentStateId(),
                  c.rows ? CZRGridControlStateManager::kRowSizing
                         : CZRGridControlStateManager::kColSizing);
        Painter painter;
        t.grid->DrawFeedback(&painter);
        std::vector<std::vector<double>> bands;
        for (const RecordedCall* rect : painter.Calls("AddRectangle")) {
            bands.push_back({rect->args[0], rect->args[1], rect->args[0] + rect->args[2],
                             rect->args[1] + rect->args[3]});
        }
        EXPECT_EQ(bands, c.bands);
        EXPECT_EQ(painter.Calls("FillPath").size(), c.bands.size());
        const RecordedCall* line = painter.Last("AddLine");
        ASSERT_EQ(line != nullptr, !c.line.empty());
        if (line) {
            EXPECT_EQ(
                (std::vector<double>{line->args[0], line->args[1], line->args[2], line->args[3]}),
                c.line);
            EXPECT_EQ(painter.Calls("StrokePath").size(), 1u);
        }
        t.grid->OnLButtonUp(c.to.x, c.to.y, 0);
    }
}

}  // namespace
