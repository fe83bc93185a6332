#pragma once
// Hands a written file to the desktop, as the Windows shell's "open" and "print" verbs did.

#include <cstdint>
#include <string>

namespace hmp::platform {

enum class ShellVerb { kOpen, kPrint };

// Result codes in the shell's convention: above 32 means the file was handed over.
constexpr int32_t kShellOk = 42;
constexpr int32_t kShellFileNotFound = 2;
constexpr int32_t kShellNoAssociation = 31;

// "open" starts the user's default application for the file (xdg-open), "print" queues it on the
// default printer (lp). The programs run directly, without a shell, so nothing in the path is
// ever interpreted as a command or an option.
int32_t ShellExecuteFile(const std::string& utf8Path, ShellVerb verb);

// What ShellExecuteFile hands an existing file to; tests put a recording one in place.
class IShellLauncher {
public:
    virtual ~IShellLauncher() = default;
    virtual int32_t Launch(const std::string& utf8Path, ShellVerb verb) = 0;
};

// Puts a launcher in place of the desktop's programs (null restores them); answers the one
// that was in place.
IShellLauncher* SetShellLauncher(IShellLauncher* launcher);

}  // namespace hmp::platform
