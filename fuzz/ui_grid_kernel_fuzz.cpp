// Loads a grid kernel (style manager, styles, attributes, the grid control with its columns,
// rows, cells and node tree) from arbitrary
// bytes into an initialised kernel. A load either fails and leaves the kernel as it was, or
// succeeds and stores a kernel that loads again. Nothing may crash, loop or allocate what a
// damaged count claims.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "framework/kernel/state_undo_manager.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_control_style.h"
#include "ui/grid/grid_control_style_manager.h"
#include "ui/grid/grid_kernel.h"

namespace {

std::vector<std::pair<int32_t, const void*>> Objects(CZRGridKernel& kernel) {
    std::vector<std::pair<int32_t, const void*>> objects;
    for (const auto& [id, object] : kernel.GetObjectManager()->GetObjects()) {
        objects.emplace_back(id, object);
    }
    return objects;
}

bool Load(CZRGridKernel& kernel, std::vector<uint8_t> bytes) {
    CZRArch archive(bytes.empty() ? nullptr : bytes.data(), bytes.size(), true);
    return kernel.GetObjectManager()->SerializeObjects(archive);
}

std::vector<uint8_t> Save(CZRGridKernel& kernel) {
    CZRMemoryFile file(size_t{0}, 1024);
    CZRArch archive(&file, false);
    kernel.GetObjectManager()->SerializeObjects(archive);
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.Tell());
}

// Walks every style the way painting does (lookups along the base chain and the makers), and
// the tree and rows the way the grid does.
void Use(CZRGridKernel& kernel) {
    CZRGridControl* grid = kernel.GetGridControl();
    for (CZRGridControlRow* row : grid->WalkRows()) {
        for (int32_t i = 0; i < row->GetCellCount(); ++i) {
            if (CZRGridControlCell* cell = row->GetCell(i)) {
                cell->GetText();
                cell->GetStyle();
            }
        }
    }
    for (int32_t p = 0; p < grid->GetShownColumnCount(); ++p) {
        grid->GetColumnHeaderAt(p);
    }
    for (const auto& [id, object] : kernel.GetObjectManager()->GetObjects()) {
        if (auto* node = dynamic_cast<CZRGridControlNode*>(object); node && node->IsAlive()) {
            node->GetLevel();
            node->IsDescendantOf(grid->GetRoot());
            node->GetIndexInParent();
        }
    }
    for (const auto& [id, object] : kernel.GetObjectManager()->GetObjects()) {
        auto* style = dynamic_cast<CZRGridControlStyle*>(object);
        if (!style || !style->IsAlive()) {
            continue;
        }
        CKVPen pen;
        style->MakePen(pen, 1, 4, 3, false);
        CKVBrush brush;
        style->MakeBrush(brush, 5, 6, 7, false, nullptr);
        CKVFont font;
        style->MakeFont(font, 13, 14, 15, 16);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto kernel = std::make_unique<CZRGridKernel>(nullptr);
    kernel->Init();
    const auto before = Objects(*kernel);
    if (!Load(*kernel, std::vector<uint8_t>(data, data + size))) {
        if (Objects(*kernel) != before || kernel->GetObjectManager()->IsLoading() ||
            kernel->GetGridControl()->GetUpdateNesting() != 0) {
            std::abort();
        }
        return 0;
    }
    Use(*kernel);
    auto again = std::make_unique<CZRGridKernel>(nullptr);
    again->Init();
    if (!Load(*again, Save(*kernel))) {
        std::abort();
    }
    return 0;
}
