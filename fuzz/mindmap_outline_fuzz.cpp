// Reads arbitrary bytes as a text outline into a project kernel. Every input reads (there is no
// malformed outline), ends its transaction, leaves every project with an outline, and whatever
// it read can be undone. Nothing may crash.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "mindmap/outline_codec.h"
#include "tests/model/outline_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    outline_test::OutlineFixture fixture;
    fixture.undo.ClearUndo();
    COutlineCodec codec(fixture.kernel.get());
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!codec.ReadBytes(bytes, 0) || fixture.kernel->GetTransactionDepth() != 0) {
        std::abort();
    }
    IQPProjectManager* projects = GetProjectManager(&fixture.Objects());
    if (projects == nullptr || projects->GetProjectCount() < 1) {
        std::abort();
    }
    for (auto it = projects->CreateIterator(); !it.IsDone(); it.Next()) {
        if (it.GetCurrent()->GetTreeItemManager() == nullptr) {
            std::abort();
        }
    }
    if (!fixture.undo.Undo() || projects->GetProjectCount() != 0) {
        std::abort();
    }
    return 0;
}
