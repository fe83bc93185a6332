/*
 * Checks the shared thread manager, the critical sections it creates, the scoped lock over them
 * and an exact comparison of number pairs. The manager lives in the auto-release pool, which the
 * last test sweeps, so a pointer to it must be fetched again after a sweep.
 */
#include "framework/persistence/thread_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

TEST(ThreadManager, IsOneProcessWideObjectThatMakesNoFileLocks) {
    IZRThreadManager* manager = GetThreadManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager, GetThreadManager());
    for (int32_t kind : {0, 1, 2, -1, 1000}) {
        EXPECT_EQ(manager->CreateLock(kind), nullptr) << kind;
    }
}

// With a null sync object, locking reports failure but unlocking reports success.
TEST(ThreadManager, SingleLockWithoutSyncObjectLocksNothing) {
    CZRSingleLock lock(nullptr, true);
    EXPECT_FALSE(lock.Lock(-1));
    EXPECT_FALSE(lock.IsLocked());
    EXPECT_TRUE(lock.Unlock(1, nullptr));
    EXPECT_FALSE(lock.IsLocked());
}

TEST(ThreadManager, BeginThreadRunsTheFunctionWithItsParameter) {
    std::promise<int> done;
    // The lambda captures nothing, so the promise travels through the void pointer. Waiting on its
    // future stands in for a join.
    auto run = [](void* parameter) { static_cast<std::promise<int>*>(parameter)->set_value(42); };
    ASSERT_TRUE(GetThreadManager()->BeginThread(run, &done));
    EXPECT_EQ(done.get_future().get(), 42);
    EXPECT_FALSE(GetThreadManager()->BeginThread(nullptr, nullptr));
}

TEST(CriticalSection, SerialisesThreadsThroughSingleLocks) {
    std::unique_ptr<IZRSyncObject> section = GetThreadManager()->CreateCriticalSection();
    ASSERT_NE(section, nullptr);
    int64_t counter = 0;  // deliberately not atomic: only the lock keeps it right
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                // The lock lives for one iteration, so the four threads compete for the section
                // 80000 times in total.
                CZRSingleLock lock(section.get(), true);
                ++counter;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(counter, 4 * 20000);
}

TEST(CriticalSection, OnlyTheHolderCanUnlockAndDestructionReleases) {
    CWZRCriticalSection section;
    EXPECT_FALSE(section.Unlock(1, nullptr));  // not held
    {
        CZRSingleLock lock(&section, true);
        EXPECT_TRUE(lock.IsLocked());
        // Starts as true, so the false expected below can come only from the refused call in the
        // other thread.
        bool unlockedElsewhere = true;
        std::thread([&] { unlockedElsewhere = section.Unlock(1, nullptr); }).join();
        EXPECT_FALSE(unlockedElsewhere);
    }
    // The single lock released the section when it went away.
    bool lockedElsewhere = false;
    std::thread([&] {
        lockedElsewhere = section.Lock(-1);
        // Unlocked in the thread that locked it, since another thread's unlock would be refused.
        section.Unlock(1, nullptr);
    }).join();
    EXPECT_TRUE(lockedElsewhere);
}

TEST(EqualDoublePair, ComparesExactly) {
    EXPECT_TRUE(EqualDoublePair({1.0, 2.0}, {1.0, 2.0}));
    EXPECT_FALSE(EqualDoublePair({1.0, 2.0}, {1.0, 2.0000001}));
    EXPECT_FALSE(EqualDoublePair({1.0, 2.0}, {1.0000001, 2.0}));
}

TEST(ThreadManager, LivesInTheAutoReleasePoolAndIsRemadeAfterASweep) {
    IZRThreadManager* manager = GetThreadManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_NE(dynamic_cast<CZRAutoReleaseObject*>(manager), nullptr);
    const int before = hmp::kernel::AutoReleaseObjectCount();
    hmp::kernel::ReleaseAutoReleaseObjects();
    EXPECT_LT(hmp::kernel::AutoReleaseObjectCount(), before);
    IZRThreadManager* again = GetThreadManager();  // never the deleted object
    ASSERT_NE(again, nullptr);
    // The two addresses are not compared, because the allocator may hand out the old one again; a
    // working call is the proof.
    EXPECT_EQ(again->CreateLock(0), nullptr);
}
