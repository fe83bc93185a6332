/*
 * Exercises CZRArch, which stores and loads typed values, wide texts and nested tagged blocks over
 * memory, a file object or a path. Small helpers build expected block bytes by hand, and
 * StoreNestedBlocks supplies one 57-byte sample that the block tests store, load, search and
 * overrun. Later tests run the same reading routine over two kinds of archive and compare the
 * notes it takes, so both must agree on values, positions and failures. Once an archive has failed
 * it stays failed, and further reads give zeros.
 */
#include "framework/persistence/arch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/persistence/memory_file.h"
#include "tests/framework/temp_folder.h"

using namespace hmp::persistence;
using Bytes = std::vector<uint8_t>;

namespace {

// The unsigned copy keeps the shifts well defined for negative values: -1 becomes four 0xff bytes,
// the mark for a missing link.
Bytes Le32(int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    return {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
            static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
}

// The header is 13 bytes: one for the tag and four for each number. All three numbers are offsets
// from the start of the data, not from this block, and -1 means there is no such child or sibling.
Bytes Container(uint8_t tag, int32_t end, int32_t firstChild, int32_t nextSibling) {
    Bytes header = {tag};
    for (int32_t value : {end, firstChild, nextSibling}) {
        const Bytes bytes = Le32(value);
        header.insert(header.end(), bytes.begin(), bytes.end());
    }
    return header;
}

// A leaf has no links, so its header is only 5 bytes: the tag and the end offset. The four data
// bytes of the sample follow directly.
Bytes Leaf(uint8_t tag, int32_t end) {
    Bytes header = {tag};
    const Bytes bytes = Le32(end);
    header.insert(header.end(), bytes.begin(), bytes.end());
    return header;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Container 1 holding containers 2 and 3, each holding leaf 100 with four bytes.
Bytes StoreNestedBlocks() {
    // The typed zero selects the constructor that takes sizes; a plain 0 could also be read as a
    // null data pointer.
    CZRMemoryFile file(size_t{0}, 64);
    CZRArch arch(&file, false);
    arch.BeginBlock(1);
    for (uint8_t child : {2, 3}) {
        arch.BeginBlock(child);
        arch.BeginBlock(100);
        // The two leaves get different data, 22 and 33, so swapped blocks would show.
        arch << int32_t{child * 11};
        arch.EndBlock();
        arch.EndBlock();
    }
    arch.EndBlock();
    arch.FlushPendingBlock();
    EXPECT_FALSE(arch.IsFailed());
    // The copy ends at the current position, which is the end of what was stored, since the buffer
    // itself may be larger.
    return Bytes(file.GetBuffer(), file.GetBuffer() + file.Tell());
}

}  // namespace

TEST(BlockArchive, StoresLinkedNestedBlocks) {
    // Container 1 covers 0 to 57 and its first child starts right after its header, at 13.
    // Container 2 takes 13 header bytes, a 5-byte leaf header and 4 data bytes, so it ends at 13 +
    // 22 = 35, where its sibling 3 begins. Container 3 has the same size and ends at 57. The
    // leaves are not linked: containers 2 and 3 keep -1 as first child although each holds one.
    EXPECT_EQ(StoreNestedBlocks(),
              Concat({Container(1, 57, 13, -1), Container(2, 35, -1, 35), Leaf(100, 35), Le32(22),
                      Container(3, 57, -1, -1), Leaf(100, 57), Le32(33)}));
}

TEST(BlockArchive, LoadsOptionalBlocksAndSkipsUnreadData) {
    Bytes bytes = StoreNestedBlocks();
    CZRArch arch(bytes.data(), bytes.size(), true);
    // Asking for a tag that is not next returns false, leaves the position alone and does not fail
    // the archive, so a loader can probe for optional blocks.
    EXPECT_FALSE(arch.BeginBlock(5));
    EXPECT_EQ(arch.Tell(), 0);
    ASSERT_TRUE(arch.BeginBlock(1));
    EXPECT_FALSE(arch.BeginBlock(3));  // the first child is 2
    EXPECT_EQ(arch.Tell(), 13);
    ASSERT_TRUE(arch.BeginBlock(2));
    ASSERT_TRUE(arch.BeginBlock(100));
    uint8_t firstByte = 0;
    arch >> firstByte;  // consume only part of the leaf
    EXPECT_EQ(firstByte, 22);
    // One of the leaf's four bytes was read, leaving the position at 32. Ending the block jumps to
    // its stored end, 35, so unread data cannot shift what follows.
    EXPECT_TRUE(arch.EndBlock());
    EXPECT_EQ(arch.Tell(), 35);
    EXPECT_TRUE(arch.EndBlock());
    ASSERT_TRUE(arch.BeginBlock(3));
    // The leaf inside block 3 is never opened; the skip goes from 48 straight to the block's end.
    EXPECT_TRUE(arch.SkipToBlockEnd());
    EXPECT_EQ(arch.Tell(), 57);
    EXPECT_FALSE(arch.IsFailed());
}

TEST(BlockArchive, FindsBlocksDepthFirst) {
    Bytes bytes = StoreNestedBlocks();
    CZRArch arch(bytes.data(), bytes.size(), true);
    SZRBlockSearch search;
    search.tag = 3;
    // The result is the offset of the block's header, while the position is left behind that
    // header, at 48. The path is container 1 at 0, its child at 13, then the sibling at 35.
    EXPECT_EQ(arch.FindBlock(search), 35);
    EXPECT_EQ(arch.Tell(), 35 + 13);
    // The first search moved the position, so the second starts again from the top. Finding
    // nothing is a normal answer, -1, and not a failure.
    arch.Seek(0, kSeekBegin);
    search.tag = 7;
    EXPECT_EQ(arch.FindBlock(search), -1);
    EXPECT_FALSE(arch.IsFailed());
}

TEST(BlockArchive, ReadLimitMarksAnOverrun) {
    Bytes bytes = StoreNestedBlocks();
    CZRArch arch(bytes.data(), bytes.size(), true);
    ASSERT_TRUE(arch.BeginBlock(1));
    ASSERT_TRUE(arch.BeginBlock(2));
    ASSERT_TRUE(arch.BeginBlock(100));
    // The leaf's data runs from 31 to 35, so four bytes just fit and five do not. The refused
    // check alone marks the archive overrun and failed, without any read.
    EXPECT_TRUE(arch.CheckReadLimit(4));
    EXPECT_FALSE(arch.IsOverrun());
    EXPECT_FALSE(arch.CheckReadLimit(5));
    EXPECT_TRUE(arch.IsOverrun());
    EXPECT_TRUE(arch.IsFailed());
}

// Damaged block headers never crash, never loop and never enter a block.
struct DamagedBlocks {
    const char* name;
    Bytes bytes;
    uint8_t tag;
    // Lets a failing case print its name instead of a dump of its fields.
    friend std::ostream& operator<<(std::ostream& out, const DamagedBlocks& c) {
        return out << c.name;
    }
};

class DamagedBlockHeaders : public ::testing::TestWithParam<DamagedBlocks> {};

TEST_P(DamagedBlockHeaders, FailCleanly) {
    Bytes bytes = GetParam().bytes;
    {
        CZRArch arch(bytes.data(), bytes.size(), true);
        // The outer block may open in some cases, because its own header is sound and only a link
        // is damaged. What must not happen is entering a block 9 inside it, as no case has one.
        EXPECT_FALSE(arch.BeginBlock(GetParam().tag) && arch.BeginBlock(9));
    }
    // A fresh archive is needed, since the attempt above may have moved or failed the first one.
    CZRArch arch(bytes.data(), bytes.size(), true);
    SZRBlockSearch search;
    search.tag = 9;  // not present: the search must walk every link and stop
    EXPECT_EQ(arch.FindBlock(search), -1);
}

// Each case breaks one rule for headers. An end of 500 lies beyond 13 bytes of data, and an end of
// 4 lies inside the block's own header. In ChildPointsBack, container 2 at 13 names offset 0 as
// its child, which leads back to container 1 and would cycle forever if links could go backwards.
// The lambda turns each name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedBlockHeaders,
    ::testing::Values(
        DamagedBlocks{"TruncatedHeader", {1, 13, 0}, 1},
        DamagedBlocks{"EndPastData", Container(1, 500, -1, -1), 1},
        DamagedBlocks{"EndInsideHeader", Container(1, 4, -1, -1), 1},
        DamagedBlocks{"NegativeEnd", Leaf(100, -1), 100},
        DamagedBlocks{"ChildPointsBack",
                      Concat({Container(1, 26, 13, -1), Container(2, 26, 0, -1)}), 1},
        DamagedBlocks{"SiblingPointsAtItself", Concat({Container(1, 13, -1, 0), Bytes(13, 0)}), 1},
        DamagedBlocks{"ChildPastEnd", Concat({Container(1, 13, 20, -1), Bytes(20, 0)}), 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Archive, TruncatedStreamFailsAndYieldsZerosFromThenOn) {
    Bytes bytes = {1, 0, 0, 0, 2, 0, 0};  // one int32 and three bytes of the next
    CZRArch arch(bytes.data(), bytes.size(), true);
    int32_t first = -1;
    int32_t second = -1;
    arch >> first >> second;
    EXPECT_EQ(first, 1);
    // Three of four bytes were there, but the value becomes 0 rather than a partly filled 2.
    EXPECT_EQ(second, 0);
    EXPECT_TRUE(arch.IsFailed());
    arch.Seek(0, kSeekBegin);
    arch >> first;
    EXPECT_EQ(first, 0);  // sticky: no more real-looking values
}

TEST(Archive, OverAPathRoundTripsAndAFailedOpenMovesNothing) {
    hmp::test::TempFolder folder;
    const std::u16string path = folder.Wide("values.bin");
    {
        // The scope ends the storing archive before the same path is opened for loading.
        CZRArch arch(path.c_str(), false);
        ASSERT_TRUE(arch.IsOpen());
        EXPECT_TRUE(arch.IsStoring());
        arch << int32_t{-5} << 2.5;
        arch.WriteWString(u"name");
        EXPECT_FALSE(arch.IsFailed());
    }
    {
        CZRArch arch(path.c_str(), true);
        EXPECT_FALSE(arch.IsStoring());
        int32_t number = 0;
        double real = 0;
        std::u16string text;
        arch >> number >> real;
        arch.ReadWString(text);
        EXPECT_EQ(number, -5);
        EXPECT_EQ(real, 2.5);
        EXPECT_EQ(text, u"name");
        EXPECT_FALSE(arch.IsFailed());
        // Every byte was consumed: 4 for the integer, 8 for the double, 4 for the text's count and
        // 8 for its units.
        EXPECT_EQ(arch.GetRemaining(), 0);
    }
    // Nothing creates the folder "none", so the open fails. The write that follows must be
    // harmless: the position stays -1 and the archive is marked failed.
    CZRArch missing(folder.Wide("none/x.bin").c_str(), false);
    EXPECT_FALSE(missing.IsOpen());
    missing << int32_t{1};
    EXPECT_EQ(missing.Tell(), -1);
    EXPECT_TRUE(missing.IsFailed());
}

// What a loader sees reading an archive: values, counts, failure, seeks and blocks.
std::vector<std::string> ReadTheWayALoaderDoes(CZRArch& arch) {
    std::vector<std::string> seen;
    // Each step becomes one string with position, length and failure, so two archives can be
    // compared as plain lists and a mismatch shows the step where they part.
    const auto note = [&](const std::string& what) {
        seen.push_back(what + " at " + std::to_string(arch.Tell()) + " of " +
                       std::to_string(arch.GetLength()) + (arch.IsFailed() ? " failed" : ""));
    };
    note("open " + std::to_string(arch.IsOpen()));
    int32_t number = 0;
    arch >> number;
    note("int " + std::to_string(number));
    std::u16string text;
    const bool read = arch.ReadWString(text);
    note("text " + std::to_string(read) + " " + std::to_string(text.size()));
    note("count " + std::to_string(arch.CheckCount(2, 4)));
    // Going back lets the same bytes be read as a block. The seek does not clear a failure, so
    // after a damaged text the remaining notes record how a failed archive answers.
    arch.Seek(0, kSeekBegin);
    note("block " + std::to_string(arch.BeginBlock(1)));
    double real = 0;
    arch >> real;
    note("double " + std::to_string(real));
    // Called even when no block was entered, because that answer has to match too.
    note("end " + std::to_string(arch.EndBlock()));
    return seen;
}

// A load from a path reads the file into memory first; everything a loader can see must be
// what the same bytes give in memory, for whole, short, empty and damaged files.
TEST(Archive, LoadingFromAPathSeesWhatTheSameBytesGiveInMemory) {
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // The cases aim at limits: a text count of 400 with two bytes left, a count of -2, and a
    // container whose end, 21, is exactly its 13-byte header plus one double, next to one that
    // claims 90.
    const std::vector<Case> cases = {
        {"Empty", {}},
        {"OneByte", {7}},
        {"IntAndText", Concat({Le32(42), Le32(4), Bytes{'h', 0, 'i', 0}, Bytes(8, 1)})},
        {"TextCountPastEnd", Concat({Le32(1), Le32(400), Bytes{'h', 0}})},
        {"NegativeTextCount", Concat({Le32(1), Le32(-2), Bytes(16, 0)})},
        {"BlockWithADouble", Concat({Container(1, 21, -1, -1), Bytes(8, 0x40)})},
        {"BlockPastEnd", Concat({Container(1, 90, -1, -1), Bytes(8, 0)})},
    };
    hmp::test::TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hmp::test::WriteAll(folder.Path(c.name), c.bytes);
        Bytes copy = c.bytes;
        CZRArch inMemory(copy.empty() ? nullptr : copy.data(), copy.size(), true);
        CZRArch fromPath(folder.Wide(c.name).c_str(), true);
        std::vector<std::string> expected = ReadTheWayALoaderDoes(inMemory);
        // An empty file opens; an archive over no bytes does not.
        if (c.bytes.empty()) {
            // Only the first note may differ; all later steps on the empty file must still match
            // the archive without data.
            expected.front() = "open 1 at 0 of 0";
        }
        EXPECT_EQ(ReadTheWayALoaderDoes(fromPath), expected);
    }
}

// One value of every fixed size in turn, each noted with the position and failure after it.
std::vector<std::string> ReadEveryFixedSize(CZRArch& arch) {
    std::vector<std::string> seen;
    // Characters and the flag are promoted to int by to_string, so 'x' is noted as 120 and true as
    // 1.
    const auto note = [&](const std::string& what, auto value) {
        seen.push_back(what + " " + std::to_string(value) + " at " + std::to_string(arch.Tell()) +
                       (arch.IsFailed() ? " failed" : ""));
    };
    // The numbers start away from zero, so a failed read that stores nothing differs from one that
    // stores 0. The reads must keep the order in which the test below writes.
    double real = -1;
    float single = -1;
    int32_t number = -1;
    uint32_t unsigned_number = 1;
    int16_t short_number = -1;
    uint16_t unsigned_short = 1;
    char letter = 'a';
    uint8_t byte = 1;
    bool flag = false;
    char16_t unit = u'a';
    arch >> real;
    note("double", real);
    arch >> single;
    note("float", single);
    arch >> number;
    note("int32", number);
    arch >> unsigned_number;
    note("uint32", unsigned_number);
    arch >> short_number;
    note("int16", short_number);
    arch >> unsigned_short;
    note("uint16", unsigned_short);
    arch >> letter;
    note("char", letter);
    arch >> byte;
    note("uint8", byte);
    arch >> flag;
    note("bool", flag);
    arch >> unit;
    note("char16", unit);
    return seen;
}

// An archive over bytes it loads takes fixed-size values in place; over a file it does not own
// it reads them through the file. Both must see the same values, positions and failures, for
// the whole data and for data cut short at every byte.
TEST(Archive, FixedSizeReadsInPlaceSeeWhatReadsThroughTheFileSee) {
    CZRMemoryFile stored(size_t{0}, 64);
    {
        CZRArch arch(&stored, false);
        arch << 2.5 << -1.5f << int32_t{-5} << uint32_t{0x89ABCDEF} << int16_t{-2}
             << uint16_t{0xBEEF} << 'x' << uint8_t{200} << true << char16_t{0xE9};
        ASSERT_FALSE(arch.IsFailed());
    }
    const Bytes all(stored.GetBuffer(), stored.GetBuffer() + stored.GetLength());
    // The sizes add up without padding: 8 + 4 + 4 + 4 + 2 + 2 + 1 + 1 + 1 + 2 = 29.
    ASSERT_EQ(all.size(), 29u);
    // The bound is inclusive, to cover the whole data as well as none. At size 10, for example,
    // the double is complete and the float has only two of its four bytes.
    for (size_t size = 0; size <= all.size(); ++size) {
        SCOPED_TRACE(size);
        Bytes inPlaceBytes(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(size));
        Bytes fileBytes = inPlaceBytes;
        CZRArch inPlace(inPlaceBytes.empty() ? nullptr : inPlaceBytes.data(), size, true);
        CZRMemoryFile file(fileBytes.empty() ? nullptr : fileBytes.data(), size);
        CZRArch throughFile(&file, true);
        const std::vector<std::string> seen = ReadEveryFixedSize(inPlace);
        EXPECT_EQ(seen, ReadEveryFixedSize(throughFile));
        if (size == all.size()) {
            // Agreement alone would also hold if both ways were wrong alike, so the full data is
            // checked against fixed values. 2309737967 is 0x89ABCDEF, which would come out
            // negative if read as signed.
            EXPECT_EQ(seen, (std::vector<std::string>{
                                "double 2.500000 at 8", "float -1.500000 at 12", "int32 -5 at 16",
                                "uint32 2309737967 at 20", "int16 -2 at 22", "uint16 48879 at 24",
                                "char 120 at 25", "uint8 200 at 26", "bool 1 at 27",
                                "char16 233 at 29"}));
        }
    }
}

// A wide text: its byte count, then its units (an odd last byte is read and dropped). Empty
// texts, damaged counts and texts cut short, in a sound archive and in one failed before.
TEST(Archive, WideTextsReadWhatTheirCountSaysOrFail) {
    struct Case {
        const char* name;
        Bytes bytes;
        bool failed_before;
        bool read;
        std::u16string text;
        int64_t position;  // after the read
    };
    const Bytes ab = {'a', 0, 'b', 0};
    // Positions show how far a read got. With a count of 5, all five bytes are taken after the
    // 4-byte count, giving 9, yet the text is just "ab". A count of 6 with four bytes left stops
    // at 4, behind the count, and an archive that failed before does not move.
    const Case cases[] = {
        {"empty", Concat({Le32(0), Le32(7)}), false, true, u"", 4},
        {"empty, failed before", Concat({Le32(0), Le32(7)}), true, false, u"", 0},
        {"two units", Concat({Le32(4), ab}), false, true, u"ab", 8},
        {"odd byte dropped", Concat({Le32(5), ab, Bytes{'c'}}), false, true, u"ab", 9},
        {"two units, failed before", Concat({Le32(4), ab}), true, false, u"", 0},
        {"negative count", Concat({Le32(-2), ab}), false, false, u"", 4},
        {"count past the end", Concat({Le32(6), ab}), false, false, u"", 4},
        {"count cut short", Bytes{0, 0}, false, false, u"", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = c.bytes;
        CZRArch arch(bytes.data(), bytes.size(), true);
        if (c.failed_before) {
            arch.SetFailed();
        }
        // Text left from earlier must be gone in every case, so a failed read also has to empty
        // the string.
        std::u16string text = u"left over";
        EXPECT_EQ(arch.ReadWString(text), c.read);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(arch.IsFailed(), !c.read);
        EXPECT_EQ(arch.Tell(), c.position);
    }
}

TEST(Archive, MemoryArchiveWithoutDataHoldsAtMost5120Bytes) {
    CZRArch arch(nullptr, 0, false);
    Bytes data(6000, 7);
    // A raw write stores what fits and reports it: 5120 of 6000 bytes, with the remaining 880 not
    // stored.
    EXPECT_EQ(arch.Write(data.data(), data.size(), kTypeOneByte), 5120u);
    EXPECT_EQ(arch.GetLength(), 5120);
    arch << int32_t{1};
    EXPECT_TRUE(arch.IsFailed());  // a typed write that does not fit fails the archive
}

TEST(Archive, ForwardsTheLockOfItsFile) {
    CZRMemoryFile file(16);
    CZRArch arch(&file, false);
    EXPECT_FALSE(arch.Lock(-1));  // the file's lock has no sync object
    EXPECT_TRUE(arch.Unlock(1, nullptr));
    EXPECT_FALSE(arch.IsLocked());
}

TEST(Archive, IsAFrameworkClass) {
    CZRArch arch(nullptr, 0, false);
    EXPECT_TRUE(arch.IsKindOf(ZR_CLASS_ID(CZRArch)));
    EXPECT_TRUE(arch.IsKindOf(ZR_CLASS_ID(RTTIObject)));
    // A class outside its bases must give false, which shows that the check really follows the
    // class chain.
    EXPECT_FALSE(arch.IsKindOf(ZR_CLASS_ID(CZRBroadcaster)));
    EXPECT_STREQ(arch.GetTypeDescriptor()->name, "CZRArch");
}
