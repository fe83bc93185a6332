// Reads a vector picture from arbitrary bytes. A load either fails and leaves the picture as it
// was, or succeeds; then the picture stores what loads again to the same bytes, and inside a
// vector drawing it builds its paths and bounds, paints (selected or not) with every pushed
// transform popped, and scales when resized. Nothing may crash, hang on huge or non-finite
// coordinates, or allocate what a damaged count claims.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "../bench/support/null_graphics.h"
#include "drawing/draw_kernel.h"
#include "drawing/draw_manager.h"
#include "drawing/path.h"
#include "drawing/vector_drawing.h"
#include "drawing/vector_format.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"

namespace {

// Counts the transform stack so an unbalanced paint shows.
class DepthGraphics : public hmp::bench::NullGraphics {
public:
    void PushTransform() override { ++depth; }
    void PopTransform() override { --depth; }
    int depth = 0;
};

bool Load(CZRDVectorFormat& picture, std::vector<uint8_t> bytes) {
    CZRArch archive(bytes.empty() ? nullptr : bytes.data(), bytes.size(), true);
    picture.Serialize(archive);
    return !archive.IsFailed();
}

std::vector<uint8_t> Save(CZRDVectorFormat& picture) {
    CZRMemoryFile file(size_t{0}, 1024);
    CZRArch archive(&file, false);
    picture.Serialize(archive);
    if (archive.IsFailed()) {
        std::abort();
    }
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.Tell());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CZRDVectorFormat picture(1.0, false);
    picture.Append(std::make_unique<VF_SBEGIN>());
    const std::vector<uint8_t> before = Save(picture);
    if (!Load(picture, std::vector<uint8_t>(data, data + size))) {
        if (Save(picture) != before) {
            std::abort();
        }
        return 0;
    }
    const std::vector<uint8_t> saved = Save(picture);
    CZRDVectorFormat again(1.0, false);
    if (!Load(again, saved) || Save(again) != saved) {
        std::abort();
    }

    // One kernel for every run: making one is far slower than a run.
    static CZRDrawKernel kernel;
    static CZRDVectorDrawing* drawing = [] {
        kernel.CreateDefaultStyles();
        return dynamic_cast<CZRDVectorDrawing*>(
            kernel.GetDrawManager()->CreateDrawing(ZR_CLASS_ID(CZRDVectorDrawing)));
    }();
    if (!drawing) {
        std::abort();
    }
    DepthGraphics graphics;
    hmp::drawing::SetTextMeasuringGraphics(&graphics);
    CZRDContext* context = kernel.GetContext();
    context->BeginUpdate();
    drawing->SetSize(CZRSize(100.0, 50.0));
    drawing->RemoveAllRecords();
    drawing->CZRDVectorFormat::CopyFrom(picture);
    drawing->RebuildPaths();
    drawing->GetPictureBounds();
    for (bool selected : {false, true}) {
        drawing->SetSelected(selected);
        drawing->Paint(graphics);
        if (graphics.depth != 0) {
            std::abort();
        }
    }
    drawing->ResizePicture(CZRSize(200.0, 25.0));
    drawing->GetPictureBounds();
    for (const auto& group : drawing->GetPathGroups()) {
        group->outline->HitTest(CZRPoint(1.0, 1.0));
        group->area->IntersectsRect(0.0, 0.0, 10.0, 10.0);
    }
    drawing->Paint(graphics);
    context->EndUpdate();
    kernel.GetUndoManager()->ClearAll();
    hmp::drawing::SetTextMeasuringGraphics(nullptr);
    if (graphics.depth != 0) {
        std::abort();
    }
    return 0;
}
