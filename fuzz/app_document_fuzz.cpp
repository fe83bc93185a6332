// Loads a project document from arbitrary bytes into a new document. A document that fails to
// load must be left as it was (the same saved bytes); one that loads must save, load into
// another document and save to the same bytes.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/document.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"

namespace {

std::vector<uint8_t> Save(CQPDocument& document) {
    CZRMemoryFile file(size_t{0}, 4096);
    CZRArch archive(&file, false);
    if (!document.Serialize(archive)) {
        std::abort();
    }
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.Tell());
}

bool Load(CQPDocument& document, std::vector<uint8_t> bytes) {
    CZRArch archive(bytes.empty() ? nullptr : bytes.data(), bytes.size(), true);
    return document.Serialize(archive);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CQPDocument document;
    if (!document.InitDocument()) {
        std::abort();
    }
    const std::vector<uint8_t> before = Save(document);
    if (!Load(document, std::vector<uint8_t>(data, data + size))) {
        if (Save(document) != before || document.IsUndoGroupOpen() ||
            document.GetKernel()->GetTransactionDepth() != 0) {
            std::abort();
        }
        return 0;
    }
    const std::vector<uint8_t> saved = Save(document);
    CQPDocument again;
    if (!again.InitDocument() || !Load(again, saved) || Save(again) != saved) {
        std::abort();
    }
    return 0;
}
