/*
 * Checks that a path names a regular file, then passes it to the installed launcher or, without
 * one, starts a desktop program and waits for it to end. The launcher pointer is shared by the
 * whole process, so replacing it redirects later calls from anywhere.
 */
#include "platform/shell.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <vector>

extern char** environ;

namespace hmp::platform {

namespace {
IShellLauncher* g_launcher = nullptr;
}  // namespace

IShellLauncher* SetShellLauncher(IShellLauncher* launcher) {
    IShellLauncher* previous = g_launcher;
    g_launcher = launcher;
    return previous;
}

int32_t ShellExecuteFile(const std::string& utf8Path, ShellVerb verb) {
    struct stat info {};
    if (utf8Path.empty() || stat(utf8Path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return kShellFileNotFound;
    if (g_launcher != nullptr)
        return g_launcher->Launch(utf8Path, verb);
    // A relative name starting with '-' would read as an option.
    std::string path = utf8Path[0] == '-' ? "./" + utf8Path : utf8Path;
    std::string program = verb == ShellVerb::kOpen ? "xdg-open" : "lp";
    // The argument list points into program and path, so both strings must stay alive and
    // unmodified until posix_spawnp returns.
    std::vector<char*> argv{program.data(), path.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return kShellNoAssociation;
    int status = 0;
    // A signal can interrupt the wait; retrying on EINTR keeps the child from being left unreaped.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return kShellNoAssociation;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? kShellOk : kShellNoAssociation;
}

}  // namespace hmp::platform
