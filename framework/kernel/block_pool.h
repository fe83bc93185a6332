#pragma once
// Small fixed-size blocks carved from larger slabs. Events are posted by the hundred thousand in
// one transaction and are mostly 16 bytes; the general heap spends as much again on each one's
// bookkeeping. Blocks are sized in 16-byte steps (so every block is aligned as the heap's are)
// and recycled per size; once every block is back, the slabs but the first are given back.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace hmp::framework {

class BlockPool {
public:
    // Larger requests go to the general heap.
    static constexpr size_t kMaxBlock = 64;
    static constexpr size_t kStep = 16;
    static constexpr size_t kSlabBytes = 64 * 1024;

    BlockPool() = default;
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;
    ~BlockPool();

    // A block of at least size bytes; Free must be given the same size.
    void* Allocate(size_t size);
    void Free(void* block, size_t size);

    // Blocks handed out and not yet freed (general-heap ones included).
    size_t GetLiveCount() const;
    size_t GetSlabCount() const;

    // The pool every event is made in.
    static BlockPool& Events();

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    static size_t ClassOf(size_t size) { return (size + kStep - 1) / kStep - 1; }
    void ReleaseSlabs();

    mutable std::mutex mutex_;
    FreeBlock* free_[kMaxBlock / kStep] = {};
    std::vector<std::unique_ptr<char[]>> slabs_;
    char* cursor_ = nullptr;
    char* end_ = nullptr;
    size_t live_ = 0;
};

}  // namespace hmp::framework
