/*
 * Sends failed debug checks to one process-wide handler, held in an atomic so that it can be
 * swapped while other threads report.
 */
#include "platform/debug_assert.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace hmp::platform {
namespace {

void AbortingHandler(const char* expression, const char* message, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: debug assertion failed: %s (%s)\n", file, line, message,
                 expression);
    std::abort();
}

std::atomic<DebugAssertHandler> g_handler{&AbortingHandler};

}  // namespace

DebugAssertHandler SetDebugAssertHandler(DebugAssertHandler handler) {
    // Null is replaced before the exchange, so DebugAssertFailed has a handler to call.
    return g_handler.exchange(handler ? handler : &AbortingHandler);
}

void DebugAssertFailed(const char* expression, const char* message, const char* file, int line) {
    g_handler.load()(expression, message, file, line);
}

}  // namespace hmp::platform
