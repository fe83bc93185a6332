/*
 * Hands out critical sections and detached worker threads through one manager object, built on
 * first request and kept in a file-level pointer. Both thread-starting methods share a helper that
 * turns failure into false. A single lock wraps a sync object and, if still holding it, releases
 * it on destruction; the critical section records the holder's thread id beside its mutex to
 * decide who may release it.
 */
#include "framework/persistence/thread_manager.h"

#include <new>
#include <system_error>

CZRSingleLock::CZRSingleLock(IZRSyncObject* syncObject, bool lockNow) : m_syncObject(syncObject) {
    if (lockNow && m_syncObject != nullptr) {
        Lock(-1);
    }
}

CZRSingleLock::~CZRSingleLock() {
    if (m_locked) {
        Unlock(1, nullptr);
    }
}

bool CZRSingleLock::Lock(int32_t timeout) {
    if (m_syncObject != nullptr) {
        m_locked = m_syncObject->Lock(timeout);
    }
    return m_locked;
}

bool CZRSingleLock::Unlock(int32_t count, int32_t* previousCount) {
    if (m_syncObject == nullptr) {
        return true;
    }
    if (m_locked) {
        // The flag drops only if the object agrees to release, so a refusal returns false and
        // leaves the lock marked as held.
        m_locked = !m_syncObject->Unlock(count, previousCount);
    }
    return !m_locked;
}

CWZRCriticalSection::~CWZRCriticalSection() {
    if (m_owner.load() == std::this_thread::get_id()) {
        Unlock(1, nullptr);
    }
}

bool CWZRCriticalSection::Lock(int32_t /*timeout*/) {
    m_mutex.lock();
    m_owner.store(std::this_thread::get_id());
    return true;
}

bool CWZRCriticalSection::Unlock(int32_t /*count*/, int32_t* /*previousCount*/) {
    // Releasing a mutex this thread does not hold is undefined; refuse it instead.
    if (m_owner.load() != std::this_thread::get_id()) {
        return false;
    }
    // The owner is cleared while the mutex is still held. Done after the release, it could wipe
    // the id just stored by the next holder, whose own Unlock would then be refused.
    m_owner.store(std::thread::id{});
    m_mutex.unlock();
    return true;
}

namespace {

bool StartDetached(ZRThreadFunction function, void* parameter) {
    if (function == nullptr) {
        return false;
    }
    try {
        // Nothing can join a detached thread, so whatever the parameter points to must stay valid
        // until the function has finished with it.
        std::thread(function, parameter).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace

bool CZRThreadManager::BeginThread(ZRThreadFunction function, void* parameter) {
    return StartDetached(function, parameter);
}

IZRSyncObject* CZRThreadManager::CreateLock(int32_t /*kind*/) {
    return nullptr;
}

std::unique_ptr<IZRSyncObject> CZRThreadManager::CreateCriticalSection() {
    return std::unique_ptr<IZRSyncObject>(new (std::nothrow) CWZRCriticalSection());
}

bool CZRThreadManager::StartThread(ZRThreadFunction function, void* parameter) {
    return StartDetached(function, parameter);
}

namespace {

// Cleared by the manager's destructor, so a call after the exit sweep never sees a deleted one.
constinit CZRThreadManager* g_threadManager = nullptr;

}  // namespace

CZRThreadManager::~CZRThreadManager() {
    if (g_threadManager == this) {
        g_threadManager = nullptr;
    }
}

IZRThreadManager* GetThreadManager() {
    if (g_threadManager == nullptr) {
        g_threadManager = new (std::nothrow) CZRThreadManager();
    }
    return g_threadManager;
}

bool EqualDoublePair(const std::pair<double, double>& first,
                     const std::pair<double, double>& second) {
    return first.first == second.first && first.second == second.second;
}
