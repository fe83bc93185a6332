/*
 * The tests write compound files, the OLE container format, and read them back with a separate
 * parser from the test support code. Most build the file in memory and serialize it; one goes
 * through a real file to check locking and the write on release. They examine both the stream
 * contents and the structure around them: mini stream size, DIFAT sectors, directory tree and
 * class id.
 */
#include "platform/compound_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "tests/support/cfb_reader.h"

namespace {

using namespace hmp::platform;
using hmp::testing::CfbFile;
using hmp::testing::ParseCfb;

constexpr uint32_t kMode = kStorageCreate | kStorageShareExclusive | kStorageReadWrite;

// The values step by 7 and wrap at 256, so misplaced or truncated data shows up. Different seeds
// keep the streams of one file apart.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> v(size);
    for (size_t i = 0; i < size; ++i)
        v[i] = static_cast<uint8_t>(seed + i * 7);
    return v;
}

// Streams are filled with seeds 1, 2, 3 and so on in the order given, so a test can rebuild the
// expected bytes with Pattern(size, position). If the result cannot be parsed, the test is marked
// failed and gets an empty file.
CfbFile RoundTrip(const std::vector<std::pair<std::u16string, size_t>>& streams) {
    auto file = CompoundFile::CreateInMemory();
    uint8_t seed = 1;
    for (const auto& [name, size] : streams) {
        CompoundStream* s = nullptr;
        EXPECT_EQ(file->CreateStream(name, kMode, s), kStorageOk);
        const auto data = Pattern(size, seed++);
        s->Write(data.data(), data.size());
    }
    auto parsed = ParseCfb(file->Serialize());
    EXPECT_TRUE(parsed.has_value());
    return parsed.value_or(CfbFile{});
}

TEST(CompoundFile, StreamsOfEverySizeReadBack) {
    // Under the cutoff a stream lives in the mini stream, from 4,096 bytes in sectors;
    // 8 MB needs more FAT sectors than the header lists, so DIFAT sectors follow.
    const size_t sizes[] = {0, 1, 64, 65, 4095, 4096, 4097, 70000, 8u << 20};
    for (size_t size : sizes) {
        const CfbFile f = RoundTrip({{u"Workbook", size}});
        ASSERT_EQ(f.streams.count(u"Workbook"), 1u) << size;
        EXPECT_EQ(f.streams.at(u"Workbook"), Pattern(size, 1)) << size;
        // Entry 0 is the root, whose size is that of the mini stream. It grows in units of 64
        // bytes: a stream of 65 bytes gives (65 + 63) / 64 * 64 = 128.
        const uint64_t root_size = f.entries[0].size;
        if (size > 0 && size < 4096) {
            EXPECT_EQ(root_size, (size + 63) / 64 * 64) << size;
        } else {
            EXPECT_EQ(root_size, 0u) << size;
        }
        // In sectors of 512 bytes, 8 MB takes 16,384 sectors. One FAT sector maps 128 of them, so
        // at least 128 FAT sectors are needed, and the header has room for 109.
        EXPECT_EQ(f.difat_sectors > 0, size == (8u << 20)) << size;
    }
}

TEST(CompoundFile, MixedStreamsShareTheMiniStream) {
    const CfbFile f = RoundTrip({{u"A", 100}, {u"Big", 5000}, {u"C", 3000}, {u"D", 0}});
    EXPECT_EQ(f.streams.at(u"A"), Pattern(100, 1));
    EXPECT_EQ(f.streams.at(u"Big"), Pattern(5000, 2));
    EXPECT_EQ(f.streams.at(u"C"), Pattern(3000, 3));
    EXPECT_TRUE(f.streams.at(u"D").empty());
    // Stream A takes 128 bytes and C takes 47 * 64 = 3,008. Big lies in ordinary sectors and D is
    // empty, so neither adds anything.
    EXPECT_EQ(f.entries[0].size, 128u + 3008u);
}

// In-order walk of the root's children; returns the black height or -1 when the tree breaks
// the red-black rules.
int CheckTree(const CfbFile& f, uint32_t id, std::vector<std::u16string>& order, bool parent_red) {
    // This id marks a missing child, which counts as a tree of black height 0.
    if (id == 0xFFFFFFFF)
        return 0;
    const auto& e = f.entries.at(id);
    const bool red = e.color == 0;
    // Color 0 is red, and a red node may not have a red parent.
    if (red && parent_red)
        return -1;
    const int left = CheckTree(f, e.left, order, red);
    order.push_back(e.name);
    const int right = CheckTree(f, e.right, order, red);
    // Both sides must have the same black height; a failure below is passed up as -1.
    if (left < 0 || right < 0 || left != right)
        return -1;
    return left + (red ? 0 : 1);
}

TEST(CompoundFile, DirectoryIsAValidRedBlackTree) {
    // The counts include full trees (1, 3, 31) and uneven ones, where red nodes are needed to keep
    // the black heights equal.
    for (int count : {1, 2, 3, 5, 8, 13, 31}) {
        std::vector<std::pair<std::u16string, size_t>> streams;
        // Names are added from the highest number down and vary in length, so insertion order is
        // not directory order. For i = 5 the name is "sxx5", for i = 4 it is "sx4".
        for (int i = count; i > 0; --i) {
            const std::string digits = std::to_string(i);
            streams.push_back({u"s" + std::u16string(i % 4 + 1, u'x') +
                                   std::u16string(digits.begin(), digits.end()),
                               10});
        }
        const CfbFile f = RoundTrip(streams);
        std::vector<std::u16string> order;
        // At least 1 is required, so a root child that is red and alone would fail too.
        ASSERT_GE(CheckTree(f, f.entries[0].child, order, false), 1) << count;
        ASSERT_EQ(order.size(), size_t(count));
        for (size_t i = 1; i < order.size(); ++i) {
            // Shorter names come first, and only names of equal length are compared by their
            // units. The strict comparison also rules out duplicates.
            const bool ordered =
                order[i - 1].size() < order[i].size() ||
                (order[i - 1].size() == order[i].size() && order[i - 1] < order[i]);
            EXPECT_TRUE(ordered) << count;
        }
    }
}

TEST(CompoundFile, StreamsAreSoughtAndPatched) {
    auto file = CompoundFile::CreateInMemory();
    CompoundStream* s = nullptr;
    ASSERT_EQ(file->CreateStream(u"Workbook", kMode, s), kStorageOk);
    s->Write("abcdef", 6);
    s->Seek(2);
    s->Write("XY", 2);
    EXPECT_EQ(s->Tell(), 4u);
    s->SeekToEnd();
    s->Write("!", 1);
    // The stream is 7 bytes long here, so writing at 9 must fill positions 7 and 8 with zeros.
    s->Seek(9);
    s->Write("z", 1);
    const std::vector<uint8_t> expected = {'a', 'b', 'X', 'Y', 'e', 'f', '!', 0, 0, 'z'};
    EXPECT_EQ(s->Data(), expected);
}

TEST(CompoundFile, RejectsBadNamesAndModes) {
    auto file = CompoundFile::CreateInMemory();
    CompoundStream* s = nullptr;
    EXPECT_EQ(file->CreateStream(u"", kMode, s), kStorageInvalidName);
    // A directory entry holds 32 units including the terminating zero, so 31 is the longest name.
    EXPECT_EQ(file->CreateStream(std::u16string(32, u'a'), kMode, s), kStorageInvalidName);
    EXPECT_EQ(file->CreateStream(u"a/b", kMode, s), kStorageInvalidName);
    EXPECT_EQ(file->CreateStream(u"ok", 0, s), kStorageInvalidFlag);
    // None of the refused calls may have set the output pointer.
    EXPECT_EQ(s, nullptr);
    std::unique_ptr<CompoundFile> out;
    EXPECT_EQ(CompoundFile::Create(u"/tmp/x.cf", 0x0001, out), kStorageInvalidFlag);
    EXPECT_EQ(CompoundFile::Create(u"/nonexistent-dir/x.cf", kMode, out), kStoragePathNotFound);
    EXPECT_EQ(out, nullptr);
}

TEST(CompoundFile, FileIsWrittenOnReleaseAndLockedWhileOpen) {
    // The process id in the name keeps test processes that run side by side from locking each
    // other out.
    const auto path =
        std::filesystem::temp_directory_path() / ("hmp_cf_" + std::to_string(::getpid()) + ".cf");
    const std::u16string upath(path.u16string());
    {
        std::unique_ptr<CompoundFile> file;
        ASSERT_EQ(CompoundFile::Create(upath, kMode, file), kStorageOk);
        std::unique_ptr<CompoundFile> second;
        EXPECT_EQ(CompoundFile::Create(upath, kMode, second), kStorageLockViolation);
        file->SetClass(
            StorageClassId::FromFields(0x00020820, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}));
        CompoundStream* s = nullptr;
        ASSERT_EQ(file->CreateStream(u"Workbook", kMode, s), kStorageOk);
        s->Write("hello", 5);
    }
    // Read only after the block has ended, because the file is written when its object is
    // destroyed.
    const auto parsed = ParseCfb(hmp::testing::ReadFileBytes(path.string()));
    // Removed before the assertion, so a failed parse leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->streams.at(u"Workbook"), (std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}));
    // The first field is stored low byte first, so 0x00020820 becomes 20 08 02 00; the last eight
    // bytes keep their order.
    const std::vector<uint8_t> clsid = {0x20, 0x08, 0x02, 0, 0, 0, 0, 0,
                                        0xC0, 0,    0,    0, 0, 0, 0, 0x46};
    EXPECT_EQ(parsed->entries[0].class_id, clsid);
}

}  // namespace
