// The draw manager reaches drawings near a rectangle or point through a per-layer index. Here
// painting, hit tests and zone collection through it are compared with a walk over every
// drawing, for drawings of every span (one cell to far past the grid's limit, unplaceable),
// through moves, resizes, removals, undo and redo.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "drawing/connector.h"
#include "drawing_fixture.h"
#include "tests/support/recording_graphics.h"

namespace hmp::drawing::test {
namespace {

using ::hmp::test::CKVRecordingGraphics;

class NoBackground : public IZRDBackgroundDrawListener {
public:
    void Draw(IKVGraphics&, const CZRRect&, const CZRRect&) override {}
};

using Shape = std::vector<double>;

// Keeps the transform of every call but records only what paints.
class PaintRecorder : public CKVRecordingGraphics {
public:
    void Translate(double dx, double dy) override {
        CKVRecordingGraphics::Translate(dx, dy);
        calls.pop_back();
    }
    void RotateAt(double degrees, double cx, double cy) override {
        CKVRecordingGraphics::RotateAt(degrees, cx, cy);
        calls.pop_back();
    }
    void PushTransform() override {
        CKVRecordingGraphics::PushTransform();
        calls.pop_back();
    }
    void PopTransform() override {
        CKVRecordingGraphics::PopTransform();
        calls.pop_back();
    }
};

// The rectangles painted, as device coordinates, in painting order.
std::vector<Shape> Shapes(const CKVRecordingGraphics& g) {
    std::vector<Shape> shapes;
    for (const auto* call : g.Calls("AddRectangle")) {
        Shape& shape = shapes.emplace_back();
        for (const CZRPoint& p : call->device) {
            shape.push_back(p.x);
            shape.push_back(p.y);
        }
    }
    return shapes;
}

std::vector<Shape> PaintedByWalk(CZRDDrawManager& m, const CZRRect& rect) {
    PaintRecorder g;
    for (CZRDLayer* layer : m.GetLayers()) {
        if (!layer->IsVisible()) {
            continue;
        }
        for (const bool connectors : {true, false}) {
            for (CZRDDrawing* d : layer->GetDrawings()) {
                if (d->IsKindOf(ZR_CLASS_ID(CZRDConnector)) == connectors) {
                    d->Draw(g, &rect);
                }
            }
        }
    }
    return Shapes(g);
}

std::vector<Shape> PaintedByManager(CZRDDrawManager& m, const CZRRect& rect) {
    PaintRecorder g;
    m.Paint(g, rect);
    return Shapes(g);
}

// Layers from the top down, each from its last drawing back.
std::vector<CZRDDrawing*> TopFirst(CZRDDrawManager& m) {
    std::vector<CZRDDrawing*> out;
    const std::vector<CZRDLayer*> layers = m.GetLayers();
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
        if (!(*layer)->IsVisible() || !(*layer)->IsSelectable()) {
            continue;
        }
        const std::vector<CZRDDrawing*> drawings = (*layer)->GetDrawings();
        out.insert(out.end(), drawings.rbegin(), drawings.rend());
    }
    return out;
}

CZRDActiveZone* HitByWalk(CZRDDrawManager& m, const CZRPoint& p) {
    for (CZRDDrawing* d : TopFirst(m)) {
        if (CZRDActiveZone* hit = d->HitTest(p)) {
            return hit;
        }
    }
    return nullptr;
}

std::vector<CZRDActiveZone*> ZonesByWalk(CZRDDrawManager& m, const CZRRect& rect) {
    std::vector<CZRDActiveZone*> out;
    for (CZRDDrawing* d : TopFirst(m)) {
        for (const CZRDZoneRef& zone : d->CollectZonesInRect(rect)) {
            out.push_back(zone.Get());
        }
    }
    return out;
}

std::vector<CZRDActiveZone*> Zones(const std::vector<CZRDZoneRef>& refs) {
    std::vector<CZRDActiveZone*> out;
    for (const CZRDZoneRef& zone : refs) {
        out.push_back(zone.Get());
    }
    return out;
}

// A pseudo-random walk, the same on every run.
struct Lcg {
    uint32_t state = 12345;
    double Next(double low, double high) {
        state = state * 1664525u + 1013904223u;
        return low + (high - low) * static_cast<double>(state >> 8) / double(1u << 24);
    }
};

Box* Create(DrawingKernel& k, double x, double y, double w, double h) {
    auto* box = dynamic_cast<Box*>(k.Manager().CreateDrawing(&g_box_record));
    if (box) {
        box->SetOrigin(CZRPoint(x, y));
        box->SetSize(CZRSize(w, h));
    }
    return box;
}

// Drawings of every span over two visible layers and a hidden one: single cells, blocks up to
// the grid's limit of 64 cells of 128 units, long bands across and down (as links and phases
// are), huge ones and one beyond any cell.
struct Scene {
    explicit Scene(DrawingKernel& k) {
        k.Manager().SetBackgroundListener(&background);
        Lcg random;
        k.InBracket([&] {
            for (int i = 0; i < 150; ++i) {
                small.push_back(Create(k, random.Next(-3000, 60000), random.Next(-3000, 60000),
                                       random.Next(1, 300), random.Next(1, 300)));
            }
            for (int i = 0; i < 90; ++i) {
                const double length = random.Next(8000, 200000);
                const double at = random.Next(-20000, 60000);
                const double across = random.Next(-3000, 60000);
                const bool wide = i % 2 == 0;
                spread.push_back(wide ? Create(k, at, across, length, random.Next(4, 20))
                                      : Create(k, across, at, random.Next(4, 20), length));
            }
            spread.push_back(Create(k, 7900, 7900, 8200, 8200));    // just over the limit
            spread.push_back(Create(k, 100, 100, 8000, 8000));      // just under it
            spread.push_back(Create(k, -50000, -50000, 1e6, 1e6));  // over everything
            spread.push_back(Create(k, 2e12, 0, 10, 10));           // beyond any cell
            spread.push_back(Create(k, 0, 30000, 1e13, 10));        // reaching beyond
        });
        CZRDLayer* top = k.Manager().AddLayer();
        EXPECT_TRUE(k.Manager().SetCurrentLayer(top));
        k.InBracket([&] {
            for (int i = 0; i < 30; ++i) {
                small.push_back(Create(k, random.Next(0, 40000), random.Next(0, 40000), 50, 50));
            }
            spread.push_back(Create(k, 0, 20000, 90000, 12));
            spread.push_back(Create(k, 20000, 0, 12, 90000));
        });
        CZRDLayer* hidden = k.Manager().AddLayer();
        EXPECT_TRUE(k.Manager().SetCurrentLayer(hidden));
        k.InBracket([&] {
            Create(k, 0, 0, 90000, 90000);
            Create(k, 20010, 20010, 30, 30);
            hidden->SetVisible(false);
        });
    }
    NoBackground background;
    std::vector<Box*> small;
    std::vector<Box*> spread;
};

// Screens, points, strips along the long bands, borders shared with drawings, rectangles
// reaching past the grid and given corners swapped.
const CZRRect kRects[] = {
    {0, 0, 1000, 600},
    {19000, 19500, 20000, 20100},
    {19990, 19990, 20020, 20020},
    {30000, 10000, 31000, 10600},
    {55000, 55000, 56000, 55600},
    {-10000, -10000, -9000, -9400},
    {7900, 7900, 7900, 7900},      // a corner of a drawing
    {16100, 16100, 16100, 16100},  // the opposite corner
    {16101, 16101, 16102, 16102},  // just past it
    {40000, 0, 40010, 60000},      // a tall strip
    {0, 40000, 60000, 40010},      // a wide strip
    {-1e7, -1e7, 1e7, 1e7},        // more cells than the grid holds
    {1000, 600, 0, 0},             // corners swapped
    {2e12, 0, 2e12 + 20, 20},      // beyond any cell
    {123.5, 4567.25, 1234.5, 5000.75},
};

void ExpectSameAsWalk(DrawingKernel& k, const std::string& step) {
    SCOPED_TRACE(step);
    CZRDDrawManager& m = k.Manager();
    for (const CZRRect& rect : kRects) {
        SCOPED_TRACE(std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
                     std::to_string(rect.right) + "," + std::to_string(rect.bottom));
        const auto painted = PaintedByManager(m, rect);
        EXPECT_EQ(painted, PaintedByWalk(m, rect));
        EXPECT_EQ(Zones(m.CollectZonesInRect(rect)), ZonesByWalk(m, rect));
        for (const CZRPoint& p :
             {CZRPoint(rect.left, rect.top), CZRPoint(rect.right, rect.bottom),
              CZRPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2)}) {
            EXPECT_EQ(m.HitTest(p), HitByWalk(m, p));
        }
    }
}

TEST(DrawManagerIndex, PaintingAndHitsThroughTheIndexMatchAWalkOverEveryDrawing) {
    DrawingKernel k;
    Scene scene(k);
    // The scene paints something in most rectangles, so a lost drawing shows.
    int painting = 0;
    for (const CZRRect& rect : kRects) {
        painting += PaintedByWalk(k.Manager(), rect).empty() ? 0 : 1;
    }
    EXPECT_GE(painting, 12);
    ExpectSameAsWalk(k, "as built");

    Box* wide = scene.spread[0];
    Box* tall = scene.spread[1];
    Box* cell = scene.small[0];
    Box* block = scene.small[1];
    struct Edit {
        const char* what;
        std::function<void()> apply;
    };
    const Edit edits[] = {
        {"a long band moved onto the first screen", [&] { wide->SetOrigin(CZRPoint(-500, 300)); }},
        {"a tall band moved across the strips", [&] { tall->SetOrigin(CZRPoint(40005, -1000)); }},
        {"a cell grown past the grid's limit", [&] { cell->SetSize(CZRSize(30000, 30000)); }},
        {"a long band shrunk to one cell", [&] { scene.spread[2]->SetSize(CZRSize(5, 5)); }},
        {"a block moved beyond any cell", [&] { block->SetOrigin(CZRPoint(3e12, 0)); }},
        {"drawings removed",
         [&] {
             k.Manager().Delete(scene.spread[3]);
             k.Manager().Delete(scene.small[2]);
             k.Manager().Delete(scene.spread[scene.spread.size() - 3]);
         }},
        {"a band brought back within reach", [&] { scene.spread[4]->SetOrigin(CZRPoint(0, 0)); }},
    };
    for (const Edit& edit : edits) {
        k.InBracket(edit.apply);
        ExpectSameAsWalk(k, edit.what);
    }
    for (auto edit = std::rbegin(edits); edit != std::rend(edits); ++edit) {
        ASSERT_TRUE(k.Undo().Undo());
        ExpectSameAsWalk(k, std::string("undone: ") + edit->what);
    }
    for (const Edit& edit : edits) {
        ASSERT_TRUE(k.Undo().Redo());
        ExpectSameAsWalk(k, std::string("redone: ") + edit.what);
    }
}

}  // namespace
}  // namespace hmp::drawing::test
