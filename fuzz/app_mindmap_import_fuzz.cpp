// Imports a mind-map document from arbitrary bytes into a project document that already holds
// a project. An import that fails must leave the workspace as it was (the same saved bytes) with
// nothing to undo; one that succeeds leaves nothing to undo and a document that saves.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/document.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"
#include "model/outline/project_interface.h"
#include "model/outline/project_manager_interface.h"

namespace {

std::vector<uint8_t> Save(CQPDocument& document) {
    CZRMemoryFile file(size_t{0}, 4096);
    CZRArch archive(&file, false);
    if (!document.Serialize(archive)) {
        std::abort();
    }
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.Tell());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CQPDocument document;
    if (!document.InitDocument()) {
        std::abort();
    }
    GetProjectManager(document.GetObjectManager())->AddProject()->SetName(u"Mine");
    document.ClearUndo();
    const std::vector<uint8_t> before = Save(document);
    const bool imported = document.ImportMindMapBytes(std::vector<uint8_t>(data, data + size));
    if (document.CanUndo() || document.IsUndoGroupOpen()) {
        std::abort();
    }
    const std::vector<uint8_t> after = Save(document);
    if (!imported && after != before) {
        std::abort();
    }
    return 0;
}
