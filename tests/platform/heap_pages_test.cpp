#include "platform/heap_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace {

using hmp::platform::GrownHeapRange;
using hmp::platform::HugePageMode;
using hmp::platform::ParseHugePageMode;

TEST(HeapPages, ModeIsTheBracketedWord) {
    const struct {
        std::string_view setting;
        HugePageMode mode;
    } cases[] = {
        {"always [madvise] never\n", HugePageMode::kMadvise},
        {"[always] madvise never\n", HugePageMode::kAlways},
        {"always madvise [never]", HugePageMode::kNever},
        {"always madvise never", HugePageMode::kUnknown},   // nothing chosen
        {"always [madvise never", HugePageMode::kUnknown},  // unclosed
        {"[within_size] always", HugePageMode::kUnknown},   // a mode we do not act on
        {"", HugePageMode::kUnknown},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseHugePageMode(c.setting), c.mode) << c.setting;
    }
}

TEST(HeapPages, GrownRangeHoldsWholePagesOfTheGrowthOnly) {
    constexpr size_t kPage = 4096;
    const struct {
        uintptr_t advised, end;
        uintptr_t begin, last;  // begin == last: nothing to advise
    } cases[] = {
        {0x10000, 0x10000, 0, 0},              // no growth
        {0x20000, 0x10000, 0, 0},              // the heap shrank
        {0x10000, 0x30000, 0x10000, 0x30000},  // page-aligned growth
        {0x10010, 0x30000, 0x11000, 0x30000},  // the used page at the start is left alone
        {0x10000, 0x30010, 0x10000, 0x30000},  // a partial page at the end is left out
        {0x10010, 0x10ff0, 0, 0},              // growth within one page
        {0x10010, 0x11000, 0, 0},              // up to the boundary of the started page
    };
    for (const auto& c : cases) {
        const auto range = GrownHeapRange(c.advised, c.end, kPage);
        if (c.begin == c.last) {
            EXPECT_GE(range.begin, range.end) << std::hex << c.advised << ".." << c.end;
        } else {
            EXPECT_EQ(range.begin, c.begin) << std::hex << c.advised << ".." << c.end;
            EXPECT_EQ(range.end, c.last) << std::hex << c.advised << ".." << c.end;
        }
    }
    EXPECT_GE(GrownHeapRange(0x1000, 0x9000, 0).begin, GrownHeapRange(0x1000, 0x9000, 0).end);
}

}  // namespace
