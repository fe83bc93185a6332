#include "framework/kernel/slab_carver.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace hmp::framework {

std::byte* AllocateSlab(size_t bytes) {
    if (bytes % kHugePageBytes != 0) {
        return new std::byte[bytes];
    }
    // One huge page more than asked, so that an aligned run of the size lies inside; the
    // ends outside it go back at once.
    void* mapped = mmap(nullptr, bytes + kHugePageBytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        throw std::bad_alloc();
    }
    const auto start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    const uintptr_t end = start + bytes + kHugePageBytes;
    if (aligned > start) {
        munmap(mapped, aligned - start);
    }
    if (end > aligned + bytes) {
        munmap(reinterpret_cast<void*>(aligned + bytes), end - (aligned + bytes));
    }
    // Only advice: without huge pages the slab is backed by small ones.
    madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
    return reinterpret_cast<std::byte*>(aligned);
}

void FreeSlab(std::byte* slab, size_t bytes) {
    if (slab == nullptr) {
        return;
    }
    if (bytes % kHugePageBytes != 0) {
        delete[] slab;
        return;
    }
    munmap(slab, bytes);
}

}  // namespace hmp::framework
