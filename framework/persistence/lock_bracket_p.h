#pragma once
// Brackets one file operation with the file's own lock.

#include "framework/persistence/thread_manager.h"

namespace hmp::persistence {

class LockBracket {
public:
    explicit LockBracket(IZRSingleLock& lock) : m_lock(lock) { m_lock.Lock(-1); }
    ~LockBracket() { m_lock.Unlock(1, nullptr); }
    LockBracket(const LockBracket&) = delete;
    LockBracket& operator=(const LockBracket&) = delete;

private:
    IZRSingleLock& m_lock;
};

}  // namespace hmp::persistence
