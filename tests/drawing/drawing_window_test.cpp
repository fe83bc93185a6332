// Two drawings in a real view window, offscreen. QTest drags one: it moves by the pointer's
// delta in one undo step, the other stays; the cursor over a right-edge handle is the
// horizontal resize cursor; a tip shown over a drawing goes when the pointer leaves every
// drawing. The window before and after the drag is written to pictures/drawing-drag-before.png
// and pictures/drawing-drag-after.png. The same drawings printed through a PDF printer, with
// header, footer and border, are rendered to pictures/drawing-print.png. All under the build
// folder, for a person to look at.

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPrinter>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <vector>

#include "drawing/draw_manager_view.h"
#include "drawing/selection_manager.h"
#include "drawing/state_manager.h"
#include "drawing/wysiwyg_manager.h"
#include "drawing_fixture.h"
#include "framework/kernel/printing_properties.h"
#include "kernel_window_fixture.h"
#include "ui/graphics/brush.h"
#include "ui/graphics/pen.h"
#include "ui/qt/view_win.h"
#include "ui/view/tool_tip_controller.h"
#include "ui/view/window_view.h"
#include "window_pictures.h"

namespace hmp::drawing::test {
namespace {

inline ClassID g_slab_record;
inline ClassID g_slab_maker_record;
const bool g_slab_records = [] {
    RegisterTypeDescriptor(&g_slab_record, "HmpWindowSlab", {ZR_CLASS_ID(CZRDDrawing)});
    RegisterTypeDescriptor(&g_slab_maker_record, "HmpWindowSlabMaker", {ZR_CLASS_ID(CZRDManager)});
    return true;
}();

const QColor kOrange(240, 160, 40);
const QColor kBlue(60, 120, 220);

KV_COLOR Ink(const QColor& c) {
    return KV_COLOR(0xFF000000u | static_cast<uint32_t>(c.red()) |
                    (static_cast<uint32_t>(c.green()) << 8) |
                    (static_cast<uint32_t>(c.blue()) << 16));
}

// A filled box with a dark outline; its colour follows its height (over 90: blue), so a copy
// made for a gesture looks like its drawing.
class Slab : public CZRDDrawing {
public:
    using CZRDDrawing::CZRDDrawing;
    const ClassID* GetTypeDescriptor() const override { return &g_slab_record; }
    void Paint(IKVGraphics& g) override {
        const CZRSize size = GetSize();
        const KV_COLOR fill = Ink(size.cy > 90 ? kBlue : kOrange);
        g.BeginPath();
        g.AddRectangle(0, 0, size.cx, size.cy);
        g.FillAndStrokePath(CKVPen(Ink(QColor(30, 30, 60)), 1.5, hmp::ui::kPenSolid),
                            CKVBrush(1, fill, fill));
    }
};

class SlabMaker : public CZRDManager {
public:
    using CZRDManager::CZRDManager;
    const ClassID* GetTypeDescriptor() const override { return &g_slab_maker_record; }
    void RegisterCreators(CreatorMap& creators) override {
        creators[&g_slab_record] = &MakeObject<Slab>;
    }
};

// Keeps the drawing's origin in the content rectangle, so the window does not scroll with the
// drawings' top-left corner.
class FromOrigin : public CZRListener {
public:
    bool OnNotify(CZRBroadcaster*, CZRNotification* message) override {
        auto* n = dynamic_cast<CZRDrawKernelNotificationMessage*>(message);
        if (n && n->GetCode() == CZRDrawKernelNotificationMessage::kContentRect) {
            auto* rect = static_cast<CZRRect*>(n->GetSubject());
            rect->left = std::min(rect->left, 0.0);
            rect->top = std::min(rect->top, 0.0);
        }
        return false;
    }
};

class DrawingWindow : public KernelWindowTest {
protected:
    void SetUp() override {
        k_.Manager().AddListener(&from_origin_);
        k_.InBracket(
            [&] { k_.Objects().RegisterClass(&g_slab_maker_record, &MakeObject<SlabMaker>); });
        orange_ = Place(40, 40, 120, 80);
        blue_ = Place(240, 60, 100, 100);
        k_.InBracket([&] { orange_->EnableHandles(255); });
        k_.Undo().ClearAll();
        ASSERT_TRUE(ShowWindow(460, 300));
    }
    void TearDown() override {
        KernelWindowTest::TearDown();
        k_.Manager().RemoveListener(&from_origin_);
    }
    CZRDDrawing* Place(double x, double y, double w, double h) {
        CZRDDrawing* d = k_.Manager().CreateDrawing(&g_slab_record);
        k_.InBracket([&] {
            d->SetOrigin(CZRPoint(x, y));
            d->SetSize(CZRSize(w, h));
        });
        return d;
    }
    void MoveTo(QPointF p) { Send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }

    FromOrigin from_origin_;
    CZRDDrawing* orange_ = nullptr;
    CZRDDrawing* blue_ = nullptr;
};

TEST_F(DrawingWindow, ADragMovesTheDrawingByItsDeltaInOneUndoStep) {
    const CZRPoint centre(100, 80);  // the orange slab's
    const QImage before = Shot();
    ASSERT_TRUE(before.save(PicturePath("drawing-drag-before.png")));
    ASSERT_TRUE(ColourAt(before, centre, kOrange));
    ASSERT_TRUE(ColourAt(before, CZRPoint(290, 110), kBlue));

    const int32_t steps = k_.Steps();
    const QPointF from = Widget(centre);
    const QPointF delta(70, 110);
    MoveTo(from);
    QTest::mousePress(Client(), Qt::LeftButton, Qt::NoModifier, from.toPoint());
    for (int i = 1; i <= 10; ++i) {
        Send(QEvent::MouseMove, from + delta * i / 10, Qt::NoButton, Qt::LeftButton);
    }
    QTest::mouseRelease(Client(), Qt::LeftButton, Qt::NoModifier, (from + delta).toPoint());

    EXPECT_EQ(orange_->GetOrigin().x, 40 + delta.x());
    EXPECT_EQ(orange_->GetOrigin().y, 40 + delta.y());
    EXPECT_EQ(orange_->GetSize().cx, 120.0);
    EXPECT_EQ(blue_->GetOrigin().x, 240.0);
    EXPECT_EQ(blue_->GetOrigin().y, 60.0);
    EXPECT_EQ(k_.Steps(), steps + 1);
    EXPECT_EQ(k_.Manager().GetWYSIWYGManager()->GetCount(), 0);  // the copies are gone
    EXPECT_EQ(k_.Manager().GetSelectionManager()->GetDrawings(),
              std::vector<CZRDDrawing*>{orange_});

    const QImage after = Shot();
    ASSERT_TRUE(after.save(PicturePath("drawing-drag-after.png")));
    const CZRPoint moved(centre.x + delta.x(), centre.y + delta.y());
    EXPECT_TRUE(ColourAt(after, moved, kOrange));
    EXPECT_FALSE(ColourAt(after, CZRPoint(60, 60), kOrange));  // its old top-left corner
    EXPECT_TRUE(ColourAt(after, CZRPoint(290, 110), kBlue));

    ASSERT_TRUE(k_.Undo().Undo());
    EXPECT_EQ(orange_->GetOrigin().x, 40.0);
    EXPECT_EQ(orange_->GetOrigin().y, 40.0);
    EXPECT_TRUE(ColourAt(Shot(), centre, kOrange));
}

TEST_F(DrawingWindow, TheRightEdgeHandleShowsTheHorizontalResizeCursor) {
    MoveTo(Widget(CZRPoint(100, 80)));
    EXPECT_EQ(Client()->cursor().shape(), Qt::ArrowCursor);
    // The right edge handle: 8 wide, centred on x 160, from y 44 to 116.
    MoveTo(Widget(CZRPoint(160, 80)));
    EXPECT_EQ(Client()->cursor().shape(), Qt::SplitHCursor);
    MoveTo(Widget(CZRPoint(100, 42)));  // the top edge handle
    EXPECT_EQ(Client()->cursor().shape(), Qt::SplitVCursor);
    MoveTo(Widget(CZRPoint(200, 250)));
    EXPECT_EQ(Client()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(DrawingWindow, ATipGoesWhenThePointerLeavesEveryDrawing) {
    IZRToolTipController* tips = GetToolTipController();
    MoveTo(Widget(CZRPoint(290, 110)));
    ASSERT_EQ(k_.Manager().GetCurrentStateId(), CZRDStateManager::kMouseOn);
    tips->SetToolTip(u"Blue slab", k_.Manager().GetViewController());
    EXPECT_EQ(Client()->toolTip(), QStringLiteral("Blue slab"));
    MoveTo(Widget(CZRPoint(100, 80)));  // onto the other drawing: the tip stays
    EXPECT_EQ(Client()->toolTip(), QStringLiteral("Blue slab"));
    MoveTo(Widget(CZRPoint(200, 250)));
    EXPECT_EQ(k_.Manager().GetCurrentStateId(), CZRDStateManager::kNothing);
    EXPECT_TRUE(Client()->toolTip().isEmpty());
    EXPECT_FALSE(static_cast<CWZRToolTipController*>(tips)->HasTool(&host_));
}

// Dark pixels (each channel under 110) in the rectangle.
int Dark(const QImage& image, const QRect& rect) {
    int n = 0;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.red() < 110 && c.green() < 110 && c.blue() < 110;
        }
    }
    return n;
}

TEST_F(DrawingWindow, APrintedPageHasHeaderFooterBorderAndTheDrawings) {
    const QString pdf = QDir::current().absoluteFilePath(QStringLiteral("drawing-print.pdf"));
    QFile::remove(pdf);
    QPrinter measure(QPrinter::ScreenResolution);
    measure.setOutputFormat(QPrinter::PdfFormat);
    const QRectF page = measure.pageRect(QPrinter::DevicePixel);
    CZRPrintingProperties props;
    props.border = true;
    props.left_margin = props.top_margin = props.right_margin = props.bottom_margin = 40;
    props.header_text = u"Drawing kernel: printed header";
    props.footer_text = u"Printed footer";
    k_.Manager().SetPrintSetup(&props, CZRSize(page.width(), page.height()));
    ASSERT_TRUE(host_.PrintToPdf(pdf));
    EXPECT_EQ(k_.Manager().GetPrintScaleX(), 1.0);

    const QString png = PicturePath("drawing-print.png");
    QFile::remove(png);
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("96"),
                  QStringLiteral("-singlefile"), pdf, png.chopped(4)});
    ASSERT_TRUE(render.waitForFinished(30000));
    ASSERT_EQ(render.exitCode(), 0);
    const QImage image = QImage(png).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(image.isNull());

    // The page's own origin on the picture: where the printable area starts on the paper.
    const QRectF paper = measure.paperRect(QPrinter::DevicePixel);
    const double sx = image.width() / paper.width();
    const double sy = image.height() / paper.height();
    const auto at = [&](double x, double y) {
        return QPoint(static_cast<int>(std::lround((page.left() - paper.left() + x) * sx)),
                      static_cast<int>(std::lround((page.top() - paper.top() + y) * sy)));
    };
    const CZRRect body = k_.Manager().GetPageRect();  // as the last printing laid it out
    const CZRRect header = k_.Manager().GetHeaderRect();
    const CZRRect footer = k_.Manager().GetFooterRect();
    ASSERT_GT(header.bottom, header.top);
    ASSERT_GT(footer.bottom, footer.top);

    // Header and footer text in their bands.
    EXPECT_GT(Dark(image, QRect(at(header.left, header.top), at(header.left + 150, header.bottom))),
              20);
    EXPECT_GT(Dark(image, QRect(at(footer.left, footer.top), at(footer.left + 100, footer.bottom))),
              20);
    // Each of the four dashed edges: dark pixels along it (the edges fall between pixels, and
    // the rendering puts each line on a pixel next to its place).
    const struct {
        const char* edge;
        QPoint a, b;
    } edges[] = {
        {"top", at(body.left + 5, body.top), at(body.right - 5, body.top)},
        {"bottom", at(body.left + 5, body.bottom), at(body.right - 5, body.bottom)},
        {"left", at(body.left, body.top + 5), at(body.left, body.bottom - 5)},
        {"right", at(body.right, body.top + 5), at(body.right, body.bottom - 5)},
    };
    for (const auto& e : edges) {
        SCOPED_TRACE(e.edge);
        EXPECT_GT(Dark(image, QRect(e.a, e.b).adjusted(-2, -2, 2, 2)), 10);
    }
    // Nothing dark in the gaps between the bands and the border: the texts keep clear of it.
    const auto gap = [&](double above, double below) {
        const int x0 = at(std::min(header.left, body.left) - 5, 0).x();
        const int x1 = at(std::max(header.right, body.right) + 5, 0).x();
        const QRect strip(QPoint(x0, at(0, above).y() + 1), QPoint(x1, at(0, below).y() - 2));
        return strip.height() >= 2 ? Dark(image, strip) : -1;  // -1: no gap at all
    };
    EXPECT_EQ(gap(header.bottom, body.top), 0);
    EXPECT_EQ(gap(body.bottom + 1, footer.top + 1), 0);
    // The drawings, at 100% from the page rectangle's top-left corner.
    const QPoint orange = at(body.left + 100, body.top + 80);
    const QPoint blue = at(body.left + 290, body.top + 110);
    EXPECT_TRUE(ColourNear(image, CZRPoint(orange.x(), orange.y()), kOrange, 1));
    EXPECT_TRUE(ColourNear(image, CZRPoint(blue.x(), blue.y()), kBlue, 1));
}

}  // namespace
}  // namespace hmp::drawing::test
