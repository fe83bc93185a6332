// The desktop launcher behind ShellExecuteFile can be replaced: an existing file goes to the
// launcher in place, a missing one to nobody, and the previous launcher comes back.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../framework/temp_folder.h"
#include "platform/shell.h"

namespace {

using hmp::platform::ShellVerb;

// Notes each call instead of opening something, so the test needs no desktop program.
class Recorder : public hmp::platform::IShellLauncher {
public:
    int32_t Launch(const std::string& path, ShellVerb verb) override {
        calls.push_back({path, verb});
        // ShellExecuteFile must pass this result back to its caller, which the test checks.
        return 77;
    }
    std::vector<std::pair<std::string, ShellVerb>> calls;
};

TEST(ShellLauncher, ExistingFilesGoToTheLauncherInPlace) {
    hmp::test::TempFolder folder;
    const std::string file = folder.Path("report.html").string();
    // The temporary stream closes at the end of the statement, so the file exists before the
    // launch.
    std::ofstream(file) << "x";
    Recorder first;
    Recorder second;
    // SetShellLauncher returns the launcher it replaces, kept here for the last step.
    hmp::platform::IShellLauncher* desktop = hmp::platform::SetShellLauncher(&first);
    EXPECT_EQ(hmp::platform::SetShellLauncher(&second), &first);

    EXPECT_EQ(hmp::platform::ShellExecuteFile(file, ShellVerb::kPrint), 77);
    EXPECT_EQ(
        hmp::platform::ShellExecuteFile(folder.Path("missing.html").string(), ShellVerb::kOpen),
        hmp::platform::kShellFileNotFound);
    // A folder exists but counts as not found too, so second records one call.
    EXPECT_EQ(hmp::platform::ShellExecuteFile(folder.Root().string(), ShellVerb::kOpen),
              hmp::platform::kShellFileNotFound);
    ASSERT_EQ(second.calls.size(), 1u);
    EXPECT_EQ(second.calls[0].first, file);
    EXPECT_EQ(second.calls[0].second, ShellVerb::kPrint);
    EXPECT_TRUE(first.calls.empty());

    // Both recorders are locals, so neither may stay installed after the test.
    EXPECT_EQ(hmp::platform::SetShellLauncher(desktop), &second);
}

}  // namespace
