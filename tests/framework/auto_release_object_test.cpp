/*
 * Checks the pool that tracks every live CZRAutoReleaseObject and deletes the leftovers, oldest
 * first, on a sweep or at process exit. Tracked reports its own deletion to a list and to stderr;
 * the fixture reads the list, while the exit test matches a child process's stderr.
 */
#include "framework/kernel/auto_release_object.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Null outside the fixture's tests, so a Tracked deleted then does not write to a list that is
// gone.
std::vector<std::string>* g_deleted = nullptr;

class Tracked : public CZRAutoReleaseObject {
public:
    explicit Tracked(std::string name) : name_(std::move(name)) {}
    ~Tracked() override {
        if (g_deleted != nullptr) {
            g_deleted->push_back(name_);
        }
        // Seen by the exit test through the child's stderr.
        std::fprintf(stderr, "<%s>", name_.c_str());
    }

private:
    std::string name_;
};

// Creates another auto-release object while being deleted.
class Spawner : public CZRAutoReleaseObject {
public:
    ~Spawner() override { new Tracked("spawned"); }
};

class AutoReleasePool : public ::testing::Test {
protected:
    void SetUp() override {
        // Leftovers of earlier tests in this process (the thread manager) go first.
        hmp::kernel::ReleaseAutoReleaseObjects();
        ASSERT_EQ(hmp::kernel::AutoReleaseObjectCount(), 0);
        g_deleted = &deleted;
    }
    // The sweep runs while the list still exists, and the pointer is cleared before the fixture
    // destroys it.
    void TearDown() override {
        hmp::kernel::ReleaseAutoReleaseObjects();
        g_deleted = nullptr;
    }
    std::vector<std::string> deleted;
};

TEST_F(AutoReleasePool, SweepDeletesLeftoversOldestFirst) {
    new Tracked("first");
    Tracked* second = new Tracked("second");
    new Tracked("third");
    new Tracked("fourth");
    EXPECT_EQ(hmp::kernel::AutoReleaseObjectCount(), 4);

    delete second;  // leaves the pool at once
    EXPECT_EQ(hmp::kernel::AutoReleaseObjectCount(), 3);
    // Drops the entry that the explicit delete made, leaving the list to the sweep alone.
    deleted.clear();

    hmp::kernel::ReleaseAutoReleaseObjects();
    EXPECT_EQ(deleted, (std::vector<std::string>{"first", "third", "fourth"}));
    EXPECT_EQ(hmp::kernel::AutoReleaseObjectCount(), 0);
}

TEST_F(AutoReleasePool, ObjectsCreatedDuringTheSweepGoToo) {
    new Spawner;
    new Tracked("older");
    hmp::kernel::ReleaseAutoReleaseObjects();
    // The Spawner goes first but logs nothing; the object it creates joins behind "older" and is
    // still swept.
    EXPECT_EQ(deleted, (std::vector<std::string>{"older", "spawned"}));
    EXPECT_EQ(hmp::kernel::AutoReleaseObjectCount(), 0);
}

TEST_F(AutoReleasePool, ObjectsOnTheStackLeaveWhenTheyEnd) {
    {
        Tracked local("local");
        // A copy has to register itself as well, which makes the count 2.
        Tracked copy(local);
        EXPECT_EQ(hmp::kernel::AutoReleaseObjectCount(), 2);
    }
    EXPECT_EQ(hmp::kernel::AutoReleaseObjectCount(), 0);
}

TEST(AutoReleasePoolDeathTest, ProcessExitDeletesLeftoversOldestFirst) {
    // This style starts the test program afresh for the child, so objects left in this process do
    // not appear in its output.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            new Tracked("a");
            Tracked* b = new Tracked("b");
            new Tracked("c");
            delete b;
            std::fprintf(stderr, "exit:");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "<b>exit:<a><c>");
}

}  // namespace
