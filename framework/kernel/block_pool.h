#pragma once
// Small fixed-size blocks carved from larger slabs. Events are posted by the hundred thousand in
// one transaction and are mostly 16 bytes; the general heap spends as much again on each one's
// bookkeeping. Blocks are sized in steps (16 bytes by default, so every block is aligned as the
// heap's are) and recycled per size; once every block is back, carving starts again at the first
// slab, and the slabs but the first are given back, or, in a pool that keeps them, those the
// last round did not need. Slabs are huge pages (see AllocateSlab). Kernel objects and their
// records, made by the hundred thousand too, come from pools of larger blocks in 8-byte steps (none
// of them needs more alignment).

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "framework/kernel/slab_carver.h"

#if __has_include(<sys/single_threaded.h>)
#include <sys/single_threaded.h>
#define HMP_KNOWS_SINGLE_THREADED 1
#endif

namespace hmp::framework {

class BlockPool {
public:
    // Larger requests go to the general heap.
    static constexpr size_t kMaxBlock = 64;
    static constexpr size_t kStep = 16;
    static constexpr size_t kSlabBytes = kHugePageBytes;

    BlockPool() : BlockPool(kMaxBlock, kStep) {}
    // Blocks up to max_block bytes in steps of step bytes (a power of two, at least 8, dividing
    // max_block; max_block at most a sixteenth of a slab). A pool that keeps its slabs carves
    // them again once every block is back.
    BlockPool(size_t max_block, size_t step, bool keep_slabs = false);
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;
    ~BlockPool();

    // A block of at least size bytes; Free must be given the same size. A pooled size on a
    // process with one thread takes the inline path: no other thread can be in the pool then,
    // so it needs no lock.
    void* Allocate(size_t size) {
        if (Pooled(size) && OneThread()) {
            const size_t index = ClassOf(size);
            ++live_;
            return carver_.Take(index, WidthOf(index));
        }
        return AllocateLocked(size);
    }
    void Free(void* block, size_t size) {
        if (block != nullptr && Pooled(size) && OneThread()) {
            const size_t index = ClassOf(size);
            carver_.Give(block, index, WidthOf(index));
            if (--live_ == 0) {
                Emptied();
            }
            return;
        }
        FreeLocked(block, size);
    }

    // Blocks handed out and not yet freed (general-heap ones included).
    size_t GetLiveCount() const;
    size_t GetSlabCount() const;

    size_t GetMaxBlock() const { return max_block_; }
    size_t GetStep() const { return step_; }

    // The pool every event is made in.
    static BlockPool& Events() {
        // Never destroyed: events held by static objects may outlive any other static.
        static BlockPool* const pool = new BlockPool;
        return *pool;
    }
    // The pool kernel objects and their undo records are made in. It keeps its slabs: it
    // empties only when every document's kernel is gone, and the next document fills it again
    // to a like size.
    static BlockPool& Objects() { return EightByteStepPool<512, true>(); }
    // The pool the undo steps' per-object commands are made in, one for each object an undo
    // group created or changed.
    static BlockPool& Commands() { return EightByteStepPool<128, false>(); }

private:
    class Lock;

    // A pool of blocks up to max_block bytes in 8-byte steps, one per size. Never destroyed, as
    // the event pool: what is made in it may outlive any other static. Under the address
    // sanitizer every block is a heap block of its own, so overruns and leaks show.
    template <size_t max_block, bool keep_slabs>
    static BlockPool& EightByteStepPool() {
#if defined(__SANITIZE_ADDRESS__)
        static BlockPool* const pool = new BlockPool(0, 8, keep_slabs);
#else
        static BlockPool* const pool = new BlockPool(max_block, 8, keep_slabs);
#endif
        return *pool;
    }

    // True while no other thread exists, nor can start while this one is in the pool; a thread
    // started later is ordered after everything this one did.
    static bool OneThread() {
#if defined(HMP_KNOWS_SINGLE_THREADED)
        return __libc_single_threaded != 0;
#else
        return false;
#endif
    }
    // 1 to max_block_ (a size of 0 wraps round to the largest value).
    bool Pooled(size_t size) const {
        return size - 1 < max_block_;
    }
    size_t ClassOf(size_t size) const {
        return (size - 1) >> step_shift_;
    }
    size_t WidthOf(size_t index) const {
        return (index + 1) << step_shift_;
    }
    // The paths that take the lock: other threads, and sizes the general heap serves.
    void* AllocateLocked(size_t size);
    void FreeLocked(void* block, size_t size);
    // Every block is back: carving starts again at the first slab.
    void Emptied();

    const size_t max_block_;
    const size_t step_;
    const unsigned step_shift_;
    const bool keep_slabs_;
    mutable std::mutex mutex_;
    SlabCarver carver_;
    size_t live_ = 0;
};

}  // namespace hmp::framework
