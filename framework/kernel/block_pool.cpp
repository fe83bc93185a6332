/*
 * Serves the pool's locked path, for sizes the pool does not cover and for processes with more
 * than one thread. A pooled size becomes a class index and a block width for the carver; any other
 * size goes to the general heap. Both kinds count in live_, and the free that brings it to zero
 * resets the carver.
 */
#include "framework/kernel/block_pool.h"

#include <bit>
#include <mutex>
#include <new>

namespace hmp::framework {

// Holds the pool's mutex, unless the process runs one thread only. An import makes and frees a
// million objects and records on one thread.
class BlockPool::Lock {
public:
    explicit Lock(std::mutex& mutex) : mutex_(OneThread() ? nullptr : &mutex) {
        if (mutex_) {
            mutex_->lock();
        }
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    ~Lock() {
        if (mutex_) {
            mutex_->unlock();
        }
    }

private:
    std::mutex* mutex_;
};

// With the default step of 16 the shift is 4, so 17 bytes give class 16 >> 4 = 1 and width 2 << 4
// = 32.
BlockPool::BlockPool(size_t max_block, size_t step, bool keep_slabs)
    : max_block_(max_block),
      step_(step),
      step_shift_(static_cast<unsigned>(std::countr_zero(step))),
      keep_slabs_(keep_slabs),
      carver_(kSlabBytes, max_block / step) {}

BlockPool::~BlockPool() = default;

void* BlockPool::AllocateLocked(size_t size) {
    if (!Pooled(size)) {
        const Lock lock(mutex_);
        ++live_;
        return ::operator new(size);
    }
    const size_t index = ClassOf(size);
    const Lock lock(mutex_);
    ++live_;
    return carver_.Take(index, WidthOf(index));
}

void BlockPool::FreeLocked(void* block, size_t size) {
    if (block == nullptr) {
        return;
    }
    // The size alone tells which allocator made the block, so it must match the one given when
    // allocating.
    if (!Pooled(size)) {
        ::operator delete(block);
        const Lock lock(mutex_);
        if (--live_ == 0) {
            Emptied();
        }
        return;
    }
    const size_t index = ClassOf(size);
    const Lock lock(mutex_);
    carver_.Give(block, index, WidthOf(index));
    if (--live_ == 0) {
        Emptied();
    }
}

size_t BlockPool::GetLiveCount() const {
    const Lock lock(mutex_);
    return live_;
}

size_t BlockPool::GetSlabCount() const {
    const Lock lock(mutex_);
    return carver_.GetSlabCount();
}

void BlockPool::Emptied() {
    carver_.Reset(keep_slabs_);
}

}  // namespace hmp::framework
