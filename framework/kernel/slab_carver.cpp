#include "framework/kernel/slab_carver.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

// The leak checker scans heap blocks but not mappings: under it every slab is a heap block, so
// that what pooled blocks point to is seen.
#if defined(__SANITIZE_ADDRESS__)
#define HMP_SLABS_ON_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HMP_SLABS_ON_HEAP 1
#endif
#endif

namespace hmp::framework {

namespace {

bool IsMapped(size_t bytes) {
#if defined(HMP_SLABS_ON_HEAP)
    (void)bytes;
    return false;
#else
    return bytes % kHugePageBytes == 0;
#endif
}

}  // namespace

std::byte* AllocateSlab(size_t bytes) {
    if (!IsMapped(bytes)) {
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
    if (!IsMapped(bytes)) {
        delete[] slab;
        return;
    }
    munmap(slab, bytes);
}

void* SlabCarver::TakeFromNextSlab(size_t bytes) {
    // The rest of the old slab is left unused: blocks are never moved between sizes. Slabs kept
    // through the last reset are carved again, in order, before a new one is made.
    if (carved_ == slabs_.size()) {
        slabs_.push_back(Slab(AllocateSlab(slab_bytes_), SlabGiver{slab_bytes_}));
        Poison(slabs_.back().get(), slab_bytes_);
    }
    cursor_ = slabs_[carved_++].get();
    end_ = cursor_ + slab_bytes_;
    void* block = cursor_;
    cursor_ += bytes;
    Unpoison(block, bytes);
    return block;
}

}  // namespace hmp::framework
