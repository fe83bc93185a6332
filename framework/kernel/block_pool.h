#pragma once
// Small fixed-size blocks carved from larger slabs. Events are posted by the hundred thousand in
// one transaction and are mostly 16 bytes; the general heap spends as much again on each one's
// bookkeeping. Blocks are sized in steps (16 bytes by default, so every block is aligned as the
// heap's are) and recycled per size; once every block is back, the slabs but the first are given
// back. Kernel objects and their records, made by the hundred thousand too, come from pools of
// larger blocks in 8-byte steps (none of them needs more alignment).

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "framework/kernel/slab_carver.h"

namespace hmp::framework {

class BlockPool {
public:
    // Larger requests go to the general heap.
    static constexpr size_t kMaxBlock = 64;
    static constexpr size_t kStep = 16;
    static constexpr size_t kSlabBytes = 64 * 1024;

    BlockPool() : BlockPool(kMaxBlock, kStep) {}
    // Blocks up to max_block bytes in steps of step bytes (a power of two, at least 8, dividing
    // max_block; max_block at most a sixteenth of a slab).
    BlockPool(size_t max_block, size_t step);
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;
    ~BlockPool();

    // A block of at least size bytes; Free must be given the same size.
    void* Allocate(size_t size);
    void Free(void* block, size_t size);

    // Blocks handed out and not yet freed (general-heap ones included).
    size_t GetLiveCount() const;
    size_t GetSlabCount() const;

    size_t GetMaxBlock() const { return max_block_; }
    size_t GetStep() const { return step_; }

    // The pool every event is made in.
    static BlockPool& Events();
    // The pool kernel objects and their undo records are made in.
    static BlockPool& Objects();
    // The pool the undo steps' per-object commands are made in, one for each object an undo
    // group created or changed.
    static BlockPool& Commands();

private:
    class Lock;

    size_t ClassOf(size_t size) const { return (size + step_ - 1) / step_ - 1; }

    const size_t max_block_;
    const size_t step_;
    mutable std::mutex mutex_;
    SlabCarver carver_;
    size_t live_ = 0;
};

}  // namespace hmp::framework
