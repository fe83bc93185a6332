// The chart background painter against the recording painter: the band's geometry from the
// grid's header row, what is painted without a project, non-working shading by the bottom
// tier's unit, pages below the first row, today's line, rows that follow the grid's layout and
// the selected row's highlight. Two pictures go to pictures/ under the build folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "framework/kernel/state_undo_manager.h"
#include "gantt/bkgr_draw.h"
#include "gantt/time_scale.h"
#include "model/kernel_factory.h"
#include "model/scheduling/calendar_manager_ms.h"
#include "model/scheduling/default_calendar.h"
#include "tests/gantt/time_scale_fixture.h"
#include "tests/support/fake_view_window.h"
#include "tests/support/recording_graphics.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_control_node.h"
#include "ui/grid/grid_kernel.h"
#include "ui/qt/gdi_plus_draw.h"

namespace {

using hmp::gantt::test::D;
using hmp::test::CKVRecordingGraphics;
using hmp::test::RecordedCall;

// --- a task grid with a selection --------------------------------------------------------

class SelectingGrid : public CZRGridControl {
public:
    using CZRGridControl::CZRGridControl;
    static CZRObjectT<GridClassID>* Create(CZRGridContext* context) {
        return new SelectingGrid(context);
    }
    bool IsCellSelected(int32_t row, int32_t column) const override {
        return selected.count(row) > 0;
    }
    std::set<int32_t> selected;  // shown positions
};

class SelectingKernel : public CZRGridKernel {
public:
    SelectingKernel() : CZRGridKernel(nullptr) {}
    bool RegisterGridClasses() override {
        return GetObjectManager()->RegisterClass(ZR_CLASS_ID(CZRGridControl),
                                                 &SelectingGrid::Create);
    }
    SelectingGrid* Grid() { return dynamic_cast<SelectingGrid*>(GetGridControl()); }
};

// --- the chart view ----------------------------------------------------------------------

// Answers the system colours and paints a raised panel as a grey box, noting each.
class FakeService : public IZRViewService {
public:
    COLORREF GetSystemColor(int32_t which) override {
        return which == 0 ? 0xFFFFFF : which == 1 ? 0xD77800 : which;
    }
    void DrawSelectionRect(IKVGraphics*, CZRRect, const CKVPen*, const CKVBrush*) override {}
    void DrawFocusRect(IKVGraphics*, CZRRect) override {}
    void DrawCheckBox(IKVGraphics*, CZRRect, bool) override {}
    void DrawExpandButton(IKVGraphics*, CZRRect, bool) override {}
    void DrawRaisedBox(IKVGraphics* graphics, CZRRect rect, int32_t state) override {
        panels.push_back(rect);
        states.push_back(state);
        rect.Normalize();
        graphics->BeginPath();
        graphics->AddRect(rect);
        graphics->FillAndStrokePath(CKVPen(KV_COLOR(0x808080), 1.0, hmp::ui::kPenSolid),
                                    CKVBrush(hmp::ui::kBrushSolid, 0xF0F0F0, 0xF0F0F0));
    }
    std::vector<CZRRect> panels;
    std::vector<int32_t> states;
};

class ChartView : public hmp::test::FakeViewHost {
public:
    IZRViewService* GetViewService() override { return &service; }
    FakeService service;
};

// --- reading the recorded calls ----------------------------------------------------------

// One painting operation with the path it painted.
struct Op {
    std::string name;  // StrokePath, FillPath, FillAndStrokePath, DrawTextBox
    std::vector<std::vector<double>> lines;
    std::vector<std::vector<double>> rects;
    const RecordedCall* call = nullptr;
};

std::vector<Op> Ops(const CKVRecordingGraphics& g) {
    std::vector<Op> ops;
    Op path;
    for (const RecordedCall& call : g.calls) {
        if (call.name == "BeginPath") {
            path = Op();
        } else if (call.name == "AddLine") {
            path.lines.push_back(call.args);
        } else if (call.name == "AddRectangle") {
            path.rects.push_back(call.args);
        } else if (call.name == "StrokePath" || call.name == "FillPath" ||
                   call.name == "FillAndStrokePath") {
            Op op = path;
            op.name = call.name;
            op.call = &call;
            ops.push_back(op);
        } else if (call.name == "DrawTextBox") {
            Op op;
            op.name = call.name;
            op.call = &call;
            ops.push_back(op);
        }
    }
    return ops;
}

bool SameColor(const KV_COLOR& color, uint32_t rgb) {
    return color.value[1] == (rgb & 0xFF) && color.value[2] == ((rgb >> 8) & 0xFF) &&
           color.value[3] == ((rgb >> 16) & 0xFF);
}
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) {
    return r | (g << 8) | (b << 16);
}

// Vertical lines stroked with a pen of the colour and kind, as (x, top, bottom).
std::vector<std::vector<double>> Verticals(const std::vector<Op>& ops, uint32_t rgb, int32_t kind) {
    std::vector<std::vector<double>> out;
    for (const Op& op : ops) {
        if (op.name != "StrokePath" || !SameColor(op.call->pen->color, rgb) ||
            op.call->pen->kind != kind) {
            continue;
        }
        for (const auto& l : op.lines) {
            if (l[0] == l[2]) {
                out.push_back({l[0], l[1], l[3]});
            }
        }
    }
    return out;
}

// Horizontal lines stroked with the pen colour, as y values.
std::vector<double> Horizontals(const std::vector<Op>& ops, uint32_t rgb) {
    std::vector<double> out;
    for (const Op& op : ops) {
        if (op.name != "StrokePath" || !SameColor(op.call->pen->color, rgb) ||
            op.call->pen->kind != hmp::ui::kPenSolid) {
            continue;
        }
        for (const auto& l : op.lines) {
            if (l[1] == l[3]) {
                out.push_back(l[1]);
            }
        }
    }
    return out;
}

std::vector<const Op*> HatchFills(const std::vector<Op>& ops) {
    std::vector<const Op*> out;
    for (const Op& op : ops) {
        if (op.name == "FillPath" && op.call->brush->kind == hmp::ui::kBrushHatch) {
            out.push_back(&op);
        }
    }
    return out;
}

size_t CountNamed(const std::vector<Op>& ops, const std::string& name) {
    size_t n = 0;
    for (const Op& op : ops) {
        n += op.name == name ? 1 : 0;
    }
    return n;
}

std::vector<double> Sides(const CZRRect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

constexpr uint32_t kRowLine = Rgb(222, 222, 222);
constexpr uint32_t kToday = Rgb(8, 8, 228);
constexpr uint32_t kBlack = Rgb(0, 0, 0);

// A grid with a header row of 21 and rows of 20: A (with A1 and A2), B, C. Its chart starts
// on Monday 7 January 2008 with Weeks over Days on a Monday-to-Friday calendar; today is that
// Monday (the pinned clock).
class BackgroundTest : public ::testing::Test {
protected:
    void SetUp() override {
        hmp::gantt::SetClock(&hmp::gantt::test::PinnedNow);
        gridKernel = std::make_unique<SelectingKernel>();
        gridKernel->Init();
        grid = gridKernel->Grid();
        CZRGridControlContext* context = gridKernel->GetContext();
        context->BeginUpdate();
        grid->AddColumn(100, u"Name");
        grid->ShowHeaderRow(true);
        grid->GetHeldRow()->SetHeight(21);
        a = grid->GetRoot()->InsertChild(-1);
        a->InsertChild(-1);
        a->InsertChild(-1);
        grid->GetRoot()->InsertChild(-1);
        grid->GetRoot()->InsertChild(-1);
        context->EndUpdate();

        projectKernel = CreateProjectKernel(&undo);
        IQPCalendarMS* standard =
            GetCalendarManagerMS(projectKernel->GetObjectManager())->GetDefaultCalendar();
        projectKernel->BeginTransaction();
        CQPDefaultCalendar week;
        week.ApplyTo(*standard);
        projectKernel->EndTransaction();
        timeScale.SetCalendar(standard);
        timeScale.SetWeekStart(1);
        timeScale.SetStartDate(D(2008, 1, 7));

        painter = std::make_unique<CQPBkgrDraw>(grid, &view);
        painter->SetTimeScale(&timeScale);
    }
    void TearDown() override { hmp::gantt::SetClock(nullptr); }

    double X(double date) const { return timeScale.DateToX(date); }
    // Two weeks wide, 300 high.
    CZRRect Area(double top = 0.0) const { return CZRRect(0, top, X(D(2008, 1, 21)), top + 300); }
    std::vector<Op> Paint(bool paper, const CZRRect& area, const CZRRect& visible) {
        g.Clear();
        g.SetOutputFlag(paper);
        painter->Draw(g, area, visible);
        return Ops(g);
    }
    std::vector<Op> Paint(bool paper = false) { return Paint(paper, Area(), Area()); }

    std::unique_ptr<SelectingKernel> gridKernel;
    SelectingGrid* grid = nullptr;
    CZRGridControlNode* a = nullptr;
    CZRStateUndoManager undo;
    std::unique_ptr<CZRKernel<ql_ClassID>> projectKernel;
    CQPTimeScale timeScale;
    ChartView view;
    CKVRecordingGraphics g;
    std::unique_ptr<CQPBkgrDraw> painter;
};

// H = 21 - 1 = 20, T = 20 / 2 - 1 = 9: the panels, the bottom tier's boundaries and labels,
// the lines below the band and the first row's line all sit on those numbers.
TEST_F(BackgroundTest, AHeaderRowOf21GivesABandOf20WithTiersOf9) {
    view.client = CZRRect(0, 0, Area().right, 300);
    const std::vector<Op> ops = Paint();
    const double right = Area().right;
    ASSERT_EQ(view.service.panels.size(), 2u);
    EXPECT_EQ(Sides(view.service.panels[0]), (std::vector<double>{0, 1, right, 9}));
    EXPECT_EQ(Sides(view.service.panels[1]), (std::vector<double>{-2, 11, right, 18}));
    EXPECT_EQ(view.service.states, (std::vector<int32_t>{4, 4}));

    // Bottom-tier boundaries: etched from y0 + T to y0 + 2T, grey at x and white at x + 1.
    const double tuesday = X(D(2008, 1, 8));
    const auto grey = Verticals(ops, Rgb(128, 128, 128), hmp::ui::kPenSolid);
    const auto white = Verticals(ops, Rgb(255, 255, 255), hmp::ui::kPenSolid);
    EXPECT_NE(std::find(grey.begin(), grey.end(), std::vector<double>{tuesday, 9, 18}), grey.end());
    EXPECT_NE(std::find(white.begin(), white.end(), std::vector<double>{tuesday + 1, 9, 18}),
              white.end());
    // The top tier's boundary in the band, and its line through the chart from y0 + H.
    const double nextMonday = X(D(2008, 1, 14));
    EXPECT_NE(std::find(grey.begin(), grey.end(), std::vector<double>{nextMonday, 1, 7}),
              grey.end());
    const auto tier = Verticals(ops, kBlack, hmp::ui::kPenDashDot);
    // The top tier's first cell starts before the area: 7 January is its second.
    EXPECT_EQ(tier, (std::vector<std::vector<double>>{
                        {0, 20, 300}, {nextMonday, 20, 300}, {right, 20, 300}}));

    // Labels: bottom tier at y0 + T + 4, top tier at y0 + 3, 5 in from the cell's x.
    std::vector<std::vector<double>> boxes;
    for (const Op& op : ops) {
        if (op.name == "DrawTextBox") {
            boxes.push_back(op.call->args);
        }
    }
    EXPECT_NE(std::find(boxes.begin(), boxes.end(),
                        std::vector<double>{X(D(2008, 1, 7)) + 5, 13, tuesday - 5, 20}),
              boxes.end());
    EXPECT_NE(std::find(boxes.begin(), boxes.end(),
                        std::vector<double>{X(D(2008, 1, 7)) + 5, 3, nextMonday - 5, 20}),
              boxes.end());

    // Rows from y = H: A ends at 40, then A1, A2, B, C.
    EXPECT_EQ(Horizontals(ops, kRowLine), (std::vector<double>{40, 60, 80, 100, 120}));
}

TEST_F(BackgroundTest, WithoutATimeScaleOnlyTheBackgroundAndTheBandFramesArePainted) {
    painter->SetTimeScale(nullptr);
    view.client = CZRRect(0, 0, 400, 300);
    const std::vector<Op> screen = Paint();
    ASSERT_EQ(screen.size(), 3u);  // the background and the two panels
    EXPECT_EQ(screen[0].name, "FillPath");
    EXPECT_EQ(screen[0].rects, (std::vector<std::vector<double>>{{0, 0, 400, 300}}));
    EXPECT_EQ(view.service.panels.size(), 2u);

    // On the first row of pages: the page's area, then three band lines.
    const std::vector<Op> paper = Paint(true);
    ASSERT_EQ(paper.size(), 4u);
    EXPECT_EQ(paper[0].rects, (std::vector<std::vector<double>>{{0, 0, Area().right, 300}}));
    std::vector<double> ys;
    for (size_t i = 1; i < paper.size(); ++i) {
        ASSERT_EQ(paper[i].lines.size(), 1u);
        EXPECT_EQ(paper[i].lines[0][0], 0);
        EXPECT_EQ(paper[i].lines[0][2], Area().right);
        ys.push_back(paper[i].lines[0][1]);
    }
    EXPECT_EQ(ys, (std::vector<double>{0, 10, 20}));
    EXPECT_EQ(view.service.panels.size(), 2u);  // none more on paper
}

// Days shade Saturday and Sunday, each from below the band to the bottom; Weeks shade nothing.
TEST_F(BackgroundTest, DaysShadeTheWeekendsAndWeeksShadeNothing) {
    const std::vector<Op> ops = Paint();
    const auto fills = HatchFills(ops);
    std::vector<std::vector<double>> rects;
    for (const Op* op : fills) {
        rects.push_back(op->rects.at(0));
        EXPECT_TRUE(SameColor(op->call->brush->color1, Rgb(220, 220, 220)));
        EXPECT_TRUE(SameColor(op->call->brush->color2, Rgb(255, 255, 255)));
        EXPECT_EQ(op->call->brush->hatch, 3);
    }
    const double weekend[] = {D(2008, 1, 12), D(2008, 1, 13), D(2008, 1, 19), D(2008, 1, 20)};
    ASSERT_EQ(rects.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rects[i][0], X(weekend[i]));
        EXPECT_NEAR(rects[i][2], X(weekend[i] + 1) - X(weekend[i]), 1e-9);
        EXPECT_EQ(rects[i][1], 21);   // y0 + H + 1
        EXPECT_EQ(rects[i][3], 279);  // down to the area's bottom
    }

    timeScale.SetTopTierUnits(kQPUnitMonths);
    timeScale.SetBottomTierUnits(kQPUnitWeeks);
    timeScale.ResetScale();
    timeScale.SetStartDate(D(2008, 1, 7));
    EXPECT_TRUE(
        HatchFills(Paint(false, CZRRect(0, 0, 1000, 300), CZRRect(0, 0, 1000, 300))).empty());
}

// A page below the first row of pages: no labels, band lines or frames; shading and tier lines
// start at the page's top; rows are still lined.
TEST_F(BackgroundTest, APageBelowTheFirstRowHasNoBandAndItsLinesStartAtItsTop) {
    painter->SetTimeScale(&timeScale);
    const CZRRect page = Area(100);
    const std::vector<Op> ops = Paint(true, page, page);
    EXPECT_EQ(CountNamed(ops, "DrawTextBox"), 0u);
    EXPECT_TRUE(view.service.panels.empty());
    // Print-pen lines (black, solid) are only the band's.
    EXPECT_TRUE(Verticals(ops, kBlack, hmp::ui::kPenSolid).empty());
    EXPECT_TRUE(Horizontals(ops, kBlack).empty());
    for (const Op* fill : HatchFills(ops)) {
        EXPECT_EQ(fill->rects[0][1], 100);
        EXPECT_EQ(fill->rects[0][3], 300);
    }
    EXPECT_EQ(HatchFills(ops).size(), 4u);
    EXPECT_EQ(Verticals(ops, kBlack, hmp::ui::kPenDashDot),
              (std::vector<std::vector<double>>{
                  {0, 100, 400}, {X(D(2008, 1, 14)), 100, 400}, {page.right, 100, 400}}));
    EXPECT_EQ(Verticals(ops, kToday, hmp::ui::kPenDot),
              (std::vector<std::vector<double>>{{0, 100, 400}}));
    // Rows of the grid below the page's top still get their lines.
    EXPECT_EQ(Horizontals(ops, kRowLine), (std::vector<double>{100, 120}));

    // The first row of pages has its band: labels and print-pen lines.
    const std::vector<Op> first = Paint(true, Area(), Area());
    EXPECT_GT(CountNamed(first, "DrawTextBox"), 0u);
    EXPECT_FALSE(Verticals(first, kBlack, hmp::ui::kPenSolid).empty());
}

std::time_t SecondsOf(double oleDate) {
    return static_cast<std::time_t>(std::llround((oleDate - 25569.0) * 86400.0));
}

TEST_F(BackgroundTest, TodayIsLinedOnlyFromZeroToTheAreasRight) {
    struct Case {
        double today;
        bool lined;
    };
    static double today = 0;
    const Case cases[] = {{D(2008, 1, 6), false},
                          {D(2008, 1, 7), true},
                          {D(2008, 1, 15), true},
                          {D(2008, 1, 21), true},
                          {D(2008, 1, 22), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today);
        today = c.today;
        hmp::gantt::SetClock([]() { return SecondsOf(today); });
        const auto lines = Verticals(Paint(), kToday, hmp::ui::kPenDot);
        if (c.lined) {
            EXPECT_EQ(lines, (std::vector<std::vector<double>>{{X(c.today), 20, 300}}));
        } else {
            EXPECT_TRUE(lines.empty());
        }
    }
}

// Collapsed, A's children are not lined and B and C move up by their height.
TEST_F(BackgroundTest, RowsUnderACollapsedSummaryAreSkippedAsInTheGrid) {
    a->SetExpanded(false);
    EXPECT_EQ(Horizontals(Paint(), kRowLine), (std::vector<double>{40, 60, 80}));
    a->SetExpanded(true);
    EXPECT_EQ(Horizontals(Paint(), kRowLine), (std::vector<double>{40, 60, 80, 100, 120}));
    // A row whose top is the area's bottom is still lined; the next is not.
    EXPECT_EQ(Horizontals(Paint(false, CZRRect(0, 0, 200, 60), CZRRect(0, 0, 200, 60)), kRowLine),
              (std::vector<double>{40, 60, 80}));
}

// The selected row (B, shown position 4) is filled with the highlight at alpha 30 inside the
// clip of the rows' part of the view, on screen only; on paper it gets no line either.
TEST_F(BackgroundTest, ASelectedRowIsHighlightedOnScreenOnlyWithinTheRowsPartOfTheView) {
    grid->selected = {4};
    const CZRRect visible(0, 10, 300, 250);
    const std::vector<Op> ops = Paint(false, Area(), visible);
    std::vector<const Op*> highlights;
    for (const Op& op : ops) {
        if (op.name == "FillAndStrokePath" && !op.rects.empty() && op.rects[0][1] == 80) {
            highlights.push_back(&op);
        }
    }
    ASSERT_EQ(highlights.size(), 1u);
    const RecordedCall& fill = *highlights[0]->call;
    EXPECT_EQ(highlights[0]->rects[0], (std::vector<double>{0, 80, Area().right, 20}));
    EXPECT_EQ(fill.brush->color1.Kind(), 2);
    EXPECT_EQ(fill.brush->color1.value[0], 30);
    EXPECT_TRUE(SameColor(fill.brush->color1, 0xD77800));
    ASSERT_TRUE(fill.clip.has_value());
    EXPECT_EQ(Sides(*fill.clip), (std::vector<double>{0, 30, 300, 250}));  // top moved down by H
    EXPECT_EQ(g.ClipDepth(), 0u);
    EXPECT_EQ(Horizontals(ops, kRowLine), (std::vector<double>{40, 60, 80, 100, 120}));

    // A view no taller than the band shows no row: the clip is empty.
    Paint(false, Area(), CZRRect(0, 10, 300, 30));
    ASSERT_NE(g.Last("FillAndStrokePath"), nullptr);
    const auto& clip = g.Last("FillAndStrokePath")->clip;
    ASSERT_TRUE(clip.has_value());
    EXPECT_LE(clip->bottom - clip->top, 0);

    const std::vector<Op> paper = Paint(true);
    for (const Op& op : paper) {
        EXPECT_NE(op.name, "FillAndStrokePath");
    }
    EXPECT_EQ(Horizontals(paper, kRowLine), (std::vector<double>{40, 60, 80, 120}));
}

// On screen the band follows the vertical scroll: rows whose bottom lies above it get no line.
TEST_F(BackgroundTest, OnScreenTheBandStaysAtTheTopOfTheScrolledView) {
    view.origin = CZRPoint(0, 50);
    const std::vector<Op> ops = Paint(false, CZRRect(0, 50, 300, 350), CZRRect(0, 50, 300, 350));
    ASSERT_EQ(view.service.panels.size(), 2u);
    EXPECT_EQ(view.service.panels[0].top, 51);
    EXPECT_EQ(Horizontals(ops, kRowLine), (std::vector<double>{80, 100, 120}));
    EXPECT_EQ(Verticals(ops, kToday, hmp::ui::kPenDot),
              (std::vector<std::vector<double>>{{0, 70, 350}}));
}

// --- pictures ----------------------------------------------------------------------------

QImage Picture(CQPBkgrDraw& painter, const CZRRect& area, bool paper) {
    QImage image(static_cast<int>(area.right - area.left), static_cast<int>(area.bottom - area.top),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::magenta);
    {
        CKVGdiPlusDraw graphics(&image, paper);
        graphics.Translate(-area.left, -area.top);
        painter.Draw(graphics, area, area);
    }
    return image;
}

void Save(const QImage& image, const char* name) {
    QDir().mkpath(QStringLiteral("pictures"));
    ASSERT_TRUE(image.save(QDir(QStringLiteral("pictures")).absoluteFilePath(name)));
}

bool Near(QRgb pixel, uint32_t r, uint32_t g, uint32_t b, int tolerance = 12) {
    return std::abs(qRed(pixel) - static_cast<int>(r)) <= tolerance &&
           std::abs(qGreen(pixel) - static_cast<int>(g)) <= tolerance &&
           std::abs(qBlue(pixel) - static_cast<int>(b)) <= tolerance;
}

// Two weeks on a Days scale: weekends hatched, B selected, today's line on Wednesday 9 January.
// The header row is 41 high here, so that the band's labels have room (H = 40, T = 19).
TEST_F(BackgroundTest, PicturesOfTwoWeeksOnScreenAndOnTheSecondRowOfPages) {
    static const double today = D(2008, 1, 9);
    hmp::gantt::SetClock([]() { return SecondsOf(today); });
    gridKernel->GetContext()->BeginUpdate();
    grid->GetHeldRow()->SetHeight(41);
    gridKernel->GetContext()->EndUpdate();
    grid->selected = {4};
    const CZRRect area(0, 0, X(D(2008, 1, 21)), 160);
    view.client = CZRRect(0, 0, area.right, area.bottom);
    const QImage screen = Picture(*painter, area, false);
    Save(screen, "gantt_background.png");

    // Rows: A 40-60, A1 60-80, A2 80-100, B 100-120 (selected), C 120-140.
    const int weekday = static_cast<int>(X(D(2008, 1, 10)) + 6);
    const int saturday = static_cast<int>(X(D(2008, 1, 12)));
    const int todayX = static_cast<int>(X(today));
    // A weekday below the band is white; a hatched Saturday has grey pixels; no magenta left.
    EXPECT_TRUE(Near(screen.pixel(weekday, 50), 255, 255, 255));
    int grey = 0;
    for (int dx = 1; dx < 9; ++dx) {
        for (int dy = 0; dy < 8; ++dy) {
            grey += Near(screen.pixel(saturday + dx, 142 + dy), 220, 220, 220, 4) ? 1 : 0;
        }
    }
    EXPECT_GT(grey, 0);
    EXPECT_LT(grey, 64);
    bool blue = false;
    for (int y = 45; y < 80 && !blue; ++y) {
        blue = Near(screen.pixel(todayX, y), 8, 8, 228, 40);
    }
    EXPECT_TRUE(blue);
    // The selected row B is tinted, the row above it is not.
    const QRgb tinted = screen.pixel(weekday, 110);
    EXPECT_LT(qRed(tinted), 250);
    EXPECT_GT(qBlue(tinted), qRed(tinted));
    EXPECT_TRUE(Near(screen.pixel(weekday, 90), 255, 255, 255));
    for (int y = 0; y < screen.height(); y += 7) {
        for (int x = 0; x < screen.width(); x += 5) {
            ASSERT_NE(screen.pixel(x, y), qRgb(255, 0, 255)) << x << "," << y;
        }
    }

    // The same chart as a printed page of the second row of pages (chart y 60 to 160).
    const CZRRect page(0, 60, area.right, 160);
    const QImage printed = Picture(*painter, page, true);
    Save(printed, "gantt_background_page2.png");
    EXPECT_TRUE(Near(printed.pixel(weekday, 50), 255, 255, 255));  // B is not selected on paper
    EXPECT_TRUE(Near(printed.pixel(weekday, 5), 255, 255, 255));   // no band at the page's top
    grey = 0;
    for (int dx = 1; dx < 9; ++dx) {
        for (int dy = 0; dy < 8; ++dy) {
            grey += Near(printed.pixel(saturday + dx, dy), 220, 220, 220, 4) ? 1 : 0;
        }
    }
    EXPECT_GT(grey, 0);  // the shading starts at the page's top
}

// Scrolled down by s, the rows part shows the chart unscrolled moved up by s: the shading and
// the dotted lines through the chart keep their places, their dashes included, whatever line
// start the band's new place gives them.
TEST_F(BackgroundTest, ScrolledTheRowsPartIsTheSameChartMovedUpDashesIncluded) {
    static const double today = D(2008, 1, 9);
    hmp::gantt::SetClock([]() { return SecondsOf(today); });
    // A header row of 41, as in the pictures: the band's labels stay inside it.
    gridKernel->GetContext()->BeginUpdate();
    grid->GetHeldRow()->SetHeight(41);
    gridKernel->GetContext()->EndUpdate();
    const double width = X(D(2008, 1, 21));
    const int height = 200;
    auto shown = [&](double scroll) {
        view.origin = CZRPoint(0, scroll);
        view.client = CZRRect(0, 0, width, height);
        const CZRRect area(0, scroll, width, scroll + height);
        return Picture(*painter, area, false);
    };
    const QImage top = shown(0);
    const int band = 41;
    for (const int scroll : {1, 7, 20, 33}) {
        SCOPED_TRACE(scroll);
        const QImage scrolled = shown(scroll);
        int differing = 0;
        for (int y = band; y + scroll < height; ++y) {
            for (int x = 0; x < scrolled.width(); ++x) {
                differing += scrolled.pixel(x, y) != top.pixel(x, y + scroll);
            }
        }
        EXPECT_EQ(differing, 0);
    }
}

}  // namespace
