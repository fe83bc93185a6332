#include "framework/kernel/block_pool.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define HMP_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define HMP_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define HMP_POISON(address, size) ((void)(address), (void)(size))
#define HMP_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace hmp::framework {

BlockPool::BlockPool(size_t max_block, size_t step)
    : max_block_(max_block), step_(step), free_(max_block / step, nullptr) {}

BlockPool::~BlockPool() {
    for (const auto& slab : slabs_) {
        HMP_UNPOISON(slab.get(), kSlabBytes);
    }
}

void* BlockPool::Allocate(size_t size) {
    if (size == 0 || size > max_block_) {
        const std::lock_guard<std::mutex> lock(mutex_);
        ++live_;
        return ::operator new(size);
    }
    const size_t index = ClassOf(size);
    const size_t bytes = (index + 1) * step_;
    const std::lock_guard<std::mutex> lock(mutex_);
    ++live_;
    if (FreeBlock* block = free_[index]) {
        HMP_UNPOISON(block, bytes);
        free_[index] = block->next;
        return block;
    }
    if (cursor_ == nullptr || static_cast<size_t>(end_ - cursor_) < bytes) {
        // The rest of the old slab is left unused: blocks are never moved between sizes.
        slabs_.push_back(std::make_unique_for_overwrite<char[]>(kSlabBytes));
        cursor_ = slabs_.back().get();
        end_ = cursor_ + kSlabBytes;
        HMP_POISON(cursor_, kSlabBytes);
    }
    void* block = cursor_;
    cursor_ += bytes;
    HMP_UNPOISON(block, bytes);
    return block;
}

void BlockPool::Free(void* block, size_t size) {
    if (block == nullptr) {
        return;
    }
    if (size == 0 || size > max_block_) {
        ::operator delete(block);
        const std::lock_guard<std::mutex> lock(mutex_);
        if (--live_ == 0) {
            ReleaseSlabs();
        }
        return;
    }
    const size_t index = ClassOf(size);
    const std::lock_guard<std::mutex> lock(mutex_);
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = free_[index];
    free_[index] = freed;
    HMP_POISON(block, (index + 1) * step_);
    if (--live_ == 0) {
        ReleaseSlabs();
    }
}

void BlockPool::ReleaseSlabs() {
    // Every block is back: the free lists name nothing that is needed, and the first slab is
    // carved again from its start.
    for (FreeBlock*& list : free_) {
        list = nullptr;
    }
    if (slabs_.empty()) {
        return;
    }
    for (size_t i = 1; i < slabs_.size(); ++i) {
        HMP_UNPOISON(slabs_[i].get(), kSlabBytes);
    }
    slabs_.resize(1);
    cursor_ = slabs_.front().get();
    end_ = cursor_ + kSlabBytes;
    HMP_POISON(cursor_, kSlabBytes);
}

size_t BlockPool::GetLiveCount() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return live_;
}

size_t BlockPool::GetSlabCount() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return slabs_.size();
}

BlockPool& BlockPool::Events() {
    // Never destroyed: events held by static objects may outlive any other static.
    static BlockPool* const pool = new BlockPool;
    return *pool;
}

BlockPool& BlockPool::Objects() {
    // Never destroyed, as the event pool: objects may outlive any other static. Under the
    // address sanitizer every object gets its own heap block, so overruns and leaks show.
#if defined(__SANITIZE_ADDRESS__)
    static BlockPool* const pool = new BlockPool(0, 8);
#else
    static BlockPool* const pool = new BlockPool(512, 8);
#endif
    return *pool;
}

}  // namespace hmp::framework
