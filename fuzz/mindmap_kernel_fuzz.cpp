// Loads a mind-map kernel (branches, positions, relations, attached objects and their managers'
// maps) from arbitrary bytes. A load either fails and leaves the kernel as it was, or succeeds
// and stores a kernel that loads again. Nothing may crash or allocate what a damaged count
// claims.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "framework/kernel/state_undo_manager.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"
#include "mindmap/mind_map_kernel.h"

namespace {

std::vector<std::pair<int32_t, const void*>> Objects(CZRKernel<ql_ClassID>& kernel) {
    std::vector<std::pair<int32_t, const void*>> objects;
    for (const auto& [id, object] : kernel.GetObjectManager()->GetObjects()) {
        objects.emplace_back(id, object);
    }
    return objects;
}

bool Load(CZRKernel<ql_ClassID>& kernel, std::vector<uint8_t> bytes) {
    CZRArch archive(bytes.empty() ? nullptr : bytes.data(), bytes.size(), true);
    return kernel.GetObjectManager()->Serialize(archive);
}

// Written at the document version, as the document's kernel section writes it.
std::vector<uint8_t> Save(CZRKernel<ql_ClassID>& kernel) {
    kernel.GetObjectManager()->SetFormatVersion(11);
    CZRMemoryFile file(size_t{0}, 1024);
    CZRArch archive(&file, false);
    kernel.GetObjectManager()->Serialize(archive);
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.Tell());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CZRStateUndoManager undo;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel = CreateMindMapKernel(&undo);
    const auto before = Objects(*kernel);
    if (!Load(*kernel, std::vector<uint8_t>(data, data + size))) {
        if (Objects(*kernel) != before || kernel->GetObjectManager()->IsLoading() ||
            kernel->GetTransactionDepth() != 0) {
            std::abort();
        }
        return 0;
    }
    CZRStateUndoManager otherUndo;
    std::unique_ptr<CZRKernel<ql_ClassID>> again = CreateMindMapKernel(&otherUndo);
    if (!Load(*again, Save(*kernel))) {
        std::abort();
    }
    return 0;
}
