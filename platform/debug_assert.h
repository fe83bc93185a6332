#pragma once
// Debug assertions that report through a replaceable handler. The default handler prints the
// failed check and aborts; tests that provoke a misuse on purpose install a recording handler
// instead. Release builds (NDEBUG) compile the checks away.

namespace hmp::platform {

using DebugAssertHandler = void (*)(const char* expression, const char* message, const char* file,
                                    int line);

// Installs a handler (null restores the default) and returns the one it replaces.
DebugAssertHandler SetDebugAssertHandler(DebugAssertHandler handler);

// Called by HMP_DEBUG_ASSERT when its condition is false.
void DebugAssertFailed(const char* expression, const char* message, const char* file, int line);

}  // namespace hmp::platform

#ifdef NDEBUG
#define HMP_DEBUG_ASSERT(condition, message) static_cast<void>(0)
#else
#define HMP_DEBUG_ASSERT(condition, message) \
    ((condition) ? static_cast<void>(0)      \
                 : ::hmp::platform::DebugAssertFailed(#condition, (message), __FILE__, __LINE__))
#endif
