// Reads variants, strings and tagged blocks from arbitrary bytes; the first byte picks the
// reader. Nothing may crash, loop or allocate what a damaged count claims.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"
#include "framework/persistence/variant.h"

namespace {

// Write serves both directions: this archive is opened for storing, so the value is written out,
// and Tell gives the number of bytes to copy.
std::vector<uint8_t> Store(CZRVariant& value) {
    CZRMemoryFile file(size_t{0}, 64);
    CZRArch arch(&file, false);
    value.Write(arch);
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.Tell());
}

void Variants(CZRArch& arch) {
    while (!arch.IsFailed() && arch.GetRemaining() > 0) {
        CZRVariant value;
        value.Write(arch);
        if (arch.IsFailed()) {
            break;
        }
        // A value that loaded stores in a form that loads back to the same form.
        std::vector<uint8_t> stored = Store(value);
        CZRArch reread(stored.data(), stored.size(), true);
        CZRVariant copy;
        copy.Write(reread);
        if (reread.IsFailed() || Store(copy) != stored) {
            std::abort();
        }
    }
}

void Strings(CZRArch& arch) {
    std::u16string wide;
    std::string narrow;
    while (!arch.IsFailed() && arch.GetRemaining() > 0) {
        arch.ReadWString(wide);
        arch.ReadAString(narrow);
    }
}

// Covers the same bytes twice, first by searching for one tag, then by entering nested blocks.
void Blocks(CZRArch& arch, uint8_t tag) {
    SZRBlockSearch search;
    search.tag = tag;
    const int64_t start = arch.Tell();
    if (arch.FindBlock(search) >= 0) {
        while (arch.SeekNextBlock(search) >= 0) {
        }
    }
    // The search may have moved the position, so the nested pass goes back to where it began.
    arch.Seek(start, 0);
    int depth = 0;
    // Each level expects the next tag, wrapping at a byte: tag 250 at depth 6 gives 0. Nesting
    // stops at 64.
    while (depth < 64 && arch.BeginBlock(static_cast<uint8_t>(tag + depth))) {
        ++depth;
        int32_t value = 0;
        if (arch.CheckReadLimit(4)) {
            arch >> value;
        }
    }
    // Closes exactly the blocks that were opened: a depth of 3 runs the body three times.
    while (depth-- > 0) {
        arch.EndBlock();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Two leading bytes are control: the first picks the reader by its remainder (7 % 3 = 1 gives
    // Strings), the second is the starting tag, used by Blocks alone.
    if (size < 2) {
        return 0;
    }
    std::vector<uint8_t> input(data + 2, data + size);
    CZRArch arch(input.empty() ? nullptr : input.data(), input.size(), true);
    switch (data[0] % 3) {
        case 0:
            Variants(arch);
            break;
        case 1:
            Strings(arch);
            break;
        default:
            Blocks(arch, data[1]);
            break;
    }
    return 0;
}
