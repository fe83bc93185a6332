// Loads a drawing kernel's objects from arbitrary bytes. A load either fails and leaves the
// kernel as it was, or succeeds; then every zone's geometry can be walked and its listeners
// restored, and the kernel stores what loads again. Nothing may crash, hang on a parent chain
// or allocate what a damaged count claims.

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "drawing/active_zone.h"
#include "drawing/draw_kernel.h"
#include "drawing/draw_manager.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CZRDrawKernel kernel;
    kernel.CreateDefaultStyles();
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
    }
    kernel.GetContext()->EndUpdate();
    CZRDrawKernel again;
    again.CreateDefaultStyles();
    if (!Load(again, Save(kernel))) {
        std::abort();
    }
    return 0;
}
