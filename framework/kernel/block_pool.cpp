#include "framework/kernel/block_pool.h"

#include <new>

namespace hmp::framework {

BlockPool::BlockPool(size_t max_block, size_t step)
    : max_block_(max_block), step_(step), carver_(kSlabBytes, max_block / step) {}

BlockPool::~BlockPool() = default;

void* BlockPool::Allocate(size_t size) {
    if (size == 0 || size > max_block_) {
        const std::lock_guard<std::mutex> lock(mutex_);
        ++live_;
        return ::operator new(size);
    }
    const size_t index = ClassOf(size);
    const std::lock_guard<std::mutex> lock(mutex_);
    ++live_;
    return carver_.Take(index, (index + 1) * step_);
}

void BlockPool::Free(void* block, size_t size) {
    if (block == nullptr) {
        return;
    }
    if (size == 0 || size > max_block_) {
        ::operator delete(block);
        const std::lock_guard<std::mutex> lock(mutex_);
        if (--live_ == 0) {
            carver_.Reset();
        }
        return;
    }
    const size_t index = ClassOf(size);
    const std::lock_guard<std::mutex> lock(mutex_);
    carver_.Give(block, index, (index + 1) * step_);
    if (--live_ == 0) {
        carver_.Reset();
    }
}

size_t BlockPool::GetLiveCount() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return live_;
}

size_t BlockPool::GetSlabCount() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return carver_.GetSlabCount();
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
