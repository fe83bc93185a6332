#pragma once
// Golden text dumps of report trees under tests/data/reports/golden. With HMP_UPDATE_GOLDEN set
// the test writes the dump instead of comparing (then review the file before committing it).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace hmp::reports::test {

inline void ExpectGolden(const std::string& dump, const std::string& name) {
    const std::filesystem::path path =
        std::filesystem::path(HMP_TEST_DATA_DIR) / "reports" / "golden" / (name + ".txt");
    if (std::getenv("HMP_UPDATE_GOLDEN") != nullptr) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << dump;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << "no golden dump " << path << " (HMP_UPDATE_GOLDEN=1 writes it)";
    const std::string expected{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
    EXPECT_EQ(dump, expected) << "golden " << path;
}

}  // namespace hmp::reports::test
