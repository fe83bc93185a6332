#include "framework/kernel/block_pool.h"

#include <mutex>
#include <new>

#if __has_include(<sys/single_threaded.h>)
#include <sys/single_threaded.h>
#define HMP_KNOWS_SINGLE_THREADED 1
#endif

namespace hmp::framework {

// Holds the pool's mutex, unless the process runs one thread only: then no other thread can be
// in the pool, nor start while this thread is in it, and a thread started later is ordered after
// everything this one did. An import makes and frees a million objects and records on one
// thread.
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
    static bool OneThread() {
#if defined(HMP_KNOWS_SINGLE_THREADED)
        return __libc_single_threaded != 0;
#else
        return false;
#endif
    }

    std::mutex* mutex_;
};

BlockPool::BlockPool(size_t max_block, size_t step)
    : max_block_(max_block), step_(step), carver_(kSlabBytes, max_block / step) {}

BlockPool::~BlockPool() = default;

void* BlockPool::Allocate(size_t size) {
    if (size == 0 || size > max_block_) {
        const Lock lock(mutex_);
        ++live_;
        return ::operator new(size);
    }
    const size_t index = ClassOf(size);
    const Lock lock(mutex_);
    ++live_;
    return carver_.Take(index, (index + 1) * step_);
}

void BlockPool::Free(void* block, size_t size) {
    if (block == nullptr) {
        return;
    }
    if (size == 0 || size > max_block_) {
        ::operator delete(block);
        const Lock lock(mutex_);
        if (--live_ == 0) {
            carver_.Reset();
        }
        return;
    }
    const size_t index = ClassOf(size);
    const Lock lock(mutex_);
    carver_.Give(block, index, (index + 1) * step_);
    if (--live_ == 0) {
        carver_.Reset();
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

BlockPool& BlockPool::Events() {
    // Never destroyed: events held by static objects may outlive any other static.
    static BlockPool* const pool = new BlockPool;
    return *pool;
}

namespace {

// A pool of blocks up to max_block bytes in 8-byte steps, one per size. Never destroyed, as the
// event pool: what is made in it may outlive any other static. Under the address sanitizer
// every block is a heap block of its own, so overruns and leaks show.
template <size_t max_block>
BlockPool& EightByteStepPool() {
#if defined(__SANITIZE_ADDRESS__)
    static BlockPool* const pool = new BlockPool(0, 8);
#else
    static BlockPool* const pool = new BlockPool(max_block, 8);
#endif
    return *pool;
}

}  // namespace

BlockPool& BlockPool::Objects() {
    return EightByteStepPool<512>();
}

BlockPool& BlockPool::Commands() {
    return EightByteStepPool<128>();
}

}  // namespace hmp::framework
