// Loads a document container with its information section and a kernel section of test nodes
// from arbitrary bytes, inside one undo group as a document does. A document that fails to
// load leaves the kernel as it was; one that loads must save, load again and save to the same
// bytes.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "framework/persistence/arch.h"
#include "framework/persistence/doc_info_serialization_item.h"
#include "framework/persistence/memory_file.h"
#include "framework/persistence/serialization_kernel_item.h"
#include "framework/persistence/serialization_manager.h"
#include "tests/framework/kernel_persistence_support.h"

namespace {

struct Document {
    Document() : section(nodes.kernel.get()) {
        manager.RegisterItem(&info);
        manager.RegisterItem(&section);
        manager.SetSignature(0x52504D48);
        manager.AddAcceptedSignature(0x37898563);
        manager.SetVersion(11);
    }
    bool Load(std::vector<uint8_t>& bytes) {
        CZRArch arch(bytes.empty() ? nullptr : bytes.data(), bytes.size(), true);
        nodes.undo.BeginGroup(nullptr);
        const bool loaded = manager.Serialize(arch);
        if (!loaded) {
            nodes.undo.CancelGroup();
        }
        nodes.undo.EndGroup();
        return loaded;
    }
    std::vector<uint8_t> Save() {
        CZRMemoryFile file(size_t{0}, 4096);
        CZRArch arch(&file, false);
        if (!manager.Serialize(arch)) {
            std::abort();
        }
        return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.Tell());
    }
    std::vector<std::pair<int32_t, const void*>> Objects() {
        std::vector<std::pair<int32_t, const void*>> objects;
        for (const auto& [id, object] : nodes.Objects().GetObjects()) {
            objects.emplace_back(id, object);
        }
        return objects;
    }

    kernel_test::NodeKernel nodes;
    CZRSerializationManager manager;
    CZRDocInfoSerializationItem info;
    CZRSerializationKernelItem<ql_ClassID> section;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> input(data, data + size);
    Document document;
    const auto before = document.Objects();
    if (!document.Load(input)) {
        if (document.Objects() != before || document.nodes.Objects().IsLoading() ||
            document.info.GetEntryCount() != 0 ||
            document.nodes.kernel->GetTransactionDepth() != 0) {
            std::abort();
        }
        return 0;
    }
    std::vector<uint8_t> saved = document.Save();
    Document again;
    if (!again.Load(saved) || again.Save() != saved) {
        std::abort();
    }
    return 0;
}
