// Loads a document container with its information section from arbitrary bytes. A document
// that loads must save, load again and save to the same bytes.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "framework/persistence/arch.h"
#include "framework/persistence/doc_info_serialization_item.h"
#include "framework/persistence/memory_file.h"
#include "framework/persistence/serialization_manager.h"

namespace {

struct Document {
    Document() {
        manager.RegisterItem(&info);
        manager.SetSignature(0x52504D48);
        manager.AddAcceptedSignature(0x37898563);
        manager.SetVersion(11);
    }
    bool Load(std::vector<uint8_t>& bytes) {
        CZRArch arch(bytes.empty() ? nullptr : bytes.data(), bytes.size(), true);
        return manager.Serialize(arch);
    }
    std::vector<uint8_t> Save() {
        CZRMemoryFile file(size_t{0}, 4096);
        CZRArch arch(&file, false);
        if (!manager.Serialize(arch)) {
            std::abort();
        }
        return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.Tell());
    }
    CZRSerializationManager manager;
    CZRDocInfoSerializationItem info;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> input(data, data + size);
    Document document;
    if (!document.Load(input)) {
        return 0;
    }
    std::vector<uint8_t> saved = document.Save();
    Document again;
    if (!again.Load(saved) || again.Save() != saved) {
        std::abort();
    }
    return 0;
}
