/*
 * Checks that SaveFileSafely either replaces the target completely or leaves it as it was. The
 * fixture puts a small old file in a temporary folder, and the tests save over it, or beside it,
 * with a writer callback that fills the archive. Failures are provoked in the callback, by folder
 * permissions, by a file-size limit and by a missing folder; after each one the old bytes must
 * still be there and the folder must hold no other file.
 */
#include "framework/persistence/safe_save.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "framework/persistence/arch.h"
#include "tests/framework/temp_folder.h"

using namespace hmp::persistence;
using hmp::test::ReadAll;
using hmp::test::TempFolder;
using hmp::test::WriteAll;
using Bytes = std::vector<uint8_t>;

namespace {

const Bytes kOldBytes = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};

// Writes a 4-byte integer followed by size patterned bytes, so the file is size + 4 long and data
// byte i lands at offset i + 4. With size 100 the file has 104 bytes and the last, at offset 103,
// is 99.
bool WriteDocument(CZRArch& arch, size_t size) {
    Bytes data(size);
    for (size_t i = 0; i < size; ++i) {
        data[i] = static_cast<uint8_t>(i % 251);
    }
    arch << int32_t{0x52504D48};
    return arch.WriteBytes(data.data(), data.size(), 0);
}

// Directory order is unspecified, so comparing the result with a list is dependable only for a
// single name, as in these tests.
std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

class SafeSave : public ::testing::Test {
protected:
    void SetUp() override { WriteAll(folder.Path("plan.hmp"), kOldBytes); }

    // The old file is byte-identical and no temporary file is left beside it.
    void ExpectOldFileIntact() {
        EXPECT_EQ(ReadAll(folder.Path("plan.hmp")), kOldBytes);
        EXPECT_EQ(Names(folder.Root()), std::vector<std::string>{"plan.hmp"});
    }

    TempFolder folder;
    // Must stay declared after folder, because members are initialised in declaration order and
    // this one uses it.
    std::u16string target = folder.Wide("plan.hmp");
};

}  // namespace

TEST_F(SafeSave, ReplacesTheFileAndKeepsItsPermissions) {
    std::filesystem::permissions(folder.Path("plan.hmp"), std::filesystem::perms(0640));
    ASSERT_TRUE(
        SaveFileSafely(target.c_str(), [](CZRArch& arch) { return WriteDocument(arch, 100); }));
    const Bytes saved = ReadAll(folder.Path("plan.hmp"));
    ASSERT_EQ(saved.size(), 104u);
    // The integer's lowest byte, 0x48, comes first in the file.
    EXPECT_EQ(saved[0], 0x48);
    EXPECT_EQ(saved[103], 99);
    EXPECT_EQ(Names(folder.Root()), std::vector<std::string>{"plan.hmp"});
    EXPECT_EQ(std::filesystem::status(folder.Path("plan.hmp")).permissions(),
              std::filesystem::perms(0640));
}

TEST_F(SafeSave, CreatesANewFile) {
    const std::u16string fresh = folder.Wide("new.hmp");
    ASSERT_TRUE(
        SaveFileSafely(fresh.c_str(), [](CZRArch& arch) { return WriteDocument(arch, 4); }));
    EXPECT_EQ(ReadAll(folder.Path("new.hmp")).size(), 8u);
}

TEST_F(SafeSave, AFailingWriterLeavesTheOldFile) {
    // The writer fails after its bytes went into the archive, so a partly written save has to be
    // discarded.
    EXPECT_FALSE(SaveFileSafely(target.c_str(), [](CZRArch& arch) {
        WriteDocument(arch, 50);
        return false;
    }));
    ExpectOldFileIntact();
    // Here the callback returns true, so the archive's own failed state must be enough to stop the
    // replacement.
    EXPECT_FALSE(SaveFileSafely(target.c_str(), [](CZRArch& arch) {
        WriteDocument(arch, 50);
        arch.SetFailed();  // a section that could not store itself
        return true;
    }));
    ExpectOldFileIntact();
}

TEST_F(SafeSave, AReadOnlyFolderLeavesTheOldFile) {
    std::filesystem::permissions(folder.Root(), std::filesystem::perms(0555));
    // Root writes anywhere; act as an ordinary user for the save.
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        // Only the effective user changes; the real one stays root, which lets the process switch
        // back afterwards.
        ASSERT_EQ(::seteuid(65534), 0);
    }
    // The result is kept and checked later, so that the user and the folder's permissions are
    // restored before any expectation can fail.
    const bool saved =
        SaveFileSafely(target.c_str(), [](CZRArch& arch) { return WriteDocument(arch, 10); });
    if (asRoot) {
        ASSERT_EQ(::seteuid(0), 0);
    }
    std::filesystem::permissions(folder.Root(), std::filesystem::perms(0700));
    EXPECT_FALSE(saved);
    ExpectOldFileIntact();
}

TEST_F(SafeSave, AFullDiskLeavesTheOldFile) {
    // The file-size limit makes writes past 4 KiB fail the way a full disk does.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Passing the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write returns an error instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered, because an ordinary process could not raise the hard limit
    // again.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // 65536 data bytes plus 4 go well past the 4096 allowed.
    const bool saved = SaveFileSafely(target.c_str(),
                                      [](CZRArch& arch) { return WriteDocument(arch, 64 * 1024); });
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(saved);
    ExpectOldFileIntact();
}

TEST_F(SafeSave, AMissingFolderFails) {
    const std::u16string nowhere = folder.Wide("missing/plan.hmp");
    EXPECT_FALSE(
        SaveFileSafely(nowhere.c_str(), [](CZRArch& arch) { return WriteDocument(arch, 4); }));
    // The folder listing also shows that the save did not create the missing folder.
    ExpectOldFileIntact();
}
