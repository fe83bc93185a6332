#pragma once
// Threads and locks behind a process-wide thread manager, so that framework objects never
// name a platform primitive. The file objects hold a single lock each; the thread manager hands
// them no sync object, so their brackets cost nothing on our single user-interface thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "framework/kernel/auto_release_object.h"

// A lockable object.
class IZRSyncObject {
public:
    virtual ~IZRSyncObject() = default;
    // Timeout in milliseconds, -1 for infinite; true when acquired.
    virtual bool Lock(int32_t timeout = -1) = 0;
    virtual bool Unlock(int32_t count = 1, int32_t* previousCount = nullptr) = 0;
};

class IZRSingleLock : public IZRSyncObject {
public:
    virtual bool IsLocked() const = 0;
};

// Locks one sync object it does not own; without one it locks nothing.
class CZRSingleLock : public IZRSingleLock {
public:
    explicit CZRSingleLock(IZRSyncObject* syncObject = nullptr, bool lockNow = false);
    ~CZRSingleLock() override;
    CZRSingleLock(const CZRSingleLock&) = delete;
    CZRSingleLock& operator=(const CZRSingleLock&) = delete;

    bool Lock(int32_t timeout = -1) override;
    bool Unlock(int32_t count = 1, int32_t* previousCount = nullptr) override;
    bool IsLocked() const override { return m_locked; }

private:
    IZRSyncObject* m_syncObject;
    bool m_locked = false;
};

// A real, non-recursive lock: a second Lock waits until the holder unlocks.
class CWZRCriticalSection : public IZRSyncObject {
public:
    CWZRCriticalSection() = default;
    ~CWZRCriticalSection() override;
    CWZRCriticalSection(const CWZRCriticalSection&) = delete;
    CWZRCriticalSection& operator=(const CWZRCriticalSection&) = delete;

    // Waits without limit whatever the timeout; true once held.
    bool Lock(int32_t timeout = -1) override;
    // Only the holding thread can release; false otherwise.
    bool Unlock(int32_t count = 1, int32_t* previousCount = nullptr) override;

private:
    std::mutex m_mutex;
    std::atomic<std::thread::id> m_owner{};
};

using ZRThreadFunction = void (*)(void* parameter);

class IZRThreadManager {
public:
    virtual ~IZRThreadManager() = default;
    // Starts a worker thread; true when started.
    virtual bool BeginThread(ZRThreadFunction function, void* parameter) = 0;
    // No sync object is made for any kind: file locks stay empty.
    virtual IZRSyncObject* CreateLock(int32_t kind) = 0;
    // A new critical section owned by the caller, or null when it cannot be allocated.
    virtual std::unique_ptr<IZRSyncObject> CreateCriticalSection() = 0;
};

class CZRThreadManager : public CZRAutoReleaseObject, public IZRThreadManager {
public:
    CZRThreadManager() = default;
    ~CZRThreadManager() override;

    bool BeginThread(ZRThreadFunction function, void* parameter) override;
    IZRSyncObject* CreateLock(int32_t kind) override;
    std::unique_ptr<IZRSyncObject> CreateCriticalSection() override;

    // A plain detached thread running function(parameter); true when created.
    bool StartThread(ZRThreadFunction function, void* parameter);
};

// The process-wide thread manager, created on first use; it sits in the auto-release pool and
// goes with it at process exit. Null only when it cannot be allocated.
IZRThreadManager* GetThreadManager();

// Exact comparison of two pairs of doubles (points, sizes).
bool EqualDoublePair(const std::pair<double, double>& first,
                     const std::pair<double, double>& second);
