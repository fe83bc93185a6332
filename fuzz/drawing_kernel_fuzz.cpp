// Loads a drawing kernel's objects from arbitrary bytes. A load either fails and leaves the
// kernel as it was, or succeeds; then every zone's geometry can be walked and its listeners
// restored, every drawing answers its children, zones, style and layer, is hit, searched and
// repainted, every layer is hit and searched, every style answers its attributes and makes
// its paint values, a change of the default style reaches every chain, and the kernel stores
// what loads again. Nothing may crash, hang on a parent, child or style chain or allocate
// what a damaged count claims.

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "drawing/active_zone.h"
#include "drawing/draw_kernel.h"
#include "drawing/draw_manager.h"
#include "drawing/drawing.h"
#include "drawing/layer.h"
#include "drawing/style.h"
#include "drawing/style_manager.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"
#include "tests/drawing/box_drawings.h"

namespace {

std::vector<std::pair<int32_t, const void*>> Objects(CZRDrawKernel& kernel) {
    std::vector<std::pair<int32_t, const void*>> objects;
    for (const auto& entry : kernel.GetObjectManager()->GetObjects()) {
        objects.emplace_back(entry.first, entry.second);
    }
    return objects;
}

bool Load(CZRDrawKernel& kernel, std::vector<uint8_t> bytes) {
    CZRArch archive(bytes.empty() ? nullptr : bytes.data(), bytes.size(), true);
    return kernel.GetObjectManager()->SerializeObjects(archive);
}

std::vector<uint8_t> Save(CZRDrawKernel& kernel) {
    CZRMemoryFile file(size_t{0}, 1024);
    CZRArch archive(&file, false);
    kernel.GetObjectManager()->SerializeObjects(archive);
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.Tell());
}

class Fallback : public CZRListener {
public:
    bool OnNotify(CZRBroadcaster*, CZRNotification*) override { return false; }
};

// The drawing tests' concrete drawings, so their saved scenes seed this target.
using hmp::drawing::test::BoxMaker;
using hmp::drawing::test::g_maker_record;

void MakeKernel(CZRDrawKernel& kernel) {
    kernel.CreateDefaultStyles();
    kernel.GetContext()->BeginUpdate();
    kernel.GetObjectManager()->RegisterClass(&g_maker_record, &hmp::drawing::MakeObject<BoxMaker>);
    kernel.GetContext()->EndUpdate();
}

void Walk(CZRDDrawing& drawing) {
    const CZRRect area(-10.0, -10.0, 100.0, 100.0);
    drawing.GetDrawings();
    for (int32_t i = 0; i < drawing.GetZoneCount(); ++i) {
        drawing.GetZone(i);
    }
    drawing.GetLayer();
    drawing.GetStyle(false);
    drawing.GetStyleFlag(1);
    drawing.HitTest(CZRPoint(1.0, 1.0));
    drawing.CollectZonesInRect(area);
    drawing.UpdateBounds(&area);
    drawing.Invalidate();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CZRDrawKernel kernel;
    MakeKernel(kernel);
    const auto before = Objects(kernel);
    if (!Load(kernel, std::vector<uint8_t>(data, data + size))) {
        if (Objects(kernel) != before || kernel.GetObjectManager()->IsLoading() ||
            kernel.GetDrawManager()->GetUpdater().GetNesting() != 0) {
            std::abort();
        }
        return 0;
    }
    Fallback fallback;
    kernel.GetContext()->BeginUpdate();
    for (const auto& entry : kernel.GetObjectManager()->GetObjects()) {
        if (auto* zone = dynamic_cast<CZRDActiveZone*>(entry.second)) {
            zone->RestoreListeners(&fallback);
            zone->SetOrigin(zone->GetOrigin());
            zone->HitTest(CZRPoint(1.0, 1.0));
            zone->GetBounds();
        }
        if (auto* drawing = dynamic_cast<CZRDDrawing*>(entry.second)) {
            Walk(*drawing);
        }
        if (auto* layer = dynamic_cast<CZRDLayer*>(entry.second)) {
            layer->HitTest(CZRPoint(1.0, 1.0));
            layer->CollectZonesInRect(CZRRect(-10.0, -10.0, 100.0, 100.0));
        }
        if (auto* style = dynamic_cast<CZRDStyle*>(entry.second)) {
            for (int32_t id = 1; id <= 21; ++id) {
                style->FindAttrib(id, false, false);
            }
            CKVPen pen;
            CKVBrush brush;
            CKVFont font;
            style->MakePen(pen, 1, 4, 3, false);
            style->MakeBrush(brush, 5, 6, 7, true, nullptr);
            style->MakeFont(font, 13, 14, 15, 16);
        }
    }
    if (CZRDStyle* style = kernel.GetStyleManager()->GetDefaultStyle()) {
        if (auto* width = dynamic_cast<IZRStyleAttribVariant*>(style->FindAttrib(3, true, true))) {
            width->SetDouble(width->GetValue().GetAsDouble() + 1.0);
        }
    }
    kernel.GetContext()->EndUpdate();
    CZRDrawKernel again;
    MakeKernel(again);
    if (!Load(again, Save(kernel))) {
        std::abort();
    }
    return 0;
}
