// A two-layer scene painted by the draw manager onto an image, written to
// draw_manager_two_layers.png under the build folder for a person to look at: a background
// grid, boxes joined by links that lie under them though listed after them, and a hidden layer
// whose red box must not show.

#include <gtest/gtest.h>
#include <QColor>
#include <QImage>
#include <QString>

#include "drawing/connector.h"
#include "drawing/draw_manager_view.h"
#include "drawing_fixture.h"
#include "tests/support/fake_view_window.h"
#include "ui/graphics/brush.h"
#include "ui/graphics/pen.h"
#include "ui/qt/gdi_plus_draw.h"

namespace hmp::drawing::test {
namespace {

inline ClassID g_tile_record;
inline ClassID g_wire_record;
inline ClassID g_picture_maker_record;
const bool g_picture_records = [] {
    RegisterTypeDescriptor(&g_tile_record, "HmpPictureTile", {ZR_CLASS_ID(CZRDDrawing)});
    RegisterTypeDescriptor(&g_wire_record, "HmpPictureWire", {ZR_CLASS_ID(CZRDConnector)});
    RegisterTypeDescriptor(&g_picture_maker_record, "HmpPictureMaker", {ZR_CLASS_ID(CZRDManager)});
    return true;
}();

KV_COLOR Rgb(uint32_t r, uint32_t g, uint32_t b) {
    return KV_COLOR(0xFF000000u | r | (g << 8) | (b << 16));
}

// A filled box with a dark outline; its fill colour is set per tile.
class Tile : public CZRDDrawing {
public:
    using CZRDDrawing::CZRDDrawing;
    const ClassID* GetTypeDescriptor() const override { return &g_tile_record; }
    void Paint(IKVGraphics& g) override {
        const CZRSize size = GetSize();
        g.BeginPath();
        g.AddRectangle(0, 0, size.cx, size.cy);
        g.FillAndStrokePath(CKVPen(Rgb(30, 30, 60), 1.5, hmp::ui::kPenSolid),
                            CKVBrush(1, fill, fill));
    }
    KV_COLOR fill = Rgb(250, 220, 120);
};

// A thick line from the centre of one end to the centre of the other.
class Wire : public CZRDConnector {
public:
    using CZRDConnector::CZRDConnector;
    const ClassID* GetTypeDescriptor() const override { return &g_wire_record; }
    void Paint(IKVGraphics& g) override {
        CZRDDrawing* from = GetFrom();
        CZRDDrawing* to = GetTo();
        if (!from || !to) {
            return;
        }
        const CZRPoint origin = GetAbsoluteOrigin();
        const CZRPoint a = from->GetBounds().GetCenter();
        const CZRPoint b = to->GetBounds().GetCenter();
        g.BeginPath();
        g.AddLine(a.x - origin.x, a.y - origin.y, b.x - origin.x, b.y - origin.y);
        g.StrokePath(CKVPen(Rgb(20, 90, 200), 6.0, hmp::ui::kPenSolid));
    }
};

class PictureMaker : public CZRDManager {
public:
    using CZRDManager::CZRDManager;
    const ClassID* GetTypeDescriptor() const override { return &g_picture_maker_record; }
    void RegisterCreators(CreatorMap& creators) override {
        creators[&g_tile_record] = &MakeObject<Tile>;
        creators[&g_wire_record] = &MakeObject<Wire>;
    }
};

// Light grey grid lines every 40 units over the visible area.
class Grid : public IZRDBackgroundDrawListener {
public:
    void Draw(IKVGraphics& g, const CZRRect& drawing_rect, const CZRRect&) override {
        g.BeginPath();
        g.AddRectangle(drawing_rect.left, drawing_rect.top, drawing_rect.right - drawing_rect.left,
                       drawing_rect.bottom - drawing_rect.top);
        const KV_COLOR paper = Rgb(245, 248, 255);
        g.FillPath(CKVBrush(1, paper, paper));
        g.BeginPath();
        for (double x = 0; x <= drawing_rect.right; x += 40) {
            g.AddLine(x, drawing_rect.top, x, drawing_rect.bottom);
            g.EndFigure(false);
        }
        for (double y = 0; y <= drawing_rect.bottom; y += 40) {
            g.AddLine(drawing_rect.left, y, drawing_rect.right, y);
            g.EndFigure(false);
        }
        g.StrokePath(CKVPen(Rgb(200, 205, 215), 1.0, hmp::ui::kPenSolid));
    }
};

struct PictureKernel : DrawingKernel {
    PictureKernel() {
        InBracket(
            [&] { Objects().RegisterClass(&g_picture_maker_record, &MakeObject<PictureMaker>); });
        Undo().ClearAll();
        Manager().GetView().AttachHost(&host);
    }
    ~PictureKernel() { Manager().GetView().DetachHost(); }

    template <class T>
    T* Make(const ClassID* record, double x, double y, double w, double h) {
        auto* drawing = dynamic_cast<T*>(Manager().CreateDrawing(record));
        InBracket([&] {
            drawing->SetOrigin(CZRPoint(x, y));
            drawing->SetSize(CZRSize(w, h));
        });
        return drawing;
    }
    hmp::test::FakeViewHost host;
};

TEST(DrawManagerPicture, TwoLayersWithLinksUnderBoxesAndAHiddenLayer) {
    //   base:  a (40,40 120x60)   b (240,160 120x60)   wire a-b listed after both
    //   top:   c (240,40 100x50) with a wire to b (over b: its layer is above); hidden: a
    //   red box r (60,180 80x60)
    PictureKernel k;
    k.host.client = CZRRect(0, 0, 400, 300);
    Tile* a = k.Make<Tile>(&g_tile_record, 40, 40, 120, 60);
    Tile* b = k.Make<Tile>(&g_tile_record, 240, 160, 120, 60);
    Wire* ab = k.Make<Wire>(&g_wire_record, 0, 0, 2, 2);
    ab->Connect(a, b);
    CZRDLayer* top = k.Manager().AddLayer();
    ASSERT_TRUE(k.Manager().SetCurrentLayer(top));
    Tile* c = k.Make<Tile>(&g_tile_record, 240, 40, 100, 50);
    c->fill = Rgb(170, 230, 170);
    Wire* cb = k.Make<Wire>(&g_wire_record, 0, 0, 2, 2);
    cb->Connect(c, b);
    CZRDLayer* hidden = k.Manager().AddLayer();
    ASSERT_TRUE(k.Manager().SetCurrentLayer(hidden));
    Tile* r = k.Make<Tile>(&g_tile_record, 60, 180, 80, 60);
    r->fill = Rgb(230, 30, 30);
    k.InBracket([&] { hidden->SetVisible(false); });
    Grid grid;
    k.Manager().SetBackgroundListener(&grid);

    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
        CKVGdiPlusDraw g(&image);
        k.Manager().Paint(g, CZRRect(0, 0, 400, 300));
    }
    ASSERT_TRUE(image.save(QStringLiteral("draw_manager_two_layers.png")));

    const QColor paper(245, 248, 255);
    const QColor tile(250, 220, 120);
    EXPECT_EQ(image.pixelColor(20, 150), paper);  // the background listener's paper
    // a's centre lies on the wire a-b: the box covers it.
    EXPECT_EQ(image.pixelColor(100, 70), tile);
    EXPECT_EQ(image.pixelColor(300, 190), tile);  // b's centre, under both wires
    // Between the boxes the wire shows: (200, 130) is on the line from (100, 70) to (300, 190).
    EXPECT_EQ(image.pixelColor(200, 130), QColor(20, 90, 200));
    EXPECT_EQ(image.pixelColor(290, 65), QColor(170, 230, 170));  // c on the top layer
    EXPECT_EQ(image.pixelColor(100, 230), paper);                 // the hidden red box
}

}  // namespace
}  // namespace hmp::drawing::test
