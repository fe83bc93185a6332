// Every report of the catalogue generated for the fixture project, in every format, into a
// temporary folder; and a folder that cannot be written.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "../framework/temp_folder.h"
#include "platform/utf.h"
#include "report_project_fixture.h"

namespace {

using hmp::reports::test::ReportProject;

// A file that cannot be opened gives an empty string. The opener's log counts on this when nothing
// was opened.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// PATH pointing first at a stand-in xdg-open that logs what it was asked to open.
class StubOpener {
public:
    explicit StubOpener(const hmp::test::TempFolder& folder) : m_log(folder.Path("opened.log")) {
        std::filesystem::create_directories(folder.Path("bin"));
        const std::filesystem::path opener = folder.Path("bin/xdg-open");
        // The stream is a temporary, so the script is flushed and closed at the end of this
        // statement, before it is made executable and run.
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << m_log.string() << "'\n";
        std::filesystem::permissions(opener, std::filesystem::perms(0755));
        // The old value is copied before setenv, which may invalidate the pointer from getenv.
        if (const char* old = std::getenv("PATH"))
            m_old = old;
        setenv("PATH", (folder.Path("bin").string() + ":/usr/bin:/bin").c_str(), 1);
    }
    ~StubOpener() {
        if (m_old)
            setenv("PATH", m_old->c_str(), 1);
        else
            unsetenv("PATH");
    }
    // A copy would restore PATH a second time, perhaps over a newer value.
    StubOpener(const StubOpener&) = delete;
    StubOpener& operator=(const StubOpener&) = delete;

    std::string Log() const { return ReadFile(m_log); }

private:
    std::filesystem::path m_log;
    // Empty when PATH was not set at all, which differs from PATH being set to an empty string.
    std::optional<std::string> m_old;
};

class ReportCatalogue : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.Root().empty());
        std::filesystem::create_directories(folder.Path("out"));
        p.manager.SetReportFolder(folder.Wide("out"));
    }

    hmp::test::TempFolder folder;
    // Declared after folder because its constructor creates files there.
    StubOpener opener{folder};
    ReportProject p;
};

TEST_F(ReportCatalogue, EveryReportInEveryFormat) {
    // Indexed by the output number, which starts at 1, so the first entry is a filler.
    const char* const extensions[] = {"", ".html", ".xls", ".rtf"};
    int32_t written = 0;
    for (int32_t id = 1; id <= 16; ++id) {
        CQPReport* report = p.Report(id);
        ASSERT_NE(report, nullptr) << id;
        // ParamOf gives null when the report lacks the parameter, so each setting reaches just the
        // reports that have it.
        if (auto* period = p.ParamOf<IQPRParamDatePeriod>(report, kParamDatePeriod)) {
            period->SetStart(ReportProject::kStart);
            period->SetFinish(ReportProject::kStart + 40);
        }
        if (auto* interval = p.ParamOf<IQPRParamTimeInterval>(report, kParamTimeInterval))
            interval->SetInterval(1);
        if (auto* level = p.ParamOf<IQPRParamLevelTasks>(report, kParamLevelTasks))
            level->SetLevel(4);
        const std::string stem = hmp::reports::test::Utf8(report->GetShortName());
        for (int32_t output = 1; output <= 3; ++output) {
            p.manager.SetCurrentOutput(output);
            ASSERT_TRUE(report->Generate()) << id << " " << output;
            const std::string bytes = ReadFile(folder.Path("out/" + stem + extensions[output]));
            EXPECT_GT(bytes.size(), 100u) << stem << extensions[output];
            // The .xls is binary, so the name is not searched for in it as UTF-8 bytes.
            if (output != 2) {
                EXPECT_NE(bytes.find(hmp::reports::test::Utf8(report->GetName())),
                          std::string::npos)
                    << stem << extensions[output];
            }
            ++written;
        }
    }
    // 16 reports in 3 formats make 48 files, and each one must also have been opened exactly once.
    EXPECT_EQ(written, 48);
    const std::string log = opener.Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 48);
    EXPECT_NE(log.find("/out/WhoDoesWhatWhen.rtf\n"), std::string::npos);
}

TEST_F(ReportCatalogue, AFolderThatCannotBeWrittenFails) {
    std::filesystem::permissions(folder.Path("out"), std::filesystem::perms(0555));
    // Root writes anywhere; act as an ordinary user for the generation.
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        // The other user must still be able to pass through the root folder to reach out.
        std::filesystem::permissions(folder.Root(), std::filesystem::perms(0755));
        ASSERT_EQ(::seteuid(65534), 0);
    }
    // Failures are collected and checked later. A fatal assertion inside the loop would leave the
    // test with the user id still switched and the folder still read-only.
    std::vector<std::string> failed;
    for (int32_t id : {2, 13, 14}) {
        for (int32_t output = 1; output <= 3; ++output) {
            p.manager.SetCurrentOutput(output);
            if (!p.Report(id)->Generate())
                failed.push_back(std::to_string(id) + "/" + std::to_string(output));
        }
    }
    if (asRoot) {
        // Only the effective id was changed, so the process may still switch back to root.
        ASSERT_EQ(::seteuid(0), 0);
    }
    std::filesystem::permissions(folder.Path("out"), std::filesystem::perms(0755));
    // Three reports in three formats.
    EXPECT_EQ(failed.size(), 9u);
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path("out")));
    EXPECT_TRUE(opener.Log().empty());
}

}  // namespace
