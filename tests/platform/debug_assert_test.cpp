/*
 * The tests swap in an assert handler that notes calls in a global, since a plain function pointer
 * carries no state, and check that only a false condition reaches it.
 */
#include "platform/debug_assert.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Seen {
    int count = 0;
    std::string message;
};
Seen g_seen;

void Record(const char* expression, const char* message, const char* file, int line) {
    ++g_seen.count;
    g_seen.message = message;
}

TEST(DebugAssert, ReportsThroughTheInstalledHandler) {
    g_seen = {};
    const auto previous = hmp::platform::SetDebugAssertHandler(&Record);
    HMP_DEBUG_ASSERT(1 + 1 == 2, "holds");
    HMP_DEBUG_ASSERT(1 + 1 == 3, "broken");
    // Setting a handler returns the one it replaces, so this both restores the old handler and
    // proves that Record was installed.
    EXPECT_EQ(hmp::platform::SetDebugAssertHandler(previous), &Record);
#ifdef NDEBUG
    EXPECT_EQ(g_seen.count, 0);  // compiled away
#else
    EXPECT_EQ(g_seen.count, 1);
    EXPECT_EQ(g_seen.message, "broken");
#endif
}

#ifndef NDEBUG
TEST(DebugAssertDeathTest, DefaultHandlerAborts) {
    // Null selects the default handler, which must print the message before it ends the process.
    hmp::platform::SetDebugAssertHandler(nullptr);
    EXPECT_DEATH(HMP_DEBUG_ASSERT(false, "fatal misuse"), "fatal misuse");
}
#endif

}  // namespace
