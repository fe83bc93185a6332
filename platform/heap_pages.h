#pragma once
// Transparent huge pages for the heap's growth. Where the kernel hands them out only on request
// ("madvise" mode), a process that builds a large model spends much of its time taking faults on
// first touches of 4 KiB pages and missing the TLB afterwards. The heap then grows in large steps
// and each new step is advised before it is touched.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace hmp::platform {

enum class HugePageMode { kUnknown, kAlways, kMadvise, kNever };

// The mode named in brackets in the kernel's setting ("always [madvise] never").
HugePageMode ParseHugePageMode(std::string_view setting);

// Whole pages of [begin, end); empty when begin >= end.
struct PageRange {
    uintptr_t begin = 0;
    uintptr_t end = 0;
};

// What to advise of a heap whose end moved from `advised` to `end`: the whole pages from the
// first page boundary at or above `advised`. Empty when the heap did not grow.
PageRange GrownHeapRange(uintptr_t advised, uintptr_t end, size_t page);

// Advises what the heap grew since the last call; cheap when it did not grow. Does nothing where
// the kernel backs everything with huge pages anyway, never does, or under a sanitizer (its own
// allocator owns the memory).
void AdviseHeapGrowth();

}  // namespace hmp::platform
