#pragma once
// Blocks of a few sizes carved in turn from large slabs and recycled on a free list per size.
// The caller picks each block's size class and locks if it is shared between threads. Under the
// address sanitizer a block not handed out is poisoned, so a read after it was given back shows.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace hmp::framework {

// Memory for a slab of bytes bytes. A slab of whole huge pages (2 MB) is mapped on its own,
// aligned to one, and asked to be backed by huge pages: a large document's objects would
// otherwise touch tens of thousands of small pages, each first touch a page fault, and spread
// over as many translation entries. Smaller slabs come from the general heap.
std::byte* AllocateSlab(size_t bytes);
// Gives back a slab AllocateSlab made with the same size.
void FreeSlab(std::byte* slab, size_t bytes);
// The size whose multiples AllocateSlab maps on huge pages.
inline constexpr size_t kHugePageBytes = size_t{2} << 20;

class SlabCarver {
public:
    SlabCarver(size_t slab_bytes, size_t classes) : slab_bytes_(slab_bytes), free_(classes) {}
    SlabCarver(const SlabCarver&) = delete;
    SlabCarver& operator=(const SlabCarver&) = delete;
    ~SlabCarver() {
        for (const auto& slab : slabs_) {
            Unpoison(slab.get(), slab_bytes_);
        }
    }

    // A block of bytes bytes (at most a slab) from the free list of its class, or carved anew.
    void* Take(size_t size_class, size_t bytes) {
        if (FreeBlock* block = free_[size_class]) {
            Unpoison(block, bytes);
            free_[size_class] = block->next;
            return block;
        }
        if (cursor_ == nullptr || static_cast<size_t>(end_ - cursor_) < bytes) {
            return TakeFromNextSlab(bytes);
        }
        void* block = cursor_;
        cursor_ += bytes;
        Unpoison(block, bytes);
        return block;
    }
    // Gives back a block Take handed out with the same class and size.
    void Give(void* block, size_t size_class, size_t bytes) {
        auto* freed = static_cast<FreeBlock*>(block);
        freed->next = free_[size_class];
        free_[size_class] = freed;
        Poison(block, bytes);
    }
    // Every block is back: the free lists are forgotten and carving starts again at the first
    // slab. With keep_carved the slabs are carved again in the order they were made, as a new
    // carver would carve new ones, without faulting in and clearing fresh pages; those the last
    // round did not carve are given back, so what is kept follows the last round's need.
    // Without it the slabs but the first are given back.
    void Reset(bool keep_carved) {
        for (FreeBlock*& list : free_) {
            list = nullptr;
        }
        const size_t kept =
            std::min(slabs_.size(), keep_carved ? std::max<size_t>(carved_, 1) : size_t{1});
        for (size_t i = 0; i < slabs_.size(); ++i) {
            if (i < kept) {
                Poison(slabs_[i].get(), slab_bytes_);
            } else {
                Unpoison(slabs_[i].get(), slab_bytes_);
            }
        }
        slabs_.resize(kept);
        cursor_ = nullptr;
        end_ = nullptr;
        carved_ = 0;
    }

    size_t GetSlabCount() const { return slabs_.size(); }

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    static void Poison(void* block, size_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
        ASAN_POISON_MEMORY_REGION(block, bytes);
#else
        (void)block;
        (void)bytes;
#endif
    }
    static void Unpoison(void* block, size_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
        ASAN_UNPOISON_MEMORY_REGION(block, bytes);
#else
        (void)block;
        (void)bytes;
#endif
    }

    struct SlabGiver {
        size_t bytes;
        void operator()(std::byte* slab) const { FreeSlab(slab, bytes); }
    };
    using Slab = std::unique_ptr<std::byte[], SlabGiver>;

    // Take when the current slab has no room: moves on to the next slab and carves the block
    // there. Out of line, so that Take stays small enough to be inlined.
    void* TakeFromNextSlab(size_t bytes);

    const size_t slab_bytes_;
    std::vector<FreeBlock*> free_;
    std::vector<Slab> slabs_;
    std::byte* cursor_ = nullptr;
    std::byte* end_ = nullptr;
    // The slabs carved since the last reset; the rest wait to be carved again.
    size_t carved_ = 0;
};

}  // namespace hmp::framework
