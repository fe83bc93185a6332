/*
 * Writes new contents to a temporary file and swaps it in by renaming. SaveFileSafely creates the
 * temporary, reopens it as a CZRFile, lets the callback fill it through an archive, then flushes,
 * closes, renames and syncs the folder. The order matters: renaming before the flush could leave
 * the target's name on incomplete data after a crash.
 */
#include "framework/persistence/safe_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "framework/persistence/arch.h"
#include "framework/persistence/file.h"
#include "platform/utf.h"

namespace hmp::persistence {

namespace {

// Creates an empty, uniquely named file beside the target; empty on failure.
std::string MakeTemporaryBeside(const std::filesystem::path& target) {
    std::filesystem::path folder = target.parent_path();
    // A bare name has no parent: notes.txt becomes ./.notes.txt.XXXXXX, whose X's mkstemp
    // overwrites in place.
    if (folder.empty()) {
        folder = ".";
    }
    std::string name = ".";
    name += target.filename().string();
    name += ".XXXXXX";
    std::string pattern = (folder / name).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        return {};
    }
    // The new file takes the target's permissions, or those of a newly created file.
    struct stat existing {};
    mode_t mode = 0;
    if (::stat(target.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        // umask reports the old mask only while setting a new one, so it is put back at once. A
        // mask of 022 gives 0666 & ~022 = 0644, where mkstemp alone would leave 0600.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    ::close(fd);
    return pattern;
}

// Makes the rename itself durable; a failure is ignored because the target is already replaced by
// then.
void SyncFolder(const std::filesystem::path& target) {
    std::filesystem::path folder = target.parent_path();
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

bool SaveFileSafely(const char16_t* path, const std::function<bool(CZRArch&)>& write) {
    if (path == nullptr || !write) {
        return false;
    }
    const std::filesystem::path target = hmp::platform::ToUtf8(path);
    const std::string temporary = MakeTemporaryBeside(target);
    if (temporary.empty()) {
        return false;
    }
    // Flag 16: whatever goes wrong below, destroying the file object removes the temporary.
    CZRFile file(hmp::platform::FromUtf8(temporary).c_str(),
                 kFileRead | kFileWrite | kFileUntranslated | kFileCreate | kFileDeleteOnDestroy);
    if (!file.IsOpen()) {
        ::unlink(temporary.c_str());
        return false;
    }
    bool written = false;
    {
        CZRArch arch(&file, false);
        written = write(arch) && !arch.IsFailed();
    }
    // Close is tested too, since a buffered file may report a failed last write only there.
    if (!written || !file.Flush() || !file.Close()) {
        return false;
    }
    if (!file.Rename(path)) {
        return false;
    }
    SyncFolder(target);
    return true;
}

}  // namespace hmp::persistence
