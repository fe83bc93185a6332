// Loads a kernel of test nodes from arbitrary bytes: the first byte picks a whole-kernel load or
// a paste. A load either fails and leaves the kernel as it was, or succeeds and stores a kernel
// that loads again. Nothing may crash or allocate what a damaged count claims.

#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

#include "tests/framework/kernel_persistence_support.h"

namespace {

using kernel_test::NodeKernel;

// What a failed load must leave alone.
std::vector<std::pair<int32_t, const void*>> Objects(NodeKernel& kernel) {
    std::vector<std::pair<int32_t, const void*>> objects;
    for (const auto& [id, object] : kernel.Objects().GetObjects()) {
        objects.emplace_back(id, object);
    }
    return objects;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::vector<uint8_t> input(data + 1, data + size);
    NodeKernel kernel;
    kernel.AddNode(1);
    const auto before = Objects(kernel);

    bool loaded = false;
    if (data[0] % 2 == 0) {
        loaded = kernel.Load(input);
    } else {
        std::map<int32_t, int32_t> translation;
        loaded = kernel.Paste(input, translation);
    }
    if (!loaded) {
        if (Objects(kernel) != before || kernel.Objects().IsLoading() ||
            kernel.kernel->GetTransactionDepth() != 0) {
            std::abort();
        }
        return 0;
    }
    // What loaded stores in a form that loads again.
    NodeKernel again;
    if (!again.Load(kernel.Save())) {
        std::abort();
    }
    return 0;
}
